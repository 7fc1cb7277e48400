// The instalments of the note being typed: generation by dates or by days,
// changing a parcel, zeroing, the payment form's switch and the refill of the
// grid. A stored note's rows are written at once; a new note's are held in the
// grid until the save writes them with the note.
#include "anexosnfe.h"
#include "estadonfe.h"
#include "frmnotafiscaleletronica.h"
#include "gravacaonfe.h"
#include "numeracaonfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/gravacao.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace nfe::entry {

using platform::Button;
using platform::Icon;

namespace {

const QString ATENCAO_NOTAFISCALELETRONICA_DUPLICATAS = QStringLiteral("Atenção");
const QString FORMATO_DATA = QStringLiteral("dd/MM/yyyy");

// An amount typed in the screen form: an optional sign, digits (thousands dots
// only in groups of three) and a decimal comma. "1.5" is refused rather than
// read as fifteen.
std::optional<core::Decimal> leValor(const QString& texto)
{
    // Built once and reused by later calls. "1.234,5", "1234" and "-3,50" pass; "1.23" fails
    // because a dot needs exactly three digits after it, and "5," fails because the comma needs at
    // least one.
    static const QRegularExpression forma(
        QStringLiteral("^[-+]?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    return core::Decimal::le(t);
}

// Meant for amounts the window itself holds in labels and grid cells: an unreadable one counts as
// zero, so sums and comparisons can go on. Typed answers go through leValor instead, which keeps
// an invalid text apart from a typed zero.
core::Decimal valorOuZero(const QString& texto)
{
    return core::LeNumeroTelaOuSql(texto).value_or(core::Decimal());
}

} // namespace

// True only for Yes; any other answer counts as a refusal. An empty titulo falls back to the
// common caption. padrao is the default button: the two generations propose Yes, while editing a
// cell or zeroing the parcels proposes No.
bool FrmNotaFiscalEletronica::perguntaAtencao(const QString& texto, Button padrao, const QString& titulo)
{
    return platform::interaction().show(this, {titulo.isEmpty() ? ATENCAO_NOTAFISCALELETRONICA_DUPLICATAS : titulo, texto, Icon::Question,
                                               {Button::Yes, Button::No}, padrao})
        == Button::Yes;
}

void FrmNotaFiscalEletronica::recusaAtencao(const QString& texto)
{
    platform::interaction().show(this, {ATENCAO_NOTAFISCALELETRONICA_DUPLICATAS, texto, Icon::Critical});
}

// Cancel and an empty answer both come back as an empty text. A caller that must tell them apart
// passes cancelado; the others may pass null and let their own validation treat both alike.
QString FrmNotaFiscalEletronica::pedeTexto(const QString& prompt, const QString& titulo, const QString& proposta,
                                      bool* cancelado)
{
    const std::optional<QString> r = platform::interaction().input(this, {titulo, prompt, proposta});
    if (cancelado)
        *cancelado = !r.has_value();
    return r.value_or(QString());
}

// Decides whether parcels go to the database or stay in the grid. Being stored is not enough:
// series, number and issuer on the screen must still be those of m_identidade, so retyping the
// number makes the note count as new. The issuer lookup comes last and runs only when the cheaper
// comparisons hold.
bool FrmNotaFiscalEletronica::notaGravadaNaTela() const
{
    return m_identidade.gravada && txtSerie->text().toLongLong() == m_identidade.serie
        && txtNumeroNFe->text().toLongLong() == m_identidade.numero
        && CodigoEmitentePorCnpj(cnpjEmitente()) == m_identidade.emitente;
}

// The key under which the parcels are stored: padded series followed by padded number, both read
// from the screen. The callers here ask notaGravadaNaTela first, so the key they use belongs to
// the note in m_identidade.
QString FrmNotaFiscalEletronica::codigoNotaAnexos() const
{
    return SerieComZeros(txtSerie->text().toLongLong()) + NumeroComZeros(txtNumeroNFe->text().toLongLong());
}

// Gate for the writes to a stored note's parcels. escreve is handed to EscreveNaNotaGravada
// together with the note's identity, and the outcome leaves the lambda through resultado. True
// means written; on false the caller has to bring the grid back in line with what is stored.
bool FrmNotaFiscalEletronica::escreveNaNotaGravada(const std::function<void(core::Conexao&)>& escreve)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    EscritaNotaGravada resultado = EscritaNotaGravada::Escrita;
    if (!core::ExecutaGravacao(this, [&] { resultado = EscreveNaNotaGravada(cx, m_identidade, [&] { escreve(cx); }); }))
        return false;
    // A transmitted note and one that was altered each get their own message, and both end in
    // false so that the caller undoes its change on the screen.
    switch (resultado) {
    case EscritaNotaGravada::Escrita:
        return true;
    case EscritaNotaGravada::Transmitida:
        platform::interaction().show(this, {ATENCAO_NOTAFISCALELETRONICA_DUPLICATAS, MensagemNotaTransmitida(), Icon::Critical});
        return false;
    case EscritaNotaGravada::Alterada:
        platform::interaction().show(this, {ATENCAO_NOTAFISCALELETRONICA_DUPLICATAS, MensagemNotaAlterada(), Icon::Warning});
        return false;
    }
    return false;
}

// Row 0 holds the titles and the last row is the empty one kept at the end, so the data runs from
// 1 to Rows() - 2: with Rows() at 5, rows 1, 2 and 3 are read.
QVector<DuplicataNFe> FrmNotaFiscalEletronica::duplicatasDaGrade() const
{
    QVector<DuplicataNFe> linhas;
    for (int i = 1; i < GRIDDUPLICATAS->Rows() - 1; ++i)
        linhas.append({GRIDDUPLICATAS->TextMatrix(i, 0), GRIDDUPLICATAS->TextMatrix(i, 1),
                       GRIDDUPLICATAS->TextMatrix(i, 2)});
    return linhas;
}

// Adds the cells as they stand in the grid, so the total follows what the operator sees. An
// unreadable cell adds zero.
QString FrmNotaFiscalEletronica::somaValoresDuplicatas() const
{
    core::Decimal soma;
    for (int i = 1; i < GRIDDUPLICATAS->Rows() - 1; ++i)
        soma += valorOuZero(core::CelulaPorTitulo(GRIDDUPLICATAS, i, QStringLiteral("VALOR")));
    return soma.formata(2);
}

// Erases only the stored rows; clearing the grid is left to the caller. For a note that is not
// stored there is nothing to erase and the answer is true, so callers can go on without telling
// the two cases apart.
bool FrmNotaFiscalEletronica::apagaDuplicatasDaNota()
{
    if (!notaGravadaNaTela())
        return true;
    const QString codigo = codigoNotaAnexos();
    const QString emitente = m_identidade.emitente;
    return escreveNaNotaGravada([&](core::Conexao& cx) { ApagaDuplicatas(cx, codigo, emitente); });
}

// Same contract as apagaDuplicatasDaNota: true without writing when the note is new, in which case
// the grid row added by the caller is the only record of the parcel.
bool FrmNotaFiscalEletronica::gravaParcela(const DuplicataNFe& parcela)
{
    if (!notaGravadaNaTela())
        return true;
    const QString codigo = codigoNotaAnexos();
    const QString emitente = m_identidade.emitente;
    return escreveNaNotaGravada([&](core::Conexao& cx) { GravaDuplicata(cx, codigo, emitente, parcela); });
}

// Compares numbers rather than texts, so "0" and "0,00" are equal. A difference is announced but
// nothing is undone; the caller decides what follows.
bool FrmNotaFiscalEletronica::totalDuplicatasBate()
{
    if (valorOuZero(txttotduplic->text()) == valorOuZero(LBLTOTALNOTA->text()))
        return true;
    recusaAtencao(QStringLiteral("Valor das Duplicatas não bate com o Total da Nota, Verifique"));
    return false;
}

// Works in stages: the count, all the due dates, the erasing of the old rows, then the values. The
// stored rows are touched only once every date is accepted, so giving up before that leaves them
// in the database. From there on each parcel is written as soon as its value is confirmed.
void FrmNotaFiscalEletronica::btnduplc_Click()
{
    if (!perguntaAtencao(QStringLiteral("Deseja adicionar duplicatas ?"), Button::Yes)) {
        txtQtd->setFocus();
        return;
    }
    txttotduplic->setText(QStringLiteral("0"));
    ConfiguraGradeDuplicatas();
    GravaNotaQueda();

    // The count.
    long long quantidade = 0;
    // Repeats until the count lies between 1 and 12 or the operator declines to try again. A
    // cancelled prompt arrives here as an empty text and goes through the same check.
    for (;;) {
        const QString r = pedeTexto(QStringLiteral("Digite a quantidade de parcelas(Número inteiro)"),
                               QStringLiteral("Parcelas"), QStringLiteral("1"));
        const std::optional<long long> n = LeInteiro(r);
        QString problema;
        if (!n || *n < 1)
            problema = QStringLiteral("Quantidade de parcelas não digitada ou invalida, Deseja verificar ?");
        else if (*n > 12)
            problema = QStringLiteral("Quantidade limite de parcelas é 12, Deseja verificar ?");
        if (problema.isEmpty()) {
            quantidade = *n;
            break;
        }
        if (!perguntaAtencao(problema, Button::Yes)) {
            recusaAtencao(QStringLiteral("Operação cancelada"));
            return;
        }
    }

    // The due dates, or a number of days that hands over to the generation by days.
    QStringList vencimentos;
    // Read once, so the proposals share one reference day even if midnight passes while the
    // prompts are open.
    const QDate hoje = platform::hoje();
    for (int i = 1; i <= quantidade; ++i) {
        for (;;) {
            // The first parcel proposes today and each later one the previous date plus 30 days:
            // after 10/01/2025 comes 09/02/2025. Dereferencing is sound because only texts
            // LeVencimento could read enter the list.
            const QString proposta = i == 1 ? hoje.toString(FORMATO_DATA)
                                            : LeVencimento(vencimentos.last())->addDays(30).toString(FORMATO_DATA);
            const QString r = pedeTexto(QStringLiteral("Vencimento da parcela %1  OU quantidade de dias").arg(i),
                                   QStringLiteral("Data de vencimento"), proposta)
                                  .trimmed();
            QString problema;
            if (LeVencimento(r)) {
                if (!vencimentos.contains(r)) {
                    vencimentos << r;
                    break;
                }
                problema = QStringLiteral("Data já digitada, Deseja verificar ?");
            } else if (LeInteiro(r)) {
                // Up to three characters are taken as days: "30" passes, "1000" is refused. The
                // switch may happen at any parcel; the dates gathered so far are dropped and
                // GeraDuplicatasNFe starts again from parcel 1 with this number and the same
                // count.
                if (r.size() < 4) {
                    GeraDuplicatasNFe(r, QString::number(quantidade));
                    return;
                }
                problema = QStringLiteral("Quantidade de dias invalido, Deseja verificar ?");
            } else {
                problema = QStringLiteral("Data digitada invalida, Deseja verificar ?");
            }
            if (!perguntaAtencao(problema, Button::Yes)) {
                recusaAtencao(QStringLiteral("Operação cancelada"));
                return;
            }
        }
    }

    // A stored note that refuses the write keeps its rows: the grid shows them again.
    if (!apagaDuplicatasDaNota()) {
        CarregaDuplicatasNFe();
        return;
    }

    // The values.
    const core::Decimal total = valorOuZero(LBLTOTALNOTA->text());
    // resto is what the accepted values still leave of the total, and becomes the proposal for the
    // last parcel; anterior is the last accepted value, proposed again for the middle ones.
    core::Decimal resto = total;
    core::Decimal anterior;
    const QString numeroNota = QString::number(txtNumeroNFe->text().toLongLong());
    for (int i = 1; i <= quantidade; ++i) {
        const bool ultima = i == quantidade;
        std::optional<core::Decimal> valor;
        for (;;) {
            if (!(ultima && resto <= core::Decimal())) {
                // A total of 100,00 in three parcels proposes 33,33 for the first, repeats it for
                // the second and offers the remaining 33,34 for the third, so the rounding
                // difference lands on the last one.
                QString proposta;
                if (i == 1 && !ultima)
                    proposta = (total / core::Decimal(quantidade)).arredonda(3).formata(2);
                else if (!ultima)
                    proposta = anterior.formata(2);
                else
                    proposta = resto.formata(2);
                const std::optional<core::Decimal> v = leValor(
                    pedeTexto(QStringLiteral("Confirme o valor das parcelas(%1)").arg(i), QStringLiteral("Valor"),
                              proposta));
                if (v && !v->ehZero()) {
                    valor = v;
                    break;
                }
            }
            if (!perguntaAtencao(QStringLiteral("Valor da parcelas não digitado ou invalido, Deseja verificar ?"),
                          Button::Yes)) {
                recusaAtencao(QStringLiteral("Operação cancelada"));
                break;
            }
        }
        // Declining a value skips this parcel only: resto stays as it was and the loop goes on to
        // the next.
        if (!valor)
            continue;
        resto -= *valor;
        anterior = *valor;
        // Only a positive value makes a row. The counter advances all the same, which keeps
        // vencimentos[i - 1] paired with its parcel and leaves a gap in the numbering, such as
        // 15/1 followed by 15/3.
        if (*valor <= core::Decimal())
            continue;
        const DuplicataNFe parcela {numeroNota + u'/' + QString::number(i), vencimentos[i - 1],
                                    valor->arredonda(2).formata(2, false)};
        // The database comes before the grid. If a stored note refuses, the reload shows exactly
        // the parcels that did get written, including those of earlier turns of this loop.
        if (!gravaParcela(parcela)) {
            CarregaDuplicatasNFe();
            return;
        }
        // Inserted at Rows() - 1, just ahead of the trailing empty row, which the loops over the
        // grid rely on staying last.
        GRIDDUPLICATAS->adicionaCelulas({parcela.numero, parcela.vencimento, valor->formata(4)},
                                        GRIDDUPLICATAS->Rows() - 1);
        txttotduplic->setText((valorOuZero(txttotduplic->text()) + *valor).formata(2));
    }

    // Replaces the running total by the sum of the cells, the figure that totalDuplicatasBate then
    // compares with the note's total.
    txttotduplic->setText(somaValoresDuplicatas());
    // Called before the comparison so that it also runs when the totals differ.
    GravaNotaQueda();
    if (!totalDuplicatasBate())
        return;
    txtQtd->setFocus();
}

// Generates by intervals: dias is the first parcel's distance from today and the proposal for each
// later interval. Each parcel is completed, date and value, and written before the next is asked,
// so giving up halfway keeps the ones already confirmed. An unreadable argument or a count below 1
// returns before anything is erased.
void FrmNotaFiscalEletronica::GeraDuplicatasNFe(const QString& dias, const QString& quantidade)
{
    const std::optional<long long> diasIniciais = LeInteiro(dias);
    const std::optional<long long> n = LeInteiro(quantidade);
    if (!diasIniciais || !n || *n < 1)
        return;
    txttotduplic->setText(QStringLiteral("0"));
    // Erase first, reset the grid after: a refusal goes to the reload, which brings the stored
    // rows back.
    if (!apagaDuplicatasDaNota()) {
        CarregaDuplicatasNFe();
        return;
    }
    ConfiguraGradeDuplicatas();

    const core::Decimal total = valorOuZero(LBLTOTALNOTA->text());
    core::Decimal resto = total;
    long long contados = 0;
    const QDate hoje = platform::hoje();
    const QString numeroNota = QString::number(txtNumeroNFe->text().toLongLong());
    for (int i = 1; i <= *n; ++i) {
        if (i == 1) {
            contados = *diasIniciais;
        } else {
            // Only Cancel ends the generation here, which is why this prompt asks for the
            // cancelado flag; an unreadable number shows a notice and asks again. Intervals add
            // up: 30, 30 and 28 give 30, 60 and 88 days from today.
            for (;;) {
                bool cancelado = false;
                const QString r =
                    pedeTexto(QStringLiteral("Digite a quantidade de dias para o vencimento da parcela: %1").arg(i),
                              QStringLiteral("Parcelas"), dias, &cancelado);
                if (cancelado) {
                    recusaAtencao(QStringLiteral("Operação cancelada"));
                    return;
                }
                if (const std::optional<long long> d = LeInteiro(r)) {
                    contados += *d;
                    break;
                }
                platform::interaction().show(this, {ATENCAO_NOTAFISCALELETRONICA_DUPLICATAS, QStringLiteral("Quantidade de Dias Inválido !"),
                                                    Icon::Information});
            }
        }
        // Counted from today by the accumulated days, not from the date confirmed for the previous
        // parcel. Moving the first date by hand does not shift the next proposal.
        const QString proposta = hoje.addDays(contados).toString(FORMATO_DATA);
        QString vencimento;
        for (;;) {
            vencimento = pedeTexto(QStringLiteral("Confirme a data de vencimento da parcela %1").arg(i),
                              QStringLiteral("Data de Vencimento"), proposta)
                             .trimmed();
            if (LeVencimento(vencimento))
                break;
            if (!perguntaAtencao(QStringLiteral("Data digitada invalida, Deseja verificar ?"), Button::Yes)) {
                recusaAtencao(QStringLiteral("Operação cancelada"));
                return;
            }
        }
        core::Decimal valor;
        // When the last parcel finds nothing left to share, no value is asked: valor stays zero
        // and the check below passes over the row.
        QString digitado = QStringLiteral("0");
        const bool ultima = i == *n;
        if (!(ultima && resto <= core::Decimal())) {
            // The last parcel gets the remainder instead of the even share: 100 in three proposes
            // 33,33 twice and leaves 33,34.
            const QString propostaValor = ultima ? resto.texto() : (total / core::Decimal(*n)).formata(2);
            for (;;) {
                digitado = pedeTexto(QStringLiteral("Confirme o valor da parcela %1").arg(i), QStringLiteral("Valor"),
                                propostaValor)
                               .trimmed();
                // A typed zero is accepted here, unlike in btnduplc_Click. It leaves resto
                // unchanged and simply produces no row.
                if (const std::optional<core::Decimal> v = leValor(digitado)) {
                    valor = *v;
                    break;
                }
                if (!perguntaAtencao(QStringLiteral("Valor digitado invalido, Deseja verificar ?"), Button::Yes)) {
                    recusaAtencao(QStringLiteral("Operação cancelada"));
                    return;
                }
            }
        }
        resto -= valor;
        if (valor <= core::Decimal())
            continue;
        const DuplicataNFe parcela {numeroNota + u'/' + QString::number(i), vencimento,
                                    valor.arredonda(2).formata(2, false)};
        if (!gravaParcela(parcela)) {
            CarregaDuplicatasNFe();
            return;
        }
        // The grid shows the value as it was typed, while the parcel handed to gravaParcela
        // carries it rounded to two places.
        GRIDDUPLICATAS->adicionaCelulas({parcela.numero, vencimento, digitado}, GRIDDUPLICATAS->Rows() - 1);
        // Kept up row by row, since the loop can return in the middle and the total must match the
        // rows already shown.
        txttotduplic->setText((valorOuZero(txttotduplic->text()) + valor).formata(2));
    }
}

// The title in row 0 chooses the edit, so the column order does not matter; titles other than the
// due date and the value do nothing. Both edits follow one pattern: change the cell, rewrite all
// parcels, restore the old text if refused.
void FrmNotaFiscalEletronica::GRIDDUPLICATAS_DblClick()
{
    const int linha = GRIDDUPLICATAS->Row();
    const int coluna = GRIDDUPLICATAS->Col();
    if (!GRIDDUPLICATAS->LinhaDeDados(linha))
        return;
    const QString titulo = GRIDDUPLICATAS->TextMatrix(0, coluna);
    const QString antes = GRIDDUPLICATAS->TextMatrix(linha, coluna);
    if (titulo == QLatin1String("DT.VENC.")) {
        if (!perguntaAtencao(QStringLiteral("Deseja alterar a Data de Vencimento ?"), Button::No))
            return;
        const int ultima = GRIDDUPLICATAS->Rows() - 2;
        for (;;) {
            const QString r = pedeTexto(QStringLiteral("Digite a data correta"), QStringLiteral("Data de Vencimento"),
                                   antes)
                                  .trimmed();
            const std::optional<QDate> d = LeVencimento(r);
            bool aceita = d.has_value();
            // Dates must stay in order, equality allowed. Between neighbours 10/02/2025 and
            // 10/04/2025, 10/02/2025 is accepted and 11/04/2025 refused. A neighbour whose date
            // cannot be read sets no limit, and the first and last rows are checked on one side
            // only.
            if (aceita && linha > 1) {
                const std::optional<QDate> previa = LeVencimento(GRIDDUPLICATAS->TextMatrix(linha - 1, coluna));
                aceita = !previa || *d >= *previa;
            }
            if (aceita && linha < ultima) {
                const std::optional<QDate> proxima = LeVencimento(GRIDDUPLICATAS->TextMatrix(linha + 1, coluna));
                aceita = !proxima || *d <= *proxima;
            }
            if (aceita) {
                // The cell changes before the write because RegravaDuplicatasNFe takes its rows
                // from the grid; a refusal must therefore put the old text back.
                GRIDDUPLICATAS->setTextMatrix(linha, coluna, r);
                if (!RegravaDuplicatasNFe())
                    GRIDDUPLICATAS->setTextMatrix(linha, coluna, antes);
                return;
            }
            if (!perguntaAtencao(QStringLiteral("Data digitada invalida, Deseja verificar ?"), Button::No)) {
                recusaAtencao(QStringLiteral("Operação de alteração cancelada"));
                return;
            }
        }
    }
    if (titulo == QLatin1String("VALOR")) {
        if (!perguntaAtencao(QStringLiteral("Deseja alterar o Valor da Parcela ?"), Button::No))
            return;
        for (;;) {
            const QString r = pedeTexto(QStringLiteral("Digite o valor correto"), QStringLiteral("Valor da parcela"),
                                   valorOuZero(antes).formata(2));
            if (const std::optional<core::Decimal> v = leValor(r)) {
                // Rounded to two places first and then shown with the configured number of
                // decimals, so extra decimals never carry extra precision.
                GRIDDUPLICATAS->setTextMatrix(linha, coluna, v->arredonda(2).formata(CASAS_DECIMAIS_NFE()));
                if (!RegravaDuplicatasNFe()) {
                    GRIDDUPLICATAS->setTextMatrix(linha, coluna, antes);
                    return;
                }
                txttotduplic->setText(somaValoresDuplicatas());
                // The answer is ignored on purpose of the flow: the edit is already written, and a
                // mismatch with the note's total only brings up the message.
                totalDuplicatasBate();
                return;
            }
            if (!perguntaAtencao(QStringLiteral("Valor digitado invalido, Deseja verificar ?"), Button::No)) {
                recusaAtencao(QStringLiteral("Operação de alteração cancelada"));
                return;
            }
        }
    }
}

// Hands all the grid's rows to the write, not just the edited one. False is possible only for a
// stored note and leaves the grid for the caller to restore; a new note skips the database and
// always succeeds.
bool FrmNotaFiscalEletronica::RegravaDuplicatasNFe()
{
    if (notaGravadaNaTela()) {
        const QString codigo = codigoNotaAnexos();
        const QString emitente = m_identidade.emitente;
        const QVector<DuplicataNFe> linhas = duplicatasDaGrade();
        if (!escreveNaNotaGravada([&](core::Conexao& cx) { RegravaDuplicatas(cx, codigo, emitente, linhas); }))
            return false;
    }
    GravaNotaQueda();
    return true;
}

// Replaces what stands before the slash: with note number 15, "12/3" becomes "15/3". Cells without
// a slash are left alone, and leading zeros in the number field disappear in the conversion. Only
// the grid changes; nothing is written to the database here.
void FrmNotaFiscalEletronica::RenumeraParcelasNFe()
{
    const QString numeroNota = QString::number(txtNumeroNFe->text().toLongLong());
    for (int i = 1; i < GRIDDUPLICATAS->Rows() - 1; ++i) {
        const QString numero = GRIDDUPLICATAS->TextMatrix(i, 0);
        const qsizetype barra = numero.indexOf(u'/');
        if (barra >= 0)
            GRIDDUPLICATAS->setTextMatrix(i, 0, numeroNota + numero.mid(barra));
    }
}

void FrmNotaFiscalEletronica::CMDZERADUPL_Click()
{
    // The order of the two conditions matters: nothing is erased before the Yes, and the grid is
    // cleared only after the stored rows are gone. The lines after the block run even when the
    // operator answers No.
    if (perguntaAtencao(QStringLiteral("Deseja Zerar as Duplicatas ?"), Button::No) && apagaDuplicatasDaNota()) {
        ConfiguraGradeDuplicatas();
        txttotduplic->setText(QStringLiteral("0,00"));
        platform::interaction().show(this, {ATENCAO_NOTAFISCALELETRONICA_DUPLICATAS, QStringLiteral("Duplicatas Zeradas"), Icon::Information});
    }
    GravaNotaQueda();
    txtQtd->setFocus();
}

// Parcels need a payment form. Emptying the choice disables their controls and also erases the
// parcels; if a stored note refuses the erasing, the grid keeps its rows.
void FrmNotaFiscalEletronica::cmbFormaPag_Click()
{
    const bool escolhida = !cmbFormaPag->currentText().isEmpty();
    for (QWidget* w : std::initializer_list<QWidget*> {FrameDuplicatas, btnduplc, CMDZERADUPL})
        w->setEnabled(escolhida);
    if (!escolhida && apagaDuplicatasDaNota())
        ConfiguraGradeDuplicatas();
}

void FrmNotaFiscalEletronica::CarregaDuplicatasNFe()
{
    // Copied before the grid is set up again, because for a note that is not stored the grid is
    // the only place its parcels exist.
    const QVector<DuplicataNFe> daGrade = duplicatasDaGrade();
    ConfiguraGradeDuplicatas();
    txttotduplic->setText(QStringLiteral("0,00"));
    if (cnpjEmitente().isEmpty())
        return;
    // A stored note is always read back from the database, which discards grid changes that were
    // refused; otherwise the copy taken above is put back.
    const QVector<DuplicataNFe> linhas = notaGravadaNaTela()
        ? DuplicatasGravadas(core::CONEXAO_GERAL(), codigoNotaAnexos(), m_identidade.emitente)
        : daGrade;
    // Supplies both the order of the rows and the total, so the two come from the same list.
    const CargaDuplicatas carga = OrdenaDuplicatas(linhas, CASAS_DECIMAIS_NFE());
    for (const DuplicataNFe& d : carga.linhas)
        GRIDDUPLICATAS->adicionaCelulas({d.numero, d.vencimento, d.valor}, GRIDDUPLICATAS->Rows() - 1);
    txttotduplic->setText(carga.total);
}

} // namespace nfe::entry

// The older NF-e window's installments: generation by dialogue, ADD, the grid
// edit, EXCLUIR and ZERAR. A new note's installments are held in the grid
// until the save writes them with the note; a note in edit writes its rows at
// once, each action in one transaction through the checks of a stored note.
#include "frmnotafisc.h"

#include "nfe/entry/anexosnfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace nfe_legacy::entry {
namespace {

using core::Decimal;
using nfe::entry::DuplicataNFe;
using platform::Button;
using platform::Icon;

const QString ATENCAO_DUPLICATAS_NOTAFISC = QStringLiteral("Atenção");
const QString FORMATO_DATA_DUPLICATAS_NOTAFISC = QStringLiteral("dd/MM/yyyy");
// The two messages about the limit spell out 12 in their own text, so a change here has to be
// carried into them as well.
constexpr int LIMITE_DUPLICATAS_NOTAFISC = 12;

// Anything other than Yes counts as a refusal. The callers pass No as the default button for
// deleting and for altering a grid cell, and Yes for generating and for retrying a bad answer
// while generating.
bool perguntaDuplicatasNotaFisc(QWidget* pai, const QString& texto, Button padrao,
                                const QString& titulo = ATENCAO_DUPLICATAS_NOTAFISC)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, padrao})
        == Button::Yes;
}

void avisoDuplicatasNotaFisc(QWidget* pai, const QString& texto, Icon icone = Icon::Critical)
{
    platform::interaction().show(pai, {ATENCAO_DUPLICATAS_NOTAFISC, texto, icone, {Button::Ok}, Button::Ok});
}

// A prompt left without an answer and a blank answer both come back as an empty string. The
// callers cannot tell them apart, so giving up goes through their "deseja verificar" question,
// where No is the way out.
QString pedeDuplicatasNotaFisc(QWidget* pai, const QString& prompt, const QString& titulo, const QString& proposta)
{
    return platform::interaction().input(pai, {titulo, prompt, proposta}).value_or(QString()).trimmed();
}

// An installment amount typed: a number in the screen form above zero.
std::optional<Decimal> valorPositivoNotaFisc(const QString& texto)
{
    const std::optional<Decimal> v = Decimal::le(texto.trimmed());
    // Zero parses as a number but is refused here together with negatives, so "0,00" gets the same
    // answer as unreadable text.
    if (!v || *v <= Decimal())
        return std::nullopt;
    return v;
}

// Text that cannot be read counts as zero, so a blank cell or label adds nothing to a sum instead
// of stopping it.
Decimal numeroDuplicatasNotaFisc(const QString& texto)
{
    return core::LeNumeroTelaOuSql(texto).value_or(Decimal());
}

// The number of decimals is taken from the settings at each call, so no copy of it is kept in this
// code.
int casasDuplicatasNotaFisc() { return core::ini().INI_NFE_CASAS_APOS_VIRGULA; }

} // namespace

// Row 0 holds the titles and the last row is the trailing empty one, so both are left out: with
// Rows() at 5 the installments are rows 1, 2 and 3. Number and due date are read by position and
// the amount by its title, so columns 0 and 1 must keep their places.
QVector<DuplicataNFe> FrmNotaFisc::duplicatasDaGrade() const
{
    QVector<DuplicataNFe> linhas;
    for (int i = 1; i < GRIDDUPLICATAS->Rows() - 1; ++i)
        linhas.append({GRIDDUPLICATAS->TextMatrix(i, 0), GRIDDUPLICATAS->TextMatrix(i, 1),
                       core::CelulaPorTitulo(GRIDDUPLICATAS, i, QStringLiteral("VALOR"))});
    return linhas;
}

// The amounts are added as they stand in the cells and formatted to two decimals once, at the end.
// The row range is the one duplicatasDaGrade uses and the two have to stay in step.
QString FrmNotaFisc::somaDuplicatasDaGrade() const
{
    Decimal soma;
    for (int i = 1; i < GRIDDUPLICATAS->Rows() - 1; ++i)
        soma += numeroDuplicatasNotaFisc(core::CelulaPorTitulo(GRIDDUPLICATAS, i, QStringLiteral("VALOR")));
    return soma.formata(2);
}

// Both texts are compared as numbers, so 100,00 and 100,0000 are equal. Its callers here run it
// after the rows have been written: a difference brings a warning and a false result, but undoes
// nothing.
bool FrmNotaFisc::duplicatasBatemComNota()
{
    if (numeroDuplicatasNotaFisc(txttotduplic->text()) == numeroDuplicatasNotaFisc(LBLTOTALNOTA->text()))
        return true;
    avisoDuplicatasNotaFisc(this, QStringLiteral("Valor das Duplicatas não bate com o Total da Nota, Verifique"));
    return false;
}

// Rebuilds the grid and the total box from a set of rows, in the order and with the total that
// OrdenaDuplicatas gives back. The rows must come in as a copy, as they do from duplicatasDaGrade,
// because the grid they were read from is set up again before they are put back.
void FrmNotaFisc::mostraDuplicatas(const QVector<DuplicataNFe>& linhas)
{
    const nfe::entry::CargaDuplicatas carga = nfe::entry::OrdenaDuplicatas(linhas, casasDuplicatasNotaFisc());
    ConfiguraGradeDuplicatas();
    // Inserting at Rows() - 1 keeps the empty row last, which the reading loops count on when they
    // stop one row short.
    for (const DuplicataNFe& d : carga.linhas)
        GRIDDUPLICATAS->adicionaCelulas({d.numero, d.vencimento, d.valor}, GRIDDUPLICATAS->Rows() - 1);
    txttotduplic->setText(carga.total);
}

// For a stored note the database decides what is shown, so this also brings the screen back in
// line after a refused write. A new note has no other source than the grid, whose own rows are put
// through the ordering again.
void FrmNotaFisc::CarregaDuplicatas()
{
    if (notaGravadaNaTela())
        mostraDuplicatas(nfe::entry::DuplicatasGravadas(core::CONEXAO_GERAL(), codigoNota(), m_identidade.emitente));
    else
        mostraDuplicatas(duplicatasDaGrade());
}

// Decides where the user goes once the installments are done: the volumes frame if it is enabled,
// otherwise the coupon boxes or the confirm button, depending on the answer.
void FrmNotaFisc::sequenciaGuiadaDuplicatas()
{
    if (frmVolumes->isEnabled()) {
        txtQtd->setFocus();
        return;
    }
    if (perguntaDuplicatasNotaFisc(this, QStringLiteral("DESEJA ADICIONAR UM CUPOM ?"), Button::No,
                                   QStringLiteral("ATENÇÃO")))
        cmbmodelocupom->setFocus();
    else
        cmdConfirmar->setFocus();
}

// Every date and amount is asked before anything changes: a cancellation at
// any prompt keeps the previous set, which is then replaced in one step.
void FrmNotaFisc::GeraDuplicatas()
{
    // Declining leaves the existing installments alone and moves on to the next step of the entry.
    if (!perguntaDuplicatasNotaFisc(this, QStringLiteral("Deseja adiconar duplicatas ?"), Button::Yes)) {
        sequenciaGuiadaDuplicatas();
        return;
    }
    // The old set has to be copied out before the grid is set up again below, since this copy is
    // what cancela puts back on the screen.
    const QVector<DuplicataNFe> anteriores =
        notaGravadaNaTela() ? nfe::entry::DuplicatasGravadas(core::CONEXAO_GERAL(), codigoNota(), m_identidade.emitente)
                            : duplicatasDaGrade();
    ConfiguraGradeDuplicatas();
    GravaNotaQueda();
    // Restores the rows and, through mostraDuplicatas, the total box. It does not leave the
    // method, so each call is followed by a return.
    const auto cancela = [&] {
        avisoDuplicatasNotaFisc(this, QStringLiteral("Operação cancelada"));
        mostraDuplicatas(anteriores);
    };

    long long quantidade = 0;
    // The loop ends with a whole number from 1 to 12 or with a No to the retry question. An answer
    // of 0 gets the "invalida" text and 13 gets the limit text.
    for (;;) {
        const std::optional<long long> n = nfe::entry::LeInteiro(pedeDuplicatasNotaFisc(
            this, QStringLiteral("Digite a quantidade de parcelas(Número inteiro)"), QStringLiteral("Parcelas"),
            QStringLiteral("1")));
        QString problema;
        if (!n || *n < 1)
            problema = QStringLiteral("Quantidade de parcelas não digitada ou invalida, Deseja verificar ?");
        else if (*n > LIMITE_DUPLICATAS_NOTAFISC)
            problema = QStringLiteral("Quantidade limite de parcelas é 12, Deseja verificar ?");
        if (problema.isEmpty()) {
            quantidade = *n;
            break;
        }
        if (!perguntaDuplicatasNotaFisc(this, problema, Button::Yes)) {
            cancela();
            return;
        }
    }

    QStringList vencimentos;
    for (int i = 1; i <= quantidade; ++i) {
        for (;;) {
            // The first proposal is today and each later one is 30 days after the last accepted
            // date, not the same day of the next month: after 31/01/2025 comes 02/03/2025. The
            // optional is dereferenced unchecked because vencimentos receives only texts that
            // LeVencimento has already accepted.
            const QString proposta = i == 1 ? platform::hoje().toString(FORMATO_DATA_DUPLICATAS_NOTAFISC)
                                            : nfe::entry::LeVencimento(vencimentos.last())
                                                  ->addDays(30)
                                                  .toString(FORMATO_DATA_DUPLICATAS_NOTAFISC);
            const QString r = pedeDuplicatasNotaFisc(
                this, QStringLiteral("Digite a data de vecimento da parcelas(%1)").arg(i),
                QStringLiteral("Data de vencimento"), proposta);
            QString problema;
            if (!nfe::entry::LeVencimento(r))
                problema = QStringLiteral("Data digitada invalida, Deseja verificar ?");
            else if (vencimentos.contains(r))
                problema = QStringLiteral("Data já digitada, Deseja verificar ?");
            else {
                vencimentos << r;
                break;
            }
            if (!perguntaDuplicatasNotaFisc(this, problema, Button::Yes)) {
                cancela();
                return;
            }
        }
    }

    // The divisor is at least 1 after the quantity loop. A total of 100,00 over 3 proposes 33,333;
    // accepted three times it gives rows of 33,33 that add up to 99,99, which the check at the end
    // reports. Typing 33,34 for one of them closes the gap.
    const QString cota = (numeroDuplicatasNotaFisc(LBLTOTALNOTA->text()) / Decimal(quantidade)).formata(3);
    // Going through a number drops leading zeros, so 000123 gives installments 123/1, 123/2 and so
    // on. An empty or non-numeric box gives 0.
    const QString numeroNota = QString::number(txtNumeroNFe->text().toLongLong());
    QVector<DuplicataNFe> novas;
    QString proposta = cota;
    for (int i = 1; i <= quantidade; ++i) {
        std::optional<Decimal> valor;
        for (;;) {
            const QString r = pedeDuplicatasNotaFisc(this, QStringLiteral("Confirme o valor das parcelas(%1)").arg(i),
                                                     QStringLiteral("Valor"), proposta);
            valor = valorPositivoNotaFisc(r);
            if (valor) {
                // The accepted answer is proposed for the next installment, so a changed amount
                // need not be typed again for the rest.
                proposta = r;
                break;
            }
            if (!perguntaDuplicatasNotaFisc(
                    this, QStringLiteral("Valor da parcelas não digitado ou invalido, Deseja verificar ?"),
                    Button::Yes)) {
                cancela();
                return;
            }
        }
        // The amount is rounded to cents first and then written with four decimals: 33,333 becomes
        // 33,3300. The list of dates starts at 0, hence i - 1.
        novas.append({numeroNota + u'/' + QString::number(i), vencimentos[i - 1], valor->arredonda(2).formata(4)});
    }

    if (notaGravadaNaTela()) {
        const QString codigo = codigoNota();
        const QString emitente = m_identidade.emitente;
        core::Conexao& cx = core::CONEXAO_GERAL();
        // The stored rows are replaced before the screen shows the new set. If the write does not
        // go through, CarregaDuplicatas reads the stored rows again, because the grid was already
        // set up afresh before the prompts.
        if (!escreveNaNotaEmEdicao([&] { nfe::entry::RegravaDuplicatas(cx, codigo, emitente, novas); })) {
            CarregaDuplicatas();
            return;
        }
    }
    ConfiguraGradeDuplicatas();
    // The rows go in directly, without mostraDuplicatas, so they stay in the order they were asked
    // and the total has to be summed from the grid afterwards.
    for (const DuplicataNFe& d : novas)
        GRIDDUPLICATAS->adicionaCelulas({d.numero, d.vencimento, d.valor}, GRIDDUPLICATAS->Rows() - 1);
    txttotduplic->setText(somaDuplicatasDaGrade());
    GravaNotaQueda();
    // A total that differs from the note stops the guided sequence here. The new rows stay in
    // place for the user to correct.
    if (!duplicatasBatemComNota())
        return;
    sequenciaGuiadaDuplicatas();
}

void FrmNotaFisc::AdicionaDuplicata()
{
    const bool emEdicao = notaGravadaNaTela();
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString codigo = codigoNota();
    const QString emitente = m_identidade.emitente;
    // Counts the installments where they are kept: in the table for a note in edit, otherwise in
    // the grid, less the title row and the trailing empty row. It is called again after the
    // insertion, so it must read the current state and not a saved number.
    const auto quantas = [&]() -> long long {
        if (!emEdicao)
            return GRIDDUPLICATAS->Rows() - 2;
        return cx.consulta(QStringLiteral("SELECT COUNT(*) AS CONTAGEM FROM DUPLICATA_NFE WHERE DUP_NFE = ? "
                                          "AND DUP_EMITENTE = ?"),
                           {codigo, emitente})
            .campo(0)
            .toLongLong();
    };
    // The limit is tested before the typed number is looked at. With 12 installments even a number
    // that already exists is refused here, and a change to it goes through the double click on the
    // grid.
    if (quantas() >= LIMITE_DUPLICATAS_NOTAFISC) {
        avisoDuplicatasNotaFisc(this, QStringLiteral("O Limite das Duplicatas é 12"), Icon::Information);
        cmdConfirmar->setFocus();
        return;
    }
    const QString numero = txtnumeroduplicata->text().trimmed();
    // The slash is taken out for the test alone: 123/1 is checked as 1231 but kept as 123/1.
    if (numero.isEmpty() || !nfe::entry::LeInteiro(QString(numero).remove(u'/'))) {
        avisoDuplicatasNotaFisc(this, QStringLiteral("Número da duplicata não digitado, verifique"));
        return;
    }
    const QString vencimento = mskdtvencduplicata->text();
    if (!nfe::entry::LeVencimento(vencimento)) {
        avisoDuplicatasNotaFisc(this, QStringLiteral("Data de Vencimento da duplicata não digitado, verifique"));
        return;
    }
    const std::optional<Decimal> valor = valorPositivoNotaFisc(txtvalorduplicata->text());
    if (!valor) {
        avisoDuplicatasNotaFisc(this, QStringLiteral("Valor da duplicata invalido, verifique"));
        return;
    }
    const int casas = casasDuplicatasNotaFisc();
    const DuplicataNFe nova {numero, vencimento, valor->formata(casas)};
    if (emEdicao) {
        // When the write is refused the method leaves before the entry boxes are emptied, so what
        // was typed is still there for another try.
        if (!escreveNaNotaEmEdicao([&] { nfe::entry::GravaDuplicata(cx, codigo, emitente, nova, casas); }))
            return;
        CarregaDuplicatas();
    } else {
        QVector<DuplicataNFe> linhas = duplicatasDaGrade();
        // A number already in the grid has its date and amount replaced where it stands, so adding
        // 123/2 twice leaves one row with the later values.
        const auto mesma = std::find_if(linhas.begin(), linhas.end(),
                                        [&](const DuplicataNFe& d) { return d.numero == numero; });
        if (mesma != linhas.end())
            *mesma = nova;
        else
            linhas.append(nova);
        mostraDuplicatas(linhas);
    }
    txtnumeroduplicata->clear();
    mskdtvencduplicata->setMask(QStringLiteral("##/##/####"));
    mskdtvencduplicata->setText(QString());
    txtvalorduplicata->setText(Decimal().formata(casas));
    // A new note's installments live on the screen and in the crash copy only.
    GravaNotaQueda();
    // Counted after the insertion: the twelfth installment goes straight to the confirm button,
    // without the offer of another one that would be refused.
    if (quantas() < LIMITE_DUPLICATAS_NOTAFISC) {
        if (perguntaDuplicatasNotaFisc(this, QStringLiteral("Deseja adicionar outra duplicata ?"), Button::No,
                                       QStringLiteral("Duplicatas")))
            txtnumeroduplicata->setFocus();
        else
            sequenciaGuiadaDuplicatas();
    } else {
        cmdConfirmar->setFocus();
    }
}

// Edits one cell and writes the whole set through GravaDuplicatasGrade. The column is recognised
// by its title, and a double click on a column other than the due date or the amount does nothing.
void FrmNotaFisc::AlteraDuplicataGrade(int linha, int coluna)
{
    if (!GRIDDUPLICATAS->LinhaDeDados(linha) || coluna < 0)
        return;
    const QString titulo = GRIDDUPLICATAS->TextMatrix(0, coluna);
    const QString antes = GRIDDUPLICATAS->TextMatrix(linha, coluna);
    if (titulo == QLatin1String("DT.VENC.")) {
        if (!perguntaDuplicatasNotaFisc(this, QStringLiteral("Deseja alterar a Data de Vencimento ?"), Button::No))
            return;
        for (;;) {
            const QString r = pedeDuplicatasNotaFisc(this, QStringLiteral("Digite a data correta"),
                                                     QStringLiteral("Data de Vencimento"), antes);
            const std::optional<QDate> d = nfe::entry::LeVencimento(r);
            bool aceita = d.has_value();
            // The date must stay between those of the neighbouring rows, equal dates included:
            // between 10/01 and 10/03 the middle row takes either of those days and those in
            // between. Row 1 has just the titles above it, so it has no earlier limit, and a
            // neighbour whose date cannot be read sets none.
            if (aceita && linha > 1) {
                const auto previa = nfe::entry::LeVencimento(GRIDDUPLICATAS->TextMatrix(linha - 1, coluna));
                aceita = !previa || *d >= *previa;
            }
            // Rows() - 2 is the last installment. The row after it is the empty one and gives no
            // later limit.
            if (aceita && linha < GRIDDUPLICATAS->Rows() - 2) {
                const auto proxima = nfe::entry::LeVencimento(GRIDDUPLICATAS->TextMatrix(linha + 1, coluna));
                aceita = !proxima || *d <= *proxima;
            }
            if (aceita) {
                // The cell is changed before the write because GravaDuplicatasGrade reads the rows
                // back from the grid. That is why the old text must be put back when it returns
                // false.
                GRIDDUPLICATAS->setTextMatrix(linha, coluna, r);
                if (!GravaDuplicatasGrade())
                    GRIDDUPLICATAS->setTextMatrix(linha, coluna, antes);
                return;
            }
            if (!perguntaDuplicatasNotaFisc(this, QStringLiteral("Data digitada invalida, Deseja verificar ?"),
                                            Button::No)) {
                avisoDuplicatasNotaFisc(this, QStringLiteral("Operação de alteração cancelada"));
                return;
            }
        }
    }
    if (titulo == QLatin1String("VALOR")) {
        if (!perguntaDuplicatasNotaFisc(this, QStringLiteral("Deseja alterar o Valor da Parcela ?"), Button::No))
            return;
        for (;;) {
            const QString r = pedeDuplicatasNotaFisc(this, QStringLiteral("Digite o valor correto"),
                                                     QStringLiteral("Valor da parcela"),
                                                     numeroDuplicatasNotaFisc(antes).formata(2));
            if (const std::optional<Decimal> v = valorPositivoNotaFisc(r)) {
                // Rounded to cents, then shown with the configured decimals: 10,126 becomes 10,13,
                // or 10,1300 when four are configured.
                GRIDDUPLICATAS->setTextMatrix(linha, coluna, v->arredonda(2).formata(casasDuplicatasNotaFisc()));
                if (!GravaDuplicatasGrade()) {
                    GRIDDUPLICATAS->setTextMatrix(linha, coluna, antes);
                    return;
                }
                // The total follows the grid, so it is summed after the write has succeeded. The
                // comparison that comes next just warns, and its result is not used.
                txttotduplic->setText(somaDuplicatasDaGrade());
                duplicatasBatemComNota();
                return;
            }
            if (!perguntaDuplicatasNotaFisc(this, QStringLiteral("Valor digitado invalido, Deseja verificar ?"),
                                            Button::No)) {
                avisoDuplicatasNotaFisc(this, QStringLiteral("Operação de alteração cancelada"));
                return;
            }
        }
    }
}

// Sends the grid as it stands: a note in edit has its whole set rewritten, a new note just gets
// its crash copy refreshed. False means that the stored note was not written, and the caller then
// has to restore the cell it changed.
bool FrmNotaFisc::GravaDuplicatasGrade()
{
    if (notaGravadaNaTela()) {
        const QString codigo = codigoNota();
        const QString emitente = m_identidade.emitente;
        const QVector<DuplicataNFe> linhas = duplicatasDaGrade();
        core::Conexao& cx = core::CONEXAO_GERAL();
        if (!escreveNaNotaEmEdicao([&] { nfe::entry::RegravaDuplicatas(cx, codigo, emitente, linhas); }))
            return false;
    }
    GravaNotaQueda();
    return true;
}

void FrmNotaFisc::ExcluiDuplicata()
{
    if (!perguntaDuplicatasNotaFisc(this, QStringLiteral("Deseja excluir essa duplicata ?"), Button::No))
        return;
    // The installment to remove is the one whose number is in the entry box, not the row selected
    // in the grid. It is copied here because the entry line is cleared before the rows are shown
    // again.
    const QString numero = txtnumeroduplicata->text().trimmed();
    QVector<DuplicataNFe> linhas = duplicatasDaGrade();
    if (notaGravadaNaTela()) {
        const QString codigo = codigoNota();
        const QString emitente = m_identidade.emitente;
        core::Conexao& cx = core::CONEXAO_GERAL();
        if (!escreveNaNotaEmEdicao([&] {
                cx.executa(QStringLiteral("DELETE FROM DUPLICATA_NFE WHERE DUP_NFE = ? AND DUP_NUMERO = ? "
                                          "AND DUP_EMITENTE = ?"),
                           {codigo, numero, emitente});
            }))
            return;
        LimpaLinhaDuplicata();
        CarregaDuplicatas();
        return;
    }
    // Every row with that number goes; a number that is not in the grid leaves the list as it was.
    linhas.removeIf([&](const DuplicataNFe& d) { return d.numero == numero; });
    LimpaLinhaDuplicata();
    mostraDuplicatas(linhas);
    GravaNotaQueda();
}

void FrmNotaFisc::ZeraDuplicatas()
{
    // The order matters: ApagaDuplicatasDaNota runs after a Yes and not before it, and the grid
    // and total are emptied once it has returned true.
    if (perguntaDuplicatasNotaFisc(this, QStringLiteral("Deseja Zerar as Duplicatas ?"), Button::No)
        && ApagaDuplicatasDaNota()) {
        ConfiguraGradeDuplicatas();
        txttotduplic->setText(QStringLiteral("0,00"));
        avisoDuplicatasNotaFisc(this, QStringLiteral("Duplicatas Zeradas"), Icon::Information);
    }
    // Reached after a No as well, so the guided sequence goes on whatever the answer.
    GravaNotaQueda();
    sequenciaGuiadaDuplicatas();
}

// ---------------------------------------------------------------- the frames' boxes and grids

bool FrmNotaFisc::filtraDuplicatasECupons(QObject* objeto, QEvent* evento)
{
    // Qt delivers mouse events of an item view to its viewport, so that is the object to compare
    // with, not the grid. Returning true keeps the double click from the grid's own handling, such
    // as opening a cell editor.
    if (evento->type() == QEvent::MouseButtonDblClick) {
        const auto* m = static_cast<QMouseEvent*>(evento);
        if (objeto == GRIDDUPLICATAS->viewport()) {
            AlteraDuplicataGrade(GRIDDUPLICATAS->LinhaDoClique(evento),
                                 GRIDDUPLICATAS->columnAt(m->position().toPoint().x()));
            return true;
        }
        if (objeto == gridcupom->viewport()) {
            EditaCupomGrade(gridcupom->LinhaDoClique(evento));
            return true;
        }
        return false;
    }
    auto* campo = qobject_cast<QWidget*>(objeto);
    const bool duplicata = campo == txtnumeroduplicata || campo == mskdtvencduplicata || campo == txtvalorduplicata;
    const bool cupom = campo == cmbmodelocupom || campo == txtnumeroecf || campo == txtnumerocupom;
    // Leaves early for objects of other frames, so the switch below deals with just these seven
    // boxes.
    if (!duplicata && !cupom && campo != txttotduplic)
        return false;
    switch (evento->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (!isEnabled())
            return false;
        if (campo == txttotduplic) {
            // A letter is inserted in capitals and its key event consumed, or it would appear
            // twice. Digits and keys without text are the same in capitals and take the normal
            // path.
            const QString maiuscula = k->text().toUpper();
            if (k->text().isEmpty() || maiuscula == k->text())
                return false;
            txttotduplic->insert(maiuscula);
            return true;
        }
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
            return false;
        // Enter moves to the next box like Tab. The event is consumed so that the key itself is
        // not handled as well.
        core::EnviaTab();
        return true;
    }
    case QEvent::FocusIn:
        // An empty model box starts at 2D. If the list has no such entry, findText gives -1 and
        // nothing is selected.
        if (campo == cmbmodelocupom && cmbmodelocupom->currentText().isEmpty())
            cmbmodelocupom->setCurrentIndex(cmbmodelocupom->findText(QStringLiteral("2D")));
        if (duplicata)
            core::SelecionaTexto(campo);
        return false;
    case QEvent::FocusOut: {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // The amount is reformatted when the user really leaves the box. Switching to another
        // window or opening a popup also takes the focus, and there the half-typed text must stay
        // as it is.
        if (campo != txtvalorduplicata || f->reason() == Qt::ActiveWindowFocusReason
            || f->reason() == Qt::PopupFocusReason)
            return false;
        // The zero put in an empty box is for show: AdicionaDuplicata still refuses it, as the
        // amount has to be above zero.
        if (txtvalorduplicata->text().isEmpty())
            txtvalorduplicata->setText(QStringLiteral("0,000"));
        else
            txtvalorduplicata->setText(core::FormataNumero(txtvalorduplicata->text(), casasDuplicatasNotaFisc()));
        return false;
    }
    default:
        return false;
    }
}

// Must run once per window: a second call would connect the buttons again and run each action
// twice per click.
void FrmNotaFisc::ligaDuplicatasECupons()
{
    // The slash counts towards the nine characters, so 123456/12 just fits.
    txtnumeroduplicata->setMaxLength(9);
    txtnumeroecf->setMaxLength(3);
    txtnumerocupom->setMaxLength(6);
    connect(btnduplc, &QPushButton::clicked, this, &FrmNotaFisc::GeraDuplicatas);
    connect(cmdAdicionarDuplicata, &QPushButton::clicked, this, &FrmNotaFisc::AdicionaDuplicata);
    connect(cmdExcluirDuplicata, &QPushButton::clicked, this, &FrmNotaFisc::ExcluiDuplicata);
    connect(CMDZERADUPL, &QPushButton::clicked, this, &FrmNotaFisc::ZeraDuplicatas);
    connect(cmdAddCupom, &QPushButton::clicked, this, &FrmNotaFisc::AdicionaCupom);
    connect(cmdExcluirCupom, &QPushButton::clicked, this, &FrmNotaFisc::ExcluiCupom);
}

} // namespace nfe_legacy::entry

// The entry's payable parcels: the parcels grid, a parcel added by hand with
// the Insert key, the generation by payment form with its prompts, and the
// edit of a parcel by double click keeping the older payable in step.
#include "frmacertoestoque.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/datas.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace stock {
namespace {

using core::Decimal;
using platform::Button;
using platform::Icon;

const QString TITULO_DUPLICATA = QStringLiteral("Duplicata");
// Added to the value and due date prompts; it holds because pedeParcela turns both Cancel and a
// blank answer into nullopt.
const QString CANCELA_DUPLICATA =
    QStringLiteral("Para cancelar a geração dessa duplicata clique em cancel ou deixe o campo vazio.");
const QString FORMATO_VENCIMENTO = QStringLiteral("dd/MM/yyyy");
const QString LETRAS_AGENCIA = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZÇ");

void avisoParcela(QWidget* pai, const QString& texto, Icon icone = Icon::Critical)
{
    platform::interaction().show(pai, {QStringLiteral("Atenção"), texto, icone});
}

// The answer of an input box; empty (or Cancel): nothing.
std::optional<QString> pedeParcela(QWidget* pai, const QString& titulo, const QString& texto, const QString& padrao)
{
    const std::optional<QString> r = platform::interaction().input(pai, {titulo, texto, padrao});
    // Spaces alone count as blank, so callers have a single cancel case to test and otherwise get
    // trimmed text that is not empty.
    if (!r || r->trimmed().isEmpty())
        return std::nullopt;
    return r->trimmed();
}

// The value of a parcel: asked until it is a number above 0.
std::optional<Decimal> pedeValorParcela(QWidget* pai, const QString& texto, const QString& padrao,
                                        const QString& naoPositivo)
{
    // An answer that is no number is asked again without a message, while zero or less shows
    // naoPositivo first. With "abc", "0" and "150" typed in turn, the second warns and the third
    // is returned. Each round offers padrao again, not the last answer.
    for (;;) {
        const std::optional<QString> r = pedeParcela(pai, TITULO_DUPLICATA, texto, padrao);
        if (!r)
            return std::nullopt;
        if (!Decimal::ehNumero(*r))
            continue;
        const Decimal v = NumeroOuZero(*r);
        if (v <= Decimal()) {
            avisoParcela(pai, naoPositivo);
            continue;
        }
        return v;
    }
}

// A due date typed into an input box: asked until it is a date.
std::optional<QDate> pedeVencimentoParcela(QWidget* pai, const QString& texto, const QString& padrao)
{
    // Text that LeData can't read brings the same prompt back without a message; a blank answer or
    // Cancel is the way out.
    for (;;) {
        const std::optional<QString> r = pedeParcela(pai, TITULO_DUPLICATA, texto, padrao);
        if (!r)
            return std::nullopt;
        if (const auto d = core::LeData(*r))
            return d;
    }
}

// Asked until the answer (reduced as given) is a number; the reduced answer.
std::optional<QString> pedeNumeroParcela(QWidget* pai, const QString& titulo, const QString& texto,
                                         const QString& padrao,
                                         const std::function<QString(const QString&)>& reduz = {})
{
    // Both the number test and the result use the answer after reduz, so what reaches the grid is
    // exactly what was tested. Without reduz the trimmed answer is used as typed.
    for (;;) {
        const std::optional<QString> r = pedeParcela(pai, titulo, texto, padrao);
        if (!r)
            return std::nullopt;
        const QString reduzida = reduz ? reduz(*r) : *r;
        if (Decimal::ehNumero(reduzida))
            return reduzida;
    }
}

// Longer numbers are not cut: 1 gives "01", 12 gives "12" and 100 gives "100", which matters
// because geraDuplicata accepts up to 1000 parcels. gridDuplicata_DblClick turns the text back
// into a number with toInt.
QString parcelaComDoisDigitos(int n) { return QString::number(n).rightJustified(2, u'0'); }

} // namespace

// The titles double as lookup keys for CelulaParcela and ColunaPorTitulo, so renaming one means
// changing those calls too. Their order is the order of the cells given to adicionaParcela.
void FrmAcertoEstoque::MontaGridDuplicatas()
{
    const std::pair<const char16_t*, int> colunas[] = {{u"Parc", 495},      {u"Dt. Venc", 1320},
                                                       {u"Valor R$", 960},  {u"Tipo", 1200},
                                                       {u"Nº", 1200},       {u"Nº Banco", 1200},
                                                       {u"Nº Agencia", 1200}, {u"Nº Conta", 1200}};
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(gridDuplicata, QStringLiteral("tahoma"), 10);
}

QString FrmAcertoEstoque::CelulaParcela(int linha, const QString& titulo) const
{
    return core::CelulaPorTitulo(gridDuplicata, linha, titulo);
}

// Takes one cell per column, in the order of MontaGridDuplicatas, with empty strings for columns
// not used. The methods here count on row 0 as the heading, parcels from row 1 to Rows() - 2 and
// one spare row at the end; the new parcel goes in at the spare row's place. With three parcels
// Rows() is 5 and the next goes in at row 4.
void FrmAcertoEstoque::adicionaParcela(const QStringList& celulas)
{
    for (const QString& c : celulas)
        core::AdicionaCelulaGrid(c);
    core::AdicionaLinhaGrid(gridDuplicata, gridDuplicata->Rows() - 1);
}

// Insert on the grid returns true even when the entry is locked, so the key counts as handled
// although no parcel is asked for. Other keys and other fields return false.
bool FrmAcertoEstoque::teclaNasParcelas(QWidget* campo, QKeyEvent* k)
{
    if (campo != gridDuplicata || k->key() != Qt::Key_Insert)
        return false;
    // A locked entry (a conference) takes no parcel.
    if (!DESATIVA_CAMPO)
        insereParcela();
    return true;
}

// The parcel's number follows from the row count: with two parcels in the grid Rows() is 4, so the
// new one is 3. The row is added after both prompts are answered, so a cancel leaves the grid
// unchanged, and its payment type, number and bank cells stay empty.
void FrmAcertoEstoque::insereParcela()
{
    // The "R$" in the label has to go before the text is read as a number. A total of zero or less
    // ends the method without a message.
    if (NumeroOuZero(QString(lblTotal->text()).remove(QStringLiteral("R$")).trimmed()) <= Decimal())
        return;
    // 1.
    const int n = gridDuplicata->Rows() - 1;
    // 2, 3.
    const std::optional<Decimal> valor = pedeValorParcela(
        this, QStringLiteral("Digite o valor da parcela ") + QString::number(n) + QStringLiteral("\r\n") + CANCELA_DUPLICATA,
        QStringLiteral("0,00"), QStringLiteral("Valor digitado deve ser maior do que zero"));
    if (!valor)
        return;
    // 4.
    QDate base = platform::hoje();
    // More than two rows means at least one parcel, and the last one sits at Rows() - 2. Its due
    // date replaces today as the base, so a last parcel on 10/03 proposes 09/04, thirty days on. A
    // cell that doesn't read as a date leaves today as the base.
    if (gridDuplicata->Rows() > 2)
        if (const auto ultima = core::LeData(CelulaParcela(gridDuplicata->Rows() - 2, QStringLiteral("Dt. Venc"))))
            base = *ultima;
    // 5.
    const std::optional<QDate> vencimento = pedeVencimentoParcela(
        this,
        QStringLiteral("Digite a data de vencimento da parcela") + QString::number(n) + QStringLiteral("\r\n")
            + CANCELA_DUPLICATA,
        base.addDays(30).toString(FORMATO_VENCIMENTO));
    if (!vencimento)
        return;
    // 6.
    adicionaParcela({parcelaComDoisDigitos(n), vencimento->toString(FORMATO_VENCIMENTO), valor->formata(2), {}, {},
                     {}, {}, {}});
}

void FrmAcertoEstoque::cmdRedefinirParc_Click()
{
    // The setting is read only when no form is chosen. With another value than "S" a blank form
    // still goes no further than geraDuplicata, which accepts just three forms; "S" puts the
    // refusal ahead of its other checks.
    if (cmbFormaPag->currentText().trimmed().isEmpty()
        && core::LeConfigura(QStringLiteral("CONF_OBRIGA_SELECAO_FORMA_PAG_DUPLICATAS")) == QLatin1String("S")) {
        avisoParcela(this, QStringLiteral("Não é permitido gerar as parcelas sem selecionar a forma de pagamento."));
        return;
    }
    geraDuplicata();
}

// Refusals come first, then the number of parcels, then one round of prompts per parcel, each
// adding its row before the next begins. A cancel during the rounds therefore keeps the rows
// already added.
void FrmAcertoEstoque::geraDuplicata()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString nota = txtNota->text();
    const QString fornecedor = txtForn->text();
    // 1.
    if (!Decimal::ehNumero(nota) || !Decimal::ehNumero(fornecedor)) {
        platform::interaction().show(this, {QString(), QStringLiteral("Nota ou Fornecedor não selecionado !"),
                                            Icon::Critical});
        return;
    }
    // 2.
    const QString forma = cmbFormaPag->currentText();
    // The match is exact, capitals included, and the same three texts steer the prompts below and
    // fill the "Tipo" column. A new form needs a place here and, if it carries a number, a branch
    // in the loop.
    if (forma != QLatin1String("DINHEIRO") && forma != QLatin1String("CHEQUE") && forma != QLatin1String("BOLETO")) {
        platform::interaction().show(this, {QString(), QStringLiteral("Forma de pagamento não selecionada !"),
                                            Icon::Critical});
        return;
    }
    // 3.
    if (!cx.consulta(QStringLiteral("SELECT 1 FROM CONTAS WHERE CON_DOCUMENTO = ? AND CON_CREDOR = ? AND "
                                    "CON_STATUS = 'S' LIMIT 1"),
                     {nota, fornecedor})
             .eof()) {
        // One paid payable of this note and supplier is enough to refuse the whole generation, and
        // this comes before the replacement is marked and the grid is rebuilt.
        avisoParcela(this, QStringLiteral("Alguma das duplicatas já foi paga, impossivel alterar."),
                     Icon::Information);
        return;
    }
    // 4. The note's payables are replaced by the parcels generated: the save
    // deletes them in its own transaction, so nothing is lost before it.
    ParcelasSubstituidas = true;
    // Note and supplier are kept as copies beside the flag, so typing over txtNota or txtForn
    // later does not change which payables were marked.
    NotaParcelasSubstituidas = nota;
    FornecedorParcelasSubstituidas = fornecedor;
    // 5.
    if (lblTotNota->text().trimmed().isEmpty())
        DefineTotalNota(QStringLiteral("0,00"));
    // The parcels share out the note's total in lblTotNota, whereas insereParcela tests lblTotal.
    const Decimal total = NumeroOuZero(lblTotNota->text());
    if (total <= Decimal()) {
        avisoParcela(this, QStringLiteral("Valor nota menor ou igual a zero!"));
        return;
    }
    // 6.
    MontaGridDuplicatas();
    // 7.
    int n = 0;
    for (;;) {
        const std::optional<QString> r =
            pedeParcela(this, TITULO_DUPLICATA, QStringLiteral("Quantidade de parcelas"), QString());
        if (!r)
            return;
        if (!Decimal::ehNumero(*r))
            continue;
        const Decimal q = NumeroOuZero(*r);
        // This bound comes before the conversion to int, so a huge number never reaches it. 1000
        // passes and 1001 is asked again.
        if (q > Decimal(1000)) {
            avisoParcela(this, QStringLiteral("Quantidade muito alta, verifique."));
            continue;
        }
        // Whole numbers from 1 up pass; "2,5" differs from its integer part and is refused, as are
        // "0" and negatives.
        if (q != q.parteInteira() || q < Decimal(1)) {
            avisoParcela(this, QStringLiteral("Parcela inválida!"));
            continue;
        }
        n = int(q.paraInteiro());
        break;
    }
    // 8.
    Decimal restante = total;
    // Declared outside the parcel loop so that the bank, agency and account typed for one cheque
    // become the defaults for the next.
    QString banco, agencia, conta;
    // 9.
    if (forma == QLatin1String("CHEQUE")
        && platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("Deseja pesquisar uma conta ?"),
                                               Icon::Question, {Button::Yes, Button::No}, Button::No})
            == Button::Yes) {
        const QString codigo = core::PesquisaFormaPagamento();
        // With no code picked, or no row found for it, the three stay empty and the cheque prompts
        // open blank, as if the search had been declined.
        if (!codigo.isEmpty()) {
            const core::Registros c = cx.consulta(
                QStringLiteral("SELECT FPG_BANCO, FPG_AGE, FPG_CON FROM FORMAS_PGT WHERE FPG_COD = ?"), {codigo});
            if (!c.eof()) {
                // An empty default accepted as it stands would count as a cancel in pedeParcela
                // and end the generation; "0" passes as a number.
                const auto ouZero = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("0") : t.trimmed(); };
                banco = ouZero(c.texto(0));
                agencia = ouZero(c.texto(1));
                conta = ouZero(c.texto(2));
            }
        }
    }
    // 10.
    QDate vencimento;
    // Each proposal is what remains divided by the parcels still to come. For 100,00 in 3 the
    // first proposal is 33,33; if 40,00 is typed instead, 60,00 remains and the second proposal is
    // 30,00. The last divides by 1, so it proposes the whole rest, leftover cents included.
    for (int i = 1; i <= n; ++i) {
        // 10.1
        const std::optional<Decimal> valor = pedeValorParcela(
            this, QStringLiteral("Digite o valor da parcela ") + QString::number(i) + QStringLiteral("\r\n") + CANCELA_DUPLICATA,
            (restante / (n - i + 1)).formata(2), QStringLiteral("Valor digitado menor do que zero"));
        if (!valor)
            return;
        // 10.2
        const QDate padrao = (i == 1 ? platform::hoje() : vencimento).addDays(30);
        // The first parcel proposes today plus thirty days and later ones the previous due date
        // plus thirty, so a changed date moves the proposals after it. Unlike
        // pedeVencimentoParcela, an answer that is no date ends the generation instead of being
        // asked again.
        const QString data = core::PedeDataMensagem(padrao.toString(FORMATO_VENCIMENTO), QStringLiteral("Vencimento:"));
        const auto lida = core::LeData(data);
        if (!lida)
            return;
        vencimento = *lida;
        QString numero;
        if (forma == QLatin1String("CHEQUE")) {
            // 10.3
            for (;;) {
                // A repeated cheque sends the operator back to this prompt and through all four
                // questions. The cheque number starts blank each time, while the other three offer
                // the answers just given.
                const auto cheque = pedeNumeroParcela(this, QStringLiteral("CHEQUE"),
                                                      QStringLiteral("Digite o número do cheque:"), QString());
                if (!cheque)
                    return;
                const auto b = pedeNumeroParcela(this, QStringLiteral("BANCO"), QStringLiteral("Digite o número do banco:"),
                                                 banco);
                if (!b)
                    return;
                banco = *b;
                const auto a = pedeNumeroParcela(this, QStringLiteral("AGENCIA"),
                                                 QStringLiteral("Digite o número da agencia:"), agencia,
                                                 [](const QString& t) { return core::FiltraCaracteres(LETRAS_AGENCIA, t, false); });
                if (!a)
                    return;
                agencia = *a;
                const auto c = pedeNumeroParcela(
                    this, QStringLiteral("CONTA"), QStringLiteral("Digite o número da conta:"), conta,
                    [](const QString& t) { return core::FiltraCaracteres(LETRAS_AGENCIA, t.toUpper(), false); });
                if (!c)
                    return;
                conta = *c;
                bool repetido = false;
                // A cheque counts as repeated when number, bank and agency all match a row already
                // in the grid; the account is not compared. Cells are compared as text, after
                // reduction for the agency, and the row being built is not in the grid yet.
                for (int r = 1; r <= gridDuplicata->Rows() - 2 && !repetido; ++r)
                    repetido = CelulaParcela(r, QStringLiteral("Nº")) == *cheque
                        && CelulaParcela(r, QStringLiteral("Nº Banco")) == banco
                        && CelulaParcela(r, QStringLiteral("Nº Agencia")) == agencia;
                if (repetido) {
                    avisoParcela(this, QStringLiteral("Cheque já digitado, verifique."));
                    continue;
                }
                numero = *cheque;
                break;
            }
        } else if (forma == QLatin1String("BOLETO")) {
            // 10.4
            for (;;) {
                const auto boleto = pedeNumeroParcela(this, QStringLiteral("BOLETO"),
                                                      QStringLiteral("Digite o número do boleto:"), QString());
                if (!boleto)
                    return;
                bool repetido = false;
                // For a boleto the number alone decides, since its rows carry no bank, agency or
                // account.
                for (int r = 1; r <= gridDuplicata->Rows() - 2 && !repetido; ++r)
                    repetido = CelulaParcela(r, QStringLiteral("Nº")) == *boleto;
                if (repetido) {
                    avisoParcela(this, QStringLiteral("Boleto já digitado, verifique."));
                    continue;
                }
                numero = *boleto;
                break;
            }
        }
        // 10.5
        const bool cheque = forma == QLatin1String("CHEQUE");
        adicionaParcela({parcelaComDoisDigitos(i), vencimento.toString(FORMATO_VENCIMENTO), valor->formata(2), forma,
                         numero, cheque ? banco : QString(), cheque ? agencia : QString(),
                         cheque ? conta : QString()});
        // 10.6
        restante -= *valor;
    }
    // 11.
    gridDuplicata->setFocus();
}

// Changes the value and due date of one parcel in the grid. When CONTAS_APAGAR holds the same
// parcel, its row is updated here at once rather than at the save; when it doesn't, the grid alone
// changes.
void FrmAcertoEstoque::gridDuplicata_DblClick()
{
    // 1.
    const int r = gridDuplicata->Row();
    // Keeps out the heading and the spare last row: with two parcels Rows() is 4, and rows 1 and 2
    // pass.
    if (DESATIVA_CAMPO || gridDuplicata->Rows() <= 2 || r < 1 || r >= gridDuplicata->Rows() - 1)
        return;
    const QString parcela = CelulaParcela(r, QStringLiteral("Parc"));
    if (parcela.trimmed().isEmpty())
        return;
    // 2.
    core::Conexao& cx = core::CONEXAO_GERAL();
    // Built once, before the prompts, so the status query and the later UPDATE address the same
    // row. The parcel goes in as a number, "01" becoming 1.
    const QVariantList chave {txtNota->text(), txtForn->text(), parcela.toInt()};
    const core::Registros antiga = cx.consulta(
        QStringLiteral("SELECT CPAG_STATUS FROM CONTAS_APAGAR WHERE CPAG_NOTA = ? AND CPAG_IDFORN = ? AND "
                       "cpag_parcela = ?"),
        chave);
    // 3.
    if (!antiga.eof() && antiga.texto(0).trimmed() == QLatin1String("P")) {
        // Paid is status "P" in this table, while geraDuplicata looks for "S" in CONTAS. The
        // refusal comes before the prompts, so nothing is typed in vain.
        avisoParcela(this, QStringLiteral("Essa duplicata já foi paga, impossivel alterar."), Icon::Information);
        return;
    }
    // 4.
    const std::optional<Decimal> valor = pedeValorParcela(
        this, QStringLiteral("Digite o valor da parcela ") + parcela + QStringLiteral("\r\n") + CANCELA_DUPLICATA,
        NumeroOuZero(CelulaParcela(r, QStringLiteral("Valor R$"))).formata(2),
        QStringLiteral("Valor digitado menor do que zero"));
    // Nothing is written until both prompts are answered, so a cancel at either one leaves grid
    // and table as they were.
    if (!valor)
        return;
    // 5.
    const std::optional<QDate> vencimento = pedeVencimentoParcela(
        this, QStringLiteral("Digite a data de vencimento da parcela") + parcela + QStringLiteral("\r\n") + CANCELA_DUPLICATA,
        CelulaParcela(r, QStringLiteral("Dt. Venc")));
    if (!vencimento)
        return;
    // 6.
    gridDuplicata->setTextMatrix(r, core::ColunaPorTitulo(gridDuplicata, QStringLiteral("Valor R$")).toInt(),
                                 valor->formata(2));
    // The column is looked up by title, so reordering the columns in MontaGridDuplicatas does not
    // affect this edit.
    gridDuplicata->setTextMatrix(r, core::ColunaPorTitulo(gridDuplicata, QStringLiteral("Dt. Venc")).toInt(),
                                 vencimento->toString(FORMATO_VENCIMENTO));
    // 7.
    if (!antiga.eof())
        cx.executa(QStringLiteral("UPDATE CONTAS_APAGAR SET CPAG_DTVENC = ?, CPAG_VALOR = ? WHERE CPAG_NOTA = ? AND "
                                  "CPAG_IDFORN = ? AND cpag_parcela = ?"),
                   {*vencimento, valor->paraSql(2), chave[0], chave[1], chave[2]});
}

} // namespace stock

// The NF-e window's "ADICIONAR": the checks of the item line, the choice of the
// item's tax rules (or the taxation dialog of a return note), the write-back
// into the product register, the weapon serial, the 60 cells of the row and
// what follows its insertion.
#include "frmnotafiscaleletronica.h"

#include "estadonfe.h"
#include "frmseriearmamento.h"
#include "itensnfe.h"
#include "tributosnfe.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "taxforms/frmtributacaoemtela.h"
#include "taxation/tributacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace nfe::entry {
namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_NOTAFISCALELETRONICA_ADICAO = QStringLiteral("Atenção");
const QString ATENCAO_CFOP = QStringLiteral("ATENÇÃO");
const QString DEVOLUCAO = QStringLiteral("4-Devolução/Retorno");

void erroNotafiscaleletronicaAdicao(QWidget* pai, const QString& titulo, const QString& texto)
{
    platform::interaction().show(pai, {titulo, texto, Icon::Critical, {Button::Ok}, Button::Ok});
}

// Closing the box or any answer other than Yes counts as No, so what depends on the question is
// not done by accident.
bool perguntaNotafiscaleletronicaAdicao(QWidget* pai, const QString& titulo, const QString& texto)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
}

// A column of a rule row; "" when there is no row or the row lacks the column.
QString campoNotafiscaleletronicaAdicao(const core::Registros& regra, const char* coluna)
{
    // adicionaItem also passes rule sets it never filled, such as the IPI of a product without an
    // IPI rule, so having no row is a normal case here.
    if (regra.eof())
        return {};
    const QString nome = QString::fromLatin1(coluna);
    // The rule rows come from different sources (a plain SELECT on TRIBUTACAO, the choosers, the
    // taxation dialog) and need not carry the same columns, hence the look at the index before the
    // read.
    return regra.indiceColuna(nome) < 0 ? QString() : regra.texto(nome);
}

// Empty or unreadable text counts as zero, so a rule without a rate yields a tax of zero and no
// error.
core::Decimal numeroNotafiscaleletronicaAdicao(const QString& texto)
{
    return core::LeNumeroTelaOuSql(texto.trimmed()).value_or(core::Decimal());
}

QString duasCasas(const core::Decimal& d) { return d.formata(2); }

// The first rule row of a chooser's answer, or no row.
core::Registros primeiraLinha(core::Registros r)
{
    // The cells are read from the current row, so the set must stand on its first row before
    // campoNotafiscaleletronicaAdicao sees it.
    r.primeiro();
    return r;
}

// The base, rate and amount of an IPI, PIS or COFINS by its rate type.
QStringList valoresAliquota(const QString& tipo, const core::Registros& regra, const QString& total,
                            const QString& quantidade)
{
    // A percentage applies to the item's total: 200,00 at 1,65 gives the base 200,00 and the
    // amount 200 * 1,65 / 100 = 3,30.
    if (tipo == QLatin1String("PORCENTAGEM")) {
        const core::Decimal base = numeroNotafiscaleletronicaAdicao(total).arredonda(2);
        const core::Decimal taxa = numeroNotafiscaleletronicaAdicao(campoNotafiscaleletronicaAdicao(regra, "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"));
        return {duasCasas(base), duasCasas(taxa), duasCasas(base * taxa / core::Decimal(100))};
    }
    // A rate in reais applies to the quantity, so the "base" cell holds units and not money: 10
    // units at 0,50 give 10,00, 0,50 and 5,00. The amount uses the full rate, although its cell
    // shows two decimals: 0,128 on 10 units gives 1,28.
    if (tipo == QLatin1String("VALOR")) {
        const core::Decimal base = numeroNotafiscaleletronicaAdicao(quantidade).arredonda(2);
        const core::Decimal taxa = numeroNotafiscaleletronicaAdicao(campoNotafiscaleletronicaAdicao(regra, "TRIB_ALIQUOTA_REAIS_PIS_COFINS"));
        return {duasCasas(base), duasCasas(taxa), duasCasas(base * taxa)};
    }
    // A rule with an empty or different type has no tax to work out, but the callers index three
    // values, so three zeros are returned.
    return {QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")};
}

// The kept values of one tax as the taxation dialog takes them: "|" and each value followed by "|".
QString lista(const QStringList& valores)
{
    // An empty value keeps its place between two separators, since the values are told apart by
    // position: "00", "" and "18" become "|00||18|", and an empty list becomes "|".
    QString t = QStringLiteral("|");
    for (const QString& v : valores)
        t += v + QLatin1Char('|');
    return t;
}

bool soSeparadores(const QString& t)
{
    // The removal changes the string it works on, so it is done on a copy. "||||" gives true,
    // "|00||" gives false.
    return QString(t).remove(QLatin1Char('|')).isEmpty();
}

// The captions icmsFixo sets to zero before it fills in its own. They are the same ones the rule
// branch of adicionaItem fills, so an ICMS column added to one must be added to the other.
const char* const CELULAS_ICMS[] = {"CST",          "ALIQUOTA APLICAVEL", "CREDITO ICMS",     "MOTIVO DESONERAÇÃO",
                                    "MODAL. ICMS",  "RED. BC ICMS",       "ALIQ. ICMS",       "BC ICMS",
                                    "VAL. ICMS",    "BC ICMS ST RETIDO",  "ICMS ST RETIDO",   "MODAL. ICMS ST",
                                    "RED. BC ICMS ST", "MARG. VALOR ADIC", "ALIQ. ICMS ST",   "BC ICMS ST",
                                    "VAL. ICMS ST"};

} // namespace

// Finds the issuer by CNPJ and name together, as both stand on the screen. Without a matching
// company the answer is empty, and adicionaItem then goes on with a regime that is not "3".
QString FrmNotaFiscalEletronica::regimeDoEmitente() const
{
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT EMP_REGIME FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
        {lblEmitenteCNPJ->text(), lblEmitenteNome->text()});
    return r.eof() ? QString() : r.texto(QStringLiteral("EMP_REGIME")).trimmed();
}

// Compares the issuer's state in the company register with the recipient's state on the screen,
// ignoring case and outer spaces. The answer decides which CFOP digits are accepted and which CFOP
// column of the product is updated. Without a company row the issuer's state is empty and matches
// only an empty label.
bool FrmNotaFiscalEletronica::destinatarioNoEstado() const
{
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT EMP_UF FROM EMPRESAS WHERE EMP_CNPJ = ? LIMIT 1"), {lblEmitenteCNPJ->text()});
    const QString uf = r.eof() ? QString() : r.texto(QStringLiteral("EMP_UF")).trimmed();
    return lblUF->text().trimmed().compare(uf, Qt::CaseInsensitive) == 0;
}

// Judges a CFOP by its first digit alone, in a fixed order: direction of the note, foreign
// operations, then the state. 5102 passes on an exit note within the state, 6102 is refused there,
// and 1102 is refused on any exit note. An empty CFOP matches no group and passes, so the caller
// has to ask for it beforehand.
bool FrmNotaFiscalEletronica::confereCfopItem(const QString& cfop, bool mesmoEstado)
{
    const QChar digito = cfop.trimmed().isEmpty() ? QChar() : cfop.trimmed().at(0);
    // The list's entries begin with a number and a dash, so "0-Entrada" is cut to "0". Any other
    // text, an empty one included, is treated as an exit note.
    const bool entrada = cmbTipoDucumento->currentText().section(QLatin1Char('-'), 0, 0).trimmed() == QLatin1String("0");
    const auto em = [&](const char* digitos) { return !digito.isNull() && QString::fromLatin1(digitos).contains(digito); };
    if ((entrada && em("567")) || (!entrada && em("123"))) {
        erroNotafiscaleletronicaAdicao(this, ATENCAO_CFOP,
             QStringLiteral("O CFOP DESSE PRODUTO NÃO CONFERE COM O TIPO DE DOCUMENTO A SER GERADO, VERIFIQUE"));
        return false;
    }
    // Digits 3 and 7 are refused whichever the state. The direction was tested first, so a 7 on an
    // entry note gets the message about the document type instead.
    if (em("37")) {
        erroNotafiscaleletronicaAdicao(this, ATENCAO_CFOP, QStringLiteral("O CFOP DESSE PRODUTO É PARA OPERAÇÕES DO EXTERIOR , VERIFIQUE"));
        return false;
    }
    if (em("15") && !mesmoEstado) {
        erroNotafiscaleletronicaAdicao(this, ATENCAO_CFOP, QStringLiteral("O CFOP DESSE PRODUTO É PARA OPERAÇÕES NO ESTADO , VERIFIQUE"));
        return false;
    }
    if (em("26") && mesmoEstado) {
        erroNotafiscaleletronicaAdicao(this, ATENCAO_CFOP,
             QStringLiteral("O CFOP DESSE PRODUTO É PARA OPERAÇÕES PARA OUTROS ESTADOS , VERIFIQUE"));
        return false;
    }
    return true;
}

// Turns a core::Erro from any step into a message. The row goes into the grid late in
// adicionaItem, so an error in the checks, the rules or the register leaves the grid as it was.
void FrmNotaFiscalEletronica::cmdAdicionar_Click()
{
    try {
        adicionaItem();
    } catch (const core::Erro& e) {
        erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, core::MensagemParaOperador(e));
    }
}

// Runs in stages: checks, tax rules, register write-back, weapon serial, ICMS question, cells,
// insertion. Every early return comes before the insertion and adds no row, but a register change
// already confirmed stays saved even if the serial or the ICMS question is then abandoned. With
// REVISAR_TRIBUTOS_ITEM set on entry it is a review pass, which skips the checks and opens the
// taxation dialog.
void FrmNotaFiscalEletronica::adicionaItem()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString regime = regimeDoEmitente();
    // The NCM box being enabled is what tells a product from a service. It decides between ICMS
    // and ISSQN rules, and whether the NCM is checked at all.
    const bool produto = TXTNCMPROD->isEnabled();
    const bool mesmoEstado = destinatarioNoEstado();
    const int casas = CASAS_DECIMAIS_NFE();
    // Zero in the decimals of the note, for the ICMS cells. The IPI, PIS, COFINS and ISSQN cells
    // use two decimals instead.
    const QString zero = core::Decimal().formata(casas);
    // Read once, because the flag itself is changed further down and is tested again after the
    // insertion with its new meaning.
    const bool revisando = REVISAR_TRIBUTOS_ITEM;

    if (!revisando) {
        REVISAR_TRIBUTOS_ITEM = false;
        ULT_APLICA_ICMS_ST = false;
        // With no code typed, the button starts the choice of a product and adds nothing. A
        // repeated click after an addition also ends up here when the line has been emptied.
        if (TXTPRODCOD->text().isEmpty()) {
            LimpaLinhaItem();
            CarregaProdutoItem();
            return;
        }
        // The count includes the caption row and the empty row at the end, so 992 rows mean 990
        // items.
        if (griditens->Rows() >= 992) {
            erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("Quantidade limite de itens atingida, impossivel adicionar mais itens."));
            LimpaLinhaItem();
            return;
        }
        if (TXTPRODDESCRICAO->text().trimmed().isEmpty()) {
            erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("Descrição do produto é invalida, verifique."));
            TXTPRODDESCRICAO->clear();
            TXTPRODDESCRICAO->setFocus();
            return;
        }
        // A service has the box disabled and skips this test. Both conditions are needed: the
        // length alone would let letters through, the number test alone a shorter code.
        if (produto && (TXTNCMPROD->text().size() != 8 || !core::Decimal::ehNumero(TXTNCMPROD->text()))) {
            erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("NCM do produto é invalido, verifique."));
            TXTNCMPROD->clear();
            TXTNCMPROD->setFocus();
            return;
        }
        const auto unitario = core::Decimal::le(TXTPRODVALUNI->text());
        // Only unreadable and negative prices are stopped; zero is accepted.
        if (!unitario || unitario->negativo()) {
            erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("Valor unitario do produto é invalido, verifique."));
            TXTPRODVALUNI->setText(zero);
            TXTPRODVALUNI->setFocus();
            return;
        }
        const auto quantidade = core::Decimal::le(TXTPRODQTD->text());
        // Zero is accepted here too. The message tells a negative quantity from one that cannot be
        // read.
        if (!quantidade || quantidade->negativo()) {
            erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO,
                 quantidade ? QStringLiteral("Quantidade do produto é invalida, verifique.")
                            : QStringLiteral("Quantidade total do produto é invalida, verifique."));
            TXTPRODQTD->setText(QStringLiteral("0"));
            TXTPRODQTD->setFocus();
            return;
        }
        // This must come before confereCfopItem, which lets an empty CFOP pass.
        if (CMBPRODCFOP->text().isEmpty()) {
            erroNotafiscaleletronicaAdicao(this, ATENCAO_CFOP, QStringLiteral("FALTA O CFOP DO PRODUTO, VERIFIQUE"));
            return;
        }
        if (!confereCfopItem(CMBPRODCFOP->text(), mesmoEstado))
            return;
        // The code is looked up only when the NCM table holds at least one. With an empty table
        // each lookup would fail and no product could be added.
        if (produto
            && !cx.consulta(QStringLiteral("SELECT NCM FROM NCM WHERE NCM IS NOT NULL AND NCM <> '' LIMIT 1")).eof()
            && cx.consulta(QStringLiteral("SELECT NCM FROM NCM WHERE NCM = ? LIMIT 1"),
                           {core::Digitos(TXTNCMPROD->text())})
                   .eof()) {
            platform::interaction().show(this, {ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("NCM inexistente, verifique."), Icon::Information,
                                                {Button::Ok}, Button::Ok});
            return;
        }
    }

    const QString codigo = TXTPRODCOD->text();
    // A set that no branch fills stays without rows, and the cells built from it become empty or
    // zero.
    core::Registros icms, ipi, pis, cofins, issqn;
    // True while the rules are to come from the register; only an answer given in the taxation
    // dialog turns it off.
    bool automatica = true;

    // A return note: the item's taxes are reviewed in the taxation dialog.
    if (revisando || cmbFinalidadeEmiss->currentText() == DEVOLUCAO) {
        // The values kept from the row being edited, by caption. They are cleared after each
        // insertion, so for a new item they are empty.
        const auto kept = [&](const char* titulo) { return TRIBUTOS_ITEM_EDITADO.value(QString::fromUtf8(titulo)); };
        QStringList valoresIcms;
        // The order is the position of each value in the dialog's text and must not change. The
        // bases and amounts of ICMS and ICMS ST are left out, since they are results and not
        // rules.
        for (const char* t : {"CST", "ALIQUOTA APLICAVEL", "CREDITO ICMS", "MOTIVO DESONERAÇÃO", "MODAL. ICMS",
                              "RED. BC ICMS", "ALIQ. ICMS", "BC ICMS ST RETIDO", "ICMS ST RETIDO", "MODAL. ICMS ST",
                              "RED. BC ICMS ST", "MARG. VALOR ADIC", "ALIQ. ICMS ST"})
            valoresIcms << kept(t);
        // The rate goes into one of two places according to its type. "01", "PORCENTAGEM" and
        // "1,65" become "|01|PORCENTAGEM|1,65||", while "VALOR" and "0,50" become
        // "|01|VALOR||0,50|". With any other type both places stay empty.
        const auto aliquota = [&](const char* cst, const char* tipo, const char* valor) {
            const QString t = kept(tipo);
            return lista({kept(cst), t, t == QLatin1String("PORCENTAGEM") ? kept(valor) : QString(),
                          t == QLatin1String("VALOR") ? kept(valor) : QString()});
        };
        taxation::EntradaTributacaoEmTela entrada;
        // The ICMS text ends with one separator more than the others, which leaves an empty field
        // after the last value.
        entrada.RETORNO_ICMS = lista(valoresIcms) + QLatin1Char('|');
        entrada.RETORNO_PIS = aliquota("CST PIS", "TIPO PIS", "ALIQ. PIS/VAL. UNI.");
        entrada.RETORNO_COFINS = aliquota("CST COFINS", "TIPO COFINS", "ALIQ. COFINS/VAL. UNI.");
        entrada.RETORNO_IPI = aliquota("CST IPI", "TIPO IPI", "ALIQ. IPI/VAL. UNI.");
        entrada.RETORNO_ISSQN = lista({kept("SERVICO ISSQN"), kept("ISS ISSQN"), kept("ALIQ. ISSQN")});
        // True when not one tax value was kept, which is how a new item on a return note is told
        // from one that was reopened.
        const bool nada = soSeparadores(entrada.RETORNO_ICMS) && soSeparadores(entrada.RETORNO_PIS)
            && soSeparadores(entrada.RETORNO_COFINS) && soSeparadores(entrada.RETORNO_IPI)
            && soSeparadores(entrada.RETORNO_ISSQN);
        // A new item is added with the register's rules first, then reopened here.
        if (nada && !revisando) {
            // automatica stays true, so the register's rules fill the row now, and the flag makes
            // the end of this method reopen that row for the review.
            REVISAR_TRIBUTOS_ITEM = true;
        } else {
            // Dropped before the dialog opens, so that the row is not reopened once more after the
            // operator's answer.
            REVISAR_TRIBUTOS_ITEM = false;
            entrada.PROD_SERVICO = !produto;
            entrada.TIPO_OPERACAO =
                cmbTipoDucumento->currentText().section(QLatin1Char('-'), 0, 0).trimmed() == QLatin1String("0")
                ? QStringLiteral("ENTRADA")
                : QStringLiteral("SAIDA");
            // Only "3" counts as the normal regime; any other value, an empty one included, is
            // shown to the dialog as SIMPLES.
            entrada.REGIME_EMPRESA = regime == QLatin1String("3") ? QStringLiteral("NORMAL") : QStringLiteral("SIMPLES");
            const taxation::RetornoTributacaoEmTela r = taxation::MostraTributacaoEmTela(this, entrada);
            using Tipo = taxation::RetornoTributacaoEmTela::Tipo;
            // Leaving the dialog without an answer ends the addition with no row inserted.
            if (r.tipo == Tipo::Nenhum)
                return;
            if (r.tipo == Tipo::Cadastro) {
                // The operator asked for the register's rules: they are fetched again below, and
                // the row is reopened with them after its insertion.
                REVISAR_TRIBUTOS_ITEM = true;
            } else {
                // The dialog's answer replaces the register's rules for all five taxes, so the
                // choosers below must not run and overwrite it.
                automatica = false;
                icms = primeiraLinha(r.icms);
                pis = primeiraLinha(r.pis);
                cofins = primeiraLinha(r.cofins);
                ipi = primeiraLinha(r.ipi);
                issqn = primeiraLinha(r.issqn);
            }
        }
    }

    if (automatica) {
        if (produto) {
            // Each chooser that answers false ends the addition. Nothing has been written by then,
            // neither in the register nor in the grid.
            if (!EscolheTributacaoIcmsProduto(codigo, regime, icms))
                return;
            icms = primeiraLinha(icms);
        } else {
            if (!EscolheTributacaoIssqnProduto(codigo, issqn))
                return;
            issqn = primeiraLinha(issqn);
        }
        const core::Registros p = cx.consulta(
            QStringLiteral("SELECT PROD_TRIB_IPI FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"), {codigo});
        // The reference is kept as a code, a dash and more text: "12-Texto" leads to rule 12.
        // Without a dash there is no lookup, ipi stays without rows and the IPI cells become zero.
        const QString referenciaIpi = p.eof() ? QString() : p.texto(QStringLiteral("PROD_TRIB_IPI"));
        if (referenciaIpi.contains(QLatin1Char('-')))
            ipi = cx.consulta(QStringLiteral("SELECT * FROM TRIBUTACAO WHERE TRIB_CODIGO = ? LIMIT 1"),
                              {referenciaIpi.section(QLatin1Char('-'), 0, 0).trimmed()});
        if (!EscolheTributacaoPisCofins(codigo, QStringLiteral("PIS"), regime, pis))
            return;
        pis = primeiraLinha(pis);
        if (!EscolheTributacaoPisCofins(codigo, QStringLiteral("COFINS"), regime, cofins))
            return;
        cofins = primeiraLinha(cofins);
    }

    // The line's changes back into the product register, when the operator wants them.
    if (core::LeConfigura(QStringLiteral("CONF_NFE_NAO_ALTERA_CAD_PROD")) != QLatin1String("S")) {
        // Any setting other than "S", a missing one included, leads to the comparison. An item
        // whose code is not in the register is left alone.
        const core::Registros p = cx.consulta(
            QStringLiteral("SELECT PROD_CFOP, PROD_CFOPFORA, PROD_PRECOVENDA, PROD_NOME, PROD_NCM FROM PRODUTOS "
                           "WHERE PROD_CODIGO = ? LIMIT 1"),
            {codigo});
        if (!p.eof()) {
            // Compares the NCM as a number, so leading zeros do not count as a change: "01012100"
            // equals "1012100". Text that cannot be read counts as 0, which makes two empty codes
            // equal.
            const auto oitoDigitos = [](const QString& t) {
                const auto n = core::Decimal::le(t.trimmed());
                return n ? n->paraInteiro() : 0LL;
            };
            QStringList mudou;
            // Compared as numbers, so 10,00 on the screen equals 10.0000 in the table, and a
            // register without a price counts as zero.
            if (!(numeroNotafiscaleletronicaAdicao(TXTPRODVALUNI->text())
                  == core::NumeroDoValor(p.campo(QStringLiteral("PROD_PRECOVENDA"))).value_or(core::Decimal())))
                mudou << QStringLiteral("'PREÇO DE VENDA'");
            if (TXTPRODDESCRICAO->text().trimmed().toUpper() != p.texto(QStringLiteral("PROD_NOME")).trimmed().toUpper())
                mudou << QStringLiteral("'DESCRIÇÃO'");
            if (oitoDigitos(TXTNCMPROD->text()) != oitoDigitos(p.texto(QStringLiteral("PROD_NCM"))))
                mudou << QStringLiteral("'NCM'");
            // The register keeps one CFOP for sales within the state and one for outside. The same
            // column must be compared here and written below, or the other case's CFOP would be
            // lost.
            const QString colunaCfop = mesmoEstado ? QStringLiteral("PROD_CFOP") : QStringLiteral("PROD_CFOPFORA");
            // Only the digits are compared, so "5.102" and "5102" are the same.
            if (core::Digitos(CMBPRODCFOP->text()) != core::Digitos(p.texto(colunaCfop)))
                mudou << QStringLiteral("'CFOP'");
            if (!mudou.isEmpty()
                && perguntaNotafiscaleletronicaAdicao(this, QStringLiteral("ALTERAÇÃO DE PRODUTO"),
                            QStringLiteral("DESEJA SALVAR AS ALTERAÇÕES FEITAS NESSE PRODUTO (") + mudou.join(QLatin1Char(','))
                                + QStringLiteral(") ?"))) {
                // Run again whole when the server ends it for a deadlock or a lock wait.
                core::EmTransacao(cx, [&](core::Transacao& t) {
                    // ExecutaUpdate takes its fields from the list that AdicionaCampoValor fills.
                    // The list is emptied for each column, so that neither the previous column nor
                    // an earlier run of the transaction leaves a field in it.
                    const auto grava = [&](const QString& coluna, const QString& valor, const QString& rotulo) {
                        core::LimpaCamposValores();
                        core::AdicionaCampoValor(coluna, valor, rotulo);
                        core::ExecutaUpdate(QStringLiteral("PRODUTOS"), QStringLiteral("PROD_CODIGO = ?"), {codigo});
                    };
                    // After a Yes each field that is not empty is written, not just those named in
                    // the question. An empty field keeps the register's value.
                    if (!CMBPRODCFOP->text().isEmpty())
                        grava(colunaCfop, CMBPRODCFOP->text(), QStringLiteral("CFOP"));
                    if (!TXTPRODVALUNI->text().isEmpty())
                        grava(QStringLiteral("PROD_PRECOVENDA"), core::ValorParaSql(TXTPRODVALUNI->text()),
                              QStringLiteral("Valor unitário"));
                    if (!TXTPRODDESCRICAO->text().isEmpty())
                        grava(QStringLiteral("PROD_NOME"), TXTPRODDESCRICAO->text().trimmed(), QStringLiteral("Descrição"));
                    if (!TXTNCMPROD->text().isEmpty())
                        grava(QStringLiteral("PROD_NCM"), TXTNCMPROD->text(), QStringLiteral("NCM"));
                    // One commit after the last column: the product gets all the changes or none.
                    t.commit();
                });
            }
        }
    }

    // A weapon cannot go without one of its registered serials.
    QString serie;
    // A serial kept from the edited row already marks a weapon and saves the query. Otherwise one
    // registered serial with a status other than 'E' is enough; COALESCE is there because a NULL
    // status would fail the comparison and hide the serial.
    const bool arma = !SERIE_ARMA_ITEM.isEmpty()
        || !cx.consulta(QStringLiteral("SELECT NSA_COD FROM NUMERO_SERIE_ARMAMENTO WHERE NSA_PROD = ? AND "
                                       "COALESCE(NSA_STATUS, '') <> 'E' LIMIT 1"),
                        {codigo})
                .eof();
    // Ends with a serial or with the operator giving up, which leaves before any row is added. For
    // other products the loop is not entered and serie stays empty.
    while (arma) {
        serie = SolicitaSerieArmamento(this, codigo, SERIE_ARMA_ITEM);
        if (!serie.isEmpty())
            break;
        erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO,
             QStringLiteral("Esse produto é armamento e obrigatóriamente deve-se informar o número de série "
                            "cadastrado, verifique."));
        if (!perguntaNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("Deseja selecionar o número de série novamente ?"))) {
            erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("Operação cancelada"));
            return;
        }
    }

    // The fixed-asset credit: the ICMS value is asked and checked only.
    const bool ciap = chkCredito->isChecked();
    if (ciap) {
        for (;;) {
            const std::optional<QString> valor =
                platform::interaction().input(this, {QStringLiteral("ICMS"), QStringLiteral("Digite o valor do ICMS:"), {}});
            // Cancelling or leaving the answer empty abandons the item; a text that is no number
            // is asked for again.
            if (!valor || valor->isEmpty())
                return;
            if (core::Decimal::ehNumero(*valor))
                break;
            erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("Valor ICMS invalido, verifique."));
        }
    }

    // The row's cells, by caption.
    QStringList celulas;
    // The list gets its full length first, because poe writes by index. Cells that no step fills
    // stay empty.
    for (int i = 0; i < ItensNFe::COLUNAS; ++i)
        celulas << QString();
    const auto poe = [&](const char* titulo, const QString& texto) {
        // The caption must be one that ItensNFe knows, as its index is used directly.
        celulas[ItensNFe::coluna(QString::fromUtf8(titulo))] = texto;
    };
    const QString total = lblProdValTot->text();
    const QString quantidade = TXTPRODQTD->text();
    poe("CÓDIGO.", codigo);
    poe("DESCRICAO", TXTPRODDESCRICAO->text().trimmed());
    poe("VAL.UNIT.", TXTPRODVALUNI->text());
    poe("QTD", quantidade);
    poe("VAL.TOTAL", total);
    poe("NÃO COMPÕE TOTAL", chkNaoCompoe->isChecked() ? QStringLiteral("S") : QString());
    poe("CFOP", CMBPRODCFOP->text());
    poe("NCM", produto ? TXTNCMPROD->text() : QStringLiteral("00"));

    // For the cases where no ICMS rule applies. All the ICMS cells are set to zero first and the
    // four that hold text are written over afterwards, so the order matters.
    const auto icmsFixo = [&](const QString& cst, const QString& motivo) {
        for (const char* t : CELULAS_ICMS)
            poe(t, zero);
        poe("CST", cst);
        poe("MOTIVO DESONERAÇÃO", motivo);
        poe("MODAL. ICMS", QString());
        poe("MODAL. ICMS ST", QString());
    };
    const bool simples = regime == QLatin1String(taxation::REGIME_SIMPLES);
    // The first case that fits wins: a service, then a note with coupons, then the fixed-asset
    // credit, and only then the chosen rule. In the first three the rule's ICMS values do not
    // reach the row.
    if (!produto) {
        icmsFixo(QString(), QString());
    } else if (gridcupom->Rows() > 2) {
        if (simples)
            icmsFixo(QStringLiteral("400 - Não tributada"), QString());
        else
            icmsFixo(QStringLiteral("40 - Isenta"), QStringLiteral("9 - Outros"));
    } else if (ciap) {
        icmsFixo(simples ? QStringLiteral("900 - Outros") : QStringLiteral("90 - Outras"), QString());
    } else {
        const auto casasNFe = [&](const char* coluna) { return core::FormataNumero(campoNotafiscaleletronicaAdicao(icms, coluna), casas); };
        poe("CST", campoNotafiscaleletronicaAdicao(icms, "TRIB_CST"));
        poe("ALIQUOTA APLICAVEL", casasNFe("TRIB_ALIQUOTA_APLICAVEL"));
        poe("CREDITO ICMS", casasNFe("TRIB_CREDITO_ICMS"));
        poe("MOTIVO DESONERAÇÃO", campoNotafiscaleletronicaAdicao(icms, "TRIB_MOTIVO_DESONERACAO"));
        poe("MODAL. ICMS", campoNotafiscaleletronicaAdicao(icms, "TRIB_MODALIDADE_ICMS"));
        poe("RED. BC ICMS", casasNFe("TRIB_REDUCAO_BC_ICMS"));
        poe("ALIQ. ICMS", casasNFe("TRIB_ALIQUOTA_ICMS"));
        // With a rate above zero the base and the amount are only marked "CALCULAR", because they
        // are not worked out at this point. A rate of 18 puts the mark in both cells, a rate of 0
        // puts zero. ICMS ST does the same with its own rate.
        const QString calculo = numeroNotafiscaleletronicaAdicao(campoNotafiscaleletronicaAdicao(icms, "TRIB_ALIQUOTA_ICMS")) > core::Decimal() ? QStringLiteral("CALCULAR") : zero;
        poe("BC ICMS", calculo);
        poe("VAL. ICMS", calculo);
        poe("BC ICMS ST RETIDO", casasNFe("TRIB_BC_ICMS_ST_RETIDO"));
        poe("ICMS ST RETIDO", casasNFe("TRIB_ICMS_ST_RETIDO"));
        poe("MODAL. ICMS ST", campoNotafiscaleletronicaAdicao(icms, "TRIB_MODALIDADE_ICMS_ST"));
        poe("RED. BC ICMS ST", casasNFe("TRIB_REDUCAO_BC_ICMS_ST"));
        poe("MARG. VALOR ADIC", casasNFe("TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST"));
        poe("ALIQ. ICMS ST", casasNFe("TRIB_ALIQUOTA_ICMS_ST"));
        const QString calculoSt =
            numeroNotafiscaleletronicaAdicao(campoNotafiscaleletronicaAdicao(icms, "TRIB_ALIQUOTA_ICMS_ST")) > core::Decimal() ? QStringLiteral("CALCULAR") : zero;
        poe("BC ICMS ST", calculoSt);
        poe("VAL. ICMS ST", calculoSt);
    }

    // Only a note with a discount has shares per item. The share is read from this computer's rows
    // for the product; the sort puts rows without an order number last.
    if (numeroNotafiscaleletronicaAdicao(txtValDesconto->text()) > core::Decimal()) {
        const core::Registros q = cx.consulta(
            QStringLiteral("SELECT QNFEPROD_DESCONTO FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = ? AND "
                           "QNFEPROD_CODIGO = ? ORDER BY QNFEPROD_ORDEM IS NULL, QNFEPROD_ORDEM LIMIT 1"),
            {core::NomeComputador(), codigo});
        if (!q.eof())
            poe("DESCONTO", q.texto(0));
    }
    poe("TIPO", QStringLiteral("NORMAL"));
    poe("TRIB.", produto ? campoNotafiscaleletronicaAdicao(icms, "TRIB_DESCRICAO") : campoNotafiscaleletronicaAdicao(issqn, "PROD_TRIB_ISSQN"));

    const QStringList nada3 {QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")};
    // Preset to zeros, which remain for a service and for a product without an IPI rule.
    QStringList valoresIpi = nada3;
    if (produto && !ipi.eof()) {
        // Only the two leading characters, the code itself, go into the cell: "50 - Texto" becomes
        // "50".
        poe("CST IPI", campoNotafiscaleletronicaAdicao(ipi, "TRIB_CST").left(2));
        poe("TIPO IPI", campoNotafiscaleletronicaAdicao(ipi, "TRIB_TIPO_ALIQUOTA_PIS_COFINS"));
        valoresIpi = valoresAliquota(campoNotafiscaleletronicaAdicao(ipi, "TRIB_TIPO_ALIQUOTA_PIS_COFINS"), ipi, total, quantidade);
    }
    poe("BC IPI/QTD IPI", valoresIpi[0]);
    poe("ALIQ. IPI/VAL. UNI.", valoresIpi[1]);
    poe("TOTAL IPI", valoresIpi[2]);

    // Serves PIS and COFINS, which differ only in their rule and captions. Here the code comes
    // from PRODTRIB_CST, while TRIB_CST holds the way the tax is charged, in words.
    const auto pisCofins = [&](const core::Registros& regra, const char* cst, const char* tipo, const char* base,
                               const char* taxa, const char* valor) {
        poe(cst, campoNotafiscaleletronicaAdicao(regra, "PRODTRIB_CST").left(2));
        const QString tribCst = campoNotafiscaleletronicaAdicao(regra, "TRIB_CST");
        const QString tipoRegra = campoNotafiscaleletronicaAdicao(regra, "TRIB_TIPO_ALIQUOTA_PIS_COFINS");
        const bool ambos = tribCst == QLatin1String("ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS");
        // Exempt unless the rule says otherwise. A rule that allows both kinds is settled by its
        // own rate type: with "VALOR" and 0,50 on 10 units the tax is 5,00. If that type is
        // neither of the two, the item stays "ISENTO" with zeros.
        QString t = QStringLiteral("ISENTO");
        if (tribCst == QLatin1String("ALIQUOTA EM PORCENTAGEM") || (ambos && tipoRegra == QLatin1String("PORCENTAGEM")))
            t = QStringLiteral("PORCENTAGEM");
        else if (tribCst == QLatin1String("ALIQUOTA EM REAIS") || (ambos && tipoRegra == QLatin1String("VALOR")))
            t = QStringLiteral("VALOR");
        const QStringList v = t == QLatin1String("ISENTO") ? nada3 : valoresAliquota(t, regra, total, quantidade);
        poe(tipo, t);
        poe(base, v[0]);
        poe(taxa, v[1]);
        poe(valor, v[2]);
    };
    pisCofins(pis, "CST PIS", "TIPO PIS", "BC PIS/QTD PIS", "ALIQ. PIS/VAL. UNI.", "TOTAL PIS");
    pisCofins(cofins, "CST COFINS", "TIPO COFINS", "BC COFINS/QTD COFINS", "ALIQ. COFINS/VAL. UNI.", "TOTAL COFINS");

    if (produto) {
        poe("BC ISSQN", QStringLiteral("0,00"));
        poe("ALIQ. ISSQN", QStringLiteral("0,00"));
        poe("TOTAL ISSQN", QStringLiteral("0,00"));
    } else {
        // A service cannot go in without its ISSQN rule, and this is the last exit before the row
        // is inserted.
        if (issqn.eof()) {
            erroNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("Tributação ISSQN não localizada, verifique."));
            return;
        }
        // A service of 350,00 at 5 gives the base 350,00 and the tax 17,50.
        const core::Decimal base = numeroNotafiscaleletronicaAdicao(total).arredonda(2);
        const core::Decimal taxa = numeroNotafiscaleletronicaAdicao(campoNotafiscaleletronicaAdicao(issqn, "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"));
        poe("BC ISSQN", duasCasas(base));
        poe("ALIQ. ISSQN", duasCasas(taxa));
        poe("TOTAL ISSQN", duasCasas(base * taxa / core::Decimal(100)));
        const QString municipio = CMBCIDADES->currentText();
        // The part after the last " - " is taken, so a name that contains the separator does no
        // harm: "A - B - C" gives "C". The 3 below is the separator's length; without a separator
        // the whole text is used.
        const int separador = municipio.lastIndexOf(QStringLiteral(" - "));
        poe("MUNICIPIO ISSQN", separador < 0 ? municipio.trimmed() : municipio.mid(separador + 3).trimmed());
        poe("SERVICO ISSQN", campoNotafiscaleletronicaAdicao(issqn, "TRIB_CST").section(QLatin1Char('-'), 0, 0).trimmed());
        poe("ISS ISSQN", campoNotafiscaleletronicaAdicao(issqn, "TRIB_TIPO_ALIQUOTA_PIS_COFINS").section(QLatin1Char('-'), 0, 0).trimmed());
        poe("INCENTIVO ISSQN", QStringLiteral("2"));
    }
    // Carried over from the row being edited, so the kept values may be cleared only after this.
    poe("INF.ADICIONAL", TRIBUTOS_ITEM_EDITADO.value(QStringLiteral("INF.ADICIONAL")));
    const core::Registros anp = cx.consulta(
        QStringLiteral("SELECT CANP_CODIGO, CANP_UF FROM CODIGO_ANP WHERE CANP_PROD = ? LIMIT 1"), {codigo});
    if (!anp.eof()) {
        poe("CODIGO ANP", anp.texto(QStringLiteral("CANP_CODIGO")));
        poe("UF COMBUSTIVEL", anp.texto(QStringLiteral("CANP_UF")));
    }
    poe("CODIGO ARMA", serie);
    poe("ZERA TRIB", chkZeraTribItem->isChecked() ? QStringLiteral("S") : QString());
    for (QString& c : celulas)
        c.remove(QLatin1Char('\t'));

    // The grid's columns by their captions.
    QStringList linha;
    for (int c = 0; c < griditens->Cols(); ++c) {
        // The grid's columns need not follow the order of ItensNFe. A caption it does not know
        // gives an empty cell, which keeps the following cells under their own columns.
        const int p = ItensNFe::coluna(griditens->TextMatrix(0, c));
        linha << (p < 0 ? QString() : celulas[p]);
    }
    const int vazia = griditens->Rows() - 1;
    // An edited item goes back to its own row, a new one to the place of the empty row. With 5
    // rows the items are in 1 to 3 and the empty row is 4: an edit of row 2 goes to 2. A row
    // number outside 1 to 4 falls back to the end.
    const int destino = ITEM_EM_EDICAO && LINHA_ITEM_EDITADO >= 1 && LINHA_ITEM_EDITADO <= vazia ? LINHA_ITEM_EDITADO : vazia;
    griditens->adicionaCelulas(linha, destino);

    // Cleared once the serial is in the row; otherwise the next item would be taken for a weapon.
    SERIE_ARMA_ITEM.clear();
    ULT_APLICA_ICMS_ST = produto && campoNotafiscaleletronicaAdicao(icms, "TRIB_APLICA_CALC_ICMS") == QLatin1String("S");
    // The fixed-asset credit keeps the fixed cells set above, so this addition starts no
    // recalculation for it.
    if (!ciap)
        RecalculaTributosItens();
    // The edit ends here, after its last use above, so that the next item begins without kept
    // taxes and goes to the end of the grid.
    TRIBUTOS_ITEM_EDITADO.clear();
    ITEM_EM_EDICAO = false;
    LINHA_ITEM_EDITADO = 0;
    LimpaLinhaItem();
    SomaTotaisNota(QString());
    RenumeraItens();
    AjustaItensCupomNFe();
    // Comes last, when the totals, the numbering and the coupon adjustment are done.
    GravaNotaQueda();

    if (REVISAR_TRIBUTOS_ITEM) {
        // Reopens the row just inserted, and the question about another product is skipped because
        // this item is not finished.
        editaLinhaItem(destino);
        return;
    }
    // Yes runs the whole click again from inside this one. The inner click catches its own errors,
    // so they are shown there and do not come back here.
    if (perguntaNotafiscaleletronicaAdicao(this, ATENCAO_NOTAFISCALELETRONICA_ADICAO, QStringLiteral("Deseja adicionar outro produto?")))
        cmdAdicionar_Click();
    else
        CMBMODALIDADEFRETE->setFocus();
}

} // namespace nfe::entry

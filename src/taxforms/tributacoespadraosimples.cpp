/*
 * Writes the default tax tables for Simples Nacional and, if the operator wants, applies one CSOSN
 * to the products. CadastraTributacoesPadraoSimples leads the dialogue.
 * GravaTributacoesPadraoSimples first replaces the contents of five tables in one transaction;
 * AplicaCsosnAosProdutos then reads the categories, CFOPs and category rules back from them and
 * copies them to the products in a second transaction. The Linhas functions build rows by
 * position, so their values must keep the order of the matching column lists.
 */
#include "tributacoespadraosimples.h"

#include "taxation/catalogos.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/filtros.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "shell/senhas.h"

#include <QList>
#include <QVariantList>

#include <array>
#include <optional>

namespace taxation {
namespace {

using platform::Button;
using platform::Icon;

const QString& Titulo()
{
    static const QString t = QStringLiteral("Atenção");
    return t;
}

const QString& Zero()
{
    static const QString z = QStringLiteral("0.000");
    return z;
}

// The CSOSN entries of the tax forms, "101 - ..." to "900 - ...".
QString Csosn(int indice) { return ListaCsosn().at(indice); }

// TRIBUTACAO_SAT: code, description, ICMS CST.
QList<QVariantList> LinhasSat()
{
    const QString origem = QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8");
    QList<QVariantList> linhas;
    const std::array<std::array<const char16_t*, 3>, 2> perfis {{
        {u"1", u"TRIBUTAÇÃO CFOP 5102", u"102"},
        {u"2", u"TRIBUTAÇÃO CFOP 5405", u"500"},
    }};
    // The profiles differ only in code, description and CST; the other values are shared. Each row
    // has 14 values, one for each name in ColunasSat.
    for (const auto& p : perfis)
        linhas << QVariantList {QString::fromUtf16(p[0]), QString::fromUtf16(p[1]), origem,
                                QStringLiteral("ICMSSN102"), QString::fromUtf16(p[2]), QString(),
                                QStringLiteral("PISSN"), QStringLiteral("49"), QString(), QString(),
                                QStringLiteral("COFINSSN"), QStringLiteral("49"), QString(), QString()};
    return linhas;
}

const QStringList& ColunasSat()
{
    static const QStringList c {"TS_CODIGO",         "TS_DESCRICAO",    "TS_ORIGEM",          "TS_TRIB_ICMS",
                                "TS_TRIB_ICMS_CST",  "TS_TRIB_ICMS_ALIQ", "TS_TRIB_PIS",      "TS_TRIB_PIS_CST",
                                "TS_TRIB_PIS_TIPO",  "TS_TRIB_PIS_ALIQ", "TS_TRIB_COFINS",    "TS_TRIB_COFINS_CST",
                                "TS_TRIB_COFINS_TIPO", "TS_TRIB_COFINS_ALIQ"};
    return c;
}

// TRIBUTACAO: the columns each rule sets, then ten numbers at zero and four
// empty texts.
const QStringList& ColunasTributacao()
{
    // The 24 names are in three blocks of 10, 10 and 4. LinhasTributacao fills the last two blocks
    // by count alone, so a column added to or moved between blocks needs the same change there.
    static const QStringList c {
        "TRIB_CODIGO", "TRIB_DESCRICAO", "TRIB_TIPO", "TRIB_TIPO_CST", "TRIB_CST", "TRIB_TIPO_ALIQUOTA_PIS_COFINS",
        "TRIB_REGIME_PIS_COFINS", "TRIB_ALIQUOTA_ICMS_ST", "TRIB_MODALIDADE_ICMS_ST", "TRIB_APLICA_CALC_ICMS",
        // zero
        "TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST", "TRIB_REDUCAO_BC_ICMS_ST", "TRIB_ICMS_ST_RETIDO",
        "TRIB_BC_ICMS_ST_RETIDO", "TRIB_ALIQUOTA_ICMS", "TRIB_REDUCAO_BC_ICMS", "TRIB_CREDITO_ICMS",
        "TRIB_ALIQUOTA_APLICAVEL", "TRIB_ALIQUOTA_REAIS_PIS_COFINS", "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS",
        // empty
        "TRIB_MOTIVO_DESONERACAO", "TRIB_MODALIDADE_ICMS", "TRIB_CONDICAO_USO", "TRIB_CONDICAO_USO_UF"};
    return c;
}

QList<QVariantList> LinhasTributacao()
{
    QList<QVariantList> linhas;
    // Takes the ten values a rule sets itself and pads them to 24. The list is passed by value, so
    // the padding works on the lambda's own copy.
    auto adiciona = [&linhas](QVariantList proprios) {
        for (int i = 0; i < 10; ++i)
            proprios << Zero();
        for (int i = 0; i < 4; ++i)
            proprios << QString();
        linhas << proprios;
    };
    // The ICMS rules in code order: 202 (code 4) comes before 201 (code 5).
    const std::array<int, 10> ordem {0, 1, 2, 4, 3, 5, 6, 7, 8, 9};
    for (int i = 0; i < 10; ++i) {
        // i gives the rule code and indice the CSOSN: i = 3 takes index 4, so 202 gets code 4, and
        // i = 4 takes index 3, so 201 gets code 5. These codes are not the category codes of
        // LinhasCategoria, where 201 is 4 and 202 is 5.
        const int indice = ordem[size_t(i)];
        const QString csosn = Csosn(indice);
        // The three entries in this range get the 18.000 ST rate and the margin mode; the others
        // get zero and an empty text.
        const bool st = indice >= 3 && indice <= 5;   // 201, 202 and 203
        // The || binds before the ?:, so "N" goes to the ST entries and to 101 (index 0), and the
        // rest get an empty text.
        const QString aplica = st || indice == 0 ? QStringLiteral("N") : QString();
        adiciona({QString::number(i + 1), csosn, QStringLiteral("SAIDA"), QStringLiteral("ICMS"), csosn, QString(),
                  QString(), st ? QStringLiteral("18.000") : Zero(),
                  st ? QStringLiteral("Margem Valor Agregado (%)") : QString(), aplica});
    }
    // Codes 11 to 14 follow the ten ICMS rules. PIS lists input before output and COFINS the
    // reverse, so the direction cannot be worked out from the code alone.
    const std::array<std::array<const char*, 4>, 4> pisCofins {{
        {"11", "PIS", "ENTRADA", "PIS"},
        {"12", "PIS", "SAIDA", "PIS"},
        {"13", "COFINS", "SAIDA", "COFINS"},
        {"14", "COFINS", "ENTRADA", "COFINS"},
    }};
    for (const auto& r : pisCofins)
        adiciona({QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2]),
                  QString::fromLatin1(r[3]), QStringLiteral("ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS"),
                  QStringLiteral("PORCENTAGEM"), QStringLiteral("1"), Zero(), QString(), QString()});
    return linhas;
}

// CADASTRO_CATEGORIA: one per CSOSN, codes 1 to 10 in CSOSN order; 2 (102) and
// 9 (500) carry a SAT profile.
QList<QVariantList> LinhasCategoria()
{
    const QString origem = QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8;");
    QList<QVariantList> linhas;
    for (int i = 0; i < 10; ++i) {
        const QString csosn = Csosn(i);
        // The same i + 1 numbering is used in LinhasRegrasCategoria and in the CFOP_CATEGORIA
        // rows, and it links the three tables. Index 1 gives category 2 and index 8 gives category
        // 9.
        const int codigo = i + 1;
        // The number before the hyphen is the TS_CODIGO of a row from LinhasSat.
        // AplicaCsosnAosProdutos cuts the text there, so the hyphen must stay directly after the
        // code.
        const QString sat = codigo == 2 ? QStringLiteral("1-TRIBUTAÇÃO CFOP 5102")
            : codigo == 9               ? QStringLiteral("2-TRIBUTAÇÃO CFOP 5405")
                                        : QString();
        linhas << QVariantList {QString::number(codigo), csosn, csosn, csosn, origem, sat, QString(), QString()};
    }
    return linhas;
}

QList<QVariantList> LinhasRegrasCategoria()
{
    const QString outras = QStringLiteral("99 - Outras Operações");
    const QString outrasSaida = QStringLiteral("49 - Outras Operações de Saída");
    QList<QVariantList> linhas;
    // Five rules for each of ten categories make 50 rows. Only the ICMS rule depends on the
    // category; the PIS and COFINS rules are the same for all ten.
    for (int i = 0; i < 10; ++i) {
        const QString codigo = QString::number(i + 1);
        const QString csosn = Csosn(i);
        linhas << QVariantList {codigo, QStringLiteral("ICMS SAIDA"), csosn, csosn}
               << QVariantList {codigo, QStringLiteral("PIS SAIDA"), outrasSaida, QStringLiteral("PIS")}
               << QVariantList {codigo, QStringLiteral("PIS ENTRADA"), outras, QStringLiteral("PIS")}
               << QVariantList {codigo, QStringLiteral("COFINS SAIDA"), outrasSaida, QStringLiteral("COFINS")}
               << QVariantList {codigo, QStringLiteral("COFINS ENTRADA"), outras, QStringLiteral("COFINS")};
    }
    return linhas;
}

void Substitui(core::Conexao& cx, const QString& tabela, const QStringList& colunas, const QList<QVariantList>& linhas)
{
    // Without a WHERE the whole table is emptied, including rows added by hand. DELETE can still
    // be rolled back with the caller's transaction, whereas TRUNCATE commits implicitly in MySQL.
    cx.executa(QStringLiteral("DELETE FROM ") + tabela);
    core::InsereVarios(cx, tabela, colunas, linhas);
}

// The text before the first "-", or the whole text when there is none (or it
// comes first).
QString AntesDoHifen(const QString& texto)
{
    // "1-TRIBUTAÇÃO CFOP 5102" has its hyphen at position 1 and gives "1". The test i <= 0 covers
    // both -1 for no hyphen and 0 for a leading one.
    const qsizetype i = texto.indexOf(u'-');
    return i <= 0 ? texto : texto.left(i);
}

// Asks for the CSOSN until a valid one or none is typed; empty when none.
QString PedeCsosn(QWidget* parent)
{
    for (;;) {
        const std::optional<QString> resposta = platform::interaction().input(
            parent, {QStringLiteral("CSOSN"), QStringLiteral("Digite o CSOSN padrão:"), QStringLiteral("102")});
        // A cancelled input box becomes an empty text, and so ends the loop just like an answer
        // that CsosnDigitado reduces to nothing.
        const QString codigo = CsosnDigitado(resposta.value_or(QString()));
        if (codigo.isEmpty() || CsosnValido(codigo))
            return codigo;
        platform::aviso(parent, QStringLiteral("CSOSN invalido, verifique."), Icon::Critical, Titulo());
    }
}

} // namespace

void GravaTributacoesPadraoSimples(core::Conexao& cx)
{
    // The five tables refer to each other by category and profile code, so they are committed
    // together; an error part way leaves none of the replacements committed.
    core::Transacao tx(cx);
    Substitui(cx, QStringLiteral("TRIBUTACAO_SAT"), ColunasSat(), LinhasSat());
    Substitui(cx, QStringLiteral("TRIBUTACAO"), ColunasTributacao(), LinhasTributacao());
    Substitui(cx, QStringLiteral("CADASTRO_CATEGORIA"),
              {"CAT_COD", "CAT_DESC", "CAT_CST_ICMS", "CAT_TRIB_ICMS", "CAT_TRIB_ORIGEM", "CAT_TRIB_TRIB_SAT",
               "CAT_TRIB_IPI", "CAT_TRIB_ISSQN"},
              LinhasCategoria());
    Substitui(cx, QStringLiteral("CADASTRO_CATEGORIA_TRIBUTACAO"),
              {"CADCATTRIB_COD", "CADCATTRIB_TIPO", "CADCATTRIB_CST", "CADCATTRIB_TRIB"}, LinhasRegrasCategoria());
    // Only categories 2 (CSOSN 102) and 9 (CSOSN 500) get a CFOP pair here. For the other
    // categories AplicaCsosnAosProdutos finds no row and leaves the products' CFOPs alone.
    Substitui(cx, QStringLiteral("CFOP_CATEGORIA"), {"CFOP", "CFOPFORA", "CAT"},
              {{QStringLiteral("5102"), QStringLiteral("6102"), QStringLiteral("2")},
               {QStringLiteral("5405"), QStringLiteral("6403"), QStringLiteral("9")}});
    tx.commit();
}

QString CsosnDigitado(const QString& resposta)
{
    return core::FiltraCaracteres(QStringLiteral("0123456789"), resposta, false).trimmed();
}

bool CsosnValido(const QString& codigo)
{
    // The bars around the code force a whole match: "10" is looked up as "|10|" and not found,
    // although "101" contains it.
    return !codigo.isEmpty()
        && QStringLiteral("|101|102|103|201|202|203|300|400|500|900|").contains(u'|' + codigo + u'|');
}

bool AplicaCsosnAosProdutos(core::Conexao& cx, const QString& codigo)
{
    core::Transacao tx(cx);
    // The category is found by the first three characters of its CST text, so "102 - ..." matches
    // "102". If several categories match, the first by CAT_COD is used.
    const core::Registros cat = cx.consulta(
        QStringLiteral("SELECT CAT_COD, CAT_DESC, CAT_CST_ICMS, CAT_TRIB_ICMS, CAT_TRIB_ORIGEM, CAT_TRIB_TRIB_SAT, "
                       "CAT_TRIB_IPI, CAT_TRIB_ISSQN FROM CADASTRO_CATEGORIA WHERE TRIM(LEFT(CAT_CST_ICMS, 3)) = ? "
                       "ORDER BY CAT_COD"),
        {codigo});
    // Nothing has been written at this point, so returning without a commit loses nothing.
    if (cat.eof())
        return false;
    const QString categoria = cat.texto(QStringLiteral("CAT_COD"));

    core::Construtor c;
    const core::Registros cfops =
        cx.consulta(QStringLiteral("SELECT CFOP, CFOPFORA FROM CFOP_CATEGORIA WHERE CAT = ?"), {categoria});
    // The CFOP fields join the update only when the category has exactly one pair. CSOSN 102 leads
    // to category 2 and sets 5102 and 6102; with no pair, or several to choose from, the products
    // keep the CFOPs they have.
    if (cfops.quantidade() == 1) {
        c.adicionaCampoValor(QStringLiteral("PROD_CFOP"), cfops.texto(0));
        c.adicionaCampoValor(QStringLiteral("PROD_CFOPFORA"), cfops.texto(1));
    }
    // CAT_DESC already starts with the CSOSN, so the stored text has the form "2 - 102 - ...".
    c.adicionaCampoValor(QStringLiteral("PROD_CATEGORIA"),
                         categoria + QStringLiteral(" - ") + cat.texto(QStringLiteral("CAT_DESC")));
    c.adicionaCampoValor(QStringLiteral("prodcst"), cat.texto(QStringLiteral("CAT_CST_ICMS")));
    c.adicionaCampoValor(QStringLiteral("PROD_TRIB_ICMS"), cat.texto(QStringLiteral("CAT_TRIB_ICMS")));
    c.adicionaCampoValor(QStringLiteral("PROD_ORIGEM"), cat.texto(QStringLiteral("CAT_TRIB_ORIGEM")));
    // Products store only the profile code: "2-TRIBUTAÇÃO CFOP 5405" becomes "2", and a category
    // without a profile clears the field.
    c.adicionaCampoValor(QStringLiteral("PROD_TRIB_SAT"), AntesDoHifen(cat.texto(QStringLiteral("CAT_TRIB_TRIB_SAT"))));
    c.adicionaCampoValor(QStringLiteral("PROD_TRIB_IPI"), cat.texto(QStringLiteral("CAT_TRIB_IPI")));
    c.adicionaCampoValor(QStringLiteral("PROD_TRIB_ISSQN"), cat.texto(QStringLiteral("CAT_TRIB_ISSQN")));
    // The empty condition makes this one update for the whole product table.
    const core::Instrucao produtos = c.montaUpdate(QStringLiteral("PRODUTOS"), QString(), {});
    cx.executa(produtos.sql, produtos.valores);

    // Empties the table for all products, so the company rows that MigraTributacao reads go as
    // well. The insert below then writes one row for each pair of product and category rule: with
    // five rules, 100 products give 500 rows.
    cx.executa(QStringLiteral("DELETE FROM PRODUTOS_TRIBUTACAO"));
    // The product code in both columns, as every reader of the rule rows expects;
    // the rules of each product in the category's kind order.
    cx.executa(QStringLiteral("INSERT INTO PRODUTOS_TRIBUTACAO (COD_PROD, PRODTRIB_COD, PRODTRIB_CST, PRODTRIB_TRIB, "
                              "PRODTRIB_TIPO) SELECT P.PROD_CODIGO, P.PROD_CODIGO, C.CADCATTRIB_CST, C.CADCATTRIB_TRIB, "
                              "C.CADCATTRIB_TIPO FROM PRODUTOS P CROSS JOIN CADASTRO_CATEGORIA_TRIBUTACAO C "
                              "WHERE C.CADCATTRIB_COD = ? ORDER BY P.PROD_CODIGO, FIELD(C.CADCATTRIB_TIPO, "
                              "'ICMS SAIDA', 'PIS SAIDA', 'PIS ENTRADA', 'COFINS SAIDA', 'COFINS ENTRADA')"),
               {categoria});
    // Product records and rule rows become visible together, so other connections do not see a new
    // CST committed beside the old rules.
    tx.commit();
    return true;
}

void CadastraTributacoesPadraoSimples(QWidget* parent)
{
    const bool sim = platform::perguntaSimNao(
        parent, QStringLiteral("Deseja cadastrar as tributações padrões do simples nacional ?"), Titulo());
    // The password is asked whatever the answer, and kept no longer than the check.
    const bool senhaConfere = shell::ConfereSenhaMestra(shell::PedeSenha());
    // A "no" and a wrong password end the same way, with no message and nothing written.
    if (!sim || !senhaConfere)
        return;

    // This step is committed before the next question, so refusing or cancelling the CSOSN below
    // leaves the new default tables in place.
    GravaTributacoesPadraoSimples(core::CONEXAO_GERAL());
    platform::aviso(parent, QStringLiteral("Concluido."), Icon::Information, Titulo());

    if (!platform::perguntaSimNao(parent, QStringLiteral("Deseja aplicar um CSOSN a todos os produtos ?"), Titulo()))
        return;
    const QString codigo = PedeCsosn(parent);
    if (codigo.isEmpty()) {
        platform::aviso(parent, QStringLiteral("Processo cancelado."), Icon::Information, Titulo());
        return;
    }
    // Depends on the step above, which has just written one category for each CSOSN entry, the
    // rows this call searches. The message appears only when a category was found and the changes
    // were committed.
    if (AplicaCsosnAosProdutos(core::CONEXAO_GERAL(), codigo))
        platform::aviso(parent, QStringLiteral("CSOSN aplicado com sucesso."), Icon::Information, Titulo());
}

} // namespace taxation

/*
 * Turns the company rows of PRODUTOS_TRIBUTACAO into one rule list for each product.
 * MigraTributacao reads and groups the whole result in memory before the first write, picks one
 * row from each group and hands it to MoveProduto, which does the writing. The outcome of each
 * product is counted in a ResultadoMigracao, and MensagemMigracao words those counts for the
 * operator.
 */
#include "migratributacao.h"

#include "products/produtostributacao.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/registros.h"

#include <QList>

namespace taxation {
namespace {

const QString& OrigemNacional()
{
    // The closing semicolon is part of the stored text.
    static const QString o = QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8;");
    return o;
}

// The rule list a moved product gets: its ICMS output rule, then the fixed
// PIS and COFINS rules.
QList<products::RegraProduto> RegrasMigradas(const QString& cst)
{
    // Input rules take code 99 and output rules code 49. The ICMS rule repeats the CST text as its
    // third value, where the others carry the tax name.
    const QString outras = QStringLiteral("99 - Outras Operações");
    const QString outrasSaida = QStringLiteral("49 - Outras Operações de Saída");
    return {
        {QStringLiteral("ICMS SAIDA"), cst, cst},
        {QStringLiteral("COFINS ENTRADA"), outras, QStringLiteral("COFINS")},
        {QStringLiteral("COFINS SAIDA"), outrasSaida, QStringLiteral("COFINS")},
        {QStringLiteral("PIS ENTRADA"), outras, QStringLiteral("PIS")},
        {QStringLiteral("PIS SAIDA"), outrasSaida, QStringLiteral("PIS")},
    };
}

// Codes as the server compares them: without regard to case or trailing blanks.
QString ChaveProduto(const QString& codigo)
{
    // Both "ab1  " and "AB1" give "AB1". Blanks at the start stay, so " AB1" is another key.
    qsizetype n = codigo.size();
    while (n > 0 && codigo[n - 1] == u' ')
        --n;
    return codigo.left(n).toUpper();
}

bool TemAspas(const QString& texto) { return texto.contains(u'\'') || texto.contains(u'"'); }

void MoveProduto(core::Conexao& cx, const products::TributacaoEmpresa& linha)
{
    const QString& codigo = linha.COD_PROD;
    const QString cst = linha.PROD_CST;
    core::Construtor c;
    c.adicionaCampoValor(QStringLiteral("PROD_CFOP"), linha.PROD_CFOP);
    c.adicionaCampoValor(QStringLiteral("PROD_CFOPFORA"), linha.PROD_CFOPFORA);
    c.adicionaCampoValor(QStringLiteral("prodcst"), cst);
    c.adicionaCampoValor(QStringLiteral("PROD_CATEGORIA"), cst);
    c.adicionaCampoValor(QStringLiteral("PROD_ORIGEM"), OrigemNacional());
    // Built, and its values checked, before anything runs.
    const core::Instrucao produto = c.montaUpdate(QStringLiteral("PRODUTOS"), QStringLiteral("PROD_CODIGO = ?"), {codigo});

    // An error in one of the writes below skips the commit and also leaves the loop in
    // MigraTributacao.
    core::Transacao tx(cx);
    // Rule rows that carry the code only in PRODTRIB_COD go too.
    cx.executa(QStringLiteral("DELETE FROM PRODUTOS_TRIBUTACAO WHERE PRODTRIB_COD = ? AND ")
                   + products::CondicaoLinhaRegra(),
               {codigo});
    // Has to follow the delete, which selects by product code and could otherwise take the new
    // rows too.
    products::GravaRegrasProduto(cx, codigo, RegrasMigradas(cst));
    cx.executa(produto.sql, produto.valores);
    tx.commit();
}

} // namespace

ResultadoMigracao MigraTributacao(core::Conexao& cx)
{
    // The replace puts the alias T before each PRODTRIB_ name, so PRODTRIB_COD becomes
    // T.PRODTRIB_COD. The shared condition must therefore stay without an alias of its own.
    QString condicao = products::CondicaoLinhaEmpresa();
    condicao.replace(QStringLiteral("PRODTRIB_"), QStringLiteral("T.PRODTRIB_"));
    // The inner join drops rows whose product is not in PRODUTOS. The order keeps a product's rows
    // next to each other, which the grouping below depends on.
    core::Registros r = cx.consulta(QStringLiteral("SELECT T.* FROM PRODUTOS_TRIBUTACAO T INNER JOIN PRODUTOS P ON "
                                                   "P.PROD_CODIGO = T.COD_PROD WHERE ")
                                    + condicao + QStringLiteral(" ORDER BY T.COD_PROD, T.COD_EMP"));
    // The company rows of each product, in the order read.
    QList<QList<products::TributacaoEmpresa>> porProduto;
    QString ultimaChave;
    for (; !r.eof(); r.proximo()) {
        products::TributacaoEmpresa linha = products::LeTributacaoEmpresa(r);
        const QString chave = ChaveProduto(linha.COD_PROD);
        // Only the previous key is compared. The isEmpty test opens the first group even when the
        // first key is empty and so equals the initial ultimaChave.
        if (porProduto.isEmpty() || chave != ultimaChave)
            porProduto.append(QList<products::TributacaoEmpresa>());
        ultimaChave = chave;
        porProduto.last().append(std::move(linha));
    }

    ResultadoMigracao resultado;
    for (const QList<products::TributacaoEmpresa>& linhas : porProduto) {
        // Each row replaces what the one before it wrote: the last row with a
        // CST is the one that remains.
        const products::TributacaoEmpresa* ultima = nullptr;
        // CSTs "102", "500" and "" in that order leave ultima on "500". The pointer goes into
        // linhas, which must stay unchanged until MoveProduto returns.
        for (const products::TributacaoEmpresa& linha : linhas)
            if (!linha.PROD_CST.trimmed().isEmpty())
                ultima = &linha;
        // Each product ends in one count only. The CST is tested first, so a quoted code without a
        // CST counts in semCst.
        if (!ultima) {
            ++resultado.semCst;
            continue;
        }
        if (TemAspas(ultima->COD_PROD)) {
            ++resultado.codigoComAspas;
            continue;
        }
        MoveProduto(cx, *ultima);
        ++resultado.movidos;
    }
    return resultado;
}

QString MensagemMigracao(const ResultadoMigracao& r)
{
    QString texto = QStringLiteral("Processo concluido.");
    if (r.semCst > 0)
        texto += QStringLiteral("\n%1 produto(s) sem CST ficaram como estavam.").arg(r.semCst);
    if (r.codigoComAspas > 0)
        texto += QStringLiteral("\n%1 produto(s) com aspas no código ficaram como estavam.").arg(r.codigoComAspas);
    return texto;
}

} // namespace taxation

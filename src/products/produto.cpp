/*
 * Turns a product in its screen form into the column and value pairs of a save. MontaCamposProduto
 * converts amounts, flags, the date and the SAT entry on the way and hands each pair to the core
 * statement builder; it runs no SQL itself, so the caller still has to build and execute the
 * statement.
 */
#include "produto.h"

#include "precos.h"

#include "core/conversoes.h"
#include "core/insertupdate.h"

namespace products {

QString CodigoTribSat(const QString& texto)
{
    // The search starts at the second character, so a leading "-" is kept as part of the code:
    // "-1-x" gives "-1", and "102 - abc" gives "102".
    const int traco = texto.indexOf(u'-', 1);
    return traco < 0 ? texto.trimmed() : texto.left(traco).trimmed();
}

void MontaCamposProduto(const Produto& p, int casas)
{
    // A column without a label passes an empty one.
    const auto par = [](const char* coluna, const QString& valor, const char16_t* rotulo = nullptr) {
        core::AdicionaCampoValor(QString::fromLatin1(coluna), valor, rotulo ? QString::fromUtf16(rotulo) : QString());
    };
    // A box without a readable number is saved as 0 and does not stop the save.
    const auto numero = [casas](const QString& t) { return NumeroParaSql(t, casas).value_or(QStringLiteral("0")); };
    const auto sn = [](bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); };
    par("PROD_EAN", p.ean, u"EAN");
    par("PROD_NOME", p.nome.trimmed(), u"Produto / Serviço");
    par("PROD_DTCAD", core::FormataDataSql(p.dataCadastro));
    par("PROD_UNIDADE", p.unidade.trimmed(), u"Unidade");
    par("PROD_PRECOCUSTO", numero(p.custo));
    par("PROD_MARGEM", numero(p.margem));
    par("PROD_PRECOVENDA", numero(p.venda));
    par("PROD_FORNECEDORES", p.fornecedor.trimmed(), u"Fornecedor");
    par("PROD_SETOR", p.setor.trimmed(), u"Setor");
    par("PROD_ARMARIO", p.armario, u"Armario");
    par("PROD_PRATELEIRA", p.prateleira, u"Prateleira");
    par("PROD_ESPACO", p.espaco, u"Espaço");
    par("PROD_ESTOQUE", numero(p.estoque));
    par("PROD_ESTOQUEMINIMO", numero(p.estoqueMinimo));
    par("PROD_OBSERVACAO", p.observacao.trimmed(), u"Observação");
    par("PROD_NCM", p.ncm, u"NCM-SH");
    par("PROD_CFOP", p.cfop, u"CFOP");
    par("PROD_CFOPFORA", p.cfopFora, u"CFOP fora do estado");
    par("PROD_REGIME", p.regime);
    par("PROD_STATUS", QStringLiteral("C"));
    par("PROD_UTIL_NOTA", sn(p.utilNota));
    par("PROD_SERVICO", sn(p.servico));
    par("PROD_OUTRO", sn(p.outro));
    par("prodcst", p.cst);
    par("PROD_TRIB_ICMS", p.tribIcms);
    par("PROD_TRIB_IPI", p.tribIpi);
    par("PROD_TRIB_ISSQN", p.tribIssqn);
    par("PROD_CATEGORIA", p.categoria);
    par("PROD_ORIGEM", p.origem);
    par("PROD_TRIB_SAT", CodigoTribSat(p.tribSat));
}

} // namespace products

/*
 * Builds and opens the record searches for customers, products, suppliers and other tables, and
 * hands back the key the operator picked. A search is assembled step by step in state held outside
 * these functions: chave() and coluna() declare the columns, AdicionaFiltroPesquisa() adds
 * conditions, and the opening call then runs with what was declared. That order matters, because a
 * column or filter added after the opening call comes too late for that search. Several searches
 * on the same table share a helper in the unnamed namespace, which takes the differing columns or
 * filters as arguments.
 */
#include "pesquisasprontas.h"

#include "frmpesquisaavancada.h"
#include "core/globais.h"
#include "core/pesquisa.h"

namespace core {
namespace {

// The key column is matched exactly, every other one with LIKE.
void chave(const QString& expressao, const QString& titulo, const QString& tabela, int largura)
{
    // The third argument is the LIKE switch: false here, true in coluna().
    AdicionaColunaPesquisa(expressao, titulo, false, tabela, largura);
}

// expressao goes into the search as SQL, so it may be a computed expression as well as a column
// name; the payment method and customer status searches rely on this.
void coluna(const QString& expressao, const QString& titulo, const QString& tabela, int largura)
{
    AdicionaColunaPesquisa(expressao, titulo, true, tabela, largura);
}

// inicio is the title of a column, not its SQL name: descricao() passes DESCRIÇÃO, the title it
// gave to DSC_DSC. chaveRetorno is the opposite, the SQL name of the column whose value comes
// back, such as DSC_COD.
QString abrePesquisasprontas(const QString& titulo, const QString& chaveRetorno, const QString& tabela, int largura,
             const QString& fonte, int tamanho, const QString& inicio)
{
    return AbrePesquisaAvancada(titulo, chaveRetorno, tabela, largura, fonte, tamanho, inicio);
}

// filtro is a complete SQL condition on CAD_DESC. It is the one thing that differs between the
// receivable and the payable search.
QString descricao(const QString& filtro)
{
    const QString t = QStringLiteral("CAD_DESC");
    chave(QStringLiteral("DSC_COD"), QStringLiteral("CÓDIGO"), t, 1000);
    coluna(QStringLiteral("DSC_DSC"), QStringLiteral("DESCRIÇÃO"), t, 4000);
    AdicionaFiltroPesquisa(filtro);
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE DESCRICAO"), QStringLiteral("DSC_COD"), t, 11000,
                QStringLiteral("Arial"), 12, QStringLiteral("DESCRIÇÃO"));
}

// At least one of razao and fantasia must be true, because the search starts on one of those two
// columns. With both, RAZÃO is declared first and is also the starting column; with fantasia alone
// the search starts on FANTASIA.
QString fornecedores(bool razao, bool fantasia)
{
    const QString t = QStringLiteral("FORNECEDORES");
    chave(QStringLiteral("FORCOD"), QStringLiteral("CÓDIGO"), t, 2000);
    if (razao)
        coluna(QStringLiteral("FORNOM"), QStringLiteral("RAZÃO"), t, 4000);
    if (fantasia)
        coluna(QStringLiteral("FORFAN"), QStringLiteral("FANTASIA"), t, 4000);
    coluna(QStringLiteral("FORCNPJ"), QStringLiteral("CNPJ"), t, 2000);
    coluna(QStringLiteral("FORIE"), QStringLiteral("IE"), t, 2000);
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE FORNECEDORES"), QStringLiteral("FORCOD"), t, 10000,
                QStringLiteral("Arial"), 10, razao ? QStringLiteral("RAZÃO") : QStringLiteral("FANTASIA"));
}

// Each entry of filtros is added as a condition of its own, so a caller can narrow the list by
// several columns without joining the SQL itself.
QString produtos(const QStringList& filtros)
{
    const QString t = QStringLiteral("PRODUTOS");
    chave(QStringLiteral("PROD_CODIGO"), QStringLiteral("CÓDIGO"), t, 2000);
    coluna(QStringLiteral("PROD_NOME"), QStringLiteral("DESCRIÇÃO"), t, 4000);
    coluna(QStringLiteral("PROD_UNIDADE"), QStringLiteral("UNIDADE"), t, 500);
    coluna(QStringLiteral("PROD_PRECOVENDA"), QStringLiteral("$VENDA"), t, 800);
    coluna(QStringLiteral("PROD_FORNECEDORES"), QStringLiteral("FORNECEDOR"), t, 1500);
    for (const QString& f : filtros)
        AdicionaFiltroPesquisa(f);
    // This list lives outside the search and would still be set for the next one, so it is filled
    // just before opening and emptied afterwards. It holds the SQL name PROD_PRECOVENDA, not the
    // title $VENDA.
    COLUNAS_VALOR_PESQUISA() = QStringList {QStringLiteral("PROD_PRECOVENDA")};
    QString r;
    // The list must also be emptied when the search throws, for example on a database error; the
    // exception then goes on to the caller unchanged.
    try {
        r = abrePesquisasprontas(QStringLiteral("PESQUISA DE PRODUTOS"), QStringLiteral("PROD_CODIGO"), t, 10000,
                 QStringLiteral("Arial"), 10, QStringLiteral("DESCRIÇÃO"));
    } catch (...) {
        COLUNAS_VALOR_PESQUISA().clear();
        throw;
    }
    // The normal way out needs the same cleaning, whether or not a product was picked.
    COLUNAS_VALOR_PESQUISA().clear();
    return r;
}

// The customer columns after the code: the name column first, then address,
// phones and documents.
void colunasCliente(const QString& nome, const QString& tituloNome, bool comRazao)
{
    const QString t = QStringLiteral("CLIENTES");
    // The code column is declared here too, so a caller needs no chave() of its own and calls this
    // before adding the filters.
    chave(QStringLiteral("CLICOD"), QStringLiteral("Codigo"), t, 1000);
    coluna(nome, tituloNome, t, 4000);
    // Wanted when nome is CLINOM and the company name should be seen beside it. With nome already
    // CLIRAZ, a true here would list the same column twice.
    if (comRazao)
        coluna(QStringLiteral("CLIRAZ"), QStringLiteral("Razão"), t, 4000);
    coluna(QStringLiteral("CLIEND"), QStringLiteral("Endereço"), t, 3500);
    coluna(QStringLiteral("CLITEL"), QStringLiteral("Telef."), t, 2000);
    coluna(QStringLiteral("CLITELTRAB"), QStringLiteral("Cel."), t, 2000);
    coluna(QStringLiteral("CLICPF"), QStringLiteral("CPF"), t, 2000);
    coluna(QStringLiteral("CLICNPJ"), QStringLiteral("CNPJ"), t, 2000);
}

// The CLISTATUS condition applies to every customer search in these functions, whatever soAtivos
// says; soAtivos only adds the second condition. In SQL a comparison with NULL is not true, so a
// customer whose CLISTATUS is NULL does not pass the first one.
void filtrosCliente(bool soAtivos)
{
    AdicionaFiltroPesquisa(QStringLiteral("CLISTATUS <> 'I'"));
    if (soAtivos)
        AdicionaFiltroPesquisa(QStringLiteral("CLIINAT <> 'S'"));
}

// inicio must follow the title the caller gave to the name column: Cliente or Fantasia.
QString abreClientes(const QString& inicio)
{
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE CLIENTES"), QStringLiteral("CLICOD"), QStringLiteral("CLIENTES"),
                11000, QStringLiteral("Arial"), 12, inicio);
}

} // namespace

QString PesquisaFormaPagamento()
{
    const QString t = QStringLiteral("FORMAS_PGT");
    chave(QStringLiteral("FPG_COD"), QStringLiteral("Codigo"), t, 1000);
    // One wide column joins the whole payment method into a line of text. The code is padded on
    // the left to three characters so that codes line up: 7 gets two spaces in front, 12 gets one,
    // 123 none. Code 7 then reads as "  7 - description - type - Agência:branch /  Conta:account".
    // In MySQL concat() gives NULL as soon as one part is NULL, so a method needs all five columns
    // filled, even with empty text, to show its line.
    coluna(QStringLiteral("concat(concat(left('   ', 3 - length(FPG_COD)),FPG_COD),concat(concat(concat(' - ',"
                          "FPG_DSC),concat(' - ',FPG_TIPO)),concat(concat(' - Agência:',FPG_AGE),"
                          "concat(' /  Conta:',FPG_CON))))"),
           QStringLiteral("Descrição"), t, 10000);
    return abrePesquisasprontas(QStringLiteral("PESQUISA FORMA DE PAGAMENTO"), QStringLiteral("FPG_COD"), t, 11000,
                QStringLiteral("Arial"), 12, QStringLiteral("Descrição"));
}

// No condition is added, so the rows of SENHA_ABERTURA are offered without regard to any status.
QString PesquisaOperador()
{
    const QString t = QStringLiteral("SENHA_ABERTURA");
    chave(QStringLiteral("SHCOD"), QStringLiteral("Codigo"), t, 1000);
    coluna(QStringLiteral("SHNOM"), QStringLiteral("Funcionario"), t, 4000);
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE OPERADOR"), QStringLiteral("SHCOD"), t, 11000, QStringLiteral("Arial"),
                12, QStringLiteral("Funcionario"));
}

// The condition excludes the opposite type instead of asking for its own, so a description of any
// third type is offered in both this search and the payable one.
QString PesquisaDescricaoReceber() { return descricao(QStringLiteral("DSC_TIPO <> 'CONT. PAGAR'")); }
// Mirror of the receivable search: only the type CONT. RECEBER is shut out.
QString PesquisaDescricaoPagar() { return descricao(QStringLiteral("DSC_TIPO <> 'CONT. RECEBER'")); }

QString PesquisaCentroCusto()
{
    const QString t = QStringLiteral("CENTRO_CUSTO");
    chave(QStringLiteral("CCUSTO_COD"), QStringLiteral("CÓDIGO"), t, 2000);
    coluna(QStringLiteral("CCUSTO_DSC"), QStringLiteral("DESCRICAO"), t, 8000);
    // Only cost centres whose status is exactly S can be picked; the condition names the wanted
    // value, so a new status value stays hidden until it is added here.
    AdicionaFiltroPesquisa(QStringLiteral("CCUSTO_STATUS = 'S'"));
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE CENTRO DE CUSTO"), QStringLiteral("CCUSTO_COD"), t, 10000,
                QStringLiteral("Arial"), 10, QStringLiteral("DESCRICAO"));
}

// The three supplier searches return the same key, FORCOD, and differ in the name columns shown
// and in the one the search starts on.
QString PesquisaFornecedorRazao() { return fornecedores(true, false); }
QString PesquisaFornecedorFantasia() { return fornecedores(false, true); }
QString PesquisaFornecedor() { return fornecedores(true, true); }

// Shuts out one status and lets the others through, while PesquisaProdutoNota() demands status C.
// A product with status C but PROD_UTIL_NOTA other than S is therefore found here and not there.
QString PesquisaProdutoAtivo() { return produtos({QStringLiteral("PROD_STATUS <> 'E'")}); }
QString PesquisaProdutoNota()
{
    return produtos({QStringLiteral("PROD_STATUS = 'C'"), QStringLiteral("PROD_UTIL_NOTA = 'S'")});
}

// Starts on the name and returns CODCO. No condition is added, so the whole phone book is
// searched.
QString PesquisaAgenda()
{
    const QString t = QStringLiteral("TEL_AGENDA");
    chave(QStringLiteral("CODCO"), QStringLiteral("Código"), t, 1000);
    coluna(QStringLiteral("NOMECO"), QStringLiteral("Nome"), t, 3000);
    coluna(QStringLiteral("TELCO"), QStringLiteral("Telefone"), t, 2000);
    coluna(QStringLiteral("FAXCO"), QStringLiteral("Fax"), t, 2000);
    coluna(QStringLiteral("CELCO"), QStringLiteral("Celular"), t, 2000);
    coluna(QStringLiteral("CIDADE"), QStringLiteral("Cidade"), t, 3000);
    coluna(QStringLiteral("ENDERECO"), QStringLiteral("Endereço"), t, 3000);
    return abrePesquisasprontas(QStringLiteral("PESQUISA NA AGENDA"), QStringLiteral("CODCO"), t, 9000, QStringLiteral("Arial"), 10,
                QStringLiteral("Nome"));
}

QString PesquisaTransportadora()
{
    const QString t = QStringLiteral("TRANSPORTADORA");
    chave(QStringLiteral("TRANS_COD"), QStringLiteral("Código"), t, 1200);
    coluna(QStringLiteral("TRANS_RAZAO"), QStringLiteral("Transportadora"), t, 4000);
    // One column holds either document number, hence the double title.
    coluna(QStringLiteral("TRANS_NUMDOC"), QStringLiteral("(CNPJ-CPF)"), t, 2000);
    coluna(QStringLiteral("TRANS_IE"), QStringLiteral("IE"), t, 2000);
    coluna(QStringLiteral("TRANS_CID"), QStringLiteral("Cidade"), t, 3500);
    coluna(QStringLiteral("TRANS_END"), QStringLiteral("Endereço"), t, 2000);
    coluna(QStringLiteral("TRANS_TEL"), QStringLiteral("Tel."), t, 2000);
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE TRANSPORTADORA"), QStringLiteral("TRANS_COD"), t, 11000,
                QStringLiteral("Arial"), 12, QStringLiteral("Transportadora"));
}

// Only the first character of tipoDocumento counts, so a text such as "1 - x" works like "1". The
// states are compared as plain text, including case: SP and sp count as different. For example,
// type 1 from SP to SP gives codes starting with 5, and from SP to RJ codes starting with 6; type
// 0 gives 1 and 2 for the same pairs.
QString CondicaoCfop(const QString& tipoDocumento, const QString& uf1, const QString& uf2)
{
    // Without both states it cannot be known whether the operation crosses a state border, so no
    // condition is made, whatever the type.
    if (uf1.isEmpty() || uf2.isEmpty())
        return {};
    const bool mesmoEstado = uf1 == uf2;
    // The empty type must be handled before the startsWith() tests, since an empty text starts
    // with neither digit and would fall through to no condition at all.
    if (tipoDocumento.isEmpty())
        return mesmoEstado ? QStringLiteral("LEFT(CFOP,1) IN ('1','5')") : QStringLiteral("LEFT(CFOP,1) IN ('2','6')");
    if (tipoDocumento.startsWith(u'1'))
        return mesmoEstado ? QStringLiteral("LEFT(CFOP,1) IN ('5')") : QStringLiteral("LEFT(CFOP,1) IN ('6')");
    if (tipoDocumento.startsWith(u'0'))
        return mesmoEstado ? QStringLiteral("LEFT(CFOP,1) IN ('1')") : QStringLiteral("LEFT(CFOP,1) IN ('2')");
    // An empty result means no restriction, not an empty list; PesquisaCfop() tests for it.
    return {};
}

QString PesquisaCfop(const QString& tipoDocumento, const QString& uf1, const QString& uf2)
{
    const QString t = QStringLiteral("CFOP");
    // The code is declared through coluna(), not chave(), so here the returned key is matched with
    // LIKE, like the description.
    coluna(QStringLiteral("CFOP"), QStringLiteral("CFOP"), t, 1200);
    coluna(QStringLiteral("DESCRICAO"), QStringLiteral("DESC."), t, 11000);
    const QString condicao = CondicaoCfop(tipoDocumento, uf1, uf2);
    // An empty condition is not SQL and must not reach the filter list; skipping it leaves all the
    // codes on offer.
    if (!condicao.isEmpty())
        AdicionaFiltroPesquisa(condicao);
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE CFOP/NATUREZA DE OPERAÇÃO"), QStringLiteral("CFOP"), t, 9000,
                QStringLiteral("tahoma"), 10, QStringLiteral("CFOP"));
}

// Shows CLIRAZ under the title Cliente, where PesquisaCliente() shows CLINOM under the same title.
// Both return CLICOD.
QString PesquisaClienteRazao(bool soAtivos)
{
    colunasCliente(QStringLiteral("CLIRAZ"), QStringLiteral("Cliente"), false);
    filtrosCliente(soAtivos);
    return abreClientes(QStringLiteral("Cliente"));
}

QString PesquisaCliente(bool soAtivos)
{
    colunasCliente(QStringLiteral("CLINOM"), QStringLiteral("Cliente"), false);
    filtrosCliente(soAtivos);
    return abreClientes(QStringLiteral("Cliente"));
}

// Here CLINOM carries the title Fantasia and CLIRAZ follows it as Razão, so both names are
// visible. The starting title changes with it.
QString PesquisaClienteFantasia(bool soAtivos)
{
    colunasCliente(QStringLiteral("CLINOM"), QStringLiteral("Fantasia"), true);
    filtrosCliente(soAtivos);
    return abreClientes(QStringLiteral("Fantasia"));
}

// Declares its columns itself, with the status between the code and the name, and opens through
// AbrePesquisaAvancada2(). A change made to colunasCliente() or abreClientes() therefore does not
// reach this search, while one made to filtrosCliente() does.
QString PesquisaClienteSituacao(bool soAtivos)
{
    const QString t = QStringLiteral("CLIENTES");
    chave(QStringLiteral("CLICOD"), QStringLiteral("Codigo"), t, 800);
    // The tests are nested in order of weight and the first that holds gives the text: a customer
    // both inactive and blocked shows INATIVO, and BLOQUEADO appears only for one who is not
    // inactive. With soAtivos the rows left are BLOQUEADO or ATIVO.
    coluna(QStringLiteral("if(CLISTATUS = 'I','EXCLUIDO',if(CLIINAT = 'S','INATIVO',"
                          "if(CLIBLQD = 'S','BLOQUEADO','ATIVO')))"),
           QStringLiteral("Status"), t, 1150);
    coluna(QStringLiteral("CLINOM"), QStringLiteral("Cliente"), t, 4000);
    coluna(QStringLiteral("CLIEND"), QStringLiteral("Endereço"), t, 3500);
    coluna(QStringLiteral("CLITEL"), QStringLiteral("Telef."), t, 2000);
    coluna(QStringLiteral("CLITELTRAB"), QStringLiteral("Cel."), t, 2000);
    coluna(QStringLiteral("CLICNPJ"), QStringLiteral("CNPJ"), t, 2000);
    coluna(QStringLiteral("CLICPF"), QStringLiteral("CPF"), t, 2000);
    filtrosCliente(soAtivos);
    return AbrePesquisaAvancada2(QStringLiteral("PESQUISA DE CLIENTES"), QStringLiteral("CLICOD"), t, 0,
                                 QStringLiteral("Arial"), 8, QStringLiteral("Cliente"));
}

// The operator sees documents and contact data beside the name, but only FUCOD is returned.
QString PesquisaFuncionario()
{
    const QString t = QStringLiteral("FUNCIONARIOS");
    chave(QStringLiteral("FUCOD"), QStringLiteral("Código"), t, 4000);
    coluna(QStringLiteral("FUNOM"), QStringLiteral("Funcionario"), t, 4000);
    coluna(QStringLiteral("FUCIC"), QStringLiteral("CPF"), t, 2000);
    coluna(QStringLiteral("FURG"), QStringLiteral("RG"), t, 2000);
    coluna(QStringLiteral("FUCID"), QStringLiteral("Cidade"), t, 3500);
    coluna(QStringLiteral("FUEND"), QStringLiteral("Endereço"), t, 2000);
    coluna(QStringLiteral("FUTEL"), QStringLiteral("Tel."), t, 2000);
    coluna(QStringLiteral("FUCEL"), QStringLiteral("Cel."), t, 2000);
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE FUNCIONARIO"), QStringLiteral("FUCOD"), t, 11000,
                QStringLiteral("Arial"), 12, QStringLiteral("FUNCIONARIO"));
}

// Returns EMP_COD. The two phone columns are told apart by title alone: EMP_TEL1 is shown as Tel.
// and EMP_TEL2 as Cel.
QString PesquisaEmpresa()
{
    const QString t = QStringLiteral("EMPRESAS");
    chave(QStringLiteral("EMP_COD"), QStringLiteral("Código"), t, 4000);
    coluna(QStringLiteral("EMP_NOM"), QStringLiteral("Empresas"), t, 4000);
    coluna(QStringLiteral("EMP_CNPJ"), QStringLiteral("CNPJ"), t, 2000);
    coluna(QStringLiteral("EMP_IE"), QStringLiteral("IE"), t, 2000);
    coluna(QStringLiteral("EMP_CID"), QStringLiteral("Cidade"), t, 3500);
    coluna(QStringLiteral("EMP_END"), QStringLiteral("Endereço"), t, 2000);
    coluna(QStringLiteral("EMP_TEL1"), QStringLiteral("Tel."), t, 2000);
    coluna(QStringLiteral("EMP_TEL2"), QStringLiteral("Cel."), t, 2000);
    coluna(QStringLiteral("EMP_FAX"), QStringLiteral("Fax."), t, 2000);
    return abrePesquisasprontas(QStringLiteral("PESQUISA DE EMPRESAS"), QStringLiteral("EMP_COD"), t, 11000,
                QStringLiteral("Arial"), 12, QStringLiteral("Empresas"));
}

} // namespace core

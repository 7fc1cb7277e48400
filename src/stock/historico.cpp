// The history tab's reading side: the filter set as bound conditions, the
// operations listed, the items of one of them, the name lookups and the
// payables message of a note.
#include "historico.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/insertupdate.h"
#include "core/registros.h"

namespace stock {
namespace {

const QString FORMATO_SQL_HISTORICO = QStringLiteral("yyyy-MM-dd");

// Both boxes of a pair hold real days.
std::optional<std::pair<QDate, QDate>> parDeDatas(const QString& de, const QString& ate)
{
    const auto a = DataDoFiltro(de);
    const auto b = DataDoFiltro(ate);
    if (!a || !b)
        return std::nullopt;
    return std::pair {*a, *b};
}

void condicaoDeCodigo(const QString& coluna, const QString& codigo)
{
    if (codigo.trimmed().isEmpty())
        return;
    if (const auto n = core::InteiroDigitado(codigo))
        core::AdicionaCondicao(coluna + QStringLiteral(" = ?"), {*n});
    else
        core::AdicionaCondicao(QStringLiteral("1 = 0"));
}

void condicaoDeTexto(const QString& coluna, const QString& texto)
{
    if (!texto.isEmpty())
        core::AdicionaCondicao(coluna + QStringLiteral(" = ?"), {texto});
}

// A money value of the items list: "0,00" when empty, else 2 decimals.
QString valorDoItem(const QVariant& v)
{
    const auto n = core::NumeroDoValor(v);
    return n ? n->formata(2) : QStringLiteral("0,00");
}

} // namespace

std::optional<QDate> DataDoFiltro(const QString& texto)
{
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

void AdicionaFiltrosHistorico(const FiltrosHistorico& f, const UsoDosFiltros& uso)
{
    condicaoDeCodigo(QStringLiteral("ITR_FORN"), f.fornecedor);
    condicaoDeTexto(QStringLiteral("ITR_PROD"), f.produto);
    condicaoDeTexto(QStringLiteral("ITR_NOTA"), f.nota);
    if (const auto p = parDeDatas(f.emissaoDe, f.emissaoAte))
        core::AdicionaCondicao(QStringLiteral("ITR_EMISSNOTA BETWEEN ? AND ?"),
                               {p->first.toString(FORMATO_SQL_HISTORICO), p->second.toString(FORMATO_SQL_HISTORICO)});
    if (const auto p = parDeDatas(f.validadeDe, f.validadeAte))
        core::AdicionaCondicao(QStringLiteral("ITR_DTVALIDADELOTE BETWEEN ? AND ?"),
                               {p->first.toString(FORMATO_SQL_HISTORICO), p->second.toString(FORMATO_SQL_HISTORICO)});
    // The whole last day, whatever the time of the operation.
    if (const auto p = parDeDatas(f.requisicaoDe, f.requisicaoAte))
        core::AdicionaCondicao(QStringLiteral("REQ_DATA >= ? AND REQ_DATA < ?"),
                               {p->first.toString(FORMATO_SQL_HISTORICO),
                                p->second.addDays(1).toString(FORMATO_SQL_HISTORICO)});
    // A paid parcel in the range: the operation is kept, its items counted once.
    if (uso.pagamento)
        if (const auto p = parDeDatas(f.pagamentoDe, f.pagamentoAte))
            core::AdicionaCondicao(
                QStringLiteral("EXISTS (SELECT 1 FROM CONTAS_APAGAR WHERE CPAG_REQ = REQ_ID AND CPAG_STATUS = 'P' "
                               "AND CPAG_DTPAG BETWEEN ? AND ?)"),
                {p->first.toString(FORMATO_SQL_HISTORICO), p->second.toString(FORMATO_SQL_HISTORICO)});
    condicaoDeTexto(QStringLiteral("REQ_MOTIVO"), f.motivo);
    condicaoDeCodigo(QStringLiteral("REQ_OPER"), f.operador);
    switch (f.operacao) {
    case OperacaoFiltro::Entrada:
        core::AdicionaCondicao(QStringLiteral("ITR_FLAG = '+'"));
        break;
    case OperacaoFiltro::Saida:
        core::AdicionaCondicao(QStringLiteral("ITR_FLAG = '-'"));
        break;
    case OperacaoFiltro::Alteracao:
        core::AdicionaCondicao(QStringLiteral("ITR_FLAG = '='"));
        break;
    case OperacaoFiltro::Tudo:
        break;
    }
    // A flag never written counts as not ticked.
    if (uso.somenteCompra && f.somenteCompra)
        for (const char* coluna :
             {"REQ_DESPESA_INTERNA", "REQ_BONIFICACAO", "REQ_PRODUCAO", "REQ_PERDA", "ITR_BONIFICACAO"})
            core::AdicionaCondicao(QStringLiteral("COALESCE(%1, '') <> 'S'").arg(QLatin1String(coluna)));
    if (f.despesaInterna)
        core::AdicionaCondicao(QStringLiteral("REQ_DESPESA_INTERNA = 'S'"));
    if (f.bonificacao)
        core::AdicionaCondicao(QStringLiteral("REQ_BONIFICACAO = 'S'"));
    if (f.producao)
        core::AdicionaCondicao(QStringLiteral("REQ_PRODUCAO = 'S'"));
    if (f.perda)
        core::AdicionaCondicao(QStringLiteral("REQ_PERDA = 'S'"));
    if (f.itemBonificacao)
        core::AdicionaCondicao(QStringLiteral("ITR_BONIFICACAO = 'S'"));
}

QList<OperacaoHistorico> PesquisaOperacoes(const FiltrosHistorico& filtros)
{
    core::LimpaSelect();
    core::AdicionaCampo(QStringLiteral("REQ_ID AS codigo"));
    // One row per operation: its items share the note and the supplier.
    core::AdicionaCampo(QStringLiteral("MIN(ITR_NOTA) AS itr_nota"));
    core::AdicionaCampo(QStringLiteral("MAX(REQ_CHAVE_NFE) AS REQ_CHAVE_NFE"));
    core::AdicionaCampo(QStringLiteral("MIN(ITR_FORN) AS ITR_FORN"));
    core::AdicionaCampo(QStringLiteral("MAX(REQ_DATA) AS Data_Hora"));
    // Summed exactly, as the screen shows money.
    core::AdicionaCampo(QStringLiteral("SUM(CAST(ITR_QTD AS DECIMAL(19,3)) * CAST(ITR_CUSTO AS DECIMAL(19,4))) AS val"));
    core::AdicionaTabela(QStringLiteral("REQUISICAO"));
    core::AdicionaTabela(QStringLiteral("ITEM_REQUISICAO"));
    core::AdicionaTabela(QStringLiteral("PRODUTOS"));
    core::AdicionaCondicao(QStringLiteral("ITR_COD = REQ_ID"));
    core::AdicionaCondicao(QStringLiteral("PROD_CODIGO = ITR_PROD"));
    core::AdicionaCondicao(QStringLiteral("COALESCE(ITR_STATUS, '') <> 'E'"));
    core::AdicionaCondicao(QStringLiteral("COALESCE(REQ_STATUS, '') <> 'E'"));
    AdicionaFiltrosHistorico(filtros);
    core::AdicionaAgrupamento(QStringLiteral("REQ_ID"));
    const core::Instrucao interna = core::construtorDoModulo().montaSelect();
    core::LimpaSelect();
    // The supplier's name joined to the grouped rows, newest first.
    core::Registros rs = core::conexaoDoModulo().consulta(
        QStringLiteral("SELECT t.codigo, t.itr_nota, t.REQ_CHAVE_NFE, t.Data_Hora, t.val, F.FORNOM FROM (")
            + interna.sql
            + QStringLiteral(") t LEFT JOIN FORNECEDORES F ON F.FORCOD = t.ITR_FORN "
                             "ORDER BY t.Data_Hora DESC, t.codigo DESC"),
        interna.valores);
    QList<OperacaoHistorico> lista;
    lista.reserve(rs.quantidade());
    for (const QVector<QVariant>& l : rs.linhas()) {
        OperacaoHistorico o;
        o.id = core::NuloParaVazio(l[0]);
        o.nota = core::NuloParaVazio(l[1]);
        o.chave = core::NuloParaVazio(l[2]);
        o.dataHora = core::NuloParaVazio(l[3]);
        o.valor = core::NumeroDoValor(l[4]).value_or(core::Decimal()).formata(2);
        o.fornecedor = core::NuloParaVazio(l[5]);
        lista.append(std::move(o));
    }
    return lista;
}

QList<ItemHistorico> ItensDaOperacao(const QString& id)
{
    core::Conexao& cx = core::conexaoDoModulo();
    const core::Registros rs = cx.consulta(
        QStringLiteral(
            "SELECT ITR_FORN, ITR_QTD, ITR_ITEM, PROD_CODIGO, PROD_NOME, "
            "IF(ITR_FLAG = '=', 'Alteração', IF(ITR_FLAG = '+', 'Entrada', IF(ITR_FLAG = '-', 'Saida', ''))), "
            "IF(ITR_FLAG = '+', ITR_CUSTO, 0), IF(ITR_FLAG = '+', ITR_TOTALPROD, 0), ITR_NOTA, "
            "IF(ITR_EMISSNOTA <> '0000-00-00', ITR_EMISSNOTA, NULL), ITR_ICMS_ST, ITR_FRETE, ITR_SEGURO, "
            "ITR_DESCONTO, ITR_DESPESAS, ITR_IPI FROM PRODUTOS, ITEM_REQUISICAO "
            "WHERE PROD_CODIGO = ITR_PROD AND ITR_COD = ? AND COALESCE(ITR_STATUS, '') <> 'E' ORDER BY ITR_ITEM"),
        {id});
    QList<ItemHistorico> itens;
    for (const QVector<QVariant>& l : rs.linhas()) {
        ItemHistorico i;
        i.item = core::NuloParaVazio(l[2]);
        i.produto = core::NuloParaVazio(l[3]);
        i.descricao = core::NuloParaVazio(l[4]);
        i.operacao = core::NuloParaVazio(l[5]);
        i.qtd = core::NuloParaVazio(l[1]);
        i.valorUnitario = valorDoItem(l[6]);
        i.valorTotal = valorDoItem(l[7]);
        i.nota = core::NuloParaVazio(l[8]);
        const auto emissao = l[9];
        i.emissao = emissao.isNull() ? QString() : emissao.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        i.icmsSt = valorDoItem(l[10]);
        i.frete = valorDoItem(l[11]);
        i.seguro = valorDoItem(l[12]);
        i.desconto = valorDoItem(l[13]);
        i.despesas = valorDoItem(l[14]);
        i.ipi = valorDoItem(l[15]);
        const core::Registros pct = cx.consulta(
            QStringLiteral("SELECT PCT_CodPacote, PCT_QtdPacote FROM PACOTE WHERE PCT_CodProd = ? AND PCT_CodForn = ? "
                           "ORDER BY PCT_CodPacote LIMIT 1"),
            {i.produto, core::NuloParaVazio(l[0])});
        if (!pct.eof()) {
            i.codigoPacote = pct.texto(0);
            i.qtdPacote = pct.texto(1);
            core::Decimal porPacote = core::Decimal::le(i.qtdPacote.trimmed()).value_or(core::Decimal(1));
            if (porPacote.ehZero())
                porPacote = core::Decimal(1);
            const core::Decimal qtd = core::NumeroDoValor(l[1]).value_or(core::Decimal());
            i.pacotes = (qtd / porPacote).arredonda(3).texto();
        }
        itens.append(std::move(i));
    }
    return itens;
}

QHash<QString, QString> StatusDasOperacoes(const QStringList& ids)
{
    QHash<QString, QString> status;
    // A thousand ids a statement.
    for (qsizetype inicio = 0; inicio < ids.size(); inicio += 1000) {
        const QStringList parte = ids.mid(inicio, 1000);
        QVariantList valores;
        for (const QString& id : parte)
            valores << id;
        const QStringList marcas(parte.size(), QStringLiteral("?"));
        const core::Registros rs = core::conexaoDoModulo().consulta(
            QStringLiteral("SELECT REQ_ID, REQ_STATUS FROM REQUISICAO WHERE REQ_ID IN (%1)").arg(marcas.join(u',')),
            valores);
        for (const QVector<QVariant>& r : rs.linhas())
            status.insert(core::NuloParaVazio(r[0]), core::NuloParaVazio(r[1]).trimmed());
    }
    return status;
}

std::optional<QString> CodigoDoFornecedorPorNome(const QString& nome)
{
    const core::Registros rs = core::conexaoDoModulo().consulta(
        QStringLiteral("SELECT FORCOD FROM FORNECEDORES WHERE FORNOM = ? ORDER BY FORCOD LIMIT 1"), {nome});
    if (rs.eof())
        return std::nullopt;
    return rs.texto(0);
}

QString NomeDoProdutoHistorico(const QString& codigo)
{
    if (codigo.isEmpty())
        return {};
    return core::primeiroValor(core::conexaoDoModulo().consulta(
        QStringLiteral("SELECT PROD_NOME FROM PRODUTOS WHERE PROD_CODIGO = ?"), {codigo}));
}

QString NomeDoOperador(const QString& codigo)
{
    const auto n = core::InteiroDigitado(codigo);
    if (!n)
        return {};
    return core::primeiroValor(
        core::conexaoDoModulo().consulta(QStringLiteral("SELECT SHNOM FROM SENHA_ABERTURA WHERE SHCOD = ?"), {*n}));
}

QString MensagemPagaveisDaNota(const QString& nota)
{
    const core::Registros rs = core::conexaoDoModulo().consulta(
        QStringLiteral("SELECT CON_NPARCELA, CON_STATUS, CON_PARCELA, CON_VARPAC, CON_VENC, CON_OBS FROM CONTAS "
                       "LEFT JOIN FORNECEDORES ON FORCOD = CON_CREDOR "
                       "WHERE CON_DOCUMENTO = ? AND COALESCE(CON_LOJA, '') <> '' ORDER BY CON_VENC, CON_DESC, CON_VARPAC"),
        {nota});
    if (rs.vazio())
        return {};
    const QString quebra = QStringLiteral("\r\n");
    QString texto = core::NuloParaVazio(rs.linha(0)[0]) + QStringLiteral(" Parcelas ") + quebra;
    for (const QVector<QVariant>& l : rs.linhas()) {
        const QString status = core::NuloParaVazio(l[1]).trimmed();
        QString palavra;
        if (status == QLatin1String("N"))
            palavra = QStringLiteral("À PAGAR");
        else if (status == QLatin1String("S"))
            palavra = QStringLiteral("PAGAS");
        else if (status == QLatin1String("E"))
            palavra = QStringLiteral("EXCLUÍDAS");
        texto += quebra + palavra + quebra + QStringLiteral(" N° ") + core::NuloParaVazio(l[2])
            + QStringLiteral(" Valor  ") + core::NumeroDoValor(l[3]).value_or(core::Decimal()).formata(2) + quebra
            + QStringLiteral(" Venc. ") + core::NuloParaVazio(l[4]) + quebra + QStringLiteral(" Obs. ")
            + core::NuloParaVazio(l[5]) + QStringLiteral(" ") + quebra;
    }
    return texto;
}

QString InicioUltimosMeses(const QDate& hoje)
{
    int mes = hoje.month() - 3;
    int ano = hoje.year();
    if (mes < 1) {
        mes += 12;
        --ano;
    }
    return QStringLiteral("01/%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano);
}

} // namespace stock

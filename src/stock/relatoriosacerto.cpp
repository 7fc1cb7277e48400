// The history tab's reports without a window: the rows of the detailed,
// summary and note-mirror reports and their loss forms, the production and
// loss report with its footer summary, and the start code of their layouts.
#include "relatoriosacerto.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/insertupdate.h"
#include "platform/relogio.h"

namespace stock {
namespace {

// Dates are bound as text in this year-first form, which the server compares as dates.
const QString FORMATO_SQL_RELATORIO = QStringLiteral("yyyy-MM-dd");
const QString AREA_RELATORIOS = QStringLiteral("stock");

// Quantities, costs and prices summed exactly, as the screens show them.
const QString QTD_EXATA = QStringLiteral("CAST(ITR_QTD AS DECIMAL(19,3))");
// Cost keeps four decimals while quantity and sale price keep three, so all sums in these reports
// must use these expressions to agree with each other.
const QString CUSTO_EXATO = QStringLiteral("CAST(ITR_CUSTO AS DECIMAL(19,4))");
const QString VENDA_EXATA = QStringLiteral("CAST(ITR_VENDA AS DECIMAL(19,3))");
// The sums of a group's items: cost and sale value of the quantities, and the quantity.
const QString SOMA_CUSTO = QStringLiteral("SUM(%1 * %2)").arg(QTD_EXATA, CUSTO_EXATO);
// Built from the constants above when the program starts. They are initialized in the order they
// are written, so the casts must stay before the sums.
const QString SOMA_QTD = QStringLiteral("SUM(%1)").arg(QTD_EXATA);
const QString SOMA_VENDA = QStringLiteral("SUM(%1 * %2)").arg(QTD_EXATA, VENDA_EXATA);

// COALESCE matters here: a null status compared with 'E' gives null, and the row would be dropped
// as if it were deleted.
void exclusoesDosRelatorios()
{
    core::AdicionaCondicao(QStringLiteral("COALESCE(ITR_STATUS, '') <> 'E'"));
    core::AdicionaCondicao(QStringLiteral("COALESCE(REQ_STATUS, '') <> 'E'"));
}

// The operations and their items, without the deleted ones, as the history
// tab's filters select them (somenteCompra: the purchases' filters alone).
void itensDasOperacoes(const FiltrosHistorico& filtros, bool somenteCompra)
{
    // These helpers add pieces to a select held by the core module, not by this function. The
    // caller must have emptied it with LimpaSelect and must add its own fields.
    core::AdicionaTabela(QStringLiteral("REQUISICAO"));
    core::AdicionaTabela(QStringLiteral("ITEM_REQUISICAO"));
    core::AdicionaCondicao(QStringLiteral("REQ_ID = ITR_COD"));
    exclusoesDosRelatorios();
    AdicionaFiltrosHistorico(filtros, {.pagamento = false, .somenteCompra = somenteCompra});
}

// The operations' items with their products, without the deleted ones.
void itensComProdutos()
{
    // An item whose product is not registered finds no match and drops out. No history filter is
    // added here: the note mirror adds the usual ones, and the production and loss queries add
    // their own ranges.
    core::AdicionaTabela(QStringLiteral("REQUISICAO"));
    core::AdicionaTabela(QStringLiteral("ITEM_REQUISICAO"));
    core::AdicionaTabela(QStringLiteral("PRODUTOS"));
    core::AdicionaCondicao(QStringLiteral("ITR_COD = REQ_ID"));
    core::AdicionaCondicao(QStringLiteral("PROD_CODIGO = ITR_PROD"));
    exclusoesDosRelatorios();
}

core::Registros executaRelatorio()
{
    // Runs whatever pieces the caller has gathered in the shared select, so it comes last in each
    // query.
    core::Registros rs;
    core::ExecutaSelect(rs);
    return rs;
}

// The range of a pair of boxes when both hold real days.
std::optional<std::pair<QDate, QDate>> faixaDoRelatorio(const QString& de, const QString& ate)
{
    // One missing or invalid end discards the whole range; there are no open-ended ranges.
    const auto a = DataDoFiltro(de);
    const auto b = DataDoFiltro(ate);
    if (!a || !b)
        return std::nullopt;
    return std::pair {*a, *b};
}

// The issue, validity and operation ranges of the production and loss report,
// in that order; the header takes the dates of the last one given. True when
// the operation range was given.
bool faixasDoMotivo(const FiltrosHistorico& f, ConsultaMotivo* cabecalho)
{
    // The entries refer to the strings in f without copying them, which holds because the array
    // does not outlive the call. The operation range must stay last, as both the header dates and
    // the returned flag depend on the order.
    const struct {
        const QString& de;
        const QString& ate;
        const char* condicao;
        bool diaInteiro;
    } faixas[] = {
        {f.emissaoDe, f.emissaoAte, "ITR_EMISSNOTA BETWEEN ? AND ?", false},
        {f.validadeDe, f.validadeAte, "ITR_DTVALIDADELOTE BETWEEN ? AND ?", false},
        {f.requisicaoDe, f.requisicaoAte, "REQ_DATA >= ? AND REQ_DATA < ?", true},
    };
    bool operacao = false;
    for (const auto& faixa : faixas) {
        const auto p = faixaDoRelatorio(faixa.de, faixa.ate);
        if (!p)
            continue;
        // The operation range takes the whole last day, whatever the time.
        const QDate ate = faixa.diaInteiro ? p->second.addDays(1) : p->second;
        // A range ending on the 31st binds the first day of the next month with "<", so operations
        // at any time on the 31st are included. The other two conditions use BETWEEN and keep the
        // day as typed.
        core::AdicionaCondicao(QLatin1String(faixa.condicao),
                               {p->first.toString(FORMATO_SQL_RELATORIO), ate.toString(FORMATO_SQL_RELATORIO)});
        // The footer summary passes null here, since it only needs the conditions.
        if (cabecalho) {
            cabecalho->inicio = faixa.de.trimmed();
            cabecalho->fim = faixa.ate.trimmed();
        }
        // Each range given overwrites the flag. Only the operation range has diaInteiro set and it
        // comes last, so the final value tells whether it was given.
        operacao = faixa.diaInteiro;
    }
    return operacao;
}

// Production and loss are separate flags of the operation; this picks which of the two the report
// covers.
void tipoDoMotivo(bool producao)
{
    core::AdicionaCondicao(producao ? QStringLiteral("REQ_PRODUCAO = 'S'") : QStringLiteral("REQ_PERDA = 'S'"));
}

core::Decimal quantiaDoResumo(const QVariant& v)
{
    return core::NumeroDoValor(v).value_or(core::Decimal());
}

} // namespace

// One string shared by the whole program. The layout reads it when the report starts, not when it
// is prepared, so it must stay set until then.
QString& TITULO_RELATORIO_MOTIVO()
{
    static QString titulo;
    return titulo;
}

// This tests the same flag as ConsultaRelatorioDetalhado, and the two must change together: each
// branch there returns a different set of columns.
QString LayoutDetalhado(const FiltrosHistorico& filtros)
{
    return filtros.perda ? QStringLiteral("ActvPerdaDet") : QStringLiteral("ActvRequis");
}

// Follows the same flag as ConsultaRelatorioResumido, for the same reason.
QString LayoutResumido(const FiltrosHistorico& filtros)
{
    return filtros.perda ? QStringLiteral("ActvPerdaRes") : QStringLiteral("ActvRequisRes");
}

core::Registros ConsultaRelatorioDetalhado(const FiltrosHistorico& filtros)
{
    // Every query here starts by emptying the shared select; pieces left from an earlier one would
    // otherwise join this one.
    core::LimpaSelect();
    // The loss form takes operator, supplier and product names from subqueries, so an item whose
    // code is not registered still gets its row, with an empty name. LEFT keeps only the day of
    // the operation.
    if (filtros.perda) {
        for (const char* campo :
             {"LEFT(REQ_DATA, 10) AS REQ_DATA", "(SELECT SHNOM FROM SENHA_ABERTURA WHERE SHCOD = REQ_OPER) AS REQ_OPER",
              "(SELECT FORNOM FROM FORNECEDORES WHERE FORCOD = ITR_FORN) AS FORNOM", "ITR_NOTA", "ITR_EMISSNOTA",
              "ITR_PROD AS PRODCOD", "(SELECT PROD_NOME FROM PRODUTOS WHERE PROD_CODIGO = ITR_PROD) AS PRODDSC",
              "'' AS PRODGRUPO", "ITR_ESTANT", "ITR_QTD"})
            core::AdicionaCampo(QLatin1String(campo));
        itensDasOperacoes(filtros, true);
        core::AdicionaOrdem(QStringLiteral("REQUISICAO.REQ_DATA, ITR_FORN, ITR_NOTA, REQ_ID, ITR_ITEM"));
        return executaRelatorio();
    }
    // The item's cost and sale value, reused in the columns below. With quantity 2, cost 10 and
    // price 15 they are 20 and 30, and LUCRO gives (30 - 20) * 100 / 20, shown as "50,00%".
    const QString lote = QTD_EXATA + QStringLiteral(" * ") + CUSTO_EXATO;
    const QString venda = VENDA_EXATA + QStringLiteral(" * ") + QTD_EXATA;
    // The package columns use MIN because an item may match several packages. The package count is
    // rounded before it divides the value: 24 units in packages of 12 make 2 packages, and a value
    // of 240 gives 120 each.
    for (const QString& campo : {
             QStringLiteral("REQ_OPER"),
             QStringLiteral("IF(ITR_FLAG = '-', 'SAIDA', IF(ITR_FLAG = '+', 'ENTRADA', 'ALTERAÇÃO')) AS OPERACAO"),
             QStringLiteral("REQ_ID"), QStringLiteral("SHNOM"), QStringLiteral("ITR_TOTALPROD"),
             QStringLiteral("ITR_ITEM"), QStringLiteral("REQ_DATA"), QStringLiteral("PROD_CODIGO AS PRODCOD"),
             QStringLiteral("PROD_NOME AS PRODDSC"), QStringLiteral("ITR_ESTANT"), QStringLiteral("ITR_QTD"),
             lote + QStringLiteral(" AS LOTE"), QStringLiteral("ITR_CUSTO"),
             // The margin over cost as text, with a decimal comma and "%" ("1.234,57%":
             // the server's pt_BR locale groups no thousands, de_DE has the same
             // separators as the screens).
             QStringLiteral("CONCAT(FORMAT(((%1) - (%2)) * 100 / (%2), 2, 'de_DE'), '%') AS LUCRO").arg(venda, lote),
             QStringLiteral("ITR_VENDA AS PVENDA"), QStringLiteral("ITR_NOTA"), QStringLiteral("ITR_EMISSNOTA"),
             QStringLiteral("(SELECT FORNOM FROM FORNECEDORES WHERE FORCOD = ITR_FORN) AS FORNOM"),
             // The supplier's first package of the product (the report shows none of them).
             QStringLiteral("MIN(PCT_CodPacote) AS PCT_CodPacote"), QStringLiteral("MIN(PCT_CodForn) AS PCT_CodForn"),
             QStringLiteral("ROUND(ITR_QTD / MIN(PCT_QtdPacote)) AS TOTPACOTE"),
             QStringLiteral("(%1) / ROUND(ITR_QTD / MIN(PCT_QtdPacote)) AS VALPACOTE").arg(lote),
             QStringLiteral("MIN(PCT_QtdPacote) AS PCT_QtdPacote"),
         })
        core::AdicionaCampo(campo);
    core::AdicionaTabela(QStringLiteral("REQUISICAO"));
    core::AdicionaTabela(QStringLiteral("PRODUTOS"));
    core::AdicionaTabela(QStringLiteral("SENHA_ABERTURA"));
    // The left join keeps items whose supplier has no package for the product; their package
    // columns come back null.
    core::AdicionaTabela(
        QStringLiteral("ITEM_REQUISICAO LEFT JOIN PACOTE ON PCT_CodProd = ITR_PROD AND PCT_CodForn = ITR_FORN"));
    core::AdicionaCondicao(QStringLiteral("REQ_ID = ITR_COD"));
    core::AdicionaCondicao(QStringLiteral("PROD_CODIGO = ITR_PROD"));
    // The operator is matched as a plain condition, not through a subquery as in the loss form, so
    // operations of an unregistered operator drop out.
    core::AdicionaCondicao(QStringLiteral("SHCOD = REQ_OPER"));
    exclusoesDosRelatorios();
    AdicionaFiltrosHistorico(filtros, {.pagamento = false, .somenteCompra = false});
    // One line per item, however many packages its supplier has.
    core::AdicionaAgrupamento(QStringLiteral("REQ_ID, ITR_ITEM, ITR_FORN"));
    core::AdicionaOrdem(QStringLiteral("REQ_DATA DESC, ITR_NOTA, ITR_ITEM, ITR_EMISSNOTA DESC"));
    return executaRelatorio();
}

core::Registros ConsultaRelatorioResumido(const FiltrosHistorico& filtros)
{
    core::LimpaSelect();
    if (filtros.perda) {
        core::AdicionaCampo(QStringLiteral("ITR_PROD"));
        core::AdicionaCampo(SOMA_QTD + QStringLiteral(" AS ITR_QTD"));
        core::AdicionaCampo(
            QStringLiteral("(SELECT PROD_NOME FROM PRODUTOS WHERE PROD_CODIGO = ITR_PROD) AS ITR_DESCRICAO"));
        itensDasOperacoes(filtros, true);
        // Quantities of the same product are added across operations and suppliers, leaving one
        // row per product.
        core::AdicionaAgrupamento(QStringLiteral("ITR_PROD"));
        core::AdicionaOrdem(QStringLiteral("ITR_PROD"));
        return executaRelatorio();
    }
    // One line per operation (its items share the note, its date and the
    // supplier), the supplier's code and name joined to it.
    core::AdicionaCampo(QStringLiteral("REQ_ID"));
    // The grouping is by operation alone, so the other columns need an aggregate. MIN and MAX just
    // pick the value the items share; nothing is added up, and the note total is not multiplied by
    // the number of items.
    core::AdicionaCampo(QStringLiteral("MIN(ITR_FORN) AS ITR_FORN"));
    core::AdicionaCampo(QStringLiteral("MIN(ITR_NOTA) AS ITR_NOTA"));
    core::AdicionaCampo(QStringLiteral("MIN(ITR_EMISSNOTA) AS ITR_EMISSNOTA"));
    core::AdicionaCampo(QStringLiteral("MAX(REQ_TOTAL_NOTA) AS REQ_TOTAL_NOTA"));
    itensDasOperacoes(filtros, false);
    core::AdicionaAgrupamento(QStringLiteral("REQ_ID"));
    // The grouped select is only built here, not run. Its text and bound values are kept in
    // interna, and the shared select is then emptied because the outer query goes straight to the
    // connection.
    const core::Instrucao interna = core::construtorDoModulo().montaSelect();
    core::LimpaSelect();
    // The outer query adds no placeholders, so the inner values can be passed on in their order.
    // The left join keeps operations whose supplier is not registered, without a name.
    return core::conexaoDoModulo().consulta(
        QStringLiteral("SELECT t.REQ_ID, t.ITR_FORN, t.ITR_NOTA, t.ITR_EMISSNOTA, t.REQ_TOTAL_NOTA, "
                       "F.FORCOD AS FORCOD, F.FORNOM AS FORNOM FROM (")
            + interna.sql
            + QStringLiteral(") t LEFT JOIN FORNECEDORES F ON F.FORCOD = t.ITR_FORN "
                             "ORDER BY F.FORCOD, t.ITR_FORN, t.ITR_EMISSNOTA, t.ITR_NOTA, t.REQ_ID"),
        interna.valores);
}

core::Registros ConsultaEspelhoNota(const FiltrosHistorico& filtros)
{
    core::LimpaSelect();
    // The list is read as UTF-8 because of the accents in 'ALTERAÇÃO'. CONCAT_WS skips a null
    // name, so an unregistered supplier shows its code alone, with no dash after it.
    for (const char* campo : {
             "CONCAT_WS(' - ', ITR_FORN, (SELECT FORNOM FROM FORNECEDORES WHERE FORCOD = ITR_FORN)) AS FORNOM",
             "ITR_EMISSNOTA", "ITR_QTD", "ITR_CUSTO", "ITR_TOTALPROD", "ITR_IPI", "ITR_ICMS_ST", "ITR_DESCONTO",
             "ITR_FRETE", "ITR_ITEM", "ITR_NOTA",
             "CAST(ITR_QTD AS DECIMAL(19,3)) * CAST(ITR_CUSTO AS DECIMAL(19,4)) AS LOTE", "REQ_TOTAL_NOTA", "REQ_IPI",
             "REQ_ICMS_ST", "REQ_DESPESAS", "REQ_DESCONTO", "REQ_SEGURO", "REQ_FRETE",
             "IF(ITR_FLAG = '-', 'SAIDA', IF(ITR_FLAG = '+', 'ENTRADA', 'ALTERAÇÃO')) AS ITR_FLAG",
             "PROD_CODIGO AS PRODCOD", "PROD_NOME AS PRODDSC", "REPLACE(PROD_NCM, '.', '') AS PRODNCM",
             "'' AS PRODCST", "PROD_CFOP AS PRODCFOP", "PROD_UNIDADE AS PRODUN",
         })
        core::AdicionaCampo(QString::fromUtf8(campo));
    itensComProdutos();
    AdicionaFiltrosHistorico(filtros, {.pagamento = false, .somenteCompra = true});
    // This order keeps the items of a note next to each other. The total in PreparaRelatorioAcerto
    // depends on it, since it stops at the first row with another note number.
    core::AdicionaOrdem(QStringLiteral("ITEM_REQUISICAO.ITR_FORN, ITEM_REQUISICAO.ITR_EMISSNOTA, "
                                       "ITEM_REQUISICAO.ITR_NOTA, REQ_ID, ITEM_REQUISICAO.ITR_ITEM"));
    return executaRelatorio();
}

// Groups the items of production or loss operations by product, with or without the sector, and
// sums them. The ranges, the reason and the marked operations narrow the rows, and the result also
// carries the dates for the header.
ConsultaMotivo ConsultaRelatorioMotivo(const FiltrosHistorico& filtros, bool producao, AgrupamentoMotivo agrupamento,
                                       const QStringList& marcadas)
{
    ConsultaMotivo c;
    core::LimpaSelect();
    // Each line sums its items' cost and sale value.
    for (const QString& campo : {
             // Columns outside the grouping go through MAX. Data_Hora is thus the latest operation
             // of the group, and it is what the lines are ordered by. QTD_KG and QTD_UN repeat the
             // quantity only for the matching unit and are 0 otherwise.
             QStringLiteral("MAX(ITR_COD) AS codigo"),
             QStringLiteral("ITR_PROD"),
             QStringLiteral("MAX(PROD_NOME) AS PRODDSC"),
             QStringLiteral("MAX(PROD_SETOR) AS PRODSETOR"),
             SOMA_CUSTO + QStringLiteral(" AS ITR_CUSTO"),
             SOMA_QTD + QStringLiteral(" AS ITR_QTD"),
             SOMA_VENDA + QStringLiteral(" AS ITR_VENDA"),
             QStringLiteral("MAX(REQ_DATA) AS Data_Hora"),
             QStringLiteral("IF(MAX(PROD_UNIDADE) = 'KG', %1, 0) AS QTD_KG").arg(SOMA_QTD),
             QStringLiteral("IF(MAX(PROD_UNIDADE) = 'UN', %1, 0) AS QTD_UN").arg(SOMA_QTD),
         })
        core::AdicionaCampo(campo);
    itensComProdutos();
    const bool comOperacao = faixasDoMotivo(filtros, &c);
    if (!filtros.motivo.isEmpty())
        core::AdicionaCondicao(QStringLiteral("REQ_MOTIVO = ?"), {filtros.motivo});
    tipoDoMotivo(producao);
    // Each id is bound on its own placeholder, so three marks give "?,?,?". With no marks the
    // condition is left out, because an empty IN list is not valid SQL.
    if (!marcadas.isEmpty()) {
        QVariantList ids;
        for (const QString& id : marcadas)
            ids << id;
        core::AdicionaCondicao(
            QStringLiteral("REQ_ID IN (%1)").arg(QStringList(marcadas.size(), QStringLiteral("?")).join(u',')), ids);
    }
    const bool porSetor = agrupamento == AgrupamentoMotivo::SetorEProduto;
    core::AdicionaAgrupamento(porSetor ? QStringLiteral("PROD_SETOR, ITR_PROD") : QStringLiteral("ITR_PROD"));
    QString ordem = porSetor ? QStringLiteral("PROD_SETOR, Data_Hora DESC, ITR_PROD")
                             : QStringLiteral("Data_Hora DESC, ITR_PROD");
    // The limit travels at the end of the ordering text, so nothing may be added to ordem after
    // it. A given operation range lifts it; issue or validity ranges alone do not.
    if (!comOperacao)
        ordem += QStringLiteral(" LIMIT %1").arg(LIMITE_LINHAS_MOTIVO);
    core::AdicionaOrdem(ordem);
    c.linhas = executaRelatorio();
    return c;
}

// Queries the same items again by sector and unit and writes the text by hand, reading the columns
// by position: sector, unit, cost, quantity, sale value.
QString ResumoRodapeMotivo(const FiltrosHistorico& filtros, bool producao)
{
    core::LimpaSelect();
    core::AdicionaCampo(QStringLiteral("PROD_SETOR"));
    core::AdicionaCampo(QStringLiteral("PROD_UNIDADE"));
    core::AdicionaCampo(SOMA_CUSTO + QStringLiteral(" AS custo"));
    core::AdicionaCampo(SOMA_QTD + QStringLiteral(" AS qtd"));
    core::AdicionaCampo(SOMA_VENDA + QStringLiteral(" AS venda"));
    itensComProdutos();
    faixasDoMotivo(filtros, nullptr);
    tipoDoMotivo(producao);
    core::AdicionaAgrupamento(QStringLiteral("PROD_SETOR, PROD_UNIDADE"));
    core::AdicionaOrdem(QStringLiteral("PROD_SETOR, PROD_UNIDADE"));
    const core::Registros rs = executaRelatorio();
    QString texto;
    // The unit is trimmed and put in upper case before the test, so "un" counts as "UN". Other
    // units show the bare quantity. A line reads "   X QTD = 12,000 Un   CUSTO = 30,00   VENDA =
    // 45,00".
    for (const QVector<QVariant>& l : rs.linhas()) {
        const QString unidade = core::NuloParaVazio(l[1]).trimmed().toUpper();
        QString quantidade = quantiaDoResumo(l[3]).formata(3);
        if (unidade == QLatin1String("UN"))
            quantidade += QStringLiteral(" Un");
        else if (unidade == QLatin1String("KG"))
            quantidade += QStringLiteral(" KG");
        texto += QStringLiteral("   ") + core::NuloParaVazio(l[0]) + QStringLiteral(" QTD = ") + quantidade
            + QStringLiteral("   CUSTO = ") + quantiaDoResumo(l[2]).formata(2) + QStringLiteral("   VENDA = ")
            + quantiaDoResumo(l[4]).formata(2) + QStringLiteral("\r\n");
    }
    return texto;
}

reports::Relatorio PreparaRelatorioAcerto(const QString& layout, core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA_RELATORIOS, layout);
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    // This runs when the report starts, so the issue time and the title are those of that moment.
    // Each label is looked up first, because one function serves layouts that may lack it.
    r.aoIniciar([](reports::Layout& l) {
        // The footer's issue text is written in the layout; the start code adds when.
        if (reports::Elemento* e = l.procura(QStringLiteral("lblEmitido"))) {
            // The clock is read once for both parts; two readings around midnight could pair the
            // old day with the new time.
            const QDateTime agora = platform::agora();
            e->texto += agora.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ")
                + agora.toString(QStringLiteral("HH:mm:ss"));
        }
        if (reports::Elemento* e = l.procura(QStringLiteral("lblTituloMotivo")))
            e->texto = TITULO_RELATORIO_MOTIVO();
    });
    // The note mirror's header shows its products' total before its items.
    if (r.layout().procura(QStringLiteral("fldTotalProdutos")))
        r.aoFormatar(QStringLiteral("nota.cabecalho"), [](reports::Formatacao& f) {
            // At the note's header the rows are walked ahead to add up its items, so the total can
            // be printed before them. The walk moves the position, and so uses a Registros
            // variable of its own.
            core::Registros linhas = f.registro();
            const QString nota = linhas.texto(QStringLiteral("ITR_NOTA"));
            core::Decimal total;
            // Items of 10,00 and 5,50 followed by a row of another note give 15,50. A total that
            // is no number counts as zero.
            for (; !linhas.eof() && linhas.texto(QStringLiteral("ITR_NOTA")) == nota; linhas.proximo())
                total += reports::quantiaDe(linhas.campo(QStringLiteral("ITR_TOTALPROD"))).value_or(core::Decimal());
            reports::Elemento& e = f.elemento(QStringLiteral("fldTotalProdutos"));
            e.texto = e.formato.aplica(total);
        });
    return r;
}

// Places the text from ResumoRodapeMotivo and makes the field and the report footer taller by the
// same amount, so every line has room.
void PoeResumoMotivo(reports::Relatorio& relatorio, const QString& resumo)
{
    QString texto = resumo;
    // With single line feeds, counting them counts the lines. The last one is cut because it ends
    // a line and would otherwise add a blank one.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (texto.endsWith(u'\n'))
        texto.chop(1);
    reports::Elemento& e = relatorio.elemento(QStringLiteral("fldResumo"));
    e.texto = texto;
    // Three lines in a field 200 high add 2 * 200 = 400, making it 600. An empty summary counts as
    // one line and changes no height. The field's height is taken as that of one line, so a second
    // call on the same report would start from the enlarged height.
    const int linhas = texto.isEmpty() ? 1 : int(texto.count(u'\n')) + 1;
    const int acrescimo = (linhas - 1) * e.altura;
    e.altura += acrescimo;
    relatorio.layout().rodapeRelatorio.altura += acrescimo;
}

} // namespace stock

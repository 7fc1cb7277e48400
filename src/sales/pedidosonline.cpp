/*
 * Builds and runs the SQL behind the online order list and turns its rows into screen cells.
 * Filters are gathered in CondicoesPedidos, which keeps condition texts and bound values in step,
 * and the queries hand back core::Registros for the cell functions or the printouts to read. The
 * functions share a mark kept in the ORCAMENTO table: ORC_X holds 'X' and ORC_TERMINAL the
 * computer that set it. MarcaPedido and GravaMarcas write that pair, and the marked-order
 * selections and FinalizaPedidosRapido search by it, so orders must be marked before those calls
 * find them. ORC_STATUS is 'P' while pending, 'C' once concluded and 'E' once cancelled.
 */
#include "pedidosonline.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/insertupdate.h"
#include "platform/relogio.h"

#include <span>

namespace sales {
namespace {

// Marks are both written and searched with this value, so the two sides must keep using the same
// source or a terminal would no longer find its own marks.
QString esteTerminal() { return core::NomeComputador(); }

// Year first with fixed widths, so that comparing the texts gives the same order as comparing the
// dates.
QString dataSql(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The orders of a terminal's selection, as a condition with its value.
const QString DO_TERMINAL = QStringLiteral("ORC_X = 'X' AND ORC_TERMINAL = ?");

// Conditions joined with AND, with their values in order.
struct CondicoesPedidos {
    // The question marks in textos, read from left to right, must match valores one for one. Both
    // are filled by adiciona, which is what keeps them aligned.
    QStringList textos;
    QVariantList valores;
    // A condition that contains OR must bring its own parentheses, because onde() joins the texts
    // with a bare AND.
    void adiciona(const QString& texto, const QVariantList& v = {})
    {
        textos << texto;
        valores += v;
    }
    // Gives an empty text when there are no conditions, so it can be appended to a statement as it
    // is. "A = ?" and "B = ?" become " WHERE A = ? AND B = ?".
    QString onde() const { return textos.isEmpty() ? QString() : QStringLiteral(" WHERE ") + textos.join(QStringLiteral(" AND ")); }
};

// The date range, the chosen customer and the list's status, as the printouts share them.
void condicoesDaLista(CondicoesPedidos& c, const CondicoesImpressao& i)
{
    // The first ten characters of ORC_DATA are the date without the time, so with BETWEEN an order
    // placed late on the last day still counts.
    if (i.datas)
        c.adiciona(QStringLiteral("LEFT(ORC_DATA,10) BETWEEN ? AND ?"), {dataSql(i.inicio), dataSql(i.fim)});
    if (!i.cliente.isEmpty())
        c.adiciona(QStringLiteral("CLICOD = ?"), {i.cliente});
}

// Status is kept out of condicoesDaLista because the order print accepts cancelled orders too and
// adds a condition of its own.
QString statusDaLista(const CondicoesImpressao& i)
{
    return i.finalizados ? QStringLiteral("ORC_STATUS = 'C'") : QStringLiteral("ORC_STATUS = 'P'");
}

// A name typed on the order wins over the registered one for any customer. The list cell differs:
// CelulasPedidoOnline does so just for customer "1".
const QString CLIENTE_DO_PEDIDO = QStringLiteral("IF(COALESCE(ORC_CLINOM,'') <> '', ORC_CLINOM, CLINOM)");
// As a subquery, an operator code missing from SENHA_ABERTURA gives a null name instead of
// dropping the order, and LIMIT 1 keeps a repeated code from making the statement fail.
const QString VENDEDOR = QStringLiteral("(SELECT SHNOM FROM SENHA_ABERTURA WHERE SHCOD = ORC_OPER LIMIT 1)");

} // namespace

namespace textospedidos {
QString datasObrigatorias() { return QStringLiteral("Obrigatório campos de datas, verifique"); }
QString nenhumRegistro() { return QStringLiteral("Nenhum registro encontrado"); }
// RecusaDaMarca returns this text or marcaComPago as its result, where an empty text means the
// order can be marked, so neither of them may become empty.
QString marcaComOutrosTipos()
{
    return QStringLiteral("Impossivel selecionar um Orçamento junto a outros registros que não sejam Orçamento.");
}
QString marcaComPago() { return QStringLiteral("Impossivel selecionar um Orçamento junto a outro Orçamento já pago."); }
QString nenhumSelecionado() { return QStringLiteral("Nenhum orçamento selecionado, verifique."); }
QString selecioneCliente() { return QStringLiteral("Selecione um cliente para atender agrupado!"); }
QString naoDisponivel()
{
    return QStringLiteral("           Orçamento não disponivel para essa ação.\r\n"
                          "(Obs.: Orçamento com status diferente de pendente.)");
}
QString agrupar()
{
    return QStringLiteral("Atenção, os Orçamentos selecionados serão agrupados em uma unica nota, deseja continuar ?");
}
QString finalizar() { return QStringLiteral("Deseja finalizar esse(s) orçamento(s) ?"); }
QString cancelar(const QString& codigo) { return QStringLiteral("Deseja realmente cancelar o pedido: ") + codigo + QStringLiteral(" ?"); }
} // namespace textospedidos

// The 15 titles stand in the same order as the cells of CelulasPedidoOnline; a column added or
// moved in one must be added or moved in the other. The list is built on the first call and the
// reference stays valid until the program ends.
const QStringList& TitulosListaPedidos()
{
    static const QStringList t {QStringLiteral("Cod."),       QStringLiteral("Data"),
                                QStringLiteral("Cliente"),    QStringLiteral("Vendedor"),
                                QStringLiteral("Dt.Entrega"), QStringLiteral("Dt.Vencimento"),
                                QStringLiteral("Valor R$"),   QStringLiteral("Pago R$"),
                                QStringLiteral("X"),          QStringLiteral("TIPO"),
                                QStringLiteral("Email"),      QStringLiteral("Observação"),
                                QStringLiteral("Status"),     QStringLiteral("Nº Parc."),
                                QStringLiteral("Entrada")};
    return t;
}

core::Registros ConsultaPedidosOnline(core::Conexao& cx, const FiltrosPedidosOnline& f)
{
    // The SELECT below has no placeholders ahead of onde(), so the values bind in the order the
    // conditions are added here. With fim at 31 January the upper bound is 1 February, exclusive,
    // which takes in an order of the 31st at 23:59.
    CondicoesPedidos c;
    // The whole days of the range: the same rows as comparing the date part,
    // on the date index.
    c.adiciona(QStringLiteral("ORC_DATA >= ? AND ORC_DATA < ?"), {dataSql(f.inicio), dataSql(f.fim.addDays(1))});
    if (!f.codigo.isEmpty())
        c.adiciona(QStringLiteral("INSTR(ORC_COD, ?) > 0"), {f.codigo});   // no wildcard in a typed text
    if (!f.vendedor.isEmpty())
        c.adiciona(QStringLiteral("ORC_OPER = ?"), {f.vendedor});
    if (!f.cliente.isEmpty())
        c.adiciona(QStringLiteral("CLICOD = ?"), {f.cliente});
    switch (f.status) {
    case StatusPedidos::Finalizados: c.adiciona(QStringLiteral("ORC_STATUS = 'C'")); break;
    // Takes concluded and cancelled orders alike.
    case StatusPedidos::NaoPendentes: c.adiciona(QStringLiteral("ORC_STATUS <> 'P'")); break;
    case StatusPedidos::Pendentes: c.adiciona(QStringLiteral("ORC_STATUS = 'P'")); break;
    }
    switch (f.tipo) {
    // This option is the remainder: any type outside the other three, such as 'LOCACAO' or
    // 'ORCAMENTO', is listed here. The IS NULL test is needed because NOT IN yields null, not
    // true, for an order without a type.
    case TipoPedidos::Pedidos:
        c.adiciona(QStringLiteral("(ORC_TIPO_ORCAMENTO IS NULL OR ORC_TIPO_ORCAMENTO NOT IN ('BONIFICACAO', 'TROCA', 'VISITA'))"));
        break;
    case TipoPedidos::Bonificacao: c.adiciona(QStringLiteral("ORC_TIPO_ORCAMENTO = 'BONIFICACAO'")); break;
    case TipoPedidos::Troca: c.adiciona(QStringLiteral("ORC_TIPO_ORCAMENTO = 'TROCA'")); break;
    case TipoPedidos::Visita:
        c.adiciona(QStringLiteral("ORC_TIPO_ORCAMENTO = 'VISITA'"));
        // The flag is read under this type alone. A visit of 100 with 100 paid is listed, one with
        // 40 paid is not.
        if (f.soVisitasPagas)
            c.adiciona(QStringLiteral("ORC_LOCACAO_PAGA = ORC_TOTAL"));
        break;
    }
    // Installments are grouped per order before the join, so an order with three of them is still
    // one row with QTD_PARCELAS 3. The LEFT JOIN keeps orders without installments, with nulls in
    // both columns. Sorting by length before code puts "9" ahead of "10" although codes compare as
    // text.
    return cx.consulta(
        QStringLiteral("SELECT ORC_COD, ORC_DATA, ORC_CLI, ORC_CLINOM, CLINOM, ORC_OPER, ORC_DTENTREGA, "
                       "ORC_VENC_LOCACAO, ORC_TOTAL, ORC_LOCACAO_PAGA, ORC_TIPO_ORCAMENTO, ORC_EMAIL, ORC_OBSERVACAO, "
                       "ORC_STATUS, P.QTD_PARCELAS, P.ENTRADA FROM ORCAMENTO INNER JOIN CLIENTES ON CLICOD = ORC_CLI "
                       "LEFT JOIN (SELECT P_ORC_CODORC, COUNT(*) AS QTD_PARCELAS, MAX(P_ORC_ENTRADA) AS ENTRADA "
                       "FROM PARCELAS_ORCAMENTO GROUP BY P_ORC_CODORC) P ON P.P_ORC_CODORC = ORC_COD")
            + c.onde() + QStringLiteral(" ORDER BY ORC_DATA, LENGTH(ORC_COD), ORC_COD"),
        c.valores);
}

// Reads the current record without advancing it, so the caller drives the loop. The record must
// come from ConsultaPedidosOnline, whose column names are used here.
QStringList CelulasPedidoOnline(const core::Registros& r)
{
    const QString cliente = r.texto(QStringLiteral("ORC_CLI"));
    const QString nomePedido = r.texto(QStringLiteral("ORC_CLINOM"));
    // Under customer code "1" the name typed on the order is shown when there is one; other codes
    // show the registered name even if the order carries another.
    const QString nome = cliente == u"1" && !nomePedido.isEmpty() ? nomePedido : r.texto(QStringLiteral("CLINOM"));
    const auto vencimento = core::LeData(r.texto(QStringLiteral("ORC_VENC_LOCACAO")));
    const auto pago = core::NumeroDoValor(r.campo(QStringLiteral("ORC_LOCACAO_PAGA")));
    const QString tipo = r.texto(QStringLiteral("ORC_TIPO_ORCAMENTO"));
    const QString status = r.texto(QStringLiteral("ORC_STATUS"));
    const auto parcelas = core::NumeroDoValor(r.campo(QStringLiteral("QTD_PARCELAS")));
    const auto entrada = core::NumeroDoValor(r.campo(QStringLiteral("ENTRADA")));
    const core::Decimal zero;
    // The cells follow TitulosListaPedidos by position. The ninth, "X", is left empty here because
    // the query does not read the mark. Types other than the three named show as PEDIDO, and a
    // status other than 'C' or 'E' shows as PENDENTE. Number of installments and down payment stay
    // blank when null or zero, while a paid amount of zero is still printed.
    return {r.texto(QStringLiteral("ORC_COD")),
            r.texto(QStringLiteral("ORC_DATA")),
            cliente + u'-' + core::NomeProprio(nome),
            r.texto(QStringLiteral("ORC_OPER")),
            r.texto(QStringLiteral("ORC_DTENTREGA")),
            vencimento ? vencimento->toString(QStringLiteral("dd/MM/yyyy")) : QString(),
            core::FormataNumero(r.texto(QStringLiteral("ORC_TOTAL")), 2),
            pago ? pago->formata(2) : QString(),
            QString(),
            tipo == u"BONIFICACAO" ? QStringLiteral("BONIFICAÇÃO")
                : tipo == u"TROCA" ? tipo
                : tipo == u"VISITA" ? tipo
                                    : QStringLiteral("PEDIDO"),
            r.texto(QStringLiteral("ORC_EMAIL")) == u"S" ? QStringLiteral("Sim") : QString(),
            r.texto(QStringLiteral("ORC_OBSERVACAO")),
            status == u"C" ? QStringLiteral("CONCLUIDO") : status == u"E" ? QStringLiteral("CANCELADO") : QStringLiteral("PENDENTE"),
            parcelas && *parcelas != zero ? parcelas->texto() : QString(),
            entrada && *entrada != zero ? entrada->formata(2) : QString()};
}

bool LocacaoVencida(const core::Registros& r, const QDate& hoje)
{
    // Other order types may carry a date in ORC_VENC_LOCACAO too, but they do not count as
    // overdue.
    if (r.texto(QStringLiteral("ORC_TIPO_ORCAMENTO")) != u"LOCACAO")
        return false;
    // A date that cannot be read gives no value and so no overdue rental. The comparison is
    // strict: a rental due today is not overdue until tomorrow.
    const auto vencimento = core::LeData(r.texto(QStringLiteral("ORC_VENC_LOCACAO")));
    return vencimento && *vencimento < hoje;
}

core::Registros ItensDoPedido(core::Conexao& cx, const QString& codigo)
{
    // The product name comes from a subquery, so an item whose code is not in PRODUTOS stays in
    // the result with a null name; the "DEBITO" lines handled by CelulasItemPedido can rely on
    // that. Adding zero sorts the item number as a number, item 2 before item 10, and the plain
    // column settles ties.
    return cx.consulta(QStringLiteral("SELECT ITORC_PROD, (SELECT PROD_NOME FROM PRODUTOS WHERE PROD_CODIGO = ITORC_PROD "
                                      "LIMIT 1) AS PRODDSC, ITORC_QTD, ITORC_UNIT, ITORC_TOTAL FROM ITEM_ORCAMENTO "
                                      "WHERE ITORC_COD = ? ORDER BY ITORC_ITEM + 0, ITORC_ITEM"),
                       {codigo});
}

QStringList CelulasItemPedido(const core::Registros& r)
{
    const QString produto = r.texto(QStringLiteral("ITORC_PROD"));
    // "DEBITO" in the product column is a word rather than a code: it moves to the description
    // cell and the code cell stays blank.
    const bool debito = produto == u"DEBITO";
    return {debito ? QString() : produto, debito ? produto : r.texto(QStringLiteral("PRODDSC")),
            core::FormataNumero(r.texto(QStringLiteral("ITORC_QTD")), 3),
            core::FormataNumero(r.texto(QStringLiteral("ITORC_UNIT")), 3),
            core::FormataNumero(r.texto(QStringLiteral("ITORC_TOTAL")), 3)};
}

// The tests look at marks already stored, so this has to be called before the new mark is written.
// The order of the tests decides which text the user sees when several apply.
QString RecusaDaMarca(core::Conexao& cx, const QString& pago)
{
    // The condition is glued onto an existing WHERE, so it must be empty or begin with " AND ". No
    // terminal is named, hence marks of other computers count as well.
    const auto conta = [&cx](const QString& condicao) {
        return cx.consulta(QStringLiteral("SELECT COUNT(*) FROM ORCAMENTO WHERE ORC_X = 'X'") + condicao).campo(0).toLongLong();
    };
    if (conta(QStringLiteral(" AND ORC_TIPO_ORCAMENTO IN ('LOCACAO', 'TRANSITO')")) > 0)
        return textospedidos::marcaComOutrosTipos();
    if (conta(QStringLiteral(" AND ORC_LOCACAO_PAGA > 0 AND ORC_TIPO_ORCAMENTO = 'ORCAMENTO'")) > 0)
        return textospedidos::marcaComPago();
    const auto valorPago = core::LeNumeroTelaOuSql(pago.trimmed());
    // A paid order may be marked alone but cannot join others: with "150,00" paid it is accepted
    // while nothing is marked and refused once one mark exists. A text that is not blank and
    // cannot be read as a number is treated as paid.
    if (!pago.trimmed().isEmpty() && !(valorPago && *valorPago == core::Decimal()) && conta(QString()) > 0)
        return textospedidos::marcaComPago();
    return {};
}

// Mark and terminal change in one statement, so a search by DO_TERMINAL cannot meet one without
// the other. Unmarking empties both.
void MarcaPedido(core::Conexao& cx, const QString& codigo, bool marcado)
{
    cx.executa(QStringLiteral("UPDATE ORCAMENTO SET ORC_TERMINAL = ?, ORC_X = ? WHERE ORC_COD = ?"),
               {marcado ? esteTerminal() : QString(), marcado ? QStringLiteral("X") : QString(), codigo});
}

QSet<QString> GravaMarcas(core::Conexao& cx, const QList<std::pair<QString, bool>>& marcas)
{
    // Declared outside the transaction because the codes found inside are still needed for the
    // result after the commit.
    QSet<QString> deOutros;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // Each run of the body starts from an empty set, so codes found by an earlier run cannot
        // linger.
        deOutros.clear();
        // The marks of the other terminals, locked until the commit so that none
        // is taken over in between.
        for (core::Registros r = cx.consulta(QStringLiteral("SELECT ORC_COD FROM ORCAMENTO WHERE ORC_X = 'X' "
                                                            "AND COALESCE(ORC_TERMINAL, '') <> ? FOR UPDATE"),
                                             {esteTerminal()});
             !r.eof(); r.proximo())
            deOutros.insert(r.texto(0));
        // Values go in the order of the UPDATE below: mark, terminal, code. MarcaPedido binds the
        // terminal first, so rows cannot be swapped between the two. A marked order without a
        // terminal name also counts as held elsewhere, through the COALESCE above, and is skipped.
        QList<QVariantList> linhas;
        for (const auto& [codigo, marcado] : marcas)
            if (!deOutros.contains(codigo))
                linhas.append({marcado ? QStringLiteral("X") : QString(), marcado ? esteTerminal() : QString(), codigo});
        // When other terminals hold the whole list there is nothing to write, and no batch is
        // sent.
        if (!linhas.isEmpty())
            cx.executaLote(QStringLiteral("UPDATE ORCAMENTO SET ORC_X = ?, ORC_TERMINAL = ? WHERE ORC_COD = ?"),
                           std::span<const QVariantList>(linhas.constData(), linhas.size()));
        t.commit();
    }, core::Isolamento::LeituraConfirmada);
    // The query finds marks of other terminals on any order, but the caller asked about its own
    // list. If others hold 5 and 8 and the list has 5 and 6, the result is 5.
    QSet<QString> listados;
    for (const auto& m : marcas)
        listados.insert(m.first);
    return deOutros & listados;
}

void LimpaMarcasDoTerminal(core::Conexao& cx)
{
    // The terminal name stays on the order; since the searches also require ORC_X = 'X', clearing
    // that column is enough to take the order out of the selection.
    cx.executa(QStringLiteral("UPDATE ORCAMENTO SET ORC_X = '' WHERE ORC_TERMINAL = ?"), {esteTerminal()});
}

core::Registros SelecaoDoTerminal(core::Conexao& cx)
{
    // The rows come in no set order; use PrimeiroMarcadoDoTerminal or CodigosMarcadosDoTerminal
    // where order matters.
    return cx.consulta(QStringLiteral("SELECT ORC_COD, ORC_STATUS FROM ORCAMENTO WHERE ") + DO_TERMINAL, {esteTerminal()});
}

QString PrimeiroMarcadoDoTerminal(core::Conexao& cx)
{
    // "First" means the lowest code, not the earliest mark: with "10" marked before "9", the
    // result is "9".
    return cx.consulta(QStringLiteral("SELECT ORC_COD FROM ORCAMENTO WHERE ") + DO_TERMINAL
                           + QStringLiteral(" ORDER BY LENGTH(ORC_COD), ORC_COD LIMIT 1"),
                       {esteTerminal()})
        .texto(0)
        .trimmed();
}

void CancelaPedido(core::Conexao& cx, const QString& codigo)
{
    // Changes the status alone: a marked order stays marked, and the order print still takes it
    // because it accepts 'E'.
    cx.executa(QStringLiteral("UPDATE ORCAMENTO SET ORC_STATUS = 'E' WHERE ORC_COD = ?"), {codigo});
}

void AtendePedido(core::Conexao& cx, const QString& codigo)
{
    // Puts the order at 'P' whatever its status was, which makes it show up again under the
    // pending filter.
    cx.executa(QStringLiteral("UPDATE ORCAMENTO SET ORC_STATUS = 'P' WHERE ORC_COD = ?"), {codigo});
}

void FinalizaPedidosRapido(core::Conexao& cx)
{
    // Only this terminal changes its marks: the orders summed are the ones concluded.
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // Quantities are summed per product over the marked orders: one order with 2 and another
        // with 3 of the same product give a single row of 5. Products that are not rentals and
        // orders whose ORC_ESTOQUE_ALTERADO is not 'S' stay out of the sum, yet those orders are
        // still concluded below.
        core::Registros r = cx.consulta(
            QStringLiteral("SELECT SUM(ITORC_QTD) AS QTD, ITORC_PROD FROM ORCAMENTO, ITEM_ORCAMENTO, PRODUTOS "
                           "WHERE ITORC_COD = ORC_COD AND ")
                + DO_TERMINAL
                + QStringLiteral(" AND PROD_CODIGO = ITORC_PROD AND PRODLOCACAO = 'S' AND ORC_ESTOQUE_ALTERADO = 'S' "
                                 "GROUP BY ITORC_PROD"),
            {esteTerminal()});
        for (; !r.eof(); r.proximo()) {
            // The quantities keep the three decimals they are stored with.
            const core::Decimal qtd = core::NumeroDoValor(r.campo(0)).value_or(core::Decimal()).arredonda(3);
            // The expression is meant for the ExecutaUpdate that follows, so no other update may
            // come between them. Adding to the stored value, rather than writing a total computed
            // here, keeps stock changes made meanwhile by others. A null stock counts as zero.
            core::AdicionaCampoExpressao(QStringLiteral("PROD_ESTOQUE"), QStringLiteral("COALESCE(PROD_ESTOQUE, 0) + ?"),
                                         {qtd.paraSql(3)});
            core::ExecutaUpdate(QStringLiteral("PRODUTOS"), QStringLiteral("PROD_CODIGO = ?"), {r.texto(1)});
        }
        // Must come after the stock loop: it clears the very marks by which the sum finds its
        // orders.
        cx.executa(QStringLiteral("UPDATE ORCAMENTO SET ORC_X = '', ORC_STATUS = 'C' WHERE ") + DO_TERMINAL, {esteTerminal()});
        t.commit();
    }, core::Isolamento::LeituraConfirmada);
}

QString TextoParcelasPedido(core::Conexao& cx, const QString& codigo)
{
    QString texto;
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT P_ORC_PARC, P_ORC_VALOR FROM PARCELAS_ORCAMENTO "
                                                        "WHERE P_ORC_CODORC = ? ORDER BY P_ORC_PARC"),
                                         {codigo});
         !r.eof(); r.proximo())
        texto += r.texto(0) + QStringLiteral(" - R$ ") + core::FormataNumero(r.texto(1), 2) + QString(5, u' ');
    // With one-digit numbers and six-character amounts each installment takes 18 characters, so
    // five fit whole and the sixth is cut after 10.
    return texto.left(100);
}

void GravaTextosParcelas(core::Conexao& cx)
{
    // The selection is read once, before the transaction; an order marked after this point is not
    // included.
    const core::Registros marcados = SelecaoDoTerminal(cx);
    core::EmTransacao(cx, [&](core::Transacao& t) {
        for (const QVector<QVariant>& linha : marcados.linhas()) {
            const QString codigo = core::NuloParaVazio(linha.at(0));
            const QString texto = TextoParcelasPedido(cx, codigo);
            // An order without installments is skipped, so whatever ORC_PARCDESC held stays there.
            if (!texto.isEmpty() && !codigo.isEmpty())
                cx.executa(QStringLiteral("UPDATE ORCAMENTO SET ORC_PARCDESC = ? WHERE ORC_COD = ?"), {texto, codigo});
        }
        t.commit();
    });
}

core::Registros SelecaoImpressaoPedidos(core::Conexao& cx, const CondicoesImpressao& i)
{
    CondicoesPedidos c;
    c.adiciona(DO_TERMINAL, {esteTerminal()});
    condicoesDaLista(c, i);
    // Cancelled orders are printed with either list, so statusDaLista, which takes a single
    // status, does not serve here.
    c.adiciona(i.finalizados ? QStringLiteral("ORC_STATUS IN ('C', 'E')") : QStringLiteral("ORC_STATUS IN ('P', 'E')"));
    // Gives one row per item, with the order's own columns repeated on each. The inner joins leave
    // out an order without items and an item whose product is not registered. Sorting by date,
    // code and item keeps the rows of an order together.
    return cx.consulta(
        QStringLiteral("SELECT ORC_CLI, ORC_COD, ORC_DATA, ORC_OBSERVACAO AS ORC_OBS, ORC_PARCELAS, ORC_PARCDESC, "
                       "ORC_TOTAL, ORC_DESCONTO, ORC_ENTRADA, ")
            + CLIENTE_DO_PEDIDO + QStringLiteral(" AS CLINOM, PROD_NOME, ITORC_UNIT, ITORC_QTD, ITORC_TOTAL, ") + VENDEDOR
            + QStringLiteral(" AS shnom, ORC_DTENTREGA, ORC_OBSERVACAO FROM ORCAMENTO "
                             "INNER JOIN CLIENTES ON CLICOD = ORC_CLI INNER JOIN ITEM_ORCAMENTO ON ITORC_COD = ORC_COD "
                             "INNER JOIN PRODUTOS ON PROD_CODIGO = ITORC_PROD")
            + c.onde() + QStringLiteral(" ORDER BY ORC_DATA, LENGTH(ORC_COD), ORC_COD, ITORC_ITEM + 0"),
        c.valores);
}

core::Registros EmpresaDaImpressao(core::Conexao& cx)
{
    // EMP_CID may hold a city code or a city name. A digit from 1 to 9 anywhere in it makes it a
    // code to look up, so "12" becomes the name from CIDADES, while a text without such digits is
    // printed as it is.
    return cx.consulta(QStringLiteral("SELECT EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, IF(EMP_CID REGEXP '[1-9]', "
                                      "(SELECT CID_NOM FROM CIDADES WHERE CID_COD = EMP_CID LIMIT 1), EMP_CID) AS EMP_CID, "
                                      "EMP_UF, EMP_TEL1 FROM EMPRESAS WHERE EMP_COD = ?"),
                       {core::LeConfigura(QStringLiteral("CONF_COD_EMPRESA")).trimmed()});
}

core::Registros SelecaoPedidosMarcados(core::Conexao& cx, const CondicoesImpressao& i)
{
    CondicoesPedidos c;
    condicoesDaLista(c, i);
    c.adiciona(DO_TERMINAL, {esteTerminal()});
    c.adiciona(statusDaLista(i));
    // Quantities and totals are summed per city, customer name and product, so 2 and 3 units in
    // two orders of one customer print as 5. Columns outside the GROUP BY, such as ORC_COD,
    // ORC_DATA and ITORC_UNIT, come from one row of the group and do not describe the whole sum.
    // The LEFT JOINs keep customers without a registered city and orders without a registered
    // seller.
    return cx.consulta(
        QStringLiteral("SELECT ORC_CLI, ORC_COD, ORC_DATA, CLINOM, CLIEND, CID_NOM AS CLICID, CLITEL, ITORC_PROD, "
                       "PROD_UNIDADE, PROD_NOME, PRODMARCA, ITORC_UNIT, SUM(ITORC_QTD) AS QTD, "
                       "SUM(ITORC_TOTAL) AS TOTAL, SHNOM FROM ORCAMENTO "
                       "INNER JOIN CLIENTES ON CLICOD = ORC_CLI LEFT JOIN CIDADES ON CID_COD = CLICID "
                       "INNER JOIN ITEM_ORCAMENTO ON ITORC_COD = ORC_COD INNER JOIN PRODUTOS ON PROD_CODIGO = ITORC_PROD "
                       "LEFT JOIN SENHA_ABERTURA ON SHCOD = ORC_OPER")
            + c.onde() + QStringLiteral(" GROUP BY CID_NOM, CLINOM, ITORC_PROD ORDER BY CID_NOM, CLINOM, PROD_NOME"),
        c.valores);
}

core::Registros PrimeiraEmpresa(core::Conexao& cx)
{
    // Takes the lowest EMP_COD without looking at CONF_COD_EMPRESA, so with several firms it may
    // differ from EmpresaDaImpressao.
    return cx.consulta(QStringLiteral("SELECT EMP_RSOC, EMP_END, EMP_CNPJ, EMP_IE, EMP_TEL1 FROM EMPRESAS "
                                      "ORDER BY EMP_COD LIMIT 1"));
}

core::Registros SelecaoAgrupadoCliente(core::Conexao& cx, const CondicoesImpressao& i)
{
    CondicoesPedidos c;
    condicoesDaLista(c, i);
    c.adiciona(DO_TERMINAL, {esteTerminal()});
    c.adiciona(statusDaLista(i));
    // Rows are grouped by product alone, so the customer columns have a meaning just when
    // i.cliente is set; the caller has to ensure a customer is chosen. A name typed on the order
    // is printed with the code, as in "7-Ana", and otherwise the registered name stands alone.
    return cx.consulta(
        QStringLiteral("SELECT ORC_CLI, ORC_COD, ORC_DATA, IF(COALESCE(ORC_CLINOM, '') = '', CLINOM, "
                       "CONCAT(ORC_CLI, '-', ORC_CLINOM)) AS CLINOM, CLIEND, CLICID, CLITEL, ITORC_PROD, PROD_UNIDADE, "
                       "PROD_NOME, ITORC_UNIT, SUM(ITORC_QTD) AS QTD, SUM(ITORC_TOTAL) AS TOTAL, SHNOM FROM ORCAMENTO "
                       "INNER JOIN CLIENTES ON CLICOD = ORC_CLI INNER JOIN ITEM_ORCAMENTO ON ITORC_COD = ORC_COD "
                       "INNER JOIN PRODUTOS ON PROD_CODIGO = ITORC_PROD LEFT JOIN SENHA_ABERTURA ON SHCOD = ORC_OPER")
            + c.onde() + QStringLiteral(" GROUP BY ITORC_PROD ORDER BY PROD_NOME"),
        c.valores);
}

QStringList CodigosMarcadosDoTerminal(core::Conexao& cx, const CondicoesImpressao& i)
{
    CondicoesPedidos c;
    condicoesDaLista(c, i);
    c.adiciona(DO_TERMINAL, {esteTerminal()});
    c.adiciona(statusDaLista(i));
    QStringList codigos;
    // The conditions must stay equal to those of SelecaoAgrupadoCliente, or the codes would not
    // belong to the sums beside them. The join to CLIENTES is needed because the customer
    // condition is on CLICOD.
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT DISTINCT ORC_COD FROM ORCAMENTO "
                                                        "INNER JOIN CLIENTES ON CLICOD = ORC_CLI")
                                             + c.onde() + QStringLiteral(" ORDER BY LENGTH(ORC_COD), ORC_COD"),
                                         c.valores);
         !r.eof(); r.proximo())
        codigos << r.texto(0);
    return codigos;
}

core::Registros SelecaoControleLocacao(core::Conexao& cx, TipoPedidos tipo)
{
    // Used for sorting in place of the CLIENTE column, which begins with the customer code and
    // would sort by code instead of by name.
    const QString nomeCliente = QStringLiteral("IF(COALESCE(ORC_CLINOM, '') <> '', ORC_CLINOM, CLINOM)");
    QString condicao, grupo, ordem;
    // The list's type options are reused here with other meanings: Pedidos selects 'ORCAMENTO',
    // Bonificacao selects 'TRANSITO', and Troca and Visita both select 'LOCACAO'. A new option
    // needs its own case, since an empty condicao would leave the AND of the statement with
    // nothing after it.
    switch (tipo) {
    case TipoPedidos::Pedidos:
        condicao = QStringLiteral("ORC_TIPO_ORCAMENTO = 'ORCAMENTO' AND PRODLOCACAO = 'S'");
        grupo = QStringLiteral("ORC_COD, PROD_CODIGO");
        ordem = nomeCliente + QStringLiteral(", PROD_NOME");
        break;
    case TipoPedidos::Bonificacao:
        condicao = QStringLiteral("ORC_TIPO_ORCAMENTO = 'TRANSITO'");
        grupo = QStringLiteral("ORC_DTENTREGA, ORC_COD, PROD_CODIGO");
        ordem = QStringLiteral("ORC_DTENTREGA, ") + nomeCliente + QStringLiteral(", PROD_NOME");
        break;
    case TipoPedidos::Troca:
    case TipoPedidos::Visita:
        condicao = QStringLiteral("ORC_TIPO_ORCAMENTO = 'LOCACAO' AND PRODLOCACAO = 'S'");
        grupo = QStringLiteral("ORC_VENC_LOCACAO, CLIENTE, ITORC_COD, PROD_CODIGO");
        ordem = QStringLiteral("ORC_VENC_LOCACAO, ") + nomeCliente;
        break;
    }
    // Covers pending orders of every terminal and date, marked or not. Lines of the same product
    // within an order are summed into QTD. CLICID above zero is looked up as a city code, while a
    // city name compares as zero and is kept as text.
    return cx.consulta(
        QStringLiteral("SELECT ORC_COD, ORC_VENC_LOCACAO, ORC_DTENTREGA, ORC_CLI, ORC_OBSERVACAO, ORC_DATA, "
                       "CONCAT(ORC_CLI, ' - ', IF(COALESCE(ORC_CLINOM, '') = '', CLINOM, ORC_CLINOM)) AS CLIENTE, CLIEND, "
                       "IF(CLICID > 0, (SELECT CID_NOM FROM CIDADES WHERE CID_COD = CLICID LIMIT 1), CLICID) AS CLICID, "
                       "CLITEL, CLICEL, ITORC_COD, ITORC_ITEM, PROD_CODIGO, PROD_NOME, SUM(ITORC_QTD) AS QTD, "
                       "IF(PRODLOCACAO = 'S', 'LOCACAO', 'NORMAL') AS TIPO FROM ORCAMENTO "
                       "INNER JOIN ITEM_ORCAMENTO ON ORC_COD = ITORC_COD INNER JOIN PRODUTOS ON ITORC_PROD = PROD_CODIGO "
                       "INNER JOIN CLIENTES ON ORC_CLI = CLICOD WHERE ORC_STATUS = 'P' AND ")
        + condicao + QStringLiteral(" GROUP BY ") + grupo + QStringLiteral(" ORDER BY ") + ordem);
}

} // namespace sales

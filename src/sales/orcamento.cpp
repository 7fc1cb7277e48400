/*
 * Implements the quote logic behind the form: it checks typed amounts and codes, computes prices
 * and due dates, and reads, saves and cancels quotes. GravaOrcamento ties the writing together,
 * putting the header row first, then the items through SALVAITENS, then the installments. Header
 * fields travel through the statement builder's shared field list, which has to be cleared, filled
 * and executed in that order with nothing else using it in between. Values are held as screen text
 * and converted to SQL form only when written; LeOrcamento and LeParcelas format them back.
 */
#include "orcamento.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/insertupdate.h"
#include "registers/novocodigo.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/inserevarios.h"
#include "core/registros.h"

namespace sales {

// Checks the shape by hand and leaves the conversion to Decimal::le. For "-1.250,5" the sign is
// skipped, the whole part is "1.250" and the decimals are "5"; the groups "1" and "250" pass.
std::optional<core::Decimal> ValorDigitado(QStringView texto)
{
    const QStringView t = texto.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    const qsizetype virgula = t.indexOf(u',', i);
    const QStringView inteiro = t.mid(i, virgula < 0 ? -1 : virgula - i);
    const QStringView decimais = virgula < 0 ? QStringView() : t.mid(virgula + 1);
    // Accepts ASCII digits only and refuses an empty text. That is why "5," fails for lack of
    // decimals, and "1,2,3" fails because its decimals would be "2,3".
    const auto soDigitos = [](QStringView s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (virgula >= 0 && !soDigitos(decimais))
        return std::nullopt;
    if (inteiro.contains(u'.')) {
        // Thousands dots: a first group of one to three digits, then groups of three.
        const QList<QStringView> grupos = inteiro.split(u'.');
        // Refuses "1234.567"; an empty first group, as in ".500", is caught by the digit check in
        // the loop.
        if (grupos.first().size() > 3)
            return std::nullopt;
        for (qsizetype g = 0; g < grupos.size(); ++g)
            if (!soDigitos(grupos[g]) || (g > 0 && grupos[g].size() != 3))
                return std::nullopt;
    } else if (!soDigitos(inteiro) && !(virgula >= 0 && inteiro.isEmpty())) {
        // Without dots the whole part may be empty only when a comma follows, so ",5" is an amount
        // while an empty text or a lone "-" is not.
        return std::nullopt;
    }
    return core::Decimal::le(t);
}

bool EhValorDigitado(QStringView texto) { return ValorDigitado(texto).has_value(); }

QString DuasCasas(const core::Decimal& valor) { return valor.formata(2); }

// For " 0'01,2x" the removals leave "0012x", the leading digits are "0012" and the result is "12".
// Separators go first, so digits on both sides of a comma run together: "1,5" becomes "15".
QString CodigoClienteOrcamento(const QString& digitado)
{
    QString t = digitado;
    t.remove(u',');
    t.remove(u'\'');
    t = t.trimmed();
    qsizetype fim = 0;
    while (fim < t.size() && t[fim] >= u'0' && t[fim] <= u'9')
        ++fim;
    QString digitos = t.left(fim);
    // Stops at one character, so "000" ends as "0" and not as an empty text.
    while (digitos.size() > 1 && digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    return digitos.isEmpty() ? QStringLiteral("0") : digitos;
}

std::optional<ClienteOrcamento> LeClienteOrcamento(core::Conexao& cx, const QString& codigo)
{
    // CLICOD is a whole number: a code longer than any of its values names no customer.
    if (codigo.size() > 10)
        return std::nullopt;
    // Ten digits fit in 64 bits, so the conversion cannot overflow. It turns non-numeric text into
    // 0, so the code should come in the form CodigoClienteOrcamento returns.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT CLINOM, CLITEL, CLICID FROM CLIENTES WHERE CLICOD = ?"), {codigo.toLongLong()});
    if (r.eof())
        return std::nullopt;
    return ClienteOrcamento {r.texto(0), r.texto(1), r.texto(2)};
}

// The code is bound as text, unlike the customer's, so no numeric conversion limits what a product
// code may look like.
std::optional<ProdutoOrcamento> LeProdutoOrcamento(core::Conexao& cx, const QString& codigo)
{
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_FORNECEDORES FROM PRODUTOS "
                       "WHERE PROD_CODIGO = ?"),
        {codigo});
    if (r.eof())
        return std::nullopt;
    return ProdutoOrcamento {r.texto(0), r.texto(1), r.texto(2), r.texto(3)};
}

QStringList FornecedoresOrcamento(core::Conexao& cx)
{
    QStringList nomes;
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT FORFAN FROM FORNECEDORES ORDER BY FORFAN"));
         !r.eof(); r.proximo())
        nomes << r.texto(0);
    return nomes;
}

// A firm price of 80 with a margin of 25 gives 80 + 80 * 25 / 100 = 100. Rounding to two decimals
// happens once, on the final sum.
QString PrecoCliente(const core::Decimal& precoEmpresa, const core::Decimal& margem)
{
    return DuasCasas(precoEmpresa + precoEmpresa * margem / 100);
}

// Cells that hold no valid amount fall back to a default Decimal. The zero test comes before the
// division, which a zero total would break. A total of "200,00" and a price of "150,00" give 15000
// / 200 = 75.
QString MargemDoItem(const QString& totalEmpresa, const QString& precoCliente)
{
    const core::Decimal total = ValorDigitado(totalEmpresa).value_or(core::Decimal());
    const core::Decimal preco = ValorDigitado(precoCliente).value_or(core::Decimal());
    if (total.ehZero() || preco.ehZero())
        return QStringLiteral("0");
    return (preco * 100 / total).texto();
}

// The rows are fully prepared before the transaction opens, so it spans only the delete and the
// insert.
void SALVAITENS(core::Conexao& cx, const QString& numero, const QList<ItemOrcamento>& itens)
{
    static const QStringList colunas {
        QStringLiteral("ITORC_COD"),   QStringLiteral("ITORC_ITEM"),      QStringLiteral("ITORC_PROD"),
        QStringLiteral("ITORC_QTD"),   QStringLiteral("ITORC_UNIT"),      QStringLiteral("ITORC_UNIT_CLI"),
        QStringLiteral("ITORC_TOTAL"), QStringLiteral("ITORC_TOTAL_CLI"), QStringLiteral("ITORC_FORN"),
        QStringLiteral("ITORC_ESTOQUE")};
    QList<QVariantList> linhas;
    linhas.reserve(itens.size());
    int item = 0;
    for (const ItemOrcamento& i : itens) {
        // The values must follow the order of colunas, since they are matched by position. The
        // item number comes from the list position, so reordering the grid renumbers the stored
        // rows.
        linhas.append({core::semAspas(numero), QString::number(++item), core::semAspas(i.produto),
                       core::VirgulaParaPonto(i.quantidade), core::ValorParaSql(i.unitario),
                       core::ValorParaSql(i.unitarioCliente), core::ValorParaSql(i.total),
                       core::ValorParaSql(i.totalCliente), core::semAspas(i.fornecedor),
                       i.estoque.isEmpty() ? QStringLiteral("0") : core::semAspas(i.estoque)});
    }
    core::Transacao t(cx);
    // The number passes through semAspas here as it does in the inserted rows, so the delete
    // targets the same key the insert writes.
    cx.executa(QStringLiteral("DELETE FROM ITEM_ORCAMENTO WHERE ITORC_COD = ?"), {core::semAspas(numero)});
    // With no items only the delete takes effect, leaving the quote without item rows.
    if (!linhas.isEmpty())
        core::InsereVarios(cx, QStringLiteral("ITEM_ORCAMENTO"), colunas, linhas);
    t.commit();
}

// ---------------------------------------------------------------- installments

QList<QDate> VencimentosParcelas(const QDate& primeira, int n)
{
    QList<QDate> datas;
    for (int k = 0; k < n; ++k) {
        // Months are counted from day 1 of the first month, and the day is taken from primeira
        // each time, so one short month does not shorten the later dates. From 30/11/2023 the
        // fourth date is 29/02/2024, and a fifth would return to 30/03/2024. A count of zero or
        // less gives an empty list.
        const QDate mes = QDate(primeira.year(), primeira.month(), 1).addMonths(k);
        datas << QDate(mes.year(), mes.month(), std::min(primeira.day(), mes.daysInMonth()));
    }
    return datas;
}

// Installment 3 of 4 gives " 3/ 4". The outer blank is trimmed when the row is saved, but the one
// after the slash stays.
QString RotuloParcela(int k, int n)
{
    return QStringLiteral("%1/%2").arg(k, 2).arg(n, 2);
}

// Both keys must read as whole numbers; otherwise the list is empty and the database is not asked.
QList<Parcela> LeParcelas(core::Conexao& cx, const QString& numero, const QString& cliente)
{
    QList<Parcela> parcelas;
    const auto pedido = core::InteiroDigitado(numero);
    const auto codCliente = core::InteiroDigitado(cliente);
    if (!pedido || !codCliente)
        return parcelas;
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT COND_NPARCELAS, COND_VENCPARCELA, COND_VALORPARCELA, COND_DOCUMENTO "
                            "FROM CONDICAOPEDIDOS WHERE COND_CODIGOPEDIDO = ? AND COND_CODCLIENTE = ? "
                            "ORDER BY COND_CODIGO"),
             {*pedido, *codCliente});
         !r.eof(); r.proximo()) {
        // A due date that cannot be parsed is shown as stored instead of being blanked.
        const auto data = core::LeData(r.texto(1));
        parcelas.append({r.texto(0), data ? data->toString(QStringLiteral("dd/MM/yyyy")) : r.texto(1),
                         core::FormataNumero(r.texto(2), 2), r.texto(3)});
    }
    return parcelas;
}

// Rows are matched on quote and customer together, so installments of the same quote number under
// another customer are untouched. If either key is not a whole number, nothing is deleted.
void ExcluiParcelas(core::Conexao& cx, const QString& numero, const QString& cliente)
{
    const auto pedido = core::InteiroDigitado(numero);
    const auto codCliente = core::InteiroDigitado(cliente);
    if (!pedido || !codCliente)
        return;
    cx.executa(QStringLiteral("DELETE FROM CONDICAOPEDIDOS WHERE COND_CODIGOPEDIDO = ? AND COND_CODCLIENTE = ?"),
               {*pedido, *codCliente});
}

namespace {

// Expects o.numero to be the final quote number already, and the old rows to be gone, since it
// only adds. It writes nothing when a key is not a whole number or there are no installments.
void insereParcelasOrcamento(core::Conexao& cx, const Orcamento& o, const QList<Parcela>& parcelas)
{
    const auto pedido = core::InteiroDigitado(o.numero);
    const auto codCliente = core::InteiroDigitado(o.cliente);
    if (!pedido || !codCliente || parcelas.isEmpty())
        return;
    static const QStringList colunas {
        QStringLiteral("COND_CODIGOPEDIDO"), QStringLiteral("COND_CODCLIENTE"),   QStringLiteral("COND_VALORPEDIDO"),
        QStringLiteral("COND_NPARCELAS"),    QStringLiteral("COND_VALORPARCELA"), QStringLiteral("COND_VENCPARCELA"),
        QStringLiteral("COND_DOCUMENTO"),    QStringLiteral("COND_DATALANCAMENTO")};
    QList<QVariantList> linhas;
    // Read once, so all rows of one save carry the same entry date.
    const QString hoje = core::DataAtualSql();
    for (const Parcela& p : parcelas)
        linhas.append({*pedido, *codCliente, core::ValorParaSql(o.totalCliente), core::semAspas(p.rotulo.trimmed()),
                       core::ValorParaSql(p.valor), core::FormataDataSql(p.vencimento), core::semAspas(p.documento),
                       hoje});
    core::InsereVarios(cx, QStringLiteral("CONDICAOPEDIDOS"), colunas, linhas);
}

// Loads the builder's shared field list with the header columns. It must run right before the
// insert or update, and it clears the list first so that fields from an earlier statement do not
// leak in. ORC_COD is left out on purpose: an update finds the row by it, and an insert adds it
// afterwards.
void camposDoOrcamento(const Orcamento& o)
{
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("ORC_CLI"), o.cliente, QStringLiteral("Cliente"));
    core::AdicionaCampoValor(QStringLiteral("ORC_CLI_CID"), o.cidade, QStringLiteral("Cidade"));
    core::AdicionaCampoValor(QStringLiteral("ORC_CLI_TEL"), o.telefone, QStringLiteral("Telefone"));
    core::AdicionaCampoValor(QStringLiteral("ORC_CLINOM"), o.nome, QStringLiteral("Cliente"));
    core::AdicionaCampoValor(QStringLiteral("ORC_DATA"), core::FormataDataSql(o.data), QStringLiteral("Data"));
    QString observacao = o.observacao;
    observacao.remove(u'\'');
    core::AdicionaCampoValor(QStringLiteral("ORC_OBSERVACAO"), observacao, QStringLiteral("Observações"));
    core::AdicionaCampoValor(QStringLiteral("ORC_STATUS"), o.status, QStringLiteral("Status"));
    core::AdicionaCampoValor(QStringLiteral("ORC_DTENTREGA"), core::FormataDataSql(o.validade),
                             QStringLiteral("Validade do Orçamento"));
    core::AdicionaCampoValor(QStringLiteral("ORC_TOTAL"), core::ValorParaSql(o.total));
}

} // namespace

// ---------------------------------------------------------------- the quote

QString LetraDoStatus(const QString& texto)
{
    if (texto == u"ORCAMENTO" || texto == u"ORÇAMENTO")
        return QStringLiteral("O");
    if (texto == u"PEDIDO")
        return QStringLiteral("P");
    if (texto == u"CANCELADO")
        return QStringLiteral("C");
    return {};
}

// Returns the spelling without cedilla, so "ORÇAMENTO" saved and loaded again shows as
// "ORCAMENTO".
QString TextoDoStatus(const QString& letra)
{
    if (letra == u"O")
        return QStringLiteral("ORCAMENTO");
    if (letra == u"P")
        return QStringLiteral("PEDIDO");
    if (letra == u"C")
        return QStringLiteral("CANCELADO");
    return {};
}

// Must name the same columns that camposDoOrcamento fills; add or remove a column in both places,
// or the edit comparison no longer covers what is written.
const QStringList& ColunasGravadasOrcamento()
{
    static const QStringList c {QStringLiteral("ORC_CLI"),        QStringLiteral("ORC_CLI_CID"),
                                QStringLiteral("ORC_CLI_TEL"),    QStringLiteral("ORC_CLINOM"),
                                QStringLiteral("ORC_DATA"),       QStringLiteral("ORC_OBSERVACAO"),
                                QStringLiteral("ORC_STATUS"),     QStringLiteral("ORC_DTENTREGA"),
                                QStringLiteral("ORC_TOTAL")};
    return c;
}

QString GravaOrcamento(const Orcamento& o, const QList<ItemOrcamento>& itens, const QList<Parcela>& parcelas,
                       const core::LinhaCarregada& carregada)
{
    // The items and installments have to go through the same connection as the builder's header
    // statement, or they would fall outside its transaction.
    core::Conexao& cx = core::conexaoDoModulo();
    const QString tabela = QStringLiteral("ORCAMENTO");
    // Takes the number as a parameter because a new quote learns its own only while being
    // inserted. The copy carries that number into the installment rows, and the old installments
    // are deleted before the new ones go in.
    const auto gravaResto = [&](const QString& numero) {
        Orcamento gravado = o;
        gravado.numero = numero;
        SALVAITENS(cx, numero, itens);
        ExcluiParcelas(cx, numero, o.cliente);
        insereParcelasOrcamento(cx, gravado, parcelas);
    };
    QString numero = o.numero;
    // A loaded row means an edit: the number stays as it is, and GravaEdicao receives the row as
    // loaded, for comparison, along with the work to do.
    if (!carregada.vazia()) {
        core::GravaEdicao(cx, tabela, carregada, QStringLiteral("ORC_COD = ?"), {numero}, [&] {
            camposDoOrcamento(o);
            core::ExecutaUpdate(tabela, QStringLiteral("ORC_COD = ?"), {numero});
            gravaResto(numero);
        });
        return numero;
    }
    core::EmTransacao(cx, [&](core::Transacao& t) {
        numero = core::GravaComNovoCodigo(
            cx, tabela, QStringLiteral("ORC_COD"),
            [&](const QString& codigo) {
                // The fields are rebuilt inside the callback, so a call with a different code
                // starts from a clean list.
                camposDoOrcamento(o);
                // Has to follow camposDoOrcamento, which would otherwise clear the code from the
                // list again.
                core::AdicionaCampoValor(QStringLiteral("ORC_COD"), codigo);
                core::ExecutaInsert(tabela);
                gravaResto(codigo);
            },
            registers::MantemCodigoDigitado(o.numero, tabela, QStringLiteral("ORC_COD")));
        // Reached only after the header, items and installments were written without an exception;
        // by then numero holds the code actually used, which is what the caller gets back.
        t.commit();
    });
    return numero;
}

std::optional<OrcamentoLido> LeOrcamento(core::Conexao& cx, const QString& numero)
{
    OrcamentoLido lido;
    lido.linha = cx.consulta(QStringLiteral("SELECT * FROM ORCAMENTO WHERE ORC_COD = ?"), {numero});
    if (lido.linha.eof())
        return std::nullopt;
    // The left join keeps items whose product no longer exists. Item numbers are written as text,
    // so the cast puts "2" before "10"; the plain column then settles ties such as "1" and "01".
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT I.ITORC_PROD, I.ITORC_QTD, I.ITORC_UNIT, I.ITORC_UNIT_CLI, I.ITORC_TOTAL, "
                            "I.ITORC_TOTAL_CLI, I.ITORC_FORN, I.ITORC_ESTOQUE, P.PROD_NOME FROM ITEM_ORCAMENTO I "
                            "LEFT JOIN PRODUTOS P ON P.PROD_CODIGO = I.ITORC_PROD WHERE I.ITORC_COD = ? "
                            "ORDER BY CAST(I.ITORC_ITEM AS UNSIGNED), I.ITORC_ITEM"),
             {numero});
         !r.eof(); r.proximo()) {
        const auto duas = [&](int c) { return core::FormataNumero(r.texto(c), 2); };
        // The values fill ItemOrcamento by position, so the select list and the struct have to
        // keep the same order. The four prices are formatted to two decimals, while quantity and
        // stock stay as stored.
        lido.itens.append({r.texto(0), r.texto(1), duas(2), duas(3), duas(4), duas(5), r.texto(6), r.texto(7)});
        // Appended once per item, so nomes and itens share their indexes.
        lido.nomes << r.texto(8);
    }
    return lido;
}

// Shares the parsing of customer codes, so a change in CodigoClienteOrcamento also alters quote
// numbers. "1.234" stops at the dot and gives "1", whereas "1,234" gives "1234".
QString NumeroDoOrcamento(const QString& digitado)
{
    QString t = digitado;
    t.remove(u',');
    return CodigoClienteOrcamento(t);
}

bool CancelaOrcamento(const QString& numero, const QString& nota)
{
    bool havia = false;
    core::EmTransacao(core::conexaoDoModulo(), [&](core::Transacao& t) {
        // FOR UPDATE locks the row until the commit, so it cannot be changed or deleted elsewhere
        // between this check and the update.
        havia = !core::conexaoDoModulo()
                     .consulta(QStringLiteral("SELECT ORC_COD FROM ORCAMENTO WHERE ORC_COD = ? FOR UPDATE"), {numero})
                     .eof();
        if (havia) {
            // Only the status and the note are put in the cleared list, so the update leaves the
            // other header columns alone.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("ORC_STATUS"), QStringLiteral("C"));
            core::AdicionaCampoValor(QStringLiteral("ORC_OBSERVACAO"), nota, QStringLiteral("Observação"));
            core::ExecutaUpdate(QStringLiteral("ORCAMENTO"), QStringLiteral("ORC_COD = ?"), {numero});
        }
        // Also runs when the quote was not found, which ends the transaction with nothing written.
        t.commit();
    });
    return havia;
}

} // namespace sales

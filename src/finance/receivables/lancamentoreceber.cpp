/*
 * Reads launches from CONTAS_RECEBER for the screen and makes the small changes that need no full
 * save. A launch is a group of rows with equal key columns, one per installment;
 * CodigoDoLancamento leads from one installment's code to the first one's, and CarregaLancamento
 * gathers customer, items and installments. Loaded rows carry a copy of their ColunasDaParcela
 * values, which GravaParcelaEditada passes on when it saves, so that a change made elsewhere can
 * be noticed. LeLancamentoGuardado looks the launch up again by its key, and ProximoItem and
 * ExcluiItem look after the item rows.
 */
#include "lancamentoreceber.h"

#include "estadoreceber.h"
#include "parcelas.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/gravavel.h"
#include "core/registros.h"

namespace finance::receivables {
namespace {

core::Conexao& cxLancamento() { return core::CONEXAO_GERAL(); }

// The log up to its first bar, as the launch key compares it.
const QString LOG_ATE_A_BARRA =
    QStringLiteral("IF(INSTR(COR_LOG,'|') = 0,COR_LOG,REPLACE(LEFT(COR_LOG,INSTR(COR_LOG,'|')),'|',''))");

// Accepts a real date or a text that LeData can read. NULL and anything unreadable become an empty
// text, which CarregaLancamento relies on to fall back to another date.
QString dataDaTela(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QDate d = v.metaType().id() == QMetaType::QDate ? v.toDate() : core::LeData(core::NuloParaVazio(v)).value_or(QDate());
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A NULL or unreadable amount is shown as a default Decimal with two places, not as a blank cell.
QString duasCasas(const QVariant& v) { return core::NumeroDoValor(v).value_or(core::Decimal()).formata(2); }

std::optional<qlonglong> codigoNumerico(const QString& codigo) { return core::InteiroDigitado(codigo); }

QString colunasDaParcelaSql() { return ColunasDaParcela().join(QLatin1Char(',')); }

} // namespace

// These are the columns copied at the load and compared again on saving, so a column taken out of
// this list can change elsewhere without being noticed. GravaLancamentoEditado selects the same
// list because its comparison looks the values up by name.
const QStringList& ColunasDaParcela()
{
    static const QStringList colunas {
        QStringLiteral("COR_STATUS"),   QStringLiteral("COR_LOJA"),    QStringLiteral("COR_EMI"),
        QStringLiteral("COR_MES"),      QStringLiteral("COR_VENC"),    QStringLiteral("COR_DTENTRADA"),
        QStringLiteral("COR_DATLANC"),  QStringLiteral("COR_DESC"),    QStringLiteral("COR_VALOR"),
        QStringLiteral("COR_NPARCELA"), QStringLiteral("COR_PARCELA"), QStringLiteral("COR_VARPAC"),
        QStringLiteral("COR_DOCUMENTO"), QStringLiteral("COR_OBS"),    QStringLiteral("COR_LOG"),
        QStringLiteral("COR_DOCT"),     QStringLiteral("COR_CLI"),     QStringLiteral("COR_NF"),
        QStringLiteral("COR_CCUSTO"),   QStringLiteral("COR_FISCAL"),  QStringLiteral("COR_PAG")};
    return colunas;
}

// A suggestion for the screen that reserves nothing: GravaLancamentoNovo lets the database number
// the rows. MAX over an empty table gives one row holding NULL, hence the "1"; a highest number of
// 120 gives "121".
QString CodigoProposto()
{
    const core::Registros r = cxLancamento().consulta(QStringLiteral("SELECT MAX(COR_ID) AS CODIGO FROM CONTAS_RECEBER"));
    const QVariant maximo = r.eof() ? QVariant() : r.campo(0);
    return maximo.isNull() ? QStringLiteral("1") : QString::number(maximo.toLongLong() + 1);
}

// Leads from any installment to the first of its launch. If 121, 122 and 123 are installments 1 to
// 3, the code 122 gives "121". The code comes back as typed when it is not a number, has no row,
// belongs to a single installment or has no first installment to be found.
QString CodigoDoLancamento(const QString& codigo)
{
    const auto id = codigoNumerico(codigo);
    if (!id)
        return codigo;
    core::Conexao& cx = cxLancamento();
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT COR_NPARCELA, COR_VALOR, COR_DATLANC, COR_NF, COR_DESC, COR_LOG, COR_DOCT, COR_CLI "
                       "FROM CONTAS_RECEBER WHERE COR_ID = ?"),
        {*id});
    if (r.eof() || r.campo(0).toLongLong() <= 1)
        return codigo;
    // <=> lets NULL match NULL, so launches with empty key columns are found too. Should two rows
    // qualify as the first installment, the lower COR_ID wins.
    const core::Registros primeira = cx.consulta(
        QStringLiteral("SELECT COR_ID FROM CONTAS_RECEBER WHERE COR_VALOR <=> ? AND COR_DATLANC <=> ? AND COR_NF <=> ? "
                       "AND COR_DESC <=> ? AND COR_LOG <=> ? AND COR_DOCT <=> ? AND COR_CLI <=> ? AND COR_PARCELA = 1 "
                       "ORDER BY COR_ID LIMIT 1"),
        {r.campo(1), r.campo(2), r.campo(3), r.campo(4), r.campo(5), r.campo(6), r.campo(7)});
    return primeira.eof() ? codigo : core::NuloParaVazio(primeira.campo(0));
}

LancamentoCarregado CarregaLancamento(const QString& codigo)
{
    LancamentoCarregado l;
    const auto id = codigoNumerico(codigo);
    if (!id)
        return l;
    core::Conexao& cx = cxLancamento();
    // 2. The row with its customer.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT COR_ID, COR_STATUS, COR_NPARCELA, COR_DTENTRADA, COR_DATLANC, COR_VENC, COR_NF, "
                       "COR_DESC, COR_VALOR, COR_VARPAC, COR_OBS, COR_DOCUMENTO, COR_DOCT, COR_CCUSTO, COR_FISCAL, "
                       "COR_LOG, COR_CLI, CLICOD, CLINOM, ")
            + colunasDaParcelaSql()
            + QStringLiteral(" FROM CONTAS_RECEBER, CLIENTES WHERE COR_CLI = CLICOD AND COR_ID = ? "
                             "AND COR_STATUS IN ('N','D','S')"),
        {*id});
    // The join drops a row whose customer is missing from CLIENTES, so such a launch also ends
    // here, with situacao as it was constructed.
    if (r.eof())
        return l;
    // A deleted launch reports its situation and nothing else; the fields and lists stay unfilled.
    if (r.texto(QStringLiteral("COR_STATUS")) == QLatin1String("D")) {
        l.situacao = LancamentoCarregado::Situacao::Excluido;
        return l;
    }
    l.situacao = LancamentoCarregado::Situacao::Carregado;
    // 3. The items stored under the code.
    const core::Registros itens = cx.consulta(
        QStringLiteral("SELECT prd_item, prd_cod, prd_desc, prd_unit, prd_qtd, prd_tot FROM PRODUTOS_CONTA_REC "
                       "WHERE prd_conta = ? AND SUBSTRING(COALESCE(prd_desc,''),1,8) <> 'Excluido' "
                       "ORDER BY CAST(prd_item AS UNSIGNED), prd_item"),
        {codigo.trimmed()});
    // The query hides items marked by ExcluiItem, and its COALESCE keeps those with a NULL
    // description, which <> alone would drop. Sorting by number puts item 10 after item 9.
    // GravaLancamentoNovo files items under the first installment's code, so that is the code to
    // load with.
    for (core::Registros i = itens; !i.eof(); i.proximo())
        l.itens.append({i.texto(0), i.texto(1) + QStringLiteral(" - ") + i.texto(2), i.texto(3), i.texto(4),
                        i.texto(5), QStringLiteral("X")});
    const QString nome = r.nulo(QStringLiteral("CLINOM")) ? QStringLiteral("Outros") : r.texto(QStringLiteral("CLINOM"));
    const QString parcelas =
        r.nulo(QStringLiteral("COR_NPARCELA")) ? QStringLiteral("1") : r.texto(QStringLiteral("COR_NPARCELA"));
    l.varias = r.campo(QStringLiteral("COR_NPARCELA")).toLongLong() > 1;
    // Filled in by both branches below. A launch of several whose rows are not found returns
    // before this runs, with preenchido not set here although situacao is already Carregado.
    const auto comuns = [&] {
        l.preenchido = true;
        l.vencimento = dataDaTela(r.campo(QStringLiteral("COR_VENC")));
        l.nf = r.texto(QStringLiteral("COR_NF"));
        l.descricao = r.texto(QStringLiteral("COR_DESC"));
        l.parcelas = parcelas;
        l.obs = r.texto(QStringLiteral("COR_OBS"));
        l.documento = r.texto(QStringLiteral("COR_DOCUMENTO"));
        l.tipoDocumento = r.texto(QStringLiteral("COR_DOCT"));
        l.centroCusto = r.texto(QStringLiteral("COR_CCUSTO"));
    };
    if (!l.varias) {
        // 5. One installment.
        comuns();
        l.entrada = dataDaTela(r.campo(QStringLiteral("COR_DTENTRADA")));
        // Rows without an entry date show the launch date instead.
        if (l.entrada.isEmpty())
            l.entrada = dataDaTela(r.campo(QStringLiteral("COR_DATLANC")));
        // A single installment shows its own amount, COR_VARPAC; the branch for several shows the
        // launch's total, COR_VALOR.
        l.valor = duasCasas(r.campo(QStringLiteral("COR_VARPAC")));
        l.credor = CodigoEmCinco(r.texto(QStringLiteral("CLICOD"))) + QStringLiteral(" - ") + nome;
        l.fiscal = r.texto(QStringLiteral("COR_FISCAL")) == QLatin1String("S");
        l.unica.id = *id;
        l.unica.recebida = r.texto(QStringLiteral("COR_STATUS")) == QLatin1String("S");
        // The copy to hand back when this row is edited; it has to hold the values as read, not as
        // formatted for the screen.
        l.unica.linha = core::ValoresDaLinha(r, ColunasDaParcela());
        return l;
    }
    // 4.1. The launch's rows, deleted ones too, the highest installment first.
    const core::Registros p = cx.consulta(
        QStringLiteral("SELECT COR_ID, ") + colunasDaParcelaSql()
            + QStringLiteral(" FROM CONTAS_RECEBER WHERE COR_DTENTRADA <=> ? AND COR_NF <=> ? AND COR_DATLANC <=> ? "
                             "AND COR_DESC <=> ? AND COR_NPARCELA <=> ? AND COR_VALOR <=> ? AND COR_CLI <=> ? "
                             "ORDER BY COR_PARCELA DESC, COR_ID DESC"),
        {r.campo(QStringLiteral("COR_DTENTRADA")), r.campo(QStringLiteral("COR_NF")),
         r.campo(QStringLiteral("COR_DATLANC")), r.campo(QStringLiteral("COR_DESC")),
         r.campo(QStringLiteral("COR_NPARCELA")), r.campo(QStringLiteral("COR_VALOR")),
         r.campo(QStringLiteral("COR_CLI"))});
    // 4.2.
    if (p.vazio())
        return l;
    // 4.3.
    comuns();
    l.entrada = dataDaTela(r.campo(QStringLiteral("COR_DTENTRADA")));
    l.valor = duasCasas(r.campo(QStringLiteral("COR_VALOR")));
    // Pads the code with zeros to five digits, 42 becoming "00042"; a longer code is kept whole.
    l.credor = r.texto(QStringLiteral("CLICOD")).rightJustified(5, u'0') + QStringLiteral(" - ") + nome;
    l.fiscal = p.texto(QStringLiteral("COR_FISCAL")) == QLatin1String("S");
    // 4.4. Ascending in the grid.
    for (core::Registros q = p; !q.eof(); q.proximo()) {
        ParcelaCarregada c;
        c.id = q.campo(QStringLiteral("COR_ID")).toLongLong();
        c.recebida = q.texto(QStringLiteral("COR_STATUS")) == QLatin1String("S");
        QString venc = dataDaTela(q.campo(QStringLiteral("COR_VENC")));
        // The marker is part of the cell's text, so code that reads the due date back from the
        // grid has to take it off.
        if (c.recebida)
            venc += QStringLiteral("#PG#");
        c.celulas = {RotuloParcela(q.campo(QStringLiteral("COR_PARCELA")).toInt(),
                                   q.campo(QStringLiteral("COR_NPARCELA")).toInt()),
                     venc, duasCasas(q.campo(QStringLiteral("COR_VARPAC"))), q.texto(QStringLiteral("COR_DOCUMENTO")),
                     QString::number(c.id)};
        c.linha = core::ValoresDaLinha(q, ColunasDaParcela());
        // Rows arrive as installments 3, 2, 1, and putting each in front leaves 1, 2, 3.
        l.grade.prepend(c);
    }
    // 4.5. Rows of the whole log that are not open.
    const core::Registros n = cx.consulta(
        QStringLiteral("SELECT COUNT(*) AS QTD FROM CONTAS_RECEBER WHERE COR_LOG = ? AND COR_STATUS <> 'N'"),
        {r.campo(QStringLiteral("COR_LOG"))});
    // One received or deleted row is enough: with three rows sharing the log and one at "S", the
    // count is 1 and the buttons are hidden.
    l.escondeBotoes = !n.eof() && n.campo(0).toLongLong() > 0;
    return l;
}

LancamentoGuardado LeLancamentoGuardado(const QString& codigo)
{
    LancamentoGuardado g;
    const auto id = codigoNumerico(codigo);
    if (!id)
        return g;
    core::Conexao& cx = cxLancamento();
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT COR_VALOR, COR_DATLANC, COR_NF, COR_DESC, COR_LOG, COR_DOCT, COR_CLI "
                       "FROM CONTAS_RECEBER WHERE COR_ID = ?"),
        {*id});
    if (r.eof())
        return g;
    g.existe = true;
    // The log goes last although it was selected fifth, because both queries below share this list
    // and put their log condition at the end.
    const QVariantList chave {r.campo(0), r.campo(1), r.campo(2), r.campo(3), r.campo(5), r.campo(6), r.campo(4)};
    const QString condicao = QStringLiteral(" FROM CONTAS_RECEBER WHERE COR_VALOR <=> ? AND COR_DATLANC <=> ? "
                                            "AND COR_NF <=> ? AND COR_DESC <=> ? AND COR_DOCT <=> ? AND COR_CLI <=> ? AND ");
    const core::Registros inteiras = cx.consulta(
        QStringLiteral("SELECT COR_PARCELA, CONCAT_WS('/',COR_PARCELA,COR_NPARCELA) AS ROTULO, COR_VENC, COR_VARPAC")
            + condicao + QStringLiteral("COR_LOG <=> ? ORDER BY COR_PARCELA, COR_ID"),
        chave);
    // Counts the rows found, so it can exceed the size of inteiras when two rows have the same
    // installment number.
    g.quantidade = inteiras.quantidade();
    for (core::Registros i = inteiras; !i.eof(); i.proximo()) {
        const int numero = i.campo(0).toInt();
        // Rows come ordered by COR_ID within a number, so the lowest one is kept and later
        // duplicates are passed over.
        if (!g.inteiras.contains(numero))
            g.inteiras.insert(numero, {i.texto(1), dataDaTela(i.campo(2)), duasCasas(i.campo(3))});
    }
    const core::Registros barra = cx.consulta(QStringLiteral("SELECT COR_ID, ") + colunasDaParcelaSql() + condicao
                                                  + LOG_ATE_A_BARRA + QStringLiteral(" = ? ORDER BY COR_PARCELA, COR_ID"),
                                              chave);
    // This second reading also takes in rows whose log has grown after a bar: a launch with the
    // log 'A' gets the rows with 'A' and with 'A|B', where the first reading gets just 'A'.
    for (core::Registros b = barra; !b.eof(); b.proximo()) {
        const int numero = b.campo(QStringLiteral("COR_PARCELA")).toInt();
        if (!g.ateABarra.contains(numero))
            g.ateABarra.insert(numero, {b.texto(QStringLiteral("COR_DOCUMENTO")),
                                        b.campo(QStringLiteral("COR_ID")).toLongLong(),
                                        core::ValoresDaLinha(b, ColunasDaParcela())});
    }
    return g;
}

int ProximoItem(const QString& conta, int maiorDaGrade)
{
    // Starts from the grid, whose items may not be stored yet, and also counts stored items marked
    // as deleted, so their numbers are not used again. With 3 as the grid's highest and a hidden
    // item 5 stored, the next is 6. A stored text that is not a number counts as 0.
    int maior = maiorDaGrade;
    const core::Registros r =
        cxLancamento().consulta(QStringLiteral("SELECT prd_item FROM PRODUTOS_CONTA_REC WHERE prd_conta = ?"),
                                {conta.trimmed()});
    for (core::Registros i = r; !i.eof(); i.proximo())
        maior = std::max(maior, int(core::InteiroDigitado(i.texto(0)).value_or(0)));
    return maior + 1;
}

void ExcluiItem(const QString& conta, const QString& item, const QString& descricao)
{
    // The row stays in the table and only its description changes. CarregaLancamento recognizes
    // the first eight characters, "Excluido", so this prefix and that query must change together.
    QString marcada = QStringLiteral("Excluido - ") + descricao;
    // The prefix adds 11 characters, so a description of 35 in a column of 40 would reach 46 and
    // is cut to 40. The cut falls at the end, leaving the prefix in place.
    const int largura = core::larguraDaColuna(QStringLiteral("PRODUTOS_CONTA_REC"), QStringLiteral("prd_desc"));
    if (largura > 0)
        marcada.truncate(largura);
    cxLancamento().executa(
        QStringLiteral("UPDATE PRODUTOS_CONTA_REC SET prd_desc = ? WHERE prd_conta = ? AND prd_item = ?"),
        {marcada, conta.trimmed(), item});
}

// Changes the amount, due date and document of one installment. The document is checked before
// anything is written, and GravaEdicao receives the loaded copy together with the write. The
// result replaces the caller's copy: with the old one, the next edit of this row would be compared
// against outdated values.
core::LinhaCarregada GravaParcelaEditada(const core::LinhaCarregada& carregada, qint64 id, const core::Decimal& valor,
                                         const QDate& vencimento, const QString& documento)
{
    core::VerificaValorGravavel(QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_DOCUMENTO"), documento,
                                QStringLiteral("Nº Documento"));
    core::Conexao& cx = cxLancamento();
    core::LinhaCarregada depois;
    core::GravaEdicao(cx, QStringLiteral("CONTAS_RECEBER"), carregada, QStringLiteral("COR_ID = ?"), {id}, [&] {
        cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_VARPAC = ?, COR_VENC = ?, COR_DOCUMENTO = ? "
                                  "WHERE COR_ID = ?"),
                   {valor.paraSql(2), vencimento.toString(QStringLiteral("yyyy-MM-dd")), documento, id});
        // Read back from the table, not put together from the arguments, so the copy holds the
        // values in the form in which the database returns them.
        const core::Registros r = cx.consulta(QStringLiteral("SELECT ") + colunasDaParcelaSql()
                                                  + QStringLiteral(" FROM CONTAS_RECEBER WHERE COR_ID = ?"),
                                              {id});
        if (!r.eof())
            depois = core::ValoresDaLinha(r, ColunasDaParcela());
    });
    return depois;
}

} // namespace finance::receivables

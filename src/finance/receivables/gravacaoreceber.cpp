/*
 * Writes a launch to CONTAS_RECEBER and its items to PRODUTOS_CONTA_REC, and takes the item
 * quantities from PRODUTOS, with one transaction per save. Texts are checked before the
 * transaction opens. A new launch inserts its rows, finds the number of the first and files the
 * items under it. An edit locks the stored rows, compares them with the copy taken at the load and
 * goes on only if nothing differs; it then replaces several rows or updates a single one. An
 * exception on the way leaves before t.commit(), so rows and stock stay together.
 */
#include "gravacaoreceber.h"

#include "lancamentoreceber.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/gravavel.h"
#include "core/inserevarios.h"
#include "core/registros.h"

namespace finance::receivables {
namespace {

core::Conexao& cxGravacao() { return core::CONEXAO_GERAL(); }

const QString TABELA_RECEBER = QStringLiteral("CONTAS_RECEBER");
// 'A|B|C' gives 'A', a log with no bar comes back whole, and NULL stays NULL. LOG_ATE_A_BARRA in
// lancamentoreceber.cpp is the same expression; keep the two alike, so that reading and saving
// agree on which rows belong together.
const QString CORTE_DO_LOG =
    QStringLiteral("IF(INSTR(COR_LOG,'|') = 0,COR_LOG,REPLACE(LEFT(COR_LOG,INSTR(COR_LOG,'|')),'|',''))");

// Position ties this list to valoresDaLinha: a column added here needs its value at the same place
// there.
const QStringList& colunasDaLinha()
{
    static const QStringList colunas {
        QStringLiteral("COR_EMI"),       QStringLiteral("COR_LOJA"),     QStringLiteral("COR_FISCAL"),
        QStringLiteral("COR_CCUSTO"),    QStringLiteral("COR_MES"),      QStringLiteral("COR_DATLANC"),
        QStringLiteral("COR_VENC"),      QStringLiteral("COR_DTENTRADA"), QStringLiteral("COR_DESC"),
        QStringLiteral("COR_VALOR"),     QStringLiteral("COR_NPARCELA"), QStringLiteral("COR_PARCELA"),
        QStringLiteral("COR_VARPAC"),    QStringLiteral("COR_DOCUMENTO"), QStringLiteral("COR_OBS"),
        QStringLiteral("COR_STATUS"),    QStringLiteral("COR_LOG"),      QStringLiteral("COR_DOCT"),
        QStringLiteral("COR_CLI"),       QStringLiteral("COR_NF")};
    return colunas;
}

QString dataSql(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// COR_VALOR repeats the launch's total in each row, while COR_VARPAC holds the installment's own
// amount: 300.00 in three equal parts gives three rows with 300.00 and 100.00, COR_NPARCELA 3 and
// COR_PARCELA 1 to 3. COR_MES comes from the due date, March 2024 becoming "03/24".
QVariantList valoresDaLinha(const LancamentoParaGravar& l, const ParcelaParaGravar& p, const QString& loja)
{
    return {l.empresa,
            loja,
            l.fiscal,
            l.centroCusto,
            p.vencimento.toString(QStringLiteral("MM/yy")),
            dataSql(l.hoje),
            dataSql(p.vencimento),
            dataSql(l.entrada),
            l.descricao,
            l.total.paraSql(2),
            l.quantidade,
            p.numero,
            p.valor.paraSql(2),
            p.documento,
            l.obs,
            QStringLiteral("N"),
            l.log,
            l.tipoDocumento,
            l.cliente,
            l.nf};
}

bool mesmoValorReceber(const QVariant& a, const QVariant& b)
{
    // NuloParaVazio makes NULL and an empty text look alike, so the null flags are compared too: a
    // column that went from NULL to '' counts as changed.
    return a.isNull() == b.isNull() && core::NuloParaVazio(a) == core::NuloParaVazio(b);
}

// The row read again matches what was loaded.
void confereComACarga(const core::Registros& r, const QHash<qint64, core::LinhaCarregada>& carregadas)
{
    const qint64 id = r.campo(QStringLiteral("COR_ID")).toLongLong();
    const auto c = carregadas.constFind(id);
    // A row that was not in the load, for instance one added since, counts as a change just like a
    // differing value.
    if (c == carregadas.constEnd())
        throw core::ErroRegistroAlterado(core::MensagemRegistroAlterado());
    for (qsizetype i = 0; i < c->colunas.size(); ++i)
        if (!mesmoValorReceber(r.campo(c->colunas[i]), c->valores.value(i)))
            throw core::ErroRegistroAlterado(core::MensagemRegistroAlterado());
}

void gravaItens(core::Conexao& cx, const QVector<ItemParaGravar>& itens, const QString& conta)
{
    // With no items the update below would end in an empty IN list, which is not valid SQL.
    if (itens.isEmpty())
        return;
    QList<QVariantList> linhas;
    for (const ItemParaGravar& i : itens)
        linhas.append({i.item, i.codigo, i.descricao, i.unitario, i.quantidade, i.total, conta});
    core::InsereVarios(cx, QStringLiteral("PRODUTOS_CONTA_REC"),
                       {QStringLiteral("prd_item"), QStringLiteral("prd_cod"), QStringLiteral("prd_desc"),
                        QStringLiteral("prd_unit"), QStringLiteral("prd_qtd"), QStringLiteral("prd_tot"),
                        QStringLiteral("prd_conta")},
                       linhas);
    // Each product's items' quantities together.
    QStringList ordem;
    QHash<QString, core::Decimal> baixas;
    // CASE stops at its first matching WHEN, so a product listed twice needs one summed entry: two
    // items of A with 2 and 3 take 5 from the stock. ordem keeps the codes in order of appearance,
    // as a QHash has no fixed order.
    for (const ItemParaGravar& i : itens) {
        if (!baixas.contains(i.codigo))
            ordem << i.codigo;
        baixas[i.codigo] += i.baixa;
    }
    // One statement for all products: PROD_ESTOQUE - CASE PROD_CODIGO WHEN ? THEN ? ... END.
    QString casos, lista;
    QVariantList valores, codigos;
    for (const QString& codigo : ordem) {
        casos += QStringLiteral(" WHEN ? THEN ?");
        valores << codigo << baixas.value(codigo).paraSql(3);
        lista += lista.isEmpty() ? QStringLiteral("?") : QStringLiteral(",?");
        codigos << codigo;
    }
    // Values are bound by position, the CASE pairs first and the IN list after them. For A with 5
    // and B with 1 the order is A, 5, B, 1, A, B.
    cx.executa(QStringLiteral("UPDATE PRODUTOS SET PROD_ESTOQUE = PROD_ESTOQUE - CASE PROD_CODIGO") + casos
                   + QStringLiteral(" ELSE 0 END WHERE PROD_CODIGO IN (") + lista + u')',
               valores + codigos);
}

// The rows: those with a row number keep it, the others get one from the database.
void insereParcelas(core::Conexao& cx, const LancamentoParaGravar& l, const QString& loja)
{
    // Two inserts are needed because the column lists differ: one names COR_ID, the other leaves
    // it to the database. Rows that keep their number must already be gone from the table, which
    // GravaLancamentoEditado sees to.
    QList<QVariantList> novas, comNumero;
    for (const ParcelaParaGravar& p : l.parcelas) {
        QVariantList v = valoresDaLinha(l, p, loja);
        if (p.id > 0) {
            v.prepend(p.id);
            comNumero.append(v);
        } else {
            novas.append(v);
        }
    }
    if (!comNumero.isEmpty())
        core::InsereVarios(cx, TABELA_RECEBER, QStringList {QStringLiteral("COR_ID")} + colunasDaLinha(), comNumero);
    if (!novas.isEmpty())
        core::InsereVarios(cx, TABELA_RECEBER, colunasDaLinha(), novas);
}

} // namespace

// Both save functions call this before opening their transaction, so a refused text stops the save
// with nothing written or locked.
void VerificaTextosDoLancamento(const LancamentoParaGravar& l)
{
    const auto verifica = [](const QString& coluna, const QString& valor, const QString& campo) {
        core::VerificaValorGravavel(TABELA_RECEBER, coluna, valor, campo);
    };
    verifica(QStringLiteral("COR_DESC"), l.descricao, QStringLiteral("Descrição"));
    verifica(QStringLiteral("COR_OBS"), l.obs, QStringLiteral("Observação"));
    verifica(QStringLiteral("COR_NF"), l.nf, QStringLiteral("Nº NF"));
    verifica(QStringLiteral("COR_CCUSTO"), l.centroCusto, QStringLiteral("Centro de Custo"));
    verifica(QStringLiteral("COR_DOCT"), l.tipoDocumento, QStringLiteral("Tipo Documento"));
    verifica(QStringLiteral("COR_EMI"), l.empresa, QStringLiteral("Empresa"));
    for (const ParcelaParaGravar& p : l.parcelas)
        verifica(QStringLiteral("COR_DOCUMENTO"), p.documento, QStringLiteral("Nº Documento"));
    for (const ItemParaGravar& i : l.itens) {
        core::VerificaValorGravavel(QStringLiteral("PRODUTOS_CONTA_REC"), QStringLiteral("prd_desc"), i.descricao,
                                    QStringLiteral("Descrição do item"));
        core::VerificaValorGravavel(QStringLiteral("PRODUTOS_CONTA_REC"), QStringLiteral("prd_cod"), i.codigo,
                                    QStringLiteral("Código do item"));
    }
}

bool ClienteExiste(qint64 codigo)
{
    return !cxGravacao().consulta(QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICOD = ?"), {codigo}).eof();
}

LinhaDoCodigo LeLinhaDoCodigo(const QString& codigo)
{
    // Stays with existe false when the code is not a number or has no row.
    LinhaDoCodigo l;
    const auto id = core::InteiroDigitado(codigo);
    if (!id)
        return l;
    const core::Registros r = cxGravacao().consulta(
        QStringLiteral("SELECT COR_STATUS, CAST(COR_DTENTRADA AS CHAR) FROM CONTAS_RECEBER WHERE COR_ID = ?"), {*id});
    if (r.eof())
        return l;
    l.existe = true;
    l.aberta = r.texto(0) == QLatin1String("N");
    // The date comes as text and is cut to its first ten characters, which drops a time part; text
    // that is no real date, such as 0000-00-00, gives an invalid QDate.
    l.entrada = QDate::fromString(r.texto(1).left(10), QStringLiteral("yyyy-MM-dd"));
    return l;
}

qint64 GravaLancamentoNovo(const LancamentoParaGravar& l)
{
    VerificaTextosDoLancamento(l);
    core::Conexao& cx = cxGravacao();
    qint64 primeira = 0;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // The rows this transaction can see above this number are its own.
        const qint64 antes = cx.consulta(QStringLiteral("SELECT COALESCE(MAX(COR_ID),0) FROM CONTAS_RECEBER"))
                                 .campo(0)
                                 .toLongLong();
        LancamentoParaGravar semNumeros = l;
        // Row numbers that came with the launch are dropped, so insereParcelas lets the database
        // number each row. The launch needs at least one installment, since its own number is read
        // from the rows inserted.
        for (ParcelaParaGravar& p : semNumeros.parcelas)
            p.id = 0;
        insereParcelas(cx, semNumeros, QStringLiteral("1"));
        // With 120 as the highest number before, three installments might become 121, 122 and 123,
        // and 121 is returned. The log and the customer narrow the search to this launch, and the
        // items can be stored only once this number is known.
        primeira = cx.consulta(QStringLiteral("SELECT MIN(COR_ID) FROM CONTAS_RECEBER WHERE COR_ID > ? AND COR_LOG = ? "
                                              "AND COR_CLI = ?"),
                               {antes, l.log, l.cliente})
                       .campo(0)
                       .toLongLong();
        gravaItens(cx, l.itens, QString::number(primeira));
        t.commit();
    });
    return primeira;
}

void GravaLancamentoEditado(const LancamentoParaGravar& l, qint64 codigo,
                            const QHash<qint64, core::LinhaCarregada>& carregadas, const QString& sufixoAlteracao)
{
    VerificaTextosDoLancamento(l);
    core::Conexao& cx = cxGravacao();
    const QString colunas = QStringLiteral("COR_ID, ") + ColunasDaParcela().join(QLatin1Char(','));
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // FOR UPDATE holds the row until the transaction ends, so it can't change between the
        // comparison and the write.
        const core::Registros r = cx.consultaDecisiva(
            QStringLiteral("SELECT ") + colunas + QStringLiteral(", ") + CORTE_DO_LOG
                + QStringLiteral(" AS LOG_CORTADO FROM CONTAS_RECEBER WHERE COR_ID = ? FOR UPDATE"),
            {codigo});
        if (r.eof())
            throw core::ErroRegistroAlterado(core::MensagemRegistroAlterado());
        confereComACarga(r, carregadas);
        // The key is taken from the stored row, not from l, whose edited fields might no longer
        // find the launch. The <=> operator matches NULL with NULL, so a launch without COR_NF is
        // still found.
        const QVariantList chave {r.campo(QStringLiteral("COR_VALOR")), r.campo(QStringLiteral("COR_DATLANC")),
                                  r.campo(QStringLiteral("COR_NF")),    r.campo(QStringLiteral("COR_DESC")),
                                  r.campo(QStringLiteral("COR_DOCT")),  r.campo(QStringLiteral("COR_CLI"))};
        const QString condicao = QStringLiteral(" FROM CONTAS_RECEBER WHERE COR_VALOR <=> ? AND COR_DATLANC <=> ? "
                                                "AND COR_NF <=> ? AND COR_DESC <=> ? AND COR_DOCT <=> ? "
                                                "AND COR_CLI <=> ? AND ");
        const QString firma = l.empresa;
        if (l.parcelas.size() > 1) {
            // Several: the launch's rows (log up to its first bar) as loaded, then rewritten.
            const core::Registros linhas = cx.consultaDecisiva(
                QStringLiteral("SELECT ") + colunas + condicao + CORTE_DO_LOG + QStringLiteral(" <=> ? FOR UPDATE"),
                chave + QVariantList {r.campo(QStringLiteral("LOG_CORTADO"))});
            QSet<qint64> achadas;
            for (core::Registros q = linhas; !q.eof(); q.proximo()) {
                confereComACarga(q, carregadas);
                achadas.insert(q.campo(QStringLiteral("COR_ID")).toLongLong());
            }
            // An installment that was loaded but is no longer among these rows was deleted or
            // altered elsewhere, and writing it again would bring it back.
            for (const ParcelaParaGravar& p : l.parcelas)
                if (p.id > 0 && !achadas.contains(p.id) && carregadas.contains(p.id))
                    throw core::ErroRegistroAlterado(core::MensagemRegistroAlterado());
            // Deleting first frees the numbers. With 50, 51 and 52 stored, and 50, 51 and a new
            // installment in l, the three rows go, 50 and 51 return under their numbers and the
            // new one gets its number from the database.
            for (qint64 id : achadas)
                cx.executa(QStringLiteral("DELETE FROM CONTAS_RECEBER WHERE COR_ID = ?"), {id});
            insereParcelas(cx, l, firma);
        } else {
            // One: the launch's other rows (whole log) removed, the code row rewritten.
            if (r.campo(QStringLiteral("COR_NPARCELA")).toLongLong() > 1) {
                // Reached when a launch of several installments shrinks to one. Each extra row is
                // compared before its delete; a difference found midway throws, and the earlier
                // deletes are not committed.
                const core::Registros outras = cx.consultaDecisiva(
                    QStringLiteral("SELECT ") + colunas + condicao + QStringLiteral("COR_LOG <=> ? AND COR_ID <> ? FOR UPDATE"),
                    chave + QVariantList {r.campo(QStringLiteral("COR_LOG")), codigo});
                for (core::Registros q = outras; !q.eof(); q.proximo()) {
                    confereComACarga(q, carregadas);
                    cx.executa(QStringLiteral("DELETE FROM CONTAS_RECEBER WHERE COR_ID = ?"),
                               {q.campo(QStringLiteral("COR_ID"))});
                }
            }
            const ParcelaParaGravar& p = l.parcelas.value(0);
            // COR_VALOR and COR_VARPAC both get the total, as a single installment is the whole
            // amount. COALESCE is there because CONCAT with a NULL gives NULL, which would lose
            // the suffix.
            cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_MES = ?, COR_EMI = ?, COR_VENC = ?, "
                                      "COR_DTENTRADA = ?, COR_DESC = ?, COR_VALOR = ?, COR_NPARCELA = 1, "
                                      "COR_DATLANC = ?, COR_PARCELA = 1, COR_VARPAC = ?, COR_DOCUMENTO = ?, "
                                      "COR_OBS = ?, COR_STATUS = 'N', COR_LOG = CONCAT(COALESCE(COR_LOG,''), ?), "
                                      "COR_DOCT = ?, COR_CLI = ?, COR_NF = ?, COR_CCUSTO = ?, COR_LOJA = ?, "
                                      "COR_FISCAL = ? WHERE COR_ID = ?"),
                       {p.vencimento.toString(QStringLiteral("MM/yy")), firma, dataSql(p.vencimento),
                        dataSql(l.entrada), l.descricao, l.total.paraSql(2), dataSql(l.hoje), l.total.paraSql(2),
                        p.documento, l.obs, sufixoAlteracao, l.tipoDocumento, l.cliente, l.nf, l.centroCusto, firma,
                        l.fiscal, codigo});
        }
        // l.itens must hold just the items not yet stored; one passed again would be inserted
        // again and taken from the stock twice.
        gravaItens(cx, l.itens, QString::number(codigo));
        t.commit();
    });
}

} // namespace finance::receivables

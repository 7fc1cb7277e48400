/*
 * Works on the CONTAS_RECEBER rows of a note from both ends: it posts them when the note is
 * authorised and moves them to CONTAS_EXCLUIDAS_BACKUP when it is cancelled. The posting settles
 * the sales CFOPs with the user, works out the total and the installments, and only then opens the
 * transaction that writes. The move first compares the columns of the two tables, then locks,
 * copies and deletes the rows in one transaction. The paths meet in COR_NF and COR_EMI: the
 * posting writes the pair the move searches by. Helpers report trouble by throwing core::Erro,
 * which both public functions turn into a warning.
 */
#include "receberautorizadanotafisc.h"

#include "vetoresnotafisc.h"

#include "nfe/transmission/secoesnfe.h"

#include "core/arquivos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/contasexcluidas.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <limits>

namespace nfe_legacy::transmission {
namespace {

using platform::Icon;

const QString TITULO_RECEBER_NOTAFISC = QStringLiteral("Atenção");
// The move's SQL spells this table and the backup out literally, while the column lookups, the
// inserts of the posting and the messages use the constants: a rename has to touch both.
const QString TABELA_RECEBER_NOTAFISC = QStringLiteral("CONTAS_RECEBER");
const QString TABELA_BACKUP_NOTAFISC = QStringLiteral("CONTAS_EXCLUIDAS_BACKUP");

// ---- The move of a cancelled note's receivables --------------------------------------------

struct ColunaReceberNotaFisc {
    QString nome;
    bool gerada = false;   // computed by the server: never written
};

// Reads the columns from information_schema in table order, for the current database only. A table
// that does not exist gives an empty list, not an error.
QList<ColunaReceberNotaFisc> colunasDaTabelaReceber(core::Conexao& cx, const QString& tabela)
{
    QList<ColunaReceberNotaFisc> colunas;
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT COLUMN_NAME, EXTRA FROM information_schema.COLUMNS "
                                                        "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? "
                                                        "ORDER BY ORDINAL_POSITION"),
                                         {tabela});
         !r.eof(); r.proximo()) {
        const QString extra = r.texto(1).toUpper();
        colunas.append({r.texto(0), extra.contains(u"GENERATED") || extra.contains(u"VIRTUAL")
                                        || extra.contains(u"PERSISTENT") || extra.contains(u"STORED")});
    }
    return colunas;
}

// Column names come from the schema at run time, so they are quoted in case one is a reserved
// word.
QString citadaReceber(const QString& coluna) { return u'`' + coluna + u'`'; }

// Which columns of the receivables go to the backup, and which of them it
// cannot hold: the rows then move only when those hold nothing but their
// default (a column added to CONTAS_RECEBER after the backup was made and
// never filled for them).
struct CopiaReceberNotaFisc {
    QStringList copiadas;
    QStringList faltam;
};

// Matches the two tables by column name, ignoring case, so their column order may differ. A
// generated column of the backup cannot be written and counts as absent there.
CopiaReceberNotaFisc copiaReceber(core::Conexao& cx)
{
    QSet<QString> guardaveis;
    for (const ColunaReceberNotaFisc& c : colunasDaTabelaReceber(cx, TABELA_BACKUP_NOTAFISC))
        if (!c.gerada)
            guardaveis.insert(c.nome.toUpper());
    CopiaReceberNotaFisc copia;
    for (const ColunaReceberNotaFisc& c : colunasDaTabelaReceber(cx, TABELA_RECEBER_NOTAFISC)) {
        // A generated column of CONTAS_RECEBER is still copied when the backup has an ordinary
        // column of that name. Without one it is left out and does not block the move, since its
        // value is computed from other columns.
        if (guardaveis.contains(c.nome.toUpper()))
            copia.copiadas << c.nome;
        else if (!c.gerada)
            copia.faltam << c.nome;
    }
    // With no shared column the INSERT would have an empty column list; this also stops the move
    // when either table has no columns to read.
    if (copia.copiadas.isEmpty())
        throw core::Erro(QStringLiteral("A tabela %1 não tem as colunas de %2.")
                             .arg(TABELA_BACKUP_NOTAFISC, TABELA_RECEBER_NOTAFISC));
    return copia;
}

// Runs inside the caller's transaction and never commits: a throw from here must reach the caller,
// so that the copy and the delete are undone together.
void moveReceberNaTransacao(core::Conexao& cx, const CopiaReceberNotaFisc& copia, const QString& emitente,
                            const QString& codigoNota)
{
    // Shared by the locking read, the copy and the delete, so that the three address the same
    // rows. Its two placeholders take the values of chave in this order.
    const QString condicao = QStringLiteral(" FROM CONTAS_RECEBER WHERE COR_NF = ? AND COR_EMI = ?");
    const QVariantList chave {codigoNota, emitente};

    // The note's rows, locked until the end; and whether a column the backup lacks holds anything.
    QString leitura = QStringLiteral("SELECT COR_ID, COR_LOJA");
    // Adds one 0 or 1 per missing column, 1 when the row's value differs from the column's
    // default. The null-safe <=> makes NULL against a NULL default count as equal, where = would
    // give NULL.
    for (const QString& f : copia.faltam)
        leitura += QStringLiteral(", NOT (%1 <=> DEFAULT(%1))").arg(citadaReceber(f));
    core::Registros linhas = cx.consultaDecisiva(leitura + condicao + QStringLiteral(" FOR UPDATE"), chave);
    QStringList preenchidas;
    qint64 quantas = 0, maiorDaNota = 0;
    QList<QPair<qint64, QString>> daNota;
    for (; !linhas.eof(); linhas.proximo()) {
        ++quantas;
        const qint64 id = linhas.campo(0).toLongLong();
        // The highest code of the note is needed below, so that a new code cannot land on one that
        // another row of the same note keeps.
        maiorDaNota = std::max(maiorDaNota, id);
        daNota.append({id, linhas.texto(1)});
        // The flags start at field 2, after COR_ID and COR_LOJA: faltam[0] is field 2, faltam[1]
        // is field 3. A column filled in several rows is named once in the message.
        for (qsizetype i = 0; i < copia.faltam.size(); ++i)
            if (linhas.campo(int(i) + 2).toLongLong() != 0 && !preenchidas.contains(copia.faltam[i]))
                preenchidas << copia.faltam[i];
    }
    // A note without receivables is a successful move, so the caller still commits and answers
    // true.
    if (quantas == 0)
        return;
    // Checked before anything is written: copying without these columns and then deleting the rows
    // would lose their values.
    if (!preenchidas.isEmpty())
        throw core::Erro(QStringLiteral("A tabela %1 não tem %2 de %3, preenchida nessas contas.")
                             .arg(TABELA_BACKUP_NOTAFISC,
                                  (preenchidas.size() == 1 ? QStringLiteral("a coluna ") : QStringLiteral("as colunas "))
                                      + preenchidas.join(QStringLiteral(", ")),
                                  TABELA_RECEBER_NOTAFISC));

    // A code the backup already keeps (a code CONTAS_RECEBER gave again after an earlier
    // move) goes in under a new one: the rows kept before stay as they were.
    const bool comLoja = copia.copiadas.contains(QStringLiteral("COR_LOJA"), Qt::CaseInsensitive);
    // Stays empty unless a code clashes; COR_ID is then copied like the other columns.
    QString casos;
    QVariantList valoresCasos;
    if (copia.copiadas.contains(QStringLiteral("COR_ID"), Qt::CaseInsensitive)) {
        // The codes of this note the backup already has. When the backup has no COR_LOJA, rows are
        // matched by COR_ID alone and the second half of each pair is the same constant on both
        // sides.
        QSet<QPair<qint64, QString>> guardadas;
        for (core::Registros r = cx.consultaDecisiva(
                 QStringLiteral("SELECT b.COR_ID, %1 FROM CONTAS_EXCLUIDAS_BACKUP b JOIN CONTAS_RECEBER c ON b.COR_ID "
                                "= c.COR_ID%2 WHERE c.COR_NF = ? AND c.COR_EMI = ? FOR UPDATE")
                     .arg(comLoja ? QStringLiteral("b.COR_LOJA") : QStringLiteral("''"),
                          comLoja ? QStringLiteral(" AND b.COR_LOJA = c.COR_LOJA") : QString()),
                 chave);
             !r.eof(); r.proximo())
            guardadas.insert({r.campo(0).toLongLong(), r.texto(1)});
        if (!guardadas.isEmpty()) {
            // New codes start above both the backup's highest and the note's highest. With rows 40
            // and 41 and a backup that ends at 40, row 40 becomes 42: counting from the backup
            // alone would give 41, which the other row keeps. MAX without GROUP BY gives one row
            // even on an empty table, so the field is read without an eof test.
            qint64 proximo = std::max(maiorDaNota, cx.consultaDecisiva(QStringLiteral(
                                                                          "SELECT COALESCE(MAX(COR_ID), 0) FROM "
                                                                          "CONTAS_EXCLUIDAS_BACKUP FOR UPDATE"))
                                                       .campo(0)
                                                       .toLongLong());
            for (const auto& [id, loja] : std::as_const(daNota)) {
                // A row without a clash gets no WHEN and keeps its code through the ELSE of the
                // CASE.
                if (!guardadas.contains({id, comLoja ? loja : QString()}))
                    continue;
                casos += comLoja ? QStringLiteral(" WHEN COR_ID = ? AND COR_LOJA = ? THEN ?")
                                 : QStringLiteral(" WHEN COR_ID = ? THEN ?");
                // Values are appended in the order of the placeholders in the WHEN just added:
                // code, COR_LOJA when it is compared, new code.
                valoresCasos << id;
                if (comLoja)
                    valoresCasos << loja;
                valoresCasos << ++proximo;
            }
        }
    }
    // Both lists are filled in the same pass, so each target column faces its own source in the
    // INSERT.
    QStringList destino, origem;
    for (const QString& c : copia.copiadas) {
        destino << citadaReceber(c);
        // Only COR_ID can be replaced by an expression; for one clash it reads CASE WHEN COR_ID =
        // ? AND COR_LOJA = ? THEN ? ELSE COR_ID END.
        origem << (!casos.isEmpty() && c.compare(QStringLiteral("COR_ID"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("CASE") + casos + QStringLiteral(" ELSE COR_ID END")
                       : citadaReceber(c));
    }
    // The CASE stands in the SELECT list, before the WHERE, so its values have to be bound ahead
    // of the note's key.
    const qint64 copiadas = cx.executa(QStringLiteral("INSERT INTO CONTAS_EXCLUIDAS_BACKUP (") + destino.join(u',')
                                           + QStringLiteral(") SELECT ") + origem.join(u',') + condicao,
                                       valoresCasos + chave);
    // Must follow the copy, which reads its rows from CONTAS_RECEBER.
    const qint64 apagadas = cx.executa(QStringLiteral("DELETE") + condicao, chave);
    // Both counts must equal the rows locked at the start; any difference throws before the
    // caller's commit, so nothing is deleted without its copy.
    if (copiadas != quantas || apagadas != quantas)
        throw core::Erro(QStringLiteral("%1 conta(s) da nota, %2 copiada(s), %3 apagada(s).")
                             .arg(quantas)
                             .arg(copiadas)
                             .arg(apagadas));
}

// ---- The receivables posted at authorisation ------------------------------------------------

// The columns every row of a note takes, and those of each row, in that order.
const QStringList& colunasLancamentoNotaFisc()
{
    // Thirty names matched by position: COR_ID, then the 23 values of comunsLancamentoNotaFisc
    // (COR_LOJA to COR_EMI), then the 6 of each row (COR_MES to COR_VARPAC). A column added or
    // moved here needs the same change in those lists.
    static const QStringList colunas {
        QStringLiteral("COR_ID"),        QStringLiteral("COR_LOJA"),      QStringLiteral("COR_CLI"),
        QStringLiteral("COR_DESC"),      QStringLiteral("COR_NF"),        QStringLiteral("COR_VALOR"),
        QStringLiteral("COR_DATLANC"),   QStringLiteral("COR_DTENTRADA"), QStringLiteral("COR_DATLANC_BOL"),
        QStringLiteral("COR_PAG"),       QStringLiteral("COR_DATDOC"),    QStringLiteral("COR_VALLIQ"),
        QStringLiteral("COR_TARIFA"),    QStringLiteral("COR_QTD_RES"),   QStringLiteral("COR_DESCONTO"),
        QStringLiteral("COR_ACRESC"),    QStringLiteral("COR_OBS"),       QStringLiteral("COR_LOG"),
        QStringLiteral("COR_DOCT"),      QStringLiteral("COR_FORMA_PAG"), QStringLiteral("COR_IMPORT"),
        QStringLiteral("COR_STATUS"),    QStringLiteral("COR_FISCAL"),    QStringLiteral("COR_EMI"),
        QStringLiteral("COR_MES"),       QStringLiteral("COR_VENC"),      QStringLiteral("COR_NPARCELA"),
        QStringLiteral("COR_PARCELA"),   QStringLiteral("COR_DOCUMENTO"), QStringLiteral("COR_VARPAC")};
    return colunas;
}

// LancaContasReceberNota: the columns common to the note's rows, after COR_ID.
QVariantList comunsLancamentoNotaFisc(const NotaNFe& nota, const core::Decimal& valor, const QDate& hoje)
{
    const QString serie = nota[QStringLiteral("NFE_SERIE")], numero = nota[QStringLiteral("NFE_NUMERO")];
    const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
    const QString zero = QStringLiteral("0.00");
    // The order is that of colunasLancamentoNotaFisc from COR_LOJA to COR_EMI. COR_VALOR takes the
    // value of the whole note in each row; the installment's own value goes to COR_VARPAC. Series
    // 1 and number 1234 are described as SERIE 001 NUMERO 000001234.
    return {QStringLiteral("1"),
            nota[QStringLiteral("NFE_DESTINATARIO")],
            QStringLiteral("NOTA FISCAL ELETRONICA SERIE ") + serie.rightJustified(3, u'0')
                + QStringLiteral(" NUMERO ") + numero.rightJustified(9, u'0'),
            nota.codigo(),
            valor.paraSql(2),
            dia,
            dia,
            QStringLiteral("0000-00-00"),
            QStringLiteral("0000-00-00"),
            QStringLiteral("0000-00-00 00:00:00"),
            zero,
            zero,
            zero,
            zero,
            zero,
            QString(),
            QString(),
            QString(),
            QString(),
            QStringLiteral("N"),
            QStringLiteral("N"),
            QStringLiteral("S"),
            nota[QStringLiteral("NFE_EMITENTE")]};
}

// One future CONTAS_RECEBER row, as parcelasNotaFisc hands it over: sorted, numbered and with its
// services already added.
struct ParcelaNotaFisc {
    QDate vencimento;
    QString documento;   // DUP_NUMERO, or the number and "/1"
    QString parcela;     // the installment number
    core::Decimal valor;
};

// The note's installments (DUPLICATA_NFE), by installment number; each value with its share of the services.
QList<ParcelaNotaFisc> parcelasNotaFisc(core::Conexao& cx, const NotaNFe& nota, const core::Decimal& servicos)
{
    QList<ParcelaNotaFisc> parcelas;
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT DUP_NUMERO, DUP_VENC, CAST(DUP_VALOR AS DECIMAL(25,3)) FROM DUPLICATA_NFE "
                            "WHERE DUP_NFE = ? AND DUP_EMITENTE = ?"),
             {nota.codigo(), nota[QStringLiteral("NFE_EMITENTE")]});
         !r.eof(); r.proximo()) {
        ParcelaNotaFisc p;
        p.documento = r.texto(0);
        // Takes what follows the first slash: 1234/2 gives 2, and a number without a slash gives
        // an empty text, replaced after the sort.
        p.parcela = p.documento.section(u'/', 1);
        const std::optional<QDate> venc = core::LeData(r.texto(1));
        // A due date that cannot be read stops the whole posting, since the row's COR_VENC and
        // COR_MES are both made from it.
        if (!venc || !venc->isValid())
            throw core::Erro(QStringLiteral("A duplicata %1 tem o vencimento \"%2\", que não é uma data.")
                                 .arg(p.documento, r.texto(1)));
        p.vencimento = *venc;
        p.valor = core::NumeroDoValor(r.campo(2)).value_or(core::Decimal());
        parcelas.append(p);
    }
    // The sort key. Text that is not a whole number gets the largest value, which puts it last and
    // also marks it for renumbering below.
    const auto numeroDa = [](const ParcelaNotaFisc& p) {
        bool ok = false;
        const qlonglong n = p.parcela.trimmed().toLongLong(&ok);
        return ok ? n : std::numeric_limits<qlonglong>::max();
    };
    // Compares numbers, not text, so 10 comes after 2. The stable sort leaves installments without
    // a number in the order they were read.
    std::stable_sort(parcelas.begin(), parcelas.end(),
                     [&](const ParcelaNotaFisc& a, const ParcelaNotaFisc& b) { return numeroDa(a) < numeroDa(b); });
    const int n = int(parcelas.size());
    for (int i = 0; i < n; ++i) {
        ParcelaNotaFisc& p = parcelas[i];
        // An installment without a number takes its position: after 1 and 2, the third becomes 3.
        // The document text is left as stored.
        if (numeroDa(p) == std::numeric_limits<qlonglong>::max())
            p.parcela = QString::number(i + 1);
        // The services are split equally, whatever the size of each installment: 100.00 over four
        // adds 25.00 to each. Rounding to cents is left to the caller. Without installments the
        // loop does not run, so there is no division by zero.
        p.valor = p.valor + servicos / core::Decimal(n);
    }
    return parcelas;
}

// S: the service products of the call the note came from.
core::Decimal servicosDoChamadoNotaFisc(core::Conexao& cx, const NotaNFe& nota)
{
    // A note that did not come from a call has no services to add, and the query is skipped.
    const QString chamado = nota[QStringLiteral("NFE_OSRELACIONADA")].trimmed();
    if (chamado.isEmpty())
        return {};
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT CAST(COALESCE(SUM(C.PRODCH_TOTAL), 0) AS DECIMAL(25,3)) FROM PRODUTOS_CHAMADO C "
                       "JOIN PRODUTOS P ON P.PROD_CODIGO = C.PRODCH_PROD WHERE C.PRODCH_CHAMADO = ? "
                       "AND P.PROD_SERVICO = 'S'"),
        {chamado});
    return r.eof() ? core::Decimal() : core::NumeroDoValor(r.campo(0)).value_or(core::Decimal());
}

// COR_MES as month and two-digit year: a day in March 2025 gives 03/25.
QString mesLancamentoNotaFisc(const QDate& d) { return d.toString(QStringLiteral("MM/yy")); }

} // namespace

void LancaContasReceberNotaFisc(QWidget* pai, const NotaNFe& nota, const DadosNFeControle& dados)
{
    // Posting is opt-in: after trimming, only a capital S goes on, and a missing setting ends here
    // without a message.
    if (core::LeChaveConfig(core::caminhoLocal(core::ini().ARQUIVO_CONFIG), QStringLiteral("NFE_LANCA_CONTAS_RECEBER:"))
            .trimmed()
        != QLatin1String("S"))
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    try {
        // The sales CFOPs; an item's CFOP missing from them is asked about once.
        QSet<QString> vendas;
        for (core::Registros r = cx.consulta(QStringLiteral("SELECT CFOP FROM CFOP_NOTA")); !r.eof(); r.proximo())
            vendas.insert(r.texto(0));
        // The warning does not end the posting: with an empty list, each different CFOP of the
        // items is simply asked about below.
        if (vendas.isEmpty())
            platform::aviso(pai, QStringLiteral("Nenhum CFOP de venda cadastrado"), Icon::Critical,
                            TITULO_RECEBER_NOTAFISC);
        QStringList novos;
        for (int i = 0; i < dados.itens(); ++i) {
            const QString cfop = dados.det(5, i);
            if (vendas.contains(cfop))
                continue;
            // Refusing a single CFOP gives up the receivables of the whole note. Nothing has been
            // written yet, not even the CFOPs accepted for earlier items, and no transaction is
            // open while the question waits.
            if (!platform::perguntaSimNao(
                    pai,
                    QStringLiteral("CFOP da nota '") + nota[QStringLiteral("NFE_NUMERO")] + QStringLiteral("' é '")
                        + cfop
                        + QStringLiteral("' e esse CFOP não está cadastrado como CFOP de venda. Deseja cadastrar "
                                         "esse CFOP e inserir esse registro no contas a receber ?"),
                    TITULO_RECEBER_NOTAFISC, platform::Button::No, Icon::Question))
                return;
            // Kept for the transaction below; adding it to vendas as well spares a second question
            // when a later item has the same CFOP.
            novos << cfop;
            vendas.insert(cfop);
        }

        // The note's value: its total (which holds its ST) and the call's services.
        const core::Decimal servicos = servicosDoChamadoNotaFisc(cx, nota);
        // Position 13 of the totals array is read as the note's total; text that is not a number
        // falls back to a default Decimal instead of stopping the posting.
        const core::Decimal vNF = core::Decimal::leSql(dados.VETOR_TOTAL.value(13).trimmed()).value_or(core::Decimal());
        const core::Decimal valor = (vNF + servicos).arredonda(2);
        const QDate hoje = platform::hoje();
        const QVariantList comuns = comunsLancamentoNotaFisc(nota, valor, hoje);

        QList<QVariantList> porLinha;
        const QList<ParcelaNotaFisc> parcelas = parcelasNotaFisc(cx, nota, servicos);
        if (parcelas.isEmpty()) {
            // A note without installments gets one row, 1 of 1, with the full value. COR_MES is
            // the month of posting, not of the due date: posted on 10 March, the row is due on 9
            // April and still says March.
            porLinha.append({mesLancamentoNotaFisc(hoje), hoje.addDays(30).toString(QStringLiteral("yyyy-MM-dd")),
                             QStringLiteral("1"), QStringLiteral("1"),
                             nota[QStringLiteral("NFE_NUMERO")] + QStringLiteral("/1"), valor.paraSql(2)});
        } else {
            const QString n = QString::number(parcelas.size());
            // Here COR_MES follows each due date. The six values keep the order COR_MES, COR_VENC,
            // COR_NPARCELA, COR_PARCELA, COR_DOCUMENTO, COR_VARPAC, as in the single row above.
            for (const ParcelaNotaFisc& p : parcelas)
                porLinha.append({mesLancamentoNotaFisc(p.vencimento), p.vencimento.toString(QStringLiteral("yyyy-MM-dd")),
                                 n, p.parcela, p.documento, p.valor.arredonda(2).paraSql(2)});
        }

        // The CFOPs accepted and every row of the note, or nothing.
        core::EmTransacaoDeNovoCodigo(cx, [&](core::Transacao& t) {
            // Where the CFOP is already a key, for instance because another user registered it
            // after the list was read, the update rewrites the same value instead of failing.
            for (const QString& cfop : std::as_const(novos))
                cx.executa(QStringLiteral("INSERT INTO CFOP_NOTA (CFOP) VALUES (?) ON DUPLICATE KEY UPDATE CFOP = "
                                          "VALUES(CFOP)"),
                           {cfop});
            // The code handed in is that of the first row and the others follow it: code 500 with
            // three installments gives 500, 501 and 502.
            core::GravaComNovoCodigo(cx, TABELA_RECEBER_NOTAFISC, QStringLiteral("COR_ID"), [&](const QString& codigo) {
                const qlonglong primeiro = codigo.toLongLong();
                QList<QVariantList> linhas;
                linhas.reserve(porLinha.size());
                for (qsizetype i = 0; i < porLinha.size(); ++i)
                    linhas.append(QVariantList {primeiro + i} + comuns + porLinha[i]);
                core::InsereVarios(cx, TABELA_RECEBER_NOTAFISC, colunasLancamentoNotaFisc(), linhas);
            });
            t.commit();
        });
    } catch (const core::Erro& e) {
        // The authorisation stands whatever happens here, so the message says that only the
        // receivables are missing.
        platform::aviso(pai,
                        QStringLiteral("A nota %1 está autorizada, mas as suas contas a receber não foram lançadas.\r\n")
                                .arg(nota.codigo())
                            + e.texto(),
                        Icon::Critical, TITULO_RECEBER_NOTAFISC);
    }
}

bool MoveContasReceberNotaFisc(QWidget* pai, const QString& emitente, const QString& codigoNota)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    try {
        // Comes before the column comparison, which needs the backup to exist, and before the
        // transaction, which the creation would otherwise commit.
        core::CriaContasExcluidasBackup(cx);
        const CopiaReceberNotaFisc copia = copiaReceber(cx);
        core::EmTransacao(cx, [&](core::Transacao& t) {
            moveReceberNaTransacao(cx, copia, emitente, codigoNota);
            t.commit();
        });
        return true;
    } catch (const core::Erro& e) {
        // Reached with the transaction not committed, which is why the message can say the rows
        // are still in CONTAS_RECEBER.
        platform::aviso(pai,
                        QStringLiteral("As contas a receber da nota %1 não foram movidas para %2 e continuam em %3.\r\n")
                                .arg(codigoNota, TABELA_BACKUP_NOTAFISC, TABELA_RECEBER_NOTAFISC)
                            + e.texto(),
                        Icon::Critical, TITULO_RECEBER_NOTAFISC);
        return false;
    }
}

} // namespace nfe_legacy::transmission

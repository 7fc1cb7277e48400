/*
 * Fills a workstation's rows of CONTAS_TMP with a forecast and reads them back for the grid and
 * the print. A run deletes the old rows, copies the bills that pass the filters and, for open
 * bills, projects the recurring plan over the period, collecting everything in one list before the
 * insert. The two reading functions return what the last committed run left for that terminal, so
 * PreparaPrevisao has to come first. A zero CNT_COD marks a projected row, and the readers leave
 * those out.
 */
#include "previsaopagar.h"

#include "mensalpagar.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/extenso.h"
#include "core/globais.h"
#include "core/inserevarios.h"

#include <QSet>

namespace finance::payables {
namespace {

// Both places that build a row list their values in exactly this order, sixteen of them. A column
// added or moved here has to change in the bill copy and in the plan projection as well.
const QStringList& colunasPrevisao()
{
    static const QStringList c {
        QStringLiteral("CNT_TERMINAL"), QStringLiteral("CNT_COD"),      QStringLiteral("CNT_DOCUMENTO"),
        QStringLiteral("CNT_VENC"),     QStringLiteral("CNT_PAG"),      QStringLiteral("CNT_DESC"),
        QStringLiteral("CNT_VALOR"),    QStringLiteral("CNT_NPARCELA"), QStringLiteral("CNT_PARCELA"),
        QStringLiteral("CNT_OBS"),      QStringLiteral("CNT_VARPAC"),   QStringLiteral("CNT_DOCT"),
        QStringLiteral("CNT_STATUS"),   QStringLiteral("CNT_CREDOR"),   QStringLiteral("CNT_ACRESCIMO"),
        QStringLiteral("CNT_DESCONTO")};
    return c;
}

QString sqlDaDataPrevisao(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A missing or zero date is written as MySQL's zero date rather than as an empty text. The same
// text form serves as half of the key that matches plan dates with existing bills.
QString dataDaLinhaPrevisao(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? sqlDaDataPrevisao(d) : QStringLiteral("0000-00-00");
}

QString contemPrevisao(const QString& texto) { return QStringLiteral("%") + core::escapaLike(texto) + QStringLiteral("%"); }

// The plan's monthly bills expected in the period and not yet in CONTAS.
void projetaPlano(core::Conexao& cx, const FiltroPrevisao& f, const QString& terminal, QList<QVariantList>& linhas)
{
    QString sql = QStringLiteral("SELECT PCM_COD, PCM_DIA, PCM_DESC, PCM_OBS, PCM_FOR, PCM_VALOR FROM CAD_CONTAS");
    QVariantList valores;
    // Just one of the two filters reaches the plan: with a description given, the supplier's name
    // is not looked at. The firm, account and cost centre filters do not apply to plan entries.
    if (!f.descricao.isEmpty()) {
        sql += QStringLiteral(" WHERE PCM_DESC LIKE ?") + core::ClausulaEscape();
        valores << contemPrevisao(f.descricao);
    } else if (!f.credor.isEmpty()) {
        sql += QStringLiteral(" INNER JOIN FORNECEDORES ON FORCOD = PCM_FOR WHERE FORFAN LIKE ?") + core::ClausulaEscape();
        valores << contemPrevisao(f.credor);
    }
    sql += QStringLiteral(" ORDER BY PCM_CONTROLE");
    const core::Registros plano = cx.consulta(sql, valores);
    if (plano.vazio())
        return;
    // Keys of the monthly bills already in CONTAS, of any status or firm: due date, a control
    // character as separator, description. A projected bill is dropped only when both parts match
    // exactly, so the description has to be built by DescricaoMensalPagar.
    QSet<QString> existentes;
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT CON_VENC, CON_DESC FROM CONTAS WHERE CON_DOCT = "
                                                        "'Mensal' AND CON_VENC >= ? AND CON_VENC <= ?"),
                                         {sqlDaDataPrevisao(f.inicio), sqlDaDataPrevisao(f.fim)});
         !r.eof(); r.proximo())
        existentes.insert(dataDaLinhaPrevisao(r.campo(0)) + QChar(0x1F) + r.texto(1));
    // The box 03/25 gives month 3 and the two-digit year 25. A month outside 1 to 12 makes the
    // loop below skip every plan entry.
    const int mesInicial = f.mes.left(2).toInt();
    const int anoInicial = f.mes.mid(3, 2).toInt();
    for (core::Registros p = plano; !p.eof(); p.proximo()) {
        const int diaPlano = p.campo(1).toInt();
        if (diaPlano < 0 || diaPlano > 31 || mesInicial < 1 || mesInicial > 12)
            continue;
        const QString descricao = DescricaoMensalPagar(p.texto(0), p.texto(2));
        const QString valor = core::Decimal::deDouble(p.campo(5).toDouble()).paraSql(2);
        int mes = mesInicial, ano = anoInicial;
        // One date a month from the month box on, until the first after the end.
        for (int passo = 0; passo < 1200; ++passo) {
            // The day starts again from the plan on each pass, so a day altered by the call cannot
            // carry into the next month. Nothing else in the loop moves mes and ano, so the walk
            // relies on the call to advance them. The date comes back through the shared
            // VENCIMENTO_PARCELA, which must be read before anything else sets it.
            int dia = diaPlano;
            core::MontaDataVencimento(dia, mes, ano);
            const std::optional<QDate> venc = core::LeData(core::VENCIMENTO_PARCELA());
            if (!venc || *venc > f.fim)
                break;
            // With a period from 15/03, an entry of day 10 passes over 10/03 and is first listed
            // on 10/04.
            if (*venc < f.inicio)
                continue;
            const QString vencSql = sqlDaDataPrevisao(*venc);
            if (existentes.contains(vencSql + QChar(0x1F) + descricao))
                continue;
            // The zero in the second place is CNT_COD, as there is no bill behind the row. With no
            // discount or surcharge, the plan's value serves as both CNT_VALOR and CNT_VARPAC.
            linhas.append({terminal, 0, QString(), vencSql, QStringLiteral("0000-00-00"), descricao, valor, 0, 0,
                           p.texto(3), valor, QStringLiteral("Mensal"), QStringLiteral("M"), p.campo(4).toLongLong(),
                           QStringLiteral("0.00"), QStringLiteral("0.00")});
        }
    }
}

// Ends inside the WHERE with one placeholder, so the callers add just their order and the
// terminal.
const QString LEITURA_PREVISAO = QStringLiteral(
    "SELECT CONTAS_TMP.*, CONCAT(FORCOD, ' - ', FORFAN) AS CREDOR, CONCAT(CNT_PARCELA, ' / ', CNT_NPARCELA) AS PARC "
    "FROM CONTAS_TMP INNER JOIN FORNECEDORES ON FORCOD = CNT_CREDOR WHERE CNT_TERMINAL = ? AND CNT_COD <> 0 ");

} // namespace

void PreparaPrevisao(core::Conexao& cx, const FiltroPrevisao& f, const QString& terminal)
{
    QString sql = QStringLiteral(
        "SELECT CON_ID, CON_DOCUMENTO, CON_VENC, CON_PAG, CON_DESC, CON_VALOR, CON_NPARCELA, CON_PARCELA, CON_OBS, "
        "CON_VARPAC, CON_DESCONTO, CON_ACRESC, CON_DOCT, CON_STATUS, CON_CREDOR FROM CONTAS INNER JOIN FORNECEDORES ON "
        "CON_CREDOR = FORCOD WHERE CON_STATUS = ?");
    // From here on, each condition and its value are added together, because the placeholders are
    // filled by position.
    QVariantList valores {f.pagas ? QStringLiteral("S") : QStringLiteral("N")};
    if (!f.empresa.isEmpty()) {
        sql += QStringLiteral(" AND CON_LOJA = ?");
        valores << f.empresa;
    }
    sql += f.pagas ? QStringLiteral(" AND CON_PAG >= ? AND CON_PAG <= ?") : QStringLiteral(" AND CON_VENC >= ? AND CON_VENC <= ?");
    valores << sqlDaDataPrevisao(f.inicio) << sqlDaDataPrevisao(f.fim);
    if (!f.credor.isEmpty()) {
        sql += QStringLiteral(" AND FORFAN LIKE ?") + core::ClausulaEscape();
        valores << contemPrevisao(f.credor);
    }
    if (f.pagas && !f.conta.isEmpty()) {
        sql += QStringLiteral(" AND CON_FORMA_PAG = ?");
        valores << f.conta;
    }
    if (!f.descricao.isEmpty()) {
        sql += QStringLiteral(" AND CON_DESC LIKE ?") + core::ClausulaEscape();
        valores << contemPrevisao(f.descricao);
    }
    if (!f.centro.isEmpty()) {
        sql += QStringLiteral(" AND CON_CCUSTO = ?");
        valores << f.centro;
    }
    sql += f.pagas ? QStringLiteral(" ORDER BY CON_PAG, CON_ID") : QStringLiteral(" ORDER BY CON_VENC, CON_ID");

    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            // Deleting inside the same transaction as the insert means the old rows and the new
            // ones change over together at the commit. A run that finds nothing still leaves the
            // terminal's rows empty.
            cx.executa(QStringLiteral("DELETE FROM CONTAS_TMP WHERE CNT_TERMINAL = ?"), {terminal});
            QList<QVariantList> linhas;
            for (core::Registros r = cx.consulta(sql, valores); !r.eof(); r.proximo()) {
                const core::Decimal varpac = core::Decimal::deDouble(r.campo(9).toDouble());
                const core::Decimal desconto = core::Decimal::deDouble(r.campo(10).toDouble());
                const core::Decimal acrescimo = core::Decimal::deDouble(r.campo(11).toDouble());
                // CNT_VARPAC receives the net amount: 100.00 less a discount of 5.00 plus a
                // surcharge of 2.00 is stored as 97.00. The query reads the discount before the
                // surcharge, but the table's column list has them the other way round, hence the
                // swapped order at the end.
                linhas.append({terminal, r.campo(0).toLongLong(), r.texto(1), dataDaLinhaPrevisao(r.campo(2)),
                               dataDaLinhaPrevisao(r.campo(3)), r.texto(4),
                               core::Decimal::deDouble(r.campo(5).toDouble()).paraSql(2), r.campo(6).toLongLong(),
                               r.campo(7).toLongLong(), r.texto(8), (varpac - desconto + acrescimo).paraSql(2),
                               r.texto(12), r.texto(13), r.campo(14).toLongLong(), acrescimo.paraSql(2),
                               desconto.paraSql(2)});
            }
            if (!f.pagas)
                projetaPlano(cx, f, terminal, linhas);
            if (!linhas.isEmpty())
                core::InsereVarios(cx, QStringLiteral("CONTAS_TMP"), colunasPrevisao(), linhas);
            t.commit();
        },
        core::Isolamento::LeituraConfirmada);
}

core::Registros LinhasDaPrevisao(core::Conexao& cx, const QString& terminal)
{
    return cx.consulta(LEITURA_PREVISAO + QStringLiteral("ORDER BY CNT_VENC DESC, CNT_ID"), {terminal});
}

core::Registros LinhasDaImpressaoPrevisao(core::Conexao& cx, const QString& terminal)
{
    return cx.consulta(LEITURA_PREVISAO + QStringLiteral("ORDER BY CNT_VENC, CNT_ID"), {terminal});
}

} // namespace finance::payables

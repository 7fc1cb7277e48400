/*
 * Writes a month's charges for the active monthly generators in one pass. It takes the lock, reads
 * the generators and the codes already charged for the month, builds one row for each code left,
 * and inserts the rows together before the commit. The lock has to come before the read of the
 * charged codes, since that read decides who is skipped.
 */
#include "mensalreceber.h"

#include "estadoreceber.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/extenso.h"
#include "core/globais.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "core/trava.h"

#include <QSet>

namespace finance::receivables {

int IncluiContasMensais(core::Conexao& cx, const QString& mes, const QString& loja, const QString& operador,
                        const QDateTime& agora)
{
    // Each statement sees what was committed before it: once the lock is
    // taken, the charges another workstation wrote under it are seen.
    core::Transacao t(cx, core::Isolamento::LeituraConfirmada);
    core::TravaAteFimDaTransacao(cx, QStringLiteral("receber_mensal"));
    const core::Registros geradores = cx.consulta(QStringLiteral(
        "SELECT GER_COD, GER_FANTASIA, GER_OBS, GER_VEN_MEN, GER_DEP_B, GER_FRETE, GER_VAL_MENSALIDADE FROM GERADOR "
        "WHERE GER_FORMA_PAG = 'M' AND GER_STATUS = 'A'"));
    QSet<QString> cobrados;
    const core::Registros doMes = cx.consultaDecisiva(
        QStringLiteral("SELECT DISTINCT COR_CLI FROM CONTAS_RECEBER WHERE COR_MES = ?"), {mes});
    for (const auto& l : doMes.linhas())
        cobrados.insert(core::NuloParaVazio(l[0]).trimmed());
    const QString carimbo = agora.date().toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ')
                            + agora.time().toString(QStringLiteral("HH:mm:ss"));
    QList<QVariantList> linhas;
    for (const auto& g : geradores.linhas()) {
        const QString codigo = core::NuloParaVazio(g[0]).trimmed();
        if (codigo.isEmpty() || cobrados.contains(codigo))
            continue;
        // The code joins the set at once, so one that comes up twice in the generator list still
        // gets a single charge.
        cobrados.insert(codigo);
        int dia = g[3].toInt();
        int m = mes.left(2).toInt();
        int a = mes.right(2).toInt();
        // The due date is read back from core::VENCIMENTO_PARCELA() below, so this call must run
        // before the generator's row is built. A mes of "03/25" passes month 3 and year 25.
        core::MontaDataVencimento(dia, m, a);
        // An amount that does not read as a number counts as zero in the sum.
        const core::Decimal valor = core::NumeroDoValor(g[5]).value_or(core::Decimal())
                                    + core::NumeroDoValor(g[6]).value_or(core::Decimal());
        // The values stand in the order of the column names given to InsereVarios; a change to one
        // list needs the same change in the other.
        linhas.append({mes,
                       core::FormataDataSql(core::VENCIMENTO_PARCELA()),
                       QStringLiteral("Mens. - ") + core::NuloParaVazio(g[1]),
                       core::NuloParaVazio(g[2]),
                       codigo,
                       QStringLiteral("N"),
                       QStringLiteral("CAD. MENSA ") + codigo.rightJustified(5, u' ') + QLatin1Char(' ')
                           + operador.rightJustified(3, u' ') + carimbo,
                       core::NuloParaVazio(g[4]) == QLatin1String("BO") ? QStringLiteral("Boleto")
                                                                         : QStringLiteral("Mensal"),
                       valor.paraSql(2),
                       valor.paraSql(2),
                       loja});
    }
    if (!linhas.isEmpty())
        core::InsereVarios(cx, QStringLiteral("CONTAS_RECEBER"),
                           {"COR_MES", "COR_VENC", "COR_DESC", "COR_OBS", "COR_CLI", "COR_STATUS", "COR_LOG", "COR_DOCT",
                            "COR_VALOR", "COR_VARPAC", "COR_LOJA"},
                           linhas);
    // With no rows to insert, the commit still ends the transaction and, with it, the lock.
    t.commit();
    return int(linhas.size());
}

} // namespace finance::receivables

/*
 * Deletes a payables launch by marking its open installments, all inside one transaction that
 * holds the payables lock. The installment's CON_LOG decides how its companions are found: alone
 * by code, by a shared log, or through the group's links in CONTAS_INTERMED. The candidates are
 * then narrowed to the rows still open, which are locked before anything is written. The outcome
 * is kept in a variable outside the transaction's lambda, so each way out of the lambda has to set
 * it first.
 */
#include "exclusaopagar.h"

#include "lancamentopagar.h"

#include "core/conexao.h"
#include "core/registros.h"
#include "core/trava.h"

#include <QStringList>
#include <QVariantList>

namespace finance::payables {
namespace {

const QString PREFIXO_EXCLUSAO_PAGAR = QStringLiteral("COD INTERMED - ");

// Gives the markers of an IN list, so 3 gives "?,?,?". The number has to equal the count of values
// bound for that list.
QString marcadoresExclusaoPagar(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(u',');
}

QStringList primeiraColunaExclusaoPagar(core::Registros r)
{
    QStringList l;
    for (; !r.eof(); r.proximo())
        l << r.texto(0);
    return l;
}

} // namespace

ExclusaoPagar ExcluiContaPagar(core::Conexao& cx, const QString& codigo, bool comPagas, const QDateTime& agora)
{
    ExclusaoPagar feito = ExclusaoPagar::NaoEncontrada;
    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            // Taken before the first read, so that the lookup, the choice of installments and the
            // writes run under the same lock that ExcluiPlano takes.
            core::TravaAteFimDaTransacao(cx, QString::fromLatin1(TRAVA_CONTAS_PAGAR));
            const core::Registros linha = cx.consulta(
                QStringLiteral("SELECT CON_LOG FROM CONTAS WHERE CON_ID = ? FOR UPDATE"), {codigo});
            if (linha.eof()) {
                feito = ExclusaoPagar::NaoEncontrada;
                return;
            }
            const QString log = linha.texto(0);
            const bool agrupada = log.startsWith(PREFIXO_EXCLUSAO_PAGAR);
            // The group is what follows the first "- ": in "COD INTERMED - 57" that mark is at
            // position 13, so the text from 15 on gives "57".
            const QString grupo = agrupada ? log.mid(log.indexOf(QLatin1String("- ")) + 2).trimmed() : QString();
            // The installments of the launch.
            QStringList candidatas;
            if (log.isEmpty()) {
                candidatas << codigo;
            } else if (comPagas && agrupada) {
                candidatas = primeiraColunaExclusaoPagar(cx.consulta(
                    QStringLiteral("SELECT COD_CONTA FROM CONTAS_INTERMED WHERE COD_GRUPO = ?"), {grupo}));
                if (candidatas.size() == 1) {
                    feito = ExclusaoPagar::Paga;
                    return;
                }
            } else {
                candidatas = primeiraColunaExclusaoPagar(
                    cx.consulta(QStringLiteral("SELECT CON_ID FROM CONTAS WHERE CON_LOG = ?"), {log}));
            }
            // Those still open, held until the commit: one paid meanwhile by
            // another workstation stays paid and linked.
            QStringList abertas;
            if (!candidatas.isEmpty())
                abertas = primeiraColunaExclusaoPagar(
                    cx.consulta(QStringLiteral("SELECT CON_ID FROM CONTAS WHERE CON_STATUS = 'N' AND CON_ID IN (")
                                    + marcadoresExclusaoPagar(candidatas.size())
                                    + QStringLiteral(") ORDER BY CON_ID FOR UPDATE"),
                                QVariantList(candidatas.cbegin(), candidatas.cend())));
            // With nothing open there is nothing to write: a single paid row among the candidates
            // answers Paga, and candidates that are neither open nor paid answer Excluida.
            if (abertas.isEmpty()) {
                // Nothing open: a paid launch is not deleted.
                const bool paga = !primeiraColunaExclusaoPagar(
                                       cx.consulta(QStringLiteral("SELECT CON_ID FROM CONTAS WHERE CON_STATUS = 'S' "
                                                                  "AND CON_ID IN (")
                                                       + marcadoresExclusaoPagar(candidatas.size())
                                                       + QStringLiteral(")"),
                                                   QVariantList(candidatas.cbegin(), candidatas.cend())))
                                       .isEmpty();
                feito = paga ? ExclusaoPagar::Paga : ExclusaoPagar::Excluida;
                return;
            }
            const QVariantList codigos(abertas.cbegin(), abertas.cend());
            // The stamp is bound first because its marker comes before the IN list. CON_STATUS is
            // tested again so that the update can touch open rows only.
            cx.executa(QStringLiteral("UPDATE CONTAS SET CON_STATUS = 'E', CON_OBS = ? WHERE CON_STATUS = 'N' AND "
                                      "CON_ID IN (")
                           + marcadoresExclusaoPagar(abertas.size()) + QStringLiteral(")"),
                       QVariantList {CarimboExclusaoPagar(agora)} + codigos);
            // Only the links of the rows just marked are removed, so paid installments stay in the
            // group. A log that is filled but has no group prefix leaves CONTAS_INTERMED alone.
            if (agrupada)
                cx.executa(QStringLiteral("DELETE FROM CONTAS_INTERMED WHERE COD_GRUPO = ? AND COD_CONTA IN (")
                               + marcadoresExclusaoPagar(abertas.size()) + QStringLiteral(")"),
                           QVariantList {grupo} + codigos);
            else if (log.isEmpty())
                cx.executa(QStringLiteral("DELETE FROM CONTAS_INTERMED WHERE COD_CONTA = ?"), {codigo});
            // Reached only after both writes; the earlier returns leave without a commit, having
            // changed nothing.
            t.commit();
            feito = ExclusaoPagar::Excluida;
        },
        core::Isolamento::LeituraConfirmada);
    return feito;
}

} // namespace finance::payables

/*
 * Creates the bills of one month from the monthly plans in CAD_CONTAS. GeraContasMensais takes the
 * lock shared with the launch save, reads which plans already have a bill and which bills were
 * deleted, then goes through the plans and inserts the remaining ones together. A plan that lacks
 * what a bill needs is named in puladas; one already billed or whose bill was deleted is passed
 * over silently. The bill's description and CON_LOG carry the plan code, and later runs read it
 * back from there, so their layout must not change.
 */
#include "mensalpagar.h"

#include "lancamentopagar.h"
#include "listaspagar.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/extenso.h"
#include "core/globais.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "core/trava.h"

#include <QDate>
#include <QSet>

namespace finance::payables {
namespace {

// Eleven characters long, so the plan code starts at position 12 of CON_LOG, where the query on
// the deleted bills reads it.
const QString PREFIXO_LOG_MENSAL = QStringLiteral("CAD. MENS. ");

// What makes a kept deleted bill the same as the one about to be written.
QString chaveExcluidaMensal(const QString& venc, const QString& desc, const QString& valor, const QString& varpac,
                            const QString& codigoLog, const QString& credor)
{
    // The separator is a control character not found in ordinary text; it keeps "1" with "23"
    // apart from "12" with "3".
    return QStringList {venc, desc, valor, varpac, codigoLog, credor}.join(QChar(0x1F));
}

// Brings plan and stored values to the same text, 150 becoming "150.00", so that the keys of
// deleted bills can be compared as strings.
QString valorMensal(const QVariant& v)
{
    return core::Decimal::deDouble(v.toDouble()).paraSql(2);
}

} // namespace

// Plan 7 gives "  7 - Aluguel". The month's query takes the first four characters, "  7 ", and ABS
// turns them into 7; this works for codes of up to four digits.
QString DescricaoMensalPagar(const QString& codigo, const QString& descricao)
{
    return codigo.trimmed().rightJustified(3, u' ') + QStringLiteral(" - ") + descricao;
}

ContasMensais GeraContasMensais(core::Conexao& cx, const QString& mes, const QString& operador, const QDateTime& agora)
{
    // mes has the form MM/yy: "03/24" gives month 3 and year 24.
    const int numeroMes = mes.left(2).toInt();
    const int ano = mes.mid(3, 2).toInt();
    ContasMensais feito;
    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            feito = {};
            // The same lock as GravaLancamentoPagar. A second run for the month waits for the
            // first and then finds its bills instead of creating them twice.
            core::TravaAteFimDaTransacao(cx, QString::fromLatin1(TRAVA_CONTAS_PAGAR));
            // The plan codes that have a bill of the month.
            QSet<qlonglong> comConta;
            for (core::Registros r = cx.consulta(
                     QStringLiteral("SELECT DISTINCT ABS(LEFT(CON_DESC, 4)) FROM CONTAS WHERE CON_MES = ? AND "
                                    "CON_DOCT = 'Mensal'"),
                     {mes});
                 !r.eof(); r.proximo())
                comConta.insert(r.campo(0).toLongLong());
            // The deleted bills kept for the month.
            QSet<QString> excluidas;
            for (core::Registros r = cx.consulta(
                     QStringLiteral("SELECT CON_VENC, CON_DESC, CON_VALOR, CON_VARPAC, SUBSTRING(CON_LOG, 12, 5), "
                                    "CON_CREDOR FROM CONTAS_PAGAR_EXCLUIDAS WHERE CON_MES = ? AND CON_DOCT = "
                                    "'Mensal' AND CON_STATUS = 'N' AND CON_LOG LIKE 'CAD. MENS. %'"),
                     {mes});
                 !r.eof(); r.proximo())
                excluidas.insert(chaveExcluidaMensal(r.campo(0).toDate().toString(QStringLiteral("yyyy-MM-dd")),
                                                     r.texto(1), valorMensal(r.campo(2)), valorMensal(r.campo(3)),
                                                     r.texto(4), r.texto(5)));
            // The end of CON_LOG, the same for all bills of the run: for plan 7 and operator 2 the
            // whole text is "CAD. MENS.     7   2 05/03/24 14:07:09".
            const QString log2 = QStringLiteral(" ") + operador.trimmed().rightJustified(3, u' ') + QStringLiteral(" ")
                + agora.date().toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" ")
                + agora.time().toString(QStringLiteral("HH:mm:ss"));
            QList<QVariantList> linhas;
            for (core::Registros p = cx.consulta(QStringLiteral(
                     "SELECT PCM_COD, PCM_EMP, PCM_OBS, PCM_FOR, PCM_DIA, PCM_VALOR, PCM_DESC FROM CAD_CONTAS "
                     "ORDER BY PCM_CONTROLE"));
                 !p.eof(); p.proximo()) {
                // Compared as a number, because the set was filled from the number read out of
                // CON_DESC, without padding.
                const qlonglong codigo = p.campo(0).toLongLong();
                const QString textoCodigo = QString::number(codigo);
                // 1.
                if (comConta.contains(codigo))
                    continue;
                const int dia = p.campo(4).toInt();
                const qlonglong credor = p.campo(3).toLongLong();
                const QString valor = valorMensal(p.campo(5));
                const QString descricao = DescricaoMensalPagar(textoCodigo, p.texto(6));
                // A bill needs a supplier, a value other than zero and a day from 0 to 31. The
                // plan is reported by code and description and the others go on.
                if (credor <= 0 || core::Decimal::deDouble(p.campo(5).toDouble()).ehZero() || dia < 0 || dia > 31) {
                    feito.puladas << textoCodigo + QStringLiteral(" - ") + p.texto(6);
                    continue;
                }
                // 2.
                int d = dia, m = numeroMes, a = ano;
                // The due date is not returned but read from core::VENCIMENTO_PARCELA on the next
                // line, so nothing that sets it may come between. d, m and a are copies, so the
                // next plan starts again from the month asked for.
                core::MontaDataVencimento(d, m, a);
                const std::optional<QDate> venc = core::LeData(core::VENCIMENTO_PARCELA());
                if (!venc) {
                    feito.puladas << textoCodigo + QStringLiteral(" - ") + p.texto(6);
                    continue;
                }
                const QString vencSql = venc->toString(QStringLiteral("yyyy-MM-dd"));
                // Five wide, matching the five characters the query cuts from the deleted bills'
                // CON_LOG; another width would make no key match and bring deleted bills back.
                const QString codigoLog = textoCodigo.rightJustified(5, u' ');
                // 3.
                if (excluidas.contains(chaveExcluidaMensal(vencSql, descricao, valor, valor, codigoLog,
                                                           QString::number(credor))))
                    continue;
                // 4.
                linhas.append({mes, CodigoDoItem(p.texto(1)), vencSql, descricao, p.texto(2), credor,
                               QStringLiteral("N"), PREFIXO_LOG_MENSAL + codigoLog + log2, QStringLiteral("Mensal"),
                               valor, valor});
                // Marks the code as billed, so a second plan with the same code creates no other
                // bill in this run.
                comConta.insert(codigo);
            }
            // The columns follow the order of the values appended above; the plan's value goes to
            // both CON_VALOR and CON_VARPAC. With nothing to create, the insert is left out and
            // criadas is zero.
            if (!linhas.isEmpty())
                core::InsereVarios(cx, QStringLiteral("CONTAS"),
                                   {QStringLiteral("CON_MES"), QStringLiteral("CON_LOJA"), QStringLiteral("CON_VENC"),
                                    QStringLiteral("CON_DESC"), QStringLiteral("CON_OBS"), QStringLiteral("CON_CREDOR"),
                                    QStringLiteral("CON_STATUS"), QStringLiteral("CON_LOG"), QStringLiteral("CON_DOCT"),
                                    QStringLiteral("CON_VALOR"), QStringLiteral("CON_VARPAC")},
                                   linhas);
            feito.criadas = int(linhas.size());
            t.commit();
        },
        core::Isolamento::LeituraConfirmada);
    return feito;
}

} // namespace finance::payables

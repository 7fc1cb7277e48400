/*
 * Reminds a technician who has closed no call for a while. AvisaTecnicoOcioso takes the current
 * time, asks TecnicoOcioso and shows a single reused pop-up. An operator is watched when he has a
 * row in TEMPO_ESPERA, and RegistraEsperaTecnico stamps that row so that the wait starts again.
 */
#include "ocioso.h"

#include "frmnotify.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/sessao.h"
#include "platform/relogio.h"

#include <QApplication>
#include <QPointer>

namespace helpdesk {
namespace {

core::Conexao& cxOcioso() { return core::CONEXAO_GERAL(); }

// The pointer turns null by itself when the pop-up is destroyed, which tells AvisaTecnicoOcioso to
// create another.
QPointer<FrmNotify>& popupOcioso()
{
    static QPointer<FrmNotify> p;
    return p;
}

} // namespace

QString& MENSAGEM_AVISO()
{
    static QString m;
    return m;
}

// At 10:20 the limit is 10:05. At 00:10 it would be 23:55 of the day before; since the queries
// compare today's date and the time separately, it becomes 00:00:00.
QTime LimiteOcioso(const QDateTime& agora)
{
    const QDateTime limite = agora.addSecs(-15 * 60);
    return limite.date() < agora.date() ? QTime(0, 0, 0) : limite.time();
}

// Each query can end the check early: not watched, a recent closing, a recent dismissal. Only when
// none does is the operator idle.
bool TecnicoOcioso(const QString& numeroOperador, const QDateTime& agora)
{
    const auto numero = numeroOperador.trimmed();
    core::Conexao& cx = cxOcioso();
    if (cx.consulta(QStringLiteral("SELECT TMCOD FROM TEMPO_ESPERA WHERE TMCODOP = ?"), {numero}).eof())
        return false;
    const core::Registros op =
        cx.consulta(QStringLiteral("SELECT SHNOM FROM SENHA_ABERTURA WHERE SHNROPER = ?"), {numero});
    const QString nome = op.eof() ? QString() : op.texto(0);
    const QString hoje = agora.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString limite = LimiteOcioso(agora).toString(QStringLiteral("hh:mm:ss"));
    // Times are compared as text, which works because hh:mm:ss has a fixed width. A closing
    // exactly at the limit still counts.
    if (!cx.consulta(QStringLiteral("SELECT CH_CODIGO FROM CHAMADOS WHERE CH_STATUS = 'F' AND CH_TECNICO = ? "
                                    "AND CH_DATAFECHAMENTO = ? AND RIGHT(CAST(CH_DATFIMTRAB AS CHAR), 8) >= ? LIMIT 1"),
                     {nome, hoje, limite})
             .eof())
        return false;
    if (!cx.consulta(QStringLiteral("SELECT TMCOD FROM TEMPO_ESPERA WHERE TMCODOP = ? "
                                    "AND LEFT(CAST(TMTEMP AS CHAR), 10) = ? AND RIGHT(CAST(TMTEMP AS CHAR), 8) >= ? LIMIT 1"),
                     {numero, hoje, limite})
             .eof())
        return false;
    return true;
}

void RegistraEsperaTecnico(const QString& numeroOperador, const QDateTime& agora)
{
    const QString numero = numeroOperador.trimmed();
    const QString quando = agora.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    core::Conexao& cx = cxOcioso();
    const QString atualiza = QStringLiteral("UPDATE TEMPO_ESPERA SET TMTEMP = ? WHERE TMCODOP = ?");
    if (cx.executa(atualiza, {quando, numero}) > 0)
        return;
    // No row changed: the row is missing (or already holds this moment). The
    // check and the insert run under the code's lock, so two dismissals of
    // the same operator leave one row.
    core::GravaComNovoCodigo(cx, QStringLiteral("TEMPO_ESPERA"), QStringLiteral("TMCOD"), [&](const QString& codigo) {
        // Looked up again because another station may have inserted the row since the update
        // above.
        if (!cx.consulta(QStringLiteral("SELECT TMCOD FROM TEMPO_ESPERA WHERE TMCODOP = ?"), {numero}).eof()) {
            cx.executa(atualiza, {quando, numero});
            return;
        }
        cx.executa(QStringLiteral("INSERT INTO TEMPO_ESPERA (TMCOD, TMCODOP, TMTEMP) VALUES (?, ?, ?)"),
                   {codigo, numero, quando});
    });
}

void AvisaTecnicoOcioso()
{
    const QDateTime agora = platform::agora();
    // Emptied before the check, so an old reminder does not outlive it.
    MENSAGEM_AVISO().clear();
    if (!TecnicoOcioso(core::sessao().NRO_OPERADOR, agora))
        return;
    MENSAGEM_AVISO() = QString::fromUtf8(TEXTO_AVISO_OCIOSO);
    // A modal dialog open: the pop-up waits for the next tick.
    if (QApplication::activeModalWidget())
        return;
    QPointer<FrmNotify>& p = popupOcioso();
    if (!p)
        p = new FrmNotify;
    p->mostra(MENSAGEM_AVISO());
}

} // namespace helpdesk

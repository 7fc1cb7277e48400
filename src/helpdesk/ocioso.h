#pragma once

#include <QDateTime>
#include <QString>

namespace helpdesk {

// The reminder text the pop-up shows; emptied at every check, set when the
// reminder fires.
QString& MENSAGEM_AVISO();
inline constexpr const char* TEXTO_AVISO_OCIOSO =
    "Sr(a) Técnico Faz Mais De 15 Minutos que Sr(a) Não Fecha Uma O.S, Colabore Obrigado!";

// The time of day from which a closing or a dismissal counts: 15 minutes
// before now, never before midnight of today.
QTime LimiteOcioso(const QDateTime& agora);

// Whether the watched operator has gone more than 15 minutes without closing
// a call or dismissing the reminder (false for an operator not watched).
bool TecnicoOcioso(const QString& numeroOperador, const QDateTime& agora);

// "FECHAR": the operator's wait row stamped with the moment (inserted with a
// new code when missing).
void RegistraEsperaTecnico(const QString& numeroOperador, const QDateTime& agora);

// The check the main window runs every 10 seconds: the pop-up when the
// logged-in technician is idle; nothing while a modal dialog is open.
void AvisaTecnicoOcioso();

} // namespace helpdesk

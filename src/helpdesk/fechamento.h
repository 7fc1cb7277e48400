#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace helpdesk {

// The invoice offer after a call is closed (company code, call code); empty
// until the area that makes the offer installs it.
using OfertaNotaDoChamado = std::function<void(QWidget* janela, const QString& empresa, const QString& codigo)>;
OfertaNotaDoChamado& OfereceNotaDoChamado();

// The stamp the closing appends to the laudo: CR LF, "...FINAL DO TRABALHO  =>",
// the date as dd-MM-yyyy, a blank and the time.
QString CarimboFinalDoTrabalho(const QDateTime& quando);
// What the laudo box takes so that the stamp still fits the column.
int LarguraDoLaudoDigitado();

// The products total of a call of the firm (unit × quantity of its lines).
core::Decimal TotalDoChamado(const QString& empresa, qlonglong codigo);
// The call's type; none when the firm has no call with the code.
std::optional<QString> TipoDoChamado(const QString& empresa, qlonglong codigo);

struct Fechamento {
    QString laudo;             // as typed; the stamp is added
    QDate data;                // the closing date box
    QString tecnico;
    std::optional<bool> deslocamento;   // asked (TOVIN) or not
    bool tiraUrgencia = true;           // "Finalizar" clears the urgency; the related close keeps it
};
// Closes the open call of the firm; false when it was no longer open.
bool FinalizaChamadoNoBanco(const QString& empresa, qlonglong codigo, const Fechamento& f, const QDateTime& quando);
// CH_OBSERVACAO of the call; false when the firm has no such call.
bool GravaInformacaoExtra(const QString& empresa, qlonglong codigo, const QString& texto);
// "    ABERTURA : dd.mm.yyyy    FECHAMENTO : dd.mm.yyyy" with non-breaking spaces.
QString TextoDatasDoChamado(const QString& empresa, qlonglong codigo);
// The first open follow-up call of the customer in the firm.
std::optional<qlonglong> AcompanhamentoAberto(const QString& empresa, qlonglong cliente);

} // namespace helpdesk

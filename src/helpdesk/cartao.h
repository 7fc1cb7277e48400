#pragma once

#include "core/registros.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace helpdesk {

// The telephone exchange's row of a call's phone call (LIGACOES, written by
// the exchange's own program).
struct LigacaoDoChamado {
    QString chamado;
    QString uniqueId;
    QDateTime quando;
    QString numero;
    QVariant duracao;   // seconds as stored
    QString gravacao;   // the recording's file name as stored
    QString resposta1, resposta2, resposta3;
};
// The call's phone call: of the rows with that call code, the latest one.
std::optional<LigacaoDoChamado> LeLigacaoDoChamado(const QString& codigoChamado);

// The recording's path under the recordings folder (as the setting writes it,
// ending with a backslash): folder, year, month and day of the phone call and
// the file name. The name comes from outside: when it is not a plain file name
// (folders, "..", a drive) or the path would leave the folder, "" (no
// recording).
QString CaminhoDaGravacao(const QString& pasta, const LigacaoDoChamado& ligacao);
// The recording's path of a call; "" without a phone call or a usable name.
QString LocalizaGravacaoChamado(const QString& codigoChamado);

// A phone call's duration as hh:mm:ss; a day or more as the total hours.
QString DuracaoDaLigacao(const QVariant& segundos);

// What the card of a search row shows.
struct CartaoConsulta {
    QString codigo;
    QString abertura, previsao, fechamento;   // the row's cells, dd/MM/yyyy or ""
    QString atendente;
    QString clienteCodigo, clienteNome, cidade;
    QString telefone, celular, fax;   // as stored
    QStringList sistemas;
    QString localizacao;
    QString tipo, subtipo, canal;
    std::optional<LigacaoDoChamado> ligacao;
    std::optional<bool> gravacaoDisponivel;   // none when recordings are not in use
    QString relato;
    QString tecnico, laudo;
};
QString TextoCartaoChamado(const CartaoConsulta& c);

// The call of the firm with its customer (the columns the card reads); empty
// when the call or its customer is missing.
core::Registros LeChamadoDoCartao(const QString& empresa, qlonglong codigo);

// The start-of-work stamp appended to a call's report.
QString MarcaInicioTrabalho(const QDateTime& quando);
// "Trabalhar": the start of work and the stamp on the firm's call; false when
// no call changed.
bool RegistraInicioTrabalho(const QString& empresa, qlonglong codigo, const QDateTime& quando);
// "Limpa Trab.": no start of work on the firm's call; false when no call changed.
bool LimpaInicioTrabalho(const QString& empresa, qlonglong codigo);

// The text of a call's forecast changes and how many there are (0: none).
struct HistoricoPrevisao {
    int vezes = 0;
    QString texto;
};
HistoricoPrevisao LeHistoricoPrevisao(const QString& empresa, const QString& codigoChamado);

// Whether the operator may play recordings: the setting and the operator's
// AUDIO_HABILITA row.
bool OperadorOuveGravacoes(const QString& numeroOperador);

// Records one playback (AUDIO_REP).
void RegistraReproducao(const LigacaoDoChamado& ligacao, const QString& operador, const QDateTime& quando);

} // namespace helpdesk

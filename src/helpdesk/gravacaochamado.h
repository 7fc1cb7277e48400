#pragma once

#include "core/gravacao.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace helpdesk {

// The columns a call's save writes; an edit compares them with the row it
// loaded before writing.
QStringList ColunasGravadasDoChamado();

// A product line as the grid shows it (numbers in the screen form).
struct LinhaProdutoChamado {
    QString item;
    QString codigo;
    QString descricao;
    QString valor;
    QString quantidade;
    QString total;
};

// The values of a call as the first tab holds them.
struct ChamadoGravado {
    QString empresa;
    QString codigoCliente;
    QString nomeCliente;
    QString cidade;
    QString telefone;
    QString relato;              // as typed: the save removes "*" and "'"
    std::optional<QString> laudo;   // written only when given
    QString tipo;
    QString subtipo;
    QString localizacao;
    QString atendente;
    QDate abertura;
    QString canal;
    QString osInterna;
    bool urgente = false;
    bool plantao = false;
    std::optional<QDate> previsao;   // a new call's forecast; none: the zero date
    QList<LinhaProdutoChamado> linhas;
};

// A change of the forecast of an open call, asked before its save.
struct AlteracaoPrevisao {
    QString anterior;            // 'YYYY-MM-DD', or "" when the call had none
    std::optional<QDate> nova;
    QString motivo;
    QString operador;            // SHNOM of the logged-in operator
    QDateTime quando;
};

// The report as stored: without "*" and "'".
QString RelatoGravado(const QString& relato);
// A grid number written for the database: 3 decimals, a decimal point
// ("1.234,5" gives "1234.500").
QString NumeroDaLinha(const QString& tela);

// The code a firm's new call takes: its highest code plus one, 1 when it has
// none (other firms' codes do not count).
QString ProximoCodigoDoChamado(const QString& empresa, bool leituraAtual = false);

// Writes a new call of the firm with its next code, its product lines and
// what guardaResto stores (the attachments), in one transaction; the code.
// Two workstations saving the firm's calls at once get two codes.
qlonglong GravaNovoChamado(const ChamadoGravado& c, const std::function<void(qlonglong codigo)>& guardaResto);
// Writes an open call loaded before (carregada): nothing when another
// workstation changed it meanwhile (core::ErroRegistroAlterado). With a
// forecast change, its new forecast and the change's row too. The call, its
// product lines (replaced), the change and guardaResto in one transaction.
void GravaChamadoExistente(const ChamadoGravado& c, qlonglong codigo, const core::LinhaCarregada& carregada,
                           const std::optional<AlteracaoPrevisao>& previsao,
                           const std::function<void(qlonglong codigo)>& guardaResto);

// Whether the firm's call type asks for the customer's SMS (OCSMS 'S').
bool TipoEnviaSms(const QString& tipo);

// Excludes the loaded open call with its reason; false when no row changed
// (another workstation closed, excluded or removed it). ErroRegistroAlterado
// when it changed since it was loaded.
bool InutilizaChamado(const QString& empresa, qlonglong codigo, const core::LinhaCarregada& carregada,
                      const QString& motivo);
// A closed call back to open; an excluded call back to open. False when the
// call was no longer in that state.
bool ReabreChamado(const QString& empresa, qlonglong codigo);
bool ReativaChamado(const QString& empresa, qlonglong codigo);

} // namespace helpdesk

#pragma once

// What the slip tests set up alike: the program on the test database with the
// tables they fill emptied, the operator, the workstation and its clock, and
// the small readings of the database, the files and the captured messages.
#include "core/conexao.h"
#include "core/globais.h"
#include "core/registros.h"
#include "core/sessao.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "widgets/formularios.h"
#include "support/bancodeteste.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace slipstest {

// The program bound, the general connection on the test database and each
// table named emptied.
inline void abreBancoVazio(std::initializer_list<const char*> tabelas)
{
    programa::LigaPrograma();
    testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
    for (const char* t : tabelas)
        core::CONEXAO_GERAL().executa(QString("DELETE FROM ") + t);
}

// A new session of operator 1 at the user level (the globals reset first).
inline void sessaoDoOperador1()
{
    core::reiniciaGlobais();
    core::reiniciaSessao();
    core::sessao().NRO_OPERADOR = "1";
    core::sessao().COD_OPERADOR = "1";
    core::sessao().NIVEL_OPERADOR = "USU";
}

// The workstation "estacao-a" with its clock stopped at agora.
inline void estacaoA(const QDateTime& agora)
{
    platform::fixaAgora(agora);
    platform::setNomeComputador("estacao-a");
}

// The clock and the workstation's name back as they were, the forms forgotten.
inline void liberaEstacao()
{
    platform::fixaAgora(std::nullopt);
    platform::setNomeComputador({});
    core::esqueceFormularios();
}

// The first value of the query's first row; "<nenhum>" when there is no row.
inline QString campo(const QString& sql, const QVariantList& v = {})
{
    const core::Registros r = core::CONEXAO_GERAL().consulta(sql, v);
    return r.vazio() ? QStringLiteral("<nenhum>") : r.texto(0);
}

// A JSON array of texts (the captured message's recipients, attachments ...).
inline QStringList textos(const QJsonValue& v)
{
    QStringList l;
    for (const auto x : v.toArray())
        l << x.toString();
    return l;
}

// A file's bytes; "<sem arquivo>" when it cannot be read.
inline QByteArray leArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sem arquivo>");
}

} // namespace slipstest

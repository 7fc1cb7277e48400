#pragma once

// The MariaDB C API connection that the data-path benchmarks measure as their
// floor, on the server bench/com-servidor.sh starts.

#include "core/erros.h"

#include <QByteArray>
#include <QString>

#include <mysql.h>

namespace bench {

inline MYSQL* abreCapi(const QString& banco)
{
    MYSQL* c = mysql_init(nullptr);
    const QByteArray host = qgetenv("KORVANTO_TEST_DB_HOST"), user = qgetenv("KORVANTO_TEST_DB_USER"),
                     pass = qgetenv("KORVANTO_TEST_DB_PASSWORD"), nome = banco.toUtf8();
    if (!mysql_real_connect(c, host.constData(), user.constData(), pass.constData(), nome.constData(),
                            qEnvironmentVariableIntValue("KORVANTO_TEST_DB_PORT"), nullptr, 0))
        throw core::Erro(QString::fromUtf8(mysql_error(c)));
    mysql_set_character_set(c, "utf8mb4");
    return c;
}

} // namespace bench

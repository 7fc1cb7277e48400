#pragma once

// The server's plan of a statement, printed beside a benchmark's figures: for
// each table read, the access, the index and the rows the server expects to
// read, so that a figure that grows with the table can be told from its plan.

#include "core/conexao.h"
#include "core/registros.h"

#include <QString>
#include <QVariantList>

#include <cstdio>

namespace bench {

inline void imprimePlano(const char* rotulo, const QString& sql, const QVariantList& valores = {})
{
    const core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral("EXPLAIN ") + sql, valores);
    std::printf("plan %s:\n", rotulo);
    const int tabela = r.indiceColuna(QStringLiteral("table")), tipo = r.indiceColuna(QStringLiteral("type")),
              chave = r.indiceColuna(QStringLiteral("key")), linhas = r.indiceColuna(QStringLiteral("rows")),
              extra = r.indiceColuna(QStringLiteral("Extra"));
    for (int i = 0; i < r.quantidade(); ++i) {
        const auto t = [&](int c) { return c < 0 ? QString() : r.linha(i)[c].toString(); };
        std::printf("  %-12s %-12s %-28s rows %-8s %s\n", qPrintable(t(tabela)), qPrintable(t(tipo)),
                    qPrintable(t(chave)), qPrintable(t(linhas)), qPrintable(t(extra)));
    }
    std::fflush(stdout);
}

} // namespace bench

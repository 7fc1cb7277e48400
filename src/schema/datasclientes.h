#pragma once

#include "manutencao.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace core { class Conexao; }

namespace schema {

// The stored text a customer date becomes: YYYY-MM-DD for a date (day/month/year
// or already YYYY-MM-DD), "0000-00-00" for an empty, Null or untouched masked field
// and for "0000-00-00" itself; no value (left as it is) for any other text.
std::optional<QString> DataCadastroCorrigida(const QVariant& valor);

struct ResultadoDatas {
    int clientes = 0;         // rows read
    int alterados = 0;        // rows rewritten
    int naoReconhecidas = 0;  // texts that are not a date, left unchanged
};

// "Corrige Data Cadastro": rewrites CLIDTCAD and CLIDTNASC of every customer,
// ordered by CLIDTCAD,CLIDTNASC, in one transaction; the status shows the rows
// done. Only rows that change are written, so a second run changes nothing.
ResultadoDatas CorrigeDataCadastro(core::Conexao& cx, const PainelManutencao& painel = {});

} // namespace schema

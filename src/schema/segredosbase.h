#pragma once

#include "ferramenta.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace core { class Conexao; }

namespace schema {

// The number of characters a text column of the connection's database holds;
// nullopt when there is no such column or it is not text.
std::optional<int> LarguraDaColuna(core::Conexao& cx, const QString& tabela, const QString& coluna);

// Replaces an operator's password left in the clear (guardada) by its hash, only
// when SENHA_ABERTURA.SENHA can hold the whole hash. The value is read back in the
// same transaction; anything but the hash there puts the plain password back.
// True when the hash is stored; false leaves the plain password (the login goes on).
bool GravaHashSenhaOperador(core::Conexao& cx, const QVariant& codigo, const QString& guardada,
                            const QString& hash);

// What sealing the secrets of one table did.
struct ResultadoSelagem {
    QString tabela;
    int selados = 0;              // values sealed or hashed
    QStringList mantidos;         // values kept plain: their column cannot hold the sealed form
};

// Seals the secrets earlier installations kept in the clear: every operator's
// password becomes its hash (inactive operators too), the certificate passwords
// of EMPRESAS and the FTP, SMTP and slip accounts of CONFIGURA are sealed with
// the installation key. One transaction per table; a value already sealed or
// hashed, or empty, is left alone; a column too narrow for the sealed form keeps
// its plain value and is reported. Customer portal passwords are not touched.
QList<ResultadoSelagem> SelaSegredos(core::Conexao& cx);

// The tool's step: SelaSegredos, its counts in the report list.
void SelaSegredosDaFerramenta(core::Conexao& cx, Painel& painel);

} // namespace schema

#pragma once

#include <QString>

namespace core {
class Conexao;
}

namespace registers {

// The phone-book entry a customer or supplier save keeps under the party's
// trade name. Numbers as their boxes show them (mask punctuation, or the
// prompt when untouched).
struct ContatoAgenda {
    QString nome;
    QString telefone;
    QString fax;
    QString celular;
    QString cidade;
    QString endereco;
};

enum class OrigemContato { Cliente, Fornecedor };

// A customer's trade name as the phone book keys and keeps it: without
// apostrophes and double quotes, and without one final backslash.
QString NomeAgendaCliente(const QString& nome);

// Runs inside the party's save transaction: every TEL_AGENDA row whose NOMECO
// is the key takes the six values; when there is none, one row is inserted
// (the database gives its CODCO). A customer's texts lose their quotes (and
// the name its final backslash); a supplier's are kept as typed. Never deletes.
// A value the tables cannot hold raises core::ErroValorRecusado before anything runs.
void RegistraAgenda(core::Conexao& cx, OrigemContato origem, const ContatoAgenda& contato);

// The grid's texts as the phone book's boxes take them on a double-click.
// Phone and fax: the digits, zeros on the left up to ten, as "(@@)@@@@-@@@@";
// empty when the cell has no digit.
QString TelefoneDaGrade(const QString& celula);
// Mobile: blanks dropped; 13 characters without "-" as they are; 13 with a
// "-" (eight digits with a dash) rewritten with a 9 after the area code and no
// dash; any other text as its digits in "(@@)@@@@@@@@@"; empty stays empty.
QString CelularDaGrade(const QString& celula);

} // namespace registers

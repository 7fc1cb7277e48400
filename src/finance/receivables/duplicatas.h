#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace finance::receivables {

// The customer's columns a duplicata prints.
struct ClienteDuplicata {
    QString raz, end, cid, cep, uf, cnpj, cpf, ie;
};
// The customer's row by code; empty when there is none.
std::optional<ClienteDuplicata> LeClienteDuplicata(const QString& codigo);

// One page: an installment of a series.
struct PaginaDuplicata {
    QDate emissao;          // today
    core::Decimal valor;
    QString documento;      // OS "/" installment
    QString vencimento;     // as typed or stored (dd/mm/yyyy)
    ClienteDuplicata cliente;
};

// "### " + the amount in words in capitals + " ###"; above 60 characters split
// into a first line of half its length (halves to the even) and the rest.
QString ExtensoDuplicata(const core::Decimal& valor);
QStringList LinhasExtensoDuplicata(const QString& extenso);

// The CNPJ/CPF and IE of the stored-positions layout: NN.NNN.NNN/NNNN-NN from
// the CNPJ's digits, else NNN.NNN.NNN-NN from the CPF's, else ""; the IE's
// digits as NNN.NNN.NNN.NNN, else "".
QString CnpjCpfDuplicata(const QString& cnpj, const QString& cpf);
QString IeDuplicata(const QString& ie);

// One text of a page at its twips position.
struct TextoDuplicata {
    int x = 0;
    int y = 0;
    QString texto;
    bool operator==(const TextoDuplicata&) const = default;
};
// The page in the fixed layout.
QList<TextoDuplicata> LayoutFixoDuplicata(const PaginaDuplicata& p);
// The page at the positions stored for "DUPLICATA" (the defaults inserted
// first when the document has none); a missing field is told and printed at 0.
QList<TextoDuplicata> LayoutTabulacaoDuplicata(const PaginaDuplicata& p);

// One print job of the page's texts in size 11 on the printer; false with the
// reason when the printer refused it.
bool ImprimeDuplicata(const QString& impressora, const QList<TextoDuplicata>& textos, QString& erro);

// The values of the installments of a series of n: the total / n with two
// decimals, the last one the rest.
QList<core::Decimal> ValoresDasDuplicatas(const core::Decimal& total, int n);

// The launch of an installment as its duplicatas print it: the first row's
// customer, total (two decimals) and count, and each installment's due date
// (dd/mm/yyyy) by its number; empty when the installment is gone.
struct DuplicatasDoLancamento {
    QString cliente;
    core::Decimal total;
    int parcelas = 0;
    QHash<int, QString> vencimentos;
};
std::optional<DuplicatasDoLancamento> LeDuplicatasDoLancamento(qlonglong id);

} // namespace finance::receivables

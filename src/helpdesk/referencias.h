#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace helpdesk {

// The reference data of the calls: occurrences (call types), their
// sub-occurrences, and the service channels. A call keeps their descriptions.
struct Ocorrencia {
    QString codigo;
    QString descricao;
    bool sms = false;
};
struct ItemReferencia {
    QString codigo;
    QString descricao;
};

// A code typed into a reference box: a whole number, blanks around it
// ignored; none for anything else ("1e3", "2,5", "-1").
std::optional<QString> CodigoDeReferencia(const QString& texto);

// The occurrences whose description contains the text ("%" and "_" match only
// themselves), in the order read.
QList<Ocorrencia> ListaOcorrencias(const QString& contendo);
// The highest occurrence code plus one, stepped up while taken; "1" for none.
QString ProximaOcorrencia();
std::optional<Ocorrencia> LeOcorrencia(const QString& codigo);
// The description in upper case; the flag as 'S' or 'N'.
void AtualizaOcorrencia(const QString& codigo, const QString& descricao, bool sms);
// A new occurrence under the code proposed while no row holds it, else the
// next free code (another workstation saved the proposed one meanwhile);
// returns the code written.
QString InsereOcorrencia(const QString& proposto, const QString& descricao, bool sms);
// Removes the row; its sub-occurrences stay.
void ExcluiOcorrencia(const QString& codigo);

// The sub-occurrences of the occurrence not marked deleted, in the order read.
QList<ItemReferencia> ListaSubOcorrencias(const QString& ocorrencia);
// The highest sub-occurrence code of the occurrence (deleted ones count) plus one.
QString ProximaSubOcorrencia(const QString& ocorrencia);
bool ExisteSubOcorrencia(const QString& ocorrencia, const QString& codigo);
// Updates the row when it exists (its state kept), else inserts it; true for an insert.
bool GravaSubOcorrencia(const QString& ocorrencia, const QString& codigo, const QString& descricao);
void ExcluiSubOcorrencia(const QString& ocorrencia, const QString& codigo);

// The channels not marked deleted, in the order read.
QList<ItemReferencia> ListaCanais();
// The highest channel code plus one, stepped up while taken; "1" for none.
QString ProximoCanal();
bool ExisteCanal(const QString& codigo);
// Updates the channel when it exists (its state kept), else inserts it; true for an insert.
bool GravaCanal(const QString& codigo, const QString& descricao);
void ExcluiCanal(const QString& codigo);

// Texts of a channel, a sub-occurrence and an occurrence as they are stored.
QString DescricaoGravada(const QString& descricao);

} // namespace helpdesk

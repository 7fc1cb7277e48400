#pragma once

#include "rascunhonfe.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace core {
class Conexao;
}

// The rows a note keeps beside its header: instalments (DUPLICATA_NFE),
// referenced coupons (CUPOM_NFE) and the coupon mark of its items, as the
// window writes them apart from the save, with their pure rules.
namespace nfe::entry {

// A stored note's side rows are written in a short transaction that first
// locks its header: a transmitted note or one saved or removed elsewhere since
// it was loaded writes nothing. One the server ends for a deadlock or a lock
// wait runs again whole, so escreve may run more than once: it only writes.
enum class EscritaNotaGravada { Escrita, Transmitida, Alterada };
EscritaNotaGravada EscreveNaNotaGravada(core::Conexao& cx, const IdentidadeNFe& nota,
                                        const std::function<void()>& escreve);

// A due date as the instalments hold it: dd/mm/yyyy, a real calendar day.
std::optional<QDate> LeVencimento(const QString& texto);
// A whole count or number of days: digits only (blanks around allowed).
std::optional<long long> LeInteiro(const QString& texto);

// The note's instalments in due-date order (ascending) and their total with
// two decimals; values shown with the NF-e decimals.
struct CargaDuplicatas {
    QVector<DuplicataNFe> linhas;
    QString total;
};
CargaDuplicatas OrdenaDuplicatas(const QVector<DuplicataNFe>& linhas, int casas);
// The stored instalments of a note code and issuer.
QVector<DuplicataNFe> DuplicatasGravadas(core::Conexao& cx, const QString& codigoNota, const QString& emitente);
// Replaces the stored instalments of a note code and issuer (DUP_VALOR with
// three decimals).
void RegravaDuplicatas(core::Conexao& cx, const QString& codigoNota, const QString& emitente,
                       const QVector<DuplicataNFe>& linhas);
// Inserts one instalment, or updates the one with the same number; the value
// rounded to casas decimals.
void GravaDuplicata(core::Conexao& cx, const QString& codigoNota, const QString& emitente, const DuplicataNFe& d,
                    int casas = 2);
void ApagaDuplicatas(core::Conexao& cx, const QString& codigoNota, const QString& emitente);

// One referenced coupon: model, ECF number (3 digits) and coupon number (6).
struct CupomNFe {
    QString modelo;
    QString ecf;
    QString cupom;
    QString texto() const { return ecf + cupom; }
};
// The grid's order: ECF descending, within it coupon number ascending.
QVector<CupomNFe> OrdenaCupons(QVector<CupomNFe> cupons);
QVector<CupomNFe> CuponsGravados(core::Conexao& cx, const QString& codigoNota, const QString& emitente);
// Whether the note code and issuer hold that ECF and coupon; its model when they do.
std::optional<QString> ModeloDoCupomGravado(core::Conexao& cx, const QString& codigoNota, const QString& emitente,
                                            const QString& ecf, const QString& cupom);
// Inserts a coupon, or changes the model of the stored one with its ECF and number.
void GravaCupom(core::Conexao& cx, const QString& codigoNota, const QString& emitente, const CupomNFe& c);
void ApagaCupom(core::Conexao& cx, const QString& codigoNota, const QString& emitente, const QString& ecf,
                const QString& cupom);
// The checks of "Adicionar", in order; the message of the first one failed.
// On success ecf and cupom come back padded to 3 and 6 digits.
std::optional<QString> VerificaCupom(const QString& modelo, QString& ecf, QString& cupom);

// The CFOP and ICMS cells a coupon-complement note takes, by the issuer's
// regime and the "outros" setting; empty for a regime that changes nothing.
QVector<QPair<QString, QString>> CelulasComplementoCupom(const QString& regime, bool usaOutros);

} // namespace nfe::entry

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>

namespace core {
class Conexao;
}

// The check of authorized NF-e notes against the receivables and the
// receivables generated for the notes the operator marks, apart from the form.
namespace finance::receivables {

// The distinct natures of operation of the stored notes.
QStringList NaturezasDasNotas(core::Conexao& cx);

// The 12-character code of a note's items and installments: the series in
// three digits, the number in nine.
QString CodigoDaNota(qint64 serie, qint64 numero);
// "NOTA FISCAL ELETRONICA SERIE sss NUMERO nnnnnnnnn": the receivables' key of a note.
QString DescricaoDaNota(qint64 serie, qint64 numero);

struct NotaVerificada {
    QString emitente;
    qint64 serie = 0;
    qint64 numero = 0;
    QString natureza;
    double total = 0;
    bool temReceber = false;
};

// Every authorized note (situation exactly "AUTORIZADO") whose nature is none
// of the excluded ones, with whether a receivable names it (its series and
// number, and its issuer or no issuer), in one statement.
QList<NotaVerificada> VerificaNotas(core::Conexao& cx, const QStringList& naturezasExcluidas);

// The columns every receivable of a note starts from, for the day given.
QList<std::pair<QString, QVariant>> ColunasComunsDasNotas(const QDate& hoje);

struct ParcelaDaNota {
    QString numero;       // DUP_NUMERO
    QString vencimento;   // DUP_VENC, DD/MM/YYYY
    double valor = 0;
};

struct NotaParaGerar {
    QString emitente;
    qint64 serie = 0;
    qint64 numero = 0;
    QString destinatario;
    double total = 0;
    QStringList cfops;              // the items' CFOPs in item order (empty for Null)
    QList<ParcelaDaNota> parcelas;  // in installment order
};

// The note of this issuer, series and number with its items and installments
// (by the note's code); nullopt when the header is not there.
std::optional<NotaParaGerar> LeNotaParaGerar(core::Conexao& cx, const QString& emitente, qint64 serie, qint64 numero);

// The first CFOP outside "5102", "6102", "5124" and "6124" (an empty one is
// accepted); nullopt when there is none.
std::optional<QString> CfopNaoAceito(const QStringList& cfops);

// The receivable rows of the note (one per installment, or one for a note
// without installments), as the columns of ColunasDosReceberDaNota.
QStringList ColunasDosReceberDaNota();
QList<QVariantList> LinhasDosReceberDaNota(const NotaParaGerar& nota, const QDate& hoje);

// Writes the note's receivables in one transaction: all or none. Returns the rows written.
qint64 GravaReceberDaNota(core::Conexao& cx, const NotaParaGerar& nota, const QDate& hoje);

} // namespace finance::receivables

/*
 * Reads and maintains the reference tables of the help desk: occurrences, their sub-occurrences
 * and the service channels. Writes queue their fields with AdicionaCampoValor, and the
 * ExecutaInsert or ExecutaUpdate that follows uses them, so nothing else may queue fields in
 * between. Occurrences are deleted from the table, while sub-occurrences and channels are only
 * marked 'E' and hidden from the lists.
 */
#include "referencias.h"

#include "core/buscas.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/insertupdate.h"
#include "core/registros.h"
#include "registers/novocodigo.h"

namespace helpdesk {
namespace {

core::Conexao& cxReferencias() { return core::CONEXAO_GERAL(); }

// Used by the write helpers; the queries below spell the same table names out, so a renamed table
// must be changed in both places.
const QString OCORRENCIAS = QStringLiteral("CAD_OCORRENCIA");
const QString SUBOCORRENCIAS = QStringLiteral("CAD_OCORRENCIA_TIPO");
const QString CANAIS = QStringLiteral("CANAL_ATENDIMENTO");

// True when every character exists in code page 1252; an empty text passes.
bool textoCabeNaTabela(const QString& texto)
{
    for (QChar c : texto)
        if (!core::cabeEmCp1252(c))
            return false;
    return true;
}

// Expects the code in the first column and the description in the second, and reads the record set
// to its end.
QList<ItemReferencia> itensDe(core::Registros rs)
{
    QList<ItemReferencia> l;
    for (; !rs.eof(); rs.proximo())
        l.append({rs.texto(0), rs.texto(1)});
    return l;
}

} // namespace

// Gives typed codes one plain decimal form before they reach a query; a text that is not an
// integer gives no code.
std::optional<QString> CodigoDeReferencia(const QString& texto)
{
    const auto n = core::InteiroDigitado(texto);
    if (!n)
        return std::nullopt;
    return QString::number(*n);
}

// Trims and upper-cases, so " agenda " is stored as "AGENDA".
QString DescricaoGravada(const QString& descricao) { return core::maiusculas(descricao.trimmed()); }

// Finds the text anywhere in the description; an empty text matches every description that is not
// null. A text outside the code page returns an empty list without a query.
QList<Ocorrencia> ListaOcorrencias(const QString& contendo)
{
    QList<Ocorrencia> l;
    if (!textoCabeNaTabela(contendo))
        return l;
    core::Registros rs = cxReferencias().consulta(
        QStringLiteral("SELECT OCCOD, OCDSC, OCSMS FROM CAD_OCORRENCIA WHERE OCDSC LIKE ?") + core::ClausulaEscape(),
        {QStringLiteral("%") + core::escapaLike(contendo) + QStringLiteral("%")});
    for (; !rs.eof(); rs.proximo())
        l.append({rs.texto(0), rs.texto(1), rs.texto(2) == u"S"});
    return l;
}

// Starts one above the highest code, or at 1 in an empty table, and steps past codes in use. This
// only proposes a number and reserves nothing: InsereOcorrencia settles the final code.
QString ProximaOcorrencia()
{
    const core::Registros rs =
        cxReferencias().consulta(QStringLiteral("SELECT OCCOD FROM CAD_OCORRENCIA ORDER BY OCCOD DESC LIMIT 1"));
    qlonglong codigo = rs.eof() ? 1 : qlonglong(rs.campo(0).toDouble()) + 1;
    while (!cxReferencias().consulta(QStringLiteral("SELECT 1 FROM CAD_OCORRENCIA WHERE OCCOD = ?"), {codigo}).eof())
        ++codigo;
    return QString::number(codigo);
}

std::optional<Ocorrencia> LeOcorrencia(const QString& codigo)
{
    const auto c = CodigoDeReferencia(codigo);
    if (!c)
        return std::nullopt;
    const core::Registros rs = cxReferencias().consulta(
        QStringLiteral("SELECT OCCOD, OCDSC, OCSMS FROM CAD_OCORRENCIA WHERE OCCOD = ?"), {*c});
    if (rs.eof())
        return std::nullopt;
    return Ocorrencia {rs.texto(0), rs.texto(1), rs.texto(2) == u"S"};
}

void AtualizaOcorrencia(const QString& codigo, const QString& descricao, bool sms)
{
    // A code that is not a number is used trimmed, as typed. The same value is written and
    // searched for, so the update never renumbers a row.
    const QString c = CodigoDeReferencia(codigo).value_or(codigo.trimmed());
    core::AdicionaCampoValor(QStringLiteral("OCCOD"), c, QStringLiteral("Código"));
    core::AdicionaCampoValor(QStringLiteral("OCDSC"), core::maiusculas(descricao), QStringLiteral("Descrição"));
    core::AdicionaCampoValor(QStringLiteral("OCSMS"), sms ? QStringLiteral("S") : QStringLiteral("N"));
    core::ExecutaUpdate(OCORRENCIAS, QStringLiteral("OCCOD = ?"), {c});
}

// Returns the code settled while saving, which callers should use instead of the proposed one.
QString InsereOcorrencia(const QString& proposto, const QString& descricao, bool sms)
{
    const QString dsc = core::maiusculas(descricao);
    const QString flag = sms ? QStringLiteral("S") : QStringLiteral("N");
    return core::GravaComNovoCodigo(
        cxReferencias(), OCORRENCIAS, QStringLiteral("OCCOD"),
        [&](const QString& codigo) {
            // Queued inside the callback because the code is known only here.
            core::AdicionaCampoValor(QStringLiteral("OCCOD"), codigo, QStringLiteral("Código"));
            core::AdicionaCampoValor(QStringLiteral("OCDSC"), dsc, QStringLiteral("Descrição"));
            core::AdicionaCampoValor(QStringLiteral("OCSMS"), flag);
            core::ExecutaInsert(OCORRENCIAS);
        },
        registers::MantemCodigoDigitado(proposto, OCORRENCIAS, QStringLiteral("OCCOD")));
}

// Removes the row itself; a code that is not a number deletes nothing.
void ExcluiOcorrencia(const QString& codigo)
{
    const auto c = CodigoDeReferencia(codigo);
    if (c)
        cxReferencias().executa(QStringLiteral("DELETE FROM CAD_OCORRENCIA WHERE OCCOD = ?"), {*c});
}

// The null test is needed because in SQL a null status compared with 'E' is not true, and such
// rows would vanish from the list.
QList<ItemReferencia> ListaSubOcorrencias(const QString& ocorrencia)
{
    return itensDe(cxReferencias().consulta(
        QStringLiteral("SELECT TIPO_OCCOD, TIPO_OCDSC FROM CAD_OCORRENCIA_TIPO "
                       "WHERE (TIPO_OCSTATUS IS NULL OR TIPO_OCSTATUS <> 'E') AND TIPO_OC = ?"),
        {ocorrencia.trimmed()}));
}

// Numbers run separately within each occurrence. Rows marked 'E' count too, so their codes are not
// given out again: with 1, 2 and a deleted 3, the next is 4. MAX over no rows is null, which leads
// to 1.
QString ProximaSubOcorrencia(const QString& ocorrencia)
{
    const core::Registros rs = cxReferencias().consulta(
        QStringLiteral("SELECT MAX(TIPO_OCCOD) FROM CAD_OCORRENCIA_TIPO WHERE TIPO_OC = ?"), {ocorrencia.trimmed()});
    const qlonglong maior = (rs.eof() || rs.campo(0).isNull()) ? 0 : rs.campo(0).toLongLong();
    return QString::number(maior + 1);
}

// Finds rows marked 'E' as well, so GravaSubOcorrencia updates such a row instead of inserting a
// second one with its code.
bool ExisteSubOcorrencia(const QString& ocorrencia, const QString& codigo)
{
    return !cxReferencias()
                .consulta(QStringLiteral("SELECT 1 FROM CAD_OCORRENCIA_TIPO WHERE TIPO_OC = ? AND TIPO_OCCOD = ?"),
                          {ocorrencia.trimmed(), codigo.trimmed()})
                .eof();
}

// True when a row was inserted, false when an existing one was updated.
bool GravaSubOcorrencia(const QString& ocorrencia, const QString& codigo, const QString& descricao)
{
    const QString oc = ocorrencia.trimmed();
    const QString cod = codigo.trimmed();
    core::AdicionaCampoValor(QStringLiteral("TIPO_OC"), oc);
    core::AdicionaCampoValor(QStringLiteral("TIPO_OCDSC"), DescricaoGravada(descricao), QStringLiteral("Descrição"));
    if (ExisteSubOcorrencia(oc, cod)) {
        core::ExecutaUpdate(SUBOCORRENCIAS, QStringLiteral("TIPO_OC = ? AND TIPO_OCCOD = ?"), {oc, cod});
        return false;
    }
    // Queued only for an insert; an update already finds its row by this code.
    core::AdicionaCampoValor(QStringLiteral("TIPO_OCCOD"), cod, QStringLiteral("Código"));
    core::ExecutaInsert(SUBOCORRENCIAS);
    return true;
}

void ExcluiSubOcorrencia(const QString& ocorrencia, const QString& codigo)
{
    cxReferencias().executa(
        QStringLiteral("UPDATE CAD_OCORRENCIA_TIPO SET TIPO_OCSTATUS = 'E' WHERE TIPO_OC = ? AND TIPO_OCCOD = ?"),
        {ocorrencia.trimmed(), codigo.trimmed()});
}

QList<ItemReferencia> ListaCanais()
{
    return itensDe(cxReferencias().consulta(
        QStringLiteral("SELECT CANAL_ATEND_COD, CANAL_ATEND_DESCRICAO FROM CANAL_ATENDIMENTO "
                       "WHERE CANAL_ATEND_STATUS IS NULL OR CANAL_ATEND_STATUS <> 'E'")));
}

// Unlike sub-occurrences, channels share one numbering, so the code alone identifies a channel.
QString ProximoCanal() { return core::ProximoCodigoLivre(CANAIS, QStringLiteral("CANAL_ATEND_COD")); }

bool ExisteCanal(const QString& codigo)
{
    return !cxReferencias()
                .consulta(QStringLiteral("SELECT 1 FROM CANAL_ATENDIMENTO WHERE CANAL_ATEND_COD = ?"),
                          {codigo.trimmed()})
                .eof();
}

// Follows GravaSubOcorrencia: the description is queued first, the code only for a new row, and
// the result tells an insert from an update.
bool GravaCanal(const QString& codigo, const QString& descricao)
{
    const QString cod = codigo.trimmed();
    core::AdicionaCampoValor(QStringLiteral("CANAL_ATEND_DESCRICAO"), DescricaoGravada(descricao),
                             QStringLiteral("Descrição"));
    if (ExisteCanal(cod)) {
        core::ExecutaUpdate(CANAIS, QStringLiteral("CANAL_ATEND_COD = ?"), {cod});
        return false;
    }
    core::AdicionaCampoValor(QStringLiteral("CANAL_ATEND_COD"), cod, QStringLiteral("Código"));
    core::ExecutaInsert(CANAIS);
    return true;
}

// The row stays in the table, so ExisteCanal still finds its code.
void ExcluiCanal(const QString& codigo)
{
    cxReferencias().executa(
        QStringLiteral("UPDATE CANAL_ATENDIMENTO SET CANAL_ATEND_STATUS = 'E' WHERE CANAL_ATEND_COD = ?"),
        {codigo.trimmed()});
}

} // namespace helpdesk

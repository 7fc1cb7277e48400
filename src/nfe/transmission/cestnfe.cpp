/*
 * Finds the CEST of an item by its NCM in a table held in memory. The rows are split over two
 * hashes, one keyed by a number for NCMs of up to fifteen digits and one by the text for the rest,
 * and the first row of each NCM wins. BuscaCestPorNcm first tests the tax code, then looks for the
 * whole NCM and for ever shorter prefixes.
 */
#include "cestnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/registros.h"

#include <algorithm>

namespace nfe::transmission {

// The order of the rows matters: a later row with the same NCM is ignored. m_quantidade still
// counts it.
TabelaCest::TabelaCest(const QList<Linha>& linhas)
    : m_quantidade(int(linhas.size()))
{
    m_porNumero.reserve(linhas.size());
    for (const Linha& l : linhas) {
        if (const std::optional<quint64> k = chaveNumerica(l.ncm)) {
            if (!m_porNumero.contains(*k))
                m_porNumero.insert(*k, l.cest);
        } else if (!m_primeiro.contains(l.ncm)) {
            m_primeiro.insert(l.ncm, l.cest);
        }
    }
}

std::optional<quint64> TabelaCest::chaveNumerica(QStringView ncm)
{
    if (ncm.isEmpty() || ncm.size() > 15)
        return std::nullopt;
    quint64 v = 0;
    for (const QChar c : ncm) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    // The length goes into the top byte, so "0101" and "101" get different keys. Fifteen digits
    // stay below 2^56 and cannot run into it.
    return (quint64(ncm.size()) << 56) | v;
}

// Keeps "found, but with an empty CEST" (empty, not null) apart from "not found" (null), because
// the prefix search goes on just for null.
QString TabelaCest::comoAchado(const QString* cest)
{
    if (!cest)
        return QString();
    return cest->isNull() ? QStringLiteral("") : *cest;
}

TabelaCest TabelaCest::Le()
{
    core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT CEST, NCM FROM TAB_CEST"));
    QList<Linha> linhas;
    linhas.reserve(r.quantidade());
    for (const auto& l : r.linhas())
        if (!l[1].isNull())   // a Null NCM equals nothing
            linhas.append({core::NuloParaVazio(l[0]), core::NuloParaVazio(l[1])});
    return TabelaCest(linhas);
}

QString TabelaCest::primeiroCest(const QString& ncm) const
{
    if (const std::optional<quint64> k = chaveNumerica(ncm)) {
        const auto i = m_porNumero.constFind(*k);
        return comoAchado(i == m_porNumero.constEnd() ? nullptr : &*i);
    }
    const auto i = m_primeiro.constFind(ncm);
    return comoAchado(i == m_primeiro.constEnd() ? nullptr : &*i);
}

const QString* TabelaCest::porNumero(quint64 chave) const
{
    const auto i = m_porNumero.constFind(chave);
    return i == m_porNumero.constEnd() ? nullptr : &*i;
}

QString TabelaCest::cestDoNcmOuPrefixo(const QString& ncm) const
{
    if (const std::optional<quint64> k = chaveNumerica(ncm)) {
        // an NCM of digits: each prefix's key from the number, no text looked at again
        if (const QString* c = porNumero(*k))
            return comoAchado(c);
        const quint64 n = quint64(ncm.size());
        // Drops the length byte, then cuts the number to seven digits: 22030000 becomes 2203000,
        // then 220300 and so on down to 2, each looked up with its own length.
        quint64 v = *k & ((quint64(1) << 56) - 1);
        for (quint64 tamanho = n; tamanho > 7; --tamanho)
            v /= 10;
        for (quint64 tamanho = std::min<quint64>(n, 7); tamanho >= 1; --tamanho, v /= 10)
            if (const QString* c = porNumero((tamanho << 56) | v))
                return comoAchado(c);
        return QString();
    }
    QString cest = primeiroCest(ncm);
    if (!cest.isNull())
        return cest;
    // A text with other characters can still have a prefix of digits; primeiroCest picks the right
    // hash for each one.
    for (int k = 7; k >= 1; --k) {
        if (ncm.size() < k)
            continue;
        // the first k characters looked up in place, no text built
        cest = primeiroCest(QString::fromRawData(ncm.constData(), k));
        if (!cest.isNull())
            return cest;
    }
    return QString();
}

bool CodigoComSubstituicao(const QString& cst)
{
    const QStringView c = QStringView(cst).trimmed();
    if (c.size() < 2 || c.size() > 3)
        return false;
    for (const QChar ch : c)
        if (ch < u'0' || ch > u'9')
            return false;
    const int n = c.toInt();
    // The length chooses the list, so "60" is true while "060" is looked for among the three-digit
    // codes and gives false.
    if (c.size() == 2)
        return n == 10 || n == 30 || n == 60 || n == 70 || n == 90;
    return n == 201 || n == 202 || n == 203 || n == 500 || n == 900;
}

QString BuscaCestPorNcm(const TabelaCest& tabela, const QString& ncm, const QString& cst)
{
    if (!CodigoComSubstituicao(cst))
        return {};
    const QString cest = tabela.cestDoNcmOuPrefixo(ncm);
    return cest.isNull() ? QString() : cest;
}

} // namespace nfe::transmission

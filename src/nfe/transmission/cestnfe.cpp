#include "cestnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/registros.h"

namespace nfe::transmission {

TabelaCest::TabelaCest(const QList<Linha>& linhas)
    : m_quantidade(int(linhas.size()))
{
    m_primeiro.reserve(linhas.size());
    for (const Linha& l : linhas)
        if (!m_primeiro.contains(l.ncm))
            m_primeiro.insert(l.ncm, l.cest);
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
    const auto i = m_primeiro.constFind(ncm);
    if (i == m_primeiro.constEnd())
        return QString();
    return i->isNull() ? QStringLiteral("") : *i;
}

bool CodigoComSubstituicao(const QString& cst)
{
    static const QStringList codigos = {QStringLiteral("10"),  QStringLiteral("30"),  QStringLiteral("60"),
                                        QStringLiteral("70"),  QStringLiteral("90"),  QStringLiteral("201"),
                                        QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("500"),
                                        QStringLiteral("900")};
    return codigos.contains(cst.trimmed());
}

QString BuscaCestPorNcm(const TabelaCest& tabela, const QString& ncm, const QString& cst)
{
    if (!CodigoComSubstituicao(cst))
        return {};
    QString cest = tabela.primeiroCest(ncm);
    if (!cest.isNull())
        return cest;
    for (int k = 7; k >= 1; --k) {
        if (ncm.size() < k)
            continue;
        // the first k characters looked up in place, no text built
        cest = tabela.primeiroCest(QString::fromRawData(ncm.constData(), k));
        if (!cest.isNull())
            return cest;
    }
    return {};
}

} // namespace nfe::transmission

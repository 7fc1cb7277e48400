/*
 * Looks up columns by name and reads fields of the current row, raising an Erro instead of
 * returning a false value. Access by name resolves to an index and ends in campo(int), where the
 * checks are.
 */
#include "registros.h"

#include "conversoes.h"
#include "erros.h"

namespace core {

Registros::Registros(QStringList colunas, QVector<QVector<QVariant>> linhas)
    : m_colunas(std::move(colunas))
    , m_linhas(std::move(linhas))
{
    for (int i = 0; i < m_colunas.size(); ++i) {
        const QString chave = m_colunas[i].toUpper();
        // With repeated names, as in a join, the first column keeps the name; the later ones are
        // reached by index.
        if (!m_indice.contains(chave))
            m_indice.insert(chave, i);
    }
}

int Registros::indiceColuna(const QString& nome) const { return m_indice.value(nome.toUpper(), -1); }

QVariant Registros::campo(int coluna) const
{
    if (eof())
        throw Erro(QObject::tr("Não há registro atual (fim do conjunto de registros)."));
    if (coluna < 0 || coluna >= m_colunas.size())
        throw Erro(QObject::tr("Coluna %1 inexistente no conjunto de registros.").arg(coluna));
    // Relies on each row having as many cells as there are columns.
    return m_linhas[m_pos][coluna];
}

int Registros::indiceDoCampo(const QString& nome) const
{
    const int i = indiceColuna(nome);
    if (i < 0)
        throw ErroCampoInexistente(QObject::tr("Campo %1 inexistente no conjunto de registros.").arg(nome), nome);
    return i;
}

QVariant Registros::campo(const QString& nome) const { return campo(indiceDoCampo(nome)); }

QString Registros::texto(const QString& nome) const { return NuloParaVazio(campo(nome)); }

QString Registros::texto(int coluna) const { return NuloParaVazio(campo(coluna)); }

} // namespace core

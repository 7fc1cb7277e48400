#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace core {

// A row set fetched whole when its statement ran: forward reading with a
// cursor, fields by index or by name (case-insensitive), Null kept apart from "".
class Registros {
public:
    Registros() = default;
    Registros(QStringList colunas, QVector<QVector<QVariant>> linhas);

    int quantidade() const { return int(m_linhas.size()); }          // RecordCount
    int colunas() const { return int(m_colunas.size()); }
    const QStringList& nomesColunas() const { return m_colunas; }
    int indiceColuna(const QString& nome) const;                        // -1 when absent
    // The same, raising ErroCampoInexistente (as campo(nome)) when absent.
    int indiceDoCampo(const QString& nome) const;

    bool eof() const { return m_pos >= m_linhas.size(); }
    bool vazio() const { return m_linhas.isEmpty(); }
    void proximo() { if (m_pos < m_linhas.size()) ++m_pos; }           // MoveNext
    void primeiro() { m_pos = 0; }
    int posicao() const { return int(m_pos); }
    void posiciona(int linha) { m_pos = linha; }

    // Current row; raising an Erro when past the end or the column is unknown.
    QVariant campo(int coluna) const;
    QVariant campo(const QString& nome) const;
    bool nulo(const QString& nome) const { return campo(nome).isNull(); }
    // The field as text (NuloParaVazio): Null gives "", numbers a decimal
    // comma, dates the short date format.
    QString texto(const QString& nome) const;
    QString texto(int coluna) const;

    const QVector<QVariant>& linha(int i) const { return m_linhas[i]; }
    const QVector<QVector<QVariant>>& linhas() const { return m_linhas; }

private:
    QStringList m_colunas;
    QHash<QString, int> m_indice;     // upper-cased name -> first column of that name
    QVector<QVector<QVariant>> m_linhas;
    qsizetype m_pos = 0;
};

} // namespace core

#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace core {
class Conexao;
}

namespace stock::xml_import {

// One row of the node table IMPORTA_NFE_TEMP, as stored (cleaned, cut to its
// columns).
struct NoXml {
    QString nome, texto, atributo0nome, atributo0texto, atributo1nome, atributo1texto, arvore;
};

// A supplier's NF-e XML file loaded with libxml2: nothing is fetched from the
// network, no DTD is read, no entity is substituted and text made only of white
// space is dropped. A document with a DOCTYPE is refused as not well-formed.
class DocumentoXml {
public:
    enum class Carga { Ok, NaoCarregou };
    DocumentoXml();
    ~DocumentoXml();
    DocumentoXml(const DocumentoXml&) = delete;
    DocumentoXml& operator=(const DocumentoXml&) = delete;

    Carga carrega(const QString& caminho);
    Carga carregaTexto(const QByteArray& conteudo);
    bool carregado() const;
    // The serialised XML of the document element.
    QByteArray serializado() const;
    void* raiz() const;   // the document element (xmlNode*), null when not loaded

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

// The walk of ImportaNosXmlNFe over a loaded document. Key search: the Id of the
// first infNFe, only in a document whose root is nfeProc or NFe and whose infNFe
// is of version 4.00 or 3.10. Storing walk: the rows of the node table, in
// document order, numbered and merged by identity as the table's reads give
// them; they are kept here and written by GravaNosXml.
class NosXmlNFe {
public:
    explicit NosXmlNFe(const DocumentoXml& documento) : m_doc(documento) {}

    // Returns false when a storing walk had no key (nothing walked).
    bool ImportaNosXmlNFe(const QString& nomeParada, bool buscaChave, bool grava, bool paraNoNome,
                          bool mostraProgresso);

    QString chave;                    // ID_NFE_IMPORTACAO: read by the storing walk, set by the key search
    std::function<void(int)> barra;   // the bar's value at each progress step
    const QList<NoXml>& linhas() const { return m_linhas; }
    int estimativa() const { return m_estimativa; }
    int passos() const { return m_passos; }

private:
    struct Identidade;
    void percorreNivel(void* pai, int nivel, const QString& caminhoPai);
    void gravaNo(const QString& nome, const QString& texto, const QString& arvore, int indice,
                 const QString& atributo, const QString& valor, bool escreveAtributo);
    void AvancaProgressoXml();
    int ultimoItem() const;

    const DocumentoXml& m_doc;
    QString m_nomeParada;
    bool m_busca = false, m_grava = false, m_paraNoNome = false, m_progresso = false;
    bool m_fim = false;
    QList<NoXml> m_linhas;
    QHash<QString, QList<int>> m_porIdentidade;
    int m_linhaUltimoItem = -1;
    int m_maiorDuplicata = 0;
    int m_estimativa = 0, m_passos = 0;
};

// The progress estimate of a walk: from the serialised document element.
int EstimaPassosXml(const QByteArray& serializado);
// The bar's value after passos steps of an estimate: rounded, at most 100.
int ProgressoXml(int passos, int estimativa);
// A text as the node table stores it: "*" and "\" removed, "'" as "´", double
// quotes dropped.
QString LimpaTextoXml(const QString& texto);

// The node rows of a note on a terminal: written in document order, deleted.
void GravaNosXml(core::Conexao& cx, const QString& chave, const QString& terminal, const QList<NoXml>& linhas);
void ApagaNosXml(core::Conexao& cx, const QString& chave, const QString& terminal);

} // namespace stock::xml_import

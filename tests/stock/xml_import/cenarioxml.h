#pragma once

// What the import suites share: the stock entry window opened from the menu
// with tab 2 shown, the firm the notes are addressed to, the test notes and
// the node rows read back as one table.
#include "../cenarioacerto.h"

#include "stock/xml_import/abaimportacao.h"
#include "stock/xml_import/cadastros.h"

#include <QFile>
#include <QGroupBox>
#include <QProgressBar>

namespace cenarioxml {

using namespace cenarioacerto;

inline const QString CHAVE = QStringLiteral("NFe43180906929383000163550010000000261000010301");
inline const QString FIRMA = QStringLiteral("PADARIA ESTRELA");
inline const QString CNPJ_FIRMA = QStringLiteral("58.716.523/0001-19");
inline const QString AVISO_CNPJ = QStringLiteral("Favor verificar se o CNPJ do fornecedor está correto no cadastro."
                                                 "\r\nEsse dado é importante para realizar a consulta do XML "
                                                 "importado.");

inline QString notaTeste(const char* nome) { return QStringLiteral(KORVANTO_NOTAS_TESTE "/") + nome; }
inline QByteArray leNota(const char* nome)
{
    QFile f(notaTeste(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll();
}

// A node row as read back: name, path, the two attribute pairs, text.
struct Linha {
    QString nome, arvore, a0n, a0t, a1n, a1t, texto;
    bool operator==(const Linha&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const Linha& l)
{
    return o << '{' << l.nome.toStdString() << ", " << l.arvore.toStdString() << ", " << l.a0n.toStdString() << '='
             << l.a0t.toStdString() << ", " << l.a1n.toStdString() << '=' << l.a1t.toStdString() << ", "
             << l.texto.left(40).toStdString() << '}';
}

// The node rows of a note on a terminal, in document order.
inline QList<Linha> linhasDaNota(const QString& terminal, const QString& chave = CHAVE)
{
    core::Registros r = banco().consulta(
        "SELECT INFET_NomeNo, INFET_Arvore, INFET_Atributo0nome, INFET_Atributo0texto, INFET_Atributo1nome, "
        "INFET_Atributo1texto, INFET_TextoNo FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? AND INFET_TERMINAL = ? "
        "ORDER BY INFET_Id",
        {chave, terminal.toUpper()});
    QList<Linha> l;
    for (; !r.eof(); r.proximo())
        l.append({r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5), r.texto(6)});
    return l;
}
inline int linhasDaTabela() { return conta("SELECT COUNT(*) FROM IMPORTA_NFE_TEMP"); }

// The row of this path; a failure when there is not exactly one.
inline Linha peloCaminho(const QList<Linha>& linhas, const QString& arvore)
{
    QList<Linha> achadas;
    for (const Linha& l : linhas)
        if (l.arvore == arvore)
            achadas << l;
    EXPECT_EQ(achadas.size(), 1) << arvore.toStdString();
    return achadas.value(0);
}

struct Importacao : cenarioacerto::Acerto {
    Importacao()
    {
        for (const char* t : {"IMPORTA_NFE_TEMP", "IMPORTA_NFE", "IMPORTA_PRODUTOS_NFE", "EMPRESAS"})
            banco().executa(QString("DELETE FROM ") + t);
        banco().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_PADRAO_NFE) VALUES "
                        "(1, 'MERCADO PRIMEIRO', '11.222.333/0001-81', '111', 'N'), "
                        "(2, ?, ?, '0620012345', 'S')",
                        {FIRMA, CNPJ_FIRMA});
    }

    // Tab 2 shown by a click on its tab.
    void abaImportacao()
    {
        auto* abas = w<QTabWidget>("SSTab1");
        abas->setCurrentIndex(2);
    }
    // "Importar Nota" with this file chosen; the script then answers what follows.
    void importa(const std::optional<QString>& arquivo,
                 const std::function<void(testsupport::ScriptedInteraction&)>& depois = {})
    {
        testsupport::ScriptedInteraction roteiro;
        roteiro.expectFile(arquivo);
        if (depois)
            depois(roteiro);
        clica("BtnImportaXML");
        roteiro.verifyDone();
    }
    // An import that goes through: the only notice is the supplier's CNPJ one
    // (the supplier step settles without a code).
    void importaBem(const QString& arquivo)
    {
        importa(arquivo, [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Information, "Atenção", AVISO_CNPJ, Button::Ok);
        });
    }
    // A test file written under the temporary folder.
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        const QString caminho = amb.raiz() + "/" + nome;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho;
    }
    // The import tab as it stands: the key, key locked, import enabled, save
    // enabled, status frame shown, file shown.
    struct Estado {
        QString chave;
        bool travada, importar, salvar, status;
        QString xml;
        bool operator==(const Estado&) const = default;
    };
    Estado estado() const
    {
        return {texto("TxtImpNumNota"), w<QLineEdit>("TxtImpNumNota")->isReadOnly(),
                w<QPushButton>("BtnImportaXML")->isEnabled(), w<QPushButton>("BTNsalva")->isEnabled(),
                w<QGroupBox>("FraStatus")->isVisible(), texto("lblNfeXml")};
    }
};

inline std::ostream& operator<<(std::ostream& o, const Importacao::Estado& e)
{
    return o << '{' << e.chave.toStdString() << ", travada " << e.travada << ", importar " << e.importar
             << ", salvar " << e.salvar << ", status " << e.status << ", " << e.xml.toStdString() << '}';
}

} // namespace cenarioxml

#pragma once

// What the import suites share: the stock entry window opened from the menu
// with tab 2 shown, the firm the notes are addressed to, the test notes and
// the node rows read back as one table.
#include "../cenarioacerto.h"

#include "stock/xml_import/abaimportacao.h"
#include "stock/xml_import/cadastros.h"

#include "core/sessao.h"
#include "support/impressao.h"
#include "widgets/twips.h"

#include <QRadioButton>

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

inline const QString CODIGO_FORNECEDOR = QStringLiteral("15");
inline const QString NOME_FORNECEDOR = QStringLiteral("FORNECEDOR DA NOTA");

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
        for (const char* t : {"IMPORTA_NFE_TEMP", "IMPORTA_NFE", "IMPORTA_PRODUTOS_NFE", "IMPORTA_PACOTE_NFE", "PACOTE",
                              "PRODUTOS", "EMPRESAS"})
            banco().executa(QString("DELETE FROM ") + t);
        // The note's supplier, its CNPJ formatted and beginning with a zero.
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ, FORSTATUS) VALUES (?, ?, "
                        "'06.929.383/0001-63', 'A')",
                        {CODIGO_FORNECEDOR, NOME_FORNECEDOR});
        // The supplier register may be opened on a supplier.
        banco().executa("DELETE FROM FRM_AUTORIZADOS WHERE MOD_ID = 2 OR MODULO = 'FRMCADFORN'");
        banco().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) VALUES "
                        "('CADASTRO DE FORNECEDORES', ?, 2, 'FRMCADFORN', 'S')",
                        {core::sessao().NRO_OPERADOR});
        banco().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_PADRAO_NFE) VALUES "
                        "(1, 'MERCADO PRIMEIRO', '11.222.333/0001-81', '111', 'N'), "
                        "(2, ?, ?, '0620012345', 'S')",
                        {FIRMA, CNPJ_FIRMA});
    }

    // The window opened from the menu on a terminal without crash copies
    // (an import left open by an earlier test step would be restored); a test
    // that wants a copy present writes it once the window is open.
    void naTela(const std::function<void()>& acoes)
    {
        banco().executa("DELETE FROM IMPORT_XML_TEMP WHERE TERMINAL_TEMP = ?", {TERMINAL});
        banco().executa("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?", {TERMINAL});
        cenarioacerto::Acerto::naTela(acoes);
    }
    void poeCopiaImportacao() { banco().executa("INSERT INTO IMPORT_XML_TEMP (TERMINAL_TEMP) VALUES (?)", {TERMINAL}); }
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
    // An import that goes through without a word: the supplier is found by
    // its CNPJ.
    void importaBem(const QString& arquivo) { importa(arquivo); }
    // The test note of three items with its texts replaced (each pair once,
    // the first occurrence), written under the temporary folder.
    QString notaCom(const QList<std::pair<QString, QString>>& trocas, const QString& nome = "nota.xml")
    {
        QString t = QString::fromUtf8(leNota("nfe_proc_tres_itens.xml"));
        for (const auto& [de, para] : trocas) {
            const int i = t.indexOf(de);
            EXPECT_GE(i, 0) << de.toStdString();
            if (i >= 0)
                t.replace(i, de.size(), para);
        }
        return arquivo(nome, t.toUtf8());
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

inline const QString CNPJ_NOTA = "06929383000163";
inline const QString NOTA_ANTIGA = "NFe43180806929383000163550010000000101000010301";   // series 1, number 10
inline const QString NOTA_ANTERIOR = "NFe43180806929383000163550010000000201000010301"; // series 1, number 20
inline const int VERDE = core::CorRGB(0, 255, 0);
inline const int VERMELHO = core::CorRGB(255, 0, 0);
inline const int AZUL = core::CorRGB(0, 0, 255);
inline const int PRETO = core::CorRGB(0, 0, 0);
inline const QString VINCULADO = "Código vinculado a outro produto, deseja continuar ?";
inline const QString CADASTRA_PACOTE = "Não existe pacote para esse produto. Deseja cadastrar ?";
inline const QString ALTERA_PACOTE = "Deseja alterar a quantidade do pacote ?";

// The register's products and the supplier's earlier notes, links and packages.
struct Itens : Importacao {
    Itens()
    {
        banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_UNIDADE) VALUES "
                        "('P1', 'PRODUTO UM', 'UN'), ('P2', 'PRODUTO DOIS', 'UN'), ('P3', 'PRODUTO KG', 'kg'), "
                        "('P9', 'PRODUTO NOVE', 'UN'), ('ABC', 'PRODUTO LETRAS', 'UN'), "
                        "('7891234567895', 'PRODUTO DO EAN', 'UN')");
    }
    // An item row of an earlier note of the supplier.
    static void vinculo(const QString& nota, const QString& cprod, const QString& produto, const QString& item,
                        const QString& descricao, const QString& ean = "")
    {
        banco().executa("INSERT INTO IMPORTA_PRODUTOS_NFE (INFPROD_PROD_CODIGO, INFPROD_IDNOTA, INFPROD_cPROD, "
                        "INFPROD_FORCNPJ, INFPROD_ATUAL, INFPROD_ITEM, INFPROD_xProd, INFPROD_cEAN) VALUES "
                        "(?, ?, ?, ?, '2026-12-01 10:00:00', ?, ?, ?)",
                        {produto, nota, cprod, CNPJ_NOTA, item, descricao, ean});
    }
    static void pacoteDaNota(const QString& nota, const QString& cprod, const QString& produto, const QString& codigo,
                             const QString& item)
    {
        banco().executa("INSERT INTO IMPORTA_PACOTE_NFE (IMPPCT_CodProd, IMPPCT_CodPacote, IMPPCT_CodForn, "
                        "IMPPCT_IdNota, IMPPCT_ForCNPJ, IMPPCT_cProd, IMPPCT_QtdPacote, IMPPCT_ITEM) VALUES "
                        "(?, ?, '15', ?, ?, ?, '99', ?)",
                        {produto, codigo, nota, CNPJ_NOTA, cprod, item});
    }
    static void pacote(const QString& produto, const QString& codigo, const QString& fornecedor, const QString& qtd)
    {
        banco().executa("INSERT INTO PACOTE (PCT_CodProd, PCT_CodPacote, PCT_CodForn, PCT_QtdPacote) VALUES (?, ?, ?, ?)",
                        {produto, codigo, fornecedor, qtd});
    }
    static QString tamanho(const QString& produto, const QString& codigo, const QString& fornecedor)
    {
        return banco()
            .consulta("SELECT PCT_QtdPacote FROM PACOTE WHERE PCT_CodProd = ? AND PCT_CodPacote = ? AND PCT_CodForn = ?",
                      {produto, codigo, fornecedor})
            .texto(0);
    }
    // The note with texts of its n-th item replaced (the first occurrence
    // after the item's start).
    QString notaItens(const QList<std::tuple<int, QString, QString>>& trocas)
    {
        QString t = QString::fromUtf8(leNota("nfe_proc_tres_itens.xml"));
        for (const auto& [n, de, para] : trocas) {
            const int inicio = t.indexOf(QString("<det nItem=\"%1\">").arg(n));
            const int i = t.indexOf(de, inicio);
            EXPECT_TRUE(inicio >= 0 && i >= 0) << de.toStdString();
            if (i >= 0)
                t.replace(i, de.size(), para);
        }
        return arquivo("itens.xml", t.toUtf8());
    }
    core::Grade* g() const { return frm->GridImportaItens; }
    // A line of the import grid, its thirteen cells joined by "|".
    QString linha(int l) const
    {
        QStringList c;
        for (int i = 0; i < g()->Cols(); ++i)
            c << g()->TextMatrix(l, i);
        return c.join('|');
    }
    int cor(int l, int coluna) const
    {
        g()->setRow(l);
        g()->setCol(coluna);
        return g()->CellForeColor();
    }
    // The text colour of a line, the same from the mark column to "QTD PCT".
    int corDaLinha(int l) const
    {
        const int c = cor(l, 0);
        for (int i = 1; i <= 11; ++i)
            EXPECT_EQ(cor(l, i), c) << "line " << l << " column " << i;
        return c;
    }
    // F7 on a line (the keys of the window open the frame so).
    void abreVinculo(int l)
    {
        auto* a = stock::xml_import::AbaImportacao::de(*frm);
        static_cast<stock::xml_import::LadoImportacaoXml&>(stock::ladoImportacao()).AtualizaLinhaImportacao(*a, l);
    }
    void enter(const char* campo) { QTest::keyClick(w<QWidget>(campo), Qt::Key_Return); }
    // Typed into the own code box and Enter.
    void codigo(const QString& c, const std::function<void(testsupport::ScriptedInteraction&)>& roteiro = {})
    {
        testsupport::ScriptedInteraction r;
        if (roteiro)
            roteiro(r);
        digita("TXTnfeCodTovin", c);
        enter("TXTnfeCodTovin");
        r.verifyDone();
    }
    void confirma(const std::function<void(testsupport::ScriptedInteraction&)>& roteiro = {})
    {
        testsupport::ScriptedInteraction r;
        if (roteiro)
            roteiro(r);
        clica("BtnConfirmar");
        r.verifyDone();
    }
    bool quadroAberto() const { return !w<QGroupBox>("FRAalteraprod")->isHidden(); }
    QString rotulo(const char* nome) const { return w<QLabel>(nome)->text(); }
};


inline std::ostream& operator<<(std::ostream& o, const Importacao::Estado& e)
{
    return o << '{' << e.chave.toStdString() << ", travada " << e.travada << ", importar " << e.importar
             << ", salvar " << e.salvar << ", status " << e.status << ", " << e.xml.toStdString() << '}';
}

} // namespace cenarioxml

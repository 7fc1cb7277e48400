/*
 * Sets up the database, the session and the open window that tests of this window work on. The
 * free functions insert rows through the general connection, so they need the fixture's
 * constructor to have connected it and emptied the tables. A test then calls abre, which queues a
 * handler for the modal window, calls the hand-off entry and runs the test's lambda while the
 * window is up. During that lambda f points at the window, and the lookup, key and typing helpers
 * reach it through f, so they work only there.
 */
#pragma once

// The older NF-e window on the test server, as other forms open it: its
// firms and notes, the operator's rights to it and the fixture that opens it
// through its hand-off entry.
#include "nfe_legacy/entry/abrenotafisc.h"
#include "nfe_legacy/entry/frmnotafisc.h"
#include "nfe_legacy/entry/numeracaonotafisc.h"

#include "nfe/entry/gravacaonfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/globais.h"
#include "core/registro.h"
#include "core/registros.h"
#include "core/sessao.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/impressao.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace cenarionotafisc {

using nfe_legacy::entry::FrmNotaFisc;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;


inline core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The instant the constructor fixes as the current time. Rows from nota are dated 2026-03-01
// 10:00, which is 23 and a half hours earlier.
inline const QDateTime AGORA(QDate(2026, 3, 2), QTime(9, 30, 0));

// codigo is the one member without a default, so firma({2}) is enough for a complete issuer.
struct Firma {
    int codigo;
    QString nome = "padaria estrela";
    QString cnpj = "11.222.333/0001-81";
    QString ie = "123456";
    QString padrao = "";
    QString endereco = "RUA A, 10";
    QString bairro = "CENTRO";
    QString uf = "SP";
    QString cidade = "SAO PAULO";
};

inline void firma(const Firma& f)
{
    // The bound values follow the column list, not the order of the struct: padrao comes last,
    // just before the two literals.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                 "EMP_PADRAO_NFE, EMP_NATUREZA_PADRAO, EMP_INFONFE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "'VENDA DE MERCADORIA', 'OBRIGADO')",
                 {f.codigo, f.nome, f.cnpj, f.ie, f.endereco, f.bairro, f.uf, f.cidade, f.padrao});
}

inline void nota(int emitente, qint64 serie, qint64 numero, const QString& status = "N",
          const QString& natureza = "VENDA DE PRODUTO(S) NO ESTADO")
{
    cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, NFE_NATUOPER, "
                 "NFE_DTEMISS) VALUES (?, ?, ?, ?, ?, '2026-03-01 10:00:00')",
                 {emitente, serie, numero, status, natureza});
}

inline void duplicata(const QString& codigoNota, int emitente, const QString& numero)
{
    cx().executa("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_EMITENTE, DUP_NUMERO, DUP_VENC, DUP_VALOR) "
                 "VALUES (?, ?, ?, '10/04/2026', 50)",
                 {codigoNota, emitente, numero});
}

// Returns the first column of the first row. The marker for no row keeps a missing record apart
// from a column that holds empty text.
inline QString valor(const QString& sql, const QVariantList& v = {})
{
    core::Registros r = cx().consulta(sql, v);
    return r.eof() ? QStringLiteral("<sem linha>") : r.texto(0);
}

// The operator's right to the window and to its 13 buttons, one denied.
inline void concedeJanela(const char* negado = "")
{
    // negado has to match one of these names exactly. Any other text, the empty default included,
    // denies nothing.
    const char* botoes[] = {"CMDVISUALIZADANFE", "CMDEXPORTASELEC", "CMDEXPORT", "CMDIMPORTAEMPRESA", "CMDIMPORTARCLI",
                            "CMDCONSULTAR", "CMDIMPRIMIRDANFE", "CMDCANCELARNOTA", "CMDDUPLICARNFE", "CMDXML",
                            "CMDNOVANOTA", "CMDCONFIRMAR", "CMDEXCLUIR"};
    const QString operador = core::sessao().NRO_OPERADOR;
    // The old grants go first, so a test can call this again with a denied button and replace what
    // the constructor granted.
    cx().executa("DELETE FROM FRM_AUTORIZADOS");
    cx().executa("DELETE FROM IT_AUTORIZADOS");
    cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                 "VALUES ('NOTA FISCAL ELETRONICA', ?, 1, 'FRMNOTAFISC', 'S')",
                 {operador});
    // QByteArray makes == compare the characters; two plain char pointers would compare addresses.
    for (const char* b : botoes)
        cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                     "VALUES (?, 1, ?, ?, '', 'CAPTION')",
                     {operador, QString::fromLatin1(b), QByteArray(b) == negado ? "N" : "S"});
}

struct NotaFisc : testing::Test {
    testsupport::AmbienteTemporario amb;
    // Set while the lambda given to abre runs, null before and after.
    FrmNotaFisc* f = nullptr;

    NotaFisc()
    {
        programa::LigaPrograma();
        // Has to come before the first cx() statement, which needs the connection and the tables.
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // No crash copy of an earlier test: the window's load would restore it.
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "DUPLICATA_NFE", "ESTADOS", "CIDADES", "CLIENTES",
                              "PRODUTOS", "FRM_AUTORIZADOS", "IT_AUTORIZADOS", "QUEDA_NFE", "QUEDA_NFE_CUPONS",
                              "QUEDA_NFE_DUPLICATAS", "QUEDA_NFE_VEICULO", "QUEDA_NFE_PRODUTOS",
                              "QUEDA_NFE_REFERENCIAS", "QUEDA_NFE_ENDERECOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // Comes before the assignments below, so that they are made on fresh globals.
        core::reiniciaGlobais();
        core::sessao().NRO_OPERADOR = "7";
        core::ini().INI_EMPRESA = "PADARIA";
        // Two decimals make a price of 10.5 show as 10,50 in the item line.
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        core::UNIDADE_CONEXAO() = "C:";
        core::setArquivoRegistro(amb.raiz() + "/registro.ini");
        platform::fixaAgora(AGORA);
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
        // The third city has a name but an empty code.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3509502', 'SP', 'CAMPINAS'), ('', 'SP', 'SEM CODIGO')");
        // Reads NRO_OPERADOR from the session, so the operator has to be set by now.
        concedeJanela();
    }
    ~NotaFisc() override
    {
        // This body runs before amb is destroyed, so the registry path is dropped while its folder
        // still belongs to the fixture.
        core::setArquivoRegistro({});
        platform::fixaAgora(std::nullopt);
    }

    // The window opened through its hand-off entry, as the quote and call forms
    // open it; acoes work it while it is shown (the roteiro answers its load first).
    bool abre(ScriptedInteraction& roteiro, const std::function<void(FrmNotaFisc&)>& acoes,
              const std::function<void(FrmNotaFisc&)>& prepara = {})
    {
        // The test leaves the window without closing it, which keeps its crash
        // copy: unless a test opens it again on purpose, the copy goes first.
        if (!mantemCopia)
            apagaCopiaDoTerminal();
        // Turns true only if the handler ran, so the caller's ASSERT_TRUE fails when the window
        // never came up.
        bool aberta = false;
        // Queued before the entry is called, because that call does not return until the window is
        // done.
        roteiro.expectModal("FrmNotaFisc", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmNotaFisc>(d, [&](FrmNotaFisc& form) {
                f = &form;
                acoes(form);
            });
        });
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a bool function
        // does not allow.
        EXPECT_TRUE(nfe_legacy::entry::AbreNotaFiscPorOutroFormulario(nullptr, prepara));
        f = nullptr;
        return aberta;
    }
    // The window opened again restores the copy the previous opening left.
    bool mantemCopia = false;
    // Removes this computer's rows alone, between two openings in the same test; the constructor
    // empties the whole tables.
    static void apagaCopiaDoTerminal()
    {
        const char* tabelas[][2] = {{"QUEDA_NFE", "QNFE_TERMINAL"},           {"QUEDA_NFE_CUPONS", "QNFECUP_TERMINAL"},
                                    {"QUEDA_NFE_DUPLICATAS", "QNFEDUP_TERMINAL"}, {"QUEDA_NFE_VEICULO", "QNFEPLACA_TERMINAL"},
                                    {"QUEDA_NFE_PRODUTOS", "QNFEPROD_TERMINAL"}, {"QUEDA_NFE_REFERENCIAS", "QNFEREF_TERMINAL"},
                                    {"QUEDA_NFE_ENDERECOS", "QNFEEND_TERMINAL"}};
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // computer name is bound.
        for (const auto& t : tabelas)
            cx().executa(QString("DELETE FROM %1 WHERE %2 = ?").arg(t[0], t[1]), {core::NomeComputador()});
    }
    // findChild matches both name and type, so a label asked for as a QLineEdit counts as missing.
    // EXPECT records the failure and the null pointer is still returned.
    template <class W = QWidget>
    W* w(const char* nome)
    {
        W* achado = f->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    QString texto(const char* nome) { return w<QLineEdit>(nome)->text(); }
    QString rotulo(const char* nome) { return w<QLabel>(nome)->text(); }
    QString caixa(const char* nome) { return w<QComboBox>(nome)->currentText(); }
    QString emitente() { return rotulo("lblEmitenteNome") + "|" + rotulo("lblEmitenteCNPJ") + "|" + rotulo("lblEmitenteIE"); }
    QString numeracao() { return texto("txtSerie") + "/" + texto("txtNumeroNFe"); }
    // The key goes to the given widget, else to the window's focused one, else to the window
    // itself.
    void tecla(int k, QWidget* onde = nullptr) { QTest::keyClick(onde ? onde : f->focusWidget() ? f->focusWidget() : f, Qt::Key(k)); }
    void aba(int i) { w<QTabWidget>("SSTab2")->setCurrentIndex(i); }
    // Types into a box after focusing it, then leaves it with Tab.
    void digitaESai(QLineEdit* caixa, const QString& t)
    {
        caixa->setFocus();
        // With the old text selected, the first key typed replaces it.
        caixa->selectAll();
        QTest::keyClicks(caixa, t);
        QTest::keyClick(caixa, Qt::Key_Tab);
    }
    // Picks an entry of a combo as the operator does (its Click).
    void escolhe(QComboBox* c, const QString& texto)
    {
        const int i = c->findText(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // signal is emitted by hand.
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
};

} // namespace cenarionotafisc

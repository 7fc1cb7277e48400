#pragma once

// What the stock entry window's suites share: the window opened from the main
// window's menu through the rights gate, its controls by name, the terminal
// CAIXA1 with the crash copies of another terminal beside its own, and the
// window's closing and cancel questions.
#include "stock/frmacertoestoque.h"
#include "stock/ladoimportacao.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace cenarioacerto {

using platform::Button;
using platform::Icon;

inline const QString TERMINAL = QStringLiteral("caixa1");
inline const QString OUTRO_TERMINAL = QStringLiteral("caixa2");
inline const QString SAIR_ACERTO =
    QStringLiteral("Acerto em andamento, deseja realmente sair?\r\nobs.: Ao sair as alterações seram perdidas");
inline const QString SAIR_IMPORTACAO = QStringLiteral(
    "Importação de XML em andamento, deseja realmente sair?\r\nobs.: Ao sair as alterações seram perdidas");
inline const QString CANCELA_ALTERACAO = QStringLiteral("Deseja cancelar a alteração ?");

inline core::Conexao& banco() { return core::CONEXAO_GERAL(); }

inline int conta(const QString& sql, const QVariantList& valores = {})
{
    return banco().consulta(sql, valores).texto(0).toInt();
}

// Rows of the crash copies of a terminal: entry copy, import copy.
inline std::pair<int, int> copias(const QString& terminal)
{
    return {conta("SELECT COUNT(*) FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?", {terminal}),
            conta("SELECT COUNT(*) FROM IMPORT_XML_TEMP WHERE TERMINAL_TEMP = ?", {terminal})};
}

// The entry copy of poeCopias waits for the window: a copy there when the
// window opens would be restored (a forced close), not kept beside the entry.
inline bool& copiaDoAcertoPendente()
{
    static bool pendente = false;
    return pendente;
}

// One row of each crash copy for this terminal and for another; the entry
// copy's rows go in once the window has opened, as the entry typed writes them.
inline void poeCopias()
{
    for (const QString& t : {TERMINAL, OUTRO_TERMINAL})
        banco().executa("INSERT INTO IMPORT_XML_TEMP (TERMINAL_TEMP) VALUES (?)", {t});
    copiaDoAcertoPendente() = true;
}

inline void poeCopiaDoAcertoPendente()
{
    if (!std::exchange(copiaDoAcertoPendente(), false))
        return;
    for (const QString& t : {TERMINAL, OUTRO_TERMINAL})
        banco().executa("INSERT INTO ACERTO_ESTOQUE_TEMP (TERMINAL_TEMP, OBS_TEMP, NUM_NOTA_TEMP) VALUES (?, '', '77')",
                        {t});
}

struct Acerto : testing::Test {
    testsupport::AmbienteTemporario amb;
    stock::FrmAcertoEstoque* frm = nullptr;

    Acerto()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"CONFIGURA", "MOTIVO_PERDA", "UNIDADES", "FORNECEDORES", "ACERTO_ESTOQUE_TEMP",
                              "IMPORT_XML_TEMP"})
            banco().executa(QString("DELETE FROM ") + t);
        banco().executa("INSERT INTO CONFIGURA (CONF_ENTRADA_NOTA_PENDENTE, CONF_TRIBUTACAO_PENDENTE_ENT_NOT) "
                        "VALUES ('N', 'N')");
        core::reiniciaConfiguracaoGeral();
        copiaDoAcertoPendente() = false;
        platform::setNomeComputador(TERMINAL.toUpper());
        testsupport::concedeFormulario("FRMACERTOESTOQUE", QStringLiteral("ACERTO DE ESTOQUE"), {});
    }
    ~Acerto() override
    {
        stock::instalaLadoImportacao(nullptr);
        platform::setNomeComputador({});
    }

    // Opens the window from the menu item and works it while it is shown.
    void naTela(const std::function<void()>& acoes)
    {
        const bool aberta = testsupport::abrePeloMenu<stock::FrmAcertoEstoque>(
            "mnuAcerto", "FrmAcertoEstoque", [&](stock::FrmAcertoEstoque& f) {
                frm = &f;
                poeCopiaDoAcertoPendente();
                acoes();
                frm = nullptr;
            });
        EXPECT_TRUE(aberta);
    }

    template <class W = QLineEdit>
    W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    QString texto(const char* nome) const
    {
        QWidget* c = w<QWidget>(nome);
        if (auto* l = qobject_cast<QLineEdit*>(c))
            return l->text();
        if (auto* l = qobject_cast<QLabel*>(c))
            return l->text();
        if (auto* l = qobject_cast<QComboBox*>(c))
            return l->currentText();
        ADD_FAILURE() << nome;
        return {};
    }
    core::Grade* grade() const { return w<core::Grade>("grid"); }
    void clica(const char* botao) { testsupport::clica(*frm, botao); }
    // Presses a button whose question or notice the script answers; all of it asked.
    void clicaCom(const char* botao, testsupport::ScriptedInteraction& roteiro)
    {
        clica(botao);
        roteiro.verifyDone();
    }
    // The operator clicks into a field, types (over its text) and leaves with Tab.
    void digita(const char* campo, const QString& t)
    {
        QLineEdit* c = w(campo);
        c->setFocus();
        c->selectAll();
        if (t.isEmpty())
            QTest::keyClick(c, Qt::Key_Delete);
        QTest::keyClicks(c, t);
    }
    // A mouse click on an option or check box, on its indicator.
    void marca(const char* nome)
    {
        auto* b = w<QAbstractButton>(nome);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    void sai(const char* campo) { QTest::keyClick(w<QWidget>(campo), Qt::Key_Tab); }
    void foca(const char* campo) { w<QWidget>(campo)->setFocus(); }
    QWidget* focado() const { return QApplication::focusWidget(); }
    // Items as if added: one line each with its product code.
    void poeItens(const QStringList& codigos)
    {
        for (const QString& c : codigos)
            frm->AdicionaLinhaAcerto({{"Cod.", c}, {"", "+"}, {"Qtde", "1"}});
    }
    void poeItensImportacao(int quantos)
    {
        core::Grade* g = frm->GridImportaItens;
        for (int i = 0; i < quantos; ++i)
            g->AddItem(QStringLiteral("item"), g->Rows() - 1);
    }
};

} // namespace cenarioacerto

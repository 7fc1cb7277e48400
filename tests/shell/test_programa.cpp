// The main window as the program wires it: the real registry, the real rights
// gate and the real forms behind the menu entries.
#include "shell/frmcadprop.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/formularios.h"
#include "core/sessao.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

struct ProgramaLigado : testing::Test {
    testsupport::AmbienteTemporario amb;

    ProgramaLigado()
    {
        programa::LigaPrograma();
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"FRM_AUTORIZADOS", "IT_AUTORIZADOS", "EMPRESAS", "CONFIGURA"})
            cx().executa(QStringLiteral("DELETE FROM ") + t);
        core::reiniciaSessao();
        core::sessao().NRO_OPERADOR = "1";
        core::sessao().COD_OPERADOR = "1";
        core::sessao().NIVEL_OPERADOR = "USU";
    }
    ~ProgramaLigado() override
    {
        core::instalaPortao({});
        core::esqueceFormularios();
    }
    static void libera(const QString& caption, const QString& modulo, const QStringList& negados)
    {
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES (?, '1', 1, ?, 'S')",
                     {caption, modulo});
        for (const QString& controle : negados)
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES ('1', 1, ?, 'N', ?, 'CAPTION')",
                         {controle.toUpper(), controle});
    }
};

} // namespace

TEST_F(ProgramaLigado, EmpresaPeloMenuPassaPeloPortaoEMarcaOsBotoesNegados)
{
    libera("CADASTRO DE EMPRESA", "FRMCADPROP", {"Excluir", "Novo", "Salvar"});
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    ASSERT_NE(principal, nullptr);
    auto* entrada = principal->findChild<QAction*>("Mnucademp");
    ASSERT_NE(entrada, nullptr);
    bool aberta = false;
    testsupport::ScriptedInteraction roteiro;
    roteiro.expectModal("FrmCadProp", [&](QDialog* d) {
        aberta = true;
        EXPECT_NE(qobject_cast<shell::FrmCadProp*>(d), nullptr) << "the real firm register, not a placeholder";
        const std::pair<const char*, const char*> botoes[] = {
            {"btnexcluir", "#Excluir#"}, {"btnnovo", "#Novo#"}, {"btnsalvar", "#Salvar#"}};
        for (const auto& [nome, texto] : botoes) {
            auto* b = d->findChild<QPushButton*>(nome);
            EXPECT_NE(b, nullptr) << nome;
            if (!b)
                continue;
            EXPECT_EQ(b->text().toStdString(), texto);
            EXPECT_FALSE(b->isEnabled()) << nome;
        }
        return int(QDialog::Rejected);
    });
    entrada->trigger();
    EXPECT_TRUE(aberta);
}

TEST_F(ProgramaLigado, EmpresaSemDireitoNaoAbre)
{
    std::unique_ptr<QDialog> principal(core::criaFormulario("MDICadastros", "Korvanto"));
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, QStringLiteral(u"Atenção"), testsupport::qualquer, Button::Ok);
    principal->findChild<QAction*>("Mnucademp")->trigger();
    for (const auto& s : roteiro.shown())
        EXPECT_NE(s.kind, testsupport::ScriptedInteraction::Shown::Kind::Modal);
    // The gate registered the refused form for the rights editor.
    EXPECT_EQ(cx().consulta("SELECT COUNT(*) FROM FRM_AUTORIZADOS WHERE MODULO = 'FRMCADPROP'").texto(0), "1");
}

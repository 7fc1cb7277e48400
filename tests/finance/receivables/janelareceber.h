/*
 * Drives the receivables window from the main menu against tables emptied for each test. The
 * fixture connects the database, clears the tables, resets global state and fixes operator and
 * clock; the test then seeds rows with the free helpers, grants rights with concede and works the
 * window inside naTela. The window pointer is set only during that call, so form(), w() and
 * whatever builds on them have no window outside it. Connection, session and clock are shared by
 * the whole program, which is why the setup is repeated for every test.
 */
#pragma once

// The receivables window opened from the menu: the fixture and the seeding
// helpers its test programs share.
#include "finance/receivables/estadoreceber.h"
#include "finance/receivables/frmcontasreceber.h"
#include "finance/receivables/mensalreceber.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/outroterminal.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using finance::receivables::frmContasReceber;
using platform::Button;
using platform::Icon;

namespace {

// Usable only once the fixture has connected the general database; the seeding helpers all go
// through it.
core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString ATENCAO = QStringLiteral("Atenção");
const QString FORM = QStringLiteral("frmContasReceber");
// Stored in the MODULO column when concede grants the window, apart from the caption in the same
// row.
const QString MODULO = QStringLiteral("FRMCONTASRECEBER");
// The fixed present of these tests. The default installment falls due on 10/04/2020, so it is
// still ahead of this date.
const QDateTime AGORA(QDate(2020, 3, 15), QTime(10, 20, 30));

// The eleven protected controls and their captions.
const QList<std::pair<const char*, const char*>> PROTEGIDOS {
    {"BTNPESQUISAR", "Pesquisar Boletos"}, {"CMDIMPORT", "Importar Boletos"}, {"CMDRELRECEBER", "Relatorio Receber"},
    {"BTNSALVAPARC", "Salvar"},            {"BTNNOVO", "Novo"},               {"BTNSALVAR", "Salvar"},
    {"BTNEXCLUIR", "Excluir"},             {"BTNPAGAMENTO", "Receber"},       {"BTNEXTOR", "Estornar"},
    {"COMMAND1", "Atualizar"},             {"CMDCADCLI", "Cadastro Clientes"}};

// The operator's rights to the window: every protected control allowed but
// the one named in negado.
void concede(const char* negado = "")
{
    // The name must match an entry of PROTEGIDOS exactly, in capitals: concede("BTNNOVO") stores N
    // for that control and S for the other ten. An empty or unknown name denies nothing.
    QList<testsupport::Direito> direitos;
    for (const auto& [controle, caption] : PROTEGIDOS)
        direitos.append({controle, QByteArray(controle) == negado ? "N" : "S", caption});
    core::Conexao& c = cx();
    // The rights go to the operator of the session, so the session must be set before this is
    // called, as the fixture does.
    const QString operador = core::sessao().NRO_OPERADOR;
    // Old rights are removed first, so a test may call this again with another control without
    // leaving two rows for one right. Module number 1 ties the control rows to the window's row
    // below.
    c.executa("DELETE FROM IT_AUTORIZADOS WHERE MOD_OPER = ? AND ID_MOD = 1", {operador});
    c.executa("DELETE FROM FRM_AUTORIZADOS WHERE MOD_OPER = ?", {operador});
    c.executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
              "VALUES ('CONTAS A RECEBER', ?, 1, ?, 'S')",
              {operador, MODULO});
    for (const testsupport::Direito& d : direitos)
        c.executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                  "VALUES (?, 1, ?, ?, ?, 'CAPTION')",
                  {operador, QString::fromUtf8(d.controle), QString::fromUtf8(d.flag), QString::fromUtf8(d.caption)});
}

void firma(int codigo, const QString& nome)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (?, ?)", {codigo, nome});
}

void conta(int codigo, const QString& dsc, const QString& tipo, const QString& age, const QString& con)
{
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON) VALUES (?, ?, ?, ?, ?)",
                 {codigo, dsc, tipo, age, con});
}

void cliente(int codigo, const QString& nome, const QString& status = "A")
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLISTATUS) VALUES (?, ?, ?)", {codigo, nome, status});
}

void descricao(int codigo, const QString& dsc, const QString& tipo)
{
    cx().executa("INSERT INTO CAD_DESC (DSC_COD, DSC_DSC, DSC_TIPO) VALUES (?, ?, ?)", {codigo, dsc, tipo});
}

void configura(const QString& duplicatas)
{
    // The old row goes first, so the table holds exactly one setting however often this is called.
    cx().executa("DELETE FROM CONFIGURA");
    cx().executa("INSERT INTO CONFIGURA (CONF_DUPLICATAS_RECEBER) VALUES (?)", {duplicatas});
}

// Every row and column of the receivables, to show that nothing was written.
QString receber()
{
    // Take it before and after an action and compare the two strings. The order by COR_ID keeps
    // them equal when no row has changed.
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT * FROM CONTAS_RECEBER ORDER BY COR_ID"); !r.eof(); r.proximo())
        for (int c = 0; c < r.colunas(); ++c)
            l << r.texto(c);
    return l.join('|');
}

QStringList itens(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

void esperaMensagens(const testsupport::ScriptedInteraction& roteiro, const QList<platform::Message>& esperadas)
{
    const QList<platform::Message> vistas = roteiro.messages();
    // A different count ends only this helper, before the loop could index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(vistas.size(), esperadas.size());
    for (qsizetype i = 0; i < vistas.size(); ++i) {
        SCOPED_TRACE(esperadas[i].text.toStdString());
        EXPECT_EQ(vistas[i].title, esperadas[i].title);
        EXPECT_EQ(vistas[i].text, esperadas[i].text);
        EXPECT_EQ(int(vistas[i].icon), int(esperadas[i].icon));
        EXPECT_EQ(vistas[i].buttons, esperadas[i].buttons);
        EXPECT_EQ(int(vistas[i].defaultButton), int(esperadas[i].defaultButton));
    }
}

// Rights are not granted here: the constructor empties both rights tables, and a test calls
// concede for itself.
struct ContasReceber : testing::Test {
    testsupport::AmbienteTemporario amb;
    frmContasReceber* m_form = nullptr;

    ContasReceber()
    {
        programa::LigaPrograma();
        // The connection has to come before the deletes, which run through cx().
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"CONTAS_RECEBER", "EMPRESAS", "FORMAS_PGT", "CLIENTES", "CAD_DESC", "CONFIGURA",
                              "CENTRO_CUSTO", "PRODUTOS", "PRODUTOS_CONTA_REC", "FRM_AUTORIZADOS",
                              "IT_AUTORIZADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        finance::receivables::reiniciaEstadoReceber();
        // Set after the resets, so whatever they clear cannot take the operator away again.
        core::sessao().NRO_OPERADOR = "7";
        platform::fixaAgora(AGORA);
    }
    // The fixed time belongs to the program, not to the fixture, so it is released for the tests
    // that follow.
    ~ContasReceber() override { platform::fixaAgora(std::nullopt); }

    // Opens the window from the main window's menu and works it while it is shown.
    bool naTela(const std::function<void()>& acoes)
    {
        // The callback runs while the window is shown, and the pointer is cleared right after it.
        // An ASSERT inside acoes leaves only that function, so callers also check the returned
        // value.
        return testsupport::abrePeloMenu<frmContasReceber>("mnucontrec", FORM, [&](frmContasReceber& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        });
    }
    frmContasReceber& form() { return *m_form; }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        // Both object name and widget type must fit. A miss is recorded as a test failure, but
        // null is still returned to the caller.
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    core::MascaraEdit* mes() { return w<core::MascaraEdit>("MskMes"); }
    QTabWidget* abas() { return w<QTabWidget>("SSTab1"); }
    void clica(const char* botao) { testsupport::clica(form(), botao); }
    void tecla(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const char* onde = "GrdPagar")
    {
        QTest::keyClick(w(onde), Qt::Key(k), mods);
    }
    // The month box as the operator types into it: emptied, then the keys.
    void digitaMes(const QString& texto)
    {
        // The cursor is put at the start after the focus is given, so that the first key lands in
        // the first position of the mask.
        mes()->setText(QString());
        mes()->setFocus();
        mes()->setCursorPosition(0);
        QTest::keyClicks(mes(), texto);
    }
    QWidget* foco() { return QApplication::focusWidget(); }
};

// One stored installment of a launch; the rows of one launch share valor,
// datlanc, nf, desc, log, doct and cli.
struct Linha {
    // The one field without a default: Linha {5} is installment 1 of 3, open, 100 out of a launch
    // of 300. Rows meant as one launch need distinct ids and parcel numbers, with the shared
    // fields left alike.
    int id;
    int parcela = 1;
    int nparcela = 3;
    const char* venc = "2020-04-10";
    double varpac = 100;
    const char* status = "N";
    const char* documento = "";
    const char* log = "CAD. PARC.     1   7 02/01/20 10:00:00";
    double valor = 300;
    int cliente = 7;
    const char* desc = "MENSALIDADE";
    const char* obs = "";
    const char* ccusto = "";
    const char* fiscal = "N";
    const char* emi = "1";
    const char* loja = "1";
};

void guarda(const Linha& l)
{
    // The month is always stored as 04/20, even when venc lies in another month. Launch date,
    // entry date, invoice and document kind are fixed as well, so the sixteen values must keep the
    // order of the remaining columns.
    cx().executa("INSERT INTO CONTAS_RECEBER (COR_ID, COR_LOJA, COR_EMI, COR_CLI, COR_MES, COR_VENC, COR_STATUS, "
                 "COR_VARPAC, COR_VALOR, COR_PARCELA, COR_NPARCELA, COR_DATLANC, COR_DTENTRADA, COR_NF, COR_DESC, "
                 "COR_LOG, COR_DOCT, COR_DOCUMENTO, COR_OBS, COR_CCUSTO, COR_FISCAL) "
                 "VALUES (?, ?, ?, ?, '04/20', ?, ?, ?, ?, ?, ?, '2020-01-02', '2020-01-03', 'NF9', ?, ?, "
                 "'Boleto', ?, ?, ?, ?)",
                 {l.id, l.loja, l.emi, l.cliente, l.venc, l.status, l.varpac, l.valor, l.parcela, l.nparcela, l.desc, l.log,
                  l.documento, QString::fromUtf8(l.obs), l.ccusto, l.fiscal});
}

} // namespace

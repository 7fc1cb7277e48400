/*
 * Seeds the tables behind the payables window, opens that window and works its controls by object
 * name. The fixture connects and empties the database, pins the clock and adds the firms, supplier
 * and description that the default bill refers to. A test then stores its bills, grants the rights
 * with concede and acts inside naTela. form() and the helpers built on it work only while that
 * callback runs. Results are read from the controls there, or from the tables through cx() at any
 * time.
 */
#pragma once
// The payables window opened from the main window's menu "Contas a Pagar",
// the rows its tests seed and read back, and the prompts of its installments.
#include "finance/payables/frmcontas.h"

#include "core/conexao.h"
#include "core/gravacao.h"
#include "core/globais.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/impressao.h"
#include "support/bancodeteste.h"
#include "support/outroterminal.h"
#include "support/pelomenu.h"
#include "support/scriptedinteraction.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/editmonetario.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using finance::payables::FrmContas;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;

namespace janelapagar {

// The general connection, which the fixture's constructor opens; the seeding helpers below all go
// through it.
inline core::Conexao& cx() { return core::CONEXAO_GERAL(); }

inline const QString ATENCAO = QStringLiteral("Atenção");
inline const QString FORM = QStringLiteral("FrmContas");
// The day the window takes as today. The tests derive default dates, the month first shown and the
// row colours from it, so moving it changes what they expect.
inline const QDateTime AGORA(QDate(2026, 12, 14), QTime(23, 10, 5));

// The six protected controls and their captions.
inline const QList<std::pair<const char*, const char*>> PROTEGIDOS {
    {"BTNIMPPRECON", "Imprimir"}, {"SKINBUTTON2", "Imprimir/Contas a Pagar"}, {"SKINBUTTON1", "Imprimir/Contas Pagas"},
    {"BTNPAGAMENTO", "Pagar"},    {"BTNNOVO", "Novo"},                        {"BTNSALVAR", "Salvar"}};

// Rewrites the rights of the current operator: the window itself, then each protected control,
// allowed except the one named in negado. The old rows go first, so a repeated call replaces the
// grants. The name must match PROTEGIDOS exactly, capitals included; the empty default denies
// none.
inline void concede(const char* negado = "")
{
    core::Conexao& c = cx();
    const QString operador = core::sessao().NRO_OPERADOR;
    c.executa("DELETE FROM IT_AUTORIZADOS WHERE MOD_OPER = ?", {operador});
    c.executa("DELETE FROM FRM_AUTORIZADOS WHERE MOD_OPER = ?", {operador});
    c.executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
              "VALUES ('CONTAS A PAGAR', ?, 1, 'FRMCONTAS', 'S')",
              {operador});
    // Wrapping the name in a QByteArray makes == compare the text; two plain char pointers would
    // compare addresses.
    for (const auto& [controle, caption] : PROTEGIDOS)
        c.executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                  "VALUES (?, 1, ?, ?, ?, 'CAPTION')",
                  {operador, QString::fromUtf8(controle), QByteArray(controle) == negado ? "N" : "S",
                   QString::fromUtf8(caption)});
}

inline void firma(int codigo, const QString& nome)
{
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (?, ?)", {codigo, nome});
}

// The two names differ on purpose of checking: a screen showing "PAPELARIA" without LTDA has read
// FORFAN, not FORNOM.
inline void fornecedor(int codigo, const QString& fantasia)
{
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORFAN, FORSTATUS) VALUES (?, ?, ?, 'A')",
                 {codigo, fantasia + " LTDA", fantasia});
}

// A source of money for payments. The payment tests pick it by a text made of these columns, such
// as "1234 - COFRE - CAIXA - Agência:0 /  Conta:0".
inline void conta(int codigo, const QString& dsc, const QString& tipo, const QString& age, const QString& con)
{
    cx().executa("INSERT INTO FORMAS_PGT (FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON) VALUES (?, ?, ?, ?, ?)",
                 {codigo, dsc, tipo, age, con});
}

inline void descricao(int codigo, const QString& dsc, const QString& tipo)
{
    cx().executa("INSERT INTO CAD_DESC (DSC_COD, DSC_DSC, DSC_TIPO) VALUES (?, ?, ?)", {codigo, dsc, tipo});
}

inline QStringList itens(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

// Every column of every payable row, to show what was or was not written.
inline QString contas()
{
    // Ordered by id, so two snapshots can be compared without depending on the order the server
    // returns rows in. An empty table gives an empty text.
    QStringList l;
    for (core::Registros r = cx().consulta("SELECT * FROM CONTAS ORDER BY CON_ID"); !r.eof(); r.proximo())
        for (int c = 0; c < r.colunas(); ++c)
            l << r.texto(c);
    return l.join('|');
}

// Reads one column from row 1 up to, but not including, the last row; row 0 is the header. Three
// installments in a grid of five rows give three texts, and a grid of two rows gives none. Where
// the last row holds a bill, as in the month views, the caller has to read it separately.
inline QStringList celulas(const core::Grade* g, int coluna)
{
    QStringList l;
    for (int linha = 1; linha < g->Rows() - 1; ++linha)
        l << g->TextMatrix(linha, coluna);
    return l;
}

// A search dialog answered with a choice.
inline std::function<int(QDialog*)> escolhe(const char* titulo, const char* chave)
{
    // The lambda keeps the bare pointers, so both texts must outlive it, as literals do. The
    // choice travels through the global result and Accepted only closes the dialog. A wrong title
    // fails the test but is still answered, so the run goes on.
    return [titulo, chave](QDialog* d) {
        EXPECT_TRUE(d->windowTitle().contains(titulo, Qt::CaseInsensitive)) << d->windowTitle().toStdString();
        core::RESULTADO_PESQUISA_AVANCADA() = chave;
        return int(QDialog::Accepted);
    };
}

// One stored installment.
struct Conta {
    // The tests fill id, parcela, parcelas and log by position in braces, so these four must stay
    // first and in this order.
    int id;
    int parcela = 1;
    int parcelas = 1;
    QString log;
    // N is an open installment, S a paid one.
    QString status = "N";
    QString venc = "2026-12-10";
    // The zero date stands for a bill that has not been paid.
    QString pag = "0000-00-00";
    // The amount of this installment, while valor below is the total of the launch; the defaults
    // fit three installments of 100.
    QString varpac = "100.00";
    QString desconto = "0";
    QString acresc = "0";
    int credor = 5;
    QString loja = "1";
    QString doc = "NF 1";
    // The code is padded with blanks to three places, matching description 7 of the fixture.
    QString desc = "  7 - ALUGUEL";
    QString obs = "";
    QString valor = "300.00";
    QString emiss = "2026-12-01";
};

// The document type is fixed to Boleto; a test that needs another changes the row afterwards.
// CON_MES is cut from the due date, which must be yyyy-MM-dd: 2026-12-10 gives "12" and "26", so
// "12/26".
inline void grava(const Conta& c)
{
    cx().executa("INSERT INTO CONTAS (CON_ID, CON_PARCELA, CON_NPARCELA, CON_LOG, CON_STATUS, CON_VENC, CON_PAG, "
                 "CON_VARPAC, CON_DESCONTO, CON_ACRESC, CON_CREDOR, CON_LOJA, CON_DOCUMENTO, CON_DESC, CON_OBS, "
                 "CON_VALOR, CON_EMISS, CON_DOCT, CON_MES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "'Boleto', ?)",
                 {c.id, c.parcela, c.parcelas, c.log, c.status, c.venc, c.pag, c.varpac, c.desconto, c.acresc,
                  c.credor, c.loja, c.doc, c.desc, c.obs, c.valor, c.emiss,
                  c.venc.mid(5, 2) + "/" + c.venc.mid(2, 2)});
}

// Links bills to a group without checking that they exist, which lets a test occupy a group number
// alone.
inline void vincula(const QString& grupo, std::initializer_list<int> contas)
{
    for (int c : contas)
        cx().executa("INSERT INTO CONTAS_INTERMED (COD_GRUPO, COD_CONTA) VALUES (?, ?)", {grupo, QString::number(c)});
}

// A launch of three installments 30, 31, 32 under group 4.
inline void lancamentoDeTres(const QString& statusDaSegunda = "N")
{
    // Due on 10/12/2026, 10/01/2027 and 10/02/2027, so only the first falls in the month of the
    // pinned clock. The group number in the log text and the one passed to vincula have to agree.
    for (int i = 0; i < 3; ++i) {
        Conta c {30 + i, i + 1, 3, "COD INTERMED - 4"};
        c.venc = QDate(2026, 12, 10).addMonths(i).toString("yyyy-MM-dd");
        c.doc = QString("NF 1/%1").arg(i + 1);
        // Only the status changes; the payment date stays at zero.
        if (i == 1)
            c.status = statusDaSegunda;
        grava(c);
    }
    vincula("4", {30, 31, 32});
}

struct ContasPagar : testing::Test {
    testsupport::AmbienteTemporario amb;
    FrmContas* m_form = nullptr;

    ContasPagar()
    {
        // The order matters: connect before any statement, empty the tables before seeding, and
        // set the operator after the globals are reset so that the reset cannot undo it.
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"CONTAS", "CONTAS_INTERMED", "PRODUTOS_CONTA", "PRODUTOS", "EMPRESAS", "FORNECEDORES",
                              "FORMAS_PGT", "CAD_DESC", "CENTRO_CUSTO", "FRM_AUTORIZADOS", "IT_AUTORIZADOS"})
            cx().executa(QString("DELETE FROM ") + t);
        // A trigger left in the database by an interrupted run would disturb later tests, so it is
        // dropped here as well as in the destructor.
        cx().executa("DROP TRIGGER IF EXISTS falha_pagar");
        core::reiniciaGlobais();
        core::sessao().NRO_OPERADOR = "7";
        platform::fixaAgora(AGORA);
        // These codes are the ones that the defaults of Conta point to.
        firma(1, "LOJA CENTRO");
        firma(2, "ARMAZEM SUL");
        fornecedor(5, "PAPELARIA");
        descricao(7, "ALUGUEL", "CONT. PAGAR");
    }
    ~ContasPagar() override
    {
        cx().executa("DROP TRIGGER IF EXISTS falha_pagar");
        // Releases the pinned clock, which outlives the fixture otherwise.
        platform::fixaAgora(std::nullopt);
    }

    bool naTela(const std::function<void()>& acoes)
    {
        // The result tells whether the window was opened, so callers must check it; otherwise a
        // callback that never ran would pass unnoticed. m_form is set only for the length of
        // acoes.
        return testsupport::abrePeloMenu<FrmContas>("mnuContasAPagar", FORM, [&](FrmContas& f) {
            m_form = &f;
            acoes();
            m_form = nullptr;
        });
    }
    FrmContas& form() { return *m_form; }
    template <class W = QWidget>
    W* w(const char* nome)
    {
        // The lookup is by exact object name, case included, and by type. A miss fails the test
        // but still returns null, which the callers use directly.
        W* achado = m_form->findChild<W*>(QString::fromLatin1(nome));
        EXPECT_NE(achado, nullptr) << nome;
        return achado;
    }
    QTabWidget* abas() { return w<QTabWidget>("SSTab1"); }
    core::Grade* parcelas() { return w<core::Grade>("GrdParc"); }
    void clica(const char* botao) { testsupport::clica(form(), botao); }
    void tecla(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const char* onde = "GrdPagar")
    {
        QTest::keyClick(w(onde), Qt::Key(k), mods);
    }
    // Typed into a box as the operator does: emptied, then the keys.
    void digita(const char* campo, const QString& texto)
    {
        // QLineEdit::setText is not virtual, so a masked box has to be emptied through its own
        // type to get its own handling.
        auto* caixa = w<QLineEdit>(campo);
        caixa->setFocus();
        // A masked box empties to its prompt; every other box to nothing.
        if (auto* m = qobject_cast<core::MascaraEdit*>(caixa))
            m->setText(QString());
        else
            caixa->QLineEdit::setText(QString());
        // The keys must start at the first position, or in a masked box they would land in the
        // wrong places.
        caixa->setCursorPosition(0);
        QTest::keyClicks(caixa, texto);
    }
    // A launch of 100,00 typed on the tab, by "Novo".
    void preencheLancamento(const QString& vencimento = "31012025", const QString& parcelas = "1")
    {
        // Leaves the launch filled in but unsaved. The count is typed without Enter, so the
        // prompts for the installments do not start until enterNaParcela.
        abas()->setCurrentIndex(3);
        clica("btnnovo");
        digita("MskVenc", vencimento);
        w<QComboBox>("txtDesc")->setEditText("  7 - ALUGUEL");
        digita("MskValor", "100,00");
        digita("TxtParcela", parcelas);
        digita("TxtDoc", "NF 9");
        w<QComboBox>("CmbDoc")->setEditText("Boleto");
        w<QComboBox>("CboCredor")->setEditText("005 - PAPELARIA");
        w<QComboBox>("cmbEmpresa")->setEditText("1 - LOJA CENTRO");
        digita("TxtObs", "sala 2");
    }
    // The prompts of one installment at Enter in the count, answered with
    // what each proposes unless given.
    static void parcela(testsupport::ScriptedInteraction& r, const QString& docProposto, const QString& dataProposta,
                        const QString& valorProposto, std::optional<QString> doc = {},
                        std::optional<QString> data = {}, std::optional<QString> valor = {})
    {
        // Each installment asks for document, date and value in this order, so a launch of several
        // needs one call for each, in sequence.
        r.expectInput("Digite o número de documento", doc.value_or(docProposto), docProposto);
        r.expectInput("Confirme a Data ou Digite Novamente", data.value_or(dataProposta), dataProposta);
        r.expectInput("Confirme a Valor ou Digite Novamente", valor.value_or(valorProposto), valorProposto);
    }
    // The code typed and the box left as the operator does it.
    void carregaCodigo(const QString& codigo)
    {
        abas()->setCurrentIndex(3);
        digita("txtCod", codigo);
        QTest::keyClick(w("txtCod"), Qt::Key_Return);
    }
    void enterNaParcela() { QTest::keyClick(w("TxtParcela"), Qt::Key_Return); }
    QWidget* foco() { return QApplication::focusWidget(); }
};

} // namespace janelapagar

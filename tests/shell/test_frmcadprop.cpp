/*
 * Checks the certificate, tax-code and telephone helpers by themselves, then drives the firm form
 * against a test database. The fixture seeds a state and three cities, grants the three protected
 * buttons and shows the form on first use; preenche fills in a firm that passes the checks, and
 * tests then break or change fields of it. Dialogs are scripted in the order they must appear, so
 * they are queued before the click that raises them. Saves are judged by reading EMPRESAS back,
 * loads by reading the widgets. Focus rests in a neutral box between steps, because leaving some
 * of the others loads a firm or validates.
 */
#include "shell/certificado.h"
#include "platform/instalacao.h"
#include "shell/frmcadprop.h"
#include "shell/mdicadastros.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/lancador.h"
#include "platform/relogio.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// Mixed case on purpose, so a password whose letter case was lost on the way can be told from the
// right one.
const QString SENHA = QStringLiteral("SenhaSecreta9");
// Asked on a save while the firm has no certificate serial. preenche chooses no certificate, so
// most saves here queue this question ahead of the final message.
const QString PerguntaSerie = QStringLiteral(u"Número de série do certificado não preenchido. Deseja continuar ?\r\n"
                                             u"Obs.: será utilizado o nº de serie que consta no registro do windows.");
// Asked when exactly one other firm is the default; with two others the form asks nothing.
const QString OutraPadrao = QStringLiteral(u"Existe outra empresa selecionada como sendo padrão na NFE, deseja desmarca-la "
                                           u"para selecionar a empresa atual ?");

// A PKCS#12 file made here by the openssl program: 20 days of validity.
struct CertificadoDeTeste {
    // The folder and the files in it are removed with this object, so it has to outlive each use
    // of pfx.
    QTemporaryDir dir;
    QString pfx;
    // Runs openssl twice: first a self-signed certificate with an unencrypted key, then both
    // packed into one file protected by SENHA. The program must be on the path. The checks are
    // EXPECT because an ASSERT cannot be used in a constructor.
    CertificadoDeTeste()
    {
        const QString chave = dir.filePath("chave.pem");
        const QString cert = dir.filePath("cert.pem");
        pfx = dir.filePath("empresa.pfx");
        auto& l = platform::lancador();
        // The serial and the subject name are fixed here because the tests compare what is read
        // from the file with these values.
        const auto a = l.executa("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", chave,
                                             "-out", cert, "-days", "20", "-subj",
                                             "/O=Teste/CN=EMPRESA TESTE LTDA:11222333000181", "-set_serial",
                                             "0x1A2B3C4D5E6F7081"});
        EXPECT_EQ(a.codigoSaida, 0) << a.saidaErro.toStdString();
        const auto b = l.executa("openssl", {"pkcs12", "-export", "-in", cert, "-inkey", chave, "-out", pfx,
                                             "-passout", "pass:" + SENHA});
        EXPECT_EQ(b.codigoSaida, 0) << b.saidaErro.toStdString();
    }
    // Certificate dates are in UTC, so the day is counted in UTC as well; the local date could
    // differ by one near midnight.
    static QString vencimento()
    {
        return QDateTime::currentDateTimeUtc().addDays(20).date().toString("dd/MM/yyyy");
    }
    // Writes a file beside the certificate and returns its full path. Empty content gives a file
    // of zero bytes, which is one of the cases tested.
    QString arquivo(const QString& nome, const QByteArray& conteudo)
    {
        QFile f(dir.filePath(nome));
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return f.fileName();
    }
};

// Each pair of digits is lower-cased and followed by a space, the last pair included. A digit left
// without a partner is dropped, so "ABC" gives "ab ".
TEST(SerieCertificado, ParesEmMinusculas)
{
    const struct { const char* hex; const char* pares; } casos[] = {
        {"1A2B3C4D5E6F7081", "1a 2b 3c 4d 5e 6f 70 81 "},
        {"ABC", "ab "},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(shell::SerieEmPares(c.hex).toStdString(), c.pares) << c.hex;
}

TEST(LeituraCertificado, SerieVencimentoENome)
{
    CertificadoDeTeste t;
    const auto lido = shell::LeCertificadoPkcs12(t.pfx, SENHA);
    // Stops here on a failed read, since the lines below dereference dados; the reader's own
    // message is printed.
    ASSERT_TRUE(lido.dados) << lido.erro.toStdString();
    EXPECT_EQ(lido.dados->serie.toStdString(), "1a 2b 3c 4d 5e 6f 70 81 ");
    EXPECT_EQ(lido.dados->vencimento, CertificadoDeTeste::vencimento());
    EXPECT_EQ(lido.dados->nome.toStdString(), "EMPRESA TESTE LTDA:11222333000181");
}

TEST(LeituraCertificado, EntradasRuins)
{
    CertificadoDeTeste t;
    // The file-making calls run while this table is built, so the files exist before the loop. A
    // wrong password and an empty one get the same message; an empty file, a file of another kind
    // and a path that does not exist each get their own.
    const struct { QString arquivo; QString senha; QString mensagem; } casos[] = {
        {t.pfx, "senhasecreta9", u"Senha do certificado incorreta, verifique."_qs},    // the case counts
        {t.pfx, "", u"Senha do certificado incorreta, verifique."_qs},
        {t.arquivo("vazio.pfx", {}), SENHA, u"O arquivo do certificado está vazio, verifique."_qs},
        {t.arquivo("texto.pfx", "isto nao e um certificado"), SENHA,
         u"O arquivo escolhido não é um certificado digital (PKCS#12), verifique."_qs},
        {t.dir.filePath("nao_existe.pfx"), SENHA, u"Não foi possível abrir o arquivo do certificado, verifique."_qs},
    };
    for (const auto& c : casos) {
        const auto lido = shell::LeCertificadoPkcs12(c.arquivo, c.senha);
        // A failure is told by dados being empty together with a message in erro.
        EXPECT_FALSE(lido.dados) << c.arquivo.toStdString();
        EXPECT_EQ(lido.erro.toStdString(), c.mensagem.toStdString()) << c.arquivo.toStdString();
    }
}

TEST(CstPadrao, ConformeORegime)
{
    // Regime "3" takes the two-digit codes and "1" the three-digit ones. So "101" under "3" is
    // named as belonging to the other regime, while "99" is in neither and is just invalid.
    // Without a regime both "41" and "900" pass but "7" does not, and an empty code passes.
    const struct { const char* cst; const char* regime; QString msg; } casos[] = {
        {"00", "3", ""},
        {"101", "3", u"CST invalido, pois pertense ao regime SIMPLES NACIONAL, verifique"_qs},
        {"99", "3", u"CST invalido, verifique"_qs},
        {"102", "1", ""},
        {"60", "1", u"CST invalido, pois pertense ao regime NORMAL, verifique"_qs},
        {"41", "", ""},
        {"900", "", ""},
        {"7", "", u"CST invalido, verifique"_qs},
        {"", "3", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(shell::MensagemCstPadrao(c.cst, c.regime), c.msg) << c.cst << "/" << c.regime;
}

// Each test gets a new object, with emptied tables and no form yet.
struct CadProp : testing::Test {
    // First member, so it is there before the database is used and goes away after m_form.
    testsupport::AmbienteTemporario amb;
    CadProp()
    {
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        // Reset before the number is set; the rights inserted below are for this operator "1".
        core::reiniciaSessao();
        core::sessao().NRO_OPERADOR = "1";
        cx().executa("DELETE FROM FRM_AUTORIZADOS");
        cx().executa("DELETE FROM IT_AUTORIZADOS");
        // The operator may use the form's three protected buttons.
        cx().executa("INSERT INTO FRM_AUTORIZADOS (MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                     "VALUES ('CADASTRO DE EMPRESA', '1', 1, 'FRMCADPROP', 'S')");
        for (const char* b : {"BTNEXCLUIR", "BTNNOVO", "BTNSALVAR"})
            cx().executa("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                         "VALUES ('1', 1, ?, 'S', 'x', 'CAPTION')", {QString(b)});
        // With no firms left, the form proposes code 1 unless the test inserts some before opening
        // it.
        cx().executa("DELETE FROM EMPRESAS");
        cx().executa("DELETE FROM CIDADES");
        cx().executa("DELETE FROM ESTADOS");
        cx().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
        // The third city has no code and must not be offered, so the list for SP is expected to
        // hold two.
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3548500', 'SP', 'SANTOS'), ('', 'SP', 'SEM CODIGO')");
    }
    // Fills a few columns only. Such a row can be loaded, but a save needs the rest, which is why
    // tests call preenche before saving over it.
    static void empresa(int cod, const QString& nome, const QString& padrao = "N", const QString& logo = {})
    {
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CID, EMP_PADRAO_NFE, EMP_LOGO) VALUES (?, ?, 'SANTOS', ?, ?)",
                     {cod, nome, padrao, logo});
    }
    // The column is joined into the SQL since a placeholder cannot name one. A missing row gives a
    // marker text that no expected value matches.
    static QString campo(const QString& coluna, int cod)
    {
        const core::Registros r = cx().consulta("SELECT " + coluna + " FROM EMPRESAS WHERE EMP_COD = ?", {cod});
        return r.eof() ? "<sem linha>" : r.texto(0);
    }
    static int contagem() { return cx().consulta("SELECT COUNT(*) FROM EMPRESAS").campo(0).toInt(); }

    // The form on the screen, as the operator has it; the focus waits in a box
    // that does nothing when it is left.
    shell::FrmCadProp& form()
    {
        // Built on the first call and then kept, so rows meant to affect the opening must be
        // inserted before it. Unlike a form that only needs clicks, this one must be shown and
        // active: the tests depend on boxes gaining and losing focus.
        if (!m_form) {
            m_form = std::make_unique<shell::FrmCadProp>();
            m_form->abreSemPortao();
            m_form->show();
            QApplication::setActiveWindow(m_form.get());
            EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
            m_form->findChild<QWidget*>("TxtForObs")->setFocus();
        }
        return *m_form;
    }
    // A button pressed.
    void clica(const char* nome)
    {
        // click() does not move the focus the way a mouse press would, so it does not set off the
        // checks of the box that has it.
        QPushButton* b = form().findChild<QPushButton*>(nome);
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_TRUE(b->isEnabled()) << nome;
        b->click();
    }
    // A box entered and left for another one.
    void sai(const char* nome)
    {
        // The focus check in between matters: if the box never received the focus, leaving it
        // would do nothing and the test would pass or fail for the wrong reason.
        QWidget* caixa = form().findChild<QWidget*>(nome);
        ASSERT_NE(caixa, nullptr) << nome;
        caixa->setFocus();
        ASSERT_TRUE(caixa->hasFocus()) << nome;
        form().findChild<QWidget*>("TxtForObs")->setFocus();
    }
    // Finds a line edit unless another class is named. Both the class and the object name must
    // match, and the callers use the pointer without testing it.
    template <class W = QLineEdit>
    W* w(const char* nome) { return form().findChild<W*>(nome); }
    QString texto(const char* nome) { return w(nome)->text(); }
    // Puts the text in without keys and without moving the focus, so nothing that happens on
    // leaving the box runs until sai is called.
    void poe(const char* nome, const QString& t) { w(nome)->setText(t); }
    // A firm that passes every check (no certificate yet).
    void preenche(const QString& codigo)
    {
        // Sets the fields the checks look at, but not the observation, the telephone typed as
        // TxtForCelVend, the logo or the certificate. Those keep whatever an earlier step left in
        // them when the form is reused.
        poe("TxtCodFor", codigo);
        // The spaces around the name are there for the tests that expect it stored without them.
        poe("TxTForNom", "  KORVANTO COMERCIO LTDA ");
        poe("TxTForEnd", "RUA DAS FLORES, 10");
        poe("TxtForBair", "CENTRO");
        // The state goes in before the city, because the city list depends on it.
        w<QComboBox>("TxtForUF")->setEditText("SP");
        w<QComboBox>("TxtForCid")->setEditText("SAO PAULO");
        poe("TxtForCep", "01.001.000");
        poe("TxtFortel", "(11)3333-4444");
        poe("TxtForCNPJ", "11.222.333/0001-81");
        poe("TxtForIE", "110.042.490.114");
        // Taken from platform::hoje(), which also matches the date the form proposes for a new
        // firm.
        poe("txtForDTCad", platform::hoje().toString("dd/MM/yyyy"));
        // Emptied because a form may be reused: after the last case of the check table it still
        // holds an overlong password.
        poe("txtSenha", "");
        poe("txtCNAE", "4751201");
        // Has to suit the regime clicked on the next line, since that click checks the code; 102
        // is accepted under regime "1".
        poe("txtcst", "102");
        w<QRadioButton>("optsimples")->click();
    }
    // Reset by the tests that need an untouched form; the next form() call builds another.
    std::unique_ptr<shell::FrmCadProp> m_form;
};

TEST_F(CadProp, AbreNoProximoCodigoESalvaECarrega)
{
    // Inserted before form(), because the code is worked out at opening: 2 is taken, so 3 is
    // proposed.
    empresa(2, "OUTRA");
    form();
    EXPECT_EQ(texto("TxtCodFor"), "3");
    EXPECT_EQ(texto("txtForDTCad"), platform::hoje().toString("dd/MM/yyyy"));
    // The result grid stays hidden until a name search fills it.
    EXPECT_TRUE(w<core::Grade>("GRPRO")->isHidden());

    testsupport::ScriptedInteraction roteiro;
    preenche("3");
    // The two boxes are queued in the order the save raises them: the missing serial first, then
    // the result.
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Empresa cadastrada com sucesso", Button::Ok);
    clica("btnsalvar");
    roteiro.verifyDone();
    EXPECT_EQ(texto("TxtCodFor"), "4") << "back to a new firm";
    // Stored without the spaces that preenche puts around the name.
    EXPECT_EQ(campo("EMP_NOM", 3), "KORVANTO COMERCIO LTDA");
    EXPECT_EQ(campo("EMP_CNPJ", 3), "11.222.333/0001-81");
    EXPECT_EQ(campo("EMP_CEP", 3), "01.001.000");
    // The "simples" button is stored as "1"; another test shows "3" turning on the "normal" one.
    EXPECT_EQ(campo("EMP_REGIME", 3), "1");
    EXPECT_EQ(campo("EMP_PADRAO_NFE", 3), "N");
    EXPECT_EQ(campo("EMP_SENHACERTIFICADO", 3), "");

    poe("TxtCodFor", "3");
    // Leaving the code box is what loads the firm; setting the text alone does not.
    sai("TxtCodFor");
    EXPECT_EQ(texto("TxTForNom"), "KORVANTO COMERCIO LTDA");
    EXPECT_EQ(w<QComboBox>("TxtForCid")->currentText(), "SAO PAULO");
    EXPECT_EQ(w<QComboBox>("TxtForCid")->count(), 2) << "cities of the state with a code";
    EXPECT_EQ(texto("TxtForCNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(texto("TxtForIE"), "110042490114") << "digits only";
    EXPECT_TRUE(w<QRadioButton>("optsimples")->isChecked());
    EXPECT_FALSE(w<QRadioButton>("optnormal")->isChecked());

    // Saved again: an update.
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    // The code now belongs to a loaded row, so the text is the one for a change and the count
    // stays at 2.
    roteiro.expect(Icon::Information, "Atenção", "Empresa alterada com sucesso", Button::Ok);
    clica("btnsalvar");
    EXPECT_EQ(contagem(), 2);

    // A code not in the table keeps the code and empties the rest.
    poe("TxtCodFor", "3");
    // The firm is loaded again so that there is something to clear when code 7 is not found.
    sai("TxtCodFor");
    poe("TxtCodFor", "7");
    sai("TxtCodFor");
    EXPECT_EQ(texto("TxtCodFor"), "7");
    EXPECT_EQ(texto("TxTForNom"), "");
    EXPECT_FALSE(w<QRadioButton>("optsimples")->isChecked());
}

TEST_F(CadProp, LinhaComNulosENomeVazioMostraRazaoSocial)
{
    // The columns not named here stay null unless the table has a default. The name is one of
    // them, so the form falls back to EMP_RSOC.
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_RSOC, EMP_IE, EMP_REGIME) VALUES (5, 'RAZAO', 'ISENTO', '3')");
    testsupport::ScriptedInteraction roteiro;
    poe("TxtCodFor", "5");
    // Loads the firm in the code box directly, without the trip through the focus that sai makes.
    form().MOSTRA_PROPRIETARIOS();
    EXPECT_EQ(texto("TxTForNom"), "RAZAO");
    EXPECT_EQ(texto("TxtForIE"), "ISENTO") << "a save after the load must not lose it";
    EXPECT_EQ(texto("TxTForEnd"), "");
    EXPECT_TRUE(w<QRadioButton>("optnormal")->isChecked());
}

TEST_F(CadProp, VerificacoesNaOrdemESemGravarNada)
{
    form();
    // Holds a case's label for failure output, the change that breaks one field of a valid firm,
    // and the message it must bring. The icon is Critical unless the case says otherwise.
    struct Caso {
        const char* nome;
        std::function<void(CadProp&)> estraga;
        QString mensagem;
        Icon icone = Icon::Critical;
    };
    // Each entry breaks one thing in a firm that would pass. Some are near misses: the state
    // number ends in 115 instead of 114, the CNPJ in 82 instead of 81, and the CNAE has 6 digits
    // instead of 7. The overlong values keep valid digits and add one character, so it is their
    // length that is refused. The state "XX" is filled in but unknown, and the message about
    // validating the state number answers it.
    const Caso casos[] = {
        {"codigo 10", [](CadProp& t) { t.poe("TxtCodFor", "10"); },
         u"VOCÊ NÃO PODE TER UM NÚMERO MAIOR QUE 09 EMPRESAS CADASTRADAS"_qs, Icon::None},
        {"sem codigo", [](CadProp& t) { t.poe("TxtCodFor", ""); }, u" PREENCHA O CÓDGIO DA EMPRESA."_qs},
        {"sem nome", [](CadProp& t) { t.poe("TxTForNom", "  "); }, u"PREENCHA O NOME DA EMPRESA"_qs},
        {"data", [](CadProp& t) { t.poe("txtForDTCad", "31/02/2020"); },
         u"O CAMPO DATA ESTÁ COM DADOS INCORRETOS, POR FAVOR, CORRIGE"_qs},
        {"endereco", [](CadProp& t) { t.poe("TxTForEnd", ""); }, u"PREENCHA O ENDEREÇO DA EMPRESA"_qs},
        {"bairro", [](CadProp& t) { t.poe("TxtForBair", ""); }, u"PREENCHA O BAIRRO DA EMPRESA"_qs},
        {"cidade", [](CadProp& t) { t.w<QComboBox>("TxtForCid")->setEditText(""); },
         u"PREENCHA A CIDADE DA EMPRESA"_qs},
        {"uf", [](CadProp& t) { t.w<QComboBox>("TxtForUF")->setEditText(""); }, u"PREENCHA O UF DA EMPRESA"_qs},
        {"uf errada", [](CadProp& t) { t.w<QComboBox>("TxtForUF")->setEditText("XX"); },
         u"IMPOSSIVEL VALIDAR IE SEM O PREENCHIMENTO DA UF, VERIFIQUE."_qs},
        {"ie invalida", [](CadProp& t) { t.poe("TxtForIE", "110.042.490.115"); },
         u"PREENCHA CORRETAMENTE A INSCRIÇÃO ESTADUAL DA EMPRESA"_qs},
        {"ie com letras", [](CadProp& t) { t.poe("TxtForIE", "110042490114AB"); },
         u"PREENCHA CORRETAMENTE A INSCRIÇÃO ESTADUAL DA EMPRESA"_qs},
        {"sem cnpj", [](CadProp& t) { t.poe("TxtForCNPJ", ""); }, u"PREENCHA O CNPJ DA EMPRESA"_qs},
        {"ie longa", [](CadProp& t) { t.poe("TxtForIE", "110.042.490.114."); },
         u"PREENCHA CORRETAMENTE A INSCRIÇÃO ESTADUAL DA EMPRESA"_qs},
        {"cnpj longo", [](CadProp& t) { t.poe("TxtForCNPJ", "11.222.333/0001-811"); },
         u"PREENCHA CORRETAMENTE O CNPJ DA EMPRESA"_qs},
        {"cnpj digitos errados", [](CadProp& t) { t.poe("TxtForCNPJ", "11.222.333/0001-82"); },
         u"PREENCHA CORRETAMENTE O CNPJ DA EMPRESA"_qs},
        {"sem regime", [](CadProp& t) { t.w<QRadioButton>("optsimples")->click(); },
         u"SELECIONE O REGIME DA EMPRESA"_qs},
        {"cnae", [](CadProp& t) { t.poe("txtCNAE", "475120"); }, u"O CNAE DIGITADO NÃO TEM 7 DIGITOS, VERIFIQUE"_qs},
        {"senha longa demais para a coluna", [](CadProp& t) { t.poe("txtSenha", QString(20, QChar(0x00E7))); },
         u"A senha do certificado é longa demais para ser guardada, verifique."_qs},
    };
    // The script is created again in each round as well, so the message count below belongs to one
    // case.
    for (const Caso& c : casos) {
        // A form of its own for each case: the focus a failed check leaves behind would
        // make the next case's leaving of that box speak.
        m_form.reset();
        testsupport::ScriptedInteraction roteiro;
        preenche("1");
        // A valid firm with one field broken: its message is the only one shown.
        c.estraga(*this);
        // Turned off explicitly, so the case does not depend on what its own second click on the
        // button left behind.
        if (std::string(c.nome) == "sem regime")
            w<QRadioButton>("optsimples")->setChecked(false);
        // The cap's plain box carries the program's title; every other check "Atenção".
        roteiro.expect(c.icone, c.icone == Icon::None ? platform::programTitle() : u"Atenção"_qs, c.mensagem,
                       Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        // One message exactly: the first check that fails ends the save, and neither the serial
        // question nor a second complaint follows.
        ASSERT_EQ(roteiro.messages().size(), 1) << c.nome;
        EXPECT_EQ(roteiro.messages().at(0).text.toStdString(), c.mensagem.toStdString()) << c.nome;
        if (c.icone == Icon::Critical) {
            EXPECT_EQ(roteiro.messages().at(0).title, u"Atenção"_qs) << c.nome;
        }
        EXPECT_EQ(contagem(), 0) << c.nome;
    }
    // The cap empties the code and the name.
    testsupport::ScriptedInteraction roteiro;
    // Runs on the form of the last case, so preenche also repairs the field that case broke.
    preenche("10");
    roteiro.expect(Icon::None, "KORVANTO", u"VOCÊ NÃO PODE TER UM NÚMERO MAIOR QUE 09 EMPRESAS CADASTRADAS"_qs, Button::Ok);
    clica("btnsalvar");
    EXPECT_EQ(texto("TxtCodFor"), "");
    EXPECT_EQ(texto("TxTForNom"), "");
    // No to the serial question stops before anything is written.
    preenche("1");
    // The firm is valid here, so the save gets past the checks and the operator's answer is what
    // stops it.
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::No, Button::No);
    clica("btnsalvar");
    EXPECT_EQ(contagem(), 0);
}

// Two fields broken at once: only the earlier check speaks, so the checks' order shows.
TEST_F(CadProp, DoisCamposErradosMostramSoOPrimeiroNaOrdem)
{
    form();
    using Estraga = std::function<void(CadProp&)>;
    // The helpers return functions to be run later, so they capture by value: the arguments are
    // gone by the time the loop calls them. The inner c.poe is the fixture's method, not this
    // lambda.
    const auto poe = [](const char* nome, QString t) { return Estraga([=](CadProp& c) { c.poe(nome, t); }); };
    const auto uf = [](QString t) { return Estraga([=](CadProp& c) { c.w<QComboBox>("TxtForUF")->setEditText(t); }); };
    const auto cidade = [](QString t) {
        return Estraga([=](CadProp& c) { c.w<QComboBox>("TxtForCid")->setEditText(t); });
    };
    const Estraga semRegime = [](CadProp& c) { c.w<QRadioButton>("optsimples")->setChecked(false); };
    // The field of the later check is broken first, so the order in which fields were touched
    // cannot explain which message appears.
    struct Par {
        const char* nome;
        Estraga depois, antes;   // the later check's field is broken first
        QString mensagem;
        Icon icone = Icon::Critical;
    };
    // The pairs form a chain: code, name, date, address, district, city, state, then the
    // registrations, regime, CNAE and password. The state number is checked at two points: one
    // with wrong digits is reported before an empty CNPJ, but one that is merely too long is
    // reported after it. Moving a check in the form therefore breaks the pair that joins it to its
    // neighbour.
    const Par pares[] = {
        {"limite_e_nome", poe("TxTForNom", ""), poe("TxtCodFor", "10"),
         u"VOCÊ NÃO PODE TER UM NÚMERO MAIOR QUE 09 EMPRESAS CADASTRADAS"_qs, Icon::None},
        {"codigo_e_nome", poe("TxTForNom", ""), poe("TxtCodFor", ""), u" PREENCHA O CÓDGIO DA EMPRESA."_qs},
        {"nome_e_data", poe("txtForDTCad", "31/02/2020"), poe("TxTForNom", " "), u"PREENCHA O NOME DA EMPRESA"_qs},
        {"data_e_endereco", poe("TxTForEnd", ""), poe("txtForDTCad", "31/02/2020"),
         u"O CAMPO DATA ESTÁ COM DADOS INCORRETOS, POR FAVOR, CORRIGE"_qs},
        {"endereco_e_bairro", poe("TxtForBair", ""), poe("TxTForEnd", ""), u"PREENCHA O ENDEREÇO DA EMPRESA"_qs},
        {"bairro_e_cidade", cidade(""), poe("TxtForBair", ""), u"PREENCHA O BAIRRO DA EMPRESA"_qs},
        {"cidade_e_uf", uf(""), cidade(""), u"PREENCHA A CIDADE DA EMPRESA"_qs},
        {"uf_errada_e_ie", poe("TxtForIE", "110.042.490.115"), uf("XX"),
         u"IMPOSSIVEL VALIDAR IE SEM O PREENCHIMENTO DA UF, VERIFIQUE."_qs},
        {"ie_e_cnpj", poe("TxtForCNPJ", ""), poe("TxtForIE", "110.042.490.115"),
         u"PREENCHA CORRETAMENTE A INSCRIÇÃO ESTADUAL DA EMPRESA"_qs},
        {"cnpj_vazio_e_ie_longa", poe("TxtForIE", "110.042.490.114."), poe("TxtForCNPJ", ""),
         u"PREENCHA O CNPJ DA EMPRESA"_qs},
        {"ie_longa_e_cnpj_longo", poe("TxtForCNPJ", "11.222.333/0001-811"), poe("TxtForIE", "110.042.490.114."),
         u"PREENCHA CORRETAMENTE A INSCRIÇÃO ESTADUAL DA EMPRESA"_qs},
        {"cnpj_e_regime", semRegime, poe("TxtForCNPJ", "11.222.333/0001-82"),
         u"PREENCHA CORRETAMENTE O CNPJ DA EMPRESA"_qs},
        {"regime_e_cnae", poe("txtCNAE", "475120"), semRegime, u"SELECIONE O REGIME DA EMPRESA"_qs},
        {"cnae_e_senha", poe("txtSenha", QString(20, QChar(0x00E7))), poe("txtCNAE", "475120"),
         u"O CNAE DIGITADO NÃO TEM 7 DIGITOS, VERIFIQUE"_qs},
    };
    for (const Par& p : pares) {
        SCOPED_TRACE(p.nome);
        m_form.reset();   // a form of its own, as in the table above
        testsupport::ScriptedInteraction roteiro;
        preenche("1");
        p.depois(*this);
        p.antes(*this);
        // The cap's plain box carries the program's title; every other check "Atenção".
        roteiro.expect(p.icone, p.icone == Icon::None ? platform::programTitle() : u"Atenção"_qs, p.mensagem,
                       Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        // Fails if the second broken field also speaks.
        ASSERT_EQ(roteiro.messages().size(), 1);
        EXPECT_EQ(roteiro.messages().at(0).text.toStdString(), p.mensagem.toStdString());
        EXPECT_EQ(contagem(), 0);
    }
}

TEST_F(CadProp, CaixaDaInscricaoECst)
{
    testsupport::ScriptedInteraction roteiro;
    QLineEdit* ie = w("TxtForIE");
    // A single letter of the word is completed to ISENTO.
    QTest::keyClicks(ie, "i");
    EXPECT_EQ(ie->text(), "ISENTO");
    // Typed after ISENTO: the 1 replaces the word, the a is dropped and the dot is kept, which
    // leaves 12.3.
    QTest::keyClicks(ie, "12a.3");
    EXPECT_EQ(ie->text(), "12.3") << "a digit empties ISENTO; letters are dropped";
    ie->setText("sen");   // pasted: letters of the word without a digit
    EXPECT_EQ(ie->text(), "ISENTO");

    // Leaving the box has its own wording, in mixed case, for the same two problems a save reports
    // in capitals.
    w<QComboBox>("TxtForUF")->setEditText("");
    roteiro.expect(Icon::Critical, "Atenção", "Impossivel validar IE sem o preenchimento da UF, verifique.", Button::Ok);
    sai("TxtForIE");
    w<QComboBox>("TxtForUF")->setEditText("SP");
    sai("TxtForIE");   // ISENTO passes
    // The valid number with its last digit changed from 4 to 5.
    ie->setText("110042490115");
    roteiro.expect(Icon::Critical, "Atenção", "IE invalida, verifique.", Button::Ok);
    sai("TxtForIE");

    // The normal regime is chosen first, so 101 is refused when its box is left, and the box is
    // emptied.
    w<QRadioButton>("optnormal")->click();
    poe("txtcst", "101");
    roteiro.expect(Icon::Critical, "Atenção", "CST invalido, pois pertense ao regime SIMPLES NACIONAL, verifique", Button::Ok);
    sai("txtcst");
    EXPECT_EQ(texto("txtcst"), "");
    // The same check from the other side: 00 suits the normal regime, so it is the change of
    // regime that makes it invalid. The code is emptied but the new choice stands.
    poe("txtcst", "00");
    roteiro.expect(Icon::Critical, "Atenção", "CST invalido, pois pertense ao regime NORMAL, verifique", Button::Ok);
    w<QRadioButton>("optsimples")->click();
    EXPECT_EQ(texto("txtcst"), "");
    EXPECT_TRUE(w<QRadioButton>("optsimples")->isChecked());
    EXPECT_FALSE(w<QRadioButton>("optnormal")->isChecked());
}

// The tick is written to the table at once, without a save, so the form must tell the operator's
// click from a tick it sets itself.
TEST_F(CadProp, EmpresaPadraoSoNoCliqueDoOperador)
{
    empresa(1, "PRIMEIRA", "S");
    empresa(2, "SEGUNDA");
    testsupport::ScriptedInteraction roteiro;
    // Loading a default firm and clearing the form ask and write nothing.
    poe("TxtCodFor", "1");
    // No dialog is queued for the load or for the clearing that follows, although the box is
    // ticked and then emptied. Firm 1 must remain the default.
    form().MOSTRA_PROPRIETARIOS();
    EXPECT_TRUE(w<QCheckBox>("chkemppadrao")->isChecked());
    clica("btnnovo");
    EXPECT_EQ(campo("EMP_PADRAO_NFE", 1), "S");

    poe("TxtCodFor", "2");
    form().MOSTRA_PROPRIETARIOS();
    // Answering No leaves both rows as they were.
    roteiro.expect(Icon::Question, "Atenção", OutraPadrao, Button::No, Button::No);
    w<QCheckBox>("chkemppadrao")->click();
    EXPECT_EQ(campo("EMP_PADRAO_NFE", 1), "S");
    EXPECT_EQ(campo("EMP_PADRAO_NFE", 2), "N");
    // The No left the box ticked, so this click takes the tick off and asks nothing; the next one
    // puts it back and asks again.
    w<QCheckBox>("chkemppadrao")->click();   // unchecked: 'N' on this row
    EXPECT_EQ(campo("EMP_PADRAO_NFE", 2), "N");
    // With Yes the mark moves: firm 1 goes to 'N' and firm 2 to 'S'.
    roteiro.expect(Icon::Question, "Atenção", OutraPadrao, Button::Yes, Button::No);
    w<QCheckBox>("chkemppadrao")->click();
    EXPECT_EQ(campo("EMP_PADRAO_NFE", 1), "N");
    EXPECT_EQ(campo("EMP_PADRAO_NFE", 2), "S");

    // With two other defaults nothing is asked and this one becomes a default too.
    empresa(3, "TERCEIRA", "S");
    // Firms 2 and 3 are both defaults at this point.
    poe("TxtCodFor", "1");
    form().MOSTRA_PROPRIETARIOS();
    w<QCheckBox>("chkemppadrao")->click();
    EXPECT_EQ(campo("EMP_PADRAO_NFE", 1), "S");
    roteiro.verifyDone();
}

TEST_F(CadProp, Logo)
{
    QTemporaryDir dir;
    const QString jpg = dir.filePath("logo.jpg");
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(jpg, "JPG"));
    const QString png = dir.filePath("logo.png");
    ASSERT_TRUE(img.save(png, "PNG"));
    // Has an accepted extension but holds plain text, so it passes the check of the name and fails
    // when read as a picture.
    const QString falso = dir.filePath("falso.JPG");
    {
        // The inner block closes the file, so its text is on disk before the form reads it.
        QFile f(falso);
        f.open(QIODevice::WriteOnly);
        f.write("texto");
    }
    testsupport::ScriptedInteraction roteiro;
    form();
    // Queues the two steps that start each choice: the question, then the file picker with its
    // answer. A refusal message is queued after it by the caller.
    const auto pergunta = [&](std::optional<QString> arquivo) {
        roteiro.expect(Icon::Question, "Atenção", "Deseja buscar uma imagem para o logo da nfe ?", Button::Yes, Button::No);
        roteiro.expectFile(arquivo);
    };
    // A real picture, refused for its type alone.
    pergunta(png);
    roteiro.expect(Icon::Critical, "Atenção", u"Somente imatgens .BMP e .JPG são aceitas, verifique"_qs, Button::Ok);
    clica("CMDLOGO");
    pergunta(falso);
    roteiro.expect(Icon::Critical, "Atenção", u"O arquivo escolhido não é uma imagem válida, verifique."_qs, Button::Ok);
    clica("CMDLOGO");
    // Neither refusal may leave a path or a picture behind.
    EXPECT_EQ(form().caminhoLogo(), "");
    EXPECT_TRUE(w<QLabel>("Picture1")->pixmap().isNull());
    pergunta(jpg);
    clica("CMDLOGO");
    EXPECT_EQ(form().caminhoLogo(), jpg);
    EXPECT_FALSE(w<QLabel>("Picture1")->pixmap().isNull());

    preenche("1");
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Empresa cadastrada com sucesso", Button::Ok);
    clica("btnsalvar");
    // The row keeps the path of the picture, not its contents.
    EXPECT_EQ(campo("EMP_LOGO", 1), jpg);
    EXPECT_EQ(form().caminhoLogo(), "") << "cleared with the form";

    // Loaded and saved again without a new choice: the logo stays.
    poe("TxtCodFor", "1");
    form().MOSTRA_PROPRIETARIOS();
    EXPECT_EQ(form().caminhoLogo(), jpg);
    EXPECT_FALSE(w<QLabel>("Picture1")->pixmap().isNull());
    // preenche is not needed: the load filled the form with a firm that already passed the checks.
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Empresa alterada com sucesso", Button::Ok);
    clica("btnsalvar");
    EXPECT_EQ(campo("EMP_LOGO", 1), jpg);

    // A logo whose file is not on this workstation: its path stays through a save;
    // only choosing a new logo changes it.
    const QString sumiu = dir.filePath("sumiu.jpg");
    // No file is ever created under this name. The load warns about it but must still keep the
    // path, or saving on a workstation without the picture would erase it for the others.
    empresa(2, "SEM LOGO", "N", sumiu);
    poe("TxtCodFor", "2");
    roteiro.expect(Icon::Information, "Atenção", u"Não foi possivel carregar o LOGO."_qs, Button::Ok);
    form().MOSTRA_PROPRIETARIOS();
    EXPECT_EQ(form().caminhoLogo(), sumiu);
    EXPECT_TRUE(w<QLabel>("Picture1")->pixmap().isNull());
    // The row was inserted with little more than a name and a city, so the remaining fields are
    // filled in for the save to pass.
    preenche("2");
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Empresa alterada com sucesso", Button::Ok);
    clica("btnsalvar");
    EXPECT_EQ(campo("EMP_LOGO", 2), sumiu);
    poe("TxtCodFor", "2");
    // The picture is still missing, so loading the firm again gives the same warning again.
    roteiro.expect(Icon::Information, "Atenção", u"Não foi possivel carregar o LOGO."_qs, Button::Ok);
    form().MOSTRA_PROPRIETARIOS();
    pergunta(jpg);
    clica("CMDLOGO");
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Empresa alterada com sucesso", Button::Ok);
    clica("btnsalvar");
    EXPECT_EQ(campo("EMP_LOGO", 2), jpg);
    roteiro.verifyDone();
}

TEST_F(CadProp, PesquisaPorNomeEF10)
{
    empresa(1, "ALFA COMERCIO");
    empresa(2, "BETA SERVICOS");
    empresa(3, "ALFAMA LTDA");
    testsupport::ScriptedInteraction roteiro;
    auto* g = w<core::Grade>("GRPRO");
    // Finds ALFA COMERCIO and ALFAMA LTDA but not BETA SERVICOS; with the header that makes three
    // rows.
    form().PROCPRO("ALFA");
    EXPECT_FALSE(g->isHidden());
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(0, 1), "Nome");
    EXPECT_EQ(g->ColWidth(1), 5100);
    // Row 0 is the header, so row 2 is the second match, the firm with code 3.
    EXPECT_EQ(g->TextMatrix(2, 0), "3");
    EXPECT_EQ(g->TextMatrix(2, 2), "SANTOS");
    // TextMatrix counts the header as row 0 while item() does not, so grid row 2 is item row 1.
    const QPoint linha2 = g->visualItemRect(g->item(2 - 1, 0)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, linha2);
    // The double click takes the firm: it loads into the form and the grid is hidden again.
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, linha2);
    EXPECT_TRUE(g->isHidden());
    EXPECT_EQ(texto("TxtCodFor"), "3");
    EXPECT_EQ(texto("TxTForNom"), "ALFAMA LTDA");

    // The title ends in a space, which belongs to the expected text.
    roteiro.expect(Icon::Information, "Aviso de Sistema ", u"Não há Proprietários cadastrado com este nome."_qs, Button::Ok);
    form().PROCPRO("GAMA");

    // The function plays the operator inside the search dialog, and what it returns is the
    // dialog's outcome. It first shows and activates the dialog, so that typed keys reach the
    // search box.
    roteiro.expectModal("FrmPesqDet", [](QDialog* d) {
        d->show();
        QApplication::setActiveWindow(d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        EXPECT_TRUE(d->windowTitle().startsWith(u"Pesquisa de Empresa Proprietária"_qs)) << d->windowTitle().toStdString();
        QTest::keyClicks(d->findChild<QLineEdit*>("TXTPESQ"), "BETA");
        auto* grade = d->findChild<core::Grade*>("GRID");
        int linha = -1;
        // The results are not assumed to be there right after typing. The loop looks for code 2 up
        // to 100 times, 20 ms apart, so it gives up after about two seconds.
        for (int vez = 0; vez < 100 && linha < 0; ++vez) {
            QTest::qWait(20);
            // Starts at 1 to skip the header.
            for (int i = 1; i < grade->Rows(); ++i)
                if (grade->TextMatrix(i, 0) == "2")
                    linha = i;
        }
        // An ASSERT cannot be used in a function that returns a value, so the failure is noted
        // with some of the grid's contents and the dialog is then rejected.
        EXPECT_GT(linha, 0) << grade->Rows() << " " << grade->Cols() << " " << grade->TextMatrix(1, 0).toStdString() << "/" << grade->TextMatrix(1, 1).toStdString() << "/" << grade->TextMatrix(0, 0).toStdString();
        if (linha < 0)
            return int(QDialog::Rejected);
        // Less one for the header, as in the form's own grid.
        const QPoint ponto = grade->visualItemRect(grade->item(linha - 1, 0)).center();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, ponto);
        // The double click is expected to have closed the dialog, so its own result is passed on.
        return d->result();
    });
    QTest::keyClick(&form(), Qt::Key_F10);
    roteiro.verifyDone();
    EXPECT_EQ(texto("TxtCodFor"), "2");
    EXPECT_EQ(texto("TxTForNom"), "BETA SERVICOS");
}

TEST_F(CadProp, ExcluiDepoisDeConfirmar)
{
    empresa(4, "QUARTA");
    testsupport::ScriptedInteraction roteiro;
    poe("TxtCodFor", "4");
    form().MOSTRA_PROPRIETARIOS();
    // A No leaves the row where it is, and the loaded firm is still there for the second attempt.
    roteiro.expect(Icon::Question, "Atenção", "Deseja realmente excluir essa empresa?", Button::No, Button::No);
    clica("btnexcluir");
    EXPECT_EQ(contagem(), 1);
    roteiro.expect(Icon::Question, "Atenção", "Deseja realmente excluir essa empresa?", Button::Yes, Button::No);
    clica("btnexcluir");
    EXPECT_EQ(contagem(), 0);
    // The row is really removed, not marked, so with an empty table the form proposes code 1
    // again.
    EXPECT_EQ(texto("TxtCodFor"), "1");
}

TEST_F(CadProp, CertificadoGuardaSenhaSeladaEAvisaOVencimento)
{
    CertificadoDeTeste cert;
    testsupport::ScriptedInteraction roteiro;
    preenche("1");
    // A bad file or password changes nothing.
    const QString vazio = cert.arquivo("vazio.pfx", {});
    roteiro.expect(Icon::Question, "Atenção", "Deseja pesquisar um certificado ?", Button::Yes, Button::No);
    roteiro.expectFile(vazio);
    // The password is asked for before the file is read, so even an empty file gets as far as this
    // prompt.
    roteiro.expectInput("Digite a senha do certificado:", SENHA);
    roteiro.expect(Icon::Critical, "Atenção", u"O arquivo do certificado está vazio, verifique."_qs, Button::Ok);
    clica("cmdCertificado");
    roteiro.expect(Icon::Question, "Atenção", "Deseja pesquisar um certificado ?", Button::Yes, Button::No);
    roteiro.expectFile(cert.pfx);
    // The right password in capitals must fail.
    roteiro.expectInput("Digite a senha do certificado:", "SENHASECRETA9");
    roteiro.expect(Icon::Critical, "Atenção", "Senha do certificado incorreta, verifique.", Button::Ok);
    clica("cmdCertificado");
    // Checked after both failures: nothing of a refused certificate may reach the form.
    EXPECT_EQ(w<QLabel>("txtnserie")->text(), "");
    EXPECT_EQ(texto("txtSenha"), "");

    roteiro.expect(Icon::Question, "Atenção", "Deseja pesquisar um certificado ?", Button::Yes, Button::No);
    roteiro.expectFile(cert.pfx);
    roteiro.expectInput("Digite a senha do certificado:", SENHA);
    clica("cmdCertificado");
    roteiro.verifyDone();
    // Guards the index below. The last dialog shown was the password prompt, and it has to be
    // marked as one.
    ASSERT_TRUE(roteiro.shown().size() >= 3);
    EXPECT_TRUE(roteiro.shown().at(roteiro.shown().size() - 1).input.password);
    EXPECT_EQ(w<QLabel>("txtnserie")->text(), "1a 2b 3c 4d 5e 6f 70 81 ");
    EXPECT_EQ(w<QLabel>("MSKVENCIMENTOCERTIFICADO")->text(), CertificadoDeTeste::vencimento());
    EXPECT_EQ(w<QLabel>("txtnomecert")->text(), "EMPRESA TESTE LTDA:11222333000181");
    EXPECT_EQ(w("txtSenha")->echoMode(), QLineEdit::Password);

    // The serial is filled in now, so the question about a missing one is not queued.
    roteiro.expect(Icon::Information, "Atenção", "Empresa cadastrada com sucesso", Button::Ok);
    clica("btnsalvar");
    roteiro.verifyDone();

    // No column of the row holds the password.
    const core::Registros r = cx().consulta("SELECT * FROM EMPRESAS WHERE EMP_COD = 1");
    ASSERT_FALSE(r.eof());
    // Ignores letter case, so a copy stored in capitals or small letters would be caught too.
    for (int i = 0; i < r.colunas(); ++i)
        EXPECT_FALSE(r.texto(i).contains(SENHA, Qt::CaseInsensitive)) << i;
    // Instead of expecting a fixed text, the test checks that the value is recognised as encrypted
    // and opens to the password.
    const QString selado = campo("EMP_SENHACERTIFICADO", 1);
    EXPECT_TRUE(core::EhCifrado(selado));
    EXPECT_EQ(core::Decifra(selado).value_or(""), SENHA) << "the letter case is kept";
    EXPECT_EQ(campo("EMP_NSERIECERTIFICADO", 1), "1a 2b 3c 4d 5e 6f 70 81 ");

    // Loaded: the box stays empty, and a save without a new password keeps the sealed one.
    poe("TxtCodFor", "1");
    form().MOSTRA_PROPRIETARIOS();
    EXPECT_EQ(texto("txtSenha"), "");
    EXPECT_EQ(w<QLabel>("txtnserie")->text(), "1a 2b 3c 4d 5e 6f 70 81 ");
    roteiro.expect(Icon::Information, "Atenção", "Empresa alterada com sucesso", Button::Ok);
    clica("btnsalvar");
    // Compared with the very text read before, so the stored value was left alone and not
    // encrypted anew.
    EXPECT_EQ(campo("EMP_SENHACERTIFICADO", 1), selado);

    // The main window's warning for this firm.
    const auto aviso = shell::MensagemVencimentoCertificado("1", campo("EMP_NOM", 1),
                                                            campo("EMP_VENCIMENTOCERTIFICADO", 1),
                                                            QDateTime::currentDateTimeUtc().date());
    // The result may be empty, so it is tested before being dereferenced. The current day passed
    // in is the UTC one, like the expiry date, which gives exactly 20 days.
    ASSERT_TRUE(aviso);
    EXPECT_EQ(*aviso, u"O certificado digital da empresa '1 - KORVANTO COMERCIO LTDA' vence em 20 dia(s) ('"_qs
                          + CertificadoDeTeste::vencimento() + u"'), verifique."_qs);
}

// The firm's certificate is kept among the installation's certificates under
// its serial number, where the signing of the firm's notes finds it; a folder
// that cannot take it is told and the choice changes nothing.
TEST_F(CadProp, CertificadoEscolhidoFicaNaPastaDosCertificados)
{
    CertificadoDeTeste cert;
    testsupport::ScriptedInteraction roteiro;
    preenche("1");
    // An ordinary file stands where the folder should be, so nothing can be stored inside it.
    const QString ocupada = cert.arquivo("ocupada", "um arquivo, nao uma pasta");
    platform::Instalacao::setValor(shell::ChavePastaCertificados, ocupada);
    roteiro.expect(Icon::Question, "Atenção", "Deseja pesquisar um certificado ?", Button::Yes, Button::No);
    roteiro.expectFile(cert.pfx);
    roteiro.expectInput("Digite a senha do certificado:", SENHA);
    roteiro.expect(Icon::Critical, "Atenção",
                   u"Não foi possível guardar o certificado na pasta dos certificados ("_qs
                       + QDir::toNativeSeparators(ocupada) + u"), verifique."_qs,
                   Button::Ok);
    clica("cmdCertificado");
    roteiro.verifyDone();
    // The certificate itself was readable, but the copy failed, so the form must not show it as
    // chosen.
    EXPECT_EQ(w<QLabel>("txtnserie")->text(), "");
    EXPECT_EQ(texto("txtSenha"), "");

    // The folder does not exist yet, so choosing the certificate has to create it; its name
    // contains spaces.
    const QString pasta = cert.dir.filePath("certificados da loja");
    platform::Instalacao::setValor(shell::ChavePastaCertificados, pasta);
    roteiro.expect(Icon::Question, "Atenção", "Deseja pesquisar um certificado ?", Button::Yes, Button::No);
    roteiro.expectFile(cert.pfx);
    roteiro.expectInput("Digite a senha do certificado:", SENHA);
    clica("cmdCertificado");
    roteiro.verifyDone();
    EXPECT_EQ(w<QLabel>("txtnserie")->text(), "1a 2b 3c 4d 5e 6f 70 81 ");
    // The file is named by the serial without the spaces between pairs: "1a 2b 3c ..." becomes
    // 1a2b3c....
    QFile guardado(QDir(pasta).filePath("1a2b3c4d5e6f7081.pfx"));
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    QFile original(cert.pfx);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The copy is identical byte for byte, so it still opens with the same password.
    EXPECT_EQ(guardado.readAll(), original.readAll());
    // Taken back because the folder configured above is deleted together with cert.
    platform::Instalacao::setValor(shell::ChavePastaCertificados, "");
}

} // namespace

// Two workstations creating a firm at once: both firms are kept, the second
// under the next code.
TEST_F(CadProp, DuasEstacoesComEmpresasNovasGuardamAsDuas)
{
    // Opens the form while the table is empty, so it proposes code 1 before the other workstation
    // uses it.
    EXPECT_EQ(texto("TxtCodFor"), "1");
    core::Conexao& outra = testsupport::BancoDeTeste::instancia().admin();
    // The insert uses the connection handed to the call and the code it is given, which turns out
    // to be 1.
    core::GravaComNovoCodigo(outra, "EMPRESAS", "EMP_COD", [&](const QString& c) {
        outra.executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM) VALUES (?, 'DA OUTRA')", {c});
    });
    testsupport::ScriptedInteraction roteiro;
    preenche("1");
    // The operator sees the ordinary messages; the change of code from 1 to 2 is not announced by
    // a box of its own.
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Empresa cadastrada com sucesso", Button::Ok);
    clica("btnsalvar");
    roteiro.verifyDone();
    EXPECT_EQ(contagem(), 2);
    // The other station's firm keeps code 1 untouched, and this one is stored whole under 2.
    EXPECT_EQ(campo("EMP_NOM", 1), "DA OUTRA");
    EXPECT_EQ(campo("EMP_NOM", 2), "KORVANTO COMERCIO LTDA");
}

// Two workstations editing one firm: the second save is refused and the first kept.
TEST_F(CadProp, DuasEstacoesEditandoAMesmaEmpresaRecusaASegunda)
{
    empresa(2, "ORIGINAL");
    core::Conexao& outra = testsupport::BancoDeTeste::instancia().admin();
    testsupport::ScriptedInteraction roteiro;
    poe("TxtCodFor", "2");
    // Leaving the box loads the firm, so the form holds the row as it was before the other
    // station's change.
    sai("TxtCodFor");
    outra.executa("UPDATE EMPRESAS SET EMP_END = 'RUA DA OUTRA' WHERE EMP_COD = 2");
    // Fills in a new address as well, so both stations have changed EMP_END.
    preenche("2");
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    // The conflict is found after the serial question has been answered, so both boxes are queued.
    roteiro.expect(Icon::Warning, "Atenção",
                   u"Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente."_qs,
                   Button::Ok);
    clica("btnsalvar");
    roteiro.verifyDone();
    EXPECT_EQ(campo("EMP_END", 2), "RUA DA OUTRA");
    EXPECT_EQ(campo("EMP_NOM", 2), "ORIGINAL");
    EXPECT_EQ(contagem(), 1) << "an edit never becomes a new firm";

    // Loading again takes in the other station's row; a save from there is an ordinary change.
    poe("TxtCodFor", "2");
    sai("TxtCodFor");
    preenche("2");
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Empresa alterada com sucesso", Button::Ok);
    clica("btnsalvar");
    // This time the operator's address replaces the other one, since the row has not changed since
    // it was loaded.
    EXPECT_EQ(campo("EMP_END", 2), "RUA DAS FLORES, 10");
}

// Hostile texts through the form: stored literally or refused with the
// field's name, never "?" or a cut value; the name search finds nothing.
TEST_F(CadProp, TextosHostisGuardadosOuRecusados)
{
    EXPECT_EQ(w("TxTForNom")->maxLength(), 100);
    EXPECT_EQ(w("TxtForObs")->maxLength(), 200);
    // The limit of an editable combo box sits on its inner line edit.
    EXPECT_EQ(w<QComboBox>("TxtForCid")->lineEdit()->maxLength(), 100);
    // setText respects the box's maximum length, so the 5000 characters are cut to 200.
    poe("TxtForObs", QString(5000, 'A'));
    EXPECT_EQ(texto("TxtForObs").size(), 200) << "the box holds no more than its column";

    // The message names the field and the first character that does not fit: Łódź is refused for
    // its Ł. The form is shared by all the cases and preenche rewrites the city and the name but
    // not the observation, so the two observation cases come last and overwrite one another.
    const struct { const char* nome; std::function<void(CadProp&)> poe; QString mensagem; } recusados[] = {
        {"cidade", [](CadProp& t) { t.w<QComboBox>("TxtForCid")->setEditText(u"Łódź"_qs); },
         u"O campo Cidade contém o caractere \"Ł\", que não pode ser gravado, verifique."_qs},
        {"nome", [](CadProp& t) { t.poe("TxTForNom", u"LOJA 😀"_qs); },
         u"O campo Razão Social contém o caractere \"😀\", que não pode ser gravado, verifique."_qs},
        {"obs", [](CadProp& t) { t.poe("TxtForObs", u"日本"_qs); },
         u"O campo Observação contém o caractere \"日\", que não pode ser gravado, verifique."_qs},
        {"nulo", [](CadProp& t) { t.poe("TxtForObs", "A" + QString(QChar(0)) + "B"); },
         u"O campo Observação contém um caractere nulo, que não pode ser gravado, verifique."_qs},
    };
    for (const auto& c : recusados) {
        testsupport::ScriptedInteraction roteiro;
        preenche("1");
        c.poe(*this);
        // These texts pass the field checks, so the serial question comes first and the refusal
        // follows it.
        roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        EXPECT_EQ(contagem(), 0) << c.nome;
    }

    testsupport::ScriptedInteraction roteiro;
    preenche("1");
    // Backslashes, the percent sign and the underscore are stored as typed; the apostrophe is
    // removed.
    poe("TxtForObs", u"C:\\PASTA\\ 100% _X_ D'AVILA"_qs);
    roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
    roteiro.expect(Icon::Information, "Atenção", "Empresa cadastrada com sucesso", Button::Ok);
    clica("btnsalvar");
    EXPECT_EQ(campo("EMP_OBS", 1), u"C:\\PASTA\\ 100% _X_ DAVILA"_qs);

    // The name search: such a text finds nothing; "%" only itself.
    for (const QString& parte : {u"Łódź"_qs, u"😀"_qs, u"%"_qs}) {
        // A firm is stored by now, so a "%" acting as a wildcard would find it. The message that
        // nothing was found shows it is taken as an ordinary character.
        roteiro.expect(Icon::Information, "Aviso de Sistema ", u"Não há Proprietários cadastrado com este nome."_qs, Button::Ok);
        form().PROCPRO(parte);
    }
    roteiro.verifyDone();
}

TEST(TelefoneComMascara, DezOuOnzeDigitos)
{
    // The number of digits decides the shape: eleven are split 5 and 4, ten are split 4 and 4.
    // "(11)33334-444_" has ten digits in the longer mask and is regrouped as (11)3333-4444. With
    // fewer digits the text comes back unchanged.
    const struct { const char* texto; const char* esperado; } casos[] = {
        {"11987654321", "(11)98765-4321"},
        {"(11)98765-4321", "(11)98765-4321"},
        {"1133334444", "(11)3333-4444"},
        {"(11)33334-444_", "(11)3333-4444"},   // a landline typed in the mobile mask
        {"(11)9876", "(11)9876"},              // incomplete: as typed
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(shell::TelefoneComMascara(c.texto).toStdString(), c.esperado) << c.texto;
}

// Typed key by key as an operator does, saved and loaded again: no digit lost, "ISENTO" kept.
TEST_F(CadProp, CelularCepEIsentoDigitadosVoltamInteiros)
{
    testsupport::ScriptedInteraction roteiro;
    form().show();
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form()));
    // The first is typed with eleven digits and the second with ten, so both shapes of the mask go
    // through the form and the table.
    const struct { const char* celular; const char* gravado; } casos[] = {
        {"11987654321", "(11)98765-4321"},
        {"1133334444", "(11)3333-4444"},
    };
    int codigo = 1;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.celular);
        w("TxtForEmail")->setFocus();   // out of the code box first: leaving it loads that firm
        preenche(QString::number(codigo));
        // Types key by key with the box in focus and then leaves it, because the telephone takes
        // its final shape on leaving.
        const auto digita = [&](const char* caixa, const QString& teclas) {
            w(caixa)->setFocus();
            QTest::keyClicks(w(caixa), teclas);
            w("TxtForEmail")->setFocus();
        };
        // preenche already put a postcode here, so it is cleared and the typed digits alone must
        // produce 01.001.000.
        w<core::MascaraEdit>("TxtForCep")->setText("");
        digita("TxtForCep", "01001000");
        digita("TxtForCelVend", c.celular);
        EXPECT_EQ(texto("TxtForCelVend").toStdString(), c.gravado) << "shown in its mask on leaving";
        // Cleared first for the same reason; the single letter is then completed to ISENTO.
        poe("TxtForIE", "");
        digita("TxtForIE", "i");
        roteiro.expect(Icon::Question, "Atenção", PerguntaSerie, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "Atenção", "Empresa cadastrada com sucesso", Button::Ok);
        clica("btnsalvar");
        roteiro.verifyDone();
        // The telephone is stored with its mask, not as bare digits.
        EXPECT_EQ(campo("EMP_TEL2", codigo).toStdString(), c.gravado);
        EXPECT_EQ(campo("EMP_CEP", codigo), "01.001.000");
        EXPECT_EQ(campo("EMP_IE", codigo), "ISENTO");

        poe("TxtCodFor", QString::number(codigo));
        // The form was cleared by the save, so what it shows from here on comes from the row.
        form().MOSTRA_PROPRIETARIOS();
        EXPECT_EQ(texto("TxtForCelVend").toStdString(), c.gravado);
        EXPECT_EQ(texto("TxtForCep"), "01.001.000");
        EXPECT_EQ(texto("TxtForIE"), "ISENTO");
        // The second case is saved as firm 2 instead of changing the first one.
        ++codigo;
    }
}

TEST_F(CadProp, FecharPelaJanelaPerguntaComoEsc)
{
    testsupport::ScriptedInteraction roteiro;
    form().show();
    roteiro.expect(Icon::Question, "Atenção", u"Deseja realmente sair do formulário?"_qs, Button::No, Button::No);
    // close() returns false when the form refuses to close, which is what the No must cause.
    EXPECT_FALSE(form().close());
    EXPECT_TRUE(form().isVisible());
    roteiro.expect(Icon::Question, "Atenção", u"Deseja realmente sair do formulário?"_qs, Button::Yes, Button::No);
    EXPECT_TRUE(form().close());
    EXPECT_FALSE(form().isVisible());
    // "Sair" asks once, not a second time on the close that follows.
    form().show();
    // One question is queued for the button. If the close it starts asked again, there would be no
    // answer waiting for it.
    roteiro.expect(Icon::Question, "Atenção", u"Deseja realmente sair do formulário?"_qs, Button::Yes, Button::No);
    clica("btnExit");
    roteiro.verifyDone();
    EXPECT_FALSE(form().isVisible());
}

// A long serial and subject name must not push the form wider than a 1366x768 screen.
TEST_F(CadProp, SerieLongaNaoAlargaOFormulario)
{
    // Measured before the firm is loaded, as the width to compare with.
    const int antes = form().sizeHint().width();
    QString serie;
    // Builds "a0 a1 a2 ...", 32 groups of three characters.
    for (int i = 0; i < 32; ++i)   // 96 characters: within the column, far wider than the form's fields
        serie += QStringLiteral("a%1 ").arg(i % 10);
    cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_NSERIECERTIFICADO, EMP_NOMECERTIFICADO) "
                 "VALUES (6, 'SEXTA', ?, ?)", {serie, QString(100, u'N')});
    poe("TxtCodFor", "6");
    form().MOSTRA_PROPRIETARIOS();
    // The label still holds the whole serial, so the width below is not kept by cutting the text.
    // Both sides are trimmed because the generated serial ends in a space.
    ASSERT_EQ(w<QLabel>("txtnserie")->text().trimmed(), serie.trimmed());
    // The minimum says whether the window can fit the screen at all; the preferred width below may
    // grow by at most 20 pixels.
    EXPECT_LE(form().minimumSizeHint().width(), 1366);
    EXPECT_LE(form().sizeHint().width(), antes + 20) << "the other fields keep their room";
}

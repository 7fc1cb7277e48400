// An older installation's database, opened by the program as shipped: the
// login, a form that meets a missing column, and the integrity tool bringing
// the base up to date without changing what it held.
#include "programa/ligacao.h"
#include "schema/correcao.h"
#include "schema/ferramenta.h"
#include "schema/integridade.h"
#include "shell/formularioprotegido.h"

#include "core/configini.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/instalacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::Button;
using platform::Icon;
using testsupport::BancoDeTeste;

namespace {

// Every row of every table, column by column as the server keeps it: text as its
// bytes in hexadecimal, other types as the server writes them, Null apart.
using Linha = QHash<QString, QString>;
struct Foto {
    QHash<QString, QStringList> colunas;        // table -> its columns
    QHash<QString, QList<Linha>> linhas;
};

Foto fotografa(core::Conexao& cx, const QHash<QString, QStringList>& soEstas = {})
{
    Foto f;
    QHash<QString, QHash<QString, QString>> tipos;
    for (core::Registros r = cx.consulta("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM information_schema.COLUMNS "
                                         "WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME, ORDINAL_POSITION");
         !r.eof(); r.proximo()) {
        const QString t = r.texto(0).toUpper();
        if (!soEstas.isEmpty() && !soEstas.value(t).contains(r.texto(1).toUpper()))
            continue;
        f.colunas[t] << r.texto(1).toUpper();
        tipos[t][r.texto(1).toUpper()] = r.texto(2).toLower();
    }
    for (QStringList& c : f.colunas)
        c.sort();   // the tool moves columns; their order is no data
    for (auto t = f.colunas.cbegin(); t != f.colunas.cend(); ++t) {
        QStringList expr;
        for (const QString& c : *t) {
            const QString tipo = tipos[t.key()][c];
            const bool bytes = tipo.contains("char") || tipo.contains("text") || tipo.contains("blob");
            const bool numero = tipo.contains("int") || tipo == "double" || tipo == "float" || tipo == "decimal";
            // A number as its value: 1500.25 in double(19,2) is 1500.250 in double(19,3).
            const QString e = bytes    ? QString("HEX(`%1`)").arg(c)
                              : numero ? QString("CAST(CAST(`%1` AS DOUBLE) AS CHAR)").arg(c)
                                       : QString("CAST(`%1` AS CHAR)").arg(c);
            expr << QString("IFNULL(%1, '<nulo>')").arg(e);
        }
        for (core::Registros r = cx.consulta("SELECT " + expr.join(", ") + " FROM `" + t.key() + "`"); !r.eof();
             r.proximo()) {
            Linha l;
            for (int i = 0; i < t->size(); ++i)
                l[t->at(i)] = r.texto(i);
            f.linhas[t.key()] << l;
        }
    }
    return f;
}

QString claro(const QString& hex) { return QString::fromLatin1(QByteArray::fromHex(hex.toLatin1())); }

// The secrets the tool seals; every other column must come through unchanged.
const QStringList Segredos {"SENHA_ABERTURA.SENHA", "EMPRESAS.EMP_SENHACERTIFICADO",
                            "CONFIGURA.CONF_PED_ONLINE_SENHA_FTP", "CONFIGURA.CONF_EMAIL_SENHA_SMTP",
                            "CONFIGURA.CONF_BOLETO_WEB_SENHA", "CONFIGURA.CONF_BOLETO_WEB_SENHA_SACADO"};

QString chaveDaLinha(const QString& tabela, const QStringList& colunas, const Linha& l)
{
    QStringList partes;
    for (const QString& c : colunas)
        if (!Segredos.contains(tabela + "." + c))
            partes << l.value(c);
    return partes.join('|');
}

const QString CertLonga = QString(60, u'x');   // too long to be sealed in its column

struct BaseAntiga : testing::Test {
    testsupport::AmbienteTemporario amb;
    testsupport::LancadorGravado lancador;
    core::Conexao* adm = nullptr;

    void SetUp() override
    {
        core::UNIDADE_CONEXAO() = "C:";
        programa::LigaPrograma();
        BancoDeTeste& banco = BancoDeTeste::instancia().comEsquema();
        banco.conectaGeral();
        adm = &banco.admin();
        platform::Instalacao::setValor(schema::chaves::UsuarioAdmin, testsupport::servidorDeTeste().usuario);
        core::reiniciaSessao();
        core::ini().INI_ENTRADARAPIDA = "N";
        constroi();
    }
    void TearDown() override
    {
        QList<QPointer<QWidget>> principais;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "MDICadastros")
                principais << w;
        for (const QPointer<QWidget>& w : principais)
            delete w.data();
        core::CONEXAO_GERAL().fecha();
    }

    // What a shop brings: MyISAM tables, older and narrower columns, tables and
    // columns of its own, zero dates, empty texts and secrets in the clear.
    void constroi()
    {
        core::Conexao& a = *adm;
        a.executa("SET SESSION sql_mode = ''");
        for (const char* t : {"SENHA_ABERTURA", "EMPRESAS", "CONFIGURA", "CLIENTES"})
            a.executa(QString("ALTER TABLE %1 ENGINE=MyISAM").arg(t));
        a.executa("ALTER TABLE SENHA_ABERTURA MODIFY SENHA varchar(20) NOT NULL DEFAULT '', DROP SHEMAIL");
        a.executa("ALTER TABLE EMPRESAS DROP EMP_NSERIECERTIFICADO, MODIFY EMP_OBS varchar(50) NOT NULL DEFAULT ''");
        a.executa("ALTER TABLE CONFIGURA DROP CONF_VERIFICA_CFOP");
        a.executa("ALTER TABLE CLIENTES DROP CLIBANCO, DROP CLISEG, MODIFY CLILIMITE double(19,2) NOT NULL DEFAULT '0', "
                  "ADD LOJA_OBS varchar(30) NOT NULL DEFAULT ''");
        a.executa("DROP TABLE TEL_AGENDA");
        a.executa("DROP TABLE MOTIVO_PERDA");
        a.executa("CREATE TABLE LOJA_PROPRIA (ID int, NOTA varchar(20)) ENGINE=MyISAM DEFAULT CHARSET=latin1");
        a.executa("INSERT INTO LOJA_PROPRIA VALUES (1, 'só nossa'), (2, NULL)");
        a.executa("DELETE FROM SENHA_ABERTURA");
        a.executa("INSERT INTO SENHA_ABERTURA (SHCOD, SHNOM, SENHA, SHNROPER, STATUS, SHSTATUS, DTULTALT) VALUES "
                  "(1, 'JOSÉ DA CONCEIÇÃO', 'chefe', 1, 'ADM', 'A', '0000-00-00 00:00:00'), "
                  "(2, 'ANTIGO', 'velha', 2, 'USU', 'I', '0000-00-00 00:00:00')");
        a.executa("DELETE FROM EMPRESAS");
        a.executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CID, EMP_LOGO, EMP_SENHACERTIFICADO, EMP_DTCAD, EMP_OBS) "
                  "VALUES (1, 'LOJA ÁGUA CLARA', 'SANTOS', 'C:\\\\logos\\\\loja.jpg', 'Cert-Senha1', "
                  "'0000-00-00 00:00:00', 'observação'), (2, 'FILIAL', 'SANTOS', '', ?, '2020-02-03', '')",
                  {CertLonga});
        a.executa("DELETE FROM CONFIGURA");
        a.executa("INSERT INTO CONFIGURA (CONF_PED_ONLINE_SENHA_FTP, CONF_EMAIL_SENHA_SMTP, CONF_BOLETO_WEB_SENHA, "
                  "CONF_BOLETO_WEB_SENHA_SACADO, CONF_CLIENTE_SENHA_PADRAO) "
                  "VALUES ('ftp-senha', 'smtp-senha', 'boleto-senha', '', 'portal')");
        a.executa("DELETE FROM CLIENTES");
        a.executa("INSERT INTO CLIENTES (CLICOD, CLINOM, CLISENHA, CLILIMITE, CLISALAR, CLIDTNASC, LOJA_OBS) VALUES "
                  "(1, 'MARIA JOÃO', 'portal1', 1500.25, '', '0000-00-00', 'vip'), (2, 'ZÉ', '', 0, 12.5, '', '')");
    }

    static QLineEdit* caixa(QWidget* f, const char* nome) { return f->findChild<QLineEdit*>(nome); }

    // One login of operator 1 through the login window; whether the main window opened.
    bool entra(const QString& senha, bool avisoDeBaseAtrasada)
    {
        const int antes = principais();
        testsupport::ScriptedInteraction roteiro;
        if (avisoDeBaseAtrasada)
            roteiro.expect(Icon::Warning, "Atenção",
                           u"A base de dados desta instalação não está atualizada: 17 campo(s) não conferem com o sistema "
                           u"(CLIENTES:CLISEG, CLIENTES:CLILIMITE, CLIENTES:CLIBANCO, CONFIGURA:CONF_VERIFICA_CFOP, "
                           u"EMPRESAS:EMP_NSERIECERTIFICADO, ...).\r\nA instalação precisa ser atualizada com a ferramenta "
                           u"de integridade da base de dados. Até lá, uma tela que precisar do que falta avisará e será "
                           u"fechada."_qs,
                           Button::Ok);
        std::unique_ptr<QDialog> login(core::criaFormulario("FrmLogin", "Login"));
        caixa(login.get(), "txtShOp")->setText("1");
        caixa(login.get(), "txtPass")->setText(senha);
        QTest::mouseClick(login->findChild<QPushButton*>("btnChave"), Qt::LeftButton);
        // The main window's load runs: a settings column it reads is missing.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        roteiro.verifyDone();
        return principais() == antes + 1;
    }
    static int principais()
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "MDICadastros" && w->isVisible())
                ++n;
        return n;
    }
};

} // namespace

TEST_F(BaseAntiga, EntraAvisaAtualizaESelaSemMudarOQueHavia)
{
    // Two logins with the password kept in the clear in a column too narrow for its
    // hash: both work, the password stays as it was, the operator is told once each time.
    ASSERT_TRUE(entra("CHEFE", true));
    ASSERT_TRUE(entra("chefe", true));
    EXPECT_EQ(core::sessao().COD_OPERADOR, "1");
    EXPECT_EQ(adm->consulta("SELECT SENHA FROM SENHA_ABERTURA WHERE SHCOD = 1").texto(0), "chefe");

    // The firm register meets the column the base lacks: a message, the form closes,
    // the program goes on.
    {
        testsupport::ScriptedInteraction roteiro;
        QPointer<QDialog> form = core::criaFormulario("FrmCadProp", "CADASTRO DE EMPRESA");
        form->setAttribute(Qt::WA_DeleteOnClose);
        static_cast<shell::FormularioProtegido*>(form.data())->abreSemPortao();
        form->show();
        QApplication::setActiveWindow(form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        QLineEdit* codigo = caixa(form, "TxtCodFor");
        codigo->setFocus();
        codigo->setText("1");
        roteiro.expect(Icon::Warning, "Atenção",
                       u"Esta tela usa o campo EMP_NSERIECERTIFICADO, que não existe na base de dados desta instalação.\r\n"
                       u"A base de dados precisa ser atualizada com a ferramenta de integridade. A tela será fechada."_qs,
                       Button::Ok);
        caixa(form, "TxTForNom")->setFocus();   // the code box left: the firm is read
        roteiro.verifyDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "the form closed";
        EXPECT_EQ(principais(), 2) << "the main windows stay";
    }

    const Foto antes = fotografa(*adm);

    // The integrity tool from the login's service word: check, then create and correct.
    schema::Painel painel;
    {
        testsupport::ScriptedInteraction roteiro;
        const QString verifica = u"Atenção Sistema irá verificar a Integridade da Base de Dados: "_qs + core::ini().INI_BANCO
            + "@" + core::ini().INI_IP + u"\r\nEsse processo pode demorar algum tempo, confirma essa operação ?"_qs;
        const QString camposSemUso = QStringLiteral("DESEJA VERIFICAR OS CAMPOS SEM USO ?, ESSE PROCESSO PODE DEMORAR");
        roteiro.expect(Icon::Question, "KORVANTO", verifica, Button::Yes, Button::Yes);
        roteiro.expect(Icon::Question, "KORVANTO", camposSemUso, Button::No, Button::Yes);
        roteiro.expect(Icon::Information, "KORVANTO", "Verifique o Arquivo texto gerado !", Button::Ok);
        schema::VerificaIntegridade(painel);
        roteiro.expect(Icon::Information, "KORVANTO", "Campos Criados com sucesso !", Button::Ok);
        schema::CriaTabelasCampos(painel);
        roteiro.expect(Icon::Question, "KORVANTO", verifica, Button::Yes, Button::Yes);
        roteiro.expect(Icon::Question, "KORVANTO", camposSemUso, Button::No, Button::Yes);
        roteiro.expect(Icon::Information, "KORVANTO", "Nenhum erro encontrado nessa Base de Dados !", Button::Ok);
        schema::VerificaIntegridade(painel);
    }
    const QStringList relatorio = painel.relatorio();
    EXPECT_TRUE(relatorio.contains("Senhas protegidas em SENHA_ABERTURA: 2")) << relatorio.join('\n').toStdString();
    EXPECT_TRUE(relatorio.contains("Senhas protegidas em EMPRESAS: 1")) << relatorio.join('\n').toStdString();
    EXPECT_TRUE(relatorio.contains("Senhas protegidas em CONFIGURA: 3")) << relatorio.join('\n').toStdString();
    EXPECT_EQ(relatorio.filter(u"Mantida sem proteção: EMPRESAS.EMP_SENHACERTIFICADO (EMP_COD 2)"_qs).size(), 1)
        << relatorio.join('\n').toStdString();

    // Every row and every column that was there before: the same, but for the secrets now sealed.
    const Foto depois = fotografa(*adm, antes.colunas);
    ASSERT_EQ(depois.colunas.keys().size(), antes.colunas.keys().size());
    for (auto t = antes.colunas.cbegin(); t != antes.colunas.cend(); ++t) {
        SCOPED_TRACE(t.key().toStdString());
        ASSERT_EQ(depois.colunas.value(t.key()), *t);
        QList<Linha> a = antes.linhas.value(t.key()), d = depois.linhas.value(t.key());
        ASSERT_EQ(a.size(), d.size());
        const auto ordem = [&](const Linha& x, const Linha& y) {
            return chaveDaLinha(t.key(), *t, x) < chaveDaLinha(t.key(), *t, y);
        };
        std::sort(a.begin(), a.end(), ordem);
        std::sort(d.begin(), d.end(), ordem);
        for (int i = 0; i < a.size(); ++i)
            for (const QString& c : *t) {
                const QString va = a[i].value(c), vd = d[i].value(c);
                if (!Segredos.contains(t.key() + "." + c)) {
                    EXPECT_EQ(vd.toStdString(), va.toStdString()) << c.toStdString();
                    continue;
                }
                const QString era = claro(va), agora = claro(vd);
                if (era.isEmpty() || era == CertLonga) {
                    EXPECT_EQ(agora, era) << c.toStdString();
                } else if (t.key() == "SENHA_ABERTURA") {
                    EXPECT_TRUE(core::RegistroEhHash(agora)) << c.toStdString();
                    EXPECT_TRUE(core::ConfereSenha(era, agora)) << c.toStdString();
                } else {
                    EXPECT_EQ(core::Decifra(agora).value_or("<não abre>"), era) << c.toStdString();
                }
            }
    }
    // The tables the base lacked exist now; what is the shop's own is still there.
    EXPECT_EQ(adm->consulta("SELECT COUNT(*) FROM TEL_AGENDA").campo(0).toInt(), 0);
    EXPECT_EQ(adm->consulta("SELECT NOTA FROM LOJA_PROPRIA WHERE ID = 1").texto(0), u"só nossa"_qs);

    // The operator still gets in, now against the hash, and nobody is told anything.
    EXPECT_TRUE(entra("Chefe", false));
}

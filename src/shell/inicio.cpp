/*
 * Carries the program from launch to the splash window and links the shell's parts together.
 * LeUnidadeConexao() stores the base path in core::UNIDADE_CONEXAO(), and IniciaSistema() loads
 * the configuration before it shows the splash. The two database checks work on the general
 * connection and return at once while it is closed. registraFormularios() and
 * ligaGanchosPrincipal() put factories and password prompts in shared registries, so they must run
 * before a menu entry needs them.
 */
#include "inicio.h"

#include "frmabertura.h"
#include "frmconfigini.h"
#include "frmconfgerais.h"
#include "frmcadoperador.h"
#include "frmcadprop.h"
#include "frmlogin.h"
#include "mdicadastros.h"
#include "frmpermissao.h"
#include "senhas.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "platform/caminhos.h"
#include "schema/criacao.h"
#include "platform/fim.h"
#include "platform/interaction.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace shell {

void LeUnidadeConexao()
{
    core::IniciaCores();
    // The file beside the program; without one, the one a first run left in the
    // data folder (the program folder may not be writable by a standard user).
    QString pasta = platform::pastaPrograma();
    QString arquivo = pasta + QStringLiteral("/UNIDADE.TXT");
    if (!QFileInfo::exists(arquivo)) {
        pasta = platform::pastaDados();
        arquivo = pasta + QStringLiteral("/UNIDADE.TXT");
    }
    // pasta is captured by reference, so the message names the folder finally chosen, not the
    // first one tried. The code after each call is written for encerraPrograma() not coming back:
    // otherwise a blank first line would be stored as the path.
    const auto configure = [&pasta] {
        platform::aviso(nullptr,
                        QObject::tr("CONFIGURE O ARQUIVO ") + QDir::toNativeSeparators(pasta) + QDir::separator()
                            + QObject::tr("UNIDADE.TXT COM A UNIDADE DE CONEXÃO exemplo: c:, h:, etc..."),
                        platform::Icon::Information);
        platform::encerraPrograma();
    };
    QFile f(arquivo);
    if (!f.exists()) {
        // The data folder may not exist yet, and the template could not be created without it.
        QDir().mkpath(pasta);
        // QSaveFile puts the file in place only at commit(), so an interrupted write leaves no
        // half-made UNIDADE.TXT. The program ends even when the template was written; the next
        // start finds it and goes on with "C:" unless it was edited.
        QSaveFile novo(arquivo);
        if (novo.open(QIODevice::WriteOnly)) {
            novo.write("C:\r\n");
            novo.commit();
        }
        configure();
    }
    if (!f.open(QIODevice::ReadOnly)) {
        platform::aviso(nullptr, QObject::tr("Não foi possível ler o arquivo %1: %2")
                                     .arg(QDir::toNativeSeparators(arquivo), f.errorString()),
                        platform::Icon::Critical);
        platform::encerraPrograma(1);
    }
    const QString texto = core::deCp1252(f.readAll());
    // Line 1 exactly as read: up to the first line end.
    qsizetype fim = texto.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    // "C:\r\nabc" has its first line end at 2 and gives "C:"; a text with no line end gives -1 and
    // is taken whole. Trimming is done for the blank test alone, so spaces around the path are
    // stored.
    const QString linha = fim < 0 ? texto : texto.left(fim);
    // An empty base path would put every shared file in the root of the current drive.
    if (linha.trimmed().isEmpty())
        configure();
    core::UNIDADE_CONEXAO() = linha;
}

void IniciaSistema()
{
    try {
        core::LeConfiguracaoIni(false);
    } catch (const core::Erro& e) {
        // The start step closes without leaving a window behind: say why first.
        platform::aviso(nullptr, e.texto(), platform::Icon::Critical);
        platform::encerraPrograma(1);
    }
    // The splash has no parent and show() returns at once, so it must be on the heap;
    // WA_DeleteOnClose frees it when it closes.
    auto* splash = new FrmAbertura;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
}

void AvisaTabelasAusentes()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    if (!cx.aberta())
        return;
    const QStringList faltam = schema::TabelasAusentes(cx);
    if (faltam.isEmpty())
        return;
    // The case is ignored because the name may come in either case; this one table decides between
    // a warning and the end of the program.
    const bool semLogin = faltam.contains(QStringLiteral("SENHA_ABERTURA"), Qt::CaseInsensitive);
    // Names five tables at most: with 7 missing the text lists five and "...", while the count
    // still says 7. The sizes are compared before "..." is added, as it would count as a name.
    QStringList exemplo = faltam.mid(0, 5);
    if (faltam.size() > exemplo.size())
        exemplo << QStringLiteral("...");
    const QString texto = QStringLiteral("A base de dados ") + core::ini().INI_BANCO + QStringLiteral(" não tem ")
        + QString::number(faltam.size()) + QStringLiteral(" das tabelas do sistema (") + exemplo.join(QStringLiteral(", "))
        + QStringLiteral(").\r\nPara criá-las, rode neste computador \"korvanto --cria-tabelas\" ou use "
                         "\"Criar Tabelas/Campos\" na ferramenta de integridade.")
        + (semLogin ? QStringLiteral("\r\nSem elas o sistema não pode continuar.") : QString());
    platform::aviso(nullptr, texto, semLogin ? platform::Icon::Critical : platform::Icon::Warning,
                    QStringLiteral("Atenção"));
    if (semLogin)
        platform::encerraPrograma(1);
}

void AvisaMyIsamNoCluster()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    if (!cx.aberta() || !cx.noDeCluster())
        return;
    // DATABASE() limits the search to the base in use, so MyISAM tables of other bases on the
    // server raise no warning.
    const core::Registros r = cx.consulta(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                         "WHERE TABLE_SCHEMA = DATABASE() AND ENGINE = 'MyISAM' "
                                                         "ORDER BY TABLE_NAME"));
    if (r.eof())
        return;
    QStringList exemplo;
    for (int i = 0; i < r.quantidade() && i < 5; ++i)
        exemplo << r.linha(i).value(0).toString().toUpper();
    if (r.quantidade() > exemplo.size())
        exemplo << QStringLiteral("...");
    // The two-argument arg() fills %1 and %2 in one pass; each later arg() takes the lowest number
    // left, so the count must come before the list of names.
    const QString texto =
        QStringLiteral("O servidor %1 é um nó de um cluster Galera e a base de dados %2 tem %3 tabelas MyISAM (%4), "
                       "cujas linhas não passam aos outros nós.\r\nConverta-as para InnoDB num servidor sozinho, "
                       "antes que ele entre no cluster, com o sistema fechado em todas as estações e uma cópia de "
                       "segurança feita: no cluster a conversão muda só a cópia de cada nó.")
            .arg(core::ini().INI_IP, core::ini().INI_BANCO)
            .arg(r.quantidade())
            .arg(exemplo.join(QStringLiteral(", ")));
    platform::aviso(nullptr, texto, platform::Icon::Warning, QStringLiteral("Atenção"));
}

// The names are the ones the menu entries carry as their form, such as "FrmPermissao", so a name
// changed here must be changed there too. Each factory gives a new form on the heap, with the
// given parent.
void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmLogin"), [](QWidget* parent) { return new FrmLogin(parent); });
    core::registraFormulario(QStringLiteral("FrmConfigIni"), [](QWidget* parent) { return new FrmConfigIni(parent); });
    core::registraFormulario(QStringLiteral("MDICadastros"), [](QWidget* parent) { return new MDICadastros(parent); });
    core::registraFormulario(QStringLiteral("FrmConfGerais"), [](QWidget* parent) { return new FrmConfGerais(parent); });
    core::registraFormulario(QStringLiteral("frmCadOperador"), [](QWidget* parent) { return new frmCadOperador(parent); });
    core::registraFormulario(QStringLiteral("FrmCadProp"), [](QWidget* parent) { return new FrmCadProp(parent); });
    core::registraFormulario(QStringLiteral("FrmPermissao"), [](QWidget* parent) { return new FrmPermissao(parent); });
    core::registraFormulario(QStringLiteral("FrmSenha"), [](QWidget* parent) { return new FrmSenha(parent); });
    core::registraFormulario(QStringLiteral("FrmCaptSenha"), [](QWidget* parent) { return new FrmCaptSenha(parent); });
    core::registraFormulario(QStringLiteral("frmsenhainvisivel"),
                             [](QWidget* parent) { return new frmsenhainvisivel(parent); });
}

// Replaces the two refusing password hooks; AvisaTecnicoOcioso keeps the function it already has.
void ligaGanchosPrincipal()
{
    GanchosPrincipal& g = ganchosPrincipal();
    g.PedeSenhaAdm = [] { return PedeSenhaAdm(); };
    // The main window says "Senha invalida" itself.
    g.ConfereSenhaMestra = [](QWidget* parent) {
        // Cleared first, so that a box closed without an entry is not judged by the text of an
        // earlier round.
        SENHA_INVISIVEL().clear();
        {
            // The box is destroyed before the check; the typed text outlives it in
            // SENHA_INVISIVEL().
            frmsenhainvisivel caixa(parent);
            platform::interaction().runModal(&caixa);
        }
        return ConfereSenhaMestra(SENHA_INVISIVEL());
    };
}

} // namespace shell

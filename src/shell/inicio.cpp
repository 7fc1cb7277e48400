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

#include "core/campos.h"
#include "core/configini.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/formularios.h"
#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/interaction.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    QFile f(arquivo);
    if (!f.exists()) {
        QDir().mkpath(pasta);
        QSaveFile novo(arquivo);
        if (novo.open(QIODevice::WriteOnly)) {
            novo.write("C:\r\n");
            novo.commit();
        }
        platform::aviso(nullptr,
                        QObject::tr("CONFIGURE O ARQUIVO ") + QDir::toNativeSeparators(pasta) + QDir::separator()
                            + QObject::tr("UNIDADE.TXT COM A UNIDADE DE CONEXÃO exemplo: c:, h:, etc..."),
                        platform::Icon::Information);
        platform::encerraPrograma();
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
    core::UNIDADE_CONEXAO() = fim < 0 ? texto : texto.left(fim);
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
    auto* splash = new FrmAbertura;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
}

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

void ligaGanchosPrincipal()
{
    GanchosPrincipal& g = ganchosPrincipal();
    g.PedeSenhaAdm = [] { return PedeSenhaAdm(); };
    // The main window says "Senha invalida" itself.
    g.ConfereSenhaMestra = [](QWidget* parent) {
        SENHA_INVISIVEL().clear();
        {
            frmsenhainvisivel caixa(parent);
            platform::interaction().runModal(&caixa);
        }
        return ConfereSenhaMestra(SENHA_INVISIVEL());
    };
}

} // namespace shell

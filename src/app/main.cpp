#include "core/configini.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/erros.h"

#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Line 1 of UNIDADE.TXT beside the program: the base drive or folder.
bool leUnidade()
{
    const QString arquivo = platform::pastaPrograma() + "/UNIDADE.TXT";
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList linhas = core::linhasDoTexto(core::deCp1252(f.readAll()));
    core::UNIDADE_CONEXAO() = linhas.value(0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("korvanto"));
    platform::setProgramTitle(QStringLiteral("KORVANTO"));

    try {
        if (!leUnidade()) {
            platform::aviso(nullptr, QObject::tr("Arquivo UNIDADE.TXT não encontrado ao lado do programa."),
                            platform::Icon::Critical);
            platform::encerraPrograma(1);
        }
        core::LeConfiguracaoIni(false);
        core::AbreConexao();
    } catch (const core::Erro& e) {
        platform::aviso(nullptr, e.texto(), platform::Icon::Critical);
        platform::encerraPrograma(1);
    }

    QWidget janela;
    janela.setObjectName(QStringLiteral("JanelaConectado"));
    janela.setWindowTitle(platform::programTitle());
    auto* layout = new QVBoxLayout(&janela);
    layout->addWidget(new QLabel(QObject::tr("Conectado ao banco %1 em %2.")
                                     .arg(core::ini().INI_BANCO, core::ini().INI_IP)));
    qInfo("korvanto: conectado ao banco %s em %s", qPrintable(core::ini().INI_BANCO),
          qPrintable(core::ini().INI_IP));
    janela.resize(420, 120);
    janela.show();
    return app.exec();
}

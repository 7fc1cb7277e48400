#include "faltaesquema.h"

#include "erros.h"

#include "platform/interaction.h"

#include <QAction>
#include <QRegularExpression>
#include <QWidget>

namespace core {
namespace {

constexpr const char* Principal = "korvanto_janela_principal";
constexpr const char* FechadaPeloPrograma = "korvanto_fechada_pelo_sistema";

QWidget* janelaDe(QObject* o)
{
    for (; o; o = o->parent())
        if (auto* w = qobject_cast<QWidget*>(o))
            return w->window();
    return nullptr;
}

} // namespace

std::optional<QString> FaltaNoEsquema(const std::exception& erro)
{
    if (const auto* c = dynamic_cast<const ErroCampoInexistente*>(&erro))
        return QStringLiteral("o campo ") + c->campo();
    const auto* b = dynamic_cast<const ErroBanco*>(&erro);
    if (!b)
        return std::nullopt;
    // 1054 / 42S22: unknown column; 1146 / 42S02: no such table.
    static const QRegularExpression coluna(QStringLiteral("Unknown column '([^']+)'"));
    static const QRegularExpression tabela(QStringLiteral("Table '([^']+)' doesn't exist"));
    const QString texto = b->texto().section(u'\n', 0, 0);
    if (b->numero() == QLatin1String("1054") || b->estado() == QLatin1String("42S22")) {
        const auto m = coluna.match(texto);
        return QStringLiteral("o campo ") + (m.hasMatch() ? m.captured(1).section(u'.', -1) : QString()).trimmed();
    }
    if (b->numero() == QLatin1String("1146") || b->estado() == QLatin1String("42S02")) {
        const auto m = tabela.match(texto);
        return QStringLiteral("a tabela ") + (m.hasMatch() ? m.captured(1).section(u'.', -1) : QString()).trimmed();
    }
    return std::nullopt;
}

QString MensagemFaltaNoEsquema(const QString& falta, bool fechaTela)
{
    return QStringLiteral("Esta tela usa %1, que não existe na base de dados desta instalação.\r\n"
                          "A base de dados precisa ser atualizada com a ferramenta de integridade.")
               .arg(falta)
        + (fechaTela ? QStringLiteral(" A tela será fechada.") : QString());
}

bool TrataFaltaNoEsquema(QObject* receptor, const std::exception& erro)
{
    const auto falta = FaltaNoEsquema(erro);
    if (!falta)
        return false;
    QWidget* janela = janelaDe(receptor);
    const bool principal = janela && janela->property(Principal).toBool();
    platform::interaction().show(janela, {QStringLiteral("Atenção"),
                                          MensagemFaltaNoEsquema(*falta, janela && !principal),
                                          platform::Icon::Warning});
    if (janela && !principal) {
        janela->setProperty(FechadaPeloPrograma, true);   // read by the window's close event, within close()
        janela->close();
        janela->setProperty(FechadaPeloPrograma, QVariant());
    }
    return true;
}

void marcaJanelaPrincipal(QWidget* janela) { janela->setProperty(Principal, true); }

bool FechadaPeloSistema(const QWidget* janela) { return janela && janela->property(FechadaPeloPrograma).toBool(); }

} // namespace core

#include "camposformulario.h"

#include "core/conexao.h"

#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace core {
namespace {

void limpaCampo(QLineEdit* campo, QString (*limpa)(const QString&))
{
    if (campo)
        campo->setText(limpa(campo->text()));
}

} // namespace

void LimpaCaracteresMantemVirgula(QLineEdit* campo) { limpaCampo(campo, LimpaCaracteresMantemVirgulaTexto); }
void LimpaTextoCampo(QLineEdit* campo) { limpaCampo(campo, LimpaTextoCampoTexto); }
void LimpaTextoCampoLeve(QLineEdit* campo) { limpaCampo(campo, LimpaTextoCampoLeveTexto); }
void LimpaCaracteresMantemBarras(QLineEdit* campo) { limpaCampo(campo, LimpaCaracteresMantemBarrasTexto); }

void TituloComEmpresa(QWidget* form) { TituloComEmpresa(form, CONEXAO_GERAL()); }

// The caption the form has of its own is kept aside, so the firm's name is
// shown once however often this runs; a caption the form set since the last
// call becomes its own caption.
void TituloComEmpresa(QWidget* form, Conexao& cx)
{
    Registros rs = cx.consulta(QStringLiteral("SELECT EMP_NOM FROM EMPRESAS ORDER BY EMP_COD LIMIT 1"));
    if (!form)
        return;
    static const char* const Proprio = "korvanto_tituloProprio";
    static const char* const Mostrado = "korvanto_tituloMostrado";
    const QString atual = form->windowTitle();
    const QVariant proprio = form->property(Proprio);
    const QString base = proprio.isValid() && atual == form->property(Mostrado).toString() ? proprio.toString() : atual;
    const QString titulo = rs.eof() ? base : base + QStringLiteral(" - ") + NuloParaVazio(rs.campo(0));
    form->setProperty(Proprio, base);
    form->setProperty(Mostrado, titulo);
    form->setWindowTitle(titulo);
}

} // namespace core

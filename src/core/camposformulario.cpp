// The helpers of the value and text modules that act on a form or a field;
// the rules they apply live in widget-free files.
#include "conexao.h"
#include "conversoes.h"
#include "filtros.h"

#include <QLineEdit>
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

void TituloComEmpresa(QWidget* form, Conexao& cx)
{
    Registros rs = cx.consulta(QStringLiteral("SELECT EMP_NOM FROM EMPRESAS ORDER BY EMP_COD LIMIT 1"));
    if (rs.eof() || !form)
        return;
    form->setWindowTitle(form->windowTitle() + QStringLiteral(" - ") + NuloParaVazio(rs.campo(0)));
}

} // namespace core

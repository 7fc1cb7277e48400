#include "ladoimportacao.h"

#include "frmacertoestoque.h"

#include "core/nomeado.h"
#include "platform/interaction.h"
#include "widgets/grade.h"

#include <QLabel>
#include <QVBoxLayout>

namespace stock {
namespace {

std::unique_ptr<LadoImportacao>& ladoInstalado()
{
    static std::unique_ptr<LadoImportacao> lado;
    return lado;
}

} // namespace

void LadoImportacao::montaAba(FrmAcertoEstoque& form, QWidget* aba)
{
    auto* layout = new QVBoxLayout(aba);
    auto* aviso = core::nomeado(new QLabel(QObject::tr("IMPORTAÇÃO DE XML\n\nEsta parte da tela ainda não está "
                                                       "disponível nesta versão.")),
                                "lblImportacaoProvisoria");
    aviso->setAlignment(Qt::AlignCenter);
    aba->setProperty("provisorio", true);
    layout->addWidget(aviso);
    // The import grid and the issuer labels exist for the window's rules; the
    // import builds them into its tab.
    for (QWidget* w : std::initializer_list<QWidget*> {form.GridImportaItens, form.lblEmitenteNome,
                                                       form.lblEmitenteCnpj}) {
        layout->addWidget(w);
        w->hide();
    }
}

void LadoImportacao::CarregaNFesPendentes(FrmAcertoEstoque&) {}
void LadoImportacao::CarregaEmpresaPadraoNFe(FrmAcertoEstoque&) {}
void LadoImportacao::MontaGridImportaItens(FrmAcertoEstoque&) {}
void LadoImportacao::RecuperaImportacaoTemp(FrmAcertoEstoque&) {}

bool LadoImportacao::PodeFecharImportacao(FrmAcertoEstoque& form)
{
    if (form.GridImportaItens->Rows() <= 2)
        return true;
    using platform::Button;
    return platform::interaction().show(&form, {QStringLiteral("Atenção"),
                                                QStringLiteral("Importação de XML em andamento, deseja realmente "
                                                               "sair?\r\nobs.: Ao sair as alterações seram perdidas"),
                                                platform::Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
}

LadoImportacao::Esc LadoImportacao::EscImportacao(FrmAcertoEstoque&) { return Esc::Sair; }
void LadoImportacao::ConsultaXmlImportados(FrmAcertoEstoque&) {}
bool LadoImportacao::TeclaImportacao(FrmAcertoEstoque&, int&) { return false; }

void instalaLadoImportacao(std::unique_ptr<LadoImportacao> lado) { ladoInstalado() = std::move(lado); }

LadoImportacao& ladoImportacao()
{
    if (!ladoInstalado())
        ladoInstalado() = std::make_unique<LadoImportacao>();
    return *ladoInstalado();
}

} // namespace stock

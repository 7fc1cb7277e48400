/*
 * Brings a quote or a service call into the note window by passing a filling function to
 * AbreNotaFiscPorOutroFormulario. The installer puts these entry points in the hooks of the sales
 * and helpdesk modules, which can then open a note without knowing the window.
 */
#include "entradasnotafisc.h"

#include "abrenotafisc.h"
#include "frmnotafisc.h"
#include "origensnotafisc.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "helpdesk/fechamento.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "sales/conclusao.h"

namespace nfe_legacy::entry {

QString EmpresaDoOrcamentoNotaFisc()
{
    return platform::Instalacao::valor(QString::fromLatin1(CHAVE_EMPRESA_ORCAMENTO_NOTAFISC),
                                       QString::fromLatin1(EMPRESA_ORCAMENTO_NOTAFISC_PADRAO))
        .trimmed();
}

bool AbreNotaDoOrcamento(QWidget* parent, const QString& codigo)
{
    const QString empresa = EmpresaDoOrcamentoNotaFisc();
    // Capturing by reference works because the window is filled and closed before this call
    // returns.
    return AbreNotaFiscPorOutroFormulario(parent, [&](FrmNotaFisc& f) { f.recebeOrcamento(empresa, codigo); });
}

bool AbreNotaDoChamado(QWidget* parent, const QString& empresa, const QString& codigo)
{
    return AbreNotaFiscPorOutroFormulario(parent, [&](FrmNotaFisc& f) { f.recebeChamado(empresa, codigo); });
}

void OfereceNotaDoChamadoFechado(QWidget* janela, const QString& empresa, const QString& codigo)
{
    // A call code that is not a whole number ends here without a question, as does a total of zero
    // or less.
    const std::optional<qlonglong> numero = core::InteiroDigitado(codigo);
    if (!numero || helpdesk::TotalDoChamado(empresa, *numero) <= core::Decimal())
        return;
    if (ProdutosDeNotaDoChamado(core::CONEXAO_GERAL(), empresa, codigo) <= 0)
        return;
    // No is the default button, so a note is opened only on an explicit Yes.
    const platform::Button resposta = platform::interaction().show(
        janela, {QStringLiteral("Atenção"), QStringLiteral("Deseja gerar uma NFE agora ?"), platform::Icon::Question,
                 {platform::Button::Yes, platform::Button::No}, platform::Button::No});
    if (resposta == platform::Button::Yes)
        AbreNotaDoChamado(janela, empresa, codigo);
}

void instalaEntradasNotaFisc()
{
    helpdesk::OfereceNotaDoChamado() = OfereceNotaDoChamadoFechado;
    // The hook has no result, so a window that could not be made is not reported to the quote
    // form.
    sales::ConcluiOrcamentoNaNota() = [](QWidget* janela, const QString& numero) {
        AbreNotaDoOrcamento(janela, numero);
    };
}

} // namespace nfe_legacy::entry

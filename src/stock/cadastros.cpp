/*
 * Enters five stock windows in the form registry, each under a text name with a factory that
 * builds the window for a given parent. The factories capture nothing and create a new window at
 * each run, so no instance is shared, and the parent passed in is what ties a window's lifetime to
 * its owner.
 */
#include "cadastros.h"

#include "frmacertoestoque.h"
#include "frmselecionaalicota.h"
#include "frmselecionacfop.h"
#include "frmselecionarateiobonificacao.h"
#include "frmselmargem.h"

#include "widgets/formularios.h"

namespace stock {

void registraFormularios()
{
    core::registraFormulario(QStringLiteral("FrmAcertoEstoque"),
                             [](QWidget* parent) { return new FrmAcertoEstoque(parent); });
    core::registraFormulario(QStringLiteral("FRMSELECIONACFOP"),
                             [](QWidget* parent) { return new FrmSelecionaCfop(parent); });
    core::registraFormulario(QStringLiteral("frmselecionaalicota"),
                             [](QWidget* parent) { return new FrmSelecionaAlicota(parent); });
    core::registraFormulario(QStringLiteral("frmSelecionaRateioBonificacao"),
                             [](QWidget* parent) { return new FrmSelecionaRateioBonificacao(parent); });
    core::registraFormulario(QStringLiteral("frmselmargem"), [](QWidget* parent) { return new FrmSelMargem(parent); });
}

} // namespace stock

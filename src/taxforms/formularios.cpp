/*
 * Fills a registry with factories for the tax forms, keyed by name, so that other code can open a
 * form without including its header. Each factory builds a new form under the parent it receives,
 * so registering constructs no form. Besides the forms, one plain routine is registered and the
 * shell is handed the address of the reference loads.
 */
#include "formularios.h"

#include "cargastributacao.h"
#include "frmcadastrocategoria.h"
#include "frmcadastrotributacao.h"
#include "frmcadcfop.h"
#include "frmcfopbaixaestoque.h"
#include "frmconferetributacao.h"
#include "frmregracst.h"
#include "frmtabelaconversao.h"
#include "frmtribsat.h"
#include "tributacoespadraosimples.h"
#include "frmselecionatributacao.h"
#include "frmtributacaoemtela.h"

#include "widgets/formularios.h"

#include <QApplication>

namespace taxation {

void registraFormularios()
{
    // The key has to be spelled as callers spell it: the category form opens this one and
    // frmTribSAT through the same strings.
    core::registraFormulario(QStringLiteral("FrmCadastroTributacao"),
                             [](QWidget* parent) { return new FrmCadastroTributacao(parent); });
    // The shell receives an address, so the object behind it has to outlive this call.
    shell::instalaCargasReferencia(&cargasTributacao());
    core::registraFormulario(QStringLiteral("frmRegraCst"), [](QWidget* parent) { return new FrmRegraCst(parent); });
    core::registraFormulario(QStringLiteral("FrmTabelaConversao"),
                             [](QWidget* parent) { return new FrmTabelaConversao(parent); });
    core::registraFormulario(QStringLiteral("FRMCADCFOP"), [](QWidget* parent) { return new FrmCadCfop(parent); });
    core::registraFormulario(QStringLiteral("FRMCFOPBAIXAESTOQUE"),
                             [](QWidget* parent) { return new FrmCfopBaixaEstoque(parent); });
    core::registraFormulario(QStringLiteral("FrmCadastroCategoria"),
                             [](QWidget* parent) { return new FrmCadastroCategoria(parent); });
    core::registraFormulario(QStringLiteral("frmTribSAT"), [](QWidget* parent) { return new frmTribSAT(parent); });
    // A routine gets no parent, so the active window is looked up when it runs, not at
    // registration.
    core::registraRotina(QStringLiteral("CadastraTributacoesPadraoSimples"),
                         [] { CadastraTributacoesPadraoSimples(QApplication::activeWindow()); });
    core::registraFormulario(QStringLiteral("FrmSelecionaTributacao"),
                             [](QWidget* parent) { return new FrmSelecionaTributacao(parent); });
    core::registraFormulario(QStringLiteral("frmTributacaoEmTela"),
                             [](QWidget* parent) { return new frmTributacaoEmTela(parent); });
    core::registraFormulario(QStringLiteral("FRMCONFERETRIBUTACAO"),
                             [](QWidget* parent) { return new FrmConfereTributacao(parent); });
}

} // namespace taxation

// The window's key preview: Esc and F12 on every tab, then the keys of the
// entry tab, of the history tab and (through the import side) of the import
// tab, each pass looking at the tab shown when it begins.
#include "frmacertoestoque.h"

#include "ladoimportacao.h"

#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/pesquisasprontas.h"

#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_TECLAS = QStringLiteral("Atenção");

// The form name is read as Latin-1 and the title as UTF-8, so accents in a literal are fit for the
// title only.
void abreCadastroDaTecla(const char* nome, const char* titulo, QWidget* pai)
{
    core::abreFormularioProtegido(QString::fromLatin1(nome), QString::fromUtf8(titulo), pai);
}

} // namespace

// Returns true when some step acted on the key. tecla is shared by all the steps: one that sets it
// to 0 leaves nothing for the later ones to match. The tab is read again before each pass, so a
// key left in tecla by a step that changes the tab would be offered to the new tab too.
bool FrmAcertoEstoque::Form_KeyDown(int& tecla)
{
    bool agiu = false;
    // Every tab.
    if (tecla == Qt::Key_Escape) {
        // Taken in every step: an Esc left to the focused control would close
        // the window without its questions.
        tecla = 0;
        agiu = true;
        teclaEsc();
    } else if (tecla == Qt::Key_F12) {
        // Set to 0 before the query opens, so none of the tab passes below sees F12.
        tecla = 0;
        agiu = true;
        ladoImportacao().ConsultaXmlImportados(*this);
    }
    if (SSTab1->currentIndex() == 0 && teclaEntrada(tecla))
        agiu = true;
    if (SSTab1->currentIndex() == 1 && teclaHistorico(tecla))
        agiu = true;
    if (SSTab1->currentIndex() == 2 && ladoImportacao().TeclaImportacao(*this, tecla))
        agiu = true;
    return agiu;
}

// The import side is asked first, and any answer but Sair ends the key there, without the question
// about leaving.
void FrmAcertoEstoque::teclaEsc()
{
    if (ladoImportacao().EscImportacao(*this) != LadoImportacao::Esc::Sair)
        return;
    if (platform::interaction().show(this, {QStringLiteral("Sair"), QStringLiteral("Deseja sair do Acerto de Estoque?"),
                                            Icon::Question, {Button::Yes, Button::No}, Button::No})
        != Button::Yes)
        return;
    // The closing rule asks its own questions and deletes the crash copies
    // only when the window really closes.
    reject();
}

// F8 on both tabs. With the products form already open this window closes, through the same
// reject() as Esc; otherwise the form is opened over it.
void FrmAcertoEstoque::teclaCadastroProdutos()
{
    if (core::formularioAberto(QStringLiteral("FrmProdutos")))
        reject();
    else
        abreCadastroDaTecla("FrmProdutos", "CADASTROS DE PRODUTOS", this);
}

// True means the key belongs to this tab, even when DESATIVA_CAMPO keeps it from doing anything.
// F2 to F5 obey that flag; F1, F6, F8 and F9 do not test it here.
bool FrmAcertoEstoque::teclaEntrada(int& tecla)
{
    switch (tecla) {
    // The only key here that leaves tecla as it was; the others set it to 0 before acting.
    case Qt::Key_F1:
        btnsalvar_Click();
        return true;
    case Qt::Key_F2:
        tecla = 0;
        if (DESATIVA_CAMPO)
            return true;
        // F2 steps through the operations in a ring: subtract, add, replace, then subtract again.
        // With none checked it starts at subtract.
        if (optSubtrair->isChecked()) {
            escolheOperacao(optSoma);
        } else if (optSoma->isChecked()) {
            txtQtd->setFocus();
            escolheOperacao(optSubstituir);
        } else {
            escolheOperacao(optSubtrair);
        }
        return true;
    case Qt::Key_F3: {
        tecla = 0;
        if (DESATIVA_CAMPO)
            return true;
        const QString codigo = core::PesquisaProdutoAtivo();
        // The code found is handled as if typed and followed by Enter.
        txtCod->setText(codigo);
        txtCod_Enter();
        return true;
    }
    case Qt::Key_F4: {
        tecla = 0;
        if (DESATIVA_CAMPO)
            return true;
        // A disabled supplier box means the operation takes no supplier, so F4 only explains. Code
        // and name are cleared together before the search, so the old name is not left beside a
        // new code.
        if (txtForn->isEnabled()) {
            txtForn->clear();
            lblForn->clear();
            const QString codigo = core::PesquisaFornecedor();
            txtForn->setText(codigo);
            enterEmFornecedor();
            return true;
        }
        // Chooses the message: with some operation enabled, the current one does not allow a
        // supplier; with all three disabled, one has to be selected first.
        const bool algumaOpcao = optSoma->isEnabled() || optSubtrair->isEnabled() || optSubstituir->isEnabled();
        platform::interaction().show(
            this, {TITULO_TECLAS,
                   algumaOpcao ? QStringLiteral("Esse tipo de operação não permite a consulta de fornecedor.")
                               : QStringLiteral("Selecione um tipo de operação que permita a consulta de fornecedor."),
                   Icon::Information});
        return true;
    }
    case Qt::Key_F5:
        tecla = 0;
        if (DESATIVA_CAMPO)
            return true;
        // F5 switches between unit and package, taking the package frame as the present state.
        // setChecked does not emit clicked, so the click handler is called by hand.
        if (!FraPacote->isHidden()) {
            OptUnid->setChecked(true);
            OptUnid_Click();
        } else {
            OptEmb->setChecked(true);
            OptEmb_Click();
        }
        return true;
    case Qt::Key_F6:
        tecla = 0;
        abreCadastroDaTecla("FrmCadForn", "CADASTRO DE FORNECEDORES", this);
        return true;
    case Qt::Key_F8:
        tecla = 0;
        teclaCadastroProdutos();
        return true;
    case Qt::Key_F9:
        tecla = 0;
        abreCadastroDaTecla("FrmContas", "Contas a Pagar", this);
        return true;
    default:
        return false;
    }
}

// The same keys as on the entry tab partly mean other things here: F3 and F4 fill the history
// filters and F5 searches an operator. DESATIVA_CAMPO is not tested, and F1 and F2 are left
// unhandled.
bool FrmAcertoEstoque::teclaHistorico(int& tecla)
{
    switch (tecla) {
    case Qt::Key_F3: {
        tecla = 0;
        txtprod->clear();
        lblprod->clear();
        const QString codigo = core::PesquisaProdutoAtivo();
        txtprod->setText(codigo);
        // Enter in the box moves on; leaving it shows the product's name.
        txtprod->setFocus();
        core::FocaProximoCampo(txtprod);
        return true;
    }
    case Qt::Key_F4: {
        tecla = 0;
        Text2->clear();
        Label19->clear();
        const QString codigo = core::PesquisaFornecedor();
        Text2->setText(codigo);
        // The supplier's leave step is called directly, where F3 and F5 reach theirs by setting
        // the focus and moving it on.
        saiuDoHistorico(Text2);
        return true;
    }
    case Qt::Key_F5: {
        tecla = 0;
        txtoper->clear();
        lbloper->clear();
        const QString codigo = core::PesquisaOperador();
        txtoper->setText(codigo);
        txtoper->setFocus();
        core::FocaProximoCampo(txtoper);
        return true;
    }
    case Qt::Key_F6:
        tecla = 0;
        abreCadastroDaTecla("FrmCadForn", "CADASTRO DE FORNECEDORES", this);
        return true;
    case Qt::Key_F8:
        tecla = 0;
        teclaCadastroProdutos();
        return true;
    case Qt::Key_F9:
        tecla = 0;
        abreCadastroDaTecla("FrmContas", "Contas a Pagar", this);
        return true;
    default:
        return false;
    }
}

} // namespace stock

// The keys of the stock entry window that belong to the import: Esc's frames
// and the import question, F12's browser of imported notes, and the keys of
// tab 2 with their refusals while the import grid holds no item.
#include "abaimportacao.h"

#include "frmpesqxml.h"
#include "internoxml.h"
#include "nosxml.h"

#include "stock/acertoestoque.h"
#include "stock/frmacertoestoque.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "products/frmprodutos.h"
#include "products/produto.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/pesquisasprontas.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <optional>

namespace stock::xml_import {
namespace {

using platform::Button;
using platform::Icon;
using namespace interno;

const QString TECLAS_RECUSA = QStringLiteral("Operação não permitida");

void teclasRecusa(FrmAcertoEstoque& form, const QString& texto)
{
    mensagem(&form, texto, Icon::Information, TECLAS_RECUSA);
}

// Row 0 is counted by Rows(), so one imported item gives 2 and a count of 1 or less means there is
// nothing to act on.
bool teclasSemItens(const FrmAcertoEstoque& form) { return form.GridImportaItens->Rows() <= 1; }

// The item of the link frame read from this terminal's node rows of the note:
// the node cProd with the supplier's code of the frame, then the nodes of its
// det group. Empty when the note has no such node.
std::optional<products::Produto> teclasProdutoDoItem(AbaImportacao& a)
{
    core::Conexao& cx = banco();
    const QString chave = LimpaTextoXml(a.TxtImpNumNota->text()).trimmed();
    const QString terminal = core::NomeComputador();
    // The terminal filter keeps out rows another computer wrote for the same note. If the note
    // repeats a supplier code, ORDER BY with LIMIT 1 settles on the item stored first.
    const core::Registros no = cx.consulta(
        QStringLiteral("SELECT INFET_Arvore FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? AND INFET_TERMINAL = ? AND "
                       "UPPER(INFET_NomeNo) = 'CPROD' AND INFET_TextoNo = ? ORDER BY INFET_Id LIMIT 1"),
        {chave, terminal, LimpaTextoXml(a.LBLnfeCodProdFor->text())});
    if (no.vazio())
        return std::nullopt;
    const QString arvore = no.texto(0);
    const int det = arvore.indexOf(QStringLiteral("}det"));
    if (det < 0)
        return std::nullopt;
    // Cuts the path down to the item's own group. From a path of the form a}detX}prod}cProd},
    // mid() keeps }detX}prod}cProd} and the removal leaves }detX}. The second query then finds
    // each row whose path contains that piece, and the closing brace stops one group from matching
    // another whose name merely begins the same way.
    const QString grupo = arvore.mid(det).remove(QStringLiteral("prod}cProd}"), Qt::CaseInsensitive);
    core::Registros nos = cx.consulta(
        QStringLiteral("SELECT INFET_NomeNo, INFET_TextoNo FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? AND "
                       "INFET_TERMINAL = ? AND INSTR(INFET_Arvore, ?) > 0 ORDER BY INFET_Id"),
        {chave, terminal, grupo});
    // Keyed by node name exactly as stored. A name that occurs twice in the group keeps the later
    // row, and a node the note lacks reads as an empty string below.
    QHash<QString, QString> item;
    for (; !nos.eof(); nos.proximo())
        item.insert(nos.texto(0), nos.texto(1));

    products::Produto p;
    // "SEM GTIN" and other texts without digits are no EAN.
    const QString ean = item.value(QStringLiteral("cEAN")).trimmed();
    p.ean = core::SoDigitos(ean) ? ean : QString();
    // A numeric cEAN serves as both EAN and product code. With "SEM GTIN" the EAN stays empty and
    // the code comes from the search for a free one in PRODUTOS, which starts at 1.
    p.codigo = p.ean.isEmpty()
                   ? core::ProximoCodigoLivreAPartir(QStringLiteral("PRODUTOS"), QStringLiteral("PROD_CODIGO"), 1)
                   : p.ean;
    p.nome = core::LimpaTextoCampoTexto(item.value(QStringLiteral("xProd")));
    p.dataCadastro = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    p.unidade = item.value(QStringLiteral("uCom"));
    // Only the separator changes, without rounding: "12.5000" becomes "12,5000".
    p.custo = item.value(QStringLiteral("vUnCom")).replace(QLatin1Char('.'), QLatin1Char(','));
    const core::Registros f = cx.consulta(QStringLiteral("SELECT FORFAN FROM FORNECEDORES WHERE FORCOD = ?"),
                                          {a.TxtImpCodForn->text().trimmed()});
    // An unknown supplier code leaves this name empty but does not stop the product from being
    // returned.
    p.fornecedor = f.vazio() ? QString() : f.texto(0);
    p.ncm = core::Digitos(item.value(QStringLiteral("NCM")));
    return p;
}

} // namespace

// Each press undoes one layer, in the order product frame, link frame, import, so the order of the
// tests matters. Tratada means a frame was closed, Fica that the operator declined to cancel, and
// Sair that nothing is left to hold the window. isHidden() reads the frame's own flag, so a frame
// counts as open even while its tab is not the one showing.
LadoImportacao::Esc LadoImportacaoXml::EscImportacao(FrmAcertoEstoque& form)
{
    AbaImportacao* a = AbaImportacao::de(form);
    if (!a)
        return Esc::Sair;
    // 1.
    if (!a->FraProduto->isHidden()) {
        OcultaQuadroProduto(*a);
        return Esc::Tratada;
    }
    // 2.
    if (!a->FRAalteraprod->isHidden()) {
        BtnCancelar_Click(*a);
        return Esc::Tratada;
    }
    // 3.
    if (!a->BtnImportaXML->isEnabled() || a->TxtImpNumNota->isReadOnly()) {
        // A disabled import button or a locked note number is taken as an import under way. Any
        // answer but Yes returns before the buttons and the import copy are touched.
        if (platform::interaction().show(&form, {QStringLiteral("Cancelar"),
                                                 QStringLiteral("Deseja cancelar a importação dessa NF-e?"),
                                                 Icon::Question, {Button::Yes, Button::No}, Button::No})
            != Button::Yes)
            return Esc::Fica;
        HabilitaBotoesImportacao(*a);
        ApagaCopiaImportacao();
    }
    return Esc::Sair;
}

// The browser hands its choice back through shared variables. A note number takes precedence over
// an id, and if both come back empty the window stays as it was.
void LadoImportacaoXml::ConsultaXmlImportados(FrmAcertoEstoque& form)
{
    AbaImportacao* a = AbaImportacao::de(form);
    if (!a)
        return;
    // 1. Nothing of an earlier choice is taken for this one.
    for (QString* retorno : {&NUMERO_NFE_IMPORTAR(), &FORNECEDOR_NFE_IMPORTAR(), &ID_NFE_IMPORTACAO(),
                             &XML_NFE_IMPORTAR()})
        retorno->clear();
    // The call has to be modal, because the variables are read as soon as it returns.
    core::abreFormularioModal(QStringLiteral("FrmPesqXml"), QStringLiteral("Relação de XML importados"), &form);
    // 2.
    if (!NUMERO_NFE_IMPORTAR().isEmpty()) {
        // CarregaNotaImportada receives no argument, so the chosen note is put in the combo before
        // it is called.
        PoeNotaNoCombo(form, NUMERO_NFE_IMPORTAR(), FORNECEDOR_NFE_IMPORTAR());
        form.CarregaNotaImportada();
        form.SSTab1->setCurrentIndex(0);
        return;
    }
    // 3. The file goes in the import's own variable; the browser's file
    // marks this one import as a change of a note already imported.
    if (!ID_NFE_IMPORTACAO().isEmpty()) {
        a->TxtImpNumNota->setText(ID_NFE_IMPORTACAO());
        // Paths travel with } in place of the backslash: "C:}notas}1.xml" is shown as
        // "C:\notas\1.xml". replace() edits in place, hence the temporary copy; the two
        // assignments that follow still need the form with braces.
        a->lblNfeXml->setText(QString(XML_NFE_IMPORTAR()).replace(QLatin1Char('}'), QLatin1Char('\\')));
        a->ArquivoImportacao = XML_NFE_IMPORTAR();
        a->XML_NFE_IMPORTAR = XML_NFE_IMPORTAR();
        ImportaXmlNFe(*a);
        // Left set, this would make the next import on the tab count as a change too.
        a->XML_NFE_IMPORTAR.clear();
    }
}

// Returns true when the key belongs to this tab, even if it was refused or had nothing to do.
// Setting tecla to 0 is a separate signal to the caller: F3 and F5 leave the key as it came, and
// so does F7 when the grid has no item.
bool LadoImportacaoXml::TeclaImportacao(FrmAcertoEstoque& form, int& tecla)
{
    AbaImportacao* a = AbaImportacao::de(form);
    if (!a)
        return false;
    switch (tecla) {
    case Qt::Key_F1:
        tecla = 0;
        // Blanked before the load, so a label the load does not fill cannot go on showing the
        // previous issuer.
        for (QLabel* l : {form.lblEmitenteCnpj, a->lblEmitenteIE, form.lblEmitenteNome})
            l->setText(QStringLiteral(" "));
        CarregaEmpresaPadraoNFe(form);
        return true;
    case Qt::Key_F3:
        if (teclasSemItens(form)) {
            teclasRecusa(form, QStringLiteral("Não é permitida pesquisa de produto antes de clicar na tabela"));
        } else if (!a->FRAalteraprod->isHidden()) {
            // The search runs only with the link frame open; with items but no frame, F3 is
            // consumed silently. Whatever the search returns replaces the code, and the Enter
            // handler is then called directly to process it.
            a->TXTnfeCodTovin->setFocus();
            const QString codigo = core::PesquisaProdutoAtivo();
            a->TXTnfeCodTovin->setText(codigo);
            TXTnfeCodTovin_Enter(*a);
        }
        return true;
    case Qt::Key_F5:
        // The packaging frame's visibility serves as the current state, so each press switches to
        // the other option.
        if (!a->FraEmbalagem->isHidden())
            a->OptUnidade->setChecked(true);
        else
            a->OptEmbalgem->setChecked(true);
        // setChecked() does not emit clicked(), so the handler has to be called by hand.
        OpcaoEmbalagem_Click(*a);
        return true;
    case Qt::Key_F6:
        tecla = 0;
        if (teclasSemItens(form))
            teclasRecusa(form, QStringLiteral("Selecione uma NF-e "));
        else
            core::abreFormularioProtegido(QStringLiteral("FrmCadForn"), QStringLiteral("CADASTRO DE FORNECEDORES"),
                                          &form);
        return true;
    case Qt::Key_F7: {
        if (!a->FraProduto->isHidden())
            a->FraProduto->hide();
        if (teclasSemItens(form))
            return true;
        tecla = 0;
        if (!a->FRAalteraprod->isHidden())
            BtnCancelar_Click(*a);
        // The row last clicked wins; without one (0 or less) the grid's current row is refreshed.
        const int linha = a->LinhaClicada > 0 ? a->LinhaClicada : form.GridImportaItens->Row();
        AtualizaLinhaImportacao(*a, linha);
        // Hidden again so that the frame ends closed whatever the row update did with it.
        a->FraProduto->hide();
        return true;
    }
    case Qt::Key_F8:
        tecla = 0;
        CadastroProdutoDaNota(*a);
        return true;
    case Qt::Key_F9:
        tecla = 0;
        // Calling the handler directly bypasses Qt's own check for disabled buttons, so it is made
        // here.
        if (a->BtnImportaXML->isEnabled())
            BtnImportaXML_Click(*a);
        return true;
    default:
        return false;
    }
}

// Opens the product register, filled from the note only when the link frame is open, since the
// lookup needs that frame's supplier code. Without the frame, or when the item is not found, the
// register still opens but is not filled.
void LadoImportacaoXml::CadastroProdutoDaNota(AbaImportacao& a)
{
    FrmAcertoEstoque& form = a.form;
    // 1: the item's values are read afresh below. 2.
    if (teclasSemItens(form)) {
        teclasRecusa(form, QStringLiteral("Selecione uma NF-e"));
        return;
    }
    // 4, asked first: a register already open keeps what the operator typed
    // in it.
    if (core::formularioAberto(QStringLiteral("FrmProdutos"))) {
        mensagem(&form, QStringLiteral("Cadastro de produtos já se encontra aberto, verifique."), Icon::Critical);
        return;
    }
    // 3.
    std::optional<products::Produto> produto;
    if (!a.FRAalteraprod->isHidden()) {
        produto = teclasProdutoDoItem(a);
        if (!produto)
            mensagem(&form, QStringLiteral("Item não encontrado na nota importada."), Icon::Information);
    }
    // The product is captured by value and copied again into p, so the later fill does not depend
    // on this function's locals. The form is captured by reference and must outlive the callback.
    core::abreFormularioProtegidoCom(
        QStringLiteral("FrmProdutos"), QStringLiteral("CADASTROS DE PRODUTOS"), &form, [&form, produto](QDialog* d) {
            auto* cadastro = qobject_cast<products::FrmProdutos*>(d);
            if (!cadastro || !produto)
                return;
            // Filled once the register has loaded, so never for an operator
            // the rights refuse it to.
            cadastro->depoisDeCarregar([cadastro, &form, p = *produto] {
                cadastro->preencheNovoProduto(p);
                mensagem(&form,
                         QStringLiteral("O cadastro de produto virá com dados da Nota Fiscal Eletrônica.\r\nFavor "
                                        "conferir VALOR DE CUSTO e CÓDIGO antes de finalizar."),
                         Icon::Information, QStringLiteral("Produtos da Nota Fiscal Eletronica"));
            });
        });
}

} // namespace stock::xml_import

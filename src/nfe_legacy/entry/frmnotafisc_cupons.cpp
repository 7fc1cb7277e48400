// The older NF-e window's referenced fiscal coupons: Adicionar, Excluir and
// the double click that takes a coupon back into the boxes. A new note's
// coupons are held by the window until the save; a note in edit writes its
// rows at once through the checks of a stored note.
#include "frmnotafisc.h"

#include "nfe/entry/anexosnfe.h"

#include "core/conexao.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace nfe_legacy::entry {
namespace {

using nfe::entry::CupomNFe;
using platform::Button;
using platform::Icon;

// Keeps the list of referenced coupons through one pair of boxes and one grid. The source depends
// on notaGravadaNaTela: a stored note reads and writes its rows in the database, a new one uses
// m_cuponsNovos, and CarregaCupons rebuilds the grid from whichever applies. A coupon is
// identified by ecf and cupom together, and the model is only an attribute of it. A change goes to
// the source first, then the boxes are cleared, the grid is reloaded and the items are adjusted.
const QString ATENCAO_CUPONS_NOTAFISC = QStringLiteral("Atenção");

bool perguntaCuponsNotaFisc(QWidget* pai, const QString& texto)
{
    return platform::interaction().show(
               pai, {ATENCAO_CUPONS_NOTAFISC, texto, Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
}

} // namespace

// The grid is set up anew before filling, so repeated calls do not pile up rows. Insertion at
// Rows() - 1 keeps the blank last row at the end.
void FrmNotaFisc::CarregaCupons()
{
    ConfiguraGradeCupons();
    const QVector<CupomNFe> cupons = nfe::entry::OrdenaCupons(
        notaGravadaNaTela() ? nfe::entry::CuponsGravados(core::CONEXAO_GERAL(), codigoNota(), m_identidade.emitente)
                            : m_cuponsNovos);
    for (const CupomNFe& c : cupons)
        gridcupom->adicionaCelulas({c.texto()}, gridcupom->Rows() - 1);
}

// Adds the coupon in the boxes or, if its ecf and cupom are already listed, changes its model.
// Leaving at the check, the question or a refused write skips the clearing, so the typed values
// stay for another try.
void FrmNotaFisc::AdicionaCupom()
{
    const QString modelo = cmbmodelocupom->currentText();
    QString ecf = txtnumeroecf->text();
    QString cupom = txtnumerocupom->text();
    const std::optional<QString> falha = nfe::entry::VerificaCupom(modelo, ecf, cupom);
    // The checked texts go back to the boxes before the result is tested, so the user sees them as
    // VerificaCupom left them even when it refuses.
    txtnumeroecf->setText(ecf);
    txtnumerocupom->setText(cupom);
    if (falha) {
        platform::interaction().show(this, {ATENCAO_CUPONS_NOTAFISC, *falha, Icon::Critical, {Button::Ok}, Button::Ok});
        return;
    }
    const bool emEdicao = notaGravadaNaTela();
    const QString codigo = codigoNota();
    const QString emitente = m_identidade.emitente;
    core::Conexao& cx = core::CONEXAO_GERAL();
    // The model is left out of the comparison on purpose of the key: the same ecf and cupom with
    // another model is a change, not a second coupon.
    const auto mesmo = [&](const CupomNFe& c) { return c.ecf == ecf && c.cupom == cupom; };
    const bool existe = emEdicao ? nfe::entry::ModeloDoCupomGravado(cx, codigo, emitente, ecf, cupom).has_value()
                                 : std::any_of(m_cuponsNovos.cbegin(), m_cuponsNovos.cend(), mesmo);
    if (!perguntaCuponsNotaFisc(this, existe ? QStringLiteral("Deseja alterar esse cupom ?")
                                             : QStringLiteral("Deseja incluir esse cupom ?")))
        return;
    const CupomNFe novo {modelo, ecf, cupom};
    if (emEdicao) {
        if (!escreveNaNotaEmEdicao([&] { nfe::entry::GravaCupom(cx, codigo, emitente, novo); }))
            return;
    } else {
        // Changing the entry in place keeps one entry per ecf and cupom in the held list.
        const auto it = std::find_if(m_cuponsNovos.begin(), m_cuponsNovos.end(), mesmo);
        if (it != m_cuponsNovos.end())
            it->modelo = modelo;
        else
            m_cuponsNovos.append(novo);
    }
    LimpaCamposCupom();
    CarregaCupons();
    AjustaItensCupomNFe();
    GravaNotaQueda();
    if (perguntaCuponsNotaFisc(this, QStringLiteral("Deseja adicionar outro cupom?"))) {
        cmbmodelocupom->setFocus();
    } else {
        cmdConfirmar->setFocus();
        SomaTotaisNota(QString());
    }
}

// Takes a coupon from the grid back into the boxes. It does nothing when both number boxes are
// filled, so a coupon being typed is not overwritten; if just one is filled, that text is
// replaced.
void FrmNotaFisc::EditaCupomGrade(int linha)
{
    if (!gridcupom->LinhaDeDados(linha))
        return;
    if (!txtnumeroecf->text().isEmpty() && !txtnumerocupom->text().isEmpty())
        return;
    // The cell's text is cut by position: the first 3 characters are the ecf and the last 6 the
    // cupom. A change to the format of CupomNFe::texto must keep both ends, or the lookup below
    // finds nothing.
    const QString celula = gridcupom->TextMatrix(linha, 0);
    const QString ecf = celula.left(3);
    const QString cupom = celula.right(6);
    QString modelo;
    if (notaGravadaNaTela()) {
        modelo = nfe::entry::ModeloDoCupomGravado(core::CONEXAO_GERAL(), codigoNota(), m_identidade.emitente, ecf,
                                                  cupom)
                     .value_or(QString());
    } else {
        for (const CupomNFe& c : m_cuponsNovos)
            if (c.ecf == ecf && c.cupom == cupom)
                modelo = c.modelo;
    }
    txtnumeroecf->setText(ecf);
    txtnumerocupom->setText(cupom);
    // A model missing from the list gives index -1, which selects nothing; the edit text set next
    // still shows it.
    cmbmodelocupom->setCurrentIndex(cmbmodelocupom->findText(modelo));
    cmbmodelocupom->setEditText(modelo);
    // Only the grid row goes. The coupon stays in the database or in m_cuponsNovos, so the next
    // CarregaCupons shows it again unless ExcluiCupom removed it.
    gridcupom->RemoveItem(linha);
    GravaNotaQueda();
}

// Deletes the coupon named in the boxes, not the current grid row, so a listed coupon is first
// brought there by EditaCupomGrade.
void FrmNotaFisc::ExcluiCupom()
{
    if (!perguntaCuponsNotaFisc(this, QStringLiteral("Deseja excluir esse cupom ?")))
        return;
    const QString ecf = txtnumeroecf->text();
    const QString cupom = txtnumerocupom->text();
    core::Conexao& cx = core::CONEXAO_GERAL();
    if (notaGravadaNaTela()) {
        const QString codigo = codigoNota();
        const QString emitente = m_identidade.emitente;
        if (!escreveNaNotaEmEdicao([&] { nfe::entry::ApagaCupom(cx, codigo, emitente, ecf, cupom); }))
            return;
    } else {
        m_cuponsNovos.removeIf([&](const CupomNFe& c) { return c.ecf == ecf && c.cupom == cupom; });
    }
    LimpaCamposCupom();
    CarregaCupons();
    // Two rows are the heading and the blank one, so the note has no coupons now. The reload above
    // has to come first for this count to be right.
    if (gridcupom->Rows() <= 2) {
        // No coupon left: each item's product CFOP and the nature by the states.
        for (int i = 1; i < griditens->Rows() - 1; ++i) {
            const core::Registros p =
                cx.consulta(QStringLiteral("SELECT PROD_CFOP FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"),
                            {core::CelulaPorTitulo(griditens, i, QStringLiteral("CÓDIGO."))});
            // A product that is not found gets an empty CFOP here instead of keeping the previous
            // one.
            core::PoeCelulaPorTitulo(griditens, i, QStringLiteral("CFOP DENTRO"), p.eof() ? QString() : p.texto(0));
        }
        // The flag marks the text as set by the program while it changes, so it is not completed
        // as if typed.
        m_naturezaPeloPrograma = true;
        txtNaturezaOperacao->setText(cmbUF->currentText() != lblUF->text()
                                         ? QStringLiteral("VENDA DE PRODUTO(S) FORA DO ESTADO")
                                         : QStringLiteral("VENDA DE PRODUTO(S) NO ESTADO"));
        m_naturezaPeloPrograma = false;
    }
    AjustaItensCupomNFe();
    SomaTotaisNota(QString());
    GravaNotaQueda();
}

} // namespace nfe_legacy::entry

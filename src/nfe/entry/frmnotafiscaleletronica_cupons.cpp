// The referenced ECF coupons of the note being typed and the coupon-complement
// adjustment of its items. A stored note's coupons and item marks are written
// at once; a new note's coupons are held by the window until the save.
#include "anexosnfe.h"
#include "frmnotafiscaleletronica.h"
#include "gravacaonfe.h"
#include "numeracaonfe.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace nfe::entry {

using platform::Button;

void FrmNotaFiscalEletronica::cmdAddCupom_Click()
{
    const QString modelo = cmbmodelocupom->currentText();
    QString ecf = txtnumeroecf->text();
    QString cupom = txtnumerocupom->text();
    // The boxes are refilled from the two variables even when the check fails, and the searches
    // and writes below use those same values.
    const std::optional<QString> falha = VerificaCupom(modelo, ecf, cupom);
    txtnumeroecf->setText(ecf);
    txtnumerocupom->setText(cupom);
    if (falha) {
        recusaAtencao(*falha);
        return;
    }
    const bool gravada = notaGravadaNaTela();
    const QString codigo = codigoNotaAnexos();
    const QString emitente = gravada ? m_identidade.emitente : QString();
    // A coupon is known by ECF and coupon number together; the model is not part of the key.
    // Entering a known pair with another model therefore asks to alter, and for a new note changes
    // just the model.
    const auto procura = [&](const CupomNFe& c) { return c.ecf == ecf && c.cupom == cupom; };
    bool existe = false;
    if (gravada) {
        existe = ModeloDoCupomGravado(core::CONEXAO_GERAL(), codigo, emitente, ecf, cupom).has_value();
    } else {
        existe = std::any_of(m_cuponsNovos.cbegin(), m_cuponsNovos.cend(), procura);
    }
    const QString confirma =
        existe ? QStringLiteral("Deseja alterar esse cupom ?") : QStringLiteral("Deseja incluir esse cupom ?");
    if (!perguntaAtencao(confirma, Button::No))
        return;
    if (gravada) {
        // If the write fails, the boxes keep their text and the grid stays as it was, so the user
        // can try again.
        const bool escrito = escreveNaNotaGravada(
            [&](core::Conexao& cx) { GravaCupom(cx, codigo, emitente, {modelo, ecf, cupom}); });
        if (!escrito)
            return;
    } else {
        const auto it = std::find_if(m_cuponsNovos.begin(), m_cuponsNovos.end(), procura);
        if (it != m_cuponsNovos.end())
            it->modelo = modelo;
        else
            m_cuponsNovos.append({modelo, ecf, cupom});
    }
    LimpaCamposCupom();
    CarregaCuponsNFe();
    // Must follow the change of coupons, because it counts them to decide on the item marks and
    // CFOPs. The crash copy comes after it and so includes the result.
    AjustaItensCupomNFe();
    GravaNotaQueda();
    // On "Yes" the totals are not summed yet; that waits for the round that ends with "No".
    if (perguntaAtencao(QStringLiteral("Deseja adicionar outro cupom?"), Button::No)) {
        cmbmodelocupom->setFocus();
    } else {
        cmdConfirmar->setFocus();
        SomaTotaisNota(QString());
    }
}

// The coupon to delete is the one in the two boxes, not the current grid row; gridcupom_DblClick
// is what moves a row into them. For a new note, a pair that matches nothing removes nothing and
// the refresh still runs.
void FrmNotaFiscalEletronica::cmdExcluirCupom_Click()
{
    if (!perguntaAtencao(QStringLiteral("Deseja excluir esse cupom ?"), Button::No))
        return;
    const QString ecf = txtnumeroecf->text();
    const QString cupom = txtnumerocupom->text();
    if (notaGravadaNaTela()) {
        const QString codigo = codigoNotaAnexos();
        const QString emitente = m_identidade.emitente;
        if (!escreveNaNotaGravada([&](core::Conexao& cx) { ApagaCupom(cx, codigo, emitente, ecf, cupom); }))
            return;
    } else {
        m_cuponsNovos.removeIf([&](const CupomNFe& c) { return c.ecf == ecf && c.cupom == cupom; });
    }
    LimpaCamposCupom();
    CarregaCuponsNFe();
    // Two rows are the heading and the closing row, so no coupon is shown any more.
    if (gridcupom->Rows() <= 2) {
        // No coupon left: the items take their product's CFOPs back.
        const bool foraDoEstado = cmbUF->currentText() != lblUF->text();
        core::Conexao& cx = core::CONEXAO_GERAL();
        for (int i = 1; i < griditens->Rows() - 1; ++i) {
            const core::Registros p = cx.consulta(
                QStringLiteral("SELECT PROD_CFOPFORA, PROD_CFOP FROM PRODUTOS WHERE PROD_CODIGO = ?"),
                {core::CelulaPorTitulo(griditens, i, QStringLiteral("CÓDIGO."))});
            // Column 0 is the CFOP for sales out of the state and column 1 the one for sales
            // within it. A product that is not found leaves the cell empty.
            core::PoeCelulaPorTitulo(griditens, i, QStringLiteral("CFOP"), p.eof() ? QString() : p.texto(foraDoEstado ? 0 : 1));
        }
        txtNaturezaOperacao->setText(foraDoEstado ? QStringLiteral("VENDA DE PRODUTO(S) FORA DO ESTADO")
                                                  : QStringLiteral("VENDA DE PRODUTO(S) NO ESTADO"));
    }
    // For a stored note this also clears the item marks, and then puts the CFOPs saved with the
    // items over the product ones just set.
    AjustaItensCupomNFe();
    SomaTotaisNota(QString());
    GravaNotaQueda();
}

void FrmNotaFiscalEletronica::gridcupom_DblClick()
{
    const int linha = gridcupom->Row();
    if (!gridcupom->LinhaDeDados(linha))
        return;
    // With both boxes filled a coupon is already being typed or changed, and taking another would
    // overwrite it. One filled box does not stop the move.
    if (!txtnumeroecf->text().isEmpty() && !txtnumerocupom->text().isEmpty())
        return;
    // Relies on the cell starting with a 3-character ECF and ending with a 6-character coupon
    // number: "001" at the start and "000123" at the end give that pair. A change to
    // CupomNFe::texto() must keep both ends.
    const QString celula = gridcupom->TextMatrix(linha, 0);
    const QString ecf = celula.left(3);
    const QString cupom = celula.right(6);
    QString modelo;
    if (notaGravadaNaTela()) {
        modelo = ModeloDoCupomGravado(core::CONEXAO_GERAL(), codigoNotaAnexos(), m_identidade.emitente, ecf, cupom)
                     .value_or(QString());
    } else {
        for (const CupomNFe& c : m_cuponsNovos)
            if (c.ecf == ecf && c.cupom == cupom)
                modelo = c.modelo;
    }
    txtnumeroecf->setText(ecf);
    txtnumerocupom->setText(cupom);
    poeCombo(cmbmodelocupom, modelo);
    // Only the grid row goes. The coupon itself stays in the table or in m_cuponsNovos, so the
    // next CarregaCuponsNFe shows it again unless it was deleted meanwhile.
    gridcupom->RemoveItem(linha);
    GravaNotaQueda();
}

// Rebuilds the grid from scratch, from the table for a stored note and from the pending list for a
// new one. Without an issuer the grid is left empty.
void FrmNotaFiscalEletronica::CarregaCuponsNFe()
{
    ConfiguraGradeCupons();
    if (cnpjEmitente().isEmpty())
        return;
    const QVector<CupomNFe> cupons = OrdenaCupons(
        notaGravadaNaTela() ? CuponsGravados(core::CONEXAO_GERAL(), codigoNotaAnexos(), m_identidade.emitente)
                            : m_cuponsNovos);
    for (const CupomNFe& c : cupons)
        gridcupom->adicionaCelulas({c.texto()}, gridcupom->Rows() - 1);
}

// Counts the coupons, brings the stored item marks into line with that count, then sets the CFOP
// and tax cells. It expects the item grid and the identity to be filled already.
void FrmNotaFiscalEletronica::AjustaItensCupomNFe()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const bool gravada = notaGravadaNaTela();
    int cupons = 0;
    // The count does not come from the grid, so a coupon that gridcupom_DblClick has lifted out of
    // it still counts.
    if (gravada)
        cupons = cx.consulta(QStringLiteral("SELECT COUNT(*) FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND NFE_EMI = ?"),
                             {codigoNotaAnexos(), m_identidade.emitente})
                     .campo(0)
                     .toInt();
    else
        cupons = int(m_cuponsNovos.size());
    // An empty mark is what takes the "X" off the items once the last coupon is gone.
    const QString marca = cupons > 0 ? QStringLiteral("X") : QString();
    if (cupons > 0)
        txtNaturezaOperacao->setText(QStringLiteral("Lançamento efetuado em complemento ao ECF"));

    // Leaves out the heading and the closing row: 5 rows give 3 items, in rows 1 to 3. With no
    // items it is 0 and the loops do nothing.
    const int linhas = griditens->Rows() - 2;
    const bool foraDoEstado = cmbUF->currentText() != lblUF->text();
    // The recipient's state is compared with the issuer's: "RJ" against "SP" gives 6929, equal
    // states give 5929.
    const QString cfopComplemento = foraDoEstado ? QStringLiteral("6929") : QStringLiteral("5929");
    const auto poeCfopComplemento = [&] {
        for (int i = 1; i <= linhas; ++i)
            core::PoeCelulaPorTitulo(griditens, i, QStringLiteral("CFOP"), cfopComplemento);
    };

    // Only a stored note has saved items; a new note's rows under its code are
    // not its own.
    if (gravada) {
        // The item key is series and number joined: "001" and "000000123" give "001000000123".
        const QString codigoItens = txtSerie->text() + txtNumeroNFe->text();
        const QString emitenteItens = CodigoEmitentePorCnpjENome(cnpjEmitente(), nomeEmitente());
        const QVariantList chave {codigoItens, emitenteItens};
        // Looks first, so that nothing is written when the marks are already right. COALESCE is
        // needed because in SQL a NULL mark compared with 'X' is neither equal nor different, and
        // unmarked items would be missed.
        const bool mudaMarca =
            !cx.consulta(QStringLiteral("SELECT 1 FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ? "
                                        "AND COALESCE(ITEMNFE_CUPOM, '') <> ? LIMIT 1"),
                         chave + QVariantList {marca})
                 .eof();
        // A failed write ends the adjustment before any CFOP or tax cell is touched.
        if (mudaMarca
            && !escreveNaNotaGravada([&](core::Conexao& c) {
                   c.executa(QStringLiteral("UPDATE ITEM_NFE SET ITEMNFE_CUPOM = ? WHERE ITEMNFE_COD = ? "
                                            "AND ITEMNFE_EMI = ?"),
                             QVariantList {marca} + chave);
               }))
            return;
        const bool marcados =
            !cx.consulta(QStringLiteral("SELECT 1 FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ? "
                                        "AND ITEMNFE_CUPOM = 'X' LIMIT 1"),
                         chave)
                 .eof();
        if (marcados && linhas > 0) {
            poeCfopComplemento();
        } else {
            for (int i = 1; i <= linhas; ++i) {
                // With no marks left, the row gets back the CFOP saved for its product code. A
                // product not yet saved with the note keeps what the grid shows.
                const core::Registros item = cx.consulta(
                    QStringLiteral("SELECT ITEMNFE_CFOP FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ? "
                                   "AND ITEMNFE_PRODCOD = ? LIMIT 1"),
                    chave + QVariantList {griditens->TextMatrix(i, 1)});
                if (!item.eof())
                    core::PoeCelulaPorTitulo(griditens, i, QStringLiteral("CFOP"), item.texto(0));
            }
        }
    }
    // Without coupons the tax cells are left alone.
    if (cupons == 0)
        return;
    // For a new note this is the first place where the complement CFOP is set, as the block above
    // runs for stored notes only.
    if (linhas > 0)
        poeCfopComplemento();
    const core::Registros emp = cx.consulta(
        QStringLiteral("SELECT EMP_REGIME FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
        {cnpjEmitente(), nomeEmitente()});
    const QString regime = emp.eof() ? QString() : emp.texto(0).trimmed();
    const bool usaOutros = core::LeConfiguracaoGeral(QStringLiteral("CONF_UNTILIZA_CST_CSOSN_OUTROS"))
        == QLatin1String("S");
    // The result is pairs of column title and text, and they overwrite those cells in each item
    // row. An issuer that is not found passes an empty regime.
    const auto celulas = CelulasComplementoCupom(regime, usaOutros);
    for (int i = 1; i <= linhas; ++i)
        for (const auto& [titulo, texto] : celulas)
            core::PoeCelulaPorTitulo(griditens, i, titulo, texto);
}

} // namespace nfe::entry

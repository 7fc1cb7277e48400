#pragma once

#include <memory>

class QWidget;

namespace stock {

class FrmAcertoEstoque;

// The supplier NF-e XML import side of the stock entry window: its tab 2, the
// combo of imported notes waiting to be entered on tab 0, the import's crash
// copy and the import question of closing. The window calls it at the moments
// it owns; the side installed by default shows tab 2 as not available yet.
class LadoImportacao {
public:
    virtual ~LadoImportacao() = default;

    // Builds the contents of tab 2, once, while the window is built. The
    // window's GridImportaItens and issuer labels are given to be placed.
    virtual void montaAba(FrmAcertoEstoque& form, QWidget* aba);
    // Refills cmbNFE with the imported notes not yet entered.
    virtual void CarregaNFesPendentes(FrmAcertoEstoque& form);
    // The firm marked as default NF-e issuer in the labels of tab 2.
    virtual void CarregaEmpresaPadraoNFe(FrmAcertoEstoque& form);
    // The captions of the import grid.
    virtual void MontaGridImportaItens(FrmAcertoEstoque& form);
    // At load: the import of this terminal restored after a forced close.
    virtual void RecuperaImportacaoTemp(FrmAcertoEstoque& form);
    // The closing's import question: true when the window may close. By
    // default, with items in the import grid, "Importação de XML em
    // andamento, deseja realmente sair?" answered Yes.
    virtual bool PodeFecharImportacao(FrmAcertoEstoque& form);

    // The keys of the window that belong to the import. Esc first closes the
    // import's comparison or link frame, or asks about an import in progress;
    // the answer says whether the window goes on to ask about leaving. By
    // default there is nothing of the import to close.
    enum class Esc { Tratada, Sair, Fica };
    virtual Esc EscImportacao(FrmAcertoEstoque& form);
    // F12: the imported notes browser and what its choice starts. Nothing by
    // default.
    virtual void ConsultaXmlImportados(FrmAcertoEstoque& form);
    // A key pressed on tab 2; set to 0 when the import consumed it; true when
    // the import acted on it. Nothing by default.
    virtual bool TeclaImportacao(FrmAcertoEstoque& form, int& tecla);
};

// The side the window uses; null puts the default back.
void instalaLadoImportacao(std::unique_ptr<LadoImportacao> lado);
LadoImportacao& ladoImportacao();

} // namespace stock

// Enter in the product code: scale labels decoded into product and quantity,
// other codes loaded; the focus held on ADICIONAR after a label.
#include "frmacertoestoque.h"

#include "balanca.h"

#include "core/conversoes.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace stock {

void FrmAcertoEstoque::txtCod_Enter()
{
    // 1.
    if (txtCod->text().trimmed().isEmpty()) {
        platform::interaction().show(this, {QStringLiteral("ATENÇÃO"),
                                            QStringLiteral("DIGITE UM CODIGO OU PESQUISE UM PRODUTO"),
                                            platform::Icon::Information});
        txtCod->setFocus();
        return;
    }
    // 2.
    QString codigo = txtCod->text();
    if (DecodificaCodigoBalanca(codigo)) {
        CODIGO_DE_BALANCA = true;
        txtCod->setText(CODIGO_BALANCA());
        txtQtd->setText(NumeroOuZero(QUANTIDADE_BALANCA()).formata(3));
        CarregaProdutoAcerto();
        btnAdicionar->setFocus();
        return;
    }
    // 3.
    CarregaCodigoComVinculo();
    txtcst->setFocus();
}

void FrmAcertoEstoque::btnAdicionar_LostFocus()
{
    if (CODIGO_DE_BALANCA && TeclaTabPressionada())
        btnAdicionar->setFocus();
}

} // namespace stock

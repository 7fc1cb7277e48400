#include "dimensiona.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace core {

int LarguraParaTexto(const QLineEdit* caixa, const QString& amostra)
{
    // As QLineEdit measures its own hint: the text, its two inner margins of
    // 2 px, the text margins, then the frame the style draws around it; 1 px
    // more for the cursor after the last character.
    const QMargins margens = caixa->textMargins();
    const int texto = caixa->fontMetrics().horizontalAdvance(amostra) + 2 * 2 + 1 + margens.left() + margens.right();
    QStyleOptionFrame opcao;
    opcao.initFrom(caixa);
    opcao.lineWidth = caixa->hasFrame() ? caixa->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, caixa) : 0;
    opcao.midLineWidth = 0;
    opcao.state |= QStyle::State_Sunken;
    return caixa->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &opcao, QSize(texto, caixa->fontMetrics().height()), caixa)
        .width();
}

void LarguraDoConteudo(QLineEdit* caixa, const QString& amostra)
{
    caixa->setFixedWidth(LarguraParaTexto(caixa, amostra));
}

void LarguraDaLista(QComboBox* lista, int caracteres)
{
    lista->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lista->setMinimumContentsLength(caracteres);
}

} // namespace core

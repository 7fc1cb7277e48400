#include "dimensiona.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QTableWidget>

#include <algorithm>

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

int LarguraParaCelula(const QTableWidget* grade, const QString& texto, const QFont& fonte)
{
    // A cell draws its text inside the focus frame's margin plus 1 px on each
    // side, and the grid line takes 1 px more.
    const int margem = grade->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 1;
    return QFontMetrics(fonte).horizontalAdvance(texto) + 2 * margem + (grade->showGrid() ? 1 : 0);
}

namespace {

void alarga(QTableWidget* grade, int coluna, int largura)
{
    if (largura > grade->columnWidth(coluna))
        grade->setColumnWidth(coluna, largura);
}

int larguraDoTitulo(const QTableWidget* grade, int coluna)
{
    const QTableWidgetItem* titulo = grade->horizontalHeaderItem(coluna);
    const QHeaderView* cabecalho = grade->horizontalHeader();
    if (!titulo || titulo->text().isEmpty() || cabecalho->isHidden())
        return 0;
    QStyleOptionHeader opcao;
    opcao.initFrom(cabecalho);
    const QVariant fonte = titulo->data(Qt::FontRole);
    if (fonte.isValid())
        opcao.fontMetrics = QFontMetrics(fonte.value<QFont>());
    opcao.text = titulo->text();
    opcao.section = coluna;
    opcao.orientation = Qt::Horizontal;
    return cabecalho->style()->sizeFromContents(QStyle::CT_HeaderSection, &opcao, QSize(), cabecalho).width();
}

} // namespace

void AlargaColunaParaTexto(QTableWidget* grade, int coluna, const QString& amostra)
{
    alarga(grade, coluna, LarguraParaCelula(grade, amostra, grade->font()));
}

void AlargaColunasAosTitulos(QTableWidget* grade)
{
    for (int c = 0; c < grade->columnCount(); ++c)
        alarga(grade, c, larguraDoTitulo(grade, c));
}

void AlargaColunaAoConteudo(QTableWidget* grade, int coluna)
{
    int largura = larguraDoTitulo(grade, coluna);
    for (int l = 0; l < grade->rowCount(); ++l)
        if (const QTableWidgetItem* celula = grade->item(l, coluna); celula && !celula->text().isEmpty()) {
            const QVariant fonte = celula->data(Qt::FontRole);
            largura = std::max(largura, LarguraParaCelula(grade, celula->text(),
                                                          fonte.isValid() ? fonte.value<QFont>() : grade->font()));
        }
    alarga(grade, coluna, largura);
}

int LarguraParaTituloDaJanela(const QWidget* janela)
{
    // The title bar's font is the window manager's; the application's font
    // stands for it. The icon, the three buttons and the title's margins take
    // about two lines of text each.
    const QFontMetrics medida(QApplication::font());
    return medida.horizontalAdvance(janela->windowTitle()) + 5 * 2 * medida.height();
}

void LarguraDoTitulo(QWidget* janela)
{
    // Never below what the window's own layout asks for now.
    janela->setMinimumWidth(std::max({janela->minimumWidth(), janela->minimumSizeHint().width(),
                                      LarguraParaTituloDaJanela(janela)}));
}

} // namespace core

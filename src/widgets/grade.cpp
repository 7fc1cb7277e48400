/*
 * Gives a QTableWidget the interface of a grid whose row numbers include the fixed caption row.
 * With one fixed row, grid row 0 lives in the horizontal header and grid row n is table row n - 1;
 * itemDe and itemCriado make that translation for the cell methods. The current position is held
 * in m_row and m_col: sincronizaAtual pushes it to the table, and the currentCellChanged
 * connection brings the user's moves back. While the redraw is off the table's position is left
 * behind, and setRedraw(true) catches up. Bulk fills insert the rows first, then place light cells
 * with the model's signals blocked, and so must ask for the repaint themselves.
 */
#include "grade.h"

#include "core/conversoes.h"
#include "campos.h"
#include "core/erros.h"
#include "twips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace core {

namespace {

// Paints each column with its alignment number and the fixed columns like
// captions, without storing anything per cell.
class DelegadoGrade : public QStyledItemDelegate {
public:
    explicit DelegadoGrade(Grade* grade) : QStyledItemDelegate(grade), m_grade(grade) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        // The base call comes first because it fills in the text, which the automatic alignment
        // needs to tell numbers from words.
        QStyledItemDelegate::initStyleOption(opcao, indice);
        opcao->displayAlignment = m_grade->alinhamentoQt(indice.column(), opcao->text);
        // A background given to the cell itself wins over the caption colour of a fixed column.
        if (indice.column() < m_grade->FixedCols() && !indice.data(Qt::BackgroundRole).isValid())
            opcao->backgroundBrush = m_grade->palette().button();
    }

private:
    Grade* m_grade;
};

// A cell made by the grid's bulk fills: its text and colours kept in the
// cell itself, shared with the fill's other cells of the same colours,
// instead of a list of values made for each cell. Whatever is written into
// the cell afterwards is kept as in any cell and wins over what it was made
// with.
class CelulaDaGrade final : public QTableWidgetItem {
public:
    // A null brush pointer means the cell has no colour of its own there. Empty text is not
    // flagged either, so such a cell answers like one that was never given a text.
    CelulaDaGrade(const QString& texto, const QBrush* frente, const QBrush* fundo)
        : m_texto(texto)
    {
        if (!texto.isEmpty())
            m_proprios |= Texto;
        if (frente) {
            m_frente = *frente;
            m_proprios |= Frente;
        }
        if (fundo) {
            m_fundo = *fundo;
            m_proprios |= Fundo;
        }
    }

    // Flagged roles are answered from the members; the rest, and roles written later, come from
    // the base item.
    QVariant data(int papel) const override
    {
        switch (papel) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (m_proprios & Texto)
                return m_texto;
            break;
        case Qt::ForegroundRole:
            if (m_proprios & Frente)
                return m_frente;
            break;
        case Qt::BackgroundRole:
            if (m_proprios & Fundo)
                return m_fundo;
            break;
        default:
            break;
        }
        return QTableWidgetItem::data(papel);
    }

    void setData(int papel, const QVariant& valor) override
    {
        switch (papel) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The flag is dropped before the base call, because the base announces the change and
            // whoever reads the cell then must get the new value. Display and edit text are one
            // value in a table item, so both roles drop it.
            m_proprios &= ~Texto;
            m_texto = QString();
            break;
        case Qt::ForegroundRole: m_proprios &= ~Frente; break;
        case Qt::BackgroundRole: m_proprios &= ~Fundo; break;
        default: break;
        }
        QTableWidgetItem::setData(papel, valor);
    }

    QTableWidgetItem* clone() const override
    {
        // Copies the base part alone, which knows nothing of the text and brushes kept here; the
        // loop writes them into the copy as ordinary values. The result is a plain item.
        auto* copia = new QTableWidgetItem(*this);
        for (const int papel : {int(Qt::DisplayRole), int(Qt::ForegroundRole), int(Qt::BackgroundRole)})
            if (const QVariant v = data(papel); v.isValid())
                copia->setData(papel, v);
        return copia;
    }

private:
    enum : unsigned char { Texto = 1, Frente = 2, Fundo = 4 };
    QString m_texto;
    QBrush m_frente, m_fundo;
    unsigned char m_proprios = 0;
};

// The caption row's size hint, measured from every caption, kept until a
// caption, the captions' number, the font or the style changes. The table
// asks it at each layout, and the header drops its own copy at changes the
// captions do not see (rows emptied and filled at each keystroke of a search),
// so it measured every caption again each time.
class CabecalhoGrade : public QHeaderView {
public:
    explicit CabecalhoGrade(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // An invalid size stands for "not measured yet", so resetting it makes the next sizeHint
        // measure again.
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { m_tamanho = QSize(); });
    }
    void setModel(QAbstractItemModel* modelo) override
    {
        // The old model must be let go first, or its later caption changes would still reset the
        // size kept for the new one.
        if (model())
            disconnect(model(), &QAbstractItemModel::headerDataChanged, this, nullptr);
        QHeaderView::setModel(modelo);
        m_tamanho = QSize();
        if (modelo)
            connect(modelo, &QAbstractItemModel::headerDataChanged, this, [this] { m_tamanho = QSize(); });
    }
    QSize sizeHint() const override
    {
        if (!m_tamanho.isValid())
            m_tamanho = QHeaderView::sizeHint();
        return m_tamanho;
    }

protected:
    void changeEvent(QEvent* e) override
    {
        // Font and style changes can reach the header itself or its viewport, so the same test
        // stands here and in viewportEvent.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_tamanho = QSize();
        QHeaderView::changeEvent(e);
    }
    bool viewportEvent(QEvent* e) override
    {
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            m_tamanho = QSize();
        return QHeaderView::viewportEvent(e);
    }

private:
    // Mutable because sizeHint is const and fills it on demand.
    mutable QSize m_tamanho;
};

// A font set again with the same values changes nothing: setFont would still
// send a font change through the grid, its headers and scroll bars and lay
// them out again (the search forms set the font at every keystroke).
void mudaFonte(Grade* g, const QFont& f, bool alturaDasLinhas)
{
    // Equal values are not enough: a font merely inherited from the parent could still change with
    // it. The attribute tells that the grid already has a font set on itself.
    if (f == g->font() && g->testAttribute(Qt::WA_SetFont))
        return;
    g->setFont(f);
    if (!alturaDasLinhas)
        return;
    // The text height plus 4 pixels, as in the constructor: a 16-pixel font gives 20-pixel rows.
    const int altura = QFontMetrics(f).height() + 4;
    if (g->verticalHeader()->defaultSectionSize() != altura)
        g->verticalHeader()->setDefaultSectionSize(altura);
}

} // namespace

// Starts with one table row and two columns. The alignment list must keep one entry for each
// column; 9 is the automatic alignment resolved in alinhamentoQt.
Grade::Grade(QWidget* parent)
    : QTableWidget(1, 2, parent)
    , m_alinhamentos(2, 9)
{
    auto* cabecalho = new CabecalhoGrade(this);
    // A header view made by hand does not react to clicks, unlike the one a table creates for
    // itself.
    cabecalho->setSectionsClickable(true);
    setHorizontalHeader(cabecalho);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    horizontalHeader()->setHighlightSections(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    setItemDelegate(new DelegadoGrade(this));
    // A column without a header item would show its number as caption; an empty item shows
    // nothing.
    for (int c = 0; c < columnCount(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem);
    connect(this, &QTableWidget::currentCellChanged, this, [this](int linha, int coluna, int, int) {
        // Skips the moves that sincronizaAtual makes itself, and the -1 the table reports when it
        // has no current cell, so the last position is kept.
        if (m_sincronizando || linha < 0 || coluna < 0)
            return;
        m_row = linha + m_fixedRows;
        m_col = coluna;
    });
}

// podeSerRows also admits the row just past the end, which is a valid place to insert but not to
// read.
void Grade::verificaLinha(int linha, bool podeSerRows) const
{
    if (linha < 0 || linha > Rows() || (linha == Rows() && !podeSerRows))
        throw Erro(tr("Valor de linha inválido: %1 (a grade tem %2 linhas).").arg(linha).arg(Rows()));
}

void Grade::verificaColuna(int coluna) const
{
    if (coluna < 0 || coluna >= Cols())
        throw Erro(tr("Valor de coluna inválido: %1 (a grade tem %2 colunas).").arg(coluna).arg(Cols()));
}

// Null when nothing was ever put in the cell; callers that read treat this as empty, and callers
// that write go through itemCriado.
QTableWidgetItem* Grade::itemDe(int linha, int coluna) const
{
    if (linha < m_fixedRows)
        return horizontalHeaderItem(coluna);
    return item(linha - m_fixedRows, coluna);
}

QTableWidgetItem* Grade::itemCriado(int linha, int coluna)
{
    if (QTableWidgetItem* i = itemDe(linha, coluna))
        return i;
    auto* novo = new QTableWidgetItem;
    if (linha < m_fixedRows)
        setHorizontalHeaderItem(coluna, novo);
    else
        setItem(linha - m_fixedRows, coluna, novo);
    return novo;
}

// The count includes the fixed row: with one fixed row, setRows(5) leaves 4 table rows. A position
// beyond the new end is pulled back to the last row.
void Grade::setRows(int linhas)
{
    if (linhas < m_fixedRows)
        throw Erro(tr("Valor de Rows inválido: %1.").arg(linhas));
    setRowCount(linhas - m_fixedRows);
    m_row = qBound(0, m_row, linhas - 1);
    sincronizaAtual();
}

void Grade::setCols(int colunas)
{
    if (colunas < 0)
        throw Erro(tr("Valor de Cols inválido: %1.").arg(colunas));
    const int antes = columnCount();
    setColumnCount(colunas);
    for (int c = antes; c < colunas; ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem);
    m_alinhamentos.resize(colunas);
    // resize fills new entries with 0, which means left and top, so they are set to automatic
    // here. Columns that already existed keep their alignment.
    for (int c = antes; c < colunas; ++c)
        m_alinhamentos[c] = 9;
    // The inner qMax keeps the upper bound at 0 or more when the grid has no columns.
    m_col = qBound(0, m_col, qMax(0, colunas - 1));
    sincronizaAtual();
}

// Moves the caption between the header and table row 0. The total row count stays the same, so
// m_row still names the same grid row: a caption and 3 rows become 4 table rows and no caption.
void Grade::setFixedRows(int linhas)
{
    if (linhas < 0 || linhas > 1 || linhas > Rows())
        throw Erro(tr("Valor de FixedRows inválido: %1.").arg(linhas));
    if (linhas == m_fixedRows)
        return;
    if (linhas == 0) {
        // The caption row becomes the first data row.
        insertRow(0);
        for (int c = 0; c < Cols(); ++c) {
            // Taking the item releases it from the header, which lets the table own it next; a
            // blank one takes its place.
            QTableWidgetItem* cabecalho = takeHorizontalHeaderItem(c);
            setHorizontalHeaderItem(c, new QTableWidgetItem);
            if (cabecalho)
                setItem(0, c, cabecalho);
        }
        horizontalHeader()->hide();
    } else {
        for (int c = 0; c < Cols(); ++c) {
            // The items are taken out before the row is removed, since removing it deletes the
            // items still in it.
            QTableWidgetItem* primeiro = takeItem(0, c);
            setHorizontalHeaderItem(c, primeiro ? primeiro : new QTableWidgetItem);
        }
        removeRow(0);
        horizontalHeader()->show();
    }
    m_fixedRows = linhas;
    sincronizaAtual();
}

void Grade::setFixedCols(int colunas)
{
    if (colunas < 0 || colunas > Cols())
        throw Erro(tr("Valor de FixedCols inválido: %1.").arg(colunas));
    m_fixedCols = colunas;
    // The delegate reads the number while painting, so a repaint is enough to show the change.
    viewport()->update();
}

QString Grade::TextMatrix(int linha, int coluna) const
{
    verificaLinha(linha);
    verificaColuna(coluna);
    const QTableWidgetItem* i = itemDe(linha, coluna);
    return i ? i->text() : QString();
}

void Grade::setTextMatrix(int linha, int coluna, const QString& texto)
{
    verificaLinha(linha);
    verificaColuna(coluna);
    // The same text again changes nothing; written, a caption would make the
    // header measure all its captions again.
    const QTableWidgetItem* i = itemDe(linha, coluna);
    if (i && i->text() == texto)
        return;
    itemCriado(linha, coluna)->setText(texto);
}

// The fixed row is accepted. The table cannot select it, so its own current cell stays put, but
// the Cell methods then work on that caption.
void Grade::setRow(int linha)
{
    verificaLinha(linha);
    m_row = linha;
    sincronizaAtual();
}

void Grade::setCol(int coluna)
{
    verificaColuna(coluna);
    m_col = coluna;
    sincronizaAtual();
}

int Grade::RowSel() const { return m_row; }

// Gives -1 for an event that is not a mouse event and for a click below the last row; otherwise
// the grid's row number, fixed row included.
int Grade::LinhaDoClique(const QEvent* ev) const
{
    const auto* m = dynamic_cast<const QMouseEvent*>(ev);
    if (!m)
        return -1;
    const QModelIndex indice = indexAt(m->position().toPoint());
    return indice.isValid() ? indice.row() + m_fixedRows : -1;
}

void Grade::sincronizaAtual()
{
    // Held back while the redraw is off, so a fill does not move the table's current cell at each
    // inserted row.
    if (!m_redraw)
        return;
    const int linha = m_row - m_fixedRows;
    if (linha < 0 || linha >= rowCount() || m_col < 0 || m_col >= columnCount())
        return;
    if (currentRow() == linha && currentColumn() == m_col)
        return;
    // setCurrentCell emits currentCellChanged at once; the flag stops the constructor's handler
    // from writing the position back.
    m_sincronizando = true;
    setCurrentCell(linha, m_col);
    m_sincronizando = false;
}

// Splits the text at tabs into at most Cols() cells. With 3 columns, "a\tb" fills two cells and
// leaves the third empty, while "a\tb\tc\td" loses the "d".
void Grade::AddItem(const QString& texto, int indice)
{
    QStringList celulas;
    celulas.reserve(Cols());
    qsizetype inicio = 0;
    while (celulas.size() < Cols()) {
        const qsizetype fim = texto.indexOf(u'\t', inicio);
        celulas.append(texto.mid(inicio, (fim < 0 ? texto.size() : fim) - inicio));
        if (fim < 0)
            break;
        inicio = fim + 1;
    }
    adicionaCelulas(celulas, indice);
}

void Grade::adicionaCelulas(const QStringList& celulas, int indice)
{
    // An index equal to Rows() appends at the end; one inside the fixed row is refused.
    if (indice < m_fixedRows || indice > Rows())
        throw Erro(tr("Valor de linha inválido: %1 (a grade tem %2 linhas).").arg(indice).arg(Rows()));
    const int linha = indice - m_fixedRows;
    insertRow(linha);
    {
        // The new row is laid out and painted from the model after the
        // insertion; one change signal per cell would only repeat that.
        const QSignalBlocker bloqueio(model());
        const int n = qMin(int(celulas.size()), Cols());
        for (int c = 0; c < n; ++c)
            if (!celulas[c].isEmpty())
                setItem(linha, c, new CelulaDaGrade(celulas[c], nullptr, nullptr));
    }
    // With the model's signals blocked the view heard nothing of the new texts, so the repaint is
    // asked for here, unless the redraw is off and setRedraw will do it.
    if (m_redraw)
        viewport()->update();
    sincronizaAtual();
}

void Grade::adicionaLinhas(int quantas, int indice, const std::function<void(int linha, QStringList& celulas)>& preenche)
{
    adicionaLinhas(quantas, indice, preenche, {});
}

void Grade::adicionaLinhas(int quantas, int indice, const std::function<void(int linha, QStringList& celulas)>& preenche,
                           const std::function<int(int linha)>& corTexto)
{
    // An empty function must not be wrapped, as calling it would throw; passing none leaves the
    // cells uncoloured.
    if (!corTexto) {
        adicionaLinhasPintadas(quantas, indice, preenche, {});
        return;
    }
    // The colour covers the whole row, up to column Cols() - 1, and sets no background. Holding
    // corTexto by reference is fine because the lambda is not kept after this call.
    adicionaLinhasPintadas(quantas, indice, preenche,
                           [this, &corTexto](int l) { return CoresDaLinha {Cols() - 1, corTexto(l), std::nullopt}; });
}

// Both callbacks receive the row's place within the batch, counted from 0, not its grid row.
// preenche is called once per row, in order, and before cores for the same row.
void Grade::adicionaLinhasPintadas(int quantas, int indice,
                                   const std::function<void(int linha, QStringList& celulas)>& preenche,
                                   const std::function<CoresDaLinha(int linha)>& cores)
{
    if (quantas <= 0)
        return;
    if (indice < m_fixedRows || indice > Rows())
        throw Erro(tr("Valor de linha inválido: %1 (a grade tem %2 linhas).").arg(indice).arg(Rows()));
    const int primeira = indice - m_fixedRows;
    // One insertion for the whole batch, so the view is told once and not once per row.
    model()->insertRows(primeira, quantas);
    {
        const QSignalBlocker bloqueio(model());
        const int colunas = Cols();
        QStringList celulas;
        // The brushes of the row's colours, shared by every cell painted in them.
        CoresDaLinha coresAtuais;
        QBrush frente, fundo;
        bool primeiraPintura = true;
        for (int l = 0; l < quantas; ++l) {
            // Empties the list but keeps its memory for the next row.
            celulas.resize(0);
            preenche(l, celulas);
            const int n = qMin(int(celulas.size()), colunas);
            const CoresDaLinha pintura = cores ? cores(l) : CoresDaLinha {};
            // Turns the last painted column into a count clipped to the grid: 2 gives 3 columns,
            // or 2 if the grid has just two, and -1 gives none.
            const int pintadas = qMax(0, qMin(pintura.ultimaColuna + 1, colunas));
            // Brushes are rebuilt when the colours differ from those of the last painted row, so a
            // run of equal rows shares them. primeiraPintura is needed because the first row's
            // colours could equal the initial values while no brush has been made yet.
            if (pintadas > 0
                && (primeiraPintura || pintura.corTexto != coresAtuais.corTexto
                    || pintura.corFundo != coresAtuais.corFundo)) {
                frente = QBrush(CorDoNumero(pintura.corTexto));
                fundo = pintura.corFundo ? QBrush(CorDoNumero(*pintura.corFundo)) : QBrush();
                coresAtuais = pintura;
                primeiraPintura = false;
            }
            // Null, not an empty brush, when the row has no background: the cell then reports
            // none, and a fixed column keeps its caption colour.
            const QBrush* fundoDaLinha = pintura.corFundo ? &fundo : nullptr;
            const QString vazio;
            // Painted columns get an item even where the text is empty or the list too short,
            // since the item carries the colour. Past them, empty cells are skipped.
            for (int c = 0; c < pintadas; ++c)
                setItem(primeira + l, c, new CelulaDaGrade(c < n ? celulas[c] : vazio, &frente, fundoDaLinha));
            for (int c = pintadas; c < n; ++c)
                if (!celulas[c].isEmpty())
                    setItem(primeira + l, c, new CelulaDaGrade(celulas[c], nullptr, nullptr));
        }
    }
    if (m_redraw)
        viewport()->update();
    sincronizaAtual();
}

void Grade::RemoveItem(int indice)
{
    verificaLinha(indice);
    if (indice < m_fixedRows)
        throw Erro(tr("Não é possível remover uma linha fixa."));
    // At least one row that is not fixed must stay in the grid.
    if (rowCount() <= 1)
        throw Erro(tr("Não é possível remover a última linha não fixa."));
    removeRow(indice - m_fixedRows);
    // Matters when the position was on the last row: with 4 rows and m_row at 3, removal leaves 3
    // rows and m_row becomes 2.
    m_row = qBound(0, m_row, Rows() - 1);
    sincronizaAtual();
}

// Empties texts, colours and captions but keeps the number of rows and columns. clearContents does
// not touch the header, so its items are replaced one by one.
void Grade::Clear()
{
    clearContents();
    for (int c = 0; c < Cols(); ++c)
        setHorizontalHeaderItem(c, new QTableWidgetItem);
}

int Grade::ColWidth(int coluna) const
{
    verificaColuna(coluna);
    return PixelsParaTwips(columnWidth(coluna), this);
}

void Grade::setColWidth(int coluna, int twips)
{
    verificaColuna(coluna);
    // A negative width asks for the header's default column width.
    setColumnWidth(coluna, twips < 0 ? horizontalHeader()->defaultSectionSize() : TwipsParaPixels(twips, this));
}

int Grade::ColAlignment(int coluna) const
{
    verificaColuna(coluna);
    return m_alinhamentos[coluna];
}

void Grade::setColAlignment(int coluna, int alinhamento)
{
    verificaColuna(coluna);
    if (alinhamento < 0 || alinhamento > 9)
        throw Erro(tr("Valor de alinhamento inválido: %1.").arg(alinhamento));
    m_alinhamentos[coluna] = alinhamento;
    viewport()->update();
}

// For 0 to 8 the quotient by 3 picks the horizontal side and the remainder the vertical: 4 gives 1
// and 1, centred both ways; 7 gives 2 and 1, right and middle. Automatic puts text readable as a
// number on the right and other text on the left. A column outside the list counts as automatic.
Qt::Alignment Grade::alinhamentoQt(int coluna, const QString& texto) const
{
    const int a = (coluna >= 0 && coluna < m_alinhamentos.size()) ? m_alinhamentos[coluna] : 9;
    if (a == 9)
        return Qt::AlignVCenter | (LeNumeroTelaOuSql(texto) ? Qt::AlignRight : Qt::AlignLeft);
    static const Qt::Alignment horizontais[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment verticais[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontais[a / 3] | verticais[a % 3];
}

// -1 means the cell has no text colour of its own, as when it has no item.
int Grade::CellForeColor() const
{
    const QTableWidgetItem* i = itemDe(m_row, m_col);
    const QVariant v = i ? i->data(Qt::ForegroundRole) : QVariant();
    return v.isValid() ? NumeroDaCor(v.value<QBrush>().color()) : -1;
}

// Acts on the cell at m_row and m_col, so setRow and setCol must come first. The item is created
// if needed, so an empty cell can hold a colour.
void Grade::setCellForeColor(int cor)
{
    verificaLinha(m_row);
    verificaColuna(m_col);
    itemCriado(m_row, m_col)->setForeground(CorDoNumero(cor));
}

int Grade::CellBackColor() const
{
    const QTableWidgetItem* i = itemDe(m_row, m_col);
    const QVariant v = i ? i->data(Qt::BackgroundRole) : QVariant();
    return v.isValid() ? NumeroDaCor(v.value<QBrush>().color()) : -1;
}

void Grade::setCellBackColor(int cor)
{
    verificaLinha(m_row);
    verificaColuna(m_col);
    itemCriado(m_row, m_col)->setBackground(CorDoNumero(cor));
}

bool Grade::CellFontBold() const
{
    const QTableWidgetItem* i = itemDe(m_row, m_col);
    // Falls back to the grid's font when the cell was given none.
    return i && i->data(Qt::FontRole).isValid() ? i->font().bold() : font().bold();
}

void Grade::setCellFontBold(bool negrito)
{
    verificaLinha(m_row);
    verificaColuna(m_col);
    QTableWidgetItem* i = itemCriado(m_row, m_col);
    // A cell without a font of its own draws in the grid's.
    QFont f = i->data(Qt::FontRole).isValid() ? i->font() : font();
    f.setBold(negrito);
    i->setFont(f);
}

void Grade::setRedraw(bool ligado)
{
    // Only the cells wait to be drawn. Disabling the updates of the whole
    // grid would draw its headers and scroll bars again, all of them, when it
    // is switched back on (at every keystroke of a search); they draw
    // themselves when they change.
    m_redraw = ligado;
    viewport()->setUpdatesEnabled(ligado);
    if (ligado) {
        // Brings the table to the position reached while the redraw was off, in one move, before
        // the cells are painted.
        sincronizaAtual();
        viewport()->update();
    }
}

void Grade::setFontName(const QString& nome)
{
    QFont f = font();
    f.setFamily(nome);
    mudaFonte(this, f, true);
}

void Grade::setFontSize(int pontos)
{
    QFont f = font();
    // Zero or a negative size keeps the present one, since Qt accepts only sizes above zero.
    if (pontos > 0)
        f.setPointSize(pontos);
    mudaFonte(this, f, true);
}

void Grade::setFontBold(bool negrito)
{
    QFont f = font();
    f.setBold(negrito);
    // Weight alone does not change the row height, so the rows are left as they are.
    mudaFonte(this, f, false);
}

// Fixes the minimum and the maximum together, so a layout cannot stretch or shrink the grid.
void Grade::setLarguraTwips(int twips) { setFixedWidth(TwipsParaPixels(twips, this)); }

void Grade::keyPressEvent(QKeyEvent* e)
{
    int codigo = codigoDaTecla(e);
    // Keys without a code go to the table's usual handling. The others are announced through
    // KeyPress and skip that handling, so a typed letter does not start the table's own search by
    // keyboard.
    if (codigo == 0) {
        QTableWidget::keyPressEvent(e);
        return;
    }
    emit KeyPress(&codigo);
    if (e->key() == Qt::Key_Escape)
        e->ignore();   // the form's own Esc handling still sees it
    else
        e->accept();
}

void Grade::wheelEvent(QWheelEvent* e)
{
    const int dy = e->angleDelta().y();
    // A sideways turn has no vertical part and is left to the table, as is everything when
    // scrolling by line is off.
    if (!m_rolagemPorLinha || dy == 0) {
        QTableWidget::wheelEvent(e);
        return;
    }
    // Moves one step per wheel event whatever the size of the turn; with per-item scrolling a step
    // is one row. A negative turn goes down the list.
    verticalScrollBar()->triggerAction(dy < 0 ? QAbstractSlider::SliderSingleStepAdd
                                              : QAbstractSlider::SliderSingleStepSub);
    e->accept();
}

} // namespace core

/*
 * Sets up, fills, colours and edits grids through free functions that share state held in
 * function-local statics. Columns are gathered one call at a time and applied to a grid together;
 * the same list then gathers the cells of each row until the row is inserted. A second list holds
 * field and format pairs until a record set is loaded, and three text lists feed the flat layout.
 * Other functions find columns by caption, colour rows by moving the current cell along them, and
 * apply key codes to the current cell.
 */
#include "modgrade.h"

#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "grade.h"
#include "core/registros.h"
#include "twips.h"

#include <QPointer>
#include <QTableWidgetItem>
#include <QVector>

namespace core {

namespace {

// contador alone marks what is in use. The lists are not shortened when it goes back to 0, so
// entries of an earlier header or row stay beyond it until they are overwritten.
struct ListaColunas {
    QStringList textos;        // captions at 0..n-1, then the cells of a row at 1..n
    QVector<int> larguras;
    QStringList alinhamentos;
    int contador = 0;

    // Pads with empty strings first, so a position past the end is valid: on an empty list,
    // position 1 leaves "" at 0 and the text at 1.
    void guarda(int posicao, const QString& texto)
    {
        while (textos.size() <= posicao)
            textos.append(QString());
        textos[posicao] = texto;
    }
};

// Bind the result to a reference; changes made to a copy would not reach the next call.
ListaColunas& colunas()
{
    static ListaColunas lista;
    return lista;
}

struct ParCarga {
    QString campo;
    QString formato;
};

// The order of the pairs becomes the order of the cells in each loaded row.
QVector<ParCarga>& carga()
{
    static QVector<ParCarga> lista;
    return lista;
}

// A QPointer turns null when its grid is destroyed, so a later focus change does not reach a
// deleted widget.
QPointer<Grade>& gradeRolando()
{
    static QPointer<Grade> grade;
    return grade;
}

// Blanks around the integer are accepted, nothing else: " 1200 " gives 1200, while "" and "12,5"
// throw. oQue only names the value in the message.
int numeroDoTexto(const QString& texto, const char* oQue)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw ErroConversao(QObject::tr("Tipo incompatível: %1 \"%2\".").arg(QString::fromLatin1(oQue), texto));
    return n;
}

// Applies the gathered columns to the grid, then zeroes the counter so that the shared list can
// take row cells. A null largura leaves FixedCols and the grid's width alone; a pointer is used so
// that every number stays a usable width.
void montaComum(Grade* grade, const QString& fonte, int tamanho, const int* largura)
{
    ListaColunas& l = colunas();
    // As Clear, then Rows 2, without resetting the grid's model (a reset lays
    // out and measures the whole grid and its headers again, at every
    // keystroke of a search): the cells of the rows that stay are emptied, the
    // others go with their rows. With no current cell meanwhile, as after a
    // reset, the grid enters its first cell again (currentCellChanged) once
    // its rows are empty, as it always did.
    const int ficam = qMin(grade->rowCount(), 2 - grade->FixedRows());
    // With one fixed row at most 2 - 1 = 1 row is emptied here. takeItem hands the item over to
    // the caller, hence the delete.
    for (int r = 0; r < ficam; ++r)
        for (int c = 0; c < grade->columnCount(); ++c)
            if (grade->item(r, c))
                delete grade->takeItem(r, c);
    grade->setCurrentCell(-1, -1);
    grade->setRows(2);
    // A caption about to be written again keeps its text meanwhile.
    for (int c = 0; c < grade->columnCount(); ++c) {
        QTableWidgetItem* legenda = grade->horizontalHeaderItem(c);
        if (!legenda)
            continue;
        // An invalid QVariant removes the colour; a role that holds none is skipped to spare a
        // change notification.
        for (const int papel : {int(Qt::BackgroundRole), int(Qt::ForegroundRole)})
            if (legenda->data(papel).isValid())
                legenda->setData(papel, QVariant());
        // Going from five columns to three blanks captions 3 and 4 only.
        if (c >= l.contador)
            legenda->setText(QString());
    }
    grade->setFontName(fonte);
    grade->setFontSize(tamanho);
    grade->setFontBold(false);
    if (largura) {
        grade->setFixedCols(0);
        grade->setLarguraTwips(*largura);
    }
    const int n = l.contador;
    grade->setCols(n);
    for (int i = 0; i < n; ++i) {
        grade->setTextMatrix(0, i, l.textos.value(i));
        grade->setColWidth(i, l.larguras.value(i));
        // Only an exact "E" gives 0; "e" or an empty code gives 1.
        grade->setColAlignment(i, l.alinhamentos.value(i) == QLatin1String("E") ? 0 : 1);
    }
    l.contador = 0;
}

// The colour setters take no row or column, so the current cell is moved through 0 to ultimaColuna
// and the caller's position is lost. A null corFundo leaves backgrounds untouched; fundoPrimeiro
// only swaps the order of the two colour calls.
void pintaCelulas(int linha, Grade* grade, int ultimaColuna, const int* corFundo, int corTexto,
                  bool fundoPrimeiro, bool terminaNaColunaZero)
{
    grade->setRow(linha);
    for (int c = 0; c <= ultimaColuna; ++c) {
        grade->setCol(c);
        if (corFundo && fundoPrimeiro)
            grade->setCellBackColor(*corFundo);
        grade->setCellForeColor(corTexto);
        if (corFundo && !fundoPrimeiro)
            grade->setCellBackColor(*corFundo);
    }
    if (terminaNaColunaZero)
        grade->setCol(0);
}

bool ehControle(int codigo) { return codigo < 32 || codigo == 127; }

// The cell text of one load pair, or nothing for an unknown format.
std::optional<QString> textoDaCarga(const QVariant& valor, const QString& formato)
{
    if (formato.isEmpty())
        return NuloParaVazio(valor);
    // The comparison is case-sensitive; CarregaGridRecordset upper-cases the format beforehand.
    if (formato == QLatin1String("VALOR2CASAS") || formato == QLatin1String("VALOR3CASAS")) {
        const int casas = formato == QLatin1String("VALOR2CASAS") ? 2 : 3;
        // A number is taken by its value (the same as its text read back, without the round trip); a
        // text as the grid reads texts.
        const bool texto = valor.typeId() == QMetaType::QString || valor.typeId() == QMetaType::QByteArray;
        // a double written from its own digits, the same text as through the decimal type
        if (valor.typeId() == QMetaType::Double)
            return Decimal::formataDouble(valor.toDouble(), casas);
        // When no number can be read, a default Decimal is formatted instead, so the cell still
        // exists and later cells keep their columns.
        const auto n = texto ? LeNumeroTelaOuSql(ValorOuPadrao(valor, QStringLiteral("0"))) : NumeroDoValor(valor);
        return n.value_or(Decimal()).formata(casas);
    }
    if (formato == QLatin1String("PM"))
        return NomeProprio(ValorOuPadrao(valor, QStringLiteral("0")));
    // Unlike an empty text, nullopt makes the caller append no cell, so the cells of later pairs
    // move one column to the left.
    return std::nullopt;
}

} // namespace

// The counter before the call is the column's index in all three lists: the second call writes at
// 1 and leaves contador at 2.
void DefineColunaGrid(const QString& titulo, int largura, const QString& alinhamento)
{
    ListaColunas& l = colunas();
    const int i = l.contador;
    l.guarda(i, titulo);
    if (l.larguras.size() <= i)
        l.larguras.resize(i + 1);
    l.larguras[i] = largura;
    while (l.alinhamentos.size() <= i)
        l.alinhamentos.append(QString());
    l.alinhamentos[i] = alinhamento;
    ++l.contador;
}

void MontaCabecalhoGrid(Grade* grade, const QString& fonte, int tamanho)
{
    montaComum(grade, fonte, tamanho, nullptr);
}

void MontaCabecalhoGridLargura(Grade* grade, const QString& fonte, int tamanho, int largura)
{
    montaComum(grade, fonte, tamanho, &largura);
}

void AdicionaCelulaGrid(const QString& texto)
{
    ListaColunas& l = colunas();
    // Incremented before storing, so the first cell goes to index 1, where AdicionaLinhaGrid
    // starts reading.
    ++l.contador;
    QString limpo = texto;
    // AdicionaLinhaGrid joins cells with tabs, so a tab inside the text would be taken for a cell
    // boundary.
    l.guarda(l.contador, limpo.remove(u'\t'));
}

// Empty cells keep their place: "A", "" and "C" are joined with two tabs between A and C. With no
// cells gathered, an empty text is still passed to AddItem.
void AdicionaLinhaGrid(Grade* grade, int indice)
{
    ListaColunas& l = colunas();
    QString linha;
    for (int i = 1; i <= l.contador; ++i) {
        if (i > 1)
            linha += u'\t';
        linha += l.textos.value(i);
    }
    l.contador = 0;
    grade->AddItem(linha, indice);
}

// The contents stay after a layout is built, until a caller replaces them or reiniciaListasGrade
// runs.
QStringList& GRID_TITULOS()
{
    static QStringList v;
    return v;
}

QStringList& GRID_LARGURAS()
{
    static QStringList v;
    return v;
}

QStringList& GRID_ALINHAMENTOS()
{
    static QStringList v;
    return v;
}

// The lists are checked column by column while the grid is being laid out. With three columns
// asked for and two captions, columns 0 and 1 are already set when column 2 throws.
void MontaGridPlano(Grade* grade, int ncolunas, const QString& fonte, int tamanho)
{
    grade->setRows(2);
    grade->setFixedRows(1);
    grade->setFixedCols(0);
    grade->setFontName(fonte);
    grade->setFontSize(tamanho);
    grade->setCols(ncolunas);
    grade->Clear();
    for (int i = 0; i < ncolunas; ++i) {
        if (i >= GRID_TITULOS().size() || i >= GRID_LARGURAS().size() || i >= GRID_ALINHAMENTOS().size())
            throw Erro(QObject::tr("Subscrito fora do intervalo: coluna %1 da grade plana.").arg(i));
        grade->setColWidth(i, numeroDoTexto(GRID_LARGURAS()[i], "largura"));
        grade->setTextMatrix(0, i, GRID_TITULOS()[i]);
        grade->setColAlignment(i, numeroDoTexto(GRID_ALINHAMENTOS()[i], "alinhamento"));
    }
}

// The index is returned as text so that "" can mean no match while "0" remains a real column.
QString ColunaPorTitulo(const Grade* grade, const QString& titulo)
{
    const QString procurado = maiusculas(titulo);
    for (int c = 0; c < grade->Cols(); ++c)
        if (maiusculas(grade->TextMatrix(0, c)) == procurado)
            return QString::number(c);
    return {};
}

QString CelulaPorTitulo(const Grade* grade, int linha, const QString& titulo)
{
    const QString coluna = ColunaPorTitulo(grade, titulo);
    // toInt would turn "" into 0, the first column, so a missing caption has to leave here.
    if (coluna.isEmpty())
        return {};
    return grade->TextMatrix(linha, coluna.toInt());
}

void PoeCelulaPorTitulo(Grade* grade, int linha, const QString& titulo, const QString& texto)
{
    const QString coluna = ColunaPorTitulo(grade, titulo);
    if (!coluna.isEmpty())
        grade->setTextMatrix(linha, coluna.toInt(), texto);
}

void PintaLinhaGrid(Grade* grade, int linha, int corTexto)
{
    pintaCelulas(linha, grade, grade->Cols() - 1, nullptr, corTexto, false, false);
}

void PintaLinhaGrid2(int linha, Grade* grade, int ultimaColuna, int, int corTexto)
{
    pintaCelulas(linha, grade, ultimaColuna, nullptr, corTexto, false, false);
}

void PintaLinhaGrid3(int linha, Grade* grade, int ultimaColuna, int, int corTexto)
{
    pintaCelulas(linha, grade, ultimaColuna, nullptr, corTexto, false, true);
}

void PintaLinhaGridFundo(int linha, Grade* grade, int ultimaColuna, int corFundo, int corTexto)
{
    pintaCelulas(linha, grade, ultimaColuna, &corFundo, corTexto, false, true);
}

void PintaLinhaGridFundo2(int linha, Grade* grade, int ultimaColuna, int corFundo, int corTexto)
{
    pintaCelulas(linha, grade, ultimaColuna, &corFundo, corTexto, true, false);
}

void PintaGridBranco(int linha, Grade* grade, int ultimaColuna, int corFundo, int corTexto)
{
    const int branco = CorRGB(255, 255, 255);
    const int preto = CorRGB(0, 0, 0);
    // With Rows() at 5 this repaints rows 1 to 3, wiping any earlier highlight. The chosen row is
    // painted afterwards so that its colours win, and the current cell ends on it.
    for (int r = 1; r <= grade->Rows() - 2; ++r)
        pintaCelulas(r, grade, ultimaColuna, &branco, preto, true, false);
    pintaCelulas(linha, grade, ultimaColuna, &corFundo, corTexto, true, false);
}

void DigitaNaGrid(Grade* grade, int codigo)
{
    const bool ultimaLinha = grade->Row() == grade->Rows() - 1;
    if (codigo == 8) {
        const QString t = grade->Text();
        if (!t.isEmpty())
            grade->setText(t.left(t.size() - 1));
    } else if (codigo == 13) {
        // With 4 columns and 6 rows, Enter in row 2, column 3 goes to row 3, column 0; in row 5,
        // column 3 it stays.
        if (grade->Col() == grade->Cols() - 1) {
            if (!ultimaLinha) {
                grade->setRow(grade->Row() + 1);
                grade->setCol(0);
            }
        } else {
            grade->setCol(grade->Col() + 1);
        }
    } else if (!ultimaLinha && !ehControle(codigo)) {
        grade->setText(grade->Text() + QChar(codigo));
    }
}

// Enter appends the character of code 13 itself; other control codes, such as 9 or 27, do nothing.
void DigitaNaCelula(Grade* grade, int codigo)
{
    if (codigo == 8) {
        const QString t = grade->Text();
        if (!t.isEmpty())
            grade->setText(t.left(t.size() - 1));
    } else if (codigo == 13 || !ehControle(codigo)) {
        grade->setText(grade->Text() + QChar(codigo));
    }
}

void AlternaMarcaCelula(Grade* grade, int coluna)
{
    const int linha = grade->Row();
    grade->setTextMatrix(linha, coluna,
                         grade->TextMatrix(linha, coluna) == QLatin1String("X") ? QString() : QStringLiteral("X"));
}

void DefineColunaCarga(const QString& campo, const QString& formato) { carga().append({campo, formato}); }

// Field names are resolved to indices once, before any row is added, so an unknown field throws
// with the grid still unchanged.
void CarregaGridRecordset(Grade* grade, Registros& registros)
{
    struct Coluna {
        int indice;
        QString formato;
    };
    QVector<Coluna> plano;
    for (const ParCarga& p : carga()) {
        const int i = registros.indiceColuna(p.campo);
        if (i < 0) {
            // Emptied before the throw, or these pairs would be added to those of the next load.
            carga().clear();
            throw Erro(QObject::tr("Campo %1 inexistente no conjunto de registros.").arg(p.campo));
        }
        plano.append({i, maiusculas(p.formato)});
    }
    // The earlier state is put back at the end, so a caller that had already turned redrawing off
    // keeps it off.
    const bool redesenhava = grade->Redraw();
    grade->setRedraw(false);
    // the rows into the grid at once, where adding them one by one before the
    // last row puts them
    const int quantas = registros.quantidade() - registros.posicao();
    // If quantidade() is 10 and posicao() is 3, 7 rows are requested. The callback reads the
    // current record and then advances, so it relies on running once per row, in order.
    grade->adicionaLinhas(quantas, grade->Rows() - 1, [&](int, QStringList& celulas) {
        for (const Coluna& c : plano)
            if (auto texto = textoDaCarga(registros.campo(c.indice), c.formato))
                celulas.append(texto->remove(u'\t'));
        registros.proximo();
    });
    carga().clear();
    grade->setRedraw(redesenhava);
}

// A null grid switches the previous one off and leaves none remembered.
void AtivaRolagemGrid(Grade* grade)
{
    QPointer<Grade>& atual = gradeRolando();
    if (atual && atual != grade)
        atual->setRolagemPorLinha(false);
    atual = grade;
    if (grade)
        grade->setRolagemPorLinha(true);
}

void RestauraRolagemGrid(Grade* grade)
{
    QPointer<Grade>& atual = gradeRolando();
    // If another grid was activated first, a late focus-out from the old one must not switch the
    // new one off.
    if (!atual || atual != grade)
        return;
    atual->setRolagemPorLinha(false);
    atual = nullptr;
}

void reiniciaListasGrade()
{
    colunas() = ListaColunas();
    carga().clear();
    GRID_TITULOS().clear();
    GRID_LARGURAS().clear();
    GRID_ALINHAMENTOS().clear();
}

// Here colunas is the parameter, not the shared list. The three lists are replaced whole and have
// equal lengths, so the range check in MontaGridPlano cannot fail. Each titulo must be
// null-terminated, as fromUtf16 gets no length.
void MontaGradeDeColunas(Grade* grade, std::initializer_list<ColunaGrade> colunas, const QString& fonte, int tamanho)
{
    QStringList titulos, larguras, alinhamentos;
    for (const ColunaGrade& c : colunas) {
        titulos << QString::fromUtf16(c.titulo);
        larguras << QString::number(c.largura);
        alinhamentos << QString::number(c.alinhamento);
    }
    GRID_TITULOS() = titulos;
    GRID_LARGURAS() = larguras;
    GRID_ALINHAMENTOS() = alinhamentos;
    grade->Clear();
    MontaGridPlano(grade, int(titulos.size()), fonte, tamanho);
}

} // namespace core

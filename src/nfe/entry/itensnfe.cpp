/*
 * Keeps the item lines of a note as rows of text cells addressed by column caption, and copies
 * them from and to a grid. One constant table gives the captions, the widths and the cell order,
 * and a hash built from it on first use turns a caption into a cell index. Both copies match grid
 * columns by the captions in grid row 0, so the grid may order its columns differently or lack
 * some.
 */
#include "itensnfe.h"

#include "widgets/grade.h"

#include <QHash>

namespace nfe::entry {
namespace {

struct Coluna {
    const char* titulo;
    int largura;
};

// The position here is the cell index in every stored row, so a caller that passes a ready list of
// cells must follow this order.
const Coluna COLUNAS_ITENS[ItensNFe::COLUNAS] = {
    {"ITEM", 700},
    {"CÓDIGO.", 1500},
    {"DESCRICAO", 4650},
    {"VAL.UNIT.", 1200},
    {"QTD", 700},
    {"VAL.TOTAL", 1200},
    {"NÃO COMPÕE TOTAL", 2000},
    {"CFOP", 1000},
    {"NCM", 1200},
    {"CST", 1000},
    {"ALIQUOTA APLICAVEL", 1200},
    {"CREDITO ICMS", 1200},
    {"MOTIVO DESONERAÇÃO", 3000},
    {"MODAL. ICMS", 3000},
    {"RED. BC ICMS", 1200},
    {"ALIQ. ICMS", 1200},
    {"BC ICMS", 1200},
    {"VAL. ICMS", 1200},
    {"BC ICMS ST RETIDO", 1200},
    {"ICMS ST RETIDO", 1200},
    {"MODAL. ICMS ST", 3000},
    {"RED. BC ICMS ST", 1200},
    {"MARG. VALOR ADIC", 1200},
    {"ALIQ. ICMS ST", 1200},
    {"BC ICMS ST", 1200},
    {"VAL. ICMS ST", 1200},
    {"SEGURO", 1200},
    {"FRETE", 1200},
    {"DESCONTO", 1200},
    {"OUTRAS DESPESAS", 1200},
    {"TIPO", 2000},
    {"TRIB.", 2000},
    {"CST IPI", 2000},
    {"TIPO IPI", 2000},
    {"BC IPI/QTD IPI", 2000},
    {"ALIQ. IPI/VAL. UNI.", 2000},
    {"TOTAL IPI", 2000},
    {"CST PIS", 2000},
    {"TIPO PIS", 2000},
    {"BC PIS/QTD PIS", 2000},
    {"ALIQ. PIS/VAL. UNI.", 2000},
    {"TOTAL PIS", 2000},
    {"CST COFINS", 2000},
    {"TIPO COFINS", 2000},
    {"BC COFINS/QTD COFINS", 2000},
    {"ALIQ. COFINS/VAL. UNI.", 2000},
    {"TOTAL COFINS", 2000},
    {"BC ISSQN", 2000},
    {"ALIQ. ISSQN", 2000},
    {"TOTAL ISSQN", 2000},
    {"MUNICIPIO ISSQN", 2000},
    {"SERVICO ISSQN", 2000},
    {"ISS ISSQN", 2000},
    {"INCENTIVO ISSQN", 2000},
    {"VAL. APROX. TRIB.", 2000},
    {"INF.ADICIONAL", 2000},
    {"CODIGO ANP", 2000},
    {"UF COMBUSTIVEL", 2000},
    {"CODIGO ARMA", 2000},
    {"ZERA TRIB", 1200},
};

// Keys are upper-cased here and again at lookup, so captions match whatever their case. With a
// repeated caption the later position would replace the earlier one.
const QHash<QString, int>& posicoes()
{
    static const QHash<QString, int> p = [] {
        QHash<QString, int> h;
        const QStringList& t = ItensNFe::titulos();
        for (int i = 0; i < t.size(); ++i)
            h.insert(t[i].toUpper(), i);
        return h;
    }();
    return p;
}

} // namespace

const QStringList& ItensNFe::titulos()
{
    static const QStringList t = [] {
        QStringList l;
        for (const Coluna& c : COLUNAS_ITENS)
            l << QString::fromUtf8(c.titulo);
        return l;
    }();
    return t;
}

const QVector<int>& ItensNFe::larguras()
{
    static const QVector<int> l = [] {
        QVector<int> v;
        for (const Coluna& c : COLUNAS_ITENS)
            v << c.largura;
        return v;
    }();
    return l;
}

int ItensNFe::coluna(const QString& titulo) { return posicoes().value(titulo.toUpper(), -1); }

// An unknown caption or an item out of range gives an empty string, the same as an empty cell.
// Items count from 0.
QString ItensNFe::celula(int item, const QString& titulo) const
{
    const int c = coluna(titulo);
    if (c < 0 || item < 0 || item >= m_linhas.size())
        return {};
    return m_linhas[item][c];
}

void ItensNFe::setCelula(int item, const QString& titulo, const QString& texto)
{
    const int c = coluna(titulo);
    if (c < 0 || item < 0 || item >= m_linhas.size())
        return;
    m_linhas[item][c] = texto;
}

// Starts with COLUNAS empty strings; since each row has that length, a valid caption index needs
// no further check against the row.
int ItensNFe::adiciona()
{
    m_linhas.append(QStringList(COLUNAS));
    return int(m_linhas.size()) - 1;
}

int ItensNFe::adiciona(QStringList celulas)
{
    // A short list is padded with empty cells and a long one is cut, which keeps the row length
    // fixed.
    celulas.resize(COLUNAS);
    m_linhas.append(std::move(celulas));
    return int(m_linhas.size()) - 1;
}

// Later items move down one index.
void ItensNFe::remove(int item)
{
    if (item >= 0 && item < m_linhas.size())
        m_linhas.removeAt(item);
}

ItensNFe ItensNFe::daGrade(const core::Grade& grade)
{
    // Where each caption sits in the grid, resolved once.
    QVector<int> origem(COLUNAS, -1);
    // The first grid column with a given caption wins; -1 marks a caption the grid lacks, whose
    // cells stay empty.
    for (int c = 0; c < grade.Cols(); ++c) {
        const int p = coluna(grade.TextMatrix(0, c));
        if (p >= 0 && origem[p] < 0)
            origem[p] = c;
    }
    ItensNFe itens;
    // The caption row and the last row are skipped: with 5 grid rows, rows 1 to 3 become items 0
    // to 2.
    for (int linha = 1; linha < grade.Rows() - 1; ++linha) {
        const int i = itens.adiciona();
        for (int p = 0; p < COLUNAS; ++p)
            if (origem[p] >= 0)
                itens.m_linhas[i][p] = grade.TextMatrix(linha, origem[p]);
    }
    return itens;
}

void ItensNFe::paraGrade(core::Grade& grade) const
{
    QVector<int> destino(COLUNAS, -1);
    for (int c = 0; c < grade.Cols(); ++c) {
        const int p = coluna(grade.TextMatrix(0, c));
        if (p >= 0 && destino[p] < 0)
            destino[p] = c;
    }
    const bool redesenha = grade.Redraw();
    grade.setRedraw(false);
    // Two extra rows hold the captions and the blank last row that daGrade skips: 3 items need 5
    // rows.
    grade.setRows(int(m_linhas.size()) + 2);
    // The last row may have held an item before the resize, so its text is cleared.
    for (int c = 0; c < grade.Cols(); ++c)
        grade.setTextMatrix(grade.Rows() - 1, c, QString());
    for (int i = 0; i < m_linhas.size(); ++i)
        for (int p = 0; p < COLUNAS; ++p)
            if (destino[p] >= 0)
                grade.setTextMatrix(i + 1, destino[p], m_linhas[i][p]);
    // Puts back the caller's redraw state, which may already have been off.
    grade.setRedraw(redesenha);
}

} // namespace nfe::entry

/*
 * Holds the state shared by the note entry code: the decimal places and three text matrices, plus
 * access to two values kept by other modules. Each accessor returns a reference to one object, so
 * whatever a caller writes is seen by the others until reiniciaEstadoNFe puts the starting values
 * back.
 */
#include "estadonfe.h"

#include "nfe/transmission/monitor/canalacbr.h"
#include "taxforms/frmselecionatributacao.h"

namespace nfe::entry {

MatrizTexto::MatrizTexto(int colunas, int linhas)
    : m_colunas(colunas)
    , m_linhas(linhas)
    , m_celulas(colunas * linhas)
{
}

QString MatrizTexto::celula(int coluna, int linha) const
{
    if (coluna < 0 || coluna >= m_colunas || linha < 0 || linha >= m_linhas)
        return {};
    // Cells are stored row by row: with 9 columns, column 2 of row 3 is at 3 * 9 + 2 = 29.
    return m_celulas[linha * m_colunas + coluna];
}

void MatrizTexto::setCelula(int coluna, int linha, const QString& texto)
{
    // Both indexes are tested separately, since column 9 of a 9-column row would otherwise land on
    // the next row's first cell.
    if (coluna < 0 || coluna >= m_colunas || linha < 0 || linha >= m_linhas)
        return;
    m_celulas[linha * m_colunas + coluna] = texto;
}

void MatrizTexto::esvazia()
{
    for (QString& c : m_celulas)
        c.clear();
}

void MatrizTexto::copiaDe(const MatrizTexto& outra)
{
    // Emptying first means a matrix copied from itself would end up empty. The sizes may differ:
    // cells that do not fit here are dropped by setCelula.
    esvazia();
    for (int c = 0; c < outra.colunas(); ++c)
        for (int l = 0; l < outra.linhas(); ++l)
            if (!outra.celula(c, l).isEmpty())
                setCelula(c, l, outra.celula(c, l));
}

bool MatrizTexto::vazia() const
{
    for (const QString& c : m_celulas)
        if (!c.isEmpty())
            return false;
    return true;
}

int& CASAS_DECIMAIS_NFE()
{
    static int casas = 3;
    return casas;
}

MatrizTexto& VET_NOTAS_REFERENCIADAS()
{
    static MatrizTexto m(9, 101);
    return m;
}

MatrizTexto& VET_NOTAS_PRODUTOR()
{
    static MatrizTexto m(8, 101);
    return m;
}

MatrizTexto& VET_ENDERECOS_NFE()
{
    static MatrizTexto m(9, 3);
    return m;
}

void EsvaziaVetoresNFe()
{
    VET_NOTAS_REFERENCIADAS().esvazia();
    VET_NOTAS_PRODUTOR().esvazia();
    VET_ENDERECOS_NFE().esvazia();
}

QString& ULT_TRIB_UTILIZADA()
{
    return taxation::ULT_TRIB_UTILIZADA_NFE();
}

void reiniciaEstadoNFe()
{
    // Must stay equal to the initial value in CASAS_DECIMAIS_NFE, or a reset would differ from a
    // fresh start.
    CASAS_DECIMAIS_NFE() = 3;
    EsvaziaVetoresNFe();
    ULT_TRIB_UTILIZADA().clear();
    nfe::monitor::VERSAO_ACBR().clear();
}

} // namespace nfe::entry

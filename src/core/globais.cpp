/*
 * Keeps the result globals in one structure and hands out references to its fields, so callers
 * read and assign them like variables. Nothing here locks them, and a later write replaces the
 * earlier value.
 */
#include "globais.h"

namespace core {
namespace {

struct Globais {
    QString textoFiltrado;
    QVariant textoAuxiliar;
    QStringList partesTexto;
    int qtdPartes = 0;
    QString vencimentoParcela;
    QStringList colunasValorPesquisa;
    QString pesquisaInicial;
    QVariant dataCalendario;
    QString dataEscolhida;
    QString lojaAtual;
    bool receberCarregado = false;
};

// Built on first use, so code running during static initialisation can already call the accessors.
Globais& g()
{
    static Globais globais;
    return globais;
}

} // namespace

QString& TEXTO_FILTRADO() { return g().textoFiltrado; }
QVariant& TEXTO_AUXILIAR() { return g().textoAuxiliar; }
QStringList& PARTES_TEXTO() { return g().partesTexto; }
int& QTD_PARTES() { return g().qtdPartes; }
QString& VENCIMENTO_PARCELA() { return g().vencimentoParcela; }
QStringList& COLUNAS_VALOR_PESQUISA() { return g().colunasValorPesquisa; }
QString& PESQUISA_INICIAL() { return g().pesquisaInicial; }
QVariant& DATA_CALENDARIO() { return g().dataCalendario; }
QString& DATA_ESCOLHIDA() { return g().dataEscolhida; }
QString& LOJA_ATUAL() { return g().lojaAtual; }
bool& RECEBER_CARREGADO() { return g().receberCarregado; }

QString ParteTexto(int n)
{
    // Both limits count, since QTD_PARTES and the list are set separately and may disagree.
    if (n < 1 || n > QTD_PARTES() || n > PARTES_TEXTO().size())
        return {};
    return PARTES_TEXTO()[n - 1];
}

// Assigns into the same object, so references obtained earlier stay valid and see the reset
// values.
void reiniciaGlobais() { g() = Globais {}; }

} // namespace core

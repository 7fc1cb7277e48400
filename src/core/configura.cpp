/*
 * Reads settings from the CONFIGURA table in two ways: LeConfigura queries one column per call,
 * while LeConfiguracaoGeral searches a list filled from the whole row on first use. A change made
 * in the table after that load shows only through LeConfigura until the list is loaded again.
 */
#include "configura.h"

#include "buscas.h"
#include "cbanco.h"
#include "construtor.h"
#include "conexao.h"
#include "conversoes.h"
#include "insertupdate.h"

#include "platform/fim.h"
#include "platform/interaction.h"

#include <QObject>

namespace core {
namespace {
QVector<ItemConfiguracao>& cache()
{
    static QVector<ItemConfiguracao> c;
    return c;
}
} // namespace

QString LeConfigura(const QString& coluna)
{
    // The column name is joined into the SQL text, where it cannot be a bound value, so it is
    // checked first.
    verificaIdentificador(coluna, QObject::tr("coluna"));
    const Registros rs = conexaoDoModulo().consulta(QStringLiteral("SELECT ") + coluna
                                                    + QStringLiteral(" FROM CONFIGURA"));
    return primeiroValor(rs);
}

void CarregaConfiguracaoGeral()
{
    cBANCO& b = BANCO_GERAL();
    b.CAMPO(QStringLiteral("*"));
    b.TABELA(QStringLiteral("configura"));
    Registros rs;
    b.SELECIONE(rs);
    // Cleared before the row test, so values from an earlier load do not survive when the table
    // has no row.
    cache().clear();
    if (rs.eof())
        return;
    QVector<ItemConfiguracao> itens;
    itens.reserve(rs.colunas());
    for (int c = 0; c < rs.colunas(); ++c)
        itens.append({rs.nomesColunas()[c], NuloParaVazio(rs.campo(c))});
    cache() = std::move(itens);
}

QString LeConfiguracaoGeral(const QString& coluna)
{
    if (cache().isEmpty())
        CarregaConfiguracaoGeral();
    for (const ItemConfiguracao& i : cache())
        if (i.nome == coluna)
            return i.valor;
    platform::aviso(nullptr, QStringLiteral("CONFIGURAÇÃO GERAL  NÃO ENCONTRADA, VERIFIQUE !\r\n") + coluna,
                    platform::Icon::Critical);
    // No return follows: the function relies on this call not coming back.
    platform::encerraPrograma();
}

const QVector<ItemConfiguracao>& CONFIGURACAO_GERAL() { return cache(); }
int QTD_CONFIGURACAO_GERAL() { return int(cache().size()); }
void reiniciaConfiguracaoGeral() { cache().clear(); }

} // namespace core

#include "pesquisa.h"

#include "conexao.h"
#include "conversoes.h"
#include "cp1252.h"
#include "globais.h"
#include "insertupdate.h"

namespace core {

void DefinicaoPesquisa::adicionaColuna(const QString& expressao, const QString& titulo, bool pesquisavel,
                                       const QString& tabelaDaColuna, int largura)
{
    colunas.append({expressao, titulo, pesquisavel, tabelaDaColuna, largura});
}

void DefinicaoPesquisa::adicionaFiltro(const QString& condicao) { filtros.append(condicao); }

void DefinicaoPesquisa::limpaListas()
{
    colunas.clear();
    filtros.clear();
}

QString DefinicaoPesquisa::indicePorTitulo(const QString& titulo) const
{
    const QString t = maiusculas(titulo);
    for (int i = 0; i < colunas.size(); ++i)
        if (maiusculas(colunas[i].titulo) == t)
            return QString::number(i + 1);
    return {};
}

const ColunaPesquisa* DefinicaoPesquisa::colunaPorTitulo(const QString& titulo) const
{
    const QString t = maiusculas(titulo);
    for (const ColunaPesquisa& c : colunas)
        if (maiusculas(c.titulo) == t)
            return &c;
    return nullptr;
}

QString DefinicaoPesquisa::campoPorTitulo(const QString& titulo) const
{
    const ColunaPesquisa* c = colunaPorTitulo(titulo);
    return c ? c->expressao : QString();
}

QString DefinicaoPesquisa::tituloPorCampo(const QString& expressao) const
{
    const QString e = maiusculas(expressao);
    for (const ColunaPesquisa& c : colunas)
        if (maiusculas(c.expressao) == e)
            return c.titulo;
    return {};
}

QString PadraoPesquisa(const QString& texto, bool dinamica)
{
    const QString escapado = escapaLike(texto);
    return dinamica ? QStringLiteral("%") + escapado + QStringLiteral("%") : escapado + QStringLiteral("%");
}

QString TextoSemMascara(const QString& texto)
{
    QString s = texto;
    s.remove(QLatin1Char('-')).remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('.'));
    return s;
}

Trecho DefinicaoPesquisa::condicao(const ColunaPesquisa& coluna, const QString& texto, bool dinamica) const
{
    // The typed text loses the same characters as the column.
    if (!coluna.pesquisavel)
        return {SqlSemMascara(coluna.expressao) + QStringLiteral(" = ?"), {TextoSemMascara(texto)}};
    const bool nomeDeProduto = maiusculas(tabela) == QLatin1String("PRODUTOS")
        && maiusculas(coluna.expressao) == QLatin1String("PROD_NOME");
    if (nomeDeProduto)
        return {coluna.expressao + QStringLiteral(" LIKE ?") + ClausulaEscape(), {PadraoPesquisa(texto, dinamica)}};
    return {SqlSemMascara(coluna.expressao) + QStringLiteral(" LIKE ?") + ClausulaEscape(),
            {PadraoPesquisa(TextoSemMascara(texto), dinamica)}};
}

bool DefinicaoPesquisa::preenche(Construtor& c, const QString& tituloEscolhido, const QString& texto,
                                 bool dinamica) const
{
    const ColunaPesquisa* escolhida = colunaPorTitulo(tituloEscolhido);
    if (!escolhida)
        return false;
    for (const ColunaPesquisa& col : colunas)
        c.adicionaCampo(col.expressao);
    c.adicionaTabela(tabela);
    const Trecho t = condicao(*escolhida, texto, dinamica);
    c.adicionaCondicao(t.sql, t.valores);
    for (const QString& f : filtros)
        c.adicionaCondicao(f);
    c.adicionaOrdem(escolhida->expressao);
    return true;
}

Instrucao DefinicaoPesquisa::instrucao(const QString& tituloEscolhido, const QString& texto, bool dinamica) const
{
    Construtor c;
    if (!preenche(c, tituloEscolhido, texto, dinamica))
        return {};
    return c.montaSelect();
}

QString DefinicaoPesquisa::chaveDaLinha(const QStringList& cabecalhos, const QStringList& celulas) const
{
    const QString titulo = maiusculas(tituloPorCampo(chave));
    if (titulo.isEmpty())
        return {};
    for (int i = 0; i < cabecalhos.size(); ++i)
        if (maiusculas(cabecalhos[i]) == titulo)
            return celulas.value(i);
    return {};
}

bool DefinicaoPesquisa::colunaDeValor(const QString& cabecalho) const
{
    const QStringList& valores = COLUNAS_VALOR_PESQUISA();
    if (valores.isEmpty() || valores.first().isEmpty())
        return false;
    const QString titulo = tituloPorCampo(valores.first());
    return !titulo.isEmpty() && titulo == cabecalho;
}

DefinicaoPesquisa& DEFINICAO_PESQUISA()
{
    static DefinicaoPesquisa d;
    return d;
}

void AdicionaColunaPesquisa(const QString& expressao, const QString& titulo, bool pesquisavel,
                            const QString& tabela, int largura)
{
    DEFINICAO_PESQUISA().adicionaColuna(expressao, titulo, pesquisavel, tabela, largura);
}

void AdicionaFiltroPesquisa(const QString& condicao) { DEFINICAO_PESQUISA().adicionaFiltro(condicao); }
QString IndicePorTitulo(const QString& titulo) { return DEFINICAO_PESQUISA().indicePorTitulo(titulo); }
QString CampoPorTitulo(const QString& titulo) { return DEFINICAO_PESQUISA().campoPorTitulo(titulo); }
QString TituloPorCampo(const QString& expressao) { return DEFINICAO_PESQUISA().tituloPorCampo(expressao); }

bool ExecutaPesquisaDefinida(const DefinicaoPesquisa& d, Registros& rs, const QString& tituloEscolhido,
                             const QString& texto, bool dinamica, bool todas)
{
    REGISTROS_AFETADOS() = 0;
    Construtor c;
    if (!d.preenche(c, tituloEscolhido, texto, dinamica))
        return false;
    Instrucao i = c.montaSelect();
    ULTIMO_SELECT() = i.exibicao;
    // While typing only whether fewer rows than the limit match matters: the
    // server stops at the limit instead of sending every match.
    if (!todas)
        i.sql += QStringLiteral(" LIMIT %1").arg(DefinicaoPesquisa::LimiteDigitacao);
    rs = conexaoDoModulo().consulta(i.sql, i.valores);
    REGISTROS_AFETADOS() = rs.quantidade();
    return true;
}

} // namespace core

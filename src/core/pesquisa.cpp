/*
 * Builds the SELECT of a search from a list of columns, fixed filters and the typed text, then
 * runs it on the module's connection. ExecutaPesquisaDefinida finds the chosen column by its
 * caption, asks indicesDa what the live table offers for it, and passes both through preenche and
 * condicao into a Construtor. While the operator types, it also limits the rows and may cut them
 * on an indexed column before sorting. The free functions below share the one definition held by
 * DEFINICAO_PESQUISA, and a run leaves its results in REGISTROS_AFETADOS and ULTIMO_SELECT.
 */
#include "pesquisa.h"

#include "conexao.h"
#include "conversoes.h"
#include "cp1252.h"
#include "globais.h"
#include "insertupdate.h"

#include <QRegularExpression>
#include <QSet>

namespace core {

void DefinicaoPesquisa::adicionaColuna(const QString& expressao, const QString& titulo, bool pesquisavel,
                                       const QString& tabelaDaColuna, int largura)
{
    // The values follow the member order of ColunaPesquisa. Several are QString, so two of them
    // swapped would still compile.
    colunas.append({expressao, titulo, pesquisavel, tabelaDaColuna, largura});
}

void DefinicaoPesquisa::adicionaFiltro(const QString& condicao) { filtros.append(condicao); }

void DefinicaoPesquisa::limpaListas()
{
    colunas.clear();
    filtros.clear();
    // The cached findings go with the columns, so the next search reads its table again.
    m_indices.clear();
}

const QList<ColunaSemMascara>& colunasSemMascara()
{
    // An entry here only names the twin to look for. indicesDa uses it after seeing it in the live
    // table, so a table without the twin is still searched through its base column.
    static const QList<ColunaSemMascara> c{
        {QStringLiteral("CLIENTES"), QStringLiteral("CLINOM"), QStringLiteral("CLINOM_SM")},
        {QStringLiteral("CLIENTES"), QStringLiteral("CLICPF"), QStringLiteral("CLICPF_SM")},
        {QStringLiteral("CLIENTES"), QStringLiteral("CLICNPJ"), QStringLiteral("CLICNPJ_SM")},
        {QStringLiteral("PRODUTOS"), QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_CODIGO_SM")},
    };
    return c;
}

QString gemeaSemMascara(const QString& tabela, const QString& coluna)
{
    for (const ColunaSemMascara& c : colunasSemMascara())
        if (c.tabela.compare(tabela, Qt::CaseInsensitive) == 0 && c.coluna.compare(coluna, Qt::CaseInsensitive) == 0)
            return c.gemea;
    return {};
}

// Answers from m_indices when the same table and expression were asked before, whatever their
// case. The cache is mutable, so this const method still changes the object.
IndicesDaColuna DefinicaoPesquisa::indicesDa(Conexao& cx, const ColunaPesquisa& coluna) const
{
    // Only plain identifiers pass, because the table name is joined into the statement text. An
    // expression such as a function call or a qualified name skips the query and gets the empty
    // result.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString chave = maiusculas(tabela) + u'.' + maiusculas(coluna.expressao);
    if (const auto it = m_indices.constFind(chave); it != m_indices.constEnd())
        return *it;
    IndicesDaColuna r;
    if (nome.match(tabela).hasMatch() && nome.match(coluna.expressao).hasMatch()) {
        const QString gemea = gemeaSemMascara(tabela, coluna.expressao);
        // SHOW COLUMNS with the checked name in its text (no prepared query on
        // information_schema, which has crashed the server)
        Registros rs = cx.consulta(QStringLiteral("SHOW COLUMNS FROM ") + tabela);
        static const QStringList inteiros{QStringLiteral("tinyint"), QStringLiteral("smallint"),
                                          QStringLiteral("mediumint"), QStringLiteral("int"),
                                          QStringLiteral("bigint")};
        for (; !rs.eof(); rs.proximo()) {
            const QString nomeColuna = rs.texto(0);
            // The type comes as text such as "int(10) unsigned" or "int unsigned". Cutting at the
            // parenthesis and then at the space leaves "int" in both cases, while "decimal(10,2)"
            // leaves "decimal" and is not taken as whole. A zerofill column is left out because
            // its text carries leading zeros, which a comparison by number would ignore.
            const QString tipo = rs.texto(1).toLower();
            if (!gemea.isEmpty() && nomeColuna.compare(gemea, Qt::CaseInsensitive) == 0)
                r.semMascara = gemea;
            else if (nomeColuna.compare(coluna.expressao, Qt::CaseInsensitive) == 0
                     && inteiros.contains(tipo.section(u'(', 0, 0).section(u' ', 0, 0))
                     && !tipo.contains(QLatin1String("zerofill")))
                r.inteira = true;
        }
    }
    // An empty result is stored too, so a column with nothing to offer does not query the server
    // at each search.
    m_indices.insert(chave, r);
    return r;
}

QString DefinicaoPesquisa::indicePorTitulo(const QString& titulo) const
{
    const QString t = maiusculas(titulo);
    for (int i = 0; i < colunas.size(); ++i)
        if (maiusculas(colunas[i].titulo) == t)
            return QString::number(i + 1);
    return {};
}

// The pointer goes into colunas, so it holds only until the list is changed or emptied.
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

// The wildcards are added after the escape, so they are the only ones that act as wildcards: AB
// becomes AB% for a starts-with search and %AB% for a dynamic one.
QString PadraoPesquisa(const QString& texto, bool dinamica)
{
    const QString escapado = escapaLike(texto);
    return dinamica ? QStringLiteral("%") + escapado + QStringLiteral("%") : escapado + QStringLiteral("%");
}

// Slashes and spaces stay: "(11) 9876-5432" becomes "11 98765432".
QString TextoSemMascara(const QString& texto)
{
    QString s = texto;
    s.remove(QLatin1Char('-')).remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('.'));
    return s;
}

// Picks the cheapest comparison the column allows. A column that is not pesquisavel gets an
// equality: by number, on the twin, or on the expression stripped by the server. The others get a
// LIKE, where the twin serves only starts-with searches.
Trecho DefinicaoPesquisa::condicao(const ColunaPesquisa& coluna, const QString& texto, bool dinamica,
                                   const IndicesDaColuna& indices) const
{
    // The typed text loses the same characters as the column.
    const QString semMascara = TextoSemMascara(texto);
    if (!coluna.pesquisavel) {
        // A whole number without its masks is its digits, the sign gone: a
        // typed number in its plain form finds the code and its negative.
        static const QRegularExpression numero(QStringLiteral("^(0|[1-9][0-9]{0,17})$"));
        // The pattern allows at most 18 digits, so the value and its negative both fit in a
        // qlonglong. A typed "-42" arrives here as "42" and becomes IN (42, -42). A text with
        // leading zeros, such as "007", goes on to the text comparisons below, since 7 is not the
        // same text.
        if (indices.inteira && numero.match(semMascara).hasMatch()) {
            const qlonglong n = semMascara.toLongLong();
            return {coluna.expressao + QStringLiteral(" IN (?, ?)"), {n, -n}};
        }
        if (!indices.semMascara.isEmpty())
            return {indices.semMascara + QStringLiteral(" = ?"), {semMascara}};
        return {SqlSemMascara(coluna.expressao) + QStringLiteral(" = ?"), {semMascara}};
    }
    // Product names keep their dashes, dots and parentheses on both sides: the column is compared
    // as it is, and the typed text is bound without removing anything.
    const bool nomeDeProduto = maiusculas(tabela) == QLatin1String("PRODUTOS")
        && maiusculas(coluna.expressao) == QLatin1String("PROD_NOME");
    if (nomeDeProduto)
        return {coluna.expressao + QStringLiteral(" LIKE ?") + ClausulaEscape(), {PadraoPesquisa(texto, dinamica)}};
    QString alvo = SqlSemMascara(coluna.expressao);
    // A dynamic pattern begins with a wildcard, so an index range could not serve it and the
    // stripped expression stays.
    if (!dinamica && !indices.semMascara.isEmpty())
        alvo = indices.semMascara;   // starts-with: an index range on the twin
    return {alvo + QStringLiteral(" LIKE ?") + ClausulaEscape(), {PadraoPesquisa(semMascara, dinamica)}};
}

bool DefinicaoPesquisa::preenche(Construtor& c, const QString& tituloEscolhido, const QString& texto,
                                 bool dinamica, const IndicesDaColuna& indices, const QString& ordem) const
{
    // The caption is checked before the builder is touched, so a false result leaves it as it was.
    const ColunaPesquisa* escolhida = colunaPorTitulo(tituloEscolhido);
    if (!escolhida)
        return false;
    // Every column is selected in definition order, whichever one is searched.
    for (const ColunaPesquisa& col : colunas)
        c.adicionaCampo(col.expressao);
    c.adicionaTabela(tabela);
    const Trecho t = condicao(*escolhida, texto, dinamica, indices);
    c.adicionaCondicao(t.sql, t.valores);
    for (const QString& f : filtros)
        c.adicionaCondicao(f);
    c.adicionaOrdem(ordem.isEmpty() ? escolhida->expressao : ordem);
    return true;
}

// A non-empty result promises two things: the condition compares the twin, and the SELECT can be
// wrapped in an outer one that names its columns.
QString DefinicaoPesquisa::ordemDoCorte(const ColunaPesquisa& coluna, bool dinamica,
                                        const IndicesDaColuna& indices) const
{
    if (!coluna.pesquisavel || dinamica || indices.semMascara.isEmpty())
        return {};
    // The outer statement reads the cut rows by their column names: plain
    // names, each once.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Names are compared in upper case because MySQL ignores case in column names, and a derived
    // table may not have two columns of the same name.
    QSet<QString> nomes;
    for (const ColunaPesquisa& c : colunas) {
        const QString n = maiusculas(c.expressao);
        if (!nome.match(n).hasMatch() || nomes.contains(n))
            return {};
        nomes.insert(n);
    }
    return indices.semMascara;
}

// Passes no indices, so the server is not asked and the condition is written on the column
// expressions. An unknown caption gives an empty Instrucao.
Instrucao DefinicaoPesquisa::instrucao(const QString& tituloEscolhido, const QString& texto, bool dinamica) const
{
    Construtor c;
    if (!preenche(c, tituloEscolhido, texto, dinamica))
        return {};
    return c.montaSelect();
}

QString DefinicaoPesquisa::chaveDaLinha(const QStringList& cabecalhos, const QStringList& celulas) const
{
    // The key expression is turned into its caption first, because a grid row is known only by its
    // headers. Without a captioned column for the key there is nothing to look for.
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
    // The list holds expressions while the grid has captions, so its first entry is translated
    // before the comparison.
    const QString titulo = tituloPorCampo(valores.first());
    return !titulo.isEmpty() && titulo == cabecalho;
}

DefinicaoPesquisa& DEFINICAO_PESQUISA()
{
    // Created at the first call and kept until the program ends, so columns and filters stay until
    // limpaListas.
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
    // Cleared first, so that an unknown caption does not leave the count of the search before.
    REGISTROS_AFETADOS() = 0;
    const ColunaPesquisa* escolhida = d.colunaPorTitulo(tituloEscolhido);
    if (!escolhida)
        return false;
    Construtor c;
    const IndicesDaColuna indices = d.indicesDa(conexaoDoModulo(), *escolhida);
    d.preenche(c, tituloEscolhido, texto, dinamica, indices);
    Instrucao i = c.montaSelect();
    // Taken before the limit and the cut are applied, so the recorded text is the plain search.
    ULTIMO_SELECT() = i.exibicao;
    // While typing only whether fewer rows than the limit match matters: the
    // server stops at the limit instead of sending every match.
    if (!todas) {
        const QString limite = QStringLiteral(" LIMIT %1").arg(DefinicaoPesquisa::LimiteDigitacao);
        if (const QString corte = d.ordemDoCorte(*escolhida, dinamica, indices); !corte.isEmpty()) {
            // A starts-with search on the twin: the rows are cut in the twin's
            // index order and only the rows kept are sorted, instead of every
            // match. Fewer than the limit are every match, in the same order;
            // at the limit the grid shows none of them.
            Construtor k;
            d.preenche(k, tituloEscolhido, texto, dinamica, indices, corte);
            const Instrucao ki = k.montaSelect();
            // For a client name this gives Select * From (... Order By CLINOM_SM LIMIT 300) AS
            // CORTE Order By CLINOM. The outer order is needed because the twin's order can differ
            // from that of the column with its masks.
            i.sql = QStringLiteral("Select * From (") + ki.sql + limite + QStringLiteral(") AS CORTE Order By ")
                + escolhida->expressao;
            // The values must come from the same builder as the inner text, whose placeholders
            // they fill; the outer statement adds none.
            i.valores = ki.valores;
        } else {
            i.sql += limite;
        }
    }
    rs = conexaoDoModulo().consulta(i.sql, i.valores);
    // With todas false the count stops at 300, so 300 means the limit was reached, not how many
    // rows match.
    REGISTROS_AFETADOS() = rs.quantidade();
    return true;
}

} // namespace core

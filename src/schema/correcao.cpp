/*
 * Creates missing tables and columns and corrects those whose definition differs, working from the
 * error list and the register of declarations. CriaTabelasCampos looks up each listed field among
 * the declarations, has ComandoCriaCorrigeCampo build one statement from the column's present
 * state, and refuses it when ValoresQueMudariam finds stored numbers it would alter. Once a
 * table's lines are done, its keys and indexes are rebuilt through RecriaChavesIndices. Failures
 * gather in one list shown at the end; only an empty list leads on to the sealing step, which
 * checks the schema once more by itself.
 */
#include "correcao.h"

#include "chaves.h"
#include "criacao.h"
#include "declaracoes.h"
#include "integridade.h"
#include "segredosbase.h"

#include "core/conexao.h"
#include "platform/interaction.h"

#include <QRegularExpression>
#include <QSet>

namespace schema {
namespace {

// The type text is put into the SQL as it stands, so it must match one of these forms from start
// to end. "double" and "double(15,3)" pass; "double(15)" and a varchar without a length do not.
bool tipoValido(const QString& tipo)
{
    static const QRegularExpression valido(
        QStringLiteral("^(varchar\\(\\d+\\)|int(\\(\\d+\\))?|double(\\(\\d+,\\d+\\))?|datetime|date|time|"
                       "blob|longblob)$"),
        QRegularExpression::CaseInsensitiveOption);
    return valido.match(tipo).hasMatch();
}

// Gives what follows the type in the statement. When creating, it also closes the column list
// opened by CREATE TABLE; when altering, FIRST places the column at the front, except for varchar,
// which gets no position.
QString sufixo(ClasseTipo classe, bool numera, bool criando, bool invisivel = false)
{
    const QString fim = criando ? QStringLiteral(" ) ENGINE=InnoDB DEFAULT CHARSET=latin1") : QStringLiteral(" FIRST");
    // MySQL accepts AUTO_INCREMENT only on a column that is a key, so PRIMARY KEY goes into the
    // same statement. For other types numera has no effect.
    if (numera && (classe == ClasseTipo::Int || classe == ClasseTipo::Double))
        return QStringLiteral(" NOT NULL AUTO_INCREMENT") + (invisivel ? QStringLiteral(" INVISIBLE") : QString())
            + QStringLiteral(" PRIMARY KEY") + fim;
    switch (classe) {
    case ClasseTipo::Varchar:
        return criando ? QStringLiteral(" NOT NULL DEFAULT '' ) ENGINE=InnoDB DEFAULT CHARSET=latin1")
                       : QStringLiteral(" NULL DEFAULT ''");
    case ClasseTipo::Int: return QStringLiteral(" NOT NULL DEFAULT '0'") + fim;
    case ClasseTipo::Double: return QStringLiteral(" NOT NULL DEFAULT '0.000'") + fim;
    case ClasseTipo::DateTime: return QStringLiteral(" NOT NULL DEFAULT '0000-00-00 00:00:00'") + fim;
    case ClasseTipo::Date: return QStringLiteral(" NOT NULL DEFAULT '0000-00-00'") + fim;
    case ClasseTipo::Time: return QStringLiteral(" NOT NULL DEFAULT '00:00:00'") + fim;
    // No DEFAULT here: MySQL does not take a literal default for a blob.
    case ClasseTipo::Blob: return fim;
    case ClasseTipo::Nenhuma: break;
    }
    return {};
}

// A declared column and what the tool needs to act on it.
struct Declarada {
    QString tabela;     // as the declarations spell it
    Coluna coluna;
    bool numera = false;
};

// Once the base holds every declaration, the secrets earlier installations kept
// in the clear are sealed (CONEXAO_SCHEMA open).
void selaSeEmDia(Painel& painel, const QStringList& registro)
{
    // Reads the schema afresh instead of relying on the copy that CriaTabelasCampos updates by
    // hand.
    if (!DivergenciasDoEsquema(leEsquemaAtual(CONEXAO_SCHEMA(), esquemaComparado()), registro).isEmpty())
        return;
    // The early exit of CriaTabelasCampos calls this before its own ModoEstrito exists, so one is
    // made here.
    ModoEstrito modo(core::CONEXAO_GERAL());
    SelaSegredosDaFerramenta(core::CONEXAO_GERAL(), painel);
}

} // namespace

// The cases are tried in order: a type not accepted gives an empty statement, then come the
// computed column, the missing table, the existing column and the new column. It only builds text,
// so estado must describe the base as it is when the statement runs.
QString ComandoCriaCorrigeCampo(const QString& tabela, const Coluna& coluna, bool autoIncremento,
                                const EstadoCampo& estado)
{
    const ClasseTipo classe = classeDoTipo(coluna.tipo);
    if (classe == ClasseTipo::Nenhuma || !tipoValido(coluna.tipo))
        return {};
    const QString t = nomeSql(tabela);
    const QString c = nomeSql(coluna.nome);
    const QString y = coluna.tipo;
    const bool numera = autoIncremento && (classe == ClasseTipo::Int || classe == ClasseTipo::Double);
    // a computed column is added, or put back, with its expression: the server
    // cannot turn a plain column into a computed one, so the one there is
    // dropped and added again in the same statement (its index stays)
    if (const QString gemea = DefinicaoGemea(tabela, coluna); !gemea.isEmpty() && estado.tabelaExiste)
        return QStringLiteral("ALTER TABLE ") + t
            + (estado.colunaExiste ? QStringLiteral(" DROP ") + c + QStringLiteral(", ADD ") : QStringLiteral(" ADD "))
            + gemea;
    if (!estado.tabelaExiste)
        return QStringLiteral("CREATE TABLE ") + t + QStringLiteral(" (") + c + u' ' + y
            + sufixo(classe, numera, true, coluna.invisivel);
    if (estado.colunaExiste) {
        // The statement defines the column as PRIMARY KEY, and a table can have only one, so the
        // present key is dropped in the same ALTER.
        if (numera && estado.temChavePrimaria)
            return QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" DROP PRIMARY KEY , CHANGE ") + c + u' ' + c
                + u' ' + y + QStringLiteral(" NOT NULL AUTO_INCREMENT") + (coluna.invisivel ? QStringLiteral(" INVISIBLE") : QString())
                + QStringLiteral(" PRIMARY KEY FIRST");
        return QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" CHANGE ") + c + u' ' + c + u' ' + y
            + sufixo(classe, numera, false, coluna.invisivel);
    }
    // A key the program adds to a table that had none numbers the rows already
    // there as it is added: every row is kept.
    return QStringLiteral("ALTER TABLE ") + t + QStringLiteral(" ADD ") + c + u' ' + y
        + sufixo(classe, numera, false, coluna.invisivel);
}

// x is an SQL expression that yields a number. For "double(10,3)", 12.3456 is caught because it
// rounds to 12.346, and 10000000 because it reaches POW(10, 7). For "int", 2.5 and 3000000000 are
// caught. Other types, a plain "double" included, give an empty condition, meaning no check.
QString CondicaoValorMuda(const QString& tipo, const QString& x)
{
    static const QRegularExpression duplo(QStringLiteral("^double\\((\\d+),(\\d+)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inteiro(QStringLiteral("^int(\\(\\d+\\))?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString t = tipo.trimmed();
    if (const auto m = duplo.match(t); m.hasMatch()) {
        const int p = m.captured(1).toInt();
        const int d = m.captured(2).toInt();
        // Rounded to d places, or past the p - d digits before the point.
        return QStringLiteral("(%1 <> ROUND(%1, %2) OR ABS(ROUND(%1, %2)) >= POW(10, %3))").arg(x).arg(d).arg(p - d);
    }
    if (inteiro.match(t).hasMatch())
        return QStringLiteral("(%1 <> ROUND(%1) OR %1 > 2147483647 OR %1 < -2147483648)").arg(x);
    return {};
}

ValoresAlterados ValoresQueMudariam(core::Conexao& cx, const QString& tabela, const Coluna& coluna)
{
    const QString c = nomeSql(coluna.nome);
    const QString condicao = CondicaoValorMuda(coluna.tipo, QStringLiteral("CAST(") + c + QStringLiteral(" AS DOUBLE)"));
    if (condicao.isEmpty())
        return {};
    // The condition comes wrapped in parentheses; without them its OR would escape the IS NOT NULL
    // test.
    const QString onde = QStringLiteral(" FROM ") + nomeSql(tabela) + QStringLiteral(" WHERE ") + c
        + QStringLiteral(" IS NOT NULL AND ") + condicao;
    ValoresAlterados r;
    r.quantidade = cx.consulta(QStringLiteral("SELECT COUNT(*)") + onde).campo(0).toLongLong();
    if (r.quantidade == 0)
        return r;
    // The count covers every affected row; the examples stop at five and are only fetched when
    // there is something to show.
    const core::Registros exemplos =
        cx.consulta(QStringLiteral("SELECT CAST(") + c + QStringLiteral(" AS CHAR)") + onde + QStringLiteral(" LIMIT 5"));
    for (const auto& l : exemplos.linhas())
        r.exemplos << l[0].toString();
    return r;
}

// Asks the server each time, so statements already run in the same pass are taken into account.
// Needs CONEXAO_SCHEMA open. The key has one row per column, and one is enough.
bool TemChavePrimaria(const QString& tabela)
{
    return !CONEXAO_SCHEMA()
                .consulta(QStringLiteral("SELECT INDEX_NAME FROM STATISTICS WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? "
                                         "AND INDEX_NAME = 'PRIMARY' LIMIT 1"),
                          {esquemaComparado(), tabela})
                .vazio();
}

void CriaTabelasCampos(Painel& painel, const QStringList& declaracoes)
{
    core::AbreConexao();
    QList<Falha> falhas;
    {
        SessaoSchema sessao(painel);
        RegistraTabelasDaFerramenta(painel, declaracoes);
        const QStringList registro = linhasDoArquivo(arquivoRegistroTabelas());
        const QStringList linhas = linhasDoArquivo(arquivoErroTabelas());
        const qsizetype n = !linhas.isEmpty() && linhas.last().isEmpty() ? linhas.size() - 1 : linhas.size();
        // Nothing listed, or just one empty line. The sealing step still gets its turn, and the
        // method ends without informaResultado.
        if (n <= 0) {
            selaSeEmDia(painel, registro);
            platform::aviso(painel.janela(),
                            QStringLiteral("Nenhum Campo/Tabela encontrado para ser corrigido/criado !"),
                            platform::Icon::Information);
            return;
        }
        painel.setStatus(QStringLiteral("Criando/Corrigindo Tabelas e Campos"));

        // Only what the declarations hold is acted on, with their types and flags.
        QHash<QString, Declarada> declaradas;
        for (const Tabela& t : tabelasDasLinhas(registro)) {
            // Whether numbering is possible is decided for the whole table; a column is numbered
            // only if it asks for it as well.
            const bool numera = autoIncrementoPossivel(t);
            for (const Coluna& c : t.colunas)
                declaradas.insert(t.nome.toUpper() + u':' + c.nome.toUpper(), {t.nome, c, numera && c.autoIncremento});
        }
        // Read once. From here on the loop keeps this copy current itself.
        EsquemaAtual atual = leEsquemaAtual(CONEXAO_SCHEMA(), esquemaComparado());
        ModoEstrito modo(core::CONEXAO_GERAL());

        QString anterior;
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QString linha = linhas[i].trimmed();
            if (CampoDaLinha(linha).trimmed().isEmpty()) {
                painel.progresso(i, n);
                continue;
            }
            const QString tabelaLinha = TabelaDaLinha(linha);
            // Takes the text between the first ':' and the next '*', so "T:NOME*x" gives "NOME".
            // The lookup below ignores letter case, but the statement uses the spelling of the
            // declarations.
            const QString coluna = linha.mid(linha.indexOf(u':') + 1).section(u'*', 0, 0).trimmed();
            const auto d = declaradas.constFind(tabelaLinha.trimmed().toUpper() + u':' + coluna.toUpper());
            if (d == declaradas.constEnd()) {
                painel.progresso(i, n);
                continue;
            }
            const QString& tabela = d->tabela;
            EstadoCampo estado;
            estado.tabelaExiste = atual.temTabela(tabela);
            estado.colunaExiste = atual.coluna(tabela, d->coluna.nome) != nullptr;
            // Queried only when ComandoCriaCorrigeCampo will look at it: a numbered column that
            // already exists.
            if (estado.colunaExiste && d->numera)
                estado.temChavePrimaria = TemChavePrimaria(tabela);
            const QString comando = ComandoCriaCorrigeCampo(tabela, d->coluna, d->numera, estado);
            // The server rounds numbers to a new type without a word, even in strict
            // mode: a change that would alter any stored value is refused here.
            bool recusado = false;
            // A column still to be added holds no values, so only an existing one is checked.
            if (!comando.isEmpty() && estado.colunaExiste) {
                const ValoresAlterados v = ValoresQueMudariam(core::CONEXAO_GERAL(), tabela, d->coluna);
                if (v.quantidade > 0) {
                    recusado = true;
                    falhas.append({comando, QStringLiteral("%1 valor(es) gravado(s) em %2.%3 mudaria(m) com o tipo %4, "
                                                           "por exemplo: %5")
                                                .arg(v.quantidade)
                                                .arg(tabela, d->coluna.nome, d->coluna.tipo,
                                                     v.exemplos.join(QStringLiteral("; ")))});
                }
            }
            // Records the column once its statement succeeds. The next lines take tabelaExiste and
            // colunaExiste from this copy, so without it a second column of a new table would be
            // judged by the state before the loop.
            if (!comando.isEmpty() && !recusado && executaComando(core::CONEXAO_GERAL(), comando, falhas))
                atual.colunas[tabela.toUpper()].insert(d->coluna.nome.toUpper(),
                                                       {d->coluna.nome, d->coluna.tipo, {}, {}});
            painel.setStatus(QStringLiteral("Criando/Corrigindo: ") + tabela + u':' + d->coluna.nome);
            // Keys wait until the table's lines are over, because an index may name a column that
            // a later line adds.
            if (!anterior.isEmpty() && anterior != tabela)
                RecriaChavesIndices(anterior, registro, falhas, &painel);
            anterior = tabela;
            painel.progresso(i, n);
        }
        // The last table has no following line to trigger its rebuild.
        if (!anterior.isEmpty())
            RecriaChavesIndices(anterior, registro, falhas, &painel);
        // Any refusal, even of an index, holds back the sealing.
        if (falhas.isEmpty())
            selaSeEmDia(painel, registro);
    }
    informaResultado(painel, falhas, QStringLiteral("Campos Criados com sucesso !"));
}

} // namespace schema

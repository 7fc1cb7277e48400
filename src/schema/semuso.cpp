/*
 * Finds the tables and columns of a database that no declaration names, and can drop them.
 * VerificaSemUso writes the findings to two text files, and ApagaSemUso later works from those
 * files, so a line taken out in between is not dropped. Because the files may be old or edited,
 * each name is checked again against the declarations and the database before its DROP. Names are
 * compared in upper case throughout, since server and declarations may spell them differently.
 */
#include "semuso.h"

#include "declaracoes.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "platform/interaction.h"

#include <QSet>

namespace schema {
namespace {

QSet<QString> tabelasConhecidas()
{
    QSet<QString> r;
    for (const Tabela& t : tabelasDeclaradas())
        r.insert(t.nome.toUpper());
    return r;
}

// A column is declared when any declared table has a column of that name.
QSet<QString> colunasConhecidas()
{
    // Names from all tables share one set, so a leftover column goes unnoticed while another table
    // declares the same name. The check errs towards keeping data.
    QSet<QString> r;
    for (const Tabela& t : tabelasDeclaradas())
        for (const Coluna& c : t.colunas)
            r.insert(c.nome.toUpper());
    return r;
}

// The table as the server spells it now; empty when the database has none of that name.
QString tabelaNoBanco(core::Conexao& cx, const QString& esquema, const QString& tabela)
{
    // The comparison may ignore case, depending on the collation, while DROP TABLE can be
    // case-sensitive on the server's system. Returning the server's own spelling bridges the two.
    core::Registros r = cx.consulta(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                   "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"),
                                    {esquema, tabela});
    return r.vazio() ? QString() : r.texto(0);
}

} // namespace

// VerificaTabelasSemUso writes this file and ApagaSemUso reads it, so the name and the line format
// have to stay the same for both.
QString arquivoTabelasSemUso() { return arquivoDaBase(QStringLiteral("TABELAS_SEM_USO.TXT")); }
QString arquivoCamposSemUso() { return arquivoDaBase(QStringLiteral("CAMPOS_SEM_USO.TXT")); }

QStringList VerificaTabelasSemUso(core::Conexao& cx, const QString& esquema, const PainelManutencao& painel)
{
    core::Registros nomes = cx.consulta(QStringLiteral("SELECT TABLE_NAME FROM information_schema.COLUMNS "
                                                       "WHERE TABLE_SCHEMA = ? GROUP BY TABLE_NAME ORDER BY TABLE_NAME"),
                                        {esquema});
    const int n = nomes.quantidade();   // the rows come whole: no count of their own
    painel.mostraStatus(QStringLiteral("Verificando Tabelas sem uso"));
    const QSet<QString> declaradas = tabelasConhecidas();
    QStringList semUso, linhas;
    // i starts at 1 because progress is reported after each item; the last call shows n of n.
    for (int i = 1; !nomes.eof(); nomes.proximo(), ++i) {
        const QString nome = nomes.texto(0);
        if (!declaradas.contains(nome.toUpper())) {
            semUso << nome;
            // The comma is part of the file format, and ApagaSemUso takes it off again.
            linhas << nome + u',';
        }
        painel.mostraProgresso(i, n);
    }
    // Written even when nothing was found: otherwise the list of an earlier run would remain and
    // ApagaSemUso would work from it.
    gravaArquivoTexto(arquivoTabelasSemUso(), linhas);
    painel.acrescentaRelatorio(QStringLiteral("Tabelas sem uso CONCLUIDO"));
    return semUso;
}

int VerificaCamposSemUso(core::Conexao& cx, const QString& esquema, const PainelManutencao& painel)
{
    // The order by table keeps a table's columns together, which the separator logic below relies
    // on.
    core::Registros colunas = cx.consulta(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                                         "WHERE TABLE_SCHEMA = ? ORDER BY TABLE_NAME, ORDINAL_POSITION"),
                                          {esquema});
    const int n = colunas.quantidade();
    // Clears the count that an earlier check may have left on display.
    painel.mostraErros(0);
    painel.mostraStatus(QStringLiteral("Verificando Campos sem Uso"));
    const QSet<QString> declaradas = colunasConhecidas();
    QStringList linhas;
    QString ultimaTabela;
    int semUso = 0;
    for (int i = 1; !colunas.eof(); colunas.proximo(), ++i) {
        const QString tabela = colunas.texto(0).toUpper();
        const QString coluna = colunas.texto(1).toUpper();
        painel.mostraStatus(tabela + u':' + coluna);
        // Only the column name is looked up, so columns of an undeclared table are listed too,
        // unless some declared table has a column of that name.
        if (!declaradas.contains(coluna)) {
            painel.mostraErros(++semUso);
            // One separator per table with findings: X and Y of table A and Z of table B give a
            // separator, A:X, A:Y, a separator, B:Z. ultimaTabela changes only on a finding, so
            // tables without one leave no empty section.
            if (linhas.isEmpty() || tabela != ultimaTabela)
                linhas << linhaSeparadora();
            linhas << tabela + u':' + coluna;
            ultimaTabela = tabela;
        }
        painel.mostraProgresso(i, n);
    }
    gravaArquivoTexto(arquivoCamposSemUso(), linhas);
    painel.acrescentaRelatorio(QStringLiteral("Campos sem Uso CONCLUIDO"));
    return semUso;
}

ResultadoSemUso VerificaSemUso(core::Conexao& cx, const QString& esquema, const PainelManutencao& painel,
                               QWidget* parent)
{
    // Runs before both checks, which compare the database with the declared tables.
    RegistraTabelas(painel.registro());
    ResultadoSemUso r;
    r.tabelas = VerificaTabelasSemUso(cx, esquema, painel);
    r.campos = VerificaCamposSemUso(cx, esquema, painel);
    // Both files are opened even when only one has entries; the other is then empty.
    if (!r.tabelas.isEmpty() || r.campos > 0) {
        MostraArquivoTexto(arquivoTabelasSemUso());
        MostraArquivoTexto(arquivoCamposSemUso());
        platform::aviso(parent, QStringLiteral("Verifique os arquivos textos gerados !"), platform::Icon::Critical);
    } else {
        platform::aviso(parent, QStringLiteral("Nenhum campo/tabela sem uso encontrado !"),
                        platform::Icon::Information);
    }
    return r;
}

// Returns an empty text when the column was dropped, otherwise the reason it was not. A failure of
// the lookup query is raised instead, and ApagaSemUso catches it.
QString ApagaCampo(core::Conexao& cx, const QString& esquema, const QString& tabela, const QString& coluna)
{
    if (!nomeSimples(tabela) || !nomeSimples(coluna))
        return QStringLiteral("nome inválido");
    // Refuses a name declared in any table, by the same rule as the check, so an edited file
    // cannot get a declared column dropped.
    if (colunasConhecidas().contains(coluna.toUpper()))
        return QStringLiteral("campo declarado");
    core::Registros r = cx.consulta(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                                   "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                                    {esquema, tabela, coluna});
    if (r.vazio())
        return QStringLiteral("não existe");
    try {
        // Identifiers cannot be bound as parameters, hence nomeSql, applied to the server's own
        // spelling. The server refuses to drop a table's last column, and that error becomes the
        // returned reason.
        cx.executa(QStringLiteral("ALTER TABLE ") + nomeSql(esquema) + u'.' + nomeSql(r.texto(0))
                   + QStringLiteral(" DROP COLUMN ") + nomeSql(r.texto(1)));
    } catch (const core::Erro& e) {
        return e.texto();
    }
    return {};
}

ResultadoExclusao ApagaSemUso(core::Conexao& cx, const QString& esquema, const PainelManutencao& painel,
                              QWidget* parent)
{
    using platform::Button;
    using platform::Icon;
    ResultadoExclusao r;
    // Either refusal returns with confirmado still unset and before any statement is run, which
    // tells a cancelled run from one that found nothing to drop.
    if (!platform::perguntaSimNao(parent, QStringLiteral("Deseja realmente EXCLUIR as Tabelas e Campos sem uso ?"), {},
                                  Button::No, Icon::Critical))
        return r;
    if (!platform::perguntaSimNao(parent,
                                  QStringLiteral("Certifique-se de que tenha feito um Backup de sua base de dados "
                                                 "antes de prosseguir com essa ação.\r\n")
                                      + QStringLiteral("Caso ja o tenha efetuado clique em <Sim >"),
                                  {}, Button::No, Icon::Critical))
        return r;
    r.confirmado = true;
    // This and apaga keep the returned lists and the report in step, so every outcome should go
    // through one of them.
    const auto ignora = [&](const QString& item, const QString& motivo) {
        r.ignorados << item + QStringLiteral(" (") + motivo + u')';
        painel.acrescentaRelatorio(QStringLiteral("Não apagado: ") + r.ignorados.last());
    };
    const auto apaga = [&](const QString& item) {
        r.apagados << item;
        painel.acrescentaRelatorio(QStringLiteral("Apagado: ") + item);
    };

    const QSet<QString> declaradas = tabelasConhecidas();
    QSet<QString> tabelasApagadas;
    for (const QString& bruta : leArquivoTexto(arquivoTabelasSemUso())) {
        QString nome = bruta.trimmed();
        if (nome.isEmpty() || nome.startsWith(u'='))
            continue;
        if (nome.endsWith(u','))
            nome.chop(1);
        // Trimmed a second time for a blank before the comma: "VELHA ," first becomes "VELHA " and
        // then "VELHA".
        nome = nome.trimmed();
        painel.mostraStatus(nome);
        if (!nomeSimples(nome)) {
            ignora(nome, QStringLiteral("nome inválido"));
            continue;
        }
        if (declaradas.contains(nome.toUpper())) {
            ignora(nome, QStringLiteral("tabela declarada"));
            continue;
        }
        // Inside the loop, so that a table the server refuses to drop is recorded and the next one
        // is still tried.
        try {
            const QString noBanco = tabelaNoBanco(cx, esquema, nome);
            if (noBanco.isEmpty()) {
                ignora(nome, QStringLiteral("não existe"));
                continue;
            }
            // MariaDB commits a DROP TABLE implicitly, so it cannot be rolled back if a later item
            // fails.
            cx.executa(QStringLiteral("DROP TABLE ") + nomeSql(esquema) + u'.' + nomeSql(noBanco));
            // Added only after the DROP succeeded; when it fails, the table's listed columns are
            // still tried one by one below.
            tabelasApagadas.insert(nome.toUpper());
            apaga(nome);
        } catch (const core::Erro& e) {
            ignora(nome, e.texto());
        }
    }

    for (const QString& bruta : leArquivoTexto(arquivoCamposSemUso())) {
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(u'='))
            continue;
        const QString tabela = TabelaDaLinha(linha);
        const QString coluna = linha.section(u':', 1).trimmed();
        // The column file was written while these tables existed. Without this test, each of their
        // columns would be reported as not existing.
        if (tabelasApagadas.contains(tabela.toUpper()))
            continue;   // gone with its table
        painel.mostraStatus(linha);
        QString motivo;
        // ApagaCampo turns errors of the ALTER into a reason but lets those of its query through;
        // both end up in motivo here.
        try {
            motivo = ApagaCampo(cx, esquema, tabela, coluna);
        } catch (const core::Erro& e) {
            motivo = e.texto();
        }
        if (motivo.isEmpty())
            apaga(tabela + u':' + coluna);
        else
            ignora(tabela + u':' + coluna, motivo);
    }
    // Shown whatever was skipped; the details are in the report lines and in r.ignorados.
    platform::aviso(parent, QStringLiteral("Processo concluído !"), Icon::Information);
    return r;
}

} // namespace schema

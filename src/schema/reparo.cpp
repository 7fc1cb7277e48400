/*
 * Repairs the declared tables with a single REPAIR TABLE statement and sorts the server's answer
 * into failures per table. ReparaBaseDados registers the tables and calls ReparaTabelas, which
 * runs the client program with its output sent to a temporary file and then parses that file.
 * Trouble in reaching the server or running the statement is thrown, while a table that could not
 * be repaired is returned and shown.
 */
#include "reparo.h"

#include "backup.h"
#include "declaracoes.h"

#include "core/configini.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "platform/interaction.h"
#include "platform/lancador.h"

#include <QDir>
#include <QTemporaryFile>

namespace schema {

QString ComandoReparo(const QList<Tabela>& tabelas)
{
    QStringList nomes;
    for (const Tabela& t : tabelas) {
        // The names enter the statement unquoted, so a blank or comma in one would change its
        // meaning. Tables A and B give REPAIR TABLE A,B.
        if (!nomeSimples(t.nome))
            throw core::Erro(QStringLiteral("nome de tabela inválido: ") + t.nome);
        nomes << t.nome;
    }
    return QStringLiteral("REPAIR TABLE ") + nomes.join(u',');
}

QList<FalhaReparo> ReparaTabelas(const PainelManutencao& painel, QWidget* parent)
{
    // Built first, so an invalid name throws before the client program is started.
    const QString comando = ComandoReparo(tabelasDeclaradas());
    // The ODBC driver cannot read the answer of a table-maintenance statement (it
    // loses the connection or crashes), so the statement goes through the client
    // program, logged in as the server's administrator on the configured database.
    const QString programa = localizaPrograma(programaCliente());
    if (programa.isEmpty())
        throw core::ErroBanco(QStringLiteral("programa cliente do banco de dados não encontrado: ")
                              + programaCliente());
    if (bancoParaCliente().isEmpty())
        throw core::ErroBanco(QStringLiteral("nome de base inválido: ") + core::ini().INI_BANCO);
    const auto opcoes = arquivoOpcoesCliente();
    // Opening it creates the file and settles its unique name. QTemporaryFile deletes it when
    // saida goes out of scope, also when one of the throws below is taken.
    QTemporaryFile saida(QDir::temp().filePath(QStringLiteral("korvanto-reparo-XXXXXX.txt")));
    if (!opcoes || !saida.open())
        throw core::ErroArquivo(QStringLiteral("não foi possível preparar o acesso ao servidor"));
    // Closed so that the client's output can be written under that name; open() further down
    // reopens the same file.
    saida.close();
    painel.mostraStatus(QStringLiteral("Reparando Tabelas"));
    // --batch makes the client print rows with tabs between the fields, and --skip-column-names
    // drops the heading, which would otherwise be parsed as a row.
    const platform::Execucao e = platform::lancador().executa(
        programa,
        argumentosCliente(opcoes->fileName(),
                          {QStringLiteral("--batch"), QStringLiteral("--skip-column-names"), QStringLiteral("-e"), comando}),
        {}, saida.fileName());
    if (!e.iniciou)
        throw core::ErroBanco(QStringLiteral("não foi possível executar ") + programa);
    // A zero exit code only means that the statement ran; whether each table was repaired is told
    // by the rows.
    if (e.codigoSaida != 0)
        throw core::ErroBanco(QString::fromLocal8Bit(e.saidaErro).trimmed());
    if (!saida.open())
        throw core::ErroArquivo(QStringLiteral("resposta do reparo ilegível"));
    const QStringList linhas = QString::fromUtf8(saida.readAll()).split(u'\n', Qt::SkipEmptyParts);

    // One or more rows per table: Table, Op, Msg_type, Msg_text. An error row, or a
    // closing status other than OK, is a failure of that table.
    QList<FalhaReparo> falhas;
    for (const QString& linha : linhas) {
        const QStringList campos = linha.split(u'\t');
        if (campos.size() < 4)
            continue;
        const QString tipo = campos[2].toLower();
        // Tabs beyond the third belong to the message, so the remaining fields are joined again.
        const QString texto = campos.mid(3).join(u'\t');
        // The row "loja.CLIENTES, repair, status, OK" passes. Other types, such as warning or
        // note, do not count as failures by themselves.
        const bool falhou = tipo == u"error" || (tipo == u"status" && texto.compare(u"OK", Qt::CaseInsensitive) != 0);
        if (!falhou)
            continue;
        // The server answers with database.table; loja.CLIENTES becomes CLIENTES.
        const QString tabela = campos[0].section(u'.', 1);
        // The rows of one table follow each other, so comparing with the last entry is enough. An
        // error "Corrupt" and a status "Operation failed" become one entry, "Corrupt; Operation
        // failed".
        if (!falhas.isEmpty() && falhas.last().tabela == tabela)
            falhas.last().texto += QStringLiteral("; ") + texto;
        else
            falhas.append({tabela, texto});
    }

    if (falhas.isEmpty()) {
        painel.acrescentaRelatorio(QStringLiteral("Reparo de Tabelas CONCLUIDO"));
        platform::aviso(parent, QStringLiteral("Base ") + bancoNoServidor() + QStringLiteral(" foi reparada com Sucesso"),
                        platform::Icon::Information);
    } else {
        QString texto = QStringLiteral("Base ") + bancoNoServidor() + QStringLiteral(": tabelas não reparadas:");
        for (const FalhaReparo& f : falhas) {
            texto += QStringLiteral("\r\n") + f.tabela + QStringLiteral(": ") + f.texto;
            painel.acrescentaRelatorio(QStringLiteral("Tabela não reparada: ") + f.tabela);
        }
        platform::aviso(parent, texto, platform::Icon::Critical);
    }
    return falhas;
}

void ReparaBaseDados(const PainelManutencao& painel, QWidget* parent)
{
    try {
        // Has to come before ReparaTabelas, which takes its table list from the declarations.
        RegistraTabelas(painel.registro());
        ReparaTabelas(painel, parent);
    } catch (const core::Erro& e) {
        platform::aviso(parent, QStringLiteral("Base ") + bancoNoServidor() + QStringLiteral(" não foi reparada: ")
                                    + e.texto(),
                        platform::Icon::Critical);
    }
}

void registraRotinasManutencao()
{
    // Run by name, the routine gets an empty panel and no parent window, so its result appears
    // only in the message boxes.
    core::registraRotina(QStringLiteral("ReparaBaseDados"), [] { ReparaBaseDados(); });
}

} // namespace schema

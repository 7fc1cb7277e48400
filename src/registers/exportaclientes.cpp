/*
 * Exports the active customers to a spreadsheet for another tool. The query shapes most columns in
 * SQL, the report corrects state and CEP while formatting each line, and the last function ties
 * the steps together: query, preview, file name, folder, export. Errors raised along the way end
 * in one message to the operator.
 */
#include "exportaclientes.h"

#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "reports/engine/relatorio.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace registers {

core::Registros ExportaClientesCRM()
{
    // The four placeholders are filled in SELECT order: pais, ORIGEM, MERCADO, NOMECONTATO. The
    // city keeps only its first letter in capitals ("CAMPINAS" gives "Campinas", "SANTO ANDRE"
    // gives "Santo andre"). The CEP comes out alike with or without punctuation: "01.310-100" and
    // "01310100" both give "01310-100".
    return core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CLINOM AS clinom, ? AS pais, CLIUF AS cliuf, "
                       "CONCAT(UPPER(LEFT(CLICID, 1)), LOWER(SUBSTRING(CLICID, 2))) AS clicid, CLIEND AS cliend, "
                       "? AS ORIGEM, ? AS MERCADO, ? AS NOMECONTATO, CLIBAI AS clibai, "
                       "CONCAT(LEFT(REPLACE(CLICEP, '.', ''), 5), '-', RIGHT(CLICEP, 3)) AS clicep, "
                       "CLITEL AS clitel, CLITELREF AS clitel2, CLIEMAIL AS EMAILCONTATO, CLITELTRAB AS telcontato, "
                       "CLIOBS AS cliobs FROM CLIENTES WHERE CLISTATUS = 'A'"),
        {QStringLiteral("Brasil"), QStringLiteral("Prospecção Ativa"), QStringLiteral("Outros"),
         QStringLiteral("Contato")});
}

reports::Relatorio RelatorioClientesCRM(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActvClientExact"));
    r.defineRegistros(std::move(linhas));
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
        // Other states keep their two-letter code.
        const QString uf = f.texto(QStringLiteral("cliuf"));
        if (uf == u"SP")
            f.elemento(QStringLiteral("fldEstado")).texto = QStringLiteral("São Paulo");
        else if (uf == u"PR")
            f.elemento(QStringLiteral("fldEstado")).texto = QStringLiteral("Paraná");
        // A CEP never typed (its prompt alone) is empty, not "_____-___".
        if (core::Digitos(f.texto(QStringLiteral("clicep"))).isEmpty())
            f.elemento(QStringLiteral("fldCep")).texto.clear();
    });
    return r;
}

QString ArquivoClientesCRM(const QString& computador, const QDateTime& instante)
{
    // Characters not listed are dropped, not replaced: "PC-CAIXA_01" becomes "PCCAIXA01". The
    // stamp below separates hours, minutes and seconds with dashes because Windows allows no colon
    // in a file name.
    static const QString admitidos = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZÇ");
    QString nome;
    for (QChar c : core::maiusculas(computador))
        if (admitidos.contains(c))
            nome += c;
    return QStringLiteral("C:\\Quarnel\\") + nome + u' ' + instante.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))
           + QStringLiteral(".xls");
}

void GeraPlanilhaClientesCRM(QWidget* pai)
{
    try {
        core::Registros linhas = ExportaClientesCRM();
        // Must be asked before the rows are moved into the report.
        if (linhas.vazio())
            return;
        reports::Relatorio r = RelatorioClientesCRM(std::move(linhas));
        if (!r.visualiza(pai))
            return;
        // The name is made after the preview closes, so its stamp is the time of writing, not of
        // opening the preview.
        const QString arquivo = ArquivoClientesCRM(core::NomeComputador(), platform::agora());
        const QString local = platform::caminho(arquivo);
        const QString pasta = QFileInfo(local).absolutePath();
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(pasta))
            throw core::ErroArquivo(QStringLiteral("Não foi possível criar a pasta C:\\Quarnel\\ para a planilha."));
        r.exportaPlanilha(local, pai);
    } catch (const core::Erro& e) {
        platform::aviso(pai, QStringLiteral("A planilha de clientes não foi gravada.\r\n") + core::MensagemParaOperador(e),
                        platform::Icon::Critical);
    }
}

} // namespace registers

/*
 * Loads the start-up settings from a text file of key and value lines into one shared
 * ConfiguracaoIni, reached through ini(). LeConfiguracaoIni drives the work: it builds the file
 * name from UNIDADE_CONEXAO, which must be set before the call, writes a template and ends the run
 * if the file is missing, and otherwise searches the decoded lines for one key at a time.
 * ConfiguracaoIniCompleta then decides whether the operator is sent to the editor registered
 * through defineAbreFrmConfigIni.
 */
#include "configini.h"

#include "cp1252.h"
#include "erros.h"

#include "platform/caminhos.h"
#include "platform/fim.h"
#include "platform/interaction.h"
#include "platform/sistema.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

namespace core {
namespace {

ConfiguracaoIni g_ini;
QString g_unidade;

QString leArquivo(const QString& arquivo)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroArquivo(QObject::tr("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    // Decoding has to come before the key search: the Ç of ENDEREÇO: is a single byte in
    // Windows-1252 and would not match if taken as UTF-8.
    return deCp1252(f.readAll());
}

void escreveModelo(const QString& arquivo)
{
    // QSaveFile puts the file in place only at commit(), so a failed write leaves no partial file
    // that the next start would take for an existing configuration.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw ErroArquivo(QObject::tr("Não foi possível criar o arquivo %1: %2").arg(arquivo, f.errorString()));
    QByteArray conteudo;
    for (const QString& chave : chavesConfigPadrao())
        conteudo += paraCp1252(chave) + "\r\n";
    if (f.write(conteudo) != conteudo.size() || !f.commit())
        throw ErroArquivo(QObject::tr("Não foi possível gravar o arquivo %1: %2").arg(arquivo, f.errorString()));
}

QString valorDe(const QStringList& linhas, const QString& chave)
{
    for (const QString& linha : linhas) {
        const qsizetype at = linha.indexOf(chave);
        if (at >= 0)
            return linha.mid(at + chave.size());
    }
    return {};
}

int inteiroDe(const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        throw ErroConversao(QObject::tr("Valor inválido para NFE_CASAS_APOS_VIRGULA: \"%1\"").arg(texto));
    return n;
}

} // namespace

ConfiguracaoIni& ini() { return g_ini; }
void reiniciaIni() { g_ini = ConfiguracaoIni {}; }
QString& UNIDADE_CONEXAO() { return g_unidade; }

const QStringList& chavesConfigPadrao()
{
    static const QStringList chaves {
        "IP:", "BANCO:", "USUARIO:", "EMPRESA:", "ENDEREÇO:", "TELEFONE:", "CNPJ:",
        "NFE_CASAS_APOS_VIRGULA:", "NFE_ARREDONDA_TOTAL:", "ENTRADARAPIDA:",
        "PERGUNTA_CHAMADO_TESTE:", "PERGUNTA_CHAMADO_ATUALIZACAO:", "GERA_EXCEL:",
        "ACBR_DIRETORIO_ENTRADA:", "ACBR_DIRETORIO_SAIDA:",
    };
    return chaves;
}

void AdicionaChaveConfig(const QString& chave)
{
    g_ini.CHAVES_CONFIG.append(chave);
    g_ini.QTD_CHAVES_CONFIG += 1;
}

QString LeChaveConfig(const QString& arquivo, const QString& chave)
{
    if (!QFileInfo::exists(arquivo))
        return {};
    return valorDe(linhasDoTexto(leArquivo(arquivo)), chave);
}

bool ConfiguracaoIniCompleta()
{
    const ConfiguracaoIni& c = g_ini;
    // Decimal places are accepted only from 2 to 5, so the 0 kept for an empty value fails here.
    // INI_GERA_EXCEL is not required.
    return !c.INI_IP.isEmpty() && !c.INI_BANCO.isEmpty() && !c.INI_USUARIO.isEmpty()
        && !c.INI_EMPRESA.isEmpty() && !c.INI_ENDERECO.isEmpty() && !c.INI_TELEFONE.isEmpty()
        && !c.INI_CNPJ.isEmpty() && c.INI_NFE_CASAS_APOS_VIRGULA > 1 && c.INI_NFE_CASAS_APOS_VIRGULA < 6
        && !c.INI_NFE_ARREDONDA_TOTAL.isEmpty() && !c.INI_ENTRADARAPIDA.isEmpty()
        && !c.INI_PERGUNTA_CHAMADO_TESTE.isEmpty() && !c.INI_PERGUNTA_CHAMADO_ATUALIZACAO.isEmpty();
}

namespace {
AbreEditorConfigIni g_abreEditor = nullptr;

void abreEditor(QWidget* parent)
{
    if (g_abreEditor)
        g_abreEditor(parent);
}
} // namespace

void defineAbreFrmConfigIni(AbreEditorConfigIni abre) { g_abreEditor = abre; }

void LeConfiguracaoIni(bool silencioso)
{
    using platform::Icon;
    ConfiguracaoIni& c = g_ini;
    c.ARQUIVO_CONFIG = g_unidade + "\\CONFIG_" + platform::nomeExecutavel() + ".INI";
    // Emptied first, so a second reading does not list the keys twice.
    c.QTD_CHAVES_CONFIG = 0;
    c.CHAVES_CONFIG.clear();
    for (const QString& chave : chavesConfigPadrao())
        AdicionaChaveConfig(chave);

    const QString arquivo = platform::caminho(c.ARQUIVO_CONFIG);
    if (!QFileInfo::exists(arquivo)) {
        escreveModelo(arquivo);
        platform::aviso(nullptr, QObject::tr("Verifique o arquivo de Configuração está imcompleto !"),
                        Icon::Critical);
        abreEditor(nullptr);
        platform::encerraPrograma();
    }

    // Each key is looked up from the top of the file, as its own pass.
    const QStringList linhas = linhasDoTexto(leArquivo(arquivo));
    c.INI_IP = maiusculas(valorDe(linhas, "IP:").trimmed());
    c.INI_BANCO = maiusculas(valorDe(linhas, "BANCO:").trimmed());
    c.INI_USUARIO = minusculas(valorDe(linhas, "USUARIO:"));
    c.INI_EMPRESA = maiusculas(valorDe(linhas, "EMPRESA:"));
    c.INI_ENDERECO = valorDe(linhas, "ENDEREÇO:");
    c.INI_TELEFONE = valorDe(linhas, "TELEFONE:");
    c.INI_CNPJ = valorDe(linhas, "CNPJ:");
    c.INI_ENTRADARAPIDA = valorDe(linhas, "ENTRADARAPIDA:");
    const QString casas = valorDe(linhas, "NFE_CASAS_APOS_VIRGULA:");
    // An empty text becomes 0 and is later reported as incomplete; " 3 " gives 3, while "abc"
    // throws ErroConversao and leaves the fields below unread.
    c.INI_NFE_CASAS_APOS_VIRGULA = casas.isEmpty() ? 0 : inteiroDe(casas);
    c.INI_NFE_ARREDONDA_TOTAL = valorDe(linhas, "NFE_ARREDONDA_TOTAL:");
    c.INI_PERGUNTA_CHAMADO_TESTE = valorDe(linhas, "PERGUNTA_CHAMADO_TESTE:");
    c.INI_PERGUNTA_CHAMADO_ATUALIZACAO = valorDe(linhas, "PERGUNTA_CHAMADO_ATUALIZACAO:");
    c.INI_GERA_EXCEL = valorDe(linhas, "GERA_EXCEL:");

    if (!ConfiguracaoIniCompleta()) {
        // The silent path also skips the address check below, so the caller has to ask
        // ConfiguracaoIniCompleta for the outcome.
        if (silencioso)
            return;
        platform::aviso(nullptr, QObject::tr("Verifique as Configurações estão incompletas !"), Icon::Critical);
        abreEditor(nullptr);
    }

    // c refers to g_ini, so an address stored there while the editor was open counts here; the
    // file itself is not read again.
    if (c.INI_IP.trimmed().isEmpty()) {
        platform::aviso(nullptr,
                        QObject::tr("DESTINO DA CONEXÃO INVÁLIDA, CONFIGURE O ARQUIVO ") + c.ARQUIVO_CONFIG,
                        Icon::Critical);
        platform::encerraPrograma();
    }
}

} // namespace core

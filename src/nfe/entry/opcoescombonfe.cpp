/*
 * Writes and reads the small text file that remembers the last choices of the NF-e window's combo
 * boxes. Writing builds the four lines in memory and replaces the file in one step; reading first
 * checks that the path is a readable text file and only then lets CL_DIVERSOS find the option's
 * line. Failures come back as values with a number, a description and a step, which
 * MensagemFalhaOpcoes turns into the text to show.
 */
#include "opcoescombonfe.h"

#include "core/configini.h"
#include "core/cp1252.h"
#include "core/textos.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace nfe::entry {
namespace {

// The numbers the operator is shown, one per kind of failure.
constexpr int CAMINHO_NAO_ENCONTRADO = 76;
constexpr int PERMISSAO_NEGADA = 70;
constexpr int ERRO_DE_ACESSO = 75;

// Works out the reason afterwards from the state of the path: missing folder 76, something there
// that is not a file 75, and whatever else 70.
FalhaOpcoesCombo falhaDeAbertura(const QString& local, int linha)
{
    const QFileInfo info(local);
    if (!info.dir().exists())
        return {CAMINHO_NAO_ENCONTRADO, QStringLiteral("Caminho não encontrado"), linha};
    if (info.exists() && !info.isFile())
        return {ERRO_DE_ACESSO, QStringLiteral("Erro de acesso ao caminho/arquivo"), linha};
    return {PERMISSAO_NEGADA, QStringLiteral("Permissão negada"), linha};
}

// A text file holds no control characters other than tab, CR and LF.
bool pareceTexto(const QByteArray& bytes)
{
    for (const char c : bytes) {
        // Plain char may be signed: an accented byte such as 0xE7 would then be negative, compare
        // below 0x20 and make ordinary text be refused.
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\t' && u != '\r' && u != '\n') || u == 0x7F)
            return false;
    }
    return true;
}

} // namespace

QString ArquivoOpcoesCombo() { return core::UNIDADE_CONEXAO() + QStringLiteral("\\opcoes_combobox_nfe.txt"); }

std::optional<FalhaOpcoesCombo> GravaOpcoesCombo(const QString& tipoVenda, const QString& tipoConsumidor,
                                                 const QString& natureza)
{
    const QString local = platform::caminho(ArquivoOpcoesCombo());
    QSaveFile f(local);
    if (!f.open(QIODevice::WriteOnly))
        return falhaDeAbertura(local, 1);
    const QString fim = QStringLiteral("\r\n");
    const QString texto = QStringLiteral("[NFE COMBOBOX OPTIONS]") + fim + QStringLiteral("[TIPO VENDA]=") + tipoVenda
        + fim + QStringLiteral("[TIPO CONSUMIDOR]=") + tipoConsumidor + fim
        + QStringLiteral("[NATUREZA DA OPERAÇÃO]=") + natureza + fim;
    const QByteArray bytes = core::paraCp1252(texto);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return FalhaOpcoesCombo {ERRO_DE_ACESSO, QStringLiteral("Erro de acesso ao caminho/arquivo"), 2};
    }
    // QSaveFile writes to a temporary file, and the real one is replaced only by this commit.
    if (!f.commit())
        return falhaDeAbertura(local, 3);
    return std::nullopt;
}

QString LeOpcaoCombo(const QString& opcao, std::optional<FalhaOpcoesCombo>* falha)
{
    // Clears what an earlier call left in the caller's variable, so a set value after return
    // belongs to this call.
    if (falha)
        falha->reset();
    const QString arquivo = ArquivoOpcoesCombo();
    const QString local = platform::caminho(arquivo);
    if (!QFileInfo::exists(local))
        return {};
    QFile f(local);
    if (!QFileInfo(local).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (falha)
            *falha = falhaDeAbertura(local, 2);
        return {};
    }
    if (!pareceTexto(f.readAll())) {
        if (falha)
            *falha = FalhaOpcoesCombo {ERRO_DE_ACESSO,
                                       QStringLiteral("O arquivo %1 não é um arquivo de texto").arg(arquivo), 2};
        return {};
    }
    const core::CL_DIVERSOS& diversos = core::CL_DIVERSOS::instancia();
    const QString resto = diversos.LER_VAR(arquivo, QLatin1Char('[') + opcao + QLatin1Char(']'));
    return diversos.LER_APOS2(resto, QStringLiteral("="), false);
}

QString MensagemFalhaOpcoes(const FalhaOpcoesCombo& falha, const QString& procedimento)
{
    // The four texts are filled in by one call, so a "%" followed by a digit inside the
    // description is not taken for another placeholder.
    return QStringLiteral("%1 %2\r\nErro em %3, Linha: %4")
        .arg(QString::number(falha.numero), falha.descricao, procedimento, QString::number(falha.linha));
}

} // namespace nfe::entry

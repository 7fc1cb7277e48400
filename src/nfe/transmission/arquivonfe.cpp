#include "arquivonfe.h"
#include "secoescte.h"

#include "core/conversoes.h"
#include "core/cp1252.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace nfe::transmission {

namespace {

const QString FimDeLinha = QStringLiteral("\r\n");

} // namespace

QString TextoNFe(const QString& texto)
{
    return detalhe::Limpo(texto);
}

QString EsquerdaNFe(const QString& texto, int n)
{
    return TextoNFe(texto).left(n);
}

QString ValorNFe(const core::Decimal& valor, int casas)
{
    return valor.formata(casas, false);
}

core::Decimal NumeroNFe(const QString& texto)
{
    const auto n = core::LeNumeroTelaOuSql(TextoNFe(texto).trimmed());
    return n ? *n : core::Decimal(0);
}

QString ValorNFe(const QString& texto, int casas)
{
    // A text without a point is read in the screen form: formatted on its own
    // digits, without building the number.
    const QString t = TextoNFe(texto);
    const QStringView v = QStringView(t).trimmed();
    if (!v.contains(u'.'))
        return core::Decimal::formataTela(v, casas, false, false);
    return ValorNFe(NumeroNFe(texto), casas);
}

QString ValorPassadoNFe(const QString& texto)
{
    QString t = TextoNFe(texto);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString InteiroNFe(const QString& texto)
{
    const auto n = core::LeNumeroTelaOuSql(TextoNFe(texto).trimmed());
    if (!n)
        return {};
    return n->trunca(0).formata(0, false);
}

SecaoNFe::SecaoNFe(const QString& nome)
    : m_texto(QLatin1Char('[') + nome + QLatin1Char(']') + FimDeLinha)
{
}

SecaoNFe::SecaoNFe(const QString& nome, int numero)
    : SecaoNFe(nome + QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')))
{
}

SecaoNFe& SecaoNFe::linha(const QString& chave, const QString& valor)
{
    m_texto += chave;
    m_texto += QLatin1Char('=');
    m_texto += TextoNFe(valor);
    m_texto += FimDeLinha;
    return *this;
}

SecaoNFe& SecaoNFe::linhaSePreenchido(const QString& chave, const QString& valor)
{
    if (!TextoNFe(valor).isEmpty())
        linha(chave, valor);
    return *this;
}

QString JuntaSecoesNFe(const QStringList& secoes)
{
    QString arquivo;
    for (const QString& secao : secoes) {
        if (secao.isEmpty())
            continue;
        arquivo += secao;
        if (!secao.endsWith(FimDeLinha))
            arquivo += FimDeLinha;
    }
    return arquivo;
}

QByteArray ArquivoNFeCp1252(const QString& texto)
{
    return core::paraCp1252(texto);
}

namespace {

bool sincronizaArquivoNFe(QFile& f)
{
#ifdef Q_OS_WIN
    return ::_commit(f.handle()) == 0;
#else
    return ::fsync(f.handle()) == 0;
#endif
}

} // namespace

bool GravaArquivoNFe(const QString& caminhoWindows, const QString& texto)
{
    // The bytes go to a new file beside the old one, which one rename then
    // puts in its place: a reader (the monitor) finds the old file or the new
    // one, each whole, and a write that fails leaves the old file as it was.
    // The new file is forced to the disk before the rename: the monitor's
    // command that names it is written after it, so after a power cut that
    // command never stands beside a file holding only part of the note.
    const QString destino = platform::caminho(caminhoWindows);
    const QFileInfo antigo(destino);
    if (antigo.exists() && (antigo.isDir() || !antigo.isWritable()))
        return false;
    const QByteArray bytes = ArquivoNFeCp1252(texto);
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        const QString novo = destino + QStringLiteral(".novo-%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                      QLatin1Char('0'));
        QFile f(novo);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(novo))
                continue;   // a name already taken: another one
            return false;
        }
        bool escrito = f.write(bytes) == bytes.size() && f.flush() && sincronizaArquivoNFe(f);
        f.close();
        escrito = escrito && f.error() == QFileDevice::NoError;
        if (escrito && antigo.exists())
            QFile::setPermissions(novo, antigo.permissions());
        std::error_code erro = std::make_error_code(std::errc::io_error);
        if (escrito)
            std::filesystem::rename(std::filesystem::path(novo.toStdU16String()),
                                    std::filesystem::path(destino.toStdU16String()), erro);
        if (erro) {
            QFile::remove(novo);
            return false;
        }
        return true;
    }
    return false;
}

} // namespace nfe::transmission

#include "arquivonfe.h"
#include "secoescte.h"

#include "core/conversoes.h"
#include "core/cp1252.h"
#include "platform/caminhos.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringBuilder>

#include <algorithm>
#include <cstring>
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

// The text's number (as NumeroNFe reads it) formatted on its own digits: a
// text of one point and no comma is in the SQL form, whose point is the
// screen form's comma.
QString NumeroDoTextoFormatado(const QString& texto, int casas, bool sql)
{
    const QString limpo = TextoNFe(texto);
    const QStringView t = QStringView(limpo).trimmed();
    if (!t.contains(u',') && t.count(u'.') == 1) {
        QString tela = t.toString();
        tela.replace(u'.', u',');
        return core::Decimal::formataTela(tela, casas, sql, false);
    }
    return core::Decimal::formataTela(t, casas, sql, false);
}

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
    return NumeroDoTextoFormatado(texto, casas, false);
}

QString ValorSqlNFe(const QString& texto, int casas)
{
    return NumeroDoTextoFormatado(texto, casas, true);
}

QString ValorDoCampoNFe(const QVariant& valor, int casas, bool sql)
{
    if (valor.isNull() || !valor.isValid())
        return core::Decimal::formataDouble(0, casas, sql, false);
    // the stored kinds of an amount, without building the decimal number
    if (valor.typeId() == QMetaType::Double)
        return core::Decimal::formataDouble(*static_cast<const double*>(valor.constData()), casas, sql, false);
    if (valor.typeId() == QMetaType::QString)
        return core::Decimal::formataTela(*static_cast<const QString*>(valor.constData()), casas, sql, false);
    const core::Decimal n = core::NumeroDoValor(valor).value_or(core::Decimal(0));
    return sql ? n.paraSql(casas) : ValorNFe(n, casas);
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

namespace {

// Room for a section of a few dozen short lines, so that its lines seldom
// move it.
constexpr qsizetype LugarDaSecao = 512;

// "chave=valor" and the line end added at the end of a section's text, the
// room made once and the parts copied in place; the decimal points of the
// value become commas when passada.
void AcrescentaLinhaNFe(QString& texto, const QString& chave, QStringView valor, bool passada)
{
    const qsizetype antes = texto.size();
    const qsizetype depois = antes + chave.size() + 1 + valor.size() + 2;
    if (depois > texto.capacity())
        texto.reserve(std::max(depois, 2 * texto.capacity()));
    texto.resize(depois);
    char16_t* d = reinterpret_cast<char16_t*>(texto.data()) + antes;
    if (!chave.isEmpty())
        std::memcpy(d, chave.constData(), size_t(chave.size()) * sizeof(char16_t));
    d += chave.size();
    *d++ = u'=';
    const char16_t* v = valor.utf16();
    if (passada) {
        for (qsizetype i = 0; i < valor.size(); ++i)
            *d++ = v[i] == u'.' ? u',' : v[i];
    } else if (!valor.isEmpty()) {
        std::memcpy(d, v, size_t(valor.size()) * sizeof(char16_t));
        d += valor.size();
    }
    *d++ = u'\r';
    *d = u'\n';
}

} // namespace

SecaoNFe::SecaoNFe(const QString& nome) { comeca(nome, std::nullopt); }

SecaoNFe::SecaoNFe(const QString& nome, int numero) { comeca(nome, numero); }

void SecaoNFe::comeca(const QString& nome, std::optional<int> numero)
{
    m_texto.reserve(LugarDaSecao);
    m_texto += QLatin1Char('[');
    m_texto += nome;
    if (numero && *numero >= 0 && *numero <= 999) {
        m_texto += QChar(u'0' + *numero / 100);
        m_texto += QChar(u'0' + *numero / 10 % 10);
        m_texto += QChar(u'0' + *numero % 10);
    } else if (numero) {
        m_texto += QStringLiteral("%1").arg(*numero, 3, 10, QLatin1Char('0'));
    }
    m_texto += QLatin1Char(']');
    m_texto += FimDeLinha;
}

SecaoNFe& SecaoNFe::linha(const QString& chave, const QString& valor)
{
    // a simple value as it is
    if (detalhe::Simples(valor))
        AcrescentaLinhaNFe(m_texto, chave, valor, false);
    else
        AcrescentaLinhaNFe(m_texto, chave, TextoNFe(valor), false);
    return *this;
}

SecaoNFe& SecaoNFe::linhaPassada(const QString& chave, const QString& valor)
{
    if (!detalhe::Simples(valor))
        return linha(chave, ValorPassadoNFe(valor));
    AcrescentaLinhaNFe(m_texto, chave, valor, true);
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

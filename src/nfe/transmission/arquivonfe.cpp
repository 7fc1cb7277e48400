#include "arquivonfe.h"
#include "secoescte.h"

#include "core/conversoes.h"
#include "core/cp1252.h"
#include "platform/caminhos.h"

#include <QSaveFile>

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

bool GravaArquivoNFe(const QString& caminhoWindows, const QString& texto)
{
    QSaveFile f(platform::caminho(caminhoWindows));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = ArquivoNFeCp1252(texto);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace nfe::transmission

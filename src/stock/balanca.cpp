// Scale labels typed as product codes: the two layouts, the marker file and
// the rotation of the scale log.
#include "balanca.h"

#include "acertoestoque.h"

#include "core/arquivos.h"
#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/registros.h"
#include "core/textos.h"
#include "platform/instalacao.h"

#include <QFile>

namespace stock {
namespace {

constexpr int LINHAS_LOG_BALANCA = 300;

bool soDigitos(const QString& t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The digits read as a whole number: leading zeros dropped ("0" for zeros only).
QString comoNumero(const QString& digitos)
{
    qsizetype i = 0;
    while (i < digitos.size() - 1 && digitos[i] == u'0')
        ++i;
    return digitos.mid(i);
}

// The sale price of a product, when it is a number.
std::optional<core::Decimal> precoVendaBalanca(const QString& produto)
{
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT PROD_PRECOVENDA FROM PRODUTOS WHERE PROD_CODIGO = ?"), {produto});
    if (r.eof())
        return std::nullopt;
    return core::NumeroDoValor(r.campo(0));
}

// Copied to the stamped name and deleted once the copy exists; failures ignored.
void giraLogBalanca()
{
    if (core::ArquivoExiste(LOG_BALANCA).isEmpty())
        return;
    if (core::CL_DIVERSOS::instancia().LER_LINHAS(LOG_BALANCA) <= LINHAS_LOG_BALANCA)
        return;
    const QString copia = QStringLiteral("C:\\PRODBALANCA") + core::CarimboDataHora() + QStringLiteral(".TXT");
    const QString origem = core::caminhoLocal(LOG_BALANCA);
    if (QFile::copy(origem, core::caminhoLocal(copia)) && !core::ArquivoExiste(copia).isEmpty())
        QFile::remove(origem);
}

} // namespace

QString& CODIGO_BALANCA()
{
    static QString codigo;
    return codigo;
}

QString& QUANTIDADE_BALANCA()
{
    static QString quantidade;
    return quantidade;
}

int TamanhoCodigoBalanca()
{
    bool ok = false;
    const int n = platform::Instalacao::valor(QStringLiteral("TAMANHO_CODIGO_BALANCA"), QStringLiteral("6"))
                      .trimmed()
                      .toInt(&ok);
    return ok && n >= 1 && n <= 6 ? n : 6;
}

bool DecodificaCodigoBalanca(QString& codigo)
{
    // 1.
    codigo = codigo.trimmed();
    CODIGO_BALANCA().clear();
    QUANTIDADE_BALANCA().clear();
    // 2. A real product code is never taken for a label.
    if (ProdutoExiste(codigo))
        return false;
    // 3.
    if (codigo.size() <= 12)
        return false;
    const QChar primeiro = codigo[0];
    if (primeiro != u'2' && primeiro != u'3')
        return false;
    const bool peso = primeiro == u'2' && !core::ArquivoExiste(MARCADOR_BALANCA).isEmpty();
    // 4.
    const QString digitos = codigo.mid(1, TamanhoCodigoBalanca());
    const QString parteValor = codigo.mid(7, peso ? 6 : 5);
    if (!soDigitos(digitos) || !soDigitos(parteValor) || parteValor.size() != (peso ? 6 : 5))
        return false;
    const QString produto = comoNumero(digitos);
    core::Decimal valor = core::Decimal::deMantissa(parteValor.toLongLong(), peso ? 4 : 2);
    if (peso) {
        const auto preco = precoVendaBalanca(produto);
        if (!preco)
            return false;
        valor = (valor * *preco).arredonda(2);
    }
    // 5, 6.
    if (core::ExecutaConsultaValor(QStringLiteral("SELECT BALANCA FROM PRODUTOS WHERE PROD_CODIGO = ?"), {produto})
            .trimmed()
        != QLatin1String("S"))
        return false;
    // 7.
    const auto preco = precoVendaBalanca(produto);
    if (!preco || *preco <= core::Decimal())
        return false;
    // 8.
    codigo = produto;
    CODIGO_BALANCA() = produto;
    QUANTIDADE_BALANCA() = (valor / *preco).texto();
    // 9.
    giraLogBalanca();
    return true;
}

} // namespace stock

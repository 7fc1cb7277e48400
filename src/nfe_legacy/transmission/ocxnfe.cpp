#include "nfe_legacy/transmission/ocxnfe.h"

#include "nfe_legacy/transmission/registronfe.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"

#include "nfe_legacy/entry/chavenotafisc.h"

#include "core/filtros.h"
#include "platform/caminhos.h"

#include <QDate>

namespace nfe_legacy::transmission {

QString CaminhoProtocoloGuardado(const QString& chave44)
{
    return platform::caminho(LeRegistroNfe(registronfe::PathPrincipal) + QStringLiteral("\\nfe\\arquivos\\assinado\\NFe")
                             + chave44 + QStringLiteral("-protNFe.xml"));
}

namespace {

// The text of a whole number that fits its width (leading zeros allowed), as
// a number; -1 when it is anything else.
qint64 inteiroDaChaveOcx(const QString& texto, int largura)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || !core::SoDigitos(t))
        return -1;
    QString sem = t;
    while (sem.size() > 1 && sem.startsWith(QLatin1Char('0')))
        sem.remove(0, 1);
    return sem.size() > largura ? -1 : sem.toLongLong();
}

QString recusaChaveOcx(const QString& campo, const QString& valor)
{
    return QStringLiteral("Erro: chave de acesso não gerada, %1: \"%2\"").arg(campo, valor);
}

} // namespace

QString OCXNFe::GerarChave(const QString& codigoUf, const QString& data, const QString& cnpj, const QString& modelo,
                           const QString& serie, const QString& numero, const QString& tipoEmissao,
                           const QString& codigoNumerico)
{
    const QString uf = codigoUf.trimmed();
    if (uf.size() != 2 || !core::SoDigitos(uf) || uf.startsWith(QLatin1Char('0')))
        return recusaChaveOcx(QStringLiteral("código da UF inválido"), codigoUf);
    // "YYYY-MM-DD", alone or as the start of a date-time.
    const QDate emissao = QDate::fromString(data.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!emissao.isValid())
        return recusaChaveOcx(QStringLiteral("data de emissão inválida"), data);
    const QString doc = cnpj.trimmed();
    if (doc.size() != 14 || !core::SoDigitos(doc))
        return recusaChaveOcx(QStringLiteral("CNPJ do emitente inválido"), cnpj);
    const qint64 mod = inteiroDaChaveOcx(modelo, 2);
    if (mod < 1)
        return recusaChaveOcx(QStringLiteral("modelo inválido"), modelo);
    const qint64 ser = inteiroDaChaveOcx(serie, 3);
    if (ser < 0)
        return recusaChaveOcx(QStringLiteral("série inválida"), serie);
    const qint64 num = inteiroDaChaveOcx(numero, 9);
    if (num < 1)
        return recusaChaveOcx(QStringLiteral("número inválido"), numero);
    const qint64 tipo = inteiroDaChaveOcx(tipoEmissao, 1);
    if (tipo < 1)
        return recusaChaveOcx(QStringLiteral("tipo de emissão inválido"), tipoEmissao);
    const qint64 codigo = inteiroDaChaveOcx(codigoNumerico, 8);
    if (codigo < 0)
        return recusaChaveOcx(QStringLiteral("código numérico inválido"), codigoNumerico);
    const QString chave = entry::GerarChave(uf, emissao.toString(QStringLiteral("yyMM")), doc, int(mod), ser, num,
                                            int(tipo), codigo);
    return chave.size() == 44 ? chave : recusaChaveOcx(QStringLiteral("partes inválidas"), data);
}

QString OCXNFe::GerarNFe(DadosNFeControle&)
{
    return QString::fromUtf8(RespostaNaoDisponivel);
}

} // namespace nfe_legacy::transmission

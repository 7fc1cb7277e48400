#include "camposarquivo.h"

#include "core/construtor.h"
#include "core/filtros.h"
#include "core/gravavel.h"
#include "core/mascara.h"

namespace nfe::transmission {

namespace {

// A phone longer than the ten places of its pattern: its digits, the area code
// in parentheses and the last four after a hyphen, as the register shows an
// eleven-digit mobile ("(11)98765-4321"); up to 14 digits, as the NF-e takes.
QString telefoneLongo(const QString& texto)
{
    const QString d = core::Digitos(texto);
    if (d.size() > 14)
        throw CampoRecusado {QStringLiteral("o telefone \"%1\" tem mais de 14 dígitos").arg(texto.left(40))};
    if (d.size() <= PadraoTelefone.count(u'@'))
        return core::FormataArroba(d, PadraoTelefone);
    return core::FormataArroba(d, QStringLiteral("(@@)") + QString(d.size() - 6, u'@') + QStringLiteral("-@@@@"));
}

} // namespace

QString NoPadrao(const QString& texto, const QString& formato)
{
    if (formato == PadraoTelefone && texto.size() > formato.count(u'@'))
        return telefoneLongo(texto);
    if (texto.size() > formato.count(u'@'))
        throw CampoRecusado {QStringLiteral("o valor \"%1\" não cabe no formato %2").arg(texto.left(40), formato)};
    return core::FormataArroba(texto, formato);
}

QString ValorParaColuna(const QString& tabela, const QString& coluna, const QString& texto)
{
    const QString v = core::semAspas(texto);
    const int largura = core::larguraDaColuna(tabela, coluna);
    if (largura > 0 && v.size() > largura)
        throw CampoRecusado {QStringLiteral("o valor tem %1 caracteres e %2 aceita no máximo %3")
                                 .arg(v.size())
                                 .arg(coluna)
                                 .arg(largura)};
    return v;
}

QString PadraoParaColuna(const QString& tabela, const QString& coluna, const QString& texto,
                         const QString& formato)
{
    return ValorParaColuna(tabela, coluna, NoPadrao(core::semAspas(texto), formato));
}

} // namespace nfe::transmission

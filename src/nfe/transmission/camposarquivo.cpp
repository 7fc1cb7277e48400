#include "camposarquivo.h"

#include "core/construtor.h"
#include "core/gravavel.h"
#include "core/mascara.h"

namespace nfe::transmission {

QString NoPadrao(const QString& texto, const QString& formato)
{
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

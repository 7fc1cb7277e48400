/*
 * Builds the access key by writing each part at a fixed width, joining the eight parts and adding
 * the check digit. One part of the wrong width or with a non-digit makes the whole result empty,
 * so callers must test for that.
 */
#include "chavenotafisc.h"

#include "nfe/transmission/listasnfe.h"

#include "core/filtros.h"

namespace nfe_legacy::entry {
namespace {

// The number with zeros on the left to its width; empty when it does not fit.
QString casasChaveNotaFisc(qint64 n, int largura)
{
    const QString t = QString::number(n);
    // With width 3, 5 gives "005" and 1000 gives empty, which the width test in GerarChave then
    // refuses.
    return n < 0 || t.size() > largura ? QString() : t.rightJustified(largura, QLatin1Char('0'));
}

} // namespace

QString GerarChave(const QString& codigoUf, const QString& aamm, const QString& cnpj, int modelo, qint64 serie,
                   qint64 numero, int tipoEmissao, qint64 codigoNumerico)
{
    const QString partes[] = {codigoUf,
                              aamm,
                              cnpj,
                              casasChaveNotaFisc(modelo, 2),
                              casasChaveNotaFisc(serie, 3),
                              casasChaveNotaFisc(numero, 9),
                              casasChaveNotaFisc(tipoEmissao, 1),
                              casasChaveNotaFisc(codigoNumerico, 8)};
    // Same order as partes; the widths add up to 43, and the check digit makes 44.
    const int larguras[] = {2, 4, 14, 2, 3, 9, 1, 8};
    QString chave;
    for (int i = 0; i < 8; ++i) {
        if (partes[i].size() != larguras[i] || !core::SoDigitos(partes[i]))
            return QString();
        chave += partes[i];
    }
    return chave + QString::number(nfe::transmission::DigitoModulo11(chave));
}

} // namespace nfe_legacy::entry

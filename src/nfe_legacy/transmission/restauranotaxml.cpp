#include "restauranotaxml.h"

namespace nfe_legacy::transmission {

QString ImportaNotaXmlEmitida(QWidget*, const QString&)
{
    // The restore is not built yet: it refuses every file.
    return QStringLiteral("ERRO: restauração de XML ainda não disponível.");
}

} // namespace nfe_legacy::transmission

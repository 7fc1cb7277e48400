#include "estados.h"

namespace core {

const QStringList& SiglasEstados()
{
    static const QStringList siglas = QStringLiteral("AC AL AP AM BA CE DF ES GO MA MT MS MG PA PB PR PE PI RJ RN RS "
                                                     "RO RR SC SP SE TO")
                                          .split(QLatin1Char(' '));
    return siglas;
}

} // namespace core

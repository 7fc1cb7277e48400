#pragma once

#include <QDate>
#include <QString>

// The FEBRABAN rules for a slip's bar code and typeable line, with the free
// field and the "nosso número" check digit of bank 237. The program never
// computes these: they belong to the slip server, whose stand-in this is.
namespace febraban {

// Modulo 10 (weights 2, 1 from the right; products above 9 summed by digits).
int Modulo10(const QString& digitos);
// The general check digit of the 43 bar-code digits without it: modulo 11,
// weights 2 to 9 from the right; 0, 1, 10 and 11 become 1.
int DigitoGeral(const QString& digitos43);
// The due-date factor: days since 07/10/1997; after 9999 (21/02/2025) it
// starts again at 1000 (22/02/2025), as FEBRABAN set it.
QString FatorVencimento(const QDate& vencimento);
// Amount in cents, ten digits.
QString ValorDezDigitos(qint64 centavos);

// The 44 bar-code digits: bank (3), currency "9", check digit, factor (4),
// amount (10), free field (25). Empty when a part has the wrong length.
QString CodigoDeBarras(const QString& banco, const QDate& vencimento, qint64 centavos, const QString& campoLivre);
// The 47-digit typeable line of a bar code, formatted
// "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE".
QString LinhaDigitavel(const QString& codigoDeBarras44);

// Bank 237: the check digit of carteira (2) and nosso número (11): modulo 11
// with weights 2 to 7 from the right; remainder 0 gives "0", 1 gives "P".
QString DigitoNossoNumeroBradesco(const QString& carteira2, const QString& nossoNumero11);
// Bank 237's free field: agency (4), carteira (2), nosso número (11),
// account (7), "0".
QString CampoLivreBradesco(const QString& agencia, const QString& carteira, const QString& nossoNumero11,
                           const QString& conta);

} // namespace febraban

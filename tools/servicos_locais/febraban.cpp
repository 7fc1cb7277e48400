/*
 * Builds a bank slip's 44-digit bar code and its typeable line with string functions that share no
 * state. The free field comes first, as an input of CodigoDeBarras, which joins the parts and puts
 * DigitoGeral's digit in fifth place. LinhaDigitavel then rearranges that bar code and adds three
 * Modulo10 digits of its own.
 */
#include "febraban.h"

namespace febraban {
namespace {
QString soDigitos(const QString& s)
{
    QString r;
    for (QChar c : s)
        if (c.isDigit())
            r += c;
    return r;
}
// Fits any text to n digits: separators go, a longer number loses its leading digits and an empty
// one becomes zeros, so "1234-5" in four places gives 2345.
QString esquerdaZeros(const QString& s, int n) { return soDigitos(s).right(n).rightJustified(n, u'0'); }
} // namespace

int Modulo10(const QString& digitos)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        int p = digitos[i].digitValue() * peso;
        soma += p > 9 ? p / 10 + p % 10 : p;
        peso = peso == 2 ? 1 : 2;
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return (10 - soma % 10) % 10;
}

int DigitoGeral(const QString& digitos43)
{
    int soma = 0, peso = 2;
    for (qsizetype i = digitos43.size() - 1; i >= 0; --i) {
        soma += digitos43[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int dv = 11 - soma % 11;
    return (dv == 0 || dv == 1 || dv == 10 || dv == 11) ? 1 : dv;
}

QString FatorVencimento(const QDate& vencimento)
{
    qint64 dias = QDate(1997, 10, 7).daysTo(vencimento);
    // Day 10000 gives 1000 and day 18999 gives 9999; day 19000 is 1000 again.
    if (dias > 9999)
        dias = (dias - 10000) % 9000 + 1000;
    if (dias < 0)
        dias = 0;
    return QString::number(dias).rightJustified(4, u'0');
}

QString ValorDezDigitos(qint64 centavos) { return QString::number(centavos).rightJustified(10, u'0').right(10); }

QString CodigoDeBarras(const QString& banco, const QDate& vencimento, qint64 centavos, const QString& campoLivre)
{
    if (banco.size() != 3 || campoLivre.size() != 25 || !vencimento.isValid())
        return {};
    const QString sem = banco + u'9' + FatorVencimento(vencimento) + ValorDezDigitos(centavos) + campoLivre;
    return sem.left(4) + QString::number(DigitoGeral(sem)) + sem.mid(4);
}

QString LinhaDigitavel(const QString& cb)
{
    if (cb.size() != 44)
        return {};
    // The free field starts after bank 3, currency 1, check digit 1, factor 4 and amount 10, which
    // is 19.
    const QString livre = cb.mid(19, 25);
    const QString c1 = cb.left(4) + livre.left(5);
    const QString c2 = livre.mid(5, 10);
    const QString c3 = livre.mid(15, 10);
    const QString d1 = c1 + QString::number(Modulo10(c1));
    const QString d2 = c2 + QString::number(Modulo10(c2));
    const QString d3 = c3 + QString::number(Modulo10(c3));
    return d1.left(5) + u'.' + d1.mid(5) + u' ' + d2.left(5) + u'.' + d2.mid(5) + u' ' + d3.left(5) + u'.'
         + d3.mid(5) + u' ' + cb.mid(4, 1) + u' ' + cb.mid(5, 14);
}

QString DigitoNossoNumeroBradesco(const QString& carteira2, const QString& nossoNumero11)
{
    const QString d = esquerdaZeros(carteira2, 2) + esquerdaZeros(nossoNumero11, 11);
    int soma = 0, peso = 2;
    for (qsizetype i = d.size() - 1; i >= 0; --i) {
        soma += d[i].digitValue() * peso;
        peso = peso == 7 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    if (resto == 0)
        return QStringLiteral("0");
    if (resto == 1)
        return QStringLiteral("P");
    // Carteira 09 with number 1 sums 9*7 + 1*2 = 65, remainder 10, so the digit is 1.
    return QString::number(11 - resto);
}

QString CampoLivreBradesco(const QString& agencia, const QString& carteira, const QString& nossoNumero11,
                           const QString& conta)
{
    return esquerdaZeros(agencia, 4) + esquerdaZeros(carteira, 2) + esquerdaZeros(nossoNumero11, 11)
         + esquerdaZeros(conta, 7) + u'0';
}

} // namespace febraban

/*
 * Turns amounts, dates and month numbers into Portuguese words, works out due dates and
 * percentages, and draws pseudo-random numbers. Texts are read through LeData and Decimal::le, and
 * one that gives no value gets a fallback such as "0,00" or a date line with blanks.
 * MontaDataVencimento hands its result over in the shared text VENCIMENTO_PARCELA() and moves the
 * caller's month on, so the order of its calls matters. The random functions take their seed from
 * platform::agora().
 */
#include "extenso.h"

#include "conversoes.h"
#include "globais.h"

#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>

namespace core {
namespace {

const QStringList& meses()
{
    static const QStringList m {
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral(u"Março"),
        QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"),
        QStringLiteral("Julho"), QStringLiteral("Agosto"), QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"), QStringLiteral("Dezembro"),
    };
    return m;
}

// Words for 1 to 999.
QString palavras(int n)
{
    static const QStringList unidades {
        "", "um", "dois", QStringLiteral(u"três"), "quatro", "cinco", "seis", "sete", "oito", "nove"};
    static const QStringList dez {"dez", "onze", "doze", "treze", "quatorze", "quinze",
                                  "dezesseis", "dezessete", "dezoito", "dezenove"};
    static const QStringList dezenas {"", "", "vinte", "trinta", "quarenta", "cinquenta",
                                      "sessenta", "setenta", "oitenta", "noventa"};
    // "cento" serves only compounds such as 101, "cento e um"; 100 itself is answered below as
    // "cem". The table ends at 900, so n must not pass 999.
    static const QStringList centenas {"", "cento", "duzentos", "trezentos", "quatrocentos",
                                       "quinhentos", "seiscentos", "setecentos", "oitocentos",
                                       "novecentos"};
    if (n < 10)
        return unidades[n];
    if (n < 20)
        return dez[n - 10];
    if (n < 100)
        return n % 10 == 0 ? dezenas[n / 10] : dezenas[n / 10] + " e " + unidades[n % 10];
    if (n == 100)
        return QStringLiteral("cem");
    if (n % 100 == 0)
        return centenas[n / 100];
    // The remainder is 1 to 99 here, so the recursion goes one level deep: 342 gives "trezentos"
    // and then "quarenta e dois".
    return centenas[n / 100] + " e " + palavras(n % 100);
}

QString doisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar('0')); }

} // namespace

QString ValorPorExtenso(const Decimal& valor)
{
    // The amount in whole cents, rounded half away from zero, in one pass of
    // the decimal type (a print run writes thousands of amounts).
    using Valor = Decimal::Valor;
    const Valor x = valor.valor() * 100;
    // Adding half a cent and cutting does the rounding: 12.345 becomes 1234.5, then 1235 cents. A
    // negative is mirrored first so that it also rounds away from zero; -0.004 ends as 0 and
    // passes the check below, -0.005 ends as -1 and is refused.
    const Valor c = x < 0 ? Valor(-boost::multiprecision::trunc(Valor(-x + Valor(0.5))))
                          : Valor(boost::multiprecision::trunc(Valor(x + Valor(0.5))));
    // The limit of 999999.99 keeps both milhar and resto within the 999 that palavras can take.
    if (c > 99999999 || c < 0)
        return QStringLiteral(u"Número fora dos padrões válidos !");
    const long long emCentavos = c.convert_to<long long>();
    const long long inteiro = emCentavos / 100;
    const int centavos = int(emCentavos % 100);
    QString texto;
    if (inteiro > 0) {
        // 2345 splits into 2 and 345: "dois mil e trezentos e quarenta e cinco reais".
        const int milhar = int(inteiro / 1000), resto = int(inteiro % 1000);
        if (milhar == 0)
            texto = palavras(resto);
        else if (resto == 0)
            texto = palavras(milhar) + " mil";
        else
            texto = palavras(milhar) + " mil e " + palavras(resto);
        // Singular only when the whole text is "um"; 1001 reads "um mil e um reais".
        texto += texto == QLatin1String("um") ? " real" : " reais";
    }
    // With no cents the text ends at the reais, so an amount of zero gives an empty text.
    if (centavos == 0)
        return texto;
    const QString cents = palavras(centavos) + " centavos";
    return texto.isEmpty() ? cents : texto + " e " + cents;
}

QString DataPorExtenso(const QString& data, const QString& local)
{
    const auto d = LeData(data);
    if (!d)
        return local + ", " + " de " + " de ";
    return local + ", " + doisDigitos(d->day()) + " de " + meses()[d->month() - 1] + " de "
        + d->toString(QStringLiteral("yyyy"));
}

QString NomeMes(int mes)
{
    return mes >= 1 && mes <= 12 ? meses()[mes - 1] : QStringLiteral(u"Inválido");
}

// Differs from NomeMes only in the text for a month outside 1 to 12.
QString NomeMes2(int mes) { return mes >= 1 && mes <= 12 ? meses()[mes - 1] : QStringLiteral("erro"); }

QString NomeMesData(const QString& data)
{
    const auto d = LeData(data);
    return d ? meses()[d->month() - 1] : QString();
}

int DiasDoMes(const QDate& data)
{
    if (!data.isValid())
        return 0;
    switch (data.month()) {
    case 4: case 6: case 9: case 11: case 2:
        return 30;
    default:
        return 31;
    }
}

int DiasDoMes(const QString& data)
{
    const auto d = LeData(data);
    return d ? DiasDoMes(*d) : 0;
}

// Parcel numbers start at 1, which is primeiro itself. Each date is counted from primeiro and not
// from the parcel before, so a day cut in a short month comes back: 31 January, 28 February, 31
// March.
QDate VencimentoDaParcela(const QDate& primeiro, int i)
{
    if (!primeiro.isValid() || i < 1)
        return {};
    // QDate::addMonths keeps the day and cuts it to the month's last one.
    return primeiro.addMonths(i - 1);
}

// All three parameters are read and written: a day of 0 becomes 1 in the caller's variable, and
// mes and ano are left on the following month for the next call.
void MontaDataVencimento(int& dia, int& mes, int& ano)
{
    if (dia == 0)
        dia = 1;
    // Keeps the last two digits of the year, and the second modulo brings a negative year back
    // into 0 to 99; the date is then built in 2000 to 2099.
    const int aa = ((ano % 100) + 100) % 100;
    auto monta = [&](int d) {
        return doisDigitos(d) + "/" + doisDigitos(mes) + "/20" + doisDigitos(aa);
    };
    QString& venc = VENCIMENTO_PARCELA();
    venc = monta(dia);
    if (!QDate(2000 + aa, mes, dia).isValid()) {
        if (mes == 2 && dia > 28) {
            // Only the text is cut to the month's end. dia keeps its value, so a 31 that gives
            // 30/04 gives 31/05 on the next call.
            venc = monta(QDate::isLeapYear(2000 + aa) ? 29 : 28);
        } else if (mes == 4 || mes == 6 || mes == 9 || mes == 11) {
            if (dia == 31)
                venc = monta(30);
            else
                platform::aviso(nullptr, QStringLiteral("erro, data errada"), platform::Icon::None);
        }
    }
    if (mes < 12) {
        ++mes;
    } else {
        mes = 1;
        ++ano;
    }
}

QString CalculaPercentual(const QString& valor, const QString& percentual)
{
    const auto p = Decimal::le(percentual);
    if (!p)
        return QStringLiteral("0,00");
    // An unreadable valor counts as zero, while an unreadable percentual has already returned
    // "0,00". For "200" and "2,5" the result is "5", since texto() drops trailing zeros.
    return (Decimal::le(valor).value_or(Decimal()) * *p / 100).texto();
}

QString PercentualDe(const QString& total, const QString& parte)
{
    const auto p = Decimal::le(parte);
    if (!p)
        return QStringLiteral("0,00");
    const Decimal t = Decimal::le(total).value_or(Decimal());
    // Must come before the division, because dividing a Decimal by zero raises ErroConversao.
    if (p->ehZero() || t.ehZero())
        return QStringLiteral("0");
    return (*p * 100 / t).texto();
}

QVariant NumeroAleatorio(int superior, int inferior)
{
    std::mt19937_64 gerador(quint64(platform::agora().time().msecsSinceStartOfDay()));
    const double r = std::generate_canonical<double, 53>(gerador);
    const double amplitude = double(superior) - double(inferior) + 1.0;
    // Both ends can be drawn: for 6 and 1 the amplitude is 6, floor gives 0 to 5, and the result
    // is 1 to 6. An r of exactly 1.0, which rounding can produce, counts as 0 so that superior is
    // not exceeded.
    return double(inferior) + std::floor(amplitude * (r < 1.0 ? r : 0.0));
}

QString CLCRIPT::GERARANDOM1() const
{
    const QDateTime agora = platform::agora();
    // Date first, then the milliseconds of the day with the fastest digit first.
    QString digitos = agora.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('0');
    // Eight places hold the day's last millisecond, 86399999, so the padding keeps the length
    // fixed: 12345 becomes "00012345" and, reversed, "54321000".
    QString ms = QStringLiteral("%1").arg(agora.time().msecsSinceStartOfDay(), 8, 10, QChar('0'));
    std::reverse(ms.begin(), ms.end());
    digitos += ms;
    std::mt19937_64 gerador(quint64(agora.toMSecsSinceEpoch()));
    std::uniform_int_distribution<int> digito(0, 9);
    // The date, the zero and the milliseconds take 17 characters; drawn digits fill the other 83.
    while (digitos.size() < 100)
        digitos += QChar('0' + digito(gerador));
    return digitos.left(100);
}

} // namespace core

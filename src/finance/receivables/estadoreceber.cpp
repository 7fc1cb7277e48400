/*
 * Holds the flags the receivables windows share and the text rules for their months and codes. The
 * flags are handed out by reference, so a window reads and sets the same value through one
 * function. Months travel as "MM/YY" text: one is built from a date, checked, or moved a month
 * back or forward.
 */
#include "estadoreceber.h"

#include "core/globais.h"

namespace finance::receivables {
namespace {

// isDigit also accepts digits of other scripts; the limit of 128 leaves just 0 to 9.
bool doisDigitosReceber(QStringView texto)
{
    return texto.size() == 2 && texto[0].isDigit() && texto[1].isDigit() && texto[0].unicode() < 128
           && texto[1].unicode() < 128;
}

// The double remainder keeps the year within 00 to 99 even when it is negative: -1 becomes 99, so
// the month before "01/00" is "12/99".
QString mesAnoReceber(int mes, int ano)
{
    return QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(((ano % 100) + 100) % 100, 2, 10,
                                                                            QLatin1Char('0'));
}

QString mesMovido(const QString& mes, const QDate& hoje, int passo)
{
    // At least four characters are needed so that the first pair and the last pair do not overlap.
    // What stands between them is not checked, nor is the month's range; MesValido does both.
    if (mes.size() < 4 || !doisDigitosReceber(QStringView(mes).left(2)) || !doisDigitosReceber(QStringView(mes).right(2)))
        return MesDoDia(hoje);
    int m = QStringView(mes).left(2).toInt();
    int a = QStringView(mes).right(2).toInt();
    if (passo < 0) {
        if (m == 1) {
            m = 12;
            --a;
        } else {
            --m;
        }
    } else {
        if (m == 12) {
            m = 1;
            ++a;
        } else {
            ++m;
        }
    }
    return mesAnoReceber(m, a);
}

} // namespace

bool& RECEBER_CARREGADO() { return core::RECEBER_CARREGADO(); }

bool& MOVIMENTO_POR_MES()
{
    static bool mes = false;
    return mes;
}

void reiniciaEstadoReceber()
{
    RECEBER_CARREGADO() = false;
    MOVIMENTO_POR_MES() = false;
}

QString MesDoDia(const QDate& dia) { return mesAnoReceber(dia.month(), dia.year()); }

bool MesValido(const QString& mes)
{
    // The length is tested first, which makes reading mes[2] valid.
    if (mes.size() != 5 || mes[2] != u'/' || !doisDigitosReceber(QStringView(mes).left(2))
        || !doisDigitosReceber(QStringView(mes).right(2)))
        return false;
    const int m = QStringView(mes).left(2).toInt();
    return m >= 1 && m <= 12;
}

QString MesAnterior(const QString& mes, const QDate& hoje) { return mesMovido(mes, hoje, -1); }

QString MesSeguinte(const QString& mes, const QDate& hoje) { return mesMovido(mes, hoje, 1); }

QString CodigoEmCinco(const QString& codigo) { return codigo.rightJustified(5, u' '); }

QString EmpresaDoTexto(const QString& texto)
{
    // "3 - Matriz" gives "3"; without a "-" the whole text is the code.
    const qsizetype traco = texto.indexOf(u'-');
    return (traco < 0 ? texto : texto.left(traco)).trimmed();
}

} // namespace finance::receivables

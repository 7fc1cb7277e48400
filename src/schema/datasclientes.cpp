/*
 * Brings the two date texts of each customer to year-month-day form. CorrigeDataCadastro passes
 * each value through DataCadastroCorrigida, updates the rows that differ and commits after the
 * last one, so an exception on the way skips the commit.
 */
#include "datasclientes.h"

#include "core/conexao.h"
#include "core/conversoes.h"

namespace schema {
namespace {

const QString DataZero = QStringLiteral("0000-00-00");

// A masked date field left untouched holds only its prompt characters.
bool vazia(const QString& texto)
{
    // "__/__/____" and an empty text give true; "1_/__/____" gives false and goes on to the date
    // reader.
    for (QChar c : texto)
        if (c != u'_' && c != u'/' && !c.isSpace())
            return false;
    return true;
}

} // namespace

std::optional<QString> DataCadastroCorrigida(const QVariant& valor)
{
    if (valor.isNull())
        return DataZero;
    const QString texto = valor.toString().trimmed();
    if (vazia(texto) || texto == DataZero)
        return DataZero;
    if (const auto data = core::LeData(texto))
        return data->toString(QStringLiteral("yyyy-MM-dd"));
    return std::nullopt;
}

ResultadoDatas CorrigeDataCadastro(core::Conexao& cx, const PainelManutencao& painel)
{
    core::Registros r = cx.consulta(QStringLiteral("SELECT CLICOD, CLIDTCAD, CLIDTNASC FROM CLIENTES "
                                                   "ORDER BY CLIDTCAD,CLIDTNASC"));
    painel.mostraStatus(QStringLiteral("0"));
    ResultadoDatas resultado;
    core::Transacao tx(cx);
    for (; !r.eof(); r.proximo()) {
        bool muda = false;
        QVariantList valores;
        for (const char* coluna : {"CLIDTCAD", "CLIDTNASC"}) {
            const QVariant antes = r.campo(QLatin1String(coluna));
            const auto depois = DataCadastroCorrigida(antes);
            // Counted per value, not per customer: a row with two unreadable dates adds 2.
            if (!depois)
                ++resultado.naoReconhecidas;
            // The UPDATE sets both columns, so an unrecognised text is written back as it was when
            // only the other date changes.
            const QString novo = depois.value_or(antes.toString());
            muda |= antes.isNull() || novo != antes.toString();
            valores << novo;
        }
        if (muda) {
            // CLICOD goes last to match the third placeholder, after the two dates in loop order.
            valores << r.campo(0);
            cx.executa(QStringLiteral("UPDATE CLIENTES SET CLIDTCAD = ?, CLIDTNASC = ? WHERE CLICOD = ?"), valores);
            ++resultado.alterados;
        }
        painel.mostraStatus(QString::number(++resultado.clientes));
    }
    tx.commit();
    if (resultado.naoReconhecidas > 0)
        painel.acrescentaRelatorio(QStringLiteral("Datas de cadastro não reconhecidas, mantidas: ")
                                   + QString::number(resultado.naoReconhecidas));
    return resultado;
}

} // namespace schema

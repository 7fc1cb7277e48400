/*
 * Reads and writes what the closing of a call needs: its type, dates and products total, the final
 * report with its end stamp, and the extra note. The functions share no state except the invoice
 * hook, and go straight to the general connection with the firm as part of the key.
 * LarguraDoLaudoDigitado and FinalizaChamadoNoBanco both rely on CarimboFinalDoTrabalho, so a
 * change to the stamp also changes how much may be typed.
 */
#include "fechamento.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/datas.h"
#include "schema/larguras.h"

namespace helpdesk {
namespace {

core::Conexao& cxFechamento() { return core::CONEXAO_GERAL(); }

const QChar NBSP_FECHAMENTO(0x00A0);

// A value that gives no date becomes an empty text.
QString dataComPontos(const QVariant& v)
{
    const auto d = core::DataDoValor(v);
    return d ? d->toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

} // namespace

// The function-local static is one hook for the whole program, returned by reference so it can be
// installed. Calling an empty std::function throws, so test it first.
OfertaNotaDoChamado& OfereceNotaDoChamado()
{
    static OfertaNotaDoChamado gancho;
    return gancho;
}

QString CarimboFinalDoTrabalho(const QDateTime& quando)
{
    return QStringLiteral("\r\n...FINAL DO TRABALHO  =>") + quando.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
}

// The date fields are zero-padded, so a sample date measures the stamp: 45 characters, CR and LF
// included. With the fallback of 2500, 2455 are left for typing.
int LarguraDoLaudoDigitado()
{
    int coluna = schema::LarguraDeclarada(QStringLiteral("CHAMADOS"), QStringLiteral("CH_LAUDOTECNICO"));
    if (coluna <= 0)
        coluna = 2500;
    return coluna - int(CarimboFinalDoTrabalho(QDateTime(QDate(2000, 1, 1), QTime(0, 0))).size());
}

// Sums price times quantity: 2 at 10.00 and 1 at 5.50 give 25.50. A value that is no number is
// replaced by a default Decimal, and the call code is bound as text.
core::Decimal TotalDoChamado(const QString& empresa, qlonglong codigo)
{
    core::Decimal total;
    for (core::Registros rs = cxFechamento().consulta(
             QStringLiteral("SELECT prodch_unit, prodch_qtd FROM PRODUTOS_CHAMADO WHERE prodch_emp = ? AND prodch_chamado = ?"),
             {empresa, QString::number(codigo)});
         !rs.eof(); rs.proximo())
        total = total
            + core::NumeroDoValor(rs.campo(0)).value_or(core::Decimal()) * core::NumeroDoValor(rs.campo(1)).value_or(core::Decimal());
    return total;
}

std::optional<QString> TipoDoChamado(const QString& empresa, qlonglong codigo)
{
    const core::Registros rs = cxFechamento().consulta(
        QStringLiteral("SELECT CH_TIPOCHAMADA FROM CHAMADOS WHERE CH_EMP = ? AND CH_CODIGO = ?"), {empresa, codigo});
    if (rs.eof())
        return std::nullopt;
    return rs.texto(0);
}

// The status test in the WHERE makes check and close one statement, so of two users closing the
// same call only one gets true. Optional columns add their values as their SQL is added, keeping
// the order of the placeholders.
bool FinalizaChamadoNoBanco(const QString& empresa, qlonglong codigo, const Fechamento& f, const QDateTime& quando)
{
    QString sql = QStringLiteral("UPDATE CHAMADOS SET CH_STATUS = 'F', CH_LAUDOTECNICO = ?, CH_DATFIMTRAB = ?, "
                                 "CH_DATAFECHAMENTO = ?, CH_TECNICO = ?");
    QVariantList v {f.laudo + CarimboFinalDoTrabalho(quando), quando.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                    f.data.toString(Qt::ISODate), f.tecnico};
    if (f.tiraUrgencia)
        sql += QStringLiteral(", CH_URGENTE = 'N'");
    // With no answer the column stays untouched.
    if (f.deslocamento) {
        sql += QStringLiteral(", CH_DESLOCAMENTO = ?");
        v << (*f.deslocamento ? QStringLiteral("S") : QString());
    }
    sql += QStringLiteral(" WHERE CH_EMP = ? AND CH_CODIGO = ? AND CH_STATUS = 'A'");
    v << empresa << codigo;
    return cxFechamento().executa(sql, v) > 0;
}

// The SELECT decides the result, not the row count of the UPDATE, so saving the same text again
// still returns true.
bool GravaInformacaoExtra(const QString& empresa, qlonglong codigo, const QString& texto)
{
    if (cxFechamento().consulta(QStringLiteral("SELECT 1 FROM CHAMADOS WHERE CH_EMP = ? AND CH_CODIGO = ?"),
                                {empresa, codigo}).eof())
        return false;
    cxFechamento().executa(QStringLiteral("UPDATE CHAMADOS SET CH_OBSERVACAO = ? WHERE CH_EMP = ? AND CH_CODIGO = ?"),
                           {texto, empresa, codigo});
    return true;
}

// When the call is not found the two labels remain, without dates.
QString TextoDatasDoChamado(const QString& empresa, qlonglong codigo)
{
    const core::Registros rs = cxFechamento().consulta(
        QStringLiteral("SELECT CH_DATAABERTURA, CH_DATAFECHAMENTO FROM CHAMADOS WHERE CH_EMP = ? AND CH_CODIGO = ?"),
        {empresa, codigo});
    const QString quatro(4, NBSP_FECHAMENTO);
    return quatro + QStringLiteral("ABERTURA : ") + (rs.eof() ? QString() : dataComPontos(rs.campo(0))) + quatro
        + QStringLiteral("FECHAMENTO : ") + (rs.eof() ? QString() : dataComPontos(rs.campo(1)));
}

// Without wildcards the LIKE matches the whole text; the lowest code wins when several are open.
std::optional<qlonglong> AcompanhamentoAberto(const QString& empresa, qlonglong cliente)
{
    const core::Registros rs = cxFechamento().consulta(
        QStringLiteral("SELECT CH_CODIGO FROM CHAMADOS WHERE CH_EMP = ? AND CH_CODIGOCLIENTE = ? AND CH_STATUS = 'A' "
                       "AND CH_TIPOCHAMADA LIKE 'ACOMPANHAMENTO AO CLIENTE' ORDER BY CH_CODIGO LIMIT 1"),
        {empresa, cliente});
    if (rs.eof())
        return std::nullopt;
    return rs.campo(0).toLongLong();
}

} // namespace helpdesk

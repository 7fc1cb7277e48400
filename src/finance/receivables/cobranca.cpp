/*
 * Reads and writes the COBRANCA calls and turns the rows of three listings into reports. A call's
 * life runs through COB_FLAG: GravaCobranca inserts it as 'A', FechaCobranca sets 'F', and
 * ExcluiCobranca sets 'E' while the row stays in the table, so the queries have to filter on the
 * flag. Reads and updates go straight to the general connection, whereas the insert fills the
 * core's column list and then executes it. For a listing, a Consulta function fetches the rows and
 * the matching Relatorio function takes them over and prepares the layout.
 */
#include "cobranca.h"

#include "core/conexao.h"
#include "core/gravavel.h"
#include "core/insertupdate.h"

#include <memory>

namespace finance::receivables {
namespace {

core::Conexao& cxCobranca() { return core::CONEXAO_GERAL(); }

// COB_TEMPO is written as a date and time on this fixed day: "00:12:30" is bound as "1899-12-30
// 00:12:30". The trailing blank separates the two parts, and readers use the time alone.
const QString TEMPO_DATA_COBRANCA = QStringLiteral("1899-12-30 ");

// Gives the time of a COB_TEMPO value as hh:mm:ss. When the value does not convert to a date and
// time, the last eight characters of its text are taken, so "1899-12-30 00:12:30" still yields
// "00:12:30". Null gives an empty text, which the report's sums count as zero.
QString horaDoTempo(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QDateTime d = v.toDateTime();
    return d.isValid() ? d.time().toString(QStringLiteral("HH:mm:ss")) : v.toString().right(8);
}

} // namespace

std::optional<ClienteCobranca> LeClienteCobranca(qlonglong codigo)
{
    // The result is read by position, so the columns must stay in the order of ClienteCobranca's
    // fields; swapping two of them here would swap two fields without any error.
    const core::Registros r = cxCobranca().consulta(
        QStringLiteral("SELECT CLINOM, CLIRAZ, CLICID, CLIEND, CLITELREF, CLITELTRAB, CLISTATUS FROM CLIENTES "
                       "WHERE CLICOD = ?"),
        {codigo});
    if (r.eof())
        return std::nullopt;
    return ClienteCobranca {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5), r.texto(6)};
}

QString NomeDoOperador(const QString& operador)
{
    const core::Registros r =
        cxCobranca().consulta(QStringLiteral("SELECT SHNOM FROM SENHA_ABERTURA WHERE SHCOD = ?"), {operador});
    return r.eof() ? QString() : r.texto(0);
}

core::Registros HistoricoCobranca(const QString& cliente)
{
    // COALESCE keeps the calls whose flag is null: NULL <> 'E' is not true in SQL and would drop
    // them. COB_COD breaks ties, so of two calls made on the same day the higher code comes first.
    return cxCobranca().consulta(
        QStringLiteral("SELECT COB_ATEND, COB_DT_LIG, COB_DT_RET, COB_TEL_RET, COB_FLAG, COB_TEMPO, COB_OBS, COB_COD "
                       "FROM COBRANCA WHERE COB_COD_GER = ? AND COALESCE(COB_FLAG, '') <> 'E' "
                       "ORDER BY COB_DT_LIG DESC, COB_COD DESC"),
        {cliente});
}

core::Registros ReceberCobranca(const QString& cliente)
{
    // The CLISTATUS test goes through COALESCE so that a customer with a null status still gets
    // the installments listed; only status 'I' leaves them out.
    return cxCobranca().consulta(
        QStringLiteral("SELECT COR_ID, COR_PARCELA, COR_CLI, CLINOM, CLICID, COR_DTENTRADA, COR_VENC, COR_VALOR, "
                       "COR_VARPAC, COR_DOCUMENTO, COR_NF, CLISTATUS, COR_DESC, COR_OBS "
                       "FROM CONTAS_RECEBER, CLIENTES WHERE COR_CLI = CLICOD AND COR_STATUS = 'N' AND COR_CLI = ? "
                       "AND COALESCE(CLISTATUS, '') <> 'I' ORDER BY COR_VENC DESC, COR_DESC, COR_VARPAC"),
        {cliente});
}

std::optional<CobrancaLida> LeCobranca(const QString& cliente, qlonglong id)
{
    const core::Registros r = cxCobranca().consulta(
        QStringLiteral("SELECT COB_OBS, COB_DT_RET, COB_EMP, COB_TIPO FROM COBRANCA WHERE COB_COD_GER = ? "
                       "AND COB_COD = ?"),
        {cliente, id});
    if (r.eof())
        return std::nullopt;
    // A null return date becomes an empty text, which the form takes as a sign to leave its own
    // date box alone.
    const QVariant ret = r.campo(1);
    return CobrancaLida {r.texto(0), ret.isNull() ? QString() : ret.toDate().toString(QStringLiteral("dd/MM/yyyy")),
                         r.texto(2), r.texto(3)};
}

// Deletes by marking: the row keeps its data and gets the flag 'E', which HistoricoCobranca and
// ConsultaLigacoes leave out and ConsultaRetornos does not match. The customer is part of the
// condition, so an id belonging to someone else changes nothing.
bool ExcluiCobranca(const QString& cliente, qlonglong id)
{
    return cxCobranca().executa(
               QStringLiteral("UPDATE COBRANCA SET COB_FLAG = 'E' WHERE COB_COD_GER = ? AND COB_COD = ?"),
               {cliente, id})
        > 0;
}

// Closes the call and appends the kind of closing in brackets to the note: "ligar depois" with
// "CONTRATO FECHADO" becomes "ligar depois(CONTRATO FECHADO)". COALESCE is needed because CONCAT
// with a null note would give null and lose the closing text.
bool FechaCobranca(const QString& cliente, qlonglong id, const QString& tipo)
{
    return cxCobranca().executa(
               QStringLiteral("UPDATE COBRANCA SET COB_FLAG = 'F', COB_OBS = CONCAT(COALESCE(COB_OBS, ''), ?) "
                              "WHERE COB_COD_GER = ? AND COB_COD = ?"),
               {QLatin1Char('(') + tipo + QLatin1Char(')'), cliente, id})
        > 0;
}

void GravaCobranca(const NovaCobranca& c)
{
    // Every text against its column first: nothing runs when one does not fit.
    const QList<std::pair<const char*, std::pair<QString, const char*>>> textos {
        {"COB_COD_GER", {c.cliente, "Código"}}, {"COB_ATEND", {c.atendente, "Funcionário"}},
        {"COB_E_MAIL1", {c.email1, "E-MAIL-1"}}, {"COB_E_MAIL2", {c.email2, "E-MAIL-2"}},
        {"COB_TEL_RET", {c.telRetorno, "Telefone de retorno"}}, {"COB_TEL_LIG", {c.telLigacao, "Telefone da ligação"}},
        {"COB_EMP", {c.empresa, "Empresa"}}, {"COB_TIPO", {c.tipo, "Tipo"}}, {"COB_OBS", {c.obs, "OBS"}}};
    for (const auto& [coluna, valor] : textos)
        core::VerificaValorGravavel(QStringLiteral("COBRANCA"), QString::fromLatin1(coluna), valor.first,
                                    QString::fromUtf8(valor.second));
    // The column list belongs to the core and outlives this call, so columns left from another
    // insert have to go before the first one is added.
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("COB_COD_GER"), c.cliente, QStringLiteral("Código"));
    core::AdicionaCampoValor(QStringLiteral("COB_ATEND"), c.atendente, QStringLiteral("Funcionário"));
    // Telephone i of the list goes to COB_TEL_(i + 1), so the order of the list decides the
    // column. value(i) gives an empty text past the end, so a list shorter than nine fills the
    // remaining columns with blanks instead of reading out of range.
    for (int i = 0; i < 9; ++i)
        core::AdicionaCampoValor(QStringLiteral("COB_TEL_%1").arg(i + 1), c.telefones.value(i),
                                 QStringLiteral("Telefone %1").arg(i + 1));
    core::AdicionaCampoExpressao(QStringLiteral("COB_TEMPO"), QStringLiteral("?"), {TEMPO_DATA_COBRANCA + c.tempo});
    core::AdicionaCampoValor(QStringLiteral("COB_E_MAIL1"), c.email1, QStringLiteral("E-MAIL-1"));
    core::AdicionaCampoValor(QStringLiteral("COB_E_MAIL2"), c.email2, QStringLiteral("E-MAIL-2"));
    core::AdicionaCampoExpressao(QStringLiteral("COB_DT_RET"), QStringLiteral("?"), {c.retorno.toString(Qt::ISODate)});
    core::AdicionaCampoExpressao(QStringLiteral("COB_DT_LIG"), QStringLiteral("?"), {c.ligacao.toString(Qt::ISODate)});
    core::AdicionaCampoValor(QStringLiteral("COB_TEL_RET"), c.telRetorno, QStringLiteral("Telefone de retorno"));
    core::AdicionaCampoValor(QStringLiteral("COB_TEL_LIG"), c.telLigacao, QStringLiteral("Telefone da ligação"));
    core::AdicionaCampoValor(QStringLiteral("COB_EMP"), c.empresa, QStringLiteral("Empresa"));
    core::AdicionaCampoValor(QStringLiteral("COB_TIPO"), c.tipo, QStringLiteral("Tipo"));
    core::AdicionaCampoValor(QStringLiteral("COB_OBS"), c.obs, QStringLiteral("OBS"));
    core::AdicionaCampoValor(QStringLiteral("COB_FLAG"), QStringLiteral("A"));
    core::ExecutaInsert(QStringLiteral("COBRANCA"));
}

// Two digits are a minimum and not a limit: 3725 seconds give "01:02:05", and 360000 give
// "100:00:00".
QString TempoDoCronometro(int segundos)
{
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString ObsDaCobranca(const QString& nota, const QDateTime& agora)
{
    return nota + QStringLiteral("  =>") + agora.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ")
        + agora.time().toString(QStringLiteral("HH:mm:ss"));
}

core::Registros ConsultaRetornos(const QDate& hoje)
{
    // Takes the open calls due today or earlier, so an overdue return stays listed until its call
    // is closed or deleted. The zero date is excluded explicitly because it sorts before any real
    // day and would pass the <= test.
    return cxCobranca().consulta(
        QStringLiteral("SELECT COB_DT_RET, COB_COD_GER, CLICOD, COB_TEL_RET, CLINOM FROM COBRANCA, CLIENTES "
                       "WHERE COB_COD_GER = CLICOD AND COB_FLAG = 'A' AND COB_DT_RET <= ? "
                       "AND COB_DT_RET <> '0000-00-00' ORDER BY COB_DT_RET"),
        {hoje.toString(Qt::ISODate)});
}

core::Registros ConsultaLigacoes(const QDate& inicio, const QDate& fim)
{
    // BETWEEN includes both end days. COALESCE again keeps the calls with a null flag.
    return cxCobranca().consulta(
        QStringLiteral("SELECT COB_DT_LIG, COB_DT_RET, COB_COD_GER, CLICOD, COB_ATEND, COB_OBS, COB_TEMPO, COB_TEL_1, "
                       "CLINOM FROM COBRANCA, CLIENTES WHERE COB_COD_GER = CLICOD AND COB_DT_LIG BETWEEN ? AND ? "
                       "AND COALESCE(COB_FLAG, '') <> 'E' ORDER BY COB_DT_LIG, COB_COD"),
        {inicio.toString(Qt::ISODate), fim.toString(Qt::ISODate)});
}

core::Registros ConsultaResultados(const QDate& inicio, const QDate& fim)
{
    const QString i = inicio.toString(Qt::ISODate);
    const QString f = fim.toString(Qt::ISODate);
    // Calls and payments are each summed per customer before the join. Joined row by row they
    // would multiply: three calls and two payments of 100 would total 600 instead of 200. A
    // customer needs both a call and a positive payment total within the period to appear.
    return cxCobranca().consulta(
        QStringLiteral("SELECT CLICOD AS CODCO, CLINOM AS NOMECO, L.COB_DT_LIG, P.TOTAL, L.VEZES_Q_LIGOU "
                       "FROM (SELECT COB_COD_GER, MIN(COB_DT_LIG) AS COB_DT_LIG, COUNT(*) AS VEZES_Q_LIGOU "
                       "      FROM COBRANCA WHERE COB_DT_LIG BETWEEN ? AND ? GROUP BY COB_COD_GER) L "
                       "JOIN CLIENTES ON CLICOD = L.COB_COD_GER "
                       "JOIN (SELECT COR_CLI, SUM(COR_VARPAC) AS TOTAL FROM CONTAS_RECEBER "
                       "      WHERE COR_PAG BETWEEN ? AND ? GROUP BY COR_CLI) P ON P.COR_CLI = CLICOD "
                       "WHERE P.TOTAL > 0 ORDER BY L.COB_DT_LIG, CLICOD"),
        {i, f, i, f});
}

namespace {
// The shared part of the three listings: loads the named layout of the receivables area, hands it
// the rows and fills in the issue date. The rows are moved in, so the caller cannot use its copy
// afterwards.
reports::Relatorio relatorioCobranca(const char* nome, core::Registros linhas, const QDate& hoje)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("receivables"), QString::fromLatin1(nome));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("txtEmissao")).texto = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    return r;
}
} // namespace

reports::Relatorio RelatorioRetornos(core::Registros linhas, const QDate& hoje)
{
    return relatorioCobranca("ActvListTel", std::move(linhas), hoje);
}

// Everything is brought to seconds first, which carries the excess over: 1 hour, 70 minutes and 65
// seconds are 7865 seconds, or "2:11:05". The hours are not padded and may pass 99.
QString TempoTotalLigacoes(qint64 horas, qint64 minutos, qint64 segundos)
{
    const qint64 total = horas * 3600 + minutos * 60 + segundos;
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

reports::Relatorio RelatorioLigacoes(core::Registros linhas, const QDate& hoje)
{
    reports::Relatorio r = relatorioCobranca("ActvListTelLigou", std::move(linhas), hoje);
    r.elemento(QStringLiteral("lblTempoGasto")).texto = QStringLiteral("TEMPO GASTO ===>>>");
    struct Somas {
        qint64 ligacoes = 0, h = 0, m = 0, s = 0;
    };
    // Shared by the two handlers below, which live in the returned report and run after this
    // function has ended; a local variable would be gone by then.
    auto somas = std::make_shared<Somas>();
    // The sums go back to zero when the report starts, so running the same report again does not
    // add to the totals of the previous run.
    r.aoIniciar([somas](reports::Layout&) { *somas = Somas {}; });
    r.aoFormatar(QStringLiteral("detalhe"), [somas](reports::Formatacao& f) {
        ++somas->ligacoes;
        f.elemento(QStringLiteral("txtContador")).texto =
            QStringLiteral("NUMERO DE LIGAÇÕES ===>>  ") + QString::number(somas->ligacoes);
        // Hours, minutes and seconds are added up separately from fixed positions of "hh:mm:ss"
        // and joined in TempoTotalLigacoes. An empty time adds zero, as toInt gives 0 for an empty
        // text. The count and total shown are running ones, up to the current row.
        const QString tempo = horaDoTempo(f.campo(QStringLiteral("COB_TEMPO")));
        somas->h += tempo.mid(0, 2).toInt();
        somas->m += tempo.mid(3, 2).toInt();
        somas->s += tempo.mid(6, 2).toInt();
        f.elemento(QStringLiteral("txtTempoTotal")).texto = TempoTotalLigacoes(somas->h, somas->m, somas->s);
        for (const char* nome : {"txtCOB_OBS"})
            f.elemento(QString::fromLatin1(nome)).texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    });
    return r;
}

reports::Relatorio RelatorioResultados(core::Registros linhas, const QDate& hoje)
{
    return relatorioCobranca("ActvListPag", std::move(linhas), hoje);
}

} // namespace finance::receivables

/*
 * Keeps payroll entries in FOLHA_PAGTO and turns them into totals and printed sheets. An entry is
 * identified by sheet number, employee and date to the second. The receipt is built from an entry
 * list and totals its caller supplies; the other two reports take row sets from their own queries,
 * which join the employee's salary and INSS rate. INSS is worked out from those two whenever it is
 * needed, not read from the entries.
 */
#include "folhapagamento.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/globais.h"
#include "core/insertupdate.h"
#include "platform/relogio.h"

#include <QHash>
#include <QRegularExpression>

namespace registers {
namespace {

core::Conexao& cxFolhapagamento() { return core::CONEXAO_GERAL(); }

const QString TABELA_FOLHAPAGAMENTO = QStringLiteral("FOLHA_PAGTO");

// A value that yields no number counts as 0, so an empty column does not disturb a sum.
core::Decimal numero(const QVariant& v)
{
    const std::optional<core::Decimal> d = core::NumeroDoValor(v);
    return d ? *d : core::Decimal(0);
}

core::Decimal dois(const core::Decimal& d) { return d.arredonda(2); }

// Text of the date part of an entry's key. Saving, the duplicate check and deleting all go through
// it, so they agree; milliseconds are dropped, and two moments within one second are the same key.
QString dataSql(const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QString dataEmissaoFolhapagamento() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

core::Decimal inssDe(const core::Decimal& salario, const core::Decimal& percentual)
{
    // Rounded once, after the division: 1234.56 at 7.5 gives 92.592, so 92.59.
    return dois(salario * percentual / core::Decimal(100));
}

QVariant valor(const core::Decimal& d) { return QVariant::fromValue(dois(d)); }

void alternaFundoFolhapagamento(reports::Relatorio& r)
{
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
    });
}

} // namespace

// Starts from salary less INSS and applies the entries one by one, rounding at each step. With
// salary 2000 and rate 9, INSS is 180 and receber 1820; an entry with vale 100, despesa 50 and
// bonificacao 200 leaves vales 100, desconto 230 and receber 1870. Without entries the result is
// salary, INSS and their difference.
TotaisFolha CalculaTotaisFolha(const core::Decimal& salario, const core::Decimal& percentualInss,
                               const QList<LancamentoFolha>& lancamentos)
{
    TotaisFolha t;
    t.salario = dois(salario);
    t.inss = inssDe(salario, percentualInss);
    // Desconto gathers INSS and despesas; vales are totalled apart, though both reduce receber.
    t.desconto = t.inss;
    t.receber = dois(t.salario - t.inss);
    t.vales = 0;
    for (const LancamentoFolha& l : lancamentos) {
        t.vales = dois(t.vales + l.vale);
        t.desconto = dois(t.desconto + l.despesa);
        t.receber = dois(t.receber + l.bonificacao + l.valorHoraExtra + l.ferias + l.decimoTerceiro + l.outros
                         - (l.despesa + l.vale));
    }
    return t;
}

// The month comes before the year, so these numbers do not sort by time: January of one year comes
// before December of the year before.
QString NumeroFolhaDoDia(const QDate& dia) { return dia.toString(QStringLiteral("MMyyyy")); }

// Reads a length of time, not a time of day, so hours may go up to 999: "1:30" gives 90 and
// "100:05" gives 6005. Minutes need two digits and stop at 59; "1:5", "0:75" and an empty text
// give no value.
std::optional<int> MinutosDeHoras(const QString& horas)
{
    static const QRegularExpression formato(QStringLiteral("^(\\d{1,3}):(\\d{2})$"));
    const QRegularExpressionMatch m = formato.match(horas.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int minutos = m.captured(2).toInt();
    if (minutos > 59)
        return std::nullopt;
    return m.captured(1).toInt() * 60 + minutos;
}

QString HorasDeMinutos(int minutos)
{
    // Two digits are a minimum width, so long totals are not cut: 90 gives "01:30" and 6005 gives
    // "100:05".
    return QStringLiteral("%1:%2").arg(minutos / 60, 2, 10, QLatin1Char('0')).arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

QList<LancamentoFolha> LancamentosDaFolha(qlonglong folha, qlonglong funcionario)
{
    const core::Registros r = cxFolhapagamento().consulta(
        QStringLiteral("SELECT FO_DTLAN, FO_FALT, FO_VALE, FO_DPDC, FO_BONI, FO_HEXTV, FO_HEXTRA, FO_FERIAS, "
                       "FO_TSALAR, FO_OUTROS, FO_OBS, FO_FLAG FROM FOLHA_PAGTO WHERE ID_FO = ? AND FO_FUN = ? "
                       "ORDER BY FO_DTLAN"),
        {folha, funcionario});
    QList<LancamentoFolha> l;
    // Cells are read by position, so the indexes must follow the SELECT list. Note the neighbours:
    // FO_HEXTV is the overtime amount, FO_HEXTRA the overtime hours as text.
    for (const QVector<QVariant>& v : r.linhas()) {
        LancamentoFolha x;
        x.data = v[0].toDateTime();
        x.falta = core::NuloParaVazio(v[1]);
        x.vale = numero(v[2]);
        x.despesa = numero(v[3]);
        x.bonificacao = numero(v[4]);
        x.valorHoraExtra = numero(v[5]);
        x.horasExtras = core::NuloParaVazio(v[6]);
        x.ferias = numero(v[7]);
        x.decimoTerceiro = numero(v[8]);
        x.outros = numero(v[9]);
        x.observacao = core::NuloParaVazio(v[10]);
        x.flag = core::NuloParaVazio(v[11]);
        l << x;
    }
    return l;
}

// Looks for an entry of any employee on the sheet; one row is enough to answer.
bool FolhaTemLancamentos(qlonglong folha)
{
    return !cxFolhapagamento().consulta(QStringLiteral("SELECT 1 FROM FOLHA_PAGTO WHERE ID_FO = ? LIMIT 1"), {folha}).vazio();
}

// Inserts one entry, or returns false and writes nothing when the employee already has one on that
// sheet at that second. The check and the insert share a transaction on the same connection.
bool GravaLancamentoFolha(qlonglong folha, qlonglong funcionario, const LancamentoFolha& l)
{
    core::Transacao t(cxFolhapagamento());
    if (!cxFolhapagamento().consulta(QStringLiteral("SELECT 1 FROM FOLHA_PAGTO WHERE ID_FO = ? AND FO_FUN = ? AND FO_DTLAN = ? "
                                      "FOR UPDATE"),
                       {folha, funcionario, dataSql(l.data)})
             .vazio())
        return false;
    // The column and value pairs gather in a list shared through the core functions; without
    // clearing it first, pairs left from an earlier statement could join this insert.
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("ID_FO"), QString::number(folha));
    core::AdicionaCampoValor(QStringLiteral("FO_FUN"), QString::number(funcionario));
    core::AdicionaCampoValor(QStringLiteral("FO_DTLAN"), dataSql(l.data));
    core::AdicionaCampoValor(QStringLiteral("FO_FALT"), l.falta);
    core::AdicionaCampoValor(QStringLiteral("FO_VALE"), l.vale.paraSql(2));
    // Stored as 0 because INSS belongs to the salary, not to an entry. The queries here do not
    // read this column; they take FUSALAR and FUNINSS, so a change to either also shows on older
    // sheets.
    core::AdicionaCampoValor(QStringLiteral("FO_INSS"), core::Decimal(0).paraSql(2));
    core::AdicionaCampoValor(QStringLiteral("FO_DPDC"), l.despesa.paraSql(2));
    core::AdicionaCampoValor(QStringLiteral("FO_BONI"), l.bonificacao.paraSql(2));
    core::AdicionaCampoValor(QStringLiteral("FO_HEXTV"), l.valorHoraExtra.paraSql(2));
    core::AdicionaCampoValor(QStringLiteral("FO_HEXTRA"), l.horasExtras, QStringLiteral("Horas Extras"));
    core::AdicionaCampoValor(QStringLiteral("FO_FERIAS"), l.ferias.paraSql(2));
    core::AdicionaCampoValor(QStringLiteral("FO_TSALAR"), l.decimoTerceiro.paraSql(2));
    core::AdicionaCampoValor(QStringLiteral("FO_OUTROS"), l.outros.paraSql(2));
    core::AdicionaCampoValor(QStringLiteral("FO_OBS"), l.observacao, QStringLiteral("Observações"));
    // A new entry starts as 'A', whatever l.flag holds; PagaFolha later turns it into 'P'.
    core::AdicionaCampoValor(QStringLiteral("FO_FLAG"), QStringLiteral("A"));
    core::ExecutaInsert(TABELA_FOLHAPAGAMENTO);
    t.commit();
    return true;
}

qint64 ExcluiLancamentoFolha(qlonglong folha, qlonglong funcionario, const QDateTime& data)
{
    return cxFolhapagamento().executa(QStringLiteral("DELETE FROM FOLHA_PAGTO WHERE ID_FO = ? AND FO_FUN = ? AND FO_DTLAN = ?"),
                        {folha, funcionario, dataSql(data)});
}

// Touches only entries still marked 'A', so running it again changes nothing until new ones are
// added.
qint64 PagaFolha(qlonglong folha, qlonglong funcionario)
{
    return cxFolhapagamento().executa(QStringLiteral("UPDATE FOLHA_PAGTO SET FO_FLAG = 'P' WHERE ID_FO = ? AND FO_FUN = ? "
                                       "AND FO_FLAG = 'A'"),
                        {folha, funcionario});
}

// The totals are printed as given, not summed from the rows; pass the result of CalculaTotaisFolha
// for this same list, or the foot will not match the lines.
reports::Relatorio RelatorioReciboFolha(const QString& nome, const QList<LancamentoFolha>& lancamentos,
                                        const TotaisFolha& totais)
{
    const QStringList colunas {QStringLiteral("dtlan"),   QStringLiteral("FALT"),    QStringLiteral("VALES"),
                               QStringLiteral("DESP"),    QStringLiteral("BONUS"),   QStringLiteral("VREXTRA"),
                               QStringLiteral("HORAS"),   QStringLiteral("FERIAS"),  QStringLiteral("DECTSALAR"),
                               QStringLiteral("OUTROS"),  QStringLiteral("OBSERV")};
    QVector<QVector<QVariant>> linhas;
    // Cells follow the order of colunas, which the layout reads by name.
    for (const LancamentoFolha& l : lancamentos)
        linhas.append({l.data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), l.falta, valor(l.vale),
                       valor(l.despesa), valor(l.bonificacao), valor(l.valorHoraExtra), l.horasExtras,
                       valor(l.ferias), valor(l.decimoTerceiro), valor(l.outros), l.observacao});
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActvReciboFolha"));
    r.defineRegistros(core::Registros(colunas, linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = dataEmissaoFolhapagamento();
    r.elemento(QStringLiteral("NOMFU")).texto = nome;
    r.elemento(QStringLiteral("DESCONTO")).texto = totais.desconto.formata(2);
    r.elemento(QStringLiteral("TOTALVALES")).texto = totais.vales.formata(2);
    r.elemento(QStringLiteral("PISO")).texto = totais.salario.formata(2);
    r.elemento(QStringLiteral("INSS")).texto = totais.inss.formata(2);
    r.elemento(QStringLiteral("RECEBER")).texto = totais.receber.formata(2);
    alternaFundoFolhapagamento(r);
    return r;
}

// One line per entry, for the whole sheet or one employee. Salary and rate (v[4] and v[5]) merge
// into the single INSS column, so the indexes after them run one ahead of the output. That INSS is
// the employee's full amount repeated on each line; adding up the lines would count it several
// times.
core::Registros ConsultaFolhaIndividual(qlonglong folha, std::optional<qlonglong> funcionario)
{
    QString sql = QStringLiteral(
        "SELECT F.FUNOM, P.FO_DTLAN, P.FO_FALT, P.FO_VALE, F.FUSALAR, F.FUNINSS, P.FO_DPDC, P.FO_BONI, P.FO_HEXTV, "
        "P.FO_HEXTRA, P.FO_FERIAS, P.FO_TSALAR, P.FO_OUTROS FROM FOLHA_PAGTO P "
        "INNER JOIN FUNCIONARIOS F ON F.FUCOD = P.FO_FUN WHERE P.ID_FO = ?");
    QVariantList valores {folha};
    if (funcionario) {
        sql += QStringLiteral(" AND P.FO_FUN = ?");
        valores << *funcionario;
    }
    // The code between name and date keeps the entries of two employees with the same name from
    // mixing.
    sql += QStringLiteral(" ORDER BY F.FUNOM, P.FO_FUN, P.FO_DTLAN");
    const core::Registros r = cxFolhapagamento().consulta(sql, valores);
    const QStringList colunas {QStringLiteral("FUNOM"),  QStringLiteral("FO_DTLAN"), QStringLiteral("FO_FALT"),
                               QStringLiteral("VALES"),  QStringLiteral("INSS"),     QStringLiteral("DESP"),
                               QStringLiteral("BONUS"),  QStringLiteral("VREXTRA"),  QStringLiteral("HORAS"),
                               QStringLiteral("FERIAS"), QStringLiteral("DECTSALAR"), QStringLiteral("OUTROS")};
    QVector<QVector<QVariant>> linhas;
    for (const QVector<QVariant>& v : r.linhas())
        linhas.append({core::NuloParaVazio(v[0]), v[1], core::NuloParaVazio(v[2]), valor(numero(v[3])), valor(inssDe(numero(v[4]), numero(v[5]))),
                       valor(numero(v[6])), valor(numero(v[7])), valor(numero(v[8])), core::NuloParaVazio(v[9]),
                       valor(numero(v[10])), valor(numero(v[11])), valor(numero(v[12]))});
    return core::Registros(colunas, linhas);
}

reports::Relatorio RelatorioFolhaIndividual(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActvFolhaIndv"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = dataEmissaoFolhapagamento();
    alternaFundoFolhapagamento(r);
    return r;
}

// One line per employee with entries on the sheet; an employee without any does not appear.
// Amounts and hours are summed over the entries, while salary and INSS are taken once, from the
// employee's first row.
core::Registros ConsultaListagemFolha(qlonglong folha)
{
    // Summed per employee code: two employees of one name stay two lines.
    const core::Registros r = cxFolhapagamento().consulta(
        QStringLiteral("SELECT P.FO_FUN, F.FUNOM, F.FUSALAR, F.FUNINSS, P.FO_VALE, P.FO_DPDC, P.FO_BONI, P.FO_HEXTV, "
                       "P.FO_HEXTRA, P.FO_FERIAS, P.FO_TSALAR, P.FO_OUTROS FROM FOLHA_PAGTO P "
                       "INNER JOIN FUNCIONARIOS F ON F.FUCOD = P.FO_FUN WHERE P.ID_FO = ? "
                       "ORDER BY F.FUNOM, P.FO_FUN, P.FO_DTLAN"),
        {folha});
    struct Soma {
        QString nome;
        core::Decimal salario, inss, vales, desp, bonus, extra, ferias, decimo, outros;
        int minutos = 0;
    };
    QList<Soma> somas;
    // Maps an employee code to its position in somas. The list keeps the query's name order, which
    // the hash alone would lose.
    QHash<qlonglong, int> indice;
    for (const QVector<QVariant>& v : r.linhas()) {
        const qlonglong codigo = v[0].toLongLong();
        if (!indice.contains(codigo)) {
            indice.insert(codigo, int(somas.size()));
            Soma s;
            s.nome = core::NuloParaVazio(v[1]);
            s.salario = dois(numero(v[2]));
            s.inss = inssDe(numero(v[2]), numero(v[3]));
            somas << s;
        }
        // Taken after the append above, since growing the list may move its elements.
        Soma& s = somas[indice.value(codigo)];
        s.vales += numero(v[4]);
        s.desp += numero(v[5]);
        s.bonus += numero(v[6]);
        s.extra += numero(v[7]);
        // Hours are added as minutes: "01:45" and "00:30" make 105 + 30 = 135, printed as "02:15".
        // A text that is not in hours form adds 0.
        s.minutos += MinutosDeHoras(core::NuloParaVazio(v[8])).value_or(0);
        s.ferias += numero(v[9]);
        s.decimo += numero(v[10]);
        s.outros += numero(v[11]);
    }
    const QStringList colunas {QStringLiteral("FUNOM"),  QStringLiteral("FUSALAR"), QStringLiteral("VALES"),
                               QStringLiteral("INSS"),   QStringLiteral("DESP"),    QStringLiteral("BONUS"),
                               QStringLiteral("VREXTRA"), QStringLiteral("HORAS"),  QStringLiteral("FERIAS"),
                               QStringLiteral("DECTSALAR"), QStringLiteral("OUTROS"), QStringLiteral("RECEBE")};
    QVector<QVector<QVariant>> linhas;
    for (const Soma& s : somas) {
        // The same balance as receber in CalculaTotaisFolha, but from the sums: salary 2000, bonus
        // 200, INSS 180, desp 50 and vales 100 give 2200 - 330 = 1870.
        const core::Decimal recebe =
            (s.salario + s.bonus + s.extra + s.ferias + s.decimo + s.outros) - (s.inss + s.desp + s.vales);
        linhas.append({s.nome, valor(s.salario), valor(s.vales), valor(s.inss), valor(s.desp), valor(s.bonus),
                       valor(s.extra), HorasDeMinutos(s.minutos), valor(s.ferias), valor(s.decimo), valor(s.outros),
                       valor(recebe)});
    }
    return core::Registros(colunas, linhas);
}

reports::Relatorio RelatorioListagemFolha(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActvFolhaListagem"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = dataEmissaoFolhapagamento();
    alternaFundoFolhapagamento(r);
    return r;
}

} // namespace registers

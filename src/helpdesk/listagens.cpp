/*
 * Builds the help-desk listings from the CHAMADOS table and its related tables.
 * MontaListagemChamados runs the statistics queries and turns their rows into lines of text pieces
 * placed at print columns; ImprimeListagemChamados later sends those lines to the printer without
 * touching the database. The remaining functions are independent queries that return a record set
 * or a short text. The SQL is assembled from fixed fragments with positional placeholders, so the
 * list of bound values must follow the order of the question marks.
 */
#include "listagens.h"

#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/decimal.h"
#include "widgets/impressaotexto.h"

#include <memory>

#include <QStringList>

namespace helpdesk {
namespace {

core::Conexao& cxListagens() { return core::CONEXAO_GERAL(); }

// The form in which dates are bound to the queries. BETWEEN includes both ends, so calls of the
// first and of the last day count.
QString diaSqlListagem(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// 68 dashes starting at column 18 end at column 85, right under the closing bar of the framed
// lines; changing the bars means changing this length.
const QString REGRA_LISTAGEM(68, u'-');

LinhaDaListagem regraListagem() { return {{18, REGRA_LISTAGEM}}; }

// The bars at 18 and 85 leave 66 columns for the title, which is not cut or centred here: its
// slashes do the filling.
LinhaDaListagem tituloListagem(const QString& titulo) { return {{18, QStringLiteral("|")}, {19, titulo}, {85, QStringLiteral("|")}}; }

// A line of a count section: the texts between the bars at 18, 57, 71 and 85.
LinhaDaListagem linhaContagem(int colunaNome, const QString& nome, int colunaQtd, const QString& qtd, int colunaMedia,
                              const QString& media)
{
    return {{18, QStringLiteral("|")}, {colunaNome, nome},         {57, QStringLiteral("|")}, {colunaQtd, qtd},
            {71, QStringLiteral("|")}, {colunaMedia, media},       {85, QStringLiteral("|")}};
}

// Describes one count section for secaoContagem. The column and the condition are pasted into the
// SQL text, so they must be constants of the code and never typed input.
struct SecaoContagem {
    // Holds accented letters and is therefore read as UTF-8, as the total's caption is.
    const char* titulo;
    const char* coluna;      // the name column
    // Must hold exactly two placeholders, the start of the period and then its end, because
    // secaoContagem binds these two values.
    const char* condicao;    // the period's date column and the status
    const char* total;
};

// Appends one section: calls counted per name, a total line and a line of averages. The query
// groups by the name column, so a name without calls has no row, and a period without calls adds
// nothing to the listing, not even the title.
void secaoContagem(QList<LinhaDaListagem>& l, const SecaoContagem& s, const QDate& inicio, const QDate& fim)
{
    const QString coluna = QLatin1String(s.coluna);
    core::Registros rs = cxListagens().consulta(
        QStringLiteral("SELECT COUNT(*) AS QTD, %1, FORMAT(COUNT(*) / 26, 2) AS MEDIA FROM CHAMADOS WHERE %2 "
                       "GROUP BY %1 ORDER BY %1")
            .arg(coluna, QLatin1String(s.condicao)),
        {diaSqlListagem(inicio), diaSqlListagem(fim)});
    // Besides leaving out an empty section, this return guarantees at least one row below, so the
    // division by the number of rows cannot be by zero.
    if (rs.eof())
        return;
    l << regraListagem() << tituloListagem(QString::fromUtf8(s.titulo)) << regraListagem();
    l << LinhaDaListagem {{18, QStringLiteral("|")}, {35, QStringLiteral("TÉCNICO")},   {57, QStringLiteral("|")},
                          {59, QStringLiteral("Nº CHAMADOS")}, {71, QStringLiteral("|")}, {73, QStringLiteral("MEDIA DIA")},
                          {85, QStringLiteral("|")}};
    l << regraListagem();
    qlonglong quantidade = 0;
    core::Decimal medias;
    int linhas = 0;
    for (; !rs.eof(); rs.proximo()) {
        const QString qtd = rs.texto(0);
        const QString media = rs.texto(2);
        l << linhaContagem(20, rs.texto(1), 58, qtd, 72, media);
        quantidade += qtd.toLongLong();
        // FORMAT gives a point for the decimals and commas for the thousands.
        QString semMilhares = media;
        // The commas must go before the text is read as a number: "1,234.50" becomes "1234.50". A
        // text that still cannot be read adds zero. The sum is of the rounded averages as printed,
        // so it agrees with the column above it.
        medias += core::Decimal::leSql(semMilhares.remove(u',')).value_or(core::Decimal());
        ++linhas;
    }
    // Number of names listed, the divisor of both averages. With two names having 52 and 26 calls,
    // the daily averages are 2.00 and 1.00, the total line shows 78 and their sum 3, and the last
    // line shows 39.00 and 1.50.
    const core::Decimal n = core::Decimal::deMantissa(linhas, 0);
    l << regraListagem()
      << linhaContagem(21, QString::fromUtf8(s.total), 58, QString::number(quantidade), 72, medias.textoExato(15, true));
    l << regraListagem()
      << linhaContagem(21, QStringLiteral("MEDIA MES/MEDIA DIA TECNICO"), 58,
                       (core::Decimal::deMantissa(quantidade, 0) / n).arredonda(2).paraSql(2), 72,
                       (medias / n).arredonda(2).paraSql(2));
    l << regraListagem();
}

// Appends the calls opened and closed per type. It starts from the type table, so a type without
// calls is printed with zeros, while a call whose type text is not registered there is not
// counted. Calls count by type and date alone, whatever their status.
void secaoTipos(QList<LinhaDaListagem>& l, const QDate& inicio, const QDate& fim)
{
    const QString de = diaSqlListagem(inicio), ate = diaSqlListagem(fim);
    core::Registros rs = cxListagens().consulta(
        QStringLiteral("SELECT O.OCDSC, "
                       "(SELECT COUNT(*) FROM CHAMADOS C WHERE C.CH_TIPOCHAMADA = O.OCDSC "
                       "AND C.CH_DATAABERTURA BETWEEN ? AND ?) AS QTDABERTO, "
                       "(SELECT COUNT(*) FROM CHAMADOS C WHERE C.CH_TIPOCHAMADA = O.OCDSC "
                       "AND C.CH_DATAFECHAMENTO BETWEEN ? AND ?) AS QTDFECHADO "
                       "FROM CAD_OCORRENCIA O ORDER BY O.OCDSC"),
        {de, ate, de, ate});
    if (rs.eof())
        return;
    // One layout for the heading, the rows and the total, so that their bars stay in the same
    // columns.
    const auto linha = [](const QString& a, const QString& b, const QString& c) {
        return LinhaDaListagem {{18, QStringLiteral("|")}, {20, a}, {51, QStringLiteral("|")}, {52, b},
                                {68, QStringLiteral("|")}, {69, c}, {85, QStringLiteral("|")}};
    };
    l << regraListagem() << tituloListagem(QStringLiteral("//////////////////// QTD O.S. ABERTOS/FECHADOS ///////////////////"))
      << regraListagem();
    l << linha(QStringLiteral("TIPO DO CHAMADO"), QStringLiteral("QTD ABERTO"), QStringLiteral("QTE FECHADO"));
    l << regraListagem();
    qlonglong abertos = 0, fechados = 0;
    for (; !rs.eof(); rs.proximo()) {
        l << linha(rs.texto(0), rs.texto(1), rs.texto(2));
        // The totals add the printed counts. A call opened and closed within the period is in both
        // columns, so the two totals must not be added together.
        abertos += rs.texto(1).toLongLong();
        fechados += rs.texto(2).toLongLong();
    }
    l << regraListagem();
    l << linha(QStringLiteral("TOTAL ABERTOS/FECHADOS"), QString::number(abertos), QString::number(fechados));
    l << regraListagem() << LinhaDaListagem {};
}

// A cross-table of types by employee: who opened (CH_ATENDENTE by the opening
// date) or who closed (CH_TECNICO by the closing date) each type.
void tabelaCruzada(QList<LinhaDaListagem>& l, const QString& titulo, const char* pessoa, const char* data,
                   const QDate& inicio, const QDate& fim)
{
    // Works in two queries: the first finds the employees that deserve a column, the second counts
    // every type for each of them. The lines are padded to a fixed width and printed as a single
    // piece, so the bars line up only in a monospaced font.
    const QString de = diaSqlListagem(inicio), ate = diaSqlListagem(fim);
    const QString colunaPessoa = QLatin1String(pessoa), colunaData = QLatin1String(data);
    QStringList funcionarios;
    // Only employees with at least one call in the period whose status is not 'I' get a column.
    // The join is by name, so a name on a call that is not in FUNCIONARIOS is left out.
    for (core::Registros rs = cxListagens().consulta(
             QStringLiteral("SELECT F.FUNOM FROM FUNCIONARIOS F INNER JOIN CHAMADOS C ON C.%1 = F.FUNOM "
                            "WHERE C.%2 BETWEEN ? AND ? AND C.CH_STATUS <> 'I' GROUP BY F.FUNOM ORDER BY F.FUNOM")
                 .arg(colunaPessoa, colunaData),
             {de, ate});
         !rs.eof(); rs.proximo())
        funcionarios << rs.texto(0);
    if (funcionarios.isEmpty())
        return;
    // One count per employee, each a bound name (the first names head the columns only).
    QStringList colunas;
    // Three values per employee, in the order of the placeholders in his subquery: name, start,
    // end. Two employees give six values.
    QVariantList valores;
    for (int i = 0; i < funcionarios.size(); ++i) {
        colunas << QStringLiteral("(SELECT COUNT(*) FROM CHAMADOS C WHERE C.%1 = ? AND C.CH_TIPOCHAMADA = O.OCDSC "
                                  "AND C.%2 BETWEEN ? AND ?) AS Q%3")
                       .arg(colunaPessoa, colunaData)
                       .arg(i);
        valores << funcionarios[i] << de << ate;
    }
    core::Registros rs = cxListagens().consulta(
        QStringLiteral("SELECT O.OCDSC, ") + colunas.join(QStringLiteral(", "))
            + QStringLiteral(" FROM CAD_OCORRENCIA O ORDER BY O.OCDSC"),
        valores);
    // The type takes 32 columns (a bar, 30 characters, a bar) and each employee 11 (10 characters
    // and a bar): three employees make a line of 65. The heading and the rows below must keep to
    // these widths.
    const int largura = 32 + 11 * int(funcionarios.size());
    const QString regra(largura, u'-');
    // Blanks left for centring the title between the two outer bars; an odd one goes to the right.
    // A width of 54 and a title of 31 leave 21, that is 10 before and 11 after.
    const int sobra = qMax(0, largura - 2 - int(titulo.size()));
    const QString centro = QString(sobra / 2, u' ') + titulo + QString(sobra - sobra / 2, u' ');
    QString cabecalho = QStringLiteral("|TIPO DO CHAMADO               ");
    for (const QString& f : funcionarios)
        cabecalho += u'|' + PrimeiroNome(f).left(10).leftJustified(10, u' ');
    cabecalho += u'|';
    l << LinhaDaListagem {{2, regra}} << LinhaDaListagem {{2, u'|' + centro + u'|'}} << LinhaDaListagem {{2, regra}}
      << LinhaDaListagem {{2, cabecalho}} << LinhaDaListagem {{2, regra}};
    for (; !rs.eof(); rs.proximo()) {
        // Cut as well as padded, since a longer description would push the bars to the right.
        // Column 0 of the record set is the type, so employee i is read from column i + 1.
        QString linha = u'|' + rs.texto(0).left(30).leftJustified(30, u' ') + u'|';
        for (int i = 0; i < funcionarios.size(); ++i)
            linha += rs.texto(i + 1).rightJustified(10, u' ') + u'|';
        l << LinhaDaListagem {{2, linha}};
    }
    l << LinhaDaListagem {{2, regra}};
}

} // namespace

// Trimming comes first because a leading blank would otherwise be found at position 0 and give an
// empty name. " ANA MARIA" gives "ANA"; a single word is returned whole and an empty name stays
// empty.
QString PrimeiroNome(const QString& nome)
{
    const QString t = nome.trimmed();
    const qsizetype branco = t.indexOf(u' ');
    return branco < 0 ? t : t.left(branco);
}

// Collects the whole listing before any printing, in the order it will appear on paper. Sections
// and tables without data add no lines, so the number of lines varies with the period.
ListagemDeChamados MontaListagemChamados(const QDate& inicio, const QDate& fim, const QDate& hoje)
{
    ListagemDeChamados r;
    const QString dia = QStringLiteral("dd/MM/yyyy");
    r.retrato << LinhaDaListagem {{18, QStringLiteral("Periodo de ") + inicio.toString(dia) + QStringLiteral(" a ")
                                           + fim.toString(dia) + QStringLiteral("           Emitido ")
                                           + hoje.toString(dia)}}
              << LinhaDaListagem {};
    // Opened calls are selected by the opening date and leave out status 'I'; closed calls go by
    // the closing date and need status 'F'. A call opened before the period and closed in it
    // therefore appears only in the last section.
    const SecaoContagem secoes[] = {
        {"/////////////////// CHAMADOS ABERTOS PELO TÉCNICO ////////////////", "CH_ATENDENTE",
         "CH_DATAABERTURA BETWEEN ? AND ? AND CH_STATUS <> 'I'", "TOTAL CHAMADOS MES/MEDIA POR DIA"},
        {"///////////////// CHAMADOS ABERTOS PARA O TÉCNICO ////////////////", "CH_LOCALIZACAO",
         "CH_DATAABERTURA BETWEEN ? AND ? AND CH_STATUS <> 'I'", "TOTAL CHAMADOS MES/MEDIA POR DIA"},
        {"////////////////// CHAMADOS FECHADOS PELO TÉCNICO ////////////////", "CH_TECNICO",
         "CH_DATAFECHAMENTO BETWEEN ? AND ? AND CH_STATUS = 'F'", " TOTAL CHAMADOS MES/MEDIA POR DIA"},
    };
    for (const SecaoContagem& s : secoes)
        secaoContagem(r.retrato, s, inicio, fim);
    secaoTipos(r.retrato, inicio, fim);
    r.paisagem << LinhaDaListagem {};
    tabelaCruzada(r.paisagem, QStringLiteral(" TÉCNICOS/QTD TIPO O.S. ABERTOS"), "CH_ATENDENTE", "CH_DATAABERTURA",
                  inicio, fim);
    tabelaCruzada(r.paisagem, QStringLiteral("TÉCNICOS/QTD TIPO O.S. FECHADOS"), "CH_TECNICO", "CH_DATAFECHAMENTO",
                  inicio, fim);
    return r;
}

// Sends both parts as one print job. When the job cannot be started there is nothing to finish,
// and erro has been handed to the channel for the reason; otherwise the result is that of ending
// the job.
bool ImprimeListagemChamados(const ListagemDeChamados& listagem, const QString& impressora, QString& erro)
{
    std::unique_ptr<core::TrabalhoImpressao> t =
        core::canalTexto().inicia(impressora, QStringLiteral("Listagem de Chamados"), erro);
    if (!t)
        return false;
    const core::FonteImpressao fonte {QStringLiteral("Courier New"), 9, false};
    // Prints one part, counting its lines from the top of the current page. The caller must
    // already have opened the page and set its font.
    const auto imprime = [&](const QList<LinhaDaListagem>& linhas, int porPagina) {
        int naPagina = 0;
        for (const LinhaDaListagem& linha : linhas) {
            // Tested before a line is printed, not after, so a part that exactly fills a page is
            // not followed by a blank one. The pieces are placed from zero: column 18 on the third
            // line of a page goes to x = 17 * 108 = 1836 and y = 2 * 210 = 420.
            if (naPagina == porPagina) {
                t->novaPagina();
                t->defineFonte(fonte);
                naPagina = 0;
            }
            for (const PedacoDaLinha& p : linha)
                t->texto((p.coluna - 1) * LARGURA_COLUNA_LISTAGEM, naPagina * ALTURA_LINHA_LISTAGEM, p.texto);
            ++naPagina;
        }
    };
    t->defineFonte(fonte);
    imprime(listagem.retrato, LINHAS_RETRATO_LISTAGEM);
    // The landscape part begins on a page of its own even when the portrait page has room; the
    // line count restarts because it is local to each run of imprime.
    t->novaPaginaPaisagem();
    t->defineFonte(fonte);
    imprime(listagem.paisagem, LINHAS_PAISAGEM_LISTAGEM);
    return t->termina(erro);
}

// Builds the WHERE clause and its values side by side. Each condition with placeholders must add
// its values to v at the same moment, since they are matched by position only.
core::Registros ListaGridChamados(const FiltrosConsulta& f)
{
    using S = FiltrosConsulta::Situacao;
    using D = FiltrosConsulta::DataDoPeriodo;
    QStringList cond {QStringLiteral("H.CH_EMP = ?")};
    QVariantList v {f.empresa};
    // The period counts only with both dates given and the end not before the start; otherwise it
    // is dropped without notice and the other filters still apply.
    const bool periodo = f.inicio && f.fim && *f.fim >= *f.inicio;
    // Reads both dates, so it may be called only when periodo is true.
    const auto entre = [&](const char* coluna) {
        cond << QStringLiteral("H.%1 BETWEEN ? AND ?").arg(QLatin1String(coluna));
        v << diaSqlListagem(*f.inicio) << diaSqlListagem(*f.fim);
    };
    switch (f.situacao) {
    case S::Abertos:
        cond << QStringLiteral("H.CH_STATUS = 'A'");
        if (periodo)
            entre("CH_DATAABERTURA");
        break;
    case S::Fechados:
    case S::Excluidos:
        // A date option other than opening or closing adds no date condition here, even with a
        // valid period.
        cond << (f.situacao == S::Fechados ? QStringLiteral("H.CH_STATUS = 'F'") : QStringLiteral("H.CH_STATUS = 'I'"));
        if (periodo && f.dataDoPeriodo == D::Abertura)
            entre("CH_DATAABERTURA");
        else if (periodo && f.dataDoPeriodo == D::Fechamento)
            entre("CH_DATAFECHAMENTO");
        break;
    case S::Todos:
        if (periodo) {
            // An open call is matched by its opening, a closed one by its opening or its closing:
            // one opened in January and closed in March is listed for either month. The outer
            // parentheses keep the OR from escaping the conditions joined with AND.
            cond << QStringLiteral("((H.CH_STATUS = 'A' AND H.CH_DATAABERTURA BETWEEN ? AND ?) OR (H.CH_STATUS = 'F' AND "
                                   "(H.CH_DATAABERTURA BETWEEN ? AND ? OR H.CH_DATAFECHAMENTO BETWEEN ? AND ?)))");
            // One start and end pair for each of the three BETWEEN tests above.
            for (int i = 0; i < 3; ++i)
                v << diaSqlListagem(*f.inicio) << diaSqlListagem(*f.fim);
        } else {
            cond << QStringLiteral("H.CH_STATUS IN ('A', 'F')");
        }
        break;
    case S::EmAtraso:
        cond << QStringLiteral("H.CH_STATUS = 'A'");
        if (f.dataDoPeriodo == D::Previsao) {
            // Strictly before today, so a call due today is not late yet. The zero date is
            // excluded because it would compare as earlier than any day.
            cond << QStringLiteral("H.CH_DATAPREVISAO < ? AND H.CH_DATAPREVISAO <> '0000-00-00'");
            v << diaSqlListagem(f.hoje);
        }
        break;
    }
    if (!f.tipo.isEmpty()) {
        cond << QStringLiteral("H.CH_TIPOCHAMADA = ?");
        v << f.tipo;
    }
    if (f.urgente)
        cond << QStringLiteral("H.CH_URGENTE = 'S'");
    if (f.deslocamento)
        cond << QStringLiteral("H.CH_DESLOCAMENTO = 'S'");
    // Receives both lists, so what it adds comes after the conditions and values above.
    AcrescentaCondicoesComuns(f, cond, v);
    QString ordem;
    switch (f.ordem) {
    case FiltrosConsulta::Ordem::Fechamento: ordem = QStringLiteral("H.CH_DATAFECHAMENTO DESC"); break;
    case FiltrosConsulta::Ordem::Previsao: ordem = QStringLiteral("H.CH_DATAPREVISAO DESC"); break;
    default: ordem = QStringLiteral("H.CH_DATAABERTURA DESC"); break;
    }
    // The comparison yields 0 or 1, and ascending order puts the urgent calls after the others.
    // Without COALESCE a null flag would give null, which MySQL sorts apart, ahead of the zeros.
    return cxListagens().consulta(QStringLiteral("SELECT H.* FROM CHAMADOS H WHERE ") + cond.join(QStringLiteral(" AND "))
                                      + QStringLiteral(" ORDER BY (COALESCE(H.CH_URGENTE, '') = 'S'), ") + ordem,
                                  v);
}

// The highest call number is taken as the latest call. With no technician on it the holder's name
// is used, so an open call may read "TECNICO =   ANA = A".
QString AcompanhamentoDoCliente(const QString& cliente)
{
    const core::Registros rs = cxListagens().consulta(
        QStringLiteral("SELECT CH_TECNICO, CH_LOCALIZACAO, CH_STATUS FROM CHAMADOS WHERE ch_codigocliente = ? "
                       "AND ch_tipochamada = 'ACOMPANHAMENTO AO CLIENTE' ORDER BY ch_codigo DESC LIMIT 1"),
        {cliente});
    if (rs.eof())
        return QString(23, u'*');
    const QString tecnico = rs.texto(0).isEmpty() ? rs.texto(1) : rs.texto(0);
    return QStringLiteral("TECNICO =   ") + tecnico + QStringLiteral(" = ") + rs.texto(2);
}

// ABERTAS and FECHADAS count by the opening and by the closing date; REMANESCENTE is the part of
// FECHADAS also opened in the period, and GERAL is every call open now, whatever the period. The
// subqueries take one, one, two and no date pairs, hence the eight values.
core::Registros ChamadosPorOperador(const QDate& inicio, const QDate& fim)
{
    const QString de = diaSqlListagem(inicio), ate = diaSqlListagem(fim);
    // An operator with an empty status is an active one.
    return cxListagens().consulta(
        QStringLiteral(
            "SELECT S.SHNOM, "
            "(SELECT COUNT(*) FROM CHAMADOS C WHERE C.CH_LOCALIZACAO = S.SHNOM AND C.CH_STATUS <> 'I' "
            "AND C.CH_DATAABERTURA BETWEEN ? AND ?) AS ABERTAS, "
            "(SELECT COUNT(*) FROM CHAMADOS C WHERE C.CH_LOCALIZACAO = S.SHNOM AND C.CH_STATUS = 'F' "
            "AND C.CH_DATAFECHAMENTO BETWEEN ? AND ?) AS FECHADAS, "
            "(SELECT COUNT(*) FROM CHAMADOS C WHERE C.CH_LOCALIZACAO = S.SHNOM AND C.CH_STATUS = 'F' "
            "AND C.CH_DATAFECHAMENTO BETWEEN ? AND ? AND C.CH_DATAABERTURA BETWEEN ? AND ?) AS REMANESCENTE, "
            "(SELECT COUNT(*) FROM CHAMADOS C WHERE C.CH_LOCALIZACAO = S.SHNOM AND C.CH_STATUS = 'A') AS GERAL "
            "FROM SENHA_ABERTURA S WHERE COALESCE(S.SHSTATUS, '') <> 'I'"),
        {de, ate, de, ate, de, ate, de, ate});
}

} // namespace helpdesk

/*
 * Prepares the payables printouts: each report function loads a layout, hands it the rows and
 * fills its labels. What depends on a row or on the whole set is left to formatting hooks, which
 * run later, when the report is laid out. The rows come from queries run beforehand, and the hooks
 * find columns by name, so renaming a column in a query affects its report. The summary query is
 * built here, and the export works on any finished report.
 */
#include "relatoriospagar.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "reports/engine/formato.h"

#include <QDir>

namespace finance::payables {
namespace {

const QString AREA_PAGAR = QStringLiteral("payables");

void sombreiaPagar(reports::Relatorio& r)
{
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
    });
}

// Null, invalid and unreadable values all count as zero, so one odd field does not stop a row or a
// total. Numbers are accepted as typed on screen or as SQL writes them.
core::Decimal decimalDoCampoPagar(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return core::LeNumeroTelaOuSql(v.toString()).value_or(core::Decimal());
}

QString hojePagar() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

// The normalised description: the code before the first " - ", with zeros to
// three, " - ", the text after it without its "- ".
const QString DESCRICAO_RESUMO = QStringLiteral(
    "CONCAT_WS(' - ', CONCAT(LEFT('000', 3 - CHAR_LENGTH(TRIM(LEFT(CON_DESC, INSTR(CON_DESC, ' - '))))), "
    "TRIM(LEFT(CON_DESC, INSTR(CON_DESC, ' - ')))), REPLACE(RIGHT(CON_DESC, CHAR_LENGTH(CON_DESC) - INSTR(CON_DESC, ' - ')), "
    "'- ', ''))");

} // namespace

reports::Relatorio RelatorioPrevisao(core::Registros linhas, const QString& titulo, const QString& empresa)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA_PAGAR, QStringLiteral("ActivePrevisao"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("lbltitulo")).texto = titulo;
    r.elemento(QStringLiteral("TxtData")).texto = hojePagar();
    r.elemento(QStringLiteral("Label19")).texto = empresa;
    const reports::Formato valor(QStringLiteral("#,##0.00"));
    // The hook holds its own copy of the format, since it runs after this function has returned.
    // It does the row shading itself along with the computed fields.
    r.aoFormatar(QStringLiteral("detalhe"), [valor](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
        // Undoes the net amount stored by PreparaPrevisao to get the parcel's own value back:
        // 97.00 plus a discount of 5.00 less a surcharge of 2.00 prints 100.00.
        const core::Decimal parcela = decimalDoCampoPagar(f.campo(QStringLiteral("CNT_VARPAC")))
            + decimalDoCampoPagar(f.campo(QStringLiteral("CNT_DESCONTO")))
            - decimalDoCampoPagar(f.campo(QStringLiteral("CNT_ACRESCIMO")));
        f.elemento(QStringLiteral("fldValParc")).texto = valor.aplica(parcela);
        f.elemento(QStringLiteral("fldTipo")).texto = f.texto(QStringLiteral("CNT_DOCT")).left(7);
        f.elemento(QStringLiteral("fldCredor")).texto = f.texto(QStringLiteral("CREDOR")).left(30);
    });
    return r;
}

reports::Relatorio RelatorioContasPagas(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA_PAGAR, QStringLiteral("ActvContasPg"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = hojePagar();
    sombreiaPagar(r);
    const reports::Formato valor(QStringLiteral("#,##0.00"));
    // The net total: the values less the discounts plus the surcharges.
    r.aoFormatar(QStringLiteral("todas.rodape"), [valor](reports::Formatacao& f) {
        // The footer adds up the report's whole row set again, whichever row is current, with the
        // column positions looked up once before the loop.
        const core::Registros& rs = f.registro();
        const int iValor = rs.indiceColuna(QStringLiteral("CON_VARPAC"));
        const int iDesconto = rs.indiceColuna(QStringLiteral("CON_DESCONTO"));
        const int iAcrescimo = rs.indiceColuna(QStringLiteral("CON_ACRESC"));
        core::Decimal total;
        for (const auto& linha : rs.linhas())
            total += decimalDoCampoPagar(linha.value(iValor)) - decimalDoCampoPagar(linha.value(iDesconto))
                + decimalDoCampoPagar(linha.value(iAcrescimo));
        f.elemento(QStringLiteral("fldLiquido")).texto = valor.aplica(total);
    });
    return r;
}

// Groups bills by normalised description, so that " 12 - ALUGUEL" and "12 - ALUGUEL" both become
// "012 - ALUGUEL" and share a line. A description without " - " gets the code 000, and a code
// longer than three characters stays as it is. Both ends of the period are included.
core::Registros ConsultaResumoPagar(bool pagas, const QDate& inicio, const QDate& fim, const QString& empresa)
{
    // The test on CON_LOG sits in the join and not in the WHERE: bills without that log prefix
    // stay in the sums and just get an empty note. The plan code is the number MySQL reads at the
    // start of the description, 12 from " 12 - ".
    QString sql = QStringLiteral("SELECT ") + DESCRICAO_RESUMO
        + QStringLiteral(" AS con_desc, (SUM(CON_VARPAC) + SUM(CON_ACRESC) - SUM(CON_DESCONTO)) AS con_valor, "
                         "COALESCE(MAX(PCM_OBS), '') AS pcm_obs FROM CONTAS LEFT JOIN CAD_CONTAS ON PCM_COD = "
                         "ABS(LEFT(CON_DESC, 5)) AND LEFT(CON_LOG, 10) = 'CAD. MENS.' WHERE ")
        + (pagas ? QStringLiteral("CON_PAG") : QStringLiteral("CON_VENC"))
        + QStringLiteral(" BETWEEN ? AND ? AND CON_STATUS = ?");
    QVariantList valores {inicio.toString(QStringLiteral("yyyy-MM-dd")), fim.toString(QStringLiteral("yyyy-MM-dd")),
                          pagas ? QStringLiteral("S") : QStringLiteral("N")};
    if (!empresa.isEmpty()) {
        sql += QStringLiteral(" AND CON_LOJA = ?");
        valores << empresa;
    }
    // Grouping goes by position because the alias con_desc is also the name of a column in CONTAS.
    // Lines are sorted by the text after the code, then by the full description.
    sql += QStringLiteral(" GROUP BY 1 ORDER BY MIN(TRIM(REPLACE(RIGHT(CON_DESC, CHAR_LENGTH(CON_DESC) - "
                          "INSTR(CON_DESC, ' - ')), '- ', ''))), 1");
    return core::CONEXAO_GERAL().consulta(sql, valores);
}

// The flag chooses just the title here, so it has to be the one given to ConsultaResumoPagar. The
// period's two ends are printed exactly as passed.
reports::Relatorio RelatorioResumoPagar(core::Registros linhas, bool pagas, const QString& inicio, const QString& fim)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA_PAGAR, QStringLiteral("ActvRelResumidoPagar"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = hojePagar();
    r.elemento(QStringLiteral("lblOBSERVACAO")).visivel = true;
    r.elemento(QStringLiteral("FIELDPERIODO")).texto =
        QStringLiteral("Periodo de ") + inicio + QStringLiteral(" a ") + fim;
    r.elemento(QStringLiteral("lblTitulo")).texto = pagas ? QStringLiteral("Listagem Pagas Resumido Descrição")
                                                         : QStringLiteral("Listagem à Pagar Resumido Descrição");
    sombreiaPagar(r);
    return r;
}

reports::Relatorio RelatorioCheques(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA_PAGAR, QStringLiteral("ActvRelCheques"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = hojePagar();
    sombreiaPagar(r);
    return r;
}

QString PerguntaExportacaoPagar(QWidget* pai, reports::Relatorio& relatorio)
{
    // A refusal and a failed export both return an empty text, so the caller cannot tell them
    // apart.
    if (!platform::perguntaSimNao(pai, QStringLiteral("Deseja exportar este relatório para o excel?"),
                                  QStringLiteral("Relatório")))
        return {};
    // The path to use and return is the one nomePlanilha gives back, not the .xls name passed in.
    const QString arquivo = reports::Relatorio::nomePlanilha(
        QDir(platform::pastaPrograma()).filePath(relatorio.nome() + QStringLiteral(".xls")));
    return relatorio.exportaPlanilha(arquivo, pai) ? arquivo : QString();
}

} // namespace finance::payables

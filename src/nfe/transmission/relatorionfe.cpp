/*
 * Produces the invoice reports in two stages. ConsultaRelatorioNfe turns the filters into a WHERE
 * text with its bound values and runs the query for the report type; RelatorioNfe then gives the
 * rows to the matching layout builder, and must receive the same type, because the callbacks read
 * columns by the names that query gives them. The builders register callbacks that add up amounts
 * while rows are formatted and write them in the footers. Those sums live in a shared state object
 * that is cleared when a run starts. RelatorioIcms stands outside this dispatch and takes its rows
 * directly.
 */
#include "relatorionfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "platform/relogio.h"

#include <QDate>
#include <QHash>

#include <memory>

namespace nfe::transmission {
namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString AREA = QStringLiteral("nfe");
// The note's key as the item table stores it: series padded to three digits, number to nine.
// Series 1, number 1234 gives "001000001234".
const QString CODIGO_NOTA = QStringLiteral("CONCAT(LPAD(N.NFE_SERIE, 3, '0'), LPAD(N.NFE_NUMERO, 9, '0'))");
// Needs the C and F aliases that PARTES joins. A recipient type other than 'F', null included, is
// read as a customer.
const QString DESTINATARIO_F = QStringLiteral("CASE WHEN N.NFE_DESTTIPO = 'F' THEN F.FORNOM ELSE C.CLINOM END");
// The recipient code is looked up in both tables, since the code alone does not tell which one it
// belongs to; the readers choose by NFE_DESTTIPO. Left joins keep a note whose recipient is in
// neither.
const QString PARTES = QStringLiteral(
    " LEFT JOIN CLIENTES C ON C.CLICOD = N.NFE_DESTINATARIO"
    " LEFT JOIN FORNECEDORES F ON F.FORCOD = N.NFE_DESTINATARIO");

constexpr int CINZA = 0xE0E0E0;
constexpr int BRANCO = 0xFFFFFF;

// Three gives "?, ?, ?". Zero gives an empty text, and IN () is not valid SQL, so callers check
// that their list has entries first.
QString placeholders(qsizetype n)
{
    QStringList p;
    p.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        p << QStringLiteral("?");
    return p.join(u", ");
}

// Gives one bound value per text, matching the count that placeholders wrote for the same list.
QVariantList comoValores(const QStringList& textos)
{
    QVariantList v;
    v.reserve(textos.size());
    for (const QString& t : textos)
        v << t;
    return v;
}

// "31/12/2024" becomes "2024-12-31", which the database can compare as a date. A text that is not
// a date in the first form gives an empty string.
QString dataSql(const QString& ddmmyyyy)
{
    return QDate::fromString(ddmmyyyy, QStringLiteral("dd/MM/yyyy")).toString(QStringLiteral("yyyy-MM-dd"));
}

// Keeps the conditions and their bound values in step: the values must follow the order of the
// question marks, so a condition and its values are added together.
struct Condicoes {
    QStringList texto;
    QVariantList valores;
    void adiciona(const QString& condicao, const QVariantList& v = {})
    {
        texto << condicao;
        valores += v;
    }
    // Expects at least one condition, or the WHERE would stand alone. condicoesComuns meets this
    // by adding the status test for every report type.
    QString onde() const { return QStringLiteral(" WHERE ") + texto.join(u" AND "); }
};

// The city entry "NOME (CODIGO)": its name and its code.
void separaCidade(const QString& entrada, QString& nome, QString& codigo)
{
    // Searching from the end keeps parentheses that belong to the name. In "CAMPO (123)" the mark
    // is at 5 and the closing one at 10, so the code is the 3 characters from position 7.
    const qsizetype abre = entrada.lastIndexOf(QStringLiteral(" ("));
    // With no code given, the whole text serves as both name and code, so either way of storing
    // the city can match.
    if (abre < 0) {
        nome = entrada.trimmed();
        codigo = nome;
        return;
    }
    nome = entrada.left(abre);
    // If the closing parenthesis is missing, the length -1 takes the rest of the text.
    const qsizetype fecha = entrada.indexOf(u')', abre);
    codigo = entrada.mid(abre + 2, fecha < 0 ? -1 : fecha - abre - 2);
}

// The conditions every report shares. False when a product or CFOP filter left no note.
bool condicoesComuns(TipoRelatorioNfe tipo, const FiltrosRelatorioNfe& f, Condicoes& c)
{
    // The installments report is not narrowed to one issuer, so its rows can mix several;
    // RelatorioNotasDuplicatas therefore has to tell notes apart by issuer as well as number.
    if (tipo != TipoRelatorioNfe::Duplicatas)
        c.adiciona(QStringLiteral("N.NFE_EMITENTE = (SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? LIMIT 1)"),
                   {f.cnpjEmitente});
    c.adiciona(QStringLiteral("N.NFE_STATUS = 'S'"));
    // The D alias exists only in the installments query, so the due date can be tested for that
    // type alone. Due dates are texts and are parsed before comparing; the issue date loses its
    // time of day, which keeps notes issued during the last day in range.
    if (tipo == TipoRelatorioNfe::Duplicatas && f.vencimentoDuplicata)
        c.adiciona(QStringLiteral("STR_TO_DATE(D.DUP_VENC, '%d/%m/%Y') BETWEEN ? AND ?"),
                   {dataSql(f.dataInicio), dataSql(f.dataFim)});
    else
        c.adiciona(QStringLiteral("DATE(N.NFE_DTEMISS) BETWEEN ? AND ?"), {dataSql(f.dataInicio), dataSql(f.dataFim)});
    if (!f.destinatario.trimmed().isEmpty())
        c.adiciona(QStringLiteral("N.NFE_DESTINATARIO = ?"), {f.destinatario.trimmed()});
    if (!f.cidade.trimmed().isEmpty()) {
        QString nome, codigo;
        separaCidade(f.cidade, nome, codigo);
        // The stored city may be a name or a code, so both are tried, in the table the recipient
        // type points to. COALESCE lets a null type count as a customer; a plain <> 'F' would give
        // NULL and drop the note. The pair of values is bound twice, once per table.
        c.adiciona(QStringLiteral("((N.NFE_DESTTIPO = 'F' AND (F.FORCID = ? OR F.FORCID = ?))"
                                  " OR (COALESCE(N.NFE_DESTTIPO, '') <> 'F' AND (C.CLICID = ? OR C.CLICID = ?)))"),
                   {nome, codigo, nome, codigo});
    }
    // Another value of situacao adds no condition, so notes in every situation stay in.
    if (f.situacao == SituacaoRelatorioNfe::Autorizado)
        c.adiciona(QStringLiteral("N.NFE_SITUACAO = 'AUTORIZADO'"));
    else if (f.situacao == SituacaoRelatorioNfe::Cancelado)
        c.adiciona(QStringLiteral("N.NFE_SITUACAO = 'CANCELADO'"));
    // A list of operation natures takes precedence over the single text. Both sides are put in
    // upper case, so the match ignores case.
    if (!f.naturezas.isEmpty()) {
        QStringList maiusculas;
        for (const QString& n : f.naturezas)
            maiusculas << n.toUpper();
        c.adiciona(QStringLiteral("UPPER(N.NFE_NATUOPER) IN (%1)").arg(placeholders(maiusculas.size())),
                   comoValores(maiusculas));
    } else if (!f.natureza.trimmed().isEmpty()) {
        c.adiciona(QStringLiteral("UPPER(N.NFE_NATUOPER) = ?"), {f.natureza.toUpper()});
    }
    const bool comProduto = !f.produto.trimmed().isEmpty();
    // Product and CFOP belong to items, so these filters are first resolved to note keys, and the
    // report then selects by those keys.
    if (comProduto || !f.cfops.isEmpty()) {
        QStringList notas;
        if (comProduto)
            notas = NotasDoProduto(f.produto.trimmed());
        // With both filters, the CFOP search is confined to the notes found for the product. The
        // match is per note: the product and the CFOP may be on different items of it. If the
        // product has no notes, the second query is skipped.
        if (!f.cfops.isEmpty() && (!comProduto || !notas.isEmpty()))
            notas = NotasDosCfops(notas, comProduto, f.cfops);
        // Stops here because an empty list would produce IN (); the caller then returns no rows
        // without querying.
        if (notas.isEmpty())
            return false;
        c.adiciona(CODIGO_NOTA + QStringLiteral(" IN (%1)").arg(placeholders(notas.size())), comoValores(notas));
    }
    return true;
}

// The texts returned here contain no question marks of their own, so the values gathered with onde
// are the complete binding list.
QString sqlDoRelatorio(TipoRelatorioNfe tipo, const QString& onde)
{
    switch (tipo) {
    case TipoRelatorioNfe::Normal:
        // The EXISTS test leaves out notes without items. It is appended with AND, so it depends
        // on onde already holding a WHERE.
        return QStringLiteral("SELECT DATE(N.NFE_DTEMISS) AS DATAEMISSAO, ") + CODIGO_NOTA
             + QStringLiteral(" AS NUMERO, N.NFE_NATUOPER AS NATUREZAOPERACAO, ") + DESTINATARIO_F
             + QStringLiteral(" AS DESTINATARIO, N.NFE_VALDESCONTO AS desconto, N.NFE_TOTALPRODUTOS AS produtos,"
                              " N.NFE_TOTALNOTA AS TOTAL, N.NFE_SITUACAO AS Situacao"
                              " FROM NOTA_FISCAL_ELETRONICA N")
             + PARTES + onde
             + QStringLiteral(" AND EXISTS (SELECT 1 FROM ITEM_NFE I WHERE I.ITEMNFE_COD = ") + CODIGO_NOTA
             + QStringLiteral(") ORDER BY N.NFE_SERIE, N.NFE_NUMERO, N.NFE_EMITENTE");
    case TipoRelatorioNfe::Resumido:
        // One row per operation nature, with the totals of its notes summed by the database.
        return QStringLiteral("SELECT MAX(N.NFE_NATUOPER) AS NATUREZAOPERACAO, SUM(N.NFE_TOTALNOTA) AS TOTAL,"
                              " '' AS Situacao FROM NOTA_FISCAL_ELETRONICA N")
             + PARTES + onde + QStringLiteral(" GROUP BY N.NFE_NATUOPER ORDER BY MAX(N.NFE_NATUOPER)");
    case TipoRelatorioNfe::Detalhado: {
        // This column may hold a code or a name. An all-digit value is looked up in CIDADES;
        // another value finds no match there, and COALESCE then shows the stored text itself.
        const QString cidade = QStringLiteral("CASE WHEN N.NFE_DESTTIPO = 'F' THEN F.FORCID ELSE C.CLICID END");
        // Returns one row per item, so the note's columns repeat. The order keeps the rows of a
        // day, city and note together for the subtotals, and adding 0 to the item number sorts it
        // as a number, placing 9 before 10.
        return QStringLiteral("SELECT DATE(N.NFE_DTEMISS) AS DATAEMISSAO, COALESCE(CI.CID_NOM, ") + cidade
             + QStringLiteral(") AS CIDADE, ") + CODIGO_NOTA
             + QStringLiteral(" AS NUMERO, N.NFE_NATUOPER AS NATUREZAOPERACAO, ") + DESTINATARIO_F
             + QStringLiteral(" AS DESTINATARIO, N.NFE_SITUACAO AS SITUACAO, N.NFE_TOTALNOTA AS TOTAL,"
                              " I.ITEMNFE_ITEM AS ITEM, CONCAT(COALESCE(I.ITEMNFE_PRODCOD, ''), ' - ',"
                              " COALESCE(I.ITEMNFE_DESCRICAO, '')) AS PRODUTO, I.ITEMNFE_NCM AS NCM,"
                              " I.ITEMNFE_CFOP AS CFOP, TRIM(LEFT(I.ITEMNFE_CST, 3)) AS CST,"
                              " I.ITEMNFE_PRODVALUNI AS VALUNI, I.ITEMNFE_QTD AS QTD, I.ITEMNFE_PRODVALTOT AS VALTOT"
                              " FROM NOTA_FISCAL_ELETRONICA N"
                              " JOIN ITEM_NFE I ON I.ITEMNFE_COD = ") + CODIGO_NOTA
             + QStringLiteral(" AND I.ITEMNFE_EMI = N.NFE_EMITENTE") + PARTES
             + QStringLiteral(" LEFT JOIN CIDADES CI ON (") + cidade + QStringLiteral(") REGEXP '^[0-9]+$' AND CI.CID_COD = ")
             + cidade + onde
             + QStringLiteral(" ORDER BY DATE(N.NFE_DTEMISS), CIDADE, N.NFE_SERIE, N.NFE_NUMERO, N.NFE_EMITENTE,"
                              " I.ITEMNFE_ITEM + 0, I.ITEMNFE_ITEM");
    }
    case TipoRelatorioNfe::Duplicatas:
        // Returns one row per installment. DUP_NFE is split back into its parts and compared as
        // numbers: "001000001234" matches series 1 and number 1234 despite the leading zeros.
        return QStringLiteral("SELECT N.NFE_DTEMISS AS dataemissao, D.DUP_NFE AS NUMERO, N.NFE_DESTINATARIO, ")
             + DESTINATARIO_F
             + QStringLiteral(" AS DESTINATARIO, N.NFE_NATUOPER AS naturezaoperacao, N.NFE_DTSAIDAENTRADA,"
                              " N.NFE_CHAVEACESSO, N.NFE_TIPODOC, N.NFE_FORMAPAG, N.NFE_DESTTIPO,"
                              " N.NFE_VALDESCONTO AS desconto, N.NFE_TOTALPRODUTOS AS produtos,"
                              " N.NFE_TOTALNOTA AS TOTAL, N.NFE_SITUACAO AS Situacao, D.DUP_NUMERO, D.DUP_VALOR,"
                              " D.DUP_VENC, N.NFE_EMITENTE"
                              " FROM NOTA_FISCAL_ELETRONICA N"
                              " JOIN DUPLICATA_NFE D ON D.DUP_EMITENTE = N.NFE_EMITENTE"
                              " AND CAST(LEFT(D.DUP_NFE, 3) AS UNSIGNED) = N.NFE_SERIE"
                              " AND CAST(SUBSTRING(D.DUP_NFE, 4) AS UNSIGNED) = N.NFE_NUMERO")
             + PARTES + onde
             + QStringLiteral(" ORDER BY N.NFE_SERIE, N.NFE_NUMERO, N.NFE_EMITENTE,"
                              " STR_TO_DATE(D.DUP_VENC, '%d/%m/%Y'), D.DUP_NUMERO");
    case TipoRelatorioNfe::TotalCfop: {
        // Each item's value is a text in the screen form ("1.234,50"). The note's
        // difference between its total and its products is spread over the CFOPs in
        // proportion to their items: v + v × ((total × 100 / produtos − 100) / 100).
        const QString v = QStringLiteral(
            "CAST(REPLACE(REPLACE(COALESCE(I.ITEMNFE_PRODVALTOT, ''), '.', ''), ',', '.') AS DECIMAL(19,4))");
        // With products of 200 and a note total of 210 the factor is 0.05, so an item of 100
        // counts as 105. NULLIF avoids a division by zero: for a note whose products are zero the
        // factor, and with it the sum, becomes NULL.
        const QString fator = QStringLiteral(
            "((CAST(N.NFE_TOTALNOTA AS DECIMAL(19,3)) * 100 / NULLIF(CAST(N.NFE_TOTALPRODUTOS AS DECIMAL(19,3)), 0)"
            " - 100) / 100)");
        // One row per note and CFOP. The note's columns are equal throughout a group, so MAX
        // merely picks that value to satisfy the grouping.
        return QStringLiteral("SELECT I.ITEMNFE_COD AS NUMERO, N.NFE_EMITENTE, N.NFE_SERIE, N.NFE_NUMERO,"
                              " MAX(N.NFE_NATUOPER) AS NATUREZAOPERACAO,"
                              " MAX(CASE WHEN N.NFE_DESTTIPO = 'C' THEN C.CLINOM ELSE F.FORNOM END) AS DESTINATARIO,"
                              " MAX(N.NFE_SITUACAO) AS SITUACAO, MAX(N.NFE_DTEMISS) AS DATAEMISSAO,"
                              " MAX(N.NFE_TOTALPRODUTOS) AS NFE_TOTALPRODUTOS, MAX(N.NFE_TOTALNOTA) AS NFE_TOTALNOTA,"
                              " SUM(") + v + QStringLiteral(" + ") + v + QStringLiteral(" * ") + fator
             + QStringLiteral(") AS TOTPROD, I.ITEMNFE_CFOP"
                              " FROM NOTA_FISCAL_ELETRONICA N"
                              " JOIN ITEM_NFE I ON I.ITEMNFE_COD = ") + CODIGO_NOTA
             + QStringLiteral(" AND I.ITEMNFE_EMI = N.NFE_EMITENTE") + PARTES + onde
             + QStringLiteral(" GROUP BY I.ITEMNFE_COD, N.NFE_EMITENTE, I.ITEMNFE_CFOP, N.NFE_SERIE, N.NFE_NUMERO"
                              " ORDER BY MAX(N.NFE_DTEMISS) DESC, I.ITEMNFE_COD, N.NFE_EMITENTE, I.ITEMNFE_CFOP");
    }
    }
    return {};
}

// Accepts a number in screen or SQL form and gives zero for a text that is neither, so a blank
// column does not disturb the sums.
core::Decimal valor(reports::Formatacao& f, const QString& coluna)
{
    return core::LeNumeroTelaOuSql(f.texto(coluna).trimmed()).value_or(core::Decimal());
}

QString dinheiro(const core::Decimal& d) { return d.formata(2); }

QString hoje() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

void alternaCor(reports::Formatacao& f)
{
    // The colour is kept in the section itself from one row to the next. An unset colour is taken
    // as grey, so the first row turns white.
    f.secao().corFundo = f.secao().corFundo.value_or(CINZA) == CINZA ? BRANCO : CINZA;
}

// The "AUTORIZADO" / "CANCELADO" / "TOTAL" block of the list layouts.
struct TotaisSituacao {
    // total takes in every note whatever its situation, so it can exceed autorizado plus
    // cancelado.
    core::Decimal autorizado, cancelado, total;
    // These record that a situation occurred, which a sum of zero could not tell.
    bool viuAutorizado = false, viuCancelado = false;

    void soma(const QString& situacao, const core::Decimal& v)
    {
        total += v;
        const QString s = situacao.trimmed().toUpper();
        if (s == u"AUTORIZADO") {
            autorizado += v;
            viuAutorizado = true;
        } else if (s == u"CANCELADO") {
            cancelado += v;
            viuCancelado = true;
        }
    }
    void escreve(reports::Formatacao& f) const
    {
        // Either situation is enough to show both lines, the other one then reading zero.
        // Visibility is set in both directions, so an earlier run leaves no trace.
        const bool mostra = viuAutorizado || viuCancelado;
        for (const char* nome : {"lblAutorizado", "fldAutorizado", "lblCancelado", "fldCancelado"})
            f.elemento(QString::fromLatin1(nome)).visivel = mostra;
        f.elemento(QStringLiteral("fldAutorizado")).texto = dinheiro(autorizado);
        f.elemento(QStringLiteral("fldCancelado")).texto = dinheiro(cancelado);
        f.elemento(QStringLiteral("fldTotalGeral")).texto = dinheiro(total);
        // When the two lines are hidden, the grand total moves up from 720 to 60 to take their
        // place.
        const int topo = mostra ? 720 : 60;
        f.elemento(QStringLiteral("lblTotalGeral")).y = topo;
        f.elemento(QStringLiteral("fldTotalGeral")).y = topo;
    }
};

// Common start of the builders: loads the named layout, takes over the rows and fills in the issue
// date of the report. The rows are moved in, so the caller's object must not be read afterwards.
reports::Relatorio abre(const QString& nome, core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA, nome);
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = hoje();
    return r;
}

} // namespace

// DISTINCT gives a note once even if the product appears on several of its items.
QStringList NotasDoProduto(const QString& produto)
{
    core::Registros r = cx().consulta(
        QStringLiteral("SELECT DISTINCT ITEMNFE_COD FROM ITEM_NFE WHERE ITEMNFE_PRODCOD = ? ORDER BY ITEMNFE_COD"),
        {produto});
    QStringList notas;
    for (; !r.eof(); r.proximo())
        notas << r.texto(0);
    return notas;
}

QStringList NotasDosCfops(const QStringList& notas, bool limitar, const QStringList& cfops)
{
    // limitar separates "no restriction" from "restricted to an empty list". The second can match
    // nothing, so it returns at once instead of searching all notes.
    if (cfops.isEmpty() || (limitar && notas.isEmpty()))
        return {};
    QString sql = QStringLiteral("SELECT DISTINCT ITEMNFE_COD FROM ITEM_NFE WHERE ITEMNFE_CFOP IN (%1)")
                      .arg(placeholders(cfops.size()));
    QVariantList valores = comoValores(cfops);
    if (limitar) {
        sql += QStringLiteral(" AND ITEMNFE_COD IN (%1)").arg(placeholders(notas.size()));
        // The note keys go after the CFOPs because their question marks come later in the text.
        valores += comoValores(notas);
    }
    sql += QStringLiteral(" ORDER BY ITEMNFE_COD");
    core::Registros r = cx().consulta(sql, valores);
    QStringList saida;
    for (; !r.eof(); r.proximo())
        saida << r.texto(0);
    return saida;
}

core::Registros ConsultaRelatorioNfe(TipoRelatorioNfe tipo, const FiltrosRelatorioNfe& filtros)
{
    Condicoes c;
    // No matching note gives an empty record set without running the report query.
    if (!condicoesComuns(tipo, filtros, c))
        return {};
    return cx().consulta(sqlDoRelatorio(tipo, c.onde()), c.valores);
}

reports::Relatorio RelatorioNotas(core::Registros linhas, bool resumido, const QString& periodo)
{
    reports::Relatorio r = abre(QStringLiteral("ACTVRELNOTAELETRONICA"), std::move(linhas));
    r.elemento(QStringLiteral("FieldPeriodo")).texto = periodo;
    r.layout().cabecalhoPagina.altura = 825;
    // The summary reuses the list layout. Its query returns just the nature, the total and
    // Situacao, so the other fields are hidden and unbound from columns that these rows do not
    // have.
    if (resumido) {
        for (const char* nome : {"lblEmissao", "fldEmissao", "lblNumero", "fldNumero", "lblDestinatario",
                                 "fldDestinatario", "lblSituacao", "fldSituacao", "lblDesc", "fldDesconto", "lblProd",
                                 "fldProdutos"}) {
            reports::Elemento& e = r.elemento(QString::fromLatin1(nome));
            e.visivel = false;
            e.campo.clear();
        }
        // With the columns to its left gone, the nature moves to the edge and takes over their
        // width.
        for (const char* nome : {"lblNatureza", "fldNatureza"})
            r.elemento(QString::fromLatin1(nome)).x = 0;
        r.elemento(QStringLiteral("fldNatureza")).largura = 7500;
    }
    // The callbacks run after this function has returned, so the sums are held by shared pointer
    // and both callbacks work on the same object. The reset at the start keeps a second run from
    // adding to the first.
    auto totais = std::make_shared<TotaisSituacao>();
    r.aoIniciar([totais](reports::Layout&) { *totais = {}; });
    r.aoFormatar(QStringLiteral("detalhe"), [totais](reports::Formatacao& f) {
        alternaCor(f);
        totais->soma(f.texto(QStringLiteral("Situacao")), valor(f, QStringLiteral("total")));
    });
    r.aoFormatar(QStringLiteral("notas.rodape"), [totais](reports::Formatacao& f) { totais->escreve(f); });
    return r;
}

reports::Relatorio RelatorioNotasDuplicatas(core::Registros linhas)
{
    reports::Relatorio r = abre(QStringLiteral("ACTVRELNOTAELETRONICADUPLICATA"), std::move(linhas));
    struct Estado {
        TotaisSituacao totais;
        QString ultimaNota;
    };
    auto estado = std::make_shared<Estado>();
    r.aoIniciar([estado](reports::Layout&) { *estado = {}; });
    // Each note counts once, however many installments it has.
    r.aoFormatar(QStringLiteral("detalhe"), [estado](reports::Formatacao& f) {
        alternaCor(f);
        // Only the previous row's note is remembered, so a note's installments must arrive one
        // after another, as the query's ORDER BY provides. A note of 300 with three installments
        // adds 300 once, on its first row. The separator keeps issuer and number from running
        // together into an equal key.
        const QString nota = f.texto(QStringLiteral("NFE_EMITENTE")) + u'|' + f.texto(QStringLiteral("NUMERO"));
        if (nota != estado->ultimaNota) {
            estado->ultimaNota = nota;
            estado->totais.soma(f.texto(QStringLiteral("Situacao")), valor(f, QStringLiteral("total")));
        }
    });
    r.aoFormatar(QStringLiteral("rodapeRelatorio"), [estado](reports::Formatacao& f) { estado->totais.escreve(f); });
    return r;
}

reports::Relatorio RelatorioNotasDetalhado(core::Registros linhas)
{
    reports::Relatorio r = abre(QStringLiteral("ACTVRELNOTAELETRONICADETALHADO"), std::move(linhas));
    struct Somas {
        core::Decimal autorizado, cancelado;
    };
    struct Estado {
        // Sum of the current note's items: cleared in the note header, filled by the detail rows
        // and written in the note footer.
        core::Decimal produtos;
        Somas cidade, dia, geral;
    };
    auto estado = std::make_shared<Estado>();
    r.aoIniciar([estado](reports::Layout&) { *estado = {}; });
    r.aoFormatar(QStringLiteral("nota.cabecalho"), [estado](reports::Formatacao&) { estado->produtos = {}; });
    r.aoFormatar(QStringLiteral("detalhe"), [estado](reports::Formatacao& f) {
        estado->produtos += valor(f, QStringLiteral("VALTOT"));
    });
    r.aoFormatar(QStringLiteral("nota.rodape"), [estado](reports::Formatacao& f) {
        f.elemento(QStringLiteral("fldTotalProdutos")).texto = dinheiro(estado->produtos);
        const core::Decimal total = valor(f, QStringLiteral("TOTAL"));
        const QString situacao = f.texto(QStringLiteral("SITUACAO")).trimmed().toUpper();
        // The note total is added in the note footer because it repeats on every item row; adding
        // it per row would multiply it by the number of items. It goes to the city, the day and
        // the grand total together, so the three stay independent of each other's resets.
        for (Somas* s : {&estado->cidade, &estado->dia, &estado->geral}) {
            if (situacao == u"AUTORIZADO")
                s->autorizado += total;
            else if (situacao == u"CANCELADO")
                s->cancelado += total;
        }
    });
    // Builds the element names from the prefix: "Cidade" addresses fldCidadeAutorizado,
    // fldCidadeCancelado and fldCidadeTotal.
    const auto escreve = [](reports::Formatacao& f, const QString& prefixo, Somas& s) {
        f.elemento(QStringLiteral("fld%1Autorizado").arg(prefixo)).texto = dinheiro(s.autorizado);
        f.elemento(QStringLiteral("fld%1Cancelado").arg(prefixo)).texto = dinheiro(s.cancelado);
        // This total covers authorised and cancelled notes; one in another situation is in neither
        // part.
        f.elemento(QStringLiteral("fld%1Total").arg(prefixo)).texto = dinheiro(s.autorizado + s.cancelado);
        // Clearing after writing starts the next city or day from zero.
        s = {};
    };
    r.aoFormatar(QStringLiteral("cidade.rodape"),
                 [estado, escreve](reports::Formatacao& f) { escreve(f, QStringLiteral("Cidade"), estado->cidade); });
    // The day subtotals are written to the elements with the prefix Periodo.
    r.aoFormatar(QStringLiteral("dia.rodape"),
                 [estado, escreve](reports::Formatacao& f) { escreve(f, QStringLiteral("Periodo"), estado->dia); });
    r.aoFormatar(QStringLiteral("rodapeRelatorio"),
                 [estado, escreve](reports::Formatacao& f) { escreve(f, QStringLiteral("Geral"), estado->geral); });
    return r;
}

reports::Relatorio RelatorioTotalCfop(core::Registros linhas)
{
    reports::Relatorio r = abre(QStringLiteral("ActvNFeCFOP"), std::move(linhas));
    struct Estado {
        QStringList ordem;                    // CFOPs in the order they first appeared
        // A hash has no dependable order, so ordem is kept beside it to print the CFOPs in the
        // sequence of the rows.
        QHash<QString, core::Decimal> somas;
    };
    auto estado = std::make_shared<Estado>();
    r.aoIniciar([estado](reports::Layout&) { *estado = {}; });
    r.aoFormatar(QStringLiteral("detalhe"), [estado](reports::Formatacao& f) {
        const QString cfop = f.texto(QStringLiteral("ITEMNFE_CFOP"));
        // This must come before the addition below, which inserts a missing key and would make
        // every CFOP look known.
        if (!estado->somas.contains(cfop))
            estado->ordem << cfop;
        estado->somas[cfop] += valor(f, QStringLiteral("TOTPROD"));   // 0 when it is no number
    });
    // Writes one line per CFOP into a single field and then clears the sums. An entry reads "TOTAL
    // CFOP ", the code, a colon and the sum over the notes.
    r.aoFormatar(QStringLiteral("rodapeRelatorio"), [estado](reports::Formatacao& f) {
        QStringList linhas;
        for (const QString& cfop : estado->ordem)
            linhas << QStringLiteral("TOTAL CFOP ") + cfop + QStringLiteral(": ") + dinheiro(estado->somas.value(cfop));
        f.elemento(QStringLiteral("fldTotaisCfop")).texto = linhas.join(u'\n');
        *estado = {};
    });
    return r;
}

reports::Relatorio RelatorioIcms(core::Registros linhas, const QString& periodo)
{
    reports::Relatorio r = abre(QStringLiteral("ActvRelIcms"), std::move(linhas));
    r.elemento(QStringLiteral("LBLPERIODO")).texto = periodo;
    struct Par {
        core::Decimal icms, icmsSt;
    };
    struct Estado {
        Par diaEntrada, diaSaida, geralEntrada, geralSaida;
    };
    auto estado = std::make_shared<Estado>();
    r.aoIniciar([estado](reports::Layout&) { *estado = {}; });
    r.aoFormatar(QStringLiteral("detalhe"), [estado](reports::Formatacao& f) {
        // The comparison is exact after trimming; a row with another text is counted as an exit.
        const bool entrada = f.texto(QStringLiteral("TIPO")).trimmed() == u"ENTRADA";
        const core::Decimal icms = valor(f, QStringLiteral("ICMS"));
        const core::Decimal st = valor(f, QStringLiteral("ICMSST"));
        // Picks two accumulators for the row, the day's and the overall one of the same direction,
        // so that the day can be cleared without losing the grand total.
        Par* const pares[] = {entrada ? &estado->diaEntrada : &estado->diaSaida,
                              entrada ? &estado->geralEntrada : &estado->geralSaida};
        for (Par* p : pares) {
            p->icms += icms;
            p->icmsSt += st;
        }
    });
    const auto escreve = [](reports::Formatacao& f, const QString& prefixo, const Par& p) {
        f.elemento(QStringLiteral("fld%1Icms").arg(prefixo)).texto = dinheiro(p.icms);
        f.elemento(QStringLiteral("fld%1IcmsSt").arg(prefixo)).texto = dinheiro(p.icmsSt);
    };
    // Entries and exits are both written and cleared at the end of a day, so the rows of one day
    // must arrive together.
    r.aoFormatar(QStringLiteral("dia.rodape"), [estado, escreve](reports::Formatacao& f) {
        escreve(f, QStringLiteral("DiaEntrada"), estado->diaEntrada);
        escreve(f, QStringLiteral("DiaSaida"), estado->diaSaida);
        estado->diaEntrada = {};
        estado->diaSaida = {};
    });
    // The overall pairs are not cleared here; the reset at the start of a run does that.
    r.aoFormatar(QStringLiteral("rodapeRelatorio"), [estado, escreve](reports::Formatacao& f) {
        escreve(f, QStringLiteral("GeralEntrada"), estado->geralEntrada);
        escreve(f, QStringLiteral("GeralSaida"), estado->geralSaida);
    });
    return r;
}

reports::Relatorio RelatorioNfe(TipoRelatorioNfe tipo, core::Registros linhas, const FiltrosRelatorioNfe& filtros)
{
    // The dates are shown as they were typed. Just the normal and summary layouts receive this
    // text.
    const QString periodo = QStringLiteral("Periodo de ") + filtros.dataInicio + QStringLiteral(" a ") + filtros.dataFim;
    switch (tipo) {
    case TipoRelatorioNfe::Normal:
        return RelatorioNotas(std::move(linhas), false, periodo);
    case TipoRelatorioNfe::Resumido:
        return RelatorioNotas(std::move(linhas), true, periodo);
    case TipoRelatorioNfe::Detalhado:
        return RelatorioNotasDetalhado(std::move(linhas));
    case TipoRelatorioNfe::Duplicatas:
        return RelatorioNotasDuplicatas(std::move(linhas));
    // Leaves the switch for the return below, which gives the function a result for any value of
    // tipo.
    case TipoRelatorioNfe::TotalCfop:
        break;
    }
    return RelatorioTotalCfop(std::move(linhas));
}

} // namespace nfe::transmission

/*
 * Reads the lists of electronic notes from NOTA_FISCAL_ELETRONICA and holds the small rules a
 * screen needs to show and act on them. The list readers find the issuer's code from its CNPJ, run
 * one query that also brings the recipient's name, and turn each row into a NotaListada. The code
 * they build, series then number, is the key GravaSelecaoNota splits again to store a mark. The
 * colour, action and mixture functions work only on situation texts such as AUTORIZADO, compared
 * letter for letter, and touch no database. The check digit and decimal helpers at the end are
 * plain text calculations.
 */
#include "listasnfe.h"

#include <QObject>

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/numeracaonfe.h"

namespace nfe::transmission {
namespace {

// Asked for at each use instead of being kept in a constant, so that nothing reaches for the
// connection while the program's static objects are still being built.
core::Conexao& cxListasnfe() { return core::CONEXAO_GERAL(); }

// Both fragments are built once, at program start, from functions that only return literals, so
// they depend on no other static object. They expect the note table, or the page cut from it,
// under the alias N.
const QString JUNCAO_DESTINATARIO = JuncaoNomeDestinatario();
const QString NOME_DESTINATARIO = ColunaNomeDestinatario();

// Series and number padded with zeros and joined without a separator. GravaSelecaoNota takes the
// first 3 characters as the series and the last 9 as the number, so the two widths must stay in
// step with it.
QString codigoNota(const core::Registros& r)
{
    return entry::SerieComZeros(r.campo(QStringLiteral("NFE_SERIE")).toLongLong())
        + entry::NumeroComZeros(r.campo(QStringLiteral("NFE_NUMERO")).toLongLong());
}

// The decimal point of the column's text becomes a comma before FormataNumero rounds it to the
// NF-e decimals. The query must have selected NFE_TOTALNOTA.
QString total(const core::Registros& r)
{
    QString t = r.texto(QStringLiteral("NFE_TOTALNOTA"));
    return core::FormataNumero(t.replace(u'.', u','), entry::CASAS_DECIMAIS_NFE());
}

} // namespace

// The recipient's name, from one join for the whole list: a customer for kind
// 'C', a supplier for any other kind (a Null kind included).
QString JuncaoNomeDestinatario()
{
    // The null-safe <=> yields false for a Null kind, so NOT makes it true and the supplier is
    // tried; a plain <> would yield Null and match nobody. At most one of the two joins applies to
    // a note, and being LEFT joins they keep notes whose recipient is not registered.
    return QStringLiteral(
        " LEFT JOIN CLIENTES C ON N.NFE_DESTTIPO = 'C' AND C.CLICOD = N.NFE_DESTINATARIO"
        " LEFT JOIN FORNECEDORES F ON NOT (N.NFE_DESTTIPO <=> 'C') AND F.FORCOD = N.NFE_DESTINATARIO");
}

QString ColunaNomeDestinatario()
{
    // A Null kind falls to ELSE, the same side the join above gives it. The alias
    // NOME_DESTINATARIO is what the readers ask for by name, so the two must change together.
    return QStringLiteral("CASE WHEN N.NFE_DESTTIPO = 'C' THEN C.CLINOM ELSE F.FORNOM END AS NOME_DESTINATARIO");
}

QString CodigoEmpresaEmitente(const QString& cnpj, const QString& nome)
{
    return entry::CodigoEmitentePorCnpjENome(cnpj, nome);
}

// Transmitted notes of the last days for one issuer, found by CNPJ and name together. An empty
// CNPJ gives an empty list without a query.
QVector<NotaListada> NotasTransmitidasRecentes(const QString& cnpj, const QString& nome, const QDate& hoje)
{
    QVector<NotaListada> notas;
    if (cnpj.isEmpty())
        return notas;
    // The days from today minus 7 to today, whole: from the first day's
    // midnight to the midnight after today, on the column itself (its index),
    // not on its first ten characters.
    const QString inicio = QStringLiteral("yyyy-MM-dd 00:00:00");
    // With today the 10th, the bounds are the 3rd at 00:00 included and the 11th at 00:00
    // excluded: eight calendar days. The upper bound being exclusive keeps notes issued late
    // today.
    core::Registros r = cxListasnfe().consulta(
        QStringLiteral("SELECT N.NFE_SERIE, N.NFE_NUMERO, N.NFE_NATUOPER, N.NFE_TOTALNOTA, N.NFE_DTEMISS, N.NFE_SITUACAO, ")
            + NOME_DESTINATARIO + QStringLiteral(" FROM NOTA_FISCAL_ELETRONICA N") + JUNCAO_DESTINATARIO
            + QStringLiteral(" WHERE N.NFE_EMITENTE = ? AND N.NFE_STATUS = 'S'"
                             " AND N.NFE_DTEMISS >= ? AND N.NFE_DTEMISS < ?"
                             " ORDER BY N.NFE_EMITENTE DESC, N.NFE_SERIE DESC, N.NFE_NUMERO ASC, N.NFE_DTEMISS DESC"),
        {CodigoEmpresaEmitente(cnpj, nome), hoje.addDays(-7).toString(inicio), hoje.addDays(1).toString(inicio)});
    for (; !r.eof(); r.proximo()) {
        NotaListada n;
        n.codigo = codigoNota(r);
        n.destinatario = r.texto(QStringLiteral("NOME_DESTINATARIO"));
        n.descricao = r.texto(QStringLiteral("NFE_NATUOPER")).toUpper();
        n.total = total(r);
        n.emissao = r.texto(QStringLiteral("NFE_DTEMISS")).left(10);
        n.situacao = r.texto(QStringLiteral("NFE_SITUACAO"));
        notas.append(n);
    }
    return notas;
}

// Notes still to be transmitted, highest number first within a series. The issuer is found by CNPJ
// alone, as in GravaSelecaoNota, so a mark is written under the same issuer the list was read
// from.
QVector<NotaListada> NotasNaoTransmitidas(const QString& cnpj)
{
    QVector<NotaListada> notas;
    if (cnpj.isEmpty())
        return notas;
    core::Registros r = cxListasnfe().consulta(
        QStringLiteral("SELECT N.NFE_SERIE, N.NFE_NUMERO, N.NFE_SELECAO, N.NFE_NATUOPER, N.NFE_TOTALNOTA, "
                       "N.NFE_DTEMISS, ")
            + NOME_DESTINATARIO + QStringLiteral(" FROM NOTA_FISCAL_ELETRONICA N") + JUNCAO_DESTINATARIO
            + QStringLiteral(" WHERE N.NFE_EMITENTE = ? AND N.NFE_STATUS = 'N'"
                             " ORDER BY N.NFE_EMITENTE DESC, N.NFE_SERIE DESC, N.NFE_NUMERO DESC, N.NFE_DTEMISS DESC"),
        {entry::CodigoEmitentePorCnpj(cnpj)});
    for (; !r.eof(); r.proximo()) {
        NotaListada n;
        // Anything other than "X" in the column becomes an empty text, so a row is either marked
        // "X" or not marked.
        n.selecao = r.texto(QStringLiteral("NFE_SELECAO")) == QLatin1String("X") ? QStringLiteral("X") : QString();
        n.codigo = codigoNota(r);
        n.destinatario = r.texto(QStringLiteral("NOME_DESTINATARIO"));
        n.descricao = r.texto(QStringLiteral("NFE_NATUOPER"));
        n.total = total(r);
        n.emissao = r.texto(QStringLiteral("NFE_DTEMISS")).left(10);
        notas.append(n);
    }
    return notas;
}

// Splits a legend such as "123 - NOME (FORNECEDOR)" into code "123" and kind "F". Without the
// supplier tag the kind is "C"; an empty legend means no filter.
std::optional<FiltroDestinatario> LeFiltroDestinatario(const QString& legenda)
{
    if (legenda.isEmpty())
        return std::nullopt;
    FiltroDestinatario f;
    // The search starts at the second character, so a dash in first place belongs to the code: "-5
    // - NOME" gives "-5". With no later dash the whole legend is the code.
    const qsizetype traco = legenda.indexOf(u'-', 1);
    f.codigo = (traco < 0 ? legenda : legenda.left(traco)).trimmed();
    f.tipo = legenda.contains(QLatin1String("(FORNECEDOR)")) ? QStringLiteral("F") : QStringLiteral("C");
    return f;
}

// One page of transmitted notes, before or after `numero`; for any other page value `numero` is
// ignored and the page starts at the highest series and number.
QVector<NotaListada> PaginaTransmitidas(const QString& cnpj, const QString& nome, const QString& legendaDestinatario,
                                        Pagina pagina, qint64 numero)
{
    QVector<NotaListada> notas;
    if (cnpj.isEmpty())
        return notas;
    // Conditions and values grow side by side: each ? added to the text needs its value appended
    // at the same moment, or the later ones bind to the wrong place.
    QString condicoes;
    QVariantList valores;
    if (const auto filtro = LeFiltroDestinatario(legendaDestinatario)) {
        condicoes += QStringLiteral(" AND NFE_DESTINATARIO = ? AND NFE_DESTTIPO = ?");
        valores << filtro->codigo << filtro->tipo;
    }
    if (pagina == Pagina::Anteriores) {
        condicoes += QStringLiteral(" AND ABS(NFE_NUMERO) < ?");
        valores << numero;
    } else if (pagina == Pagina::Seguintes) {
        condicoes += QStringLiteral(" AND ABS(NFE_NUMERO) > ?");
        valores << numero;
    }
    // LIMIT keeps the first rows of the order, so the following page must ascend to get the notes
    // just after `numero`; descending would fetch the far end. That page is therefore returned in
    // ascending order.
    const QString sentido = pagina == Pagina::Seguintes ? QStringLiteral("ASC") : QStringLiteral("DESC");
    // One emitter, and one row per series and number: the emitter and the
    // emission date never decide between two rows, so the page follows the
    // key's order (and the server reads it from the key, not from a sort).
    const auto ordem = [&](const QString& prefixo) {
        // Used twice: without prefix to choose the page's rows, and with "N." on the outer
        // statement, because a join does not promise to keep the order of its subquery.
        return QStringLiteral(" ORDER BY %1NFE_SERIE %2, %1NFE_NUMERO %2").arg(prefixo, sentido);
    };
    // The page is cut first; only its rows look up their recipient.
    const QString pag =
        QStringLiteral("SELECT NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_NATUOPER, "
                       "NFE_TOTALNOTA, NFE_DTEMISS, NFE_SITUACAO, NFE_ORDEM_CCE, NFE_NOTA_IMPRESSA, NFE_ENVIO_EMAIL, "
                       "NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_STATUS = 'S'")
        + condicoes + QStringLiteral(" GROUP BY NFE_SERIE, NFE_NUMERO") + ordem(QString())
        + QStringLiteral(" LIMIT %1").arg(NotasPorPagina);
    // The issuer's ? comes first in the statement, before those of the conditions, so its value
    // goes to the front of the list.
    valores.prepend(CodigoEmpresaEmitente(cnpj, nome));
    core::Registros r = cxListasnfe().consulta(QStringLiteral("SELECT N.*, ") + NOME_DESTINATARIO + QStringLiteral(" FROM (")
                                          + pag + QStringLiteral(") N") + JUNCAO_DESTINATARIO + ordem(QStringLiteral("N.")),
                                      valores);
    // Fields by their place in the statement above (N.* then the name).
    enum { SERIE = 1, NUMERO, DESTTIPO, DESTINATARIO, NATUOPER, TOTAL, DTEMISS, SITUACAO, CCE, IMPRESSA, ENVIO,
           // Counting starts at 1 because NFE_EMITENTE holds place 0; the name comes after the
           // page's 13 columns, at place 13. A column added to or moved in the page's SELECT must
           // be matched here.
           CHAVE, NOME };
    // Any text but "S" reads as "N", so the printed and e-mailed flags hold one of two values;
    // AcoesPorSituacao tests for exactly "N".
    const auto sn = [](const QString& t) { return t == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"); };
    notas.reserve(r.quantidade());
    for (; !r.eof(); r.proximo()) {
        NotaListada n;
        n.codigo = entry::SerieComZeros(r.campo(SERIE).toLongLong()) + entry::NumeroComZeros(r.campo(NUMERO).toLongLong());
        n.destinatario = r.texto(NOME);
        n.descricao = r.texto(NATUOPER);
        n.total = core::FormataNumero(r.texto(TOTAL).replace(u'.', u','), entry::CASAS_DECIMAIS_NFE());
        n.emissao = r.texto(DTEMISS).left(10);
        n.situacao = r.texto(SITUACAO);
        n.cce = r.texto(CCE);
        n.impressa = sn(r.texto(IMPRESSA));
        n.enviada = sn(r.texto(ENVIO));
        n.chave = r.texto(CHAVE);
        notas.append(n);
    }
    return notas;
}

// "001000000123" gives series 1 and number 123. A code shorter than 12 characters or with parts
// that are not numbers returns false before anything is written. True means the update ran, not
// that a note was found.
bool GravaSelecaoNota(const QString& cnpj, const QString& codigo, bool marcada)
{
    bool serieOk = false;
    bool numeroOk = false;
    const qint64 serie = codigo.left(3).toLongLong(&serieOk);
    const qint64 numero = codigo.right(9).toLongLong(&numeroOk);
    if (codigo.size() < 12 || !serieOk || !numeroOk)
        return false;
    // QString("") is empty but not null, unlike QString(), so unmarking passes an empty text.
    cxListasnfe().executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = ? "
                                "WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? AND NFE_NUMERO = ?"),
                 {marcada ? QStringLiteral("X") : QString(""), entry::CodigoEmitentePorCnpj(cnpj), serie, numero});
    return true;
}

// Tells whether a coupon was already used in a note, and in which ones. Text that is not a number
// runs no query and only asks for the box to be cleared.
ResultadoCupom PesquisaCupom(const QString& texto)
{
    ResultadoCupom res;
    const std::optional<core::Decimal> numero = core::Decimal::le(texto);
    if (!numero) {
        res.limpaCaixa = true;
        return res;
    }
    // The coupon number compared as a number, "0012" as 12; the typed number is bound.
    core::Registros r = cxListasnfe().consulta(
        QStringLiteral("SELECT C.CUP_CODIGO AS CUPOM, N.NFE_NUMERO AS NFE, N.NFE_SITUACAO AS SITUACAO "
                       "FROM NOTA_FISCAL_ELETRONICA N INNER JOIN CUPOM_NFE C "
                       "ON N.NFE_SERIE = CAST(LEFT(C.NFE_CODIGO, 3) AS SIGNED) "
                       "AND N.NFE_NUMERO = CAST(RIGHT(C.NFE_CODIGO, 9) AS SIGNED) AND N.NFE_EMITENTE = C.NFE_EMI "
                       "WHERE CAST(C.CUP_CODIGO AS DECIMAL(65, 10)) = CAST(? AS DECIMAL(65, 10)) "
                       "ORDER BY C.CUP_CODIGO, N.NFE_SITUACAO"),
        {numero->abs().textoExato(10, true)});
    if (r.eof()) {
        res.info1 = QStringLiteral("NÃO UTILIZADO EM NFE");
        return res;
    }
    res.info1 = QStringLiteral("JÁ UTILIZADO EM NFE");
    // A coupon may be tied to several notes, each adding a piece such as " NFE. 123 AUT.". A note
    // without situation is listed with no suffix; one in any other situation is left out, so info2
    // can stay empty although info1 says the coupon was used.
    for (; !r.eof(); r.proximo()) {
        const QString situacao = r.texto(QStringLiteral("SITUACAO"));
        QString sufixo;
        if (situacao == QLatin1String("AUTORIZADO"))
            sufixo = QStringLiteral(" AUT.");
        else if (situacao == QLatin1String("CANCELADO"))
            sufixo = QStringLiteral(" CAN.");
        else if (situacao == QLatin1String("REJEITADO"))
            sufixo = QStringLiteral(" REJ.");
        else if (!situacao.isEmpty())
            continue;
        res.info2 += QStringLiteral(" NFE. ") + r.texto(QStringLiteral("NFE")) + sufixo;
    }
    return res;
}

int MensagensNaoLidas()
{
    // COUNT(*) without grouping always returns one row, so the first field can be read without
    // testing for the end.
    return cxListasnfe().consulta(QStringLiteral("SELECT COUNT(*) FROM MENSAGEM_TOVIN WHERE MSG_STATUS = 'N'")).campo(0).toInt();
}

namespace {
// Red sits in the lowest byte and blue in the highest, the reverse of Qt's QRgb: cor(128, 0, 0) is
// 128 and cor(0, 128, 0) is 32768.
int cor(int r, int g, int b) { return r + 256 * g + 65536 * b; }
} // namespace

// Dark shades; CorSituacaoViva uses the same cases with 255 in place of 128, so a situation added
// here belongs there too. Any other situation, an empty one included, gets the last colour.
int CorSituacao(const QString& situacao)
{
    if (situacao == QLatin1String("REJEITADO"))
        return cor(128, 0, 0);
    if (situacao == QLatin1String("CANCELADO"))
        return cor(128, 128, 0);
    if (situacao == QLatin1String("AUTORIZADO"))
        return cor(0, 128, 0);
    return cor(0, 128, 128);
}

int CorSituacaoViva(const QString& situacao)
{
    if (situacao == QLatin1String("REJEITADO"))
        return cor(255, 0, 0);
    if (situacao == QLatin1String("CANCELADO"))
        return cor(255, 255, 0);
    if (situacao == QLatin1String("AUTORIZADO"))
        return cor(0, 255, 0);
    return cor(0, 255, 255);
}

// Combines the marked rows into one set of enabled actions: what one row switches on stays on for
// the others, except for the three flags an authorised row assigns anew. The value passed as `xml`
// holds until an authorised or cancelled row sets it.
EstadoAcoes AcoesPorSituacao(const QVector<LinhaMarcada>& marcadas, bool xml)
{
    EstadoAcoes e;
    e.xml = xml;
    bool autorizadaNaoImpressa = false;
    for (const LinhaMarcada& l : marcadas) {
        const QString& s = l.situacao;
        // The accented À needs QStringLiteral: QLatin1String would read its UTF-8 bytes as two
        // separate characters and never match.
        if (s == QStringLiteral("À CONSULTAR LOTE") || s == QLatin1String("INUTILIZADO")) {
            e.consultar = true;
        } else if (s == QLatin1String("AUTORIZADO")) {
            e.consultar = e.imprimir = e.cancelar = e.duplicar = true;
            if (l.impressa == QLatin1String("N"))
                autorizadaNaoImpressa = true;
            // The not-printed flag is never reset in the loop, so after one unprinted authorised
            // note a later printed one still assigns false to these three.
            e.xml = e.email = e.cartaCorrecao = !autorizadaNaoImpressa;
        } else if (s == QLatin1String("REJEITADO")) {
            e.duplicar = e.consultar = true;
        } else if (s == QLatin1String("CANCELADO")) {
            e.consultar = e.duplicar = e.xml = e.email = true;
        }
    }
    return e;
}

// Joins the situations with "|" in order of first appearance, leaving out repeats: AUTORIZADO,
// REJEITADO, AUTORIZADO gives "AUTORIZADO|REJEITADO". An empty situation counts as already
// contained and adds nothing.
QString SituacoesMarcadas(const QStringList& situacoes)
{
    QString juntas;
    for (const QString& s : situacoes) {
        if (juntas.contains(s))
            continue;
        juntas += (juntas.isEmpty() ? QString() : QStringLiteral("|")) + s;
    }
    return juntas;
}

// Expects the text SituacoesMarcadas builds, where one "|" means two different situations.
// "REJEITADO|INUTILIZADO" is refused; "AUTORIZADO|REJEITADO" is not.
bool MisturaRecusada(const QString& situacoesJuntas)
{
    return situacoesJuntas.count(u'|') == 1 && !situacoesJuntas.contains(QLatin1String("AUTORIZADO"))
        && !situacoesJuntas.contains(QLatin1String("CANCELADO"));
}

// Weights run 2 to 9 from the right and start again at 2. For "123": 3*2 + 2*3 + 1*4 = 16,
// remainder 5, digit 11 - 5 = 6. An empty text gives 0.
int DigitoModulo11(const QString& digitos)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        const QChar c = digitos.at(i);
        // Compared with '0' to '9' because digitValue also accepts the digits of other scripts and
        // gives -1 for a non-digit, which would enter the sum unnoticed.
        if (c < u'0' || c > u'9')
            throw core::Erro(QObject::tr("Tipo incompatível: \"%1\" não é um número.").arg(c));
        soma += c.digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0.
    return resto < 2 ? 0 : 11 - resto;
}

QString FormataDecimalNFe(const QString& texto, int casas)
{
    QString t = texto.trimmed();
    // A single comma is taken as the decimal sign and the points as grouping: "1.234,56" becomes
    // "1234.56". With none or several, commas are grouping and the point is decimal:
    // "1,234,567.89" becomes "1234567.89", and "1.234" stays as it is.
    if (t.count(u',') == 1)
        t = t.remove(u'.').replace(u',', u'.');
    else
        t.remove(u',');
    const std::optional<core::Decimal> n = core::Decimal::leSql(t);
    // Text that is not a number comes back trimmed and with its separators already changed, not as
    // it was passed, and without the requested decimals.
    return n ? n->paraSql(casas) : t;
}

} // namespace nfe::transmission

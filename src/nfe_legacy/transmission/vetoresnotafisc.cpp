/*
 * Turns a note's database row, its items and its linked records into the positional text arrays of
 * a DadosNFeControle, with numbers written in decimal-point form. Issuer, recipient and transport
 * data come from shared objects that must already hold the current note's values. Order matters:
 * MontaVETOR_IDE resets the array in which MontaVETOR_DEST later sets one cell,
 * DimensionaVETOR_DET must size the item cells before they are filled, MontaVETOR_TOTAL sums those
 * cells, and MontaVETOR_COBR copies results of the IDE and TOTAL arrays. Linked records arrive
 * either through separate readers or through one combined statement, and both routes end in the
 * same overloads.
 */
#include "vetoresnotafisc.h"

#include "blocosnotafisc.h"
#include "registronfe.h"

#include "nfe/transmission/arquivonfe.h"
#include "nfe/transmission/listasnfe.h"
#include "nfe_legacy/entry/reparosnotafisc.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/registros.h"

#include <QTimeZone>

#include <algorithm>

namespace nfe_legacy::transmission {

namespace {

using nfe_legacy::entry::REPARA_ACENTUACAO;
using nfe_legacy::entry::REPARA_ACENTUACAO2;

// The number a stored text denotes (screen form, or a lone decimal point);
// zero when it is none.
core::Decimal numeroVetores(const QString& texto)
{
    return core::LeNumeroTelaOuSql(texto).value_or(core::Decimal());
}

// Keeps "no number" apart from zero, for callers that must leave a cell blank or skip a step when
// the column holds nothing readable.
std::optional<core::Decimal> numeroOuNadaVetores(const QString& texto) { return core::LeNumeroTelaOuSql(texto); }

// A column value (a number column's number, a text column's text) as a number; zero when none.
core::Decimal valorVetores(const ItemNFe& item, const QString& coluna)
{
    // The column's type picks the parser: text may carry a decimal comma and goes through the
    // screen-form reader, while other types are converted directly.
    const QVariant v = item.valor(coluna);
    if (v.typeId() == QMetaType::QString)
        return numeroVetores(v.toString());
    return core::NumeroDoValor(v).value_or(core::Decimal());
}

QString decimalVetores(const core::Decimal& d, int casas) { return d.paraSql(casas); }

// An empty text stays empty, which lets MontaVETOR_IDE recognise a missing code and put its
// default there.
QString primeiroVetores(const QString& texto) { return texto.left(1); }

// Each entry followed by ";".
QString listaVetores(const QStringList& entradas)
{
    // The mark closes each entry instead of separating them, so an empty entry still holds its
    // place: "a", "", "b" gives "a;;b;". Parallel lists thus keep the same positions; an empty
    // list gives an empty text.
    QString t;
    for (const QString& e : entradas)
        t += e + u';';
    return t;
}

// "03/19" (stored month and year) as "1903": its last two characters, then its first two.
QString anoMesVetores(const QString& aamm) { return aamm.right(2) + aamm.left(2); }

// The absolute value without leading zeros; a text that is no number as it is.
QString absolutoVetores(const QString& texto)
{
    // Bound against ABS() of a stored column, so "-007" and "7" find the same row.
    const std::optional<core::Decimal> n = numeroOuNadaVetores(texto);
    return n ? n->abs().textoExato(18, true) : texto.trimmed();
}

// The item quantity as the note's total quantity reads it: dots dropped, the comma the decimal point.
core::Decimal quantidadeVetores(const QString& texto)
{
    // "1.234,50" becomes "1234.50" before it is read; a text that is still no number counts as
    // zero in the total.
    return core::Decimal::leSql(QString(texto).remove(u'.').replace(u',', u'.').trimmed()).value_or(core::Decimal());
}

QString dataHoraVetores(const QDate& data, const QTime& hora)
{
    // Built in the machine's local time, so the suffix is the offset in force on that very date,
    // daylight saving included. Midnight of 5 March 2019 at three hours behind UTC gives
    // "2019-03-05T00:00:00-03:00".
    const QDateTime momento(data, hora);
    return momento.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) + FusoHorario(momento);
}

} // namespace

core::Decimal TotaisIcmsNotaFisc::valor(Qual q) const
{
    // The sum is kept in two parts, a whole count of thousandths and a decimal remainder. A count
    // of 12345 contributes 12.345, to which the remainder is added unrounded; rounding is left to
    // the caller.
    return core::Decimal::deMantissa(m_milesimos[q], 3) + m_resto[q];
}

QString FusoHorario(const QDateTime& momento)
{
    // The sign is split off first because dividing a negative offset would put a minus on both
    // hours and minutes. -10800 seconds gives "-03:00", 12600 gives "+03:30" and zero gives
    // "+00:00".
    const int segundos = momento.offsetFromUtc();
    const int absoluto = std::abs(segundos);
    return QStringLiteral("%1%2:%3")
        .arg(QChar(segundos < 0 ? u'-' : u'+'))
        .arg(absoluto / 3600, 2, 10, QLatin1Char('0'))
        .arg(absoluto % 3600 / 60, 2, 10, QLatin1Char('0'));
}

NotaNFe NotaDaLinhaNotaFisc(const core::Registros& notas)
{
    // Copies the row the cursor stands on without moving it, so the caller must have checked that
    // there is one.
    NotaNFe nota;
    for (int c = 0; c < notas.colunas(); ++c)
        nota.define(notas.nomesColunas()[c], notas.texto(c));
    return nota;
}

SaidaNotaFisc SaidaDaNotaFisc(const NotaNFe& nota)
{
    // Date and time are judged separately, each with its own flag, so an unreadable time does not
    // discard a good date. The date is taken from the first ten characters, whatever follows them.
    SaidaNotaFisc s;
    const QString data = nota[QStringLiteral("NFE_DTSAIDAENTRADA")];
    if (const std::optional<QDate> d = core::LeData(data.left(10)); d && d->isValid()) {
        s.temData = true;
        s.data = *d;
    }
    const QTime hora = QTime::fromString(nota[QStringLiteral("NFE_HORASAIDAENTRADA")].trimmed(), QStringLiteral("hh:mm:ss"));
    // Midnight counts as "no time given"; a text without seconds, such as "14:30", does not match
    // the pattern and also leaves temHora unset.
    if (hora.isValid() && hora != QTime(0, 0)) {
        s.temHora = true;
        s.hora = hora;
    }
    return s;
}

namespace {

// The kinds of row of LeAnexosNotaFisc's statement, in the order they are sorted.
enum TipoAnexoNotaFisc { AnexoNFe = 1, AnexoEcf, AnexoCte, AnexoNfp, AnexoNf, AnexoRetirada, AnexoEntrega, AnexoDuplicata };

// A key column of a reference table as the references' reader compares it.
QString absolutoChaveVetores(const QString& texto)
{
    // Sign and fraction are dropped before binding, to match the ABS() comparison of the
    // linked-document tables.
    return nfe::transmission::NumeroNFe(texto).abs().trunca(0).formata(0, false);
}

} // namespace

bool AnexosNotaFisc::comCupons() const
{
    // Gives the same answer as the CUPOM_NFE query in NotaDosItensDe without another trip to the
    // database, provided the references have been read.
    return std::any_of(referencias.begin(), referencias.end(),
                       [](const nfe::transmission::ReferenciaNFe& r) { return r.tipo == QLatin1String("ECF"); });
}

namespace {

// The columns of each row of anexosVetores: its kind K, its sort texts S1..S6
// (the duplicates' due date parts, then each table's primary key: the order a
// table's own rows come in when it is read alone), the texts C0..C7 and the
// duplicate's value V (a number, read as the duplicates' reader reads it).
constexpr int OrdensAnexosVetores = 6;
// Eight is the width of the pick-up and delivery addresses, the widest branches; narrower ones are
// padded with NULL.
constexpr int TextosAnexosVetores = 8;
// 1 + 6 + 8 + 1 = 16 columns: K is column 0, the sort texts 1 to 6, the texts 7 to 14 and V 15.
// LeNotaComAnexosNotaFisc relies on the note's own columns starting at 16.
constexpr int ColunasAnexosVetores = 1 + OrdensAnexosVetores + TextosAnexosVetores + 1;
const QString ORDEM_ANEXOS_VETORES = QStringLiteral("K, S1, S2, S3, S4, S5, S6");

// The rows beside the note of that issuer, series and number, one branch per
// table; the values to bind, in order, from anexosValoresVetores.
QString anexosVetores()
{
    // Lists of columns or expressions without commas of their own.
    const auto lista = [](const QString& t) {
        // Splits at every comma, which is why the duplicates' sort keys use SUBSTRING(x FROM 7 FOR
        // 4): the form with commas would be torn into three columns.
        QStringList l = t.split(u',');
        for (QString& e : l)
            e = e.trimmed();
        return l;
    };
    // Builds one parenthesised SELECT with the full set of columns, since a union needs the same
    // count and order in every branch. Missing sort keys become '' and missing texts NULL.
    const auto ramo = [&lista](int tipo, const QString& colunas, const QString& resto, const QString& ordem,
                               bool primeira = false) {
        QStringList o = lista(ordem);
        QString cols = QString::number(tipo) + QStringLiteral(" AS K");
        for (int i = 0; i < OrdensAnexosVetores; ++i)
            cols += QStringLiteral(", %1 AS S%2").arg(i < o.size() ? o[i] : QStringLiteral("''")).arg(i + 1);
        const QStringList c = lista(colunas);
        for (int i = 0; i < TextosAnexosVetores; ++i)
            cols += QStringLiteral(", %1 AS C%2").arg(i < c.size() ? c[i] : QStringLiteral("NULL")).arg(i);
        cols += tipo == AnexoDuplicata ? QStringLiteral(", DUP_VALOR AS V") : QStringLiteral(", NULL AS V");
        // The first row of a table in its own order.
        const QString limite = primeira ? QStringLiteral(" ORDER BY %1 LIMIT 1").arg(ordem) : QString();
        // The parentheses keep a branch's own ORDER BY and LIMIT inside it; without them they
        // would apply to the whole union.
        return QStringLiteral("(SELECT %1 FROM %2%3)").arg(cols, resto, limite);
    };
    // Takes three values in the order issuer, series, number. ABS on both sides makes the match
    // numeric, so leading zeros in a stored key do not matter.
    const auto daNota = [](const char* prefixo) {
        return QStringLiteral(" WHERE ABS(%1_EMITENTE) = ABS(?) AND ABS(%1_SERIE) = ABS(?) AND ABS(%1_NUMERO) = ABS(?)")
            .arg(QString::fromLatin1(prefixo));
    };
    // This column order is a contract: anexoDaLinhaVetores stores the eight texts as they come and
    // MontaVETOR_DEST copies them by position.
    const auto local = [](const char* prefixo) {
        return QStringLiteral("%1_CNPJCPF, %1_ENDERECO, %1_NUMERO, %1_COMPLEMENTO, %1_BAIRRO, %1_COD_CIDADE, %1_CIDADE, "
                              "%1_UF")
            .arg(QString::fromLatin1(prefixo));
    };
    // Here the values are bound as series, number, issuer, unlike daNota, and ABS stands on the
    // column side alone, so series and number must be bound already without sign.
    const auto doLocal = [](const char* prefixo, const char* tabela) {
        return QStringLiteral("%2 WHERE ABS(%1_SERIE_NFE) = ? AND ABS(%1_NUMERO_NFE) = ? AND %1_EMITENTE_NFE = ?")
            .arg(QString::fromLatin1(prefixo), QString::fromLatin1(tabela));
    };
    const auto chaveLocal = [](const char* prefixo) {
        return QStringLiteral("%1_SERIE_NFE, %1_NUMERO_NFE, %1_EMITENTE_NFE").arg(QString::fromLatin1(prefixo));
    };
    // The order of the branches fixes the order of the values in anexosValoresVetores; moving one
    // means moving its group there too. The duplicates' keys cut a day/month/year due date into
    // year, month and day, so "05/03/2019" sorts as 2019, 03, 05 rather than by its day.
    const QStringList ramos = {
        ramo(AnexoNFe, QStringLiteral("VINC_NFE_CHAVE"),
             QStringLiteral("NOTA_FISCAL_CHAVES_NFE_VINCULADAS") + daNota("VINC_NFE"),
             QStringLiteral("VINC_NFE_SERIE, VINC_NFE_NUMERO, VINC_NFE_EMITENTE, VINC_NFE_CHAVE")),
        ramo(AnexoEcf, QStringLiteral("CUP_MODELO, CUP_NUMECF, CUP_CODIGO"),
             QStringLiteral("CUPOM_NFE WHERE NFE_CODIGO = ? AND NFE_EMI = ?"),
             QStringLiteral("NFE_CODIGO, CUP_CODIGO, NFE_EMI, CUP_NUMECF, CUP_CUPOM")),
        ramo(AnexoCte, QStringLiteral("VINC_CTE_CHAVE"),
             QStringLiteral("NOTA_FISCAL_CHAVES_CTE_VINCULADAS") + daNota("VINC_CTE"),
             QStringLiteral("VINC_CTE_SERIE, VINC_CTE_NUMERO, VINC_CTE_EMITENTE, VINC_CTE_CHAVE")),
        ramo(AnexoNfp,
             QStringLiteral("VINC_NFP_CODIGO_UF, VINC_NFP_AAMM, VINC_NFP_CNPJCPF, VINC_NFP_IE, VINC_NFP_MODELO, "
                            "VINC_NFP_SERIE_NFP, VINC_NFP_NUMERO_NFP"),
             QStringLiteral("NOTA_FISCAL_NFP_VINCULADAS") + daNota("VINC_NFP"),
             QStringLiteral("VINC_NFP_SERIE, VINC_NFP_NUMERO, VINC_NFP_EMITENTE, VINC_NFP_SERIE_NFP, "
                            "VINC_NFP_NUMERO_NFP")),
        ramo(AnexoNf,
             QStringLiteral("VINC_NF_CODIGO_UF, VINC_NF_AAMM, VINC_NF_CNPJ, VINC_NF_SERIE_NF, VINC_NF_NUMERO_NF"),
             QStringLiteral("NOTA_FISCAL_NF_VINCULADAS") + daNota("VINC_NF"),
             QStringLiteral("VINC_NF_SERIE, VINC_NF_NUMERO, VINC_NF_EMITENTE, VINC_NF_SERIE_NF, VINC_NF_NUMERO_NF")),
        ramo(AnexoRetirada, local("RETIRADA"), doLocal("RETIRADA", "NOTA_FISCAL_ELETRONICA_RETIRADA"),
             chaveLocal("RETIRADA"), true),
        ramo(AnexoEntrega, local("ENTREGA"), doLocal("ENTREGA", "NOTA_FISCAL_ELETRONICA_ENTREGA"),
             chaveLocal("ENTREGA"), true),
        ramo(AnexoDuplicata, QStringLiteral("DUP_VENC, DUP_NUMERO"),
             QStringLiteral("DUPLICATA_NFE WHERE DUP_NFE = ? AND DUP_EMITENTE = ?"),
             QStringLiteral("SUBSTRING(DUP_VENC FROM 7 FOR 4), SUBSTRING(DUP_VENC FROM 4 FOR 2), "
                            "SUBSTRING(DUP_VENC FROM 1 FOR 2), DUP_NFE, DUP_NUMERO, DUP_EMITENTE")),
    };
    // UNION ALL keeps rows that look alike, such as two equal references, which a plain UNION
    // would merge. The union itself promises no order, so both callers append
    // ORDEM_ANEXOS_VETORES.
    return ramos.join(QStringLiteral(" UNION ALL "));
}

// The note's key columns as each table of anexosVetores compares them.
QVariantList anexosValoresVetores(const QString& emitente, const QString& serie, const QString& numero)
{
    const QVariantList chaves {absolutoChaveVetores(emitente), absolutoChaveVetores(serie),
                               absolutoChaveVetores(numero)};
    // Coupons and duplicates are keyed by the note's composed code and the issuer as stored, so
    // this pair serves both branches.
    const QVariantList doCupom {nfe::transmission::CodigoNotaNFe(serie, numero), emitente};
    const QVariantList doLocalNota {absolutoVetores(serie), absolutoVetores(numero), emitente};
    // 3 + 2 + 3 + 3 + 3 + 3 + 3 + 2 = 22 values, one group per branch in the order NFe, ECF, CTE,
    // NFP, NF, pick-up, delivery, duplicates.
    return chaves + doCupom + chaves + chaves + chaves + doLocalNota + doLocalNota + doCupom;
}

// One row of anexosVetores, its columns from `primeira` on, into a.
void anexoDaLinhaVetores(const core::Registros& r, int primeira, AnexosNotaFisc& a)
{
    // Maps i to the text column Ci: with primeira at 0, c(0) reads column 7, just past the kind
    // and the six sort texts.
    const auto c = [&r, primeira](int i) { return r.texto(primeira + 1 + OrdensAnexosVetores + i); };
    const QVariant tipo = r.campo(primeira);
    const auto referencia = [&](const char* nome) {
        a.referencias << nfe::transmission::ReferenciaNFeDosCampos(QString::fromLatin1(nome), c);
    };
    // In the joined read, a note without annexes still gives one row whose annex columns are all
    // NULL. Its kind is then taken as 0 and falls to the default, adding nothing.
    switch (tipo.isNull() ? 0 : tipo.toInt()) {
    case AnexoNFe: referencia("NFe"); break;
    case AnexoEcf: referencia("ECF"); break;
    case AnexoCte: referencia("CTE"); break;
    case AnexoNfp: referencia("NFP"); break;
    case AnexoNf: referencia("NF"); break;
    case AnexoRetirada:
    case AnexoEntrega: {
        // The branches are limited to one row each, so a list ends with either eight texts or
        // none.
        QStringList& l = tipo.toInt() == AnexoRetirada ? a.retirada : a.entrega;
        for (int i = 0; i < 8; ++i)
            l << c(i);
        break;
    }
    case AnexoDuplicata:
        // Due date, value and number, in that order; the value is taken from V, the last column,
        // and not from the texts.
        a.duplicatas << nfe::transmission::DuplicataNFe {c(0), r.texto(primeira + ColunasAnexosVetores - 1), c(1)};
        break;
    default:
        break;
    }
}

} // namespace

AnexosNotaFisc LeAnexosNotaFisc(const NotaNFe& nota)
{
    // One statement replaces a query per table. The rows come grouped by kind and in key order, so
    // appending them as they arrive keeps each list in its table's order; a note with no annexes
    // returns empty lists.
    AnexosNotaFisc a;
    for (core::Registros r = core::CONEXAO_GERAL().consulta(
             anexosVetores() + QStringLiteral(" ORDER BY ") + ORDEM_ANEXOS_VETORES,
             anexosValoresVetores(nota[QStringLiteral("NFE_EMITENTE")], nota[QStringLiteral("NFE_SERIE")],
                                  nota[QStringLiteral("NFE_NUMERO")]));
         !r.eof(); r.proximo())
        anexoDaLinhaVetores(r, 0, a);
    return a;
}

// Reads the note and its annexes in one trip. The annex values are bound first because the joined
// subquery stands before the WHERE clause: 22 values, then the note's issuer, series and number.
// The sort columns get the prefix "A." so that they name the subquery's columns.
std::optional<NotaComAnexosNotaFisc> LeNotaComAnexosNotaFisc(const QString& emitente, const QString& serie,
                                                             const QString& numero)
{
    // The note's row on every row of its annexes (one row when it has none).
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT A.*, N.* FROM NOTA_FISCAL_ELETRONICA N LEFT JOIN (%1) A ON 1 = 1 WHERE "
                       "N.NFE_EMITENTE = ? AND N.NFE_SERIE = ? AND N.NFE_NUMERO = ? ORDER BY %2")
            .arg(anexosVetores(), QString(ORDEM_ANEXOS_VETORES).replace(QStringLiteral(", "), QStringLiteral(", A."))
                                      .prepend(QStringLiteral("A."))),
        anexosValoresVetores(emitente, serie, numero) + QVariantList {emitente, serie, numero});
    // The left join gives at least one row for an existing note, so no row at all means the note
    // itself was not found.
    if (r.eof())
        return std::nullopt;
    NotaComAnexosNotaFisc lida;
    const QStringList& nomes = r.nomesColunas();
    // The note's columns repeat on each row, so they are taken once from the first, skipping the
    // 16 annex columns. This has to happen before the loop below moves the cursor on.
    for (int c = ColunasAnexosVetores; c < r.colunas(); ++c)
        lida.nota.define(nomes[c], r.texto(c));
    for (; !r.eof(); r.proximo())
        anexoDaLinhaVetores(r, 0, lida.anexos);
    return lida;
}

void MontaVETOR_IDE(DadosNFeControle& d, const NotaNFe& nota)
{
    // For callers that have not read the annexes; only the references are fetched, since the
    // identification uses no other kind.
    AnexosNotaFisc anexos;
    anexos.referencias = nfe::transmission::LeReferenciasNFe(nota);
    MontaVETOR_IDE(d, nota, anexos, LeRegistroNfe(registronfe::VerProc));
}

void MontaVETOR_IDE(DadosNFeControle& d, const NotaNFe& nota, const AnexosNotaFisc& anexos, const QString& verProc)
{
    QStringList& v = d.VETOR_IDE;
    // Empties every cell first, so nothing of an earlier note survives. Cell 34 stays blank here
    // until MontaVETOR_DEST sets it, which is why that call must come later.
    v = QStringList(DadosNFeControle::CelulasIde);
    const auto col = [&nota](const char* nome) { return nota[QString::fromLatin1(nome)]; };

    v[0] = DADOS_EMITENTE_NFE().EMIT_COD_UF;
    v[1] = col("NFE_CODNUMERICO");
    v[2] = core::LimpaCaracteres(REPARA_ACENTUACAO(col("NFE_NATUOPER")));
    v[3] = primeiroVetores(col("NFE_FORMAPAG"));
    // The document model of an NF-e, the same for every note.
    v[4] = QStringLiteral("55");
    v[5] = col("NFE_SERIE");
    v[6] = col("NFE_NUMERO");
    // The issue time is written as midnight, whatever the column holds after its tenth character.
    // A date that cannot be read leaves the cell empty.
    if (const std::optional<QDate> emissao = core::LeData(col("NFE_DTEMISS").left(10)); emissao && emissao->isValid())
        v[7] = dataHoraVetores(*emissao, QTime(0, 0));
    // Without an exit date the cell stays empty; with a date but no usable time it carries
    // midnight.
    if (const SaidaNotaFisc saida = SaidaDaNotaFisc(nota); saida.temData)
        v[8] = dataHoraVetores(saida.data, saida.temHora ? saida.hora : QTime(0, 0));
    v[9] = primeiroVetores(col("NFE_TIPODOC"));
    v[10] = col("NFE_MUNICIPIO");
    v[11] = primeiroVetores(col("NFE_FORMAEMISS"));
    v[12] = primeiroVetores(col("NFE_FINALIDADEEMISS"));
    const QString consumidor = primeiroVetores(col("NFE_TIPO_CONSUMIDOR"));
    // A blank consumer type becomes "1", and the sale type below follows the same rule, so neither
    // cell goes out empty.
    v[14] = consumidor.isEmpty() ? QStringLiteral("1") : consumidor;
    const QString venda = primeiroVetores(col("NFE_TIPO_VENDA"));
    v[35] = venda.isEmpty() ? QStringLiteral("1") : venda;
    v[36] = VersaoProcessoNfe(verProc);

    // The referenced documents, each kind a list in its table's order.
    QStringList chaves, modelos, ecfs, coos, ctes, nf[6], nfp[7];
    // The lists of one kind grow together, one entry per document even when a field is blank, so
    // position k means the same document in each of them. A reference of any other kind is passed
    // over.
    for (const nfe::transmission::ReferenciaNFe& r : anexos.referencias) {
        if (r.tipo == QLatin1String("NFe")) {
            chaves << r.chave;
        } else if (r.tipo == QLatin1String("ECF")) {
            modelos << r.modeloEcf;
            ecfs << r.numeroEcf;
            coos << r.coo;
        } else if (r.tipo == QLatin1String("CTE")) {
            ctes << r.chave;
        } else if (r.tipo == QLatin1String("NF")) {
            nf[0] << r.cUF;
            nf[1] << anoMesVetores(r.aamm);
            nf[2] << core::Digitos(r.cnpj);
            // The model is fixed because the query for these references brings no model column,
            // unlike the NFP one.
            nf[3] << QStringLiteral("01");
            // Series and number lose leading zeros and sign: "001" becomes "1".
            nf[4] << absolutoVetores(r.serie);
            nf[5] << absolutoVetores(r.nNF);
        } else if (r.tipo == QLatin1String("NFP")) {
            nfp[0] << r.cUF;
            nfp[1] << anoMesVetores(r.aamm);
            nfp[2] << core::Digitos(r.cnpj);
            nfp[3] << core::Digitos(r.ie);
            nfp[4] << r.mod;
            nfp[5] << absolutoVetores(r.serie);
            nfp[6] << absolutoVetores(r.nNF);
        }
    }
    v[13] = listaVetores(chaves);
    v[17] = listaVetores(modelos);
    v[18] = listaVetores(ecfs);
    v[19] = listaVetores(coos);
    v[20] = listaVetores(ctes);
    // Cells 21 to 26, in the order the lists were filled: state, year and month, CNPJ, model,
    // series, number.
    for (int i = 0; i < 6; ++i)
        v[21 + i] = listaVetores(nf[i]);
    // Cells 27 to 33, so the block ends just before cell 34, which belongs to MontaVETOR_DEST.
    for (int i = 0; i < 7; ++i)
        v[27 + i] = listaVetores(nfp[i]);
}

void MontaVETOR_EMIT(DadosNFeControle& d)
{
    // Taken by plain reference, not const, because the tax regime may be corrected in the shared
    // data below.
    nfe::transmission::DadosEmitenteNfe& e = DADOS_EMITENTE_NFE();
    QStringList& v = d.VETOR_EMIT;
    v = QStringList(DadosNFeControle::CelulasEmit);
    v[0] = e.EMIT_RAZAO;
    v[1] = e.EMIT_FANTASIA;
    v[2] = e.EMIT_LOGRADOURO;
    v[3] = e.EMIT_NUMERO;
    v[5] = e.EMIT_BAIRRO;
    v[6] = e.EMIT_COD_MUNICIPIO;
    v[7] = e.EMIT_MUNICIPIO;
    v[8] = e.EMIT_CEP;
    v[9] = e.EMIT_FONE;
    v[10] = e.EMIT_IE;
    v[11] = e.EMIT_IM;
    v[12] = e.EMIT_CNAE;
    // Anything other than 1, 2 or 3, blank included, becomes "1". The correction is written back
    // to the shared issuer, so code that reads the regime after this call sees the same value as
    // cell 14.
    if (e.EMIT_REGIME != QLatin1String("1") && e.EMIT_REGIME != QLatin1String("2")
        && e.EMIT_REGIME != QLatin1String("3"))
        e.EMIT_REGIME = QStringLiteral("1");
    v[14] = e.EMIT_REGIME;
}

void MontaVETOR_DEST(DadosNFeControle& d, const NotaNFe& nota)
{
    AnexosNotaFisc anexos;
    // Bound in the order of the query's placeholders: series, number, issuer. The query applies
    // ABS to the first two columns, so their values go in without sign.
    const QVariantList chave {absolutoVetores(nota[QStringLiteral("NFE_SERIE")]),
                              absolutoVetores(nota[QStringLiteral("NFE_NUMERO")]), nota[QStringLiteral("NFE_EMITENTE")]};
    const auto local = [&](const char* tabela, const char* prefixo, QStringList& textos) {
        const QString p = QString::fromLatin1(prefixo);
        const core::Registros l = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT %1_CNPJCPF, %1_ENDERECO, %1_NUMERO, %1_COMPLEMENTO, %1_BAIRRO, %1_COD_CIDADE, "
                           "%1_CIDADE, %1_UF FROM %2 WHERE ABS(%1_SERIE_NFE) = ? AND ABS(%1_NUMERO_NFE) = ? AND "
                           "%1_EMITENTE_NFE = ? LIMIT 1")
                .arg(p, QString::fromLatin1(tabela)),
            chave);
        // No row leaves the list empty, which later leaves the address cells blank.
        if (!l.eof())
            for (int c = 0; c < 8; ++c)
                textos << l.texto(c);
    };
    local("NOTA_FISCAL_ELETRONICA_RETIRADA", "RETIRADA", anexos.retirada);
    local("NOTA_FISCAL_ELETRONICA_ENTREGA", "ENTREGA", anexos.entrega);
    MontaVETOR_DEST(d, nota, anexos);
}

void MontaVETOR_DEST(DadosNFeControle& d, const NotaNFe&, const AnexosNotaFisc& anexos)
{
    const nfe::transmission::DadosDestinatarioNfe& r = DADOS_DESTINATARIO_NFE();
    QStringList& v = d.VETOR_DEST;
    v = QStringList(DadosNFeControle::CelulasDest);
    // Written into the identification array because only now are both states compared: "1" when
    // recipient and issuer share a state, "2" otherwise. VETOR_IDE must already have its size, and
    // a later MontaVETOR_IDE would erase the cell.
    d.VETOR_IDE[34] = r.DEST_UF == DADOS_EMITENTE_NFE().EMIT_UF ? QStringLiteral("1") : QStringLiteral("2");

    v[0] = r.DEST_CNPJ_CPF;
    v[1] = r.DEST_NOME;
    v[2] = r.DEST_LOGRADOURO;
    // A missing street number is sent as "S/N" so that the cell is not empty.
    v[3] = r.DEST_NUMERO.isEmpty() ? QStringLiteral("S/N") : r.DEST_NUMERO;
    v[5] = r.DEST_BAIRRO;
    v[6] = r.DEST_COD_MUNICIPIO;
    v[7] = r.DEST_MUNICIPIO;
    v[8] = r.DEST_UF;
    v[9] = r.DEST_CEP;
    v[10] = QStringLiteral("1058");
    v[11] = QStringLiteral("BRASIL");
    v[12] = r.DEST_FONE;
    // After filtering, an empty text gives "9", exactly "ISENTO" gives "2" and anything else "1".
    // So "123.456.789" leads to "1", and "isento" to "2" because it is put in capitals first.
    const QString ie = core::FiltraCaracteres(QStringLiteral("0123456789ISENTO"), r.DEST_IE.toUpper(), false);
    v[37] = ie.isEmpty() ? QStringLiteral("9") : ie == QLatin1String("ISENTO") ? QStringLiteral("2") : QStringLiteral("1");
    // The registration itself is written for indicator "1" alone; in the other two cases cell 13
    // stays empty.
    if (v[37] == QLatin1String("1"))
        v[13] = core::Digitos(r.DEST_IE);

    // The pick-up and delivery places of the note (series and number as numbers).
    for (int c = 0; c < anexos.retirada.size() && c < 8; ++c)
        v[21 + c] = anexos.retirada[c];
    // Delivery fills cells 29 to 36, right after pick-up in 21 to 28. The limit of eight keeps a
    // longer list from running into cell 37, the indicator set above.
    for (int c = 0; c < anexos.entrega.size() && c < 8; ++c)
        v[29 + c] = anexos.entrega[c];
}

void DimensionaVETOR_DET(DadosNFeControle& d, int itens)
{
    // The outer index is the cell and the inner one the item, so each cell is a column over all
    // items. Call it before filling any item: it discards earlier contents and resets the ICMS
    // totals too. A negative count is treated as zero.
    d.VETOR_DET = QList<QStringList>(DadosNFeControle::CelulasItem, QStringList(std::max(itens, 0)));
    d.totaisIcms = TotaisIcmsNotaFisc {};
    // One place more than there are items: three items give positions 0 to 3.
    const QStringList vazia(std::max(itens, 0) + 1);
    d.partilha = {vazia, vazia, vazia, vazia, vazia, vazia, vazia, vazia};
}

namespace {

NotaDosItensNotaFisc notaDosItensVetores(const NotaNFe& nota, bool comCupons)
{
    NotaDosItensNotaFisc n;
    // Both states come from the shared recipient and issuer, so these must hold this note's data
    // before the items are prepared.
    n.mesmaUf = DADOS_DESTINATARIO_NFE().DEST_UF == DADOS_EMITENTE_NFE().EMIT_UF;
    n.comCupons = comCupons;
    n.pedido = nota[QStringLiteral("NFE_PEDIDO")];
    n.casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    return n;
}

} // namespace

NotaDosItensNotaFisc NotaDosItensDe(const NotaNFe& nota)
{
    // One matching row is enough, hence the LIMIT 1; the coupons themselves are not read here.
    return notaDosItensVetores(
        nota, !core::CONEXAO_GERAL()
                   .consulta(QStringLiteral("SELECT 1 FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND NFE_EMI = ? LIMIT 1"),
                             {nota.codigo(), nota[QStringLiteral("NFE_EMITENTE")]})
                   .eof());
}

NotaDosItensNotaFisc NotaDosItensDe(const NotaNFe& nota, const AnexosNotaFisc& anexos)
{
    return notaDosItensVetores(nota, anexos.comCupons());
}

QStringList ColunasProdutoNotaFisc()
{
    // Shared by both item readers, so that PreencheItemNotaFisc finds the same product columns
    // whichever one supplied the row.
    return {QStringLiteral("PROD_EAN"), QStringLiteral("PROD_NOME"), QStringLiteral("PROD_UNIDADE"),
            QStringLiteral("PROD_NCM"), QStringLiteral("PROD_CST"), QStringLiteral("PROD_ORIGEM")};
}

QList<ItemNFe> LeItensNotaFisc(const QString& codigoNota, const QString& emitente)
{
    return nfe::transmission::LeItensNFe(codigoNota, emitente, ColunasProdutoNotaFisc());
}

ItensComNcmNotaFisc LeItensComNcmNotaFisc(const QString& codigoNota, const QString& emitente)
{
    // Saves a lookup per item by letting the same statement test the NCM. The left join keeps an
    // item whose product no longer exists, with its product columns null. The numeric cast in the
    // order puts item "2" before "10".
    QString produto;
    for (const QString& c : ColunasProdutoNotaFisc())
        produto += QStringLiteral(", P.") + c;
    // The item reader's statement, with the NCM check as the last column.
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT I.*%1, EXISTS (SELECT 1 FROM NCM N WHERE N.NCM = I.ITEMNFE_NCM) FROM ITEM_NFE I "
                       "LEFT JOIN PRODUTOS P ON P.PROD_CODIGO = I.ITEMNFE_PRODCOD WHERE I.ITEMNFE_COD = ? AND "
                       "I.ITEMNFE_EMI = ? ORDER BY CAST(I.ITEMNFE_ITEM AS UNSIGNED)")
            .arg(produto),
        {codigoNota, emitente});
    ItensComNcmNotaFisc lidos;
    QStringList nomes = r.nomesColunas();
    // The name of the check column goes, as does its value in each row below; names and values
    // must stay the same length to match by position.
    nomes.removeLast();
    QVector<QVector<QVariant>> linhas = r.linhas();
    for (QVector<QVariant>& l : linhas) {
        // An item is counted when its NCM is not in the table, which includes a blank or null code
        // without an entry there.
        if (l.isEmpty() || l.last().toLongLong() != 1)
            ++lidos.semNcm;
        if (!l.isEmpty())
            l.removeLast();
    }
    lidos.itens = ItemNFe::DasLinhas(nomes, linhas);
    return lidos;
}

void PreencheItemNotaFisc(DadosNFeControle& d, int item, const ItemNFe& linha, const NotaDosItensNotaFisc& nota)
{
    // Gives a reference into the array, so DimensionaVETOR_DET must have run and item must be a
    // zero-based index below its count. Cells 14 to 16 and 96 are left to RateiaEncargosNotaFisc
    // and cell 92 to PreencheCombustivelItemNotaFisc.
    const auto c = [&d, item](int celula) -> QString& { return d.det(celula, item); };
    const auto col = [&linha](const char* nome) { return linha[QString::fromLatin1(nome)]; };
    const int casas = nota.casas;

    c(0) = col("ITEMNFE_PRODCOD");
    c(1) = col("PROD_EAN");
    QString descricao = nfe_legacy::entry::REPARA_DESCRICAO_PRODUTO_NFE(col("ITEMNFE_DESCRICAO"));
    // The product's registered name is used only when the item's own description is empty after
    // repair.
    if (descricao.isEmpty())
        descricao = REPARA_ACENTUACAO(core::LimpaCaracteres(col("PROD_NOME"))).remove(u'º');
    c(2) = descricao;
    c(3) = col("ITEMNFE_NCM").isEmpty() ? col("PROD_NCM") : col("ITEMNFE_NCM");
    c(4).clear();

    QString cfop = REPARA_ACENTUACAO(nota.mesmaUf ? col("ITEMNFE_CFOP") : col("ITEMNFE_CFOPFORA"));
    // A note that covers fiscal coupons overrides the item's own code with 5929 inside the state
    // or 6929 outside it, whatever was typed.
    if (nota.comCupons)
        cfop = nota.mesmaUf ? QStringLiteral("5929") : QStringLiteral("6929");
    // Stored codes may carry a dot: "5.102" becomes "5102".
    c(5) = core::Digitos(cfop);

    const QString unidade = col("PROD_UNIDADE");
    // Symbols and accents give way to plain letters. The comparison is exact and case-sensitive,
    // so a unit not listed here, "m" for one, goes through unchanged.
    if (unidade.isEmpty())
        c(6) = QStringLiteral("UN");
    else if (unidade == QStringLiteral("M³"))
        c(6) = QStringLiteral("M3");
    else if (unidade == QStringLiteral("M²"))
        c(6) = QStringLiteral("M2");
    else if (unidade == QLatin1String("M"))
        c(6) = QStringLiteral("MT");
    else if (unidade == QStringLiteral("PÇ"))
        c(6) = QStringLiteral("PC");
    else
        c(6) = unidade;

    // Rounded to the configured places first and then written with four: with two places, "1,239"
    // becomes 1.24 and goes out as "1.2400".
    c(7) = decimalVetores(numeroVetores(col("ITEMNFE_QTD")).arredonda(casas), 4);
    // The text is first brought to the configured number of places by the same formatter used
    // elsewhere for notes and then read back; a result that cannot be read counts as zero.
    const auto preco = [casas](const QString& texto) {
        return core::Decimal::leSql(nfe::transmission::FormataDecimalNFe(texto, casas))
            .value_or(core::Decimal())
            .arredonda(casas);
    };
    // The unit price is held to four places even when more are configured, although the cell is
    // written with ten.
    c(8) = decimalVetores(preco(col("ITEMNFE_PRODVALUNI")).arredonda(4), 10);
    c(9) = decimalVetores(preco(col("ITEMNFE_PRODVALTOT")), 2);
    c(10).clear();
    // Cells 11 to 13 repeat unit, quantity and unit price, so 6 to 8 must have their final values
    // before this point.
    c(11) = c(6);
    c(12) = c(7);
    c(13) = c(8);

    const QString tipoIpi = col("ITEMNFE_TIPO_IPI");
    // The same two columns feed different cells by type. "Percentual" puts base and rate in 24 and
    // 25; "Em Valor" puts the value per unit in 102 and the quantity in 103. Any other type leaves
    // the whole IPI group empty, so the two forms never appear together.
    const bool percentual = tipoIpi == QLatin1String("Percentual");
    const bool emValor = tipoIpi == QLatin1String("Em Valor");
    c(23) = (percentual || emValor) && !col("ITEMNFE_CST_IPI").isEmpty() ? col("ITEMNFE_CST_IPI") : QString();
    c(24) = percentual ? decimalVetores(numeroVetores(col("ITEMNFE_BC_QTD_IPI")), 4) : QString();
    c(25) = percentual ? decimalVetores(numeroVetores(col("ITEMNFE_ALIQ_VAL_IPI")), 4) : QString();
    c(26) = percentual || emValor ? decimalVetores(numeroVetores(col("ITEMNFE_TOT_IPI")), 2) : QString();
    c(91) = percentual || emValor ? QStringLiteral("999") : QString();
    c(102) = emValor ? decimalVetores(numeroVetores(col("ITEMNFE_ALIQ_VAL_IPI")), 4) : QString();
    c(103) = emValor ? decimalVetores(numeroVetores(col("ITEMNFE_BC_QTD_IPI")), 4) : QString();

    const char* importacao[] = {"ITEMNFE_VAL_II_BC", "ITEMNFE_VAL_II_DESP", "ITEMNFE_VAL_II", "ITEMNFE_VAL_II_IOF"};
    for (int i = 0; i < 4; ++i) {
        // A column without a number leaves its cell blank, while a stored zero is written as
        // "0.00". Cell 29, the third of these, is the one MontaVETOR_TOTAL adds up.
        const std::optional<core::Decimal> n = numeroOuNadaVetores(col(importacao[i]));
        c(27 + i) = n ? decimalVetores(*n, 2) : QString();
    }
    // Two groups of four cells, 31 to 34 and 35 to 38, receive the same constants: a code followed
    // by three zero amounts.
    for (int base : {31, 35}) {
        c(base) = QStringLiteral("99");
        for (int k = 1; k <= 3; ++k)
            c(base + k) = QStringLiteral("0.00");
    }
    c(44) = QStringLiteral("0.00");
    c(45) = QStringLiteral("0.00");
    // MontaVETOR_TOTAL adds an item's value to the product total only when this cell is "1", so an
    // item marked "S" stays out of it.
    c(76) = col("ITEMNFE_COMPOE") == QLatin1String("S") ? QStringLiteral("0") : QStringLiteral("1");
    // Order number and item number go together: without an order both are blank. Item 7 is written
    // as "000007".
    const bool comPedido = !nota.pedido.isEmpty();
    c(83) = comPedido ? nota.pedido : QString();
    c(84) = comPedido ? QStringLiteral("%1").arg(linha.numeroItem(), 6, 10, QLatin1Char('0')) : QString();
    c(95) = col("ITEMNFE_UF_ANP");
    c(104) = decimalVetores(valorVetores(linha, QStringLiteral("ITEMNFE_VAL_APROX_TRIB")), 2);
    c(108) = QStringLiteral("1");
    // Blanked explicitly, so filling the same position again leaves no earlier value in these
    // cells.
    for (int vazia : {39, 40, 41, 42, 43, 70, 109, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 133, 134, 135, 136})
        c(vazia).clear();
}

void PreencheCombustivelItemNotaFisc(DadosNFeControle& d, int item, const ItemNFe& linha)
{
    // Kept apart from the general filling, so cell 92 stays empty for an item this is not called
    // for.
    d.det(92, item) = linha[QStringLiteral("ITEMNFE_COD_ANP")];
}

void RateiaEncargosNotaFisc(DadosNFeControle& d, const QList<ItemNFe>& itens, const NotaNFe& nota, int casas)
{
    struct Encargo {
        const char* nota;
        const char* item;
        int celula;
    };
    // Pairs each charge's column in the note with its column in the item and the target cell; a
    // new charge needs just another row here.
    static const Encargo encargos[] = {{"NFE_VALORFRETE", "ITEMNFE_FRETE", 14},
                                       {"NFE_VALORSEGURO", "ITEMNFE_SEGURO", 15},
                                       {"NFE_VALDESCONTO", "ITEMNFE_DESCONTO", 16},
                                       {"NFE_OUTRASDESP", "ITEMNFE_DESPESAS", 96}};
    // The smaller of the two counts, so neither the item list nor the sized array is overrun. Both
    // must list the items in the same order.
    const int n = int(std::min<qsizetype>(itens.size(), d.itens()));
    QList<core::Decimal> quantidades;
    core::Decimal total;
    for (int i = 0; i < n; ++i) {
        quantidades << quantidadeVetores(itens[i][QStringLiteral("ITEMNFE_QTD")]);
        total += quantidades.last();
    }
    for (const Encargo& e : encargos) {
        const std::optional<core::Decimal> valorNota = numeroOuNadaVetores(nota[QString::fromLatin1(e.nota)]);
        // First pass: each item its own share, the one that ends the quantity what remains.
        core::Decimal restante = total;
        // What is still to be handed out of the note's value; each share below is taken from it.
        core::Decimal resto = valorNota.value_or(core::Decimal());
        for (int i = 0; i < n; ++i) {
            const core::Decimal q = quantidades[i];
            core::Decimal parte;
            // The item whose quantity equals all that remains closes the split. With quantities 2,
            // 3 and 5, the remainder goes 10, 8, 5 and the third item matches. If the note has
            // 100.00 and the first two items 20.00 and 30.00, it receives 50.00.
            if (restante != q) {
                // Two roundings in this order, first to the configured places and then to cents:
                // with three places, 1.2346 becomes 1.235 and then 1.24.
                parte = valorVetores(itens[i], QString::fromLatin1(e.item)).arredonda(casas).arredonda(2);
                resto -= parte;
            } else {
                parte = resto.arredonda(2);
                resto = core::Decimal();
            }
            d.det(e.celula, i) = decimalVetores(parte, 2);
            restante -= q;
        }
        // Second pass: the last item takes what the others leave of the note's value.
        if (!valorNota || n == 0)
            continue;
        // Starts from the note's value and subtracts the cells as written, so the rounded shares
        // add up to the note exactly: 10.00 with 3.33 and 3.33 leaves 3.34 for the last item.
        // Without a readable note value the first pass stands.
        core::Decimal sobra = valorNota->arredonda(2);
        for (int i = 0; i + 1 < n; ++i)
            sobra -= core::Decimal::leSql(d.det(e.celula, i)).value_or(core::Decimal());
        d.det(e.celula, n - 1) = decimalVetores(sobra, 2);
    }
}

void MontaVETOR_TOTAL(DadosNFeControle& d, const NotaNFe& nota)
{
    QStringList& v = d.VETOR_TOTAL;
    v = QStringList(DadosNFeControle::CelulasTotal);
    const auto doisDaNota = [&nota](const char* coluna) {
        return numeroVetores(nota[QString::fromLatin1(coluna)]).arredonda(2);
    };
    // The ICMS sums must have been gathered before this call; they are rounded once here, after
    // adding, rather than item by item.
    const TotaisIcmsNotaFisc& t = d.totaisIcms;
    const core::Decimal vBC = t.valor(t.BC).arredonda(2), vICMS = t.valor(t.ICMS).arredonda(2),
                        vBCST = t.valor(t.BCST).arredonda(2), vST = t.valor(t.ST).arredonda(2);
    core::Decimal vProd, vII;
    for (int i = 0; i < d.itens(); ++i) {
        // Reads back the text written by PreencheItemNotaFisc, so the total agrees with the
        // figures sent for each item. Import tax below is summed for all items, a blank cell
        // counting as zero.
        if (d.det(76, i) == QLatin1String("1"))
            vProd += core::Decimal::leSql(d.det(9, i)).value_or(core::Decimal());
        vII += core::Decimal::leSql(d.det(29, i)).value_or(core::Decimal());
    }
    // These come from the note's row, not from the item cells; the second pass of
    // RateiaEncargosNotaFisc is what makes the items add up to the charges among them.
    const core::Decimal vFrete = doisDaNota("NFE_VALORFRETE"), vSeg = doisDaNota("NFE_VALORSEGURO"),
                        vDesc = doisDaNota("NFE_VALDESCONTO"), vIPI = doisDaNota("NFE_TOTALIPI"),
                        vOutro = doisDaNota("NFE_OUTRASDESP");
    v[0] = decimalVetores(vBC, 2);
    v[1] = decimalVetores(vICMS, 2);
    v[2] = decimalVetores(vBCST, 2);
    v[3] = decimalVetores(vST, 2);
    v[4] = decimalVetores(vProd, 2);
    v[5] = decimalVetores(vFrete, 2);
    v[6] = decimalVetores(vSeg, 2);
    v[7] = decimalVetores(vDesc, 2);
    v[8] = vII.textoExato(18, true);
    v[9] = decimalVetores(vIPI, 2);
    v[10] = QStringLiteral("0.00");
    v[11] = QStringLiteral("0.00");
    v[12] = decimalVetores(vOutro, 2);
    // Discount is the one amount subtracted, and ICMS is not added. Products 100.00, IPI 5.00,
    // other expenses 2.00, discount 10.00, insurance 1.00, ST 3.00 and freight 8.00 give 109.00.
    // MontaVETOR_COBR reuses this cell, so it must be filled first.
    v[13] = decimalVetores(vProd + vII + vIPI + vOutro - vDesc + vSeg + vST + vFrete, 2);
    v[26] = decimalVetores(doisDaNota("NFE_TOT_APROXIMADO_TRIBUTOS"), 2);
    v[27] = QStringLiteral("0.00");
}

DadosTransporteNotaFisc& DADOS_TRANSPORTE_NFE()
{
    // One object for the whole program: it holds a single note's transport data until the next
    // fill or reset.
    static DadosTransporteNotaFisc t;
    return t;
}

void LIMPA_DADOS_TRANSPORTE()
{
    // The whole object is replaced, so every field returns to its default before the freight mode
    // is set.
    DADOS_TRANSPORTE_NFE() = DadosTransporteNotaFisc {};
    DADOS_TRANSPORTE_NFE().modFrete = QStringLiteral("9");
}

void PREENCHE_DADOS_TRANSPORTE(const NotaNFe& nota)
{
    // A note without a carrier must reset the shared data; returning at once would leave the
    // previous note's carrier in place.
    if (nota[QStringLiteral("NFE_TRANS")].trimmed().isEmpty()) {
        LIMPA_DADOS_TRANSPORTE();
        return;
    }
    const nfe::transmission::TransportadorNFe c = nfe::transmission::LeTransportadorNFe(nota);
    // Filled in a local copy and assigned whole at the end, so no field of an earlier note
    // remains.
    DadosTransporteNotaFisc t;
    t.modFrete = primeiroVetores(nota[QStringLiteral("NFE_MODFRETE")]);
    t.cnpjCpf = c.CNPJCPF;
    t.nome = REPARA_ACENTUACAO(c.xNome);
    // The untouched input mask means no registration and becomes "ISENTO". Otherwise the mask's
    // dots and unfilled places are removed: "123.456.789.___" gives "123456789".
    t.ie = c.IE == QLatin1String("___.___.___.___") ? QStringLiteral("ISENTO")
                                                     : QString(c.IE).remove(u'.').remove(u'_');
    t.endereco = REPARA_ACENTUACAO(c.xEnder);
    // Cuts the state off a city stored with it, "Campinas - SP" giving "Campinas"; without the
    // separator the name is kept as it is.
    const qsizetype traco = c.xMun.indexOf(QLatin1String(" - "));
    t.cidade = traco < 0 ? c.xMun : c.xMun.left(traco).trimmed();
    t.uf = c.UF;
    t.placa = nota[QStringLiteral("NFE_PLACA")];
    t.ufPlaca = nota[QStringLiteral("NFE_UF_PLACA")];
    t.rntc = c.RNTC;
    t.quantidade = nota[QStringLiteral("NFE_QTD")];
    t.especie = nota[QStringLiteral("NFE_ESPECIE")];
    t.marca = nota[QStringLiteral("NFE_MARCA")];
    t.numeracao = nota[QStringLiteral("NFE_NUMEROITENS")];
    // Weights are brought to three decimal places, "12,5" becoming "12.500"; a blank or unreadable
    // weight counts as zero.
    t.pesoLiquido = decimalVetores(numeroVetores(nota[QStringLiteral("NFE_PESOLIQUIDO")]), 3);
    t.pesoBruto = decimalVetores(numeroVetores(nota[QStringLiteral("NFE_PESOBRUTO")]), 3);
    DADOS_TRANSPORTE_NFE() = t;
}

void MontaVETOR_TRANSP(DadosNFeControle& d)
{
    // Only copies the shared data, so PREENCHE_DADOS_TRANSPORTE or LIMPA_DADOS_TRANSPORTE must
    // have run for this note.
    const DadosTransporteNotaFisc& t = DADOS_TRANSPORTE_NFE();
    QStringList& v = d.VETOR_TRANSP;
    v = QStringList(DadosNFeControle::CelulasTransp);
    v[0] = t.modFrete;
    v[1] = t.cnpjCpf;
    v[2] = t.nome;
    v[3] = t.ie;
    v[4] = t.endereco;
    v[5] = t.cidade;
    v[6] = t.uf;
    v[7] = t.placa;
    v[8] = t.ufPlaca;
    // The volume cells are lists closed by ";", here with a single entry. An empty field still
    // gives ";", so all six keep one entry each.
    v[9] = t.quantidade + u';';
    v[10] = t.especie + u';';
    v[11] = t.marca + u';';
    v[12] = t.numeracao + u';';
    v[13] = t.pesoLiquido + u';';
    v[14] = t.pesoBruto + u';';
    v[15] = t.rntc;
}

QString InformacaoAdicionalNotaFisc(const NotaNFe& nota)
{
    // Fetches only the references, the one kind of annex the text draws on.
    AnexosNotaFisc anexos;
    anexos.referencias = nfe::transmission::LeReferenciasNFe(nota);
    return InformacaoAdicionalNotaFisc(nota, anexos);
}

QString InformacaoAdicionalNotaFisc(const NotaNFe& nota, const AnexosNotaFisc& anexos)
{
    // Each coupon adds its own sentence after the note's text, for example " Cupom Fiscal -
    // Modelo: 2D, Número ECF: 1, Número COO: 123". Other kinds of reference add nothing.
    QString texto = REPARA_ACENTUACAO2(core::LimpaCaracteresMantemPontuacao(nota[QStringLiteral("NFE_INFOADD")]));
    for (const nfe::transmission::ReferenciaNFe& r : anexos.referencias)
        if (r.tipo == QLatin1String("ECF"))
            texto += QStringLiteral(" Cupom Fiscal - Modelo: ") + r.modeloEcf + QStringLiteral(", Número ECF: ")
                + r.numeroEcf + QStringLiteral(", Número COO: ") + r.coo;
    // Repaired a second time because the coupon sentences, with their accented labels, were added
    // after the first repair.
    return REPARA_ACENTUACAO2(texto);
}

void MontaVETOR_INFADIC(DadosNFeControle& d, const NotaNFe& nota)
{
    d.VETOR_INFADIC = QStringList(DadosNFeControle::CelulasInfAdic);
    d.VETOR_INFADIC[1] = InformacaoAdicionalNotaFisc(nota);
}

void MontaVETOR_INFADIC(DadosNFeControle& d, const NotaNFe& nota, const AnexosNotaFisc& anexos)
{
    d.VETOR_INFADIC = QStringList(DadosNFeControle::CelulasInfAdic);
    d.VETOR_INFADIC[1] = InformacaoAdicionalNotaFisc(nota, anexos);
}

bool MontaVETOR_COBR(DadosNFeControle& d, const NotaNFe& nota)
{
    // Reads the duplicates itself and hands them on; the limit and the error text are handled in
    // the overload below.
    AnexosNotaFisc anexos;
    anexos.duplicatas = nfe::transmission::LeDuplicatasNFe(nota);
    return MontaVETOR_COBR(d, nota, anexos);
}

bool MontaVETOR_COBR(DadosNFeControle& d, const NotaNFe& nota, const AnexosNotaFisc& anexos)
{
    const QList<nfe::transmission::DuplicataNFe>& duplicatas = anexos.duplicatas;
    const int n = int(duplicatas.size());
    // The inner lists never get shorter than DuplicatasDoArray, even with few or no duplicates,
    // and grow when there are more.
    d.VETOR_COBR = QList<QStringList>(DadosNFeControle::CelulasCobr,
                                      QStringList(std::max<int>(n, DadosNFeControle::DuplicatasDoArray)));
    // -1 means no duplicate; it also stands when the note is refused below.
    d.ULTIMA_DUPLICATA = -1;
    // Above the limit nothing is cut short: the arrays go back to blank at their usual size, the
    // reason is left in the shared error message and false tells the caller to stop.
    if (n > DadosNFeControle::DuplicatasMaximas) {
        d.VETOR_COBR = QList<QStringList>(DadosNFeControle::CelulasCobr, QStringList(DadosNFeControle::DuplicatasDoArray));
        MENSAGEM_ERRO_NFE() = QStringLiteral("A NOTA %1 TEM %2 DUPLICATAS; A NF-E ACEITA NO MÁXIMO %3, VERIFIQUE.")
                                  .arg(nota.codigo())
                                  .arg(n)
                                  .arg(DadosNFeControle::DuplicatasMaximas);
        return false;
    }
    // Number and total come from arrays built earlier, so MontaVETOR_IDE and MontaVETOR_TOTAL must
    // precede this call. value() would otherwise return an empty text without any error.
    d.VETOR_COBR[0][0] = d.VETOR_IDE.value(6);
    d.VETOR_COBR[1][0] = d.VETOR_TOTAL.value(13);
    // The same total stands in both cells, as no discount on the bill is taken into account.
    d.VETOR_COBR[2][0] = d.VETOR_TOTAL.value(13);
    for (int k = 0; k < n; ++k) {
        const nfe::transmission::DuplicataNFe& dup = duplicatas[k];
        d.VETOR_COBR[3][k] = dup.numero;
        const std::optional<QDate> venc = core::LeData(dup.vencimento);
        // A due date that cannot be read gives an empty cell and does not make the function fail.
        d.VETOR_COBR[4][k] = venc ? venc->toString(QStringLiteral("yyyy-MM-dd")) : QString();
        d.VETOR_COBR[5][k] = decimalVetores(numeroVetores(dup.valor), 2);
    }
    // The index of the last duplicate, not their count: three give 2 and none gives -1.
    d.ULTIMA_DUPLICATA = qint16(n - 1);
    return true;
}

void MontaVETOR_EXTRA(DadosNFeControle& d) { d.VETOR_EXTRA = QStringList(DadosNFeControle::CelulasExtra); }

} // namespace nfe_legacy::transmission

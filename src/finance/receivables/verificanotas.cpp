/*
 * Compares authorized electronic notes with the receivables and creates the receivables of a
 * chosen note. VerificaNotas lists the notes with a flag for those already covered; for one to be
 * generated, LeNotaParaGerar loads header, items and installments, CfopNaoAceito can screen the
 * items, and GravaReceberDaNota stores the rows built by LinhasDosReceberDaNota. The description
 * text ties both halves together: it is written to COR_DESC and later matched by the check. Column
 * names and row values are built apart and have to keep the same order.
 */
#include "verificanotas.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/registros.h"

namespace finance::receivables {

namespace {

const QString TABELA_NOTAS_RECEBER = QStringLiteral("CONTAS_RECEBER");

QString duasCasasNotas(double v) { return QString::number(v, 'f', 2); }

} // namespace

QStringList NaturezasDasNotas(core::Conexao& cx)
{
    QStringList l;
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA "
                                                        "GROUP BY NFE_NATUOPER ORDER BY NFE_NATUOPER"));
         !r.eof(); r.proximo())
        l << r.texto(0);
    return l;
}

// Series 1 and number 1234 give "001000001234". The same text is the lookup key of the items and
// installments and the value of COR_NF.
QString CodigoDaNota(qint64 serie, qint64 numero)
{
    return QString::number(serie).rightJustified(3, QLatin1Char('0'))
        + QString::number(numero).rightJustified(9, QLatin1Char('0'));
}

// The SQL of VerificaNotas rebuilds this text with CONCAT and LPAD, so wording and padding have to
// change in both places together, or generated receivables would no longer be recognised.
QString DescricaoDaNota(qint64 serie, qint64 numero)
{
    return QStringLiteral("NOTA FISCAL ELETRONICA SERIE %1 NUMERO %2")
        .arg(QString::number(serie).rightJustified(3, QLatin1Char('0')),
             QString::number(numero).rightJustified(9, QLatin1Char('0')));
}

// The left join keeps notes without a receivable, whose R.CHAVE is then Null. A note can meet two
// derived rows, one with its issuer and one with none; grouping by issuer, series and number folds
// them into one row, and the outer MAX yields 1 as soon as one of them matched.
QList<NotaVerificada> VerificaNotas(core::Conexao& cx, const QStringList& naturezasExcluidas)
{
    // The receivables' note keys are read once, as a keyed derived table (the
    // receivables have no index on the description), joined to every note.
    QString sql = QStringLiteral(
        "SELECT N.NFE_EMITENTE, N.NFE_SERIE, N.NFE_NUMERO, MAX(N.NFE_NATUOPER), MAX(N.NFE_TOTALNOTA), "
        "MAX(R.CHAVE IS NOT NULL) FROM NOTA_FISCAL_ELETRONICA N "
        "LEFT JOIN (SELECT COR_DESC AS CHAVE, COALESCE(COR_EMI, '') AS EMI FROM CONTAS_RECEBER "
        "WHERE COR_DESC LIKE 'NOTA FISCAL ELETRONICA SERIE %' GROUP BY COR_DESC, COALESCE(COR_EMI, '')) R "
        "ON R.CHAVE = CONCAT('NOTA FISCAL ELETRONICA SERIE ', LPAD(N.NFE_SERIE, 3, '0'), ' NUMERO ', "
        "LPAD(N.NFE_NUMERO, 9, '0')) AND (R.EMI = '' OR R.EMI = N.NFE_EMITENTE) "
        "WHERE N.NFE_SITUACAO LIKE BINARY 'AUTORIZADO'");
    QVariantList valores;
    for (const QString& n : naturezasExcluidas) {
        // Without COALESCE a Null nature would compare as Null and the note would vanish as soon
        // as one nature was excluded. Treated as '', it drops out when the empty nature itself is
        // in the list.
        sql += QStringLiteral(" AND COALESCE(N.NFE_NATUOPER, '') <> ?");
        valores << n;
    }
    sql += QStringLiteral(" GROUP BY N.NFE_EMITENTE, N.NFE_SERIE, N.NFE_NUMERO "
                          "ORDER BY N.NFE_NUMERO, N.NFE_SERIE, N.NFE_EMITENTE");
    QList<NotaVerificada> notas;
    for (core::Registros r = cx.consulta(sql, valores); !r.eof(); r.proximo()) {
        NotaVerificada n;
        n.emitente = r.texto(0);
        n.serie = r.campo(1).toLongLong();
        n.numero = r.campo(2).toLongLong();
        n.natureza = r.texto(3);
        n.total = r.campo(4).toDouble();
        n.temReceber = r.campo(5).toLongLong() != 0;
        notas << n;
    }
    return notas;
}

// Starts a receivable as open: status "N", zero payment date and zero settlement amounts, with the
// given day as launch and entry date. ColunasDosReceberDaNota takes the names from this list and
// LinhasDosReceberDaNota the values, so a column added here reaches both in the same position.
QList<std::pair<QString, QVariant>> ColunasComunsDasNotas(const QDate& hoje)
{
    const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
    const QString zero = QStringLiteral("0.00");
    return {
        {QStringLiteral("COR_LOJA"), QStringLiteral("1")},
        {QStringLiteral("COR_DATLANC_BOL"), QStringLiteral("0000-00-00")},
        {QStringLiteral("COR_PAG"), QStringLiteral("0000-00-00")},
        {QStringLiteral("COR_VALLIQ"), zero},
        {QStringLiteral("COR_TARIFA"), zero},
        {QStringLiteral("COR_QTD_RES"), zero},
        {QStringLiteral("COR_DESCONTO"), zero},
        {QStringLiteral("COR_ACRESC"), zero},
        {QStringLiteral("COR_OBS"), QStringLiteral("")},
        {QStringLiteral("COR_LOG"), QStringLiteral("")},
        {QStringLiteral("COR_DOCT"), QStringLiteral("")},
        {QStringLiteral("COR_FORMA_PAG"), QStringLiteral("")},
        {QStringLiteral("COR_IMPORT"), QStringLiteral("N")},
        {QStringLiteral("COR_DATDOC"), QStringLiteral("0000-00-00 00:00:00")},
        {QStringLiteral("COR_STATUS"), QStringLiteral("N")},
        {QStringLiteral("COR_DATLANC"), dia},
        {QStringLiteral("COR_DTENTRADA"), dia},
    };
}

// A missing header ends the read before the other queries. A header without items or installments
// still gives a note, with those lists empty.
std::optional<NotaParaGerar> LeNotaParaGerar(core::Conexao& cx, const QString& emitente, qint64 serie, qint64 numero)
{
    core::Registros h = cx.consulta(QStringLiteral("SELECT NFE_DESTINATARIO, NFE_TOTALNOTA FROM NOTA_FISCAL_ELETRONICA "
                                                   "WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? AND NFE_NUMERO = ?"),
                                    {emitente, serie, numero});
    if (h.eof())
        return std::nullopt;
    NotaParaGerar n;
    n.emitente = emitente;
    n.serie = serie;
    n.numero = numero;
    n.destinatario = h.texto(0);
    n.total = h.campo(1).toDouble();
    const QString codigo = CodigoDaNota(serie, numero);
    // The cast orders item "10" after item "2"; the text itself then settles items of equal
    // number.
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT ITEMNFE_CFOP FROM ITEM_NFE WHERE ITEMNFE_COD = ? "
                                                        "ORDER BY CAST(ITEMNFE_ITEM AS UNSIGNED), ITEMNFE_ITEM"),
                                         {codigo});
         !r.eof(); r.proximo())
        n.cfops << r.texto(0);
    // Orders by the number after the last "/", so "1234/10" follows "1234/2", which plain text
    // order would reverse.
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT DUP_NUMERO, DUP_VENC, DUP_VALOR FROM DUPLICATA_NFE WHERE DUP_NFE = ? "
                            "ORDER BY CAST(SUBSTRING_INDEX(DUP_NUMERO, '/', -1) AS UNSIGNED), DUP_NUMERO"),
             {codigo});
         !r.eof(); r.proximo())
        n.parcelas << ParcelaDaNota {r.texto(0), r.texto(1), r.campo(2).toDouble()};
    return n;
}

// The comparison is on the exact text: for "5102", "", "5405" the empty one is passed over and
// "5405" is returned.
std::optional<QString> CfopNaoAceito(const QStringList& cfops)
{
    static const QStringList aceitos {QStringLiteral("5102"), QStringLiteral("6102"), QStringLiteral("5124"),
                                      QStringLiteral("6124")};
    for (const QString& c : cfops)
        if (!c.isEmpty() && !aceitos.contains(c))
            return c;
    return std::nullopt;
}

// The date handed to ColunasComunsDasNotas is arbitrary, since the names alone are used. The
// twelve columns appended here follow the order in which LinhasDosReceberDaNota appends its
// values: issuer to COR_VALOR first, then the part that differs per installment.
QStringList ColunasDosReceberDaNota()
{
    QStringList l;
    for (const auto& c : ColunasComunsDasNotas(QDate(2000, 1, 1)))
        l << c.first;
    l << QStringLiteral("COR_EMI") << QStringLiteral("COR_CLI") << QStringLiteral("COR_DESC")
      << QStringLiteral("COR_VALOR") << QStringLiteral("COR_MES") << QStringLiteral("COR_VENC")
      << QStringLiteral("COR_NF") << QStringLiteral("COR_NPARCELA") << QStringLiteral("COR_PARCELA")
      << QStringLiteral("COR_DOCUMENTO") << QStringLiteral("COR_VARPAC") << QStringLiteral("COR_FISCAL");
    return l;
}

QList<QVariantList> LinhasDosReceberDaNota(const NotaParaGerar& nota, const QDate& hoje)
{
    // This prefix is copied into each row, so COR_VALOR holds the note's total on all of them,
    // while COR_VARPAC holds the amount of the single installment.
    QVariantList comuns;
    for (const auto& c : ColunasComunsDasNotas(hoje))
        comuns << c.second;
    bool numero = false;
    const qint64 cliente = nota.destinatario.trimmed().toLongLong(&numero);
    // A recipient that is no customer code is stored as none (COR_CLI is a number).
    comuns << nota.emitente << (numero ? QVariant(cliente) : QVariant()) << DescricaoDaNota(nota.serie, nota.numero)
           << duasCasasNotas(nota.total);
    const QString dia = hoje.toString(QStringLiteral("yyyy-MM-dd"));
    const QString codigo = CodigoDaNota(nota.serie, nota.numero);
    QList<QVariantList> linhas;
    // A note without installments becomes a single installment 1 of 1 for the whole total: note
    // 1234 gets the document "1234/1" and the month of the given day.
    if (nota.parcelas.isEmpty()) {
        QVariantList l = comuns;
        l << hoje.toString(QStringLiteral("MM/yy")) << dia << codigo << QStringLiteral("1") << QStringLiteral("1")
          << QString::number(nota.numero) + QStringLiteral("/1") << duasCasasNotas(nota.total) << QStringLiteral("S");
        linhas << l;
        return linhas;
    }
    for (const ParcelaDaNota& p : nota.parcelas) {
        QVariantList l = comuns;
        // The month is cut from DD/MM/YYYY by position: "15/03/2024" gives "03/24". The
        // installment is what follows the first "/" of its number, so "1234/2" gives "2" and a
        // number without a slash gives an empty text.
        l << p.vencimento.mid(3, 2) + QLatin1Char('/') + p.vencimento.right(2) << dia << codigo
          << QString::number(nota.parcelas.size()) << p.numero.section(QLatin1Char('/'), 1, -1) << p.numero
          << duasCasasNotas(p.valor) << QStringLiteral("S");
        linhas << l;
    }
    return linhas;
}

// Does not look for receivables the note may already have; the caller rules that out beforehand,
// for instance with temReceber from VerificaNotas.
qint64 GravaReceberDaNota(core::Conexao& cx, const NotaParaGerar& nota, const QDate& hoje)
{
    qint64 n = 0;
    const QList<QVariantList> linhas = LinhasDosReceberDaNota(nota, hoje);
    core::EmTransacao(cx, [&](core::Transacao& tx) {
        // The count is assigned, not added up, so it reflects the last run of this body.
        n = core::InsereVarios(cx, TABELA_NOTAS_RECEBER, ColunasDosReceberDaNota(), linhas);
        tx.commit();
    });
    return n;
}

} // namespace finance::receivables

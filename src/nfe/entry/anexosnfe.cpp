/*
 * Reads, orders, checks and writes the instalments and coupons stored beside an electronic
 * invoice. Changes to a note already stored are meant to go through EscreveNaNotaGravada, which
 * locks and checks the header and then calls back the code that writes the rows. The write
 * functions open no transaction of their own and rely on the caller's. Texts from the screen are
 * parsed leniently for amounts, where unreadable means zero, and strictly for dates and whole
 * numbers, where it means no value. The ordering, checking and cell functions touch no database.
 */
#include "anexosnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/inserevarios.h"
#include "core/registros.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

namespace nfe::entry {

EscritaNotaGravada EscreveNaNotaGravada(core::Conexao& cx, const IdentidadeNFe& nota,
                                        const std::function<void()>& escreve)
{
    // A write the server ends for a deadlock or a lock wait runs again whole,
    // from the check of the stored note on.
    EscritaNotaGravada resultado = EscritaNotaGravada::Alterada;
    core::EmTransacao(cx, [&](core::Transacao& tx) {
        // The lock on the header row lasts until the transaction ends, so the note cannot be
        // transmitted or saved elsewhere between this check and the writes. The date is formatted
        // to a fixed text because it is compared with carimbo as text.
        const core::Registros atual = cx.consulta(
            QStringLiteral("SELECT NFE_STATUS, DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') FROM NOTA_FISCAL_ELETRONICA "
                           "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ? FOR UPDATE"),
            {nota.serie, nota.numero, nota.emitente});
        // No row means the note was removed or its key changed since it was loaded. The order of
        // the tests matters: a transmitted note whose stamp also differs is reported as
        // Transmitida.
        if (atual.eof())
            resultado = EscritaNotaGravada::Alterada;
        else if (atual.texto(0) == QLatin1String("S"))
            resultado = EscritaNotaGravada::Transmitida;
        else if (atual.texto(1) != nota.carimbo)
            resultado = EscritaNotaGravada::Alterada;
        else {
            // The callback takes no connection, so it has to write through the same cx to be part
            // of this transaction. Only this branch commits.
            escreve();
            tx.commit();
            resultado = EscritaNotaGravada::Escrita;
        }
    });
    return resultado;
}

std::optional<QDate> LeVencimento(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    // The pattern checks only the shape: 31/02/2024 passes it and is refused here as no real day.
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<long long> LeInteiro(const QString& texto)
{
    // Fifteen digits always fit a long long, so the conversion below cannot overflow. An empty
    // text, a sign or a separator does not match.
    static const QRegularExpression forma(QStringLiteral("^\\d{1,15}$"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

namespace {

// dd/mm/yyyy compared by year, month and day, as the stored text is.
QString chaveData(const QString& venc)
{
    // 05/03/2024 becomes 20240305, which sorts by date when compared as text.
    return venc.right(4) + venc.mid(venc.size() - 7, 2) + venc.left(2);
}

} // namespace

CargaDuplicatas OrdenaDuplicatas(const QVector<DuplicataNFe>& linhas, int casas)
{
    CargaDuplicatas c;
    c.linhas = linhas;
    // The sort is stable, so instalments due on the same day keep the order they came in.
    std::stable_sort(c.linhas.begin(), c.linhas.end(), [](const DuplicataNFe& a, const DuplicataNFe& b) {
        return chaveData(a.vencimento) < chaveData(b.vencimento);
    });
    core::Decimal total;
    for (DuplicataNFe& d : c.linhas) {
        // An unreadable value becomes zero and is also shown as zero. The total adds the full
        // values, not the ones shortened to casas decimals for display.
        const core::Decimal v = core::LeNumeroTelaOuSql(d.valor).value_or(core::Decimal());
        d.valor = v.formata(casas);
        total += v;
    }
    c.total = total.formata(2);
    return c;
}

QVector<DuplicataNFe> DuplicatasGravadas(core::Conexao& cx, const QString& codigoNota, const QString& emitente)
{
    // The query sets no order; OrdenaDuplicatas puts the rows in due-date order.
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT DUP_NUMERO, DUP_VENC, DUP_VALOR FROM DUPLICATA_NFE "
                       "WHERE DUP_NFE = ? AND DUP_EMITENTE = ?"),
        {codigoNota, emitente});
    QVector<DuplicataNFe> linhas;
    for (; !r.eof(); r.proximo()) {
        // Three decimals match what RegravaDuplicatas stores, so a value read and written back
        // stays the same.
        const core::Decimal v = core::NumeroDoValor(r.campo(2)).value_or(core::Decimal());
        linhas.append({r.texto(0), r.texto(1), v.textoExato(3)});
    }
    return linhas;
}

void ApagaDuplicatas(core::Conexao& cx, const QString& codigoNota, const QString& emitente)
{
    cx.executa(QStringLiteral("DELETE FROM DUPLICATA_NFE WHERE DUP_NFE = ? AND DUP_EMITENTE = ?"),
               {codigoNota, emitente});
}

namespace {

QString valorSql(const QString& tela, int casas)
{
    // Unreadable or empty text is stored as zero. The value is rounded first, so 10.126 with two
    // decimals is written as 10.13.
    return core::LeNumeroTelaOuSql(tela).value_or(core::Decimal()).arredonda(casas).paraSql(casas);
}

} // namespace

void RegravaDuplicatas(core::Conexao& cx, const QString& codigoNota, const QString& emitente,
                       const QVector<DuplicataNFe>& linhas)
{
    // The delete and the insert belong in one transaction of the caller; otherwise a failed insert
    // would leave the note with no instalments.
    ApagaDuplicatas(cx, codigoNota, emitente);
    QList<QVariantList> valores;
    for (const DuplicataNFe& d : linhas)
        valores << QVariantList {codigoNota, d.numero, emitente, d.vencimento, valorSql(d.valor, 3)};
    // An empty list only clears the stored rows, since there is nothing to insert.
    if (!valores.isEmpty())
        core::InsereVarios(cx, QStringLiteral("DUPLICATA_NFE"),
                           {"DUP_NFE", "DUP_NUMERO", "DUP_EMITENTE", "DUP_VENC", "DUP_VALOR"}, valores);
}

void GravaDuplicata(core::Conexao& cx, const QString& codigoNota, const QString& emitente, const DuplicataNFe& d,
                    int casas)
{
    // The order of this key follows the question marks of the SELECT, the end of the UPDATE and
    // the first three columns of the INSERT, so all of them change together.
    const QVariantList chave {codigoNota, d.numero, emitente};
    const QString valor = valorSql(d.valor, casas);
    // Locking the row found keeps it in place until the caller's transaction ends, so the UPDATE
    // still meets it.
    if (!cx.consulta(QStringLiteral("SELECT 1 FROM DUPLICATA_NFE WHERE DUP_NFE = ? AND DUP_NUMERO = ? "
                                    "AND DUP_EMITENTE = ? FOR UPDATE"),
                     chave)
             .eof())
        cx.executa(QStringLiteral("UPDATE DUPLICATA_NFE SET DUP_VENC = ?, DUP_VALOR = ? WHERE DUP_NFE = ? "
                                  "AND DUP_NUMERO = ? AND DUP_EMITENTE = ?"),
                   QVariantList {d.vencimento, valor} + chave);
    else
        cx.executa(QStringLiteral("INSERT INTO DUPLICATA_NFE (DUP_NFE, DUP_NUMERO, DUP_EMITENTE, DUP_VENC, DUP_VALOR) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   chave + QVariantList {d.vencimento, valor});
}

QVector<CupomNFe> OrdenaCupons(QVector<CupomNFe> cupons)
{
    // The numbers are compared as texts, which gives number order because VerificaCupom pads them.
    // 001/000009, 002/000005 and 002/000001 come out as 002/000001, 002/000005, 001/000009.
    std::stable_sort(cupons.begin(), cupons.end(), [](const CupomNFe& a, const CupomNFe& b) {
        if (a.ecf != b.ecf)
            return a.ecf > b.ecf;
        return a.cupom < b.cupom;
    });
    return cupons;
}

QVector<CupomNFe> CuponsGravados(core::Conexao& cx, const QString& codigoNota, const QString& emitente)
{
    // The columns are read in the order of the CupomNFe members: model, ECF, coupon.
    core::Registros r = cx.consulta(QStringLiteral("SELECT CUP_MODELO, CUP_NUMECF, CUP_CODIGO FROM CUPOM_NFE "
                                                   "WHERE NFE_CODIGO = ? AND NFE_EMI = ?"),
                                    {codigoNota, emitente});
    QVector<CupomNFe> cupons;
    for (; !r.eof(); r.proximo())
        cupons.append({r.texto(0), r.texto(1), r.texto(2)});
    return cupons;
}

std::optional<QString> ModeloDoCupomGravado(core::Conexao& cx, const QString& codigoNota, const QString& emitente,
                                            const QString& ecf, const QString& cupom)
{
    const core::Registros r = cx.consulta(QStringLiteral("SELECT CUP_MODELO FROM CUPOM_NFE WHERE NFE_CODIGO = ? "
                                                         "AND CUP_NUMECF = ? AND CUP_CODIGO = ? AND NFE_EMI = ?"),
                                          {codigoNota, ecf, cupom, emitente});
    // No value means the coupon is not stored, which differs from a stored coupon whose model is
    // empty.
    if (r.eof())
        return std::nullopt;
    return r.texto(0);
}

void GravaCupom(core::Conexao& cx, const QString& codigoNota, const QString& emitente, const CupomNFe& c)
{
    // The model is not part of the key, so saving the same ECF and coupon with another model
    // changes the row instead of adding a second one.
    const QVariantList chave {codigoNota, c.cupom, c.ecf, emitente};
    if (!cx.consulta(QStringLiteral("SELECT 1 FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND CUP_CODIGO = ? "
                                    "AND CUP_NUMECF = ? AND NFE_EMI = ? FOR UPDATE"),
                     chave)
             .eof())
        cx.executa(QStringLiteral("UPDATE CUPOM_NFE SET CUP_MODELO = ? WHERE NFE_CODIGO = ? AND CUP_CODIGO = ? "
                                  "AND CUP_NUMECF = ? AND NFE_EMI = ?"),
                   QVariantList {c.modelo} + chave);
    else
        cx.executa(QStringLiteral("INSERT INTO CUPOM_NFE (NFE_CODIGO, CUP_MODELO, CUP_NUMECF, CUP_CODIGO, NFE_EMI) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {codigoNota, c.modelo, c.ecf, c.cupom, emitente});
}

void ApagaCupom(core::Conexao& cx, const QString& codigoNota, const QString& emitente, const QString& ecf,
                const QString& cupom)
{
    // The statement binds the coupon before the ECF, the reverse of the parameter order; both are
    // texts, so a swap would compile and match the wrong rows.
    cx.executa(QStringLiteral("DELETE FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND CUP_CODIGO = ? AND CUP_NUMECF = ? "
                              "AND NFE_EMI = ?"),
               {codigoNota, cupom, ecf, emitente});
}

std::optional<QString> VerificaCupom(const QString& modelo, QString& ecf, QString& cupom)
{
    if (modelo.isEmpty())
        return QStringLiteral("O MODELO do cupom não foi selecionado, verifique");
    if (modelo != QLatin1String("2B") && modelo != QLatin1String("2C") && modelo != QLatin1String("2D"))
        return QStringLiteral("O MODELO do cupom não é valido, verifique");
    // The NF-e carries the ECF order number in 3 digits and the coupon's in 6:
    // a longer number could not be told apart again once joined.
    const auto numero = [](const QString& texto, int digitos) -> std::optional<QString> {
        // Three results: no value for text that is not a number, an empty text for one too long,
        // else the padded digits. Leading zeros go before the length is checked, so with 3 digits
        // 0007 gives 007 and 1234 gives the empty text.
        const std::optional<long long> n = LeInteiro(texto);
        if (!n)
            return std::nullopt;
        QString t = QString::number(*n);
        if (t.size() > digitos)
            return QString();
        return t.rightJustified(digitos, u'0');
    };
    const std::optional<QString> e = numero(ecf, 3);
    if (!e)
        return QStringLiteral("O número do ECF não é numérico, verifique");
    if (e->isEmpty())
        return QStringLiteral("O número do ECF tem no máximo 3 dígitos, verifique");
    // Written back before the coupon is checked, so a failure further down leaves ecf already
    // padded.
    ecf = *e;
    const std::optional<QString> c = numero(cupom, 6);
    if (!c)
        return QStringLiteral("O número do CUPOM não é numérico, verifique");
    if (c->isEmpty())
        return QStringLiteral("O número do CUPOM tem no máximo 6 dígitos, verifique");
    cupom = *c;
    return std::nullopt;
}

QVector<QPair<QString, QString>> CelulasComplementoCupom(const QString& regime, bool usaOutros)
{
    const QString zero = QStringLiteral("0,00");
    QString cst, aliquota, credito, motivo;
    // In this regime usaOutros empties the rate, credit and reason cells; without it the rate and
    // credit are 0,00 and a reason is filled in.
    if (regime == QLatin1String("3")) {
        cst = usaOutros ? QStringLiteral("90 - Outras") : QStringLiteral("40 - Isenta");
        aliquota = credito = usaOutros ? QString() : zero;
        motivo = usaOutros ? QString() : QStringLiteral("9 - Outros");
    } else if (regime == QLatin1String("1")) {
        // Here usaOutros changes only the code, which has three digits; the rate and credit stay
        // 0,00 and the reason stays empty.
        cst = usaOutros ? QStringLiteral("900 - Outros") : QStringLiteral("400 - Não tributada");
        aliquota = credito = zero;
    } else {
        // An empty list tells the caller that there are no cells to fill.
        return {};
    }
    // Each pair is a cell title and its text. The titles serve as keys, so they must keep the
    // spelling used by whoever looks the cells up.
    return {{"CST", cst},
            {"ALIQUOTA APLICAVEL", aliquota},
            {"CREDITO ICMS", credito},
            {QStringLiteral("MOTIVO DESONERAÇÃO"), motivo},
            {"MODAL. ICMS", {}},
            {"RED. BC ICMS", zero},
            {"ALIQ. ICMS", zero},
            {"BC ICMS", zero},
            {"VAL. ICMS", zero},
            {"BC ICMS ST RETIDO", zero},
            {"ICMS ST RETIDO", zero},
            {"MODAL. ICMS ST", {}},
            {"RED. BC ICMS ST", zero},
            {"MARG. VALOR ADIC", zero},
            {"ALIQ. ICMS ST", zero},
            {"BC ICMS ST", zero},
            {"VAL. ICMS ST", zero}};
}

} // namespace nfe::entry

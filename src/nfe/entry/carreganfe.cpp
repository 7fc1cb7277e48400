/*
 * Reads a stored note into a NotaGravadaNFe and deletes stored notes. The full read starts with
 * the header, because the items need the issuer stored there and the transport part needs its
 * volume, carrier and plate fields; addresses, items, weapon codes, transport and instalments are
 * then added to the same structure. Weapon codes go into item rows that must already exist. Copy
 * mode changes only how the items are read: their total, CFOP and CST. The delete is independent
 * of the read and runs in a transaction of its own.
 */
#include "carreganfe.h"

#include "codigosnfe.h"
#include "gravacaonfe.h"
#include "numeracaonfe.h"
#include "tributosnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/registros.h"
#include "taxation/catalogos.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace nfe::entry {
namespace {

// A number formatted with leading zeros ("000"); a text that is no whole
// number stays as it is.
QString comZeros(const QString& texto, int largura)
{
    // Blanks around a number are dropped before padding: " 7 " at width 3 gives "007". A number
    // wider than the width is not cut, and an empty text comes back empty.
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0')) : texto;
}

QString normalizado(const QString& valor, int casas)
{
    QString t = valor;
    return NormalizaValorNFe(t, casas);
}

// An amount as a decimal: screen or SQL form; nothing when it is no number.
std::optional<core::Decimal> numero(const QString& texto)
{
    QString t = texto;
    // Not a number: the normal form is "0,00", never ten decimals.
    if (NormalizaValorNFe(t, 10) == QLatin1String("0,00"))
        return std::nullopt;
    return core::Decimal::le(t);
}

// A text that is no number gives false just as zero does, so callers treat both as "not filled
// in".
bool numeroDiferenteDeZero(const QString& texto)
{
    const auto n = numero(texto);
    return n && !n->ehZero();
}

// The i-th value (from 0) of a list whose values are each followed by "|".
QString valorDaLista(const QString& lista, int i)
{
    // "10|5|" splits into "10", "5" and a final empty part, so indexes 0 and 1 give values and
    // index 2 gives the empty text. An index past the end is allowed as well, which lets lists of
    // different lengths be read side by side.
    const QStringList partes = lista.split(QLatin1Char('|'));
    // The text after the last "|" is no value of the list.
    return i < partes.size() - 1 ? partes[i] : QString();
}

QString primeirosTres(const QString& texto) { return texto.left(3).trimmed(); }

// Fills the cells of one item row by column caption. Tabs are removed from each text on the way
// in, so no cell written through here contains one. It holds a reference to the item list and must
// not outlive it.
struct Celulas {
    ItensNFe& itens;
    int item;
    void poe(const char16_t* titulo, const QString& texto)
    {
        QString t = texto;
        t.remove(QLatin1Char('\t'));
        itens.setCelula(item, QString::fromUtf16(titulo), t);
    }
};

} // namespace

bool LeReferenciasNFe(core::Conexao& cx, qint64 serie, qint64 numero, const QString& emitente,
                      MatrizTexto& referenciadas, MatrizTexto& produtorNotas)
{
    const QVariantList chave {QString::number(serie), QString::number(numero), emitente};
    bool cortadas = false;
    int linha = 0;
    // Claims the next row of referenciadas, shared by the paper notes and both kinds of key, so
    // the limit applies to the three together. When the rows are used up it leaves linha alone and
    // records that something was left out. Rows run from 1 to 100, which is what an array of 101
    // rows can take with row 0 unused.
    const auto cabe = [&]() {
        if (linha < MaximoReferenciasNFe) {
            ++linha;
            return true;
        }
        cortadas = true;
        return false;
    };
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT VINC_NF_CODIGO_UF, VINC_NF_AAMM, VINC_NF_CNPJ, VINC_NF_SERIE_NF, VINC_NF_NUMERO_NF "
                       "FROM NOTA_FISCAL_NF_VINCULADAS WHERE VINC_NF_SERIE = ? AND VINC_NF_NUMERO = ? "
                       "AND VINC_NF_EMITENTE = ?"),
        chave);
    // eof() has to be tested before cabe(): cabe() uses up a row, or reports a cut, and may do so
    // only when there is a record to store. With exactly 100 records the loop ends at eof() and
    // nothing is reported as cut.
    for (; !r.eof() && cabe(); r.proximo()) {
        MatrizTexto& m = referenciadas;
        m.setCelula(0, linha, QStringLiteral("Nota Fiscal"));
        m.setCelula(2, linha, SiglaUF(r.texto(0)));
        m.setCelula(3, linha, r.texto(1));
        m.setCelula(4, linha, r.texto(2));
        m.setCelula(5, linha, QStringLiteral("01"));
        m.setCelula(6, linha, comZeros(r.texto(3), 3));
        m.setCelula(7, linha, comZeros(r.texto(4), 9));
    }
    const struct {
        const char* tabela;
        const char* prefixo;
        const char* tipo;
    } chaves[] = {{"NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "VINC_NFE_", "NF-e"},
                  {"NOTA_FISCAL_CHAVES_CTE_VINCULADAS", "VINC_CTE_", "CT-e"}};
    // The two key tables differ only in table name and column prefix, which cannot be bound as
    // parameters and so come from the constants above; the note's identity is still bound. Keys
    // continue on the row after the last paper note.
    for (const auto& k : chaves) {
        const QString p = QString::fromLatin1(k.prefixo);
        core::Registros c = cx.consulta(QStringLiteral("SELECT %2CHAVE FROM %1 WHERE %2SERIE = ? AND %2NUMERO = ? "
                                                       "AND %2EMITENTE = ?")
                                            .arg(QString::fromLatin1(k.tabela), p),
                                        chave);
        // If the earlier lists filled the array, the first record here makes cabe() fail, which
        // marks the cut and ends the loop without touching the last row.
        for (; !c.eof() && cabe(); c.proximo()) {
            referenciadas.setCelula(0, linha, QString::fromLatin1(k.tipo));
            referenciadas.setCelula(1, linha, c.texto(0));
        }
    }

    core::Registros p = cx.consulta(
        QStringLiteral("SELECT VINC_NFP_CODIGO_UF, VINC_NFP_AAMM, VINC_NFP_CNPJCPF, VINC_NFP_IE, VINC_NFP_MODELO, "
                       "VINC_NFP_NUMERO_NFP, VINC_NFP_SERIE_NFP FROM NOTA_FISCAL_NFP_VINCULADAS "
                       "WHERE VINC_NFP_SERIE = ? AND VINC_NFP_NUMERO = ? AND VINC_NFP_EMITENTE = ?"),
        chave);
    int produtor = 0;
    for (; !p.eof(); p.proximo()) {
        // The producer notes have their own counter and limit. The test comes before the
        // increment, so the 101st record sets the flag and is never written outside the array.
        if (produtor == MaximoReferenciasNFe) {
            cortadas = true;
            break;
        }
        ++produtor;
        MatrizTexto& m = produtorNotas;
        m.setCelula(0, produtor, SiglaUF(p.texto(0)));
        // Columns 1 to 4 have the same position in the query and in the array; changing the order
        // of the SELECT list would move them silently.
        for (int c = 1; c <= 4; ++c)
            m.setCelula(c, produtor, p.texto(c));
        m.setCelula(5, produtor, comZeros(p.texto(5), 9));
        m.setCelula(6, produtor, comZeros(p.texto(6), 3));
    }
    return cortadas;
}

namespace {

void leEnderecos(core::Conexao& cx, NotaGravadaNFe& nota, const QVariantList& chave)
{
    // Row 1 holds the pickup address and row 2 the delivery address. A place without a record
    // leaves its row empty and does not stop the reading of the other.
    for (int lugar = 1; lugar <= 2; ++lugar) {
        const QString prefixo = lugar == 1 ? QStringLiteral("RETIRADA_") : QStringLiteral("ENTREGA_");
        const QString tabela = lugar == 1 ? QStringLiteral("NOTA_FISCAL_ELETRONICA_RETIRADA")
                                          : QStringLiteral("NOTA_FISCAL_ELETRONICA_ENTREGA");
        core::Registros l = cx.consulta(
            QStringLiteral("SELECT %2CNPJCPF, %2ENDERECO, %2NUMERO, %2COMPLEMENTO, %2BAIRRO, %2UF, %2CIDADE, "
                           "%2COD_CIDADE FROM %1 WHERE %2SERIE_NFE = ? AND %2NUMERO_NFE = ? AND %2EMITENTE_NFE = ? "
                           "LIMIT 1")
                .arg(tabela, prefixo),
            chave);
        if (l.eof())
            continue;
        MatrizTexto& m = nota.enderecos;
        const QString documento = l.texto(0);
        // The kind of document is told from the length of its punctuated form: 18 characters for a
        // CNPJ, 14 for a CPF. Any other length leaves the cell empty, while the document itself is
        // still copied to column 2.
        m.setCelula(1, lugar,
                    documento.size() == 18   ? QStringLiteral("CNPJ")
                        : documento.size() == 14 ? QStringLiteral("CPF")
                                                 : QString());
        for (int c = 0; c <= 5; ++c)
            m.setCelula(c + 2, lugar, l.texto(c));
        const QString cidade = l.texto(6);
        const QString codigo = l.texto(7);
        // City and code form one text, "name - code", and only when both are stored; half a pair
        // gives an empty cell.
        m.setCelula(8, lugar,
                    !cidade.isEmpty() && !codigo.isEmpty() ? cidade + QStringLiteral(" - ") + codigo : QString());
    }
}

void leItens(core::Conexao& cx, NotaGravadaNFe& nota, const QString& codigo, const QString& emitente,
             const QString& cstPadrao, LeituraNFe modo, int casas)
{
    core::Registros r = cx.consulta(QStringLiteral("SELECT * FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ?"),
                                    {codigo, emitente});
    struct Linha {
        qint64 ordem;
        int lida;
    };
    QVector<Linha> ordem;
    // The item numbers are read as text, so they are converted before sorting: "10" then follows
    // "2". Only the number and the original position are sorted, and the reader is placed on each
    // record again afterwards. The stable sort keeps items with equal numbers in the order in
    // which they were read.
    for (int i = 0; i < r.quantidade(); ++i) {
        r.posiciona(i);
        // An item number that is no number sorts as 0.
        ordem.append({r.texto(QStringLiteral("ITEMNFE_ITEM")).trimmed().toLongLong(), i});
    }
    std::stable_sort(ordem.begin(), ordem.end(), [](const Linha& a, const Linha& b) { return a.ordem < b.ordem; });

    // Queried once for each item, to supply the description, NCM and CST that the item itself
    // lacks. A product no longer registered gives empty texts, so the item is still loaded.
    const auto produto = [&cx](const QString& codigoProduto) {
        return cx.consulta(QStringLiteral("SELECT PROD_NOME, PROD_NCM, PROD_CST FROM PRODUTOS WHERE PROD_CODIGO = ? "
                                          "LIMIT 1"),
                           {codigoProduto});
    };
    for (const Linha& l : ordem) {
        r.posiciona(l.lida);
        const auto t = [&r](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
        // Unit value, total, ICMS amounts and the charges follow the caller's number of decimals;
        // the PIS, COFINS and ISSQN amounts and the approximate tax are brought to 2 through the
        // next helper. The IPI cells and the quantity are shown as stored.
        const auto n = [&](const char* coluna) { return normalizado(t(coluna), casas); };
        const auto dois = [&](const char* coluna) { return normalizado(t(coluna), 2); };
        Celulas c {nota.itens, nota.itens.adiciona()};
        const QString codigoProduto = t("ITEMNFE_PRODCOD");
        const core::Registros prod = produto(codigoProduto);
        const auto doProduto = [&prod](int coluna) { return prod.eof() ? QString() : prod.texto(coluna); };

        c.poe(u"ITEM", t("ITEMNFE_ITEM"));
        c.poe(u"CÓDIGO.", codigoProduto);
        c.poe(u"DESCRICAO", t("ITEMNFE_DESCRICAO").isEmpty() ? doProduto(0) : t("ITEMNFE_DESCRICAO"));
        const QString unitario = n("ITEMNFE_PRODVALUNI");
        c.poe(u"VAL.UNIT.", unitario);
        const QString quantidade = t("ITEMNFE_QTD");
        c.poe(u"QTD", quantidade);
        const QString total = t("ITEMNFE_PRODVALTOT");
        // A copy keeps a stored total only when it is a number other than zero. An edited note
        // keeps a stored zero too and works the total out only when the field is empty. The unit
        // value passed on is the one already normalised to casas decimals.
        c.poe(u"VAL.TOTAL", modo == LeituraNFe::Copia || total.isEmpty()
                                ? ValorTotalCopiadoNFe(total, unitario, quantidade, casas)
                                : normalizado(total, casas));
        c.poe(u"NÃO COMPÕE TOTAL", t("ITEMNFE_COMPOE"));
        if (modo == LeituraNFe::Copia) {
            QString digitos;
            // A copy keeps only the digits of the CFOP and pads them to four, so "5.102" becomes
            // "5102". An edited note shows the stored text untouched.
            for (QChar ch : t("ITEMNFE_CFOP"))
                if (ch.isDigit())
                    digitos += ch;
            c.poe(u"CFOP", digitos.isEmpty() ? QString() : comZeros(digitos, 4));
        } else {
            c.poe(u"CFOP", t("ITEMNFE_CFOP"));
        }
        const QString ncm = t("ITEMNFE_NCM");
        c.poe(u"NCM", ncm.isEmpty() ? doProduto(1) : ncm);
        // The CST comes from the first source that has one: the item, the firm's default, then the
        // product. The two fallbacks are cut to their first three characters and trimmed, so "00 -
        // x" gives "00" and "102 - x" gives "102"; the item's own text is not cut.
        QString cst = t("ITEMNFE_CST");
        if (cst.isEmpty())
            cst = primeirosTres(cstPadrao);
        if (cst.isEmpty())
            cst = primeirosTres(doProduto(2));
        if (modo == LeituraNFe::Copia)
            cst = TextoCstCopiado(cst);
        else if (ncm == QLatin1String("00"))
            cst.clear();
        c.poe(u"CST", cst);
        c.poe(u"ALIQUOTA APLICAVEL", n("ITEMNFE_ALIQUOTA_APLICAVEL"));
        c.poe(u"CREDITO ICMS", n("ITEMNFE_CREDITO_ICMS"));
        c.poe(u"MOTIVO DESONERAÇÃO", t("ITEMNFE_MOTIVO"));
        c.poe(u"MODAL. ICMS", t("ITEMNFE_MODALIDADE_ICMS"));
        c.poe(u"RED. BC ICMS", n("ITEMNFE_REDUCAO_BC_ICMS"));
        c.poe(u"ALIQ. ICMS", n("ITEMNFE_ALIQUOTA_ICMS"));
        c.poe(u"BC ICMS", n("ITEMNFE_BC_ICMS"));
        c.poe(u"VAL. ICMS", n("ITEMNFE_VALOR_ICMS"));
        c.poe(u"BC ICMS ST RETIDO", n("ITEMNFE_BC_ICMS_ST_RETIDO"));
        c.poe(u"ICMS ST RETIDO", n("ITEMNFE_ICMS_ST_RETIDO"));
        c.poe(u"MODAL. ICMS ST", t("ITEMNFE_MODALIDADE_ICMS_ST"));
        c.poe(u"RED. BC ICMS ST", n("ITEMNFE_REDUCAO_BC_ICMS_ST"));
        c.poe(u"MARG. VALOR ADIC", n("ITEMNFE_MARGEM_VALOR_ADIC"));
        c.poe(u"ALIQ. ICMS ST", n("ITEMNFE_ALIQUOTA_ICMS_ST"));
        c.poe(u"BC ICMS ST", n("ITEMNFE_BC_ICMS_ST"));
        c.poe(u"VAL. ICMS ST", n("ITEMNFE_VALOR_ICMS_ST"));
        c.poe(u"SEGURO", n("ITEMNFE_SEGURO"));
        c.poe(u"FRETE", n("ITEMNFE_FRETE"));
        c.poe(u"DESCONTO", n("ITEMNFE_DESCONTO"));
        c.poe(u"OUTRAS DESPESAS", n("ITEMNFE_DESPESAS"));
        c.poe(u"TIPO", t("ITEMNFE_TIPO"));
        c.poe(u"TRIB.", t("ITEMNFE_TRIB"));
        c.poe(u"CST IPI", t("ITEMNFE_CST_IPI"));
        c.poe(u"TIPO IPI", t("ITEMNFE_TIPO_IPI"));
        c.poe(u"BC IPI/QTD IPI", t("ITEMNFE_BC_QTD_IPI"));
        c.poe(u"ALIQ. IPI/VAL. UNI.", t("ITEMNFE_ALIQ_VAL_IPI"));
        c.poe(u"TOTAL IPI", t("ITEMNFE_TOT_IPI"));
        c.poe(u"CST PIS", t("ITEMNFE_CST_PIS"));
        c.poe(u"TIPO PIS", t("ITEMNFE_TIPO_PIS"));
        c.poe(u"BC PIS/QTD PIS", dois("ITEMNFE_BC_QTD_PIS"));
        c.poe(u"ALIQ. PIS/VAL. UNI.", dois("ITEMNFE_ALIQ_VAL_PIS"));
        c.poe(u"TOTAL PIS", dois("ITEMNFE_TOT_PIS"));
        c.poe(u"CST COFINS", t("ITEMNFE_CST_COFINS"));
        c.poe(u"TIPO COFINS", t("ITEMNFE_TIPO_COFINS"));
        c.poe(u"BC COFINS/QTD COFINS", dois("ITEMNFE_BC_QTD_COFINS"));
        c.poe(u"ALIQ. COFINS/VAL. UNI.", dois("ITEMNFE_ALIQ_VAL_COFINS"));
        c.poe(u"TOTAL COFINS", dois("ITEMNFE_TOT_COFINS"));
        c.poe(u"BC ISSQN", dois("ITEMNFE_BASECALC_ISSQN"));
        c.poe(u"ALIQ. ISSQN", dois("ITEMNFE_ALIQUOTA_ISSQN"));
        c.poe(u"TOTAL ISSQN", dois("ITEMNFE_TOTAL_ISSQN"));
        c.poe(u"MUNICIPIO ISSQN", t("ITEMNFE_MUNICIPIO_ISSQN"));
        c.poe(u"SERVICO ISSQN", t("ITEMNFE_SERVICO_ISSQN"));
        c.poe(u"ISS ISSQN", t("ITEMNFE_ISS_ISSQN"));
        c.poe(u"INCENTIVO ISSQN", t("ITEMNFE_INCENTIVO_ISSQN"));
        c.poe(u"VAL. APROX. TRIB.", dois("ITEMNFE_VAL_APROX_TRIB"));
        c.poe(u"INF.ADICIONAL", t("ITEMNFE_INFADPROD"));
        c.poe(u"CODIGO ANP", t("ITEMNFE_COD_ANP"));
        c.poe(u"UF COMBUSTIVEL", t("ITEMNFE_UF_COMBUSTIVEL"));
        c.poe(u"ZERA TRIB", t("ITEMNFE_ZERA_TRIB"));
    }
}

void leArmas(core::Conexao& cx, NotaGravadaNFe& nota, qint64 serie, qint64 numero, const QString& emitente)
{
    // Without items there is no row to receive a code, so the query is spared.
    if (nota.itens.vazio())
        return;
    // Both sides are compared without sign, so a note is matched whether its series and number are
    // stored as positive or negative.
    const core::Registros a = cx.consulta(
        QStringLiteral("SELECT ARM_ITEM, ARM_PROD, ARM_CODIGO_SERIE FROM NOTA_FISCAL_ELETRONICA_ARMAMENTO "
                       "WHERE ABS(ARM_SERIE_NFE) = ? AND ABS(ARM_NUMERO_NFE) = ? AND ARM_EMITENTE_NFE = ?"),
        {qAbs(serie), qAbs(numero), emitente});
    for (int i = 0; i < nota.itens.quantidade(); ++i) {
        const QString item = nota.itens.celula(i, QStringLiteral("ITEM"));
        const QString prod = nota.itens.celula(i, QStringLiteral("CÓDIGO."));
        // A record belongs to an item only when item number and product code both match as exact
        // text. The first match wins; later records for the same pair are ignored.
        for (const QVector<QVariant>& linha : a.linhas())
            if (core::NuloParaVazio(linha[0]) == item && core::NuloParaVazio(linha[1]) == prod) {
                QString s = core::NuloParaVazio(linha[2]);
                s.remove(QLatin1Char('\t'));
                nota.itens.setCelula(i, QStringLiteral("CODIGO ARMA"), s);
                break;
            }
    }
}

void leTransporte(core::Conexao& cx, NotaGravadaNFe& nota)
{
    const QString qtd = nota.campo(QStringLiteral("NFE_QTD"));
    // The position in this array is the column order of a volume, and the calls below rely on it:
    // quantity, kind, brand, numbering, gross weight, net weight.
    const QString listas[] = {qtd,
                              nota.campo(QStringLiteral("NFE_ESPECIE")),
                              nota.campo(QStringLiteral("NFE_MARCA")),
                              nota.campo(QStringLiteral("NFE_NUMEROITENS")),
                              nota.campo(QStringLiteral("NFE_PESOBRUTO")),
                              nota.campo(QStringLiteral("NFE_PESOLIQUIDO"))};
    // The quantity field alone decides the form and the number of volumes: "2|3|" means two. A
    // shorter list among the other five gives empty texts for the missing volumes, and values
    // beyond the count are not read.
    if (qtd.contains(QLatin1Char('|'))) {
        const int volumes = int(qtd.count(QLatin1Char('|')));
        for (int i = 0; i < volumes; ++i)
            nota.volumes.append({valorDaLista(listas[0], i), valorDaLista(listas[1], i), valorDaLista(listas[2], i),
                                 valorDaLista(listas[3], i), valorDaLista(listas[4], i), valorDaLista(listas[5], i)});
    } else if (!listas[1].isEmpty() || !listas[2].isEmpty() || !listas[3].isEmpty() || numeroDiferenteDeZero(listas[0])
               || numeroDiferenteDeZero(listas[4]) || numeroDiferenteDeZero(listas[5])) {
        // Without a separator the fields describe a single volume. It is added only if a text is
        // filled in or a number differs from zero, so a note saved with just zero quantity and
        // weights gets no volume row.
        nota.volumes.append({listas[0], listas[1], listas[2], listas[3], listas[4], listas[5]});
    }

    const QString transportadora = nota.campo(QStringLiteral("NFE_TRANS"));
    nota.transportadora = RazaoTransportadoraNFe(cx, transportadora);
    // The mark is built as plate, "-" and UF, the same form VeiculosAtivosNFe gives its vehicles;
    // the comparison is exact, so the two forms must change together.
    nota.veiculos = VeiculosAtivosNFe(cx, transportadora,
                                      nota.campo(QStringLiteral("NFE_PLACA")) + QLatin1Char('-')
                                          + nota.campo(QStringLiteral("NFE_UF_PLACA")));
}

} // namespace

std::optional<CodigoNotaNFe> LeCodigoNotaNFe(const QString& codigo)
{
    if (codigo.size() != 12)
        return std::nullopt;
    // Checked character by character against ASCII digits, which also keeps out signs and blanks
    // that a number conversion could accept. After this neither conversion below can fail or
    // overflow: three digits and nine digits, so "001000000042" gives 1 and 42.
    for (QChar c : codigo)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    return CodigoNotaNFe {codigo.left(3).toLongLong(), codigo.right(9).toLongLong()};
}

QString RazaoTransportadoraNFe(core::Conexao& cx, const QString& codigo)
{
    const core::Registros t =
        cx.consulta(QStringLiteral("SELECT trans_razao FROM TRANSPORTADORA WHERE trans_cod = ? LIMIT 1"), {codigo});
    return t.eof() ? QString() : t.texto(0).toUpper();
}

QVector<VeiculoNFe> VeiculosAtivosNFe(core::Conexao& cx, const QString& transportadora, const QString& marcado)
{
    QVector<VeiculoNFe> veiculos;
    core::Registros v = cx.consulta(QStringLiteral("SELECT veic_placa, veic_uf FROM TRANSPORTADORA_VEICULOS "
                                                   "WHERE veic_trans = ? AND veic_status = 'A'"),
                                    {transportadora});
    for (; !v.eof(); v.proximo()) {
        const QString veiculo = v.texto(0) + QLatin1Char('-') + v.texto(1);
        // A vehicle that is no longer active is not in the list, so a note that used one ends up
        // with no vehicle marked.
        veiculos.append({veiculo == marcado ? QStringLiteral("X") : QString(), veiculo});
    }
    return veiculos;
}

QString ValorTotalCopiadoNFe(const QString& total, const QString& unitario, const QString& quantidade, int casas)
{
    if (numeroDiferenteDeZero(total))
        return normalizado(total, casas);
    // A factor that is no number counts as zero, so the result is then zero rather than an error.
    // The product is rounded once, after the multiplication: 2,50 times 4 gives 10 whatever the
    // stored total lacked.
    const core::Decimal produtoValor =
        numero(unitario).value_or(core::Decimal()) * numero(quantidade).value_or(core::Decimal());
    return normalizado(produtoValor.arredonda(casas).formata(casas), casas);
}

std::optional<NotaGravadaNFe> LeCabecalhoGravadoNFe(core::Conexao& cx, qint64 serie, qint64 numero,
                                                    const QString& emitente)
{
    // The stamp is formatted by the server, so its text does not depend on how the driver
    // represents a date. It comes as an extra column next to those of the table.
    const core::Registros h = cx.consulta(QStringLiteral("SELECT *, DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') "
                                                         "AS KV_CARIMBO_NFE FROM NOTA_FISCAL_ELETRONICA "
                                                         "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ? "
                                                         "LIMIT 1"),
                                          {serie, numero, emitente});
    if (h.eof())
        return std::nullopt;
    NotaGravadaNFe nota;
    // Names are stored in upper case because campo() looks them up exactly; a lookup in lower case
    // would find nothing and return the empty text.
    for (int c = 0; c < h.colunas(); ++c)
        nota.cabecalho.insert(h.nomesColunas()[c].toUpper(), h.texto(c));
    nota.carimbo = CarimboNFe(h.campo(QStringLiteral("KV_CARIMBO_NFE")));
    // Dates and times in the forms the boxes take, whatever the driver gives.
    const QVariant saida = h.campo(QStringLiteral("NFE_DTSAIDAENTRADA"));
    // Only the first ten characters are kept, which drops a time of day after the date. The text
    // must then parse as a real date; something like "00/00/0000" becomes empty. The insert
    // replaces the raw value stored by the loop above, so it has to come after it.
    const QString dataSaida = saida.isNull() ? QString() : core::FormataDataBr(core::NuloParaVazio(saida)).left(10);
    nota.cabecalho.insert(QStringLiteral("NFE_DTSAIDAENTRADA"),
                          QDate::fromString(dataSaida, QStringLiteral("dd/MM/yyyy")).isValid() ? dataSaida : QString());
    const QVariant hora = h.campo(QStringLiteral("NFE_HORASAIDAENTRADA"));
    // Drivers may give the time as a QTime or as text. Only the QTime is formatted; a text is
    // taken as it is, and Null becomes empty.
    nota.cabecalho.insert(QStringLiteral("NFE_HORASAIDAENTRADA"),
                          hora.typeId() == QMetaType::QTime ? hora.toTime().toString(QStringLiteral("HH:mm:ss"))
                                                            : core::NuloParaVazio(hora));
    nota.referenciasCortadas = LeReferenciasNFe(cx, serie, numero, emitente, nota.referenciadas, nota.produtor);
    return nota;
}

std::optional<NotaGravadaNFe> LeNotaGravadaNFe(core::Conexao& cx, qint64 serie, qint64 numero,
                                               const QString& emitente, const QString& cstPadrao, LeituraNFe modo,
                                               int casas)
{
    // Comes first, since a missing header ends the read before any other table is queried. It also
    // brings the referenced documents and producer notes, which are therefore not read again here.
    std::optional<NotaGravadaNFe> lida = LeCabecalhoGravadoNFe(cx, serie, numero, emitente);
    if (!lida)
        return std::nullopt;
    NotaGravadaNFe& nota = *lida;
    // The items are looked up under the issuer as the header stores it; addresses, weapon codes
    // and instalments use the value the caller passed.
    const QString emitenteNota = nota.campo(QStringLiteral("NFE_EMITENTE"));
    leEnderecos(cx, nota, {QString::number(serie), QString::number(numero), emitente});
    // Items and instalments are keyed by one code that joins the padded series and number, while
    // the addresses and weapon codes keep the two in separate columns. This call must precede
    // leArmas, which matches against the ITEM and CÓDIGO. cells filled here.
    leItens(cx, nota, SerieComZeros(serie) + NumeroComZeros(numero), emitenteNota, cstPadrao, modo, casas);
    leArmas(cx, nota, serie, numero, emitente);
    leTransporte(cx, nota);

    core::Registros d = cx.consulta(QStringLiteral("SELECT DUP_NUMERO, DUP_VENC, DUP_VALOR FROM DUPLICATA_NFE "
                                                   "WHERE DUP_NFE = ? AND DUP_EMITENTE = ?"),
                                    {SerieComZeros(serie) + NumeroComZeros(numero), emitente});
    for (; !d.eof(); d.proximo())
        nota.duplicatas.append({d.texto(0), d.texto(1), d.texto(2)});
    return nota;
}

QString TextoCstCopiado(const QString& cst)
{
    const int traco = cst.indexOf(QLatin1Char('-'));
    // Accepts both a bare code and a full list text: "00" and "00 - x" each give "00", which is
    // then compared with the code part of every list entry. The result is the list's own wording,
    // so an old description in the stored text is replaced.
    const QString codigo = (traco < 0 ? cst : cst.left(traco)).trimmed();
    if (codigo.isEmpty())
        return {};
    for (const QString& texto : taxation::ListaCstIcms())
        if (taxation::CodigoDaLista(texto) == codigo)
            return texto;
    return {};
}

QString NumeroDuplicataCopiada(const QString& numeroNota, const QString& numeroAntigo)
{
    const int barra = numeroAntigo.indexOf(QLatin1Char('/'));
    // The part kept includes the slash itself, so an old "55/2" contributes "/2". An old number
    // without a slash contributes nothing and the copy gets only the new note number.
    return NumeroSimples(numeroNota) + (barra < 0 ? QString() : numeroAntigo.mid(barra));
}

QString MensagemReferenciasCortadas()
{
    // One arg() call replaces both occurrences of %1, so the limit appears twice from a single
    // value.
    return QStringLiteral("A nota tem mais de %1 documentos referenciados ou notas de produtor: foram carregados os "
                          "%1 primeiros e, ao salvar, só eles serão mantidos.")
        .arg(MaximoReferenciasNFe);
}

ResultadoExclusaoNFe ExcluiNotaNFe(core::Conexao& cx, qint64 serie, qint64 numero, const QString& emitente)
{
    // A deletion the server ends for a deadlock or a lock wait runs again whole.
    ResultadoExclusaoNFe resultado = ResultadoExclusaoNFe::Ausente;
    core::EmTransacao(cx, [&](core::Transacao& tx) {
        TravaGravacaoNFe(cx);
        // FOR UPDATE holds the header row until the transaction ends, so the status tested below
        // is still the status when the deletes run.
        const core::Registros r =
            cx.consulta(QStringLiteral("SELECT NFE_STATUS FROM NOTA_FISCAL_ELETRONICA "
                                       "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ? "
                                       "FOR UPDATE"),
                        {serie, numero, emitente});
        // The block may run more than once, so each run sets its answer anew instead of inheriting
        // one from an interrupted attempt.
        resultado = ResultadoExclusaoNFe::Ausente;
        if (r.eof())
            return;
        // Every matching header is checked before anything is deleted; a single one with status
        // "S" keeps them all. This return and the one above leave without a commit, having changed
        // nothing.
        for (int i = 0; i < r.quantidade(); ++i)
            if (core::NuloParaVazio(r.linha(i)[0]) == QLatin1String("S")) {
                resultado = ResultadoExclusaoNFe::Transmitida;
                return;
            }
        // The item, instalment and coupon tables know the note by this joined code, not by series
        // and number.
        const QString codigo = SerieComZeros(serie) + NumeroComZeros(numero);
        cx.executa(QStringLiteral("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND NFE_NUMERO = ? "
                                  "AND NFE_EMITENTE = ?"),
                   {serie, numero, emitente});
        cx.executa(QStringLiteral("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ?"), {codigo, emitente});
        cx.executa(QStringLiteral("DELETE FROM DUPLICATA_NFE WHERE DUP_NFE = ? AND DUP_EMITENTE = ?"),
                   {codigo, emitente});
        cx.executa(QStringLiteral("DELETE FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND NFE_EMI = ?"), {codigo, emitente});
        tx.commit();
        // Set only after the commit has returned, so a commit that throws is never reported as a
        // completed delete.
        resultado = ResultadoExclusaoNFe::Excluida;
    });
    return resultado;
}

} // namespace nfe::entry

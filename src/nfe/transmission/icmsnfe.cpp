/*
 * Builds the ICMS part of an NF-e item. GeraICMS turns the stored item into the values its tax
 * code calls for, adds them to the note's running totals, writes the ICMS section and, where the
 * sale shares tax with the destination state, appends the ICMSUFDEST section. The rates come from
 * TabelaAliquotas, read from the database and keyed by origin and destination state. The share is
 * worked out in whole hundredths when the inputs allow it and with the decimal type otherwise, at
 * the same rounding points. Small per-thread caches keep what the items of one note have in
 * common.
 */
#include "icmsnfe.h"

#include "arquivonfe.h"
#include "valoresnfe.h"
#include "totaisnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/registros.h"

#include <QSet>

#include <cstdlib>

namespace nfe::transmission {

namespace {

const QString Zero2 = QStringLiteral("0.00");

// A state as the table keys it (no text built when it already is so).
QString ChaveUf(const QString& uf)
{
    return uf.trimmed().toUpper();
}

// A stored amount only when it is a number other than zero; else empty.
QString SeNaoZero(const ItemNFe& item, const QString& coluna, int casas = 2)
{
    // Null, text that is no number and zero all give an empty text, which leaves the key unfilled
    // instead of writing "0.00"; 12.5 gives "12.50".
    const auto n = core::NumeroDoValor(item.valor(coluna));
    if (!n || n->ehZero())
        return {};
    return n->paraSql(casas);
}

QString M(const ItemNFe& item, const QString& coluna, int casas = 2)
{
    return MontanteNFe(item.valor(coluna), casas);
}

// A missing or unreadable amount counts as 0, so one blank column does not spoil the sum of the
// note.
core::Decimal Armazenado(const ItemNFe& item, const QString& coluna)
{
    return core::NumeroDoValor(item.valor(coluna)).value_or(core::Decimal(0));
}

core::Decimal DoTexto(const QString& passado)
{
    return core::Decimal::leSql(passado).value_or(core::Decimal(0));
}

// The gate for the whole calculation: an item whose code is not here gets empty values, adds
// nothing to the totals and takes no share. A new code must be entered here as well as in the
// branches of ValoresDoICMS and the sets of SomaTotaisICMS.
const QSet<QString>& CodigosConhecidos()
{
    static const QSet<QString> c = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90",
                                    "101", "102", "103", "300", "400", "201", "202", "203", "500", "900"};
    return c;
}

// These small fillers each write one group of fields, and ValoresDoICMS combines them by code.
// This one fills the item's own ICMS: base, rate and amount.
void Proprio(const ItemNFe& item, ValoresICMS& v)
{
    v.modBC = CodigoModBC(item[QStringLiteral("ITEMNFE_MODALIDADE_ICMS")]);
    v.vBC = M(item, QStringLiteral("ITEMNFE_BC_ICMS"));
    v.pICMS = M(item, QStringLiteral("ITEMNFE_ALIQUOTA_ICMS"));
    v.vICMS = M(item, QStringLiteral("ITEMNFE_VALOR_ICMS"));
}

void Reducao(const ItemNFe& item, ValoresICMS& v)
{
    v.pRedBC = M(item, QStringLiteral("ITEMNFE_REDUCAO_BC_ICMS"));
}

// The tax-substitution group, with its own base, rate, margin and reduction; it touches none of
// the fields Proprio and Reducao write, so the three can be combined in any order.
void Substituicao(const ItemNFe& item, ValoresICMS& v)
{
    v.modBCST = CodigoModBCST(item[QStringLiteral("ITEMNFE_MODALIDADE_ICMS_ST")]);
    v.pMVAST = M(item, QStringLiteral("ITEMNFE_MARGEM_VALOR_ADIC"));
    v.pRedBCST = M(item, QStringLiteral("ITEMNFE_REDUCAO_BC_ICMS_ST"));
    v.vBCST = M(item, QStringLiteral("ITEMNFE_BC_ICMS_ST"));
    v.pICMSST = M(item, QStringLiteral("ITEMNFE_ALIQUOTA_ICMS_ST"));
    v.vICMSST = M(item, QStringLiteral("ITEMNFE_VALOR_ICMS_ST"));
}

void Retido(const ItemNFe& item, ValoresICMS& v)
{
    v.vBCSTRet = M(item, QStringLiteral("ITEMNFE_BC_ICMS_ST_RETIDO"));
    v.vICMSSTRet = M(item, QStringLiteral("ITEMNFE_ICMS_ST_RETIDO"));
}

void CreditoSimples(const ItemNFe& item, ValoresICMS& v)
{
    v.pCredSN = M(item, QStringLiteral("ITEMNFE_ALIQUOTA_APLICAVEL"));
    v.vCredICMSSN = M(item, QStringLiteral("ITEMNFE_CREDITO_ICMS"));
}

// The fuel codes whose items never take the destination share.
const QSet<QString>& CombustiveisSemPartilha()
{
    static const QSet<QString> c = {"820101001", "820101010", "810102001", "810102004", "810102002",
                                    "810102003", "810101002", "810101001", "810101003", "220101003",
                                    "220101004", "220101002", "220101001", "220101005", "220101006"};
    return c;
}

} // namespace

// Operations that take no destination share, whatever their tax code. They are kept as plain digit
// texts because ItemTemPartilha strips the item's CFOP to its digits before looking: "5.902" is
// found as "5902".
const QSet<QString>& CfopsSemPartilha()
{
    static const QSet<QString> c = [] {
        QSet<QString> s;
        for (int n : {1414, 1415, 1451, 1452, 1554, 1664, 1902, 1903, 1904, 1906, 1907, 1909, 1913, 1914, 1916, 1921,
                      1925, 2414, 2415, 2554, 2664, 2902, 2903, 2904, 2906, 2907, 2909, 2913, 2914, 2916, 2921, 2925,
                      5664, 5665, 5902, 5903, 5906, 5907, 5909, 5913, 5916, 5925, 6664, 6665, 6902, 6903, 6906, 6907,
                      6909, 6913, 6916, 6925, 1205, 1206, 1207, 2205, 2206, 2207, 3205, 3206, 3207, 5205, 5206, 5207,
                      6205, 6206, 6207, 7205, 7206, 7207, 5414, 5415, 5451, 5501, 5502, 5504, 5505, 5554, 5657, 5663,
                      5666, 5901, 5904, 5905, 5908, 5910, 5911, 5912, 5914, 5915, 5917, 5920, 5923, 5924, 5934, 6414,
                      6415, 6501, 6502, 6504, 6505, 6554, 6657, 6663, 6666, 6901, 6904, 6905, 6908, 6910, 6911, 6912,
                      6914, 6915, 6917, 6920, 6923, 6924, 6934, 6552, 6922, 6929})
            s.insert(QString::number(n));
        return s;
    }();
    return c;
}

// Each row is an origin state and each other column a destination: the row SP with 12 under RJ
// becomes define("SP", "RJ", 12). Cells that hold no number are skipped and later read as rate 0.
// Without a UF column the table stays empty and every look-up gives 0.
TabelaAliquotas TabelaAliquotas::Le()
{
    TabelaAliquotas t;
    core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT * FROM ALIQUOTA_INTERNA_E_INTERESTADUAL"));
    const int uf = r.indiceColuna(QStringLiteral("UF"));
    if (uf < 0)
        return t;
    for (const auto& linha : r.linhas())
        for (int c = 0; c < r.colunas(); ++c)
            if (c != uf)
                if (const auto n = core::NumeroDoValor(linha[c]))
                    t.define(core::NuloParaVazio(linha[uf]), r.nomesColunas()[c], *n);
    return t;
}

// Numbers a two-letter key from 0 (AA) to 675 (ZZ), for use as an index into m_lugar: SP is 18 *
// 26 + 15 = 483. The key must already be trimmed and in upper case; anything else gives -1 and is
// kept in the hash instead.
int TabelaAliquotas::codigoUf(const QString& chave)
{
    if (chave.size() != 2)
        return -1;
    const char16_t a = chave[0].unicode(), b = chave[1].unicode();
    if (a < u'A' || a > u'Z' || b < u'A' || b > u'Z')
        return -1;
    return (a - u'A') * 26 + (b - u'A');
}

// Gives the code that codigoUf would give for the tidied key, so " sp " is 483 too, but without
// building a text for each look-up. Letters outside ASCII take the slow way, since upper case can
// turn them into plain letters: "ß" becomes "SS".
int TabelaAliquotas::codigoUfDaEntrada(const QString& uf)
{
    // two ASCII letters after the blanks: their upper case without a text built
    const QStringView t = QStringView(uf).trimmed();
    if (t.size() == 2) {
        char16_t c[2] = {t[0].unicode(), t[1].unicode()};
        bool letras = true;
        for (char16_t& x : c) {
            if (x >= u'a' && x <= u'z')
                x = char16_t(x - u'a' + u'A');
            letras = letras && x >= u'A' && x <= u'Z';
        }
        if (letras)
            return (c[0] - u'A') * 26 + (c[1] - u'A');
    }
    // other ASCII keys stay other keys in upper case; anything else as the key it becomes
    for (const QChar ch : t)
        if (ch.unicode() >= 0x80)
            return codigoUf(ChaveUf(uf));
    return -1;
}

// Keeps a rate in both forms the share can use: 18 is stored as 18.00 and as 1800. Beyond 10^15
// hundredths the whole number is left out, and callers have to use the decimal value.
TabelaAliquotas::Celula TabelaAliquotas::celulaDe(const core::Decimal& aliquota)
{
    Celula c {aliquota.arredonda(2), std::nullopt};
    const core::Decimal centesimos = c.valor * core::Decimal(100);
    if (!(centesimos.abs() > core::Decimal(1000000000000000LL)))
        c.centesimos = centesimos.paraInteiro();   // whole: the value has two decimals
    return c;
}

// Pairs of two-letter states go in a square matrix, others in a hash of hashes. One odd key is
// enough to send the pair to the hash, and celula splits its look-ups the same way; the two tests
// must agree or stored rates would not be found.
void TabelaAliquotas::define(const QString& origem, const QString& destino, const core::Decimal& aliquota)
{
    const QString ko = ChaveUf(origem), kd = ChaveUf(destino);
    const int co = codigoUf(ko), cd = codigoUf(kd);
    if (co < 0 || cd < 0) {
        QHash<QString, Celula>& linha = m_celulas[ko];
        if (!linha.contains(kd))   // the first row of an origin, as a lookup would find it
            linha.insert(kd, celulaDe(aliquota));   // kept rounded: each look-up gives it as it is
        return;
    }
    // When origin and destination are the same state, the second pass finds the place already
    // given and adds nothing.
    for (const int c : {co, cd})
        if (m_lugar[size_t(c)] < 0) {
            // a new state: the pairs laid out again one place wider
            const int n = m_quantas + 1;
            std::vector<std::optional<Celula>> pares(size_t(n) * size_t(n));
            // Cells must be moved one by one because the row width changes: going from 2 to 3
            // places, the pair (1, 0) moves from index 1 * 2 + 0 = 2 to 1 * 3 + 0 = 3. m_quantas
            // still holds the old width here and is raised after the move.
            for (int o = 0; o < m_quantas; ++o)
                for (int d = 0; d < m_quantas; ++d)
                    pares[size_t(o * n + d)] = std::move(m_pares[size_t(o * m_quantas + d)]);
            m_pares = std::move(pares);
            m_lugar[size_t(c)] = qint16(m_quantas);
            m_quantas = n;
        }
    std::optional<Celula>& par = m_pares[size_t(m_lugar[size_t(co)] * m_quantas + m_lugar[size_t(cd)])];
    if (!par)   // the first row of an origin, as a lookup would find it
        par = celulaDe(aliquota);   // kept rounded: each look-up gives it as it is
}

// Gives a pointer into the table, or null for a pair that was not defined. A later define may
// rebuild the matrix or the hash, so the pointer must not be kept across one.
const TabelaAliquotas::Celula* TabelaAliquotas::celula(const QString& origem, const QString& destino) const
{
    const int co = codigoUfDaEntrada(origem), cd = codigoUfDaEntrada(destino);
    if (co >= 0 && cd >= 0) {
        const int o = m_lugar[size_t(co)], d = m_lugar[size_t(cd)];
        if (o < 0 || d < 0)
            return nullptr;
        const std::optional<Celula>& par = m_pares[size_t(o * m_quantas + d)];
        return par ? &*par : nullptr;
    }
    const auto linha = m_celulas.constFind(ChaveUf(origem));
    if (linha == m_celulas.cend())
        return nullptr;
    const auto c = linha->constFind(ChaveUf(destino));
    return c == linha->cend() ? nullptr : &*c;
}

core::Decimal TabelaAliquotas::aliquota(const QString& origem, const QString& destino) const
{
    const Celula* c = celula(origem, destino);
    return c ? c->valor : core::Decimal(0);
}

// Two different answers: 0 for a pair the table lacks, as aliquota gives, and empty for a pair
// whose rate is too large for hundredths. A caller that gets the empty one must use aliquota.
std::optional<long long> TabelaAliquotas::aliquotaEmCentesimos(const QString& origem, const QString& destino) const
{
    const Celula* c = celula(origem, destino);
    return c ? c->centesimos : std::optional<long long>(0);
}

QString MontanteNFe(const QVariant& valor, int casas)
{
    return ValorDoCampoNFe(valor, casas, true);
}

// Takes the code from the start of the text, so "102 - ..." gives "102". Two-digit codes leave a
// blank in the third place, "00 - ..." giving "00 ", which the trim removes.
QString CodigoIcmsDoItem(const ItemNFe& item)
{
    return item[QStringLiteral("ITEMNFE_CST")].left(3).trimmed().toUpper();
}

// Fills just the fields that the item's code calls for; the others stay empty. SomaTotaisICMS must
// group the codes the same way, or the note's totals would no longer match its items.
ValoresICMS ValoresDoICMS(const ItemNFe& item, bool creditoCiap)
{
    const QString codigo = CodigoIcmsDoItem(item);
    ValoresICMS v;
    // For a credit note of this kind the item's code matters just as 90 or not 90: any other code
    // is written as 900.
    if (creditoCiap) {
        const bool noventa = codigo == QLatin1String("90");
        v.CST = v.CSOSN = noventa ? QStringLiteral("90") : QStringLiteral("900");
        v.modBC = QStringLiteral("3");
        v.pRedBC = v.vBC = Zero2;
        v.modBCST = CodigoModBCST(item[QStringLiteral("ITEMNFE_MODALIDADE_ICMS_ST")]);
        v.vICMSDeson = noventa ? QString() : Zero2;
        v.motDesICMS = item[QStringLiteral("ITEMNFE_MOTIVO")];
        // The credit's ICMS value goes under pICMS; vICMS stays empty and the
        // run takes the note's ICMS total from its header.
        v.pICMS = M(item, QStringLiteral("ITEMNFE_VALOR_ICMS"));
        return v;
    }
    if (!CodigosConhecidos().contains(codigo))
        return v;   // every key empty

    v.CST = v.CSOSN = codigo;
    v.orig = QStringLiteral("0");
    v.motDesICMS = item[QStringLiteral("ITEMNFE_MOTIVO")];
    // A default for the known codes; the branches for 00, 40, 41, 50 and 60 take it away again.
    v.vICMSDeson = Zero2;
    if (codigo == QLatin1String("00")) {
        Proprio(item, v);
        v.vICMSDeson.clear();
    } else if (codigo == QLatin1String("10")) {
        Proprio(item, v);
        Substituicao(item, v);
    } else if (codigo == QLatin1String("20")) {
        Proprio(item, v);
        Reducao(item, v);
    } else if (codigo == QLatin1String("30")) {
        Substituicao(item, v);
    } else if (codigo == QLatin1String("40") || codigo == QLatin1String("41") || codigo == QLatin1String("50")) {
        // For these three codes the amount appears when one is stored; a zero leaves the key
        // empty. It does not go into the note's ICMS total, as they are absent from that set in
        // SomaTotaisICMS.
        v.vICMS = SeNaoZero(item, QStringLiteral("ITEMNFE_VALOR_ICMS"));
        v.vICMSDeson.clear();
    } else if (codigo == QLatin1String("51")) {
        v.modBC = QStringLiteral("0");
        // For code 51 the reduction and the rate are asked for with 4 decimals, while the base and
        // amount keep 2. The mode is fixed at 0 instead of being read from the item.
        v.pRedBC = M(item, QStringLiteral("ITEMNFE_REDUCAO_BC_ICMS"), 4);
        v.pICMS = M(item, QStringLiteral("ITEMNFE_ALIQUOTA_ICMS"), 4);
        v.vBC = M(item, QStringLiteral("ITEMNFE_BC_ICMS"));
        v.vICMS = M(item, QStringLiteral("ITEMNFE_VALOR_ICMS"));
    } else if (codigo == QLatin1String("60")) {
        Retido(item, v);
        v.vICMSDeson.clear();
    } else if (codigo == QLatin1String("70") || codigo == QLatin1String("90")) {
        Proprio(item, v);
        Reducao(item, v);
        Substituicao(item, v);
    } else if (codigo == QLatin1String("101")) {
        CreditoSimples(item, v);
    } else if (codigo == QLatin1String("201")) {
        Substituicao(item, v);
        CreditoSimples(item, v);
    } else if (codigo == QLatin1String("202") || codigo == QLatin1String("203")) {
        Substituicao(item, v);
    } else if (codigo == QLatin1String("500")) {
        Retido(item, v);
    } else if (codigo == QLatin1String("900")) {
        // Code 900 can carry any of the groups, so the item's stored amounts decide: those that
        // are zero are left empty, which is why the fillers above are not used here.
        v.modBC = CodigoModBC(item[QStringLiteral("ITEMNFE_MODALIDADE_ICMS")]);
        v.vBC = SeNaoZero(item, QStringLiteral("ITEMNFE_BC_ICMS"));
        v.pICMS = SeNaoZero(item, QStringLiteral("ITEMNFE_ALIQUOTA_ICMS"));
        v.vICMS = SeNaoZero(item, QStringLiteral("ITEMNFE_VALOR_ICMS"));
        v.pRedBC = SeNaoZero(item, QStringLiteral("ITEMNFE_REDUCAO_BC_ICMS"));
        v.modBCST = CodigoModBCST(item[QStringLiteral("ITEMNFE_MODALIDADE_ICMS_ST")]);
        v.pMVAST = SeNaoZero(item, QStringLiteral("ITEMNFE_MARGEM_VALOR_ADIC"));
        v.pRedBCST = SeNaoZero(item, QStringLiteral("ITEMNFE_REDUCAO_BC_ICMS_ST"));
        v.vBCST = SeNaoZero(item, QStringLiteral("ITEMNFE_BC_ICMS_ST"));
        v.pICMSST = SeNaoZero(item, QStringLiteral("ITEMNFE_ALIQUOTA_ICMS_ST"));
        v.vICMSST = SeNaoZero(item, QStringLiteral("ITEMNFE_VALOR_ICMS_ST"));
        v.pCredSN = SeNaoZero(item, QStringLiteral("ITEMNFE_ALIQUOTA_APLICAVEL"));
        v.vCredICMSSN = SeNaoZero(item, QStringLiteral("ITEMNFE_CREDITO_ICMS"));
    }
    // 102, 103, 300 and 400 fill no value.
    return v;
}

// Adds the item to the totals shared by the whole note. It must run once per item, since a second
// call would count the same amounts twice. Bases and taxes are added from the stored columns, not
// from the formatted texts in v.
void SomaTotaisICMS(const ItemNFe& item, const ValoresICMS& v, bool creditoCiap)
{
    // With this kind of note the ICMS total comes from the header, so adding the items would get
    // in its way.
    if (creditoCiap)
        return;
    const QString c = CodigoIcmsDoItem(item);
    if (!CodigosConhecidos().contains(c))
        return;
    static const QSet<QString> proprio = {"00", "10", "20", "51", "70", "90", "900"};
    static const QSet<QString> st = {"10", "30", "70", "90", "201", "202", "203", "900"};
    static const QSet<QString> simples = {"101", "201", "900"};
    TotaisNfeAcbr& t = TOTAIS_NFE_ACBR();
    if (proprio.contains(c)) {
        t.vBC += Armazenado(item, QStringLiteral("ITEMNFE_BC_ICMS"));
        t.vICMS += Armazenado(item, QStringLiteral("ITEMNFE_VALOR_ICMS"));
    }
    if (st.contains(c)) {
        t.vBCST += Armazenado(item, QStringLiteral("ITEMNFE_BC_ICMS_ST"));
        t.vST += Armazenado(item, QStringLiteral("ITEMNFE_VALOR_ICMS_ST"));
    }
    // The credit is added from the text that was written, so the total follows the two decimals
    // shown on the items. For 900 that text may be empty, which counts as 0.
    if (simples.contains(c))
        t.vCredICMSSN += DoTexto(v.vCredICMSSN);
}

bool ItemTemPartilha(const ItemNFe& item)
{
    static const QSet<QString> semPartilha = {"40", "41", "103", "300", "400"};
    const QString c = CodigoIcmsDoItem(item);
    // A code outside the table has no defined share: it gets none.
    if (semPartilha.contains(c) || !CodigosConhecidos().contains(c))
        return false;
    // The CFOP may be stored with a point; just its digits are compared, as the set holds them.
    if (CfopsSemPartilha().contains(core::Digitos(item[QStringLiteral("ITEMNFE_CFOP")]).trimmed()))
        return false;
    return !CombustiveisSemPartilha().contains(item[QStringLiteral("ITEMNFE_COD_ANP")]);
}

QString PartePartilha(const QString& dataEmissao)
{
    // Every item of a note asks with the note's date: its year read once.
    thread_local QString ultimaData;
    thread_local int ultimoAno = -1;
    // A year of -1 means nothing has been read yet. A date that cannot be read is remembered as
    // year 0, so it is not parsed again and falls to the default of 100.00, as do the years before
    // 2016 and after 2018.
    if (ultimoAno < 0 || dataEmissao != ultimaData) {
        const auto d = core::LeData(dataEmissao.trimmed());
        ultimaData = dataEmissao;
        ultimoAno = d ? d->year() : 0;
    }
    const int ano = ultimoAno;
    switch (ano) {
    case 2016: return QStringLiteral("40.00");
    case 2017: return QStringLiteral("60.00");
    case 2018: return QStringLiteral("80.00");
    default: return QStringLiteral("100.00");
    }
}

namespace {

// The share in whole hundredths: the bases and amounts in cents, the rates and
// the part in hundredths of a percent, each product well inside 64 bits.
constexpr long long MaiorBasePartilha = 10000000000000LL;   // 10^13 cents
// Together with the base limit this keeps the products in range: two rates differ by at most
// 200000, and 10^13 * 200000 is 2 * 10^18, below the 9.2 * 10^18 a long long holds. Raising either
// limit needs this sum done again.
constexpr long long MaiorTaxaPartilha = 100000;             // 1000 %

// An SQL-form text ("-12.5", " 100.00 ") in hundredths, rounded half away from
// zero at the second decimal as Decimal::arredonda(2) rounds it (`exato`: a
// text of more than two decimals that are not all zeros gives none); a blank
// text, which holds no number, counts 0. Empty for any other text or beyond
// 10^13 hundredths.
std::optional<long long> CentesimosPartilha(const QString& texto, bool exato)
{
    const QStringView t = QStringView(texto).trimmed();
    if (t.isEmpty())
        return 0;
    qsizetype i = 0;
    const bool negativo = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    long long inteiros = 0;
    int algarismos = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++algarismos) {
        inteiros = inteiros * 10 + (t[i].unicode() - u'0');
        // Tested after every digit, so a very long number is given up before it can overflow.
        if (inteiros >= MaiorBasePartilha / 100)
            return std::nullopt;
    }
    // Three decimals are enough to round half away from zero: "1.005" gives 100 + 1 = 101, while
    // "1.0049" stops at a third digit of 4 and gives 100. The sign is put on last, so "-1.005"
    // gives -101.
    int decimais[3] = {0, 0, 0};
    bool restoNaoZero = false;
    if (i < t.size() && t[i] == u'.') {
        int n = 0;
        for (++i; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i, ++n, ++algarismos) {
            if (n < 3)
                decimais[n] = t[i].unicode() - u'0';
            if (n >= 2 && t[i] != u'0')
                restoNaoZero = true;
        }
    }
    // Leftover characters, as in "1,5" or "1e5", and a text without digits, such as "-", give no
    // value. ".5" is accepted as 50.
    if (i != t.size() || algarismos == 0 || (exato && restoNaoZero))
        return std::nullopt;
    const long long c = inteiros * 100 + decimais[0] * 10 + decimais[1] + (decimais[2] >= 5 ? 1 : 0);
    return negativo ? -c : c;
}

// a / b (b > 0) rounded half away from zero.
long long DivideArredondadoPartilha(long long a, long long b)
{
    // Integer division drops the fraction towards zero, so negatives are rounded as positives and
    // the sign put back: -15 / 10 becomes -((15 + 5) / 10) = -2, the mirror of 2.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Hundredths in the SQL form with two decimals ("-0.05", "1234.50"); zero unsigned.
QString TextoCentesimosPartilha(long long v)
{
    // The digits are written from the end of the buffer backwards, the two decimals first. The do
    // loop runs at least once, so 5 gives "0.05" and not ".05". Taking the absolute value as
    // unsigned also covers the smallest long long, which has no positive counterpart.
    unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    char16_t t[24];
    int i = 24;
    t[--i] = char16_t(u'0' + a % 10);
    a /= 10;
    t[--i] = char16_t(u'0' + a % 10);
    a /= 10;
    t[--i] = u'.';
    do {
        t[--i] = char16_t(u'0' + a % 10);
        a /= 10;
    } while (a != 0);
    if (v < 0)
        t[--i] = u'-';
    return QString(reinterpret_cast<const QChar*>(t + i), 24 - i);
}

// Whether a text is already hundredths as TextoCentesimosPartilha writes them
// (an optional minus, digits without a leading zero, a point and two decimals).
bool JaCentesimosPartilha(const QString& t)
{
    // "0.05" and "12.50" pass; "012.50", "100.5" and "+5.00" do not and are written anew. The
    // shortest accepted text has four characters after the sign.
    const qsizetype n = t.size(), inicio = n > 0 && t[0] == u'-' ? 1 : 0;
    if (n - inicio < 4 || t[n - 3] != u'.' || (t[inicio] == u'0' && n - inicio > 4))
        return false;
    for (qsizetype i = inicio; i < n; ++i)
        if (i != n - 3 && (t[i] < u'0' || t[i] > u'9'))
            return false;
    return true;
}

// A rate with its SQL text and, when it is a whole number of hundredths
// within MaiorTaxaPartilha, those hundredths; the last one asked is kept,
// since every item of a note asks with the same two.
struct TaxaPartilha {
    core::Decimal valor;
    QString texto;
    std::optional<long long> centesimos;
    bool lida = false;
};

const TaxaPartilha& TaxaDaPartilha(const core::Decimal& aliquota, TaxaPartilha& ultima)
{
    if (ultima.lida && ultima.valor == aliquota)
        return ultima;
    ultima.valor = aliquota;
    ultima.texto = aliquota.paraSql(2);
    const core::Decimal centesimos = aliquota * core::Decimal(100);
    ultima.centesimos.reset();
    if (centesimos == centesimos.trunca(0) && !(centesimos.abs() > core::Decimal(MaiorTaxaPartilha)))
        ultima.centesimos = centesimos.paraInteiro();
    ultima.lida = true;
    return ultima;
}

// A rate in hundredths as its SQL text ("18.00"), the last few kept: a
// note's items share their two rates.
const QString& TextoDaTaxaPartilha(long long centesimos)
{
    struct Feito {
        long long centesimos = 0;
        QString texto;
    };
    thread_local std::array<Feito, 4> feitos;
    thread_local std::size_t proxima = 0;
    // The null test tells unused slots apart. They hold 0 by default, so a rate of 0 would
    // otherwise match one and come back as an empty text.
    for (const Feito& f : feitos)
        if (!f.texto.isNull() && f.centesimos == centesimos)
            return f.texto;
    // The four slots are refilled in turn, so the returned reference may later show another rate.
    // Callers should copy it at once, as PartilhaICMSEmCentesimos does.
    Feito& f = feitos[proxima];
    proxima = (proxima + 1) % feitos.size();
    f = Feito {centesimos, TextoCentesimosPartilha(centesimos)};
    return f.texto;
}

} // namespace

// An empty result means "not possible in whole hundredths", and the caller must then use
// PartilhaICMS. Base "1000.00", part "60.00" and rates 1800 and 1200: the difference is 100000 *
// 600 / 10000 = 6000 cents, the destination gets 6000 * 6000 / 10000 = 3600 (36.00) and the origin
// 2400 (24.00).
std::optional<ValoresICMSUFDest> PartilhaICMSEmCentesimos(const QString& vBC, const QString& parte, long long interna,
                                                          long long interestadual)
{
    if (std::abs(interna) > MaiorTaxaPartilha || std::abs(interestadual) > MaiorTaxaPartilha)
        return std::nullopt;
    // The base may be rounded but the part may not, because the decimal calculation rounds the
    // base to cents and uses the part as it is. A part with a real third decimal is left to that
    // calculation.
    const std::optional<long long> b = CentesimosPartilha(vBC, false);
    const std::optional<long long> p = CentesimosPartilha(parte, true);
    if (!b || !p || *p < 0 || *p > 10000)
        return std::nullopt;
    ValoresICMSUFDest s;
    s.pICMSUFDest = TextoDaTaxaPartilha(interna);
    s.pICMSInter = TextoDaTaxaPartilha(interestadual);
    s.pICMSInterPart = parte;
    const QString zero = QStringLiteral("0.00");
    if (*b > 0) {
        // cents x hundredths of a percent: rounded to cents at the decimal type's points
        const long long diferenca = DivideArredondadoPartilha(*b * (interna - interestadual), 10000);
        s.pFCPUFDest = s.vFCPUFDest = zero;
        // Both shares are rounded on their own from the rounded difference, as in the decimal
        // calculation. Getting one by subtraction would change results: 5 cents at 50% give 0.03
        // and 0.03, not 0.03 and 0.02.
        s.vICMSUFDest = TextoCentesimosPartilha(DivideArredondadoPartilha(diferenca * *p, 10000));
        s.vICMSUFRemet = TextoCentesimosPartilha(DivideArredondadoPartilha(diferenca * (10000 - *p), 10000));
        // the base text itself when it is written as these hundredths would be
        s.vBCFCPUFDest = JaCentesimosPartilha(vBC) ? vBC : TextoCentesimosPartilha(*b);
    } else {
        s.pFCPUFDest = s.vFCPUFDest = s.vICMSUFDest = s.vICMSUFRemet = s.vBCFCPUFDest = zero;
    }
    return s;
}

ValoresICMSUFDest PartilhaICMS(const QString& vBC, const QString& parte, const core::Decimal& aliquotaInterna,
                               const core::Decimal& aliquotaInterestadual)
{
    // Two caches are needed: with a single one, ti and te would refer to the same object and both
    // show the interstate rate.
    thread_local TaxaPartilha ultimaInterna, ultimaInterestadual;
    const TaxaPartilha& ti = TaxaDaPartilha(aliquotaInterna, ultimaInterna);
    const TaxaPartilha& te = TaxaDaPartilha(aliquotaInterestadual, ultimaInterestadual);
    // In whole hundredths when every value is a number of them (the same
    // values at the same rounding points as the decimal type's).
    if (ti.centesimos && te.centesimos)
        if (std::optional<ValoresICMSUFDest> inteira =
                PartilhaICMSEmCentesimos(vBC, parte, *ti.centesimos, *te.centesimos))
            return std::move(*inteira);
    ValoresICMSUFDest s;
    s.pICMSUFDest = ti.texto;
    s.pICMSInter = te.texto;
    s.pICMSInterPart = parte;
    // Reached when a rate, the base or the part does not fit the hundredths. The rounding points
    // must stay as above, base first, then difference, then each share, or the result would depend
    // on the path taken. An unreadable base counts as 0.
    const core::Decimal base = DoTexto(vBC).arredonda(2);
    const core::Decimal cem(100);
    if (base > core::Decimal(0)) {
        const core::Decimal pFcp(0);
        const core::Decimal p = DoTexto(parte);
        const core::Decimal diferenca = (base * (aliquotaInterna - aliquotaInterestadual) / cem).arredonda(2);
        s.pFCPUFDest = pFcp.paraSql(2);
        s.vFCPUFDest = (base * pFcp / cem).paraSql(2);
        s.vICMSUFDest = (diferenca * p / cem).paraSql(2);
        s.vICMSUFRemet = (diferenca * (cem - p) / cem).paraSql(2);
        s.vBCFCPUFDest = base.paraSql(2);
    } else {
        s.pFCPUFDest = s.vFCPUFDest = s.vICMSUFDest = s.vICMSUFRemet = s.vBCFCPUFDest = Zero2;
    }
    return s;
}

// The values come first because the totals read the credit from them. The text returned is the
// ICMS section, followed by the share section when the note and the item both call for it.
QString GeraICMS(const ItemNFe& item, const NotaDoICMS& nota, const TabelaAliquotas& aliquotas)
{
    const int numero = item.numeroItem();
    const ValoresICMS v = ValoresDoICMS(item, nota.creditoCiap);
    SomaTotaisICMS(item, v, nota.creditoCiap);
    QString texto = ICMS(numero, v);
    if (nota.partilha && ItemTemPartilha(item)) {
        // The internal rate sits on the table's diagonal, destination to destination; the
        // interstate one goes from issuer to destination. A pair not in the table counts as 0.
        const core::Decimal interna = aliquotas.aliquota(nota.ufDestinatario, nota.ufDestinatario);
        const core::Decimal interestadual = aliquotas.aliquota(nota.ufEmitente, nota.ufDestinatario);
        // The base is the text just written for the item. Codes that fill none, such as 102, still
        // get the section, with the rates in place and amounts of 0.00.
        texto += ICMSUFDEST(numero, PartilhaICMS(v.vBC, PartePartilha(nota.dataEmissao), interna, interestadual));
    }
    return texto;
}

} // namespace nfe::transmission

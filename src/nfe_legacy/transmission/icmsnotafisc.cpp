#include "icmsnotafisc.h"

#include "blocosnotafisc.h"

#include "nfe/transmission/valoresnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/registros.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cmath>

namespace nfe_legacy::transmission {

namespace {

using Coluna = ItemNFe::Coluna;

// The item columns the steps read, each found once for the rows of a query.
struct ColunasIcmsNotaFisc {
    Coluna cst {"ITEMNFE_CST"}, cstProduto {"PROD_CST"}, modalidade {"ITEMNFE_MODALIDADE_ICMS"},
        modalidadeSt {"ITEMNFE_MODALIDADE_ICMS_ST"}, motivo {"ITEMNFE_MOTIVO"}, origem {"PROD_ORIGEM"},
        bc {"ITEMNFE_BC_ICMS"}, aliquota {"ITEMNFE_ALIQUOTA_ICMS"}, valor {"ITEMNFE_VALOR_ICMS"},
        margem {"ITEMNFE_MARGEM_VALOR_ADIC"}, reducaoSt {"ITEMNFE_REDUCAO_BC_ICMS_ST"}, bcSt {"ITEMNFE_BC_ICMS_ST"},
        aliquotaSt {"ITEMNFE_ALIQUOTA_ICMS_ST"}, valorSt {"ITEMNFE_VALOR_ICMS_ST"},
        bcRetido {"ITEMNFE_BC_ICMS_ST_RETIDO"}, retido {"ITEMNFE_ICMS_ST_RETIDO"},
        aplicavel {"ITEMNFE_ALIQUOTA_APLICAVEL"}, credito {"ITEMNFE_CREDITO_ICMS"}, reducao {"ITEMNFE_REDUCAO_BC_ICMS"};
};

const ColunasIcmsNotaFisc& colunasIcmsNotaFisc()
{
    thread_local const ColunasIcmsNotaFisc c;
    return c;
}

// Digits filling a mask of "@" from the right (the digits padded with zeros to its length first).
QString mascaradoIcmsNotaFisc(const QString& digitos, const QString& mascara)
{
    const int lugares = int(mascara.count(u'@'));
    QString d = digitos.rightJustified(lugares, u'0').right(lugares);
    QString t = mascara;
    int k = lugares;
    for (qsizetype i = t.size() - 1; i >= 0; --i)
        if (t[i] == u'@')
            t[i] = d[--k];
    return t;
}

// The code as a number (QString::toLongLong of the trimmed text), a code of
// a few digits read as it is.
long long numeroIcmsNotaFisc(const QString& codigo, bool& numero)
{
    if (!codigo.isEmpty() && codigo.size() <= 9) {
        long long n = 0;
        bool digitos = true;
        for (const QChar ch : codigo) {
            if (ch < u'0' || ch > u'9') {
                digitos = false;
                break;
            }
            n = n * 10 + (ch.unicode() - u'0');
        }
        if (digitos) {
            numero = true;
            return n;
        }
    }
    return codigo.trimmed().toLongLong(&numero);
}

// A cell of a one-dimensional array (an empty text past its end), not copied.
const QString& celulaIcmsNotaFisc(const QStringList& vetor, int celula)
{
    static const QString vazia;
    return celula >= 0 && celula < vetor.size() ? vetor.at(celula) : vazia;
}

// The digits of a cell (the cell itself when it holds nothing else).
QString digitosIcmsNotaFisc(const QString& celula)
{
    return core::SoDigitos(celula) ? celula : core::Digitos(celula);
}

// The text before the first "-", trimmed; empty without one.
QString antesDoTracoIcmsNotaFisc(const QString& texto)
{
    const qsizetype i = texto.indexOf(u'-');
    return i < 0 ? QString() : texto.left(i).trimmed();
}

// Adds a stored number column's value (double(19,3); Null adds nothing) to a total.
void somaIcmsNotaFisc(TotaisIcmsNotaFisc& t, TotaisIcmsNotaFisc::Qual q, const ItemNFe& linha, const Coluna& coluna)
{
    const QVariant& v = linha.valor(coluna);
    if (v.typeId() == QMetaType::Double) {
        // three decimals at most: the thousandths are exact
        const double d = v.toDouble();
        if (std::isfinite(d) && std::abs(d) < 1e12) {
            t.somaMilesimos(q, std::llround(d * 1000.0));
            return;
        }
    }
    if (const std::optional<core::Decimal> n = core::NumeroDoValor(v))
        t.soma(q, *n);
}

// The value with that many decimals, a point and no grouping ("0.00" for Null).
QString formatadoIcmsNotaFisc(const ItemNFe& linha, const Coluna& coluna, int casas)
{
    const QVariant& v = linha.valor(coluna);
    if (v.typeId() == QMetaType::Double)
        return core::Decimal::formataDouble(v.toDouble(), casas, true, false);
    return core::NumeroDoValor(v).value_or(core::Decimal()).paraSql(casas);
}

// Whether the stored column holds exactly zero (Null counts as zero).
bool zeroIcmsNotaFisc(const ItemNFe& linha, const Coluna& coluna)
{
    const QVariant& v = linha.valor(coluna);
    if (v.typeId() == QMetaType::Double)
        return v.toDouble() == 0.0;
    return core::NumeroDoValor(v).value_or(core::Decimal()).ehZero();
}

// Whether a value written above ("-0.00", "12.5000") is zero: its digits all zeros.
bool textoZeroIcmsNotaFisc(const QString& t)
{
    bool algum = false;
    for (const QChar ch : t) {
        if (ch == u'0')
            algum = true;
        else if (ch != u'.' && ch != u'-')
            return false;
    }
    return algum;
}

// The cents of a cell the group wrote ("-123.45": an optional sign, digits, a
// point and two decimals; an empty cell is zero); empty for any other text or
// too many digits.
std::optional<long long> centavosIcmsNotaFisc(const QString& t)
{
    if (t.isEmpty())
        return 0;
    qsizetype i = 0;
    const bool neg = t.startsWith(u'-');
    if (neg)
        i = 1;
    const qsizetype ponto = t.size() - 3;
    if (ponto <= i || ponto - i > 13 || t[ponto] != u'.')
        return std::nullopt;
    long long v = 0;
    for (qsizetype k = i; k < t.size(); ++k) {
        if (k == ponto)
            continue;
        const char16_t c = t[k].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return neg ? -v : v;
}

// a / b rounded half away from zero (b > 0).
long long divideArredondadoIcmsNotaFisc(long long a, long long b)
{
    const long long q = (a < 0 ? -a : a);
    const long long r = (q + b / 2) / b;
    return a < 0 ? -r : r;
}

// Hundredths as "-12.34" (zero without a sign).
QString textoCentesimosIcmsNotaFisc(long long v)
{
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

// A rate read with two decimals as hundredths, with its text ("18.00");
// empty when it does not fit (above 1000 %, so that no product below leaves 64 bits).
struct TaxaIcmsNotaFisc {
    long long centesimos = 0;
    QString texto;
};
std::optional<TaxaIcmsNotaFisc> centesimosIcmsNotaFisc(const core::Decimal& d)
{
    // a note's items share their two rates: the last four conversions kept by value
    struct Conversao {
        core::Decimal taxa;
        std::optional<TaxaIcmsNotaFisc> centesimos;
    };
    thread_local std::array<std::optional<Conversao>, 4> feitas;
    thread_local std::size_t proxima = 0;
    for (const std::optional<Conversao>& f : feitas)
        if (f && f->taxa == d)
            return f->centesimos;
    const core::Decimal c = d * core::Decimal(100);
    std::optional<TaxaIcmsNotaFisc> r;
    if (!(c.abs() > core::Decimal(100000LL)) && c.trunca(0) == c) {
        const long long n = c.paraInteiro();
        r = TaxaIcmsNotaFisc {n, textoCentesimosIcmsNotaFisc(n)};
    }
    feitas[proxima] = Conversao{d, r};
    proxima = (proxima + 1) % feitas.size();
    return r;
}

// The part of the share for the note's issue date (the first ten characters
// of the cell), the last date's kept.
QString parteIcmsNotaFisc(const QString& celula)
{
    thread_local std::optional<std::pair<QString, QString>> ultima;
    const QStringView data = QStringView(celula).left(10);
    if (!ultima || ultima->first != data) {
        const QString texto = data.toString();
        ultima = std::pair(texto, nfe::transmission::PartePartilha(texto));
    }
    return ultima->second;
}

// The share of nfe::transmission::PartilhaICMS worked out in whole cents and
// hundredths (the same values at the same rounding points) when the base is
// a cell of two decimals and the rates and part fit; empty otherwise.
std::optional<nfe::transmission::ValoresICMSUFDest> PartilhaInteiraIcmsNotaFisc(
    const QString& vBC, const QString& parte, const core::Decimal& interna, const core::Decimal& interestadual)
{
    const std::optional<long long> base = centavosIcmsNotaFisc(vBC);
    const std::optional<long long> p = centavosIcmsNotaFisc(parte);
    const std::optional<TaxaIcmsNotaFisc> taxaInterna = centesimosIcmsNotaFisc(interna);
    const std::optional<TaxaIcmsNotaFisc> taxaInterestadual = centesimosIcmsNotaFisc(interestadual);
    const std::optional<long long> ri =
        taxaInterna ? std::optional<long long>(taxaInterna->centesimos) : std::nullopt;
    const std::optional<long long> re =
        taxaInterestadual ? std::optional<long long>(taxaInterestadual->centesimos) : std::nullopt;
    if (!base || !p || !ri || !re || *p < 0 || *p > 10000)
        return std::nullopt;
    nfe::transmission::ValoresICMSUFDest s;
    s.pICMSUFDest = taxaInterna->texto;
    s.pICMSInter = taxaInterestadual->texto;
    s.pICMSInterPart = parte;
    const QString zero = QStringLiteral("0.00");
    if (*base > 0) {
        // cents x hundredths / 100 (percent): millionths of a unit, rounded to cents
        const long long diferenca = divideArredondadoIcmsNotaFisc(*base * (*ri - *re), 10000);
        s.pFCPUFDest = zero;
        s.vFCPUFDest = zero;
        s.vICMSUFDest = textoCentesimosIcmsNotaFisc(divideArredondadoIcmsNotaFisc(diferenca * *p, 10000));
        s.vICMSUFRemet = textoCentesimosIcmsNotaFisc(divideArredondadoIcmsNotaFisc(diferenca * (10000 - *p), 10000));
        s.vBCFCPUFDest = textoCentesimosIcmsNotaFisc(*base);
    } else {
        s.pFCPUFDest = s.vFCPUFDest = s.vICMSUFDest = s.vICMSUFRemet = s.vBCFCPUFDest = zero;
    }
    return s;
}

} // namespace

QString CstPadraoDoEmitenteNotaFisc()
{
    const auto& e = DADOS_EMITENTE_NFE();
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT EMP_CSTPADRAO FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_IE = ? LIMIT 1"),
        {mascaradoIcmsNotaFisc(core::Digitos(e.EMIT_CNPJ), QStringLiteral("@@.@@@.@@@/@@@@-@@")),
         mascaradoIcmsNotaFisc(core::Digitos(e.EMIT_IE), QStringLiteral("@@@.@@@.@@@.@@@"))});
    return r.eof() ? QString() : r.texto(0);
}

std::optional<EntradasIcmsNotaFisc> EntradasIcmsDoItem(const ItemNFe& linha, const QString& cstPadrao)
{
    const ColunasIcmsNotaFisc& k = colunasIcmsNotaFisc();
    QString codigo = linha[k.cst].left(3).trimmed();
    if (codigo.isEmpty())
        codigo = cstPadrao.left(3).trimmed();
    if (codigo.isEmpty())
        codigo = linha[k.cstProduto].left(3).trimmed();
    if (codigo.isEmpty())
        return std::nullopt;
    // as a number and back: 00 gives 0, 060 gives 60 (a code without a leading zero stays as it is)
    if (core::SoDigitos(codigo) && codigo.size() > 1 && codigo.front() == u'0')
        codigo = QString::number(codigo.toLongLong());

    EntradasIcmsNotaFisc e;
    e.codigo = codigo;
    e.modBC = nfe::transmission::CodigoModBC(linha[k.modalidade]);
    e.modBCST = nfe::transmission::CodigoModBCST(linha[k.modalidadeSt]);
    e.motivo = antesDoTracoIcmsNotaFisc(linha[k.motivo]);
    const QString origem = linha[k.origem];
    e.origem = origem.contains(u'-') ? antesDoTracoIcmsNotaFisc(origem) : origem.trimmed();
    if (e.origem.isEmpty())
        e.origem = QStringLiteral("0");
    return e;
}

void MontaIcmsItemOCX(DadosNFeControle& d, const QString& codigo, const QString& modBC, const QString& modBCST,
                      const QString& motivo, int item, const ItemNFe& linha, const QString& origem)
{
    const int i = item - 1;
    if (i < 0 || i >= d.itens())
        return;
    const ColunasIcmsNotaFisc& k = colunasIcmsNotaFisc();
    const auto c = [&d, i](int celula) -> QString& { return d.det(celula, i); };
    const auto dois = [&linha](const Coluna& coluna) { return formatadoIcmsNotaFisc(linha, coluna, 2); };
    const auto quatro = [&linha](const Coluna& coluna) { return formatadoIcmsNotaFisc(linha, coluna, 4); };

    const auto proprio = [&] {
        c(20) = dois(k.bc);
        c(21) = dois(k.aliquota);
        c(22) = dois(k.valor);
    };
    const auto proprioVazio = [&] { c(20).clear(); c(21).clear(); c(22).clear(); };
    const auto st = [&] {
        c(46) = modBCST;
        c(47) = dois(k.margem);
        c(48) = dois(k.reducaoSt);
        c(49) = dois(k.bcSt);
        c(50) = dois(k.aliquotaSt);
        c(51) = dois(k.valorSt);
    };
    const auto stVazio = [&] {
        for (int k = 46; k <= 51; ++k)
            c(k).clear();
    };
    const auto retido = [&] {
        stVazio();
        c(49) = dois(k.bcRetido);
        c(51) = dois(k.retido);
    };
    const auto credito = [&] {
        c(77) = dois(k.aplicavel);
        c(78) = dois(k.credito);
    };
    TotaisIcmsNotaFisc& t = d.totaisIcms;
    const auto somaProprio = [&] {
        somaIcmsNotaFisc(t, t.BC, linha, k.bc);
        somaIcmsNotaFisc(t, t.ICMS, linha, k.valor);
    };
    const auto somaSt = [&] {
        somaIcmsNotaFisc(t, t.BCST, linha, k.bcSt);
        somaIcmsNotaFisc(t, t.ST, linha, k.valorSt);
    };
    const QString zero = QStringLiteral("0.00");

    // Codes compared as numbers, but 900 as its text; a code that is no number matches none of them.
    bool numero = false;
    const long long n = numeroIcmsNotaFisc(codigo, numero);
    const auto eh = [&](std::initializer_list<long long> codigos) {
        return numero && std::find(codigos.begin(), codigos.end(), n) != codigos.end();
    };
    const auto inicio = [&](const QString& cst) {
        c(17) = origem.isEmpty() ? QStringLiteral("0") : origem;
        c(85) = motivo;
        c(18) = cst;
    };

    if (eh({0})) {
        inicio(QStringLiteral("00"));
        c(19) = modBC;
        proprio();
        stVazio();
        c(106) = zero;
        somaProprio();
    } else if (eh({10})) {
        inicio(QStringLiteral("10"));
        c(19) = modBC;
        proprio();
        st();
        c(106) = zero;
        somaProprio();
        somaSt();
    } else if (eh({20})) {
        inicio(QStringLiteral("20"));
        c(19) = modBC;
        c(52) = dois(k.reducao);
        proprio();
        stVazio();
        c(106) = zero;
        somaProprio();
    } else if (eh({30})) {
        inicio(QStringLiteral("30"));
        c(19).clear();
        proprioVazio();
        st();
        c(106) = zero;
        somaSt();
    } else if (eh({40, 41, 50, 60})) {
        inicio(QString::number(n));
        c(20).clear();
        c(21).clear();
        if (n == 60) {
            c(19).clear();
            c(22).clear();
            retido();
        } else {
            // an exempted value that rounds to zero sends neither it nor the reason
            const QString desonerado = dois(k.valor);
            const bool temValor = desonerado != zero && desonerado != QLatin1String("-0.00");
            c(22) = temValor ? desonerado : QString();
            c(19) = temValor ? motivo : QString();
            stVazio();
        }
        c(106).clear();
    } else if (eh({51})) {
        inicio(QStringLiteral("51"));
        c(19) = QStringLiteral("0");
        c(52) = quatro(k.reducao);
        c(20) = dois(k.bc);
        c(21) = quatro(k.aliquota);
        c(22) = dois(k.valor);
        bool todosZero = true;
        for (int k : {52, 20, 21, 22})
            todosZero = todosZero && textoZeroIcmsNotaFisc(c(k));
        if (todosZero)
            for (int k : {52, 20, 21, 22})
                c(k).clear();
        stVazio();
        for (int k : {134, 135, 136})
            c(k).clear();
        c(106) = zero;
        somaProprio();
    } else if (eh({70, 90})) {
        inicio(QString::number(n));
        c(19) = modBC;
        c(52) = dois(k.reducao);
        proprio();
        st();
        c(106) = zero;
        somaProprio();
        somaSt();
    } else if (eh({101, 102, 103, 300, 400, 500})) {
        inicio(QString::number(n));
        c(19).clear();
        proprioVazio();
        if (n == 500)
            retido();
        else
            stVazio();
        if (n == 101)
            credito();
        c(106) = zero;
    } else if (eh({201, 202, 203})) {
        inicio(QString::number(n));
        c(19).clear();
        proprioVazio();
        st();
        if (n == 201)
            credito();
        c(106) = zero;
        somaSt();
    } else if (codigo.trimmed() == QLatin1String("900")) {
        inicio(QStringLiteral("900"));
        c(19) = modBC;
        // each value empty when its column holds exactly zero
        const auto seNaoZero = [&](int celula, const Coluna& coluna) {
            c(celula) = zeroIcmsNotaFisc(linha, coluna) ? QString() : dois(coluna);
        };
        seNaoZero(52, k.reducao);
        seNaoZero(20, k.bc);
        seNaoZero(21, k.aliquota);
        seNaoZero(22, k.valor);
        c(46) = modBCST;
        seNaoZero(47, k.margem);
        seNaoZero(48, k.reducaoSt);
        seNaoZero(49, k.bcSt);
        seNaoZero(50, k.aliquotaSt);
        seNaoZero(51, k.valorSt);
        seNaoZero(77, k.aplicavel);
        seNaoZero(78, k.credito);
        c(106) = zero;
        somaProprio();
        somaSt();
    }
}

void MontaIcmsUfDestItemOCX(DadosNFeControle& d, int item, const nfe::transmission::TabelaAliquotas& aliquotas)
{
    const int i = item - 1;
    if (i < 0 || i >= d.itens() || i >= d.partilha.vBCUFDest.size())
        return;
    const QStringList& ide = d.VETOR_IDE;
    // 1. an interstate sale to a final consumer who does not contribute ICMS
    if (celulaIcmsNotaFisc(ide, 34) != QLatin1String("2") || celulaIcmsNotaFisc(ide, 14) != QLatin1String("1")
        || celulaIcmsNotaFisc(d.VETOR_DEST, 37) != QLatin1String("9"))
        return;
    // 2. not a complementary, adjustment or return note, not an entry
    const QString& finalidade = celulaIcmsNotaFisc(ide, 12);
    if (finalidade == QLatin1String("2") || finalidade == QLatin1String("3") || finalidade == QLatin1String("4")
        || celulaIcmsNotaFisc(ide, 9) == QLatin1String("0"))
        return;
    // 3. the item's code
    static const QStringList semGrupo = {QStringLiteral("40"), QStringLiteral("41"), QStringLiteral("103"),
                                         QStringLiteral("300"), QStringLiteral("400")};
    if (semGrupo.contains(digitosIcmsNotaFisc(d.det(18, i))))
        return;
    // 4. the item's CFOP
    if (nfe::transmission::CfopsSemPartilha().contains(digitosIcmsNotaFisc(d.det(5, i))))
        return;
    // 5. the states
    const QString ufEmitente = DADOS_EMITENTE_NFE().EMIT_UF;
    const QString ufDestino = DADOS_DESTINATARIO_NFE().DEST_UF;
    if (ufDestino == ufEmitente)
        return;

    const QString parte = parteIcmsNotaFisc(celulaIcmsNotaFisc(ide, 7));
    const core::Decimal interna = aliquotas.aliquota(ufDestino, ufDestino);
    static const QStringList importados = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("6"),
                                           QStringLiteral("7")};
    const core::Decimal interestadual =
        importados.contains(d.det(17, i)) ? core::Decimal(4) : aliquotas.aliquota(ufEmitente, ufDestino);
    const QString& base = d.det(20, i);
    std::optional<nfe::transmission::ValoresICMSUFDest> inteira =
        PartilhaInteiraIcmsNotaFisc(base, parte, interna, interestadual);
    const nfe::transmission::ValoresICMSUFDest s =
        inteira ? std::move(*inteira) : nfe::transmission::PartilhaICMS(base, parte, interna, interestadual);

    DadosNFeControle::Partilha& p = d.partilha;
    p.vBCUFDest[i] = s.vBCFCPUFDest;
    p.pFCPUFDest[i] = s.pFCPUFDest;
    p.pICMSUFDest[i] = s.pICMSUFDest;
    p.pICMSInter[i] = s.pICMSInter;
    p.pICMSInterPart[i] = s.pICMSInterPart;
    p.vFCPUFDest[i] = s.vFCPUFDest;
    p.vICMSUFDest[i] = s.vICMSUFDest;
    p.vICMSUFRemet[i] = s.vICMSUFRemet;
}

void MarcaCestItemNotaFisc(DadosNFeControle& d, int item, const nfe::transmission::TabelaCest& cest)
{
    if (item < 0 || item >= d.itens())
        return;
    const QString codigo = nfe::transmission::BuscaCestPorNcm(cest, d.det(3, item), d.det(18, item));
    if (!codigo.isEmpty())
        d.det(3, item) += QStringLiteral("CEST") + codigo + QStringLiteral("CEST");
}

} // namespace nfe_legacy::transmission

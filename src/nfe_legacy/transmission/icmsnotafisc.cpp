#include "icmsnotafisc.h"

#include "blocosnotafisc.h"

#include "nfe/transmission/valoresnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/registros.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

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

// The digits of a cell as a number when there are one to nine of them; -1 otherwise.
long long numeroDosDigitosIcmsNotaFisc(const QString& celula, int& quantos)
{
    long long n = 0;
    quantos = 0;
    for (const QChar ch : celula)
        if (ch >= u'0' && ch <= u'9') {
            if (++quantos > 9)
                return -1;
            n = n * 10 + (ch.unicode() - u'0');
        }
    return quantos == 0 ? -1 : n;
}

// Whether the digits of the code cell are 40, 41, 103, 300 or 400 (as texts:
// "040" is none of them).
bool semGrupoIcmsNotaFisc(const QString& celula)
{
    int quantos = 0;
    const long long n = numeroDosDigitosIcmsNotaFisc(celula, quantos);
    if (quantos == 2)
        return n == 40 || n == 41;
    return quantos == 3 && (n == 103 || n == 300 || n == 400);
}

// Whether the digits of the CFOP cell are one of the CFOPs without the share
// (looked up by their number when those are all of four digits).
bool cfopSemPartilhaIcmsNotaFisc(const QString& celula)
{
    struct Tabela {
        std::array<bool, 10000> sem {};
        bool quatro = true;   // every one of four digits
    };
    static const Tabela t = [] {
        Tabela a;
        for (const QString& c : nfe::transmission::CfopsSemPartilha()) {
            if (c.size() == 4 && core::SoDigitos(c))
                a.sem[size_t(c.toInt())] = true;
            else
                a.quatro = false;
        }
        return a;
    }();
    if (!t.quatro)
        return nfe::transmission::CfopsSemPartilha().contains(core::Digitos(celula));
    int quantos = 0;
    const long long n = numeroDosDigitosIcmsNotaFisc(celula, quantos);
    return quantos == 4 && t.sem[size_t(n)];
}

// The text before the first "-", trimmed; empty without one.
QString antesDoTracoIcmsNotaFisc(const QString& texto)
{
    const qsizetype i = texto.indexOf(u'-');
    return i < 0 ? QString() : texto.left(i).trimmed();
}

// A column's text as ItemNFe::operator[] gives it, not copied when the row
// holds a text (`guarda` keeps any other).
const QString& textoIcmsNotaFisc(const ItemNFe& linha, const Coluna& coluna, QString& guarda)
{
    const QVariant& v = linha.valor(coluna);
    if (v.typeId() == QMetaType::QString && !v.isNull())
        return *static_cast<const QString*>(v.constData());
    guarda = core::NuloParaVazio(v);
    return guarda;
}

// The first three characters, trimmed (the text itself when that is all of it).
QString codigoIcmsNotaFisc(const QString& texto)
{
    const QStringView v = QStringView(texto).left(3).trimmed();
    return v.size() == texto.size() ? texto : v.toString();
}

// A text worked out of a column's text, the last one kept: the items of a
// note mostly share their reason and their product's origin.
class UltimoIcmsNotaFisc {
public:
    template <typename F>
    const QString& de(const QString& entrada, F calcula)
    {
        if (!m_tem || entrada != m_entrada) {
            m_saida = calcula(entrada);
            m_entrada = entrada;
            m_tem = true;
        }
        return m_saida;
    }
private:
    bool m_tem = false;
    QString m_entrada, m_saida;
};

// A code of the table as its text, none built for the codes it names.
QString textoDoCodigoIcmsNotaFisc(long long n)
{
    switch (n) {
    case 0: return QStringLiteral("0");
    case 10: return QStringLiteral("10");
    case 20: return QStringLiteral("20");
    case 30: return QStringLiteral("30");
    case 40: return QStringLiteral("40");
    case 41: return QStringLiteral("41");
    case 50: return QStringLiteral("50");
    case 51: return QStringLiteral("51");
    case 60: return QStringLiteral("60");
    case 70: return QStringLiteral("70");
    case 90: return QStringLiteral("90");
    case 101: return QStringLiteral("101");
    case 102: return QStringLiteral("102");
    case 103: return QStringLiteral("103");
    case 201: return QStringLiteral("201");
    case 202: return QStringLiteral("202");
    case 203: return QStringLiteral("203");
    case 300: return QStringLiteral("300");
    case 400: return QStringLiteral("400");
    case 500: return QStringLiteral("500");
    case 900: return QStringLiteral("900");
    default: return QString::number(n);
    }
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

// A double's text with that many decimals, the recent ones kept by the
// double's bits: a rate or a reduction the items of a note share is written
// once and its text shared.
QString textoDoDoubleIcmsNotaFisc(double valor, int casas)
{
    struct Feito {
        quint64 bits = 0;
        int casas = -1;
        QString texto;
    };
    thread_local std::array<Feito, 64> feitos;
    quint64 bits = 0;
    std::memcpy(&bits, &valor, sizeof bits);
    Feito& f = feitos[((bits * 0x9E3779B97F4A7C15ULL) >> 58) ^ quint64(casas & 1)];
    if (f.casas != casas || f.bits != bits) {
        f.texto = core::Decimal::formataDouble(valor, casas, true, false);
        f.bits = bits;
        f.casas = casas;
    }
    return f.texto;
}

// The value with that many decimals, a point and no grouping ("0.00" for Null).
QString formatadoIcmsNotaFisc(const ItemNFe& linha, const Coluna& coluna, int casas)
{
    const QVariant& v = linha.valor(coluna);
    if (v.typeId() == QMetaType::Double)
        return textoDoDoubleIcmsNotaFisc(v.toDouble(), casas);
    if (!v.isValid() && (casas == 2 || casas == 4))   // Null
        return casas == 2 ? QStringLiteral("0.00") : QStringLiteral("0.0000");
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
    // The row's values the item's steps read, asked of memory at once rather
    // than one after another as each step reaches them.
    for (const Coluna* c : {&k.cst, &k.modalidade, &k.modalidadeSt, &k.motivo, &k.origem, &k.bc, &k.aliquota,
                            &k.valor, &k.margem, &k.reducaoSt, &k.bcSt, &k.aliquotaSt, &k.valorSt, &k.bcRetido,
                            &k.retido, &k.aplicavel, &k.credito, &k.reducao})
        __builtin_prefetch(&linha.valor(*c));
    QString guarda;
    QString codigo = codigoIcmsNotaFisc(textoIcmsNotaFisc(linha, k.cst, guarda));
    if (codigo.isEmpty())
        codigo = codigoIcmsNotaFisc(cstPadrao);
    if (codigo.isEmpty())
        codigo = codigoIcmsNotaFisc(linha[k.cstProduto]);
    if (codigo.isEmpty())
        return std::nullopt;
    // as a number and back: 00 gives 0, 060 gives 60 (a code without a leading zero stays as it is)
    if (core::SoDigitos(codigo) && codigo.size() > 1 && codigo.front() == u'0')
        codigo = textoDoCodigoIcmsNotaFisc(codigo.toLongLong());

    EntradasIcmsNotaFisc e;
    e.codigo = std::move(codigo);
    e.modBC = nfe::transmission::CodigoModBC(textoIcmsNotaFisc(linha, k.modalidade, guarda));
    e.modBCST = nfe::transmission::CodigoModBCST(textoIcmsNotaFisc(linha, k.modalidadeSt, guarda));
    thread_local UltimoIcmsNotaFisc motivo, origem;
    e.motivo = motivo.de(textoIcmsNotaFisc(linha, k.motivo, guarda), antesDoTracoIcmsNotaFisc);
    e.origem = origem.de(textoIcmsNotaFisc(linha, k.origem, guarda), [](const QString& o) {
        QString r = o.contains(u'-') ? antesDoTracoIcmsNotaFisc(o) : o.trimmed();
        return r.isEmpty() ? QStringLiteral("0") : r;
    });
    return e;
}

void MontaIcmsItemOCX(DadosNFeControle& d, const QString& codigo, const QString& modBC, const QString& modBCST,
                      const QString& motivo, int item, const ItemNFe& linha, const QString& origem)
{
    const int i = item - 1;
    if (i < 0 || i >= d.itens())
        return;
    // The item's cells, each in a list of its own, asked of memory at once.
    for (const int celula : {17, 18, 19, 20, 21, 22, 46, 47, 48, 49, 50, 51, 52, 77, 78, 85, 106})
        __builtin_prefetch(std::as_const(d.VETOR_DET)[celula].constData() + i, 1);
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
        inicio(textoDoCodigoIcmsNotaFisc(n));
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
        inicio(textoDoCodigoIcmsNotaFisc(n));
        c(19) = modBC;
        c(52) = dois(k.reducao);
        proprio();
        st();
        c(106) = zero;
        somaProprio();
        somaSt();
    } else if (eh({101, 102, 103, 300, 400, 500})) {
        inicio(textoDoCodigoIcmsNotaFisc(n));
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
        inicio(textoDoCodigoIcmsNotaFisc(n));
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
    if (semGrupoIcmsNotaFisc(d.det(18, i)))
        return;
    // 4. the item's CFOP
    if (cfopSemPartilhaIcmsNotaFisc(d.det(5, i)))
        return;
    // 5. the states
    const QString& ufEmitente = DADOS_EMITENTE_NFE().EMIT_UF;
    const QString& ufDestino = DADOS_DESTINATARIO_NFE().DEST_UF;
    if (ufDestino == ufEmitente)
        return;

    DadosNFeControle::Partilha& p = d.partilha;
    for (const QStringList* a : {&p.vBCUFDest, &p.pFCPUFDest, &p.pICMSUFDest, &p.pICMSInter, &p.pICMSInterPart,
                                 &p.vFCPUFDest, &p.vICMSUFDest, &p.vICMSUFRemet})
        __builtin_prefetch(a->constData() + i, 1);
    const QString parte = parteIcmsNotaFisc(celulaIcmsNotaFisc(ide, 7));
    const QString& origem = d.det(17, i);
    const bool importado = origem.size() == 1
        && (origem[0] == u'1' || origem[0] == u'2' || origem[0] == u'6' || origem[0] == u'7');
    const QString& base = d.det(20, i);
    const std::optional<long long> interna = aliquotas.aliquotaEmCentesimos(ufDestino, ufDestino);
    const std::optional<long long> interestadual =
        importado ? std::optional<long long>(400) : aliquotas.aliquotaEmCentesimos(ufEmitente, ufDestino);
    std::optional<nfe::transmission::ValoresICMSUFDest> inteira =
        interna && interestadual ? nfe::transmission::PartilhaICMSEmCentesimos(base, parte, *interna, *interestadual)
                                 : std::nullopt;
    nfe::transmission::ValoresICMSUFDest s = inteira
        ? std::move(*inteira)
        : nfe::transmission::PartilhaICMS(base, parte, aliquotas.aliquota(ufDestino, ufDestino),
                                          importado ? core::Decimal(4) : aliquotas.aliquota(ufEmitente, ufDestino));

    p.vBCUFDest[i] = std::move(s.vBCFCPUFDest);
    p.pFCPUFDest[i] = std::move(s.pFCPUFDest);
    p.pICMSUFDest[i] = std::move(s.pICMSUFDest);
    p.pICMSInter[i] = std::move(s.pICMSInter);
    p.pICMSInterPart[i] = std::move(s.pICMSInterPart);
    p.vFCPUFDest[i] = std::move(s.vFCPUFDest);
    p.vICMSUFDest[i] = std::move(s.vICMSUFDest);
    p.vICMSUFRemet[i] = std::move(s.vICMSUFRemet);
}

void MarcaCestItemNotaFisc(DadosNFeControle& d, int item, const nfe::transmission::TabelaCest& cest)
{
    if (item < 0 || item >= d.itens())
        return;
    const QString codigo = nfe::transmission::BuscaCestPorNcm(cest, d.det(3, item), d.det(18, item));
    if (!codigo.isEmpty()) {
        QString& celula = d.det(3, item);
        QString t;
        t.reserve(celula.size() + codigo.size() + 8);
        t.append(celula).append(QLatin1String("CEST")).append(codigo).append(QLatin1String("CEST"));
        celula = std::move(t);
    }
}

} // namespace nfe_legacy::transmission

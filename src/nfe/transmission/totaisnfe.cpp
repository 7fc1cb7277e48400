/*
 * Keeps the one set of running totals for the note being written, and builds the text of its
 * services-totals and additional-information sections. The set must be zeroed before a note's
 * items add to it and read before it is zeroed again. The section builders never touch that set:
 * they work on the values passed to them. ISSQNtot and DadosAdicionais only lay out keys, while
 * the Gera functions decide what goes into them.
 */
#include "totaisnfe.h"

#include "arquivonfe.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/extenso.h"
#include "core/registros.h"

namespace nfe::transmission {

namespace {

const QString Placeholder = QStringLiteral("<CREDITO_ICMS>");
constexpr int LimiteDadosAdicionais = 5000;

} // namespace

TotaisNfeAcbr& TOTAIS_NFE_ACBR()
{
    // Built on the first call and shared from then on. Callers get a reference and change the set
    // in place, so totals needed after the next ZeraTotaisNFe must be copied first.
    static TotaisNfeAcbr totais;
    return totais;
}

void ZeraTotaisNFe()
{
    TOTAIS_NFE_ACBR() = TotaisNfeAcbr{};
}

QString ISSQNtot(const ValoresISSQNtot& v)
{
    return SecaoNFe(QStringLiteral("ISSQNtot"))
        .linha(QStringLiteral("vServ"), ValorPassadoNFe(v.vServ))
        .linha(QStringLiteral("vBC"), ValorPassadoNFe(v.vBC))
        .linha(QStringLiteral("vISS"), ValorPassadoNFe(v.vISS))
        .linha(QStringLiteral("vPIS"), ValorPassadoNFe(v.vPIS))
        .linha(QStringLiteral("vCOFINS"), ValorPassadoNFe(v.vCOFINS))
        .linha(QStringLiteral("dCompet"), v.dCompet)
        .linha(QStringLiteral("vDeducao"), ValorPassadoNFe(v.vDeducao))
        .linha(QStringLiteral("vOutro"), ValorPassadoNFe(v.vOutro))
        .linha(QStringLiteral("vDescIncond"), ValorPassadoNFe(v.vDescIncond))
        .linha(QStringLiteral("vDescCond"), ValorPassadoNFe(v.vDescCond))
        .linha(QStringLiteral("vISSRet"), ValorPassadoNFe(v.vISSRet))
        .linha(QStringLiteral("cRegTrib"), v.cRegTrib)
        .texto();
}

QString GeraISSQNtot(const QString& vServ, const QString& vBC, const QString& vISS, const QString& dCompet,
                     const QString& regime)
{
    const core::Decimal servicos = NumeroNFe(vServ);
    const core::Decimal base = NumeroNFe(vBC);
    const core::Decimal iss = NumeroNFe(vISS);
    const core::Decimal zero(0);
    ValoresISSQNtot v;
    // One amount above zero is enough to fill the section. With services 0, base 100 and ISS 0,
    // vServ keeps its text as passed, vBC is filled and vISS stays empty. Otherwise v stays blank,
    // yet the section is still written with its keys.
    if (servicos > zero || base > zero || iss > zero) {
        v.vServ = vServ;
        v.vBC = base > zero ? vBC : QString();
        v.vISS = iss > zero ? vISS : QString();
        v.dCompet = dCompet;
        v.cRegTrib = regime;
    }
    return ISSQNtot(v);
}

QString ListaCuponsNFe(const QString& codigoNota, const QString& emitente)
{
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CUP_MODELO, CUP_NUMECF, CUP_CODIGO FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND NFE_EMI = ?"),
        {codigoNota, emitente});
    if (r.eof())
        return {};
    QString lista = QStringLiteral("Cupom Fiscal (Modelo,ECF,COO): ");
    // The slash closes each row, the last one included: two coupons give "2D,1,10/2D,1,11/" after
    // the heading.
    for (; !r.eof(); r.proximo())
        lista += r.texto(0) + QLatin1Char(',') + r.texto(1) + QLatin1Char(',') + r.texto(2) + QLatin1Char('/');
    return lista;
}

QString TextoDadosAdicionais(const DadosAdicionaisNota& nota, const QString& cupons,
                             const core::Decimal& creditoSimples)
{
    QString t = nota.infoAdicional;
    // The tax sentence needs the setting on, a numeric amount and a note that does not zero its
    // taxes; an empty amount therefore adds nothing.
    if (core::LeConfiguracaoGeral(QStringLiteral("CONF_IMPR_IMPOSTO_CUPOM")) == QLatin1String("S")
        && core::Decimal::ehNumero(nota.valorTributos) && nota.zeraTributos != QLatin1String("S")) {
        const QString percentual = core::PercentualDe(nota.totalProdutos, nota.valorTributos);
        t += QStringLiteral(" Valor Aproximado dos Tributos: ") + core::FormataNumero(nota.valorTributos, 2)
            + QStringLiteral(" (") + core::FormataNumero(percentual, 2) + QStringLiteral("%) Fonte: Ibpt");
    }
    t += QLatin1Char(' ') + cupons;
    if (!nota.pedido.isEmpty())
        t = QStringLiteral("PEDIDO:") + nota.pedido + QLatin1Char(' ') + t;
    // The cut comes after the order number is put in front, so an overlong text loses its tail,
    // coupons first, and keeps the order number.
    t = t.left(LimiteDadosAdicionais);
    // Replaces every occurrence, after the cut, so the final length can differ from the limit:
    // "1.234,56" in place of the 14-character mark shortens the text by 6.
    if (t.contains(Placeholder))
        t.replace(Placeholder, creditoSimples.formata(2));
    return t;
}

QString DadosAdicionais(const QString& infAdFisco, const QString& infCpl)
{
    return SecaoNFe(QStringLiteral("DadosAdicionais"))
        .linha(QStringLiteral("infAdFisco"), infAdFisco)
        .linha(QStringLiteral("infCpl"), infCpl)
        .texto();
}

QString GeraDadosAdicionais(const DadosAdicionaisNota& nota, const QString& cupons,
                            const core::Decimal& creditoSimples)
{
    return DadosAdicionais(QString(), TextoDadosAdicionais(nota, cupons, creditoSimples));
}

} // namespace nfe::transmission

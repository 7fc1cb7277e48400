/*
 * Decides which tax fields a form opens and marks as required for a chosen CST or rate type. ICMS
 * goes through one table: RegraCamposIcms finds the code's row and cuts it down to the fields the
 * form variant has, and thin wrappers supply the variant. PIS/COFINS and IPI use short chains of
 * comparisons instead. The functions return states and touch no widget, so applying them is left
 * to the caller.
 */
#include "regrascampos.h"

#include "catalogos.h"

#include <QRegularExpression>

#include <array>

namespace taxation {

CamposIcms campos(std::initializer_list<CampoIcms> lista)
{
    CamposIcms c;
    // Each CampoIcms value serves as a bit position, so the values must stay below the width of
    // CamposIcms.
    for (CampoIcms x : lista)
        c.set(size_t(x));
    return c;
}

namespace {

using C = CampoIcms;

// CAMPOS_CADASTRO further down is built from these masks, and constants in one source file
// initialise from top to bottom, so they must stay above it.
const CamposIcms CREDITO = campos({C::AliquotaCredito, C::Credito});
const CamposIcms ICMS_PROPRIO = campos({C::ModalidadeIcms, C::AliquotaIcms, C::BcIcms, C::AplicaBcIcms, C::ValorIcms});
const CamposIcms REDUCAO = campos({C::ReducaoBcIcms});
const CamposIcms RETIDO = campos({C::BcStRetido, C::StRetido});
const CamposIcms ST = campos({C::ModalidadeSt, C::ReducaoBcSt, C::MargemSt, C::AliquotaSt, C::BcSt, C::AplicaBcSt, C::ValorSt});
const CamposIcms MOTIVO = campos({C::Motivo});
const CamposIcms TODOS = CamposIcms().set();

// Labels that carry the required mark unless a code takes it away.
const CamposIcms MARCADOS_PADRAO = campos({C::AliquotaCredito, C::Credito, C::ModalidadeIcms, C::AliquotaIcms, C::BcIcms,
                                           C::ValorIcms, C::ModalidadeSt, C::AliquotaSt, C::BcSt, C::ValorSt});

// Rows are filled by position and omitted flags stay false, which is why 201 and 202 write out
// false before their true.
struct LinhaRegra {
    const char* codigo;
    CamposIcms abertos;
    CamposIcms desmarcados;       // default marks taken away
    bool reducaoMarcada = false;
    bool aviso = false;
};

// One row per code, over every field of every form.
const std::array<LinhaRegra, 21>& Tabela()
{
    // Open and required are separate: 51 opens the ICMS fields but takes their marks away, while
    // 60 opens the retained ones and leaves default marks on closed fields. Codes that open
    // nothing, such as 102, need a row too, or they would count as unknown.
    static const std::array<LinhaRegra, 21> t {{
        {"00", ICMS_PROPRIO, {}},
        {"10", ICMS_PROPRIO | ST, {}},
        {"20", ICMS_PROPRIO | REDUCAO, {}, true},
        {"30", ST, {}},
        {"40", MOTIVO | campos({C::ValorIcms}), campos({C::ValorIcms})},
        {"41", MOTIVO | campos({C::ValorIcms}), campos({C::ValorIcms})},
        {"50", MOTIVO | campos({C::ValorIcms}), campos({C::ValorIcms})},
        {"51", ICMS_PROPRIO | REDUCAO, campos({C::ModalidadeIcms, C::AliquotaIcms, C::BcIcms, C::ValorIcms})},
        {"60", RETIDO, {}},
        {"70", ICMS_PROPRIO | REDUCAO | ST, {}, true},
        {"90", ICMS_PROPRIO | REDUCAO | ST, TODOS},
        {"101", CREDITO, {}},
        {"102", {}, {}},
        {"103", {}, {}},
        {"201", CREDITO | ST, {}, false, true},
        {"202", ST, {}, false, true},
        {"203", ST, {}},
        {"300", {}, {}},
        {"400", {}, {}},
        {"500", RETIDO, {}},
        {"900", (CREDITO | ICMS_PROPRIO | REDUCAO | ST) & ~campos({C::AplicaBcIcms}), TODOS},
    }};
    return t;
}

const CamposIcms CAMPOS_CADASTRO = CREDITO | MOTIVO | REDUCAO | RETIDO
    | campos({C::ModalidadeIcms, C::AliquotaIcms, C::ModalidadeSt, C::ReducaoBcSt, C::MargemSt, C::AliquotaSt});

} // namespace

const VarianteCamposIcms& VarianteCadastro()
{
    static const VarianteCamposIcms v {CAMPOS_CADASTRO, true, false};
    return v;
}

const VarianteCamposIcms& VarianteTela()
{
    static const VarianteCamposIcms v {CAMPOS_CADASTRO, false, false};
    return v;
}

const VarianteCamposIcms& VarianteProduto()
{
    static const VarianteCamposIcms v {CAMPOS_CADASTRO | campos({C::BcIcms, C::ValorIcms, C::BcSt, C::ValorSt}), false, true};
    return v;
}

const VarianteCamposIcms& VarianteConferencia()
{
    static const VarianteCamposIcms v {TODOS, false, true};
    return v;
}

EstadoCamposIcms RegraCamposIcms(const QString& textoCst, const VarianteCamposIcms& variante, bool calculaCreditoIcms)
{
    const CamposIcms& presentes = variante.presentes;
    EstadoCamposIcms e;
    e.presentes = presentes;
    e.marcados = MARCADOS_PADRAO & presentes;

    // An empty text or one without a numeric code closes the fields and clears the warning, but
    // the default marks stay.
    if (!TemCodigoNumerico(textoCst)) {
        e.abertos = CamposIcms();
        if (variante.temAviso)
            e.aviso = false;
        return e;
    }
    const QString codigo = CodigoDaLista(textoCst);
    for (const LinhaRegra& linha : Tabela()) {
        if (codigo != QLatin1String(linha.codigo))
            continue;
        CamposIcms abertos = linha.abertos;
        // When the setting computes the credit, its value box closes and the rate stays open: 101
        // then opens AliquotaCredito alone.
        if (variante.creditoSegueConfiguracao && calculaCreditoIcms && linha.abertos.test(size_t(C::Credito)))
            abertos.reset(size_t(C::Credito));
        e.abertos = abertos & presentes;
        e.marcados &= ~linha.desmarcados;
        // The reduction isn't among the default marks, so 20 and 70 add it here. The presence test
        // is needed because marcados was masked before this point.
        if (linha.reducaoMarcada && presentes.test(size_t(C::ReducaoBcIcms)))
            e.marcados.set(size_t(C::ReducaoBcIcms));
        if (variante.temAviso)
            e.aviso = linha.aviso;
        return e;
    }
    return e;   // a numeric code outside the table: only the marks are restored
}

EstadoCamposIcms ConfiguraCamposCstCadastro(const QString& textoCst, bool calculaCreditoIcms)
{
    return RegraCamposIcms(textoCst, VarianteCadastro(), calculaCreditoIcms);
}

EstadoCamposIcms ConfiguraCamposCstTela(const QString& textoCst)
{
    return RegraCamposIcms(textoCst, VarianteTela());
}

EstadoCamposIcms ConfiguraCamposIcms(const QString& textoCst)
{
    return RegraCamposIcms(textoCst, VarianteProduto());
}

EstadoCamposIcms ConfiguraCamposCstConferencia(const QString& textoCst)
{
    return RegraCamposIcms(textoCst, VarianteConferencia());
}

EstadoCamposPisCofins ConfiguraCamposPisCofins(const QString& tipoCst)
{
    EstadoCamposPisCofins e;
    if (tipoCst.isEmpty())
        return e;
    if (tipoCst == u"ALIQUOTA EM PORCENTAGEM")
        e.porcentagem = true;
    else if (tipoCst == u"ALIQUOTA EM REAIS")
        e.valor = true;
    else if (tipoCst != u"ISENTO")
        e.tipoAliquota = true;
    // A type missing from the list takes the label of the last type. "ISENTO" opens no box above
    // but still gets a label.
    const QStringList& tipos = ListaTiposCstPisCofins();
    e.rotuloCst = RotuloCstPisCofins(tipos.contains(tipoCst) ? tipoCst : tipos.last());
    return e;
}

// Unlike CodigoDaLista, this accepts a bare code: "49" gives "49" here and an empty text there. A
// text starting with a hyphen comes back whole.
QString CodigoCstTela(const QString& textoCst)
{
    const qsizetype i = textoCst.indexOf(u'-');
    return (i > 0 ? textoCst.left(i) : textoCst).trimmed();
}

EstadoCamposPisCofins ConfiguraCamposPisTela(const QString& textoCst)
{
    EstadoCamposPisCofins e;
    const QString codigo = CodigoCstTela(textoCst);
    // Nine digits fit an int, 999999999 being below 2147483647, so toInt can't overflow. Comparing
    // numbers afterwards makes "1" and "01" equal.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{1,9}$"));
    if (!digitos.match(codigo).hasMatch())
        return e;
    const int n = codigo.toInt();
    if (n == 1 || n == 2) {
        e.porcentagem = true;
    } else if (n == 3) {
        e.valor = true;
    } else if (n == 49 || (n >= 50 && n <= 56) || (n >= 60 && n <= 67) || (n >= 70 && n <= 75) || n == 98
               || n == 99) {
        // The rate type opens on "PORCENTAGEM", which opens the percent box.
        e.tipoAliquota = true;
        e.porcentagem = RegraTipoAliquota(QStringLiteral("PORCENTAGEM")).porcentagem;
        e.valor = RegraTipoAliquota(QStringLiteral("PORCENTAGEM")).valor;
    }
    // Codes 4 to 9 and numbers outside the ranges above arrive here with no box set.
    return e;
}

EstadoAliquotas RegraTipoAliquota(const QString& tipoAliquota)
{
    EstadoAliquotas e;
    e.porcentagem = tipoAliquota == u"PORCENTAGEM";
    e.valor = tipoAliquota == u"VALOR";
    return e;
}

EstadoCamposIpi ConfiguraCamposIpi(const QString& textoCstIpi, const QString& tipoAliquota)
{
    EstadoCamposIpi e;
    // The codes tested have two digits, so the first two characters are enough and no hyphen is
    // needed. Outside those four codes the chosen rate type has no effect.
    const QString codigo = textoCstIpi.left(2).trimmed();
    if (codigo == u"00" || codigo == u"49" || codigo == u"50" || codigo == u"99") {
        e.tipoAliquota = true;
        const EstadoAliquotas a = RegraTipoAliquota(tipoAliquota);
        e.porcentagem = a.porcentagem;
        e.valor = a.valor;
    }
    return e;
}

ListaCstIpiRecarregada CarregaCstPisCofinsIpi(const QString& direcao, const QString& textoAtual)
{
    ListaCstIpiRecarregada r;
    r.entradas = ListaCstIpi(direcao);
    if (textoAtual.isEmpty())
        return r;
    const qsizetype i = r.entradas.indexOf(textoAtual);
    // A text absent from the new list selects the last entry, which ListaCstIpi leaves empty: an
    // exit code shown when direcao turns to "ENTRADA" is cleared.
    r.selecionada = int(i >= 0 ? i : r.entradas.size() - 1);
    r.texto = r.entradas[r.selecionada];
    return r;
}

} // namespace taxation

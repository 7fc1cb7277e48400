#pragma once

#include <QString>

#include <QStringList>

#include <bitset>
#include <initializer_list>
#include <optional>

// Which tax fields each ICMS CST or CSOSN code calls for, which labels carry the
// required mark "*", and whether the ST note shows: one table of codes serving the
// rule register, the product form, the item taxation dialog and the conference
// dialog, each over the fields it has and with its own differences. Also the PIS,
// COFINS and IPI field rules. Pure functions: applying a result to widgets is
// aplicacampos.h.
namespace taxation {

// The ICMS fields that the rules govern, over every form that has them.
enum class CampoIcms {
    AliquotaCredito,   // txtAliquotaAplicavel
    Credito,           // txtCreditoICMSAproveitado
    Motivo,            // CMBMOTIVO
    ModalidadeIcms,    // cmbModalidadeICMS
    ReducaoBcIcms,     // txtReducaoBCICMS
    AliquotaIcms,      // txtAliqICMS
    BcIcms,            // txtBCICMS
    AplicaBcIcms,      // the F3 button
    ValorIcms,         // txtValorICMS
    BcStRetido,        // txtBCICMSSTRetido
    StRetido,          // txtICMSSTRetido
    ModalidadeSt,      // cmbModalidadeICMSST
    ReducaoBcSt,       // txtReducaoBCICMSST
    MargemSt,          // txtMargemValAdicICMSST
    AliquotaSt,        // txtAliqICMSST
    BcSt,              // txtBCICMSST
    AplicaBcSt,        // the F4 button
    ValorSt,           // txtValorICMSST
};
inline constexpr int QUANTIDADE_CAMPOS_ICMS = 18;
using CamposIcms = std::bitset<QUANTIDADE_CAMPOS_ICMS>;
CamposIcms campos(std::initializer_list<CampoIcms> lista);

// A form's share of the rules.
struct VarianteCamposIcms {
    CamposIcms presentes;         // the fields the form has
    bool creditoSegueConfiguracao = false;   // credit closed for 101, 201, 900 when the credit is computed on the invoice
    bool temAviso = false;        // the form has the ST note (Label38)
};
const VarianteCamposIcms& VarianteCadastro();     // tax rule register
const VarianteCamposIcms& VarianteTela();         // item taxation dialog
const VarianteCamposIcms& VarianteProduto();      // product form
const VarianteCamposIcms& VarianteConferencia();  // conference dialog

// What the rule decides for one code. marcados is always decided (the labels of
// present fields that begin with "*"); abertos and aviso are empty when the code
// is numeric but matches no row: the fields then keep the state they had.
struct EstadoCamposIcms {
    CamposIcms presentes;
    CamposIcms marcados;
    std::optional<CamposIcms> abertos;
    std::optional<bool> aviso;    // nothing for a form without the note
    bool aberto(CampoIcms c) const { return abertos && abertos->test(size_t(c)); }
    bool marcado(CampoIcms c) const { return marcados.test(size_t(c)); }
};

// The rule for the CST text of a list (code = text before the first "-", trimmed).
// calculaCreditoIcms: the setting CONF_CALCULA_CREDITO_ICMS is 'S'.
EstadoCamposIcms RegraCamposIcms(const QString& textoCst, const VarianteCamposIcms& variante,
                                 bool calculaCreditoIcms = false);

EstadoCamposIcms ConfiguraCamposCstCadastro(const QString& textoCst, bool calculaCreditoIcms);
EstadoCamposIcms ConfiguraCamposCstTela(const QString& textoCst);
EstadoCamposIcms ConfiguraCamposIcms(const QString& textoCst);
EstadoCamposIcms ConfiguraCamposCstConferencia(const QString& textoCst);

// PIS and COFINS field rule, from the CST type. The rate type box reads "PORCENTAGEM"
// and both rate boxes "0,00" after it runs.
struct EstadoCamposPisCofins {
    bool tipoAliquota = false;    // rate type box enabled
    bool porcentagem = false;     // percent box enabled
    bool valor = false;           // per-unit box enabled
    QString rotuloCst;            // the text of the label listing the type's CSTs
};
EstadoCamposPisCofins ConfiguraCamposPisCofins(const QString& tipoCst);

// PIS and COFINS field rule of the item taxation dialog, from the CST code of
// the list text (the text before its first "-", trimmed; the whole text when it
// has no "-" after its first character; "01" counts as 1). The rate type box
// reads "PORCENTAGEM" and both rate boxes "0,00" after it runs, so a code that
// opens the rate type also opens the percent box. rotuloCst stays empty.
EstadoCamposPisCofins ConfiguraCamposPisTela(const QString& textoCst);
// The code of a CST text as the item taxation dialog reads it (see above).
QString CodigoCstTela(const QString& textoCst);

// Rate type rule (PIS, COFINS and IPI): which rate box the rate type enables.
struct EstadoAliquotas {
    bool porcentagem = false;
    bool valor = false;
};
EstadoAliquotas RegraTipoAliquota(const QString& tipoAliquota);

// IPI field rule, from the IPI CST text and the rate type box's current text.
struct EstadoCamposIpi {
    bool tipoAliquota = false;
    bool porcentagem = false;
    bool valor = false;
};
EstadoCamposIpi ConfiguraCamposIpi(const QString& textoCstIpi, const QString& tipoAliquota);

// Refill of the IPI CST list for the direction, keeping the text shown when the
// new list holds it; otherwise the selection ends on the last, empty entry.
struct ListaCstIpiRecarregada {
    QStringList entradas;
    int selecionada = -1;         // -1: nothing selected (the kept text was empty)
    QString texto;                // the list's text afterwards
};
ListaCstIpiRecarregada CarregaCstPisCofinsIpi(const QString& direcao, const QString& textoAtual);

} // namespace taxation

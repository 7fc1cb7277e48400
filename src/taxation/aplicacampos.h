#pragma once

#include "regrascampos.h"

#include <array>

class QLabel;
class QWidget;

// Puts the decisions of the field rules on a form's widgets.
namespace taxation {

// Grey of a closed field and its label (RGB 128,128,128).
inline constexpr int CINZA_CAMPO_FECHADO = 128;

// A field and its label (buttons have none).
struct ControleCampo {
    QWidget* campo = nullptr;
    QLabel* rotulo = nullptr;
};

struct ControlesCamposIcms {
    std::array<ControleCampo, QUANTIDADE_CAMPOS_ICMS> campos {};
    QLabel* aviso = nullptr;      // the ST note, when the form has one
    ControleCampo& operator[](CampoIcms c) { return campos[size_t(c)]; }
    const ControleCampo& operator[](CampoIcms c) const { return campos[size_t(c)]; }
};

// The controls of a form by their names (an empty name: the form lacks the field);
// each field's label is the label whose buddy it is.
ControlesCamposIcms ControlesPorNome(QWidget* formulario,
                                    const std::array<const char*, QUANTIDADE_CAMPOS_ICMS>& nomes,
                                    const char* nomeAviso = nullptr);
// The conference dialog's controls (txtAliquotaAplicavel ... txtValorICMSST, Label38).
const std::array<const char*, QUANTIDADE_CAMPOS_ICMS>& NomesCamposConferencia();
ControlesCamposIcms ControlesDaConferencia(QWidget* dialogo);

// Open: enabled, white box, black label. Closed: disabled, box and label grey.
// A button (no label) is only enabled or disabled. Never touches the contents.
void AplicaAparencia(QWidget* campo, QLabel* rotulo, bool aberto);
// A leading "*" on the label's caption when marcado; otherwise every "*" taken away.
void AplicaMarca(QLabel* rotulo, bool marcado);

// Applies a rule's result: marks always; states and note only when the rule decided them.
void AplicaEstadoCampos(const EstadoCamposIcms& estado, const ControlesCamposIcms& controles);

// ConfiguraCamposCstConferencia on the dialog: reads the code list's text and applies the rule.
void ConfiguraCamposCstConferencia(const QString& textoCst, const ControlesCamposIcms& controles);

} // namespace taxation

/*
 * Finds a form's tax fields by object name and shows on them what the field rules decided.
 * ControlesPorNome gathers the widgets into an array indexed by field, and AplicaEstadoCampos
 * walks that array beside the rule's bitsets, passing each field to AplicaMarca and
 * AplicaAparencia. Position is the only link between rule and widget, so the name list, the array
 * and the bitsets must share one order.
 */
#include "aplicacampos.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace taxation {

ControlesCamposIcms ControlesPorNome(QWidget* formulario, const std::array<const char*, QUANTIDADE_CAMPOS_ICMS>& nomes,
                                    const char* nomeAviso)
{
    ControlesCamposIcms c;
    const QList<QLabel*> rotulos = formulario->findChildren<QLabel*>();
    for (size_t i = 0; i < nomes.size(); ++i) {
        if (!nomes[i] || !*nomes[i])
            continue;
        // The search covers nested children too. A name that is not found leaves a null pointer,
        // which the functions that apply the state skip.
        QWidget* campo = formulario->findChild<QWidget*>(QString::fromLatin1(nomes[i]));
        c.campos[i].campo = campo;
        if (!campo)
            continue;
        for (QLabel* r : rotulos)
            if (r->buddy() == campo)
                c.campos[i].rotulo = r;
    }
    if (nomeAviso)
        c.aviso = formulario->findChild<QLabel*>(QString::fromLatin1(nomeAviso));
    return c;
}

const std::array<const char*, QUANTIDADE_CAMPOS_ICMS>& NomesCamposConferencia()
{
    // Entries are matched by position, so moving one would send a field's state to another widget.
    static const std::array<const char*, QUANTIDADE_CAMPOS_ICMS> nomes {
        "txtAliquotaAplicavel", "txtCreditoICMSAproveitado", "CMBMOTIVO", "cmbModalidadeICMS",
        "txtReducaoBCICMS", "txtAliqICMS", "txtBCICMS", "CMDAPLICARBC", "txtValorICMS",
        "txtBCICMSSTRetido", "txtICMSSTRetido", "cmbModalidadeICMSST", "txtReducaoBCICMSST",
        "txtMargemValAdicICMSST", "txtAliqICMSST", "txtBCICMSST", "CMDAPLICARBCST", "txtValorICMSST",
    };
    return nomes;
}

ControlesCamposIcms ControlesDaConferencia(QWidget* dialogo)
{
    return ControlesPorNome(dialogo, NomesCamposConferencia(), "Label38");
}

namespace {

// One colour for a palette role in every state (active, inactive, disabled).
void pintaPapel(QWidget* w, QPalette::ColorRole papel, const QColor& cor)
{
    QPalette p = w->palette();
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(grupo, papel, cor);
    w->setPalette(p);
}

} // namespace

void AplicaAparencia(QWidget* campo, QLabel* rotulo, bool aberto)
{
    const QColor cinza(CINZA_CAMPO_FECHADO, CINZA_CAMPO_FECHADO, CINZA_CAMPO_FECHADO);
    if (campo) {
        campo->setEnabled(aberto);
        // Buttons keep their palette; only setEnabled() changes them.
        if (!qobject_cast<QAbstractButton*>(campo))
            pintaPapel(campo, QPalette::Base, aberto ? QColor(Qt::white) : cinza);
    }
    if (rotulo)
        pintaPapel(rotulo, QPalette::WindowText, aberto ? QColor(Qt::black) : cinza);
}

void AplicaMarca(QLabel* rotulo, bool marcado)
{
    if (!rotulo)
        return;
    QString texto = rotulo->text();
    if (marcado) {
        // Applying the mark twice is harmless: "Base" becomes "*Base" and then stays so.
        if (!texto.startsWith(u'*'))
            rotulo->setText(u'*' + texto);
    } else if (texto.contains(u'*')) {
        rotulo->setText(texto.remove(u'*'));
    }
}

void AplicaEstadoCampos(const EstadoCamposIcms& estado, const ControlesCamposIcms& controles)
{
    for (size_t i = 0; i < controles.campos.size(); ++i) {
        // A field the rule does not list keeps its mark and its state from before.
        if (!estado.presentes.test(i))
            continue;
        const ControleCampo& c = controles.campos[i];
        AplicaMarca(c.rotulo, estado.marcados.test(i));
        if (estado.abertos)
            AplicaAparencia(c.campo, c.rotulo, estado.abertos->test(i));
    }
    // An undecided note keeps its current visibility, which differs from a decision to hide it.
    if (estado.aviso && controles.aviso)
        controles.aviso->setVisible(*estado.aviso);
}

void ConfiguraCamposCstConferencia(const QString& textoCst, const ControlesCamposIcms& controles)
{
    AplicaEstadoCampos(ConfiguraCamposCstConferencia(textoCst), controles);
}

} // namespace taxation

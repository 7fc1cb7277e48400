/*
 * Asks for a rate in an editable list and hands the text to the FrmAcertoEstoque that is its
 * parent. The constructor builds the box and watches it for keys; Enter goes to reject(), which
 * decides between accepting, asking and leaving. The parent's aliquotaselecionada carries the
 * result: the text shown, or empty when the operator leaves without one.
 */
#include "frmselecionaalicota.h"

#include "frmacertoestoque.h"

#include "core/nomeado.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace stock {

FrmSelecionaAlicota::FrmSelecionaAlicota(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmselecionaalicota"));
    setWindowTitle(QStringLiteral("Seleção de Aliquota"));
    cmbAliquota = core::nomeado(new QComboBox, "cmbAliquota");
    cmbAliquota->setEditable(true);
    // A typed rate is used as it stands and does not join the list.
    cmbAliquota->setInsertPolicy(QComboBox::NoInsert);
    cmbAliquota->setCompleter(nullptr);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Selecione a Aliquota")));
    raiz->addWidget(cmbAliquota);
    // The box and its inner line edit are separate objects, and either may receive the key, so
    // both are watched.
    cmbAliquota->installEventFilter(this);
    cmbAliquota->lineEdit()->installEventFilter(this);
}

bool FrmSelecionaAlicota::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusIn && objeto == cmbAliquota->lineEdit()) {
        cmbAliquota->lineEdit()->selectAll();
    } else if (evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// The one closing rule of Enter, Esc and the close button.
void FrmSelecionaAlicota::reject()
{
    // Closing may call reject() again; the flag stops a second round of questions.
    if (m_fechando)
        return;
    auto* acerto = qobject_cast<FrmAcertoEstoque*>(parentWidget());
    const QString texto = cmbAliquota->currentText();
    if (!texto.isEmpty()) {
        // Under another kind of parent the dialog still closes, but the rate is not passed on.
        if (acerto)
            acerto->aliquotaselecionada = texto;
        m_fechando = true;
        done(QDialog::Accepted);
        m_fechando = false;
        return;
    }
    using platform::Button;
    if (platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            QStringLiteral("Aliquota não selecionada, deseja verificar ?"),
                                            platform::Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes) {
        // Yes keeps the dialog open for a choice; No, the default, clears the parent's rate and
        // closes.
        cmbAliquota->setFocus();
        return;
    }
    if (acerto)
        acerto->aliquotaselecionada.clear();
    m_fechando = true;
    QDialog::reject();
    m_fechando = false;
}

} // namespace stock

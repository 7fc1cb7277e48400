/*
 * Builds a small dialog that tells the user a screen is not available yet and offers nothing but a
 * Close button.
 */
#include "placeholder.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace core {

// The caller shows the dialog. With a parent, Qt deletes it along with the parent; without one,
// the caller must delete it.
QDialog* criaFormularioProvisorio(QWidget* parent, const QString& nomeForm, const QString& titulo)
{
    auto* form = new QDialog(parent);
    form->setObjectName(nomeForm);
    form->setProperty("provisorio", true);
    form->setWindowTitle(titulo);
    auto* layout = new QVBoxLayout(form);
    // Both values go into one arg() call, so a %2 inside titulo stays as it is.
    auto* aviso = new QLabel(QObject::tr("%1 (%2)\n\nEsta tela ainda não está disponível nesta versão.")
                                 .arg(titulo, nomeForm));
    aviso->setObjectName("lblProvisorio");
    layout->addWidget(aviso);
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Close);
    // Close has the reject role, so it emits rejected(), which closes nothing without this
    // connection.
    QObject::connect(botoes, &QDialogButtonBox::rejected, form, &QDialog::reject);
    layout->addWidget(botoes);
    return form;
}

} // namespace core

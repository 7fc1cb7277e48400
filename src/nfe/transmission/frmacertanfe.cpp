/*
 * A modal form where the operator types a saved note's access key, receipt and status, which go as
 * plain text to GravaAcertoNFe. The constructor fits the boxes to the declared column widths and
 * connects the buttons. salvar ends in one of two ways: the form is cleared for the next note, or
 * a message is shown and the typed values stay for correction. limpar is the shared reset for the
 * button and for a successful save. The form is opened by name through the entry made in
 * registraFrmAcertaNFe.
 */
#include "frmacertanfe.h"

#include "acertonfe.h"

#include "widgets/campos.h"
#include "widgets/dimensiona.h"
#include "core/erros.h"
#include "widgets/formularios.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nfe::transmission {
namespace {

using core::nomeado;

QPushButton* botaoAcertanfe(const QString& legenda, const char* nome)
{
    auto* b = nomeado(new QPushButton(legenda), nome);
    b->setAutoDefault(false);   // Enter moves between the fields; only a click saves
    return b;
}

} // namespace

FRMACERTANFE::FRMACERTANFE(QWidget* parent)
    : QDialog(parent)
    , txtchave(nomeado(new QLineEdit, "txtchave"))
    , txtrecibo(nomeado(new QLineEdit, "txtrecibo"))
    , cmbstatus(nomeado(new QComboBox, "cmbstatus"))
    , CMDSALVAR(botaoAcertanfe(tr("SALVAR"), "CMDSALVAR"))
    , CMDLIMPAR(botaoAcertanfe(tr("LIMPAR"), "CMDLIMPAR"))
{
    setObjectName(QStringLiteral("FRMACERTANFE"));
    setWindowTitle(tr("ACERTO DE INFORMACAO DA NFE"));
    setModal(true);

    // NFE_CHAVEACESSO holds "NFe" before the key.
    const QString nota = QStringLiteral("NOTA_FISCAL_ELETRONICA");
    // The label in front of the box shows the prefix, so its three characters come off the limit:
    // a declared width of 47 lets 44 be typed. A width of 3 or less would give a zero or negative
    // limit, so the box then keeps its default.
    if (const int largura = schema::LarguraDeclarada(nota, QStringLiteral("NFE_CHAVEACESSO")); largura > 3)
        txtchave->setMaxLength(largura - 3);
    schema::LimitaLargura(txtrecibo, nota, QStringLiteral("NFE_RECIBO"));
    cmbstatus->setEditable(true);
    // An editable combo would otherwise add typed text to its list on Enter, and the two fixed
    // choices would grow.
    cmbstatus->setInsertPolicy(QComboBox::NoInsert);
    cmbstatus->addItems({StatusTransmitido, StatusNaoTransmitido});
    cmbstatus->setCurrentText(StatusTransmitido);
    for (QWidget* campo : {static_cast<QWidget*>(txtchave), static_cast<QWidget*>(txtrecibo),
                           static_cast<QWidget*>(cmbstatus)})
        core::ComportamentoCampo::aplica(campo);

    // The key box shows the 44 digits of a key whole.
    txtchave->setMinimumWidth(core::LarguraParaTexto(txtchave, QString(44, u'9')));
    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(tr("CHAVE DE ACESSO:")), 0, 0, 1, 2);
    campos->addWidget(new QLabel(tr("NFe")), 1, 0);
    campos->addWidget(txtchave, 1, 1);
    campos->addWidget(new QLabel(tr("RECIBO:")), 2, 0, 1, 2);
    campos->addWidget(txtrecibo, 3, 1);
    campos->addWidget(new QLabel(tr("STATUS:")), 4, 0, 1, 2);
    campos->addWidget(cmbstatus, 5, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CMDSALVAR);
    botoes->addWidget(CMDLIMPAR);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);
    core::LarguraDoTitulo(this);

    setTabOrder(txtchave, txtrecibo);
    setTabOrder(txtrecibo, cmbstatus);
    setTabOrder(cmbstatus, CMDSALVAR);
    setTabOrder(CMDSALVAR, CMDLIMPAR);
    txtchave->setFocus();

    connect(CMDSALVAR, &QPushButton::clicked, this, &FRMACERTANFE::salvar);
    connect(CMDLIMPAR, &QPushButton::clicked, this, &FRMACERTANFE::limpar);
}

void FRMACERTANFE::salvar()
{
    std::optional<RecusaAcertoNFe> recusa;
    try {
        // An empty result is the one sign of success. A value refused by exception is shown with
        // the fields untouched, and other exceptions go on to the caller.
        recusa = GravaAcertoNFe({txtchave->text(), txtrecibo->text(), cmbstatus->currentText()});
    } catch (const core::ErroValorRecusado& erro) {
        platform::aviso(this, erro.texto(), platform::Icon::Critical, QStringLiteral("ATENÇÃO"));
        return;
    }
    if (!recusa) {
        limpar();
        return;
    }
    platform::aviso(this, recusa->mensagem, platform::Icon::Critical, QStringLiteral("ATENÇÃO"));
    using Campo = RecusaAcertoNFe::Campo;
    // The focus moves after the message has returned, to the field the refusal names; Nenhum names
    // none and leaves the focus alone.
    switch (recusa->campo) {
    case Campo::Chave: txtchave->setFocus(); break;
    case Campo::Recibo: txtrecibo->setFocus(); break;
    case Campo::Status: cmbstatus->setFocus(); break;
    case Campo::Nenhum: break;
    }
}

void FRMACERTANFE::limpar()
{
    txtchave->clear();
    txtrecibo->clear();
    cmbstatus->setCurrentText(StatusTransmitido);
    txtchave->setFocus();
}

void FRMACERTANFE::keyPressEvent(QKeyEvent* ev)
{
    // Esc is taken here and goes through close(), before QDialog's own key handling sees it.
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(ev);
}

void registraFrmAcertaNFe()
{
    core::registraFormulario(QStringLiteral("FRMACERTANFE"), [](QWidget* parent) { return new FRMACERTANFE(parent); });
}

} // namespace nfe::transmission

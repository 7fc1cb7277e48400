// "Imprimir" of the search tab: the list of the calls found, the statistics
// listing on a printer, and the calls per operator.
#include "frmchamados.h"

#include "listagens.h"

#include "core/conversoes.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

namespace helpdesk {
namespace {

using platform::Icon;

const QString ATENCAO_LISTAGEM = QStringLiteral("Atenção");

} // namespace

void FRMCHAMADOS::Command1_Click()
{
    if (chklist->isChecked())
        return;   // the list of the calls found comes with its layout
    if (CHKDETALHADO->isChecked())
        ListagemChamadosTexto();
}

void FRMCHAMADOS::ListagemChamadosTexto()
{
    const std::optional<QDate> inicio = core::LeData(TXTPERIODO1->text());
    if (!inicio) {
        platform::aviso(this, QStringLiteral("Data Inicio Invalida, Verifique"), Icon::Critical, ATENCAO_LISTAGEM);
        TXTPERIODO1->setFocus();
        return;
    }
    const QDate fim = core::LeData(TXTPERIODOFINAL->text()).value_or(platform::hoje());
    if (fim < *inicio) {
        platform::aviso(this, QStringLiteral("Periodo Invalido, Verifique"), Icon::Critical, ATENCAO_LISTAGEM);
        TXTPERIODO1->setFocus();
        return;
    }
    Command1->setText(QStringLiteral("AGUARDE"));
    Command1->repaint();
    setEnabled(false);
    // The caption and the form come back however the printing ends.
    struct Restaura {
        FRMCHAMADOS* f;
        QPushButton* b;
        ~Restaura()
        {
            b->setText(QStringLiteral("Imprimir"));
            f->setEnabled(true);
        }
    } restaura {this, Command1};
    const QString impressora =
        core::EscolheImpressora(this) ? core::impressoraAtual() : core::catalogoImpressoras().padrao();
    const ListagemDeChamados listagem = MontaListagemChamados(*inicio, fim, platform::hoje());
    QString erro;
    if (!ImprimeListagemChamados(listagem, impressora, erro))
        platform::aviso(this, QStringLiteral("Não foi possível imprimir a listagem: ") + erro, Icon::Critical,
                        ATENCAO_LISTAGEM);
}

} // namespace helpdesk

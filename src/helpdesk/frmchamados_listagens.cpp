// "Imprimir" of the search tab: the list of the calls found, the statistics
// listing on a printer, and the calls per operator.
#include "frmchamados.h"

#include "listagens.h"

#include "core/conversoes.h"
#include "core/datas.h"
#include "reports/engine/relatorio.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace helpdesk {
namespace {

using platform::Icon;

const QString ATENCAO_LISTAGEM = QStringLiteral("Atenção");

} // namespace

void FRMCHAMADOS::Command1_Click()
{
    // The first mark wins: with both boxes ticked the list of the calls found is produced. With
    // neither, the report per operator comes out.
    if (chklist->isChecked())
        ListaGrid();
    else if (CHKDETALHADO->isChecked())
        ListagemChamadosTexto();
    else
        ChamadasPorAtendente();
}

void FRMCHAMADOS::ListaGrid()
{
    // No filters means the screen could not supply them; the listing then ends without a message
    // of its own.
    std::optional<FiltrosConsulta> f = FiltrosDaTela();
    if (!f)
        return;
    // The listing takes neither the free text nor the sub-type, on-duty and PABX marks.
    f->texto.clear();
    f->subtipo.clear();
    f->plantao = false;
    f->pabx = false;
    // The query runs before the report is built, so an empty result ends in a notice and not in a
    // blank preview.
    core::Registros rs = ListaGridChamados(*f);
    if (rs.eof()) {
        platform::aviso(this, QStringLiteral("Nenhuma informação encontrada."), Icon::Information, ATENCAO_LISTAGEM);
        return;
    }
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("helpdesk"), QStringLiteral("ActvClient2"));
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    r.elemento(QStringLiteral("lblTitulo")).texto = QStringLiteral("Listagem");
    // Called for the detail lines as they are laid out. It captures nothing from this method, and
    // its f is the line being formatted, not the filters above.
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.elemento(QStringLiteral("fldAcompanhamento")).texto = AcompanhamentoDoCliente(f.texto(QStringLiteral("ch_codigocliente")));
        // "Data": the closing date of a closed call, the opening date of any other.
        const bool fechada = core::DataDoValor(f.campo(QStringLiteral("CH_DATAFECHAMENTO"))).has_value();
        // Exactly one of the two date fields is visible on a line, so a line never shows both
        // dates or none of the fields.
        f.elemento(QStringLiteral("fldAbertura")).visivel = !fechada;
        f.elemento(QStringLiteral("fldFechamento")).visivel = fechada;
    });
    // The records are moved into the report; rs must not be read after this.
    r.defineRegistros(std::move(rs));
    r.visualiza(this);
}

void FRMCHAMADOS::ChamadasPorAtendente()
{
    // A period box without a date gets today.
    const QString hoje = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    // Today is written into the boxes themselves, so the operator sees the period used and both
    // dates below can be read without a further check. Two empty boxes give a report for today
    // alone.
    for (core::MascaraEdit* m : {TXTPERIODO1, TXTPERIODOFINAL})
        if (!core::LeData(m->text()))
            m->setText(hoje);
    const QDate inicio = *core::LeData(TXTPERIODO1->text());
    const QDate fim = *core::LeData(TXTPERIODOFINAL->text());
    reports::Relatorio r =
        reports::Relatorio::daArea(QStringLiteral("helpdesk"), QStringLiteral("ActivChamadasAtendente"));
    r.elemento(QStringLiteral("datEmiss")).texto =
        hoje + u' ' + platform::agora().time().toString(QStringLiteral("hh:mm:ss"));
    r.elemento(QStringLiteral("DATINI")).texto = TXTPERIODO1->text();
    r.elemento(QStringLiteral("DATFIM")).texto = TXTPERIODOFINAL->text();
    // The detail lines alternate light grey (the first) and white.
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
    });
    r.defineRegistros(ChamadosPorOperador(inicio, fim));
    r.visualiza(this);
}

void FRMCHAMADOS::ListagemChamadosTexto()
{
    // The start date is required here and is not filled in, unlike in ChamadasPorAtendente.
    const std::optional<QDate> inicio = core::LeData(TXTPERIODO1->text());
    if (!inicio) {
        platform::aviso(this, QStringLiteral("Data Inicio Invalida, Verifique"), Icon::Critical, ATENCAO_LISTAGEM);
        TXTPERIODO1->setFocus();
        return;
    }
    // A missing end date means today. With the start at 01/03 and today 15/03 the period is 01/03
    // to 15/03; a start after today is then refused just below.
    const QDate fim = core::LeData(TXTPERIODOFINAL->text()).value_or(platform::hoje());
    if (fim < *inicio) {
        platform::aviso(this, QStringLiteral("Periodo Invalido, Verifique"), Icon::Critical, ATENCAO_LISTAGEM);
        TXTPERIODO1->setFocus();
        return;
    }
    Command1->setText(QStringLiteral("AGUARDE"));
    // Painted at once, because the work that follows keeps the event loop from doing it.
    Command1->repaint();
    setEnabled(false);
    // The caption and the form come back however the printing ends.
    struct Restaura {
        FRMCHAMADOS* f;
        QPushButton* b;
        ~Restaura()
        {
            // The caption is restored as fixed text, so a change to the button's usual caption has
            // to be made here too.
            b->setText(QStringLiteral("Imprimir"));
            f->setEnabled(true);
        }
    } restaura {this, Command1};
    // When no printer is chosen in the dialog, the listing goes to the default printer; it is not
    // cancelled.
    const QString impressora =
        core::EscolheImpressora(this) ? core::impressoraAtual() : core::catalogoImpressoras().padrao();
    const ListagemDeChamados listagem = MontaListagemChamados(*inicio, fim, platform::hoje());
    QString erro;
    // erro is filled in by the call. The message appears while the form is still disabled, since
    // restaura acts only when the method ends.
    if (!ImprimeListagemChamados(listagem, impressora, erro))
        platform::aviso(this, QStringLiteral("Não foi possível imprimir a listagem: ") + erro, Icon::Critical,
                        ATENCAO_LISTAGEM);
}

} // namespace helpdesk

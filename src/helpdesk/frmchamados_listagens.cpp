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
    if (chklist->isChecked())
        ListaGrid();
    else if (CHKDETALHADO->isChecked())
        ListagemChamadosTexto();
    else
        ChamadasPorAtendente();
}

void FRMCHAMADOS::ListaGrid()
{
    FiltrosConsulta f;
    f.empresa = codigoEmpresa();
    f.hoje = platform::hoje();
    using S = FiltrosConsulta::Situacao;
    using D = FiltrosConsulta::DataDoPeriodo;
    using O = FiltrosConsulta::Ordem;
    f.situacao = OPTFECHADAS->isChecked()     ? S::Fechados
               : OPTTODAS->isChecked()        ? S::Todos
               : OPTCANCELADAS->isChecked()   ? S::Excluidos
               : optAtraso->isChecked()       ? S::EmAtraso
                                              : S::Abertos;
    f.dataDoPeriodo = OPTABERTURA->isChecked()     ? D::Abertura
                    : OPTFECHAMENTO->isChecked()   ? D::Fechamento
                    : optDataPrev->isChecked()     ? D::Previsao
                                                   : D::Nenhuma;
    f.ordem = OPTABERTURAORDEM->isChecked()     ? O::Abertura
            : OPTFECHAMENTOORDEM->isChecked()   ? O::Fechamento
            : OPTPREVISAO->isChecked()          ? O::Previsao
                                                : O::Nenhuma;
    f.inicio = core::LeData(TXTPERIODO1->text());
    f.fim = core::LeData(TXTPERIODOFINAL->text());
    f.tipo = cmbdescr->currentText();
    f.urgente = chkUrgentePesquisa->isChecked();
    f.deslocamento = chkdeslocamento->isChecked();
    f.trabalhando = chktrab->isChecked();
    f.atendente = cmbatendenteconsulta->currentText();
    f.tecnico = cmbtecnicoconsulta->currentText();
    f.localizacao = cmblocalizacaoconsulta->currentText();
    f.cidade = CMBCIDADES->currentText();
    if (const QString cliente = TXTCODIGOCLIENTE3->text().trimmed(); !cliente.isEmpty()) {
        f.cliente = core::InteiroDigitado(cliente);
        if (!f.cliente) {
            platform::aviso(this, QStringLiteral("CÓDIGO DO CLIENTE INVÁLIDO, VERIFIQUE"), Icon::Critical,
                            QStringLiteral("ATENÇÃO"));
            TXTCODIGOCLIENTE3->setFocus();
            return;
        }
    }
    core::Registros rs = ListaGridChamados(f);
    if (rs.eof()) {
        platform::aviso(this, QStringLiteral("Nenhuma informação encontrada."), Icon::Information, ATENCAO_LISTAGEM);
        return;
    }
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("helpdesk"), QStringLiteral("ActvClient2"));
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    r.elemento(QStringLiteral("lblTitulo")).texto = QStringLiteral("Listagem");
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.elemento(QStringLiteral("fldAcompanhamento")).texto = AcompanhamentoDoCliente(f.texto(QStringLiteral("ch_codigocliente")));
        // "Data": the closing date of a closed call, the opening date of any other.
        const bool fechada = core::DataDoValor(f.campo(QStringLiteral("CH_DATAFECHAMENTO"))).has_value();
        f.elemento(QStringLiteral("fldAbertura")).visivel = !fechada;
        f.elemento(QStringLiteral("fldFechamento")).visivel = fechada;
    });
    r.defineRegistros(std::move(rs));
    r.visualiza(this);
}

void FRMCHAMADOS::ChamadasPorAtendente()
{
    // A period box without a date gets today.
    const QString hoje = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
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

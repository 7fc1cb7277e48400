// Tab 1 of the window: its reports. "Rel. Detalhado", "Rel. Resumido" and
// "Rel. Espelho Nota" over the history filters, and "Rel. Simples" and
// "Rel. Produção" over the production or loss operations, each shown modally
// in preview.
#include "frmacertoestoque.h"

#include "relatoriosacerto.h"

#include "core/erros.h"
#include "platform/interaction.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <functional>

namespace stock {
namespace {

using platform::Icon;

const QString TITULO_RELATORIOS_ACERTO = QStringLiteral("Atenção");

void avisoRelatorioAcerto(QWidget* pai, const QString& texto, Icon icone)
{
    platform::interaction().show(pai, {TITULO_RELATORIOS_ACERTO, texto, icone});
}

// The rows of a report read and shown in preview, or the message of an empty
// result; false when nothing was shown.
bool mostraRelatorioAcerto(QWidget* pai, const QString& layout, const std::function<core::Registros()>& consulta,
                           const QString& vazio,
                           const std::function<void(reports::Relatorio&)>& ajusta = {})
{
    // The query, the adjustment and the preview all run inside the try, so a core::Erro from any
    // of them ends in the critical message and false. Other exceptions pass through to the caller.
    try {
        core::Registros linhas = consulta();
        if (linhas.vazio()) {
            avisoRelatorioAcerto(pai, vazio, Icon::Information);
            return false;
        }
        // The rows are moved into the report, so the empty test has to come before this; linhas is
        // not to be read afterwards.
        reports::Relatorio r = PreparaRelatorioAcerto(layout, std::move(linhas));
        // ajusta runs after the query and before the preview, so it can use what the query left in
        // the caller's variables. The default is an empty function, hence the test.
        if (ajusta)
            ajusta(r);
        r.visualiza(pai);
        return true;
    } catch (const core::Erro& e) {
        avisoRelatorioAcerto(pai, core::MensagemParaOperador(e), Icon::Critical);
        return false;
    }
}

// The two texts differ only in the space before the exclamation mark: the first serves the three
// history reports, the second the reports by reason.
const QString NENHUM_RELATORIO_ENTRADA = QStringLiteral("Nenhum registro encontrado!");
const QString NENHUM_RELATORIO_MOTIVO = QStringLiteral("Nenhum registro encontrado !");

} // namespace

// Meant to run once per window: a second call would connect each button again, and one click would
// then show its report twice.
void FrmAcertoEstoque::ligaRelatorios()
{
    connect(cmdRelDetalhado, &QPushButton::clicked, this, &FrmAcertoEstoque::CmdRelDet_Click);
    connect(cmdRelResumido, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdRelRes_Click);
    connect(cmdRelEspelho, &QPushButton::clicked, this, &FrmAcertoEstoque::CMDRELATORIO_Click);
    connect(cmdRelSimples, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdrelsimples_Click);
    connect(cmdRelProducao, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdRelProducaoPerda_Click);
}

void FrmAcertoEstoque::CmdRelDet_Click()
{
    // The filters are read from the screen once, so the layout and the query work from the same
    // values. The lambda may hold f by reference because it runs before mostraRelatorioAcerto
    // returns.
    const FiltrosHistorico f = FiltrosDaTela();
    mostraRelatorioAcerto(this, LayoutDetalhado(f), [&] { return ConsultaRelatorioDetalhado(f); },
                          NENHUM_RELATORIO_ENTRADA);
}

void FrmAcertoEstoque::cmdRelRes_Click()
{
    const FiltrosHistorico f = FiltrosDaTela();
    mostraRelatorioAcerto(this, LayoutResumido(f), [&] { return ConsultaRelatorioResumido(f); },
                          NENHUM_RELATORIO_ENTRADA);
}

void FrmAcertoEstoque::CMDRELATORIO_Click()
{
    const FiltrosHistorico f = FiltrosDaTela();
    mostraRelatorioAcerto(this, QStringLiteral("ActvRequis2"), [&] { return ConsultaEspelhoNota(f); },
                          NENHUM_RELATORIO_ENTRADA);
}

void FrmAcertoEstoque::cmdrelsimples_Click()
{
    // The two production or loss reports share RelatorioMotivo and differ only in this grouping.
    RelatorioMotivo(AgrupamentoMotivo::SetorEProduto);
}

void FrmAcertoEstoque::cmdRelProducaoPerda_Click()
{
    RelatorioMotivo(AgrupamentoMotivo::Produto);
}

// Needs exactly one of the two boxes checked: both or neither gives a message and nothing is read.
// From there producao alone tells the two kinds apart.
void FrmAcertoEstoque::RelatorioMotivo(AgrupamentoMotivo agrupamento)
{
    // 1.
    const bool producao = chkProducaoRel->isChecked();
    const bool perda = chkRelPerda->isChecked();
    if (producao && perda) {
        avisoRelatorioAcerto(this,
                             QStringLiteral("Somente um relatório de cada vez, você quer relatório de Perda ou Produção?"),
                             Icon::Critical);
        return;
    }
    if (!producao && !perda) {
        avisoRelatorioAcerto(this, QStringLiteral("Falta Escolher Perda ou Produção."), Icon::Critical);
        return;
    }
    // 4, 5.
    TITULO_RELATORIO_MOTIVO() = producao ? TITULO_PRODUCAO : TITULO_PERDA;
    // The Ids of the operations marked "X", in a column whose title is also "X". Row 0 and the
    // last row are skipped; with no mark the list goes to the query empty.
    QStringList marcadas;
    for (int l = 1; l < gridoperacoes->Rows() - 1; ++l)
        if (core::CelulaPorTitulo(gridoperacoes, l, QStringLiteral("X")) == QLatin1String("X"))
            marcadas << core::CelulaPorTitulo(gridoperacoes, l, QStringLiteral("Id"));
    // 2, 3, 6, 7.
    const FiltrosHistorico f = FiltrosDaTela();
    // Declared outside the lambdas because both use it: the query fills it, and the adjustment
    // later reads its dates.
    ConsultaMotivo consulta;
    const bool mostrado = mostraRelatorioAcerto(
        this, QStringLiteral("ActvMotivo"),
        [&] {
            consulta = ConsultaRelatorioMotivo(f, producao, agrupamento, marcadas);
            // Only the rows are moved out; inicio and fim stay in consulta for the adjustment.
            return std::move(consulta.linhas);
        },
        NENHUM_RELATORIO_MOTIVO,
        [&](reports::Relatorio& r) {
            r.elemento(QStringLiteral("fldInicio")).texto = consulta.inicio;
            r.elemento(QStringLiteral("fldFim")).texto = consulta.fim;
            PoeResumoMotivo(r, ResumoRodapeMotivo(f, producao));
        });
    // After an empty result or an error the reason chooser keeps its choice, so the operator can
    // change a filter and try again.
    if (!mostrado)
        return;
    // Reached once the preview has returned, so the title is cleared only after the report used
    // it.
    TITULO_RELATORIO_MOTIVO().clear();
    // Index -1 drops the chosen reason, and the text is cleared as well so that nothing typed
    // remains.
    cmbmotivo2->setCurrentIndex(-1);
    cmbmotivo2->setEditText(QString());
}

} // namespace stock

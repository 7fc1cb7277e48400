/*
 * Builds the extra buttons of the transmission tab, connects them and the form's own ones, and
 * keeps the marks of the two note grids. A mark in the pending list is stored in the database and
 * then shown, while a mark in the transmitted list stays in its grid and decides which action
 * buttons are enabled. The export and preview handlers set the two public flags and then start the
 * generation run, which receives both. The constructor must create the controls before it connects
 * them.
 */
#include "acoesnotafisc.h"

#include "cancelanotafisc.h"
#include "cartacorrecaonotafisc.h"
#include "consultanotafisc.h"
#include "emailnotafisc.h"
#include "geracaonotafisc.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "nfe/transmission/listasnfe.h"
#include "nfe/transmission/transmissaonfe.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/globais.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace nfe_legacy::transmission {
namespace {

using entry::FrmNotaFisc;
using platform::Icon;

const QString ATENCAO_ACOES_NOTAFISC = QStringLiteral("ATENÇÃO");
const QString SELEC_ACOES_NOTAFISC = QStringLiteral("SELEC");

// The eight buttons of the actions on transmitted notes, by name.
enum BotaoAcaoNotaFisc { Consultar, Imprimir, Cancelar, Duplicar, Xml, Email, Etiqueta, Cce, BotoesAcaoNotaFisc };
// Indexed by the enum above, so names and enumerators must keep the same order; the last
// enumerator is only the size.
constexpr const char* NOMES_ACOES_NOTAFISC[BotoesAcaoNotaFisc] = {
    "cmdconsultar", "cmdimprimirdanfe", "CmdCancelarnota", "CMDDUPLICARNFE",
    "CMDXML",       "cmdemail",         "btnetiqtransp",   "cmdCCE"};

// Row 0 and the last row are not treated as notes. With Rows() at 5 the notes are rows 1 to 3, and
// with Rows() at 2 the result is 0, so loops starting at 1 do nothing.
int ultimaLinhaAcoesNotaFisc(const core::Grade* g) { return g->Rows() - 2; }

QBoxLayout* linhaDeBotoesNotaFisc(QGroupBox* quadro)
{
    // A missing frame, a frame without a box layout and one without a horizontal row all give
    // null, and the caller then places nothing.
    auto* v = quadro ? qobject_cast<QBoxLayout*>(quadro->layout()) : nullptr;
    if (!v)
        return nullptr;
    // the last row of buttons
    for (int i = v->count() - 1; i >= 0; --i)
        if (auto* h = qobject_cast<QHBoxLayout*>(v->itemAt(i)->layout()))
            return h;
    return nullptr;
}

// Inserts before the layout's closing stretch, when it has one.
void poeAntesDoFimNotaFisc(QBoxLayout* l, QWidget* w)
{
    if (!l)
        return;
    // With two buttons and a stretch the count is 3, so the widget goes in at index 2 and the
    // stretch moves to 3. An empty layout gives -1 and takes the plain append.
    const int ultimo = l->count() - 1;
    if (ultimo >= 0 && l->itemAt(ultimo)->spacerItem())
        l->insertWidget(ultimo, w);
    else
        l->addWidget(w);
}

} // namespace

AcoesNotaFisc::AcoesNotaFisc(FrmNotaFisc& form)
    : QObject(&form)
    , m_form(form)
{
    // da() finds the object by this name among the window's direct children, so both places must
    // use the same text.
    setObjectName(QStringLiteral("AcoesNotaFisc"));
    // liga connects the controls that monta creates, so the order cannot be swapped.
    monta();
    liga();
}

AcoesNotaFisc* AcoesNotaFisc::da(const FrmNotaFisc& form)
{
    return form.findChild<AcoesNotaFisc*>(QStringLiteral("AcoesNotaFisc"), Qt::FindDirectChildrenOnly);
}

void AcoesNotaFisc::monta()
{
    FrmNotaFisc& f = m_form;
    CMDSELECAO = core::BotaoSemPadrao("CMDSELECAO", QStringLiteral("Tira seleção"));
    cmdemail = core::BotaoSemPadrao("cmdemail", QStringLiteral("Enviar XML/PDF Email"));
    cmdCCE = core::BotaoSemPadrao("cmdCCE", QStringLiteral("CC-e"));
    for (QPushButton* b : {cmdemail, cmdCCE, CMDSELECAO})
        PoeBotaoNotasTransmitidas(f, b);
    // Both start disabled and are governed by HabilitaAcoesPorSituacao, which finds them by their
    // object names.
    cmdemail->setEnabled(false);
    cmdCCE->setEnabled(false);

    cmdInutilizacao = core::BotaoSemPadrao("cmdInutilizacao", QStringLiteral("INUTILIZAÇÃO DE NFE"));
    cmdSair2 = core::BotaoSemPadrao("cmdSair2", QStringLiteral("SAIR"));
    FRAMEAGUARDE = core::nomeado(new QGroupBox(QStringLiteral("                 PROCESSO EM ANDAMENTO                ")),
                                 "FRAMEAGUARDE");
    pb1 = core::nomeado(new QProgressBar, "pb1");
    pb1->setRange(0, 100);
    pb1->setValue(0);
    {
        auto* v = new QVBoxLayout(FRAMEAGUARDE);
        v->addWidget(new QLabel(QStringLiteral("AGUARDE")));
        v->addWidget(pb1);
    }
    FRAMEAGUARDE->setVisible(false);
    if (auto* v = f.Frame6 ? qobject_cast<QBoxLayout*>(f.Frame6->layout()) : nullptr) {
        poeAntesDoFimNotaFisc(v, cmdInutilizacao);
        poeAntesDoFimNotaFisc(v, cmdSair2);
        poeAntesDoFimNotaFisc(v, FRAMEAGUARDE);
    }
    // Only prepared here, not started; its ticks move the bar in Timer2_Timer.
    Timer2 = core::nomeado(new QTimer(this), "Timer2");
    Timer2->setInterval(100);

    cmdGerarnota = core::BotaoSemPadrao("cmdGerarnota", QStringLiteral("GERADOR DE NOTAS"));
    // In the frame's own layout, which places the controls it does not name at its top.
    if (QLayout* l = f.frameAcoes ? f.frameAcoes->layout() : nullptr)
        l->addWidget(cmdGerarnota);
    CMDRELNOTAS = core::BotaoSemPadrao("CMDRELNOTAS", QStringLiteral("RELATORIO DE NOTAS"));
    if (auto* g = f.Frame7 ? qobject_cast<QGridLayout*>(f.Frame7->layout()) : nullptr)
        g->addWidget(CMDRELNOTAS, 3, 2);
}

void AcoesNotaFisc::liga()
{
    FrmNotaFisc& f = m_form;
    // The signal's row and column are dropped; the two double-click handlers read the current cell
    // from the grid instead.
    connect(f.gridNotas, &QTableWidget::cellDoubleClicked, this, [this] { gridNotas_DblClick(); });
    connect(f.gridtransmitidas, &QTableWidget::cellDoubleClicked, this, [this] { gridtransmitidas_DblClick(); });
    connect(CMDSELECAO, &QPushButton::clicked, this, &AcoesNotaFisc::CMDSELECAO_Click);
    connect(cmdCCE, &QPushButton::clicked, this, [this] { cmdCCE_Click(m_form); });
    connect(f.cmdconsultar, &QPushButton::clicked, this, [this] { cmdconsultar_Click(m_form); });
    connect(f.CmdCancelarnota, &QPushButton::clicked, this, [this] { CmdCancelarnota_Click(m_form); });
    connect(f.CMDEXPORT, &QPushButton::clicked, this, &AcoesNotaFisc::CMDEXPORT_Click);
    connect(f.CMDEXPORTASELEC, &QPushButton::clicked, this, &AcoesNotaFisc::CMDEXPORTASELEC_Click);
    connect(f.cmdvisualizadanfe, &QPushButton::clicked, this, &AcoesNotaFisc::cmdvisualizadanfe_Click);
    connect(cmdGerarnota, &QPushButton::clicked, this, [this] { m_form.SSTab2->setCurrentIndex(0); });
    connect(cmdInutilizacao, &QPushButton::clicked, this, [this] {
        core::abreFormularioModal(QStringLiteral("frmInutilizacao"), QStringLiteral("INUTILIZAÇÃO DE NF-E"), &m_form);
    });
    connect(CMDRELNOTAS, &QPushButton::clicked, this, [this] {
        core::abreFormularioModal(QStringLiteral("FrmRelatNFE"), QStringLiteral("Relatório NFE"), &m_form);
    });
    // Goes through the form's own exit button, so whatever is connected to that button runs for
    // both.
    connect(cmdSair2, &QPushButton::clicked, this, [this] { m_form.CMDSAIR->click(); });
    connect(Timer2, &QTimer::timeout, this, &AcoesNotaFisc::Timer2_Timer);
    connect(cmdemail, &QPushButton::clicked, this, [this] { EnviaEmailNotasTransmitidas(m_form); });
}

// At most this many buttons stand in one row under the transmitted notes, so
// that the window keeps to the width of a shop's screen.
constexpr int BotoesPorLinhaNotaFisc = 5;

void AcoesNotaFisc::PoeBotaoNotasTransmitidas(FrmNotaFisc& form, QPushButton* botao)
{
    QBoxLayout* linha = linhaDeBotoesNotaFisc(form.Frame9);
    if (!linha)
        return;
    int botoes = 0;
    // Only widgets count, so the closing stretch does not use up one of the places.
    for (int i = 0; i < linha->count(); ++i)
        botoes += linha->itemAt(i)->widget() ? 1 : 0;
    if (botoes >= BotoesPorLinhaNotaFisc) {
        // a new row below the last one, closed by a stretch like the first
        auto* quadro = qobject_cast<QBoxLayout*>(form.Frame9->layout());
        // Reached by the sixth button when the last row already holds five. The row is appended at
        // the end of the frame, where linhaDeBotoesNotaFisc, searching backwards, finds it for the
        // next button.
        auto* nova = new QHBoxLayout;
        nova->addStretch();
        quadro->addLayout(nova);
        linha = nova;
    }
    poeAntesDoFimNotaFisc(linha, botao);
}

void AcoesNotaFisc::gridNotas_DblClick()
{
    core::Grade* g = m_form.gridNotas;
    const int linha = g->Row();
    if (g->Rows() < 3 || linha < 1 || linha > ultimaLinhaAcoesNotaFisc(g))
        return;
    // The column is looked up by its title, so the handler does not depend on its position.
    const int coluna = core::ColunaPorTitulo(g, SELEC_ACOES_NOTAFISC).toInt();
    const bool marcar = g->TextMatrix(linha, coluna).trimmed() != QLatin1String("X");
    // The first three characters are the series and the last nine the number: "001000000123" gives
    // series 1 and number 123.
    const QString codigo = core::CelulaPorTitulo(g, linha, QStringLiteral("CÓDIGO"));
    // The database comes first. If the update throws, the method returns before touching the cell,
    // so the grid does not show a mark that was not stored.
    try {
        // The shown issuer's note of that series and number alone.
        core::CONEXAO_GERAL().executa(
            QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = ? WHERE NFE_EMITENTE = ? AND "
                           "NFE_SERIE = ? AND NFE_NUMERO = ?"),
            {marcar ? QStringLiteral("X") : QString(""), m_form.codigoEmitente(), codigo.left(3).toLongLong(),
             codigo.right(9).toLongLong()});
    } catch (const core::Erro& e) {
        platform::aviso(&m_form, e.texto(), Icon::Critical, ATENCAO_ACOES_NOTAFISC);
        return;
    }
    g->setTextMatrix(linha, coluna, marcar ? QStringLiteral("X") : QString());
}

void AcoesNotaFisc::gridtransmitidas_DblClick()
{
    core::Grade* g = m_form.gridtransmitidas;
    const int linha = g->Row();
    if (g->Rows() == 2 || linha < 1 || linha > ultimaLinhaAcoesNotaFisc(g))
        return;
    // Handled before the toggle, so opening the letter leaves the row's mark as it was.
    if (g->Col() == 7) {   // "CCe": the note's last correction letter
        VisualizaCCeNotaFisc(m_form, linha);
        return;
    }
    const int coluna = core::ColunaPorTitulo(g, SELEC_ACOES_NOTAFISC).toInt();
    // The mark is toggled before the check, so that the list of situations below already includes
    // this row.
    g->setTextMatrix(linha, coluna, g->TextMatrix(linha, coluna) == QLatin1String("X") ? QString() : QStringLiteral("X"));
    QStringList situacoes;
    for (int l = 1; l <= ultimaLinhaAcoesNotaFisc(g); ++l)
        if (g->TextMatrix(l, coluna) == QLatin1String("X"))
            situacoes << core::CelulaPorTitulo(g, l, QStringLiteral("SITUAÇÃO"));
    // A '|' in the result is taken to mean that the marked rows have more than one situation.
    if (!nfe::transmission::SituacoesMarcadas(situacoes).contains(u'|')) {
        HabilitaAcoesPorSituacao(m_form);
        return;
    }
    platform::aviso(&m_form, QStringLiteral("OUTRA NOTA COM SITUAÇÃO DIFERENTE JÁ FOI SELECIONADA, VERIFIQUE"),
                    Icon::Warning, ATENCAO_ACOES_NOTAFISC);
    // Takes back the mark just set. The buttons are not recalculated, as the marks that remain are
    // those they were last set for.
    g->setTextMatrix(linha, coluna, QString());
}

void AcoesNotaFisc::CMDSELECAO_Click()
{
    core::Grade* g = m_form.gridtransmitidas;
    const int coluna = core::ColunaPorTitulo(g, SELEC_ACOES_NOTAFISC).toInt();
    // These marks exist in the grid alone, so no table is updated; with none left, the call below
    // disables the action buttons.
    for (int l = 1; l <= ultimaLinhaAcoesNotaFisc(g); ++l)
        g->setTextMatrix(l, coluna, QString());
    HabilitaAcoesPorSituacao(m_form);
}

void AcoesNotaFisc::HabilitaAcoesPorSituacao(FrmNotaFisc& form)
{
    QPushButton* botoes[BotoesAcaoNotaFisc] = {};
    for (int b = 0; b < BotoesAcaoNotaFisc; ++b)
        botoes[b] = form.findChild<QPushButton*>(QString::fromLatin1(NOMES_ACOES_NOTAFISC[b]));
    // A button not found in the window is skipped, so the rules work with only some of them
    // present.
    const auto habilita = [&botoes](BotaoAcaoNotaFisc b, bool sim) {
        if (botoes[b])
            botoes[b]->setEnabled(sim);
    };
    // Starts with all of them off; the marked rows then switch on what their situation permits.
    for (int b = 0; b < BotoesAcaoNotaFisc; ++b)
        habilita(BotaoAcaoNotaFisc(b), false);
    core::Grade* g = form.gridtransmitidas;
    if (g->Rows() == 2)
        return;
    // Once a marked authorized row has IMPRESSA at "N", this stays true for the rest of the loop.
    // With marked rows reading S, N, S, the XML, e-mail and CC-e buttons go on, then off, and stay
    // off, so a single unprinted note blocks them for the whole selection.
    bool naoImpressa = false;
    for (int l = 1; l <= ultimaLinhaAcoesNotaFisc(g); ++l) {
        if (core::CelulaPorTitulo(g, l, SELEC_ACOES_NOTAFISC) != QLatin1String("X"))
            continue;
        const QString situacao = core::CelulaPorTitulo(g, l, QStringLiteral("SITUAÇÃO"));
        // Enabled by a marked row in any situation; a situation not named below enables nothing
        // else.
        habilita(Consultar, true);
        if (situacao == QStringLiteral("AUTORIZADO")) {
            for (BotaoAcaoNotaFisc b : {Imprimir, Cancelar, Duplicar, Etiqueta})
                habilita(b, true);
            if (core::CelulaPorTitulo(g, l, QStringLiteral("IMPRESSA")) == QLatin1String("N"))
                naoImpressa = true;
            for (BotaoAcaoNotaFisc b : {Xml, Email, Cce})
                habilita(b, !naoImpressa);
        } else if (situacao == QStringLiteral("REJEITADO") || situacao == QStringLiteral("INUTILIZADO")
                   || situacao == QStringLiteral("CANCELADO") || situacao == QStringLiteral("DENEGADO")) {
            habilita(Duplicar, true);
        }
    }
}

bool AcoesNotaFisc::confirmaTransmissao(const QString& pergunta)
{
    // A refusal ends without a message; the issuer is checked only after a yes.
    if (!platform::perguntaSimNao(&m_form, pergunta, ATENCAO_ACOES_NOTAFISC))
        return false;
    if (!nfe::transmission::EmitenteSelecionado(m_form.cnpjEmitente())) {
        platform::aviso(&m_form, QStringLiteral("APERTE 'F1' PARA SELECIONAR A EMPRESA QUE VAI EXPORTAR AS NOTAS"),
                        Icon::Information, ATENCAO_ACOES_NOTAFISC);
        return false;
    }
    return true;
}

// The qualified name is needed: the plain one would find this method again instead of the
// namespace's function.
void AcoesNotaFisc::GeraTransmiteNFeOCX() { transmission::GeraTransmiteNFeOCX(m_form, somente_selecionadas, visualizacao_nfe); }

void AcoesNotaFisc::CMDEXPORT_Click()
{
    if (!confirmaTransmissao(QStringLiteral("DESEJA TRANSMITIR TODAS AS NOTAS ?")))
        return;
    // Set on each run, since an earlier export of selected notes or a preview leaves it true.
    somente_selecionadas = false;
    GeraTransmiteNFeOCX();
}

void AcoesNotaFisc::CMDEXPORTASELEC_Click()
{
    if (!confirmaTransmissao(QStringLiteral("DESEJA TRANSMITIR AS NOTAS SELECIONADAS ?")))
        return;
    core::Grade* g = m_form.gridNotas;
    if (g->Rows() == 2) {
        platform::aviso(&m_form, QStringLiteral("NENHUMA NOTA PARA EXPORTAR"), Icon::Information, ATENCAO_ACOES_NOTAFISC);
        return;
    }
    bool marcada = false;
    // Stops at the first mark, as one is enough to go on.
    for (int l = 1; l <= ultimaLinhaAcoesNotaFisc(g) && !marcada; ++l)
        marcada = core::CelulaPorTitulo(g, l, SELEC_ACOES_NOTAFISC) == QLatin1String("X");
    if (!marcada) {
        platform::aviso(&m_form, QStringLiteral("NENHUMA NOTA SELECIONADA"), Icon::Information, ATENCAO_ACOES_NOTAFISC);
        return;
    }
    somente_selecionadas = true;
    GeraTransmiteNFeOCX();
}

void AcoesNotaFisc::cmdvisualizadanfe_Click()
{
    // The preview uses the same run as the exports, told apart by this flag, and asks no question
    // first. The flag is cleared afterwards so that the next export does not run as a preview;
    // somente_selecionadas keeps its value until an export sets it.
    visualizacao_nfe = true;
    somente_selecionadas = true;
    GeraTransmiteNFeOCX();
    visualizacao_nfe = false;
}

// The value climbs from 0 to 100 and starts again, which takes 101 ticks, about ten seconds at 100
// ms. It shows activity, not progress.
void AcoesNotaFisc::Timer2_Timer() { pb1->setValue(pb1->value() >= pb1->maximum() ? 0 : pb1->value() + 1); }

} // namespace nfe_legacy::transmission

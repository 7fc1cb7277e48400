/*
 * Builds the maintenance window and runs its steps one at a time. Each button is tied to a click
 * method, and the click methods hand their work to executa, directly or through executaAcao when
 * the step is a wired function. executa holds the busy flag, switches the buttons off and turns
 * the errors it catches into a message. The steps never touch the controls directly: they get the
 * shared Painel, which the constructor binds to this window's labels, bar and list.
 */
#include "frmintegridade.h"
#include "core/nomeado.h"

#include "chaves.h"
#include "correcao.h"

#include "widgets/formularios.h"
#include "platform/interaction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace schema {
namespace {

using core::nomeado;

QLabel* rotulo(const QString& texto, const char* nome)
{
    // The label starts without a parent; adding it to the window's layout gives it one, and the
    // window then deletes it.
    QLabel* l = nomeado(new QLabel(texto), nome);
    // Status lines carry declaration and table text, so Qt must not guess that a text with angle
    // brackets is markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

FrmIntegridade::FrmIntegridade(AcoesManutencao acoes, QWidget* parent, QStringList declaracoes)
    : QDialog(parent)
    , m_acoes(std::move(acoes))
    , m_declaracoes(std::move(declaracoes))
    , m_lblStatus(rotulo(tr("Status"), "lblStatus"))
    , m_lblErros(rotulo(QStringLiteral("0"), "lblErros"))
    , m_lblPercorrido(rotulo(QString(), "lblPercorrido"))
    , m_barra(nomeado(new QProgressBar, "BARRA"))
    , m_lstRelatorio(nomeado(new QListWidget, "lstRelatorio"))
{
    setObjectName(QStringLiteral("FrmIntegridade"));
    setWindowTitle(tr("Verificação de Integridade dos Dados"));

    // One table row per button, so a new step needs just a row here and its click method.
    struct Botao {
        const char* nome;
        QString texto;
        void (FrmIntegridade::*acao)();
    };
    const Botao botoes[] = {
        {"CmdIncia", tr("Verificar Integridade dos Dados"), &FrmIntegridade::CmdIncia_Click},
        {"CmdRepara", tr("Reparar Base de Dados"), &FrmIntegridade::FrmIntegridade_CmdRepara_Click},
        {"cmdRestaura", tr("Restaurar Backup Base de Dados"), &FrmIntegridade::FrmIntegridade_cmdRestaura_Click},
        {"cmdCriaCampTabela", tr("Criar Tabelas/Campos"), &FrmIntegridade::FrmIntegridade_cmdCriaCampTabela_Click},
        {"cmdRecriaChaveIndice", tr("Recriar Chaves/Índices"),
         &FrmIntegridade::FrmIntegridade_cmdRecriaChaveIndice_Click},
        {"cmdCamposSemUso", tr("Verif. Campos sem uso"), &FrmIntegridade::FrmIntegridade_cmdCamposSemUso_Click},
        {"cmdApagCampTabela", tr("Apaga Tabelas/Campos sem uso"),
         &FrmIntegridade::FrmIntegridade_cmdApagCampTabela_Click},
        {"cmdCorrCadastro", tr("Corrige Data Cadastro"), &FrmIntegridade::FrmIntegridade_cmdCorrCadastro_Click},
    };
    auto* grade = new QGridLayout;
    int i = 0;
    for (const Botao& b : botoes) {
        QPushButton* botao = nomeado(new QPushButton(b.texto), b.nome);
        // Push buttons in a QDialog are auto-default, so without this the Enter key could start a
        // maintenance step.
        botao->setAutoDefault(false);
        connect(botao, &QPushButton::clicked, this, b.acao);
        // Two buttons per row, filled left to right: the fifth one (i = 4) lands in row 2, column
        // 0.
        grade->addWidget(botao, i / 2, i % 2);
        m_botoes << botao;
        ++i;
    }
    // The range matches the percentage that Painel::progresso computes.
    m_barra->setRange(0, 100);
    m_barra->setValue(0);

    auto* contador = new QHBoxLayout;
    contador->addWidget(rotulo(tr("Erros Encontrados:"), "Label1"));
    contador->addWidget(m_lblErros);
    contador->addStretch();
    contador->addWidget(m_lblPercorrido);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(grade);
    raiz->addWidget(m_lblStatus);
    raiz->addLayout(contador);
    raiz->addWidget(m_barra);
    raiz->addWidget(m_lstRelatorio);
    // Only once the buttons belong to this window.
    for (qsizetype b = 1; b < m_botoes.size(); ++b)
        setTabOrder(m_botoes[b - 1], m_botoes[b]);

    m_painel.liga(this, m_lblStatus, m_lblErros, m_lblPercorrido, m_barra, m_lstRelatorio);
}

// A step may let pending events run or open a message, so a second call can arrive before the
// first returns; m_ocupado drops it.
void FrmIntegridade::executa(const std::function<void()>& passo)
{
    if (m_ocupado)
        return;
    m_ocupado = true;
    for (QPushButton* b : m_botoes)
        b->setEnabled(false);
    // The destructor frees the window on every way out, also when an exception of another type
    // passes through. As libera is declared before the try, the buttons stay off until the error
    // message is closed.
    struct Libera {
        FrmIntegridade& f;
        ~Libera()
        {
            for (QPushButton* b : f.m_botoes)
                b->setEnabled(true);
            f.m_ocupado = false;
        }
    } libera{*this};
    // Handlers are tried in order, so the lost connection must stay ahead of the general error to
    // get its own text. Both show just the first line of the error.
    try {
        passo();
    } catch (const ErroConexaoPerdida& e) {
        platform::aviso(this,
                        QStringLiteral("Atenção, a conexão com o banco de dados foi perdida e a operação foi "
                                       "interrompida.\r\n")
                            + e.texto().section(u'\n', 0, 0),
                        platform::Icon::Critical);
    } catch (const core::Erro& e) {
        platform::aviso(this, QStringLiteral("Atenção, a operação foi interrompida.\r\n") + e.texto().section(u'\n', 0, 0),
                        platform::Icon::Critical);
    }
}

void FrmIntegridade::executaAcao(const std::function<void(Painel&)>& acao)
{
    // Calling an empty std::function would throw, so an unwired step ends here, before the buttons
    // are switched off.
    if (acao)
        executa([&] { acao(m_painel); });
}

void FrmIntegridade::CmdIncia_Click()
{
    executa([this] { VerificaIntegridade(m_painel, m_acoes.verificacao, m_declaracoes); });
}

void FrmIntegridade::FrmIntegridade_cmdCriaCampTabela_Click()
{
    executa([this] { CriaTabelasCampos(m_painel, m_declaracoes); });
}

void FrmIntegridade::FrmIntegridade_cmdRecriaChaveIndice_Click()
{
    executa([this] { RecriaChavesIndicesDaBase(m_painel, m_declaracoes); });
}

void FrmIntegridade::FrmIntegridade_CmdRepara_Click() { executaAcao(m_acoes.CmdRepara); }
void FrmIntegridade::FrmIntegridade_cmdRestaura_Click() { executaAcao(m_acoes.cmdRestaura); }
void FrmIntegridade::FrmIntegridade_cmdCamposSemUso_Click() { executaAcao(m_acoes.cmdCamposSemUso); }
void FrmIntegridade::FrmIntegridade_cmdApagCampTabela_Click() { executaAcao(m_acoes.cmdApagCampTabela); }
void FrmIntegridade::FrmIntegridade_cmdCorrCadastro_Click() { executaAcao(m_acoes.cmdCorrCadastro); }

void registraFormularios(AcoesManutencao acoes)
{
    // The factory keeps its own copy of acoes, as it runs long after this call returns. It passes
    // no declarations, so the window works with the program's.
    core::registraFormulario(QStringLiteral("FrmIntegridade"), [acoes](QWidget* parent) -> QDialog* {
        return new FrmIntegridade(acoes, parent);
    });
}

} // namespace schema

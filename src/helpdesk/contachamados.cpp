/*
 * Shows live counts of open calls in two windows that query the database again every second. In
 * frmContaChamados the user picks a technician, the number label holds the last count, and the
 * timer compares it with a fresh one, logs the difference and starts a blink. FRMVERIFICACHAMADOS
 * does the same for the total, keeping the last count in a field and beeping on a change. Both
 * load their data and start their timer on the first show, not in the constructor.
 */
#include "contachamados.h"

#include "core/conexao.h"
#include "core/nomeado.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/sons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace helpdesk {
namespace {

core::Conexao& cxContador() { return core::CONEXAO_GERAL(); }

const QString TITULO_CONTADOR = QStringLiteral("Verificador de Chamados");
// Ends inside the WHERE clause, so that one query can add GROUP BY and the other a further AND.
const QString JUNCAO_TECNICOS = QStringLiteral(
    "FROM FUNCIONARIOS F INNER JOIN CHAMADOS C ON C.CH_LOCALIZACAO = F.FUNOM WHERE C.CH_STATUS = 'A'");

QLabel* rotuloGrande(const QString& texto, const char* nome, double escala)
{
    auto* l = core::nomeado(new QLabel(texto), nome);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * escala);
    l->setFont(f);
    return l;
}

} // namespace

// The grouping gives a name once, however many open calls its holder has.
QStringList TecnicosComChamadosAbertos()
{
    QStringList nomes;
    for (core::Registros rs = cxContador().consulta(QStringLiteral("SELECT F.FUNOM ") + JUNCAO_TECNICOS
                                                    + QStringLiteral(" GROUP BY F.FUNOM ORDER BY F.FUNOM"));
         !rs.eof(); rs.proximo())
        nomes << rs.texto(0);
    return nomes;
}

qint64 ChamadosAbertosDoTecnico(const QString& nome)
{
    return cxContador()
        .consulta(QStringLiteral("SELECT COUNT(*) ") + JUNCAO_TECNICOS + QStringLiteral(" AND F.FUNOM = ?"), {nome})
        .campo(0)
        .toLongLong();
}

qint64 TotalDeChamadosAbertos()
{
    return cxContador().consulta(QStringLiteral("SELECT COUNT(*) FROM CHAMADOS WHERE CH_STATUS = 'A'")).campo(0).toLongLong();
}

// The closing line feed lets the caller put the line in front of the older log. A difference of 2
// with abertos true gives "2 CHAMADO(S) ABERTO(S) (" followed by the time and ")".
QString LinhaDoContador(qint64 diferenca, bool abertos, const QDateTime& quando)
{
    return QString::number(diferenca)
        + (abertos ? QStringLiteral(" CHAMADO(S) ABERTO(S) (") : QStringLiteral(" CHAMADO(S) FECHADO(S) ("))
        + quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(")\n");
}

// ---- The technician's counter ------------------------------------------------------

frmContaChamados::frmContaChamados(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmContaChamados"));
    setWindowTitle(TITULO_CONTADOR);
    CmbFunc = core::nomeado(new QComboBox, "CmbFunc");
    CmbFunc->setMinimumWidth(260);
    lblqtdchamados = rotuloGrande(QStringLiteral("0"), "lblqtdchamados", 3.0);
    LBLAVISO = core::nomeado(new QLabel, "LBLAVISO");
    LBLAVISO->setAutoFillBackground(true);
    LBLAVISO->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LBLAVISO->setMinimumSize(420, 200);
    LBLAVISO->setWordWrap(true);
    chkbarulho = core::nomeado(new QCheckBox(QStringLiteral("Som")), "chkbarulho");
    auto* sair = core::BotaoSemPadrao("Command1", QStringLiteral("Sair"));
    Timer1 = core::nomeado(new QTimer(this), "Timer1");
    // One second is also the pace of the blink, which advances one step per tick.
    Timer1->setInterval(1000);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Técnico:"), CmbFunc);
    campos->addRow(QStringLiteral("Chamados:"), lblqtdchamados);
    campos->addRow(QStringLiteral("Aviso:"), LBLAVISO);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(chkbarulho);
    botoes->addStretch(1);
    botoes->addWidget(sair);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos, 1);
    raiz->addLayout(botoes);
    mostraCoresDoAviso(false);
    // activated fires on a choice by the user, not when the code changes the index.
    connect(CmbFunc, qOverload<int>(&QComboBox::activated), this, [this] { CmbFunc_Click(); });
    // "Sair": the window closes; the one that opened it ends the program.
    connect(sair, &QPushButton::clicked, this, &QDialog::accept);
    connect(Timer1, &QTimer::timeout, this, &frmContaChamados::Timer1_Timer);
}

void frmContaChamados::showEvent(QShowEvent* e)
{
    // A window can be shown more than once; the flag keeps the names from being added again.
    if (!m_carregado) {
        m_carregado = true;
        const QSignalBlocker bloqueio(CmbFunc);
        CmbFunc->addItems(TecnicosComChamadosAbertos());
        // Filling an empty combo selects its first name; -1 undoes that, so no technician looks
        // chosen before the user picks one.
        CmbFunc->setCurrentIndex(-1);
        Timer1->start();
    }
    QDialog::showEvent(e);
}

void frmContaChamados::mostraCoresDoAviso(bool invertidas)
{
    m_invertido = invertidas;
    // Green text on black, or black on green.
    const QColor verde(0, 255, 0);
    const QColor preto(0, 0, 0);
    QPalette p = LBLAVISO->palette();
    p.setColor(QPalette::Window, invertidas ? verde : preto);
    p.setColor(QPalette::WindowText, invertidas ? preto : verde);
    LBLAVISO->setPalette(p);
}

// Takes a fresh count as the new baseline, so that switching technician is not logged as calls
// opened or closed. The log is cleared for the first choice or a different name, and kept when the
// same one is chosen again.
void frmContaChamados::CmbFunc_Click()
{
    const QString nome = CmbFunc->currentText();
    lblqtdchamados->setText(QString::number(ChamadosAbertosDoTecnico(nome)));
    if (!m_escolhido || nome != m_tecnico)
        LBLAVISO->clear();
    m_tecnico = nome;
    m_escolhido = true;
}

void frmContaChamados::Timer1_Timer()
{
    if (!m_escolhido)
        return;
    // A blink lasts five ticks: the first four swap the colours and, if the box is ticked, sound;
    // the fifth restores green on black and resets the counter.
    if (m_piscando) {
        ++m_piscadas;
        if (m_piscadas < 5) {
            mostraCoresDoAviso(!m_invertido);
            if (chkbarulho->isChecked())
                core::campainha().toca({{500, 100}, {1000, 100}});
        } else {
            mostraCoresDoAviso(false);
            m_piscando = false;
            m_piscadas = 0;
        }
    }
    // The label is the store of the previous count, so its text must stay a plain number.
    const qint64 agora = ChamadosAbertosDoTecnico(m_tecnico);
    const qint64 antes = lblqtdchamados->text().toLongLong();
    if (agora == antes)
        return;
    // The difference is net: going from 3 to 5 logs 2 opened, while one opened and one closed
    // between two ticks log nothing. The newest line goes on top.
    LBLAVISO->setText(LinhaDoContador(agora > antes ? agora - antes : antes - agora, agora > antes, platform::agora())
                      + LBLAVISO->text());
    lblqtdchamados->setText(QString::number(agora));
    // The step counter is not reset here, so a change during a blink does not lengthen it.
    m_piscando = true;
}

// ---- The total counter -------------------------------------------------------------

FRMVERIFICACHAMADOS::FRMVERIFICACHAMADOS(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMVERIFICACHAMADOS"));
    setWindowTitle(TITULO_CONTADOR);
    LBLCHAMADOSABERTOS = rotuloGrande(QString(), "LBLCHAMADOSABERTOS", 2.5);
    LBLCHAMADOSABERTOS->setAlignment(Qt::AlignCenter);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(LBLCHAMADOSABERTOS);
    resize(560, 160);
    Timer1 = core::nomeado(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &FRMVERIFICACHAMADOS::Timer1_Timer);
}

// The first count is shown before the timer starts, so opening the window does not beep.
void FRMVERIFICACHAMADOS::showEvent(QShowEvent* e)
{
    if (!m_carregado) {
        m_carregado = true;
        mostra(TotalDeChamadosAbertos());
        Timer1->start();
    }
    QDialog::showEvent(e);
}

// Keeps the field and the label in step; the timer compares against the field.
void FRMVERIFICACHAMADOS::mostra(qint64 quantidade)
{
    m_quantidade = quantidade;
    LBLCHAMADOSABERTOS->setText(QStringLiteral("CHAMADOS ABERTOS: ") + QString::number(quantidade));
}

// An unchanged total leaves label and sound alone; a rise and a fall both give three beeps.
void FRMVERIFICACHAMADOS::Timer1_Timer()
{
    const qint64 quantidade = TotalDeChamadosAbertos();
    if (quantidade == m_quantidade)
        return;
    mostra(quantidade);
    for (int i = 0; i < 3; ++i)
        core::Bipe5();
}

} // namespace helpdesk

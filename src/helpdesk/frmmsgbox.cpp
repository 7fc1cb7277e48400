#include "frmmsgbox.h"

#include "core/nomeado.h"
#include "widgets/twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>

namespace helpdesk {
namespace {

QPushButton* botaoCartao(QWidget* pai, const QString& texto, const char* nome)
{
    auto* b = core::nomeado(new QPushButton(texto, pai), nome);
    b->setAutoDefault(false);
    return b;
}

// The width limits the buttons stop at, and the height limits.
constexpr int LARGURA_MAXIMA_CARTAO = 15000;
constexpr int LARGURA_MINIMA_CARTAO = 8000;
constexpr int ALTURA_MAXIMA_CARTAO = 10500;
constexpr int ALTURA_MINIMA_CARTAO = 3500;
constexpr int PASSO_CARTAO = 500;

} // namespace

frmmsgbox::frmmsgbox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmmsgbox"));
    TEXT = core::nomeado(new QPlainTextEdit(this), "TEXT");
    TEXT->setReadOnly(false);
    TEXT->setTabChangesFocus(true);
    CMDOK = botaoCartao(this, QStringLiteral("OK"), "CMDOK");
    cmdVisualizar = botaoCartao(this, QStringLiteral("Visualizar Chamado"), "cmdVisualizar");
    cmdFechar = botaoCartao(this, QStringLiteral("Fechar Chamado"), "cmdFechar");
    TXTTRAB = botaoCartao(this, QStringLiteral("Trabalhar"), "TXTTRAB");
    txtlimptrab = botaoCartao(this, QStringLiteral("Limpa Trab."), "txtlimptrab");
    cmdimp = botaoCartao(this, QStringLiteral("Imprimir Chamado"), "cmdimp");
    cmdPrevisao = botaoCartao(this, QStringLiteral("Historico de Previsão"), "cmdPrevisao");
    cmdCadastro = botaoCartao(this, QStringLiteral("Cadastro do Cliente"), "cmdCadastro");
    cmdAdicionais = botaoCartao(this, QStringLiteral("Telefones Adicionais"), "cmdAdicionais");
    cmdPlay = botaoCartao(this, QStringLiteral("Reproduzir Audio"), "cmdPlay");
    cmdhp = botaoCartao(this, QStringLiteral("+"), "cmdhp");
    cmdhm = botaoCartao(this, QStringLiteral("-"), "cmdhm");
    cmdvp = botaoCartao(this, QStringLiteral("+"), "cmdvp");
    cmdvm = botaoCartao(this, QStringLiteral("-"), "cmdvm");
    cmdhp->setToolTip(QStringLiteral("Mais largo"));
    cmdhm->setToolTip(QStringLiteral("Mais estreito"));
    cmdvp->setToolTip(QStringLiteral("Mais alto"));
    cmdvm->setToolTip(QStringLiteral("Mais baixo"));
    // Playback is offered once its settings are read (the dialog's load).
    cmdPlay->hide();
    TEXT->installEventFilter(this);

    connect(CMDOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdhp, &QPushButton::clicked, this, &frmmsgbox::alarga);
    connect(cmdhm, &QPushButton::clicked, this, &frmmsgbox::estreita);
    connect(cmdvp, &QPushButton::clicked, this, &frmmsgbox::aumenta);
    connect(cmdvm, &QPushButton::clicked, this, &frmmsgbox::diminui);
    defineTamanho(m_largura, m_altura);
}

void frmmsgbox::defineTexto(const QString& texto, bool centrado)
{
    TEXT->setPlainText(texto);
    QTextCursor c(TEXT->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat f;
    f.setAlignment(centrado ? Qt::AlignHCenter : Qt::AlignLeft);
    c.mergeBlockFormat(f);
    TEXT->moveCursor(QTextCursor::Start);
}

QString frmmsgbox::texto() const { return TEXT->toPlainText(); }

void frmmsgbox::mostraBotoesDoChamado(bool mostra)
{
    cmdFechar->setVisible(mostra);
    cmdVisualizar->setVisible(mostra);
}

void frmmsgbox::defineTamanho(int larguraTwips, int alturaTwips)
{
    m_largura = larguraTwips;
    m_altura = alturaTwips;
    setFixedSize(core::TwipsParaPixels(m_largura, this), core::TwipsParaPixels(m_altura, this));
    dispoe();
}

void frmmsgbox::alarga()
{
    if (m_largura != LARGURA_MAXIMA_CARTAO)
        defineTamanho(m_largura + PASSO_CARTAO, m_altura);
}

void frmmsgbox::estreita()
{
    if (m_largura != LARGURA_MINIMA_CARTAO)
        defineTamanho(m_largura - PASSO_CARTAO, m_altura);
}

void frmmsgbox::aumenta()
{
    if (m_altura != ALTURA_MAXIMA_CARTAO)
        defineTamanho(m_largura, m_altura + PASSO_CARTAO);
}

void frmmsgbox::diminui()
{
    if (m_altura != ALTURA_MINIMA_CARTAO)
        defineTamanho(m_largura, m_altura - PASSO_CARTAO);
}

void frmmsgbox::dispoe()
{
    const auto px = [this](int twips) { return core::TwipsParaPixels(twips, this); };
    // Centred on the screen.
    if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    const int larguraTexto = m_largura - 200;
    const int alturaTexto = m_altura - 1400;
    TEXT->setGeometry(px(60), px(60), px(larguraTexto - 60), px(alturaTexto - 60));
    const int linha1 = alturaTexto + 80;
    const int linha2 = linha1 + 310;
    const int alturaBotao = 300;
    const auto poe = [&](QPushButton* b, int x, int y, int largura) {
        b->setGeometry(px(x), px(y), px(largura), px(alturaBotao));
    };
    // First row: OK, "Trabalhar" and "Fechar Chamado" from the right edge,
    // "Imprimir Chamado" and "Visualizar Chamado" from the left.
    poe(cmdimp, 60, linha1, 1800);
    poe(cmdVisualizar, 1920, linha1, 1800);
    poe(CMDOK, m_largura - 5000, linha1, 1000);
    poe(TXTTRAB, m_largura - 3000, linha1, 950);
    poe(cmdFechar, m_largura - 2000, linha1, 1900);
    // Second row.
    poe(cmdPrevisao, 60, linha2, 1800);
    poe(cmdCadastro, 1920, linha2, 1800);
    poe(txtlimptrab, m_largura - 4200, linha2, 1150);
    poe(cmdAdicionais, m_largura - 3000, linha2, 1900);
    poe(cmdPlay, 3780, linha2, 1500);
    // The size buttons, small, at the right end of the second row.
    poe(cmdhm, m_largura - 1080, linha2, 250);
    poe(cmdhp, m_largura - 820, linha2, 250);
    poe(cmdvm, m_largura - 560, linha2, 250);
    poe(cmdvp, m_largura - 300, linha2, 250);
}

void frmmsgbox::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    dispoe();
}

bool frmmsgbox::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == TEXT && evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            CMDOK->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmmsgbox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace helpdesk

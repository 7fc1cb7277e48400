/*
 * Builds a small dialog whose whole state is which labels are hidden: a row of five stars and
 * three pairs of answer marks. The constructor creates the labels and installs the dialog as event
 * filter on the clickable ones, because QLabel has no click signal. eventFilter works out which
 * label was clicked and hands over to the star methods or to marca, which show and hide labels.
 * There is no separate score or answer variable, so the result can only be read from the labels.
 */
#include "frmavaliacao.h"

#include "core/nomeado.h"
#include "widgets/campos.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace helpdesk {
namespace {

// Walks ten points round the centre, 36 degrees apart, alternating an outer radius of 15 and an
// inner one of 6.4. Point 0 is at -90 degrees, (16, 1), and since y grows downwards that is the
// upper tip; point 1 falls near (19.8, 10.8), the notch to its right.
QPixmap desenhaEstrela(bool cheia)
{
    constexpr int lado = 32;
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    QPainterPath caminho;
    for (int i = 0; i < 10; ++i) {
        const double raio = (i % 2 == 0) ? lado / 2.0 - 1 : lado / 5.0;
        const double angulo = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF ponto(lado / 2.0 + raio * std::cos(angulo), lado / 2.0 + raio * std::sin(angulo));
        if (i == 0)
            caminho.moveTo(ponto);
        else
            caminho.lineTo(ponto);
    }
    caminho.closeSubpath();
    pintor.setPen(QPen(QColor(200, 150, 0), 1.5));
    // The outline is drawn either way, so an empty star can still be seen.
    pintor.setBrush(cheia ? QColor(255, 200, 0) : QColor(Qt::transparent));
    pintor.drawPath(caminho);
    return p;
}

QLabel* marcaAvaliacao(const char* nome)
{
    auto* l = core::nomeado(new QLabel(QStringLiteral(" X")), nome);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    l->hide();
    return l;
}

// A click area over an answer's caption.
QLabel* areaAvaliacao(const char* nome)
{
    auto* l = core::nomeado(new QLabel, nome);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

FrmAvaliacao::FrmAvaliacao(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmAvaliacao"));
    setWindowTitle(QStringLiteral("Avaliação"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(core::nomeado(new QLabel(QStringLiteral("Clique Nas Estrelas")), "Label5"));

    // Each filled star stands over its empty one.
    auto* estrelas = new QGridLayout;
    const QPixmap vazia = desenhaEstrela(false);
    const QPixmap cheia = desenhaEstrela(true);
    for (int i = 0; i < 5; ++i) {
        m_vazias[i] = new QLabel;
        m_vazias[i]->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        m_vazias[i]->setPixmap(vazia);
        m_cheias[i] = new QLabel;
        m_cheias[i]->setObjectName(QStringLiteral("Image%1").arg(i + 6));
        m_cheias[i]->setPixmap(cheia);
        for (QLabel* l : {m_vazias[i], m_cheias[i]}) {
            l->setFixedSize(vazia.size());
            l->installEventFilter(this);
            // Both labels share one cell, so hiding the filled one uncovers the empty one and
            // moves nothing.
            estrelas->addWidget(l, 0, i);
        }
        m_cheias[i]->raise();
        m_cheias[i]->hide();
    }
    estrelas->setColumnStretch(5, 1);
    raiz->addLayout(estrelas);

    raiz->addWidget(core::nomeado(new QLabel(QStringLiteral("Na Sua Opnião Esse Cliente É Quente Morno ou Frio")), "Label4"));
    struct Pergunta {
        const char* rotulo;
        const char* texto;
        const char* marcaSim;
        const char* marcaNao;
        const char* legendaSim;
        const char* legendaNao;
        const char* areaSim;
        const char* areaNao;
    };
    // The label names follow no rule by row (the first row's areas are Label19 and Label18, the
    // second's Label20 and Label21), so each is spelled out.
    const Pergunta perguntas[] = {
        {"Label1", "Cliente Ja Teve Problemas Com Rede", "Label6", "Label7", "Label8", "Label9", "Label19", "Label18"},
        {"Label2", "A Tela de Atendimento Esta Amigável Com Resolução", "Label10", "Label12", "Label11", "Label13",
         "Label20", "Label21"},
        {"Label3", "Problemas Com Lentidão", "Label14", "Label16", "Label15", "Label17", "Label22", "Label23"},
    };
    auto* grade = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        const Pergunta& p = perguntas[i];
        grade->addWidget(core::nomeado(new QLabel(QString::fromUtf8(p.texto)), p.rotulo), i, 0);
        Par& par = m_pares[i];
        par.primeira = marcaAvaliacao(p.marcaSim);
        par.segunda = marcaAvaliacao(p.marcaNao);
        par.areaPrimeira = areaAvaliacao(p.areaSim);
        par.areaSegunda = areaAvaliacao(p.areaNao);
        // The click area covers the answer's caption; the mark stands beside it.
        const auto resposta = [&](QLabel* marca, const char* legenda, QLabel* area, const QString& texto) {
            auto* celula = new QWidget;
            auto* linha = new QHBoxLayout(celula);
            linha->setContentsMargins(0, 0, 0, 0);
            auto* sob = new QGridLayout;
            // The area has no text or background of its own, so the caption shows through it.
            sob->addWidget(core::nomeado(new QLabel(texto), legenda), 0, 0);
            sob->addWidget(area, 0, 0);
            area->raise();
            linha->addLayout(sob);
            linha->addWidget(marca);
            linha->addStretch(1);
            return celula;
        };
        grade->addWidget(resposta(par.primeira, p.legendaSim, par.areaPrimeira, QStringLiteral("Sim")), i, 1);
        grade->addWidget(resposta(par.segunda, p.legendaNao, par.areaSegunda, QStringLiteral("Não")), i, 2);
        for (QLabel* l : {par.primeira, par.segunda, par.areaPrimeira, par.areaSegunda})
            l->installEventFilter(this);
    }
    raiz->addLayout(grade);
    auto* ok = core::BotaoSemPadrao("Command1", QStringLiteral("OK"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(ok);
    raiz->addLayout(botoes);
}

// Keeps the filled stars an unbroken run from star 1. With none filled, a click on star 4 shows
// it, finds star 3 hidden and fills 1 to 4; with 1 to 3 filled, only star 4 changes. The test for
// star 2 and above comes first because star 1 has no left neighbour and would index -1.
void FrmAvaliacao::Image_Click(int estrela)
{
    m_cheias[estrela - 1]->show();
    if (estrela >= 2 && m_cheias[estrela - 2]->isHidden())
        for (int i = 0; i < estrela; ++i)
            m_cheias[i]->show();
}

// Cuts the run at the clicked star. With all five filled, a click on star 2 hides it, finds star 3
// filled and hides 3 to 5, so one star is left. Star 5 has no right neighbour, hence the limit of
// 4 before the index is used.
void FrmAvaliacao::ImagemCheia_Click(int estrela)
{
    m_cheias[estrela - 1]->hide();
    if (estrela <= 4 && !m_cheias[estrela]->isHidden())
        for (int i = estrela; i < 5; ++i)
            m_cheias[i]->hide();
}

void FrmAvaliacao::marca(QLabel* mostra, QLabel* esconde)
{
    mostra->show();
    esconde->hide();
}

bool FrmAvaliacao::eventFilter(QObject* objeto, QEvent* evento)
{
    // The type is tested first, so the cast to QMouseEvent runs only on a mouse release.
    if (evento->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(evento)->button() != Qt::LeftButton)
        return QDialog::eventFilter(objeto, evento);
    for (int i = 0; i < 5; ++i) {
        if (objeto == m_vazias[i]) {
            Image_Click(i + 1);
            return true;
        }
        if (objeto == m_cheias[i]) {
            ImagemCheia_Click(i + 1);
            return true;
        }
    }
    // A click on a caption area switches the answer; a click on a visible mark leaves it on and
    // hides its opposite. No branch hides both, so an answered question can be changed but not
    // returned to unanswered.
    for (const Par& p : m_pares) {
        if (objeto == p.areaPrimeira)
            marca(p.primeira, p.segunda);
        else if (objeto == p.areaSegunda)
            marca(p.segunda, p.primeira);
        else if (objeto == p.primeira)
            p.segunda->hide();
        else if (objeto == p.segunda)
            p.primeira->hide();
        else
            continue;
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace helpdesk

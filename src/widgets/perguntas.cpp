/*
 * Asks the user something in a modal dialog and returns the answer as text: either a choice
 * between two or three buttons, or a typed line. The free functions build the dialog on the stack
 * over the active window, run it through platform::interaction() and then read its answer. Each
 * dialog stores that answer before closing, so it can still be read afterwards. The choice dialog
 * is placed by hand from twips, the text dialog by Qt layouts.
 */
#include "perguntas.h"

#include "core/cp1252.h"
#include "twips.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace core {
namespace {

// Designed sizes and places, in twips.
constexpr int kLarguraForm = 5000;
constexpr int kAlturaForm = 2800;
constexpr int kLarguraBotao = 2415;
constexpr int kAlturaBotao = 345;
// Tops are 600 apart and a button is 345 high, which leaves 255 between buttons.
constexpr int kTopos[3] = {630, 1230, 1830};

// Reads a double and drops the fraction: "4800.7" gives 4800. Text that is not a number, ""
// included, gives 0 with *ok false. ok must not be null, as it is read back here.
int numero(const QString& texto, bool* ok)
{
    const double v = texto.trimmed().toDouble(ok);
    return *ok ? int(v) : 0;
}

} // namespace

FrmPergunta::FrmPergunta(const QString& legenda1, const QString& legenda2, const QString& legenda3,
                         const QString& mensagem, const QString& largura, const QString& altura, QWidget* parent)
    : QDialog(parent)
    , m_lblMsg(new QLabel(this))
{
    setObjectName(QStringLiteral("FrmPergunta"));
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setWordWrap(true);
    m_lblMsg->setAlignment(Qt::AlignCenter);
    const QString legendas[3] = {legenda1, legenda2, legenda3};
    for (int i = 0; i < 3; ++i) {
        m_cmd[i] = new QPushButton(legendas[i], this);
        m_cmd[i]->setObjectName(QStringLiteral("cmd%1").arg(i + 1));
        // Push buttons in a dialog are auto-default otherwise, and Enter could then press one.
        m_cmd[i]->setAutoDefault(false);
        connect(m_cmd[i], &QPushButton::clicked, this, [this, i] {
            // Set before accept(), which runs done(); an answer still empty there becomes "0".
            m_resposta = QString::number(i + 1);
            accept();
        });
    }
    // The hidden button still exists, so the loops over all three need no special case.
    m_cmd[2]->setVisible(!legenda3.isEmpty());
    m_lblMsg->setText(mensagem);

    auto px = [this](int twips) { return TwipsParaPixels(twips, this); };
    int larguraForm = kLarguraForm;
    // 5000 / 2 - 1200 = 1300; a button 2415 wide then ends at 3715, leaving 1285 on the right,
    // roughly centred.
    int esquerdaBotoes = kLarguraForm / 2 - 1200;
    bool ok = false;
    const int l = numero(largura, &ok);
    // Width and height fall back separately: an unreadable width keeps 5000 and its left edge,
    // while a valid height still applies.
    if (ok) {
        larguraForm = l;
        esquerdaBotoes = l / 2 - 1200;
    }
    const int a = numero(altura, &ok);
    const int alturaForm = ok ? a : kAlturaForm;
    resize(px(larguraForm), px(alturaForm));
    m_lblMsg->setGeometry(0, px(90), px(larguraForm), px(555));
    for (int i = 0; i < 3; ++i)
        m_cmd[i]->setGeometry(px(esquerdaBotoes), px(kTopos[i]), px(kLarguraBotao), px(kAlturaBotao));
}

// Accepting, rejecting and closing the window all come through here, so leaving without pressing a
// button answers "0".
void FrmPergunta::done(int r)
{
    if (m_resposta.isEmpty())
        m_resposta = QStringLiteral("0");
    QDialog::done(r);
}

namespace {
QString pergunta(const QString& l1, const QString& l2, const QString& l3, const QString& mensagem,
                 const QString& largura, const QString& altura)
{
    FrmPergunta f(l1, l2, l3, mensagem, largura, altura, QApplication::activeWindow());
    platform::interaction().runModal(&f);
    return f.resposta();
}
} // namespace

QString Pergunta2Opcoes(const QString& legenda1, const QString& legenda2, const QString& mensagem,
                        const QString& largura, const QString& altura)
{
    // The empty third caption hides button 3.
    return pergunta(legenda1, legenda2, QString(), mensagem, largura, altura);
}

QString Pergunta3Opcoes(const QString& legenda1, const QString& legenda2, const QString& legenda3,
                        const QString& mensagem, const QString& largura, const QString& altura)
{
    return pergunta(legenda1, legenda2, legenda3, mensagem, largura, altura);
}

// ---------------------------------------------------------------------------

frmSolicitaTexto::frmSolicitaTexto(QWidget* parent)
    : QDialog(parent)
    , m_lblDescricao(new QLabel(QStringLiteral("DESCRIÇÃO:")))
    , m_txtConteudo(new QLineEdit)
    , m_lblRestante(new QLabel)
    , m_cmdOk(new QPushButton(tr("F1 - CONFIRMAR")))
{
    setObjectName(QStringLiteral("frmSolicitaTexto"));
    setWindowTitle(tr("TITULO"));
    m_lblDescricao->setObjectName(QStringLiteral("LBLDESCRICAO"));
    m_txtConteudo->setObjectName(QStringLiteral("TXTCONTEUDO"));
    m_lblRestante->setObjectName(QStringLiteral("LBLRESTANTE"));
    m_cmdOk->setObjectName(QStringLiteral("CMDOK"));
    m_cmdOk->setAutoDefault(false);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_lblDescricao);
    raiz->addWidget(m_txtConteudo);
    auto* linha = new QHBoxLayout;
    linha->addWidget(m_lblRestante, 1);
    linha->addWidget(m_cmdOk);
    raiz->addLayout(linha);
    // Keys go to the widget with the focus, so both are filtered for F1 and Escape to work from
    // either.
    for (QWidget* w : {static_cast<QWidget*>(m_txtConteudo), static_cast<QWidget*>(m_cmdOk)})
        w->installEventFilter(this);
    connect(m_cmdOk, &QPushButton::clicked, this, &frmSolicitaTexto::confirma);
    connect(m_txtConteudo, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_maximo > 0)
            m_lblRestante->setText(QStringLiteral("%1/%2").arg(t.size()).arg(m_maximo));
    });
    m_txtConteudo->setFocus();
}

void frmSolicitaTexto::configura(const QString& titulo, const QString& descricao, int tamanhoFonte,
                                 int tamanhoMaximo, const QString& proposto)
{
    setWindowTitle(titulo);
    m_lblDescricao->setText(descricao);
    // Set before setText below, because the textChanged handler reads it for the counter. Zero or
    // a negative limit means no counter and Qt's default length of 32767; a longer proposed text
    // is cut to the limit.
    m_maximo = tamanhoMaximo > 0 ? tamanhoMaximo : 0;
    m_txtConteudo->setMaxLength(m_maximo > 0 ? m_maximo : 32767);
    if (tamanhoFonte > 0) {
        QFont f = m_txtConteudo->font();
        f.setPointSize(tamanhoFonte);
        m_txtConteudo->setFont(f);
    }
    m_txtConteudo->setText(proposto);
    m_txtConteudo->selectAll();
}

// Confirming an empty box returns "", the same answer as Escape.
void frmSolicitaTexto::confirma()
{
    m_resposta = m_txtConteudo->text();
    accept();
}

// Returning true consumes the key, so neither the box nor the button sees it.
bool frmSolicitaTexto::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_F1) {
        confirma();
        return true;
    }
    if (k->key() == Qt::Key_Escape) {
        m_resposta.clear();
        reject();
        return true;
    }
    // Control combinations are left out so that shortcuts reach the box unchanged.
    if (objeto == m_txtConteudo && CAIXA_ALTA && !k->text().isEmpty() && k->text().at(0).isLetter()
        && !(k->modifiers() & Qt::ControlModifier)) {
        const QString maiuscula = maiusculas(k->text());
        if (maiuscula != k->text()) {
            QKeyEvent trocada(QEvent::KeyPress, k->key(), k->modifiers(), maiuscula, k->isAutoRepeat(),
                              ushort(k->count()));
            // The new event passes through this filter again. For "a" it now carries "A", which
            // equals its own upper case, so it goes on to the box instead of being sent once more.
            QCoreApplication::sendEvent(m_txtConteudo, &trocada);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

QString SolicitaTexto(const QString& titulo, const QString& descricao, int tamanhoFonte, bool caixaAlta,
                      int tamanhoMaximo, const QString& proposto)
{
    frmSolicitaTexto f(QApplication::activeWindow());
    f.configura(titulo, descricao, tamanhoFonte, tamanhoMaximo, proposto);
    // The filter reads this at each key press, so it has to be set before the dialog runs.
    f.CAIXA_ALTA = caixaAlta;
    platform::interaction().runModal(&f);
    return f.resposta();
}

} // namespace core

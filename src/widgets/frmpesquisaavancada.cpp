/*
 * Runs a modal search from a definition that callers share. The abre template copies its arguments
 * into that definition, builds a form that reads the columns from it, and returns the key that
 * Enter in the grid left in RESULTADO_PESQUISA_AVANCADA. Typing and Enter in the search box both
 * go through pesquisaNoEvento to ExecutaPesquisaAvancada, which rebuilds the captions, runs the
 * query into m_registros and lets preencheGrade copy the records. The event filter sits in front
 * of the combo, the search box and the grid and decides where focus goes. The definition must be
 * filled before the form is built and emptied after the form is gone, because the form keeps a
 * reference to it.
 */
#include "frmpesquisaavancada.h"

#include "campos.h"
#include "core/conversoes.h"
#include "dimensiona.h"
#include "core/filtros.h"
#include "widgets/camposformulario.h"
#include "grade.h"
#include "core/insertupdate.h"
#include "modgrade.h"
#include "twips.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace core {
namespace {

// Hands back the same pointer with its own type, so a widget can be created and named inside the
// constructor's initializer list. The names matter: abre finds the grid by "GRID".
template <class W>
W* nomeadoPesquisaavancada(W* w, const char* nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

void corDoTexto(QLabel* rotulo, int cor)
{
    QPalette p = rotulo->palette();
    p.setColor(QPalette::WindowText, CorDoNumero(cor));
    rotulo->setPalette(p);
}

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

// One string for the whole program, created at the first call. It is returned by reference because
// the event filter assigns it and abre clears it.
QString& RESULTADO_PESQUISA_AVANCADA()
{
    static QString r;
    return r;
}

FrmPesquisaAvancada::FrmPesquisaAvancada(QWidget* parent) : FrmPesquisaAvancada(false, parent) {}

// The widgets start without a parent; the layouts built in monta give them one. carrega must come
// second, since it fills controls that monta has already placed and connected.
FrmPesquisaAvancada::FrmPesquisaAvancada(bool comMoldura, QWidget* parent)
    : QDialog(parent)
    , m_def(DEFINICAO_PESQUISA())
    , m_cmbCampos(nomeadoPesquisaavancada(new QComboBox, "cmbCampos"))
    , m_txtPesq(nomeadoPesquisaavancada(new QLineEdit, "TXTPESQ"))
    , m_grid(nomeadoPesquisaavancada(new Grade, "GRID"))
    , m_lbl1(nomeadoPesquisaavancada(new QLabel(tr("F2-Ativa Busca Dinâmica")), "lbl1"))
    , m_label2(nomeadoPesquisaavancada(new QLabel(tr("F1-Campo a ser Pesquisado")), "Label2"))
    , m_label1(nomeadoPesquisaavancada(new QLabel(tr("Pressione ENTER para realizar a pesquisa")), "Label1"))
    , m_lblMsg(nomeadoPesquisaavancada(new QLabel, "lblMsg"))
    , m_imgSeta(nomeadoPesquisaavancada(new QLabel, "imgSeta"))
    , m_timer1(nomeadoPesquisaavancada(new QTimer(this), "Timer1"))
{
    setObjectName(comMoldura ? QStringLiteral("FrmPesquisaAvancada2") : QStringLiteral("FrmPesquisaAvancada"));
    monta(comMoldura);
    carrega();
}

FrmPesquisaAvancada2::FrmPesquisaAvancada2(QWidget* parent) : FrmPesquisaAvancada(true, parent) {}

void FrmPesquisaAvancada::monta(bool comMoldura)
{
    m_imgSeta->setPixmap(style()->standardIcon(QStyle::SP_ArrowRight).pixmap(16, 16));
    // A label does not paint its own background by default, so without this the black Window
    // colour would not show.
    m_lbl1->setAutoFillBackground(true);
    QPalette p = m_lbl1->palette();
    p.setColor(QPalette::Window, Qt::black);
    m_lbl1->setPalette(p);
    corDoTexto(m_lbl1, CorRGB(255, 255, 255));
    // Each tick flips the notice, so one full blink takes two ticks, 400 ms.
    m_timer1->setInterval(200);
    connect(m_timer1, &QTimer::timeout, this, &FrmPesquisaAvancada::Timer1_Timer);

    auto* controles = new QVBoxLayout;
    auto* linhaCampo = new QHBoxLayout;
    linhaCampo->addWidget(m_label2);
    linhaCampo->addWidget(m_cmbCampos, 1);
    linhaCampo->addWidget(m_lbl1);
    controles->addLayout(linhaCampo);
    controles->addWidget(m_label1);
    auto* linhaTexto = new QHBoxLayout;
    linhaTexto->addWidget(m_txtPesq, 1);
    linhaTexto->addWidget(m_imgSeta);
    linhaTexto->addWidget(m_lblMsg);
    controles->addLayout(linhaTexto);

    auto* raiz = new QVBoxLayout(this);
    if (comMoldura) {
        m_frame1 = nomeadoPesquisaavancada(new QFrame, "Frame1");
        m_frame1->setFrameShape(QFrame::StyledPanel);
        m_frame1->setLayout(controles);
        raiz->addWidget(m_frame1);
        // A twip is 1/1440 of an inch, so the framed form opens at about 8.3 by 4.5 inches.
        resize(TwipsParaPixels(12000, this), TwipsParaPixels(6500, this));
    } else {
        raiz->addLayout(controles);
        m_lblQtd = nomeadoPesquisaavancada(new QLabel, "lblQtd");
    }
    raiz->addWidget(m_grid, 1);
    if (m_lblQtd)
        raiz->addWidget(m_lblQtd);

    setTabOrder(m_cmbCampos, m_txtPesq);
    setTabOrder(m_txtPesq, m_grid);
    for (QWidget* w : {static_cast<QWidget*>(m_cmbCampos), static_cast<QWidget*>(m_txtPesq),
                       static_cast<QWidget*>(m_grid)})
        w->installEventFilter(this);
    // textChanged also fires when code rewrites the box. m_limpando marks that case, so the
    // clean-up inside a search does not start a second search within it.
    connect(m_txtPesq, &QLineEdit::textChanged, this, [this] {
        if (!m_limpando)
            pesquisaNoEvento(false);
    });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { corDaSelecao(true); });
}

void FrmPesquisaAvancada::carrega()
{
    m_timer1->stop();
    m_lblMsg->hide();
    m_imgSeta->hide();
    montaCabecalho();
    for (const ColunaPesquisa& c : m_def.colunas)
        m_cmbCampos->addItem(c.titulo);
    // The match ignores case. A title that is not among the columns gives -1, which leaves the
    // combo without a choice, and the next search then asks for a field.
    m_cmbCampos->setCurrentIndex(m_cmbCampos->findText(m_def.tituloInicial, Qt::MatchFixedString));
    m_txtPesq->setFocus();
}

// Runs once when the form loads and again at each search, where it is also what empties the grid.
// The columns are declared one by one first, and MontaCabecalhoGrid then applies them to the grid.
void FrmPesquisaAvancada::montaCabecalho()
{
    for (const ColunaPesquisa& c : m_def.colunas)
        DefineColunaGrid(c.titulo, c.largura, QStringLiteral("E"));
    MontaCabecalhoGrid(m_grid, m_def.fonte, m_def.tamanhoFonte);
    // A caption is never cut ("UNIDADE" of the products is wider than its column).
    AlargaColunasAosTitulos(m_grid);
}

int FrmPesquisaAvancada::PESQUISA_ARRAY(const QStringList& lista, const QString& texto) const
{
    // Position 0 is not examined. value() gives an empty string past the end, so a list shorter
    // than the columns is not read out of bounds.
    for (int i = 1; i <= m_def.colunas.size(); ++i)
        if (lista.value(i) == texto)
            return i;
    return 0;
}

QString FrmPesquisaAvancada::FORMAT_PESQUISA(const QString&) const { return {}; }

void FrmPesquisaAvancada::ExecutaPesquisaAvancada(bool todas)
{
    // Tested before the grid's redraw is switched off, so this early return leaves nothing to
    // restore.
    if (m_cmbCampos->currentText().isEmpty()) {
        platform::aviso(this, tr("Selecione um Campo para Pesquisa !"), platform::Icon::Critical);
        m_cmbCampos->setFocus();
        return;
    }
    // The grid is emptied and filled with its redraw off: it enters its first
    // cell once, when it holds the new rows, instead of once emptied and again
    // after the rows went in above it (each time laying the grid out).
    m_grid->setRedraw(false);
    montaCabecalho();
    {
        m_limpando = true;
        LimpaTextoCampo(m_txtPesq);
        m_limpando = false;
        m_txtPesq->setCursorPosition(int(m_txtPesq->text().size()));
    }
    ExecutaPesquisaDefinida(m_def, m_registros, m_cmbCampos->currentText(), m_txtPesq->text(), m_dinamica, todas);
    // While typing, a result that reaches the limit leaves the grid with its captions alone, which
    // keeps keystrokes quick; Enter passes todas and fills it at any count.
    if (todas || REGISTROS_AFETADOS() < DefinicaoPesquisa::LimiteDigitacao)
        preencheGrade();
    m_grid->setRedraw(true);
}

void FrmPesquisaAvancada::pesquisaNoEvento(bool todas)
{
    // A column or filter the database refuses must not unwind through the event loop.
    try {
        ExecutaPesquisaAvancada(todas);
    } catch (const std::exception& e) {
        // The search may have thrown between switching the redraw off and on again; without this
        // the grid would stay frozen behind the message.
        m_grid->setRedraw(true);
        platform::aviso(this, QString::fromUtf8(e.what()), platform::Icon::Critical);
    }
}

void FrmPesquisaAvancada::preencheGrade()
{
    m_grid->setRedraw(false);
    const int n = int(m_def.colunas.size());
    // Whether a column holds amounts is decided once from its caption in row 0, not again for
    // every record.
    QVector<bool> deValor(n);
    for (int i = 0; i < n; ++i)
        deValor[i] = m_def.colunaDeValor(m_grid->TextMatrix(0, i));
    for (m_registros.primeiro(); !m_registros.eof(); m_registros.proximo()) {
        for (int i = 0; i < n; ++i) {
            const QString valor = NuloParaVazio(m_registros.campo(i));
            AdicionaCelulaGrid(deValor[i] ? FormataNumero(valor, 2) : valor);
        }
        // The grid keeps a blank row at its end and records go in just above it, in query order.
        // With the caption and the blank row, Rows() is 2 and the first record enters at 1; Rows()
        // is then 3 and the second enters at 2.
        AdicionaLinhaGrid(m_grid, m_grid->Rows() - 1);
    }
    // An amount shows whole ("$VENDA" of the products is narrower than a price).
    for (int i = 0; i < n; ++i)
        if (deValor[i])
            AlargaColunaAoConteudo(m_grid, i);
    m_lblMsg->setText(tr("%1 Registros Encontrado").arg(REGISTROS_AFETADOS()));
    // The blinking lasts until the search box next receives the focus, which calls escondeAviso.
    m_timer1->start();
    // The redraw is a plain switch, not a counter, so this already turns drawing back on before
    // the caller does so.
    m_grid->setRedraw(true);
}

void FrmPesquisaAvancada::Timer1_Timer()
{
    // isVisibleTo reads the label's own state even if the dialog itself is not on screen. The
    // arrow copies the label's new state, so the two cannot drift apart.
    const bool visivel = !m_lblMsg->isVisibleTo(this);
    m_lblMsg->setVisible(visivel);
    m_imgSeta->setVisible(visivel);
}

void FrmPesquisaAvancada::escondeAviso()
{
    m_timer1->stop();
    m_lblMsg->hide();
    m_imgSeta->hide();
}

// Changes the flag and the hint only; rows already shown stay until the next search reads the
// flag.
void FrmPesquisaAvancada::alternaBuscaDinamica()
{
    m_dinamica = !m_dinamica;
    if (m_dinamica) {
        m_lbl1->setText(tr("F2-Desativa Busca Dinâmica"));
        corDoTexto(m_lbl1, CorRGB(255, 255, 0));
    } else {
        m_lbl1->setText(tr("F2-Ativa Busca Dinâmica"));
        corDoTexto(m_lbl1, CorRGB(255, 255, 255));
    }
}

void FrmPesquisaAvancada::corDaSelecao(bool comFoco)
{
    QPalette p = m_grid->palette();
    // Without focus the highlight takes the ordinary cell background, so the selected cell no
    // longer stands out. Both colour groups are set, so the result does not depend on the window
    // being active.
    const QColor cor = comFoco ? CorDoNumero(CorRGB(128, 255, 128)) : QApplication::palette().color(QPalette::Base);
    p.setColor(QPalette::Active, QPalette::Highlight, cor);
    p.setColor(QPalette::Inactive, QPalette::Highlight, cor);
    m_grid->setPalette(p);
}

// Returning true keeps a key from the control, and false lets the control handle it as usual.
// Focus events return false, because the control must still do its own focus work.
bool FrmPesquisaAvancada::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::FocusIn) {
        if (objeto == m_txtPesq) {
            escondeAviso();
            // Selecting at once would be undone when the focus came from a click, since the mouse
            // press then places the cursor. The zero timer waits until that event is finished, and
            // is dropped if the box is destroyed first.
            QTimer::singleShot(0, m_txtPesq, [c = m_txtPesq] { c->selectAll(); });
        } else if (objeto == m_grid) {
            corDaSelecao(true);
        } else if (objeto == m_cmbCampos) {
            AbreListaCombo(m_cmbCampos);
        }
        return false;
    }
    if (evento->type() == QEvent::FocusOut && objeto == m_grid) {
        corDaSelecao(false);
        return false;
    }
    if (evento->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_F1) {
        m_cmbCampos->setFocus();
        return true;
    }
    if (k->key() == Qt::Key_F2) {
        alternaBuscaDinamica();
        return true;
    }
    if (objeto == m_cmbCampos) {
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            return false;
        if (ehEnter(k) || k->key() == Qt::Key_Escape)
            m_txtPesq->setFocus();
        // Keys other than Tab are swallowed here, so arrows and letters reaching the combo itself
        // do not change the column.
        return true;
    }
    if (objeto == m_txtPesq) {
        if (k->key() == Qt::Key_Down) {
            // More than two rows means at least one record besides the caption and the blank last
            // row; otherwise the focus stays in the box.
            if (m_grid->Rows() > 2) {
                m_grid->setRow(1);
                m_grid->setFocus();
            }
            return true;
        }
        if (ehEnter(k)) {
            // Errors are reported inside this call and do not leave it, so the focus moves to the
            // grid even after a failed search.
            pesquisaNoEvento(true);
            m_grid->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        return false;
    }
    if (objeto == m_grid) {
        if (ehEnter(k)) {
            // The key is worked out from the captions paired with the row's cells, so both lists
            // must keep the same column order.
            QStringList cabecalhos, celulas;
            for (int c = 0; c < m_grid->Cols(); ++c) {
                cabecalhos << m_grid->TextMatrix(0, c);
                celulas << m_grid->TextMatrix(m_grid->Row(), c);
            }
            // Stored before accept(), because abre reads it as soon as the modal run ends.
            RESULTADO_PESQUISA_AVANCADA() = m_def.chaveDaLinha(cabecalhos, celulas);
            accept();
            return true;
        }
        // Escape goes back one step at a time: from the grid to the box, and from the box out of
        // the dialog.
        if (k->key() == Qt::Key_Escape) {
            m_txtPesq->setFocus();
            return true;
        }
    }
    return false;
}

namespace {

template <class Form>
QString abre(const QString& titulo, const QString& chave, const QString& tabela, const int* larguraGrade,
             const QString& fonte, int tamanhoFonte, const QString& tituloInicial)
{
    DefinicaoPesquisa& d = DEFINICAO_PESQUISA();
    d.tabela = tabela;
    d.fonte = fonte;
    d.tamanhoFonte = tamanhoFonte;
    d.tituloInicial = tituloInicial;
    d.chave = chave;
    QString resultado;
    try {
        Form form(QApplication::activeWindow());
        // A null width means the form keeps the size it gave itself. Otherwise the grid's width is
        // fixed and the window is made 500 twips, about a third of an inch, wider than it.
        if (larguraGrade) {
            form.template findChild<Grade*>(QStringLiteral("GRID"))->setLarguraTwips(*larguraGrade);
            form.resize(TwipsParaPixels(*larguraGrade + 500, &form), form.sizeHint().height() * 2);
        }
        // Cleared so that leaving without a choice returns "" and not the key of an earlier
        // search.
        RESULTADO_PESQUISA_AVANCADA().clear();
        form.setWindowTitle(titulo);
        platform::interaction().runModal(&form);
        resultado = RESULTADO_PESQUISA_AVANCADA();
    } catch (...) {
        // Emptied on failure too, or the next search would start with these columns and filters
        // still declared.
        d.limpaListas();
        throw;
    }
    d.limpaListas();
    return resultado;
}

} // namespace

QString AbrePesquisaAvancada(const QString& titulo, const QString& chave, const QString& tabela, int larguraGrade,
                             const QString& fonte, int tamanhoFonte, const QString& tituloInicial)
{
    return abre<FrmPesquisaAvancada>(titulo, chave, tabela, &larguraGrade, fonte, tamanhoFonte, tituloInicial);
}

// The width argument is ignored, since the framed form sets its own size.
QString AbrePesquisaAvancada2(const QString& titulo, const QString& chave, const QString& tabela, int,
                              const QString& fonte, int tamanhoFonte, const QString& tituloInicial)
{
    return abre<FrmPesquisaAvancada2>(titulo, chave, tabela, nullptr, fonte, tamanhoFonte, tituloInicial);
}

} // namespace core

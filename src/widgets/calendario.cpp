/*
 * Shows a one-month desk calendar and a modal month-and-year picker, both working on one shared
 * EstadoCalendario. The navigation functions change the month and year there and then call
 * DesenhaMesCalendario, which derives the month's name, length and first weekday, repaints the
 * open form, closes an open picker and records the month as the last one drawn. Both windows
 * register themselves in static pointers when constructed, so the free functions reach them
 * without being handed a window. The picker puts a marked month into the shared state at once but
 * the year only on OK, so its Cancel button has to restore the last month drawn.
 */
#include "calendario.h"

#include "core/datas.h"
#include "twips.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace core {
namespace {

// Both limits are inclusive. The text in AvisoAnoInvalido spells them out, so the two must change
// together.
constexpr int kPrimeiroAno = 1753;
constexpr int kUltimoAno = 2078;

// The QPointer turns null by itself when the form is destroyed, so callers test it before use. If
// a second form is built, the newest one is the one registered.
QPointer<frmCalendario>& formAberto()
{
    static QPointer<frmCalendario> f;
    return f;
}

QPointer<frmSelMes>& seletorAberto()
{
    static QPointer<frmSelMes> f;
    return f;
}

void pintaFundo(QLabel* rotulo, int cor)
{
    QPalette p = rotulo->palette();
    p.setColor(QPalette::Window, CorDoNumero(cor));
    rotulo->setPalette(p);
    // A label does not fill its background by default, so without this the Window colour would not
    // show.
    rotulo->setAutoFillBackground(true);
}

const int kBranco = CorRGB(255, 255, 255);
const int kAmarelo = CorRGB(255, 255, 0);

} // namespace

EstadoCalendario& CALENDARIO()
{
    static EstadoCalendario e;
    return e;
}

// Months run from 1 to 12; any other number gives a null string instead of reading outside the
// table.
QString NomeMesCalendario(int mes)
{
    static const QString nomes[12] = {
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
        QStringLiteral("Abril"), QStringLiteral("Maio"), QStringLiteral("Junho"),
        QStringLiteral("Julho"), QStringLiteral("Agosto"), QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"), QStringLiteral("Dezembro")};
    return mes >= 1 && mes <= 12 ? nomes[mes - 1] : QString();
}

QString DataPorExtensoCalendario(const QDate& dia)
{
    static const QString semana[7] = {
        QStringLiteral("segunda-feira"), QStringLiteral("terça-feira"), QStringLiteral("quarta-feira"),
        QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"), QStringLiteral("sábado"),
        QStringLiteral("domingo")};
    // Qt numbers the weekdays from Monday = 1 to Sunday = 7, hence the minus one. The date must be
    // valid: dayOfWeek() is 0 for an invalid one, which would index before the table.
    return semana[dia.dayOfWeek() - 1] + QStringLiteral(", ") + dia.toString(QStringLiteral("dd/MM/yyyy"));
}

// The common last step of a month change. The derived fields must be set before desenha(), which
// reads them from the shared state instead of working them out.
void DesenhaMesCalendario()
{
    EstadoCalendario& e = CALENDARIO();
    e.nomeMes = NomeMesCalendario(e.mes);
    e.dias = DiasNoMes(e.mes, e.ano);
    e.primeiroDia = PrimeiroDiaDaSemana(e.mes, e.ano);
    if (formAberto())
        formAberto()->desenha();
    // This is what closes the picker after OK: teste() relies on it and does not call accept()
    // itself.
    if (seletorAberto())
        seletorAberto()->accept();
    // Stored after drawing, as the month that cancela() goes back to.
    e.ultimoMes = e.mes;
    e.ultimoAno = e.ano;
}

void MesAtualCalendario()
{
    const QDate hoje = platform::hoje();
    CALENDARIO().mes = hoje.month();
    CALENDARIO().ano = hoje.year();
    // Refreshes the date label and also m_diaDaData, which Timer1_Timer compares with today.
    // Without it, a day change would trigger a redraw on every tick.
    if (formAberto())
        formAberto()->atualizaData();
    DesenhaMesCalendario();
}

void AvisoAnoInvalido()
{
    // The picker is modal over the calendar, so while it is open the message must belong to it.
    platform::aviso(seletorAberto() ? static_cast<QWidget*>(seletorAberto().data()) : formAberto().data(),
                    QStringLiteral("Ano inválido. O ano deve estar no \r\nintervalo de 1753 a 2078, inclusive."),
                    platform::Icon::Warning, QStringLiteral("Dia-A-Dia"));
}

void MesSeguinteCalendario()
{
    EstadoCalendario& e = CALENDARIO();
    // Tested before anything changes, so at December 2078 the state stays as drawn, while November
    // 2078 can still move on to December.
    if (e.mes == 12 && e.ano >= kUltimoAno) {
        AvisoAnoInvalido();
        return;
    }
    // December wraps into the next year: 12/2019 becomes 13, then 1/2020.
    if (++e.mes > 12) {
        e.mes = 1;
        ++e.ano;
    }
    DesenhaMesCalendario();
}

void MesAnteriorCalendario()
{
    EstadoCalendario& e = CALENDARIO();
    // The lower limit, again tested before the state changes: January 1753 has no previous month
    // here.
    if (e.mes == 1 && e.ano <= kPrimeiroAno) {
        AvisoAnoInvalido();
        return;
    }
    // January wraps back: 1/2020 becomes 0, then 12/2019.
    if (--e.mes < 1) {
        e.mes = 12;
        --e.ano;
    }
    DesenhaMesCalendario();
}

// Puts the user back in the year box after a refused year, with the text selected so that typing
// replaces it. Does nothing when no picker is open.
void SelecionaAnoCalendario()
{
    if (!seletorAberto())
        return;
    QLineEdit* ano = seletorAberto()->JanAno();
    ano->setFocus();
    ano->selectAll();
}

// ---------------------------------------------------------------------------

frmCalendario::frmCalendario(QWidget* parent)
    : QDialog(parent)
    , m_titMesAno(new QLabel)
    , m_janData(new QLabel)
    , m_janHora(new QLabel)
    , m_timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmCalendario"));
    setWindowTitle(QStringLiteral("Calendário"));
    m_titMesAno->setObjectName(QStringLiteral("TitMesAno"));
    m_janData->setObjectName(QStringLiteral("JanData"));
    m_janHora->setObjectName(QStringLiteral("JanHora"));
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_titMesAno->setAlignment(Qt::AlignCenter);

    auto botao = [](const QString& texto, const char* nome) {
        auto* b = new QPushButton(texto);
        b->setObjectName(QString::fromLatin1(nome));
        // Push buttons in a dialog are auto-default, so Enter would otherwise press one of them.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* ant = botao(QStringLiteral("<<"), "BotaoAnt");
    QPushButton* prox = botao(QStringLiteral(">>"), "BotaoProx");
    QPushButton* atu = botao(QStringLiteral("&Mês Atual"), "BotaoAtu");
    QPushButton* qq = botao(QStringLiteral("&Seleciona Mês"), "BotaoQq");
    QPushButton* sair = botao(tr("Sair"), "cmdsair");

    auto* titulo = new QHBoxLayout;
    titulo->addWidget(ant);
    titulo->addWidget(m_titMesAno, 1);
    titulo->addWidget(prox);
    auto* grade = new QGridLayout;
    const QString nomes[7] = {QStringLiteral("Domingo"), QStringLiteral("Segunda"), QStringLiteral("Terça"),
                              QStringLiteral("Quarta"), QStringLiteral("Quinta"), QStringLiteral("Sexta"),
                              QStringLiteral("Sábado")};
    for (int c = 0; c < 7; ++c)
        grade->addWidget(new QLabel(nomes[c]), 0, c, Qt::AlignCenter);
    // Six weeks of seven cells hold any month: 31 days starting on a Saturday need 6 + 31 = 37
    // cells. Grid row 0 has the weekday names, so cell 9 lands in row 2, column 2.
    for (int i = 0; i < 42; ++i) {
        auto* l = new QLabel(QStringLiteral(" "));
        l->setObjectName(QStringLiteral("Casa"));
        l->setProperty("Index", i);
        l->setFrameShape(QFrame::Box);
        l->setMinimumSize(TwipsParaPixels(900, this), TwipsParaPixels(400, this));
        grade->addWidget(l, 1 + i / 7, i % 7);
        m_casas.append(l);
    }
    auto* relogio = new QHBoxLayout;
    relogio->addWidget(new QLabel(tr("Data")));
    relogio->addWidget(m_janData, 1);
    relogio->addWidget(new QLabel(tr("Hora")));
    relogio->addWidget(m_janHora);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {atu, qq, sair})
        botoes->addWidget(b);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(titulo);
    raiz->addLayout(grade);
    raiz->addLayout(relogio);
    raiz->addLayout(botoes);

    connect(ant, &QPushButton::clicked, this, [] { MesAnteriorCalendario(); });
    connect(prox, &QPushButton::clicked, this, [] { MesSeguinteCalendario(); });
    connect(atu, &QPushButton::clicked, this, [] { MesAtualCalendario(); });
    connect(qq, &QPushButton::clicked, this, &frmCalendario::selecionaMes);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_timer1, &QTimer::timeout, this, &frmCalendario::Timer1_Timer);
    m_timer1->setInterval(1000);

    // Registered only now, because MesAtualCalendario reaches the labels and cells through this
    // pointer and they must already exist. The direct Timer1_Timer call then fills in the clock
    // without waiting a second for the first tick.
    formAberto() = this;
    MesAtualCalendario();
    Timer1_Timer();
    m_timer1->start();
}

frmCalendario::~frmCalendario()
{
    // A newer form may have registered since; its pointer must not be cleared.
    if (formAberto() == this)
        formAberto() = nullptr;
}

void frmCalendario::atualizaData()
{
    m_diaDaData = platform::hoje();
    m_janData->setText(DataPorExtensoCalendario(m_diaDaData));
}

void frmCalendario::Timer1_Timer()
{
    m_janHora->setText(platform::agora().time().toString(QStringLiteral("hh:mm")));
    // The day can change while the form is open, and the machine may not be
    // awake at the first second of the day.
    if (platform::hoje() != m_diaDaData)
        MesAtualCalendario();
}

void frmCalendario::desenha()
{
    const EstadoCalendario& e = CALENDARIO();
    m_titMesAno->setText(e.nomeMes + QStringLiteral(" ") + QStringLiteral(" ") + QString::number(e.ano));
    // Clears the whole grid first, since the previous month may have used cells that this one
    // leaves empty.
    for (QLabel* c : m_casas) {
        c->setText(QStringLiteral(" "));
        pintaFundo(c, kBranco);
    }
    const QDate hoje = platform::hoje();
    for (int d = 1; d <= e.dias; ++d) {
        // primeiroDia counts from Sunday = 1 and the cells from 0. March 2019 starts on a Friday,
        // so primeiroDia is 6 and day 1 goes to cell 6 - 2 + 1 = 5, the Friday column. value()
        // gives null for an index outside the grid.
        QLabel* c = m_casas.value(e.primeiroDia - 2 + d);
        if (!c)
            continue;
        c->setText(QStringLiteral(" ") + QString::number(d));
        // Compares the full date, so the same day number in another month or year is not
        // highlighted.
        const bool ehHoje = hoje == QDate(e.ano, e.mes, d);
        pintaFundo(c, ehHoje ? kAmarelo : kBranco);
    }
}

void frmCalendario::selecionaMes()
{
    // The wait cursor lasts while the picker is being built; its constructor removes it from the
    // parent once the picker is ready.
    setCursor(Qt::WaitCursor);
    frmSelMes f(this);
    platform::interaction().runModal(&f);
    unsetCursor();
}

void frmCalendario::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

frmSelMes::frmSelMes(QWidget* parent)
    : QDialog(parent)
    , m_janAno(new QLineEdit)
{
    setObjectName(QStringLiteral("frmSelMes"));
    setWindowTitle(QStringLiteral("Mês e Ano"));
    m_janAno->setObjectName(QStringLiteral("JanAno"));
    auto* ok = new QPushButton(tr("OK"));
    ok->setObjectName(QStringLiteral("BotaoOk"));
    auto* canc = new QPushButton(tr("Cancelar"));
    canc->setObjectName(QStringLiteral("BotaoCanc"));
    ok->setAutoDefault(false);
    canc->setAutoDefault(false);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(tr("Digite o ano:")));
    raiz->addWidget(m_janAno);
    raiz->addWidget(new QLabel(QStringLiteral("Escolha o mês:")));
    auto* grade = new QGridLayout;
    for (int i = 0; i < 12; ++i) {
        auto* l = new QLabel(NomeMesCalendario(i + 1));
        l->setObjectName(QStringLiteral("LabMes"));
        l->setProperty("Index", i);
        // Labels have no clicked signal, so eventFilter catches the mouse press and reads Index,
        // which counts from 0 while the shared month counts from 1.
        l->installEventFilter(this);
        pintaFundo(l, kBranco);
        grade->addWidget(l, i / 3, i % 3);
        m_meses.append(l);
    }
    raiz->addLayout(grade);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(ok);
    botoes->addWidget(canc);
    raiz->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, &frmSelMes::teste);
    connect(canc, &QPushButton::clicked, this, &frmSelMes::cancela);
    // Lets Up and Down in the year box move the marked month.
    m_janAno->installEventFilter(this);

    seletorAberto() = this;
    CENTRALIZA_FORM(this);
    if (parentWidget())
        parentWidget()->unsetCursor();
    // Needs the month labels in place. March, mes 3, marks index 2, and marca writes the same 3
    // back.
    marca(CALENDARIO().mes - 1);
    m_janAno->clear();
    m_janAno->setFocus();
}

frmSelMes::~frmSelMes()
{
    if (seletorAberto() == this)
        seletorAberto() = nullptr;
}

void frmSelMes::CENTRALIZA_FORM(QWidget* form)
{
    if (!form)
        return;
    // Uses the screen the form is on, or the primary one when it has none.
    const QScreen* tela = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect area = tela->availableGeometry();
    form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
}

// Moves the highlight and writes the month to the shared state without redrawing the calendar,
// which keeps showing the old month until OK. At the start m_marcado is -1, so there is nothing to
// unmark.
void frmSelMes::marca(int indice)
{
    if (m_marcado >= 0 && m_marcado < m_meses.size())
        pintaFundo(m_meses[m_marcado], kBranco);
    m_marcado = indice;
    if (indice >= 0 && indice < m_meses.size())
        pintaFundo(m_meses[indice], kAmarelo);
    CALENDARIO().mes = indice + 1;
}

void frmSelMes::clicaMes(int indice) { marca(indice); }

void frmSelMes::teste()
{
    EstadoCalendario& e = CALENDARIO();
    const int anoMostrado = e.ano;
    bool ok = false;
    // Empty or non-numeric text leaves ok false and is refused like a year out of range. The box
    // opens empty, so OK needs a typed year.
    const int ano = m_janAno->text().trimmed().toInt(&ok);
    if (!ok || ano < kPrimeiroAno || ano > kUltimoAno) {
        AvisoAnoInvalido();
        SelecionaAnoCalendario();
        e.ano = anoMostrado;
        return;
    }
    e.ano = ano;
    DesenhaMesCalendario();
}

// The marked month is already in the shared state, so it is put back from the last one drawn. The
// calendar still shows that month and needs no redraw.
void frmSelMes::cancela()
{
    CALENDARIO().mes = CALENDARIO().ultimoMes;
    CALENDARIO().ano = CALENDARIO().ultimoAno;
    reject();
}

bool frmSelMes::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonPress) {
        if (auto* l = qobject_cast<QLabel*>(objeto); l && l->objectName() == QLatin1String("LabMes")) {
            clicaMes(l->property("Index").toInt());
            return true;
        }
    }
    // The arrows wrap around: Up from January (0) goes to December (11), and Down from December to
    // January. Returning true keeps the key from the year box.
    if (objeto == m_janAno && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Up) {
            marca(m_marcado <= 0 ? 11 : m_marcado - 1);
            return true;
        }
        if (tecla == Qt::Key_Down) {
            marca(m_marcado >= 11 ? 0 : m_marcado + 1);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace core

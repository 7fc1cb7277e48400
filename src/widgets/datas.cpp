/*
 * Checks and asks for dates handled as dd/MM/yyyy text, through a masked box, a one-date prompt
 * and a month calendar. The prompt keeps what was typed when Enter closes it, and its caller
 * parses that text after the dialog ends. The calendar takes its start day from DATA_CALENDARIO,
 * so that value must be set before the dialog is built, and a double-click writes the picked day
 * back to it and to DATA_ESCOLHIDA. Its 42 labels form a fixed grid of six weeks that is
 * relabelled for each month, while m_data holds the month on show and m_diaLembrado the
 * highlighted day.
 */
#include "datas.h"

#include "core/conversoes.h"
#include "core/globais.h"
#include "mascara.h"
#include "twips.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace core {
namespace {

const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
const QString kMascaraData = QStringLiteral("##/##/####");

// Changes only the Window role of the label's own palette. A label does not paint that role by
// itself, so the colour shows only with auto fill on.
void pintaFundoDatas(QLabel* rotulo, const QColor& cor)
{
    QPalette p = rotulo->palette();
    p.setColor(QPalette::Window, cor);
    rotulo->setPalette(p);
    rotulo->setAutoFillBackground(true);
}

// Pads with a leading zero: 7 gives "07", 12 stays "12".
QString doisDigitos(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// The text is emptied while no mask is set, so the old content is never matched against the new
// mask. Whatever the box held is lost, so callers read it first.
void ReiniciaMascara(MascaraEdit* caixa, const QString& mascara)
{
    caixa->setMask(QString());
    caixa->setText(QString());
    caixa->setMask(mascara);
}

void ReiniciaMascaraData(MascaraEdit* caixa) { ReiniciaMascara(caixa, kMascaraData); }

void ValidaCampoData(MascaraEdit* caixa, const QString& obrigatoria)
{
    // Read before the reset below erases the box.
    const QString texto = caixa->Text();
    const auto data = LeData(texto);
    QString valor;
    if (obrigatoria.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
        // An untouched mask is tested before the parsed date, so an empty required box gets today
        // without the error message.
        if (texto == QLatin1String("__/__/____")) {
            valor = platform::hoje().toString(kFormatoData);
        } else if (data) {
            valor = texto;
        } else {
            platform::aviso(caixa, QStringLiteral("Data digitada inválida"), platform::Icon::Critical);
            valor = platform::hoje().toString(kFormatoData);
        }
    } else if (data) {
        valor = texto;
    }
    // When no branch above chose a value, valor is still empty and the box ends up showing the
    // bare mask.
    ReiniciaMascaraData(caixa);
    caixa->setText(valor);
}

// ---------------------------------------------------------------------------

FrmData::FrmData(const QString& mensagem, const QString& dataInicial, QWidget* parent)
    : QDialog(parent)
    , m_mskData(new MascaraEdit(kMascaraData))
    , m_lblMsg(new QLabel)
{
    setObjectName(QStringLiteral("FrmData"));
    setWindowTitle(tr("Data"));
    m_mskData->setObjectName(QStringLiteral("mskdata"));
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    m_lblMsg->setText(mensagem.isEmpty() ? tr("Entre com a Data") : mensagem);
    // The layout hands the label and the box, created without a parent, to the dialog, which then
    // deletes them.
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(m_lblMsg);
    raiz->addWidget(m_mskData);
    if (const auto d = LeData(dataInicial)) {
        m_mskData->setText(d->toString(kFormatoData));
        m_mskData->selectAll();
    }
    m_mskData->installEventFilter(this);
    m_mskData->setFocus();
}

bool FrmData::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_mskData && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // The answer is stored only here, so a dialog closed in another way leaves m_resposta
            // empty. Returning true keeps the Enter from going on to the box.
            m_resposta = LimpaMascaraData(m_mskData->Text());
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// Closing the prompt without Enter takes the same path as a bad date: the empty answer goes
// through LeData like any typed text.
QString PedeDataMensagem(const QString& dataInicial, const QString& mensagem)
{
    FrmData f(mensagem, dataInicial, QApplication::activeWindow());
    platform::interaction().runModal(&f);
    const QString resposta = f.resposta();
    const auto d = LeData(resposta);
    if (d)
        return d->toString(kFormatoData);
    platform::aviso(nullptr, QStringLiteral("Data Digitada inválida !"), platform::Icon::Critical);
    return {};
}

QString PedeData() { return PedeDataMensagem(QString(), QString()); }

// ---------------------------------------------------------------------------

frmCalendar::frmCalendar(QWidget* parent)
    : QDialog(parent)
    , m_yearList(new QComboBox)
    , m_monthList(new QComboBox)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendário"));
    m_yearList->setObjectName(QStringLiteral("YearList"));
    m_monthList->setObjectName(QStringLiteral("MonthList"));

    auto* listas = new QHBoxLayout;
    listas->addWidget(m_monthList);
    listas->addWidget(m_yearList);
    auto* grade = new QGridLayout;
    const char* nomes[] = {"  Dom", "  Seg", "  Ter", "  Qua", "  Qui", "  Sex", "  Sab"};
    for (int c = 0; c < 7; ++c)
        grade->addWidget(new QLabel(QString::fromLatin1(nomes[c])), 0, c);
    for (int i = 0; i < 42; ++i) {
        auto* l = new QLabel;
        l->setObjectName(QStringLiteral("dateLabel"));
        l->setProperty("Index", i);
        l->setFrameShape(QFrame::Box);
        l->setMinimumWidth(TwipsParaPixels(450, this));
        l->installEventFilter(this);
        grade->addWidget(l, 1 + i / 7, i % 7);
        m_dias.append(l);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(listas);
    raiz->addLayout(grade);

    // Load.
    m_carregando = true;
    // Cleared on opening, so a value found here afterwards comes from a double-click in this
    // dialog.
    DATA_ESCOLHIDA().clear();
    for (int a = PrimeiroAno; a <= UltimoAno; ++a)
        m_yearList->addItem(QString::number(a), a);
    for (int m = 1; m <= 12; ++m)
        m_monthList->addItem(doisDigitos(m), m);
    // A combo box selects its first item as soon as one is added; -1 undoes that, so no month or
    // year counts as chosen without a start date.
    m_yearList->setCurrentIndex(-1);
    m_monthList->setCurrentIndex(-1);
    for (QLabel* l : m_dias)
        l->hide();
    if (const auto d = DataDoValor(DATA_CALENDARIO())) {
        m_data = *d;
        m_monthList->setCurrentIndex(m_data.month() - 1);
        // A year outside PrimeiroAno to UltimoAno is not found and gives -1, which leaves the year
        // unselected; a double-click is then refused until one is chosen.
        m_yearList->setCurrentIndex(m_yearList->findData(m_data.year()));
        desenhaMes();
    }
    m_carregando = false;
    // Connected after the lists are filled and positioned, so loading does not trigger a redraw
    // for each change.
    connect(m_monthList, &QComboBox::currentIndexChanged, this, [this] { escolheMesAno(); });
    connect(m_yearList, &QComboBox::currentIndexChanged, this, [this] { escolheMesAno(); });
}

void frmCalendar::primeiraAtivacao()
{
    // Runs once; a later call would put the start day back over a day the user has clicked.
    if (m_ativado)
        return;
    m_ativado = true;
    if (m_data.isValid())
        m_diaLembrado = QString::number(m_data.day());
    realcaDia();
}

void frmCalendar::realcaDia()
{
    const QColor dica = QApplication::palette().color(QPalette::ToolTipBase);
    for (QLabel* l : m_dias) {
        // isHidden is used because the dialog may not be on screen yet, when isVisible would be
        // false for every label. The text is trimmed because days 1 to 9 carry two trailing
        // spaces.
        if (!l->isHidden())
            pintaFundoDatas(l, l->text().trimmed() == m_diaLembrado ? dica : CorDoNumero(CorRGB(238, 238, 238)));
        l->setFrameShape(QFrame::Box);
    }
}

// With w as the first day's weekday counted from 1 in the "Dom" column, day d sits in cell w - 2 +
// d. For w = 4 and 30 days, cells 0 to 2 are hidden, day 1 is in cell 3, day 30 in cell 32, and
// cells 33 to 41 are hidden. The furthest case, w = 7 with 31 days, ends in cell 36, inside the
// 42.
void frmCalendar::desenhaMes()
{
    const int mes = m_data.month();
    const int ano = m_data.year();
    const int dias = DiasNoMes(mes, ano);
    const int w = PrimeiroDiaDaSemana(mes, ano);
    for (int i = 0; i <= w - 2; ++i)
        m_dias[i]->hide();
    const QColor luz = QApplication::palette().color(QPalette::Light);
    for (int d = 1; d <= dias; ++d) {
        QLabel* l = m_dias[w - 2 + d];
        l->setText(d < 10 ? QString::number(d) + QStringLiteral("  ") : QString::number(d));
        pintaFundoDatas(l, luz);
        l->show();
    }
    for (int i = w - 1 + dias; i < 42; ++i)
        m_dias[i]->hide();
    const QDate hoje = platform::hoje();
    if (hoje.month() == mes && hoje.year() == ano)
        pintaFundoDatas(m_dias[w - 2 + hoje.day()], CorDoNumero(CorRGB(255, 224, 192)));
}

// An index outside the grid empties the remembered day. m_data is not touched, so a later change
// of month starts from its day and not from the clicked one.
void frmCalendar::clicaDia(int indice)
{
    m_diaLembrado = m_dias.value(indice) ? m_dias[indice]->text().trimmed() : QString();
    realcaDia();
}

// The index is not needed: the press that begins a double-click has already remembered the day
// through clicaDia. A label reading "5" with month "03" and year "2024" gives "05/03/2024".
void frmCalendar::duploCliqueDia(int)
{
    if (m_monthList->currentIndex() < 0) {
        platform::aviso(this, QStringLiteral("Mês Inválido!"), platform::Icon::Critical);
        return;
    }
    if (m_yearList->currentIndex() < 0) {
        platform::aviso(this, QStringLiteral("Ano Inválido!"), platform::Icon::Critical);
        return;
    }
    const QString data = doisDigitos(m_diaLembrado.toInt()) + QLatin1Char('/') + m_monthList->currentText()
        + QLatin1Char('/') + m_yearList->currentText();
    DATA_CALENDARIO() = data;
    DATA_ESCOLHIDA() = data;
    accept();
}

void frmCalendar::escolheMesAno()
{
    if (m_carregando)
        return;
    QString mes = m_monthList->currentText();
    if (mes.size() == 1)
        mes.prepend(u'0');
    bool ok = false;
    int ano = m_yearList->currentText().toInt(&ok);
    // With no year selected, the year on show is kept, or today's when no date is on show yet.
    if (!ok)
        ano = m_data.isValid() ? m_data.year() : platform::hoje().year();
    const int m = mes.toInt();
    // An unselected month has empty text, which converts to 0 and leaves the calendar as it is.
    if (m < 1 || m > 12)
        return;
    int dia = m_data.isValid() ? m_data.day() : 1;
    // Steps back to the month's last day: from 31 January, February 2023 gives 28 and February
    // 2024 gives 29. The shortened day is stored, so moving on to March keeps it.
    while (dia > 1 && !QDate(ano, m, dia).isValid())
        --dia;
    m_data = QDate(ano, m, dia);
    desenhaMes();
    m_diaLembrado = QString::number(dia);
    realcaDia();
}

bool frmCalendar::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* l = qobject_cast<QLabel*>(objeto);
    if (l && l->objectName() == QLatin1String("dateLabel")) {
        if (evento->type() == QEvent::MouseButtonPress) {
            clicaDia(l->property("Index").toInt());
            return true;
        }
        if (evento->type() == QEvent::MouseButtonDblClick) {
            duploCliqueDia(l->property("Index").toInt());
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

namespace {
QString escolhe(const QString& texto)
{
    // Must come before the dialog is built, as its constructor reads DATA_CALENDARIO. It may hold
    // a date here and text after a pick; DataDoValor reads it in both cases.
    if (const auto d = LeData(texto))
        DATA_CALENDARIO() = *d;
    else
        DATA_CALENDARIO() = platform::hoje().toString(kFormatoData);
    frmCalendar f(QApplication::activeWindow());
    f.move(TwipsParaPixels(4205, &f), TwipsParaPixels(2450, &f));
    f.primeiraAtivacao();
    platform::interaction().runModal(&f);
    // Closing without a pick leaves the start value in place, so that day is what is returned.
    const auto d = DataDoValor(DATA_CALENDARIO());
    return d ? d->toString(kFormatoData) : DATA_CALENDARIO().toString();
}
} // namespace

QString EscolheData(const QString& texto) { return escolhe(texto); }
QString EscolheData2(const QString& texto) { return escolhe(texto); }

} // namespace core

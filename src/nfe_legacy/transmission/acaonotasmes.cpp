/*
 * Adds a password box and a button to the window's actions frame and, behind the password, runs
 * the writing of a month's service notes. The layout class places the frame's controls from a
 * table of tops with two states, and its flag is the one record of whether the box is open. A
 * click first opens the box, a later click checks what was typed, and only then does GeraNotasMes
 * start. That method settles issuer, month and repetition in turn and reaches GravaNotasMes only
 * after its last confirmation.
 */
#include "acaonotasmes.h"

#include "notasmesnotafisc.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "core/conexao.h"
#include "core/extenso.h"
#include "core/filtros.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace nfe_legacy::transmission {

using platform::Button;
using platform::Icon;

// The frame "Ações" of tab 1 in its two layouts: each control at its top
// (twips) by its name, across the frame's width; controls the table does not
// name go above the run's button.
class LayoutAcoesNotaFisc : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    // Picks the column of tops in setGeometry. It must change together with the box's visibility,
    // which is why mostraSenha sets both.
    bool senha = false;

    void setGeometry(const QRect& r) override
    {
        // QLayout's version only stores the rectangle, which mostraSenha reads back through
        // geometry(). The stacking done by QVBoxLayout is bypassed, since the loop below sets the
        // positions itself.
        QLayout::setGeometry(r);
        int outros = 0;
        for (int i = 0; i < count(); ++i) {
            QWidget* w = itemAt(i)->widget();
            if (!w)
                continue;
            const QString nome = w->objectName();
            int topo = 0;
            if (nome == QLatin1String("CMDNOTASMES"))
                topo = senha ? 1020 : 720;
            else if (nome == QLatin1String("cmdImportExport"))
                topo = senha ? 1380 : 1140;
            else if (nome == QLatin1String("CMDSAIR"))
                topo = senha ? 1740 : 1560;
            else if (nome == QLatin1String("TXTSENHANOTASMES"))
                topo = 660;
            else
                topo = 300 - 360 * outros++;
            // Before the frame has its width (not laid out yet), the control's own.
            const int largura = r.width() > 0 ? r.width() : w->sizeHint().width();
            // The tops count from the frame's own upper edge; r gives only the left side and the
            // width. A twip is 1/1440 inch, so at 96 dpi the height of 345 twips is 23 pixels. The
            // open box ends at 660 + 345 = 1005, just above the button at 1020.
            w->setGeometry(r.left(), core::TwipsParaPixels(topo, w), largura, core::TwipsParaPixels(345, w));
        }
    }
};

namespace {

const QString ATENCAO_NOTAS_MES = QStringLiteral("ATENÇÃO");

// An answer other than Yes counts as a refusal, and No is passed as the default.
bool perguntaNotasMes(QWidget* pai, const QString& texto, const QString& titulo = ATENCAO_NOTAS_MES)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
}

void avisoNotasMes(QWidget* pai, const QString& texto, Icon icone = Icon::Critical)
{
    platform::interaction().show(pai, {ATENCAO_NOTAS_MES, texto, icone, {Button::Ok}, Button::Ok});
}

// A prompt repeated until its answer passes, with the message after each bad one.
QString pedeAteValerNotasMes(QWidget* pai, const QString& titulo, const QString& texto, const QString& proposta,
                             const std::function<bool(const QString&)>& vale, const QString& invalido)
{
    for (;;) {
        // A cancelled prompt becomes an empty answer and goes through the check like typed text.
        // Both checks in GeraNotasMes turn an empty answer down, so the prompt comes back.
        const QString resposta =
            platform::interaction().input(pai, {titulo, texto, proposta}).value_or(QString()).trimmed();
        if (vale(resposta))
            return resposta;
        avisoNotasMes(pai, invalido);
    }
}

} // namespace

AcaoNotasMes::AcaoNotasMes(nfe_legacy::entry::FrmNotaFisc& form)
    : QObject(&form)
    , m_form(form)
{
    CMDNOTASMES = core::BotaoSemPadrao("CMDNOTASMES", QStringLiteral("GERAR NOTAS MES"));
    TXTSENHANOTASMES = core::nomeado(new QLineEdit, "TXTSENHANOTASMES");
    TXTSENHANOTASMES->setEchoMode(QLineEdit::Password);
    TXTSENHANOTASMES->installEventFilter(this);
    connect(TXTSENHANOTASMES, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            // setText moves the cursor to the end, so its place is kept for someone typing in the
            // middle. setText does not emit textEdited, so this handler does not call itself.
            const int cursor = TXTSENHANOTASMES->cursorPosition();
            TXTSENHANOTASMES->setText(t.toUpper());
            TXTSENHANOTASMES->setCursorPosition(cursor);
        }
    });
    connect(CMDNOTASMES, &QPushButton::clicked, this, &AcaoNotasMes::CMDNOTASMES_Click);

    // The frame's controls under a layout that places them by the table.
    QGroupBox* quadro = form.frameAcoes;
    QList<QWidget*> controles;
    if (QLayout* antigo = quadro->layout()) {
        // The widgets are collected before the old layout goes, because its items go with it.
        // Deleting a layout leaves the widgets alive as children of the frame.
        for (int i = 0; i < antigo->count(); ++i)
            if (QWidget* w = antigo->itemAt(i)->widget())
                controles << w;
        delete antigo;
    }
    // Qt does not install a second layout on a widget that still has one, so this must follow the
    // delete.
    m_layout = new LayoutAcoesNotaFisc(quadro);
    for (QWidget* w : controles)
        m_layout->addWidget(w);
    m_layout->addWidget(TXTSENHANOTASMES);
    m_layout->addWidget(CMDNOTASMES);
    // Comes last, since it needs m_layout and the controls already in it.
    mostraSenha(false);
}

bool AcaoNotasMes::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == TXTSENHANOTASMES) {
        if (evento->type() == QEvent::FocusIn) {
            TXTSENHANOTASMES->selectAll();
        } else if (evento->type() == QEvent::KeyPress) {
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                // Enter moves on to the button without pressing it, and the key is consumed here
                // so that it does not reach the window.
                CMDNOTASMES->setFocus();
                return true;
            }
        }
    }
    return QObject::eventFilter(objeto, evento);
}

void AcaoNotasMes::mostraSenha(bool mostra)
{
    m_layout->senha = mostra;
    TXTSENHANOTASMES->setHidden(!mostra);
    // The 180 twips of difference match the shift of CMDSAIR from 1560 to 1740, so the space below
    // that button is 210 twips in both states (2115 - 1905 and 2295 - 2085).
    m_form.frameAcoes->setFixedHeight(core::TwipsParaPixels(mostra ? 2295 : 2115, m_form.frameAcoes));
    m_layout->invalidate();
    // Applied at once with the unchanged rectangle, because the new tops depend on the flag and
    // not on the size.
    m_layout->setGeometry(m_layout->geometry());
}

bool AcaoNotasMes::senhaAberta() const { return m_layout->senha; }

void AcaoNotasMes::CMDNOTASMES_Click()
{
    QWidget* pai = &m_form;
    // The first click only opens the box; the password is looked at when the button is clicked
    // again.
    if (!senhaAberta()) {
        mostraSenha(true);
        avisoNotasMes(pai, QStringLiteral("DIGITE A SENHA PARA GERAR AS NOTAS DO MES DA TOVIN."));
        TXTSENHANOTASMES->setFocus();
        return;
    }
    if (TXTSENHANOTASMES->text().isEmpty()) {
        if (perguntaNotasMes(pai, QStringLiteral("Senha não digitada, deseja verificar ?"), QStringLiteral("Atenção")))
            TXTSENHANOTASMES->setFocus();
        else
            mostraSenha(false);
        return;
    }
    const QString digitada = TXTSENHANOTASMES->text();
    // Emptied before the check, so the typed text does not stay in the box whichever way the check
    // ends.
    TXTSENHANOTASMES->clear();
    if (!SenhaNotasMesConfere(digitada, LeConfiguracaoNotasMes().senha)) {
        avisoNotasMes(pai, QStringLiteral("SENHA INVALIDA, VOCÊ NÃO TEM AUTORIZAÇÃO PARA EMITIR NOTAS DO MÊS DA TOVIN"));
        mostraSenha(false);
        return;
    }
    const bool gera = perguntaNotasMes(pai, QStringLiteral("SENHA CORRETA, DESEJA REALMENTE GERAR AS NOTAS DO MES ?"));
    mostraSenha(false);
    if (gera)
        GeraNotasMes();
}

void AcaoNotasMes::GeraNotasMes()
{
    QWidget* pai = &m_form;
    core::Conexao& cx = core::CONEXAO_GERAL();
    const ConfiguracaoNotasMes config = LeConfiguracaoNotasMes();
    const core::Registros firma = cx.consulta(
        QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? ORDER BY EMP_COD LIMIT 1"), {config.cnpj});
    // One message covers both a configuration without a CNPJ and a CNPJ that no row of EMPRESAS
    // has.
    if (config.cnpj.isEmpty() || firma.eof()) {
        avisoNotasMes(pai, QStringLiteral("Tovinex NÃO CADASTRADA, VERIFIQUE"));
        return;
    }
    const QString emitente = firma.texto(0);
    const QDate hoje = platform::agora().date();
    QDate referencia = hoje;
    if (!perguntaNotasMes(pai, QStringLiteral("DESEJA EMITIR AS NOTAS DO MES DE ") + core::NomeMes2(hoje.month()).toUpper()
                                   + QStringLiteral(" ?"))) {
        if (!perguntaNotasMes(pai, QStringLiteral("DESEJA SELECIONAR OUTRO MES PARA A EMISSÃO ?")))
            return;
        const QString mes = pedeAteValerNotasMes(
            pai, QStringLiteral("MES"), QStringLiteral("DIGITE O MES"), QString(),
            [](const QString& t) { return t.size() <= 2 && core::SoDigitos(t) && t.toInt() >= 1 && t.toInt() <= 12; },
            QStringLiteral("MES INVALIDO, VERIFIQUE"));
        const QString ano = pedeAteValerNotasMes(
            pai, QStringLiteral("ANO"), QStringLiteral("DIGITE O ANO"), QString::number(hoje.year()),
            [&hoje](const QString& t) {
                // One year either side of the current one is accepted: in 2025, the years 2024 to
                // 2026.
                return t.size() == 4 && core::SoDigitos(t) && t.toInt() >= hoje.year() - 1 && t.toInt() <= hoje.year() + 1;
            },
            QStringLiteral("ANO INVALIDO, VERIFIQUE"));
        // For a chosen month the date is its first day; for the current month it stays today's
        // date.
        referencia = QDate(ano.toInt(), mes.toInt(), 1);
    }
    // Looks for service notes of this issuer in the same year and month, such as "2025-03" for any
    // day of March 2025. Finding some does not forbid a second run, it only asks for one more
    // confirmation.
    const core::Registros geradas = cx.consulta(
        QStringLiteral("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND "
                       "DATE_FORMAT(NFE_DTEMISS, '%Y-%m') = ? AND NFE_NATUOPER = 'PRESTACAO DE SERVICO'"),
        {emitente, referencia.toString(QStringLiteral("yyyy-MM"))});
    if (!geradas.eof() && geradas.campo(0).toLongLong() > 0
        && !perguntaNotasMes(pai, QStringLiteral("NOTAS DO MÊS JA GERADAS, DESEJA GERAR NOVAMENTE ?")))
        return;
    avisoNotasMes(pai, QStringLiteral("VERIFIQUE OS CLIENTES QUE VÃO TER SUAS NOTAS EMITIDAS"));
    // Nothing is taken back from this window here, and GravaNotasMes is given no list of
    // customers.
    core::abreFormularioModal(QStringLiteral("FRMCLIENTESPARANOTA"),
                              QStringLiteral("SELEÇÃO DE CLIENTES PARA EMISSÃO DE NOTAS"), pai);
    if (!perguntaNotasMes(pai, QStringLiteral("DESEJA GERAR AS NOTAS DO MES ?")))
        return;
    int gravadas = 0;
    // gravadas is filled inside the callback. When ExecutaGravacao returns false the method ends
    // without the summary, so no count is announced.
    if (!core::ExecutaGravacao(pai, [&] { gravadas = GravaNotasMes(cx, emitente, config, referencia, platform::agora()); }))
        return;
    avisoNotasMes(pai,
                  gravadas > 0 ? QString::number(gravadas) + QStringLiteral(" NOTAS GERADAS COM SUCESSO.")
                               : QStringLiteral("NENHUMA NOTA FOI GERADA, VERIFIQUE OS CLIENTES"),
                  Icon::Information);
}

// The pointer is not kept: the constructor makes the form the parent, which deletes the object
// with itself.
void InstalaAcaoNotasMes(nfe_legacy::entry::FrmNotaFisc& form) { new AcaoNotasMes(form); }

} // namespace nfe_legacy::transmission

/*
 * Writes bank slips for receivables, shows them through a page of the slip server and prints that
 * page, one at a time or as a queue. The account box feeds EmiteBoletoConta, which writes the slip
 * row and then refreshes the page, so the page is always asked after the database has changed. The
 * queue is a one-second timer: each tick looks for rows with CONFIRMADO = 'N', and alternaFila and
 * paraFila switch it on and off. Both windows share this base and differ in firm, table, page and
 * tick. m_noTique keeps ticks from overlapping, and the monthly window adds m_modoLinha, which
 * turns its ticks from printing into mere page refreshes.
 */
#include "frmemissaoboletos.h"

#include "boletos.h"
#include "boletosweb.h"
#include "geraboletos.h"
#include "paginaboleto.h"
#include "remessa.h"
#include "telasboletos.h"

#include "core/buscas.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/http.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/camposformulario.h"
#include "widgets/formularios.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace finance::slips {
namespace {

using core::nomeado;

const QString FILA_VAZIA = QStringLiteral("Não Tem Mais Boletos Para ser Impresso.");
// Also serves as state: paraFila finds the button that started the queue by comparing captions
// with this text, so a button showing a running queue must carry exactly this string.
const QString PAUSAR = QStringLiteral("Pausar Impressão");
const QString IMPRIMIR = QStringLiteral("Imprimir Boletos");

// A receivable number as typed: digits only, at most nine of them.
std::optional<qlonglong> numeroDaCaixa(const QString& texto)
{
    // The length is checked before the conversion, so toLongLong cannot overflow and needs no
    // error flag. " 1500 " gives 1500, while "-5", "12a" and a ten-digit number give no value,
    // which callers take as nothing to do.
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return t.toLongLong();
}

QPushButton* botaoEmissao(const QString& legenda, const char* nome)
{
    auto* b = nomeado(new QPushButton(legenda), nome);
    // Dialog buttons are auto-default unless told otherwise, and Enter in a text box would then
    // click one. Enter has its own meaning in these boxes.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- Shared ---------------------------------------------------------------------

EmissaoBoletosBase::EmissaoBoletosBase(QWidget* parent)
    : FormularioProtegido(parent)
    , m_text3(nomeado(new QLineEdit, "Text3"))
    , m_text2(nomeado(new QLineEdit, "Text2"))
    , m_text1(nomeado(new QLineEdit, "Text1"))
    , m_txtObs(nomeado(new QLineEdit, "TxtObs"))
    , m_label1(nomeado(new QLabel, "Label1"))
    , m_label4(nomeado(new QLabel(QStringLiteral("F3 Contas Receber")), "Label4"))
    , m_pagina(nomeado(new PaginaBoleto, "WebBrowser1"))
    , m_timer1(new QTimer(this))
    , m_command3(botaoEmissao(IMPRIMIR, "Command3"))
    , m_command5(botaoEmissao(QStringLiteral("Imprime Boletos"), "Command5"))
    , m_command10(botaoEmissao(QStringLiteral("Gera Remessa"), "Command10"))
{
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // One tick a second. The timer is only configured here; a button or a monthly step has to
    // start it.
    m_timer1->setInterval(1000);
    m_txtObs->setMaxLength(250);
    m_pagina->setMinimumSize(560, 420);
    // All three boxes send their events through eventFilter, but the base acts on m_text3 alone.
    // Boletos_php adds its own handling for m_text1.
    for (QLineEdit* e : {m_text3, m_text2, m_text1})
        e->installEventFilter(this);
    // textEdited fires for typing only, not for setText, so numbers placed in the boxes by code do
    // not pass through LimpaTextoCampo.
    for (QLineEdit* e : {m_text3, m_text2})
        connect(e, &QLineEdit::textEdited, this, [e] { core::LimpaTextoCampo(e); });
    // A message box opened by a tick runs its own event loop, in which the timer can fire again.
    // The flag drops those inner ticks, so one slip is not worked on twice at the same time.
    connect(m_timer1, &QTimer::timeout, this, [this] {
        if (!m_noTique)
            Timer1_Timer();
    });
    connect(m_command3, &QPushButton::clicked, this, [this] { alternaFila(m_command3); });
}

// Rests on the virtual codigoEmpresa, so it must not be called from the base constructor, where
// the derived window's answer does not exist yet.
QString EmissaoBoletosBase::tabela() const { return TabelaBoletos(codigoEmpresa()); }

// The timer itself is the only record of a running queue. The answer is therefore also true while
// the monthly window is in m_modoLinha and merely refreshes the page.
bool EmissaoBoletosBase::imprimindo() const { return m_timer1->isActive(); }

void EmissaoBoletosBase::carrega()
{
    // The timer is stopped before the page is loaded, so opening the window never resumes a queue
    // from an earlier use.
    m_timer1->stop();
    navegaPagina();
}

QString EmissaoBoletosBase::enderecoPagina() const
{
    return platform::JuntaUrl(core::LeConfigura(QStringLiteral("CONF_IP_SERVIDOR_BOLETO")), nomePagina());
}

void EmissaoBoletosBase::navegaPagina() { m_pagina->navega(enderecoPagina()); }

// Loads the page again through m_pagina and turns a failure into a message. The queue is stopped
// before the message opens; otherwise the following ticks would fail in the same way and put up
// one message after another. Callers only need the result to decide whether to go on.
bool EmissaoBoletosBase::atualizaPagina(bool paraImprimir)
{
    if (m_pagina->atualiza(paraImprimir))
        return true;
    paraFila();
    platform::aviso(this, tr("Não foi possível abrir a página do boleto (%1): %2.").arg(m_pagina->endereco(),
                                                                                     m_pagina->erro()),
                    platform::Icon::Critical, tr("Atenção"));
    return false;
}

// Same pattern as atualizaPagina: a failed print stops the queue first and then reports the
// reason. The tick methods therefore need no error handling of their own around this call.
bool EmissaoBoletosBase::ImprimePaginaBoleto()
{
    QString erro;
    if (m_pagina->imprime(erro))
        return true;
    paraFila();
    platform::aviso(this, tr("O boleto não foi impresso: %1.").arg(erro), platform::Icon::Critical, tr("Atenção"));
    return false;
}

// Works on whatever m_text3 holds at the moment of the call, matched against ID_PEDIDO. An empty
// box or one that is not a number marks nothing and gives no message, so a caller that changes the
// box must do so after this call.
void EmissaoBoletosBase::confirmaBoletoDaCaixa()
{
    const auto n = numeroDaCaixa(m_text3->text());
    if (!n)
        return;
    core::ExecutaGravacao(this, [&] {
        core::EmTransacao(core::CONEXAO_GERAL(), [&](core::Transacao& t) {
            // The field list is shared between calls, not passed to ExecutaUpdate. It is emptied
            // first so that no field left by an earlier write ends up in this UPDATE.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("CONFIRMADO"), QStringLiteral("S"));
            core::ExecutaUpdate(tabela(), QStringLiteral("ID_PEDIDO = ?"), {*n});
            t.commit();
        });
    });
}

void EmissaoBoletosBase::paraFila()
{
    m_timer1->stop();
    // The queue can be started from more than one button, for instance m_command3 or m_command4 in
    // the monthly window, so the one to reset is found by its caption and not by a stored pointer.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == PAUSAR)
            b->setText(IMPRIMIR);
}

// Toggles on the timer's state, not on the caption. The two can differ: GeraBoletosMes starts the
// timer without touching a button, and a click on "Imprimir Boletos" then stops the queue.
void EmissaoBoletosBase::alternaFila(QPushButton* botao)
{
    if (m_timer1->isActive()) {
        paraFila();
        // Needed besides paraFila, which resets only buttons showing PAUSAR. The clicked one may
        // show another text, such as "Imprimir Boletos Mês" after an emptied queue.
        botao->setText(IMPRIMIR);
    } else {
        m_timer1->start();
        botao->setText(PAUSAR);
    }
}

void EmissaoBoletosBase::avisa(const QString& texto) { platform::aviso(this, texto, platform::Icon::Information); }

// Handles the two number boxes in turn. A number in m_text3 has its slip written and the page
// refreshed; after that a number in m_text2 marks an existing slip and refreshes again. With both
// filled both steps run, and with both empty only the boxes are cleared and fimEmissao is called.
// cmdGerarEmail_Click calls it too, after filling m_text3 itself.
void EmissaoBoletosBase::EmiteBoletoConta()
{
    const QString digitado = m_text3->text().trimmed();
    if (!digitado.isEmpty()) {
        const auto numero = numeroDaCaixa(digitado);
        if (!numero)
            return;   // not a number: the Enter does nothing
        EmissaoConta e {codigoEmpresa(), separadorSacado(), m_txtObs->text()};
        EscritaBoleto escrita = EscritaBoleto::NaoEncontrado;
        // When the write fails, the method leaves with the boxes untouched, so the operator can
        // press Enter again without retyping.
        if (!core::ExecutaGravacao(this, [&] { escrita = EmiteBoletoDaConta(e, *numero); }))
            return;
        if (escrita == EscritaBoleto::NaoEncontrado) {
            avisa(QStringLiteral("Boleto Da NORVALEX Não Encontrado! Empresa Errada Ou Numero Digitado Errado!"));
            for (QLineEdit* c : {m_text2, m_text1, m_text3})
                c->clear();
            fimEmissao();
            return;
        }
        // The hook gets the number before the boxes are cleared below; the monthly window keeps it
        // to propose the next account after printing.
        contaEncontrada(*numero);
        // The message has gone into the slip by now. Clearing it keeps it off the next
        // receivable's slip.
        m_txtObs->clear();
        // Looks for the row before asking the page for it. When there is none, the method ends
        // here, leaving the number in the box and skipping both the m_text2 step and fimEmissao.
        if (!core::ExisteRegistro(tabela(), QStringLiteral("ID_PEDIDO = ?"), {*numero})) {
            avisa(FILA_VAZIA);
            return;
        }
        atualizaPagina();
    }
    // CONFIRMADO gets 'U' here, a different mark from the 'N' the queues look for, so a slip
    // pointed out this way is not counted as queued. Typing 1234 marks the row whose ID_PEDIDO is
    // 1234.
    if (const auto n = numeroDaCaixa(m_text2->text())) {
        core::ExecutaGravacao(this, [&] {
            core::EmTransacao(core::CONEXAO_GERAL(), [&](core::Transacao& t) {
                core::LimpaCamposValores();
                core::AdicionaCampoValor(QStringLiteral("CONFIRMADO"), QStringLiteral("U"));
                core::ExecutaUpdate(tabela(), QStringLiteral("ID_PEDIDO = ?"), {*n});
                t.commit();
            });
        });
        atualizaPagina();
    }
    for (QLineEdit* c : {m_text2, m_text1, m_text3})
        c->clear();
    fimEmissao();
}

// Enter in the account box is taken here, before the line edit or the dialog sees it. Other events
// go on to the parent class, whose own filtering would be lost without that call.
bool EmissaoBoletosBase::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_text3 && EnterNoEvento(ev)) {
        EmiteBoletoConta();
        return true;   // the key is swallowed
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void EmissaoBoletosBase::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_F3) {
        core::abreFormularioModal(QStringLiteral("frmContasReceber"), QStringLiteral("Contas a Receber"), this);
        return;
    }
    // QDialog would close the window on Esc. Returning without passing the key on keeps it open.
    if (ev->key() == Qt::Key_Escape)
        return;   // Esc does nothing
    FormularioProtegido::keyPressEvent(ev);
}

void EmissaoBoletosBase::done(int r)
{
    // A closed dialog object can live on with its timer running, so the queue is stopped here or
    // it would go on printing behind a closed window.
    m_timer1->stop();
    FormularioProtegido::done(r);
}

// ---- Boletos_php ------------------------------------------------------------------

Boletos_php::Boletos_php(QWidget* parent)
    : EmissaoBoletosBase(parent)
    , m_label5(nomeado(new QLabel, "Label5"))
    , m_exportrem(botaoEmissao(QStringLiteral("Exportar Boletos Web"), "exportrem"))
    , m_btnbolpg(botaoEmissao(QStringLiteral("Exportar Bol. Pago Web"), "btnbolpg"))
{
    setObjectName(QStringLiteral("Boletos_php"));
    setWindowTitle(QStringLiteral("Emissão Boletos"));

    auto* campos = new QGridLayout;
    int linha = 0;
    // Puts each caption on its own row with its field on the row beneath, so one call moves linha
    // on by two.
    const auto poe = [&](const QString& rotulo, QWidget* w) {
        campos->addWidget(new QLabel(rotulo), linha++, 0);
        campos->addWidget(w, linha++, 0);
    };
    poe(QStringLiteral("Digite Nosso ID da Conta"), m_text3);
    poe(QStringLiteral("Digite Nosso Numero"), m_text2);
    poe(QStringLiteral("Digite o Dia da Conclusão de Coleta  DD/MM/AAAA"), m_text1);
    poe(QStringLiteral("Mensagem Boleto"), m_txtObs);
    campos->addWidget(m_label4, linha++, 0);
    for (QPushButton* b : {m_command3, m_command5, m_command10, m_exportrem, m_btnbolpg})
        campos->addWidget(b, linha++, 0);
    campos->addWidget(m_label5, linha++, 0);
    // linha is now one past the last used row: four fields take rows 0 to 7, m_label4 row 8, the
    // five buttons 9 to 13 and m_label5 row 14. The empty row 15 takes the spare height and keeps
    // the column packed at the top.
    campos->setRowStretch(linha, 1);

    auto* raiz = new QHBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(m_pagina, 1);

    protege(m_command10, QStringLiteral("CAPTION"));
    protege(m_command5, QStringLiteral("CAPTION"));
    protege(m_exportrem, QStringLiteral("CAPTION"));
    protege(m_btnbolpg, QStringLiteral("CAPTION"));

    connect(m_command5, &QPushButton::clicked, this, &Boletos_php::Command5_Click);
    connect(m_command10, &QPushButton::clicked, this, &Boletos_php::Command10_Click);
    connect(m_exportrem, &QPushButton::clicked, this, [this] { exportaWeb(false); });
    connect(m_btnbolpg, &QPushButton::clicked, this, [this] { exportaWeb(true); });
}

void Boletos_php::carrega()
{
    // The base goes first because it stops the timer and loads the page; what follows only
    // prepares this window's own label and setting.
    EmissaoBoletosBase::carrega();
    m_label5->hide();
    // Only "S" in either case, with blanks around it ignored, turns the generator on. A missing or
    // different value leaves it off.
    m_gerador = core::LeConfigura(QStringLiteral("CONF_BOLETO_GERADOR")).trimmed().compare(u"S", Qt::CaseInsensitive)
             == 0;
}

bool Boletos_php::eventFilter(QObject* obj, QEvent* ev)
{
    // The key is consumed even with the generator off, so Enter in the date box then has no effect
    // at all instead of reaching the dialog.
    if (obj == m_text1 && EnterNoEvento(ev)) {
        if (m_gerador)
            GeraBoletosGerador();
        return true;
    }
    return EmissaoBoletosBase::eventFilter(obj, ev);
}

void Boletos_php::Command5_Click()
{
    // The slip is marked only after a successful print, so one that failed to print keeps its
    // earlier mark.
    if (ImprimePaginaBoleto())
        confirmaBoletoDaCaixa();
}

void Boletos_php::Command10_Click() { GeraRemessaBoleto(codigoEmpresa(), this); }

void Boletos_php::exportaWeb(bool pagos)
{
    // "No" is the default button, so a hasty Enter does not start the long export.
    if (!platform::perguntaSimNao(this,
                                  QStringLiteral("ATENÇÃO ESSE PROCESSO VAI DEMORAR, POIS VOCÊ VAI EXPORTAR DADOS, "
                                                 "DESEJA CONTINUAR?"),
                                  QStringLiteral("Atenção...!"), platform::Button::No, platform::Icon::Question))
        return;
    // With both buttons hidden, neither export can be started again while one is running.
    m_exportrem->hide();
    m_btnbolpg->hide();
    const auto progresso = [this](int feitos) {
        m_label5->setText(QStringLiteral("AGUARDE... .... ") + QStringLiteral("  ") + QString::number(feitos));
        m_label5->show();
        // repaint draws at once. A plain update would wait for the event loop, which does not run
        // while the export holds this thread, and the count would appear frozen.
        m_label5->repaint();
    };
    // Whatever the end, the buttons come back and Label5 goes.
    struct Restaura {
        Boletos_php* f;
        // Being a destructor, it also runs when an export throws, so the window does not stay
        // without its two buttons.
        ~Restaura()
        {
            f->m_exportrem->show();
            f->m_btnbolpg->show();
            f->m_label5->hide();
        }
    } restaura {this};
    if (pagos)
        ExportaBoletosPagosWeb(this, progresso);
    else
        ExportaBoletosWeb(this, progresso);
}

// Prints at most one slip per tick. An empty queue stops the timer; a page without "CEP" prints
// nothing and is simply asked for again at the next tick. Unlike the monthly window, it does no
// waiting within the tick.
void Boletos_php::Timer1_Timer()
{
    if (m_noTique)
        return;
    m_noTique = true;
    if (!core::ExisteRegistro(QStringLiteral("BOLETO"), QStringLiteral("CONFIRMADO = 'N'"))) {
        m_timer1->stop();
        avisa(FILA_VAZIA);
        m_command3->setText(QStringLiteral("Imprimir Boletos Mês"));
    } else if (atualizaPagina(true) && m_pagina->contemTexto(QStringLiteral("CEP"))) {
        // Only a page that shows a slip of the queue ready to print is printed.
        ImprimePaginaBoleto();
    }
    m_noTique = false;
}

// Runs from Enter in the date box. The date must be complete and real: an empty box or 31/02/2024
// is refused before anything is written. The boxes are cleared only after a successful write, so a
// failure leaves the date in place for another try.
void Boletos_php::GeraBoletosGerador()
{
    const QString digitada = m_text1->text().trimmed();
    const auto data = QDate::fromString(digitada, QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) {
        avisa(QStringLiteral("Data Incorreta!"));
        return;
    }
    // The full qualification is needed because this method has the same name as the free function
    // and would hide it.
    if (!core::ExecutaGravacao(this, [&] { finance::slips::GeraBoletosGerador(data); }))
        return;
    m_text1->clear();
    m_text3->clear();
    avisa(QStringLiteral("Boletos Gerados com Sucesso!"));
}

// ---- Boletos_php2 -----------------------------------------------------------------

Boletos_php2::Boletos_php2(QWidget* parent)
    : EmissaoBoletosBase(parent)
    , m_command2(botaoEmissao(QStringLiteral("Gerar Boletos Mês"), "Command2"))
    , m_command6(botaoEmissao(QStringLiteral("Gera Boleto Off line"), "Command6"))
    , m_command1(botaoEmissao(QStringLiteral("Limpar Boleto Mês"), "Command1"))
    , m_cmdGerarEmail(botaoEmissao(QStringLiteral("Gerar Enviar Email"), "cmdGerarEmail"))
    , m_command4(botaoEmissao(QStringLiteral("Imprime Boletos Mês"), "Command4"))
{
    setObjectName(QStringLiteral("Boletos_php2"));
    setWindowTitle(QStringLiteral("Emissão Boletos Mensal"));
    m_label1->setText(QStringLiteral("TOVIN MENSAL"));

    auto* campos = new QGridLayout;
    int linha = 0;
    campos->addWidget(m_label1, linha++, 0);
    const auto poe = [&](const QString& rotulo, QWidget* w) {
        campos->addWidget(new QLabel(rotulo), linha++, 0);
        campos->addWidget(w, linha++, 0);
    };
    poe(QStringLiteral("Digite Nosso ID da Conta"), m_text3);
    poe(QStringLiteral("Digite Nosso Numero"), m_text2);
    poe(QStringLiteral("Digite o Mês MM/AA"), m_text1);
    poe(QStringLiteral("Mensagem Boleto"), m_txtObs);
    campos->addWidget(m_label4, linha++, 0);
    for (QPushButton* b : {m_command2, m_command6, m_command1, m_cmdGerarEmail, m_command4, m_command3, m_command5,
                           m_command10})
        campos->addWidget(b, linha++, 0);
    // Rows 0 to 17 are taken by the title, four caption and field pairs, m_label4 and eight
    // buttons; row 18 is left empty to take the spare height.
    campos->setRowStretch(linha, 1);

    auto* raiz = new QHBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(m_pagina, 1);

    for (QPushButton* b : {m_command10, m_command5, m_command4, m_command2, m_command6, m_command1})
        protege(b, QStringLiteral("CAPTION"));

    connect(m_command2, &QPushButton::clicked, this, &Boletos_php2::GeraBoletosMes);
    connect(m_command6, &QPushButton::clicked, this, &Boletos_php2::Command6_Click);
    connect(m_command1, &QPushButton::clicked, this, &Boletos_php2::Command1_Click);
    connect(m_cmdGerarEmail, &QPushButton::clicked, this, &Boletos_php2::cmdGerarEmail_Click);
    connect(m_command4, &QPushButton::clicked, this, &Boletos_php2::Command4_Click);
    connect(m_command5, &QPushButton::clicked, this, &Boletos_php2::Command5_Click);
    connect(m_command10, &QPushButton::clicked, this, &Boletos_php2::EmissaoMensalGeraRemessa);
    connect(m_pagina, &PaginaBoleto::paginaCompleta, this, &Boletos_php2::paginaCompleta);
}

// Puts the queue counters and mode flags back to their starting values before the base loads the
// page, since loading can raise paginaCompleta, which reads m_passeEmail. m_dataOffline is left
// alone, so the last issue date stays as the proposal for Command6_Click.
void Boletos_php2::carrega()
{
    m_modoLinha = false;
    m_impressos = 0;
    m_fimDaFila = false;
    m_ultimaConta = 0;
    m_passeEmail = false;
    EmissaoBoletosBase::carrega();
}

// Moves the focus to the print button, so the slip just issued can be printed from the keyboard.
void Boletos_php2::fimEmissao() { m_command5->setFocus(); }

void Boletos_php2::paginaCompleta()
{
    if (m_passeEmail)
        platform::aviso(this, QString(), platform::Icon::None);
}

void Boletos_php2::Command5_Click()
{
    if (!ImprimePaginaBoleto())
        return;
    // Must come before the box is refilled below, or the mark would fall on the next account's
    // slip.
    confirmaBoletoDaCaixa();
    // Zero means that no account has been found since the window was loaded. After account 1500
    // the box shows 1501, which is only a proposal: nothing is written until Enter is pressed.
    if (m_ultimaConta > 0) {
        m_text3->setText(QString::number(m_ultimaConta + 1));
        m_text3->setFocus();
    }
}

// A number in m_text2 puts that slip back to 'N', hence into the queue, before the queue is
// switched. An empty box leaves the rows as they are and just switches. The update also happens
// when the click is the one that pauses.
void Boletos_php2::Command4_Click()
{
    if (const auto n = numeroDaCaixa(m_text2->text())) {
        core::ExecutaGravacao(this, [&] {
            core::EmTransacao(core::CONEXAO_GERAL(), [&](core::Transacao& t) {
                core::LimpaCamposValores();
                core::AdicionaCampoValor(QStringLiteral("CONFIRMADO"), QStringLiteral("N"));
                core::ExecutaUpdate(QStringLiteral("BOLETO2"), QStringLiteral("ID_PEDIDO = ?"), {*n});
                t.commit();
            });
        });
    }
    alternaFila(m_command4);
}

// Has three outcomes: an empty queue stops the timer and sets m_fimDaFila, line mode refreshes the
// page without printing, and otherwise one slip is printed once its page is ready. The early
// returns clear m_noTique by hand; a new one must do the same, or no later tick would run.
void Boletos_php2::Timer1_Timer()
{
    if (m_noTique)
        return;
    m_noTique = true;
    const int tamanho = core::ExecutaConsultaValor(
                            QStringLiteral("SELECT COUNT(*) AS CONT FROM BOLETO2 WHERE CONFIRMADO ='N'"))
                            .toInt();
    if (tamanho == 0) {
        // Stopped before the message opens, so no further tick is raised while the operator reads
        // it.
        m_timer1->stop();
        avisa(FILA_VAZIA);
        m_command3->setText(QStringLiteral("Imprimir Boletos Mês"));
        if (m_command4->text() == PAUSAR)
            m_command4->setText(IMPRIMIR);
        // This flag is what lets Command1_Click mark the whole table as confirmed.
        m_fimDaFila = true;
        m_impressos = 0;
        m_noTique = false;
        return;
    }
    if (m_modoLinha) {
        atualizaPagina();
        m_noTique = false;
        return;
    }
    platform::aguarda(400);
    // A page that fails to load has already been reported and the timer stopped by atualizaPagina;
    // pronta is then false and the waiting part is skipped.
    bool pronta = atualizaPagina(true);
    if (pronta && !m_pagina->contemTexto(QStringLiteral("CEP"))) {
        // Waits for a page ready to print, at most the setting's seconds.
        bool ok = false;
        int segundos = platform::Instalacao::valor(QString::fromLatin1(ChaveEsperaPaginaBoleto),
                                                   QString::number(EsperaPaginaBoletoPadrao))
                           .toInt(&ok);
        // Text that is not a number, or a negative one, falls back to 30 seconds. Zero is accepted
        // and means no waiting: the limit has already passed, so the tick ends unprinted and the
        // next one tries again.
        if (!ok || segundos < 0)
            segundos = EsperaPaginaBoletoPadrao;
        const QDateTime limite = platform::agora().addSecs(segundos);
        pronta = false;
        // Reloads about every half second, so 30 seconds allow some 60 tries. The timer is tested
        // as well, because pausing the queue or closing the window stops it and should end the
        // wait.
        while (platform::agora() < limite && m_timer1->isActive()) {
            platform::aguarda(500);
            if (!atualizaPagina(true))
                break;
            if (m_pagina->contemTexto(QStringLiteral("CEP"))) {
                pronta = true;
                break;
            }
        }
    }
    // Tested again because the queue may have been stopped during the waits above, and a paused
    // queue must not print one more slip.
    if (pronta && m_timer1->isActive()) {
        ++m_impressos;
        // tamanho is the count taken at the start of this tick. With three slips still at 'N', the
        // third print makes m_impressos 3 and marks the end of the queue without waiting for the
        // count to reach zero.
        if (ImprimePaginaBoleto() && m_impressos == tamanho)
            m_fimDaFila = true;
    }
    m_noTique = false;
}

void Boletos_php2::GeraBoletosMes()
{
    const QString mes = m_text1->text().trimmed();
    // The operator types only month and year, and the due day is fixed at the 20th: "03/24" is
    // read as "20/03/24". The empty box is tested separately, so it is refused whatever LeData
    // makes of a bare "20/".
    const auto data = core::LeData(QStringLiteral("20/") + mes);
    if (mes.isEmpty() || !data) {
        avisa(QStringLiteral("Data Incorreta!"));
        m_text1->setFocus();
        m_text1->selectAll();
        return;
    }
    // Slips still waiting must be printed first, so that two months never mix in one queue.
    if (ExistemBoletosNaFila()) {
        avisa(QStringLiteral("Existem Boletos Na Fila, Obrigatório a Impressão Antes de Gerar o Mensal !"));
        return;
    }
    if (!platform::perguntaSimNao(this,
                                  QStringLiteral("ATENÇÃO SERÁ GERADO BOLETOS DO MÊS *") + m_text1->text()
                                      + QStringLiteral("* PARA TODOS CLIENTES, DESEJA CONTINUAR?"),
                                  QStringLiteral("Atenção...!"), platform::Button::No))
        return;
    // Filled inside the lambda, so it means something only when ExecutaGravacao reports success.
    ResultadoMensal r;
    if (!core::ExecutaGravacao(this, [&] { r = finance::slips::GeraBoletosMes(*data); }))
        return;
    if (r.jaFaturados > 0)
        avisa(QStringLiteral("%1 cliente(s) já tinha(m) a mensalidade com vencimento em %2 e não foi(ram) "
                             "faturado(s) de novo.")
                  .arg(r.jaFaturados)
                  .arg(data->toString(QStringLiteral("dd/MM/yyyy"))));
    m_text1->clear();
    m_text3->clear();
    // The new slips start in line mode: ticks refresh the page without printing and stop by
    // themselves once no 'N' row is left.
    m_modoLinha = true;
    m_timer1->start();
}

void Boletos_php2::Command6_Click()
{
    QString proposta = m_dataOffline;
    std::optional<QDate> data;
    // Asks until a readable date is given. Cancelling the input is treated like a bad date: both
    // lead to the question whether to try again, and only "No" there ends the operation. The text
    // last typed is offered again, so it can be corrected instead of retyped.
    for (;;) {
        const auto r = platform::interaction().input(
            this, {QStringLiteral("Data de Emissão"), QStringLiteral("Digite a data de Emissão"), proposta});
        if (r) {
            proposta = *r;
            data = core::LeData(*r);
            if (data)
                break;
        }
        if (!platform::perguntaSimNao(this, QStringLiteral("Data digitada invalida, Deseja verificar ?"),
                                      QStringLiteral("Atenção"), platform::Button::Yes)) {
            platform::aviso(this, QStringLiteral("Operação cancelada"), platform::Icon::Critical,
                            QStringLiteral("Atenção"));
            return;
        }
    }
    // Kept only after the date was accepted, so a cancelled attempt does not replace the earlier
    // proposal.
    m_dataOffline = proposta;
    core::ExecutaGravacao(this, [&] {
        core::EmTransacao(core::CONEXAO_GERAL(), [&](core::Transacao& t) {
            // Puts back in the queue the slips processed on that date, limited to customers with
            // CLIBOLONLINE = 'N'. CLIENTES is joined only for that test; just BOLETO2 is changed.
            // The date is sent as yyyy-MM-dd, the form the database compares.
            core::CONEXAO_GERAL().executa(
                QStringLiteral("UPDATE BOLETO2, CLIENTES SET BOLETO2.confirmado = 'N' WHERE "
                               "BOLETO2.DATA_PROCESAMENTO = ? AND CLIENTES.CLICOD = BOLETO2.ID_SACADO AND "
                               "CLIENTES.CLIBOLONLINE = 'N'"),
                {data->toString(QStringLiteral("yyyy-MM-dd"))});
            t.commit();
        });
    });
    atualizaPagina();
    // Leaves line mode, so the next run of the timer prints these slips instead of only refreshing
    // the page.
    m_modoLinha = false;
}

void Boletos_php2::Command1_Click()
{
    // Queued slips without a NOSSONUM, whether NULL or empty, come first: the window goes into
    // line mode and nothing is cleared on this click.
    if (core::ExisteRegistro(QStringLiteral("BOLETO2"),
                             QStringLiteral("CONFIRMADO = 'N' AND (NOSSONUM IS NULL OR NOSSONUM = '')"))) {
        avisa(QStringLiteral("Boletos Na Fila,Precisam De Linha Digitável Aguarde..."));
        m_timer1->start();
        m_modoLinha = true;
        return;
    }
    // The UPDATE has no WHERE and confirms every row of BOLETO2, so it is allowed only after the
    // queue has been seen through to its end. Before that, the click just refreshes the page.
    if (m_fimDaFila) {
        core::ExecutaGravacao(this, [&] {
            core::EmTransacao(core::CONEXAO_GERAL(), [&](core::Transacao& t) {
                core::CONEXAO_GERAL().executa(QStringLiteral("UPDATE BOLETO2 SET confirmado = 'S'"));
                t.commit();
            });
        });
        m_impressos = 0;
    }
    atualizaPagina();
}

void Boletos_php2::cmdGerarEmail_Click()
{
    const auto mes = platform::interaction().input(
        this, {QStringLiteral("mes"), QStringLiteral("digite o mes: mm/aaaa"),
               platform::hoje().toString(QStringLiteral("MM/yyyy"))});
    if (!mes)
        return;
    // Any day would do, since only month and year are used afterwards; "03/2024" is read as
    // 01/03/2024. An unreadable month ends the method without a message.
    const auto primeiro = core::LeData(QStringLiteral("01/") + mes->trimmed());
    if (!primeiro)
        return;
    const QString dominio = core::LeConfigura(QStringLiteral("CONF_BOLETO_DOMINIO_PROPRIO")).trimmed();
    // The query is assembled in shared lists, so what an earlier SELECT left there has to be
    // cleared first.
    core::LimpaSelect();
    core::AdicionaCampo(QStringLiteral("clicod"));
    core::AdicionaCampo(QStringLiteral("clinom"));
    core::AdicionaCampo(QStringLiteral("cliemail"));
    core::AdicionaCampo(QStringLiteral("cor_documento"));
    core::AdicionaTabela(QStringLiteral("clientes"));
    core::AdicionaTabela(QStringLiteral("contas_receber"));
    core::AdicionaCondicao(QStringLiteral("cliemail <> ''"));
    core::AdicionaCondicao(QStringLiteral("clilimite > 0"));
    core::AdicionaCondicao(QStringLiteral("clistatus = 'A'"));
    core::AdicionaCondicao(QStringLiteral("cliboleto = 'S'"));
    // An empty stem would leave out every address (each holds an at-sign).
    if (!dominio.isEmpty())
        core::AdicionaCondicao(QStringLiteral("cliemail NOT LIKE ?"), {QStringLiteral("%@") + dominio + u'%'});
    core::AdicionaCondicao(QStringLiteral("cor_cli = clicod"));
    core::AdicionaCondicao(QStringLiteral("cor_loja = 1"));
    // The same month is matched in two spellings: for March 2024, cor_mes must be "03/24" and
    // cor_obs must begin with "MENSALIDADE REF. 2024-03".
    core::AdicionaCondicao(QStringLiteral("cor_mes = ?"), {primeiro->toString(QStringLiteral("MM/yy"))});
    core::AdicionaCondicao(QStringLiteral("cor_obs LIKE ?"),
                           {QStringLiteral("MENSALIDADE REF. ") + primeiro->toString(QStringLiteral("yyyy-MM"))
                            + u'%'});
    core::AdicionaOrdem(QStringLiteral("cor_id"));
    core::Registros rs;
    core::ExecutaSelect(rs);
    for (; !rs.eof(); rs.proximo()) {
        // Set inside the loop, so a month without matches leaves paginaCompleta silent.
        m_passeEmail = true;
        const auto doc = core::Decimal::le(rs.texto("cor_documento").trimmed());
        if (!doc)
            continue;
        // numeroDaCaixa accepts digits only, so the sign and any fraction are dropped: a document
        // of -1234 goes in as 1234. EmiteBoletoConta then reads the box as if the operator had
        // typed it.
        m_text3->setText(doc->abs().parteInteira().formata(0, false));
        EmiteBoletoConta();
        navegaPagina();
    }
}

void Boletos_php2::EmissaoMensalGeraRemessa()
{
    RemessaBoletos rb = RemessaBoleto2();
    rb.confirmado = QStringLiteral("S");
    // Starts as SemBoletos, so the timer below is started only when the run really reports
    // SemNossoNumero.
    DesfechoRemessa desfecho = DesfechoRemessa::SemBoletos;
    GeraRemessaComAvisos(rb, this, &desfecho);
    if (desfecho == DesfechoRemessa::SemNossoNumero)
        m_timer1->start();
}

} // namespace finance::slips

/*
 * Issues the month's service invoices (NFS-e) for pending receivables and mails the links, and
 * also mails slip PDFs to customers. The month box drives the grid: changing it reloads the
 * pending list through CarregaNfsePendentes. EmiteNfseMes reads that list afresh and, for each
 * receivable, takes an RPS number, sends the invoice, queries the result and mails the link. RPS()
 * and RespostaNfse() are shared between those steps, so they are cleared between receivables and
 * at the end. The slip buttons work instead on rows marked in the database for this computer, in
 * the table chosen by the company code.
 */
#include "frmemissaonfse.h"

#include "emissaonfse.h"
#include "modemail.h"
#include "modnfse.h"
#include "pdfboletos.h"
#include "telasboletos.h"

#include "core/arquivos.h"
#include "core/buscas.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/datas.h"
#include "widgets/espera.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace finance::slips {
namespace {

using core::nomeado;

// An address a slip can go to: not a digit first, holding ".com" or "@", no
// control character (a CR LF would start a header), no longer than an address.
bool enderecoUtilNfse(const QString& e)
{
    // Either sign is enough at this point; the final word on the form of the address belongs to
    // EnderecoEnviavel.
    if (!e.contains(QStringLiteral(".com")) && !e.contains(u'@'))
        return false;
    if (!e.isEmpty() && e.at(0).isDigit())
        return false;
    return EnderecoEnviavel(e);
}

// The copy addresses and the customer's as one recipient entry, without
// empty parts (a setting ending in ";" with a customer without an address).
QString destinatariosNfse(const QString& copia, const QString& cliente)
{
    // A copy setting of "a;" with an empty customer address joins to "a;;", splits into "a" and
    // two empty parts, and comes out as "a". With nothing on either side the result is an empty
    // string.
    QStringList partes;
    for (const QString& p : (copia + u';' + cliente).split(u';'))
        if (!p.trimmed().isEmpty())
            partes << p.trimmed();
    return partes.join(u';');
}

} // namespace

// Builds the window and wires it up. The filters installed here carry much of the behaviour: Enter
// in the boxes, leaving the revenue box and a double click on the grid all arrive through
// eventFilter instead of signals.
FrmEmissaoNFSE::FrmEmissaoNFSE(QWidget* parent)
    : FormularioProtegido(parent)
    , m_mskMes(nomeado(new core::MascaraEdit, "MskMes"))
    , m_cmdAnterior(nomeado(new QPushButton(QStringLiteral("<")), "CMDANTERIOR"))
    , m_cmdProximo(nomeado(new QPushButton(QStringLiteral(">")), "CMDPROXIMO"))
    , m_command2(nomeado(new QPushButton(QStringLiteral("Atualizar")), "Command2"))
    , m_gridBoletos(nomeado(new core::Grade, "gridBoletos"))
    , m_txtTReceitaBruta(nomeado(new QLineEdit(QStringLiteral("0,00")), "TxtTReceitaBruta"))
    , m_btnNFSE(nomeado(new QPushButton(QStringLiteral("Gerar NFSE")), "btnNFSE"))
    , m_btncadcli(nomeado(new QPushButton(QStringLiteral("Cadastro Cliente")), "btncadcli"))
    , m_frameEmpresas(nomeado(new QGroupBox(QStringLiteral("Empresas  ")), "Frame1"))
    , m_txtCodCliente(nomeado(new QLineEdit, "txtCodCliente"))
    , m_lblClienteNome(nomeado(new QLabel, "lblClienteNome"))
    , m_cmdEnviarEmail(nomeado(new QPushButton(QStringLiteral("Enviar Por Email")), "cmdEnviarEmail"))
    , m_command1(nomeado(new QPushButton(QStringLiteral("Gerar PDF")), "Command1"))
    , m_cmdVisualizar(nomeado(new QPushButton(QStringLiteral("Visualizar/Imprimir")), "cmdVisualizar"))
    , m_progressBar1(nomeado(new QProgressBar, "ProgressBar1"))
    , m_timer1(new QTimer(this))
    , m_label1(nomeado(new QLabel(QStringLiteral("ANEXO III")), "Label1"))
    , m_label4(nomeado(new QLabel(QStringLiteral("10/09/2008")), "Label4"))
{
    setObjectName(QStringLiteral("FrmEmissaoNFSE"));
    setWindowTitle(QStringLiteral("Emissão de NFSE"));
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    m_mskMes->setMask(QStringLiteral("##/##"));
    m_mskMes->setFixedWidth(m_mskMes->fontMetrics().horizontalAdvance(QStringLiteral("00/00")) + 24);
    m_txtTReceitaBruta->setMaxLength(20);
    m_txtCodCliente->setMaxLength(5);
    m_txtCodCliente->setFixedWidth(m_txtCodCliente->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 24);

    auto* mes = new QHBoxLayout;
    mes->addWidget(new QLabel(QStringLiteral("MÊS")));
    mes->addWidget(m_cmdAnterior);
    mes->addWidget(m_mskMes);
    mes->addWidget(m_cmdProximo);
    mes->addWidget(m_command2);
    mes->addSpacing(16);
    mes->addWidget(new QLabel(QStringLiteral("Receita Bruta Ac. do Periodo")));
    mes->addWidget(m_txtTReceitaBruta);
    mes->addSpacing(16);
    mes->addWidget(new QLabel(QStringLiteral("Data Inicio Ativ.")));
    // The texts of m_label4 and m_label1 are data as well as display: EmiteNfseMes hands both to
    // PreencheRpsNfse, so changing a caption changes what goes into the invoice.
    mes->addWidget(m_label4);
    mes->addSpacing(16);
    mes->addWidget(m_label1);
    mes->addStretch();

    auto* fe = new QGridLayout(m_frameEmpresas);
    fe->addWidget(new QLabel(QStringLiteral("Codigo")), 0, 0);
    fe->addWidget(new QLabel(QStringLiteral("Nome da Empresa")), 0, 1);
    fe->addWidget(m_txtCodCliente, 1, 0);
    fe->addWidget(m_lblClienteNome, 1, 1);
    fe->setColumnStretch(1, 1);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_btnNFSE, m_btncadcli, m_cmdEnviarEmail, m_command1, m_cmdVisualizar}) {
        // Keeps Enter in a text box from clicking a button, which here could start an issue run or
        // a mailing.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    for (QPushButton* b : {m_cmdAnterior, m_cmdProximo, m_command2})
        b->setAutoDefault(false);
    botoes->addWidget(m_frameEmpresas, 1);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(mes);
    raiz->addWidget(new QLabel(QStringLiteral("OBS. tem que ter endereço completo com o numero")));
    raiz->addWidget(m_gridBoletos, 1);
    raiz->addLayout(botoes);
    raiz->addWidget(m_progressBar1);
    resize(1100, 560);

    setTabOrder(m_mskMes, m_txtTReceitaBruta);
    setTabOrder(m_txtTReceitaBruta, m_btnNFSE);

    protege(m_command1, QStringLiteral("CAPTION"));

    // The list type is spelled out because the boxes have different classes, and the loop could
    // not deduce a common one.
    for (QWidget* w : std::initializer_list<QWidget*> {m_mskMes, m_txtTReceitaBruta, m_txtCodCliente})
        w->installEventFilter(this);
    // In a scrolling view mouse events go to the viewport, not to the view itself, so a filter on
    // the grid alone would miss the double click.
    m_gridBoletos->viewport()->installEventFilter(this);

    connect(m_cmdAnterior, &QPushButton::clicked, this, [this] { mudaMes(-1); });
    connect(m_cmdProximo, &QPushButton::clicked, this, [this] { mudaMes(1); });
    connect(m_command2, &QPushButton::clicked, this, [this] { mudaMes(1); });
    connect(m_btnNFSE, &QPushButton::clicked, this, &FrmEmissaoNFSE::EmiteNfseMes);
    connect(m_btncadcli, &QPushButton::clicked, this,
            [this] { core::abreFormularioModal(QStringLiteral("FrmCadCli"), QStringLiteral("Cadastro de Clientes"), this); });
    connect(m_cmdEnviarEmail, &QPushButton::clicked, this, &FrmEmissaoNFSE::cmdEnviarEmail_Click);
    connect(m_command1, &QPushButton::clicked, this, &FrmEmissaoNFSE::Command1_Click);
}

// Starts with company 1 and an empty month box, so that MesVizinhoNfse begins from blank text and
// not from a month left by an earlier opening. mudaMes then also fills the grid.
void FrmEmissaoNFSE::carrega()
{
    m_txtCodCliente->setText(QStringLiteral("1"));
    m_lblClienteNome->setText(core::BuscaCampo(QStringLiteral("EMP_COD"), QStringLiteral("EMP_NOM"),
                                               QStringLiteral("EMPRESAS"), QStringLiteral("1"), true));
    m_mskMes->setText(QString());
    mudaMes(1);
}

void FrmEmissaoNFSE::done(int r)
{
    m_timer1->stop();
    FormularioProtegido::done(r);
}

// The columns are collected one by one and applied by MontaCabecalhoGrid, so that call must come
// last. Their order is tied to the eleven cells CarregaNfsePendentes adds per row. Column 0 holds
// the "X" of a ticked row, and the title "Cliente" is looked up by gridBoletos_DblClick, so
// renaming or moving these affects other methods.
void FrmEmissaoNFSE::MontaGridNfse()
{
    const QString e = QStringLiteral("E");
    core::DefineColunaGrid(QStringLiteral("Sel."), 400, e);
    core::DefineColunaGrid(QStringLiteral("Cliente"), 3800, e);
    core::DefineColunaGrid(QStringLiteral("Num Doc."), 1500, e);
    core::DefineColunaGrid(QStringLiteral("Dt. Venc."), 1205, e);
    core::DefineColunaGrid(QStringLiteral("Dt. Emissão."), 2075, e);
    core::DefineColunaGrid(QStringLiteral("Nº RPS"), 3075, e);
    core::DefineColunaGrid(QStringLiteral("Valor."), 1065, e);
    core::DefineColunaGrid(QStringLiteral("Remessa"), 1000, e);
    core::DefineColunaGrid(QStringLiteral("Instruções"), 6300, e);
    core::DefineColunaGrid(QStringLiteral("Impresso"), 900, e);
    core::DefineColunaGrid(QStringLiteral("Email"), 800, e);
    core::MontaCabecalhoGrid(m_gridBoletos, QStringLiteral("arial"), 9);
}

void FrmEmissaoNFSE::CarregaNfsePendentes()
{
    MontaGridNfse();
    core::Registros r = NfsePendentes(m_mskMes->text());
    // Kept for EmiteNfseMes, which uses it as the length of the progress bar.
    m_pendentes = r.quantidade();
    for (; !r.eof(); r.proximo()) {
        // The customer cell is the code padded to five places, " - " and the name, for example "
        // 42 - NOME"; gridBoletos_DblClick takes it apart at the first dash. Of the document
        // number only the last 14 characters are shown. The final four columns stay blank in this
        // list.
        m_gridBoletos->adicionaCelulas(
            {QString(),
             r.texto(QStringLiteral("COR_CLI")).rightJustified(5, u' ') + QStringLiteral(" - ")
                 + r.texto(QStringLiteral("CLINOM")),
             r.texto(QStringLiteral("COR_DOCUMENTO")).right(14), DataDaGradeBoletos(r.campo(QStringLiteral("COR_VENC"))),
             DataDaGradeBoletos(r.campo(QStringLiteral("COR_DTENTRADA"))), r.texto(QStringLiteral("COR_RPS")),
             QStringLiteral("R$ ") + core::ValorParaSqlCasas(r.campo(QStringLiteral("COR_VARPAC")), 2), QString(),
             QString(), QString(), QString()},
            m_gridBoletos->Rows() - 1);
    }
}

void FrmEmissaoNFSE::mudaMes(int passo)
{
    // Setting the text raises no Enter event, so MskMes_Enter is called directly to check the
    // month and reload the grid.
    m_mskMes->setText(MesVizinhoNfse(m_mskMes->text(), passo));
    MskMes_Enter();
}

void FrmEmissaoNFSE::MskMes_Enter()
{
    // Only the two characters before the slash are examined: "13/24" is refused for being over 12,
    // and a half-filled month for not having two digits.
    const QString mes = m_mskMes->text().left(2);
    const bool numerico = mes.size() == 2 && mes.at(0).isDigit() && mes.at(1).isDigit();
    if (!numerico || mes.toInt() > 12) {
        platform::aviso(this, QStringLiteral("Data incorreta"), platform::Icon::Critical);
        core::ReiniciaMascara(m_mskMes, QStringLiteral("##/##"));
        // After a bad month the box goes back to the current one, but the method returns without
        // loading it; the grid keeps its rows until the month is entered or changed again.
        m_mskMes->setText(platform::hoje().toString(QStringLiteral("MM/yy")));
        return;
    }
    CarregaNfsePendentes();
}

bool FrmEmissaoNFSE::TxtTReceitaBruta_Sai()
{
    QString texto = m_txtTReceitaBruta->text();
    // FormataReceitaBruta rewrites the text it is given, and the result goes back into the box
    // whether or not it was accepted.
    const bool ok = FormataReceitaBruta(texto);
    m_txtTReceitaBruta->setText(texto);
    if (!ok) {
        platform::aviso(this, QStringLiteral("Valor digitado inválido!"), platform::Icon::Critical,
                        QStringLiteral("Atenção"));
        // The box is still losing the focus at this moment, so taking it back at once would be
        // undone by the change in progress. A zero-delay timer does it when the event loop is
        // reached again; with the box as context, the call is dropped if the box has been
        // destroyed.
        QTimer::singleShot(0, m_txtTReceitaBruta, [c = m_txtTReceitaBruta] { c->setFocus(); });
    }
    return ok;
}

bool FrmEmissaoNFSE::ConsultaNfse() { return PostConsultaNfe(MontaXmlConsultaNfe(), this); }

// Works on all pending receivables of the month in the box; the "X" ticks of the grid play no
// part. A failure with one receivable is noted in falhas and the run goes on, so the closing
// message can list them together. Receivables already taken by another workstation are skipped
// without being listed.
void FrmEmissaoNFSE::EmiteNfseMes()
{
    // The run handles events and shows messages along the way, so the button can be clicked again
    // before it ends. The flag turns that second click away.
    if (m_emitindo)
        return;
    m_emitindo = true;
    // Runs on every way out, including an exception, so no invoice data or answer stays in the
    // shared objects for a later use.
    const auto fim = qScopeGuard([this] {
        m_emitindo = false;
        RPS().limpa();
        RespostaNfse().clear();
    });
    QString espera;
    core::MostraEspera(espera);
    bool esperaAberta = true;
    // Covers leaving by an exception. The ordinary paths close the wait window themselves before
    // showing a message, and set esperaAberta to false first so that it is not closed twice.
    const auto fechaEspera = qScopeGuard([&esperaAberta] {
        if (esperaAberta)
            core::FechaEspera();
    });
    core::Registros r = NfsePendentes(m_mskMes->text());
    const std::optional<core::Decimal> receita = core::LeNumeroTelaOuSql(m_txtTReceitaBruta->text().trimmed());
    // The limit itself is accepted: 200000,00 passes and 199999,99 does not. Text that cannot be
    // read as a number counts as refused.
    const bool receitaAceita = receita && !receita->ehZero() && *receita >= core::Decimal(200000);
    if (!receitaAceita)
        platform::aviso(this, QStringLiteral("Informe a Receita Bruta valor minimo 200000,00!"), platform::Icon::None);
    if (!receitaAceita || r.vazio()) {
        esperaAberta = false;
        core::FechaEspera();
        platform::aviso(this, QStringLiteral("Nenhuma NFSE para Emissão desse mês escolhido!"), platform::Icon::None);
        return;
    }
    m_progressBar1->setMinimum(0);
    // At least 1, because a QProgressBar with both ends at zero shows a busy animation instead of
    // progress.
    m_progressBar1->setMaximum(std::max(m_pendentes, 1));
    m_progressBar1->setValue(0);
    core::Conexao& cx = core::CONEXAO_GERAL();
    QStringList falhas;
    for (; !r.eof(); r.proximo()) {
        // The list was read again just now and may be longer than the grid's count in m_pendentes,
        // so the value is held at the maximum.
        m_progressBar1->setValue(std::min(m_progressBar1->value() + 1, m_progressBar1->maximum()));
        const qlonglong corId = r.campo(QStringLiteral("COR_ID")).toLongLong();
        const QString cliente = r.texto(QStringLiteral("CLICOD")) + u'-' + r.texto(QStringLiteral("CLINOM"));
        const QString recebimento = QString::number(corId) + QStringLiteral(" - ") + cliente;
        // Nothing of another receivable's answer reaches this one's e-mail.
        RespostaNfse().clear();
        // The postal code is checked before a number is taken, so an address that cannot be used
        // does not cost an RPS number.
        const QString cep = MotivoCepInvalidoNfse(r.texto(QStringLiteral("CLICEP")));
        if (!cep.isEmpty()) {
            falhas << recebimento + QStringLiteral(": ") + cep + QStringLiteral("; a nota não foi emitida e nenhum RPS "
                                                                                "foi usado");
            continue;
        }
        const std::optional<qlonglong> rps = TomaNumeroRps(cx, corId, HistoricoEmissaoNfse());
        if (!rps)
            continue;   // issued meanwhile by another workstation
        // Fills the shared RPS object that MontaXmlEnvNfe and MontaXmlConsultaNfe work from, so it
        // has to come after the number is taken and before either XML is built.
        PreencheRpsNfse(r, *rps, m_txtTReceitaBruta->text(), m_label1->text(), m_label4->text());
        const bool enviou = PostEnvNfe(MontaXmlEnvNfe(), this);
        // Read straight after sending, because the query below would replace the reason with its
        // own.
        const QString motivoEnvio = MotivoFalhaNfse();
        QApplication::processEvents();
        // Leaves two seconds between sending and querying, with pending events handled first so
        // the window stays drawn.
        platform::aguarda(2000);
        update();
        // Emptied so that whatever is read as the link further down can only have come from the
        // query.
        RespostaNfse().clear();
        // Done even when sending reported a failure: the answer may still show that an invoice
        // exists, and the mailing decision below depends on it.
        const bool consultou = ConsultaNfse();
        const QString motivoConsulta = MotivoFalhaNfse();
        QApplication::processEvents();
        platform::aguarda(1000);
        update();
        // A copy, since the shared answer is cleared again at the end of this pass.
        const QString link = RespostaNfse();
        // A link ending in "k=" has no value after the key parameter, so it points to no invoice.
        const bool temChave = consultou && !link.endsWith(QStringLiteral("k="));
        if (!enviou || !consultou) {
            QStringList motivos;
            if (!enviou)
                motivos << QStringLiteral("envio: ") + motivoEnvio;
            if (!consultou)
                motivos << QStringLiteral("consulta: ") + motivoConsulta;
            falhas << recebimento + QStringLiteral(", RPS ") + QString::number(*rps) + QStringLiteral(": ")
                          + motivos.join(QStringLiteral("; "));
        }
        // The query must have worked. If sending worked too, the mail goes out; if sending failed,
        // it goes only when the link carries a key. In that second case the receivable is mailed
        // and still appears among the failures, with the reason for the send.
        if (consultou && (enviou || temChave)) {
            bool enviado = false;
            EnviaEmailPadrao(cliente,
                             destinatariosNfse(core::LeConfigura(QStringLiteral("CONF_NFSE_EMAIL_COPIA")),
                                               r.texto(QStringLiteral("CLIEMAIL"))),
                             QStringLiteral("NOTA FISCAL DE SERVIÇO EMITIDA PELA TOVINEX DO CLIENTE ") + cliente,
                             QStringLiteral(" NUMERO DA RPS ") + u' ' + QString::number(*rps)
                                 + QStringLiteral("CLIQUE AQUI PARA VISULIZAR SUA NFSE ") + link,
                             enviado, QString(), this);
        }
        RespostaNfse().clear();
        update();
    }
    esperaAberta = false;
    core::FechaEspera();
    // Fills the bar even if fewer receivables were found than the grid had counted.
    m_progressBar1->setValue(m_progressBar1->maximum());
    if (falhas.isEmpty())
        platform::aviso(this, QStringLiteral("Notas Emitidas Com Sucesso !!!"), platform::Icon::None);
    else
        platform::aviso(this,
                        QStringLiteral("Nem todas as notas foram emitidas. Recebimentos com falha:\r\n")
                            + falhas.join(QStringLiteral("\r\n")),
                        platform::Icon::Warning);
    // Reloads the grid so that the list and m_pendentes reflect the run just finished.
    CarregaNfsePendentes();
}

// Toggles the "X" in the first column. Ticking a row also fills the code box and the name label,
// but only when the code box is empty; unticking leaves both as they are.
void FrmEmissaoNFSE::gridBoletos_DblClick()
{
    const int linha = m_gridBoletos->Row();
    if (!m_gridBoletos->LinhaDeDados(linha))
        return;
    if (m_gridBoletos->TextMatrix(linha, 0).trimmed() == u"X") {
        m_gridBoletos->setTextMatrix(linha, 0, QString());
        return;
    }
    m_gridBoletos->setTextMatrix(linha, 0, QStringLiteral("X"));
    if (m_txtCodCliente->text().trimmed().isEmpty()) {
        const QString clienteCelula = core::CelulaPorTitulo(m_gridBoletos, linha, QStringLiteral("Cliente"));
        // Split at the first dash, so a name with a dash of its own stays whole: "   42 - NOME-B"
        // gives "42" and "NOME-B". Without a dash the whole cell becomes the code and the name is
        // left blank.
        const qsizetype traco = clienteCelula.indexOf(u'-');
        m_txtCodCliente->setText((traco < 0 ? clienteCelula : clienteCelula.left(traco)).trimmed());
        m_lblClienteNome->setText(traco < 0 ? QString() : clienteCelula.mid(traco + 1).trimmed());
    }
}

void FrmEmissaoNFSE::txtCodCliente_Enter()
{
    // Checks only that the text is a whole number; which companies have a slip table is decided in
    // tabelaDaEmpresa.
    if (core::InteiroDigitado(m_txtCodCliente->text()))
        return;
    platform::aviso(this, QStringLiteral("Código Inválido !"), platform::Icon::Information);
    m_txtCodCliente->setText(QStringLiteral("1"));
}

// The result is put into the SQL text itself, since a table name cannot be a bound parameter, so
// it must only ever be one of these fixed names and never the typed text. Another code gives an
// empty name, on which the callers stop without a message.
QString FrmEmissaoNFSE::tabelaDaEmpresa() const
{
    const QString empresa = m_txtCodCliente->text().trimmed();
    if (empresa == u"1")
        return QStringLiteral("BOLETO2");
    if (empresa == u"2")
        return QStringLiteral("BOLETO");
    return {};
}

// Mails one slip per click: the first row marked 'B' for this computer, in order of id_pedido. A
// successful send clears the mark, so the next click finds the next one.
void FrmEmissaoNFSE::cmdEnviarEmail_Click()
{
    CriaPastaBoletos(PastaPdfBoletos);
    const QString tabela = tabelaDaEmpresa();
    if (tabela.isEmpty())
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT id, id_sacado, sacado FROM %1 WHERE BINARY selecao = 'B' AND selecao_terminal = ? "
                       "ORDER BY id_pedido, id LIMIT 1")
            .arg(tabela),
        {core::NomeComputador()});
    if (r.vazio())
        return;
    const QString id = r.texto(0);
    const QString sacado = r.texto(2);
    QString email =
        core::ExecutaConsultaValor(QStringLiteral("SELECT CLIEMAIL FROM CLIENTES WHERE CLICOD = ?"), {r.campo(1)});
    // When the customer's address cannot be used, the billing address from the settings takes its
    // place. It first gets a notice to correct the record, and then the slip itself through the
    // send below.
    if (!enderecoUtilNfse(email)) {
        email = core::LeConfigura(QStringLiteral("CONF_EMAIL_COBRANCA"));
        bool avisado = false;
        EnviaEmailPadrao(sacado, email, QStringLiteral("CORRIGIR E-MAIL DO CLIENTE ") + sacado,
                         QStringLiteral("BOLETO NÃO FOI ENVIADO PARA E-MAIL CORRIGIR O CADASTRO"), avisado, QString(),
                         this);
    }
    const QStringList arquivos = PdfsDoBoleto(id);
    // Without PDFs nothing is sent and the row keeps its mark, so the same slip comes up again at
    // the next click.
    if (arquivos.isEmpty()) {
        platform::aviso(this, QStringLiteral("Não há mais boletos a serem enviados !"), platform::Icon::Information);
        return;
    }
    // Attached after the notice above has gone, so that the notice travels without the slip, and
    // before the send that is meant to carry the files.
    AnexaPdfsDoBoleto(arquivos);
    const QString empresa = core::ExecutaConsultaValor(QStringLiteral("SELECT EMP_RSOC FROM EMPRESAS WHERE EMP_COD = ?"),
                                                       {core::LeConfigura(QStringLiteral("CONF_COD_EMPRESA"))});
    bool enviado = false;
    EnviaEmailPadrao(sacado, email, QStringLiteral("Boletos Enviados - Empresa: ") + empresa,
                     QStringLiteral("Veja Anexo "), enviado, QString(), this);
    // A failed send leaves both the row and the files untouched, so the slip can be tried again.
    if (!enviado)
        return;
    // Mailed: recorded at once (so it is never mailed again), then the files move.
    cx.executa(QStringLiteral("UPDATE %1 SET boleto_enviado = 'S', selecao = '', selecao_terminal = '' WHERE id = ?")
                   .arg(tabela),
               {id});
    CriaPastaBoletos(PastaBoletosEnviados);
    MovePdfsEnviados(arquivos, PastaBoletosEnviados);
}

void FrmEmissaoNFSE::Command1_Click()
{
    const QString tabela = tabelaDaEmpresa();
    if (tabela.isEmpty())
        return;
    // GROUP BY matters here: without it COUNT would return a row holding zero when nothing is
    // marked, and the empty test below would never stop the method.
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT selecao, COUNT(selecao) AS selecao FROM %1 WHERE BINARY selecao = 'X' "
                       "AND selecao_terminal = ? GROUP BY selecao")
            .arg(tabela),
        {core::NomeComputador()});
    if (r.vazio())
        return;
    m_progressBar1->setValue(0);
    m_progressBar1->setMinimum(0);
    // The second column is the number of marked slips, so the bar has one step for each.
    m_progressBar1->setMaximum(int(r.campo(1).toLongLong()));
    m_timer1->start();
}

// Double clicks and Enter are consumed once handled. Everything else, including the focus event
// seen below, goes on to the parent class.
bool FrmEmissaoNFSE::eventFilter(QObject* obj, QEvent* ev)
{
    if (DuploCliqueNaGrade(m_gridBoletos, obj, ev)) {
        gridBoletos_DblClick();
        return true;
    }
    // No return after this check: the line edit still needs its own FocusOut, for example to hide
    // the cursor.
    if (obj == m_txtTReceitaBruta && ev->type() == QEvent::FocusOut)
        TxtTReceitaBruta_Sai();
    if (EnterNoEvento(ev)) {
        if (obj == m_mskMes) {
            MskMes_Enter();
            return true;
        }
        if (obj == m_txtCodCliente) {
            txtCodCliente_Enter();
            return true;
        }
        if (obj == m_txtTReceitaBruta) {
            // Moving on takes the focus away, which brings the FocusOut handled above, so the
            // value is checked without a separate call here.
            core::FocaProximoCampo(m_txtTReceitaBruta);
            return true;
        }
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

// Esc closes this window, unlike the slip windows. Return and Enter end here so that they do not
// trigger a default button of the dialog; F2 and F3 are dropped as well, and other keys keep their
// usual handling.
void FrmEmissaoNFSE::keyPressEvent(QKeyEvent* ev)
{
    switch (ev->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    default:
        FormularioProtegido::keyPressEvent(ev);
    }
}

} // namespace finance::slips

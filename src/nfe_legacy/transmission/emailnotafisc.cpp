/*
 * Builds and sends the e-mails that carry an issued note's PDF and XML, either from a form the
 * user fills in or in a batch over the marked rows of the transmitted list. The form goes from
 * issuer to customer to note, then finds or prints the attachments, then hands the message to
 * SMTP. The batch drives an unseen instance of that same form, filling its fields and clicking its
 * buttons, so the slots must work without the form being shown. A twelve-digit code, three of
 * series and nine of number, ties together the note list, the database lookup and the PDF's file
 * name. The result of a send comes back through a bool the caller owns, and the batch marks a note
 * as mailed by that flag.
 */
#include "emailnotafisc.h"

#include "listasnotafisc.h"
#include "ocxnfe.h"
#include "registronfe.h"

#include "core/arquivos.h"
#include "core/configini.h"
#include "core/conexao.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "nfe/transmission/pastasnfe.h"
#include "nfe_legacy/entry/frmnotafisc.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/smtp.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nfe_legacy::transmission {

namespace {

const QString AtencaoEmail = QStringLiteral("Atenção");
// Doubles as a marker: CMDANEXAR_Click writes it into ANEXO when no PDF turns up, and EnvioDeEmail
// compares against it so that the sentence is not attached as a path. Both must use this same
// constant.
const QString PdfNaoLocalizadoEmail = QStringLiteral("PDF NÃO LOCALIZADO, VERIFIQUE");
const QString XmlNaoLocalizadoEmail = QStringLiteral("XML NÃO LOCALIZADO, VERIFIQUE");
const QString NenhumaNotaEmail = QStringLiteral("Nenhuma nota selecionada, verifique");

core::Conexao& cxEmail() { return core::CONEXAO_GERAL(); }

QString assuntoEmail(const QString& nome) { return QStringLiteral("Nota Fiscal Eletronica enviada por ") + nome; }

// A Windows path's file as it is on disk: the path itself, or the one of its
// folder whose name differs only in letter case (the authorised documents are
// named "-procNFe.xml" by the control, "-procNFe.XML" by older installations).
QString existeSemCaixaEmail(const QString& caminhoWindows)
{
    // The disk is checked through the local form of the path, but the answer stays a Windows path,
    // because the form's fields hold Windows paths and convert them when the mail is built.
    const QString local = platform::caminho(caminhoWindows);
    if (QFileInfo(local).isFile())
        return caminhoWindows;
    const QFileInfo fi(local);
    const QDir pasta = fi.dir();
    if (!pasta.exists())
        return {};
    // Hidden files are listed too. If "X-procNFe.XML" is asked for and the folder holds
    // "X-procNFe.xml", the folder part of the Windows path is kept up to its last backslash and
    // the name found on disk is put after it. With several names differing in case, the first one
    // listed wins.
    for (const QString& nome : pasta.entryList(QDir::Files | QDir::Hidden))
        if (nome.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return caminhoWindows.left(caminhoWindows.lastIndexOf(u'\\') + 1) + nome;
    return {};
}

struct NotaDoEmail {
    bool achada = false;
    QString chave;      // 44 digits
    QString mes;        // yyyyMM of the emission
    QString destinatario, tipoDestinatario;
};

// Looks a note up by series, number and issuer code, the three values that the batch's UPDATE also
// uses. An unknown note gives empty texts, and callers test chave and mes for emptiness before
// building paths from them.
NotaDoEmail leNotaDoEmail(int serie, int numero, const QString& emitente)
{
    NotaDoEmail n;
    core::Registros r = cxEmail().consulta(
        QStringLiteral("SELECT NFE_CHAVEACESSO, NFE_DTEMISS, NFE_DESTINATARIO, NFE_DESTTIPO FROM NOTA_FISCAL_ELETRONICA "
                       "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ? LIMIT 1"),
        {serie, numero, emitente});
    if (r.eof())
        return n;
    n.achada = true;
    // The stored value has a three-character prefix before the digits: "NFe3519..." becomes
    // "3519...". File names and the control's lookup use the key without it.
    n.chave = r.campo(0).toString().mid(3);
    // A missing emission date gives an empty text here, which makes CMDANEXAR_Click leave the
    // month folder out of its search.
    n.mes = r.campo(1).toDateTime().toString(QStringLiteral("yyyyMM"));
    n.destinatario = r.campo(2).toString();
    // Trimmed and upper-cased so that a stored "c " still matches the "C" the batch compares with.
    n.tipoDestinatario = r.campo(3).toString().trimmed().toUpper();
    return n;
}

// Ends with a backslash, so callers append a file name or a month folder directly. With an empty
// registry value the result still has text but no root, which is why cmdpesq1_Click tests the
// registry value itself.
QString pastaProcNFeEmail() { return LeRegistroNfe(registronfe::PathPrincipal) + QStringLiteral("\\nfe\\arquivos\\procNFe\\"); }

// The PDF is named by the twelve-digit code, not by the access key: series 1, number 123 is
// "001000000123.pdf".
QString pdfPrincipalEmail(const QString& codigo)
{
    return LeRegistroNfe(registronfe::PathPrincipal) + QStringLiteral("\\nfe\\arquivos\\PDF\\") + codigo
        + QStringLiteral(".pdf");
}

// Second place to look for the PDF, used when the main folder has none. The root is joined without
// a separator, so it has to bring its own trailing backslash.
QString pdfReservaEmail(const QString& codigo)
{
    return nfe::transmission::RaizNFe() + QStringLiteral("nfe-app\\nfe\\arquivos\\PDF\\") + codigo + QStringLiteral(".pdf");
}

// The local path of an attachment named as a Windows path.
QString anexoLocalEmail(const QString& caminhoWindows) { return platform::caminho(caminhoWindows); }

} // namespace

// Reads the configuration file again on each call, so a changed setting takes effect at the next
// message without reopening the form. Surrounding blanks are dropped.
QString LeChaveEmailNotaFisc(const char* chave)
{
    return core::LeChaveConfig(platform::caminho(core::ini().ARQUIVO_CONFIG), QString::fromUtf8(chave)).trimmed();
}

// The widgets are created without a parent and get one when their layout is attached: those in the
// two groups belong to the group boxes, the rest to the form once the outer layout takes them in.
// A widget left out of the layouts would stay without an owner.
FrmEmailNotaFisc::FrmEmailNotaFisc(QWidget* parent)
    : shell::FormularioProtegido(parent)
    , lblEmitenteNome(core::nomeado(new QLabel, "lblEmitenteNome"))
    , cc(core::nomeado(new QLineEdit, "cc"))
    , lblclientenome(core::nomeado(new QLabel, "lblclientenome"))
    , Para(core::nomeado(new QLineEdit, "Para"))
    , Assunto(core::nomeado(new QLineEdit, "Assunto"))
    , CMDNOTAS(core::nomeado(new QComboBox, "CMDNOTAS"))
    , ANEXO(core::nomeado(new QLineEdit, "ANEXO"))
    , Check1(core::nomeado(new QCheckBox(QStringLiteral("Anexo 1 (PDF)")), "Check1"))
    , anexo1(core::nomeado(new QLineEdit, "anexo1"))
    , Check2(core::nomeado(new QCheckBox(QStringLiteral("Anexo 2 (XML)")), "Check2"))
    , Mensagem(core::nomeado(new QPlainTextEdit, "Mensagem"))
    , Label2(core::nomeado(new QLabel(QStringLiteral("Mensagem")), "Label2"))
    , CMDANEXAR(core::BotaoSemPadrao("CMDANEXAR", QStringLiteral("Anexar")))
    , cmdTeste(core::BotaoSemPadrao("cmdTeste", QStringLiteral("Enviar")))
    , cmdpesq1(core::BotaoSemPadrao("cmdpesq1", QStringLiteral("...")))
{
    setObjectName(QStringLiteral("email"));
    setWindowTitle(QStringLiteral("Envio de Email"));
    // Editable so that a code can be put in as text without being in the list; the batch relies on
    // this through setEditText, as it does not load the list.
    CMDNOTAS->setEditable(true);

    auto* emitente = new QGroupBox(QStringLiteral("F1 - Pesquisa De Emitente"));
    auto* ge = new QGridLayout(emitente);
    ge->addWidget(new QLabel(QStringLiteral("RAZÃO:")), 0, 0);
    ge->addWidget(lblEmitenteNome, 0, 1);
    ge->addWidget(new QLabel(QStringLiteral("Cc:")), 1, 0);
    ge->addWidget(cc, 1, 1);
    auto* destinatario = new QGroupBox(QStringLiteral("F2 - Pesquisa De Destinatário"));
    auto* gd = new QGridLayout(destinatario);
    gd->addWidget(new QLabel(QStringLiteral("RAZÃO:")), 0, 0);
    gd->addWidget(lblclientenome, 0, 1);
    gd->addWidget(new QLabel(QStringLiteral("Para:")), 1, 0);
    gd->addWidget(Para, 1, 1);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Assunto")), 0, 0);
    campos->addWidget(Assunto, 0, 1, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("Notas:")), 1, 0);
    campos->addWidget(CMDNOTAS, 1, 1);
    campos->addWidget(CMDANEXAR, 1, 2);
    campos->addWidget(Check1, 2, 0);
    campos->addWidget(ANEXO, 2, 1, 1, 2);
    campos->addWidget(Check2, 3, 0);
    campos->addWidget(anexo1, 3, 1);
    campos->addWidget(cmdpesq1, 3, 2);
    campos->addWidget(new QLabel(QStringLiteral("Mensagem")), 4, 0);
    campos->addWidget(Mensagem, 4, 1, 1, 2);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(Label2, 1);
    rodape->addWidget(cmdTeste);

    auto* v = new QVBoxLayout(this);
    v->addWidget(emitente);
    v->addWidget(destinatario);
    v->addLayout(campos);
    v->addLayout(rodape);
    Mensagem->setMinimumHeight(90);
    resize(620, 520);

    // The fields where Enter moves on to the next one. The event filter is shared, so eventFilter
    // checks membership in this list before it takes a key.
    m_campos = {cc, Para, Assunto, ANEXO, Mensagem};
    for (QWidget* w : m_campos)
        w->installEventFilter(this);
    Check1->setChecked(true);
    Check2->setChecked(true);

    connect(CMDANEXAR, &QPushButton::clicked, this, &FrmEmailNotaFisc::CMDANEXAR_Click);
    connect(cmdTeste, &QPushButton::clicked, this, &FrmEmailNotaFisc::EnvioDeEmail);
    connect(cmdpesq1, &QPushButton::clicked, this, &FrmEmailNotaFisc::cmdpesq1_Click);
}

void FrmEmailNotaFisc::carrega()
{
    Label2->clear();
    Check1->setChecked(true);
    Check2->setChecked(true);
}

// Turns Enter into a move to the next field. Returning true consumes the key, so in Mensagem, too,
// Enter leaves the field instead of starting a new line. Other events go to the base class.
bool FrmEmailNotaFisc::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && m_campos.contains(qobject_cast<QWidget*>(objeto))) {
            focusNextChild();
            return true;
        }
    }
    return shell::FormularioProtegido::eventFilter(objeto, evento);
}

// The form keeps the issuer's name and no code, so the code is looked up from the label each time.
// An empty label or an unknown name gives an empty text, which callers treat as no issuer chosen.
QString FrmEmailNotaFisc::codigoEmitente() const
{
    if (lblEmitenteNome->text().isEmpty())
        return {};
    core::Registros r = cxEmail().consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_NOM = ? LIMIT 1"),
                                           {lblEmitenteNome->text()});
    return r.eof() ? QString() : r.campo(0).toString();
}

// The code lives in a dynamic property beside the label that shows the name. The two must be set
// and cleared together; an empty label makes the code count as absent even if the property still
// holds one.
QString FrmEmailNotaFisc::codigoCliente() const
{
    if (lblclientenome->text().isEmpty())
        return {};
    return property("codigoCliente").toString();
}

// Fills what F1 would fill, for callers that already know the issuer, but without the search or
// the check that the company has notes. An empty name clears the label and leaves Cc and the
// subject as they were.
void FrmEmailNotaFisc::poeEmitente(const QString& nome)
{
    lblEmitenteNome->setText(nome);
    if (nome.isEmpty())
        return;
    core::Registros r =
        cxEmail().consulta(QStringLiteral("SELECT EMP_MAIL FROM EMPRESAS WHERE EMP_NOM = ? LIMIT 1"), {nome});
    cc->setText(r.eof() ? QString() : r.campo(0).toString());
    Assunto->setText(assuntoEmail(nome));
}

// Empties what belongs to one message but keeps the issuer's name and Cc, so another customer can
// be picked with F2 straight after a send. The subject is cleared too and comes back when an
// issuer is set.
void FrmEmailNotaFisc::limpaCampos()
{
    lblclientenome->clear();
    setProperty("codigoCliente", QString());
    Para->clear();
    Assunto->clear();
    CMDNOTAS->clear();
    CMDNOTAS->setEditText(QString());
    ANEXO->clear();
    anexo1->clear();
    Mensagem->clear();
    Check1->setChecked(true);
    Check2->setChecked(true);
}

void FrmEmailNotaFisc::keyPressEvent(QKeyEvent* evento)
{
    using platform::Icon;
    switch (evento->key()) {
    case Qt::Key_F1: {
        // The fields are emptied before the search opens, so cancelling the search also loses what
        // was filled in, and the issuer's label is cleared further down.
        limpaCampos();
        const QString codigo = core::PesquisaEmpresa();
        QString nome;
        if (!codigo.isEmpty()) {
            core::Registros r =
                cxEmail().consulta(QStringLiteral("SELECT EMP_NOM, EMP_MAIL FROM EMPRESAS WHERE EMP_COD = ? LIMIT 1"),
                                   {codigo});
            if (!r.eof()) {
                nome = r.campo(0).toString();
                lblEmitenteNome->setText(nome);
                // A company without a single note is refused. Its name is already on the label by
                // then, so it has to be cleared again, or F2 would accept it as the chosen issuer.
                core::Registros n = cxEmail().consulta(
                    QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? LIMIT 1"), {codigo});
                if (!n.eof()) {
                    cc->setText(r.campo(1).toString());
                    cc->setFocus();
                    Assunto->setText(assuntoEmail(nome));
                } else {
                    platform::aviso(this, QStringLiteral("Nenhuma nota encontrada para a empresa selecionada, verifique"),
                                    Icon::Critical);
                    lblEmitenteNome->clear();
                }
                return;
            }
        }
        lblEmitenteNome->clear();
        return;
    }
    case Qt::Key_F2: {
        if (lblEmitenteNome->text().isEmpty()) {
            platform::aviso(this, QStringLiteral("Pesquise a empresa primeiro"), Icon::Information);
            return;
        }
        const QString codigo = core::PesquisaCliente(false);
        // The previous customer is dropped before the answer is looked at, so a cancelled search
        // leaves none chosen.
        lblclientenome->clear();
        setProperty("codigoCliente", QString());
        if (codigo.isEmpty())
            return;
        core::Registros r = cxEmail().consulta(
            QStringLiteral("SELECT CLIRAZ, CLIEMAIL FROM CLIENTES WHERE CLICOD = ? LIMIT 1"), {codigo});
        if (r.eof() || r.campo(0).toString().isEmpty())
            return;
        lblclientenome->setText(r.campo(0).toString());
        setProperty("codigoCliente", codigo);
        // The customer's own notes: a recipient of kind "C" with its code.
        core::Registros n = cxEmail().consulta(
            QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_DESTINATARIO = ? AND NFE_DESTTIPO = 'C' LIMIT 1"),
            {codigo});
        if (!n.eof()) {
            Para->setText(r.campo(1).toString());
            Para->setFocus();
            carrega_notas();
        } else {
            platform::aviso(this, QStringLiteral("Nenhuma nota encontrada para o destinatario selecionado, verifique"),
                            Icon::Critical);
            lblclientenome->clear();
            setProperty("codigoCliente", QString());
        }
        return;
    }
    case Qt::Key_Escape:
        reject();
        return;
    default:
        shell::FormularioProtegido::keyPressEvent(evento);
    }
}

// Needs both issuer and customer, and leaves the list empty when one is absent. Only authorised
// notes are offered.
void FrmEmailNotaFisc::carrega_notas()
{
    CMDNOTAS->clear();
    const QString emitente = codigoEmitente();
    const QString cliente = codigoCliente();
    if (emitente.isEmpty() || cliente.isEmpty())
        return;
    core::Registros r = cxEmail().consulta(
        QStringLiteral("SELECT NFE_SERIE, NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                       "AND NFE_DESTINATARIO = ? AND NFE_DESTTIPO = 'C' AND NFE_STATUS = 'S' "
                       "AND NFE_SITUACAO = 'AUTORIZADO'"),
        {emitente, cliente});
    for (; !r.eof(); r.proximo())
        CMDNOTAS->addItem(QStringLiteral("%1%2")
                              .arg(r.campo(0).toInt(), 3, 10, QLatin1Char('0'))
                              .arg(r.campo(1).toInt(), 9, 10, QLatin1Char('0')));
}

// Finds the XML and the PDF of the chosen note, prints the PDF when the main folder has none, and
// writes the message text. It must run before EnvioDeEmail, which takes the attachments and the
// body from the fields filled here.
void FrmEmailNotaFisc::CMDANEXAR_Click()
{
    // The message is rewritten for the note at the end, so text typed before attaching is lost;
    // personal additions belong after this step.
    Mensagem->clear();
    const QString codigo = CMDNOTAS->currentText().trimmed();
    if (codigo.isEmpty()) {
        platform::aviso(this, NenhumaNotaEmail, platform::Icon::Critical, AtencaoEmail);
        if (CMDNOTAS->isVisible())
            CMDNOTAS->setFocus();
        return;
    }
    // "001000000123" splits into series 1 and number 123. A code typed without its zeros splits
    // wrongly: "123" would be read as series 123 and number 123.
    const NotaDoEmail nota = leNotaDoEmail(codigo.left(3).toInt(), codigo.right(9).toInt(), codigoEmitente());
    const QString k = nota.chave;

    // The authorised XML may lie directly in procNFe or in a folder for the emission month, such
    // as "procNFe\202401\". Both are tried, and the month folder wins when both hold it.
    const QString procNFe = pastaProcNFeEmail();
    const QString plana = existeSemCaixaEmail(procNFe + k + QStringLiteral("-procNFe.XML"));
    const QString doMes = nota.mes.isEmpty()
        ? QString()
        : existeSemCaixaEmail(procNFe + nota.mes + QStringLiteral("\\") + k + QStringLiteral("-procNFe.XML"));
    if (!k.isEmpty() && (!plana.isEmpty() || !doMes.isEmpty())) {
        anexo1->setText(!doMes.isEmpty() ? doMes : plana);
        if (existeSemCaixaEmail(pdfPrincipalEmail(codigo)).isEmpty()) {
            OCXNFe ocx;
            // Works on a copy of the key because k is needed unchanged for the paths below.
            const QString p = ocx.XmlAutorizado(QString(k).remove(QStringLiteral("NFe")));
            // The control answers the month folder's document.
            if (!p.isEmpty() && !nota.mes.isEmpty()
                && p.compare(procNFe + nota.mes + QStringLiteral("\\") + k + QStringLiteral("-procNFe.xml"),
                             Qt::CaseInsensitive) == 0) {
                // The PDF folder is the sibling of procNFe. Characters 22 to 33 of the access key,
                // counted from 0, are the series and number, so the file gets the same
                // twelve-digit name that pdfPrincipalEmail searches for.
                const QString pdf = p.left(p.indexOf(QStringLiteral("procNFe\\"))) + QStringLiteral("PDF\\")
                    + k.mid(22, 12) + QStringLiteral(".pdf");
                bool ok = false;
                ocx.ImprimirDanfe(p, pdf, 2, 1, ok);
            }
        }
    }
    // Searched again after the printing step, so a PDF just made is picked up here. The result of
    // the printing is judged by the file being there, not by ok.
    const QString principal = existeSemCaixaEmail(pdfPrincipalEmail(codigo));
    const QString reserva = principal.isEmpty() ? existeSemCaixaEmail(pdfReservaEmail(codigo)) : QString();
    ANEXO->setText(!principal.isEmpty() ? principal : !reserva.isEmpty() ? reserva : PdfNaoLocalizadoEmail);

    Mensagem->setPlainText(QStringLiteral("Segue em anexo a NFE ") + codigo + QStringLiteral(" - ") + k
                           + QStringLiteral("\n\nAcesse e consulte: ") + LeChaveEmailNotaFisc(chavesemail::Portal)
                           + QStringLiteral("/PORTAL/consulta.aspx?tipoConsulta=completa&tipoConteudo=XbSeqxE8pl8%3d")
                           + QStringLiteral("\n\nNão responder para <") + LeChaveEmailNotaFisc(chavesemail::Usuario)
                           + QStringLiteral(">"));
}

// Builds the message from the fields and sends it, blocking until the result is known. Success is
// reported through the caller's flag; the dialog result is no sign of it, as accept() also follows
// a failed send.
void FrmEmailNotaFisc::EnvioDeEmail()
{
    using platform::Icon;
    if (!Check1->isChecked() && !Check2->isChecked()) {
        platform::aviso(this, QStringLiteral("Nenhum anexo selecionado, verifique"), Icon::Critical, AtencaoEmail);
        return;
    }
    Label2->setText(QStringLiteral("preparando protocolos ..."));
    platform::MensagemSmtp m;
    m.servidor = LeChaveEmailNotaFisc(chavesemail::Servidor);
    m.usuario = LeChaveEmailNotaFisc(chavesemail::Usuario);
    // Opened only for this send; a value not sealed with the installation's
    // key opens to nothing.
    m.senha = core::Decifra(LeChaveEmailNotaFisc(chavesemail::Senha)).value_or(QString());
    Label2->setText(QStringLiteral("enviando email ...."));
    if (!Para->text().isEmpty())
        m.para << Para->text();
    if (!cc->text().isEmpty())
        m.copia << cc->text();
    m.assunto = Assunto->text();
    m.corpo = Mensagem->toPlainText();
    const QString pdf = ANEXO->text();
    if (!pdf.isEmpty() && pdf != PdfNaoLocalizadoEmail && Check1->isChecked())
        m.anexos << anexoLocalEmail(pdf);
    const QString xml = anexo1->text();
    if (!xml.isEmpty() && xml != XmlNaoLocalizadoEmail && Check2->isChecked())
        m.anexos << anexoLocalEmail(xml);
    // The correction letter's files are attached whatever the two boxes say, since those stand for
    // the note's own PDF and XML. limpaCampos does not clear these two paths.
    if (!ANEXO_XML_CCE.isEmpty())
        m.anexos << anexoLocalEmail(ANEXO_XML_CCE);
    if (!ANEXO_PDF_CCE.isEmpty())
        m.anexos << anexoLocalEmail(ANEXO_PDF_CCE);

    const platform::ResultadoSmtp r = platform::EnviaSmtp(m);
    // Overwritten as soon as the send returns, so nothing after this line may need the password.
    m.senha.fill(u'\0');
    if (r.enviado) {
        Label2->setText(QStringLiteral("email enviado com sucesso ..."));
        // The flag is only ever raised here. Whoever passes the pointer must set it to false
        // before the send and keep the bool alive as long as the form.
        if (email_enviado_com_sucesso)
            *email_enviado_com_sucesso = true;
    } else if (r.semConexao) {
        platform::aviso(this, QStringLiteral("Verifique a conexão com a Internet e tente novamente!"), Icon::Critical);
    } else {
        platform::aviso(this, r.erro, Icon::None);
    }

    // The batch sets this so the form ends after one message. Opened by hand it stays open, with
    // its fields emptied for the next one.
    if (saidepoisenvio) {
        accept();
        return;
    }
    limpaCampos();
}

void FrmEmailNotaFisc::cmdpesq1_Click()
{
    QString inicio = QStringLiteral("C:\\");
    const QString principal = pastaProcNFeEmail();
    const QString reserva = nfe::transmission::RaizNFe() + QStringLiteral("nfe-app\\nfe\\arquivos\\procNFe\\");
    // The main folder is taken if the registry names one and it exists, then the reserve folder if
    // that exists, and otherwise the dialog starts at the drive's root.
    if (!LeRegistroNfe(registronfe::PathPrincipal).isEmpty() && !core::PastaExiste(principal).isEmpty())
        inicio = principal;
    else if (!core::PastaExiste(reserva).isEmpty())
        inicio = reserva;
    platform::FileRequest pedido;
    pedido.mode = platform::FileRequest::Mode::Open;
    pedido.directory = inicio;
    pedido.filter = QStringLiteral("XML|*.XML");
    // The chosen file is not used.
    platform::interaction().chooseFile(this, pedido);
}

// ---------------------------------------------------------------------------
// The batch of the transmitted list.

namespace {

// Drives the waiting panel of the note form while the batch runs. The widgets are found by object
// name and may be null, so each use is guarded; the form itself is held by reference and must
// outlive this object.
struct EsperaEmail {
    entry::FrmNotaFisc& form;
    QGroupBox* frame;
    QProgressBar* pb;
    QTimer* timer;

    explicit EsperaEmail(entry::FrmNotaFisc& f)
        : form(f)
        , frame(f.findChild<QGroupBox*>(QStringLiteral("FRAMEAGUARDE")))
        , pb(f.findChild<QProgressBar*>(QStringLiteral("pb1")))
        , timer(f.findChild<QTimer*>(QStringLiteral("Timer2")))
    {
    }
    // Disables the whole form, so the user cannot change the grid or start a second batch while a
    // note is being sent.
    void mostra()
    {
        form.setEnabled(false);
        if (frame)
            frame->setVisible(true);
        if (pb) {
            pb->setVisible(true);
            pb->setValue(0);
        }
        if (timer)
            timer->start();
    }
    // Hands the form back for a question, since dialogs are opened over it. The timer is left
    // running here; mostra must follow once the answer is in, to lock the form again.
    void paraPerguntar()
    {
        if (pb)
            pb->setValue(pb->maximum());
        platform::aguarda(1000);
        if (frame)
            frame->setVisible(false);
        form.setEnabled(true);
    }
    // Unlike paraPerguntar, this stops the timer and hides the bar as well, so it belongs after
    // the last note.
    void fim()
    {
        if (timer)
            timer->stop();
        if (pb)
            pb->setValue(pb->maximum());
        platform::aguarda(1000);
        form.setEnabled(true);
        if (frame)
            frame->setVisible(false);
        if (pb)
            pb->setVisible(false);
    }
};

// A dismissed question and an empty answer both come back as an empty text, so the loops of the
// callers treat them alike and ask whether to try again.
QString perguntaEnderecoEmail(QWidget* pai, const QString& texto, const QString& titulo, const QString& proposto)
{
    return platform::interaction().input(pai, {titulo, texto, proposto}).value_or(QString());
}

// The alternative when the batch is declined. The flag is passed by reference and its address
// given to the form, which is sound because runModal ends before the caller's bool goes away.
void abreFormularioManualEmail(entry::FrmNotaFisc& form, bool& enviado)
{
    if (!platform::perguntaSimNao(&form, QStringLiteral("Deseja enviar um email configurado manualmente ?")))
        return;
    FrmEmailNotaFisc email(&form);
    email.abreSemPortao();
    email.poeEmitente(form.lblEmitenteNome->text());
    email.saidepoisenvio = false;
    email.email_enviado_com_sucesso = &enviado;
    platform::interaction().runModal(&email);
}

} // namespace

// Sends one message for each marked, authorised row. First it settles whether all go to one office
// address, then for each note it finds the recipient, confirms the address, attaches, sends and
// marks the note. Giving up at an address question ends the whole batch, while notes already sent
// stay sent and marked.
void EnviaEmailNotasTransmitidas(entry::FrmNotaFisc& form)
{
    using platform::Icon;
    bool email_enviado_com_sucesso = false;
    const QString emitente = form.codigoEmitente();
    if (!platform::perguntaSimNao(&form, QStringLiteral("Deseja enviar o email das notas selecionadas ?"), AtencaoEmail)) {
        abreFormularioManualEmail(form, email_enviado_com_sucesso);
        return;
    }
    QString escritorio;
    if (platform::perguntaSimNao(&form, QStringLiteral("Deseja enviar os email somente para o escritorio ?"))) {
        // Repeats until an address is typed or the user gives up. After the loop a non-empty
        // escritorio means that all notes go to this address and the question for each note is
        // skipped.
        for (;;) {
            escritorio = perguntaEnderecoEmail(&form, QStringLiteral("Digite o e-mail do escritório abaixo:"),
                                               QStringLiteral("Email Escritório"), QString());
            if (!escritorio.isEmpty())
                break;
            if (!platform::perguntaSimNao(&form, QStringLiteral("Email do escritório não digitado, Deseja verificar ?"))) {
                platform::aviso(&form, QStringLiteral("Processo cancelado"), Icon::Critical);
                return;
            }
        }
    }

    core::Grade* g = form.gridtransmitidas;
    EsperaEmail espera(form);
    if (espera.pb)
        espera.pb->setVisible(true);
    int tratadas = 0;
    // Row 0 and the last row are left out: with Rows() at 5, rows 1 to 3 are visited. A missing
    // grid ends the loop at once and leads to the message that no note is selected.
    for (int linha = 1; g && linha <= g->Rows() - 2; ++linha) {
        if (!MarcadaAutorizadaNotaFisc(g, linha))
            continue;
        ++tratadas;
        // The same twelve-digit code as in the form's list, so it can be split here and also typed
        // into CMDNOTAS unchanged.
        const QString codigo = core::CelulaPorTitulo(g, linha, QStringLiteral("CÓDIGO"));
        const int serie = codigo.left(3).toInt();
        const int numero = codigo.right(9).toInt();
        const NotaDoEmail nota = leNotaDoEmail(serie, numero, emitente);

        // Unseen, and outside the window it disables while sending, so its
        // buttons can be pressed.
        FrmEmailNotaFisc email(nullptr);
        email.abreSemPortao();
        email.poeEmitente(form.lblEmitenteNome->text());
        // The note's own recipient, by its code and kind.
        QString endereco;
        // For other kinds of recipient the name and address stay empty, and the user has to type
        // the address in the question below.
        if (nota.tipoDestinatario == u"C") {
            core::Registros c = cxEmail().consulta(
                QStringLiteral("SELECT CLIRAZ, CLIEMAIL FROM CLIENTES WHERE CLICOD = ? LIMIT 1"), {nota.destinatario});
            if (!c.eof()) {
                email.lblclientenome->setText(c.campo(0).toString());
                email.setProperty("codigoCliente", nota.destinatario);
                endereco = c.campo(1).toString();
            }
        }

        espera.paraPerguntar();
        if (!escritorio.isEmpty()) {
            endereco = escritorio;
        } else {
            // Kept apart from endereco, which each answer overwrites, so a repeated question
            // proposes the registered address again and not the empty answer.
            const QString proposto = endereco;
            for (;;) {
                endereco = perguntaEnderecoEmail(
                    &form, QStringLiteral("Confirme o email do destinatario '") + email.lblclientenome->text()
                               + QStringLiteral("'"),
                    QStringLiteral("Email Destinatario"), proposto);
                if (!endereco.isEmpty())
                    break;
                if (!platform::perguntaSimNao(&form, QStringLiteral("Email invalido, Deseja verificar ?"))) {
                    platform::aviso(&form, QStringLiteral("Processo Cancelado"), Icon::Critical);
                    if (espera.timer)
                        espera.timer->stop();
                    form.setEnabled(true);
                    if (espera.pb)
                        espera.pb->setVisible(false);
                    return;
                }
            }
        }
        espera.mostra();

        // The order matters: the code must be in CMDNOTAS before CMDANEXAR is clicked, and the
        // attachments must be set before cmdTeste. click() runs the connected slot before it
        // returns, so each step is complete when the next begins.
        email.Para->setText(endereco);
        email.CMDNOTAS->setEditText(codigo);
        email.CMDANEXAR->click();
        email.saidepoisenvio = true;
        // Reset for each note; otherwise one success would mark the following notes as mailed even
        // when their own send failed.
        email_enviado_com_sucesso = false;
        email.email_enviado_com_sucesso = &email_enviado_com_sucesso;

        // A filled CCe cell means the note has a correction letter, which goes along as a PDF and
        // an XML. The key is needed because both file names are built from it.
        if (!core::CelulaPorTitulo(g, linha, QStringLiteral("CCe")).isEmpty() && !nota.chave.isEmpty()) {
            form.GravaRegistroNFe();
            OCXNFe ocx;
            const QString k44 = nota.chave.right(44);
            QDir().mkpath(platform::caminho(QStringLiteral("C:\\XML\\CCe")));
            const QString evento = pastaProcNFeEmail() + nota.mes + QStringLiteral("\\110110-") + k44
                + QStringLiteral("-procEventoNfe.xml");
            const QString copia = QStringLiteral("C:\\XML\\CCe\\110110-") + k44 + QStringLiteral("-procEventoNfe.xml");
            const QString pdf = QStringLiteral("C:\\XML\\CCe\\CCE-") + k44 + QStringLiteral(".pdf");
            // ArquivoExiste answers with a text, empty when the file is absent, so the printing
            // runs only when no PDF of this key is there yet.
            if (core::ArquivoExiste(pdf).isEmpty()) {
                bool ok = false;
                ocx.ImprimirDocumentoEvento(evento, pdf, 2, ok);
            }
            // The event's XML is copied from the month folder to the CCe folder, and an older copy
            // is removed first. If the source is absent, a copy from an earlier run stays and is
            // the one attached.
            if (!core::ArquivoExiste(evento).isEmpty()) {
                QFile::remove(platform::caminho(copia));
                core::CopiaArquivo(evento, copia, core::Substituicao::Substitui);
            }
            if (!core::ArquivoExiste(pdf).isEmpty())
                email.ANEXO_PDF_CCE = pdf;
            if (!core::ArquivoExiste(copia).isEmpty())
                email.ANEXO_XML_CCE = copia;
        }

        email.cmdTeste->click();
        // Grid and table are marked together, with the same series, number and issuer that found
        // the note, so the list shows the new state without being reloaded. A failed note keeps
        // its old mark and the loop goes on to the next.
        if (email_enviado_com_sucesso) {
            core::PoeCelulaPorTitulo(g, linha, QStringLiteral("ENVIADA"), QStringLiteral("S"));
            cxEmail().executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_ENVIO_EMAIL = 'S' "
                                             "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                              {serie, numero, emitente});
        }
    }
    espera.fim();
    if (tratadas > 0)
        platform::aviso(&form, QStringLiteral("Processo efetuado com sucesso"), Icon::Information, AtencaoEmail);
    else
        platform::aviso(&form, NenhumaNotaEmail, Icon::Critical);
}

} // namespace nfe_legacy::transmission

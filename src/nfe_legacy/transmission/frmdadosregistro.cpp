/*
 * Edits the registry settings of the older NF-e path: option groups, folders and files, the
 * issuer's CNPJ and IE, the certificate's serial number and the days of warning. The constructor
 * lays out the fields and records every option group in m_grupos, the table that both loading and
 * saving walk. carrega fills in the stored values that can be shown, and cmdRegistro_Click writes
 * back, after a confirmation, those that pass their tests. A value that fails its test is skipped
 * without a message and its registry entry stays as it was. Picking a certificate changes the
 * fields alone until the operator saves.
 */
#include "frmdadosregistro.h"

#include "registronfe.h"

#include "core/arquivos.h"
#include "core/documentos.h"
#include "core/nomeado.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "shell/certificado.h"
#include "widgets/campos.h"
#include "widgets/mascara.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace nfe_legacy::transmission {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString ATENCAO_REGISTRO = QStringLiteral("Atenção");
const QString MASCARA_CNPJ = QStringLiteral("##.###.###/####-##");

// Buttons in a QDialog are auto-default from the start, so Enter in a text box could press one of
// them; this turns that off.
QPushButton* botaoRegistro(const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto), nome);
    b->setAutoDefault(false);
    return b;
}

// Compares with the ASCII digits, because QChar's own digit test also accepts digits of other
// scripts.
QString soDigitos(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

// Blank text is refused before the path is looked up.
bool pastaExiste(const QString& texto) { return !texto.trimmed().isEmpty() && !core::PastaExiste(texto).isEmpty(); }
bool arquivoExiste(const QString& texto) { return !texto.trimmed().isEmpty() && !core::ArquivoExiste(texto).isEmpty(); }

// Blank text, letters and numbers too large for an int give false, and the caller then leaves the
// stored days untouched.
bool ehNumeroDias(const QString& texto)
{
    bool ok = false;
    texto.trimmed().toInt(&ok);
    return ok;
}

// "11222333000181" in the CNPJ layout; other texts as they are.
QString cnpjFormatado(const QString& texto)
{
    const QString d = soDigitos(texto);
    if (d.size() != 14)
        return texto;
    // The cuts are 2, 3, 3, 4 and 2 digits: 11222333000181 becomes 11.222.333/0001-81, which fits
    // MASCARA_CNPJ.
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

} // namespace

frmDadosRegistro::frmDadosRegistro(QWidget* parent)
    : shell::FormularioProtegido(parent)
{
    setObjectName(QStringLiteral("frmDadosRegistro"));
    setWindowTitle(QStringLiteral("Editor do Registro de NFe (configurações) NFe - 3.10"));

    // Builds one option group and records it in m_grupos, so a group made through here is loaded
    // and saved with no further code. Laying the buttons out in the box makes them its children,
    // and Qt keeps radio buttons exclusive among the children of one parent. The pointer valor is
    // kept, not its text, so it must outlive the form.
    const auto grupo = [this](const char* valor, const QString& titulo, const char* nomeQuadro,
                              QList<QPair<QRadioButton*, QString>> opcoes) {
        auto* q = nomeado(new QGroupBox(titulo), nomeQuadro);
        auto* l = new QVBoxLayout(q);
        for (const auto& o : opcoes)
            l->addWidget(o.first);
        m_grupos.append({valor, q, opcoes});
        return q;
    };
    // These four options are members because the UF and environment choices are read by name
    // later; the other options are reached through m_grupos alone.
    optProducao = opcao("optProducao", QStringLiteral("Produção"));
    optHomologacao = opcao("optHomologacao", QStringLiteral("Homologação (teste)"));
    optSP = opcao("optSP", QStringLiteral("SP - São Paulo"));
    optPR = opcao("optPR", QStringLiteral("PR - Paraná"));
    // In the order the key is read.
    QGroupBox* ambiente = grupo(registronfe::Ambiente, QStringLiteral("Ambiente"), "fraAmbiente",
                                {{optProducao, "1"}, {optHomologacao, "2"}});
    QGroupBox* canhoto = grupo(registronfe::DanfeCanhoto, QStringLiteral("Canhoto"), "fraCanhoto",
                               {{opcao("optSuperior", QStringLiteral("Superior")), "1"},
                                {opcao("optInferior", QStringLiteral("Inferior")), "2"}});
    QGroupBox* desconto = grupo(registronfe::DanfeTpDesc, QStringLiteral("Desconto"), "fraDesconto",
                                {{opcao("optOculto", QStringLiteral("Desconto Oculto")), "0"},
                                 {opcao("optPorcento", QStringLiteral("Desconto em %")), "1"},
                                 {opcao("optReais", QStringLiteral("Desconto em R$")), "2"}});
    QGroupBox* cfop = grupo(registronfe::TotalizarCfop, QStringLiteral("Totalizar CFOP"), "fraTotalizarCfop",
                            {{opcao("optAtivado", QStringLiteral("Ativado")), "1"},
                             {opcao("optDesativado", QStringLiteral("Desativado")), "0"}});
    QGroupBox* tipo = grupo(registronfe::TipoDanfe, QStringLiteral("Tipo Danfe"), "fraTipoDanfe",
                            {{opcao("optRetrato", QStringLiteral("Retrato")), "1"},
                             {opcao("optPaisagem", QStringLiteral("Paisagem")), "2"}});
    QGroupBox* uf = grupo(registronfe::UnidadeFederada, QStringLiteral("UF"), "fraUF", {{optSP, "SP"}, {optPR, "PR"}});
    QGroupBox* pis = grupo(registronfe::TotalizadorPisCofins, QStringLiteral("Totalizador PIS / COFINS"), "fraPisCofins",
                           {{opcao("optPisCofAtivado", QStringLiteral("Ativado")), "1"},
                            {opcao("optPisCofDesativado", QStringLiteral("Desativado")), "0"}});

    txtNfeApp = nomeado(new QLineEdit, "txtNfeApp");
    txtNfeApp->setMinimumWidth(320);
    cmdVerificar = botaoRegistro(QStringLiteral("Verificar"), "cmdVerificar");
    lblDP = nomeado(new QLabel, "lblDP");
    lblDPFS = nomeado(new QLabel, "lblDPFS");
    lblDiretCCe = nomeado(new QLabel, "lblDiretCCe");
    for (QLabel* l : {lblDP, lblDPFS, lblDiretCCe}) {
        l->setMinimumWidth(320);
        l->setFrameShape(QFrame::StyledPanel);
    }
    cmdDataPacket = botaoRegistro(QStringLiteral("Pesquisa Data Packet"), "cmdDataPacket");
    cmdDataPacketFS = botaoRegistro(QStringLiteral("Pesquisa Data Packet FS"), "cmdDataPacketFS");
    cmdDataPacketCCe = botaoRegistro(QStringLiteral("Pesquisa Data Packet CCe"), "cmdDataPacketCCe");
    mskCNPJ = nomeado(new core::MascaraEdit(MASCARA_CNPJ), "mskCNPJ");
    txtIE = nomeado(new QLineEdit, "txtIE");
    txtnserie = nomeado(new QLabel, "txtnserie");
    txtnserie->setMinimumWidth(320);
    txtnserie->setFrameShape(QFrame::StyledPanel);
    cmdCertificado = botaoRegistro(QStringLiteral("Pesquisa Certificado Digital"), "cmdCertificado");
    // The 30 stands until carrega finds a stored number of days.
    txtDiasVenc = nomeado(new QLineEdit(QStringLiteral("30")), "txtDiasVenc");
    txtDiasVenc->setMaximumWidth(60);
    cmdMenosDias = botaoRegistro(QStringLiteral("<"), "cmdMenosDias");
    cmdMaisDias = botaoRegistro(QStringLiteral(">"), "cmdMaisDias");
    cmdRegistro = botaoRegistro(QStringLiteral("Salva Dados no Registro"), "cmdRegistro");

    auto* opcoes = new QGridLayout;
    opcoes->addWidget(ambiente, 0, 0);
    opcoes->addWidget(uf, 0, 1);
    opcoes->addWidget(canhoto, 0, 2);
    opcoes->addWidget(desconto, 0, 3);
    opcoes->addWidget(cfop, 1, 0);
    opcoes->addWidget(tipo, 1, 1);
    opcoes->addWidget(pis, 1, 2);
    auto* campos = new QGridLayout;
    // The row advances in the last addWidget of each line of the form, so a new widget for a row
    // must come before the call that has linha++.
    int linha = 0;
    campos->addWidget(new QLabel(QStringLiteral("Diretorio nfe-app:")), linha, 0);
    campos->addWidget(txtNfeApp, linha, 1);
    campos->addWidget(cmdVerificar, linha++, 2);
    campos->addWidget(new QLabel(QStringLiteral("Diretorio Data Packet NFe:")), linha, 0);
    campos->addWidget(lblDP, linha, 1);
    campos->addWidget(cmdDataPacket, linha++, 2);
    campos->addWidget(new QLabel(QStringLiteral("Diretorio Data Packet FS NFe:")), linha, 0);
    campos->addWidget(lblDPFS, linha, 1);
    campos->addWidget(cmdDataPacketFS, linha++, 2);
    campos->addWidget(new QLabel(QStringLiteral("Diretorio Data Packet CCe:")), linha, 0);
    campos->addWidget(lblDiretCCe, linha, 1);
    campos->addWidget(cmdDataPacketCCe, linha++, 2);
    campos->addWidget(new QLabel(QStringLiteral("CNPJ")), linha, 0);
    campos->addWidget(mskCNPJ, linha++, 1);
    campos->addWidget(new QLabel(QStringLiteral("IE")), linha, 0);
    campos->addWidget(txtIE, linha++, 1);
    campos->addWidget(new QLabel(QStringLiteral("Nº Série Certificado")), linha, 0);
    campos->addWidget(txtnserie, linha, 1);
    campos->addWidget(cmdCertificado, linha++, 2);
    auto* dias = new QHBoxLayout;
    dias->addWidget(cmdMenosDias);
    dias->addWidget(txtDiasVenc);
    dias->addWidget(cmdMaisDias);
    dias->addStretch(1);
    campos->addWidget(new QLabel(QStringLiteral("Dias p/ aviso")), linha, 0);
    campos->addLayout(dias, linha++, 1);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(opcoes);
    raiz->addLayout(campos);
    raiz->addWidget(cmdRegistro, 0, Qt::AlignRight);

    core::MaiusculasAoDigitar(txtIE);
    core::MaiusculasAoDigitar(txtNfeApp);
    for (QWidget* w : {static_cast<QWidget*>(txtIE), static_cast<QWidget*>(txtNfeApp),
                       static_cast<QWidget*>(txtDiasVenc)})
        w->installEventFilter(this);
    // The filter lets Enter on an option move to the next field.
    for (const Grupo& g : m_grupos)
        for (const auto& o : g.opcoes)
            o.first->installEventFilter(this);

    connect(cmdRegistro, &QPushButton::clicked, this, &frmDadosRegistro::cmdRegistro_Click);
    connect(cmdVerificar, &QPushButton::clicked, this, &frmDadosRegistro::cmdVerificar_Click);
    connect(cmdDataPacket, &QPushButton::clicked, this,
            [this] { pesquisaDataPacket(QStringLiteral("Procurar Data Packet NFe"), lblDP); });
    connect(cmdDataPacketFS, &QPushButton::clicked, this,
            [this] { pesquisaDataPacket(QStringLiteral("Procurar Data Packet Formulario Segurança NFe"), lblDPFS); });
    connect(cmdDataPacketCCe, &QPushButton::clicked, this,
            [this] { pesquisaDataPacket(QStringLiteral("Procurar Data Packet CCe"), lblDiretCCe); });
    connect(cmdCertificado, &QPushButton::clicked, this, &frmDadosRegistro::cmdCertificado_Click);
    connect(cmdMenosDias, &QPushButton::clicked, this, [this] { mudaDias(-1); });
    connect(cmdMaisDias, &QPushButton::clicked, this, [this] { mudaDias(+1); });
}

QRadioButton* frmDadosRegistro::opcao(const char* nome, const QString& legenda)
{
    return nomeado(new QRadioButton(legenda), nome);
}

// Radio groups whose stored value matches none of their options are left as they are. A stored
// folder or file that no longer exists is not shown, and since the saving skips empty fields, its
// registry entry survives a save.
void frmDadosRegistro::carrega()
{
    // Each value only when it can be shown; nothing is told.
    for (const Grupo& g : m_grupos) {
        const QString v = LeRegistroNfe(g.valor);
        for (const auto& o : g.opcoes)
            if (o.second == v)
                o.first->setChecked(true);
    }
    const QString pasta = LeRegistroNfe(registronfe::PathPrincipal);
    if (pastaExiste(pasta))
        txtNfeApp->setText(pasta);
    // Pairs each registry value with its label, so the three packet files share one existence
    // test.
    for (const auto& [valor, rotulo] : {std::pair {registronfe::DataPacket, lblDP},
                                        std::pair {registronfe::DataPacketFormSeg, lblDPFS},
                                        std::pair {registronfe::DataPacketCCe, lblDiretCCe}}) {
        const QString arquivo = LeRegistroNfe(valor);
        if (arquivoExiste(arquivo))
            rotulo->setText(arquivo);
    }
    if (const QString serie = LeRegistroNfe(registronfe::NoSerieCertificado); !serie.isEmpty())
        txtnserie->setText(serie);
    if (const QString ie = LeRegistroNfe(registronfe::Ie); !ie.isEmpty())
        txtIE->setText(ie);
    if (const QString dias = LeRegistroNfe(registronfe::AvisoExpiraCertificado); !dias.isEmpty())
        txtDiasVenc->setText(dias);
    if (const QString cnpj = LeRegistroNfe(registronfe::Cnpj); !cnpj.isEmpty()) {
        // The mask box throws on a text that does not fit its layout, and cnpjFormatado hands back
        // unchanged a text without 14 digits.
        try {
            mskCNPJ->setText(cnpjFormatado(cnpj));
        } catch (const std::exception&) {
            // a stored text that fits no CNPJ stays out of the box
        }
    }
}

// Empty when neither state is chosen; the saving then leaves the UF, its code and the service
// addresses alone.
QString frmDadosRegistro::ufEscolhida() const
{
    return optSP->isChecked() ? QStringLiteral("SP") : optPR->isChecked() ? QStringLiteral("PR") : QString();
}

// Gives the same 1 and 2 that the fraAmbiente group stores, and empty when nothing is chosen.
QString frmDadosRegistro::ambienteEscolhido() const
{
    return optProducao->isChecked() ? QStringLiteral("1") : optHomologacao->isChecked() ? QStringLiteral("2") : QString();
}

// Each value is written by its own call, so the tests below work field by field: a wrong CNPJ does
// not keep the folder from being saved. The closing message and accept come whatever was skipped.
void frmDadosRegistro::cmdRegistro_Click()
{
    if (platform::interaction().show(this, {ATENCAO_REGISTRO, QStringLiteral("Deseja aplicar essas cofigurações ao registro da NFe."),
                                            Icon::Question, {Button::Yes, Button::No}, Button::Yes})
        != Button::Yes)
        return;
    for (const Grupo& g : m_grupos) {
        // This compares pointers, not texts. It holds because the UF group was built with this
        // same constant.
        if (g.valor == registronfe::UnidadeFederada)
            continue;   // with its code and the web services below
        // A group with no option chosen writes nothing.
        for (const auto& o : g.opcoes)
            if (o.first->isChecked())
                GravaRegistroNfe(g.valor, o.second);
    }
    // UF, numeric code and web service addresses depend on each other and are written together: SP
    // goes with 35 and PR with 41. The addresses also need the environment, so without one the
    // previous addresses remain.
    if (const QString uf = ufEscolhida(); !uf.isEmpty()) {
        GravaRegistroNfe(registronfe::UnidadeFederada, uf);
        GravaRegistroNfe(registronfe::UnidadeFederadaCodigo, uf == u"SP" ? QStringLiteral("35") : QStringLiteral("41"));
        if (const QString ambiente = ambienteEscolhido(); !ambiente.isEmpty())
            for (const EnderecoServico& s : EnderecosServicosWeb(uf, ambiente))
                GravaRegistroNfe(s.valor.toLatin1().constData(), s.endereco);
    }
    // Emptying a field does not erase its setting, because the tests from here on let no empty
    // field through.
    if (pastaExiste(txtNfeApp->text()))
        GravaRegistroNfe(registronfe::PathPrincipal, txtNfeApp->text());
    if (arquivoExiste(lblDP->text()))
        GravaRegistroNfe(registronfe::DataPacket, lblDP->text());
    if (arquivoExiste(lblDPFS->text()))
        GravaRegistroNfe(registronfe::DataPacketFormSeg, lblDPFS->text());
    if (!lblDiretCCe->text().isEmpty())
        GravaRegistroNfe(registronfe::DataPacketCCe, lblDiretCCe->text());
    if (!txtnserie->text().isEmpty())
        GravaRegistroNfe(registronfe::NoSerieCertificado, txtnserie->text());
    // The mask's punctuation is dropped before the test, so 11.222.333/0001-81 is stored as
    // 11222333000181, and only when ValidaCnpj accepts it.
    const QString cnpj = soDigitos(mskCNPJ->text());
    if (cnpj.size() == 14 && core::ValidaCnpj(cnpj))
        GravaRegistroNfe(registronfe::Cnpj, cnpj);
    if (!txtIE->text().isEmpty())
        GravaRegistroNfe(registronfe::Ie, soDigitos(txtIE->text()));
    // Trimmed here because ehNumeroDias ignores surrounding spaces in its test.
    if (ehNumeroDias(txtDiasVenc->text()))
        GravaRegistroNfe(registronfe::AvisoExpiraCertificado, txtDiasVenc->text().trimmed());
    platform::aviso(this, QStringLiteral("Dados salvos ao registro de NFe."), Icon::Information, ATENCAO_REGISTRO);
    accept();
}

void frmDadosRegistro::cmdVerificar_Click()
{
    if (pastaExiste(txtNfeApp->text()))
        platform::aviso(this, QStringLiteral("Diretorio valido"), Icon::Information, ATENCAO_REGISTRO);
    else
        platform::aviso(this, QStringLiteral("Diretorio invalido"), Icon::Critical, ATENCAO_REGISTRO);
}

// Shared by the three search buttons, each with its own title and label. The dialog starts in the
// nfe-app folder when that exists, else at the root of drive C.
void frmDadosRegistro::pesquisaDataPacket(const QString& titulo, QLabel* alvo)
{
    platform::FileRequest pedido;
    pedido.mode = platform::FileRequest::Mode::Open;
    pedido.title = titulo;
    pedido.directory = pastaExiste(txtNfeApp->text()) ? core::caminhoLocal(txtNfeApp->text())
                                                      : core::caminhoLocal(QStringLiteral("c:\\"));
    pedido.filter = QStringLiteral("Arqs. XTR(*.XTR);;Todos Arqs. (*.*)");
    // A cancelled dialog clears the label. The registry keeps its value, because saving skips an
    // empty label.
    alvo->setText(platform::interaction().chooseFile(this, pedido).value_or(QString()));
}

// The serial number is shown after the certificate file has been stored under it, so a failed
// store leaves the label empty and a later save does not write that serial.
void frmDadosRegistro::cmdCertificado_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja pesquisar um certificado ?"), ATENCAO_REGISTRO))
        return;
    txtnserie->clear();
    // A cancelled pick leaves the label empty; a file that cannot be read has
    // been told by the pick itself. The password serves the reading only.
    std::optional<shell::EscolhaCertificado> escolha = shell::EscolheCertificado(this);
    if (!escolha)
        return;
    // Overwritten before it is cleared, because clear alone would release the buffer with the
    // characters still in it.
    escolha->senha.fill(QChar(u'\0'));
    escolha->senha.clear();
    const shell::DadosCertificado& d = escolha->dados;
    if (!shell::GuardaCertificadoDaSerie(escolha->arquivo, d.serie)) {
        platform::aviso(this,
                        QStringLiteral("Não foi possível guardar o certificado na pasta dos certificados (%1), verifique.")
                            .arg(QDir::toNativeSeparators(shell::PastaCertificados())),
                        Icon::Critical, ATENCAO_REGISTRO);
        return;
    }
    txtnserie->setText(d.serie);
    // The certificate's name carries the CNPJ after a colon: from EMPRESA LTDA:11222333000181 the
    // colon is at 12 and the text from 13 on is taken. Without a colon the CNPJ box is emptied.
    const qsizetype dois = d.nome.indexOf(u':');
    const QString cnpj = dois >= 0 ? d.nome.mid(dois + 1) : QString();
    try {
        mskCNPJ->setText(cnpj.isEmpty() ? QString() : cnpjFormatado(cnpj));
    } catch (const std::exception&) {
        // A text after the colon that does not fit the mask empties the box, so the CNPJ of an
        // earlier certificate does not stay beside the new serial number.
        mskCNPJ->setText(QString());
    }
    // A certificate of another state leaves the UF choice as it was.
    if (d.uf == u"SP")
        optSP->setChecked(true);
    else if (d.uf == u"PR")
        optPR->setChecked(true);
}

// Moves the days by one step within 1 to 365: at 365 the plus button changes nothing, and at 1 the
// minus button neither. A text that is no number goes back to 30 without taking the step.
void frmDadosRegistro::mudaDias(int passo)
{
    bool ok = false;
    const int atual = txtDiasVenc->text().trimmed().toInt(&ok);
    if (!ok) {
        txtDiasVenc->setText(QStringLiteral("30"));
        return;
    }
    const int novo = atual + passo;
    if (novo >= 1 && novo <= 365)
        txtDiasVenc->setText(QString::number(novo));
}

bool frmDadosRegistro::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        // Escape is passed on before the other tests, so it can reach keyPressEvent and close the
        // form from any filtered field.
        if (k->key() == Qt::Key_Escape)
            return QDialog::eventFilter(objeto, evento);
        // Printable characters are swallowed, digits too, so the number is changed with the two
        // step buttons. Keys without printable text, such as Tab, Backspace and the arrows, pass.
        if (objeto == txtDiasVenc && !k->text().isEmpty() && k->text().at(0).isPrint())
            return true;   // typed characters are ignored
        if (qobject_cast<QRadioButton*>(objeto) && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            core::FocaProximoCampo(static_cast<QWidget*>(objeto));
            return true;
        }
    } else if (evento->type() == QEvent::FocusIn && (objeto == txtIE || objeto == txtNfeApp)) {
        auto* caixa = static_cast<QLineEdit*>(objeto);
        // Queued because a mouse click gives the focus first and then delivers the press, which
        // would undo a selection made right here. With caixa as context the call is dropped if the
        // box is destroyed before.
        QMetaObject::invokeMethod(caixa, [caixa] { caixa->selectAll(); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmDadosRegistro::keyPressEvent(QKeyEvent* evento)
{
    if (evento->key() == Qt::Key_Escape) {
        reject();   // nothing saved
        return;
    }
    QDialog::keyPressEvent(evento);
}

} // namespace nfe_legacy::transmission

/*
 * Runs the customer register on CLIENTES: loads a row into masked boxes, checks it, writes it
 * back, and lends the same boxes to the customer's delivery address. Codes typed, searched or
 * navigated to end in MOSTRA_clientes, which sets m_cliente, m_codigoCarregado and m_carregada;
 * from these CADASTRA_clientes decides between update and insert. While m_modoEntrega is set,
 * Salvar and Sair act on LOCAL_ENTREGA_CLIENTE instead, and leaving that mode loads the customer
 * again. Writes go through a column list shared inside core, emptied before and after use. Rules
 * for single fields sit in eventFilter.
 */
#include "frmcadcli.h"
#include "frmcadclicomplemento.h"

#include "agenda.h"
#include "frmteladicional.h"
#include "novocodigo.h"
#include "operadoras.h"

#include "widgets/campos.h"
#include "core/buscas.h"
#include "core/celular.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "widgets/camposformulario.h"
#include "core/documentos.h"
#include "widgets/editmonetario.h"
#include "core/erros.h"
#include "core/estados.h"
#include "widgets/listas.h"
#include "core/filtros.h"
#include "widgets/formularios.h"
#include "core/globais.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "core/segredos.h"
#include "platform/relogio.h"
#include "platform/interaction.h"
#include "schema/larguras.h"
#include "taxation/validaie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace registers {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString TABELA = QStringLiteral("CLIENTES");

// Each '#' here stands as '_' in the VAZIO_ text of the same name, so the two must change
// together: ###.###.###-## goes with ___.___.___-__. MASC_RG ends at the dash because the check
// digit has a box of its own.
const QString MASC_TEL = QStringLiteral("(##)####-####");
const QString MASC_CEL = QStringLiteral("(##)#########");
const QString MASC_RESP = QStringLiteral("(##)#####-####");
const QString MASC_CEP = QStringLiteral("##.###.###");
const QString MASC_CPF = QStringLiteral("###.###.###-##");
const QString MASC_RG = QStringLiteral("##.###.###-");
const QString MASC_CNPJ = QStringLiteral("##.###.###/####-##");
const QString MASC_IM = QStringLiteral("###.###.###.###");

// A masked box nobody filled can read as one of these texts instead of an empty one, so a test for
// a missing document has to compare with both. The delivery-place code also writes them to blank a
// box.
const QString VAZIO_TEL = QStringLiteral("(__)____-____");
const QString VAZIO_CEL = QStringLiteral("(__)_________");
const QString VAZIO_RESP = QStringLiteral("(__)_____-____");
const QString VAZIO_CEP = QStringLiteral("__.___.___");
const QString VAZIO_CPF = QStringLiteral("___.___.___-__");
const QString VAZIO_RG = QStringLiteral("__.___.___-");
const QString VAZIO_CNPJ = QStringLiteral("__.___.___/____-__");
const QString VAZIO_IE = QStringLiteral("___.___.___.___");

// Red is the low byte in these numbers, the reverse of 0xRRGGBB; green is the middle byte and
// reads the same either way.
constexpr int VERMELHO = 255;            // RGB(255,0,0) as a colour number
constexpr int VERDE = 0x00FF00;          // RGB(0,255,0)

QString atencao() { return QStringLiteral("Atenção"); }

GeocodificaCliente& geocodificacao()
{
    // Built at the first call, so instalaGeocodificacaoCliente may run whatever the order in which
    // other statics start. Until something is installed it tests false and
    // AtualizaLatitudeLongitudeCliente does nothing.
    static GeocodificaCliente g;
    return g;
}

// The columns of CLIENTES this form writes, compared by the edit's check.
const QStringList& colunasEditadas()
{
    // Has to list what campos() in CADASTRA_clientes writes, apart from CLISTATUS and CLIDTALT,
    // which a save sets by itself. A column written but missing here could overwrite another
    // workstation's change without the check noticing.
    static const QStringList c = {
        QStringLiteral("CLIRAZ"),        QStringLiteral("CLINOM"),        QStringLiteral("CLIEND"),
        QStringLiteral("CLIBAI"),        QStringLiteral("CLICID"),        QStringLiteral("CLIUF"),
        QStringLiteral("CLICEP"),        QStringLiteral("CLITEL"),        QStringLiteral("CLIRG"),
        QStringLiteral("CLICPF"),        QStringLiteral("CLIDTCAD"),      QStringLiteral("CLITELREF"),
        QStringLiteral("CLICNPJ"),       QStringLiteral("CLIIE"),         QStringLiteral("CLIIM"),
        QStringLiteral("CLIOBS"),        QStringLiteral("CLIEMAIL"),      QStringLiteral("CLISEG"),
        QStringLiteral("CLIBANCO"),      QStringLiteral("CLILIMITE"),     QStringLiteral("CLIDTVC"),
        QStringLiteral("CLIDTNASC"),     QStringLiteral("CLIREAJ"),       QStringLiteral("CLITELTRAB"),
        QStringLiteral("CLIOPERADORA"),  QStringLiteral("CLIFOTO"),       QStringLiteral("CLIBOLETO"),
        QStringLiteral("CLICARTAO"),     QStringLiteral("CLINFE"),        QStringLiteral("CLINFSE"),
        QStringLiteral("CLIEQUIPAMENTO"), QStringLiteral("CLITEL_RESPONSAVEL"), QStringLiteral("CLIBLQD"),
        QStringLiteral("CLIBOLONLINE"),  QStringLiteral("CLIINAT"),       QStringLiteral("CLICADPRINCIPAL"),
        QStringLiteral("CLITIPO"),       QStringLiteral("CLICID_COD"),    QStringLiteral("CLISENHA"),
    };
    return c;
}

bool ehNumero(const QString& t) { return core::InteiroDigitado(t).has_value(); }

// Mask removed and text emptied: the box shows nothing until it takes its mask again.
void semMascara(core::MascaraEdit* caixa)
{
    // The mask goes first because setText under a mask can throw core::Erro, the case
    // textoNaMascara provides for.
    caixa->setMask(QString());
    caixa->setText(QString());
}

void reiniciaMascara(core::MascaraEdit* caixa, const QString& mascara)
{
    // Emptied before the mask is set, so the previous text is not fitted into the new mask and the
    // box starts blank.
    semMascara(caixa);
    caixa->setMask(mascara);
}

// Characters of a text at the 1-based ranges given, joined.
QString trechos(const QString& texto, std::initializer_list<std::pair<int, int>> faixas)
{
    // Both ends of a range count: {5, 7} becomes mid(4, 3). Positions past the end of the text
    // give nothing, so a short text yields a short result and no error.
    QString r;
    for (const auto& [de, ate] : faixas)
        r += texto.mid(de - 1, ate - de + 1);
    return r;
}

// Picks the digits by position and steps over the punctuation: 111.222.333-44 gives 11122233344. A
// place not filled comes through as '_', so eleven characters do not prove eleven digits.
QString digitosCpf(const QString& texto) { return trechos(texto, {{1, 3}, {5, 7}, {9, 11}, {13, 14}}); }
// 12.345.678/0001-95 gives 12345678000195. As in digitosCpf, unfilled places stay as '_', and
// saiCnpj looks for them before it checks the number.
QString digitosCnpj(const QString& texto) { return trechos(texto, {{1, 2}, {4, 6}, {8, 10}, {12, 15}, {17, 18}}); }

bool dataValida(const QString& texto)
{
    // 31/02/2024 fails because there is no such day. An empty text fails too, so a caller that
    // allows a blank date has to test for it first, as CADASTRA_clientes does.
    return QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy")).isValid();
}

// A stored date ("YYYY/MM/DD", "YYYY-MM-DD" or "DD/MM/YYYY", a time part
// allowed) as "DD/MM/YYYY"; any other text as it is.
QString dataParaTela(const QString& armazenada)
{
    // Ten characters hold the date in each of the three layouts, so cutting there drops a time
    // part: "2024/03/05 10:20:00" is read as 2024/03/05 and shown as 05/03/2024.
    const QString t = armazenada.trimmed().left(10);
    for (const char* f : {"yyyy/MM/dd", "yyyy-MM-dd", "dd/MM/yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return armazenada;
}

// "@" layouts fill from the right; the blanks left are the mask's prompts.
QString arroba(const QString& texto, const QString& formato)
{
    // With 123456789 and (@@)@@@@@-@@@@ the two places left over are those in brackets, giving
    // (__)12345-6789.
    return core::FormataArroba(texto, formato).replace(u' ', u'_');
}

void marcaSemEscolha(QRadioButton* a, QRadioButton* b)
{
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is off
    // while both are cleared. It is turned on again so that a later click still picks one and
    // releases the other.
    a->setAutoExclusive(false);
    b->setAutoExclusive(false);
    a->setChecked(false);
    b->setChecked(false);
    a->setAutoExclusive(true);
    b->setAutoExclusive(true);
}

QString sn(const QCheckBox* c) { return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N"); }

// True when a focus event means the user went on to another field; eventFilter runs the leaving
// checks on that answer. The type is tested first because the cast is valid only for a focus
// event.
bool deixaCampo(const QEvent* ev)
{
    if (ev->type() != QEvent::FocusOut)
        return false;
    const auto* f = static_cast<const QFocusEvent*>(ev);
    // A message box or a list opening over the form does not leave the field.
    return f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason
        && !core::paraUmaLista(f);
}

bool ehEnter(const QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<const QKeyEvent*>(ev)->key();
    // Qt reports the main key as Return and the keypad's as Enter, and both have to count.
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

} // namespace

void instalaGeocodificacaoCliente(GeocodificaCliente geocodifica) { geocodificacao() = std::move(geocodifica); }

void AtualizaLatitudeLongitudeCliente(const QString& codigo)
{
    if (!geocodificacao())
        return;
    try {
        geocodificacao()(codigo);
    } catch (const std::exception&) {
        // The lookup reports its own failures; the save it follows stands.
    }
    // Whatever the lookup left in core's shared lists is dropped here, also after an exception, so
    // that it cannot slip into the next statement built from them.
    core::LimpaSelect();
    core::LimpaCamposValores();
}

QString SenhaPadraoCliente()
{
    // Gives the password of a new customer saved with the password box empty. The setting may be
    // plain or encrypted: plain text is returned trimmed, and an encrypted one that cannot be
    // opened throws. CADASTRA_clientes calls this while filling the columns, so the exception
    // comes before the insert and the unreadable text is not stored as a password.
    QString valor = core::LeConfigura(QStringLiteral("CONF_CLIENTE_SENHA_PADRAO")).trimmed();
    if (valor.isEmpty())
        return QStringLiteral("bex604");
    if (core::EhCifrado(valor)) {
        const auto aberta = core::Decifra(valor);
        if (!aberta)
            throw core::ErroValorRecusado(QStringLiteral(
                "A senha padrão dos clientes (CONF_CLIENTE_SENHA_PADRAO) não foi protegida com a chave desta "
                "instalação; grave-a de novo com \"korvanto --protege-senha\"."));
        return *aberta;
    }
    return valor;
}

FrmCadCli::FrmCadCli(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtCod(nomeado(new QLineEdit, "txtCod"))
    , m_txtFant(nomeado(new QLineEdit, "txtFant"))
    , m_TxtNCli(nomeado(new QLineEdit, "TxtNCli"))
    , m_TxtEnCli(nomeado(new QLineEdit, "TxtEnCli"))
    , m_TxtBaCli(nomeado(new QLineEdit, "TxtBaCli"))
    , m_TxtCdCli(nomeado(new QComboBox, "TxtCdCli"))
    , m_TxtEstCli(nomeado(new QComboBox, "TxtEstCli"))
    , m_TxtCPCli(nomeado(new core::MascaraEdit, "TxtCPCli"))
    , m_TxtTFCli(nomeado(new core::MascaraEdit(MASC_TEL), "TxtTFCli"))
    , m_TxtFRECli(nomeado(new core::MascaraEdit(MASC_TEL), "TxtFRECli"))
    , m_MskCEL(nomeado(new core::MascaraEdit(MASC_CEL), "MskCEL"))
    , m_CMDOPERADORA(nomeado(new QComboBox, "CMDOPERADORA"))
    , m_mskTelResp(nomeado(new core::MascaraEdit(MASC_RESP), "mskTelResp"))
    , m_TxtCPFCli(nomeado(new core::MascaraEdit, "TxtCPFCli"))
    , m_TxtRGCli(nomeado(new core::MascaraEdit, "TxtRGCli"))
    , m_txtRG1(nomeado(new QLineEdit, "txtRG1"))
    , m_TxtForCNPJ(nomeado(new core::MascaraEdit, "TxtForCNPJ"))
    , m_TxtForIE(nomeado(new QLineEdit, "TxtForIE"))
    , m_SHIE(nomeado(new core::Forma, "SHIE"))
    , m_chkisento(nomeado(new QCheckBox(QStringLiteral("ISENTO")), "chkisento"))
    , m_txtIEMU(nomeado(new core::MascaraEdit, "txtIEMU"))
    , m_optfisica(nomeado(new QRadioButton(QStringLiteral("FISICA")), "optfisica"))
    , m_optjuridica(nomeado(new QRadioButton(QStringLiteral("JURIDICA")), "optjuridica"))
    , m_txtDTCadcli(nomeado(new QLineEdit, "txtDTCadcli"))
    , m_TxtDTCli(nomeado(new QLineEdit, "TxtDTCli"))
    , m_Label4(nomeado(new QLabel(QStringLiteral("Dt. Nascimento")), "Label4"))
    , m_txtEmail(nomeado(new QLineEdit, "txtEmail"))
    , m_cmbseg(nomeado(new QComboBox, "cmbseg"))
    , m_TXTBanco(nomeado(new QLineEdit, "TXTBanco"))
    , m_txtLimite(nomeado(new QLineEdit, "txtLimite"))
    , m_MskDTV(nomeado(new core::EditMonetario, "MskDTV"))
    , m_txtcobfut(nomeado(new QLineEdit, "txtcobfut"))
    , m_Label13(nomeado(new QLabel(QStringLiteral("Observação")), "Label13"))
    , m_TxtObs(nomeado(new QLineEdit, "TxtObs"))
    , m_txtSenha(nomeado(new QLineEdit, "txtSenha"))
    , m_Image1(nomeado(new QLabel, "Image1"))
    , m_CkBoleto(nomeado(new QCheckBox(QStringLiteral("Cobrança Boleto")), "CkBoleto"))
    , m_chkcartao(nomeado(new QCheckBox(QStringLiteral("Cob. Cartão")), "chkcartao"))
    , m_chkNfe(nomeado(new QCheckBox(QStringLiteral("Cliente Usa NFe")), "chkNfe"))
    , m_chkNFSE(nomeado(new QCheckBox(QStringLiteral("Emite NFSE")), "chkNFSE"))
    , m_chkEquipamento(nomeado(new QCheckBox(QStringLiteral("Equipamento")), "chkEquipamento"))
    , m_chkBloq(nomeado(new QCheckBox(QStringLiteral("Bloqueado")), "chkBloq"))
    , m_chkBolOnLine(nomeado(new QCheckBox(QStringLiteral("Boleto OnLine")), "chkBolOnLine"))
    , m_chkInativo(nomeado(new QCheckBox(QStringLiteral("Inativo")), "chkInativo"))
    , m_lblPrincipal(nomeado(new QLabel, "lblPrincipal"))
    , m_txtcidcli(nomeado(new QComboBox, "txtcidcli"))
    , m_chkFiltro(nomeado(new QCheckBox(QStringLiteral("Filtro")), "chkFiltro"))
    , m_cmbOrdem(nomeado(new QComboBox, "cmbOrdem"))
    , m_BtnNovo(nomeado(new QPushButton(QStringLiteral("Novo")), "BtnNovo"))
    , m_btnSalvar(nomeado(new QPushButton(QStringLiteral("Salvar")), "btnSalvar"))
    , m_btnExcluir(nomeado(new QPushButton(QStringLiteral("Excluir")), "btnExcluir"))
    , m_BtnExit(nomeado(new QPushButton(QStringLiteral("Sair")), "BtnExit"))
    , m_SkinButton3(nomeado(new QPushButton(QStringLiteral("<")), "SkinButton3"))
    , m_SkinButton2(nomeado(new QPushButton(QStringLiteral(">")), "SkinButton2"))
    , m_cmdcomplemento(nomeado(new QPushButton(QStringLiteral("Dados Adicionais")), "cmdcomplemento"))
    , m_cmdcontatos(nomeado(new QPushButton(QStringLiteral("Contatos")), "cmdcontatos"))
    , m_cmdtel(nomeado(new QPushButton(QStringLiteral("Telefones Adicionais")), "cmdtel"))
    , m_cmdlocalentrega(nomeado(new QPushButton(QStringLiteral("Local Entrega")), "cmdlocalentrega"))
    , m_cmdPesqPrinc(nomeado(new QPushButton(QStringLiteral("Pesquisar")), "cmdPesqPrinc"))
    , m_cmdFoto(nomeado(new QPushButton(QStringLiteral("Buscar Foto")), "cmdFoto"))
    , m_SkinButton4(nomeado(new QPushButton(QStringLiteral("Cadastro Detalhado")), "SkinButton4"))
    , m_cmdMapa(nomeado(new QPushButton(QStringLiteral("Map")), "cmdMapa"))
    , m_cmdRelExact(nomeado(new QPushButton(QStringLiteral("Exact")), "cmdRelExact"))
    , m_btnListagem(nomeado(new QPushButton(QStringLiteral("Clientes")), "btnListagem"))
    , m_btnclicid(nomeado(new QPushButton(QStringLiteral("Cidades")), "btnclicid"))
    , m_SkinButton1(nomeado(new QPushButton(QStringLiteral("Pagamentos")), "SkinButton1"))
    , m_btnentregas(nomeado(new QPushButton(QStringLiteral("Entregas")), "btnentregas"))
    , m_cmdSitemas(nomeado(new QPushButton(QStringLiteral("Sistemas")), "cmdSitemas"))
{
    setObjectName(QStringLiteral("FrmCadCli"));
    setWindowTitle(QStringLiteral("Cadastro de Clientes"));

    // The boxes made editable here can show a stored text that is not in their list; setEditText
    // has no effect on a QComboBox that is not editable.
    m_TxtEstCli->setEditable(true);
    m_TxtEstCli->addItems(core::SiglasEstados());
    // Adding items to an empty combo selects the first one. Index -1 leaves the state blank, so a
    // missing UF is caught by verificacoesDeGravacao instead of being saved as the first in the
    // list.
    m_TxtEstCli->setCurrentIndex(-1);
    m_TxtCdCli->setEditable(true);
    m_CMDOPERADORA->setEditable(true);
    m_cmbseg->setEditable(true);
    m_txtcidcli->setEditable(true);
    m_cmbOrdem->addItems({QStringLiteral("Nome"), QStringLiteral("Mensalidade"), QStringLiteral("Cidade"),
                          QStringLiteral("Dt. Cadastro")});
    m_txtRG1->setMaxLength(1);
    m_txtSenha->setEchoMode(QLineEdit::Password);
    m_txtDTCadcli->setMaxLength(10);
    m_TxtDTCli->setMaxLength(10);
    m_MskDTV->setCasasDecimais(0);
    m_SHIE->setFixedSize(14, 14);
    m_SHIE->setFillColor(VERDE);
    m_Image1->setFixedSize(120, 120);
    m_Image1->setFrameShape(QFrame::Box);
    m_Image1->setScaledContents(true);

    // Layout: identification, address, documents, billing, buttons.
    auto* g = new QGridLayout;
    int l = 0;
    // Adds one grid row in which each pair takes two columns, label at c and widget at c + 1, so a
    // second pair starts at column 2. The row counter l is captured by reference and shared with
    // the rows placed by hand, which have to advance it themselves.
    const auto linha = [&](std::initializer_list<std::pair<QString, QWidget*>> itens) {
        int c = 0;
        for (const auto& [rotulo, w] : itens) {
            if (!rotulo.isEmpty())
                g->addWidget(new QLabel(rotulo), l, c);
            g->addWidget(w, l, c + 1);
            c += 2;
        }
        ++l;
    };
    linha({{QStringLiteral("Código"), m_txtCod}, {QStringLiteral("Dt. Cadastro"), m_txtDTCadcli}});
    linha({{QStringLiteral("Nome Fantasia"), m_txtFant}, {QStringLiteral("Razão Social"), m_TxtNCli}});
    linha({{QStringLiteral("Endereço"), m_TxtEnCli}, {QStringLiteral("Bairro"), m_TxtBaCli}});
    linha({{QStringLiteral("UF"), m_TxtEstCli}, {QStringLiteral("Cidade"), m_TxtCdCli}});
    linha({{QStringLiteral("CEP"), m_TxtCPCli}, {QStringLiteral("Telefone"), m_TxtTFCli}});
    linha({{QStringLiteral("Telefone Fax"), m_TxtFRECli}, {QStringLiteral("Celular"), m_MskCEL}});
    linha({{QStringLiteral("Operadora"), m_CMDOPERADORA}, {QStringLiteral("WhatsApp - Notif"), m_mskTelResp}});
    {
        auto* tipo = new QHBoxLayout;
        tipo->addWidget(m_optfisica);
        tipo->addWidget(m_optjuridica);
        auto* caixa = new QWidget;
        caixa->setLayout(tipo);
        linha({{QString(), caixa}, {QStringLiteral("CPF"), m_TxtCPFCli}});
    }
    {
        auto* rg = new QHBoxLayout;
        rg->setContentsMargins(0, 0, 0, 0);
        rg->addWidget(m_TxtRGCli);
        rg->addWidget(m_txtRG1);
        auto* caixa = new QWidget;
        caixa->setLayout(rg);
        linha({{QStringLiteral("RG nº"), caixa}, {QStringLiteral("CNPJ"), m_TxtForCNPJ}});
    }
    {
        auto* ie = new QHBoxLayout;
        ie->setContentsMargins(0, 0, 0, 0);
        ie->addWidget(m_TxtForIE);
        ie->addWidget(m_SHIE);
        ie->addWidget(m_chkisento);
        auto* caixa = new QWidget;
        caixa->setLayout(ie);
        linha({{QStringLiteral("Inscrição Estadual"), caixa}, {QStringLiteral("Inscrição Municipal"), m_txtIEMU}});
    }
    // Placed by hand because aplicaTipoPessoa changes this label's text later, while linha creates
    // its labels on the spot and keeps no pointer to them.
    g->addWidget(m_Label4, l, 0);
    g->addWidget(m_TxtDTCli, l, 1);
    g->addWidget(new QLabel(QStringLiteral("Email")), l, 2);
    g->addWidget(m_txtEmail, l, 3);
    ++l;
    linha({{QStringLiteral("Segmento"), m_cmbseg}, {QStringLiteral("Descrição Banco"), m_TXTBanco}});
    linha({{QStringLiteral("Limite Compra"), m_txtLimite}, {QStringLiteral("Vencto."), m_MskDTV}});
    linha({{QStringLiteral("Cobrança Futuras/Utilmos Reajustes"), m_txtcobfut},
           {QStringLiteral("Senha"), m_txtSenha}});
    g->addWidget(m_Label13, l, 0);
    g->addWidget(m_TxtObs, l, 1, 1, 3);
    ++l;
    {
        auto* princ = new QHBoxLayout;
        princ->setContentsMargins(0, 0, 0, 0);
        princ->addWidget(m_lblPrincipal, 1);
        princ->addWidget(m_cmdPesqPrinc);
        auto* caixa = new QWidget;
        caixa->setLayout(princ);
        linha({{QStringLiteral("Cad. Principal"), caixa}});
    }
    auto* marcas = new QGridLayout;
    {
        // Eight boxes in rows of four: i = 5, m_chkBloq, goes to row 1, column 1.
        int i = 0;
        for (QCheckBox* c : {m_chkNfe, m_chkNFSE, m_CkBoleto, m_chkcartao, m_chkEquipamento, m_chkBloq,
                             m_chkBolOnLine, m_chkInativo})
            marcas->addWidget(c, i / 4, i % 4), ++i;
    }
    auto* foto = new QVBoxLayout;
    foto->addWidget(new QLabel(QStringLiteral("Foto:")));
    foto->addWidget(m_Image1);
    foto->addWidget(m_cmdFoto);
    foto->addStretch();

    auto* relatorios = new QGroupBox(QStringLiteral("Relatorios"));
    relatorios->setObjectName(QStringLiteral("Relatorios"));
    auto* rel = new QGridLayout(relatorios);
    rel->addWidget(m_btnListagem, 0, 0);
    rel->addWidget(m_btnclicid, 0, 1);
    rel->addWidget(m_SkinButton1, 0, 2);
    rel->addWidget(m_btnentregas, 0, 3);
    rel->addWidget(m_cmdSitemas, 0, 4);
    rel->addWidget(m_cmdMapa, 0, 5);
    rel->addWidget(m_cmdRelExact, 0, 6);
    rel->addWidget(new QLabel(QStringLiteral("Cidade:")), 1, 0);
    rel->addWidget(m_txtcidcli, 1, 1, 1, 2);
    rel->addWidget(m_chkFiltro, 1, 3);
    rel->addWidget(new QLabel(QStringLiteral("Ord.:")), 1, 4);
    rel->addWidget(m_cmbOrdem, 1, 5, 1, 2);

    auto* extras = new QHBoxLayout;
    for (QPushButton* b : {m_cmdcomplemento, m_cmdcontatos, m_cmdtel, m_cmdlocalentrega, m_SkinButton4})
        extras->addWidget(b);
    auto* navegacao = new QVBoxLayout;
    navegacao->addWidget(nomeado(new QLabel(QStringLiteral(" Ant.    Prox.")), "lblNavega"));
    auto* setas = new QHBoxLayout;
    setas->addWidget(m_SkinButton3);
    setas->addWidget(m_SkinButton2);
    navegacao->addLayout(setas);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_BtnNovo, m_btnSalvar, m_btnExcluir, m_BtnExit})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addLayout(navegacao);
    botoes->addWidget(nomeado(new QLabel(QStringLiteral("F3 - Pesq.Clientes Fantasia / F9 - Pesq.Clientes Razão")),
                              "Label24"));

    auto* topo = new QHBoxLayout;
    topo->addLayout(g, 1);
    topo->addLayout(foto);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addLayout(marcas);
    raiz->addLayout(extras);
    raiz->addWidget(relatorios);
    raiz->addLayout(botoes);
    // findChildren sees the buttons only once the layouts hang on the form, since that is when a
    // widget gets its parent, so this loop has to follow the addLayout calls.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    // Tab order of the data-entry fields.
    const QList<QWidget*> ordem = {m_txtCod,   m_txtDTCadcli, m_txtFant,    m_TxtNCli,      m_TxtEnCli,
                                   m_TxtBaCli, m_TxtEstCli,   m_TxtCdCli,   m_TxtCPCli,     m_TxtTFCli,
                                   m_TxtFRECli, m_MskCEL,     m_CMDOPERADORA, m_mskTelResp, m_optfisica,
                                   m_optjuridica, m_TxtCPFCli, m_TxtRGCli,   m_txtRG1,       m_TxtForCNPJ,
                                   m_TxtForIE, m_chkisento,   m_txtIEMU,    m_TxtDTCli,     m_txtEmail,
                                   m_cmbseg,   m_TXTBanco,    m_txtLimite,  m_MskDTV,       m_txtcobfut,
                                   m_txtSenha, m_TxtObs,      m_CkBoleto};
    // setTabOrder links two widgets at a time, so the chain is built in list order, each call
    // starting from the widget the last one ended on. A field added to the form needs its place in
    // ordem.
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    // Focus colours and Enter; the fields the delivery-place mode paints red keep it.
    using core::ComportamentoCampo;
    const QList<QWidget*> comEnter = {m_txtFant,   m_TxtNCli,    m_TxtEnCli,   m_TxtBaCli,    m_TxtEstCli,
                                      m_TxtCdCli,  m_TxtCPCli,   m_TxtTFCli,   m_TxtFRECli,   m_MskCEL,
                                      m_TxtDTCli,  m_txtDTCadcli, m_TxtCPFCli, m_TxtRGCli,    m_txtRG1,
                                      m_TxtForCNPJ, m_TxtForIE,  m_txtIEMU,    m_txtEmail,    m_txtSenha,
                                      m_txtLimite, m_MskDTV,     m_TXTBanco,   m_cmbseg,      m_CMDOPERADORA,
                                      m_optfisica, m_optjuridica, m_chkisento, m_CkBoleto};
    const QList<QWidget*> vermelhos = {m_TxtNCli,  m_TxtEstCli, m_TxtCdCli,  m_TxtBaCli,   m_TxtCPCli,
                                       m_TxtEnCli, m_TxtCPFCli, m_TxtRGCli,  m_txtRG1,     m_TxtForCNPJ,
                                       m_TxtForIE, m_TxtTFCli,  m_TxtFRECli, m_MskCEL,     m_TxtObs};
    // Gives the listed fields the common focus behaviour. Those also in vermelhos keep a red
    // background through focus changes; pintaModoEntrega uses red as the sign of delivery mode,
    // and losing it on focus would undo that.
    for (QWidget* c : comEnter) {
        ComportamentoCampo::Opcoes o;
        o.selecionaTexto = c == m_CMDOPERADORA || qobject_cast<QLineEdit*>(c) != nullptr;
        o.mantemVermelho = vermelhos.contains(c);
        if (c == m_TxtRGCli)
            o.vermelho = m_TxtCPFCli;
        else if (c == m_txtRG1)
            o.vermelho = m_TxtRGCli;
        ComportamentoCampo::aplica(c, o);
    }
    // Enter does not step on from these. m_txtCod loads the customer and m_TxtObs goes to Salvar
    // on Enter, both in eventFilter.
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtCod, m_txtcobfut, m_TxtObs, m_cmbOrdem, m_txtcidcli}) {
        ComportamentoCampo::Opcoes o;
        o.enterAvanca = false;
        o.mantemVermelho = c == m_TxtObs;
        ComportamentoCampo::aplica(c, o);
    }
    // m_txtcidcli hands over its inner line edit, which exists because the combo was made editable
    // above; for a plain combo lineEdit() is null.
    for (QLineEdit* c : {m_txtCod, m_txtFant, m_TxtNCli, m_TxtEnCli, m_TxtBaCli, m_TXTBanco, m_txtcobfut,
                         m_txtcidcli->lineEdit()})
        core::MaiusculasAoDigitar(c);
    // Installed after the field conventions, so these rules see the keys first.
    for (QWidget* c : std::initializer_list<QWidget*> {
             m_txtCod, m_TxtNCli, m_MskCEL, m_txtRG1, m_TxtForIE, m_TxtObs, m_TxtRGCli, m_TxtForCNPJ, m_TxtCPFCli,
             m_TxtDTCli, m_txtDTCadcli, m_txtLimite, m_txtSenha, m_TxtCdCli, m_TxtCPCli, m_TxtTFCli, m_TxtFRECli,
             m_txtIEMU, m_txtcidcli})
        c->installEventFilter(this);

    // Every box that writes a column takes the column's declared width.
    const std::pair<QLineEdit*, const char*> caixas[] = {
        {m_txtFant, "CLINOM"},  {m_TxtNCli, "CLIRAZ"},   {m_TxtEnCli, "CLIEND"},   {m_TxtBaCli, "CLIBAI"},
        {m_txtEmail, "CLIEMAIL"}, {m_TXTBanco, "CLIBANCO"}, {m_txtcobfut, "CLIREAJ"}, {m_TxtObs, "CLIOBS"},
        {m_TxtForIE, "CLIIE"},  {m_TxtDTCli, "CLIDTNASC"}, {m_txtDTCadcli, "CLIDTCAD"},
    };
    for (const auto& [caixa, coluna] : caixas)
        schema::LimitaLargura(caixa, TABELA, QString::fromLatin1(coluna));
    schema::LimitaLargura(m_TxtCdCli, TABELA, QStringLiteral("CLICID"));
    schema::LimitaLargura(m_TxtEstCli, TABELA, QStringLiteral("CLIUF"));
    schema::LimitaLargura(m_cmbseg, TABELA, QStringLiteral("CLISEG"));
    schema::LimitaLargura(m_CMDOPERADORA, TABELA, QStringLiteral("CLIOPERADORA"));
    m_txtCod->setMaxLength(10);
    // The limit and the password are converted before they are written, so the width of their
    // columns would not measure what is typed here.
    m_txtLimite->setMaxLength(20);
    m_txtSenha->setMaxLength(100);

    // textEdited comes from typing and not from setText, so loading a customer or proposing a code
    // does not pass through here. A text that is not an integer, or a lone 0, empties the whole
    // box and not just the last key.
    connect(m_txtCod, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!t.isEmpty() && (!ehNumero(t) || t.trimmed().toLongLong() == 0))
            m_txtCod->clear();
    });
    for (QLineEdit* d : {m_TxtDTCli, m_txtDTCadcli})
        connect(d, &QLineEdit::textEdited, this, [d](const QString& t) {
            // The slash is added when the day or the month is complete: typing 05032024 leaves
            // 05/03/2024. setText does not emit textEdited, so the handler does not call itself.
            if (t.size() == 2 || t.size() == 5) {
                d->setText(t + u'/');
                d->end(false);
            }
        });
    // textChanged also reports text set by code, so the lamp follows a load, the ISENTO box and a
    // cleared field. With false no message appears; that waits until the field is left.
    connect(m_TxtForIE, &QLineEdit::textChanged, this, [this] { validaIE(false); });
    connect(m_TxtEstCli, &QComboBox::textActivated, this, [this] { TxtEstCli_Click(); });
    connect(m_chkisento, &QCheckBox::clicked, this, &FrmCadCli::chkisento_Click);
    connect(m_optfisica, &QRadioButton::clicked, this, &FrmCadCli::tipoPessoa_Click);
    connect(m_optjuridica, &QRadioButton::clicked, this, &FrmCadCli::tipoPessoa_Click);
    connect(m_BtnNovo, &QPushButton::clicked, this, &FrmCadCli::BtnNovo_Click);
    connect(m_btnSalvar, &QPushButton::clicked, this, &FrmCadCli::btnSalvar_Click);
    connect(m_btnExcluir, &QPushButton::clicked, this, &FrmCadCli::btnExcluir_Click);
    connect(m_BtnExit, &QPushButton::clicked, this, &FrmCadCli::BtnExit_Click);
    connect(m_SkinButton3, &QPushButton::clicked, this, &FrmCadCli::SkinButton3_Click);
    connect(m_SkinButton2, &QPushButton::clicked, this, &FrmCadCli::SkinButton2_Click);
    connect(m_cmdcomplemento, &QPushButton::clicked, this, &FrmCadCli::cmdcomplemento_Click);
    connect(m_cmdcontatos, &QPushButton::clicked, this, &FrmCadCli::cmdcontatos_Click);
    connect(m_cmdtel, &QPushButton::clicked, this, &FrmCadCli::cmdtel_Click);
    connect(m_cmdlocalentrega, &QPushButton::clicked, this, &FrmCadCli::cmdlocalentrega_Click);
    connect(m_cmdPesqPrinc, &QPushButton::clicked, this, &FrmCadCli::cmdPesqPrinc_Click);
    connect(m_cmdFoto, &QPushButton::clicked, this, &FrmCadCli::cmdFoto_Click);
    connect(m_btnListagem, &QPushButton::clicked, this, &FrmCadCli::LISTAGEM_CLIENTE);
    connect(m_btnclicid, &QPushButton::clicked, this, &FrmCadCli::btnclicid_Click);
    connect(m_SkinButton1, &QPushButton::clicked, this, &FrmCadCli::SkinButton1_Click);
    connect(m_btnentregas, &QPushButton::clicked, this, &FrmCadCli::btnentregas_Click);
    connect(m_cmdSitemas, &QPushButton::clicked, this, &FrmCadCli::ListaClientesSistemas);
    connect(m_SkinButton4, &QPushButton::clicked, this, &FrmCadCli::SkinButton4_Click);
    connect(m_chkFiltro, &QCheckBox::clicked, this, &FrmCadCli::chkFiltro_Click);
    // The map and the spreadsheet export come with their own routines.
    const std::pair<QPushButton*, const char*> rotinas[] = {
        {m_cmdMapa, "FrmCadCli.cmdMapa"},
        {m_cmdRelExact, "FrmCadCli.cmdRelExact"},
    };
    for (const auto& [botao, rotina] : rotinas) {
        // botao and rotina refer to elements of a local array that is gone when the click comes,
        // so the closure takes its own copies.
        QPushButton* b = botao;
        const QString nome = QString::fromLatin1(rotina);
        connect(b, &QPushButton::clicked, this, [this, b, nome] { core::executaRotina(nome, b->text(), this); });
    }

    for (QPushButton* b : {m_BtnNovo, m_btnSalvar, m_btnExcluir, m_btnclicid, m_btnListagem, m_SkinButton1})
        protege(b, QStringLiteral("CAPTION"));

    m_operadoras = ComboOperadora::aplica(m_CMDOPERADORA);
    // Called last, once the boxes exist. The documents start without mask or text, and with
    // neither person type chosen aplicaTipoPessoa disables both groups of document boxes.
    reiniciaDocumentos();
    aplicaTipoPessoa();
}

void FrmCadCli::carrega()
{
    // Needs the object the constructor stored in m_operadoras. The steps that follow fill the
    // lists and propose a code without loading a customer.
    m_operadoras->preenche();
    CarregaCidadesCliente();
    m_txtLimite->setText(QStringLiteral("00,00"));
    ProximoCodigoCliente();
    CARREGA_SEGMENTO();
    // A button is enabled only by a trimmed "S" in its setting; a blank or other value leaves it
    // disabled.
    const auto habilita = [](QPushButton* b, const char* conf) {
        b->setEnabled(core::LeConfigura(QString::fromLatin1(conf)).trimmed() == QStringLiteral("S"));
    };
    habilita(m_SkinButton4, "CONF_CLIENTE_HABILITA_BOTAO_CADASTRO_DETALHADO");
    habilita(m_cmdlocalentrega, "CONF_CLIENTE_HABILITA_BOTAO_LOCAL_ENTREGA");
    habilita(m_cmdcontatos, "CONF_CLIENTE_HABILITA_BOTAO_CONTATOS");
}

void FrmCadCli::changeEvent(QEvent* ev)
{
    FormularioProtegido::changeEvent(ev);
    // The firm's name goes into the caption on the first activation only.
    if (ev->type() == QEvent::ActivationChange && isActiveWindow() && carregado() && !m_tituloFeito) {
        // Set before the call, so an activation arriving while the title is being changed does not
        // add the name a second time.
        m_tituloFeito = true;
        core::TituloComEmpresa(this);
    }
}

void FrmCadCli::ProximoCodigoCliente()
{
    // MAX over an empty table still returns a row, holding NULL, so the NULL test is what gives
    // the first customer code 1. With codes 1, 2 and 7 the proposal is 8, gaps are not filled, and
    // deleted customers count because their rows remain. It is only a proposal: the code is
    // settled by the save.
    const core::Registros r = cx().consulta(QStringLiteral("SELECT MAX(CLICOD) FROM CLIENTES"));
    m_txtCod->setText(r.eof() || r.campo(0).isNull() ? QStringLiteral("1")
                                                     : QString::number(r.campo(0).toLongLong() + 1));
    m_txtDTCadcli->setText(core::DataAtual());
}

void FrmCadCli::CarregaCidadesCliente()
{
    // The text in the box is saved and put back because clear() drops it. The index goes to -1 in
    // between, as adding the first item selects it and would show that city.
    const QString atual = m_TxtCdCli->currentText();
    m_TxtCdCli->clear();
    core::Registros r = cx().consulta(QStringLiteral("SELECT CID_NOM FROM CIDADES ORDER BY CID_NOM"));
    for (; !r.eof(); r.proximo())
        m_TxtCdCli->addItem(r.texto(0));
    m_TxtCdCli->setCurrentIndex(-1);
    m_TxtCdCli->setEditText(atual);
}

void FrmCadCli::CARREGA_SEGMENTO()
{
    // Unlike the city box, this one ends blank: what was typed before the refill is not put back.
    m_cmbseg->clear();
    core::Registros r = cx().consulta(QStringLiteral("SELECT cseg_desc FROM cad_segmento"));
    for (; !r.eof(); r.proximo())
        m_cmbseg->addItem(r.texto(0));
    m_cmbseg->setCurrentIndex(-1);
    m_cmbseg->setEditText(QString());
}

FiltrosListagemClientes FrmCadCli::filtrosListagem() const
{
    // The segment and the five marks are read from the same boxes that edit a customer, so the
    // customer on the screen also sets the filters of the reports.
    FiltrosListagemClientes f;
    f.cidade = m_txtcidcli->currentText();
    f.ordem = m_cmbOrdem->currentText();
    f.segmento = m_cmbseg->currentText();
    f.cartao = m_chkcartao->isChecked();
    f.boleto = m_CkBoleto->isChecked();
    f.boletoOnLine = m_chkBolOnLine->isChecked();
    f.inativo = m_chkInativo->isChecked();
    f.bloqueado = m_chkBloq->isChecked();
    return f;
}

void FrmCadCli::LISTAGEM_CLIENTE() { RelatorioListagemClientes(this, filtrosListagem()).visualiza(this); }

void FrmCadCli::btnclicid_Click() { RelatorioClientesPorCidade(this, filtrosListagem()).visualiza(this); }

void FrmCadCli::SkinButton1_Click()
{
    reports::Relatorio r = RelatorioPagamentosClientes(this, filtrosListagem());
    // The spreadsheet is offered only when visualiza returns true.
    if (r.visualiza(this))
        OfereceExportacaoPlanilha(this, r);
}

void FrmCadCli::btnentregas_Click()
{
    // The report is optional here, so it is tested before it is shown; without one nothing opens
    // and nothing is exported.
    std::optional<reports::Relatorio> r = RelatorioEntregasClientes(this, filtrosListagem());
    if (r && r->visualiza(this))
        OfereceExportacaoPlanilha(this, *r);
}

void FrmCadCli::ListaClientesSistemas() { RelatorioClientesPorSistema(this, filtrosListagem()).visualiza(this); }

void FrmCadCli::SkinButton4_Click() { RelatorioClienteCompleto(m_txtCod->text()).visualiza(this); }

// The city box lists the register's cities, or with "Filtro" the cities the
// customers have.
void FrmCadCli::preencheCidadesDoFiltro()
{
    m_txtcidcli->clear();
    core::Registros r = m_chkFiltro->isChecked()
        ? cx().consulta(QStringLiteral("SELECT DISTINCT UPPER(CLICID) FROM CLIENTES WHERE CLICID <> ''"))
        : cx().consulta(QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_COD <> '' ORDER BY CID_NOM"));
    for (; !r.eof(); r.proximo())
        m_txtcidcli->addItem(r.texto(0));
    m_txtcidcli->setCurrentIndex(-1);
    m_txtcidcli->setEditText(QString());
}

void FrmCadCli::txtcidcli_GotFocus()
{
    // Filled at the first entry and then kept. A change of "Filtro" changes the source while the
    // list is not empty, so chkFiltro_Click refills it without this test.
    if (m_txtcidcli->count() == 0)
        preencheCidadesDoFiltro();
}

void FrmCadCli::chkFiltro_Click() { preencheCidadesDoFiltro(); }

void FrmCadCli::reiniciaDocumentos()
{
    // Leaves the five boxes reading as empty text, not as a blank mask. Their masks come back on
    // entry or when a customer is loaded.
    semMascara(m_TxtCPCli);
    semMascara(m_TxtCPFCli);
    semMascara(m_TxtRGCli);
    semMascara(m_TxtForCNPJ);
    semMascara(m_txtIEMU);
}

// Empties the boxes and proposes the next code. It leaves m_cliente, m_codigoCarregado and
// m_carregada alone; the proposed code is one above the highest stored, so it does not match the
// loaded customer and CADASTRA_clientes inserts. Callers that need the loaded state gone reset it
// themselves.
void FrmCadCli::LimpaCli()
{
    for (QCheckBox* c : {m_chkNfe, m_chkNFSE, m_CkBoleto, m_chkBloq, m_chkInativo, m_chkBolOnLine, m_chkcartao,
                         m_chkEquipamento})
        c->setChecked(false);
    m_MskDTV->setText(QStringLiteral("0"));
    for (QLineEdit* c : {m_txtCod, m_txtFant, m_TxtNCli, m_TxtDTCli, m_TxtEnCli, m_TxtBaCli, m_TxtForIE, m_TxtObs,
                         m_txtEmail, m_txtSenha, m_TXTBanco, m_txtcobfut, m_txtRG1})
        c->clear();
    m_TxtCdCli->setEditText(QString());
    m_TxtEstCli->setCurrentIndex(-1);
    m_TxtEstCli->setEditText(QString());
    m_cmbseg->setEditText(QString());
    m_CMDOPERADORA->setEditText(QString());
    m_lblPrincipal->clear();
    m_txtLimite->setText(QStringLiteral("00,00"));
    reiniciaMascara(m_MskCEL, MASC_CEL);
    reiniciaMascara(m_TxtTFCli, MASC_TEL);
    reiniciaMascara(m_TxtFRECli, MASC_TEL);
    reiniciaDocumentos();
    m_foto.clear();
    m_Image1->clear();
    m_txtCod->setFocus();
    // Has to follow the clearing above, which also emptied the code box; run earlier, the proposal
    // would be lost.
    ProximoCodigoCliente();
}

// The mask is set first so that the text is tested against it. The result tells whether the box
// kept its mask; either way the stored text stays visible.
bool FrmCadCli::textoNaMascara(core::MascaraEdit* caixa, const QString& mascara, const QString& texto)
{
    caixa->setMask(mascara);
    try {
        caixa->setText(texto);
        return true;
    } catch (const core::Erro&) {
        // A stored text the mask cannot take is shown as it is.
        caixa->setMask(QString());
        caixa->setText(texto);
        return false;
    }
}

// Loads the customer whose code is in the box; a text that is not an integer changes nothing. A
// code without a row clears the form but keeps that code for a new customer, and a deleted
// customer the user does not want back leaves a cleared form with the next code proposed.
void FrmCadCli::MOSTRA_clientes()
{
    const auto numero = core::InteiroDigitado(m_txtCod->text());
    if (!numero)
        return;
    const QString codigo = QString::number(*numero);
    try {
        core::Registros r = cx().consulta(QStringLiteral("SELECT * FROM CLIENTES WHERE CLICOD = ?"), {*numero});
        if (r.eof()) {
            // Without this reset the customer shown before would still count as loaded, and
            // Excluir or a save could act on it.
            m_cliente = false;
            m_codigoCarregado.clear();
            m_carregada = {};
            LimpaCli();
            // LimpaCli has just put the next free code in the box; the typed one is restored so
            // that the customer can be registered under it.
            m_txtCod->setText(codigo);
            return;
        }
        if (r.texto(QStringLiteral("CLISTATUS")) == QStringLiteral("I")
            && !platform::perguntaSimNao(this,
                                         QStringLiteral("Este cliente foi excluido.\r\nDeseja reativar novamente?"),
                                         QStringLiteral("Atenção aviso de cliente inativo"))) {
            LimpaCli();
            return;
        }
        m_cliente = true;
        m_codigoCarregado = codigo;
        // Taken from the same SELECT and in the stored form, before the upper case, masks and date
        // layouts below, because the edit's check compares with the row and not with the screen.
        m_carregada = core::ValoresDaLinha(r, colunasEditadas());
        const auto t = [&](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
        m_txtCod->setText(codigo);
        m_txtFant->setText(t("CLINOM").toUpper());
        m_TxtNCli->setText(t("CLIRAZ").toUpper());
        m_TxtEnCli->setText(t("CLIEND").toUpper());
        m_TxtBaCli->setText(t("CLIBAI").toUpper());
        m_TxtEstCli->setEditText(t("CLIUF").toUpper());
        m_TxtCdCli->setEditText(t("CLICID").toUpper());
        m_txtcobfut->setText(t("CLIREAJ").toUpper());
        m_TxtObs->setText(t("CLIOBS").toUpper());
        // Only the digits count, and a short code is padded on the left: 1234567 becomes 01234567
        // and shows as 01.234.567.
        const QString cep = core::Digitos(t("CLICEP"));
        if (cep.isEmpty())
            reiniciaMascara(m_TxtCPCli, MASC_CEP);
        else
            textoNaMascara(m_TxtCPCli, MASC_CEP, arroba(cep.rightJustified(8, u'0'), QStringLiteral("@@.@@@.@@@")));
        m_txtDTCadcli->setText(dataParaTela(t("CLIDTCAD")));
        m_TxtDTCli->setText(dataParaTela(t("CLIDTNASC")));

        // The document boxes are blanked before a value is set, so one this customer lacks does
        // not go on showing the previous customer's.
        reiniciaMascara(m_TxtRGCli, MASC_RG);
        m_txtRG1->clear();
        reiniciaMascara(m_TxtCPFCli, MASC_CPF);
        reiniciaMascara(m_TxtForCNPJ, MASC_CNPJ);
        m_TxtForIE->clear();
        reiniciaMascara(m_txtIEMU, MASC_IM);
        // CLIRG holds both RG boxes run together: "12.345.678-9" is split into the first eleven
        // characters, "12.345.678-", and the last one, "9". A text of eleven characters or fewer
        // has no check digit, and that box stays empty.
        const QString rg = t("CLIRG");
        if (!rg.isEmpty()) {
            textoNaMascara(m_TxtRGCli, MASC_RG, rg.left(11));
            const QString verificador = rg.right(1);
            m_txtRG1->setText(verificador == QStringLiteral("-") || rg.size() <= 11 ? QString() : verificador);
        }
        if (!t("CLICPF").isEmpty())
            textoNaMascara(m_TxtCPFCli, MASC_CPF, t("CLICPF"));
        if (!t("CLICNPJ").isEmpty())
            textoNaMascara(m_TxtForCNPJ, MASC_CNPJ, t("CLICNPJ"));
        if (!t("CLIIE").isEmpty())
            m_TxtForIE->setText(t("CLIIE"));
        if (!t("CLIIM").isEmpty())
            textoNaMascara(m_txtIEMU, MASC_IM, t("CLIIM"));

        const std::pair<QCheckBox*, const char*> marcas[] = {
            {m_CkBoleto, "CLIBOLETO"}, {m_chkcartao, "CLICARTAO"}, {m_chkNfe, "CLINFE"}, {m_chkNFSE, "CLINFSE"},
            {m_chkEquipamento, "CLIEQUIPAMENTO"}, {m_chkBloq, "CLIBLQD"}, {m_chkBolOnLine, "CLIBOLONLINE"},
            {m_chkInativo, "CLIINAT"},
        };
        // Only an exact "S" ticks a box; NULL, "N" or anything else clears it, so no mark survives
        // from the customer before.
        for (const auto& [marca, coluna] : marcas)
            marca->setChecked(t(coluna) == QStringLiteral("S"));

        // The person type is worked out from the documents, the CPF first, and not read from
        // CLITIPO. A box counts as filled when it is neither empty nor the blank mask. With
        // neither document no type is chosen, and aplicaTipoPessoa then disables both groups.
        if (m_TxtCPFCli->text() != VAZIO_CPF && !m_TxtCPFCli->text().isEmpty())
            m_optfisica->setChecked(true);
        else if (m_TxtForCNPJ->text() != VAZIO_CNPJ && !m_TxtForCNPJ->text().isEmpty())
            m_optjuridica->setChecked(true);
        else
            marcaSemEscolha(m_optfisica, m_optjuridica);
        aplicaTipoPessoa();

        m_CMDOPERADORA->setEditText(t("CLIOPERADORA"));
        // A number stored as bare digits is padded to ten and laid out: 1133334444 becomes
        // (11)3333-4444, and 33334444 becomes (00)3333-4444. A text with punctuation is tried
        // under the mask as it stands.
        const auto telefone = [&](core::MascaraEdit* caixa, const QString& valor) {
            if (valor.isEmpty())
                return reiniciaMascara(caixa, MASC_TEL);
            if (core::Digitos(valor) == valor)
                return void(textoNaMascara(caixa, MASC_TEL, arroba(valor.rightJustified(10, u'0'),
                                                                   QStringLiteral("(@@)@@@@-@@@@"))));
            textoNaMascara(caixa, MASC_TEL, valor);
        };
        telefone(m_TxtFRECli, t("CLITELREF"));
        telefone(m_TxtTFCli, t("CLITEL"));
        // Not padded, unlike the other telephones: the places a short number lacks show as '_' on
        // the left.
        const QString resp = core::Digitos(t("CLITEL_RESPONSAVEL"));
        if (resp.isEmpty())
            reiniciaMascara(m_mskTelResp, MASC_RESP);
        else
            textoNaMascara(m_mskTelResp, MASC_RESP, arroba(resp, QStringLiteral("(@@)@@@@@-@@@@")));
        m_txtEmail->setText(t("CLIEMAIL"));
        m_cmbseg->setEditText(t("CLISEG"));
        m_TXTBanco->setText(t("CLIBANCO"));
        m_txtLimite->setText(core::FormataNumero(t("CLILIMITE").isEmpty() ? QStringLiteral("0") : t("CLILIMITE"), 2));
        m_MskDTV->setText(t("CLIDTVC").isEmpty() ? QStringLiteral("0") : t("CLIDTVC"));
        textoNaMascara(m_MskCEL, MASC_CEL, core::CelularParaExibir(t("CLITELTRAB")));

        // Shown as "code - name", and the save takes back what stands before the first '-'. The
        // code must therefore come first, while dashes in the name do no harm: "12 - CASA-SUL"
        // gives 12.
        const QString principal = t("CLICADPRINCIPAL").trimmed();
        m_lblPrincipal->clear();
        if (!principal.isEmpty()) {
            const auto p = core::InteiroDigitado(principal);
            const QString nome = p ? core::ExecutaConsultaValor(
                                         QStringLiteral("SELECT CLINOM FROM CLIENTES WHERE CLICOD = ?"), {*p})
                                   : QString();
            m_lblPrincipal->setText(principal + QStringLiteral(" - ") + nome);
        }
        // The stored password is not shown. Left empty, the box tells CADASTRA_clientes to keep
        // CLISENHA as it is.
        m_txtSenha->clear();

        // Carries out the reactivation accepted above, and runs for customers already active too.
        // CLISTATUS is not among colunasEditadas, so this change does not make the row differ from
        // m_carregada.
        cx().executa(QStringLiteral("UPDATE CLIENTES SET CLISTATUS = 'A' WHERE CLICOD = ?"), {*numero});

        m_Image1->clear();
        m_foto.clear();
        // Backslashes are stored as "()", and '/' is put in their place, which Qt accepts on
        // Windows: C:()fotos()a.jpg opens as C:/fotos/a.jpg.
        const QString foto = t("CLIFOTO").replace(QStringLiteral("()"), QStringLiteral("/"));
        if (!foto.isEmpty() && QFileInfo(foto).isFile()) {
            QPixmap imagem(foto);
            if (!imagem.isNull())
                m_Image1->setPixmap(imagem);
            m_foto = foto;
        }
    } catch (const core::Erro&) {
        // A failed load ends here; the fields filled so far stay.
    }
}

void FrmCadCli::mostraFoto(const QString& caminho)
{
    m_Image1->clear();
    QPixmap imagem(caminho);
    if (!imagem.isNull())
        m_Image1->setPixmap(imagem);
    // The path is kept even when the picture could not be read; the next save writes it to
    // CLIFOTO.
    m_foto = caminho;
}

void FrmCadCli::BtnNovo_Click() { LimpaCli(); }

// Runs the checks of a save in order and stops at the first that fails. A CNPJ found under another
// customer and an invalid CPF can be overruled by the user; a missing code, name, state, city or
// district cannot.
bool FrmCadCli::verificacoesDeGravacao()
{
    const auto falha = [this](const QString& texto) {
        platform::aviso(this, texto, Icon::Critical, atencao());
        return false;
    };
    const QString codigo = m_txtCod->text().trimmed();
    const auto numero = core::InteiroDigitado(codigo);
    // A new customer (no row has the code, an empty one included) billed
    // monthly is billed by slip, online.
    if (!numero || cx().consulta(QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICOD = ?"), {*numero}).eof()) {
        // le returns nothing for a text it cannot read, so both boxes must hold a number other
        // than zero. A limit of 150,00 with day 10 ticks the two boxes; a limit of 00,00 does not.
        const auto limite = core::Decimal::le(m_txtLimite->text().trimmed());
        const auto dia = core::Decimal::le(m_MskDTV->text().trimmed());
        if (limite && !limite->ehZero() && dia && !dia->ehZero()) {
            m_chkBolOnLine->setChecked(true);
            m_CkBoleto->setChecked(true);
        }
    }
    if (codigo.isEmpty())
        return falha(QStringLiteral("Falta código do Cliente"));
    // Skipped without digits, since customers with a blank CNPJ would otherwise match each other.
    // The text is compared with its punctuation, the form in which CADASTRA_clientes stores it,
    // and a customer's own row does not count as a duplicate.
    if (!core::Digitos(m_TxtForCNPJ->text()).isEmpty()) {
        const core::Registros r = cx().consulta(
            QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICNPJ = ? LIMIT 1"), {m_TxtForCNPJ->text()});
        if (!r.eof() && r.texto(0) != codigo
            && !platform::perguntaSimNao(
                this, QStringLiteral("CNPJ ou CGC pertence a outro cadastro.\r\n Deseja continuar mesmo assim?"),
                QStringLiteral("Erro duplicidade de CNPJ"), Button::No, Icon::Critical))
            return false;
    }
    if (m_optfisica->isChecked() && !core::ValidaCpf(digitosCpf(m_TxtCPFCli->text()))
        && !platform::perguntaSimNao(this, QStringLiteral("Número de CPF não é válido\r\nDeseja salvar mesmo assim?"),
                                     QStringLiteral("Atenção erro!"), Button::No, Icon::Critical))
        return false;
    if (m_TxtNCli->text().trimmed().isEmpty())
        return falha(QStringLiteral("Falta RAZÃO SOCIAL do cliente"));
    if (m_txtFant->text().trimmed().isEmpty())
        return falha(QStringLiteral("Falta NOME FANTASIA do Cliente"));
    if (m_TxtEstCli->currentText().trimmed().isEmpty())
        return falha(QStringLiteral("Falta UF do Cliente"));
    if (m_TxtCdCli->currentText().trimmed().isEmpty())
        return falha(QStringLiteral("Falta CIDADE do Cliente"));
    if (m_TxtBaCli->text().trimmed().isEmpty())
        return falha(QStringLiteral("Falta BAIRRO do Cliente"));
    return true;
}

void FrmCadCli::btnSalvar_Click()
{
    // Tested first: in this mode the boxes hold a delivery address, which must not go through the
    // customer checks or be written to CLIENTES.
    if (m_modoEntrega)
        return gravaLocalEntrega();
    if (!verificacoesDeGravacao())
        return;
    // Blanks the documents of the person type not chosen, so they are not stored beside those of
    // the chosen one. It comes after the checks, so a refused save leaves what was typed.
    if (m_optjuridica->isChecked()) {
        reiniciaMascara(m_TxtCPFCli, MASC_CPF);
        reiniciaMascara(m_TxtRGCli, MASC_RG);
        m_txtRG1->clear();
    } else if (m_optfisica->isChecked()) {
        reiniciaMascara(m_TxtForCNPJ, MASC_CNPJ);
        m_TxtForIE->clear();
    }
    CADASTRA_clientes();
}

// Writes the customer as an update or an insert and registers the contact in the phone book, in
// one transaction. The questions are asked before the transaction opens, so no lock is held while
// the user decides.
void FrmCadCli::CADASTRA_clientes()
{
    const QString codigo = m_txtCod->text().trimmed();
    if (!ehNumero(codigo))
        return;
    // Dates the server could not read back are refused before anything is asked.
    for (const auto& [caixa, rotulo] : {std::pair<QLineEdit*, QString> {m_txtDTCadcli, QStringLiteral("Dt. Cadastro")},
                                        std::pair<QLineEdit*, QString> {m_TxtDTCli, m_Label4->text()}}) {
        // A blank date is accepted. The check matters for the date of birth, which is parsed and
        // turned round below: an unreadable one would be stored as an empty text.
        if (!caixa->text().trimmed().isEmpty() && !dataValida(caixa->text())) {
            platform::aviso(this, rotulo + QStringLiteral(": Data Invalida, Verifique"), Icon::Critical, atencao());
            caixa->setFocus();
            return;
        }
    }
    // A code changed since the load makes this a new customer, even with m_cliente set. Going
    // through a number brings the typed text to the form m_codigoCarregado has: 007 becomes 7.
    const bool edicao = m_cliente && m_codigoCarregado == QString::number(codigo.toLongLong());

    const QString senha = m_txtSenha->text();
    // Adds the columns to core's shared list without emptying it, which the two callers do first;
    // the insert also puts CLICOD in before calling. novo matters only to the password.
    const auto campos = [&, this](bool novo) {
        const auto v = [](const char* coluna, const QString& valor, const QString& rotulo) {
            core::AdicionaCampoValor(QString::fromLatin1(coluna), valor, rotulo);
        };
        v("CLIRAZ", m_TxtNCli->text(), QStringLiteral("Razão Social"));
        v("CLINOM", m_txtFant->text().trimmed(), QStringLiteral("Nome Fantasia"));
        v("CLIEND", m_TxtEnCli->text().trimmed(), QStringLiteral("Endereço"));
        v("CLIBAI", m_TxtBaCli->text().trimmed(), QStringLiteral("Bairro"));
        const QString cidade = m_TxtCdCli->currentText().trimmed();
        const QString uf = m_TxtEstCli->currentText().trimmed();
        v("CLICID", cidade, QStringLiteral("Cidade"));
        v("CLIUF", uf, QStringLiteral("UF"));
        v("CLICEP", m_TxtCPCli->text().trimmed(), QStringLiteral("CEP"));
        v("CLITEL", m_TxtTFCli->text().trimmed(), QStringLiteral("Telefone"));
        // The two boxes are joined without a separator, since the first already ends in the dash;
        // MOSTRA_clientes splits them again after eleven characters.
        v("CLIRG", m_TxtRGCli->text().trimmed() + m_txtRG1->text().trimmed(), QStringLiteral("RG nº"));
        v("CLICPF", m_TxtCPFCli->text().trimmed(), QStringLiteral("CPF"));
        v("CLIDTCAD", m_txtDTCadcli->text().trimmed(), QStringLiteral("Dt. Cadastro"));
        v("CLITELREF", m_TxtFRECli->text().trimmed(), QStringLiteral("Telefone Fax"));
        v("CLICNPJ", m_TxtForCNPJ->text().trimmed(), QStringLiteral("CNPJ"));
        v("CLIIE", m_TxtForIE->text().trimmed(), QStringLiteral("Inscrição Estadual"));
        v("CLIIM", m_txtIEMU->text().trimmed(), QStringLiteral("Inscrição Municipal"));
        v("CLIOBS", m_TxtObs->text().trimmed(), QStringLiteral("Observação"));
        v("CLIEMAIL", m_txtEmail->text().trimmed(), QStringLiteral("Email"));
        v("CLISEG", m_cmbseg->currentText().trimmed(), QStringLiteral("Segmento"));
        v("CLIBANCO", m_TXTBanco->text().trimmed(), QStringLiteral("Descrição Banco"));
        v("CLILIMITE", core::ValorParaSql(core::FormataNumero(m_txtLimite->text(), 2)),
          QStringLiteral("Limite Compra"));
        // The due day is stored as a whole number: "10,00" is cut at the comma and becomes 10,
        // thousands dots are removed, and a text that is still no number is stored as 0.
        QString dia = m_MskDTV->text().trimmed();
        dia = dia.section(u',', 0, 0).remove(u'.');
        const auto diaNumero = core::Decimal::le(dia);
        v("CLIDTVC", diaNumero ? QString::number(diaNumero->paraInteiro()) : QStringLiteral("0"),
          QStringLiteral("Vencto."));
        // Stored with the year first, 05/03/1980 as 1980/03/05, while CLIDTCAD keeps the layout of
        // the screen; dataParaTela reads both. The date has been checked above, so parsing does
        // not fail here.
        const QString nasc = m_TxtDTCli->text().trimmed();
        v("CLIDTNASC",
          nasc.isEmpty() ? QString()
                         : QDate::fromString(nasc, QStringLiteral("dd/MM/yyyy")).toString(QStringLiteral("yyyy/MM/dd")),
          m_Label4->text());
        v("CLISTATUS", QStringLiteral("A"), {});
        v("CLIREAJ", m_txtcobfut->text(), QStringLiteral("Cobrança Futuras/Utilmos Reajustes"));
        v("CLITELTRAB", m_MskCEL->text(), QStringLiteral("Celular"));
        v("CLIOPERADORA", m_CMDOPERADORA->currentText(), QStringLiteral("Operadora"));
        // replace changes the string it is called on, so it works on a copy; otherwise m_foto
        // would lose its real path and a save repeated after a failure would start from the stored
        // form.
        v("CLIFOTO", QString(m_foto).replace(u'\\', QStringLiteral("()")), QStringLiteral("Foto"));
        // Three cases: a typed password is stored, a new customer without one gets the default,
        // and an edit with the box empty leaves the column out of the update, so the stored
        // password stays.
        if (!senha.isEmpty())
            v("CLISENHA", core::RegistroSenha(senha), QStringLiteral("Senha"));
        else if (novo)
            v("CLISENHA", core::RegistroSenha(SenhaPadraoCliente()), QStringLiteral("Senha"));
        v("CLIBOLETO", sn(m_CkBoleto), {});
        v("CLICARTAO", sn(m_chkcartao), {});
        v("CLINFE", sn(m_chkNfe), {});
        v("CLINFSE", sn(m_chkNFSE), {});
        v("CLIEQUIPAMENTO", sn(m_chkEquipamento), {});
        v("CLITEL_RESPONSAVEL", m_mskTelResp->text(), QStringLiteral("WhatsApp - Notif"));
        v("CLIBLQD", sn(m_chkBloq), {});
        v("CLIBOLONLINE", sn(m_chkBolOnLine), {});
        v("CLIINAT", sn(m_chkInativo), {});
        const QString principal = m_lblPrincipal->text();
        v("CLICADPRINCIPAL", principal.isEmpty() ? QString() : principal.section(u'-', 0, 0).trimmed(),
          QStringLiteral("Cad. Principal"));
        // With no type chosen the column is left out, so an update keeps the type already stored.
        if (m_optfisica->isChecked())
            v("CLITIPO", QStringLiteral("F"), {});
        else if (m_optjuridica->isChecked())
            v("CLITIPO", QStringLiteral("J"), {});
        // Looked up by state and city together, since a name can occur in more than one state. The
        // query runs while the shared list is half filled, so ExecutaConsultaValor must leave that
        // list alone.
        v("CLICID_COD",
          core::ExecutaConsultaValor(QStringLiteral("SELECT CID_COD FROM CIDADES WHERE CID_EST = ? AND CID_NOM = ?"),
                                     {uf, cidade}),
          {});
        core::AdicionaCampoExpressao(QStringLiteral("CLIDTALT"), QStringLiteral("?"),
                                     {platform::agora().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    };

    // A refusal does not end the method. The customer row is then left unwritten, but the contact
    // is still registered and the form is cleared as after a save.
    const bool grava =
        edicao ? platform::perguntaSimNao(this, QStringLiteral("Deseja salvar as alterações feitas ?"),
                                          QStringLiteral("Aviso de Ateração de Cadastro."), Button::No,
                                          Icon::Information)
               : platform::perguntaSimNao(this, QStringLiteral("Deseja salvar esse cadastro ?"),
                                          QStringLiteral("Aviso de Novo Cadastro."), Button::No, Icon::Information);

    // Filled by position, so the order of the boxes must follow the members of ContatoAgenda.
    const ContatoAgenda contato {m_txtFant->text(),        m_TxtTFCli->text(), m_TxtFRECli->text(),
                                 m_MskCEL->text(),         m_TxtCdCli->currentText(), m_TxtEnCli->text()};
    QString gravado = codigo;
    const bool ok = core::ExecutaGravacao(this, [&] {
        // The customer, the name copied into CHAMADOS and the phone book entry are committed
        // together, so none of them is stored without the others.
        core::Transacao t(cx());
        if (grava && edicao) {
            core::GravaEdicao(cx(), TABELA, m_carregada, QStringLiteral("CLICOD = ?"), {codigo}, [&] {
                core::LimpaCamposValores();
                campos(false);
                core::ExecutaUpdate(TABELA, QStringLiteral("CLICOD = ?"), {codigo});
                // CHAMADOS holds its own copy of the customer's name; without this the calls would
                // go on showing the old one after a change.
                cx().executa(QStringLiteral("UPDATE CHAMADOS SET CH_NOMECLIENTE = ? WHERE CH_CODIGOCLIENTE = ?"),
                             {m_txtFant->text().trimmed(), codigo});
            });
        } else if (grava) {
            // only the row needs the new code: no table lock, the typed code
            // kept while no row holds it and no other workstation is saving it
            gravado = core::InsereComCodigoProposto(
                cx(), TABELA, QStringLiteral("CLICOD"), codigo,
                [&](const QString& novo) {
                    // Receives the code to insert under, which need not be the typed one. The list
                    // is emptied here, inside the function, so that a repeated call would not add
                    // the columns twice.
                    core::LimpaCamposValores();
                    core::AdicionaCampoValor(QStringLiteral("CLICOD"), novo);
                    campos(true);
                    core::ExecutaInsert(TABELA);
                });
        }
        RegistraAgenda(cx(), OrigemContato::Cliente, contato);
        t.commit();
    });
    // Runs after a failure too, when the list may be partly filled; the boxes keep what was typed,
    // so the user can try again.
    core::LimpaCamposValores();
    if (!ok)
        return;
    m_txtFant->setText(NomeAgendaCliente(m_txtFant->text()));
    if (grava && !edicao)
        AvisaCodigoTrocado(this, codigo, gravado);
    // Uses gravado because a new customer may have been stored under another code than the one
    // typed, and comes after the commit, so the row is there to be found.
    AtualizaLatitudeLongitudeCliente(gravado);
    LimpaCli();
}

void FrmCadCli::btnExcluir_Click()
{
    // Only the customer this form loaded, and only while its code is shown.
    if (!m_cliente || m_codigoCarregado.isEmpty()
        || core::InteiroDigitado(m_txtCod->text()) != m_codigoCarregado.toLongLong())
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir este Cliente?"),
                                  QStringLiteral("Atenção!... Aviso de Sistema")))
        return;
    const QString codigo = m_codigoCarregado;
    // The row stays and only its status becomes 'I', the value on which MOSTRA_clientes and navega
    // ask whether to bring the customer back.
    if (!core::ExecutaGravacao(this, [&] {
            cx().executa(QStringLiteral("UPDATE CLIENTES SET CLISTATUS = 'I' WHERE CLICOD = ?"), {codigo});
        }))
        return;
    LimpaCli();
}

// In delivery mode this ends the mode and keeps the form open; only outside it does the question
// lead to closing. Escape comes through here as well.
void FrmCadCli::BtnExit_Click()
{
    if (m_modoEntrega)
        return saiModoEntrega();
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente sair deste formulário?"),
                                 QStringLiteral("Atenção...!")))
        close();
}

// The code has to be in the box before MOSTRA_clientes, which takes no argument and reads it from
// there.
void FrmCadCli::carregaEncontrado(const QString& codigo, const QString& operadora)
{
    m_CMDOPERADORA->setEditText(operadora);
    m_txtCod->setText(codigo);
    MOSTRA_clientes();
    m_txtFant->setFocus();
}

// Goes to the neighbouring customer. A deleted one is offered for reactivation, and a refusal
// moves the search on in the same direction until a customer is accepted or the form is cleared.
void FrmCadCli::navega(bool frente)
{
    const auto reativa = [this] {
        return platform::perguntaSimNao(this, QStringLiteral("Este cliente foi excluido.\r\nDeseja reativa-lo?"),
                                        QStringLiteral("Atenção, cliente inativo"));
    };
    const auto atual = core::InteiroDigitado(m_txtCod->text());
    const QString colunas = QStringLiteral("SELECT CLICOD, CLISTATUS, CLIOPERADORA FROM CLIENTES ");
    if (frente) {
        // Looks for the next higher code that exists, so gaps are passed over. Without a usable
        // code in the box it goes to the highest customer instead.
        core::Registros r =
            atual && *atual > 0
                ? cx().consulta(colunas + QStringLiteral("WHERE CLICOD > ? ORDER BY CLICOD LIMIT 1"), {*atual})
                : cx().consulta(colunas + QStringLiteral("ORDER BY CLICOD DESC LIMIT 1"));
        if (r.eof())
            return LimpaCli();
        // After a refusal one code is tried and no gap is passed: if 7 is deleted and refused and
        // the next customer is 9, the search asks for 8, finds nothing and clears the form.
        for (;;) {
            if (r.texto(1) != QStringLiteral("I") || reativa())
                return carregaEncontrado(r.texto(0), r.texto(2));
            // Skipped: the next code only.
            r = cx().consulta(colunas + QStringLiteral("WHERE CLICOD = ?"), {r.campo(0).toLongLong() + 1});
            if (r.eof()) {
                LimpaCli();
                // LimpaCli leaves this flag alone. Cleared here, it keeps Excluir from acting on
                // the customer loaded before.
                m_cliente = false;
                return;
            }
        }
    }
    // From code 12 the search starts at 11; from code 1, or without a usable code, it starts at 1.
    qlonglong candidato = atual && *atual > 1 ? *atual - 1 : 1;
    bool pulou = false;
    for (;;) {
        // The customer at or below the candidate, else the lowest one (one statement).
        const core::Registros r = cx().consulta(
            QStringLiteral("(") + colunas
                + QStringLiteral("WHERE CLICOD <= ? ORDER BY CLICOD DESC LIMIT 1) UNION ALL (") + colunas
                + QStringLiteral("ORDER BY CLICOD LIMIT 1)"),
            {candidato});
        // With customers 5 and 8 and a candidate of 4, the first half of the query is empty and
        // the row is 5, above the candidate. Before a refusal that is accepted as the lowest
        // customer. After one it would lead back to a customer just refused, so the form is
        // cleared instead.
        const bool abaixo = !r.eof() && r.campo(0).toLongLong() <= candidato;
        if (r.eof() || (pulou && !abaixo)) {
            LimpaCli();
            m_cliente = false;
            return;
        }
        if (r.texto(1) != QStringLiteral("I") || reativa())
            return carregaEncontrado(r.texto(0), r.texto(2));
        // The candidate drops below the row just refused, so the search always moves down and ends
        // at the latest below 1.
        candidato = r.campo(0).toLongLong() - 1;
        pulou = true;
        if (candidato < 1) {
            LimpaCli();
            m_cliente = false;
            return;
        }
    }
}

void FrmCadCli::SkinButton3_Click() { navega(false); }
void FrmCadCli::SkinButton2_Click() { navega(true); }

void FrmCadCli::cmdcomplemento_Click()
{
    if (m_txtCod->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("Falta selecionar o cliente."), Icon::Information, atencao());
        return;
    }
    // The values are copied from the boxes as they stand, edits not yet saved included. The
    // callback gives them to the form once it exists, and the cast skips a form of another class.
    const ClienteComplemento cliente {m_txtCod->text().trimmed(), m_txtFant->text(), m_TxtNCli->text(),
                                      m_TxtForCNPJ->text()};
    core::abreFormularioProtegidoCom(QStringLiteral("FrmCadCliComplemento"),
                                     QStringLiteral("Cadastro de Dados Adicionais Do Cliente"), this,
                                     [&](QDialog* form) {
                                         if (auto* c = qobject_cast<FrmCadCliComplemento*>(form))
                                             c->defineCliente(cliente);
                                     });
}

void FrmCadCli::cmdcontatos_Click()
{
    const QString codigo = m_txtCod->text().trimmed();
    if (codigo.isEmpty()) {
        platform::aviso(this, QStringLiteral("Selecione um cliente"), Icon::Critical, atencao());
        return;
    }
    const auto numero = core::InteiroDigitado(codigo);
    // Stays without rows when the code is no integer, so a malformed code and an unknown one reach
    // the same message through eof().
    core::Registros r;
    if (numero)
        r = cx().consulta(QStringLiteral("SELECT CLIRAZ FROM CLIENTES WHERE CLICOD = ? AND CLISTATUS = 'A'"),
                          {*numero});
    if (r.eof()) {
        platform::aviso(this, QStringLiteral("Cliente não encontrado ou excluido"), Icon::Critical, atencao());
        return;
    }
    const QString titulo = QStringLiteral("CONTATOS DO CLIENTE '") + r.texto(0) + QStringLiteral("'");
    // The dialog has this form as its parent, but the pointer destroys it on return; otherwise
    // each opening would leave one more dialog alive until the customer form goes.
    std::unique_ptr<QDialog> form(core::criaFormulario(QStringLiteral("frmcontatosclientes"), titulo, this));
    // A dynamic property passes the code without this code knowing the dialog's class. It is set
    // before the dialog runs, so it is there from the start.
    form->setProperty("cliente", codigo);
    form->setWindowTitle(titulo);
    platform::interaction().runModal(form.get());
}

void FrmCadCli::cmdtel_Click()
{
    // A row in CLIENTES is required, so the code merely proposed for a new customer is turned
    // away: there is nothing yet to attach telephones to.
    const auto numero = core::InteiroDigitado(m_txtCod->text());
    if (!numero
        || cx().consulta(QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICOD = ?"), {*numero}).eof()) {
        platform::aviso(this, QStringLiteral("Cliente não cadastrado, impossivel acessar telefones"), Icon::Critical,
                        atencao());
        return;
    }
    FrmTelAdicional telefones(this);
    telefones.defineCliente(QString::number(*numero));
    telefones.abreSemPortao();
    platform::interaction().runModal(&telefones);
}

// A customer chosen in the search replaces the link. Without a choice nothing happens if the label
// was empty; otherwise the user is asked whether to clear it. The label is all this changes, and
// the save writes the code found in it.
void FrmCadCli::cmdPesqPrinc_Click()
{
    const QString antes = m_lblPrincipal->text();
    const QString escolhido = core::PesquisaClienteFantasia(false);
    const auto numero = core::InteiroDigitado(escolhido);
    if (numero) {
        m_lblPrincipal->setText(
            escolhido.trimmed() + QStringLiteral(" - ")
            + core::ExecutaConsultaValor(QStringLiteral("SELECT CLINOM FROM CLIENTES WHERE CLICOD = ?"), {*numero}));
        return;
    }
    if (antes.isEmpty())
        return;
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja limpar o cadastro principal ?"), atencao()))
        m_lblPrincipal->clear();
    else
        m_lblPrincipal->setText(antes);
}

void FrmCadCli::cmdFoto_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja buscar uma foto ?"), atencao())) {
        platform::FileRequest pedido;
        pedido.mode = platform::FileRequest::Mode::Open;
        pedido.filter = QStringLiteral("Imagens (*.jpg *.bmp)");
        const auto arquivo = platform::interaction().chooseFile(this, pedido);
        if (arquivo && !arquivo->isEmpty()) {
            // The filter of the dialog does not stop a name of another type from being typed, so
            // the ending is checked again, in upper case so that .jpg and .JPG both pass.
            const QString maiusculo = arquivo->toUpper();
            if (!maiusculo.endsWith(QStringLiteral("JPG")) && !maiusculo.endsWith(QStringLiteral("BMP"))) {
                platform::aviso(this, QStringLiteral("Somente imagens .BMP e .JPG são aceitas, verifique"),
                                Icon::Critical, atencao());
                return;
            }
            mostraFoto(*arquivo);
        }
    }
    m_btnSalvar->setFocus();
}

void FrmCadCli::mostraCodigo(const QString& codigo)
{
    // An empty code from a search leaves the customer on the screen as it is.
    if (codigo.trimmed().isEmpty())
        return;
    m_txtCod->setText(codigo.trimmed());
    MOSTRA_clientes();
    m_txtFant->setFocus();
}

void FrmCadCli::pesquisaF3() { mostraCodigo(core::PesquisaCliente(false)); }
void FrmCadCli::pesquisaF9() { mostraCodigo(core::PesquisaClienteRazao(false)); }

void FrmCadCli::txtCod_Enter()
{
    MOSTRA_clientes();
    m_txtDTCadcli->setFocus();
}

void FrmCadCli::TxtEstCli_Click()
{
    // Connected to textActivated, so the user's choice of a state refills the cities, while a load
    // that sets the state with setEditText does not touch the list.
    core::CarregaCidadesDoEstado(m_TxtCdCli, m_TxtEstCli->currentText().trimmed());
}

// Enables the document boxes of the chosen person type and disables the other group, or both with
// no choice. The radio buttons are connected through clicked, which setChecked does not emit, so
// code that changes the choice has to call this itself, as MOSTRA_clientes and the delivery-place
// methods do.
void FrmCadCli::aplicaTipoPessoa()
{
    const bool fisica = m_optfisica->isChecked();
    const bool juridica = m_optjuridica->isChecked();
    for (QWidget* c : std::initializer_list<QWidget*> {m_TxtCPFCli, m_TxtRGCli, m_txtRG1})
        c->setEnabled(fisica);
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtIEMU, m_TxtForIE, m_TxtForCNPJ})
        c->setEnabled(juridica);
    m_chkisento->setEnabled(juridica);
    if (fisica)
        m_Label4->setText(QStringLiteral("Dt. Nascimento"));
    else if (juridica)
        m_Label4->setText(QStringLiteral("Dt. Fundação"));
    // Comes after the loop above, which has just enabled this box for a company; an exempt one
    // must not type a number.
    if (juridica && m_chkisento->isChecked())
        m_TxtForIE->setEnabled(false);
}

void FrmCadCli::tipoPessoa_Click() { aplicaTipoPessoa(); }

void FrmCadCli::chkisento_Click()
{
    // Both branches change the text, which runs validaIE(false) through textChanged; ISENTO and a
    // blank both turn the lamp green. Once unticked, the box is enabled again only for a company.
    if (m_chkisento->isChecked()) {
        m_TxtForIE->setText(QStringLiteral("ISENTO"));
        m_TxtForIE->setEnabled(false);
    } else {
        m_TxtForIE->clear();
        m_TxtForIE->setEnabled(m_optjuridica->isChecked());
    }
}

// Called with false on each change of the text, when only the lamp follows, and with true on
// leaving the field, when an invalid number also brings a message.
void FrmCadCli::validaIE(bool aoSair)
{
    // A red background means delivery mode, where leaving the field is not checked. The lamp goes
    // on following the text, since those calls pass false.
    if (aoSair && core::corFundoDoCampo(m_TxtForIE) == VERMELHO)
        return;
    const QString ie = m_TxtForIE->text();
    if (ie.trimmed().isEmpty() || ie.trimmed() == QStringLiteral("ISENTO")) {
        m_SHIE->setFillColor(VERDE);
        return;
    }
    // The state is part of the check, so the same number may pass for one UF and fail for another.
    const bool valida = taxation::ValidaInscricaoEstadual(m_TxtEstCli->currentText().trimmed(), ie);
    m_SHIE->setFillColor(valida ? VERDE : VERMELHO);
    if (aoSair && !valida)
        platform::aviso(this, QStringLiteral("IE invalida."), Icon::Critical, atencao());
}

// Returns false when the user chose to stay and the focus was put back. An empty box and a valid
// number pass in silence; a wrong number and a blank mask each bring a question.
bool FrmCadCli::saiCnpj()
{
    const QString texto = m_TxtForCNPJ->text();
    if (texto.trimmed().isEmpty())
        return true;
    const QString titulo = QStringLiteral("Erro de CNPJ/CGC ");
    if (texto != VAZIO_CNPJ) {
        const QString digitos = digitosCnpj(texto);
        // The three tests go from cheap to strict: no place left open, all fourteen characters
        // there, then the check digits.
        if (!digitos.contains(u'_') && digitos.size() == 14 && core::ValidaCnpj(digitos))
            return true;
        if (!platform::perguntaSimNao(this, QStringLiteral("N.º de CNPJ ou CGC inválido.Deseja prosseguir?"), titulo,
                                      Button::No, Icon::Critical)) {
            m_TxtForCNPJ->setFocus();
            return false;
        }
        // Going on discards the invalid number and leaves a blank mask. The other branch has
        // nothing to discard, as its box is already blank.
        reiniciaMascara(m_TxtForCNPJ, MASC_CNPJ);
    } else if (!platform::perguntaSimNao(this, QStringLiteral("N.º de CNPJ ou CGC inválido.Deseja prosseguir assim?"),
                                         titulo, Button::No, Icon::Critical)) {
        m_TxtForCNPJ->setFocus();
        return false;
    }
    // The next field is the state registration, but for an exempt company that box is disabled and
    // could not take the focus.
    if (m_TxtForIE->isEnabled())
        m_TxtForIE->setFocus();
    else
        m_txtIEMU->setFocus();
    return true;
}

void FrmCadCli::saiCpf()
{
    // Warns without holding the focus; the number can still be corrected, and
    // verificacoesDeGravacao asks about it again at the save.
    if (!core::ValidaCpf(digitosCpf(m_TxtCPFCli->text())))
        platform::aviso(this, QStringLiteral("Número de CPF não é válido"), Icon::Critical,
                        QStringLiteral("Atenção erro!"));
}

void FrmCadCli::saiData(QLineEdit* caixa)
{
    // A warning only, and a blank date brings it too. The refusal comes in CADASTRA_clientes,
    // which lets a blank one through.
    if (!dataValida(caixa->text()))
        platform::aviso(this, QStringLiteral("Data Invalida, Verifique"), Icon::Critical, atencao());
}

void FrmCadCli::saiLimite()
{
    // The order matters: an empty box gets the default, then stray characters are removed, and
    // what is still no number after that falls back to the default.
    if (m_txtLimite->text().isEmpty())
        m_txtLimite->setText(QStringLiteral("00,00"));
    core::LimpaCaracteresMantemVirgula(m_txtLimite);
    if (!core::Decimal::ehNumero(m_txtLimite->text().trimmed()))
        m_txtLimite->setText(QStringLiteral("00,00"));
}

bool FrmCadCli::saiCidade()
{
    // Red marks delivery mode, in which the city is not looked up in the register.
    if (core::corFundoDoCampo(m_TxtCdCli) == VERMELHO)
        return true;
    const QString cidade = m_TxtCdCli->currentText();
    if (cidade.isEmpty())
        return true;
    // Name and state have to match in one row, so an existing city under the wrong UF is reported
    // as not found.
    if (!cx().consulta(QStringLiteral("SELECT CID_COD FROM CIDADES WHERE CID_NOM = ? AND CID_EST = ?"),
                       {cidade, m_TxtEstCli->currentText()})
             .eof())
        return true;
    platform::aviso(this, QStringLiteral("Cidade não localizada, verifique"), Icon::Critical, atencao());
    m_TxtCdCli->setFocus();
    return false;
}

// Delivery place.

void FrmCadCli::pintaModoEntrega(bool vermelho)
{
    // The same fifteen boxes as vermelhos in the constructor, and the two lists must stay alike.
    // The red is read as state too: validaIE and saiCidade take it as the sign to skip their
    // checks.
    const QList<QWidget*> campos = {m_TxtNCli,  m_TxtEstCli, m_TxtCdCli,  m_TxtBaCli,   m_TxtCPCli,
                                    m_TxtEnCli, m_TxtCPFCli, m_TxtRGCli,  m_txtRG1,     m_TxtForCNPJ,
                                    m_TxtForIE, m_TxtTFCli,  m_TxtFRECli, m_MskCEL,     m_TxtObs};
    for (QWidget* c : campos) {
        if (vermelho)
            core::pintaCampo(c, VERMELHO, 0);
        else
            core::CorSemFoco(c);
    }
    for (QPushButton* b : {m_btnSalvar, m_BtnExit}) {
        if (vermelho) {
            QPalette p = b->palette();
            p.setColor(QPalette::Button, QColor(255, 0, 0));
            b->setPalette(p);
            b->setAutoFillBackground(true);
        } else {
            b->setPalette(QPalette());
            b->setAutoFillBackground(false);
        }
    }
    // In delivery mode m_TxtObs holds local_operadora, so its label changes with the colours.
    m_Label13->setText(vermelho ? QStringLiteral("Operadora") : QStringLiteral("Observação"));
}

// Puts the delivery place into the customer's boxes and enters delivery mode. With none stored,
// answering that it is the customer's own address keeps the boxes as starting values, and
// otherwise they are blanked. With one stored, refusing to edit it returns before the mode is set.
void FrmCadCli::cmdlocalentrega_Click()
{
    const QString codigo = m_txtCod->text().trimmed();
    const core::Registros r =
        cx().consulta(QStringLiteral("SELECT * FROM LOCAL_ENTREGA_CLIENTE WHERE local_cli = ?"), {codigo});
    if (r.eof()) {
        if (!platform::perguntaSimNao(this, QStringLiteral("O local de entrega é o mesmo do cadastro ?"), atencao())) {
            for (QLineEdit* c : {m_TxtNCli, m_TxtBaCli, m_TxtEnCli})
                c->clear();
            m_TxtEstCli->setEditText(QString());
            m_TxtCdCli->setEditText(QString());
            textoNaMascara(m_TxtCPCli, MASC_CEP, VAZIO_CEP);
            textoNaMascara(m_TxtCPFCli, MASC_CPF, VAZIO_CPF);
            textoNaMascara(m_TxtRGCli, MASC_RG, VAZIO_RG);
            m_txtRG1->clear();
            textoNaMascara(m_TxtForCNPJ, MASC_CNPJ, VAZIO_CNPJ);
            // This box is a plain line edit without a mask, so its blank layout is written as
            // ordinary text.
            m_TxtForIE->setText(VAZIO_IE);
            reiniciaMascara(m_TxtTFCli, MASC_TEL);
            reiniciaMascara(m_TxtFRECli, MASC_TEL);
            reiniciaMascara(m_MskCEL, MASC_CEL);
            m_optfisica->setChecked(true);
            aplicaTipoPessoa();
        }
        // Emptied whatever the answer, because the customer's remarks must not be saved as the
        // operator's name.
        m_TxtObs->clear();
    } else {
        if (!platform::perguntaSimNao(
                this, QStringLiteral("Essa empresa ja tem o local de entrega cadastrado, deseja editar ?"), atencao()))
            return;
        const auto t = [&](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
        m_TxtNCli->setText(t("local_nome"));
        m_TxtEstCli->setEditText(t("local_estado"));
        m_TxtCdCli->setEditText(t("local_cidade"));
        m_TxtBaCli->setText(t("local_bairro"));
        textoNaMascara(m_TxtCPCli, MASC_CEP, t("local_cep"));
        m_TxtEnCli->setText(t("local_endereco"));
        const QString documento = t("local_cnpj_cpf");
        // One column holds either document, told apart by its digits: fourteen make a CNPJ and a
        // company, eleven a CPF and a person.
        const int nDoc = int(core::Digitos(documento).size());
        if (documento.isEmpty()) {
            m_optfisica->setChecked(true);
            textoNaMascara(m_TxtCPFCli, MASC_CPF, VAZIO_CPF);
            textoNaMascara(m_TxtForCNPJ, MASC_CNPJ, VAZIO_CNPJ);
        } else if (nDoc == 14) {
            m_optjuridica->setChecked(true);
            textoNaMascara(m_TxtForCNPJ, MASC_CNPJ, documento);
            textoNaMascara(m_TxtCPFCli, MASC_CPF, VAZIO_CPF);
        } else if (nDoc == 11) {
            m_optfisica->setChecked(true);
            textoNaMascara(m_TxtCPFCli, MASC_CPF, documento);
            textoNaMascara(m_TxtForCNPJ, MASC_CNPJ, VAZIO_CNPJ);
        }
        aplicaTipoPessoa();
        const QString registro = t("local_ie_rg");
        // The registration column is shared too, and the dots tell the kind. Three dots are a
        // state registration, shown only with twelve digits. Two dots and more than eight digits
        // are an RG: 12.345.678-9 has nine, so "12.345.678-" and "9" go to its two boxes.
        const int pontos = int(registro.count(u'.'));
        if (pontos == 3) {
            m_TxtForIE->setText(core::Digitos(registro).size() == 12 ? registro : VAZIO_IE);
            textoNaMascara(m_TxtRGCli, MASC_RG, VAZIO_RG);
            m_txtRG1->clear();
        } else {
            if (pontos == 2 && core::Digitos(registro).size() > 8) {
                textoNaMascara(m_TxtRGCli, MASC_RG, registro.left(11));
                m_txtRG1->setText(registro.size() > 11 ? registro.right(1) : QString());
            } else {
                textoNaMascara(m_TxtRGCli, MASC_RG, VAZIO_RG);
                m_txtRG1->clear();
            }
            m_TxtForIE->setText(VAZIO_IE);
        }
        textoNaMascara(m_TxtTFCli, MASC_TEL, t("local_telefone"));
        textoNaMascara(m_TxtFRECli, MASC_TEL, t("local_fax"));
        textoNaMascara(m_MskCEL, MASC_CEL, core::CelularParaExibir(t("local_celular")));
        m_TxtObs->setText(t("local_operadora"));
    }
    // Set only after the questions and the filling, so a refusal above leaves the form in customer
    // mode. From here Salvar and Sair act on the delivery place.
    m_modoEntrega = true;
    pintaModoEntrega(true);
    m_TxtNCli->setFocus();
}

// Writes the delivery place, then leaves the mode. A document is kept only when complete: fourteen
// and twelve digits for a company, eleven and at least eight for a person. A CNPJ with thirteen
// digits is stored as an empty text.
void FrmCadCli::gravaLocalEntrega()
{
    const bool juridica = m_optjuridica->isChecked();
    const bool fisica = m_optfisica->isChecked();
    // Stores the blank mask instead of an empty text for the boxes it is used on.
    const auto ou = [](const QString& texto, const QString& padrao) { return texto.isEmpty() ? padrao : texto; };
    QString documento, registro;
    if (juridica) {
        if (core::Digitos(m_TxtForCNPJ->text()).size() == 14)
            documento = m_TxtForCNPJ->text();
        if (core::Digitos(m_TxtForIE->text()).size() == 12)
            registro = m_TxtForIE->text();
    } else if (fisica) {
        if (core::Digitos(m_TxtCPFCli->text()).size() == 11)
            documento = m_TxtCPFCli->text();
        if (core::Digitos(m_TxtRGCli->text()).size() >= 8)
            registro = m_TxtRGCli->text() + m_txtRG1->text();
    }
    const QString codigo = m_txtCod->text().trimmed();
    if (codigo.isEmpty()) {
        platform::aviso(this, QStringLiteral("Falta o codigo do cliente"), Icon::Critical, atencao());
    } else {
        const QList<std::pair<const char*, QString>> valores = {
            {"local_nome", m_TxtNCli->text()},
            {"local_cnpj_cpf", documento},
            {"local_ie_rg", registro},
            {"local_endereco", m_TxtEnCli->text()},
            {"local_bairro", m_TxtBaCli->text()},
            {"local_cidade", m_TxtCdCli->currentText()},
            {"local_estado", m_TxtEstCli->currentText().toUpper()},
            {"local_cep", ou(m_TxtCPCli->text(), VAZIO_CEP)},
            {"local_telefone", ou(m_TxtTFCli->text(), VAZIO_TEL)},
            {"local_fax", ou(m_TxtFRECli->text(), VAZIO_TEL)},
            {"local_celular", ou(m_MskCEL->text(), VAZIO_CEL)},
            {"local_operadora", m_TxtObs->text()},
        };
        const QString tabela = QStringLiteral("LOCAL_ENTREGA_CLIENTE");
        core::ExecutaGravacao(this, [&] {
            core::Transacao t(cx());
            // Looked up again inside the transaction and locked, because another workstation may
            // have stored a place since the form read the table; what was seen on entering the
            // mode does not decide between insert and update.
            const bool existe =
                !cx().consulta(QStringLiteral("SELECT local_cli FROM LOCAL_ENTREGA_CLIENTE WHERE local_cli = ? "
                                              "FOR UPDATE"),
                               {codigo})
                     .eof();
            core::LimpaCamposValores();
            // The customer's code is written only with a new row; for an existing one it is the
            // key of the WHERE.
            if (!existe)
                core::AdicionaCampoValor(QStringLiteral("local_cli"), codigo);
            for (const auto& [coluna, valor] : valores)
                core::AdicionaCampoValor(QString::fromLatin1(coluna), valor);
            if (existe)
                core::ExecutaUpdate(tabela, QStringLiteral("local_cli = ?"), {codigo});
            else
                core::ExecutaInsert(tabela);
            t.commit();
        });
        core::LimpaCamposValores();
    }
    saiModoEntrega();
}

void FrmCadCli::saiModoEntrega()
{
    // The customer is loaded again because the delivery data took over its boxes. Edits typed
    // before entering the mode and not saved are replaced by the stored values.
    m_modoEntrega = false;
    pintaModoEntrega(false);
    MOSTRA_clientes();
}

bool FrmCadCli::eventFilter(QObject* obj, QEvent* ev)
{
    // Returning true stops an event here; the others go on to the base class at the end and to the
    // filters installed earlier.
    if (ehEnter(ev)) {
        if (obj == m_txtCod) {
            txtCod_Enter();
            return true;
        }
        if (obj == m_TxtObs) {
            m_btnSalvar->setFocus();
            return true;
        }
        // In this mode Enter follows a shorter path: from the name to the state, from the RG digit
        // or the state registration to the telephone, and from the mobile to the operator.
        if (m_modoEntrega) {
            if (obj == m_TxtNCli) {
                m_TxtEstCli->setFocus();
                return true;
            }
            if (obj == m_MskCEL) {
                m_TxtObs->setFocus();
                return true;
            }
            if (obj == m_txtRG1 || obj == m_TxtForIE) {
                m_TxtTFCli->setFocus();
                return true;
            }
        }
    } else if (ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        if (obj == m_TxtForIE && (k->key() == Qt::Key_I) && !(k->modifiers() & Qt::ControlModifier)) {
            m_TxtForIE->setText(QStringLiteral("ISENTO"));
            m_chkisento->setChecked(true);
            chkisento_Click();
            return true;
        }
        // The filter sees a key before the box does, so seven characters here mean the eighth is
        // being typed: with "12.345.67_-" seven remain once the punctuation is removed, and a Tab
        // is sent towards the check digit.
        if (obj == m_TxtRGCli && k->key() != Qt::Key_Backspace && core::codigoDaTecla(k) != 0) {
            QString t = m_TxtRGCli->text();
            t.remove(u'.').remove(u'-').remove(u'_');
            if (t.size() == 7)
                core::EnviaTab();
        }
    } else if (ev->type() == QEvent::FocusIn) {
        if (obj == m_txtcidcli)
            txtcidcli_GotFocus();
        // The boxes that lose their mask on clearing take it again on entry.
        const std::pair<QObject*, QString> mascaras[] = {
            {m_TxtCPCli, MASC_CEP}, {m_TxtCPFCli, MASC_CPF}, {m_TxtRGCli, MASC_RG}, {m_TxtForCNPJ, MASC_CNPJ},
            {m_txtIEMU, MASC_IM},   {m_TxtTFCli, MASC_TEL},  {m_TxtFRECli, MASC_TEL}, {m_MskCEL, MASC_CEL},
        };
        for (const auto& [caixa, mascara] : mascaras) {
            if (obj == caixa) {
                auto* m = static_cast<core::MascaraEdit*>(obj);
                // The mask is set only when it differs, so entering a box again does not disturb
                // what it holds.
                if (m->Mask() != mascara)
                    m->setMask(mascara);
            }
        }
    } else if (deixaCampo(ev)) {
        // The checks run but the event is not stopped, so the field is still left in the usual
        // way. saiCnpj and saiCidade move the focus back themselves, which is why their results
        // are not used here.
        if (obj == m_TxtDTCli || obj == m_txtDTCadcli)
            saiData(static_cast<QLineEdit*>(obj));
        else if (obj == m_txtLimite)
            saiLimite();
        else if (obj == m_txtSenha)
            core::LimpaTextoCampo(m_txtSenha);
        else if (obj == m_TxtCPFCli)
            saiCpf();
        else if (obj == m_TxtForCNPJ)
            saiCnpj();
        else if (obj == m_TxtForIE)
            validaIE(true);
        else if (obj == m_TxtCdCli)
            saiCidade();
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmCadCli::keyPressEvent(QKeyEvent* ev)
{
    switch (ev->key()) {
    case Qt::Key_F3:
        pesquisaF3();
        return;
    case Qt::Key_F9:
        pesquisaF9();
        return;
    case Qt::Key_Escape:
        // Escape takes the same way as Sair: it asks before closing, and in delivery mode it only
        // ends that mode.
        BtnExit_Click();
        return;
    default:
        FormularioProtegido::keyPressEvent(ev);
    }
}

} // namespace registers

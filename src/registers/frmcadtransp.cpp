/*
 * Lets the user look up, enter, save and retire carriers together with the vehicles that belong to
 * them. A typed or searched code is matched as a number against the table; a match fills the form
 * and records the stored code and row values, and otherwise the form is emptied for a new carrier.
 * That recorded code decides whether a save updates or inserts. Vehicles live in the grid while
 * editing and reach the database with the carrier, in one transaction. Rows are retired through
 * status letters instead of being deleted. The inserts and updates go through a shared list of
 * column values that must be cleared before each statement is built.
 */
#include "frmcadtransp.h"

#include "novocodigo.h"

#include "widgets/campos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "widgets/datas.h"
#include "core/documentos.h"
#include "core/erros.h"
#include "core/estados.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace registers {
namespace {

using core::nomeado;
using platform::Icon;

// The connection is requested at each call, so nothing here touches it during static
// initialisation.
core::Conexao& cxCadtransp() { return core::CONEXAO_GERAL(); }

const QString TABELA_CADTRANSP = QStringLiteral("TRANSPORTADORA");
const QString VEICULOS = QStringLiteral("TRANSPORTADORA_VEICULOS");
// Mask lengths matter to confereGravacao, which tells the document types apart by them: this one
// gives 14 characters (11 digits and 3 separators), the CNPJ one 18 (14 digits and 4 separators).
const QString MASCARA_CPF = QStringLiteral("###.###.###-##");
const QString MASCARA_CNPJ_CADTRANSP = QStringLiteral("##.###.###/####-##");
const QString MASCARA_IE_CADTRANSP = QStringLiteral("###.###.###.###");
const QString MASCARA_TEL_CADTRANSP = QStringLiteral("(##)####-####");

QString atencaoCadtransp() { return QStringLiteral("Atenção"); }

// A whole-number text as the code column compares it.
const QString CODIGO_NUMERICO = QStringLiteral("trans_cod REGEXP '^[0-9]{1,18}$'");

// Accepts ASCII digits only, whereas QChar::isDigit would also let through decimal digits of other
// scripts.
bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }

// These are the same columns camposDaTransportadora writes. They form the snapshot taken on
// loading and handed to GravaEdicao on saving, so a column added to one list belongs in the other
// too.
const QStringList& colunasComparadasCadtransp()
{
    static const QStringList c {QStringLiteral("trans_razao"), QStringLiteral("trans_numdoc"),
                                QStringLiteral("trans_ie"),    QStringLiteral("trans_uf"),
                                QStringLiteral("trans_cid"),   QStringLiteral("trans_end"),
                                QStringLiteral("trans_tel"),   QStringLiteral("trans_status")};
    return c;
}

// Resets the mask before writing, so nothing of the previous value remains. If the mask refuses
// the text by throwing core::Erro, the box ends up blank instead of half filled, and one badly
// formed stored value does not stop the rest of the carrier from loading.
void poeNaMascaraCadtransp(core::MascaraEdit* caixa, const QString& mascara, const QString& texto)
{
    core::ReiniciaMascara(caixa, mascara);
    try {
        caixa->setText(texto);
    } catch (const core::Erro&) {
        core::ReiniciaMascara(caixa, mascara);
    }
}

} // namespace

// Decides what the add button does with a typed plate, without touching any widget. Both values
// empty means the user has finished with vehicles; a plate that breaks a rule comes back with a
// message and the field to correct; otherwise the upper-cased plate and UF are returned with the
// result left at its default.
RegraPlaca ConfereVeiculo(const QString& placa, const QString& uf)
{
    RegraPlaca r;
    // The refusal returns the shared r, so a plate already converted to upper case travels with
    // the message and the caller can write it back to the box.
    const auto recusa = [&](const QString& mensagem, bool foco) {
        r.resultado = RegraPlaca::Resultado::Recusada;
        r.mensagem = mensagem;
        r.focoNaPlaca = foco;
        return r;
    };
    if (placa.isEmpty()) {
        if (uf.isEmpty()) {
            r.resultado = RegraPlaca::Resultado::VaiParaSalvar;
            return r;
        }
        return recusa(QStringLiteral("Placa não digitada, verifique."), true);
    }
    // Upper case has to come first, because the pattern below accepts capitals only: "abc1d23"
    // becomes "ABC1D23" and matches.
    r.placa = placa.toUpper();
    static const QRegularExpression mercosul(QStringLiteral("^[A-Z]{3}[0-9][A-Z][0-9]{2}$"));
    const bool ehMercosul = mercosul.match(r.placa).hasMatch();
    // A plate that is too short usually fails here as well: for "AB12" the first three characters
    // are "AB1", and the digit refuses it.
    for (QChar c : r.placa.left(3))
        if (ehDigito(c))
            return recusa(QStringLiteral("Os três primeiros caracteres da placa devem ser alfanuméricos, verifique."),
                          true);
    // Only plates outside the letter-in-the-middle pattern need four final digits. "ABC1234"
    // passes on "1234", while "ABC12D4" is refused at the D. With fewer than four characters
    // right(4) returns the whole text, so "ABC" is refused as well.
    if (!ehMercosul)
        for (QChar c : r.placa.right(4))
            if (!ehDigito(c))
                return recusa(QStringLiteral("Os quatro ultimos caracteres da placa devem ser numéricos, verifique."),
                              true);
    if (uf.isEmpty())
        return recusa(QStringLiteral("Verifique a UF do veiculo"), false);
    r.uf = uf.toUpper();
    return r;
}

// Finds a carrier by the numeric value of its code and returns the code as stored, or an empty
// text if there is none. A stored "007" is found by 7 and comes back as "007", which is the text
// the later trans_cod = ? conditions need. Status is not looked at, so retired carriers count as
// existing.
QString CodigoTransportadoraExistente(core::Conexao& c, qlonglong numero, bool leituraAtual)
{
    // The REGEXP keeps non-numeric codes out of the cast, and its limit of 18 digits keeps the
    // value within a qlonglong. With leituraAtual the FOR UPDATE reads the latest committed row
    // and locks it, which is of use only inside a transaction.
    const core::Registros r = c.consulta(
        QStringLiteral("SELECT trans_cod FROM TRANSPORTADORA WHERE %1 AND CAST(trans_cod AS UNSIGNED) = ?%2")
            .arg(CODIGO_NUMERICO, leituraAtual ? QStringLiteral(" FOR UPDATE") : QString()),
        {numero});
    return r.eof() ? QString() : r.texto(0);
}

// Proposes the highest numeric code plus one: a maximum of 41 gives 42. Without leituraAtual
// nothing is locked, so the number shown on the form is a suggestion that another user may take
// first; the save chooses again under lock.
QString ProximoCodigoTransportadora(core::Conexao& c, bool leituraAtual)
{
    const core::Registros r = c.consulta(
        QStringLiteral("SELECT MAX(CAST(trans_cod AS UNSIGNED)) FROM TRANSPORTADORA WHERE %1%2")
            .arg(CODIGO_NUMERICO, leituraAtual ? QStringLiteral(" LOCK IN SHARE MODE") : QString()));
    // MAX over no matching rows yields one row holding NULL, not an empty result, so both cases
    // are tested and an empty table starts at 1.
    qlonglong codigo = 1;
    if (!r.eof() && !r.campo(0).isNull())
        codigo = r.campo(0).toLongLong() + 1;
    // Steps past any code that already exists by the time of this second query, such as one
    // inserted since the MAX was read.
    while (!CodigoTransportadoraExistente(c, codigo, leituraAtual).isEmpty())
        ++codigo;
    return QString::number(codigo);
}

frmcadtransp::frmcadtransp(QWidget* parent)
    : FormularioProtegido(parent)
    , m_txtCodigo(nomeado(new QLineEdit, "txtCodigo"))
    , m_txtRazao(nomeado(new QLineEdit, "txtRazao"))
    , m_optFisica(nomeado(new QRadioButton(QStringLiteral("Fisica")), "optFisica"))
    , m_optJuridica(nomeado(new QRadioButton(QStringLiteral("Juridica")), "optJuridica"))
    , m_mskNumDoc(nomeado(new core::MascaraEdit(MASCARA_CPF), "mskNumDoc"))
    , m_mskIE(nomeado(new core::MascaraEdit(MASCARA_IE_CADTRANSP), "mskIE"))
    , m_cmbUFTransp(nomeado(new QComboBox, "cmbUFTransp"))
    , m_cmbCidade(nomeado(new QComboBox, "cmbCidade"))
    , m_txtEndereco(nomeado(new QLineEdit, "txtEndereco"))
    , m_msktel(nomeado(new core::MascaraEdit(MASCARA_TEL_CADTRANSP), "msktel"))
    , m_gridveiculos(nomeado(new core::Grade, "gridveiculos"))
    , m_txtPlaca(nomeado(new QLineEdit, "txtPlaca"))
    , m_cmbUFVeiculo(nomeado(new QComboBox, "cmbUFVeiculo"))
    , m_txtRNTC(nomeado(new QLineEdit, "txtRNTC"))
    , m_cmdadicionar(nomeado(new QPushButton(QStringLiteral("Adicionar")), "cmdadicionar"))
    , m_cmdNovo(nomeado(new QPushButton(QStringLiteral("Novo")), "cmdNovo"))
    , m_cmdSalvar(nomeado(new QPushButton(QStringLiteral("Salvar")), "cmdSalvar"))
    , m_CMDEXCLUIR(nomeado(new QPushButton(QStringLiteral("Excluir")), "CMDEXCLUIR"))
    , m_cmbSair(nomeado(new QPushButton(QStringLiteral("Sair")), "cmbSair"))
    , m_dica(nomeado(new QLabel(QStringLiteral("F2 - Pesquisa Transportadora")), "lblDica"))
{
    setObjectName(QStringLiteral("frmcadtransp"));
    setWindowTitle(QStringLiteral("Cadastro de Transportadora"));

    // These combos are editable because their text is what gets saved, and a loaded value need not
    // be among the items.
    for (QComboBox* c : {m_cmbUFTransp, m_cmbCidade, m_cmbUFVeiculo})
        c->setEditable(true);
    for (QComboBox* c : {m_cmbUFTransp, m_cmbUFVeiculo}) {
        c->addItems(core::SiglasEstados());
        // Adding items to an empty combo selects the first one, so the text is blanked to keep a
        // UF from appearing that nobody chose.
        c->setEditText(QString());
    }

    auto* tipo = new QGroupBox(QStringLiteral("Tipo Pessoa :"));
    auto* tipoLayout = new QHBoxLayout(tipo);
    tipoLayout->addWidget(m_optFisica);
    tipoLayout->addWidget(m_optJuridica);

    auto* campos = new QGridLayout;
    int linha = 0;
    // Places one or two label and field pairs on the current row, using columns 0 to 3, then moves
    // to the next row. The person type group below bypasses it to span all four columns, and so
    // advances linha itself.
    const auto par = [&](const QString& rotulo, QWidget* c1, const QString& rotulo2 = {}, QWidget* c2 = nullptr) {
        campos->addWidget(new QLabel(rotulo), linha, 0);
        campos->addWidget(c1, linha, 1);
        if (c2) {
            campos->addWidget(new QLabel(rotulo2), linha, 2);
            campos->addWidget(c2, linha, 3);
        }
        ++linha;
    };
    par(QStringLiteral("*Código"), m_txtCodigo);
    par(QStringLiteral("*Nome | Razão"), m_txtRazao);
    campos->addWidget(tipo, linha++, 0, 1, 4);
    par(QStringLiteral("*Nº Documento"), m_mskNumDoc, QStringLiteral("Inscrição Estadual"), m_mskIE);
    par(QStringLiteral("*UF"), m_cmbUFTransp, QStringLiteral("*Cidade"), m_cmbCidade);
    par(QStringLiteral("*Endereço"), m_txtEndereco, QStringLiteral("Telefone"), m_msktel);

    auto* veiculo = new QGroupBox(QStringLiteral("Veiculo :"));
    auto* veiculoLayout = new QGridLayout(veiculo);
    veiculoLayout->addWidget(new QLabel(QStringLiteral("*Placa")), 0, 0);
    veiculoLayout->addWidget(m_txtPlaca, 0, 1);
    veiculoLayout->addWidget(new QLabel(QStringLiteral("*UF")), 0, 2);
    veiculoLayout->addWidget(m_cmbUFVeiculo, 0, 3);
    veiculoLayout->addWidget(new QLabel(QStringLiteral("RNTC")), 0, 4);
    veiculoLayout->addWidget(m_txtRNTC, 0, 5);
    veiculoLayout->addWidget(m_cmdadicionar, 0, 6);
    veiculoLayout->addWidget(m_gridveiculos, 1, 0, 1, 7);
    m_gridveiculos->setToolTip(QStringLiteral(" De um duplo clique para remover o veiculo"));

    auto* botoes = new QHBoxLayout;
    // In a dialog an auto-default button is pressed by Enter, which in this form is used to move
    // between fields.
    for (QPushButton* b : {m_cmdNovo, m_cmdSalvar, m_CMDEXCLUIR, m_cmbSair}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    m_cmdadicionar->setAutoDefault(false);
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(veiculo);
    raiz->addWidget(m_dica);
    raiz->addLayout(botoes);

    const QList<QWidget*> ordem {m_txtCodigo, m_txtRazao,  m_optFisica,    m_optJuridica, m_mskNumDoc,
                                 m_mskIE,     m_cmbUFTransp, m_cmbCidade,  m_txtEndereco, m_msktel,
                                 m_txtPlaca,  m_cmbUFVeiculo, m_txtRNTC,   m_cmdadicionar, m_cmdSalvar};
    // setTabOrder needs both widgets in the same window, so this has to follow the layouts, which
    // give the fields their parent.
    for (int i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    using core::ComportamentoCampo;
    // Four variations built from one another: the defaults; the same without selecting the text;
    // that one with Enter not advancing; and one that advances on Enter but applies no colours.
    ComportamentoCampo::Opcoes selecionaEAvanca;
    ComportamentoCampo::Opcoes avanca;
    avanca.selecionaTexto = false;
    ComportamentoCampo::Opcoes soCores = avanca;
    soCores.enterAvanca = false;
    ComportamentoCampo::Opcoes soEnter = avanca;
    soEnter.cores = ComportamentoCampo::Cores::Nenhuma;
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtCodigo, m_mskNumDoc, m_mskIE, m_msktel, m_txtPlaca})
        ComportamentoCampo::aplica(c, selecionaEAvanca);
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtEndereco, m_cmbCidade, m_cmbUFTransp, m_cmbUFVeiculo})
        ComportamentoCampo::aplica(c, avanca);
    // The name and RNTC boxes get no automatic advance because eventFilter sends their Enter to a
    // specific place: the person type option and the add button.
    ComportamentoCampo::aplica(m_txtRazao, soCores);
    ComportamentoCampo::aplica(m_txtRNTC, soCores);
    ComportamentoCampo::aplica(m_optFisica, soEnter);
    ComportamentoCampo::aplica(m_optJuridica, soEnter);
    // Qt runs the most recently installed filter first, so this form sees the events of these
    // fields ahead of any filter installed earlier.
    for (QWidget* c : std::initializer_list<QWidget*> {m_txtCodigo, m_txtRazao, m_txtRNTC, m_txtPlaca, m_cmbUFTransp})
        c->installEventFilter(this);
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid itself
    // would miss the double click.
    m_gridveiculos->viewport()->installEventFilter(this);

    const std::pair<QLineEdit*, const char*> caixas[] = {
        {m_txtRazao, "trans_razao"}, {m_txtEndereco, "trans_end"}, {m_mskNumDoc, "trans_numdoc"},
        {m_mskIE, "trans_ie"},       {m_msktel, "trans_tel"},      {m_txtCodigo, "trans_cod"},
    };
    for (const auto& [caixa, coluna] : caixas)
        schema::LimitaLargura(caixa, TABELA_CADTRANSP, QString::fromLatin1(coluna));
    schema::LimitaLargura(m_cmbCidade, TABELA_CADTRANSP, QStringLiteral("trans_cid"));
    schema::LimitaLargura(m_cmbUFTransp, TABELA_CADTRANSP, QStringLiteral("trans_uf"));
    schema::LimitaLargura(m_txtPlaca, VEICULOS, QStringLiteral("veic_placa"));
    schema::LimitaLargura(m_cmbUFVeiculo, VEICULOS, QStringLiteral("veic_uf"));
    schema::LimitaLargura(m_txtRNTC, VEICULOS, QStringLiteral("veic_rntc"));

    // clicked is emitted for a user's click and not for setChecked. Code that selects an option
    // must therefore set the document mask itself, as cmdNovo_Click and carregaTransportadora do.
    connect(m_optFisica, &QRadioButton::clicked, this, &frmcadtransp::optFisica_Click);
    connect(m_optJuridica, &QRadioButton::clicked, this, &frmcadtransp::optJuridica_Click);
    connect(m_cmbUFTransp, &QComboBox::textActivated, this, [this] { cmbUFTransp_Click(); });
    connect(m_cmdNovo, &QPushButton::clicked, this, &frmcadtransp::cmdNovo_Click);
    connect(m_cmdSalvar, &QPushButton::clicked, this, &frmcadtransp::cmdSalvar_Click);
    connect(m_CMDEXCLUIR, &QPushButton::clicked, this, &frmcadtransp::CMDEXCLUIR_Click);
    connect(m_cmbSair, &QPushButton::clicked, this, &frmcadtransp::cmbSair_Click);
    connect(m_cmdadicionar, &QPushButton::clicked, this, &frmcadtransp::cmdadicionar_Click);

    protege(m_cmdNovo, QStringLiteral("CAPTION"));
    protege(m_cmdSalvar, QStringLiteral("CAPTION"));
    protege(m_CMDEXCLUIR, QStringLiteral("CAPTION"));

    montaGrade();
}

// Leaves an empty form with the suggested code and no person type selected, so a save is refused
// until one is chosen. The code is written after limpa because limpa empties that box.
void frmcadtransp::carrega()
{
    montaGrade();
    core::ReiniciaMascara(m_msktel, MASCARA_TEL_CADTRANSP);
    const QString codigo = ProximoCodigoTransportadora(cxCadtransp());
    limpa();
    m_txtCodigo->setText(codigo);
}

// The column order set here must match the order in which insereVeiculo adds its cells, and the
// titles are the keys by which CelulaPorTitulo reads them back.
void frmcadtransp::montaGrade()
{
    core::DefineColunaGrid(QStringLiteral("PLACA"), 1400, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("UF"), 900, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("RNTC"), 3000, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_gridveiculos, QStringLiteral("Tahoma"), 11);
}

// Empties every field and also forgets the loaded carrier, so the next save inserts. Callers that
// want to keep a code must copy it first and write it back afterwards.
void frmcadtransp::limpa()
{
    for (QLineEdit* c : {m_txtCodigo, m_txtRazao, m_txtEndereco, m_txtPlaca, m_txtRNTC})
        c->clear();
    for (QComboBox* c : {m_cmbUFTransp, m_cmbCidade, m_cmbUFVeiculo})
        c->setEditText(QString());
    for (QRadioButton* o : {m_optFisica, m_optJuridica}) {
        // An auto-exclusive radio button cannot be unchecked while it is the selected one of its
        // group, so exclusivity is lifted for the moment it takes to clear it.
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
    core::ReiniciaMascara(m_mskNumDoc, MASCARA_CPF);
    core::ReiniciaMascara(m_mskIE, MASCARA_IE_CADTRANSP);
    core::ReiniciaMascara(m_msktel, MASCARA_TEL_CADTRANSP);
    montaGrade();
    m_codigoCarregado.clear();
    m_carregada = {};
}

void frmcadtransp::cmdNovo_Click()
{
    // The query runs before anything is cleared, so if it throws, what the user typed is still on
    // the form.
    const QString codigo = ProximoCodigoTransportadora(cxCadtransp());
    limpa();
    m_txtCodigo->setText(codigo);
    m_optFisica->setChecked(true);
    optFisica_Click();
    m_txtRazao->setFocus();
}

void frmcadtransp::optFisica_Click() { core::ReiniciaMascara(m_mskNumDoc, MASCARA_CPF); }

void frmcadtransp::optJuridica_Click() { core::ReiniciaMascara(m_mskNumDoc, MASCARA_CNPJ_CADTRANSP); }

// Turns the typed code into either a loaded carrier or a blank form. It runs when the code box
// loses focus and is also called directly by pesquisaF2. An empty code changes nothing; a text
// that is not a number counts as not found, stays in the box, and is refused later by
// confereGravacao.
void frmcadtransp::txtCodigo_LostFocus()
{
    const QString codigo = m_txtCodigo->text().trimmed();
    if (codigo.isEmpty())
        return;
    const auto numero = core::InteiroDigitado(codigo);
    const QString existente = numero ? CodigoTransportadoraExistente(cxCadtransp(), *numero) : QString();
    if (!existente.isEmpty()) {
        carregaTransportadora(existente);
        return;
    }
    // codigo is a copy of the text, so it survives limpa and can be put back.
    limpa();
    m_txtCodigo->setText(codigo);
    m_txtRazao->setFocus();
    m_optFisica->setChecked(true);
    optFisica_Click();
}

// Expects the code exactly as stored, as CodigoTransportadoraExistente returns it, since the
// condition compares the column with this text and not as a number.
void frmcadtransp::carregaTransportadora(const QString& codigo)
{
    const core::Registros todas =
        cxCadtransp().consulta(QStringLiteral("SELECT * FROM TRANSPORTADORA WHERE trans_cod = ?"), {codigo});
    if (todas.eof())
        return;
    if (todas.texto(QStringLiteral("trans_status")) != QLatin1String("A")) {
        platform::aviso(this, QStringLiteral("Nenhuma transportadora encontrada com o codigo digitado"),
                        Icon::Information, atencaoCadtransp());
        // A save under this code brings the carrier back with what the form shows.
        m_codigoCarregado = codigo;
        // The fields are left as they are, but with the code recorded the save takes the update
        // path, and camposDaTransportadora writes status 'A' again.
        m_carregada = core::ValoresDaLinha(todas, colunasComparadasCadtransp());
        return;
    }
    m_codigoCarregado = codigo;
    m_carregada = core::ValoresDaLinha(todas, colunasComparadasCadtransp());
    const auto t = [&](const char* coluna) { return todas.texto(QString::fromLatin1(coluna)); };
    m_txtRazao->setText(t("trans_razao"));
    // The person type is not read from a column but derived from the digit count: 14 means a
    // company, anything else a person. A document with neither 14 nor 11 digits is shown as an
    // empty CPF mask.
    const QString doc = core::Digitos(t("trans_numdoc"));
    if (doc.size() == 14) {
        m_optJuridica->setChecked(true);
        poeNaMascaraCadtransp(m_mskNumDoc, MASCARA_CNPJ_CADTRANSP, doc);
    } else {
        m_optFisica->setChecked(true);
        poeNaMascaraCadtransp(m_mskNumDoc, MASCARA_CPF, doc.size() == 11 ? doc : QString());
    }
    // The state registration is stored with its separators, so a full one has 15 characters: 12
    // digits and 3 dots. Any other length, or the blank mask itself, shows as empty.
    const QString ie = t("trans_ie");
    poeNaMascaraCadtransp(m_mskIE, MASCARA_IE_CADTRANSP,
                 ie.size() == 15 && ie != QLatin1String("___.___.___.___") ? ie : QString());
    m_cmbUFTransp->setEditText(t("trans_uf"));
    m_cmbCidade->setEditText(t("trans_cid"));
    m_txtEndereco->setText(t("trans_end"));
    // Only the digits are used, filled up with zeros on the left to the ten places of the mask:
    // "33221100" becomes "0033221100" and is shown as (00)3322-1100.
    const QString tel = t("trans_tel");
    const QString digitosTel = core::Digitos(tel);
    poeNaMascaraCadtransp(m_msktel, MASCARA_TEL_CADTRANSP,
                 tel.isEmpty() || tel == QLatin1String("(__)____-____") || digitosTel.isEmpty()
                     ? QString()
                     : digitosTel.rightJustified(10, u'0'));
    // Comes before the vehicle rows are inserted, as the grid may still show those of the carrier
    // seen before.
    montaGrade();
    const core::Registros v = cxCadtransp().consulta(
        QStringLiteral("SELECT veic_placa, veic_uf, veic_rntc FROM TRANSPORTADORA_VEICULOS "
                       "WHERE veic_trans = ? AND veic_status = 'A'"),
        {codigo});
    for (core::Registros r = v; !r.eof(); r.proximo())
        insereVeiculo(r.texto(0), r.texto(1), r.texto(2));
}

// The cells gather in core's shared state until AdicionaLinhaGrid uses them for a row, so nothing
// else may add cells between these calls.
void frmcadtransp::insereVeiculo(const QString& placa, const QString& uf, const QString& rntc)
{
    core::AdicionaCelulaGrid(placa);
    core::AdicionaCelulaGrid(uf);
    core::AdicionaCelulaGrid(rntc);
    core::AdicionaLinhaGrid(m_gridveiculos, 1);
}

// Text of three or more characters is discarded and the focus brought back. Shorter text,
// including none, passes.
void frmcadtransp::cmbUFTransp_LostFocus()
{
    if (m_cmbUFTransp->currentText().size() >= 3) {
        platform::aviso(this, QStringLiteral("Dados invalidos na UF, verifique !"), Icon::Critical, atencaoCadtransp());
        m_cmbUFTransp->setEditText(QString());
        m_cmbUFTransp->setFocus();
    }
}

// Refills the city list for the chosen UF while keeping the city already typed. An empty or
// unknown UF leaves the list empty.
void frmcadtransp::cmbUFTransp_Click()
{
    const QString uf = m_cmbUFTransp->currentText().trimmed();
    const QString atual = m_cmbCidade->currentText();
    m_cmbCidade->clear();
    // Clearing an editable combo also clears its text, so it is restored here for the early
    // return, and again at the end because the first item added to an empty combo becomes its
    // current text.
    m_cmbCidade->setEditText(atual);
    if (uf.isEmpty() || cxCadtransp().consulta(QStringLiteral("SELECT EST_SIGL FROM ESTADOS WHERE EST_SIGL = ?"), {uf}).eof())
        return;
    core::Registros r = cxCadtransp().consulta(
        QStringLiteral("SELECT CONCAT_WS(' - ',CID_NOM,CID_COD) AS NOMECODIGO FROM CIDADES "
                       "WHERE CID_EST = ? AND CID_COD IS NOT NULL AND CID_COD <> ''"),
        {uf});
    for (; !r.eof(); r.proximo())
        m_cmbCidade->addItem(r.texto(0));
    m_cmbCidade->setEditText(atual);
}

// Checks the plate, asks for confirmation and puts the vehicle in the grid. Nothing reaches the
// database until the carrier is saved.
void frmcadtransp::cmdadicionar_Click()
{
    const RegraPlaca regra = ConfereVeiculo(m_txtPlaca->text(), m_cmbUFVeiculo->currentText());
    if (regra.resultado == RegraPlaca::Resultado::VaiParaSalvar) {
        m_cmdSalvar->setFocus();
        return;
    }
    // Done before the refusal test, so the user corrects the upper-cased plate.
    if (!regra.placa.isEmpty())
        m_txtPlaca->setText(regra.placa);
    if (regra.resultado == RegraPlaca::Resultado::Recusada) {
        platform::aviso(this, regra.mensagem, Icon::Critical, atencaoCadtransp());
        if (regra.focoNaPlaca)
            m_txtPlaca->setFocus();
        return;
    }
    m_cmbUFVeiculo->setEditText(regra.uf);
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja adicionar esse veiculo a transportadora ?"),
                                  atencaoCadtransp())) {
        m_txtPlaca->setFocus();
        return;
    }
    // A vehicle with the same plate and UF is replaced, which is how its RNTC can be changed; the
    // same plate under another UF stays. Going from the bottom up keeps the indexes still to be
    // visited valid after a removal.
    for (int l = m_gridveiculos->Rows() - 2; l >= 1; --l)
        if (core::CelulaPorTitulo(m_gridveiculos, l, QStringLiteral("PLACA")) == regra.placa
            && core::CelulaPorTitulo(m_gridveiculos, l, QStringLiteral("UF")) == regra.uf)
            m_gridveiculos->RemoveItem(l);
    insereVeiculo(regra.placa, regra.uf, m_txtRNTC->text());
    m_txtPlaca->clear();
    m_cmbUFVeiculo->setEditText(QString());
    m_txtRNTC->clear();
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja adicionar outro veiculo a essa transportadora ?"),
                                 atencaoCadtransp()))
        m_txtPlaca->setFocus();
    else
        m_cmdSalvar->setFocus();
}

// Vehicle rows run from 1 to Rows() - 2, since row 0 is the header and the last row is not a
// vehicle: with Rows() at 4, rows 1 and 2 are accepted. The removal affects the grid alone; on
// saving, gravaVeiculos leaves the missing vehicle with status 'D'.
void frmcadtransp::gridveiculos_DblClick(int linha)
{
    if (linha < 1 || linha > m_gridveiculos->Rows() - 2)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja remover o veiculo selecionado ?"), atencaoCadtransp()))
        return;
    m_gridveiculos->RemoveItem(linha);
}

// Stops at the first problem and shows its message. cmdSalvar_Click relies on the code check here
// when it dereferences the parsed number without testing it.
bool frmcadtransp::confereGravacao()
{
    const auto recusa = [&](const QString& mensagem) {
        platform::aviso(this, mensagem, Icon::Critical, atencaoCadtransp());
        return false;
    };
    if (!core::InteiroDigitado(m_txtCodigo->text()))
        return recusa(QStringLiteral("Verifique o código"));
    if (m_txtRazao->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Verifique o Nome | Razão"));
    if (!m_optFisica->isChecked() && !m_optJuridica->isChecked())
        return recusa(QStringLiteral("Verifique o tipo de pessoa"));
    const QString doc = m_mskNumDoc->text();
    const QString digitos = core::Digitos(doc);
    // An underscore marks a place of the mask still unfilled, so an incomplete number is refused
    // before the check digits are calculated.
    bool valido = !doc.contains(u'_');
    if (valido) {
        // The 14 here is the length of a CPF with its separators, not the 14 digits of a CNPJ that
        // carregaTransportadora counts.
        if (doc.size() == 14)
            valido = digitos.size() == 11 && core::ValidaCpf(digitos);
        else
            valido = digitos.size() == 14 && core::ValidaCnpj(digitos);
    }
    if (!valido)
        return recusa(QStringLiteral("Verifique o número do documento"));
    return true;
}

// Adds the form's values to core's shared list, so the caller must clear the list first and run
// the insert or update afterwards. The code is left out because only an insert sets it.
void frmcadtransp::camposDaTransportadora()
{
    const QString digitosTel = core::Digitos(m_msktel->text());
    QString tel;
    // A blank phone is saved as an empty text instead of an empty mask. Otherwise the digits are
    // filled to ten and formatted: "1133221100" becomes (11)3322-1100.
    if (!digitosTel.isEmpty()) {
        const QString d = digitosTel.rightJustified(10, u'0');
        tel = QStringLiteral("(%1)%2-%3").arg(d.left(2), d.mid(2, 4), d.mid(6));
    }
    core::AdicionaCampoValor(QStringLiteral("trans_razao"), core::RemoveAcentos(m_txtRazao->text()),
                             QStringLiteral("Nome | Razão"));
    core::AdicionaCampoValor(QStringLiteral("trans_numdoc"), m_mskNumDoc->text(), QStringLiteral("Nº Documento"));
    core::AdicionaCampoValor(QStringLiteral("trans_ie"), m_mskIE->text(), QStringLiteral("Inscrição Estadual"));
    core::AdicionaCampoValor(QStringLiteral("trans_uf"), m_cmbUFTransp->currentText(), QStringLiteral("UF"));
    core::AdicionaCampoValor(QStringLiteral("trans_cid"), core::RemoveAcentos(m_cmbCidade->currentText()),
                             QStringLiteral("Cidade"));
    core::AdicionaCampoValor(QStringLiteral("trans_end"), core::RemoveAcentos(m_txtEndereco->text()),
                             QStringLiteral("Endereço"));
    core::AdicionaCampoValor(QStringLiteral("trans_tel"), tel, QStringLiteral("Telefone"));
    // Written on every save, which is what reactivates a carrier that had been excluded.
    core::AdicionaCampoValor(QStringLiteral("trans_status"), QStringLiteral("A"));
}

// Makes the stored vehicles match the grid: all are marked 'D', then each grid row is reactivated
// or inserted, and those no longer listed keep the 'D'. It must run inside the caller's
// transaction, or a failure midway would leave vehicles retired, and after the carrier's own
// statement, because it clears the shared value list.
void frmcadtransp::gravaVeiculos(const QString& codigo)
{
    cxCadtransp().executa(QStringLiteral("UPDATE TRANSPORTADORA_VEICULOS SET veic_status = 'D' WHERE veic_trans = ?"),
                 {codigo});
    for (int l = 1; l <= m_gridveiculos->Rows() - 2; ++l) {
        const QString placa = core::CelulaPorTitulo(m_gridveiculos, l, QStringLiteral("PLACA"));
        const QString uf = core::CelulaPorTitulo(m_gridveiculos, l, QStringLiteral("UF"));
        const QString rntc = core::CelulaPorTitulo(m_gridveiculos, l, QStringLiteral("RNTC"));
        const QString condicao = QStringLiteral("veic_trans = ? AND veic_placa = ? AND veic_uf = ?");
        core::LimpaCamposValores();
        // The lookup ignores status, so a vehicle just marked 'D' is found and updated instead of
        // being inserted twice. FOR UPDATE holds the row until the transaction ends.
        if (!cxCadtransp().consulta(QStringLiteral("SELECT veic_trans FROM TRANSPORTADORA_VEICULOS WHERE ") + condicao
                               + QStringLiteral(" FOR UPDATE"),
                           {codigo, placa, uf})
                 .eof()) {
            core::AdicionaCampoValor(QStringLiteral("veic_status"), QStringLiteral("A"));
            core::AdicionaCampoValor(QStringLiteral("veic_rntc"), rntc, QStringLiteral("RNTC"));
            core::ExecutaUpdate(VEICULOS, condicao, {codigo, placa, uf});
        } else {
            core::AdicionaCampoValor(QStringLiteral("veic_trans"), codigo);
            core::AdicionaCampoValor(QStringLiteral("veic_placa"), placa, QStringLiteral("Placa"));
            core::AdicionaCampoValor(QStringLiteral("veic_uf"), uf, QStringLiteral("UF do veiculo"));
            core::AdicionaCampoValor(QStringLiteral("veic_rntc"), rntc, QStringLiteral("RNTC"));
            core::AdicionaCampoValor(QStringLiteral("veic_status"), QStringLiteral("A"));
            core::ExecutaInsert(VEICULOS);
        }
    }
}

void frmcadtransp::cmdSalvar_Click()
{
    if (!confereGravacao())
        return;
    const QString codigo = m_txtCodigo->text().trimmed();
    const qlonglong numero = *core::InteiroDigitado(codigo);
    // The codes are compared as numbers, so a carrier loaded as "007" is still an edit when the
    // box reads "7". A different number makes the save an insert.
    const bool edicao = !m_codigoCarregado.isEmpty() && core::InteiroDigitado(m_codigoCarregado) == numero;
    QString gravado;
    const bool gravou = core::ExecutaGravacao(this, [&] {
        core::Transacao t(cxCadtransp());
        if (edicao) {
            // The condition uses the stored code and not the typed one, since "7" would not match
            // a row holding "007" as text. m_carregada carries the values the row had when it was
            // loaded.
            core::GravaEdicao(cxCadtransp(), TABELA_CADTRANSP, m_carregada, QStringLiteral("trans_cod = ?"), {m_codigoCarregado}, [&] {
                core::LimpaCamposValores();
                camposDaTransportadora();
                core::ExecutaUpdate(TABELA_CADTRANSP, QStringLiteral("trans_cod = ?"), {m_codigoCarregado});
                gravaVeiculos(m_codigoCarregado);
            });
            gravado = m_codigoCarregado;
        } else {
            // A new carrier only inserts: the typed code while no carrier holds
            // it, else the next free one.
            const auto escolhe = [&](core::Conexao& c, bool atual) -> QString {
                // Returning the number as text drops leading zeros, so a typed "007" is saved as
                // "7". An excluded carrier also counts as holding its code.
                if (CodigoTransportadoraExistente(c, numero, atual).isEmpty())
                    return QString::number(numero);
                return ProximoCodigoTransportadora(c, atual);
            };
            gravado = core::GravaComNovoCodigo(
                cxCadtransp(), TABELA_CADTRANSP, QStringLiteral("trans_cod"),
                [&](const QString& novo) {
                    core::LimpaCamposValores();
                    core::AdicionaCampoValor(QStringLiteral("trans_cod"), novo);
                    camposDaTransportadora();
                    core::ExecutaInsert(TABELA_CADTRANSP);
                    gravaVeiculos(novo);
                },
                escolhe);
        }
        // The commit comes after both the carrier and its vehicles, so they take effect together.
        t.commit();
    });
    // After a failed save the form keeps what was typed, and the loaded code with it, so the user
    // can try again.
    if (!gravou)
        return;
    AvisaCodigoTrocado(this, QString::number(numero), gravado);
    cmdNovo_Click();
}

// Excluding sets status 'E' and keeps the row, so its code stays taken and a later save under it
// restores the carrier. The target comes from the code box, not from the loaded carrier; if no
// carrier matches, the form is still reset.
void frmcadtransp::CMDEXCLUIR_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja Excluir Os Dados ?"), atencaoCadtransp()))
        return;
    const auto numero = core::InteiroDigitado(m_txtCodigo->text());
    const QString existente = numero ? CodigoTransportadoraExistente(cxCadtransp(), *numero) : QString();
    if (!existente.isEmpty())
        cxCadtransp().executa(QStringLiteral("UPDATE TRANSPORTADORA SET trans_status = 'E' WHERE trans_cod = ?"), {existente});
    cmdNovo_Click();
}

void frmcadtransp::cmbSair_Click()
{
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja Realmente Sair ?"), atencaoCadtransp()))
        close();
}

// Calls the lookup directly because putting the focus on the code box does not raise its focus-out
// event. A search that returns an empty code leaves the other fields untouched.
void frmcadtransp::pesquisaF2()
{
    const QString codigo = core::PesquisaTransportadora();
    m_txtCodigo->setText(codigo);
    m_txtCodigo->setFocus();
    txtCodigo_LostFocus();
}

// Routes the keys, focus changes and double clicks that need special treatment; returning true
// stops the event there, and the rest goes on to the base class.
bool frmcadtransp::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Discards the hyphen key, so typed plates take the unseparated form the vehicle lookup
        // compares: "ABC1234", not "ABC-1234".
        if (obj == m_txtPlaca && k->key() == Qt::Key_Minus)
            return true;
        // Enter on the name goes to the selected person type, or to the company option when
        // neither is selected.
        if (enter && obj == m_txtRazao) {
            (m_optFisica->isChecked() ? m_optFisica : m_optJuridica)->setFocus();
            return true;
        }
        if (enter && obj == m_txtRNTC) {
            m_cmdadicionar->setFocus();
            return true;
        }
    } else if (ev->type() == QEvent::FocusOut && !core::paraUmaLista(static_cast<QFocusEvent*>(ev))) {
        if (obj == m_txtCodigo)
            txtCodigo_LostFocus();
        else if (obj == m_txtPlaca)
            m_txtPlaca->setText(m_txtPlaca->text().toUpper());
        else if (obj == m_cmbUFTransp)
            cmbUFTransp_LostFocus();
    } else if (ev->type() == QEvent::MouseButtonDblClick && obj == m_gridveiculos->viewport()) {
        // A negative row means the click hit none. The header row does get through here, but
        // gridveiculos_DblClick rejects it.
        const int linha = m_gridveiculos->LinhaDoClique(ev);
        if (linha >= 0)
            gridveiculos_DblClick(linha);
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

// F2 and Escape return without reaching the base class, so Escape can close the form only through
// the confirmation in cmbSair_Click.
void frmcadtransp::keyPressEvent(QKeyEvent* ev)
{
    switch (ev->key()) {
    case Qt::Key_F2:
        pesquisaF2();
        return;
    case Qt::Key_Escape:
        cmbSair_Click();
        return;
    default:
        FormularioProtegido::keyPressEvent(ev);
    }
}

} // namespace registers

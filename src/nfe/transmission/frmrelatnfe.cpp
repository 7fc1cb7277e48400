/*
 * Runs the filter window of the NF-e reports: the user narrows the notes by issuer, recipient,
 * city, product, nature, CFOP, period and status, and five buttons print them. Opening loads the
 * combo lists and lays out two grids, whose rows are themselves the record of the chosen natures
 * and CFOPs. Keys go through one event filter to trataEnter and trataTecla, which share the
 * confirma methods that look up a code's name. A report button has preparaRelatorio take a
 * snapshot with filtros, check the period, run the query and hand back a report to show.
 */
#include "frmrelatnfe.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/conexao.h"
#include "widgets/datas.h"
#include "core/filtros.h"
#include "widgets/camposformulario.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/listas.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nfe::transmission {
namespace {

using core::nomeado;

// What an untouched date mask returns. The focus-out checks let this text pass, while any other
// text that is not a date is refused.
const QString DATA_VAZIA = QStringLiteral("__/__/____");
const QString ATENCAO_RELATNFE = QStringLiteral("Atenção");

// Needs the full dd/MM/yyyy form and a day that exists, so 31/02/2024, a half-typed date and the
// empty mask are all invalid.
bool dataValida(const QString& texto) { return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")).isValid(); }

// Free typing is allowed, but NoInsert keeps Enter from adding the typed text to the list, which
// stays as the query filled it.
QComboBox* comboEditavel(const char* nome)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

bool ehEnterRelatnfe(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Reads column 0 of the chosen rows: row 0 is the header and the last row is left out, because
// adiciona writes at Rows() - 1 and that place is kept blank. With Rows() at 4, rows 1 and 2 are
// returned; with 2 or fewer the list is empty.
QStringList entradas(const core::Grade* g)
{
    QStringList t;
    for (int i = 1; i <= g->Rows() - 2; ++i)
        t << g->TextMatrix(i, 0);
    return t;
}

} // namespace

FrmRelatNFE::FrmRelatNFE(QWidget* parent)
    : shell::FormularioProtegido(parent)
    , lblEmitenteNome(nomeado(new QLabel, "lblEmitenteNome"))
    , lblEmitenteCNPJ(nomeado(new QLabel, "lblEmitenteCNPJ"))
    , lblEmitenteIE(nomeado(new QLabel, "lblEmitenteIE"))
    , txtcodclipesq(nomeado(new QLineEdit, "txtcodclipesq"))
    , lblrazaocli(nomeado(new QLabel, "lblrazaocli"))
    , cmbcidade(comboEditavel("cmbcidade"))
    , txtCodProd(nomeado(new QLineEdit, "txtCodProd"))
    , lblDescprod(nomeado(new QLabel, "lblDescprod"))
    , CMBNATUOPERPESQ(comboEditavel("CMBNATUOPERPESQ"))
    , cmdAdd(nomeado(new QPushButton(tr("Adicionar")), "cmdAdd"))
    , grid(nomeado(new core::Grade, "grid"))
    , cmbCFOP(comboEditavel("cmbCFOP"))
    , cmdAddCFOP(nomeado(new QPushButton(tr("Add")), "cmdAddCFOP"))
    , gridCfop(nomeado(new core::Grade, "gridCfop"))
    , mskdtini(nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "mskdtini"))
    , MSKDTFIM(nomeado(new core::MascaraEdit(QStringLiteral("##/##/####")), "MSKDTFIM"))
    , chkautorizado(nomeado(new QCheckBox(tr("Autorizado")), "chkautorizado"))
    , chkcancelado(nomeado(new QCheckBox(tr("Cancelado")), "chkcancelado"))
    , chktodos(nomeado(new QCheckBox(tr("Todos")), "chktodos"))
    , CHKVENCDUP(nomeado(new QCheckBox(tr("Venc. Dupl.")), "CHKVENCDUP"))
    , cmdrelnormal(nomeado(new QPushButton(tr("RELATÓRIO NORMAL")), "cmdrelnormal"))
    , CMDRELNOTAS(nomeado(new QPushButton(tr("RELATÓRIO RESUMIDO")), "CMDRELNOTAS"))
    , CMDRELDET(nomeado(new QPushButton(tr("RELATÓRIO DETALHADO")), "CMDRELDET"))
    , cmdRelDup(nomeado(new QPushButton(tr("RELATÓRIO DUPLICATAS")), "cmdRelDup"))
    , cmdRelCFOP(nomeado(new QPushButton(tr("RELATÓRIO TOTAL CFOP")), "cmdRelCFOP"))
    , CMDLIMPARPESQ(nomeado(new QPushButton(tr("LIMPAR")), "CMDLIMPARPESQ"))
{
    setObjectName(QStringLiteral("FrmRelatNFE"));
    setWindowTitle(tr("Relatório NFE"));

    auto* emitente = nomeado(new QGroupBox(tr("F1 - Pesquisa De Emitente")), "fraEmitente");
    auto* le = new QVBoxLayout(emitente);
    le->addWidget(lblEmitenteNome);
    le->addWidget(lblEmitenteCNPJ);
    le->addWidget(lblEmitenteIE);

    auto* filtrosBox = nomeado(new QGroupBox, "fraFiltros");
    auto* lf = new QGridLayout(filtrosBox);
    lf->addWidget(new QLabel(tr("F2 - Pesquisa Cliente / F5 - Pesquisa Fornecedor")), 0, 0, 1, 4);
    lf->addWidget(new QLabel(tr("Codigo")), 1, 0);
    lf->addWidget(new QLabel(tr("Razão")), 1, 1);
    lf->addWidget(txtcodclipesq, 2, 0);
    lf->addWidget(lblrazaocli, 2, 1, 1, 3);
    lf->addWidget(new QLabel(tr("Cidade")), 3, 0);
    lf->addWidget(cmbcidade, 3, 1, 1, 3);
    lf->addWidget(new QLabel(tr("F3 - Pesquisa Produtos")), 4, 0, 1, 4);
    lf->addWidget(new QLabel(tr("Codigo")), 5, 0);
    lf->addWidget(txtCodProd, 6, 0);
    lf->addWidget(lblDescprod, 6, 1, 1, 3);
    lf->addWidget(new QLabel(tr("Natureza de Operação:")), 7, 0);
    lf->addWidget(CMBNATUOPERPESQ, 7, 1, 1, 2);
    lf->addWidget(cmdAdd, 7, 3);
    lf->addWidget(grid, 8, 0, 1, 4);
    lf->addWidget(new QLabel(tr("CFOP:")), 9, 0);
    lf->addWidget(cmbCFOP, 9, 1, 1, 2);
    lf->addWidget(cmdAddCFOP, 9, 3);
    lf->addWidget(gridCfop, 10, 0, 1, 4);
    lf->addWidget(new QLabel(tr("Dt. Inicio")), 11, 0);
    lf->addWidget(mskdtini, 11, 1);
    lf->addWidget(new QLabel(tr("Dt. Fim")), 11, 2);
    lf->addWidget(MSKDTFIM, 11, 3);

    auto* status = nomeado(new QGroupBox(tr("Status :")), "fraStatus");
    auto* ls = new QHBoxLayout(status);
    ls->addWidget(chkautorizado);
    ls->addWidget(chkcancelado);
    ls->addWidget(chktodos);
    ls->addWidget(CHKVENCDUP);

    auto* botoes = new QGridLayout;
    botoes->addWidget(cmdrelnormal, 0, 0);
    botoes->addWidget(CMDRELNOTAS, 0, 1);
    botoes->addWidget(CMDRELDET, 0, 2);
    botoes->addWidget(cmdRelDup, 1, 0);
    botoes->addWidget(cmdRelCFOP, 1, 1);
    botoes->addWidget(CMDLIMPARPESQ, 1, 2);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(emitente);
    raiz->addWidget(filtrosBox);
    raiz->addWidget(status);
    raiz->addLayout(botoes);

    // This list serves twice: it gives the tab order and names the widgets that get the event
    // filter. A field left out of it would lose its Enter handling and its focus handling.
    const QList<QWidget*> ordem {txtcodclipesq, cmbcidade, txtCodProd, CMBNATUOPERPESQ, cmdAdd, grid, cmbCFOP,
                                 cmdAddCFOP, gridCfop, mskdtini, MSKDTFIM, chkautorizado, chkcancelado, chktodos,
                                 CHKVENCDUP, cmdrelnormal, CMDRELNOTAS, CMDRELDET, cmdRelDup, cmdRelCFOP,
                                 CMDLIMPARPESQ};
    for (qsizetype i = 1; i < ordem.size(); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    for (QWidget* w : ordem) {
        w->installEventFilter(this);
        // The focus of an editable combo sits in its inner text box, which receives the keys, so
        // the filter has to watch that box too. eventFilter maps it back to the combo.
        if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit())
            c->lineEdit()->installEventFilter(this);
    }
    // Enter is handled in trataEnter, which clicks the focused button itself. An auto-default
    // button could otherwise also react to Enter pressed in a text field.
    for (QPushButton* b : {cmdAdd, cmdAddCFOP, cmdrelnormal, CMDRELNOTAS, CMDRELDET, cmdRelDup, cmdRelCFOP,
                           CMDLIMPARPESQ})
        b->setAutoDefault(false);

    connect(CMDLIMPARPESQ, &QPushButton::clicked, this, &FrmRelatNFE::limpar);
    // The third argument is where the focus goes when there is nothing to add: from the natures on
    // to the CFOP, and from the CFOP on to the start date.
    connect(cmdAdd, &QPushButton::clicked, this, [this] { adiciona(CMBNATUOPERPESQ, grid, cmbCFOP); });
    connect(cmdAddCFOP, &QPushButton::clicked, this, [this] { adiciona(cmbCFOP, gridCfop, mskdtini); });
    // Qt's signal counts the rows below the header, whereas the grid's own methods count the fixed
    // rows as well. With one fixed row, a double click on Qt row 0 means grid row 1.
    connect(grid, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { removeLinha(grid, linha + grid->FixedRows()); });
    connect(gridCfop, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { removeLinha(gridCfop, linha + gridCfop->FixedRows()); });
    // The three boxes act as a radio group that may also be empty. Reacting just to a box being
    // turned on matters: marcaSituacao turns the others off, which raises this signal again with
    // false, and that must do nothing.
    for (QCheckBox* c : {chkautorizado, chkcancelado, chktodos})
        connect(c, &QCheckBox::toggled, this, [this, c](bool marcada) {
            if (marcada)
                marcaSituacao(c);
        });
    connect(cmdrelnormal, &QPushButton::clicked, this, [this] { relatorio(TipoRelatorioNfe::Normal); });
    connect(CMDRELNOTAS, &QPushButton::clicked, this, [this] { relatorio(TipoRelatorioNfe::Resumido); });
    connect(CMDRELDET, &QPushButton::clicked, this, [this] { relatorio(TipoRelatorioNfe::Detalhado); });
    connect(cmdRelDup, &QPushButton::clicked, this, [this] { relatorio(TipoRelatorioNfe::Duplicatas); });
    connect(cmdRelCFOP, &QPushButton::clicked, this, [this] { relatorio(TipoRelatorioNfe::TotalCfop); });
}

// limpar goes first because it blanks the filters and lays out the grids. The issuer label is left
// as it is, and on opening it is empty, which makes the issuer load pick the default company.
void FrmRelatNFE::carrega()
{
    limpar();
    CarregaEmitenteRelatorio();
    CarregaCidadesRelatorio();
    CarregaNaturezasRelatorio();
    MontaGridNaturezas();
    CarregaCfopsRelatorio();
    MontaGridCfops();
}

// The company of the name label; with the label empty (on opening) the default
// NF-e emitter, or the lowest code when no company is marked as such.
void FrmRelatNFE::CarregaEmitenteRelatorio()
{
    const QString nome = lblEmitenteNome->text();
    core::Registros r = nome.isEmpty()
        ? core::CONEXAO_GERAL().consulta(QStringLiteral(
              "SELECT EMP_NOM, EMP_CNPJ, EMP_IE FROM EMPRESAS"
              " ORDER BY CASE WHEN EMP_PADRAO_NFE = 'S' THEN 0 ELSE 1 END, EMP_COD LIMIT 1"))
        : core::CONEXAO_GERAL().consulta(
              QStringLiteral("SELECT EMP_NOM, EMP_CNPJ, EMP_IE FROM EMPRESAS WHERE EMP_NOM = ? LIMIT 1"), {nome});
    // When nothing is found the three labels keep what they show, so name, CNPJ and IE still
    // belong together.
    if (r.eof())
        return;
    lblEmitenteNome->setText(r.texto(0));
    lblEmitenteCNPJ->setText(r.texto(1));
    lblEmitenteIE->setText(r.texto(2));
}

void FrmRelatNFE::CarregaCidadesRelatorio()
{
    // COALESCE keeps a city without a name in the list: code 123 with no name reads " (123)". The
    // code in brackets also tells apart cities that share a name.
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CONCAT(COALESCE(CID_NOM, ''), ' (', CID_COD, ')') FROM CIDADES ORDER BY CID_NOM"));
    cmbcidade->clear();
    core::PreencheListaRecordset(r, cmbcidade);
    // Filling an empty combo makes its first entry current. Without this line the first city would
    // become a filter the user did not choose, since filtros reads the combo's text.
    cmbcidade->setEditText(QString());
}

void FrmRelatNFE::CarregaNaturezasRelatorio()
{
    // One entry per stored nature, shown in upper case. ORDER BY 1 sorts by that upper-case text
    // rather than by the stored one.
    core::Registros r = core::CONEXAO_GERAL().consulta(QStringLiteral(
        "SELECT UPPER(MAX(NFE_NATUOPER)) FROM NOTA_FISCAL_ELETRONICA GROUP BY NFE_NATUOPER ORDER BY 1"));
    CMBNATUOPERPESQ->clear();
    core::PreencheListaRecordset(r, CMBNATUOPERPESQ);
    CMBNATUOPERPESQ->setEditText(QString());
}

void FrmRelatNFE::CarregaCfopsRelatorio()
{
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT DISTINCT ITEMNFE_CFOP FROM ITEM_NFE ORDER BY ITEMNFE_CFOP"));
    // Unlike the other two lists, this one keeps what was typed: the text is read before clear()
    // wipes it and is put back after the refill, which would have shown the first entry.
    const QString texto = cmbCFOP->currentText();
    cmbCFOP->clear();
    core::PreencheListaRecordset(r, cmbCFOP);
    cmbCFOP->setEditText(texto);
}

void FrmRelatNFE::MontaGridNaturezas()
{
    // The column definition names no grid; it waits for the next MontaCabecalhoGrid call, which
    // says which grid it is for. Keep the two calls together, with no other grid's columns in
    // between.
    core::DefineColunaGrid(QStringLiteral("NATUREZA DE OPERAÇÃO"), 6785, QStringLiteral("E"));
    core::MontaCabecalhoGrid(grid, QStringLiteral("Tahoma"), 10);
}

void FrmRelatNFE::MontaGridCfops()
{
    core::DefineColunaGrid(QStringLiteral("CFOP"), 1745, QStringLiteral("E"));
    core::MontaCabecalhoGrid(gridCfop, QStringLiteral("Tahoma"), 10);
}

void FrmRelatNFE::limpar()
{
    txtcodclipesq->clear();
    lblrazaocli->clear();
    m_fornecedor = false;
    core::ReiniciaMascaraData(mskdtini);
    core::ReiniciaMascaraData(MSKDTFIM);
    // The focus is moved just when the field is on screen, as when LIMPAR is pressed. During
    // loading the window may not be visible yet.
    if (txtcodclipesq->isVisible())
        txtcodclipesq->setFocus();
    cmbcidade->setEditText(QString());
    CMBNATUOPERPESQ->setEditText(QString());
    // Turning this box on raises its toggled signal, and marcaSituacao then clears the other two.
    // If it is already on there is no signal, but then the others are off anyway.
    chkautorizado->setChecked(true);
    MontaGridNaturezas();
    MontaGridCfops();
}

void FrmRelatNFE::marcaSituacao(QCheckBox* marcada)
{
    for (QCheckBox* c : {chkautorizado, chkcancelado, chktodos})
        if (c != marcada)
            c->setChecked(false);
}

// Turns the recipient code into the name beside it, looking among suppliers or clients as
// m_fornecedor says, and moves on to the city. A blank code skips the search and blanks the name,
// so an old name cannot stay next to a new code.
void FrmRelatNFE::confirmaDestinatario()
{
    core::LimpaTextoCampo(txtcodclipesq);
    const QString codigo = txtcodclipesq->text();
    QString nome;
    if (!codigo.isEmpty()) {
        if (m_fornecedor) {
            nome = core::BuscaCampo(QStringLiteral("FORCOD"), QStringLiteral("FORNOM"), QStringLiteral("FORNECEDORES"),
                                    codigo, true);
            // The mark is added just to a name that was found; otherwise an unknown supplier code
            // would show "(FORNECEDOR)" with no name.
            if (!nome.isEmpty())
                nome += QStringLiteral("(FORNECEDOR)");
        } else {
            nome = core::BuscaCampo(QStringLiteral("CLICOD"), QStringLiteral("CLINOM"), QStringLiteral("CLIENTES"),
                                    codigo, true);
        }
    }
    lblrazaocli->setText(nome);
    cmbcidade->setFocus();
}

// The product's counterpart of confirmaDestinatario: an empty code clears the description without
// a query, and the focus goes on to the nature. Both Enter in the field and the F3 search end
// here.
void FrmRelatNFE::confirmaProduto()
{
    core::LimpaTextoCampo(txtCodProd);
    const QString codigo = txtCodProd->text();
    lblDescprod->setText(codigo.isEmpty() ? QString()
                                          : core::BuscaCampo(QStringLiteral("PROD_CODIGO"), QStringLiteral("PROD_NOME"),
                                                             QStringLiteral("PRODUTOS"), codigo, true));
    CMBNATUOPERPESQ->setFocus();
}

void FrmRelatNFE::erro(const QString& texto)
{
    platform::interaction().show(this, {ATENCAO_RELATNFE, texto, platform::Icon::Critical});
}

// An empty date may be left behind, since preparaRelatorio asks for it later. A wrong one is wiped
// and the focus comes back, so the user types it again from scratch.
void FrmRelatNFE::saiuDataInicio()
{
    const QString t = mskdtini->Text();
    if (t == DATA_VAZIA || dataValida(t))
        return;
    erro(QStringLiteral("Data digitada invalida, verifique."));
    core::ReiniciaMascaraData(mskdtini);
    mskdtini->setFocus();
}

void FrmRelatNFE::saiuDataFim()
{
    const QString t = MSKDTFIM->Text();
    if (dataValida(t)) {
        const QString ini = mskdtini->Text();
        // The order is checked once both dates are readable; a missing start date passes here. The
        // same day in both is a valid period, but 10/05/2024 to 09/05/2024 clears both fields, as
        // either one may be the mistake.
        if (dataValida(ini)
            && QDate::fromString(ini, QStringLiteral("dd/MM/yyyy")) > QDate::fromString(t, QStringLiteral("dd/MM/yyyy"))) {
            erro(QStringLiteral("Periodo digitado invalido, verifique."));
            core::ReiniciaMascaraData(mskdtini);
            core::ReiniciaMascaraData(MSKDTFIM);
            mskdtini->setFocus();
        }
        return;
    }
    if (t == DATA_VAZIA)
        return;
    erro(QStringLiteral("Data digitada invalida, verifique."));
    core::ReiniciaMascaraData(MSKDTFIM);
    MSKDTFIM->setFocus();
}

// Puts the combo's text in its grid unless the same text is there already. The comparison is
// exact, so another letter case or an extra blank makes a new entry. The focus returns to the
// combo for the next one.
void FrmRelatNFE::adiciona(QComboBox* combo, core::Grade* grade, QWidget* seVazio)
{
    const QString texto = combo->currentText();
    if (texto.trimmed().isEmpty()) {
        seVazio->setFocus();
        return;
    }
    if (!entradas(grade).contains(texto)) {
        // The cell is queued without naming a grid and lands in the row written by the next call,
        // so these two lines must stay in this order and together.
        core::AdicionaCelulaGrid(texto);
        core::AdicionaLinhaGrid(grade, grade->Rows() - 1);
    }
    combo->setFocus();
}

void FrmRelatNFE::removeLinha(core::Grade* grade, int linha)
{
    // The grid decides which rows hold data; a double click on any other row, such as the blank
    // one at the end, removes nothing.
    if (!grade->LinhaDeDados(linha))
        return;
    grade->RemoveItem(linha);
}

// Copies the fields as they stand, without checking them: the dates may still be the empty mask.
// The nature left in the combo travels apart from those in the grid, while the CFOP counts just
// when it was added to its grid.
FiltrosRelatorioNfe FrmRelatNFE::filtros() const
{
    FiltrosRelatorioNfe f;
    f.cnpjEmitente = lblEmitenteCNPJ->text();
    f.dataInicio = mskdtini->Text();
    f.dataFim = MSKDTFIM->Text();
    f.destinatario = txtcodclipesq->text();
    f.cidade = cmbcidade->currentText();
    f.produto = txtCodProd->text();
    f.natureza = CMBNATUOPERPESQ->currentText();
    f.naturezas = entradas(grid);
    f.cfops = entradas(gridCfop);
    f.situacao = chkautorizado->isChecked()  ? SituacaoRelatorioNfe::Autorizado
               : chkcancelado->isChecked() ? SituacaoRelatorioNfe::Cancelado
                                           : SituacaoRelatorioNfe::Todos;
    f.vencimentoDuplicata = CHKVENCDUP->isChecked();
    return f;
}

std::optional<reports::Relatorio> FrmRelatNFE::preparaRelatorio(TipoRelatorioNfe tipo)
{
    // One snapshot serves the check, the query and the report, so the filters handed to the report
    // are those that selected its rows.
    const FiltrosRelatorioNfe f = filtros();
    // The period is checked again here because the focus-out checks accept empty dates, whereas a
    // report needs both.
    if (!dataValida(f.dataInicio) || !dataValida(f.dataFim)
        || QDate::fromString(f.dataInicio, QStringLiteral("dd/MM/yyyy"))
               > QDate::fromString(f.dataFim, QStringLiteral("dd/MM/yyyy"))) {
        erro(QStringLiteral("Periodo invalido, verifique."));
        mskdtini->setFocus();
        return std::nullopt;
    }
    core::Registros linhas = ConsultaRelatorioNfe(tipo, f);
    if (linhas.vazio()) {
        erro(QStringLiteral("Nenhuma nota encontrada para os dados digitados, verifique"));
        return std::nullopt;
    }
    // The rows are moved into the report, so the test for an empty result has to come before this
    // line and nothing may read them after it.
    return RelatorioNfe(tipo, std::move(linhas), f);
}

void FrmRelatNFE::relatorio(TipoRelatorioNfe tipo)
{
    if (std::optional<reports::Relatorio> r = preparaRelatorio(tipo))
        r->visualiza(this);
}

// Answers true when the key was meant for this window, even if the user closed the search without
// choosing; the key must then go no further. False lets the normal handling run.
bool FrmRelatNFE::trataTecla(int tecla)
{
    switch (tecla) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1: {
        const QString codigo = core::PesquisaEmpresa();
        if (codigo.isEmpty())
            return true;
        const QString nome =
            core::BuscaCampo(QStringLiteral("EMP_COD"), QStringLiteral("EMP_NOM"), QStringLiteral("EMPRESAS"), codigo, true);
        // An empty name must not reach the label: CarregaEmitenteRelatorio would take it as "no
        // company yet" and switch to the default issuer.
        if (nome.isEmpty())
            return true;
        lblEmitenteNome->setText(nome);
        CarregaEmitenteRelatorio();
        return true;
    }
    case Qt::Key_F2:
    case Qt::Key_F5: {
        const bool fornecedor = tecla == Qt::Key_F5;
        const QString codigo = fornecedor ? core::PesquisaFornecedor() : core::PesquisaClienteFantasia(false);
        if (codigo.isEmpty())
            return true;
        txtcodclipesq->setText(codigo);
        // The flag is up just for the length of this one look-up. A code typed by hand and
        // confirmed with Enter is therefore searched among the clients.
        m_fornecedor = fornecedor;
        confirmaDestinatario();
        m_fornecedor = false;
        return true;
    }
    case Qt::Key_F3: {
        const QString codigo = core::PesquisaProdutoAtivo();
        if (codigo.isEmpty())
            return true;
        txtCodProd->setText(codigo);
        confirmaProduto();
        return true;
    }
    default:
        return false;
    }
}

// Enter walks the form in its own order, which differs from Tab: it skips the add buttons and
// grids, and goes from a status box straight to the summary report. A widget not named here, such
// as a grid or CHKVENCDUP, gives false and keeps its usual behaviour.
bool FrmRelatNFE::trataEnter(QWidget* campo)
{
    if (campo == txtcodclipesq) {
        confirmaDestinatario();
    } else if (campo == cmbcidade) {
        txtCodProd->setFocus();
    } else if (campo == txtCodProd) {
        confirmaProduto();
    } else if (campo == CMBNATUOPERPESQ) {
        cmbCFOP->setFocus();
    } else if (campo == cmbCFOP) {
        mskdtini->setFocus();
    } else if (campo == mskdtini || campo == MSKDTFIM) {
        core::FocaProximoCampo(campo);
    } else if (campo == chkautorizado || campo == chkcancelado || campo == chktodos) {
        CMDRELNOTAS->setFocus();
    } else if (auto* b = qobject_cast<QPushButton*>(campo)) {
        b->click();
    } else {
        return false;
    }
    return true;
}

bool FrmRelatNFE::eventFilter(QObject* objeto, QEvent* evento)
{
    QWidget* campo = qobject_cast<QWidget*>(objeto);
    // A combo's text box speaks for its combo.
    if (campo && qobject_cast<QComboBox*>(campo->parentWidget()) && qobject_cast<QLineEdit*>(campo))
        campo = campo->parentWidget();
    if (campo && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (ehEnterRelatnfe(k) && trataEnter(campo))
            return true;
        // A handled key returns true and stops here. If it went on, it could reach keyPressEvent
        // as well and open the same search a second time.
        if ((k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) && trataTecla(k->key()))
            return true;
    } else if (campo && evento->type() == QEvent::FocusIn) {
        if (qobject_cast<QLineEdit*>(campo) || qobject_cast<QComboBox*>(campo))
            core::SelecionaTexto(campo);
    } else if (campo && evento->type() == QEvent::FocusOut) {
        const auto* fo = static_cast<QFocusEvent*>(evento);
        // Switching to another program or opening a popup is not leaving the field. Without this
        // test, a half-typed date would bring up the error message and be erased.
        if (fo->reason() != Qt::ActiveWindowFocusReason && fo->reason() != Qt::PopupFocusReason) {
            if (campo == mskdtini)
                saiuDataInicio();
            else if (campo == MSKDTFIM)
                saiuDataFim();
        }
    }
    return shell::FormularioProtegido::eventFilter(objeto, evento);
}

// Catches the keys that arrive at the window itself, for instance from a widget without the
// filter, so F1 to F3, F5 and Esc work there too.
void FrmRelatNFE::keyPressEvent(QKeyEvent* ev)
{
    if (trataTecla(ev->key()))
        return;
    shell::FormularioProtegido::keyPressEvent(ev);
}

void registraFrmRelatNFE()
{
    core::registraFormulario(QStringLiteral("FrmRelatNFE"), [](QWidget* parent) { return new FrmRelatNFE(parent); });
}

} // namespace nfe::transmission

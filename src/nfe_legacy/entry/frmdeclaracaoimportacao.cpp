/*
 * Edits the import declarations of one note item, handed in and out as tagged text in
 * TEXTO_DI_CARREGAR. The text is read into GRIDDI on the first show and written back from it when
 * the dialog closes. The fields and the additions grid hold one declaration at a time: including
 * it puts a row in GRIDDI, and a double click takes the row out and back into the fields.
 * Additions work the same way one level down. The two "em edição" members keep the item number of
 * the row taken out and are empty for a new one. In both grids row 0 is the heading and the last
 * row holds no data.
 */
#include "frmdeclaracaoimportacao.h"

#include "declaracoesnotafisc.h"

#include "nfe/entry/codigosnfe.h"

#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/documentos.h"
#include "core/estados.h"
#include "core/filtros.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace nfe_legacy::entry {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

const QString ATENCAO_DI = QStringLiteral("Atenção");
const QString MASCARA_DATA_DI = QStringLiteral("##/##/####");
const QString MASCARA_CNPJ_DI = QStringLiteral("##.###.###/####-##");

// The captions of the declarations list, in the order of the record's tags.
const QStringList& titulosDeclaracaoDI()
{
    // Rows are read and written by these captions and then stored by position under
    // TagsDeclaracaoDI, so both lists must keep the same length and order.
    static const QStringList t = {"Item", "Número", "Data", "Exportador", "Via Transporte", "Valor da AFRMM",
                                  "Tipo Importação", "UF Desembaraço", "Local Desembaraço", "Data Desembaraço",
                                  "UF Adquirente", "CNPJ Adquirente", "Adições"};
    return t;
}

const QStringList& titulosAdicaoDI()
{
    // Matches TagsAdicaoDI position by position, for the same reason.
    static const QStringList t = {"Item", "Número", "Fabricante", "Desconto", "Drawback"};
    return t;
}

// The characters the free boxes keep ("<" and ">" dropped: they would end a tag of the text).
const QString& permitidosDI()
{
    static const QString p = QStringLiteral("abcdefghijklmnopqrstuvwxyzçáéíóúàèìòùâêîôûãõ0123456789"
                                            "!@#$%&()-+*={[]}\\/:;?,. ");
    return p;
}

void mensagemDI(QWidget* pai, Icon icone, const QString& texto)
{
    platform::interaction().show(pai, {ATENCAO_DI, texto, icone, {Button::Ok}, Button::Ok});
}

// The combo is editable so that text can be typed, but NoInsert keeps typed text out of the list.
// It starts on no item.
QComboBox* caixaDI(const char* nome, const QStringList& itens)
{
    auto* c = nomeado(new QComboBox, nome);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(itens);
    c->setCurrentIndex(-1);
    return c;
}

// The combo on the item equal to its text, or on none.
void selecionaIgualDI(QComboBox* c)
{
    // The text is read first, because changing the index also changes what the edit box shows.
    const QString t = c->currentText();
    const int i = c->findText(t, Qt::MatchExactly);
    c->setCurrentIndex(i);
    // Typed text that is not exactly an item is emptied, so the required field check then sees an
    // unfilled box.
    if (i < 0)
        c->setEditText(QString());
}

// Like selecionaIgualDI, but for a stored text: one that is not in the list leaves the box empty
// and has to be chosen again.
void poeNaCaixaDI(QComboBox* c, const QString& texto)
{
    c->setCurrentIndex(c->findText(texto, Qt::MatchExactly));
    if (c->currentIndex() < 0)
        c->setEditText(QString());
}

// The column definitions do not name a grid, so the heading call has to follow them directly.
// There must be a width for each caption, as both are read with the same index.
void montaGradeDI(core::Grade* g, const QStringList& titulos, const QList<int>& larguras)
{
    for (int i = 0; i < titulos.size(); ++i)
        core::DefineColunaGrid(titulos[i], larguras[i], QStringLiteral("E"));
    core::MontaCabecalhoGrid(g, QStringLiteral("tahoma"), 10);
}

QString duasCasasDI(const QString& t)
{
    // Text that cannot be read as a number becomes "0,00", so the stored amount can be read back
    // as a number.
    const std::optional<core::Decimal> d = core::Decimal::le(t);
    return d ? d->formata(2) : QStringLiteral("0,00");
}

// The cell texts of a row in the order of the captions.
QStringList linhaDI(const core::Grade* g, int linha, const QStringList& titulos)
{
    QStringList v;
    for (const QString& t : titulos)
        v << core::CelulaPorTitulo(g, linha, t);
    return v;
}

// Adds a row at the index given; it does not overwrite the one there. Passing Rows() - 1 puts it
// before the blank last row, which stays last.
void poeLinhaDI(core::Grade* g, int indice, const QStringList& titulos, const QStringList& valores)
{
    // The cells are built for the grid's real column count and filled by caption, so a column
    // without a value stays empty.
    QStringList celulas;
    for (int c = 0; c < g->Cols(); ++c)
        celulas << QString();
    for (int i = 0; i < titulos.size(); ++i) {
        // The column comes back as text, empty when the caption is not in the grid. Missing values
        // are written as empty cells.
        const QString c = core::ColunaPorTitulo(g, titulos[i]);
        if (!c.isEmpty())
            celulas[c.toInt()] = valores.value(i);
    }
    g->adicionaCelulas(celulas, indice);
}

// Numbers the data rows from 1 in their present order. With row 2 of three taken out, the items
// left as 1 and 3 become 1 and 2.
void renumeraDI(core::Grade* g)
{
    const QString c = core::ColunaPorTitulo(g, QStringLiteral("Item"));
    for (int i = 1; i < g->Rows() - 1; ++i)
        g->setTextMatrix(i, c.toInt(), QString::number(i));
}

} // namespace

// Creates the fields with the object names given, lays them out, connects the buttons and the
// event filter, and ends with empty fields and empty lists. The list text is not read here, as the
// caller sets it after construction.
frmDeclaracaoImportacao::frmDeclaracaoImportacao(QWidget* parent)
    : QDialog(parent)
    , txtDi(nomeado(new QLineEdit, "txtDi"))
    , mskDataRegistro(nomeado(new core::MascaraEdit(MASCARA_DATA_DI), "mskDataRegistro"))
    , txtCodExport(nomeado(new QLineEdit, "txtCodExport"))
    , cmbViaTransp(caixaDI("cmbViaTransp",
                           {"1-Marítima", "2-Fluvial", "3-Lacustre", "4-Aérea", "5-Postal", "6-Ferroviária",
                            "7-Rodoviária", "8-Conduto / Rede Transmissão", "9-Meios Próprios",
                            "10-Entrada/Saída ficta", "11-Courier", "12-Handcarry"}))
    , txtValAFRMM(nomeado(new QLineEdit, "txtValAFRMM"))
    , cmbTipoImp(caixaDI("cmbTipoImp", {"1 - Por conta própria", "2 - Por conta e ordem", "3 - Encomenda"}))
    , cmbUFdesembaraco(caixaDI("cmbUFdesembaraco", core::SiglasEstados()))
    , txtLocal(nomeado(new QLineEdit, "txtLocal"))
    , mskDataDesembaraco(nomeado(new core::MascaraEdit(MASCARA_DATA_DI), "mskDataDesembaraco"))
    , cmbUFadiquirente(caixaDI("cmbUFadiquirente", core::SiglasEstados()))
    , mskCnpj(nomeado(new core::MascaraEdit(MASCARA_CNPJ_DI), "mskCnpj"))
    , txtNumeroAdicao(nomeado(new QLineEdit, "txtNumeroAdicao"))
    , txtCodFabricante(nomeado(new QLineEdit, "txtCodFabricante"))
    , txtValDesconto(nomeado(new QLineEdit, "txtValDesconto"))
    , txtNumeroDrawback(nomeado(new QLineEdit, "txtNumeroDrawback"))
    , GRIDDI(nomeado(new core::Grade, "GRIDDI"))
    , grid(nomeado(new core::Grade, "grid"))
    , cmdIncluirDI(core::BotaoSemPadrao("cmdIncluirDI", QStringLiteral("Incluir")))
    , cmdExcluirDI(core::BotaoSemPadrao("cmdExcluirDI", QStringLiteral("Excluir")))
    , cmdIncluir(core::BotaoSemPadrao("cmdIncluir", QStringLiteral("Incluir")))
    , cmdExcluir(core::BotaoSemPadrao("cmdExcluir", QStringLiteral("Excluir")))
    , CMDSAIR(core::BotaoSemPadrao("CMDSAIR", QStringLiteral("Sair")))
{
    setObjectName(QStringLiteral("frmDeclaracaoImportacao"));
    setWindowTitle(QStringLiteral("Declaração de Importação"));
    txtDi->setMaxLength(12);
    txtCodExport->setMaxLength(60);
    txtValAFRMM->setMaxLength(13);
    txtLocal->setMaxLength(60);
    txtNumeroAdicao->setMaxLength(3);
    txtCodFabricante->setMaxLength(60);
    txtValDesconto->setMaxLength(13);
    txtNumeroDrawback->setMaxLength(11);

    // Puts a field with its caption into a grid cell; largura is the number of columns it spans.
    const auto campo = [](QGridLayout* g, int l, int c, const QString& legenda, QWidget* w, int largura = 1) {
        g->addWidget(core::ComLegenda(legenda, w), l, c, 1, largura);
    };
    auto* declaracao = new QGroupBox(QStringLiteral("Declaração"));
    auto* gd = new QGridLayout(declaracao);
    campo(gd, 0, 0, QStringLiteral("*Número DI/DSI/DA/DRI-E"), txtDi);
    campo(gd, 0, 1, QStringLiteral("*Data registro"), mskDataRegistro);
    campo(gd, 0, 2, QStringLiteral("*Cod. Exportador"), txtCodExport, 2);
    campo(gd, 1, 0, QStringLiteral("*Via de Transporte Internacional"), cmbViaTransp);
    campo(gd, 1, 1, QStringLiteral("*Valor da AFRMM"), txtValAFRMM);
    campo(gd, 1, 2, QStringLiteral("*Tipo Importação"), cmbTipoImp, 2);
    auto* desembaraco = new QGroupBox(QStringLiteral("Desembaraço aduaneiro"));
    auto* gdes = new QGridLayout(desembaraco);
    campo(gdes, 0, 0, QStringLiteral("*UF"), cmbUFdesembaraco);
    campo(gdes, 0, 1, QStringLiteral("*Local"), txtLocal);
    campo(gdes, 0, 2, QStringLiteral("*Data"), mskDataDesembaraco);
    gd->addWidget(desembaraco, 2, 0, 1, 3);
    auto* adquirente = new QGroupBox(QStringLiteral("Adquirente ou Encomendante"));
    auto* gadq = new QGridLayout(adquirente);
    campo(gadq, 0, 0, QStringLiteral("UF"), cmbUFadiquirente);
    campo(gadq, 0, 1, QStringLiteral("CNPJ"), mskCnpj);
    gd->addWidget(adquirente, 2, 3);
    auto* adicoes = new QGroupBox(QStringLiteral("Adições(100 no Máximo)"));
    auto* ga = new QGridLayout(adicoes);
    campo(ga, 0, 0, QStringLiteral("*Número"), txtNumeroAdicao);
    campo(ga, 0, 1, QStringLiteral("*Cód. Fabricante"), txtCodFabricante);
    campo(ga, 0, 2, QStringLiteral("Desconto"), txtValDesconto);
    campo(ga, 0, 3, QStringLiteral("Número do ato concessório de Drawback"), txtNumeroDrawback);
    ga->addWidget(cmdIncluir, 0, 4, Qt::AlignBottom);
    ga->addWidget(cmdExcluir, 0, 5, Qt::AlignBottom);
    ga->addWidget(grid, 1, 0, 1, 6);
    gd->addWidget(adicoes, 3, 0, 1, 4);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdIncluirDI);
    botoes->addWidget(cmdExcluirDI);
    botoes->addStretch();
    botoes->addWidget(CMDSAIR);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(declaracao);
    raiz->addLayout(botoes);
    raiz->addWidget(GRIDDI, 1);

    core::ComportamentoCampo::Opcoes opcoes;
    opcoes.cores = core::ComportamentoCampo::Cores::Nenhuma;
    // These are the fields whose leave rules are in saiu. A field missing from this list would
    // never have its text checked or tidied on leaving.
    for (QWidget* w : std::initializer_list<QWidget*> {txtDi, mskDataRegistro, txtCodExport, cmbViaTransp, txtValAFRMM,
                                                       cmbTipoImp, cmbUFdesembaraco, txtLocal, mskDataDesembaraco,
                                                       cmbUFadiquirente, mskCnpj, txtNumeroAdicao, txtCodFabricante,
                                                       txtValDesconto, txtNumeroDrawback}) {
        core::ComportamentoCampo::aplica(w, opcoes);
        // Qt calls the filter installed last first, so this dialog sees an event before a filter
        // set by the line above.
        w->installEventFilter(this);
    }
    // Mouse events of a scrolling grid arrive at its viewport, so the filter has to sit there to
    // see a double click.
    GRIDDI->viewport()->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    connect(cmdIncluirDI, &QPushButton::clicked, this, &frmDeclaracaoImportacao::AdicionaDeclaracaoImportacao);
    connect(cmdExcluirDI, &QPushButton::clicked, this, &frmDeclaracaoImportacao::cmdExcluirDI_Click);
    connect(cmdIncluir, &QPushButton::clicked, this, &frmDeclaracaoImportacao::AdicionaAdicaoDI);
    connect(cmdExcluir, &QPushButton::clicked, this, &frmDeclaracaoImportacao::cmdExcluir_Click);
    // reject ends in done, which is overridden here, so leaving by this button keeps the list too.
    connect(CMDSAIR, &QPushButton::clicked, this, &frmDeclaracaoImportacao::reject);

    // This also sets up the additions grid, which is why just the declarations heading is built
    // after it.
    limpaDeclaracao();
    cabecalhoDeclaracoes();
}

void frmDeclaracaoImportacao::cabecalhoDeclaracoes()
{
    // One width per caption, so the width list grows along with the captions.
    QList<int> larguras;
    for (int i = 0; i < titulosDeclaracaoDI().size(); ++i)
        larguras << 1000;
    montaGradeDI(GRIDDI, titulosDeclaracaoDI(), larguras);
}

void frmDeclaracaoImportacao::cabecalhoAdicoes()
{
    // Five widths for the five captions of titulosAdicaoDI; a new caption needs a width here too.
    montaGradeDI(grid, titulosAdicaoDI(), {1000, 1000, 4205, 2000, 2000});
}

void frmDeclaracaoImportacao::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Qt can send further show events to the same dialog. Reading the text again would put the old
    // list over what the operator has changed since.
    if (m_ativado)
        return;
    m_ativado = true;
    // Nothing stored: the empty list made by the constructor stays. The caller must have set the
    // text before the dialog is shown.
    if (TEXTO_DI_CARREGAR.isEmpty())
        return;
    cabecalhoDeclaracoes();
    // Rows go in one after the other before the blank last row, so the order of the text is kept.
    for (const QStringList& r : LeDeclaracoesDI(TEXTO_DI_CARREGAR))
        poeLinhaDI(GRIDDI, GRIDDI->Rows() - 1, titulosDeclaracaoDI(), r);
}

// QDialog closes through done for accept, reject, Escape and the window's close button, so the
// text is written back whichever is used and no way of closing discards the changes. The base call
// comes last, so the text is ready before the dialog ends.
void frmDeclaracaoImportacao::done(int resultado)
{
    TEXTO_DI_CARREGAR = MontaTextoDI();
    QDialog::done(resultado);
}

QString frmDeclaracaoImportacao::MontaTextoDI() const
{
    QVector<QStringList> registros;
    // Starts after the heading and stops before the blank last row. The last cell already holds
    // the additions as tagged text and goes inside ADIC as it is.
    for (int i = 1; i < GRIDDI->Rows() - 1; ++i)
        registros << linhaDI(GRIDDI, i, titulosDeclaracaoDI());
    return EscreveRegistrosDI(registros, TagsDeclaracaoDI());
}

// Counts what lies between the heading and the blank last row: five rows in the grid mean three
// records, two rows mean none.
int frmDeclaracaoImportacao::quantas(const core::Grade* g)
{
    int n = 0;
    for (int i = 1; i < g->Rows() - 1; ++i)
        ++n;
    return n;
}

// Empties the fields and the additions, but leaves m_declaracaoEmEdicao alone; a caller that ends
// an edit has to clear it as well.
void frmDeclaracaoImportacao::limpaDeclaracao()
{
    for (QLineEdit* c : {txtDi, txtCodExport, txtValAFRMM, txtLocal})
        c->clear();
    for (core::MascaraEdit* m : {mskDataRegistro, mskDataDesembaraco, mskCnpj})
        m->setText(QString());
    for (QComboBox* c : {cmbViaTransp, cmbUFdesembaraco, cmbUFadiquirente}) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    // The import type goes back to its first item, unlike the other combos, which go to none.
    cmbTipoImp->setCurrentIndex(0);
    // Disabled because no transport is chosen now; viaTranspSaiu enables it again.
    txtValAFRMM->setEnabled(false);
    limpaAdicao();
    cabecalhoAdicoes();
    // The additions grid starts afresh, so a number kept from the former one would point at a row
    // that is gone.
    m_adicaoEmEdicao.clear();
}

// Leaves m_adicaoEmEdicao as it is, since the callers decide whether an edit has ended.
void frmDeclaracaoImportacao::limpaAdicao()
{
    for (QLineEdit* c : {txtNumeroAdicao, txtCodFabricante, txtValDesconto, txtNumeroDrawback})
        c->clear();
}

void frmDeclaracaoImportacao::viaTranspSaiu()
{
    selecionaIgualDI(cmbViaTransp);
    // Compares the whole code before the dash, not its first character: "1-Marítima" gives "1",
    // while "10-Entrada/Saída ficta" gives "10" and does not count.
    const bool maritima = cmbViaTransp->currentText().section(QLatin1Char('-'), 0, 0).trimmed() == QLatin1String("1");
    txtValAFRMM->setEnabled(maritima);
    // The value belongs to sea transport alone, so one typed before the transport was changed is
    // dropped.
    if (!maritima)
        txtValAFRMM->clear();
}

// Stops at the first field that fails, shows its message and puts the focus there. The buyer's
// state and CNPJ are optional and are not looked at.
bool frmDeclaracaoImportacao::confereDeclaracao()
{
    const auto recusa = [this](QWidget* campo, const QString& texto) {
        mensagemDI(this, Icon::Critical, texto);
        campo->setFocus();
        return false;
    };
    if (txtDi->text().trimmed().isEmpty())
        return recusa(txtDi, QStringLiteral("Número não preenchido, verifique."));
    // LeData has to yield a date, so a mask with blanks or an impossible day is refused as not
    // filled in.
    if (!core::LeData(mskDataRegistro->text()))
        return recusa(mskDataRegistro, QStringLiteral("Data do registro não preenchida, verifique."));
    if (txtCodExport->text().isEmpty())
        return recusa(txtCodExport, QStringLiteral("Código do exportador não preenchido, verifique."));
    if (cmbViaTransp->currentText().isEmpty())
        return recusa(cmbViaTransp, QStringLiteral("Via de transporte não preenchida, verifique."));
    // The value is required for code "1" alone, the same test that enables the field in
    // viaTranspSaiu.
    if (cmbViaTransp->currentText().section(QLatin1Char('-'), 0, 0).trimmed() == QLatin1String("1")
        && !core::Decimal::ehNumero(txtValAFRMM->text()))
        return recusa(txtValAFRMM, QStringLiteral("Valor da AFRMM não preenchido, verifique."));
    if (cmbTipoImp->currentText().isEmpty())
        return recusa(cmbTipoImp, QStringLiteral("Tipo da importação não preenchido, verifique."));
    if (cmbUFdesembaraco->currentText().isEmpty())
        return recusa(cmbUFdesembaraco, QStringLiteral("UF do desembaraço aduaneiro não preenchido, verifique."));
    if (txtLocal->text().isEmpty())
        return recusa(txtLocal, QStringLiteral("Local de desembaraço não preenchido, verifique."));
    if (!core::LeData(mskDataDesembaraco->text()))
        return recusa(mskDataDesembaraco, QStringLiteral("Data de desembaraço não preenchida, verifique."));
    return true;
}

void frmDeclaracaoImportacao::AdicionaDeclaracaoImportacao()
{
    if (!confereDeclaracao())
        return;
    // An edited declaration keeps its item number and skips the limit, since its row was counted
    // before it was taken out. A new one gets the count plus one: after three rows it is "4".
    QString item = m_declaracaoEmEdicao;
    if (item.isEmpty()) {
        // At the limit what was typed is thrown away and the focus goes to the exit button.
        if (quantasDeclaracoes() >= 100) {
            mensagemDI(this, Icon::Information, QStringLiteral("Limite de declarações atingido."));
            limpaDeclaracao();
            CMDSAIR->setFocus();
            return;
        }
        item = QString::number(quantasDeclaracoes() + 1);
    }
    QVector<QStringList> adicoes;
    // Takes the rows of the additions grid; an addition still in its fields counts once it has
    // been included.
    for (int i = 1; i < grid->Rows() - 1; ++i)
        adicoes << linhaDI(grid, i, titulosAdicaoDI());
    // Thirteen values in the order of titulosDeclaracaoDI, with the additions as tagged text in
    // the last.
    const QStringList valores = {item,
                                 txtDi->text(),
                                 mskDataRegistro->text(),
                                 txtCodExport->text(),
                                 cmbViaTransp->currentText(),
                                 txtValAFRMM->text(),
                                 cmbTipoImp->currentText(),
                                 cmbUFdesembaraco->currentText(),
                                 txtLocal->text(),
                                 mskDataDesembaraco->text(),
                                 cmbUFadiquirente->currentText(),
                                 mskCnpj->text(),
                                 EscreveRegistrosDI(adicoes, TagsAdicaoDI())};
    const int posicao = item.toInt();
    const bool emEdicao = !m_declaracaoEmEdicao.isEmpty();
    // Puts an edited row back where it came from. With items 1, 2 and 3 and item 2 taken out, the
    // grid has four rows, heading and blank one included; position 2 is within 3, so the row goes
    // between 1 and 3. A new declaration, or a number out of range, goes to the end.
    poeLinhaDI(GRIDDI, emEdicao && posicao >= 1 && posicao <= GRIDDI->Rows() - 1 ? posicao : GRIDDI->Rows() - 1,
               titulosDeclaracaoDI(), valores);
    mensagemDI(this, Icon::Information, QStringLiteral("Declaração e importação adicionada com sucesso."));
    limpaDeclaracao();
    // Cleared after the row is in place; left set, the next declaration would be taken for an edit
    // of the same number.
    m_declaracaoEmEdicao.clear();
    if (quantasDeclaracoes() >= 100)
        CMDSAIR->setFocus();
    else
        txtDi->setFocus();
}

void frmDeclaracaoImportacao::GRIDDI_DblClick(int linha)
{
    // Clicks on the heading, on the blank last row or outside the rows do nothing.
    if (quantasDeclaracoes() == 0 || linha < 1 || linha >= GRIDDI->Rows() - 1)
        return;
    // A copy of the cells, so they outlast the row removed below.
    const QStringList v = linhaDI(GRIDDI, linha, titulosDeclaracaoDI());
    m_declaracaoEmEdicao = v[0];
    txtDi->setText(v[1]);
    mskDataRegistro->setText(v[2]);
    txtCodExport->setText(v[3]);
    poeNaCaixaDI(cmbViaTransp, v[4]);
    // Runs after the transport is set and before the value is: it enables or disables the value
    // field and may empty it, which would wipe a value put there earlier.
    viaTranspSaiu();
    txtValAFRMM->setText(v[5]);
    poeNaCaixaDI(cmbTipoImp, v[6]);
    poeNaCaixaDI(cmbUFdesembaraco, v[7]);
    txtLocal->setText(v[8]);
    mskDataDesembaraco->setText(v[9]);
    poeNaCaixaDI(cmbUFadiquirente, v[10]);
    mskCnpj->setText(v[11]);
    // The additions of the former declaration have to go before those of this one are added.
    cabecalhoAdicoes();
    for (const QStringList& a : LeAdicoesDI(v[12]))
        poeLinhaDI(grid, grid->Rows() - 1, titulosAdicaoDI(), a);
    // From here until it is included again, the declaration lives in the fields and not in the
    // list, so including it does not leave a double.
    GRIDDI->RemoveItem(linha);
    txtDi->setFocus();
}

// Drops the declaration in the fields. An edited one left the list on the double click, so there
// is no row to remove.
void frmDeclaracaoImportacao::cmdExcluirDI_Click()
{
    if (platform::interaction().show(
            this, {ATENCAO_DI, QStringLiteral("Deseja excluir os dados dessa declaração de importação ?"), Icon::Question,
                   {Button::Yes, Button::No}, Button::No})
        != Button::Yes)
        return;
    // Closes the gap in the numbers after an edited row is dropped. A declaration that was never
    // in the list leaves no gap.
    if (!m_declaracaoEmEdicao.isEmpty())
        renumeraDI(GRIDDI);
    limpaDeclaracao();
    m_declaracaoEmEdicao.clear();
}

void frmDeclaracaoImportacao::AdicionaAdicaoDI()
{
    // Read before the emptiness test because leaving the discount field turns an empty text into
    // "0,00"; a discount of zero must therefore still count as nothing typed.
    const std::optional<core::Decimal> desconto = core::Decimal::le(txtValDesconto->text());
    if (txtNumeroAdicao->text().isEmpty() && txtCodFabricante->text().isEmpty() && txtNumeroDrawback->text().isEmpty()
        && (txtValDesconto->text().isEmpty() || (desconto && desconto->ehZero()))) {
        limpaAdicao();
        // Including with empty fields means there are no more additions, so the focus moves on to
        // including the declaration.
        cmdIncluirDI->setFocus();
        return;
    }
    // Number and manufacturer are required; when both are missing the message names the number.
    if (txtNumeroAdicao->text().isEmpty() || txtCodFabricante->text().isEmpty()) {
        mensagemDI(this, Icon::Critical,
                   txtNumeroAdicao->text().isEmpty() ? QStringLiteral("Número não preenchido, verifique")
                                                     : QStringLiteral("Código do fabricante não preenchido, verifique"));
        txtNumeroAdicao->setFocus();
        return;
    }
    // The same numbering as for declarations: an edited addition keeps its number, a new one gets
    // the count plus one, and the limit of 100 applies to new ones.
    QString item = m_adicaoEmEdicao;
    if (item.isEmpty()) {
        if (quantasAdicoes() >= 100) {
            mensagemDI(this, Icon::Information, QStringLiteral("Limite de adições atingido."));
            limpaAdicao();
            cmdIncluirDI->setFocus();
            return;
        }
        item = QString::number(quantasAdicoes() + 1);
    }
    const bool emEdicao = !m_adicaoEmEdicao.isEmpty();
    const int posicao = item.toInt();
    // An edited addition returns to the row of its number, a new one goes before the blank last
    // row. The discount is stored with two decimals, "0,00" when left empty.
    poeLinhaDI(grid, emEdicao && posicao >= 1 && posicao <= grid->Rows() - 1 ? posicao : grid->Rows() - 1,
               titulosAdicaoDI(),
               {item, txtNumeroAdicao->text(), txtCodFabricante->text(), duasCasasDI(txtValDesconto->text()),
                txtNumeroDrawback->text()});
    limpaAdicao();
    m_adicaoEmEdicao.clear();
    // After an edit the focus returns to the number even with 100 rows, as an edit adds none.
    if (!emEdicao && quantasAdicoes() >= 100)
        cmdIncluirDI->setFocus();
    else
        txtNumeroAdicao->setFocus();
}

void frmDeclaracaoImportacao::grid_DblClick(int linha)
{
    // The heading, the blank last row and clicks outside the rows are ignored.
    if (quantasAdicoes() == 0 || linha < 1 || linha >= grid->Rows() - 1)
        return;
    const QStringList v = linhaDI(grid, linha, titulosAdicaoDI());
    // Remembers the item number, so that AdicionaAdicaoDI can put the row back in its old place.
    m_adicaoEmEdicao = v[0];
    txtNumeroAdicao->setText(v[1]);
    txtCodFabricante->setText(v[2]);
    txtValDesconto->setText(duasCasasDI(v[3]));
    txtNumeroDrawback->setText(v[4]);
    txtNumeroAdicao->setFocus();
    // The row goes once its cells are in the fields; v holds its own copy of them.
    grid->RemoveItem(linha);
}

// Drops the addition in the fields after a question. With nothing in them there is nothing to ask,
// and the focus moves on to including the declaration.
void frmDeclaracaoImportacao::cmdExcluir_Click()
{
    const bool preenchida = !txtNumeroAdicao->text().isEmpty() || !txtCodFabricante->text().isEmpty()
        || !txtValDesconto->text().isEmpty() || !txtNumeroDrawback->text().isEmpty();
    if (preenchida) {
        if (platform::interaction().show(this, {ATENCAO_DI, QStringLiteral("Deseja excluir os dados dessa adição ?"),
                                                Icon::Question, {Button::Yes, Button::No}, Button::No})
            != Button::Yes)
            return;
        // An edited row has already left the grid, so the numbers of those that remain are closed
        // up.
        if (!m_adicaoEmEdicao.isEmpty())
            renumeraDI(grid);
    } else {
        cmdIncluirDI->setFocus();
    }
    limpaAdicao();
    m_adicaoEmEdicao.clear();
}

// The leave rules of the fields.
void frmDeclaracaoImportacao::saiu(QWidget* campo)
{
    if (campo == txtDi || campo == txtCodExport || campo == txtLocal || campo == txtCodFabricante) {
        auto* c = static_cast<QLineEdit*>(campo);
        // Takes out the characters missing from the permitted list, also from pasted text, so that
        // these values cannot break the tags when the record is written.
        c->setText(core::FiltraCaracteres(permitidosDI(), c->text(), false));
    } else if (campo == txtNumeroAdicao || campo == txtNumeroDrawback) {
        auto* c = static_cast<QLineEdit*>(campo);
        // Keeps the digits alone: "12-3" becomes "123".
        c->setText(core::Digitos(c->text()));
    } else if (campo == mskDataRegistro || campo == mskDataDesembaraco) {
        auto* m = static_cast<core::MascaraEdit*>(campo);
        const std::optional<QDate> d = core::LeData(m->text());
        // A date that can be read is rewritten as day, month and four-digit year; any other text
        // is emptied, and confereDeclaracao refuses it later.
        m->setText(d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString());
    } else if (campo == txtValAFRMM || campo == txtValDesconto) {
        auto* c = static_cast<QLineEdit*>(campo);
        c->setText(duasCasasDI(c->text()));
    } else if (campo == cmbViaTransp) {
        viaTranspSaiu();
    } else if (campo == cmbTipoImp || campo == cmbUFdesembaraco || campo == cmbUFadiquirente) {
        selecionaIgualDI(static_cast<QComboBox*>(campo));
    } else if (campo == mskCnpj) {
        const QString digitos = core::Digitos(mskCnpj->text());
        // The CNPJ is optional, so a field without digits is accepted and what is left in the mask
        // is emptied.
        if (digitos.isEmpty()) {
            mskCnpj->setText(QString());
            return;
        }
        // The check needs 14 digits, so a number typed without its leading zeros is filled up on
        // the left first.
        const QString cnpj = digitos.rightJustified(14, QLatin1Char('0'));
        if (!core::ValidaCnpj(cnpj)) {
            mensagemDI(this, Icon::Critical, QStringLiteral("CNPJ inválido, verifique."));
            mskCnpj->setText(QString());
            mskCnpj->setFocus();
        }
    }
}

bool frmDeclaracaoImportacao::eventFilter(QObject* objeto, QEvent* evento)
{
    // Opens the clicked row for editing in whichever grid it belongs to. Returning true ends the
    // event here, so the grid does not handle the double click itself.
    if (evento->type() == QEvent::MouseButtonDblClick && (objeto == GRIDDI->viewport() || objeto == grid->viewport())) {
        core::Grade* g = objeto == GRIDDI->viewport() ? GRIDDI : grid;
        const int linha = g->LinhaDoClique(evento);
        if (g == GRIDDI)
            GRIDDI_DblClick(linha);
        else
            grid_DblClick(linha);
        return true;
    }
    if (evento->type() == QEvent::KeyPress && objeto == cmbViaTransp) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        // Applies the transport rule already on Enter, because a disabled field cannot take the
        // focus. The key is not consumed and goes on to its usual handling.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            viaTranspSaiu();
    }
    if (evento->type() == QEvent::FocusOut) {
        const auto* f = static_cast<QFocusEvent*>(evento);
        // Switching windows or opening a popup, such as a combo's own list, is not leaving the
        // field. Without this test the message shown for a bad CNPJ, which takes the focus as
        // another window, could set the rules off again.
        if (f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason)
            if (auto* w = qobject_cast<QWidget*>(objeto))
                saiu(w);
    }
    // Everything but the double clicks is passed on, so the fields still get their own events.
    return QDialog::eventFilter(objeto, evento);
}

} // namespace nfe_legacy::entry

// The browser of imported supplier notes: the list by firm and filters, a
// note's detail, and the choice handed back to the stock entry window.
#include "frmpesqxml.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace stock::xml_import {
namespace {

using platform::Button;
using platform::Icon;

const QString DIGITOS_PESQ = QStringLiteral("0123456789");
// Turns a formatted CNPJ column into a number, so 12.345.678/0001-95 equals 12345678000195 and
// leading zeros do not matter. NULLIF makes an empty CNPJ NULL, which equals nothing in a join.
// The %1 is replaced by a column name and not by a typed value.
const QString CNPJ_NUMERICO_PESQ = QStringLiteral(
    "CAST(NULLIF(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(%1, '.', ''), '-', ''), '/', ''), '_', ''), ' ', ''), '') AS "
    "DECIMAL(20,0))");

core::Conexao& bancoPesq() { return core::CONEXAO_GERAL(); }

// Just an explicit Yes gives true; any other way out of the question counts as No.
bool perguntaPesq(QWidget* pai, const QString& titulo, const QString& texto)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, Button::Yes})
        == Button::Yes;
}

QLabel* rotuloPesq(const char* nome) { return core::nomeado(new QLabel, nome); }

// A blank or half-filled mask, or a date such as 31/02/2024, gives an invalid QDate, and the
// callers test for that instead of for empty text.
QDate dataPesq(const core::MascaraEdit* m) { return QDate::fromString(m->text(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

// These four texts carry the operator's choice out of the dialog. They are shared by the whole
// process and outlive the window. F8 fills the number and the supplier, F9 the key and the file
// path, so the pair that is filled tells which key was used.
QString& NUMERO_NFE_IMPORTAR()
{
    static QString v;
    return v;
}
QString& FORNECEDOR_NFE_IMPORTAR()
{
    static QString v;
    return v;
}
// Key of the note to alter, set by F9 together with XML_NFE_IMPORTAR.
QString& ID_NFE_IMPORTACAO()
{
    static QString v;
    return v;
}
QString& XML_NFE_IMPORTAR()
{
    static QString v;
    return v;
}

// Builds the widgets and both empty grids without reading the database; the first query waits for
// showEvent. The list (gridNotas) and the detail (FraPesq) share the window, and which of the two
// is visible serves as the state that the keys consult.
FrmPesqXml::FrmPesqXml(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPesqXml"));
    setWindowTitle(QStringLiteral("Relação de XML importados"));
    // The widgets are created without a parent; adding them to a layout further down gives them
    // their owner.
    lblEmitenteNome = rotuloPesq("lblEmitenteNome");
    lblEmitenteCnpj = rotuloPesq("lblEmitenteCnpj");
    lblEmitenteIE = rotuloPesq("lblEmitenteIE");
    LblPRazao = rotuloPesq("LblPRazao");
    mskdtini = core::nomeado(new core::MascaraEdit, "mskdtini");
    mskdtfim = core::nomeado(new core::MascaraEdit, "mskdtfim");
    for (core::MascaraEdit* m : {mskdtini, mskdtfim})
        m->setMask(QStringLiteral("##/##/####"));
    TxtPCodForn = core::nomeado(new QLineEdit, "TxtPCodForn");
    TxtImpCodForn = core::nomeado(new QLineEdit, "TxtImpCodForn");
    ChkSim = core::nomeado(new QCheckBox(QStringLiteral("Sim")), "ChkSim");
    Chknao = core::nomeado(new QCheckBox(QStringLiteral("Não")), "Chknao");
    gridNotas = core::nomeado(new core::Grade, "gridNotas");
    GridImportaItens = core::nomeado(new core::Grade, "GridImportaItens");
    FraPesq = core::nomeado(new QGroupBox, "FraPesq");
    FraProduto = core::nomeado(new QGroupBox, "FraProduto");
    LblImpNumNota = rotuloPesq("LblImpNumNota");
    lblNfeXml = rotuloPesq("lblNfeXml");
    LBLnfeRazao = rotuloPesq("LBLnfeRazao");
    LBLnfeCNPJ = rotuloPesq("LBLnfeCNPJ");
    LblNfeNumNota = rotuloPesq("LblNfeNumNota");
    LblLancada = rotuloPesq("LblLancada");
    LblMCodS = rotuloPesq("LblMCodS");
    LblMCodF = rotuloPesq("LblMCodF");
    LblMEanS = rotuloPesq("LblMEanS");
    LblMEanF = rotuloPesq("LblMEanF");
    LblMDescS = rotuloPesq("LblMDescS");
    LblMDescF = rotuloPesq("LblMDescF");
    LblMEmbalagem = rotuloPesq("LblMEmbalagem");
    LblMPacotes = rotuloPesq("LblMPacotes");
    LblMCodPct = rotuloPesq("LblMCodPct");
    LblMQtd = rotuloPesq("LblMQtd");
    LblMQtdPct = rotuloPesq("LblMQtdPct");

    auto* raiz = new QVBoxLayout(this);
    auto* empresa = core::nomeado(new QGroupBox(QStringLiteral("F1 - Pesquisa Empresa")), "FraEmpresa");
    {
        auto* l = new QHBoxLayout(empresa);
        l->addWidget(lblEmitenteNome, 1);
        l->addWidget(lblEmitenteCnpj);
        l->addWidget(lblEmitenteIE);
    }
    raiz->addWidget(empresa);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(core::ComLegenda(QStringLiteral("Emissão de"), mskdtini));
    filtros->addWidget(core::ComLegenda(QStringLiteral("até"), mskdtfim));
    filtros->addWidget(core::ComLegenda(QStringLiteral("F4 - Pesquisa Fornecedor"), TxtPCodForn));
    filtros->addWidget(LblPRazao, 1);
    auto* lancadas = new QGroupBox(QStringLiteral("Lançadas"));
    {
        auto* l = new QHBoxLayout(lancadas);
        l->addWidget(ChkSim);
        l->addWidget(Chknao);
    }
    filtros->addWidget(lancadas);
    raiz->addLayout(filtros);
    raiz->addWidget(new QLabel(QStringLiteral("Esc - Fecha consulta | F8 - Entrada no estoque | F9 - Alterar Xml")));
    raiz->addWidget(gridNotas, 1);
    {
        auto* l = new QVBoxLayout(FraPesq);
        auto* xml = new QGridLayout;
        const std::pair<const char*, QWidget*> campos[] = {
            {"Chave", LblImpNumNota},        {"Arquivo", lblNfeXml},      {"Fornecedor", TxtImpCodForn},
            {"Razão", LBLnfeRazao},          {"CNPJ", LBLnfeCNPJ},        {"Nº Nota", LblNfeNumNota},
            {"Lançada", LblLancada}};
        int i = 0;
        for (const auto& [legenda, campo] : campos) {
            // Four fields to a row: the seventh, index 6, lands in row 1, column 2.
            xml->addWidget(core::ComLegenda(QString::fromUtf8(legenda), campo), i / 4, i % 4);
            ++i;
        }
        l->addLayout(xml);
        l->addWidget(GridImportaItens, 1);
        auto* p = new QGridLayout(FraProduto);
        i = 0;
        for (QLabel* r : {LblMCodS, LblMCodF, LblMEanS, LblMEanF, LblMDescS, LblMDescF, LblMEmbalagem, LblMPacotes,
                          LblMCodPct, LblMQtd, LblMQtdPct}) {
            // Six labels to a row, so the eleven fill one row and five places of the next.
            p->addWidget(r, i / 6, i % 6);
            ++i;
        }
        l->addWidget(FraProduto);
    }
    raiz->addWidget(FraPesq, 1);
    FraPesq->hide();
    resize(1100, 640);
    MontaGridNotasXml();
    MontaGridItensPesqXml();
    // The signal is clicked and not toggled, so a search follows the operator's action and not a
    // change made by code.
    connect(ChkSim, &QCheckBox::clicked, this, [this] { PesquisaXmlImportados(); });
    connect(Chknao, &QCheckBox::clicked, this, [this] { PesquisaXmlImportados(); });
    connect(gridNotas, &QTableWidget::cellDoubleClicked, this, [this] {
        // Clearing comes first because CarregaDetalheXml adds its items to the grid without
        // emptying it. The list's current row is still needed afterwards, so this must not rebuild
        // gridNotas.
        LimpaDetalheXml();
        CarregaDetalheXml();
    });
    connect(GridImportaItens, &QTableWidget::cellDoubleClicked, this, [this] { GridImportaItens_DblClick(); });
    // A focused field or grid sees a key before the dialog does. The filter takes the function
    // keys there, so they work wherever the focus is among these widgets.
    for (QWidget* w : std::initializer_list<QWidget*> {mskdtini, mskdtfim, TxtPCodForn, TxtImpCodForn, gridNotas,
                                                       GridImportaItens, ChkSim, Chknao})
        w->installEventFilter(this);
}

void FrmPesqXml::showEvent(QShowEvent* evento)
{
    QDialog::showEvent(evento);
    // Qt sends a show event again when a hidden window returns; exchange gives the former value,
    // so the loading below runs on the first show alone.
    if (std::exchange(m_aberta, true))
        return;
    // Emptied at the start, so that leaving with Esc hands back no choice from an earlier use.
    NUMERO_NFE_IMPORTAR().clear();
    FORNECEDOR_NFE_IMPORTAR().clear();
    ID_NFE_IMPORTACAO().clear();
    XML_NFE_IMPORTAR().clear();
    // Qt does not support exceptions leaving an event handler, so a database error is shown here
    // and the window stays open with what it has.
    try {
        CarregaEmpresaPesqXml();
        PesquisaXmlImportados();
    } catch (const core::Erro& e) {
        platform::interaction().show(this, {QString(), core::MensagemParaOperador(e), Icon::Critical});
    }
    FraPesq->hide();
}

void FrmPesqXml::MontaGridNotasXml()
{
    // The titles are also keys: CelulaPorTitulo looks up Numero NF, Lançada, Fornecedor, Chave and
    // Caminho do Arquivo by this text. A title changed here has to change there as well.
    const std::pair<const char16_t*, int> colunas[] = {{u"Numero NF", 2000}, {u"Data Emissão", 1600},
                                                       {u"Total Nota", 1300}, {u"Lançada", 1300},
                                                       {u"Fornecedor", 8500}, {u"Chave", 9000},
                                                       {u"Caminho do Arquivo", 15000}};
    // DefineColunaGrid is given no grid; MontaCabecalhoGrid names it afterwards. The two calls
    // therefore belong together, with no other grid's columns defined in between.
    for (const auto& [t, l] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(t), l, QStringLiteral("E"));
    core::MontaCabecalhoGrid(gridNotas, QStringLiteral("Tahoma"), 11);
}

void FrmPesqXml::MontaGridItensPesqXml()
{
    // Eleven columns, in the order in which CarregaDetalheXml fills its cells.
    // GridImportaItens_DblClick finds them again by these titles.
    const std::pair<const char16_t*, int> colunas[] = {
        {u"CÓD. EAN TOVIN", 2200},      {u"CÓD. EAN FORNECEDOR", 2200}, {u"CÓD. PRODUTO TOVIN", 3000},
        {u"CÓD. PRODUTO FORNECEDOR", 3000}, {u"DESC. PRODUTO TOVIN", 6000}, {u"DESC. PRODUTO FORNECEDOR", 6000},
        {u"QTD.", 1500},                 {u"EMBALAGEM", 3000},           {u"TOTAL", 1500},
        {u"CÓDIGO PACOTE", 2200},        {u"QTD PCT", 1500}};
    for (const auto& [t, l] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(t), l, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GridImportaItens, QStringLiteral("Tahoma"), 12);
}

// Chooses the firm whose notes are listed. Empty labels mean the first opening and take the
// configured firm; filled ones mean a change and ask the operator. Without an answer, or without a
// row for the code, the labels stay as they are.
void FrmPesqXml::CarregaEmpresaPesqXml()
{
    core::Registros r;
    if (!lblEmitenteCnpj->text().isEmpty() && !lblEmitenteNome->text().isEmpty()) {
        const QString codigo = core::PesquisaEmpresa();
        if (codigo.isEmpty())
            return;
        r = bancoPesq().consulta(QStringLiteral("SELECT EMP_CNPJ, EMP_IE, EMP_NOM FROM EMPRESAS WHERE EMP_COD = ?"),
                                 {codigo});
    } else {
        r = bancoPesq().consulta(QStringLiteral("SELECT EMP_CNPJ, EMP_IE, EMP_NOM FROM EMPRESAS WHERE EMP_COD = ?"),
                                 {core::LeConfigura(QStringLiteral("CONF_COD_EMPRESA"))});
    }
    if (r.eof())
        return;
    lblEmitenteCnpj->setText(r.texto(0));
    lblEmitenteIE->setText(r.texto(1));
    lblEmitenteNome->setText(r.texto(2));
}

// Lists the notes addressed to the firm shown, narrowed by the filters that hold a usable value.
// The join goes by CNPJ as a number, so a note whose emitter is not in FORNECEDORES is absent, and
// one whose CNPJ belongs to two suppliers appears once for each.
void FrmPesqXml::PesquisaXmlImportados()
{
    // The loop below just adds rows, so the grid has to be set up afresh before each search, even
    // when there is no firm to search for.
    MontaGridNotasXml();
    const QString firma = core::FiltraCaracteres(DIGITOS_PESQ, lblEmitenteCnpj->text(), false);
    if (firma.isEmpty())
        return;
    // Only the notes addressed to the firm shown.
    QString sql = QStringLiteral("SELECT F.FORCOD, F.FORNOM, N.INFE_IDNOTA, N.INFE_idenNF, N.INFE_idedEmi, "
                                 "N.INFE_totvNF, N.INFE_import, N.INFE_CaminhoArquivo FROM IMPORTA_NFE N JOIN "
                                 "FORNECEDORES F ON N.INFE_emitCNPJ REGEXP '^[0-9]+$' AND CAST(N.INFE_emitCNPJ AS "
                                 "DECIMAL(20,0)) = %1 WHERE N.INFE_destCNPJ REGEXP '^[0-9]+$' AND "
                                 "CAST(N.INFE_destCNPJ AS DECIMAL(20,0)) = CAST(? AS DECIMAL(20,0))")
                      .arg(CNPJ_NUMERICO_PESQ.arg(QStringLiteral("F.FORCNPJ")));
    // Values are appended in the same order as the conditions with their placeholders, so a new
    // filter must add both together.
    QVariantList valores {firma};
    const QDate de = dataPesq(mskdtini), ate = dataPesq(mskdtfim);
    // The period counts when both dates are valid and in order; otherwise the list is not limited
    // by date.
    if (de.isValid() && ate.isValid() && de <= ate) {
        sql += QStringLiteral(" AND N.INFE_idedEmi BETWEEN ? AND ?");
        valores << de.toString(QStringLiteral("yyyy-MM-dd")) << ate.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (!TxtPCodForn->text().trimmed().isEmpty()) {
        sql += QStringLiteral(" AND F.FORCOD = ?");
        // A code that cannot be read as an integer becomes -1, which keeps the filter in place
        // instead of silently listing all suppliers.
        valores << core::InteiroDigitado(TxtPCodForn->text()).value_or(-1);
    }
    // Both boxes ticked or both empty mean no filter; exactly one ticked selects S or N.
    if (ChkSim->isChecked() != Chknao->isChecked()) {
        sql += QStringLiteral(" AND N.INFE_import = ?");
        valores << (ChkSim->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
    }
    sql += QStringLiteral(" ORDER BY N.INFE_idenNF, N.INFE_IDNOTA, F.FORCOD");
    const core::Registros rs = bancoPesq().consulta(sql, valores);
    // Redrawing is off while the rows go in, so a long list is painted once.
    gridNotas->setRedraw(false);
    for (const QVector<QVariant>& l : rs.linhas()) {
        // Positions follow the SELECT: 0 and 1 are the supplier, 2 the key, 3 the number, 4 the
        // date, 5 the total, 6 the posted mark and 7 the path.
        const QDate emissao = l[4].toDate();
        // The cells follow MontaGridNotasXml. Code 12 is padded to four places and joined to the
        // name by a hyphen, and F8 later cuts the code out before that hyphen. The path is stored
        // with a closing brace in place of each backslash, which is turned back here. A missing
        // total shows as zero, and any mark but S as Não.
        gridNotas->adicionaCelulas(
            {core::NuloParaVazio(l[3]), emissao.isValid() ? emissao.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
             core::NumeroDoValor(l[5]).value_or(core::Decimal()).formata(2),
             core::NuloParaVazio(l[6]).trimmed() == QLatin1String("S") ? QStringLiteral("Sim") : QStringLiteral("Não"),
             core::NuloParaVazio(l[0]).rightJustified(4, u' ') + QStringLiteral(" - ") + core::NuloParaVazio(l[1]),
             core::NuloParaVazio(l[2]), core::NuloParaVazio(l[7]).replace(u'}', u'\\')},
            1);
    }
    gridNotas->setRedraw(true);
}

// Empties the detail and returns to the list. It runs before a note is loaded too, so a failed
// load leaves the list on screen and no remains of the previous note.
void FrmPesqXml::LimpaDetalheXml()
{
    for (QLabel* l : {LblImpNumNota, lblNfeXml, LBLnfeRazao, LBLnfeCNPJ, LblNfeNumNota, LblLancada})
        l->clear();
    TxtImpCodForn->clear();
    // F8 hands this code over, so it must not survive the note it came from.
    m_fornecedorDetalhe.clear();
    MontaGridItensPesqXml();
    for (QLabel* l : {LblMCodS, LblMCodF, LblMEanS, LblMEanF, LblMDescS, LblMDescF, LblMEmbalagem, LblMPacotes,
                      LblMCodPct, LblMQtd, LblMQtdPct})
        l->clear();
    gridNotas->show();
    FraPesq->hide();
}

void FrmPesqXml::CarregaDetalheXml()
{
    const int linha = gridNotas->Row();
    // A double click can come without a row of data under it, as in an empty list.
    if (!gridNotas->LinhaDeDados(linha))
        return;
    const QString chave = core::CelulaPorTitulo(gridNotas, linha, QStringLiteral("Chave"));
    // The note is read again by its key, with the supplier joined by the same numeric CNPJ rule as
    // in the list.
    const core::Registros r = bancoPesq().consulta(
        QStringLiteral("SELECT N.INFE_IDNOTA, N.INFE_CaminhoArquivo, F.FORCOD, F.FORNOM, F.FORCNPJ, N.INFE_idenNF, "
                       "N.INFE_import FROM IMPORTA_NFE N JOIN FORNECEDORES F ON N.INFE_emitCNPJ REGEXP '^[0-9]+$' AND "
                       "CAST(N.INFE_emitCNPJ AS DECIMAL(20,0)) = %1 WHERE N.INFE_IDNOTA = ? LIMIT 1")
            .arg(CNPJ_NUMERICO_PESQ.arg(QStringLiteral("F.FORCNPJ"))),
        {chave});
    if (r.eof()) {
        platform::interaction().show(
            this, {QString(), QStringLiteral("Houve um erro ao carregar os dados do xml importado"), Icon::Critical});
        return;
    }
    // The switch to the detail waits until the note has been found; from here on detalhe() answers
    // true and the keys act on this note.
    gridNotas->hide();
    FraPesq->show();
    LblImpNumNota->setText(r.texto(0));
    lblNfeXml->setText(r.texto(1).replace(u'}', u'\\'));
    TxtImpCodForn->setText(r.texto(2));
    // Kept apart from TxtImpCodForn because that box is a line edit: F8 must hand over the
    // supplier that was loaded, not what may have been typed since.
    m_fornecedorDetalhe = r.texto(2);
    LBLnfeRazao->setText(r.texto(3));
    LBLnfeCNPJ->setText(r.texto(4));
    LblNfeNumNota->setText(r.texto(5));
    LblLancada->setText(r.texto(6).trimmed() == QLatin1String("S") ? QStringLiteral("Sim") : QStringLiteral("Não"));
    // The inner join leaves out items not linked to a product of PRODUTOS. The item number is cast
    // because as text 10 would come before 2.
    const core::Registros itens = bancoPesq().consulta(
        QStringLiteral("SELECT P.PROD_CODIGO, I.INFPROD_cEAN, I.INFPROD_cPROD, P.PROD_NOME, I.INFPROD_xProd, "
                       "I.INFPROD_qCom FROM IMPORTA_PRODUTOS_NFE I JOIN PRODUTOS P ON P.PROD_CODIGO = "
                       "I.INFPROD_PROD_CODIGO WHERE I.INFPROD_IDNOTA = ? ORDER BY CAST(I.INFPROD_ITEM AS UNSIGNED)"),
        {chave});
    for (const QVector<QVariant>& i : itens.linhas()) {
        const QString produto = core::NuloParaVazio(i[0]);
        const QString qtd = core::NuloParaVazio(i[5]);
        // One lookup per item: the package used in this note is found by the own product, the
        // supplier's code and the note's key.
        const core::Registros pct = bancoPesq().consulta(
            QStringLiteral("SELECT IMPPCT_QtdPacote, IMPPCT_CodPacote FROM IMPORTA_PACOTE_NFE WHERE IMPPCT_CodProd = ? "
                           "AND IMPPCT_cProd = ? AND IMPPCT_IdNota = ? LIMIT 1"),
            {produto, core::NuloParaVazio(i[2]), chave});
        // The first seven cells. The own product code goes into both the first and the third
        // column.
        QStringList c {produto, core::NuloParaVazio(i[1]), produto, core::NuloParaVazio(i[2]),
                       core::NuloParaVazio(i[3]), core::NuloParaVazio(i[4]), qtd};
        if (pct.eof()) {
            // Three empty cells keep the row at eleven, like the rows with a package.
            c << QStringLiteral("Unitario") << QString() << QString() << QString();
        } else {
            // The note's quantity counts packages here: 5 packages of 12 give a total of 60. A
            // value that is no number counts as zero.
            const core::Decimal total = core::NumeroDoValor(pct.campo(0)).value_or(core::Decimal())
                * core::NumeroDoValor(i[5]).value_or(core::Decimal());
            // The code comes before the size in the grid, the reverse of their order in the
            // SELECT.
            c << QStringLiteral("Embalagem") << total.texto() << pct.texto(1) << pct.texto(0);
        }
        GridImportaItens->adicionaCelulas(c, 1);
    }
}

// Copies the chosen item into the labels below the grid. They are emptied before the row is
// tested, so a double click outside the data leaves them blank instead of showing another item.
void FrmPesqXml::GridImportaItens_DblClick()
{
    const int l = GridImportaItens->Row();
    for (QLabel* r : {LblMCodS, LblMCodF, LblMEanS, LblMEanF, LblMDescS, LblMDescF, LblMEmbalagem, LblMPacotes,
                      LblMCodPct, LblMQtd, LblMQtdPct})
        r->clear();
    if (!GridImportaItens->LinhaDeDados(l))
        return;
    // Cells are found by title, so moving a column in MontaGridItensPesqXml does not disturb this
    // method, while renaming one does.
    const auto celula = [&](const char16_t* t) { return core::CelulaPorTitulo(GridImportaItens, l, QString::fromUtf16(t)); };
    LblMCodS->setText(celula(u"CÓD. PRODUTO TOVIN"));
    LblMCodF->setText(celula(u"CÓD. PRODUTO FORNECEDOR"));
    LblMEanS->setText(celula(u"CÓD. EAN TOVIN"));
    LblMEanF->setText(celula(u"CÓD. EAN FORNECEDOR"));
    LblMDescS->setText(celula(u"DESC. PRODUTO TOVIN"));
    LblMDescF->setText(celula(u"DESC. PRODUTO FORNECEDOR"));
    LblMEmbalagem->setText(celula(u"EMBALAGEM"));
    // This is the word CarregaDetalheXml writes for a packaged item. For 5 packages of 12 the
    // labels read 5, 12 and a quantity of 60; an item of 5 single units shows just the quantity 5.
    if (LblMEmbalagem->text() == QLatin1String("Embalagem")) {
        LblMPacotes->setText(celula(u"QTD."));
        LblMCodPct->setText(celula(u"CÓDIGO PACOTE"));
        LblMQtdPct->setText(celula(u"QTD PCT"));
        LblMQtd->setText(celula(u"TOTAL"));
    } else {
        LblMQtd->setText(celula(u"QTD."));
    }
}

// isVisible also answers false while the dialog itself is not on screen, so this holds for an open
// window.
bool FrmPesqXml::detalhe() const { return FraPesq->isVisible(); }

// Settles the supplier filter after Enter or F4. Non-digits are dropped, and a code with no
// supplier name behind it is cleared together with the name, which lifts the filter. The list is
// searched again in either case.
void FrmPesqXml::fornecedorDigitado()
{
    TxtPCodForn->setText(core::FiltraCaracteres(DIGITOS_PESQ, TxtPCodForn->text(), false));
    QString nome;
    if (!TxtPCodForn->text().isEmpty()) {
        const core::Registros r = bancoPesq().consulta(QStringLiteral("SELECT FORNOM FROM FORNECEDORES WHERE FORCOD = ?"),
                                                       {core::InteiroDigitado(TxtPCodForn->text()).value_or(-1)});
        if (!r.eof())
            nome = r.texto(0);
    }
    if (nome.isEmpty()) {
        TxtPCodForn->clear();
        LblPRazao->clear();
    } else {
        LblPRazao->setText(nome);
    }
    PesquisaXmlImportados();
}

// The period is both dates or none. One valid date alone is dropped, for example 01/03/2024 with
// an empty end, and a reversed period is dropped with a message. The list is then searched again,
// with or without a period.
void FrmPesqXml::saiuDaDataFinal()
{
    // Invalid text is removed first, so a half-typed date does not stay in the box while the
    // search ignores it.
    for (core::MascaraEdit* m : {mskdtini, mskdtfim})
        if (!dataPesq(m).isValid())
            m->setText(QString());
    const QDate de = dataPesq(mskdtini), ate = dataPesq(mskdtfim);
    if (de.isValid() && ate.isValid() && de > ate) {
        mskdtini->setText(QString());
        mskdtfim->setText(QString());
        platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("Periodo invalido"),
                                            Icon::Information});
    } else if (!de.isValid() || !ate.isValid()) {
        mskdtini->setText(QString());
        mskdtfim->setText(QString());
    }
    PesquisaXmlImportados();
}

bool FrmPesqXml::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        const int tecla = k->key();
        // The same keys are listed in keyPressEvent, and a new one has to be added to both.
        // Returning true ends the event here, so it does not reach the dialog and act a second
        // time.
        if (tecla == Qt::Key_Escape || tecla == Qt::Key_F1 || tecla == Qt::Key_F2 || tecla == Qt::Key_F4
            || tecla == Qt::Key_F8 || tecla == Qt::Key_F9) {
            teclaPesqXml(tecla);
            return true;
        }
        // Enter on the supplier applies the code at once; leaving the box by other means just
        // strips non-digits and does not search.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && objeto == TxtPCodForn) {
            fornecedorDigitado();
            focusNextChild();
            return true;
        }
        // Enter walks from the start date to the end date and on to the supplier. Leaving the end
        // date raises FocusOut, and that is where the period is checked and the search runs.
        if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && (objeto == mskdtini || objeto == mskdtfim)) {
            (objeto == mskdtini ? static_cast<QWidget*>(mskdtfim) : TxtPCodForn)->setFocus();
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut) {
        // The start date is cleared if invalid but starts no search, as the period is not complete
        // before the end date is left.
        if (objeto == mskdtini && !dataPesq(mskdtini).isValid())
            mskdtini->setText(QString());
        else if (objeto == mskdtfim)
            saiuDaDataFinal();
        else if (objeto == TxtPCodForn)
            TxtPCodForn->setText(core::FiltraCaracteres(DIGITOS_PESQ, TxtPCodForn->text(), false));
    }
    // Focus events go on to the widget, which still needs them for its own handling.
    return QDialog::eventFilter(objeto, evento);
}

// Takes the same keys when they reach the dialog itself, with the focus on a widget that has no
// filter.
void FrmPesqXml::keyPressEvent(QKeyEvent* evento)
{
    const int tecla = evento->key();
    if (tecla == Qt::Key_Escape || tecla == Qt::Key_F1 || tecla == Qt::Key_F2 || tecla == Qt::Key_F4
        || tecla == Qt::Key_F8 || tecla == Qt::Key_F9) {
        teclaPesqXml(tecla);
        return;
    }
    QDialog::keyPressEvent(evento);
}

// The window's close button: as Esc on the list.
void FrmPesqXml::reject()
{
    // QDialog::reject may come back here while it closes the window. The flag set by fecha lets
    // that call through, so the operator is not asked again.
    if (m_fechando) {
        QDialog::reject();
        return;
    }
    teclaPesqXml(Qt::Key_Escape);
}

void FrmPesqXml::teclaPesqXml(int tecla)
{
    // Closes without a question, by calling the base class directly. The dialog's result is
    // Rejected after F8 and F9 as well, so a caller must look at the four shared texts and not at
    // the result.
    const auto fecha = [this] {
        m_fechando = true;
        QDialog::reject();
        m_fechando = false;
    };
    // The state is read once before the switch, since the cases below change what is visible.
    const bool noDetalhe = detalhe();
    const bool naLista = gridNotas->isVisible();
    const int linha = gridNotas->Row();
    switch (tecla) {
    case Qt::Key_Escape:
        // Esc goes back one level at a time: from the detail to the list, and from the list out of
        // the window.
        if (noDetalhe) {
            if (perguntaPesq(this, QStringLiteral("Consulta"), QStringLiteral("Finalizar consulta?")))
                LimpaDetalheXml();
        } else if (perguntaPesq(this, QStringLiteral("Sair"), QStringLiteral("Deseja sair?"))) {
            fecha();
        }
        break;
    case Qt::Key_F1:
        // A single space is enough to make CarregaEmpresaPesqXml see filled labels and ask for a
        // firm, even if none has been loaded yet.
        lblEmitenteCnpj->setText(QStringLiteral(" "));
        lblEmitenteNome->setText(QStringLiteral(" "));
        CarregaEmpresaPesqXml();
        break;
    case Qt::Key_F2:
        // Returns to the list without a question and, unlike Esc, leaves the detail's contents in
        // place.
        FraPesq->hide();
        gridNotas->show();
        break;
    case Qt::Key_F4: {
        // A search given up leaves the box empty, and fornecedorDigitado then removes the supplier
        // filter.
        TxtPCodForn->setText(core::PesquisaFornecedor());
        fornecedorDigitado();
        break;
    }
    case Qt::Key_F8:
        // From the detail the supplier is the code kept when the note was loaded; from the list it
        // has to be cut out of the cell.
        if (noDetalhe) {
            NUMERO_NFE_IMPORTAR() = LblNfeNumNota->text();
            FORNECEDOR_NFE_IMPORTAR() = m_fornecedorDetalhe;
            fecha();
        } else if (naLista) {
            // Without a row of data the window still closes, with both texts as showEvent left
            // them, which is empty.
            if (gridNotas->LinhaDeDados(linha)) {
                NUMERO_NFE_IMPORTAR() = core::CelulaPorTitulo(gridNotas, linha, QStringLiteral("Numero NF"));
                // The code is what stands before the first hyphen: a cell of 12 - Sul-Mix gives
                // 12, whatever hyphens the name has.
                FORNECEDOR_NFE_IMPORTAR() =
                    core::CelulaPorTitulo(gridNotas, linha, QStringLiteral("Fornecedor")).section(u'-', 0, 0).trimmed();
            }
            fecha();
        }
        break;
    case Qt::Key_F9: {
        const QString lancada = noDetalhe ? LblLancada->text()
            : naLista && gridNotas->LinhaDeDados(linha)
            ? core::CelulaPorTitulo(gridNotas, linha, QStringLiteral("Lançada"))
            : QString();
        // With no note to act on, F9 does nothing and the window stays open.
        if (!noDetalhe && !(naLista && gridNotas->LinhaDeDados(linha)))
            break;
        // The list and the detail both write Sim for a posted note. The test relies on that word,
        // so a change of wording there would let posted notes through.
        if (lancada == QLatin1String("Sim")) {
            platform::interaction().show(
                this, {QString(), QStringLiteral("Não é permitido alterar xml importado que ja foi dada entrada no estoque."),
                       Icon::Information});
            break;
        }
        // The key and the path come from the same place, the detail or the selected row. Both
        // sources already hold the path with its backslashes restored.
        ID_NFE_IMPORTACAO() = noDetalhe ? LblImpNumNota->text() : core::CelulaPorTitulo(gridNotas, linha, QStringLiteral("Chave"));
        XML_NFE_IMPORTAR() = noDetalhe ? lblNfeXml->text()
                                       : core::CelulaPorTitulo(gridNotas, linha, QStringLiteral("Caminho do Arquivo"));
        fecha();
        break;
    }
    default:
        break;
    }
}

} // namespace stock::xml_import

// Tab 2 of the stock entry window: the controls of the import, the firm the
// note must be addressed to, "Importar Nota", Enter in the key box with the
// folder search, and the import driver up to the import grid.
#include "abaimportacao.h"

#include "internoxml.h"
#include "nosxml.h"

#include "stock/frmacertoestoque.h"

#include "core/conexao.h"
#include "core/filtros.h"
#include "core/mascara.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"
#include "widgets/twips.h"

#include <QDir>
#include <cmath>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace stock::xml_import {
namespace {

using platform::Button;
using platform::Icon;

// Kept in its Windows spelling because the messages show it to the user as it stands; disk access
// goes through PastaXmlNFe(), which passes it to platform::caminho first.
const QString PASTA_XML = QStringLiteral("C:\\NOT_FISCAL\\XML\\");
const QString TITULO_ATENCAO = QStringLiteral("Atenção");

using interno::banco;
using interno::mensagem;
using interno::pergunta;

// The sunken panel and the minimum width of 60 keep a label visible as a box while it has no text,
// which is its state before a note is read and after a reset.
QLabel* rotuloImportacao(const char* nome, const QString& texto = {})
{
    auto* l = core::nomeado(new QLabel(texto), nome);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(60);
    return l;
}

QPushButton* botaoImportacao(const char* nome, const QString& legenda)
{
    return core::nomeado(new QPushButton(legenda), nome);
}

struct ColunaImportacao {
    const char* titulo;
    int largura;
};

// The order here is the column order of the import grid, counted from 0, so "QTD PCT" is column 11
// and "Nº ITEM" column 12. Other routines find columns by these exact titles: changing one here
// without changing its lookups makes pintaLinha and NumeraItensImportacao return without doing
// anything.
const ColunaImportacao COLUNAS_IMPORTACAO[] = {
    {"", 300},           {"CÓD. EAN TOVIN", 1800},      {"CÓD. EAN FORN.", 1800},      {"CÓD. PROD. TOVIN", 1800},
    {"CÓD. PROD. FORN.", 1800}, {"DESC. PRODUTO TOVIN", 5000}, {"DESC. PRODUTO FORN.", 5000}, {"QTD.", 1500},
    {"EMBALAGEM", 3000}, {"TOTAL", 1500},               {"CODIGO PACOTE", 2200},       {"QTD PCT", 1500},
    {"Nº ITEM", 1000}};

} // namespace

namespace interno {

core::Conexao& banco() { return core::CONEXAO_GERAL(); }

Button mensagem(QWidget* pai, const QString& texto, Icon icone, const QString& titulo)
{
    return platform::interaction().show(pai, {titulo, texto, icone, {Button::Ok}, Button::Ok});
}

// Any result other than Yes counts as a refusal. "padrao" is the default button handed to the
// dialog; it does not change how the answer is read.
bool pergunta(QWidget* pai, const QString& texto, Button padrao)
{
    return platform::interaction().show(pai, {TITULO_ATENCAO, texto, Icon::Question, {Button::Yes, Button::No}, padrao})
        == Button::Yes;
}

// The cast is unchecked, so the object registered behind ladoImportacao() has to be a
// LadoImportacaoXml before a button or key of the tab calls this.
LadoImportacaoXml& lado() { return static_cast<LadoImportacaoXml&>(ladoImportacao()); }

// The comma alone chooses the reader: "12,5" goes to Decimal::le and "12.5" to Decimal::leSql. A
// text with a point and no comma, such as "1.234", is therefore read in the SQL form.
std::optional<core::Decimal> numero(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.contains(QLatin1Char(',')))
        return core::Decimal::le(t);
    return core::Decimal::leSql(t);
}

// Rounds to four decimal places before turning the value into text, so longer fractions do not
// reach the caller.
QString textoNumero(const core::Decimal& valor) { return valor.arredonda(4).texto(); }

// Reduces a CNPJ to a form that can be compared whatever its mask or padding: "01.234.567/0001-09"
// becomes "01234567000109" and then "1234567000109". The result is for comparison only, since the
// dropped zeros belong to the real number.
QString cnpjComparado(const QString& texto)
{
    QString t;
    for (const QChar c : texto)
        if (c != QLatin1Char('.') && c != QLatin1Char('/') && c != QLatin1Char('-') && c != QLatin1Char('_')
            && !c.isSpace())
            t += c;
    // A mask with nothing typed in it loses all its characters above and ends here, as does a text
    // with letters. Callers must treat the empty result as "no number", not as a value that may
    // match another empty one.
    if (t.isEmpty() || !core::SoDigitos(t))
        return {};
    int i = 0;
    // Stopping one character before the end keeps a digit in the result: "000" gives "0", not an
    // empty text.
    while (i < t.size() - 1 && t[i] == QLatin1Char('0'))
        ++i;
    return t.mid(i);
}

// The SQL side of cnpjComparado: it strips the same punctuation, plus space, tab and character
// 160, and then the leading zeros, so a column stored with or without a mask can be compared with
// that function's result. COALESCE turns NULL into an empty text. "coluna" is pasted into the
// statement, so it must be a column name and not a value.
QString cnpjColunaComparada(const QString& coluna)
{
    return QStringLiteral("TRIM(LEADING '0' FROM REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(COALESCE(%1, "
                          "''), '.', ''), '/', ''), '-', ''), '_', ''), ' ', ''), CHAR(9), ''), CHAR(160), ''))")
        .arg(coluna);
}

QString celula(const core::Grade* g, int linha, const QString& titulo) { return core::CelulaPorTitulo(g, linha, titulo); }

int corVerde() { return core::CorRGB(0, 255, 0); }
int corVermelha() { return core::CorRGB(255, 0, 0); }
int corAzul() { return core::CorRGB(0, 0, 255); }
int corPreta() { return core::CorRGB(0, 0, 0); }

// Row 0 is the header and is refused along with rows past the end. The column limit comes from the
// "QTD PCT" title, so a grid whose header has not been built yet is left alone.
void pintaLinha(core::Grade* g, int linha, int cor)
{
    const QString ultima = core::ColunaPorTitulo(g, QStringLiteral("QTD PCT"));
    if (ultima.isEmpty() || linha < 1 || linha >= g->Rows())
        return;
    core::PintaLinhaGrid2(linha, g, ultima.toInt(), 0, cor);
}

} // namespace interno

QString PastaXmlNFe() { return platform::caminho(PASTA_XML); }

// ---------------------------------------------------------------- the tab

AbaImportacao::AbaImportacao(FrmAcertoEstoque& f, QWidget* aba) : QObject(&f), form(f)
{
    // de() searches the window's direct children for this exact name; with another name here it
    // would return null and the tab could not be found again from the form.
    setObjectName(QStringLiteral("abaImportacaoXml"));
    using core::nomeado;
    TxtImpNumNota = nomeado(new QLineEdit, "TxtImpNumNota");
    TxtImpCodForn = nomeado(new QLineEdit, "TxtImpCodForn");
    LBLnfeCNPJ = rotuloImportacao("LBLnfeCNPJ");
    LBLnfeRazao = rotuloImportacao("LBLnfeRazao");
    LBLnfeNomeFan = rotuloImportacao("LBLnfeNomeFan");
    LblNfeNumNota = rotuloImportacao("LblNfeNumNota");
    lblNfeXml = rotuloImportacao("lblNfeXml");
    lblEmitenteIE = rotuloImportacao("lblEmitenteIE");
    BtnImportaXML = botaoImportacao("BtnImportaXML", QStringLiteral("Importar Nota"));
    BTNsalva = botaoImportacao("BTNsalva", QStringLiteral("Salvar"));
    BtnCancelarnota = botaoImportacao("BtnCancelarnota", QStringLiteral("Cancelar Nota"));
    CMDSALVASAI = botaoImportacao("CMDSALVASAI", QStringLiteral("Salvar e sair"));

    // The layout is installed on "aba", so widgets added to it or to its nested layouts become
    // children of the tab page or of their group box, and Qt deletes them with it. That is why
    // they are created without a parent.
    auto* raiz = new QVBoxLayout(aba);
    FraEmitente = nomeado(new QGroupBox(QStringLiteral("F1 - Pesquisa de Emitente")), "FraEmitente");
    auto* emitente = new QGridLayout(FraEmitente);
    emitente->addWidget(new QLabel(QStringLiteral("Razão Social")), 0, 0);
    // This label, the CNPJ label and the item grid belong to the form's own members; adding them
    // to a layout here moves them into the tab, while the form keeps using the same pointers.
    emitente->addWidget(form.lblEmitenteNome, 0, 1);
    emitente->addWidget(new QLabel(QStringLiteral("Cnpj")), 0, 2);
    emitente->addWidget(form.lblEmitenteCnpj, 0, 3);
    emitente->addWidget(new QLabel(QStringLiteral("Inscr. Estad.")), 0, 4);
    emitente->addWidget(lblEmitenteIE, 0, 5);
    raiz->addWidget(FraEmitente);

    auto* nota = new QGridLayout;
    nota->addWidget(new QLabel(QStringLiteral("Chave / Nº da nota")), 0, 0);
    nota->addWidget(TxtImpNumNota, 0, 1);
    nota->addWidget(new QLabel(QStringLiteral("Nº NF-e")), 0, 2);
    nota->addWidget(LblNfeNumNota, 0, 3);
    nota->addWidget(new QLabel(QStringLiteral("Fornecedor")), 1, 0);
    nota->addWidget(TxtImpCodForn, 1, 1);
    nota->addWidget(new QLabel(QStringLiteral("CNPJ")), 1, 2);
    nota->addWidget(LBLnfeCNPJ, 1, 3);
    nota->addWidget(new QLabel(QStringLiteral("Razão Social")), 2, 0);
    nota->addWidget(LBLnfeRazao, 2, 1);
    nota->addWidget(new QLabel(QStringLiteral("Nome Fantasia")), 2, 2);
    nota->addWidget(LBLnfeNomeFan, 2, 3);
    nota->addWidget(new QLabel(QStringLiteral("Arquivo")), 3, 0);
    nota->addWidget(lblNfeXml, 3, 1, 1, 3);
    // the boxes on the right (number, CNPJ, trade name) get a share of the
    // width too, not only their minimum
    nota->setColumnStretch(1, 2);
    // Columns 1 and 3 hold the values and share the spare width two to one; columns 0 and 2 hold
    // the captions and get no stretch.
    nota->setColumnStretch(3, 1);
    raiz->addLayout(nota);

    FraStatus = nomeado(new QGroupBox, "FraStatus");
    auto* status = new QVBoxLayout(FraStatus);
    Lblaguarde = nomeado(new QLabel(QStringLiteral("Aguarde por favor")), "Lblaguarde");
    lblmod = nomeado(new QLabel, "lblmod");
    LblStatus = nomeado(new QLabel(QStringLiteral("status")), "LblStatus");
    PBRimporta = nomeado(new QProgressBar, "PBRimporta");
    // The range is in percent, matching what AvancaProgressoImportacao computes.
    PBRimporta->setRange(0, 100);
    PBRimporta->setValue(0);
    for (QWidget* w : std::initializer_list<QWidget*> {Lblaguarde, lblmod, LblStatus, PBRimporta})
        status->addWidget(w);
    raiz->addWidget(FraStatus);
    FraStatus->hide();

    raiz->addWidget(form.GridImportaItens, 1);
    // A layout does not reveal a widget that was explicitly hidden, so the three widgets taken
    // over from the form are shown by hand.
    form.GridImportaItens->show();
    form.lblEmitenteNome->show();
    form.lblEmitenteCnpj->show();

    FRAalteraprod = nomeado(new QGroupBox, "FRAalteraprod");
    raiz->addWidget(FRAalteraprod);
    FRAalteraprod->hide();
    montaQuadroVinculo();
    FraProduto = nomeado(new QGroupBox(QStringLiteral("Esc - Fecha consulta")), "FraProduto");
    auto* produto = new QGridLayout(FraProduto);
    int i = 0;
    for (const char* nome : {"LblMCodF", "LblMCodS", "LblMDescF", "LblMDescS", "LblMEanF", "LblMEanS",
                             "LblMEmbalagem", "LblMCodPct", "LblMPacotes", "LblMQtd", "LblMQtdPct"}) {
        auto* l = nomeado(new QLabel, nome);
        ValoresQuadroProduto.append(l);
        // Fills two columns row by row: "LblMDescF" is number 2 and lands in row 1, column 0. With
        // eleven names the last one stands alone in row 5, so inserting a name in the middle
        // shifts those after it.
        produto->addWidget(l, i / 2, i % 2);
        ++i;
    }
    raiz->addWidget(FraProduto);
    FraProduto->hide();
    FraProduto->installEventFilter(this);

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {BtnImportaXML, BTNsalva, BtnCancelarnota, CMDSALVASAI})
        botoes->addWidget(b);
    raiz->addLayout(botoes);
    raiz->addWidget(nomeado(new QLabel(QStringLiteral("F6 - Cadastro de Fornecedores | F7 - Vincula produto  | F8 "
                                                      "-Cadastro de produtos | F12 - Consulta de XML")),
                            "lblTeclasImportacao"));
    // There is no note to save or cancel yet. BtnImportaXML_Click and a finished import enable
    // these three, and HabilitaBotoesImportacao disables them again.
    for (QPushButton* b : {BTNsalva, BtnCancelarnota, CMDSALVASAI})
        b->setEnabled(false);

    TxtImpNumNota->installEventFilter(this);
    // lado() is looked up at the moment of the click, not stored at construction. Passing "this"
    // as context makes Qt drop the connections when the tab object is destroyed.
    connect(BtnImportaXML, &QPushButton::clicked, this, [this] { interno::lado().BtnImportaXML_Click(*this); });
    connect(BTNsalva, &QPushButton::clicked, this, [this] { interno::lado().BTNsalva_Click(*this); });
    connect(BtnCancelarnota, &QPushButton::clicked, this, [this] { interno::lado().BtnCancelarnota_Click(*this); });
    connect(CMDSALVASAI, &QPushButton::clicked, this, [this] { interno::lado().CMDSALVASAI_Click(*this); });
}

// Gives null when the window has no import tab, so callers that may run without one have to test
// the result, as CarregaEmpresaPadraoNFe does.
AbaImportacao* AbaImportacao::de(FrmAcertoEstoque& form)
{
    return form.findChild<AbaImportacao*>(QStringLiteral("abaImportacaoXml"), Qt::FindDirectChildrenOnly);
}

bool AbaImportacao::eventFilter(QObject* objeto, QEvent* evento)
{
    // TxtImpCodForn, the supplier box of the upper part, is counted with the link frame's boxes
    // because its keys and its loss of focus go through the same two handlers, teclaNoQuadro and
    // saiuDoQuadro.
    const bool doQuadro = objeto == TXTnfeCodTovin || objeto == TxtNfeQtd || objeto == TxtImpCodPct
                          || objeto == TxtImpPct || objeto == TxtImpQtdPct || objeto == TxtImpCodForn;
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (objeto == TxtImpNumNota && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            interno::lado().TxtImpNumNota_Enter(*this);
            // Returning true consumes Enter, so neither the line edit nor the window handles the
            // same key after the import has run.
            return true;
        }
        if (doQuadro && teclaNoQuadro(objeto, k))
            return true;
    } else if (evento->type() == QEvent::FocusIn) {
        // Selecting the whole text on entry lets the next keystroke replace the old code instead
        // of being added to it.
        if (objeto == TxtImpCodForn || objeto == TxtImpNumNota || objeto == TXTnfeCodTovin || objeto == TxtImpPct
            || objeto == TxtImpQtdPct)
            core::SelecionaTexto(static_cast<QWidget*>(objeto));
    } else if (evento->type() == QEvent::FocusOut && doQuadro) {
        // Leaving the box, not the window for a message or a list.
        const auto razao = static_cast<QFocusEvent*>(evento)->reason();
        if (razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason)
            saiuDoQuadro(objeto);
    } else if (objeto == FraProduto && evento->type() == QEvent::MouseButtonPress) {
        interno::lado().OcultaQuadroProduto(*this);
    }
    return QObject::eventFilter(objeto, evento);
}

// ---------------------------------------------------------------- the side

void LadoImportacaoXml::montaAba(FrmAcertoEstoque& form, QWidget* aba) { new AbaImportacao(form, aba); }

// The column definitions name no grid; they are given first, and MontaCabecalhoGrid then applies
// them to the import grid. Keep the two together and in this order. Cutting back to one row leaves
// just the header, so calling this also discards the items on screen.
void LadoImportacaoXml::MontaGridImportaItens(FrmAcertoEstoque& form)
{
    for (const ColunaImportacao& c : COLUNAS_IMPORTACAO)
        core::DefineColunaGrid(QString::fromUtf8(c.titulo), c.largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(form.GridImportaItens, QStringLiteral("Tahoma"), 9);
    form.GridImportaItens->setRows(1);
}

// Works in two ways. With the firm labels still blank it fills in the default firm; once CNPJ and
// name are both shown, the same call opens the firm search so the user can change it. The CNPJ put
// in the label is the one VerificaDestinatarioXml later demands of the note.
void LadoImportacaoXml::CarregaEmpresaPadraoNFe(FrmAcertoEstoque& form)
{
    AbaImportacao* a = AbaImportacao::de(form);
    if (!a)
        return;
    core::Conexao& cx = banco();
    core::Registros r;
    if (!form.lblEmitenteCnpj->text().isEmpty() && !form.lblEmitenteNome->text().isEmpty()) {
        const QString codigo = core::PesquisaEmpresa();
        // Leaving the search without a choice keeps the firm already shown.
        if (codigo.isEmpty())
            return;
        r = cx.consulta(QStringLiteral("SELECT EMP_CNPJ, EMP_IE, EMP_NOM FROM EMPRESAS WHERE EMP_COD = ?"), {codigo});
    } else {
        // The firm marked as the NF-e default wins, and the lowest EMP_COD settles it if several
        // are marked. When none is marked, the second query takes the first firm of the register.
        r = cx.consulta(QStringLiteral("SELECT EMP_CNPJ, EMP_IE, EMP_NOM FROM EMPRESAS WHERE EMP_PADRAO_NFE = 'S' "
                                       "ORDER BY EMP_COD LIMIT 1"));
        if (r.vazio())
            r = cx.consulta(QStringLiteral("SELECT EMP_CNPJ, EMP_IE, EMP_NOM FROM EMPRESAS ORDER BY EMP_COD LIMIT 1"));
    }
    if (r.vazio())
        return;
    form.lblEmitenteCnpj->setText(r.texto(QStringLiteral("EMP_CNPJ")));
    a->lblEmitenteIE->setText(r.texto(QStringLiteral("EMP_IE")));
    form.lblEmitenteNome->setText(r.texto(QStringLiteral("EMP_NOM")));
}

// The fields and the grid are emptied before the file dialog opens, so nothing of the previous
// note remains whatever the user chooses.
void LadoImportacaoXml::BtnImportaXML_Click(AbaImportacao& a)
{
    // 1.
    for (QPushButton* b : {a.BtnCancelarnota, a.BTNsalva, a.CMDSALVASAI})
        b->setEnabled(true);
    // 3.
    for (QLineEdit* c : {a.TxtImpNumNota, a.TxtImpCodForn})
        c->clear();
    for (QLabel* l : {a.LBLnfeCNPJ, a.LBLnfeNomeFan, a.LBLnfeRazao})
        l->clear();
    a.form.GridImportaItens->setRows(1);
    // 2 and 4.
    platform::FileRequest pedido;
    pedido.mode = platform::FileRequest::Mode::Open;
    pedido.directory = PastaXmlNFe();
    pedido.filter = QStringLiteral("XML (*.XML *.xml)");
    const std::optional<QString> escolhido = platform::interaction().chooseFile(&a.form, pedido);
    // A cancelled dialog becomes an empty path. ImportaXmlNFe then clears its variables and
    // returns before touching the database.
    a.ArquivoImportacao = escolhido.value_or(QString());
    a.CaminhoXmlImportado = a.ArquivoImportacao;
    a.NomeXmlImportado = a.ArquivoImportacao.isEmpty() ? QString() : QFileInfo(a.ArquivoImportacao).fileName();
    // 5.
    ImportaXmlNFe(a);
}

// Focus moves on before the text is examined, so Enter leaves the box even when the content is
// refused. Text that is not made of digits ends here with the grid and supplier fields unchanged.
void LadoImportacaoXml::TxtImpNumNota_Enter(AbaImportacao& a)
{
    core::FocaProximoCampo(a.TxtImpNumNota);
    if (!core::SoDigitos(a.TxtImpNumNota->text().trimmed()))
        return;
    a.form.GridImportaItens->setRows(1);
    a.TxtImpCodForn->clear();
    for (QLabel* l : {a.LBLnfeCNPJ, a.LBLnfeNomeFan, a.LBLnfeRazao})
        l->clear();
    ProcuraXmlPasta(a);
    if (!a.ArquivoImportacao.isEmpty())
        ImportaXmlNFe(a);
}

// Reports its result through ArquivoImportacao: a full path when a file was found, empty in the
// other cases, which is what TxtImpNumNota_Enter tests before importing.
void LadoImportacaoXml::ProcuraXmlPasta(AbaImportacao& a)
{
    a.ArquivoImportacao.clear();
    const QString pasta = PastaXmlNFe();
    QDir dir(pasta);
    if (dir.exists()) {
        // The typed text is digits only (Enter runs this for nothing else).
        const QString filtro = QLatin1Char('*') + a.TxtImpNumNota->text().trimmed() + QStringLiteral("*.XML");
        // The digits may sit anywhere in the file name: typing 1234 searches for "*1234*.XML".
        // QDir ignores case in such filters by default, so ".xml" files are found too. Names come
        // back sorted and the last one is taken, so of "1234-a.xml" and "1234-b.xml" the second is
        // opened.
        const QStringList achados = dir.entryList({filtro}, QDir::Files, QDir::Name);
        if (!achados.isEmpty())
            a.ArquivoImportacao = dir.filePath(achados.last());
        else
            mensagem(&a.form, QStringLiteral("Arquivo não encontrado na pasta ") + PASTA_XML,
                               Icon::Information);
    } else if (pergunta(&a.form,
                                  QStringLiteral("O Diretorio ") + PASTA_XML + QStringLiteral(" não existe, deseja "
                                                                                              "criar ?"),
                                  Button::Yes)) {
        // A folder just created holds no notes, so no search follows; the user copies files in and
        // presses Enter again.
        QDir().mkpath(platform::caminho(QStringLiteral("C:\\NOT_FISCAL\\")));
        QDir().mkpath(pasta);
        mensagem(&a.form,
                           QStringLiteral("Diretorio criado com sucesso. Cole seus XML nessa pasta para que suas "
                                          "pesquisas futuras sejam efetuadas."),
                           Icon::Information);
    } else {
        mensagem(&a.form, QStringLiteral("Pesquisa não pode ser efetuada."), Icon::Critical);
    }
    if (a.ArquivoImportacao.isEmpty())
        a.TxtImpNumNota->clear();
}

// Forgets the values read from the previous XML but leaves ArquivoImportacao alone, because
// ImportaXmlNFe calls this before it uses that path.
void LadoImportacaoXml::LimpaVariaveisImportacaoNFe(AbaImportacao& a)
{
    a.VARIAVEIS_IMPORTACAO_NFE.clear();
    a.NUMERO_NFE_IMPORTAR.clear();
}

// Reads one value from the node rows stored for the note on this terminal, so GravaNosXml must
// have run first. A row qualifies when its path ends in any of the given endings; among several,
// the lowest INFET_Id wins. No row and a row with empty text both give an empty string.
QString LadoImportacaoXml::TextoDoNo(const QString& chave, const QStringList& finsDoCaminho, const QString& nome)
{
    QString sql = QStringLiteral("SELECT INFET_TextoNo FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? "
                                 "AND INFET_TERMINAL = ?");
    QVariantList valores {LimpaTextoXml(chave).trimmed(), core::NomeComputador()};
    if (!nome.isEmpty()) {
        sql += QStringLiteral(" AND INFET_NomeNo = ?");
        valores << nome;
    }
    QStringList fins;
    for (const QString& fim : finsDoCaminho) {
        fins << QStringLiteral("RIGHT(INFET_Arvore, ?) = ?");
        // The values must follow the order of the question marks: key, terminal, optional name,
        // then length and ending for each path. For "}ide}nNF}" that pair is 9 and the text
        // itself, giving RIGHT(INFET_Arvore, 9) = '}ide}nNF}'.
        valores << int(fim.size()) << fim;
    }
    if (!fins.isEmpty())
        sql += QStringLiteral(" AND (") + fins.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    sql += QStringLiteral(" ORDER BY INFET_Id LIMIT 1");
    const core::Registros r = banco().consulta(sql, valores);
    return r.vazio() ? QString() : r.texto(0);
}

// Accepts the note only if its recipient is the firm shown at the top of the tab. The outcome is
// left in ParaImportacao, which ImportaXmlNFe tests right after the call. The recipient may be
// identified by CNPJ or CPF, hence the two endings of 11 and 10 characters.
void LadoImportacaoXml::VerificaDestinatarioXml(AbaImportacao& a)
{
    const QString chave = a.TxtImpNumNota->text();
    const core::Registros r = banco().consulta(
        QStringLiteral("SELECT INFET_TextoNo FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? AND INFET_TERMINAL = ? "
                       "AND (RIGHT(INFET_Arvore, 11) = '}dest}CNPJ}' OR RIGHT(INFET_Arvore, 10) = '}dest}CPF}') "
                       "ORDER BY INFET_Id LIMIT 1"),
        {LimpaTextoXml(chave).trimmed(), core::NomeComputador()});
    if (r.vazio()) {
        mensagem(&a.form, QStringLiteral("ERRO Verifica_dest"), Icon::Critical);
        HabilitaBotoesImportacao(a);
        // Must come after HabilitaBotoesImportacao, which sets the flag back to false; in the
        // opposite order the import would carry on with a tab already cleared.
        a.ParaImportacao = true;
        return;
    }
    const QString documento = r.texto(0);
    a.VARIAVEIS_IMPORTACAO_NFE.insert(QStringLiteral("destCNPJ"), documento);
    // The XML carries the number without punctuation, so the masked label is reduced to digits
    // before comparing. Leading zeros count here, unlike in cnpjComparado.
    if (documento != core::Digitos(a.form.lblEmitenteCnpj->text())) {
        mensagem(&a.form,
                           QStringLiteral("Essa NF-e não é uma nota de entrada da empresa ")
                               + a.form.lblEmitenteNome->text() + QLatin1Char('.'),
                           Icon::Information);
        HabilitaBotoesImportacao(a);
        a.ParaImportacao = true;
        return;
    }
    a.ParaImportacao = false;
}

// A missing number does not stop the import: after the message NUMERO_NFE_IMPORTAR stays empty, as
// LimpaVariaveisImportacaoNFe left it, and ImportaXmlNFe goes on with an empty number label.
void LadoImportacaoXml::LeNumeroNotaXml(AbaImportacao& a)
{
    const QString numero = TextoDoNo(a.TxtImpNumNota->text(), {QStringLiteral("}ide}nNF}")}, QStringLiteral("nNF"));
    if (numero.isEmpty()) {
        mensagem(&a.form, QStringLiteral("ERRO Verifica_NumNota"), Icon::Critical);
        return;
    }
    a.NUMERO_NFE_IMPORTAR = numero;
}

// Returns the tab to its idle state: no note, no items, import allowed, saving and cancelling not.
// Since it empties the key box and resets ParaImportacao, callers that still need the key must use
// it beforehand, and those that signal a stop must set the flag afterwards.
void LadoImportacaoXml::HabilitaBotoesImportacao(AbaImportacao& a)
{
    a.TxtImpNumNota->clear();
    a.LBLnfeCNPJ->clear();
    a.TxtImpCodForn->clear();
    a.LBLnfeNomeFan->clear();
    a.LBLnfeRazao->clear();
    a.LblNfeNumNota->clear();
    a.ParaImportacao = false;
    MontaGridImportaItens(a.form);
    a.FRAalteraprod->hide();
    a.LinhaVinculo = 0;
    for (QPushButton* b : {a.BTNsalva, a.CMDSALVASAI, a.BtnCancelarnota})
        b->setEnabled(false);
    // Focus is requested only while the box is on screen, so a reset made with another tab in
    // front does not ask for it.
    if (a.TxtImpNumNota->isVisible())
        a.TxtImpNumNota->setFocus();
    OcultaStatusImportacao(a);
    a.BtnImportaXML->setEnabled(true);
    a.TxtImpNumNota->setReadOnly(false);
    a.lblNfeXml->clear();
    a.CaminhoXmlImportado.clear();
    a.NomeXmlImportado.clear();
    OcultaQuadroProduto(a);
}

// Besides hiding the frame it blanks the texts and the bar, so the next import does not open with
// the figures of the last one.
void LadoImportacaoXml::OcultaStatusImportacao(AbaImportacao& a)
{
    a.FraStatus->hide();
    a.LblStatus->clear();
    a.lblmod->clear();
    a.PBRimporta->setValue(0);
}

void LadoImportacaoXml::OcultaQuadroProduto(AbaImportacao& a)
{
    a.FraProduto->hide();
    for (QLabel* l : a.ValoresQuadroProduto)
        l->clear();
}

// Numbers the rows downwards: with three items Rows() is 4, and rows 1, 2 and 3 receive 3, 2 and
// 1. The count includes the header, so this has to run after all items are in the grid.
void LadoImportacaoXml::NumeraItensImportacao(AbaImportacao& a)
{
    core::Grade* g = a.form.GridImportaItens;
    const QString coluna = core::ColunaPorTitulo(g, QStringLiteral("Nº ITEM"));
    if (coluna.isEmpty())
        return;
    const int c = coluna.toInt();
    const int linhas = g->Rows();
    for (int i = 1; i < linhas; ++i)
        g->setTextMatrix(i, c, QString::number(linhas - i));
}

void LadoImportacaoXml::AvancaProgressoImportacao(AbaImportacao& a, int total, int atual, const QString&)
{
    // Rounds to the nearest whole percent: 3 of 8 is 37.5 and shows as 38%. A total of zero gives
    // 0 instead of a division by zero.
    const int percentual = total > 0 ? int(std::lround(double(atual) * 100.0 / double(total))) : 0;
    a.LblStatus->setText(QString::number(percentual) + QLatin1Char('%'));
    // QProgressBar ignores a value outside its range, so the figure is clamped to keep the bar
    // moving to its end.
    a.PBRimporta->setValue(qBound(0, percentual, 100));
}


// Runs the import from the chosen file to the filled grid. The file's nodes are walked twice:
// first just to learn the note's key, then in full. The second result goes to the temporary node
// table, and the recipient and number checks read it back from there, so the storing step cannot
// move below them. The early exits differ: some reset the whole tab, others only show a message
// and leave it as it is.
void LadoImportacaoXml::ImportaXmlNFe(AbaImportacao& a)
{
    FrmAcertoEstoque& form = a.form;
    core::Conexao& cx = banco();
    // Node rows are kept per terminal, so two machines can import at once. The cleanup in step 4
    // uses this name to spare notes open elsewhere; its IS NOT NULL test matters because a single
    // NULL inside a NOT IN list would keep the condition from ever being true, and nothing would
    // be deleted.
    const QString terminal = core::NomeComputador();
    // 1.
    LimpaVariaveisImportacaoNFe(a);
    DocumentoXml documento;
    // 2.
    if (a.ArquivoImportacao.isEmpty())
        return;
    if (a.ArquivoImportacao.right(3).toUpper() != QLatin1String("XML")) {
        mensagem(&form, QStringLiteral("Selecione um arquivo do tipo XML"), Icon::Critical);
        return;
    }
    // 3.
    a.FraStatus->show();
    a.LblStatus->setText(QStringLiteral("Carregando dados"));
    a.lblmod->setText(QStringLiteral("1/3 - Nota Fiscal Eletrônica"));
    // 4. Item rows without a linked product, of the notes no other terminal
    // has open.
    cx.executa(QStringLiteral("DELETE FROM IMPORTA_PRODUTOS_NFE WHERE (INFPROD_PROD_CODIGO IS NULL OR "
                              "INFPROD_PROD_CODIGO = '') AND INFPROD_IDNOTA NOT IN (SELECT INFET_IdNota FROM "
                              "IMPORTA_NFE_TEMP WHERE INFET_TERMINAL <> ? AND INFET_IdNota IS NOT NULL)"),
               {terminal});
    // 5.
    MontaGridImportaItens(form);
    // 6.
    const bool carregou = documento.carrega(a.ArquivoImportacao) == DocumentoXml::Carga::Ok;
    // 7.
    a.ID_NFE_IMPORTACAO.clear();
    NosXmlNFe nos(documento);
    if (carregou) {
        nos.ImportaNosXmlNFe(QStringLiteral("infNFe"), true, false, true, false);
        a.ID_NFE_IMPORTACAO = nos.chave;
    }
    // The key from the file replaces what the user typed, which may have been just part of it. The
    // following steps take the key from this box. When loading failed it is empty.
    a.TxtImpNumNota->setText(a.ID_NFE_IMPORTACAO);
    // Removes what an earlier attempt with the same note left for this terminal, so that the rows
    // stored in step 11 do not join old ones.
    ApagaNosXml(cx, a.ID_NFE_IMPORTACAO, terminal);
    a.lblNfeXml->setText(a.ArquivoImportacao);
    // 8.
    if (!carregou) {
        mensagem(&form, QStringLiteral("Verifique se o arquivo selecionado é uma nota fiscal eletronica"),
                           Icon::Information);
        HabilitaBotoesImportacao(a);
        return;
    }
    // 9.
    if (a.ID_NFE_IMPORTACAO.isEmpty()) {
        mensagem(&form, QStringLiteral("O arquivo selecionado não é uma NF-e"), Icon::Critical);
        return;
    }
    // 10.
    const QString chave = a.TxtImpNumNota->text().trimmed();
    // The question appears only for a note already in IMPORTA_NFE and while XML_NFE_IMPORTAR is
    // empty; a value there skips it. No is the default because going on changes data entered
    // before.
    if (!cx.consulta(QStringLiteral("SELECT INFE_IDNOTA FROM IMPORTA_NFE WHERE INFE_IDNOTA = ?"), {chave}).vazio()
        && a.XML_NFE_IMPORTAR.isEmpty()) {
        if (!pergunta(&form,
                                QStringLiteral("Nota fiscal já vinculada ao sistema.\r\nDeseja lançá-la novamente?"
                                               "\r\nLembrando que os dados da nota lançados anteriormente serão "
                                               "alterados"),
                                Button::No)) {
            a.TxtImpNumNota->clear();
            HabilitaBotoesImportacao(a);
            return;
        }
    }
    // 11.
    nos.chave = a.ID_NFE_IMPORTACAO;
    // Lets the second walk move the progress bar. The lambda holds a reference to the tab, which
    // outlives this local object.
    nos.barra = [&a](int valor) { a.PBRimporta->setValue(valor); };
    if (!nos.ImportaNosXmlNFe(QString(), false, true, false, true)) {
        mensagem(&form,
                           QStringLiteral("Houve um erro e a chave da NF-e não foi encontrada. \r\nVerifique se "
                                          "selecionou a nota correta"),
                           Icon::Critical);
        return;
    }
    GravaNosXml(cx, a.ID_NFE_IMPORTACAO, terminal, nos.linhas());
    a.LblStatus->setText(QStringLiteral("1/3 - OK"));
    // The import runs without returning to the event loop, so repaint() draws the new status at
    // once; an ordinary update would wait until the work was over.
    form.repaint();
    a.LblStatus->clear();
    // 12.
    VerificaDestinatarioXml(a);
    if (a.ParaImportacao)
        return;
    // 13.
    LeNumeroNotaXml(a);
    a.LblNfeNumNota->setText(a.NUMERO_NFE_IMPORTAR);
    // 14.
    a.lblmod->setText(QStringLiteral("2/3 - Fornecedor"));
    form.repaint();
    // 15.
    if (!LocalizaFornecedorXml(a)) {
        // The key is still in the box here; HabilitaBotoesImportacao clears it on the next line,
        // so swapping the two would leave this note's node rows behind.
        ApagaNosXml(cx, a.TxtImpNumNota->text(), terminal);
        HabilitaBotoesImportacao(a);
        cx.executa(QStringLiteral("DELETE FROM IMPORT_XML_TEMP WHERE TERMINAL_TEMP = ?"), {terminal});
        return;
    }
    // 16.
    if (a.TxtImpCodForn->text().isEmpty()) {
        mensagem(&form,
                           QStringLiteral("Favor verificar se o CNPJ do fornecedor está correto no cadastro.\r\n"
                                          "Esse dado é importante para realizar a consulta do XML importado."),
                           Icon::Information);
        // The supplier code is empty but the import goes on. Showing the emitter's CNPJ from the
        // XML gives the user the number to compare with the register.
        a.LBLnfeCNPJ->setText(core::FormataArroba(TextoDoNo(chave, {QStringLiteral("emit}CNPJ}")}),
                                                  QStringLiteral("@@@.@@@.@@@/@@@@-@@")));
    }
    // 17.
    a.lblmod->setText(QStringLiteral("2/3 - OK"));
    form.repaint();
    a.lblmod->setText(QStringLiteral("3/3 - Itens"));
    form.repaint();
    CarregaItensXml(a);
    NumeraItensImportacao(a);
    a.lblmod->setText(QStringLiteral("3/3 - OK"));
    form.repaint();
    OcultaStatusImportacao(a);
    // 18.
    a.BtnImportaXML->setEnabled(false);
    for (QPushButton* b : {a.BTNsalva, a.BtnCancelarnota, a.CMDSALVASAI})
        b->setEnabled(true);
    // From here the note on screen is fixed: the key box is locked and the import button disabled
    // until HabilitaBotoesImportacao releases both. A changed key would no longer match the stored
    // node rows.
    a.TxtImpNumNota->setReadOnly(true);
    // 19.
    GravaImportaProdutos(a);
    // Comes last so that the copy is taken with the items numbered, the supplier filled in and the
    // buttons in their final state.
    GravaImportacaoTemp(a);
}

} // namespace stock::xml_import

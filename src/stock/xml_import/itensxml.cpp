// The import grid and the item link frame: every item of the note as a line,
// pre-linked from the supplier's earlier notes or by its EAN; the operator
// links the others one line at a time; the comparison frame shows a line.
#include "abaimportacao.h"

#include "internoxml.h"
#include "nosxml.h"

#include "stock/frmacertoestoque.h"

#include "core/conexao.h"
#include "core/filtros.h"
#include "core/nomeado.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace stock::xml_import {
namespace {

using platform::Button;
using platform::Icon;
using namespace interno;

// The captions serve as column keys: lines are built, read and rewritten by these texts, not by
// column number. They must match the grid's captions, or a value finds no cell. The mark column
// ("V" or "X") has an empty caption and is reached with QString().
const QString ITENS_CODIGO_TOVIN = QStringLiteral("CÓD. PROD. TOVIN");
const QString ITENS_CODIGO_FORN = QStringLiteral("CÓD. PROD. FORN.");
const QString ITENS_EAN_TOVIN = QStringLiteral("CÓD. EAN TOVIN");
const QString ITENS_EAN_FORN = QStringLiteral("CÓD. EAN FORN.");
const QString ITENS_DESC_TOVIN = QStringLiteral("DESC. PRODUTO TOVIN");
const QString ITENS_DESC_FORN = QStringLiteral("DESC. PRODUTO FORN.");
const QString ITENS_QTD = QStringLiteral("QTD.");
const QString ITENS_EMBALAGEM = QStringLiteral("EMBALAGEM");
const QString ITENS_TOTAL = QStringLiteral("TOTAL");
const QString ITENS_CODIGO_PACOTE = QStringLiteral("CODIGO PACOTE");
const QString ITENS_QTD_PCT = QStringLiteral("QTD PCT");
const QString ITENS_NUM_ITEM = QStringLiteral("Nº ITEM");
const QString ITENS_PACOTE = QStringLiteral("Pacote");
const QString ITENS_LETRAS_DIGITOS = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");

// The note's key as bound to INFET_IdNota. It is read from the screen box at the moment of the
// call, so the box has to hold the key of the staged note by then.
QString itensChave(const AbaImportacao& a) { return LimpaTextoXml(a.TxtImpNumNota->text()).trimmed(); }

// The order of a note's ids by the series and number of the access key.
const QString ITENS_ORDEM_NOTA = QStringLiteral("SUBSTRING(RIGHT(%1, 22), 1, 12) DESC");

QLabel* itensRotulo(const char* nome)
{
    auto* l = core::nomeado(new QLabel, nome);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(60);
    return l;
}

// A line of the grid from its cells by caption, inserted as the first data line.
void itensInsereLinha(core::Grade* g, const QHash<QString, QString>& celulas)
{
    // The cells follow the grid's own column order, so moving a column needs no change here. A
    // column whose caption is not in the hash gets an empty cell, and a caption the grid does not
    // have is dropped.
    QStringList linha;
    for (int c = 0; c < g->Cols(); ++c) {
        QString valor;
        for (auto it = celulas.begin(); it != celulas.end(); ++it)
            if (core::ColunaPorTitulo(g, it.key()) == QString::number(c))
                valor = it.value();
        linha << valor;
    }
    g->adicionaCelulas(linha, 1);
}

} // namespace

// ---------------------------------------------------------------- the frame

void AbaImportacao::montaQuadroVinculo()
{
    using core::nomeado;
    // Fills a group box that already exists; TxtImpCodForn and the form's import grid, both used
    // further down, must exist before this call too.
    FRAalteraprod->setTitle(QStringLiteral("F3 - Pesquisa de produtos | F5 - Embalagem/Unitário"));
    TXTnfeCodTovin = nomeado(new QLineEdit, "TXTnfeCodTovin");
    TxtNfeQtd = nomeado(new QLineEdit, "TxtNfeQtd");
    LBLnfeCodEAN = itensRotulo("LBLnfeCodEAN");
    LBLnfeDescTovin = itensRotulo("LBLnfeDescTovin");
    LBLnfeCodProdFor = itensRotulo("LBLnfeCodProdFor");
    LblNfeCodEanFor = itensRotulo("LblNfeCodEanFor");
    LBLnfeDescFor = itensRotulo("LBLnfeDescFor");
    lblX = nomeado(new QLabel, "lblX");
    FraImpEmb = nomeado(new QGroupBox, "FraImpEmb");
    OptUnidade = nomeado(new QRadioButton(QStringLiteral("Unitário")), "OptUnidade");
    OptEmbalgem = nomeado(new QRadioButton(QStringLiteral("Embalagem (caixa, pacote, etc.)")), "OptEmbalgem");
    auto* grupo = new QButtonGroup(FraImpEmb);
    grupo->addButton(OptUnidade);
    grupo->addButton(OptEmbalgem);
    // Unit is the starting choice, which is why the package boxes are hidden below.
    // LimpaQuadroVinculo returns the frame to this same state.
    OptUnidade->setChecked(true);
    auto* opcoes = new QHBoxLayout(FraImpEmb);
    opcoes->addWidget(OptUnidade);
    opcoes->addWidget(OptEmbalgem);
    FraEmbalagem = nomeado(new QGroupBox, "FraEmbalagem");
    TxtImpCodPct = nomeado(new QLineEdit, "TxtImpCodPct");
    TxtImpPct = nomeado(new QLineEdit, "TxtImpPct");
    TxtImpQtdPct = nomeado(new QLineEdit, "TxtImpQtdPct");
    auto* pacote = new QHBoxLayout(FraEmbalagem);
    pacote->addWidget(core::ComLegenda(QStringLiteral("Código Pacote"), TxtImpCodPct));
    pacote->addWidget(core::ComLegenda(QStringLiteral("Pacotes"), TxtImpPct));
    pacote->addWidget(core::ComLegenda(QStringLiteral("Qtd Pct"), TxtImpQtdPct));
    // The hidden flag is also read as state: teclaNoQuadro decides by it whether Enter in the
    // quantity goes on to the package boxes or to the confirm button.
    FraEmbalagem->hide();
    BtnConfirmar = nomeado(new QPushButton(QStringLiteral("Confirmar")), "BtnConfirmar");
    BtnCancelar = nomeado(new QPushButton(QStringLiteral("Cancelar")), "BtnCancelar");

    auto* q = new QGridLayout(FRAalteraprod);
    q->addWidget(lblX, 0, 0);
    q->addWidget(core::ComLegenda(QStringLiteral("Cód. Tovin"), TXTnfeCodTovin), 0, 1);
    q->addWidget(core::ComLegenda(QStringLiteral("Cód. EAN Tovin"), LBLnfeCodEAN), 0, 2);
    q->addWidget(core::ComLegenda(QStringLiteral("Desc. Tovin"), LBLnfeDescTovin), 0, 3, 1, 2);
    q->addWidget(core::ComLegenda(QStringLiteral("Cód.fornecedor"), LBLnfeCodProdFor), 1, 1);
    q->addWidget(core::ComLegenda(QStringLiteral("Cód. EAN Fornecedor"), LblNfeCodEanFor), 1, 2);
    q->addWidget(core::ComLegenda(QStringLiteral("Desc. Fornecedor"), LBLnfeDescFor), 1, 3, 1, 2);
    q->addWidget(core::ComLegenda(QStringLiteral("Quantidade"), TxtNfeQtd), 2, 1);
    q->addWidget(FraImpEmb, 2, 2);
    q->addWidget(FraEmbalagem, 2, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    q->addLayout(botoes, 3, 1, 1, 4);
    q->setColumnStretch(3, 1);

    for (QLineEdit* c : {TxtImpCodPct, TxtImpPct, TxtImpQtdPct})
        core::MaiusculasAoDigitar(c);
    // The filter lets the tab see these boxes' events; teclaNoQuadro and saiuDoQuadro tell the
    // boxes apart by comparing pointers, so a box added here needs a branch there as well.
    for (QWidget* c : std::initializer_list<QWidget*> {TXTnfeCodTovin, TxtNfeQtd, TxtImpCodPct, TxtImpPct,
                                                       TxtImpQtdPct, TxtImpCodForn})
        c->installEventFilter(this);
    // lado() is asked at the moment of the click and not captured, so the side installed at that
    // time does the work.
    connect(BtnConfirmar, &QPushButton::clicked, this, [this] { interno::lado().BtnConfirmar_Click(*this); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { interno::lado().BtnCancelar_Click(*this); });
    // Qt emits clicked for the user's action but not for setChecked. Code that switches the option
    // must therefore call OpcaoEmbalagem_Click itself, as AtualizaLinhaImportacao does, or leave
    // it out on purpose, as LimpaQuadroVinculo does.
    for (QRadioButton* o : {OptUnidade, OptEmbalgem})
        connect(o, &QRadioButton::clicked, this, [this] { interno::lado().OpcaoEmbalagem_Click(*this); });
    connect(form.GridImportaItens, &QTableWidget::cellClicked, this,
            [this] { interno::lado().GridImportaItens_Click(*this); });
    connect(form.GridImportaItens, &QTableWidget::cellDoubleClicked, this,
            [this] { interno::lado().GridImportaItens_DblClick(*this); });
    // Stays disabled until AtualizaLinhaImportacao opens a line in it.
    FRAalteraprod->setEnabled(false);
}

// Finds a label of the comparison frame by its object name. The result is null for a name not in
// the list, so callers have to test it.
QLabel* AbaImportacao::quadroProduto(const char* nome) const
{
    for (QLabel* l : ValoresQuadroProduto)
        if (l->objectName() == QLatin1String(nome))
            return l;
    return nullptr;
}

// Returns true when Enter was used up here, and false for other keys and other widgets, whose
// event then remains to be handled elsewhere.
bool AbaImportacao::teclaNoQuadro(QObject* objeto, QKeyEvent* tecla)
{
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (!enter)
        return false;
    LadoImportacaoXml& l = interno::lado();
    if (objeto == TXTnfeCodTovin) {
        l.TXTnfeCodTovin_Enter(*this);
    } else if (objeto == TxtNfeQtd) {
        // isHidden tells whether the package box itself was hidden, whatever the state of the
        // frames around it; isVisible would also be false while a parent is not shown.
        if (!FraEmbalagem->isHidden())
            TxtImpPct->setFocus();
        else
            BtnConfirmar->setFocus();
    } else if (objeto == TxtImpPct || objeto == TxtImpCodPct) {
        // Moves on as Tab; the package code is looked up nowhere else.
        core::FocaProximoCampo(static_cast<QWidget*>(objeto));
    } else if (objeto == TxtImpQtdPct) {
        BtnConfirmar->setFocus();
    } else if (objeto == TxtImpCodForn) {
        l.TxtImpCodForn_Enter(*this);
    } else {
        return false;
    }
    return true;
}

void AbaImportacao::saiuDoQuadro(QObject* objeto)
{
    // Runs when a box is left. The package code is just filtered; for the three quantities the
    // text passed on names the box that was edited, so that AtualizaEmbalagemImportacao can tell
    // which of the numbers was typed last.
    LadoImportacaoXml& l = interno::lado();
    if (objeto == TxtImpCodPct)
        TxtImpCodPct->setText(core::FiltraCaracteres(ITENS_LETRAS_DIGITOS, TxtImpCodPct->text(), false));
    else if (objeto == TxtNfeQtd)
        l.AtualizaEmbalagemImportacao(*this, QStringLiteral("TOTAL"));
    else if (objeto == TxtImpPct)
        l.AtualizaEmbalagemImportacao(*this, QStringLiteral("QTDNOTA"));
    else if (objeto == TxtImpQtdPct)
        l.AtualizaEmbalagemImportacao(*this, QStringLiteral("QTDPACOTE"));
}

// ---------------------------------------------------------------- the grid

void LadoImportacaoXml::NormalizaQuantidadeXml(QString& quantidade)
{
    // Drops a fraction made of zeros and leaves a real one: "12.0000" becomes "12", "12.5000"
    // stays as it is, and "12." becomes "12". A text without a point is not touched.
    const int ponto = quantidade.indexOf(QLatin1Char('.'));
    if (ponto < 0)
        return;
    // The part after the point read as a whole number (its leading digits).
    const QString depois = quantidade.mid(ponto + 1).trimmed();
    int i = 0;
    // The first digit other than zero ends the method with the quantity unchanged. The scan also
    // stops at a character that is not a digit, so what follows such a character does not count.
    while (i < depois.size() && depois[i].isDigit()) {
        if (depois[i] != QLatin1Char('0'))
            return;
        ++i;
    }
    quantidade = quantidade.left(ponto);
}

void LadoImportacaoXml::CarregaItensXml(AbaImportacao& a)
{
    // Reads the note from IMPORTA_NFE_TEMP, where each XML node is a row with its path, and builds
    // one grid line per item. The grid is not emptied here, so lines already in it stay below the
    // new ones.
    core::Conexao& cx = banco();
    core::Grade* g = a.form.GridImportaItens;
    const QString chave = itensChave(a);
    // The staged rows are keyed by computer name as well as by note, so two computers can have the
    // same note staged without mixing their rows.
    const QString terminal = core::NomeComputador();
    // 1.
    const QString cnpj = cnpjComparado(TextoDoNo(chave, {QStringLiteral("emit}CNPJ}")}));
    // 2.
    const core::Registros prods = cx.consulta(
        QStringLiteral("SELECT INFET_Arvore FROM IMPORTA_NFE_TEMP WHERE INFET_IdNota = ? AND INFET_TERMINAL = ? "
                       "AND INFET_NomeNo = 'prod' ORDER BY INFET_Arvore"),
        {chave, terminal});
    // An empty result and a path without "}det" both give -1, and the method stops with a message
    // before any line is inserted.
    const int det = prods.vazio() ? -1 : prods.texto(0).indexOf(QStringLiteral("}det"));
    if (det < 0) {
        mensagem(&a.form, QStringLiteral("ERRO!"), Icon::Critical);
        return;
    }
    // 3.
    const QString prefixo = prods.texto(0).left(det + 4);
    // The prefix is the path up to and including "}det": "nfeProc}NFe}infNFe}det1}prod}" gives
    // "nfeProc}NFe}infNFe}det", to which an item number can be added. The CAST makes the maximum
    // numeric; compared as text, "9" would come after "10".
    const core::Registros maior = cx.consulta(
        QStringLiteral("SELECT MAX(CAST(INFET_Atributo0texto AS UNSIGNED)) FROM IMPORTA_NFE_TEMP WHERE "
                       "INFET_IdNota = ? AND INFET_TERMINAL = ? AND LOWER(INFET_Atributo0nome) = 'nitem' AND "
                       "LEFT(INFET_Arvore, ?) = ?"),
        {chave, terminal, int(prefixo.size()), prefixo});
    int quantos = maior.vazio() ? 0 : maior.texto(0).toInt();
    // Without a usable item number, the count of "prod" nodes sets how far the loop runs.
    if (quantos <= 0)
        quantos = prods.quantidade();
    // 4.
    for (int i = 1; i <= quantos; ++i) {
        a.lblmod->setText(QStringLiteral("3/3 - Itens ") + QString::number(i) + QStringLiteral("º de ")
                          + QString::number(quantos));
        // The loop holds the event thread, so the label's new text would not be drawn in time
        // without an immediate repaint.
        a.form.repaint();
        a.PBRimporta->setValue(0);
        // The closing "}prod}" keeps the items apart: the path for item 1 ends in "det1}prod}" and
        // does not match the start of "det10}prod}".
        const QString caminho = prefixo + QString::number(i) + QStringLiteral("}prod}");
        core::Registros nos = cx.consulta(
            QStringLiteral("SELECT INFET_NomeNo, INFET_TextoNo, INFET_Arvore FROM IMPORTA_NFE_TEMP WHERE "
                           "INFET_IdNota = ? AND INFET_TERMINAL = ? AND LEFT(INFET_Arvore, ?) = ? ORDER BY INFET_Id"),
            {chave, terminal, int(caminho.size()), caminho});
        // An item number the note lacks gives no line.
        if (nos.vazio())
            continue;
        QHash<QString, QString> item;
        // Keeps just the direct children of "prod": the path must be the item's path plus the
        // node's own name and "}". A tag nested deeper has a longer path and is passed over, so it
        // cannot overwrite a field of the same name.
        for (; !nos.eof(); nos.proximo())
            if (nos.texto(2) == caminho + nos.texto(0) + QLatin1Char('}'))
                item.insert(nos.texto(0), nos.texto(1));
        const QString ean = item.value(QStringLiteral("cEAN"));
        const QString codigo = item.value(QStringLiteral("cProd"));
        const QString descricao = item.value(QStringLiteral("xProd"));
        QString quantidade = item.value(QStringLiteral("qCom"));
        AvancaProgressoImportacao(a, 3, 1, QStringLiteral("Itens"));
        // Done before the quantity goes into the line and into the package sums, so a whole number
        // is shown without its decimal zeros.
        NormalizaQuantidadeXml(quantidade);

        // The line as it stands when no link is found: the supplier's side filled, our side empty,
        // no mark, black text. The branches below overwrite parts of it.
        QHash<QString, QString> linha {{ITENS_EAN_FORN, ean}, {ITENS_CODIGO_FORN, codigo},
                                       {ITENS_DESC_FORN, descricao}, {ITENS_QTD, quantidade}};
        int cor = corPreta();
        // 3 and 4. A package link of the supplier's latest note with this code.
        core::Registros pacote;
        // The link history is searched by supplier CNPJ and supplier code. Without a comparable
        // CNPJ both history searches are skipped, and the EAN is the one way left to pre-link the
        // item.
        if (!cnpj.isEmpty()) {
            // The latest note is settled first and the package is then sought in that note alone.
            // If the supplier's latest note linked this code without a package, a package from an
            // older note is not brought back and the search goes on to the plain link.
            const core::Registros ultima = cx.consulta(
                QStringLiteral("SELECT INFPROD_IDNOTA FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_cPROD = ? AND ")
                    + cnpjColunaComparada(QStringLiteral("INFPROD_FORCNPJ")) + QStringLiteral(" = ? ORDER BY ")
                    + ITENS_ORDEM_NOTA.arg(QStringLiteral("INFPROD_IDNOTA")) + QStringLiteral(" LIMIT 1"),
                {codigo, cnpj});
            if (!ultima.vazio())
                pacote = cx.consulta(
                    QStringLiteral("SELECT P.IMPPCT_CodProd, P.IMPPCT_cProd, PR.PROD_NOME, I.INFPROD_xPROD, "
                                   "P.IMPPCT_CodPacote, PR.PROD_UNIDADE, I.INFPROD_ITEM FROM IMPORTA_PRODUTOS_NFE I "
                                   "JOIN IMPORTA_PACOTE_NFE P ON P.IMPPCT_cProd = I.INFPROD_cPROD AND "
                                   "P.IMPPCT_IdNota = I.INFPROD_IDNOTA AND ")
                        + cnpjColunaComparada(QStringLiteral("P.IMPPCT_ForCNPJ"))
                        + QStringLiteral(" = ? JOIN PRODUTOS PR ON PR.PROD_CODIGO = I.INFPROD_PROD_CODIGO WHERE "
                                         "I.INFPROD_cPROD = ? AND I.INFPROD_IDNOTA = ? AND ")
                        + cnpjColunaComparada(QStringLiteral("I.INFPROD_FORCNPJ"))
                        + QStringLiteral(" = ? AND EXISTS (SELECT 1 FROM FORNECEDORES F WHERE ")
                        + cnpjColunaComparada(QStringLiteral("F.FORCNPJ"))
                        + QStringLiteral(" = ?) ORDER BY I.INFPROD_ITEM LIMIT 1"),
                    {cnpj, codigo, ultima.texto(0), cnpj, cnpj});
        }
        if (!pacote.vazio()) {
            const QString proprio = pacote.texto(0);
            const QString codigoPacote = pacote.texto(4);
            // Units per package: this product's package (this supplier's row
            // first), else the first of that package code, else 1.
            const core::Registros doPar = cx.consulta(
                QStringLiteral("SELECT PCT_QtdPacote FROM PACOTE WHERE PCT_CodPacote = ? AND PCT_CodProd = ? "
                               "ORDER BY PCT_CodForn = ? DESC, PCT_CodForn LIMIT 1"),
                {codigoPacote, proprio, a.TxtImpCodForn->text()});
            // A missing row and a text that is no number both become zero, which sends the search
            // on to the package code alone. A stored 1 does the same.
            core::Decimal porPacote = doPar.vazio() ? core::Decimal() : numero(doPar.texto(0)).value_or(core::Decimal());
            if (porPacote.ehZero() || porPacote == core::Decimal(1)) {
                const core::Registros primeiro = cx.consulta(
                    QStringLiteral("SELECT PCT_QtdPacote FROM PACOTE WHERE PCT_CodPacote = ? ORDER BY PCT_CodProd, "
                                   "PCT_CodForn LIMIT 1"),
                    {codigoPacote});
                porPacote = primeiro.vazio() ? core::Decimal() : numero(primeiro.texto(0)).value_or(core::Decimal());
                // Zero must not get past this point, because KG products divide by this number
                // below.
                if (porPacote.ehZero() || porPacote.negativo())
                    porPacote = core::Decimal(1);
            }
            core::Decimal q = numero(quantidade).value_or(core::Decimal());
            // For a product kept in KG the note's quantity is taken as the total and divided into
            // packages: 50 with 25 per package gives QTD. 2 and TOTAL 50. For other units the
            // note's quantity already counts packages: 2 with 12 per package gives QTD. 2 and
            // TOTAL 24.
            if (pacote.texto(5).compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0) {
                q = q / porPacote;
                linha[ITENS_QTD] = textoNumero(q);
            }
            linha[ITENS_CODIGO_TOVIN] = proprio;
            // The own code also goes into the EAN column. BtnConfirmar_Click demands that the two
            // agree, so a line filled with different values could not be confirmed unchanged.
            linha[ITENS_EAN_TOVIN] = proprio;
            linha[ITENS_CODIGO_FORN] = pacote.texto(1);
            linha[ITENS_DESC_TOVIN] = pacote.texto(2);
            linha[ITENS_DESC_FORN] = pacote.texto(3);
            linha[ITENS_EMBALAGEM] = ITENS_PACOTE;
            linha[ITENS_CODIGO_PACOTE] = codigoPacote;
            linha[ITENS_QTD_PCT] = textoNumero(porPacote);
            linha[ITENS_TOTAL] = textoNumero(q * porPacote);
            linha[ITENS_NUM_ITEM] = pacote.texto(6);
            // "V" marks a link taken from the supplier's earlier notes; "X" marks one found by EAN
            // or one that the operator opened or changed.
            linha[QString()] = QStringLiteral("V");
            cor = corVerde();
        } else {
            // 5. An earlier link without a package.
            core::Registros anterior;
            if (!cnpj.isEmpty())
                anterior = cx.consulta(
                    QStringLiteral("SELECT PR.PROD_CODIGO, PR.PROD_NOME, I.INFPROD_cPROD, I.INFPROD_xPROD, "
                                   "I.INFPROD_cEAN, I.INFPROD_ITEM FROM IMPORTA_PRODUTOS_NFE I JOIN PRODUTOS PR ON "
                                   "PR.PROD_CODIGO = I.INFPROD_PROD_CODIGO WHERE ")
                        + cnpjColunaComparada(QStringLiteral("I.INFPROD_FORCNPJ"))
                        + QStringLiteral(" = ? AND I.INFPROD_cPROD = ? ORDER BY ")
                        + ITENS_ORDEM_NOTA.arg(QStringLiteral("I.INFPROD_IDNOTA"))
                        + QStringLiteral(", I.INFPROD_ITEM LIMIT 1"),
                    {cnpj, codigo});
            if (!anterior.vazio()) {
                linha[ITENS_CODIGO_TOVIN] = anterior.texto(0);
                linha[ITENS_EAN_TOVIN] = anterior.texto(0);
                linha[ITENS_DESC_TOVIN] = anterior.texto(1);
                linha[ITENS_CODIGO_FORN] = anterior.texto(2);
                linha[ITENS_DESC_FORN] = anterior.texto(3);
                // The EAN in the present note wins; the one from the earlier note just fills a
                // gap.
                if (ean.isEmpty())
                    linha[ITENS_EAN_FORN] = anterior.texto(4);
                linha[ITENS_NUM_ITEM] = anterior.texto(5);
                linha[QString()] = QStringLiteral("V");
                cor = corVerde();
            } else if (!ean.isEmpty()) {
                // 6. An own product whose code is the EAN.
                const core::Registros porEan = cx.consulta(
                    QStringLiteral("SELECT PROD_CODIGO, PROD_NOME FROM PRODUTOS WHERE PROD_CODIGO = ?"), {ean});
                if (!porEan.vazio()) {
                    linha[ITENS_CODIGO_TOVIN] = porEan.texto(0);
                    linha[ITENS_EAN_TOVIN] = porEan.texto(0);
                    linha[ITENS_DESC_TOVIN] = porEan.texto(1);
                    // This match rests on the code alone and not on an earlier link, so it gets
                    // "X" and red instead of "V" and green. With no match either, the line keeps
                    // an empty own code, which is what BtnConfirmar_Click looks for when it picks
                    // the next line.
                    linha[QString()] = QStringLiteral("X");
                    cor = corVermelha();
                }
            }
        }
        // 9.
        itensInsereLinha(g, linha);
        pintaLinha(g, 1, cor);
        AvancaProgressoImportacao(a, 3, 2, QStringLiteral("Itens"));
        AvancaProgressoImportacao(a, 3, 3, QStringLiteral("Itens"));
    }
}

// ---------------------------------------------------------------- linking

void LadoImportacaoXml::LimpaQuadroVinculo(AbaImportacao& a)
{
    // Used after both confirming and cancelling. LinhaVinculo is left as it was, so callers that
    // still need the mark in lblX must read it before this call.
    for (QLabel* l : {a.LBLnfeCodEAN, a.LBLnfeCodProdFor, a.LBLnfeDescFor, a.LBLnfeDescTovin, a.lblX})
        l->clear();
    for (QLineEdit* c : {a.TXTnfeCodTovin, a.TxtNfeQtd})
        c->clear();
    a.FRAalteraprod->setEnabled(false);
    // Selected without its click: the boxes it would fill are emptied below.
    a.OptUnidade->setChecked(true);
    // Hidden by hand because the option's click handler was not run.
    a.FraEmbalagem->hide();
    for (QLineEdit* c : {a.TxtImpCodPct, a.TxtImpPct, a.TxtImpQtdPct})
        c->clear();
}

void LadoImportacaoXml::AtualizaLinhaImportacao(AbaImportacao& a, int linha)
{
    core::Grade* g = a.form.GridImportaItens;
    if (linha < 1 || linha >= g->Rows())
        return;
    // 1.
    a.LinhaVinculo = linha;
    a.FRAalteraprod->setEnabled(true);
    const int topo = linha == 1 ? 1 : linha - 1;
    g->scrollTo(g->model()->index(topo - g->FixedRows(), 0), QAbstractItemView::PositionAtTop);
    // 2.
    QString marca = celula(g, linha, QString());
    // A "V" survives opening the line. Any other line becomes "X" while it is worked on, and
    // BtnCancelar_Click takes the mark off again if the line still has no product.
    if (marca != QLatin1String("V"))
        marca = QStringLiteral("X");
    core::PoeCelulaPorTitulo(g, linha, QString(), marca);
    a.lblX->setText(marca);
    // 3.
    pintaLinha(g, linha, corVermelha());
    // 4.
    a.TXTnfeCodTovin->setText(celula(g, linha, ITENS_CODIGO_TOVIN));
    a.LBLnfeCodEAN->setText(celula(g, linha, ITENS_EAN_TOVIN));
    a.LBLnfeDescTovin->setText(celula(g, linha, ITENS_DESC_TOVIN));
    a.LBLnfeCodProdFor->setText(celula(g, linha, ITENS_CODIGO_FORN));
    a.LblNfeCodEanFor->setText(celula(g, linha, ITENS_EAN_FORN));
    a.LBLnfeDescFor->setText(celula(g, linha, ITENS_DESC_FORN));
    // 5.
    if (celula(g, linha, ITENS_EMBALAGEM) == ITENS_PACOTE) {
        // The handler runs before the boxes are filled, so whatever it writes into them is
        // replaced by the line's own values. It is skipped when the option already stands right.
        if (!a.OptEmbalgem->isChecked()) {
            a.OptEmbalgem->setChecked(true);
            OpcaoEmbalagem_Click(a);
        }
        a.TxtImpCodPct->setText(celula(g, linha, ITENS_CODIGO_PACOTE));
        // On a package line QTD. counts packages and TOTAL counts units, so the quantity box takes
        // TOTAL; on a unit line it takes QTD. directly.
        a.TxtImpPct->setText(celula(g, linha, ITENS_QTD));
        a.TxtImpQtdPct->setText(celula(g, linha, ITENS_QTD_PCT));
        a.TxtNfeQtd->setText(celula(g, linha, ITENS_TOTAL));
    } else {
        if (!a.OptUnidade->isChecked()) {
            a.OptUnidade->setChecked(true);
            OpcaoEmbalagem_Click(a);
        }
        a.TxtNfeQtd->setText(celula(g, linha, ITENS_QTD));
    }
    // 6.
    a.FRAalteraprod->show();
    // Works because the frame was enabled and shown first: Qt ignores setFocus on a disabled
    // widget.
    a.TXTnfeCodTovin->setFocus();
    GravaImportacaoTemp(a);
}

// Checks the typed code and fills in the product's description and code. True means a registered
// product was found; an empty code, a double link the operator declined and an unknown code give
// false. BtnConfirmar_Click depends on this result.
bool LadoImportacaoXml::TXTnfeCodTovin_Enter(AbaImportacao& a)
{
    core::Grade* g = a.form.GridImportaItens;
    // 1.
    const QString codigo = core::FiltraCaracteres(ITENS_LETRAS_DIGITOS, a.TXTnfeCodTovin->text(), false);
    // The filtered code goes back into the box, since BtnConfirmar_Click later compares the box's
    // text with the code found.
    a.TXTnfeCodTovin->setText(codigo);
    // An empty code is let through without a message; confirming the frame in that state acts as a
    // cancel.
    if (codigo.isEmpty()) {
        a.TxtNfeQtd->setFocus();
        return false;
    }
    // Returns true when the operator declines, with the code selected so that typing replaces it.
    // "No" is the default answer, so a hurried Enter does not accept a double link.
    const auto recusaDuplo = [&] {
        if (pergunta(&a.form, QStringLiteral("Código vinculado a outro produto, deseja continuar ?"), Button::No))
            return false;
        a.TXTnfeCodTovin->setFocus();
        a.TXTnfeCodTovin->selectAll();
        return true;
    };
    // 2.
    for (int l = 1; l < g->Rows(); ++l) {
        if (l == a.LinhaVinculo)
            continue;
        // The same product on two lines is questioned just when the supplier codes differ; a note
        // that repeats one supplier item passes. After a "yes" the loop ends, so further matching
        // lines do not ask again.
        if (celula(g, l, ITENS_CODIGO_TOVIN) == codigo && celula(g, l, ITENS_CODIGO_FORN) != a.LBLnfeCodProdFor->text()) {
            if (recusaDuplo())
                return false;
            break;
        }
    }
    // 3.
    const QString cnpj = cnpjComparado(a.LBLnfeCNPJ->text());
    if (!cnpj.isEmpty()) {
        // The same check against what was imported before from this supplier. It is separate from
        // the grid's check, so the operator may be asked a second time for the same code.
        const core::Registros r = banco().consulta(
            QStringLiteral("SELECT 1 FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_PROD_CODIGO = ? AND INFPROD_cPROD <> ? "
                           "AND ")
                + cnpjColunaComparada(QStringLiteral("INFPROD_FORCNPJ")) + QStringLiteral(" = ? LIMIT 1"),
            {codigo, a.LBLnfeCodProdFor->text(), cnpj});
        if (!r.vazio() && recusaDuplo())
            return false;
    }
    // 4.
    const core::Registros p =
        banco().consulta(QStringLiteral("SELECT PROD_CODIGO, PROD_NOME FROM PRODUTOS WHERE PROD_CODIGO = ?"), {codigo});
    if (p.vazio()) {
        mensagem(&a.form, QStringLiteral("Código de produto inválido"), Icon::Critical);
        a.TXTnfeCodTovin->clear();
        return false;
    }
    a.LBLnfeDescTovin->setText(p.texto(1));
    // This label keeps the code that was really found in the register, and serves as the proof
    // that BtnConfirmar_Click asks for.
    a.LBLnfeCodEAN->setText(p.texto(0));
    // 5.
    a.TxtNfeQtd->setFocus();
    return true;
}

void LadoImportacaoXml::BtnConfirmar_Click(AbaImportacao& a)
{
    core::Grade* g = a.form.GridImportaItens;
    // Kept in a local variable because opening the next line at the end changes LinhaVinculo.
    const int linha = a.LinhaVinculo;
    if (linha < 1 || linha >= g->Rows() || a.FRAalteraprod->isHidden())
        return;
    // 1.
    if (a.TXTnfeCodTovin->text().isEmpty()) {
        // An emptied code does not remove a link: the cancel leaves the grid's cells alone, so a
        // product already there stays.
        BtnCancelar_Click(a);
        return;
    }
    // 2. A code the register refused (or the operator kept from a double
    // link) stops here: its message was shown.
    if (a.LBLnfeDescTovin->text().isEmpty() && !TXTnfeCodTovin_Enter(a))
        return;
    // 3.
    if (a.LBLnfeCodEAN->text() != a.TXTnfeCodTovin->text()) {
        mensagem(&a.form, QStringLiteral("Processo invalido"), Icon::Critical);
        a.TXTnfeCodTovin->setFocus();
        return;
    }
    // 4. What the frame holds against the line: the product, and the unit or
    // package with its numbers (an option changed on an unchanged product is
    // written too).
    const bool pacote = a.OptEmbalgem->isChecked();
    QHash<QString, QString> novos {
        {ITENS_EAN_TOVIN, a.LBLnfeCodEAN->text()},       {ITENS_EAN_FORN, a.LblNfeCodEanFor->text()},
        {ITENS_CODIGO_TOVIN, a.TXTnfeCodTovin->text()},  {ITENS_CODIGO_FORN, a.LBLnfeCodProdFor->text()},
        {ITENS_DESC_TOVIN, a.LBLnfeDescTovin->text()},   {ITENS_DESC_FORN, a.LBLnfeDescFor->text()}};
    if (pacote) {
        // The same mapping as in AtualizaLinhaImportacao, reversed: packages go to QTD. and units
        // to TOTAL.
        novos.insert(ITENS_QTD, a.TxtImpPct->text());
        novos.insert(ITENS_EMBALAGEM, ITENS_PACOTE);
        novos.insert(ITENS_TOTAL, a.TxtNfeQtd->text());
        novos.insert(ITENS_CODIGO_PACOTE, a.TxtImpCodPct->text());
        novos.insert(ITENS_QTD_PCT, a.TxtImpQtdPct->text());
    } else {
        novos.insert(ITENS_QTD, a.TxtNfeQtd->text());
        novos.insert(ITENS_EMBALAGEM, QStringLiteral("Unidade"));
        novos.insert(ITENS_TOTAL, a.TxtNfeQtd->text());
        // Emptied so that a line changed from package to unit does not keep its old package code
        // and size.
        novos.insert(ITENS_CODIGO_PACOTE, QString());
        novos.insert(ITENS_QTD_PCT, QString());
    }
    // A line that has no packaging yet counts as a unit line here.
    const bool eraPacote = celula(g, linha, ITENS_EMBALAGEM) == ITENS_PACOTE;
    bool mudou = celula(g, linha, ITENS_CODIGO_TOVIN) != a.TXTnfeCodTovin->text()
                 || celula(g, linha, ITENS_DESC_TOVIN) != a.LBLnfeDescTovin->text()
                 || celula(g, linha, ITENS_EAN_TOVIN) != a.LBLnfeCodEAN->text() || pacote != eraPacote;
    // Compares values and not spelling, so "12" and "12,00" do not count as a change. If either
    // side is no number, the texts are compared as they are.
    const auto mesmoNumero = [&](const QString& titulo) {
        const QString antes = celula(g, linha, titulo);
        const QString agora = novos.value(titulo);
        const auto n1 = numero(antes), n2 = numero(agora);
        return n1 && n2 ? *n1 == *n2 : antes == agora;
    };
    if (!mudou) {
        // For a unit line TOTAL is not compared, since it is written from the same box as QTD.
        mudou = !mesmoNumero(ITENS_QTD)
                || (pacote && (!mesmoNumero(ITENS_TOTAL) || !mesmoNumero(ITENS_QTD_PCT)
                               || celula(g, linha, ITENS_CODIGO_PACOTE) != a.TxtImpCodPct->text()));
    }
    // An unchanged line is not rewritten and keeps its mark, so a "V" confirmed as it stood
    // remains a "V".
    if (mudou) {
        for (auto it = novos.begin(); it != novos.end(); ++it)
            core::PoeCelulaPorTitulo(g, linha, it.key(), it.value());
        a.lblX->setText(QStringLiteral("X"));
        core::PoeCelulaPorTitulo(g, linha, QString(), QStringLiteral("X"));
    }
    // 5.
    a.FRAalteraprod->hide();
    // Must come before the frame is cleared, which empties lblX. Blue shows an "X" line, black a
    // "V" line accepted as it was.
    pintaLinha(g, linha, a.lblX->text() == QLatin1String("X") ? corAzul() : corPreta());
    LimpaQuadroVinculo(a);
    // 6.
    int proxima = 0;
    for (int l = linha + 1; l < g->Rows() && !proxima; ++l)
        if (celula(g, l, ITENS_CODIGO_TOVIN).isEmpty())
            proxima = l;
    for (int l = 1; l < g->Rows() && !proxima; ++l)
        if (celula(g, l, QString()).isEmpty())
            proxima = l;
    if (proxima)
        AtualizaLinhaImportacao(a, proxima);
    // Needed when no line is left to open; otherwise AtualizaLinhaImportacao has already made this
    // call for the line it opened.
    GravaImportacaoTemp(a);
}

void LadoImportacaoXml::BtnCancelar_Click(AbaImportacao& a)
{
    core::Grade* g = a.form.GridImportaItens;
    const int linha = a.LinhaVinculo;
    // 1.
    if (linha >= 1 && linha < g->Rows()) {
        // Decided by the grid's cell and not by the box, so a code typed but not confirmed does
        // not count. A line without a product loses its mark again, which lets the search in
        // BtnConfirmar_Click find it later.
        if (!celula(g, linha, ITENS_CODIGO_TOVIN).isEmpty()) {
            pintaLinha(g, linha, corAzul());
        } else {
            pintaLinha(g, linha, corPreta());
            core::PoeCelulaPorTitulo(g, linha, QString(), QString());
        }
    }
    // 2.
    LimpaQuadroVinculo(a);
    a.FRAalteraprod->hide();
}

void LadoImportacaoXml::GridImportaItens_Click(AbaImportacao& a) { a.LinhaClicada = a.form.GridImportaItens->Row(); }

void LadoImportacaoXml::GridImportaItens_DblClick(AbaImportacao& a)
{
    core::Grade* g = a.form.GridImportaItens;
    // 1.
    const int linha = g->Row();
    a.LinhaClicada = linha;
    if (linha < 1 || linha >= g->Rows())
        return;
    // 2.
    const auto poe = [&a](const char* nome, const QString& texto) {
        // A label that is not in the frame is passed over without an error.
        if (QLabel* l = a.quadroProduto(nome))
            l->setText(texto);
    };
    poe("LblMCodS", celula(g, linha, ITENS_CODIGO_TOVIN));
    poe("LblMCodF", celula(g, linha, ITENS_CODIGO_FORN));
    poe("LblMDescS", celula(g, linha, ITENS_DESC_TOVIN));
    poe("LblMDescF", celula(g, linha, ITENS_DESC_FORN));
    poe("LblMEanS", celula(g, linha, ITENS_EAN_TOVIN));
    poe("LblMEanF", celula(g, linha, ITENS_EAN_FORN));
    poe("LblMEmbalagem", celula(g, linha, ITENS_EMBALAGEM));
    // 3.
    if (celula(g, linha, ITENS_EMBALAGEM) != ITENS_PACOTE) {
        // LblMQtd shows units in both cases: QTD. on a unit line and TOTAL on a package line. Two
        // packages of 12 show 2 in LblMPacotes, 12 in LblMQtdPct and 24 here.
        poe("LblMQtd", celula(g, linha, ITENS_QTD));
        // Emptied so that the package data of a line shown earlier does not stay beside a unit
        // line.
        for (const char* n : {"LblMCodPct", "LblMPacotes", "LblMQtdPct"})
            poe(n, QString());
    } else {
        poe("LblMCodPct", celula(g, linha, ITENS_CODIGO_PACOTE));
        poe("LblMPacotes", celula(g, linha, ITENS_QTD));
        poe("LblMQtd", celula(g, linha, ITENS_TOTAL));
        poe("LblMQtdPct", celula(g, linha, ITENS_QTD_PCT));
    }
    a.FraProduto->show();
    // 4.
    if (!a.FRAalteraprod->isHidden()) {
        a.LinhaVinculo = linha;
        BtnCancelar_Click(a);
    }
}

void LadoImportacaoXml::TxtImpCodForn_Enter(AbaImportacao& a)
{
    // The focus moves on first, so it leaves the box whether or not the code turns out to be
    // usable.
    core::FocaProximoCampo(a.TxtImpCodForn);
    const QString codigo = a.TxtImpCodForn->text().trimmed();
    // A code with anything but digits is not looked up, and the supplier shown so far stays.
    if (!core::SoDigitos(codigo))
        return;
    const core::Registros r =
        banco().consulta(QStringLiteral("SELECT FORNOM, FORCNPJ FROM FORNECEDORES WHERE FORCOD = ?"), {codigo});
    if (r.vazio()) {
        mensagem(&a.form, QStringLiteral("Fornecedor não encontrado."), Icon::Critical);
        // The old supplier's data must not stay beside an unknown code. With the CNPJ label empty,
        // TXTnfeCodTovin_Enter also skips its check against earlier imports.
        for (QLabel* l : {a.LBLnfeRazao, a.LBLnfeNomeFan, a.LBLnfeCNPJ})
            l->clear();
        return;
    }
    a.LBLnfeRazao->setText(r.texto(0));
    // This label is the source of the CNPJ with which TXTnfeCodTovin_Enter looks for double links,
    // so a change of supplier here changes which earlier imports are compared.
    a.LBLnfeCNPJ->setText(r.texto(1));
}

} // namespace stock::xml_import

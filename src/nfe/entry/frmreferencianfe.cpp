/*
 * Lets the user list the fiscal documents a note refers to, either by a 44-digit access key or by
 * the data of a paper note. The rows are loaded from the shared array VET_NOTAS_REFERENCIADAS()
 * into the grid on opening, and a callback given to the base dialog writes them back. The chosen
 * type decides which fields are enabled and which checks run. Adding turns the fields into a row,
 * and a double click moves a row back into the fields, so an edited entry must be added again.
 * Fields are checked on leaving and once more on adding.
 */
#include "frmreferencianfe.h"

#include "camposreferencia.h"
#include "codigosnfe.h"
#include "documentonfe.h"
#include "estadonfe.h"

#include "widgets/campos.h"
#include "widgets/datas.h"
#include "core/documentos.h"
#include "core/estados.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/twips.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <iterator>

namespace nfe::entry {
namespace {

using core::nomeado;

// These three texts are stored in the TIPO column and compared again by GRID_DblClick. Changing
// one would leave rows already kept in the array unrecognised.
const QString TIPO_NFE = QStringLiteral("NF-e");
const QString TIPO_CTE = QStringLiteral("CT-e");
const QString TIPO_NF = QStringLiteral("Nota Fiscal");
const QString MASCARA_MES_ANO = QStringLiteral("##/##");
// What the masked boxes return while nothing is typed. saiuDoCampo compares with them to let an
// untouched box pass, so they must match their masks.
const QString VAZIO_MES_ANO = QStringLiteral("__/__");
const QString VAZIO_CNPJ = QStringLiteral("__.___.___/____-__");
const QString CHAVE = QStringLiteral("CHAVE DE ACESSO");
// Grid and array columns 0 to 7; column 8 of the array is never used.
constexpr int COLUNAS = 8;

} // namespace

// The widgets are created without a parent and get one when their layouts are set on the dialog
// and its frames. The grid and the buttons come from the base class.
frmReferenciaNFe::frmReferenciaNFe(QWidget* parent)
    : DialogoReferencias(parent)
    , optNFe(nomeado(new QRadioButton(QStringLiteral("NF-e")), "optNFe"))
    , optCTe(nomeado(new QRadioButton(QStringLiteral("CT-e")), "optCTe"))
    , optNF(nomeado(new QRadioButton(QStringLiteral("Nota Fiscal")), "optNF"))
    , frameChave(nomeado(new QGroupBox(QStringLiteral("NF-e / CT-e")), "frameChave"))
    , TXTCHAVE(nomeado(new QLineEdit, "TXTCHAVE"))
    , frameNotaFiscal(nomeado(new QGroupBox(QStringLiteral("Nota Fiscal")), "frameNotaFiscal"))
    , cmbUF(nomeado(new QComboBox, "cmbUF"))
    , mskMesAno(nomeado(new core::MascaraEdit(MASCARA_MES_ANO), "mskMesAno"))
    , mskCnpj(nomeado(new core::MascaraEdit(MASCARA_CNPJ), "mskCnpj"))
    , txtModelo(nomeado(new QLineEdit, "txtModelo"))
    , txtSerie(nomeado(new QLineEdit, "txtSerie"))
    , txtNumero(nomeado(new QLineEdit, "txtNumero"))
{
    setObjectName(QStringLiteral("frmReferenciaNFe"));
    setWindowTitle(QStringLiteral("Notas e Conhecimentos Fiscais Referenciados"));
    // More than the 44 digits of a key, so a key pasted with separators is not cut before
    // saiuDoCampo reduces it to its digits.
    TXTCHAVE->setMaxLength(100);
    txtSerie->setMaxLength(3);
    txtNumero->setMaxLength(9);
    // The model is shown but not typed: LimpaCamposReferencia sets it, and AjustaTipoReferencia
    // leaves it out of the fields it enables.
    txtModelo->setEnabled(false);
    cmbUF->setEditable(true);
    cmbUF->addItem(QString());
    cmbUF->addItems(core::SiglasEstados());
    SoALista(cmbUF, 2);

    auto* tipos = new QHBoxLayout;
    tipos->addWidget(optNFe);
    tipos->addWidget(optCTe);
    tipos->addWidget(optNF);
    tipos->addStretch();

    auto* chave = new QVBoxLayout(frameChave);
    chave->addWidget(new QLabel(QStringLiteral("Chave de Acesso")));
    chave->addWidget(TXTCHAVE);

    PoeCampos(new QGridLayout(frameNotaFiscal), {{"UF", cmbUF},
                                                 {"Emissão", mskMesAno},
                                                 {"CNPJ", mskCnpj},
                                                 {"Modelo", txtModelo},
                                                 {"Série", txtSerie},
                                                 {"Número", txtNumero}});

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(tipos);
    raiz->addWidget(frameChave);
    raiz->addWidget(frameNotaFiscal);
    raiz->addLayout(LinhaDeBotoes());
    raiz->addWidget(GRID, 1);
    raiz->addLayout(LinhaDeTeclas(QStringLiteral("F1-Muda Tipo Referencia  |  F2-Adicionar  |  F3-Remover")));

    QWidget* ordem[] = {optNFe,   optCTe,    optNF,   TXTCHAVE,     txtSerie,   txtNumero, txtModelo, cmbUF,
                        mskMesAno, mskCnpj, cmdAdicionar, cmdRemover, cmdSair, GRID};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    core::ComportamentoCampo::Opcoes semSelecao;
    semSelecao.cores = core::ComportamentoCampo::Cores::Nenhuma;
    semSelecao.selecionaTexto = false;
    // A copy of the first set that differs only in selecting the text on entry; the key and the
    // state use the set without it.
    core::ComportamentoCampo::Opcoes comSelecao = semSelecao;
    comSelecao.selecionaTexto = true;
    core::ComportamentoCampo::aplica(TXTCHAVE, semSelecao);
    core::ComportamentoCampo::aplica(cmbUF, semSelecao);
    for (QWidget* w : std::initializer_list<QWidget*> {txtSerie, txtNumero, mskMesAno, mskCnpj})
        core::ComportamentoCampo::aplica(w, comSelecao);

    Liga({[this] { cmdAdicionar_Click(); }, [this] { cmdRemover_Click(); }, [this] { GRID_DblClick(); },
          [this] { GuardaReferenciasNFe(); }});
    // clicked comes only from the user. setChecked in escolheTipo does not emit it, so that method
    // calls AjustaTipoReferencia itself.
    for (QRadioButton* o : {optNFe, optCTe, optNF})
        connect(o, &QRadioButton::clicked, this, &frmReferenciaNFe::AjustaTipoReferencia);

    resize(core::TwipsParaPixels(14000, this), core::TwipsParaPixels(7500, this));

    // Last in the constructor because these calls work on finished widgets: the grid is filled,
    // the fields get their starting values, and the choice of NF-e then enables the right frame.
    CarregaReferenciasNFe();
    LimpaCamposReferencia();
    escolheTipo(optNFe);
}

// The column order is also the cell order of the rows built in cmdAdicionar_Click and of the
// shared array, so the three must change together. Reading by title needs these exact texts, CHAVE
// among them.
void frmReferenciaNFe::MontaGradeReferencias()
{
    MontaGrade({{"TIPO", 1300}, {"CHAVE DE ACESSO", 5100}, {"UF", 500}, {"EMISSÃO", 1100}, {"CNPJ", 2100},
                {"MODELO", 1100}, {"SÉRIE", 900}, {"NÚMERO", 1300}});
}

void frmReferenciaNFe::CarregaReferenciasNFe()
{
    // The columns must exist before the rows of the array are put into them.
    MontaGradeReferencias();
    PreencheGradeDoVetor(GRID, VET_NOTAS_REFERENCIADAS());
}

// Puts the entry fields back to their starting state and leaves the chosen type and the grid
// alone. The model goes back to "01" and not to blank.
void frmReferenciaNFe::LimpaCamposReferencia()
{
    TXTCHAVE->clear();
    // Entry 0 is the blank one added before the state list; the edit text is emptied as well
    // because the combo is editable.
    cmbUF->setCurrentIndex(0);
    cmbUF->setEditText(QString());
    core::ReiniciaMascara(mskMesAno, MASCARA_MES_ANO);
    core::ReiniciaMascara(mskCnpj, MASCARA_CNPJ);
    txtModelo->setText(QStringLiteral("01"));
    txtSerie->clear();
    txtNumero->clear();
}

bool frmReferenciaNFe::tipoChave() const { return optNFe->isChecked() || optCTe->isChecked(); }

// Enables the key or the paper note fields, never both. The focus is set last because a disabled
// widget cannot take it.
void frmReferenciaNFe::AjustaTipoReferencia()
{
    const bool chave = tipoChave();
    frameChave->setEnabled(chave);
    TXTCHAVE->setEnabled(chave);
    frameNotaFiscal->setEnabled(!chave);
    for (QWidget* w : std::initializer_list<QWidget*> {txtSerie, txtNumero, cmbUF, mskMesAno, mskCnpj})
        w->setEnabled(!chave);
    (chave ? static_cast<QWidget*>(TXTCHAVE) : txtSerie)->setFocus();
}

void frmReferenciaNFe::escolheTipo(QRadioButton* opcao)
{
    opcao->setChecked(true);
    AjustaTipoReferencia();
}

// Goes round in a circle: NF-e, CT-e, Nota Fiscal and back to NF-e.
void frmReferenciaNFe::AlternaTipoReferencia()
{
    if (optNFe->isChecked())
        escolheTipo(optCTe);
    else if (optCTe->isChecked())
        escolheTipo(optNF);
    else
        escolheTipo(optNFe);
}

// Each check that fails gives its message and leaves before the grid is touched, so a row is added
// whole or not at all and the typed values stay for correction.
void frmReferenciaNFe::cmdAdicionar_Click()
{
    // The grid has Rows() - 2 data rows and the array keeps one row that is not for data. With an
    // array of 101 rows, a grid of 102 rows already holds 100 documents and the next is refused.
    if (GRID->Rows() - 2 >= VET_NOTAS_REFERENCIADAS().linhas() - 1) {
        AvisoDialogoNFe(this, QStringLiteral("Limite de 100 documentos referenciados atingido, verifique."));
        return;
    }
    QStringList linha;
    if (tipoChave()) {
        const QString chave = TXTCHAVE->text();
        // The length is tested again here because leaving the field accepts a key that is still
        // incomplete.
        if (chave.size() != 44)
            return recusa(TXTCHAVE, QStringLiteral("Verifique a chave de acesso."));
        if (!ValidaChaveNFe(chave))
            return recusa(TXTCHAVE, QStringLiteral("Chave digitada invalida, verifique."));
        // Compares with the data rows only, between the titles and the trailing blank row. The
        // type plays no part, so one key cannot be listed both as NF-e and as CT-e.
        for (int i = 1; i < GRID->Rows() - 1; ++i)
            if (core::CelulaPorTitulo(GRID, i, CHAVE) == chave)
                return recusa(TXTCHAVE, QStringLiteral("Chave digitada já adicionada, verifique."));
        linha << (optNFe->isChecked() ? TIPO_NFE : TIPO_CTE) << chave;
        // A key fills the first two of the eight columns; the other six are padded with blanks so
        // that every row has the same width.
        while (linha.size() < COLUNAS)
            linha << QString();
    } else {
        if (!core::SoDigitos(txtSerie->text()))
            return recusa(txtSerie, QStringLiteral("Verifique a série."));
        if (!core::SoDigitos(txtNumero->text()))
            return recusa(txtNumero, QStringLiteral("Verifique o número."));
        if (!ValidaUF(cmbUF->currentText()))
            return recusa(cmbUF, QStringLiteral("Verifique a UF."));
        if (!ValidaMesAno(mskMesAno->text()))
            return recusa(mskMesAno, QStringLiteral("Verifique o mês e ano da emissão."));
        // The mask characters are stripped for the check only; the row below keeps the CNPJ as it
        // is shown.
        if (!core::ValidaCnpj(core::Digitos(mskCnpj->text())))
            return recusa(mskCnpj, QStringLiteral("Verifique o CNPJ."));
        linha << TIPO_NF << QString() << cmbUF->currentText() << mskMesAno->text() << mskCnpj->text()
              << txtModelo->text() << txtSerie->text() << txtNumero->text();
    }
    // The cells are handed over without naming a grid and become a row of GRID in the next call.
    // No return may come between the two, or the waiting cells would be left behind.
    for (const QString& celula : linha)
        core::AdicionaCelulaGrid(celula);
    core::AdicionaLinhaGrid(GRID, 1);
    LimpaCamposReferencia();
    AjustaTipoReferencia();
}

// Touches no row: the double click has already taken the entry out of the grid and into the
// fields, so clearing the fields is what discards it.
void frmReferenciaNFe::cmdRemover_Click()
{
    LimpaCamposReferencia();
    escolheTipo(optNFe);
}

// Moves the row into the fields for editing. The lambda reads the grid at each call, so the row
// may be removed only after the last cell has been copied.
void frmReferenciaNFe::GRID_DblClick()
{
    const int linha = GRID->Row();
    if (!GRID->LinhaDeDados(linha))
        return;
    const auto celula = [&](const char* titulo) { return core::CelulaPorTitulo(GRID, linha, QString::fromUtf8(titulo)); };
    const QString tipo = celula("TIPO");
    // Cleared first, so nothing typed earlier mixes with the values of the row.
    LimpaCamposReferencia();
    if (tipo == TIPO_NF) {
        // The type is chosen before the fields are filled, so they are already enabled when they
        // receive their text and the focus.
        escolheTipo(optNF);
        txtSerie->setText(celula("SÉRIE"));
        txtNumero->setText(celula("NÚMERO"));
        txtModelo->setText(celula("MODELO"));
        cmbUF->setEditText(celula("UF"));
        PoeNaMascara(mskMesAno, celula("EMISSÃO"));
        PoeNaMascara(mskCnpj, celula("CNPJ"));
        txtSerie->setFocus();
    } else if (tipo == TIPO_NFE || tipo == TIPO_CTE) {
        escolheTipo(tipo == TIPO_NFE ? optNFe : optCTe);
        TXTCHAVE->setText(celula("CHAVE DE ACESSO"));
        TXTCHAVE->setFocus();
    }
    GRID->RemoveItem(linha);
}

void frmReferenciaNFe::GuardaReferenciasNFe()
{
    // Stores the same eight columns that cmdAdicionar_Click fills.
    GuardaGradeNoVetor(GRID, VET_NOTAS_REFERENCIADAS(), COLUNAS);
}

// Tidies and checks one field as it loses the focus. It is lenient with blank fields, so the user
// can move about freely; the strict checks are those of cmdAdicionar_Click.
void frmReferenciaNFe::saiuDoCampo(QWidget* campo)
{
    if (campo == TXTCHAVE) {
        const QString digitos = core::Digitos(TXTCHAVE->text());
        if (digitos != TXTCHAVE->text())
            TXTCHAVE->setText(digitos);
        // Only a complete key is checked here; a shorter one passes and is refused on adding.
        if (digitos.size() == 44 && !ValidaChaveNFe(digitos))
            recusa(TXTCHAVE, QStringLiteral("Chave digitada invalida, verifique."));
    } else if (campo == txtSerie || campo == txtNumero) {
        auto* caixa = static_cast<QLineEdit*>(campo);
        // The widths 3 and 9 equal the maximum lengths set in the constructor for series and
        // number.
        caixa->setText(CompletaComZeros(caixa->text(), campo == txtSerie ? 3 : 9));
    } else if (campo == mskMesAno) {
        if (mskMesAno->text() != VAZIO_MES_ANO && !ValidaMesAno(mskMesAno->text())) {
            AvisoDialogoNFe(this, QStringLiteral("Verifique o mês e ano de emissão dessa nota fiscal."));
            // The mask is started again before the focus returns, so a second attempt to leave
            // finds a blank box and is let through.
            core::ReiniciaMascara(mskMesAno, MASCARA_MES_ANO);
            mskMesAno->setFocus();
        }
    } else if (campo == mskCnpj) {
        const QString digitos = core::Digitos(mskCnpj->text());
        // An untouched mask passes; a partly typed CNPJ fails on the count of 14 digits before its
        // check digits matter.
        if (mskCnpj->text() != VAZIO_CNPJ && (digitos.size() != 14 || !core::ValidaCnpj(digitos))) {
            AvisoDialogoNFe(this, QStringLiteral("Verifique o CNPJ do emitente dessa nota fiscal."));
            core::ReiniciaMascara(mskCnpj, MASCARA_CNPJ);
            mskCnpj->setFocus();
        }
    }
}

// True tells the caller that the key was used; anything but F1 is left to it.
bool frmReferenciaNFe::teclaPropria(int tecla)
{
    if (tecla != Qt::Key_F1)
        return false;
    AlternaTipoReferencia();
    return true;
}

bool frmReferenciaNFe::filtraTecla(QObject* objeto, QKeyEvent* tecla)
{
    // The key and the CNPJ are the last fields to type for their types, so Enter leads on to the
    // add button instead of being passed on.
    if ((objeto == TXTCHAVE || objeto == mskCnpj) && core::codigoDaTecla(tecla) == 13) {
        cmdAdicionar->setFocus();
        return true;
    }
    // The answer is turned round: true swallows the key, so a key that TeclaAceita refuses never
    // reaches the field. The empty text names no extra characters to accept.
    if (objeto == TXTCHAVE || objeto == txtSerie || objeto == txtNumero)
        return !TeclaAceita(tecla, QString());
    return false;
}

} // namespace nfe::entry

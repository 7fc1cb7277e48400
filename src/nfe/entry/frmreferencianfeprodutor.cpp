/*
 * Keeps a list of producer notes by moving rows between a set of entry fields, a grid and the
 * array VET_NOTAS_PRODUTOR. The constructor fills the grid from the array, cmdAdicionar_Click
 * validates the fields and turns them into a row, and a double click takes a row back into the
 * fields and out of the grid. GuardaReferenciasProdutor copies the grid to the array. Checks run
 * twice: saiuDoCampo lets a blank field pass so that the operator can move about, while
 * cmdAdicionar_Click also refuses a blank date, model, document or state.
 */
#include "frmreferencianfeprodutor.h"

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
#include "schema/larguras.h"
#include "taxation/validaie.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>

namespace nfe::entry {
namespace {

using core::nomeado;

const QString MASCARA_MES_ANO_REFERENCIANFEPRODUTOR = QStringLiteral("##/##");
// The VAZIO texts are what a mask shows before anything is typed. saiuDoCampo compares with them
// to tell an untouched field, which passes, from a half-filled one such as "05/__", which is
// checked.
const QString VAZIO_MES_ANO_REFERENCIANFEPRODUTOR = QStringLiteral("__/__");
const QString VAZIO_CPF = QStringLiteral("___.___.___-__");
const QString VAZIO_CNPJ_REFERENCIANFEPRODUTOR = QStringLiteral("__.___.___/____-__");
const QString CPF_REFERENCIANFEPRODUTOR = QStringLiteral("CPF");
const QString CNPJ_REFERENCIANFEPRODUTOR = QStringLiteral("CNPJ");
// Stored in the IE cell in place of a number when the box is ticked; GRID_DblClick compares with
// it to tick the box again.
const QString ISENTO = QStringLiteral("ISENTO");
// Grid and array columns 0 to 6; column 7 of the array is never used.
constexpr int COLUNAS_REFERENCIANFEPRODUTOR = 7;

// The leading zero is required: "1" is refused. An empty text is refused too, so saiuDoCampo tests
// for it before calling.
bool modeloValido(const QString& modelo)
{
    return modelo == QLatin1String("01") || modelo == QLatin1String("04");
}

} // namespace

frmReferenciaNFeProdutor::frmReferenciaNFeProdutor(QWidget* parent)
    : DialogoReferencias(parent)
    , frameNotaFiscal(nomeado(new QGroupBox(QStringLiteral("Nota Fiscal")), "frameNotaFiscal"))
    , txtSerie(nomeado(new QLineEdit, "txtSerie"))
    , txtNumero(nomeado(new QLineEdit, "txtNumero"))
    , mskMesAno(nomeado(new core::MascaraEdit(MASCARA_MES_ANO_REFERENCIANFEPRODUTOR), "mskMesAno"))
    , txtModelo(nomeado(new QComboBox, "txtModelo"))
    , cmbTipoDoc(nomeado(new QComboBox, "cmbTipoDoc"))
    , mskCnpj(nomeado(new core::MascaraEdit, "mskCnpj"))
    , cmbUF(nomeado(new QComboBox, "cmbUF"))
    , txtIE(nomeado(new QLineEdit, "txtIE"))
    , chkIsento(nomeado(new QCheckBox(QStringLiteral("Isento")), "chkIsento"))
{
    setObjectName(QStringLiteral("frmReferenciaNFeProdutor"));
    setWindowTitle(QStringLiteral("Notas Fiscais Referenciadas de Produtor"));
    // The limits of 3 and 9 are the same widths saiuDoCampo completes with zeros; change them
    // together.
    txtSerie->setMaxLength(3);
    txtNumero->setMaxLength(9);
    txtModelo->setEditable(true);
    txtModelo->addItems({QString(), QStringLiteral("01"), QStringLiteral("04")});
    SoALista(txtModelo, 2);
    cmbTipoDoc->addItems({QString(), CPF_REFERENCIANFEPRODUTOR, CNPJ_REFERENCIANFEPRODUTOR});
    cmbUF->setEditable(true);
    cmbUF->addItem(QString());
    cmbUF->addItems(core::SiglasEstados());
    SoALista(cmbUF, 2);
    schema::LimitaLargura(txtIE, QStringLiteral("NOTA_FISCAL_NFP_VINCULADAS"), QStringLiteral("VINC_NFP_IE"));

    auto* nota = new QGridLayout(frameNotaFiscal);
    const int coluna = PoeCampos(nota, {{"Série", txtSerie},
                                        {"Número", txtNumero},
                                        {"Emissão", mskMesAno},
                                        {"Modelo", txtModelo},
                                        {"Tipo Doc", cmbTipoDoc},
                                        {"CPF/CNPJ", mskCnpj},
                                        {"UF", cmbUF},
                                        {"IE", txtIE}});
    nota->addWidget(chkIsento, 1, coluna);

    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(frameNotaFiscal);
    raiz->addLayout(LinhaDeBotoes());
    raiz->addWidget(GRID, 1);
    raiz->addLayout(LinhaDeTeclas(QStringLiteral("F2-Adicionar  |  F3-Remover")));

    // This array is the whole keyboard order. Each pass links a widget to the one before it, so
    // the pairs must be made from first to last.
    QWidget* ordem[] = {txtSerie, txtNumero, mskMesAno,    txtModelo,  cmbTipoDoc, mskCnpj, cmbUF,
                        txtIE,    chkIsento, cmdAdicionar, cmdRemover, cmdSair,    GRID};
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    core::ComportamentoCampo::Opcoes opcoes;
    opcoes.cores = core::ComportamentoCampo::Cores::Nenhuma;
    for (QWidget* w : std::initializer_list<QWidget*> {txtSerie, txtNumero, mskMesAno, txtModelo, cmbTipoDoc, mskCnpj,
                                                       cmbUF, txtIE})
        core::ComportamentoCampo::aplica(w, opcoes);

    // The four actions are given by position: add, remove, double click and store. All have the
    // same shape, so the compiler would not notice two of them swapped.
    Liga({[this] { cmdAdicionar_Click(); }, [this] { cmdRemover_Click(); }, [this] { GRID_DblClick(); },
          [this] { GuardaReferenciasProdutor(); }});
    // activated is sent only when the user chooses an item, not by setCurrentIndex. Code that
    // changes the type itself has to call cmbTipoDoc_Click or set the mask on its own.
    connect(cmbTipoDoc, &QComboBox::activated, this, &frmReferenciaNFeProdutor::cmbTipoDoc_Click);
    // toggled is also sent when code changes the box, so each change of state empties txtIE. An IE
    // must therefore be written after the box is set, never before.
    connect(chkIsento, &QCheckBox::toggled, this, [this](bool isento) {
        txtIE->clear();
        txtIE->setEnabled(!isento);
    });

    resize(core::TwipsParaPixels(12000, this), core::TwipsParaPixels(7000, this));

    CarregaReferenciasProdutor();
    LimpaCamposProdutor();
    txtSerie->setFocus();
}

// The column order here is shared with the cells queued in cmdAdicionar_Click and with the array
// columns. The titles matter as well, since GRID_DblClick finds its cells by them: a renamed title
// must be renamed there too.
void frmReferenciaNFeProdutor::MontaGradeProdutor()
{
    MontaGrade({{"UF", 500}, {"EMISSÃO", 1100}, {"CPF/CNPJ", 2100}, {"IE", 2100}, {"MODELO", 1100},
                {"NÚMERO", 1300}, {"SÉRIE", 900}});
}

void frmReferenciaNFeProdutor::CarregaReferenciasProdutor()
{
    MontaGradeProdutor();
    PreencheGradeDoVetor(GRID, VET_NOTAS_PRODUTOR());
}

// Brings the fields to the state of a new note. It is used when the dialog opens, after a row is
// added, by the remove button and before a row is loaded for editing.
void frmReferenciaNFeProdutor::LimpaCamposProdutor()
{
    txtSerie->clear();
    txtNumero->clear();
    core::ReiniciaMascara(mskMesAno, MASCARA_MES_ANO_REFERENCIANFEPRODUTOR);
    txtModelo->setCurrentIndex(0);
    txtModelo->setEditText(QString());
    cmbTipoDoc->setCurrentIndex(0);
    // Going back to index 0 does not run cmbTipoDoc_Click, so the mask is emptied and the field
    // disabled here. It stays that way until a document type is chosen.
    core::ReiniciaMascara(mskCnpj, QString());
    mskCnpj->setEnabled(false);
    cmbUF->setCurrentIndex(0);
    cmbUF->setEditText(QString());
    txtIE->clear();
    chkIsento->setChecked(false);
    txtIE->setEnabled(true);
}

void frmReferenciaNFeProdutor::cmbTipoDoc_Click()
{
    TrocaTipoDocumento(mskCnpj, cmbTipoDoc->currentText());
}

void frmReferenciaNFeProdutor::cmdAdicionar_Click()
{
    // The room left is tested before the fields, so a full list refuses at once and keeps what was
    // typed. With an array of 101 rows the refusal starts when the grid has 102 rows, as 102 - 2
    // reaches 101 - 1.
    if (GRID->Rows() - 2 >= VET_NOTAS_PRODUTOR().linhas() - 1) {
        AvisoDialogoNFe(this, QStringLiteral("Limite de 100 notas de produtor atingido, verifique."));
        return;
    }
    // The checks follow the order of the fields on screen and each refusal leaves the method, so
    // the operator hears of the first wrong field only and nothing reaches the grid.
    if (!core::SoDigitos(txtSerie->text()))
        return recusa(txtSerie, QStringLiteral("Verifique a série."));
    if (!core::SoDigitos(txtNumero->text()))
        return recusa(txtNumero, QStringLiteral("Verifique o número."));
    if (!ValidaMesAno(mskMesAno->text()))
        return recusa(mskMesAno, QStringLiteral("Verifique o mês e ano da emissão."));
    if (!modeloValido(txtModelo->currentText()))
        return recusa(txtModelo, QStringLiteral("Modelo não selecionado, verifique."));
    const QString tipo = cmbTipoDoc->currentText();
    if (tipo != CPF_REFERENCIANFEPRODUTOR && tipo != CNPJ_REFERENCIANFEPRODUTOR)
        return recusa(cmbTipoDoc, QStringLiteral("Selecione o tipo do documento."));
    // The validators get the bare digits, while the grid cell further down gets the text with its
    // punctuation.
    const QString digitos = core::Digitos(mskCnpj->text());
    if (tipo == CPF_REFERENCIANFEPRODUTOR && !core::ValidaCpf(digitos))
        return recusa(mskCnpj, QStringLiteral("Verifique o CPF do emitente dessa nota fiscal."));
    if (tipo == CNPJ_REFERENCIANFEPRODUTOR && !core::ValidaCnpj(digitos))
        return recusa(mskCnpj, QStringLiteral("Verifique o CNPJ do emitente dessa nota fiscal."));
    const QString uf = cmbUF->currentText();
    if (!ValidaUF(uf))
        return recusa(cmbUF, QStringLiteral("Verifique a UF."));
    const bool isento = chkIsento->isChecked();
    const QString ie = txtIE->text();
    // An IE left blank without the box ticked is accepted. A filled one is checked by the rules of
    // its state, which is why the UF has to be validated first.
    if (!isento && !ie.isEmpty() && !taxation::ValidaInscricaoEstadual(uf, ie))
        return recusa(txtIE, QStringLiteral("Verifique o IE do emitente dessa nota fiscal."));

    // The cells are queued one by one in the column order of MontaGradeProdutor, and
    // AdicionaLinhaGrid then makes the row from them.
    for (const QString& celula : {uf, mskMesAno->text(), mskCnpj->text(), isento ? ISENTO : ie,
                                  txtModelo->currentText(), txtNumero->text(), txtSerie->text()})
        core::AdicionaCelulaGrid(celula);
    core::AdicionaLinhaGrid(GRID, 1);
    LimpaCamposProdutor();
}

// Only the fields are cleared, because the double click that loaded the note already took its row
// out of the grid. Removing a note is thus a double click followed by this button.
void frmReferenciaNFeProdutor::cmdRemover_Click() { LimpaCamposProdutor(); }

// Moves a row into the fields for editing. The note leaves the grid at once and returns to it only
// through cmdAdicionar_Click, where it is validated again.
void frmReferenciaNFeProdutor::GRID_DblClick()
{
    const int linha = GRID->Row();
    if (!GRID->LinhaDeDados(linha))
        return;
    const auto celula = [&](const char* titulo) { return core::CelulaPorTitulo(GRID, linha, QString::fromUtf8(titulo)); };
    LimpaCamposProdutor();
    cmbUF->setEditText(celula("UF"));
    PoeNaMascara(mskMesAno, celula("EMISSÃO"));
    const QString documento = celula("CPF/CNPJ");
    // The type is not stored, so it is told by the length of the punctuated text: a CNPJ has 14
    // digits and 4 signs, 18 characters, and a CPF has 11 digits and 3 signs, 14 characters. A
    // text of another length counts as CPF.
    cmbTipoDoc->setCurrentIndex(cmbTipoDoc->findText(documento.size() == 18 ? CNPJ_REFERENCIANFEPRODUTOR : CPF_REFERENCIANFEPRODUTOR));
    // Called by hand because setCurrentIndex does not send activated. It comes before the document
    // is written, since LimpaCamposProdutor left the field without a mask.
    cmbTipoDoc_Click();
    PoeNaMascara(mskCnpj, documento);
    const QString ie = celula("IE");
    // The box goes before the text because its toggled handler empties txtIE.
    chkIsento->setChecked(ie == ISENTO);
    if (ie != ISENTO)
        txtIE->setText(ie);
    txtModelo->setEditText(celula("MODELO"));
    txtNumero->setText(celula("NÚMERO"));
    txtSerie->setText(celula("SÉRIE"));
    txtSerie->setFocus();
    // Removed last: the celula lookups above read this same row number, which would point to
    // another row afterwards.
    GRID->RemoveItem(linha);
}

void frmReferenciaNFeProdutor::GuardaReferenciasProdutor()
{
    GuardaGradeNoVetor(GRID, VET_NOTAS_PRODUTOR(), COLUNAS_REFERENCIANFEPRODUTOR);
}

// Blank fields pass. A wrong date, model, document or UF is reported, emptied and given the focus
// again.
void frmReferenciaNFeProdutor::saiuDoCampo(QWidget* campo)
{
    if (campo == txtSerie || campo == txtNumero) {
        auto* caixa = static_cast<QLineEdit*>(campo);
        caixa->setText(CompletaComZeros(caixa->text(), campo == txtSerie ? 3 : 9));
    } else if (campo == mskMesAno) {
        if (mskMesAno->text() != VAZIO_MES_ANO_REFERENCIANFEPRODUTOR && !ValidaMesAno(mskMesAno->text())) {
            AvisoDialogoNFe(this, QStringLiteral("Verifique o mês e ano de emissão dessa nota fiscal."));
            core::ReiniciaMascara(mskMesAno, MASCARA_MES_ANO_REFERENCIANFEPRODUTOR);
            mskMesAno->setFocus();
        }
    } else if (campo == txtModelo) {
        const QString modelo = txtModelo->currentText();
        if (!modelo.isEmpty() && !modeloValido(modelo)) {
            AvisoDialogoNFe(this, QStringLiteral("Modelo não selecionado, verifique."));
            txtModelo->setCurrentIndex(0);
            txtModelo->setEditText(QString());
            txtModelo->setFocus();
        }
    } else if (campo == cmbTipoDoc) {
        const QString tipo = cmbTipoDoc->currentText();
        if (!tipo.isEmpty() && tipo != CPF_REFERENCIANFEPRODUTOR && tipo != CNPJ_REFERENCIANFEPRODUTOR)
            recusa(cmbTipoDoc, QStringLiteral("Selecione o tipo do documento."));
    } else if (campo == mskCnpj) {
        const QString tipo = cmbTipoDoc->currentText();
        const QString texto = mskCnpj->text();
        const QString digitos = core::Digitos(texto);
        QString falha;
        // Nothing is checked while no type is chosen. The digit count catches a half-filled mask:
        // "123.___.___-__" has only 3 digits and is refused.
        if (tipo == CPF_REFERENCIANFEPRODUTOR && texto != VAZIO_CPF && (digitos.size() != 11 || !core::ValidaCpf(digitos)))
            falha = QStringLiteral("Verifique o CPF do emitente dessa nota fiscal.");
        else if (tipo == CNPJ_REFERENCIANFEPRODUTOR && texto != VAZIO_CNPJ_REFERENCIANFEPRODUTOR && (digitos.size() != 14 || !core::ValidaCnpj(digitos)))
            falha = QStringLiteral("Verifique o CNPJ do emitente dessa nota fiscal.");
        if (!falha.isEmpty()) {
            AvisoDialogoNFe(this, falha);
            // The current mask is put back, so the field is emptied but still fits the chosen
            // type.
            core::ReiniciaMascara(mskCnpj, mskCnpj->Mask());
            mskCnpj->setFocus();
        }
    } else if (campo == cmbUF) {
        const QString uf = cmbUF->currentText();
        if (!uf.isEmpty() && !ValidaUF(uf)) {
            AvisoDialogoNFe(this, QStringLiteral("Verifique a UF"));
            cmbUF->setCurrentIndex(0);
            cmbUF->setEditText(QString());
            cmbUF->setFocus();
        }
    }
}

// Returning true drops the key. The P is passed for the IE because São Paulo producer
// registrations start with that letter.
bool frmReferenciaNFeProdutor::filtraTecla(QObject* objeto, QKeyEvent* tecla)
{
    if (objeto == txtSerie || objeto == txtNumero)
        return !TeclaAceita(tecla, QString());
    if (objeto == txtIE)
        return !TeclaAceita(tecla, QStringLiteral("P"));
    if (objeto == cmbTipoDoc) {
        // Only the list chooses: typed characters are dropped.
        const int codigo = core::codigoDaTecla(tecla);
        // Code 0, Enter (13) and Esc (27) go through, so the keyboard can still leave the field or
        // close the dialog.
        return codigo != 0 && codigo != 13 && codigo != 27;
    }
    return false;
}

} // namespace nfe::entry

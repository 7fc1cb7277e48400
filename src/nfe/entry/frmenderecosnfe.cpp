/*
 * Edits the pickup and delivery addresses of a note in two identical groups of fields, each
 * switched on by its own check box. The constructor builds both groups and fills them from
 * VET_ENDERECOS_NFE, reusing the click handlers so that masks and city lists match the loaded
 * values. While the dialog is open, the event filter checks a document when its field is left and
 * tidies the text fields. Every way of closing passes through done, which checks the ticked places
 * and stores them only when all of them pass.
 */
#include "frmenderecosnfe.h"

#include "camposreferencia.h"
#include "codigosnfe.h"
#include "documentonfe.h"
#include "estadonfe.h"
#include "gravacaonfe.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "widgets/datas.h"
#include "core/erros.h"
#include "core/estados.h"
#include "core/filtros.h"
#include "widgets/camposformulario.h"
#include "core/insertupdate.h"
#include "widgets/mascara.h"
#include "core/nomeado.h"
#include "core/registros.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace nfe::entry {
namespace {

const QString CPF = QStringLiteral("CPF");
const QString CNPJ = QStringLiteral("CNPJ");

// A place's control named: the pickup place's names as given, the delivery
// place's with "Ent" after them.
template <class W>
W* nomeado(W* w, const char* base, const char* sufixo)
{
    // The joined name is a temporary that lives to the end of this statement, so the pointer is
    // valid for the whole core::nomeado call.
    return core::nomeado(w, (QByteArray(base) + sufixo).constData());
}

// Puts a text in a list-only combo: its entry, or the empty entry when the
// list does not hold it.
void escolhe(QComboBox* combo, const QString& texto)
{
    // Falling back to entry 0 works because montaLugar puts an empty entry first in both the type
    // and the UF combos.
    const int i = combo->findText(texto, Qt::MatchExactly);
    combo->setCurrentIndex(i < 0 ? 0 : i);
}

} // namespace

frmEnderecosNFe::frmEnderecosNFe(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEnderecosNFe"));
    setWindowTitle(QStringLiteral("Endereços de Retirada/Entrega"));

    Lugar& r = m_lugares[RETIRADA];
    Lugar& e = m_lugares[ENTREGA];
    r.marca = core::nomeado(new QCheckBox(QStringLiteral("Local de Retirada diferente do Emitente")), "chkRetirada");
    e.marca = core::nomeado(new QCheckBox(QStringLiteral("Local de Entrega diferente do Destinatário")), "chkEntrega");
    r.quadro = montaLugar(r, "", QStringLiteral("Local de Retirada"));
    e.quadro = montaLugar(e, "Ent", QStringLiteral("Local de Entrega"));
    r.quadro->setObjectName(QStringLiteral("frameRetirada"));
    e.quadro->setObjectName(QStringLiteral("frameEntrega"));

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("ESC - Sair")));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(r.marca);
    raiz->addWidget(r.quadro);
    raiz->addWidget(e.marca);
    raiz->addWidget(e.quadro);
    raiz->addLayout(rodape);

    QWidget* anterior = nullptr;
    // The variable anterior is not reset between the places, so Tab runs on from the pickup
    // municipality to the delivery check box.
    for (int lugar : {RETIRADA, ENTREGA}) {
        const Lugar& l = m_lugares[lugar];
        for (QWidget* w : std::initializer_list<QWidget*> {l.marca, l.tipo, l.documento, l.logradouro, l.numero,
                                                           l.complemento, l.bairro, l.uf, l.municipio}) {
            if (anterior)
                setTabOrder(anterior, w);
            anterior = w;
        }
        // The signals clicked and activated answer to the operator only, not to setChecked or
        // setCurrentIndex. Code that changes these controls must call the handlers itself, as
        // CarregaEnderecosNFe does.
        connect(l.marca, &QCheckBox::clicked, this, [this, lugar] { chkLugar_Click(lugar); });
        connect(l.tipo, &QComboBox::activated, this, [this, lugar] { cmbTipoDoc_Click(lugar); });
        connect(l.uf, &QComboBox::activated, this, [this, lugar] { cmbUF_Click(lugar); });
    }

    CarregaEnderecosNFe();
}

// Creates the controls of one place and stores them in l. The same code serves both places, and
// only the name suffix and the title differ.
QGroupBox* frmEnderecosNFe::montaLugar(Lugar& l, const char* sufixo, const QString& titulo)
{
    auto* quadro = new QGroupBox(titulo);
    l.tipo = nomeado(new QComboBox, "cmbTipoDoc", sufixo);
    l.documento = nomeado(new core::MascaraEdit, "mskCnpj", sufixo);
    l.logradouro = nomeado(new QLineEdit, "txtLogradouro", sufixo);
    l.numero = nomeado(new QLineEdit, "txtNumero", sufixo);
    l.complemento = nomeado(new QLineEdit, "txtComplemento", sufixo);
    l.bairro = nomeado(new QLineEdit, "txtBairro", sufixo);
    l.uf = nomeado(new QComboBox, "cmbUF", sufixo);
    l.municipio = nomeado(new QComboBox, "cmbMunicipio", sufixo);

    // Type and UF come only from their lists; the municipality may also be
    // typed, and is checked against CIDADES when the dialog closes.
    l.tipo->addItems({QString(), CPF, CNPJ});
    // The blank first entry stands for no UF chosen, and escolhe relies on it being at index 0.
    l.uf->addItem(QString());
    l.uf->addItems(core::SiglasEstados());
    l.municipio->setEditable(true);
    // A typed city stays in the edit field and is not added to the list.
    l.municipio->setInsertPolicy(QComboBox::NoInsert);
    l.logradouro->setMaxLength(60);
    l.numero->setMaxLength(10);
    l.complemento->setMaxLength(60);
    l.bairro->setMaxLength(60);

    auto* g = new QGridLayout(quadro);
    const auto legenda = [&](const QString& texto, int linha, int coluna) {
        g->addWidget(new QLabel(texto), linha, coluna);
    };
    legenda(QStringLiteral("Tipo Doc"), 0, 0);
    legenda(QStringLiteral("CPF/CNPJ"), 0, 1);
    legenda(QStringLiteral("Logradouro"), 0, 2);
    legenda(QStringLiteral("Número"), 0, 3);
    g->addWidget(l.tipo, 1, 0);
    g->addWidget(l.documento, 1, 1);
    g->addWidget(l.logradouro, 1, 2);
    g->addWidget(l.numero, 1, 3);
    legenda(QStringLiteral("Complemento"), 2, 0);
    legenda(QStringLiteral("Bairro"), 2, 1);
    legenda(QStringLiteral("UF"), 2, 2);
    legenda(QStringLiteral("Município"), 2, 3);
    g->addWidget(l.complemento, 3, 0);
    g->addWidget(l.bairro, 3, 1);
    g->addWidget(l.uf, 3, 2);
    g->addWidget(l.municipio, 3, 3);
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 2);

    core::ComportamentoCampo::aplica(l.documento);
    core::ComportamentoCampo::Opcoes semSelecao;
    semSelecao.selecionaTexto = false;
    for (QWidget* w : std::initializer_list<QWidget*> {l.tipo, l.logradouro, l.numero, l.complemento, l.bairro,
                                                       l.uf, l.municipio})
        core::ComportamentoCampo::aplica(w, semSelecao);
    for (QWidget* w : std::initializer_list<QWidget*> {l.tipo, l.documento, l.logradouro, l.numero, l.complemento,
                                                       l.bairro, l.municipio})
        w->installEventFilter(this);
    return quadro;
}

// Fills both places from the array. The order matters: the type sets the document's mask before
// the document goes in, and the UF refills the city list before the city text is put back.
void frmEnderecosNFe::CarregaEnderecosNFe()
{
    const MatrizTexto& v = VET_ENDERECOS_NFE();
    for (int lugar : {RETIRADA, ENTREGA}) {
        const Lugar& l = m_lugares[lugar];
        // A place counts as used when its column 1, the document type, is not empty.
        // GuardaEnderecosNFe fills that column for ticked places only.
        l.marca->setChecked(!v.celula(1, lugar).isEmpty());
        chkLugar_Click(lugar);
        escolhe(l.tipo, v.celula(1, lugar));
        cmbTipoDoc_Click(lugar);
        // a document that does not fit its type's mask shows the empty
        // mask; the closing asks for it again
        PoeNaMascara(l.documento, v.celula(2, lugar));
        l.logradouro->setText(v.celula(3, lugar));
        l.numero->setText(v.celula(4, lugar));
        l.complemento->setText(v.celula(5, lugar));
        l.bairro->setText(v.celula(6, lugar));
        escolhe(l.uf, v.celula(7, lugar));
        cmbUF_Click(lugar);
        l.municipio->setCurrentIndex(-1);
        l.municipio->setEditText(v.celula(8, lugar));
    }
}

void frmEnderecosNFe::chkLugar_Click(int lugar)
{
    const Lugar& l = m_lugares[lugar];
    l.quadro->setEnabled(l.marca->isChecked());
}

void frmEnderecosNFe::cmbTipoDoc_Click(int lugar)
{
    const Lugar& l = m_lugares[lugar];
    TrocaTipoDocumento(l.documento, l.tipo->currentText());
}

// Refills the city list for the chosen UF. The old city text is read before the clearing, which
// would lose it; an invalid UF leaves both list and text empty.
void frmEnderecosNFe::cmbUF_Click(int lugar)
{
    const Lugar& l = m_lugares[lugar];
    const QString anterior = l.municipio->currentText();
    l.municipio->clear();
    l.municipio->setEditText(QString());
    const QString uf = l.uf->currentText();
    if (!ValidaUF(uf))
        return;
    try {
        core::Registros r = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT CID_NOM, CID_COD FROM CIDADES WHERE CID_EST = ? ORDER BY CID_NOM"), {uf});
        for (; !r.eof(); r.proximo())
            l.municipio->addItem(r.texto(0) + QStringLiteral(" - ") + r.texto(1));
    } catch (const core::Erro& e) {
        AvisoDialogoNFe(this, core::MensagemParaOperador(e));
    }
    // Adding the first item to an empty combo selects it, so the selection is taken away again and
    // no city is chosen on the operator's behalf.
    l.municipio->setCurrentIndex(-1);
    // The city chosen before stays when its code belongs to the new UF.
    const QString codigo = SeparaCidadeLugar(anterior).codigo;
    // The first two digits of a city code give its state. A city with code 3550308 stays if
    // SiglaUF turns "35" into the chosen UF; otherwise the text is blanked.
    if (SiglaUF(codigo.left(2)) == uf)
        l.municipio->setEditText(anterior);
    else
        l.municipio->setEditText(QString());
}

void frmEnderecosNFe::limpaTextos(const Lugar& l)
{
    for (QLineEdit* t : {l.logradouro, l.numero, l.complemento, l.bairro})
        core::LimpaTextoCampo(t);
}

// Checks a document as its field is left. A blank one may be left, since verificaLugar tests it
// again on closing; an invalid one is announced, wiped back to its empty mask and given the focus
// again.
void frmEnderecosNFe::documentoSaiu(const Lugar& l)
{
    const QString tipo = TipoDaMascaraDocumento(l.documento);
    if (tipo.isEmpty() || l.tipo->currentText() != tipo || DocumentoVazio(l.documento))
        return;
    if (DocumentoValido(tipo, l.documento->Text()))
        return;
    AvisoDialogoNFe(this, tipo == CPF ? QStringLiteral("Verifique o CPF.") : QStringLiteral("Verifique o CNPJ."));
    core::ReiniciaMascara(l.documento, l.documento->Mask());
    l.documento->setFocus();
}

// Finds the place a control belongs to, or null for any other object. The check boxes are not
// searched, so their events go straight to the base class.
const frmEnderecosNFe::Lugar* frmEnderecosNFe::lugarDe(const QObject* objeto) const
{
    for (int lugar : {RETIRADA, ENTREGA}) {
        const Lugar& l = m_lugares[lugar];
        for (const QObject* o : std::initializer_list<const QObject*> {l.tipo, l.documento, l.logradouro, l.numero,
                                                                       l.complemento, l.bairro, l.uf, l.municipio})
            if (o == objeto)
                return &l;
    }
    return nullptr;
}

bool frmEnderecosNFe::eventFilter(QObject* objeto, QEvent* evento)
{
    const Lugar* l = lugarDe(objeto);
    if (!l)
        return QDialog::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::KeyPress:
        // The type combos take no typed key: only their list chooses. Enter
        // goes on to the next field, Esc closes the dialog.
        if (objeto == l->tipo) {
            const int c = core::codigoDaTecla(static_cast<QKeyEvent*>(evento));
            // Backspace (8) and everything from the space (32) up are swallowed. Lower codes such
            // as Enter (13) and Esc (27) pass on.
            if (c == 8 || c >= 32)
                return true;
        }
        break;
    case QEvent::FocusIn:
        // Without a valid UF there is no list to choose from, so a leftover city is removed on
        // entering the field.
        if (objeto == l->municipio && !ValidaUF(l->uf->currentText())) {
            l->municipio->clear();
            l->municipio->setEditText(QString());
        }
        break;
    case QEvent::FocusOut:
        // Nothing is checked while the dialog is closing or hidden, or when DeixaOCampo does not
        // count the focus change as leaving the field.
        if (m_fechando || !isVisible() || !DeixaOCampo(static_cast<QFocusEvent*>(evento)))
            break;
        if (objeto == l->documento)
            documentoSaiu(*l);
        else if (auto* t = qobject_cast<QLineEdit*>(objeto))
            core::LimpaTextoCampo(t);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Checks one place from its first field to its last and stops at the first failure, with a message
// and the focus on that field. The complement is optional and is not looked at.
bool frmEnderecosNFe::verificaLugar(const Lugar& l)
{
    const auto recusa = [this](QWidget* campo, const QString& texto) {
        AvisoDialogoNFe(this, texto);
        campo->setFocus();
        return false;
    };
    const QString tipo = l.tipo->currentText();
    if (tipo != CPF && tipo != CNPJ)
        return recusa(l.tipo, QStringLiteral("Verifique o tipo do documento."));
    if (!DocumentoValido(tipo, l.documento->Text()))
        return recusa(l.documento, tipo == CPF ? QStringLiteral("Verifique o CPF.") : QStringLiteral("Verifique o CNPJ."));
    if (l.logradouro->text().trimmed().isEmpty())
        return recusa(l.logradouro, QStringLiteral("Verifique o logradouro."));
    if (l.numero->text().trimmed().isEmpty())
        return recusa(l.numero, QStringLiteral("Verifique o número do logradouro."));
    if (l.bairro->text().trimmed().isEmpty())
        return recusa(l.bairro, QStringLiteral("Verifique o bairro."));
    if (!ValidaUF(l.uf->currentText()))
        return recusa(l.uf, QStringLiteral("Verifique a UF."));
    const QString codigo = SeparaCidadeLugar(l.municipio->currentText()).codigo;
    bool existe = false;
    // The table is asked only when the city text yields a code. With no code, or one that CIDADES
    // does not hold, the city is refused; a database error also refuses the closing, with its own
    // message.
    if (!codigo.isEmpty()) {
        try {
            existe = core::ExisteRegistro(QStringLiteral("CIDADES"), QStringLiteral("CID_COD = ?"), {codigo});
        } catch (const core::Erro& e) {
            AvisoDialogoNFe(this, core::MensagemParaOperador(e));
            l.municipio->setFocus();
            return false;
        }
    }
    if (!existe)
        return recusa(l.municipio, QStringLiteral("Verifique o município."));
    return true;
}

// Checks the ticked places, pickup first. An unticked place may hold anything, because
// GuardaEnderecosNFe does not store it.
bool frmEnderecosNFe::VerificaEnderecosNFe()
{
    for (int lugar : {RETIRADA, ENTREGA}) {
        const Lugar& l = m_lugares[lugar];
        if (!l.marca->isChecked())
            continue;
        // What leaving the text fields would have done, for the field still
        // holding the focus when the dialog is closed.
        limpaTextos(l);
        if (!verificaLugar(l))
            return false;
    }
    return true;
}

// Writes both places to the array. Emptying it first is what erases a place that was unticked
// since the last time.
void frmEnderecosNFe::GuardaEnderecosNFe()
{
    MatrizTexto& v = VET_ENDERECOS_NFE();
    v.esvazia();
    for (int lugar : {RETIRADA, ENTREGA}) {
        const Lugar& l = m_lugares[lugar];
        if (!l.marca->isChecked())
            continue;
        // The order here is the array's layout: campos[0], the type, goes to column 1 and
        // campos[7], the city, to column 8. CarregaEnderecosNFe reads the same columns, so both
        // change together.
        const QString campos[] = {l.tipo->currentText(),  l.documento->Text(),    l.logradouro->text(),
                                  l.numero->text(),       l.complemento->text(), l.bairro->text(),
                                  l.uf->currentText(),    l.municipio->currentText()};
        for (int c = 1; c <= 8; ++c)
            v.setCelula(c, lugar, campos[c - 1]);
    }
}

// QDialog sends accept and reject through here, so Esc is checked like any other closing. When a
// check fails the base done is not called and the dialog stays open.
void frmEnderecosNFe::done(int r)
{
    // While the closing runs, moving the focus to a refused field is not
    // leaving the field that had it.
    if (m_fechando)
        return;
    m_fechando = true;
    if (VerificaEnderecosNFe()) {
        GuardaEnderecosNFe();
        QDialog::done(r);
    }
    m_fechando = false;
}

} // namespace nfe::entry

/*
 * Prints carrier labels for the notes marked in the transmitted list, two labels to a page. The
 * dialog is opened over the note window and reads the marked rows and the emitter's name from it;
 * the volumes' data typed in the dialog is shared by all the notes of a run. The button checks the
 * marks and the quantity per box, finds each note's customer, then hands the note to the page
 * loop, which looks up the delivery place, fills the layout and previews page after page. A false
 * from that loop ends the whole run, while true moves on to the next marked note.
 */
#include "etiquetastransp.h"

#include "visualizadanfe.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "reports/engine/relatorio.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nfe_legacy::transmission {
namespace {

using nfe_legacy::entry::FrmNotaFisc;
using platform::Icon;

// The installation setting of the web address printed at the foot of each label.
const QString CHAVE_SITE_ETIQUETA = QStringLiteral("NFE_ETIQUETA_TRANSP_SITE");

// A whole number above zero, or nothing.
std::optional<qint64> inteiroEtiqueta(const QString& t)
{
    // Anything but digits is refused, so "-5" and "1,5" give nothing, while " 050 " gives 50. A
    // number too large for 64 bits fails the conversion and gives nothing as well.
    const QString s = t.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    for (const QChar c : s)
        if (!c.isDigit())
            return std::nullopt;
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    return ok && n > 0 ? std::optional<qint64>(n) : std::nullopt;
}

// The five lines of the delivery place; empty when there is neither a
// delivery address nor the customer.
QStringList localEntregaEtiqueta(const QString& destinatario)
{
    // The delivery address registered for the customer wins; the customer's own record is read
    // only when there is none. Both branches return the same five lines in the same order, because
    // the page loop takes them by position.
    core::Conexao& cx = core::CONEXAO_GERAL();
    const core::Registros local = cx.consulta(
        QStringLiteral("SELECT local_nome, local_endereco, local_cep, local_cidade, local_estado, local_cnpj_cpf, "
                       "local_ie_rg FROM LOCAL_ENTREGA_CLIENTE WHERE local_cli = ? LIMIT 1"),
        {destinatario});
    if (!local.eof())
        return {local.texto(0), local.texto(1),
                QStringLiteral("CEP  ") + local.texto(2) + QStringLiteral("  - ") + local.texto(3) + QStringLiteral(" \\ ")
                    + local.texto(4),
                QStringLiteral("CNPJ  ") + local.texto(5), QStringLiteral("INSC.EST.  ") + local.texto(6)};
    const core::Registros cliente = cx.consulta(
        QStringLiteral("SELECT CLIRAZ, CLIEND, CLICEP, CLIBAI, CLICID, CLIUF, CLICNPJ, CLIIE FROM CLIENTES WHERE "
                       "CLICOD = ? LIMIT 1"),
        {destinatario});
    if (cliente.eof())
        return {};
    // This address line has one column more than the one above, so the last two lines come from
    // columns 6 and 7 here and from 5 and 6 there.
    return {cliente.texto(0), cliente.texto(1),
            QStringLiteral("CEP  ") + cliente.texto(2) + QStringLiteral("  -  ") + cliente.texto(3)
                + QStringLiteral("  -  ") + cliente.texto(4) + QStringLiteral(" \\ ") + cliente.texto(5),
            QStringLiteral("CNPJ  ") + cliente.texto(6), QStringLiteral("INSC.EST.  ") + cliente.texto(7)};
}

} // namespace

void AbreEtiquetasTransp(FrmNotaFisc& form)
{
    core::abreFormularioModal(QStringLiteral("frmEtiq_Trans"), QStringLiteral("Etiquetas Transportadora"), &form);
}

// The parent must be the note window: the cast leaves m_nota null for any other parent, and the
// button then does nothing.
frmEtiq_Trans::frmEtiq_Trans(QWidget* parent)
    : QDialog(parent)
    , m_nota(qobject_cast<FrmNotaFisc*>(parent))
{
    setObjectName(QStringLiteral("frmEtiq_Trans"));
    setWindowTitle(QStringLiteral("Etiquetas Transportadora"));
    auto* frmVolumes = core::nomeado(new QGroupBox, "frmVolumes");
    auto* g = new QGridLayout(frmVolumes);
    // Creates one captioned box, stores it in the member passed by reference and puts this
    // dialog's event filter on it, which is what gives every box the Enter key handling.
    const auto caixa = [&](QLineEdit*& c, const char* nome, const QString& legenda, int maximo, int linha, int coluna,
                           int colunas = 1) {
        c = core::nomeado(new QLineEdit, nome);
        // What the label has room for.
        c->setMaxLength(maximo);
        g->addWidget(core::ComLegenda(legenda, c), linha, coluna, 1, colunas);
        c->installEventFilter(this);
    };
    caixa(TXTQTDPCAIXA, "TXTQTDPCAIXA", QStringLiteral("QTD CAIXA"), 6, 0, 0);
    caixa(txtQtd, "txtQtd", QStringLiteral("QTD"), 9, 0, 1);
    caixa(txtDesc, "txtDesc", QStringLiteral("Descrição"), 40, 1, 0, 2);
    caixa(txtcodcor, "txtcodcor", QStringLiteral("Código Cor"), 15, 2, 0);
    caixa(txtdescor, "txtdescor", QStringLiteral("Descrição Cor"), 25, 2, 1);
    caixa(TXTEAN, "TXTEAN", QStringLiteral("EAN"), 14, 3, 0);
    caixa(txtpedido, "txtpedido", QStringLiteral("Pedido"), 15, 3, 1);
    caixa(txtref, "txtref", QStringLiteral("Referência"), 20, 4, 0, 2);
    // The same 50 is put back when the button refuses what was typed here.
    TXTQTDPCAIXA->setText(QStringLiteral("50"));
    btnetiquetrans = core::BotaoSemPadrao("btnetiquetrans", QStringLiteral("Emitir Etiquetas"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(frmVolumes);
    v->addWidget(btnetiquetrans);
    // Typed texts in upper case, the caret at the end (the quantity per box
    // keeps what is typed: a letter there is refused when the labels are made).
    for (QLineEdit* c : {txtQtd, txtDesc, txtcodcor, txtdescor, TXTEAN, txtpedido, txtref})
        connect(c, &QLineEdit::textEdited, c, [c](const QString& t) {
            // setText does not emit textEdited, so the correction does not call this handler
            // again.
            if (t != t.toUpper()) {
                c->setText(t.toUpper());
                c->setCursorPosition(int(c->text().size()));
            }
        });
    connect(btnetiquetrans, &QPushButton::clicked, this, &frmEtiq_Trans::btnetiquetrans_Click);
}

// Enter in a box moves to the next one. Returning true keeps the key from the box and from the
// dialog, which could otherwise take it as a press of a default button.
bool frmEtiq_Trans::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* caixa = qobject_cast<QLineEdit*>(objeto);
    if (caixa && evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // The selection waits for the next turn of the event loop, because the mouse click that brings
    // the focus would place the caret afterwards and undo it.
    if (caixa == TXTQTDPCAIXA && evento->type() == QEvent::FocusIn)
        QTimer::singleShot(0, TXTQTDPCAIXA, [c = TXTQTDPCAIXA] { c->selectAll(); });
    return QDialog::eventFilter(objeto, evento);
}

void frmEtiq_Trans::btnetiquetrans_Click()
{
    // Checks run from the list to the typed data: no notes, no marks, then a bad quantity per box.
    // Nothing is queried or printed until all of them pass.
    if (!m_nota)
        return;
    const core::Grade* g = m_nota->gridtransmitidas;
    // Row 0 is the header and the last row holds no note, so two rows mean an empty list.
    if (g->Rows() <= 2)
        return;   // no note in the list
    const std::optional<qint64> lida = inteiroEtiqueta(TXTQTDPCAIXA->text());
    const QList<int> marcadas = LinhasMarcadasNotaFisc(g);
    if (marcadas.isEmpty()) {
        platform::aviso(this, QStringLiteral("Escolha uma nota fiscal."), Icon::None);
        return;
    }
    if (!lida) {
        platform::aviso(this, QStringLiteral("QTD por caixa invalida, verifique."), Icon::Critical,
                        QStringLiteral("Atenção"));
        TXTQTDPCAIXA->setText(QStringLiteral("50"));
        TXTQTDPCAIXA->setFocus();
        return;
    }
    // The window shows the emitter by name but the notes are stored by its code. If several
    // companies share the name, the lowest code is taken; if none has it, the code stays empty.
    const QString emitente = [&] {
        const core::Registros r = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_NOM = ? ORDER BY EMP_COD LIMIT 1"),
            {m_nota->lblEmitenteNome->text()});
        return r.eof() ? QString() : r.texto(0);
    }();
    try {
        for (const int linha : marcadas) {
            // The cell holds the series in its first three characters and the number in its last
            // nine: "001000000123" is looked up as series 1, number 123.
            const QString codigo = core::CelulaPorTitulo(g, linha, QStringLiteral("CÓDIGO")).trimmed();
            const core::Registros nota = core::CONEXAO_GERAL().consulta(
                QStringLiteral("SELECT NFE_DESTINATARIO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND "
                               "NFE_NUMERO = ? AND NFE_EMITENTE = ? LIMIT 1"),
                {codigo.left(3).toLongLong(), codigo.right(9).toLongLong(), emitente});
            // A marked note missing from the table ends the run, unlike a missing customer, which
            // only skips its note.
            if (nota.eof()) {
                platform::aviso(this, QStringLiteral("Nota não encontrada."), Icon::None, QString());
                return;
            }
            // The box accepts six characters, so the quantity is at most 999999 and fits an int.
            if (!imprimeNota(codigo, nota.texto(0), int(*lida)))
                return;
        }
    } catch (const core::Erro& e) {
        // The try surrounds the whole loop, so a database error in one note also leaves the
        // following ones without labels.
        platform::aviso(this, QStringLiteral("As etiquetas não foram emitidas: ") + e.texto(), Icon::Critical,
                        QStringLiteral("Atenção"));
    }
}

bool frmEtiq_Trans::imprimeNota(const QString& codigo, const QString& destinatario, int porCaixa)
{
    // The total must fill whole boxes. With 50 per box, 150 gives 3 volumes, 120 is refused for
    // its remainder of 20, and 150.5 is refused because it differs from its whole part. porCaixa
    // is above zero by the caller's check, so the remainder can be taken.
    const std::optional<core::Decimal> numero = core::Decimal::le(txtQtd->text().trimmed());
    const qint64 total = numero ? qint64(numero->paraInteiro()) : 0;
    if (total % porCaixa != 0 || (numero && *numero != core::Decimal(total))) {
        platform::aviso(this,
                        QStringLiteral("A quantidade digitada não é um multiplo de ") + QString::number(porCaixa)
                            + QStringLiteral(", verifique."),
                        Icon::Critical, QStringLiteral("Atenção"));
        // The quantity is the same for every marked note, so the next one would be refused too;
        // false stops the run.
        return false;
    }
    const qint64 volumes = total / porCaixa;
    const QStringList local = localEntregaEtiqueta(destinatario);
    if (local.isEmpty()) {
        platform::aviso(this, QStringLiteral("Cliente nao encontrado."), Icon::None, QString());
        return true;   // this note is not labelled; the next marked one is
    }
    const QString frase = core::LeConfigura(QStringLiteral("CONF_FRASE_ETIQUETA_NFE"));
    const QString site = platform::Instalacao::valor(CHAVE_SITE_ETIQUETA);
    // Each note numbered from 1 to its own count of volumes.
    qint64 impressos = 0;
    // The body runs at least once, so a total of 0 still prints one page, with the volume left
    // blank. With 3 volumes the first page shows 1\3 and 2\3, and the second shows 3\3 alone.
    do {
        const qint64 primeiro = impressos + 1;
        const bool ultimoSozinho = volumes > 0 && primeiro == volumes;
        reports::Relatorio rel = reports::Relatorio::daArea(QStringLiteral("nfe_legacy"), QStringLiteral("ActvEtiqTransp"));
        // The layout names its elements in pairs, one ending in 1 and the other in 2; each pass
        // fills one label of the page.
        for (const QString& lado : {QStringLiteral("1"), QStringLiteral("2")}) {
            const auto poe = [&](const char* nome, const QString& texto) {
                rel.elemento(QString::fromLatin1(nome) + lado).texto = texto;
            };
            const qint64 volume = primeiro + (lado == u"2" ? 1 : 0);
            // The bar code joins the typed EAN and the quantity per box, with nothing between
            // them: "789" and 50 give "78950".
            poe("barras", TXTEAN->text() + QString::number(porCaixa));
            poe("fornecedor", m_nota->lblEmitenteNome->text());
            poe("nf", codigo.right(9));
            poe("volume", volumes > 0 ? QStringLiteral("%1\\%2").arg(volume).arg(volumes) : QString());
            poe("descricao", txtDesc->text());
            poe("descricaoCor", txtdescor->text());
            poe("origem", QStringLiteral("NACIONAL"));
            poe("pedido", txtpedido->text());
            poe("referencia", txtref->text());
            poe("codigoCor", txtcodcor->text());
            poe("tamanho", QStringLiteral("UN"));
            poe("quantidade", QString::number(porCaixa));
            poe("localNome", local.value(0));
            poe("localEndereco", local.value(1));
            poe("localLugar", local.value(2));
            poe("localCnpj", local.value(3));
            poe("localIe", local.value(4));
            poe("frase", frase);
            poe("site", site);
        }
        // A page whose first label is the last volume leaves the second empty.
        if (ultimoSozinho)
            for (reports::Elemento& e : rel.layout().detalhe.elementos)
                if (e.nome.endsWith(u'2'))
                    e.visivel = false;
        rel.visualiza(this);
        // Advances by the labels the page really showed, so that the loop ends exactly at the last
        // volume.
        impressos += ultimoSozinho ? 1 : 2;
        // Closed without printing: the run stops here.
        if (rel.resultadoVisualizacao() != QDialog::Accepted)
            return false;
    } while (volumes > 0 && impressos < volumes);
    return true;
}

} // namespace nfe_legacy::transmission

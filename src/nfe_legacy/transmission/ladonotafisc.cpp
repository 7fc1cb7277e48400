/*
 * Fills the transmission part of the note window: montaAbas adds filter boxes and buttons to
 * Frame7, wires their signals and gives four grids their headers. The list methods then reset a
 * grid, fetch one emitter's notes through the queries of listasnotafisc and insert them as rows.
 * The methods keep no state of their own between calls; it sits in the form's widgets, and the
 * added boxes are found again by object name, so montaAbas has to run before those lookups can
 * succeed. Enter in the end-date box travels through an event filter to MSKDTFINAL_Enter, which
 * rebuilds the transmitted list.
 */
#include "ladonotafisc.h"

#include "acoesnotafisc.h"
#include "acaonotasmes.h"
#include "impressaonotafisc.h"
#include "importanotastxt.h"
#include "listasnotafisc.h"
#include "visualizadanfe.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "core/conversoes.h"
#include "core/nomeado.h"
#include "platform/relogio.h"
#include "widgets/campos.h"
#include "widgets/datas.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace nfe_legacy::transmission {
namespace {

using nfe_legacy::entry::FrmNotaFisc;

const QString MASCARA_DATA_LADO_NOTAFISC = QStringLiteral("##/##/####");

// The titles double as lookup keys: PintaNotasTransmitidas finds its cell by "SITUAÇÃO" and
// MarcadaAutorizadaNotaFisc by "SELEC" and "SITUAÇÃO", so a title changed in the tables below must
// be changed there too.
struct ColunaLadoNotaFisc {
    const char16_t* titulo;
    int largura;
};

// The code (series and number, 12 digits) and the situation (up to "À
// CONSULTAR LOTE") are given room for their whole texts.
constexpr ColunaLadoNotaFisc COLUNAS_NAO_TRANSMITIDAS[] = {{u"SELEC", 700},      {u"CÓDIGO", 1600},
                                                           {u"DESTINATARIO", 3000}, {u"DESCRICAO", 2500},
                                                           {u"VAL. TOTAL", 1200}, {u"DT. EMISS", 1200}};
// Ten columns in the order of the ten cells built by PoeNotasTransmitidas; a column added or moved
// here needs the same change there.
constexpr ColunaLadoNotaFisc COLUNAS_TRANSMITIDAS[] = {
    {u"SELEC", 700},      {u"CÓDIGO", 1600},    {u"DESTINATARIO", 3000}, {u"DESCRICAO", 2500}, {u"VAL. TOTAL", 1200},
    {u"DT. EMISS", 1200}, {u"SITUAÇÃO", 2000}, {u"CCe", 1200},          {u"IMPRESSA", 1200},  {u"ENVIADA", 1200}};
// Shared by the grid of notes being typed and the grid of exported notes. Neither has a SELEC
// column, so their rows start at the code.
constexpr ColunaLadoNotaFisc COLUNAS_EM_DIGITACAO[] = {
    {u"CÓDIGO", 1600}, {u"DESTINATARIO", 3000}, {u"DESCRICAO", 2500}, {u"VAL. TOTAL", 1200}, {u"DT. EMISS", 1200}};

// N is deduced from the table, so the column count follows it. The grid is left with two rows, the
// header (0) and a blank one (1); notes inserted at row 1 push the blank row down, and it stays
// last. Three notes give five rows: header, notes in 1 to 3, blank in 4.
template <std::size_t N>
void montaGradeLadoNotaFisc(core::Grade* g, const ColunaLadoNotaFisc (&colunas)[N])
{
    g->Clear();
    g->setRows(2);
    g->setCols(int(N));
    for (int c = 0; c < int(N); ++c) {
        g->setTextMatrix(0, c, QString::fromUtf16(colunas[c].titulo));
        g->setColWidth(c, colunas[c].largura);
        g->setColAlignment(c, 1);
    }
}

// The keys and focus events of the filter boxes, for the window they live on.
class EventosLadoNotaFisc : public QObject {
public:
    // The form is the parent, so Qt deletes the filter along with the window, and eventFilter gets
    // back to the form through parent().
    explicit EventosLadoNotaFisc(FrmNotaFisc& form)
        : QObject(&form)
    {
    }

protected:
    // Returning true swallows the key; returning false lets the box handle the event as usual. The
    // form's own boxes are told apart by pointer, those added by montaAbas by object name.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // While the window is destroyed (its own part already gone) the
        // focus still moves: nothing of it is touched then.
        auto* janela = qobject_cast<FrmNotaFisc*>(parent());
        if (!janela)
            return false;
        FrmNotaFisc& f = *janela;
        nfe_legacy::entry::LadoTransmissaoNotaFisc& lado = nfe_legacy::entry::ladoTransmissaoNotaFisc();
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter)
                return false;
            if (o == f.MSKDTINICIO) {
                f.MSKDTFINAL->setFocus();
                return true;
            }
            // Enter here starts the search instead of moving on: the transmitted list is rebuilt
            // with the filter as it stands.
            if (o == f.MSKDTFINAL) {
                lado.MSKDTFINAL_Enter(f);
                return true;
            }
            if (o == f.txtcodclipesq) {
                core::EnviaTab();
                lado.txtcodclipesq_Enter(f);
                return true;
            }
            if (o->objectName() == u"mskdtini" || o->objectName() == u"MSKDTFIM"
                || o->objectName() == u"txtnatuoperpesq") {
                core::EnviaTab();
                return true;
            }
        } else if (e->type() == QEvent::FocusIn) {
            // The cast holds because montaAbas installs this filter on widgets alone.
            if (o->objectName() == u"mskdtini" || o->objectName() == u"MSKDTFIM")
                core::SelecionaTexto(static_cast<QWidget*>(o));
        } else if (e->type() == QEvent::FocusOut) {
            const auto* fo = static_cast<QFocusEvent*>(e);
            // Leaving the code box by mouse or Tab looks up the customer just as Enter does.
            // Switching to another window or opening a popup menu is not leaving it: a lookup then
            // could clear a code that is still being typed.
            if (o == f.txtcodclipesq && fo->reason() != Qt::ActiveWindowFocusReason
                && fo->reason() != Qt::PopupFocusReason)
                lado.txtcodclipesq_Enter(f);
        }
        return false;
    }
};

// The notes inserted one by one at row 1, as the lists do (the grid shows the
// reverse of the query's order), made in one step: the cells of each row and
// its text colour (-1 for none).
void poeNotasLadoNotaFisc(core::Grade* g, const QVector<NotaListada>& notas,
                          const std::function<QStringList(const NotaListada&)>& celulas,
                          const std::function<int(const NotaListada&)>& cor = {})
{
    const int n = int(notas.size());
    const auto preenche = [&](int l, QStringList& c) { c = celulas(notas[n - 1 - l]); };
    if (!cor) {
        g->adicionaLinhas(n, 1, preenche);
        return;
    }
    // Each row in its situation's colour as it is made; the current cell then
    // where painting the rows one by one leaves it.
    g->adicionaLinhas(n, 1, preenche, [&](int l) { return cor(notas[n - 1 - l]); });
    // With no notes the current cell is left alone; otherwise it goes to the last column of the
    // lowest note, row n, just above the blank row.
    if (n > 0) {
        g->setRow(n);
        g->setCol(g->Cols() - 1);
    }
}

// Gives null when no child has this name and type, so callers test the result before using it.
template <class W>
W* achaLadoNotaFisc(FrmNotaFisc& form, const char* nome)
{
    return form.findChild<W*>(QString::fromLatin1(nome));
}

// Makes the three situation boxes exclusive, though all may be off. Unchecking another box fires
// its toggled signal and enters here again, but that box is no longer checked, so the nested call
// returns at once and no loop arises.
void marcaSoUmaNotaFisc(FrmNotaFisc& form, QCheckBox* marcada)
{
    if (!marcada->isChecked())
        return;
    for (const char* nome : {"chkautorizado", "chkcancelado", "chktodos"}) {
        auto* c = achaLadoNotaFisc<QCheckBox>(form, nome);
        if (c && c != marcada)
            c->setChecked(false);
    }
}

} // namespace

void LadoTransmissaoLegado::montaAbas(FrmNotaFisc& form)
{
    auto* g = qobject_cast<QGridLayout*>(form.Frame7->layout());
    auto* mskdtini = core::nomeado(new core::MascaraEdit(MASCARA_DATA_LADO_NOTAFISC), "mskdtini");
    auto* MSKDTFIM = core::nomeado(new core::MascaraEdit(MASCARA_DATA_LADO_NOTAFISC), "MSKDTFIM");
    auto* txtnatuoperpesq = core::nomeado(new QLineEdit, "txtnatuoperpesq");
    auto* chkautorizado = core::nomeado(new QCheckBox(QStringLiteral("Autorizado")), "chkautorizado");
    auto* chkcancelado = core::nomeado(new QCheckBox(QStringLiteral("Cancelado")), "chkcancelado");
    auto* chktodos = core::nomeado(new QCheckBox(QStringLiteral("Todos")), "chktodos");
    auto* CMDLIMPARPESQ = core::nomeado(new QPushButton(QStringLiteral("LIMPAR")), "CMDLIMPARPESQ");
    // An auto-default button in a dialog can be pressed by Enter, a key the filter boxes use to
    // move on or search.
    CMDLIMPARPESQ->setAutoDefault(false);
    auto* TXTCUPOMPES = core::nomeado(new QLineEdit, "TXTCUPOMPES");
    auto* lblinfo1 = core::nomeado(new QLabel, "lblinfo1");
    auto* lblinfo2 = core::nomeado(new QLabel, "lblinfo2");
    auto* cmdimport = core::nomeado(new QPushButton(QStringLiteral("IMPORTAÇÃO DE NOTAS")), "cmdimport");
    cmdimport->setAutoDefault(false);
    if (g) {
        // The new rows start below what the frame already holds. The count is taken once, before
        // the first addWidget, because the layout grows as widgets are added.
        const int base = g->rowCount();
        g->addWidget(core::ComLegenda(QStringLiteral("Dt. Inicio"), mskdtini), base, 0);
        g->addWidget(core::ComLegenda(QStringLiteral("Dt. Fim"), MSKDTFIM), base, 1);
        g->addWidget(core::ComLegenda(QStringLiteral("Natureza"), txtnatuoperpesq), base + 1, 0, 1, 2);
        g->addWidget(chkautorizado, base + 2, 0);
        g->addWidget(chkcancelado, base + 2, 1);
        g->addWidget(chktodos, base + 3, 0);
        g->addWidget(CMDLIMPARPESQ, base + 3, 1);
        g->addWidget(core::ComLegenda(QStringLiteral("Cupom"), TXTCUPOMPES), base + 4, 0);
        g->addWidget(lblinfo1, base + 4, 1);
        g->addWidget(lblinfo2, base + 5, 0, 1, 2);
        g->addWidget(cmdimport, 2, 2);   // beside the other imports of the frame
    }
    // c is captured by value, so each connection keeps its own box after the loop variable is
    // gone.
    for (QCheckBox* c : {chkautorizado, chkcancelado, chktodos})
        QObject::connect(c, &QCheckBox::toggled, &form, [&form, c] { marcaSoUmaNotaFisc(form, c); });
    QObject::connect(CMDLIMPARPESQ, &QPushButton::clicked, &form, [&form] { nfe_legacy::entry::ladoTransmissaoNotaFisc().CMDLIMPARPESQ_Click(form); });
    // The result is taken before the box is cleared. Clearing fires this slot again with an empty
    // text; the outer run writes its labels afterwards, so the messages of the text that was
    // searched are the ones that remain.
    QObject::connect(TXTCUPOMPES, &QLineEdit::textChanged, &form, [TXTCUPOMPES, lblinfo1, lblinfo2] {
        const nfe::transmission::ResultadoCupom r = nfe::transmission::PesquisaCupom(TXTCUPOMPES->text());
        if (r.limpaCaixa && !TXTCUPOMPES->text().isEmpty())
            TXTCUPOMPES->clear();
        lblinfo1->setText(r.info1);
        lblinfo2->setText(r.info2);
    });
    QObject::connect(cmdimport, &QPushButton::clicked, &form, [&form] { ImportaNotasTxt(form); });
    auto* eventos = new EventosLadoNotaFisc(form);
    // A box added to this list also needs its branch in EventosLadoNotaFisc::eventFilter, or its
    // events pass through unchanged.
    for (QWidget* w : std::initializer_list<QWidget*> {form.MSKDTINICIO, form.MSKDTFINAL, form.txtcodclipesq, mskdtini,
                                                       MSKDTFIM, txtnatuoperpesq})
        w->installEventFilter(eventos);

    InstalaAcaoNotasMes(form);
    MontaBotoesDanfeEtiquetas(form);

    ConfiguraGradeNotasNaoTransmitidas(form);
    ConfiguraGradeNotasTransmitidas(form);
    ConfiguraGradeNotasEmDigitacao(form);
    ConfiguraGradeNotasExportadas(form);
    // The marks, the action buttons and the generation run of tab 2.
    new AcoesNotaFisc(form);
    // The DANFE print and the XML/PDF export of the transmitted notes.
    LigaImpressaoExportacaoNotaFisc(form);
}

void LadoTransmissaoLegado::ConfiguraGradeNotasNaoTransmitidas(FrmNotaFisc& form)
{
    montaGradeLadoNotaFisc(form.gridNotas, COLUNAS_NAO_TRANSMITIDAS);
}

void LadoTransmissaoLegado::ConfiguraGradeNotasTransmitidas(FrmNotaFisc& form)
{
    montaGradeLadoNotaFisc(form.gridtransmitidas, COLUNAS_TRANSMITIDAS);
}

void LadoTransmissaoLegado::ConfiguraGradeNotasEmDigitacao(FrmNotaFisc& form)
{
    montaGradeLadoNotaFisc(form.GRIDNOTAMANUTENCAO, COLUNAS_EM_DIGITACAO);
}

void LadoTransmissaoLegado::ConfiguraGradeNotasExportadas(FrmNotaFisc& form)
{
    montaGradeLadoNotaFisc(form.gridexportados, COLUNAS_EM_DIGITACAO);
}

void LadoTransmissaoLegado::HabilitaAcoesPorSituacao(FrmNotaFisc& form) { AcoesNotaFisc::HabilitaAcoesPorSituacao(form); }

// cnpj only tells whether there is an emitter to list; the query itself goes by codigoEmitente().
// When it is empty the grid keeps just its header and blank row, and the return comes before
// redrawing is switched off.
void LadoTransmissaoLegado::ListaNotasNaoTransmitidas(FrmNotaFisc& form, const QString& cnpj)
{
    ConfiguraGradeNotasNaoTransmitidas(form);
    if (cnpj.isEmpty())
        return;
    core::Grade* g = form.gridNotas;
    g->setRedraw(false);
    poeNotasLadoNotaFisc(g, NotasNaoTransmitidasNotaFisc(form.codigoEmitente()), [](const NotaListada& n) {
        return QStringList {n.selecao, n.codigo, n.destinatario, n.descricao, n.total, n.emissao};
    });
    g->setRedraw(true);
}

// Rebuilds two grids together. Redrawing is switched back on outside the cnpj test, so an empty
// cnpj leaves both grids emptied but still drawing.
void LadoTransmissaoLegado::ListaNotasEmDigitacao(FrmNotaFisc& form, const QString& cnpj)
{
    form.GRIDNOTAMANUTENCAO->setRedraw(false);
    form.gridexportados->setRedraw(false);
    ConfiguraGradeNotasEmDigitacao(form);
    ConfiguraGradeNotasExportadas(form);
    if (!cnpj.isEmpty()) {
        const QString emitente = form.codigoEmitente();
        const auto cinco = [](const NotaListada& n) {
            return QStringList {n.codigo, n.destinatario, n.descricao, n.total, n.emissao};
        };
        poeNotasLadoNotaFisc(form.GRIDNOTAMANUTENCAO, NotasEmDigitacaoNotaFisc(emitente), cinco);
        poeNotasLadoNotaFisc(form.gridexportados, NotasExportadasNotaFisc(emitente, platform::agora().date()), cinco,
                             [](const NotaListada& n) { return CorSituacaoNaMontagem(n.situacao); });
    }
    form.GRIDNOTAMANUTENCAO->setRedraw(true);
    form.gridexportados->setRedraw(true);
}

void LadoTransmissaoLegado::ListaNotasTransmitidas(FrmNotaFisc& form, const QString& cnpj)
{
    ConfiguraGradeNotasTransmitidas(form);
    if (cnpj.isEmpty())
        return;
    FiltroTransmitidasNotaFisc filtro;
    if (!form.txtrazconsulta->text().isEmpty())
        filtro.cliente = form.txtcodclipesq->text();
    // The period counts only when both dates are present; NotasTransmitidasNotaFisc ignores one
    // that stands alone.
    filtro.inicio = core::LeData(form.MSKDTINICIO->text());
    filtro.fim = core::LeData(form.MSKDTFINAL->text());
    core::Grade* g = form.gridtransmitidas;
    g->setRedraw(false);
    PoeNotasTransmitidas(g, NotasTransmitidasNotaFisc(form.codigoEmitente(), filtro));
    // The rebuilt rows carry no marks, so the action buttons are worked out again after the rows
    // are in place.
    HabilitaAcoesPorSituacao(form);
    g->setRedraw(true);
}

void LadoTransmissaoLegado::PoeNotasTransmitidas(core::Grade* g, const QVector<NotaListada>& notas)
{
    poeNotasLadoNotaFisc(
        g, notas,
        [](const NotaListada& n) {
            // The SELEC cell starts empty and n.selecao is not used, so marks in this grid are
            // lost whenever the list is rebuilt.
            return QStringList {QString(), n.codigo, n.destinatario, n.descricao, n.total, n.emissao, n.situacao,
                                n.cce,     n.impressa, n.enviada};
        },
        [](const NotaListada& n) { return CorSituacaoNaMontagem(n.situacao); });
}

// Recolours the rows in place, without a query, from the situation text already in each one. The
// loop stops before Rows() - 1 because the last row is the blank one: with five rows it paints 1
// to 3.
void LadoTransmissaoLegado::PintaNotasTransmitidas(FrmNotaFisc& form)
{
    core::Grade* g = form.gridtransmitidas;
    for (int linha = 1; linha < g->Rows() - 1; ++linha)
        core::PintaLinhaGrid(g, linha, CorSituacaoNaPintura(core::CelulaPorTitulo(g, linha, QStringLiteral("SITUAÇÃO"))));
}

// Resets the filter boxes but does not rebuild the list; the rows shown stay until the next
// search.
void LadoTransmissaoLegado::CMDLIMPARPESQ_Click(FrmNotaFisc& form)
{
    form.txtcodclipesq->clear();
    form.lblrazaocli->clear();
    if (auto* n = achaLadoNotaFisc<QLineEdit>(form, "txtnatuoperpesq"))
        n->clear();
    for (const char* nome : {"mskdtini", "MSKDTFIM"})
        if (auto* m = achaLadoNotaFisc<core::MascaraEdit>(form, nome))
            core::ReiniciaMascara(m, MASCARA_DATA_LADO_NOTAFISC);
    if (form.txtcodclipesq->isVisible())
        form.txtcodclipesq->setFocus();
    form.lblProdPesq->clear();
    // If Autorizado is already checked, setChecked emits no signal, so the direct call is what
    // makes sure the other two boxes are off.
    if (auto* c = achaLadoNotaFisc<QCheckBox>(form, "chkautorizado")) {
        c->setChecked(true);
        marcaSoUmaNotaFisc(form, c);
    }
}

// Ends in one of three ways: an empty code clears the name, a known code shows it, and an unknown
// or non-numeric one such as "12a" clears both code and name.
void LadoTransmissaoLegado::txtcodclipesq_Enter(FrmNotaFisc& form)
{
    const QString codigo = form.txtcodclipesq->text();
    if (codigo.isEmpty()) {
        form.lblrazaocli->clear();
        return;
    }
    // The optional itself is tested, not its text, so a customer whose CLIRAZ is empty still
    // counts as found and keeps its code.
    if (const std::optional<QString> razao = RazaoDoCliente(codigo)) {
        form.lblrazaocli->setText(*razao);
        return;
    }
    form.txtcodclipesq->clear();
    form.lblrazaocli->clear();
}

void LadoTransmissaoLegado::MSKDTFINAL_Enter(FrmNotaFisc& form) { ListaNotasTransmitidas(form, form.cnpjEmitente()); }

} // namespace nfe_legacy::transmission

/*
 * Maintains the rows of REGRAS_CST, each of which pairs the CST of a note with the CST used for
 * the sale, with or without a firm. The constructor builds the widgets, and carrega() has to run
 * afterwards to fill the combos and list the rules. Adding and deleting both write to the table
 * and then reload the grid from it, so the grid's cells are also the source of the values that
 * identify a rule to delete. An event filter in front of the combos and the grid restricts typing
 * and turns a double click on a row into a deletion.
 */
#include "frmregracst.h"

#include "regrasconversao.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "shell/direitos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace taxation {
namespace {

using core::nomeado;

core::Conexao& cxRegracst() { return core::CONEXAO_GERAL(); }

const QString TABELA_REGRACST = QStringLiteral("REGRAS_CST");

QString tituloRegracst() { return QStringLiteral("Atenção"); }

// Feeds both combos in this order, so a rule may lead from a two-digit code to a three-digit one
// or the reverse, for example 101 to 00.
const QStringList& codigos()
{
    static const QStringList c {QStringLiteral("00"),  QStringLiteral("10"),  QStringLiteral("20"),
                                QStringLiteral("30"),  QStringLiteral("40"),  QStringLiteral("41"),
                                QStringLiteral("50"),  QStringLiteral("51"),  QStringLiteral("60"),
                                QStringLiteral("70"),  QStringLiteral("90"),  QStringLiteral("101"),
                                QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("201"),
                                QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("300"),
                                QStringLiteral("400"), QStringLiteral("500"), QStringLiteral("900")};
    return c;
}

// A combo whose value is chosen from its list: typing is dropped, Backspace works.
QComboBox* comboDeLista(const char* nome)
{
    auto* c = nomeado(new QComboBox, nome);
    // Being editable gives the combo the inner line edit that the constructor puts its event
    // filter on, and NoInsert keeps text in that edit from becoming a new list entry.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo gets a completer by default, which would propose entries by itself.
    c->setCompleter(nullptr);
    return c;
}

} // namespace

FrmRegraCst::FrmRegraCst(QWidget* parent)
    : FormularioProtegido(parent)
    , m_cmbCst(comboDeLista("cmbCst"))
    , m_CMBCSTNEW(comboDeLista("CMBCSTNEW"))
    , m_cmbEmpresa(comboDeLista("cmbEmpresa"))
    , m_cmbAliquota(nomeado(new QComboBox, "cmbAliquota"))
    , m_cmdAdd(nomeado(new QPushButton(QStringLiteral("Add")), "cmdAdd"))
    , m_GRID(nomeado(new core::Grade, "GRID"))
{
    setObjectName(QStringLiteral("frmRegraCst"));
    setWindowTitle(QStringLiteral("Regra de Conversão de CST"));

    // The rate goes with a rule but is not edited here.
    auto* lblAliquota = new QLabel(QStringLiteral("ALIQUOTA"));
    m_cmbAliquota->setVisible(false);
    m_cmbAliquota->setEnabled(false);
    lblAliquota->setVisible(false);

    auto* campos = new QHBoxLayout;
    const auto coluna = [&](const QString& rotulo, QWidget* w) {
        auto* l = new QVBoxLayout;
        l->addWidget(new QLabel(rotulo));
        l->addWidget(w);
        campos->addLayout(l);
    };
    coluna(QStringLiteral("CST Nota"), m_cmbCst);
    coluna(QStringLiteral("CST Venda"), m_CMBCSTNEW);
    coluna(QStringLiteral("Empresa"), m_cmbEmpresa);
    campos->addWidget(lblAliquota);
    campos->addWidget(m_cmbAliquota);
    // In a dialog, an auto-default button can be pressed by an Enter typed in another field, which
    // here would insert a rule too early.
    m_cmdAdd->setAutoDefault(false);
    campos->addWidget(m_cmdAdd, 0, Qt::AlignBottom);
    m_cmbEmpresa->setMinimumWidth(280);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(nomeado(new QLabel(QStringLiteral("Esc-Sair")), "Label2"));
    rodape->addStretch();
    rodape->addWidget(nomeado(new QLabel(QStringLiteral("Esc-Sair")), "Label5"));

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addWidget(m_GRID);
    raiz->addLayout(rodape);
    setTabOrder(m_cmbCst, m_CMBCSTNEW);
    setTabOrder(m_CMBCSTNEW, m_cmbEmpresa);
    setTabOrder(m_cmbEmpresa, m_cmdAdd);

    core::ComportamentoCampo::Opcoes opcoes;
    opcoes.enterAvanca = false;   // Enter is handled here
    for (QComboBox* c : {m_cmbCst, m_CMBCSTNEW, m_cmbEmpresa}) {
        core::ComportamentoCampo::aplica(c, opcoes);
        // A key may arrive at the combo or at its inner line edit, so both are watched.
        c->lineEdit()->installEventFilter(this);
        c->installEventFilter(this);
    }
    // A scrolling view receives its mouse events on the viewport, so a filter on the grid itself
    // would miss the double click.
    m_GRID->viewport()->installEventFilter(this);
    connect(m_cmdAdd, &QPushButton::clicked, this, &FrmRegraCst::cmdAdd_Click);

    protege(m_cmdAdd, QStringLiteral("CAPTION"));
    montaGrade();
}

// The constructor calls none of these loaders: until this runs, the grid lists no rules and the
// CST combos have no codes.
void FrmRegraCst::carrega()
{
    shell::AplicaPermissaoControle(m_GRID, this);
    CarregaEmpresas();
    CarregaCodigos();
    ListaRegras();
}

void FrmRegraCst::CarregaCodigos()
{
    for (QComboBox* c : {m_cmbCst, m_CMBCSTNEW}) {
        c->clear();
        c->addItems(codigos());
        // Qt selects the first entry when items are added to an empty combo. Left that way, "00"
        // would pass in cmdAdd_Click as a code the operator had chosen.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

void FrmRegraCst::CarregaEmpresas() { PreencheEmpresas(m_cmbEmpresa); }

void FrmRegraCst::montaGrade()
{
    // These calls name no grid; MontaCabecalhoGrid receives it last, so the sequence must stay
    // together. The order also fixes the column numbers: ListaRegras fills and GRID_DblClick reads
    // 0, 1 and 2 as CST, CSTNEW and firm.
    core::DefineColunaGrid(QStringLiteral("CST Nota"), 1800, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("CST Venda"), 1800, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Empresa"), 5945, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GRID, QStringLiteral("TAHOMA"), 12);
}

// The CST is sorted as a number because as text "101" would come before "20". Rows 101, 20 and 00
// are read in that order and end up as 00, 20, 101. Rules with the same CST are likewise shown in
// the reverse of their ALIQUOTA order.
void FrmRegraCst::ListaRegras()
{
    montaGrade();
    const QMap<QString, QString> nomes = NomesDasEmpresas();
    // Read by descending CST, each row put first: the grid shows them ascending.
    for (core::Registros r = cxRegracst().consulta(QStringLiteral(
             "SELECT CST, CSTNEW, EMPRESA FROM REGRAS_CST ORDER BY CAST(CST AS DECIMAL(20,4)) DESC, ALIQUOTA"));
         !r.eof(); r.proximo()) {
        const QString empresa = r.texto(2);
        // A code with no known name still gets the separator, so firm 3 would show as "3 - "; a
        // rule without a firm leaves the cell empty.
        const QString celula = empresa.isEmpty() ? QString() : empresa + QStringLiteral(" - ") + nomes.value(empresa);
        m_GRID->adicionaCelulas({r.texto(0), r.texto(1), celula}, 1);
    }
}

void FrmRegraCst::limpaCombos()
{
    for (QComboBox* c : {m_cmbCst, m_CMBCSTNEW, m_cmbEmpresa}) {
        c->setCurrentIndex(-1);
        // When the index is already -1, setting it again changes nothing, so leftover text has to
        // be cleared separately.
        c->setEditText(QString());
    }
    m_cmbCst->setFocus();
}

void FrmRegraCst::cmdAdd_Click()
{
    // Looked up as stored: the statement builder drops quotes from what it writes.
    const auto valor = [](const QComboBox* c) {
        // Quotes go before the trim, so text made only of quotes and blanks counts as empty.
        return c->currentText().remove(u'\'').remove(u'"').trimmed();
    };
    const QString cst = valor(m_cmbCst);
    const QString cstNovo = valor(m_CMBCSTNEW);
    if (cst.isEmpty()) {
        platform::aviso(this, QStringLiteral("CST da nota não selecionado, verifique"), platform::Icon::Critical,
                        tituloRegracst());
        m_cmbCst->setFocus();
        return;
    }
    if (cstNovo.isEmpty()) {
        platform::aviso(this, QStringLiteral("CST de venda não selecionado, verifique"), platform::Icon::Critical,
                        tituloRegracst());
        m_CMBCSTNEW->setFocus();
        return;
    }
    // Stays empty when no firm was picked, and the rule is then looked up and stored with that
    // empty value. Text that is present but yields no firm code stops the insert.
    QString empresa;
    if (!valor(m_cmbEmpresa).isEmpty()) {
        bool ok = false;
        empresa = CodigoDaEmpresa(m_cmbEmpresa->currentText(), &ok);
        if (!ok) {
            platform::aviso(this, MensagemEmpresaInvalida(), platform::Icon::Critical, tituloRegracst());
            m_cmbEmpresa->setFocus();
            return;
        }
    }
    const QString condicao = QStringLiteral("CST = ? AND CSTNEW = ? AND EMPRESA = ?");
    bool jaInserida = false;
    // The return inside the lambda leaves only the lambda, so gravou can be true with nothing
    // inserted; jaInserida tells the two outcomes apart.
    const bool gravou = core::ExecutaGravacao(this, [&] {
        if (core::ExisteRegistro(TABELA_REGRACST, condicao, {cst, cstNovo, empresa})) {
            jaInserida = true;
            return;
        }
        // ExecutaInsert is given only the table name and takes its columns from the calls before
        // it, so the list must be emptied first or values of an earlier statement could join this
        // one.
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("CST"), cst, QStringLiteral("CST Nota"));
        core::AdicionaCampoValor(QStringLiteral("CSTNEW"), cstNovo, QStringLiteral("CST Venda"));
        core::AdicionaCampoValor(QStringLiteral("EMPRESA"), empresa, QStringLiteral("Empresa"));
        try {
            core::ExecutaInsert(TABELA_REGRACST);
        } catch (const core::ErroBanco& e) {
            // Added by another workstation between the check and the insert.
            if (!chaveDuplicada(e))
                throw;
            jaInserida = true;
        }
    });
    if (gravou) {
        if (jaInserida) {
            platform::aviso(this, QStringLiteral("Regra já inserida"), platform::Icon::Information, tituloRegracst());
        } else {
            ListaRegras();
            platform::aviso(this, QStringLiteral("Regra inserida com sucesso"), platform::Icon::Information,
                            tituloRegracst());
        }
    }
    // Reached after success, a duplicate or a failed write alike; only the input checks above
    // return early and keep what was chosen.
    limpaCombos();
}

void FrmRegraCst::GRID_DblClick()
{
    const int linha = m_GRID->Row();
    // Row 0 is the header and the last row is not treated as a rule. With Rows() at 5, rows 1 to 3
    // can be deleted; with 2 or fewer there is nothing to delete.
    if (m_GRID->Rows() <= 2 || linha < 1 || linha >= m_GRID->Rows() - 1)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja excluir essa regra ?"), tituloRegracst()))
        return;
    const QString cst = m_GRID->TextMatrix(linha, 0);
    const QString cstNovo = m_GRID->TextMatrix(linha, 1);
    const QString celula = m_GRID->TextMatrix(linha, 2);
    // Splits at the first separator, so a firm name that contains one does no harm: "12 - LOJA -
    // CENTRO" gives 12. An empty cell gives an empty firm, matching a rule stored without one.
    const int separador = celula.indexOf(QStringLiteral(" - "));
    const QString empresa = (separador < 0 ? celula : celula.left(separador)).trimmed();
    if (!core::ExecutaGravacao(this, [&] {
            // The condition ignores ALIQUOTA, so rules that differ only in that column are deleted
            // together.
            core::ExecutaDelete(TABELA_REGRACST, QStringLiteral("CST = ? AND CSTNEW = ? AND EMPRESA = ?"),
                                {cst, cstNovo, empresa});
        }))
        return;
    platform::aviso(this, QStringLiteral("Regra excluida com sucesso"), platform::Icon::Information, tituloRegracst());
    ListaRegras();
}

// Returning true swallows the event. For the combos, Enter moves the focus on and printable
// characters are dropped, while Backspace goes straight to the widget and other keys, such as the
// arrows, pass to the base class.
bool FrmRegraCst::eventFilter(QObject* obj, QEvent* ev)
{
    for (QComboBox* c : {m_cmbCst, m_CMBCSTNEW, m_cmbEmpresa}) {
        if (obj != c->lineEdit() && obj != c)
            continue;
        if (ev->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                focusNextChild();
                return true;
            }
            if (k->key() == Qt::Key_Backspace)
                return false;
            // Codes and firms are chosen from the lists.
            if (!k->text().isEmpty() && k->text().at(0).isPrint())
                return true;
        }
        return FormularioProtegido::eventFilter(obj, ev);
    }
    if (obj == m_GRID->viewport() && ev->type() == QEvent::MouseButtonDblClick) {
        // A grid the operator may not use still passes its mouse events to
        // this filter: they delete nothing.
        const int linha = m_GRID->isEnabled() ? m_GRID->LinhaDoClique(ev) : -1;
        if (linha < 0)
            return true;
        // GRID_DblClick takes its row from Row(), so the clicked row must be made current first.
        m_GRID->setRow(linha);
        GRID_DblClick();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void FrmRegraCst::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace taxation

/*
 * Maintains the CENTRO_CUSTO rows and prints their paid totals. A code typed, double-clicked in
 * the grid or found with F1 ends in TXTCODIGO_LostFocus, which loads the row and keeps its code
 * and values; CMDSALVAR_Click compares that kept code with the box to choose between update and
 * insert. Deleting sets CCUSTO_STATUS to 'N', and loading such a code offers to bring it back. The
 * writes share one column list inside core, so it is emptied before it is filled. The report path
 * stands apart: one query, then handlers that format and total its rows.
 */
#include "frmcadcentrocusto.h"

#include "novocodigo.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "widgets/grade.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "core/construtor.h"
#include "platform/relogio.h"
#include "platform/interaction.h"
#include "reports/engine/formato.h"
#include "schema/larguras.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace registers {
namespace {

using core::nomeado;

core::Conexao& cxCadcentrocusto() { return core::CONEXAO_GERAL(); }

const QString TABELA_CADCENTROCUSTO = QStringLiteral("CENTRO_CUSTO");
const QString COLUNA_CODIGO = QStringLiteral("CCUSTO_COD");

QString tituloCadcentrocusto() { return QStringLiteral("Atenção"); }

// The columns an edit compares with the loaded row. TXTCODIGO_LostFocus hands them to
// core::ValoresDaLinha, so its SELECT has to return both; a column added to the save belongs here
// and in that SELECT too.
const QStringList& colunasGravadasCadcentrocusto()
{
    static const QStringList c {QStringLiteral("CCUSTO_DSC"), QStringLiteral("CCUSTO_STATUS")};
    return c;
}

// The money of one paid row, each part read as an exact decimal (a part the
// row lacks counts as zero), summed per centre.
QString somaPagos(const QString& tabela, const QString& prefixo)
{
    // IFNULL is applied to each part because one NULL operand makes the whole VARPAC - DESCONTO +
    // ACRESC NULL, and SUM then skips the row. With 100.000, NULL and 5.500 the row adds 105.500.
    const auto parte = [&](const char* coluna) {
        return QStringLiteral("CAST(IFNULL(%1%2, 0) AS DECIMAL(22,3))").arg(prefixo, QString::fromLatin1(coluna));
    };
    // The prefix is pasted into the column names, so COR_ reads COR_CCUSTO, COR_STATUS and
    // COR_VARPAC. Prefix and table enter the SQL as plain text and cannot be bound, so they must
    // stay constants, as in ConsultaCentroCusto.
    return QStringLiteral("SELECT %1CCUSTO AS CENTRO, SUM(%2 - %3 + %4) AS VALOR FROM %5 "
                          "WHERE %1STATUS = 'S' GROUP BY %1CCUSTO")
        .arg(prefixo, parte("VARPAC"), parte("DESCONTO"), parte("ACRESC"), tabela);
}

// A sum the row set holds as a number; "0,00" is what the report prints for one it lacks.
std::optional<core::Decimal> quantiaCadcentrocusto(const QVariant& v)
{
    // An empty result keeps a centre without paid rows apart from one whose sum is zero; the
    // report handlers print SEM_VALOR only for the first.
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.typeId() == QMetaType::QString)
        return core::LeNumeroTelaOuSql(v.toString());
    return core::NumeroDoValor(v);
}

const QString SEM_VALOR = QStringLiteral("0,00");

} // namespace

core::Registros ConsultaCentroCusto()
{
    // The INNER JOIN drops centres whose customer code is blank or matches no customer. Each
    // payment table is summed per centre in its own subquery before it is joined: joined row by
    // row, two receivables and three payables of one centre would pair into six rows and multiply
    // both sums.
    return cxCadcentrocusto().consulta(
        QStringLiteral("SELECT C.CCUSTO_COD, C.CCUSTO_DSC, C.CCUSTO_CLI, CL.CLINOM, C.CCUSTO_VAL, "
                       "R.VALOR AS ENTRADA, P.VALOR AS SAIDA FROM CENTRO_CUSTO C "
                       "INNER JOIN CLIENTES CL ON CL.CLICOD = C.CCUSTO_CLI AND TRIM(C.CCUSTO_CLI) <> '' "
                       "LEFT JOIN (")
        + somaPagos(QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_"))
        + QStringLiteral(") R ON R.CENTRO = C.CCUSTO_COD LEFT JOIN (")
        + somaPagos(QStringLiteral("CONTAS"), QStringLiteral("CON_"))
        + QStringLiteral(") P ON P.CENTRO = C.CCUSTO_COD WHERE C.CCUSTO_STATUS = 'S' "
                         "ORDER BY C.CCUSTO_DSC, C.CCUSTO_COD"));
}

reports::Relatorio RelatorioCentroCusto(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActvCentroCusto"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    const reports::Formato tres(QStringLiteral("#,##0.000"));
    // Runs once per printed row. A missing side is replaced twice, by SEM_VALOR in its own field
    // and by a default Decimal in the subtraction, so the balance is printed even when the centre
    // has only receipts or only payments.
    r.aoFormatar(QStringLiteral("detalhe"), [tres](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
        const auto entrada = quantiaCadcentrocusto(f.campo(QStringLiteral("ENTRADA")));
        const auto saida = quantiaCadcentrocusto(f.campo(QStringLiteral("SAIDA")));
        if (!entrada)
            f.elemento(QStringLiteral("fldEntrada")).texto = SEM_VALOR;
        if (!saida)
            f.elemento(QStringLiteral("fldSaida")).texto = SEM_VALOR;
        f.elemento(QStringLiteral("fldTotal")).texto =
            tres.aplica(entrada.value_or(core::Decimal()) - saida.value_or(core::Decimal()));
    });
    // The totals come from walking the report's row set again, not from adding up in the detail
    // handler, so they do not depend on how often or in what order the detail rows are formatted.
    r.aoFormatar(QStringLiteral("rodapeRelatorio"), [tres](reports::Formatacao& f) {
        const core::Registros& rs = f.registro();
        const int iEntrada = rs.indiceColuna(QStringLiteral("ENTRADA"));
        const int iSaida = rs.indiceColuna(QStringLiteral("SAIDA"));
        std::optional<core::Decimal> entrada, saida;
        // The total stays empty until a first value turns up. A column without a single sum
        // therefore prints SEM_VALOR, while one holding 10 and -10 prints a formatted zero.
        const auto soma = [](std::optional<core::Decimal>& total, const QVariant& v) {
            if (const auto q = quantiaCadcentrocusto(v))
                total = total.value_or(core::Decimal()) + *q;
        };
        for (const auto& linha : rs.linhas()) {
            soma(entrada, linha.value(iEntrada));
            soma(saida, linha.value(iSaida));
        }
        f.elemento(QStringLiteral("fldTotalEntrada")).texto = entrada ? tres.aplica(*entrada) : SEM_VALOR;
        f.elemento(QStringLiteral("fldTotalSaida")).texto = saida ? tres.aplica(*saida) : SEM_VALOR;
        f.elemento(QStringLiteral("fldTotalGeral")).texto =
            tres.aplica(entrada.value_or(core::Decimal()) - saida.value_or(core::Decimal()));
    });
    return r;
}

core::EscolheCodigo CodigoNovoCentro(const QString& digitado)
{
    // Trimmed once here and captured by value below, because the returned function is called after
    // this one has ended.
    const QString codigo = digitado.trimmed();
    const core::EscolheCodigo numerico = MantemCodigoDigitado(codigo, TABELA_CADCENTROCUSTO, COLUNA_CODIGO);
    return [=](core::Conexao& c, bool leituraAtual) -> QString {
        if (!codigo.isEmpty()) {
            // With leituraAtual the lookup is a locking read: FOR UPDATE sees the latest committed
            // row instead of an older snapshot and holds it, so a code another workstation has
            // just stored counts as taken.
            const QString sql = QStringLiteral("SELECT CCUSTO_COD FROM CENTRO_CUSTO WHERE CCUSTO_COD = ?")
                + (leituraAtual ? QStringLiteral(" FOR UPDATE") : QString());
            if (c.consulta(sql, {codigo}).eof())
                return codigo;
        }
        // Reached with an empty code or one a row already holds; the choice is then left to the
        // function MantemCodigoDigitado built for the same table and column.
        return numerico(c, leituraAtual);
    };
}

frmCadCentroCusto::frmCadCentroCusto(QWidget* parent)
    : FormularioProtegido(parent)
    , m_TXTCODIGO(nomeado(new QLineEdit, "TXTCODIGO"))
    , m_txtDescricao(nomeado(new QLineEdit, "txtDescricao"))
    , m_TXTVALOR(nomeado(new QLineEdit(QStringLiteral("0,00")), "TXTVALOR"))
    , m_GRID(nomeado(new core::Grade, "GRID"))
    , m_CMDNOVO(nomeado(new QPushButton(QStringLiteral("Novo")), "CMDNOVO"))
    , m_CMDSALVAR(nomeado(new QPushButton(QStringLiteral("Salvar")), "CMDSALVAR"))
    , m_CMDEXCLUIR(nomeado(new QPushButton(QStringLiteral("Excluir")), "CMDEXCLUIR"))
    , m_cmdrelatorio(nomeado(new QPushButton(QStringLiteral("Relatorio")), "cmdrelatorio"))
    , m_cmdsair(nomeado(new QPushButton(QStringLiteral("Sair")), "cmdsair"))
{
    setObjectName(QStringLiteral("frmCadCentroCusto"));
    setWindowTitle(QStringLiteral("Cadastro de Centro de Custo"));
    m_txtDescricao->setToolTip(QStringLiteral("F1 - Pesquisa Centro de Custo"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Código"), m_TXTCODIGO);
    campos->addRow(QStringLiteral("Descrição"), m_txtDescricao);
    campos->addRow(QStringLiteral("Valor"), m_TXTVALOR);
    // Value labels the form keeps without filling them.
    auto* valores = new QGridLayout;
    const char16_t* const rotulos[] = {u"Entrada", u"Saida", u"Saldo", u"Ent. Pendente", u"Said. Pendente",
                                       u"Saldo Pendente"};
    // Six labels in rows of three: i = 4, "Said. Pendente", goes to row 1, column 1.
    for (int i = 0; i < 6; ++i)
        valores->addWidget(new QLabel(QString::fromUtf16(rotulos[i])), i / 3, i % 3);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_CMDNOVO, m_CMDSALVAR, m_CMDEXCLUIR, m_cmdrelatorio, m_cmdsair}) {
        // An auto-default button in a dialog can be pressed by Enter typed in another field; here
        // Enter belongs to the fields.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* cabecalhoGrade = new QHBoxLayout;
    cabecalhoGrade->addWidget(new QLabel(QStringLiteral("Centros de Custo:")));
    cabecalhoGrade->addStretch();
    cabecalhoGrade->addWidget(new QLabel(QStringLiteral("Duplo Clique p/ Editar")));
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(valores);
    raiz->addLayout(cabecalhoGrade);
    raiz->addWidget(m_GRID);
    raiz->addLayout(botoes);
    setTabOrder(m_TXTCODIGO, m_txtDescricao);
    setTabOrder(m_txtDescricao, m_TXTVALOR);
    setTabOrder(m_TXTVALOR, m_CMDSALVAR);

    using core::ComportamentoCampo;
    ComportamentoCampo::aplica(m_TXTCODIGO);
    ComportamentoCampo::Opcoes semSelecao;
    semSelecao.selecionaTexto = false;
    ComportamentoCampo::aplica(m_txtDescricao, semSelecao);
    // Enter in m_TXTVALOR is handled by eventFilter, which moves to Salvar, so the common step to
    // the next field is switched off for it.
    ComportamentoCampo::Opcoes semEnter;
    semEnter.enterAvanca = false;
    ComportamentoCampo::aplica(m_TXTVALOR, semEnter);
    // Installed after ComportamentoCampo::aplica on purpose of order: Qt calls the filter
    // installed last first.
    for (QWidget* c : std::initializer_list<QWidget*> {m_TXTCODIGO, m_TXTVALOR})
        c->installEventFilter(this);
    // Mouse events of a scroll area are delivered to its viewport, so a filter on the grid itself
    // would not see the double click.
    m_GRID->viewport()->installEventFilter(this);

    schema::LimitaLargura(m_TXTCODIGO, TABELA_CADCENTROCUSTO, COLUNA_CODIGO);
    schema::LimitaLargura(m_txtDescricao, TABELA_CADCENTROCUSTO, QStringLiteral("CCUSTO_DSC"));
    m_TXTVALOR->setMaxLength(30);

    connect(m_CMDNOVO, &QPushButton::clicked, this, &frmCadCentroCusto::CMDNOVO_Click);
    connect(m_CMDSALVAR, &QPushButton::clicked, this, &frmCadCentroCusto::CMDSALVAR_Click);
    connect(m_CMDEXCLUIR, &QPushButton::clicked, this, &frmCadCentroCusto::CMDEXCLUIR_Click);
    connect(m_cmdrelatorio, &QPushButton::clicked, this, &frmCadCentroCusto::cmdrelatorio_Click);
    connect(m_cmdsair, &QPushButton::clicked, this, &frmCadCentroCusto::cmdsair_Click);
}

void frmCadCentroCusto::carrega()
{
    m_TXTCODIGO->clear();
    m_txtDescricao->clear();
    esquece();
    m_TXTCODIGO->setText(core::ProximoCodigoLivre(TABELA_CADCENTROCUSTO, COLUNA_CODIGO));
    CARREGA_GRID();
}

// Ends the edit: with no loaded code, CMDSALVAR_Click inserts whatever the code box holds. Code
// and row values are dropped together, since the values mean nothing without the code they were
// read under.
void frmCadCentroCusto::esquece()
{
    m_codigoCarregado.clear();
    m_carregada = {};
}

// Rebuilds the header and refills the rows. NULL is tested apart in the query because
// CCUSTO_STATUS <> 'N' is not true for NULL, and centres without a status would vanish from the
// list.
void frmCadCentroCusto::CARREGA_GRID()
{
    // DefineColunaGrid is given no grid, so the definitions have to come before the
    // MontaCabecalhoGrid call that names the one they are for.
    core::DefineColunaGrid(QStringLiteral("Código"), 1200, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Descrição"), 6005, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GRID, QStringLiteral("TAHOMA"), 10);
    // Read descending, each inserted as the first data row: ascending on screen.
    for (core::Registros r = cxCadcentrocusto().consulta(QStringLiteral(
             "SELECT CCUSTO_COD, CCUSTO_DSC FROM CENTRO_CUSTO WHERE CCUSTO_STATUS IS NULL OR CCUSTO_STATUS <> 'N' "
             "ORDER BY CCUSTO_DSC DESC"));
         !r.eof(); r.proximo())
        m_GRID->adicionaCelulas({r.texto(0), r.texto(1)}, 1);
}

// Also the way out of a refused reactivation and the last step of a save. esquece() has to go with
// the new code, so that the proposal is not taken for the centre loaded before.
void frmCadCentroCusto::CMDNOVO_Click()
{
    m_TXTCODIGO->clear();
    m_txtDescricao->clear();
    esquece();
    m_TXTCODIGO->setText(core::ProximoCodigoLivre(TABELA_CADCENTROCUSTO, COLUNA_CODIGO));
    m_TXTCODIGO->setFocus();
}

// Loads the centre whose code is in the box. A code no row holds leaves m_codigoCarregado as it
// was, and the comparison in CMDSALVAR_Click settles it: with 5 loaded and 9 typed the save
// inserts, it does not change 5.
void frmCadCentroCusto::TXTCODIGO_LostFocus()
{
    const QString codigo = m_TXTCODIGO->text().trimmed();
    if (codigo.isEmpty())
        return;
    const QString sql = QStringLiteral("SELECT CCUSTO_DSC, CCUSTO_STATUS FROM CENTRO_CUSTO WHERE CCUSTO_COD = ?");
    core::Registros r = cxCadcentrocusto().consulta(sql, {codigo});
    if (r.eof())
        return;   // a new centre is being typed
    // A deleted centre is loaded only after being reactivated. Refusing goes to CMDNOVO_Click, so
    // its code does not stay in the box as if it could be edited.
    if (r.texto(1) == u"N") {
        if (!platform::perguntaSimNao(this, QStringLiteral("Registro excluido, deseja reativalo ?"), tituloCadcentrocusto()))
            return CMDNOVO_Click();
        if (!core::ExecutaGravacao(this, [&] {
                core::LimpaCamposValores();
                core::AdicionaCampoValor(QStringLiteral("CCUSTO_STATUS"), QStringLiteral("S"));
                core::ExecutaUpdate(TABELA_CADCENTROCUSTO, QStringLiteral("CCUSTO_COD = ?"), {codigo});
            }))
            return;
        CARREGA_GRID();
        // Read again because m_carregada must hold the status just written; the 'N' of the first
        // read would no longer match the row when the edit is checked.
        r = cxCadcentrocusto().consulta(sql, {codigo});
        if (r.eof())
            return;
    }
    m_txtDescricao->setText(r.texto(0));
    // Set once the row is in hand: from here on a save under this code is an update.
    m_codigoCarregado = codigo;
    m_carregada = core::ValoresDaLinha(r, colunasGravadasCadcentrocusto());
}

void frmCadCentroCusto::CMDSALVAR_Click()
{
    // Empties the box at fault and returns nothing, so the callers can warn and leave in one
    // return statement.
    const auto invalido = [this](QLineEdit* campo, const QString& texto) {
        platform::aviso(this, texto, platform::Icon::Critical, tituloCadcentrocusto());
        campo->clear();
        campo->setFocus();
    };
    // The builder deletes quote characters: the code is checked and chosen as it will be kept.
    const QString codigo = core::semAspas(m_TXTCODIGO->text()).trimmed();
    if (codigo.isEmpty())
        return invalido(m_TXTCODIGO, QStringLiteral("Código invalido, verifique"));
    if (m_txtDescricao->text().trimmed().isEmpty())
        return invalido(m_txtDescricao, QStringLiteral("Descrição invalida, verifique"));
    const QString descricao = m_txtDescricao->text();
    // Only the centre this form loaded is updated; a proposed or typed code
    // that another workstation used meanwhile becomes a new centre under the
    // next code, never an update of that one.
    const bool edicao = !m_codigoCarregado.isEmpty() && m_codigoCarregado == codigo;
    // Fills the shared column list for both paths. The code is a parameter because the insert may
    // be given another one than was typed, and the list is emptied first so that a further call
    // starts clean.
    const auto campos = [&](const QString& cod) {
        core::LimpaCamposValores();
        core::AdicionaCampoValor(COLUNA_CODIGO, cod, QStringLiteral("Código"));
        core::AdicionaCampoValor(QStringLiteral("CCUSTO_DSC"), descricao, QStringLiteral("Descrição"));
        core::AdicionaCampoValor(QStringLiteral("CCUSTO_STATUS"), QStringLiteral("S"));
    };
    QString gravado;
    const bool ok = core::ExecutaGravacao(this, [&] {
        if (edicao) {
            core::GravaEdicao(cxCadcentrocusto(), TABELA_CADCENTROCUSTO, m_carregada, QStringLiteral("CCUSTO_COD = ?"), {codigo}, [&] {
                campos(codigo);
                core::ExecutaUpdate(TABELA_CADCENTROCUSTO, QStringLiteral("CCUSTO_COD = ?"), {codigo});
            });
            gravado = codigo;
        } else {
            // Choosing the code and inserting the row share this transaction, so a row locked by
            // the chooser's FOR UPDATE read stays locked until the commit.
            core::Transacao t(cxCadcentrocusto());
            gravado = core::GravaComNovoCodigo(
                cxCadcentrocusto(), TABELA_CADCENTROCUSTO, COLUNA_CODIGO,
                [&](const QString& cod) {
                    campos(cod);
                    core::ExecutaInsert(TABELA_CADCENTROCUSTO);
                },
                CodigoNovoCentro(codigo));
            t.commit();
        }
    });
    if (!ok)
        return;   // what was typed stays
    // The two codes can differ only after an insert, since the edit path sets gravado to the typed
    // code.
    AvisaCodigoTrocado(this, codigo, gravado);
    m_TXTCODIGO->clear();
    m_txtDescricao->clear();
    CARREGA_GRID();
    CMDNOVO_Click();
}

// Marks the row of the code in the box as 'N' and keeps it in the table, which is why the same
// code can be offered again by TXTCODIGO_LostFocus.
void frmCadCentroCusto::CMDEXCLUIR_Click()
{
    const QString codigo = m_TXTCODIGO->text().trimmed();
    if (codigo.isEmpty()) {
        platform::aviso(this, QStringLiteral("Nenhum registro selecionado, verifique"), platform::Icon::Information,
                        tituloCadcentrocusto());
    } else if (platform::perguntaSimNao(this, QStringLiteral("Deseja realmente excluir esse registro ?"), tituloCadcentrocusto())) {
        const bool ok = core::ExecutaGravacao(this, [&] {
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("CCUSTO_STATUS"), QStringLiteral("N"));
            core::ExecutaUpdate(TABELA_CADCENTROCUSTO, QStringLiteral("CCUSTO_COD = ?"), {codigo});
        });
        if (ok) {
            m_TXTCODIGO->clear();
            m_txtDescricao->clear();
            // Without this, saving the same code again would still count as an edit of the centre
            // just removed.
            esquece();
            m_CMDNOVO->setFocus();
        }
    }
    // Runs on all paths, after a refusal or a failed write too, so the grid shows what the table
    // holds.
    CARREGA_GRID();
}

void frmCadCentroCusto::cmdrelatorio_Click()
{
    core::Registros linhas = ConsultaCentroCusto();
    if (linhas.vazio()) {
        platform::aviso(this, QStringLiteral("Nenhuma informação encontrada"), platform::Icon::Information, tituloCadcentrocusto());
        return;
    }
    // The rows are moved into the report here, so the test for an empty set has to come before and
    // linhas must not be read after.
    RelatorioCentroCusto(std::move(linhas)).visualiza(this);
}

void frmCadCentroCusto::cmdsair_Click() { close(); }

void frmCadCentroCusto::TXTVALOR_LostFocus()
{
    const QString valor = m_TXTVALOR->text().trimmed();
    // A text that ehNumero refuses is left as typed instead of being replaced.
    if (core::Decimal::ehNumero(valor))
        m_TXTVALOR->setText(core::FormataNumero(valor, 2));
}

void frmCadCentroCusto::GRID_DblClick()
{
    const int linha = m_GRID->Row();
    // Row 0 is the heading and the last row is refused as well: with Rows() at 5, rows 1 to 3 are
    // accepted.
    if (m_GRID->Rows() <= 2 || linha < 1 || linha >= m_GRID->Rows() - 1)
        return;
    m_TXTCODIGO->setText(core::CelulaPorTitulo(m_GRID, linha, QStringLiteral("Código")));
    // setText raises no focus event, so the load that leaving the field would bring is called by
    // hand.
    TXTCODIGO_LostFocus();
    m_TXTCODIGO->setFocus();
}

// An empty answer empties the code box, and TXTCODIGO_LostFocus then returns at once without
// loading.
void frmCadCentroCusto::pesquisaF1()
{
    m_TXTCODIGO->setText(core::PesquisaCentroCusto());
    TXTCODIGO_LostFocus();
    m_TXTCODIGO->setFocus();
}

bool frmCadCentroCusto::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_TXTCODIGO || obj == m_TXTVALOR) {
        if (ev->type() == QEvent::FocusOut) {
            const auto* f = static_cast<QFocusEvent*>(ev);
            // Switching to another window or opening a list is not leaving the field; otherwise
            // the load, and its question about a deleted centre, could start while the user is
            // still in the box.
            if (f->reason() != Qt::ActiveWindowFocusReason && !core::paraUmaLista(f)) {
                if (obj == m_TXTCODIGO)
                    TXTCODIGO_LostFocus();
                else
                    TXTVALOR_LostFocus();
            }
        } else if (obj == m_TXTVALOR && ev->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(ev);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                m_CMDSALVAR->setFocus();
                return true;
            }
        }
    } else if (obj == m_GRID->viewport() && ev->type() == QEvent::MouseButtonDblClick) {
        const int linha = m_GRID->LinhaDoClique(ev);
        // A negative line leaves the current row alone, and GRID_DblClick then works on that one
        // after its own range test.
        if (linha >= 0)
            m_GRID->setRow(linha);
        GRID_DblClick();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void frmCadCentroCusto::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_F1) {
        pesquisaF1();
        return;
    }
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    FormularioProtegido::keyPressEvent(ev);
}

} // namespace registers

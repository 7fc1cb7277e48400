/*
 * Fills one grid with addressees and prints its marked rows as address labels or as full-page
 * recipient sheets; product labels come straight from a database queue and do not touch the grid.
 * The fill buttons and the customer search put rows in m_Grid, where any text in column 0 is the
 * mark that linhasMarcadas turns into row numbers. Cells are read back by heading, so the heading
 * constants tie montaLista to the printing code. Each printing path first asks impressoraEscolhida
 * for a printer, then opens a text job, draws at fixed positions and ends the job, stopping at the
 * first failure.
 */
#include "frmetiq.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "widgets/frmpesquisa.h"
#include "widgets/grade.h"
#include "widgets/impressaotexto.h"
#include "widgets/impressoras.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "widgets/pesquisasprontas.h"
#include "platform/interaction.h"
#include "reports/engine/codigobarras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace products {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// These texts are both the captions montaLista writes and the keys celula looks columns up by, so
// printing code must use the constants and not retyped literals, accents included.
const QString SELECT_ = QStringLiteral("Select");
const QString RAZAO = QStringLiteral("Razão Social");
const QString FANTASIA = QStringLiteral("Fantasia");
const QString CIDADE = QStringLiteral("Cidade");
const QString ENDERECO = QStringLiteral("Endereço");
const QString BAIRRO = QStringLiteral("Bairro");
const QString ESTADO = QStringLiteral("Estado");
const QString CEP = QStringLiteral("CEP");

// The order must follow grid columns 1 to 7 as montaLista titles them (legal name, trade name,
// city, address, district, state, CEP), because adicionaClientes copies the result by position and
// not by column name.
const QString& colunasCliente()
{
    static const QString c = QStringLiteral("CLIRAZ, CLINOM, CLICID, CLIEND, CLIBAI, CLIUF, CLICEP");
    return c;
}

void mensagem(QWidget* janela, const QString& texto, Icon icone = Icon::None)
{
    platform::aviso(janela, texto, icone);
}

QPushButton* botao(const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto), nome);
    // Push buttons in a dialog are auto-default in Qt, so Enter typed in a field could press one
    // of them; both properties are turned off to keep Enter from starting a print or a refill.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// A whole number the operator typed; empty for anything else.
std::optional<int> codigoDigitado(const std::optional<QString>& resposta)
{
    if (!resposta)
        return std::nullopt;
    const QString t = resposta->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // QChar::isDigit also accepts decimal digits of other scripts, so the range test keeps only
    // ASCII 0 to 9. A sign is refused too: "-5" gives no value, while " 12 " was trimmed above and
    // gives 12.
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    // Digits alone do not make a usable number: "99999999999" passes the loop but overflows an
    // int, toInt reports it through ok, and the answer counts as empty.
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Tops of the twelve rows of product labels on a page.
constexpr int TopoLinhaProduto[12] = {0, 1410, 2920, 4330, 5840, 7250, 8660, 10170, 11580, 12990, 14430, 15840};
// Two labels on each of the twelve rows above. The two figures must stay in step, because the row
// index is naPagina / 2, which runs from 0 to 11 while naPagina runs from 0 to 23.
constexpr int EtiquetasProdutoPorPagina = 24;
// The barcode of a product label: the height of the 22-point barcode font;
// bars 12 twips wide for the narrow element.
constexpr int AlturaBarras = 440;
// Counts two characters beyond the data, since Code 39 wraps it in a start and a stop character,
// gives each one 16 narrow widths of 12 twips, and adds 20 more narrow widths. Eight characters
// take 10 * 192 + 240 = 2160 twips.
int larguraBarras(const QString& dados) { return (int(dados.size()) + 2) * 16 * 12 + 20 * 12; }

} // namespace

// Creates the controls without a parent and lets the layout rooted at this dialog adopt them. The
// order matters at the end: the event filters go on through findChildren, which finds the controls
// only after the layouts have given them their parent.
FrmEtiq::FrmEtiq(QWidget* parent) : shell::FormularioProtegido(parent)
{
    setObjectName(QStringLiteral("FrmEtiq"));
    setWindowTitle(QStringLiteral("Emissão de Etiquetas"));
    setModal(true);

    m_Grid = nomeado(new core::Grade, "Grid");
    m_btnadic = botao(QStringLiteral("Etq. Clientes"), "btnadic");
    m_SkinButton1 = botao(QStringLiteral("Etq. Empresa"), "SkinButton1");
    m_CmdAplic = botao(QStringLiteral("Clientes Mês"), "CmdAplic");
    m_BtnNovo = botao(QStringLiteral("Limpar Lista"), "BtnNovo");
    m_ckselect = nomeado(new QCheckBox(QStringLiteral("Selecionar Todos")), "ckselect");
    m_Check1 = nomeado(new QCheckBox(QStringLiteral("Duas Colunas")), "Check1");
    m_Check2 = nomeado(new QCheckBox(QStringLiteral("Três Colunas")), "Check2");
    m_btnimpetqgr = botao(QStringLiteral("Imprimir Etiquetas"), "btnimpetqgr");
    m_SkinButton2 = botao(QStringLiteral("Imprimir Destinatário (A4)"), "SkinButton2");
    m_btnimprim = botao(QStringLiteral("Imprimir Etq. Matr."), "btnimprim");
    m_TXTDRIVER = nomeado(new QComboBox, "TXTDRIVER");
    m_TXTDRIVER->setEditable(true);
    // The operator may type a printer name that is not in the list; NoInsert keeps Enter from
    // adding that text as a new entry.
    m_TXTDRIVER->setInsertPolicy(QComboBox::NoInsert);
    m_Label1 = nomeado(new QLabel(QStringLiteral("TOTAL CLIENTE:")), "Label1");
    m_Label24 = nomeado(new QLabel(QStringLiteral("F3 - Pesquisa Clientes Fantasia / F9 - Pesquisa Clientes Razão")),
                        "Label24");
    m_Label2 = nomeado(new QLabel(QStringLiteral("DRIVER DE IMPRESSÃO ->")), "Label2");
    m_btnExit = botao(QStringLiteral("Sair"), "btnExit");

    auto* enchem = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*> {m_btnadic, m_SkinButton1, m_CmdAplic, m_BtnNovo, m_ckselect})
        enchem->addWidget(w);
    enchem->addStretch();
    enchem->addWidget(m_Label1);
    auto* imprimem = new QGridLayout;
    imprimem->addWidget(m_Check1, 0, 0);
    imprimem->addWidget(m_Check2, 0, 1);
    imprimem->addWidget(m_btnimpetqgr, 0, 2);
    imprimem->addWidget(m_SkinButton2, 0, 3);
    imprimem->addWidget(m_btnimprim, 0, 4);
    imprimem->addWidget(m_Label2, 1, 0);
    imprimem->addWidget(m_TXTDRIVER, 1, 1, 1, 3);
    imprimem->addWidget(m_btnExit, 1, 4);
    auto* v = new QVBoxLayout(this);
    v->addLayout(enchem);
    v->addWidget(m_Grid, 1);
    v->addWidget(m_Label24);
    v->addLayout(imprimem);

    for (QPushButton* b : {m_SkinButton2, m_CmdAplic, m_BtnNovo, m_btnadic, m_SkinButton1, m_btnimpetqgr})
        protege(b, QStringLiteral("CAPTION"));

    connect(m_btnadic, &QPushButton::clicked, this, &FrmEtiq::btnadic_Click);
    connect(m_SkinButton1, &QPushButton::clicked, this, &FrmEtiq::SkinButton1_Click);
    connect(m_CmdAplic, &QPushButton::clicked, this, &FrmEtiq::CmdAplic_Click);
    connect(m_BtnNovo, &QPushButton::clicked, this, &FrmEtiq::BtnNovo_Click);
    connect(m_ckselect, &QCheckBox::clicked, this, &FrmEtiq::ckselect_Click);
    connect(m_btnimpetqgr, &QPushButton::clicked, this, &FrmEtiq::btnimpetqgr_Click);
    connect(m_SkinButton2, &QPushButton::clicked, this, &FrmEtiq::SkinButton2_Click);
    connect(m_btnimprim, &QPushButton::clicked, this, &FrmEtiq::btnimprim_Click);
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::close);

    // Mouse events of a scrolling view arrive at its viewport and not at the view itself, so
    // eventFilter compares against the viewport to catch the double click. Qt keeps a filter
    // installed twice on one object only once, so the loop below does not double it.
    m_Grid->viewport()->installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    montaLista();
}

// Starts with an empty list and no printer chosen. Adding items to an empty combo makes Qt select
// the first one, so the index and the text are reset after the fill; otherwise a print could go to
// whichever printer came first without the operator naming it.
void FrmEtiq::carrega()
{
    montaLista();
    m_TXTDRIVER->clear();
    core::ListaImpressoras(m_TXTDRIVER);
    m_TXTDRIVER->setCurrentIndex(-1);
    m_TXTDRIVER->setEditText(QString());
}

// Sets the grid back to its heading row alone, which also discards the rows and marks it held. The
// fill buttons call it first for that reason, while pesquisaCliente leaves it out so that its
// finds accumulate.
void FrmEtiq::montaLista()
{
    m_Grid->setFixedRows(1);
    m_Grid->setCols(8);
    m_Grid->setRows(1);
    // Titles and widths are paired by index with column 0 as the mark; a new column needs an entry
    // in both lists, a new count in setCols and in the loop, and a matching value from every
    // caller of adicionaLinha.
    const QStringList titulos {SELECT_, RAZAO, FANTASIA, CIDADE, ENDERECO, BAIRRO, ESTADO, CEP};
    const int larguras[] = {800, 5000, 4000, 5000, 3000, 2000, 2000, 1000};
    for (int c = 0; c < 8; ++c) {
        m_Grid->setTextMatrix(0, c, titulos[c]);
        m_Grid->setColWidth(c, larguras[c]);
        m_Grid->setColAlignment(c, 1);
    }
}

// Expects seven values in the order of columns 1 to 7. The empty text put in front is column 0, so
// a new row starts unmarked, and the current row count as position places it after the last row.
void FrmEtiq::adicionaLinha(const QStringList& celulas)
{
    m_Grid->adicionaCelulas(QStringList {QString()} + celulas, m_Grid->Rows());
}

// Appends the customers that match and keeps the rows already there. The condition and order are
// pasted into the SQL as they come, so text from the operator must travel in valores against a ?
// mark; ordem has to bring its own leading space.
void FrmEtiq::adicionaClientes(const QString& condicao, const QString& ordem, const QVariantList& valores)
{
    const core::Registros r = cx().consulta(QStringLiteral("SELECT ") + colunasCliente()
                                                + QStringLiteral(" FROM CLIENTES WHERE ") + condicao + ordem,
                                            valores);
    for (int i = 0; i < r.quantidade(); ++i) {
        QStringList celulas;
        for (const QVariant& v : r.linha(i))
            celulas << core::NuloParaVazio(v);
        adicionaLinha(celulas);
    }
}

void FrmEtiq::btnadic_Click()
{
    montaLista();
    adicionaClientes(QStringLiteral("CLISTATUS = 'A'"), QString());
}

void FrmEtiq::SkinButton1_Click()
{
    montaLista();
    const std::optional<QString> resposta = platform::interaction().input(
        this, {QStringLiteral("Pesquisa Por Código da Empresa"), QStringLiteral("Digite o Código da Empresa"), {}});
    // A cancelled prompt, an empty answer, or anything that is not a plain whole number falls back
    // to firm 1.
    const int codigo = codigoDigitado(resposta).value_or(1);
    const core::Registros r = cx().consulta(
        QStringLiteral("SELECT EMP_NOM, EMP_CID, EMP_END, EMP_BAI, EMP_UF, EMP_CEP FROM EMPRESAS WHERE EMP_COD = ?"),
        {codigo});
    if (r.vazio())
        return;
    // The query yields name, city, address, district, state and CEP, six values for seven columns;
    // the empty one inserted at index 1 shifts the city and what follows under their own headings.
    QStringList celulas;
    for (int c = 0; c < r.colunas(); ++c)
        celulas << core::NuloParaVazio(r.linha(0)[c]);
    celulas.insert(1, QString());   // a firm has no trade name here
    // Thirty copies fill one three-column sheet once they are marked; in two columns the same
    // thirty take one full sheet of 20 and half of a second.
    for (int i = 0; i < 30; ++i)
        adicionaLinha(celulas);
}

void FrmEtiq::CmdAplic_Click()
{
    montaLista();
    adicionaClientes(QStringLiteral("CLISTATUS = 'A' AND CLILIMITE <> 0"), QStringLiteral(" ORDER BY CLINOM"));
    // The heading counts as a row in Rows(), hence the one taken off: 41 rows are 40 customers.
    m_Label1->setText(QStringLiteral("TOTAL CLIENTE:   ") + QString::number(m_Grid->Rows() - 1));
}

void FrmEtiq::BtnNovo_Click()
{
    const Button b = platform::interaction().show(
        this, {QString(), QStringLiteral("Deseja Realmente limpar a Fila de Impressão ?"), Icon::Question,
               {Button::Yes, Button::No}, Button::Yes});
    if (b != Button::No)
        montaLista();
}

void FrmEtiq::ckselect_Click()
{
    // Runs on the clicked signal, so it follows the operator's click and not a change made by
    // code. Unticking wipes the marks of all data rows, also those set one by one with a double
    // click.
    const QString marca = m_ckselect->isChecked() ? QStringLiteral("X") : QString();
    for (int l = 1; l < m_Grid->Rows(); ++l)
        m_Grid->setTextMatrix(l, 0, marca);
}

void FrmEtiq::Grid_DblClick()
{
    // Row 0 is the heading and must not get a mark, and the current row may lie outside the data
    // when the list is empty; both cases are left alone.
    const int l = m_Grid->Row();
    if (l < 1 || l >= m_Grid->Rows())
        return;
    m_Grid->setTextMatrix(l, 0, m_Grid->TextMatrix(l, 0).isEmpty() ? QStringLiteral("X") : QString());
}

// Adds the chosen customer to the end of the list instead of replacing it, so several searches
// build up one print run and the same customer picked twice gets two labels. A blank code adds
// nothing. The focus goes to the printer box in either case.
void FrmEtiq::pesquisaCliente(bool razao)
{
    const QString codigo = razao ? core::PesquisaClienteRazao(true) : core::PesquisaCliente(true);
    if (!codigo.trimmed().isEmpty())
        adicionaClientes(QStringLiteral("CLISTATUS = 'A' AND CLICOD = ?"), QString(), {codigo.trimmed()});
    m_TXTDRIVER->setFocus();
}

// Gives grid row numbers in ascending order, so labels print in the order of the list. Any text in
// column 0 counts as a mark, and the heading row, whose column 0 holds a caption, is left out by
// starting at 1.
QList<int> FrmEtiq::linhasMarcadas() const
{
    QList<int> marcadas;
    for (int l = 1; l < m_Grid->Rows(); ++l)
        if (!m_Grid->TextMatrix(l, 0).isEmpty())
            marcadas << l;
    return marcadas;
}

QString FrmEtiq::celula(int linha, const QString& titulo) const { return core::CelulaPorTitulo(m_Grid, linha, titulo); }

QString FrmEtiq::impressoraEscolhida()
{
    const QString nome = m_TXTDRIVER->currentText();
    if (nome.trimmed().isEmpty()) {
        mensagem(this, QStringLiteral("Falta Escolher o Driver de Impressão!"));
        m_TXTDRIVER->setFocus();
        return {};
    }
    // The installed name that comes back is what the jobs are opened with, while the operator's
    // text is what gets selected; the selection waits until the name is known to be installed, so
    // a mistyped name changes nothing.
    const QString instalada = core::impressoraInstalada(nome);
    if (instalada.isEmpty()) {
        mensagem(this, QStringLiteral("A impressora \"%1\" não está instalada, verifique !").arg(nome), Icon::Critical);
        m_TXTDRIVER->setFocus();
        return {};
    }
    core::SelecionaImpressora(nome);
    return instalada;
}

void FrmEtiq::falhaImpressao(const QString& erro)
{
    mensagem(this, QStringLiteral("ERRO DE IMPRESSÃO: %1.").arg(erro), Icon::Critical);
}

void FrmEtiq::btnimpetqgr_Click()
{
    if (!m_Check1->isChecked() && !m_Check2->isChecked()) {
        mensagem(this, QStringLiteral("Escolha tipo de Coluna."));
        return;
    }
    // With both boxes ticked the two-column layout wins, since only Check1 is passed on. Both are
    // unticked afterwards, so the next print needs a fresh choice.
    imprimeColunas(m_Check1->isChecked());
    m_Check1->setChecked(false);
    m_Check2->setChecked(false);
}

// A label's place comes from its slot on the sheet (its order among the marked
// rows), so every marked row lands on a sheet, whatever rows lie between.
void FrmEtiq::imprimeColunas(bool duas)
{
    const QList<int> marcadas = linhasMarcadas();
    if (marcadas.isEmpty()) {
        mensagem(this, QStringLiteral("ERRO DE IMPRESSÃO, FALTOU SELECIONAR OS GERADORES."));
        return;
    }
    const QString impressora = impressoraEscolhida();
    if (impressora.isEmpty())
        return;
    // A sheet holds 20 labels as 2 by 10 or 30 as 3 by 10. The narrower columns of the second
    // layout go with a smaller font, which is why its name and address may run to 50 characters
    // instead of 40.
    const int porFolha = duas ? 20 : 30;
    const int inicioY = duas ? 800 : 1000;
    const int corte = duas ? 40 : 50;
    const core::FonteImpressao fonte {QStringLiteral("Arial"), duas ? 8.0 : 6.0, false};
    std::unique_ptr<core::TrabalhoImpressao> trabalho;
    QString erro;
    int y = inicioY;
    int c = 0;
    for (int i = 0; i < marcadas.size(); ++i) {
        const int linha = marcadas[i];
        const int vaga = i % porFolha + 1;   // the slot on the sheet, from 1
        // Each sheet is a job of its own, opened when its first label comes up, with the position
        // counters back at the top. Marking 45 rows in three columns gives jobs of 30 and 15
        // labels.
        if (!trabalho) {
            trabalho = core::canalTexto().inicia(impressora, QStringLiteral("Etiquetas"), erro);
            if (!trabalho) {
                falhaImpressao(erro);
                return;
            }
            trabalho->defineFonte(fonte);
            y = inicioY;
            c = 0;
        }
        int esquerda = 200;
        int topo = y;
        if (duas) {
            if (c == 2)
                c = 0;
            // These steps go into y and so move every later label on the sheet too. Rows are 1360
            // apart from 800: slots 1 and 2 sit at 800, slot 3 at 2160, and slot 7 at 5060, which
            // is 800 + 3 * 1360 plus the 180 added at slot 6.
            if (vaga == 6 || vaga == 9 || vaga == 18)
                y += 180;
            else if (vaga == 16)
                y += 200;
            ++c;
            if (c == 1) {
                // The left label moves y on by only 680, and the right one takes the same 680 back
                // to find its row before stepping the full 1360. From 800, y goes to 1480, returns
                // to 800 for the right label, then becomes 2160.
                topo = y;
                y = topo + 680;
            } else {
                esquerda = 6400;
                topo = y - 680;
                y = topo + 1360;
            }
        } else {
            if (c == 3)
                c = 0;
            // Works through y as in the two-column case: slot 19 starts at 9340, which is 1000 + 6
            // * 1360 plus this 180.
            if (vaga == 18)
                y += 180;
            ++c;
            // The three steps must cancel out within a row. From 1000 the first label leaves y at
            // 1680, the second takes 680 off and leaves 2260, the third takes 1260 off and leaves
            // 2360, the top of the next row.
            if (c == 1) {
                topo = y;
                y = topo + 680;
            } else if (c == 2) {
                esquerda = 4200;
                topo = y - 680;
                y = topo + 1260;
            } else {
                esquerda = 8200;
                topo = y - 1260;
                y = topo + 1360;
            }
        }
        const QStringList linhas {celula(linha, RAZAO).left(corte), celula(linha, ENDERECO).left(corte),
                                  celula(linha, BAIRRO), celula(linha, CIDADE),
                                  celula(linha, ESTADO) + QStringLiteral("  CEP") + celula(linha, CEP)};
        for (int k = 0; k < linhas.size(); ++k)
            trabalho->texto(esquerda, topo + 170 * k, linhas[k]);
        // The job ends with a full sheet or with the last marked row, so a partly filled sheet is
        // printed as well. A failure stops the run here, and the sheets ended before it have
        // already gone to the printer.
        if (vaga == porFolha || i == marcadas.size() - 1) {
            const bool ok = trabalho->termina(erro);
            trabalho.reset();
            if (!ok) {
                falhaImpressao(erro);
                return;
            }
        }
    }
    mensagem(this, QStringLiteral("IMPRESSÃO ENVIADA COM SUCESSO!"));
}

void FrmEtiq::SkinButton2_Click()
{
    const QString impressora = impressoraEscolhida();
    if (impressora.isEmpty())
        return;
    // One job per marked row puts each addressee on a page of its own. A failure ends the loop, so
    // the rows after it are not tried.
    for (int linha : linhasMarcadas()) {
        QString erro;
        std::unique_ptr<core::TrabalhoImpressao> t =
            core::canalTexto().inicia(impressora, QStringLiteral("Destinatário"), erro);
        if (!t) {
            falhaImpressao(erro);
            return;
        }
        t->defineFonte({QStringLiteral("Courier"), 13, false});
        const int x = 1750;
        t->texto(x, 5800, QStringLiteral("Destinatário:"));
        t->texto(x, 6100, celula(linha, RAZAO).left(40));
        t->texto(x, 6400, QStringLiteral("End: ") + celula(linha, ENDERECO).left(40));
        // City, separator and state are joined before the cut, so the 40 characters are shared
        // between the three, unlike the name and the address, which have 40 each.
        t->texto(x, 6700, QStringLiteral("Cidade: ")
                              + (celula(linha, CIDADE) + QStringLiteral("  - ") + celula(linha, ESTADO)).left(40));
        t->texto(x, 7000, QStringLiteral("Bairro: ") + celula(linha, BAIRRO).left(26));
        t->texto(x, 7300, QStringLiteral("Cep: ") + QStringLiteral("  CEP") + celula(linha, CEP));
        if (!t->termina(erro)) {
            falhaImpressao(erro);
            return;
        }
    }
}

// Asks for the firm whose name heads each label, then for confirmation, and checks that the queue
// has rows before it asks for the printer. An empty firm name from the search ends it without a
// message.
void FrmEtiq::btnimprim_Click()
{
    const QString empresa = core::PesquisaSimples(QStringLiteral("EMP_NOM"), QStringLiteral("EMPRESAS"),
                                                  QStringLiteral("Consulta empresas"), QStringLiteral("EMP_NOM"),
                                                  QStringLiteral("EMP_NOM"));
    if (empresa.isEmpty())
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja realmente imprimir as etiquetas ?"), {}, Button::Yes))
        return;
    // The queue is only read: its rows stay for the next print.
    const core::Registros fila = cx().consulta(QStringLiteral(
        "SELECT P.PROD_CODIGO, P.PROD_NOME, P.PROD_EAN, E.ETIQ_QTD FROM ETIQUETAS E "
        "INNER JOIN PRODUTOS P ON P.PROD_CODIGO = E.ETIQ_PROD_COD"));
    if (fila.vazio()) {
        mensagem(this, QStringLiteral("Produto não encontrado !"), Icon::Information);
        return;
    }
    const QString impressora = impressoraEscolhida();
    if (impressora.isEmpty())
        return;
    std::unique_ptr<core::TrabalhoImpressao> trabalho;
    QString erro;
    int naPagina = 0;
    for (int i = 0; i < fila.quantidade(); ++i) {
        const QVector<QVariant>& l = fila.linha(i);
        const QString codigo = core::NuloParaVazio(l[0]);
        const QString nome = core::NuloParaVazio(l[1]);
        const QString auxiliar = core::NuloParaVazio(l[2]).trimmed();
        // The number of labels for this product; a null quantity counts as zero and prints none.
        const int quantidade = l[3].isNull() ? 0 : l[3].toInt();
        bool barras = !auxiliar.isEmpty();
        if (barras) {
            try {
                reports::confereCodigoBarras(reports::Simbologia::Code39, auxiliar);
            } catch (const core::Erro&) {
                barras = false;   // a code Code 39 cannot carry prints as text only
            }
        }
        for (int k = 0; k < quantidade; ++k) {
            // Opened only when a label is about to be drawn, so a queue whose quantities are all
            // zero starts no job. Ending a full page resets the pointer, and the next label opens
            // the next job.
            if (!trabalho) {
                trabalho = core::canalTexto().inicia(impressora, QStringLiteral("Etiquetas de Produtos"), erro);
                if (!trabalho) {
                    falhaImpressao(erro);
                    return;
                }
                trabalho->defineFonte({QStringLiteral("Arial"), 8, false});
                naPagina = 0;
            }
            // Labels run left to right, then down: naPagina 5 is row 5 / 2 = 2, top 2920, and
            // being odd it goes in the right column.
            const int topo = TopoLinhaProduto[naPagina / 2];
            const bool direita = naPagina % 2 == 1;
            const int x = direita ? 5100 : 30;
            const QString recuo = direita ? QStringLiteral("    ") : QString();
            trabalho->texto(x, topo, recuo + empresa);
            trabalho->texto(x, topo + 170, recuo + nome);
            trabalho->texto(x, topo + 340, recuo + QStringLiteral("Cod.Aux ") + codigo + QStringLiteral(" Cod.Bar ")
                                               + auxiliar);
            // The bars start 700 to the right of the text in either column and one 170 step below
            // the third line. The drawing function carries its own copy of the code, so it does
            // not depend on this loop's variables when it is called.
            if (barras)
                trabalho->codigoBarras(direita ? 5800 : 730, topo + 510, larguraBarras(auxiliar), AlturaBarras,
                                       auxiliar, [auxiliar](QPainter& p, const QRectF& caixa) {
                                           reports::desenhaCodigoBarras(p, caixa, reports::Simbologia::Code39,
                                                                        auxiliar, false);
                                       });
            if (++naPagina == EtiquetasProdutoPorPagina) {
                const bool ok = trabalho->termina(erro);
                trabalho.reset();
                if (!ok) {
                    falhaImpressao(erro);
                    return;
                }
            }
        }
    }
    // A job still open here is a page with fewer than 24 labels: 50 labels end two full pages
    // inside the loop and leave two for this call. A null pointer means nothing was printed or the
    // last page came out exactly full.
    if (trabalho && !trabalho->termina(erro))
        falhaImpressao(erro);
}

// Returns true when the key was used, which tells both callers to stop the event from going
// further.
bool FrmEtiq::teclaDoFormulario(int tecla)
{
    switch (tecla) {
    case Qt::Key_F3:
        pesquisaCliente(false);
        return true;
    case Qt::Key_F9:
        pesquisaCliente(true);
        return true;
    default:
        return false;
    }
}

void FrmEtiq::keyPressEvent(QKeyEvent* ev)
{
    if (teclaDoFormulario(ev->key()))
        return;
    FormularioProtegido::keyPressEvent(ev);
}

// Watches the child controls, so F3 and F9 work wherever the focus is and not just when a key
// reaches the dialog. Combinations such as Ctrl+F3 are let through, while the keypad flag alone
// does not count as a modifier.
bool FrmEtiq::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if ((k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) && teclaDoFormulario(k->key()))
            return true;
    } else if (ev->type() == QEvent::MouseButtonDblClick && obj == m_Grid->viewport()) {
        Grid_DblClick();
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

} // namespace products

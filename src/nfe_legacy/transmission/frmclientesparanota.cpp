/*
 * Shows the customers whose CLIENTES rows meet CondicaoClientesNotasMes in a grid and lets a
 * double click mark or unmark each for the monthly notes. The constructor builds the widgets and
 * ends in CarregaClientes, which resets the grid, queries in the ticked order and refreshes the
 * total; the tick boxes and the update button run it again. A double click reaches
 * GRIDCLIENTES_DblClick through the viewport's event filter, which writes CLINOTA first and
 * changes the cell afterwards. The state lives in the database, so the total is summed there and
 * not from the grid.
 */
#include "frmclientesparanota.h"

#include "notasmesnotafisc.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/gravacao.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nfe_legacy::transmission {
namespace {

struct ColunaClientesNota {
    const char16_t* titulo;
    int largura;
};
constexpr ColunaClientesNota COLUNAS_CLIENTES_NOTA[] = {{u"SELEC", 1000},  {u"CODIGO", 1000}, {u"FANTASIA", 2500},
                                                        {u"RAZÃO", 2500}, {u"CIDADE", 2000}, {u"ESTADO", 1000},
                                                        {u"VALOR", 1000}};

// A NULL or a value that is no number counts as zero, and the text gets three decimals, so rows
// and total look alike.
QString valorClientesNota(const QVariant& v)
{
    return core::NumeroDoValor(v).value_or(core::Decimal()).formata(3);
}

} // namespace

FRMCLIENTESPARANOTA::FRMCLIENTESPARANOTA(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMCLIENTESPARANOTA"));
    setWindowTitle(QStringLiteral("SELEÇÃO DE CLIENTES PARA EMISSÃO DE NOTAS"));
    GRIDCLIENTES = core::nomeado(new core::Grade, "GRIDCLIENTES");
    CHKDESCRICAO = core::nomeado(new QCheckBox(QStringLiteral("DESCRICAO")), "CHKDESCRICAO");
    CHKCODIGO = core::nomeado(new QCheckBox(QStringLiteral("CODIGO")), "CHKCODIGO");
    CMDATUALIZAR = core::BotaoSemPadrao("CMDATUALIZAR", QStringLiteral("ATUALIZAR LISTA"));
    lbltotal = core::nomeado(new QLabel, "lbltotal");
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(CHKDESCRICAO);
    topo->addWidget(CHKCODIGO);
    topo->addStretch();
    topo->addWidget(CMDATUALIZAR);
    raiz->addLayout(topo);
    raiz->addWidget(GRIDCLIENTES);
    raiz->addWidget(lbltotal);
    resize(900, 500);

    // At most one box stays ticked: ticking one unticks the other, and unticking both falls back
    // to the order by amount. The signal is clicked and not toggled, so the setChecked below does
    // not start this handler a second time.
    for (QCheckBox* c : {CHKDESCRICAO, CHKCODIGO})
        connect(c, &QCheckBox::clicked, this, [this, c] {
            if (c->isChecked())
                (c == CHKDESCRICAO ? CHKCODIGO : CHKDESCRICAO)->setChecked(false);
            CarregaClientes();
        });
    connect(CMDATUALIZAR, &QPushButton::clicked, this, &FRMCLIENTESPARANOTA::CarregaClientes);
    GRIDCLIENTES->viewport()->installEventFilter(this);

    CarregaClientes();
    CHKDESCRICAO->setChecked(true);
    // setChecked emits no clicked signal, so the name order takes effect through this explicit
    // load.
    CarregaClientes();
}

bool FRMCLIENTESPARANOTA::eventFilter(QObject* objeto, QEvent* evento)
{
    // Mouse events of a scroll area arrive at its viewport, so the filter sits there. Every double
    // click on it is consumed, but one outside a data row, such as on the titles, changes nothing.
    if (objeto == GRIDCLIENTES->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        const int linha = GRIDCLIENTES->LinhaDoClique(evento);
        if (GRIDCLIENTES->LinhaDeDados(linha))
            GRIDCLIENTES_DblClick(linha);
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void FRMCLIENTESPARANOTA::ConfiguraGradeClientes()
{
    core::Grade* g = GRIDCLIENTES;
    g->Clear();
    g->setRows(2);
    g->setCols(int(std::size(COLUNAS_CLIENTES_NOTA)));
    for (int c = 0; c < g->Cols(); ++c) {
        g->setTextMatrix(0, c, QString::fromUtf16(COLUNAS_CLIENTES_NOTA[c].titulo));
        g->setColWidth(c, COLUNAS_CLIENTES_NOTA[c].largura);
        g->setColAlignment(c, 1);
    }
    g->setFontName(QStringLiteral("Tahoma"));
    g->setFontSize(10);
}

void FRMCLIENTESPARANOTA::CarregaClientes()
{
    ConfiguraGradeClientes();
    // Name and code sort descending, the amount ascending; the name box is tested first.
    const QString ordem = CHKDESCRICAO->isChecked() ? QStringLiteral("CLINOM DESC")
        : CHKCODIGO->isChecked()                   ? QStringLiteral("CLICOD DESC")
                                                   : QStringLiteral("CLILIMITE");
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CLINOTA, CLICOD, CLINOM, CLIRAZ, CLICID, CLIUF, CLILIMITE FROM CLIENTES WHERE %1 "
                       "ORDER BY %2")
            .arg(QString::fromLatin1(CondicaoClientesNotasMes), ordem));
    GRIDCLIENTES->adicionaLinhas(r.quantidade(), 1, [&r](int l, QStringList& c) {
        const QVector<QVariant>& v = r.linha(l);
        // The cells follow COLUNAS_CLIENTES_NOTA and the indexes follow the SELECT, so a column
        // added or moved must change in all three places. A CLINOTA other than S shows an empty
        // SELEC cell.
        c = QStringList {core::NuloParaVazio(v[0]) == QLatin1String("S") ? QStringLiteral("X") : QString(),
                         core::NuloParaVazio(v[1]),
                         core::NuloParaVazio(v[2]).toUpper(),
                         core::NuloParaVazio(v[3]).toUpper(),
                         core::NuloParaVazio(v[4]).toUpper(),
                         core::NuloParaVazio(v[5]).toUpper(),
                         valorClientesNota(v[6])};
        for (QString& t : c)
            t.remove(QLatin1Char('\t'));
    });
    AtualizaTotalEmitir();
}

void FRMCLIENTESPARANOTA::AtualizaTotalEmitir()
{
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT SUM(CLILIMITE) FROM CLIENTES WHERE %1 AND CLINOTA = 'S'")
            .arg(QString::fromLatin1(CondicaoClientesNotasMes)));
    // SUM over no marked customer gives NULL, which is shown as zero.
    lbltotal->setText(QStringLiteral("Total a emitir: ") + valorClientesNota(r.eof() ? QVariant() : r.campo(0)));
}

void FRMCLIENTESPARANOTA::GRIDCLIENTES_DblClick(int linha)
{
    const QString selec = core::CelulaPorTitulo(GRIDCLIENTES, linha, QStringLiteral("SELEC"));
    const QString codigo = core::CelulaPorTitulo(GRIDCLIENTES, linha, QStringLiteral("CODIGO"));
    // The new state is the opposite of what the cell shows. When the write fails the method
    // returns early, so cell and total keep agreeing with the table.
    const bool marca = selec != QLatin1String("X");
    if (!core::ExecutaGravacao(this, [&] {
            core::CONEXAO_GERAL().executa(QStringLiteral("UPDATE CLIENTES SET CLINOTA = ? WHERE CLICOD = ?"),
                                          {marca ? QStringLiteral("S") : QStringLiteral("N"), codigo});
        }))
        return;
    core::PoeCelulaPorTitulo(GRIDCLIENTES, linha, QStringLiteral("SELEC"), marca ? QStringLiteral("X") : QString());
    AtualizaTotalEmitir();
}

} // namespace nfe_legacy::transmission

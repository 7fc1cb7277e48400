/*
 * Supplies two registers on top of FrmCadNomes: systems, with a second grid for marking the
 * modules that belong to each, and modules, which add only their texts and their deletion. In the
 * systems form the base class's hooks drive the module grid: it is reloaded when the form is
 * cleared or a row is chosen, and read when Salva asks for the modules. A double click changes a
 * mark in the grid only, so nothing is written until that save.
 */
#include "frmcadsistemas.h"

#include "sistemas.h"

#include "core/nomeado.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace helpdesk {

// The texts are matched to Textos by position and all are QString, so a swapped pair would still
// compile; note that alterado comes before salvo.
frmCadSistemas::frmCadSistemas(QWidget* parent)
    : FrmCadNomes(QStringLiteral("frmCadSistemas"), QStringLiteral("Sistemas"),
                  {TABELA_SISTEMAS, QStringLiteral("Nome do Sistema"), QStringLiteral("Sistemas"),
                   QStringLiteral("Nome do sistema não preenchido, verifique."),
                   QStringLiteral("Nome do sistema já utilizado, verifique."), QStringLiteral("Sistema alterado com sucesso."),
                   QStringLiteral("Sistema salvo com sucesso."), QStringLiteral("Deseja excluir esse sistema ?"),
                   QStringLiteral("Sistema já vinculado a algum cliente, impossivel remover."),
                   QStringLiteral("Sistema excluido.")},
                  parent)
    , cmdModulos(core::nomeado(new QPushButton(QStringLiteral("Modulos")), "cmdModulos"))
    , GRIDMODULOS(core::nomeado(new core::Grade, "GRIDMODULOS"))
{
    cmdModulos->setAutoDefault(false);
    GRIDMODULOS->setMinimumSize(360, 220);
    m_grade->addWidget(new QLabel(QStringLiteral("Modulos:")), 2, 2);
    m_grade->addWidget(GRIDMODULOS, 3, 2);
    m_grade->addWidget(cmdModulos, 4, 2, Qt::AlignRight);
    connect(cmdModulos, &QPushButton::clicked, this, &frmCadSistemas::cmdModulos_Click);
    connect(GRIDMODULOS, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { GRIDMODULOS_DblClick(linha + GRIDMODULOS->FixedRows()); });
}

void frmCadSistemas::CarregaModulosSistema(std::optional<qlonglong> sistema)
{
    const std::pair<const char*, int> colunas[] = {{"CODIGO", 0}, {"NOME", 4762}, {"", 400}};
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromLatin1(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRIDMODULOS, QStringLiteral("Tahoma"), 10);
    GRIDMODULOS->setColumnHidden(0, true);
    for (core::Registros rs = ModulosDoSistema(sistema); !rs.eof(); rs.proximo()) {
        core::AdicionaCelulaGrid(rs.texto(0));
        core::AdicionaCelulaGrid(rs.texto(1));
        // Anything but blanks becomes exactly "X", the value GRIDMODULOS_DblClick and
        // modulosParaGravar compare with.
        core::AdicionaCelulaGrid(rs.texto(2).trimmed().isEmpty() ? QString() : QStringLiteral("X"));
        core::AdicionaLinhaGrid(GRIDMODULOS, GRIDMODULOS->FixedRows());
    }
}

void frmCadSistemas::aoLimpar() { CarregaModulosSistema(std::nullopt); }

// escolheLinha has already set m_codigo when this runs.
void frmCadSistemas::aoEscolher() { CarregaModulosSistema(m_codigo); }

// Returns a list even when no module is marked, unlike the base class's nullopt; marks on codes 3
// and 7 give {3, 7}.
std::optional<QList<qlonglong>> frmCadSistemas::modulosParaGravar() const
{
    QList<qlonglong> l;
    for (int r = GRIDMODULOS->FixedRows(); r < GRIDMODULOS->Rows() - 1; ++r)
        if (GRIDMODULOS->TextMatrix(r, 2) == u"X")
            l << core::CelulaPorTitulo(GRIDMODULOS, r, QStringLiteral("CODIGO")).toLongLong();
    return l;
}

// Every result other than Excluido turns into false, for which Exclui shows the vinculado text.
bool frmCadSistemas::exclui(qlonglong codigo) { return ExcluiSistemaCadastrado(codigo) == Exclusao::Excluido; }

void frmCadSistemas::GRIDMODULOS_DblClick(int linha)
{
    if (!GRIDMODULOS->LinhaDeDados(linha))
        return;
    GRIDMODULOS->setTextMatrix(linha, 2, GRIDMODULOS->TextMatrix(linha, 2) == u"X" ? QString() : QStringLiteral("X"));
}

void frmCadSistemas::cmdModulos_Click()
{
    core::abreFormularioProtegido(QStringLiteral("frmCadModulos"), QStringLiteral("Modulos"), this);
    // Modules may have been added, renamed or deleted in the other form, so the list is read again
    // for the same m_codigo.
    CarregaModulosSistema(m_codigo);
}

// Only exclui is overridden, so clearing and choosing do nothing more and modulosParaGravar passes
// nullopt to the save.
frmCadModulos::frmCadModulos(QWidget* parent)
    : FrmCadNomes(QStringLiteral("frmCadModulos"), QStringLiteral("Modulos"),
                  {TABELA_MODULOS, QStringLiteral("Nome do Modulo"), QStringLiteral("Modulos"),
                   QStringLiteral("Nome do modulo não preenchido, verifique."),
                   QStringLiteral("Nome do modulo já utilizado, verifique."), QStringLiteral("Modulo alterado com sucesso."),
                   QStringLiteral("Modulo salvo com sucesso."), QStringLiteral("Deseja excluir esse modulo ?"),
                   QStringLiteral("Modulo já vinculado a algum sistema, impossivel remover."),
                   QStringLiteral("Modulo excluido.")},
                  parent)
{
}

bool frmCadModulos::exclui(qlonglong codigo) { return ExcluiModuloCadastrado(codigo) == Exclusao::Excluido; }

} // namespace helpdesk

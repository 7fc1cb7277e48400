// Tab 1 of the window: the history of saved operations. Its filters and their
// rules, the two lists, the search, the row click with its marks, the
// payables of a note, "Limpar pesquisa", "Limpar seleção", "Ult. Meses" and
// the reversal "Estornar".
#include "frmacertoestoque.h"

#include "estorno.h"
#include "ladoimportacao.h"

#include "core/erros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "shell/senhas.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_HISTORICO = QStringLiteral("Atenção");
const QString MASCARA_DATA_HISTORICO = QStringLiteral("##/##/####");
const QString FORMATO_DATA_HISTORICO = QStringLiteral("dd/MM/yyyy");
constexpr int COR_AUTORIZADA = core::CorRGB(50, 205, 50);
constexpr int COR_REJEITADA = core::CorRGB(178, 34, 34);
constexpr int COR_AGUARDANDO = core::CorRGB(70, 130, 180);
constexpr int COR_PRETA_HISTORICO = 0;
constexpr int COR_AZUL_HISTORICO = core::CorRGB(0, 0, 255);
// The marks of a row outside pending mode cover its first six columns.
constexpr int ULTIMA_COLUNA_MARCADA = 5;

void limpaDataHistorico(core::MascaraEdit* caixa)
{
    caixa->setMask(MASCARA_DATA_HISTORICO);
    caixa->setText(QString());
}

bool perguntaHistorico(QWidget* pai, const QString& texto)
{
    return platform::interaction().show(pai, {TITULO_HISTORICO, texto, Icon::Question, {Button::Yes, Button::No},
                                              Button::No})
        == Button::Yes;
}

void avisoHistorico(QWidget* pai, const QString& texto, Icon icone)
{
    platform::interaction().show(pai, {TITULO_HISTORICO, texto, icone});
}

// Every cell of the row in the text colour, with the weight given.
void pintaLinhaInteira(core::Grade* g, int linha, int corTexto, bool negrito)
{
    g->setRow(linha);
    for (int c = 0; c < g->Cols(); ++c) {
        g->setCol(c);
        g->setCellForeColor(corTexto);
        g->setCellFontBold(negrito);
    }
}

} // namespace

void FrmAcertoEstoque::ligaHistorico()
{
    connect(cmdPesquisar, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdPesquisar_Click);
    connect(cmdLimpa, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdLimpa_Click);
    connect(CMDLIMPA2, &QPushButton::clicked, this, &FrmAcertoEstoque::CMDLIMPA2_Click);
    connect(cmdultimos, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdultimos_Click);
    connect(cmdestorna, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdestorna_Click);
    connect(cmdeditar, &QPushButton::clicked, this, &FrmAcertoEstoque::cmdeditar_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmAcertoEstoque::Command1_Click);
    // A note chosen from the entry tab's list of imported notes.
    connect(cmbNFE, &QComboBox::activated, this, [this] {
        CarregaNotaImportada();
    });
    for (QRadioButton* o : {optSAIDA, optENTRADA, optTodos, optALTERACAO})
        connect(o, &QRadioButton::clicked, this, &FrmAcertoEstoque::AjustaFiltrosOperacao);
    for (QCheckBox* c : {chkCompra, CHKDESPINTPESQ, chkBonif, chkProducaoRel, chkRelPerda, chkitbonif})
        connect(c, &QCheckBox::clicked, this, [this, c] { marcaSomenteCompra(c); });
    connect(gridoperacoes, &QTableWidget::cellClicked, this,
            [this](int linha, int coluna) { gridoperacoes_Click(linha + gridoperacoes->FixedRows(), coluna); });
    connect(gridoperacoes, &QTableWidget::cellDoubleClicked, this, [this] { gridoperacoes_DblClick(); });
    optTodos->setChecked(true);
    habilitaAcoesHistorico(false);
    ligaRelatorios();
}

void FrmAcertoEstoque::marcaSomenteCompra(QCheckBox* marcada)
{
    QCheckBox* const outras[] = {CHKDESPINTPESQ, chkBonif, chkProducaoRel, chkRelPerda, chkitbonif};
    if (marcada == chkCompra) {
        if (chkCompra->isChecked())
            for (QCheckBox* c : outras)
                c->setChecked(false);
    } else if (chkCompra->isChecked()) {
        marcada->setChecked(false);
    }
}

void FrmAcertoEstoque::habilitaAcoesHistorico(bool habilitadas)
{
    cmdeditar->setEnabled(habilitadas);
    cmdestorna->setEnabled(habilitadas);
}

// ---------------------------------------------------------------- the lists

void FrmAcertoEstoque::MontaGridRequisicoes()
{
    const std::pair<const char16_t*, int> colunas[] = {
        {u"X", 200},           {u"Id", 800},    {u"Nota", 800},      {u"Fornecedor", 5000},
        {u"Data / Hora", 2000}, {u"Valor", 900}, {u"Chave NFE", 4900},
    };
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(gridoperacoes, QStringLiteral("tahoma"), 10);
}

void FrmAcertoEstoque::MontaGridItensOperacao()
{
    const std::pair<const char16_t*, int> colunas[] = {
        {u"Código", 1500},        {u"Item", 500},          {u"Codigo", 1500},        {u"Descrição", 5000},
        {u"Operação", 1000},      {u"QTD", 800},           {u"Val. Uni.", 1000},     {u"Val. Tot.", 1000},
        {u"Nota", 800},           {u"Dt Emiss", 1200},     {u"Valor ICMS", 1200},    {u"Valor Frete", 1200},
        {u"Valor Seguro", 1200},  {u"Valor Desconto", 1200}, {u"Despesas", 1200},    {u"Valor IPI", 1200},
        {u"Código pct", 1000},    {u"Pacotes", 800},       {u"Qtd pct", 800},        {u"Total Geral", 800},
    };
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(gridlista, QStringLiteral("tahoma"), 8);
}

void FrmAcertoEstoque::PintaGridRequisicoes()
{
    core::Grade* g = gridoperacoes;
    QStringList ids;
    for (int l = 1; l < g->Rows() - 1; ++l)
        ids << core::CelulaPorTitulo(g, l, QStringLiteral("Id"));
    const QHash<QString, QString> status = StatusDasOperacoes(ids);
    for (int l = 1; l < g->Rows() - 1; ++l) {
        const QString s = status.value(ids[l - 1]);
        // A status the system never writes keeps the row unpainted.
        const int cor = s == QLatin1String("S")   ? COR_AUTORIZADA
                        : s == QLatin1String("N") ? COR_REJEITADA
                        : s.isEmpty()             ? COR_AGUARDANDO
                                                  : -1;
        g->setRow(l);
        for (int c = 0; c < g->Cols(); ++c) {
            g->setCol(c);
            if (cor >= 0)
                g->setCellBackColor(cor);
            g->setCellFontBold(false);
        }
    }
    if (g->Rows() > 1) {
        g->setRow(1);
        g->setCol(0);
    }
}

// ---------------------------------------------------------------- filters

FiltrosHistorico FrmAcertoEstoque::FiltrosDaTela() const
{
    FiltrosHistorico f;
    f.fornecedor = Text2->text().trimmed();
    f.produto = txtprod->text().trimmed();
    f.nota = Text1->text().trimmed();
    f.emissaoDe = mskDtEmissao->text();
    f.emissaoAte = mskdtemissao1->text();
    f.validadeDe = mskdtvalidade->text();
    f.validadeAte = mskdtvalidade1->text();
    f.requisicaoDe = mskdatainicial->text();
    f.requisicaoAte = mskDataFinal->text();
    f.pagamentoDe = mskdatpag->text();
    f.pagamentoAte = mskdatpag2->text();
    f.motivo = cmbmotivo2->currentText();
    f.operador = txtoper->text().trimmed();
    f.operacao = optENTRADA->isChecked()     ? OperacaoFiltro::Entrada
                 : optSAIDA->isChecked()     ? OperacaoFiltro::Saida
                 : optALTERACAO->isChecked() ? OperacaoFiltro::Alteracao
                                             : OperacaoFiltro::Tudo;
    f.somenteCompra = chkCompra->isChecked();
    f.despesaInterna = CHKDESPINTPESQ->isChecked();
    f.bonificacao = chkBonif->isChecked();
    f.producao = chkProducaoRel->isChecked();
    f.perda = chkRelPerda->isChecked();
    f.itemBonificacao = chkitbonif->isChecked();
    return f;
}

void FrmAcertoEstoque::AjustaFiltrosOperacao()
{
    core::MascaraEdit* const datas[] = {mskDtEmissao, mskdtemissao1, mskdtvalidade, mskdtvalidade1, mskdatpag,
                                        mskdatpag2};
    if (optENTRADA->isChecked() || optTodos->isChecked()) {
        Text2->setEnabled(true);
        Text1->setEnabled(true);
        for (core::MascaraEdit* d : datas)
            d->setEnabled(true);
        return;
    }
    if (!optSAIDA->isChecked() && !optALTERACAO->isChecked())
        return;
    Label19->clear();
    Text2->clear();
    Text2->setEnabled(optSAIDA->isChecked());
    Text1->clear();
    Text1->setEnabled(false);
    for (core::MascaraEdit* d : datas) {
        limpaDataHistorico(d);
        d->setEnabled(false);
    }
}

void FrmAcertoEstoque::LimpaFiltrosPesquisa()
{
    for (QLineEdit* c : {Text2, txtprod, Text1, txtoper})
        c->clear();
    for (QLabel* l : {Label19, lblprod, lbloper})
        l->clear();
    for (core::MascaraEdit* d : {mskDtEmissao, mskdtemissao1, mskdtvalidade, mskdtvalidade1, mskdatainicial,
                                 mskDataFinal, mskdatpag, mskdatpag2})
        limpaDataHistorico(d);
    optTodos->setChecked(true);
    AjustaFiltrosOperacao();
    MontaGridDuplicatas();
}

bool FrmAcertoEstoque::saiuDoHistorico(QWidget* campo)
{
    if (campo == Text2) {
        Label19->setText(Text2->text().isEmpty() ? QString() : NomeDoFornecedor(Text2->text()).value_or(QString()));
        return true;
    }
    if (campo == txtprod) {
        lblprod->setText(NomeDoProdutoHistorico(txtprod->text()));
        return true;
    }
    if (campo == txtoper) {
        lbloper->setText(NomeDoOperador(txtoper->text()));
        return true;
    }
    // The date pairs exclude each other: a pair filled completely clears the others.
    const std::array<std::pair<core::MascaraEdit*, core::MascaraEdit*>, 4> pares {{
        {mskDtEmissao, mskdtemissao1},
        {mskdtvalidade, mskdtvalidade1},
        {mskdatainicial, mskDataFinal},
        {mskdatpag, mskdatpag2},
    }};
    for (const auto& [de, ate] : pares) {
        if (campo != de && campo != ate)
            continue;
        regraData(static_cast<core::MascaraEdit*>(campo));
        if (DataDoFiltro(de->text()) && DataDoFiltro(ate->text()))
            for (const auto& [outraDe, outraAte] : pares)
                if (outraDe != de) {
                    limpaDataHistorico(outraDe);
                    limpaDataHistorico(outraAte);
                }
        return true;
    }
    return false;
}

bool FrmAcertoEstoque::teclaNoHistorico(QWidget* campo, QKeyEvent* k)
{
    if (campo != Text1)
        return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        core::FocaProximoCampo(campo);
        return true;
    }
    const QString t = k->text();
    return !t.isEmpty() && t[0].isPrint() && !(t.size() == 1 && t[0].isDigit())
        && (k->modifiers() & Qt::ControlModifier) == 0;
}

// ---------------------------------------------------------------- search and row click

bool FrmAcertoEstoque::SaiDaAlteracaoHistorico()
{
    if (!ALTERACAO)
        return true;
    const bool conferencia = CONFERENCIA_NOTA && SENHA_CONFERENCIA;
    if (!perguntaHistorico(this, conferencia ? QStringLiteral("Deseja cancelar a conferencia ?")
                                             : QStringLiteral("Deseja cancelar a alteração ?")))
        return false;
    ALTERACAO = false;
    cod_alteracao.clear();
    avisoHistorico(this, conferencia ? QStringLiteral("Conferencia cancelada") : QStringLiteral("Alteração cancelada"),
                   Icon::Information);
    LimpaAcerto();
    if (conferencia && DESATIVA_CAMPO)
        HabilitaCamposAcerto();
    return true;
}

void FrmAcertoEstoque::PreparaHistorico()
{
    LimpaFiltrosPesquisa();
    MontaGridRequisicoes();
    MontaGridItensOperacao();
    const QDate hoje = platform::hoje();
    mskdatainicial->setText(hoje.addDays(-7).toString(FORMATO_DATA_HISTORICO));
    mskDataFinal->setText(hoje.toString(FORMATO_DATA_HISTORICO));
    PesquisaSilenciosa = true;
    cmdPesquisar_Click();
    PesquisaSilenciosa = false;
}

void FrmAcertoEstoque::cmdPesquisar_Click()
{
    if (!SaiDaAlteracaoHistorico())
        return;
    QList<OperacaoHistorico> operacoes;
    try {
        operacoes = PesquisaOperacoes(FiltrosDaTela());
    } catch (const core::Erro& e) {
        avisoHistorico(this, core::MensagemParaOperador(e), Icon::Critical);
        return;
    }
    MontaGridRequisicoes();
    MontaGridItensOperacao();
    habilitaAcoesHistorico(false);
    if (operacoes.isEmpty()) {
        if (!PesquisaSilenciosa)
            avisoHistorico(this, QStringLiteral("Nenhum registro encontrado"), Icon::Critical);
        LimpaAcerto();
        const QDate hoje = platform::hoje();
        mskDataFinal->setText(hoje.toString(FORMATO_DATA_HISTORICO));
        mskdatainicial->setText(InicioUltimosMeses(hoje));
        return;
    }
    gridoperacoes->setRedraw(false);
    gridoperacoes->adicionaLinhas(int(operacoes.size()), gridoperacoes->Rows() - 1,
                                  [&](int l, QStringList& celulas) {
                                      const OperacaoHistorico& o = operacoes[l];
                                      celulas << QString() << o.id << o.nota << o.fornecedor << o.dataHora
                                              << o.valor << o.chave;
                                  });
    if (CONFERENCIA_NOTA)
        PintaGridRequisicoes();
    gridoperacoes->setRedraw(true);
}

void FrmAcertoEstoque::gridoperacoes_Click(int linha, int coluna)
{
    core::Grade* g = gridoperacoes;
    if (!g->LinhaDeDados(linha))
        return;
    if (coluna == 0) {
        g->setRow(linha);
        core::AlternaMarcaCelula(g, 0);
        return;
    }
    if (!SaiDaAlteracaoHistorico())
        return;
    if (LinhaAtualHistorico == 0)
        LinhaAtualHistorico = 1;
    LinhaAnteriorHistorico = LinhaAtualHistorico;
    LinhaAtualHistorico = linha;
    lblnumeronota->setText(core::CelulaPorTitulo(g, linha, QStringLiteral("Nota")));
    const QString id = core::CelulaPorTitulo(g, linha, QStringLiteral("Id"));
    QList<ItemHistorico> itens;
    try {
        itens = ItensDaOperacao(id);
    } catch (const core::Erro& e) {
        avisoHistorico(this, core::MensagemParaOperador(e), Icon::Critical);
        return;
    }
    MontaGridItensOperacao();
    gridlista->setRedraw(false);
    gridlista->adicionaLinhas(int(itens.size()), gridlista->Rows() - 1, [&](int l, QStringList& c) {
        const ItemHistorico& i = itens[l];
        c << id << i.item << i.produto << i.descricao << i.operacao << i.qtd << i.valorUnitario << i.valorTotal
          << i.nota << i.emissao << i.icmsSt << i.frete << i.seguro << i.desconto << i.despesas << i.ipi
          << i.codigoPacote << i.pacotes << i.qtdPacote << QString();
    });
    // The marks: the previous row back to plain, the clicked one marked.
    bool autorizada = false;
    if (CONFERENCIA_NOTA) {
        if (g->LinhaDeDados(LinhaAnteriorHistorico))
            pintaLinhaInteira(g, LinhaAnteriorHistorico, COR_PRETA_HISTORICO, false);
        g->setRow(linha);
        g->setCol(0);
        autorizada = g->CellBackColor() == COR_AUTORIZADA;
        const bool mesma = gridlista->Rows() > 2 && core::CelulaPorTitulo(gridlista, 1, QStringLiteral("Código")) == id;
        pintaLinhaInteira(g, linha, COR_PRETA_HISTORICO, mesma && !autorizada);
    } else {
        if (g->LinhaDeDados(LinhaAnteriorHistorico))
            core::PintaLinhaGrid3(LinhaAnteriorHistorico, g, ULTIMA_COLUNA_MARCADA, 0, COR_PRETA_HISTORICO);
        core::PintaLinhaGrid3(linha, g, ULTIMA_COLUNA_MARCADA, 0, COR_AZUL_HISTORICO);
    }
    gridlista->setRedraw(true);
    g->setRow(linha);
    g->setCol(0);
    habilitaAcoesHistorico(gridlista->Rows() > 2 && !autorizada);
    // The next search narrowed to the clicked row's supplier and note.
    const QString fornecedor = core::CelulaPorTitulo(g, linha, QStringLiteral("Fornecedor"));
    if (!fornecedor.isEmpty()) {
        const auto codigo = CodigoDoFornecedorPorNome(fornecedor);
        Text2->setText(codigo.value_or(QString()));
        Label19->setText(codigo ? fornecedor : QString());
        Text1->setText(core::CelulaPorTitulo(g, linha, QStringLiteral("Nota")));
        Text3->setText(core::CelulaPorTitulo(g, linha, QStringLiteral("Chave NFE")));
    } else {
        Text2->clear();
        Label19->clear();
        Text1->clear();
    }
}

void FrmAcertoEstoque::gridoperacoes_DblClick()
{
    const int linha = gridoperacoes->Row();
    if (!gridoperacoes->LinhaDeDados(linha))
        return;
    QString texto;
    try {
        texto = MensagemPagaveisDaNota(core::CelulaPorTitulo(gridoperacoes, linha, QStringLiteral("Nota")));
    } catch (const core::Erro& e) {
        avisoHistorico(this, core::MensagemParaOperador(e), Icon::Critical);
        return;
    }
    if (texto.isEmpty())
        return;
    platform::interaction().show(this, {platform::programTitle(), texto, Icon::None});
}

// ---------------------------------------------------------------- the buttons

void FrmAcertoEstoque::cmdLimpa_Click()
{
    if (ALTERACAO) {
        if (!CancelaAlteracao())
            return;
        MontaGridAcerto();
    }
    LimpaFiltrosPesquisa();
    MontaGridItensOperacao();
    habilitaAcoesHistorico(false);
    const QDate hoje = platform::hoje();
    mskdatainicial->setText(hoje.addDays(-7).toString(FORMATO_DATA_HISTORICO));
    mskDataFinal->setText(hoje.toString(FORMATO_DATA_HISTORICO));
    cmdPesquisar_Click();
}

void FrmAcertoEstoque::CMDLIMPA2_Click()
{
    if (ALTERACAO) {
        if (!CancelaAlteracao())
            return;
        LimpaAcerto();
    }
    core::Grade* g = gridoperacoes;
    if (g->LinhaDeDados(LinhaAtualHistorico)) {
        if (CONFERENCIA_NOTA)
            pintaLinhaInteira(g, LinhaAtualHistorico, COR_PRETA_HISTORICO, false);
        else
            core::PintaLinhaGrid3(LinhaAtualHistorico, g, ULTIMA_COLUNA_MARCADA, 0, COR_PRETA_HISTORICO);
    }
    MontaGridItensOperacao();
    habilitaAcoesHistorico(false);
}

void FrmAcertoEstoque::cmdultimos_Click()
{
    if (ALTERACAO) {
        if (!CancelaAlteracao())
            return;
        LimpaAcerto();
    }
    optTodos->setChecked(true);
    LimpaFiltrosPesquisa();
    const QDate hoje = platform::hoje();
    mskDataFinal->setText(hoje.toString(FORMATO_DATA_HISTORICO));
    mskdatainicial->setText(InicioUltimosMeses(hoje));
    cmdPesquisar_Click();
}

void FrmAcertoEstoque::cmdestorna_Click()
{
    // 1.
    if (gridlista->Rows() < 3) {
        avisoHistorico(this, QStringLiteral("Selecione um requisição para ser estornada"), Icon::Information);
        return;
    }
    // 2, 3.
    if (!perguntaHistorico(this, QStringLiteral("Deseja realmente estornar a requisição selecionada ?")))
        return;
    if (!shell::PedeSenhaNivel(QStringLiteral("ADM"), QStringLiteral("Requisição"),
                               QStringLiteral("Não foi possivel efetuar a operação")))
        return;
    // 4.
    const QString id = core::CelulaPorTitulo(gridlista, 1, QStringLiteral("Código"));
    try {
        EstornaRequisicao(id);
    } catch (const core::Erro& e) {
        avisoHistorico(this,
                       QStringLiteral("Não foi possível estornar a requisição; nada foi alterado.\r\n")
                           + core::MensagemParaOperador(e),
                       Icon::Critical);
        return;
    }
    // 5 to 7.
    ladoImportacao().CarregaNFesPendentes(*this);
    for (int l = gridoperacoes->Rows() - 2; l >= 1; --l)
        if (core::CelulaPorTitulo(gridoperacoes, l, QStringLiteral("Id")) == id)
            gridoperacoes->RemoveItem(l);
    MontaGridItensOperacao();
    cmdLimpa_Click();
}

} // namespace stock

#include "frmorcamento.h"

#include "aomostrar.h"
#include "conclusao.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/insertupdate.h"
#include "core/nomeado.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "products/frmprodutos.h"
#include "registers/novocodigo.h"
#include "registers/frmcadcli.h"
#include "schema/larguras.h"
#include "widgets/campos.h"
#include "widgets/camposformulario.h"
#include "widgets/datas.h"
#include "widgets/editmonetario.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sales {
namespace {

using core::nomeado;
using platform::Button;
using platform::Icon;

core::Conexao& cxOrcamento() { return core::CONEXAO_GERAL(); }

const QString MASCARA_DATA = QStringLiteral("##/##/####");
const QString KORVANTO = QStringLiteral("KORVANTO");
const QString ATENCAO_MAIUSCULO = QStringLiteral("ATENÇÃO");
const QString ERRO_TITULO = QStringLiteral("Erro...");
const QString PRECO_INVALIDO = QStringLiteral("O VALOR DIGITADO NO PREÇO UNITÁRIO É INVÁLIDO, POR FAVOR CORRIGIR");

void mensagem(QWidget* pai, const QString& texto, Icon icone = Icon::None, const QString& titulo = {})
{
    platform::aviso(pai, texto, icone, titulo);
}

bool sim(QWidget* pai, const QString& texto, const QString& titulo)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, Button::Yes})
           == Button::Yes;
}

bool dataValida(const QString& texto) { return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")).isValid(); }

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

QLineEdit* caixa(const char* nome) { return nomeado(new QLineEdit, nome); }

QPushButton* botao(const QString& texto, const char* nome)
{
    auto* b = nomeado(new QPushButton(texto), nome);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmOrcamento::frmOrcamento(QWidget* parent)
    : FormularioProtegido(parent)
{
    setObjectName(QStringLiteral("frmOrcamento"));
    setWindowTitle(QStringLiteral("Orçamento Tovinex"));
    monta();
    liga();
    qApp->installEventFilter(this);
}

frmOrcamento::~frmOrcamento() { qApp->removeEventFilter(this); }

void frmOrcamento::monta()
{
    txtPed = caixa("txtPed");
    cmbStatus = nomeado(new QComboBox, "cmbStatus");
    cmbStatus->setEditable(true);
    cmbStatus->addItems({QStringLiteral("ORCAMENTO"), QStringLiteral("PEDIDO")});
    cmbStatus->setInsertPolicy(QComboBox::NoInsert);
    fraDadosChamada = nomeado(new QGroupBox(QStringLiteral("Dados do Orçamento")), "fraDadosChamada");
    Frame12 = nomeado(new QGroupBox(QStringLiteral("Pedidos")), "Frame12");
    optEletronica = nomeado(new QRadioButton(QStringLiteral("Nota Eletronica ")), "optEletronica");
    optNada = nomeado(new QRadioButton(QStringLiteral("Boletos")), "optNada");
    txtCodCliente = caixa("txtCodCliente");
    txtNomeCli = caixa("txtNomeCli");
    mskData = nomeado(new core::MascaraEdit(MASCARA_DATA), "mskData");
    txtFone = caixa("txtFone");
    txtCidade = caixa("txtCidade");
    FRAPRODUTOS = nomeado(new QGroupBox, "FRAPRODUTOS");
    txtProd = caixa("txtProd");
    TXTPRODUTONOME = caixa("TXTPRODUTONOME");
    CMBFORNECEDORES = nomeado(new QComboBox, "CMBFORNECEDORES");
    txtval = caixa("txtval");
    TXTPORCENTAGEM = caixa("TXTPORCENTAGEM");
    TXTVALORVENDA = caixa("TXTVALORVENDA");
    txtQtd = caixa("txtQtd");
    TXTTOTATOVIN = caixa("TXTTOTATOVIN");
    TXTTOTALCLIENTE = caixa("TXTTOTALCLIENTE");
    CMBESTOQUE = nomeado(new QComboBox, "CMBESTOQUE");
    // Editable only to show the answer put for an empty box ("NÃO"): the
    // operator chooses from the list and types nothing into it.
    CMBESTOQUE->setEditable(true);
    CMBESTOQUE->setInsertPolicy(QComboBox::NoInsert);
    CMBESTOQUE->lineEdit()->setReadOnly(true);
    BTNEXCLUISELEC = botao(QStringLiteral("Excluir"), "BTNEXCLUISELEC");
    GrdCD = nomeado(new core::Grade, "GrdCD");
    msktotal = nomeado(new core::EditMonetario, "msktotal");
    TXTTOTALCLIENTEPAGAR = caixa("TXTTOTALCLIENTEPAGAR");
    TXTFRETE = caixa("TXTFRETE");
    txtValorImp = caixa("txtValorImp");
    txtValorManut = caixa("txtValorManut");
    txtCond = caixa("txtCond");
    mskdtvenc = nomeado(new core::MascaraEdit(MASCARA_DATA), "mskdtvenc");
    FRAMECONDICAO = nomeado(new QGroupBox(QStringLiteral("Condições do Cliente:")), "FRAMECONDICAO");
    MSKVALORTOTALCLIENTE = caixa("MSKVALORTOTALCLIENTE");
    TXTPARCELAS = caixa("TXTPARCELAS");
    GRIDPARCELA = nomeado(new core::Grade, "GRIDPARCELA");
    TXTALTERARPARCELA = caixa("TXTALTERARPARCELA");
    MSKALTERADATA = nomeado(new core::MascaraEdit(MASCARA_DATA), "MSKALTERADATA");
    TXTALTERAVALOR = caixa("TXTALTERAVALOR");
    TXTALTERARDOC = caixa("TXTALTERARDOC");
    BTNALTERAR = botao(QStringLiteral("Alterar"), "BTNALTERAR");
    cmblimpa = botao(QStringLiteral("Exclui Todas"), "cmblimpa");
    FRAMECOMANDOS = nomeado(new QGroupBox(QStringLiteral("Comandos:")), "FRAMECOMANDOS");
    cmdNovo = botao(QStringLiteral("Novo"), "cmdNovo");
    cmdSalvar = botao(QStringLiteral("Salvar"), "cmdSalvar");
    cmdExcluir = botao(QStringLiteral("Excluir"), "cmdExcluir");
    cmdVisualiza = botao(QStringLiteral("Impressão"), "cmdVisualiza");
    cmdconcluir = botao(QStringLiteral("Concluir"), "cmdconcluir");
    cmdFechar = botao(QStringLiteral("Sair"), "cmdFechar");

    // Header: status and number.
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Status:")));
    topo->addWidget(cmbStatus);
    topo->addWidget(new QLabel(QStringLiteral("Número:")));
    topo->addWidget(txtPed);
    topo->addStretch();
    for (const char16_t* ajuda : {u"F2 - Pesquisa Produtos", u"F3 - Pesquisa Clientes",
                                  u"F4 - Sair e Consultar Orçamento", u"F5 - Cadastro de Clientes",
                                  u"F6 - Cadastro de Produtos"})
        topo->addWidget(new QLabel(QString::fromUtf16(ajuda)));

    // Customer data.
    auto* pedidos = new QVBoxLayout(Frame12);
    pedidos->addWidget(optEletronica);
    pedidos->addWidget(optNada);
    auto* dados = new QGridLayout(fraDadosChamada);
    dados->addWidget(core::ComLegenda(QStringLiteral("Cliente"), txtCodCliente), 0, 0);
    dados->addWidget(core::ComLegenda(QString(), txtNomeCli), 0, 1, 1, 3);
    dados->addWidget(core::ComLegenda(QStringLiteral("Data"), mskData), 0, 4);
    dados->addWidget(core::ComLegenda(QStringLiteral("Telefone"), txtFone), 1, 0, 1, 2);
    dados->addWidget(core::ComLegenda(QStringLiteral("Cidade"), txtCidade), 1, 2, 1, 3);
    dados->addWidget(Frame12, 0, 5, 2, 1);
    dados->setColumnStretch(1, 3);
    dados->setColumnStretch(3, 2);

    // Items: entry line, grid, totals.
    auto* entrada = new QGridLayout;
    entrada->addWidget(core::ComLegenda(QStringLiteral("Produto:"), txtProd), 0, 0);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Produto"), TXTPRODUTONOME), 0, 1, 1, 3);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Fornecedor"), CMBFORNECEDORES), 0, 4, 1, 2);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Vl. Uni. TOVIN"), txtval), 1, 0);
    entrada->addWidget(core::ComLegenda(QStringLiteral("lucro (%)"), TXTPORCENTAGEM), 1, 1);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Vl. Uni. Cliente"), TXTVALORVENDA), 1, 2);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Qtd. Itens"), txtQtd), 1, 3);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Total TOVIN"), TXTTOTATOVIN), 1, 4);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Total Cliente"), TXTTOTALCLIENTE), 1, 5);
    entrada->addWidget(core::ComLegenda(QStringLiteral("Estoque"), CMBESTOQUE), 1, 6);
    entrada->addWidget(BTNEXCLUISELEC, 1, 7, Qt::AlignBottom);
    entrada->setColumnStretch(1, 1);
    entrada->setColumnStretch(3, 1);
    auto* totais = new QHBoxLayout;
    totais->addWidget(core::ComLegenda(QStringLiteral("Total TOVIN a pagar"), msktotal));
    totais->addWidget(core::ComLegenda(QStringLiteral("Total CLIENTE"), TXTTOTALCLIENTEPAGAR));
    totais->addWidget(core::ComLegenda(QStringLiteral("Frete R$:"), TXTFRETE));
    totais->addWidget(core::ComLegenda(QStringLiteral("Instalação do Sistema"), txtValorImp));
    totais->addWidget(core::ComLegenda(QStringLiteral("Manutenção do sistema:"), txtValorManut));
    auto* produtos = new QVBoxLayout(FRAPRODUTOS);
    produtos->addLayout(entrada);
    produtos->addWidget(GrdCD, 1);
    produtos->addLayout(totais);

    // Customer conditions: total to the customer and installments.
    auto* alteracao = new QHBoxLayout;
    const struct {
        const char16_t* rotulo;
        QWidget* campo;
    } grupo[] = {{u"Parcela:", TXTALTERARPARCELA}, {u"Venc.:", MSKALTERADATA}, {u"Valor:", TXTALTERAVALOR},
                 {u"Nº Doc.:", TXTALTERARDOC}};
    for (const auto& g : grupo) {
        auto* l = new QLabel(QString::fromUtf16(g.rotulo));
        alteracao->addWidget(l);
        alteracao->addWidget(g.campo);
        m_grupoAlteracao << l << g.campo;
    }
    alteracao->addWidget(BTNALTERAR);
    m_grupoAlteracao << BTNALTERAR;
    auto* condicao = new QGridLayout(FRAMECONDICAO);
    condicao->addWidget(core::ComLegenda(QStringLiteral("Total ao Cliente"), MSKVALORTOTALCLIENTE), 0, 0);
    condicao->addWidget(core::ComLegenda(QStringLiteral("Parcelas"), TXTPARCELAS), 0, 1);
    condicao->addWidget(cmblimpa, 0, 2, Qt::AlignBottom);
    condicao->addWidget(GRIDPARCELA, 1, 0, 1, 3);
    condicao->addLayout(alteracao, 2, 0, 1, 3);

    auto* observacoes = new QGridLayout;
    observacoes->addWidget(core::ComLegenda(QStringLiteral("Observações:"), txtCond), 0, 0);
    observacoes->addWidget(core::ComLegenda(QStringLiteral("Validade do Orçamento:"), mskdtvenc), 1, 0);
    observacoes->setRowStretch(2, 1);
    auto* comandos = new QHBoxLayout(FRAMECOMANDOS);
    for (QPushButton* b : {cmdNovo, cmdSalvar, cmdExcluir, cmdVisualiza, cmdconcluir, cmdFechar})
        comandos->addWidget(b);
    auto* baixo = new QHBoxLayout;
    baixo->addLayout(observacoes, 1);
    baixo->addWidget(FRAMECONDICAO, 1);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(topo);
    raiz->addWidget(fraDadosChamada);
    raiz->addWidget(FRAPRODUTOS, 1);
    raiz->addLayout(baixo);
    raiz->addWidget(FRAMECOMANDOS);
    GRIDPARCELA->setMaximumHeight(110);
    resize(1300, 700);

    // Enter order and the fields' behaviour.
    QWidget* ordem[] = {txtPed, cmbStatus, txtCodCliente, txtNomeCli, mskData, txtFone, txtCidade, optEletronica,
                        optNada, txtProd, TXTPRODUTONOME, CMBFORNECEDORES, txtval, TXTPORCENTAGEM,
                        TXTVALORVENDA, txtQtd, TXTTOTATOVIN, TXTTOTALCLIENTE, CMBESTOQUE, BTNEXCLUISELEC,
                        GrdCD, msktotal, TXTTOTALCLIENTEPAGAR, TXTFRETE, txtValorImp, txtValorManut,
                        mskdtvenc, txtCond, MSKVALORTOTALCLIENTE, TXTPARCELAS, cmblimpa, GRIDPARCELA,
                        TXTALTERARPARCELA, MSKALTERADATA, TXTALTERAVALOR, TXTALTERARDOC, BTNALTERAR,
                        cmdNovo, cmdSalvar, cmdExcluir, cmdVisualiza, cmdconcluir, cmdFechar};
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);
    for (QWidget* campo : ordem) {
        if (qobject_cast<QPushButton*>(campo) || qobject_cast<QRadioButton*>(campo) || qobject_cast<core::Grade*>(campo))
            continue;
        core::ComportamentoCampo::aplica(campo);
    }
    for (QLineEdit* c : {txtPed, txtCodCliente, txtNomeCli, txtFone, txtCidade, txtProd, txtval, txtValorManut})
        core::MaiusculasAoDigitar(c);

    // Every box takes the width of the column it is written to.
    const QString orc = QStringLiteral("ORCAMENTO");
    const QString item = QStringLiteral("ITEM_ORCAMENTO");
    schema::LimitaLargura(txtPed, orc, QStringLiteral("ORC_COD"));
    schema::LimitaLargura(txtCodCliente, orc, QStringLiteral("ORC_CLI"));
    schema::LimitaLargura(txtNomeCli, orc, QStringLiteral("ORC_CLINOM"));
    schema::LimitaLargura(txtFone, orc, QStringLiteral("ORC_CLI_TEL"));
    schema::LimitaLargura(txtCidade, orc, QStringLiteral("ORC_CLI_CID"));
    schema::LimitaLargura(txtCond, orc, QStringLiteral("ORC_OBSERVACAO"));
    schema::LimitaLargura(cmbStatus, orc, QStringLiteral("ORC_STATUS"));
    schema::LimitaLargura(txtProd, item, QStringLiteral("ITORC_PROD"));
    schema::LimitaLargura(CMBESTOQUE, item, QStringLiteral("ITORC_ESTOQUE"));
    schema::LimitaLargura(TXTPRODUTONOME, QStringLiteral("PRODUTOS"), QStringLiteral("PROD_NOME"));
    for (QLineEdit* c : {txtval, TXTPORCENTAGEM, TXTVALORVENDA, txtQtd, TXTTOTATOVIN, TXTTOTALCLIENTE,
                         TXTTOTALCLIENTEPAGAR, TXTFRETE, txtValorImp, txtValorManut, MSKVALORTOTALCLIENTE,
                         TXTPARCELAS, TXTALTERAVALOR, TXTALTERARDOC, TXTALTERARPARCELA})
        c->setMaxLength(30);
    msktotal->setMaxLength(30);

    protege(cmdNovo, QStringLiteral("CAPTION"));
    protege(cmdExcluir, QStringLiteral("CAPTION"));
    protege(cmdVisualiza, QStringLiteral("CAPTION"));
    protege(cmdSalvar, QStringLiteral("CAPTION"));
    protege(BTNEXCLUISELEC, QStringLiteral("CAPTION"));
    protege(BTNALTERAR, QStringLiteral("CAPTION"));
}

void frmOrcamento::liga()
{
    connect(cmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    // "Impressão" has no action in this system.
    connect(BTNEXCLUISELEC, &QPushButton::clicked, this, &frmOrcamento::BTNEXCLUISELEC_Click);
    connect(cmdNovo, &QPushButton::clicked, this, &frmOrcamento::cmdNovo_Click);
    connect(cmdSalvar, &QPushButton::clicked, this, &frmOrcamento::cmdSalvar_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &frmOrcamento::cmdExcluir_Click);
    connect(cmdconcluir, &QPushButton::clicked, this, &frmOrcamento::cmdconcluir_Click);
    connect(BTNALTERAR, &QPushButton::clicked, this, &frmOrcamento::BTNALTERAR_Click);
    connect(cmblimpa, &QPushButton::clicked, this, &frmOrcamento::cmblimpa_Click);
    connect(TXTALTERARDOC, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!t.isEmpty() && !core::InteiroDigitado(t))
            TXTALTERARDOC->setText(QStringLiteral("1"));
    });
    GRIDPARCELA->viewport()->installEventFilter(this);
    connect(txtPed, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!t.contains(u',') && !t.contains(u'+'))
            return;
        QString limpo = t;
        limpo.remove(u',');
        limpo.remove(u'+');
        txtPed->setText(limpo);
    });
    GrdCD->viewport()->installEventFilter(this);
}

void frmOrcamento::carrega()
{
    // The protected buttons the operator may not use stay disabled whatever the form enables.
    for (QWidget* b : std::initializer_list<QWidget*> {cmdNovo, cmdExcluir, cmdVisualiza, cmdSalvar, BTNEXCLUISELEC,
                                                       BTNALTERAR})
        if (!b->isEnabled())
            m_negados.insert(b);
    txtPed->setText(core::PrimeiroCodigoLivre2(QStringLiteral("ORCAMENTO"), QStringLiteral("ORC_COD")));
    cmbStatus->setCurrentText(QStringLiteral("PEDIDO"));
    optNada->setChecked(true);
    Config_GradeParcelas();
    Config_Grade();
    mskData->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    CMBESTOQUE->clear();
    CMBESTOQUE->addItems({QStringLiteral("SIM"), QStringLiteral("NAO")});
    CMBESTOQUE->setCurrentIndex(-1);
    CMBESTOQUE->setEditText(QString());
    TXTFRETE->setText(QStringLiteral("0,00"));
    msktotal->setText(QStringLiteral("0"));
    CarregaFornecedores();
    escondeAlteracao();
    habilita(cmdVisualiza, false);
}

void frmOrcamento::escondeAlteracao()
{
    for (QWidget* w : std::as_const(m_grupoAlteracao))
        w->hide();
}

void frmOrcamento::habilita(QWidget* controle, bool ligado)
{
    controle->setEnabled(ligado && !m_negados.contains(controle));
}

void frmOrcamento::Config_Grade()
{
    const struct {
        const char16_t* titulo;
        int largura;
    } colunas[] = {{u"SELECT", 800},
                   {u"CÓDIGO.", 800},
                   {u"DESCRICAO", 4000},
                   {u"QTD", 700},
                   {u"VALOR UNITÁRIO TOVIN", 2200},
                   {u"VALOR UNITÁRIO CLIENTE", 2200},
                   {u"TOTAL TOVIN", 1500},
                   {u"TOTAL CLIENTE", 1500},
                   {u"FORNECEDOR", 3600},
                   {u"ESTOQUE", 1000}};
    for (const auto& c : colunas)
        core::DefineColunaGrid(QString::fromUtf16(c.titulo), c.largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GrdCD, QStringLiteral("Arial"), 8);
}

void frmOrcamento::Config_GradeParcelas()
{
    core::DefineColunaGrid(QStringLiteral("PARC."), 750, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("VENCIMENTO"), 2000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("VALOR"), 1050, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Nº DOC."), 800, QStringLiteral("E"));
    core::MontaCabecalhoGrid(GRIDPARCELA, QStringLiteral("Arial"), 8);
}

void frmOrcamento::CarregaFornecedores()
{
    CMBFORNECEDORES->clear();
    CMBFORNECEDORES->addItems(FornecedoresOrcamento(cxOrcamento()));
    CMBFORNECEDORES->setCurrentIndex(-1);
}

// ---------------------------------------------------------------- customer

void frmOrcamento::MOSTRA_clientes()
{
    if (txtCodCliente->text().isEmpty())
        return;
    const QString codigo = CodigoClienteOrcamento(txtCodCliente->text());
    txtCodCliente->setText(codigo);
    const auto cliente = LeClienteOrcamento(cxOrcamento(), codigo);
    if (!cliente) {
        mensagem(this, QStringLiteral("NENHUM CLIENTE ENCONTRADO"));
        return;
    }
    txtNomeCli->setText(cliente->nome);
    txtFone->setText(cliente->telefone);
    txtCidade->setText(cliente->cidade);
    const auto esvazia = [this] {
        for (QLineEdit* c : {txtCidade, txtNomeCli, txtFone, txtCodCliente})
            c->clear();
    };
    if (cliente->cidade.trimmed().isEmpty()) {
        mensagem(this, QStringLiteral("CADASTRO DO CLIENTE ESTÁ INCOMPLETO, PREENCHA E TENTE NOVAMENTE"),
                 Icon::Information, KORVANTO);
        esvazia();
        txtCodCliente->setFocus();
        return;
    }
    if (cliente->telefone.trimmed().isEmpty()) {
        mensagem(this, QStringLiteral("CADASTRO DESTE CLIENTE ESTÁ INCOMPLETO, POR FAVOR COMPLETE E TENTE NOVAMENTE"),
                 Icon::Information, KORVANTO);
        esvazia();
        txtCodCliente->setFocus();
    }
}

void frmOrcamento::txtCodCliente_Enter()
{
    MOSTRA_clientes();
    // A refused customer keeps the focus in the code box.
    if (!txtCodCliente->text().isEmpty())
        txtNomeCli->setFocus();
}

void frmOrcamento::txtCidade_Enter()
{
    core::LimpaTextoCampo(txtCidade);
    const auto numero = core::InteiroDigitado(txtCodCliente->text());
    const bool registrado = numero
                            && !cxOrcamento()
                                    .consulta(QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICOD = ?"), {*numero})
                                    .eof();
    if (!registrado)
        txtCodCliente->setText(QStringLiteral("0"));
    txtProd->setFocus();
}

void frmOrcamento::mskData_Enter()
{
    if (mskData->ClipText().trimmed().isEmpty())
        mskData->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    txtProd->setFocus();
}

void frmOrcamento::mskdtvenc_Enter()
{
    if (dataValida(mskdtvenc->text())) {
        txtCond->setFocus();
        return;
    }
    mensagem(this, QStringLiteral("DATA E VALIDADE É INVÁLIDA"));
    core::ReiniciaMascara(mskdtvenc, MASCARA_DATA);
    mskdtvenc->setFocus();
}

// ---------------------------------------------------------------- items

void frmOrcamento::MOSTRA_produtos()
{
    if (txtProd->text().trimmed().isEmpty())
        return;
    auto produto = LeProdutoOrcamento(cxOrcamento(), txtProd->text());
    if (!produto) {
        txtProd->setText(core::PesquisaProdutoAtivo());
        if (txtProd->text().trimmed().isEmpty())
            return;
        produto = LeProdutoOrcamento(cxOrcamento(), txtProd->text());
        if (!produto)
            return;
    }
    txtProd->setText(produto->codigo);
    TXTPRODUTONOME->setText(produto->nome);
    txtval->setText(produto->custo);
    // The supplier box shows the product's supplier; it counts as chosen only
    // when it is one of the list.
    CMBFORNECEDORES->setCurrentIndex(CMBFORNECEDORES->findText(produto->fornecedor));
}

void frmOrcamento::txtProd_Enter()
{
    MOSTRA_produtos();
    CMBFORNECEDORES->setFocus();
}

void frmOrcamento::TXTPORCENTAGEM_Enter()
{
    const auto margem = ValorDigitado(TXTPORCENTAGEM->text());
    if (!margem) {
        mensagem(this, QStringLiteral("VALOR DIGITADO INVÁLIDO)"));
        TXTPORCENTAGEM->setText(QStringLiteral("0"));
        return;
    }
    const auto preco = ValorDigitado(txtval->text());
    if (!preco) {
        mensagem(this, PRECO_INVALIDO, Icon::Critical, ERRO_TITULO);
        txtval->setFocus();
        return;
    }
    TXTVALORVENDA->setText(PrecoCliente(*preco, *margem));
    txtQtd->setFocus();
}

void frmOrcamento::txtQtd_Enter()
{
    const auto quantidade = ValorDigitado(txtQtd->text());
    if (!quantidade) {
        mensagem(this, QStringLiteral("QUANTIDADE DIGITADA É INVÁLIDA"));
        txtQtd->clear();
        txtQtd->setFocus();
        return;
    }
    if (txtval->text().trimmed().isEmpty() || TXTVALORVENDA->text().trimmed().isEmpty()) {
        mensagem(this, QStringLiteral("IMPOSSÍVEL PROSSEGUIR VALOR DE PREÇO UNITÁRIO À TOVIN/CLIENTE NÃO EXISTEM, "
                                      "PARA PROSSEGUIR DIGITE OS VALORES"));
        txtQtd->clear();
        txtval->setFocus();
        return;
    }
    const auto empresa = ValorDigitado(txtval->text());
    const auto cliente = ValorDigitado(TXTVALORVENDA->text());
    if (!empresa || !cliente) {
        mensagem(this, PRECO_INVALIDO, Icon::Critical, ERRO_TITULO);
        (empresa ? TXTVALORVENDA : txtval)->setFocus();
        return;
    }
    TXTTOTATOVIN->setText(DuasCasas(*empresa * *quantidade));
    TXTTOTALCLIENTE->setText(DuasCasas(*cliente * *quantidade));
    CMBESTOQUE->setFocus();
}

void frmOrcamento::txtQtd_LostFocus()
{
    const auto quantidade = ValorDigitado(txtQtd->text());
    if (!quantidade || *quantidade <= core::Decimal(10))
        return;
    if (!sim(this, QStringLiteral("CONFIRMA A QUANTIDADE ACIMA DE 10 ITENS? "), ATENCAO_MAIUSCULO)) {
        txtQtd->clear();
        txtQtd->setFocus();
    }
}

// The stock box: the checks of an item, in order, at any key; Enter adds it.
// The key is used up: nothing is typed into the answer.
bool frmOrcamento::CMBESTOQUE_KeyPress(bool enter)
{
    const QString codigo = txtProd->text();
    if (codigo.trimmed().isEmpty()
        || !core::ExisteRegistro(QStringLiteral("PRODUTOS"), QStringLiteral("PROD_CODIGO = ?"), {codigo})) {
        mensagem(this, QStringLiteral("IMPOSSÍVEL REALIZAR UM LANÇAMENTO SEM UM PRODUTO PRÉ SELECIONADO"),
                 Icon::Critical, ATENCAO_MAIUSCULO);
        txtProd->setFocus();
        return true;
    }
    if (CMBFORNECEDORES->currentIndex() < 0 || CMBFORNECEDORES->currentText().isEmpty()) {
        mensagem(this, QStringLiteral("IMPOSSÍVEL REALIZAR UM LANÇAMENTO SEM O FORNECEDOR PRÉ SELECIONADO"),
                 Icon::Critical, ATENCAO_MAIUSCULO);
        CMBFORNECEDORES->setFocus();
        return true;
    }
    if (!EhValorDigitado(txtval->text())) {
        mensagem(this, PRECO_INVALIDO, Icon::Critical, ERRO_TITULO);
        txtval->setFocus();
        return true;
    }
    if (!EhValorDigitado(TXTVALORVENDA->text())) {
        mensagem(this, PRECO_INVALIDO, Icon::Critical, ERRO_TITULO);
        TXTPORCENTAGEM->setFocus();
        return true;
    }
    if (!EhValorDigitado(txtQtd->text())) {
        mensagem(this, QStringLiteral("A QUANTIDADE DIGITADA ESTÁ INCORRETA, POR FAVOR CORRIGIR"));
        txtQtd->setFocus();
        return true;
    }
    if (!EhValorDigitado(TXTTOTATOVIN->text()) || !EhValorDigitado(TXTTOTALCLIENTE->text())) {
        mensagem(this, PRECO_INVALIDO, Icon::Critical, ERRO_TITULO);
        txtQtd->setFocus();
        return true;
    }
    if (CMBESTOQUE->currentText().isEmpty())
        CMBESTOQUE->setEditText(QStringLiteral("NÃO"));
    if (!enter)
        return true;
    const auto duas = [](QLineEdit* c) { return DuasCasas(*ValorDigitado(c->text())); };
    GrdCD->adicionaCelulas({QString(), codigo, TXTPRODUTONOME->text(), txtQtd->text(), duas(txtval),
                            duas(TXTVALORVENDA), duas(TXTTOTATOVIN), duas(TXTTOTALCLIENTE),
                            CMBFORNECEDORES->currentText(), CMBESTOQUE->currentText()},
                           1);
    limpaLinhaDeEntrada();
    txtProd->setFocus();
    if (!platform::perguntaSimNao(this, QStringLiteral("DESEJA INCLUIR MAIS PRODUTOS NA GRADE?"),
                                  QStringLiteral("Atenção"), Button::Yes)) {
        SomaTotalEmpresa();
        SomaTotalCliente();
    }
    return true;
}

void frmOrcamento::limpaLinhaDeEntrada()
{
    for (QLineEdit* c : {txtProd, TXTPRODUTONOME, txtval, TXTVALORVENDA, txtQtd, TXTTOTATOVIN, TXTTOTALCLIENTE,
                         TXTPORCENTAGEM})
        c->clear();
    CMBFORNECEDORES->setCurrentIndex(-1);
    CMBESTOQUE->setCurrentIndex(-1);
    CMBESTOQUE->setEditText(QString());
}

QList<ItemOrcamento> frmOrcamento::itensDaGrade() const
{
    QList<ItemOrcamento> itens;
    for (int l = 1; l <= GrdCD->Rows() - 2; ++l) {
        const auto celula = [&](const char16_t* titulo) {
            return core::CelulaPorTitulo(GrdCD, l, QString::fromUtf16(titulo));
        };
        itens.append({celula(u"CÓDIGO."), celula(u"QTD"), celula(u"VALOR UNITÁRIO TOVIN"),
                      celula(u"VALOR UNITÁRIO CLIENTE"), celula(u"TOTAL TOVIN"), celula(u"TOTAL CLIENTE"),
                      celula(u"FORNECEDOR"), celula(u"ESTOQUE")});
    }
    return itens;
}

void frmOrcamento::SomaTotalEmpresa()
{
    core::Decimal soma;
    for (int l = 1; l <= GrdCD->Rows() - 2; ++l)
        soma += ValorDigitado(GrdCD->TextMatrix(l, 6)).value_or(core::Decimal());
    msktotal->setText(DuasCasas(soma));
    m_freteNoTotal = core::Decimal();
}

void frmOrcamento::SomaTotalCliente()
{
    core::Decimal soma;
    for (int l = 1; l <= GrdCD->Rows() - 2; ++l)
        soma += ValorDigitado(GrdCD->TextMatrix(l, 7)).value_or(core::Decimal());
    TXTTOTALCLIENTEPAGAR->setText(DuasCasas(soma));
    MSKVALORTOTALCLIENTE->setText(DuasCasas(soma));
}

void frmOrcamento::GrdCD_DblClick()
{
    const int linha = GrdCD->Row();
    if (!GrdCD->LinhaDeDados(linha) || GrdCD->TextMatrix(linha, 1).isEmpty())
        return;
    if (GrdCD->TextMatrix(linha, 0).isEmpty())
        GrdCD->setTextMatrix(linha, 0, QStringLiteral("X"));
    if (sim(this, QStringLiteral("DESEJA RETIRAR A SELEÇÃO DO OBJETO ?"), ATENCAO_MAIUSCULO)) {
        GrdCD->setTextMatrix(linha, 0, QString());
        return;
    }
    if (!sim(this, QStringLiteral("DESEJA ALTERAR O ITEM? "), ATENCAO_MAIUSCULO))
        return;
    habilita(BTNALTERAR, true);
    txtProd->setText(GrdCD->TextMatrix(linha, 1));
    TXTPRODUTONOME->setText(GrdCD->TextMatrix(linha, 2));
    txtQtd->setText(GrdCD->TextMatrix(linha, 3));
    txtval->setText(GrdCD->TextMatrix(linha, 4));
    TXTVALORVENDA->setText(GrdCD->TextMatrix(linha, 5));
    TXTTOTATOVIN->setText(GrdCD->TextMatrix(linha, 6));
    TXTTOTALCLIENTE->setText(GrdCD->TextMatrix(linha, 7));
    CMBFORNECEDORES->setCurrentIndex(CMBFORNECEDORES->findText(GrdCD->TextMatrix(linha, 8)));
    CMBESTOQUE->setEditText(GrdCD->TextMatrix(linha, 9));
    TXTPORCENTAGEM->setText(MargemDoItem(GrdCD->TextMatrix(linha, 6), GrdCD->TextMatrix(linha, 5)));
    GrdCD->RemoveItem(linha);
}

void frmOrcamento::BTNEXCLUISELEC_Click()
{
    if (txtProd->text().isEmpty()) {
        mensagem(this, QStringLiteral(" Dois cliques no item para excluir"));
        return;
    }
    // Only a quote loaded from the database has stored items to rewrite; on a
    // new one the number is only proposed, and items stored under it belong
    // to no quote of this form.
    if (orcamentoCarregado())
        SALVAITENS(cxOrcamento(), m_numeroCarregado, itensDaGrade());
    limpaLinhaDeEntrada();
    txtProd->setFocus();
}

// ---------------------------------------------------------------- freight, installation, maintenance

void frmOrcamento::TXTFRETE_Enter()
{
    if (TXTFRETE->text().trimmed().isEmpty())
        TXTFRETE->setText(QStringLiteral("0,00"));
    if (TXTFRETE->text() == u"0,00"
        && !sim(this, QStringLiteral("DESEJA PROSSEGUIR SEM O VALOR DE FRETE?"), QStringLiteral("Orçamento")))
        return;
    const auto frete = ValorDigitado(TXTFRETE->text());
    if (!frete) {
        mensagem(this, QStringLiteral("VALOR DE FRETE INVÁLIDO, VERIFIQUE"));
        TXTFRETE->selectAll();
        return;
    }
    // The freight replaces what an earlier Enter added, instead of adding again.
    const core::Decimal total = ValorDigitado(msktotal->textoFormatado()).value_or(core::Decimal());
    msktotal->setText(DuasCasas(total - m_freteNoTotal + *frete));
    m_freteNoTotal = *frete;
    core::FocaProximoCampo(TXTFRETE);
}

void frmOrcamento::txtValorImp_Enter()
{
    core::LimpaCaracteresMantemVirgula(txtValorImp);
    txtValorManut->setFocus();
    const QString texto = txtValorImp->text();
    if (!texto.isEmpty())
        txtValorImp->setText(core::FormataNumero(texto, 2));
    if (texto.isEmpty()) {
        mensagem(this, QStringLiteral("DIGITE O VALOR DA INSTALAÇÃO DO SISTEMA, DEPOIS PROSSIGA"));
        txtValorImp->setFocus();
        return;
    }
    if (!TXTTOTALCLIENTEPAGAR->text().isEmpty()) {
        const core::Decimal itens = ValorDigitado(TXTTOTALCLIENTEPAGAR->text()).value_or(core::Decimal());
        const core::Decimal instalacao = ValorDigitado(txtValorImp->text()).value_or(core::Decimal());
        MSKVALORTOTALCLIENTE->setText(DuasCasas(itens + instalacao));
        return;
    }
    mensagem(this, QStringLiteral("IMPOSSÍVEL CONTINUAR NÃO EXISTEM PRODUTOS AO CLIENTE"));
    txtValorImp->clear();
    txtCodCliente->setFocus();
}

void frmOrcamento::txtValorManut_Enter()
{
    if (!core::Decimal::ehNumero(txtValorManut->text())) {
        mensagem(this, QStringLiteral("VALOR DE MANUTENÇÃO É INVÁLIDO"));
        txtValorManut->clear();
        return;
    }
    core::LimpaCaracteresMantemVirgula(txtValorManut);
    mskdtvenc->setFocus();
    if (!txtValorManut->text().isEmpty())
        txtValorManut->setText(core::FormataNumero(txtValorManut->text(), 2));
}

// A number box left: a text that is not a number becomes "0" and any text
// is rewritten with two decimals. The price boxes of the entry line are
// emptied instead, so that a mistyped price is never taken as zero.
void frmOrcamento::saiNumero(QLineEdit* caixa)
{
    const bool precoDaLinha = caixa == txtval || caixa == TXTVALORVENDA || caixa == TXTTOTATOVIN
                              || caixa == TXTTOTALCLIENTE;
    const auto valor = ValorDigitado(caixa->text());
    if (!valor) {
        if (precoDaLinha)
            caixa->clear();
        else
            caixa->setText(DuasCasas(core::Decimal()));
        return;
    }
    caixa->setText(DuasCasas(*valor));
}

// ---------------------------------------------------------------- installments

void frmOrcamento::GeraParcelas()
{
    const auto data = QDate::fromString(mskData->text(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid())
        return;
    if (TXTPARCELAS->text().trimmed().isEmpty())
        TXTPARCELAS->setText(QStringLiteral("1"));
    const auto n = core::InteiroDigitado(TXTPARCELAS->text());
    if (!n || *n > 999) {
        mensagem(this, QStringLiteral("NÚMERO DE PARCELAS INVÁLIDO"), Icon::Information);
        TXTPARCELAS->clear();
        TXTPARCELAS->setFocus();
        return;
    }
    const auto total = ValorDigitado(MSKVALORTOTALCLIENTE->text());
    if (MSKVALORTOTALCLIENTE->text().trimmed().isEmpty() || !total) {
        mensagem(this, QStringLiteral("Falta valor Total das Parcelas"));
        return;
    }
    if (*n >= 1) {
        const core::Decimal valor = *total / core::Decimal(*n);
        qlonglong documento = core::InteiroDigitado(txtPed->text()).value_or(1);
        const QList<QDate> datas = VencimentosParcelas(data, int(*n));
        Config_GradeParcelas();
        for (int k = 1; k <= *n; ++k)
            GRIDPARCELA->adicionaCelulas({RotuloParcela(k, int(*n)), datas[k - 1].toString(QStringLiteral("dd/MM/yyyy")),
                                          DuasCasas(valor), QString::number(documento++)},
                                         1);
    }
    core::FocaProximoCampo(TXTPARCELAS);
}

void frmOrcamento::GRIDPARCELA_DblClick()
{
    const int linha = GRIDPARCELA->Row();
    if (!GRIDPARCELA->LinhaDeDados(linha) || GRIDPARCELA->TextMatrix(linha, 1).isEmpty()) {
        mensagem(this, QStringLiteral("CLICK INVÁLIDO"));
        return;
    }
    for (QWidget* w : std::as_const(m_grupoAlteracao))
        w->show();
    if (GRIDPARCELA->TextMatrix(linha, 2).isEmpty())
        return;
    TXTALTERARDOC->setText(GRIDPARCELA->TextMatrix(linha, 3));
    TXTALTERAVALOR->setText(core::FormataNumero(GRIDPARCELA->TextMatrix(linha, 2), 2));
    MSKALTERADATA->setText(GRIDPARCELA->TextMatrix(linha, 1));
    TXTALTERARPARCELA->setText(GRIDPARCELA->TextMatrix(linha, 0));
    TXTALTERARDOC->setFocus();
}

void frmOrcamento::BTNALTERAR_Click()
{
    if (!sim(this, QStringLiteral("DESEJA SALVAR A ALTERAÇÃO NA PARCELAS N° ") + TXTALTERARDOC->text()
                       + QStringLiteral(" ?"),
             {}))
        return;
    const int linha = GRIDPARCELA->Row();
    if (GRIDPARCELA->LinhaDeDados(linha)) {
        GRIDPARCELA->setTextMatrix(linha, 3, TXTALTERARDOC->text());
        GRIDPARCELA->setTextMatrix(linha, 2, core::FormataNumero(TXTALTERAVALOR->text(), 2));
        GRIDPARCELA->setTextMatrix(linha, 1, MSKALTERADATA->text());
        GRIDPARCELA->setTextMatrix(linha, 0, TXTALTERARPARCELA->text());
    }
    for (QLineEdit* c : {TXTALTERARDOC, TXTALTERAVALOR, TXTALTERARPARCELA})
        c->clear();
    core::ReiniciaMascara(MSKALTERADATA, MASCARA_DATA);
    escondeAlteracao();
    ConfereParcelas();
}

void frmOrcamento::ConfereParcelas()
{
    core::Decimal soma;
    for (int l = 1; l <= GRIDPARCELA->Rows() - 2; ++l)
        soma += ValorDigitado(GRIDPARCELA->TextMatrix(l, 2)).value_or(core::Decimal());
    if (soma != ValorDigitado(MSKVALORTOTALCLIENTE->text()).value_or(core::Decimal()))
        mensagem(this, QStringLiteral("OS VALORES DAS PARCELAS SÃO MAIORES QUE O VALOR TOTAL A PAGAR, ALTERE O VALOR "
                                      "DE ALGUMA PARCELA"));
}

void frmOrcamento::cmblimpa_Click()
{
    // Only a quote loaded from the database has installments stored under its
    // number; on a new one the number is only proposed.
    if (orcamentoCarregado())
        ExcluiParcelas(cxOrcamento(), m_numeroCarregado, txtCodCliente->text());
    Config_GradeParcelas();
}

void frmOrcamento::MostraParcelas()
{
    Config_GradeParcelas();
    const QList<Parcela> parcelas = LeParcelas(cxOrcamento(), txtPed->text().trimmed(), txtCodCliente->text());
    GRIDPARCELA->adicionaLinhas(int(parcelas.size()), 1, [&](int l, QStringList& c) {
        const Parcela& p = parcelas[l];
        c << p.rotulo << p.vencimento << p.valor << p.documento;
    });
}

QList<Parcela> frmOrcamento::parcelasDaGrade() const
{
    QList<Parcela> parcelas;
    const int linhas = GRIDPARCELA->Rows() - 2;
    if (linhas < 1 || GRIDPARCELA->TextMatrix(1, 0).trimmed().isEmpty())
        return parcelas;
    const int n = std::min<qlonglong>(core::InteiroDigitado(TXTPARCELAS->text()).value_or(linhas), linhas);
    for (int l = 1; l <= n; ++l)
        parcelas.append({GRIDPARCELA->TextMatrix(l, 0), GRIDPARCELA->TextMatrix(l, 1), GRIDPARCELA->TextMatrix(l, 2),
                         GRIDPARCELA->TextMatrix(l, 3)});
    return parcelas;
}

// ---------------------------------------------------------------- new, load, save, cancel

void frmOrcamento::Limpaorcamento()
{
    Config_Grade();
    Config_GradeParcelas();
    for (QLineEdit* c : {txtCodCliente, txtNomeCli, txtFone, txtCidade, txtProd, TXTPRODUTONOME, txtValorImp,
                         txtValorManut, txtCond, TXTVALORVENDA, TXTTOTATOVIN, TXTTOTALCLIENTE, TXTTOTALCLIENTEPAGAR,
                         MSKVALORTOTALCLIENTE, TXTPARCELAS})
        c->clear();
    for (QWidget* c : std::initializer_list<QWidget*> {txtNomeCli, txtFone, txtCidade})
        c->setEnabled(true);
    mskData->setText(QString());
    CMBFORNECEDORES->setCurrentIndex(-1);
    CMBESTOQUE->setCurrentIndex(-1);
    CMBESTOQUE->setEditText(QString());
    msktotal->setText(QStringLiteral("0"));
    core::ReiniciaMascara(mskdtvenc, MASCARA_DATA);
    TXTFRETE->setText(QStringLiteral("0,00"));
    m_freteNoTotal = core::Decimal();
    escondeAlteracao();
    m_numeroCarregado.clear();
    m_carregada = {};
}

void frmOrcamento::cmdNovo_Click()
{
    Limpaorcamento();
    mskData->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    txtPed->setText(core::PrimeiroCodigoLivre2(QStringLiteral("ORCAMENTO"), QStringLiteral("ORC_COD")));
    cmbStatus->setCurrentText(QStringLiteral("PEDIDO"));
    for (QWidget* c : std::initializer_list<QWidget*> {cmdSalvar, txtProd, CMBFORNECEDORES, mskData, txtValorImp,
                                                       txtValorManut, cmbStatus, FRAPRODUTOS, FRAMECONDICAO})
        habilita(c, true);
    habilita(cmdVisualiza, false);
    txtCodCliente->setFocus();
}

bool frmOrcamento::orcamentoCarregado() const
{
    return !m_numeroCarregado.isEmpty() && m_numeroCarregado == txtPed->text().trimmed();
}

void frmOrcamento::abreOrcamento(const QString& numero)
{
    txtPed->setText(numero);
    MostraOrc();
}

void frmOrcamento::txtPed_Enter()
{
    Limpaorcamento();
    MostraOrc();
}

void frmOrcamento::MostraOrc()
{
    for (QWidget* c : std::initializer_list<QWidget*> {cmdSalvar, txtProd, CMBFORNECEDORES, mskData, txtValorImp,
                                                       txtValorManut, cmbStatus})
        habilita(c, true);
    if (txtPed->text().trimmed().isEmpty()) {
        Limpaorcamento();
        return;
    }
    const QString numero = NumeroDoOrcamento(txtPed->text());
    Limpaorcamento();
    const auto lido = LeOrcamento(cxOrcamento(), numero);
    if (!lido) {
        mensagem(this, QStringLiteral("Não há registro com este número de Pedido."), Icon::Critical,
                 QStringLiteral("Atenção...!"));
        txtPed->setFocus();
        return;
    }
    const core::Registros& r = lido->linha;
    txtPed->setText(r.texto(QStringLiteral("ORC_COD")));
    txtCodCliente->setText(r.texto(QStringLiteral("ORC_CLI")));
    txtNomeCli->setText(r.texto(QStringLiteral("ORC_CLINOM")));
    const QString cliente = r.texto(QStringLiteral("ORC_CLI")).trimmed();
    if (!cliente.isEmpty() && cliente != u"0")
        MOSTRA_clientes();
    else
        for (QWidget* c : std::initializer_list<QWidget*> {txtNomeCli, txtFone, txtCidade})
            c->setEnabled(true);
    const auto data = core::LeData(r.texto(QStringLiteral("ORC_DATA")));
    mskData->setText(data ? data->toString(QStringLiteral("dd/MM/yyyy")) : QString());
    txtFone->setText(r.texto(QStringLiteral("ORC_CLI_TEL")));
    txtCidade->setText(r.texto(QStringLiteral("ORC_CLI_CID")));
    const auto validade = core::LeData(r.texto(QStringLiteral("ORC_DTENTREGA")));
    if (validade)
        mskdtvenc->setText(validade->toString(QStringLiteral("dd/MM/yyyy")));
    else
        core::ReiniciaMascara(mskdtvenc, MASCARA_DATA);
    const QString total = r.texto(QStringLiteral("ORC_TOTAL"));
    msktotal->setText(total);
    MSKVALORTOTALCLIENTE->setText(core::FormataNumero(total, 2));
    txtCond->setText(r.texto(QStringLiteral("ORC_OBSERVACAO")));
    const QString status = TextoDoStatus(r.texto(QStringLiteral("ORC_STATUS")));
    if (!status.isEmpty())
        cmbStatus->setCurrentText(status);
    m_numeroCarregado = txtPed->text().trimmed();
    m_carregada = core::ValoresDaLinha(r, ColunasGravadasOrcamento());
    if (lido->itens.isEmpty())
        return;
    // Read from the last item to the first, each under the header: the grid
    // shows them in their stored order.
    for (qsizetype i = lido->itens.size() - 1; i >= 0; --i) {
        const ItemOrcamento& it = lido->itens[i];
        GrdCD->adicionaCelulas({QString(), it.produto, lido->nomes[i], it.quantidade, it.unitario, it.unitarioCliente,
                                it.total, it.totalCliente, it.fornecedor, it.estoque},
                               1);
    }
    core::FocaProximoCampo(txtPed);
    habilita(cmdVisualiza, true);
    MostraParcelas();
}

// The note is filled from the quote's stored rows (changes not saved do not
// reach it); the quote itself is left as it is.
void frmOrcamento::cmdconcluir_Click()
{
    if (cmbStatus->currentText().trimmed() == u"CANCELADO") {
        mensagem(this, QStringLiteral("Pedido Somente Para Conferencia Ele Esta Cancelado!!"));
        return;
    }
    if (optNada->isChecked() || !optEletronica->isChecked())
        return;
    if (ConcluiOrcamentoNaNota())
        ConcluiOrcamentoNaNota()(this, txtPed->text().trimmed());
}

void frmOrcamento::cmdSalvar_Click()
{
    habilita(cmdVisualiza, true);
    const QString atencao = QStringLiteral("Atenção");
    const QString statusTexto = cmbStatus->currentText().trimmed();
    if (statusTexto == u"ORÇAMENTO" && !sim(this, QStringLiteral("É REALMENTE UM ORÇAMENTO?"), atencao))
        return;
    if (txtCodCliente->text().trimmed().isEmpty())
        return mensagem(this, QStringLiteral("IMPOSSÍVEL SALVAR SEM SER SELECIONADO UM CLIENTE"));
    if (!dataValida(mskData->text()))
        return mensagem(this, QStringLiteral("Preencha uma data correta"), Icon::Information, atencao);
    const QString letra = LetraDoStatus(statusTexto);
    if (letra.isEmpty())
        return mensagem(this, QStringLiteral("ESCOLHA SE REGISTRO SERÁ COMO ORÇAMENTO OU PEDIDO"), Icon::Information,
                        atencao);
    if (txtNomeCli->text().trimmed().isEmpty())
        return mensagem(this, QStringLiteral("Preencha o cliente"), Icon::Information, atencao);
    for (QLineEdit* c : {txtValorImp, txtValorManut})
        if (c->text().trimmed().isEmpty())
            c->setText(QStringLiteral("0,00"));
    if (!dataValida(mskdtvenc->text())) {
        if (!sim(this, QStringLiteral("Deseja emitir pedido sem data de vencimento?"), QStringLiteral("Orçamento")))
            return;
        mskdtvenc->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    }
    if (txtPed->text().trimmed().isEmpty())
        txtPed->setText(core::PrimeiroCodigoLivre2(QStringLiteral("ORCAMENTO"), QStringLiteral("ORC_COD")));
    const bool edicao = orcamentoCarregado();
    if (edicao && TXTTOTALCLIENTEPAGAR->text().isEmpty())
        TXTTOTALCLIENTEPAGAR->setText(MSKVALORTOTALCLIENTE->text());
    Orcamento o;
    o.numero = txtPed->text().trimmed();
    o.cliente = txtCodCliente->text().trimmed();
    o.cidade = txtCidade->text();
    o.telefone = txtFone->text();
    o.nome = txtNomeCli->text();
    o.data = mskData->text();
    o.observacao = txtCond->text();
    o.status = letra;
    o.validade = mskdtvenc->text();
    o.total = !TXTTOTALCLIENTEPAGAR->text().isEmpty() ? TXTTOTALCLIENTEPAGAR->text()
              : !MSKVALORTOTALCLIENTE->text().isEmpty() ? MSKVALORTOTALCLIENTE->text()
                                                         : QStringLiteral("0");
    o.totalCliente = MSKVALORTOTALCLIENTE->text();
    QString gravado;
    const QList<ItemOrcamento> itens = itensDaGrade();
    const QList<Parcela> parcelas = parcelasDaGrade();
    if (!core::ExecutaGravacao(this, [&] { gravado = GravaOrcamento(o, itens, parcelas, edicao ? m_carregada : core::LinhaCarregada {}); }))
        return;
    if (!edicao) {
        registers::AvisaCodigoTrocado(this, o.numero, gravado);
        Limpaorcamento();
        txtPed->setText(gravado);
        return;
    }
    mensagem(this, QStringLiteral("ALTERAÇÃO FEITA COM SUCESSO"), Icon::Information, KORVANTO);
    mensagem(this, QStringLiteral("PEDIDO REALIZADO COM SUCESSO"));
    cmdNovo_Click();
}

void frmOrcamento::cmdExcluir_Click()
{
    if (!orcamentoCarregado()) {
        mensagem(this, QStringLiteral("CARREGUE O ORÇAMENTO QUE DESEJA EXCLUIR, VERIFIQUE"));
        return;
    }
    if (!sim(this, QStringLiteral("Deseja realmente excluir este orçamento"), QStringLiteral("Atenção")))
        return;
    const QString nota =
        platform::interaction()
            .input(this, {KORVANTO, QStringLiteral("ENTRE COM UMA OBSERVAÇÃO SOBRE A EXCLUSÃO!"), QString()})
            .value_or(QString());
    const QString numero = m_numeroCarregado;
    if (!core::ExecutaGravacao(this, [&] { CancelaOrcamento(numero, nota); }))
        return;
    Limpaorcamento();
    txtPed->setText(core::PrimeiroCodigoLivre2(QStringLiteral("ORCAMENTO"), QStringLiteral("ORC_COD")));
    txtPed_Enter();
}

// ---------------------------------------------------------------- keys

void frmOrcamento::teclaF2()
{
    txtProd->setText(core::PesquisaProdutoAtivo());
    txtProd->setFocus();
    MOSTRA_produtos();
}

void frmOrcamento::teclaF3()
{
    txtCodCliente->clear();
    txtCodCliente->setText(core::PesquisaClienteFantasia(false));
    MOSTRA_clientes();
    txtProd->setFocus();
}

void frmOrcamento::teclaF4()
{
    reject();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"FrmConsultaOrcamento" && w->isVisible())
            return;
    core::abreFormularioProtegido(QStringLiteral("FrmConsultaOrcamento"), QStringLiteral("Consulta de Orçamentos"),
                                  nullptr, false);
}

void frmOrcamento::teclaF5()
{
    const QString codigo = txtCodCliente->text();
    core::abreFormularioProtegidoCom(QStringLiteral("FrmCadCli"), QStringLiteral("Cadastro de Clientes"), this,
                                     [codigo](QDialog* form) {
                                         auto* f = qobject_cast<registers::FrmCadCli*>(form);
                                         if (!f)
                                             return;
                                         AoMostrar::instala(f, [f, codigo] {
                                             if (auto* txtCod = f->findChild<QLineEdit*>(QStringLiteral("txtCod")))
                                                 txtCod->setText(codigo);
                                             f->MOSTRA_clientes();
                                         });
                                     });
}

void frmOrcamento::teclaF6()
{
    const QString codigo = GrdCD->LinhaDeDados(GrdCD->Row()) ? GrdCD->TextMatrix(GrdCD->Row(), 1) : QString();
    core::abreFormularioProtegidoCom(QStringLiteral("FrmProdutos"), QStringLiteral("CADASTROS DE PRODUTOS"), this,
                                     [codigo](QDialog* form) {
                                         auto* f = qobject_cast<products::FrmProdutos*>(form);
                                         if (!f)
                                             return;
                                         AoMostrar::instala(f, [f, codigo] {
                                             f->TXTCODPRO()->setText(codigo);
                                             f->MOSTRA_produtos();
                                         });
                                     });
}

bool frmOrcamento::trataTecla(QWidget* w, QKeyEvent* k)
{
    if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
        switch (k->key()) {
        case Qt::Key_F2: teclaF2(); return true;
        case Qt::Key_F3: teclaF3(); return true;
        case Qt::Key_F4: teclaF4(); return true;
        case Qt::Key_F5: teclaF5(); return true;
        case Qt::Key_F6: teclaF6(); return true;
        default: break;
        }
    }
    const int codigo = core::codigoDaTecla(k);
    const bool enter = ehEnter(k);
    const auto dentro = [w](QWidget* alvo) { return w == alvo || (w && w->parentWidget() == alvo); };
    if (dentro(txtProd) && codigo != 0 && txtCodCliente->text().isEmpty()) {
        mensagem(this, QStringLiteral("VOCÊ NÃO PODE INICIAR UM DOCUMENTO SEM CLIENTES"));
        txtCodCliente->setFocus();
        return true;
    }
    if (dentro(CMBFORNECEDORES) && codigo != 0) {
        // A supplier is chosen from the list only.
        if (enter)
            txtval->setFocus();
        return true;
    }
    if (dentro(CMBESTOQUE) && codigo != 0)
        return CMBESTOQUE_KeyPress(enter);
    if (enter && w)
        return trataEnter(dentro(cmbStatus) ? cmbStatus : w);
    return false;
}

bool frmOrcamento::trataEnter(QWidget* w)
{
    if (w == txtCodCliente)
        txtCodCliente_Enter();
    else if (w == txtNomeCli) {
        mskData->setFocus();
        mskData->selectAll();
    } else if (w == mskData)
        mskData_Enter();
    else if (w == txtFone)
        txtCidade->setFocus();
    else if (w == txtCidade)
        txtCidade_Enter();
    else if (w == mskdtvenc)
        mskdtvenc_Enter();
    else if (w == txtProd)
        txtProd_Enter();
    else if (w == txtval)
        TXTPORCENTAGEM->setFocus();
    else if (w == TXTPORCENTAGEM)
        TXTPORCENTAGEM_Enter();
    else if (w == txtQtd)
        txtQtd_Enter();
    else if (w == TXTFRETE)
        TXTFRETE_Enter();
    else if (w == txtValorImp)
        txtValorImp_Enter();
    else if (w == txtValorManut)
        txtValorManut_Enter();
    else if (w == txtPed)
        txtPed_Enter();
    else if (w == TXTPARCELAS)
        GeraParcelas();
    else
        return false;
    return true;
}

void frmOrcamento::saiDoCampo(QWidget* w)
{
    if (w == txtNomeCli || w == txtCond)
        core::LimpaTextoCampo(static_cast<QLineEdit*>(w));
    else if (w == txtQtd)
        txtQtd_LostFocus();
    else if (w == TXTPARCELAS || w == TXTALTERARPARCELA) {
        auto* c = static_cast<QLineEdit*>(w);
        if (!core::InteiroDigitado(c->text()))
            c->setText(QStringLiteral("1"));
    } else if (w == MSKALTERADATA) {
        if (!dataValida(MSKALTERADATA->text())) {
            mensagem(this, QStringLiteral("DATA DIGITADA É INVÁLIDA"));
            MSKALTERADATA->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
        }
    } else if (w == txtValorImp || w == txtValorManut)
        core::LimpaCaracteresMantemVirgula(static_cast<QLineEdit*>(w));
    else if (w == txtval || w == TXTVALORVENDA || w == TXTTOTATOVIN || w == TXTTOTALCLIENTE
             || w == TXTTOTALCLIENTEPAGAR || w == TXTFRETE || w == MSKVALORTOTALCLIENTE || w == TXTALTERAVALOR)
        saiNumero(static_cast<QLineEdit*>(w));
}

bool frmOrcamento::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == GrdCD->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        const int linha = GrdCD->LinhaDoClique(evento);
        if (linha >= 0)
            GrdCD->setRow(linha);
        GrdCD_DblClick();
        return true;
    }
    if (objeto == GRIDPARCELA->viewport() && evento->type() == QEvent::MouseButtonDblClick) {
        const int linha = GRIDPARCELA->LinhaDoClique(evento);
        if (linha >= 0)
            GRIDPARCELA->setRow(linha);
        GRIDPARCELA_DblClick();
        return true;
    }
    auto* w = qobject_cast<QWidget*>(objeto);
    if (!w || w->window() != this || !isEnabled())
        return FormularioProtegido::eventFilter(objeto, evento);
    if (evento->type() == QEvent::KeyPress) {
        if (trataTecla(w, static_cast<QKeyEvent*>(evento)))
            return true;
    } else if (evento->type() == QEvent::FocusOut && !m_tratando) {
        const auto* f = static_cast<QFocusEvent*>(evento);
        if (f->reason() != Qt::ActiveWindowFocusReason && f->reason() != Qt::PopupFocusReason
            && !core::paraUmaLista(f)) {
            m_tratando = true;
            saiDoCampo(w);
            m_tratando = false;
        }
    }
    return FormularioProtegido::eventFilter(objeto, evento);
}

} // namespace sales

/*
 * Shows and edits the settings held in the CONFIGURA table. The check boxes and the two text boxes
 * are loaded together and written together by "Salvar", guarded by the snapshot in m_carregada.
 * The grid works apart from that: each row stands for one column, is read with LeConfigura and is
 * written as soon as it is toggled or its typed value is confirmed. Passwords and keys are sealed
 * before they are stored and appear in the grid only as a mask. The row in CONFIGURA must exist
 * before anything is loaded, since later writes are updates.
 */
#include "frmconfgerais.h"

#include "cargasreferencia.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/configura.h"
#include "core/cp1252.h"
#include "widgets/formularios.h"
#include "core/gravacao.h"
#include "core/gravavel.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "platform/interaction.h"
#include "schema/larguras.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {
namespace {

using platform::Icon;

const QString Tabela = QStringLiteral("CONFIGURA");
// Named here because this column is handled apart from the other sealed ones: colunaSelada matches
// it by name, and its width comes from LarguraColunaSenhaFtp instead of the schema.
const QString ColunaSenhaFtp = QStringLiteral("CONF_PED_ONLINE_SENHA_FTP");
constexpr int LarguraColunaSenhaFtp = 100;   // varchar(100)

// The check boxes and text boxes, in the order "Salvar" writes them.
struct Caixa {
    const char* controle;
    const char16_t* legenda;
    const char* coluna;
};
// The position in this table is what ties an entry to its member: the constructor and
// CarregaConfiguracoes each keep an array of check boxes in this same order. A new or moved entry
// needs the same change in both arrays, and its column must also be added to BtnSalvarEmp_Click,
// which lists the columns by hand.
constexpr Caixa Marcas[] = {
    {"CHKFORNRELAVANCADO", u"HABILITA BOTAO DE CADASTRO DETALHADO NO CADASTRO DE FORNECEDORES",
     "CONF_FORN_HABILITA_BOTAO_CADASTRO_DETALHADO"},
    {"CHKHABBOTCADDETCLI", u"HABILITA BOTAO DE CADASTRO DETALHADO NO CADASTRO DE CLIENTES",
     "CONF_CLIENTE_HABILITA_BOTAO_CADASTRO_DETALHADO"},
    {"CHKBOTAOCLILOCALENTREGA", u"HABILITA BOTAO LOCAL DE ENTREGA NO CADASTRO DE CLIENTES",
     "CONF_CLIENTE_HABILITA_BOTAO_LOCAL_ENTREGA"},
    {"CHKBOTCLICONTATO", u"HABILITA BOTAO CONTATOS NO CADASTRO DE CLIENTES", "CONF_CLIENTE_HABILITA_BOTAO_CONTATOS"},
    {"chkentnotpend", u"ENTRADA DE NOTAS PENDENTE PARA CONFIRMAÇÃO", "CONF_ENTRADA_NOTA_PENDENTE"},
    {"chkimprimechamadoaosalvar", u"IMPRIME CHAMADO APÓS SALVAR (COM SOLICITAÇÃO)", "CONF_IMPRIME_CHAMADO_AO_SALVAR"},
    {"chkPesqCli", u"PESQUISA DE CLIENTE COM FILTRO DE BOLETO E LIMITE", "CONF_PESQ_CLI_COM_BOLETO_LIMITE"},
};

// One grid row for one column of CONFIGURA. With chave set, the column holds "S" or "N" and a
// double click flips it; otherwise the value is typed in the floating text box.
struct LinhaGrade {
    const char* coluna;
    const char16_t* descricao;
    bool chave;
    bool selado = false;   // a password or key: kept sealed, shown masked
};
// The rows appear in the grid in this order. None of these columns is also bound to a check box or
// text box above, so an immediate write from the grid does not touch a value that m_carregada is
// compared on.
constexpr LinhaGrade LinhasGrade[] = {
    {"CONF_PED_ONLINE_UTILIZA_FTP", u"UTILIZA FTP PARA PEDIDO ONLINE", true},
    {"CONF_PED_ONLINE_SERVIDOR_FTP", u"SERVIDOR FTP PARA PEDIDO ONLINE", false},
    {"CONF_PED_ONLINE_USUARIO_FTP", u"USUARIO FTP PARA PEDIDO ONLINE", false},
    {"CONF_PED_ONLINE_SENHA_FTP", u"SENHA FTP PARA PEDIDO ONLINE", false},
    {"CONF_DIRETORIO_NFE_APP", u"DIRETÓRIO PADRÃO NFE-APP", false},
    {"CONF_NFE_IPI_FORA_BC_ICMS", u"NFE NÃO INSERE IPI NA BASE DE CALCULO DO ICMS", true},
    {"CONF_FORMATA_NUMERO_ITEM_NFE", u"FORMATO 5 CASAS NO NUMERO DO ITEM DA NFE", true},
    {"CONF_CALCULA_CREDITO_ICMS", u"CALCULA O CREDITO ICMS NA NFE", true},
    {"CONF_UNTILIZA_CST_CSOSN_OUTROS", u"UTILIZA CST 90 OU CSOSN 900 COM CFOP 5929", true},
    {"CONF_NFE_FIXA_ULTIMA_NATUREZA", u"FIXA ULTIMA NATUREZA DE OPERAÇÃO UTILIZADA (NFE)", true},
    {"CONF_NFE_NAO_ALTERA_CAD_PROD", u" NF-E NÃO ALTERA CADASTRO DE PRODUTOS", true},
    {"CONF_NOVA_VERSAO_NFE", u"HABILITA NFE 4.0", true},
    {"CONF_BOLETO_GERADOR", u"BOLETO: GERADOR DOS BOLETOS", false},
    {"CONF_BOLETO_EMAIL_COPIA", u"BOLETO: E-MAIL EM CÓPIA DOS BOLETOS ENVIADOS", false},
    {"CONF_BOLETO_EMAIL_EMPRESA", u"BOLETO: NOME DA EMPRESA NO E-MAIL E NO BOLETO", false},
    {"CONF_BOLETO_EMAIL_TELEFONES", u"BOLETO: TELEFONES NO E-MAIL DOS BOLETOS", false},
    {"CONF_BOLETO_EMAIL_CONTATO", u"BOLETO: CONTATO NO E-MAIL DOS BOLETOS", false},
    {"CONF_BOLETO_SITE", u"BOLETO: SITE DO PORTAL DE BOLETOS", false},
    {"CONF_BOLETO_AGENCIA_CONTA_1", u"BOLETO: AGÊNCIA E CONTA 1", false},
    {"CONF_BOLETO_AGENCIA_CONTA_2", u"BOLETO: AGÊNCIA E CONTA 2", false},
    {"CONF_BOLETO_WEB_SERVIDOR", u"BOLETO WEB: SERVIDOR DO BANCO REMOTO", false},
    {"CONF_BOLETO_WEB_BANCO", u"BOLETO WEB: BANCO DE DADOS REMOTO", false},
    {"CONF_BOLETO_WEB_USUARIO", u"BOLETO WEB: USUÁRIO DO BANCO REMOTO", false},
    {"CONF_BOLETO_WEB_SENHA", u"BOLETO WEB: SENHA DO BANCO REMOTO", false, true},
    {"CONF_BOLETO_WEB_SENHA_SACADO", u"BOLETO WEB: SENHA INICIAL DOS SACADOS NO PORTAL", false, true},
    {"CONF_BOLETO_WEB_CLIENTE", u"BOLETO WEB: CÓDIGO DO CLIENTE NO PORTAL", false},
    {"CONF_BOLETO_WEB_DOMINIO_EMAIL", u"BOLETO WEB: DOMÍNIO DO E-MAIL DOS SACADOS", false},
    {"CONF_BOLETO_DOMINIO_PROPRIO", u"BOLETO WEB: DOMÍNIO PRÓPRIO", false},
    {"CONF_EMAIL_SERVIDOR_SMTP", u"E-MAIL: SERVIDOR SMTP (HOST OU HOST:PORTA)", false},
    {"CONF_EMAIL_USUARIO_SMTP", u"E-MAIL: USUÁRIO SMTP (REMETENTE)", false},
    {"CONF_EMAIL_SENHA_SMTP", u"E-MAIL: SENHA SMTP", false, true},
    {"CONF_EMAIL_COBRANCA", u"E-MAIL: ENDEREÇO DE COBRANÇA", false},
    {"CONF_NFSE_SERVIDOR", u"NFS-E: ENDEREÇO DO SERVIÇO DA PREFEITURA", false},
    {"CONF_NFSE_USUARIO", u"NFS-E: USUÁRIO", false},
    {"CONF_NFSE_SENHA", u"NFS-E: SENHA", false, true},
    {"CONF_NFSE_CNPJ_PREFEITURA", u"NFS-E: CNPJ DA PREFEITURA", false},
    {"CONF_NFSE_CNPJ_PRESTADOR", u"NFS-E: CNPJ DO PRESTADOR", false},
    {"CONF_NFSE_EMAIL_COPIA", u"NFS-E: E-MAIL EM CÓPIA", false},
    {"CONF_LOCALIZACAO_SERVIDOR", u"LOCALIZAÇÃO: ENDEREÇO DO SERVIÇO", false},
    {"CONF_LOCALIZACAO_CHAVE", u"LOCALIZAÇÃO: CHAVE DE ACESSO", false, true},
};

// Decides whether a column is masked on screen, typed as a password and sealed before writing. The
// FTP password is tested by name because its entry in LinhasGrade leaves selado at false.
bool colunaSelada(const QString& coluna)
{
    if (coluna == ColunaSenhaFtp)
        return true;
    for (const LinhaGrade& l : LinhasGrade)
        if (l.selado && coluna == QLatin1String(l.coluna))
            return true;
    return false;
}

const QString Sim = QStringLiteral("SIM");
const QString Nao = QStringLiteral("NÃO");

QString texto(const char16_t* t) { return QString::fromUtf16(t); }

// "desc|pattern|desc|pattern" as a file dialog filter.
QString filtroDialogo(const QString& filtro)
{
    // The pieces are taken in pairs, description then pattern, and a last piece without a partner
    // is dropped. "Texto|*.txt" becomes "Texto (*.txt)", while "(*.txt)|*.txt|(*.csv)|*.csv"
    // becomes "(*.txt);;(*.csv)", because those descriptions already hold their pattern in
    // parentheses.
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList filtros;
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        const QString descricao = partes[i];
        const QString padrao = partes[i + 1];
        filtros << (descricao.contains(QLatin1Char('(') + padrao + QLatin1Char(')'))
                        ? descricao
                        : descricao + QStringLiteral(" (") + padrao + QLatin1Char(')'));
    }
    return filtros.join(QStringLiteral(";;"));
}

// Returns the chosen path, or nothing after telling the user that no file was selected. A
// cancelled dialog and an empty path are treated alike, so callers only need to test the result
// and show no message of their own.
std::optional<QString> escolheArquivo(QWidget* parent, const QString& filtro)
{
    platform::FileRequest pedido;
    pedido.mode = platform::FileRequest::Mode::Open;
    pedido.filter = filtroDialogo(filtro);
    auto arquivo = platform::interaction().chooseFile(parent, pedido);
    if (!arquivo || arquivo->isEmpty()) {
        platform::interaction().show(parent, {QString(), QStringLiteral("Nenhum arquivo selecionado, verifique !"),
                                              Icon::Critical});
        return std::nullopt;
    }
    return arquivo;
}

QPushButton* botao(const char* nome, const char16_t* legenda)
{
    auto* b = new QPushButton(texto(legenda));
    b->setObjectName(QString::fromLatin1(nome));
    // Inside a QDialog an auto-default button is pressed by Enter typed in another field. Turning
    // this off keeps Enter in a text box from starting a save or an import.
    b->setAutoDefault(false);
    return b;
}

// Typed letters become capitals; the cursor stays where it was.
void emMaiusculas(QLineEdit* caixa)
{
    // textEdited is emitted for typing but not for setText, so the correction below does not call
    // this handler again. setText also moves the cursor to the end, which is why its position is
    // saved first and put back afterwards.
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [caixa](const QString& t) {
        const QString m = core::maiusculas(t);
        if (m == t)
            return;
        const int pos = caixa->cursorPosition();
        caixa->setText(m);
        caixa->setCursorPosition(pos);
    });
}

// Applies the shared field behaviour with its colours and its Enter-to-advance turned off, so
// Enter in the grid's text box stays free for confirming the value.
void selecionaAoEntrar(QLineEdit* caixa)
{
    core::ComportamentoCampo::Opcoes o;
    o.cores = core::ComportamentoCampo::Cores::Nenhuma;
    o.enterAvanca = false;
    core::ComportamentoCampo::aplica(caixa, o);
}

} // namespace

// Creates the settings row when the table is empty and does nothing when a row exists, so it can
// be called repeatedly. Without a row, the updates made by this form would have nothing to change.
void GarantaLinhaConfigura()
{
    if (core::ExecutaConsultaValor(QStringLiteral("SELECT COUNT(*) FROM CONFIGURA")).toLongLong() > 0)
        return;
    static const char* const colunas[] = {
        "CONF_FORN_HABILITA_BOTAO_CADASTRO_DETALHADO", "CONF_CLIENTE_HABILITA_BOTAO_CADASTRO_DETALHADO",
        "CONF_CLIENTE_HABILITA_BOTAO_LOCAL_ENTREGA",   "CONF_CLIENTE_HABILITA_BOTAO_CONTATOS",
        "CONF_ENTRADA_NOTA_PENDENTE",                  "CONF_IMPRIME_CHAMADO_AO_SALVAR",
        "CONF_FRASE_ETIQUETA_NFE",                     "CONF_PESQ_CLI_COM_BOLETO_LIMITE",
        "CONF_IP_SERVIDOR_BOLETO",                     "CONF_NFE_IPI_FORA_BC_ICMS",
        "CONF_FORMATA_NUMERO_ITEM_NFE",                "CONF_CALCULA_CREDITO_ICMS",
        "CONF_UNTILIZA_CST_CSOSN_OUTROS",              "CONF_NFE_FIXA_ULTIMA_NATUREZA",
        "CONF_NFE_NAO_ALTERA_CAD_PROD",
    };
    // The listed columns start out blank, which the form shows as an unchecked box, an empty text
    // or "NÃO".
    for (const char* c : colunas)
        core::AdicionaCampoValor(QString::fromLatin1(c), QString());
    core::ExecutaInsert(Tabela);
}

// Finds the longest password, in bytes, whose sealed form still fits the column. It tries one byte
// more at each turn and stops at the first size that would exceed 100, so it relies on
// TamanhoCifrado growing with its argument. If not even one byte fits, the result is 0.
int TamanhoMaximoSenhaFtp()
{
    int n = 0;
    while (core::TamanhoCifrado(n + 1) <= LarguraColunaSenhaFtp)
        ++n;
    return n;
}

// Reads a setting that may be sealed. A value not recognised as sealed is returned as stored, and
// a sealed one that cannot be opened gives an empty string, so the caller cannot tell that failure
// from a setting left blank.
QString LeConfiguraSelada(const QString& coluna)
{
    const QString guardada = core::LeConfigura(coluna);
    if (!core::EhCifrado(guardada))
        return guardada;
    return core::Decifra(guardada).value_or(QString());
}

// The same search as TamanhoMaximoSenhaFtp for whichever sealed column is given, taking the width
// from the schema except for the FTP password. The result counts bytes of the unsealed text, so
// compare it with a UTF-8 size and not with a number of characters.
int TamanhoMaximoSelado(const QString& coluna)
{
    const int largura = coluna == ColunaSenhaFtp ? LarguraColunaSenhaFtp
                                                 : schema::LarguraDeclarada(Tabela, coluna);
    int n = 0;
    while (core::TamanhoCifrado(n + 1) <= largura)
        ++n;
    return n;
}

QString SenhaFtpPedidoOnline() { return LeConfiguraSelada(ColunaSenhaFtp); }

// m_TXTVALOR is given the dialog as parent here because it never joins a layout: it floats over
// the grid cell being edited. The other widgets get their parent when the layouts take them in.
FrmConfGerais::FrmConfGerais(QWidget* parent)
    : QDialog(parent)
    , m_txtFraseEtiqueta(new QLineEdit)
    , m_txtIpservidorboleto(new QLineEdit)
    , m_GridConfig(new core::Grade)
    , m_TXTVALOR(new QLineEdit(this))
    , m_BtnSalvarEmp(botao("BtnSalvarEmp", u"Salvar"))
    , m_cmdImpNCM(botao("cmdImpNCM", u"Importar NCM (MDIC)"))
    , m_cmdImportaTributos(botao("cmdImportaTributos", u"Importar Margem Imposto (IBPT)"))
    , m_cmdTribSimples2(botao("cmdTribSimples2", u"Tributação NFE 4.0"))
    , m_cmbConfiguraBoleto(botao("cmbConfiguraBoleto", u"Configura Boleto"))
    , m_cmdCadSimplesNacional(botao("cmdCadSimplesNacional", u"Cadastra Simples Nacional"))
    , m_Command1(botao("Command1", u"Correçao Prod. Cont.Pagar"))
    , m_lblRegistrosProcessados(new QLabel(tr("Registros Processados")))
{
    setObjectName(QStringLiteral("FrmConfGerais"));
    setWindowTitle(QStringLiteral("CONFIGURAÇÕES GERAIS"));

    // Holds the addresses of the members, since the loop below creates the check boxes and stores
    // them through these pointers. The order must be that of Marcas, or a box would get the
    // caption of another setting.
    QCheckBox** marcas[] = {&m_CHKFORNRELAVANCADO, &m_CHKHABBOTCADDETCLI, &m_CHKBOTAOCLILOCALENTREGA,
                            &m_CHKBOTCLICONTATO,   &m_chkentnotpend,      &m_chkimprimechamadoaosalvar,
                            &m_chkPesqCli};
    auto* raiz = new QVBoxLayout(this);
    for (std::size_t i = 0; i < std::size(Marcas); ++i) {
        *marcas[i] = new QCheckBox(texto(Marcas[i].legenda));
        (*marcas[i])->setObjectName(QString::fromLatin1(Marcas[i].controle));
        raiz->addWidget(*marcas[i]);
    }
    m_txtFraseEtiqueta->setObjectName(QStringLiteral("txtFraseEtiqueta"));
    m_txtIpservidorboleto->setObjectName(QStringLiteral("txtIpservidorboleto"));
    for (QLineEdit* caixa : {m_txtFraseEtiqueta, m_txtIpservidorboleto}) {
        emMaiusculas(caixa);
        selecionaAoEntrar(caixa);
    }
    auto* textos = new QFormLayout;
    textos->addRow(tr("Frase Etiqueta NFe"), m_txtFraseEtiqueta);
    textos->addRow(tr("IP do Servidor de Boletos"), m_txtIpservidorboleto);
    raiz->addLayout(textos);

    m_GridConfig->setObjectName(QStringLiteral("GridConfig"));
    m_GridConfig->setMinimumHeight(260);
    raiz->addWidget(m_GridConfig, 1);
    m_TXTVALOR->setObjectName(QStringLiteral("TXTVALOR"));
    // The box stays hidden and disabled until a typed-value row is double-clicked;
    // GridConfig_DblClick shows it and fechaEdicao puts it back in this state.
    m_TXTVALOR->hide();
    m_TXTVALOR->setEnabled(false);
    // The filter lets this dialog see Enter before the text box handles it, and eventFilter turns
    // it into a call to TXTVALOR_Enter.
    m_TXTVALOR->installEventFilter(this);
    selecionaAoEntrar(m_TXTVALOR);

    auto* botoes = new QGridLayout;
    botoes->addWidget(m_BtnSalvarEmp, 0, 0);
    botoes->addWidget(m_cmdImpNCM, 0, 1);
    botoes->addWidget(m_cmdImportaTributos, 0, 2);
    botoes->addWidget(m_cmdTribSimples2, 0, 3);
    botoes->addWidget(m_cmbConfiguraBoleto, 1, 0);
    botoes->addWidget(m_cmdCadSimplesNacional, 1, 1);
    botoes->addWidget(m_Command1, 1, 2);
    raiz->addLayout(botoes);
    m_lblRegistrosProcessados->setObjectName(QStringLiteral("lblRegistrosProcessados"));
    raiz->addWidget(m_lblRegistrosProcessados);

    // setTabOrder links two widgets at a time, so each one is chained to the widget before it,
    // starting from the first check box. The floating text box is left out because it takes the
    // focus only when a row is opened.
    QWidget* anterior = *marcas[0];
    for (QWidget* w : std::initializer_list<QWidget*> {
             m_CHKHABBOTCADDETCLI, m_CHKBOTAOCLILOCALENTREGA, m_CHKBOTCLICONTATO, m_chkentnotpend,
             m_chkimprimechamadoaosalvar, m_chkPesqCli, m_txtFraseEtiqueta, m_txtIpservidorboleto, m_GridConfig,
             m_BtnSalvarEmp, m_cmdImpNCM, m_cmdImportaTributos, m_cmdTribSimples2, m_cmbConfiguraBoleto,
             m_cmdCadSimplesNacional, m_Command1}) {
        setTabOrder(anterior, w);
        anterior = w;
    }

    connect(m_BtnSalvarEmp, &QPushButton::clicked, this, &FrmConfGerais::BtnSalvarEmp_Click);
    connect(m_cmdImpNCM, &QPushButton::clicked, this, &FrmConfGerais::cmdImpNCM_Click);
    connect(m_cmdImportaTributos, &QPushButton::clicked, this, &FrmConfGerais::cmdImportaTributos_Click);
    connect(m_cmdTribSimples2, &QPushButton::clicked, this,
            [this] { cargasReferencia().MigraTributacaoProdutos(this); });
    connect(m_cmdCadSimplesNacional, &QPushButton::clicked, this, [this] {
        core::executaRotina(QStringLiteral("CadastraTributacoesPadraoSimples"), tr("Cadastra Simples Nacional"), this);
    });
    connect(m_cmbConfiguraBoleto, &QPushButton::clicked, this,
            [this] { core::abreFormularioModal(QStringLiteral("FrmConfiguraBoleto"), tr("Configura Boleto"), this); });
    // The signal counts data rows from 0, while TextMatrix also counts the fixed heading rows.
    // With one fixed row, a double click on the first setting arrives as 0 and is passed on as 1.
    connect(m_GridConfig, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { GridConfig_DblClick(linha + m_GridConfig->FixedRows()); });

    schema::LimitaLargura(m_txtFraseEtiqueta, Tabela, QStringLiteral("CONF_FRASE_ETIQUETA_NFE"));
    schema::LimitaLargura(m_txtIpservidorboleto, Tabela, QStringLiteral("CONF_IP_SERVIDOR_BOLETO"));

    resize(900, 720);
    // This must come before the loading, so that a new database already has its row when the
    // values are read and the snapshot is taken.
    GarantaLinhaConfigura();
    CarregaConfiguracoes();
}

// Fills the boxes and the grid from the database. The columns are queued first and ExecutaSelect
// then runs the query built from them, so no other query may be queued in between.
void FrmConfGerais::CarregaConfiguracoes()
{
    for (const Caixa& c : Marcas)
        core::AdicionaCampo(QString::fromLatin1(c.coluna));
    core::AdicionaCampo(QStringLiteral("CONF_FRASE_ETIQUETA_NFE"));
    core::AdicionaCampo(QStringLiteral("CONF_IP_SERVIDOR_BOLETO"));
    core::AdicionaTabela(Tabela);
    core::Registros rs;
    core::ExecutaSelect(rs);
    // The snapshot is cleared first, so that it stays empty when no row is found. Otherwise it
    // holds just the columns selected above, the ones "Salvar" writes, and GravaEdicao later uses
    // it to notice changes made elsewhere.
    m_carregada = {};
    if (!rs.eof()) {
        m_carregada = core::ValoresDaLinha(rs, rs.nomesColunas());
        QCheckBox* marcas[] = {m_CHKFORNRELAVANCADO, m_CHKHABBOTCADDETCLI, m_CHKBOTAOCLILOCALENTREGA,
                               m_CHKBOTCLICONTATO,   m_chkentnotpend,      m_chkimprimechamadoaosalvar,
                               m_chkPesqCli};
        // Only an exact "S" checks the box; an empty or different value leaves it unchecked, and
        // the next "Salvar" then stores "N".
        for (std::size_t i = 0; i < std::size(Marcas); ++i)
            marcas[i]->setChecked(rs.texto(QString::fromLatin1(Marcas[i].coluna)) == QLatin1String("S"));
        const QString frase = rs.texto(QStringLiteral("CONF_FRASE_ETIQUETA_NFE"));
        if (!frase.isEmpty())
            m_txtFraseEtiqueta->setText(frase);
        m_txtIpservidorboleto->setText(rs.texto(QStringLiteral("CONF_IP_SERVIDOR_BOLETO")));
    }
    // The headings must be in place before the rows are added, because the cells are filled by
    // position.
    MontaGradeConfiguracao();
    for (const LinhaGrade& l : LinhasGrade)
        AdicionaLinhaConfiguracao(QString::fromLatin1(l.coluna), texto(l.descricao), l.chave, false);
}

// CAMPO, S/N and NUMERICO have width 0: they are not for the user, but carry the column name and
// the kind of row alongside each setting. The double click and Enter handlers find these columns
// by title, so a title changed here must be changed there too.
void FrmConfGerais::MontaGradeConfiguracao()
{
    core::DefineColunaGrid(QStringLiteral("CAMPO"), 0, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("DESCRIÇÃO"), 5000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("VALOR"), 4000, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("S/N"), 0, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("NUMERICO"), 0, QStringLiteral("E"));
    core::MontaCabecalhoGrid(m_GridConfig, QStringLiteral("TAHOMA"), 10);
}

// Adds one setting to the grid. A key column shows "SIM" only for "S" and "NÃO" for everything
// else, blank included; a sealed column shows a fixed mask whether or not it has a value, so its
// content never reaches the grid.
void FrmConfGerais::AdicionaLinhaConfiguracao(const QString& colunaConfig, const QString& descricao, bool chave,
                                              bool numerico)
{
    const QString valor = core::LeConfigura(colunaConfig);
    QString mostrado;
    if (chave)
        mostrado = valor == QLatin1String("S") ? Sim : Nao;
    else if (colunaSelada(colunaConfig))
        mostrado = QString::fromLatin1(MascaraSenhaFtp);
    else
        mostrado = valor;
    // The cells are queued from left to right and must follow the order in which
    // MontaGradeConfiguracao defines the columns.
    core::AdicionaCelulaGrid(colunaConfig);
    core::AdicionaCelulaGrid(descricao);
    core::AdicionaCelulaGrid(mostrado);
    core::AdicionaCelulaGrid(chave ? QStringLiteral("S") : QStringLiteral("N"));
    core::AdicionaCelulaGrid(numerico ? QStringLiteral("S") : QStringLiteral("N"));
    core::AdicionaLinhaGrid(m_GridConfig, m_GridConfig->Rows() - 1);
}

int FrmConfGerais::coluna(const QString& titulo) const { return core::ColunaPorTitulo(m_GridConfig, titulo).toInt(); }

// Writes one setting at once, without waiting for "Salvar" and without the comparison against
// m_carregada, so for these rows the last workstation to write wins.
void FrmConfGerais::gravaColuna(const QString& colunaConfig, const QString& valor, const QString& rotulo)
{
    core::ExecutaGravacao(this, [&] {
        core::AdicionaCampoValor(colunaConfig, valor, rotulo);
        core::ExecutaUpdate(Tabela, QString());
    });
}

// Opens the editor for a typed value or flips a key setting and stores it. The row number includes
// the fixed rows, and rows outside the data are ignored.
void FrmConfGerais::GridConfig_DblClick(int linha)
{
    if (linha < m_GridConfig->FixedRows() || linha >= m_GridConfig->Rows())
        return;
    const int cValor = coluna(QStringLiteral("VALOR"));
    const QString tipo = m_GridConfig->TextMatrix(linha, coluna(QStringLiteral("S/N")));
    const QString colunaConfig = m_GridConfig->TextMatrix(linha, coluna(QStringLiteral("CAMPO")));
    if (colunaConfig.isEmpty())
        return;   // the empty last row
    if (tipo == QLatin1String("N")) {
        // The model index does not count the fixed rows, so they are taken off again here. The
        // rectangle is relative to the grid's viewport and must be mapped to the dialog, which is
        // the parent of the text box.
        const QRect celula = m_GridConfig->visualRect(m_GridConfig->model()->index(linha - m_GridConfig->FixedRows(), cValor));
        const QPoint canto = m_GridConfig->viewport()->mapTo(this, celula.topLeft());
        m_TXTVALOR->setGeometry(QRect(canto, celula.size()));
        const bool senha = colunaSelada(colunaConfig);
        m_TXTVALOR->setEchoMode(senha ? QLineEdit::Password : QLineEdit::Normal);
        // The same box serves all rows, so the limit left by the previous row is lifted before the
        // new one is set. A sealed column gets no limit here, as its limit is in bytes and is
        // checked on Enter.
        m_TXTVALOR->setMaxLength(32767);
        if (!senha)
            schema::LimitaLargura(m_TXTVALOR, Tabela, colunaConfig);
        // A password starts out empty instead of showing its mask, which would otherwise be sealed
        // and stored as if it had been typed.
        m_TXTVALOR->setText(senha ? QString() : m_GridConfig->TextMatrix(linha, cValor));
        m_linhaEditada = linha;
        m_TXTVALOR->setVisible(true);
        m_TXTVALOR->setEnabled(true);
        m_TXTVALOR->raise();
        // With the grid disabled, no other row can be opened while m_linhaEditada points to this
        // one.
        m_GridConfig->setEnabled(false);
        m_TXTVALOR->setFocus();
        return;
    }
    // Whatever is not "SIM" counts as off, so the first double click on a setting that was never
    // filled in turns it on.
    const bool liga = m_GridConfig->TextMatrix(linha, cValor) != Sim;
    m_GridConfig->setTextMatrix(linha, cValor, liga ? Sim : Nao);
    gravaColuna(colunaConfig, liga ? QStringLiteral("S") : QStringLiteral("N"));
}

void FrmConfGerais::fechaEdicao()
{
    m_GridConfig->setEnabled(true);
    m_TXTVALOR->setVisible(false);
    m_TXTVALOR->setEnabled(false);
}

// Confirms the value typed for the row in m_linhaEditada. A refused value leaves the box open with
// its text so that it can be corrected; an accepted one closes the editor and is written right
// away.
void FrmConfGerais::TXTVALOR_Enter()
{
    const int linha = m_linhaEditada;
    // The row is 0 when no edit is open, which is below the first data row as long as the grid has
    // a heading.
    if (linha < m_GridConfig->FixedRows())
        return;
    const QString colunaConfig = m_GridConfig->TextMatrix(linha, coluna(QStringLiteral("CAMPO")));
    const QString digitado = m_TXTVALOR->text();
    if (colunaSelada(colunaConfig)) {
        const int maximo = TamanhoMaximoSelado(colunaConfig);
        // The length is measured in UTF-8 bytes because that is what gets sealed: "ação" has 4
        // letters but takes 6 bytes.
        if (!digitado.isEmpty() && digitado.toUtf8().size() > maximo) {
            platform::interaction().show(this, {QStringLiteral("Atenção"),
                                                colunaConfig == ColunaSenhaFtp
                                                    ? tr("A senha do FTP pode ter no máximo %1 bytes (cada letra acentuada ocupa 2), verifique.")
                                                          .arg(maximo)
                                                    : tr("%1 pode ter no máximo %2 bytes (cada letra acentuada ocupa 2), verifique.")
                                                          .arg(m_GridConfig->TextMatrix(linha, coluna(QStringLiteral("DESCRIÇÃO"))))
                                                          .arg(maximo),
                                                Icon::Warning});
            return;
        }
        fechaEdicao();
        // The password is never shown back and is kept only sealed.
        if (!digitado.isEmpty())
            gravaColuna(colunaConfig, core::Cifra(digitado));
    } else {
        const QString descricao = m_GridConfig->TextMatrix(linha, coluna(QStringLiteral("DESCRIÇÃO")));
        // RecusaTexto gives the reason for refusing the text, or an empty string when it is
        // acceptable for the column's declared width. The grid cell is changed only after this
        // test.
        const QString recusa = core::RecusaTexto(descricao, digitado, schema::LarguraDeclarada(Tabela, colunaConfig));
        if (!recusa.isEmpty()) {
            platform::aviso(this, recusa, Icon::Critical, QStringLiteral("Atenção"));
            return;
        }
        m_GridConfig->setTextMatrix(linha, coluna(QStringLiteral("VALOR")), digitado);
        fechaEdicao();
        gravaColuna(colunaConfig, digitado, descricao);
    }
    // Clearing the text keeps a typed password from staying in the hidden box, and row 0 marks
    // that no edit is open.
    m_TXTVALOR->clear();
    m_linhaEditada = 0;
    m_GridConfig->setFocus();
}

// Writes the check boxes and the two text boxes after a confirmation, and closes the form only
// when the write succeeded. Grid settings are not included, as they were stored when they were
// changed.
void FrmConfGerais::BtnSalvarEmp_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja salvar ?"), QStringLiteral("Atenção")))
        return;
    const auto sn = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N"); };
    // The values are queued in shared state and are consumed by the ExecutaUpdate inside the write
    // below. The question comes earlier, so answering no leaves nothing queued.
    core::AdicionaCampoValor(QStringLiteral("CONF_FORN_HABILITA_BOTAO_CADASTRO_DETALHADO"), sn(m_CHKFORNRELAVANCADO));
    core::AdicionaCampoValor(QStringLiteral("CONF_CLIENTE_HABILITA_BOTAO_CADASTRO_DETALHADO"), sn(m_CHKHABBOTCADDETCLI));
    core::AdicionaCampoValor(QStringLiteral("CONF_CLIENTE_HABILITA_BOTAO_LOCAL_ENTREGA"), sn(m_CHKBOTAOCLILOCALENTREGA));
    core::AdicionaCampoValor(QStringLiteral("CONF_CLIENTE_HABILITA_BOTAO_CONTATOS"), sn(m_CHKBOTCLICONTATO));
    core::AdicionaCampoValor(QStringLiteral("CONF_ENTRADA_NOTA_PENDENTE"), sn(m_chkentnotpend));
    core::AdicionaCampoValor(QStringLiteral("CONF_IMPRIME_CHAMADO_AO_SALVAR"), sn(m_chkimprimechamadoaosalvar));
    core::AdicionaCampoValor(QStringLiteral("CONF_FRASE_ETIQUETA_NFE"), m_txtFraseEtiqueta->text().trimmed(),
                             tr("Frase Etiqueta NFe"));
    core::AdicionaCampoValor(QStringLiteral("CONF_IP_SERVIDOR_BOLETO"), m_txtIpservidorboleto->text(),
                             tr("IP do Servidor de Boletos"));
    core::AdicionaCampoValor(QStringLiteral("CONF_PESQ_CLI_COM_BOLETO_LIMITE"), sn(m_chkPesqCli));
    // The single row is written only when no other workstation changed these
    // settings since this form loaded them.
    const bool gravou = core::ExecutaGravacao(this, [&] {
        core::GravaEdicao(core::conexaoDoModulo(), Tabela, m_carregada, QString(), {},
                          [&] { core::ExecutaUpdate(Tabela, QString()); });
    });
    if (!gravou) {
        // After a failed write the values could still be queued, and the next write, such as a
        // double click in the grid, would pick them up. The form stays open with what the user
        // entered.
        core::LimpaCamposValores();
        return;
    }
    platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("Configurações foram salvas com sucesso"),
                                        Icon::Information});
    accept();
}

void FrmConfGerais::cmdImpNCM_Click()
{
    // The import starts only when a file was chosen; escolheArquivo has already told the user
    // otherwise.
    if (const auto arquivo = escolheArquivo(this, QStringLiteral("(*.txt)|*.txt|(*.csv)|*.csv")))
        cargasReferencia().ImportaNcm(*arquivo, m_cmdImpNCM, this);
}

void FrmConfGerais::cmdImportaTributos_Click()
{
    if (const auto arquivo = escolheArquivo(this, QStringLiteral("(*.txt)|*.txt| (*.csv)|*.csv")))
        cargasReferencia().ImportaIbpt(*arquivo, false, m_cmdImportaTributos, this);
}

// Enter on either the main keyboard or the numeric pad confirms the grid value. Returning true
// ends the event there, so it reaches neither the text box nor the dialog; everything else takes
// the normal path.
bool FrmConfGerais::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_TXTVALOR && evento->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            TXTVALOR_Enter();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// F1 does the same as the "Salvar" button, confirmation included.
void FrmConfGerais::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_F1) {
        ev->accept();
        BtnSalvarEmp_Click();
        return;
    }
    QDialog::keyPressEvent(ev);   // Esc closes without saving the boxes
}

} // namespace shell

/*
 * Keeps the operator register in SENHA_ABERTURA: loads a row by its code, inserts or updates it,
 * marks it inactive and prints the list. TXTCODIGO_Enter and btnNovo_Click set the form's state
 * (m_novo, m_carregada, m_codigoCarregado), which btnSalvar_Click and grava read to choose between
 * a new row and an edit of the loaded one. Excluding an operator keeps the row with SHSTATUS 'I'
 * and removes the rights of its login number unless another active operator shares that number. A
 * finished save or a confirmed exclusion ends in btnNovo_Click, which leaves the form ready for a
 * new operator.
 */
#include "frmcadoperador.h"
#include "core/conversoes.h"
#include "core/nomeado.h"

#include "widgets/campos.h"
#include "core/buscas.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/gravacao.h"
#include "core/cp1252.h"
#include "core/insertupdate.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"
#include "reports/engine/relatorio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <optional>

namespace shell {
namespace {

using platform::Button;
using platform::Icon;

using core::nomeado;

core::Conexao& cxCadoperador() { return core::CONEXAO_GERAL(); }

// A code or login number: digits only, within the columns' range.
std::optional<qlonglong> numeroInteiro(const QString& texto)
{
    return core::InteiroDigitado(texto);
}


QString agoraSql() { return platform::agora().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

} // namespace

core::Registros ConsultaListaOperadores()
{
    // CONCAT gives NULL when one part is NULL, so IFNULL keeps the INATIVO suffix for a row
    // without a name. A NULL SHSTATUS counts as active: the comparison is not true and the suffix
    // is empty. The order follows the plain SHNOM column, so the suffix does not affect it.
    return cxCadoperador().consulta(QStringLiteral(
        "SELECT CONCAT(IFNULL(SHNOM, ''), IF(SHSTATUS = 'I', '  -  INATIVO ', '')) AS NOME, "
        "SHNROPER AS OPERADOR, STATUS AS TIPO FROM SENHA_ABERTURA ORDER BY SHNOM"));
}

reports::Relatorio RelatorioListaOperadores(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("shell"), QStringLiteral("ActvListaOper"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    // Stripes the listing: detail rows with an even f.linha() get a grey background and odd ones
    // white. The callback captures nothing, so it can outlive this function together with the
    // returned report.
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
    });
    return r;
}

frmCadOperador::frmCadOperador(QWidget* parent)
    : FormularioProtegido(parent)
    , m_TXTCODIGO(nomeado(new QLineEdit, "TXTCODIGO"))
    , m_txtOperador(nomeado(new QLineEdit, "txtOperador"))
    , m_txtNome(nomeado(new QLineEdit, "txtNome"))
    , m_txtEndereco(nomeado(new QLineEdit, "txtEndereco"))
    , m_txtEmail(nomeado(new QLineEdit, "txtEmail"))
    , m_txtCPF(nomeado(new QLineEdit, "txtCPF"))
    , m_txtRG(nomeado(new QLineEdit, "txtRG"))
    , m_txtSenha(nomeado(new QLineEdit, "txtSenha"))
    , m_chkADM(nomeado(new QComboBox, "chkADM"))
    , m_CHKCONFERE(nomeado(new QCheckBox(tr("Conferencia de notas")), "CHKCONFERE"))
    , m_chkEdita(nomeado(new QCheckBox(tr("Edita Urgencia Chamados")), "chkEdita"))
    , m_chkmostra(nomeado(new QCheckBox(tr("Mostrar")), "chkmostra"))
    , m_lblqtd(nomeado(new QLabel, "lblqtd"))
    , m_btnNovo(nomeado(new QPushButton(tr("Novo")), "btnNovo"))
    , m_btnSalvar(nomeado(new QPushButton(tr("Salvar")), "btnSalvar"))
    , m_btnExcluir(nomeado(new QPushButton(tr("Excluir")), "btnExcluir"))
    , m_cmdrel(nomeado(new QPushButton(tr("Listagem")), "cmdrel"))
    , m_btnSair(nomeado(new QPushButton(tr("Sair")), "btnSair"))
{
    setObjectName(QStringLiteral("frmCadOperador"));
    setWindowTitle(QStringLiteral("CADASTRO DE OPERADOR"));
    m_chkADM->addItems({QStringLiteral("ADM"), QStringLiteral("USU"), QStringLiteral("TEC")});
    m_txtSenha->setEchoMode(QLineEdit::Password);
    for (QLineEdit* c : {m_txtNome, m_txtEndereco, m_txtEmail})
        core::MaiusculasAoDigitar(c);
    // The star also accepts an empty text, which matters for the password: on an edit, an empty
    // box means that the stored one is kept. A validator restricts typing only; setText from the
    // load still shows a stored CPF or RG that has punctuation.
    const QRegularExpression soDigitos(QStringLiteral("[0-9]*"));
    for (QLineEdit* c : {m_txtCPF, m_txtRG, m_txtSenha})
        c->setValidator(new QRegularExpressionValidator(soDigitos, c));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("CÓDIGO"), m_TXTCODIGO);
    campos->addRow(tr("OPERADOR"), m_txtOperador);
    campos->addRow(tr("NOME DO AUTORIZADO"), m_txtNome);
    campos->addRow(QStringLiteral("ENDEREÇO"), m_txtEndereco);
    campos->addRow(tr("EMAIL PARA NOTIFICACOES"), m_txtEmail);
    campos->addRow(tr("CPF"), m_txtCPF);
    campos->addRow(tr("RG"), m_txtRG);
    auto* linhaSenha = new QHBoxLayout;
    linhaSenha->addWidget(m_txtSenha, 1);
    linhaSenha->addWidget(m_chkmostra);
    campos->addRow(tr("SENHA"), linhaSenha);
    campos->addRow(tr("TIPO"), m_chkADM);
    campos->addRow(QString(), m_CHKCONFERE);
    campos->addRow(QString(), m_chkEdita);
    campos->addRow(tr("OPERADORES CADASTRADOS:"), m_lblqtd);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {m_btnNovo, m_btnSalvar, m_btnExcluir, m_cmdrel, m_btnSair}) {
        // Push buttons in a QDialog are auto-default, so Enter in a box could press one of them.
        // Here Enter moves between boxes or loads a code.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);

    QWidget* ordem[] = {m_TXTCODIGO, m_txtOperador, m_txtNome, m_txtEndereco, m_txtEmail, m_txtCPF, m_txtRG,
                        m_txtSenha, m_chkmostra, m_chkADM, m_CHKCONFERE, m_chkEdita, m_btnNovo, m_btnSalvar,
                        m_btnExcluir, m_cmdrel, m_btnSair};
    // Chains each widget to the one before it, so the Tab order is exactly the order of the array;
    // a new field has to be inserted there to be reached in its place.
    for (size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    using core::ComportamentoCampo;
    ComportamentoCampo::Opcoes verde;
    for (QLineEdit* c : {m_txtOperador, m_txtNome, m_txtEndereco, m_txtCPF, m_txtRG, m_txtSenha})
        ComportamentoCampo::aplica(c, verde);
    // The code and type boxes do not advance on Enter by themselves because eventFilter gives that
    // key its own meaning there: load the operator, or go to the save button.
    ComportamentoCampo::Opcoes semEnter;
    semEnter.enterAvanca = false;
    ComportamentoCampo::aplica(m_TXTCODIGO, semEnter);
    ComportamentoCampo::aplica(m_chkADM, semEnter);
    ComportamentoCampo::Opcoes email;
    email.cores = ComportamentoCampo::Cores::Nenhuma;
    email.enterAvanca = false;
    ComportamentoCampo::aplica(m_txtEmail, email);
    for (QWidget* c : {static_cast<QWidget*>(m_TXTCODIGO), static_cast<QWidget*>(m_txtOperador),
                       static_cast<QWidget*>(m_txtNome), static_cast<QWidget*>(m_txtEndereco),
                       static_cast<QWidget*>(m_txtCPF), static_cast<QWidget*>(m_txtRG),
                       static_cast<QWidget*>(m_txtSenha), static_cast<QWidget*>(m_chkADM)})
        core::CorSemFoco(c);
    // Qt calls the filter installed last first. Installed after ComportamentoCampo::aplica, this
    // form's filter sees a key before one installed by that call.
    for (QWidget* c : {static_cast<QWidget*>(m_TXTCODIGO), static_cast<QWidget*>(m_chkADM),
                       static_cast<QWidget*>(m_txtCPF), static_cast<QWidget*>(m_txtRG),
                       static_cast<QWidget*>(m_txtSenha)})
        c->installEventFilter(this);

    connect(m_chkmostra, &QCheckBox::toggled, this, [this](bool mostra) {
        m_txtSenha->setEchoMode(mostra ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(m_btnNovo, &QPushButton::clicked, this, &frmCadOperador::btnNovo_Click);
    connect(m_btnSalvar, &QPushButton::clicked, this, &frmCadOperador::btnSalvar_Click);
    connect(m_btnExcluir, &QPushButton::clicked, this, &frmCadOperador::btnExcluir_Click);
    connect(m_cmdrel, &QPushButton::clicked, this, &frmCadOperador::cmdrel_Click);
    connect(m_btnSair, &QPushButton::clicked, this, &QDialog::close);

    // Of the five buttons, only these three fall under the control rights; Listagem and Sair stay
    // usable for whoever may open the form.
    protege(m_btnNovo, QStringLiteral("CAPTION"));
    protege(m_btnSalvar, QStringLiteral("CAPTION"));
    protege(m_btnExcluir, QStringLiteral("CAPTION"));

    // The boxes whose typed text goes straight into a column are limited to its width. The
    // password is not among them, since SENHA receives the result of RegistroSenha rather than the
    // typed text.
    const QString t = QStringLiteral("SENHA_ABERTURA");
    schema::LimitaLargura(m_txtNome, t, QStringLiteral("SHNOM"));
    schema::LimitaLargura(m_txtEndereco, t, QStringLiteral("SHEND"));
    schema::LimitaLargura(m_txtEmail, t, QStringLiteral("SHEMAIL"));
    schema::LimitaLargura(m_txtCPF, t, QStringLiteral("SHCPF"));
    schema::LimitaLargura(m_txtRG, t, QStringLiteral("SHRG"));
}

namespace {
// Every column the save writes, compared with what was loaded.
const QStringList& colunasDoOperador()
{
    // The same list builds the SELECT in TXTCODIGO_Enter and the snapshot handed to GravaEdicao,
    // so a column added to camposDoOperador has to be added here too. SHCOD is absent because it
    // is the key of both statements and an edit does not change it.
    static const QStringList c {
        QStringLiteral("SHNOM"),  QStringLiteral("SHNROPER"), QStringLiteral("SENHA"),  QStringLiteral("SHEND"),
        QStringLiteral("SHEMAIL"), QStringLiteral("SHRG"),     QStringLiteral("SHCPF"),  QStringLiteral("STATUS"),
        QStringLiteral("NOMECOMP"), QStringLiteral("DTULTALT"), QStringLiteral("QUEMALT"),
        QStringLiteral("SHCONFERENOTA"), QStringLiteral("SHEDITA"),
    };
    return c;
}
} // namespace

void frmCadOperador::carrega() { AtualizaTotalOperadores(); }

// Gives Enter its meaning per box and keeps non-digits out of the CPF, RG and password boxes.
// Returning true swallows the key; what is not handled here goes on to the base class.
bool frmCadOperador::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() != QEvent::KeyPress)
        return FormularioProtegido::eventFilter(obj, ev);
    auto* k = static_cast<QKeyEvent*>(ev);
    const int codigo = core::codigoDaTecla(k);
    if (codigo == 13) {
        if (obj == m_TXTCODIGO) {
            TXTCODIGO_Enter();
            return true;
        }
        if (obj == m_chkADM) {
            m_btnSalvar->setFocus();
            return true;
        }
        return FormularioProtegido::eventFilter(obj, ev);
    }
    if (obj == m_txtCPF || obj == m_txtRG || obj == m_txtSenha) {
        // Codes 0 and 8 (backspace) pass along with the digits.
        if (codigo == 0 || codigo == 8 || (codigo >= '0' && codigo <= '9'))
            return FormularioProtegido::eventFilter(obj, ev);
        // A refused key is dropped silently, except in the password box, where a message explains
        // it. A letter there brings up the message, while a dot or comma is dropped without one,
        // as is a letter in the CPF box.
        if (obj == m_txtSenha && codigo != '.' && codigo != ',')
            platform::interaction().show(this, {QStringLiteral("Atenção"),
                                                QStringLiteral("Apenas números são permitidos"), Icon::Information});
        return true;
    }
    return FormularioProtegido::eventFilter(obj, ev);
}

void frmCadOperador::AtualizaTotalOperadores()
{
    // Counts every row, inactive operators included, so excluding an operator does not lower the
    // number shown.
    const core::Registros r = cxCadoperador().consulta(QStringLiteral("SELECT COUNT(*) FROM SENHA_ABERTURA"));
    m_lblqtd->setText(r.eof() ? QStringLiteral("0") : r.texto(0));
}

void frmCadOperador::limpaSeteCaixas()
{
    // Leaves the code box alone: after a failed lookup the code just typed is still needed, either
    // for the new operator or for correction.
    for (QLineEdit* c : {m_txtCPF, m_txtRG, m_txtEndereco, m_txtEmail, m_txtSenha, m_txtOperador, m_txtNome})
        c->clear();
}

void frmCadOperador::LimpaCamposOperador()
{
    // Unlike limpaSeteCaixas, this clears the code and both check boxes as well. The type chosen
    // in m_chkADM stays as it was.
    for (QLineEdit* c : {m_TXTCODIGO, m_txtOperador, m_txtNome, m_txtEndereco, m_txtEmail, m_txtCPF, m_txtRG,
                         m_txtSenha})
        c->clear();
    m_CHKCONFERE->setChecked(false);
    m_chkEdita->setChecked(false);
}

void frmCadOperador::TXTCODIGO_Enter()
{
    const auto codigo = numeroInteiro(m_TXTCODIGO->text());
    if (!codigo) {
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            QStringLiteral("CÓDIGO DO OPERADOR INVÁLIDO, VERIFIQUE"), Icon::Warning});
        return;
    }
    // The box is rewritten from the parsed number, so the code on screen and the login number
    // copied from it below have the same plain form.
    m_TXTCODIGO->setText(QString::number(*codigo));
    const core::Registros r = cxCadoperador().consulta(
        QStringLiteral("SELECT ") + colunasDoOperador().join(QLatin1Char(',')) + QStringLiteral(
                       " FROM SENHA_ABERTURA WHERE SHCOD = ?"),
        {*codigo});
    // The previous operator is forgotten before it is known whether the new code exists. Otherwise
    // a code that is not found would leave the old snapshot behind, and a later save could take it
    // for the row being edited. The two members always change together.
    m_carregada = {};
    m_codigoCarregado = -1;
    if (r.eof()) {
        const bool cria = platform::perguntaSimNao(
            this, QStringLiteral("Operador não encontrado. Deseja criar um operador com esse código?"),
            QStringLiteral("Atenção"));
        limpaSeteCaixas();
        // Accepting makes the next save an insert and proposes the code as login number: code 15
        // starts with login number 15. Declining leaves m_novo false and returns to the code box
        // for another try.
        m_novo = cria;
        if (cria) {
            m_txtOperador->setText(m_TXTCODIGO->text());
            m_txtNome->setFocus();
        } else {
            m_TXTCODIGO->setFocus();
        }
        return;
    }
    m_novo = false;
    m_carregada = core::ValoresDaLinha(r, colunasDoOperador());
    // The code box stays editable after the load, so the loaded code is kept apart; grava compares
    // the two to tell whether the box still names the row in m_carregada.
    m_codigoCarregado = *codigo;
    m_txtNome->setText(core::maiusculas(r.texto(QStringLiteral("SHNOM"))));
    m_txtEndereco->setText(core::maiusculas(r.texto(QStringLiteral("SHEND"))));
    m_txtEmail->setText(r.texto(QStringLiteral("SHEMAIL")));
    m_txtCPF->setText(r.texto(QStringLiteral("SHCPF")));
    m_txtRG->setText(r.texto(QStringLiteral("SHRG")));
    m_txtOperador->setText(r.texto(QStringLiteral("SHNROPER")));
    // The stored password is never shown. The box starts empty, and btnSalvar_Click accepts that
    // for an existing operator.
    m_txtSenha->clear();
    m_chkADM->setCurrentText(r.texto(QStringLiteral("STATUS")));
    m_txtOperador->setFocus();
    // Any value other than "S" leaves the box unchecked; the save writes "S" or "N".
    m_chkEdita->setChecked(r.texto(QStringLiteral("SHEDITA")) == QLatin1String("S"));
    m_CHKCONFERE->setChecked(r.texto(QStringLiteral("SHCONFERENOTA")) == QLatin1String("S"));
}

void frmCadOperador::btnNovo_Click()
{
    LimpaCamposOperador();
    m_carregada = {};
    m_codigoCarregado = -1;
    // The code is only proposed, not reserved. Another workstation may take it before the save, so
    // grava checks it again while writing.
    const QString codigo = core::proximoCodigoEm(cxCadoperador(), QStringLiteral("SHCOD"), QStringLiteral("SENHA_ABERTURA"), false);
    m_TXTCODIGO->setText(codigo);
    m_txtOperador->setText(codigo);
    m_novo = true;
    m_txtNome->setFocus();
}

bool frmCadOperador::numeroEmUso(qlonglong numero, qlonglong codigo)
{
    // The row of the given code is left out, so an operator that keeps its own number is not
    // refused. Inactive operators still hold their numbers, because SHSTATUS is not tested. When
    // several rows share the number, the one with the lowest code is named.
    const core::Registros r = cxCadoperador().consulta(
        QStringLiteral("SELECT SHCOD, SHNOM FROM SENHA_ABERTURA WHERE SHNROPER = ? AND SHCOD <> ? ORDER BY SHCOD"),
        {numero, codigo});
    if (r.eof())
        return false;
    // The message is shown here, so callers only have to stop. Code and name are filled in by one
    // arg() call: a name that happens to contain a mark such as %3 is not expanded again.
    platform::interaction().show(
        this, {QStringLiteral("Atenção"),
               QStringLiteral("O NÚMERO DE OPERADOR %1 JÁ É USADO PELO OPERADOR %2 - %3, VERIFIQUE")
                   .arg(numero)
                   .arg(r.texto(0), core::maiusculas(r.texto(1))),
               Icon::Warning});
    return true;
}

void frmCadOperador::btnSalvar_Click()
{
    const bool semSenha = m_txtSenha->text().isEmpty();
    const auto codigo = numeroInteiro(m_TXTCODIGO->text());
    // A row is looked up only when the form is not in new mode. After Novo, existe therefore stays
    // false even if another workstation has taken the code meanwhile, and grava then picks another
    // code instead of editing that stranger's row.
    bool existe = false;
    if (codigo && !m_novo)
        existe = !cxCadoperador().consulta(QStringLiteral("SELECT SHCOD FROM SENHA_ABERTURA WHERE SHCOD = ?"), {*codigo}).eof();
    // A missing password is refused only for a new operator; for an existing one it means no
    // change. An unreadable code leaves existe false, so with an empty password this message comes
    // before the one about the code.
    if (m_txtOperador->text().isEmpty() || m_txtNome->text().isEmpty() || (semSenha && !existe)) {
        platform::interaction().show(this, {QStringLiteral("Aviso..."), QStringLiteral("Campos importantes vazios"),
                                            Icon::Information});
        return;
    }
    if (!codigo) {
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            QStringLiteral("CÓDIGO DO OPERADOR INVÁLIDO, VERIFIQUE"), Icon::Warning});
        return;
    }
    // grava dereferences both numbers without testing them, so neither check may be moved after
    // the call to it.
    if (!numeroInteiro(m_txtOperador->text())) {
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            QStringLiteral("NÚMERO DO OPERADOR INVÁLIDO, VERIFIQUE"), Icon::Warning});
        return;
    }
    grava(existe);
}

// Adds the columns to core's pending list, which the following ExecutaInsert or ExecutaUpdate
// writes. The list must have been cleared first, or values left from an earlier save would go
// along.
void frmCadOperador::camposDoOperador(qlonglong numero, bool comSenha)
{
    using core::AdicionaCampoValor;
    const auto marca = [](const QCheckBox* c) { return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N"); };
    AdicionaCampoValor(QStringLiteral("SHNOM"), m_txtNome->text(), QStringLiteral("NOME DO AUTORIZADO"));
    AdicionaCampoValor(QStringLiteral("SHNROPER"), QString::number(numero));
    // When the password is left out of the list, the UPDATE does not touch SENHA.
    if (comSenha)
        AdicionaCampoValor(QStringLiteral("SENHA"), core::RegistroSenha(m_txtSenha->text()));
    AdicionaCampoValor(QStringLiteral("SHEND"), m_txtEndereco->text(), QStringLiteral("ENDEREÇO"));
    AdicionaCampoValor(QStringLiteral("SHEMAIL"), m_txtEmail->text(), QStringLiteral("EMAIL PARA NOTIFICACOES"));
    AdicionaCampoValor(QStringLiteral("SHRG"), m_txtRG->text(), QStringLiteral("RG"));
    AdicionaCampoValor(QStringLiteral("SHCPF"), m_txtCPF->text(), QStringLiteral("CPF"));
    AdicionaCampoValor(QStringLiteral("STATUS"), m_chkADM->currentText());
    // These three columns record who wrote the row last: computer name in lower case, time, and
    // the number of the operator logged in.
    AdicionaCampoValor(QStringLiteral("NOMECOMP"), core::NomeComputador().toLower());
    AdicionaCampoValor(QStringLiteral("DTULTALT"), agoraSql());
    AdicionaCampoValor(QStringLiteral("QUEMALT"), core::sessao().NRO_OPERADOR);
    AdicionaCampoValor(QStringLiteral("SHCONFERENOTA"), marca(m_CHKCONFERE));
    AdicionaCampoValor(QStringLiteral("SHEDITA"), marca(m_chkEdita));
}

void frmCadOperador::insere(qlonglong codigo, qlonglong numero)
{
    core::AdicionaCampoValor(QStringLiteral("SHCOD"), QString::number(codigo));
    // The password is always included here: btnSalvar_Click lets an empty one through only when
    // the row exists, and grava does not insert in that case.
    camposDoOperador(numero, true);
    core::ExecutaInsert(QStringLiteral("SENHA_ABERTURA"));
}

void frmCadOperador::grava(bool existe)
{
    const qlonglong codigo = *numeroInteiro(m_TXTCODIGO->text());
    const qlonglong numero = *numeroInteiro(m_txtOperador->text());
    // Only the operator this form loaded is edited; a row another workstation
    // removed since is not written again.
    const bool edicao = !m_novo && !m_carregada.vazia() && m_codigoCarregado == codigo;
    // A new row needs both tests to fail. If operator 7 was loaded and its row has vanished since,
    // existe is false but edicao is true, so the save goes the edit way and does not recreate it.
    // A free code 20 typed without loading anything fails both and is inserted.
    if (!existe && !edicao) {
        // The code typed or proposed, unless another workstation took it since:
        // then the next free one, and a login number that followed the code follows it.
        bool recusado = false;
        // GravaComNovoCodigo calls this to settle the code. With atual true the test reads FOR
        // UPDATE, so the answer rests on locked, current data rather than on an earlier snapshot.
        const auto escolhe = [&](core::Conexao& c, bool atual) -> QString {
            const bool livre = c.consulta(QStringLiteral("SELECT SHCOD FROM SENHA_ABERTURA WHERE SHCOD = ?")
                                              + (atual ? QStringLiteral(" FOR UPDATE") : QString()),
                                          {codigo})
                                   .eof();
            return livre ? QString::number(codigo)
                         : core::proximoCodigoEm(c, QStringLiteral("SHCOD"), QStringLiteral("SENHA_ABERTURA"), atual);
        };
        QString usado;
        core::LimpaCamposValores();
        const bool gravou = core::ExecutaGravacao(this, [&] {
            usado = core::GravaComNovoCodigo(
                cxCadoperador(), QStringLiteral("SENHA_ABERTURA"), QStringLiteral("SHCOD"),
                [&](const QString& novo) {
                    const qlonglong c = novo.toLongLong();
                    // If code 12 was proposed with login number 12 and 12 was taken meanwhile, a
                    // new code 13 also gives login number 13. A number chosen apart from the code,
                    // such as 50, stays 50.
                    const qlonglong n = (c != codigo && numero == codigo) ? c : numero;
                    if (numeroEmUso(n, c)) {
                        // Returning from this callback does not tell the outer calls that nothing
                        // was inserted; the flag does, and it keeps the success message from
                        // appearing.
                        recusado = true;
                        return;
                    }
                    insere(c, n);
                },
                escolhe);
        });
        if (recusado || !gravou)
            return;
        // Shows the code actually written, which can differ from the one typed, while the message
        // is open.
        m_TXTCODIGO->setText(usado);
        platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("Registro Adicionado com Sucesso"),
                                            Icon::Warning});
    } else {
        if (numeroEmUso(numero, codigo))
            return;
        if (platform::perguntaSimNao(this, QStringLiteral("Deseja alterar os dados desse operador?"))) {
            // An empty password box keeps the stored password.
            core::LimpaCamposValores();
            const bool gravou = core::ExecutaGravacao(this, [&] {
                // The snapshot from the load goes in with the row's key, so that changes saved by
                // another workstation since then can be noticed before the callback writes.
                core::GravaEdicao(cxCadoperador(), QStringLiteral("SENHA_ABERTURA"), m_carregada, QStringLiteral("SHCOD = ?"),
                                  {codigo}, [&] {
                                      camposDoOperador(numero, !m_txtSenha->text().isEmpty());
                                      core::ExecutaUpdate(QStringLiteral("SENHA_ABERTURA"),
                                                          QStringLiteral("SHCOD = ?"), {codigo});
                                  });
            });
            if (!gravou)
                return;
            platform::interaction().show(this, {QString(), QStringLiteral("Registro Alterado com Sucesso!"), Icon::Warning});
        }
    }
    // Reached after an insert, an update, and a "no" to the question above. Refused or failed
    // saves have already returned, so their boxes keep what was typed.
    btnNovo_Click();
    AtualizaTotalOperadores();
}

std::optional<QString> RecusaInativacaoOperador(qlonglong codigo)
{
    // An empty optional never equals a number, so a session code that cannot be read as one does
    // not match any operator here.
    if (core::InteiroDigitado(core::sessao().COD_OPERADOR) == codigo)
        return QStringLiteral("Você não pode desativar o seu próprio operador, verifique.");
    // BINARY makes the comparison with 'ADM' exact, including case. SHSTATUS needs the IS NULL
    // test because NULL <> 'I' is not true in SQL. No row means that the target is not an active
    // administrator, and the remaining check does not concern it.
    const core::Registros alvo = cxCadoperador().consulta(
        QStringLiteral("SELECT SHCOD FROM SENHA_ABERTURA WHERE SHCOD = ? AND BINARY STATUS = 'ADM' "
                       "AND (SHSTATUS IS NULL OR SHSTATUS <> 'I')"),
        {codigo});
    if (alvo.eof())
        return std::nullopt;
    // Inside a save's transaction the other administrators' rows stay locked until the end.
    const core::Registros outros = cxCadoperador().consulta(
        QStringLiteral("SELECT SHCOD FROM SENHA_ABERTURA WHERE SHCOD <> ? AND BINARY STATUS = 'ADM' "
                       "AND (SHSTATUS IS NULL OR SHSTATUS <> 'I') LIMIT 1 FOR UPDATE"),
        {codigo});
    if (outros.eof())
        return QStringLiteral("Este é o último operador ADM ativo e não pode ser desativado, verifique.");
    return std::nullopt;
}

void frmCadOperador::btnExcluir_Click()
{
    const auto recusa = [this](const QString& motivo) {
        platform::interaction().show(this, {QStringLiteral("Atenção"), motivo, Icon::Critical});
    };
    // A first check without a transaction, so that a forbidden exclusion is refused before the
    // question is asked. The check that counts is repeated below under the locks.
    if (const auto codigo = numeroInteiro(m_TXTCODIGO->text())) {
        if (const auto motivo = RecusaInativacaoOperador(*codigo))
            return recusa(*motivo);
    }
    const bool sim = platform::interaction().show(
                         this, {QStringLiteral("Atenção"),
                                QStringLiteral("Deseja Realmente excluir este Operador?\r\n(Obs.: As permissões serão excluídas)"),
                                Icon::Critical, {Button::Yes, Button::No}, Button::No})
                     == Button::Yes;
    if (sim) {
        if (const auto codigo = numeroInteiro(m_TXTCODIGO->text())) {
            core::Transacao t(cxCadoperador());
            // Locks the operator's row and reads its login number before anything changes; the
            // rights tables are keyed by that number, not by SHCOD.
            const core::Registros r = cxCadoperador().consulta(
                QStringLiteral("SELECT SHNROPER FROM SENHA_ABERTURA WHERE SHCOD = ? FOR UPDATE"), {*codigo});
            // Checked again under the locks: another workstation may have deactivated an administrator meanwhile.
            if (const auto motivo = RecusaInativacaoOperador(*codigo))
                return recusa(*motivo);
            cxCadoperador().executa(QStringLiteral("UPDATE SENHA_ABERTURA SET SHSTATUS = 'I' WHERE SHCOD = ?"), {*codigo});
            // Rights are keyed by the login number stored for this operator; they stay
            // while another active operator logs in with the same number.
            if (!r.eof() && !r.campo(0).isNull()) {
                const QString numero = r.texto(0);
                // If codes 5 and 8 both log in with number 30, deactivating 5 keeps the rights for
                // as long as 8 is active. Without this test 8 would lose them too.
                const bool compartilhado = !cxCadoperador().consulta(
                    QStringLiteral("SELECT SHCOD FROM SENHA_ABERTURA WHERE SHNROPER = ? AND SHCOD <> ? "
                                   "AND (SHSTATUS IS NULL OR SHSTATUS <> 'I')"),
                    {r.campo(0), *codigo}).eof();
                if (!compartilhado) {
                    core::ExecutaDelete(QStringLiteral("IT_AUTORIZADOS"), QStringLiteral("MOD_OPER = ?"), {numero});
                    core::ExecutaDelete(QStringLiteral("FRM_AUTORIZADOS"), QStringLiteral("MOD_OPER = ?"), {numero});
                }
            }
            // The status change and both deletions become final together. The refusal above leaves
            // before this point.
            t.commit();
        }
        btnNovo_Click();
    }
    AtualizaTotalOperadores();
}

void frmCadOperador::cmdrel_Click() { ListaOperadores(); }

void frmCadOperador::ListaOperadores()
{
    core::Registros linhas = ConsultaListaOperadores();
    if (linhas.vazio()) {
        platform::interaction().show(this, {QStringLiteral("Atenção"), QStringLiteral("Nenhum operador cadastrado, Verifique"),
                                            Icon::Critical});
        return;
    }
    // The rows are moved into the report, so linhas must not be used after this; the empty test
    // has to come first.
    RelatorioListaOperadores(std::move(linhas)).visualiza(this);
}

} // namespace shell

/*
 * Lets the user set, per bank, the page address of the slip server and the remittance folder, both
 * kept in CONFIGURA_BOLETO. Choosing a bank loads the values of its first row into the two fields;
 * saving checks the fields, writes them back by bank name and clears the window for the next bank.
 * The bank name is the only key, so no row id is held between loading and saving. Nothing reaches
 * the database except through the save button.
 */
#include "frmconfservidorboleto.h"

#include "boletos.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/gravacao.h"
#include "core/insertupdate.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "schema/larguras.h"
#include "widgets/campos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace finance::slips {
namespace {

using core::nomeado;

// Shown when the window opens, after Novo, and when the chosen bank has no row or an empty folder.
const QString PASTA_REMESSA_PADRAO = QStringLiteral("C:\\REM_MES\\");
// Used for the field widths and the write; the SELECT in CarregaServidorBoleto spells the table
// name itself, so a rename has to touch both.
const QString TABELA_SERVIDOR = QStringLiteral("CONFIGURA_BOLETO");

} // namespace

FrmConfServidorBoleto::FrmConfServidorBoleto(QWidget* parent)
    : QDialog(parent)
    , m_cbBanco(nomeado(new QComboBox, "cbBanco"))
    , m_txtEndereco(nomeado(new QLineEdit, "txtEndereco"))
    , m_txtDiretorio(nomeado(new QLineEdit(PASTA_REMESSA_PADRAO), "txtDiretorio"))
    , m_cmdSalvar(nomeado(new QPushButton(QStringLiteral("Salvar")), "cmdSalvar"))
    , m_cmdNovo(nomeado(new QPushButton(QStringLiteral("Novo")), "cmdNovo"))
{
    setObjectName(QStringLiteral("FrmConfServidorBoleto"));
    setWindowTitle(QStringLiteral("Configuração de Servidor de Boletos"));
    m_cbBanco->addItems(BancosBoleto());
    m_cbBanco->setCurrentIndex(-1);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Banco:"), m_cbBanco);
    campos->addRow(QStringLiteral("Link de Hospedagem do boleto:"), m_txtEndereco);
    campos->addRow(QStringLiteral("Diretório Remessa"), m_txtDiretorio);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {m_cmdNovo, m_cmdSalvar}) {
        // Without this, Enter in a text field could press one of the buttons, as QDialog gives
        // that role to auto-default buttons.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);

    core::ComportamentoCampo::aplica(m_cbBanco);
    core::ComportamentoCampo::aplica(m_txtEndereco);
    core::ComportamentoCampo::aplica(m_txtDiretorio);
    // Qt runs the filter installed last first, so this one sees the combo's keys ahead of any
    // installed before it.
    m_cbBanco->installEventFilter(this);
    schema::LimitaLargura(m_txtEndereco, TABELA_SERVIDOR, QStringLiteral("boleto_endereco"));
    schema::LimitaLargura(m_txtDiretorio, TABELA_SERVIDOR, QStringLiteral("boleto_diretorio_remessa"));

    // activated fires only on a choice by the user, so the setCurrentIndex(-1) in
    // LimpaServidorBoleto starts no query.
    connect(m_cbBanco, &QComboBox::activated, this, &FrmConfServidorBoleto::CarregaServidorBoleto);
    connect(m_cmdSalvar, &QPushButton::clicked, this, &FrmConfServidorBoleto::cmdSalvar_Click);
    connect(m_cmdNovo, &QPushButton::clicked, this, &FrmConfServidorBoleto::LimpaServidorBoleto);
}

void FrmConfServidorBoleto::LimpaServidorBoleto()
{
    m_cbBanco->setCurrentIndex(-1);
    m_txtEndereco->clear();
    m_txtDiretorio->setText(PASTA_REMESSA_PADRAO);
}

void FrmConfServidorBoleto::CarregaServidorBoleto()
{
    // The first row of the bank, deleted rows included.
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT boleto_endereco, boleto_diretorio_remessa FROM CONFIGURA_BOLETO "
                       "WHERE boleto_banco = ? ORDER BY id LIMIT 1"),
        {m_cbBanco->currentText()});
    // A bank with no row yet gets blank and default values, so nothing of the bank shown before
    // can be saved under this one.
    if (r.eof()) {
        m_txtEndereco->clear();
        m_txtDiretorio->setText(PASTA_REMESSA_PADRAO);
        return;
    }
    m_txtEndereco->setText(r.texto(0));
    m_txtDiretorio->setText(r.texto(1).isEmpty() ? PASTA_REMESSA_PADRAO : r.texto(1));
}

void FrmConfServidorBoleto::cmdSalvar_Click()
{
    // Returns void so that each check can leave with "return recusa(...)"; it also shows the
    // success message at the end.
    const auto recusa = [this](const QString& texto) {
        platform::aviso(this, texto, platform::Icon::Information);
    };
    const QString banco = m_cbBanco->currentIndex() < 0 ? QString() : m_cbBanco->currentText();
    const QString endereco = m_txtEndereco->text().trimmed();
    const QString pasta = m_txtDiretorio->text().trimmed();
    if (banco.isEmpty())
        return recusa(QStringLiteral("Selecione um banco! "));
    if (endereco.isEmpty())
        return recusa(QStringLiteral("Digite o link do servidor de hospedagem do boleto! "));
    if (pasta.isEmpty())
        return recusa(QStringLiteral("Digite o diretório dos arquivos remessa! "));
    // The default folder passes through this check too, so it has to exist before the form can be
    // saved with it.
    if (core::PastaExiste(pasta).isEmpty())
        return recusa(QStringLiteral("Diretório Inválido ! "));
    // Lives outside the lambda because the message after the write depends on which branch ran.
    bool atualizou = false;
    const bool ok = core::ExecutaGravacao(this, [&] {
        // Every row of the bank in one statement, or one new row of the three.
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("boleto_endereco"), endereco, QStringLiteral("Link de Hospedagem"));
        core::AdicionaCampoValor(QStringLiteral("boleto_banco"), banco);
        core::AdicionaCampoValor(QStringLiteral("boleto_diretorio_remessa"), pasta,
                                 QStringLiteral("Diretório Remessa"));
        atualizou = core::ExisteRegistro(TABELA_SERVIDOR, QStringLiteral("boleto_banco = ?"), {banco});
        if (atualizou)
            core::ExecutaUpdate(TABELA_SERVIDOR, QStringLiteral("boleto_banco = ?"), {banco});
        else
            core::ExecutaInsert(TABELA_SERVIDOR);
    });
    // The fields stay as typed after a failed write, ready for another try.
    if (!ok)
        return;
    recusa(atualizou ? QStringLiteral("Registro atualizado com sucesso !")
                     : QStringLiteral("Registro Incluido com sucesso !"));
    LimpaServidorBoleto();
}

bool FrmConfServidorBoleto::eventFilter(QObject* obj, QEvent* ev)
{
    // Swallows keys on the bank list that have a character code, since QComboBox would otherwise
    // jump to an entry starting with the typed letter. Enter, Escape and keys for which
    // codigoDaTecla gives 0 go through; Escape has to, or keyPressEvent could not close the window
    // from this field.
    if (obj == m_cbBanco && ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (!enter && core::codigoDaTecla(k) != 0 && k->key() != Qt::Key_Escape)
            return true;
    }
    return QDialog::eventFilter(obj, ev);
}

void FrmConfServidorBoleto::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(ev);
}

} // namespace finance::slips

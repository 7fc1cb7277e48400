// The closing tab of the helpdesk form: loading an open call, "Finalizar"
// with its checks and the follow-up offers, "Finalizar e Abrir Novo
// Relacionado", "Salvar" of the extra information and "Em Breve".
#include "frmchamados.h"

#include "abertura.h"
#include "chamados.h"
#include "fechamento.h"

#include "core/configini.h"
#include "core/conversoes.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>

namespace helpdesk {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_FECHAMENTO = QStringLiteral("Atenção");
const QString TITULO_FECHAMENTO_MAIUSCULO = QStringLiteral("ATENÇÃO");

// Compares the configured company name without outer spaces or regard to case. It switches on the
// travel question and the follow-up offers of the closing.
bool instalacaoTovin() { return core::ini().INI_EMPRESA.trimmed().compare(QStringLiteral("TOVIN"), Qt::CaseInsensitive) == 0; }

// Two-digit day and month, four-digit year. In a Qt format MM is the month, while mm would be the
// minutes.
QString hojeFechamento() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

// Loads an open call into the closing tab. The checks run from the cheapest to the read: a number,
// a company, then the call itself and its status.
void FRMCHAMADOS::TXTCODIGO2_KeyPress()
{
    const QString digitado = TXTCODIGO2->text().trimmed();
    const std::optional<qlonglong> codigo = core::InteiroDigitado(digitado);
    if (!codigo) {
        platform::aviso(this, QStringLiteral("CÓDIGO DIGITADO É INVÁLIDO, DIGITE APENAS NÚMEROS!"), Icon::Critical,
                        TITULO_FECHAMENTO_MAIUSCULO);
        TXTCODIGO2->clear();
        return;
    }
    // A call is read by company and code together, so the code alone is not enough. After choosing
    // the company the user has to confirm the code again.
    if (!empresaMostrada()) {
        platform::aviso(this, QStringLiteral("Selecione a empresa"), Icon::Critical, TITULO_FECHAMENTO);
        escolheEmpresa();
        return;
    }
    const QString empresa = codigoEmpresa();
    const core::Registros rs = LeChamado(empresa, *codigo);
    // Shared ending of the refusals: message, cleared call, focus back on the code. It returns
    // nothing, which lets the void method write "return recusa(...)".
    const auto recusa = [&](const QString& texto, Icon icone, const QString& titulo) {
        platform::aviso(this, texto, icone, titulo);
        limpaChamado();
        TXTCODIGO2->setFocus();
    };
    if (rs.eof())
        return recusa(QStringLiteral("NENHUM CHAMADO LOCALIZADO COM ESTE CÓDIGO DE REGISTRO, TENTE COM OUTRO CÓDIGO"),
                      Icon::Critical, TITULO_FECHAMENTO_MAIUSCULO);
    const QString situacao = rs.texto(QStringLiteral("CH_STATUS")).trimmed().toUpper();
    if (situacao == u"I")
        return recusa(QStringLiteral("VOCÊ NÃO PODE EFETUAR A FINALIZAÇÃO DESTE CHAMADOS, POIS O MESMO ECONTRA-SE EXCLUÍDO"),
                      Icon::None, QString());
    // A finished call loads nothing and shows no message. If its code is left in the field,
    // confereFinalizacao refuses it because its status is not A.
    if (situacao == u"F") {
        TXTCODIGO2->setFocus();
        return;
    }
    // Remembers which call the fields belong to. confereFinalizacao compares it with the code
    // field, so changing the code without loading it cannot close one call with the report of
    // another.
    m_codigoFechamento = *codigo;
    TXTDATAFECHAMENTO->setText(hojeFechamento());
    TXTCODIGOCLIENTE2->setText(rs.texto(QStringLiteral("CH_CODIGOCLIENTE")));
    TXTNOMECLIENTE2->setText(rs.texto(QStringLiteral("CH_NOMECLIENTE")));
    TXTLAUDOTECNICO->setPlainText(rs.texto(QStringLiteral("CH_LAUDOTECNICO")));
    TXTTEL1->setText(rs.texto(QStringLiteral("CH_TELEFONECLIENTE")));
    const QString local = rs.texto(QStringLiteral("CH_LOCALIZACAO"));
    // findText gives -1 when the name is not in the list. The index is set first because that
    // empties the edit text; the stored name is then written in, so a technician no longer listed
    // is still shown.
    const int i = CMBTECNICOFECHAMENTO->findText(local, Qt::MatchExactly);
    CMBTECNICOFECHAMENTO->setCurrentIndex(i);
    if (i < 0)
        CMBTECNICOFECHAMENTO->setEditText(local);
    LBLTOTAL1->setText(TotalDoChamado(empresa, *codigo).formata(3));
    // When the call sits with someone other than m_operadorConsulta, the technician is the first
    // thing to confirm; otherwise the user goes straight to the report.
    if (local != m_operadorConsulta) {
        CMBTECNICOFECHAMENTO->setFocus();
    } else {
        // Must come before setFocus: with foconotecnico filled, TXTLAUDOTECNICO_GotFocus would
        // send the focus back to the code field.
        foconotecnico.clear();
        TXTLAUDOTECNICO->setFocus();
    }
}

// A filled foconotecnico turns away a single visit to the report. It is emptied before the focus
// moves, so the next visit is let through.
void FRMCHAMADOS::TXTLAUDOTECNICO_GotFocus()
{
    if (foconotecnico.isEmpty())
        return;
    foconotecnico.clear();
    TXTCODIGO2->setFocus();
}

// Cuts the report to the accepted length. With a limit of 100 and a pasted text of 103 characters,
// the first 100 stay, the last 3 are lost and the user is told.
void FRMCHAMADOS::limitaLaudo()
{
    const int largura = LarguraDoLaudoDigitado();
    const QString texto = TXTLAUDOTECNICO->toPlainText();
    if (texto.size() <= largura)
        return;
    {
        // setPlainText emits textChanged. Blocking it keeps the cut from setting off the slots of
        // the text box again, and the inner block restores the signals before the message opens.
        const QSignalBlocker bloqueio(TXTLAUDOTECNICO);
        TXTLAUDOTECNICO->setPlainText(texto.left(largura));
        // setPlainText puts the cursor at the start, which would make the user go on typing in
        // front of the text.
        TXTLAUDOTECNICO->moveCursor(QTextCursor::End);
    }
    platform::aviso(this,
                    QStringLiteral("O LAUDO DO CHAMADO ACEITA ATÉ ") + QString::number(largura)
                        + QStringLiteral(" CARACTERES, O RESTANTE FOI DESCARTADO, VERIFIQUE"),
                    Icon::Critical, TITULO_FECHAMENTO_MAIUSCULO);
}

// Keeps the user on the date until it can be read. The message box itself moves the focus, which
// could bring control back here; m_tratando makes such a nested call return at once instead of
// opening a second message.
void FRMCHAMADOS::TXTDATAFECHAMENTO_LostFocus()
{
    if (m_tratando || core::LeData(TXTDATAFECHAMENTO->text()))
        return;
    m_tratando = true;
    platform::aviso(this, QStringLiteral("Data invalida"), Icon::Critical, TITULO_FECHAMENTO);
    TXTDATAFECHAMENTO->setFocus();
    m_tratando = false;
}

// The checks of both closings, in their order; the call's code when they pass.
std::optional<qlonglong> FRMCHAMADOS::confereFinalizacao(bool relacionado)
{
    // Shows the message and returns an empty optional, so a failed check is a single return
    // statement. The defaults cover the common case of a critical icon and the usual title.
    const auto falha = [this](const QString& texto, Icon icone = Icon::Critical, const QString& titulo = TITULO_FECHAMENTO) {
        platform::aviso(this, texto, icone, titulo);
        return std::optional<qlonglong>();
    };
    if (!empresaMostrada())
        return falha(QStringLiteral("Emitente não selecionado, verifique"));
    const QString digitado = TXTCODIGO2->text().trimmed();
    if (digitado.isEmpty())
        return falha(QStringLiteral("Código do chamado não digitado, verifique"));
    const std::optional<qlonglong> codigo = core::InteiroDigitado(digitado);
    const QString empresa = codigoEmpresa();
    // Text that is not a number skips the read and ends in the same "not found" message as an
    // unknown code.
    const std::optional<QString> tipo = codigo ? TipoDoChamado(empresa, *codigo) : std::nullopt;
    if (!tipo)
        return falha(QStringLiteral("Chamado não encontrado, verifique o codigo digitado"));
    // Only the open call loaded into this tab is closed.
    if (*codigo != m_codigoFechamento || SituacaoDoChamado(empresa, *codigo).value_or(QString()) != u"A")
        return falha(QStringLiteral("Chamado não carregado ou não está aberto, tecle ENTER no código do chamado, verifique"));
    if (CMBTECNICOFECHAMENTO->currentText().trimmed().isEmpty())
        return falha(QStringLiteral("Tecnico não selecionado, verifique"));
    // From here on tipo holds a value. No value meant that the call does not exist; an empty text
    // means that it exists without a type, which is refused separately below.
    if (*tipo == u"DESLOCAMENTO TECNICO")
        return falha(QStringLiteral("Não é possível fechar chamados de deslocamento, verifique!"), Icon::Information, QString());
    if (tipo->isEmpty())
        return falha(relacionado ? QStringLiteral("Não é possível fechar chamados sem um tipo selecionado, verifique!")
                                 : QStringLiteral("Não é possível fechar chamados sem tipo! Verifique o tipo do chamado!"),
                     Icon::Information, QString());
    // Trimmed, so a report made of spaces or line breaks counts as missing.
    if (TXTLAUDOTECNICO->toPlainText().trimmed().isEmpty())
        return falha(QStringLiteral("Laudo tecnico não digitado, verifique"));
    return codigo;
}

// The write shared by both closings. It returns true once the call is closed, and the callers go
// on to clear the tab or open a follow-up just in that case.
bool FRMCHAMADOS::fechaNoBanco(qlonglong codigo, bool tiraUrgencia)
{
    Fechamento f;
    f.laudo = TXTLAUDOTECNICO->toPlainText();
    // A date that cannot be read becomes today's date instead of stopping the closing.
    f.data = core::LeData(TXTDATAFECHAMENTO->text()).value_or(platform::hoje());
    f.tecnico = CMBTECNICOFECHAMENTO->currentText();
    // "Finalizar" passes true and the related closing passes false.
    f.tiraUrgencia = tiraUrgencia;
    // Asked before the write, because the answer is part of what is stored. Other installations
    // keep the default of the field.
    if (instalacaoTovin())
        f.deslocamento = platform::perguntaSimNao(this, QStringLiteral("Este chamado teve deslocamento ?"), TITULO_FECHAMENTO,
                                                  Button::No);
    // Two outcomes are kept apart: ExecutaGravacao returns false when the write fails, while
    // fechado stays false when the write ran but closed nothing.
    bool fechado = false;
    if (!core::ExecutaGravacao(this, [&] { fechado = FinalizaChamadoNoBanco(codigoEmpresa(), codigo, f, platform::agora()); }))
        return false;
    // The status was checked before the questions, and another workstation may have closed the
    // call while they were open. The result of the write is what counts.
    if (!fechado) {
        platform::aviso(this, QStringLiteral("Chamado não carregado ou não está aberto, tecle ENTER no código do chamado, verifique"),
                        Icon::Critical, TITULO_FECHAMENTO);
        return false;
    }
    platform::aviso(this, QStringLiteral("CHAMADO FINALIZADO COM SUCESSO!"), Icon::None);
    // The offer is a callable that may be unset, and calling an empty one would fail, so it is
    // tested first.
    if (OfereceNotaDoChamado())
        OfereceNotaDoChamado()(this, codigoEmpresa(), QString::number(codigo));
    return true;
}

void FRMCHAMADOS::CMDFINALIZAR_Click()
{
    const std::optional<qlonglong> codigo = confereFinalizacao(false);
    if (!codigo)
        return;
    // Returns no result, so the lines below also run when the user says no or the write fails.
    FinalizaChamado(*codigo);
    LBLCHAMADOABERTO->setText(TextoChamadosAbertos());
    // The flag tells that a follow-up call has been prepared on the first tab. The focus then goes
    // to its technician, coloured green because it was left blank; otherwise it returns to the
    // code for the next closing.
    if (m_chamadoRelacionado) {
        cmbTecnico->setStyleSheet(QStringLiteral("background-color: #00FF00; color: #000000;"));
        cmbTecnico->setFocus();
    } else {
        TXTCODIGO2->setFocus();
    }
    m_chamadoRelacionado = false;
}

// Asks, closes, then offers what may follow from the type of the call. A refusal or a failed write
// leaves the tab filled in.
void FRMCHAMADOS::FinalizaChamado(qlonglong codigo)
{
    if (!platform::perguntaSimNao(this, QStringLiteral("ESTE REGISTRO SERÁ FINALIZADO, DESEJA PROSSEGUIR COM ESTA AÇÃO?"),
                                  TITULO_FECHAMENTO_MAIUSCULO, Button::No))
        return;
    if (!fechaNoBanco(codigo, true))
        return;
    const QString empresa = codigoEmpresa();
    const QString codigoTexto = QString::number(codigo);
    if (instalacaoTovin()) {
        const QString tipo = TipoDoChamado(empresa, codigo).value_or(QString());
        const QString nbsp(QChar(0x00A0));
        // One possible follow-up: whether it applies, the question, and the type and report text
        // of the new call.
        struct Oferta {
            bool vale;
            QString pergunta, tipo, relato;
        };
        // The conditions test different types, so at most one offer applies to a call. They form
        // chains: a change or a correction leads to a test and a test to an update; a first
        // installation leads to customer follow-up, and that to feedback. The first two also need
        // their setting to be S.
        const Oferta ofertas[] = {
            {core::ini().INI_PERGUNTA_CHAMADO_TESTE.trimmed() == u"S"
                 && (tipo == u"ALTERACAO - INCLUSAO SISTEMA" || tipo == u"CORRECAO DE ERROS"),
             QStringLiteral("Deseja abrir um chamado de teste relativo a esse chamado ?"), QStringLiteral("TESTE DO SISTEMA"),
             QStringLiteral("TESTE RELATIVO AO CHAMADO ") + codigoTexto},
            {core::ini().INI_PERGUNTA_CHAMADO_ATUALIZACAO.trimmed() == u"S" && tipo == u"TESTE DO SISTEMA",
             QStringLiteral("Deseja abrir um chamado de atualização relativo a esse chamado ?"),
             QStringLiteral("ATUALIZAÇÃO DO SISTEMA"),
             QStringLiteral("ATUALIZAÇÃO RELATIVA AO CHAMADO ") + nbsp + codigoTexto + TextoDatasDoChamado(empresa, codigo)
                 + QStringLiteral("\r\n\r\nDEVOLVER O CHAMADO ASSIM QUE O EXECUTAVEL ESTIVER NO UPDATE")},
            {tipo == u"ACOMPANHAMENTO AO CLIENTE",
             QStringLiteral("Deseja abrir um chamado de feedback relativo a esse chamado ?"), QStringLiteral("FEEDBACK CLIENTE"),
             QStringLiteral("FEEDBACK RELATIVO AO CHAMADO :") + nbsp + codigoTexto + TextoDatasDoChamado(empresa, codigo)
                 + QStringLiteral("\r\n\r\nCOMERCIAL ENTRAR EM CONTATO COM O CLIENTE")},
            {tipo == u"INSTALACAO INICIAL DO SISTEMA",
             QStringLiteral("Deseja abrir um chamado de acompanhamento ao cliente relativo esse chamado ?"),
             QStringLiteral("ACOMPANHAMENTO AO CLIENTE"), QStringLiteral("ACOMPANHAMENTO AO CHAMADO ") + codigoTexto + QStringLiteral("\r\n")},
        };
        for (const Oferta& o : ofertas)
            if (o.vale && platform::perguntaSimNao(this, o.pergunta, TITULO_FECHAMENTO, Button::No))
                preparaChamadoDeSeguimento(o.tipo, o.relato);
        // A customer code that is not a number gives no value, and the search for an open
        // follow-up call is skipped.
        const std::optional<qlonglong> cliente = core::InteiroDigitado(TXTCODIGOCLIENTE2->text().trimmed());
        if (const auto acompanhamento = cliente ? AcompanhamentoAberto(empresa, *cliente) : std::nullopt;
            acompanhamento
            && platform::perguntaSimNao(this,
                                        QStringLiteral("Cliente está em acompanhamento, deseja inserir o follow no chamado de "
                                                       "acompanhamento?"),
                                        TITULO_FECHAMENTO, Button::No)) {
            TABCHAMADOS->setCurrentIndex(0);
            // Loads the follow-up call as if its code had been typed and confirmed, then returns
            // with that call on screen for the user to add to.
            TXTCODIGO->setText(QString::number(*acompanhamento));
            txtCodigo_KeyPress();
            return;
        }
    }
    // Has to wait until the offers are done, since preparaChamadoDeSeguimento copies the customer
    // and the technician from the fields emptied here.
    limpaFechamento();
    MontaGradeConsulta();
}

// Fills the first tab with a new call based on the one just closed. Nothing is saved here: the
// user still chooses a technician and saves.
void FRMCHAMADOS::preparaChamadoDeSeguimento(const QString& tipo, const QString& relato)
{
    TABCHAMADOS->setCurrentIndex(0);
    const QString cliente = TXTCODIGOCLIENTE2->text();
    const QString tecnico = CMBTECNICOFECHAMENTO->currentText();
    TXTCODIGO->clear();
    // Forgets the call loaded before on this tab, together with its stored forecast and location,
    // so the form stands for a new call and not for a change to the old one.
    m_chamadoCarregado = {};
    m_codigoCarregado = 0;
    m_previsaoGravada.reset();
    m_localizacaoCarregada.clear();
    TXTDATA->setText(hojeFechamento());
    TXTCODIGOCLIENTE->setText(cliente);
    MostraClienteChamado();
    // Same handling as in the loading of a closing: the closing technician becomes the employee of
    // the new call, written as text if not in the list.
    const int a = CMBFUNCIONARIO->findText(tecnico, Qt::MatchExactly);
    CMBFUNCIONARIO->setCurrentIndex(a);
    if (a < 0)
        CMBFUNCIONARIO->setEditText(tecnico);
    // A null type means "leave the type box as it is". CmdFinComAbert_Click relies on this by
    // passing QString(); the offers pass a real type.
    if (!tipo.isNull()) {
        const int t = CMBTIPOCHAMADA->findText(tipo, Qt::MatchExactly);
        CMBTIPOCHAMADA->setCurrentIndex(t);
        if (t < 0)
            CMBTIPOCHAMADA->setEditText(tipo);
    }
    cmbTecnico->setCurrentIndex(-1);
    cmbTecnico->setEditText(QString());
    TXTDTFECHAMENTO->setText(hojeFechamento());
    TXTOBSERVACAO->setPlainText(relato);
    // Read and lowered by CMDFINALIZAR_Click, which then places the focus.
    m_chamadoRelacionado = true;
    cmbTecnico->setFocus();
}

// Closes and opens a related call in one go. Against "Finalizar" it has a question of its own,
// makes no offers by type and passes false for the urgency.
void FRMCHAMADOS::CmdFinComAbert_Click()
{
    const std::optional<qlonglong> codigo = confereFinalizacao(true);
    if (!codigo)
        return;
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja finalizar o chamado e abrir um novo relativo a esse?"),
                                  TITULO_FECHAMENTO, Button::No))
        return;
    if (!fechaNoBanco(*codigo, false))
        return;
    // For call 123 the report of the new call starts as "RELATIVO AO CHAMADO 123". This must run
    // before limpaFechamento, which empties the customer and technician it copies.
    preparaChamadoDeSeguimento(QString(), QStringLiteral("RELATIVO AO CHAMADO ") + QString::number(*codigo));
    // Overrides the focus that preparaChamadoDeSeguimento has just given to the technician.
    CMBFUNCIONARIO->setFocus();
    limpaFechamento();
    TABCHAMADOS->setCurrentIndex(0);
}

// Stores the report text as extra information without closing the call. It asks for a numeric code
// but does not require the call to have been loaded into the tab.
void FRMCHAMADOS::CMDSALVAR2_Click()
{
    const std::optional<qlonglong> codigo = core::InteiroDigitado(TXTCODIGO2->text().trimmed());
    if (!codigo) {
        platform::aviso(this, QStringLiteral("Código do chamado não digitado, verifique"), Icon::Critical, TITULO_FECHAMENTO);
        return;
    }
    if (!platform::perguntaSimNao(this,
                                  QStringLiteral("VOCÊ ESTÁ PRESTES A INCLUIR INFORMAÇÕES EXTRAS AO CHAMADO, DESEJA "
                                                 "PROSSEGUIR COM ESTA AÇÃO?"),
                                  QString(), Button::No, Icon::None))
        return;
    // False after a write that ran means that no call has this code, which gets its own message; a
    // failed write returns without a further one here.
    bool gravado = false;
    if (!core::ExecutaGravacao(this, [&] { gravado = GravaInformacaoExtra(codigoEmpresa(), *codigo, TXTLAUDOTECNICO->toPlainText()); }))
        return;
    if (!gravado) {
        platform::aviso(this, QStringLiteral("Chamado não encontrado, verifique o codigo digitado"), Icon::Critical,
                        TITULO_FECHAMENTO);
        return;
    }
    platform::aviso(this, QStringLiteral("INFORMAÇÃO INCLUSA COM SUCESSO AO CHAMADO!"), Icon::None);
    limpaChamado();
}

void FRMCHAMADOS::limpaFechamento()
{
    for (QLineEdit* c : {TXTCODIGO2, TXTDATAFECHAMENTO, TXTCODIGOCLIENTE2, TXTNOMECLIENTE2, TXTTEL1})
        c->clear();
    // The box may show a name that matches no item, so the text is emptied as well as the
    // selection.
    CMBTECNICOFECHAMENTO->setCurrentIndex(-1);
    CMBTECNICOFECHAMENTO->setEditText(QString());
    TXTLAUDOTECNICO->clear();
    // Zero stands for no loaded call, so the next code has to be loaded before it can be closed.
    m_codigoFechamento = 0;
}

// The form is opened by its registered name, so this text must match the registration and no
// header of that form is needed here.
void FRMCHAMADOS::Command2_Click()
{
    core::abreFormularioModal(QStringLiteral("FrmAvaliacao"), QStringLiteral("Avaliação"), this);
}

} // namespace helpdesk

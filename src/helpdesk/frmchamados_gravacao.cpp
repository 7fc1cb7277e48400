// The first tab of the helpdesk form: "Salvar" with its checks, the save of a
// new or loaded call with its notices, the follow-up chain of an initial
// installation, "Excluir", and bringing closed or excluded calls back.
#include "frmchamados.h"

#include "abertura.h"
#include "avisoschamado.h"
#include "chamados.h"
#include "gravacaochamado.h"

#include "core/configura.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace helpdesk {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_GRAVACAO = QStringLiteral("ATENÇÃO");
const QString TITULO_GRAVACAO_MINUSCULO = QStringLiteral("Atenção");
const QString TIPO_DUVIDAS = QStringLiteral("DUVIDAS - EXPLICACOES");
const QString TIPO_INSTALACAO = QStringLiteral("INSTALACAO INICIAL DO SISTEMA");

// Only a text that matches a list entry exactly gets selected. Without a match the index becomes
// -1, which deselects, and an editable box still shows the text as typed text.
void poeTextoNaListaGravacao(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly);
    c->setCurrentIndex(i);
    if (i < 0 && c->isEditable())
        c->setEditText(texto);
}

// Day, month and year in the layout of the mask on the forecast box, ##/##/####.
QString hojeTela() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

// Gives the number of characters a reason may have. The callers compare the typed reason with it
// before writing, so the operator is told about a long text instead of having it refused or cut
// later.
int larguraDoMotivo(const QString& tabela, const QString& coluna, int padrao)
{
    const int l = schema::LarguraDeclarada(tabela, coluna);
    // A width of zero or less counts as unknown and gives way to the caller's default. Used as it
    // is, zero would make each non-empty reason too long.
    return l > 0 ? l : padrao;
}

} // namespace

// ---- "Salvar" ------------------------------------------------------------------------

void FRMCHAMADOS::CMDSALVAR_Click()
{
    // Shows the refusal first and moves the focus afterwards, so the cursor is in the field to
    // correct once the message is closed. It returns nothing, which lets the checks below leave
    // with "return recusa(...)".
    const auto recusa = [this](const QString& texto, QWidget* foco = nullptr, const QString& titulo = TITULO_GRAVACAO) {
        platform::aviso(this, texto, Icon::Critical, titulo);
        if (foco)
            foco->setFocus();
    };
    // The checks run in order and stop at the first refusal. This one also opens the choice of
    // company, but does not go on with the save: the operator presses "Salvar" again.
    if (!empresaMostrada()) {
        recusa(QStringLiteral("VOCÊ NÃO PODE REALIZAR A ABERTURA DE UM CHAMADO SEM TER UMA EMPRESA SELECIONADA"));
        escolheEmpresa();
        return;
    }
    // A code alone is not enough: the name box showing CLIENTE DESCONHECIDO counts as no customer
    // chosen.
    if (TXTCODIGOCLIENTE->text().trimmed().isEmpty() || TXTNOMECLIENTE->text() == u"CLIENTE DESCONHECIDO")
        return recusa(QStringLiteral("VOCÊ NÃO PODE REALIZAR A ABERTURA DE UM CHAMADO SEM TER UM CLIENTE SELECIONADO"),
                      TXTCODIGOCLIENTE);
    if (CMBFUNCIONARIO->currentText().trimmed().isEmpty())
        return recusa(QStringLiteral("VOCÊ NÃO PODE REALIZAR A ABERTURA DE UM CHAMADO SEM TER UM ANTENDENTE SELECIONADO"));
    if (TXTOBSERVACAO->toPlainText().trimmed().isEmpty())
        return recusa(QStringLiteral("VOCÊ NÃO PODE REALIZAR A ABERTURA DE UM CHAMADO SEM TER UM RELATO DE CLIENTE"));
    if (CMBTIPOCHAMADA->currentText().trimmed().isEmpty())
        return recusa(QStringLiteral("POR FAVOR, ESCOLHA UM TIPO PARA ESTE CHAMADO!"));
    // The sub-type is required for this one type; for the others it may stay empty.
    if (CMBTIPOCHAMADA->currentText() == TIPO_DUVIDAS && CMBSUBCHAMADA->currentText().trimmed().isEmpty())
        return recusa(QStringLiteral("VOCÊ NÃO PODE REALIZAR UM CHAMADO DE DUVIDAS SEM ESCOLHER O SUBTIPO!"));
    // The forecast is optional, so text that is no date is wiped rather than refused, and
    // SalvaChamado then reads no forecast. The mask is taken off so that the box can become really
    // empty, and put back afterwards.
    if (!core::LeData(TXTDTFECHAMENTO->text())) {
        TXTDTFECHAMENTO->setMask(QString());
        TXTDTFECHAMENTO->setText(QString());
        TXTDTFECHAMENTO->setMask(QStringLiteral("##/##/####"));
    }
    if (cmbTecnico->currentText().trimmed().isEmpty())
        return recusa(QStringLiteral("SELECIONE A LOCALIZAÇÃO DO CHAMADO!"), cmbTecnico);
    // A folder dropped on the list gets an entry there, so the save has to look for one. The
    // prefix compared is exactly ten characters long, colon included.
    for (int i = 0; i < lstFiles->count(); ++i)
        if (lstFiles->item(i)->text().left(10) == u"Diretorio:")
            return recusa(QStringLiteral("Foi anexada uma pasta ao chamado, remova e anexe apenas arquivos."), nullptr,
                          TITULO_GRAVACAO_MINUSCULO);
    // An opening date that is no date would be stored as the zero date.
    if (!core::LeData(TXTDATA->text()))
        return recusa(QStringLiteral("DATA DE ENTRADA INVÁLIDA, VERIFIQUE"), TXTDATA);
    // A code typed over a loaded call would write this call over another.
    const QString codigoDigitado = TXTCODIGO->text().trimmed();
    // An empty code means a new call and passes. Otherwise the number must be that of the loaded
    // call: with 120 loaded, a typed 125 is refused, and so is a typed 120 when nothing is loaded.
    if (!codigoDigitado.isEmpty()
        && (m_chamadoCarregado.vazia() || core::InteiroDigitado(codigoDigitado) != m_codigoCarregado))
        return recusa(QStringLiteral("O CHAMADO ") + codigoDigitado
                          + QStringLiteral(" NÃO FOI CARREGADO, TECLE ENTER NO CÓDIGO DO CHAMADO ANTES DE SALVAR"),
                      TXTCODIGO);
    SalvaChamado();
}

// Asks until there is a usable reason or the operator agrees to drop the change, which gives
// nullopt. A cancelled box counts as an empty answer, so cancelling leads to the question below
// and not straight out.
std::optional<QString> FRMCHAMADOS::pedeMotivoPrevisao()
{
    const int largura = larguraDoMotivo(QStringLiteral("CHAMADOS_PREVISOES"), QStringLiteral("CH_MOTIVO"), 100);
    for (;;) {
        const QString motivo = platform::interaction()
                                   .input(this, {QString(), QStringLiteral("DESCREVA O MOTIVO DA ALTERAÇÃO DE PREVISÃO"),
                                                 QString()})
                                   .value_or(QString())
                                   .trimmed();
        if (motivo.size() > largura) {
            platform::aviso(this,
                            QStringLiteral("O MOTIVO ACEITA ATÉ ") + QString::number(largura)
                                + QStringLiteral(" CARACTERES, VERIFIQUE"),
                            Icon::Critical, TITULO_GRAVACAO);
            continue;
        }
        if (!motivo.isEmpty())
            return motivo;
        // Answering no goes round the loop and asks for the reason again.
        if (platform::perguntaSimNao(this,
                                     QStringLiteral("ALTERAÇÃO NÃO JUSTIFICADA, DESEJA CANCELAR ALTERAÇAO DE PREVISÃO?"),
                                     QString(), Button::No))
            return std::nullopt;
    }
}

// Collects the form into one ChamadoGravado, settles the forecast question, writes everything in
// one ExecutaGravacao and only then sends notices and moves on. It relies on the checks of
// CMDSALVAR_Click: here a non-empty code is taken to be the loaded call.
void FRMCHAMADOS::SalvaChamado()
{
    const QString empresa = codigoEmpresa();
    const bool novo = TXTCODIGO->text().trimmed().isEmpty();

    ChamadoGravado c;
    c.empresa = empresa;
    c.codigoCliente = TXTCODIGOCLIENTE->text().trimmed();
    c.nomeCliente = TXTNOMECLIENTE->text();
    c.cidade = TXTCIDADE->text();
    c.telefone = TXTTELEFONE->text();
    c.relato = TXTOBSERVACAO->toPlainText();
    c.tipo = CMBTIPOCHAMADA->currentText();
    c.subtipo = CMBSUBCHAMADA->currentText();
    c.localizacao = cmbTecnico->currentText();
    c.atendente = CMBFUNCIONARIO->currentText();
    // CMDSALVAR_Click has already turned away an unreadable opening date, so today is only a
    // fallback for another caller.
    c.abertura = core::LeData(TXTDATA->text()).value_or(platform::hoje());
    c.canal = cmbCanalAtendimento->currentText();
    c.osInterna = txtosinterna->text();
    c.urgente = chkUrgente->isChecked();
    c.plantao = chkPlantao->isChecked();
    c.previsao = core::LeData(TXTDTFECHAMENTO->text());
    // The closing tab's laudo belongs to the call it holds.
    if (!novo && TXTCODIGO2->text().trimmed() == TXTCODIGO->text().trimmed())
        c.laudo = TXTLAUDOTECNICO->toPlainText();
    // The last row of the grid is its spare empty line and is left out: with one heading row and
    // Rows() at 4, rows 1 and 2 are read.
    for (int r = GRIDPRODUTOS->FixedRows(); r < GRIDPRODUTOS->Rows() - 1; ++r) {
        const auto celula = [&](const char* titulo) {
            return core::CelulaPorTitulo(GRIDPRODUTOS, r, QString::fromLatin1(titulo));
        };
        // A row without a product code is not a product line and is not saved.
        if (celula("CODIGO").trimmed().isEmpty())
            continue;
        c.linhas.append({celula("ITEM"), celula("CODIGO"), celula("DESCRICAO"), celula("VALOR"), celula("QTD"),
                         celula("TOTAL")});
    }

    // The forecast question and its reason come before anything is written.
    std::optional<AlteracaoPrevisao> alteracao;
    // Both dates are optional, so adding a forecast to a call that had none, or removing one,
    // counts as a change just as a different day does. A new call has nothing to compare with.
    if (!novo && c.previsao != m_previsaoGravada
        && platform::perguntaSimNao(this,
                                    QStringLiteral("Chamado com data de previsao alterada! Deseja salvar a alteracao de "
                                                   "previsão ?"),
                                    TITULO_GRAVACAO_MINUSCULO, Button::No)) {
        // Without a reason alteracao stays empty, and the e-mail about the forecast further down
        // is not sent either.
        if (const std::optional<QString> motivo = pedeMotivoPrevisao())
            alteracao = AlteracaoPrevisao {m_previsaoGravada ? m_previsaoGravada->toString(Qt::ISODate) : QString(),
                                           c.previsao, *motivo, NomeDoOperador(core::sessao().NRO_OPERADOR),
                                           platform::agora()};
    }

    // A new call has no number yet; GravaNovoChamado supplies it inside the write. For an existing
    // call the loaded number is used, not the text of the box.
    qlonglong codigo = novo ? 0 : m_codigoCarregado;
    // Handed over as a callback because the attachments need the call's number, which for a new
    // call exists only once the write is under way.
    const auto guardaAnexos = [this, &empresa](qlonglong gravado) { GravaAnexos(empresa, gravado); };
    bool gravou = false;
    // A file error that comes out of the write is reported here with gravou still false, so the
    // method ends below and the form keeps what was typed for another try.
    try {
        gravou = core::ExecutaGravacao(this, [&] {
            if (novo)
                codigo = GravaNovoChamado(c, guardaAnexos);
            else
                GravaChamadoExistente(c, codigo, m_chamadoCarregado, alteracao, guardaAnexos);
        });
    } catch (const core::ErroArquivo& e) {
        platform::aviso(this, e.texto() + QStringLiteral("\nO chamado não foi gravado."), Icon::Critical,
                        TITULO_GRAVACAO_MINUSCULO);
    }
    if (!gravou)
        return;

    // Written: what is told and sent comes after the commit.
    const QString codigoTexto = QString::number(codigo);
    // The new number goes into the box before the notices and the printing; ImprimeChamado is
    // given no number as an argument.
    TXTCODIGO->setText(codigoTexto);
    const QString relato = RelatoGravado(c.relato);
    const QString cliente = c.codigoCliente + QStringLiteral(" - ") + c.nomeCliente;
    platform::aviso(this, novo ? QStringLiteral("CHAMADO REALIZADO COM SUCESSO!") : QStringLiteral("CHAMADO ALTERADO COM SUCESSO!"),
                    Icon::Information, TITULO_GRAVACAO);
    // The call is already stored at this point. A failing SMS is therefore only reported, and the
    // e-mails, the printing and the chain still follow.
    if (novo && TipoEnviaSms(c.tipo)) {
        try {
            GeraSmsChamado(core::InteiroDigitado(c.codigoCliente).value_or(0), c.nomeCliente, codigoTexto);
        } catch (const ErroSms& e) {
            platform::aviso(this, e.texto() + QStringLiteral("\nFalha ao gerar SMS."), Icon::Critical,
                            TITULO_GRAVACAO_MINUSCULO);
        }
    }
    // m_previsaoGravada still holds the forecast from before this save, which the message shows as
    // the old date. This must stay ahead of continuaCadeia, which may reset that field.
    if (alteracao)
        EnviaEmailPrevisaoChamado(core::sessao().NRO_OPERADOR, empresa, codigoTexto, cliente, alteracao->motivo,
                                  m_previsaoGravada ? m_previsaoGravada->toString(QStringLiteral("dd/MM/yyyy"))
                                                    : QStringLiteral("0000-00-00"),
                                  TXTDTFECHAMENTO->text(), relato, this);
    // The location is told of the call only when it differs from the one the call was loaded with,
    // and not when it is the location chosen in the search tab's box.
    if (c.localizacao != m_localizacaoCarregada && c.localizacao != cmblocalizacaoconsulta->currentText())
        EnviaEmailNovoChamado(c.localizacao, codigoTexto, relato, cliente, this);
    if (core::LeConfigura(QStringLiteral("CONF_IMPRIME_CHAMADO_AO_SALVAR")).trimmed().toUpper() == u"S")
        ImprimeChamado();
    cmdnovo->setFocus();
    // Must come last: it clears the form or refills it for the next call, and the steps above
    // still read the boxes.
    continuaCadeia(novo, c.tipo);
}

// The follow-up chain of an initial installation; it ends once the SAT
// question is answered.
void FRMCHAMADOS::continuaCadeia(bool novo, const QString& tipo)
{
    const QString interno = QStringLiteral("INTERNO");
    // Saving a new installation starts the chain. Each accepted question prepares the next call
    // and returns; when the operator saves that call, SalvaChamado comes back here and m_cadeia
    // carries the chain on. With yes to all, the saves run installation, VPN and backup,
    // migration, SAT.
    if (novo && tipo == TIPO_INSTALACAO) {
        m_cadeia = true;
        if (platform::perguntaSimNao(this, QStringLiteral("Deseja abrir os chamados de VPN e Backup ?"),
                                     TITULO_GRAVACAO_MINUSCULO, Button::No)) {
            AbreChamadoRelacionado(QStringLiteral("CONFIGURACAO SISTEMA/HARDWARE"), QStringLiteral("BACKUP / VPN"),
                                   QStringLiteral("VPN E BACKUP"), interno);
            return;
        }
    }
    // Outside a chain a save just ends with an empty form.
    if (!m_cadeia) {
        limpaChamado();
        return;
    }
    // The mark is set before the question, so migration is asked once per chain whatever the
    // answer. A no falls through to the SAT question in the same pass, just as a no to VPN and
    // backup falls through to this one.
    if (!m_migracao) {
        m_migracao = true;
        if (platform::perguntaSimNao(this, QStringLiteral("Deseja abrir o chamado de MIGRAÇÃO?"), QString(), Button::No)) {
            AbreChamadoRelacionado(QStringLiteral("MIGRACAO DE SISTEMA"), QString(), QStringLiteral("MIGRACAO DE SISTEMA"),
                                   interno);
            return;
        }
    }
    const bool sat = platform::perguntaSimNao(this, QStringLiteral("Deseja abrir o chamado de SAT?"), QString(), Button::No);
    // Both marks go back before the SAT call is prepared. Left set, saving that call would ask
    // about SAT again instead of ending in limpaChamado.
    m_cadeia = false;
    m_migracao = false;
    if (sat)
        AbreChamadoRelacionado(QStringLiteral("SAT/CONFIGURACAO"), QString(), QStringLiteral("SAT/CONFIGURACAO"), interno);
    else
        limpaChamado();
}

// Turns the form into a new call that follows from the one just saved. Nothing is written here:
// customer and attendant are not touched, the proposed texts are filled in, and the operator still
// has to press "Salvar".
void FRMCHAMADOS::AbreChamadoRelacionado(const QString& tipo, const QString& subtipo, const QString& relato,
                                         const QString& canal)
{
    mostraSubTipo(true);
    // With the code box empty the next save takes the path of a new call. The loaded state is
    // dropped along with it, so that no forecast, location or removed attachment of the previous
    // call is carried into the new one.
    TXTCODIGO->clear();
    m_chamadoCarregado = {};
    m_codigoCarregado = 0;
    m_previsaoGravada.reset();
    m_localizacaoCarregada.clear();
    m_anexosRemovidos.clear();
    TXTDATA->setText(hojeTela());
    TXTDTFECHAMENTO->setText(hojeTela());
    poeTextoNaListaGravacao(CMBTIPOCHAMADA, tipo);
    // The sub-types are refilled from the new type before one is selected, because the selection
    // looks the text up in the list.
    CMBSUBCHAMADA->clear();
    CMBSUBCHAMADA->addItems(subTiposDe(tipo));
    poeTextoNaListaGravacao(CMBSUBCHAMADA, subtipo);
    poeTextoNaListaGravacao(cmbCanalAtendimento, canal);
    TXTOBSERVACAO->setPlainText(relato);
    m_chamadoRelacionado = true;
    cmbTecnico->setFocus();
}

// ---- "Excluir" -------------------------------------------------------------------------

void FRMCHAMADOS::cmdexclui_Click()
{
    const std::optional<qlonglong> codigo = core::InteiroDigitado(TXTCODIGO->text().trimmed());
    // Only the call loaded in the tab is excluded.
    if (!codigo || m_chamadoCarregado.vazia() || *codigo != m_codigoCarregado) {
        platform::aviso(this, QStringLiteral("ANTES DE REALIZAR A EXCLUSÃO VOCÊ DEVE SELECIONAR UM REGISTRO"), Icon::None);
        return;
    }
    if (!platform::perguntaSimNao(this, QStringLiteral("DESEJA INUTILIZAR ESTE REGISTO?"), QString(), Button::No))
        return;
    // The reason, the write and the messages about it are left to InutilizaChamado.
    InutilizaChamado(*codigo);
}

// Asks for the reason, writes the exclusion and clears the form only when it took place. Unlike
// pedeMotivoPrevisao, there is no way on without a reason: an empty answer is refused and asked
// again.
void FRMCHAMADOS::InutilizaChamado(qlonglong codigo)
{
    const int largura = larguraDoMotivo(QStringLiteral("CHAMADOS"), QStringLiteral("CH_OBSERVACAO"), 250);
    QString motivo;
    for (;;) {
        const std::optional<QString> r = platform::interaction().input(
            this, {QString(), QStringLiteral("EM POUCAS PALAVRAS DESCREVA O MOTIVO PARA A EXCLUSÃO DO REGISTRO"), QString()});
        if (!r)
            return;   // cancelling the box cancels the exclusion
        motivo = r->trimmed();
        if (motivo.size() > largura) {
            platform::aviso(this,
                            QStringLiteral("O MOTIVO ACEITA ATÉ ") + QString::number(largura)
                                + QStringLiteral(" CARACTERES, VERIFIQUE"),
                            Icon::Critical, TITULO_GRAVACAO);
            continue;
        }
        if (!motivo.isEmpty())
            break;
        platform::aviso(this, QStringLiteral("É OBRIGATÓRIO O PREENCHIMENTO  DO CAMPO MOTIVO, POR FAVOR PREENCHA"),
                        Icon::None);
    }
    bool inutilizado = false;
    // Two results are kept apart: ExecutaGravacao tells whether the write went through,
    // inutilizado whether the call was in fact excluded. The qualified name picks the free
    // function, since the method of the same name would hide it.
    if (!core::ExecutaGravacao(this, [&] {
            inutilizado = helpdesk::InutilizaChamado(codigoEmpresa(), codigo, m_chamadoCarregado, motivo);
        }))
        return;
    if (!inutilizado) {
        platform::aviso(this, QStringLiteral("O CHAMADO ") + QString::number(codigo)
                                  + QStringLiteral(" NÃO ESTÁ MAIS ABERTO E NÃO FOI INUTILIZADO, VERIFIQUE"),
                        Icon::Critical, TITULO_GRAVACAO);
        return;
    }
    platform::aviso(this,
                    QStringLiteral("O REGISTO FOI INUTILIZADO COM SUCESSO, SENDO POSSÍVEL SUA REATIVAÇÃO POSTERIORMENTE!"),
                    Icon::None);
    limpaChamado();
}

// ---- Bringing calls back ---------------------------------------------------------------

bool FRMCHAMADOS::ofereceReativacao(qlonglong codigo)
{
    // True is returned only after the call was reactivated. A no and a refusal by ReativaChamado
    // look the same to the caller.
    if (!platform::perguntaSimNao(this, QStringLiteral("O REGISTRO SELECIONADO ENCONTRA-SE INUTILIZADO, DESEJA REATIVAR O REGISTRO"),
                                  QString(), Button::No))
        return false;
    if (!ReativaChamado(codigoEmpresa(), codigo))
        return false;
    platform::aviso(this, QStringLiteral("O REGISTRO FOI REATIVADO COM SUCESSO!"), Icon::None);
    return true;
}

// Offers to reopen a call that the history grid shows as FECHADO; without such a row nothing is
// asked. The cell is reduced to its digits before comparing, so codigoTexto must hold digits only.
void FRMCHAMADOS::ofereceReabertura(const QString& codigoTexto)
{
    int vezes = 0;
    for (int r = GRIDHISTORICO->FixedRows(); r < GRIDHISTORICO->Rows() - 1; ++r)
        if (core::Digitos(core::CelulaPorTitulo(GRIDHISTORICO, r, QStringLiteral("CÓDIGO"))) == codigoTexto
            && core::CelulaPorTitulo(GRIDHISTORICO, r, QStringLiteral("STATUS")) == u"FECHADO")
            ++vezes;
    const auto codigo = core::InteiroDigitado(codigoTexto);
    // A code that is no number skips the loop altogether, so *codigo is read only when there is
    // one.
    for (int i = 0; codigo && i < vezes; ++i) {
        if (!platform::perguntaSimNao(this, QStringLiteral("Deseja reabrir o chamado ") + codigoTexto + QStringLiteral(" ?"),
                                      TITULO_GRAVACAO_MINUSCULO, Button::No))
            continue;
        ReabreChamado(codigoEmpresa(), *codigo);
        // The reopened call's code is put in the box and the box's key handler is run, as if the
        // operator had typed it; this comes after the reopening.
        TXTCODIGO->setText(codigoTexto);
        txtCodigo_KeyPress();
    }
}

} // namespace helpdesk

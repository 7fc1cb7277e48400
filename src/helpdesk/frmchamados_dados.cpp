// The "DADOS" tab of the helpdesk form: occurrences, their sub-occurrences
// and the service channels.
#include "frmchamados.h"

#include "referencias.h"

#include "core/gravacao.h"
#include "platform/interaction.h"
#include "registers/novocodigo.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace helpdesk {
namespace {

using platform::Button;
using platform::Icon;

// Returns true on a yes. The caller chooses the button that starts out selected, the one a plain
// ENTER presses: No before a save, a change or the removal of an occurrence, Yes before the
// removal of a sub-occurrence or a channel.
bool perguntaDados(QWidget* pai, const QString& texto, const QString& titulo, Button padrao)
{
    return platform::perguntaSimNao(pai, texto, titulo, padrao);
}

void informaDados(QWidget* pai, const QString& texto) { platform::aviso(pai, texto, Icon::Information); }

void erroDados(QWidget* pai, const QString& texto) { platform::aviso(pai, texto, Icon::Critical, QStringLiteral("Atenção")); }

// The column calls name no grid: they queue the columns in order, and MontaCabecalhoGrid then
// applies them to the grid it receives. Keep both steps together, so that the columns of one grid
// do not mix with those of the next.
void cabecalhoDados(core::Grade* grade, std::initializer_list<std::pair<const char16_t*, int>> colunas)
{
    for (const auto& [titulo, largura] : colunas)
        core::DefineColunaGrid(QString::fromUtf16(titulo), largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(grade, QStringLiteral("TAHOMA"), 10);
}

// Cells are queued in the same way and AdicionaLinhaGrid turns them into a row. The list must
// follow the column order given to cabecalhoDados, as double-clicks on the sub-occurrence and
// channel grids read cells back by position.
void linhaDados(core::Grade* grade, const QStringList& celulas)
{
    for (const QString& c : celulas)
        core::AdicionaCelulaGrid(c);
    core::AdicionaLinhaGrid(grade, 1);
}

} // namespace

// When the form starts or changes firm: empty lists and boxes, the channels listed.
void FRMCHAMADOS::preparaReferencias()
{
    cabecalhoDados(gridocorrencia, {{u"CÓDIGO", 1000}, {u"DESCRIÇÃO", 3000}, {u"SMS", 1000}});
    cabecalhoDados(gridsubocorrencia, {{u"CÓDIGO", 1000}, {u"DESCRIÇÃO", 3800}});
    propoeSubOcorrencia();
    listaCanais();
    txtcodocorrencia->clear();
    txtdescocorrencia->clear();
    CHKSMS->setChecked(false);
    // With the flag down, a save first looks the code up and updates the occurrence if it exists.
    m_ocorrenciaNova = false;
    // The blocker lasts until the end of the method, so clearing the search box sets off no slot
    // tied to its signals and the occurrence list keeps just its headings.
    const QSignalBlocker bloqueio(TXTPESQOCORRENCIA);
    TXTPESQOCORRENCIA->clear();
}

// ---- Occurrences ---------------------------------------------------------------------

void FRMCHAMADOS::CMDPESQUISAROCORRENCIAS_Click()
{
    // The heading is mounted again before the rows go in, so every search starts from the same
    // state that preparaReferencias leaves.
    cabecalhoDados(gridocorrencia, {{u"CÓDIGO", 1000}, {u"DESCRIÇÃO", 3000}, {u"SMS", 1000}});
    for (const Ocorrencia& o : ListaOcorrencias(TXTPESQOCORRENCIA->text()))
        linhaDados(gridocorrencia, {o.codigo, o.descricao, o.sms ? QStringLiteral("SIM") : QStringLiteral("NÃO")});
}

// Prepares the fields for an insert. The code shown is a proposal: nothing is stored until the
// save, which may end up with another code.
void FRMCHAMADOS::cmdnovoocorrencia_Click()
{
    txtcodocorrencia->clear();
    txtdescocorrencia->clear();
    CHKSMS->setChecked(false);
    txtcodocorrencia->setText(ProximaOcorrencia());
    // Makes the save skip its lookup and go straight to the insert, even if the proposed code has
    // been taken in the meantime.
    m_ocorrenciaNova = true;
    txtdescocorrencia->setFocus();
    {
        // The inner block ends the blocking before the explicit search below, so the list is
        // filled once, by that call, and not also by the change of the text.
        const QSignalBlocker bloqueio(TXTPESQOCORRENCIA);
        TXTPESQOCORRENCIA->clear();
    }
    CMDPESQUISAROCORRENCIAS_Click();
}

// Loads the stored occurrence for the code in the field. A code that is found turns "Novo" off, so
// the save becomes an update; one that is not found blanks the description and the SMS box but
// leaves the flag as it was.
void FRMCHAMADOS::txtcodocorrencia_Enter()
{
    if (const auto o = LeOcorrencia(txtcodocorrencia->text())) {
        txtdescocorrencia->setText(o->descricao);
        CHKSMS->setChecked(o->sms);
        m_ocorrenciaNova = false;
    } else {
        txtdescocorrencia->clear();
        CHKSMS->setChecked(false);
    }
}

void FRMCHAMADOS::gridocorrencia_DblClick(int linha)
{
    if (!gridocorrencia->LinhaDeDados(linha))
        return;
    if (!perguntaDados(this, QStringLiteral("Deseja alterar a ocorrencia selecionada ?"),
                       QStringLiteral("Alteração de ocorrencia"), Button::No))
        return;
    // The cell is found by its column title, so this text must stay equal to the heading given to
    // cabecalhoDados.
    txtcodocorrencia->setText(core::CelulaPorTitulo(gridocorrencia, linha, QStringLiteral("CÓDIGO")));
    // Description and SMS come from a fresh read, not from the grid, whose rows may be older than
    // the stored data.
    txtcodocorrencia_Enter();
    // txtcodocorrencia_Enter lowers the flag just when the code still exists. If the row was
    // removed after it was listed, the flag has to be lowered here.
    m_ocorrenciaNova = false;
    // Needs the occurrence code set above, since the sub-occurrences are listed by that field.
    listaSubOcorrencias();
}

// Validates, then updates or inserts. Every early return leaves the fields and the "Novo" flag
// untouched, so the user can correct the entry or try again without typing it anew.
void FRMCHAMADOS::cmdsalvarocorrencia_Click()
{
    const auto codigo = CodigoDeReferencia(txtcodocorrencia->text());
    if (!codigo) {
        erroDados(this, QStringLiteral("Verifique o código da ocorrencia"));
        txtcodocorrencia->setFocus();
        return;
    }
    if (txtdescocorrencia->text().isEmpty()) {
        erroDados(this, QStringLiteral("Verifique a descrição da ocorrencia"));
        txtdescocorrencia->setFocus();
        return;
    }
    const QString titulo = QStringLiteral("Inclusão de ocorrencias");
    const QString descricao = txtdescocorrencia->text();
    const bool sms = CHKSMS->isChecked();
    // After "Novo" the save only inserts: a code another workstation saved
    // meanwhile is not overwritten, the occurrence takes the next free one.
    if (!m_ocorrenciaNova && LeOcorrencia(*codigo)) {
        if (!perguntaDados(this, QStringLiteral("Deseja salvar as alterações dessa ocorrencia ?"), titulo, Button::No))
            return;
        if (!core::ExecutaGravacao(this, [&] { AtualizaOcorrencia(*codigo, descricao, sms); }))
            return;
    } else {
        // Reached after "Novo", and also when a code was typed by hand and no occurrence has it.
        if (!perguntaDados(this, QStringLiteral("Deseja salvar essa nova ocorrencia ?"), titulo, Button::No))
            return;
        // InsereOcorrencia returns the code it really stored. If 12 was asked for and 13 was
        // stored, AvisaCodigoTrocado gets both.
        QString gravado;
        if (!core::ExecutaGravacao(this, [&] { gravado = InsereOcorrencia(*codigo, descricao, sms); }))
            return;
        registers::AvisaCodigoTrocado(this, *codigo, gravado);
    }
    txtcodocorrencia->clear();
    txtdescocorrencia->clear();
    CHKSMS->setChecked(false);
    m_ocorrenciaNova = false;
    {
        const QSignalBlocker bloqueio(TXTPESQOCORRENCIA);
        TXTPESQOCORRENCIA->clear();
    }
    CMDPESQUISAROCORRENCIAS_Click();
}

// An empty code or a refused question skips the removal, yet the search box is still cleared and
// the list read again.
void FRMCHAMADOS::cmdExcluirOcorrencia_Click()
{
    if (!txtcodocorrencia->text().isEmpty()
        && perguntaDados(this, QStringLiteral("Deseja excluir essa ocorrencia ?"), QStringLiteral("Atenção"),
                         Button::No)) {
        // A code that is not stored just has its fields emptied, with no call to the removal.
        if (LeOcorrencia(txtcodocorrencia->text()))
            ExcluiOcorrencia(txtcodocorrencia->text());
        txtcodocorrencia->clear();
        txtdescocorrencia->clear();
        CHKSMS->setChecked(false);
        m_ocorrenciaNova = false;
    }
    {
        const QSignalBlocker bloqueio(TXTPESQOCORRENCIA);
        TXTPESQOCORRENCIA->clear();
    }
    CMDPESQUISAROCORRENCIAS_Click();
}

// ---- Sub-occurrences -----------------------------------------------------------------

void FRMCHAMADOS::listaSubOcorrencias()
{
    txtSubOcorrencia->clear();
    cabecalhoDados(gridsubocorrencia, {{u"CÓDIGO", 1000}, {u"DESCRIÇÃO", 3800}});
    // Moves the editor on to the next code of this occurrence, so after a save or a removal the
    // fields are ready for another sub-occurrence.
    propoeSubOcorrencia();
    for (const ItemReferencia& s : ListaSubOcorrencias(txtcodocorrencia->text()))
        linhaDados(gridsubocorrencia, {s.codigo, s.descricao});
}

// Sub-occurrence codes are numbered within their occurrence. Without an occurrence code there is
// nothing to number under, so the code field is left alone and just the description is emptied.
void FRMCHAMADOS::propoeSubOcorrencia()
{
    if (!txtcodocorrencia->text().isEmpty())
        txtCodSubOcorrencia->setText(ProximaSubOcorrencia(txtcodocorrencia->text()));
    txtSubOcorrencia->clear();
}

void FRMCHAMADOS::gridsubocorrencia_DblClick(int linha)
{
    if (!gridsubocorrencia->LinhaDeDados(linha))
        return;
    if (!perguntaDados(this, QStringLiteral("Deseja alterar a sub ocorrencia selecionada ?"),
                       QStringLiteral("Alteração de ocorrencia"), Button::No))
        return;
    // Columns 0 and 1 are CÓDIGO and DESCRIÇÃO, in the order listaSubOcorrencias gives them.
    txtCodSubOcorrencia->setText(gridsubocorrencia->TextMatrix(linha, 0));
    txtSubOcorrencia->setText(gridsubocorrencia->TextMatrix(linha, 1));
}

// Checks the parent before the sub-occurrence itself: a valid occurrence code, then a stored
// occurrence, then a valid sub-code and a description.
void FRMCHAMADOS::cmdSalvarSubOcorrencias_Click()
{
    const auto ocorrencia = CodigoDeReferencia(txtcodocorrencia->text());
    if (!ocorrencia) {
        informaDados(this, QStringLiteral("Selecione uma ocorrencia !"));
        return;
    }
    // After "Novo" the occurrence code on screen is still a proposal, and a sub-occurrence saved
    // now would hang from an occurrence that does not exist.
    if (!LeOcorrencia(*ocorrencia)) {
        informaDados(this, QStringLiteral("Você precisa salvar a ocorrencia primeiro !"));
        return;
    }
    const auto codigo = CodigoDeReferencia(txtCodSubOcorrencia->text());
    if (!codigo) {
        informaDados(this, QStringLiteral("Código Inválido!"));
        // Replaces the refused code with the next one of this occurrence, so the user can simply
        // save again.
        txtCodSubOcorrencia->setText(ProximaSubOcorrencia(*ocorrencia));
        return;
    }
    if (txtSubOcorrencia->text().isEmpty()) {
        informaDados(this, QStringLiteral("Descrição Inválida!"));
        txtSubOcorrencia->setFocus();
        return;
    }
    // Set by the write itself: true for an insert, false for an update. It serves to pick the
    // message below.
    bool inserido = false;
    const QString descricao = txtSubOcorrencia->text();
    if (!core::ExecutaGravacao(this, [&] { inserido = GravaSubOcorrencia(*ocorrencia, *codigo, descricao); }))
        return;
    informaDados(this, inserido ? QStringLiteral("Registro Inserido com Sucesso")
                                : QStringLiteral("Registro Atualizado com Sucesso"));
    listaSubOcorrencias();
}

void FRMCHAMADOS::cmdExcluirSubOcorrencias_Click()
{
    const auto ocorrencia = CodigoDeReferencia(txtcodocorrencia->text());
    const auto codigo = CodigoDeReferencia(txtCodSubOcorrencia->text());
    // Nothing is asked or reported when either code is invalid or the pair is not stored, for
    // instance when the code is still the proposed one.
    if (!ocorrencia || !codigo || !ExisteSubOcorrencia(*ocorrencia, *codigo))
        return;
    if (!perguntaDados(this, QStringLiteral("Deseja Excluir esse registro?"), QStringLiteral("ATENÇÃO"), Button::Yes))
        return;
    ExcluiSubOcorrencia(*ocorrencia, *codigo);
    informaDados(this, QStringLiteral("Registro Excluído"));
    listaSubOcorrencias();
}

// ---- Service channels ----------------------------------------------------------------

void FRMCHAMADOS::listaCanais()
{
    // Empties the editor first, so every listing also leaves the next channel code proposed.
    cmdNovoCanalAtend_Click();
    cabecalhoDados(GRIDATENDIMENTO, {{u"CÓDIGO", 1000}, {u"DESCRIÇÃO", 4000}});
    for (const ItemReferencia& c : ListaCanais())
        linhaDados(GRIDATENDIMENTO, {c.codigo, c.descricao});
}

void FRMCHAMADOS::cmdNovoCanalAtend_Click()
{
    txtCodCanalAtend->setText(ProximoCanal());
    txtDescTipoCanalAtend->clear();
}

void FRMCHAMADOS::GRIDATENDIMENTO_DblClick(int linha)
{
    if (!GRIDATENDIMENTO->LinhaDeDados(linha))
        return;
    if (!perguntaDados(this, QStringLiteral("Deseja alterar o registo selecionado ?"),
                       QStringLiteral("Alteração de canal de atendimento"), Button::No))
        return;
    // The positions follow the CÓDIGO and DESCRIÇÃO order set in listaCanais.
    txtCodCanalAtend->setText(GRIDATENDIMENTO->TextMatrix(linha, 0));
    txtDescTipoCanalAtend->setText(GRIDATENDIMENTO->TextMatrix(linha, 1));
}

void FRMCHAMADOS::cmdSalvarCanalAtend_Click()
{
    const auto codigo = CodigoDeReferencia(txtCodCanalAtend->text());
    if (!codigo) {
        informaDados(this, QStringLiteral("Codigo inválido"));
        txtCodCanalAtend->setFocus();
        return;
    }
    if (txtDescTipoCanalAtend->text().isEmpty()) {
        informaDados(this, QStringLiteral("Descrição inválida"));
        txtDescTipoCanalAtend->setFocus();
        return;
    }
    bool inserido = false;
    const QString descricao = txtDescTipoCanalAtend->text();
    // The same button inserts and updates. GravaCanal decides by the code and reports which it
    // did; a failed write returns here with the fields kept.
    if (!core::ExecutaGravacao(this, [&] { inserido = GravaCanal(*codigo, descricao); }))
        return;
    informaDados(this, inserido ? QStringLiteral("Registro Inserido com Sucesso")
                                : QStringLiteral("Registro Atualizado com Sucesso"));
    listaCanais();
    cmdNovoCanalAtend_Click();
    // The call's own channel box has a separate copy of the list, so it is filled again to offer
    // the saved channel.
    carregaCanaisDoChamado();
}

void FRMCHAMADOS::cmdExcluirCanalAtend_Click()
{
    const auto codigo = CodigoDeReferencia(txtCodCanalAtend->text());
    if (!codigo || !ExisteCanal(*codigo))
        return;
    if (!perguntaDados(this, QStringLiteral("Deseja Excluir esse registro?"), QStringLiteral("ATENÇÃO"), Button::Yes))
        return;
    ExcluiCanal(*codigo);
    informaDados(this, QStringLiteral("Registro Excluído"));
    listaCanais();
}

// Fills the channel box of the call with descriptions alone; the channel code is not attached to
// the items. With no channels stored, the box is left exactly as it was.
void FRMCHAMADOS::carregaCanaisDoChamado()
{
    const QList<ItemReferencia> canais = ListaCanais();
    if (canais.isEmpty())
        return;
    cmbCanalAtendimento->clear();
    for (const ItemReferencia& c : canais)
        cmbCanalAtendimento->addItem(c.descricao);
    // Qt selects the first item added to an empty combo box. This undoes that, so no channel looks
    // chosen by the user.
    cmbCanalAtendimento->setCurrentIndex(-1);
}

} // namespace helpdesk

// The first tab of the helpdesk form: Enter in the call code and loading a
// call, the customer and the customer's history, the history card, the type
// lists, the report box and "Follow".
#include "frmchamados.h"

#include "abertura.h"
#include "anexos.h"
#include "chamados.h"
#include "frmmsgbox.h"
#include "gravacaochamado.h"
#include "impressaochamado.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/datas.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "schema/larguras.h"
#include "widgets/camposformulario.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/pesquisasprontas.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>

#include <cstdlib>

namespace helpdesk {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_ATENCAO_MAIUSCULO = QStringLiteral("ATENÇÃO");

// A value that holds no date gives an empty text, and carregaChamado tests for that to tell a call
// without a forecast.
QString dataDaTela(const QVariant& valor)
{
    const auto d = core::DataDoValor(valor);
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// A list shows a stored text: its item when it has one, else the text itself.
void poeTextoNaLista(QComboBox* c, const QString& texto)
{
    // Without an equal item findText gives -1, which deselects the list. The stored text then
    // shows only in an editable list; a fixed list stays blank.
    const int i = c->findText(texto, Qt::MatchExactly);
    c->setCurrentIndex(i);
    // This has to follow setCurrentIndex, because selecting index -1 also empties the edit text of
    // an editable list.
    if (i < 0 && c->isEditable())
        c->setEditText(texto);
}

QString textoSituacaoHistorico(const QString& situacao)
{
    if (situacao == u"A")
        return QStringLiteral("ABERTO");
    if (situacao == u"F")
        return QStringLiteral("FECHADO");
    if (situacao == u"I")
        return QStringLiteral("INUTILIZADO");
    return {};
}

// True when at least one registered occurrence has exactly this description.
// CMBTIPOCHAMADA_LostFocus uses it to decide whether a typed type may stay.
bool ehDescricaoDeOcorrencia(const QString& texto)
{
    return !core::CONEXAO_GERAL()
                .consulta(QStringLiteral("SELECT OCCOD FROM CAD_OCORRENCIA WHERE OCDSC = ?"), {texto})
                .eof();
}

} // namespace

// ---- The call code ------------------------------------------------------------------

void FRMCHAMADOS::novoChamado()
{
    // The old call is cleared before either path starts, so nothing of it remains if the operator
    // abandons the choice of the firm or the customer.
    limpaChamado();
    if (!empresaMostrada())
        escolheEmpresa();
    else
        pesquisaClienteChamado();
}

void FRMCHAMADOS::pesquisaClienteChamado()
{
    // Checked here as well as in novoChamado, because txtCodigoCliente_Enter also comes here,
    // without testing the firm.
    if (!empresaMostrada()) {
        platform::aviso(this, QStringLiteral("Selecione a empresa"), Icon::Critical, QStringLiteral("Atenção"));
        return;
    }
    TXTCODIGOCLIENTE->clear();
    // The chosen code takes the same path as a typed one. If the search gives back an empty text,
    // MostraClienteChamado returns false without a message and the focus simply returns to the
    // code box.
    TXTCODIGOCLIENTE->setText(core::PesquisaClienteSituacao(true));
    MostraClienteChamado();
    TXTCODIGOCLIENTE->setFocus();
}

// The status decides what happens. An open call, or an excluded one the operator agrees to bring
// back, is loaded. A closed one, or an excluded one left as it is, clears the form. An unknown
// code starts a new call, and an empty box just moves on to the date.
void FRMCHAMADOS::txtCodigo_KeyPress()
{
    const QString digitado = TXTCODIGO->text().trimmed();
    if (digitado.isEmpty()) {
        TXTDATA->setFocus();
        return;
    }
    const auto codigo = core::InteiroDigitado(digitado);
    if (!codigo) {
        platform::aviso(this, QStringLiteral("CÓDIGO DE REGISTRO INVÁLIDO, VERIFIQUE"), Icon::Critical,
                        TITULO_ATENCAO_MAIUSCULO);
        TXTCODIGO->clear();
        TXTCODIGO->setFocus();
        return;
    }
    const QString empresa = codigoEmpresa();
    const std::optional<QString> situacao = SituacaoDoChamado(empresa, *codigo);
    // The short-circuit matters: ofereceReativacao runs for status "I" alone, so an open call
    // loads without that offer and a closed one never gets it.
    if (situacao && (*situacao == u"A" || (*situacao == u"I" && ofereceReativacao(*codigo)))) {
        carregaChamado(*codigo);
        TXTDATA->setFocus();
        return;
    }
    if (situacao) {
        limpaChamado();
        cmdnovo->setFocus();
    } else {
        // The typed code matched nothing, so it is dropped before the new call starts instead of
        // staying in the box as if it were a loaded call's code.
        TXTCODIGO->clear();
        novoChamado();
    }
    if (situacao && *situacao == u"F") {
        // The closed call alone on top of the history, red on black.
        core::Registros rs = LeChamado(empresa, *codigo);
        if (!rs.eof()) {
            // The code cell carries the status letter after ">", so call 57 reads "57>F".
            // GRIDHISTORICO_DblClick cuts at ">" to get 57 back. The cells are gathered in column
            // order and become a row at AdicionaLinhaGrid, so cells for another grid must not be
            // added in between.
            core::AdicionaCelulaGrid(rs.texto(QStringLiteral("CH_CODIGO")) + QStringLiteral(">F"));
            core::AdicionaCelulaGrid(dataDaTela(rs.campo(QStringLiteral("CH_DATAABERTURA"))));
            core::AdicionaCelulaGrid(rs.texto(QStringLiteral("CH_ATENDENTE")));
            core::AdicionaCelulaGrid(rs.texto(QStringLiteral("CH_RELATOCLIENTE")));
            core::AdicionaCelulaGrid(QStringLiteral("FECHADO"));
            core::AdicionaCelulaGrid(rs.texto(QStringLiteral("CH_TECNICO")));
            core::AdicionaLinhaGrid(GRIDHISTORICO, GRIDHISTORICO->FixedRows());
            core::PintaLinhaGridFundo(GRIDHISTORICO->FixedRows(), GRIDHISTORICO, GRIDHISTORICO->Cols() - 1, 0,
                                      core::CorRGB(255, 0, 0));
        }
    }
}

QStringList FRMCHAMADOS::subTiposDe(const QString& tipo) { return SubTiposDaOcorrencia(tipo); }

// Fills the first tab from the stored call and keeps what the save needs from it. The caller has
// already settled that the call may be opened; the status is not tested again here.
void FRMCHAMADOS::carregaChamado(qlonglong codigo)
{
    // The loaded-call state is reset before the read, so a code that finds no row cannot leave the
    // previous call's row, code or forecast behind.
    m_localizacaoCarregada.clear();
    m_chamadoCarregado = {};
    m_codigoCarregado = 0;
    m_previsaoGravada.reset();
    const QString empresa = codigoEmpresa();
    core::Registros rs = LeChamado(empresa, codigo);
    if (rs.eof()) {
        platform::aviso(this,
                        QStringLiteral("NENHUM CHAMADO LOCALIZADO COM ESTE CÓDIGO DE REGISTRO, TENTE UM COM OUTRO CÓDIGO"),
                        Icon::Critical, TITULO_ATENCAO_MAIUSCULO);
        limpaChamado();
        return;
    }
    const auto texto = [&rs](const char* coluna) { return rs.texto(QString::fromLatin1(coluna)); };
    m_chamadoCarregado = core::ValoresDaLinha(rs, ColunasGravadasDoChamado());
    m_codigoCarregado = codigo;
    // Keeps the forecast as stored, empty when there is none. The box further down shows today's
    // date in that case, so the box alone does not tell whether a forecast was stored.
    m_previsaoGravada = core::DataDoValor(rs.campo(QStringLiteral("CH_DATAPREVISAO")));
    TXTCODIGO->setText(QString::number(codigo));
    TXTDATA->setText(dataDaTela(rs.campo(QStringLiteral("CH_DATAABERTURA"))));
    TXTCODIGOCLIENTE->setText(texto("CH_CODIGOCLIENTE"));
    TXTNOMECLIENTE->setText(texto("CH_NOMECLIENTE"));
    TXTTELEFONE->setText(texto("CH_TELEFONECLIENTE"));
    TXTCIDADE->setText(texto("CH_CIDADECLIENTE"));
    poeTextoNaLista(CMBFUNCIONARIO, texto("CH_ATENDENTE"));
    poeTextoNaLista(cmbTecnico, texto("CH_LOCALIZACAO"));
    // The type goes in before the subtype because CMBTIPOCHAMADA_Click empties and refills the
    // subtype list; in the opposite order a run of it would wipe the subtype just shown.
    poeTextoNaLista(CMBTIPOCHAMADA, texto("CH_TIPOCHAMADA"));
    poeTextoNaLista(CMBSUBCHAMADA, texto("CH_TIPOSUBCHAMADA"));
    poeTextoNaLista(cmbCanalAtendimento, texto("CH_CANAL_ATENDIMENTO"));
    // An "S" in either case, with or without blanks around it, ticks the box; other values, an
    // empty one included, leave it unticked.
    chkPlantao->setChecked(texto("CH_PLANTAO").trimmed().toUpper() == u"S");
    txtosinterna->setText(texto("CH_OSINTERNA"));
    TXTOBSERVACAO->setPlainText(texto("CH_RELATOCLIENTE"));
    const QString previsao = dataDaTela(rs.campo(QStringLiteral("CH_DATAPREVISAO")));
    TXTDTFECHAMENTO->setText(previsao.isEmpty() ? platform::hoje().toString(QStringLiteral("dd/MM/yyyy")) : previsao);
    m_localizacaoCarregada = texto("CH_LOCALIZACAO");
    if (texto("CH_URGENTE").trimmed().toUpper() == u"S") {
        chkUrgente->setChecked(true);
        // On an urgent call the box is hidden from an operator who may not edit the urgency, but
        // it stays ticked, so code reading it still sees the call as urgent. On a call that is not
        // urgent the box is always shown.
        chkUrgente->setVisible(OperadorEditaUrgencia(core::sessao().NRO_OPERADOR));
    } else {
        chkUrgente->setChecked(false);
        chkUrgente->show();
    }

    // The product lines whose product is still registered.
    montaGradeProdutos();
    for (core::Registros l = LinhasDoChamado(empresa, codigo); !l.eof(); l.proximo()) {
        // A missing or unreadable price or quantity falls back to a default Decimal, so one bad
        // line does not stop the load. The line total is worked out here from the two: a price of
        // 2.5 and a quantity of 3 give 7.5, shown with two decimals.
        const core::Decimal unit = core::NumeroDoValor(l.campo(QStringLiteral("UNIT"))).value_or(core::Decimal());
        const core::Decimal qtd = core::NumeroDoValor(l.campo(QStringLiteral("QTD"))).value_or(core::Decimal());
        core::AdicionaCelulaGrid(l.texto(QStringLiteral("ITEM")));
        core::AdicionaCelulaGrid(l.texto(QStringLiteral("CODIGO")));
        core::AdicionaCelulaGrid(l.texto(QStringLiteral("DESCRICAO")));
        core::AdicionaCelulaGrid(unit.formata(2, false));
        core::AdicionaCelulaGrid(qtd.texto());
        core::AdicionaCelulaGrid((unit * qtd).formata(2, false));
        core::AdicionaCelulaGrid(l.texto(QStringLiteral("FORNECEDOR")));
        core::AdicionaLinhaGrid(GRIDPRODUTOS, GRIDPRODUTOS->Rows() - 1);
    }
    // The stored attachments.
    lstFiles->clear();
    // The removal marks belong to the call shown before; kept, they would point at attachments of
    // the wrong call.
    m_anexosRemovidos.clear();
    for (core::Registros a = AnexosDoChamado(empresa, codigo); !a.eof(); a.proximo()) {
        QString info = a.texto(1);
        // The file name follows a nine-character mark, hence i + 9: "ARQUIVO: nota.pdf" gives
        // "nota.pdf". A text without the mark is used whole, trimmed.
        const qsizetype i = info.indexOf(QStringLiteral("ARQUIVO: "));
        info = i < 0 ? info.trimmed() : info.mid(i + 9).trimmed();
        // The sign of the stored number is dropped, so -4 and 4 give the same entry number.
        lstFiles->addItem(EntradaDoAnexoGravado(int(std::abs(a.texto(0).toLongLong())), info));
    }
    recalculaTotal();
    // Runs last because it reads the customer code and the report box filled above. A report that
    // is not empty also keeps the notice about open calls from appearing while an existing call is
    // loaded.
    mostraHistorico();
}

// ---- The customer ------------------------------------------------------------------

void FRMCHAMADOS::txtCodigoCliente_LostFocus()
{
    // Text such as "12 - LOJA" is not a number and would be emptied here. MostraClienteChamado is
    // what reduces it to 12, so it has to run before the box loses the focus.
    if (!core::Decimal::ehNumero(TXTCODIGOCLIENTE->text()))
        TXTCODIGOCLIENTE->clear();
    core::LimpaTextoCampo(TXTCODIGOCLIENTE);
}

void FRMCHAMADOS::txtCodigoCliente_Enter()
{
    if (!TXTCODIGOCLIENTE->text().trimmed().isEmpty()) {
        MostraClienteChamado();
    } else {
        platform::aviso(this, QStringLiteral("CLIENTE DO CHAMADO NÃO SELECIONADO, VERIFIQUE"), Icon::Critical,
                        TITULO_ATENCAO_MAIUSCULO);
        TXTNOMECLIENTE->clear();
        TXTTELEFONE->clear();
        TXTCIDADE->clear();
    }
    // The box is read a second time because MostraClienteChamado empties it when it refuses the
    // customer. An empty box and a refused customer therefore both end in the customer search.
    if (TXTCODIGOCLIENTE->text().trimmed().isEmpty())
        pesquisaClienteChamado();
    else
        core::FocaProximoCampo(TXTCODIGOCLIENTE);
}

// Returns true once the customer is shown. An empty box returns false in silence; an unknown or
// inactive customer is refused with a message and the customer boxes are cleared. A blocked
// customer brings a warning but is still accepted.
bool FRMCHAMADOS::MostraClienteChamado()
{
    QString digitado = TXTCODIGOCLIENTE->text();
    if (digitado.trimmed().isEmpty())
        return false;
    // "code - name" (a search row's customer): the number in front.
    if (digitado.contains(QStringLiteral(" - ")))
        digitado = digitado.section(QStringLiteral(" - "), 0, 0);
    // Commas and apostrophes are dropped before the conversion, so "1,250" is read as 1250.
    digitado.remove(u',').remove(u'\'');
    // A text that still is no whole number becomes 0, which is written back to the box and looked
    // up like another code, so it goes through the same checks as a typed 0.
    const qlonglong codigo = core::InteiroDigitado(digitado.trimmed()).value_or(0);
    TXTCODIGOCLIENTE->setText(QString::number(codigo));
    core::Registros rs = LeClienteDoChamado(codigo);
    QString recusa;
    if (rs.eof())
        recusa = QStringLiteral("NENHUM CLIENTE ENCONTRADO.");
    else if (rs.texto(QStringLiteral("CLISTATUS")).trimmed().toUpper() == u"I"
             || rs.texto(QStringLiteral("CLIINAT")).trimmed().toUpper() == u"S")
        recusa = QStringLiteral("CLIENTE INATIVO.");
    if (!recusa.isEmpty()) {
        platform::aviso(this, recusa, Icon::Critical, TITULO_ATENCAO_MAIUSCULO);
        for (QLineEdit* c : {TXTNOMECLIENTE, TXTTELEFONE, TXTCIDADE, TXTCODIGOCLIENTE})
            c->clear();
        TXTCODIGOCLIENTE->setFocus();
        return false;
    }
    // A warning only: there is no return here, and the customer is shown and can be used for the
    // call.
    if (rs.texto(QStringLiteral("CLIBLQD")).trimmed().toUpper() == u"S")
        platform::aviso(this, QStringLiteral("CLIENTE BLOQUEADO."), Icon::Critical, TITULO_ATENCAO_MAIUSCULO);
    MostraSistemasCliente(rs.texto(QStringLiteral("CLICOD")));
    TXTNOMECLIENTE->setText(rs.texto(QStringLiteral("CLINOM")));
    TXTTELEFONE->setText(rs.texto(QStringLiteral("CLITEL")));
    TXTCIDADE->setText(rs.texto(QStringLiteral("CLICID")));
    lblSegmento->setText(rs.texto(QStringLiteral("CLISEG")));
    mostraHistorico();
    return true;
}

// A code that is no whole number is looked up as 0. Both lines are rewritten even then, so the
// previous customer's systems do not linger.
void FRMCHAMADOS::MostraSistemasCliente(const QString& codigoCliente)
{
    const SistemasDoCliente s = LeSistemasDoCliente(core::InteiroDigitado(codigoCliente.trimmed()).value_or(0));
    lblsistema->setText(s.chamado);
    lblsistema2->setText(s.consulta);
}

// ---- The customer's history --------------------------------------------------------

void FRMCHAMADOS::CMDHISTORICO_Click()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("DESEJA VISUALIZAR TODO O HISTÓRICO DE CHAMADOS PARA ESTE CLIENTE"),
                                  QString(), Button::No))
        return;
    // Without this test an empty box would reach mostraHistorico and be reported as a customer
    // without history.
    if (TXTCODIGOCLIENTE->text().trimmed().isEmpty()) {
        platform::aviso(this, QStringLiteral("DIGITE ANTES O CÓDIGO DO CLIENTE DESEJADO"), Icon::Critical,
                        TITULO_ATENCAO_MAIUSCULO);
        return;
    }
    mostraHistorico();
}

// Rebuilds the history grid for the customer code in the first tab and the firm shown. The grid is
// set up before the read, so a customer without calls does not keep the rows of the one before.
void FRMCHAMADOS::mostraHistorico()
{
    montaGradeHistorico();
    const auto cliente = core::InteiroDigitado(TXTCODIGOCLIENTE->text().trimmed());
    // Stays as built when the code is no whole number; the code relies on such a record set being
    // at its end, which leads to the same message as an empty history.
    core::Registros rs;
    if (cliente)
        rs = HistoricoDoCliente(codigoEmpresa(), *cliente);
    if (rs.eof()) {
        platform::aviso(this, QStringLiteral("NENHUM HISTÓRICO ENCONTRADO PARA ESTE CLIENTE"), Icon::Critical,
                        TITULO_ATENCAO_MAIUSCULO);
        return;
    }
    int abertos = 0;
    // Read once, so the rows are coloured against the same day even if midnight passes during the
    // loop.
    const QDate hoje = platform::hoje();
    // Drawing is off while the rows go in and must be turned on again after the loop; a return
    // added in between would leave the grid frozen.
    GRIDHISTORICO->setRedraw(false);
    for (; !rs.eof(); rs.proximo()) {
        const QString situacao = rs.texto(QStringLiteral("CH_STATUS")).trimmed().toUpper();
        const QString estado = textoSituacaoHistorico(situacao);
        if (situacao == u"A")
            ++abertos;
        core::AdicionaCelulaGrid(rs.texto(QStringLiteral("CH_CODIGO")) + u'>' + estado.left(1));
        core::AdicionaCelulaGrid(dataDaTela(rs.campo(QStringLiteral("CH_DATAABERTURA"))));
        core::AdicionaCelulaGrid(NomeDoAtendente(rs.texto(QStringLiteral("CH_ATENDENTE")), QStringLiteral("SEM ATENDENTE")));
        core::AdicionaCelulaGrid(rs.texto(QStringLiteral("CH_TIPOCHAMADA")));
        core::AdicionaCelulaGrid(estado);
        core::AdicionaCelulaGrid(NomeDoAtendente(rs.texto(QStringLiteral("CH_TECNICO")), QStringLiteral("SEM TECNICO")));
        // The row number is taken before the line is added, since adding can change Rows(), and
        // the colouring below needs the row just written.
        const int linha = GRIDHISTORICO->Rows() - 1;
        core::AdicionaLinhaGrid(GRIDHISTORICO, linha);
        if (const auto cor = CorDoHistorico(situacao, core::DataDoValor(rs.campo(QStringLiteral("CH_DATAPREVISAO"))), hoje))
            core::PintaLinhaGridFundo(linha, GRIDHISTORICO, GRIDHISTORICO->Cols() - 1, 0, *cor);
    }
    GRIDHISTORICO->setRedraw(true);
    // The notice is meant for a call about to be opened: it needs the first tab in front and an
    // empty report. With two open calls it reads "Cliente com 2 O.S Aberta(s)...".
    if (TXTOBSERVACAO->toPlainText().isEmpty() && TABCHAMADOS->currentIndex() == 0 && abertos > 0)
        platform::aviso(this,
                        QStringLiteral("Cliente com ") + QString::number(abertos)
                            + QStringLiteral(" O.S Aberta(s), verifique à listagem abaixo antes de abrir outra !!!"),
                        Icon::None);
}

// Shows the call's card first and acts on the form once the card is closed. An open call is then
// loaded through txtCodigo_KeyPress; another status empties the call's boxes. Printing and
// reopening are offered afterwards.
void FRMCHAMADOS::GRIDHISTORICO_DblClick(int linha)
{
    if (!GRIDHISTORICO->LinhaDeDados(linha))
        return;
    const QString celula = core::CelulaPorTitulo(GRIDHISTORICO, linha, QStringLiteral("CÓDIGO"));
    const QString codigoTexto = celula.section(u'>', 0, 0).trimmed();
    const auto codigo = core::InteiroDigitado(codigoTexto);
    if (!codigo)
        return;
    const QString empresa = codigoEmpresa();

    // The card.
    CartaoHistorico c;
    c.codigo = codigoTexto;
    c.atendente = core::CelulaPorTitulo(GRIDHISTORICO, linha, QStringLiteral("FUNC. ABERTURA"));
    {
        // The record lives only within this block, so it is gone before the modal card opens. If
        // the call is not found, the card still shows the code and the attendant from the grid.
        const core::Registros ch = LeChamado(empresa, *codigo);
        if (!ch.eof()) {
            c.abertura = dataDaTela(ch.campo(QStringLiteral("CH_DATAABERTURA")));
            c.localizacao = ch.texto(QStringLiteral("CH_LOCALIZACAO"));
            c.previsao = dataDaTela(ch.campo(QStringLiteral("CH_DATAPREVISAO")));
            c.tipo = ch.texto(QStringLiteral("CH_TIPOCHAMADA"));
            c.relato = ch.texto(QStringLiteral("CH_RELATOCLIENTE"));
            c.tecnico = ch.texto(QStringLiteral("CH_TECNICO"));
            c.fechamento = dataDaTela(ch.campo(QStringLiteral("CH_DATAFECHAMENTO")));
            c.laudo = ch.texto(QStringLiteral("CH_LAUDOTECNICO"));
        }
    }
    c.clienteCodigo = TXTCODIGOCLIENTE->text().trimmed();
    if (const auto cliente = core::InteiroDigitado(c.clienteCodigo)) {
        const core::Registros cl = LeClienteDoChamado(*cliente);
        if (!cl.eof()) {
            c.clienteNome = cl.texto(QStringLiteral("CLINOM"));
            c.telefone = cl.texto(QStringLiteral("CLITEL"));
            c.celular = cl.texto(QStringLiteral("CLITELTRAB"));
            c.fax = cl.texto(QStringLiteral("CLITELREF"));
        }
    }
    MostraCartaoChamado(QString(), TextoCartaoHistorico(c), false, 10000, 9000, codigoTexto);

    // The call's line, and the call in the tab when it is open.
    for (int r = GRIDHISTORICO->FixedRows(); r < GRIDHISTORICO->Rows() - 1; ++r)
        if (core::CelulaPorTitulo(GRIDHISTORICO, r, QStringLiteral("CÓDIGO")).section(u'>', 0, 0).trimmed() == codigoTexto) {
            // The row is found again by its code, not by the clicked number: the card's buttons
            // can load a call, which rebuilds this grid while the card is running.
            GRIDHISTORICO->setRow(r);
            break;
        }
    // The last grid row is not a data row. With one fixed row and no calls, Rows() is 2 and 1 <= 1
    // holds, so an emptied history leads straight to the reopening offer.
    if (TXTCODIGOCLIENTE->text().trimmed().isEmpty() || GRIDHISTORICO->Rows() - 1 <= GRIDHISTORICO->FixedRows()) {
        ofereceReabertura(codigoTexto);
        return;
    }
    // Read after the card has closed, so the branches below work on the status as it is now rather
    // than the one the grid was filled with.
    const std::optional<QString> situacao = SituacaoDoChamado(empresa, *codigo);
    const auto esvazia = [this] {
        TXTCODIGO->clear();
        TXTOBSERVACAO->clear();
        for (QComboBox* l : {CMBFUNCIONARIO, cmbTecnico, CMBTIPOCHAMADA}) {
            l->setCurrentIndex(-1);
            l->setEditText(QString());
        }
    };
    if (!situacao) {
        esvazia();
        TXTDATA->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
        TXTDTFECHAMENTO->setMask(QString());
        TXTDTFECHAMENTO->setText(QString());
        TXTDTFECHAMENTO->setMask(QStringLiteral("##/##/####"));
        return;
    }
    if (*situacao == u"A") {
        TXTCODIGO->setText(codigoTexto);
        txtCodigo_KeyPress();
    } else {
        esvazia();
    }
    if (platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir o chamado selecionado?"), QStringLiteral("Atenção"),
                                 Button::No))
        ImprimeChamadoSemPerguntar(this, empresa, *codigo);
    ofereceReabertura(codigoTexto);
}

void FRMCHAMADOS::MostraCartaoChamado(const QString& legenda, const QString& texto, bool centrado, int largura,
                                      int altura, const QString& codigoChamado)
{
    if (largura <= 0 || altura <= 0) {
        platform::aviso(this, QStringLiteral("TAMANHO DO FORMULARIO INVALIDO, VERIFIQUE"), Icon::Critical,
                        TITULO_ATENCAO_MAIUSCULO);
        return;
    }
    frmmsgbox cartao(this);
    cartao.defineTexto(texto, centrado);
    cartao.codchamado.clear();
    // The buttons start hidden and the code empty. They are turned on for a call that is found
    // with status A or F, so an excluded call shows its card without them.
    cartao.mostraBotoesDoChamado(false);
    if (!codigoChamado.trimmed().isEmpty()) {
        if (const auto codigo = core::InteiroDigitado(codigoChamado.trimmed())) {
            const core::Registros ch = LeChamado(codigoEmpresa(), *codigo);
            if (!ch.eof()) {
                const QString situacao = ch.texto(QStringLiteral("CH_STATUS")).trimmed().toUpper();
                if (situacao == u"A" || situacao == u"F") {
                    cartao.mostraBotoesDoChamado(true);
                    cartao.codchamado = QString::number(*codigo);
                }
                cartao.codcliente = ch.texto(QStringLiteral("CH_CODIGOCLIENTE"));
            }
        }
    }
    cartao.setWindowTitle(legenda);
    cartao.defineTamanho(largura, altura);
    cartao.carregaCartao();
    // The card is a local object and ends with this method, so no pointer to it may be kept once
    // runModal returns.
    platform::interaction().runModal(&cartao);
}

void FRMCHAMADOS::VisualizaDoCartao(QDialog* cartao, const QString& codigo)
{
    TABCHAMADOS->setCurrentIndex(0);
    TXTCODIGO->setText(codigo);
    // The card is accepted before the Enter runs, so it is already hidden when the load shows
    // messages or sets the focus on the form.
    cartao->accept();
    txtCodigo_KeyPress();
}

void FRMCHAMADOS::FechaDoCartao(QDialog* cartao, const QString& codigo)
{
    TABCHAMADOS->setCurrentIndex(1);
    TXTCODIGO2->setText(codigo);
    cartao->accept();
    // Set before the Enter below, so it already holds "S" while TXTCODIGO2_KeyPress runs.
    foconotecnico = QStringLiteral("S");
    TXTCODIGO2_KeyPress();
}

void FRMCHAMADOS::ImprimeChamado()
{
    if (!platform::perguntaSimNao(this, QStringLiteral("Deseja imprimir o chamado ?"), QStringLiteral("Atenção"),
                                  Button::No))
        return;
    // Without a valid code in the box the method ends in silence, even after the operator answered
    // yes.
    const auto codigo = core::InteiroDigitado(TXTCODIGO->text().trimmed());
    if (!codigo)
        return;
    ImprimeChamadoSemPerguntar(this, codigoEmpresa(), *codigo);
}

// ---- Type, report, follow-up -------------------------------------------------------

void FRMCHAMADOS::mostraSubTipo(bool mostra)
{
    // Hides the parent, so what shares it with the subtype list goes too, and the type list takes
    // the freed width. At 96 dpi, 15 twips make a pixel: 2820 gives 188 pixels and 5430 gives 362.
    CMBSUBCHAMADA->parentWidget()->setVisible(mostra);
    CMBTIPOCHAMADA->setFixedWidth(core::TwipsParaPixels(mostra ? 2820 : 5430, this));
}

void FRMCHAMADOS::CMBTIPOCHAMADA_Click()
{
    CMBSUBCHAMADA->clear();
    CMBSUBCHAMADA->setEditText(QString());
    const QStringList subtipos = subTiposDe(CMBTIPOCHAMADA->currentText());
    mostraSubTipo(!subtipos.isEmpty());
    CMBSUBCHAMADA->addItems(subtipos);
    // Adding items to an empty list selects the first one, so the selection is taken off again and
    // the operator has to choose a subtype.
    CMBSUBCHAMADA->setCurrentIndex(-1);
}

void FRMCHAMADOS::CMBTIPOCHAMADA_LostFocus()
{
    const QString texto = CMBTIPOCHAMADA->currentText();
    // The type box may hold typed text; what is neither empty nor a registered description is
    // wiped, and the subtype panel that belonged to it is hidden.
    if (texto.isEmpty() || ehDescricaoDeOcorrencia(texto))
        return;
    CMBTIPOCHAMADA->setCurrentIndex(-1);
    CMBTIPOCHAMADA->setEditText(QString());
    if (CMBSUBCHAMADA->parentWidget()->isVisibleTo(this))
        mostraSubTipo(false);
}

void FRMCHAMADOS::CMBTIPOCHAMADA_Enter()
{
    if (CMBTIPOCHAMADA->currentText().isEmpty()) {
        platform::aviso(this, QStringLiteral("O TIPO DE CHAMADO NÃO SELECIONADO, VERIFIQUE"), Icon::Critical,
                        TITULO_ATENCAO_MAIUSCULO);
        CMBTIPOCHAMADA->setFocus();
        return;
    }
    // isVisibleTo asks about the panel relative to the form, so the answer does not depend on the
    // form itself being on screen.
    if (CMBSUBCHAMADA->parentWidget()->isVisibleTo(this))
        CMBSUBCHAMADA->setFocus();
    else
        cmbTecnico->setFocus();
}

// True means the key has been dealt with and must not reach the box. Enter ends the report and
// leads to the products or the save button, while Ctrl+Enter breaks the line.
bool FRMCHAMADOS::TXTOBSERVACAO_KeyPress(QKeyEvent* k)
{
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    // Tested before the plain Enter, because enter is true for both and the branch below would
    // otherwise take Ctrl+Enter as the end of the report.
    if (enter && (k->modifiers() & Qt::ControlModifier)) {
        TXTOBSERVACAO->textCursor().insertText(QStringLiteral("\n"));
        return true;
    }
    if (enter) {
        if (TXTOBSERVACAO->toPlainText().isEmpty()) {
            platform::aviso(this, QStringLiteral("RELATO DO CHAMADO NÃO DIGITADO, VERIFIQUE"), Icon::Critical,
                            TITULO_ATENCAO_MAIUSCULO);
            return true;
        }
        if (platform::perguntaSimNao(this, QStringLiteral("Deseja adicionar um item ?"), QStringLiteral("Atenção"),
                                     Button::No))
            adicionaProdutos();
        else
            CMDSALVAR->setFocus();
        return true;
    }
    // A typed asterisk is swallowed. Pasted text does not come through here as single keys.
    return k->text() == u"*";
}

void FRMCHAMADOS::TXTOBSERVACAO_LostFocus()
{
    const QString antes = TXTOBSERVACAO->toPlainText();
    const QString limpo = RelatoLimpo(antes);
    // Set only when it differs, since setPlainText resets the cursor and the undo history even for
    // an equal text.
    if (limpo != antes)
        TXTOBSERVACAO->setPlainText(limpo);
}

void FRMCHAMADOS::limitaRelato()
{
    const int largura = schema::LarguraDeclarada(QStringLiteral("CHAMADOS"), QStringLiteral("CH_RELATOCLIENTE"));
    const QString texto = TXTOBSERVACAO->toPlainText();
    // A width of 0 or less means no known limit, and the text is left alone. With a width of 10, a
    // text of 12 characters keeps its first 10.
    if (largura <= 0 || texto.size() <= largura)
        return;
    {
        // Keeps the box from signalling the shortened text as a fresh change, which could start
        // this check again. The block ends before the message is shown.
        const QSignalBlocker bloqueio(TXTOBSERVACAO);
        TXTOBSERVACAO->setPlainText(texto.left(largura));
        TXTOBSERVACAO->moveCursor(QTextCursor::End);
    }
    platform::aviso(this,
                    QStringLiteral("O RELATO DO CHAMADO ACEITA ATÉ ") + QString::number(largura)
                        + QStringLiteral(" CARACTERES, O RESTANTE FOI DESCARTADO, VERIFIQUE"),
                    Icon::Critical, TITULO_ATENCAO_MAIUSCULO);
}

void FRMCHAMADOS::btnfollow_Click()
{
    const QString relato = TXTOBSERVACAO->toPlainText();
    if (relato.isEmpty())
        return;
    // If the logged-in operator has no name, the technician chosen on the tab is used for the
    // follow-up entry.
    QString operador = NomeDoOperador(core::sessao().NRO_OPERADOR).trimmed();
    if (operador.isEmpty())
        operador = cmbTecnico->currentText();
    TXTOBSERVACAO->setPlainText(RelatoComFollow(relato, operador, platform::agora()));
    TXTOBSERVACAO->setFocus();
    // Replacing the whole text puts the cursor at the start, so it is moved to the end after the
    // focus returns to the box.
    TXTOBSERVACAO->moveCursor(QTextCursor::End);
}

} // namespace helpdesk

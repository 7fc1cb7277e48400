// The search tab of the helpdesk form: the option adjustment, the search with
// its colours, the blink of the urgent open calls, the caption clock, entering
// the tab, "Limpar", the type boxes and the period boxes.
#include "frmchamados.h"

#include "abertura.h"
#include "cartao.h"
#include "chamados.h"
#include "consulta.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/datas.h"
#include "core/filtros.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "shell/mdicadastros.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "widgets/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <optional>
#include <vector>

namespace helpdesk {
namespace {

using platform::Icon;

// Qt won't uncheck the selected button of an auto-exclusive group, so the exclusivity is lifted
// for the moment of the change and put back. Afterwards the whole group may have no button
// selected, a state FiltrosDaTela reads as its fallback value.
void desmarcaOpcao(QRadioButton* b)
{
    if (!b->isChecked())
        return;
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(true);
}

// Disabling also drops the selection, so a greyed option can't go on feeding FiltrosDaTela.
// Enabling leaves the selection as it was.
void habilitaOpcao(QRadioButton* b, bool habilita)
{
    b->setEnabled(habilita);
    if (!habilita)
        desmarcaOpcao(b);
}

// The check box version of habilitaOpcao: a box that is switched off loses its tick, and one that
// is switched on keeps its state.
void habilitaMarca(QCheckBox* c, bool habilita)
{
    c->setEnabled(habilita);
    if (!habilita)
        c->setChecked(false);
}

// The mask comes off before the text is emptied and goes back last, so the box ends with its date
// mask in place and no digits.
void esvaziaPeriodo(core::MascaraEdit* m)
{
    m->setMask(QString());
    m->setText(QString());
    m->setMask(QStringLiteral("##/##/####"));
}

// Only digits count, so a box that shows nothing but the slashes of its mask is still empty.
bool periodoVazio(const core::MascaraEdit* m) { return core::Digitos(m->text()).isEmpty(); }

// The texts of the dates of one search, each day's written once: the calls of
// a search fall on a few hundred days.
class DatasDaConsulta {
public:
    QString texto(const QVariant& valor)
    {
        // A value with no date in it gives an empty text and leaves the cache alone.
        const auto d = core::DataDoValor(valor);
        if (!d)
            return {};
        // The key is the day number, so all values of one day share one formatted text, and a
        // thousand calls over 200 days are formatted 200 times.
        auto it = m_textos.constFind(d->toJulianDay());
        if (it == m_textos.cend())
            it = m_textos.insert(d->toJulianDay(), core::TextoDataBr(*d));
        return *it;
    }

private:
    QHash<qint64, QString> m_textos;
};

// Selects the exact text in the list. When it isn't there the index becomes -1, which blanks the
// box, and an editable box then gets the text typed in. That is why the edit text is set after the
// index. A box that can't be edited stays blank.
void poeNaListaDaConsulta(QComboBox* c, const QString& texto)
{
    const int i = c->findText(texto, Qt::MatchExactly);
    c->setCurrentIndex(i);
    if (i < 0 && c->isEditable())
        c->setEditText(texto);
}

} // namespace

// Brings the period, order and check box options into line with the chosen situation. It only
// arranges the controls, so a caller that wants new results must call PesquisaChamados afterwards.
void FRMCHAMADOS::AjustaOpcoesPesquisa()
{
    // While this flag is set PesquisaChamados returns at once, so the buttons changed below can't
    // start searches on half-adjusted filters. Any new exit from this method must clear it, or
    // searching stops working.
    m_ajustando = true;
    // The overdue situation disables both period boxes, so they are enabled here first for
    // whichever situation follows it.
    TXTPERIODO1->setEnabled(true);
    TXTPERIODOFINAL->setEnabled(true);
    // For situations where ordering by closing date isn't offered: the order falls back to the
    // opening date, unless the operator chose the forecast order, which is kept.
    const auto ordemAbertura = [this] {
        habilitaOpcao(OPTFECHAMENTOORDEM, false);
        if (!OPTPREVISAO->isChecked())
            OPTABERTURAORDEM->setChecked(true);
    };
    // Both dates must be readable and the start no later than the end; otherwise both become
    // today. From the 10th to the 1st of the same month, or with one box empty, the period turns
    // into today alone, while two equal dates are kept.
    const auto confereDatas = [this] {
        const auto i = core::LeData(TXTPERIODO1->text());
        const auto f = core::LeData(TXTPERIODOFINAL->text());
        if (!(i && f && *i <= *f)) {
            const QString hoje = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
            TXTPERIODO1->setText(hoje);
            TXTPERIODOFINAL->setText(hoje);
        }
    };
    // Open calls don't go through confereDatas, so their period may stay empty.
    if (OPTABERTA->isChecked()) {
        OPTABERTURA->setEnabled(true);
        OPTABERTURA->setChecked(true);
        habilitaOpcao(OPTFECHAMENTO, false);
        habilitaMarca(chkdeslocamento, false);
        chktrab->setEnabled(true);
        ordemAbertura();
    } else if (OPTFECHADAS->isChecked() || OPTCANCELADAS->isChecked()) {
        const bool fechados = OPTFECHADAS->isChecked();
        OPTABERTURA->setEnabled(true);
        OPTFECHAMENTO->setEnabled(true);
        // A choice between opening and closing date already made is respected. With neither
        // selected, closed calls start on the closing date and cancelled ones on the opening date.
        if (!OPTABERTURA->isChecked() && !OPTFECHAMENTO->isChecked())
            (fechados ? OPTFECHAMENTO : OPTABERTURA)->setChecked(true);
        // "DESLOCAMENTO" is offered only for the firm whose CNPJ the setting names.
        if (fechados)
            chkdeslocamento->setEnabled(m_filtrosDaEmpresa);
        else
            habilitaMarca(chkdeslocamento, false);
        habilitaMarca(chktrab, false);
        OPTFECHAMENTOORDEM->setEnabled(true);
        confereDatas();
    } else if (OPTTODAS->isChecked()) {
        habilitaOpcao(OPTABERTURA, false);
        habilitaOpcao(OPTFECHAMENTO, false);
        habilitaMarca(chkdeslocamento, false);
        habilitaMarca(chktrab, false);
        ordemAbertura();
        confereDatas();
    } else if (optAtraso->isChecked()) {
        habilitaOpcao(OPTABERTURA, false);
        habilitaOpcao(OPTFECHAMENTO, false);
        optDataPrev->setChecked(true);
        habilitaMarca(chkdeslocamento, false);
        chktrab->setEnabled(true);
        ordemAbertura();
        // The period is emptied before the boxes are disabled, so FiltrosDaTela finds no dates
        // there for overdue calls.
        esvaziaPeriodo(TXTPERIODO1);
        esvaziaPeriodo(TXTPERIODOFINAL);
        TXTPERIODO1->setEnabled(false);
        TXTPERIODOFINAL->setEnabled(false);
    }
    m_ajustando = false;
}

// The search tab's filters as the operator left them; nothing when the
// customer code is not a number (the operator is told and taken to it).
std::optional<FiltrosConsulta> FRMCHAMADOS::FiltrosDaTela()
{
    FiltrosConsulta f;
    f.empresa = codigoEmpresa();
    f.hoje = platform::hoje();
    using S = FiltrosConsulta::Situacao;
    using D = FiltrosConsulta::DataDoPeriodo;
    using O = FiltrosConsulta::Ordem;
    // The first selected button in the chain decides, and with none selected the search is for
    // open calls. The period date and the order work the same way, but fall back to Nenhuma.
    f.situacao = OPTFECHADAS->isChecked()     ? S::Fechados
               : OPTTODAS->isChecked()        ? S::Todos
               : OPTCANCELADAS->isChecked()   ? S::Excluidos
               : optAtraso->isChecked()       ? S::EmAtraso
                                              : S::Abertos;
    f.dataDoPeriodo = OPTABERTURA->isChecked()     ? D::Abertura
                    : OPTFECHAMENTO->isChecked()   ? D::Fechamento
                    : optDataPrev->isChecked()     ? D::Previsao
                                                   : D::Nenhuma;
    f.ordem = OPTABERTURAORDEM->isChecked()     ? O::Abertura
            : OPTFECHAMENTOORDEM->isChecked()   ? O::Fechamento
            : OPTPREVISAO->isChecked()          ? O::Previsao
                                                : O::Nenhuma;
    f.inicio = core::LeData(TXTPERIODO1->text());
    f.fim = core::LeData(TXTPERIODOFINAL->text());
    f.texto = txtpesquisatexto->text();
    f.tipo = cmbdescr->currentText();
    f.subtipo = cmbSubDesc->currentText();
    f.urgente = chkUrgentePesquisa->isChecked();
    f.plantao = chkPlantao2->isChecked();
    f.deslocamento = chkdeslocamento->isChecked();
    f.trabalhando = chktrab->isChecked();
    f.pabx = chkPabx->isChecked();
    f.atendente = cmbatendenteconsulta->currentText();
    f.tecnico = cmbtecnicoconsulta->currentText();
    f.localizacao = cmblocalizacaoconsulta->currentText();
    f.cidade = CMBCIDADES->currentText();
    // A blank code means no customer filter. A text such as "12A" that can't be read as a number
    // stops the search rather than running it without the filter.
    const QString cliente = TXTCODIGOCLIENTE3->text().trimmed();
    if (!cliente.isEmpty()) {
        f.cliente = core::InteiroDigitado(cliente);
        if (!f.cliente) {
            platform::aviso(this, QStringLiteral("CÓDIGO DO CLIENTE INVÁLIDO, VERIFIQUE"), Icon::Critical,
                            QStringLiteral("ATENÇÃO"));
            TXTCODIGOCLIENTE3->setFocus();
            return std::nullopt;
        }
    }
    return f;
}

// Reads the filters, runs the query, then rebuilds and fills the grid. The guards make it possible
// to call this from any control's handler, even while AjustaOpcoesPesquisa or a hidden form is
// changing the options.
void FRMCHAMADOS::PesquisaChamados()
{
    // A search runs only for a visible form, outside an adjustment, and only
    // while the operator may use "Consultar (F5)".
    if (!isVisible() || m_ajustando || !Command3->isEnabled())
        return;
    // The blink paints the rows of the grid, so it is stopped before they are replaced and starts
    // again only when the search tab, index 2, is the current one.
    Timer2->stop();
    const std::optional<FiltrosConsulta> filtros = FiltrosDaTela();
    if (!filtros)
        return;
    core::Registros rs = ConsultaChamados(*filtros);
    const bool naConsulta = TABCHAMADOS->currentIndex() == 2;
    if (rs.eof()) {
        platform::aviso(this, QStringLiteral("NÃO FOI ENCONTRADO NENHUM REGISTRO PARA ESTA PESQUISA"), Icon::Critical,
                        QStringLiteral("ATENÇÃO"));
        // The grid is rebuilt even without results, so the rows of the previous search don't stay
        // on screen beside filters they no longer match.
        MontaGradeConsulta();
        chktrab->setChecked(false);
        if (naConsulta)
            Timer2->start();
        return;
    }
    MontaGradeConsulta();
    // Drawing is held back until the rows are in and the current cell is set, and must be switched
    // on again below.
    GRIDCONSULTA->setRedraw(false);
    // The grid's columns, in its order, and the colour's, each found once.
    static const char* const colunasDaGrade[] = {
        "CH_CODIGO",      "CH_NOMECLIENTE",   "CH_DATAABERTURA", "CH_DATAPREVISAO", "CH_DATAFECHAMENTO",
        "CH_TIPOCHAMADA", "CH_RELATOCLIENTE", "CH_ATENDENTE",    "CH_TECNICO",      "CH_LOCALIZACAO",
        "CH_STATUS",      "CH_URGENTE"};
    constexpr int Celulas = int(std::size(colunasDaGrade));
    const auto indice = [&rs](const char* coluna) { return rs.indiceDoCampo(QLatin1String(coluna)); };
    // Field positions are looked up once per search instead of by name for every cell.
    int indices[Celulas];
    for (int c = 0; c < Celulas; ++c)
        indices[c] = indice(colunasDaGrade[c]);
    // These numbers are positions in colunasDaGrade, as are the 2 to 4 that ehData takes for
    // dates. Moving or inserting a column there means changing them too.
    const int cStatus = indices[10], cUrgente = indices[11], cPrevisao = indices[3];
    // These three customer fields only help to choose the colour and are not shown in the grid.
    const int cCliStatus = indice("CLISTATUS"), cCliInat = indice("CLIINAT"), cCliBlqd = indice("CLIBLQD");
    const auto ehData = [](int c) { return c >= 2 && c <= 4; };
    const QDate hoje = platform::hoje();
    DatasDaConsulta datas;
    // Each call goes in at the top, so the grid shows the rows in the reverse
    // of their order: the rows are made at once, the last call first, each in
    // its colours.
    const int quantas = rs.quantidade();
    const int linha = GRIDCONSULTA->FixedRows();
    bool pintou = false;
    GRIDCONSULTA->adicionaLinhasPintadas(
        quantas, linha,
        [&](int l, QStringList& celulas) {
            // Row 0 takes the last record: with 5 calls, l = 0 reads record 4 and l = 4 reads
            // record 0. The colour function below must use the same formula, or colours land on
            // other calls.
            const QVector<QVariant>& campos = rs.linha(quantas - 1 - l);
            for (int c = 0; c < Celulas; ++c) {
                const QVariant& v = campos[indices[c]];
                celulas.append((ehData(c) ? datas.texto(v) : core::NuloParaVazio(v)).remove(u'\t'));
            }
        },
        [&](int l) {
            const QVector<QVariant>& campos = rs.linha(quantas - 1 - l);
            // Flags are compared trimmed and in upper case, with null as empty, so " s" counts as
            // "S".
            const auto sim = [&campos](int c) { return core::NuloParaVazio(campos[c]).trimmed().toUpper(); };
            // One sign is enough to mark the customer as barred: status I, inactive flag S or
            // blocked flag S.
            const bool impedido = sim(cCliStatus) == u"I" || sim(cCliInat) == u"S" || sim(cCliBlqd) == u"S";
            const std::optional<int> cor = CorDaConsulta(sim(cStatus), sim(cUrgente), impedido,
                                                         core::DataDoValor(campos[cPrevisao]), hoje);
            if (!cor)
                return core::Grade::CoresDaLinha {};
            // Remembers that at least one row got a colour, since the current cell is moved to the
            // first call only in that case.
            pintou = true;
            return core::Grade::CoresDaLinha {8, *cor, 0};
        });
    // As when each row was painted as it went in at the top.
    if (pintou) {
        GRIDCONSULTA->setRow(linha);
        GRIDCONSULTA->setCol(0);
    }
    GRIDCONSULTA->setRedraw(true);
    if (naConsulta)
        Timer2->start();
    // The tick on chktrab holds for one search: it was read by FiltrosDaTela and is cleared once
    // the results are in, as it is when nothing was found.
    chktrab->setChecked(false);
    // Two rows are not calls, the heading and the last row, so a grid of 12 rows announces 10
    // calls. The loops over the grid stop before Rows() - 1 for the same reason.
    LBLCHAMADOABERTO->setText(QString::number(GRIDCONSULTA->Rows() - 2) + QStringLiteral(" Chamados Encontrados"));
}

// Each tick paints the urgent calls that are not closed in one colour and flips m_fasePisca, so
// the next tick uses the other: white when the flag is set, blue when it isn't.
void FRMCHAMADOS::Timer2_Timer()
{
    // Leaving before the flip freezes the blink: rows keep their last colour and the phase goes on
    // from there when the box is unticked.
    if (chkdesativacolorir->isChecked())
        return;
    const int cor = m_fasePisca ? core::CorRGB(255, 255, 255) : core::CorRGB(0, 0, 255);
    for (int r = GRIDCONSULTA->FixedRows(); r < GRIDCONSULTA->Rows() - 1; ++r) {
        if (core::CelulaPorTitulo(GRIDCONSULTA, r, QStringLiteral("URGENTE")).trimmed() != u"S"
            || core::CelulaPorTitulo(GRIDCONSULTA, r, QStringLiteral("STATUS")).trimmed() == u"F")
            continue;
        core::PintaLinhaGridFundo(r, GRIDCONSULTA, 8, 0, cor);
    }
    m_fasePisca = !m_fasePisca;
}

void FRMCHAMADOS::Timer1_Timer()
{
    const core::ConfiguracaoIni& ini = core::ini();
    // The clock is read once, so the date and the time in the caption belong to the same instant
    // even around midnight.
    const QDateTime agora = platform::agora();
    setWindowTitle(QStringLiteral("CHAMADOS << Korvanto - Versão ") + core::sessao().VERSAO_SISTEMA
                   + QStringLiteral(" >> << Conexão: ") + ini.INI_BANCO + u'@' + ini.INI_IP + QStringLiteral(" >> << ")
                   + ini.INI_EMPRESA + QStringLiteral(" >> ") + agora.date().toString(QStringLiteral("dd/MM/yyyy")) + u' '
                   + agora.time().toString(QStringLiteral("hh:mm:ss")));
}

// With calls already in the grid, entering the tab only repeats the search with the present
// filters. Otherwise the operator's name goes into the filters first, and after the search the
// operator is warned about overdue forecasts.
void FRMCHAMADOS::entraNaConsulta()
{
    // Three rows are the heading, one call and the last row, so this is the smallest grid that
    // holds a result.
    if (GRIDCONSULTA->Rows() >= 3) {
        PesquisaChamados();
        return;
    }
    m_operadorConsulta = NomeDoOperador(core::sessao().NRO_OPERADOR).trimmed();
    poeOperadorNosFiltros();
    PesquisaChamados();
    const QDate hoje = platform::hoje();
    int atrasados = 0;
    // Counts from the text of the grid, so it must run after the search. Blank forecasts are
    // skipped and today's isn't late yet: forecasts of yesterday, today and none count as 1.
    for (int r = GRIDCONSULTA->FixedRows(); r < GRIDCONSULTA->Rows() - 1; ++r)
        if (const auto d = core::LeData(core::CelulaPorTitulo(GRIDCONSULTA, r, QStringLiteral("PREVISÃO"))); d && *d < hoje)
            ++atrasados;
    if (atrasados > 0)
        platform::aviso(this,
                        QStringLiteral("Atenção, foram encontrados ") + QString::number(atrasados)
                            + QStringLiteral(" chamados com previsão em atraso, Verifique!"),
                        Icon::Critical, QStringLiteral("Atenção"));
}

// Only cmblocalizacaoconsulta takes part in the search filters; CMBFUNCIONARIO gets the same name
// but isn't read by FiltrosDaTela.
void FRMCHAMADOS::poeOperadorNosFiltros()
{
    const QString nome = NomeDoOperador(core::sessao().NRO_OPERADOR).trimmed();
    poeNaListaDaConsulta(cmblocalizacaoconsulta, nome);
    poeNaListaDaConsulta(CMBFUNCIONARIO, nome);
}

// Puts the tab back to open calls by opening date, without searching itself. The period options
// are cleared before the adjustment, which then selects the opening date again.
void FRMCHAMADOS::LimpaFiltrosPesquisa()
{
    for (QLineEdit* c : {TXTCODIGOCLIENTE3, TXTNOMECLIENTE3, txtpesquisatexto})
        c->clear();
    for (QComboBox* c : {CMBCIDADES, cmbdescr, cmbatendenteconsulta, cmbtecnicoconsulta, cmblocalizacaoconsulta}) {
        // The index drops the item chosen from the list, and the edit text drops whatever was
        // typed without choosing.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    esvaziaPeriodo(TXTPERIODO1);
    esvaziaPeriodo(TXTPERIODOFINAL);
    for (QRadioButton* b : {OPTABERTURA, OPTFECHAMENTO, optDataPrev})
        desmarcaOpcao(b);
    OPTABERTA->setChecked(true);
    // Called directly so the options are adjusted even when OPTABERTA was already selected and its
    // state didn't change.
    AjustaOpcoesPesquisa();
    for (QCheckBox* c : {chkdeslocamento, chkUrgentePesquisa, chkPabx, chktrab, chkdesativacolorir, chkInativos})
        c->setChecked(false);
    // Needed after the adjustment, which keeps the forecast order if the operator had chosen it.
    OPTABERTURAORDEM->setChecked(true);
}

// The order matters: clearing also empties cmblocalizacaoconsulta, so the operator's name is put
// in afterwards. The search that follows is therefore still limited by that name.
void FRMCHAMADOS::cmdLimpa_Click()
{
    LimpaFiltrosPesquisa();
    poeOperadorNosFiltros();
    PesquisaChamados();
}

// Shows or hides the container of the subtype box, and the type box gives up or takes back the
// width: 2600 twips beside the subtype, 5115 alone.
void FRMCHAMADOS::mostraSubDesc(bool mostra)
{
    cmbSubDesc->parentWidget()->setVisible(mostra);
    cmbdescr->setFixedWidth(core::TwipsParaPixels(mostra ? 2600 : 5115, this));
}

// Loads the subtypes of the chosen type and shows their box only if there are some. The old
// subtype is wiped first, because FiltrosDaTela reads that box whether it is visible or not.
void FRMCHAMADOS::cmbdescr_Click()
{
    cmbSubDesc->clear();
    cmbSubDesc->setEditText(QString());
    QStringList subtipos;
    // Subtypes with status E are left out. COALESCE turns a null status into an empty text, since
    // a null compared with 'E' would otherwise drop the row.
    for (core::Registros rs = core::CONEXAO_GERAL().consulta(
             QStringLiteral("SELECT T.TIPO_OCDSC FROM CAD_OCORRENCIA_TIPO T "
                            "INNER JOIN CAD_OCORRENCIA O ON O.OCCOD = T.TIPO_OC "
                            "WHERE COALESCE(T.TIPO_OCSTATUS, '') <> 'E' AND O.OCDSC = ?"),
             {cmbdescr->currentText()});
         !rs.eof(); rs.proximo())
        subtipos << rs.texto(0);
    mostraSubDesc(!subtipos.isEmpty());
    if (subtipos.isEmpty())
        return;
    cmbSubDesc->addItems(subtipos);
    // Filling an empty combo box makes Qt select its first item, which would become a filter
    // nobody chose, so the selection is taken off again.
    cmbSubDesc->setCurrentIndex(-1);
    cmbSubDesc->setFocus();
}

// Keeps only a type whose description exists in CAD_OCORRENCIA. An empty box is accepted without a
// query; an unknown text is erased and the subtype box hidden.
void FRMCHAMADOS::cmbdescr_LostFocus()
{
    const QString texto = cmbdescr->currentText();
    if (!texto.isEmpty()
        && !core::CONEXAO_GERAL()
                .consulta(QStringLiteral("SELECT OCCOD FROM CAD_OCORRENCIA WHERE OCDSC = ?"), {texto})
                .eof())
        return;
    if (texto.isEmpty())
        return;
    cmbdescr->setCurrentIndex(-1);
    cmbdescr->setEditText(QString());
    // Visibility is asked relative to the form, so the answer doesn't depend on the form itself
    // being on screen.
    if (cmbSubDesc->parentWidget()->isVisibleTo(this))
        mostraSubDesc(false);
}

// An empty or readable date is left alone; anything else is reported and replaced by today.
void FRMCHAMADOS::periodo_LostFocus(core::MascaraEdit* caixa)
{
    if (m_tratando || periodoVazio(caixa) || core::LeData(caixa->text()))
        return;
    // The message can take the focus and bring this handler in again before the date is corrected.
    // The flag makes that second call return, so the operator gets one message.
    m_tratando = true;
    platform::aviso(this, QStringLiteral("DATA DO PERIODO 1 ESTÁ INVÁLIDO"), Icon::None);
    caixa->setText(platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    m_tratando = false;
}

// Opens the card of the clicked call and carries its code and customer over to the form's other
// boxes. Clicks on the heading or the last row end early when the grid holds calls.
void FRMCHAMADOS::GRIDCONSULTA_Click(int linha)
{
    Timer2->stop();
    // The row number is checked against the grid before the cell is read; outside it the customer
    // name is empty.
    const QString clienteDaLinha = linha >= GRIDCONSULTA->FixedRows() && linha < GRIDCONSULTA->Rows()
        ? core::CelulaPorTitulo(GRIDCONSULTA, linha, QStringLiteral("CLIENTE"))
        : QString();
    if (GRIDCONSULTA->Rows() > 2) {
        if (linha >= GRIDCONSULTA->Rows() - 1 || linha < GRIDCONSULTA->FixedRows())
            return;
        const QString codigo = core::CelulaPorTitulo(GRIDCONSULTA, linha, QStringLiteral("CÓDIGO")).trimmed();
        const auto numero = core::InteiroDigitado(codigo);
        // A code that isn't a number gives an empty record set without querying, and the card is
        // then skipped.
        const core::Registros rs = numero ? LeChamadoDoCartao(codigoEmpresa(), *numero) : core::Registros();
        if (numero && !rs.eof()) {
            const auto t = [&rs](const char* coluna) { return rs.texto(QString::fromLatin1(coluna)); };
            CartaoConsulta c;
            c.codigo = codigo;
            c.abertura = core::CelulaPorTitulo(GRIDCONSULTA, linha, QStringLiteral("ABERTURA"));
            c.previsao = core::CelulaPorTitulo(GRIDCONSULTA, linha, QStringLiteral("PREVISÃO"));
            c.fechamento = core::CelulaPorTitulo(GRIDCONSULTA, linha, QStringLiteral("FECHAMENTO"));
            c.atendente = t("CH_ATENDENTE");
            c.clienteCodigo = t("CH_CODIGOCLIENTE");
            c.clienteNome = t("CLINOM");
            c.cidade = t("CLICID");
            c.telefone = t("CLITEL");
            c.celular = t("CLITELTRAB");
            c.fax = t("CLITELREF");
            c.sistemas = LeSistemasDoCliente(core::InteiroDigitado(c.clienteCodigo.trimmed()).value_or(0)).nomes;
            c.localizacao = t("CH_LOCALIZACAO");
            c.tipo = t("CH_TIPOCHAMADA");
            c.subtipo = t("CH_TIPOSUBCHAMADA");
            c.canal = t("CH_CANAL_ATENDIMENTO");
            c.ligacao = LeLigacaoDoChamado(codigo);
            // The recording is looked for only when the setting is S. It counts as available when
            // the call has a linked phone call, that link yields a path, and the file exists
            // there.
            if (core::LeConfigura(QStringLiteral("CONF_HABILITA_AUDIOS")).trimmed().toUpper() == u"S") {
                const QString gravacao = c.ligacao ? CaminhoDaGravacao(shell::DIRETORIO_AUDIOS(), *c.ligacao) : QString();
                c.gravacaoDisponivel = !gravacao.isEmpty() && !core::ArquivoExiste(gravacao).isEmpty();
            }
            c.relato = t("CH_RELATOCLIENTE");
            c.tecnico = t("CH_TECNICO");
            c.laudo = t("CH_LAUDOTECNICO");
            MostraCartaoChamado(QString(), TextoCartaoChamado(c), false, 10000, 8000, codigo);
            TXTCODIGO2->setText(codigo);
            // The box holds code and name together, such as "120 - NOME", and must be filled
            // before txtCodigoCliente_Enter is called.
            TXTCODIGOCLIENTE->setText(c.clienteCodigo + QStringLiteral(" - ") + c.clienteNome);
            txtCodigoCliente_Enter();
            if (TABCHAMADOS->currentIndex() == 1 || clienteDaLinha.isEmpty())
                return;
            // The blink stopped at the top of the method starts again only with the search tab
            // current.
            if (TABCHAMADOS->currentIndex() == 2)
                Timer2->start();
        }
    }
    // If no customer code has been filled in, it is looked up by the name in the row. Names may
    // repeat, so the first match is taken; with no match the box is emptied.
    if (TXTCODIGOCLIENTE->text().trimmed().isEmpty()) {
        const core::Registros r = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT cliCOD FROM clientes WHERE clinom = ? LIMIT 1"), {clienteDaLinha});
        TXTCODIGOCLIENTE->setText(r.eof() ? QString() : r.texto(0));
    }
}

} // namespace helpdesk

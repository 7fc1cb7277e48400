// A stored note back on the older NF-e window's typing side: opened again
// from the list of notes being typed, or copied from the transmitted list
// into a new note.
#include "frmnotafisc.h"

#include "carganotafisc.h"

#include "nfe/entry/carreganfe.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/numeracaonfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/erros.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/datas.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace nfe_legacy::entry {
namespace {

using platform::Button;
using platform::Icon;

// Fills the typing window from a stored note, either to edit that note or to seed a new one. A
// double click on the maintenance grid and the duplicate button both read a note code from their
// grid, clear the form with LimpaCorpoNota and hand the code to carregaNotaGravada, whose copia
// flag separates the two uses. That method fills header, recipient, installments and items in an
// order that matters, since later steps read controls and the identity set by earlier ones.
// m_identidade is the shared state to watch: an edit stores the note's key and stamp there, a copy
// empties it.
const QString ATENCAO_CARGA_NOTAFISC = QStringLiteral("ATENÇÃO");
const QString MASCARA_DATA_CARGA_NOTAFISC = QStringLiteral("##/##/####");
const QString MASCARA_HORA_CARGA_NOTAFISC = QStringLiteral("##:##:##");

// The comparison is exact, so a status in other letter case or with extra spaces does not qualify.
bool duplicavelCargaNotaFisc(const QString& situacao)
{
    return situacao == QLatin1String("REJEITADO") || situacao == QLatin1String("AUTORIZADO")
        || situacao == QLatin1String("CANCELADO");
}

// A date or time box with its stored text, or emptied under its mask (also
// when the text does not fit it, as a time beyond 99 hours).
void poeDataCargaNotaFisc(core::MascaraEdit* caixa, const QString& texto, const QString& mascara)
{
    // Resetting first removes the value of the note shown before, so an empty text can simply
    // return with the bare mask in place.
    core::ReiniciaMascara(caixa, mascara);
    if (texto.isEmpty())
        return;
    try {
        caixa->setText(texto);
    } catch (const core::Erro&) {
        core::ReiniciaMascara(caixa, mascara);
    }
}

} // namespace

void FrmNotaFisc::ligaCarga()
{
    connect(CMDDUPLICARNFE, &QPushButton::clicked, this, &FrmNotaFisc::CMDDUPLICARNFE_Click);
}

// Event filter for double clicks on the grid's viewport. Returning true consumes the event, so the
// grid does not handle the same click again; other events pass through with false.
bool FrmNotaFisc::filtraCarga(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::MouseButtonDblClick || objeto != GRIDNOTAMANUTENCAO->viewport())
        return false;
    const int linha = GRIDNOTAMANUTENCAO->LinhaDoClique(evento);
    // GRIDNOTAMANUTENCAO_DblClick reads the grid's current row, so the clicked row must become
    // current first. A click that gives no data row leaves the current row as it was.
    if (linha >= 1)
        GRIDNOTAMANUTENCAO->setRow(linha);
    GRIDNOTAMANUTENCAO_DblClick();
    return true;
}

// Opens or closes the installment and freight controls by the first character of two combos, so it
// has to run after both are filled. With "0" in front the installments close, while "1-À Prazo"
// opens them; a freight mode starting with "9" closes volumes, carrier and vehicles. An empty
// combo counts as open in both cases.
void FrmNotaFisc::abreQuadrosPelaNota()
{
    const bool aPrazo = !cmbFormaPag->currentText().startsWith(u'0');
    for (QWidget* w : std::initializer_list<QWidget*> {FrameDuplicatas, btnduplc, CMDZERADUPL})
        w->setEnabled(aPrazo);
    pintaAberto(txttotduplic, aPrazo);
    pintaAberto(GRIDDUPLICATAS, aPrazo);
    const bool comFrete = !CMBMODALIDADEFRETE->currentText().startsWith(u'9');
    for (QWidget* w : std::initializer_list<QWidget*> {frmVolumes, txtQtd, txtEspecie, txtMarca, txtNumero,
                                                       txtPesoBruto, txtPesoLiquido})
        w->setEnabled(comFrete);
    pintaAberto(lblRazaoTransp, comFrete);
    pintaAberto(GRIDVEICULOS, comFrete);
}

// Loads the note named by texto into the form. It returns false before touching a control when the
// code cannot be read, no issuer is chosen or no header is found, so the caller decides what to do
// with the form it already cleared. On success the issue date is today's for an edit as well as
// for a copy.
bool FrmNotaFisc::carregaNotaGravada(const QString& texto, bool copia)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const std::optional<nfe::entry::CodigoNotaNFe> codigo = nfe::entry::LeCodigoNotaNFe(texto);
    const QString empresa = codigoEmitente();
    std::optional<nfe::entry::NotaGravadaNFe> lida;
    if (codigo && !empresa.isEmpty())
        lida = nfe::entry::LeCabecalhoGravadoNFe(cx, codigo->serie, codigo->numero, empresa);
    if (!lida)
        return false;
    const nfe::entry::NotaGravadaNFe& nota = *lida;
    // The lambda keeps a reference to the header inside lida, which lives until the method
    // returns, so the later lambdas can use it too.
    const auto c = [&nota](const char* coluna) { return nota.campo(QString::fromLatin1(coluna)); };
    const QString emitente = c("NFE_EMITENTE");
    const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    // The program fills the nature: no completion of its text.
    const QScopedValueRollback programa(m_naturezaPeloPrograma, true);

    // These two lists are shared outside the window; the loaded note's references replace their
    // content.
    nfe::entry::VET_NOTAS_REFERENCIADAS().copiaDe(nota.referenciadas);
    nfe::entry::VET_NOTAS_PRODUTOR().copiaDe(nota.produtor);
    MOSTRA_EMI_EMPRESA(emitente);

    // The header, in the order of its table.
    mskDtEmissao->setText(platform::agora().date().toString(QStringLiteral("dd/MM/yyyy")));
    txtNaturezaOperacao->setText(c("NFE_NATUOPER"));
    poeNaCaixa(cmbTipoDucumento, c("NFE_TIPODOC"));
    CMDAPLICAATODOS->setEnabled(true);
    QString saida = c("NFE_DTSAIDAENTRADA");
    // A copy does not inherit an exit date already past: yesterday's date is emptied, today's or a
    // later one stays. An edit keeps the stored date whatever it is.
    if (copia && !saida.isEmpty()
        && QDate::fromString(saida, QStringLiteral("dd/MM/yyyy")) < platform::agora().date())
        saida.clear();
    poeDataCargaNotaFisc(mskSaidaEntrada, saida, MASCARA_DATA_CARGA_NOTAFISC);
    const QString hora = c("NFE_HORASAIDAENTRADA");
    // A copy takes the time only when it has the eight characters of 00:00:00, so "8:30:00", with
    // seven, is dropped. An edit passes the stored text on and leaves it to the mask to accept or
    // reject.
    poeDataCargaNotaFisc(MSKHORASAIDAENTRADA, copia && hora.size() != 8 ? QString() : hora,
                         MASCARA_HORA_CARGA_NOTAFISC);
    poeNaCaixa(cmbFormaPag, c("NFE_FORMAPAG"));
    poeNaCaixa(cmbFormaEmiss, c("NFE_FORMAEMISS"));
    poeNaCaixa(cmbFinalidadeEmiss, c("NFE_FINALIDADEEMISS"));
    poeNaCaixa(cmbUF, c("NFE_UF"));
    // The cities of that state, as choosing it lists them.
    cmbUF_Click();
    // The note stores only the city's code, while the combo is set by a text of the form "name -
    // code", so that text is rebuilt here. The state comes first because cmbUF_Click lists the
    // cities among which this one is chosen.
    const core::Registros cidade = cx.consulta(
        QStringLiteral("SELECT CONCAT_WS(' - ', CID_NOM, CID_COD) FROM CIDADES WHERE CID_COD = ? LIMIT 1"),
        {c("NFE_MUNICIPIO")});
    poeNaCaixa(CMBCIDADES, cidade.eof() ? QString() : cidade.texto(0));
    lblTipoDocumento->setText(c("NFE_DESTTIPODOC"));
    TXTBASECALCULOICMS->setText(c("NFE_BCICMS"));
    TXTVALORICMS->setText(c("NFE_VALORICMS"));
    TXTBASECALCULOICMSST->setText(c("NFE_BCICMSST"));
    TXTVALORICMSST->setText(c("NFE_VALORICMSST"));
    TXTTOTALPRODUTOS->setText(c("NFE_TOTALPRODUTOS"));
    TXTVALORSEGURO->setText(c("NFE_VALORSEGURO"));
    TXTOUTRASDESPESAS->setText(c("NFE_OUTRASDESP"));
    TXTTOTALIPI->setText(c("NFE_TOTALIPI"));
    txtValDesconto->setText(c("NFE_VALDESCONTO"));
    poeNaCaixa(CMBMODALIDADEFRETE, c("NFE_MODFRETE"));
    TXTVALORFRETE->setText(c("NFE_VALORFRETE"));
    TXTTOTALNOTA->setText(c("NFE_TOTALNOTA"));
    txtSerie->setText(nfe::entry::SerieComZeros(codigo->serie));
    // Two company defaults are fetched: the first three characters of EMP_CSTPADRAO, passed on
    // when the items are read, and EMP_INFONFE, used below as additional text. A copy also matches
    // the state registration shown on screen. The order of the bound values must follow the order
    // of the conditions, which differs between the two queries.
    const core::Registros firma = cx.consulta(
        copia ? QStringLiteral("SELECT TRIM(LEFT(EMP_CSTPADRAO, 3)), EMP_INFONFE FROM EMPRESAS WHERE EMP_NOM = ? "
                               "AND EMP_CNPJ = ? AND EMP_IE = ? LIMIT 1")
              : QStringLiteral("SELECT TRIM(LEFT(EMP_CSTPADRAO, 3)), EMP_INFONFE FROM EMPRESAS WHERE EMP_CNPJ = ? "
                               "AND EMP_NOM = ? LIMIT 1"),
        copia ? QVariantList {nomeEmitente(), cnpjEmitente(), lblEmitenteIE->text()}
              : QVariantList {cnpjEmitente(), nomeEmitente()});
    if (copia) {
        // The number the issuer proposes stays, with its sale and consumer types.
        TXTINFOADICIONAL->setPlainText(c("NFE_INFOADD"));
        // The emptied identity detaches the form from the source note, whose series, number and
        // stamp must not serve a later save of the copy.
        m_identidade = {};
    } else {
        txtNumeroNFe->setText(nfe::entry::NumeroComZeros(codigo->numero));
        const QString info = c("NFE_INFOADD");
        // The company's standard text appears only when the stored note has none; a stored text is
        // never mixed with it.
        TXTINFOADICIONAL->setPlainText(info.isEmpty() && !firma.eof() ? firma.texto(1) : info);
        // Notes stored without a sale or consumer type get the first option named here, so the
        // combos are not left blank.
        poeNaCaixa(cmbTipoVenda, c("NFE_TIPO_VENDA").isEmpty() ? QStringLiteral("1-Presencial") : c("NFE_TIPO_VENDA"));
        poeNaCaixa(cmbTipoConsumidor, c("NFE_TIPO_CONSUMIDOR").isEmpty() ? QStringLiteral("1-É consumidor Final")
                                                                         : c("NFE_TIPO_CONSUMIDOR"));
        txtPedidoNfe->setText(c("NFE_PEDIDO"));
        lblos->setText(c("NFE_OSRELACIONADA"));
        // The note in edit: the save updates it while it keeps this stamp.
        m_identidade = {true, codigo->serie, codigo->numero, emitente, nota.carimbo};
    }
    // Held in a lambda because the copy path fills these boxes a second time after its totals and
    // coupon steps; the last call makes the stored values the ones that remain.
    const auto volumes = [&] {
        txtQtd->setText(c("NFE_QTD"));
        txtEspecie->setText(c("NFE_ESPECIE"));
        txtMarca->setText(c("NFE_MARCA"));
        txtNumero->setText(c("NFE_NUMEROITENS"));
        txtPesoBruto->setText(c("NFE_PESOBRUTO"));
        txtPesoLiquido->setText(c("NFE_PESOLIQUIDO"));
        lblRazaoTransp->setText(nfe::entry::RazaoTransportadoraNFe(cx, c("NFE_TRANS")));
    };
    volumes();

    // Installments: a copy is a new note, which holds them under its new
    // number on the screen until its save writes them.
    if (copia) {
        // The grid is set up before rows go in. Each row is inserted at Rows() - 1, ahead of the
        // blank last row: with heading and blank row there are 2 rows, so the first installment
        // lands on row 1 and the grid grows to 3. The installment number is rebuilt from the new
        // note's number, so txtNumeroNFe must still hold the proposed one.
        ConfiguraGradeDuplicatas();
        for (const nfe::entry::DuplicataNFe& d :
             nfe::entry::DuplicatasGravadas(cx, nfe::entry::SerieComZeros(codigo->serie)
                                                    + nfe::entry::NumeroComZeros(codigo->numero),
                                            emitente))
            GRIDDUPLICATAS->adicionaCelulas(
                {nfe::entry::NumeroDuplicataCopiada(txtNumeroNFe->text(), d.numero), d.vencimento, d.valor},
                GRIDDUPLICATAS->Rows() - 1);
    }
    CarregaDuplicatas();
    // This call may change the nature filled above. When the number on screen is not stored yet,
    // as with a new copy, it empties the nature and, once the recipient is accepted, proposes one
    // from the two states. For a note in edit the number is found and a filled nature stays.
    CarregaDestinatarioNota(c("NFE_DESTINATARIO"), c("NFE_DESTTIPO") == QLatin1String("F"));

    // The grid must have its columns before the headings in row 0 are read, because those headings
    // tell ItensGravadosNotaFisc which value goes in which cell of a row.
    Config_Grade();
    QStringList titulos;
    for (int k = 0; k < griditens->Cols(); ++k)
        titulos << griditens->TextMatrix(0, k);
    const QVector<QStringList> itens =
        ItensGravadosNotaFisc(cx, titulos, codigo->serie, codigo->numero, emitente, firma.eof() ? QString() : firma.texto(0),
                              copia ? nfe::entry::LeituraNFe::Copia : nfe::entry::LeituraNFe::Edicao, casas);
    // The items are read completely before insertion; the callback only hands over row l, starting
    // at grid row 1 under the headings.
    griditens->adicionaLinhas(int(itens.size()), 1, [&](int l, QStringList& celulas) { celulas = itens[l]; });

    if (copia) {
        SSTab2->setCurrentIndex(0);
        SomaTotaisNota(QString());
        LimpaCamposCupom();
        CarregaCupons();
        for (QWidget* w : std::initializer_list<QWidget*> {frameDadosNota, frameProdutos, frameValores, frameDadosAdd,
                                                           frmDadosCli})
            w->setEnabled(true);
        volumes();
        ConfiguraGradeVeiculos();
        abreQuadrosPelaNota();
        CMDAPLICAATODOS->setEnabled(true);
    } else {
        LimpaCamposCupom();
        CarregaCupons();
        ConfiguraGradeVeiculos();
        // Vehicles are looked up by carrier and by plate joined to its state with a hyphen, such
        // as "ABC1234-SP".
        for (const nfe::entry::VeiculoNFe& v :
             nfe::entry::VeiculosAtivosNFe(cx, c("NFE_TRANS"), c("NFE_PLACA") + u'-' + c("NFE_UF_PLACA")))
            GRIDVEICULOS->adicionaCelulas({v.marca, v.veiculo}, GRIDVEICULOS->Rows() - 1);
        // Heading and blank row make 2, so more than 2 rows means at least one installment. Such a
        // note is treated as sold on credit, on screen and in its table, whatever payment form was
        // stored. This must precede abreQuadrosPelaNota, which reads the combo to open the
        // installment controls.
        if (GRIDDUPLICATAS->Rows() > 2) {
            poeNaCaixa(cmbFormaPag, QStringLiteral("1-À Prazo"));
            escreveNaNotaEmEdicao([&] {
                cx.executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_FORMAPAG = ? WHERE NFE_SERIE = ? "
                                          "AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                           {QStringLiteral("1-À Prazo"), codigo->serie, codigo->numero, emitente});
            });
        }
        abreQuadrosPelaNota();
        AjustaItensCupomNFe();
    }
    if (nota.referenciasCortadas)
        platform::interaction().show(
            this, {ATENCAO_CARGA_NOTAFISC, nfe::entry::MensagemReferenciasCortadas(), Icon::Warning});
    return true;
}

// Asks before loading, with No as the default button. The frames are enabled and GravaNotaQueda
// runs whatever the answer, even when the grid has no note.
void FrmNotaFisc::GRIDNOTAMANUTENCAO_DblClick()
{
    if (GRIDNOTAMANUTENCAO->Rows() > 2
        && platform::interaction().show(this, {ATENCAO_CARGA_NOTAFISC, QStringLiteral("VOCÊ DESEJA EDITAR ESSA NOTA ?"),
                                               Icon::Question, {Button::Yes, Button::No}, Button::No})
            == Button::Yes) {
        const int linha = GRIDNOTAMANUTENCAO->Row();
        // The code is taken from the grid before the form is cleared. Row 0 is the heading and
        // gives an empty code.
        const QString codigo =
            linha >= 1 ? core::CelulaPorTitulo(GRIDNOTAMANUTENCAO, linha, QStringLiteral("CÓDIGO")) : QString();
        LimpaCorpoNota();
        carregaNotaGravada(codigo, false);
        SSTab2->setCurrentIndex(0);
        SomaTotaisNota(QString());
        RecalculaTributosItens();
    }
    for (QWidget* w : std::initializer_list<QWidget*> {frameDadosNota, frameProdutos, frameValores, frameDadosAdd,
                                                       frmDadosCli})
        w->setEnabled(true);
    GravaNotaQueda();
}

// Copies the one marked note of the transmitted list. The scan covers rows 1 to Rows() - 2,
// leaving out the heading and the blank last row, and stops after the first successful copy.
void FrmNotaFisc::CMDDUPLICARNFE_Click()
{
    auto& ui = platform::interaction();
    const core::Grade* g = gridtransmitidas;
    if (g->Rows() < 2)
        return;
    for (int linha = 1; linha <= g->Rows() - 2; ++linha) {
        if (core::CelulaPorTitulo(g, linha, QStringLiteral("SELEC")) != QLatin1String("X")
            || !duplicavelCargaNotaFisc(core::CelulaPorTitulo(g, linha, QStringLiteral("SITUAÇÃO"))))
            continue;
        // The count covers marks on rows of any status, not just those that can be copied: one
        // AUTORIZADO and one row of another status, both marked, give 2 and are refused.
        int marcadas = 0;
        for (int i = 1; i <= g->Rows() - 2; ++i)
            if (g->TextMatrix(i, 0) == QLatin1String("X"))
                ++marcadas;
        if (marcadas > 1) {
            ui.show(this, {ATENCAO_CARGA_NOTAFISC,
                           QStringLiteral("VOCÊ SÓ PODE DUPLICAR UMA NOTA DE CADA VEZ, VERIFIQUE AS NOTAS "
                                          "SELECIONADAS"),
                           Icon::Critical});
            return;
        }
        if (ui.show(this, {ATENCAO_CARGA_NOTAFISC, QStringLiteral("VOCÊ DESEJA DUPLICAR ESSA NOTA ?"), Icon::Question,
                           {Button::Yes, Button::No}, Button::No})
            != Button::Yes)
            continue;
        LimpaCorpoNota();
        // A source gone meanwhile leaves the form cleared, its frames as they were.
        if (!carregaNotaGravada(core::CelulaPorTitulo(g, linha, QStringLiteral("CÓDIGO")), true))
            continue;
        // More than 2 rows means installments came along with the copy. They keep the source's due
        // dates and values, hence the request to check them.
        if (GRIDDUPLICATAS->Rows() > 2)
            ui.show(this, {ATENCAO_CARGA_NOTAFISC, QStringLiteral("CONFIRA AS DUPLICATAS"), Icon::Critical});
        GravaNotaQueda();
        return;
    }
}

} // namespace nfe_legacy::entry

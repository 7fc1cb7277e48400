// The older NF-e window's save and delete: the checks in order, then the
// referenced documents, the header with its access key, the items with their
// import declarations and a new note's held installments and coupons in one
// transaction; "EXCLUIR" of the note in edit; the referenced-document dialogs.
#include "frmnotafisc.h"

#include "chavenotafisc.h"
#include "divergenciasnotafisc.h"
#include "gravaitensnotafisc.h"
#include "ladotransmissaonotafisc.h"
#include "numeracaonotafisc.h"
#include "reparosnotafisc.h"

#include "nfe/entry/anexosnfe.h"
#include "nfe/entry/codigosnfe.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/gravacaonfe.h"
#include "nfe/entry/numeracaonfe.h"
#include "nfe/entry/quedanfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/estados.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/gravacao.h"
#include "core/registro.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "core/sessao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/espera.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace nfe_legacy::entry {
namespace {

using platform::Button;
using platform::Icon;

// Titles shared by several message boxes below; some boxes pass the mixed-case "Atenção" inline
// instead, so changing these constants does not change every title.
const QString ATENCAO_GRAVA_NOTAFISC = QStringLiteral("ATENÇÃO");
const QString OBRIGATORIOS_GRAVA_NOTAFISC = QStringLiteral("CAMPOS OBRIGATÓRIOS");

// Shows a critical box whose only button is Ok, so callers need no answer from it. They do their
// own return or clean-up afterwards.
void erroGravaNotaFisc(QWidget* pai, const QString& titulo, const QString& texto)
{
    platform::interaction().show(pai, {titulo, texto, Icon::Critical, {Button::Ok}, Button::Ok});
}

// What the save's transaction found.
enum class ResultadoGravaNotaFisc { Gravada, Transmitida, NumeroOcupado, Alterada };

} // namespace

// Runs inside the save's transaction, after the header row is written. It first normalises the
// series and number boxes on screen, then hands the rows of the item grid to GravaItensNotaFisc on
// the same connection, so the items commit together with the header.
void FrmNotaFisc::GravaItensNFe(core::Conexao& cx, const QString& emitente)
{
    // The boxes take the padded series and number; the number's change
    // handling does not run, as the number stays the same.
    const auto poe = [](QLineEdit* caixa, const QString& texto) {
        if (caixa->text() != texto) {
            // The blocker lives until the end of this if block, so it covers just the one setText;
            // signals from the box work again right after it. The comparison above avoids touching
            // a box that already shows the padded text.
            const QSignalBlocker bloqueio(caixa);
            caixa->setText(texto);
        }
    };
    poe(txtSerie, nfe::entry::SerieComZeros(txtSerie->text().toLongLong()));
    poe(txtNumeroNFe, nfe::entry::NumeroComZeros(txtNumeroNFe->text().toLongLong()));
    GravaItensNotaFisc(cx, emitente, codigoNota(), LinhasDaGradeNotaFisc(*griditens));
}

// Series and number go through an integer and back, which drops leading zeros: a box showing "001"
// is passed as "1". The two lists are read here but emptied only at the end of a successful
// GravaNotaNFe, so a repeated or failed save still finds them filled.
void FrmNotaFisc::GravaDocumentosReferenciados(core::Conexao& cx, const QString& emitente)
{
    nfe::entry::GravaDocumentosReferenciadosNFe(cx, QString::number(txtSerie->text().toLongLong()),
                                                QString::number(txtNumeroNFe->text().toLongLong()), emitente,
                                                nfe::entry::VET_NOTAS_REFERENCIADAS(),
                                                nfe::entry::VET_NOTAS_PRODUTOR());
}

// Picks the state code that goes into the access key. The value stored for the current user has
// priority, but only when it equals the code of one of the known states; otherwise the code is
// derived from the issuer's own state in EMPRESAS.
QString FrmNotaFisc::CodigoUfDaChave(core::Conexao& cx, const QString& emitente) const
{
    const QString lido = core::LeRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"),
                                          QStringLiteral("UnidadeFederadaCodigo"))
                             .trimmed();
    // Comparing with the code of each state filters out a stale or mistyped stored value, which
    // would otherwise end up inside the key.
    for (const QString& uf : core::SiglasEstados())
        if (nfe::entry::CodigoUF(uf) == lido)
            return lido;
    return nfe::entry::CodigoUF(
        cx.consulta(QStringLiteral("SELECT EMP_UF FROM EMPRESAS WHERE EMP_COD = ? LIMIT 1"), {emitente}).texto(0).trimmed());
}

// The header row's columns and values, the stamp and the key left to the write.
QPair<QStringList, QVariantList> FrmNotaFisc::ColunasCabecalhoNFe(core::Conexao& cx, const QString& emitente)
{
    // Number of decimal places from the configuration, applied alike to all amounts converted for
    // the header.
    const int casas = core::ini().INI_NFE_CASAS_APOS_VIRGULA;
    QStringList c;
    QVariantList v;
    // Adds a column and its value in one step, so both lists keep the same length and order.
    // GravaNotaNFe relies on that: it creates one placeholder per column and binds the values by
    // position. A new column should go through this helper.
    const auto par = [&](const char* coluna, const QVariant& valor) {
        c << QString::fromLatin1(coluna);
        v << valor;
    };
    const auto valor = [&](QLineEdit* caixa) { return nfe::entry::ValorNFeParaSql(caixa->text(), casas); };
    par("NFE_DESTINATARIO", LBLCLICOD->text());
    par("NFE_EMITENTE", emitente);
    par("NFE_NATUOPER", txtNaturezaOperacao->text());
    par("NFE_TIPODOC", cmbTipoDucumento->currentText());
    // A date that cannot be read adds no pair at all, so the column is absent from the statement
    // instead of receiving an invalid date. The time below follows the same pattern when its box
    // is empty or still shows the bare mask.
    if (const std::optional<QDate> d = core::LeData(mskSaidaEntrada->text()))
        par("NFE_DTSAIDAENTRADA", d->toString(QStringLiteral("yyyy-MM-dd")));
    if (MSKHORASAIDAENTRADA->text() != QLatin1String("__:__:__") && !MSKHORASAIDAENTRADA->text().isEmpty())
        par("NFE_HORASAIDAENTRADA", MSKHORASAIDAENTRADA->text());
    par("NFE_FORMAEMISS", cmbFormaEmiss->currentText());
    par("NFE_FORMAPAG", cmbFormaPag->currentText());
    par("NFE_FINALIDADEEMISS", cmbFinalidadeEmiss->currentText());
    par("NFE_UF", cmbUF->currentText());
    par("NFE_DESTTIPODOC", lblTipoDocumento->text());
    par("NFE_MODFRETE", CMBMODALIDADEFRETE->currentText());
    par("NFE_TIPO_VENDA", cmbTipoVenda->currentText());
    par("NFE_TIPO_CONSUMIDOR", cmbTipoConsumidor->currentText());
    par("NFE_OSRELACIONADA", lblos->text());
    par("NFE_PEDIDO", txtPedidoNfe->text());
    par("NFE_EMITIPO", QStringLiteral("E"));
    // Only the exact text FORNECEDOR gives "F"; any other content of the label, including an empty
    // one, is stored as "C".
    par("NFE_DESTTIPO", LBLREGIME->text() == QLatin1String("FORNECEDOR") ? QStringLiteral("F") : QStringLiteral("C"));
    par("NFE_BCICMS", valor(TXTBASECALCULOICMS));
    par("NFE_BCICMSST", valor(TXTBASECALCULOICMSST));
    par("NFE_VALORICMS", valor(TXTVALORICMS));
    par("NFE_VALORICMSST", valor(TXTVALORICMSST));
    par("NFE_TOTALPRODUTOS", valor(TXTTOTALPRODUTOS));
    par("NFE_VALORSEGURO", valor(TXTVALORSEGURO));
    par("NFE_OUTRASDESP", valor(TXTOUTRASDESPESAS));
    par("NFE_TOTALIPI", valor(TXTTOTALIPI));
    par("NFE_VALORFRETE", valor(TXTVALORFRETE));
    par("NFE_TOTALNOTA", valor(TXTTOTALNOTA));
    par("NFE_VALDESCONTO", valor(txtValDesconto));
    par("NFE_TOT_APROXIMADO_TRIBUTOS", nfe::entry::ValorNFeParaSql(lblTotTributos->text(), casas));
    // The screen holds the carrier's name while the header stores its code, hence the lookup by
    // TRANS_RAZAO. Without a name the query is skipped and a null string is bound.
    par("NFE_TRANS", lblRazaoTransp->text().isEmpty()
                         ? QString()
                         : cx.consulta(QStringLiteral("SELECT TRANS_COD FROM TRANSPORTADORA WHERE TRANS_RAZAO = ? "
                                                      "LIMIT 1"),
                                       {lblRazaoTransp->text()})
                               .texto(0));
    // The loop skips the title row and the last grid row: with Rows() equal to 4 it looks at rows
    // 1 and 2. If several vehicles are marked with X, the last one wins.
    QString placa;
    for (int i = 1; i < GRIDVEICULOS->Rows() - 1; ++i)
        if (GRIDVEICULOS->TextMatrix(i, 0) == QLatin1String("X"))
            placa = GRIDVEICULOS->TextMatrix(i, 1);
    if (!placa.isEmpty()) {
        // The grid text joins plate and state, so the first seven characters are taken as the
        // plate and the last two as the state: "ABC1D23 SP" gives "ABC1D23" and "SP". With no
        // marked vehicle neither column is written.
        par("NFE_PLACA", placa.left(7));
        par("NFE_UF_PLACA", placa.right(2));
    }
    par("NFE_QTD", txtQtd->text());
    par("NFE_ESPECIE", txtEspecie->text());
    par("NFE_MARCA", txtMarca->text());
    par("NFE_NUMEROitens", txtNumero->text());
    par("NFE_PESOBRUTO", txtPesoBruto->text());
    par("NFE_PESOLIQUIDO", txtPesoLiquido->text());
    par("NFE_SITUACAO", QStringLiteral("SALVO"));
    // The additional text cleaned, written back into its box.
    const QString info = REPARA_ACENTUACAO(core::LimpaCaracteresMantemPontuacao(TXTINFOADICIONAL->toPlainText()));
    // The box is rewritten only when cleaning changed something, since setPlainText resets the
    // cursor and the undo history. The screen then shows the same text that is stored.
    if (info != TXTINFOADICIONAL->toPlainText())
        TXTINFOADICIONAL->setPlainText(info);
    par("NFE_INFOADD", info);
    par("NFE_MUNICIPIO", nfe::entry::CodigoMunicipioNota(CMBCIDADES->currentText()));
    // Saving leaves the status at "N". The value "S" is the one that confereGravacao, GravaNotaNFe
    // and cmdExcluir_Click treat as transmitted and refuse to change.
    par("NFE_STATUS", QStringLiteral("N"));
    par("NFE_SERIE", txtSerie->text());
    par("NFE_NUMERO", txtNumeroNFe->text());
    return {c, v};
}

// The save's checks, in order; false after the first one failed.
bool FrmNotaFisc::confereGravacao()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    // Shows the message and yields false, so a check can report and leave in a single return
    // statement.
    const auto falha = [this](const QString& titulo, const QString& texto) {
        erroGravaNotaFisc(this, titulo, texto);
        return false;
    };
    // Chooses the first missing issuer field in the order name, CNPJ, IE; an empty string means
    // all three are filled. Unlike the recipient checks below, a failure here also calls
    // LimpaEmitente, so the issuer has to be chosen again.
    const QString emitenteFalta = lblEmitenteNome->text().isEmpty() ? QStringLiteral("EMITENTE NÃO SELECIONADO, VERIFIQUE")
        : lblEmitenteCNPJ->text().isEmpty()                          ? QStringLiteral("CNPJ DO EMITENTE É INVALIDO, VERIFIQUE")
        : lblEmitenteIE->text().isEmpty()                            ? QStringLiteral("IE DO EMITENTE É INVALIDO, VERIFIQUE")
                                                                     : QString();
    if (!emitenteFalta.isEmpty()) {
        erroGravaNotaFisc(this, OBRIGATORIOS_GRAVA_NOTAFISC, emitenteFalta);
        LimpaEmitente();
        return false;
    }
    if (lblRazaoNome->text().isEmpty())
        return falha(OBRIGATORIOS_GRAVA_NOTAFISC, QStringLiteral("DESTINATARIO NÃO SELECIONADO, VERIFIQUE"));
    const QString tipoDoc = lblTipoDocumento->text();
    if (tipoDoc != QLatin1String("CPF") && tipoDoc != QLatin1String("CNPJ"))
        return falha(OBRIGATORIOS_GRAVA_NOTAFISC, QStringLiteral("ESTÃO FALTANDO DADOS DO DESTINATÁRIO, VERIFIQUE"));
    if (lblNumeroDucumento->text().isEmpty())
        return falha(QStringLiteral("CAMPO OBRIGATÓRIO"),
                     QStringLiteral("ESTÁ FALTANDO %1 DO DESTINATÁRIO, VERIFIQUE").arg(tipoDoc));
    if (!nfe::entry::SerieValida(txtSerie->text()))
        return falha(OBRIGATORIOS_GRAVA_NOTAFISC, QStringLiteral("ESTÁ FALTANDO O NÚMERO DE SÉRIE DA NOTA, VERIFIQUE"));
    if (!nfe::entry::NumeroValido(txtNumeroNFe->text()))
        return falha(OBRIGATORIOS_GRAVA_NOTAFISC, QStringLiteral("ESTÁ FALTANDO O NÚMERO DA NOTA, VERIFIQUE"));
    // An early answer for the user, made without a lock. The status can still change between this
    // query and the write, which is why GravaNotaNFe reads it again inside its transaction.
    if (!cx.consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND "
                                    "NFE_STATUS = 'S' AND NFE_EMITENTE = ? LIMIT 1"),
                     {txtSerie->text().toLongLong(), txtNumeroNFe->text().toLongLong(),
                      nfe::entry::CodigoEmitentePorCnpj(cnpjEmitente())})
             .eof())
        return falha(QStringLiteral("Atenção"), nfe::entry::MensagemNotaTransmitida());
    // The order of this table is the order in which missing fields are reported, one per attempt.
    // The texts are UTF-8 literals, matched by fromUtf8 below.
    const QPair<QWidget*, const char*> vazios[] = {
        {txtNaturezaOperacao, "ESTÁ FALTANDO A NATUREZA DA OPERAÇÃO, VERIFIQUE"},
        {cmbTipoDucumento, "ESTÁ FALTANDO O TIPO DE DOCUMENTO, VERIFIQUE"},
        {cmbFormaPag, "ESTÁ FALTANDO A FORMA DE PAGAMENTO, VERIFIQUE"},
        {cmbFormaEmiss, "ESTÁ FALTANDO A FORMA DE EMISSÃO, VERIFIQUE"},
        {cmbFinalidadeEmiss, "ESTÁ FALTANDO A FINALIDADE DE EMISSÃO, VERIFIQUE"},
        {cmbUF, "ESTÁ FALTANDO O UF DA NOTA, VERIFIQUE"},
        {CMBCIDADES, "ESTÁ FALTANDO O MUNICIPIO DA OCORRENCIA, VERIFIQUE"},
        {cmbTipoVenda, "ESTÁ FALTANDO O TIPO DA VENDA, VERIFIQUE"},
        {cmbTipoConsumidor, "ESTÁ FALTANDO O TIPO DO CONSUMIDOR, VERIFIQUE"},
        {CMBMODALIDADEFRETE, "ESTÁ FALTANDO A MODALIDADE DO FRETE, VERIFIQUE"},
    };
    for (const auto& [campo, texto] : vazios) {
        // The table may hold only QComboBox and QLineEdit entries: whatever is not a combo box is
        // cast to QLineEdit without a check, so adding another widget type would be undefined
        // behaviour.
        const auto* caixa = qobject_cast<QComboBox*>(campo);
        const QString t = caixa ? caixa->currentText() : static_cast<QLineEdit*>(campo)->text();
        if (t.isEmpty())
            return falha(OBRIGATORIOS_GRAVA_NOTAFISC, QString::fromUtf8(texto));
    }
    // Two rows are what the grid has with no items, the title row and a trailing row, so the first
    // real item makes it three. The item loop below leaves out the same two rows.
    if (griditens->Rows() <= 2)
        return falha(QStringLiteral("DADOS OBRIGATÓRIOS"), QStringLiteral("NENHUM PRODUTO OU SERVIÇO FOI SELECIONADO, VERIFIQUE"));
    const QString tipo = cmbTipoDucumento->currentText().left(1);
    if (tipo == QLatin1String("0") || tipo == QLatin1String("1")) {
        // The first digit of the CFOP must agree with the document type: type 0 needs 1 inside the
        // state and 2 outside, type 1 needs 5 and 6. With type 1, an item with 5102 and 6102
        // passes, while 1102 in the inside column stops the save. Both columns are checked on
        // every item, whichever one applies to the recipient; other document types skip the check.
        const QString dentro = tipo == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("5");
        const QString fora = tipo == QLatin1String("0") ? QStringLiteral("2") : QStringLiteral("6");
        for (int i = 1; i < griditens->Rows() - 1; ++i)
            if (!core::CelulaPorTitulo(griditens, i, QStringLiteral("CFOP DENTRO")).startsWith(dentro)
                || !core::CelulaPorTitulo(griditens, i, QStringLiteral("CFOP FORA")).startsWith(fora))
                return falha(ATENCAO_GRAVA_NOTAFISC,
                             QStringLiteral("O CFOP DO ITEM NÚMERO") + core::CelulaPorTitulo(griditens, i, QStringLiteral("ITEM"))
                                 + QStringLiteral(" NÃO CONFERE COM O TIPO DE DOCUMENTO, VERIFIQUE"));
    }
    // Applies only when the installment grid has rows beyond its title and trailing rows. The
    // totals are compared as text, so both fields must be formatted with the same decimals and
    // separators to match.
    if (GRIDDUPLICATAS->Rows() > 2 && LBLTOTALNOTA->text() != txttotduplic->text()) {
        erroGravaNotaFisc(this, ATENCAO_GRAVA_NOTAFISC,
                          QStringLiteral("O VALOR DAS DUPLICATAS NÃO BATEM COM O TOTAL DA NOTA, FAVOR GERAR AS "
                                         "DUPLICATAS NOVAMENTE"));
        btnduplc->setFocus();
        return false;
    }
    // Only modalities starting with 0, 1 or 2 may carry a freight amount. Text that does not parse
    // as a decimal counts as zero and therefore passes.
    const QString modalidade = CMBMODALIDADEFRETE->currentText().left(1);
    if (modalidade != QLatin1String("0") && modalidade != QLatin1String("1") && modalidade != QLatin1String("2")
        && core::Decimal::le(TXTVALORFRETE->text()).value_or(core::Decimal()) > core::Decimal()) {
        erroGravaNotaFisc(this, ATENCAO_GRAVA_NOTAFISC,
                          QStringLiteral("ESSA MODALIDADE DE FRETE NÃO PERMITE O FRETE PREENCHIDO, VERIFIQUE."));
        // The freight is set to zero and the totals and item taxes are recalculated, because both
        // were computed with the old amount. The save still stops, so the user sees the changed
        // totals before confirming again.
        TXTVALORFRETE->setText(core::Decimal().formata(core::ini().INI_NFE_CASAS_APOS_VIRGULA));
        SomaTotaisNota(QStringLiteral("FRETE"));
        RecalculaTributosItens();
        return false;
    }
    return true;
}

// Runs the checks, asks for confirmation, saves and then prepares the screen for the next step.
// When a check fails it returns at once and leaves the lists as they were.
void FrmNotaFisc::cmdConfirmar_Click()
{
    if (!confereGravacao())
        return;
    // No is the default button, so pressing Enter by reflex does not save.
    const bool salva = platform::interaction().show(this, {ATENCAO_GRAVA_NOTAFISC, QStringLiteral("DESEJA SALVAR ESSA NOTA ?"),
                                                           Icon::Critical, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
    if (!salva) {
        SSTab2->setCurrentIndex(0);
    } else if (GravaNotaNFe()) {
        // Reached only after a successful save; when GravaNotaNFe returns false the typed note
        // stays on screen for correction.
        LimpaCorpoNota();
        const bool outra = platform::interaction().show(this, {QStringLiteral("Atenção"),
                                                               QStringLiteral("Deseja criar outra nota?"), Icon::Question,
                                                               {Button::Yes, Button::No}, Button::No})
            == Button::Yes;
        if (outra) {
            SSTab2->setCurrentIndex(0);
            SelecionaEmitentePadrao();
        } else {
            SSTab2->setCurrentIndex(1);
            cmdImportExport->setFocus();
        }
    }
    // Runs after a refusal, a failed save and a successful one alike, so both lists are read again
    // whichever way the branch above went.
    ladoTransmissaoNotaFisc().ListaNotasEmDigitacao(*this, cnpjEmitente());
    ladoTransmissaoNotaFisc().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
    CMDAPLICAATODOS->setEnabled(false);
}

// Writes the whole note and returns true only when it was committed. The transaction body shows no
// messages: it records its finding in resultado, and the switch afterwards talks to the user, so
// no row stays locked while a dialog waits for an answer.
bool FrmNotaFisc::GravaNotaNFe()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString emitente = codigoEmitente();
    // Decides how an existing row is judged later: for a new note it means the number is taken,
    // for a loaded note it must be there and unchanged.
    const bool nova = !notaGravadaNaTela();
    ResultadoGravaNotaFisc resultado = ResultadoGravaNotaFisc::Gravada;
    const bool feito = core::ExecutaGravacao(this, [&] {
        // Everything read from the screen first; the transaction may run again.
        const QPair<QStringList, QVariantList> cabecalho = ColunasCabecalhoNFe(cx, emitente);
        // Drawn outside the transaction body, so a rerun of that body keeps the same numeric code
        // and therefore the same access key.
        const QString codigoNumerico = core::DigitosAleatorios(3);
        const QString ufChave = CodigoUfDaChave(cx, emitente);
        const std::optional<QDate> emissao = core::LeData(mskDtEmissao->text());
        // The date enters the key as two-digit year and month, so March 2024 gives "2403"; an
        // unreadable date gives an empty string. The emission form contributes the leading digit
        // of its combo text.
        const QString chave = GerarChave(ufChave, emissao ? emissao->toString(QStringLiteral("yyMM")) : QString(),
                                         core::Digitos(cnpjEmitente()), 55, txtSerie->text().toLongLong(),
                                         txtNumeroNFe->text().toLongLong(),
                                         cmbFormaEmiss->currentText().left(1).toInt(), codigoNumerico.toLongLong());
        const qint64 serie = txtSerie->text().toLongLong(), numero = txtNumeroNFe->text().toLongLong();
        const QVector<nfe::entry::DuplicataNFe> duplicatas = duplicatasDaGrade();
        const QVector<nfe::entry::CupomNFe> cupons = m_cuponsNovos;
        const QString terminal = core::NomeComputador();
        core::EmTransacao(
            cx,
            [&](core::Transacao& tx) {
                // Reset on every run, because an earlier run of this body may have left a
                // different result behind.
                resultado = ResultadoGravaNotaFisc::Gravada;
                nfe::entry::TravaGravacaoNFe(cx);
                // The stamp is read as text in the same layout that m_identidade.carimbo uses, so
                // the two can be compared as plain strings.
                const QString leitura = QStringLiteral(
                    "SELECT NFE_STATUS, DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') FROM NOTA_FISCAL_ELETRONICA "
                    "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?");
                const QVariantList chaveNota {serie, numero, emitente};
                // The first read only finds out whether the row exists; an existing row is read
                // again with FOR UPDATE, which holds it until the transaction ends. Everything
                // below uses the second read, as the row may have changed or gone between the two.
                core::Registros atual = cx.consultaDecisiva(leitura, chaveNota);
                if (!atual.eof())
                    atual = cx.consulta(leitura + QStringLiteral(" FOR UPDATE"), chaveNota);
                const bool existe = !atual.eof();
                // Tested before the other conditions, so a transmitted note is reported as such
                // even when its number also collides or its stamp differs.
                if (existe && atual.texto(0) == QLatin1String("S")) {
                    resultado = ResultadoGravaNotaFisc::Transmitida;
                    return;
                }
                if (nova && existe) {
                    resultado = ResultadoGravaNotaFisc::NumeroOcupado;
                    return;
                }
                const QString lido = existe ? atual.texto(1) : QString();
                // Optimistic check for a loaded note: if the row has vanished or its stamp is no
                // longer the one remembered at load or last save, someone else wrote in between,
                // and the save stops before overwriting that work.
                if (!nova && (!existe || lido != m_identidade.carimbo)) {
                    resultado = ResultadoGravaNotaFisc::Alterada;
                    return;
                }
                GravaDocumentosReferenciados(cx, emitente);
                // The emission stamp is the row's version: a new one always differs.
                QDateTime carimbo = platform::agora();
                // Cuts the milliseconds, since the stamp is stored and compared in whole seconds;
                // otherwise 10:00:05.700 would look later than a stored 10:00:05 and yet be
                // written as the same value.
                carimbo.setTime(QTime(carimbo.time().hour(), carimbo.time().minute(), carimbo.time().second()));
                const QDateTime anterior = QDateTime::fromString(lido, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                // With a stored 10:00:05 and a clock at 10:00:05 or earlier, the new stamp becomes
                // 10:00:06, so it advances even on two quick saves or a clock set back. For a new
                // note the previous text is empty, the parsed date is invalid and the clock time
                // stays.
                if (anterior.isValid() && carimbo <= anterior)
                    carimbo = anterior.addSecs(1);
                QStringList colunas = cabecalho.first;
                QVariantList valores = cabecalho.second;
                // These three columns are appended in the same order as the three values below;
                // the binding is positional, so both lists must change together.
                colunas << QStringLiteral("NFE_DTEMISS") << QStringLiteral("NFE_CHAVEACESSO")
                        << QStringLiteral("NFE_CODNUMERICO");
                valores << carimbo.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) << QStringLiteral("NFe") + chave
                        << codigoNumerico;
                if (!existe) {
                    QStringList marcas;
                    for (int i = 0; i < colunas.size(); ++i)
                        marcas << QStringLiteral("?");
                    // Another station can insert the same number after the read above. MySQL
                    // reports that as duplicate key error 1062, which becomes the ordinary "number
                    // taken" result; any other database error is thrown on.
                    try {
                        core::ErroEsperado duplicada(cx, QStringLiteral("1062"));
                        cx.executa(QStringLiteral("INSERT INTO NOTA_FISCAL_ELETRONICA (%1) VALUES (%2)")
                                       .arg(colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                                   valores);
                    } catch (const core::ErroBanco& erro) {
                        if (erro.numero() != QLatin1String("1062"))
                            throw;
                        // Leaves before tx.commit(), although the referenced documents were
                        // already written in this transaction.
                        resultado = ResultadoGravaNotaFisc::NumeroOcupado;
                        return;
                    }
                } else {
                    QStringList sets;
                    for (const QString& c : colunas)
                        sets << c + QStringLiteral(" = ?");
                    // The values for SET come first and the three key values last, matching the
                    // order of the question marks.
                    cx.executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET %1 WHERE NFE_SERIE = ? AND "
                                              "NFE_NUMERO = ? AND NFE_EMITENTE = ?")
                                   .arg(sets.join(QStringLiteral(", "))),
                               valores + chaveNota);
                }
                GravaItensNFe(cx, emitente);
                // For a note already in the database this save does not touch installments and
                // coupons; only a new note has them pending on the screen.
                if (nova) {
                    // A new note's installments and coupons were held on the screen.
                    nfe::entry::RegravaDuplicatas(cx, codigoNota(), emitente, duplicatas);
                    for (const nfe::entry::CupomNFe& c : cupons)
                        nfe::entry::GravaCupom(cx, codigoNota(), emitente, c);
                }
                // Part of the same transaction, so this terminal's entry is removed only together
                // with the commit of the note.
                nfe::entry::ApagaQuedaNFe(cx, terminal);
                tx.commit();
                // Set after the commit, so a failed one does not leave the screen claiming an
                // identity that was never stored. The new stamp is what the next save or delete of
                // this note compares against.
                m_identidade = {true, serie, numero, emitente, carimbo.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
            },
            core::Isolamento::LeituraConfirmada);
    });
    if (!feito)
        return false;
    switch (resultado) {
    case ResultadoGravaNotaFisc::Transmitida:
        erroGravaNotaFisc(this, QStringLiteral("Atenção"), nfe::entry::MensagemNotaTransmitida());
        return false;
    case ResultadoGravaNotaFisc::Alterada:
        platform::interaction().show(this, {QStringLiteral("Atenção"), nfe::entry::MensagemNotaAlterada(),
                                            Icon::Warning, {Button::Ok}, Button::Ok});
        return false;
    // The old series and number are copied first because the message needs them after the boxes
    // have been overwritten. No signal blocker is used here, unlike in GravaItensNFe, so the
    // change handling of the boxes does run. The save is not repeated: the user sees the new
    // number and confirms again.
    case ResultadoGravaNotaFisc::NumeroOcupado: {
        const QString serie = txtSerie->text(), numero = txtNumeroNFe->text();
        const NumeracaoNotaFisc proxima = ProximaNumeracaoNotaFisc(cx, emitente);
        txtSerie->setText(proxima.serie);
        txtNumeroNFe->setText(proxima.numero);
        platform::interaction().show(this, {QStringLiteral("Atenção"),
                                            nfe::entry::MensagemNumeroOcupado(serie, numero, proxima.numero),
                                            Icon::Warning, {Button::Ok}, Button::Ok});
        return false;
    }
    case ResultadoGravaNotaFisc::Gravada:
        break;
    }
    platform::interaction().show(this, {ATENCAO_GRAVA_NOTAFISC, QStringLiteral("DADOS SALVOS COM SUCESSO"),
                                        Icon::Information, {Button::Ok}, Button::Ok});
    GravaRegistroNFe();
    // Emptied only now, as every failed path above returned earlier and a new attempt still needs
    // the references. Left filled, they would be written to the next note as well.
    nfe::entry::VET_NOTAS_REFERENCIADAS().esvazia();
    nfe::entry::VET_NOTAS_PRODUTOR().esvazia();
    return true;
}

// Remembers the issuer's CNPJ and the certificate's serial number for the current user. An empty
// value is skipped, so it does not erase the one stored before.
void FrmNotaFisc::GravaRegistroNFe()
{
    const QString cnpj = core::Digitos(cnpjEmitente());
    if (!cnpj.isEmpty())
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"), QStringLiteral("CNPJ"), cnpj);
    if (!m_serieCertificado.isEmpty())
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"),
                            QStringLiteral("NoSerieCertificado"), m_serieCertificado);
}

// Deletes the note on screen with its dependent rows, or merely clears the screen when the note
// was never saved. The status is checked twice: here for a clear message, and again under the row
// lock before the delete.
void FrmNotaFisc::cmdExcluir_Click()
{
    if (platform::interaction().show(this, {ATENCAO_GRAVA_NOTAFISC, QStringLiteral("DESEJA EXCLUIR ESSES DADOS ?"),
                                            Icon::Question, {Button::Yes, Button::No}, Button::No})
        != Button::Yes)
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    if (!cx.consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND "
                                    "NFE_STATUS = 'S' AND NFE_EMITENTE = ? LIMIT 1"),
                     {txtSerie->text().toLongLong(), txtNumeroNFe->text().toLongLong(),
                      nfe::entry::CodigoEmitentePorCnpj(cnpjEmitente())})
             .eof()) {
        erroGravaNotaFisc(this, QStringLiteral("Atenção"), QStringLiteral("Essa nota já foi transmitida, impossivel excluir."));
        return;
    }
    if (notaGravadaNaTela()) {
        // The key is taken from the identity remembered at load or save and not from the boxes,
        // whose text the user may have edited since. The copy keeps it fixed for the whole
        // operation.
        const nfe::entry::IdentidadeNFe n = m_identidade;
        const QString codigo = codigoNota();
        bool alterada = false;
        const bool feito = core::ExecutaGravacao(this, [&] {
            core::EmTransacao(cx, [&](core::Transacao& tx) {
                alterada = false;
                core::Registros atual = cx.consulta(
                    QStringLiteral("SELECT NFE_STATUS, DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') FROM "
                                   "NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ? "
                                   "FOR UPDATE"),
                    {n.serie, n.numero, n.emitente});
                // A vanished row, a transmitted note and a differing stamp all end in the same
                // "note changed" message, and nothing is deleted.
                if (atual.eof() || atual.texto(0) == QLatin1String("S") || atual.texto(1) != n.carimbo) {
                    alterada = true;
                    return;
                }
                cx.executa(QStringLiteral("DELETE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND NFE_NUMERO = ? "
                                          "AND NFE_EMITENTE = ?"),
                           {n.serie, n.numero, n.emitente});
                // Dependent tables with their own names for the note code and issuer columns.
                // Identifiers cannot be bound as parameters, so they are inserted from these fixed
                // literals, while the values are still bound. A new table that hangs on the note
                // needs an entry here, or its rows would outlive the header.
                const struct {
                    const char* tabela;
                    const char* codigo;
                    const char* emitente;
                } filhas[] = {{"ITEM_NFE", "ITEMNFE_COD", "ITEMNFE_EMI"},
                              {"DUPLICATA_NFE", "DUP_NFE", "DUP_EMITENTE"},
                              {"CUPOM_NFE", "NFE_CODIGO", "NFE_EMI"},
                              {"ITEM_NFE_DI", "ITEMNFEDI_COD", "ITEMNFEDI_EMI"},
                              {"ITEM_NFE_DI_AD", "ITEMNFEDIAD_COD", "ITEMNFEDIAD_EMI"}};
                for (const auto& f : filhas)
                    cx.executa(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?")
                                   .arg(QLatin1String(f.tabela), QLatin1String(f.codigo), QLatin1String(f.emitente)),
                               {codigo, n.emitente});
                // Header and dependent rows disappear in one commit, so other connections reading
                // committed data do not see a half-deleted note.
                tx.commit();
            });
        });
        if (!feito)
            return;
        if (alterada) {
            platform::interaction().show(this, {QStringLiteral("Atenção"), nfe::entry::MensagemNotaAlterada(),
                                                Icon::Warning, {Button::Ok}, Button::Ok});
            return;
        }
    }
    // Reached by a deleted note and by one that was never saved; a failed or refused delete
    // returned earlier and keeps the screen as it was.
    LimpaCorpoNota();
    ladoTransmissaoNotaFisc().ListaNotasNaoTransmitidas(*this, cnpjEmitente());
    ladoTransmissaoNotaFisc().ListaNotasEmDigitacao(*this, cnpjEmitente());
    ladoTransmissaoNotaFisc().ListaNotasTransmitidas(*this, cnpjEmitente());
    CarregaDuplicatas();
}

void FrmNotaFisc::cmdConhecimentoReferenciado_Click()
{
    core::abreFormularioModal(QStringLiteral("frmReferenciaNFe"),
                              QStringLiteral("Notas e Conhecimentos Fiscais Referenciados"), this);
}

void FrmNotaFisc::cmdReferenciaProdutor_Click()
{
    core::abreFormularioModal(QStringLiteral("frmReferenciaNFeProdutor"),
                              QStringLiteral("Notas Fiscais Referenciadas de Produtor"), this);
}

// To be called once per window: Qt adds a further connection on each call, and a second one would
// run the save or the delete twice per click.
void FrmNotaFisc::ligaGravacao()
{
    connect(cmdConfirmar, &QPushButton::clicked, this, &FrmNotaFisc::cmdConfirmar_Click);
    connect(cmdExcluir, &QPushButton::clicked, this, &FrmNotaFisc::cmdExcluir_Click);
    connect(cmdConhecimentoReferenciado, &QPushButton::clicked, this, &FrmNotaFisc::cmdConhecimentoReferenciado_Click);
    connect(cmdReferenciaProdutor, &QPushButton::clicked, this, &FrmNotaFisc::cmdReferenciaProdutor_Click);
}

// The load's removal of rows without a header, under the wait message.
void FrmNotaFisc::VerificaDivergenciasNFe()
{
    QString mensagem = QStringLiteral("Verificando divergencias !");
    core::MostraEspera(mensagem);
    // The wait message must be closed on both ways out. On an exception it is closed first and the
    // error is passed on unchanged, so the caller can report it without the message still covering
    // the screen.
    try {
        ApagaLinhasSemCabecalhoNotaFisc(core::CONEXAO_GERAL());
    } catch (...) {
        core::FechaEspera();
        throw;
    }
    core::FechaEspera();
}

} // namespace nfe_legacy::entry

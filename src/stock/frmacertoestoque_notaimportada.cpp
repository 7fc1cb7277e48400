// A note chosen in "NF-e importada" (cmbNFE): the imported supplier note put on
// the entry tab as if typed, ready for SALVAR; and "Visulisar NFE Web".
#include "frmacertoestoque.h"

#include "acertoestoque.h"
#include "ladoimportacao.h"
#include "notaimportada.h"

#include "core/erros.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "widgets/espera.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

const QString TITULO_NOTA_IMPORTADA = QStringLiteral("Atenção");

} // namespace

void FrmAcertoEstoque::CarregaNotaImportada()
{
    // 1, 2.
    const EscolhaNotaImportada escolha = LeEscolhaNotaImportada(cmbNFE->currentText());
    // Both escolha and this text are taken before CarregaNFesPendentes runs, so the steps below
    // work from the operator's choice whatever the reload does to cmbNFE.
    const QString texto = cmbNFE->currentText();
    ladoImportacao().CarregaNFesPendentes(*this);
    // The choice stays shown as the list's item: a text of no item would be
    // taken for a new choice when the box is left.
    if (const int i = cmbNFE->findText(texto); i >= 0)
        cmbNFE->setCurrentIndex(i);
    else
        cmbNFE->setEditText(texto);
    // 3.
    if (ALTERACAO) {
        // Worked out once, before LimpaAcerto, because it picks the question and the closing
        // message and later decides on HabilitaCamposAcerto; the flags read again after the
        // clearing might give another answer.
        const bool conferencia = CONFERENCIA_NOTA && SENHA_CONFERENCIA;
        // No is the default button, and an answer other than Yes leaves ALTERACAO, cod_alteracao
        // and the entry as they were.
        if (platform::interaction().show(this, {TITULO_NOTA_IMPORTADA,
                                                conferencia ? QStringLiteral("Deseja cancelar a conferencia ?")
                                                            : QStringLiteral("Deseja cancelar a alteração ?"),
                                                Icon::Question, {Button::Yes, Button::No}, Button::No})
            != Button::Yes)
            return;
        ALTERACAO = false;
        cod_alteracao.clear();
        platform::interaction().show(this, {TITULO_NOTA_IMPORTADA,
                                            conferencia ? QStringLiteral("Conferencia cancelada")
                                                        : QStringLiteral("Alteração cancelada"),
                                            Icon::Information});
        LimpaAcerto();
        if (conferencia && DESATIVA_CAMPO)
            HabilitaCamposAcerto();
    }
    // 4.
    DataLancamentoOriginal.clear();
    ApagaCopiaAcerto();
    QString espera;
    core::MostraEspera(espera);
    // 5.
    NotaImportadaLida lida;
    // Reading is finished before the first field is written, so a core::Erro leaves no half-filled
    // note on the tab and GravaAcertoTemp is not reached.
    try {
        lida = LeNotaImportada(escolha);
    } catch (const core::Erro& e) {
        // The return below skips the FechaEspera at the end of the method, so this path has to
        // close the wait itself.
        core::FechaEspera();
        platform::interaction().show(this, {TITULO_NOTA_IMPORTADA, core::MensagemParaOperador(e), Icon::Critical});
        return;
    }
    // The fields here are written only for a note that was found; the loops after this block run
    // on whatever lida holds.
    if (lida.encontrada) {
        txtNota->setText(lida.nota);
        mskdtemiss->setMask(QStringLiteral("##/##/####"));
        mskdtemiss->setText(lida.emissao);
        txtForn->setText(lida.fornecedor);
        lblForn->setText(lida.nomeFornecedor);
        escolheOperacao(optSoma);
        lblTotal->setText(lida.totalProdutos);
        DefineTotalNota(lida.totalNota);
        TXTCHAVE->setText(lida.chave);
        // These three copy the text back from the boxes rather than from lida, so the date is kept
        // as the masked box shows it.
        NotaDigitada = txtNota->text();
        EmissaoDigitada = mskdtemiss->text();
        FornecedorDigitado = txtForn->text();
    }
    // Each line goes in as row 1: the highest item first leaves them ascending.
    for (const QHash<QString, QString>& linha : lida.linhas)
        AdicionaLinhaAcerto(linha, 1);
    // 9.
    for (auto i = lida.somas.cbegin(); i != lida.somas.cend(); ++i)
        if (QLineEdit* caixa = findChild<QLineEdit*>(i.key()))
            caixa->setText((NumeroOuZero(caixa->text()) + NumeroOuZero(i.value())).formata(2));
    // Taken after the lines went in and the sums were added to the boxes; an earlier count would
    // leave out the imported rows.
    LINHAS_SOMADAS = grid->Rows();
    // 10.
    GravaAcertoTemp();
    core::FechaEspera();
}

// The page address comes from the PAGINA_CONSULTA_NFE setting, with the percent-encoded key in
// place of {chave}. A setting without that mark opens as it stands, with the key on the clipboard
// for pasting.
void FrmAcertoEstoque::Command1_Click()
{
    const QString chave = Text3->text().trimmed();
    const QString pagina = platform::Instalacao::valor(QStringLiteral("PAGINA_CONSULTA_NFE")).trimmed();
    const QUrl url(QString(pagina).replace(QStringLiteral("{chave}"), QString::fromLatin1(QUrl::toPercentEncoding(chave))));
    const QString esquema = url.scheme().toLower();
    // The address must be http or https and name a host, so a bare page name or a file: address
    // ends in the message, with the clipboard untouched.
    if (pagina.isEmpty() || !url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))
        || url.host().isEmpty()) {
        platform::interaction().show(
            this, {TITULO_NOTA_IMPORTADA, QStringLiteral("Endereço da página de consulta da NF-e não configurado."),
                   Icon::Information});
        return;
    }
    if (QClipboard* area = QApplication::clipboard())
        area->setText(chave);
    platform::abreComProgramaPadrao(url.toString(QUrl::FullyEncoded));
}

} // namespace stock

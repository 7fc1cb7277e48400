// The crash copy of the entry tab: the header, the six flags, the note totals
// and every grid line under this terminal's name, and the screen rebuilt from
// it when the window opens after a forced close.
#include "frmacertoestoque.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/copiaseguranca.h"
#include "core/extenso.h"
#include "platform/interaction.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace stock {
namespace {

// Check box states as the copy writes them: 0 clear, 1 ticked, 2 greyed.
QString estadoDaMarca(const QCheckBox* c)
{
    // All three states are kept because chkalteraqtd can be greyed, which a plain yes or no would
    // lose.
    switch (c->checkState()) {
    case Qt::Checked: return QStringLiteral("1");
    case Qt::PartiallyChecked: return QStringLiteral("2");
    default: return QStringLiteral("0");
    }
}

// Reads back what estadoDaMarca wrote. Text that is no number, such as an empty column, gives the
// caller's fallback; a number other than 1 or 2 gives a clear box. So "2" is greyed, "7" is clear
// and "" is the fallback.
Qt::CheckState marcaDoEstado(const QString& texto, Qt::CheckState seNaoNumero)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        return seNaoNumero;
    return n == 1 ? Qt::Checked : n == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
}

// An empty or unreadable total becomes "0,00", so the total boxes always receive a number with two
// decimals.
QString totalDaCopia(const QString& texto)
{
    return core::Decimal::ehNumero(texto) ? core::FormataNumero(texto, 2) : QStringLiteral("0,00");
}

} // namespace

// Each grid line becomes one record made of the whole header followed by the line's own columns.
// The header is therefore repeated in every record, and a grid without lines yields an empty list,
// with no record to carry the header.
void FrmAcertoEstoque::GravaAcertoTemp()
{
    // The values travel as a plain list without column names, so their position is their only
    // identity. A field added or moved here must be matched where GravaCopiaAcerto stores them.
    const QStringList cabecalho {
        TxtObs->text(),
        txtForn->text(),
        txtNota->text(),
        mskdtemiss->text(),
        estadoDaMarca(chkdespesainterna),
        estadoDaMarca(chkNaoAltera),
        estadoDaMarca(chkalteraqtd),
        estadoDaMarca(chkBonificacao),
        estadoDaMarca(CHKPRODUCAO),
        estadoDaMarca(chkPerda),
        TxtTBcICMS->text(),
        TxtTotICMS->text(),
        TxtTBcIcmsST->text(),
        txtIcms->text(),
        TxtTPis->text(),
        TxtTCofins->text(),
        txtFrete->text(),
        txtSeguro->text(),
        txtDesconto->text(),
        txtDespesas->text(),
        txtIpi->text(),
        lblTotal->text(),
        lblTotNota->text(),
        TXTTOTBONIFIC->text(),
    };
    QList<QStringList> linhas;
    // Row 0 is the heading and the last row is the empty one: a grid of 5 rows gives 3 records.
    for (int r = 1; r <= grid->Rows() - 2; ++r) {
        QStringList linha = cabecalho;
        for (const ColunaCopia& c : ColunasItemCopia())
            linha << Celula(r, QString::fromUtf8(c.titulo));
        linhas.append(linha);
    }
    // The copy is stored under the computer name, the same key that RecuperaAcertoTemp reads with;
    // the two must stay equal for a copy to be found.
    core::GravaCopiaSemInterromper("cópia de segurança do acerto de estoque não gravada:",
                                   [&] { GravaCopiaAcerto(core::NomeComputador(), linhas); });
}

void FrmAcertoEstoque::RecuperaAcertoTemp()
{
    // 1.
    core::Registros r = LeCopiaAcerto(core::NomeComputador());
    // Without a copy the window opens normally: no message, and no field is touched.
    if (r.eof())
        return;
    // 2.
    platform::interaction().show(
        this, {QStringLiteral("Atenção"),
               QStringLiteral("Ocorreu um fechamento forçado do sistema durante o preenchimento de uma requisição. "
                              "Os dados que estavam sendo preenchidos serão carregados da maneira que estavam no "
                              "ultimo ponto de salvamento de segurança."),
               platform::Icon::Information});
    // 3. As NOVO; the copy stays while the window loads.
    btnnovo_Click();
    // This list and colunasMarcas run in parallel and are walked by one index, so box and column
    // must keep the same position, and the loop limit of 6 must follow their length.
    QCheckBox* const marcas[] = {chkdespesainterna, chkNaoAltera, chkalteraqtd, chkBonificacao, CHKPRODUCAO, chkPerda};
    const char* const colunasMarcas[] = {"FLAG_DESPESA_INTERNA", "FLAG_NAO_ALTERA_CADASTRO",
                                         "FLAG_ALTERA_APENAS_ESTOQUE", "FLAG_BONIFICACAO", "FLAG_PRODUCAO",
                                         "FLAG_PERDA"};
    const std::pair<const char*, QWidget*> totais[] = {
        {"TOTAL_BC_ICMS_TEMP", TxtTBcICMS}, {"TOTAL_ICMS_TEMP", TxtTotICMS},
        {"TOTAL_BC_ICMS_ST_TEMP", TxtTBcIcmsST}, {"TOTAL_ICMS_ST_TEMP", txtIcms},
        {"TOTAL_PIS_TEMP", TxtTPis},       {"TOTAL_COFINS_TEMP", TxtTCofins},
        {"TOTAL_FRETE_TEMP", txtFrete},    {"TOTAL_SEGURO_TEMP", txtSeguro},
        {"TOTAL_DESCONTO_TEMP", txtDesconto}, {"TOTAL_OUTRAS_DESP_TEMP", txtDespesas},
        {"TOTAL_IPI_TEMP", txtIpi},        {"TOTAL_PRODUTOS_TEMP", lblTotal},
        {"TOTAL_NOTA_TEMP", lblTotNota},   {"TOTAL_BONIFICACAO_TEMP", TXTTOTBONIFIC}};
    // 4, 5. In the order the lines were typed, each appended below the last.
    for (; !r.eof(); r.proximo()) {
        // Each pass sets the header again and appends one line. The header is the same in all
        // records of one copy, so the repeats change nothing, while the operation belongs to the
        // line and has to be set before that line is added.
        const auto campo = [&](const char* coluna) { return r.texto(QString::fromLatin1(coluna)); };
        // 5.1
        TxtObs->setText(campo("OBS_TEMP"));
        txtForn->setText(campo("FORN_NOTA_TEMP"));
        enterEmFornecedor();
        // 5.2 No password and no warning while the boxes take their states.
        naosenha = true;
        for (int i = 0; i < 6; ++i) {
            QCheckBox* c = marcas[i];
            // An unreadable state greys chkalteraqtd but clears the other five boxes.
            const Qt::CheckState estado = marcaDoEstado(campo(colunasMarcas[i]),
                                                        c == chkalteraqtd ? Qt::PartiallyChecked : Qt::Unchecked);
            // From the second record on the boxes normally match already, so they are skipped and
            // chkNaoAltera_Click does not run again for each line.
            if (c->checkState() == estado)
                continue;
            c->setCheckState(estado);
            if (c == chkNaoAltera)
                chkNaoAltera_Click();
        }
        naosenha = false;
        // 5.3
        const QString operacao = campo("OPERACAO_TEMP");
        // A sign other than these three leaves the option chosen before as it is.
        if (operacao == QLatin1String("+"))
            escolheOperacao(optSoma);
        else if (operacao == QLatin1String("-"))
            escolheOperacao(optSubtrair);
        else if (operacao == QLatin1String("="))
            escolheOperacao(optSubstituir);
        // 5.4
        txtNota->setText(campo("NUM_NOTA_TEMP"));
        mskdtemiss->setMask(QStringLiteral("##/##/####"));
        const QString emissao = campo("DT_EMISS_NOTA_TEMP");
        // A stored date that cannot be read leaves the field empty instead of showing the stored
        // text.
        mskdtemiss->setText(core::LeData(emissao) ? core::FormataDataBr(emissao) : QString());
        // 5.5
        for (const auto& [coluna, caixa] : totais) {
            // The boxes are of three kinds: line edits take the text directly, the note total goes
            // through DefineTotalNota, and the rest are cast to QLabel without a check. A new
            // entry in the table must be one of these.
            const QString t = totalDaCopia(campo(coluna));
            if (auto* l = qobject_cast<QLineEdit*>(caixa))
                l->setText(t);
            else if (caixa == lblTotNota)
                DefineTotalNota(t);
            else
                static_cast<QLabel*>(caixa)->setText(t);
        }
        // 5.6
        QHash<QString, QString> celulas;
        // The column table used for writing is used again here, so each value returns under the
        // grid title it was read from. "Tipo" alone is left out.
        for (const ColunaCopia& c : ColunasItemCopia())
            if (QLatin1String(c.titulo) != QLatin1String("Tipo"))
                celulas.insert(QString::fromUtf8(c.titulo), campo(c.coluna));
        const QString custo = campo("VALOR_CUSTO_PRODUTO_TEMP");
        // The margin is worked out again from cost and sale price: a cost of 8 and a price of 10
        // give 10 * 100 / 8 - 100, shown as "25,0". A zero or unreadable cost gives "0,0", which
        // also avoids a division by zero.
        const bool comCusto = core::Decimal::ehNumero(custo) && !NumeroOuZero(custo).ehZero();
        const core::Decimal venda = NumeroOuZero(campo("VALOR_VENDA_PRODUTO_TEMP"));
        celulas.insert(QStringLiteral("Margem"),
                       comCusto ? (venda * 100 / NumeroOuZero(custo) - 100).formata(1) : QStringLiteral("0,0"));
        celulas.insert(QStringLiteral("UN"), UnidadeDoProduto(campo("CODIGO_PRODUTO_TEMP")));
        AdicionaLinhaAcerto(celulas);
    }
    // 6.
    SSTab1->setCurrentIndex(0);
    // The restored screen counts as an alteration with no operation code, so it is not tied to a
    // saved operation. cmdeditar_Click will therefore ask before replacing it.
    ALTERACAO = true;
    cod_alteracao.clear();
    // Taken after the loop, from the fields as finally shown, so that leaving a restored header
    // field does not look like a change made by the operator.
    NotaDigitada = txtNota->text();
    EmissaoDigitada = mskdtemiss->text();
    FornecedorDigitado = txtForn->text();
}

} // namespace stock

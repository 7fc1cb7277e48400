// The NF-e window's choice of an item's ICMS, PIS, COFINS and ISSQN rules
// among the product's rule list, by the recipient, the place of the operation
// and the issuer's regime, asking through the rule picker when several fit.
#include "frmnotafiscaleletronica.h"

#include "estadonfe.h"

#include "core/conexao.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "taxforms/frmselecionatributacao.h"
#include "taxation/tributacao.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace nfe::entry {
namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_TRIBUTACAOITEMNFE = QStringLiteral("Atenção");

// Shows one critical message with an Ok button; the choosers call it just before giving up or
// before opening the rule list for editing.
void erroTributacaoitemnfe(QWidget* pai, const QString& texto)
{
    platform::interaction().show(pai, {ATENCAO_TRIBUTACAOITEMNFE, texto, Icon::Critical, {Button::Ok}, Button::Ok});
}

// True only for an explicit Yes; No is also the default button, so a caller goes on only when the
// user really agrees.
bool perguntaTributacaoitemnfe(QWidget* pai, const QString& titulo, const QString& texto)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, Button::No})
        == Button::Yes;
}

// The numeric code of a rule's code text: its first three characters, trimmed,
// without a dash, read as far as they are digits (0 when they are none).
int codigoDaRegra(const QString& cst)
{
    // "102-X" is cut to "102" and gives 102; "00 - X" is cut to "00 " and gives 0, the same result
    // as a text with no digits.
    QString t = cst.left(3).trimmed();
    t.remove(QLatin1Char('-'));
    t = t.trimmed();
    int n = 0;
    for (QChar c : t) {
        // isDigit() also accepts digits of other scripts, so the second test keeps the reading to
        // plain 0 to 9.
        if (!c.isDigit() || c.unicode() > 0x7f)
            break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// The same reading in SQL, for the regime filters.
QString codigoSql(const QString& coluna)
{
    // The column name is pasted into the statement because a bound value cannot stand for a
    // column, so callers must pass fixed names, never typed text.
    return QStringLiteral("CAST(TRIM(REPLACE(TRIM(LEFT(%1, 3)), '-', '')) AS SIGNED)").arg(coluna);
}

// Splits the rules by code at 90: Simples keeps codes above it (101, 500), the normal regime keeps
// 90 and below (00, 60). A regime that is neither gives an empty filter, so the query then returns
// rules of both kinds.
QString filtroRegime(const QString& regime, const QString& coluna)
{
    if (regime == QLatin1String(taxation::REGIME_SIMPLES))
        return QStringLiteral(" AND ") + codigoSql(coluna) + QStringLiteral(" > 90");
    if (regime == QLatin1String(taxation::REGIME_NORMAL_CODIGO))
        return QStringLiteral(" AND ") + codigoSql(coluna) + QStringLiteral(" <= 90");
    return {};
}

} // namespace

// The product's ICMS rules; with a name, only that rule, the regime filter then
// on the rule's own code.
core::Registros FrmNotaFiscalEletronica::consultaIcmsProduto(const QString& produto, const QString& regime,
                                                              const QString* nome)
{
    QString sql = QStringLiteral("SELECT * FROM PRODUTOS P INNER JOIN PRODUTOS_TRIBUTACAO PT ON P.PROD_CODIGO = "
                                 "PT.COD_PROD INNER JOIN TRIBUTACAO T ON PT.PRODTRIB_TRIB = T.TRIB_DESCRICAO "
                                 "WHERE T.TRIB_TIPO_CST = 'ICMS' AND P.PROD_CODIGO = ?");
    // Values are bound by position: the product first, then the name if there is one. The regime
    // filter adds no placeholder, so it can go last without touching this list.
    QVariantList valores {produto};
    if (nome) {
        sql += QStringLiteral(" AND T.TRIB_DESCRICAO = ?");
        valores << *nome;
    }
    sql += filtroRegime(regime, nome ? QStringLiteral("T.TRIB_CST") : QStringLiteral("PT.PRODTRIB_CST"));
    return core::CONEXAO_GERAL().consulta(sql, valores);
}

// Chooses the ICMS rule in passes: read the product's rules, narrow them to those fit for this
// recipient, ask if several remain, then check the rule against the issuer's regime. On success
// escolhida holds the joined product and rule row and the result is true. On false a message was
// shown or the rule list had already been edited once, and escolhida is left as it came.
bool FrmNotaFiscalEletronica::EscolheTributacaoIcmsProduto(const QString& produto, const QString& regimeEmitente,
                                                           core::Registros& escolhida)
{
    const QString codigo = TXTPRODCOD->text();
    const QString cancelado = QStringLiteral("Processo cancelado.");
    bool editada = false;
    // The rule list is edited once per choice; a second request fails silently.
    auto editaLista = [&] {
        if (editada)
            return false;
        editada = true;
        taxation::EditaTributacoesProduto(this, produto);
        return true;
    };

    // These readings are taken once, before the loop, so editing the rule list cannot change the
    // recipient or the place of operation halfway through a choice.
    const bool pessoaFisica = lblTipoDocumento->text() == QStringLiteral("CPF");
    const QString ufDestinatario = lblUF->text().toUpper();
    const bool interestadual = cmbUF->currentText().toUpper() != ufDestinatario;
    const QString regimeDestinatario = LBLREGIME->text();
    const QString soUma = QStringLiteral("Esse produto tem apenas uma tributação cadastrada e a condição de uso "
                                         "dessa tributação não permite sua utilização, verifique.");

    // Each new pass follows a successful editaLista(), which succeeds once, so there are at most
    // two passes. The query is repeated because the edit may have changed the rules.
    for (;;) {
        core::Registros regras = consultaIcmsProduto(codigo, regimeEmitente, nullptr);
        if (regras.quantidade() == 0) {
            if (!perguntaTributacaoitemnfe(this, QStringLiteral("Atenação"),
                          QStringLiteral("Esse produto não tem nenhuma tributação cadastrada, deseja verificar ?"))) {
                erroTributacaoitemnfe(this, cancelado);
                return false;
            }
            if (!editaLista())
                return false;
            continue;
        }

        core::Registros regra;
        // With a single rule there is nothing to choose, so a misfit is reported with both the
        // rule's condition and the one the note needs. A blank condition fits every note and skips
        // the check.
        if (regras.quantidade() == 1) {
            const taxation::Tributacao t = taxation::LeTributacao(regras);
            const QString condicao = t.TRIB_CONDICAO_USO.trimmed().toUpper();
            if (!condicao.isEmpty()) {
                // The first match decides: an individual (CPF) comes before an interstate
                // operation, and that before the recipient's regime. With none of them known,
                // exigida stays empty and the condition is not checked.
                QString exigida;
                if (pessoaFisica)
                    exigida = QLatin1String(taxation::PESSOA_FISICA);
                else if (interestadual)
                    exigida = QLatin1String(taxation::INTERESTADUAL);
                else if (regimeDestinatario == QStringLiteral("SIMPLES NACIONAL"))
                    exigida = QLatin1String(taxation::SIMPLES_NACIONAL);
                else if (!regimeDestinatario.isEmpty())
                    exigida = QLatin1String(taxation::REGIME_NORMAL);
                // An interstate rule may be tied to one state. With "SP" on the rule and a
                // recipient in "RJ" it is refused even though the condition itself matches; a
                // blank state accepts any recipient.
                const QString ufRegra = t.TRIB_CONDICAO_USO_UF.trimmed().toUpper();
                QString mensagem;
                if (exigida == QLatin1String(taxation::INTERESTADUAL) && condicao == exigida && !ufRegra.isEmpty()
                    && ufRegra != ufDestinatario)
                    mensagem = soUma + QStringLiteral("\nCondição de uso atual: INTERESTADUAL(") + ufRegra
                        + QStringLiteral(")\nTipo de nota: INTERESTADUAL(") + ufDestinatario + QLatin1Char(')');
                else if (!exigida.isEmpty() && condicao != exigida)
                    mensagem = soUma + QStringLiteral("\nCondição de uso atual: ") + condicao
                        + QStringLiteral("\nTipo de nota: ") + exigida;
                if (!mensagem.isEmpty()) {
                    erroTributacaoitemnfe(this, mensagem);
                    if (!editaLista())
                        return false;
                    continue;
                }
            }
            regra = regras;
        } else {
            // With several rules, those that do not fit are left out quietly, and a message
            // appears only when none remains.
            QStringList candidatos;
            for (int i = 0; i < regras.quantidade(); ++i) {
                // LeTributacao reads the current row, so the set must be moved to row i first.
                regras.posiciona(i);
                const taxation::Tributacao t = taxation::LeTributacao(regras);
                const QString c = t.TRIB_CONDICAO_USO.trimmed().toUpper();
                // A rule without a condition of use is a candidate for every recipient; the
                // branches below can only add to that.
                bool serve = c.isEmpty();
                // An individual in another state may take a rule for individuals or an interstate
                // one, so both kinds can reach the picker.
                if (pessoaFisica)
                    serve = serve || c == QLatin1String(taxation::PESSOA_FISICA)
                        || (interestadual && c == QLatin1String(taxation::INTERESTADUAL));
                else if (interestadual)
                    serve = serve || c == QLatin1String(taxation::INTERESTADUAL);
                else if (regimeDestinatario == QStringLiteral("SIMPLES NACIONAL"))
                    serve = serve || c == QLatin1String(taxation::SIMPLES_NACIONAL);
                else
                    serve = serve || c == QLatin1String(taxation::REGIME_NORMAL);
                // Names are kept once, since the same rule can come back on more than one joined
                // row and would otherwise make a single candidate look like a choice.
                if (serve && !candidatos.contains(t.TRIB_DESCRICAO))
                    candidatos << t.TRIB_DESCRICAO;
            }
            if (candidatos.isEmpty()) {
                erroTributacaoitemnfe(this, QStringLiteral("Nenhuma das tributações cadastradas para esse produto tem as condições de "
                                          "uso corretas, verifique."));
                if (!editaLista())
                    return false;
                continue;
            }
            // A lone candidate is taken without asking; the picker opens only from two upwards.
            QString nome = candidatos.first();
            if (candidatos.size() > 1) {
                const std::optional<taxation::ParCstTributacao> escolha =
                    taxation::SelecionaTributacaoIcms(this, produto, candidatos);
                // The answer is already held in escolha, so the shared choice is cleared whether
                // or not the user picked something, and no later choice finds it there.
                taxation::TRIBUTACAO_ESCOLHIDA().reset();
                if (!escolha || escolha->tributacao.isEmpty()) {
                    erroTributacaoitemnfe(this, QStringLiteral("Nenhuma tributação selecionada, processo cancelado."));
                    return false;
                }
                nome = escolha->tributacao;
            }
            // The loop left regras on its last row, so the chosen rule is read again by name. This
            // query filters on the rule's own code instead of the product link's, so it can come
            // back empty for a name that was in the list.
            regra = consultaIcmsProduto(codigo, regimeEmitente, &nome);
            if (regra.eof()) {
                erroTributacaoitemnfe(this, QStringLiteral("Tributação não localizada."));
                return false;
            }
        }

        const taxation::Tributacao t = taxation::LeTributacao(regra);
        // The list was filtered on PRODTRIB_CST, while this check reads TRIB_CST, and the two can
        // differ. Simples needs a code of 100 or more and the normal regime one of 90 or less, so
        // a rule coded 60 stops a Simples issuer here.
        const int codigoIcms = codigoDaRegra(t.TRIB_CST);
        QString aviso;
        if (regimeEmitente == QLatin1String(taxation::REGIME_SIMPLES) && codigoIcms < 100)
            aviso = QStringLiteral("Esse produto tem uma tributação do Regime Normal, impossivel utilizar essa "
                                   "tributação para o emitente selecionado, deseja verificar ?");
        else if (regimeEmitente == QLatin1String(taxation::REGIME_NORMAL_CODIGO) && codigoIcms > 90)
            aviso = QStringLiteral("Esse produto tem uma tributação do Regime Simples Nacional, impossivel utilizar "
                                   "essa tributação para o emitente selecionado, deseja verificar ?");
        if (!aviso.isEmpty()) {
            // Refusing to look at the rules cancels the choice; accepting opens the editor and
            // starts the next pass, provided the list has not been edited yet.
            if (!perguntaTributacaoitemnfe(this, ATENCAO_TRIBUTACAOITEMNFE, aviso)) {
                erroTributacaoitemnfe(this, cancelado);
                return false;
            }
            if (!editaLista())
                return false;
            continue;
        }
        // The picker puts the rule used last first: it compares it with the rule names.
        ULT_TRIB_UTILIZADA() = t.TRIB_DESCRICAO;
        escolhida = regra;
        return true;
    }
}

// Chooses the PIS or COFINS rule in at most two passes: the first lists the rules for the
// direction and regime, and if several fit, the picker's answer narrows the second. Unlike the
// ICMS choice it never opens the rule list for editing, so an empty result ends it with a message.
bool FrmNotaFiscalEletronica::EscolheTributacaoPisCofins(const QString& produto, const QString& tipoImposto,
                                                         const QString& regimeEmitente, core::Registros& escolhida)
{
    taxation::TRIBUTACAO_ESCOLHIDA().reset();
    // Any tax name other than PIS, in whatever case, is handled as COFINS.
    const bool pis = tipoImposto.compare(QLatin1String(taxation::PIS), Qt::CaseInsensitive) == 0;
    const QString tipo = pis ? QStringLiteral("PIS") : QStringLiteral("COFINS");
    // The direction is the part before the first dash, so "1 - X" gives "1", an exit, and "0 - X"
    // gives "0", an entry. Any other text leaves the query without a direction filter and the
    // label without a suffix.
    const QString direcao = cmbTipoDucumento->currentText().section(QLatin1Char('-'), 0, 0).trimmed();
    QString rotulo = tipo;
    if (direcao == QStringLiteral("1"))
        rotulo += QStringLiteral("(saida)");
    else if (direcao == QStringLiteral("0"))
        rotulo += QStringLiteral("(entrada)");

    std::optional<taxation::ParCstTributacao> pendente;
    for (;;) {
        QString sql = QStringLiteral("SELECT PT.*, T.* FROM PRODUTOS P INNER JOIN PRODUTOS_TRIBUTACAO PT ON "
                                     "P.PROD_CODIGO = PT.COD_PROD INNER JOIN TRIBUTACAO T ON PT.PRODTRIB_TRIB = "
                                     "T.TRIB_DESCRICAO WHERE T.TRIB_TIPO_CST = ?");
        // Values are appended in the same order as their placeholders: tax, picked pair,
        // direction, product. A new condition must add its text and its value at the same point.
        QVariantList valores {tipo};
        // Remembered before pendente is cleared below, because the row count check needs to know
        // that this pass already carries the user's pick.
        const bool narrowed = pendente.has_value();
        if (pendente) {
            sql += QStringLiteral(" AND PT.PRODTRIB_CST = ? AND PT.PRODTRIB_TRIB = ?");
            valores << pendente->cst << pendente->tributacao;
            pendente.reset();
        }
        if (direcao == QStringLiteral("1")) {
            sql += QStringLiteral(" AND PT.PRODTRIB_TIPO = ? AND T.TRIB_TIPO = 'SAIDA'");
            valores << tipo + QStringLiteral(" SAIDA");
        } else if (direcao == QStringLiteral("0")) {
            sql += QStringLiteral(" AND PT.PRODTRIB_TIPO = ? AND T.TRIB_TIPO = 'ENTRADA'");
            valores << tipo + QStringLiteral(" ENTRADA");
        }
        // The regime test is made on the rule's regime column, with fixed text and no bound value;
        // a regime that is neither of the two adds no condition.
        if (regimeEmitente == QLatin1String(taxation::REGIME_NORMAL_CODIGO))
            sql += QStringLiteral(" AND T.TRIB_REGIME_PIS_COFINS = '3'");
        else if (regimeEmitente == QLatin1String(taxation::REGIME_SIMPLES))
            sql += QStringLiteral(" AND T.TRIB_REGIME_PIS_COFINS = '1'");
        sql += QStringLiteral(" AND P.PROD_CODIGO = ?");
        valores << produto;
        core::Registros r = core::CONEXAO_GERAL().consulta(sql, valores);
        // This also ends a second pass whose picked pair is no longer found.
        if (r.quantidade() == 0) {
            erroTributacaoitemnfe(this, QStringLiteral("Esse produto não tem nenhuma tributação ") + rotulo
                     + QStringLiteral(" para o regime ")
                     + (regimeEmitente == QLatin1String(taxation::REGIME_NORMAL_CODIGO) ? QStringLiteral("NORMAL")
                                                                                       : QStringLiteral("SIMPLES NACIONAL"))
                     + QStringLiteral(" cadastrada, verifique."));
            return false;
        }
        // A chosen entry listed twice is one entry: the first row stands for it.
        if (r.quantidade() <= 1 || narrowed) {
            escolhida = r;
            return true;
        }
        // The picker gets code and rule name together, and both come back as conditions in the
        // next query, so rules sharing a code stay apart.
        QList<taxation::ParCstTributacao> linhas;
        for (int i = 0; i < r.quantidade(); ++i) {
            r.posiciona(i);
            linhas << taxation::ParCstTributacao {r.texto(QStringLiteral("PRODTRIB_CST")),
                                                  r.texto(QStringLiteral("PRODTRIB_TRIB"))};
        }
        // The answer is kept outside the loop body so that the next pass can read it; an empty one
        // means the user picked nothing.
        pendente = taxation::SelecionaTributacaoPisCofins(this, pis, produto, linhas);
        taxation::TRIBUTACAO_ESCOLHIDA().reset();
        if (!pendente) {
            erroTributacaoitemnfe(this, QStringLiteral("Nenhuma tributação ") + rotulo + QStringLiteral(" selecionada, processo cancelado."));
            return false;
        }
    }
}

// Finds the ISSQN rule through the reference text stored on the product, without asking the user.
// The code taken from the reference narrows the query, and the whole reference then decides the
// row. An unknown product, an empty code and a reference that matches no rule all end in the same
// message.
bool FrmNotaFiscalEletronica::EscolheTributacaoIssqnProduto(const QString& produto, core::Registros& escolhida)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const core::Registros p = cx.consulta(
        QStringLiteral("SELECT PROD_TRIB_ISSQN FROM PRODUTOS WHERE PROD_CODIGO = ? LIMIT 1"), {produto});
    const QString referencia = p.eof() ? QString() : p.texto(QStringLiteral("PROD_TRIB_ISSQN"));
    const QString codigo = taxation::CodigoDaReferencia(referencia);
    if (!codigo.isEmpty()) {
        core::Registros regras =
            cx.consulta(QStringLiteral("SELECT * FROM TRIBUTACAO WHERE TRIB_TIPO_CST = 'ISSQN' AND TRIB_CODIGO = ?"),
                        {codigo});
        // The code alone does not settle it: every row with that code is rebuilt into its
        // reference and compared, ignoring case, with the product's text. The first match wins.
        for (; !regras.eof(); regras.proximo()) {
            const taxation::Tributacao t = taxation::LeTributacao(regras);
            if (taxation::ReferenciaTributacao(t).compare(referencia, Qt::CaseInsensitive) != 0)
                continue;
            // The result is a new one-row set with just these four columns, not the rule row
            // itself, so a caller asking for another TRIB_ column will not find it here.
            escolhida = core::Registros(
                {QStringLiteral("PROD_TRIB_ISSQN"), QStringLiteral("TRIB_CST"),
                 QStringLiteral("TRIB_TIPO_ALIQUOTA_PIS_COFINS"), QStringLiteral("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS")},
                {{referencia, regras.campo(QStringLiteral("TRIB_CST")),
                  regras.campo(QStringLiteral("TRIB_TIPO_ALIQUOTA_PIS_COFINS")),
                  regras.campo(QStringLiteral("TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS"))}});
            return true;
        }
    }
    erroTributacaoitemnfe(this, QStringLiteral("Tributação ISSQN não preenchida, verifique."));
    return false;
}

} // namespace nfe::entry

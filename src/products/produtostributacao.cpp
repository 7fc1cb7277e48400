/*
 * Reads and writes PRODUTOS_TRIBUTACAO, which keeps two sorts of row for a product: company rows,
 * holding the tax figures per COD_EMP, and rule rows, holding a kind, a CST and a name. A row is a
 * company row when PRODTRIB_TIPO and PRODTRIB_TRIB are both blank, and the reads, counts, updates
 * and deletes here carry that test or its opposite so that one sort never touches the other.
 * Saving a company row builds its statements first, then opens a transaction, takes a named lock
 * and chooses between update and insert. Saving rules prepares the rows first, then deletes and
 * inserts in one transaction.
 */
#include "produtostributacao.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/gravavel.h"
#include "core/inserevarios.h"
#include "core/registros.h"

#include <QObject>

#include <array>

namespace products {
namespace {

const QString& TABELA()
{
    static const QString t = QString::fromLatin1(TABELA_PRODUTOS_TRIBUTACAO);
    return t;
}

using Numero = core::Decimal TributacaoEmpresa::*;
// The members stand in the same order as the names in ColunasNumericasEmpresa, since reading and
// writing pair the two lists by index. A new column must go into both at the same position; a swap
// would still compile and put values in the wrong columns.
const std::array<Numero, 13>& numeros()
{
    static const std::array<Numero, 13> n {
        &TributacaoEmpresa::PROD_ALIQUOTA_APLICAVEL, &TributacaoEmpresa::PROD_CREDITO_ICMS,
        &TributacaoEmpresa::PROD_REDUCAO_BC_ICMS,    &TributacaoEmpresa::PROD_ALIQUOTA_ICMS,
        &TributacaoEmpresa::PROD_BC_ICMS,            &TributacaoEmpresa::PROD_VALOR_ICMS,
        &TributacaoEmpresa::PROD_BC_ICMS_ST_RETIDO,  &TributacaoEmpresa::PROD_ICMS_ST_RETIDO,
        &TributacaoEmpresa::PROD_REDUCAO_BC_ICMS_ST, &TributacaoEmpresa::PROD_MARGEM_VALOR_ADIC,
        &TributacaoEmpresa::PROD_ALIQUOTA_ICMS_ST,   &TributacaoEmpresa::PROD_BC_ICMS_ST,
        &TributacaoEmpresa::PROD_VALOR_ICMS_ST,
    };
    return n;
}

using Texto = QString TributacaoEmpresa::*;
// Every text column of a company row, with its member.
const std::array<std::pair<const char*, Texto>, 9>& textos()
{
    // LeTributacaoEmpresa and adicionaValores both walk this table, so an entry added here is read
    // and written alike.
    static const std::array<std::pair<const char*, Texto>, 9> t {{
        {"COD_PROD", &TributacaoEmpresa::COD_PROD},
        {"COD_EMP", &TributacaoEmpresa::COD_EMP},
        {"PROD_CFOP", &TributacaoEmpresa::PROD_CFOP},
        {"PROD_CFOPFORA", &TributacaoEmpresa::PROD_CFOPFORA},
        {"PROD_REGIME", &TributacaoEmpresa::PROD_REGIME},
        {"PROD_CST", &TributacaoEmpresa::PROD_CST},
        {"PROD_MOTIVO", &TributacaoEmpresa::PROD_MOTIVO},
        {"PROD_MODALIDADE_ICMS", &TributacaoEmpresa::PROD_MODALIDADE_ICMS},
        {"PROD_MODALIDADE_ICMS_ST", &TributacaoEmpresa::PROD_MODALIDADE_ICMS_ST},
    }};
    return t;
}

// A column the query did not bring reads as empty text, so a result with fewer columns can still
// fill a company row.
QString texto(const core::Registros& r, const QString& coluna)
{
    return r.indiceColuna(coluna) < 0 ? QString() : r.texto(coluna);
}

// The values of a company row as the statement builder takes them (quotes
// dropped, widths checked when the statement is built).
void adicionaValores(core::Construtor& c, const TributacaoEmpresa& t)
{
    for (const auto& [coluna, membro] : textos())
        c.adicionaCampoValor(QString::fromLatin1(coluna), t.*membro);
    const QStringList& colunas = ColunasNumericasEmpresa();
    // Figures go out with three decimals, so 18 is written as 18.000. The PRODTRIB columns are not
    // among the values: an update leaves them alone and an insert gives them their defaults.
    for (int i = 0; i < colunas.size(); ++i)
        c.adicionaCampoValor(colunas[i], (t.*numeros()[size_t(i)]).paraSql(3));
}

void executa(core::Conexao& cx, const core::Instrucao& i)
{
    // The builder can return an empty statement, which is skipped.
    if (!i.vazia())
        cx.executa(i.sql, i.valores);
}

// The rows of rule entries to insert: quotes dropped, widths checked, and
// entries without kind and name left out.
QList<QVariantList> linhasDeRegra(const QString& codProd, const QList<RegraProduto>& regras,
                                  const std::optional<QString>& tipoForcado)
{
    // Quotes are dropped before the width check, so the text that is measured is the one that is
    // stored.
    const QString codigo = core::semAspas(codProd);
    core::VerificaValorGravavel(TABELA(), QStringLiteral("COD_PROD"), codigo);
    core::VerificaValorGravavel(TABELA(), QStringLiteral("PRODTRIB_COD"), codigo);
    QList<QVariantList> linhas;
    for (const RegraProduto& r : regras) {
        // A forced kind replaces the one in each entry. When it is not blank, an entry with a
        // blank name is kept too, because the kind alone makes it a rule row.
        const QString tipo = core::semAspas(tipoForcado.value_or(r.PRODTRIB_TIPO));
        const QString cst = core::semAspas(r.PRODTRIB_CST);
        const QString trib = core::semAspas(r.PRODTRIB_TRIB);
        // Stored with both fields blank, the entry would count as a company row and be picked up
        // by those queries.
        if (!EhLinhaDeRegra(tipo, trib))
            continue;
        core::VerificaValorGravavel(TABELA(), QStringLiteral("PRODTRIB_TIPO"), tipo);
        core::VerificaValorGravavel(TABELA(), QStringLiteral("PRODTRIB_CST"), cst);
        core::VerificaValorGravavel(TABELA(), QStringLiteral("PRODTRIB_TRIB"), trib);
        // The order must match the column list in insereRegras; the product code fills both
        // COD_PROD and PRODTRIB_COD.
        linhas << QVariantList {codigo, codigo, tipo, cst, trib};
    }
    return linhas;
}

void insereRegras(core::Conexao& cx, const QList<QVariantList>& linhas)
{
    // An empty list is a valid request: the callers that delete first then simply leave the
    // product without those rules.
    if (linhas.isEmpty())
        return;
    core::InsereVarios(cx, TABELA(), {"COD_PROD", "PRODTRIB_COD", "PRODTRIB_TIPO", "PRODTRIB_CST", "PRODTRIB_TRIB"},
                       linhas);
}

// The extra condition is appended after the COD_PROD placeholder, so valores must hold the product
// code first and then the values of condicao. Fields are read by position, which ties the SELECT
// order to the member order of RegraProduto. No ORDER BY is given, so callers cannot count on a
// particular order.
QList<RegraProduto> leRegras(core::Conexao& cx, const QString& condicao, const QVariantList& valores)
{
    core::Registros r = cx.consulta(QStringLiteral("SELECT PRODTRIB_TIPO, PRODTRIB_CST, PRODTRIB_TRIB FROM "
                                                   "PRODUTOS_TRIBUTACAO WHERE COD_PROD = ? AND ")
                                        + CondicaoLinhaRegra() + condicao,
                                    valores);
    QList<RegraProduto> regras;
    for (; !r.eof(); r.proximo())
        regras << RegraProduto {r.texto(0), r.texto(1), r.texto(2)};
    return regras;
}

const QString& condicaoTipo()
{
    // Starts with its own AND and brings one placeholder. A NULL kind compares as empty text.
    static const QString c = QStringLiteral(" AND COALESCE(PRODTRIB_TIPO, '') = ?");
    return c;
}

} // namespace

const QStringList& TiposRegraProduto()
{
    static const QStringList t {QStringLiteral("ICMS SAIDA"), QStringLiteral("PIS SAIDA"),
                                QStringLiteral("PIS ENTRADA"), QStringLiteral("COFINS SAIDA"),
                                QStringLiteral("COFINS ENTRADA")};
    return t;
}

bool EhLinhaDeRegra(const QString& prodtribTipo, const QString& prodtribTrib)
{
    // The same test as CondicaoLinhaRegra, made on values in memory; the two must change together.
    return !prodtribTipo.trimmed().isEmpty() || !prodtribTrib.trimmed().isEmpty();
}

QString CondicaoLinhaEmpresa()
{
    // COALESCE makes NULL count as blank, and TRIM does the same for a field of spaces.
    return QStringLiteral("(TRIM(COALESCE(PRODTRIB_TIPO, '')) = '' AND TRIM(COALESCE(PRODTRIB_TRIB, '')) = '')");
}

QString CondicaoLinhaRegra()
{
    // The exact opposite of CondicaoLinhaEmpresa. The parentheses are essential: AND binds tighter
    // than OR, so without them a query for one product would also match named rules of other
    // products, and the deletes below would remove them.
    return QStringLiteral("(TRIM(COALESCE(PRODTRIB_TIPO, '')) <> '' OR TRIM(COALESCE(PRODTRIB_TRIB, '')) <> '')");
}

const QStringList& ColunasNumericasEmpresa()
{
    static const QStringList c {
        QStringLiteral("PROD_ALIQUOTA_APLICAVEL"), QStringLiteral("PROD_CREDITO_ICMS"),
        QStringLiteral("PROD_REDUCAO_BC_ICMS"),    QStringLiteral("PROD_ALIQUOTA_ICMS"),
        QStringLiteral("PROD_BC_ICMS"),            QStringLiteral("PROD_VALOR_ICMS"),
        QStringLiteral("PROD_BC_ICMS_ST_RETIDO"),  QStringLiteral("PROD_ICMS_ST_RETIDO"),
        QStringLiteral("PROD_REDUCAO_BC_ICMS_ST"), QStringLiteral("PROD_MARGEM_VALOR_ADIC"),
        QStringLiteral("PROD_ALIQUOTA_ICMS_ST"),   QStringLiteral("PROD_BC_ICMS_ST"),
        QStringLiteral("PROD_VALOR_ICMS_ST"),
    };
    return c;
}

// An index outside 0 to 12 throws std::out_of_range; a negative one becomes a huge size_t and
// throws as well.
core::Decimal& NumeroDaEmpresa(TributacaoEmpresa& t, int indice) { return t.*numeros().at(size_t(indice)); }

const core::Decimal& NumeroDaEmpresa(const TributacaoEmpresa& t, int indice)
{
    return t.*numeros().at(size_t(indice));
}

// These three columns are also in textos(), which does the actual reading and writing.
const QStringList& ColunasTextoEmpresa()
{
    static const QStringList c {QStringLiteral("PROD_MOTIVO"), QStringLiteral("PROD_MODALIDADE_ICMS"),
                                QStringLiteral("PROD_MODALIDADE_ICMS_ST")};
    return c;
}

TributacaoEmpresa LeTributacaoEmpresa(const core::Registros& r)
{
    TributacaoEmpresa t;
    for (const auto& [coluna, membro] : textos())
        t.*membro = texto(r, QString::fromLatin1(coluna));
    const QStringList& colunas = ColunasNumericasEmpresa();
    for (int i = 0; i < colunas.size(); ++i) {
        const int indice = r.indiceColuna(colunas[i]);
        // A missing column and a value that gives no number both become 0, so a loaded row does
        // not tell them from a stored zero.
        t.*numeros()[size_t(i)] =
            indice < 0 ? core::Decimal(0) : core::NumeroDoValor(r.campo(indice)).value_or(core::Decimal(0));
    }
    return t;
}

std::optional<TributacaoEmpresa> TributacaoEmpresaDoProduto(core::Conexao& cx, const QString& codProd,
                                                            const QString& codEmp, bool comProduto)
{
    // The join links the product by its code alone and serves as an existence test: no row comes
    // back when PRODUTOS lacks the product. Its placeholder comes first in the text, so the
    // product code is bound twice in that form.
    const QString sql = comProduto
        ? QStringLiteral("SELECT T.* FROM PRODUTOS_TRIBUTACAO T INNER JOIN PRODUTOS P ON P.PROD_CODIGO = ? "
                         "WHERE T.COD_PROD = ? AND COALESCE(T.COD_EMP, '') = ? AND ")
        : QStringLiteral("SELECT T.* FROM PRODUTOS_TRIBUTACAO T WHERE T.COD_PROD = ? AND COALESCE(T.COD_EMP, '') = ? "
                         "AND ");
    QVariantList valores;
    if (comProduto)
        valores << codProd;
    valores << codProd << codEmp;
    QString condicao = CondicaoLinhaEmpresa();
    // The shared condition names bare columns; they get the alias T to match the rest of this
    // query.
    condicao.replace(QStringLiteral("PRODTRIB_"), QStringLiteral("T.PRODTRIB_"));
    const core::Registros r = cx.consulta(sql + condicao + QStringLiteral(" LIMIT 1"), valores);
    if (r.eof())
        return std::nullopt;
    return LeTributacaoEmpresa(r);
}

std::optional<TributacaoEmpresa> TributacaoEmpresaOuGeral(core::Conexao& cx, const QString& codProd,
                                                          const QString& codEmp)
{
    // The company's own row wins, and the row without a company is the fallback. An empty company
    // code goes straight to the fallback, which saves running the same query twice.
    if (!codEmp.isEmpty())
        if (auto t = TributacaoEmpresaDoProduto(cx, codProd, codEmp))
            return t;
    return TributacaoEmpresaDoProduto(cx, codProd, QString());
}

QList<TributacaoEmpresa> TributacoesEmpresaDoProduto(core::Conexao& cx, const QString& codProd)
{
    // Brings the rows of all companies together with the one that has no company.
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT * FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = ? AND ") + CondicaoLinhaEmpresa(),
        {codProd});
    QList<TributacaoEmpresa> linhas;
    for (; !r.eof(); r.proximo())
        linhas << LeTributacaoEmpresa(r);
    return linhas;
}

int ContaTributacoesEmpresa(core::Conexao& cx, const QString& codProd, const QString& codEmp)
{
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = ? AND COALESCE(COD_EMP, '') = ? AND ")
            + CondicaoLinhaEmpresa(),
        {codProd, codEmp});
    return r.eof() ? 0 : int(r.campo(0).toLongLong());
}

void TravaTributacaoEmpresa(core::Conexao& cx, const QString& codProd, const QString& codEmp)
{
    // The key marks a lock already held in this transaction, so a second call neither takes it
    // again nor queues a second release. The separator keeps product "1" with firm "23" apart from
    // product "12" with firm "3", and upper case matches the UPPER in the lock name.
    const QString chave = QStringLiteral("trava-tributacao-empresa:") + codProd.toUpper() + QChar(1) + codEmp.toUpper();
    if (cx.pendenteAoFimDaTransacao(chave))
        return;
    // One name per database, product and firm, within the server's 64 characters.
    static const QString nome =
        QStringLiteral("CONCAT('kv_prodtrib_', SHA1(CONCAT_WS(CHAR(1), DATABASE(), UPPER(?), UPPER(?))))");
    // GET_LOCK waits up to 30 seconds and returns 1 when it got the lock, 0 on timeout and NULL on
    // an error; anything but 1 stops the save. The name is 12 characters of prefix plus 40 of
    // SHA1, 52 in all.
    const core::Registros r = cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, 30)").arg(nome), {codProd, codEmp});
    if (r.eof() || r.campo(0).isNull() || r.campo(0).toLongLong() != 1)
        throw core::ErroBanco(
            QObject::tr("Outro terminal está gravando a tributação do produto %1; tente de novo.").arg(codProd.trimmed()));
    // The release waits for the end of the transaction. Released sooner, the lock would let
    // another terminal count the rows before this one's insert is visible.
    cx.executaAoFimDaTransacao(chave, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(nome), {codProd, codEmp});
}

GravacaoEmpresa GravaTributacaoEmpresa(core::Conexao& cx, const TributacaoEmpresa& t)
{
    core::Construtor c;
    adicionaValores(c, t);
    // Checked before anything runs: a refused value leaves the table untouched.
    const QString where = QStringLiteral("COD_PROD = ? AND COALESCE(COD_EMP, '') = ? AND ") + CondicaoLinhaEmpresa();
    // The stored codes lose their quotes, so the search key must lose them too or the existing row
    // would not be found.
    const QVariantList chave {core::semAspas(t.COD_PROD), core::semAspas(t.COD_EMP)};
    const core::Instrucao update = c.montaUpdate(TABELA(), where, chave);
    const core::Instrucao insert = c.montaInsert(TABELA());

    // The transaction must be open before the lock is taken, because the release is tied to its
    // end. Without the lock, two terminals could both count zero rows and both insert one for the
    // same product and company.
    core::Transacao tx(cx);
    TravaTributacaoEmpresa(cx, chave[0].toString(), chave[1].toString());
    // A locking read sees what another workstation committed while this
    // transaction waited for the lock.
    const core::Registros r =
        cx.consulta(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS_TRIBUTACAO WHERE ") + where + QStringLiteral(" FOR UPDATE"),
                    chave);
    const bool existe = !r.eof() && r.campo(0).toLongLong() > 0;
    // Both statements carry the same values; the count made under the lock decides which one runs.
    executa(cx, existe ? update : insert);
    tx.commit();
    return existe ? GravacaoEmpresa::Alterada : GravacaoEmpresa::Inserida;
}

QList<RegraProduto> RegrasDoProduto(core::Conexao& cx, const QString& codProd)
{
    return leRegras(cx, QString(), {codProd});
}

QList<RegraProduto> RegrasDoProdutoDoTipo(core::Conexao& cx, const QString& codProd, const QString& tipo)
{
    return leRegras(cx, condicaoTipo(), {codProd, tipo});
}

void GravaRegrasProduto(core::Conexao& cx, const QString& codProd, const QList<RegraProduto>& regras)
{
    // The rows are prepared before the transaction, so a refused value throws while the old rules
    // are still in place.
    const QList<QVariantList> linhas = linhasDeRegra(codProd, regras, std::nullopt);
    core::Transacao tx(cx);
    // Only rule rows go, and the company rows of the product stay. Delete and insert share the
    // transaction, so the old rules are not lost without the new ones being stored.
    cx.executa(QStringLiteral("DELETE FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = ? AND ") + CondicaoLinhaRegra(),
               {core::semAspas(codProd)});
    insereRegras(cx, linhas);
    tx.commit();
}

void SubstituiRegrasDoTipo(core::Conexao& cx, const QString& codProd, const QString& tipo,
                           const QList<RegraProduto>& regras)
{
    // The given kind is forced on the new rows. Otherwise an entry carrying another kind would be
    // stored outside the group deleted below, and each repeat of the call would add it again.
    const QList<QVariantList> linhas = linhasDeRegra(codProd, regras, tipo);
    core::Transacao tx(cx);
    // For "PIS SAIDA" only the rules of that kind are deleted; those of "PIS ENTRADA" remain.
    cx.executa(QStringLiteral("DELETE FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = ? AND ") + CondicaoLinhaRegra()
                   + condicaoTipo(),
               {core::semAspas(codProd), core::semAspas(tipo)});
    insereRegras(cx, linhas);
    tx.commit();
}

void InsereRegrasProduto(core::Conexao& cx, const QString& codProd, const QList<RegraProduto>& regras)
{
    // Adds to the stored rules without deleting or comparing, so the caller must leave out those
    // the product already has.
    const QList<QVariantList> linhas = linhasDeRegra(codProd, regras, std::nullopt);
    core::Transacao tx(cx);
    insereRegras(cx, linhas);
    tx.commit();
}

} // namespace products

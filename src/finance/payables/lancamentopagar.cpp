/*
 * Writes a payable launch to CONTAS together with its group links, product lines and stock, in one
 * transaction. GravaLancamentoPagar first turns the typed texts into column values, then takes the
 * lock, settles the group and the codes, and writes the rows in an order where later steps rely on
 * earlier ones. CON_LOG ties the installments of a launch together: it holds the group code, and
 * both the marking of dropped installments and CodigosDoLancamentoPagar search by it.
 * LinhaDaParcelaPagar reads an installment before editing; its result goes into the launch's
 * carregadas, which the save uses to compare each stored row.
 */
#include "lancamentopagar.h"

#include "listaspagar.h"
#include "parcelaspagar.h"

#include "finance/receivables/estadoreceber.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/gravavel.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "core/trava.h"

#include <QMap>
#include <QSet>

namespace finance::payables {
namespace {

// Stored in CON_LOG before the group code, and searched for when a launch is saved again. If this
// text changed, launches already stored would no longer be recognised and would get a new group.
const QString PREFIXO_GRUPO_PAGAR = QStringLiteral("COD INTERMED - ");

// The columns every save writes, in this order; an update adds
// CON_REQUISICAO, an insert CON_ID.
const QStringList& colunasDaParcelaPagar()
{
    // The order matters beyond this list: GravaLancamentoPagar binds its values by position, both
    // in the UPDATE and in the insert. A column added or moved here needs the same change in the
    // values built there.
    static const QStringList c {
        QStringLiteral("CON_LOJA"),      QStringLiteral("CON_MES"),       QStringLiteral("CON_VENC"),
        QStringLiteral("CON_EMISS"),     QStringLiteral("CON_PAG"),       QStringLiteral("CON_DESC"),
        QStringLiteral("CON_VALOR"),     QStringLiteral("CON_CHQ"),       QStringLiteral("CON_DESCONTO"),
        QStringLiteral("CON_ACRESC"),    QStringLiteral("CON_NPARCELA"),  QStringLiteral("CON_PARCELA"),
        QStringLiteral("CON_OBS"),       QStringLiteral("CON_DOCUMENTO"), QStringLiteral("CON_VARPAC"),
        QStringLiteral("CON_DOCT"),      QStringLiteral("CON_FORMA_PAG"), QStringLiteral("CON_CREDOR"),
        QStringLiteral("CON_STATUS"),    QStringLiteral("CON_CCUSTO"),    QStringLiteral("CON_LOG")};
    return c;
}

// One installment to write: its code, whether it is stored, and its values in
// the order of colunasDaParcelaPagar.
struct LinhaParcelaPagar {
    // Either the code the launch carried or one newly chosen under the lock; it is filled in
    // before the row is written.
    QString codigo;
    // Stays false for a new code and also for a given code that CONTAS does not have; both are
    // inserted.
    bool existe = false;
    QVariantList valores;
};

// The check runs on the text after semAspas, so what is measured against the column is exactly
// what is written. campo is the field's label as the user knows it.
QString textoGravadoPagar(const QString& tabela, const QString& coluna, const QString& texto, const QString& campo)
{
    const QString limpo = core::semAspas(texto);
    core::VerificaValorGravavel(tabela, coluna, limpo, campo);
    return limpo;
}

// Refuses a text that is no date by throwing, so no row is written with an empty or half-read
// date.
QString dataSqlPagar(const QString& data)
{
    const std::optional<QDate> d = DataDigitadaPagar(data);
    if (!d)
        throw core::ErroValorRecusado(QStringLiteral("Data invalida, verifique: ") + data);
    return d->toString(QStringLiteral("yyyy-MM-dd"));
}

// The month as CON_MES holds it: 05/03/2024 gives "03/24". A text that is no date gives "", but
// the save passes the same text to dataSqlPagar next, which throws, so the blank month is not
// stored.
QString mesDaDataPagar(const QString& data)
{
    const std::optional<QDate> d = DataDigitadaPagar(data);
    return d ? d->toString(QStringLiteral("MM/yy")) : QString();
}

// Gives the value with two decimals for SQL and throws when the text is no number, rather than
// storing zero.
QString valorSqlPagar(const QString& valor)
{
    const std::optional<core::Decimal> v = core::Decimal::le(valor);
    if (!v)
        throw core::ErroValorRecusado(QStringLiteral("Valor invalido, verifique: ") + valor);
    return v->paraSql(2);
}

// Three gives "?,?,?". Zero gives an empty text, and IN () is not valid SQL, so callers must have
// at least one value.
QString marcadoresPagar(qsizetype n)
{
    QStringList m;
    m.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(u',');
}

// The stock of each product rises by the quantities of its new lines, in one
// statement for many products.
void somaEstoquePagar(core::Conexao& cx, const QMap<QString, core::Decimal>& quantidades)
{
    // Limits the size of one command: a full one binds 1500 values, three per product. With 1200
    // products the loop runs three commands, of 500, 500 and 200.
    constexpr int porComando = 500;
    auto it = quantidades.cbegin();
    while (it != quantidades.cend()) {
        QString casos;
        QVariantList valores, codigos;
        // The inner loop moves the same iterator as the outer one, so the next command starts at
        // the first product not yet handled.
        for (int n = 0; n < porComando && it != quantidades.cend(); ++n, ++it) {
            // The CASE placeholders come before those of the IN list, so code and quantity pairs
            // are gathered in valores and the codes alone in codigos, then joined in that order.
            casos += QStringLiteral(" WHEN ? THEN ?");
            valores << it.key() << it.value().paraSql(3);
            codigos << it.key();
        }
        // The WHERE is needed for more than speed: for a product outside the list the CASE gives
        // Null, and the sum would make its stock Null. COALESCE lets a product with no stock
        // recorded start from zero.
        cx.executa(QStringLiteral("UPDATE PRODUTOS SET PROD_ESTOQUE = COALESCE(PROD_ESTOQUE, 0) + CASE PROD_CODIGO")
                       + casos + QStringLiteral(" END WHERE PROD_CODIGO IN (") + marcadoresPagar(codigos.size())
                       + QStringLiteral(")"),
                   valores + codigos);
    }
}

} // namespace

const QStringList& ColunasGravadasPagar()
{
    // CON_REQUISICAO is included because the UPDATE writes it too. The row read for the edit check
    // and the columns written must stay the same set.
    static const QStringList c = colunasDaParcelaPagar() + QStringList {QStringLiteral("CON_REQUISICAO")};
    return c;
}

core::LinhaCarregada LinhaDaParcelaPagar(core::Conexao& cx, const QString& codigo)
{
    // The SELECT list and the names given to ValoresDaLinha come from the same list, which keeps
    // each value under its own column.
    const core::Registros r = cx.consulta(QStringLiteral("SELECT ") + ColunasGravadasPagar().join(u',')
                                              + QStringLiteral(" FROM CONTAS WHERE CON_ID = ?"),
                                          {codigo});
    if (r.eof())
        return {};
    return core::ValoresDaLinha(r, ColunasGravadasPagar());
}

QStringList CodigosDoLancamentoPagar(core::Conexao& cx, const QString& codigo)
{
    // Goes through the launch text instead of the code, so any installment of a launch finds its
    // companions. For a launch with installments 10, 11 and 12, asking with 11 gives all three.
    const core::Registros log = cx.consulta(QStringLiteral("SELECT CON_LOG FROM CONTAS WHERE CON_ID = ?"), {codigo});
    if (log.eof())
        return {};
    QStringList codigos;
    // There is no filter on CON_STATUS, so installments marked 'E' are listed too. CON_ID settles
    // the order between rows with the same installment number.
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT CON_ID FROM CONTAS WHERE CON_LOG = ? ORDER BY CON_PARCELA, CON_ID"),
             {log.campo(0)});
         !r.eof(); r.proximo())
        codigos << r.texto(0);
    return codigos;
}

// Example: "05/03/2024   14:07:09   EXCLUIDA". The save puts it in CON_OBS, replacing the note of
// the row it marks.
QString CarimboExclusaoPagar(const QDateTime& agora)
{
    return agora.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ")
        + agora.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("   EXCLUIDA");
}

GravacaoPagar GravaLancamentoPagar(core::Conexao& cx, const LancamentoPagar& l, const QDateTime& agora)
{
    const QString tabela = QStringLiteral("CONTAS");
    // What was typed, cleaned and checked before anything runs.
    const QString loja = textoGravadoPagar(tabela, QStringLiteral("CON_LOJA"),
                                           finance::receivables::EmpresaDoTexto(l.empresa), QStringLiteral("Empresa"));
    const QString descricao =
        textoGravadoPagar(tabela, QStringLiteral("CON_DESC"), l.descricao, QStringLiteral("Descrição"));
    const QString tipo =
        textoGravadoPagar(tabela, QStringLiteral("CON_DOCT"), l.tipoDocumento, QStringLiteral("Tipo do Documento"));
    const QString centro =
        textoGravadoPagar(tabela, QStringLiteral("CON_CCUSTO"), l.centroCusto, QStringLiteral("Cód.C.Custo"));
    const QString observacao =
        textoGravadoPagar(tabela, QStringLiteral("CON_OBS"), l.observacao, QStringLiteral("Observação"));
    // "007 - Name" gives "007", bound as the number 7; a code that does not read as a whole number
    // is bound as its text.
    const QString codigoCredor = CodigoDoItem(l.credor);
    const std::optional<qlonglong> credorNumero = core::InteiroDigitado(codigoCredor);
    const QVariant credor = credorNumero ? QVariant(*credorNumero) : QVariant(codigoCredor);
    const QString emissao = dataSqlPagar(l.emissao);
    const QString total = l.total.paraSql(2);
    // With a single installment the grid is ignored, and the due date, document, total and code
    // come from the launch itself.
    const bool pelaGrade = l.parcelas > 1;
    // Several installments need the grid's rows. With this check there is at least one installment
    // to write in either case, which the IN lists and the launch code below depend on.
    if (pelaGrade && l.grade.isEmpty())
        throw core::ErroValorRecusado(QStringLiteral("Parcelas não geradas, verifique"));
    if (!l.codigo.isEmpty() && !core::InteiroDigitado(l.codigo))
        throw core::ErroValorRecusado(QStringLiteral("Código invalido, verifique"));

    // The installments as the save writes them, codes aside.
    struct Dados {
        // Due date still as typed, converted only when the row is built; document and value
        // already in their stored form.
        QString vencimento, documento, valor;
        QString codigo;
    };
    QList<Dados> dados;
    if (pelaGrade) {
        for (const ParcelaPagar& p : l.grade)
            dados.append({p.vencimento,
                          textoGravadoPagar(tabela, QStringLiteral("CON_DOCUMENTO"), p.documento,
                                            QStringLiteral("Documento")),
                          valorSqlPagar(p.valor), p.codigo.trimmed()});
    } else {
        // The only installment carries the whole total, and the code box is its own code: empty
        // for a new launch.
        dados.append({l.vencimento,
                      textoGravadoPagar(tabela, QStringLiteral("CON_DOCUMENTO"), l.documento,
                                        QStringLiteral("Documento")),
                      total, l.codigo.trimmed()});
    }
    QList<QVariantList> itens;
    QMap<QString, core::Decimal> estoque;
    for (const ItemContaPagar& item : l.itens) {
        // For "12 - Arroz" the dash is at position 3, so the name starts at 5 and is "Arroz",
        // while CodigoDoItem gives "12". A description without a dash is taken whole as the code
        // and has an empty name.
        const qsizetype traco = item.descricao.indexOf(QLatin1String("- "));
        const QString produto = CodigoDoItem(item.descricao);
        const QString nome = traco < 0 ? QString() : item.descricao.mid(traco + 2).trimmed();
        // The last value is an empty place for prd_conta: the launch code is known only inside the
        // transaction.
        itens.append({item.item, produto, textoGravadoPagar(QStringLiteral("PRODUTOS_CONTA"),
                                                            QStringLiteral("prd_desc"), nome,
                                                            QStringLiteral("Descrição do produto")),
                      item.unitario, item.quantidade, item.total, QString()});
        // Stored lines were counted when first saved, so adding them again would raise the stock
        // at every edit. Two new lines of one product add up: 2 and 3 raise it by 5. A quantity
        // that is no number counts as zero.
        if (!item.gravado)
            estoque[produto] += core::Decimal::le(item.quantidade).value_or(core::Decimal());
    }

    GravacaoPagar feita;
    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            // The transaction may be repeated after a deadlock or a taken code, and the lambda
            // then runs from the top. Without this reset the codes of the failed attempt would
            // stay in the result and be linked again.
            feita = {};
            // Taken before any code is read: the group and installment codes are chosen from what
            // the tables hold, and another save must not choose from the same state.
            core::TravaAteFimDaTransacao(cx, QString::fromLatin1(TRAVA_CONTAS_PAGAR));
            const QString c = l.codigo.trimmed();
            // 1. The group.
            QString log;
            // The UPDATE always writes CON_REQUISICAO, so the stored value is read here to be
            // written back; it stays "" when the launch has no row.
            QVariant requisicao = QString();
            if (!c.isEmpty()) {
                const core::Registros r = cx.consulta(
                    QStringLiteral("SELECT CON_LOG, CON_REQUISICAO FROM CONTAS WHERE CON_ID = ?"), {c});
                if (!r.eof()) {
                    log = r.texto(0);
                    requisicao = r.texto(1);
                }
            }
            // "COD INTERMED - 15" gives group "15", which is kept. Its links are deleted because
            // step 3 inserts the whole set again.
            if (log.startsWith(PREFIXO_GRUPO_PAGAR)) {
                feita.grupo = log.mid(log.indexOf(QLatin1String("- ")) + 2).trimmed();
                cx.executa(QStringLiteral("DELETE FROM CONTAS_INTERMED WHERE COD_GRUPO = ?"), {feita.grupo});
            } else {
                // Used for a new launch and for a stored row whose CON_LOG has another form, such
                // as a monthly bill. That row gets the group text in CON_LOG when it is saved.
                feita.grupo = core::proximoCodigoEm(cx, QStringLiteral("COD_GRUPO"), QStringLiteral("CONTAS_INTERMED"),
                                                    true);
            }
            // The product lines are replaced, not compared: step 5 inserts the current ones.
            // Deleting them here leaves the stock as it is.
            if (!c.isEmpty())
                cx.executa(QStringLiteral("DELETE FROM PRODUTOS_CONTA WHERE PRD_CONTA = ?"), {c});
            // For a kept group this is the text its rows already have, which lets step 4 find the
            // installments that were dropped.
            const QString logNovo = PREFIXO_GRUPO_PAGAR + feita.grupo;

            // 2. The codes: the stored ones kept, the others new, above the highest.
            QStringList dadas;
            for (const Dados& d : dados)
                if (!d.codigo.isEmpty())
                    dadas << d.codigo;
            QSet<QString> existentes;
            if (!dadas.isEmpty())
                for (core::Registros r = cx.consulta(QStringLiteral("SELECT DISTINCT CON_ID FROM CONTAS WHERE CON_ID IN (")
                                                         + marcadoresPagar(dadas.size()) + QStringLiteral(")"),
                                                     QVariantList(dadas.cbegin(), dadas.cend()));
                     !r.eof(); r.proximo())
                    existentes.insert(r.texto(0));
            // Zero means not asked yet. The table is asked once and further codes are counted
            // here, since new rows go in only at step 3 and a second query would give the same
            // code. If the next code is 121, two new installments get 121 and 122.
            qlonglong proximo = 0;
            QList<LinhaParcelaPagar> linhas;
            for (int i = 0; i < dados.size(); ++i) {
                const Dados& d = dados[i];
                LinhaParcelaPagar p;
                p.codigo = d.codigo;
                if (p.codigo.isEmpty()) {
                    if (proximo == 0)
                        proximo = core::proximoCodigoEm(cx, QStringLiteral("CON_ID"), tabela, true).toLongLong();
                    p.codigo = QString::number(proximo++);
                } else {
                    p.existe = existentes.contains(p.codigo);
                }
                // Follows colunasDaParcelaPagar position by position. CON_VALOR holds the launch's
                // total on every installment and CON_VARPAC the installment's own value: 300.00 in
                // three gives 300.00 and 100.00 on each. CON_PARCELA numbers them from 1 in grid
                // order.
                p.valores = {loja,
                             mesDaDataPagar(d.vencimento),
                             dataSqlPagar(d.vencimento),
                             emissao,
                             QStringLiteral("0000-00-00"),
                             descricao,
                             total,
                             QString(),
                             QStringLiteral("0.00"),
                             QStringLiteral("0.00"),
                             l.parcelas,
                             pelaGrade ? i + 1 : 1,
                             observacao,
                             d.documento,
                             d.valor,
                             tipo,
                             QString(),
                             credor,
                             QStringLiteral("N"),
                             centro,
                             logNovo};
                linhas.append(p);
                feita.codigos << p.codigo;
            }
            feita.codigoLancamento = feita.codigos.value(0);

            // 3. The installments: edits in place (checked against what was
            // loaded), new ones in one insert.
            QString atualiza = QStringLiteral("UPDATE CONTAS SET ");
            for (const QString& coluna : colunasDaParcelaPagar())
                atualiza += coluna + QStringLiteral(" = ?, ");
            // CON_REQUISICAO comes after the shared columns and the code last, the order in which
            // grava binds them.
            atualiza += QStringLiteral("CON_REQUISICAO = ? WHERE CON_ID = ?");
            QList<QVariantList> novas;
            for (const LinhaParcelaPagar& p : linhas) {
                if (!p.existe) {
                    novas.append(QVariantList {p.codigo} + p.valores);
                    continue;
                }
                const auto grava = [&] { cx.executa(atualiza, p.valores + QVariantList {requisicao, p.codigo}); };
                const auto carregada = l.carregadas.constFind(p.codigo);
                // An installment loaded by the tab is written through GravaEdicao, which compares
                // it with the loaded values and raises an error if it has changed, undoing the
                // whole save. A stored one with no loaded values is written without that
                // comparison.
                if (carregada != l.carregadas.cend())
                    core::GravaEdicao(cx, tabela, *carregada, QStringLiteral("CON_ID = ?"), {p.codigo}, grava);
                else
                    grava();
            }
            if (!novas.isEmpty())
                core::InsereVarios(cx, tabela, QStringList {QStringLiteral("CON_ID")} + colunasDaParcelaPagar(), novas);
            // One link per installment, kept or new, because the old links of the group were
            // deleted in step 1.
            QList<QVariantList> vinculos;
            for (const QString& codigo : feita.codigos)
                vinculos.append({feita.grupo, codigo});
            core::InsereVarios(cx, QStringLiteral("CONTAS_INTERMED"),
                               {QStringLiteral("COD_GRUPO"), QStringLiteral("COD_CONTA")}, vinculos);

            // 4. The group's rows no longer in the launch are marked deleted.
            const QString marca = QStringLiteral("UPDATE CONTAS SET CON_REQUISICAO = '', CON_STATUS = 'E', CON_OBS = ? "
                                                 "WHERE CON_LOG = ? AND COALESCE(CON_STATUS, '') <> 'E' AND ");
            // If the group had 10, 11 and 12 and the launch now has 10 and 11, row 12 is marked. A
            // single installment is told apart by its number instead, which step 3 has just set to
            // 1, so this must come after it. Rows already 'E' are passed over and keep their first
            // stamp.
            if (pelaGrade)
                cx.executa(marca + QStringLiteral("CON_ID NOT IN (") + marcadoresPagar(feita.codigos.size())
                               + QStringLiteral(")"),
                           QVariantList {CarimboExclusaoPagar(agora), logNovo}
                               + QVariantList(feita.codigos.cbegin(), feita.codigos.cend()));
            else
                cx.executa(marca + QStringLiteral("CON_PARCELA <> 1"), {CarimboExclusaoPagar(agora), logNovo});

            // 5. The product lines, under the launch code, and the stock.
            if (!itens.isEmpty()) {
                // Works on a copy, so the lines prepared outside the transaction stay unchanged if
                // it is repeated.
                QList<QVariantList> linhasItens = itens;
                for (QVariantList& item : linhasItens)
                    item.last() = feita.codigoLancamento;
                core::InsereVarios(cx, QStringLiteral("PRODUTOS_CONTA"),
                                   {QStringLiteral("prd_item"), QStringLiteral("prd_cod"), QStringLiteral("prd_desc"),
                                    QStringLiteral("prd_unit"), QStringLiteral("prd_qtd"), QStringLiteral("prd_tot"),
                                    QStringLiteral("prd_conta")},
                                   linhasItens);
            }
            // The quantities were summed before the transaction, so a repeated attempt adds the
            // same amounts, and those of the attempt undone do not count.
            if (!estoque.isEmpty())
                somaEstoquePagar(cx, estoque);
            t.commit();
        },
        core::Isolamento::LeituraConfirmada, core::Repeticao::ImpasseOuCodigoTomado);
    return feita;
}

} // namespace finance::payables

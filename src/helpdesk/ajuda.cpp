/*
 * Stores and lists help questions filed under categories of three texts, on the connection the
 * caller passes. The level lists narrow a choice down to three texts, CategoriaAjuda turns these
 * into a code, and questions are listed and added by that code; from then on a question is
 * addressed by its number alone. Creating a category and adding a question look for an equal one
 * under a lock before inserting. The refusal functions are not called by the writers, so a caller
 * runs them on typed text beforehand.
 */
#include "ajuda.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/gravavel.h"
#include "core/registros.h"
#include "core/trava.h"

namespace helpdesk {
namespace {

// Takes the first column of the query. Upper-casing comes after the database's DISTINCT, so values
// that the database tells apart only by case appear as equal entries.
QStringList listaDeNiveis(core::Conexao& cx, const QString& sql, const QVariantList& valores)
{
    QStringList l;
    for (core::Registros r = cx.consulta(sql, valores); !r.eof(); r.proximo()) {
        const QString v = r.texto(0);
        if (!v.isEmpty())
            l << core::maiusculas(v);
    }
    return l;
}

} // namespace

QStringList NiveisAjuda1(core::Conexao& cx)
{
    return listaDeNiveis(cx, QStringLiteral("SELECT DISTINCT SUB_DSC1 FROM PERGUNTA_SUB ORDER BY SUB_DSC1"), {});
}

QStringList NiveisAjuda2(core::Conexao& cx, const QString& tipo)
{
    return listaDeNiveis(
        cx, QStringLiteral("SELECT DISTINCT SUB_DSC2 FROM PERGUNTA_SUB WHERE SUB_DSC1 = ? ORDER BY SUB_DSC2"), {tipo});
}

QStringList NiveisAjuda3(core::Conexao& cx, const QString& subtipo)
{
    return listaDeNiveis(
        cx, QStringLiteral("SELECT DISTINCT SUB_DSC3 FROM PERGUNTA_SUB WHERE SUB_DSC2 = ? ORDER BY SUB_DSC3 DESC"),
        {subtipo});
}

std::optional<int> CategoriaAjuda(core::Conexao& cx, const QString& n1, const QString& n2, const QString& n3)
{
    // Ordering by code makes the choice stable when several rows hold the same three texts: the
    // lowest code wins each time, so questions are added and found under one code.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT SUB_COD FROM PERGUNTA_SUB WHERE SUB_DSC1 = ? AND SUB_DSC2 = ? AND SUB_DSC3 = ? "
                       "ORDER BY SUB_COD LIMIT 1"),
        {n1, n2, n3});
    if (r.eof())
        return std::nullopt;
    return r.campo(0).toInt();
}

QString RecusaCategoriaAjuda(const QString& n1, const QString& n2, const QString& n3)
{
    // Texts are tested in the order of the levels and the first refusal is returned, so a user
    // with two bad texts learns of the second after mending the first.
    for (const auto& [campo, texto] : {std::pair {QStringLiteral("Tipo"), n1}, std::pair {QStringLiteral("Subtipo"), n2},
                                       std::pair {QStringLiteral("Terceiro nível"), n3}})
        if (const QString m = core::RecusaTexto(campo, texto, LarguraNivelAjuda); !m.isEmpty())
            return m;
    return {};
}

bool CriaCategoriaAjuda(core::Conexao& cx, const QString& n1, const QString& n2, const QString& n3)
{
    // Lives outside the lambda to carry the outcome out of the transaction.
    bool criada = false;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // Two terminals creating the same category at once make one.
        core::TravaAteFimDaTransacao(cx, QStringLiteral("PERGUNTA_SUB"));
        // The lookup has to follow the lock; made earlier, it could miss a category that another
        // terminal commits while this one waits.
        criada = !CategoriaAjuda(cx, n1, n2, n3);
        // SUB_COD is not given, so the table supplies it.
        if (criada)
            cx.executa(QStringLiteral("INSERT INTO PERGUNTA_SUB (SUB_DSC1, SUB_DSC2, SUB_DSC3) VALUES (?, ?, ?)"),
                       {n1, n2, n3});
        // Commits also when nothing was inserted, which ends the transaction and with it the lock.
        t.commit();
    });
    return criada;
}

// Removes every row with these texts, duplicates included, whereas CategoriaAjuda reports only the
// first of them.
void ExcluiCategoriaAjuda(core::Conexao& cx, const QString& n1, const QString& n2, const QString& n3)
{
    cx.executa(QStringLiteral("DELETE FROM PERGUNTA_SUB WHERE SUB_DSC1 = ? AND SUB_DSC2 = ? AND SUB_DSC3 = ?"),
               {n1, n2, n3});
}

QList<PerguntaAjuda> PerguntasDaCategoria(core::Conexao& cx, int categoria)
{
    QList<PerguntaAjuda> l;
    // The values fill PerguntaAjuda by position, so the column order of the SELECT must follow the
    // order of its fields; swapping two texts would still compile.
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT PERG_IDX, PERG_DSC, PERG_RESP FROM PERGUNTAS WHERE PERG_COD = ? ORDER BY PERG_IDX"),
             {categoria});
         !r.eof(); r.proximo())
        l.append({r.campo(0).toInt(), r.texto(1), r.texto(2)});
    return l;
}

QString RecusaTextoAjuda(const QString& campo, const QString& texto)
{
    return core::RecusaTexto(campo, texto, LarguraPerguntaAjuda);
}

GravacaoPergunta GravaPerguntaAjuda(core::Conexao& cx, int categoria, const QString& texto, int* numero)
{
    GravacaoPergunta resultado = GravacaoPergunta::Gravada;
    // GravaComNovoCodigo hands the new code to the lambda and returns it. The lambda's own codigo
    // hides the outer one, which has no value until the call ends.
    const QString codigo = core::GravaComNovoCodigo(cx, QStringLiteral("PERGUNTAS"), QStringLiteral("PERG_IDX"),
                                                    [&](const QString& codigo) {
        // Under the table's lock: no other terminal adds the same text meanwhile.
        resultado = cx.consulta(QStringLiteral("SELECT 1 FROM PERGUNTAS WHERE PERG_DSC = ? LIMIT 1"), {texto}).eof()
                        ? GravacaoPergunta::Gravada
                        : GravacaoPergunta::Repetida;
        if (resultado == GravacaoPergunta::Gravada)
            cx.executa(QStringLiteral("INSERT INTO PERGUNTAS (PERG_DSC, PERG_COD, PERG_IDX) VALUES (?, ?, ?)"),
                       {texto, categoria, codigo.toInt()});
    });
    // For a repeated question nothing was inserted, so the code is dropped and *numero keeps what
    // the caller had in it.
    if (numero && resultado == GravacaoPergunta::Gravada)
        *numero = codigo.toInt();
    return resultado;
}

void ExcluiPerguntaAjuda(core::Conexao& cx, int numero)
{
    cx.executa(QStringLiteral("DELETE FROM PERGUNTAS WHERE PERG_IDX = ?"), {numero});
}

// Replaces the whole answer. A number without a question updates no row, and the caller is not
// told.
void GravaRespostaAjuda(core::Conexao& cx, int numero, const QString& resposta)
{
    cx.executa(QStringLiteral("UPDATE PERGUNTAS SET PERG_RESP = ? WHERE PERG_IDX = ?"), {resposta, numero});
}

void EditaPerguntaAjuda(core::Conexao& cx, int numero, const QString& texto)
{
    cx.executa(QStringLiteral("UPDATE PERGUNTAS SET PERG_DSC = ? WHERE PERG_IDX = ?"), {texto, numero});
}

void TrocaNumerosAjuda(core::Conexao& cx, int numeroA, int numeroB)
{
    if (numeroA == numeroB)
        return;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // One statement moves both rows: with 3 and 7, the row at 3 gets 7 and the other gets 3.
        // Two separate updates would first put both at 7 and could no longer tell them apart. The
        // values follow the placeholders: A, B, A for the CASE, then the pair for the IN. If just
        // one of the numbers exists, its row simply takes the other number.
        cx.executa(QStringLiteral("UPDATE PERGUNTAS SET PERG_IDX = CASE WHEN PERG_IDX = ? THEN ? ELSE ? END "
                                  "WHERE PERG_IDX IN (?, ?)"),
                   {numeroA, numeroB, numeroA, numeroA, numeroB});
        t.commit();
    });
}

} // namespace helpdesk

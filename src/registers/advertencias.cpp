/*
 * Writes employee warnings and reads them back for printing. The insert returns the number by
 * which a single warning is then queried, and the rows of a query are moved into one of the two
 * report builders. The queries share one SELECT, so their rows carry the same columns.
 */
#include "advertencias.h"

#include "core/conexao.h"
#include "core/globais.h"
#include "core/gravavel.h"
#include "platform/relogio.h"

namespace registers {
namespace {

// Ends in a blank so that each query can append its WHERE directly. The inner join leaves out a
// warning whose ADV_FU matches no FUCOD.
const QString COLUNAS = QStringLiteral(
    "SELECT A.ADV_ID, A.ADV_FU, A.ADV_DSC, A.ADV_CID, F.FUNOM, F.FUFUNC, F.FUSETOR, F.FUNCART FROM ADVERTENCIA A "
    "INNER JOIN FUNCIONARIOS F ON F.FUCOD = A.ADV_FU ");

} // namespace

qint64 GravaAdvertencia(core::Conexao& cx, qlonglong funcionario, const QString& faltas, const QString& cidade)
{
    const QString tabela = QStringLiteral("ADVERTENCIA");
    // Both texts are checked before the transaction opens, so a refused one leaves nothing to
    // undo.
    core::VerificaValorGravavel(tabela, QStringLiteral("ADV_DSC"), faltas, QStringLiteral("Observação"));
    core::VerificaValorGravavel(tabela, QStringLiteral("ADV_CID"), cidade, QStringLiteral("Cidade"));
    core::Transacao t(cx);
    cx.executa(QStringLiteral("INSERT INTO ADVERTENCIA (ADV_FU, ADV_DSC, ADV_CID) VALUES (?, ?, ?)"),
               {funcionario, faltas, cidade});
    // Read on the same connection, before anything else is inserted there.
    const qint64 numero = cx.ultimoIdInserido();
    t.commit();
    return numero;
}

qint64 GravaAdvertencia(qlonglong funcionario, const QString& faltas, const QString& cidade)
{
    return GravaAdvertencia(core::CONEXAO_GERAL(), funcionario, faltas, cidade);
}

core::Registros ConsultaAdvertencia(core::Conexao& cx, qint64 numero, std::optional<qlonglong> funcionario)
{
    // With an employee given, a number that belongs to someone else yields an empty row set.
    if (funcionario)
        return cx.consulta(COLUNAS + QStringLiteral("WHERE A.ADV_ID = ? AND A.ADV_FU = ?"), {numero, *funcionario});
    return cx.consulta(COLUNAS + QStringLiteral("WHERE A.ADV_ID = ?"), {numero});
}

core::Registros ConsultaAdvertencia(qint64 numero, std::optional<qlonglong> funcionario)
{
    return ConsultaAdvertencia(core::CONEXAO_GERAL(), numero, funcionario);
}

core::Registros ConsultaAdvertenciasDoFuncionario(qlonglong funcionario)
{
    return core::CONEXAO_GERAL().consulta(COLUNAS + QStringLiteral("WHERE A.ADV_FU = ? ORDER BY A.ADV_ID"),
                                          {funcionario});
}

reports::Relatorio RelatorioAdvertencia(core::Registros linha)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActivAdvertencia"));
    r.defineRegistros(std::move(linha));
    // The query brings no date: the letter shows the day it is produced, so a later reprint shows
    // the later day.
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    return r;
}

reports::Relatorio RelatorioListagemAdvertencias(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActivAdvListagem"));
    r.defineRegistros(std::move(linhas));
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
    });
    return r;
}

} // namespace registers

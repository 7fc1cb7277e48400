/*
 * Keeps the register of systems and modules and the links between them on the general connection.
 * Listing, the name check and saving serve both tables through a table name, while each kind has
 * its own removal because different links hold it back. Removal marks the row 'E' instead of
 * deleting it, and the lists show only rows marked 'A'. Writes run inside a transaction whose body
 * may be run again, so the results it hands out are set anew on each pass.
 */
#include "sistemas.h"

#include "core/conexao.h"
#include "core/filtros.h"

namespace helpdesk {
namespace {

core::Conexao& cxSistemas() { return core::CONEXAO_GERAL(); }

// Only the two register tables reach the statements below.
QString tabelaDeNomes(const QString& tabela) { return tabela == TABELA_MODULOS ? TABELA_MODULOS : TABELA_SISTEMAS; }

} // namespace

core::Registros ListaCadastroDeNomes(const QString& tabela)
{
    // A table name cannot be bound as a parameter, so it is joined into the text after
    // tabelaDeNomes has reduced it to one of two constants; an unknown name becomes SISTEMAS.
    return cxSistemas().consulta(QStringLiteral("SELECT CODIGO, NOME, OBSERVACAO FROM ") + tabelaDeNomes(tabela)
                                 + QStringLiteral(" WHERE STATUS = 'A' ORDER BY NOME DESC"));
}

bool NomeJaCadastrado(const QString& tabela, const QString& nome)
{
    // STATUS is not tested, so the name of a removed row still counts as taken.
    return !cxSistemas()
                .consulta(QStringLiteral("SELECT CODIGO FROM ") + tabelaDeNomes(tabela)
                              + QStringLiteral(" WHERE NOME = ? LIMIT 1"),
                          {nome})
                .eof();
}

qlonglong GravaCadastroDeNomes(const QString& tabela, std::optional<qlonglong> codigo, const QString& nome,
                               const QString& observacao, const std::optional<QList<qlonglong>>& modulos)
{
    core::Conexao& cx = cxSistemas();
    const QString t = tabelaDeNomes(tabela);
    qlonglong gravado = 0;
    core::EmTransacao(cx, [&](core::Transacao& tr) {
        if (codigo) {
            // Setting STATUS here makes a removed row active again when it is saved under its
            // code.
            cx.executa(QStringLiteral("UPDATE ") + t
                           + QStringLiteral(" SET NOME = ?, OBSERVACAO = ?, STATUS = 'A' WHERE CODIGO = ?"),
                       {nome, observacao, *codigo});
            gravado = *codigo;
        } else {
            cx.executa(QStringLiteral("INSERT INTO ") + t
                           + QStringLiteral(" (NOME, OBSERVACAO, STATUS) VALUES (?, ?, 'A')"),
                       {nome, observacao});
            // The key must be read before the link inserts below, which are inserts on the same
            // connection.
            gravado = cx.ultimoIdInserido();
        }
        // No list leaves the links alone, while an empty list removes them all. With links 1 and 2
        // stored and a list of 2 and 3, the system ends with 2 and 3.
        if (modulos) {
            cx.executa(QStringLiteral("DELETE FROM MODULOS_SISTEMAS WHERE CODIGO_SISTEMA = ?"), {gravado});
            for (qlonglong m : *modulos)
                cx.executa(QStringLiteral("INSERT INTO MODULOS_SISTEMAS (CODIGO_SISTEMA, CODIGO_MODULO) VALUES (?, ?)"),
                           {gravado, m});
        }
        tr.commit();
    });
    return gravado;
}

core::Registros ModulosDoSistema(std::optional<qlonglong> sistema)
{
    // An empty CODIGO_SISTEMA column keeps the same shape as the query below, so a new system
    // shows every active module as not linked.
    if (!sistema)
        return cxSistemas().consulta(QStringLiteral("SELECT CODIGO, NOME, '' AS CODIGO_SISTEMA FROM MODULOS "
                                                    "WHERE STATUS = 'A' ORDER BY NOME DESC"));
    // The system is tested in the join, not in the WHERE, which would drop the modules it does not
    // have.
    return cxSistemas().consulta(
        QStringLiteral("SELECT M.CODIGO, M.NOME, MS.CODIGO_SISTEMA FROM MODULOS M "
                       "LEFT JOIN MODULOS_SISTEMAS MS ON MS.CODIGO_MODULO = M.CODIGO AND MS.CODIGO_SISTEMA = ? "
                       "WHERE M.STATUS = 'A' ORDER BY M.NOME DESC"),
        {*sistema});
}

Exclusao ExcluiSistemaCadastrado(qlonglong codigo)
{
    core::Conexao& cx = cxSistemas();
    Exclusao r = Exclusao::Excluido;
    core::EmTransacao(cx, [&](core::Transacao& tr) {
        // The check locks what it reads until the transaction ends. A link found returns without a
        // commit, with nothing written.
        if (!cx.consulta(QStringLiteral("SELECT 1 FROM SISTEMAS_CLIENTES WHERE CODIGO_SISTEMA = ? LIMIT 1 FOR UPDATE"),
                         {codigo})
                 .eof()) {
            r = Exclusao::Vinculado;
            return;
        }
        // Set again because an earlier pass of this body may have left Vinculado behind.
        r = Exclusao::Excluido;
        cx.executa(QStringLiteral("UPDATE SISTEMAS SET STATUS = 'E' WHERE CODIGO = ?"), {codigo});
        // A module is held back by rows of this table, so dropping them lets the removed system's
        // modules be removed later.
        cx.executa(QStringLiteral("DELETE FROM MODULOS_SISTEMAS WHERE CODIGO_SISTEMA = ?"), {codigo});
        tr.commit();
    });
    return r;
}

Exclusao ExcluiModuloCadastrado(qlonglong codigo)
{
    core::Conexao& cx = cxSistemas();
    Exclusao r = Exclusao::Excluido;
    core::EmTransacao(cx, [&](core::Transacao& tr) {
        // Links of any system count here; the state of the system is not looked at.
        if (!cx.consulta(QStringLiteral("SELECT 1 FROM MODULOS_SISTEMAS WHERE CODIGO_MODULO = ? LIMIT 1 FOR UPDATE"),
                         {codigo})
                 .eof()) {
            r = Exclusao::Vinculado;
            return;
        }
        r = Exclusao::Excluido;
        cx.executa(QStringLiteral("UPDATE MODULOS SET STATUS = 'E' WHERE CODIGO = ?"), {codigo});
        tr.commit();
    });
    return r;
}

QString FiltraTextoCadastro(const QString& texto)
{
    // The carriage return and line feed are in the list so that a note keeps its lines; quotes,
    // slashes and the underscore are not.
    static const QString permitidos = QStringLiteral(
        "0123456789áéíóúàèìòùâêîôûãõÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÃÕabcdefghijklmnopqrstuvwxyzçABCDEFGHIJKLMNOPQRSTUVWXYZÇ-+()[]{}ªº!@#$%&*?,.; \r\n");
    return core::FiltraCaracteres(permitidos, texto, false);
}

} // namespace helpdesk

/*
 * Makes the backup table on demand: a catalogue lookup first, then a refusal inside a transaction,
 * and only then the creation.
 */
#include "contasexcluidas.h"

#include "conexao.h"
#include "erros.h"

#include <QObject>

namespace core {

void CriaContasExcluidasBackup(Conexao& cx)
{
    const bool existe = cx.consulta(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                                                   "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'CONTAS_EXCLUIDAS_BACKUP'"))
                            .campo(0)
                            .toLongLong()
        > 0;
    if (existe)
        return;
    if (cx.emTransacao())
        throw Erro(QObject::tr("A tabela CONTAS_EXCLUIDAS_BACKUP não existe e não pode ser criada durante uma "
                               "transação."));
    // CREATE ... SELECT copies columns but no indexes; IF NOT EXISTS covers another connection
    // making the table after the lookup.
    cx.executa(QStringLiteral("CREATE TABLE IF NOT EXISTS CONTAS_EXCLUIDAS_BACKUP "
                              "SELECT * FROM CONTAS_RECEBER WHERE COR_ID = 0"));
}

} // namespace core

#include "codigos.h"

#include "buscas.h"
#include "conexao.h"
#include "construtor.h"
#include "erros.h"
#include "insertupdate.h"

#include <QObject>

namespace core {
namespace {

const QString& nomeDaTrava()
{
    static const QString n = QStringLiteral("CONCAT('kv_cod_', SHA1(CONCAT(DATABASE(), '.', ?)))");
    return n;
}

void trava(Conexao& cx, const QString& tabela)
{
    const Registros r = cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(nomeDaTrava()).arg(EsperaCodigoSegundos),
                                    {tabela});
    if (r.eof() || r.campo(0).isNull() || r.campo(0).toLongLong() != 1)
        throw ErroBanco(QObject::tr("Outro terminal está gravando em %1; tente de novo.").arg(tabela));
}

QString liberacao() { return QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(nomeDaTrava()); }

} // namespace

QString GravaComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, const GravaComCodigo& grava,
                           const EscolheCodigo& escolhe)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    verificaIdentificador(coluna, QObject::tr("coluna"));
    const QString chave = tabela.toLower();
    const bool transacao = cx.emTransacao();
    // the column's type is read before the lock, which then covers only the
    // lookup and the write
    const std::optional<RegraCodigo> regra =
        escolhe ? std::nullopt : std::optional<RegraCodigo>(regraDoCodigo(cx, coluna, tabela));
    auto escolha = [&] {
        return escolhe ? escolhe(cx, transacao) : proximoCodigoEm(cx, coluna, tabela, transacao, nullptr, regra);
    };
    if (transacao) {
        const QString pendencia = QStringLiteral("trava-codigo:") + chave;
        if (!cx.pendenteAoFimDaTransacao(pendencia)) {
            trava(cx, chave);
            cx.executaAoFimDaTransacao(pendencia, liberacao(), {chave});
        }
        const QString codigo = escolha();
        grava(codigo);
        return codigo;
    }
    trava(cx, chave);
    try {
        const QString codigo = escolha();
        grava(codigo);
        cx.consulta(liberacao(), {chave});
        return codigo;
    } catch (...) {
        try {
            cx.consulta(liberacao(), {chave});
        } catch (const Erro&) {
        }
        throw;
    }
}

QString ExecutaInsertNovoCodigo(const QString& tabela, const QString& colunaCodigo)
{
    return GravaComNovoCodigo(conexaoDoModulo(), tabela, colunaCodigo, [&](const QString& codigo) {
        AdicionaCampoValor(colunaCodigo, codigo);
        ExecutaInsert(tabela);
    });
}

} // namespace core

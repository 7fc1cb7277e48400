#include "codigos.h"

#include "buscas.h"
#include "conexao.h"
#include "construtor.h"
#include "erros.h"
#include "gravavel.h"
#include "insertupdate.h"

#include <QHash>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>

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

// What the server of a connection offers the insert of a new code: writes
// under READ COMMITTED (a server that logs its changes as statements refuses
// an InnoDB write at that level), and statements of several statements run
// as one (BEGIN NOT ATOMIC ... END, MariaDB 10.1.1 on).
struct RecursosDoServidor {
    bool leSoOConfirmado = false;
    bool instrucaoComposta = false;
};

RecursosDoServidor recursosDoServidor(Conexao& cx)
{
    static const QString chave = QStringLiteral("recursos-novo-codigo");
    RecursosDoServidor r;
    if (const std::optional<QVariant> lembrado = cx.lembrado(chave)) {
        const int bits = lembrado->toInt();
        r.leSoOConfirmado = bits & 1;
        r.instrucaoComposta = bits & 2;
        return r;
    }
    const Registros q = cx.consulta(QStringLiteral("SELECT @@log_bin, @@binlog_format, VERSION()"));
    if (!q.eof()) {
        r.leSoOConfirmado = q.campo(0).toLongLong() == 0
                            || q.texto(1).compare(QStringLiteral("STATEMENT"), Qt::CaseInsensitive) != 0;
        const QString versao = q.texto(2);
        const QStringList numeros = versao.section(u'-', 0, 0).split(u'.');
        const int maior = numeros.value(0).toInt(), menor = numeros.value(1).toInt(), revisao = numeros.value(2).toInt();
        r.instrucaoComposta = versao.contains(QStringLiteral("MariaDB"), Qt::CaseInsensitive)
                              && std::tuple(maior, menor, revisao) >= std::tuple(10, 1, 1);
    }
    cx.lembra(chave, int(r.leSoOConfirmado) | int(r.instrucaoComposta) << 1);
    return r;
}

// The row written by one INSERT ... SELECT that reads the new code from the
// ends of the column's index, and the code kept in a session variable and read
// back (a RETURNING clause is not in every server this program runs on). Only
// outside a transaction and where the code's key refuses a code that another
// workstation took in between. Nothing when the column's rule cannot be read
// from the index ends.
//
// The first tries run under READ COMMITTED, for that statement only: the
// SELECT reads the rows committed when it runs and locks nothing, so the
// workstations do not queue behind one another; a code taken meanwhile is
// refused by the key and the statement runs again on the rows committed
// since (the key refuses it once the row that holds the code is committed,
// so the next read sees that row). A workstation that keeps losing to others
// then takes the locking form: as a locking read it waits for a row not yet
// committed, and the ends stay locked until the row is in, so the next
// workstation's statement waits and then reads this row. Queued on the
// server every statement wins, but each waits for the one before it to end,
// which with eight workstations measured slower than the plain reads with
// their refusals.
std::optional<QString> insereEscolhendoNoServidor(Conexao& cx, const QString& tabela, const QString& coluna,
                                                  Construtor& linha, int lista)
{
    if (cx.emTransacao() || !TemChaveUnica(cx, tabela, coluna))
        return std::nullopt;
    const RegraCodigo regra = regraDoCodigo(cx, coluna, tabela);
    if (regra == RegraCodigo::Expressao || regra == RegraCodigo::Gemea)
        return std::nullopt;
    const ExtremosDoCodigo e = extremosDoCodigo(regra, coluna);
    // MIN is read first and locks the lowest code: the statements queue there,
    // before any of them holds the other end, where the row goes in (with only
    // MAX they lock that end together and deadlock on the insert). For an
    // unsigned column it changes nothing: MIN is never the highest.
    const QString minimo = QStringLiteral("MIN(%1)").arg(coluna);
    QStringList absolutos;
    for (const QString& a : e.agregados.contains(minimo) ? e.agregados : e.agregados + QStringList {minimo})
        absolutos << QStringLiteral("ABS(%1)").arg(a);
    const Trecho valor {
        QStringLiteral("@kv_novo_codigo := COALESCE(GREATEST(%1), 0) + 1").arg(absolutos.join(QStringLiteral(", "))), {}};
    Trecho selecao {QStringLiteral(" FROM ") + tabela, e.limites};
    if (!e.condicao.isEmpty())
        selecao.sql += QStringLiteral(" WHERE ") + e.condicao;
    const auto codigoEscrito = [&] {
        return QString::number(
            cx.consulta(QStringLiteral("SELECT CAST(@kv_novo_codigo AS SIGNED)")).campo(0).toLongLong());
    };
    const RecursosDoServidor servidor = recursosDoServidor(cx);
    if (servidor.leSoOConfirmado) {
        const Instrucao livre = linha.montaInsertCom(tabela, coluna, valor, selecao, lista);
        // a value refused on this side is refused before the level is set: the
        // level set would be left for the connection's next transaction
        const QVariantList valores = ValoresParaServidor(livre.sql, livre.valores);
        static const QString nivel = QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
        // Where the server can, the level, the row and the code go in one
        // statement: one trip to the server instead of three.
        const QString composta = servidor.instrucaoComposta
            ? QStringLiteral("BEGIN NOT ATOMIC ") + nivel + QStringLiteral("; ") + livre.sql
                  + QStringLiteral("; SELECT CAST(@kv_novo_codigo AS SIGNED); END")
            : QString();
        static const QString duplicado = QStringLiteral("1062");
        constexpr int TentativasLivres = 8;
        for (int tentativa = 0; tentativa < TentativasLivres; ++tentativa) {
            try {
                const ErroEsperado esperado(cx, duplicado);
                if (servidor.instrucaoComposta)
                    return QString::number(cx.consulta(composta, valores).campo(0).toLongLong());
                cx.executa(nivel);
                cx.executa(livre.sql, valores);
                return codigoEscrito();
            } catch (const ErroBanco& erro) {
                // another key of the row refusing it is told by the locking form
                if (erro.numero() != duplicado)
                    throw;
            }
        }
    }
    selecao.sql += QStringLiteral(" FOR UPDATE");
    const Instrucao i = linha.montaInsertCom(tabela, coluna, valor, selecao, lista);
    // A statement the server chose to break a lock wait with wrote nothing and
    // runs again. On an empty range both ends are one place, and workstations
    // running again at once can deadlock again and again (seen with eight on an
    // empty table): each waits a random while first, longer after each try.
    static const QString impasse = QStringLiteral("1213");
    constexpr int Tentativas = 60;
    for (int tentativa = 0;; ++tentativa) {
        try {
            const ErroEsperado esperado(cx, tentativa < Tentativas ? impasse : QString());
            cx.executa(i.sql, i.valores);
            break;
        } catch (const ErroBanco& erro) {
            if (erro.numero() != impasse || tentativa >= Tentativas)
                throw;
        }
        const int teto = 100 << std::min(tentativa, 6);   // microseconds: 0.1 ms to 6.4 ms
        std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(teto)));
    }
    return codigoEscrito();
}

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

bool TemChaveUnica(Conexao& cx, const QString& tabela, const QString& coluna)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    verificaIdentificador(coluna, QObject::tr("coluna"));
    const QString chave = QStringLiteral("chave-unica:") + tabela.toUpper() + u'.' + coluna.toUpper();
    if (const std::optional<QVariant> lembrada = cx.lembrado(chave))
        return lembrada->toBool();
    // Table, Non_unique, Key_name, Seq_in_index, Column_name, Collation,
    // Cardinality, Sub_part, ...
    Registros rs = cx.consulta(QStringLiteral("SHOW INDEX FROM %1").arg(tabela));
    QHash<QString, int> colunasDoIndice;
    QSet<QString> doCodigo;
    for (; !rs.eof(); rs.proximo()) {
        const QString indice = rs.texto(2);
        ++colunasDoIndice[indice];
        if (rs.campo(1).toLongLong() == 0 && rs.texto(4).compare(coluna, Qt::CaseInsensitive) == 0
            && rs.campo(7).isNull())
            doCodigo.insert(indice);
    }
    bool unica = false;
    for (const QString& indice : doCodigo)
        unica = unica || colunasDoIndice.value(indice) == 1;
    cx.lembra(chave, unica);
    return unica;
}

QString InsereComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, const GravaComCodigo& grava,
                            const EscolheCodigo& escolhe)
{
    if (cx.emTransacao() || !TemChaveUnica(cx, tabela, coluna))
        return GravaComNovoCodigo(cx, tabela, coluna, grava, escolhe);
    // Outside a transaction the first lookup reads the rows committed when it
    // runs, and the key refuses a code saved since: every refusal means another
    // workstation has saved a row, so the loop ends; the bound only stops a
    // driver that reports something else as a duplicate. After a refusal the
    // lookup is a locking read of the current rows: a plain read may not see
    // yet the row that refused the code, and would choose that code again
    // (seen with eight workstations on a table of 100,000 rows).
    static const QString duplicado = QStringLiteral("1062");
    const std::optional<RegraCodigo> regra =
        escolhe ? std::nullopt : std::optional<RegraCodigo>(regraDoCodigo(cx, coluna, tabela));
    QString recusado;
    for (int tentativa = 0;; ++tentativa) {
        const bool atual = tentativa > 0;
        const QString codigo = escolhe ? escolhe(cx, atual) : proximoCodigoEm(cx, coluna, tabela, atual, nullptr, regra);
        const bool mesmo = tentativa > 0 && codigo == recusado;
        try {
            // a newly chosen code refused is expected (and not logged); the
            // same code refused twice is an error as any other
            const ErroEsperado esperado(cx, mesmo ? QString() : duplicado);
            grava(codigo);
            return codigo;
        } catch (const ErroBanco& e) {
            if (mesmo || e.numero() != duplicado)
                throw;
            if (tentativa >= 10000)
                throw ErroBanco(QObject::tr("Outro terminal está gravando em %1; tente de novo.").arg(tabela));
            recusado = codigo;
        }
    }
}

QString InsereComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, Construtor& linha, int lista)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    verificaIdentificador(coluna, QObject::tr("coluna"));
    return executaMarcando(linha, lista == 2 ? Construtor::Grava2 : Construtor::Grava, [&] {
        std::optional<QString> codigo = insereEscolhendoNoServidor(cx, tabela, coluna, linha, lista);
        if (!codigo)
            codigo = InsereComNovoCodigo(cx, tabela, coluna, [&](const QString& c) {
                const Instrucao i = linha.montaInsertCom(tabela, coluna, Trecho {QStringLiteral("?"), {c}}, {}, lista);
                cx.executa(i.sql, i.valores);
            });
        (lista == 2 ? linha.grava2 : linha.grava).limpa();
        return *codigo;
    });
}

QString ExecutaInsertNovoCodigo(const QString& tabela, const QString& colunaCodigo)
{
    return InsereComNovoCodigo(conexaoDoModulo(), tabela, colunaCodigo, construtorDoModulo());
}

} // namespace core

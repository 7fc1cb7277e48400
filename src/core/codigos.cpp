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
#include <QScopeGuard>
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

// The table's lock. Where the code column has a key of its own the key decides
// and the lock is a courtesy that spares the workstations of one server a
// refused code: waited for a little, and the save goes on without it (on a
// Galera cluster each node has locks of its own). Without such a key a save
// that cannot have it gives up. Whether it was taken.
bool trava(Conexao& cx, const QString& tabela, bool soCortesia)
{
    // On a cluster node the lock holds only on that node, and a transaction
    // waiting for it is not one the cluster can end for a conflict: there the
    // courtesy is not taken at all.
    if (soCortesia && cx.noDeCluster())
        return false;
    const int espera = soCortesia ? EsperaCortesiaCodigoSegundos : EsperaCodigoSegundos;
    const Registros r = cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(nomeDaTrava()).arg(espera), {tabela});
    const bool travou = !r.eof() && !r.campo(0).isNull() && r.campo(0).toLongLong() == 1;
    if (!travou && !soCortesia)
        throw ErroBanco(QObject::tr("Outro terminal está gravando em %1; tente de novo.").arg(tabela));
    return travou;
}

QString liberacao() { return QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(nomeDaTrava()); }

// The highest absolute value of the aggregates of an index end (MAX, and MIN
// for a signed column); GREATEST takes two values at least.
QString maiorAbsoluto(const QStringList& agregados)
{
    QStringList absolutos;
    for (const QString& a : agregados)
        absolutos << QStringLiteral("ABS(%1)").arg(a);
    return absolutos.size() > 1 ? QStringLiteral("GREATEST(%1)").arg(absolutos.join(QStringLiteral(", ")))
                                : absolutos.value(0);
}

// What the server of a connection offers the insert of a new code: writes
// under READ COMMITTED (a server that logs its changes as statements refuses
// an InnoDB write at that level), and statements of several statements run
// as one (BEGIN NOT ATOMIC ... END, MariaDB 10.1.1 on).
struct RecursosDoServidor {
    bool leSoOConfirmado = false;
    bool instrucaoComposta = false;
    // whether a transaction has begun on the server (@@in_transaction,
    // MariaDB 10.3 on): a transaction that has read or written no table yet
    // has not
    bool transacaoVisivel = false;
};

RecursosDoServidor recursosDoServidor(Conexao& cx)
{
    static const QString chave = QStringLiteral("recursos-novo-codigo");
    RecursosDoServidor r;
    if (const std::optional<QVariant> lembrado = cx.lembrado(chave)) {
        const int bits = lembrado->toInt();
        r.leSoOConfirmado = bits & 1;
        r.instrucaoComposta = bits & 2;
        r.transacaoVisivel = bits & 4;
        return r;
    }
    const Registros q = cx.consulta(QStringLiteral("SELECT @@log_bin, @@binlog_format, VERSION()"));
    if (!q.eof()) {
        r.leSoOConfirmado = q.campo(0).toLongLong() == 0
                            || q.texto(1).compare(QStringLiteral("STATEMENT"), Qt::CaseInsensitive) != 0;
        const QString versao = q.texto(2);
        const QStringList numeros = versao.section(u'-', 0, 0).split(u'.');
        const int maior = numeros.value(0).toInt(), menor = numeros.value(1).toInt(), revisao = numeros.value(2).toInt();
        const bool mariadb = versao.contains(QStringLiteral("MariaDB"), Qt::CaseInsensitive);
        r.instrucaoComposta = mariadb && std::tuple(maior, menor, revisao) >= std::tuple(10, 1, 1);
        r.transacaoVisivel = mariadb && std::tuple(maior, menor) >= std::tuple(10, 3);
    }
    cx.lembra(chave, int(r.leSoOConfirmado) | int(r.instrucaoComposta) << 1 | int(r.transacaoVisivel) << 2);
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

// The reservation of one code of a table: a server lock named after the
// database, the table and the code, taken without waiting.
const QString& nomeDaReserva()
{
    static const QString n = QStringLiteral("CONCAT('kv_res_', MD5(CONCAT(DATABASE(), '.', ?, '.', ?)))");
    return n;
}

bool reserva(Conexao& cx, const QString& chave, const QString& codigo)
{
    const Registros r =
        cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(nomeDaReserva()), {chave, codigo});
    return !r.eof() && !r.campo(0).isNull() && r.campo(0).toLongLong() == 1;
}

// Released once the row is committed: at the end of the transaction, or at
// once outside one.
void liberaReserva(Conexao& cx, const QString& chave, const QString& codigo)
{
    try {
        cx.executaAoFimDaTransacao(QStringLiteral("reserva-codigo:%1:%2").arg(chave, codigo),
                                   QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(nomeDaReserva()), {chave, codigo});
    } catch (const Erro&) {
        // a lost session has dropped its locks already
    }
}

// Between two tries of a save another workstation's won: a random few
// milliseconds, so that the two do not meet again at once.
void pausaCurta()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(2, 20)));
}

bool regraInteira(RegraCodigo r) { return r != RegraCodigo::Expressao && r != RegraCodigo::Gemea; }

// Codes stepped past, in flight on other workstations, before a save waits
// for them instead.
constexpr int ReservasTentadas = 64;

// A proposed code that may be kept: a whole number above zero of at most nine
// digits, blanks around it ignored.
std::optional<QString> propostoValido(const QString& proposto)
{
    const QString codigo = proposto.trimmed();
    if (codigo.isEmpty() || codigo.size() > 9)
        return std::nullopt;
    for (QChar c : codigo)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    if (codigo.toLongLong() <= 0)
        return std::nullopt;
    return codigo;
}

// The chooser of a proposed code: the code while no row holds it, else the
// next code as proximoCodigoEm gives it.
EscolheCodigo escolheProposto(const QString& proposto, const QString& tabela, const QString& coluna)
{
    const std::optional<QString> codigo = propostoValido(proposto);
    return [=](Conexao& cx, bool leituraAtual) -> QString {
        if (codigo) {
            // a shared lock: it waits for a row another workstation has not
            // committed, and never for one that a refused save holds shared
            const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(coluna, tabela)
                + (leituraAtual ? QStringLiteral(" LOCK IN SHARE MODE") : QString());
            if (cx.consulta(sql, {*codigo}).eof())
                return *codigo;
        }
        return proximoCodigoEm(cx, coluna, tabela, leituraAtual);
    };
}

// The code of a new row of a whole-number column, reserved: the proposed code
// while no row holds it and no workstation has it reserved, else the next
// code (as proximoCodigoEm reads it), stepping past the codes other
// workstations hold reserved. atual makes the reads locking reads of the
// current rows. One statement where the server runs compound statements.
// Nothing when every code tried is reserved.
struct Reservado {
    QString codigo;
    bool proposto = false;
    // inside a transaction in which no table had been read or written before
    // the choice (known where the server tells it)
    bool transacaoVazia = false;
};
std::optional<Reservado> escolheEReserva(Conexao& cx, const QString& tabela, const QString& coluna, RegraCodigo regra,
                                         bool atual, const std::optional<QString>& proposto)
{
    const QString chave = tabela.toLower();
    const QString trava = atual ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
    if (!recursosDoServidor(cx).instrucaoComposta) {
        if (proposto
            && cx.consulta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tabela, coluna) + trava,
                           {*proposto})
                       .campo(0)
                       .toLongLong()
                   == 0
            && reserva(cx, chave, QString::number(proposto->toLongLong())))
            return Reservado {*proposto, true};
        qlonglong c = proximoCodigoEm(cx, coluna, tabela, atual, nullptr, regra).toLongLong();
        for (int n = 0; n < ReservasTentadas; ++n, ++c)
            if (reserva(cx, chave, QString::number(c)))
                return Reservado {QString::number(c)};
        return std::nullopt;
    }
    const ExtremosDoCodigo e = extremosDoCodigo(regra, coluna);
    // SELECT ... INTO, never a variable's DEFAULT: a subquery there is a
    // locking read, whose gap lock would stop other workstations' inserts
    // until this transaction ends
    QString maior = QStringLiteral("SELECT COALESCE(%1, 0) + 1 INTO c FROM %2").arg(maiorAbsoluto(e.agregados), tabela);
    if (!e.condicao.isEmpty())
        maior += QStringLiteral(" WHERE ") + e.condicao;
    maior += trava;
    QVariantList valores;
    const bool comVazia = recursosDoServidor(cx).transacaoVisivel;
    QString sql = QStringLiteral("BEGIN NOT ATOMIC DECLARE c BIGINT DEFAULT NULL; DECLARE n, t INT DEFAULT 0; "
                                 "DECLARE p BIGINT DEFAULT ?; DECLARE v INT DEFAULT %1; ")
                      .arg(comVazia ? QStringLiteral("@@in_transaction") : QStringLiteral("1"));
    valores << (proposto ? QVariant(proposto->toLongLong()) : QVariant());
    if (proposto) {
        sql += QStringLiteral("SELECT COUNT(*) INTO t FROM %1 WHERE %2 = p%3; "
                              "IF t = 0 AND IFNULL(GET_LOCK(CONCAT('kv_res_', MD5(CONCAT(DATABASE(), '.', ?, '.', p))), "
                              "0), 0) THEN SET c = p; END IF; ")
                   .arg(tabela, coluna, trava);
        valores << chave;
    }
    sql += QStringLiteral("IF c IS NULL THEN %1; WHILE n < %2 AND NOT IFNULL(GET_LOCK(CONCAT('kv_res_', "
                          "MD5(CONCAT(DATABASE(), '.', ?, '.', c))), 0), 0) DO SET c = c + 1; SET n = n + 1; "
                          "END WHILE; SET p = NULL; END IF; SELECT IF(n < %2, c, NULL), p IS NOT NULL, v = 0; END")
               .arg(maior)
               .arg(ReservasTentadas);
    valores += e.limites;
    valores << chave;
    const Registros r = cx.consulta(sql, valores);
    if (r.eof() || r.campo(0).isNull())
        return std::nullopt;
    const bool vazia = r.campo(2).toLongLong() != 0;
    if (r.campo(1).toLongLong() != 0)
        return Reservado {*proposto, true, vazia};
    return Reservado {QString::number(r.campo(0).toLongLong()), false, vazia};
}

// Whether a row holds the code (a locking read: the current rows). With
// renova, when one does, the transaction is committed and another of the
// same level begins at once, in the same statement where the server runs
// compound statements.
bool codigoTomado(Conexao& cx, const QString& tabela, const QString& coluna, const QString& codigo, bool renova)
{
    const QString conta =
        QStringLiteral("SELECT COUNT(*) %3FROM %1 WHERE %2 = ? LOCK IN SHARE MODE").arg(tabela, coluna);
    if (renova && recursosDoServidor(cx).instrucaoComposta) {
        const Registros r = cx.consulta(
            QStringLiteral("BEGIN NOT ATOMIC DECLARE t BIGINT DEFAULT 0; %1; IF t > 0 THEN COMMIT AND CHAIN; END IF; "
                           "SELECT t; END")
                .arg(conta.arg(QStringLiteral("INTO t "))),
            {codigo});
        return !r.eof() && r.campo(0).toLongLong() > 0;
    }
    const Registros r = cx.consulta(conta.arg(QString()), {codigo});
    const bool tomado = !r.eof() && r.campo(0).toLongLong() > 0;
    if (tomado && renova)
        cx.executa(QStringLiteral("COMMIT AND CHAIN"));
    return tomado;
}

// The save of a row with a new code without the table's lock (see
// InsereComNovoCodigo): escolhe, a proposed code, or neither (the next code).
QString insereReservando(Conexao& cx, const QString& tabela, const QString& coluna, const GravaComCodigo& grava,
                         const EscolheCodigo& escolhe, const std::optional<QString>& proposto)
{
    const auto comTrava = [&] {
        return GravaComNovoCodigo(cx, tabela, coluna, grava,
                                  escolhe ? escolhe
                                  : proposto ? escolheProposto(*proposto, tabela, coluna)
                                             : EscolheCodigo {});
    };
    if (!TemChaveUnica(cx, tabela, coluna))
        return comTrava();
    const bool transacao = cx.emTransacao();
    // A chooser of its own reads the rows in its own statements: inside a
    // transaction it would read them from the transaction's snapshot and
    // could not be asked again from the current rows without locking them to
    // the end, so there it saves under the table's lock, as before.
    if (transacao && escolhe)
        return comTrava();
    // the column's rule where this chooses the code itself
    const RegraCodigo regra = escolhe ? RegraCodigo::Expressao : regraDoCodigo(cx, coluna, tabela);
    const bool inteira = !escolhe && regraInteira(regra);
    if (!escolhe && !inteira && transacao)
        return comTrava();
    static const QString duplicado = QStringLiteral("1062");
    const QString chave = tabela.toLower();
    std::optional<QString> propostoLivre = proposto;
    QString recusado;
    int impasses = 0;
    // a transaction in which no table was read or written before this save
    // (see below), as the first choice found it
    bool transacaoVazia = false;
    int renovacoes = 0;
    for (int tentativa = 0;; ++tentativa) {
        // outside a transaction a code refused is chosen again from the
        // current rows (a locking read, whose locks end with its statement)
        // (on a cluster node a plain read: the row that refused the code is
        // on this node by then, and a locking read would only set this
        // node's saves against the cluster's)
        const bool atual = tentativa > 0 && !transacao && !cx.noDeCluster();
        std::optional<Reservado> r;
        try {
            if (inteira) {
                r = escolheEReserva(cx, tabela, coluna, regra, atual, propostoLivre);
            } else {
                const QString c = escolhe ? escolhe(cx, atual)
                                          : escolheProposto(propostoLivre.value_or(QString()), tabela, coluna)(cx, atual);
                if (reserva(cx, chave, c))
                    r = Reservado {c};
            }
        } catch (const ErroBanco& e) {
            if (!transacao && ErroDeImpasse(e) && ++impasses < TentativasCodigoTomado * TentativasImpasse) {
                pausaCurta();
                continue;
            }
            throw;
        }
        // every code tried is being saved by another workstation: this one
        // waits for them under the table's lock and chooses again, as before
        if (!r)
            return comTrava();
        if (tentativa == 0)
            transacaoVazia = transacao && r->transacaoVazia;
        const QString reservado = r->proposto ? QString::number(r->codigo.toLongLong()) : r->codigo;
        const bool mesmo = tentativa > 0 && r->codigo == recusado;
        try {
            // a newly chosen code refused is expected (and not logged); the
            // same code refused twice is an error as any other
            const ErroEsperado esperado(cx, mesmo ? QString() : duplicado);
            grava(r->codigo);
        } catch (const ErroBanco& e) {
            liberaReserva(cx, chave, reservado);
            // Outside a transaction a save a cluster refused at its commit
            // (another node's save of the same code won) left nothing and
            // runs again, its code chosen again, after a short random pause.
            if (!transacao && ErroDeImpasse(e) && ++impasses < TentativasCodigoTomado * TentativasImpasse) {
                pausaCurta();
                continue;
            }
            if (mesmo || e.numero() != duplicado)
                throw;
            if (transacao) {
                // Another workstation committed that code after this
                // transaction's snapshot, which cannot show the rows saved
                // since (a refusal by another key is the caller's). Where
                // nothing but this save ran in the transaction, it has
                // nothing to keep: it ends and goes on as a new one (of the
                // same level), whose snapshot shows that row, and the code is
                // chosen again. Elsewhere the save goes on under the table's
                // lock, reading the current rows (a refused proposal counts
                // as taken).
                const bool renova = transacaoVazia && ++renovacoes < TentativasCodigoTomado;
                if (!codigoTomado(cx, tabela, coluna, r->codigo, renova))
                    throw;
                if (!renova)
                    return GravaComNovoCodigo(cx, tabela, coluna, grava);
                recusado = r->codigo;
                if (r->proposto)
                    propostoLivre.reset();   // taken: the next code
                continue;
            }
            if (tentativa >= 10000)
                throw ErroBanco(QObject::tr("Outro terminal está gravando em %1; tente de novo.").arg(tabela));
            recusado = r->codigo;
            if (r->proposto)
                propostoLivre.reset();   // taken: the next code
            continue;
        } catch (...) {
            liberaReserva(cx, chave, reservado);
            throw;
        }
        liberaReserva(cx, chave, reservado);
        return r->codigo;
    }
}

// The save of GravaComNovoCodigo outside a transaction where the server runs
// compound statements: every trip to the server made while the table's lock
// is held keeps the other workstations waiting, so the lock, the choice of
// the code (for a whole-number column, by the rule's own index lookup) and
// its reservation go in one statement, grava's statements follow, and the
// commit and the releases go in one more. A save that fails leaves the
// releases to the end of its rollback. The code chosen goes to codigo before
// grava runs.
void gravaNumaTransacaoCurta(Conexao& cx, Transacao& t, const QString& tabela, const QString& coluna,
                             const QString& chave, bool comChave, const std::optional<RegraCodigo>& regra,
                             const EscolheCodigo& escolhe, const GravaComCodigo& grava, QString& codigo)
{
    QStringList liberar;
    QVariantList valoresLiberar;
    const auto deixaParaOFim = [&] {
        // after the rollback, as the transaction's other releases
        if (!liberar.isEmpty())
            cx.executaAoFimDaTransacao(QStringLiteral("liberacoes-codigo:") + chave,
                                       QStringLiteral("DO ") + liberar.join(QStringLiteral(", ")), valoresLiberar);
    };
    const QString semTrava = QObject::tr("Outro terminal está gravando em %1; tente de novo.").arg(chave);
    try {
        const int espera = comChave ? EsperaCortesiaCodigoSegundos : EsperaCodigoSegundos;
        if (!escolhe && regra && regraInteira(*regra)) {
            const ExtremosDoCodigo e = extremosDoCodigo(*regra, coluna);
            const QString maior = maiorAbsoluto(e.agregados);
            QString escolha = QStringLiteral("SELECT COALESCE(%1, 0) + 1 INTO kv_c FROM %2").arg(maior, tabela);
            if (!e.condicao.isEmpty())
                escolha += QStringLiteral(" WHERE ") + e.condicao;
            escolha += QStringLiteral(" LOCK IN SHARE MODE");
            QString sql = QStringLiteral("BEGIN NOT ATOMIC DECLARE kv_t INT DEFAULT NULL; DECLARE kv_c BIGINT DEFAULT NULL; "
                                         "DECLARE kv_r INT DEFAULT NULL; SET kv_t = GET_LOCK(%1, %2); ")
                              .arg(nomeDaTrava())
                              .arg(espera);
            QVariantList valores {chave};
            // without a key of its own no code is chosen without the lock
            sql += QStringLiteral("IF kv_t = 1%1 THEN %2; ").arg(comChave ? QStringLiteral(" OR TRUE") : QString(), escolha);
            valores += e.limites;
            if (comChave) {
                sql += QStringLiteral("SET kv_r = GET_LOCK(CONCAT('kv_res_', MD5(CONCAT(DATABASE(), '.', ?, '.', kv_c))), 0); ");
                valores << chave;
            }
            sql += QStringLiteral("END IF; SELECT kv_t, kv_c, kv_r; END");
            Registros r;
            try {
                r = cx.consulta(sql, valores);
            } catch (...) {
                // the lock may have been taken before the statement failed
                liberar << QStringLiteral("RELEASE_LOCK(%1)").arg(nomeDaTrava());
                valoresLiberar << chave;
                throw;
            }
            if (r.eof())
                throw ErroBanco(semTrava);
            if (!r.campo(0).isNull() && r.campo(0).toLongLong() == 1) {
                liberar << QStringLiteral("RELEASE_LOCK(%1)").arg(nomeDaTrava());
                valoresLiberar << chave;
            }
            if (r.campo(1).isNull())
                throw ErroBanco(semTrava);
            codigo = QString::number(r.campo(1).toLongLong());
            if (!r.campo(2).isNull() && r.campo(2).toLongLong() == 1) {
                liberar << QStringLiteral("RELEASE_LOCK(%1)").arg(nomeDaReserva());
                valoresLiberar << chave << codigo;
            }
        } else {
            if (trava(cx, chave, comChave)) {
                liberar << QStringLiteral("RELEASE_LOCK(%1)").arg(nomeDaTrava());
                valoresLiberar << chave;
            }
            codigo = escolhe ? escolhe(cx, true) : proximoCodigoEm(cx, coluna, tabela, true, nullptr, regra);
            if (comChave && reserva(cx, chave, codigo)) {
                liberar << QStringLiteral("RELEASE_LOCK(%1)").arg(nomeDaReserva());
                valoresLiberar << chave << codigo;
            }
        }
        grava(codigo);
        if (!liberar.isEmpty()) {
            cx.executa(QStringLiteral("BEGIN NOT ATOMIC COMMIT; DO %1; END").arg(liberar.join(QStringLiteral(", "))),
                       valoresLiberar);
            liberar.clear();
        }
        t.commit();
    } catch (...) {
        deixaParaOFim();
        throw;
    }
}

} // namespace

QString GravaComNovoCodigo(Conexao& cx, const QString& tabela, const QString& coluna, const GravaComCodigo& grava,
                           const EscolheCodigo& escolhe)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    verificaIdentificador(coluna, QObject::tr("coluna"));
    const QString chave = tabela.toLower();
    // the column's type is read before the lock, which then covers only the
    // lookup and the write
    const std::optional<RegraCodigo> regra =
        escolhe ? std::nullopt : std::optional<RegraCodigo>(regraDoCodigo(cx, coluna, tabela));
    // Where saves without the lock may run (the code column has a key), the
    // code is also reserved as they reserve theirs, so that they step past it
    // instead of taking it too and waiting for this save; one of them holding
    // it already is settled by the key.
    const bool comChave = TemChaveUnica(cx, tabela, coluna);
    // On a node of a Galera cluster, where the key decides: a locking read
    // holds nothing on the other nodes and only sets this node's transactions
    // and the cluster's against each other, so the code is chosen from what
    // the cluster committed last and the key settles a code taken meanwhile.
    const bool cluster = comChave && cx.noDeCluster();
    // (once: where every code tried is in flight elsewhere, the reserving save
    // comes back here and the save goes on as below)
    static thread_local bool reservando = false;
    if (cluster && !cx.emTransacao() && !reservando) {
        reservando = true;
        const auto fim = qScopeGuard([] { reservando = false; });
        return insereReservando(
            cx, tabela, coluna,
            [&](const QString& codigo) {
                EmTransacao(cx, [&](Transacao& t) {
                    grava(codigo);
                    t.commit();
                });
            },
            escolhe, std::nullopt);
    }
    // Inside a transaction: the code is chosen from the current rows (a
    // locking read) and the lock and the reservation last until it ends.
    const auto escolheEGrava = [&] {
        const QString pendencia = QStringLiteral("trava-codigo:") + chave;
        if (!cx.pendenteAoFimDaTransacao(pendencia) && trava(cx, chave, comChave))
            cx.executaAoFimDaTransacao(pendencia, liberacao(), {chave});
        if (cluster)
            // the node up to the cluster's last commit before the code is read
            // (with a bound value: the driver's direct path misreads the answer
            // of a statement that begins with SET)
            cx.consultaDecisiva(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 0 = ?").arg(tabela), {1});
        const QString codigo = escolhe ? escolhe(cx, !cluster)
                                       : proximoCodigoEm(cx, coluna, tabela, !cluster, nullptr, regra);
        if (comChave && reserva(cx, chave, codigo))
            liberaReserva(cx, chave, codigo);   // at the end of the transaction
        grava(codigo);
        return codigo;
    };
    if (cx.emTransacao())
        return escolheEGrava();
    // Outside one, the choice and grava run in a transaction of their own:
    // whatever the server refuses leaves nothing written, and the whole save
    // runs again when another workstation (on this server or on another node
    // of a cluster) took the same code in between: refused by the code's key
    // (1062), or by the cluster at the commit (1213, run again by
    // EmTransacao). A key refusing the same code twice is another key's, and
    // goes to the caller.
    static const QString duplicado = QStringLiteral("1062");
    QString recusado;
    for (int tentativa = 1;; ++tentativa) {
        QString codigo;
        try {
            const ErroEsperado esperado(cx, comChave ? duplicado : QString());
            EmTransacao(cx, [&](Transacao& t) {
                codigo.clear();
                if (!cluster && recursosDoServidor(cx).instrucaoComposta) {
                    gravaNumaTransacaoCurta(cx, t, tabela, coluna, chave, comChave, regra, escolhe, grava, codigo);
                    return;
                }
                codigo = escolheEGrava();
                t.commit();
            });
            return codigo;
        } catch (const ErroBanco& e) {
            // a refusal by the cluster that outlasted EmTransacao's tries runs
            // the save again too: each try chooses its code anew
            const bool tomado = comChave && e.numero() == duplicado && !codigo.isEmpty() && codigo != recusado;
            if ((!tomado && !(comChave && ErroDeImpasse(e))) || tentativa >= TentativasCodigoTomado)
                throw;
            if (tomado)
                recusado = codigo;
        }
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
    verificaIdentificador(tabela, QObject::tr("tabela"));
    verificaIdentificador(coluna, QObject::tr("coluna"));
    return insereReservando(cx, tabela, coluna, grava, escolhe, std::nullopt);
}

QString InsereComCodigoProposto(Conexao& cx, const QString& tabela, const QString& coluna, const QString& proposto,
                                const GravaComCodigo& grava)
{
    verificaIdentificador(tabela, QObject::tr("tabela"));
    verificaIdentificador(coluna, QObject::tr("coluna"));
    return insereReservando(cx, tabela, coluna, grava, {}, propostoValido(proposto));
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

/*
 * Replaces passwords stored as plain text by a hash or a sealed value, provided the column is wide
 * enough for the result. Both writers measure the column with LarguraDaColuna first, then update
 * inside a transaction with the old value in the WHERE clause, so a value changed in the meantime
 * is not overwritten. GravaHashSenhaOperador handles one operator, and SelaSegredos goes through a
 * fixed list of tables, whose results SelaSegredosDaFerramenta reports.
 */
#include "segredosbase.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/segredos.h"

#include <limits>

namespace schema {

std::optional<int> LarguraDaColuna(core::Conexao& cx, const QString& tabela, const QString& coluna)
{
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS "
                       "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
        {tabela, coluna});
    // The length is NULL for a column that is not text, which is treated like a missing column.
    if (r.vazio() || r.campo(0).isNull())
        return std::nullopt;
    // A LONGTEXT reports 4294967295, which does not fit an int, so the width is capped at
    // 2147483647.
    return int(std::min<qlonglong>(r.campo(0).toLongLong(), std::numeric_limits<int>::max()));
}

bool GravaHashSenhaOperador(core::Conexao& cx, const QVariant& codigo, const QString& guardada, const QString& hash)
{
    try {
        const auto largura = LarguraDaColuna(cx, QStringLiteral("SENHA_ABERTURA"), QStringLiteral("SENHA"));
        // Checked before anything is written: with a column shorter than the hash, the operator's
        // row is not touched.
        if (!largura || *largura < hash.size())
            return false;
        ModoEstrito modo(cx);   // a value longer than the column is refused, never cut
        core::Transacao t(cx);
        // Matching the old password too means that one changed since it was read stays; the
        // read-back then finds no hash and the result is false.
        cx.executa(QStringLiteral("UPDATE SENHA_ABERTURA SET SENHA = ? WHERE SHCOD = ? AND SENHA = ?"),
                   {hash, codigo, guardada});
        const core::Registros r =
            cx.consulta(QStringLiteral("SELECT SENHA FROM SENHA_ABERTURA WHERE SHCOD = ?"), {codigo});
        // No row for this code counts as not stored. With several rows, each must hold the hash
        // for the result to be true.
        bool gravado = !r.vazio();
        for (const auto& l : r.linhas()) {
            const QString lido = l[0].toString();
            if (lido == hash)
                continue;
            gravado = false;
            // A table without transactions keeps what the statement wrote: put the
            // plain password back over a cut hash.
            if (!lido.isEmpty() && hash.startsWith(lido))
                cx.executa(QStringLiteral("UPDATE SENHA_ABERTURA SET SENHA = ? WHERE SHCOD = ? AND SENHA = ?"),
                           {guardada, codigo, lido});
        }
        // Committed even when gravado is false, so that a plain password put back above is kept.
        t.commit();
        return gravado;
    } catch (const core::ErroBanco&) {
        return false;   // the plain password stays; the login goes on
    }
}

namespace {

// One table to protect. The names go into the SQL text unquoted, so they have to be fixed
// identifiers such as those listed in SelaSegredos.
struct Alvo {
    QString tabela;
    QString chave;          // empty: the settings row, one row without a key
    QStringList colunas;
    bool hash;              // passwords that are only compared: a hash; otherwise sealed
};

// Lets SelaSegredos run again over the same data without hashing or sealing a value twice. Both
// forms are tested whichever one the table uses.
bool jaProtegido(const QString& v) { return core::RegistroEhHash(v) || core::EhCifrado(v); }

// Used for the key column instead of LarguraDaColuna, which gives nullopt for a numeric key
// although the column exists.
bool colunaExiste(core::Conexao& cx, const QString& tabela, const QString& coluna)
{
    return !cx.consulta(QStringLiteral("SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                       "AND TABLE_NAME = ? AND COLUMN_NAME = ?"),
                        {tabela, coluna})
                .vazio();
}

} // namespace

QList<ResultadoSelagem> SelaSegredos(core::Conexao& cx)
{
    const QList<Alvo> alvos {
        {QStringLiteral("SENHA_ABERTURA"), QStringLiteral("SHCOD"), {QStringLiteral("SENHA")}, true},
        {QStringLiteral("EMPRESAS"), QStringLiteral("EMP_COD"), {QStringLiteral("EMP_SENHACERTIFICADO")}, false},
        {QStringLiteral("CONFIGURA"),
         {},
         {QStringLiteral("CONF_PED_ONLINE_SENHA_FTP"), QStringLiteral("CONF_EMAIL_SENHA_SMTP"),
          QStringLiteral("CONF_BOLETO_WEB_SENHA"), QStringLiteral("CONF_BOLETO_WEB_SENHA_SACADO"),
          QStringLiteral("CONF_NFSE_SENHA"), QStringLiteral("CONF_LOCALIZACAO_CHAVE")},
         false},
    };
    QList<ResultadoSelagem> resultados;
    for (const Alvo& a : alvos) {
        QStringList colunas;
        QList<int> larguras;
        // Columns this database lacks are dropped here. colunas and larguras grow together, so
        // index i means the same column in both.
        for (const QString& c : a.colunas)
            if (const auto l = LarguraDaColuna(cx, a.tabela, c)) {
                colunas << c;
                larguras << *l;
            }
        // A table skipped here gets no entry in the results, unlike one in which nothing needed
        // sealing, which reports 0.
        if (colunas.isEmpty() || (!a.chave.isEmpty() && !colunaExiste(cx, a.tabela, a.chave)))
            continue;
        ResultadoSelagem res;
        res.tabela = a.tabela;
        const QString lista = colunas.join(QStringLiteral(", "));
        // NULL fills the key's place in a table without one, so in both cases l[0] is the key and
        // l[i + 1] is the value of colunas[i].
        const core::Registros r = cx.consulta(QStringLiteral("SELECT ") + (a.chave.isEmpty() ? QStringLiteral("NULL") : a.chave)
                                              + QStringLiteral(", ") + lista + QStringLiteral(" FROM ") + a.tabela);
        struct Troca {
            QString coluna;
            QVariant chave;
            QString antes, depois;
        };
        // Changes are collected first and written after the whole result has been examined, so a
        // table with nothing to change opens no transaction.
        QList<Troca> trocas;
        for (const auto& l : r.linhas()) {
            for (int i = 0; i < colunas.size(); ++i) {
                const QString v = l[i + 1].toString();
                if (v.isEmpty() || jaProtegido(v))
                    continue;
                // Names the row for the report, such as " (EMP_COD 7)". The message gives the
                // place and the lengths but not the password.
                const QString onde = a.chave.isEmpty() ? QString()
                                                       : QStringLiteral(" (%1 %2)").arg(a.chave, l[0].toString());
                const QString protegido = a.hash ? core::RegistroSenha(v) : core::Cifra(v);
                const int tamanho = int(protegido.size());
                // A form of 60 characters for a column of 20 is reported, and the plain value
                // stays.
                if (tamanho > larguras[i]) {
                    res.mantidos << QStringLiteral("%1.%2%3: a coluna de %4 caracteres não comporta o valor "
                                                   "protegido (%5)")
                                        .arg(a.tabela, colunas[i], onde)
                                        .arg(larguras[i])
                                        .arg(tamanho);
                    continue;
                }
                trocas.append({colunas[i], l[0], v, protegido});
            }
        }
        if (!trocas.isEmpty()) {
            core::Transacao t(cx);
            for (const Troca& tr : trocas) {
                const QString sql = QStringLiteral("UPDATE ") + a.tabela + QStringLiteral(" SET ") + tr.coluna
                    + QStringLiteral(" = ? WHERE ") + tr.coluna + QStringLiteral(" = ?");
                // Without a key the old value alone selects the row; with one, the key confines
                // the change to the row that was read.
                if (a.chave.isEmpty())
                    res.selados += int(cx.executa(sql, {tr.depois, tr.antes}));
                else
                    res.selados += int(cx.executa(sql + QStringLiteral(" AND ") + a.chave + QStringLiteral(" = ?"),
                                                  {tr.depois, tr.antes, tr.chave}));
            }
            t.commit();
        }
        resultados << res;
    }
    return resultados;
}

void SelaSegredosDaFerramenta(core::Conexao& cx, Painel& painel)
{
    // The report starts only after every table has been handled; an exception in SelaSegredos
    // leaves the list without any of these lines.
    for (const ResultadoSelagem& r : SelaSegredos(cx)) {
        painel.adicionaRelatorio(QStringLiteral("Senhas protegidas em %1: %2").arg(r.tabela).arg(r.selados));
        for (const QString& m : r.mantidos)
            painel.adicionaRelatorio(QStringLiteral("Mantida sem proteção: ") + m);
    }
}

} // namespace schema

/*
 * Decides whether text fits the Windows-1252 tables and what to do when it does not.
 * CaractereNaoGravavel finds the offending character, RecusaTexto words the refusal, and the
 * Verifica functions raise it, with the width taken from an installed lookup. ValoresParaServidor
 * applies the same character test to bound values, refusing them in writes and substituting in
 * other statements. The last functions choose what an operator reads about an error and let a
 * secondary write fail without stopping the caller.
 */
#include "gravavel.h"

#include "cp1252.h"
#include "copiaseguranca.h"
#include "erros.h"

#include <QDebug>
#include <QObject>

namespace core {
namespace {

ConsultaLargura& consultaLargura()
{
    static ConsultaLargura c;
    return c;
}

// Skips leading blanks and opening parentheses, so "(select 1)" gives "SELECT". A statement
// starting with any other sign gives an empty word, which matches neither the reading nor the
// writing list.
QString primeiraPalavra(const QString& sql)
{
    qsizetype i = 0;
    while (i < sql.size() && (sql[i].isSpace() || sql[i] == QLatin1Char('(')))
        ++i;
    qsizetype f = i;
    while (f < sql.size() && sql[f].isLetter())
        ++f;
    return sql.mid(i, f - i).toUpper();
}

// The five places Windows-1252 leaves unassigned: the code page keeps them as
// the C1 controls of the same number, but they are no character to store.
bool naoAtribuido(char16_t u) { return u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D; }

// What stands in a lookup for a character the tables cannot hold: an
// unassigned place that no saved text holds (saves refuse it), unique in the
// latin1 collations, so the comparison runs and matches nothing.
constexpr char16_t SemPar = 0x81;

bool instrucaoQueGrava(const QString& sql)
{
    const QString p = primeiraPalavra(sql);
    return p == QLatin1String("INSERT") || p == QLatin1String("UPDATE") || p == QLatin1String("REPLACE");
}

} // namespace

std::optional<QString> CaractereNaoGravavel(const QString& texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.unicode() != 0 && c.unicode() < 0x80)
            continue;   // ASCII: every code page holds it
        // Pairs are tested before single units so that the message can show the whole character
        // and not half of it.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            return texto.mid(i, 2);
        if (c.unicode() == 0 || naoAtribuido(c.unicode()) || !cabeEmCp1252(c))
            return QString(c);
    }
    return std::nullopt;
}

QString RecusaTexto(const QString& campo, const QString& texto, int largura)
{
    // The character test precedes the width test. Once it passes, no surrogate pair is left, so
    // size() counts real characters: with largura 40, 40 characters pass and 41 are refused.
    if (const auto c = CaractereNaoGravavel(texto)) {
        // A NUL has nothing to show between the quotes, hence its own message.
        if (c->size() == 1 && c->at(0).unicode() == 0)
            return QObject::tr("O campo %1 contém um caractere nulo, que não pode ser gravado, verifique.").arg(campo);
        return QObject::tr("O campo %1 contém o caractere \"%2\", que não pode ser gravado, verifique.")
            .arg(campo, *c);
    }
    if (largura > 0 && texto.size() > largura)
        return QObject::tr("%1 aceita no máximo %2 caracteres, verifique.").arg(campo).arg(largura);
    return {};
}

void VerificaTextoGravavel(const QString& campo, const QString& texto, int largura)
{
    const QString recusa = RecusaTexto(campo, texto, largura);
    if (!recusa.isEmpty())
        throw ErroValorRecusado(recusa);
}

void defineConsultaLargura(ConsultaLargura consulta) { consultaLargura() = std::move(consulta); }

int larguraDaColuna(const QString& tabela, const QString& coluna)
{
    // Until a lookup is installed every width is 0, which turns off the length check but not the
    // character check.
    return consultaLargura() ? consultaLargura()(tabela, coluna) : 0;
}

void VerificaValorGravavel(const QString& tabela, const QString& coluna, const QString& valor, const QString& campo)
{
    VerificaTextoGravavel(campo.isEmpty() ? coluna : campo, valor, larguraDaColuna(tabela, coluna));
}

bool InstrucaoDeLeitura(const QString& sql)
{
    const QString p = primeiraPalavra(sql);
    return p == QLatin1String("SELECT") || p == QLatin1String("SHOW") || p == QLatin1String("DESCRIBE")
        || p == QLatin1String("EXPLAIN");
}

// Returns the list unchanged unless some text needs replacing. In a SELECT, "A→" goes out as "A"
// followed by U+0081, and an emoji, two units in Qt, becomes a single U+0081.
QVariantList ValoresParaServidor(const QString& sql, const QVariantList& valores)
{
    QVariantList saida;
    bool grava = false, decidido = false;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        const QVariant& v = valores[i];
        // Only values held as QString are examined; numbers, dates and byte arrays go through as
        // they are.
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString& s = *static_cast<const QString*>(v.constData());
        if (!CaractereNaoGravavel(s))
            continue;
        // The statement's first word is read at most once, and only after a text has failed the
        // test, so ordinary statements skip that work.
        if (!decidido) {
            grava = instrucaoQueGrava(sql);
            decidido = true;
        }
        if (grava)
            throw ErroValorRecusado(RecusaTexto(QObject::tr("digitado"), s));
        // A server in a latin1 session would fail the whole statement with a
        // mix of collations; every such character stands as one that no row holds.
        QString trocado;
        trocado.reserve(s.size());
        for (qsizetype k = 0; k < s.size(); ++k) {
            const QChar c = s[k];
            if (c.unicode() == 0) {
                // In a lookup a NUL is sent as it is; only the characters the code page lacks are
                // swapped.
                trocado += c;
            } else if (c.isHighSurrogate() && k + 1 < s.size() && s[k + 1].isLowSurrogate()) {
                trocado += QChar(SemPar);
                // Steps over the low half, already covered by the one substitute.
                ++k;
            } else {
                trocado += (naoAtribuido(c.unicode()) || !cabeEmCp1252(c)) ? QChar(SemPar) : c;
            }
        }
        // The copy is made at the first replacement. An empty saida can mean "nothing changed"
        // because valores holds at least one item inside this loop.
        if (saida.isEmpty())
            saida = valores;
        saida[i] = trocado;
    }
    return saida.isEmpty() ? valores : saida;
}

QString MensagemParaOperador(const std::exception& e)
{
    if (const auto* b = dynamic_cast<const ErroBanco*>(&e)) {
        // Errors without an SQLSTATE, and lost connections, carry wording meant for the operator.
        // Any other database error shows at most its number, since the server's text may quote
        // SQL.
        if (b->estado().isEmpty() || dynamic_cast<const ErroConexaoInterrompida*>(b))
            return b->texto();   // our own text
        return b->numero().isEmpty()
            ? QObject::tr("O banco de dados recusou a operação, que não foi concluída.")
            : QObject::tr("O banco de dados recusou a operação, que não foi concluída (erro %1).").arg(b->numero());
    }
    if (const auto* erro = dynamic_cast<const Erro*>(&e))
        return erro->texto();
    return QString::fromUtf8(e.what());
}

void GravaCopiaSemInterromper(const char* oque, const std::function<void()>& escreve)
{
    try {
        escreve();
    } catch (const ErroConexaoInterrompida&) {
        // This handler must stay ahead of the ErroBanco one, which would otherwise log a lost
        // connection and let the caller carry on without it.
        throw;
    } catch (const ErroBanco& e) {
        // Other database errors end here as a log entry, so the caller cannot tell that the write
        // failed. Exceptions of other types still pass through.
        qWarning().noquote() << oque << e.detalhe();
    }
}

} // namespace core

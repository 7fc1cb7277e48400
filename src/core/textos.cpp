/*
 * Cuts texts and Windows-1252 text files into pieces. The splitters write to a shared list and
 * counter that each call empties first, so a caller must take its parts before the next split. The
 * file readers load the whole file on every call and pick a line or the text after a key. The
 * string readers build on two helpers that count positions from 1 and use 0 for "not found", and
 * they differ mainly in what they return when a marker is missing.
 */
#include "textos.h"

#include "cp1252.h"
#include "erros.h"
#include "filtros.h"
#include "globais.h"

#include "platform/caminhos.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <algorithm>
#include <optional>

namespace core {
namespace {

void inicia()
{
    PARTES_TEXTO().clear();
    QTD_PARTES() = 0;
}

// The counter moves together with the list, so both must change only here and in inicia.
void guarda(const QString& parte)
{
    PARTES_TEXTO().append(parte);
    ++QTD_PARTES();
}

// A comma closes a part even when it is empty; a blank closes one only when it holds something
// else. "a,,b c" gives "a", "", "b" and "c".
void separaVirgulaBranco(const QString& texto)
{
    inicia();
    if (texto.isEmpty())
        return;
    QString parte;
    // The added blank closes the last word, which would otherwise be lost.
    for (QChar c : texto + QLatin1Char(' ')) {
        if (c == ',') {
            guarda(parte);
            parte.clear();
        } else if (c == ' ') {
            if (std::any_of(parte.begin(), parte.end(), [](QChar x) { return x != ' '; })) {
                guarda(parte);
                parte.clear();
            } else {
                // Leading blanks stay in the part, so "a, b" gives "a" and " b".
                parte += c;
            }
        } else {
            parte += c;
        }
    }
}

// InStr: 1-based position of marcador in texto from inicio; 0 when absent. An
// empty marker is found at inicio itself.
int posicao(const QString& texto, const QString& marcador, int inicio = 1)
{
    if (inicio < 1 || inicio > texto.size())
        return 0;
    if (marcador.isEmpty())
        return inicio;
    // indexOf counts from 0 and gives -1 when absent, so adding 1 yields the position or 0: "=" in
    // "ab=c" is at 3.
    return int(texto.indexOf(marcador, inicio - 1)) + 1;
}

// Mid(texto, inicio[, quantidade]) with 1-based inicio.
QString meio(const QString& texto, int inicio, int quantidade = -1)
{
    if (inicio < 1)
        inicio = 1;
    if (quantidade < 0)
        return texto.mid(inicio - 1);
    return texto.mid(inicio - 1, quantidade);
}

// The file's text, or nothing when the path names no ordinary file.
std::optional<QString> leTextoTextos(const QString& arq)
{
    const QString caminho = platform::caminho(arq);
    const QFileInfo info(caminho);
    // No value means an unreadable path, while an empty file gives an empty text; LER_BOUND
    // depends on that difference.
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return deCp1252(f.readAll());
}

// Lines as a line reader gives them: CR LF or a lone CR ends a line; a lone LF
// belongs to the line; a last line without an ending still counts.
QStringList linhas(const QString& texto)
{
    QStringList out;
    QString atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r') {
            out << atual;
            atual.clear();
            // Skips the LF of a CR LF pair, which would otherwise open the next line.
            if (i + 1 < texto.size() && texto[i + 1] == '\n')
                ++i;
        } else {
            atual += texto[i];
        }
    }
    // A text ending in CR LF adds no empty line here: "a" CR LF counts as one line.
    if (!atual.isEmpty())
        out << atual;
    return out;
}

} // namespace

void SeparaPorVirgula(const QString& texto) { separaVirgulaBranco(texto); }
void SeparaPorVirgula2(const QString& texto) { separaVirgulaBranco(texto); }

// A part is stored only when a bar closes it, so "a|b|" gives two parts and "a|b" gives one.
void SeparaPorBarra(const QString& texto)
{
    inicia();
    if (texto.isEmpty())
        return;
    QString parte;
    for (QChar c : texto) {
        if (c == '|') {
            guarda(parte);
            parte.clear();
        } else {
            parte += c;
        }
    }
}

int TamanhoAposMarcador(const QString& texto, const QString& marcador)
{
    if (texto.isEmpty())
        return 0;
    const int p = posicao(texto, marcador);
    // For "ab=cd" and "=", the position is 3 and the result 5 - 3 = 2.
    return p > 0 ? int(texto.size()) - p : int(texto.size());
}

CL_DIVERSOS& CL_DIVERSOS::instancia()
{
    static CL_DIVERSOS unica;
    return unica;
}

QString CL_DIVERSOS::LER_ARQ(const QString& ARQ, int linha) const
{
    const auto texto = leTextoTextos(ARQ);
    if (!texto || linha < 1)
        return {};
    // value() gives an empty string past the last line, so a short file and an empty line look the
    // same to the caller.
    return linhas(*texto).value(linha - 1);
}

int CL_DIVERSOS::LER_LINHAS(const QString& ARQ) const
{
    const auto texto = leTextoTextos(ARQ);
    return texto ? int(linhas(*texto).size()) : 0;
}

void CL_DIVERSOS::LER_BOUND(const QString& ARQ, QStringList& bnd) const
{
    const auto texto = leTextoTextos(ARQ);
    if (!texto)
        throw ErroArquivo(QObject::tr("Arquivo não encontrado: %1").arg(ARQ));
    // Only CR LF splits here, so a lone CR stays inside its cell and a final CR LF adds an empty
    // last cell, unlike in LER_LINHAS. An empty file gives no cells, not one empty cell.
    bnd = texto->isEmpty() ? QStringList() : texto->split(QStringLiteral("\r\n"));
}

QString CL_DIVERSOS::LER_ARQ2(const QString& ARQ, int linha) const
{
    // Tests the file first because LER_BOUND throws for a missing one, while this reader answers
    // with an empty string.
    if (!leTextoTextos(ARQ) || linha < 1)
        return {};
    QStringList bnd;
    LER_BOUND(ARQ, bnd);
    return bnd.value(linha - 1);
}

// The key may stand anywhere in a line and letter case counts; the first line holding it wins and
// the text after it is returned untrimmed.
QString CL_DIVERSOS::LER_VAR(const QString& ARQ, const QString& Var) const
{
    const auto texto = leTextoTextos(ARQ);
    if (!texto)
        return {};
    for (const QString& l : linhas(*texto)) {
        const qsizetype p = l.indexOf(Var);
        if (p >= 0)
            return l.mid(p + Var.size());
    }
    return {};
}

// Unlike LER_VAR, the key must open the line. With somenteVerifica, "EXISTE" tells a key with an
// empty value from an absent key.
QString CL_DIVERSOS::LER_VAR2(const QString& ARQ, const QString& Var, bool somenteVerifica) const
{
    const auto texto = leTextoTextos(ARQ);
    if (!texto)
        return {};
    for (const QString& l : linhas(*texto))
        if (l.startsWith(Var))
            return somenteVerifica ? QStringLiteral("EXISTE") : l.mid(Var.size());
    return {};
}

QString CL_DIVERSOS::LER_APOS(const QString& linha, const QString& APOS, bool retorna_linha_sem_marcador) const
{
    const int p = posicao(linha, APOS);
    // Moves one character past the marker's start, whatever its length; LER_APOS2 skips the whole
    // marker.
    if (p > 0)
        return meio(linha, p + 1);
    return retorna_linha_sem_marcador ? linha : QString();
}

QString CL_DIVERSOS::LER_APOS2(const QString& linha, const QString& APOS, bool retorna_linha_sem_marcador) const
{
    const int p = posicao(linha, APOS);
    if (p > 0)
        return meio(linha, p + int(APOS.size()));
    return retorna_linha_sem_marcador ? linha : QString();
}

QString CL_DIVERSOS::LER_ATE(const QString& STR, const QString& limite) const
{
    const int p = posicao(STR, limite);
    // A marker that is absent or at position 1 gives an empty string; LER_ATE2 returns the whole
    // text in both cases.
    return p > 1 ? STR.left(p - 1) : QString();
}

QString CL_DIVERSOS::LER_ATE2(const QString& STR, const QString& limite, bool mantem_marcador_na_string) const
{
    if (STR.isEmpty())
        return {};
    const int p = posicao(STR, limite);
    if (p > 1)
        return STR.left(mantem_marcador_na_string ? p : p - 1);
    return STR;
}

QString CL_DIVERSOS::LER_ENTRE(const QString& STR, const QString& INI, const QString& fim) const
{
    QString t = STR;
    // The added dot guarantees that a "." start marker is found.
    if (INI == QLatin1String("."))
        t += '.';
    QString marcadorFim = fim;
    if (fim.isEmpty() || posicao(t, fim) == 0) {
        // A missing end marker becomes a slash put at the end, so the reading runs to the end of
        // the text unless a slash comes earlier.
        t += '/';
        marcadorFim = QStringLiteral("/");
    }
    const int p1 = posicao(t, INI);
    const int p2 = posicao(t, marcadorFim);
    if (p1 == 0 || p2 == 0)
        return {};
    // With different markers only the first occurrence of each counts: "a(b)c" has them at 2 and 4
    // and gives "b". An end before the start gives nothing.
    if (INI != marcadorFim)
        return p2 > p1 ? meio(t, p1 + 1, p2 - p1 - 1) : QString();
    // With equal markers the end is the second occurrence, or the end of the text if there is
    // none.
    const int proximo = posicao(t, marcadorFim, p1 + 1);
    return proximo > 0 ? meio(t, p1 + 1, proximo - p1 - 1) : meio(t, p1 + 1);
}

QString CL_DIVERSOS::LER_ENTRE2(const QString& STR, const QString& INI, const QString& fim, int QTD_PULO) const
{
    if (INI.isEmpty())
        return {};
    const QChar ini = INI[0];
    int p = 0, vistos = 0;
    for (int i = 0; i < STR.size(); ++i) {
        // The counter moves only on a match, so QTD_PULO = 1 starts after the second occurrence.
        // Only the first character of each marker is compared.
        if (STR[i] == ini && vistos++ == qMax(QTD_PULO, 0)) {
            p = i + 1;
            break;
        }
    }
    if (p == 0)
        return {};
    QString out;
    for (int i = p; i < STR.size(); ++i) {
        // An end marker right after the start is taken as content, since the end is sought only
        // once something was read.
        if (!out.isEmpty() && !fim.isEmpty() && STR[i] == fim[0])
            break;
        out += STR[i];
    }
    return out;
}

QString CL_DIVERSOS::LER_ENTRE3(const QString& STR, const QString& marcador, int qtd_marcadores,
                                const QString& ignorar, bool ler_apos_marcador) const
{
    QString out;
    if (!marcador.isEmpty() && qtd_marcadores >= 1) {
        const QChar m = marcador[0];
        QList<int> posicoes;   // 0-based positions of the markers
        for (int i = 0; i < STR.size(); ++i)
            if (STR[i] == m)
                posicoes << i;
        const int n = qtd_marcadores;
        if (posicoes.size() >= n) {
            if (!ler_apos_marcador) {
                // For "a;b;c" and n = 2 the markers are at 1 and 3, so the piece before the second
                // is "b" and the one after it is "c". Fewer than n markers leave the result empty.
                const int inicio = n == 1 ? 0 : posicoes[n - 2] + 1;
                out = STR.mid(inicio, posicoes[n - 1] - inicio);
            } else {
                const int inicio = posicoes[n - 1] + 1;
                out = posicoes.size() > n ? STR.mid(inicio, posicoes[n] - inicio) : STR.mid(inicio);
            }
        }
    }
    if (!ignorar.isEmpty())
        out = FiltraCaracteres(ignorar, out, true);
    return out;
}

QString CL_DIVERSOS::LER_ENTRE4(const QString& STR, const QString& INI, const QString& fim, int QTD_PULO) const
{
    (void)QTD_PULO;   // not used by this reader
    QString t = STR;
    if (INI == QLatin1String("."))
        t += '.';
    const int p = posicao(t, INI);
    // Without INI, reading starts at the position equal to its length, at least 1.
    const int inicio = qMax(1, p > 0 ? p + int(INI.size()) : int(INI.size()));
    const int q = posicao(t, fim, inicio);
    return q > 0 ? meio(t, inicio, q - inicio) : meio(t, inicio);
}

QString CL_DIVERSOS::LER_ENTRE5(const QString& STR, const QString& INI, const QString& FIN) const
{
    // A missing INI keeps the whole text and a missing FIN keeps the rest, so "k=v;x" with "=" and
    // ";" gives "v" and plain "v" stays "v".
    return LER_ATE2(LER_APOS2(STR, INI, true), FIN, false);
}

} // namespace core

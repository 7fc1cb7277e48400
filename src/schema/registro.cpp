/*
 * Turns declaration lines into tables and columns, keeps them in a registry without duplicates,
 * and writes that registry out as a text file. RegistraTabelas drives the path: TabelaDaLinha
 * filters and names each line, RegistraCampo parses and merges the rest, and GravaRegistroTabelas
 * saves the result. Saving ends by emptying the registry, so tabelas() and LISTA_REGISTRO() have
 * to be read before that step.
 */
#include "registro.h"

#include "core/configini.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace schema {
namespace {

// Expects text that is already trimmed: a blank before the "=" would let a separator pass for a
// declaration.
bool linhaVazia(const QString& limpa) { return limpa.isEmpty() || limpa.startsWith(u'='); }

} // namespace

QString linhaSeparadora() { return QString(LarguraSeparador, u'='); }

// CLIENTES:COD*int+PRI gives CLIENTES; without a ":" the whole trimmed line is the name. Blanks
// just before the ":" stay in the result, and RegistraCampo trims them.
QString TabelaDaLinha(const QString& linha)
{
    const QString limpa = linha.trimmed();
    if (linhaVazia(limpa))
        return {};
    const qsizetype doisPontos = limpa.indexOf(u':');
    return doisPontos < 0 ? limpa : limpa.left(doisPontos);
}

QString CampoDaLinha(const QString& linha)
{
    const QString limpa = linha.trimmed();
    if (linhaVazia(limpa))
        return {};
    // A missing ":" gives -1, so the start becomes 0 and the text is taken from the beginning of
    // the line.
    const qsizetype inicio = limpa.indexOf(u':') + 1;
    const qsizetype mais = limpa.indexOf(u'+', inicio);
    return mais < 0 ? limpa.mid(inicio) : limpa.mid(inicio, mais - inicio);
}

QString ChavesDaLinha(const QString& linha)
{
    const QString limpa = linha.trimmed();
    if (linhaVazia(limpa))
        return {};
    // The search starts after the ":", so a "+" in the table part is not taken for the first flag.
    // CLIENTES:COD*int+PRI+AUTO_INCR gives PRI+AUTO_INCR.
    const qsizetype mais = limpa.indexOf(u'+', limpa.indexOf(u':') + 1);
    return mais < 0 ? QString() : limpa.mid(mais + 1);
}

// Built from the flags as written, not from the bools, so a flag that colunaDaDeclaracao does not
// recognise still reaches the text file.
QString Coluna::declaracao() const
{
    QString d = nome + u'*' + tipo;
    for (const QString& f : flags)
        d += u'+' + f;
    return d;
}

Coluna colunaDaDeclaracao(const QString& declaracao)
{
    const QString limpa = declaracao.trimmed();
    Coluna c;
    const qsizetype estrela = limpa.indexOf(u'*');
    // Without a "*" the name ends at the first "+", and type and flags stay empty.
    c.nome = (estrela < 0 ? limpa.section(u'+', 0, 0) : limpa.left(estrela)).trimmed();
    if (estrela >= 0) {
        // split returns at least one part even for empty text, so takeFirst has an element to
        // take.
        QStringList partes = limpa.mid(estrela + 1).split(u'+');
        c.tipo = partes.takeFirst().trimmed();
        for (QString& p : partes) {
            p = p.trimmed();
            if (p.isEmpty())
                continue;
            c.flags << p;
            const QString f = p.toUpper();
            // Or-ing lets the flags come in any order or twice. The comparison is with the whole
            // flag, so MUL(B,C) does not set indice; it is handled below.
            c.chavePrimaria |= f == u"PRI";
            c.autoIncremento |= f == u"AUTO_INCR";
            c.indice |= f == u"MUL";
            c.invisivel |= f == u"INVISIBLE";
            if (f.startsWith(u"MUL(") && f.endsWith(u')')) {
                QStringList composto {c.nome};
                // Cuts "MUL(" and ")" off: MUL(B,C) has 8 characters, so mid(4, 3) leaves B,C, and
                // on column A the index becomes A, B, C. It reads p, not the upper-cased f, to
                // keep the names as written.
                for (const QString& n : p.mid(4, p.size() - 5).split(u','))
                    composto << n.trimmed();
                c.compostos << composto;
            }
        }
    }
    return c;
}

QStringList Tabela::chavePrimaria() const
{
    QStringList r;
    for (const Coluna& c : colunas)
        if (c.chavePrimaria)
            r << c.nome;
    return r;
}

QStringList Tabela::indices() const
{
    QStringList r;
    for (const Coluna& c : colunas)
        if (c.indice)
            r << c.nome;
    return r;
}

QList<QStringList> Tabela::indicesCompostos() const
{
    QList<QStringList> r;
    for (const Coluna& c : colunas)
        r += c.compostos;
    return r;
}

// The first such column, or null when there is none. The pointer leads into colunas, so it holds
// only while this Tabela lives and its list is unchanged.
const Coluna* Tabela::autoIncremento() const
{
    for (const Coluna& c : colunas)
        if (c.autoIncremento)
            return &c;
    return nullptr;
}

void Registro::RegistraCampo(const QString& tabela, const QString& declaracaoCampo)
{
    const QString nomeTabela = tabela.trimmed();
    Coluna coluna = colunaDaDeclaracao(declaracaoCampo);
    // A declaration without a table or column name is dropped silently, before a block is created
    // for it.
    if (nomeTabela.isEmpty() || coluna.nome.isEmpty())
        return;
    const QString chaveTabela = nomeTabela.toUpper();
    auto b = m_bloco.constFind(chaveTabela);
    if (b == m_bloco.constEnd()) {
        // The size before the append is the index the new block is about to get, so the insert has
        // to come first.
        b = m_bloco.insert(chaveTabela, int(m_blocos.size()));
        m_blocos.append(Bloco{nomeTabela, {}, {}});
    }
    // Taken only after the append above, which may move the blocks and leave an earlier reference
    // dangling.
    Bloco& bloco = m_blocos[*b];
    const QString chaveColuna = coluna.nome.toUpper();
    const auto p = bloco.posicao.constFind(chaveColuna);
    if (p != bloco.posicao.constEnd()) {
        coluna.nome = bloco.colunas[*p].nome;   // the place and the name stay; type and flags change
        bloco.colunas[*p] = coluna;
        return;
    }
    // Same order as for the blocks: the size is the new column's index until it is appended.
    // m_quantidade rises only here, so a repeated column is not counted twice.
    bloco.posicao.insert(chaveColuna, int(bloco.colunas.size()));
    bloco.colunas.append(coluna);
    ++m_quantidade;
}

void Registro::registraLinha(const QString& linha)
{
    const QString tabela = TabelaDaLinha(linha);
    if (tabela.isEmpty())
        return;
    const QString limpa = linha.trimmed();
    RegistraCampo(tabela, limpa.mid(limpa.indexOf(u':') + 1));
}

QStringList Registro::LISTA_REGISTRO() const
{
    QStringList r;
    r.reserve(m_quantidade);
    for (const Bloco& b : m_blocos)
        for (const Coluna& c : b.colunas)
            r << b.tabela + u':' + c.declaracao();
    return r;
}

// The tables are copies, so they outlive limpa().
QList<Tabela> Registro::tabelas() const
{
    QList<Tabela> r;
    r.reserve(m_blocos.size());
    for (const Bloco& b : m_blocos)
        r.append(Tabela{b.tabela, b.colunas});
    return r;
}

void Registro::limpa()
{
    m_blocos.clear();
    m_bloco.clear();
    m_quantidade = 0;
}

Registro& registroTabelas()
{
    static Registro registro;
    return registro;
}

QByteArray textoRegistroTabelas(const QStringList& linhas)
{
    QString texto;
    QString anterior;
    bool primeira = true;
    for (const QString& linha : linhas) {
        const QString tabela = TabelaDaLinha(linha);
        if (tabela.isEmpty())
            continue;
        // A separator goes wherever the table differs from the line before: A:X, A:Y, B:Z gives
        // one before A:X and one before B:Z. The comparison regards case, which suits
        // LISTA_REGISTRO because a block has one spelling.
        if (primeira || tabela != anterior)
            texto += linhaSeparadora() + QStringLiteral("\r\n");
        texto += linha.trimmed() + QStringLiteral("\r\n");
        anterior = tabela;
        primeira = false;
    }
    return core::paraCp1252(texto);
}

QString arquivoRegistroTabelas()
{
    return platform::caminho(core::UNIDADE_CONEXAO() + QStringLiteral("\\REG_TAB.TXT"));
}

void GravaRegistroTabelas(Registro& registro, const PainelRegistro& painel)
{
    const QString arquivo = arquivoRegistroTabelas();
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // The text goes to a temporary file that replaces the target only at commit, so a failed write
    // leaves the previous file as it was.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(textoRegistroTabelas(registro.LISTA_REGISTRO())) < 0
        || !f.commit())
        throw core::ErroArquivo(QStringLiteral("Não foi possível gravar ") + arquivo);
    if (painel.relatorio)
        painel.relatorio(QStringLiteral("Registro de Tabelas CONCLUIDO"));
    // Reached only after a successful commit; when the write throws, the registry keeps its
    // content.
    registro.limpa();
}

// Does not empty the registry first, so lines merge with whatever it already holds.
void RegistraTabelas(Registro& registro, const QStringList& linhas, const PainelRegistro& painel)
{
    for (const QString& linha : linhas) {
        const QString tabela = TabelaDaLinha(linha);
        if (tabela.isEmpty())
            continue;
        const QString limpa = linha.trimmed();
        const QString declaracao = limpa.mid(limpa.indexOf(u':') + 1);
        if (painel.status)
            painel.status(QStringLiteral("Registrando Tabela: ") + tabela + QStringLiteral(" Campo: ")
                          + declaracao);
        registro.RegistraCampo(tabela, declaracao);
    }
    GravaRegistroTabelas(registro, painel);
}

} // namespace schema

/*
 * Keeps a copy of the note being typed in the QUEDA_NFE tables, one copy per terminal, and
 * rebuilds the draft from it. Writing drops the terminal's old rows, then inserts the header and
 * the child rows inside one transaction; reading starts at the header and, when there is one,
 * gathers the child tables in their stored order. Both directions share the column table of the
 * items, so the write and read sides must change together. A second form of each operation serves
 * the older window, whose item columns are given by the caller in ProdutosQueda.
 */
#include "quedanfe.h"

#include "gravacaonfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/inserevarios.h"
#include "core/registros.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <climits>
#include <cstring>

namespace nfe::entry {
namespace {

const QString FORNECEDOR = QStringLiteral("FORNECEDOR");

// Decimals an amount keeps in the copy: the columns hold six.
constexpr int CASAS_COPIA = 6;

// The item columns of the copy, in the order of the item grid's first columns,
// with their declared widths.
struct ColunaProduto {
    // The column's name in QUEDA_NFE_PRODUTOS, put into the SQL text as it stands.
    const char* nome;
    // Longest text kept, in characters. The three amounts carry 0 because they are written through
    // valorExato and are not cut by width.
    int largura;
};
// An entry's position is also the cell's position in an ItensNFe row, for writing as for reading.
// Moving or inserting an entry in the middle would shift the texts of the following columns into
// the wrong cells, and the amount positions below would no longer fit.
constexpr ColunaProduto COLUNAS_PRODUTOS[] = {
    {"QNFEPROD_ITEM", 100},
    {"QNFEPROD_CODIGO", 100},
    {"QNFEPROD_DESCRICAO", 100},
    {"QNFEPROD_UNITARIO", 0},
    {"QNFEPROD_QTD", 0},
    {"QNFEPROD_TOTAL", 0},
    {"QNFEPROD_COMPOE", 1},
    {"QNFEPROD_CFOP", 100},
    {"QNFEPROD_NCM", 100},
    {"QNFEPROD_CST", 100},
    {"QNFEPROD_ALIQ_APLICAVEL", 100},
    {"QNFEPROD_CREDITO_ICMS", 100},
    {"QNFEPROD_MOTIVO_DESONERACAO", 100},
    {"QNFEPROD_MODALIDADE_ICMS", 100},
    {"QNFEPROD_REDUCAO_BC_ICMS", 100},
    {"QNFEPROD_ALIQ_ICMS", 100},
    {"QNFEPROD_BC_ICMS", 100},
    {"QNFEPROD_VALOR_ICMS", 100},
    {"QNFEPROD_BC_ICMS_DT_RETIDO", 100},
    {"QNFEPROD_ICMS_ST_RETIDO", 100},
    {"QNFEPROD_MODALIDADE_ICMS_ST", 100},
    {"QNFEPROD_REDUCAO_BC_ICMS_ST", 100},
    {"QNFEPROD_MARGEM_VALOR_ADICIONAL", 100},
    {"QNFEPROD_ALIQ_ICMS_ST", 100},
    {"QNFEPROD_BC_ICMS_ST", 100},
    {"QNFEPROD_VALOR_ICMS_ST", 100},
    {"QNFEPROD_SEGURO", 100},
    {"QNFEPROD_FRETE", 100},
    {"QNFEPROD_DESCONTO", 100},
    {"QNFEPROD_DESPESAS", 100},
    {"QNFEPROD_TIPO", 100},
    {"QNFEPROD_TRIBUTACAO", 100},
    {"QNFEPROD_CST_IPI", 100},
    {"QNFEPROD_TIPO_IPI", 100},
    {"QNFEPROD_BC_QTD_IPI", 100},
    {"QNFEPROD_ALIQ_VAL_IPI", 100},
    {"QNFEPROD_TOTAL_IPI", 100},
    {"QNFEPROD_CST_PIS", 1000},
    {"QNFEPROD_TIPO_PIS", 100},
    {"QNFEPROD_BC_QTD_PIS", 100},
    {"QNFEPROD_ALIQ_VAL_PIS", 100},
    {"QNFEPROD_TOTAL_PIS", 100},
    {"QNFEPROD_CST_COFINS", 1000},
    {"QNFEPROD_TIPO_COFINS", 100},
    {"QNFEPROD_BC_QTD_COFINS", 100},
    {"QNFEPROD_ALIQ_VAL_COFINS", 100},
    {"QNFEPROD_TOTAL_COFINS", 100},
    {"QNFEPROD_BC_ISSQN", 100},
    {"QNFEPROD_ALIQ_ISSQN", 100},
    {"QNFEPROD_TOT_ISSQN", 100},
    {"QNFEPROD_MUN_ISSQN", 100},
    {"QNFEPROD_SERV_ISSQN", 1000},
    {"QNFEPROD_ISS_ISSQN", 100},
    {"QNFEPROD_INC_ISSQN", 100},
};
// These three positions must keep pointing at the amounts in COLUNAS_PRODUTOS; the cells found
// there are converted as numbers instead of being cut as texts.
constexpr int UNITARIO = 3;
constexpr int QTD = 4;
constexpr int TOTAL = 5;
// 54 of the 60 cells of an item row are copied; the last six are not stored and come back empty.
constexpr int COLUNAS_COPIADAS = int(std::size(COLUNAS_PRODUTOS));

// The tables in the order their rows are dropped, with their terminal column.
constexpr std::pair<const char*, const char*> TABELAS[] = {
    {"QUEDA_NFE", "QNFE_TERMINAL"},
    {"QUEDA_NFE_CUPONS", "QNFECUP_TERMINAL"},
    {"QUEDA_NFE_DUPLICATAS", "QNFEDUP_TERMINAL"},
    {"QUEDA_NFE_VEICULO", "QNFEPLACA_TERMINAL"},
    {"QUEDA_NFE_PRODUTOS", "QNFEPROD_TERMINAL"},
    {"QUEDA_NFE_REFERENCIAS", "QNFEREF_TERMINAL"},
    {"QUEDA_NFE_ENDERECOS", "QNFEEND_TERMINAL"},
};

// Cutting here keeps a long text from exceeding its column's declared width when it is inserted;
// the end of the text is what gets lost.
QString corta(const QString& texto, int largura) { return texto.size() <= largura ? texto : texto.left(largura); }

// An amount typed on the screen as the copy keeps it: every decimal it shows
// (up to the column's six); 0 when it is not a number.
QString valorExato(const QString& texto)
{
    // the text form rounds to its decimals, half away from zero
    return core::Decimal::le(texto).value_or(core::Decimal()).textoExato(CASAS_COPIA, true);
}

// The number a stored amount holds; 0 for Null, blank or anything else.
core::Decimal numeroLido(const QVariant& v) { return core::NumeroDoValor(v).value_or(core::Decimal()); }

// A double column's amount is written from its own digits, as the number
// would write it.
QString numeroFormatado(const QVariant& v, int casas)
{
    // Only a non-null double takes this way; other types, and Null, go through numeroLido, where
    // what is no number becomes 0 formatted with the same decimals.
    if (v.typeId() == QMetaType::Double && !v.isNull())
        return core::Decimal::formataDouble(v.toDouble(), casas);
    return numeroLido(v).formata(casas);
}

// A screen text of digits in a fixed width ("000"); any other text as it is.
QString comZerosQuedanfe(const QString& texto, int digitos)
{
    // "7" with three digits gives "007" and " 12 " gives "012". An empty text, "A1" or "-5" comes
    // back unchanged, and "1234" is not shortened.
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return texto;
    return QStringLiteral("%1").arg(n, digitos, 10, QLatin1Char('0'));
}

std::optional<QDate> dataDaTela(const QString& texto)
{
    // Day, month and year must match the pattern and form a real date: "31/02/2024" gives nullopt,
    // just as an empty field does.
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QDateTime> dataLida(const QVariant& v)
{
    // The driver may deliver a date, a date with time or a text. A pure date is taken at midnight,
    // and an invalid date or date with time counts as none.
    if (v.isNull())
        return std::nullopt;
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? std::optional<QDateTime>(QDateTime(v.toDate(), QTime(0, 0))) : std::nullopt;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? std::optional<QDateTime>(v.toDateTime()) : std::nullopt;
    return core::LeDataHora(v.toString());
}

// The six volume texts: each row's cell followed by "|".
QString textoVolumes(const QVector<VolumeNFe>& volumes, QString VolumeNFe::*campo)
{
    // Two rows with "10" and "5" give "10|5|". An empty cell still adds its "|", so the six texts
    // built from the same volumes stay aligned row by row when they are read back.
    QString t;
    for (const VolumeNFe& v : volumes)
        t += v.*campo + u'|';
    return t;
}

// Rows of a child table in the order they were written: by their position;
// rows without one (the older form's) keep the order the server gives.
void ordenaPorPosicao(QVector<int>& indices, const core::Registros& r, const QString& coluna)
{
    const int c = r.indiceColuna(coluna);
    // each row's position read once, before the sort compares them
    QVector<int> posicoes(r.quantidade(), INT_MAX);
    // When the column is missing, all positions stay at INT_MAX and the sort changes nothing.
    if (c >= 0)
        for (int i = 0; i < posicoes.size(); ++i) {
            const QVariant& v = r.linha(i)[c];
            bool ok = false;
            const int p = v.toInt(&ok);
            if (!v.isNull() && ok)
                posicoes[i] = p;
        }
    // The sort has to be stable, since rows with equal positions, such as those without one, must
    // keep the order they came in. Positions 2, none, 1, none give the rows 2, 0, 1, 3.
    std::stable_sort(indices.begin(), indices.end(), [&](int a, int b) { return posicoes[a] < posicoes[b]; });
}

// Gives row indices, not rows: the result set itself stays as it was, and callers go through
// r.linha(i) in this order.
QVector<int> emOrdem(const core::Registros& r, const QString& coluna)
{
    QVector<int> indices(r.quantidade());
    for (int i = 0; i < indices.size(); ++i)
        indices[i] = i;
    ordenaPorPosicao(indices, r, coluna);
    return indices;
}

QString textoQuedanfe(const core::Registros& r, int linha, const char* coluna)
{
    // A column the table lacks reads as empty instead of failing, so a database with an older
    // table layout can still be read.
    const int c = r.indiceColuna(QString::fromLatin1(coluna));
    return c < 0 ? QString() : core::NuloParaVazio(r.linha(linha)[c]);
}

QVariant campoQuedanfe(const core::Registros& r, int linha, const char* coluna)
{
    const int c = r.indiceColuna(QString::fromLatin1(coluna));
    return c < 0 ? QVariant() : r.linha(linha)[c];
}

core::Registros linhasDoTerminal(core::Conexao& cx, const char* tabela, const char* coluna, const QString& terminal)
{
    // Table and column names cannot be bound as parameters and therefore go into the text; pass
    // only constants of this code there. The terminal is bound as a value.
    return cx.consulta(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(tabela), QLatin1String(coluna)),
                       {terminal});
}

// The item rows of the copy: the given columns, by name (the table's other
// columns, a long binary one among them, would have every field of the 990
// rows read on its own); every column where a database lacks one of them,
// which then reads as empty.
core::Registros itensDoTerminal(core::Conexao& cx, const QString& terminal, const QStringList& nomes)
{
    // The position column is added to the caller's names because emOrdem needs it afterwards.
    QString colunas = QStringLiteral("QNFEPROD_ORDEM");
    for (const QString& c : nomes)
        colunas += u',' + c;
    try {
        core::ErroEsperado semColuna(cx, QStringLiteral("1054"));
        return cx.consulta(QStringLiteral("SELECT %1 FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = ?").arg(colunas),
                           {terminal});
    } catch (const core::ErroBanco& erro) {
        // 1054 is MySQL's number for an unknown column. That error alone leads to the SELECT *
        // below; a lost connection or another failure goes on to the caller.
        if (erro.numero() != QLatin1String("1054"))
            throw;
    }
    return linhasDoTerminal(cx, "QUEDA_NFE_PRODUTOS", "QNFEPROD_TERMINAL", terminal);
}

core::Registros itensDoTerminal(core::Conexao& cx, const QString& terminal)
{
    QStringList nomes;
    for (const ColunaProduto& c : COLUNAS_PRODUTOS)
        nomes << QString::fromLatin1(c.nome);
    return itensDoTerminal(cx, terminal, nomes);
}

// A quantity as the plain number it holds.
QString quantidadeLida(const QVariant& cel)
{
    // Quantities ignore the configured decimals: they show the digits they hold, where unit price
    // and total are formatted to a fixed number of places.
    return cel.typeId() == QMetaType::Double && !cel.isNull() ? core::Decimal::textoDeDouble(cel.toDouble())
                                                              : numeroLido(cel).texto();
}

// The current window's item rows in the order written.
void leItensAtuais(const core::Registros& r, int casas, ItensNFe& itens)
{
    // The column positions are looked up once for the whole result, not again for each row; a
    // missing column gives a negative index and its cells are treated as Null.
    int colunas[COLUNAS_COPIADAS];
    for (int c = 0; c < COLUNAS_COPIADAS; ++c)
        colunas[c] = r.indiceColuna(QString::fromLatin1(COLUNAS_PRODUTOS[c].nome));
    const QVector<int> ordem = emOrdem(r, QStringLiteral("QNFEPROD_ORDEM"));
    itens.reserva(itens.quantidade() + int(ordem.size()));
    for (int i : ordem) {
        const QVector<QVariant>& linha = r.linha(i);
        // The row starts with all 60 cells empty, as ItensNFe expects; the loop fills the copied
        // ones and leaves the rest.
        QStringList celulas(ItensNFe::COLUNAS);
        QString* s = celulas.data();
        for (int c = 0; c < COLUNAS_COPIADAS; ++c) {
            // Static so that both sides of the choice below are existing objects: the reference
            // then binds directly and no QVariant is copied per cell.
            static const QVariant semColuna;
            const QVariant& cel = colunas[c] < 0 ? semColuna : linha[colunas[c]];
            if (c == UNITARIO || c == TOTAL)
                s[c] = numeroFormatado(cel, casas);
            else if (c == QTD)
                s[c] = quantidadeLida(cel);
            else if (cel.metaType() == QMetaType::fromType<QString>())
                s[c] = *static_cast<const QString*>(cel.constData());   // a text, the commonest cell, as it is
            else
                s[c] = core::NuloParaVazio(cel);
        }
        itens.adiciona(std::move(celulas));
    }
}

// The item rows of the copy with their texts in one field per row: the
// order and the three amounts as they are, then every text column, Null as
// "" (as a text cell reads it), joined by the unit separator. The driver's
// work goes by field, and 51 text fields a row cost it many times what the
// server spends joining them. Nothing where a database lacks one of the
// columns.
constexpr char16_t SEPARADOR_TEXTOS = 0x1F;
// The 54 copied columns less unit price, quantity and total, so 51 texts are expected in the
// joined field.
constexpr int TEXTOS_JUNTOS = COLUNAS_COPIADAS - 3;

std::optional<core::Registros> itensJuntosDoTerminal(core::Conexao& cx, const QString& terminal)
{
    // leItensJuntos reads this result by position: 0 is the order, 1 the unit price, 2 the
    // quantity, 3 the total and 4 the joined texts. A column added to the SELECT before these
    // would shift them all.
    QString sql = QStringLiteral("SELECT QNFEPROD_ORDEM, %1, %2, %3, CONCAT_WS(CHAR(31 USING utf8mb4)")
                      .arg(QLatin1String(COLUNAS_PRODUTOS[UNITARIO].nome), QLatin1String(COLUNAS_PRODUTOS[QTD].nome),
                           QLatin1String(COLUNAS_PRODUTOS[TOTAL].nome));
    // IFNULL is needed because CONCAT_WS leaves Null arguments out together with their separator,
    // which would move the following texts one column to the left. The texts are joined in the
    // order of COLUNAS_PRODUTOS, the order in which they are split again.
    for (int c = 0; c < COLUNAS_COPIADAS; ++c)
        if (c != UNITARIO && c != QTD && c != TOTAL)
            sql += QStringLiteral(", IFNULL(%1, '')").arg(QLatin1String(COLUNAS_PRODUTOS[c].nome));
    sql += QStringLiteral(") FROM QUEDA_NFE_PRODUTOS WHERE QNFEPROD_TERMINAL = ?");
    try {
        core::ErroEsperado semColuna(cx, QStringLiteral("1054"));
        return cx.consulta(sql, {terminal});
    } catch (const core::ErroBanco& erro) {
        if (erro.numero() != QLatin1String("1054"))
            throw;
    }
    // An unknown column ends here; leQuedaNFe then reads the items column by column, where a
    // missing one comes back empty.
    return std::nullopt;
}

// The current window's item rows in the order written, from the joined
// texts; false (nothing added) when a text holds the separator itself, so
// that its row does not split where the columns meet.
bool leItensJuntos(const core::Registros& r, int casas, ItensNFe& itens)
{
    const QVector<int> ordem = emOrdem(r, QStringLiteral("QNFEPROD_ORDEM"));
    // Rows are collected here first and reach the items only after the last one has split
    // correctly. A failure halfway thus leaves the items as they were, and the slower reading can
    // start over without duplicates.
    QList<QStringList> linhas;
    linhas.reserve(ordem.size());
    // a text equal to the one of the row before shares it
    QString anteriores[TEXTOS_JUNTOS];
    for (int i : ordem) {
        const QVector<QVariant>& linha = r.linha(i);
        // A joined field that did not arrive as a QString, Null included, cannot be split here;
        // the caller falls back to the column-wise reading.
        if (linha[4].metaType() != QMetaType::fromType<QString>())
            return false;
        const QStringView junto = *static_cast<const QString*>(linha[4].constData());
        QStringList celulas(ItensNFe::COLUNAS);
        QString* s = celulas.data();
        s[UNITARIO] = numeroFormatado(linha[1], casas);
        s[QTD] = quantidadeLida(linha[2]);
        s[TOTAL] = numeroFormatado(linha[3], casas);
        const char16_t* t = junto.utf16();
        const qsizetype tamanho = junto.size();
        // inicio and fim mark the current text inside the joined one, while k counts texts and c
        // counts grid columns. The two counters drift apart because the three amounts are skipped:
        // after them, column 6 is text 3.
        qsizetype inicio = 0;
        int k = 0;
        for (int c = 0; c < COLUNAS_COPIADAS; ++c) {
            if (c == UNITARIO || c == QTD || c == TOTAL)
                continue;
            qsizetype fim = inicio;
            while (fim < tamanho && t[fim] != SEPARADOR_TEXTOS)
                ++fim;
            // The first 50 texts must end at a separator and the 51st at the end of the field. If
            // a description holds the separator itself, the last text ends too early and the test
            // fails; if separators are missing, the end is reached before the last text.
            const bool ultimo = k == TEXTOS_JUNTOS - 1;
            if (ultimo != (fim == tamanho))
                return false;   // a separator too many or too few
            const qsizetype n = fim - inicio;
            QString& anterior = anteriores[k];
            // The lengths are compared first, so memcmp never looks past the shorter text, and an
            // empty text needs no comparison. When the text is the same as in the row before, the
            // assignment below shares its buffer through QString's implicit sharing and nothing is
            // allocated.
            if (anterior.size() != n
                || (n > 0 && std::memcmp(anterior.constData(), t + inicio, size_t(n) * sizeof(char16_t)) != 0))
                anterior = QString(reinterpret_cast<const QChar*>(t + inicio), n);
            s[c] = anterior;
            inicio = fim + 1;
            ++k;
        }
        linhas.append(std::move(celulas));
    }
    itens.reserva(itens.quantidade() + int(linhas.size()));
    for (QStringList& celulas : linhas)
        itens.adiciona(std::move(celulas));
    return true;
}

// The older window's item rows in the order written.
void leProdutosAntigos(core::Conexao& cx, const QString& terminal, int casas, ProdutosQueda& p)
{
    // The caller fills p.colunas, and this fills p.linhas with cells in the same order, discarding
    // rows left from an earlier reading.
    p.linhas.clear();
    const core::Registros r = itensDoTerminal(cx, terminal, p.colunas);
    QVector<int> indices;
    for (const QString& c : p.colunas)
        indices << r.indiceColuna(c);
    for (int i : emOrdem(r, QStringLiteral("QNFEPROD_ORDEM"))) {
        const QVector<QVariant>& linha = r.linha(i);
        QStringList celulas;
        celulas.reserve(p.colunas.size());
        for (int c = 0; c < p.colunas.size(); ++c) {
            static const QVariant semColuna;
            const QVariant& cel = indices[c] < 0 ? semColuna : linha[indices[c]];
            const QString& nome = p.colunas[c];
            if (nome == QLatin1String("QNFEPROD_UNITARIO") || nome == QLatin1String("QNFEPROD_TOTAL"))
                celulas << numeroFormatado(cel, casas);
            else if (nome == QLatin1String("QNFEPROD_QTD"))
                celulas << quantidadeLida(cel);
            else if (cel.typeId() == QMetaType::QByteArray)
                celulas << QString::fromUtf8(cel.toByteArray());
            else
                celulas << core::NuloParaVazio(cel);
        }
        p.linhas.append(celulas);
    }
}

} // namespace

// A saved note of series 1, number 42, issuer 7 and stamp X gives "1|42|7|X"; a note never saved
// gives an empty text. IdentidadeDaOrigem reads this form back, so the order and the separator
// belong to both.
QString OrigemDaIdentidade(const IdentidadeNFe& id)
{
    if (!id.gravada)
        return {};
    return QStringLiteral("%1|%2|%3|%4").arg(id.serie).arg(id.numero).arg(id.emitente, id.carimbo);
}

// Exactly four parts are required, with numeric series and number and a non-empty issuer and
// stamp. Anything else, the empty text included, gives a default identity, so a damaged origin is
// treated like a missing one and not as a half-known note.
IdentidadeNFe IdentidadeDaOrigem(const QString& origem)
{
    const QStringList p = origem.split(u'|');
    if (p.size() != 4)
        return {};
    bool okSerie = false;
    bool okNumero = false;
    IdentidadeNFe id;
    id.serie = p[0].toLongLong(&okSerie);
    id.numero = p[1].toLongLong(&okNumero);
    id.emitente = p[2];
    id.carimbo = p[3];
    if (!okSerie || !okNumero || id.emitente.isEmpty() || id.carimbo.isEmpty())
        return {};
    // Set only after all the checks, so an identity marked as saved has its four parts.
    id.gravada = true;
    return id;
}

void ApagaQuedaNFe(core::Conexao& cx, const QString& terminal)
{
    // Found by the index on the terminal column and read as committed: the
    // deletes lock this terminal's rows only, never the gaps another
    // terminal's copy goes into.
    core::EmTransacao(
        cx,
        [&](core::Transacao& tx) {
            QList<core::Apagamento> conjuntos;
            // Each table names its terminal column differently, hence the pairs in TABELAS; a new
            // table of the copy must be listed there or its old rows would survive the next
            // writing.
            for (const auto& [tabela, coluna] : TABELAS)
                conjuntos.append({QLatin1String(tabela), QLatin1String(coluna) + QStringLiteral(" = ?"), {terminal}});
            core::ApagaOndeHouver(cx, conjuntos);
            tx.commit();
        },
        core::Isolamento::LeituraConfirmada);
}

namespace {

// Width of a column of the item copy: the current form's declared ones, the
// declaration text whole, the older form's other texts 100.
int larguraProdutoQuedanfe(const QString& coluna)
{
    // With INT_MAX as its width, corta leaves the declaration text uncut.
    if (coluna == QLatin1String("QNFEPROD_DI"))
        return INT_MAX;
    for (const ColunaProduto& c : COLUNAS_PRODUTOS)
        if (coluna == QLatin1String(c.nome))
            return c.largura;
    return 100;
}

// Writes the whole copy within the caller's transaction: old rows out, header, coupons,
// instalments, vehicles and items, and for the current window references and addresses too.
// EmTransacao may run it again after a deadlock, so it starts from the delete and builds its
// values anew from the unchanged draft. When antiga is given, the items come from there and
// n.itens is ignored.
void gravaQueda(core::Conexao& cx, const QString& terminal, const RascunhoNFe& n, core::Transacao& tx,
                const ProdutosQueda* antiga = nullptr)
{
    ApagaQuedaNFe(cx, terminal);

    // The copy stores the issuer's code, found by CNPJ and name together. When no firm matches,
    // the code stays empty and the copy is written all the same.
    QString emitente;
    if (!n.emitenteCnpj.isEmpty()) {
        const core::Registros e = cx.consulta(
            QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
            {n.emitenteCnpj, n.emitenteNome});
        if (!e.eof())
            emitente = e.texto(0);
    }
    // The draft holds the carrier's name and the copy its code; leQuedaNFe translates the code
    // back into the name.
    QString transportadora;
    if (!n.transportadora.isEmpty()) {
        const core::Registros t = cx.consulta(
            QStringLiteral("SELECT trans_cod FROM TRANSPORTADORA WHERE trans_razao = ? LIMIT 1"), {n.transportadora});
        if (!t.eof())
            transportadora = t.texto(0);
    }

    const std::optional<QDate> emissao = dataDaTela(n.dataEmissao);
    const std::optional<QDate> saida = dataDaTela(n.dataSaidaEntrada);
    const QTime hora = QTime::fromString(n.horaSaidaEntrada, QStringLiteral("HH:mm:ss"));
    // MySQL's zero date stands for a missing date. "31/05/2024" with "14:30:00" becomes
    // "2024-05-31 14:30:00"; with an unreadable time it becomes midnight of that day, and without
    // a valid date the time is dropped too.
    QString saidaSql = QStringLiteral("0000-00-00 00:00:00");
    if (saida)
        saidaSql = saida->toString(QStringLiteral("yyyy-MM-dd")) + u' '
            + (hora.isValid() ? hora.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00"));

    const auto t100 = [](const QString& s) { return corta(s, 100); };
    const auto t5000 = [](const QString& s) { return corta(s, 5000); };
    // Used for the amounts that leQuedaNFe formats with a fixed two decimals; the others keep up
    // to six through valorExato, because the window shows them with a configurable number of
    // decimals.
    const auto duas = [](const QString& s) { return core::ValorParaSql(s); };
    const TotaisNota& v = n.totais;
    // The older form's one set of volume boxes as they are; the current
    // form's volume rows as "|"-ended lists.
    const auto volume = [&](QString VolumeNFe::*campo) {
        if (!antiga)
            return textoVolumes(n.volumes, campo);
        // No "|" is added here, which is how the reading recognises the older form's single
        // volume.
        return n.volumes.isEmpty() ? QString() : n.volumes.first().*campo;
    };
    // Column and value stand side by side so that a field is added or removed in one place. The
    // names must agree with those leQuedaNFe asks for, since a name not found there reads as empty
    // without an error.
    const QList<std::pair<const char*, QVariant>> cabecalho = {
        {"QNFE_TERMINAL", t100(terminal)},
        {"QNFE_EMITENTE", t100(emitente)},
        {"QNFE_DESTINATARIO", t100(n.destinatarioCodigo)},
        {"QNFE_SERIE", t100(comZerosQuedanfe(n.serie, 3))},
        {"QNFE_NUMERO", t100(comZerosQuedanfe(n.numero, 9))},
        {"QNFE_DATA_EMISSAO", emissao ? emissao->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00")},
        {"QNFE_NATUREZA_OPERACAO", t100(n.natureza)},
        {"QNFE_TIPO_DOCUMENTO", t100(n.tipoDocumentoNota)},
        {"QNFE_DATA_SAIDA_ENTRADA", saidaSql},
        {"QNFE_FORMA_PAGAMENTO", t100(n.formaPagamento)},
        {"QNFE_FORMA_EMISSAO", t100(n.formaEmissao)},
        {"QNFE_FINALIDADE_EMISSAO", t100(n.finalidade)},
        {"QNFE_UF", t100(n.ufNota)},
        {"QNFE_MUNICIPIO", t100(n.municipioNota)},
        {"QNFE_VALOR_PRODUTOS", valorExato(v.produtos)},
        {"QNFE_VALOR_SERVICOS", valorExato(v.servicos)},
        {"QNFE_VALOR_SEGURO", valorExato(v.seguro)},
        {"QNFE_VALOR_FRETE", valorExato(v.frete)},
        {"QNFE_VALOR_DESCONTO", valorExato(v.desconto)},
        {"QNFE_VALOR_DESPESAS", valorExato(v.despesas)},
        {"QNFE_VALOR_IPI", duas(v.ipi)},
        {"QNFE_VALOR_PIS", duas(v.pis)},
        {"QNFE_VALOR_COFINS", duas(v.cofins)},
        {"QNFE_VALOR_ISSQN", duas(v.issqn)},
        {"QNFE_VALOR_BC_ICMS", valorExato(v.bcIcms)},
        {"QNFE_VALOR_ICMS", valorExato(v.icms)},
        {"QNFE_VALOR_BC_ICMS_ST", valorExato(v.bcIcmsSt)},
        {"QNFE_VALOR_ICMS_ST", valorExato(v.icmsSt)},
        {"QNFE_MODALIDADE_FRETE", t100(n.modalidadeFrete)},
        {"QNFE_TOTAL_NFE", duas(v.totalNota)},
        {"QNFE_TOTAL_TRIBUTOS", duas(n.totalTributos)},
        {"QNFE_DADOS_ADICIONAIS", t5000(n.infoAdicional)},
        {"QNFE_TRANSPORTADORA", t100(transportadora)},
        {"QNFE_QUANTIDADE_TRANSP", t5000(volume(&VolumeNFe::quantidade))},
        {"QNFE_ESPECIE_TRANSP", t5000(volume(&VolumeNFe::especie))},
        {"QNFE_MARCA_TRANSP", t5000(volume(&VolumeNFe::marca))},
        {"QNFE_NUMERO_TRANSP", t5000(volume(&VolumeNFe::numeracao))},
        {"QNFE_PESOB_TRANSP", t5000(volume(&VolumeNFe::pesoBruto))},
        {"QNFE_PESOL_TRANSP", t5000(volume(&VolumeNFe::pesoLiquido))},
        {"QNFE_TOTAL_DUPLICATA", duas(n.totalDuplicatas)},
        {"QNFE_TIPO_VENDA", t100(n.tipoVenda)},
        {"QNFE_TIPO_CONSUMIDOR", t100(n.tipoConsumidor)},
        {"QNFE_REGIME", t100(n.regime)},
        {"QNFE_ORIGEM", t100(OrigemDaIdentidade(n.identidade))},
    };
    // InsereVarios takes names and rows separately, so the pairs are split into two lists of the
    // same order; the header is a single row.
    QStringList colunas;
    QVariantList valores;
    for (const auto& [coluna, valor] : cabecalho) {
        colunas << QString::fromLatin1(coluna);
        valores << valor;
    }
    core::InsereVarios(cx, QStringLiteral("QUEDA_NFE"), colunas, {valores});

    const QString term = t100(terminal);
    QList<QVariantList> linhas;
    // Positions count from 1 and are what emOrdem sorts by on reading; without them the coupons
    // would come back in whatever order the server returns.
    for (int i = 0; i < n.cupons.size(); ++i)
        linhas.append({term, i + 1, t100(n.cupons[i])});
    core::InsereVarios(cx, QStringLiteral("QUEDA_NFE_CUPONS"),
                       {QStringLiteral("QNFECUP_TERMINAL"), QStringLiteral("QNFECUP_ORDEM"), QStringLiteral("QNFECUP_CUPOM")},
                       linhas);

    linhas.clear();
    for (int i = 0; i < n.duplicatas.size(); ++i) {
        const DuplicataNFe& d = n.duplicatas[i];
        // The number and the amount are stored even when the due date is not a date, so an
        // unfinished instalment line is not lost.
        const std::optional<QDate> venc = dataDaTela(d.vencimento);
        // A due date that is no date is a zero date (the column takes no Null).
        linhas.append({term, i + 1, t100(d.numero),
                       venc ? venc->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00"),
                       valorExato(d.valor)});
    }
    core::InsereVarios(cx, QStringLiteral("QUEDA_NFE_DUPLICATAS"),
                       {QStringLiteral("QNFEDUP_TERMINAL"), QStringLiteral("QNFEDUP_ORDEM"),
                        QStringLiteral("QNFEDUP_NUMERO"), QStringLiteral("QNFEDUP_VENCIMENTO"),
                        QStringLiteral("QNFEDUP_VALOR")},
                       linhas);

    linhas.clear();
    for (int i = 0; i < n.veiculos.size(); ++i)
        linhas.append({term, i + 1, t100(n.veiculos[i].marca), t100(n.veiculos[i].veiculo)});
    core::InsereVarios(cx, QStringLiteral("QUEDA_NFE_VEICULO"),
                       {QStringLiteral("QNFEPLACA_TERMINAL"), QStringLiteral("QNFEPLACA_ORDEM"),
                        QStringLiteral("QNFEPLACA_SELECAO"), QStringLiteral("QNFEPLACA_PLACA")},
                       linhas);

    QStringList colunasProdutos {QStringLiteral("QNFEPROD_TERMINAL"), QStringLiteral("QNFEPROD_ORDEM")};
    linhas.clear();
    if (antiga) {
        colunasProdutos << antiga->colunas;
        // Which columns are amounts, and how wide the others are, is worked out once per column
        // and then applied to all rows.
        QVector<bool> valor;
        QVector<int> largura;
        for (const QString& c : antiga->colunas) {
            valor << (c == QLatin1String("QNFEPROD_UNITARIO") || c == QLatin1String("QNFEPROD_QTD")
                      || c == QLatin1String("QNFEPROD_TOTAL"));
            largura << larguraProdutoQuedanfe(c);
        }
        for (int i = 0; i < antiga->linhas.size(); ++i) {
            const QStringList& celulas = antiga->linhas[i];
            QVariantList l {term, i + 1};
            for (int c = 0; c < antiga->colunas.size(); ++c) {
                // value() gives an empty text for a row shorter than the column list, where
                // indexing would go out of range. An empty cell in an amount column is then stored
                // as 0.
                const QString cel = celulas.value(c);
                l << (valor[c] ? QVariant(valorExato(cel)) : QVariant(corta(cel, largura[c])));
            }
            linhas.append(l);
        }
        core::InsereVarios(cx, QStringLiteral("QUEDA_NFE_PRODUTOS"), colunasProdutos, linhas);
        // For the older window the copy is complete at this point: the commit and the return come
        // before the references and addresses, which are written for the current window only.
        tx.commit();
        return;
    }
    for (const ColunaProduto& c : COLUNAS_PRODUTOS)
        colunasProdutos << QString::fromLatin1(c.nome);
    linhas.reserve(n.itens.quantidade());
    for (int i = 0; i < n.itens.quantidade(); ++i) {
        QVariantList l;
        l.reserve(colunasProdutos.size());
        // Terminal and position come first, matching the two names that open colunasProdutos; the
        // 54 cells follow in the order of COLUNAS_PRODUTOS.
        l << term << i + 1;
        for (int c = 0; c < COLUNAS_COPIADAS; ++c) {
            const QString& cel = n.itens.celulaEm(i, c);
            l << (c == UNITARIO || c == QTD || c == TOTAL ? valorExato(cel) : corta(cel, COLUNAS_PRODUTOS[c].largura));
        }
        linhas.append(l);
    }
    core::InsereVarios(cx, QStringLiteral("QUEDA_NFE_PRODUTOS"), colunasProdutos, linhas);

    // Referenced documents and producer notes, row by row of both arrays; an
    // empty type (document) or UF (producer note) ends its array.
    linhas.clear();
    // Both arrays are stored in the same table and numbered together: the position is the count of
    // rows so far plus one. With two documents and one producer note in the first rows, the order
    // is document 1, producer note 2, document 3.
    const auto ref = [&](const QString& tipo, const QString& chave, const QString& uf, const QString& aamm,
                         const QString& documento, const QString& ie, const QString& serie, const QString& numero,
                         const QString& modelo) {
        linhas.append({term, int(linhas.size()) + 1, t100(tipo), t100(chave), t100(uf), t100(aamm), t100(documento),
                       t100(ie), t100(serie), t100(numero), t100(modelo)});
    };
    const MatrizTexto& docs = n.referenciadas;
    const MatrizTexto& prod = n.produtor;
    bool fimDocs = false;
    bool fimProd = false;
    // Cells are addressed by column and then row, and the rows used are 1 to 100. The two arrays
    // end independently, so a short list of documents does not cut off the producer notes.
    for (int j = 1; j <= 100 && !(fimDocs && fimProd); ++j) {
        if (!fimDocs) {
            // A type other than the three handled below is skipped without a row of its own, yet
            // does not end the array; only an empty type does.
            const QString tipo = docs.celula(0, j);
            if (tipo.isEmpty())
                fimDocs = true;
            else if (tipo == QLatin1String("NF-e") || tipo == QLatin1String("CT-e"))
                ref(tipo, docs.celula(1, j), {}, {}, {}, {}, {}, {}, {});
            else if (tipo == QLatin1String("Nota Fiscal"))
                ref(tipo, {}, docs.celula(2, j), docs.celula(3, j), docs.celula(4, j), {}, docs.celula(6, j),
                    docs.celula(7, j), QStringLiteral("01"));
        }
        // ref takes series, number and model in that order, while the array keeps them in columns
        // 6, 5 and 4; the apparently reversed cells are therefore intended, and leQuedaNFe puts
        // them back the same way.
        if (!fimProd) {
            if (prod.celula(0, j).isEmpty())
                fimProd = true;
            else
                ref(QStringLiteral("NFP"), {}, prod.celula(0, j), prod.celula(1, j), prod.celula(2, j),
                    prod.celula(3, j), prod.celula(6, j), prod.celula(5, j), prod.celula(4, j));
        }
    }
    core::InsereVarios(cx, QStringLiteral("QUEDA_NFE_REFERENCIAS"),
                       {QStringLiteral("QNFEREF_TERMINAL"), QStringLiteral("QNFEREF_ORDEM"),
                        QStringLiteral("QNFEREF_TIPO"), QStringLiteral("QNFEREF_CHAVE"), QStringLiteral("QNFEREF_UF"),
                        QStringLiteral("QNFEREF_AAMM"), QStringLiteral("QNFEREF_DOCUMENTO"),
                        QStringLiteral("QNFEREF_IE"), QStringLiteral("QNFEREF_SERIE"),
                        QStringLiteral("QNFEREF_NUMERO"), QStringLiteral("QNFEREF_MODELO")},
                       linhas);

    linhas.clear();
    const MatrizTexto& e = n.enderecos;
    for (int lugar = 1; lugar <= 2; ++lugar) {
        // Column 1 holds the kind of document, CNPJ or CPF; a place without it counts as not
        // filled in and gets no row.
        if (e.celula(1, lugar).isEmpty())
            continue;
        // Cell 8 holds city and code in one text. They are stored in two columns, and the reading
        // joins them again with " - ".
        const auto [cidade, codigo] = SeparaCidadeLugar(e.celula(8, lugar));
        linhas.append({term, lugar == 1 ? QStringLiteral("RETIRADA") : QStringLiteral("ENTREGA"),
                       t100(e.celula(2, lugar)), t100(e.celula(3, lugar)), t100(e.celula(4, lugar)),
                       t100(e.celula(5, lugar)), t100(e.celula(6, lugar)), t100(codigo), t100(cidade),
                       t100(e.celula(7, lugar))});
    }
    core::InsereVarios(cx, QStringLiteral("QUEDA_NFE_ENDERECOS"),
                       {QStringLiteral("QNFEEND_TERMINAL"), QStringLiteral("QNFEEND_TIPO"),
                        QStringLiteral("QNFEEND_CNPJCPF"), QStringLiteral("QNFEEND_ENDERECO"),
                        QStringLiteral("QNFEEND_NUMERO"), QStringLiteral("QNFEEND_COMPLEMENTO"),
                        QStringLiteral("QNFEEND_BAIRRO"), QStringLiteral("QNFEEND_COD_CIDADE"),
                        QStringLiteral("QNFEEND_CIDADE"), QStringLiteral("QNFEEND_UF")},
                       linhas);
    // Until this commit the former copy still stands for other connections, so an interrupted
    // writing does not leave the terminal without one.
    tx.commit();
}

} // namespace

// Read as committed, as the drop: this terminal's copy never waits for
// another's, and a deadlock or lock wait writes the copy again.
void GravaQuedaNFe(core::Conexao& cx, const QString& terminal, const RascunhoNFe& n)
{
    core::EmTransacao(cx, [&](core::Transacao& tx) { gravaQueda(cx, terminal, n, tx); },
                      core::Isolamento::LeituraConfirmada);
}

void GravaQuedaNFe(core::Conexao& cx, const QString& terminal, const RascunhoNFe& n, const ProdutosQueda& produtos)
{
    // The header and the other lists still come from n; produtos replaces only its items, with the
    // columns named in produtos.colunas.
    core::EmTransacao(cx, [&](core::Transacao& tx) { gravaQueda(cx, terminal, n, tx, &produtos); },
                      core::Isolamento::LeituraConfirmada);
}

namespace {

// Rebuilds the draft from the terminal's rows. The header decides whether a copy exists, and the
// child tables are read after it. casas is the number of decimals for the item prices and most
// totals, and antiga, when given, receives the items in place of q.nota.itens.
std::optional<QuedaNFe> leQuedaNFe(core::Conexao& cx, const QString& terminal, int casas, ProdutosQueda* antiga)
{
    const core::Registros h = cx.consulta(QStringLiteral("SELECT * FROM QUEDA_NFE WHERE QNFE_TERMINAL = ? LIMIT 1"),
                                          {terminal});
    if (h.eof())
        return std::nullopt;

    QuedaNFe q;
    RascunhoNFe& n = q.nota;
    // Both helpers read the single header row by column name: txt gives the text as stored, or
    // empty, and val gives a formatted amount, which is 0 for Null.
    const auto txt = [&h](const char* c) { return textoQuedanfe(h, 0, c); };
    const auto val = [&h](const char* c, int d) { return numeroFormatado(campoQuedanfe(h, 0, c), d); };
    q.emitente = txt("QNFE_EMITENTE");
    q.destinatario = txt("QNFE_DESTINATARIO");
    n.regime = txt("QNFE_REGIME");
    // The recipient's kind has no column of its own: it follows from the regime text, which must
    // equal the constant exactly.
    q.fornecedor = n.regime == FORNECEDOR;
    n.destinatarioCodigo = q.destinatario;
    n.identidade = IdentidadeDaOrigem(txt("QNFE_ORIGEM"));

    n.serie = comZerosQuedanfe(txt("QNFE_SERIE"), 3);
    n.numero = comZerosQuedanfe(txt("QNFE_NUMERO"), 9);
    // A stored date that does not read as valid leaves the screen field untouched, so it stays as
    // the new draft had it.
    if (const auto d = dataLida(campoQuedanfe(h, 0, "QNFE_DATA_EMISSAO")))
        n.dataEmissao = d->date().toString(QStringLiteral("dd/MM/yyyy"));
    if (const auto d = dataLida(campoQuedanfe(h, 0, "QNFE_DATA_SAIDA_ENTRADA"))) {
        n.dataSaidaEntrada = d->date().toString(QStringLiteral("dd/MM/yyyy"));
        n.horaSaidaEntrada = d->time().toString(QStringLiteral("HH:mm:ss"));
    }
    n.natureza = txt("QNFE_NATUREZA_OPERACAO");
    n.tipoDocumentoNota = txt("QNFE_TIPO_DOCUMENTO");
    n.formaPagamento = txt("QNFE_FORMA_PAGAMENTO");
    n.formaEmissao = txt("QNFE_FORMA_EMISSAO");
    n.finalidade = txt("QNFE_FINALIDADE_EMISSAO");
    n.ufNota = txt("QNFE_UF");
    n.municipioNota = txt("QNFE_MUNICIPIO");
    n.tipoVenda = txt("QNFE_TIPO_VENDA");
    n.tipoConsumidor = txt("QNFE_TIPO_CONSUMIDOR");
    TotaisNota& v = n.totais;
    // Stored amounts keep up to six decimals and are cut to the display only here: with casas 3, a
    // stored 10.500000 shows three decimals. The taxes read with 2 do not follow the setting.
    v.produtos = val("QNFE_VALOR_PRODUTOS", casas);
    v.servicos = val("QNFE_VALOR_SERVICOS", casas);
    v.seguro = val("QNFE_VALOR_SEGURO", casas);
    v.frete = val("QNFE_VALOR_FRETE", casas);
    v.desconto = val("QNFE_VALOR_DESCONTO", casas);
    v.despesas = val("QNFE_VALOR_DESPESAS", casas);
    v.ipi = val("QNFE_VALOR_IPI", 2);
    v.pis = val("QNFE_VALOR_PIS", 2);
    v.cofins = val("QNFE_VALOR_COFINS", 2);
    v.issqn = val("QNFE_VALOR_ISSQN", 2);
    v.bcIcms = val("QNFE_VALOR_BC_ICMS", casas);
    v.icms = val("QNFE_VALOR_ICMS", casas);
    v.bcIcmsSt = val("QNFE_VALOR_BC_ICMS_ST", casas);
    v.icmsSt = val("QNFE_VALOR_ICMS_ST", casas);
    n.modalidadeFrete = txt("QNFE_MODALIDADE_FRETE");
    v.totalNota = val("QNFE_TOTAL_NFE", 2);
    n.totalTributos = val("QNFE_TOTAL_TRIBUTOS", 2);
    n.infoAdicional = txt("QNFE_DADOS_ADICIONAIS");
    n.totalDuplicatas = val("QNFE_TOTAL_DUPLICATA", 2);

    const QString transportadora = txt("QNFE_TRANSPORTADORA");
    if (!transportadora.isEmpty()) {
        // A carrier that no longer exists leaves the name empty; the rest of the copy is read as
        // usual.
        const core::Registros t = cx.consulta(
            QStringLiteral("SELECT trans_razao FROM TRANSPORTADORA WHERE trans_cod = ? LIMIT 1"), {transportadora});
        if (!t.eof())
            n.transportadora = t.texto(0);
    }

    // Volumes: "|"-ended fields, one per row; without "|" the six texts are
    // one volume (the older form's).
    const QString textos[] = {txt("QNFE_QUANTIDADE_TRANSP"), txt("QNFE_ESPECIE_TRANSP"), txt("QNFE_MARCA_TRANSP"),
                              txt("QNFE_NUMERO_TRANSP"),     txt("QNFE_PESOB_TRANSP"),  txt("QNFE_PESOL_TRANSP")};
    // The quantity text alone decides which form it is, as the current window ends even an empty
    // quantity with "|".
    if (textos[0].contains(u'|')) {
        // The separators are counted, not the parts: "10|5|" splits into "10", "5" and an empty
        // rest, but holds two volumes.
        const qsizetype quantos = textos[0].count(u'|');
        QStringList campos[6];
        for (int c = 0; c < 6; ++c)
            campos[c] = textos[c].split(u'|');
        for (qsizetype i = 0; i < quantos; ++i) {
            // A text cut at 5000 characters may have fewer fields than the quantity text; the
            // fields it lacks read as empty.
            const auto f = [&](int c) { return i < campos[c].size() ? campos[c][i] : QString(); };
            n.volumes.append({f(0), f(1), f(2), f(3), f(4), f(5)});
        }
    } else if (std::any_of(std::begin(textos), std::end(textos), [](const QString& s) { return !s.isEmpty(); })) {
        n.volumes.append({textos[0], textos[1], textos[2], textos[3], textos[4], textos[5]});
    }

    core::Registros r = linhasDoTerminal(cx, "QUEDA_NFE_CUPONS", "QNFECUP_TERMINAL", terminal);
    for (int i : emOrdem(r, QStringLiteral("QNFECUP_ORDEM")))
        n.cupons << textoQuedanfe(r, i, "QNFECUP_CUPOM");

    r = linhasDoTerminal(cx, "QUEDA_NFE_DUPLICATAS", "QNFEDUP_TERMINAL", terminal);
    for (int i : emOrdem(r, QStringLiteral("QNFEDUP_ORDEM"))) {
        // A due date that gives no valid date becomes an empty text on the screen; the amount is
        // shown with three decimals whatever casas says.
        const auto venc = dataLida(campoQuedanfe(r, i, "QNFEDUP_VENCIMENTO"));
        n.duplicatas.append({textoQuedanfe(r, i, "QNFEDUP_NUMERO"),
                             venc ? venc->date().toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                             numeroFormatado(campoQuedanfe(r, i, "QNFEDUP_VALOR"), 3)});
    }

    r = linhasDoTerminal(cx, "QUEDA_NFE_VEICULO", "QNFEPLACA_TERMINAL", terminal);
    for (int i : emOrdem(r, QStringLiteral("QNFEPLACA_ORDEM")))
        n.veiculos.append({textoQuedanfe(r, i, "QNFEPLACA_SELECAO"), textoQuedanfe(r, i, "QNFEPLACA_PLACA")});

    if (antiga) {
        leProdutosAntigos(cx, terminal, casas, *antiga);
    } else {
        // The joined reading is tried first because it is faster. It gives up when a column is
        // missing or a text does not split cleanly, and since it adds nothing in that case, the
        // column-wise reading can fill the same empty list.
        const std::optional<core::Registros> juntos = itensJuntosDoTerminal(cx, terminal);
        if (!juntos || !leItensJuntos(*juntos, casas, n.itens))
            leItensAtuais(itensDoTerminal(cx, terminal), casas, n.itens);
    }

    r = linhasDoTerminal(cx, "QUEDA_NFE_REFERENCIAS", "QNFEREF_TERMINAL", terminal);
    // Each array has its own next row, because documents and producer notes come mixed from one
    // table. Both start at 1, the first row gravaQueda reads, and close up without gaps even where
    // the stored rows alternated.
    int linhaDoc = 1;
    int linhaProd = 1;
    for (int i : emOrdem(r, QStringLiteral("QNFEREF_ORDEM"))) {
        const QString tipo = textoQuedanfe(r, i, "QNFEREF_TIPO");
        const auto t = [&](const char* c) { return textoQuedanfe(r, i, c); };
        if ((tipo == QLatin1String("NF-e") || tipo == QLatin1String("CT-e")) && linhaDoc <= 100) {
            n.referenciadas.setCelula(0, linhaDoc, tipo);
            n.referenciadas.setCelula(1, linhaDoc, t("QNFEREF_CHAVE"));
            ++linhaDoc;
        } else if (tipo == QLatin1String("Nota Fiscal") && linhaDoc <= 100) {
            n.referenciadas.setCelula(0, linhaDoc, tipo);
            n.referenciadas.setCelula(2, linhaDoc, t("QNFEREF_UF"));
            n.referenciadas.setCelula(3, linhaDoc, t("QNFEREF_AAMM"));
            n.referenciadas.setCelula(4, linhaDoc, t("QNFEREF_DOCUMENTO"));
            // The model is put in as the same constant gravaQueda stores for this type, not taken
            // from the stored column.
            n.referenciadas.setCelula(5, linhaDoc, QStringLiteral("01"));
            n.referenciadas.setCelula(6, linhaDoc, t("QNFEREF_SERIE"));
            n.referenciadas.setCelula(7, linhaDoc, t("QNFEREF_NUMERO"));
            // Advances only for a row that was filled. Once 100 rows are in use, further documents
            // are left out, as the writing does not go beyond 100 either.
            ++linhaDoc;
        } else if (tipo == QLatin1String("NFP") && linhaProd <= 100) {
            n.produtor.setCelula(0, linhaProd, t("QNFEREF_UF"));
            n.produtor.setCelula(1, linhaProd, t("QNFEREF_AAMM"));
            n.produtor.setCelula(2, linhaProd, t("QNFEREF_DOCUMENTO"));
            n.produtor.setCelula(3, linhaProd, t("QNFEREF_IE"));
            n.produtor.setCelula(4, linhaProd, t("QNFEREF_MODELO"));
            n.produtor.setCelula(5, linhaProd, t("QNFEREF_NUMERO"));
            n.produtor.setCelula(6, linhaProd, t("QNFEREF_SERIE"));
            ++linhaProd;
        }
    }

    r = linhasDoTerminal(cx, "QUEDA_NFE_ENDERECOS", "QNFEEND_TERMINAL", terminal);
    for (int i = 0; i < r.quantidade(); ++i) {
        const QString tipo = textoQuedanfe(r, i, "QNFEEND_TIPO");
        // RETIRADA goes back to row 1 and ENTREGA to row 2, the rows gravaQueda took them from. No
        // position is needed here, because the type fixes the place.
        const int lugar = tipo == QLatin1String("RETIRADA") ? 1 : tipo == QLatin1String("ENTREGA") ? 2 : 0;
        if (lugar == 0)
            continue;
        const auto t = [&](const char* c) { return textoQuedanfe(r, i, c); };
        const QString documento = t("QNFEEND_CNPJCPF");
        // The kind is not stored and is inferred from the length: a CNPJ with its punctuation has
        // 14 digits and 4 signs, 18 characters, while a punctuated CPF has 14. Any other length is
        // shown as CPF.
        n.enderecos.setCelula(1, lugar, documento.size() == 18 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
        n.enderecos.setCelula(2, lugar, documento);
        n.enderecos.setCelula(3, lugar, t("QNFEEND_ENDERECO"));
        n.enderecos.setCelula(4, lugar, t("QNFEEND_NUMERO"));
        n.enderecos.setCelula(5, lugar, t("QNFEEND_COMPLEMENTO"));
        n.enderecos.setCelula(6, lugar, t("QNFEEND_BAIRRO"));
        n.enderecos.setCelula(7, lugar, t("QNFEEND_UF"));
        const QString cidade = t("QNFEEND_CIDADE");
        const QString codigo = t("QNFEEND_COD_CIDADE");
        // City and code are joined only when both are there; otherwise the cell stays empty and no
        // half text such as " - 123" appears.
        if (!cidade.isEmpty() && !codigo.isEmpty())
            n.enderecos.setCelula(8, lugar, cidade + QStringLiteral(" - ") + codigo);
    }
    return q;
}

} // namespace

std::optional<QuedaNFe> LeQuedaNFe(core::Conexao& cx, const QString& terminal, int casas)
{
    // Without a ProdutosQueda the items go into the draft itself.
    return leQuedaNFe(cx, terminal, casas, nullptr);
}

std::optional<QuedaNFe> LeQuedaNFe(core::Conexao& cx, const QString& terminal, int casas, ProdutosQueda& produtos)
{
    // produtos.colunas must be filled before the call, as it chooses the columns read; the items
    // come back in produtos.linhas and the draft's own item list stays empty.
    return leQuedaNFe(cx, terminal, casas, &produtos);
}

} // namespace nfe::entry

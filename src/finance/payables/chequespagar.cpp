/*
 * Stores cheques, claims them for a print run and turns them into positioned texts for the
 * printer. The column chq_impresso drives it: 'N' is waiting and 'S' is printed or claimed.
 * ReservaCheques moves cheques to 'S' and returns those this run obtained, and DevolveCheques puts
 * them back to 'N'. TextosDosCheques combines the cheques with the places read by
 * PosicoesDoCheque, and ImprimeTextosCheques sends the resulting list, which must stay in page
 * order.
 */
#include "chequespagar.h"

#include "finance/receivables/tabulacao.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/extenso.h"
#include "core/gravavel.h"
#include "widgets/impressaotexto.h"

#include <QHash>
#include <QSet>


namespace finance::payables {
namespace {

// Key of the cheque layout's rows in TABULACAO, used both by PosicoesDoCheque and by the single
// lookups.
const QString NOTA_CHEQUE = QStringLiteral("cheque");
// Added to the vertical position for each cheque down the sheet: 0, 4300, 8600 and 12900 for the
// four of a page.
constexpr int DISTANCIA_CHEQUES = 4300;
constexpr int CHEQUES_POR_FOLHA = 4;

// chequeDaLinha reads these columns by position, so both must change together. The closing blank
// lets a WHERE be appended.
const QString COLUNAS_CHEQUE =
    QStringLiteral("SELECT chq_cod, chq_portador, chq_valor, chq_cidade, chq_emissao, chq_predata FROM cheques_imp ");

Cheque chequeDaLinha(const core::Registros& r)
{
    return {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5)};
}

QList<Cheque> chequesDe(core::Registros r)
{
    QList<Cheque> l;
    for (; !r.eof(); r.proximo())
        l.append(chequeDaLinha(r));
    return l;
}

// The codes as bound markers of an IN list.
QString marcasCheque(qsizetype n)
{
    // Three codes give "?,?,?". Callers leave before using an empty list, since IN () is not valid
    // SQL.
    return n <= 0 ? QString() : QStringLiteral("?") + QStringLiteral(",?").repeated(n - 1);
}

// A dd/mm/yyyy text read as that date only (not the other forms LeData takes).
std::optional<QDate> dataDoCheque(const QString& texto)
{
    const QString t = texto.trimmed();
    // The length and both slashes are checked first, so the fixed positions read below always
    // exist.
    if (t.size() != 10 || t[2] != u'/' || t[5] != u'/')
        return std::nullopt;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!t[i].isDigit())
            return std::nullopt;
    // Day, month and year come from positions 0, 3 and 6. A date such as 31/02/2024 passes the
    // digit test and is refused by isValid.
    const QDate d(QStringView(t).mid(6, 4).toInt(), QStringView(t).mid(3, 2).toInt(), QStringView(t).left(2).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace

QList<Cheque> ChequesAImprimir(core::Conexao& cx)
{
    return chequesDe(cx.consulta(COLUNAS_CHEQUE + QStringLiteral("WHERE chq_impresso = 'N'")));
}

QList<Cheque> ChequesImpressos(core::Conexao& cx)
{
    // The issue date is stored as dd/mm/yyyy text, so year, month and day are cut out to sort by
    // time; the code settles equal dates.
    return chequesDe(cx.consulta(COLUNAS_CHEQUE
                                 + QStringLiteral("WHERE chq_impresso = 'S' ORDER BY RIGHT(chq_emissao, 4), "
                                                  "SUBSTRING(chq_emissao, 4, 2), LEFT(chq_emissao, 2), chq_cod")));
}

QString GravaCheque(core::Conexao& cx, const Cheque& c)
{
    // Pairs each column with its value and the label of its screen field. All five are checked
    // before a code is requested. The labels go through fromUtf8 because one of them has an
    // accent.
    const QList<std::pair<const char*, std::pair<QString, const char*>>> campos {
        {"CHQ_PORTADOR", {c.portador, "Cheque ao Portador"}},
        {"CHQ_VALOR", {c.valor, "Valor"}},
        {"CHQ_CIDADE", {c.cidade, "Cidade"}},
        {"CHQ_EMISSAO", {c.emissao, "Dt. Emiss"}},
        {"CHQ_PREDATA", {c.predata, "Dt. Pré"}},
    };
    for (const auto& [coluna, valor] : campos)
        core::VerificaValorGravavel(QStringLiteral("CHEQUES_IMP"), QString::fromLatin1(coluna), valor.first,
                                    QString::fromUtf8(valor.second));
    // The insert sits in the callback because the new code is known only there. The cheque starts
    // at 'N', which makes ChequesAImprimir list it.
    return core::GravaComNovoCodigo(cx, QStringLiteral("cheques_imp"), QStringLiteral("chq_cod"),
                                    [&](const QString& codigo) {
                                        cx.executa(QStringLiteral("INSERT INTO cheques_imp (chq_cod, chq_portador, "
                                                                  "chq_valor, chq_cidade, chq_emissao, chq_predata, "
                                                                  "chq_impresso) VALUES (?, ?, ?, ?, ?, ?, 'N')"),
                                                   {codigo, c.portador, c.valor, c.cidade, c.emissao, c.predata});
                                    });
}

void ApagaCheque(core::Conexao& cx, const QString& codigo)
{
    cx.executa(QStringLiteral("DELETE FROM cheques_imp WHERE chq_cod = ?"), {codigo});
}

void VoltaChequeParaImpressao(core::Conexao& cx, const QString& codigo)
{
    cx.executa(QStringLiteral("UPDATE cheques_imp SET chq_impresso = 'N' WHERE chq_cod = ?"), {codigo});
}

// Offers a stored value that begins with what was typed: "Pad" can bring back "Padaria". An empty
// string means there is no suggestion.
QString CompletaCheque(core::Conexao& cx, ColunaCheque coluna, const QString& texto)
{
    const QString limpo = QString(texto).remove(u'\'');
    if (limpo.isEmpty())
        return {};
    // The column name is joined into the SQL because a name cannot be bound; it is one of these
    // two literals, and the typed text goes in as a parameter.
    const QString nome = coluna == ColunaCheque::Portador ? QStringLiteral("chq_portador") : QStringLiteral("chq_cidade");
    const core::Registros r =
        cx.consulta(QStringLiteral("SELECT ") + nome + QStringLiteral(" FROM cheques_imp WHERE ") + nome
                        + QStringLiteral(" LIKE ?") + core::ClausulaEscape() + QStringLiteral(" LIMIT 1"),
                    {core::escapaLike(limpo) + QStringLiteral("%")});
    // escapaLike makes a typed % or _ count as itself; the only wildcard is the % added at the
    // end.
    return r.eof() ? QString() : r.texto(0);
}

QString ExtensoCheque(const core::Decimal& valor)
{
    return QStringLiteral("### ") + core::ValorPorExtenso(valor).toUpper() + QStringLiteral(" ###");
}

QStringList LinhasExtensoCheque(const QString& extenso)
{
    // Words are read up to and with the blank that follows each (the last
    // one has none); the first line takes them while it stays under 70.
    qsizetype fim = extenso.indexOf(u' ');
    // A text without blanks cannot be divided and goes whole to the first line.
    if (fim < 0)
        return {extenso, QString()};
    ++fim;
    while (fim < extenso.size()) {
        const qsizetype branco = extenso.indexOf(u' ', fim);
        const qsizetype fimDaPalavra = branco < 0 ? extenso.size() : branco + 1;
        // The first line ends at 69 characters or fewer, unless its first word alone is longer.
        // With blanks at 60 and 72, the word ends are 61 and 73, so the cut is at 61. The second
        // line takes all the rest, with no limit.
        if (fimDaPalavra >= 70)
            break;
        fim = fimDaPalavra;
    }
    return {extenso.left(fim), extenso.mid(fim)};
}

// Tries to claim the whole list in one update and, if that falls short, claims one by one those
// still waiting. The result keeps the listed order and may be shorter than the list, so only the
// returned cheques belong to this run.
QList<Cheque> ReservaCheques(core::Conexao& cx, const QList<Cheque>& listados)
{
    QList<Cheque> reservados;
    if (listados.isEmpty())
        return reservados;
    QVariantList codigos;
    codigos.reserve(listados.size());
    for (const Cheque& c : listados)
        codigos << c.codigo;
    const QString lista = marcasCheque(codigos.size());
    // Mostly every listed cheque is still waiting: one update takes them all.
    bool todos = false;
    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            // The 'N' condition makes the row count the test: with three listed and one already
            // taken, it is 2 and not 3, so nothing is committed. A code listed twice also falls
            // short, as its row counts once.
            todos = cx.executa(QStringLiteral("UPDATE cheques_imp SET chq_impresso = 'S' WHERE chq_impresso = 'N' "
                                              "AND chq_cod IN (")
                                   + lista + QStringLiteral(")"),
                               codigos)
                    == codigos.size();
            // Else nothing of it stays: which ones another run took is asked below.
            if (todos)
                t.commit();
        },
        core::Isolamento::LeituraConfirmada);
    if (todos)
        return listados;
    core::EmTransacao(
        cx,
        [&](core::Transacao& t) {
            QSet<QString> aguardando;
            // FOR UPDATE holds the waiting rows until the commit, so no other run can take them
            // between this read and the update, which therefore needs no 'N' condition.
            for (core::Registros r = cx.consulta(QStringLiteral("SELECT chq_cod FROM cheques_imp WHERE chq_impresso = "
                                                                "'N' AND chq_cod IN (")
                                                     + lista + QStringLiteral(") FOR UPDATE"),
                                                 codigos);
                 !r.eof(); r.proximo())
                aguardando.insert(r.texto(0));
            // Starts the list afresh inside the callback, so running it again would not repeat
            // cheques.
            reservados.clear();
            QVariantList tomados;
            for (const Cheque& c : listados)
                if (aguardando.remove(c.codigo)) {
                    reservados.append(c);
                    tomados << c.codigo;
                }
            if (!tomados.isEmpty())
                cx.executa(QStringLiteral("UPDATE cheques_imp SET chq_impresso = 'S' WHERE chq_cod IN (")
                               + marcasCheque(tomados.size()) + QStringLiteral(")"),
                           tomados);
            t.commit();
        },
        core::Isolamento::LeituraConfirmada);
    return reservados;
}

// The reverse of ReservaCheques, in one statement; it should receive the cheques that call
// returned, not the full list.
void DevolveCheques(core::Conexao& cx, const QList<Cheque>& cheques)
{
    if (cheques.isEmpty())
        return;
    QVariantList valores;
    for (const Cheque& c : cheques)
        valores << c.codigo;
    cx.executa(QStringLiteral("UPDATE cheques_imp SET chq_impresso = 'N' WHERE chq_cod IN (")
                   + marcasCheque(valores.size()) + QStringLiteral(")"),
               valores);
}

PosicoesCheque PosicoesDoCheque(core::Conexao& cx)
{
    PosicoesCheque p;
    for (core::Registros r = cx.consulta(
             QStringLiteral("SELECT TABU_CAMPO, TABU_COLUNA, TABU_LINHA FROM TABULACAO WHERE TABU_NOTA = ?"),
             {NOTA_CHEQUE});
         !r.eof(); r.proximo())
        p.cadastradas.insert(r.texto(0).trimmed().toUpper(), {r.texto(1), r.texto(2)});
    return p;
}

QList<TextoCheque> TextosDosCheques(const QList<Cheque>& cheques, const PosicoesCheque& posicoes,
                                    const std::function<void(const QString& campo)>& invalida)
{
    QSet<QString> ditas;
    // An empty position counts as 0 in silence. A text that is not a whole number also gives 0,
    // but its field is reported through invalida, once per call however many cheques use it.
    const auto numero = [&](const QString& campo, const QString& texto) {
        const QString t = texto.trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const int n = t.toInt(&ok);
        if (ok)
            return n;
        if (!ditas.contains(campo)) {
            ditas.insert(campo);
            if (invalida)
                invalida(campo);
        }
        return 0;
    };
    // Each field's place, worked out once; a field without a row is asked of
    // the lookups at each cheque.
    struct Lugar {
        QString campo;
        bool cadastrado = false;
        int x = 0;
        int y = 0;
    };
    const auto lugarDe = [&](const char* nome) {
        Lugar l {QString::fromLatin1(nome)};
        if (const auto it = posicoes.cadastradas.constFind(l.campo); it != posicoes.cadastradas.constEnd()) {
            l.cadastrado = true;
            l.x = numero(l.campo, it->first);
            l.y = numero(l.campo, it->second);
        }
        return l;
    };
    // The order must match the array below, which is indexed by these names; CAMPOS is the number
    // of fields.
    enum { VALOR, EXTENSO1, EXTENSO2, PORTADOR, CIDADE, DIA, MESEXTENSO, ANO, PREDATA, CAMPOS };
    const Lugar lugares[CAMPOS] = {lugarDe("VALOR"),  lugarDe("EXTENSO1"), lugarDe("EXTENSO2"),
                                   lugarDe("PORTADOR"), lugarDe("CIDADE"), lugarDe("DIA"),
                                   lugarDe("MESEXTENSO"), lugarDe("ANO"),  lugarDe("PREDATA")};
    QList<TextoCheque> textos;
    textos.reserve(cheques.size() * CAMPOS);
    int pagina = 1;
    int deslocamento = 0;
    for (qsizetype i = 0; i < cheques.size(); ++i) {
        const Cheque& c = cheques[i];
        const auto poe = [&](const Lugar& l, const QString& texto, double tamanho) {
            int x = l.x, y = l.y;
            if (!l.cadastrado) {
                // The value found is not kept in the Lugar, so the lookup is repeated for each
                // text of this field.
                x = numero(l.campo, finance::ColunaTabulacao(NOTA_CHEQUE, l.campo));
                y = numero(l.campo, finance::LinhaTabulacao(NOTA_CHEQUE, l.campo));
            }
            textos.append({pagina, x, y + deslocamento, tamanho, texto});
        };
        // The amount is parsed only for the wording, where an unreadable one counts as zero; the
        // VALOR field prints the stored text as it is.
        const core::Decimal valor = core::Decimal::le(c.valor).value_or(core::Decimal());
        const QStringList extenso = LinhasExtensoCheque(ExtensoCheque(valor));
        poe(lugares[VALOR], c.valor, 10);
        poe(lugares[EXTENSO1], extenso.value(0), 10);
        poe(lugares[EXTENSO2], extenso.value(1), 10);
        poe(lugares[PORTADOR], c.portador, 10);
        poe(lugares[CIDADE], c.cidade, 10);
        // The issue date is cut by position: "05/03/2024" prints day "05", the name of month 3 in
        // capitals and year "24".
        poe(lugares[DIA], c.emissao.left(2), 10);
        poe(lugares[MESEXTENSO], core::NomeMes(QStringView(c.emissao).mid(3, 2).toInt()).toUpper(), 10);
        poe(lugares[ANO], c.emissao.right(2), 10);
        // Only a complete, valid date prints this line; an empty or free text prints nothing. Its
        // size of 12 differs from the other fields and causes a font change when printing.
        if (dataDoCheque(c.predata))
            poe(lugares[PREDATA], QStringLiteral("BOM PARA ") + c.predata.trimmed(), 12);
        deslocamento += DISTANCIA_CHEQUES;
        // After the fourth cheque the offset returns to the top. The page advances only if another
        // cheque follows, so four cheques use one page and the fifth starts page 2 at offset 0.
        if ((i + 1) % CHEQUES_POR_FOLHA == 0) {
            deslocamento = 0;
            if (i + 1 < cheques.size())
                ++pagina;
        }
    }
    return textos;
}

bool ImprimeTextosCheques(const QString& impressora, const QList<TextoCheque>& textos, QString& erro)
{
    std::unique_ptr<core::TrabalhoImpressao> trabalho =
        core::canalTexto().inicia(impressora, QStringLiteral("Cheques"), erro);
    // Without a print job nothing was sent; erro was handed to the channel to carry the reason.
    if (!trabalho)
        return false;
    core::FonteImpressao fonte;
    fonte.nome = QStringLiteral("TAHOMA");
    fonte.tamanho = 10;
    trabalho->defineFonte(fonte);
    int pagina = 1;
    for (const TextoCheque& t : textos) {
        // Pages only move forward, so the texts must come in rising page order. The loop also
        // emits blank pages if a number is skipped.
        for (; pagina < t.pagina; ++pagina)
            trabalho->novaPagina();
        // The font is set again only when the size changes, as between the 12 of a predated line
        // and the 10 of the next cheque.
        if (t.tamanho != fonte.tamanho) {
            fonte.tamanho = t.tamanho;
            trabalho->defineFonte(fonte);
        }
        trabalho->texto(t.x, t.y, t.texto);
    }
    // The outcome of the whole job is known only here, so success depends on termina and not on
    // the texts sent.
    return trabalho->termina(erro);
}

core::Registros ChequesDoPeriodo(core::Conexao& cx, const QDate& inicio, const QDate& fim)
{
    // Both limits are included. The stored date is text, so it is converted for the filter and the
    // order; a text that does not convert gives NULL and stays out of the period. Newest dates
    // come first.
    return cx.consulta(
        QStringLiteral("SELECT chq_portador AS PORTADOR, chq_valor AS VALOR, chq_cidade AS CIDADE, chq_emissao AS "
                       "EMISSAO, chq_predata AS PREDATADO FROM cheques_imp WHERE STR_TO_DATE(chq_emissao, "
                       "'%d/%m/%Y') BETWEEN ? AND ? ORDER BY STR_TO_DATE(chq_emissao, '%d/%m/%Y') DESC, chq_cod"),
        {inicio.toString(QStringLiteral("yyyy-MM-dd")), fim.toString(QStringLiteral("yyyy-MM-dd"))});
}

} // namespace finance::payables

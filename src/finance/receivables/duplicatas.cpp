/*
 * Prepares and prints duplicatas, the pages for the installments of a receivable. The customer and
 * the launch are read from the database, and a PaginaDuplicata is turned into positioned texts
 * either by the fixed layout or by the positions stored for the document. Both layouts share the
 * amount in words and its split into two lines, but the fixed one prints the tax numbers as stored
 * while the other formats them. ImprimeDuplicata then sends the texts, whichever layout made them,
 * as one print job.
 */
#include "duplicatas.h"

#include "tabulacao.h"

#include "core/conexao.h"
#include "core/extenso.h"
#include "core/filtros.h"
#include "core/mascara.h"
#include "core/registros.h"
#include "widgets/impressaotexto.h"

#include <cmath>

namespace finance::receivables {
namespace {

// Pads on the right to n characters without cutting: "123/1" gets seven blanks to reach 12, while
// a longer text is kept whole and pushes what follows it on the line to the right.
QString preencheDuplicata(const QString& texto, int n) { return texto.leftJustified(n, u' '); }

QString digitosPadrao(const QString& texto, int n, const QString& padrao)
{
    const QString d = core::Digitos(texto);
    if (d.isEmpty())
        return {};
    return core::FormataArroba(d.rightJustified(n, u'0'), padrao);
}

bool temDigito(const QString& texto) { return !core::Digitos(texto).isEmpty(); }

} // namespace

std::optional<ClienteDuplicata> LeClienteDuplicata(const QString& codigo)
{
    // Read by position into ClienteDuplicata, so the SELECT must keep the order of that struct's
    // fields.
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CLIRAZ, CLIEND, CLICID, CLICEP, CLIUF, CLICNPJ, CLICPF, CLIIE FROM CLIENTES "
                       "WHERE CLICOD = ?"),
        {codigo});
    if (r.eof())
        return std::nullopt;
    return ClienteDuplicata {r.texto(0), r.texto(1), r.texto(2), r.texto(3),
                             r.texto(4), r.texto(5), r.texto(6), r.texto(7)};
}

// The marks count towards the 60 characters of LinhasExtensoDuplicata: they take 8, so up to 52
// characters of words stay on one line.
QString ExtensoDuplicata(const core::Decimal& valor)
{
    return QStringLiteral("### ") + core::ValorPorExtenso(valor).toUpper() + QStringLiteral(" ###");
}

QStringList LinhasExtensoDuplicata(const QString& extenso)
{
    const qsizetype n = extenso.size();
    if (n <= 60)
        return {extenso, QString()};
    // Half the length rounded to the nearest whole number, halves to the even one.
    const qsizetype k = qsizetype(std::nearbyint(double(n) / 2.0));
    // The cut ignores word boundaries, and the two parts joined give back the whole text. With 61
    // characters, 30.5 goes to 30 and the lines get 30 and 31; with 63, 31.5 goes to 32 and they
    // get 32 and 31.
    return {extenso.left(k), extenso.mid(k)};
}

QString CnpjCpfDuplicata(const QString& cnpj, const QString& cpf)
{
    // The CNPJ wins when both are filled in. The test is for digits and not for an empty text, so
    // a stored mask holding nothing but punctuation counts as missing.
    if (temDigito(cnpj))
        return digitosPadrao(cnpj, 14, QStringLiteral("@@.@@@.@@@/@@@@-@@"));
    if (temDigito(cpf))
        return digitosPadrao(cpf, 11, QStringLiteral("@@@.@@@.@@@-@@"));
    return {};
}

QString IeDuplicata(const QString& ie) { return digitosPadrao(ie, 12, QStringLiteral("@@@.@@@.@@@.@@@")); }

QList<TextoDuplicata> LayoutFixoDuplicata(const PaginaDuplicata& p)
{
    // The date is cut up from its text: "05/03/2024" gives day "05", month 3 and year "24".
    const QString hoje = p.emissao.toString(QStringLiteral("dd/MM/yyyy"));
    const QString dia = hoje.left(2);
    const int mes = hoje.mid(3, 2).toInt();
    const QString ano = hoje.right(2);
    const ClienteDuplicata& c = p.cliente;
    const QStringList extenso = LinhasExtensoDuplicata(ExtensoDuplicata(p.valor));
    QString documento;
    if (temDigito(c.cnpj))
        documento = c.cnpj;
    else if (temDigito(c.cpf))
        documento = c.cpf;
    // Several fields share one text and are set apart by runs of blanks, so their place on the
    // paper depends on the padding widths as well as on x and y. Changing one width moves the
    // fields that follow it on the same line.
    QList<TextoDuplicata> t {
        {7900, 2000, dia + QString(13, u' ') + preencheDuplicata(core::NomeMes(mes), 9) + QString(22, u' ') + ano},
        {4600, 2900, preencheDuplicata(p.valor.formata(2), 11) + QString(19, u' ') + preencheDuplicata(p.documento, 12)
                         + QString(14, u' ') + p.vencimento},
        {5250, 4450, c.raz},
        {4700, 4800, c.end},
        {4700, 5150, c.cid},
        {7200, 5150, c.cep + QString(13, u' ')},
        {9200, 5150, c.uf + QString(20, u' ')},
        {5250, 5800, documento},
        {9200, 5800, (temDigito(c.ie) ? c.ie : QString()) + QString(8, u' ')},
        {5000, 6300, extenso.value(0)},
    };
    if (!extenso.value(1).isEmpty())
        t.append({5000, 6500, extenso.value(1)});
    return t;
}

QList<TextoDuplicata> LayoutTabulacaoDuplicata(const PaginaDuplicata& p)
{
    // Has to run before the positions are looked up below, as it stores the defaults for a
    // document that has none yet.
    GaranteTabulacaoDuplicata(core::CONEXAO_GERAL());
    const QString hoje = p.emissao.toString(QStringLiteral("dd/MM/yyyy"));
    const ClienteDuplicata& c = p.cliente;
    const QStringList extenso = LinhasExtensoDuplicata(ExtensoDuplicata(p.valor));
    const QList<std::pair<const char*, QString>> campos {
        {"DIA", hoje.left(2)},
        {"MES", hoje.mid(3, 2)},
        {"ANO", hoje.right(2)},
        {"VALOR", p.valor.formata(2)},
        {"DOCUMENTO", p.documento},
        {"VENCIMENTO", p.vencimento},
        {"NOME", c.raz},
        {"ENDERECO", c.end},
        {"CIDADE", c.cid},
        {"CEP", c.cep},
        {"ESTADO", c.uf},
        {"CNPJCPF", CnpjCpfDuplicata(c.cnpj, c.cpf)},
        {"IE", IeDuplicata(c.ie)},
        {"EXTENSO_LINHA1", extenso.value(0)},
        {"EXTENSO_LINHA2", extenso.value(1)},
    };
    QList<TextoDuplicata> t;
    for (const auto& [campo, valor] : campos) {
        // An empty second line is skipped before its position is looked up, so a short amount does
        // not depend on that field being stored. Other empty fields still produce a text.
        if (QLatin1String(campo) == QLatin1String("EXTENSO_LINHA2") && valor.isEmpty())
            continue;
        const QString nome = QString::fromLatin1(campo);
        const int x = PosicaoTabulacao(ColunaTabulacao(NOTA_DUPLICATA, nome));
        const int y = PosicaoTabulacao(LinhaTabulacao(NOTA_DUPLICATA, nome));
        t.append({x, y, valor});
    }
    return t;
}

bool ImprimeDuplicata(const QString& impressora, const QList<TextoDuplicata>& textos, QString& erro)
{
    std::unique_ptr<core::TrabalhoImpressao> trabalho =
        core::canalTexto().inicia(impressora, QStringLiteral("Duplicata"), erro);
    if (!trabalho)
        return false;
    // The font is set on the job before the first text is written, so the page is printed in this
    // one size.
    core::FonteImpressao fonte;
    fonte.tamanho = 11;
    trabalho->defineFonte(fonte);
    for (const TextoDuplicata& t : textos)
        trabalho->texto(t.x, t.y, t.texto);
    return trabalho->termina(erro);
}

// The last installment takes the rounding difference, so the values add up to the total exactly:
// 100.00 in three gives 33.33, 33.33 and 33.34. With n = 1 the single value is the total itself.
// An n below 1 gives an empty list and avoids dividing by zero.
QList<core::Decimal> ValoresDasDuplicatas(const core::Decimal& total, int n)
{
    QList<core::Decimal> v;
    if (n < 1)
        return v;
    const core::Decimal parte = (total / core::Decimal(qlonglong(n))).arredonda(2);
    for (int k = 1; k < n; ++k)
        v.append(parte);
    v.append(total - parte * core::Decimal(qlonglong(n - 1)));
    return v;
}

// Finds the other installments of the same launch by the five columns they have in common, as read
// from the given row.
std::optional<DuplicatasDoLancamento> LeDuplicatasDoLancamento(qlonglong id)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const core::Registros chave = cx.consulta(
        QStringLiteral("SELECT COR_CLI, COR_VALOR, COR_NPARCELA, COR_DATLANC, COR_NF FROM CONTAS_RECEBER "
                       "WHERE COR_ID = ?"),
        {id});
    if (chave.eof())
        return std::nullopt;
    // The null-safe <=> matters here: with a plain =, a null COR_NF or COR_DATLANC would match
    // nothing, not even the row the key was read from.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT COR_PARCELA, COR_VENC, COR_VALOR, COR_NPARCELA, COR_CLI FROM CONTAS_RECEBER "
                       "WHERE COR_CLI <=> ? AND COR_VALOR <=> ? AND COR_NPARCELA <=> ? AND COR_DATLANC <=> ? "
                       "AND COR_NF <=> ? ORDER BY COR_PARCELA"),
        {chave.campo(0), chave.campo(1), chave.campo(2), chave.campo(3), chave.campo(4)});
    if (r.eof())
        return std::nullopt;
    DuplicatasDoLancamento d;
    bool ok = false;
    const double total = r.campo(2).toDouble(&ok);
    // A total that cannot be read as a number, null included, is taken as zero.
    d.total = ok ? core::Decimal::deDouble(total).arredonda(2) : core::Decimal();
    d.parcelas = r.campo(3).toInt();
    d.cliente = r.texto(4);
    // Collected by installment number. If two rows carry the same number, the later insert
    // replaces the earlier date. A null due date is kept as an empty text, so the installment is
    // still present.
    for (core::Registros l = r; !l.eof(); l.proximo()) {
        const QVariant venc = l.campo(1);
        d.vencimentos.insert(l.campo(0).toInt(),
                             venc.isNull() ? QString() : venc.toDate().toString(QStringLiteral("dd/MM/yyyy")));
    }
    return d;
}

} // namespace finance::receivables

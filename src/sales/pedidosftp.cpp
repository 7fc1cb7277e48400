#include "pedidosftp.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "platform/caminhos.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTime>
#include <QVarLengthArray>

#include <limits>

namespace sales {
namespace {

// Every character of the list removed (case ignored).
QString semCaracteres(const QString& valor, const QString& lista)
{
    QString r;
    r.reserve(valor.size());
    for (QChar c : valor)
        if (!lista.contains(c, Qt::CaseInsensitive))
            r += c;
    return r;
}

// Only the characters of the list kept (case ignored).
QString soCaracteres(const QString& valor, const QString& lista)
{
    QString r;
    for (QChar c : valor)
        if (lista.contains(c, Qt::CaseInsensitive))
            r += c;
    return r;
}

const QString PONTUACAO_DOC = QStringLiteral("./-");
const QString PONTUACAO_TEL = QStringLiteral(".()-_/\\");
const QString DIGITOS_HIFEN = QStringLiteral("01234567890-");
const QString DIGITOS_PONTUACAO = QStringLiteral("01234567890-.,");

// A value as it goes into a field: nothing in it can start a field or a line.
QString valorDoCampo(const QString& valor)
{
    QString v = valor;
    v.remove(u'^');
    v.remove(u'\r');
    v.remove(u'\n');
    return v;
}

QString linhaRemessa(const QStringList& campos, bool circunflexoNoFim)
{
    QString linha;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        if (i)
            linha += u'^';
        linha += valorDoCampo(campos[i]);
    }
    if (circunflexoNoFim)
        linha += u'^';
    return linha;
}

bool ehNumeroInteiro(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit() || c.unicode() > 0x7f)
            return false;
    return true;
}

// The sale price with a point, without trailing zeros; a Null price is 0.
QString precoDoProduto(const QVariant& valor)
{
    if (valor.isNull())
        return QStringLiteral("0");
    return core::Decimal::deDouble(valor.toDouble()).textoExato(3, true);
}

// A number of the file in the SQL form (an optional sign, digits, at most one
// decimal point, at least one digit; blanks around it ignored). With few
// enough digits it is kept as a whole number of units of its last decimal, so
// that the texts written are worked out without the decimal type; with more,
// as a Decimal (the same texts, the long way).
struct NumeroDoArquivo {
    bool curto = false;
    long long mantissa = 0;   // curto: the value is mantissa / 10^casas
    int casas = 0;
    core::Decimal valor;      // otherwise
};

// At most this many digits go the short way: 10^16 units, times 100 for
// the hundredths, still fit a long long.
constexpr int DigitosCurtos = 16;

constexpr long long potenciaDe10(int n)
{
    long long p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Empty when the text is no number.
std::optional<NumeroDoArquivo> numeroDoArquivo(QStringView texto)
{
    const QStringView t = texto.trimmed();
    qsizetype i = 0;
    const bool negativo = i < t.size() && t[i] == u'-';
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    bool ponto = false;
    int digitos = 0, casas = 0;
    long long m = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (++digitos <= DigitosCurtos)
                m = m * 10 + (c - u'0');
            if (ponto)
                ++casas;
        } else if (c == u'.' && !ponto) {
            ponto = true;
        } else {
            return std::nullopt;
        }
    }
    if (digitos == 0)
        return std::nullopt;
    NumeroDoArquivo n;
    if (digitos <= DigitosCurtos) {
        n.curto = true;
        n.mantissa = negativo ? -m : m;
        n.casas = casas;
    } else {
        n.valor = *core::Decimal::leSql(t);
    }
    return n;
}

// |v| / 10^casas rounded half away from zero, with v's sign.
long long divideArredondando(long long v, int casas)
{
    if (casas <= 0)
        return v;
    const long long d = potenciaDe10(casas);
    const long long a = v < 0 ? -v : v;
    long long q = a / d;
    if ((a % d) * 2 >= d)
        ++q;
    return v < 0 ? -q : q;
}

// v / 10^casas in the SQL form: every decimal kept (casas of them) when
// todasAsCasas, else without trailing zeros (nor the point when none is left);
// a zero without a sign.
QString textoDeMantissa(long long v, int casas, bool todasAsCasas)
{
    const unsigned long long a = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    QString digitos = QString::number(a);
    if (digitos.size() < casas + 1)
        digitos.prepend(QString(casas + 1 - digitos.size(), u'0'));
    qsizetype fim = digitos.size();
    const qsizetype ponto = fim - casas;
    if (!todasAsCasas)
        while (fim > ponto && digitos[fim - 1] == u'0')
            --fim;
    QString out;
    out.reserve(fim + 2);
    if (v < 0)
        out += u'-';
    out += QStringView(digitos).left(ponto);
    if (fim > ponto) {
        out += u'.';
        out += QStringView(digitos).mid(ponto, fim - ponto);
    }
    return out;
}

// The value with every digit it has, as a DECIMAL column takes it.
QString textoExatoDoArquivo(const NumeroDoArquivo& n)
{
    return n.curto ? textoDeMantissa(n.mantissa, n.casas, false) : n.valor.textoExato(18, true);
}

// An item's price rounded to 2 decimals and its total (quantity x that price,
// rounded to 2 decimals), in the SQL form.
void precoETotal(const NumeroDoArquivo& qtd, const NumeroDoArquivo& unit, QString& unitario, QString& total)
{
    if (qtd.curto && unit.curto) {
        // the price in hundredths (at most 10^16 x 100)
        const long long centesimos = unit.casas <= 2 ? unit.mantissa * potenciaDe10(2 - unit.casas)
                                                     : divideArredondando(unit.mantissa, unit.casas - 2);
        const long long a = qtd.mantissa < 0 ? -qtd.mantissa : qtd.mantissa;
        const long long b = centesimos < 0 ? -centesimos : centesimos;
        if (b == 0 || a <= std::numeric_limits<long long>::max() / b) {
            // quantity x price in units of 10^-(casas + 2), to hundredths
            const long long produto = qtd.mantissa * centesimos;
            unitario = textoDeMantissa(centesimos, 2, true);
            total = textoDeMantissa(divideArredondando(produto, qtd.casas), 2, true);
            return;
        }
    }
    const auto decimal = [](const NumeroDoArquivo& n) {
        return n.curto ? core::Decimal::deMantissa(n.mantissa, n.casas) : n.valor;
    };
    const core::Decimal u = decimal(unit).arredonda(2);
    unitario = u.paraSql(2);
    total = (decimal(qtd) * u).arredonda(2).paraSql(2);
}

// Digits at p..p+n of a text, as a number; -1 when one is not a digit.
int digitosEm(QStringView t, qsizetype p, qsizetype n)
{
    int v = 0;
    for (qsizetype i = p; i < p + n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

bool ehDataDoArquivo(QStringView texto)
{
    const QStringView t = texto.trimmed();
    if (t.size() < 10)
        return false;
    // the common form "yyyy-MM-dd" and "HH:mm:ss" read at once; any other
    // through Qt's formats
    const QStringView dia = t.left(10);
    const int ano = digitosEm(dia, 0, 4), mes = digitosEm(dia, 5, 2), diaDoMes = digitosEm(dia, 8, 2);
    const bool diaComum = ano > 0 && mes >= 0 && diaDoMes >= 0 && dia[4] == u'-' && dia[7] == u'-';
    if (diaComum ? !QDate(ano, mes, diaDoMes).isValid()
                 : !QDate::fromString(dia.toString(), QStringLiteral("yyyy-MM-dd")).isValid())
        return false;
    const QStringView resto = t.mid(10).trimmed();
    if (resto.isEmpty())
        return true;
    if (resto.size() == 8 && resto[2] == u':' && resto[5] == u':') {
        const int h = digitosEm(resto, 0, 2), m = digitosEm(resto, 3, 2), s = digitosEm(resto, 6, 2);
        if (h >= 0 && m >= 0 && s >= 0 && h < 24 && m < 60 && s < 60)
            return true;
    }
    const QString r = resto.toString();
    return QTime::fromString(r, QStringLiteral("HH:mm:ss")).isValid()
        || QTime::fromString(r, QStringLiteral("HH:mm")).isValid();
}

// The "^" of a line, found once: field n (from 1) is the text between the
// (n-1)-th and the n-th, as CampoDaLinha gives it.
class CamposDaLinha {
public:
    explicit CamposDaLinha(QStringView linha) : m_linha(linha)
    {
        for (qsizetype i = 0; i < linha.size(); ++i)
            if (linha[i] == u'^')
                m_fins.append(i);
    }
    QString operator()(int n) const
    {
        const QStringView v = vista(n);
        if (!v.contains(u'"'))
            return v.toString();
        QString campo = v.toString();
        campo.remove(u'"');
        return campo;
    }
    // The field's text, quotes and all (empty when there is no such field).
    QStringView vista(int n) const
    {
        if (n < 1 || n > m_fins.size())
            return {};
        const qsizetype inicio = n == 1 ? 0 : m_fins[n - 2] + 1;
        return m_linha.mid(inicio, m_fins[n - 1] - inicio);
    }
    bool comAspas(int n) const { return vista(n).contains(u'"'); }

private:
    QStringView m_linha;
    QVarLengthArray<qsizetype, 24> m_fins;
};

// Declared widths of the columns an order file fills.
constexpr int LARGURA_CLIENTE = 100;
constexpr int LARGURA_OBSERVACAO = 1000;
constexpr int LARGURA_PRODUTO = 100;

} // namespace

QString PastaRemessa() { return platform::caminho(QStringLiteral("C:\\remessa\\")); }
QString PastaRetorno() { return platform::caminho(QStringLiteral("C:\\retorno\\")); }
QString PastaBackup1() { return platform::caminho(QStringLiteral("C:\\backup1\\")); }

void CriaPastasPedidosOnline()
{
    for (const QString& p : {PastaRemessa(), PastaRetorno(), PastaBackup1()})
        QDir().mkpath(p);
}

QString NumeroDoVendedor(const QString& textoVendedor)
{
    QString n = textoVendedor.section(u'-', 0, 0);
    n.remove(u'"');
    return n.trimmed();
}

QString MotivoVendedorInvalido(const QString& numero)
{
    if (!ehNumeroInteiro(numero))
        return QStringLiteral("O número do vendedor deve ter apenas algarismos, verifique.");
    return {};
}

QString NomeArquivoRemessa(const QString& numeroVendedor) { return QStringLiteral("rep") + numeroVendedor + QStringLiteral(".txt"); }

QStringList LinhasArquivoRemessa(core::Conexao& cx, const std::function<void()>& passo)
{
    QStringList linhas;
    const auto anda = [&] {
        if (passo)
            passo();
    };

    // Type 2: the numeric city codes of the customers that have a city row.
    QHash<QString, int> cidadePorCodigo;
    const core::Registros cidades = cx.consulta(QStringLiteral("SELECT CID_COD, CID_NOM, CID_EST FROM CIDADES"));
    for (int i = 0; i < cidades.quantidade(); ++i) {
        const QString cod = cidades.linha(i)[0].toString().trimmed();
        if (!cidadePorCodigo.contains(cod))
            cidadePorCodigo.insert(cod, i);
    }
    QSet<int> escritas;
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT CLICID FROM CLIENTES GROUP BY CLICID")); !r.eof();
         r.proximo()) {
        const QString cid = r.texto(0).trimmed();
        if (!ehNumeroInteiro(cid))
            continue;
        const auto achada = cidadePorCodigo.constFind(cid);
        if (achada == cidadePorCodigo.constEnd() || escritas.contains(*achada))
            continue;
        escritas.insert(*achada);
        const auto& c = cidades.linha(*achada);
        const QString cod = c[0].toString();
        linhas << linhaRemessa({QStringLiteral("2"), cod, QStringLiteral("1"), cod, c[1].toString(), c[2].toString()},
                               false);
    }

    // Type 3: every customer by name.
    for (core::Registros r = cx.consulta(QStringLiteral(
             "SELECT CLICOD, CLINOM, CLICNPJ, CLIIE, CLITEL FROM CLIENTES ORDER BY CLINOM"));
         !r.eof(); r.proximo()) {
        const QString cod = r.texto(0);
        const QString nome = r.texto(1);
        QStringList c {QStringLiteral("3"), cod, QStringLiteral("1"), cod, nome.left(60).trimmed(), QString(), nome,
                       semCaracteres(r.texto(2), PONTUACAO_DOC), semCaracteres(r.texto(3), PONTUACAO_DOC),
                       semCaracteres(r.texto(4), PONTUACAO_TEL).trimmed()};
        for (int i = 11; i <= 16; ++i)
            c << QString();
        c << QStringLiteral("1") << QString() << QStringLiteral("L") << QStringLiteral("1000") << QString()
          << QStringLiteral("1") << QStringLiteral("1");
        for (int i = 24; i <= 29; ++i)
            c << QString();
        c << QStringLiteral("N") << QStringLiteral("N") << QStringLiteral("N") << QString() << QStringLiteral("S");
        linhas << linhaRemessa(c, false);
        anda();
    }

    // Type 4: the one payment condition.
    linhas << linhaRemessa({"4", "1", "1", "1", "A VISTA", "30", "5", "0", "0", "0", "0"}, false);

    // Type 7: every customer's address, in the order the server returns them.
    for (core::Registros r = cx.consulta(QStringLiteral(
             "SELECT CLICID, CLICOD, CLIEND, CLIBAI, CLICEP, CLIUF, CLITEL FROM CLIENTES"));
         !r.eof(); r.proximo()) {
        const QString endereco = r.texto(2).trimmed();
        const QString cidade = soCaracteres(r.texto(0), DIGITOS_HIFEN);
        linhas << linhaRemessa({QStringLiteral("7"), cidade, QStringLiteral("1"), r.texto(1),
                                semCaracteres(endereco, DIGITOS_PONTUACAO).trimmed(),
                                soCaracteres(endereco, DIGITOS_HIFEN).trimmed(), QString(), r.texto(3),
                                semCaracteres(r.texto(4), PONTUACAO_TEL).trimmed(), r.texto(5), QStringLiteral("1"),
                                semCaracteres(r.texto(6), PONTUACAO_TEL).trimmed(), cidade},
                               true);
    }

    // Types 8, 9 and 10: the fixed records.
    for (const char* forma : {"DINHEIRO", "VALE", "BONIFICAÇÃO"})
        linhas << linhaRemessa({"8", "1", "1", "1", QString::fromUtf8(forma), "0", "45", "0"}, true);
    linhas << linhaRemessa({"9", "1", "1", "1", "TODOS"}, true);
    linhas << linhaRemessa({"10", "1", "1", "1", "TABELA UNICA", "2013-03-01", "2014-03-01"}, false);

    // Type 13: every product's price, by code; a product without a price sells at 0.
    for (core::Registros r = cx.consulta(QStringLiteral(
             "SELECT PROD_CODIGO, PROD_PRECOVENDA FROM PRODUTOS ORDER BY PROD_CODIGO"));
         !r.eof(); r.proximo()) {
        const QString preco = precoDoProduto(r.campo(1));
        linhas << linhaRemessa({QStringLiteral("13"), QStringLiteral("1"), QStringLiteral("1"), r.texto(0).trimmed(),
                                preco, preco, preco},
                               false);
    }

    // Type 14: the saved products, by name.
    for (core::Registros r = cx.consulta(QStringLiteral(
             "SELECT PROD_CODIGO, PROD_NOME, PROD_UNIDADE FROM PRODUTOS WHERE PROD_STATUS = ? ORDER BY PROD_NOME"),
             {QStringLiteral("C")});
         !r.eof(); r.proximo()) {
        QStringList c {QStringLiteral("14"), r.texto(0), QString(), r.texto(0), r.texto(1).trimmed(), QString(),
                       r.texto(2)};
        for (int i = 8; i <= 12; ++i)
            c << QString();
        c << QStringLiteral("1") << QString() << QString() << QStringLiteral("10");
        for (int i = 17; i <= 20; ++i)
            c << QString();
        c << QStringLiteral("S");
        linhas << linhaRemessa(c, false);
        anda();
    }
    return linhas;
}

QString GeraArquivoRemessa(core::Conexao& cx, const QString& numeroVendedor, const std::function<void()>& passo)
{
    QDir().mkpath(PastaRemessa());
    const QString caminho = QDir(PastaRemessa()).filePath(NomeArquivoRemessa(numeroVendedor));
    QByteArray bytes;
    for (const QString& linha : LinhasArquivoRemessa(cx, passo))
        bytes += core::paraCp1252(linha) + "\r\n";
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw core::ErroArquivo(QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(caminho));
    return caminho;
}

QString CampoDaLinha(const QString& linha, int n)
{
    qsizetype inicio = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype p = linha.indexOf(u'^', inicio);
        if (p < 0)
            return {};
        inicio = p + 1;
    }
    const qsizetype fim = linha.indexOf(u'^', inicio);
    if (fim < 0)
        return {};
    QString campo = linha.mid(inicio, fim - inicio);
    campo.remove(u'"');
    return campo;
}

LeituraPedidos LePedidosDoTexto(const QString& texto)
{
    LeituraPedidos l;
    const QStringList linhas = core::linhasDoTexto(texto);
    PedidoImportado* atual = nullptr;
    const auto falha = [&](int numeroLinha, const QString& motivo) {
        l.pedidos.clear();
        l.erro = QStringLiteral("Linha %1 do arquivo: %2 Nenhum pedido foi importado.").arg(numeroLinha).arg(motivo);
        return l;
    };
    // a field as a number (the field's quotes removed first)
    const auto numero = [](const CamposDaLinha& campos, int n) {
        return campos.comAspas(n) ? numeroDoArquivo(campos(n)) : numeroDoArquivo(campos.vista(n));
    };
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const CamposDaLinha campos(linhas[i]);
        const int numeroDaLinha = int(i + 1);
        const QStringView tipo = campos.vista(1);
        const bool cabecalho = tipo == u"2" || (campos.comAspas(1) && campos(1) == u"2");
        const bool item = !cabecalho && (tipo == u"3" || (campos.comAspas(1) && campos(1) == u"3"));
        if (cabecalho) {
            atual = nullptr;
            const QString data = campos(8).trimmed();
            if (!ehDataDoArquivo(data))
                continue;   // no order; its items are ignored
            const auto total = numero(campos, 12);
            if (!total)
                return falha(numeroDaLinha, QStringLiteral("o total do pedido \"%1\" não é um número.")
                                                .arg(campos(12).left(30)));
            PedidoImportado p;
            p.cliente = campos(4).trimmed();
            p.data = data;
            p.total = textoExatoDoArquivo(*total);
            p.observacao = QStringLiteral("P.C-") + campos(14);
            if (p.cliente.size() > LARGURA_CLIENTE)
                return falha(numeroDaLinha,
                             QStringLiteral("o código do cliente tem mais de %1 caracteres.").arg(LARGURA_CLIENTE));
            if (p.observacao.size() > LARGURA_OBSERVACAO)
                return falha(numeroDaLinha,
                             QStringLiteral("a observação tem mais de %1 caracteres.").arg(LARGURA_OBSERVACAO - 4));
            l.pedidos.append(std::move(p));
            atual = &l.pedidos.last();
        } else if (item) {
            if (!atual)
                continue;   // no order to belong to
            const auto qtd = numero(campos, 4);
            if (!qtd)
                return falha(numeroDaLinha,
                             QStringLiteral("a quantidade \"%1\" não é um número.").arg(campos(4).left(30)));
            const auto unit = numero(campos, 5);
            if (!unit)
                return falha(numeroDaLinha, QStringLiteral("o preço \"%1\" não é um número.").arg(campos(5).left(30)));
            ItemImportado it;
            it.produto = campos(3).trimmed();
            if (it.produto.size() > LARGURA_PRODUTO)
                return falha(numeroDaLinha,
                             QStringLiteral("o código do produto tem mais de %1 caracteres.").arg(LARGURA_PRODUTO));
            it.quantidade = textoExatoDoArquivo(*qtd);
            precoETotal(*qtd, *unit, it.unitario, it.total);
            atual->itens.append(std::move(it));
        }
    }
    return l;
}

LeituraPedidos LePedidosDoArquivo(const QByteArray& bytes)
{
    if (bytes.contains('\0')) {
        LeituraPedidos l;
        l.erro = QStringLiteral("O arquivo não é um arquivo de pedidos (não é texto). Nenhum pedido foi importado.");
        return l;
    }
    return LePedidosDoTexto(core::deCp1252(bytes));
}

QStringList GravaPedidosImportados(core::Conexao& cx, const QString& numeroVendedor,
                                   const QList<PedidoImportado>& pedidos)
{
    QStringList codigos;
    if (pedidos.isEmpty())
        return codigos;
    const QString tabela = QStringLiteral("ORCAMENTO");
    core::EmTransacaoDeNovoCodigo(cx, [&](core::Transacao& t) {
        codigos.clear();
        core::GravaComNovoCodigo(cx, tabela, QStringLiteral("ORC_COD"), [&](const QString& primeiro) {
            // The table's lock is held to the commit: the codes after the
            // first are this file's too.
            const qlonglong base = primeiro.toLongLong();
            QList<QVariantList> cabecalhos, itens;
            cabecalhos.reserve(pedidos.size());
            qsizetype quantosItens = 0;
            for (const PedidoImportado& p : pedidos)
                quantosItens += p.itens.size();
            itens.reserve(quantosItens);
            codigos.clear();
            for (qsizetype k = 0; k < pedidos.size(); ++k) {
                const PedidoImportado& p = pedidos[k];
                const QString codigo = QString::number(base + k);
                codigos << codigo;
                cabecalhos.append({codigo, QStringLiteral("PEDIDO_ONLINE"), numeroVendedor, p.observacao, p.cliente,
                                   p.data, QStringLiteral("P"), p.total});
                for (qsizetype i = 0; i < p.itens.size(); ++i) {
                    const ItemImportado& it = p.itens[i];
                    itens.append({codigo, QString::number(i + 1), it.produto, it.quantidade, it.unitario, it.total});
                }
            }
            core::InsereVarios(cx, tabela,
                               {"ORC_COD", "ORC_TIPO_ORCAMENTO", "ORC_OPER", "ORC_OBSERVACAO", "ORC_CLI", "ORC_DATA",
                                "ORC_STATUS", "ORC_TOTAL"},
                               cabecalhos);
            if (!itens.isEmpty())
                core::InsereVarios(cx, QStringLiteral("ITEM_ORCAMENTO"),
                                   {"ITORC_COD", "ITORC_ITEM", "ITORC_PROD", "ITORC_QTD", "ITORC_UNIT", "ITORC_TOTAL"},
                                   itens);
        });
        t.commit();
    });
    return codigos;
}

bool ArquivoDoVendedor(const QString& nomeArquivo, const QString& numeroVendedor)
{
    const QString prefixo = numeroVendedor + QStringLiteral("r00");
    return nomeArquivo.left(prefixo.size()) == prefixo;
}

} // namespace sales

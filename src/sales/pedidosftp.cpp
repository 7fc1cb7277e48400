#include "pedidosftp.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/cp1252.h"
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

// A number of the file (decimal point); empty when the text is none.
std::optional<core::Decimal> numeroDoArquivo(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return core::Decimal::leSql(t);
}

bool ehDataDoArquivo(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.size() < 10 || !QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")).isValid())
        return false;
    const QString resto = t.mid(10).trimmed();
    if (resto.isEmpty())
        return true;
    return QTime::fromString(resto, QStringLiteral("HH:mm:ss")).isValid()
        || QTime::fromString(resto, QStringLiteral("HH:mm")).isValid();
}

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
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& linha = linhas[i];
        const int numero = int(i + 1);
        const QString tipo = CampoDaLinha(linha, 1);
        if (tipo == u"2") {
            atual = nullptr;
            const QString data = CampoDaLinha(linha, 8).trimmed();
            if (!ehDataDoArquivo(data))
                continue;   // no order; its items are ignored
            const auto total = numeroDoArquivo(CampoDaLinha(linha, 12));
            if (!total)
                return falha(numero, QStringLiteral("o total do pedido \"%1\" não é um número.")
                                         .arg(CampoDaLinha(linha, 12).left(30)));
            PedidoImportado p;
            p.cliente = CampoDaLinha(linha, 4).trimmed();
            p.data = data;
            p.total = *total;
            p.observacao = QStringLiteral("P.C-") + CampoDaLinha(linha, 14);
            if (p.cliente.size() > LARGURA_CLIENTE)
                return falha(numero, QStringLiteral("o código do cliente tem mais de %1 caracteres.").arg(LARGURA_CLIENTE));
            if (p.observacao.size() > LARGURA_OBSERVACAO)
                return falha(numero, QStringLiteral("a observação tem mais de %1 caracteres.").arg(LARGURA_OBSERVACAO - 4));
            l.pedidos.append(p);
            atual = &l.pedidos.last();
        } else if (tipo == u"3") {
            if (!atual)
                continue;   // no order to belong to
            const QString textoQtd = CampoDaLinha(linha, 4);
            const QString textoUnit = CampoDaLinha(linha, 5);
            const auto qtd = numeroDoArquivo(textoQtd);
            if (!qtd)
                return falha(numero, QStringLiteral("a quantidade \"%1\" não é um número.").arg(textoQtd.left(30)));
            const auto unit = numeroDoArquivo(textoUnit);
            if (!unit)
                return falha(numero, QStringLiteral("o preço \"%1\" não é um número.").arg(textoUnit.left(30)));
            ItemImportado it;
            it.produto = CampoDaLinha(linha, 3).trimmed();
            if (it.produto.size() > LARGURA_PRODUTO)
                return falha(numero, QStringLiteral("o código do produto tem mais de %1 caracteres.").arg(LARGURA_PRODUTO));
            it.quantidade = *qtd;
            it.unitario = unit->arredonda(2);
            it.total = (it.quantidade * it.unitario).arredonda(2);
            atual->itens.append(it);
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
            codigos.clear();
            for (qsizetype k = 0; k < pedidos.size(); ++k) {
                const PedidoImportado& p = pedidos[k];
                const QString codigo = QString::number(base + k);
                codigos << codigo;
                cabecalhos.append({codigo, QStringLiteral("PEDIDO_ONLINE"), numeroVendedor, p.observacao, p.cliente,
                                   p.data, QStringLiteral("P"), p.total.textoExato(18, true)});
                for (qsizetype i = 0; i < p.itens.size(); ++i) {
                    const ItemImportado& it = p.itens[i];
                    itens.append({codigo, QString::number(i + 1), it.produto, it.quantidade.textoExato(18, true),
                                  it.unitario.paraSql(2), it.total.paraSql(2)});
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

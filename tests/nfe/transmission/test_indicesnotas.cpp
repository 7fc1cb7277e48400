// The note lists and the numbering of the NF-e window over a few thousand
// stored notes: each statement gives the rows the original statement gives,
// in its order, and reads the rows it lists, not the issuer's whole history
// (the server's own count of rows read, before and after).
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/numeracaonfe.h"
#include "nfe/transmission/listasnfe.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "support/bancodeteste.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

using namespace nfe;
using testsupport::BancoDeTeste;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QString CNPJ1 = "11.222.333/0001-81", NOME1 = "PADARIA ESTRELA";
const QString CNPJ2 = "44.555.666/0001-10", NOME2 = "MERCADO LUA";
const QString CNPJ3 = "77.888.999/0001-30", NOME3 = "SEM NOTAS";
const QString CNPJ4 = "12.121.212/0001-12", NOME4 = "COM EXCECAO";
constexpr int NotasDoPrimeiro = 4000;

// The rows the server read for the session since it started.
qint64 leituras()
{
    qint64 n = 0;
    for (core::Registros r = cx().consulta("SHOW SESSION STATUS LIKE 'Handler_read%'"); !r.eof(); r.proximo())
        n += r.campo(1).toLongLong();
    return n;
}

// The rows read by what f runs, the reading of the counters itself left out.
qint64 linhasLidas(const std::function<void()>& f)
{
    const qint64 a = leituras();
    const qint64 vazio = leituras() - a;
    const qint64 antes = leituras();
    f();
    return leituras() - antes - vazio;
}

QString codigo(qint64 serie, qint64 numero)
{
    return QString("%1%2").arg(serie, 3, 10, QChar('0')).arg(numero, 9, 10, QChar('0'));
}

// Series and number of each row, in the order read.
QStringList codigos(const QString& sql, const QVariantList& valores)
{
    QStringList l;
    for (core::Registros r = cx().consulta(sql, valores); !r.eof(); r.proximo())
        l << codigo(r.campo(0).toLongLong(), r.campo(1).toLongLong());
    return l;
}

QString valor(const QString& sql, const QVariantList& valores)
{
    const core::Registros r = cx().consulta(sql, valores);
    return r.eof() ? QString() : r.texto(0);
}

class IndicesNotas : public testing::Test {
public:
    static void SetUpTestSuite()
    {
        BancoDeTeste::instancia().comEsquema().conectaGeral();
        entry::CASAS_DECIMAIS_NFE() = 2;
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ) VALUES (1, ?, ?), (2, ?, ?), (3, ?, ?), "
                     "(4, ?, ?)",
                     {NOME1, CNPJ1, NOME2, CNPJ2, NOME3, CNPJ3, NOME4, CNPJ4});
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (1, 'CLIENTE UM'), (2, 'CLIENTE DOIS')");
        QList<QVariantList> notas;
        const QDateTime fim(QDate(2026, 3, 1), QTime(12, 0));
        const auto nota = [&](const QString& emitente, int serie, int numero, const char* status,
                              const QDateTime& emissao, const QString& natureza) {
            notas.append({emitente, serie, numero, status, status[0] == 'S' ? "AUTORIZADO" : "SALVO",
                          emissao.toString("yyyy-MM-dd HH:mm:ss"), "C", QString::number(1 + numero % 2), natureza,
                          10.5 + numero % 7});
        };
        // The first issuer: a note every 12 hours for five and a half years,
        // one in 300 still typed.
        for (int i = 1; i <= NotasDoPrimeiro; ++i)
            nota("1", 1, i, i % 300 == 0 ? "N" : "S", fim.addSecs(-12 * 3600 * qint64(NotasDoPrimeiro - i)), "VENDA");
        // Series 2 of the first issuer, with the edges of the recent days of
        // 2026-03-01 (from 2026-02-22 00:00:00 to 2026-03-01 23:59:59).
        nota("1", 2, 1, "S", QDateTime(QDate(2026, 2, 22), QTime(0, 0)), "VENDA");
        nota("1", 2, 2, "S", QDateTime(QDate(2026, 2, 21), QTime(23, 59, 59)), "VENDA");
        nota("1", 2, 3, "S", QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)), "VENDA");
        nota("1", 2, 4, "S", QDateTime(QDate(2026, 3, 2), QTime(0, 0)), "RETORNO");
        nota("1", 2, 5, "N", QDateTime(QDate(2026, 2, 25), QTime(8, 0)), "VENDA");
        nota("1", 2, -7, "S", QDateTime(QDate(2026, 2, 25), QTime(9, 0)), "VENDA");
        // The second issuer shares the first series and numbers, with a later
        // series of its own; the fourth has an excepted number ahead of its
        // sequence and a series written with its sign.
        for (int i = 1; i <= 300; ++i)
            nota("2", 1, i, i % 50 == 0 ? "N" : "S", fim.addSecs(-3600 * qint64(300 - i)), "REMESSA");
        nota("2", 3, 9, "S", fim.addSecs(-60), "REMESSA");
        for (int n : {1, 2, 3, 900})
            nota("4", 2, n, "S", fim.addDays(-n), "VENDA");
        nota("4", -2, 10, "S", fim, "VENDA");
        core::InsereVarios(cx(), "NOTA_FISCAL_ELETRONICA",
                           {"NFE_EMITENTE", "NFE_SERIE", "NFE_NUMERO", "NFE_STATUS", "NFE_SITUACAO", "NFE_DTEMISS",
                            "NFE_DESTTIPO", "NFE_DESTINATARIO", "NFE_NATUOPER", "NFE_TOTALNOTA"},
                           notas);
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA_EXCECAO (NFE_EX_EMITENTE, NFE_EX_SERIE, NFE_EX_NUMERO) "
                     "VALUES ('4', 2, 900)");
        cx().executa("ANALYZE TABLE NOTA_FISCAL_ELETRONICA");
    }
};

} // namespace

TEST_F(IndicesNotas, RecentesSaoOsDiasDoTextoDaDataNaMesmaOrdem)
{
    // The original statement compares the first ten characters of the date.
    const QString original =
        "SELECT NFE_SERIE, NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_STATUS = 'S' "
        "AND LEFT(NFE_DTEMISS, 10) BETWEEN ? AND ? "
        "ORDER BY NFE_EMITENTE DESC, NFE_SERIE DESC, NFE_NUMERO ASC, NFE_DTEMISS DESC";
    for (const auto& [cnpj, nome, emitente] : {std::tuple {CNPJ1, NOME1, "1"}, std::tuple {CNPJ2, NOME2, "2"}}) {
        for (const QDate hoje : {QDate(2026, 3, 1), QDate(2026, 2, 28), QDate(2026, 3, 2), QDate(2026, 3, 9),
                                 QDate(2026, 3, 10), QDate(2020, 1, 1)}) {
            SCOPED_TRACE(hoje.toString(Qt::ISODate).toStdString() + " " + emitente);
            QStringList obtidos;
            for (const transmission::NotaListada& n : transmission::NotasTransmitidasRecentes(cnpj, nome, hoje))
                obtidos << n.codigo;
            EXPECT_EQ(obtidos, codigos(original, {emitente, hoje.addDays(-7).toString(Qt::ISODate),
                                                  hoje.toString(Qt::ISODate)}));
        }
    }
    // The edges themselves.
    QStringList recentes;
    for (const transmission::NotaListada& n : transmission::NotasTransmitidasRecentes(CNPJ1, NOME1, QDate(2026, 3, 1)))
        recentes << n.codigo;
    EXPECT_TRUE(recentes.contains(codigo(2, 1)));
    EXPECT_FALSE(recentes.contains(codigo(2, 2)));
    EXPECT_TRUE(recentes.contains(codigo(2, 3)));
    EXPECT_FALSE(recentes.contains(codigo(2, 4)));
}

TEST_F(IndicesNotas, ProximaNumeracaoComoOsMaioresDoEmitente)
{
    struct Caso {
        QString cnpj, nome;
        const char* serie;
        const char* numero;
    };
    // The highest series of the issuer, the number after its highest there;
    // an excepted number gives way to the highest other one of either sign of
    // the series.
    for (const Caso& c : {Caso {CNPJ1, NOME1, "002", "000000006"}, Caso {CNPJ2, NOME2, "003", "000000010"},
                          Caso {CNPJ3, NOME3, "000", "000000001"}, Caso {CNPJ4, NOME4, "002", "000000011"}}) {
        SCOPED_TRACE(c.nome.toStdString());
        const entry::Numeracao n = entry::ProximaNumeracao(c.cnpj, c.nome);
        EXPECT_EQ(n.serie, c.serie);
        EXPECT_EQ(n.numero, c.numero);
    }
    EXPECT_EQ(entry::ProximaNumeracao(CNPJ4, NOME4, false).numero, "000000901");
}

TEST_F(IndicesNotas, NotaDoEmitenteExisteComQualquerSinal)
{
    struct Caso {
        qint64 serie, numero;
        bool existe;
    };
    for (const Caso& c : {Caso {1, 4000, true}, Caso {2, 7, true}, Caso {1, 4001, false}, Caso {3, 9, false},
                          Caso {2, -7, false}, Caso {-2, 1, false}, Caso {0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.serie) + "/" + std::to_string(c.numero));
        EXPECT_EQ(entry::ExisteNotaDoEmitente(CNPJ1, c.serie, c.numero), c.existe);
        // the original statement: the absolute values compared
        EXPECT_EQ(valor("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = '1' "
                        "AND ABS(NFE_SERIE) = ? AND ABS(NFE_NUMERO) = ?",
                        {c.serie, c.numero})
                          .toInt()
                      > 0,
                  c.existe);
    }
    EXPECT_TRUE(entry::ExisteNotaDoEmitente(CNPJ4, 2, 10));
}

TEST_F(IndicesNotas, ListasDaJanelaLeemSoAsNotasQueMostram)
{
    QStringList naoTransmitidas;
    const qint64 lidasNao = linhasLidas([&] {
        for (const transmission::NotaListada& n : transmission::NotasNaoTransmitidas(CNPJ1))
            naoTransmitidas << n.codigo;
    });
    QStringList esperadas;
    for (int i = NotasDoPrimeiro / 300 * 300; i > 0; i -= 300)
        esperadas << codigo(1, i);
    EXPECT_EQ(naoTransmitidas, QStringList {codigo(2, 5)} + esperadas);
    EXPECT_LT(lidasNao, 100) << "the issuer's " << NotasDoPrimeiro << " notes read";

    QStringList emDigitacao;
    const qint64 lidasDigitacao = linhasLidas([&] {
        for (const entry::NotaEmDigitacao& n : entry::NotasEmDigitacao(CNPJ1, NOME1))
            emDigitacao << n.codigo;
    });
    std::reverse(esperadas.begin(), esperadas.end());
    EXPECT_EQ(emDigitacao, esperadas + QStringList {codigo(2, 5)});
    EXPECT_LT(lidasDigitacao, 150);

    QString natureza;
    const qint64 lidasNatureza = linhasLidas([&] { natureza = entry::NaturezaUltimaTransmitida(CNPJ1); });
    EXPECT_EQ(natureza, "RETORNO");   // 2/4, the latest
    EXPECT_LT(lidasNatureza, 20);

    entry::Numeracao numeracao;
    const qint64 lidasNumeracao = linhasLidas([&] { numeracao = entry::ProximaNumeracao(CNPJ1, NOME1, false); });
    EXPECT_EQ(numeracao.numero, "000000006");
    EXPECT_LT(lidasNumeracao, 20);

    QVector<transmission::NotaListada> recentes;
    const qint64 lidasRecentes =
        linhasLidas([&] { recentes = transmission::NotasTransmitidasRecentes(CNPJ1, NOME1, QDate(2026, 3, 1)); });
    EXPECT_EQ(recentes.size(), 19);
    EXPECT_LT(lidasRecentes, 100);

    QVector<transmission::NotaListada> pagina;
    const qint64 lidasPagina = linhasLidas([&] {
        pagina = transmission::PaginaTransmitidas(CNPJ1, NOME1, QString(), transmission::Pagina::Primeira);
    });
    ASSERT_EQ(pagina.size(), transmission::NotasPorPagina);
    EXPECT_EQ(pagina.first().codigo, codigo(2, 4));
    EXPECT_LT(lidasPagina, 5 * transmission::NotasPorPagina);
}

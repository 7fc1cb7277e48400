#include "core/buscas.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/erros.h"
#include "core/inserevarios.h"
#include "core/insertupdate.h"

#include "platform/instalacao.h"
#include "support/bancodeteste.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using namespace core;
using testsupport::BancoDeTeste;

namespace {

QString textoDeConexao()
{
    const auto s = testsupport::servidorDeTeste();
    return TextoConexao({platform::chaves::DriverOdbcPadrao, s.host, BancoDeTeste::instancia().nome(), s.usuario,
                         s.senha, s.porta});
}

// A connection of a workstation, opened in the thread that uses it.
struct Terminal {
    Conexao cx;
    explicit Terminal(const QString& nome) : cx(nome)
    {
        QString erro;
        if (!cx.abre(textoDeConexao(), &erro))
            throw Erro(erro);
    }
    ~Terminal() { cx.fecha(); }
};

QString gravaLinha(Conexao& cx, const QString& origem)
{
    return GravaComNovoCodigo(cx, "CODIGOS_SALVOS", "COD", [&](const QString& codigo) {
        cx.executa("INSERT INTO CODIGOS_SALVOS (COD, ORIGEM) VALUES (?, ?)", {codigo, origem});
    });
}

qint64 valor(const QString& sql) { return CONEXAO_GERAL().consulta(sql).campo(0).toLongLong(); }

// Eight workstations at once, each on its own connection in its own thread,
// each saving vezes rows through salva; the codes each was told, and the
// failures (empty when none).
struct CodigosDosTerminais {
    std::vector<QStringList> obtidos;
    std::vector<std::string> falhas;
};
constexpr int Terminais = 8;
CodigosDosTerminais emOitoTerminais(int vezes, const std::function<QString(Conexao&, const QString& origem)>& salva)
{
    std::atomic<int> prontos {0};
    CodigosDosTerminais r {std::vector<QStringList>(Terminais), std::vector<std::string>(Terminais)};
    std::vector<std::thread> threads;
    for (int t = 0; t < Terminais; ++t) {
        threads.emplace_back([&, t] {
            try {
                Terminal term(QString("TERMINAL_%1").arg(t));
                ++prontos;
                while (prontos < Terminais)
                    std::this_thread::yield();
                for (int i = 0; i < vezes; ++i)
                    r.obtidos[t] << salva(term.cx, QString("T%1").arg(t));
            } catch (const std::exception& e) {
                r.falhas[t] = e.what();
            }
        });
    }
    for (auto& th : threads)
        th.join();
    return r;
}


} // namespace

void criaTabela(const char* motor)
{
    Conexao& cx = BancoDeTeste::instancia().conectaGeral();
    cx.executa("DROP TABLE IF EXISTS CODIGOS_SALVOS");
    // No key on the code: only the allocator keeps two savers apart.
    cx.executa(QString("CREATE TABLE CODIGOS_SALVOS (COD VARCHAR(12), ORIGEM VARCHAR(20), NOME VARCHAR(20)) "
                       "ENGINE=%1 CHARACTER SET latin1").arg(motor));
}

struct AlocadorDeCodigos : testing::Test {
    void SetUp() override { criaTabela("InnoDB"); }
};

// InnoDB tables, and the MyISAM tables of an older database.
class OitoTerminais : public testing::TestWithParam<const char*> {};

TEST_P(OitoTerminais, AoMesmoTempoNaoRepetemCodigoNemPerdemLinha)
{
    criaTabela(GetParam());
    constexpr int terminais = Terminais, vezes = 200;
    const auto [obtidos, falhas] =
        emOitoTerminais(vezes, [](Conexao& cx, const QString& origem) { return gravaLinha(cx, origem); });
    QSet<QString> todos;
    for (int t = 0; t < terminais; ++t) {
        EXPECT_EQ(falhas[t], "") << "terminal " << t;
        EXPECT_EQ(obtidos[t].size(), vezes);
        for (const QString& c : obtidos[t])
            todos.insert(c);
    }
    EXPECT_EQ(todos.size(), terminais * vezes);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CODIGOS_SALVOS"), terminais * vezes);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT COD) FROM CODIGOS_SALVOS"), terminais * vezes);
    EXPECT_EQ(valor("SELECT MAX(COD + 0) FROM CODIGOS_SALVOS"), terminais * vezes);
    for (int t = 0; t < terminais; ++t)
        EXPECT_EQ(valor(QString("SELECT COUNT(*) FROM CODIGOS_SALVOS WHERE ORIGEM = 'T%1'").arg(t)), vezes);
}
INSTANTIATE_TEST_SUITE_P(Motores, OitoTerminais, testing::Values("InnoDB", "MyISAM"),
                         [](const auto& i) { return std::string(i.param); });

TEST_F(AlocadorDeCodigos, DentroDeTransacaoOCodigoNaoConfirmadoEsperaENaoSeRepete)
{
    Terminal a("TERMINAL_A");
    Transacao ta(a.cx);
    EXPECT_EQ(gravaLinha(a.cx, "A"), "1");
    EXPECT_EQ(gravaLinha(a.cx, "A"), "2");   // the same transaction takes its lock once

    std::atomic<bool> terminou {false};
    QString deB;
    std::string falhaB;
    std::thread b([&] {
        try {
            Terminal tb("TERMINAL_B");
            Transacao t(tb.cx);
            tb.cx.consulta("SELECT COUNT(*) FROM CODIGOS_SALVOS");   // its snapshot predates A's commit
            deB = gravaLinha(tb.cx, "B");
            t.commit();
        } catch (const std::exception& e) {
            falhaB = e.what();
        }
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(terminou);   // B waits while A's codes are not committed
    ta.commit();
    b.join();
    EXPECT_EQ(falhaB, "");
    EXPECT_EQ(deB, "3");
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT COD) FROM CODIGOS_SALVOS"), 3);
}

TEST_F(AlocadorDeCodigos, TransacaoDesfeitaLiberaOCodigo)
{
    Terminal a("TERMINAL_A");
    {
        Transacao t(a.cx);
        EXPECT_EQ(gravaLinha(a.cx, "A"), "1");
    }
    Terminal b("TERMINAL_B");
    EXPECT_EQ(gravaLinha(b.cx, "B"), "1");
    EXPECT_EQ(gravaLinha(a.cx, "A"), "2");   // A's lock ended with its rollback
}

TEST_F(AlocadorDeCodigos, FalhaAoGravarSobeELiberaATrava)
{
    Terminal a("TERMINAL_A");
    EXPECT_THROW(GravaComNovoCodigo(a.cx, "CODIGOS_SALVOS", "COD",
                                    [&](const QString&) { a.cx.executa("INSERT INTO NAO_EXISTE VALUES (1)"); }),
                 ErroBanco);
    Terminal b("TERMINAL_B");
    EXPECT_EQ(gravaLinha(b.cx, "B"), "1");
}

TEST_F(AlocadorDeCodigos, InsertDoModuloComCodigoNovo)
{
    CONEXAO_GERAL().executa("INSERT INTO CODIGOS_SALVOS (COD) VALUES ('41'), ('7891234567895')");
    AdicionaCampoValor("NOME", "ANA");
    AdicionaCampoValor("ORIGEM", "MODULO");
    EXPECT_EQ(ExecutaInsertNovoCodigo("CODIGOS_SALVOS", "COD"), "42");
    EXPECT_EQ(QTD_GRAVA(), 0);
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT NOME FROM CODIGOS_SALVOS WHERE COD = '42'").texto(0), "ANA");
}

// The lookup that finds a new code gives the answer of the rule's own
// statement (highest absolute value plus one among codes shorter than ten
// characters) on awkward tables, for whole-number and text columns.
struct CasoEquivalencia {
    const char* nome;
    const char* tipo;
    QStringList codigos;
    const char* esperado;   // nullptr: whatever the rule's statement gives
    bool cabe = true;       // the new code fits the column's type
};

class NovoCodigoComoARegra : public testing::TestWithParam<CasoEquivalencia> {
public:
    static void SetUpTestSuite() { BancoDeTeste::instancia().conectaGeral(); }
};

TEST_P(NovoCodigoComoARegra, MesmoCodigoQueAExpressaoDaRegra)
{
    const CasoEquivalencia& c = GetParam();
    Conexao& cx = CONEXAO_GERAL();
    cx.executa("DROP TABLE IF EXISTS COD_EQUIV");
    cx.executa(QString("CREATE TABLE COD_EQUIV (ID INT AUTO_INCREMENT PRIMARY KEY, COD %1, NOME VARCHAR(20), "
                       "UNIQUE KEY (COD)) CHARACTER SET latin1").arg(c.tipo));
    for (const QString& v : c.codigos)
        cx.executa("INSERT INTO COD_EQUIV (COD) VALUES (?)", {v == "NULL" ? QVariant() : QVariant(v)});
    const Registros regra = cx.consulta("SELECT MAX(abs(COD)) + 1 FROM COD_EQUIV WHERE LENGTH(COD) < 10 ORDER BY COD ASC");
    const QString daRegra = regra.campo(0).isNull() ? QString("1") : numeroComoTexto(regra.campo(0).toDouble());
    QString texto;
    const QString novo = proximoCodigoEm(cx, "COD", "COD_EQUIV", false, &texto);
    EXPECT_EQ(novo.toStdString(), daRegra.toStdString()) << texto.toStdString();
    if (c.esperado) {
        EXPECT_EQ(novo.toStdString(), c.esperado);
    }
    EXPECT_EQ(proximoCodigoEm(cx, "COD", "COD_EQUIV", true), novo);
    const bool inteiro = regraDoCodigo(cx, "COD", "COD_EQUIV") != RegraCodigo::Expressao;
    EXPECT_EQ(inteiro, QString(c.tipo).contains("INT") && !QString(c.tipo).contains("ZEROFILL"));
    // the row saved with a new code (one statement where the column is a whole
    // number) gets the same code
    if (c.cabe) {
        Construtor linha;
        linha.adicionaCampoValor("NOME", "NOVO");
        EXPECT_EQ(InsereComNovoCodigo(cx, "COD_EQUIV", "COD", linha).toStdString(), daRegra.toStdString());
        EXPECT_EQ(cx.consulta("SELECT COUNT(*) FROM COD_EQUIV WHERE NOME = 'NOVO' AND COD = ?", {daRegra})
                      .campo(0).toInt(), 1);
        EXPECT_EQ(linha.grava.usados(), 0);
    }
    cx.executa("DROP TABLE COD_EQUIV");
}

// The column's rule is kept for the session, and read again after this
// connection changes the table: a code column turned into text is found by the
// rule's expression, never by the whole-number lookups.
TEST_F(AlocadorDeCodigos, RegraDaColunaRelidaDepoisDeMudarATabela)
{
    Conexao& cx = CONEXAO_GERAL();
    cx.executa("DROP TABLE IF EXISTS COD_MUDA");
    cx.executa("CREATE TABLE COD_MUDA (COD INT(10), KEY (COD)) CHARACTER SET latin1");
    cx.executa("INSERT INTO COD_MUDA (COD) VALUES (5), (12)");
    EXPECT_EQ(proximoCodigoEm(cx, "COD", "COD_MUDA", false), "13");
    EXPECT_EQ(regraDoCodigo(cx, "COD", "COD_MUDA"), RegraCodigo::Inteiro);
    cx.executa("ALTER TABLE COD_MUDA MODIFY COD VARCHAR(20)");
    cx.executa("INSERT INTO COD_MUDA (COD) VALUES ('7891234567895'), ('-40'), ('ABC')");
    EXPECT_EQ(regraDoCodigo(cx, "COD", "COD_MUDA"), RegraCodigo::Expressao);
    EXPECT_EQ(proximoCodigoEm(cx, "COD", "COD_MUDA", false), "41");
    cx.executa("DROP TABLE COD_MUDA");
}

INSTANTIATE_TEST_SUITE_P(Casos, NovoCodigoComoARegra, testing::Values(
    CasoEquivalencia{"int_vazia", "INT(10)", {}, "1"},
    CasoEquivalencia{"int_so_nulos", "INT(10)", {"NULL"}, "1"},
    CasoEquivalencia{"int_com_lacunas", "INT(10)", {"1", "2", "7", "40"}, "41"},
    CasoEquivalencia{"int_negativo_maior_em_valor_absoluto", "INT(10)", {"5", "-300", "12"}, "301"},
    CasoEquivalencia{"int_negativo_de_dez_caracteres_fica_fora", "INT(10)", {"5", "-123456789", "-99999999"},
                     "100000000"},
    CasoEquivalencia{"int_dez_digitos_fica_fora", "INT(10)", {"3", "1234567890", "999999999"}, "1000000000"},
    CasoEquivalencia{"int_zero_e_nulo", "INT(10)", {"0", "NULL"}, "1"},
    CasoEquivalencia{"bigint_codigo_de_barras_fica_fora", "BIGINT", {"17", "7891234567895", "-7891234567895"}, "18"},
    CasoEquivalencia{"smallint_sem_sinal", "SMALLINT UNSIGNED", {"9", "65535"}, "65536", false},
    CasoEquivalencia{"smallint_sem_sinal_cabe", "SMALLINT UNSIGNED", {"9", "300"}, "301"},
    CasoEquivalencia{"tinyint_negativo", "TINYINT", {"-128", "5", "127"}, "129", false},
    CasoEquivalencia{"tinyint_negativo_cabe", "TINYINT", {"-100", "5", "20"}, "101"},
    CasoEquivalencia{"int_sem_sinal_acima_de_dez_caracteres", "INT UNSIGNED", {"4294967295", "77"}, "78"},
    CasoEquivalencia{"bigint_sem_sinal", "BIGINT UNSIGNED", {"18446744073709551615", "999999999"}, "1000000000"},
    CasoEquivalencia{"int_zerofill_pela_expressao", "INT(12) ZEROFILL", {"5", "7"}, nullptr},
    CasoEquivalencia{"texto_vazia", "VARCHAR(20)", {}, "1"},
    CasoEquivalencia{"texto_codigos_de_barras_e_letras", "VARCHAR(20)",
                     {"1", "2", "7891234567895", "ABC", "12X", "-8", "NULL"}, "13"},
    CasoEquivalencia{"texto_negativo", "VARCHAR(20)", {"3", "-44"}, "45"}),
    [](const auto& i) { return std::string(i.param.nome); });

// --- new codes without the lock, where the code column is a key --------------

namespace {

void criaTabelaComChave(const char* motor)
{
    Conexao& cx = BancoDeTeste::instancia().conectaGeral();
    cx.executa("DROP TABLE IF EXISTS CODIGOS_CHAVE");
    cx.executa(QString("CREATE TABLE CODIGOS_CHAVE (COD INT(10) NOT NULL PRIMARY KEY, ORIGEM VARCHAR(20), "
                       "NOME VARCHAR(20), UNIQUE KEY (NOME)) ENGINE=%1 CHARACTER SET latin1").arg(motor));
}

QString insereLinha(Conexao& cx, const QString& origem, const QVariant& nome = {})
{
    return InsereComNovoCodigo(cx, "CODIGOS_CHAVE", "COD", [&](const QString& codigo) {
        cx.executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM, NOME) VALUES (?, ?, ?)", {codigo, origem, nome});
    });
}

} // namespace

class OitoTerminaisSemTrava : public testing::TestWithParam<const char*> {};

// Every code is the highest plus one when it was chosen: the 1,600 rows hold
// the codes 1 to 1,600, each once, and every terminal's rows are there.
TEST_P(OitoTerminaisSemTrava, AoMesmoTempoNaoRepetemCodigoNemPerdemLinha)
{
    criaTabelaComChave(GetParam());
    constexpr int terminais = Terminais, vezes = 200;
    const auto [obtidos, falhas] =
        emOitoTerminais(vezes, [](Conexao& cx, const QString& origem) { return insereLinha(cx, origem); });
    QSet<QString> todos;
    for (int t = 0; t < terminais; ++t) {
        EXPECT_EQ(falhas[t], "") << "terminal " << t;
        EXPECT_EQ(obtidos[t].size(), vezes);
        for (const QString& c : obtidos[t])
            todos.insert(c);
        EXPECT_EQ(valor(QString("SELECT COUNT(*) FROM CODIGOS_CHAVE WHERE ORIGEM = 'T%1'").arg(t)), vezes);
    }
    EXPECT_EQ(todos.size(), terminais * vezes);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CODIGOS_CHAVE"), terminais * vezes);
    EXPECT_EQ(valor("SELECT MIN(COD) FROM CODIGOS_CHAVE"), 1);
    EXPECT_EQ(valor("SELECT MAX(COD) FROM CODIGOS_CHAVE"), terminais * vezes);
}
INSTANTIATE_TEST_SUITE_P(Motores, OitoTerminaisSemTrava, testing::Values("InnoDB", "MyISAM"),
                         [](const auto& i) { return std::string(i.param); });

namespace {
QString insereLinhaDoConstrutor(Conexao& cx, const QString& origem, const QString& nome)
{
    Construtor linha;
    linha.adicionaCampoValor("ORIGEM", origem);
    if (!nome.isEmpty())
        linha.adicionaCampoValor("NOME", nome);
    return InsereComNovoCodigo(cx, "CODIGOS_CHAVE", "COD", linha);
}
} // namespace

// Where the eight workstations start: an empty table, or a negative code and
// a gap (the codes run from the highest absolute value plus one).
struct CasoNumaInstrucao {
    const char* nome;
    const char* motor;
    bool comLinhas;
    bool comoNoMySQL = false;   // the level, the row and the code as three statements
};

// Makes the connection take, for new codes, the statements a server without
// compound statements (MySQL) is sent.
void comoNoMySQL(Conexao& cx) { cx.lembra("recursos-novo-codigo", 1); }

class OitoTerminaisNumaInstrucao : public testing::TestWithParam<CasoNumaInstrucao> {};

// The statement that chooses the code and writes the row, from eight
// workstations at once: each code once, in one run from the first new code,
// and each workstation is told the codes of its own rows: codes refused as
// taken by another are chosen again, and a workstation that keeps losing
// takes the locking statement (which on an empty table deadlocks now and
// then and runs again).
TEST_P(OitoTerminaisNumaInstrucao, AoMesmoTempoNaoRepetemCodigoNemPerdemLinha)
{
    const CasoNumaInstrucao& c = GetParam();
    criaTabelaComChave(c.motor);
    if (c.comLinhas)
        CONEXAO_GERAL().executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (3, 'ANTES'), (-90, 'ANTES')");
    const int primeiro = c.comLinhas ? 91 : 1;
    constexpr int terminais = Terminais, vezes = 150;
    const auto [obtidos, falhas] = emOitoTerminais(vezes, [&c](Conexao& cx, const QString& o) {
        if (c.comoNoMySQL)
            comoNoMySQL(cx);
        return insereLinhaDoConstrutor(cx, o, {});
    });
    QSet<QString> todos;
    for (int t = 0; t < terminais; ++t) {
        EXPECT_EQ(falhas[t], "") << "terminal " << t;
        ASSERT_EQ(obtidos[t].size(), vezes);
        QStringList gravados;
        for (Registros r = CONEXAO_GERAL().consulta("SELECT COD FROM CODIGOS_CHAVE WHERE ORIGEM = ? ORDER BY COD",
                                                    {QString("T%1").arg(t)});
             !r.eof(); r.proximo())
            gravados << r.texto(0);
        QStringList ditos = obtidos[t];
        std::sort(ditos.begin(), ditos.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(ditos, gravados) << "terminal " << t;
        for (const QString& codigo : obtidos[t])
            todos.insert(codigo);
    }
    EXPECT_EQ(todos.size(), terminais * vezes);
    EXPECT_EQ(valor("SELECT MIN(COD) FROM CODIGOS_CHAVE WHERE ORIGEM <> 'ANTES'"), primeiro);
    EXPECT_EQ(valor("SELECT MAX(COD) FROM CODIGOS_CHAVE"), primeiro - 1 + terminais * vezes);
}
INSTANTIATE_TEST_SUITE_P(Casos, OitoTerminaisNumaInstrucao,
                         testing::Values(CasoNumaInstrucao {"InnoDB_com_linhas", "InnoDB", true},
                                         CasoNumaInstrucao {"InnoDB_vazia", "InnoDB", false},
                                         CasoNumaInstrucao {"MyISAM_com_linhas", "MyISAM", true},
                                         CasoNumaInstrucao {"MyISAM_vazia", "MyISAM", false},
                                         CasoNumaInstrucao {"InnoDB_com_linhas_como_no_MySQL", "InnoDB", true, true},
                                         CasoNumaInstrucao {"InnoDB_vazia_como_no_MySQL", "InnoDB", false, true}),
                         [](const auto& i) { return std::string(i.param.nome); });

struct CodigoSemTrava : testing::Test {
    void SetUp() override { criaTabelaComChave("InnoDB"); }
};

// Another workstation saves the chosen code between the lookup and the insert:
// the row goes in with the next code, and the other's row stays.
TEST_F(CodigoSemTrava, CodigoTomadoNoIntervaloEscolheDeNovo)
{
    Terminal a("TERMINAL_A"), b("TERMINAL_B");
    CONEXAO_GERAL().executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (40, 'ANTES'), (-90, 'ANTES')");
    QStringList tentados;
    const QString codigo = InsereComNovoCodigo(a.cx, "CODIGOS_CHAVE", "COD", [&](const QString& c) {
        tentados << c;
        if (tentados.size() == 1)
            b.cx.executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (?, 'B')", {c});
        a.cx.executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (?, 'A')", {c});
    });
    EXPECT_EQ(codigo, "92");
    EXPECT_EQ(tentados, QStringList({"91", "92"}));
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT ORIGEM FROM CODIGOS_CHAVE WHERE COD = 91").texto(0), "B");
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT ORIGEM FROM CODIGOS_CHAVE WHERE COD = 92").texto(0), "A");
}

// After a refusal the code is chosen from the current rows (a locking read):
// a plain read may not see yet the row that refused it and would give the same
// code again, which the save would take for a duplicate on another key.
TEST_F(CodigoSemTrava, DepoisDeRecusadoEscolheLendoAsLinhasAtuais)
{
    Terminal a("TERMINAL_A"), b("TERMINAL_B");
    QList<bool> leiturasAtuais;
    int gravacoes = 0;
    const QString codigo = InsereComNovoCodigo(
        a.cx, "CODIGOS_CHAVE", "COD",
        [&](const QString& c) {
            if (++gravacoes == 1)
                b.cx.executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (?, 'B')", {c});
            a.cx.executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (?, 'A')", {c});
        },
        [&](Conexao& cx, bool atual) {
            leiturasAtuais << atual;
            return proximoCodigoEm(cx, "COD", "CODIGOS_CHAVE", atual);
        });
    EXPECT_EQ(codigo, "2");
    EXPECT_EQ(leiturasAtuais, QList<bool>({false, true}));
}

// The two ways of saving a row with a new code where the code column is a
// key: grava writing the row itself (a lookup, then the insert), or a
// builder's row (one statement choosing the code outside a transaction). The
// second workstation saves inside a transaction of its own or outside one.
struct ModoDeGravar {
    const char* nome;
    QString (*grava)(Conexao& cx, const QString& origem, const QString& nome);
    bool outroEmTransacao;
    bool outroEspera;   // the second workstation waits for the first one's commit
};

class GravacaoComChave : public testing::TestWithParam<ModoDeGravar> {
protected:
    void SetUp() override { criaTabelaComChave("InnoDB"); }
    QString grava(Conexao& cx, const QString& origem, const QString& nome = {})
    {
        return GetParam().grava(cx, origem, nome);
    }
};

// A duplicate on another key is the caller's error, not a reason to take
// codes without end, and so is a typed value the tables cannot hold (refused
// before anything runs); nothing is written and the next row gets the next code.
TEST_P(GravacaoComChave, DuplicadoEmOutraChaveOuValorRecusadoSobe)
{
    Terminal a("TERMINAL_A");
    EXPECT_EQ(grava(a.cx, "A", "ANA"), "1");
    try {
        grava(a.cx, "A", "ANA");
        ADD_FAILURE() << "no error";
    } catch (const ErroBanco& e) {
        EXPECT_EQ(e.numero(), "1062");
    }
    EXPECT_THROW(grava(a.cx, "A", QString::fromUtf8("ANA \u65e5")), ErroValorRecusado);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CODIGOS_CHAVE"), 1);
    EXPECT_EQ(grava(a.cx, "A", "BIA"), "2");
}

// A code saved inside a transaction that has not committed yet is never taken
// again: a second workstation saving inside a transaction steps past it at
// once (it is reserved); the builder's one statement outside a transaction
// waits for the commit and then takes the next code.
TEST_P(GravacaoComChave, CodigoNaoConfirmadoNaoSeRepete)
{
    Terminal a("TERMINAL_A");
    Transacao ta(a.cx);
    EXPECT_EQ(grava(a.cx, "A"), "1");
    std::atomic<bool> terminou {false};
    QString deB;
    std::string falhaB;
    std::thread b([&] {
        try {
            Terminal tb("TERMINAL_B");
            std::optional<Transacao> t;
            if (GetParam().outroEmTransacao)
                t.emplace(tb.cx);
            deB = grava(tb.cx, "B");
            if (t)
                t->commit();
        } catch (const std::exception& e) {
            falhaB = e.what();
        }
        terminou = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(terminou.load(), !GetParam().outroEspera);
    ta.commit();
    b.join();
    EXPECT_EQ(falhaB, "");
    EXPECT_EQ(deB, "2");
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT GROUP_CONCAT(COD, ORIGEM ORDER BY COD) FROM CODIGOS_CHAVE").texto(0),
              "1A,2B");
}

INSTANTIATE_TEST_SUITE_P(Modos, GravacaoComChave, testing::Values(
    ModoDeGravar{"grava_propria", [](Conexao& cx, const QString& o, const QString& n) {
                     return insereLinha(cx, o, n.isEmpty() ? QVariant() : QVariant(n)); }, true, false},
    ModoDeGravar{"linha_do_construtor", &insereLinhaDoConstrutor, true, false},
    ModoDeGravar{"linha_do_construtor_outro_fora_de_transacao", &insereLinhaDoConstrutor, false, true}),
    [](const auto& i) { return std::string(i.param.nome); });

// Every whole-number type of a code column with a key of its own, signed or
// not: the next code is the highest absolute value plus one, through grava
// outside a transaction and inside one, through the builder's one statement,
// and a free proposal is kept.
struct CasoTipoDoCodigo {
    const char* nome;
    const char* tipo;
    const char* linhas;
    int proximo;
};
class TipoDoCodigo : public testing::TestWithParam<CasoTipoDoCodigo> {};

TEST_P(TipoDoCodigo, ProximoCodigoEmCadaCaminho)
{
    const CasoTipoDoCodigo& c = GetParam();
    Conexao& geral = BancoDeTeste::instancia().conectaGeral();
    geral.executa("DROP TABLE IF EXISTS CODIGOS_TIPO");
    geral.executa(QString("CREATE TABLE CODIGOS_TIPO (COD %1 NOT NULL PRIMARY KEY, ORIGEM VARCHAR(20)) "
                          "ENGINE=InnoDB CHARACTER SET latin1").arg(c.tipo));
    geral.executa(QString("INSERT INTO CODIGOS_TIPO (COD, ORIGEM) VALUES %1").arg(c.linhas));
    Terminal a("TERMINAL_A");
    const auto grava = [&](const QString& codigo) {
        a.cx.executa("INSERT INTO CODIGOS_TIPO (COD, ORIGEM) VALUES (?, 'A')", {codigo});
    };
    EXPECT_EQ(InsereComNovoCodigo(a.cx, "CODIGOS_TIPO", "COD", grava), QString::number(c.proximo));
    {
        Transacao t(a.cx);
        EXPECT_EQ(InsereComNovoCodigo(a.cx, "CODIGOS_TIPO", "COD", grava), QString::number(c.proximo + 1));
        t.commit();
    }
    Construtor linha;
    linha.adicionaCampoValor("ORIGEM", "L");
    EXPECT_EQ(InsereComNovoCodigo(a.cx, "CODIGOS_TIPO", "COD", linha), QString::number(c.proximo + 2));
    {
        Transacao t(a.cx);
        EXPECT_EQ(InsereComCodigoProposto(a.cx, "CODIGOS_TIPO", "COD", " 120 ", grava), "120");
        t.commit();
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CODIGOS_TIPO WHERE ORIGEM <> 'ANTES'"), 4);
}
INSTANTIATE_TEST_SUITE_P(Tipos, TipoDoCodigo, testing::Values(
    CasoTipoDoCodigo{"int", "INT", "(40, 'ANTES'), (-90, 'ANTES')", 91},
    CasoTipoDoCodigo{"int_sem_sinal", "INT UNSIGNED", "(40, 'ANTES'), (7, 'ANTES')", 41},
    CasoTipoDoCodigo{"smallint", "SMALLINT", "(12, 'ANTES'), (-30, 'ANTES')", 31},
    CasoTipoDoCodigo{"smallint_sem_sinal", "SMALLINT UNSIGNED", "(12, 'ANTES'), (30, 'ANTES')", 31},
    CasoTipoDoCodigo{"bigint_sem_sinal", "BIGINT UNSIGNED", "(55, 'ANTES')", 56}),
    [](const auto& i) { return std::string(i.param.nome); });

// A transaction rolled back frees its code for the next save; a code a
// workstation took while an earlier one was still open stays its own, and
// the freed code below it stays free.
TEST_F(CodigoSemTrava, TransacaoDesfeitaLiberaSeuCodigo)
{
    Terminal a("TERMINAL_A"), b("TERMINAL_B");
    {
        Transacao t(a.cx);
        EXPECT_EQ(insereLinha(a.cx, "A"), "1");
    }
    EXPECT_EQ(insereLinha(b.cx, "B"), "1");
    {
        Transacao t(a.cx);
        EXPECT_EQ(insereLinha(a.cx, "A"), "2");
        Transacao tb(b.cx);
        EXPECT_EQ(insereLinha(b.cx, "B"), "3");
        tb.commit();
    }
    EXPECT_EQ(insereLinha(a.cx, "A"), "4");
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT GROUP_CONCAT(COD, ORIGEM ORDER BY COD) FROM CODIGOS_CHAVE").texto(0),
              "1B,3B,4A");
}

// Inside a transaction, another workstation commits the chosen code between
// the lookup and the row: the row goes in with the next code. Where nothing
// else ran in the transaction the save holds nothing back afterwards (a third
// workstation's new row goes in at once, before this transaction ends); where
// a row of another table was written first, that row stays the transaction's:
// whatever the save did, a rollback leaves neither row.
class CodigoTomadoEmTransacao : public testing::TestWithParam<bool> {};

TEST_P(CodigoTomadoEmTransacao, EscolheDeNovoSemConfirmarNadaDaTransacao)
{
    const bool escreveAntes = GetParam();
    criaTabelaComChave("InnoDB");
    CONEXAO_GERAL().executa("DROP TABLE IF EXISTS CODIGOS_FILHOS");
    CONEXAO_GERAL().executa("CREATE TABLE CODIGOS_FILHOS (COD INT NOT NULL PRIMARY KEY, ORIGEM VARCHAR(20)) "
                            "ENGINE=InnoDB CHARACTER SET latin1");
    Terminal a("TERMINAL_A"), b("TERMINAL_B");
    std::atomic<bool> terminou {false};
    QString deC;
    std::string falhaC;
    std::optional<std::thread> c;
    {
        Transacao t(a.cx);
        if (escreveAntes)
            a.cx.executa("INSERT INTO CODIGOS_FILHOS (COD, ORIGEM) VALUES (7, 'A')");
        QStringList tentados;
        const QString codigo = InsereComNovoCodigo(a.cx, "CODIGOS_CHAVE", "COD", [&](const QString& cod) {
            tentados << cod;
            if (tentados.size() == 1)
                b.cx.executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (?, 'B')", {cod});
            a.cx.executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (?, 'A')", {cod});
        });
        EXPECT_EQ(codigo, "2");
        EXPECT_EQ(tentados, QStringList({"1", "2"}));
        c.emplace([&] {
            try {
                Terminal tc("TERMINAL_C");
                deC = insereLinha(tc.cx, "C");
            } catch (const std::exception& e) {
                falhaC = e.what();
            }
            terminou = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!escreveAntes) {
            EXPECT_TRUE(terminou.load());
        }
    }   // rolled back
    c->join();
    EXPECT_EQ(falhaC, "");
    EXPECT_EQ(deC, "3");
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT GROUP_CONCAT(COD, ORIGEM ORDER BY COD) FROM CODIGOS_CHAVE").texto(0),
              "1B,3C");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CODIGOS_FILHOS"), 0);
}
INSTANTIATE_TEST_SUITE_P(Transacoes, CodigoTomadoEmTransacao, testing::Bool(),
                         [](const auto& i) { return i.param ? "com_linha_escrita_antes" : "sem_nada_antes"; });

// A register's save from eight workstations at once: inside a transaction,
// the row with its new code and a row of another table that carries the
// code, then the commit (or, every seventh save, a rollback). The saves
// through InsereComNovoCodigo, or InsereComCodigoProposto with the code the
// form showed when it opened, alone or mixed with saves through
// GravaComNovoCodigo (an import of registers) on the same table.
struct CasoRegistro {
    const char* nome;
    bool comTrava;        // the even workstations save through GravaComNovoCodigo
    bool proposto;        // the others keep the code proposed when the form opened while free
    bool desfazAlgumas;   // every seventh save is rolled back after its rows are in
};

class OitoTerminaisEmTransacao : public testing::TestWithParam<CasoRegistro> {};

TEST_P(OitoTerminaisEmTransacao, NaoRepetemCodigoNemPerdemLinhaNemDeixamMetade)
{
    const CasoRegistro& caso = GetParam();
    criaTabelaComChave("InnoDB");
    CONEXAO_GERAL().executa("DROP TABLE IF EXISTS CODIGOS_FILHOS");
    CONEXAO_GERAL().executa("CREATE TABLE CODIGOS_FILHOS (COD INT NOT NULL PRIMARY KEY, ORIGEM VARCHAR(20)) "
                            "ENGINE=InnoDB CHARACTER SET latin1");
    constexpr int vezes = 120;
    std::atomic<int> contador {0};
    const auto [obtidos, falhas] = emOitoTerminais(vezes, [&](Conexao& cx, const QString& origem) {
        const int vez = ++contador;
        const bool desfaz = caso.desfazAlgumas && vez % 7 == 0;
        const bool comTrava = caso.comTrava && origem.mid(1).toInt() % 2 == 0;
        // the code the form showed when it opened
        const QString proposto = caso.proposto ? proximoCodigoEm(cx, "COD", "CODIGOS_CHAVE", false) : QString();
        const auto grava = [&](const QString& codigo) {
            cx.executa("INSERT INTO CODIGOS_CHAVE (COD, ORIGEM) VALUES (?, ?)", {codigo, origem});
            cx.executa("INSERT INTO CODIGOS_FILHOS (COD, ORIGEM) VALUES (?, ?)", {codigo, origem});
        };
        // The server may end the transaction to break a deadlock between
        // two saves: nothing of it stays and the save runs again whole, as
        // a save that commits through EmTransacao does.
        QString codigo;
        EmTransacao(cx, [&](Transacao& t) {
            codigo = comTrava ? GravaComNovoCodigo(cx, "CODIGOS_CHAVE", "COD", grava)
                     : caso.proposto ? InsereComCodigoProposto(cx, "CODIGOS_CHAVE", "COD", proposto, grava)
                                     : InsereComNovoCodigo(cx, "CODIGOS_CHAVE", "COD", grava);
            if (!desfaz)
                t.commit();
        });
        return desfaz ? "-" + codigo : codigo;   // "-": rolled back
    });
    QSet<QString> todos;
    int desfeitas = 0;
    for (int t = 0; t < Terminais; ++t) {
        EXPECT_EQ(falhas[t], "") << "terminal " << t;
        ASSERT_EQ(obtidos[t].size(), vezes);
        QStringList ditos;
        for (const QString& c : obtidos[t])
            if (c.startsWith('-'))
                ++desfeitas;
            else
                ditos << c;
        std::sort(ditos.begin(), ditos.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
        for (const char* tabela : {"CODIGOS_CHAVE", "CODIGOS_FILHOS"}) {
            QStringList gravados;
            for (Registros r = CONEXAO_GERAL().consulta(
                     QString("SELECT COD FROM %1 WHERE ORIGEM = ? ORDER BY COD").arg(tabela), {QString("T%1").arg(t)});
                 !r.eof(); r.proximo())
                gravados << r.texto(0);
            EXPECT_EQ(ditos, gravados) << "terminal " << t << " " << tabela;
        }
        for (const QString& c : ditos)
            todos.insert(c);
    }
    const int gravadas = Terminais * vezes - desfeitas;
    EXPECT_EQ(todos.size(), gravadas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CODIGOS_CHAVE"), gravadas);
    if (!caso.desfazAlgumas) {
        // no code skipped
        EXPECT_EQ(valor("SELECT MIN(COD) FROM CODIGOS_CHAVE"), 1);
        EXPECT_EQ(valor("SELECT MAX(COD) FROM CODIGOS_CHAVE"), gravadas);
    }
}
INSTANTIATE_TEST_SUITE_P(Casos, OitoTerminaisEmTransacao, testing::Values(
    CasoRegistro{"codigo_novo", false, false, false},
    CasoRegistro{"codigo_proposto", false, true, false},
    CasoRegistro{"misturado_com_a_trava_da_tabela", true, false, false},
    CasoRegistro{"misturado_com_codigo_proposto", true, true, false},
    CasoRegistro{"algumas_desfeitas", false, false, true},
    CasoRegistro{"algumas_desfeitas_misturado", true, true, true}),
    [](const auto& i) { return std::string(i.param.nome); });

// The builder's row is first written under READ COMMITTED for its statement
// alone: whatever became of it (written, refused by another key, a value
// refused on this side), the connection's next transaction runs at the
// session's REPEATABLE READ; with the level, row and code in one statement,
// and as three statements. A transaction reads a row count twice around a
// row another connection commits: at REPEATABLE READ it sees the same count.
class CodigoLidoSoDoConfirmado : public testing::TestWithParam<bool> {};

TEST_P(CodigoLidoSoDoConfirmado, ProximaTransacaoNoNivelDaSessao)
{
    criaTabelaComChave("InnoDB");
    CONEXAO_GERAL().executa("DROP TABLE IF EXISTS NIVEL_SONDA");
    CONEXAO_GERAL().executa("CREATE TABLE NIVEL_SONDA (ID INT) ENGINE=InnoDB");
    Terminal a("TERMINAL_A");
    if (GetParam())
        comoNoMySQL(a.cx);
    const auto leituraRepetivel = [&] {
        Transacao t(a.cx);
        const auto linhas = [&] { return a.cx.consulta("SELECT COUNT(*) FROM NIVEL_SONDA").campo(0).toLongLong(); };
        const qint64 antes = linhas();
        CONEXAO_GERAL().executa("INSERT INTO NIVEL_SONDA (ID) VALUES (1)");
        const bool repetida = linhas() == antes;
        t.commit();
        return repetida;
    };
    ASSERT_TRUE(leituraRepetivel());
    if (!GetParam()) {
        // the connection keeps what its server offers where comoNoMySQL sets it
        insereLinhaDoConstrutor(a.cx, "A", "BIA");
        ASSERT_TRUE(a.cx.lembrado("recursos-novo-codigo").has_value());
        CONEXAO_GERAL().executa("DELETE FROM CODIGOS_CHAVE");
    }
    struct Caso {
        const char* nome;
        QString nome_da_linha;
    };
    for (const Caso& c : {Caso {"escrita", "ANA"}, Caso {"recusada_por_outra_chave", "ANA"},
                          Caso {"valor_recusado", QString::fromUtf8("ANA \u65e5")}}) {
        try {
            insereLinhaDoConstrutor(a.cx, "A", c.nome_da_linha);
        } catch (const Erro&) {
        }
        EXPECT_TRUE(leituraRepetivel()) << c.nome;
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CODIGOS_CHAVE"), 1);
}
INSTANTIATE_TEST_SUITE_P(Formas, CodigoLidoSoDoConfirmado, testing::Values(false, true),
                         [](const auto& i) { return std::string(i.param ? "como_no_MySQL" : "numa_instrucao"); });

struct CasoChave {
    const char* nome;
    const char* tabela;   // the rest of CREATE TABLE T_CHAVE
    bool unica;
};

class ChaveDoCodigo : public testing::TestWithParam<CasoChave> {
public:
    static void SetUpTestSuite() { BancoDeTeste::instancia().conectaGeral(); }
};

// Only a key on the code column alone keeps two rows with one code apart.
TEST_P(ChaveDoCodigo, SoAChaveDaColunaSozinha)
{
    Conexao& cx = CONEXAO_GERAL();
    cx.executa("DROP TABLE IF EXISTS T_CHAVE");
    cx.executa(QString("CREATE TABLE T_CHAVE %1 CHARACTER SET latin1").arg(GetParam().tabela));
    EXPECT_EQ(TemChaveUnica(cx, "T_CHAVE", "COD"), GetParam().unica);
    cx.executa("DROP TABLE T_CHAVE");
}
INSTANTIATE_TEST_SUITE_P(Casos, ChaveDoCodigo, testing::Values(
    CasoChave{"primaria", "(COD INT NOT NULL PRIMARY KEY, X INT)", true},
    CasoChave{"unica", "(ID INT AUTO_INCREMENT PRIMARY KEY, cod VARCHAR(20), UNIQUE KEY (cod))", true},
    CasoChave{"primaria_composta", "(COD INT NOT NULL, X INT NOT NULL, PRIMARY KEY (COD, X))", false},
    CasoChave{"unica_composta_comecando_pelo_codigo", "(COD INT, X INT, UNIQUE KEY (COD, X))", false},
    CasoChave{"indice_comum", "(COD INT, X INT, KEY (COD))", false},
    CasoChave{"unica_de_prefixo", "(COD VARCHAR(40), UNIQUE KEY (COD(5)))", false},
    CasoChave{"sem_indice", "(COD INT, X INT)", false}),
    [](const auto& i) { return std::string(i.param.nome); });

// --- text code columns, read through their computed value twin ---------------

namespace {

// The session of a workstation whose setting asks for strict writes: a code
// the twin could not read would refuse the row there.
struct SessaoEstrita {
    Conexao& cx;
    QString anterior;
    explicit SessaoEstrita(Conexao& c) : cx(c), anterior(c.consulta("SELECT @@SESSION.sql_mode").texto(0))
    {
        cx.executa("SET SESSION sql_mode = 'STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION'");
    }
    ~SessaoEstrita() { cx.executa(QString("SET SESSION sql_mode = '%1'").arg(anterior)); }
};

// The rule's own statement, read as the generators read it.
QString codigoDaRegra(Conexao& cx, const QString& tabela, const QString& coluna)
{
    const Registros r = cx.consulta(
        QString("SELECT MAX(abs(%1)) + 1 FROM %2 WHERE LENGTH(%1) < 10 ORDER BY %1 ASC").arg(coluna, tabela));
    return r.campo(0).isNull() ? QString("1") : numeroComoTexto(r.campo(0).toDouble());
}

} // namespace

struct CasoGemea {
    const char* nome;
    QStringList codigos;
    const char* esperado;
};

class CodigoDeTextoPelaGemea : public testing::TestWithParam<CasoGemea> {
public:
    static void SetUpTestSuite() { BancoDeTeste::instancia().comEsquema().conectaGeral(); }
};

// Each declared text code column (products, tax rules) gives the rule's answer
// from its twin's index, on awkward codes saved by a strict session.
TEST_P(CodigoDeTextoPelaGemea, MesmoCodigoQueAExpressaoDaRegra)
{
    Conexao& cx = CONEXAO_GERAL();
    ASSERT_EQ(colunasValorCodigo().size(), 2);
    for (const ColunaValorCodigo& g : colunasValorCodigo()) {
        SCOPED_TRACE(g.tabela.toStdString());
        cx.executa("DELETE FROM " + g.tabela);
        {
            SessaoEstrita estrita(cx);
            for (const QString& v : GetParam().codigos)
                cx.executa(QString("INSERT INTO %1 (%2) VALUES (?)").arg(g.tabela, g.coluna), {v});
        }
        EXPECT_EQ(regraDoCodigo(cx, g.coluna, g.tabela), RegraCodigo::Gemea);
        QString texto;
        const QString novo = proximoCodigoEm(cx, g.coluna, g.tabela, false, &texto);
        EXPECT_EQ(novo.toStdString(), codigoDaRegra(cx, g.tabela, g.coluna).toStdString()) << texto.toStdString();
        EXPECT_EQ(novo.toStdString(), GetParam().esperado);
        EXPECT_TRUE(texto.contains(g.gemea)) << texto.toStdString();
        EXPECT_EQ(proximoCodigoEm(cx, g.coluna, g.tabela, true), novo);
        cx.executa("DELETE FROM " + g.tabela);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, CodigoDeTextoPelaGemea, testing::Values(
    CasoGemea{"tabela_vazia", {}, "1"},
    CasoGemea{"com_lacunas", {"1", "2", "7", "40"}, "41"},
    CasoGemea{"negativo_maior_em_valor_absoluto", {"5", "-300", "12"}, "301"},
    CasoGemea{"codigos_de_barras_ficam_fora", {"17", "7891234567895", "-7891234567895", "1234567890"}, "18"},
    CasoGemea{"nove_caracteres_entram", {"999999999", "-99999999", "1000000000"}, "1000000000"},
    CasoGemea{"zeros_a_esquerda", {"0007", "000000009", "0000000099"}, "10"},
    CasoGemea{"brancos", {"", "  12", "\t8", "\n3", "\v5", "\f6", "\r\n 4"}, "13"},
    CasoGemea{"controles_que_nao_sao_brancos", {QString(QChar(0x2026)) + "80", QString(QChar(0x1C)) + "90", "7"}, "8"},
    CasoGemea{"letras", {"ABC", "12X", "X99", "1,5", "0x1F"}, "13"},
    CasoGemea{"sinais", {"+7", "--9", "- 4", "+-5"}, "8"},
    CasoGemea{"espaco_nao_separavel_nao_e_branco", {QString(QChar(0xA0)) + "8", "2"}, "3"},
    CasoGemea{"decimais_e_expoentes", {"2.5", "-.75", "1e3", "5.e1", "1E+2X"}, "1001"},
    CasoGemea{"fracao_no_maior", {"3", "12.25"}, "13.25"},
    CasoGemea{"expoente_longo", {"5", "1e100", "9e-300"}, "1e+100"},
    CasoGemea{"expoente_alem_do_maior_double", {"7", "1e999", "-2E400"}, "1.79769313486232e+308"},
    CasoGemea{"so_texto", {"ABC", "", "-"}, "1"}),
    [](const auto& i) { return std::string(i.param.nome); });

// Row by row over many generated codes, the twin holds what the rule counts
// (or -1 for a long exponent, which the rule's expression reads), the strict
// session refuses none of them, and the new code is the rule's.
TEST_F(CodigoDeTextoPelaGemea, CodigosGeradosValemOQueARegraConta)
{
    Conexao& cx = CONEXAO_GERAL();
    cx.executa("DELETE FROM TRIBUTACAO");
    const QString alfabeto = QString(" \t\n\v\f\r+-.eE0123456789XA,") + QChar(0xA0) + QChar(0x2026) + QChar(0xE9);
    std::mt19937 sorteio(21);
    QList<QVariantList> linhas;
    for (int i = 0; i < 4000; ++i) {
        QString c;
        const int n = int(sorteio() % 12);
        for (int j = 0; j < n; ++j)
            c += alfabeto[int(sorteio() % alfabeto.size())];
        linhas.append({c});
    }
    {
        SessaoEstrita estrita(cx);
        EXPECT_EQ(InsereVarios(cx, "TRIBUTACAO", {"TRIB_CODIGO"}, linhas), linhas.size());
    }
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TRIBUTACAO WHERE NOT (TRIB_CODIGO_NUM <=> "
                    "IF(LENGTH(TRIB_CODIGO) < 10, ABS(TRIB_CODIGO), NULL)) AND NOT TRIB_CODIGO_NUM <=> -1"),
              0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM TRIBUTACAO WHERE TRIB_CODIGO_NUM = -1 AND TRIB_CODIGO NOT REGEXP "
                    "'[eE][-+]?[0-9]{3}'"),
              0);
    EXPECT_GT(valor("SELECT COUNT(*) FROM TRIBUTACAO WHERE TRIB_CODIGO_NUM > 0 AND TRIB_CODIGO_NUM <> "
                    "FLOOR(TRIB_CODIGO_NUM)"),
              0);   // the corpus reaches fractions too
    EXPECT_EQ(proximoCodigoEm(cx, "TRIB_CODIGO", "TRIBUTACAO", false).toStdString(),
              codigoDaRegra(cx, "TRIBUTACAO", "TRIB_CODIGO").toStdString());
    cx.executa("DELETE FROM TRIBUTACAO");
}

// The lookup reads the ends of indexes only: no table scan however many rows.
TEST_F(CodigoDeTextoPelaGemea, ProcuraSoNoIndice)
{
    Conexao& cx = CONEXAO_GERAL();
    cx.executa("DELETE FROM PRODUTOS");
    QList<QVariantList> linhas;
    for (int i = 1; i <= 2000; ++i)
        linhas.append({i % 7 == 0 ? QString("78912345%1").arg(i, 5, 10, QChar('0')) : QString::number(i)});
    InsereVarios(cx, "PRODUTOS", {"PROD_CODIGO"}, linhas);
    cx.consulta("ANALYZE TABLE PRODUTOS");
    QString texto;
    EXPECT_EQ(proximoCodigoEm(cx, "PROD_CODIGO", "PRODUTOS", false, &texto), "2001");
    Registros plano = cx.consulta("EXPLAIN " + texto);
    ASSERT_EQ(plano.quantidade(), 2);
    EXPECT_EQ(plano.texto("Extra"), "Select tables optimized away");
    plano.proximo();
    EXPECT_EQ(plano.texto("type"), "ref");
    EXPECT_EQ(plano.texto("key"), "PROD_CODIGO_NUM");
    cx.executa("DELETE FROM PRODUTOS");
}

// --- the table's lock around a check of other rows ---------------------------

namespace {

struct CasoVerificaSobATrava {
    const char* nome;
    const char* coluna;   // the code column's declaration
    bool comoNoMySQL;
};

// A save that registers a name once: under the table's lock it looks the
// name up and writes a row with the new code only when no row has it. No key
// keeps two rows of one name apart: only the lock does.
QString registraNome(Conexao& cx, const QString& nome, const QString& origem)
{
    QString codigo;
    GravaComNovoCodigo(cx, "CODIGOS_NOMES", "COD", [&](const QString& novo) {
        const Registros r = cx.consulta("SELECT COD FROM CODIGOS_NOMES WHERE NOME = ?", {nome});
        if (!r.eof()) {
            codigo = r.texto(0);
            return;
        }
        cx.executa("INSERT INTO CODIGOS_NOMES (COD, NOME, ORIGEM) VALUES (?, ?, ?)", {novo, nome, origem});
        codigo = novo;
    });
    return codigo;
}

QString usoDasTravas(Conexao& cx)
{
    return cx
        .consulta("SELECT CONCAT_WS(',', IS_USED_LOCK(CONCAT('kv_cod_', SHA1(CONCAT(DATABASE(), '.', "
                  "'codigos_nomes')))), (SELECT GROUP_CONCAT(c.seq) FROM seq_1_to_60 c WHERE IS_USED_LOCK("
                  "CONCAT('kv_res_', MD5(CONCAT(DATABASE(), '.', 'codigos_nomes', '.', c.seq)))) IS NOT NULL))")
        .texto(0);
}

} // namespace

class VerificaSobATrava : public testing::TestWithParam<CasoVerificaSobATrava> {
protected:
    void SetUp() override
    {
        Conexao& cx = BancoDeTeste::instancia().conectaGeral();
        cx.executa("DROP TABLE IF EXISTS CODIGOS_NOMES");
        cx.executa(QString("CREATE TABLE CODIGOS_NOMES (COD %1, NOME VARCHAR(20), ORIGEM VARCHAR(20)) ENGINE=InnoDB "
                           "CHARACTER SET latin1")
                       .arg(GetParam().coluna));
    }
};

// Eight workstations register the same 30 names again and again: each name
// gets one row, the codes run from 1 without a gap or a repeat, and every
// workstation is told the code of the name's one row.
TEST_P(VerificaSobATrava, OitoTerminaisRegistramCadaNomeUmaVez)
{
    constexpr int nomes = 30, vezes = 60;
    const bool mysql = GetParam().comoNoMySQL;
    std::vector<std::vector<std::pair<QString, QString>>> ditos(Terminais);
    std::atomic<int> vez {0};
    const auto [obtidos, falhas] = emOitoTerminais(vezes, [&](Conexao& cx, const QString& origem) {
        if (mysql)
            comoNoMySQL(cx);
        const QString nome = QString("NOME %1").arg(vez++ % nomes);
        const QString codigo = registraNome(cx, nome, origem);
        ditos[origem.mid(1).toInt()].push_back({nome, codigo});
        return codigo;
    });
    for (int t = 0; t < Terminais; ++t)
        EXPECT_EQ(falhas[t], "") << "terminal " << t;
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CODIGOS_NOMES"), nomes);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT NOME) FROM CODIGOS_NOMES"), nomes);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT COD) FROM CODIGOS_NOMES"), nomes);
    EXPECT_EQ(valor("SELECT MIN(COD + 0) FROM CODIGOS_NOMES"), 1);
    EXPECT_EQ(valor("SELECT MAX(COD + 0) FROM CODIGOS_NOMES"), nomes);
    for (int t = 0; t < Terminais; ++t)
        for (const auto& [nome, codigo] : ditos[t])
            EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT COD FROM CODIGOS_NOMES WHERE NOME = ?", {nome}).texto(0),
                      codigo)
                << nome.toStdString();
    EXPECT_EQ(usoDasTravas(CONEXAO_GERAL()), "");
}

// Whatever ends a save (written, a name found, grava failing, the row refused
// by the server), the connection keeps no lock of the table or of a code
// once the save returns, and nothing of a failed save stays.
TEST_P(VerificaSobATrava, NenhumaTravaFicaDepoisDaGravacao)
{
    Terminal a("TERMINAL_A");
    if (GetParam().comoNoMySQL)
        comoNoMySQL(a.cx);
    struct Caso {
        const char* nome;
        std::function<void()> salva;
        bool falha;
    };
    const Caso casos[] = {
        {"gravada", [&] { EXPECT_EQ(registraNome(a.cx, "ANA", "A"), "1"); }, false},
        {"encontrada", [&] { EXPECT_EQ(registraNome(a.cx, "ANA", "A"), "1"); }, false},
        {"grava_falha",
         [&] {
             GravaComNovoCodigo(a.cx, "CODIGOS_NOMES", "COD", [&](const QString& novo) {
                 a.cx.executa("INSERT INTO CODIGOS_NOMES (COD, NOME) VALUES (?, 'BIA')", {novo});
                 a.cx.executa("INSERT INTO NAO_EXISTE VALUES (1)");
             });
         },
         true},
        {"linha_recusada",
         [&] {
             GravaComNovoCodigo(a.cx, "CODIGOS_NOMES", "COD", [&](const QString& novo) {
                 a.cx.executa("INSERT INTO CODIGOS_NOMES (COD, NOME) VALUES (?, ?)",
                              {novo, QString(30, QChar('X'))});
             });
         },
         true},
        {"depois_das_falhas", [&] { EXPECT_EQ(registraNome(a.cx, "CAIO", "A"), "2"); }, false},
    };
    a.cx.executa("SET SESSION sql_mode = 'STRICT_ALL_TABLES'");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.falha)
            EXPECT_THROW(c.salva(), ErroBanco);
        else
            c.salva();
        EXPECT_FALSE(a.cx.emTransacao());
        EXPECT_EQ(usoDasTravas(CONEXAO_GERAL()), "");
    }
    EXPECT_EQ(CONEXAO_GERAL().consulta("SELECT GROUP_CONCAT(COD, NOME ORDER BY COD) FROM CODIGOS_NOMES").texto(0),
              "1ANA,2CAIO");
}

INSTANTIATE_TEST_SUITE_P(Casos, VerificaSobATrava, testing::Values(
    CasoVerificaSobATrava{"inteiro_com_chave", "INT NOT NULL PRIMARY KEY", false},
    CasoVerificaSobATrava{"inteiro_sem_chave", "INT", false},
    CasoVerificaSobATrava{"sem_sinal_com_chave", "INT UNSIGNED NOT NULL PRIMARY KEY", false},
    CasoVerificaSobATrava{"texto_sem_chave", "VARCHAR(12)", false},
    CasoVerificaSobATrava{"inteiro_com_chave_como_no_MySQL", "INT NOT NULL PRIMARY KEY", true}),
    [](const auto& i) { return std::string(i.param.nome); });

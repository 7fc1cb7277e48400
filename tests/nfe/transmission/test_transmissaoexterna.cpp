// The request left on a note row for an outside agent, against the test server
// with the agent stand-in working on a connection of its own at each wait step
// and the clock fixed (no real second passes): the request as the agent reads
// it, the answer read back, the 30 looks, the events handled while it waits,
// and the requests that cannot travel.
#include "nfe/transmission/transmissaoexterna.h"

#include "core/conexao.h"
#include "core/registros.h"
#include "platform/relogio.h"
#include "programa/ligacao.h"
#include "support/agenteexterno.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using nfe::transmission::CamposTransmissaoExterna;
using nfe::transmission::LeRetornoTransmissaoExterna;
using nfe::transmission::MontaTransmissaoExterna;
using testsupport::AgenteExterno;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

const QDateTime AGORA(QDate(2026, 12, 17), QTime(10, 0, 0));

struct Linha {
    QString transmitir, retorno, status, situacao;
};

Linha linha(int emitente, int serie, int numero)
{
    const core::Registros r = cx().consulta(
        "SELECT NFE_EXTERNO_TRANSMITIR, NFE_EXTERNO_RETORNO, NFE_STATUS, NFE_SITUACAO FROM NOTA_FISCAL_ELETRONICA "
        "WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? AND NFE_NUMERO = ?",
        {QString::number(emitente), serie, numero});
    if (r.eof())
        return {"<sem linha>", {}, {}, {}};
    const QVariant bruto = r.campo(1);
    const QString retorno = bruto.isNull() ? QString("<nulo>")
                            : bruto.typeId() == QMetaType::QByteArray ? QString::fromLatin1(bruto.toByteArray())
                                                                      : bruto.toString();
    return {r.texto(0), retorno, r.texto(2), r.texto(3)};
}

CamposTransmissaoExterna campos(std::initializer_list<std::pair<int, QString>> valores)
{
    CamposTransmissaoExterna c;
    for (const auto& [n, v] : valores)
        c[n - 1] = v;
    return c;
}

struct TransmissaoExternaTest : testing::Test {
    testsupport::AmbienteTemporario amb;
    std::optional<AgenteExterno> agente;

    TransmissaoExternaTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        // Note 2/345 of firm 1, and the same series and number of firm 2.
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_SITUACAO) VALUES ('1', 2, 345, 'S', 'AUTORIZADO'), ('2', 2, 345, 'N', 'SALVO')");
        agente.emplace(testsupport::BancoDeTeste::instancia().admin());
        platform::fixaAgora(AGORA);
        platform::setPassoDeEspera([this] { agente->passo(); });
    }
    ~TransmissaoExternaTest() override
    {
        platform::setPassoDeEspera({});
        platform::fixaAgora(std::nullopt);
    }
    // The agent answers `resposta` from its passo-th step from now on.
    void respondeNoPasso(int passo, const QString& resposta)
    {
        const int base = agente->passos();
        agente->responde([=](const QString&, int n) -> std::optional<QString> {
            if (n - base >= passo)
                return resposta;
            return std::nullopt;
        });
    }
    qint64 segundosEsperados() const { return AGORA.secsTo(platform::agora()); }
};

// The request as the agent decodes it with its own codec, only on the row of
// that series, number and issuer; the answer comes back and the situation and
// status stay as they were. A new request overwrites the last answer.
TEST_F(TransmissaoExternaTest, SoAFuncaoNaoLevaCampos)
{
    respondeNoPasso(1, "OK");
    EXPECT_EQ(MontaTransmissaoExterna("002", "000000345", "1", "CONSULTAR", {}), "OK");
    ASSERT_EQ(agente->pedidos().size(), 1);
    EXPECT_EQ(agente->pedidos()[0], "<FUNCAO>CONSULTAR</FUNCAO>");
    const Linha l = linha(1, 2, 345);
    EXPECT_EQ(l.transmitir, "C");
    EXPECT_EQ(l.retorno, "4F4B");
    EXPECT_EQ(l.status, "S");
    EXPECT_EQ(l.situacao, "AUTORIZADO");
    const Linha outra = linha(2, 2, 345);
    EXPECT_EQ(outra.transmitir, "");
    EXPECT_EQ(outra.retorno, "<nulo>");

    // The answer of the last request is not taken for the next one.
    agente->responde([](const QString& pedido, int) { return "DE NOVO: " + pedido; });
    EXPECT_EQ(MontaTransmissaoExterna("2", "345", "1", "ENVIAR", campos({{2, "X"}})),
              "DE NOVO: <FUNCAO>ENVIAR</FUNCAO><CAMPO2>X</CAMPO2>");
}

TEST_F(TransmissaoExternaTest, ControlesEAcentosViajamComoCodigosDeDoisDigitos)
{
    const QString valor = QString::fromUtf8("linha 1\r\nlinha 2\tcoluna");
    const QString resposta = QString::fromUtf8("Ação\r\nOK\t100 < 200 > 0");
    QString pedidoGravado;
    agente->responde([&](const QString&, int) {
        pedidoGravado = linha(1, 2, 345).retorno;
        return resposta;
    });
    const QString texto = QString::fromUtf8("São Paulo");
    EXPECT_EQ(MontaTransmissaoExterna("2", "345", "1", "CCE", campos({{1, valor}, {3, texto}, {10, "fim"}})),
              resposta);
    const QString esperado = "<FUNCAO>CCE</FUNCAO><CAMPO1>" + valor + "</CAMPO1><CAMPO3>" + texto
                             + "</CAMPO3><CAMPO10>fim</CAMPO10>";
    EXPECT_EQ(agente->pedidos().value(0), esperado);
    EXPECT_EQ(pedidoGravado, QString::fromLatin1(AgenteExterno::codifica(esperado)));
    EXPECT_TRUE(pedidoGravado.contains("31" "0D0A" "6C"));   // "1", CR LF, "l"
    EXPECT_TRUE(pedidoGravado.contains("32" "09" "63"));     // "2", tab, "c"
    EXPECT_TRUE(pedidoGravado.contains("53E36F"));           // "São"
    EXPECT_EQ(pedidoGravado, pedidoGravado.toUpper());
}

// Thirty looks one second apart: an answer before the thirtieth is heard, one
// written after it is not; the caller gets "FALHA" and the request stays.
TEST_F(TransmissaoExternaTest, TrintaTentativasUmSegundoAparte)
{
    const struct {
        const char* nome;
        int passoDaResposta;
        QString resultado;
        int passos;
        QString transmitir;
    } casos[] = {
        {"na_primeira", 0, "FEITO", 0, "C"},
        {"na_segunda", 1, "FEITO", 1, "C"},
        {"na_trigesima", 29, "FEITO", 29, "C"},
        {"depois_da_trigesima", 30, "FALHA", 29, "S"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        platform::fixaAgora(AGORA);
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_EXTERNO_TRANSMITIR = 'S', NFE_EXTERNO_RETORNO = ? "
                     "WHERE NFE_EMITENTE = '1'",
                     {QString::fromLatin1(AgenteExterno::codifica("<FUNCAO>ENVIAR</FUNCAO>"))});
        if (c.passoDaResposta == 0) {
            respondeNoPasso(1, "FEITO");
            agente->passo();   // answered before the first look
        } else {
            respondeNoPasso(c.passoDaResposta, "FEITO");
        }
        const int antes = agente->passos();
        EXPECT_EQ(LeRetornoTransmissaoExterna("2", "345", "1"), c.resultado);
        EXPECT_EQ(agente->passos() - antes, c.passos);
        EXPECT_EQ(segundosEsperados(), c.passos);
        EXPECT_EQ(linha(1, 2, 345).transmitir, c.transmitir);
    }
    // The late agent answers after all; nobody reads it.
    agente->passo();
    EXPECT_EQ(linha(1, 2, 345).transmitir, "C");
}

TEST_F(TransmissaoExternaTest, SemRespostaARequisicaoFicaNaLinha)
{
    EXPECT_EQ(MontaTransmissaoExterna("2", "345", "1", "ENVIAR", campos({{1, "a"}})), "FALHA");
    EXPECT_EQ(agente->passos(), 29);
    EXPECT_EQ(agente->pedidos().last(), "<FUNCAO>ENVIAR</FUNCAO><CAMPO1>a</CAMPO1>");
    const Linha l = linha(1, 2, 345);
    EXPECT_EQ(l.transmitir, "S");
    EXPECT_EQ(l.retorno, QString::fromLatin1(AgenteExterno::codifica("<FUNCAO>ENVIAR</FUNCAO><CAMPO1>a</CAMPO1>")));
}

// The window goes on handling its events between the looks.
TEST_F(TransmissaoExternaTest, EventoPostadoDuranteAEsperaEhAtendido)
{
    bool atendido = false;
    QString flagNoEvento;
    QTimer::singleShot(0, [&] {
        atendido = true;
        flagNoEvento = linha(1, 2, 345).transmitir;
    });
    agente->responde([&](const QString&, int) -> std::optional<QString> {
        if (atendido)
            return QString("RESPONDIDO");
        return std::nullopt;
    });
    EXPECT_EQ(MontaTransmissaoExterna("2", "345", "1", "ENVIAR", {}), "RESPONDIDO");
    EXPECT_TRUE(atendido);
    EXPECT_EQ(flagNoEvento, "S");   // it ran while the request waited on the row
}

TEST_F(TransmissaoExternaTest, RequisicaoGrandeCabeNaLinha)
{
    const QString grande = QString(300000, QChar(u'é'));
    agente->responde([](const QString& pedido, int) { return pedido; });
    EXPECT_EQ(MontaTransmissaoExterna("2", "345", "1", "XML", campos({{4, grande}})),
              "<FUNCAO>XML</FUNCAO><CAMPO4>" + grande + "</CAMPO4>");
}

// A value that would add or change a field the agent reads, or a character the
// code page lacks: "FALHA" at once, nothing written and nothing waited.
TEST_F(TransmissaoExternaTest, RequisicaoQueNaoPodeViajarNaoEhGravada)
{
    const struct {
        const char* nome;
        QString funcao;
        CamposTransmissaoExterna campos;
    } casos[] = {
        {"fecha_e_abre_campo", "ENVIAR", campos({{1, "x</CAMPO1><CAMPO2>y"}})},
        {"campo_minusculo", "ENVIAR", campos({{3, "<campo7>1"}})},
        {"funcao_no_valor", "ENVIAR", campos({{10, "</FUNCAO>"}})},
        {"funcao_na_funcao", "ENVIAR</FUNCAO><CAMPO1>1</CAMPO1><FUNCAO>", {}},
        {"emoji", "ENVIAR", campos({{2, QString::fromUtf8("ok 😀")}})},
        {"fora_do_cp1252", QString::fromUtf8("ENVIAR→"), {}},
    };
    respondeNoPasso(1, "NAO DEVIA");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(MontaTransmissaoExterna("2", "345", "1", c.funcao, c.campos), "FALHA");
        EXPECT_EQ(linha(1, 2, 345).transmitir, "");
        EXPECT_EQ(linha(1, 2, 345).retorno, "<nulo>");
    }
    EXPECT_EQ(agente->passos(), 0);
    EXPECT_EQ(segundosEsperados(), 0);
}

} // namespace

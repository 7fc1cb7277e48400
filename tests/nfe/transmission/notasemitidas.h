#pragma once

// The fixture of the actions on issued notes (consultation, DANFE printing,
// cancellation): the test server, a temporary drives root with the monitor
// stand-in answering in it, the clock fixed, the NF-e window open on its
// transmission tab with the issuer's transmitted notes listed.
#include "nfe/transmission/abatransmissao.h"

#include "janelanfe.h"
#include "monitornfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "platform/caminhos.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/lancadorgravado.h"
#include "support/scriptedinteraction.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace notasemitidas {

using nfe::entry::FrmNotaFiscalEletronica;
using nfe::transmission::AbaTransmissao;
using platform::Button;
using platform::Icon;
using testsupport::qualquer;
using testsupport::ScriptedInteraction;

inline core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using janelanfe::cenario;
using janelanfe::regra;
inline const QDateTime AGORA(QDate(2026, 12, 17), QTime(10, 0, 0));
inline const QString CNPJ = QStringLiteral("11.222.333/0001-81");
inline const QString DIGITOS = QStringLiteral("11222333000181");
inline const QString NFE = QStringLiteral("C:\\RAZ633\\nfe-acbr\\NFe\\11222333000181\\assinados\\");
inline const QString ASSINADOS = NFE + QStringLiteral("202612");
inline const QString CANCELAMENTOS = ASSINADOS + QStringLiteral("\\Eventos\\Cancelamento");
inline const QString MINUTO = QStringLiteral("1712261000");   // the request identifiers' ddmmyyhhmm

// The 44-digit key of note 1/<numero> of the issuer.
inline QString chave(int numero)
{
    return MonitorNfe::chaveAcesso("35", "2612", DIGITOS, "55", "1", QString::number(numero), "1", "12345678");
}

struct Estado {
    QString situacao, status, recibo, impressa;
};

struct Emitida {
    int numero = 1;
    QString situacao = QStringLiteral("AUTORIZADO");
    QDate emissao = QDate(2026, 12, 16);
    QString tipodoc = QStringLiteral("1-Saida");
    QString impressa = QStringLiteral("N");
    QString recibo = QStringLiteral("PROTOCOLO-ANTIGO");
    // The signed XML file written in the emission month's folder: "-nfe.xml",
    // "-procNFe.xml" or none.
    QString xml = QStringLiteral("-nfe.xml");
};

struct NotasEmitidasTest : testing::Test, janelanfe::JanelaNfe {
    testsupport::AmbienteTemporario amb;
    std::optional<MonitorNfe> monitor;
    std::function<void()> aCadaPasso;   // a test's look at each wait step, after the monitor's

    NotasEmitidasTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"EMPRESAS", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "CLIENTES", "FORNECEDORES",
                              "CUPOM_NFE", "CONFIGURA", "PRODUTOS", "MENSAGEM_TOVIN"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("INSERT INTO CONFIGURA (CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_DIRETORIO_NFE_APP) VALUES ('N', '')");
        core::reiniciaConfiguracaoGeral();
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
        nfe::entry::reiniciaEstadoNFe();
        platform::fixaAgora(AGORA);
        platform::setNomeComputador(QStringLiteral("caixa-01"));
        platform::setPassoDeEspera([this] {
            if (monitor)
                monitor->passo();
            if (aCadaPasso)
                aCadaPasso();
        });
        cx().executa("INSERT INTO EMPRESAS (EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, "
                     "EMP_PADRAO_NFE) VALUES (1, 'PADARIA ESTRELA', ?, '123', 'RUA A', 'CENTRO', 'SP', "
                     "'SAO PAULO', 'S')",
                     {CNPJ});
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLINOM) VALUES (7, 'JOAO CLIENTE')");
    }
    ~NotasEmitidasTest() override
    {
        dialogo.reset();
        platform::setPassoDeEspera({});
        platform::setNomeComputador({});
        platform::fixaAgora(std::nullopt);
        core::reiniciaConfiguracaoGeral();
    }

    // A transmitted note (status 'S') of the issuer, its key stored with "NFe".
    void emitida(const Emitida& e) const
    {
        cx().executa("INSERT INTO NOTA_FISCAL_ELETRONICA (NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                     "NFE_SITUACAO, NFE_DTEMISS, NFE_NATUOPER, NFE_TIPODOC, NFE_DESTTIPO, NFE_DESTINATARIO, "
                     "NFE_TOTALNOTA, NFE_NOTA_IMPRESSA, NFE_SELECAO, NFE_ORDEM_CCE, NFE_CHAVEACESSO, "
                     "NFE_ENVIO_EMAIL, NFE_RECIBO) VALUES ('1', 1, ?, 'S', ?, ?, 'venda', ?, 'C', '7', 10, ?, '', '', "
                     "?, 'N', ?)",
                     {e.numero, e.situacao, e.emissao.toString("yyyy-MM-dd") + " 09:00:00", e.tipodoc, e.impressa,
                      "NFe" + chave(e.numero), e.recibo});
        if (!e.xml.isEmpty())
            amb.escreve(NFE + e.emissao.toString("yyyyMM") + "\\" + chave(e.numero) + e.xml,
                        "<NFe><infNFe Id=\"NFe" + chave(e.numero).toLatin1() + "\"/></NFe>\r\n");
    }

    static Estado estado(int numero)
    {
        const core::Registros r = cx().consulta("SELECT NFE_SITUACAO, NFE_STATUS, NFE_RECIBO, NFE_NOTA_IMPRESSA "
                                                "FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = 1 AND NFE_NUMERO = ?",
                                                {numero});
        if (r.eof())
            return {"<none>", "", "", ""};
        return {r.texto(0), r.texto(1), r.texto(2), r.texto(3)};
    }

    MonitorNfe& liga(const QJsonObject& c = cenario())
    {
        monitor.emplace(amb.drives(), c);
        monitor->criaPastas();
        return *monitor;
    }
    template <class W = QWidget> W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    core::Grade* grade() const { return w<core::Grade>("gridtransmitidas"); }
    void clica(const char* botao) const
    {
        QPushButton* b = w<QPushButton>(botao);
        EXPECT_TRUE(b->isEnabled()) << botao;
        b->click();
    }
    // The row of note 1/<numero> in the transmitted list; 0 when it is not there.
    int linha(int numero) const
    {
        const QString codigo = QStringLiteral("001%1").arg(numero, 9, 10, QLatin1Char('0'));
        for (int l = 1; l <= grade()->Rows() - 2; ++l)
            if (core::CelulaPorTitulo(grade(), l, QStringLiteral("CÓDIGO")) == codigo)
                return l;
        return 0;
    }
    // Marks the notes with a double click, as the operator does.
    void marca(std::initializer_list<int> numeros) const
    {
        for (int n : numeros) {
            const int l = linha(n);
            ASSERT_GT(l, 0) << n;
            janelanfe::duploClique(grade(), l, 1);
            ASSERT_EQ(grade()->TextMatrix(l, 0), "X") << n;
        }
    }
    QString celula(int numero, const char* titulo) const
    {
        return core::CelulaPorTitulo(grade(), linha(numero), QString::fromUtf8(titulo));
    }

    // The bytes of the requests whose file name begins with prefixo, as the
    // program wrote them, in the order the monitor took them.
    QList<QByteArray> pedidos(const QString& prefixo) const
    {
        QList<QByteArray> l;
        for (const MonitorNfe::Recebido& r : janelanfe::pedidos(*monitor, prefixo))
            l << r.bytes;
        return l;
    }
    // The signed XML of note 1/<numero> issued in December, as a request names it.
    static QByteArray xml(int numero, const QString& sufixo = QStringLiteral("-nfe.xml"))
    {
        return (ASSINADOS + "\\" + chave(numero) + sufixo).toLatin1();
    }
    static bool existe(const QString& windows) { return QFileInfo::exists(platform::caminho(windows)); }
    QByteArray le(const QString& windows) const { return amb.le(windows); }
};

} // namespace notasemitidas

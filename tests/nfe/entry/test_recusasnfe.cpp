// What the NF-e save refuses as the operator typed it: a NUL in an item's
// description, as in any other field, and volume columns longer than their
// column, told by the characters typed; the note saved by CONFIRMAR on the test
// server.
#include "cenarionfe.h"

#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/conexao.h"
#include "core/registros.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/scriptedinteraction.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using nfe::entry::RascunhoNFe;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;
using namespace cenarionfe;

namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The window helpers (the dialog pointer, its opening, the widget lookup) come from the second
// base, while amb belongs to the fixture itself. C++ destroys amb before that base, which is why
// the destructor must let the dialog go by hand.
struct RecusasTest : testing::Test, cenarionfe::JanelaNFe {
    testsupport::AmbienteTemporario amb;

    // The order counts: the general connection must point at the test schema before the tables are
    // emptied and filled, and the window opens last, over rows that already exist. amb is a
    // member, so its folder is ready when the body asks for raiz().
    RecusasTest()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        esvaziaTabelas();
        poeCadastros({.cliente = CLIENTE_COM_ENDERECO});
        preparaJanela(std::make_unique<nfe::entry::LadoTransmissao>(), amb.raiz() + "/registro.reg");
        abre();
    }
    ~RecusasTest() override
    {
        // Left to the base, the dialog would be destroyed after amb; dropping it here closes it
        // while its registry file and the prepared surroundings still exist.
        dialogo.reset();
        desfazJanela();
    }

    // A draft the save accepts as it stands, so that a refusal can only come from what a case
    // changes in it. The item grid is replaced by a new one, leaving exactly two items whatever
    // notaDeVenda() brought.
    static RascunhoNFe nota()
    {
        RascunhoNFe r = notaDeVenda();
        r.regime = "SIMPLES NACIONAL";
        r.formaPagamento = "01=Dinheiro";
        r.formaEmissao = "1-Emissão normal";
        r.finalidade = "1-NF-e normal";
        r.totais.produtos = "30,00";
        r.totais.totalNota = "30,00";
        r.itens = nfe::entry::ItensNFe();
        poeItem(r, "1", "P1", "ARROZ");
        poeItem(r, "2", "P2", "FEIJAO");
        return r;
    }
    // The click is delivered synchronously: the whole save, with its messages, has run when this
    // returns. The script must therefore be filled before the call.
    void salva() const { QTest::mouseClick(w<QPushButton>("cmdConfirmar"), Qt::LeftButton); }
    static int notas() { return cx().consulta("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA").campo(0).toInt(); }
    // "<nada>" stands for a query without rows, which keeps a missing record apart from a column
    // saved empty.
    static QString valor(const QString& sql)
    {
        const core::Registros r = cx().consulta(sql);
        return r.eof() ? QStringLiteral("<nada>") : r.texto(0);
    }
};

} // namespace

// A NUL is refused by the same message wherever it is typed, and nothing is written.
TEST_F(RecusasTest, CaractereNuloRecusadoNaDescricaoDoItemComoNosOutrosCampos)
{
    // Built from a QChar because a C string literal would end at the NUL and give an empty text.
    const QString nul(QChar(u'\0'));
    const struct Caso {
        const char* nome;
        // Grid rows count from 0 and the messages from 1, so a change in row 1 is told as "item
        // 2".
        std::function<void(RascunhoNFe&)> muda;
        const char* texto;
    } casos[] = {
        {"item description", [&](RascunhoNFe& r) { r.itens.setCelula(1, "DESCRICAO", "FEI" + nul + "JAO"); },
         "O campo DESCRICAO do item 2 contém um caractere nulo, que não pode ser gravado, verifique."},
        {"item rule", [&](RascunhoNFe& r) { r.itens.setCelula(1, "TRIB.", "REGRA" + nul); },
         "O campo TRIB. do item 2 contém um caractere nulo, que não pode ser gravado, verifique."},
        {"order", [&](RascunhoNFe& r) { r.pedido = "PED" + nul; },
         "O campo PEDIDO contém um caractere nulo, que não pode ser gravado, verifique."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        RascunhoNFe r = nota();
        c.muda(r);
        frm->mostraRascunho(r);
        ScriptedInteraction roteiro;
        // The confirmation is asked first and the NUL is refused after it.
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", c.texto, Button::Ok);
        salva();
        roteiro.verifyDone();
        // Header and items are both counted, since a refusal that came between the two writes
        // would leave one of them behind.
        EXPECT_EQ(notas(), 0);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM ITEM_NFE"), "0");
    }
}

// A volume column holds every volume's text and a "|" after each: the limit
// told is what may be typed, and that much is saved.
TEST_F(RecusasTest, VolumesAteOLimiteDoQueSeDigitaGravamEUmAMaisERecusado)
{
    // Separators count towards the column: 99 typed plus one "|" make 100, and 49 + 49 plus two
    // make 100 as well, both saved. 50 + 49 plus two make 101, refused. The limit told is thus 100
    // less the number of volumes: 99 for one, 98 for two.
    const struct Caso {
        const char* nome;
        QStringList especies, marcas;
        const char* recusa;   // nullptr: saved
        const char* coluna;
        QString gravado;
    } casos[] = {
        {"one kind of 99", {QString(99, u'E')}, {"M"}, nullptr, "NFE_ESPECIE", QString(99, u'E') + "|"},
        {"one kind of 100", {QString(100, u'E')}, {"M"}, "Espécie aceita no máximo 99 caracteres, verifique.", "", ""},
        {"two brands of 49", {"CAIXA", "FARDO"}, {QString(49, u'M'), QString(49, u'N')}, nullptr, "NFE_MARCA",
         QString(49, u'M') + "|" + QString(49, u'N') + "|"},
        {"two brands of 50 and 49", {"CAIXA", "FARDO"}, {QString(50, u'M'), QString(49, u'N')},
         "Marca aceita no máximo 98 caracteres somando os 2 volumes, verifique.", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An accepted case leaves its note behind, and the counts below expect only what the
        // current case wrote.
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        cx().executa("DELETE FROM ITEM_NFE");
        RascunhoNFe r = nota();
        // One index walks both lists, so a case must give as many brands as kinds.
        r.volumes.clear();
        for (int i = 0; i < c.especies.size(); ++i)
            r.volumes.append({QString::number(i + 1), c.especies[i], c.marcas[i], "1", "1,0", "1,0"});
        frm->mostraRascunho(r);
        ScriptedInteraction roteiro;
        if (c.recusa) {
            roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
            roteiro.expect(Icon::Critical, "Atenção", c.recusa, Button::Ok);
        } else {
            confirmaGravacao(roteiro);
        }
        salva();
        roteiro.verifyDone();
        EXPECT_EQ(notas(), c.recusa ? 0 : 1);
        // Refused cases carry no column name, and the SELECT could not be built from an empty one.
        if (!c.recusa) {
            EXPECT_EQ(valor(QStringLiteral("SELECT %1 FROM NOTA_FISCAL_ELETRONICA").arg(c.coluna)), c.gravado);
        }
    }
}

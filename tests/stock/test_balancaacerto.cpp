// Scale labels typed into the product code of the window opened from the
// menu: both layouts, the marker file, the product-code length setting, the
// codes that are no label, the rotation of the scale log and the focus held
// on ADICIONAR.
#include "cenarioitens.h"

#include "platform/instalacao.h"

#include <QDir>

using namespace cenarioitens;

namespace {

using testsupport::ScriptedInteraction;

const QString NAO_ENCONTRADO = QStringLiteral("Produto não encontrado");

struct Balanca : cenarioitens::Itens {
    Balanca()
    {
        const struct {
            const char* codigo;
            const char* nome;
            const char* venda;
            const char* balanca;
        } produtos[] = {{"123", "QUEIJO", "25", "S"},       {"45", "PRESUNTO", "10", "S"},
                        {"77", "SALAME", "20", "N"},        {"78", "MORTADELA", "20", ""},
                        {"9", "BRINDE", "0", "S"},          {"2000123099999", "ETIQUETA PROPRIA", "4", ""},
                        {"3000123099999", "OUTRA PROPRIA", "4", "S"}};
        for (const auto& p : produtos)
            banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_PRECOCUSTO, "
                            "PROD_ESTOQUE, PROD_UNIDADE, PROD_STATUS, BALANCA) VALUES (?, ?, ?, 1, 0, 'UN', 'A', ?)",
                            {p.codigo, p.nome, p.venda, p.balanca});
        platform::Instalacao::remove("TAMANHO_CODIGO_BALANCA");
        // The entry CST where Enter ends asks nothing when left empty.
        banco().executa("UPDATE CONFIGURA SET CONF_PERMITE_ACERTO_ESTOQUE_SEM_TRIB = 'S'");
    }
    void marcador() { amb.escreve("c:\\balancatarlemba.txt", ""); }
    void log(int linhas) { amb.escreve("C:\\PRODBALANCA.TXT", QByteArray("pesagem\r\n").repeated(linhas)); }
    QStringList arquivosDoDisco() const
    {
        QStringList arquivos = QDir(amb.drives() + "/c").entryList(QDir::Files);
        arquivos.sort();
        return arquivos;
    }
};

// Each case: the layout's switches, the code typed and what the item line
// shows after Enter.
TEST_F(Balanca, EtiquetasDecodificadas)
{
    const struct {
        const char* nome;
        bool marcador;
        const char* tamanho;   // TAMANHO_CODIGO_BALANCA, nullptr: unset
        QString codigo;
        QString produto, descricao, quantidade;
    } casos[] = {
        {"price label", false, nullptr, "2000123012509", "123", "QUEIJO", "0,500"},
        {"weight label with the marker", true, nullptr, "2000045025000", "45", "PRESUNTO", "2,500"},
        {"\"3\" is a price label even with the marker", true, nullptr, "3000123012509", "123", "QUEIJO", "0,500"},
        {"four code digits: positions 2 to 5", false, "4", "2012399012509", "123", "QUEIJO", "0,500"},
        {"a length outside 1 to 6 reads six", false, "9", "2000123012509", "123", "QUEIJO", "0,500"},
        {"blanks around the label", false, nullptr, "  2000123012509 ", "123", "QUEIJO", "0,500"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.marcador)
            marcador();
        else
            QFile::remove(amb.drives() + "/c/balancatarlemba.txt");
        if (c.tamanho)
            platform::Instalacao::setValor("TAMANHO_CODIGO_BALANCA", c.tamanho);
        else
            platform::Instalacao::remove("TAMANHO_CODIGO_BALANCA");
        naTela([&] {
            marca("optSoma");
            ScriptedInteraction nada;
            carrega(c.codigo);
            EXPECT_TRUE(nada.shown().isEmpty());
            EXPECT_EQ(texto("txtCod"), c.produto);
            EXPECT_EQ(texto("lblDsc"), c.descricao);
            EXPECT_EQ(texto("txtQtd"), c.quantidade);
            EXPECT_TRUE(frm->CODIGO_DE_BALANCA);
            EXPECT_EQ(focado(), w<QWidget>("btnAdicionar"));
        });
    }
}

// Codes that are no label of a scale product go to the product loader as
// typed: a product's own code is that product; the others are not found.
TEST_F(Balanca, CodigosQueNaoSaoEtiqueta)
{
    const struct {
        const char* nome;
        QString codigo;
        QString descricao;   // empty: "Produto não encontrado"
    } casos[] = {
        {"a product's own 13-digit code starting with 2", "2000123099999", "ETIQUETA PROPRIA"},
        {"a product's own code starting with 3, marked for the scale", "3000123099999", "OUTRA PROPRIA"},
        {"12 characters", "200012301250", ""},
        {"first character neither 2 nor 3", "1000123012509", ""},
        {"product marked N", "2000077012509", ""},
        {"product not marked", "2000078012509", ""},
        {"product sale price 0", "2000009012509", ""},
        {"no such product", "2000555012509", ""},
        {"letters in the value part", "20001230A2509", ""},
        {"letters in the product part", "20A0123012509", ""},
        {"200 digits", "2" + QString(199, u'9'), ""},
    };
    naTela([&] {
        marca("optSoma");
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            digita("txtQtd", "7");
            ScriptedInteraction r;
            if (c.descricao.isEmpty())
                r.expect(Icon::Information, "Atenção", NAO_ENCONTRADO, Button::Ok);
            carrega(c.codigo);
            r.verifyDone();
            EXPECT_FALSE(frm->CODIGO_DE_BALANCA);
            EXPECT_EQ(texto("lblDsc"), c.descricao);
            EXPECT_EQ(texto("txtCod"), c.descricao.isEmpty() ? QString() : c.codigo);
            EXPECT_EQ(texto("txtQtd"), "7,000") << "no quantity from a label";
            EXPECT_EQ(focado(), w<QWidget>("txtcst"));
        }
    });
}

// With the marker, a "2" label whose product has no usable price for the
// weight is not decoded either.
TEST_F(Balanca, PesoSemPrecoNaoDecodifica)
{
    marcador();
    naTela([&] {
        ScriptedInteraction r;
        r.expect(Icon::Information, "Atenção", NAO_ENCONTRADO, Button::Ok);
        carrega("2000009025000");
        r.verifyDone();
        EXPECT_FALSE(frm->CODIGO_DE_BALANCA);
    });
}

// An empty code is refused; another code loaded keeps the link of a line
// taken back only when it is that line's product.
TEST_F(Balanca, CodigoVazioEVinculo)
{
    naTela([&] {
        foca("txtCod");
        ScriptedInteraction r;
        r.expect(Icon::Information, "ATENÇÃO", "DIGITE UM CODIGO OU PESQUISE UM PRODUTO", Button::Ok);
        carrega("   ");
        r.verifyDone();
        EXPECT_EQ(focado(), w<QWidget>("txtCod"));

        frm->VinculoLinhaEditada = "7-P1";
        carrega("P1");
        EXPECT_EQ(frm->VinculoLinhaEditada, "7-P1");
        carrega("P2");
        EXPECT_EQ(frm->VinculoLinhaEditada, "");
    });
}

// The scale log is rotated by a decoded label once it holds more than 300
// lines: a copy under the stamped name, no log left.
TEST_F(Balanca, LogDaBalanca)
{
    platform::fixaAgora(QDateTime(QDate(2019, 3, 10), QTime(9, 5, 7)));
    const QString COPIA = "PRODBALANCA100319090507.TXT";
    log(300);
    naTela([&] { carrega("2000123012509"); });
    EXPECT_EQ(arquivosDoDisco(), QStringList({"PRODBALANCA.TXT"})) << "300 lines: nothing";
    log(301);
    naTela([&] {
        ScriptedInteraction r;
        r.expect(Icon::Information, "Atenção", NAO_ENCONTRADO, Button::Ok);
        carrega("200012301250");
        r.verifyDone();
    });
    EXPECT_EQ(arquivosDoDisco(), QStringList({"PRODBALANCA.TXT"})) << "no label, no rotation";
    naTela([&] { carrega("2000123012509"); });
    EXPECT_EQ(arquivosDoDisco(), QStringList({COPIA}));
    EXPECT_EQ(amb.le("C:\\" + COPIA), QByteArray("pesagem\r\n").repeated(301));
    // A copy that cannot be made (a folder holds the stamped name) leaves the
    // log, and the label still decodes.
    platform::fixaAgora(QDateTime(QDate(2019, 3, 10), QTime(9, 6, 0)));
    log(301);
    ASSERT_TRUE(QDir().mkpath(amb.drives() + "/c/PRODBALANCA100319090600.TXT"));
    naTela([&] {
        ScriptedInteraction nada;
        carrega("2000123012509");
        EXPECT_TRUE(nada.shown().isEmpty());
        EXPECT_TRUE(frm->CODIGO_DE_BALANCA);
        EXPECT_EQ(texto("txtQtd"), "0,500");
    });
    EXPECT_EQ(arquivosDoDisco(), QStringList({"PRODBALANCA.TXT", COPIA}));
    platform::fixaAgora(std::nullopt);
}

// After a label Tab cannot leave ADICIONAR; after an ordinary code it can.
TEST_F(Balanca, TabFicaEmAdicionar)
{
    naTela([&] {
        marca("optSoma");
        carrega("P1");
        w<QWidget>("btnAdicionar")->setFocus();
        QTest::keyClick(w<QWidget>("btnAdicionar"), Qt::Key_Tab);
        EXPECT_NE(focado(), w<QWidget>("btnAdicionar"));
    });
    naTela([&] {
        marca("optSoma");
        carrega("2000123012509");
        ASSERT_EQ(focado(), w<QWidget>("btnAdicionar"));
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(w<QWidget>("btnAdicionar"), Qt::Key_Tab);
            EXPECT_EQ(focado(), w<QWidget>("btnAdicionar"));
        }
        // The mouse moves on.
        QTest::mouseClick(w("txtLucro"), Qt::LeftButton);
        EXPECT_EQ(focado(), w<QWidget>("txtLucro"));
    });
}

} // namespace

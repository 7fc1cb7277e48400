#include "core/codificacao.h"
#include "core/cp1252.h"

#include "support/impressao.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace core;

namespace {

// UTF-8 text as it looks once read one byte per character as Windows-1252.
QString lidoComoWindows1252(const QString& texto) { return deCp1252(texto.toUtf8()); }

struct CasoUtf8 { const char* nome; const char16_t* entrada; const char16_t* saida; };

class DecodificaUtf8Teste : public testing::TestWithParam<CasoUtf8> {};

TEST_P(DecodificaUtf8Teste, DecodificaSoQuandoHaMarcador)
{
    EXPECT_EQ(DecodificaUtf8(QString::fromUtf16(GetParam().entrada)), QString::fromUtf16(GetParam().saida));
}

INSTANTIATE_TEST_SUITE_P(Casos, DecodificaUtf8Teste, testing::Values(
    CasoUtf8{"cidade", u"SÃ£o JosÃ©", u"São José"},
    CasoUtf8{"sem_marcador_fica_igual", u"São José", u"São José"},
    CasoUtf8{"sem_marcador_nem_o_par_solto", u"Ãx", u"Ãx"},
    CasoUtf8{"par_invalido_com_marcador", u"JosÃ© Ãx", u"José ¿x"},
    CasoUtf8{"euro_de_tres_bytes", u"Ã© â‚¬", u"é ¿"},
    CasoUtf8{"grau", u"25Â°C", u"25°C"},
    CasoUtf8{"marcador_sem_distinguir_caixa", u"Sã£o", u"S¿o"},   // "ã£" is a marker ignoring case; ã (227) leads no pair
    CasoUtf8{"continuacao_solta", u"Ã© \u00A9", u"é ¿"},
    CasoUtf8{"letra_alem_do_latin1", u"Ã© Å¡", u"é š"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(DecodificaUtf8Ida, TextoPortuguesVoltaInteiro)
{
    const QString original = QStringLiteral(u"Ação, coração, órgão, pé, água, Ônibus, ÇÃO, nº 5, 10°");
    EXPECT_EQ(DecodificaUtf8(lidoComoWindows1252(original)), original);
    EXPECT_EQ(DecodificaUtf8(original), original);   // plain Portuguese carries no marker
    EXPECT_EQ(DecodificaUtf8(""), "");
}

TEST(Hexadecimal, IdaEVolta)
{
    EXPECT_EQ(TextoParaHex("AB"), "4142");
    EXPECT_EQ(TextoParaHex("A\r\nB"), "410D0A42");
    EXPECT_EQ(TextoParaHex(QString(QChar(10))), "0A");
    EXPECT_EQ(TextoParaHex(u"é€"_qs), "E980");
    EXPECT_EQ(TextoParaHex(""), "");
    EXPECT_EQ(HexParaTexto("41420D0A"), "AB\r\n");
    EXPECT_EQ(HexParaTexto("e980"), u"é€"_qs);
    EXPECT_EQ(HexParaTexto("414"), "A" + QString(QChar(4)));   // a last single digit read alone
    EXPECT_EQ(HexParaTexto("41ZZ42"), "A" + QString(QChar(0)) + "B");
    EXPECT_EQ(HexParaTexto(""), "");
    const QString tudo = deCp1252([] { QByteArray b; for (int i = 1; i < 256; ++i) b += char(i); return b; }());
    EXPECT_EQ(HexParaTexto(TextoParaHex(tudo)), tudo);
}

// The bytes of texts written in Windows-1252, as literal bytes: the letters
// and signs the code page holds, its five unassigned positions kept as the C1
// controls of the same number, and a "?" for every UTF-16 unit it lacks (two
// for a character beyond the basic plane, one for a lone surrogate).
struct CasoCp1252 {
    const char* nome;
    const char16_t* texto;
    QByteArray bytes;
};

class ParaCp1252Teste : public testing::TestWithParam<CasoCp1252> {};

TEST_P(ParaCp1252Teste, BytesDoTexto)
{
    const QByteArray b = paraCp1252(QString::fromUtf16(GetParam().texto));
    EXPECT_EQ(b.toHex(' ').toStdString(), GetParam().bytes.toHex(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Casos, ParaCp1252Teste, testing::Values(
    CasoCp1252{"vazio", u"", QByteArray()},
    CasoCp1252{"ascii", u"NFE.CRIARNFE(\"C:\\ACBr\\ENT\")\r\n", QByteArray("NFE.CRIARNFE(\"C:\\ACBr\\ENT\")\r\n")},
    CasoCp1252{"controles_ascii", u"\t\x01\x1f\x7f", QByteArray("\t\x01\x1f\x7f")},
    CasoCp1252{"portugues", u"Ação É ÿ nº 10° ½", QByteArray("A\xe7\xe3o \xc9 \xff n\xba 10\xb0 \xbd")},
    CasoCp1252{"sinais_de_0x80_a_0x9f",
               u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ",
               QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92\x93\x94\x95\x96\x97\x98"
                          "\x99\x9a\x9b\x9c\x9e\x9f")},
    CasoCp1252{"posicoes_sem_letra", u"\u0081\u008d\u008f\u0090\u009d", QByteArray("\x81\x8d\x8f\x90\x9d")},
    CasoCp1252{"outros_controles_c1", u"\u0080\u0085\u009f", QByteArray("???")},
    CasoCp1252{"de_0xa0_a_0xff", u"\u00a0\u00ad\u00d7\u00f7", QByteArray("\xa0\xad\xd7\xf7")},
    CasoCp1252{"fora_da_pagina", u"日本 Ā ‑ \u2028\ufeff\ufffd", QByteArray("?? ? ? ???")},
    CasoCp1252{"alem_do_plano_basico", u"a😀b", QByteArray("a??b")},
    CasoCp1252{"substituto_solto", u"a\xd800" u"b\xdc00", QByteArray("a?b?")}),
    [](const auto& i) { return std::string(i.param.nome); });

// A NUL is a byte like any other, and a long text (a whole file) comes out
// with the same bytes as its characters one at a time.
TEST(ParaCp1252, NulETextoLongo)
{
    EXPECT_EQ(paraCp1252(QString(QChar(0)) + u"é"_qs + QChar(0)), QByteArray("\0\xe9\0", 3));
    QString texto;
    QByteArray esperado;
    for (int i = 0; i < 20000; ++i) {
        texto += QStringLiteral(u"[DET%1]\r\nxProd=CAFÉ “ESPECIAL” 500g – €%2 ★\r\n").arg(i).arg(i % 7);
        esperado += "[DET" + QByteArray::number(i) + "]\r\nxProd=CAF\xc9 \x93" "ESPECIAL\x94 500g \x96 \x80"
                    + QByteArray::number(i % 7) + " ?\r\n";
    }
    EXPECT_EQ(paraCp1252(texto), esperado);
}

// Every unit of the basic plane outside the surrogates against the system's
// own Windows-1252 table (ICU): the same byte wherever it has one, "?" where
// it has none (ICU would write its substitute there).
TEST(ParaCp1252, ComoATabelaDoSistema)
{
    for (int u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u < 0xE000)
            continue;
        const QString c {QChar(char16_t(u))};
        QStringEncoder sistema("windows-1252");
        ASSERT_TRUE(sistema.isValid());
        const QByteArray deles = sistema.encode(c);
        const QByteArray esperado = sistema.hasError() ? QByteArray("?") : deles;
        ASSERT_EQ(paraCp1252(c), esperado) << "U+" << QString::number(u, 16).toStdString();
        ASSERT_EQ(cabeEmCp1252(c[0]), !sistema.hasError()) << "U+" << QString::number(u, 16).toStdString();
    }
}

// One unit of each kind at every place of a plain ASCII text of 100
// characters and at its end: the same bytes wherever it falls (the rest of the
// text kept as it is).
TEST(ParaCp1252, CadaUnidadeEmCadaPosicao)
{
    const struct {
        char16_t unidade;
        char byte;
    } casos[] = {{u'\u00e9', '\xe9'}, {u'\u20ac', '\x80'}, {u'\u0081', '\x81'},
                 {u'\u0085', '?'},     {u'\u65e5', '?'},     {u'\u007f', '\x7f'}};
    QString ascii;
    for (int i = 0; i < 100; ++i)
        ascii += QChar(u'!' + i % 90);
    for (const auto& c : casos)
        for (int lugar = 0; lugar <= ascii.size(); ++lugar) {
            for (const int tamanho : {lugar + 1, int(ascii.size()) + 1}) {
                QString texto = ascii.left(tamanho - 1);
                texto.insert(lugar, QChar(c.unidade));
                QByteArray esperado = ascii.left(tamanho - 1).toLatin1();
                esperado.insert(lugar, c.byte);
                ASSERT_EQ(paraCp1252(texto), esperado)
                    << "U+" << QString::number(c.unidade, 16).toStdString() << " at " << lugar << " of " << tamanho;
            }
        }
}

} // namespace

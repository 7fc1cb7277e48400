/*
 * Checks the key=value sections of a CT-e, and the messages raised while they are built, first one
 * section at a time and then as a whole road document. Helper functions supply input that raises
 * no message, and a test changes the fields it is about before calling a builder. What comes back
 * is a SecaoCTe: texto holds the lines, each ended by CRLF, and mensagens lists the problems in a
 * fixed order. A problem does not stop the writing, so many tests look at both. Suites built on
 * ctefixture::BaseCTe take the cCT number from proximoSorteio, which has to be set before the call
 * that draws it.
 */
#include "ctefixture.h"

#include "core/cp1252.h"
#include "nfe/transmission/modulocte.h"
#include "platform/relogio.h"

#include <QFile>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

using namespace nfe::transmission;
using ctefixture::Valor;

namespace {

// Baseline party that passes the document, city, IE and required-text checks, so a message seen
// after changing one field comes from that field. Document, IE, CEP and phone are punctuated on
// purpose: the builders must reduce them to digits, as in 01310-100 to 01310100.
ParteCTe ParteValida()
{
    ParteCTe p;
    p.documento = QStringLiteral("11.222.333/0001-81");
    p.ie = QStringLiteral("110.042.490.114");
    p.nome = QStringLiteral("TRANSPORTES ESTRELA LTDA");
    p.fantasia = QStringLiteral("ESTRELA");
    p.logradouro = QStringLiteral("RUA DAS FLORES");
    p.numero = QStringLiteral("100");
    p.complemento = QStringLiteral("SALA 2");
    p.bairro = QStringLiteral("CENTRO");
    // The city is given by its code. xMun and UF are derived from it, and the IE is checked
    // against the state it leads to, so changing this field can also make the IE above invalid.
    p.cidade = QStringLiteral("3550308");
    p.cep = QStringLiteral("01310-100");
    p.fone = QStringLiteral("(11) 3333-4444");
    p.email = QStringLiteral("fiscal@estrela.com.br");
    return p;
}

// Baseline identification that raises no message as long as the code source and the city lookup
// are in place. Tests copy it and spoil single fields.
IdeCTe IdeValido()
{
    IdeCTe i;
    i.serie = QStringLiteral("1");
    i.nCT = QStringLiteral("123");
    i.cfop = QStringLiteral("5353");
    // Taken from the CFOP table rather than typed in, so a change to the description of 5353 also
    // changes natOp here and in the stored document.
    i.natOp = DescricaoCfopCTe(false, QStringLiteral("5353"));
    i.dhEmi = QStringLiteral("02/03/2026 07:05:09");
    i.forPag = 0;
    i.tpImp = 1;
    i.tpEmis = 1;
    i.tpCTe = 0;
    i.tpServ = 0;
    i.modal = 1;
    i.retira = 1;
    i.xDetRetira = QStringLiteral("");
    i.ufEmitente = QStringLiteral("SP");
    i.cMunEnv = QStringLiteral("3550308");
    // The three cities differ, so a builder that mixed up the Env, Ini and Fim fields would show
    // the wrong name or state.
    i.cMunIni = QStringLiteral("3509502");
    i.cMunFim = QStringLiteral("4106902");
    return i;
}

// Full document used both for the byte comparison with the stored rodoviario.ini and as the
// starting point of the composition tests. Changing any value that reaches the text means the
// stored file has to change with it.
CTeRodoviario CTeDoExemplo()
{
    CTeRodoviario c;
    c.ide = IdeValido();
    c.toma = 0;
    c.complemento.xCaracAd = QStringLiteral("ENTREGA RAPIDA");
    c.complemento.xCaracSer = QStringLiteral("COLETA NO REMETENTE");
    c.complemento.xEmi = QStringLiteral("MARIA");
    // Type 2 uses a single date, taken from dProg, so dFim can stay unset. It is read only for
    // type 4.
    c.complemento.tpPer = 2;
    c.complemento.dProg = QStringLiteral("05/03/2026");
    c.complemento.tpHor = 1;
    // With tpHor 1, 2 or 3 this value is written under the key hProg; the key hIni appears only
    // for type 4. The missing seconds are filled in, so 14:30 becomes 14:30:00.
    c.complemento.hIni = QStringLiteral("14:30");
    c.complemento.origCalc = QStringLiteral("SAO PAULO");
    c.complemento.destCalc = QStringLiteral("CURITIBA");
    c.complemento.xObs = QStringLiteral("Frágil: manusear com cuidado");
    c.emitente = ParteValida();
    c.remetente = ParteValida();
    // A CPF is accepted for the sender, while the issuer must have a CNPJ. Together with the word
    // ISENTO as IE, this covers the valid alternatives to the baseline party.
    c.remetente.documento = QStringLiteral("529.982.247-25");
    c.remetente.ie = QStringLiteral("ISENTO");
    c.remetente.nome = QStringLiteral("JOSÉ DA SILVA");
    c.remetente.fantasia = QString();
    c.remetente.cidade = QStringLiteral("3509502");
    c.remetente.cep = QStringLiteral("13010-000");
    c.remetente.fone = QStringLiteral("19 98888-7777");
    c.remetente.email = QStringLiteral("jose@exemplo.com.br");
    c.destinatario = ParteValida();
    c.destinatario.documento = QStringLiteral("60.746.948/0001-12");
    // An empty IE raises no message, even when the city is unknown. That is why the composition
    // test that spoils the recipient's city expects a city message but none about the IE.
    c.destinatario.ie = QString();
    c.destinatario.nome = QStringLiteral("COMÉRCIO PARANÁ LTDA");
    c.destinatario.cidade = QStringLiteral("4106902");
    c.destinatario.cep = QStringLiteral("80010-000");
    c.destinatario.fone = QStringLiteral("41 3222-1111");
    // Amounts are given on purpose in different forms: with a dot for thousands and a comma for
    // decimals, as plain digits, and with a single decimal place as in vCarga.
    c.vTPrest = QStringLiteral("1.500,00");
    c.vRec = QStringLiteral("1500");
    // Each component becomes a section of its own. The document has 12 sections without any, so
    // these two give the 14 that the composition tests count.
    c.componentes = {{QStringLiteral("FRETE PESO E DESPACHO"), QStringLiteral("1.200,00")},
                     {QStringLiteral("PEDAGIO"), QStringLiteral("300")}};
    c.vBC = QStringLiteral("1.500,00");
    c.pICMS = QStringLiteral("12");
    c.vICMS = QStringLiteral("180");
    c.vCarga = QStringLiteral("25.430,9");
    c.proPred = QStringLiteral("PEÇAS AUTOMOTIVAS");
    c.xOutCat = QStringLiteral("CAIXAS");
    c.cUnid = 1;
    c.tpMed = QStringLiteral("PESO BRUTO");
    c.qCarga = QStringLiteral("2,26");
    // Eleven groups of four make the 44 digits of the key, and the blanks between them are
    // accepted. The last digit is a check digit: the same key ending in 4 is reported as invalid.
    c.chaveNFe = QStringLiteral("3520 0112 2233 3000 1815 5001 0000 0001 2100 0000 0003");
    c.pinNFe = QString();
    c.dPrevNFe = QStringLiteral("06/03/2026");
    c.rntrc = QStringLiteral("12345678");
    c.dPrevRodo = QStringLiteral("06/03/2026");
    c.lota = 0;
    c.ciot = QString();
    return c;
}

using Ide = ctefixture::BaseCTe;

// The state may come as an abbreviation in either case or already as its number; all three forms
// must give 35 without a message.
TEST_F(Ide, CodigoDaUfPorSiglaMinusculaOuCodigo)
{
    for (const char* uf : {"sp", "SP", "35"}) {
        IdeCTe i = IdeValido();
        i.ufEmitente = QString::fromLatin1(uf);
        const SecaoCTe s = ideCTe(i);
        EXPECT_EQ(Valor(s.texto, "cUF"), QStringLiteral("35")) << uf;
        EXPECT_TRUE(s.mensagens.isEmpty()) << uf;
    }
}

// An unknown state is written unchanged instead of being blanked, so the message is the only sign
// that the value is wrong.
TEST_F(Ide, UfInvalidaVaiComoVeioEAvisa)
{
    IdeCTe i = IdeValido();
    i.ufEmitente = QStringLiteral("XX");
    const SecaoCTe s = ideCTe(i);
    EXPECT_EQ(Valor(s.texto, "cUF"), QStringLiteral("XX"));
    EXPECT_EQ(s.mensagens, QStringList{QStringLiteral("EMITENTE - CÓDIGO DA UF INVÁLIDO")});
}

// Pads the drawn number with zeros on the left to eight digits: 42 gives 00000042, and 0 is a
// legal draw that gives eight zeros.
TEST_F(Ide, CctSempreComOitoDigitosDaFonteInjetada)
{
    proximoSorteio = 42;
    EXPECT_EQ(Valor(ideCTe(IdeValido()).texto, "cCT"), QStringLiteral("00000042"));
    proximoSorteio = 99999999;
    EXPECT_EQ(Valor(ideCTe(IdeValido()).texto, "cCT"), QStringLiteral("99999999"));
    proximoSorteio = 0;
    EXPECT_EQ(Valor(ideCTe(IdeValido()).texto, "cCT"), QStringLiteral("00000000"));
    // One draw per call to ideCTe, so three calls count three. The limit asked for is 10^8, one
    // more than 99999999, the largest number that fits in eight digits.
    EXPECT_EQ(sorteios, 3);
    EXPECT_EQ(ultimoLimite, 100000000u);
}

TEST_F(Ide, CctDaBibliotecaVariaEntreChamadasNoMesmoInstante)
{
    // An empty function removes the injected source, so the numbers now come from the library's
    // own generator and proximoSorteio has no effect.
    DefineSorteioCTe({});
    // One instant for every call: a draw seeded from the clock would repeat.
    platform::fixaAgora(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9, 123)));
    // Keeps only distinct codes, so a repeat leaves fewer than 20 entries. Twenty codes form 190
    // pairs, which puts the chance of an accidental repeat at about two in a million.
    QSet<QString> vistos;
    for (int i = 0; i < 20; ++i) {
        const QString cct = Valor(ideCTe(IdeValido()).texto, "cCT");
        ASSERT_EQ(cct.size(), 8);
        EXPECT_TRUE(std::all_of(cct.begin(), cct.end(), [](QChar c) { return c.isDigit(); }));
        vistos.insert(cct);
    }
    platform::fixaAgora(std::nullopt);
    // Twenty draws of 10^8 values: a repeat is a broken source, not bad luck.
    EXPECT_EQ(vistos.size(), 20);
}

// Covers the lines that do not depend on the input, the length limits, and the names and states
// derived from city codes. The cCT of 00012345 is the number the fixture supplies when a test sets
// none.
TEST_F(Ide, LinhasFixasECidades)
{
    IdeCTe i = IdeValido();
    i.natOp = QString(80, QLatin1Char('A'));
    i.xDetRetira = QString(200, QLatin1Char('R'));
    // This code belongs to a fixture city whose name is a long run of N, of which 60 characters
    // may remain.
    i.cMunFim = QStringLiteral("3500000");
    const SecaoCTe s = ideCTe(i);
    EXPECT_TRUE(s.texto.startsWith(QStringLiteral("[ide]\r\ncUF=35\r\ncCT=00012345\r\nCFOP=5353\r\n")));
    // The CRLF on both sides makes the match cover a whole line, so mod=57 is not satisfied by a
    // longer key or a longer value. The keys with nothing after the equals sign must be present
    // and empty.
    for (const char* fixa : {"mod=57", "procEmi=0", "verProc=1.0", "dhCont=", "refCTe=", "xJust="})
        EXPECT_TRUE(s.texto.contains(QStringLiteral("\r\n%1\r\n").arg(QLatin1String(fixa)))) << fixa;
    EXPECT_EQ(Valor(s.texto, "natOp"), QString(60, QLatin1Char('A')));
    EXPECT_EQ(Valor(s.texto, "xDetRetira"), QString(160, QLatin1Char('R')));
    EXPECT_EQ(Valor(s.texto, "dhEmi"), QStringLiteral("02/03/2026 07:05:09"));
    EXPECT_EQ(Valor(s.texto, "xMunEnv"), QStringLiteral("São Paulo"));
    EXPECT_EQ(Valor(s.texto, "UFIni"), QStringLiteral("SP"));
    EXPECT_EQ(Valor(s.texto, "xMunIni"), QStringLiteral("Campinas"));
    // The state follows the code's first digits, not the row's state column.
    EXPECT_EQ(Valor(s.texto, "UFFim"), QStringLiteral("SP"));
    EXPECT_EQ(Valor(s.texto, "xMunFim"), QString(60, QLatin1Char('N')));
    EXPECT_TRUE(s.mensagens.isEmpty()) << s.linhasMensagens().toStdString();
}

// Fixes the order of the messages: date, state, then the cities. The city text is the same
// whichever city fails, so the two equal entries stand for cMunEnv and the empty cMunFim, and
// equal messages must not be merged.
TEST_F(Ide, DataInvalidaECidadesDesconhecidasAvisamNaOrdem)
{
    IdeCTe i = IdeValido();
    i.dhEmi = QStringLiteral("31/02/2026 10:00:00");
    i.ufEmitente = QStringLiteral("ZZ");
    i.cMunEnv = QStringLiteral("1234567");
    i.cMunFim = QString();
    const SecaoCTe s = ideCTe(i);
    EXPECT_EQ(s.mensagens, (QStringList{QStringLiteral("DATA DE EMISSÃO - INVÁLIDA"),
                                        QStringLiteral("EMITENTE - CÓDIGO DA UF INVÁLIDO"),
                                        QStringLiteral("CTE - CÓDIGO DA CIDADE DE EMISSÃO INVÁLIDO"),
                                        QStringLiteral("CTE - CÓDIGO DA CIDADE DE EMISSÃO INVÁLIDO")}));
    EXPECT_EQ(Valor(s.texto, "dhEmi"), QString(""));
    // An unknown city keeps its code in the text while the derived name and state stay empty.
    // cMunIni is still valid, so one bad city must not affect another.
    EXPECT_EQ(Valor(s.texto, "cMunEnv"), QStringLiteral("1234567"));
    EXPECT_EQ(Valor(s.texto, "xMunEnv"), QString(""));
    EXPECT_EQ(Valor(s.texto, "UFEnv"), QString(""));
    EXPECT_EQ(Valor(s.texto, "UFIni"), QStringLiteral("SP"));
}

// The code must match exactly. A lookup that ignored trailing blanks would find São Paulo here and
// raise no message.
TEST_F(Ide, CodigoDeCidadeComBrancoNaoEOutraCidade)
{
    IdeCTe i = IdeValido();
    i.cMunEnv = QStringLiteral("3550308 ");
    const SecaoCTe s = ideCTe(i);
    EXPECT_EQ(s.mensagens, QStringList{QStringLiteral("CTE - CÓDIGO DA CIDADE DE EMISSÃO INVÁLIDO")});
    EXPECT_EQ(Valor(s.texto, "xMunEnv"), QString(""));
}

TEST(Toma3, TomadorInteiro)
{
    EXPECT_EQ(toma3CTe(3).texto, QStringLiteral("[toma3]\r\ntoma=3\r\n"));
}

// ---- [compl] ---------------------------------------------------------------------

struct CasoCompl {
    // Becomes part of the test's name in GoogleTest, so it has to be unique within the suite and
    // may hold only ASCII letters, digits and underscores.
    const char* nome;
    int tpPer;
    int tpHor;
    const char* esperado;   // the period and time lines, between xEmi and origCalc
};

// GoogleTest finds this overload by the argument's namespace and uses it to show the case; without
// it a failure would print the raw bytes of the struct.
void PrintTo(const CasoCompl& c, std::ostream* os) { *os << c.nome; }

class Compl : public testing::TestWithParam<CasoCompl> {};

// All four date and time fields are filled in every case, so the types alone decide which keys
// appear. The inputs use different notations, 5/3/2026 and 2026-03-09, and both must come out as
// dd/MM/yyyy.
TEST_P(Compl, PeriodoEHorarioPeloTipo)
{
    ComplCTe c;
    c.tpPer = GetParam().tpPer;
    c.tpHor = GetParam().tpHor;
    c.dProg = QStringLiteral("5/3/2026");
    c.dFim = QStringLiteral("2026-03-09");
    c.hIni = QStringLiteral("14:30:00");
    c.hFim = QStringLiteral("18:05");
    const QString t = complCTe(c).texto;
    // Skips the seven characters of "xEmi=" and CRLF to land on the line after it. This works
    // because the test leaves xEmi empty; with a value the search would not match.
    const qsizetype de = t.indexOf(QStringLiteral("xEmi=\r\n")) + 7;
    const qsizetype ate = t.indexOf(QStringLiteral("origCalc="));
    EXPECT_EQ(t.mid(de, ate - de), QString::fromLatin1(GetParam().esperado));
}

// Type 4 is the only one that writes two dates or two times; the other types that carry a value
// write one, under dProg or hProg. An unsupported type drops its own key as well: tpPer 5 leaves
// no tpPer line but still lets tpHor 1 write its time, and -1 with 9 leaves nothing between the
// two marks.
INSTANTIATE_TEST_SUITE_P(Tipos, Compl, testing::Values(
    CasoCompl{"sem_periodo_e_sem_horario", 0, 0, "tpPer=0\r\ntpHor=0\r\n"},
    CasoCompl{"data_programada", 1, 0, "tpPer=1\r\ndProg=05/03/2026\r\ntpHor=0\r\n"},
    CasoCompl{"ate_a_data", 3, 0, "tpPer=3\r\ndProg=05/03/2026\r\ntpHor=0\r\n"},
    CasoCompl{"intervalo_de_datas", 4, 0, "tpPer=4\r\ndIni=05/03/2026\r\ndFim=09/03/2026\r\ntpHor=0\r\n"},
    CasoCompl{"periodo_5_nada", 5, 1, "tpHor=1\r\nhProg=14:30:00\r\n"},
    CasoCompl{"horario_ate", 0, 2, "tpPer=0\r\ntpHor=2\r\nhProg=14:30:00\r\n"},
    CasoCompl{"intervalo_de_horas", 0, 4, "tpPer=0\r\ntpHor=4\r\nhIni=14:30:00\r\nhFim=18:05:00\r\n"},
    CasoCompl{"tipos_negativos_nada", -1, 9, ""}),
    [](const auto& i) { return std::string(i.param.nome); });

// Feeds each text beyond its limit, and gives a date and a time that cannot be parsed.
TEST(ComplTexto, CortesEDataQueNaoEData)
{
    ComplCTe c;
    c.xCaracAd = QString(20, QLatin1Char('a'));
    c.xCaracSer = QString(40, QLatin1Char('b'));
    c.xEmi = QString(30, QLatin1Char('c'));
    c.tpPer = 2;
    c.dProg = QStringLiteral("amanhã");
    c.tpHor = 3;
    c.hIni = QStringLiteral("25:00");
    c.origCalc = QString(50, QLatin1Char('o'));
    c.destCalc = QString(50, QLatin1Char('d'));
    c.xObs = QString(10000, QLatin1Char('x'));
    const QString t = complCTe(c).texto;
    EXPECT_EQ(Valor(t, "xCaracAd").size(), 15);
    EXPECT_EQ(Valor(t, "xCaracSer").size(), 30);
    EXPECT_EQ(Valor(t, "xEmi").size(), 20);
    // The key is checked apart from its value, because a missing line and an unreadable date are
    // different results: the type asks for the line, so it must be there even with nothing after
    // the equals sign.
    EXPECT_TRUE(ctefixture::TemChave(t, "dProg"));
    EXPECT_EQ(Valor(t, "dProg"), QString(""));
    EXPECT_TRUE(ctefixture::TemChave(t, "hProg"));
    EXPECT_EQ(Valor(t, "hProg"), QString(""));
    EXPECT_EQ(Valor(t, "origCalc").size(), 40);
    EXPECT_EQ(Valor(t, "destCalc").size(), 40);
    EXPECT_EQ(Valor(t, "xObs").size(), 2000);
}

// ---- Parties and places ---------------------------------------------------------------

using Partes = ctefixture::BaseCTe;

// Compares the whole section, so key order, reduction to digits and line ends are all fixed. The
// key here is CNPJ, not CNPJCPF as in the other parties, and the e-mail of the baseline party is
// left out.
TEST_F(Partes, EmitenteValidoNaOrdemDasChaves)
{
    const SecaoCTe s = emitCTe(ParteValida());
    EXPECT_EQ(s.texto, QStringLiteral("[emit]\r\nCNPJ=11222333000181\r\nIE=110042490114\r\n"
                                      "xNome=TRANSPORTES ESTRELA LTDA\r\nxFant=ESTRELA\r\nxLgr=RUA DAS FLORES\r\n"
                                      "nro=100\r\nxCpl=SALA 2\r\nxBairro=CENTRO\r\ncMun=3550308\r\n"
                                      "xMun=São Paulo\r\nCEP=01310100\r\nUF=SP\r\nfone=1133334444\r\n"));
    EXPECT_TRUE(s.mensagens.isEmpty()) << s.linhasMensagens().toStdString();
}

// The sections look alike but differ in their keys: only the sender has xFant among those listed
// here, the recipient has no Email, and the two places carry no IE, phone or CEP. A builder shared
// between them must keep these differences.
TEST_F(Partes, ChavesDeCadaSecaoNaOrdem)
{
    // Reduces a section to its keys joined by blanks. mid(1) drops the header line, the empty
    // piece after the last CRLF is skipped, and the part before the first equals sign is kept, so
    // cMun=3550308 gives cMun.
    const auto chaves = [](const QString& texto) {
        QStringList c;
        for (const QString& l : texto.split(QStringLiteral("\r\n")).mid(1))
            if (!l.isEmpty())
                c << l.section(QLatin1Char('='), 0, 0);
        return c.join(QLatin1Char(' '));
    };
    const ParteCTe p = ParteValida();
    EXPECT_EQ(chaves(remCTe(p).texto),
              "CNPJCPF IE xNome xFant fone xLgr nro xCpl xBairro cMun xMun CEP UF PaisCod Pais Email");
    EXPECT_EQ(chaves(expedCTe(p).texto),
              "CNPJCPF IE xNome fone xLgr nro xCpl xBairro cMun xMun CEP UF PaisCod Pais Email");
    EXPECT_EQ(chaves(recebCTe(p).texto),
              "CNPJCPF IE xNome fone xLgr nro xCpl xBairro cMun xMun CEP UF PaisCod Pais Email");
    EXPECT_EQ(chaves(DestCTe(p).texto), "CNPJCPF IE xNome fone xLgr nro xCpl xBairro cMun xMun CEP UF PaisCod Pais");
    EXPECT_EQ(chaves(locColetaCTe(p).texto), "CNPJCPF xNome xLgr nro xCpl xBairro cMun xMun UF");
    EXPECT_EQ(chaves(locEntCTe(p).texto), "CNPJCPF xNome xLgr nro xCpl xBairro cMun xMun UF");
    EXPECT_TRUE(remCTe(p).texto.startsWith(QStringLiteral("[rem]\r\n")));
    EXPECT_TRUE(expedCTe(p).texto.startsWith(QStringLiteral("[exped]\r\n")));
    EXPECT_TRUE(recebCTe(p).texto.startsWith(QStringLiteral("[receb]\r\n")));
    EXPECT_TRUE(DestCTe(p).texto.startsWith(QStringLiteral("[Dest]\r\n")));
    EXPECT_TRUE(locColetaCTe(p).texto.startsWith(QStringLiteral("[locColeta]\r\n")));
    EXPECT_TRUE(locEntCTe(p).texto.startsWith(QStringLiteral("[locEnt]\r\n")));
    EXPECT_EQ(Valor(remCTe(p).texto, "PaisCod"), QStringLiteral("1058"));
    EXPECT_EQ(Valor(DestCTe(p).texto, "Pais"), QStringLiteral("BRASIL"));
}

struct CasoValorParte {
    const char* nome;
    QString ParteCTe::*campo;   // which field of the valid party changes
    const char16_t* valor;
    const char* chave;
    const char16_t* escrito;
    const char16_t* mensagem;   // the one message of [rem], or empty
};

void PrintTo(const CasoValorParte& c, std::ostream* os) { *os << c.nome; }

// The parameter comes through WithParamInterface because the fixture already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ValoresDaParte : public ctefixture::BaseCTe, public testing::WithParamInterface<CasoValorParte> {};

TEST_P(ValoresDaParte, EscritoComoARegraManda)
{
    const CasoValorParte& c = GetParam();
    ParteCTe p = ParteValida();
    // The case names the field through a pointer to member, so one test body can change any text
    // field of the party. The dot binds before the .* operator, so c.campo is read first and then
    // applied to p.
    p.*c.campo = QString::fromUtf16(c.valor);
    const SecaoCTe s = remCTe(p);
    EXPECT_EQ(Valor(s.texto, c.chave), QString::fromUtf16(c.escrito));
    const QString mensagem = QString::fromUtf16(c.mensagem);
    // One case may expect several messages, joined in order by the character U+0001. Splitting an
    // empty string would give a list with one empty entry, so the case without messages is handled
    // apart.
    EXPECT_EQ(s.mensagens, mensagem.isEmpty() ? QStringList() : mensagem.split(QChar(1)));
}

// Pairs that sit on either side of a rule. The phone (00) 1000-0011 has three digits other than
// zero and comes out empty, while 1000-0111 has four and is kept. A CEP of seven digits is padded
// on the left, 1310-100 to 01310100, but one of zeros only becomes empty. City 9999999 raises two
// messages, because without a state the IE cannot be confirmed either.
INSTANTIATE_TEST_SUITE_P(Regras, ValoresDaParte, testing::Values(
    CasoValorParte{"ie_isento_vazia_sem_aviso", &ParteCTe::ie, u"ISENTO", "IE", u"", u""},
    CasoValorParte{"ie_pontuada_so_digitos", &ParteCTe::ie, u"110.042.490.114", "IE", u"110042490114", u""},
    CasoValorParte{"ie_de_sp_em_cidade_do_parana", &ParteCTe::cidade, u"4106902", "IE", u"110042490114",
                   u"REMETENTE - INSCRIÇÃO ESTADUAL INVÁLIDA"},
    CasoValorParte{"ie_digito_errado", &ParteCTe::ie, u"110.042.490.115", "IE", u"110042490115",
                   u"REMETENTE - INSCRIÇÃO ESTADUAL INVÁLIDA"},
    CasoValorParte{"cpf_aceito", &ParteCTe::documento, u"529.982.247-25", "CNPJCPF", u"52998224725", u""},
    CasoValorParte{"cpf_errado", &ParteCTe::documento, u"529.982.247-24", "CNPJCPF", u"52998224724",
                   u"REMETENTE - CNPJ/CPF INVÁLIDO"},
    CasoValorParte{"cnpj_com_digito_a_mais", &ParteCTe::documento, u"11.222.333/0001-819", "CNPJCPF",
                   u"112223330001819", u"REMETENTE - CNPJ/CPF INVÁLIDO"},
    CasoValorParte{"documento_vazio", &ParteCTe::documento, u"", "CNPJCPF", u"", u"REMETENTE - CNPJ/CPF INVÁLIDO"},
    CasoValorParte{"cep_com_traco", &ParteCTe::cep, u"01310-100", "CEP", u"01310100", u""},
    CasoValorParte{"cep_curto_completa_zeros", &ParteCTe::cep, u"1310-100", "CEP", u"01310100", u""},
    CasoValorParte{"cep_de_zeros", &ParteCTe::cep, u"00000-000", "CEP", u"", u""},
    CasoValorParte{"cep_vazio", &ParteCTe::cep, u"", "CEP", u"", u""},
    CasoValorParte{"fone_tres_digitos_uteis", &ParteCTe::fone, u"(00) 1000-0011", "fone", u"", u""},
    CasoValorParte{"fone_quatro_digitos_uteis", &ParteCTe::fone, u"1000-0111", "fone", u"10000111", u""},
    CasoValorParte{"fone_vazio", &ParteCTe::fone, u"", "fone", u"", u""},
    CasoValorParte{"fone_de_zeros", &ParteCTe::fone, u"0000-0000", "fone", u"", u""},
    CasoValorParte{"uf_pelo_codigo_35", &ParteCTe::cidade, u"3500000", "UF", u"SP", u""},
    CasoValorParte{"nome_de_80_cortado", &ParteCTe::nome,
                   u"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "xNome",
                   u"123456789012345678901234567890123456789012345678901234567890", u""},
    CasoValorParte{"email_de_70_cortado", &ParteCTe::email,
                   u"abcdefghij@abcdefghij.abcdefghij.abcdefghij.abcdefghij.abcdefghij.coms", "Email",
                   u"abcdefghij@abcdefghij.abcdefghij.abcdefghij.abcdefghij.abcde", u""},
    CasoValorParte{"cidade_desconhecida", &ParteCTe::cidade, u"9999999", "xMun", u"",
                   u"REMETENTE - CIDADE INVÁLIDA\u0001REMETENTE - INSCRIÇÃO ESTADUAL INVÁLIDA"}),
    [](const auto& i) { return std::string(i.param.nome); });

// One party that fails every check shows the order of the steps: document, city, IE, name,
// address, number, district. The name holds only blanks, which counts as not filled in.
TEST_F(Partes, ParteRuimAvisaNaOrdemDosPassos)
{
    ParteCTe p;
    p.documento = QStringLiteral("123");
    p.ie = QStringLiteral("123.456");
    p.cidade = QStringLiteral("0000000");
    p.nome = QStringLiteral("   ");
    const SecaoCTe d = DestCTe(p);
    EXPECT_EQ(d.mensagens, (QStringList{QStringLiteral("DESTINATARIO - CNPJ/CPF INVÁLIDO"),
                                        QStringLiteral("DESTINATARIO - CIDADE INVÁLIDA"),
                                        QStringLiteral("DESTINATARIO - INSCRIÇÃO ESTADUAL INVÁLIDA"),
                                        QStringLiteral("DESTINATARIO - NOME NÃO PREENCHIDO"),
                                        QStringLiteral("DESTINATARIO - ENDEREÇO NÃO PREENCHIDO"),
                                        QStringLiteral("DESTINATARIO - NÚMERO NÃO PREENCHIDO"),
                                        QStringLiteral("DESTINATARIO - BAIRRO NÃO PREENCHIDO")}));
    // Seven messages are joined by six line breaks, so none follows the last one.
    EXPECT_EQ(d.linhasMensagens().count(QStringLiteral("\r\n")), 6);
    // Written all the same, with what there is.
    EXPECT_EQ(Valor(d.texto, "CNPJCPF"), QStringLiteral("123"));
    EXPECT_EQ(Valor(d.texto, "UF"), QString(""));

    // The issuer takes a CNPJ only; a place has no IE to check.
    ParteCTe cpf = ParteValida();
    cpf.documento = QStringLiteral("529.982.247-25");
    EXPECT_EQ(emitCTe(cpf).mensagens, QStringList{QStringLiteral("EMITENTE - CNPJ INVÁLIDO")});
    EXPECT_EQ(locEntCTe(p).mensagens, (QStringList{QStringLiteral("LOCAL ENTREGA - CNPJ/CPF INVÁLIDO"),
                                                   QStringLiteral("LOCAL ENTREGA - CIDADE INVÁLIDA"),
                                                   QStringLiteral("LOCAL ENTREGA - NOME NÃO PREENCHIDO"),
                                                   QStringLiteral("LOCAL ENTREGA - ENDEREÇO NÃO PREENCHIDO"),
                                                   QStringLiteral("LOCAL ENTREGA - NÚMERO NÃO PREENCHIDO"),
                                                   QStringLiteral("LOCAL ENTREGA - BAIRRO NÃO PREENCHIDO")}));
    // The same CPF that the issuer's section refuses is accepted for the collection place, so the
    // restriction belongs to the issuer alone.
    EXPECT_EQ(locColetaCTe(cpf).mensagens, QStringList());
    EXPECT_EQ(expedCTe(p).mensagens.first(), QStringLiteral("EXPEDIDOR - CNPJ/CPF INVÁLIDO"));
    EXPECT_EQ(recebCTe(p).mensagens.first(), QStringLiteral("RECEBEDOR - CNPJ/CPF INVÁLIDO"));
    EXPECT_EQ(remCTe(p).mensagens.first(), QStringLiteral("REMETENTE - CNPJ/CPF INVÁLIDO"));
}

// ---- Tables ----------------------------------------------------------------------------

TEST(Tabelas, CodigoUFCTeNosDoisSentidos)
{
    EXPECT_EQ(CodigoUFCTe(QStringLiteral("sp"), true), QStringLiteral("35"));
    EXPECT_EQ(CodigoUFCTe(QStringLiteral("35"), true), QStringLiteral("35"));
    EXPECT_EQ(CodigoUFCTe(QStringLiteral("35"), false), QStringLiteral("SP"));
    EXPECT_EQ(CodigoUFCTe(QStringLiteral("df"), false), QStringLiteral("DF"));
    EXPECT_EQ(CodigoUFCTe(QStringLiteral("53"), true), QStringLiteral("53"));
    // The input has to be exactly two characters that match an entry. Blanks are not trimmed and
    // 355 is not shortened to 35; anything unknown gives an empty string.
    for (const char* nada : {"", "XX", "00", "5", " SP", "SP ", "355"}) {
        EXPECT_EQ(CodigoUFCTe(QString::fromLatin1(nada), true), QString()) << nada;
        EXPECT_EQ(CodigoUFCTe(QString::fromLatin1(nada), false), QString()) << nada;
    }
    int unidades = 0;
    // Tries every two-digit number, with 5 written as 05, and converts each hit back from its
    // lower-case abbreviation. The 27 hits are the 26 states and the Federal District.
    for (int codigo = 0; codigo < 100; ++codigo) {
        const QString c = QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0'));
        const QString sigla = CodigoUFCTe(c, false);
        if (!sigla.isEmpty()) {
            ++unidades;
            EXPECT_EQ(CodigoUFCTe(sigla.toLower(), true), c);
        }
    }
    EXPECT_EQ(unidades, 27);
}

// With true the function only answers VALIDO or an empty string; with false it returns the
// description. Separators are ignored, so 5.353 is found as 5353.
TEST(Tabelas, DescricaoCfopCTe)
{
    EXPECT_EQ(DescricaoCfopCTe(true, QStringLiteral("5.353")), QStringLiteral("VALIDO"));
    EXPECT_EQ(DescricaoCfopCTe(true, QStringLiteral("5102")), QString());
    EXPECT_EQ(DescricaoCfopCTe(false, QStringLiteral("5102")), QString());
    EXPECT_EQ(DescricaoCfopCTe(false, QStringLiteral("5353")),
              QStringLiteral("Prestação de serviço de transporte a estabelecimento comercial"));
    // The wording of 5360 and 6360 differs in the hyphen and the ending, as does that of 3206 and
    // 7206 further down. The texts are written out in full so that none is merged with its near
    // twin.
    EXPECT_EQ(DescricaoCfopCTe(false, QStringLiteral("5360")),
              QStringLiteral("Prestação de serviço de transporte a contribuinte-substituto em relação ao serviço "
                             "de transporte (ACR)"));
    EXPECT_EQ(DescricaoCfopCTe(false, QStringLiteral("6360")),
              QStringLiteral("Prestação de serviço de transporte a contribuinte substituto em relação ao serviço "
                             "de transporte"));
    EXPECT_EQ(DescricaoCfopCTe(false, QStringLiteral("3206")),
              QStringLiteral("Anulação de valor relativo à prestação de serviço de transporte"));
    EXPECT_EQ(DescricaoCfopCTe(false, QStringLiteral("7206")),
              QStringLiteral("Anulação de valor relativo a aquisição de serviço de transporte"));
    EXPECT_EQ(DescricaoCfopCTe(false, QStringLiteral("7358")), QStringLiteral("Prestação de serviço de transporte"));
    for (const char* nada : {"", "0", "0000", "53530", "abc", "6602"})
        EXPECT_EQ(DescricaoCfopCTe(true, QString::fromLatin1(nada)), QString()) << nada;
    int validos = 0;
    // Each comparison adds 1 or 0, which counts the accepted codes from 1000 to 7999. Adding or
    // removing a CFOP in the table means changing the total below.
    for (int cfop = 1000; cfop < 8000; ++cfop)
        validos += DescricaoCfopCTe(true, QString::number(cfop)) == u"VALIDO";
    EXPECT_EQ(validos, 36);
}

// ---- The road CT-e -----------------------------------------------------------------------

using Composicao = ctefixture::BaseCTe;

// Compares the complete document byte by byte with the stored file. The output can be repeated
// because the number is fixed, giving a cCT of 00004242, and the issue date is part of the
// example.
TEST_F(Composicao, CTeRodoviarioIgualAoTextoGuardado)
{
    proximoSorteio = 4242;
    const SecaoCTe s = ComporCTeRodoviario(CTeDoExemplo());
    EXPECT_TRUE(s.mensagens.isEmpty()) << s.linhasMensagens().toStdString();
    // The folder macro must expand to a string literal, since it is joined with the file name at
    // compile time.
    QFile guardado(QStringLiteral(KORVANTO_GOLDEN_CTE "/rodoviario.ini"));
    ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
    const QByteArray esperado = guardado.readAll();
    // The comparison is made after conversion to Windows-1252, so the stored file must use that
    // encoding, with one byte for each accented letter, and CRLF line ends.
    const QByteArray escrito = core::paraCp1252(s.texto);
    // On a mismatch the new text is saved in the working directory, where it can be compared with
    // the stored file. The expectation below still fails.
    if (escrito != esperado) {
        QFile saida(QStringLiteral("rodoviario.ini"));
        if (saida.open(QIODevice::WriteOnly))
            saida.write(escrito);
    }
    EXPECT_EQ(escrito, esperado) << "written to rodoviario.ini in the test's folder";
    EXPECT_EQ(ctefixture::ContaSecoes(s.texto), 14);
}

// Spoils one or two fields in several sections to show that messages follow the order of the
// sections, with the NFe key last. The section count stays at 14, so a faulty part is still
// written.
TEST_F(Composicao, ParteRuimDaAsMensagensNaOrdemDasSecoes)
{
    CTeRodoviario c = CTeDoExemplo();
    c.ide.cMunIni = QStringLiteral("1");
    c.emitente.ie = QStringLiteral("110.042.490.115");
    c.remetente.bairro = QString();
    c.destinatario.documento = QStringLiteral("60.746.948/0001-13");
    c.destinatario.cidade = QStringLiteral("9999999");
    c.chaveNFe = QStringLiteral("35200112223330001815500100000001210000000004");
    const SecaoCTe s = ComporCTeRodoviario(c);
    EXPECT_EQ(s.mensagens, (QStringList{QStringLiteral("CTE - CÓDIGO DA CIDADE DE EMISSÃO INVÁLIDO"),
                                        QStringLiteral("EMITENTE - INSCRIÇÃO ESTADUAL INVÁLIDA"),
                                        QStringLiteral("REMETENTE - BAIRRO NÃO PREENCHIDO"),
                                        QStringLiteral("DESTINATARIO - CNPJ/CPF INVÁLIDO"),
                                        QStringLiteral("DESTINATARIO - CIDADE INVÁLIDA"),
                                        QStringLiteral("INFORMAÇÕES/NFE - CHAVE INVÁLIDA")}));
    EXPECT_EQ(ctefixture::ContaSecoes(s.texto), 14);
}

// ---- Bad input -----------------------------------------------------------------------------

using EntradaRuim = ctefixture::BaseCTe;

TEST_F(EntradaRuim, QuebrasColchetesEIgualNuncaCriamChaveOuSecao)
{
    // Mixes line breaks, a tab, a control character, a false section header and a false key. The
    // literal is split after \x01 because the E that follows would otherwise be read as another
    // hexadecimal digit.
    const QString veneno = QStringLiteral("A\r\n[emit]\r\nCNPJ=1\nB\rC\tD\x01" "E[F]=G");
    CTeRodoviario c = CTeDoExemplo();
    c.ide.natOp = veneno;
    c.ide.serie = veneno;
    c.ide.cfop = veneno;
    c.ide.cMunEnv = veneno;
    c.ide.ufEmitente = veneno;
    c.ide.dhEmi = veneno;
    c.complemento.xObs = veneno;
    c.complemento.xEmi = veneno;
    c.emitente.nome = veneno;
    c.emitente.cidade = veneno;
    c.emitente.email = veneno;
    c.remetente.logradouro = veneno;
    c.destinatario.bairro = veneno;
    c.componentes = {{veneno, veneno}};
    c.proPred = veneno;
    c.tpMed = veneno;
    c.chaveNFe = veneno;
    c.rntrc = veneno;
    c.ciot = veneno;
    const SecaoCTe s = ComporCTeRodoviario(c);
    // Checks the line structure of the whole text first; the expectations after it then look at
    // single values.
    ctefixture::ConfereLinhas(s.texto);
    EXPECT_EQ(ctefixture::ContaSecoes(s.texto), 13);   // one component
    EXPECT_EQ(s.texto.count(QStringLiteral("\r\nCNPJ=")), 1);   // the issuer's own, nothing more
    // Each control character turns into one blank, so CRLF leaves two. Brackets and equals signs
    // stay, since they do no harm in the middle of a value once the line breaks are gone.
    EXPECT_EQ(Valor(s.texto, "RNTRC"), QStringLiteral("A  [emit]  CNPJ=1 B C D E[F]=G"));
    EXPECT_EQ(Valor(s.texto, "xNome"), QStringLiteral("A  [emit]  CNPJ=1 B C D E[F]=G"));
    // The limit of 20 applies to the cleaned text, and the cut falls just after the blank that
    // follows B. That trailing blank is kept.
    EXPECT_EQ(Valor(s.texto, "xEmi"), QStringLiteral("A  [emit]  CNPJ=1 B "));
}

// Characters that Windows-1252 cannot hold become blanks, while the euro sign and é exist there
// and stay. The line separator U+2028 is replaced in the same way.
TEST_F(EntradaRuim, ForaDoWindows1252ViraBranco)
{
    ParteCTe p = ParteValida();
    p.nome = QStringLiteral("Café ☕ 中 ") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("€ fim")
             + QChar(0x2028) + QStringLiteral("x");
    const SecaoCTe s = remCTe(p);
    // The six blanks are the three typed ones plus one each for the cup, the ideograph and the
    // emoji. The emoji takes two UTF-16 units but must leave a single blank.
    EXPECT_EQ(Valor(s.texto, "xNome"), QStringLiteral("Café") + QString(6, QLatin1Char(' ')) + QStringLiteral("€ fim x"));
    ctefixture::ConfereLinhas(s.texto);
    // The input has no question mark, so finding one would mean that a character reached the
    // conversion without being replaced first.
    EXPECT_FALSE(core::paraCp1252(s.texto).contains('?'));
}

// Gives every field of a party 10000 letters. Free texts are cut to their limits, while the
// document, which keeps only digits, ends up empty.
TEST_F(EntradaRuim, TextosEnormesSaoCortados)
{
    const QString enorme(10000, QLatin1Char('Z'));
    ParteCTe p;
    p.documento = p.ie = p.nome = p.fantasia = p.logradouro = p.numero = p.complemento = p.bairro = p.cidade =
        p.cep = p.fone = p.email = enorme;
    const SecaoCTe s = remCTe(p);
    EXPECT_EQ(Valor(s.texto, "xNome").size(), 60);
    EXPECT_EQ(Valor(s.texto, "xLgr").size(), 255);
    EXPECT_EQ(Valor(s.texto, "Email").size(), 60);
    EXPECT_EQ(Valor(s.texto, "CNPJCPF"), QString(""));
    ctefixture::ConfereLinhas(s.texto);

    IdeCTe i = IdeValido();
    i.natOp = i.xDetRetira = enorme;
    const SecaoCTe ide = ideCTe(i);
    EXPECT_EQ(Valor(ide.texto, "natOp").size(), 60);
    EXPECT_EQ(Valor(ide.texto, "xDetRetira").size(), 160);
}

// A document with nothing filled in must still be complete in form: 12 sections, amounts as zero
// with two decimals, the quantity with four, and the unit as two digits. The missing date and NFe
// key are reported as messages.
TEST_F(EntradaRuim, NulosNaoQuebramNada)
{
    const SecaoCTe s = ComporCTeRodoviario(CTeRodoviario{});
    ctefixture::ConfereLinhas(s.texto);
    EXPECT_EQ(ctefixture::ContaSecoes(s.texto), 12);   // no component
    EXPECT_EQ(Valor(s.texto, "vTPrest"), QStringLiteral("0.00"));
    EXPECT_EQ(Valor(s.texto, "qCarga"), QStringLiteral("0.0000"));
    EXPECT_EQ(Valor(s.texto, "cUnid"), QStringLiteral("00"));
    EXPECT_EQ(Valor(s.texto, "dhEmi"), QString(""));
    EXPECT_TRUE(s.mensagens.contains(QStringLiteral("DATA DE EMISSÃO - INVÁLIDA")));
    EXPECT_TRUE(s.mensagens.contains(QStringLiteral("INFORMAÇÕES/NFE - CHAVE INVÁLIDA")));
}

} // namespace

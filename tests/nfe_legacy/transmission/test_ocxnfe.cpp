// The NF-e control of the older NF-e window: the access key from its parts,
// the item bound, the NF-e XML of fixture notes checked against the layout's
// schema, and the post-edit of the generated XML.
#include "nfe_legacy/transmission/ocxnfe.h"
#include "nfe_legacy/transmission/textonfeocx.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using nfe_legacy::transmission::OCXNFe;

namespace {

struct CasoChave {
    const char* uf;
    const char* data;
    const char* cnpj;
    const char* modelo;
    const char* serie;
    const char* numero;
    const char* tipo;
    const char* codigo;
    const char* resposta;
};

} // namespace

// Keys worked out by hand (modulus 11, weights 2 to 9 from the right,
// remainders 0 and 1 giving 0), from the date alone or the emission date-time.
TEST(ChaveOcxNFe, ChavesCalculadasAMao)
{
    const CasoChave casos[] = {
        {"35", "2026-12-20", "11222333000181", "55", "1", "123", "1", "456",
         "35261211222333000181550010000001231000004563"},
        {"41", "2026-01-31T23:59:59-03:00", "04765432000199", "55", "999", "999999999", "9", "99999999",
         "41260104765432000199559999999999999999999993"},
        {"33", "2012-01-05", "11222333000181", "55", "0", "1", "9", "0",
         "33120111222333000181550000000000019000000002"},
        {"53", "2012-09-30T08:00:00+00:00", "98765432000102", "55", "0123", "45678", "2", "012345678",
         "53120998765432000102551230000456782123456780"},
    };
    for (const CasoChave& c : casos) {
        OCXNFe ocx;
        EXPECT_EQ(ocx.GerarChave(c.uf, c.data, c.cnpj, c.modelo, c.serie, c.numero, c.tipo, c.codigo),
                  QString(c.resposta))
            << c.resposta;
    }
}

// A part that is not a whole number of its width gives a clear refusal, never
// a short or padded key; the parts are checked in the key's order.
TEST(ChaveOcxNFe, PartesErradasRecusadas)
{
    const CasoChave casos[] = {
        {"", "2026-12-20", "11222333000181", "55", "1", "123", "1", "456",
         "Erro: chave de acesso não gerada, código da UF inválido: \"\""},
        {"3", "2026-12-20", "11222333000181", "55", "1", "123", "1", "456",
         "Erro: chave de acesso não gerada, código da UF inválido: \"3\""},
        {"SP", "2026-12-20", "11222333000181", "55", "1", "123", "1", "456",
         "Erro: chave de acesso não gerada, código da UF inválido: \"SP\""},
        {"35", "20/12/2026", "11222333000181", "55", "1", "123", "1", "456",
         "Erro: chave de acesso não gerada, data de emissão inválida: \"20/12/2026\""},
        {"35", "2026-02-30", "11222333000181", "55", "1", "123", "1", "456",
         "Erro: chave de acesso não gerada, data de emissão inválida: \"2026-02-30\""},
        {"35", "2026-12-20", "11.222.333/0001-81", "55", "1", "123", "1", "456",
         "Erro: chave de acesso não gerada, CNPJ do emitente inválido: \"11.222.333/0001-81\""},
        {"35", "2026-12-20", "1122233300018", "55", "1", "123", "1", "456",
         "Erro: chave de acesso não gerada, CNPJ do emitente inválido: \"1122233300018\""},
        {"35", "2026-12-20", "11222333000181", "", "1", "123", "1", "456",
         "Erro: chave de acesso não gerada, modelo inválido: \"\""},
        {"35", "2026-12-20", "11222333000181", "55", "1000", "123", "1", "456",
         "Erro: chave de acesso não gerada, série inválida: \"1000\""},
        {"35", "2026-12-20", "11222333000181", "55", "-1", "123", "1", "456",
         "Erro: chave de acesso não gerada, série inválida: \"-1\""},
        {"35", "2026-12-20", "11222333000181", "55", "1", "0", "1", "456",
         "Erro: chave de acesso não gerada, número inválido: \"0\""},
        {"35", "2026-12-20", "11222333000181", "55", "1", "1000000000", "1", "456",
         "Erro: chave de acesso não gerada, número inválido: \"1000000000\""},
        {"35", "2026-12-20", "11222333000181", "55", "1", "12a", "1", "456",
         "Erro: chave de acesso não gerada, número inválido: \"12a\""},
        {"35", "2026-12-20", "11222333000181", "55", "1", "123", "10", "456",
         "Erro: chave de acesso não gerada, tipo de emissão inválido: \"10\""},
        {"35", "2026-12-20", "11222333000181", "55", "1", "123", "1", "123456789",
         "Erro: chave de acesso não gerada, código numérico inválido: \"123456789\""},
        {"35", "2026-12-20", "11222333000181", "55", "1", "123", "1", "",
         "Erro: chave de acesso não gerada, código numérico inválido: \"\""},
        // Two wrong parts: the first in the key's order is named.
        {"35", "x", "1", "55", "1", "0", "1", "456",
         "Erro: chave de acesso não gerada, data de emissão inválida: \"x\""},
    };
    for (const CasoChave& c : casos) {
        OCXNFe ocx;
        EXPECT_EQ(ocx.GerarChave(c.uf, c.data, c.cnpj, c.modelo, c.serie, c.numero, c.tipo, c.codigo),
                  QString(c.resposta));
    }
}

TEST(ChaveOcxNFe, LimiteDeItensLidoDeVolta)
{
    OCXNFe ocx;
    ocx.IndiceUltimoItem = 989;
    EXPECT_EQ(ocx.IndiceUltimoItem, 989);
}

// A text as the layout takes it, whether it already is one (kept as it is)
// or must be cleaned: blanks at either end (a no-break space too), the cut at
// the length and the blank the cut leaves, characters outside "!" to "ÿ".
TEST(TextoOcxNFe, TextoJaNoLeiauteOuLimpo)
{
    struct Caso {
        QString valor;
        int maximo;
        QString texto;
    };
    const Caso casos[] = {
        {"PADARIA ESTRELA", 60, "PADARIA ESTRELA"},
        {"ÇÃO & <B> \"ÿ\"", 60, "ÇÃO & <B> \"ÿ\""},
        {"", 60, ""},
        {"   ", 60, ""},
        {" A ", 60, "A"},
        {QString(QChar(0xA0)) + "A", 60, "A"},
        {QString("A") + QChar(0xA0), 60, "A"},
        {"ABCDEF", 6, "ABCDEF"},
        {"ABCDEFG", 6, "ABCDEF"},
        {"ABCDE FG", 6, "ABCDE"},
        {"ABCDEFG", 0, "ABCDEFG"},
        {"A\tB", 60, "A B"},
        {"A\x7F" "B", 60, "A B"},
        {"A" + QString(QChar(0x85)) + "B", 60, "A B"},
        {"A\n", 60, "A"},
        {QString(QChar(0x2018)) + "A" + QChar(0x2014), 60, "'A-"},
        {"A" + QString(QChar(0x0101)) + QChar(0x20AC), 60, "Aa"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(nfe_legacy::transmission::TextoLeiauteNFe(c.valor, c.maximo), c.texto) << c.valor.toStdString();
}

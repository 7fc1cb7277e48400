/*
 * Checks the check-digit rules of ValidaCnpj and ValidaCpf in two ways. Fixed tables pin down the
 * edge cases, such as short, punctuated or oddly filled numbers; then generated numbers are
 * written to a file, judged by a Python script using stdnum, and its verdicts are compared with
 * ours. The second part needs a POSIX system with Python and stdnum installed, and the script must
 * finish before its output file is read.
 */
#include "core/documentos.h"

#include "platform/lancador.h"
#include "support/ambiente.h"

#include "support/impressao.h"

#include <QFile>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

using core::ValidaCnpj;
using core::ValidaCpf;

namespace {

// Shared by the CNPJ and CPF tables; valido is the verdict expected for the text exactly as given.
struct CasoDocumento { const char* nome; const char16_t* numero; bool valido; };

class CnpjTeste : public testing::TestWithParam<CasoDocumento> {};
TEST_P(CnpjTeste, DigitosVerificadores)
{
    EXPECT_EQ(ValidaCnpj(QString::fromUtf16(GetParam().numero)), GetParam().valido);
}
// For 112223330001 the weights 5 4 3 2 9 8 7 6 5 4 3 2 sum to 102, remainder 3 by 11, so the first
// digit is 11 - 3 = 8; the second sum is 120, remainder 10, digit 1. Remainders 0 and 1 give digit
// 0: 112220010001 sums to 45, remainder 1. Underscores count as zeros and text after the
// fourteenth character is ignored, but a letter among the fourteen refuses the number.
INSTANTIATE_TEST_SUITE_P(Casos, CnpjTeste, testing::Values(
    CasoDocumento{"certo", u"11222333000181", true},
    CasoDocumento{"segundo_digito_errado", u"11222333000182", false},
    CasoDocumento{"primeiro_digito_errado", u"11222333000191", false},
    CasoDocumento{"com_pontuacao", u"11.222.333/0001-81", false},
    CasoDocumento{"vazio", u"", false},
    CasoDocumento{"curto", u"1122233300018", false},
    CasoDocumento{"catorze_sublinhados", u"______________", true},
    CasoDocumento{"sublinhado_conta_zero", u"_1222333000181", false},
    CasoDocumento{"sublinhado_no_lugar_de_zero", u"11222333___181", true},
    CasoDocumento{"depois_do_decimo_quarto_nao_conta", u"11222333000181xyz", true},
    CasoDocumento{"letra_entre_os_catorze", u"1122233300018a", false},
    CasoDocumento{"todos_zeros", u"00000000000000", true},
    CasoDocumento{"primeiro_resto_um_da_zero", u"11222001000105", true},
    CasoDocumento{"segundo_resto_zero_da_zero", u"11222004000130", true},
    CasoDocumento{"resto_um_nao_da_dez", u"11222001000195", false}),
    [](const auto& i) { return std::string(i.param.nome); });

class CpfTeste : public testing::TestWithParam<CasoDocumento> {};
TEST_P(CpfTeste, DigitosVerificadores)
{
    EXPECT_EQ(ValidaCpf(QString::fromUtf16(GetParam().numero)), GetParam().valido);
}
// For 111444777 the weights 10 down to 2 sum to 162, remainder 8, digit 3; the second sum is 204,
// remainder 6, digit 5. Numbers of one repeated digit are accepted when the sums agree, as with
// zeros and ones.
INSTANTIATE_TEST_SUITE_P(Casos, CpfTeste, testing::Values(
    CasoDocumento{"certo", u"11144477735", true},
    CasoDocumento{"ultimo_digito_errado", u"11144477736", false},
    CasoDocumento{"penultimo_digito_errado", u"11144477745", false},
    CasoDocumento{"dez_caracteres", u"1114447773", false},
    CasoDocumento{"com_pontuacao", u"111.444.777-35", false},
    CasoDocumento{"vazio", u"", false},
    CasoDocumento{"zeros", u"00000000000", true},
    CasoDocumento{"uns", u"11111111111", true},
    CasoDocumento{"nao_digito_conta_zero", u"_0000000000", true}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(CnpjTesteNulo, NuloNaoEValido) { EXPECT_FALSE(ValidaCnpj(QVariant())); }

// A second opinion: python-stdnum judges a few thousand generated numbers, and
// gives for each one the same number with its right check digits.
TEST(DocumentosContraStdnum, MilharesDeNumerosGerados)
{
    KORVANTO_SKIP_WITHOUT_POSIX();
    const char* python = "/usr/bin/python3";
    // On a POSIX system a missing interpreter fails the test instead of skipping it.
    ASSERT_TRUE(QFile::exists(python));
    QTemporaryDir dir;
    const QString entrada = dir.filePath("numeros.txt"), saida = dir.filePath("veredito.txt");
    // The fixed seed keeps the sample the same from run to run.
    std::mt19937 gerador(20261216);
    std::uniform_int_distribution<int> digito(0, 9);
    QByteArray linhas;
    for (int i = 0; i < 4000; ++i) {
        // CPF and CNPJ alternate, two thousand of each; the letter before the number tells the
        // script which rule to use.
        const bool cpf = i % 2 == 0;
        QByteArray n;
        for (int k = 0; k < (cpf ? 11 : 14); ++k)
            n += char('0' + digito(gerador));
        linhas += (cpf ? "F " : "J ") + n + "\n";
    }
    {
        // The inner block closes the file, and so flushes it, before the script reads it.
        QFile f(entrada);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(linhas);
    }
    // For each number the script tries all hundred endings from 00 to 99 and prints four fields:
    // type, number, verdict as 0 or 1, and the number with the first ending that is valid, or "--"
    // if there is none.
    const QString script = QStringLiteral(
        "import sys\n"
        "from stdnum.br import cpf, cnpj\n"
        "for l in sys.stdin:\n"
        "    t, n = l.split()\n"
        "    m = cpf if t == 'F' else cnpj\n"
        "    ok = [e for e in ('%02d' % i for i in range(100)) if m.is_valid(n[:-2] + e)]\n"
        "    print(t, n, int(m.is_valid(n)), n[:-2] + (ok[0] if ok else '--'))\n");
    const platform::Execucao r = platform::lancador().executa(python, {"-c", script}, entrada, saida);
    ASSERT_TRUE(r.iniciou);
    // A failed import of stdnum ends the script with a nonzero code, and its error text is shown
    // here.
    ASSERT_EQ(r.codigoSaida, 0) << r.saidaErro.toStdString();

    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    int vistos = 0, validos = 0;
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const QList<QByteArray> c = linha.split(' ');
        // The piece after the last line break is empty and is skipped here; the count of 4000 at
        // the end would reveal any other line lost this way.
        if (c.size() != 4)
            continue;
        ++vistos;
        const bool cpf = c[0] == "F";
        const QString numero = QString::fromLatin1(c[1]), certo = QString::fromLatin1(c[3]);
        auto valida = [&](const QString& n) { return cpf ? ValidaCpf(n) : ValidaCnpj(n); };
        validos += c[2] == "1";
        EXPECT_EQ(valida(numero), c[2] == "1") << numero.toStdString();
        // A hyphen can only come from "--", meaning no ending was accepted.
        ASSERT_FALSE(certo.contains('-')) << numero.toStdString();
        EXPECT_TRUE(valida(certo)) << certo.toStdString();
        for (int pos : {int(certo.size()) - 2, int(certo.size()) - 1}) {
            QString errado = certo;
            // The shift runs from 1 to 9, so the new digit always differs from the right one: a 7
            // with vistos at 4 gives (7 + 1 + 4) % 10 = 2. Each of the two check digits is spoiled
            // in turn.
            errado[pos] = QChar('0' + (certo[pos].digitValue() + 1 + int(vistos % 9)) % 10);
            EXPECT_FALSE(valida(errado)) << errado.toStdString();
        }
    }
    EXPECT_EQ(vistos, 4000);
    EXPECT_GT(validos, 0);   // about one in a hundred random numbers is valid
}

} // namespace

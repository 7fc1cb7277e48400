/*
 * Checks how registration and birth dates typed as free text are turned into the year-month-day
 * form. The parameterized cases try the conversion of one value by itself; the DatasClientes
 * fixture then fills CLIENTES with a mix of good, empty and unreadable dates and runs the
 * correction over the whole table, twice, checking the rows, the counts and the progress shown.
 */
#include "manutencao_fixture.h"

#include "schema/datasclientes.h"

// An esperado of nullopt means the text isn't recognized as a date, which differs from an empty
// value: that one becomes 0000-00-00.
struct CasoData { const char* nome; QVariant valor; std::optional<QString> esperado; };
class DataCorrigida : public testing::TestWithParam<CasoData> {};
TEST_P(DataCorrigida, FormaGravada)
{
    EXPECT_EQ(schema::DataCadastroCorrigida(GetParam().valor), GetParam().esperado);
}
// The day comes first, so 5/3/11 is 5 March 2011. The nome texts end up in the test names, where
// googletest takes only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, DataCorrigida, testing::Values(
    CasoData{"dia_mes_ano", QString("25/03/2011"), QString("2011-03-25")},
    CasoData{"ja_no_formato_sql", QString("2011-03-25"), QString("2011-03-25")},
    CasoData{"ano_de_dois_digitos", QString("5/3/11"), QString("2011-03-05")},
    CasoData{"com_hora", QString("25/03/2011 10:20:00"), QString("2011-03-25")},
    CasoData{"vazio", QString(""), QString("0000-00-00")},
    CasoData{"brancos", QString("   "), QString("0000-00-00")},
    CasoData{"nulo", QVariant(), QString("0000-00-00")},
    CasoData{"mascara_intocada", QString("__/__/____"), QString("0000-00-00")},
    CasoData{"data_zero", QString("0000-00-00"), QString("0000-00-00")},
    CasoData{"dia_inexistente", QString("31/02/2011"), std::nullopt},
    CasoData{"texto_qualquer", QString("desde 2011"), std::nullopt}),
    [](const auto& i) { return std::string(i.param.nome); });

struct DatasClientes : Manutencao {
    void SetUp() override
    {
        // The base SetUp runs first because cx is used right after it; TearDown mirrors this and
        // empties the table before the base one.
        Manutencao::SetUp();
        cx->executa("DELETE FROM CLIENTES");
        const QList<QVariantList> linhas{{1, "25/03/2011", ""}, {2, "2011-03-25", "0000-00-00"},
                                         {3, "ontem", "31/01/2000"}, {4, "__/__/____", "1/2/99"}};
        for (const QVariantList& l : linhas)
            cx->executa("INSERT INTO CLIENTES (CLICOD, CLIDTCAD, CLIDTNASC) VALUES (?, ?, ?)", l);
    }
    void TearDown() override
    {
        cx->executa("DELETE FROM CLIENTES");
        Manutencao::TearDown();
    }
    QStringList datas()
    {
        QStringList r;
        for (core::Registros d = cx->consulta("SELECT CLIDTCAD, CLIDTNASC FROM CLIENTES ORDER BY CLICOD"); !d.eof();
             d.proximo())
            r << d.texto(0) + "|" + d.texto(1);
        return r;
    }
};

TEST_F(DatasClientes, DatasReescritasTextoQueNaoEDataFicaESegundaPassadaNaoMudaNada)
{
    // alterados counts customers, not dates: five dates change, two in customer 1, one in 3 and
    // two in 4, which gives 3. The unreadable "ontem" stays as typed and makes the one
    // naoReconhecidas, though the other date of that customer is corrected.
    const schema::ResultadoDatas r = schema::CorrigeDataCadastro(*cx, painel);
    const QStringList esperado{"2011-03-25|0000-00-00", "2011-03-25|0000-00-00", "ontem|2000-01-31",
                               "0000-00-00|1999-02-01"};
    EXPECT_EQ(datas(), esperado);
    EXPECT_EQ(r.clientes, 4);
    EXPECT_EQ(r.alterados, 3);
    EXPECT_EQ(r.naoReconhecidas, 1);
    EXPECT_EQ(status, QStringList({"0", "1", "2", "3", "4"}));
    ASSERT_EQ(relatorio.size(), 1);
    EXPECT_TRUE(relatorio[0].endsWith(": 1"));

    // Corrected dates convert to themselves, so nothing is altered now, but "ontem" is still there
    // and is counted again.
    const schema::ResultadoDatas segunda = schema::CorrigeDataCadastro(*cx);
    EXPECT_EQ(datas(), esperado);
    EXPECT_EQ(segunda.alterados, 0);
    EXPECT_EQ(segunda.naoReconhecidas, 1);
}

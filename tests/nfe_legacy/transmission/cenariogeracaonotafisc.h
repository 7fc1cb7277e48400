#pragma once

// The generation data of the older NF-e window on the test server: a firm, a
// customer, the cities they name and a note of theirs, each row written with
// only the columns a test gives (the others Null), and the order of the
// builders as the generation calls them.
#include "nfe_legacy/transmission/blocosnotafisc.h"
#include "nfe_legacy/transmission/registronfe.h"
#include "nfe_legacy/transmission/vetoresnotafisc.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/globais.h"
#include "core/registro.h"
#include "core/registros.h"
#include "programa/ligacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"
#include "support/impressao.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <ctime>


namespace cenariogeracaonotafisc {

using namespace nfe_legacy::transmission;

inline core::Conexao& cx() { return core::CONEXAO_GERAL(); }

using Colunas = QMap<QString, QVariant>;

// INSERT of the given columns (a Null QVariant writes Null).
inline void insere(const QString& tabela, const Colunas& c)
{
    QStringList nomes, marcas;
    QVariantList valores;
    for (auto it = c.begin(); it != c.end(); ++it) {
        nomes << it.key();
        marcas << QStringLiteral("?");
        valores << it.value();
    }
    cx().executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabela, nomes.join(", "), marcas.join(", ")),
                 valores);
}

// The columns with some replaced (a key absent from the base is added).
inline Colunas com(Colunas base, const Colunas& trocas)
{
    for (auto it = trocas.begin(); it != trocas.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// A firm that passes every check: São Paulo, normal regime.
inline Colunas firmaValida()
{
    return {{"EMP_COD", 1},
            {"EMP_NOM", "PADARIA ESTRELA"},
            {"EMP_RSOC", "PADARIA ESTRELA LTDA"},
            {"EMP_UF", "sp"},
            {"EMP_IE", "110.042.490.114"},
            {"EMP_CNPJ", "11.222.333/0001-81"},
            {"EMP_END", "RUA DAS FLORES, 120"},
            {"EMP_BAI", "CENTRO"},
            {"EMP_CID", "SAO PAULO"},
            {"EMP_CEP", "01.001-000"},
            {"EMP_TEL1", "(11)3333-4444"},
            {"EMP_REGIME", "3"}};
}

// A firm customer that passes every check, in the firm's state.
inline Colunas clienteValido()
{
    return {{"CLICOD", 10},
            {"CLIRAZ", "MERCADO BOM LTDA"},
            {"CLINOM", "MERCADO BOM"},
            {"CLIUF", "sp"},
            {"CLICNPJ", "11.444.777/0001-61"},
            {"CLIIE", "110.042.490.114"},
            {"CLICPF", ""},
            {"CLIEND", "AV CENTRAL 200"},
            {"CLIBAI", "JARDIM"},
            {"CLICID", "SAO PAULO"},
            {"CLICEP", "13.010-000"},
            {"CLITEL", "(19)2222-3333"},
            {"CLITELREF", "(19)9999-8888"}};
}

struct GeracaoNotaFisc : testing::Test {
    testsupport::AmbienteTemporario amb;

    GeracaoNotaFisc()
    {
        programa::LigaPrograma();
        testsupport::BancoDeTeste::instancia().comEsquema().conectaGeral();
        for (const char* t : {"EMPRESAS", "CLIENTES", "CIDADES", "NOTA_FISCAL_ELETRONICA", "ITEM_NFE", "PRODUTOS",
                              "DUPLICATA_NFE", "CUPOM_NFE", "TRANSPORTADORA", "TRANSPORTADORA_VEICULOS",
                              "NOTA_FISCAL_ELETRONICA_RETIRADA", "NOTA_FISCAL_ELETRONICA_ENTREGA",
                              "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS",
                              "NOTA_FISCAL_NF_VINCULADAS", "NOTA_FISCAL_NFP_VINCULADAS"})
            cx().executa(QString("DELETE FROM ") + t);
        core::reiniciaGlobais();
        core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
        core::setArquivoRegistro(amb.raiz() + "/registro.ini");
        cx().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO'), "
                     "('3509502', 'SP', 'CAMPINAS'), ('3549904', 'SP', 'SÃO JOSÉ DOS CAMPOS'), "
                     "('3545803', 'SP', 'SANTA BARBARA D''OESTE'), ('3304557', 'RJ', 'RIO DE JANEIRO')");
        LIMPA_DADOS_EMITENTE();
        DADOS_DESTINATARIO_NFE() = {};
        MENSAGEM_ERRO_NFE().clear();
        // The notes' moments are read in the local time of São Paulo (UTC-3, no daylight saving since 2019).
        qputenv("TZ", "America/Sao_Paulo");
#ifdef Q_OS_WIN
        _tzset();
#else
        tzset();
#endif
    }
    ~GeracaoNotaFisc() override { core::setArquivoRegistro({}); }
};

} // namespace cenariogeracaonotafisc

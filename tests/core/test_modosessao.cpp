// The installation file as the installer writes it by hand: a value with
// commas (the session's SQL modes) is read whole, and the session gets it.
#include "core/conexao.h"
#include "core/registros.h"
#include "platform/instalacao.h"
#include "support/ambiente.h"
#include "support/bancodeteste.h"

#include <QFile>

#include <gtest/gtest.h>

using testsupport::BancoDeTeste;

namespace {

// Appends lines to the installation file, as an editor would.
void escreveNoArquivo(const QByteArray& linhas)
{
    QFile f(platform::Instalacao::arquivo());
    // A failed ASSERT returns from this helper only; the calling test goes on with the file
    // unchanged.
    ASSERT_TRUE(f.open(QIODevice::Append | QIODevice::Text));
    f.write(linhas);
}

} // namespace

TEST(ModoDaSessao, ValorComVirgulasLidoInteiroEDadoASessao)
{
    const struct Caso {
        const char* nome;
        QByteArray linha;
        // The value as it stands in the file, including blanks after the commas, while sessao is
        // the list the server reports, without them.
        QString lido;
        QString sessao;
    } casos[] = {
        {"as the README shows", "SQL_MODE=STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION\n",
         "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION", "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"},
        {"blanks after the commas", "SQL_MODE = STRICT_TRANS_TABLES, NO_ENGINE_SUBSTITUTION \n",
         "STRICT_TRANS_TABLES, NO_ENGINE_SUBSTITUTION", "STRICT_TRANS_TABLES,NO_ENGINE_SUBSTITUTION"},
        {"one mode", "SQL_MODE=NO_ENGINE_SUBSTITUTION\n", "NO_ENGINE_SUBSTITUTION", "NO_ENGINE_SUBSTITUTION"},
        {"in quotes", "SQL_MODE=\"STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION\"\n",
         "STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION", "STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Made inside the loop, so each case starts with a new environment and writes its settings
        // again before the line is appended.
        testsupport::AmbienteTemporario amb;
        BancoDeTeste::instancia().configura();
        escreveNoArquivo("[General]\n" + c.linha);
        EXPECT_EQ(platform::Instalacao::valor(platform::chaves::SqlMode), c.lido);
        EXPECT_EQ(platform::Instalacao::valor(platform::chaves::SenhaBanco), testsupport::servidorDeTeste().senha)
            << "the other keys as they were";
        // The session read below must be one opened after the file changed, so the connection is
        // closed before it is opened again.
        core::CONEXAO_GERAL().fecha();
        core::AbreConexao();
        EXPECT_EQ(core::CONEXAO_GERAL().consulta("SELECT @@SESSION.sql_mode").texto(0), c.sessao);
    }
    // Left closed so that later tests do not go on in a session with the last case's modes.
    core::CONEXAO_GERAL().fecha();
}

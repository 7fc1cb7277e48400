#pragma once

#include "core/conexao.h"
#include "core/erros.h"
#include "platform/instalacao.h"
#include "support/bancodeteste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace testsupport {

// Another workstation writes the row at the same moment as the form: its
// insert is in, not yet committed, when the form looks for the row (and does
// not see it); it commits a moment later, while the form's own insert waits
// on the key, which then refuses the form's row. The other workstation has a
// connection of its own, in a thread of its own.
// The same with any work of the other workstation inside its transaction
// (trabalho runs on its connection; the transaction commits 1.5 s after it).
inline void AoMesmoTempoQueOutroTerminal(const std::function<void(core::Conexao&)>& trabalho,
                                         const std::function<void()>& acaoDoFormulario)
{
    const ServidorDeTeste s = servidorDeTeste();
    const core::ParametrosConexao p {platform::chaves::DriverOdbcPadrao, s.host, BancoDeTeste::instancia().nome(),
                                     s.usuario, s.senha, s.porta};
    std::promise<std::string> inserido;
    std::future<std::string> aviso = inserido.get_future();
    std::string erroAoConfirmar;
    std::thread outro([&] {
        bool avisou = false;
        try {
            core::Conexao cx(QStringLiteral("OUTRO_TERMINAL"));
            QString erro;
            if (!cx.abre(core::TextoConexao(p), &erro))
                throw core::Erro(erro);
            cx.iniciaTransacao();
            trabalho(cx);
            avisou = true;
            inserido.set_value({});
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            try {
                cx.confirmaTransacao();
            } catch (const std::exception& e) {
                erroAoConfirmar = e.what();
            }
            cx.fecha();
        } catch (const std::exception& e) {
            if (!avisou)
                inserido.set_value(std::string("the other workstation failed: ") + e.what());
        }
    });
    const std::string falha = aviso.get();
    if (falha.empty())
        acaoDoFormulario();
    outro.join();
    EXPECT_EQ(falha, "");
    EXPECT_EQ(erroAoConfirmar, "");
}

inline void AoMesmoTempoQueOutroTerminal(const QString& sql, const QVariantList& valores,
                                         const std::function<void()>& acaoDoFormulario)
{
    AoMesmoTempoQueOutroTerminal([&](core::Conexao& cx) { cx.executa(sql, valores); }, acaoDoFormulario);
}

} // namespace testsupport

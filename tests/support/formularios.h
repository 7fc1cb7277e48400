#pragma once

#include "core/conexao.h"

#include <functional>
#include <memory>

namespace testsupport {

// A form opened with every one of its protected controls allowed to the
// operator: a first opening registers its controls, all of them are then
// allowed, and the form is opened again, as the program opens it.
template <class F>
std::unique_ptr<F> abreComTodosOsControles(const std::function<F*()>& cria = [] { return new F; })
{
    {
        std::unique_ptr<F> registra(cria());
        registra->abreSemPortao();
    }
    core::CONEXAO_GERAL().executa(QStringLiteral("UPDATE IT_AUTORIZADOS SET MOD_FLAG = 'S'"));
    std::unique_ptr<F> f(cria());
    f->abreSemPortao();
    return f;
}

} // namespace testsupport

#pragma once

#include <QString>

namespace core {

// Ready record pickers for the common tables: each declares its columns and
// fixed conditions, opens the advanced search and returns the picked key as
// text ("" when the operator left without a choice). soAtivos adds
// CLIINAT <> 'S'.
QString PesquisaFormaPagamento();
QString PesquisaOperador();
QString PesquisaDescricaoReceber();
QString PesquisaDescricaoPagar();
QString PesquisaCentroCusto();
QString PesquisaFornecedorRazao();
QString PesquisaFornecedorFantasia();
QString PesquisaFornecedor();
QString PesquisaProdutoAtivo();
QString PesquisaProdutoNota();
QString PesquisaAgenda();
QString PesquisaTransportadora();
QString PesquisaCfop(const QString& tipoDocumento, const QString& uf1, const QString& uf2);
QString PesquisaClienteRazao(bool soAtivos);
QString PesquisaCliente(bool soAtivos);
QString PesquisaClienteFantasia(bool soAtivos);
QString PesquisaClienteSituacao(bool soAtivos);
QString PesquisaFuncionario();
QString PesquisaEmpresa();

// The CFOP condition of PesquisaCfop: by the first character of the document
// type ("1" exit, "0" entry, empty both) and whether the two states are the
// same; "" when either state is empty or the type is any other.
QString CondicaoCfop(const QString& tipoDocumento, const QString& uf1, const QString& uf2);

} // namespace core

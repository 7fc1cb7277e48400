#pragma once

#include <QString>

namespace products {

// A product as the register's boxes hold it, in the screen form: what the save
// writes (MontaCamposProduto) and what loading shows.
struct Produto {
    QString codigo;
    QString ean;
    QString nome;
    QString dataCadastro;   // dd/mm/yyyy
    QString unidade;
    QString custo;
    QString margem;
    QString venda;
    QString fornecedor;
    QString setor;
    QString armario;
    QString prateleira;
    QString espaco;
    QString estoque;
    QString estoqueMinimo;
    QString observacao;
    QString ncm;
    QString cfop;
    QString cfopFora;
    QString regime;
    bool utilNota = true;
    bool servico = false;
    bool outro = false;
    QString cst;
    QString tribIcms;
    QString tribIpi;
    QString tribIssqn;
    QString categoria;
    QString origem;
    QString tribSat;        // the whole text of the SAT list entry
};

// The code part of a SAT list entry: the text before its first "-", trimmed;
// the whole text when it has no "-" after its first character.
QString CodigoTribSat(const QString& texto);

// Adds the product's columns and values (all but the code) to the module
// statement builder, in the register's order; `casas` decimals for amounts.
// A value the tables cannot hold is refused before anything runs.
void MontaCamposProduto(const Produto& p, int casas);

} // namespace products

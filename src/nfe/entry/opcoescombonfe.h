#pragma once

#include <QString>

#include <optional>

// The remembered choices file of the NF-e window, "opcoes_combobox_nfe.txt"
// directly under the base path: the last saved note's sale type, consumer type
// and nature of operation, shared by the workstations of that base path. Four
// lines in Windows-1252, each ended by CR LF.
namespace nfe::entry {

// The file as the system writes it: the base path and "\opcoes_combobox_nfe.txt".
QString ArquivoOpcoesCombo();

// Why the file could not be written or read: a number and its description, and
// the step of the procedure that failed.
struct FalhaOpcoesCombo {
    int numero = 0;
    QString descricao;
    int linha = 0;
};

// Rewrites the file whole (a failed write leaves the previous file as it was).
std::optional<FalhaOpcoesCombo> GravaOpcoesCombo(const QString& tipoVenda, const QString& tipoConsumidor,
                                                 const QString& natureza);

// The remembered text of an option ("TIPO VENDA", "TIPO CONSUMIDOR",
// "NATUREZA DA OPERAÇÃO"): what follows the first "=" after the option's
// marker on the first line holding it. Empty, without a failure, when the file
// or the line is missing or the line has no "="; empty with a failure when the
// file cannot be read or is not a text file.
QString LeOpcaoCombo(const QString& opcao, std::optional<FalhaOpcoesCombo>* falha = nullptr);

// The message shown for a failure: number, blank, description, a line break,
// "Erro em " and the procedure's name with ", Linha: " and the step.
QString MensagemFalhaOpcoes(const FalhaOpcoesCombo& falha, const QString& procedimento);

} // namespace nfe::entry

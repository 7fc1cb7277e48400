#pragma once

#include "reports/engine/relatorio.h"

#include <QString>

#include <optional>

class QWidget;

namespace registers {

// What the frame "Relatorios" of the customer register hands its listings: the
// city box, the order and segment combos and the billing check boxes.
struct FiltrosListagemClientes {
    QString cidade;             // txtcidcli
    QString ordem;              // cmbOrdem
    QString segmento;           // cmbseg
    bool cartao = false;        // "Cob. Cartão"
    bool boleto = false;        // "Cobrança Boleto"
    bool boletoOnLine = false;  // "Boleto OnLine"
    bool inativo = false;       // "Inativo"
    bool bloqueado = false;     // "Bloqueado"
};

// Each listing asks its questions (title "Atenção", Yes/No, No preselected), runs
// its query with every typed value bound and gives the filled report; a report
// without rows shows its own message when it is output and prints nothing.

// "Clientes" (ActvClient).
reports::Relatorio RelatorioListagemClientes(QWidget* pai, const FiltrosListagemClientes& filtros);
// "Cidades" (ActvClient).
reports::Relatorio RelatorioClientesPorCidade(QWidget* pai, const FiltrosListagemClientes& filtros);
// "Pagamentos" (ActvClient_bol).
reports::Relatorio RelatorioPagamentosClientes(QWidget* pai, const FiltrosListagemClientes& filtros);
// "Entregas" (ActvClient_bol2); without a city it says "Tem que escolher uma cidade." and gives nothing.
std::optional<reports::Relatorio> RelatorioEntregasClientes(QWidget* pai, const FiltrosListagemClientes& filtros);
// "Sistemas" (ActvDadosAdicClientes).
reports::Relatorio RelatorioClientesPorSistema(QWidget* pai, const FiltrosListagemClientes& filtros);

// After the billing or the delivery list was shown: with the start-up value
// GERA_EXCEL "S" asks "Deseja exportar este relatório para o excel?" and, on Yes,
// writes the report's pages as <program folder>/<layout>.xlsx. The file written,
// or empty.
QString OfereceExportacaoPlanilha(QWidget* pai, reports::Relatorio& relatorio);

// The detail sheet: an address read from its end, up to ten trailing digits as
// the number and the text before them, as it is, as the street.
struct EnderecoSeparado {
    QString rua;
    QString numero;
};
EnderecoSeparado SeparaEnderecoNumero(const QString& endereco);
// A customer phone on the sheet: its digits, zeros on the left up to ten, in
// "(@@)@@@@-@@@@"; empty without digits.
QString TelefoneDaFicha(const QString& armazenado);
// "Cadastro Detalhado" (Activclientecompleto) of the customer of this code, with
// the contacts and the delivery place kept under the code.
reports::Relatorio RelatorioClienteCompleto(const QString& codigo);

} // namespace registers

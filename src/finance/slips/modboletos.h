#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace finance::slips {

// The slip server's request: one synchronous HTTP POST with an empty body to
// the address (the platform's HTTP client, its time-outs). The answer's text,
// or the description of what failed; nothing is raised.
QString EnviaRequisicaoPost(const QString& endereco);

// Asks the slip server to work on the slips this workstation marked "X" in
// the firm's table: one POST to each distinct page address of the firm's
// slip configuration (rows not deleted). False, after "Servidor Inválido,
// verifique as configurações do boleto !", when an address is empty (the
// marks stay). No mark or no configuration: no request, true.
bool RequisitaServidorBoletos(const QString& codigoEmpresa, QWidget* parent = nullptr);

// The numbering run: passes of at most 10 slips without a nossonum, in
// ascending id_pedido, each marked and the server asked; pesquisa (the
// control form's search, which clears this workstation's marks) runs before
// every pass. True when no slip of the firm's table lacks a number; false
// after a reported failure ("Erro ao gerar nosso número, ..." when a pass
// numbered none of its slips).
bool SolicitaNossoNumero(const QString& codigoEmpresa, const std::function<void()>& pesquisa,
                         QWidget* parent = nullptr);

// The line check before printing: the server is asked for the marked slips,
// then the first slip this workstation marked ("X" or "b", lowest id_pedido)
// must have its line, bar code and nossonum. True when it has, or when no
// slip is marked.
bool SolicitaLinhaDigitavel(const QString& codigoEmpresa, QWidget* parent = nullptr);

} // namespace finance::slips

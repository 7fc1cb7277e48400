#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace finance::slips {

// The folder of the slip PDFs waiting to be mailed, as the system writes it.
inline constexpr const char* PastaPdfBoletos = "C:\\BOLETO_TOVIN\\";
// The folder the mailed slip PDFs move to.
inline constexpr const char* PastaBoletosEnviados = "C:\\BOLETO_TOVIN_ENVIADOS\\";

// "Local de pagamento" of a slip by the bank number of its configuration
// (boleto_codbanco); empty for "001-9", which keeps the laid-out text.
// agenciaComConta: whether the agency fields take agency, account and digit
// (every bank the table does not name).
struct LocalPagamento {
    QString texto;
    bool mantemLayout = false;
    bool agenciaComConta = false;
};
LocalPagamento LocalDePagamento(const QString& codigoBanco);

// The PDF names, without folder, reduced to a safe base name.
// ActvBoleto: the slip's id, " - ", the text after the first "-" of sacado2
// (the payer text, "  CPF/CNPJ - " and the document), "/" and "\" removed.
QString NomePdfActvBoleto(const QString& id, const QString& sacado, const QString& cpfCnpj);
// ActvBoletoTovin: the first 80 characters of the last slip's payer text
// ("/" and "\" removed), " - " and the receivables joined by ", ".
QString NomePdfActvBoletoTovin(const QString& ultimoSacado, const QStringList& idsPedido);

// Whether a bar code is the 44 digits of a slip's bar code.
bool CodigoBarrasBoletoValido(const QString& codbarra);

// The PDF of the first slip this workstation marked in the firm's table ("X",
// or "b" once the slip server processed it), for the e-mailing: the line step
// first (passoLinha; false stops), the slip with its firm and configuration,
// the preset fields, the PDF in the slip folder under its name, then the slip
// "C" and "B" (when it is still marked so).
// True when a PDF was written. A bar code that is not 44 digits or a missing
// folder: a message, no PDF, the mark as it was.
bool GeraPdfBoletos(const QString& codigoEmpresa, bool usaCupom, const std::function<bool()>& passoLinha,
                    QWidget* parent = nullptr);

// "Visualizar/Imprimir" of the slip control form: the line check, the slips
// the server processed for this workstation ("b") with the firm's data, the
// payer's and the firm's slip configuration, their PDF in the slip folder and
// the modal preview; when it closes, this workstation's "b" marks of BOLETO
// become "X" again and every printed slip gets confirmado "C" in the firm's
// own table. True when the slips were printed.
bool ImprimeBoletosSelecionados(const QString& codigoEmpresa, QWidget* parent = nullptr);

} // namespace finance::slips

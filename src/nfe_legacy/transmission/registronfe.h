#pragma once

#include <QList>
#include <QString>

namespace nfe_legacy::transmission {

// The older NF-e path's per-user settings: text values directly under the
// current user's key "nfe" (core::LeRegistro / core::GravaRegistro with
// core::RaizRegistro::UsuarioAtual). A missing key or value reads as empty;
// nothing has a default. Who writes and who reads each value:
namespace registronfe {
inline constexpr const char* Chave = "nfe";

// Written by the settings editor (FrmDadosRegistro).
inline constexpr const char* Ambiente = "Ambiente";                    // "1" production, "2" test; read by the generation run
inline constexpr const char* UnidadeFederada = "UnidadeFederada";      // "SP"/"PR" (editor), any state (generation run)
inline constexpr const char* UnidadeFederadaCodigo = "UnidadeFederadaCodigo";   // "35"/"41"; also read by the older form's header save
inline constexpr const char* DanfeCanhoto = "DanfeCanhoto";            // "1" top, "2" bottom; read by nothing
inline constexpr const char* DanfeTpDesc = "DanfeTpDesc";              // "0" hidden, "1" per cent, "2" reais; read by nothing
inline constexpr const char* TotalizarCfop = "TotalizarCfop";          // "1"/"0"; read by nothing
inline constexpr const char* TipoDanfe = "TipoDanfe";                  // "1" portrait, "2" landscape; read by the generation run
inline constexpr const char* TotalizadorPisCofins = "TotalizadorPisCofins";   // "1"/"0"; read by nothing
// Root folder of the older NF-e files, written by the editor only; read by the
// older form, the generation run, the transmitted-notes grid, the correction
// letter, DANFE printing, XML and PDF export, the e-mail form, the XML restore
// and the current transmission's folder tidy.
inline constexpr const char* PathPrincipal = "PathPrincipal";
inline constexpr const char* DataPacket = "DataPacket";                // layout files; read by nothing
inline constexpr const char* DataPacketFormSeg = "DataPacketFormSeg";
inline constexpr const char* DataPacketCCe = "DataPacketCCe";
// 14 digits; also written by both NF-e forms before each control operation;
// read by the generation run.
inline constexpr const char* Cnpj = "CNPJ";
inline constexpr const char* Ie = "IE";                                // digits only; read by nothing
// Lower-case pairs each followed by a blank; also written by both NF-e forms;
// the certificate folder holds the certificate it names.
inline constexpr const char* NoSerieCertificado = "NoSerieCertificado";
inline constexpr const char* AvisoExpiraCertificado = "AvisoExpiraCertificado";   // 1 to 365; read by nothing

// Written outside the editor.
inline constexpr const char* DanfeLogo = "DanfeLogo";      // DANFE printing, correction letter, notes grid, generation run
inline constexpr const char* TipoEmissao = "TipoEmissao";  // generation run (writes and reads)
inline constexpr const char* VerProc = "VerProc";          // never written; read by the generation run and its data arrays (VersaoProcessoNfe)
inline constexpr const char* CCeLogo = "CCeLogo";          // never written; read by the correction-letter report
inline constexpr const char* Serie = "Serie";              // the older form's note-number routine (writes and reads)
} // namespace registronfe

// The value of the key, or empty.
QString LeRegistroNfe(const char* nome);
void GravaRegistroNfe(const char* nome, const QString& valor);

// The issuing application's version text of a note (verProc, 1 to 20
// characters): the registry value given when it holds one; otherwise, since
// nothing of the system writes that value, "KORVANTO" and the program's
// version, so that an installation that never set it still issues notes.
QString VersaoProcessoNfe(const QString& doRegistro);

// The fifteen web-service values, in the order the editor writes them.
QList<const char*> ValoresServicosWeb();

// Where each service is reached for a state ("SP", "PR") and an environment
// ("1" production, "2" test): the host of that state and environment (or the
// national one, for the two national services), an installation setting, and
// the service's path (its layout 4.00 path where the service has one). The
// services without an address give an empty text. Empty for another state or
// environment.
struct EnderecoServico {
    QString valor;      // the registry value's name
    QString endereco;
};
QList<EnderecoServico> EnderecosServicosWeb(const QString& uf, const QString& ambiente);

// The installation setting that holds a host: NFE_LEGADO_HOST_<SP|PR|AN>_<1|2>.
QString ChaveHostServicos(const QString& uf, const QString& ambiente);
QString HostServicos(const QString& uf, const QString& ambiente);

} // namespace nfe_legacy::transmission

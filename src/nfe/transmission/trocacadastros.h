#pragma once

class QWidget;

namespace core {
class Conexao;
}

namespace nfe::transmission {

// The register exchange files of the transmission tab's "Outros :" frame:
// '|'-separated Windows-1252 text, one record per line ending in CR LF, shared
// with an outside NF-e emitter program.

inline constexpr const char* ArquivoExportacaoClientes = "C:\\RAZ633\\nfe-app\\CLIENTE.TXT";
inline constexpr const char* PastaExportacaoEmpresas = "C:\\Backup\\NotasFiscais\\";
inline constexpr const char* ArquivoExportacaoEmpresas = "C:\\Backup\\NotasFiscais\\EMPRESA.TXT";
// The folder the import chooser opens in.
inline constexpr const char* PastaImportacaoCadastros = "C:\\";

// Exports: the file is built whole first; a value that cannot be written as
// the layout asks refuses the file with a message naming its line and field,
// and nothing is written. A missing export folder is created.
void ExportaClientes(QWidget* parent, core::Conexao& cx);    // "EXPORTA  CLIENTE"
void ExportaEmpresas(QWidget* parent, core::Conexao& cx);    // "EXPORTAR EMPRESAS"

// Imports: the file is chosen, confirmed and read whole and every record is
// checked before anything is written; then all records are written in one
// transaction, so a refused file or a failed write leaves the tables as they
// were (with a message).
void ImportaClientes(QWidget* parent, core::Conexao& cx);          // "IMPORTAR CLIENTE"
void ImportaEmpresas(QWidget* parent, core::Conexao& cx);          // "IMPORTAR EMPRESA"
void ImportaTransportadoras(QWidget* parent, core::Conexao& cx);   // "IMPORTAR TRANSP."

} // namespace nfe::transmission

#pragma once

#include <QString>

namespace core {
class Conexao;
}

// What the older NF-e window asks of the database and the files apart from
// its widgets: the series and number it proposes, the numbering of the
// supplier path and the clean-up of the previews left in its folder.
namespace nfe_legacy::entry {

struct NumeracaoNotaFisc {
    QString serie;    // three digits
    QString numero;   // nine digits
};

// The proposal for a new note of the issuer (EMP_COD): the issuer's highest
// series with one more than its highest number; series 001, number 1 without
// notes. A series that reached 999999999 moves on to the next series, number
// 1 (series 999 stays 999).
NumeracaoNotaFisc ProximaNumeracaoNotaFisc(core::Conexao& cx, const QString& emitente);

// The numbering of a note whose recipient is a supplier: the series kept in the
// registry value Serie ("000" when empty), one more than the highest number of
// that series of the firm with this CNPJ. At 999999999 the series moves on and
// serieGravada receives its value for the registry (no leading zeros); else
// it is left empty.
NumeracaoNotaFisc NumeracaoPeloFornecedor(core::Conexao& cx, const QString& cnpj, const QString& serieRegistro,
                                          QString* serieGravada);

// The folder of the older path's files: PathPrincipal followed by
// "\nfe\arquivos\", every doubled backslash made single.
QString PastaArquivosNotaFisc(const QString& pathPrincipal);
// The previews "*-procNFe-visualizacao.xml" left in the folder "procNFe" of
// the files folder (a Windows path) are deleted, read-only ones too: only
// regular files directly in it, never a link nor what it points to, and
// nothing when the folder procNFe is itself a link. The count deleted.
int ApagaVisualizacoesNotaFisc(const QString& pastaArquivos);

} // namespace nfe_legacy::entry

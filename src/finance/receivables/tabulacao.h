#pragma once

#include <QList>
#include <QString>

namespace core {
class Conexao;
}

namespace finance {

// Print positions of pre-printed documents (TABULACAO): per document
// ("cheque", "DUPLICATA", ...) and field, the line (Y) and column (X) in twips,
// kept as text. Both lookups read the general connection and bind the names.
// A document and field with no row shows "Nota ou Campo não encontrado no
// cadastro de tabulação, verifique !" and gives "" (the caller prints at 0);
// a registered field with an empty or Null value gives "" without a message.
QString LinhaTabulacao(const QString& nota, const QString& campo);
QString ColunaTabulacao(const QString& nota, const QString& campo);

// A position text as the printing code uses it: its number of twips, 0 when
// empty or not a number.
int PosicaoTabulacao(const QString& texto);

// One stored position.
struct CampoTabulacao {
    QString campo;
    QString coluna;
    QString linha;
};

// The duplicata's document name and its fifteen default fields, in the order
// they are inserted.
inline const QString NOTA_DUPLICATA = QStringLiteral("DUPLICATA");
const QList<CampoTabulacao>& CamposPadraoDuplicata();

// The default duplicata positions, inserted in one statement only when the
// document has no row at all (a field removed later is not put back); two
// workstations doing it at once leave one set. Returns the rows inserted.
qint64 GaranteTabulacaoDuplicata(core::Conexao& cx);

} // namespace finance

#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace core {
class Conexao;
}

namespace nfe::transmission {

// Import of one NF-e written by another program in the published NF-e TXT
// layout (fields closed by "|"). The file is read and checked whole first,
// asking the questions in file order; then the firm, the customer, the
// products, the coupons, the items and the note header are written in one
// transaction, so an import that stops early leaves the database as it was.

// The marker beside the program that makes the import number the note itself.
inline constexpr const char* MarcadorNumeracaoPropria = "GERA_NUMERACAO_KORVANTO.txt";
// The folder the file chooser opens in.
inline constexpr const char* PastaNotasTexto = "C:\\NOT_FISCAL\\";

struct ResultadoImportacaoTexto {
    bool gravada = false;       // the note and its rows were committed
    QString cnpjEmitente;       // as stored in EMPRESAS (99.999.999/9999-99)
    QString emitente;           // EMP_COD
    QString serie;
    QString numero;
    QString codigoNota;         // series (3 digits) and number (9 digits)
};

// What the transmission tab lends the import.
struct AbaDaImportacao {
    // Refreshes the tab's three note lists (after a committed import).
    std::function<void()> atualizaListas;
    // Puts a coupon number into the coupon search box.
    std::function<void(const QString& cupom)> mostraCupom;
};

// The "IMPORTAÇÃO DE NOTAS" button: the marker, the file chooser, the import.
ResultadoImportacaoTexto ImportaNotaTexto(QWidget* parent, core::Conexao& cx, const AbaDaImportacao& aba);
// The same import of a file already chosen.
ResultadoImportacaoTexto ImportaNotaTextoDoArquivo(QWidget* parent, core::Conexao& cx, const QString& caminho,
                                                  const AbaDaImportacao& aba);

// The "NFE" button of the import window: numbered per emitter and series,
// missing products registered with the Simples Nacional defaults, existing
// products untouched, the header written at the totals record.
ResultadoImportacaoTexto ImportaNotaTextoJanelaImportacao(QWidget* parent, core::Conexao& cx,
                                                         const QString& caminho);
// The same on the program's connection, in the form the import window's hook takes.
void ImportaNotaTextoDaJanelaImportacao(QWidget* parent, const QString& caminho);

} // namespace nfe::transmission

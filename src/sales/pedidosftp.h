#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
class Conexao;
}

namespace sales {

// The local folders of the exchange with the representatives' devices.
QString PastaRemessa();    // C:\remessa\ (catalogue files waiting to be sent)
QString PastaRetorno();    // C:\retorno\ (order files received)
QString PastaBackup1();    // C:\backup1\ (a copy of every file sent or imported)
// Creates the three when missing.
void CriaPastasPedidosOnline();

// The seller number of a seller text ("12-ANA"): the text before its first
// "-", double quotes removed, trimmed.
QString NumeroDoVendedor(const QString& textoVendedor);
// Why that number cannot name a file (empty when it can): it must be digits.
QString MotivoVendedorInvalido(const QString& numero);

// "rep" + the seller number + ".txt".
QString NomeArquivoRemessa(const QString& numeroVendedor);

// The lines of the catalogue file, in the order of their records, each value
// cleaned as its field says and with "^", CR and LF removed. passo() runs once
// per customer and per product record written.
QStringList LinhasArquivoRemessa(core::Conexao& cx, const std::function<void()>& passo = {});
// Writes the catalogue of the seller into C:\remessa\ (Windows-1252, CR LF),
// replacing a file of that name; the path written. Throws core::ErroArquivo.
QString GeraArquivoRemessa(core::Conexao& cx, const QString& numeroVendedor, const std::function<void()>& passo = {});

// Field n (from 1) of a line: the text between the (n-1)-th and the n-th "^",
// double quotes removed; empty when no "^" follows it.
QString CampoDaLinha(const QString& linha, int n);

// One order of an order file, as it will be written: the numbers in the SQL
// form (decimal point).
struct ItemImportado {
    QString produto;
    QString quantidade;   // every digit the file gives, without trailing zeros
    QString unitario;     // rounded to 2 decimals, half away from zero
    QString total;        // quantidade x unitario, rounded to 2 decimals
};
struct PedidoImportado {
    QString cliente;
    QString data;          // as the file gives it
    QString total;         // every digit the file gives, without trailing zeros
    QString observacao;    // "P.C-" + the note
    QList<ItemImportado> itens;
};

struct LeituraPedidos {
    QList<PedidoImportado> pedidos;
    QString erro;          // empty: the file can be imported
};

// Reads the text of an order file (CR LF or LF, any number of lines): type 2
// headers with a date, their type 3 items; items of a skipped header or before
// the first one are ignored. A number that is not one, or a text longer than
// its column, stops the reading and names the line.
LeituraPedidos LePedidosDoTexto(const QString& texto);
// The same for the file's bytes (Windows-1252); a file holding NUL bytes is no
// order file.
LeituraPedidos LePedidosDoArquivo(const QByteArray& bytes);

// Writes the orders of the seller, all or none: new codes chosen under the
// table's lock, consecutive within the file, items numbered from 1 in each
// order. The codes written.
QStringList GravaPedidosImportados(core::Conexao& cx, const QString& numeroVendedor,
                                   const QList<PedidoImportado>& pedidos);

// Whether a file name belongs to the seller: it begins with the number and "r00".
bool ArquivoDoVendedor(const QString& nomeArquivo, const QString& numeroVendedor);

} // namespace sales

#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace stock {

// The note number and supplier code a pending-note text stands for ("number -
// supplier - name"): the text before the first "-" and the text between it
// and the next "-", each trimmed; empty when missing.
struct EscolhaNotaImportada {
    QString nota, fornecedor;
};
EscolhaNotaImportada LeEscolhaNotaImportada(const QString& texto);

// An imported note read for the entry tab: its header, one entry-grid line
// (cells by caption) per item in descending item number, and the items' taxes
// and charges to add to the header boxes (by box name).
struct NotaImportadaLida {
    bool encontrada = false;
    QString nota, emissao, fornecedor, nomeFornecedor, totalProdutos, totalNota, chave;
    QList<QHash<QString, QString>> linhas;
    QHash<QString, QString> somas;   // box name -> sum of the items, 2 decimals
};
NotaImportadaLida LeNotaImportada(const EscolhaNotaImportada& escolha);

} // namespace stock

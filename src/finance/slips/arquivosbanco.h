#pragma once

#include "core/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace core {
class Conexao;
}

namespace finance::slips {

// ---- Reading the bank's text files -------------------------------------------------

// The lines of a text file the bank sent: Windows-1252 (UTF-8 when it starts
// with the UTF-8 byte-order mark, which is dropped), lines ended by CR LF or
// LF. erro says why there are none: the file cannot be read, or it holds a NUL
// byte (no text file).
struct ArquivoBanco {
    QStringList linhas;
    QString erro;
};
ArquivoBanco LeArquivoBanco(const QString& caminho);
// The field at a position counted from 1, of that length; the part past the
// end of a short line reads as blanks.
QString CampoDaLinha(const QString& linha, int posicao, int tamanho);

// ---- The return file of paid slips --------------------------------------------------

struct ResultadoBoletosPagos {
    int baixados = 0;          // lines that settled receivables
    int naoEncontrados = 0;
    QStringList log;           // the log's lines, in order
    QString erro;              // a line that cannot be read: nothing was settled
};
// Settles, in one transaction, the open receivables of every "102" line:
// those whose COR_DOCUMENTO is all digits and equal to the slip number as a
// number; their slip (id_pedido = the number, in BOLETO or BOLETO2) is marked
// paid. A number that matches no receivable is logged. A line whose number,
// value or credit date cannot be read stops the run (erro names the line) and
// nothing is settled. nomeArquivo: the file's name, whose first 26 characters
// go to COR_LOG.
ResultadoBoletosPagos ImportaBoletosPagos(core::Conexao& cx, const QStringList& linhas, const QString& nomeArquivo,
                                          const QDateTime& agora);

// ---- The account statement ----------------------------------------------------------

// Whether a statement line is a movement: its first ten characters are a date
// (dd/mm/yyyy) and it has neither "SALDO" nor "LIQUIDACAO" at position 12.
bool LinhaDeMovimento(const QString& linha);
// Whether the line ends the listing ("Total" first).
bool FimDoExtrato(const QString& linha);

struct ResultadoExtrato {
    int inseridos = 0;
    int conferidos = 0;        // amounts found in CONTAS_TMP, CNT_DOCT set
    int semValor = 0;          // movements whose amount is no number (left out)
};
// Copies the statement's movements into CONTAS_TMP, rows of this workstation
// only (CNT_TERMINAL): an amount this workstation already has there, not yet
// matched, gets CNT_DOCT set; any other non-zero amount a new row whose
// CNT_COD is the CNT_ID the database gave it. One transaction.
ResultadoExtrato ImportaExtrato(core::Conexao& cx, const QStringList& linhas, const QString& terminal);

struct SomaTarifas {
    core::Decimal soma;
    int somadas = 0;
    int semValor = 0;          // fee lines whose fee is no number (left out)
};
// The fee lines' sum ("DESP" or "TAR" at position 12).
SomaTarifas SomaTarifasDoExtrato(const QStringList& linhas);

} // namespace finance::slips

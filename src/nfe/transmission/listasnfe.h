#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// What the transmission tab reads and writes, apart from its widgets: the note
// lists of one emitter, the marks of the not-transmitted notes, the coupon
// search, the unread-message count, and the small rules of the tab (row
// colours, the enabling of the action buttons, the check digit and the
// decimal form of amounts).
namespace nfe::transmission {

// One row of a note list, in the cells the grids show.
struct NotaListada {
    QString selecao;        // "X" or empty
    QString codigo;         // series "000" and number "000000000"
    QString destinatario;   // the recipient's name; empty when not found
    QString descricao;      // the nature of operation
    QString total;
    QString emissao;        // the first 10 characters of the emission date
    QString situacao;
    QString cce;
    QString impressa;       // "S" or "N"
    QString enviada;        // "S" or "N"
    QString chave;
};

// Notes on a page of the transmitted list.
inline constexpr int NotasPorPagina = 300;

// The recipient's name of a note list in one join, for a statement whose
// NOTA_FISCAL_ELETRONICA is "N": the joins (after "FROM NOTA_FISCAL_ELETRONICA
// N") and the column NOME_DESTINATARIO, a customer's CLINOM for kind 'C', a
// supplier's FORNOM for any other kind.
QString JuncaoNomeDestinatario();
QString ColunaNomeDestinatario();

// EMP_COD of the firm whose EMP_CNPJ and EMP_NOM equal the labels; empty when none.
QString CodigoEmpresaEmitente(const QString& cnpj, const QString& nome);

// The emitter's notes transmitted between today minus 7 days and today, in the
// order of the query (series descending, number ascending): the grid inserts
// each one under its header, so it shows the reverse.
QVector<NotaListada> NotasTransmitidasRecentes(const QString& cnpj, const QString& nome, const QDate& hoje);

// The not-transmitted notes of the first firm with this CNPJ, in the order of
// the query (series and number descending).
QVector<NotaListada> NotasNaoTransmitidas(const QString& cnpj);

// The recipient filter of the transmitted list, read from the caption of
// lblDestinatario: the code before the first "-" (the whole caption when none
// follows its first character), 'F' with "(FORNECEDOR)" in it, else 'C'.
struct FiltroDestinatario {
    QString codigo;
    QString tipo;
};
std::optional<FiltroDestinatario> LeFiltroDestinatario(const QString& legenda);

// A page of the transmitted list: the first one, the older notes below a
// number (">") or the newer notes above one ("<").
enum class Pagina { Primeira, Anteriores, Seguintes };
// In the order of the query: series and number descending for the first page
// and the older notes, ascending for the newer notes. `numero` is the bound of
// a page step, compared with the absolute note number whatever the series.
QVector<NotaListada> PaginaTransmitidas(const QString& cnpj, const QString& nome, const QString& legendaDestinatario,
                                        Pagina pagina, qint64 numero = 0);

// Writes the mark of a not-transmitted note ("X" or empty) of the first firm
// with this CNPJ; `codigo` is the 12-character note code. False when the code
// is no note code.
bool GravaSelecaoNota(const QString& cnpj, const QString& codigo, bool marcada);

// The coupon search of TXTCUPOMPES: whether the box is emptied, and the texts
// of lblinfo1 and lblinfo2.
struct ResultadoCupom {
    bool limpaCaixa = false;
    QString info1;
    QString info2;
};
ResultadoCupom PesquisaCupom(const QString& texto);

// Rows of mensagem_tovin whose MSG_STATUS is 'N'.
int MensagensNaoLidas();

// Row colours of the lists of transmitted notes, as colour numbers.
int CorSituacao(const QString& situacao);
// The brighter palette of the repaints offered to callers.
int CorSituacaoViva(const QString& situacao);

// The buttons of the transmitted notes, as HabilitaAcoesPorSituacao leaves them
// for the marked rows (situation and "IMPRESSA" cell, top to bottom). `xml` is
// the state of "Gera XML/PDF" before: it keeps it unless a row sets it.
struct LinhaMarcada {
    QString situacao;
    QString impressa;
};
struct EstadoAcoes {
    bool consultar = false;
    bool imprimir = false;
    bool cancelar = false;
    bool duplicar = false;
    bool cartaCorrecao = false;
    bool email = false;
    bool xml = false;
};
EstadoAcoes AcoesPorSituacao(const QVector<LinhaMarcada>& marcadas, bool xml);

// The distinct situations of the marked rows, in row order, joined with "|"
// (one is added only when the joined text does not contain it yet).
QString SituacoesMarcadas(const QStringList& situacoes);
// True when that mix is refused: exactly two situations, neither of them
// "AUTORIZADO" nor "CANCELADO".
bool MisturaRecusada(const QString& situacoesJuntas);

// The modulus-11 check digit of a digit string (weights 2 to 9 from the right).
// A text with anything but digits raises Erro.
int DigitoModulo11(const QString& digitos);

// A number text with `casas` decimals, a decimal point and no thousands
// separator: with exactly one comma the dots are dropped and the comma is the
// decimal separator, otherwise the commas are dropped. A text that is then no
// number is given back as it became.
QString FormataDecimalNFe(const QString& texto, int casas);

} // namespace nfe::transmission

#pragma once

#include "core/decimal.h"
#include "core/registros.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace core {
class Conexao;
}

namespace finance::payables {

// One cheque of CHEQUES_IMP, as typed.
struct Cheque {
    QString codigo;
    QString portador;
    QString valor;     // as the value box shows it, "1.234,56"
    QString cidade;
    QString emissao;   // dd/mm/yyyy
    QString predata;   // dd/mm/yyyy or empty
};

// The cheques waiting to be printed, in the table's order; the printed ones
// by issue date, oldest first (the list puts each above the one before).
QList<Cheque> ChequesAImprimir(core::Conexao& cx);
QList<Cheque> ChequesImpressos(core::Conexao& cx);

// Stores a waiting cheque under the next free code (the code taken and the
// row written under the code's lock); the code.
QString GravaCheque(core::Conexao& cx, const Cheque& c);
void ApagaCheque(core::Conexao& cx, const QString& codigo);
// A printed cheque back to the waiting list.
void VoltaChequeParaImpressao(core::Conexao& cx, const QString& codigo);

// The completion of a typed payee or city: the column's value of the first
// cheque whose column begins with the text (apostrophes removed from it, the
// text taken literally), or empty when none does.
enum class ColunaCheque { Portador, Cidade };
QString CompletaCheque(core::Conexao& cx, ColunaCheque coluna, const QString& texto);

// The amount in words as the cheque prints it, "### " + upper-case words +
// " ###", and that text split into its two lines: the first takes words while
// it stays under 70 characters.
QString ExtensoCheque(const core::Decimal& valor);
QStringList LinhasExtensoCheque(const QString& extenso);

// The claim of a print run: of these listed cheques, those still waiting are
// marked printed in one transaction and returned in the order given (the
// others, printed, taken or removed meanwhile, are left out). A waiting
// cheque never changes but for its mark, so the listed values are the
// stored ones. DevolveCheques puts them back.
QList<Cheque> ReservaCheques(core::Conexao& cx, const QList<Cheque>& listados);
void DevolveCheques(core::Conexao& cx, const QList<Cheque>& cheques);

// One text of the cheques' print: its page (from 1), position in twips and
// font size (TAHOMA).
struct TextoCheque {
    int pagina = 1;
    int x = 0;
    int y = 0;
    double tamanho = 10;
    QString texto;
};

// The positions of the document "cheque", read once a run from TABULACAO:
// per field name (upper case), its column and line texts.
struct PosicoesCheque {
    QHash<QString, std::pair<QString, QString>> cadastradas;
};
PosicoesCheque PosicoesDoCheque(core::Conexao& cx);

// The texts of the cheques, four to a page 4300 twips apart: VALOR,
// EXTENSO1, EXTENSO2, PORTADOR, CIDADE, DIA, MESEXTENSO and ANO in size 10,
// then "BOM PARA " and a valid good-for date at PREDATA in size 12. A field
// without a position is asked of the position lookups for each cheque (which
// say so for the column and for the line) and prints at 0 plus the offset; a
// position that is not a number prints at 0, after invalida(campo) (once a
// field per run).
QList<TextoCheque> TextosDosCheques(const QList<Cheque>& cheques, const PosicoesCheque& posicoes,
                                    const std::function<void(const QString& campo)>& invalida);

// The texts sent as one job to the printer; false with the reason when the
// printer did not take it.
bool ImprimeTextosCheques(const QString& impressora, const QList<TextoCheque>& textos, QString& erro);

// The cheques, printed or not, issued within the period (both ends), latest
// first, as PORTADOR, VALOR, CIDADE, EMISSAO and PREDATADO.
core::Registros ChequesDoPeriodo(core::Conexao& cx, const QDate& inicio, const QDate& fim);

} // namespace finance::payables

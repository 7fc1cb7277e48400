#pragma once

#include "nfe/transmission/itensnfearquivo.h"
#include "nfe/transmission/secoesnfe.h"

#include "core/decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {
class Registros;
}

// The data of one note of the older NF-e window as the NF-e control takes it:
// nine arrays of text and the index of the last duplicate, each array of the
// control's size, built from the note's rows and from the emitter and
// recipient groups (blocosnotafisc.h). Every number is a decimal text with a
// point and no grouping; a value that is no number counts as zero where a
// decimal text is asked for. Queries run on the program's connection with
// bound values; their errors go to the caller.
namespace nfe_legacy::transmission {

using nfe::transmission::ItemNFe;
using nfe::transmission::NotaNFe;

// The note's four ICMS running totals, added unrounded by the item ICMS group:
// exact, as thousandths of the stored columns (which hold three decimals) and
// whatever else was added.
class TotaisIcmsNotaFisc {
public:
    enum Qual { BC, ICMS, BCST, ST };
    void soma(Qual q, const core::Decimal& v) { m_resto[q] += v; }
    void somaMilesimos(Qual q, long long milesimos) { m_milesimos[q] += milesimos; }
    core::Decimal valor(Qual q) const;
private:
    long long m_milesimos[4] = {0, 0, 0, 0};
    core::Decimal m_resto[4];
};

// The control's ten arguments. The two-dimensional arrays hold the cell first
// and the item or duplicate second: VETOR_DET[celula][item].
struct DadosNFeControle {
    static constexpr int CelulasIde = 37;
    static constexpr int CelulasEmit = 16;
    static constexpr int CelulasDest = 40;
    static constexpr int CelulasItem = 155;
    static constexpr int CelulasTotal = 39;
    static constexpr int CelulasTransp = 29;
    static constexpr int CelulasCobr = 7;
    static constexpr int DuplicatasDoArray = 12;   // columns the duplicates array always has
    static constexpr int DuplicatasMaximas = 120;  // the NF-e layout's limit
    static constexpr int CelulasInfAdic = 13;
    static constexpr int CelulasExtra = 2;
    static constexpr int ItensMaximos = 990;

    QStringList VETOR_IDE = QStringList(CelulasIde);
    QStringList VETOR_EMIT = QStringList(CelulasEmit);
    QStringList VETOR_DEST = QStringList(CelulasDest);
    QList<QStringList> VETOR_DET = QList<QStringList>(CelulasItem);
    QStringList VETOR_TOTAL = QStringList(CelulasTotal);
    QStringList VETOR_TRANSP = QStringList(CelulasTransp);
    qint16 ULTIMA_DUPLICATA = -1;
    QList<QStringList> VETOR_COBR = QList<QStringList>(CelulasCobr, QStringList(DuplicatasDoArray));
    QStringList VETOR_INFADIC = QStringList(CelulasInfAdic);
    QStringList VETOR_EXTRA = QStringList(CelulasExtra);

    TotaisIcmsNotaFisc totaisIcms;

    // The destination-state share of each item (one cell per item and one
    // more), which the XML post-edit writes: not an argument of the control.
    struct Partilha {
        QStringList vBCUFDest, pFCPUFDest, pICMSUFDest, pICMSInter, pICMSInterPart, vFCPUFDest, vICMSUFDest,
            vICMSUFRemet;
    } partilha;

    int itens() const { return int(VETOR_DET.first().size()); }
    QString& det(int celula, int item) { return VETOR_DET[celula][item]; }
    const QString& det(int celula, int item) const { return VETOR_DET[celula][item]; }
};

// The local offset from UTC at that moment in its own time zone (a moment of
// local time: the system's zone), "+HH:MM" or "-HH:MM": -03:00, +00:00, +05:30.
QString FusoHorario(const QDateTime& momento);

// The note row of the current row of a selection (its columns as texts).
NotaNFe NotaDaLinhaNotaFisc(const core::Registros& notas);

// The note's departure (NFE_DTSAIDAENTRADA, NFE_HORASAIDAENTRADA): none
// without a date; a time of "00:00:00" or none counts as midnight.
struct SaidaNotaFisc {
    bool temData = false;
    QDate data;
    bool temHora = false;
    QTime hora;
};
SaidaNotaFisc SaidaDaNotaFisc(const NotaNFe& nota);

// The rows beside a note that its arrays read, fetched by one statement: the
// referenced documents (each kind in its table's order, as
// nfe::transmission::LeReferenciasNFe gives them), the pick-up and delivery
// places (the eight texts of each, empty when the note has none) and the
// duplicates by due date (as nfe::transmission::LeDuplicatasNFe).
struct AnexosNotaFisc {
    QList<nfe::transmission::ReferenciaNFe> referencias;
    QStringList retirada, entrega;
    QList<nfe::transmission::DuplicataNFe> duplicatas;
    // The note complements fiscal coupons (a CUPOM_NFE row of its code).
    bool comCupons() const;
};
AnexosNotaFisc LeAnexosNotaFisc(const NotaNFe& nota);
// The note of that issuer, series and number (as NotaNFe::Le reads it) with
// the same rows beside it, read by one statement; none without the note.
struct NotaComAnexosNotaFisc {
    NotaNFe nota;
    AnexosNotaFisc anexos;
};
std::optional<NotaComAnexosNotaFisc> LeNotaComAnexosNotaFisc(const QString& emitente, const QString& serie,
                                                             const QString& numero);

// The builders, in the order the generation calls them. Each sizes its array
// afresh. The emitter and recipient arrays read the groups the fills left.
// The forms without AnexosNotaFisc read the rows they need themselves; the
// identification's VerProc is the registry value unless given, through
// VersaoProcessoNfe (the program's version when empty).
void MontaVETOR_IDE(DadosNFeControle& d, const NotaNFe& nota);
void MontaVETOR_IDE(DadosNFeControle& d, const NotaNFe& nota, const AnexosNotaFisc& anexos, const QString& verProc);
// EMIT_REGIME other than "1", "2", "3" becomes "1", in the group too.
void MontaVETOR_EMIT(DadosNFeControle& d);
// Also writes VETOR_IDE cell 34 (idDest).
void MontaVETOR_DEST(DadosNFeControle& d, const NotaNFe& nota);
void MontaVETOR_DEST(DadosNFeControle& d, const NotaNFe& nota, const AnexosNotaFisc& anexos);

// The item array and the eight share arrays sized for that many items (all
// cells empty), and the ICMS totals zeroed.
void DimensionaVETOR_DET(DadosNFeControle& d, int itens);

// What every item of the note shares.
struct NotaDosItensNotaFisc {
    bool mesmaUf = true;     // DEST_UF equals EMIT_UF
    bool comCupons = false;  // the note complements fiscal coupons (CUPOM_NFE rows of its code)
    QString pedido;          // NFE_PEDIDO
    int casas = 2;           // INI_NFE_CASAS_APOS_VIRGULA
};
NotaDosItensNotaFisc NotaDosItensDe(const NotaNFe& nota);
NotaDosItensNotaFisc NotaDosItensDe(const NotaNFe& nota, const AnexosNotaFisc& anexos);

// The product columns an item is read with.
QStringList ColunasProdutoNotaFisc();
// The note's items (12-digit code, issuer) in item-number order with their product's columns.
QList<ItemNFe> LeItensNotaFisc(const QString& codigoNota, const QString& emitente);
// The same items read with whether each one's ITEMNFE_NCM has a row in NCM
// (semNcm: the count of those that have none).
struct ItensComNcmNotaFisc {
    QList<ItemNFe> itens;
    int semNcm = 0;
};
ItensComNcmNotaFisc LeItensComNcmNotaFisc(const QString& codigoNota, const QString& emitente);

// The cells of the item that neither the item ICMS group, the destination
// share nor the charge apportioning write: product, quantities and prices,
// CFOP, IPI, import tax, PIS, COFINS and the fixed cells. Cell 92 (the fuel
// code) is written apart, after the ICMS steps.
void PreencheItemNotaFisc(DadosNFeControle& d, int item, const ItemNFe& linha, const NotaDosItensNotaFisc& nota);
void PreencheCombustivelItemNotaFisc(DadosNFeControle& d, int item, const ItemNFe& linha);

// The note's freight, insurance, discount and other expenses shared over its
// items by quantity into cells 14, 15, 16 and 96 (both passes): each item its
// own stored share, the item that ends the quantity the remainder, then the
// last item whatever makes the cells add up to the note's value.
void RateiaEncargosNotaFisc(DadosNFeControle& d, const QList<ItemNFe>& itens, const NotaNFe& nota, int casas);

void MontaVETOR_TOTAL(DadosNFeControle& d, const NotaNFe& nota);

// The transport values of the generation (LIMPA_DADOS_TRANSPORTE empties them and makes the mode "9").
struct DadosTransporteNotaFisc {
    QString modFrete, nome, ie, endereco, uf, cidade, cnpjCpf, placa, ufPlaca, rntc, especie, marca, numeracao,
        pesoBruto, pesoLiquido, quantidade;
};
DadosTransporteNotaFisc& DADOS_TRANSPORTE_NFE();
void LIMPA_DADOS_TRANSPORTE();
// The carrier of nfe_trans with the note's vehicle and volumes, or LIMPA_DADOS_TRANSPORTE without one.
void PREENCHE_DADOS_TRANSPORTE(const NotaNFe& nota);
void MontaVETOR_TRANSP(DadosNFeControle& d);

// The additional information: NFE_INFOADD cleaned, then one part per referenced coupon.
QString InformacaoAdicionalNotaFisc(const NotaNFe& nota);
QString InformacaoAdicionalNotaFisc(const NotaNFe& nota, const AnexosNotaFisc& anexos);
void MontaVETOR_INFADIC(DadosNFeControle& d, const NotaNFe& nota);
void MontaVETOR_INFADIC(DadosNFeControle& d, const NotaNFe& nota, const AnexosNotaFisc& anexos);

// The invoice and the duplicates by due date; the array grows past its 12
// columns up to the layout's 120 duplicates. More refuses the note: false,
// with MENSAGEM_ERRO_NFE, and the array left empty.
bool MontaVETOR_COBR(DadosNFeControle& d, const NotaNFe& nota);
bool MontaVETOR_COBR(DadosNFeControle& d, const NotaNFe& nota, const AnexosNotaFisc& anexos);
void MontaVETOR_EXTRA(DadosNFeControle& d);

} // namespace nfe_legacy::transmission

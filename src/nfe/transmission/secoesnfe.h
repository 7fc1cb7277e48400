#pragma once

#include "emitentenfe.h"
#include "totaisnfe.h"

#include "core/decimal.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The sections of the NF-e data file that describe the document: identification,
// referenced documents, parties, pick-up place, totals, transport, billing,
// payment and additional information. Each writer takes its values and returns
// the section's text, header included; the readers below fetch the rows the
// writers need. The run's dates come from the program's clock.
namespace nfe::transmission {

// A note row: each column's text as the row set gives it ("" for Null), looked
// up without regard to letter case.
class NotaNFe {
public:
    NotaNFe() = default;
    // The NOTA_FISCAL_ELETRONICA row of that issuer, series and number.
    static std::optional<NotaNFe> Le(const QString& emitente, const QString& serie, const QString& numero);
    QString operator[](const QString& coluna) const { return m_colunas.value(coluna.toUpper()); }
    void define(const QString& coluna, const QString& valor) { m_colunas.insert(coluna.toUpper(), valor); }
    // Series formatted "000" followed by the number formatted "000000000".
    QString codigo() const;
private:
    QHash<QString, QString> m_colunas;
};

// The 12-digit code of a note: series "000" and number "000000000" (absolute values).
QString CodigoNotaNFe(const QString& serie, const QString& numero);

// [infNFe]
QString infNFe();

// [Identificacao]
struct IdentificacaoNFe {
    QString natOp;            // NFE_NATUOPER
    QString serie;            // NFE_SERIE
    QString nNF;              // NFE_NUMERO
    QString dataEmissao;      // NFE_DTEMISS
    QString tipoDoc;          // NFE_TIPODOC ("1-Saida")
    QString formaEmissao;     // NFE_FORMAEMISS
    QString finalidade;       // NFE_FINALIDADEEMISS
    QString tipoConsumidor;   // NFE_TIPO_CONSUMIDOR
    QString tipoVenda;        // NFE_TIPO_VENDA
    bool mesmaUf = false;     // NFE_UF equals the recipient's UF in its register
};
QString Identificacao(const IdentificacaoNFe& ide);

// [NFRef###]: one referenced document.
struct ReferenciaNFe {
    QString tipo;    // "NFe", "ECF", "CTE", "NFP", "NF"
    QString chave;   // NFe and CTE
    QString modeloEcf, numeroEcf, coo;                // ECF
    QString cUF, aamm, cnpj, ie, mod, serie, nNF;     // NFP and NF; aamm as stored ("03/19")
};
QString NFRef(int numero, const ReferenciaNFe& ref);
// A referenced document of one kind from its stored fields (campo(i), from 0),
// in the order each kind's table keeps them: NFe and CTE the key; ECF the
// model, the ECF number and the COO; NFP the state code, year-month, CNPJ or
// CPF, IE, model, series and number; NF the same without IE and model.
ReferenciaNFe ReferenciaNFeDosCampos(const QString& tipo, const std::function<QString(int)>& campo);
// The note's referenced documents in file order: NF-e keys, coupons, CT-e keys,
// producer notes, model 1/1A notes.
QList<ReferenciaNFe> LeReferenciasNFe(const NotaNFe& nota);

// [Emitente] and [Destinatario] from the loaded sets.
QString Emitente(const EmitenteAcbr& e);
QString Destinatario(const DestinatarioAcbr& d);

// [Retirada]
struct RetiradaNFe {
    QString cnpjCpf, endereco, numero, complemento, bairro, codigoCidade, cidade, uf;
};
QString Retirada(const RetiradaNFe& r);
std::optional<RetiradaNFe> LeRetiradaNFe(const NotaNFe& nota);

// [TOTAL]: the running totals, the note's IPI total and its charges as stored.
struct ValoresTotalNFe {
    TotaisNfeAcbr totais;
    core::Decimal vIPI;
    QString frete, seguro, desconto, outras;   // NFE_VALORFRETE, NFE_VALORSEGURO, NFE_VALDESCONTO, NFE_OUTRASDESP
};
QString TOTAL(const ValoresTotalNFe& v, int casas);

// [retTrib]: passed amounts, in key order.
struct ValoresRetTrib {
    QString vRetPIS, vRetCOFINS, vRetCSLL, vBCIRRF, vIRRF, vBCRetPrev, vRetPrev;
};
QString retTrib(const ValoresRetTrib& v);

// [Transportador]
struct TransportadorNFe {
    QString modFrete;   // NFE_MODFRETE
    QString CNPJCPF, xNome, IE, xEnder, xMun, UF, vServ, vBCRet, pICMSRet, vICMSRet, CFOP, cMunFG, Placa, UFPlaca,
        RNTC, vagao, balsa;
};
QString Transportador(const TransportadorNFe& t);
// The carrier NFE_TRANS of the note with its vehicle; only modFrete without the carrier's row.
TransportadorNFe LeTransportadorNFe(const NotaNFe& nota);

// [FATURA]
QString FATURA(const QString& nFat, const core::Decimal& vNF, const QString& desconto, int casas);

// [Duplicata###]
struct DuplicataNFe {
    QString vencimento;   // DUP_VENC
    QString valor;        // DUP_VALOR
    QString numero;       // DUP_NUMERO
};
QString Duplicata(int numero, const QString& dVenc, const QString& vDup, int casas);
// The note's installments by due date.
QList<DuplicataNFe> LeDuplicatasNFe(const NotaNFe& nota);
// Every [Duplicata###] of the note: its installments, or the one made up for an
// exit note of non-zero total without any (due on the day of the run).
QString DuplicatasNFe(const QList<DuplicataNFe>& duplicatas, const QString& tipoDoc, const core::Decimal& vNF,
                      int casas);

// [PAG001]
QString PAG(const QString& formaPagamento, const core::Decimal& vNF, int casas);

// [Compra], every key empty.
QString Compra();

// [Volume###]
QString Volume(int numero, const QString& qVol, const QString& esp, const QString& marca, const QString& nVol,
               const QString& pesoL, const QString& pesoB);

// The note-level values the closing sections need besides the note row.
struct FechamentoNFe {
    TotaisNfeAcbr totais;
    core::Decimal vIPI;
    QString baseIss;    // sum of the service items' ISSQN base (decimal point)
    QString valorIss;   // sum of their ISSQN value
    QString regime;     // EMP_REGIME of the issuer
};

// Sections 1 to 6 of the file (before the items): infNFe, Identificacao, the
// references, Emitente, Destinatario when given, Retirada when the note has one.
QString SecoesAberturaNFe(const NotaNFe& nota, const EmitenteAcbr& emitente, const DestinatarioAcbr* destinatario);
// Sections after the items: TOTAL to Compra.
QString SecoesFechamentoNFe(const NotaNFe& nota, const FechamentoNFe& valores, int casas);

} // namespace nfe::transmission

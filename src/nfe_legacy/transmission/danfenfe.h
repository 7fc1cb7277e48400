#pragma once

#include "core/registros.h"
#include "reports/engine/relatorio.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The DANFE of the older NF-e path: an authorised NF-e (an nfeProc: the signed
// note and its protocol) read into the texts the document prints, and the
// report that draws it on the layout DanfeNFe of the area nfe_legacy.
namespace nfe_legacy::transmission {

struct ItemDanfe {
    QString codigo, descricao, adicional, ncm, cst, cfop, unidade, quantidade, valorUnitario, valorTotal, baseIcms,
        valorIcms, valorIpi, aliquotaIcms, aliquotaIpi;
};

struct DuplicataDanfe {
    QString numero, vencimento, valor;
};

// Every text as printed: documents masked, dates dd/mm/yyyy, amounts with the
// decimal comma and thousands dots.
struct DadosDanfe {
    QString chave;               // 44 digits
    QString ambiente;            // tpAmb
    QString natureza, tipo, numero, serie, emissao, saida, horaSaida;
    QString protocolo;           // nProt + " - " + dhRecbto
    QString emitNome, emitFantasia, emitEndereco, emitBairroCidade, emitFone, emitIe, emitIeSt, emitDocumento;
    QString destNome, destDocumento, destEndereco, destBairro, destCep, destMunicipio, destFone, destUf, destIe;
    // Tax totals, in the order of the layout's two rows.
    QString vBC, vICMS, vBCST, vST, vII, vICMSUFRemet, vFCPUFDest, vPIS, vProd;
    QString vFrete, vSeg, vDesc, vOutro, vIPI, vICMSUFDest, vTotTrib, vCOFINS, vNF;
    QString transNome, transFrete, transAntt, transPlaca, transPlacaUf, transDocumento, transEndereco,
        transMunicipio, transUf, transIe;
    QString volQuantidade, volEspecie, volMarca, volNumeracao, volPesoBruto, volPesoLiquido;
    QString fatura;              // the invoice line (nFat, values), empty without one
    QList<DuplicataDanfe> duplicatas;
    QString informacoes;         // infAdFisco and infCpl
    QList<ItemDanfe> itens;
};

// Reads an nfeProc of an authorised note (libxml2: no network, no DTD, no
// entity). False with the reason in erro for a document that is not well
// formed, has a document type, is no nfeProc holding an NFe and the protNFe
// of an authorisation (cStat 100 or 150), or whose protocol names another key.
bool LeDanfe(const QByteArray& xml, DadosDanfe& dados, QString& erro);

// The key in eleven groups of four digits.
QString ChaveEmGrupos(const QString& chave44);

// The DANFE layout as a note's report uses it: landscape stretches it to the
// wider page.
reports::Layout LayoutDanfe(bool paisagem);
// The rows the layout's detail prints: invoice lines, items (a long
// description goes on in the rows below its item) and the additional data cut
// into lines of the layout's width.
core::Registros LinhasDanfe(const DadosDanfe& dados, const reports::Layout& layout);

// The whole report of a note: the layout with the note's texts, the logo (a
// file that does not exist prints no picture), the rows and its page count.
reports::Relatorio MontaDanfe(const DadosDanfe& dados, const QString& arquivoLogo, bool paisagem);

} // namespace nfe_legacy::transmission

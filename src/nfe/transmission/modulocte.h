#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The CT-e data text (model 57) that the fiscal-document monitor reads: an INI
// text, one writer per section. A writer only builds text; the party, place and
// document writers read CIDADES to check city codes. Each section is a header
// line "[name]" and one "key=value" line per key, every line ending in CR LF, so
// sections join as they are. The text goes to the monitor in Windows-1252.
//
// Text arguments reach the text with every control character (CR, LF, tab ...)
// and every character Windows-1252 lacks turned into a blank before any cut, so
// no argument can start a line of its own.
namespace nfe::transmission {

// A section (or a whole data text) and the validation messages its checks
// gathered, in the order of the checks. The writers never refuse: the text is
// complete whatever the messages say, and the caller decides whether they stop it.
struct SecaoCTe {
    QString texto;
    QStringList mensagens;
    // The messages one per line (CR LF between them).
    QString linhasMensagens() const;
    SecaoCTe& operator+=(const SecaoCTe& outra);
};

// The source of cCT: a whole number from 0 to limite - 1. libsodium's uniform
// draw unless a test installed another; an empty function restores it.
using SorteioCTe = std::function<std::uint32_t(std::uint32_t limite)>;
void DefineSorteioCTe(SorteioCTe sorteio);

// ---- Document, parties and places ----------------------------------------------

struct IdeCTe {
    QString serie;
    QString nCT;
    QString cfop;
    QString natOp;
    QString dhEmi;          // a date and time: dd/mm/yyyy hh:mm:ss or yyyy-mm-dd hh:mm:ss
    int forPag = 0;
    int tpImp = 0;
    int tpEmis = 0;
    int tpCTe = 0;
    int tpServ = 0;
    int modal = 0;
    int retira = 0;
    QString xDetRetira;
    QString ufEmitente;     // abbreviation or IBGE code
    QString cMunEnv;        // IBGE city codes
    QString cMunIni;
    QString cMunFim;
};
SecaoCTe ideCTe(const IdeCTe& ide);

SecaoCTe toma3CTe(int toma);

struct ComplCTe {
    QString xCaracAd;
    QString xCaracSer;
    QString xEmi;
    int tpPer = 0;
    int tpHor = 0;
    QString dProg;          // programmed or first date
    QString dFim;           // last date
    QString hIni;           // first (or programmed) time
    QString hFim;           // last time
    QString origCalc;
    QString destCalc;
    QString xObs;
};
SecaoCTe complCTe(const ComplCTe& dados);

// One party of the transport. The writers take the fields their section has.
struct ParteCTe {
    QString documento;      // CNPJ (or CPF where the section allows it)
    QString ie;
    QString nome;
    QString fantasia;
    QString logradouro;
    QString numero;
    QString complemento;
    QString bairro;
    QString cidade;         // IBGE city code
    QString cep;
    QString fone;
    QString email;
};
SecaoCTe emitCTe(const ParteCTe& parte);
SecaoCTe remCTe(const ParteCTe& parte);
SecaoCTe expedCTe(const ParteCTe& parte);
SecaoCTe recebCTe(const ParteCTe& parte);
SecaoCTe DestCTe(const ParteCTe& parte);
// Places use documento, nome, logradouro, numero, complemento, bairro and cidade.
SecaoCTe locColetaCTe(const ParteCTe& local);
SecaoCTe locEntCTe(const ParteCTe& local);

// An abbreviation or a state code, any letter case: the code (codigo true) or
// the abbreviation; empty when it is neither.
QString CodigoUFCTe(const QString& valor, bool codigo);
// The CFOP's digits looked up among the CFOPs a CT-e carries: "VALIDO" when
// soValida, its description otherwise; empty when it is not one of them.
QString DescricaoCfopCTe(bool soValida, const QString& cfop);

// ---- Values, taxes, cargo and carried documents ----------------------------------
// Amounts are texts in the screen form ("1.234,50"); one that is not a number
// counts as zero.

SecaoCTe vPrestCTe(const QString& vTPrest, const QString& vRec);
SecaoCTe CompCTe(int numero, const QString& xNome, const QString& vComp);

SecaoCTe ICMS00CTe(const QString& vBC, const QString& pICMS, const QString& vICMS);
SecaoCTe ICMS20CTe(const QString& pRedBC, const QString& vBC, const QString& pICMS, const QString& vICMS);
SecaoCTe ICMS45CTe(const QString& cst);
SecaoCTe ICMS60CTe(const QString& vBCSTRet, const QString& pICMSSTRet, const QString& vICMSSTRet,
                   const QString& vCred);
SecaoCTe ICMS90CTe(const QString& pRedBC, const QString& vBC, const QString& pICMS, const QString& vICMS,
                   const QString& vCred);
SecaoCTe ICMSOutraUFCTe(const QString& pRedBC, const QString& vBC, const QString& pICMS, const QString& vICMS);
SecaoCTe ICMSSNCTe(const QString& vTotTrib, const QString& infAdFisco);

SecaoCTe infCargaCTe(const QString& vCarga, const QString& proPred, const QString& xOutCat);
SecaoCTe infQCTe(int numero, int cUnid, const QString& tpMed, const QString& qCarga);
SecaoCTe infSegCTe(int numero, int respSeg, const QString& xSeg, const QString& nApol, const QString& nAver,
                   const QString& vCarga);

SecaoCTe infNFeCTe(int numero, const QString& chave, const QString& pin, const QString& dPrev);

struct InfNFCTe {
    QString serie;
    QString nDoc;
    QString dEmi;
    QString nCFOP;
    QString mod;
    QString nRoma;
    QString nPed;
    QString dPrev;
    QString vBC;
    QString vICMS;
    QString vBCST;
    QString vST;
    QString nPeso;
    QString pin;
    QString vProd;
    QString vNF;
};
SecaoCTe infNFCTe(int numero, const InfNFCTe& nf);

struct InfOutrosCTe {
    QString tpDoc;
    QString descOutros;
    QString nDoc;
    QString dEmi;
    QString vDocFisc;
    QString dPrev;
};
SecaoCTe infOutrosCTe(int numero, const InfOutrosCTe& outro);

SecaoCTe infUnidTranspCTe(int numero, int tpUnidTransp, const QString& idUnidTransp, const QString& qtdRat);
SecaoCTe lacUnidTranspCTe(int numero, const QString& nLacre);
SecaoCTe infUnidCargaCTe(int numero, int tpUnidCarga, const QString& idUnidCarga, const QString& qtdRat);
SecaoCTe lacUnidCargaCTe(int numero, const QString& nLacre);

SecaoCTe RodoCTe(const QString& rntrc, const QString& dPrev, int lota, const QString& ciot);

// The written forms of an amount in the screen form: M2 and M4 with a decimal
// point and no grouping ("1234.50"), S2 and S3 in the screen form ("1.234,50");
// M2+ is M2 when the amount is above zero and empty otherwise.
QString FormaM2(const QString& valor);
QString FormaM4(const QString& valor);
QString FormaS2(const QString& valor);
QString FormaS3(const QString& valor);
QString FormaM2Positivo(const QString& valor);

// ---- The road CT-e --------------------------------------------------------------

struct ComponenteCTe {
    QString xNome;
    QString vComp;
};
struct CTeRodoviario {
    IdeCTe ide;
    int toma = 0;
    ComplCTe complemento;
    ParteCTe emitente;
    ParteCTe remetente;
    ParteCTe destinatario;
    QString vTPrest;
    QString vRec;
    QList<ComponenteCTe> componentes;   // [Comp001], [Comp002] ...
    QString vBC;                         // [ICMS00]
    QString pICMS;
    QString vICMS;
    QString vCarga;                      // [infCarga]
    QString proPred;
    QString xOutCat;
    int cUnid = 0;                       // [infQ001]
    QString tpMed;
    QString qCarga;
    QString chaveNFe;                    // [infNFe001]
    QString pinNFe;
    QString dPrevNFe;
    QString rntrc;                       // [Rodo]
    QString dPrevRodo;
    int lota = 0;
    QString ciot;
};
// [ide], [toma3], [compl], [emit], [rem], [Dest], [vPrest], the components,
// [ICMS00], [infCarga], [infQ001], [infNFe001] and [Rodo], joined, with every
// section's messages in that order.
SecaoCTe ComporCTeRodoviario(const CTeRodoviario& cte);

} // namespace nfe::transmission

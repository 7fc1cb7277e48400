// The imported note tables: the note's header, issuer, recipient, carrier,
// duplicatas, items and package links, written from the node rows of the note
// and the import grid.
#include "abaimportacao.h"

#include "internoxml.h"
#include "nosxml.h"

#include "stock/acertoestoque.h"
#include "stock/frmacertoestoque.h"

#include "core/buscas.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/inserevarios.h"
#include "widgets/grade.h"

#include <QDate>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTime>

#include <cmath>

namespace stock::xml_import {
namespace {

using platform::Icon;
using namespace interno;

// A column written from a tag: its tag, the group its path must hold (items),
// its kind ('T' text of `tamanho` characters, 'I' whole number, 'F' number of
// `tamanho` whole digits, 'D' date) and whether the (N) rule holds.
struct TabColuna {
    const char* coluna;
    const char* tag;
    // An empty group means the tag is looked up by its name alone. A filled one makes the lookup
    // "group|tag", so "CST" with "ICMS" reads "ICMS|CST" and is kept apart from "PIS|CST".
    const char* grupo;
    char tipo;
    // tabValor reads this for 'T' columns only: a text that is no number is then stored as 0. For
    // 'I', 'F' and 'D' it changes nothing, since those kinds have their own fallback.
    bool n;
    // Characters for 'T' and whole digits for 'F'. For 'I' and 'D' it is not read, so the tables
    // give 0 there.
    int tamanho;
};

bool tabEhNumero(const QString& t) { return core::Decimal::leSql(t.trimmed()).has_value(); }

// A value as its column takes it: texts cut to the column, numbers that are
// none (or too large for the column) as 0, dates that are none as zero.
QVariant tabValor(char tipo, bool n, int tamanho, const QString& bruto)
{
    // Numbers and dates are read from the trimmed text, while the text branch at the end cuts the
    // untrimmed value, so its outer spaces count towards the column's length.
    const QString texto = bruto.trimmed();
    switch (tipo) {
    case 'I': {
        static const core::Decimal maior(2147483647LL);
        const auto v = core::Decimal::leSql(texto);
        // The limit itself is refused too: 2147483646 passes, 2147483647 and -2147483647 become 0.
        // The test comes before the rounding.
        if (!v || v->abs() >= maior)
            return QStringLiteral("0");
        return v->arredonda(0).textoExato(0, true);
    }
    case 'F': {
        // 10 to the power of the column's whole digits, worked out once.
        static const QList<core::Decimal> potencias = [] {
            // The position in the list is the power: potencias[0] is 1, potencias[3] is 1000 and
            // the last one, potencias[30], is 10 to the 30th.
            QList<core::Decimal> p {core::Decimal(1)};
            for (int i = 1; i <= 30; ++i)
                p << p.last() * core::Decimal(10);
            return p;
        }();
        const auto v = core::Decimal::leSql(texto);
        if (!v)
            return QStringLiteral("0");
        // With a tamanho of 3 the bound is 1000: "999.99" is kept and "1000" or "-1000" becomes 0.
        // Decimals do not count towards the limit. A tamanho outside 0 to 30 has no entry in the
        // list and so sets no limit.
        if (tamanho >= 0 && tamanho < potencias.size() && v->abs() >= potencias[tamanho])
            return QStringLiteral("0");
        return v->textoExato(10, true);
    }
    case 'D': {
        // Only the first ten characters are read, so a date with a time works as well:
        // "2024-03-05T10:20:30" gives "2024-03-05". An impossible day such as "2024-02-30" is not
        // valid and falls to the zero date.
        const QDate d = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("0000-00-00");
    }
    default:
        // This is the (N) rule for texts: where the flag is set, a text that does not read as a
        // number is replaced by "0" and not cut and stored.
        if (n && !tabEhNumero(texto))
            return QStringLiteral("0");
        return bruto.left(tamanho);
    }
}

// The fields stand in the order of the SELECT in tabNos, which fills them by position. The path
// separates its elements with "}", and the searches below rely on that mark to tell whole element
// names apart.
struct TabNo {
    QString nome, texto, arvore;
};

// The node rows one save works from: read once at its start, for every
// writer it runs (nothing changes them until the save drops them).
struct TabNosDaGravacao {
    // tabNos compares its key with this one and uses the stored rows only when both are equal, so
    // a request for another note still goes to the table.
    QString chave;
    // porUltimo keeps views into the path strings of this list and positions in it. The list must
    // therefore stay unchanged once the index is built, or the index would point at the wrong
    // text.
    QList<TabNo> nos;
    // Their positions by the last element of their paths, made at the first
    // search by a path's end.
    QHash<QStringView, QList<int>> porUltimo;
};
// Not owned: it points at a local of BTNsalva_Click and is null outside a save. tabNos and
// tabPeloFim both test it before use, so each writer also works when called on its own.
TabNosDaGravacao* tabNosGuardados = nullptr;

// "c" of "}a}b}c}".
QStringView tabUltimoElemento(QStringView caminho)
{
    // One closing mark is dropped first, so a path written with or without it gives the same
    // element. Without this step "}a}b}c}" would give an empty name.
    if (caminho.endsWith(QLatin1Char('}')))
        caminho.chop(1);
    // When there is no "}" at all, lastIndexOf gives -1 and the start becomes 0, so the whole text
    // is returned. The result is a view into the caller's string and is valid only as long as that
    // string is.
    return caminho.mid(caminho.lastIndexOf(QLatin1Char('}')) + 1);
}

// Gives the note's nodes from the save's stored rows or, outside a save, from the table. The
// stored list is returned as a shared Qt copy with the same data pointer, which is how tabPeloFim
// recognises it and uses the index.
QList<TabNo> tabNos(const QString& chave)
{
    if (tabNosGuardados && tabNosGuardados->chave == chave)
        return tabNosGuardados->nos;
    // Rows are limited to this computer's own, since the same note may be open on another
    // terminal. The order by INFET_Id matters: the searches below let the last match win, or start
    // at the first, and both depend on it.
    core::Registros r = banco().consulta(
        QStringLiteral("SELECT INFET_NomeNo, INFET_TextoNo, INFET_Arvore FROM IMPORTA_NFE_TEMP WHERE "
                       "INFET_IdNota = ? AND INFET_TERMINAL = ? ORDER BY INFET_Id"),
        {chave, core::NomeComputador()});
    QList<TabNo> nos;
    nos.reserve(r.quantidade());
    for (; !r.eof(); r.proximo())
        nos.append({r.texto(0), r.texto(1), r.texto(2)});
    return nos;
}

// The text of the last node whose path ends so; empty when none.
QString tabPeloFim(const QList<TabNo>& nos, const QString& fim)
{
    QString v;
    // This is the end without its leading "}". It covers a path that begins directly with the
    // first element wanted: for "}ide}dEmi}" the path "ide}dEmi}" is also a match, but only when
    // it is the entire path.
    const QStringView semChave = QStringView(fim).mid(1);
    const bool comChave = fim.startsWith(QLatin1Char('}'));
    const auto confere = [&](const TabNo& n) {
        // The leading "}" in the end keeps the match on whole names: "}dest}CNPJ}" does not accept
        // a path ending in "xdest}CNPJ}". A later match replaces an earlier one even when its text
        // is empty.
        if (n.arvore.endsWith(fim) || (comChave && n.arvore == semChave))
            v = n.texto;
    };
    // A whole element's end ("}ide}dEmi}") can only match paths whose last
    // element is its own: the save's nodes are looked up by it.
    if (tabNosGuardados && nos.constData() == tabNosGuardados->nos.constData() && comChave
        && fim.endsWith(QLatin1Char('}')) && fim.size() > 2) {
        // Equal data pointers mean that the list is the save's own or an unmodified copy of it, so
        // the positions in the index fit. A list read separately has another pointer and takes the
        // full scan further down.
        QHash<QStringView, QList<int>>& indice = tabNosGuardados->porUltimo;
        // The index is filled by the first search that needs it and is reused by the rest of the
        // save. Positions are added in rising order, so the last match found through the index is
        // the same one the full scan would find.
        if (indice.isEmpty())
            for (int i = 0; i < nos.size(); ++i)
                indice[tabUltimoElemento(nos[i].arvore)].append(i);
        // The index narrows by the last element only: issuer, recipient and carrier all have nodes
        // under "CNPJ". Each candidate is therefore still compared with the full end.
        for (int i : indice.value(tabUltimoElemento(fim)))
            confere(nos[i]);
        return v;
    }
    for (const TabNo& n : nos)
        confere(n);
    return v;
}

// The subtree of the note's first node of this name: name -> text, the last
// one read winning.
QHash<QString, QString> tabSubarvore(const QList<TabNo>& nos, const QString& nome)
{
    // Levels are flattened: a tag inside the address group and one directly under the named node
    // share this map, keyed by name only. Two nodes with the same name in the subtree leave one
    // entry.
    QHash<QString, QString> v;
    QString prefixo;
    for (const TabNo& n : nos) {
        // An empty prefix means the named node has not been found yet. From that node on, its path
        // is the prefix for all later rows. The node itself is included, and rows ahead of it are
        // skipped, which fits the table's order of parents before children.
        if (prefixo.isEmpty()) {
            if (n.nome == nome)
                prefixo = n.arvore;
            else
                continue;
        }
        // The loop runs to the end of the list and does not stop where the subtree ends, so a
        // later node whose path starts with the same prefix is taken in too.
        if (n.arvore.startsWith(prefixo))
            v.insert(n.nome, n.texto);
    }
    return v;
}

// The first field of a result; empty when there is no row.
QString tabPrimeiro(const core::Registros& r) { return r.vazio() ? QString() : r.texto(0); }

// The typed key goes through the same cleaning as texts in the node table, so that both compare
// equal. The writers here read it from the field again, so the field must keep its value for the
// length of a save.
QString tabChave(const AbaImportacao& a) { return LimpaTextoXml(a.TxtImpNumNota->text()).trimmed(); }

// The path and name of the note's file: the file shown on the tab.
QString tabCaminho(const AbaImportacao& a)
{
    const QString c = a.lblNfeXml->text().isEmpty() ? a.CaminhoXmlImportado : a.lblNfeXml->text();
    return c;
}
// Takes the last part of a path written with either kind of slash. Outside Windows, Qt treats a
// backslash as an ordinary character, so without the replacement "C:\notas\a.xml" would come back
// whole and not as "a.xml".
QString tabNomeArquivo(const QString& caminho)
{
    QString c = caminho;
    c.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(c).fileName();
}

// For table T and columns a and b this gives "INSERT INTO T (a, b) VALUES (?, ?)". Names are put
// into the text as they are and values are bound by position, so names must come from constants
// and the value list must follow the column order.
QString tabInsert(const QString& tabela, const QStringList& colunas)
{
    return QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "))
           + QLatin1Char(')');
}

// The placeholders of the columns come first and those of the condition last. Callers must
// therefore append the condition's value after all the column values.
QString tabUpdate(const QString& tabela, const QStringList& colunas, const QString& condicao)
{
    QStringList sets;
    for (const QString& c : colunas)
        sets << c + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE ") + tabela + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
           + QStringLiteral(" WHERE ") + condicao;
}

// One row here feeds three walks in GravaImportaProdutos: the column names, the lookup keys and
// the values. All three follow this order, so a column is added or removed here alone. Tags that
// occur in several tax groups, such as CST and vBC, need a group, or the last one in the item
// would be taken for all of them.
const TabColuna TAB_ITENS[] = {
    {"INFPROD_xProd", "xProd", "", 'T', false, 120},
    {"INFPROD_NCM", "NCM", "", 'T', false, 100},
    {"INFPROD_CFOP", "CFOP", "", 'I', true, 0},
    {"INFPROD_uCom", "uCom", "", 'T', false, 100},
    {"INFPROD_qCom", "qCom", "", 'F', false, 11},
    {"INFPROD_vUnCom", "vUnCom", "", 'F', true, 11},
    {"INFPROD_vProd", "vProd", "", 'F', true, 11},
    {"INFPROD_cEANTrib", "cEANTrib", "", 'T', false, 100},
    {"INFPROD_CSOSN", "CSOSN", "", 'T', true, 100},
    {"INFPROD_uTrib", "uTrib", "", 'T', false, 100},
    {"INFPROD_qTrib", "qTrib", "", 'F', true, 15},
    {"INFPROD_vUnTrib", "vUnTrib", "", 'F', true, 11},
    {"INFPROD_indTot", "indTot", "", 'I', true, 0},
    {"INFPROD_xPed", "xPed", "", 'T', false, 100},
    {"INFPROD_cExportador", "cExportador", "", 'T', false, 100},
    {"INFPROD_cFabricante", "cFabricante", "", 'T', false, 100},
    {"INFPROD_EXTIPI", "EXTIPI", "", 'T', false, 100},
    {"INFPROD_nDI", "nDI", "", 'T', false, 100},
    {"INFPROD_UFDesemb", "UFDesemb", "", 'T', false, 100},
    {"INFPROD_dDesemb", "dDesemb", "", 'D', false, 0},
    {"INFPROD_dDI", "dDI", "", 'D', false, 0},
    {"INFPROD_nAdicao", "nAdicao", "", 'I', true, 0},
    {"INFPROD_nItemPed", "nItemPed", "", 'F', true, 15},
    {"INFPROD_nSeqAdic", "nSeqAdic", "", 'I', true, 0},
    {"INFPROD_vDesc", "vDesc", "", 'F', true, 15},
    {"INFPROD_vDescDI", "vDescDI", "", 'F', true, 15},
    {"INFPROD_vFrete", "vFrete", "", 'F', true, 15},
    {"INFPROD_vOutro", "vOutro", "", 'F', true, 15},
    {"INFPROD_vSeg", "vSeg", "", 'F', true, 15},
    {"INFPROD_xLocDesemb", "xLocDesemb", "", 'T', false, 100},
    {"INFPROD_orig", "orig", "", 'I', true, 0},
    {"INFPROD_ICMSCST", "CST", "ICMS", 'I', true, 0},
    {"INFPROD_PISCST", "CST", "PIS", 'T', true, 100},
    {"INFPROD_COFINSCST", "CST", "COFINS", 'T', true, 100},
    {"INFPROD_ICMSvBCSTRet", "vBCSTRet", "", 'F', true, 13},
    {"INFPROD_ICMSvICMSSTRet", "vICMSSTRet", "", 'F', true, 13},
    {"INFPROD_PISvBC", "vBC", "PIS", 'F', true, 13},
    {"INFPROD_COFINSvBC", "vBC", "COFINS", 'F', true, 16},
    {"INFPROD_COFINSqBCProd", "qBCProd", "COFINS", 'F', true, 12},
    {"INFPROD_PISvAliqProd", "vAliqProd", "PIS", 'F', true, 11},
    {"INFPROD_COFINSvAliqProd", "vAliqProd", "COFINS", 'F', true, 11},
    {"INFPROD_pPIS", "pPIS", "", 'F', true, 13},
    {"INFPROD_vPIS", "vPIS", "", 'F', true, 13},
    {"INFPROD_pCOFINS", "pCOFINS", "", 'F', true, 3},
    {"INFPROD_vCOFINS", "vCOFINS", "", 'F', true, 13},
    {"INFPROD_IPIcEnq", "cEnq", "", 'T', true, 100},
    {"INFPROD_IPICST", "CST", "IPI", 'T', true, 100},
    {"INFPROD_IPIvBC", "vBC", "IPI", 'F', true, 15},
    {"INFPROD_pIPI", "pIPI", "", 'F', true, 15},
    {"INFPROD_IPIvUnid", "vUnid", "", 'F', true, 15},
    {"INFPROD_vIPI", "vIPI", "", 'F', true, 15},
    {"INFPROD_ICMSvCredICMSSN", "vCredICMSSN", "", 'F', true, 15},
    {"INFPROD_ICMSpCredSN", "pCredSN", "", 'F', true, 15},
    {"INFPROD_ICMSvBC", "vBC", "ICMS", 'F', true, 15},
    {"INFPROD_ICMSvICMSST", "vICMSST", "", 'F', true, 15},
    {"INFPROD_ICMSpICMS", "pICMS", "", 'F', true, 15},
    {"INFPROD_ICMSvICMS", "vICMS", "", 'F', true, 15},
    {"INFPROD_ICMSpICMSST", "pICMSST", "", 'F', true, 15},
    {"INFPROD_ICMSmodBC", "modBC", "", 'I', true, 0},
    {"INFPROD_ICMSmodBCST", "modBCST", "", 'I', true, 0},
    {"INFPROD_ICMSmotDesICMS", "motDesICMS", "", 'I', true, 0},
    {"INFPROD_ICMSpBCOp", "pBCOp", "", 'F', true, 15},
    {"INFPROD_ICMSpMVAST", "pMVAST", "", 'F', true, 15},
    {"INFPROD_ICMSpRedBC", "pRedBC", "", 'F', true, 15},
    {"INFPROD_ICMSpRedBCST", "pRedBCST", "", 'F', true, 15},
    {"INFPROD_ICMSUFST", "UFST", "", 'T', false, 100},
    {"INFPROD_ICMSvBCST", "vBCST", "", 'F', true, 15},
    {"INFPROD_IPIclEnq", "clEnq", "", 'T', false, 100},
    {"INFPROD_IPICNPJProd", "CNPJProd", "", 'T', true, 100},
    {"INFPROD_IPIcSelo", "cSelo", "", 'T', false, 100},
    {"INFPROD_IPIqSelo", "qSelo", "", 'F', true, 19},
    {"INFPROD_IPIqUnid", "qUnid", "", 'F', true, 15},
    {"INFPROD_IPIvDespAdu", "vDespAdu", "", 'F', true, 15},
    {"INFPROD_IPIvII", "vII", "", 'F', true, 15},
    {"INFPROD_IPIViof", "vIOF", "", 'F', true, 15},
    {"INFPROD_PISqBCProd", "qBCProd", "PIS", 'F', true, 15},
};

} // namespace

// ---------------------------------------------------------------- the header

void LadoImportacaoXml::GravaImportaNFe(AbaImportacao& a)
{
    const QList<TabNo> nos = tabNos(tabChave(a));
    // fim is the end of the node's path as tabPeloFim takes it, with "}" on both sides. Naming the
    // parent is what separates the CNPJ of the issuer, the recipient and the carrier.
    struct Cabecalho {
        const char* coluna;
        const char* fim;
        char tipo;
        int tamanho;
    };
    static const Cabecalho colunas[] = {
        {"INFE_emitCNPJ", "}emit}CNPJ}", 'T', 100},      {"INFE_destCNPJ", "}dest}CNPJ}", 'T', 100},
        {"INFE_transpModFrete", "}transp}modFrete}", 'I', 0}, {"INFE_transpCNPJ", "}transporta}CNPJ}", 'T', 100},
        {"INFE_idecUF", "}ide}cUF}", 'I', 0},            {"INFE_idecNF", "}ide}cNF}", 'I', 0},
        {"INFE_idenatOp", "}ide}natOp}", 'T', 100},      {"INFE_ideindPag", "}ide}indPag}", 'I', 0},
        {"INFE_idemod", "}ide}mod}", 'T', 100},          {"INFE_ideserie", "}ide}serie}", 'I', 0},
        {"INFE_idenNF", "}ide}nNF}", 'I', 0},            {"INFE_idetpNF", "}ide}tpNF}", 'I', 0},
        {"INFE_idecMunFG", "}ide}cMunFG}", 'I', 0},      {"INFE_idetpImp", "}ide}tpImp}", 'I', 0},
        {"INFE_idetpEmis", "}ide}tpEmis}", 'I', 0},      {"INFE_idecDV", "}ide}cDV}", 'I', 0},
        {"INFE_idetpAmb", "}ide}tpAmb}", 'I', 0},        {"INFE_idefinNFe", "}ide}finNFe}", 'I', 0},
        {"INFE_ideprocEmi", "}ide}procEmi}", 'I', 0},    {"INFE_ideverProc", "}ide}verProc}", 'T', 100},
        {"INFE_totvBC", "}ICMSTot}vBC}", 'F', 13},       {"INFE_totvBCST", "}ICMSTot}vBCST}", 'F', 13},
        {"INFE_totvST", "}ICMSTot}vST}", 'F', 13},       {"INFE_totvProd", "}ICMSTot}vProd}", 'F', 13},
        {"INFE_totvFrete", "}ICMSTot}vFrete}", 'F', 13}, {"INFE_totvSeg", "}ICMSTot}vSeg}", 'F', 13},
        {"INFE_totvDesc", "}ICMSTot}vDesc}", 'F', 13},   {"INFE_totvII", "}ICMSTot}vII}", 'F', 13},
        {"INFE_totvIPI", "}ICMSTot}vIPI}", 'F', 13},     {"INFE_totvPIS", "}ICMSTot}vPIS}", 'F', 13},
        {"INFE_totvCOFINS", "}ICMSTot}vCOFINS}", 'F', 13}, {"INFE_totvOutro", "}ICMSTot}vOutro}", 'F', 13},
        {"INFE_totvICMS", "}ICMSTot}vICMS}", 'F', 13},   {"INFE_totvNF", "}ICMSTot}vNF}", 'F', 13},
    };
    // These seven names pair by position with the seven first values below. The loop then adds one
    // name and one value per turn, so the two lists stay equally long.
    QStringList nomes {QStringLiteral("INFE_IDNOTA"), QStringLiteral("INFE_import"), QStringLiteral("INFE_NomeArquivo"),
                       QStringLiteral("INFE_CaminhoArquivo"), QStringLiteral("INFE_idedEmi"),
                       QStringLiteral("INFE_idedSaiEnt"), QStringLiteral("INFE_idehSaiEnt")};
    const QString caminho = tabCaminho(a);
    // The plain date element is preferred. When it is absent or empty, the date is cut from the
    // combined one: "2024-03-05T10:20:30-03:00" gives "2024-03-05".
    QString emissao = tabPeloFim(nos, QStringLiteral("}ide}dEmi}"));
    if (emissao.isEmpty())
        emissao = tabPeloFim(nos, QStringLiteral("}ide}dhEmi}")).left(10);
    // Date and time of departure fall back separately, so a note with only one of the two plain
    // elements takes the other from the combined element.
    QString saida = tabPeloFim(nos, QStringLiteral("}ide}dSaiEnt}"));
    QString hora = tabPeloFim(nos, QStringLiteral("}ide}hSaiEnt}"));
    const QString dhSaida = tabPeloFim(nos, QStringLiteral("}ide}dhSaiEnt}"));
    if (saida.isEmpty())
        saida = dhSaida.left(10);
    // In "2024-03-05T10:20:30-03:00" the date fills positions 0 to 9 and the "T" is at 10, so
    // eight characters from position 11 give "10:20:30". An empty source leaves the time empty,
    // and it is stored as 00:00:00.
    if (hora.isEmpty())
        hora = dhSaida.mid(11, 8);
    const QTime h = QTime::fromString(hora.trimmed(), QStringLiteral("HH:mm:ss"));
    // The import mark starts as "N" and BTNsalva_Click may change it later in the same
    // transaction. The path is stored with each backslash turned into "}", so "C:\a\b.xml" becomes
    // "C:}a}b.xml". The replacement works on a copy because the path is const and replace changes
    // its object.
    QVariantList valores {tabChave(a).left(100), QStringLiteral("N"), tabNomeArquivo(caminho).left(100),
                          QString(caminho).replace(QLatin1Char('\\'), QLatin1Char('}')).left(200),
                          tabValor('D', false, 0, emissao), tabValor('D', false, 0, saida),
                          h.isValid() ? h.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("00:00:00")};
    for (const Cabecalho& c : colunas) {
        nomes << QString::fromLatin1(c.coluna);
        // tabValor looks at the (N) flag for texts only, and for those it is false here. A missing
        // text element is thus stored as an empty text, while a missing number is stored as 0.
        valores << tabValor(c.tipo, c.tipo != 'T', c.tamanho, tabPeloFim(nos, QString::fromLatin1(c.fim)));
    }
    // This only inserts. BTNsalva_Click deletes the note's header row beforehand, which is what
    // makes saving the same note again possible.
    banco().executa(tabInsert(QStringLiteral("IMPORTA_NFE"), nomes), valores);
}

// ---------------------------------------------------------------- issuer and recipient

namespace {

// The issuer's or recipient's row, read from the note with the messages of
// its checked numbers; written by tabEscreveParte.
struct TabParte {
    // The CNPJ is kept out of nomes and valores because it plays two parts: the search key of an
    // update and the last column of an insert. tabEscreveParte adds it where it is needed.
    QString tabela, prefixo, cnpj;
    QStringList nomes;
    QVariantList valores;
};

// Only reads and shows messages, and writes nothing. That lets BTNsalva_Click have the messages
// answered before its transaction opens. The row is returned with names and values in matching
// order.
TabParte tabPreparaParte(AbaImportacao& a, const QList<TabNo>& nos, bool emitente)
{
    const QHash<QString, QString> e = tabSubarvore(nos, emitente ? QStringLiteral("emit") : QStringLiteral("dest"));
    const QString p = emitente ? QStringLiteral("IENFE_") : QStringLiteral("IDNFE_");
    const QString tabela = emitente ? QStringLiteral("IMPORTA_EMIT_NFE") : QStringLiteral("IMPORTA_DEST_NFE");
    const QString quem = emitente ? QStringLiteral("emititente") : QStringLiteral("destinatario");
    // A tag that the subtree lacks gives an empty text, so the calls below need no separate test
    // for it.
    const auto tag = [&e](const char* t) { return e.value(QString::fromLatin1(t)); };
    // The three checked numbers, in this order, each a message and 0.
    const auto confere = [&](const char* t, const QString& texto) -> QString {
        // Nine digits reach at most 999999999, which is below the 2147483647 of a 32-bit integer.
        // The digits are returned as text. A number that fails does not stop the save: the user
        // sees the message and 0 is stored.
        const QString v = tag(t).trimmed();
        if (core::SoDigitos(v) && v.size() <= 9)
            return v;
        mensagem(&a.form, texto, Icon::Critical, QString());
        return QStringLiteral("0");
    };
    const QString municipio =
        confere("cMun", QStringLiteral(" Erro ao importar código do municipio do ") + (emitente ? QStringLiteral("emitente")
                                                                                               : QStringLiteral("destinatario")));
    const QString pais = confere("cPais", QStringLiteral(" Erro ao importar código do país do ") + quem);
    const QString cep = confere("CEP", QStringLiteral(" Erro ao importar CEP do ") + quem);
    // Unlike the three numbers above, a phone with anything but digits becomes 0 without a
    // message.
    const QString fone = core::SoDigitos(tag("fone").trimmed()) ? tag("fone").trimmed().left(100) : QStringLiteral("0");
    const QString cnpj = tag("CNPJ").trimmed().left(100);
    QStringList nomes;
    QVariantList valores;
    // Adds a name and its value together, so the two lists cannot get out of step. The prefix
    // tells the tables apart: "xNome" becomes IENFE_xNome for the issuer and IDNFE_xNome for the
    // recipient.
    const auto poe = [&](const char* coluna, const QVariant& v) {
        nomes << p + QString::fromLatin1(coluna);
        valores << v;
    };
    // For these tags the column is the prefix plus the tag's own name, so one list serves both as
    // lookup keys and as column names.
    for (const char* t : {"xNome", "xFant", "xLgr", "nro", "xBairro", "xMun", "UF", "xPais", "IE", "IM", "CNAE"})
        poe(t, tag(t).left(100));
    poe("cMun", municipio);
    poe("cPais", pais);
    poe("CEP", cep);
    poe("fone", fone);
    return {tabela, p, cnpj, nomes, valores};
}

// Keeps one row per CNPJ across notes: an existing row is overwritten with this note's data,
// otherwise a new one is inserted. The row is taken by value since the lists are extended here.
void tabEscreveParte(TabParte parte)
{
    core::Conexao& cx = banco();
    const bool existe = !cx.consulta(QStringLiteral("SELECT 1 FROM ") + parte.tabela + QStringLiteral(" WHERE ")
                                         + parte.prefixo + QStringLiteral("CNPJ = ? LIMIT 1"),
                                     {parte.cnpj})
                             .vazio();
    // The CNPJ goes last in both cases. In an update it fills the placeholder of the WHERE, and in
    // an insert it pairs with the column name added at the end of nomes.
    parte.valores << parte.cnpj;
    if (existe) {
        cx.executa(tabUpdate(parte.tabela, parte.nomes, parte.prefixo + QStringLiteral("CNPJ = ?")), parte.valores);
    } else {
        parte.nomes << parte.prefixo + QStringLiteral("CNPJ");
        cx.executa(tabInsert(parte.tabela, parte.nomes), parte.valores);
    }
}

} // namespace

// Reads, shows the messages and writes in one go. BTNsalva_Click does not use this path: it calls
// the two steps separately so that no message appears inside its transaction.
void LadoImportacaoXml::GravaImportaEmitente(AbaImportacao& a)
{
    tabEscreveParte(tabPreparaParte(a, tabNos(tabChave(a)), true));
}
void LadoImportacaoXml::GravaImportaDestinatario(AbaImportacao& a)
{
    tabEscreveParte(tabPreparaParte(a, tabNos(tabChave(a)), false));
}

// ---------------------------------------------------------------- carrier

void LadoImportacaoXml::GravaImportaTransportadora(AbaImportacao& a)
{
    core::Conexao& cx = banco();
    const QString chave = tabChave(a);
    // 1.
    const QString cnpj =
        tabPrimeiro(cx.consulta(QStringLiteral("SELECT INFE_transpCNPJ FROM IMPORTA_NFE WHERE INFE_IDNOTA = ?"), {chave}))
            .trimmed();
    // The CNPJ is read from the saved header row, so GravaImportaNFe must have run first for this
    // note. Without a header row, or with no carrier CNPJ in it, nothing is written for the
    // carrier.
    if (cnpj.isEmpty())
        return;
    // 2. The carrier's own elements, the last volume's.
    const QList<TabNo> nos = tabNos(chave);
    const auto transportadora = [&](const char* t) {
        return tabPeloFim(nos, QStringLiteral("}transporta}") + QString::fromLatin1(t) + QLatin1Char('}'));
    };
    // Each tag is searched on its own. If the last volume lacks one, the value of an earlier
    // volume that has it is used.
    const auto volume = [&](const char* t) {
        return tabPeloFim(nos, QStringLiteral("}vol}") + QString::fromLatin1(t) + QLatin1Char('}'));
    };
    // These five are cut once here because they go both into the carrier register, when the
    // carrier is new, and into the import table.
    const QString nome = transportadora("xNome").left(100), ie = transportadora("IE").left(100),
                  endereco = transportadora("xEnder").left(100), cidade = transportadora("xMun").left(100),
                  uf = transportadora("UF").left(100);
    const QStringList colunas {QStringLiteral("ITRNFE_xNome"), QStringLiteral("ITRNFE_IE"),   QStringLiteral("ITRNFE_xEnder"),
                               QStringLiteral("ITRNFE_xMun"),  QStringLiteral("ITRNFE_UF"),   QStringLiteral("ITRNFE_qVol"),
                               QStringLiteral("ITRNFE_modFrete"), QStringLiteral("ITRNFE_esp"), QStringLiteral("ITRNFE_pesoL"),
                               QStringLiteral("ITRNFE_pesoB")};
    // Ten values in the order of the ten columns above. The update and the insert below each put
    // their own columns in front of both lists, so the two must be changed together.
    const QVariantList valores {nome, ie, endereco, cidade, uf, tabValor('I', true, 0, volume("qVol")),
                                tabValor('I', true, 0, tabPeloFim(nos, QStringLiteral("}transp}modFrete}"))),
                                volume("esp").left(100), tabValor('F', true, 12, volume("pesoL")),
                                tabValor('F', true, 12, volume("pesoB"))};
    // 3. The carrier register, by its document's digits.
    const QString documento = QStringLiteral("REPLACE(REPLACE(REPLACE(REPLACE(TRANS_NUMDOC, '/', ''), '.', ''), '-', ''), "
                                             "'_', '')");
    // The stored document is stripped of its punctuation for the comparison: "12.345.678/0001-90"
    // matches "12345678000190". When several carriers share a document, the lowest code is taken.
    QString codigo = tabPrimeiro(cx.consulta(QStringLiteral("SELECT TRANS_COD FROM TRANSPORTADORA WHERE ") + documento
                                                 + QStringLiteral(" = ? ORDER BY TRANS_COD LIMIT 1"),
                                             {cnpj}));
    // Makes the callback that GravaComNovoCodigo asks for a code: the first free one from 1 up in
    // the given table. The inner function copies both names because it is used after this call's
    // parameters are gone.
    const auto primeiroLivre = [](const QString& tabela, const QString& coluna) {
        return [tabela, coluna](core::Conexao&, bool) { return core::ProximoCodigoLivreAPartir(tabela, coluna, 1); };
    };
    // Only a carrier missing from the register is added, with status 'A'. One that is already
    // there is left as it is, even if the note gives another name or address.
    if (codigo.isEmpty()) {
        codigo = core::GravaComNovoCodigo(
            cx, QStringLiteral("TRANSPORTADORA"), QStringLiteral("TRANS_COD"),
            [&](const QString& novo) {
                cx.executa(QStringLiteral("INSERT INTO TRANSPORTADORA (TRANS_COD, TRANS_NUMDOC, TRANS_RAZAO, TRANS_IE, "
                                          "TRANS_End, TRANS_CID, TRANS_UF, TRANS_STATUS) VALUES (?, ?, ?, ?, ?, ?, ?, 'A')"),
                           {novo, cnpj.left(100), nome, ie, endereco, cidade, uf});
            },
            primeiroLivre(QStringLiteral("TRANSPORTADORA"), QStringLiteral("TRANS_COD")));
    }
    // 4.
    const bool existe =
        !cx.consulta(QStringLiteral("SELECT 1 FROM IMPORTA_TRANSP_NFE WHERE ITRNFE_CNPJ = ? LIMIT 1"), {cnpj}).vazio();
    if (existe) {
        // The order is the carrier code, the ten shared values and then the CNPJ for the
        // condition, which matches the column list handed to tabUpdate.
        QVariantList v {tabValor('I', true, 0, codigo)};
        v += valores;
        v << cnpj;
        cx.executa(tabUpdate(QStringLiteral("IMPORTA_TRANSP_NFE"), QStringList {QStringLiteral("ITRNFE_TRANSP_COD")} + colunas,
                             QStringLiteral("ITRNFE_CNPJ = ?")),
                   v);
        // An existing row keeps its own ITRNFE_cod, so the insert with a new code below must not
        // be reached.
        return;
    }
    core::GravaComNovoCodigo(
        cx, QStringLiteral("IMPORTA_TRANSP_NFE"), QStringLiteral("ITRNFE_cod"),
        [&](const QString& novo) {
            // The new code comes in as the callback's argument, so this list is built inside it,
            // for the code it is handed.
            QVariantList v {novo, cnpj.left(100), tabValor('I', true, 0, codigo)};
            v += valores;
            cx.executa(tabInsert(QStringLiteral("IMPORTA_TRANSP_NFE"),
                                 QStringList {QStringLiteral("ITRNFE_cod"), QStringLiteral("ITRNFE_CNPJ"),
                                              QStringLiteral("ITRNFE_TRANSP_COD")}
                                     + colunas),
                       v);
        },
        primeiroLivre(QStringLiteral("IMPORTA_TRANSP_NFE"), QStringLiteral("ITRNFE_cod")));
}

// ---------------------------------------------------------------- duplicatas

void LadoImportacaoXml::GravaImportaDuplicatas(AbaImportacao& a)
{
    core::Conexao& cx = banco();
    const QString chave = tabChave(a);
    const QList<TabNo> nos = tabNos(chave);
    // The three elements a duplicata is read from, in their order.
    QList<const TabNo*> campos;
    // The pointers lead into nos, which is const and lives to the end of the method. Collecting
    // these few nodes once spares a walk through the full list for each duplicata.
    for (const TabNo& n : nos)
        if (n.nome == QLatin1String("nDup") || n.nome == QLatin1String("vDup") || n.nome == QLatin1String("dVenc"))
            campos << &n;
    // Counts only the elements that pass both tests below, starting at 1, and stands in for a
    // missing number.
    int posicao = 0;
    for (const TabNo& d : nos) {
        if (!d.nome.startsWith(QLatin1String("dup")) || !d.arvore.endsWith(QLatin1Char('}')))
            continue;
        // The numbered dup element itself (dup1, dup2, ...).
        const QString segmento = d.arvore.section(QLatin1Char('}'), -2, -2);
        // For "}cobr}dup2}" the part before the closing mark is "dup2", and what follows its third
        // character must be digits. "dup" alone is too short, and a name such as "duplicata" fails
        // on "licata".
        if (segmento.size() < 4 || !core::SoDigitos(segmento.mid(3)))
            continue;
        ++posicao;
        QString numero, valor, vencimento;
        for (const TabNo* n : campos) {
            // The path of the element ends in "}", so "dup1}" does not take in the fields of
            // "dup10}".
            if (!n->arvore.startsWith(d.arvore))
                continue;
            if (n->nome == QLatin1String("nDup"))
                numero = n->texto;
            else if (n->nome == QLatin1String("vDup"))
                valor = n->texto;
            else
                vencimento = n->texto;
        }
        numero = core::FiltraCaracteres(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), numero, false);
        // When nothing is left after the filter, the position is used: the third duplicata becomes
        // "3". This gives each one a number to be stored and found under.
        if (numero.isEmpty())
            numero = QString::number(posicao);
        numero = numero.left(100);
        const QVariant v = tabValor('F', true, 13, valor);
        const QVariant venc = tabValor('D', false, 0, vencimento);
        // BTNsalva_Click has already deleted the note's duplicatas, so within a save a row is
        // found only when two elements of the same note share a number. The later one then
        // overwrites the value and due date of the earlier.
        const bool existe = !cx.consulta(QStringLiteral("SELECT 1 FROM IMPORTA_DUPLICATA_NFE WHERE IDUNFE_IDNOTA = ? "
                                                        "AND IDUNFE_duplnDup = ? LIMIT 1"),
                                         {chave, numero})
                                 .vazio();
        if (existe)
            cx.executa(QStringLiteral("UPDATE IMPORTA_DUPLICATA_NFE SET IDUNFE_duplvDup = ?, IDUNFE_dupldVenc = ? WHERE "
                                      "IDUNFE_IDNOTA = ? AND IDUNFE_duplnDup = ?"),
                       {v, venc, chave, numero});
        else
            cx.executa(QStringLiteral("INSERT INTO IMPORTA_DUPLICATA_NFE (IDUNFE_IDNOTA, IDUNFE_duplnDup, "
                                      "IDUNFE_duplvDup, IDUNFE_dupldVenc) VALUES (?, ?, ?, ?)"),
                       {chave, numero, v, venc});
    }
}

// ---------------------------------------------------------------- items and packages

void LadoImportacaoXml::GravaImportaProdutos(AbaImportacao& a)
{
    core::Conexao& cx = banco();
    core::Grade* g = a.form.GridImportaItens;
    const QString chave = tabChave(a);
    const QString cnpj = core::Digitos(a.LBLnfeCNPJ->text()).left(100);
    const QList<TabNo> nos = tabNos(chave);
    // The items' nodes by their det path (prefix up to "det" and the number).
    QHash<QString, QList<const TabNo*>> porDet;
    QHash<QString, QString> cprodDet;   // "code|item" -> det path
    for (const TabNo& n : nos) {
        // The searched text is ten characters long, and "det" starts seven characters into it. In
        // "}infNFe}det12}prod}cProd}" it is found at 1 and the closing mark at 13, so the prefix
        // is "}infNFe}det12}" and the number is the 2 characters from position 11, "12".
        const int det = n.arvore.indexOf(QStringLiteral("infNFe}det"));
        if (det < 0)
            continue;
        const int fim = n.arvore.indexOf(QLatin1Char('}'), det + 7);
        if (fim < 0)
            continue;
        const QString prefixo = n.arvore.left(fim + 1);
        porDet[prefixo].append(&n);
        const QString numero = n.arvore.mid(det + 10, fim - det - 10);
        // The exact path is required, so only the product code directly under prod identifies the
        // item. Code and item number together form the key, since a note can list the same code in
        // several items.
        if (n.nome == QLatin1String("cProd") && n.arvore == prefixo + QStringLiteral("prod}cProd}"))
            cprodDet.insert(n.texto + QLatin1Char('|') + numero, prefixo);
    }
    // Seven columns that come from the screen, followed by those of TAB_ITENS. The value list of
    // each row below is built in this same order.
    QStringList colunas {QStringLiteral("INFPROD_PROD_CODIGO"), QStringLiteral("INFPROD_IDNOTA"),
                         QStringLiteral("INFPROD_cPROD"),       QStringLiteral("INFPROD_FORCNPJ"),
                         QStringLiteral("INFPROD_cEAN"),        QStringLiteral("INFPROD_cEANforn"),
                         QStringLiteral("INFPROD_ITEM")};
    for (const TabColuna& c : TAB_ITENS)
        colunas << QString::fromLatin1(c.coluna);
    QList<QVariantList> linhas;
    QHash<QString, int> jaGravada;   // "code|item" -> index in linhas
    for (int r = 1; r < g->Rows();) {
        const QString produto = celula(g, r, QStringLiteral("CÓD. PROD. TOVIN"));
        const QString codigo = celula(g, r, QStringLiteral("CÓD. PROD. FORN."));
        const QString item = celula(g, r, QStringLiteral("Nº ITEM"));
        const QString det = cprodDet.value(codigo + QLatin1Char('|') + item);
        // A grid line whose code and item number are not both in the note is taken off the grid
        // itself, not just left out of the insert. GravaImportaPacote, which reads the same grid
        // afterwards, therefore does not see it either.
        if (det.isEmpty()) {
            // The grid's last data line cannot be removed as a line: the grid
            // keeps its header only.
            if (g->Rows() == 2)
                g->setRows(1);
            else
                g->RemoveItem(r);
            continue;
        }
        QHash<QString, QString> tags;   // tag, or group|tag
        // The two arrays pair by position. The mark has no closing "}", so it also matches
        // elements whose names only begin with the group, such as "}ICMS00}".
        static const QString grupos[] = {QStringLiteral("COFINS"), QStringLiteral("ICMS"), QStringLiteral("IPI"),
                                         QStringLiteral("PIS")};
        static const QString marcas[] = {QStringLiteral("}COFINS"), QStringLiteral("}ICMS"), QStringLiteral("}IPI"),
                                         QStringLiteral("}PIS")};
        for (const TabNo* n : porDet.value(det)) {
            // Each node is stored under its plain name, and those inside a tax group also under
            // "group|tag". With vBC in both ICMS and PIS, "vBC" holds whichever came last while
            // "ICMS|vBC" and "PIS|vBC" keep their own.
            tags.insert(n->nome, n->texto);
            for (int i = 0; i < 4; ++i)
                if (n->arvore.contains(marcas[i])) {
                    tags.insert(grupos[i] + QLatin1Char('|') + n->nome, n->texto);
                    // The first group that matches is the only one used, so a node gets at most
                    // one group key.
                    break;
                }
        }
        QVariantList v {produto.left(100),
                        chave.left(100),
                        codigo.left(100),
                        cnpj,
                        celula(g, r, QStringLiteral("CÓD. EAN TOVIN")).left(100),
                        celula(g, r, QStringLiteral("CÓD. EAN FORN.")).left(100),
                        item.left(100)};
        // Each column's tag, or group|tag, as the tags above are kept.
        static const QStringList chavesTag = [] {
            // Built on the first pass and reused for each later line. It has one entry per row of
            // TAB_ITENS, in the same order, which is what the counter below relies on.
            QStringList l;
            for (const TabColuna& c : TAB_ITENS)
                l << (*c.grupo ? QString::fromLatin1(c.grupo) + QLatin1Char('|') + QString::fromLatin1(c.tag)
                               : QString::fromLatin1(c.tag));
            return l;
        }();
        int coluna = 0;
        for (const TabColuna& c : TAB_ITENS) {
            // A tag the item does not have gives an empty text, and tabValor turns that into the
            // column's own fallback. The counter must advance once per column to stay level with
            // the table.
            QString texto = tags.value(chavesTag[coluna++]);
            if (qstrcmp(c.tag, "qCom") == 0) {
                // The grid's quantity when it differs in value from the note's.
                QString daGrade;
                for (const QChar ch : celula(g, r, QStringLiteral("QTD.")))
                    if (ch.isDigit() || ch == QLatin1Char('.') || ch == QLatin1Char(','))
                        daGrade += ch;
                // The filter keeps the dot of an abbreviation: "cx. 12" is reduced to ".12", which
                // would read as a fraction. Dropping the leading dot gives "12".
                if (daGrade.startsWith(QLatin1Char('.')))
                    daGrade.remove(0, 1);
                const auto grade = numero(daGrade);
                const auto nota = core::Decimal::leSql(texto.trimmed());
                // The comparison is by value, so a difference in trailing zeros alone keeps the
                // note's text. A grid cell that cannot be read as a number also leaves it. If the
                // note has no readable quantity, the grid's is used.
                if (grade && (!nota || *grade != *nota))
                    texto = grade->textoExato(10, true);
            }
            v << tabValor(c.tipo, c.n, c.tamanho, texto);
        }
        const QString chaveLinha = codigo + QLatin1Char('|') + item;
        // A second grid line with the same code and item replaces the values of the first but
        // keeps its place, so each pair is inserted once.
        if (jaGravada.contains(chaveLinha))
            linhas[jaGravada.value(chaveLinha)] = v;
        else {
            jaGravada.insert(chaveLinha, int(linhas.size()));
            linhas << v;
        }
        ++r;
    }
    // The values are all gathered before this point, so the transaction covers only the delete and
    // the inserts. The old items go away together with the arrival of the new ones and the
    // packages.
    core::Transacao t(cx);
    cx.executa(QStringLiteral("DELETE FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_IDNOTA = ?"), {chave});
    // With no lines left the delete still stands, and the note ends up without items.
    if (!linhas.isEmpty())
        core::InsereVarios(cx, QStringLiteral("IMPORTA_PRODUTOS_NFE"), colunas, linhas);
    // Called after the loop above, so the package links are taken from the grid without the lines
    // that were removed.
    GravaImportaPacote(a);
    t.commit();
}

void LadoImportacaoXml::GravaImportaPacote(AbaImportacao& a)
{
    core::Conexao& cx = banco();
    core::Grade* g = a.form.GridImportaItens;
    const QString chave = tabChave(a);
    const QString cnpj = core::Digitos(a.LBLnfeCNPJ->text()).left(100);
    QList<QVariantList> linhas;
    QHash<QString, int> chaves;
    for (int r = 1; r < g->Rows(); ++r) {
        if (celula(g, r, QStringLiteral("EMBALAGEM")) != QLatin1String("Pacote"))
            continue;
        // Eight values in the order of the column list in the insert below. The key that follows
        // picks the product, the package and the item by their positions 0, 1 and 7, so a change
        // of order here must be carried over there.
        const QVariantList v {celula(g, r, QStringLiteral("CÓD. PROD. TOVIN")).left(100),
                              celula(g, r, QStringLiteral("CODIGO PACOTE")).left(100),
                              a.TxtImpCodForn->text().left(100),
                              chave.left(100),
                              cnpj,
                              celula(g, r, QStringLiteral("CÓD. PROD. FORN.")).left(100),
                              celula(g, r, QStringLiteral("TOTAL")).left(100),
                              celula(g, r, QStringLiteral("Nº ITEM")).left(100)};
        // For product 10, package 5 and item 2 the key is "10|5|2". A later line with the same key
        // replaces the earlier one, so each combination is stored once.
        const QString k = QStringList {v[0].toString(), v[1].toString(), v[7].toString()}.join(QLatin1Char('|'));
        if (chaves.contains(k))
            linhas[chaves.value(k)] = v;
        else {
            chaves.insert(k, int(linhas.size()));
            linhas << v;
        }
    }
    core::Transacao t(cx);
    // Runs even when the grid has no package lines, so links from an earlier save of this note do
    // not remain.
    cx.executa(QStringLiteral("DELETE FROM IMPORTA_PACOTE_NFE WHERE IMPPCT_IdNota = ?"), {chave});
    if (!linhas.isEmpty())
        core::InsereVarios(cx, QStringLiteral("IMPORTA_PACOTE_NFE"),
                           {QStringLiteral("IMPPCT_CodProd"), QStringLiteral("IMPPCT_CodPacote"),
                            QStringLiteral("IMPPCT_CodForn"), QStringLiteral("IMPPCT_IdNota"),
                            QStringLiteral("IMPPCT_ForCNPJ"), QStringLiteral("IMPPCT_cProd"),
                            QStringLiteral("IMPPCT_QtdPacote"), QStringLiteral("IMPPCT_ITEM")},
                           linhas);
    t.commit();
}

// ---------------------------------------------------------------- saving

void LadoImportacaoXml::BTNsalva_Click(AbaImportacao& a)
{
    FrmAcertoEstoque& form = a.form;
    core::Conexao& cx = banco();
    core::Grade* g = form.GridImportaItens;
    // 1.
    if (platform::interaction().show(&form, {QStringLiteral("Salvar NF-e"), QStringLiteral("Deseja salvar essa nota?"),
                                             Icon::Question, {platform::Button::Yes, platform::Button::No},
                                             platform::Button::Yes})
        != platform::Button::Yes)
        return;
    // 2.
    if (g->Rows() <= 1) {
        mensagem(&form, QStringLiteral("Erro ao carregar produtos da NF-e"), Icon::Critical);
        return;
    }
    // 3.
    for (int r = 1; r < g->Rows(); ++r)
        if (celula(g, r, QStringLiteral("CÓD. PROD. TOVIN")).isEmpty()) {
            // The first line without a linked product ends the save, so the message names one
            // product at a time. Nothing has been written at this point.
            mensagem(&form,
                     QStringLiteral("O produto ") + celula(g, r, QStringLiteral("CÓD. PROD. FORN."))
                         + QStringLiteral(" não foi vinculado ao sistema."),
                     Icon::Critical, QStringLiteral("Erro!"));
            return;
        }
    // 4.
    if (!core::SoDigitos(a.TxtImpCodForn->text().trimmed())) {
        mensagem(&form, QStringLiteral("Campo vazio ou valor inválido.\r\nVerifique o código do fornecedor."),
                 Icon::Critical, QStringLiteral("Erro!"));
        return;
    }
    const QString chave = tabChave(a);
    // The number and the supplier code identify the note in ITEM_REQUISICAO and in the combo,
    // while the import tables are keyed by chave.
    const QString numero = a.LblNfeNumNota->text().trimmed();
    const QString fornecedor = a.TxtImpCodForn->text().trimmed();
    // The recipient's and the issuer's checks, with their messages, before
    // anything is written.
    TabNosDaGravacao guardados {chave, tabNos(chave)};
    // From here on, tabNos hands the writers these rows without a new query. The rows must be read
    // before step 7 deletes them from the table.
    tabNosGuardados = &guardados;
    // Clears the pointer on each way out, including an exception from the database, because the
    // object it points to dies with this method.
    const auto esquece = qScopeGuard([] { tabNosGuardados = nullptr; });
    const QList<TabNo>& nos = guardados.nos;
    // The recipient comes first, so its messages appear before the issuer's. Both rows are kept
    // here and written inside the transaction.
    TabParte destinatario = tabPreparaParte(a, nos, false);
    TabParte emitente = tabPreparaParte(a, nos, true);
    // Set inside the transaction and read after it, because the closing message depends on it and
    // must wait for the commit.
    bool lancadaAMao = false;
    {
        // The inner block ends the transaction before the next message box opens, so no dialog
        // keeps it waiting for the user.
        core::Transacao t(cx);
        // 5.
        cx.executa(QStringLiteral("DELETE FROM IMPORTA_DUPLICATA_NFE WHERE IDUNFE_IDNOTA = ?"), {chave});
        // The header is only ever inserted, so its old row has to go first. Issuer, recipient and
        // carrier rows are not deleted: they are kept per CNPJ and updated in place.
        cx.executa(QStringLiteral("DELETE FROM IMPORTA_NFE WHERE INFE_IDNOTA = ?"), {chave});
        cx.executa(QStringLiteral("DELETE FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_IDNOTA = ?"), {chave});
        // 6.
        GravaImportaNFe(a);
        tabEscreveParte(destinatario);
        tabEscreveParte(emitente);
        GravaImportaDuplicatas(a);
        GravaImportaProdutos(a);
        GravaImportaTransportadora(a);
        // 7.
        ApagaNosXml(cx, chave, core::NomeComputador());
        // 8.
        const core::Registros itens = cx.consulta(
            QStringLiteral("SELECT ITR_CHAVENFE FROM ITEM_REQUISICAO WHERE ITR_NOTA = ? AND ITR_FORN = ? LIMIT 1"),
            {numero, fornecedor});
        // With no entry for this number and supplier, the header keeps the "N" that
        // GravaImportaNFe gave it.
        if (!itens.vazio()) {
            // Only one line is looked at. If its key is blank, all lines of the note and supplier
            // receive this one. A key that is already there is left alone.
            if (itens.texto(0).trimmed().isEmpty())
                cx.executa(QStringLiteral("UPDATE ITEM_REQUISICAO SET ITR_CHAVENFE = ? WHERE ITR_NOTA = ? AND "
                                          "ITR_FORN = ?"),
                           {chave, numero, fornecedor});
            // A line counts only when neither it nor its requisition has status 'E'. In SQL a null
            // status fails the comparison as well, so such a line is not counted.
            const int vivos = cx.consulta(QStringLiteral("SELECT COUNT(*) FROM REQUISICAO R JOIN ITEM_REQUISICAO I ON "
                                                         "I.ITR_COD = R.REQ_ID WHERE I.ITR_NOTA = ? AND I.ITR_FORN = ? "
                                                         "AND I.ITR_STATUS <> 'E' AND R.REQ_STATUS <> 'E'"),
                                          {numero, fornecedor})
                                  .texto(0)
                                  .toInt();
            // One live line is enough to mark the note "S". If lines exist but none is live, the
            // update below writes "N", and the note goes on being listed as pending.
            lancadaAMao = vivos > 0;
            cx.executa(QStringLiteral("UPDATE IMPORTA_NFE SET INFE_import = ? WHERE INFE_IDNOTA = ?"),
                       {lancadaAMao ? QStringLiteral("S") : QStringLiteral("N"), chave});
        }
        t.commit();
    }
    // The node rows have just been deleted and the code below can reach other methods. Clearing
    // the pointer now makes any later tabNos read the table and not this save's copy. The guard
    // repeats it harmlessly at the end.
    tabNosGuardados = nullptr;   // dropped with the save
    if (lancadaAMao) {
        mensagem(&form,
                 QStringLiteral("Esta nota já foi lançada manualmente no sistema.\r\nNota Fiscal Eletrônica salva com "
                                "sucesso."),
                 Icon::Information);
    } else if (platform::interaction().show(&form, {QStringLiteral("Entrada de nota"),
                                                    QStringLiteral("Deseja dar entrada de nota?\r\nNota Fiscal "
                                                                   "Eletrônica salva com sucesso"),
                                                    Icon::Question, {platform::Button::Yes, platform::Button::No},
                                                    platform::Button::No})
               == platform::Button::Yes) {
        // 9.
        form.SSTab1->setCurrentIndex(0);
        // The form is taken out of editing and emptied before the note's text is put in the combo,
        // and the load starts last, so that it begins from a cleared form with the note already
        // chosen.
        form.ALTERACAO = false;
        form.cod_alteracao.clear();
        // The field is looked up by its object name. If the form has no such field, the step is
        // skipped.
        if (auto* nota = form.findChild<QLineEdit*>(QStringLiteral("txtNota")))
            nota->clear();
        form.LimpaAcerto();
        PoeNotaNoCombo(form, numero, fornecedor);
        EntraNotaImportada(form);
    }
    // 10.
    HabilitaBotoesImportacao(a);
    if (a.TxtImpNumNota->isVisible())
        a.TxtImpNumNota->setFocus();
    HabilitaBotoesImportacao(a);
    // Reached only when the save has run to its end. The early returns above leave the copy and
    // the buttons as they were, so the user can correct the data and try again.
    ApagaCopiaImportacao();
}

void LadoImportacaoXml::EntraNotaImportada(FrmAcertoEstoque& form) { form.CarregaNotaImportada(); }

void LadoImportacaoXml::PoeNotaNoCombo(FrmAcertoEstoque& form, const QString& numero, const QString& fornecedor)
{
    // An unknown supplier gives an empty name, and the text below then ends in " - ".
    const QString nome = tabPrimeiro(
        banco().consulta(QStringLiteral("SELECT FORNOM FROM FORNECEDORES WHERE FORCOD = ?"), {fornecedor}));
    QComboBox* combo = form.cmbNFE;
    // This must have the same form as the entries made by CarregaNFesPendentes, for example "123 -
    // 45 - Name". Otherwise the search below would miss the listed note and add it a second time.
    const QString texto = numero + QStringLiteral(" - ") + fornecedor + QStringLiteral(" - ") + nome;
    // An editable combo just gets the text in its edit field, with no entry added. One that is not
    // editable can show only its own entries, so there the text is added when findText gives -1.
    if (combo->isEditable())
        combo->setEditText(texto);
    else {
        int i = combo->findText(texto);
        if (i < 0) {
            combo->addItem(texto);
            i = combo->count() - 1;
        }
        combo->setCurrentIndex(i);
    }
}

void LadoImportacaoXml::CarregaNFesPendentes(FrmAcertoEstoque& form)
{
    QComboBox* combo = form.cmbNFE;
    combo->clear();
    // Issuer and supplier are matched as numbers, so leading zeros lost in one of them do not
    // matter: "00123" equals "123". NULLIF turns an empty register document into null, which
    // matches nothing, where a plain cast would give 0. The COALESCE is needed because CONCAT with
    // a null gives null. A note whose issuer is no registered supplier is not listed.
    const core::Registros rs = banco().consulta(QStringLiteral(
        "SELECT CONCAT(N.INFE_idenNF, ' - ', F.FORCOD, ' - ', COALESCE(F.FORNOM, '')) FROM IMPORTA_NFE N JOIN "
        "FORNECEDORES F ON N.INFE_emitCNPJ REGEXP '^[0-9]+$' AND CAST(N.INFE_emitCNPJ AS DECIMAL(20,0)) = "
        "CAST(NULLIF(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(F.FORCNPJ, '.', ''), '/', ''), '-', ''), '_', ''), ' ', "
        "''), '') AS DECIMAL(20,0)) WHERE N.INFE_import = 'N' GROUP BY N.INFE_idenNF, F.FORCOD "
        "ORDER BY N.INFE_idenNF, F.FORCOD"));
    QStringList itens;
    for (const QVector<QVariant>& l : rs.linhas())
        itens << core::NuloParaVazio(l[0]);
    combo->addItems(itens);
    // Adding entries to an empty combo makes Qt select the first one, so the selection is taken
    // off again and no note appears chosen.
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(QString());
}

void LadoImportacaoXml::BtnCancelarnota_Click(AbaImportacao& a)
{
    if (!pergunta(&a.form, QStringLiteral("Deseja cancelar a importação da nota?"), platform::Button::No))
        return;
    core::Conexao& cx = banco();
    // Only this terminal's node rows of the note are deleted. The import tables, which hold what
    // an earlier save wrote, are not touched.
    ApagaNosXml(cx, tabChave(a), core::NomeComputador());
    HabilitaBotoesImportacao(a);
    ApagaCopiaImportacao();
}

void LadoImportacaoXml::CMDSALVASAI_Click(AbaImportacao& a)
{
    // Set before the exit starts, so that the value is already in place when btnsair_Click runs.
    a.form.SairMantendoCopias = true;
    a.form.btnsair_Click();
}

} // namespace stock::xml_import

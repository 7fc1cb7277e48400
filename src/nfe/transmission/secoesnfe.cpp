/*
 * Turns a stored NF-e into the text sections that describe the note as a whole. A NotaNFe holds
 * one row of NOTA_FISCAL_ELETRONICA by column name; the readers use its keys to fetch related
 * rows, and the writers turn plain structs into section text. SecoesAberturaNFe and
 * SecoesFechamentoNFe pair the two and join the results in a fixed order. Most writers touch no
 * database, so they can be called with values from elsewhere, though a few take today's date from
 * the platform clock. The readers share the general connection.
 */
#include "secoesnfe.h"

#include "arquivonfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "nfe/entry/reparosnfe.h"
#include "nfe/entry/tributosnfe.h"
#include "platform/relogio.h"

namespace nfe::transmission {

namespace {

// Longest text, in characters, kept for the emitter's name, trade name and address fields. The
// recipient's fields are not cut here.
constexpr int CorteTexto = 60;

// Today as dd/MM/yyyy, taken from the platform clock so that the sections which need the current
// day share one source.
QString Hoje()
{
    return platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
}

// Rewrites a stored date as dd/MM/yyyy. Text that cannot be read as a date gives an empty string,
// so the line is still written but without a value.
QString DataBr(const QString& texto)
{
    const auto d = core::LeData(TextoNFe(texto).trimmed());
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The first character only: the coded columns may carry a description after a one-character code,
// so "1 - Normal" gives "1". Empty text gives empty text.
QString Primeiro(const QString& texto)
{
    return TextoNFe(texto).left(1);
}

// Treats marcas as a set of single characters, not as a substring: with "-/." the text "12.345-6"
// becomes "123456". The text is taken by value, so the caller's copy stays as it was.
QString SemMarcas(QString texto, const QString& marcas)
{
    for (QChar m : marcas)
        texto.remove(m);
    return texto;
}

// The absolute value of the number a key column holds, as a whole number text.
QString Absoluto(const QString& texto)
{
    // Going through a number drops sign, decimals and leading zeros, so "001", "1" and "-1" lead
    // to the same key text.
    return NumeroNFe(texto).abs().trunca(0).formata(0, false);
}

// "03/19" (month/year) becomes "1903": the text after the "/" then the text before it.
QString AnoMes(const QString& mesAno)
{
    const qsizetype barra = mesAno.indexOf(QLatin1Char('/'));
    // Text without a "/" is taken to be in its final form already and is returned unchanged. The
    // year keeps the length it was typed with: "03/2019" gives "201903".
    if (barra < 0)
        return mesAno;
    return mesAno.mid(barra + 1) + mesAno.left(barra);
}

// CEP: its digits padded to 8 with zeros, when one of them is not 0.
QString CepNFe(const QString& cep)
{
    // One digit other than 0 is enough to keep the code: "1310100" becomes "01310100", while
    // "00000000" falls through to the empty result. Padding does not shorten, so more than 8
    // digits stay as they are.
    const QString d = core::Digitos(TextoNFe(cep));
    for (QChar c : d)
        if (c != QLatin1Char('0'))
            return d.rightJustified(8, QLatin1Char('0'));
    return {};
}

// Phone: its digits when more than 3 of them are not 0.
QString FoneNFe(const QString& fone)
{
    // Filters out placeholders made of zeros: "0000000000" gives empty text, and so does
    // "1100000000" with its two digits other than 0, while "1123450000" has five and is kept
    // whole, zeros included.
    const QString d = core::Digitos(TextoNFe(fone));
    int naoZeros = 0;
    for (QChar c : d)
        if (c != QLatin1Char('0'))
            ++naoZeros;
    return naoZeros > 3 ? d : QString();
}

// A stored charge as the typing side normalises it, then rounded to 2 decimals.
core::Decimal Encargo(const QString& texto, int casas)
{
    QString t = TextoNFe(texto);
    // Works on the local copy t in place, so it must run before the number is read. Text that
    // still cannot be read counts as 0, and the result has 2 decimals whatever casas is.
    nfe::entry::NormalizaValorNFe(t, casas);
    return core::Decimal::le(t).value_or(core::Decimal(0)).arredonda(2);
}

// The key columns of a reference table of the note, compared as absolute numbers.
QString DaNota(const QString& prefixo)
{
    // The single arg() call replaces all three %1 marks, so "VINC_NF" yields VINC_NF_EMITENTE,
    // VINC_NF_SERIE and VINC_NF_NUMERO. ABS on both sides makes the match numeric, so padding in
    // the stored keys does not matter. The prefix becomes part of the SQL and must come from a
    // literal; the keys themselves are bound.
    return QStringLiteral(" WHERE ABS(%1_EMITENTE) = ABS(?) AND ABS(%1_SERIE) = ABS(?) AND ABS(%1_NUMERO) = ABS(?)")
        .arg(prefixo);
}

// The values for DaNota's placeholders, in the same order: emitter, series, number. Changing the
// order in one place requires the same change in the other.
QVariantList ChavesDaNota(const NotaNFe& nota)
{
    return {Absoluto(nota[QStringLiteral("NFE_EMITENTE")]), Absoluto(nota[QStringLiteral("NFE_SERIE")]),
            Absoluto(nota[QStringLiteral("NFE_NUMERO")])};
}

// True when the state on the recipient's own record equals the state stored on the note.
// NFE_DESTTIPO "F" looks among the suppliers and any other value among the customers.
// Identificacao turns the answer into idDest.
bool MesmaUf(const NotaNFe& nota)
{
    const bool fornecedor = nota[QStringLiteral("NFE_DESTTIPO")] == QLatin1String("F");
    const QString sql = fornecedor ? QStringLiteral("SELECT FORUF FROM FORNECEDORES WHERE FORCOD = ?")
                                   : QStringLiteral("SELECT CLIUF FROM CLIENTES WHERE CLICOD = ?");
    const QString codigo = nota[QStringLiteral("NFE_DESTINATARIO")].trimmed();
    // With no recipient code there is nothing to look up; the answer is false, the same as for a
    // code that has no record, and idDest becomes "2".
    if (codigo.isEmpty())
        return false;
    core::Registros r = core::CONEXAO_GERAL().consulta(sql, {codigo});
    return !r.eof() && r.texto(0) == nota[QStringLiteral("NFE_UF")];
}

} // namespace

QString CodigoNotaNFe(const QString& serie, const QString& numero)
{
    // Series "1" and number "123" give "001000000123". Padding adds zeros but does not cut, so the
    // 12-character shape holds only for a series of up to 3 digits and a number of up to 9. Tables
    // keyed by this code, such as CUPOM_NFE and DUPLICATA_NFE, are searched with exactly this
    // text.
    return Absoluto(serie).rightJustified(3, QLatin1Char('0')) + Absoluto(numero).rightJustified(9, QLatin1Char('0'));
}

// Loads the note's row, or nothing when the three keys match none. Unlike DaNota, the keys are
// compared as given, without ABS, so they must be in the form the table stores.
std::optional<NotaNFe> NotaNFe::Le(const QString& emitente, const QString& serie, const QString& numero)
{
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT * FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? "
                       "AND NFE_NUMERO = ?"),
        {emitente, serie, numero});
    if (r.eof())
        return std::nullopt;
    NotaNFe nota;
    // The columns are copied under the names the server reports, so a later lookup such as
    // nota["NFE_SERIE"] depends on the table's column names and not on their order.
    for (int c = 0; c < r.colunas(); ++c)
        nota.define(r.nomesColunas()[c], r.texto(c));
    return nota;
}

QString NotaNFe::codigo() const
{
    return CodigoNotaNFe((*this)[QStringLiteral("NFE_SERIE")], (*this)[QStringLiteral("NFE_NUMERO")]);
}

QString infNFe()
{
    return SecaoNFe(QStringLiteral("infNFe")).linha(QStringLiteral("versao"), QStringLiteral("4.00")).texto();
}

// Writes the note's identification. The coded fields are reduced to their first character, the
// exit date is today rather than a stored value, and idDest is "1" for a recipient in the same
// state and "2" otherwise.
QString Identificacao(const IdentificacaoNFe& ide)
{
    // Kept in a variable because two lines depend on it: tpEmis itself, and dhCont, which gets
    // today's date for any form of emission other than "1", an empty one included.
    const QString tpEmis = Primeiro(ide.formaEmissao);
    return SecaoNFe(QStringLiteral("Identificacao"))
        .linha(QStringLiteral("cNF"), QString())
        .linha(QStringLiteral("natOp"), ide.natOp)
        .linha(QStringLiteral("mod"), QStringLiteral("55"))
        .linha(QStringLiteral("serie"), ide.serie)
        .linha(QStringLiteral("nNF"), ide.nNF)
        .linha(QStringLiteral("dhEmi"), DataBr(ide.dataEmissao))
        .linha(QStringLiteral("dhSaiEnt"), Hoje())
        .linha(QStringLiteral("tpNF"), Primeiro(ide.tipoDoc))
        .linha(QStringLiteral("idDest"), ide.mesmaUf ? QStringLiteral("1") : QStringLiteral("2"))
        .linha(QStringLiteral("tpImp"), QStringLiteral("1"))
        .linha(QStringLiteral("tpEmis"), tpEmis)
        .linha(QStringLiteral("finNFe"), Primeiro(ide.finalidade))
        .linha(QStringLiteral("indFinal"), Primeiro(ide.tipoConsumidor))
        .linha(QStringLiteral("indPres"), Primeiro(ide.tipoVenda))
        .linha(QStringLiteral("procEmi"), QStringLiteral("0"))
        .linha(QStringLiteral("verProc"), QStringLiteral("4.00"))
        .linha(QStringLiteral("dhCont"), tpEmis != QLatin1String("1") ? Hoje() : QString())
        .linha(QStringLiteral("xJust"), QString())
        .texto();
}

// Writes one referenced document. Tipo always comes first and decides which lines follow; a type
// outside the five known ones leaves a section with Tipo alone. The strings compared here must
// stay equal to those in ReferenciaNFeDosCampos and LeReferenciasNFe.
QString NFRef(int numero, const ReferenciaNFe& ref)
{
    SecaoNFe s(QStringLiteral("NFRef"), numero);
    s.linha(QStringLiteral("Tipo"), ref.tipo);
    if (ref.tipo == QLatin1String("NFe")) {
        s.linha(QStringLiteral("refNFe"), ref.chave).linha(QStringLiteral("mod"), QStringLiteral("01"));
    } else if (ref.tipo == QLatin1String("ECF")) {
        s.linha(QStringLiteral("ModECF"), ref.modeloEcf)
            .linha(QStringLiteral("nECF"), ref.numeroEcf)
            .linha(QStringLiteral("nCOO"), ref.coo);
    } else if (ref.tipo == QLatin1String("CTE")) {
        s.linha(QStringLiteral("refCTe"), ref.chave);
    } else if (ref.tipo == QLatin1String("NFP")) {
        // The period is typed as month/year and written as year then month, so "03/19" goes out as
        // AAMM=1903. This kind also carries IE and its own model, which the "NF" kind below does
        // not take from the reference.
        s.linha(QStringLiteral("cUF"), ref.cUF)
            .linha(QStringLiteral("AAMM"), AnoMes(ref.aamm))
            .linha(QStringLiteral("CNPJ"), ref.cnpj)
            .linha(QStringLiteral("IE"), ref.ie)
            .linha(QStringLiteral("mod"), ref.mod)
            .linha(QStringLiteral("Serie"), ref.serie)
            .linha(QStringLiteral("nNF"), ref.nNF);
    } else if (ref.tipo == QLatin1String("NF")) {
        s.linha(QStringLiteral("cUF"), ref.cUF)
            .linha(QStringLiteral("AAMM"), AnoMes(ref.aamm))
            .linha(QStringLiteral("CNPJ"), ref.cnpj)
            .linha(QStringLiteral("mod"), QStringLiteral("01"))
            .linha(QStringLiteral("Serie"), ref.serie)
            .linha(QStringLiteral("nNF"), ref.nNF);
    }
    return s.texto();
}

// Builds a reference from numbered fields, whatever their source: campo(i) returns the i-th one,
// be it a database column or something else. The index order for each type is a contract with the
// callers. An unknown type keeps only its name and does not call campo.
ReferenciaNFe ReferenciaNFeDosCampos(const QString& tipo, const std::function<QString(int)>& campo)
{
    ReferenciaNFe ref;
    ref.tipo = tipo;
    if (tipo == u"NFe" || tipo == u"CTE") {
        ref.chave = campo(0);
    } else if (tipo == u"ECF") {
        ref.modeloEcf = campo(0);
        ref.numeroEcf = campo(1);
        ref.coo = campo(2);
    } else if (tipo == u"NFP") {
        // Seven fields here against five for "NF", which has no IE or model. Serie is therefore
        // field 5 here but field 3 there.
        ref.cUF = campo(0);
        ref.aamm = campo(1);
        ref.cnpj = campo(2);
        ref.ie = campo(3);
        ref.mod = campo(4);
        ref.serie = campo(5);
        ref.nNF = campo(6);
    } else if (tipo == u"NF") {
        ref.cUF = campo(0);
        ref.aamm = campo(1);
        ref.cnpj = campo(2);
        ref.serie = campo(3);
        ref.nNF = campo(4);
    }
    return ref;
}

// Collects the note's references kind by kind, in the order of the table below. That order matters
// because SecoesAberturaNFe numbers the sections by position in this list. A kind without rows
// adds nothing.
QList<ReferenciaNFe> LeReferenciasNFe(const NotaNFe& nota)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    // Computed once and bound to four of the five queries. The ECF query differs: its table is
    // keyed by the 12-character note code plus the emitter as stored.
    const QVariantList chaves = ChavesDaNota(nota);
    // Each kind's rows, the fields in the order ReferenciaNFeDosCampos reads them.
    const struct {
        const char* tipo;
        QString sql;
        QVariantList valores;
    } tabelas[] = {
        {"NFe",
         QStringLiteral("SELECT VINC_NFE_CHAVE FROM NOTA_FISCAL_CHAVES_NFE_VINCULADAS")
             + DaNota(QStringLiteral("VINC_NFE")),
         chaves},
        {"ECF",
         QStringLiteral("SELECT CUP_MODELO, CUP_NUMECF, CUP_CODIGO FROM CUPOM_NFE "
                        "WHERE NFE_CODIGO = ? AND NFE_EMI = ?"),
         {nota.codigo(), nota[QStringLiteral("NFE_EMITENTE")]}},
        {"CTE",
         QStringLiteral("SELECT VINC_CTE_CHAVE FROM NOTA_FISCAL_CHAVES_CTE_VINCULADAS")
             + DaNota(QStringLiteral("VINC_CTE")),
         chaves},
        {"NFP",
         QStringLiteral("SELECT VINC_NFP_CODIGO_UF, VINC_NFP_AAMM, VINC_NFP_CNPJCPF, VINC_NFP_IE, VINC_NFP_MODELO, "
                        "VINC_NFP_SERIE_NFP, VINC_NFP_NUMERO_NFP FROM NOTA_FISCAL_NFP_VINCULADAS")
             + DaNota(QStringLiteral("VINC_NFP")),
         chaves},
        {"NF",
         QStringLiteral("SELECT VINC_NF_CODIGO_UF, VINC_NF_AAMM, VINC_NF_CNPJ, VINC_NF_SERIE_NF, VINC_NF_NUMERO_NF "
                        "FROM NOTA_FISCAL_NF_VINCULADAS")
             + DaNota(QStringLiteral("VINC_NF")),
         chaves},
    };
    QList<ReferenciaNFe> refs;
    // The lambda reads the current row of r through a reference, which holds because
    // ReferenciaNFeDosCampos calls it before r.proximo() moves on.
    for (const auto& t : tabelas)
        for (core::Registros r = cx.consulta(t.sql, t.valores); !r.eof(); r.proximo())
            refs << ReferenciaNFeDosCampos(QString::fromLatin1(t.tipo), [&r](int i) { return r.texto(i); });
    return refs;
}

// Writes the company that issues the note. Names and address parts are cut to CorteTexto, the
// state and municipal registrations are reduced to digits, and the postal code and phone pass
// through their own rules above.
QString Emitente(const EmitenteAcbr& e)
{
    SecaoNFe s(QStringLiteral("Emitente"));
    s.linha(QStringLiteral("CNPJCPF"), e.CNPJCPF)
        .linha(QStringLiteral("xNome"), EsquerdaNFe(e.xNome, CorteTexto))
        .linhaSePreenchido(QStringLiteral("xFant"), EsquerdaNFe(e.xFant, CorteTexto))
        .linha(QStringLiteral("IE"), core::Digitos(TextoNFe(e.IE)))
        .linhaSePreenchido(QStringLiteral("IEST"), e.IEST)
        .linha(QStringLiteral("IM"), core::Digitos(TextoNFe(e.IM)))
        .linhaSePreenchido(QStringLiteral("CNAE"), e.CNAE)
        .linha(QStringLiteral("CRT"), InteiroNFe(e.CRT))
        .linha(QStringLiteral("xLgr"), EsquerdaNFe(e.xLgr, CorteTexto))
        .linha(QStringLiteral("nro"), EsquerdaNFe(e.nro, CorteTexto))
        .linhaSePreenchido(QStringLiteral("xCpl"), EsquerdaNFe(e.xCpl, CorteTexto))
        .linha(QStringLiteral("xBairro"), EsquerdaNFe(e.xBairro, CorteTexto))
        .linha(QStringLiteral("cMun"), InteiroNFe(e.cMun))
        .linha(QStringLiteral("xMun"), e.xMun)
        .linha(QStringLiteral("UF"), e.UF)
        .linha(QStringLiteral("CEP"), CepNFe(e.CEP))
        .linha(QStringLiteral("cPais"), QStringLiteral("1058"));
    // Two separate tests apply. An empty phone leaves the line out, while one that FoneNFe
    // rejects, such as "0000", still writes the Fone line, with no value.
    if (!e.Fone.isEmpty())
        s.linha(QStringLiteral("Fone"), FoneNFe(e.Fone));
    s.linha(QStringLiteral("cUF"), e.cUF).linha(QStringLiteral("cMunFG"), QString());
    return s.texto();
}

// Writes the recipient. Apart from indIEDest and cMun, the values are written as received, without
// cutting or cleaning in this function, so the caller must have prepared them.
QString Destinatario(const DestinatarioAcbr& d)
{
    const QString indIEDest = InteiroNFe(d.indIEDest);
    SecaoNFe s(QStringLiteral("Destinatario"));
    s.linha(QStringLiteral("CNPJCPF"), d.CNPJCPF)
        .linha(QStringLiteral("xNome"), d.xNome)
        .linha(QStringLiteral("indIEDest"), indIEDest);
    // The state registration goes out only when the indicator is "1". The test uses the converted
    // text, the same one written on the line above, so the two cannot disagree.
    if (indIEDest == QLatin1String("1"))
        s.linha(QStringLiteral("IE"), d.IE);
    s.linhaSePreenchido(QStringLiteral("ISUF"), d.ISUF)
        .linhaSePreenchido(QStringLiteral("Email"), d.Email)
        .linha(QStringLiteral("xLgr"), d.xLgr)
        .linha(QStringLiteral("nro"), d.nro)
        .linhaSePreenchido(QStringLiteral("xCpl"), d.xCpl)
        .linha(QStringLiteral("xBairro"), d.xBairro)
        .linha(QStringLiteral("cMun"), InteiroNFe(d.cMun))
        .linha(QStringLiteral("xMun"), d.xMun)
        .linha(QStringLiteral("UF"), d.UF)
        .linha(QStringLiteral("CEP"), d.CEP)
        .linhaSePreenchido(QStringLiteral("cPais"), d.cPais)
        .linhaSePreenchido(QStringLiteral("xPais"), d.xPais)
        .linhaSePreenchido(QStringLiteral("Fone"), d.Fone);
    return s.texto();
}

// Writes the pickup address, used when the goods leave from a place recorded apart from the
// emitter. Each value goes through REPARA_ACENTUACAO first; the document number then loses its
// "-", "/" and "." marks.
QString Retirada(const RetiradaNFe& r)
{
    const auto plano = [](const QString& t) { return nfe::entry::REPARA_ACENTUACAO(t); };
    return SecaoNFe(QStringLiteral("Retirada"))
        .linha(QStringLiteral("CNPJCPF"), SemMarcas(plano(r.cnpjCpf), QStringLiteral("-/.")))
        .linha(QStringLiteral("xLgr"), plano(r.endereco))
        .linha(QStringLiteral("nro"), plano(r.numero))
        .linha(QStringLiteral("xCpl"), plano(r.complemento))
        .linha(QStringLiteral("xBairro"), plano(r.bairro))
        .linha(QStringLiteral("cMun"), InteiroNFe(plano(r.codigoCidade)))
        .linha(QStringLiteral("xMun"), plano(r.cidade))
        .linha(QStringLiteral("UF"), plano(r.uf))
        .texto();
}

// The pickup address of the note, or nothing when none is recorded, in which case
// SecoesAberturaNFe writes no section for it.
std::optional<RetiradaNFe> LeRetiradaNFe(const NotaNFe& nota)
{
    // This table stores series and number as padded text, so they are cut out of the 12-character
    // code: "001000000123" gives "001" and "000000123". The split at 3 relies on a series of at
    // most three digits.
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT RETIRADA_CNPJCPF, RETIRADA_ENDERECO, RETIRADA_NUMERO, RETIRADA_COMPLEMENTO, "
                       "RETIRADA_BAIRRO, RETIRADA_COD_CIDADE, RETIRADA_CIDADE, RETIRADA_UF "
                       "FROM NOTA_FISCAL_ELETRONICA_RETIRADA WHERE RETIRADA_SERIE_NFE = ? AND "
                       "RETIRADA_NUMERO_NFE = ? AND RETIRADA_EMITENTE_NFE = ?"),
        {nota.codigo().left(3), nota.codigo().mid(3), nota[QStringLiteral("NFE_EMITENTE")]});
    if (r.eof())
        return std::nullopt;
    // Filled by position: the order of the SELECT list must follow the order in which RetiradaNFe
    // declares its fields.
    return RetiradaNFe {r.texto(0), r.texto(1), r.texto(2), r.texto(3), r.texto(4), r.texto(5), r.texto(6), r.texto(7)};
}

// Writes the note's totals with casas decimals. Most come ready in v.totais, while vIPI has its
// own field and freight, insurance, discount and other expenses arrive as stored text. Items this
// writer has no source for go out as a formatted zero instead of being left out.
QString TOTAL(const ValoresTotalNFe& v, int casas)
{
    const TotaisNfeAcbr& t = v.totais;
    const auto f = [casas](const core::Decimal& d) { return ValorNFe(d, casas); };
    const QString zero = f(core::Decimal(0));
    return SecaoNFe(QStringLiteral("TOTAL"))
        .linha(QStringLiteral("vBC"), f(t.vBC))
        .linha(QStringLiteral("vICMS"), f(t.vICMS))
        .linha(QStringLiteral("vICMSDeson"), zero)
        .linha(QStringLiteral("vBCST"), f(t.vBCST))
        .linha(QStringLiteral("vST"), f(t.vST))
        .linha(QStringLiteral("vProd"), f(t.vProd))
        .linha(QStringLiteral("vFrete"), f(Encargo(v.frete, casas)))
        .linha(QStringLiteral("vSeg"), f(Encargo(v.seguro, casas)))
        .linha(QStringLiteral("vDesc"), f(Encargo(v.desconto, casas)))
        .linha(QStringLiteral("vII"), zero)
        .linha(QStringLiteral("vIPI"), f(v.vIPI))
        .linha(QStringLiteral("vPIS"), f(t.vPIS))
        .linha(QStringLiteral("vCOFINS"), f(t.vCOFINS))
        .linha(QStringLiteral("vOutro"), f(NumeroNFe(v.outras)))
        .linha(QStringLiteral("vNF"), f(t.vNF))
        .linha(QStringLiteral("vTotTrib"), f(t.vTotTrib))
        .linha(QStringLiteral("vFCP"), zero)
        .linha(QStringLiteral("vFCPST"), zero)
        .linha(QStringLiteral("vFCPSTRet"), zero)
        .linha(QStringLiteral("vIPIDevol"), zero)
        .texto();
}

// Writes the withheld taxes from values passed as text. SecoesFechamentoNFe calls it with a
// default ValoresRetTrib, so there the section carries no amounts of the note.
QString retTrib(const ValoresRetTrib& v)
{
    return SecaoNFe(QStringLiteral("retTrib"))
        .linha(QStringLiteral("vRetPIS"), ValorPassadoNFe(v.vRetPIS))
        .linha(QStringLiteral("vRetCOFINS"), ValorPassadoNFe(v.vRetCOFINS))
        .linha(QStringLiteral("vRetCSLL"), ValorPassadoNFe(v.vRetCSLL))
        .linha(QStringLiteral("vBCIRRF"), ValorPassadoNFe(v.vBCIRRF))
        .linha(QStringLiteral("vIRRF"), ValorPassadoNFe(v.vIRRF))
        .linha(QStringLiteral("vBCRetPrev"), ValorPassadoNFe(v.vBCRetPrev))
        .linha(QStringLiteral("vRetPrev"), ValorPassadoNFe(v.vRetPrev))
        .texto();
}

QString Transportador(const TransportadorNFe& t)
{
    SecaoNFe s(QStringLiteral("Transportador"));
    s.linha(QStringLiteral("modFrete"), Primeiro(t.modFrete));
    // Pairs each key with a pointer to its field so that one loop can write them, and the order of
    // this array is the order of the lines. The pointers refer into t, which outlives the loop.
    const std::pair<const char*, const QString*> chaves[] = {
        {"CNPJCPF", &t.CNPJCPF}, {"xNome", &t.xNome},       {"IE", &t.IE},           {"xEnder", &t.xEnder},
        {"xMun", &t.xMun},       {"UF", &t.UF},             {"vServ", &t.vServ},     {"vBCRet", &t.vBCRet},
        {"pICMSRet", &t.pICMSRet}, {"vICMSRet", &t.vICMSRet}, {"CFOP", &t.CFOP},     {"cMunFG", &t.cMunFG},
        {"Placa", &t.Placa},     {"UFPlaca", &t.UFPlaca},   {"RNTC", &t.RNTC},       {"vagao", &t.vagao},
        {"balsa", &t.balsa},
    };
    for (const auto& [chave, valor] : chaves)
        s.linhaSePreenchido(QLatin1String(chave), *valor);
    return s.texto();
}

// Gathers the carrier's data in steps: freight mode from the note, then the carrier's record, then
// the vehicle. Without a carrier code, or with one that has no record, only modFrete is filled.
TransportadorNFe LeTransportadorNFe(const NotaNFe& nota)
{
    TransportadorNFe t;
    t.modFrete = nota[QStringLiteral("NFE_MODFRETE")];
    const QString codigo = nota[QStringLiteral("NFE_TRANS")];
    if (codigo.trimmed().isEmpty())
        return t;
    core::Conexao& cx = core::CONEXAO_GERAL();
    core::Registros r = cx.consulta(QStringLiteral("SELECT trans_numdoc, trans_razao, trans_ie, trans_end, trans_cid, "
                                                   "trans_uf FROM TRANSPORTADORA WHERE trans_cod = ?"),
                                    {codigo});
    if (r.eof())
        return t;
    t.CNPJCPF = SemMarcas(r.texto(0), QStringLiteral("-/."));
    t.xNome = r.texto(1);
    t.IE = r.texto(2);
    t.xEnder = r.texto(3);
    t.xMun = r.texto(4);
    t.UF = r.texto(5);
    // Plate and its state come from the note, not from the carrier's record. They are set only
    // once the carrier is found, and must be set before the vehicle query, which binds them.
    t.Placa = nota[QStringLiteral("NFE_PLACA")];
    t.UFPlaca = nota[QStringLiteral("NFE_UF_PLACA")];
    core::Registros v = cx.consulta(QStringLiteral("SELECT veic_rntc FROM TRANSPORTADORA_VEICULOS WHERE veic_trans = ? "
                                                   "AND VEIC_PLACA = ? AND VEIC_UF = ?"),
                                    {codigo, t.Placa, t.UFPlaca});
    // The vehicle must match carrier, plate and state together; otherwise RNTC stays empty and the
    // rest of the carrier's data is still returned.
    t.RNTC = v.eof() ? QString() : v.texto(0);
    return t;
}

// Writes the invoice summary. vNF is the amount after the discount, so the original value is
// rebuilt by adding the discount back: 100.00 with a discount of 10.00 gives vOrig 110.00, vDesc
// 10.00 and vLiq 100.00.
QString FATURA(const QString& nFat, const core::Decimal& vNF, const QString& desconto, int casas)
{
    const core::Decimal d = NumeroNFe(desconto);
    // Both parts are rounded before the sum so that vOrig matches the rounded figures. With 2
    // decimals, 10.004 and 0.004 give 10.00 + 0.00 = 10.00, whereas rounding the sum 10.008 would
    // give 10.01.
    return SecaoNFe(QStringLiteral("FATURA"))
        .linha(QStringLiteral("nFat"), nFat)
        .linha(QStringLiteral("vOrig"), ValorNFe(vNF.arredonda(casas) + d.arredonda(casas), casas))
        .linha(QStringLiteral("vDesc"), ValorNFe(d, casas))
        .linha(QStringLiteral("vLiq"), ValorNFe(vNF, casas))
        .texto();
}

// Writes one installment. The number serves both the section heading and nDup, where it is padded
// to three digits: 7 becomes "007".
QString Duplicata(int numero, const QString& dVenc, const QString& vDup, int casas)
{
    return SecaoNFe(QStringLiteral("Duplicata"), numero)
        .linha(QStringLiteral("nDup"), QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')))
        .linha(QStringLiteral("dVenc"), DataBr(dVenc))
        .linha(QStringLiteral("vDup"), ValorNFe(vDup, casas))
        .texto();
}

QList<DuplicataNFe> LeDuplicatasNFe(const NotaNFe& nota)
{
    QList<DuplicataNFe> lista;
    // DUP_VENC is dd/mm/yyyy text, which would sort by day first. Ordering by year, month and day
    // pieces puts 20/01/2024 before 05/02/2024, and DuplicatasNFe then numbers the installments in
    // that order.
    for (core::Registros r = core::CONEXAO_GERAL().consulta(
             QStringLiteral("SELECT DUP_VENC, DUP_VALOR, DUP_NUMERO FROM DUPLICATA_NFE WHERE DUP_NFE = ? AND "
                            "DUP_EMITENTE = ? ORDER BY SUBSTRING(DUP_VENC, 7, 4), SUBSTRING(DUP_VENC, 4, 2), "
                            "SUBSTRING(DUP_VENC, 1, 2)"),
             {nota.codigo(), nota[QStringLiteral("NFE_EMITENTE")]});
         !r.eof(); r.proximo())
        lista << DuplicataNFe {r.texto(0), r.texto(1), r.texto(2)};
    return lista;
}

// Numbers the installments from 1 in list order; the stored DUP_NUMERO is not used here. The list
// must therefore arrive sorted by due date, as LeDuplicatasNFe returns it.
QString DuplicatasNFe(const QList<DuplicataNFe>& duplicatas, const QString& tipoDoc, const core::Decimal& vNF,
                      int casas)
{
    QString texto;
    int numero = 0;
    for (const DuplicataNFe& d : duplicatas)
        texto += Duplicata(++numero, d.vencimento, d.valor, casas);
    // With no installments, a note whose document type starts with "1" and whose total is not zero
    // gets a single one, due today, for the full amount. In the other cases an empty list gives
    // empty text.
    if (duplicatas.isEmpty() && Primeiro(tipoDoc) == QLatin1String("1") && !vNF.ehZero())
        texto = SecaoNFe(QStringLiteral("Duplicata"), 1)
                    .linha(QStringLiteral("nDup"), QStringLiteral("001"))
                    .linha(QStringLiteral("dVenc"), Hoje())
                    .linha(QStringLiteral("vDup"), ValorNFe(vNF, casas))
                    .texto();
    return texto;
}

// Writes the payment from the start of the stored payment form, whose code may take one or two
// digits: "01 - X" and "1 - X" both give tPag 01. Text without a leading digit gives 00.
QString PAG(const QString& formaPagamento, const core::Decimal& vNF, int casas)
{
    const QString inicio = TextoNFe(formaPagamento).left(2).trimmed();
    qsizetype n = 0;
    // isDigit() also accepts digits of other scripts, so the bound of 128 keeps only 0 to 9. With
    // no digit found, toInt() on the empty text returns 0.
    while (n < inicio.size() && inicio[n].isDigit() && inicio[n].unicode() < 128)
        ++n;
    const int codigo = inicio.left(n).toInt();
    const QString tPag = QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0'));
    // Code 90 is written with a paid amount of zero, whatever the note's total. For the others the
    // total is rounded to 2 decimals before casas is applied.
    const core::Decimal vPag = codigo == 90 ? core::Decimal(0) : vNF.arredonda(2);
    return SecaoNFe(QStringLiteral("PAG"), 1)
        .linha(QStringLiteral("tPag"), tPag)
        .linha(QStringLiteral("vPag"), ValorNFe(vPag, casas))
        .texto();
}

QString Compra()
{
    return SecaoNFe(QStringLiteral("Compra"))
        .linha(QStringLiteral("xNEmp"), QString())
        .linha(QStringLiteral("xPed"), QString())
        .linha(QStringLiteral("xCont"), QString())
        .texto();
}

// Writes one volume under the number the caller gives. Quantity, volume number and both weights
// pass through ValorPassadoNFe, while kind and brand are written as received.
QString Volume(int numero, const QString& qVol, const QString& esp, const QString& marca, const QString& nVol,
               const QString& pesoL, const QString& pesoB)
{
    return SecaoNFe(QStringLiteral("Volume"), numero)
        .linha(QStringLiteral("qVol"), ValorPassadoNFe(qVol))
        .linha(QStringLiteral("esp"), esp)
        .linha(QStringLiteral("Marca"), marca)
        .linha(QStringLiteral("nVol"), ValorPassadoNFe(nVol))
        .linha(QStringLiteral("pesoL"), ValorPassadoNFe(pesoL))
        .linha(QStringLiteral("pesoB"), ValorPassadoNFe(pesoB))
        .texto();
}

// Builds the sections from the version up to the pickup address. It queries the database for the
// recipient's state, the references and the pickup, while emitter and recipient must come already
// loaded. A null destinatario leaves that section out.
QString SecoesAberturaNFe(const NotaNFe& nota, const EmitenteAcbr& emitente, const DestinatarioAcbr* destinatario)
{
    IdentificacaoNFe ide;
    ide.natOp = nota[QStringLiteral("NFE_NATUOPER")];
    ide.serie = nota[QStringLiteral("NFE_SERIE")];
    ide.nNF = nota[QStringLiteral("NFE_NUMERO")];
    ide.dataEmissao = nota[QStringLiteral("NFE_DTEMISS")];
    ide.tipoDoc = nota[QStringLiteral("NFE_TIPODOC")];
    ide.formaEmissao = nota[QStringLiteral("NFE_FORMAEMISS")];
    ide.finalidade = nota[QStringLiteral("NFE_FINALIDADEEMISS")];
    ide.tipoConsumidor = nota[QStringLiteral("NFE_TIPO_CONSUMIDOR")];
    ide.tipoVenda = nota[QStringLiteral("NFE_TIPO_VENDA")];
    ide.mesmaUf = MesmaUf(nota);
    QStringList secoes {infNFe(), Identificacao(ide)};
    // One counter runs across all kinds of reference: two "NFe" followed by one "NF" become NFRef
    // 1, 2 and 3.
    int numero = 0;
    for (const ReferenciaNFe& ref : LeReferenciasNFe(nota))
        secoes << NFRef(++numero, ref);
    secoes << Emitente(emitente);
    if (destinatario)
        secoes << Destinatario(*destinatario);
    if (const auto retirada = LeRetiradaNFe(nota))
        secoes << Retirada(*retirada);
    return JuntaSecoesNFe(secoes);
}

// Builds the sections from the totals to the purchase data. Computed amounts come in valores,
// while charges, texts and payment form are read from the note; casas sets the decimals of the
// monetary sections that take it.
QString SecoesFechamentoNFe(const NotaNFe& nota, const FechamentoNFe& valores, int casas)
{
    // The same t.vNF feeds the totals, the invoice, the installments and the payment, which keeps
    // those sections consistent with one another.
    const TotaisNfeAcbr& t = valores.totais;
    ValoresTotalNFe total;
    total.totais = t;
    total.vIPI = valores.vIPI;
    total.frete = nota[QStringLiteral("NFE_VALORFRETE")];
    total.seguro = nota[QStringLiteral("NFE_VALORSEGURO")];
    total.desconto = nota[QStringLiteral("NFE_VALDESCONTO")];
    total.outras = nota[QStringLiteral("NFE_OUTRASDESP")];

    DadosAdicionaisNota dados;
    dados.infoAdicional = nota[QStringLiteral("NFE_INFOADD")];
    dados.valorTributos = nota[QStringLiteral("NFE_VAL_TRIBUTOS")];
    dados.totalProdutos = nota[QStringLiteral("NFE_TOTALPRODUTOS")];
    dados.zeraTributos = nota[QStringLiteral("NFE_ZERA_TRIBUTOS")];
    dados.pedido = nota[QStringLiteral("NFE_PEDIDO")];
    // The coupon list uses the same key pair as the ECF references: the 12-character code and the
    // emitter as stored.
    const QString cupons = ListaCuponsNFe(nota.codigo(), nota[QStringLiteral("NFE_EMITENTE")]);

    // The list order is the order of the sections in the text. The discount appears in both TOTAL
    // and FATURA, each time read from NFE_VALDESCONTO, but only TOTAL passes it through Encargo.
    return JuntaSecoesNFe({
        TOTAL(total, casas),
        GeraISSQNtot(t.vServ.textoExato(18, true), valores.baseIss, valores.valorIss,
                     DataBr(nota[QStringLiteral("NFE_DTEMISS")]), valores.regime),
        retTrib({}),
        Transportador(LeTransportadorNFe(nota)),
        FATURA(nota[QStringLiteral("NFE_NUMERO")], t.vNF, nota[QStringLiteral("NFE_VALDESCONTO")], casas),
        DuplicatasNFe(LeDuplicatasNFe(nota), nota[QStringLiteral("NFE_TIPODOC")], t.vNF, casas),
        PAG(nota[QStringLiteral("NFE_FORMAPAG")], t.vNF, casas),
        GeraDadosAdicionais(dados, cupons, t.vCredICMSSN),
        Compra(),
    });
}

} // namespace nfe::transmission

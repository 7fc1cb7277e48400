/*
 * Supplies the fixed choice lists for tax categories and goods origin, checks a PIS or COFINS CST
 * against a rule's rate kind, and rebuilds the category boxes from the tax rules.
 * AtualizaListasCategoria picks a CST list by the kind shown, sorts the rule rows into the lists
 * of the boxes and decides which shown texts survive. It keeps no state between calls, so the
 * caller must pass the returned tipoLembrado back at the next refresh. The CST texts begin with
 * their code, which the checks cut off again, so a reworded entry must keep code and separator in
 * front.
 */
#include "categorias.h"

namespace taxation {
namespace {

bool igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

} // namespace

const QStringList& ListaTiposRegraCategoria()
{
    // Tax and direction are parted by one blank because AtualizaListasCategoria cuts the kind
    // there. A new kind needs that form and a branch there for its CST list.
    static const QStringList l {QString(), QStringLiteral("ICMS SAIDA"), QStringLiteral("PIS SAIDA"),
                                QStringLiteral("PIS ENTRADA"), QStringLiteral("COFINS SAIDA"),
                                QStringLiteral("COFINS ENTRADA")};
    return l;
}

const QStringList& ListaCstIcmsCategoria()
{
    // The empty entry at index 12 separates the CST codes from the CSOSN codes that start at 13. A
    // search for an empty text stops at index 0.
    static const QStringList l {
        QString(),
        QStringLiteral("00 - Tributada integralmente"),
        QStringLiteral("10 - Tributada com cobrança do ICMS por ST"),
        QStringLiteral("20 - Com redução da base de cálculo"),
        QStringLiteral("30 - Isenta ou não tributada e com cobrança do ICMS por ST"),
        QStringLiteral("40 - Isenta"),
        QStringLiteral("41 - Não tributada"),
        QStringLiteral("50 - Suspensão"),
        QStringLiteral("51 - Diferimento"),
        QStringLiteral("60 - Cobrado anteriormente por ST"),
        QStringLiteral("70 - Com redução da base de cálculo e cobrança do ICMS por ST"),
        QStringLiteral("90 - Outras"),
        QString(),
        QStringLiteral("101 - Tributada com permissão de crédito"),
        QStringLiteral("102 - Tributada sem permissão de crédito"),
        QStringLiteral("103 - Isenção do ICMS para faixa de receita bruta"),
        QStringLiteral("201 - Tributada com permissão de crédito e com cobrança do ICMS po ST"),
        QStringLiteral("202 - Tributada sem permissão de crédito e com cobrança do ICMS po ST"),
        QStringLiteral("203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST"),
        QStringLiteral("300 - Imune"),
        QStringLiteral("400 - Não tributada"),
        QStringLiteral("500 - ICMS cobrado anteriormente por ST ou por antecipação"),
        QStringLiteral("900 - Outros"),
    };
    return l;
}

QStringList ListaCstPisCofinsSaidaCategoria(bool comOutrasOperacoes)
{
    // Built anew at each call, so the optional entry 99 goes into this copy and can't show up in a
    // later call made without the flag.
    QStringList l {
        QStringLiteral("01 - Operação Tributável com Alíquota Básica"),
        QStringLiteral("02 - Operação Tributável com Alíquota Diferenciada"),
        QStringLiteral("03 - Operação Tributável com Alíquota por Unidade de Medida de Produto"),
        QStringLiteral("04 - Operação Tributável Monofásica - Revenda a Alíquota Zero"),
        QStringLiteral("05 - Operação Tributável por Substituição Tributária"),
        QStringLiteral("06 - Operação Tributável a Alíquota Zero"),
        QStringLiteral("07 - Operação Isenta da Contribuição"),
        QStringLiteral("08 - Operação sem Incidência da Contribuição"),
        QStringLiteral("09 - Operação com Suspensão da Contribuição"),
        QStringLiteral("49 - Outras Operações de Saída"),
    };
    if (comOutrasOperacoes)
        l << QStringLiteral("99 - Outras Operações");
    return l;
}

const QStringList& ListaCstPisCofinsEntradaCategoria()
{
    static const QStringList l {
        QStringLiteral("50 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Tributada no Mercado Interno"),
        QStringLiteral("51 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno"),
        QStringLiteral("52 - Operação com Direito a Crédito - Vinculada Exclusivamente a Receita de Exportação"),
        QStringLiteral("53 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno"),
        QStringLiteral("54 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas no Mercado Interno e de Exportação"),
        QStringLiteral("55 - Operação com Direito a Crédito - Vinculada a Receitas Não Tributadas no Mercado Interno e de Exportação"),
        QStringLiteral("56 - Operação com Direito a Crédito - Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno e de Exportação"),
        QStringLiteral("60 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Tributada no Mercado Interno"),
        QStringLiteral("61 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita Não-Tributada no Mercado Interno"),
        QStringLiteral("62 - Crédito Presumido - Operação de Aquisição Vinculada Exclusivamente a Receita de Exportação"),
        QStringLiteral("63 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno"),
        QStringLiteral("64 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas no Mercado Interno e de Exportação"),
        QStringLiteral("65 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Não-Tributadas no Mercado Interno e de Exportação"),
        QStringLiteral("66 - Crédito Presumido - Operação de Aquisição Vinculada a Receitas Tributadas e Não-Tributadas no Mercado Interno e de Exportação"),
        QStringLiteral("67 - Crédito Presumido - Outras Operações"),
        QStringLiteral("70 - Operação de Aquisição sem Direito a Crédito"),
        QStringLiteral("71 - Operação de Aquisição com Isenção"),
        QStringLiteral("72 - Operação de Aquisição com Suspensão"),
        QStringLiteral("73 - Operação de Aquisição a Alíquota Zero"),
        QStringLiteral("74 - Operação de Aquisição sem Incidência da Contribuição"),
        QStringLiteral("75 - Operação de Aquisição por Substituição Tributária"),
        QStringLiteral("98 - Outras Operações de Entrada"),
        QStringLiteral("99 - Outras Operações"),
    };
    return l;
}

const QStringList& ListaOrigemCategoria()
{
    // An entry's position equals its origin code, 0 to 8, so inserting or reordering entries
    // breaks that match. Entry 7 ends with a full stop, the other eight with a semicolon.
    static const QStringList l {
        QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8;"),
        QStringLiteral("1 - Estrangeira - Importação direta, exceto a indicada no código 6;"),
        QStringLiteral("2 - Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7;"),
        QStringLiteral("3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% e inferior ou igual a 70%;"),
        QStringLiteral("4 - Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que tratam as legislações citadas nos Ajustes;"),
        QStringLiteral("5 - Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%;"),
        QStringLiteral("6 - Estrangeira - Importação direta, sem similar nacional, constante em lista da CAMEX e gás natural;"),
        QStringLiteral("7 - Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX e gás natural."),
        QStringLiteral("8 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70%;"),
    };
    return l;
}

const QStringList& ListaOrigemSat()
{
    // Entry 8 holds no hyphen, so a search for " - " finds nothing in it and would take the whole
    // text as the code. The leading digit is what the nine entries share, and it equals the
    // position.
    static const QStringList l {
        QStringLiteral("0 - Nacional, exceto as indicadas nos códigos 3, 4, 5 e 8"),
        QStringLiteral("1 - Estrangeira - Importação direta, exceto a indicada no código 6"),
        QStringLiteral("2 - Estrangeira - Adquirida no mercado interno, exceto a indicada no código 7"),
        QStringLiteral("3 - Nacional, mercadoria ou bem com Conteúdo de Importação superior a 40% (quarenta por cento) e inferior ou igual a 70% (setenta por cento)"),
        QStringLiteral("4 - Nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que tratam as legislações citadas nos Ajustes"),
        QStringLiteral("5 - Nacional, mercadoria ou bem com Conteúdo de Importação inferior ou igual a 40%"),
        QStringLiteral("6 - Estrangeira - Importação direta, sem similar nacional, constante em lista da CAMEX"),
        QStringLiteral("7 - Estrangeira - Adquirida no mercado interno, sem similar nacional, constante em lista da CAMEX"),
        QStringLiteral("8 \u2013 Nacional, mercadoria ou bem com Conteúdo de Importação superior a 70% (setenta por cento)"),
    };
    return l;
}

// Picks the set of codes for the rate kind and looks the code up in it. With "ALIQUOTA EM REAIS"
// the set is 03 alone, so "03 - ..." fits and "01 - ..." doesn't.
bool CstCompativelTributacao(const QString& tipoAliquota, const QString& cst)
{
    // The separator includes its blanks: "06 - Operação" gives "06". A text without it is compared
    // whole, so a bare "06" works too, while "06-Operação" fits no kind.
    const int fim = cst.indexOf(QStringLiteral(" - "));
    const QString c = fim < 0 ? cst : cst.left(fim);
    // Without this exit an empty kind would reach the last branch and accept codes such as 49 or
    // 50.
    if (tipoAliquota.isEmpty())
        return false;
    // Kinds are matched exactly, letter case included; another non-empty text gets the broad last
    // set. Code 05 stands in two sets, so it fits a percentage rule as well as one of the last
    // group.
    QStringList cabem;
    if (tipoAliquota == QLatin1String("ALIQUOTA EM PORCENTAGEM"))
        cabem = {"01", "02", "05"};
    else if (tipoAliquota == QLatin1String("ALIQUOTA EM REAIS"))
        cabem = {"03"};
    else if (tipoAliquota == QLatin1String("ISENTO"))
        cabem = {"04", "06", "07", "08", "09"};
    else
        cabem = {"05", "49", "50", "51", "52", "53", "54", "55", "56", "60", "61", "62", "63",
                 "64", "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
    return cabem.contains(c);
}

QString MensagemCstIncompativel(const QString& imposto, const QString& cst, const QString& regra)
{
    // Cuts at a bare hyphen, looser than CstCompativelTributacao: "01-Operação" is shown as '01'
    // here though the check compares it whole.
    const int traco = cst.indexOf(u'-');
    const QString codigo = (traco < 0 ? cst : cst.left(traco)).trimmed();
    return imposto + QStringLiteral(" '") + codigo + QStringLiteral("' não compativel com a tributação '") + regra
        + QStringLiteral("', verifique.");
}

ListasCategoria AtualizaListasCategoria(const QList<Tributacao>& regras, const QString& tipoMostrado,
                                        const QString& tipoLembrado, const TextosListasCategoria& mostrados,
                                        bool comOutrasOperacoes)
{
    ListasCategoria r;
    r.cst = ListaCstIcmsCategoria();
    r.textos.cst = mostrados.cst;
    // An empty or unlisted kind matches no branch, so the CST list of the add box stays empty.
    if (tipoMostrado == QLatin1String("ICMS SAIDA"))
        r.cstAdd = ListaCstIcmsCategoria();
    else if (tipoMostrado == QLatin1String("PIS SAIDA") || tipoMostrado == QLatin1String("COFINS SAIDA"))
        r.cstAdd = ListaCstPisCofinsSaidaCategoria(comOutrasOperacoes);
    else if (tipoMostrado == QLatin1String("PIS ENTRADA") || tipoMostrado == QLatin1String("COFINS ENTRADA"))
        r.cstAdd = ListaCstPisCofinsEntradaCategoria();

    // "PIS ENTRADA" has its blank at 3, giving imposto "PIS" and direcao "ENTRADA".
    const int espaco = tipoMostrado.indexOf(u' ');
    const QString imposto = espaco < 0 ? tipoMostrado : tipoMostrado.left(espaco);
    const QString direcao = espaco < 0 ? QString() : tipoMostrado.mid(espaco + 1);
    for (const Tributacao& t : regras) {
        // IPI and ISSQN rules leave the loop body early, so they can't reach the add box or the
        // ICMS list. Their entries come from ReferenciaTributacao, whereas those two lists take
        // the bare description.
        if (igual(t.TRIB_TIPO_CST, IPI)) {
            r.ipi << ReferenciaTributacao(t);
            continue;
        }
        if (igual(t.TRIB_TIPO_CST, ISSQN)) {
            r.issqn << ReferenciaTributacao(t);
            continue;
        }
        const bool icms = igual(t.TRIB_TIPO_CST, ICMS);
        bool cabe = false;
        // ICMS rules fit "ICMS SAIDA" whatever their TRIB_TIPO; PIS and COFINS rules must match in
        // direction too. An empty kind fits no rule, which leaves tribAdd empty.
        if (tipoMostrado == QLatin1String("ICMS SAIDA"))
            cabe = icms;
        else if (!imposto.isEmpty() && imposto != QLatin1String("ICMS"))
            cabe = t.TRIB_TIPO_CST.compare(imposto, Qt::CaseInsensitive) == 0
                && t.TRIB_TIPO.compare(direcao, Qt::CaseInsensitive) == 0;
        if (cabe)
            r.tribAdd << t.TRIB_DESCRICAO;
        // Independent of the test above: under "ICMS SAIDA" an ICMS rule goes into both tribAdd
        // and tribIcms. Descriptions aren't made unique, so two rules of one name give two equal
        // entries.
        if (icms)
            r.tribIcms << t.TRIB_DESCRICAO;
    }
    // The blank choice is added after the loop, so it stands last and is there even when no rule
    // matched.
    r.ipi << QString();
    r.issqn << QString();
    // These texts are carried over without a look at the new lists, so a text whose rule is gone
    // from regras is still returned.
    r.textos.ipi = mostrados.ipi;
    r.textos.issqn = mostrados.issqn;
    r.textos.tribIcms = mostrados.tribIcms;
    // After a change of kind the two texts stay empty, since they came from other lists: going
    // from "PIS SAIDA" to "PIS ENTRADA", a shown "01 - ..." isn't in the new CST list.
    if (tipoMostrado == tipoLembrado) {
        r.textos.cstAdd = mostrados.cstAdd;
        r.textos.tribAdd = mostrados.tribAdd;
    }
    r.tipoLembrado = tipoMostrado;
    return r;
}

} // namespace taxation

/*
 * Supplies the fixed option lists for the tax fields and reads the code back out of a chosen
 * entry. Most lists are built once, on first use, and handed out by const reference; the ones
 * derived from them are returned as fresh copies. Entries written as "code - description" are
 * plain text, so CodigoDaLista recovers the code by cutting at the first hyphen, and
 * TemCodigoNumerico builds on that to tell whether an entry carries a number. Some lists are also
 * tied together by position, so their order matters.
 */
#include "catalogos.h"

#include <initializer_list>

namespace taxation {

namespace {

QStringList lista(std::initializer_list<const char16_t*> textos)
{
    QStringList l;
    l.reserve(qsizetype(textos.size()));
    for (const char16_t* t : textos)
        l.append(QString::fromUtf16(t));
    return l;
}

// The blank entry lets a field be left unset and moves the others up by one: "Margem Valor
// Agregado" sits at index 1 of ListaModalidadesIcms, not 0.
QStringList comVazioNaFrente(QStringList l)
{
    l.prepend(QString());
    return l;
}

} // namespace

const QStringList& ListaCstIcms()
{
    // The eleven two-digit codes must stay together ahead of the three-digit ones, because the two
    // functions after this one split the list by position.
    static const QStringList l = lista({
        u"00 - Tributada integralmente",
        u"10 - Tributada com cobrança do ICMS por ST",
        u"20 - Com redução da base de cálculo",
        u"30 - Isenta ou não tributada e com cobrança do ICMS por ST",
        u"40 - Isenta",
        u"41 - Não tributada",
        u"50 - Suspensão",
        u"51 - Diferimento",
        u"60 - Cobrado anteriormente por ST",
        u"70 - Com redução da base de caálculo e cobrança do ICMS por ST",
        u"90 - Outras",
        u"101 - Tributada com permissão de crédito",
        u"102 - Tributada sem permissão de crédito",
        u"103 - Isenção do ICMS para faixa de receita bruta",
        u"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST",
        u"202 - Tributada sem permissão de crédito e com cobrança do ICMS po ST",
        u"203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST",
        u"300 - Imune",
        u"400 - Não tributada",
        u"500 - ICMS cobrado anteriormente por ST ou por antecipação",
        u"900 - Outros",
    });
    return l;
}

// Takes indexes 0 to 10, "00" to "90"; ListaCsosn starts at index 11 with "101". A code added to
// the first group means changing the 11 in both.
QStringList ListaCstRegimeNormal() { return ListaCstIcms().mid(0, 11); }
QStringList ListaCsosn() { return ListaCstIcms().mid(11); }

const QStringList& ListaTiposCstPisCofins()
{
    static const QStringList l = lista({
        u"ISENTO",
        u"ALIQUOTA EM PORCENTAGEM",
        u"ALIQUOTA EM REAIS",
        u"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS",
    });
    return l;
}

QString RotuloCstPisCofins(const QString& tipoCst)
{
    // Parallel to ListaTiposCstPisCofins: "ALIQUOTA EM REAIS" is index 2 there and gives "CST 03"
    // here. Both lists must grow together, or the lookup would pick a wrong label or run past the
    // end. The match is exact, and an unknown type gives an empty string.
    static const QStringList rotulos = lista({
        u"CST 04 06 07 08 09",
        u"CST 01 02",
        u"CST 03",
        u"CST 05 49 50 51 52 53 54 55 56 60 61 62 63 64 65 66 67 70 71 72 73 74 75 98 99",
    });
    const qsizetype i = ListaTiposCstPisCofins().indexOf(tipoCst);
    return i < 0 ? QString() : rotulos[i];
}

const QStringList& CstIpiEntrada()
{
    static const QStringList l = lista({
        u"00 - Entrada com Recuperação de Crédito",
        u"01 - Entrada Tributada com Alíquota Zero",
        u"02 - Entrada Isenta",
        u"03 - Entrada Não Tributada",
        u"04 - Entrada Imune",
        u"05 - Entrada com Suspensão",
        u"49 - Outras Entradas",
    });
    return l;
}

const QStringList& CstIpiSaida()
{
    static const QStringList l = lista({
        u"50 - Saída Tributada",
        u"51 - Saída Tributável com Alíquota Zero",
        u"52 - Saída Isenta",
        u"53 - Saída Não Tributada",
        u"54 - Saída Imune",
        u"55 - Saída com Suspensão",
        u"99 - Outras Saídas",
    });
    return l;
}

// The direction must match exactly, in capitals. Any other text, the empty one included, gives
// both lists joined: 7 + 7 entries and the blank, 15 in all. Here the blank comes last, so index 0
// is a real code. The append works on a local copy and leaves the shared lists alone.
QStringList ListaCstIpi(const QString& direcao)
{
    QStringList l;
    if (direcao == u"ENTRADA")
        l = CstIpiEntrada();
    else if (direcao == u"SAIDA")
        l = CstIpiSaida();
    else
        l = CstIpiEntrada() + CstIpiSaida();
    l.append(QString());
    return l;
}

const QStringList& ListaDirecoes()
{
    static const QStringList l = lista({u"SAIDA", u"ENTRADA"});
    return l;
}

const QStringList& ListaModalidadesIcms()
{
    static const QStringList l = comVazioNaFrente(lista({
        u"Margem Valor Agregado",
        u"Pauta (valor)",
        u"Preço Tabelado Máx. (valor)",
        u"Valor da Operação",
    }));
    return l;
}

const QStringList& ListaModalidadesIcmsSt()
{
    static const QStringList l = comVazioNaFrente(lista({
        u"Preço Tabelado ou Máximo Sugerido",
        u"Lista Negativa(valor)",
        u"Lista Positiva(valor)",
        u"Lista Neutra(valor)",
        u"Margem Valor Agregado (%)",
        u"Pauta (valor)",
    }));
    return l;
}

const QStringList& ListaMotivosDesoneracao()
{
    // The index is not the code: there is no 8, so "9 - Outros" sits at index 8. Read the code
    // from the text.
    static const QStringList l = comVazioNaFrente(lista({
        u"1 - Táxi",
        u"2 - Deficiente Físico",
        u"3 - Produtor Agropecuário",
        u"4 - Frotista/Locadora",
        u"5 - Diplomatico/Consular",
        u"6 - Utilit. e Motoc. da Amazônia Ocid. e Áreal de Livre Comércio",
        u"7 - SUFRAMA",
        u"9 - Outros",
    }));
    return l;
}

const QStringList& ListaExigibilidadeIss()
{
    // Here 5 is absent, so from "6" onwards the index falls one behind the code.
    static const QStringList l = comVazioNaFrente(lista({
        u"1 - Exígivel",
        u"2 - Não incidência",
        u"3 - Isenção",
        u"4 - Exportação",
        u"6 - Exigibilidade suspensa por decisão judicial",
        u"7 - Exigibilidade suspensa por processo administrativo",
        u"8 - Imunidade",
    }));
    return l;
}

const QStringList& ListaTiposAliquota()
{
    static const QStringList l = lista({u"PORCENTAGEM", u"VALOR"});
    return l;
}

const QStringList& ListaUfsDestino()
{
    // The states are not strictly alphabetical (RS comes before RO), so look one up by value and
    // not by binary search.
    static const QStringList l = comVazioNaFrente(lista({
        u"AC", u"AL", u"AM", u"AP", u"BA", u"CE", u"DF", u"ES", u"GO", u"MA", u"MG", u"MS", u"MT", u"PA",
        u"PB", u"PE", u"PI", u"PR", u"RJ", u"RN", u"RS", u"RO", u"RR", u"SC", u"SE", u"SP", u"TO",
    }));
    return l;
}

QString CodigoDaLista(const QString& texto)
{
    const qsizetype i = texto.indexOf(u'-');
    // Covers both a missing hyphen (-1) and one at the very start (0), which leave no code. "101 -
    // Tributada com permissão de crédito" gives "101", while "Pauta (valor)" gives an empty
    // string.
    if (i <= 0)
        return {};
    return texto.left(i).trimmed();
}

bool TemCodigoNumerico(const QString& texto)
{
    const QString codigo = CodigoDaLista(texto);
    if (codigo.isEmpty())
        return false;
    // Digits with at most one decimal separator, as a number is written.
    int digitos = 0, separadores = 0;
    // "1,5 - x" passes with two digits and one separator, "1.2.3 - x" fails at the second
    // separator, and "SP - x" fails at its first letter. The explicit range accepts ASCII digits
    // only, unlike QChar::isDigit().
    for (QChar c : codigo) {
        if (c >= u'0' && c <= u'9')
            ++digitos;
        else if ((c == u',' || c == u'.') && ++separadores == 1)
            continue;
        else
            return false;
    }
    // Rejects a code made of a lone separator, which gets through the loop.
    return digitos > 0;
}

} // namespace taxation

/*
 * Holds the fixed list of product kinds and answers two questions about the NCM table: whether it
 * has a code at all, and whether a given text is one of its codes. The list needs no database,
 * while both checks run a query on the general connection and read nothing from it but whether a
 * row came back. A text is looked up by its numeric value: NcmComoNumero turns it into plain
 * digits without leading zeros, and the query in NcmCadastrado brings the stored codes to that
 * same form. The two normal forms have to agree, so a change to one needs the matching change in
 * the other.
 */
#include "ncmproduto.h"

#include "core/conexao.h"
#include "core/decimal.h"

namespace products {

// Returns the 100 kinds in code order, each entry being a two-digit code, a hyphen and the
// description. The codes run from 00 to 99 without a gap, so the position in the list equals the
// code: entry 22 starts with "22-". The reserved chapters 77 and 98 keep their places for that
// reason, since taking one out would shift every later entry by one.
const QStringList& GenerosSped()
{
    // Built once, on the first call, and shared by the later ones; the language makes that first
    // initialisation safe between threads. The literals hold accented letters, so the compiler has
    // to read this source in the encoding it is saved in, or the descriptions come out garbled. A
    // long description is split into adjacent quoted pieces that join with nothing between them,
    // which is why each piece but the last ends in its own space.
    static const QStringList g {
        QStringLiteral("00-Serviço"),
        QStringLiteral("01-Animais vivos"),
        QStringLiteral("02-Carnes e miudezas, comestíveis"),
        QStringLiteral("03-Peixes e crustáceos, moluscos e os outros invertebrados aquáticos"),
        QStringLiteral("04-Leite e laticínios; ovos de aves; mel natural; produtos comestíveis de origem animal, não "
                       "especificados nem compreendidos em outros Capítulos"),
        QStringLiteral("05-Outros produtos de origem animal, não especificados nem compreendidos em outros Capítulos"),
        QStringLiteral("06-Plantas vivas e produtos de floricultura"),
        QStringLiteral("07-Produtos hortícolas, plantas, raízes e tubérculos, comestíveis"),
        QStringLiteral("08-Frutas; cascas de cítricos e de melões"),
        QStringLiteral("09-Café, chá, mate e especiarias"),
        QStringLiteral("10-Cereais"),
        QStringLiteral("11-Produtos da indústria de moagem; malte; amidos e féculas; inulina; glúten de trigo"),
        QStringLiteral("12-Sementes e frutos oleaginosos; grãos, sementes e frutos diversos; plantas industriais ou "
                       "medicinais; palha e forragem"),
        QStringLiteral("13-Gomas, resinas e outros sucos e extratos vegetais"),
        QStringLiteral("14-Matérias para entrançar e outros produtos de origem vegetal, não especificadas nem "
                       "compreendidas em outros Capítulos"),
        QStringLiteral("15-Gorduras e óleos animais ou vegetais; produtos da sua dissociação; gorduras alimentares "
                       "elaboradas; ceras de origem animal ou vegetal"),
        QStringLiteral("16-Preparações de carne, de peixes ou de crustáceos, de moluscos ou de outros invertebrados "
                       "aquáticos"),
        QStringLiteral("17-Açúcares e produtos de confeitaria"),
        QStringLiteral("18-Cacau e suas preparações"),
        QStringLiteral("19-Preparações à base de cereais, farinhas, amidos, féculas ou de leite; produtos de "
                       "pastelaria"),
        QStringLiteral("20-Preparações de produtos hortícolas, de frutas ou de outras partes de plantas"),
        QStringLiteral("21-Preparações alimentícias diversas"),
        QStringLiteral("22-Bebidas, líquidos alcoólicos e vinagres"),
        QStringLiteral("23-Resíduos e desperdícios das indústrias alimentares; alimentos preparados para animais"),
        QStringLiteral("24-Fumo (tabaco) e seus sucedâneos, manufaturados"),
        QStringLiteral("25-Sal; enxofre; terras e pedras; gesso, cal e cimento"),
        QStringLiteral("26-Minérios, escórias e cinzas"),
        QStringLiteral("27-Combustíveis minerais, óleos minerais e produtos de sua destilação; matérias "
                       "betuminosas; ceras minerais"),
        QStringLiteral("28-Produtos químicos inorgânicos; compostos inorgânicos ou orgânicos de metais preciosos, de "
                       "elementos radioativos, de metais das terras raras ou de isótopos"),
        QStringLiteral("29-Produtos químicos orgânicos"),
        QStringLiteral("30-Produtos farmacêuticos"),
        QStringLiteral("31-Adubos ou fertilizantes"),
        QStringLiteral("32-Extratos tanantes e tintoriais; taninos e seus derivados; pigmentos e outras matérias "
                       "corantes; tintas e vernizes; mástiques; tintas de escrever"),
        QStringLiteral("33-Óleos essenciais e resinóides; produtos de perfumaria ou de toucador preparados e "
                       "preparações cosméticas"),
        QStringLiteral("34-Sabões, agentes orgânicos de superfície, preparações para lavagem, preparações "
                       "lubrificantes, ceras artificiais, ceras preparadas, produtos de conservação e limpeza, velas e "
                       "artigos semelhantes, massas ou pastas de modelar, \"ceras para dentistas\" e composições para "
                       "dentistas à base de gesso"),
        QStringLiteral("35-Matérias albuminóides; produtos à base de amidos ou de féculas modificados; colas; "
                       "enzimas"),
        QStringLiteral("36-Pólvoras e explosivos; artigos de pirotecnia; fósforos; ligas pirofóricas; matérias "
                       "inflamáveis"),
        QStringLiteral("37-Produtos para fotografia e cinematografia"),
        QStringLiteral("38-Produtos diversos das indústrias químicas"),
        QStringLiteral("39-Plásticos e suas obras"),
        QStringLiteral("40-Borracha e suas obras"),
        QStringLiteral("41-Peles, exceto as peles com pelo, e couros"),
        QStringLiteral("42-Obras de couro; artigos de correeiro ou de seleiro; artigos de viagem, bolsas e artefatos "
                       "semelhantes; obras de tripa"),
        QStringLiteral("43-Peles com pelo e suas obras; peles com pelo artificiais"),
        QStringLiteral("44-Madeira, carvão vegetal e obras de madeira"),
        QStringLiteral("45-Cortiça e suas obras"),
        QStringLiteral("46-Obras de espartaria ou de cestaria"),
        QStringLiteral("47-Pastas de madeira ou de outras matérias fibrosas celulósicas; papel ou cartão para "
                       "reciclar (desperdícios e aparas)"),
        QStringLiteral("48-Papel e cartão; obras de pasta de celulose, de papel ou de cartão"),
        QStringLiteral("49-Livros, jornais, gravuras e outros produtos das indústrias gráficas; textos manuscritos ou "
                       "datilografados, planos e plantas"),
        QStringLiteral("50-Seda"),
        QStringLiteral("51-Lã e pelos finos ou grosseiros; fios e tecidos de crina"),
        QStringLiteral("52-Algodão"),
        QStringLiteral("53-Outras fibras têxteis vegetais; fios de papel e tecidos de fios de papel"),
        QStringLiteral("54-Filamentos sintéticos ou artificiais"),
        QStringLiteral("55-Fibras sintéticas ou artificiais, descontínuas"),
        QStringLiteral("56-Pastas (ouates), feltros e falsos tecidos; fios especiais; cordéis, cordas e cabos; "
                       "artigos de cordoaria"),
        QStringLiteral("57-Tapetes e outros revestimentos para pavimentos, de matérias têxteis"),
        QStringLiteral("58-Tecidos especiais; tecidos tufados; rendas; tapeçarias; passamanarias; bordados"),
        QStringLiteral("59-Tecidos impregnados, revestidos, recobertos ou estratificados; artigos para usos técnicos "
                       "de matérias têxteis"),
        QStringLiteral("60-Tecidos de malha"),
        QStringLiteral("61-Vestuário e seus acessórios, de malha"),
        QStringLiteral("62-Vestuário e seus acessórios, exceto de malha"),
        QStringLiteral("63-Outros artefatos têxteis confeccionados; sortidos; artefatos de matérias têxteis, "
                       "calçados, chapéus e artefatos de uso semelhante, usados; trapos"),
        QStringLiteral("64-Calçados, polainas e artefatos semelhantes, e suas partes"),
        QStringLiteral("65-Chapéus e artefatos de uso semelhante, e suas partes"),
        QStringLiteral("66-Guarda-chuvas, sombrinhas, guarda-sóis, bengalas, bengalas-assentos, chicotes, e suas "
                       "partes"),
        QStringLiteral("67-Penas e penugem preparadas, e suas obras; flores artificiais; obras de cabelo"),
        QStringLiteral("68-Obras de pedra, gesso, cimento, amianto, mica ou de matérias semelhantes"),
        QStringLiteral("69-Produtos cerâmicos"),
        QStringLiteral("70-Vidro e suas obras"),
        QStringLiteral("71-Pérolas naturais ou cultivadas, pedras preciosas ou semipreciosas e semelhantes, metais "
                       "preciosos, metais folheados ou chapeados de metais preciosos, e suas obras; bijuterias; "
                       "moedas"),
        QStringLiteral("72-Ferro fundido, ferro e aço"),
        QStringLiteral("73-Obras de ferro fundido, ferro ou aço"),
        QStringLiteral("74-Cobre e suas obras"),
        QStringLiteral("75-Níquel e suas obras"),
        QStringLiteral("76-Alumínio e suas obras"),
        QStringLiteral("77-(Reservado para uma eventual utilização futura no SH)"),
        QStringLiteral("78-Chumbo e suas obras"),
        QStringLiteral("79-Zinco e suas obras"),
        QStringLiteral("80-Estanho e suas obras"),
        QStringLiteral("81-Outros metais comuns; ceramais (cermets); obras dessas matérias"),
        QStringLiteral("82-Ferramentas, artefatos de cutelaria e talheres, e suas partes, de metais comuns"),
        QStringLiteral("83-Obras diversas de metais comuns"),
        QStringLiteral("84-Reatores nucleares, caldeiras, máquinas, aparelhos e instrumentos mecânicos, e suas "
                       "partes"),
        QStringLiteral("85-Máquinas, aparelhos e materiais elétricos, e suas partes; aparelhos de gravação ou de "
                       "reprodução de som, aparelhos de gravação ou de reprodução de imagens e de som em televisão, e "
                       "suas partes e acessórios"),
        QStringLiteral("86-Veículos e material para vias férreas ou semelhantes, e suas partes; aparelhos mecânicos "
                       "(incluídos os eletromecânicos) de sinalização para vias de comunicação"),
        QStringLiteral("87-Veículos automóveis, tratores, ciclos e outros veículos terrestres, suas partes e "
                       "acessórios"),
        QStringLiteral("88-Aeronaves e aparelhos espaciais, e suas partes"),
        QStringLiteral("89-Embarcações e estruturas flutuantes"),
        QStringLiteral("90-Instrumentos e aparelhos de óptica, fotografia ou cinematografia, medida, controle ou de "
                       "precisão; instrumentos e aparelhos médico-cirúrgicos; suas partes e acessórios"),
        QStringLiteral("91-Aparelhos de relojoaria e suas partes"),
        QStringLiteral("92-Instrumentos musicais, suas partes e acessórios"),
        QStringLiteral("93-Armas e munições; suas partes e acessórios"),
        QStringLiteral("94-Móveis; mobiliário médico-cirúrgico; colchões, almofadas e semelhantes; aparelhos de "
                       "iluminação não especificados nem compreendidos em outros Capítulos; anúncios, cartazes ou "
                       "tabuletas e placas indicadoras luminosos, e artigos semelhantes; construções pré-fabricadas"),
        QStringLiteral("95-Brinquedos, jogos, artigos para divertimento ou para esporte; suas partes e acessórios"),
        QStringLiteral("96-Obras diversas"),
        QStringLiteral("97-Objetos de arte, de coleção e antiguidades"),
        QStringLiteral("98-(Reservado para usos especiais pelas Partes Contratantes)"),
        QStringLiteral("99-Operações especiais (utilizado exclusivamente pelo Brasil para classificar operações "
                       "especiais na exportação)"),
    };
    // The caller gets a reference to the static list itself, which stays valid until the program
    // shuts down and can't be changed through it.
    return g;
}

// Gives the whole number written in the text as digits without sign or leading zeros, or an empty
// string when the text is not a whole number. The value 1012100 gives "1012100" whether it was
// typed with a zero in front or not. Zero gives "0" and not an empty string, because callers take
// empty to mean that there is no number.
QString NcmComoNumero(const QString& texto)
{
    // The parse may yield no value, so the result has to be tested before it is dereferenced
    // below.
    const auto n = core::Decimal::le(texto);
    if (!n)
        return {};
    // The sign is dropped here, so a value of -5 ends as "5", the same as 5. The digit check in
    // the lookup query admits no sign either.
    const core::Decimal a = n->abs();
    // Equal to its own truncation means there is no fraction: 2203 passes, while 2203.5 is
    // compared with 2203 and gives the empty result. Trailing zeros after the decimal mark don't
    // matter, since the values are compared and not the texts.
    if (!(a == a.trunca(0)))
        return {};
    // Asking for no decimals loses nothing at this point, because the check above has turned away
    // every value with a fraction.
    QString digitos = a.textoExato(0);
    // Stops at the first digit that isn't zero, or when the string runs out, since an empty string
    // starts with nothing.
    while (digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    // A value of zero has had its only digit removed by the loop, so it is put back here. The CASE
    // in the NcmCadastrado query does the same for a stored code made up of zeros.
    return digitos.isEmpty() ? QStringLiteral("0") : digitos;
}

// Tells whether the NCM table holds at least one code that is neither null nor blank. It doesn't
// ask for digits only, as NcmCadastrado does, so a table whose codes all contain other characters
// counts as filled here although no text can be found in it there.
bool TabelaNcmPreenchida()
{
    // The constant 1 and LIMIT 1 make this a pure existence test: one qualifying row is enough,
    // and no column is read from it.
    return !core::CONEXAO_GERAL()
                .consulta(QStringLiteral("SELECT 1 FROM NCM WHERE NCM IS NOT NULL AND NCM <> '' LIMIT 1"))
                .vazio();
}

// Tells whether the text, taken as a number, is a code in the NCM table. Only stored codes made
// entirely of digits take part, so a null, an empty one or one with dots, such as "2203.00.00",
// never matches. A stored "01012100" is trimmed to "1012100" and is found by a text with or
// without the leading zero. The comparison is between strings of digits, so long codes are not
// rounded or cut by a numeric type. The trimming is applied to the column, so an index on NCM
// can't be used to go straight to the row.
bool NcmCadastrado(const QString& texto)
{
    // The typed text itself never reaches the query, only the digits made from it, and those go in
    // as a bound parameter.
    const QString numero = NcmComoNumero(texto);
    // Text that is not a whole number is answered without going to the database. Zero passes this
    // test as "0" and is looked up like any other code.
    if (numero.isEmpty())
        return false;
    // Compared as digits without leading zeros: the numeric value of the code.
    return !core::CONEXAO_GERAL()
                .consulta(QStringLiteral("SELECT 1 FROM NCM WHERE NCM REGEXP '^[0-9]+$' AND "
                                         "(CASE WHEN TRIM(LEADING '0' FROM NCM) = '' THEN '0' "
                                         "ELSE TRIM(LEADING '0' FROM NCM) END) = ? LIMIT 1"),
                          {numero})
                .vazio();
}

} // namespace products

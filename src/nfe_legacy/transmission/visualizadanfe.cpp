/*
 * Shows the DANFE of one marked transmitted note on screen, and adds the buttons that open this
 * preview and the carrier labels. A click collects the marked grid rows, insists on exactly one,
 * and turns its code back into series and number for a query that joins the note to its items and
 * products. The first row of that result supplies the note's own fields, while company, recipient,
 * duplicates, carrier and coupons come from further look-ups. The fixed elements of the layout are
 * filled first; only then does the same result pass to the report as its records, because the fill
 * still reads from it.
 */
#include "visualizadanfe.h"

#include "acoesnotafisc.h"
#include "etiquetastransp.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "reports/engine/relatorio.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/campos.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QPushButton>

namespace nfe_legacy::transmission {
namespace {

using nfe_legacy::entry::FrmNotaFisc;
using platform::Icon;

QString maiusculasDanfe(const QString& t) { return t.toUpper(); }

// A total as the preview shows it: a single "." and no "," is the decimal
// comma; then two decimals with thousands dots, "0,00" for no number.
QString totalDanfe(const QString& valor)
{
    // "1234.5" becomes "1234,5" and shows as "1.234,50". Text that already has a comma, or has
    // several points, is left alone because its points can only be grouping. A lone point is taken
    // as decimal, so "1.234" means a little over one, not a thousand.
    QString t = valor.trimmed();
    if (t.count(u'.') == 1 && !t.contains(u','))
        t.replace(u'.', u',');
    if (!core::Decimal::ehNumero(t))
        return QStringLiteral("0,00");
    return core::FormataNumero(t, 2);
}

// The second argument is a set of single characters, not a substring: "12.345-6" without "-."
// gives "123456", whatever order they appear in.
QString semCaracteresDanfe(QString t, const QString& tirar)
{
    for (const QChar c : tirar)
        t.remove(c);
    return t;
}

// The text laid into a "#" mask, from the left.
QString mascaraDanfe(const QString& t, const QString& mascara)
{
    // Literals are copied as they are met, and the walk ends at the first "#" with no character
    // left. "12345678" in "#####-###" gives "12345-678", while "12345" gives "12345-" because the
    // hyphen comes before the "#" that stops it. Characters beyond the last "#" are dropped.
    QString r;
    int i = 0;
    for (const QChar m : mascara) {
        if (m == u'#') {
            if (i >= t.size())
                break;
            r += t[i++];
        } else {
            r += m;
        }
    }
    return r;
}

// One row of a look-up, empty fields when none.
core::Registros linhaDanfe(const QString& sql, const QVariantList& valores)
{
    // The row limit lies in each SQL text, not here, so the duplicates and coupons use this too
    // and walk several rows.
    return core::CONEXAO_GERAL().consulta(sql, valores);
}

// The end-of-rows test lets a note without a carrier, or a code that matches no row, leave its
// elements blank without a test at every call.
QString campoDanfe(const core::Registros& r, const char* coluna)
{
    return r.eof() ? QString() : r.texto(QString::fromLatin1(coluna));
}

// Fills the elements that appear once per note. The note argument is the joined item result at its
// first row; the note's columns repeat on every row, so that one is enough, and the cursor isn't
// moved here.
void preencheDanfe(reports::Relatorio& rel, const core::Registros& nota, const QString& emitente)
{
    const auto poe = [&](const char* nome, const QString& texto) { rel.elemento(QString::fromLatin1(nome)).texto = texto; };

    // Page header.
    const QString numero = campoDanfe(nota, "NFE_NUMERO");
    // Nine digits with leading zeros: "1234" prints as "000001234". Text that doesn't convert
    // counts as 0 and prints nine zeros.
    const QString numeroFormatado = QStringLiteral("%1").arg(numero.toLongLong(), 9, 10, QLatin1Char('0'));
    for (const char* n : {"lblnumeronota", "LBLNUMNOTA1"})
        poe(n, numeroFormatado);
    for (const char* n : {"lblserienota", "LBLSERIENOTA1"})
        poe(n, campoDanfe(nota, "NFE_SERIE"));
    const QString chaveAcesso = campoDanfe(nota, "NFE_CHAVEACESSO");
    // The first three characters are cut from the stored key, so a 47-character value leaves the
    // 44 of an NF-e access key. A note without a key gets "0", which goes to the barcode as well
    // as to the printed text.
    const QString chave = chaveAcesso.isEmpty() ? QStringLiteral("0") : chaveAcesso.mid(3);
    poe("barchave", chave);
    poe("lblchavenota", chave);
    poe("lbltiponota", campoDanfe(nota, "NFE_TIPODOC").left(1));
    poe("lblnaturezanota", campoDanfe(nota, "NFE_NATUOPER"));
    const core::Registros empresa =
        linhaDanfe(QStringLiteral("SELECT EMP_IE, EMP_CNPJ FROM EMPRESAS WHERE EMP_COD = ? LIMIT 1"), {emitente});
    poe("lblienota", campoDanfe(empresa, "EMP_IE"));
    poe("lblcnpjnota", campoDanfe(empresa, "EMP_CNPJ"));
    poe("LBLPAGINA", QString());
    poe("Label89", QString());

    // Recipient.
    const core::Registros cliente = linhaDanfe(
        QStringLiteral("SELECT CLIRAZ, CLINOM, CLICNPJ, CLICPF, CLIIE, CLIEND, CLIBAI, CLICID, CLIUF, CLICEP, CLITEL "
                       "FROM CLIENTES WHERE CLICOD = ? LIMIT 1"),
        {campoDanfe(nota, "NFE_DESTINATARIO")});
    // The legal name comes first, and CLINOM stands in when it is empty.
    const QString razao = campoDanfe(cliente, "CLIRAZ");
    poe("lbldestrazao", maiusculasDanfe(razao.isEmpty() ? campoDanfe(cliente, "CLINOM") : razao));
    QString documento;
    const QString cnpj = campoDanfe(cliente, "CLICNPJ");
    // Only the length without punctuation is tested, and the text is shown as stored, punctuation
    // included. The CPF is tested second, so it replaces the CNPJ when both have the right length;
    // with neither, the element stays blank.
    if (!cnpj.isEmpty() && semCaracteresDanfe(cnpj, QStringLiteral("-./_")).size() == 14)
        documento = cnpj;
    const QString cpf = campoDanfe(cliente, "CLICPF");
    if (!cpf.isEmpty() && semCaracteresDanfe(cpf, QStringLiteral("-_./")).size() == 11)
        documento = cpf;
    poe("lbldestcnpj", documento);
    poe("lbldestend", maiusculasDanfe(campoDanfe(cliente, "CLIEND")));
    poe("lbldestbairro", maiusculasDanfe(campoDanfe(cliente, "CLIBAI")));
    poe("lbldestmunicipio", maiusculasDanfe(campoDanfe(cliente, "CLICID")));
    poe("lbldestuf", maiusculasDanfe(campoDanfe(cliente, "CLIUF")));
    const QString cep = campoDanfe(cliente, "CLICEP");
    poe("lbldestcep", cep.isEmpty() ? QString() : mascaraDanfe(semCaracteresDanfe(cep, QStringLiteral(".")), "#####-###"));
    const QString fone = semCaracteresDanfe(campoDanfe(cliente, "CLITEL"), QStringLiteral("- ()"));
    // The mask has ten places: "1133334444" shows as "(11)3333-4444". A phone of any other length
    // is left blank rather than cut or half filled.
    poe("lbldestfone", fone.size() == 10 ? mascaraDanfe(fone, QStringLiteral("(##)####-####")) : QString());
    const QString ie = campoDanfe(cliente, "CLIIE");
    QString ieMostrada;
    if (!ie.isEmpty() && ie.size() == 15) {
        const QString semPontos = semCaracteresDanfe(ie, QStringLiteral("."));
        if (semPontos.size() == 12) {
            bool numerica = true;
            for (const QChar c : semPontos)
                numerica = numerica && c.isDigit();
            ieMostrada = numerica ? ie : QStringLiteral("ISENTO");
        }
    }
    poe("lbldestie", ieMostrada);
    poe("lbldestsuframa", QString());
    const std::optional<QDateTime> emissao = core::LeDataHora(campoDanfe(nota, "NFE_DTEMISS"));
    poe("lbldtemiss", emissao ? emissao->date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    const std::optional<QDate> saida = core::LeData(campoDanfe(nota, "NFE_DTSAIDAENTRADA"));
    // A date in year 1 or before counts as no departure and prints blank.
    poe("lbldtsaida", saida && saida->year() > 1 ? saida->toString(QStringLiteral("dd/MM/yyyy")) : QString());
    poe("lblhrsaida", campoDanfe(nota, "NFE_HORASAIDAENTRADA").left(10));

    // The first 12 duplicatas by due date (the text dd/mm/yyyy by year, month, day).
    const QString codigo = QStringLiteral("%1%2")
                               .arg(campoDanfe(nota, "NFE_SERIE").toLongLong(), 3, 10, QLatin1Char('0'))
                               .arg(numero.toLongLong(), 9, 10, QLatin1Char('0'));
    // The code bound here is the series in three digits and the number in nine: series 1, number
    // 1234 gives "001000001234". The due date is text, so it is sorted by its pieces; sorted
    // whole, 05/12/2024 would come before 20/01/2024.
    core::Registros dups = linhaDanfe(
        QStringLiteral("SELECT DUP_NUMERO, DUP_VENC, DUP_VALOR FROM DUPLICATA_NFE WHERE DUP_NFE = ? AND DUP_EMITENTE = ? "
                       "ORDER BY RIGHT(DUP_VENC, 4), LEFT(RIGHT(DUP_VENC, 7), 2), LEFT(DUP_VENC, 2) LIMIT 12"),
        {codigo, emitente});
    // All twelve slots are written even when there are fewer duplicates, so the unused ones become
    // empty instead of keeping the layout's text.
    for (int i = 1; i <= 12; ++i) {
        // Taken before the columns are read, and the cursor advances only while there is a row, so
        // nothing is read past the end.
        const bool tem = !dups.eof();
        rel.elemento(QStringLiteral("lblcupom%1").arg(i)).texto = tem ? dups.texto(0) : QString();
        rel.elemento(QStringLiteral("lblvencimento%1").arg(i)).texto = tem ? dups.texto(1) : QString();
        rel.elemento(QStringLiteral("lblvalor%1").arg(i)).texto =
            tem ? QStringLiteral("R$ ") + core::FormataNumero(dups.texto(2), 3) : QString();
        if (tem)
            dups.proximo();
    }

    // Totals.
    const std::pair<const char*, const char*> totais[] = {
        {"LBLBCICMS", "NFE_BCICMS"},          {"LBLICMS", "NFE_VALORICMS"},     {"LBLBCICMSST", "NFE_BCICMSST"},
        {"LBLICMSST", "NFE_VALORICMSST"},     {"LBLPRODUTOS", "NFE_TOTALPRODUTOS"}, {"LBLFRETE", "NFE_VALORFRETE"},
        {"LBLSEGURO", "NFE_VALORSEGURO"},     {"LBLDESCONTO", "NFE_VALDESCONTO"}, {"LBLOUTRASDESPESAS", "NFE_OUTRASDESP"},
        {"LBLIPI", "NFE_TOTALIPI"},           {"LBLTOTAL", "NFE_TOTALNOTA"}};
    for (const auto& [campo, coluna] : totais)
        poe(campo, totalDanfe(campoDanfe(nota, coluna)));

    // Carrier and volumes.
    const QString codTransp = campoDanfe(nota, "NFE_TRANS");
    const core::Registros transp = linhaDanfe(
        QStringLiteral("SELECT trans_razao, veic_rntc, trans_numdoc, trans_end, trans_cid, trans_uf, trans_ie FROM "
                       "TRANSPORTADORA WHERE trans_cod = ? LIMIT 1"),
        {codTransp});
    poe("lbltransprazao", maiusculasDanfe(campoDanfe(transp, "trans_razao")));
    const QString frete = campoDanfe(nota, "NFE_MODFRETE").left(1);
    // Any mode other than 0, 1 or 2, an empty one included, shows as no freight.
    poe("lbltranspconta", frete == u"0"   ? QStringLiteral("0 - Emitente")
                          : frete == u"1" ? QStringLiteral("1 - Destinatarios")
                          : frete == u"2" ? QStringLiteral("2 - Terceiros")
                                          : QStringLiteral("9 - Sem Frete"));
    poe("lbltransprntc", campoDanfe(transp, "veic_rntc"));
    poe("lbltranspplaca", campoDanfe(nota, "NFE_placa"));
    poe("lbltranspufplaca", campoDanfe(nota, "NFE_uf_placa"));
    poe("lbltranspdoc", campoDanfe(transp, "trans_numdoc"));
    poe("lbltranspendereco", maiusculasDanfe(campoDanfe(transp, "trans_end")));
    QString cidade;
    if (!transp.eof()) {
        cidade = campoDanfe(transp, "trans_cid");
        // The city may carry a suffix after a hyphen: "Campinas - SP" becomes "Campinas", the trim
        // taking the space left over. A hyphen in first position cuts nothing, which avoids an
        // empty name.
        const qsizetype traco = cidade.indexOf(u'-');
        if (traco > 0)
            cidade = cidade.left(traco);
        cidade = cidade.trimmed();
    }
    poe("lbltranspmunicipio", cidade);
    poe("lbltranspuf", campoDanfe(transp, "trans_uf"));
    const QString ieTransp = campoDanfe(transp, "trans_ie");
    // The mask stored without digits means no state registration, as with the recipient's.
    poe("lbltranspie", ieTransp == u"___.___.___.___" ? QStringLiteral("ISENTO") : ieTransp);
    poe("lbltranspqtd", campoDanfe(nota, "NFE_QTD"));
    poe("lbltranspespecie", campoDanfe(nota, "NFE_ESPECIE"));
    poe("lbltranspmarca", campoDanfe(nota, "NFE_MARCA"));
    poe("lbltranspnumero", campoDanfe(nota, "NFE_NUMEROITENS"));
    poe("lbltransppesob", campoDanfe(nota, "NFE_PESOBRUTO"));
    poe("lbltransppesol", campoDanfe(nota, "NFE_PESOLIQUIDO"));

    // Group footer.
    for (const char* n : {"Label2", "Label3", "Label4"})
        poe(n, QStringLiteral("0,00"));
    QString info = campoDanfe(nota, "NFE_INFOADD");
    core::Registros cupons = linhaDanfe(
        QStringLiteral("SELECT CUP_MODELO, CUP_NUMECF, CUP_CODIGO FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND NFE_EMI = ?"),
        {codigo, emitente});
    // Each coupon adds its own part to the end of the note's text. The leading space separates it
    // from what comes before, and a note without coupons keeps its text unchanged.
    for (; !cupons.eof(); cupons.proximo())
        info += QStringLiteral(" Cupom Fiscal - Modelo: ") + cupons.texto(0) + QStringLiteral(", Número ECF: ")
            + cupons.texto(1) + QStringLiteral(", Número COO: ") + cupons.texto(2);
    poe("LBLINFOADD", info);
}

} // namespace

// Rows 0 and the last are left out: a grid of 5 rows is searched from 1 to 3, and one of 2 rows or
// fewer gives an empty list. The mark must be exactly a capital "X".
QList<int> LinhasMarcadasNotaFisc(const core::Grade* grade)
{
    QList<int> l;
    for (int linha = 1; linha < grade->Rows() - 1; ++linha)
        if (core::CelulaPorTitulo(grade, linha, QStringLiteral("SELEC")) == u"X")
            l << linha;
    return l;
}

// None or several marked rows end in a warning before any query runs. Database errors, also those
// of the look-ups made while filling the report, are caught below and shown to the user.
void VisualizaDanfeNotaFisc(FrmNotaFisc& form)
{
    core::Grade* g = form.gridtransmitidas;
    const QList<int> marcadas = LinhasMarcadasNotaFisc(g);
    if (marcadas.size() != 1) {
        platform::aviso(&form,
                        marcadas.isEmpty()
                            ? QStringLiteral("VOCÊ DEVE SELECIONAR UMA NOTA PARA PODER VISUALIZAR, VERIFIQUE")
                            : QStringLiteral("VOCÊ SÓ PODE VISUALIZAR UMA NOTA DE CADA VEZ, VERIFIQUE AS NOTAS "
                                             "SELECIONADAS"),
                        Icon::Critical, QStringLiteral("ATENÇÃO"));
        return;
    }
    const QString codigo = core::CelulaPorTitulo(g, marcadas.first(), QStringLiteral("CÓDIGO")).trimmed();
    const QString emitente = form.codigoEmitente();
    try {
        // The 12-digit code is split back into numbers: "001000001234" binds series 1 and number
        // 1234. ABS makes the text pieces of the item code numeric too, so leading zeros don't
        // matter in the match. The joins are inner, so an item whose product is gone drops out,
        // and an item with an empty description takes the product's name.
        core::Registros itens = core::CONEXAO_GERAL().consulta(
            QStringLiteral(
                "SELECT N.NFE_SERIE, N.NFE_NUMERO, N.NFE_CHAVEACESSO, N.NFE_TIPODOC, N.NFE_NATUOPER, N.NFE_DESTINATARIO, "
                "N.NFE_DTEMISS, N.NFE_DTSAIDAENTRADA, N.NFE_HORASAIDAENTRADA, N.NFE_BCICMS, N.NFE_VALORICMS, "
                "N.NFE_BCICMSST, N.NFE_VALORICMSST, N.NFE_TOTALPRODUTOS, N.NFE_VALORFRETE, N.NFE_VALORSEGURO, "
                "N.NFE_VALDESCONTO, N.NFE_OUTRASDESP, N.NFE_TOTALIPI, N.NFE_TOTALNOTA, N.NFE_TRANS, N.NFE_MODFRETE, "
                "N.NFE_placa, N.NFE_uf_placa, N.NFE_QTD, N.NFE_ESPECIE, N.NFE_MARCA, N.NFE_NUMEROITENS, "
                "N.NFE_PESOBRUTO, N.NFE_PESOLIQUIDO, N.NFE_INFOADD, I.ITEMNFE_PRODCOD, "
                "IF(I.ITEMNFE_DESCRICAO = '', P.PROD_NOME, I.ITEMNFE_DESCRICAO) AS itemnfe_descricao1, "
                "I.ITEMNFE_NCM AS itemnfe_ncm, LEFT(I.ITEMNFE_CST, 3) AS prod_cst2, I.ITEMNFE_CFOP, "
                "P.PROD_UNIDADE AS prod_unidade, I.ITEMNFE_QTD AS itemnfe_qtd, "
                "I.ITEMNFE_PRODVALUNI AS itemnfe_prodvaluni, I.ITEMNFE_PRODVALTOT AS valtotal_item, "
                "I.ITEMNFE_BC_ICMS, I.ITEMNFE_VALOR_ICMS, I.ITEMNFE_ALIQUOTA_ICMS AS itemnfe_aliquota_icms "
                "FROM NOTA_FISCAL_ELETRONICA N, ITEM_NFE I, PRODUTOS P WHERE N.NFE_SERIE = ? AND N.NFE_NUMERO = ? "
                "AND N.NFE_EMITENTE = ? AND ABS(LEFT(I.ITEMNFE_COD, 3)) = N.NFE_SERIE "
                "AND ABS(RIGHT(I.ITEMNFE_COD, 9)) = N.NFE_NUMERO AND P.PROD_CODIGO = I.ITEMNFE_PRODCOD "
                "AND I.ITEMNFE_EMI = N.NFE_EMITENTE"),
            {codigo.left(3).toLongLong(), codigo.right(9).toLongLong(), emitente});
        if (itens.eof())
            return;   // no item whose product exists: nothing shown
        // The recipient's name first: without it there is no preview.
        const core::Registros cliente = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT CLIRAZ, CLINOM FROM CLIENTES WHERE CLICOD = ? LIMIT 1"),
            {itens.texto(QStringLiteral("NFE_DESTINATARIO"))});
        if (cliente.eof() || (cliente.texto(0).isEmpty() && cliente.texto(1).isEmpty())) {
            platform::aviso(&form, QStringLiteral("Cliente não localizado"), Icon::Critical, QStringLiteral("Atenção"));
            return;
        }
        reports::Relatorio rel = reports::Relatorio::daArea(QStringLiteral("nfe_legacy"), QStringLiteral("ACTVVISUALIZADANFE"));
        // Must come before the records are handed over: it reads the note's columns from the same
        // object, which the move then gives away.
        preencheDanfe(rel, itens, emitente);
        rel.defineRegistros(std::move(itens));
        rel.visualiza(&form);
    } catch (const core::Erro& e) {
        platform::aviso(&form, QStringLiteral("Não foi possível visualizar a nota: ") + e.texto(), Icon::Critical,
                        QStringLiteral("Atenção"));
    }
}

void MontaBotoesDanfeEtiquetas(FrmNotaFisc& form)
{
    auto* Command10 = core::BotaoSemPadrao("Command10", QStringLiteral("Visualizar"));
    auto* btnetiqtransp = core::BotaoSemPadrao("btnetiqtransp", QStringLiteral("Etiq. Transp."));
    // Beside the other actions on the transmitted notes.
    AcoesNotaFisc::PoeBotaoNotasTransmitidas(form, Command10);
    AcoesNotaFisc::PoeBotaoNotasTransmitidas(form, btnetiqtransp);
    // The form is also the context object of the connection, so Qt drops the connection when the
    // form is destroyed and the captured reference isn't used after that.
    QObject::connect(Command10, &QPushButton::clicked, &form, [&form] { VisualizaDanfeNotaFisc(form); });
    QObject::connect(btnetiqtransp, &QPushButton::clicked, &form, [&form] { AbreEtiquetasTransp(form); });
}

} // namespace nfe_legacy::transmission

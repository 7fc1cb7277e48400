/*
 * Checks a typed NF-e and stores it, with its dependent rows, in one transaction.
 * VerificaCamposNota and VerificaItensNota give back the first problem found and write nothing;
 * GravaNotaNFe does not call them itself. GravaNotaNFe fills an Escrita with the header values and
 * the row lists, checked before the transaction opens. gravaNota then works on a copy of it: it
 * locks the note, compares status and stamp, writes the header, replaces the child rows and
 * commits. NFE_DTEMISS doubles as the row's version, so the stamp one save returns is what the
 * next save of that note must bring.
 */
#include "gravacaonfe.h"

#include "codigosnfe.h"
#include "numeracaonfe.h"
#include "quedanfe.h"
#include "reparosnfe.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/gravavel.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "platform/relogio.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>

#include <array>
#include <iterator>
#include <vector>

namespace nfe::entry {
namespace {

using platform::Icon;

const QString OBRIGATORIOS = QStringLiteral("CAMPOS OBRIGATÓRIOS");
// Stamps are compared as text, so this form must stay equal to the DATE_FORMAT pattern gravaNota
// reads with; it is also the form used to parse the stored stamp back into a date.
const QString FORMATO_CARIMBO = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// An empty text, a blank mask or a day that doesn't exist, such as 31/02, all count as not valid.
bool dataValida(const QString& texto) { return QDate::fromString(texto, QStringLiteral("dd/MM/yyyy")).isValid(); }

platform::Message critica(const QString& titulo, const QString& texto) { return {titulo, texto, Icon::Critical}; }

} // namespace

// The stamp read from NFE_DTEMISS in one text form, whatever type the driver gives.
QString CarimboNFe(const QVariant& v)
{
    // A NULL column gives an empty text, which equals only an empty stamp when gravaNota compares
    // the two.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(FORMATO_CARIMBO);
    // The form yyyy-MM-dd HH:mm:ss has 19 characters, so the cut drops a fraction of a second or a
    // zone after it. The "T" of the ISO form then becomes a space, and both spellings compare
    // equal.
    QString t = v.toString().left(19);
    t.replace(u'T', u' ');
    return t;
}

namespace {

// A text value for a row of many: quotes deleted as the statement builder
// does, then checked against its column (characters and width).
QString valorTexto(const QString& tabela, const QString& coluna, const QString& valor, const QString& campo)
{
    // The quotes go first so that the check sees the text that will be stored: a value that only
    // fits its column once they are gone is accepted.
    const QString v = core::semAspas(valor);
    core::VerificaValorGravavel(tabela, coluna, v, campo);
    return v;
}

// How montaItens turns a cell into the stored value: Texto keeps it, DuasCasas passes it through
// ValorParaSql, Vazio sends an empty text and Descricao goes through DescricaoItemGravada. The
// switch there has no default, so a form added here needs its own case or its column is stored
// empty.
enum class Forma { Texto, DuasCasas, Vazio, Descricao };

// One entry ties a column to the grid title its value comes from. montaItens takes the values and
// gravaNota the column names from the same table, in the same order, which is what keeps the two
// aligned in the insert.
struct ColunaItem {
    const char* coluna;
    const char16_t* titulo;   // nullptr: not from a cell
    Forma forma;
};

// ITEM_NFE after its three key columns, in the order the statement lists them.
const ColunaItem COLUNAS_ITEM[] = {
    {"ITEMNFE_PRODCOD", u"CÓDIGO.", Forma::Texto},
    {"ITEMNFE_DESCRICAO", u"DESCRICAO", Forma::Descricao},
    {"ITEMNFE_NCM", u"NCM", Forma::Texto},
    {"ITEMNFE_PRODVALUNI", u"VAL.UNIT.", Forma::Texto},
    {"ITEMNFE_QTD", u"QTD", Forma::Texto},
    {"ITEMNFE_PRODVALTOT", u"VAL.TOTAL", Forma::Texto},
    {"ITEMNFE_COMPOE", u"NÃO COMPÕE TOTAL", Forma::Texto},
    {"ITEMNFE_CFOP", u"CFOP", Forma::Texto},
    {"ITEMNFE_CFOPFORA", nullptr, Forma::Vazio},
    {"ITEMNFE_CST", u"CST", Forma::Texto},
    {"ITEMNFE_ALIQUOTA_APLICAVEL", u"ALIQUOTA APLICAVEL", Forma::DuasCasas},
    {"ITEMNFE_CREDITO_ICMS", u"CREDITO ICMS", Forma::DuasCasas},
    {"ITEMNFE_MOTIVO", u"MOTIVO DESONERAÇÃO", Forma::Texto},
    {"ITEMNFE_MODALIDADE_ICMS", u"MODAL. ICMS", Forma::Texto},
    {"ITEMNFE_REDUCAO_BC_ICMS", u"RED. BC ICMS", Forma::DuasCasas},
    {"ITEMNFE_ALIQUOTA_ICMS", u"ALIQ. ICMS", Forma::DuasCasas},
    {"ITEMNFE_BC_ICMS", u"BC ICMS", Forma::DuasCasas},
    {"ITEMNFE_VALOR_ICMS", u"VAL. ICMS", Forma::DuasCasas},
    {"ITEMNFE_BC_ICMS_ST_RETIDO", u"BC ICMS ST RETIDO", Forma::DuasCasas},
    {"ITEMNFE_ICMS_ST_RETIDO", u"ICMS ST RETIDO", Forma::DuasCasas},
    {"ITEMNFE_MODALIDADE_ICMS_ST", u"MODAL. ICMS ST", Forma::Texto},
    {"ITEMNFE_REDUCAO_BC_ICMS_ST", u"RED. BC ICMS ST", Forma::DuasCasas},
    {"ITEMNFE_MARGEM_VALOR_ADIC", u"MARG. VALOR ADIC", Forma::DuasCasas},
    {"ITEMNFE_ALIQUOTA_ICMS_ST", u"ALIQ. ICMS ST", Forma::DuasCasas},
    {"ITEMNFE_BC_ICMS_ST", u"BC ICMS ST", Forma::DuasCasas},
    {"ITEMNFE_VALOR_ICMS_ST", u"VAL. ICMS ST", Forma::DuasCasas},
    {"ITEMNFE_CUPOM", nullptr, Forma::Vazio},
    {"ITEMNFE_TIPO", u"TIPO", Forma::Texto},
    {"ITEMNFE_TRIB", u"TRIB.", Forma::Texto},
    {"ITEMNFE_CST_IPI", u"CST IPI", Forma::Texto},
    {"ITEMNFE_TIPO_IPI", u"TIPO IPI", Forma::Texto},
    {"ITEMNFE_BC_QTD_IPI", u"BC IPI/QTD IPI", Forma::Texto},
    {"ITEMNFE_ALIQ_VAL_IPI", u"ALIQ. IPI/VAL. UNI.", Forma::Texto},
    {"ITEMNFE_TOT_IPI", u"TOTAL IPI", Forma::Texto},
    {"ITEMNFE_CST_PIS", u"CST PIS", Forma::Texto},
    {"ITEMNFE_TIPO_PIS", u"TIPO PIS", Forma::Texto},
    {"ITEMNFE_BC_QTD_PIS", u"BC PIS/QTD PIS", Forma::DuasCasas},
    {"ITEMNFE_ALIQ_VAL_PIS", u"ALIQ. PIS/VAL. UNI.", Forma::DuasCasas},
    {"ITEMNFE_TOT_PIS", u"TOTAL PIS", Forma::DuasCasas},
    {"ITEMNFE_CST_COFINS", u"CST COFINS", Forma::Texto},
    {"ITEMNFE_TIPO_COFINS", u"TIPO COFINS", Forma::Texto},
    {"ITEMNFE_BC_QTD_COFINS", u"BC COFINS/QTD COFINS", Forma::DuasCasas},
    {"ITEMNFE_ALIQ_VAL_COFINS", u"ALIQ. COFINS/VAL. UNI.", Forma::DuasCasas},
    {"ITEMNFE_TOT_COFINS", u"TOTAL COFINS", Forma::DuasCasas},
    {"ITEMNFE_BASECALC_ISSQN", u"BC ISSQN", Forma::DuasCasas},
    {"ITEMNFE_ALIQUOTA_ISSQN", u"ALIQ. ISSQN", Forma::DuasCasas},
    {"ITEMNFE_TOTAL_ISSQN", u"TOTAL ISSQN", Forma::DuasCasas},
    {"ITEMNFE_MUNICIPIO_ISSQN", u"MUNICIPIO ISSQN", Forma::Texto},
    {"ITEMNFE_SERVICO_ISSQN", u"SERVICO ISSQN", Forma::Texto},
    {"ITEMNFE_ISS_ISSQN", u"ISS ISSQN", Forma::Texto},
    {"ITEMNFE_INCENTIVO_ISSQN", u"INCENTIVO ISSQN", Forma::Texto},
    {"ITEMNFE_VAL_APROX_TRIB", u"VAL. APROX. TRIB.", Forma::DuasCasas},
    {"ITEMNFE_INFADPROD", u"INF.ADICIONAL", Forma::Texto},
    {"ITEMNFE_COD_ANP", u"CODIGO ANP", Forma::Texto},
    {"ITEMNFE_UF_COMBUSTIVEL", u"UF COMBUSTIVEL", Forma::Texto},
    {"ITEMNFE_SEGURO", u"SEGURO", Forma::DuasCasas},
    {"ITEMNFE_FRETE", u"FRETE", Forma::DuasCasas},
    {"ITEMNFE_DESCONTO", u"DESCONTO", Forma::DuasCasas},
    {"ITEMNFE_DESPESAS", u"OUTRAS DESPESAS", Forma::DuasCasas},
    {"ITEMNFE_ZERA_TRIB", u"ZERA TRIB", Forma::Texto},
};

// Everything the write sends, built and checked before the transaction opens.
struct Escrita {
    // Keys the lookup and the update of the header, and the coupon and instalment rows.
    QString codigoCnpj;   // issuer by CNPJ alone
    // Keys the places, referenced documents, items and weapons, and is the issuer written in the
    // header. Rows are deleted and inserted under the same one of the two codes, so swapping them
    // would leave old rows behind.
    QString codigoNome;   // issuer by CNPJ and name
    qint64 serie = 0;
    qint64 numero = 0;
    // Series and number without leading zeros or sign, as NumeroSimples gives them: "001" becomes
    // "1".
    QString serieSimples, numeroSimples;
    // The texts joined just as they came in the draft, zeros included: "1" and "000123" give
    // "1000123". The delete from ITEM_NFE and the new item rows both use this value.
    QString codigoItens;    // series text and number text
    QString codigoCupons;   // both padded
    // Holds every header column but NFE_DTEMISS, which is added inside the transaction to that
    // try's copy.
    core::Construtor cabecalho;
    // Each inner list is one row, its values in the order of the column list later given to
    // insere. Nothing checks that match by name, so a change in one order must be made in the
    // other.
    QList<QVariantList> retirada, entrega, nf, nfe, cte, nfp, itens, armas, cupons, duplicatas;
};

// The first three names are the note's key; the eight from index 3 on are filled by linhaLugar in
// this order. The table prefix is put before each name later, by comPrefixo or by linhaLugar.
const QStringList COLUNAS_LUGAR = {"SERIE_NFE", "NUMERO_NFE", "EMITENTE_NFE", "CNPJCPF", "ENDERECO", "NUMERO",
                                   "COMPLEMENTO", "BAIRRO", "COD_CIDADE", "CIDADE", "UF"};

// Keeps the order of the names: "VINC_NF_" with "SERIE" and "NUMERO" gives "VINC_NF_SERIE" and
// "VINC_NF_NUMERO".
QStringList comPrefixo(const QString& prefixo, const QStringList& colunas)
{
    QStringList c;
    for (const QString& s : colunas)
        c << prefixo + s;
    return c;
}

// Builds the row of one place from column p of the matrix. The key values go in unchecked, since
// they were derived in GravaNotaNFe; the eight typed ones are checked against the columns of the
// given table.
QVariantList linhaLugar(const Escrita& e, const QString& tabela, const QString& prefixo, const MatrizTexto& m, int p)
{
    const CidadeLugar cidade = SeparaCidadeLugar(m.celula(8, p));
    // This array puts the cells in the order of COLUNAS_LUGAR, not of the matrix: the city in cell
    // 8 is split in two and comes before the UF in cell 7. For k = 5, for instance, cidade.codigo
    // is checked against and stored in COLUNAS_LUGAR[8], COD_CIDADE.
    const QString campos[] = {m.celula(2, p), m.celula(3, p), m.celula(4, p), m.celula(5, p),
                              m.celula(6, p), cidade.codigo, cidade.nome, m.celula(7, p)};
    QVariantList l {e.serieSimples, e.numeroSimples, e.codigoNome};
    for (int k = 0; k < 8; ++k)
        l << valorTexto(tabela, prefixo + COLUNAS_LUGAR[3 + k], campos[k], QString());
    return l;
}

// Gathers the header's columns in e.cabecalho, to serve either an insert or an update. It runs
// before the transaction and asks the database only for the carrier's code. A refused value leaves
// by exception, before a row has been touched.
void montaCabecalho(Escrita& e, core::Conexao& cx, const RascunhoNFe& r, const QString& destinatario, int casas)
{
    core::Construtor& c = e.cabecalho;
    const auto par = [&c](const char* coluna, const QString& valor, const QString& rotulo = {}) {
        c.adicionaCampoValor(QString::fromLatin1(coluna), valor, 1, rotulo);
    };
    // The note's totals follow the number of decimal places asked by the caller; the approximate
    // taxes, PIS, COFINS and ISSQN go through ValorParaSql, which takes no such number.
    const auto nfeDec = [casas](const QString& v) { return ValorNFeParaSql(v, casas); };
    const auto dois = [](const QString& v) { return core::ValorParaSql(v); };

    par("NFE_DESTINATARIO", destinatario);
    par("NFE_CRED_CIAP", r.credCiap ? QStringLiteral("S") : QStringLiteral("N"));
    par("NFE_EMITENTE", e.codigoNome);
    // The stamp goes in when the transaction knows the row (see GravaNotaNFe).
    par("NFE_NATUOPER", r.natureza, QStringLiteral("NATUREZA DA OPERAÇÃO"));
    par("NFE_TIPODOC", r.tipoDocumentoNota, QStringLiteral("TIPO DOCUMENTO"));
    // Without a valid date the column stays out of the statement, since an empty text is no date:
    // an insert then leaves it at its default and an update keeps what is stored.
    if (dataValida(r.dataSaidaEntrada))
        par("NFE_DTSAIDAENTRADA", core::FormataDataSql(r.dataSaidaEntrada));
    // "__:__:__" is the text of the mask with nothing typed in it; like an empty text, it leaves
    // the column out.
    if (r.horaSaidaEntrada != QLatin1String("__:__:__") && !r.horaSaidaEntrada.isEmpty())
        par("NFE_HORASAIDAENTRADA", r.horaSaidaEntrada, QStringLiteral("HORA DA SAIDA/ENTR."));
    par("NFE_FORMAEMISS", r.formaEmissao, QStringLiteral("FORMA EMISSÃO"));
    par("NFE_FORMAPAG", r.formaPagamento, QStringLiteral("FORMA PAGAMENTO"));
    par("NFE_FINALIDADEEMISS", r.finalidade, QStringLiteral("FINALIDADE EMISSÃO"));
    par("NFE_UF", r.ufNota, QStringLiteral("UF"));
    par("NFE_DESTTIPODOC", r.tipoDocumento);
    par("NFE_MODFRETE", r.modalidadeFrete, QStringLiteral("MODALIDADE DO FRETE"));
    par("NFE_TIPO_VENDA", r.tipoVenda, QStringLiteral("TIPO VENDA"));
    par("NFE_TIPO_CONSUMIDOR", r.tipoConsumidor, QStringLiteral("TIPO CONSUMIDOR"));
    par("NFE_PEDIDO", r.pedido, QStringLiteral("PEDIDO"));
    par("NFE_EMITIPO", QStringLiteral("E"));
    par("NFE_DESTTIPO", r.regime == QLatin1String("FORNECEDOR") ? QStringLiteral("F") : QStringLiteral("C"));
    par("NFE_BCICMS", nfeDec(r.totais.bcIcms));
    par("NFE_BCICMSST", nfeDec(r.totais.bcIcmsSt));
    par("NFE_VALORICMS", nfeDec(r.totais.icms));
    par("NFE_VALORICMSST", nfeDec(r.totais.icmsSt));
    par("NFE_TOTALPRODUTOS", nfeDec(r.totais.produtos));
    par("NFE_TOTALSERVICOS", nfeDec(r.totais.servicos));
    par("NFE_VALORSEGURO", nfeDec(r.totais.seguro));
    par("NFE_OUTRASDESP", nfeDec(r.totais.despesas));
    par("NFE_TOTALIPI", nfeDec(r.totais.ipi));
    par("NFE_VALORFRETE", nfeDec(r.totais.frete));
    par("NFE_TOTALNOTA", nfeDec(r.totais.totalNota));
    par("NFE_VALDESCONTO", nfeDec(r.totais.desconto));
    par("NFE_VAL_TRIBUTOS", dois(r.totalTributos));
    par("NFE_TOTALPIS", dois(r.totais.pis));
    par("NFE_TOTALCOFINS", dois(r.totais.cofins));
    par("NFE_TOTALISSQN", dois(r.totais.issqn));
    par("NFE_ZERA_TRIBUTOS", r.zerarTributos ? QStringLiteral("S") : QStringLiteral("N"));
    QString transportadora;
    if (!r.transportadora.isEmpty()) {
        // The draft carries the carrier's name, but the header stores its code. A name that isn't
        // found is no error: NFE_TRANS is then sent empty, just as when no carrier was chosen.
        const core::Registros t = cx.consulta(
            QStringLiteral("SELECT trans_cod FROM TRANSPORTADORA WHERE trans_razao = ? LIMIT 1"), {r.transportadora});
        transportadora = t.eof() ? QString() : t.texto(0);
    }
    par("NFE_TRANS", transportadora);
    // The vehicle is one text with the plate in front and the state at the end: "ABC1234 - SP"
    // gives "ABC1234" and "SP". With no vehicle marked, both columns stay out of the statement.
    if (const VeiculoNFe* v = r.veiculoMarcado()) {
        par("NFE_PLACA", v->veiculo.left(7), QStringLiteral("PLACA"));
        par("NFE_UF_PLACA", v->veiculo.right(2), QStringLiteral("UF DA PLACA"));
    }
    // Six parallel lists, one entry for each volume even when it is empty, so that position n
    // means the same volume in the six columns.
    QStringList qtd, especie, marca, numeracao, bruto, liquido;
    for (const VolumeNFe& v : r.volumes) {
        qtd << v.quantidade;
        especie << v.especie;
        marca << v.marca;
        numeracao << v.numeracao;
        bruto << v.pesoBruto;
        liquido << v.pesoLiquido;
    }
    // A volume column holds each volume's value and a "|" after it: a list too
    // long is told by what the operator typed, the separators left out.
    const auto volumes = [&par](const char* coluna, const QStringList& valores, const QString& rotulo) {
        const QString lista = ListaVolumes(valores);
        const int largura =
            core::larguraDaColuna(QStringLiteral("NOTA_FISCAL_ELETRONICA"), QString::fromLatin1(coluna));
        const int k = int(valores.size());
        // The width covers the separators too, one for each volume. With a column of 20 and three
        // volumes, the message grants 20 - 3 = 17 characters in all; with one volume, 19. A width
        // of zero or less means there is no limit to apply here. A list with a character that
        // can't be stored is left for the builder's own check, so that the operator is told of the
        // character and not of the length.
        if (largura > 0 && core::semAspas(lista).size() > largura && !core::CaractereNaoGravavel(lista)) {
            if (k == 1)
                throw core::ErroValorRecusado(
                    QObject::tr("%1 aceita no máximo %2 caracteres, verifique.").arg(rotulo).arg(largura - 1));
            throw core::ErroValorRecusado(
                QObject::tr("%1 aceita no máximo %2 caracteres somando os %3 volumes, verifique.")
                    .arg(rotulo)
                    .arg(largura - k)
                    .arg(k));
        }
        par(coluna, lista, rotulo);
    };
    volumes("NFE_QTD", qtd, QStringLiteral("Qtde. Vol."));
    volumes("NFE_ESPECIE", especie, QStringLiteral("Espécie"));
    volumes("NFE_MARCA", marca, QStringLiteral("Marca"));
    volumes("NFE_NUMEROITENS", numeracao, QStringLiteral("Número Vol."));
    volumes("NFE_PESOBRUTO", bruto, QStringLiteral("Peso Bruto"));
    volumes("NFE_PESOLIQUIDO", liquido, QStringLiteral("Peso Liq."));
    par("NFE_SITUACAO", QStringLiteral("SALVO"));
    par("NFE_INFOADD", LimpaInfoAdicional(r.infoAdicional), QStringLiteral("INFORMAÇÕES ADICIONAIS"));
    // Only the digits at the end of the municipality's text are stored; see CodigoMunicipioNota.
    par("NFE_MUNICIPIO", CodigoMunicipioNota(r.municipioNota));
    // A code nobody can foresee from the clock, drawn anew at every save.
    par("NFE_CODNUMERICO", core::DigitosAleatorios(3));
    // Written on updates as well. It can't undo a transmitted note, because gravaNota returns
    // before the update when the locked row holds "S".
    par("NFE_STATUS", QStringLiteral("N"));
    par("NFE_SERIE", r.serie);
    par("NFE_NUMERO", r.numero);
    // Every value checked now, before anything runs.
    (void)c.montaInsert(QStringLiteral("NOTA_FISCAL_ELETRONICA"));
}

// Sorts the referenced documents into the four lists of Escrita, by the type in cell 0, and the
// producer notes into e.nfp. It needs only the series, number and issuer of e, which lets
// GravaDocumentosReferenciadosNFe use it without a whole note. A type it doesn't know adds no row.
void montaReferencias(Escrita& e, const RascunhoNFe& r)
{
    const QVariantList nota {e.serieSimples, e.numeroSimples, e.codigoNome};
    bool fimDocumentos = false, fimProdutor = false;
    // Both matrices are read from record 1 in the same pass. The loop ends when each has shown an
    // empty record, or after record 100, so what lies beyond that is not read.
    for (int i = 1; i <= 100 && !(fimDocumentos && fimProdutor); ++i) {
        const QString tipo = r.referenciadas.celula(0, i);
        if (tipo.isEmpty()) {
            fimDocumentos = true;
        } else if (tipo == QLatin1String("NF-e") || tipo == QLatin1String("CT-e")) {
            // The two kinds of access key differ only in table, column and list; each row is the
            // note's key followed by the document's key.
            const bool ehNfe = tipo == QLatin1String("NF-e");
            const QString tabela = ehNfe ? QStringLiteral("NOTA_FISCAL_CHAVES_NFE_VINCULADAS")
                                         : QStringLiteral("NOTA_FISCAL_CHAVES_CTE_VINCULADAS");
            QVariantList l = nota;
            l << valorTexto(tabela, ehNfe ? QStringLiteral("VINC_NFE_CHAVE") : QStringLiteral("VINC_CTE_CHAVE"),
                            r.referenciadas.celula(1, i), QStringLiteral("CHAVE DE ACESSO"));
            (ehNfe ? e.nfe : e.cte) << l;
        } else if (tipo == QLatin1String("Nota Fiscal")) {
            const QString t = QStringLiteral("NOTA_FISCAL_NF_VINCULADAS");
            QVariantList l = nota;
            // These five values follow the order of the names listed for this table in
            // tabelasReferencias. The UF is stored as its code, and cell 5 is passed over, having
            // no column here.
            l << valorTexto(t, QStringLiteral("VINC_NF_CODIGO_UF"), CodigoUF(r.referenciadas.celula(2, i)), {})
              << valorTexto(t, QStringLiteral("VINC_NF_AAMM"), r.referenciadas.celula(3, i), QStringLiteral("EMISSÃO"))
              << valorTexto(t, QStringLiteral("VINC_NF_CNPJ"), r.referenciadas.celula(4, i), QStringLiteral("CNPJ"))
              << valorTexto(t, QStringLiteral("VINC_NF_SERIE_NF"), r.referenciadas.celula(6, i), QStringLiteral("SÉRIE"))
              << valorTexto(t, QStringLiteral("VINC_NF_NUMERO_NF"), r.referenciadas.celula(7, i),
                            QStringLiteral("NÚMERO"));
            e.nf << l;
        }
        if (r.produtor.celula(0, i).isEmpty()) {
            fimProdutor = true;
        } else {
            const QString t = QStringLiteral("NOTA_FISCAL_NFP_VINCULADAS");
            QVariantList l = nota;
            // The seven values follow the order of the names given for this table in
            // tabelasReferencias, again with the UF turned into its code.
            l << valorTexto(t, QStringLiteral("VINC_NFP_CODIGO_UF"), CodigoUF(r.produtor.celula(0, i)), {})
              << valorTexto(t, QStringLiteral("VINC_NFP_AAMM"), r.produtor.celula(1, i), QStringLiteral("EMISSÃO"))
              << valorTexto(t, QStringLiteral("VINC_NFP_CNPJCPF"), r.produtor.celula(2, i), QStringLiteral("CPF/CNPJ"))
              << valorTexto(t, QStringLiteral("VINC_NFP_IE"), r.produtor.celula(3, i), QStringLiteral("IE"))
              << valorTexto(t, QStringLiteral("VINC_NFP_MODELO"), r.produtor.celula(4, i), QStringLiteral("MODELO"))
              << valorTexto(t, QStringLiteral("VINC_NFP_NUMERO_NFP"), r.produtor.celula(5, i), QStringLiteral("NÚMERO"))
              << valorTexto(t, QStringLiteral("VINC_NFP_SERIE_NFP"), r.produtor.celula(6, i), QStringLiteral("SÉRIE"));
            e.nfp << l;
        }
    }
}

// The four referenced-document tables and the rows this save writes in each.
struct TabelaReferencia {
    const char* tabela;
    const char* prefixo;
    // Points into the Escrita the table was made from and owns nothing, so that Escrita must live
    // until the rows are inserted.
    const QList<QVariantList>* linhas;
    // The columns after SERIE, NUMERO and EMITENTE, without the prefix, in the order
    // montaReferencias stores the values.
    QStringList outras;
};

// The argument must outlive the result, which keeps the addresses of its lists. gravaNota
// therefore calls it on its own copy of Escrita, not on the one left outside the transaction.
std::array<TabelaReferencia, 4> tabelasReferencias(const Escrita& e)
{
    return {{
        {"NOTA_FISCAL_NF_VINCULADAS", "VINC_NF_", &e.nf, {"CODIGO_UF", "AAMM", "CNPJ", "SERIE_NF", "NUMERO_NF"}},
        {"NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "VINC_NFE_", &e.nfe, {"CHAVE"}},
        {"NOTA_FISCAL_CHAVES_CTE_VINCULADAS", "VINC_CTE_", &e.cte, {"CHAVE"}},
        {"NOTA_FISCAL_NFP_VINCULADAS", "VINC_NFP_", &e.nfp,
         {"CODIGO_UF", "AAMM", "CNPJCPF", "IE", "MODELO", "NUMERO_NFP", "SERIE_NFP"}},
    }};
}

// Adds a delete for each of the four tables, whether or not there are new rows for it: that is how
// a reference the operator took out disappears. The prefix fills the three "%1", so "VINC_NF_"
// gives "VINC_NF_SERIE = ? AND VINC_NF_NUMERO = ?" and so on.
void anterioresReferencias(const std::array<TabelaReferencia, 4>& referencias, const QVariantList& nota,
                           QList<core::Apagamento>& anteriores)
{
    for (const auto& ref : referencias) {
        const QString p = QString::fromLatin1(ref.prefixo);
        anteriores.append({QString::fromLatin1(ref.tabela),
                           QStringLiteral("%1SERIE = ? AND %1NUMERO = ? AND %1EMITENTE = ?").arg(p), nota});
    }
}

void insere(core::Conexao& cx, const QString& tabela, const QStringList& colunas, const QList<QVariantList>& linhas);

// Expects the earlier rows to be gone already, and puts the prefix on the three key names and on
// the others to form the same order as the stored values.
void insereReferencias(core::Conexao& cx, const std::array<TabelaReferencia, 4>& referencias)
{
    for (const auto& ref : referencias)
        insere(cx, QString::fromLatin1(ref.tabela),
               comPrefixo(QString::fromLatin1(ref.prefixo), QStringList {"SERIE", "NUMERO", "EMITENTE"} + ref.outras),
               *ref.linhas);
}

// A value of an item column: quotes deleted as the statement builder does,
// then checked against the column's width resolved once for the save; the
// field's name is put together only for a refusal.
template <class Campo>
QString valorDoItem(const QString& valor, int largura, const Campo& campo)
{
    QString v = core::semAspas(valor);
    // The cheap tests come first and the full check runs only on a value that fails one of them,
    // so the many good cells never pay for building the field's name. A width of zero or less sets
    // no limit.
    if (core::CaractereNaoGravavel(v) || (largura > 0 && v.size() > largura))
        core::VerificaTextoGravavel(campo(), v, largura);
    return v;
}

// Builds the rows of items, weapons, coupons and instalments. The positions and widths of the
// columns are found once, before the loop over the items, as they don't change from one item to
// the next. An instalment value that can't be read as a number is stored as zero, and the others
// are rounded to three places.
void montaItens(Escrita& e, const RascunhoNFe& r)
{
    const QString tItens = QStringLiteral("ITEM_NFE");
    const QString tArmas = QStringLiteral("NOTA_FISCAL_ELETRONICA_ARMAMENTO");
    // Each column once for the save: its cell's place, its name and its width.
    struct Coluna {
        const ColunaItem* item;
        QString titulo;
        QString nome;
        int celula;
        int largura;
    };
    std::vector<Coluna> colunas;
    colunas.reserve(std::size(COLUNAS_ITEM));
    for (const ColunaItem& c : COLUNAS_ITEM) {
        Coluna k {&c, c.titulo ? QString::fromUtf16(c.titulo) : QString(), QString::fromLatin1(c.coluna), -1, 0};
        // An entry without a title keeps -1, which the celula lambda below reads as an empty text.
        k.celula = c.titulo ? ItensNFe::coluna(k.titulo) : -1;
        k.largura = core::larguraDaColuna(tItens, k.nome);
        colunas.push_back(std::move(k));
    }
    const int celulaItem = ItensNFe::coluna(QStringLiteral("ITEM"));
    const int celulaArma = ItensNFe::coluna(QStringLiteral("CODIGO ARMA"));
    const int celulaCodigo = ItensNFe::coluna(QStringLiteral("CÓDIGO."));
    const int larguraItem = core::larguraDaColuna(tItens, QStringLiteral("ITEMNFE_ITEM"));
    const int larguraArmaItem = core::larguraDaColuna(tArmas, QStringLiteral("ARM_ITEM"));
    const int larguraArmaProd = core::larguraDaColuna(tArmas, QStringLiteral("ARM_PROD"));
    const int larguraArmaSerie = core::larguraDaColuna(tArmas, QStringLiteral("ARM_CODIGO_SERIE"));
    // Has to be a named variable that outlives the loop: the lambda below hands out references to
    // it.
    const QString vazia;
    const auto celula = [&](int i, int c) -> const QString& { return c < 0 ? vazia : r.itens.celulaEm(i, c); };
    e.itens.reserve(r.itens.quantidade());
    for (int i = 0; i < r.itens.quantidade(); ++i) {
        const QString& item = celula(i, celulaItem);
        // Gives a function that only builds the name, such as "NCM do item 3", when it is called.
        // It holds references to the item and the title, so it must not be kept longer than they
        // live.
        const auto campo = [&item](const QString& titulo) {
            return [&item, &titulo] { return QStringLiteral("%1 do item %2").arg(titulo, item); };
        };
        const QString tituloItem = QStringLiteral("ITEM");
        QVariantList l;
        l.reserve(3 + qsizetype(colunas.size()));
        // These three match the first three names of colunasItem in gravaNota: issuer, item and
        // code. The values of COLUNAS_ITEM come after them.
        l << e.codigoNome << valorDoItem(item, larguraItem, campo(tituloItem)) << e.codigoItens;
        for (const Coluna& c : colunas) {
            const QString& texto = celula(i, c.celula);
            QString valor;
            switch (c.item->forma) {
            case Forma::Texto: valor = texto; break;
            case Forma::DuasCasas: valor = core::ValorParaSql(texto); break;
            case Forma::Vazio: break;
            case Forma::Descricao:
                // A NUL is refused as every other field refuses it, before the
                // description's cleaning could drop it unseen.
                if (texto.contains(QChar(u'\0')))
                    core::VerificaTextoGravavel(campo(c.titulo)(), texto, c.largura);
                valor = DescricaoItemGravada(texto);
                break;
            }
            // The check comes after the conversion, because the width has to hold for the text
            // that is stored and not for the one on the screen.
            l << valorDoItem(valor, c.largura, campo(c.titulo));
        }
        e.itens << l;
        const QString& arma = celula(i, celulaArma);
        // An item with no weapon code gets no row here. Since gravaNota deletes all the note's
        // weapon rows before inserting, clearing the code of an item also removes its earlier row.
        if (!arma.isEmpty()) {
            const QString tCodigo = QStringLiteral("CÓDIGO."), tArma = QStringLiteral("CODIGO ARMA");
            e.armas << QVariantList {e.serieSimples,
                                     e.numeroSimples,
                                     e.codigoNome,
                                     valorDoItem(item, larguraArmaItem, campo(tituloItem)),
                                     valorDoItem(celula(i, celulaCodigo), larguraArmaProd, campo(tCodigo)),
                                     valorDoItem(arma, larguraArmaSerie, campo(tArma))};
        }
    }
    for (int i = 0; i < r.cupons.size(); ++i) {
        const QString& cupom = r.cupons[i];
        // The list of models may be shorter than the list of coupons; a missing or empty entry
        // counts as "2D".
        const QString modelo = i < r.modelosCupons.size() && !r.modelosCupons[i].isEmpty() ? r.modelosCupons[i]
                                                                                          : QStringLiteral("2D");
        // The coupon is one text, with the ECF number in its first three characters and the coupon
        // number in its last six: "001-000123" gives "001" and "000123". The order of the values
        // is that of colunasCupom in gravaNota.
        e.cupons << QVariantList {e.codigoCupons, modelo,
                                  valorTexto(QStringLiteral("CUPOM_NFE"), QStringLiteral("CUP_NUMECF"), cupom.left(3),
                                             QStringLiteral("Nº ECF")),
                                  valorTexto(QStringLiteral("CUPOM_NFE"), QStringLiteral("CUP_CODIGO"), cupom.right(6),
                                             QStringLiteral("Nº Cupom")),
                                  e.codigoCnpj};
    }
    // A new note's instalments are held on the screen until this save.
    for (const DuplicataNFe& d : r.duplicatas)
        e.duplicatas << QVariantList {
            e.codigoCupons, valorTexto(QStringLiteral("DUPLICATA_NFE"), QStringLiteral("DUP_NUMERO"), d.numero,
                                       QStringLiteral("NÚMERO")),
            e.codigoCnpj,
            valorTexto(QStringLiteral("DUPLICATA_NFE"), QStringLiteral("DUP_VENC"), d.vencimento,
                       QStringLiteral("DT.VENC.")),
            core::LeNumeroTelaOuSql(d.valor).value_or(core::Decimal()).arredonda(3).paraSql(3)};
}

// With no rows nothing is sent, so a set that became empty is left with just the effect of the
// delete made before it.
void insere(core::Conexao& cx, const QString& tabela, const QStringList& colunas, const QList<QVariantList>& linhas)
{
    if (!linhas.isEmpty())
        core::InsereVarios(cx, tabela, colunas, linhas);
}

GravacaoNFe gravaNota(core::Conexao& cx, const RascunhoNFe& r, Escrita e, const QString& terminalDaCopia,
                      core::Transacao& tx);

} // namespace

// The whole text must match, final semicolon and capitals included; the digit alone, as in "1", is
// refused.
bool ValidaTipoVenda(const QString& texto)
{
    static const QStringList textos {
        QStringLiteral("0=Não se aplica;"),
        QStringLiteral("1=Operação presencial;"),
        QStringLiteral("2=Operação não presencial, pela Internet;"),
        QStringLiteral("3=Operação não presencial, Teleatendimento;"),
        QStringLiteral("4=NFC-e em operação com entrega a domicílio;"),
        QStringLiteral("5=Operação presencial, fora do estabelecimento;"),
        QStringLiteral("9=Operação não presencial, outros;")};
    return textos.contains(texto);
}

// Compares the whole text, spaces included: "90= Sem pagamento" is accepted only with the space
// after the equals sign.
bool ValidaFormaPagamento(const QString& texto)
{
    static const QStringList textos {
        QStringLiteral("01=Dinheiro"),        QStringLiteral("02=Cheque"),
        QStringLiteral("03=Cartão de Crédito"), QStringLiteral("04=Cartão de Débito"),
        QStringLiteral("05=Crédito Loja"),    QStringLiteral("10=Vale Alimentação"),
        QStringLiteral("11=Vale Refeição"),   QStringLiteral("12=Vale Presente"),
        QStringLiteral("13=Vale Combustível"), QStringLiteral("15=Boleto Bancário"),
        QStringLiteral("90= Sem pagamento"),  QStringLiteral("99=Outros")};
    return textos.contains(texto);
}

// Returns the first failure with its own number, from 1 to 22, or nullopt when all the checks
// pass. The order is part of the result, since just one message is shown at a time, and some
// checks lean on earlier ones: the document's message assumes the type is already known to be CPF
// or CNPJ.
std::optional<FalhaVerificacaoNFe> VerificaCamposNota(core::Conexao& cx, const RascunhoNFe& r)
{
    const auto falha = [](int n, const QString& titulo, const QString& texto) {
        return std::optional<FalhaVerificacaoNFe>(FalhaVerificacaoNFe {n, critica(titulo, texto)});
    };
    if (!dataValida(r.dataEmissao))
        return falha(1, OBRIGATORIOS, QStringLiteral("DATA DE EMISSÃO NÃO PREENCHIDA OU INVÁLIDA, VERIFIQUE"));
    if (r.emitenteNome.isEmpty())
        return falha(2, OBRIGATORIOS, QStringLiteral("EMITENTE NÃO SELECIONADO, VERIFIQUE"));
    if (r.emitenteCnpj.isEmpty())
        return falha(3, OBRIGATORIOS, QStringLiteral("CNPJ DO EMITENTE É INVALIDO, VERIFIQUE"));
    if (r.emitenteIe.isEmpty())
        return falha(4, OBRIGATORIOS, QStringLiteral("IE DO EMITENTE É INVALIDO, VERIFIQUE"));
    if (r.razaoNome.isEmpty())
        return falha(5, OBRIGATORIOS, QStringLiteral("DESTINATARIO NÃO SELECIONADO, VERIFIQUE"));
    if (r.tipoDocumento != QLatin1String("CPF") && r.tipoDocumento != QLatin1String("CNPJ"))
        return falha(6, OBRIGATORIOS, QStringLiteral("ESTÃO FALTANDO DADOS DO DESTINATÁRIO, VERIFIQUE"));
    if (r.numeroDocumento.isEmpty())
        return falha(7, QStringLiteral("CAMPO OBRIGATÓRIO"),
                     r.tipoDocumento == QLatin1String("CPF")
                         ? QStringLiteral("ESTÁ FALTANDO CPF DO DESTINATÁRIO, VERIFIQUE")
                         : QStringLiteral("ESTÁ FALTANDO CNPJ DO DESTINATÁRIO, VERIFIQUE"));
    if (!SerieValida(r.serie))
        return falha(8, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO O NÚMERO DE SÉRIE DA NOTA, VERIFIQUE"));
    if (!NumeroValido(r.numero))
        return falha(9, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO O NÚMERO DA NOTA, VERIFIQUE"));
    const QString emitente = CodigoEmitentePorCnpj(r.emitenteCnpj);
    // Runs after the series and the number have passed, as both are turned into integers here. A
    // row found means the note was already transmitted. gravaNota repeats the test on the locked
    // row, because another workstation may transmit the note between this check and the save.
    if (!cx.consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND NFE_NUMERO = ? "
                                    "AND NFE_EMITENTE = ? AND NFE_STATUS = 'S' LIMIT 1"),
                     {r.serie.toLongLong(), r.numero.toLongLong(), emitente})
             .eof())
        return falha(10, QStringLiteral("Atenção"), MensagemNotaTransmitida());
    if (r.natureza.isEmpty())
        return falha(11, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO A NATUREZA DA OPERAÇÃO, VERIFIQUE"));
    if (r.tipoDocumentoNota.isEmpty())
        return falha(12, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO O TIPO DE DOCUMENTO, VERIFIQUE"));
    if (r.formaPagamento.isEmpty())
        return falha(13, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO A FORMA DE PAGAMENTO, VERIFIQUE"));
    if (r.formaEmissao.isEmpty())
        return falha(14, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO A FORMA DE EMISSÃO, VERIFIQUE"));
    if (r.finalidade.isEmpty())
        return falha(15, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO A FINALIDADE DE EMISSÃO, VERIFIQUE"));
    if (r.ufNota.isEmpty())
        return falha(16, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO O UF DA NOTA, VERIFIQUE"));
    if (r.municipioNota.isEmpty())
        return falha(17, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO O MUNICIPIO DA OCORRENCIA, VERIFIQUE"));
    if (!ValidaTipoVenda(r.tipoVenda))
        return falha(18, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO O TIPO DA VENDA, VERIFIQUE"));
    // An empty payment was answered above with its own message, so this one is for a text that is
    // filled in but not in the list.
    if (!ValidaFormaPagamento(r.formaPagamento))
        return falha(19, platform::programTitle(), QStringLiteral("FORMA DE PAGAMENTO INVÁLIDA!"));
    const QString consumidor = r.tipoConsumidor.trimmed();
    if (consumidor != QStringLiteral("0-Não é consumidor final") && consumidor != QStringLiteral("1-É consumidor Final"))
        return falha(20, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO O TIPO DO CONSUMIDOR, VERIFIQUE"));
    if (r.modalidadeFrete.isEmpty())
        return falha(21, OBRIGATORIOS, QStringLiteral("ESTÁ FALTANDO A MODALIDADE DO FRETE, VERIFIQUE"));
    if (r.itens.vazio())
        return falha(22, QStringLiteral("DADOS OBRIGATÓRIOS"),
                     QStringLiteral("NENHUM PRODUTO OU SERVIÇO FOI SELECIONADO, VERIFIQUE"));
    return std::nullopt;
}

// Checks each item's CFOP against the type of document and its tax rule against the kind of sale,
// and returns the message for the first item that fails. An item whose rule isn't found, or whose
// rule has no condition, passes the second check.
std::optional<platform::Message> VerificaItensNota(core::Conexao& cx, const RascunhoNFe& r)
{
    // The first case that fits decides. A recipient with CPF is PESSOA_FISICA even in another
    // state, and a company in another state is INTERESTADUAL even under SIMPLES NACIONAL; the
    // regime counts only when the two states are equal.
    QString esperada;
    if (r.tipoDocumento == QLatin1String("CPF"))
        esperada = QStringLiteral("PESSOA_FISICA");
    else if (r.uf.compare(r.ufNota, Qt::CaseInsensitive) != 0)
        esperada = QStringLiteral("INTERESTADUAL");
    else if (r.regime.compare(QStringLiteral("SIMPLES NACIONAL"), Qt::CaseInsensitive) == 0)
        esperada = QStringLiteral("SIMPLES_NACIONAL");
    else
        esperada = QStringLiteral("REGIME_NORMAL");
    // Only the first character matters. If it is neither "0" nor "1", the CFOP check below lets
    // the item through.
    const QChar tipo = r.tipoDocumentoNota.isEmpty() ? QChar() : r.tipoDocumentoNota[0];
    // Each rule named by the items is read once for the whole note.
    QHash<QString, QString> condicoes;
    for (int i = 0; i < r.itens.quantidade(); ++i) {
        const QString item = r.itens.celula(i, QStringLiteral("ITEM"));
        const QString cfop = r.itens.celula(i, QStringLiteral("CFOP"));
        const QChar primeiro = cfop.isEmpty() ? QChar() : cfop[0];
        bool confere = true;
        // With type "0" the CFOP must begin with 1, 2 or 3, and with type "1" with 5, 6 or 7:
        // "5102" is refused on a note of type "0" and accepted on one of type "1". An empty CFOP
        // fails under both types.
        if (tipo == u'0')
            confere = primeiro == u'1' || primeiro == u'2' || primeiro == u'3';
        else if (tipo == u'1')
            confere = primeiro == u'5' || primeiro == u'6' || primeiro == u'7';
        if (!confere)
            return critica(QStringLiteral("ATENÇÃO"),
                           QStringLiteral("O CFOP DO ITEM NÚMERO") + item
                               + QStringLiteral(" NÃO CONFERE COM O TIPO DE DOCUMENTO, VERIFIQUE"));
        const QString descricao = r.itens.celula(i, QStringLiteral("TRIB."));
        auto lida = condicoes.constFind(descricao);
        if (lida == condicoes.constEnd()) {
            const core::Registros regra = cx.consulta(
                QStringLiteral("SELECT TRIB_CONDICAO_USO FROM TRIBUTACAO WHERE TRIB_DESCRICAO = ? LIMIT 1"), {descricao});
            // A rule that isn't found is kept as an empty text, so it isn't asked for again
            // either. The upper case is needed because the comparison with esperada below is
            // exact.
            lida = condicoes.insert(descricao, regra.eof() ? QString() : regra.texto(0).toUpper());
        }
        const QString& condicao = *lida;
        if (!condicao.isEmpty() && condicao != esperada)
            return critica(QStringLiteral("Atenção"),
                           QStringLiteral("A condição de uso da tributação do item '") + item
                               + QStringLiteral("' não permite sua utilização, verifique.\r\nCondição de uso atual: ")
                               + condicao + QStringLiteral("\r\nTipo de nota: ") + esperada);
    }
    return std::nullopt;
}

// A code already in the draft wins without a query. Otherwise the client must match both the
// document and the name, tried first as CLINOM and then as CLINOMFANTASIA; the result is empty
// when neither finds one.
QString CodigoDestinatarioNota(core::Conexao& cx, const RascunhoNFe& r)
{
    if (!r.destinatarioCodigo.isEmpty())
        return r.destinatarioCodigo;
    const QString documento =
        r.tipoDocumento == QLatin1String("CPF") ? QStringLiteral("CLICPF") : QStringLiteral("CLICNPJ");
    for (const char* nome : {"CLINOM", "CLINOMFANTASIA"}) {
        const core::Registros c = cx.consulta(QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE %1 = ? AND %2 = ? "
                                                             "LIMIT 1")
                                                  .arg(QString::fromLatin1(nome), documento),
                                              {r.razaoNome, r.numeroDocumento});
        if (!c.eof())
            return c.texto(0);
    }
    return {};
}

QString ValorNFeParaSql(const QString& tela, int casas) { return core::Decimal::formataTela(tela, casas, true); }

// "007" gives "7" and "-5" gives "5"; a text that isn't a whole number gives "0".
QString NumeroSimples(const QString& texto) { return QString::number(qAbs(texto.toLongLong())); }

QString CodigoMunicipioNota(const QString& municipio)
{
    // Walks back from the end while there are digits: "São Paulo - 3550308" gives "3550308". The
    // test against 128 leaves out the digits of other scripts, which isDigit accepts. With no
    // digits at the end the result is empty, and of a longer run only the last ten are kept.
    qsizetype inicio = municipio.size();
    while (inicio > 0 && municipio[inicio - 1].isDigit() && municipio[inicio - 1].unicode() < 128)
        --inicio;
    return municipio.mid(inicio).right(10);
}

// "2" and "5" give "2|5|", and an empty value still leaves its "|", so the places of the others
// don't shift. montaCabecalho counts on exactly one separator for each volume when it works out
// the room left.
QString ListaVolumes(const QStringList& valores)
{
    QString t;
    for (const QString& v : valores)
        t += v + u'|';
    return t;
}

CidadeLugar SeparaCidadeLugar(const QString& municipio)
{
    // The last separator is the one that counts, so "A - B - C" gives "A - B" and "C"; the 3 below
    // skips the separator itself. Without one, the whole text is the first part and the second is
    // empty.
    const qsizetype i = municipio.lastIndexOf(QStringLiteral(" - "));
    if (i < 0)
        return {municipio.trimmed(), QString()};
    return {municipio.left(i).trimmed(), municipio.mid(i + 3).trimmed()};
}

// The "&" is taken out after the repair, so one that is still in the repaired text goes too.
QString DescricaoItemGravada(const QString& descricao) { return REPARA_ACENTUACAO(descricao).remove(u'&'); }

// The characters are deleted, not replaced by a space: "A|B" becomes "AB".
QString LimpaInfoAdicional(const QString& texto)
{
    QString t = texto;
    for (const char16_t c : {u'^', u'~', u'`', u'\u00B4', u'\\', u'|', u'*', u'\u00A8'})
        t.remove(QChar(c));
    return t;
}

QString MensagemNotaAlterada() { return QStringLiteral("Essa nota foi alterada em outra estação, carregue-a novamente."); }

QString MensagemNotaTransmitida() { return QStringLiteral("Essa nota já foi transmitida, impossivel editar."); }

QString MensagemNumeroOcupado(const QString& serie, const QString& numero, const QString& proximo)
{
    // The three values go in by a single arg call, so a "%" sequence inside one of them is not
    // taken for another place to fill.
    return QStringLiteral("A nota de série %1 e número %2 já foi gravada por outra estação. O próximo número livre, "
                          "%3, foi posto na nota: confira e salve novamente.")
        .arg(serie, numero, proximo);
}

void TravaGravacaoNFe(core::Conexao& cx)
{
    const QString chaveTrava = QStringLiteral("trava-grava-nfe");
    // A release already pending means this transaction holds the lock. Returning here keeps one
    // release for one lock, since GET_LOCK may count repeated calls by the same connection.
    if (cx.pendenteAoFimDaTransacao(chaveTrava))
        return;
    // A courtesy among the workstations of one server (or of one cluster node):
    // the note's key decides, and a save that waited its short while goes on
    // without the lock (a deadlock it then meets runs the save again).
    static const QString nome = QStringLiteral("CONCAT('kv_grava_nfe_', SHA1(DATABASE()))");
    const core::Registros t = cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(nome).arg(EsperaTravaNFeSegundos));
    // GET_LOCK gives 1 when taken, 0 when the wait ran out and NULL on an error. In the last two
    // cases no release is registered, as there is nothing held.
    if (t.eof() || t.campo(0).isNull() || t.campo(0).toLongLong() != 1)
        return;
    cx.executaAoFimDaTransacao(chaveTrava, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(nome));
}

// Returns the outcome and, for a note that was stored, its new stamp. A transmitted, occupied or
// changed note is an ordinary result, while a refused value or a database error leaves as an
// exception. The recipient's code is written as it is given, without being looked up here.
GravacaoNFe GravaNotaNFe(core::Conexao& cx, const RascunhoNFe& r, const QString& codigoDestinatario, int casas,
                         const QString& terminalDaCopia)
{
    Escrita e;
    e.codigoCnpj = CodigoEmitentePorCnpj(r.emitenteCnpj);
    e.codigoNome = CodigoEmitentePorCnpjENome(r.emitenteCnpj, r.emitenteNome);
    e.serie = r.serie.toLongLong();
    e.numero = r.numero.toLongLong();
    e.serieSimples = NumeroSimples(r.serie);
    e.numeroSimples = NumeroSimples(r.numero);
    e.codigoItens = r.serie + r.numero;
    e.codigoCupons = SerieComZeros(e.serie) + NumeroComZeros(e.numero);

    // Everything is built and checked first: a refused value stops the save
    // before anything runs.
    for (int p = 1; p <= 2; ++p) {
        // A place with this cell empty adds no row, but gravaNota still deletes the stored one, so
        // a place the operator took away doesn't stay with the note.
        if (r.enderecos.celula(1, p).isEmpty())
            continue;
        const QString tabela = p == 1 ? QStringLiteral("NOTA_FISCAL_ELETRONICA_RETIRADA")
                                      : QStringLiteral("NOTA_FISCAL_ELETRONICA_ENTREGA");
        const QString prefixo = p == 1 ? QStringLiteral("RETIRADA_") : QStringLiteral("ENTREGA_");
        (p == 1 ? e.retirada : e.entrega) << linhaLugar(e, tabela, prefixo, r.enderecos, p);
    }
    montaReferencias(e, r);
    montaCabecalho(e, cx, r, codigoDestinatario, casas);
    montaItens(e, r);

    // Set anew by each try, so what is returned belongs to the last one and not to a try that was
    // undone.
    GravacaoNFe resultado;
    // A transaction the server ends for a deadlock or a lock wait runs again
    // whole, from the lock on; the statements built above stay as they are.
    // Committed rows only, no gap locks: the saves are one at a time anyway
    // (the lock below), and this terminal's crash copy goes without locking
    // the gap where another terminal writes its own.
    core::EmTransacao(
        cx, [&](core::Transacao& tx) { resultado = gravaNota(cx, r, e, terminalDaCopia, tx); },
        core::Isolamento::LeituraConfirmada);
    return resultado;
}

// Replaces the referenced documents of a note without touching its header or its stamp. The key
// must come in the form the note's save uses, that is, NumeroSimples for series and number and the
// code by CNPJ and name for the issuer, or the earlier rows aren't found. Two empty matrices just
// delete what was stored.
void GravaDocumentosReferenciadosNFe(core::Conexao& cx, const QString& serieSimples, const QString& numeroSimples,
                                     const QString& emitente, const MatrizTexto& referenciadas,
                                     const MatrizTexto& produtor)
{
    Escrita e;
    e.serieSimples = serieSimples;
    e.numeroSimples = numeroSimples;
    e.codigoNome = emitente;
    // A draft made only to carry the two matrices to montaReferencias, which reads nothing else
    // from it.
    RascunhoNFe r;
    r.referenciadas.copiaDe(referenciadas);
    r.produtor.copiaDe(produtor);
    montaReferencias(e, r);
    const std::array<TabelaReferencia, 4> referencias = tabelasReferencias(e);
    QList<core::Apagamento> anteriores;
    anterioresReferencias(referencias, {serieSimples, numeroSimples, emitente}, anteriores);
    core::EmTransacao(cx, [&](core::Transacao& tx) {
        // The deletes come before the inserts and in the same transaction, so the new rows don't
        // join the old ones and no reader of committed rows sees the note without its references.
        core::ApagaOndeHouver(cx, anteriores);
        insereReferencias(cx, referencias);
        tx.commit();
    });
}

namespace {

// Each try from a copy of what was built: the stamp goes into the header here.
GravacaoNFe gravaNota(core::Conexao& cx, const RascunhoNFe& r, Escrita e, const QString& terminalDaCopia,
                      core::Transacao& tx)
{
    GravacaoNFe resultado;
    // One note save at a time across workstations, until this transaction
    // ends: two saves never hold the same gaps of the child tables' keys (the
    // deletes of absent rows lock them), so they never deadlock on their inserts.
    TravaGravacaoNFe(cx);
    // The row is locked when it exists. An absent row takes no lock (two new
    // notes would hold the same gap and deadlock on their inserts): the key
    // refuses the second insert instead.
    // The stamp as the server writes it, so that a zero date compares as
    // itself (the driver gives Null for it) wherever the note is locked.
    const QString leitura = QStringLiteral("SELECT NFE_STATUS, DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') "
                                           "FROM NOTA_FISCAL_ELETRONICA "
                                           "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?");
    const QVariantList chave {e.serie, e.numero, e.codigoCnpj};
    // Whether the number is free, as the cluster committed it last (a cluster node).
    core::Registros atual = cx.consultaDecisiva(leitura, chave);
    // The second read takes the row's lock and also brings status and stamp afresh, so the tests
    // below use what can no longer change until this transaction ends. If the row went away
    // between the two reads, the note counts as absent.
    if (!atual.eof())
        atual = cx.consulta(leitura + QStringLiteral(" FOR UPDATE"), chave);
    const bool existe = !atual.eof();
    // This test comes first, so a transmitted note is told as such even when the draft is new or
    // its stamp is old. The three early returns leave before any row is written and without a
    // commit.
    if (existe && atual.texto(0) == QLatin1String("S"))
        return {ResultadoGravacaoNFe::Transmitida, {}};
    if (!r.identidade.gravada && existe)
        return {ResultadoGravacaoNFe::NumeroOcupado, {}};
    const QString lido = existe ? CarimboNFe(atual.campo(1)) : QString();
    // A note the draft takes as stored must still exist with the same stamp. One deleted meanwhile
    // is reported like one that was changed, instead of being inserted again.
    if (r.identidade.gravada && (!existe || lido != r.identidade.carimbo))
        return {ResultadoGravacaoNFe::Alterada, {}};

    // The emission stamp is the row's version: a new one always differs from the old.
    QDateTime carimbo = platform::agora();
    // The fraction is cut because the stored stamp has whole seconds. With 14:07:09 stored and
    // 14:07:09.600 on the clock, the uncut time would pass as later and yet be written as 14:07:09
    // again; once cut, it is equal and moves on to 14:07:10.
    carimbo.setTime(QTime(carimbo.time().hour(), carimbo.time().minute(), carimbo.time().second()));
    // For a new note, or a stored stamp that is a zero date, the text doesn't parse, and the
    // clock's time stands as it is.
    const QDateTime anterior = QDateTime::fromString(lido, FORMATO_CARIMBO);
    if (anterior.isValid() && carimbo <= anterior)
        carimbo = anterior.addSecs(1);
    resultado.carimbo = carimbo.toString(FORMATO_CARIMBO);
    // e is this try's own copy, so a transaction run again doesn't add the column twice.
    e.cabecalho.adicionaCampoValor(QStringLiteral("NFE_DTEMISS"), carimbo.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));

    // Header first: inserted for a new note, updated in place for the stored
    // one. Of two workstations saving one new number at once, the second waits
    // here, before it has touched any other row, and the key refuses it.
    if (!existe) {
        const core::Instrucao i = e.cabecalho.montaInsert(QStringLiteral("NOTA_FISCAL_ELETRONICA"));
        try {
            core::ErroEsperado duplicada(cx, QStringLiteral("1062"));
            cx.executa(i.sql, i.valores);
        } catch (const core::ErroBanco& erro) {
            // 1062 is the server's code for a duplicate key, here another workstation's insert of
            // the same note. Any other error goes on, so that a deadlock still reaches
            // EmTransacao, which runs the transaction again.
            if (erro.numero() != QLatin1String("1062"))
                throw;
            return {ResultadoGravacaoNFe::NumeroOcupado, {}};
        }
    } else {
        // The stamp needn't be in the condition: it was compared above with the row already locked
        // by FOR UPDATE.
        const core::Instrucao u = e.cabecalho.montaUpdate(
            QStringLiteral("NOTA_FISCAL_ELETRONICA"),
            QStringLiteral("NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
            {e.serie, e.numero, e.codigoCnpj});
        cx.executa(u.sql, u.valores);
    }

    // The note's pickup and delivery places, referenced documents and
    // weapons written before go first (the sets that hold no row cost no
    // trip), then this save's rows.
    const QVariantList lugar {e.serieSimples, e.numeroSimples, e.codigoNome};
    QList<core::Apagamento> anteriores {
        {QStringLiteral("NOTA_FISCAL_ELETRONICA_RETIRADA"),
         QStringLiteral("RETIRADA_SERIE_NFE = ? AND RETIRADA_NUMERO_NFE = ? AND RETIRADA_EMITENTE_NFE = ?"), lugar},
        {QStringLiteral("NOTA_FISCAL_ELETRONICA_ENTREGA"),
         QStringLiteral("ENTREGA_SERIE_NFE = ? AND ENTREGA_NUMERO_NFE = ? AND ENTREGA_EMITENTE_NFE = ?"), lugar}};
    const std::array<TabelaReferencia, 4> referencias = tabelasReferencias(e);
    anterioresReferencias(referencias, lugar, anteriores);
    // ABS on both sides compares the values as numbers without sign, so weapon rows stored as
    // "001" or as -1 are found for series 1 as well.
    anteriores.append({QStringLiteral("NOTA_FISCAL_ELETRONICA_ARMAMENTO"),
                       QStringLiteral("ABS(ARM_SERIE_NFE) = ? AND ABS(ARM_NUMERO_NFE) = ? AND ARM_EMITENTE_NFE = ?"),
                       {qAbs(e.serie), qAbs(e.numero), e.codigoNome}});
    core::ApagaOndeHouver(cx, anteriores);

    // Pickup and delivery places.
    insere(cx, QStringLiteral("NOTA_FISCAL_ELETRONICA_RETIRADA"), comPrefixo(QStringLiteral("RETIRADA_"), COLUNAS_LUGAR),
           e.retirada);
    insere(cx, QStringLiteral("NOTA_FISCAL_ELETRONICA_ENTREGA"), comPrefixo(QStringLiteral("ENTREGA_"), COLUNAS_LUGAR),
           e.entrega);

    // Referenced documents.
    insereReferencias(cx, referencias);

    // Items and weapons.
    cx.executa(QStringLiteral("DELETE FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ?"),
               {e.codigoItens, e.codigoNome});
    // The same start and the same walk through COLUNAS_ITEM that montaItens used for the values;
    // the two must change together.
    QStringList colunasItem {QStringLiteral("ITEMNFE_EMI"), QStringLiteral("ITEMNFE_ITEM"), QStringLiteral("ITEMNFE_COD")};
    for (const ColunaItem& c : COLUNAS_ITEM)
        colunasItem << QString::fromLatin1(c.coluna);
    insere(cx, QStringLiteral("ITEM_NFE"), colunasItem, e.itens);
    insere(cx, QStringLiteral("NOTA_FISCAL_ELETRONICA_ARMAMENTO"),
           {"ARM_SERIE_NFE", "ARM_NUMERO_NFE", "ARM_EMITENTE_NFE", "ARM_ITEM", "ARM_PROD", "ARM_CODIGO_SERIE"}, e.armas);

    // A new note brings its own coupons and instalments: rows left under its
    // code (of a note never saved) give way. A stored note's are written as
    // they are typed; its coupons go in here only when it has none stored.
    const QVariantList cupons {e.codigoCupons, e.codigoCnpj};
    // Follows the order of the values in e.cupons, where the issuer comes last.
    const QStringList colunasCupom {"NFE_CODIGO", "CUP_MODELO", "CUP_NUMECF", "CUP_CODIGO", "NFE_EMI"};
    if (!r.identidade.gravada) {
        core::ApagaOndeHouver(cx, {{QStringLiteral("CUPOM_NFE"), QStringLiteral("NFE_CODIGO = ? AND NFE_EMI = ?"), cupons},
                                   {QStringLiteral("DUPLICATA_NFE"), QStringLiteral("DUP_NFE = ? AND DUP_EMITENTE = ?"),
                                    cupons}});
        insere(cx, QStringLiteral("DUPLICATA_NFE"), {"DUP_NFE", "DUP_NUMERO", "DUP_EMITENTE", "DUP_VENC", "DUP_VALOR"},
               e.duplicatas);
        // none is left under its code
        insere(cx, QStringLiteral("CUPOM_NFE"), colunasCupom, e.cupons);
    } else if (cx.consulta(QStringLiteral("SELECT 1 FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND NFE_EMI = ? LIMIT 1"),
                           cupons)
                   .eof()) {
        // Reached only when the stored note has no coupon rows, so saving it again doesn't double
        // them. Its instalments in the draft are not written on this path.
        insere(cx, QStringLiteral("CUPOM_NFE"), colunasCupom, e.cupons);
    }

    // The issuer's last series.
    if (e.serie != 0)
        cx.executa(QStringLiteral("UPDATE EMPRESAS SET EMP_REG_SERIE_NFE = ? WHERE EMP_CNPJ = ?"),
                   {QString::number(e.serie), r.emitenteCnpj});

    // The note typed is stored: its crash copy goes with the same commit, so
    // an end of the program after it never brings the note back as a new one.
    if (!terminalDaCopia.isEmpty())
        ApagaQuedaNFe(cx, terminalDaCopia);

    // The last step, so header, child rows, the issuer's series and the removal of the crash copy
    // take effect together or not at all.
    tx.commit();
    return resultado;
}

} // namespace

} // namespace nfe::entry

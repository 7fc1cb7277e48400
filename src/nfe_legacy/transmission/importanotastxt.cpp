#include "importanotastxt.h"

#include "restauranotaxml.h"

#include "nfe_legacy/entry/frmnotafisc.h"
#include "nfe_legacy/entry/ladotransmissaonotafisc.h"

#include "nfe/transmission/camposarquivo.h"
#include "nfe/transmission/importanfetexto.h"
#include "products/produtostributacao.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

#include <map>
#include <optional>
#include <vector>

namespace nfe_legacy::transmission {
namespace {

using core::Decimal;
using nfe::transmission::PadraoCnpj;
using nfe::transmission::PadraoCep;
using nfe::transmission::PadraoCpf;
using nfe::transmission::PadraoIe;
using nfe::transmission::PadraoTelefone;
using nfe_legacy::entry::FrmNotaFisc;
using platform::Button;
using platform::Icon;

// A file larger than this is no note (one of 990 items is a small part of it).
constexpr qint64 MaiorArquivoNotaTxt = 64LL * 1024 * 1024;
// The most items one NF-e may carry.
constexpr int MaximoItensNotaTxt = 990;

const QString TAB_NOTA_TXT = QStringLiteral("NOTA_FISCAL_ELETRONICA");
const QString TAB_EMPRESAS_TXT = QStringLiteral("EMPRESAS");
const QString TAB_CLIENTES_TXT = QStringLiteral("CLIENTES");
const QString TAB_TRANSP_TXT = QStringLiteral("TRANSPORTADORA");
const QString TAB_VEICULOS_TXT = QStringLiteral("TRANSPORTADORA_VEICULOS");
const QString TAB_CUPOM_TXT = QStringLiteral("CUPOM_NFE");
const QString TAB_ITEM_TXT = QStringLiteral("ITEM_NFE");
const QString TAB_PRODUTOS_TXT = QStringLiteral("PRODUTOS");
const QString TAB_TRIBUTACAO_TXT = QString::fromLatin1(products::TABELA_PRODUTOS_TRIBUTACAO);

const QString ATENCAO_TXT = QStringLiteral("Atenção");
const QString CONCLUIDO_TXT = QStringLiteral("Processo Concluído !");

// The import ends here: with a message (none when empty), the note lists
// refreshed or not, nothing written.
struct ParadaTxt {
    explicit ParadaTxt(QString m = {}, Icon i = Icon::Critical, QString t = {}, bool atualiza = false)
        : mensagem(std::move(m)), icone(i), titulo(std::move(t)), atualizaListas(atualiza)
    {
    }
    QString mensagem;
    Icon icone;
    QString titulo;
    bool atualizaListas;
};

using ParesTxt = QList<std::pair<QString, QVariant>>;

// The ICMS values of an item's N record.
enum class IcmsTxt {
    modBC, vBC, pRedBC, pICMS, vICMS, modBCST, pMVAST, pRedBCST, vBCST, pICMSST, vICMSST, vBCSTRet, vICMSSTRet,
    pCredSN, vCredICMSSN, motDesICMS
};

struct ColunasIcmsTxt {
    IcmsTxt valor;
    const char* item;   // ITEM_NFE column
    const char* produto;   // PRODUTOS_TRIBUTACAO column, empty: none
    bool numero;
};
constexpr ColunasIcmsTxt COLUNAS_ICMS_TXT[] = {
    {IcmsTxt::modBC, "ITEMNFE_MODALIDADE_ICMS", "PROD_MODALIDADE_ICMS", false},
    {IcmsTxt::vBC, "ITEMNFE_BC_ICMS", "PROD_BC_ICMS", true},
    {IcmsTxt::pRedBC, "ITEMNFE_REDUCAO_BC_ICMS", "PROD_REDUCAO_BC_ICMS", true},
    {IcmsTxt::pICMS, "ITEMNFE_ALIQUOTA_ICMS", "PROD_ALIQUOTA_ICMS", true},
    {IcmsTxt::vICMS, "ITEMNFE_VALOR_ICMS", "PROD_VALOR_ICMS", true},
    {IcmsTxt::modBCST, "ITEMNFE_MODALIDADE_ICMS_ST", "PROD_MODALIDADE_ICMS_ST", false},
    {IcmsTxt::pMVAST, "ITEMNFE_MARGEM_VALOR_ADIC", "PROD_MARGEM_VALOR_ADIC", true},
    {IcmsTxt::pRedBCST, "ITEMNFE_REDUCAO_BC_ICMS_ST", "PROD_REDUCAO_BC_ICMS_ST", true},
    {IcmsTxt::vBCST, "ITEMNFE_BC_ICMS_ST", "PROD_BC_ICMS_ST", true},
    {IcmsTxt::pICMSST, "ITEMNFE_ALIQUOTA_ICMS_ST", "PROD_ALIQUOTA_ICMS_ST", true},
    {IcmsTxt::vICMSST, "ITEMNFE_VALOR_ICMS_ST", "PROD_VALOR_ICMS_ST", true},
    {IcmsTxt::vBCSTRet, "ITEMNFE_BC_ICMS_ST_RETIDO", "PROD_BC_ICMS_ST_RETIDO", true},
    {IcmsTxt::vICMSSTRet, "ITEMNFE_ICMS_ST_RETIDO", "PROD_ICMS_ST_RETIDO", true},
    {IcmsTxt::pCredSN, "ITEMNFE_ALIQUOTA_APLICAVEL", "PROD_ALIQUOTA_APLICAVEL", true},
    {IcmsTxt::vCredICMSSN, "ITEMNFE_CREDITO_ICMS", "PROD_CREDITO_ICMS", true},
    {IcmsTxt::motDesICMS, "ITEMNFE_MOTIVO", "", false},
};

const ColunasIcmsTxt& colunasIcmsTxt(IcmsTxt v)
{
    for (const ColunasIcmsTxt& c : COLUNAS_ICMS_TXT)
        if (c.valor == v)
            return c;
    return COLUNAS_ICMS_TXT[0];
}

// The ICMS records, the fields each reads after the CST (field 3) and the
// field that ends the item.
struct CampoIcmsTxt {
    int campo;
    IcmsTxt valor;
};
struct RegistroIcmsTxt {
    const char* tag;
    int ultimo;
    std::vector<CampoIcmsTxt> campos;
};

const std::vector<RegistroIcmsTxt>& registrosIcmsTxt()
{
    using I = IcmsTxt;
    static const std::vector<CampoIcmsTxt> st9 = {{4, I::modBCST}, {5, I::pMVAST}, {6, I::pRedBCST},
                                                  {7, I::vBCST},   {8, I::pICMSST}, {9, I::vICMSST}};
    static const std::vector<RegistroIcmsTxt> r = {
        {"N02|", 7, {{4, I::modBC}, {5, I::vBC}, {6, I::pICMS}, {7, I::vICMS}}},
        {"N03|", 13, {{4, I::modBC}, {5, I::vBC}, {6, I::pICMS}, {7, I::vICMS}, {8, I::modBCST}, {9, I::pMVAST},
                      {10, I::pRedBCST}, {11, I::vBCST}, {12, I::pICMSST}, {13, I::vICMSST}}},
        {"N04|", 8, {{4, I::modBC}, {5, I::pRedBC}, {6, I::vBC}, {7, I::pICMS}, {8, I::vICMS}}},
        {"N05|", 9, st9},
        {"N06|", 5, {{4, I::vICMS}, {5, I::motDesICMS}}},
        {"N08|", 5, {{4, I::vBCSTRet}, {5, I::vICMSSTRet}}},
        {"N09|", 14, {{4, I::modBC}, {5, I::pRedBC}, {6, I::vBC}, {7, I::pICMS}, {8, I::vICMS}, {9, I::modBCST},
                      {10, I::pMVAST}, {11, I::pRedBCST}, {12, I::vBCST}, {13, I::pICMSST}, {14, I::vICMSST}}},
        {"N10|", 14, {{4, I::modBC}, {5, I::vBC}, {6, I::pRedBC}, {7, I::pICMS}, {8, I::vICMS}, {9, I::modBCST},
                      {10, I::pMVAST}, {11, I::pRedBCST}, {12, I::vBCST}, {13, I::pICMSST}, {14, I::vICMSST}}},
        {"N10c|", 5, {{4, I::pCredSN}, {5, I::vCredICMSSN}}},
        {"N10d|", 3, {}},
        {"N10e|", 11, {{4, I::modBCST}, {5, I::pMVAST}, {6, I::pRedBCST}, {7, I::vBCST}, {8, I::pICMSST},
                       {9, I::vICMSST}, {10, I::pCredSN}, {11, I::vCredICMSSN}}},
        {"N10f|", 9, st9},
        {"N10g|", 6, {{5, I::vBCSTRet}, {6, I::vICMSSTRet}}},
        {"N10h|", 16, {{4, I::modBC}, {5, I::vBC}, {6, I::pRedBC}, {7, I::pICMS}, {8, I::vICMS}, {9, I::modBCST},
                       {10, I::pMVAST}, {11, I::pRedBCST}, {12, I::vBCST}, {13, I::pICMSST}, {14, I::vICMSST},
                       {15, I::pCredSN}, {16, I::vCredICMSSN}}},
    };
    return r;
}

// The ICMS groups of the layout this import does not read.
constexpr const char* ICMS_SEM_LEITURA_TXT[] = {"N07|", "N10a|", "N10b|"};

QString textoDaTabelaTxt(const QString& codigo, std::initializer_list<std::pair<const char*, const char16_t*>> tabela)
{
    for (const auto& [c, t] : tabela)
        if (codigo == QLatin1String(c))
            return QString::fromUtf16(t);
    return codigo;
}

QString textoCstTxt(const QString& codigo)
{
    return textoDaTabelaTxt(
        codigo,
        {{"00", u"00 - Tributada integralmente"},
         {"10", u"10 - Tributada com cobrança do ICMS por ST"},
         {"20", u"20 - Com redução da base de cálculo"},
         {"30", u"30 - Isenta ou não tributada e com cobrança do ICMS por ST"},
         {"40", u"40 - Isenta"},
         {"41", u"41 - Não tributada"},
         {"50", u"50 - Suspensão"},
         {"51", u"51 - Diferimento"},
         {"60", u"60 - Cobrado anteriormente por ST"},
         {"70", u"70 - Com redução da base de caálculo e cobrança do ICMS por ST"},
         {"90", u"90 - Outras"},
         {"101", u"101 - Tributada com permissão de crédito"},
         {"102", u"102 - Tributada sem permissão de crédito"},
         {"103", u"103 - Isenção do ICMS para faixa de receita bruta"},
         {"201", u"201 - Tributada com permissão de crédito e com cobrança do ICMS po ST"},
         {"202", u"202 - Tributada sem permissão de crédito e com cobrança do ICMS po ST"},
         {"203", u"203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST"},
         {"300", u"300 - Imune"},
         {"400", u"400 - Não tributada"},
         {"500", u"500 - ICMS cobrado anteriormente por ST ou por antecipação"},
         {"900", u"900 - Outros"}});
}

QString textoModBcTxt(const QString& codigo)
{
    return textoDaTabelaTxt(codigo, {{"0", u"Margem Valor Agregado"},
                                     {"1", u"Pauta (valor)"},
                                     {"2", u"Preço Tabelado Máx. (valor)"},
                                     {"3", u"Valor da Operação"}});
}

QString textoModBcStTxt(const QString& codigo)
{
    return textoDaTabelaTxt(codigo, {{"0", u"Preço Tabelado ou Máximo Sugerido"},
                                     {"1", u"Lista Negativa(valor)"},
                                     {"2", u"Lista Positiva(valor)"},
                                     {"3", u"Lista Neutra(valor)"},
                                     {"4", u"Margem Valor Agregado (%)"},
                                     {"5", u"Pauta (valor)"}});
}

QString textoMotivoTxt(const QString& codigo)
{
    return textoDaTabelaTxt(codigo, {{"1", u"1 - Táxi"},
                                     {"2", u"2 - Deficiente Físico"},
                                     {"3", u"3 - Produtor Agropecuário"},
                                     {"4", u"4 - Frotista/Locadora"},
                                     {"5", u"5 - Diplomatico/Consular"},
                                     {"6", u"6 - Utilit. e Motoc. da Amazônia Ocid. e Áreal de Livre Comércio"},
                                     {"7", u"7 - SUFRAMA"},
                                     {"9", u"9 - Outros"}});
}

QString zerosTxt(const QString& valor, int largura) { return valor.rightJustified(largura, u'0'); }

QString codigoDaNotaTxt(const QString& serie, const QString& numero)
{
    return zerosTxt(serie, 3) + zerosTxt(numero, 9);
}

QString soDigitosTxt(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            d += c;
    return d;
}

// The own-state and other-state CFOPs of an item's CFOP; both empty when its
// first digit is none of 1, 2, 5 and 6.
std::pair<QString, QString> parCfopTxt(const QString& cfop)
{
    if (cfop.isEmpty())
        return {};
    const QString resto = cfop.right(3);
    switch (cfop.at(0).unicode()) {
    case u'1': return {cfop, QStringLiteral("2") + resto};
    case u'5': return {cfop, QStringLiteral("6") + resto};
    case u'2': return {QStringLiteral("1") + resto, cfop};
    case u'6': return {QStringLiteral("5") + resto, cfop};
    default: return {};
    }
}

QString regimeDoCrtTxt(const QString& crt)
{
    if (crt == u"3")
        return QStringLiteral("Tributação normal");
    if (crt == u"1")
        return QStringLiteral("Simples Nacional");
    return crt;
}

struct IcmsDoItemTxt {
    QString cst;
    std::map<IcmsTxt, QVariant> valores;   // only those the record reads
};

struct ItemTxt {
    QString numero;
    QString produto, ean, descricao, nome, ncm, cfop, unidade;
    std::optional<Decimal> quantidade, unitario;
    IcmsDoItemTxt icms;
    bool icmsLido = false;
    QString regime;   // the emitter's CRT when the item ended
    int linhaI = 0;
};

struct CupomTxt {
    QString modelo, ecf, codigo;
};

struct CadastroTxt {
    bool lido = false;       // its closing field was read
    QString codigo;          // found; empty: to register
    ParesTxt pares;          // the values of a new row
};

void poeParTxt(ParesTxt& pares, const QString& coluna, const QVariant& valor)
{
    for (auto& p : pares)
        if (p.first == coluna) {
            p.second = valor;
            return;
        }
    pares.append({coluna, valor});
}

void insereParesTxt(core::Conexao& cx, const QString& tabela, const ParesTxt& pares)
{
    QStringList colunas;
    QVariantList valores;
    for (const auto& [c, v] : pares) {
        colunas << c;
        valores << v;
    }
    cx.executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(tabela, colunas.join(QStringLiteral(", ")),
                        QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
               valores);
}

QString marcasTxt(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QStringLiteral(", ")); }

// The highest code plus one, from the current rows under the register's lock.
core::EscolheCodigo maisUmTxt(const QString& sql)
{
    return [sql](core::Conexao& cx, bool leituraAtual) {
        const core::Registros r = cx.consulta(sql + (leituraAtual ? QStringLiteral(" FOR UPDATE") : QString()));
        return QString::number((r.eof() ? 0 : r.campo(0).toLongLong()) + 1);
    };
}

class LeituraNotaTxt {
public:
    LeituraNotaTxt(QWidget* parent, core::Conexao& cx, bool propria, QLineEdit* cupomPesquisa)
        : m_parent(parent), m_cx(cx), m_propria(propria), m_cupomPesquisa(cupomPesquisa)
    {
    }

    void linha(int numero, const QString& texto);
    bool completa() const { return m_zLido; }
    void confereFim() const;
    void grava();

private:
    [[noreturn]] void recusa(int campo, const QString& motivo) const;
    [[noreturn]] void recusaNota(const QString& motivo) const;
    QString valor(const QString& tabela, const QString& coluna, const QString& texto, int campo) const;
    QString padrao(const QString& tabela, const QString& coluna, const QString& texto, const QString& formato,
                   int campo) const;
    Decimal numero(const QString& texto, int campo) const;
    QString inteiro(const QString& texto, int campo, int digitos) const;
    void cabecalho(const QString& coluna, const QVariant& valor, int campo);
    QString codigoProvisorio() const { return codigoDaNotaTxt(m_serie, m_numero); }
    bool notaNoBanco();

    void registroB(const QStringList& f);
    void registroCupom(const QStringList& f);
    void registroC(const QStringList& f);
    void registroC05(const QStringList& f);
    void registroE(const QStringList& f);
    void registroDocumentoE(const QStringList& f, bool cnpj);
    void registroE05(const QStringList& f);
    void registroI(const QStringList& f);
    void registroIcms(const RegistroIcmsTxt& r, const QStringList& f);
    void fimDoItem();
    void registroW02(const QStringList& f);
    void registroX(const QStringList& f);
    void registroX03(const QStringList& f);
    void registroDocumentoX(const QStringList& f, bool cnpj);
    void registroX18(const QStringList& f);
    void registroX26(const QStringList& f);
    void registroZ(const QStringList& f);

    void gravaResto(const QString& emitente, const QString& numero);
    void gravaProdutos(const QString& emitente);

    QWidget* m_parent;
    core::Conexao& m_cx;
    bool m_propria;
    QLineEdit* m_cupomPesquisa;
    int m_linha = 0;
    QString m_hoje = platform::hoje().toString(QStringLiteral("yyyy-MM-dd"));

    bool m_bLido = false;
    QString m_serie, m_numero, m_crt, m_cnpjEmitente, m_ruaEmitente, m_documento, m_ruaCliente;
    ParesTxt m_cabecalho;
    QSet<QString> m_colunasLidas;
    std::vector<CupomTxt> m_cupons;
    CadastroTxt m_emitente, m_cliente, m_transportadora;
    QString m_docTransportadora;
    struct {
        bool lido = false;
        QString placa, uf, rntc;
    } m_veiculo;
    bool m_totalLido = false;
    bool m_zLido = false;
    std::optional<bool> m_notaNoBanco;

    ItemTxt m_item;
    std::vector<ItemTxt> m_itens;
    QSet<QString> m_itensLidos;
    std::optional<QSet<QString>> m_itensNoBanco;
};

[[noreturn]] void LeituraNotaTxt::recusa(int campo, const QString& motivo) const
{
    throw ParadaTxt {QStringLiteral("Nota não importada: linha %1, campo %2: %3. Nada foi gravado.")
                         .arg(m_linha)
                         .arg(campo)
                         .arg(motivo)};
}

[[noreturn]] void LeituraNotaTxt::recusaNota(const QString& motivo) const
{
    throw ParadaTxt {QStringLiteral("Nota não importada: %1. Nada foi gravado.").arg(motivo)};
}

QString LeituraNotaTxt::valor(const QString& tabela, const QString& coluna, const QString& texto, int campo) const
{
    try {
        return nfe::transmission::ValorParaColuna(tabela, coluna, texto);
    } catch (const nfe::transmission::CampoRecusado& r) {
        recusa(campo, r.motivo);
    }
}

QString LeituraNotaTxt::padrao(const QString& tabela, const QString& coluna, const QString& texto,
                               const QString& formato, int campo) const
{
    try {
        return nfe::transmission::PadraoParaColuna(tabela, coluna, texto, formato);
    } catch (const nfe::transmission::CampoRecusado& r) {
        recusa(campo, r.motivo);
    }
}

// A number of the file (decimal point); an empty field is 0.
Decimal LeituraNotaTxt::numero(const QString& texto, int campo) const
{
    if (texto.trimmed().isEmpty())
        return Decimal();
    const std::optional<Decimal> d = Decimal::leSql(texto.trimmed());
    if (!d || texto.trimmed().size() > 30)
        recusa(campo, QStringLiteral("\"%1\" não é um número").arg(texto.left(40)));
    return *d;
}

QString LeituraNotaTxt::inteiro(const QString& texto, int campo, int digitos) const
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > digitos || soDigitosTxt(t) != t)
        recusa(campo, QStringLiteral("\"%1\" não é um número inteiro de até %2 dígitos").arg(texto.left(40)).arg(digitos));
    return QString::number(t.toLongLong());
}

// A column of the note's header; one the file gives twice refuses it, as the
// header's one statement would.
void LeituraNotaTxt::cabecalho(const QString& coluna, const QVariant& v, int campo)
{
    if (m_colunasLidas.contains(coluna.toUpper()))
        recusa(campo, QStringLiteral("o valor de %1 da nota já foi dado noutra linha").arg(coluna));
    m_colunasLidas.insert(coluna.toUpper());
    m_cabecalho.append({coluna, v});
}

bool LeituraNotaTxt::notaNoBanco()
{
    if (m_emitente.codigo.isEmpty() || m_serie.isEmpty() || m_numero.isEmpty())
        return false;
    if (!m_notaNoBanco)
        m_notaNoBanco = m_cx
                            .consulta(QStringLiteral("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                                                     "AND NFE_SERIE = ? AND NFE_NUMERO = ?"),
                                      {m_emitente.codigo, m_serie, m_numero})
                            .campo(0)
                            .toLongLong()
            > 0;
    return *m_notaNoBanco;
}

void LeituraNotaTxt::linha(int numeroLinha, const QString& texto)
{
    m_linha = numeroLinha;
    const auto tag = [&](const char* t) { return texto.startsWith(QLatin1String(t)); };
    if (!(tag("B|") || tag("B20j") || tag("C|") || tag("C02") || tag("C05") || tag("E|") || tag("E02") || tag("E03")
          || tag("E05") || tag("H|") || tag("I|") || tag("N") || tag("W02|") || tag("X|") || tag("X03|") || tag("X04|")
          || tag("X05|") || tag("X18|") || tag("X26|") || tag("Z|")))
        return;   // a record the import passes over
    QStringList f = texto.split(u'|');
    f.removeLast();   // the text after the last "|" forms no field

    if (tag("B|"))
        registroB(f);
    else if (tag("B20j"))
        registroCupom(f);
    else if (tag("C|"))
        registroC(f);
    else if (tag("C02")) {
        if (f.size() >= 2) {
            m_cnpjEmitente = padrao(TAB_EMPRESAS_TXT, QStringLiteral("EMP_CNPJ"), f.at(1), PadraoCnpj, 2);
            poeParTxt(m_emitente.pares, QStringLiteral("EMP_CNPJ"), m_cnpjEmitente);
        }
    } else if (tag("C05"))
        registroC05(f);
    else if (tag("E|"))
        registroE(f);
    else if (tag("E02"))
        registroDocumentoE(f, true);
    else if (tag("E03"))
        registroDocumentoE(f, false);
    else if (tag("E05"))
        registroE05(f);
    else if (tag("H|")) {
        if (f.size() >= 2) {
            m_item = ItemTxt {};
            m_item.numero = valor(TAB_ITEM_TXT, QStringLiteral("ITEMNFE_ITEM"), f.at(1), 2);
        }
    } else if (tag("I|"))
        registroI(f);
    else if (tag("W02|"))
        registroW02(f);
    else if (tag("X|"))
        registroX(f);
    else if (tag("X03|"))
        registroX03(f);
    else if (tag("X04|"))
        registroDocumentoX(f, true);
    else if (tag("X05|"))
        registroDocumentoX(f, false);
    else if (tag("X18|"))
        registroX18(f);
    else if (tag("X26|"))
        registroX26(f);
    else if (tag("Z|"))
        registroZ(f);
    else {
        for (const RegistroIcmsTxt& r : registrosIcmsTxt())
            if (tag(r.tag)) {
                registroIcms(r, f);
                return;
            }
        for (const char* semLeitura : ICMS_SEM_LEITURA_TXT)
            if (tag(semLeitura))
                recusaNota(QStringLiteral("o item %1 tem o grupo de ICMS %2 (linha %3), que esta importação não lê")
                               .arg(m_item.numero.isEmpty() ? QStringLiteral("sem número") : m_item.numero,
                                    QString::fromLatin1(semLeitura).chopped(1))
                               .arg(m_linha));
    }
}

void LeituraNotaTxt::registroB(const QStringList& f)
{
    if (m_bLido)
        recusaNota(QStringLiteral("o arquivo tem mais de uma nota (outro registro B na linha %1); importe uma nota "
                                  "por arquivo")
                       .arg(m_linha));
    m_bLido = true;
    const auto tem = [&](int n) { return n <= f.size(); };
    if (tem(4)) {
        QString natureza = f.at(3);
        natureza.replace(QStringLiteral("VENDA CUPOM"), QStringLiteral("Lançamento efetuado em complemento ao ECF"));
        cabecalho(QStringLiteral("NFE_NATUOPER"), valor(TAB_NOTA_TXT, QStringLiteral("NFE_NATUOPER"), natureza, 4), 4);
    }
    if (tem(5)) {
        const QString pag = f.at(4);
        const QString forma = pag == u"0"   ? QStringLiteral("0-À Vista")
                              : pag == u"1" ? QStringLiteral("1-À Prazo")
                              : pag == u"2" ? QStringLiteral("2-Outro")
                                            : QString();
        if (!forma.isEmpty())
            cabecalho(QStringLiteral("NFE_FORMAPAG"), forma, 5);
    }
    if (tem(7)) {
        m_serie = inteiro(f.at(6), 7, 3);
        cabecalho(QStringLiteral("NFE_SERIE"), m_serie, 7);
    }
    if (tem(8)) {
        if (m_propria) {
            // The next free number of the whole table; taken again when the note is written.
            const core::Registros r =
                m_cx.consulta(QStringLiteral("SELECT COALESCE(MAX(NFE_NUMERO), 0) + 1 FROM NOTA_FISCAL_ELETRONICA"));
            m_numero = QString::number(r.eof() ? 1 : r.campo(0).toLongLong());
        } else {
            m_numero = inteiro(f.at(7), 8, 9);
        }
    }
    const auto data = [&](int campo, const char* coluna) {
        const QString t = f.at(campo - 1).trimmed();
        if (t.isEmpty())
            return;
        if (!QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid())
            recusa(campo, QStringLiteral("\"%1\" não é uma data (aaaa-mm-dd)").arg(t.left(40)));
        cabecalho(QString::fromLatin1(coluna), t, campo);
    };
    if (tem(9))
        data(9, "NFE_DTEMISS");
    if (tem(10))
        data(10, "NFE_DTSAIDAENTRADA");
    if (tem(11)) {
        const QString t = f.at(10).trimmed();
        if (!t.isEmpty()) {
            if (!QTime::fromString(t, QStringLiteral("HH:mm:ss")).isValid())
                recusa(11, QStringLiteral("\"%1\" não é uma hora (hh:mm:ss)").arg(t.left(40)));
            cabecalho(QStringLiteral("NFE_HORASAIDAENTRADA"), t, 11);
        }
    }
    if (tem(12)) {
        const std::optional<Decimal> tipo = Decimal::leSql(f.at(11).trimmed());
        if (!tipo)
            recusa(12, QStringLiteral("o tipo da nota (tpNF) \"%1\" não é um número").arg(f.at(11).left(40)));
        cabecalho(QStringLiteral("NFE_TIPODOC"), tipo->ehZero() ? QStringLiteral("0-Entrada") : QStringLiteral("1-Saida"),
                  12);
    }
}

void LeituraNotaTxt::registroCupom(const QStringList& f)
{
    if (f.size() < 4)
        return;   // the row is complete when its coupon number closes
    CupomTxt c;
    c.modelo = valor(TAB_CUPOM_TXT, QStringLiteral("CUP_MODELO"), f.at(1), 2);
    c.ecf = valor(TAB_CUPOM_TXT, QStringLiteral("CUP_NUMECF"), zerosTxt(core::semAspas(f.at(2)), 3), 3);
    c.codigo = valor(TAB_CUPOM_TXT, QStringLiteral("CUP_CODIGO"), f.at(3), 4);
    const auto mesmaLinha = [&] {
        for (const CupomTxt& o : m_cupons)
            if (o.codigo == c.codigo && o.ecf == c.ecf)
                return true;
        return false;
    };
    if (m_propria) {
        bool conhecido = false;
        for (const CupomTxt& o : m_cupons)
            conhecido = conhecido || o.codigo == c.codigo;
        conhecido = conhecido
            || !m_cx.consulta(QStringLiteral("SELECT 1 FROM CUPOM_NFE WHERE CUP_CODIGO = ? LIMIT 1"), {c.codigo}).eof();
        if (conhecido) {
            if (m_cupomPesquisa)
                m_cupomPesquisa->setText(c.codigo);
            platform::Message m;
            m.title = QStringLiteral("ATENÇÃO");
            m.text = QStringLiteral("CUPOM JA LANÇADO, DESEJA CONTINUAR ?");
            m.icon = Icon::Question;
            m.buttons = {Button::Yes, Button::No};
            m.defaultButton = Button::No;
            if (platform::interaction().show(m_parent, m) != Button::Yes)
                throw ParadaTxt {QString(), Icon::None, QString(), true};
        }
        if (!mesmaLinha())   // the same coupon twice in the note is one row
            m_cupons.push_back(c);
        return;
    }
    bool lancado = mesmaLinha();
    for (const CupomTxt& o : m_cupons)
        lancado = lancado || o.codigo == c.codigo;
    lancado = lancado
        || !m_cx.consulta(QStringLiteral("SELECT 1 FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND CUP_CODIGO = ? LIMIT 1"),
                          {codigoProvisorio(), c.codigo})
                .eof();
    if (lancado) {
        platform::aviso(m_parent, QStringLiteral("CUPOM '") + c.codigo + QStringLiteral("' JÁ LANÇADO!"), Icon::None);
        return;
    }
    m_cupons.push_back(c);
}

void LeituraNotaTxt::registroC(const QStringList& f)
{
    const auto tem = [&](int n) { return n <= f.size(); };
    if (tem(2)) {
        const QString nome = core::CorrigeAcentosUtf8(f.at(1));
        poeParTxt(m_emitente.pares, QStringLiteral("EMP_RSOC"), valor(TAB_EMPRESAS_TXT, QStringLiteral("EMP_RSOC"), nome, 2));
        poeParTxt(m_emitente.pares, QStringLiteral("EMP_NOM"), valor(TAB_EMPRESAS_TXT, QStringLiteral("EMP_NOM"), nome, 2));
    }
    if (tem(4))
        poeParTxt(m_emitente.pares, QStringLiteral("EMP_IE"),
                  padrao(TAB_EMPRESAS_TXT, QStringLiteral("EMP_IE"), zerosTxt(core::semAspas(f.at(3)).right(12), 12),
                         PadraoIe, 4));
    if (tem(8))
        m_crt = valor(TAB_EMPRESAS_TXT, QStringLiteral("EMP_REGIME"), f.at(7), 8);
}

void LeituraNotaTxt::registroC05(const QStringList& f)
{
    const auto tem = [&](int n) { return n <= f.size(); };
    const QString E = TAB_EMPRESAS_TXT;
    if (tem(2))
        m_ruaEmitente = core::semAspas(core::CorrigeAcentosUtf8(f.at(1)));
    if (tem(3))
        poeParTxt(m_emitente.pares, QStringLiteral("EMP_END"),
                  valor(E, QStringLiteral("EMP_END"), m_ruaEmitente + QStringLiteral(", ") + f.at(2), 3));
    if (tem(5))
        poeParTxt(m_emitente.pares, QStringLiteral("EMP_BAI"),
                  valor(E, QStringLiteral("EMP_BAI"), core::CorrigeAcentosUtf8(f.at(4)), 5));
    if (tem(6))
        cabecalho(QStringLiteral("NFE_MUNICIPIO"),
                  valor(TAB_NOTA_TXT, QStringLiteral("NFE_MUNICIPIO"), core::CorrigeAcentosUtf8(f.at(5)), 6), 6);
    if (tem(7))
        poeParTxt(m_emitente.pares, QStringLiteral("EMP_CID"),
                  valor(E, QStringLiteral("EMP_CID"), core::CorrigeAcentosUtf8(f.at(6)), 7));
    if (tem(8)) {
        poeParTxt(m_emitente.pares, QStringLiteral("EMP_UF"), valor(E, QStringLiteral("EMP_UF"), f.at(7), 8));
        cabecalho(QStringLiteral("NFE_UF"), valor(TAB_NOTA_TXT, QStringLiteral("NFE_UF"), f.at(7), 8), 8);
    }
    if (tem(9))
        poeParTxt(m_emitente.pares, QStringLiteral("EMP_CEP"), padrao(E, QStringLiteral("EMP_CEP"), f.at(8), PadraoCep, 9));
    if (!tem(12))
        return;
    poeParTxt(m_emitente.pares, QStringLiteral("EMP_TEL1"),
              padrao(E, QStringLiteral("EMP_TEL1"), f.at(11), PadraoTelefone, 12));
    if (m_emitente.lido)
        recusa(12, QStringLiteral("o emitente da nota já foi dado noutra linha"));
    m_emitente.lido = true;
    const core::Registros r = m_cx.consulta(
        QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? ORDER BY EMP_COD LIMIT 1"), {m_cnpjEmitente});
    m_emitente.codigo = r.eof() ? QString() : core::NuloParaVazio(r.campo(0));
    if (notaNoBanco())
        throw ParadaTxt {QStringLiteral("Nota ja importada, verifique"), Icon::Critical, ATENCAO_TXT, true};
}

void LeituraNotaTxt::registroE(const QStringList& f)
{
    const auto tem = [&](int n) { return n <= f.size(); };
    const QString C = TAB_CLIENTES_TXT;
    if (tem(2)) {
        m_cliente.pares.clear();
        const QString nome = core::CorrigeAcentosUtf8(f.at(1));
        poeParTxt(m_cliente.pares, QStringLiteral("CLIRAZ"), valor(C, QStringLiteral("CLIRAZ"), nome, 2));
        poeParTxt(m_cliente.pares, QStringLiteral("CLINOM"), valor(C, QStringLiteral("CLINOM"), nome, 2));
    }
    if (tem(3))
        poeParTxt(m_cliente.pares, QStringLiteral("CLIIE"), padrao(C, QStringLiteral("CLIIE"), f.at(2), PadraoIe, 3));
    if (tem(5))
        poeParTxt(m_cliente.pares, QStringLiteral("CLIEMAIL"),
                  valor(C, QStringLiteral("CLIEMAIL"), core::CorrigeAcentosUtf8(f.at(4)), 5));
}

void LeituraNotaTxt::registroDocumentoE(const QStringList& f, bool cnpj)
{
    if (f.size() < 2)
        return;
    const QString coluna = cnpj ? QStringLiteral("CLICNPJ") : QStringLiteral("CLICPF");
    poeParTxt(m_cliente.pares, coluna,
              padrao(TAB_CLIENTES_TXT, coluna, f.at(1), cnpj ? PadraoCnpj : PadraoCpf, 2));
    cabecalho(QStringLiteral("NFE_DESTTIPODOC"), cnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), 2);
    cabecalho(QStringLiteral("NFE_DESTTIPO"), QStringLiteral("C"), 2);
    m_documento = core::semAspas(f.at(1));
}

void LeituraNotaTxt::registroE05(const QStringList& f)
{
    const auto tem = [&](int n) { return n <= f.size(); };
    const QString C = TAB_CLIENTES_TXT;
    if (tem(2))
        m_ruaCliente = core::semAspas(core::CorrigeAcentosUtf8(f.at(1)));
    if (tem(3))
        poeParTxt(m_cliente.pares, QStringLiteral("CLIEND"),
                  valor(C, QStringLiteral("CLIEND"), m_ruaCliente + QStringLiteral(" , ") + f.at(2), 3));
    if (tem(5))
        poeParTxt(m_cliente.pares, QStringLiteral("CLIBAI"), valor(C, QStringLiteral("CLIBAI"), core::CorrigeAcentosUtf8(f.at(4)), 5));
    if (tem(7))
        poeParTxt(m_cliente.pares, QStringLiteral("CLICID"), valor(C, QStringLiteral("CLICID"), core::CorrigeAcentosUtf8(f.at(6)), 7));
    if (tem(8))
        poeParTxt(m_cliente.pares, QStringLiteral("CLIUF"), valor(C, QStringLiteral("CLIUF"), f.at(7), 8));
    if (tem(9))
        poeParTxt(m_cliente.pares, QStringLiteral("CLICEP"), padrao(C, QStringLiteral("CLICEP"), f.at(8), PadraoCep, 9));
    if (!tem(12))
        return;
    poeParTxt(m_cliente.pares, QStringLiteral("CLITEL"), padrao(C, QStringLiteral("CLITEL"), f.at(11), PadraoTelefone, 12));
    poeParTxt(m_cliente.pares, QStringLiteral("CLIDTCAD"), m_hoje);
    if (m_cliente.lido)
        recusa(12, QStringLiteral("o destinatário da nota já foi dado noutra linha"));
    m_cliente.lido = true;
    const bool cnpj = m_documento.size() == 14;
    QString documento;
    try {
        documento = nfe::transmission::NoPadrao(m_documento, cnpj ? PadraoCnpj : PadraoCpf);
    } catch (const nfe::transmission::CampoRecusado& r) {
        recusa(2, r.motivo);
    }
    const core::Registros r = m_cx.consulta(
        cnpj ? QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICNPJ = ? ORDER BY CLICOD LIMIT 1")
             : QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICPF = ? ORDER BY CLICOD LIMIT 1"),
        {documento});
    if (!r.eof()) {
        m_cliente.codigo = core::NuloParaVazio(r.campo(0));
        m_cliente.pares.clear();
    }
}

void LeituraNotaTxt::registroI(const QStringList& f)
{
    const auto tem = [&](int n) { return n <= f.size(); };
    if (!tem(2))
        return;
    const QString numeroItem = m_item.numero;
    m_item = ItemTxt {};
    m_item.numero = numeroItem;
    m_item.linhaI = m_linha;
    const QString P = TAB_PRODUTOS_TXT, I = TAB_ITEM_TXT;
    m_item.produto = valor(I, QStringLiteral("ITEMNFE_PRODCOD"), valor(P, QStringLiteral("PROD_CODIGO"), f.at(1), 2), 2);
    if (tem(3))
        m_item.ean = valor(P, QStringLiteral("PROD_EAN"), f.at(2), 3);
    if (tem(4)) {
        m_item.descricao = valor(I, QStringLiteral("ITEMNFE_DESCRICAO"), f.at(3), 4);
        QString nome = f.at(3);
        nome.remove(u'º');
        m_item.nome = valor(P, QStringLiteral("PROD_NOME"), nome, 4);
    }
    if (tem(5))
        m_item.ncm = valor(I, QStringLiteral("ITEMNFE_NCM"), valor(P, QStringLiteral("PROD_NCM"), f.at(4), 5), 5);
    if (tem(7))
        m_item.cfop = valor(I, QStringLiteral("ITEMNFE_CFOP"), valor(P, QStringLiteral("PROD_CFOP"), f.at(6), 7), 7);
    if (tem(9)) {
        if (f.at(8).trimmed().isEmpty())
            recusa(9, QStringLiteral("o item não tem quantidade"));
        m_item.quantidade = numero(f.at(8), 9);
    }
    if (tem(10)) {
        if (f.at(9).trimmed().isEmpty())
            recusa(10, QStringLiteral("o item não tem valor unitário"));
        m_item.unitario = numero(f.at(9), 10);
    }
    if (tem(13))
        m_item.unidade = valor(P, QStringLiteral("PROD_UNIDADE"), f.at(12), 13);
}

void LeituraNotaTxt::registroIcms(const RegistroIcmsTxt& r, const QStringList& f)
{
    if (f.size() < 3)
        return;
    m_item.icms = IcmsDoItemTxt {};
    m_item.icmsLido = true;
    m_item.icms.cst = valor(TAB_ITEM_TXT, QStringLiteral("ITEMNFE_CST"), textoCstTxt(core::semAspas(f.at(2))), 3);
    for (const CampoIcmsTxt& c : r.campos) {
        if (c.campo > f.size())
            break;
        const QString t = f.at(c.campo - 1);
        const ColunasIcmsTxt& col = colunasIcmsTxt(c.valor);
        QVariant v;
        if (col.numero)
            v = numero(t, c.campo).textoExato(18, true);
        else if (c.valor == IcmsTxt::modBC)
            v = valor(TAB_ITEM_TXT, QString::fromLatin1(col.item), textoModBcTxt(core::semAspas(t)), c.campo);
        else if (c.valor == IcmsTxt::modBCST)
            v = valor(TAB_ITEM_TXT, QString::fromLatin1(col.item), textoModBcStTxt(core::semAspas(t)), c.campo);
        else
            v = valor(TAB_ITEM_TXT, QString::fromLatin1(col.item), textoMotivoTxt(core::semAspas(t)), c.campo);
        m_item.icms.valores[c.valor] = v;
    }
    if (f.size() >= r.ultimo)
        fimDoItem();
}

void LeituraNotaTxt::fimDoItem()
{
    // The note guard: the note is in the table, or its header is complete.
    if (m_zLido || notaNoBanco())
        throw ParadaTxt {QStringLiteral("NOTA FISCAL JA IMPORTADA.    NUMERO NFE") + m_numero, Icon::None};
    if (m_item.produto.isEmpty() || !m_item.quantidade || !m_item.unitario)
        recusaNota(QStringLiteral("o item %1 (linha %2) não tem o produto, a quantidade e o valor unitário do registro I")
                       .arg(m_item.numero.isEmpty() ? QStringLiteral("sem número") : m_item.numero)
                       .arg(m_linha));
    if (!m_itensNoBanco) {
        m_itensNoBanco.emplace();
        if (!m_emitente.codigo.isEmpty()) {
            core::Registros r = m_cx.consulta(
                QStringLiteral("SELECT ITEMNFE_ITEM FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ?"),
                {codigoProvisorio(), m_emitente.codigo});
            for (; !r.eof(); r.proximo())
                m_itensNoBanco->insert(core::NuloParaVazio(r.campo(0)));
        }
    }
    if (m_itensLidos.contains(m_item.numero) || m_itensNoBanco->contains(m_item.numero)) {
        platform::aviso(m_parent, QStringLiteral("ITEM DA NFE JA LANÇADO, NFE NÃO PODE SER IMPORTADO NOVAMENTE"),
                        Icon::None);
        return;
    }
    if (int(m_itens.size()) >= MaximoItensNotaTxt)
        recusaNota(QStringLiteral("a nota tem mais de %1 itens").arg(MaximoItensNotaTxt));
    m_itensLidos.insert(m_item.numero);
    m_item.regime = m_crt;
    m_itens.push_back(m_item);
}

void LeituraNotaTxt::registroW02(const QStringList& f)
{
    if (f.size() < 6)
        return;
    const QString total = numero(f.at(5), 6).textoExato(18, true);
    cabecalho(QStringLiteral("NFE_TOTALNOTA"), total, 6);
    cabecalho(QStringLiteral("NFE_TOTALPRODUTOS"), total, 6);
    cabecalho(QStringLiteral("NFE_FORMAEMISS"), QStringLiteral("1 - Normal"), 6);
    cabecalho(QStringLiteral("NFE_FINALIDADEEMISS"), QStringLiteral("1-NF-e Normal"), 6);
    cabecalho(QStringLiteral("NFE_SITUACAO"), QStringLiteral("FALTA SALVAR"), 6);
    cabecalho(QStringLiteral("NFE_STATUS"), QStringLiteral("N"), 6);
    m_totalLido = true;
}

void LeituraNotaTxt::registroX(const QStringList& f)
{
    if (f.size() < 2)
        return;
    const QString m = f.at(1);
    const QString frete = m == u"0"   ? QStringLiteral("0 - Por conta do Emitente")
                          : m == u"1" ? QStringLiteral("1 - Por conta do Dest.")
                          : m == u"2" ? QStringLiteral("2 - Por conta de Terceiros.")
                          : m == u"9" ? QStringLiteral("9 - Sem Frete")
                                      : QString();
    if (!frete.isEmpty())
        cabecalho(QStringLiteral("NFE_MODFRETE"), frete, 2);
}

void LeituraNotaTxt::registroX03(const QStringList& f)
{
    const QString T = TAB_TRANSP_TXT;
    const struct {
        int campo;
        const char* coluna;
        bool acentos;
    } campos[] = {{2, "trans_razao", true}, {3, "trans_ie", false}, {4, "trans_end", false},
                  {5, "trans_uf", false},   {6, "trans_cid", false}};
    for (const auto& c : campos) {
        if (c.campo > f.size())
            break;
        const QString t = c.acentos ? core::CorrigeAcentosUtf8(f.at(c.campo - 1)) : f.at(c.campo - 1);
        poeParTxt(m_transportadora.pares, QString::fromLatin1(c.coluna), valor(T, QString::fromLatin1(c.coluna), t, c.campo));
    }
}

void LeituraNotaTxt::registroDocumentoX(const QStringList& f, bool cnpj)
{
    if (f.size() < 2)
        return;
    if (m_transportadora.lido)
        recusa(2, QStringLiteral("a transportadora da nota já foi dada noutra linha"));
    m_transportadora.lido = true;
    m_docTransportadora = padrao(TAB_TRANSP_TXT, QStringLiteral("trans_numdoc"), zerosTxt(soDigitosTxt(f.at(1)), cnpj ? 14 : 11),
                                 cnpj ? PadraoCnpj : PadraoCpf, 2);
    poeParTxt(m_transportadora.pares, QStringLiteral("trans_numdoc"), m_docTransportadora);
    poeParTxt(m_transportadora.pares, QStringLiteral("trans_tel"), QStringLiteral("(__)____-____"));
    poeParTxt(m_transportadora.pares, QStringLiteral("trans_status"), QStringLiteral("A"));
    const core::Registros r = m_cx.consulta(
        QStringLiteral("SELECT TRANS_COD FROM TRANSPORTADORA WHERE TRANS_NUMDOC = ? ORDER BY TRANS_COD LIMIT 1"),
        {m_docTransportadora});
    if (!r.eof()) {
        m_transportadora.codigo = core::NuloParaVazio(r.campo(0));
        m_transportadora.pares.clear();
    }
    m_colunasLidas.insert(QStringLiteral("NFE_TRANS"));
}

void LeituraNotaTxt::registroX18(const QStringList& f)
{
    const QString V = TAB_VEICULOS_TXT;
    if (f.size() >= 2) {
        m_veiculo.placa = valor(V, QStringLiteral("veic_placa"), f.at(1), 2);
        cabecalho(QStringLiteral("NFE_placa"), valor(TAB_NOTA_TXT, QStringLiteral("NFE_placa"), f.at(1), 2), 2);
    }
    if (f.size() >= 3) {
        m_veiculo.uf = valor(V, QStringLiteral("veic_uf"), f.at(2), 3);
        cabecalho(QStringLiteral("NFE_uf_placa"), valor(TAB_NOTA_TXT, QStringLiteral("NFE_uf_placa"), f.at(2), 3), 3);
    }
    if (f.size() >= 4) {
        m_veiculo.rntc = valor(V, QStringLiteral("veic_rntc"), f.at(3), 4);
        m_veiculo.lido = true;
    }
}

void LeituraNotaTxt::registroX26(const QStringList& f)
{
    const char* colunas[] = {"NFE_QTD", "NFE_ESPECIE", "NFE_MARCA", "NFE_NUMEROITENS", "NFE_PESOLIQUIDO", "NFE_PESOBRUTO"};
    for (int campo = 2; campo <= 7 && campo <= f.size(); ++campo) {
        const QString coluna = QString::fromLatin1(colunas[campo - 2]);
        cabecalho(coluna, valor(TAB_NOTA_TXT, coluna, f.at(campo - 1), campo), campo);
    }
}

void LeituraNotaTxt::registroZ(const QStringList& f)
{
    if (f.size() < 2)
        return;
    QString info = core::CorrigeAcentosUtf8(f.at(1));
    info.replace(u'%', QStringLiteral("PORCENTO"));
    info.remove(u'&');
    info.remove(u'|');
    cabecalho(QStringLiteral("NFE_INFOADD"), valor(TAB_NOTA_TXT, QStringLiteral("NFE_INFOADD"), info, 2), 2);
    m_zLido = true;
}

void LeituraNotaTxt::confereFim() const
{
    if (!m_zLido)
        recusaNota(QStringLiteral("o arquivo não tem o registro de fechamento (Z)"));
    if (!m_bLido || m_serie.isEmpty() || m_numero.isEmpty())
        recusaNota(QStringLiteral("o arquivo não tem a série e o número da nota (registro B)"));
    if (!m_emitente.lido)
        recusaNota(QStringLiteral("o arquivo não tem o endereço do emitente (registro C05)"));
    if (!m_totalLido)
        recusaNota(QStringLiteral("o arquivo não tem o total dos produtos (registro W02)"));
}

void LeituraNotaTxt::grava()
{
    core::Transacao t(m_cx);
    // The emitter, looked up again under its register's lock.
    QString emitente = m_emitente.codigo;
    if (emitente.isEmpty())
        core::GravaComNovoCodigo(m_cx, TAB_EMPRESAS_TXT, QStringLiteral("EMP_COD"), [&](const QString& novo) {
            const core::Registros r = m_cx.consulta(
                QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? ORDER BY EMP_COD LIMIT 1 FOR UPDATE"),
                {m_cnpjEmitente});
            if (!r.eof()) {
                emitente = core::NuloParaVazio(r.campo(0));
                return;
            }
            ParesTxt pares = m_emitente.pares;
            poeParTxt(pares, QStringLiteral("EMP_DTCAD"), m_hoje);
            poeParTxt(pares, QStringLiteral("EMP_REGIME"), m_crt);
            poeParTxt(pares, QStringLiteral("EMP_COD"), novo);
            insereParesTxt(m_cx, TAB_EMPRESAS_TXT, pares);
            emitente = novo;
        });

    if (m_propria) {
        core::GravaComNovoCodigo(
            m_cx, TAB_NOTA_TXT, QStringLiteral("NFE_NUMERO"), [&](const QString& numero) { gravaResto(emitente, numero); },
            maisUmTxt(QStringLiteral("SELECT MAX(NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA")));
    } else {
        // The file's number, checked again now that the rows are about to be written.
        if (!m_cx.consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? "
                                          "AND NFE_NUMERO = ? LIMIT 1 FOR UPDATE"),
                           {emitente, m_serie, m_numero})
                 .eof())
            throw ParadaTxt {QStringLiteral("Nota ja importada, verifique"), Icon::Critical, ATENCAO_TXT, true};
        gravaResto(emitente, m_numero);
    }
    t.commit();
}

void LeituraNotaTxt::gravaResto(const QString& emitente, const QString& numero)
{
    const QString codigo = codigoDaNotaTxt(m_serie, numero);

    // The recipient and the carrier, looked up again under their registers' locks.
    QString cliente = m_cliente.codigo;
    if (m_cliente.lido && cliente.isEmpty())
        core::GravaComNovoCodigo(m_cx, TAB_CLIENTES_TXT, QStringLiteral("CLICOD"), [&](const QString& novo) {
            const bool cnpj = m_documento.size() == 14;
            const QString documento = nfe::transmission::NoPadrao(m_documento, cnpj ? PadraoCnpj : PadraoCpf);
            const core::Registros r = m_cx.consulta(
                cnpj ? QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICNPJ = ? ORDER BY CLICOD LIMIT 1 FOR UPDATE")
                     : QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICPF = ? ORDER BY CLICOD LIMIT 1 FOR UPDATE"),
                {documento});
            if (!r.eof()) {
                cliente = core::NuloParaVazio(r.campo(0));
                return;
            }
            ParesTxt pares = m_cliente.pares;
            poeParTxt(pares, QStringLiteral("CLICOD"), novo);
            poeParTxt(pares, QStringLiteral("CLISTATUS"), QStringLiteral("A"));
            insereParesTxt(m_cx, TAB_CLIENTES_TXT, pares);
            cliente = novo;
        });
    QString transportadora = m_transportadora.codigo;
    if (m_transportadora.lido && transportadora.isEmpty())
        core::GravaComNovoCodigo(m_cx, TAB_TRANSP_TXT, QStringLiteral("trans_cod"), [&](const QString& novo) {
            const core::Registros r = m_cx.consulta(
                QStringLiteral("SELECT TRANS_COD FROM TRANSPORTADORA WHERE TRANS_NUMDOC = ? ORDER BY TRANS_COD LIMIT 1 "
                               "FOR UPDATE"),
                {m_docTransportadora});
            if (!r.eof()) {
                transportadora = core::NuloParaVazio(r.campo(0));
                return;
            }
            ParesTxt pares = m_transportadora.pares;
            poeParTxt(pares, QStringLiteral("trans_cod"), novo);
            insereParesTxt(m_cx, TAB_TRANSP_TXT, pares);
            transportadora = novo;
        });
    if (m_veiculo.lido) {
        const bool existe = !m_cx.consulta(QStringLiteral("SELECT 1 FROM TRANSPORTADORA_VEICULOS WHERE veic_placa = ? "
                                                          "AND veic_uf = ? LIMIT 1 FOR UPDATE"),
                                           {m_veiculo.placa, m_veiculo.uf})
                                 .eof();
        if (existe)
            m_cx.executa(QStringLiteral("UPDATE TRANSPORTADORA_VEICULOS SET veic_rntc = ?, veic_trans = ?, veic_status = 'A' "
                                        "WHERE veic_placa = ? AND veic_uf = ?"),
                         {m_veiculo.rntc, transportadora, m_veiculo.placa, m_veiculo.uf});
        else
            m_cx.executa(QStringLiteral("INSERT INTO TRANSPORTADORA_VEICULOS (veic_placa, veic_uf, veic_rntc, veic_trans, "
                                        "veic_status) VALUES (?, ?, ?, ?, 'A')"),
                         {m_veiculo.placa, m_veiculo.uf, m_veiculo.rntc, transportadora});
    }

    // The coupons of the note, which replace their rows of a provisional note "000".
    if (!m_cupons.empty()) {
        QList<QVariantList> linhas;
        QVariantList numeros {emitente};
        for (const CupomTxt& c : m_cupons) {
            linhas.append({codigo, emitente, c.modelo, c.ecf, c.codigo});
            numeros << c.codigo;
        }
        core::InsereVarios(m_cx, TAB_CUPOM_TXT, {"NFE_CODIGO", "NFE_EMI", "CUP_MODELO", "CUP_NUMECF", "CUP_CODIGO"},
                           linhas);
        m_cx.executa(QStringLiteral("DELETE FROM CUPOM_NFE WHERE NFE_EMI = ? AND NFE_CODIGO = '000' AND CUP_CODIGO IN (%1)")
                         .arg(marcasTxt(m_cupons.size())),
                     numeros);
    }

    gravaProdutos(emitente);

    // The items, one statement for the items of one ICMS group.
    std::map<QStringList, QList<QVariantList>> porColunas;
    for (const ItemTxt& i : m_itens) {
        const auto [dentro, fora] = parCfopTxt(i.cfop);
        QStringList colunas {"ITEMNFE_COD", "ITEMNFE_PRODCOD", "ITEMNFE_DESCRICAO", "ITEMNFE_ITEM", "ITEMNFE_EMI",
                             "ITEMNFE_NCM", "ITEMNFE_QTD", "ITEMNFE_PRODVALUNI", "ITEMNFE_PRODVALTOT", "ITEMNFE_TIPO",
                             "ITEMNFE_CST"};
        QVariantList valores {codigo,
                              i.produto,
                              i.descricao,
                              i.numero,
                              emitente,
                              i.ncm,
                              i.quantidade->formata(2),
                              i.unitario->formata(2),
                              (*i.quantidade * *i.unitario).formata(2),
                              QStringLiteral("IMPORT"),
                              i.icms.cst};
        if (!dentro.isEmpty()) {
            colunas << QStringLiteral("ITEMNFE_CFOP") << QStringLiteral("ITEMNFE_CFOPFORA");
            valores << dentro << fora;
        }
        for (const auto& [v, texto] : i.icms.valores) {
            colunas << QString::fromLatin1(colunasIcmsTxt(v).item);
            valores << texto;
        }
        porColunas[colunas].append(valores);
    }
    for (const auto& [colunas, linhas] : porColunas)
        core::InsereVarios(m_cx, TAB_ITEM_TXT, colunas, linhas);

    ParesTxt cabecalho = m_cabecalho;
    cabecalho.append({QStringLiteral("NFE_EMITENTE"), emitente});
    cabecalho.append({QStringLiteral("NFE_NUMERO"), numero});
    if (m_cliente.lido)
        cabecalho.append({QStringLiteral("NFE_DESTINATARIO"), cliente});
    if (m_transportadora.lido)
        cabecalho.append({QStringLiteral("NFE_TRANS"), transportadora});
    insereParesTxt(m_cx, TAB_NOTA_TXT, cabecalho);
}

// Products not yet registered, with the values of their first item, and each
// one's ICMS row for the emitter. The new product rows are this
// transaction's, so no other workstation writes their rows meanwhile; a row
// of the product and firm left from before is brought up to date.
void LeituraNotaTxt::gravaProdutos(const QString& emitente)
{
    std::vector<const ItemTxt*> primeiros;
    QSet<QString> vistos;
    for (const ItemTxt& i : m_itens)
        if (!vistos.contains(i.produto)) {
            vistos.insert(i.produto);
            primeiros.push_back(&i);
        }
    if (primeiros.empty())
        return;
    QVariantList codigos;
    for (const ItemTxt* i : primeiros)
        codigos << i->produto;
    QSet<QString> existentes;
    {
        core::Registros r = m_cx.consulta(
            QStringLiteral("SELECT PROD_CODIGO FROM PRODUTOS WHERE PROD_CODIGO IN (%1) FOR UPDATE").arg(marcasTxt(codigos.size())),
            codigos);
        for (; !r.eof(); r.proximo())
            existentes.insert(core::NuloParaVazio(r.campo(0)).toUpper());
    }
    std::vector<const ItemTxt*> novos;
    for (const ItemTxt* i : primeiros)
        if (!existentes.contains(i->produto.toUpper()))
            novos.push_back(i);
    if (novos.empty())
        return;
    QList<QVariantList> linhas;
    QVariantList codigosNovos {emitente};
    for (const ItemTxt* i : novos) {
        linhas.append({i->produto, i->ean, i->nome, i->ncm, i->cfop, i->unitario->textoExato(18, true), i->unidade,
                       QStringLiteral("S"), QStringLiteral("1")});
        codigosNovos << i->produto;
    }
    core::InsereVarios(m_cx, TAB_PRODUTOS_TXT,
                       {"PROD_CODIGO", "PROD_EAN", "PROD_NOME", "PROD_NCM", "PROD_CFOP", "PROD_PRECOVENDA",
                        "PROD_UNIDADE", "PROD_UTIL_NOTA", "PROD_FORNECEDORES"},
                       linhas);

    QSet<QString> comLinha;
    {
        core::Registros r = m_cx.consulta(QStringLiteral("SELECT COD_PROD FROM PRODUTOS_TRIBUTACAO WHERE COD_EMP = ? AND "
                                                         "COD_PROD IN (%1) AND %2")
                                              .arg(marcasTxt(novos.size()), products::CondicaoLinhaEmpresa()),
                                          codigosNovos);
        for (; !r.eof(); r.proximo())
            comLinha.insert(core::NuloParaVazio(r.campo(0)).toUpper());
    }
    std::map<QStringList, QList<QVariantList>> porColunas;
    for (const ItemTxt* i : novos) {
        const auto [dentro, fora] = parCfopTxt(i->cfop);
        QStringList colunas {"COD_PROD", "COD_EMP", "PROD_REGIME"};
        QVariantList valores {i->produto, emitente, regimeDoCrtTxt(i->regime)};
        if (!dentro.isEmpty()) {
            colunas << QStringLiteral("PROD_CFOP") << QStringLiteral("PROD_CFOPFORA");
            valores << dentro << fora;
        }
        if (i->icmsLido) {
            colunas << QStringLiteral("PROD_CST");
            valores << i->icms.cst;
        }
        for (const auto& [v, texto] : i->icms.valores)
            if (*colunasIcmsTxt(v).produto) {
                colunas << QString::fromLatin1(colunasIcmsTxt(v).produto);
                valores << texto;
            }
        if (comLinha.contains(i->produto.toUpper())) {
            QStringList sets;
            for (int k = 2; k < colunas.size(); ++k)
                sets << colunas[k] + QStringLiteral(" = ?");
            QVariantList v = valores.mid(2);
            v << i->produto << emitente;
            m_cx.executa(QStringLiteral("UPDATE PRODUTOS_TRIBUTACAO SET %1 WHERE COD_PROD = ? AND COD_EMP = ? AND %2")
                             .arg(sets.join(QStringLiteral(", ")), products::CondicaoLinhaEmpresa()),
                         v);
        } else {
            porColunas[colunas].append(valores);
        }
    }
    for (const auto& [colunas, linhasTrib] : porColunas)
        core::InsereVarios(m_cx, TAB_TRIBUTACAO_TXT, colunas, linhasTrib);
}

void atualizaListasTxt(FrmNotaFisc& form)
{
    nfe_legacy::entry::LadoTransmissaoNotaFisc& lado = nfe_legacy::entry::ladoTransmissaoNotaFisc();
    const QString cnpj = form.lblEmitenteCNPJ->text();
    lado.ListaNotasNaoTransmitidas(form, cnpj);
    lado.ListaNotasTransmitidas(form, cnpj);
    lado.ListaNotasEmDigitacao(form, cnpj);
}

} // namespace

ImportacaoNotaTxt ImportaArquivoNotaTxt(QWidget* parent, core::Conexao& cx, const QString& caminho,
                                        bool numeracaoPropria, QLineEdit* cupomPesquisa)
{
    // The file, read once: UTF-8 when it is valid UTF-8, else Windows-1252.
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        platform::aviso(parent, QStringLiteral("Não foi possível abrir o arquivo %1.").arg(QDir::toNativeSeparators(caminho)),
                        Icon::Critical);
        return {};
    }
    if (arquivo.size() > MaiorArquivoNotaTxt) {
        platform::aviso(parent, QStringLiteral("Nota não importada: o arquivo tem mais de 64 MB, não é uma nota. Nada foi "
                                              "gravado."),
                        Icon::Critical);
        return {};
    }
    const QByteArray bytes = arquivo.readAll();
    arquivo.close();
    if (bytes.contains('\0')) {
        platform::aviso(parent, QStringLiteral("Nota não importada: o arquivo não é um arquivo de texto. Nada foi gravado."),
                        Icon::Critical);
        return {};
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bytes);
    if (utf8.hasError())
        texto = core::deCp1252(bytes);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    const QStringList linhas = core::linhasDoTexto(texto);
    if (linhas.isEmpty()) {
        platform::aviso(parent, QStringLiteral("ARQUIVO ESTÁ VAZIO"), Icon::None);
        return {};
    }

    LeituraNotaTxt leitura(parent, cx, numeracaoPropria, cupomPesquisa);
    try {
        bool linhaVazia = false;
        for (int i = 0; i < linhas.size() && !linhaVazia; ++i) {
            if (linhas[i].isEmpty())
                linhaVazia = true;   // ends the reading at once
            else
                leitura.linha(i + 1, linhas[i]);
        }
        if (linhaVazia && !leitura.completa())
            return {};   // silently, nothing written
        leitura.confereFim();
        leitura.grava();
    } catch (const ParadaTxt& p) {
        if (!p.mensagem.isEmpty())
            platform::aviso(parent, p.mensagem, p.icone, p.titulo);
        return {false, p.atualizaListas};
    } catch (const core::Erro& e) {
        platform::aviso(parent, QStringLiteral("Nota não importada: %1").arg(e.texto()), Icon::Critical);
        return {};
    }
    return {true, true};
}

void ImportaNotasTxt(FrmNotaFisc& form)
{
    platform::FileRequest pedido;
    pedido.mode = platform::FileRequest::Mode::Open;
    pedido.directory = platform::caminho(QString::fromLatin1(nfe::transmission::PastaNotasTexto));
    pedido.filter = QStringLiteral(
        "Arquivos XML e TXT (*.xml *.txt);;Arquivos TXT (.txt) (*.txt);;Arquivos XML (.xml) (*.xml)");
    const QString caminho = platform::interaction().chooseFile(&form, pedido).value_or(QString());

    if (caminho.right(3).toUpper() == u"XML") {
        if (!platform::perguntaSimNao(&form,
                                      QStringLiteral("Foi selecionado um arquivo do tipo XML, esse tipo de importação só "
                                                     "é permitida para restaurar uma nota excluida. Deseja continuar ?"),
                                      ATENCAO_TXT))
            return;
        const QString texto = ImportaNotaXmlEmitida(form, caminho);
        if (texto.startsWith(QLatin1String("ERRO:")))
            platform::aviso(&form, texto, Icon::Critical, ATENCAO_TXT);
        else
            platform::aviso(&form, texto.isEmpty() ? QStringLiteral("Processo concluido.") : texto, Icon::Information,
                            ATENCAO_TXT);
        atualizaListasTxt(form);
        return;
    }
    const bool propria = QFileInfo::exists(
        QDir(platform::pastaPrograma()).filePath(QString::fromLatin1(nfe::transmission::MarcadorNumeracaoPropria)));
    if (caminho.right(3).toUpper() != u"TXT") {
        platform::aviso(&form, QStringLiteral("ESCOLHA O ARQUIVO CORRETO!!"), Icon::None);
        return;
    }

    const ImportacaoNotaTxt r = ImportaArquivoNotaTxt(&form, core::CONEXAO_GERAL(), caminho, propria,
                                                      form.findChild<QLineEdit*>(QStringLiteral("TXTCUPOMPES")));
    if (r.gravada)
        platform::aviso(&form, CONCLUIDO_TXT, Icon::Information);
    if (r.gravada || r.atualizaListas)
        atualizaListasTxt(form);
}

} // namespace nfe_legacy::transmission

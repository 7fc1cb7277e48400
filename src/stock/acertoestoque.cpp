#include "acertoestoque.h"

#include "core/conexao.h"
#include "core/registros.h"

#include <QHash>

namespace stock {
namespace {

core::Conexao& bancoAcerto() { return core::CONEXAO_GERAL(); }

const QString COLUNAS_ACERTO[] = {
    QStringLiteral("Cod."), QStringLiteral("N° Lote"), QStringLiteral("N° Nota"), QStringLiteral("Dt Emissão"),
    QStringLiteral("Val. Lote"), QStringLiteral("Descrição"), QStringLiteral("NCM"), QStringLiteral("CST"),
    QStringLiteral("CST SAIDA"), QStringLiteral("ALIQUOTA"), QStringLiteral("CFOP Orig."),
    QStringLiteral("CFOP Ent."), QStringLiteral("CFOP Sai."), QString(), QStringLiteral("Qtde"),
    QStringLiteral("Bonific. $"), QStringLiteral("Custo $"), QStringLiteral("Margem"), QStringLiteral("Venda $"),
    QStringLiteral("Forn."), QStringLiteral("Lote $"), QStringLiteral("Aliq. ICMS"), QStringLiteral("B.C. ICMS"),
    QStringLiteral("R$ ICMS"), QStringLiteral("Red. BC ICMS ST"), QStringLiteral("Aliq. ICMS ST"),
    QStringLiteral("B.C. ICMS ST"), QStringLiteral("R$ ICMS ST"), QStringLiteral("Valor IPI"),
    QStringLiteral("Aliq. PIS"), QStringLiteral("B.C. PIS"), QStringLiteral("R$ PIS"),
    QStringLiteral("Aliq. COFINS"), QStringLiteral("B.C. COFINS"), QStringLiteral("R$ COFINS"),
    QStringLiteral("Valor Frete"), QStringLiteral("Valor Seguro"), QStringLiteral("Valor Desconto"),
    QStringLiteral("Despesas"), QStringLiteral("Bonificação"), QStringLiteral("Código pct"),
    QStringLiteral("Pacotes"), QStringLiteral("Qtd pct"), QStringLiteral("Total Geral"), QStringLiteral("Bonific."),
    QStringLiteral("Alt.Val.Prod."), QStringLiteral("UN"), QStringLiteral("VINCULO FICHA")};
// Widths in twips, "CST SAIDA" (9th) decided by the setting.
constexpr int LARGURAS_ACERTO[] = {1500, 1000, 1000, 1100, 1100, 4500, 1100, 500,  -1,   1000, 1200, 1200,
                                   1200, 400,  1100, 1000, 1000, 1000, 1000, 800,  800,  1200, 1200, 1200,
                                   1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200,
                                   1200, 1200, 1200, 800,  1000, 800,  800,  800,  1000, 0,    1000, 0};
static_assert(std::size(LARGURAS_ACERTO) == 48);

} // namespace

QList<ColunaAcerto> ColunasGridAcerto(bool cstSaidaEmUso)
{
    QList<ColunaAcerto> colunas;
    for (size_t i = 0; i < std::size(COLUNAS_ACERTO); ++i)
        colunas.append({COLUNAS_ACERTO[i], LARGURAS_ACERTO[i] < 0 ? (cstSaidaEmUso ? 1000 : 0) : LARGURAS_ACERTO[i]});
    return colunas;
}

bool CstIcmsValido(const QString& texto)
{
    const QString codigo = texto.left(3).trimmed();
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok || codigo.startsWith(u'+') || codigo.startsWith(u'-'))
        return false;
    static const int validos[] = {0,   10,  20,  30,  40,  41,  50,  51,  60,  70,  90,
                                  101, 102, 103, 201, 202, 203, 300, 400, 500, 900};
    return std::find(std::begin(validos), std::end(validos), n) != std::end(validos);
}

QString DescricaoCstIcms(const QString& texto)
{
    const QString codigo = texto.section(u'-', 0, 0).trimmed();
    bool ok = false;
    const int n = codigo.toInt(&ok);
    if (!ok || codigo.startsWith(u'+'))
        return {};
    static const QHash<int, QString> descricoes {
        {0, QStringLiteral("00 - Tributada integralmente")},
        {10, QStringLiteral("10 - Tributada com cobrança do ICMS por ST")},
        {20, QStringLiteral("20 - Com redução da base de cálculo")},
        {30, QStringLiteral("30 - Isenta ou não tributada e com cobrança do ICMS por ST")},
        {40, QStringLiteral("40 - Isenta")},
        {41, QStringLiteral("41 - Não tributada")},
        {50, QStringLiteral("50 - Suspensão")},
        {51, QStringLiteral("51 - Diferimento")},
        {60, QStringLiteral("60 - Cobrado anteriormente por ST")},
        {70, QStringLiteral("70 - Com redução da base de cálculo e cobrança do ICMS por ST")},
        {90, QStringLiteral("90 - Outras")},
        {101, QStringLiteral("101 - Tributada com permissão de crédito")},
        {102, QStringLiteral("102 - Tributada sem permissão de crédito")},
        {103, QStringLiteral("103 - Isenção do ICMS para faixa de receita bruta")},
        {201, QStringLiteral("201 - Tributada com permissão de crédito e com cobrança do ICMS po ST")},
        {202, QStringLiteral("202 - Tributada sem permissão de crédito e com cobrança do ICMS po ST")},
        {203, QStringLiteral("203 - Isenção do ICMS para faixa de receita bruta e com cobrança do ICMS por ST")},
        {300, QStringLiteral("300 - Imune")},
        {400, QStringLiteral("400 - Não tributada")},
        {500, QStringLiteral("500 - ICMS cobrado anteriormente por ST ou por antecipação")},
        {900, QStringLiteral("900 - Outros")}};
    return descricoes.value(n);
}

bool AcimaDoLimite(const QString& total)
{
    static const core::Decimal limite = *core::Decimal::le(LIMITE_TOTAIS);
    return NumeroOuZero(total) > limite;
}

core::Decimal NovoValorLote(const core::Decimal& valorLote, const Extras& lembrados, const Extras& caixas)
{
    core::Decimal v = valorLote;
    for (int i = 0; i < QtdExtras; ++i) {
        if (i == ExtraDesconto)
            v = v + lembrados[i] - caixas[i];
        else
            v = v - lembrados[i] + caixas[i];
    }
    return v;
}

core::Decimal NumeroOuZero(const QString& texto) { return core::Decimal::le(texto).value_or(core::Decimal()); }

QString TextoExato(const core::Decimal& valor) { return valor.textoExato(); }

void ApagaCopiaAcerto()
{
    bancoAcerto().executa(QStringLiteral("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?"),
                          {core::NomeComputador()});
}

void ApagaCopiaImportacao()
{
    bancoAcerto().executa(QStringLiteral("DELETE FROM IMPORT_XML_TEMP WHERE TERMINAL_TEMP = ?"),
                          {core::NomeComputador()});
}

QStringList MotivosPerda()
{
    QStringList motivos;
    for (core::Registros r = bancoAcerto().consulta(
             QStringLiteral("SELECT CONCAT_WS('-', MOT_COD, MOT_DSC) FROM MOTIVO_PERDA"));
         !r.eof(); r.proximo())
        motivos << r.texto(0);
    return motivos;
}

QStringList Unidades()
{
    QStringList unidades;
    for (core::Registros r = bancoAcerto().consulta(QStringLiteral("SELECT UNI_UNI FROM UNIDADES")); !r.eof();
         r.proximo())
        unidades << r.texto(0);
    return unidades;
}

std::optional<QString> NomeDoFornecedor(const QString& codigo)
{
    if (codigo.isEmpty())
        return std::nullopt;
    const core::Registros r =
        bancoAcerto().consulta(QStringLiteral("SELECT FORNOM FROM FORNECEDORES WHERE FORCOD = ?"), {codigo});
    if (r.eof())
        return std::nullopt;
    return r.texto(0);
}

} // namespace stock

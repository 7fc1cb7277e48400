/*
 * Reads the tables behind the receivables window's lists and turns each row into one line of
 * display text. Each filler runs its query over the connection from cxListas and returns the lines
 * in the order the server gave the rows, keeping nothing between calls. Codes and texts pass
 * through small converters first, so that Null shows as blank and whole numbers show without
 * decimals. AcertaDatasEntrada is the exception: it returns no list and updates stored
 * installments.
 */
#include "listasreceber.h"

#include "estadoreceber.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/registros.h"

namespace finance::receivables {
namespace {

core::Conexao& cxListas() { return core::CONEXAO_GERAL(); }

// A text or whole-number field as the lists show it ("" for Null), without
// the general conversion where the value is already a text or an integer.
QString textoDaLista(const QVariant& v)
{
    // The integer cases test for Null themselves, because a Null integer would otherwise be
    // written as "0".
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.isNull() ? QString() : QString::number(v.toLongLong());
    default:
        return core::NuloParaVazio(v);
    }
}

} // namespace

QString CodigoNumerico(const QVariant& valor)
{
    // Null is answered before the conversion, so a missing code gives an empty text and not a
    // number; a value that is no number comes back as its own text.
    if (valor.isNull())
        return {};
    bool ok = false;
    const double n = valor.toDouble(&ok);
    return ok ? core::numeroComoTexto(n) : valor.toString();
}

QStringList ItensEmpresas()
{
    QStringList itens;
    const core::Registros r =
        cxListas().consulta(QStringLiteral("SELECT EMP_COD, EMP_NOM FROM EMPRESAS ORDER BY EMP_NOM"));
    itens.reserve(r.quantidade());
    for (const auto& linha : r.linhas())
        itens << textoDaLista(linha[0]) + QStringLiteral(" - ") + textoDaLista(linha[1]);
    return itens;
}

QStringList ItensContasRecebimento()
{
    QStringList itens;
    const core::Registros r = cxListas().consulta(
        QStringLiteral("SELECT FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON FROM FORMAS_PGT ORDER BY FPG_COD DESC"));
    itens.reserve(r.quantidade());
    // The labels are fixed parts of the line: an account with Null agency and number still ends in
    // " - Agência: /  Conta:".
    for (const auto& l : r.linhas())
        itens << CodigoEmCinco(CodigoNumerico(l[0])) + QStringLiteral(" - ") + core::NuloParaVazio(l[1])
                     + QStringLiteral(" - ") + core::NuloParaVazio(l[2]) + QStringLiteral(" - Agência:")
                     + core::NuloParaVazio(l[3]) + QStringLiteral(" /  Conta:") + core::NuloParaVazio(l[4]);
    return itens;
}

QStringList ItensChequesTipoDocumento()
{
    QStringList itens;
    // The query sets no order, so the cheque accounts come as the server returns them.
    const core::Registros r = cxListas().consulta(
        QStringLiteral("SELECT FPG_COD, FPG_DSC, FPG_AGE, FPG_CON FROM FORMAS_PGT WHERE FPG_TIPO = 'CHEQUE'"));
    for (const auto& l : r.linhas())
        itens << QStringLiteral("Cheque -") + CodigoEmCinco(CodigoNumerico(l[0])) + QStringLiteral(" - ")
                     + core::NuloParaVazio(l[1]) + QStringLiteral(" AGENCIA ") + core::NuloParaVazio(l[2])
                     + QStringLiteral(" CONTA ") + core::NuloParaVazio(l[3]);
    return itens;
}

QStringList ItensTipoDocumento()
{
    // The plain "Cheque" stays in the list beside the cheque accounts: with two such accounts the
    // result has 4 + 2 + 1 = 7 items, "Outros" last.
    QStringList itens {QStringLiteral("Boleto"), QStringLiteral("Cartão"), QStringLiteral("Cheque"),
                       QStringLiteral("Deposito")};
    itens << ItensChequesTipoDocumento();
    itens << QStringLiteral("Outros");
    return itens;
}

QStringList ItensCredores()
{
    QStringList itens;
    const core::Registros r =
        cxListas().consulta(QStringLiteral("SELECT CLICOD, CLINOM FROM CLIENTES ORDER BY CLINOM"));
    itens.reserve(r.quantidade());
    for (const auto& l : r.linhas())
        itens << CodigoEmCinco(textoDaLista(l[0])) + QStringLiteral(" - ") + textoDaLista(l[1]);
    return itens;
}

QStringList ItensDescricoes()
{
    QStringList itens;
    // In SQL a Null DSC_TIPO makes the <> test unknown, so descriptions without a type are left
    // out along with those of payables.
    const core::Registros r = cxListas().consulta(QStringLiteral(
        "SELECT DSC_COD, DSC_DSC FROM Cad_Desc WHERE DSC_TIPO <> 'CONT. PAGAR' ORDER BY DSC_DSC"));
    itens.reserve(r.quantidade());
    for (const auto& l : r.linhas())
        itens << CodigoNumerico(l[0]) + QStringLiteral(" - ") + textoDaLista(l[1]);
    return itens;
}

QStringList ItensClientesComReceber()
{
    QStringList itens;
    // EXISTS gives one line per customer however many receivables there are; a plain join would
    // repeat the customer for each of them.
    const core::Registros r = cxListas().consulta(QStringLiteral(
        "SELECT CLICOD, CLINOM FROM CLIENTES WHERE CLISTATUS = 'A' "
        "AND EXISTS (SELECT 1 FROM CONTAS_RECEBER WHERE COR_CLI = CLICOD) ORDER BY CLINOM"));
    itens.reserve(r.quantidade());
    // Code 42 becomes "___42"; a code longer than five characters is kept whole, since
    // rightJustified does not cut by default.
    for (const auto& l : r.linhas())
        itens << textoDaLista(l[0]).rightJustified(5, u'_') + QStringLiteral(" - ") + textoDaLista(l[1]);
    return itens;
}

QStringList ItensContasDaLoja(const QString& loja)
{
    QStringList itens;
    const core::Registros r = cxListas().consulta(
        QStringLiteral("SELECT FPG_COD, FPG_DSC, FPG_TIPO, FPG_AGE, FPG_CON FROM FORMAS_PGT WHERE FPG_LOJA = ? "
                       "ORDER BY FPG_COD DESC"),
        {loja});
    itens.reserve(r.quantidade());
    // The code is padded with blanks to three places, so 7 becomes "  7"; longer codes are not
    // cut.
    for (const auto& l : r.linhas())
        itens << CodigoNumerico(l[0]).rightJustified(3, u' ') + QStringLiteral(" - ") + core::NuloParaVazio(l[1])
                     + QStringLiteral(" - ") + core::NuloParaVazio(l[2]) + QStringLiteral(" - Agência:")
                     + core::NuloParaVazio(l[3]) + QStringLiteral(" /  Conta:") + core::NuloParaVazio(l[4]);
    return itens;
}

QStringList ItensCentrosCusto()
{
    QStringList itens;
    const core::Registros r = cxListas().consulta(
        QStringLiteral("SELECT CCUSTO_COD, CCUSTO_DSC FROM CENTRO_CUSTO ORDER BY CCUSTO_DSC"));
    itens.reserve(r.quantidade());
    for (const auto& l : r.linhas())
        itens << textoDaLista(l[0]) + QStringLiteral(" - ") + textoDaLista(l[1]);
    return itens;
}

void AcertaDatasEntrada()
{
    // Empty text, Null and the zero date all count as missing. The update covers the whole table,
    // and rows that already have an issue date keep it, so a repeated run can only meet rows whose
    // COR_DATLANC is missing too.
    cxListas().executa(QStringLiteral(
        "UPDATE CONTAS_RECEBER SET COR_DTENTRADA = COR_DATLANC "
        "WHERE (COR_DTENTRADA = '' OR COR_DTENTRADA IS NULL OR COR_DTENTRADA = '0000-00-00')"));
}

} // namespace finance::receivables

/*
 * Turns database rows into tax rules, decides whether a rule fits an operation and which of its
 * rates counts, checks a rule's columns and takes new rule codes. LeTributacao builds a plain
 * Tributacao; the deciding and checking functions take that struct, with the facts of the
 * operation as further arguments, and keep nothing between calls. What a column means depends on
 * the tax kind in TRIB_TIPO_CST, so look at that field before interpreting TRIB_CST or the rate
 * type. Taking a code has a fixed order: database lock, transaction, highest code, insertion,
 * commit, release.
 */
#include "tributacao.h"

#include "catalogos.h"

#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/registros.h"

#include <algorithm>

namespace taxation {

namespace {

// Asks for the column's index first, so a query that left the column out yields an empty text.
QString texto(const core::Registros& r, const char* coluna)
{
    return r.indiceColuna(coluna) < 0 ? QString() : r.texto(coluna);
}

// Gives 0 both for a column the query left out and for a value that does not convert, so a caller
// cannot tell either from a stored 0.
core::Decimal numero(const core::Registros& r, const char* coluna)
{
    if (r.indiceColuna(coluna) < 0)
        return {};
    return core::NumeroDoValor(r.campo(coluna)).value_or(core::Decimal());
}

bool positivo(const core::Decimal& d)
{
    return d > core::Decimal(0);
}

// An empty text fails even if opcoes holds an empty entry, which makes this the test for columns
// that must be filled in.
bool umDe(const QString& valor, const QStringList& opcoes)
{
    return !valor.isEmpty() && opcoes.contains(valor);
}

// The lists begin with an empty entry; the valid texts are the others.
QStringList semVazio(QStringList l)
{
    // A null QString compares equal to an empty one, so both kinds of blank entry go.
    l.removeAll(QString());
    return l;
}

} // namespace

const QStringList& TiposDeImposto()
{
    static const QStringList l {ICMS, PIS, COFINS, IPI, ISSQN};
    return l;
}

// Reads the row r stands on without moving it, so a loop over several rules has to advance r
// itself.
Tributacao LeTributacao(const core::Registros& r)
{
    Tributacao t;
    t.TRIB_CODIGO = texto(r, "TRIB_CODIGO");
    t.TRIB_DESCRICAO = texto(r, "TRIB_DESCRICAO");
    t.TRIB_TIPO = texto(r, "TRIB_TIPO");
    t.TRIB_TIPO_CST = texto(r, "TRIB_TIPO_CST");
    t.TRIB_CST = texto(r, "TRIB_CST");
    t.TRIB_TIPO_ALIQUOTA_PIS_COFINS = texto(r, "TRIB_TIPO_ALIQUOTA_PIS_COFINS");
    t.TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS = numero(r, "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS");
    t.TRIB_ALIQUOTA_REAIS_PIS_COFINS = numero(r, "TRIB_ALIQUOTA_REAIS_PIS_COFINS");
    t.TRIB_ALIQUOTA_APLICAVEL = numero(r, "TRIB_ALIQUOTA_APLICAVEL");
    t.TRIB_CREDITO_ICMS = numero(r, "TRIB_CREDITO_ICMS");
    t.TRIB_MOTIVO_DESONERACAO = texto(r, "TRIB_MOTIVO_DESONERACAO");
    t.TRIB_MODALIDADE_ICMS = texto(r, "TRIB_MODALIDADE_ICMS");
    t.TRIB_REDUCAO_BC_ICMS = numero(r, "TRIB_REDUCAO_BC_ICMS");
    t.TRIB_ALIQUOTA_ICMS = numero(r, "TRIB_ALIQUOTA_ICMS");
    t.TRIB_BC_ICMS_ST_RETIDO = numero(r, "TRIB_BC_ICMS_ST_RETIDO");
    t.TRIB_ICMS_ST_RETIDO = numero(r, "TRIB_ICMS_ST_RETIDO");
    t.TRIB_MODALIDADE_ICMS_ST = texto(r, "TRIB_MODALIDADE_ICMS_ST");
    t.TRIB_REDUCAO_BC_ICMS_ST = numero(r, "TRIB_REDUCAO_BC_ICMS_ST");
    t.TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST = numero(r, "TRIB_MARGEM_VALOR_ADICIONAL_ICMS_ST");
    t.TRIB_ALIQUOTA_ICMS_ST = numero(r, "TRIB_ALIQUOTA_ICMS_ST");
    t.TRIB_CONDICAO_USO = texto(r, "TRIB_CONDICAO_USO");
    t.TRIB_APLICA_CALC_ICMS = texto(r, "TRIB_APLICA_CALC_ICMS");
    t.TRIB_CONDICAO_USO_UF = texto(r, "TRIB_CONDICAO_USO_UF");
    t.TRIB_REGIME_PIS_COFINS = texto(r, "TRIB_REGIME_PIS_COFINS");
    return t;
}

QString ReferenciaTributacao(const QString& codigo, const QString& descricao)
{
    return codigo + u'-' + descricao;
}

QString ReferenciaTributacao(const Tributacao& t)
{
    return ReferenciaTributacao(t.TRIB_CODIGO, t.TRIB_DESCRICAO);
}

QString CodigoDaReferencia(const QString& referencia)
{
    const qsizetype i = referencia.indexOf(u'-');
    // Covers both -1 (no dash) and 0 (dash first). The first dash decides, so a description may
    // hold dashes, "3-A-B" giving "3", but a code may not.
    return i <= 0 ? QString() : referencia.left(i);
}

QString TipoDaListaDeRegras(const QString& tipoImposto, const QString& direcao)
{
    return tipoImposto + u' ' + direcao;
}

std::optional<int> CodigoIcms(const QString& tribCst)
{
    const QString codigo = CodigoDaLista(tribCst);
    bool ok = false;
    const int n = codigo.toInt(&ok);
    // toInt alone would accept a signed number. With the digit test a returned code is 0 or more,
    // which leaves -1 free to stand for "no code" in InvariantesVioladas.
    if (!ok || codigo.isEmpty() || !std::all_of(codigo.begin(), codigo.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return n;
}

bool EhCsosn(int codigoIcms)
{
    return codigoIcms > 90;
}

QString CodigoIpi(const QString& tribCst)
{
    return tribCst.left(2).trimmed();
}

// For PIS and COFINS the CST text has the first word and the rate type counts only when that text
// allows both rates. A PIS rule with "ALIQUOTA EM REAIS" gives Valor even if its rate type is
// PORCENTAGEM.
AliquotaAplicada AliquotaDaRegra(const Tributacao& t)
{
    const QString& cst = t.TRIB_CST;
    if (t.TRIB_TIPO_CST == PIS || t.TRIB_TIPO_CST == COFINS) {
        if (cst == u"ALIQUOTA EM PORCENTAGEM")
            return AliquotaAplicada::Porcentagem;
        if (cst == u"ALIQUOTA EM REAIS")
            return AliquotaAplicada::Valor;
        if (cst != u"ALIQUOTA EM PORCENTAGEM OU ALIQUOTA EM REAIS")
            return AliquotaAplicada::Nenhuma;
    } else if (t.TRIB_TIPO_CST != IPI) {
        return AliquotaAplicada::Nenhuma;
    }
    // Reached by IPI rules and by PIS or COFINS rules open to both rates. An empty or unknown rate
    // type applies no rate.
    if (t.TRIB_TIPO_ALIQUOTA_PIS_COFINS == PORCENTAGEM)
        return AliquotaAplicada::Porcentagem;
    if (t.TRIB_TIPO_ALIQUOTA_PIS_COFINS == VALOR)
        return AliquotaAplicada::Valor;
    return AliquotaAplicada::Nenhuma;
}

bool CondicaoDeUsoAtende(const Tributacao& t, const Operacao& op)
{
    const QString& c = t.TRIB_CONDICAO_USO;
    if (c.isEmpty())
        return true;
    if (c == PESSOA_FISICA)
        return op.destinatarioPessoaFisica;
    // The states must differ before the rule's own state is compared. From SP to RJ, a rule with
    // no state or with RJ fits and one with MG does not; from SP to SP none of them fits.
    if (c == INTERESTADUAL)
        return op.ufDestinatario != op.ufEmitente
            && (t.TRIB_CONDICAO_USO_UF.isEmpty() || t.TRIB_CONDICAO_USO_UF == op.ufDestinatario);
    if (c == SIMPLES_NACIONAL)
        return op.regimeEmitente == REGIME_SIMPLES;
    if (c == REGIME_NORMAL)
        return op.regimeEmitente == REGIME_NORMAL_CODIGO;
    // A condition outside the four known texts keeps the rule from being used, rather than letting
    // it apply everywhere.
    return false;
}

// The tax kind is not tested here, so a match says nothing about whether t is a PIS or a COFINS
// rule.
bool RegraPisCofinsAtende(const Tributacao& t, const QString& direcao, const QString& regimeEmitente)
{
    return t.TRIB_TIPO == direcao && t.TRIB_REGIME_PIS_COFINS == regimeEmitente;
}

// Collects every broken column instead of stopping at the first, in the order of the checks. The
// checks common to all kinds come first, then one branch by kind; an unknown kind enters no branch
// and is reported as TRIB_TIPO_CST.
QStringList InvariantesVioladas(const Tributacao& t, bool calculaCreditoIcms)
{
    QStringList v;
    // Lists a column once even when two checks on it fail: an ICMS rule with an unknown direction
    // breaks both TRIB_TIPO checks.
    auto exige = [&v](bool condicao, const char* coluna) {
        if (!condicao && !v.contains(coluna))
            v.append(coluna);
    };
    exige(!t.TRIB_DESCRICAO.trimmed().isEmpty(), "TRIB_DESCRICAO");
    exige(ListaDirecoes().contains(t.TRIB_TIPO), "TRIB_TIPO");
    exige(TiposDeImposto().contains(t.TRIB_TIPO_CST), "TRIB_TIPO_CST");
    const QString& tipo = t.TRIB_TIPO_CST;

    if (tipo == ICMS) {
        exige(t.TRIB_TIPO == SAIDA, "TRIB_TIPO");
        const std::optional<int> codigo = CodigoIcms(t.TRIB_CST);
        exige(codigo.has_value(), "TRIB_CST");
        // -1 is in none of the code lists below, so a rule without a numeric code skips the checks
        // that depend on the code.
        const int c = codigo.value_or(-1);
        auto em = [c](std::initializer_list<int> codigos) { return std::find(codigos.begin(), codigos.end(), c) != codigos.end(); };
        // The code groups overlap and their demands add up. Code 70 is in this one and the next
        // two, so it needs both modalities, both rates and the base reduction; code 0 needs just
        // the ICMS modality and rate.
        if (em({0, 10, 20, 70})) {
            exige(umDe(t.TRIB_MODALIDADE_ICMS, semVazio(ListaModalidadesIcms())), "TRIB_MODALIDADE_ICMS");
            exige(positivo(t.TRIB_ALIQUOTA_ICMS), "TRIB_ALIQUOTA_ICMS");
        }
        if (em({20, 70}))
            exige(positivo(t.TRIB_REDUCAO_BC_ICMS), "TRIB_REDUCAO_BC_ICMS");
        if (em({10, 30, 70, 201, 202, 203})) {
            exige(umDe(t.TRIB_MODALIDADE_ICMS_ST, semVazio(ListaModalidadesIcmsSt())), "TRIB_MODALIDADE_ICMS_ST");
            exige(positivo(t.TRIB_ALIQUOTA_ICMS_ST), "TRIB_ALIQUOTA_ICMS_ST");
        }
        if (em({101, 201})) {
            exige(positivo(t.TRIB_ALIQUOTA_APLICAVEL), "TRIB_ALIQUOTA_APLICAVEL");
            // With the setting on, a missing credit amount is accepted, but the credit rate above
            // stays required.
            if (!calculaCreditoIcms)
                exige(positivo(t.TRIB_CREDITO_ICMS), "TRIB_CREDITO_ICMS");
        }
        exige(t.TRIB_MOTIVO_DESONERACAO.isEmpty() || ListaMotivosDesoneracao().contains(t.TRIB_MOTIVO_DESONERACAO),
              "TRIB_MOTIVO_DESONERACAO");
        // The withheld base and the withheld tax go together: both may be 0, but a base of 100
        // with a tax of 0 reports TRIB_ICMS_ST_RETIDO, and the reverse reports the base.
        if (em({60, 500})) {
            exige(!positivo(t.TRIB_BC_ICMS_ST_RETIDO) || positivo(t.TRIB_ICMS_ST_RETIDO), "TRIB_ICMS_ST_RETIDO");
            exige(!positivo(t.TRIB_ICMS_ST_RETIDO) || positivo(t.TRIB_BC_ICMS_ST_RETIDO), "TRIB_BC_ICMS_ST_RETIDO");
        }
        exige(t.TRIB_CONDICAO_USO.isEmpty()
                  || QStringList {PESSOA_FISICA, INTERESTADUAL, SIMPLES_NACIONAL, REGIME_NORMAL}.contains(t.TRIB_CONDICAO_USO),
              "TRIB_CONDICAO_USO");
        // A state makes sense only beside INTERESTADUAL, the one condition for which
        // CondicaoDeUsoAtende reads it.
        exige(t.TRIB_CONDICAO_USO_UF.isEmpty()
                  || (t.TRIB_CONDICAO_USO == INTERESTADUAL && ListaUfsDestino().contains(t.TRIB_CONDICAO_USO_UF)),
              "TRIB_CONDICAO_USO_UF");
    } else if (tipo == PIS || tipo == COFINS || tipo == IPI) {
        if (tipo == IPI)
            exige(umDe(t.TRIB_CST, CstIpiEntrada() + CstIpiSaida()), "TRIB_CST");
        else
            exige(ListaTiposCstPisCofins().contains(t.TRIB_CST), "TRIB_CST");
        exige(ListaTiposAliquota().contains(t.TRIB_TIPO_ALIQUOTA_PIS_COFINS), "TRIB_TIPO_ALIQUOTA_PIS_COFINS");
        // Zero passes here, unlike the ICMS rates, which must be above 0 for the codes that need
        // them.
        exige(!t.TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS.negativo(), "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS");
        exige(!t.TRIB_ALIQUOTA_REAIS_PIS_COFINS.negativo(), "TRIB_ALIQUOTA_REAIS_PIS_COFINS");
    } else if (tipo == ISSQN) {
        exige(t.TRIB_TIPO == SAIDA, "TRIB_TIPO");
        exige(umDe(t.TRIB_CST, ListaServicos()), "TRIB_CST");
        // ISSQN rules keep the ISS exigibility text in the rate type column, so PORCENTAGEM or
        // VALOR must not be assumed there.
        exige(umDe(t.TRIB_TIPO_ALIQUOTA_PIS_COFINS, semVazio(ListaExigibilidadeIss())), "TRIB_TIPO_ALIQUOTA_PIS_COFINS");
        exige(!t.TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS.negativo(), "TRIB_ALIQUOTA_PORCENTAGEM_PIS_COFINS");
    }
    return v;
}

QString ProximoCodigoTributacao(core::Conexao& cx)
{
    return core::proximoCodigoEm(cx, QStringLiteral("TRIB_CODIGO"), QStringLiteral("TRIBUTACAO"), false);
}

// Runs insere inside this function's own transaction, between reading the highest code and
// committing. An exception from insere skips the commit, reaches the caller and still releases the
// lock.
QString InsereComNovoCodigoTributacao(core::Conexao& cx, const std::function<void(const QString&)>& insere)
{
    // The lock must outlive the commit, or another workstation could read the
    // highest code before this row is visible to it.
    if (cx.emTransacao())
        throw core::Erro(QStringLiteral("Novo código de tributação pedido dentro de uma transação aberta."));
    // Waits up to 10 seconds. The lock belongs to the database session, not to a transaction, so
    // the commit below does not drop it.
    core::Registros r = cx.consulta("SELECT GET_LOCK('KORVANTO_TRIBUTACAO_TRIB_CODIGO', 10) AS OBTIDA");
    if (r.eof() || r.campo(0).toInt() != 1)
        throw core::ErroBanco(QStringLiteral("Não foi possível reservar um novo código de tributação."));
    // Declared before tx on purpose: locals are destroyed in reverse order, so the transaction is
    // over before the lock is released, on success and on failure alike.
    struct Liberacao {
        core::Conexao& cx;
        ~Liberacao()
        {
            // A destructor that lets an exception out ends the program, so a failed release is
            // swallowed.
            try {
                cx.consulta("SELECT RELEASE_LOCK('KORVANTO_TRIBUTACAO_TRIB_CODIGO')");
            } catch (...) {
            }
        }
    } liberacao {cx};
    // Opened once the lock is held, so that its first read can see the row committed by the
    // previous holder.
    core::Transacao tx(cx);
    const QString codigo = ProximoCodigoTributacao(cx);
    insere(codigo);
    tx.commit();
    return codigo;
}

} // namespace taxation

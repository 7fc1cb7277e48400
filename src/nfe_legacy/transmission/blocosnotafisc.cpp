/*
 * Fills the issuer and recipient blocks of a fiscal note from the EMPRESAS and CLIENTES tables.
 * Both fills work alike: they clear the shared block and the message, build a local copy field by
 * field, and store it in the shared block only once the checks have passed. The first check that
 * fails clears the block again and leaves its reason in MENSAGEM_ERRO_NFE, which the caller reads
 * after a false return. The order of the checks therefore decides which reason is shown when
 * several fields are wrong.
 */
#include "blocosnotafisc.h"

#include "nfe/entry/codigosnfe.h"
#include "nfe/transmission/emitentenfe.h"
#include "nfe_legacy/entry/reparosnotafisc.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/documentos.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "taxation/validaie.h"

#include <optional>

namespace nfe_legacy::transmission {

namespace {

using nfe_legacy::entry::REPARA_ACENTUACAO;

// Accents repaired, then the special characters of LimpaCaracteres removed.
QString limpoBlocosNotaFisc(const QString& texto) { return core::LimpaCaracteres(REPARA_ACENTUACAO(texto)); }

// Spaces alone count as not filled in.
bool vazioBlocosNotaFisc(const QString& texto) { return texto.trimmed().isEmpty(); }

// Returns false itself, so a check can clear the block, set the reason and leave in a single
// return statement.
bool recusaEmitente(const char16_t* motivo)
{
    LIMPA_DADOS_EMITENTE();
    MENSAGEM_ERRO_NFE() = QString::fromUtf16(motivo);
    return false;
}

bool recusaDestinatario(const char16_t* motivo)
{
    LIMPA_DADOS_DESTINATARIO();
    MENSAGEM_ERRO_NFE() = QString::fromUtf16(motivo);
    return false;
}

// The run of digits that ends the address (at most 10) and the street before it, cleaned.
void ruaENumeroNotaFisc(const QString& endereco, QString& rua, QString& numero)
{
    const nfe::transmission::RuaENumero rn = nfe::transmission::SeparaNumeroEndereco(endereco);
    rua = limpoBlocosNotaFisc(rn.rua);
    // An address that does not end in digits gets "S/N", so the number is never left empty.
    numero = rn.numero.isEmpty() ? QStringLiteral("S/N") : rn.numero;
}

// The code is kept as text, which lets the issuer's fill read the state's code off its first two
// digits.
struct CidadeNotaFisc {
    QString codigo;
    QString nome;
};

// A city text of digits is a CID_COD; any other a CID_NOM of that state. Empty when none is found.
std::optional<CidadeNotaFisc> cidadeNotaFisc(const QString& cidade, const QString& uf)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    // A code is looked up without regard to uf; the issuer's fill compares the code's state with
    // its own afterwards.
    if (core::SoDigitos(cidade)) {
        const core::Registros r =
            cx.consulta(QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_COD = ? LIMIT 1"), {cidade});
        if (r.eof())
            return std::nullopt;
        return CidadeNotaFisc {cidade, REPARA_ACENTUACAO(r.texto(0))};
    }
    // Found by name, the code comes from the table and the given text becomes the name. The search
    // uses the text as it was stored; accents are repaired only in the result.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT CID_COD FROM CIDADES WHERE CID_NOM = ? AND CID_EST = ? LIMIT 1"), {cidade, uf});
    if (r.eof())
        return std::nullopt;
    return CidadeNotaFisc {r.texto(0), REPARA_ACENTUACAO(cidade)};
}

// The register row of a code, or an empty row set when the code is no whole number.
core::Registros linhaDoCadastro(const QString& sql, const QString& codigo)
{
    // A code that is not a whole number never reaches the database; the fills then give the same
    // reason as for a code that does not exist.
    const std::optional<qlonglong> cod = core::InteiroDigitado(codigo);
    if (!cod)
        return {};
    return core::CONEXAO_GERAL().consulta(sql, {*cod});
}

} // namespace

// One text shared by both fills. Each fill clears it at the start, so a reason has to be read
// before the next call.
QString& MENSAGEM_ERRO_NFE()
{
    static QString t;
    return t;
}

bool PREENCHE_DADOS_EMITENTE(const QString& codigo)
{
    LIMPA_DADOS_EMITENTE();
    MENSAGEM_ERRO_NFE().clear();
    nfe::transmission::DadosEmitenteNfe e;

    const core::Registros r = linhaDoCadastro(
        QStringLiteral("SELECT EMP_NOM, EMP_RSOC, EMP_UF, EMP_IE, EMP_CNPJ, EMP_END, EMP_BAI, EMP_CID, EMP_CEP, "
                       "EMP_TEL1, EMP_REGIME FROM EMPRESAS WHERE EMP_COD = ?"),
        codigo);
    if (r.eof())
        return recusaEmitente(u"EMITENTE NÃO LOCALIZADO");

    // EMP_RSOC is used only when EMP_NOM is blank.
    QString nome = r.texto("EMP_NOM");
    if (vazioBlocosNotaFisc(nome))
        nome = r.texto("EMP_RSOC");
    if (vazioBlocosNotaFisc(nome))
        return recusaEmitente(u"EMITENTE NÃO TEM RAZÃO SOCIAL PREENCHIDA");
    // The ampersand becomes E before LimpaCaracteres runs, so "SILVA & FILHOS" turns into "SILVA E
    // FILHOS" whatever that call removes.
    e.EMIT_RAZAO = core::LimpaCaracteres(REPARA_ACENTUACAO(nome).replace(u'&', u'E'));
    e.EMIT_FANTASIA = e.EMIT_RAZAO;

    e.EMIT_UF = r.texto("EMP_UF").toUpper();
    if (!nfe::entry::ValidaUF(e.EMIT_UF))
        return recusaEmitente(u"EMITENTE NÃO TEM ESTADO PREENCHIDO");

    const QString ie = r.texto("EMP_IE");
    // Only this exact text is taken as exempt here. Any other value is reduced to its digits and
    // validated against the state; one without digits is accepted as an empty registration.
    if (ie == QLatin1String("ISENTO")) {
        e.EMIT_IE = QStringLiteral("ISENTO");
    } else {
        e.EMIT_IE = core::Digitos(ie);
        if (!e.EMIT_IE.isEmpty() && !taxation::ValidaInscricaoEstadual(e.EMIT_UF, e.EMIT_IE))
            return recusaEmitente(u"IE DO EMITENTE INVALIDA");
    }

    e.EMIT_CNPJ = core::Digitos(r.texto("EMP_CNPJ"));
    if (e.EMIT_CNPJ.size() != 14 || !core::ValidaCnpj(e.EMIT_CNPJ))
        return recusaEmitente(u"CNPJ DO EMITENTE NÃO É VALIDO");

    const QString endereco = r.texto("EMP_END");
    if (vazioBlocosNotaFisc(endereco))
        return recusaEmitente(u"EMITENTE NÃO TEM ENDEREÇO PREENCHIDO");
    ruaENumeroNotaFisc(endereco, e.EMIT_LOGRADOURO, e.EMIT_NUMERO);

    const QString bairro = r.texto("EMP_BAI");
    if (vazioBlocosNotaFisc(bairro))
        return recusaEmitente(u"EMITENTE NÃO TEM BAIRRO PREENCHIDO");
    e.EMIT_BAIRRO = limpoBlocosNotaFisc(bairro);

    const QString cidade = r.texto("EMP_CID");
    if (vazioBlocosNotaFisc(cidade))
        return recusaEmitente(u"EMITENTE NÃO TEM CIDADE PREENCHIDO");
    const std::optional<CidadeNotaFisc> c = cidadeNotaFisc(cidade, e.EMIT_UF);
    if (!c)
        return recusaEmitente(u"CIDADE NÃO LOCALIZADA");
    e.EMIT_COD_MUNICIPIO = c->codigo;
    e.EMIT_MUNICIPIO = c->nome;

    // The first two digits of a municipality code are its state's: 3550308 gives 35, which SiglaUF
    // has to turn into the issuer's own EMP_UF. This catches a city stored by code, which was
    // found without looking at the state.
    e.EMIT_COD_UF = e.EMIT_COD_MUNICIPIO.left(2);
    if (nfe::entry::SiglaUF(e.EMIT_COD_UF) != e.EMIT_UF)
        return recusaEmitente(u"CIDADE NÃO PERTENCE AO ESTADO");

    e.EMIT_CEP = core::Digitos(r.texto("EMP_CEP"));
    if (e.EMIT_CEP.isEmpty())
        return recusaEmitente(u"EMITENTE NÃO TEM CEP PREENCHIDO");

    // The telephone is optional: no digits leaves it empty without a refusal.
    e.EMIT_FONE = core::Digitos(r.texto("EMP_TEL1"));

    e.EMIT_REGIME = r.texto("EMP_REGIME");
    if (vazioBlocosNotaFisc(e.EMIT_REGIME))
        return recusaEmitente(u"EMITENTE NÃO TEM REGIME SELECIONADO");

    DADOS_EMITENTE_NFE() = e;
    return true;
}

bool PREENCHE_DADOS_DESTINATARIO(const QString& codigo)
{
    LIMPA_DADOS_DESTINATARIO();
    MENSAGEM_ERRO_NFE().clear();
    nfe::transmission::DadosDestinatarioNfe d;
    // This flag does not come from the client's row. It is carried over from the shared block as
    // LIMPA_DADOS_DESTINATARIO left it, because the assignment at the end replaces the whole block
    // and would otherwise overwrite it with the local default.
    d.DEST_NAO_CONTRIBUINTE = DADOS_DESTINATARIO_NFE().DEST_NAO_CONTRIBUINTE;

    const core::Registros r = linhaDoCadastro(
        QStringLiteral("SELECT CLIRAZ, CLINOM, CLIUF, CLICNPJ, CLIIE, CLICPF, CLIEND, CLIBAI, CLICID, CLICEP, CLITEL, "
                       "CLITELREF FROM CLIENTES WHERE CLICOD = ?"),
        codigo);
    if (r.eof())
        return recusaDestinatario(u"CLIENTE NÃO LOCALIZADO");

    // The cut to 50 characters comes before the blank test and the accent repair. CLINOM is used
    // only when that part of CLIRAZ is blank.
    QString nome = r.texto("CLIRAZ").left(50);
    if (vazioBlocosNotaFisc(nome))
        nome = r.texto("CLINOM").left(50);
    if (vazioBlocosNotaFisc(nome))
        return recusaDestinatario(u"CLIENTE NÃO TEM NOME PREENCHIDO");
    d.DEST_NOME = REPARA_ACENTUACAO(nome).replace(u'&', u'E');

    d.DEST_UF = r.texto("CLIUF").toUpper();
    if (!nfe::entry::ValidaUF(d.DEST_UF))
        return recusaDestinatario(u"CLIENTE NÃO TEM ESTADO PREENCHIDO");

    const QString cnpj = core::Digitos(r.texto("CLICNPJ"));
    const QString cpf = core::Digitos(r.texto("CLICPF"));
    // The CNPJ takes precedence: a client with both documents is treated as a firm, and an invalid
    // CNPJ is refused without trying the CPF. A CNPJ that does not have 14 digits counts as absent
    // and leads on to the CPF.
    if (cnpj.size() == 14) {
        if (!core::ValidaCnpj(cnpj))
            return recusaDestinatario(u"CLIENTE TEM CNPJ INVALIDO CADASTRADO");
        d.DEST_TIPO_DOC = QStringLiteral("CNPJ");
        d.DEST_CNPJ_CPF = cnpj;
        // A stored ISENTO (and its common misspelling), in any case, is the exempt registration.
        const QString ie = r.texto("CLIIE");
        const QString palavra = ie.trimmed().toUpper();
        if (palavra == QLatin1String("ISENTO") || palavra == QLatin1String("INSENTO")) {
            d.DEST_IE = QStringLiteral("ISENTO");
        } else {
            d.DEST_IE = core::Digitos(ie);
            // A registration without digits passes as empty; only one with digits is validated
            // against the client's state.
            if (!d.DEST_IE.isEmpty() && !taxation::ValidaInscricaoEstadual(d.DEST_UF, d.DEST_IE))
                return recusaDestinatario(u"IE DO DESTINATARIO INVALIDA");
        }
    } else if (cpf.size() == 11) {
        if (!core::ValidaCpf(cpf))
            return recusaDestinatario(u"CLIENTE TEM CPF INVALIDO CADASTRADO");
        // With a CPF the client's CLIIE is not looked at, so DEST_IE keeps its initial value.
        d.DEST_TIPO_DOC = QStringLiteral("CPF");
        d.DEST_CNPJ_CPF = cpf;
    } else {
        return recusaDestinatario(u"CLIENTE NÃO TEM CPF/CNPJ PREENCHIDO");
    }

    const QString endereco = r.texto("CLIEND");
    if (vazioBlocosNotaFisc(endereco))
        return recusaDestinatario(u"CLIENTE NÃO TEM ENDEREÇO PREENCHIDO");
    ruaENumeroNotaFisc(endereco, d.DEST_LOGRADOURO, d.DEST_NUMERO);

    const QString bairro = r.texto("CLIBAI");
    if (vazioBlocosNotaFisc(bairro))
        return recusaDestinatario(u"CLIENTE NÃO TEM BAIRRO PREENCHIDO");
    d.DEST_BAIRRO = limpoBlocosNotaFisc(bairro);

    const QString cidade = r.texto("CLICID");
    if (vazioBlocosNotaFisc(cidade))
        return recusaDestinatario(u"CLIENTE NÃO TEM CIDADE PREENCHIDO");
    const std::optional<CidadeNotaFisc> c = cidadeNotaFisc(cidade, d.DEST_UF);
    if (!c)
        return recusaDestinatario(u"CIDADE NÃO LOCALIZADA");
    d.DEST_COD_MUNICIPIO = c->codigo;
    d.DEST_MUNICIPIO = c->nome;

    d.DEST_CEP = core::Digitos(r.texto("CLICEP"));
    if (d.DEST_CEP.isEmpty())
        return recusaDestinatario(u"CLIENTE NÃO TEM CEP PREENCHIDO");

    // CLITELREF steps in only when CLITEL has no digits; if neither has, the telephone stays empty
    // and the client is still accepted.
    d.DEST_FONE = core::Digitos(r.texto("CLITEL"));
    if (d.DEST_FONE.isEmpty())
        d.DEST_FONE = core::Digitos(r.texto("CLITELREF"));

    // The shared block is replaced in one assignment after the last check, so a refused client
    // never leaves half of its data there.
    DADOS_DESTINATARIO_NFE() = d;
    return true;
}

} // namespace nfe_legacy::transmission

/*
 * Reads a customer or supplier row and turns it into the recipient of a note, with the messages
 * the window has to show. LeDestinatario checks document, name, street, district, state and city
 * in that order and stops at the first refusal, so a refused result keeps the fields filled up to
 * there. The other functions answer smaller questions about a note: the house number, a state
 * registration, whether a number is already used, the issuer's state, and whether both parties
 * were chosen. The queries share the general connection.
 */
#include "destinatarionfe.h"

#include "core/conexao.h"
#include "core/documentos.h"
#include "core/filtros.h"
#include "core/registros.h"

namespace nfe::entry {
namespace {

using platform::Icon;

core::Conexao& cxDestinatarionfe() { return core::CONEXAO_GERAL(); }

// Accepts only the characters 0 to 9, not the digits of other scripts, and refuses an empty text.
bool soAlgarismos(const QString& texto)
{
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return !texto.isEmpty();
}

// The 11 digits of a CPF written "000.000.000-00".
QString digitosCpf(const QString& cpf) { return cpf.mid(0, 3) + cpf.mid(4, 3) + cpf.mid(8, 3) + cpf.mid(12, 2); }

// The 14 digits of a CNPJ written "00.000.000/0000-00".
QString digitosCnpj(const QString& cnpj)
{
    // Skips the punctuation by position: "12.345.678/0001-95" gives "12345678000195". Nothing is
    // verified here, so the caller tests the length of 18 before and the digits after.
    return cnpj.mid(0, 2) + cnpj.mid(3, 3) + cnpj.mid(7, 3) + cnpj.mid(11, 4) + cnpj.mid(16, 2);
}

platform::Message obrigatorio(const QString& texto) { return {QStringLiteral("CAMPO OBRIGATÓRIO"), texto, Icon::Critical}; }

// The city column may hold a code or a name. A text of digits is looked up in CIDADES and its name
// returned as stored, empty when the code has no row; any other text is taken as the name itself,
// in upper case.
QString municipio(const QString& cidade)
{
    if (!soAlgarismos(cidade))
        return cidade.toUpper();
    core::Registros r = cxDestinatarionfe().consulta(QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_COD = ? LIMIT 1"), {cidade});
    return r.eof() ? QString() : r.texto(0);
}

} // namespace

// The result starts with existe and aceito false, and each early return leaves aceito that way. A
// caller can therefore tell a missing row (existe false, no message) from a refused one (existe
// true, the last message saying why).
DestinatarioLido LeDestinatario(const QString& codigo, OrigemDestinatario origem)
{
    DestinatarioLido d;
    d.codigo = codigo;
    // Codes are numbers: anything else names no row.
    if (!soAlgarismos(codigo))
        return d;
    const bool cliente = origem == OrigemDestinatario::Cliente;
    // The supplier query renames its columns to the customer ones and supplies empty texts for CPF
    // and regime, so the checks below read both tables by the same names. A column added to one
    // query is needed in the other if those checks read it.
    core::Registros r = cliente
        ? cxDestinatarionfe().consulta(QStringLiteral("SELECT CLINOM, CLINOMFANTASIA, CLICPF, CLICNPJ, CLIREGIME, CLIEND, CLIBAI, "
                                       "CLIUF, CLICID FROM CLIENTES WHERE CLICOD = ? LIMIT 1"),
                        {codigo})
        : cxDestinatarionfe().consulta(QStringLiteral("SELECT FORNOM AS CLINOM, FORFAN AS CLINOMFANTASIA, '' AS CLICPF, "
                                       "FORCNPJ AS CLICNPJ, '' AS CLIREGIME, FOREND AS CLIEND, FORBAI AS CLIBAI, "
                                       "FORUF AS CLIUF, FORCID AS CLICID FROM FORNECEDORES WHERE FORCOD = ? LIMIT 1"),
                        {codigo});
    if (r.eof())
        return d;
    d.existe = true;

    bool achou = false;
    const QString cnpj = r.texto(QStringLiteral("CLICNPJ"));
    // For this origin the punctuation does not matter: the CNPJ is judged by its digits, while
    // numeroDocumento keeps the text as stored.
    if (origem == OrigemDestinatario::Fornecedor) {
        const QString digitos = core::Digitos(cnpj);
        if (digitos.size() == 14 && !core::SemDocumento(digitos) && core::ValidaCnpj(digitos)) {
            d.tipoDocumento = QStringLiteral("CNPJ");
            d.numeroDocumento = cnpj;
            d.regime = QStringLiteral("FORNECEDOR");
            achou = true;
        }
    } else {
        if (cliente) {
            const QString cpf = r.texto(QStringLiteral("CLICPF"));
            // The length of 14 is tested first because digitosCpf cuts at fixed positions, which
            // only fit the punctuated form.
            if (cpf.size() == 14 && !core::SemDocumento(cpf) && core::ValidaCpf(digitosCpf(cpf))) {
                d.numeroDocumento = cpf;
                d.tipoDocumento = QStringLiteral("CPF");
                achou = true;
            }
        }
        // A CNPJ column holding only its empty mask (how the register stores a
        // natural person's) or zeros names no CNPJ: the CPF found stands.
        if (cnpj.size() == 18 && !core::SemDocumento(cnpj)) {
            // Runs after the CPF, so a customer with both documents valid goes out with the CNPJ.
            // A text of the right length with anything but digits between its punctuation changes
            // nothing.
            if (const QString digitos = digitosCnpj(cnpj); soAlgarismos(digitos)) {
                if (core::ValidaCnpj(digitos)) {
                    d.tipoDocumento = QStringLiteral("CNPJ");
                    d.numeroDocumento = cnpj;
                    // The regime is read only along with a valid CNPJ; a customer accepted by CPF
                    // keeps it empty and gets no warning about it.
                    d.regime = cliente ? r.texto(QStringLiteral("CLIREGIME")) : QStringLiteral("FORNECEDOR");
                    achou = true;
                    // Only a customer can get here without a regime, since suppliers receive a
                    // fixed text.
                    if (d.regime.isEmpty())
                        d.mensagens << platform::Message {QStringLiteral("ATENÇÃO"),
                                                          QStringLiteral("ESTE CLIENTE NÃO TEM REGIME CADASTRADO, "
                                                                         "VERIFIQUE."),
                                                          Icon::Information};
                } else {
                    // A CNPJ made of digits that fails its check also cancels a CPF accepted
                    // above, so the recipient is refused just below.
                    achou = false;
                }
            }
        }
    }
    if (!achou) {
        d.mensagens << obrigatorio(QStringLiteral("ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE"));
        return d;
    }

    QString nome = r.texto(QStringLiteral("CLINOM"));
    // The trade name stands in when the name is empty; the refusal comes only when both are.
    if (nome.isEmpty())
        nome = r.texto(QStringLiteral("CLINOMFANTASIA"));
    if (nome.isEmpty()) {
        d.mensagens << obrigatorio(QStringLiteral("ESTE CLIENTE NÃO TEM NOME/RAZÃO SOCIAL PREENCHIDO(a), VERIFIQUE"));
        return d;
    }
    d.razaoNome = nome.toUpper();
    const QString endereco = r.texto(QStringLiteral("CLIEND"));
    if (endereco.isEmpty()) {
        d.mensagens << obrigatorio(QStringLiteral("ESTE CLIENTE NÃO TEM UM ENDEREÇO PREENCHIDO, VERIFIQUE"));
        return d;
    }
    d.endereco = endereco.toUpper();
    d.numero = NumeroDoEndereco(endereco);
    const QString bairro = r.texto(QStringLiteral("CLIBAI"));
    if (bairro.isEmpty()) {
        d.mensagens << obrigatorio(QStringLiteral("ESTE CLIENTE NÃO TEM BAIRRO DO ENDEREÇO PREENCHIDO, VERIFIQUE"));
        return d;
    }
    d.bairro = bairro.toUpper();
    const QString uf = r.texto(QStringLiteral("CLIUF"));
    if (uf.isEmpty()) {
        d.mensagens << obrigatorio(QStringLiteral("ESTE CLIENTE NÃO TEM UF PREENCHIDO, VERIFIQUE"));
        return d;
    }
    d.uf = uf.toUpper();
    const QString cidade = r.texto(QStringLiteral("CLICID"));
    if (cidade.isEmpty()) {
        d.mensagens << obrigatorio(QStringLiteral("ESTE CLIENTE NÃO TEM CIDADE PREENCHIDA, VERIFIQUE"));
        return d;
    }
    d.municipio = municipio(cidade);
    // Reached only when no check above has returned, which is what makes aceito mean that the
    // whole recipient was read.
    d.aceito = true;
    return d;
}

// Walks back from the end, first over blanks and then over digits. "RUA A 123  " has its digits at
// 6 to 8 and gives "123"; "RUA A 12B" ends in a letter and gives "S/N".
QString NumeroDoEndereco(const QString& endereco)
{
    qsizetype fim = endereco.size();
    while (fim > 0 && endereco[fim - 1] == u' ')
        --fim;
    qsizetype inicio = fim;
    while (inicio > 0 && endereco[inicio - 1] >= u'0' && endereco[inicio - 1] <= u'9' && fim - inicio < 10)
        --inicio;
    return inicio == fim ? QStringLiteral("S/N") : endereco.mid(inicio, fim - inicio);
}

bool VerificaInscEstadual(const QString& inscricao)
{
    const QString digitos = core::Digitos(inscricao);
    if (digitos.size() < 8)
        return false;
    int soma = 0;
    for (int i = 0; i < 8; ++i)
        soma += (9 - i) * digitos[i].digitValue();
    // Equivalent to the weighted sum leaving remainder 3 when divided by 11. For "10001000" the
    // sum is 9 + 5 = 14, and 140 % 11 is 8, so it passes. Digits after the eighth play no part.
    return (10 * soma) % 11 == 8;
}

// An empty series or number answers false, because there is nothing yet to call new.
bool NotaNova(const QString& serie, const QString& numero)
{
    if (serie.isEmpty() || numero.isEmpty())
        return false;
    bool okSerie = false, okNumero = false;
    const qint64 s = serie.toLongLong(&okSerie);
    const qint64 n = numero.toLongLong(&okNumero);
    // A text that is no number matches no stored note.
    if (!okSerie || !okNumero)
        return true;
    // Signs are dropped on both sides, so a note stored as -120 also occupies number 120 of its
    // series. Comparing as numbers makes leading zeros in the typed text irrelevant.
    core::Registros r = cxDestinatarionfe().consulta(QStringLiteral("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA "
                                                     "WHERE ABS(NFE_SERIE) = ? AND ABS(NFE_NUMERO) = ?"),
                                      {qAbs(s), qAbs(n)});
    return r.eof() || r.campo(0).toLongLong() == 0;
}

QString UfDoEmitente(const QString& cnpj)
{
    if (cnpj.isEmpty())
        return {};
    // The CNPJ is compared as it was passed, without stripping punctuation, so it has to be
    // written the way EMPRESAS stores it.
    core::Registros r = cxDestinatarionfe().consulta(QStringLiteral("SELECT EMP_UF FROM EMPRESAS WHERE EMP_CNPJ = ? LIMIT 1"), {cnpj});
    return r.eof() ? QString() : r.texto(0);
}

bool EmitenteEDestinatarioEscolhidos(QWidget* pai, const QString& cnpjEmitente, const QString& documentoDestinatario)
{
    // The issuer is tested first: with both missing, only the message about the issuer appears.
    const QString falta = cnpjEmitente.isEmpty()        ? QStringLiteral("PESQUISE O EMITENTE PRIMEIRO")
        : documentoDestinatario.isEmpty() ? QStringLiteral("PESQUISE O DESTINATARIO PRIMEIRO")
                                          : QString();
    if (falta.isEmpty())
        return true;
    platform::interaction().show(
        pai, {QStringLiteral("ATENÇÃO"), falta, platform::Icon::Information, {platform::Button::Ok}, platform::Button::Ok});
    return false;
}

} // namespace nfe::entry

/*
 * Reads one firm, customer or supplier row from the database, checks it, and turns its columns
 * into the plain values a note's data file needs. The results go into two process-wide records,
 * one for the issuer and one for the recipient, which the rest of the program reads through their
 * accessors, so each load replaces what the previous one left. Both loaders empty their record
 * before checking, so a refused check never leaves the former firm or customer behind. The helpers
 * strip punctuation and accents, split addresses and look up city codes. The issuer also carries
 * the opened certificate password, which is why its clearing does more than reset the fields.
 */
#include "emitentenfe.h"

#include "core/conexao.h"
#include "core/documentos.h"
#include "core/cp1252.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "platform/interaction.h"

#include <QStringList>

namespace nfe::transmission {

namespace {

// Longest run of digits taken as a house number: "RUA A 12345678901" ends in eleven digits, so the
// number is "2345678901" and the first digit stays in the street, "RUA A 1".
constexpr int MaximoDigitosNumero = 10;

void Erro(const QString& texto)
{
    platform::aviso(nullptr, texto, platform::Icon::Critical);
}

// Without accents, upper case.
QString Plano(const QString& texto)
{
    return core::maiusculas(core::RemoveAcentos(texto));
}

// `marcas` is a set of single characters, not a substring: each one is removed wherever it occurs,
// so "12.345-6" with "-." gives "123456". The text comes by value, so the caller's string keeps
// its punctuation.
QString SemMarcasEmitentenfe(QString texto, const QString& marcas)
{
    for (QChar m : marcas)
        texto.remove(m);
    return texto;
}

// The text is a whole number of digits only (surrounding blanks allowed).
bool Numerico(const QString& texto)
{
    return core::SoDigitos(texto.trimmed());
}

// Overwrites the characters before the text lets them go.
void Apaga(QString& texto)
{
    // The fill has to come first: after clear() the length is zero and there would be no
    // characters left to write over.
    texto.fill(QChar(u'\0'));
    texto.clear();
    texto.squeeze();
}

// CID_COD of the first CIDADES row (in CID_COD order) of that name and, when
// given, state; empty when there is none. With `soNumerico` only rows whose
// code is numeric count.
QString CodigoCidade(const QString& nome, const QString& uf, bool comUf, bool soNumerico, bool* achada = nullptr)
{
    // The ordering makes the answer repeatable when several cities share a name: the lowest
    // CID_COD wins. `achada` is kept apart from the result because a row can match and still hold
    // an empty code.
    QString sql = QStringLiteral("SELECT CID_COD FROM CIDADES WHERE CID_NOM = ?");
    QVariantList valores {nome};
    // The flag decides, not the content of `uf`: with `comUf` set, an empty state is still
    // compared with CID_EST.
    if (comUf) {
        sql += QStringLiteral(" AND CID_EST = ?");
        valores << uf;
    }
    sql += QStringLiteral(" ORDER BY CID_COD");
    core::Registros r = core::CONEXAO_GERAL().consulta(sql, valores);
    for (; !r.eof(); r.proximo()) {
        const QString codigo = r.texto(0);
        if (soNumerico && !Numerico(codigo))
            continue;
        if (achada)
            *achada = true;
        return codigo;
    }
    if (achada)
        *achada = false;
    return {};
}

} // namespace

EmitenteAcbr& EMITENTE_ACBR()
{
    // Built on the first call and kept until the program ends. A caller holding the reference sees
    // its values change at the next load or clear.
    static EmitenteAcbr emitente;
    return emitente;
}

DestinatarioAcbr& DESTINATARIO_ACBR()
{
    static DestinatarioAcbr destinatario;
    return destinatario;
}

void LimpaEmitenteAcbr()
{
    EmitenteAcbr& e = EMITENTE_ACBR();
    // Must run before the assignment below, which would otherwise release the password's buffer
    // with its characters still in it.
    Apaga(e.SENHACERTIFICADO);
    e = EmitenteAcbr{};
}

void LimpaDestinatarioAcbr()
{
    DESTINATARIO_ACBR() = DestinatarioAcbr{};
}

RuaENumero SeparaNumeroEndereco(const QString& endereco)
{
    // Walks back from the end while it meets digits 0 to 9, so "AV BRASIL, 1500" gives "AV BRASIL,
    // " and "1500", while "RUA A 12B" gives no number at all. The comparison is with the ASCII
    // digits, so digits of other scripts stop the walk. An empty address never enters the loop and
    // gives two empty parts.
    qsizetype inicio = endereco.size();
    while (inicio > 0 && endereco.size() - inicio < MaximoDigitosNumero && endereco.at(inicio - 1) >= QLatin1Char('0')
           && endereco.at(inicio - 1) <= QLatin1Char('9'))
        --inicio;
    return {endereco.left(inicio), endereco.mid(inicio)};
}

RuaENumero SeparaRuaENumero(const QString& endereco)
{
    // The split works on the address as stored and only the street is cleaned afterwards, so the
    // cleaning cannot alter the number.
    RuaENumero r = SeparaNumeroEndereco(endereco);
    r.rua = core::LimpaCaracteresMantemPontuacao(core::maiusculas(core::LimpaCaracteres(core::RemoveAcentos(r.rua))));
    if (r.numero.isEmpty())
        r.numero = QStringLiteral("S/N");
    return r;
}

bool CarregaEmitenteNFe(const QString& codigo)
{
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT EMP_NOM, EMP_RSOC, EMP_IE, EMP_CNPJ, EMP_REGIME, EMP_END, EMP_BAI, EMP_CID, EMP_IM, "
                       "EMP_UF, EMP_CEP, EMP_TEL1, EMP_CNAE, EMP_NSERIECERTIFICADO, EMP_SENHACERTIFICADO "
                       "FROM EMPRESAS WHERE EMP_COD = ?"),
        {codigo.trimmed()});
    if (r.eof()) {
        LimpaEmitenteAcbr();
        Erro(QStringLiteral("Emitente Inválido, verifique !"));
        return false;
    }
    // From here to the filling below the record stays empty, so a failed check leaves no issuer
    // rather than the one loaded before.
    LimpaEmitenteAcbr();
    // The indexes follow the order of the SELECT list; a column inserted in the middle of it
    // shifts all the later ones.
    const QString nome = r.texto(0), ie = r.texto(2), cnpj = r.texto(3), regime = r.texto(4), endereco = r.texto(5),
                  bairro = r.texto(6), cidade = r.texto(7), im = r.texto(8), uf = r.texto(9), cep = r.texto(10),
                  fone = r.texto(11), cnae = r.texto(12), serieCertificado = r.texto(13);
    QString senha = r.texto(14);

    // Checked in this order, and only the first empty column is reported. The entries hold
    // references to the strings above, so they must not outlive them. City, phone, regime, IM and
    // CNAE are not checked and may reach the record empty.
    const struct {
        const QString& valor;
        const char16_t* mensagem;
    } checagens[] = {
        {nome, u"Razão Social do Emitente Inválida, verifique!"},
        {cnpj, u"CNPJ do Emitente Inválido, verifique!"},
        {ie, u"IE do Emitente Inválida, verifique!"},
        {endereco, u"Logradouro do Emitente Inválida, verifique!"},
        {bairro, u"Bairro do Emitente Inválida, verifique!"},
        {uf, u"UF do Emitente Inválida, verifique!"},
        {cep, u"CEP do Emitente Inválida, verifique!"},
    };
    for (const auto& c : checagens)
        if (c.valor.isEmpty()) {
            Apaga(senha);
            Erro(QString::fromUtf16(c.mensagem));
            return false;
        }

    // The firm register seals the password; a value older installations kept
    // in the clear is used as it is.
    if (core::EhCifrado(senha)) {
        std::optional<QString> aberta = core::Decifra(senha);
        Apaga(senha);
        // A sealed password that cannot be opened ends the load before anything is written to the
        // record.
        if (!aberta) {
            Erro(QStringLiteral("A senha do certificado digital do emitente não foi protegida com a chave desta "
                                "instalação; informe-a de novo no cadastro da empresa e grave."));
            return false;
        }
        senha = *aberta;
        Apaga(*aberta);
    }

    EmitenteAcbr& e = EMITENTE_ACBR();
    e.CNPJCPF = SemMarcasEmitentenfe(cnpj, QStringLiteral("/-."));
    e.xNome = Plano(nome);
    e.xFant = e.xNome;
    e.IE = Plano(ie);
    e.IM = im;
    e.CNAE = cnae;
    // An empty regime, or text other than exactly 1, 2 or 3, is taken as "1".
    e.CRT = (regime == QLatin1String("1") || regime == QLatin1String("2") || regime == QLatin1String("3"))
        ? regime
        : QStringLiteral("1");
    const RuaENumero rua = SeparaRuaENumero(endereco);
    e.xLgr = rua.rua;
    e.nro = rua.numero;
    e.xBairro = Plano(bairro);
    e.xMun = Plano(cidade);
    // Searched by the plain upper-case name just stored, not by the register's own text. No match
    // leaves cMun empty and does not refuse the firm.
    e.cMun = CodigoCidade(e.xMun, QString(), false, false);
    e.UF = Plano(uf);
    e.CEP = SemMarcasEmitentenfe(cep, QStringLiteral("-."));
    e.Fone = SemMarcasEmitentenfe(fone, QStringLiteral("-.()"));
    // Needs e.UF to be filled already. A state that is not in ESTADOS leaves cUF empty without
    // stopping the load.
    core::Registros est = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT ID_ESTADO FROM ESTADOS WHERE EST_SIGL = ?"), {e.UF});
    e.cUF = est.eof() ? QString() : est.texto(0);
    e.NSERIECERTIFICADO = serieCertificado;
    e.SENHACERTIFICADO = senha;
    Apaga(senha);
    // An address made only of digits, such as "123", passes the empty check above but splits into
    // an empty street and number 123, so the answer is still false.
    return !e.xLgr.isEmpty();
}

bool CarregaDestinatarioNFe(const QString& codigo, const QString& tipo)
{
    LimpaDestinatarioAcbr();
    const bool cliente = tipo == QLatin1String("C");
    if (!cliente && tipo != QLatin1String("F"))
        return true;

    DestinatarioAcbr& d = DESTINATARIO_ACBR();
    // Every recipient loaded gets the same country. It is written before the checks, so each
    // refusal below has to clear the record again.
    d.cPais = QStringLiteral("1058");
    d.xPais = QStringLiteral("BRASIL");
    const QString mensagemCnpj = QStringLiteral("CNPJ do Destinatário inválido!, verifique. ");
    const QString mensagemNome = QStringLiteral("Nome do Destinatário inválido!, verifique. ");
    const QString mensagemBairro = QStringLiteral("Bairro do Destinatário inválido!, verifique. ");
    const QString mensagemCidade = QStringLiteral("Cidade do Destinatário inválido!, verifique. ");
    // Resets the shared record, shows the message and gives false, so that each check is a single
    // return. `d` stays valid, since the object is emptied in place and not replaced.
    const auto recusa = [](const QString& mensagem) {
        LimpaDestinatarioAcbr();
        Erro(mensagem);
        return false;
    };

    if (cliente) {
        core::Registros r = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT CLITIPO, CLICNPJ, CLICPF, CLINOM, CLIEND, CLIIE, CLIBAI, CLICID_COD, CLIUF, "
                           "CLICEP, CLITEL, CLIEMAIL, CLIRAZ FROM CLIENTES WHERE CLICOD = ?"),
            {codigo.trimmed()});
        if (r.eof()) {
            LimpaDestinatarioAcbr();
            return false;
        }
        const QString tipoPessoa = r.texto(0), cnpj = r.texto(1), cpf = r.texto(2), nome = r.texto(3),
                      endereco = r.texto(4), ie = r.texto(5), bairro = r.texto(6), cidade = r.texto(7),
                      uf = r.texto(8), cep = r.texto(9), fone = r.texto(10), email = r.texto(11), razao = r.texto(12);
        // Only "F" is treated as a person and checked by CPF; any other value, an empty one
        // included, goes by the CNPJ.
        const bool fisica = tipoPessoa == QLatin1String("F");
        // A column holding only its empty mask, or zeros, is no document.
        if (fisica && core::SemDocumento(cpf))
            return recusa(QStringLiteral("CPF do Destinatário inválido!, verifique. "));
        if (!fisica && core::SemDocumento(cnpj))
            return recusa(mensagemCnpj);
        if (nome.isEmpty() || endereco.isEmpty())
            return recusa(mensagemNome);
        if (bairro.isEmpty())
            return recusa(mensagemBairro);
        // The customer register keeps the city's code, not its name, so the text must be a number
        // here.
        if (!Numerico(cidade))
            return recusa(mensagemCidade);

        d.CNPJCPF = SemMarcasEmitentenfe(fisica ? cpf : cnpj, QStringLiteral("-/."));
        d.xNome = Plano(razao);
        const QString digitosIe = SemMarcasEmitentenfe(ie, QStringLiteral("-./")).trimmed();
        // A customer whose registration is not a number is taken as a
        // non-contributor, exempt ones too.
        d.indIEDest = Numerico(digitosIe) ? QStringLiteral("1") : QStringLiteral("9");
        // "12.345-6" gives indicator 1 and IE "123456"; a text such as "ISENTO" gives indicator 9
        // and an empty IE.
        d.IE = d.indIEDest == QLatin1String("1") ? digitosIe : QString();
        d.Email = email;
        const RuaENumero rua = SeparaRuaENumero(endereco);
        d.xLgr = rua.rua;
        d.nro = rua.numero;
        d.xBairro = Plano(bairro);
        d.cMun = cidade;
        // The reverse of the issuer's lookup: the code is known and the name is fetched. A code
        // without a row leaves xMun empty and the load still succeeds.
        core::Registros c = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_COD = ?"), {cidade});
        d.xMun = c.eof() ? QString() : c.texto(0);
        d.UF = uf;
        d.CEP = SemMarcasEmitentenfe(cep, QStringLiteral("-."));
        d.Fone = SemMarcasEmitentenfe(fone, QStringLiteral("()-."));
        return true;
    }

    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT FORNOM, FORCNPJ, FORCPF, FOREND, FORBAI, FORCID, FORUF, FORCEP, FORTEL1, FORIE, "
                       "FORMAIL FROM FORNECEDORES WHERE FORCOD = ?"),
        {codigo.trimmed()});
    if (r.eof()) {
        LimpaDestinatarioAcbr();
        return false;
    }
    const QString nome = r.texto(0), cnpj = r.texto(1), cpf = r.texto(2), endereco = r.texto(3),
                  bairro = r.texto(4), cidade = r.texto(5), uf = r.texto(6), cep = r.texto(7), fone = r.texto(8),
                  ie = r.texto(9), email = r.texto(10);
    if (core::SemDocumento(cnpj))
        return recusa(mensagemCnpj);
    if (nome.isEmpty() || endereco.isEmpty())
        return recusa(mensagemNome);
    if (bairro.isEmpty())
        return recusa(mensagemBairro);
    // A supplier's city that is not a number must match, by name, a row with a numeric code. Only
    // `achada` matters here; the code itself is looked up again below, with the state.
    if (!Numerico(cidade)) {
        bool achada = false;
        CodigoCidade(cidade, QString(), false, true, &achada);
        if (!achada)
            return recusa(mensagemCidade);
    }

    // A CPF that is really filled in wins over the CNPJ. SemDocumento first turns a bare mask or
    // zeros into no CPF, so that they cannot win.
    const QString semMarcasCpf = core::SemDocumento(cpf) ? QString() : SemMarcasEmitentenfe(cpf, QStringLiteral("-/."));
    d.CNPJCPF = semMarcasCpf.isEmpty() ? SemMarcasEmitentenfe(cnpj, QStringLiteral("-/.")) : semMarcasCpf;
    d.xNome = Plano(nome);
    const QString digitosIe = SemMarcasEmitentenfe(ie, QStringLiteral("-./")).trimmed();
    // A registration that is not a number gives 2 for a supplier, where the customer branch gives
    // 9.
    d.indIEDest = Numerico(digitosIe) ? QStringLiteral("1") : QStringLiteral("2");
    d.IE = d.indIEDest == QLatin1String("1") ? digitosIe : QString();
    d.Email = email;
    const RuaENumero rua = SeparaRuaENumero(endereco);
    // Splitting "RUA A 12" leaves "RUA A " with the blank that stood before the number; it is
    // trimmed here.
    d.xLgr = rua.rua.trimmed();
    d.nro = rua.numero;
    d.xBairro = Plano(bairro);
    d.cMun = CodigoCidade(cidade, uf, true, false);
    d.xMun = cidade;
    d.UF = uf;
    d.CEP = SemMarcasEmitentenfe(cep, QStringLiteral("-."));
    d.Fone = SemMarcasEmitentenfe(fone, QStringLiteral("-."));
    return true;
}

} // namespace nfe::transmission

/*
 * Loads the issuer and the recipient of a note from the registers into two records shared by the
 * whole process, and posts a note to the accounts receivable. The loaders check field by field and
 * return false at the first one that cannot be used. PREENCHE_DADOS_DESTINATARIO then empties the
 * recipient and leaves a reason in FALHA_DADOS_DESTINATARIO, while the other two leave the fields
 * filled so far and give no reason, so a record is usable only after a true result.
 * LancaContasReceberNFe does not use these records: it reads the note's rows and writes titles and
 * items in one transaction.
 */
#include "carregadoresnfe.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/documentos.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "nfe/entry/codigosnfe.h"
#include "nfe/entry/reparosnfe.h"
#include "platform/relogio.h"
#include "taxation/validaie.h"

#include <QDate>

#include <algorithm>
#include <optional>
#include <vector>

namespace nfe::transmission {

namespace {

using nfe::entry::REPARA_ACENTUACAO;

// Accents made plain and the special characters removed.
QString limpo(const QString& texto) { return core::LimpaCaracteres(REPARA_ACENTUACAO(texto)); }

bool vazio(const QString& texto) { return texto.trimmed().isEmpty(); }

// The first that holds a digit, as digits; empty when none does.
QString primeiroTelefone(std::initializer_list<QString> telefones)
{
    for (const QString& t : telefones) {
        const QString d = core::Digitos(t);
        if (!d.isEmpty())
            return d;
    }
    return {};
}

std::optional<qlonglong> codigoDoCadastro(const QString& codigo) { return core::InteiroDigitado(codigo); }

// Pads with zeros on the left: "1" and "123" give "001000000123". A part already longer than its
// width is kept whole, not cut.
QString codigoDaNota(const QString& serie, const QString& numero)
{
    return serie.rightJustified(3, u'0') + numero.rightJustified(9, u'0');
}

// Empties the record before the reason is stored, so a refused load leaves no half-filled
// recipient. It returns false so that a check can fail in a single statement.
bool falha(const char16_t* motivo)
{
    LIMPA_DADOS_DESTINATARIO();
    FALHA_DADOS_DESTINATARIO() = QString::fromUtf16(motivo);
    return false;
}

} // namespace

// The record is created at the first call and handed out by reference, so what one caller writes
// is what the next one reads. The same holds for the recipient and for the failure text.
DadosEmitenteNfe& DADOS_EMITENTE_NFE()
{
    static DadosEmitenteNfe d;
    return d;
}

DadosDestinatarioNfe& DADOS_DESTINATARIO_NFE()
{
    static DadosDestinatarioNfe d;
    return d;
}

QString& FALHA_DADOS_DESTINATARIO()
{
    static QString t;
    return t;
}

// DEST_NAO_CONTRIBUINTE is carried over the reset, so it keeps its last value until a complete
// load sets it again.
void LIMPA_DADOS_DESTINATARIO()
{
    DadosDestinatarioNfe& d = DADOS_DESTINATARIO_NFE();
    const QString naoContribuinte = d.DEST_NAO_CONTRIBUINTE;
    d = DadosDestinatarioNfe {};
    d.DEST_NAO_CONTRIBUINTE = naoContribuinte;
}

void LIMPA_DADOS_EMITENTE() { DADOS_EMITENTE_NFE() = DadosEmitenteNfe {}; }

// Loads a client or, with fornecedor, a supplier. The state must be read before the state
// registration and the city, because both are checked against it.
bool PREENCHE_DADOS_DESTINATARIO(core::Conexao& cx, const QString& codigo, bool fornecedor)
{
    LIMPA_DADOS_DESTINATARIO();
    FALHA_DADOS_DESTINATARIO().clear();
    DadosDestinatarioNfe& d = DADOS_DESTINATARIO_NFE();

    const std::optional<qlonglong> cod = codigoDoCadastro(codigo);
    if (!cod)
        return falha(u"CLIENTE NÃO LOCALIZADO");
    // The supplier query renames its columns to the client's, so everything below serves both
    // registers. The two columns a supplier lacks come as empty texts, which makes its
    // DEST_NAO_CONTRIBUINTE "N".
    const QString sql = fornecedor
        ? QStringLiteral("SELECT FORCOD AS CLICOD, FORNOM AS CLINOM, FORFAN AS CLINOMFANTASIA, FORUF AS CLIUF, "
                         "FORCNPJ AS CLICNPJ, FORIE AS CLIIE, FORCPF AS CLICPF, FOREND AS CLIEND, FORBAI AS CLIBAI, "
                         "FORCID AS CLICID, FORCEP AS CLICEP, FORTEL1 AS CLITEL, FORTEL2 AS CLICEL, FORFAX AS CLITEL2, "
                         "'' AS CLITELREF, '' AS CLINAOCONTRIBUINTE FROM FORNECEDORES WHERE FORCOD = ?")
        : QStringLiteral("SELECT CLICOD, CLINOM, CLINOMFANTASIA, CLIUF, CLICNPJ, CLIIE, CLICPF, CLIEND, CLIBAI, "
                         "CLICID, CLICEP, CLITEL, CLICEL, CLITEL2, CLITELREF, CLINAOCONTRIBUINTE FROM CLIENTES "
                         "WHERE CLICOD = ?");
    const core::Registros r = cx.consulta(sql, {*cod});
    if (r.eof())
        return falha(u"CLIENTE NÃO LOCALIZADO");

    // The trade name is used only when the first 60 characters of the name are blank. Replacing
    // "&" by "E" swaps one character for one, so it does not lengthen the text.
    QString nome = r.texto("CLINOM").left(60);
    if (vazio(nome))
        nome = r.texto("CLINOMFANTASIA").left(60);
    if (vazio(nome))
        return falha(u"CLIENTE NÃO TEM NOME PREENCHIDO");
    d.DEST_NOME = REPARA_ACENTUACAO(nome).replace(u'&', u'E');

    d.DEST_UF = r.texto("CLIUF").toUpper();
    if (!nfe::entry::ValidaUF(d.DEST_UF))
        return falha(u"CLIENTE NÃO TEM ESTADO PREENCHIDO");

    // A column holding only its empty mask, or zeros, is no document.
    const QString cnpj = core::Digitos(r.texto("CLICNPJ"));
    // The CNPJ goes first and the CPF is tried only when the CNPJ column has no usable 14 digits.
    // A full CNPJ with wrong check digits refuses the client at once, even if a valid CPF is
    // registered.
    if (cnpj.size() == 14 && !core::SemDocumento(cnpj)) {
        if (!core::ValidaCnpj(cnpj))
            return falha(u"CLIENTE TEM CNPJ INVALIDO CADASTRADO");
        d.DEST_TIPO_DOC = QStringLiteral("CNPJ");
        d.DEST_CNPJ_CPF = cnpj;
    } else {
        const QString cpf = core::Digitos(r.texto("CLICPF"));
        if (cpf.size() != 11 || core::SemDocumento(cpf))
            return falha(u"CLIENTE NÃO TEM CPF/CNPJ PREENCHIDO");
        if (!core::ValidaCpf(cpf))
            return falha(u"CLIENTE TEM CPF INVALIDO CADASTRADO");
        d.DEST_TIPO_DOC = QStringLiteral("CPF");
        d.DEST_CNPJ_CPF = cpf;
    }

    const QString ie = r.texto("CLIIE");
    if (ie.trimmed().toUpper() == QLatin1String("INSENTO")) {
        d.DEST_IE = QStringLiteral("ISENTO");
    } else if (core::Digitos(ie).isEmpty()) {
        d.DEST_IE.clear();
    } else {
        // Validated against DEST_UF, since each state has its own rule for the number.
        d.DEST_IE = core::Digitos(ie);
        if (!taxation::ValidaInscricaoEstadual(d.DEST_UF, d.DEST_IE))
            return falha(u"IE DO DESTINATARIO INVALIDA");
    }

    const QString endereco = r.texto("CLIEND");
    if (vazio(endereco))
        return falha(u"CLIENTE NÃO TEM ENDEREÇO PREENCHIDO");
    // The register keeps street and number in one text. An address without a number is accepted
    // and gets "S/N".
    const RuaENumero rn = SeparaNumeroEndereco(endereco);
    d.DEST_LOGRADOURO = limpo(rn.rua);
    d.DEST_NUMERO = rn.numero.isEmpty() ? QStringLiteral("S/N") : rn.numero;

    const QString bairro = r.texto("CLIBAI");
    if (vazio(bairro))
        return falha(u"CLIENTE NÃO TEM BAIRRO PREENCHIDO");
    d.DEST_BAIRRO = limpo(bairro);

    const QString cidade = r.texto("CLICID");
    if (vazio(cidade))
        return falha(u"CLIENTE NÃO TEM CIDADE PREENCHIDO");
    // The city column may hold a code or a name. A code is looked up alone and supplies the name;
    // a name needs the state as well, because cities of different states can share one.
    if (core::SoDigitos(cidade)) {
        const core::Registros c =
            cx.consulta(QStringLiteral("SELECT CID_NOM FROM CIDADES WHERE CID_COD = ? LIMIT 1"), {cidade});
        if (c.eof())
            return falha(u"CIDADE NÃO LOCALIZADA");
        d.DEST_COD_MUNICIPIO = cidade;
        d.DEST_MUNICIPIO = REPARA_ACENTUACAO(c.texto(0));
    } else {
        const core::Registros c = cx.consulta(
            QStringLiteral("SELECT CID_COD FROM CIDADES WHERE CID_NOM = ? AND CID_EST = ? LIMIT 1"), {cidade, d.DEST_UF});
        if (c.eof())
            return falha(u"CIDADE NÃO LOCALIZADA");
        d.DEST_COD_MUNICIPIO = c.texto(0);
        d.DEST_MUNICIPIO = REPARA_ACENTUACAO(cidade);
    }

    d.DEST_CEP = core::Digitos(r.texto("CLICEP"));
    if (d.DEST_CEP.isEmpty())
        return falha(u"CLIENTE NÃO TEM CEP PREENCHIDO");

    // The phone is optional: when none of the four columns holds a digit the field stays empty and
    // the load still succeeds.
    d.DEST_FONE = primeiroTelefone({r.texto("CLITEL"), r.texto("CLICEL"), r.texto("CLITEL2"), r.texto("CLITELREF")});
    // Set last, so a refused load does not change it. Only an exact "S" counts; an empty or null
    // column gives "N".
    d.DEST_NAO_CONTRIBUINTE = r.texto("CLINAOCONTRIBUINTE") == QLatin1String("S") ? QStringLiteral("S")
                                                                                   : QStringLiteral("N");
    return true;
}

// Loads a client as the recipient of a note already stored, whose NFE_DESTTIPODOC decides which
// document is read. Unlike PREENCHE_DADOS_DESTINATARIO it does not empty the record first and does
// not touch the failure text.
bool PreencheDestinatarioCliente(core::Conexao& cx, const QString& codigo, const core::Registros& nota)
{
    DadosDestinatarioNfe& d = DADOS_DESTINATARIO_NFE();
    const std::optional<qlonglong> cod = codigoDoCadastro(codigo);
    if (!cod)
        return false;
    const core::Registros r = cx.consulta(QStringLiteral("SELECT * FROM CLIENTES WHERE CLICOD = ?"), {*cod});
    if (r.eof())
        return false;

    d.DEST_UF = r.texto("CLIUF").toUpper();
    if (d.DEST_UF.isEmpty() || !nfe::entry::ValidaUF(d.DEST_UF))
        return false;

    const QString tipo = nota.texto("NFE_DESTTIPODOC");
    if (tipo == QLatin1String("CPF")) {
        d.DEST_IE.clear();
        // held as 999.999.999-99: the digits at their places
        const QString cpf = r.texto("CLICPF");
        // The digits are taken by position, skipping the separators: "123.456.789-09" gives "123",
        // "456", "789" and "09". A CPF stored without its mask would be cut in the wrong places
        // and so fail the check.
        if (core::SemDocumento(cpf) || !core::ValidaCpf(cpf.mid(0, 3) + cpf.mid(4, 3) + cpf.mid(8, 3) + cpf.right(2)))
            return false;
        d.DEST_CNPJ_CPF = core::Digitos(cpf);
    } else if (tipo == QLatin1String("CNPJ")) {
        const QString ie = r.texto("CLIIE");
        if (ie.trimmed().toUpper() == QLatin1String("ISENTO")) {
            d.DEST_IE = QStringLiteral("ISENTO");
        } else if (core::Digitos(ie).isEmpty()) {
            // empty, or the empty mask the register stores
            d.DEST_IE.clear();
        } else {
            // The registration is cleared before the refusal, so neither the invalid number nor an
            // earlier one stays in the record.
            if (!taxation::ValidaInscricaoEstadual(d.DEST_UF, core::Digitos(ie))) {
                d.DEST_IE.clear();
                return false;
            }
            d.DEST_IE = core::Digitos(ie);
        }
        // Padding restores leading zeros lost in the register, so 13 digits become 14. An empty
        // column turns into 14 zeros, which SemDocumento then refuses.
        const QString cnpj = core::Digitos(r.texto("CLICNPJ")).rightJustified(14, u'0');
        if (core::SemDocumento(cnpj) || !core::ValidaCnpj(cnpj))
            return false;
        d.DEST_CNPJ_CPF = cnpj;
    }

    QString nome = r.texto("CLIRAZ").left(50);
    if (vazio(nome))
        nome = r.texto("CLINOM").left(50);
    if (!vazio(nome))
        d.DEST_NOME = REPARA_ACENTUACAO(nome).replace(u'&', u'E');

    const RuaENumero rn = SeparaNumeroEndereco(r.texto("CLIEND"));
    d.DEST_LOGRADOURO = limpo(rn.rua);
    d.DEST_NUMERO = rn.numero.isEmpty() ? QStringLiteral("S/N") : rn.numero;
    // Tested after the cleaning, because a text made only of special characters is not blank in
    // the register but leaves nothing here. The district below is tested in the same way.
    if (vazio(d.DEST_LOGRADOURO))
        return false;

    d.DEST_BAIRRO = limpo(r.texto("CLIBAI"));
    if (vazio(d.DEST_BAIRRO))
        return false;

    const QString cidade = r.texto("CLICID");
    const core::Registros c = cx.consulta(
        QStringLiteral("SELECT CID_COD FROM CIDADES WHERE CID_NOM = ? AND CID_EST = ? LIMIT 1"), {cidade, d.DEST_UF});
    if (c.eof())
        return false;
    d.DEST_COD_MUNICIPIO = c.texto(0);

    d.DEST_MUNICIPIO = REPARA_ACENTUACAO(cidade);
    if (vazio(d.DEST_MUNICIPIO))
        return false;

    d.DEST_CEP = core::Digitos(r.texto("CLICEP"));
    if (d.DEST_CEP.isEmpty())
        return false;

    // The order of preference is main, reference and then work phone. No phone at all is accepted.
    d.DEST_FONE = primeiroTelefone({r.texto("CLITEL"), r.texto("CLITELREF"), r.texto("CLITELTRAB")});
    return true;
}

// Loads the issuer from its company row; the note is needed only for the nature of its operation.
// The tax regime is the last requirement, so its presence decides the final result.
bool PreencheEmitenteEmpresa(core::Conexao& cx, const QString& codigo, const core::Registros& nota)
{
    DadosEmitenteNfe& e = DADOS_EMITENTE_NFE();
    const std::optional<qlonglong> cod = codigoDoCadastro(codigo);
    if (!cod)
        return false;
    const core::Registros r = cx.consulta(QStringLiteral("SELECT * FROM EMPRESAS WHERE EMP_COD = ?"), {*cod});
    if (r.eof())
        return false;

    // "&" becomes "E" before the cleaning would drop it
    auto nomeLimpo = [](const QString& t) { return limpo(QString(t).replace(u'&', u'E')); };
    const QString rsoc = r.texto("EMP_RSOC");
    // The corporate name falls back to EMP_NOM, and the trade name falls back to the corporate
    // name. Either column alone is therefore enough to fill both fields.
    e.EMIT_RAZAO = nomeLimpo(vazio(rsoc) ? r.texto("EMP_NOM") : rsoc);
    if (vazio(e.EMIT_RAZAO))
        return false;
    e.EMIT_FANTASIA = nomeLimpo(r.texto("EMP_NOM"));
    if (vazio(e.EMIT_FANTASIA))
        e.EMIT_FANTASIA = e.EMIT_RAZAO;

    e.EMIT_UF = r.texto("EMP_UF").toUpper();
    // The code lookup also serves as the check of the state: one that yields no code refuses the
    // issuer.
    e.EMIT_COD_UF = nfe::entry::CodigoUF(e.EMIT_UF);
    if (e.EMIT_COD_UF.isEmpty())
        return false;

    const QString ie = r.texto("EMP_IE");
    if (ie.trimmed().toUpper() == QLatin1String("ISENTO"))
        e.EMIT_IE = QStringLiteral("ISENTO");
    else
        e.EMIT_IE = core::Digitos(ie);

    // The municipal registration and the CNAE are required only for a note of services; for other
    // notes they are neither read nor changed. Comparing the cleaned text lets "PRESTAÇÃO DE
    // SERVIÇOS" match the plain spelling.
    if (limpo(nota.texto("NFE_NATUOPER")).trimmed() == QLatin1String("PRESTACAO DE SERVICOS")) {
        e.EMIT_IM = core::Digitos(r.texto("EMP_IM"));
        e.EMIT_CNAE = r.texto("EMP_CNAE");
        if (e.EMIT_IM.isEmpty() || vazio(e.EMIT_CNAE))
            return false;
    }

    const QString cnpj = core::Digitos(r.texto("EMP_CNPJ")).rightJustified(14, u'0');
    if (!core::ValidaCnpj(cnpj))
        return false;
    e.EMIT_CNPJ = cnpj;

    const RuaENumero rn = SeparaNumeroEndereco(r.texto("EMP_END"));
    e.EMIT_LOGRADOURO = limpo(rn.rua).toUpper();
    e.EMIT_NUMERO = rn.numero.isEmpty() ? QStringLiteral("S/N") : rn.numero;
    if (vazio(e.EMIT_LOGRADOURO))
        return false;

    e.EMIT_BAIRRO = REPARA_ACENTUACAO(r.texto("EMP_BAI")).toUpper();
    if (vazio(e.EMIT_BAIRRO))
        return false;

    const QString cidade = r.texto("EMP_CID");
    const core::Registros c =
        cx.consulta(QStringLiteral("SELECT CID_COD FROM CIDADES WHERE CID_NOM = ? LIMIT 1"), {cidade});
    if (c.eof())
        return false;
    e.EMIT_COD_MUNICIPIO = c.texto(0);

    e.EMIT_MUNICIPIO = REPARA_ACENTUACAO(cidade);
    if (vazio(e.EMIT_MUNICIPIO))
        return false;

    e.EMIT_CEP = core::Digitos(r.texto("EMP_CEP"));
    if (e.EMIT_CEP.isEmpty())
        return false;

    e.EMIT_FONE = core::Digitos(r.texto("EMP_TEL1"));
    e.EMIT_REGIME = r.texto("EMP_REGIME");
    return !e.EMIT_REGIME.isEmpty();
}

// Posts the note once. A note with titles under its REC gives JaLancado and writes nothing;
// otherwise the titles and their items are saved together and the result is Lancado.
LancamentoReceber LancaContasReceberNFe(core::Conexao& cx, const core::Registros& nota)
{
    const QString emitente = nota.texto("NFE_EMITENTE");
    const QString codigo = codigoDaNota(nota.texto("NFE_SERIE"), nota.texto("NFE_NUMERO"));
    // The issuer is part of the key because two issuers can use the same series and number: note
    // "001000000123" of issuer 5 becomes "001000000123(5)".
    const QString rec = codigo + u'(' + emitente + u')';
    const QString destinatario = nota.texto("NFE_DESTINATARIO");
    const QString hoje = platform::hoje().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");

    core::Transacao t(cx);
    // one posting of a note at a time, across workstations, until this one ends
    const QString chave = QStringLiteral("kv_rec:") + rec;
    // When the lock of this note is already held for the running transaction it is not taken
    // again, so the one release registered below matches the one lock.
    if (!cx.pendenteAoFimDaTransacao(chave)) {
        // MySQL lock names are shared by the whole server, so the database name goes into the hash
        // to keep equal notes of two databases apart. SHA1 gives 40 characters, so the name has 47
        // and stays within MySQL's limit of 64, however long the key is.
        const QString nome = QStringLiteral("CONCAT('kv_rec_', SHA1(CONCAT(DATABASE(), '.', ?)))");
        const core::Registros r = cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, 30)").arg(nome), {rec});
        // GET_LOCK gives 1 when the lock is obtained, 0 after the 30 seconds of waiting and null
        // on an error. Anything but 1 stops the posting before a row is written.
        if (r.eof() || r.campo(0).isNull() || r.campo(0).toLongLong() != 1)
            throw core::ErroBanco(QStringLiteral("Outro terminal está lançando a nota %1; tente de novo.").arg(rec));
        // The release is tied to the end of the transaction, not to the end of this function.
        // Released before the commit, the lock would let another workstation look for titles it
        // cannot see yet.
        cx.executaAoFimDaTransacao(chave, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(nome), {rec});
    }
    // This must come after the lock: two workstations checking before it could both find nothing
    // and both post the note.
    if (!cx.consulta(QStringLiteral("SELECT 1 FROM CONT_RECEBER WHERE REC = ? LIMIT 1 FOR UPDATE"), {rec}).eof())
        return LancamentoReceber::JaLancado;

    // The parsed date serves only for sorting; vencimento is the text that goes into the table.
    struct Parcela {
        std::optional<QDate> data;
        QString vencimento;
        QString valor;
    };
    std::vector<Parcela> parcelas;
    const core::Registros dup =
        cx.consulta(QStringLiteral("SELECT DUP_VENC, DUP_VALOR FROM DUPLICATA_NFE WHERE DUP_NFE = ? AND DUP_EMITENTE = ?"),
                    {codigo, emitente});
    for (const auto& linha : dup.linhas()) {
        const QString venc = core::NuloParaVazio(linha.at(0));
        parcelas.push_back({core::LeData(venc), core::FormataDataSql(venc) + QStringLiteral(" 00:00:00"),
                            core::ValorParaSqlCasas(linha.at(1), 2)});
    }
    // the latest due date first, by date (the column holds dd/mm/yyyy text)
    std::stable_sort(parcelas.begin(), parcelas.end(), [](const Parcela& a, const Parcela& b) {
        if (a.data && b.data)
            return *a.data > *b.data;
        return a.data.has_value() && !b.data.has_value();
    });
    // A note without instalments still gives one title, for its whole total and due 30 days from
    // today.
    if (parcelas.empty())
        parcelas.push_back({{}, platform::hoje().addDays(30).toString(QStringLiteral("yyyy-MM-dd")) +
                                    QStringLiteral(" 00:00:00"),
                            core::ValorParaSqlCasas(nota.campo("NFE_TOTALNOTA"), 2)});

    // The order of this list is tied to the blocks of values built below: 9 specific values, 10
    // amounts, 3 dates, 2 whole numbers and 17 texts, 41 in all. A column added or moved here
    // needs the same change there.
    static const QStringList colunas {
        "PARC", "REC", "RECNFE", "RECCLI", "RECDTE", "RECDTV", "RECVAL", "TIPOVENDA", "STATUS",
        "RECTOTALPAGO", "RECVAL_ORIG", "REC_JUROS_PAGO", "RECPAGOVIACREDITOCONTA", "RECENTRADA", "RECJUR", "RECTAX",
        "RECPAGO", "RECDESCONTO", "RECPAGO_ORG",
        "REC_DT_EXCLUSAO", "RECDTPG", "RECDTPG_ORG",
        "RECDIAS", "REC_COD_FOLHA_PAGAMENTO",
        "RECAGE", "RECBANCO", "RECCHEQ", "RECBOLETO", "RECCAIXA", "REC_ID", "RECSELECIONADO", "RECDUPLICATA",
        "RECPROMISSORIA", "RECDDCRED", "RECOPER", "RECATEND", "REC_CODRECEBIMENTO", "REC_CODRECEBRESTO",
        "REC_MOTIVO_EXCLUSAO", "REC_OPER_EXCLUSAO", "REC_MOTIVO_DESCONTO"};
    QList<QVariantList> linhas;
    int numero = 0;
    for (const Parcela& p : parcelas) {
        // Numbering follows the sorted order, so PARC 1 is the title with the latest due date.
        QVariantList v {QString::number(++numero), rec, codigo, destinatario, hoje, p.vencimento, p.valor,
                        QStringLiteral("NFE PRAZO"), QStringLiteral("N")};
        for (int i = 0; i < 10; ++i)
            v << QStringLiteral("0.000");
        for (int i = 0; i < 3; ++i)
            v << QStringLiteral("0000-00-00 00:00:00");
        v << QStringLiteral("0") << QStringLiteral("0");
        // Fills the remaining text columns with empty strings up to the length of the list, so a
        // new text column at its end needs no change here.
        while (v.size() < colunas.size())
            v << QStringLiteral("");
        linhas << v;
    }
    core::InsereVarios(cx, QStringLiteral("CONT_RECEBER"), colunas, linhas);

    const core::Registros itens = cx.consulta(
        QStringLiteral("SELECT ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_QTD, ITEMNFE_PRODVALUNI FROM ITEM_NFE "
                       "WHERE ITEMNFE_COD = ? AND ITEMNFE_EMI = ?"),
        {codigo, emitente});
    QList<QVariantList> linhasItens;
    for (const auto& linha : itens.linhas()) {
        const QString qtd = core::NuloParaVazio(linha.at(2));
        // A null or unreadable quantity or price counts as 0 in the product, so such an item is
        // still posted, with a total of 0.
        const core::Decimal quantidade = core::Decimal::le(qtd).value_or(core::Decimal());
        const core::Decimal unitario = core::Decimal::le(core::NuloParaVazio(linha.at(3))).value_or(core::Decimal());
        // itprec receives the total of the line, not the unit price: 4 units at 2.50 give 10.00.
        linhasItens << QVariantList {rec,
                                     core::NuloParaVazio(linha.at(0)),
                                     core::NuloParaVazio(linha.at(1)),
                                     core::ValorParaSql(qtd),
                                     (unitario * quantidade).paraSql(2),
                                     QStringLiteral("0.000"),
                                     QStringLiteral("N")};
    }
    // A note without items has its titles posted all the same; the insert is skipped because there
    // would be no row to send.
    if (!linhasItens.isEmpty())
        core::InsereVarios(cx, QStringLiteral("ITEM_RECEBER"),
                           {"itrec", "ititem", "itprod", "itqtd", "itprec", "itpago", "itstatus"}, linhasItens);
    // Titles and items become visible together here. An exception earlier leaves neither, so the
    // note can be posted again.
    t.commit();
    return LancamentoReceber::Lancado;
}

} // namespace nfe::transmission

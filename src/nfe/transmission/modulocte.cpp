/*
 * Builds the sections of a CT-e as text, a "[name]" header followed by key=value lines, and
 * collects a message for each check that fails. A failed check does not stop the writing: the
 * section comes back with its text and its messages, so the caller has to look at both. The party
 * and place builders share EscreveParte and differ in label, accepted documents and key list,
 * while the others write through Secao directly. Values pass through Limpo on their way out, which
 * keeps each one on its own line. The only changeable state is the installed random source, read
 * when ideCTe draws cCT.
 */
#include "modulocte.h"
#include "secoescte.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/documentos.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "nfe/entry/codigosnfe.h"
#include "taxation/validaie.h"

#include <QRegularExpression>
#include <QTime>

#include <sodium.h>

#include <array>
#include <map>

namespace nfe::transmission {

using namespace detalhe;

namespace {

const QString FimDeLinha = QStringLiteral("\r\n");

// Built on first use, so DefineSorteioCTe also works when called during the static initialization
// of another file.
SorteioCTe& sorteioInstalado()
{
    static SorteioCTe sorteio;
    return sorteio;
}

// A number from 0 to limite - 1. The result of an installed source is reduced by the remainder, so
// 100000005 with a limit of 100000000 gives 5; limite must not be 0 there.
std::uint32_t Sorteia(std::uint32_t limite)
{
    if (const SorteioCTe& s = sorteioInstalado())
        return s(limite) % limite;
    // libsodium has to be initialized before its generator is used; the static makes that happen
    // once, at the first draw without an installed source.
    static const bool iniciado = sodium_init() >= 0;
    (void)iniciado;
    return randombytes_uniform(limite);
}

struct Cidade {
    bool achada = false;
    QString nome;   // Left(60) of CID_NOM
    QString uf;     // the state of the code's first two digits
};

// The CIDADES row whose CID_COD is the code, compared exactly.
Cidade LeCidade(const QString& codigo)
{
    Cidade c;
    // A blank code costs no query and comes back as not found.
    if (codigo.trimmed().isEmpty())
        return c;
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CID_COD, CID_NOM FROM CIDADES WHERE CID_COD = ?"), {codigo});
    for (; !r.eof(); r.proximo()) {
        // SQL equality may ignore case or trailing spaces, depending on the collation, so the code
        // is compared again here.
        if (r.texto(0) != codigo)
            continue;
        c.achada = true;
        c.nome = Esquerda(r.texto(1), 60);
        // The state comes from the code, not from the table: "3550308" is looked up by its "35".
        c.uf = CodigoUFCTe(codigo.left(2), false);
        break;
    }
    return c;
}

bool CnpjValido(const QString& digitos)
{
    // The length is tested first, so ValidaCnpj only sees texts of 14 characters and an empty
    // document fails at once.
    return digitos.size() == 14 && core::ValidaCnpj(digitos);
}

bool CpfValido(const QString& digitos)
{
    return core::ValidaCpf(digitos);
}

// CEP: its digits with at least eight of them, empty when none is 1 to 9.
QString Cep(const QString& cep)
{
    const QString d = SoDigitos(cep);
    if (core::FiltraCaracteres(QStringLiteral("123456789"), d, false).isEmpty())
        return {};
    // Restores leading zeros lost in a numeric field: "1310-100" becomes "01310100". Longer texts
    // are not cut.
    return d.rightJustified(8, QLatin1Char('0'));
}

// Phone: its digits when more than three of them are 1 to 9.
QString Fone(const QString& fone)
{
    const QString d = SoDigitos(fone);
    // Zeros do not count towards the limit: "3300-1200" has four other digits and is kept,
    // "0000-1200" has two and gives an empty text.
    return core::FiltraCaracteres(QStringLiteral("123456789"), d, false).size() > 3 ? d : QString();
}

enum class Documento { SoCnpj, CnpjOuCpf };
enum class ComIe { Sim, Nao };

// Runs all the checks without stopping at the first failure, then writes the keys of `chaves` in
// their order. `rotulo` only prefixes the messages; `secao` is the header name.
SecaoCTe EscreveParte(const QString& secao, const QString& rotulo, const ParteCTe& p, Documento documento,
                      ComIe comIe, const QStringList& chaves)
{
    SecaoCTe s;
    const QString doc = SoDigitos(Limpo(p.documento));
    if (documento == Documento::SoCnpj) {
        if (!CnpjValido(doc))
            s.mensagens << rotulo + QStringLiteral(" - CNPJ INVÁLIDO");
    } else if (!CnpjValido(doc) && !CpfValido(doc)) {
        s.mensagens << rotulo + QStringLiteral(" - CNPJ/CPF INVÁLIDO");
    }

    const QString codigo = Limpo(p.cidade);
    const Cidade cidade = LeCidade(codigo);
    // An unknown city leaves xMun and UF empty, while cMun still carries the code as given.
    if (!cidade.achada)
        s.mensagens << rotulo + QStringLiteral(" - CIDADE INVÁLIDA");

    const QString ie = SoDigitos(Limpo(p.ie));
    // Needs the city read above, since its state selects the rule for the registration. A text
    // without digits, such as "ISENTO", is empty by now: it skips the check and is written as an
    // empty IE.
    if (comIe == ComIe::Sim && !ie.isEmpty() && !taxation::ValidaInscricaoEstadual(cidade.uf, ie))
        s.mensagens << rotulo + QStringLiteral(" - INSCRIÇÃO ESTADUAL INVÁLIDA");

    // Tests the cleaned text, so a value made only of control characters counts as blank, just as
    // it would be written.
    const auto vazio = [](const QString& t) { return Limpo(t).trimmed().isEmpty(); };
    if (vazio(p.nome))
        s.mensagens << rotulo + QStringLiteral(" - NOME NÃO PREENCHIDO");
    if (vazio(p.logradouro))
        s.mensagens << rotulo + QStringLiteral(" - ENDEREÇO NÃO PREENCHIDO");
    if (vazio(p.numero))
        s.mensagens << rotulo + QStringLiteral(" - NÚMERO NÃO PREENCHIDO");
    if (vazio(p.bairro))
        s.mensagens << rotulo + QStringLiteral(" - BAIRRO NÃO PREENCHIDO");

    // Holds the values for every kind of party; the key list decides which are written. Both
    // document keys carry the same digits, so a section names the one its layout uses.
    const std::map<QString, QString> valores {
        {QStringLiteral("CNPJ"), doc},
        {QStringLiteral("CNPJCPF"), doc},
        {QStringLiteral("IE"), ie},
        {QStringLiteral("xNome"), Esquerda(p.nome, 60)},
        {QStringLiteral("xFant"), Esquerda(p.fantasia, 60)},
        {QStringLiteral("xLgr"), Esquerda(p.logradouro, 255)},
        {QStringLiteral("nro"), Esquerda(p.numero, 60)},
        {QStringLiteral("xCpl"), Esquerda(p.complemento, 60)},
        {QStringLiteral("xBairro"), Esquerda(p.bairro, 60)},
        {QStringLiteral("cMun"), codigo},
        {QStringLiteral("xMun"), cidade.nome},
        {QStringLiteral("CEP"), Cep(Limpo(p.cep))},
        {QStringLiteral("UF"), cidade.uf},
        {QStringLiteral("fone"), Fone(Limpo(p.fone))},
        {QStringLiteral("PaisCod"), QStringLiteral("1058")},
        {QStringLiteral("Pais"), QStringLiteral("BRASIL")},
        {QStringLiteral("Email"), Esquerda(p.email, 60)},
    };
    Secao sec(secao);
    // Each key must exist in `valores`: at() throws std::out_of_range for an unknown one.
    for (const QString& chave : chaves)
        sec.linha(chave, valores.at(chave));
    s.texto = sec.texto();
    return s;
}

// Keys are separated by exactly one space, because a double space would yield an empty key that
// EscreveParte cannot find. A list broken over two literals needs the space inside one of them.
QStringList Chaves(const char* lista)
{
    return QString::fromLatin1(lista).split(QLatin1Char(' '));
}

// Up to three codes that share one description; the slots left out of the initializer are 0.
struct Cfop {
    std::array<int, 3> codigos;
    const char16_t* descricao;
};

// 5360 and 6360 have separate rows because their descriptions differ.
const Cfop TabelaCfop[] = {
    {{1206, 2206, 3206}, u"Anulação de valor relativo à prestação de serviço de transporte"},
    {{5206, 6206, 7206}, u"Anulação de valor relativo a aquisição de serviço de transporte"},
    {{5351, 6351}, u"Prestação de serviço de transporte para execução de serviço da mesma natureza"},
    {{5352, 6352}, u"Prestação de serviço de transporte a estabelecimento industrial"},
    {{5353, 6353}, u"Prestação de serviço de transporte a estabelecimento comercial"},
    {{5354, 6354}, u"Prestação de serviço de transporte a estabelecimento de prestador de serviço de comunicação"},
    {{5355, 6355}, u"Prestação de serviço de transporte a estabelecimento de geradora ou de distribuidora de "
                   u"energia elétrica"},
    {{5356, 6356}, u"Prestação de serviço de transporte a estabelecimento de produtor rural"},
    {{5357, 6357}, u"Prestação de serviço de transporte a não contribuinte"},
    {{5359, 6359}, u"Prestação de serviço de transporte a contribuinte ou a não-contribuinte, quando a mercadoria "
                   u"transportada esteja dispensada de emissão de Nota Fiscal"},
    {{5360}, u"Prestação de serviço de transporte a contribuinte-substituto em relação ao serviço de "
             u"transporte (ACR)"},
    {{6360}, u"Prestação de serviço de transporte a contribuinte substituto em relação ao serviço de transporte"},
    {{5601}, u"Transferência de crédito de ICMS acumulado"},
    {{5602}, u"Transferência de saldo credor do ICMS, para outro estabelecimento da mesma empresa, destinado à "
             u"compensação de saldo devedor do ICMS"},
    {{5603, 6603}, u"Ressarcimento de ICMS retido por substituição tributária"},
    {{5605}, u"Transferência de saldo devedor do ICMS de outro estabelecimento da mesma empresa"},
    {{5606}, u"Utilização de saldo credor do ICMS para extinção por compensação de débitos fiscais"},
    {{5932, 6932}, u"Prestação de serviço de transporte iniciada em unidade da Federação diversa daquela onde "
                   u"inscrito o prestador"},
    {{5949, 6949, 7949}, u"Outra saída de mercadoria ou prestação de serviço não especificado"},
    {{7358}, u"Prestação de serviço de transporte"},
};

} // namespace

// ---- Shared conventions ------------------------------------------------------------

namespace detalhe {

// True for an empty text; a tab, a line break or an accented letter makes it false and sends Limpo
// through its slow path.
bool Simples(const QString& texto)
{
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// Replaces control characters and whatever Windows-1252 cannot hold with spaces. This protects the
// line format: a line break inside a value would otherwise start a new line in the section,
// whereas "Rua A\nCasa" becomes "Rua A Casa". Cleaning a text twice changes nothing more, so
// callers may clean before Secao does.
QString Limpo(const QString& texto)
{
    // Printable ASCII is kept as it is: the text itself, no copy.
    if (Simples(texto))
        return texto;
    QString saida;
    saida.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A surrogate pair is one character to the reader, so both halves become a single space
        // and the low half is skipped.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            saida += QLatin1Char(' ');
            ++i;
        } else if (c.category() == QChar::Other_Control || !core::cabeEmCp1252(c)) {
            saida += QLatin1Char(' ');
        } else {
            saida += c;
        }
    }
    return saida;
}

QString Esquerda(const QString& texto, int n)
{
    // Cleaning comes before the cut, so the limit counts the characters really written and cannot
    // split a surrogate pair.
    return Limpo(texto).left(n);
}

QString SoDigitos(const QString& texto)
{
    return core::Digitos(texto);
}

// A text that LeData cannot read gives an empty string, not an error.
QString DataBr(const QString& texto)
{
    const auto d = core::LeData(texto);
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// ideCTe relies on the empty result to report an invalid emission date.
QString DataHoraBr(const QString& texto)
{
    const auto d = core::LeDataHora(texto);
    return d ? d->toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

QString HoraBr(const QString& texto)
{
    // A full date-time is tried first and only its time is kept; the pattern below handles a bare
    // time.
    if (const auto d = core::LeDataHora(texto))
        return d->time().toString(QStringLiteral("HH:mm:ss"));
    static const QRegularExpression hora(QStringLiteral(R"(^(\d{1,2}):(\d{2})(?::(\d{2}))?$)"));
    const QRegularExpressionMatch m = hora.match(texto.trimmed());
    if (!m.hasMatch())
        return {};
    // Missing seconds are an empty capture, which toInt reads as 0: "7:05" gives "07:05:00". The
    // pattern admits "25:00", but QTime rejects it and the result is empty.
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString();
}

Secao::Secao(const QString& nome)
    : m_texto(QLatin1Char('[') + nome + QLatin1Char(']') + FimDeLinha)
{
}

// The number is padded to three digits, so name "x" and 7 give "[x007]"; larger numbers keep all
// their digits.
Secao::Secao(const QString& nome, int numero)
    : Secao(nome + QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0')))
{
}

// Only the value is cleaned; the key is written as passed. Returns the section itself so that
// calls can be chained in output order.
Secao& Secao::linha(const QString& chave, const QString& valor)
{
    m_texto += chave + QLatin1Char('=') + Limpo(valor) + FimDeLinha;
    return *this;
}

Secao& Secao::linha(const QString& chave, int valor)
{
    return linha(chave, QString::number(valor));
}

} // namespace detalhe

QString SecaoCTe::linhasMensagens() const
{
    // The break goes between messages, not after the last one, and no messages give an empty text.
    return mensagens.join(FimDeLinha);
}

SecaoCTe& SecaoCTe::operator+=(const SecaoCTe& outra)
{
    // No separator is needed, since a section's text already ends with a line break. The order of
    // the additions is the order of the output.
    texto += outra.texto;
    mensagens += outra.mensagens;
    return *this;
}

void DefineSorteioCTe(SorteioCTe sorteio)
{
    // Replaces the source for all later draws; a SorteioCTe that tests false brings back
    // libsodium.
    sorteioInstalado() = std::move(sorteio);
}

// ---- [ide], [toma3], [compl] -------------------------------------------------------

SecaoCTe ideCTe(const IdeCTe& ide)
{
    SecaoCTe s;
    const QString dhEmi = DataHoraBr(Limpo(ide.dhEmi));
    if (dhEmi.isEmpty())
        s.mensagens << QStringLiteral("DATA DE EMISSÃO - INVÁLIDA");

    const QString ufArgumento = Limpo(ide.ufEmitente);
    // Accepts the state as abbreviation or as code and asks for the code. If neither is
    // recognized, the given text is still written to cUF, next to the message.
    QString cUF = CodigoUFCTe(ufArgumento, true);
    if (cUF.isEmpty()) {
        s.mensagens << QStringLiteral("EMITENTE - CÓDIGO DA UF INVÁLIDO");
        cUF = ufArgumento;
    }

    // Sending, start and end city, in this order; the lines below pick code, name and state by the
    // same index.
    const QString codigos[3] = {Limpo(ide.cMunEnv), Limpo(ide.cMunIni), Limpo(ide.cMunFim)};
    Cidade cidades[3];
    for (int i = 0; i < 3; ++i) {
        cidades[i] = LeCidade(codigos[i]);
        if (!cidades[i].achada)
            s.mensagens << QStringLiteral("CTE - CÓDIGO DA CIDADE DE EMISSÃO INVÁLIDO");
    }

    // Eight digits with leading zeros, so a draw of 4217 gives "00004217". Each call draws again,
    // so building the section twice for the same input normally gives two different codes.
    const QString cCT = QStringLiteral("%1").arg(Sorteia(100000000u), 8, 10, QLatin1Char('0'));

    // dhCont, refCTe and xJust are written with empty values, so their keys are present whatever
    // the input.
    Secao sec(QStringLiteral("ide"));
    sec.linha(QStringLiteral("cUF"), cUF)
        .linha(QStringLiteral("cCT"), cCT)
        .linha(QStringLiteral("CFOP"), ide.cfop)
        .linha(QStringLiteral("natOp"), Esquerda(ide.natOp, 60))
        .linha(QStringLiteral("forPag"), ide.forPag)
        .linha(QStringLiteral("mod"), QStringLiteral("57"))
        .linha(QStringLiteral("serie"), ide.serie)
        .linha(QStringLiteral("nCT"), ide.nCT)
        .linha(QStringLiteral("dhEmi"), dhEmi)
        .linha(QStringLiteral("tpImp"), ide.tpImp)
        .linha(QStringLiteral("tpEmis"), ide.tpEmis)
        .linha(QStringLiteral("tpCTe"), ide.tpCTe)
        .linha(QStringLiteral("procEmi"), QStringLiteral("0"))
        .linha(QStringLiteral("verProc"), QStringLiteral("1.0"))
        .linha(QStringLiteral("dhCont"), QString())
        .linha(QStringLiteral("refCTe"), QString())
        .linha(QStringLiteral("cMunEnv"), codigos[0])
        .linha(QStringLiteral("xMunEnv"), cidades[0].nome)
        .linha(QStringLiteral("UFEnv"), cidades[0].uf)
        .linha(QStringLiteral("modal"), ide.modal)
        .linha(QStringLiteral("xJust"), QString())
        .linha(QStringLiteral("tpServ"), ide.tpServ)
        .linha(QStringLiteral("cMunIni"), codigos[1])
        .linha(QStringLiteral("xMunIni"), cidades[1].nome)
        .linha(QStringLiteral("UFIni"), cidades[1].uf)
        .linha(QStringLiteral("cMunFim"), codigos[2])
        .linha(QStringLiteral("xMunFim"), cidades[2].nome)
        .linha(QStringLiteral("UFFim"), cidades[2].uf)
        .linha(QStringLiteral("retira"), ide.retira)
        .linha(QStringLiteral("xDetRetira"), Esquerda(ide.xDetRetira, 160));
    s.texto = sec.texto();
    return s;
}

// Makes no checks, so the message list is empty.
SecaoCTe toma3CTe(int toma)
{
    return {Secao(QStringLiteral("toma3")).linha(QStringLiteral("toma"), toma).texto(), {}};
}

SecaoCTe complCTe(const ComplCTe& c)
{
    Secao sec(QStringLiteral("compl"));
    sec.linha(QStringLiteral("xCaracAd"), Esquerda(c.xCaracAd, 15))
        .linha(QStringLiteral("xCaracSer"), Esquerda(c.xCaracSer, 30))
        .linha(QStringLiteral("xEmi"), Esquerda(c.xEmi, 20));
    // The period type decides which date keys exist: none for 0, dProg for 1 to 3, dIni and dFim
    // for 4. Any other value omits tpPer as well. An unreadable date leaves its key empty without
    // a message.
    switch (c.tpPer) {
    case 0:
        sec.linha(QStringLiteral("tpPer"), 0);
        break;
    case 1: case 2: case 3:
        sec.linha(QStringLiteral("tpPer"), c.tpPer).linha(QStringLiteral("dProg"), DataBr(Limpo(c.dProg)));
        break;
    case 4:
        // For an interval, the dProg field serves as the start date.
        sec.linha(QStringLiteral("tpPer"), 4)
            .linha(QStringLiteral("dIni"), DataBr(Limpo(c.dProg)))
            .linha(QStringLiteral("dFim"), DataBr(Limpo(c.dFim)));
        break;
    default:
        break;
    }
    // Chosen independently of the period, by the same scheme. Here the single time of types 1 to 3
    // comes from hIni, though its key is hProg.
    switch (c.tpHor) {
    case 0:
        sec.linha(QStringLiteral("tpHor"), 0);
        break;
    case 1: case 2: case 3:
        sec.linha(QStringLiteral("tpHor"), c.tpHor).linha(QStringLiteral("hProg"), HoraBr(Limpo(c.hIni)));
        break;
    case 4:
        sec.linha(QStringLiteral("tpHor"), 4)
            .linha(QStringLiteral("hIni"), HoraBr(Limpo(c.hIni)))
            .linha(QStringLiteral("hFim"), HoraBr(Limpo(c.hFim)));
        break;
    default:
        break;
    }
    sec.linha(QStringLiteral("origCalc"), Esquerda(c.origCalc, 40))
        .linha(QStringLiteral("destCalc"), Esquerda(c.destCalc, 40))
        .linha(QStringLiteral("xObs"), Esquerda(c.xObs, 2000));
    return {sec.texto(), {}};
}

// ---- Parties and places ------------------------------------------------------------

SecaoCTe emitCTe(const ParteCTe& parte)
{
    // The only party that must have a CNPJ; a CPF is reported as invalid.
    return EscreveParte(QStringLiteral("emit"), QStringLiteral("EMITENTE"), parte, Documento::SoCnpj, ComIe::Sim,
                        Chaves("CNPJ IE xNome xFant xLgr nro xCpl xBairro cMun xMun CEP UF fone"));
}

SecaoCTe remCTe(const ParteCTe& parte)
{
    return EscreveParte(QStringLiteral("rem"), QStringLiteral("REMETENTE"), parte, Documento::CnpjOuCpf, ComIe::Sim,
                        Chaves("CNPJCPF IE xNome xFant fone xLgr nro xCpl xBairro cMun xMun CEP UF PaisCod Pais "
                               "Email"));
}

SecaoCTe expedCTe(const ParteCTe& parte)
{
    return EscreveParte(QStringLiteral("exped"), QStringLiteral("EXPEDIDOR"), parte, Documento::CnpjOuCpf,
                        ComIe::Sim,
                        Chaves("CNPJCPF IE xNome fone xLgr nro xCpl xBairro cMun xMun CEP UF PaisCod Pais Email"));
}

SecaoCTe recebCTe(const ParteCTe& parte)
{
    return EscreveParte(QStringLiteral("receb"), QStringLiteral("RECEBEDOR"), parte, Documento::CnpjOuCpf,
                        ComIe::Sim,
                        Chaves("CNPJCPF IE xNome fone xLgr nro xCpl xBairro cMun xMun CEP UF PaisCod Pais Email"));
}

// Same keys as the receiver except Email, so an e-mail in the input is ignored.
SecaoCTe DestCTe(const ParteCTe& parte)
{
    return EscreveParte(QStringLiteral("Dest"), QStringLiteral("DESTINATARIO"), parte, Documento::CnpjOuCpf,
                        ComIe::Sim,
                        Chaves("CNPJCPF IE xNome fone xLgr nro xCpl xBairro cMun xMun CEP UF PaisCod Pais"));
}

// A place has no IE: it is neither checked nor written, and CEP, phone, country and e-mail are
// also left out.
SecaoCTe locColetaCTe(const ParteCTe& local)
{
    return EscreveParte(QStringLiteral("locColeta"), QStringLiteral("LOCAL COLETA"), local, Documento::CnpjOuCpf,
                        ComIe::Nao, Chaves("CNPJCPF xNome xLgr nro xCpl xBairro cMun xMun UF"));
}

SecaoCTe locEntCTe(const ParteCTe& local)
{
    return EscreveParte(QStringLiteral("locEnt"), QStringLiteral("LOCAL ENTREGA"), local, Documento::CnpjOuCpf,
                        ComIe::Nao, Chaves("CNPJCPF xNome xLgr nro xCpl xBairro cMun xMun UF"));
}

// ---- Tables ------------------------------------------------------------------------

QString CodigoUFCTe(const QString& valor, bool codigo)
{
    // Takes either form of a state and returns the one asked for: "sp" with `codigo` true gives
    // the numeric code, "35" with false gives the abbreviation. Unknown input gives an empty text.
    const QString v = valor.toUpper();
    if (nfe::entry::ValidaUF(v))
        return codigo ? nfe::entry::CodigoUF(v) : v;
    // Not an abbreviation, so it is tried as a code; an empty abbreviation means that the code is
    // unknown.
    const QString sigla = nfe::entry::SiglaUF(v);
    if (sigla.isEmpty())
        return {};
    return codigo ? v : sigla;
}

// Punctuation is ignored, so "5.353" finds 5353. The result is the description, or just "VALIDO"
// with `soValida`; an unknown code gives an empty text in both cases.
QString DescricaoCfopCTe(bool soValida, const QString& cfop)
{
    const QString digitos = SoDigitos(cfop);
    // At most four digits go on, so toInt cannot overflow.
    if (digitos.isEmpty() || digitos.size() > 4)
        return {};
    const int codigo = digitos.toInt();
    // Zero slots are skipped, otherwise "0000" would match the first row with an unused slot.
    for (const Cfop& c : TabelaCfop)
        for (int n : c.codigos)
            if (n != 0 && n == codigo)
                return soValida ? QStringLiteral("VALIDO") : QString::fromUtf16(c.descricao);
    return {};
}

} // namespace nfe::transmission

/*
 * Plays the part of the NF-e and CT-e monitor: it takes command files from an input folder and
 * writes made-up but consistent answers to an output folder. passo drives everything: it reads a
 * request, splits it into command and arguments, looks up a matching scenario rule, has responde
 * build the answer and queues it, then writes the answers whose time has come. Notes and voided
 * number ranges are kept in members and saved to a state file when they change, so later queries
 * and cancellations agree with earlier ones, even after a restart.
 */
#include "monitornfe.h"

#include "core/cp1252.h"

#include "platform/caminhos.h"
#include "platform/relogio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Kept in Windows form because the answers quote such paths to the system. Nothing opens them
// directly: local first maps them to a place under the drives root.
const QString kEnt = QStringLiteral("C:\\ACBrMonitorPLUS\\ENT\\");
const QString kSai = QStringLiteral("C:\\ACBrMonitorPLUS\\SAI\\");
const QString kPdf = QStringLiteral("C:\\ACBrMonitorPLUS\\PDF\\");
const QString kArqs = QStringLiteral("C:\\ACBrMonitorPLUS\\Arqs\\");
// What the stand-in remembers of the notes it met, across restarts.
const QString kEstado = QStringLiteral("C:\\ACBrMonitorPLUS\\Arqs\\estado-substituto.json");
// The printing answers' fixed prefix before the PDF path: 23 characters.
const QString kPrefixoPdf = QStringLiteral("OK: Arquivo criado em: ");

// Drops points, dashes and slashes, so a CNPJ may be written with or without its punctuation.
QString digitos(const QString& t)
{
    QString r;
    for (QChar c : t)
        if (c.isDigit())
            r += c;
    return r;
}

// Gives exactly n digits, keeping the last ones and filling with zeros on the left: with n = 3,
// "57" becomes "057", "1234" becomes "234" and an empty text becomes "000".
QString preenche(const QString& t, int n) { return digitos(t).right(n).rightJustified(n, u'0'); }

// Name and arguments of a command line: NAME(arg, "arg", ...).
void separa(const QString& linha, QString& nome, QStringList& args)
{
    const qsizetype abre = linha.indexOf(u'(');
    nome = (abre < 0 ? linha : linha.left(abre)).trimmed();
    args.clear();
    if (abre < 0)
        return;
    // Uses the last closing parenthesis, so that parentheses inside an argument stay part of it.
    // If there is none after the opening one, the arguments run to the end of the text.
    const qsizetype fecha = linha.lastIndexOf(u')');
    const QString dentro = linha.mid(abre + 1, (fecha > abre ? fecha : linha.size()) - abre - 1);
    QString atual;
    bool aspas = false;
    for (QChar c : dentro) {
        // A quote mark switches the state and is itself dropped. A comma inside quotes does not
        // separate, so X(a, "b,c") gives the two arguments a and b,c.
        if (c == u'"') {
            aspas = !aspas;
            continue;
        }
        if (c == u',' && !aspas) {
            args << atual.trimmed();
            atual.clear();
            continue;
        }
        atual += c;
    }
    // The last argument has no comma after it and is added here. For the same reason NAME() gives
    // one empty argument, while NAME without parentheses gives none.
    args << atual.trimmed();
}

// Values of an INI text, by section and key.
QString valorIni(const QString& texto, const QString& secao, const QString& chave)
{
    // Stays false until the wanted section is met, so keys before the first section are ignored.
    // Section and key names are compared without regard to case, and the first match wins.
    bool dentro = false;
    for (const QString& bruta : core::linhasDoTexto(texto)) {
        const QString l = bruta.trimmed();
        if (l.startsWith(u'[')) {
            dentro = l.compare(u'[' + secao + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        // The name is what stands before the first equals sign and the value is all that follows
        // it, so in "a=b=c" the value is "b=c".
        if (dentro && l.section(u'=', 0, 0).trimmed().compare(chave, Qt::CaseInsensitive) == 0)
            return l.section(u'=', 1).trimmed();
    }
    return {};
}

QString nomeResposta(const QString& requisicao)
{
    // Cuts the four characters of the extension; passo hands over only names that end in .txt, in
    // any case. ABC.TXT is answered in ABC-resp.TXT, and other spellings of the extension get the
    // lower-case ending.
    const QString base = requisicao.left(requisicao.size() - 4);
    return base + (requisicao.endsWith(QStringLiteral(".TXT")) ? QStringLiteral("-resp.TXT")
                                                             : QStringLiteral("-resp.txt"));
}

// Accepts whole numbers as well as strings, so a scenario may write 204 or "204" for a code. A
// missing value or one of another type gives the default.
QString texto(const QJsonObject& o, const char* chave, const QString& padrao = {})
{
    const QJsonValue v = o.value(QLatin1String(chave));
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toInteger());
    return padrao;
}

QString juntaLinhas(const QStringList& linhas)
{
    // The last line gets its line end too, so an answer always closes with one.
    QString r;
    for (const QString& l : linhas)
        r += l + QStringLiteral("\r\n");
    return r;
}

} // namespace

MonitorNfe::MonitorNfe(const QString& raizDrives, const QJsonObject& cenario)
    : m_raiz(raizDrives), m_cenario(cenario)
{
    // Loads the remembered notes before the first request is served. It needs m_raiz, already set
    // in the initialiser list, to find the state file.
    leEstado();
}

void MonitorNfe::leEstado()
{
    QFile f(local(kEstado));
    // On a first run there is no file, and the members keep their initial values.
    if (!f.open(QIODevice::ReadOnly))
        return;
    // A text that is not valid JSON gives an empty object, which has the same effect as a state
    // with no notes.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    m_protocolo = o.value(QLatin1String("protocolo")).toInt();
    const QJsonObject notas = o.value(QLatin1String("notas")).toObject();
    for (auto i = notas.begin(); i != notas.end(); ++i) {
        const QJsonObject n = i.value().toObject();
        m_notas.insert(i.key(), {texto(n, "cStat"), texto(n, "xMotivo"), texto(n, "nProt")});
    }
    for (const QJsonValue& v : o.value(QLatin1String("inutilizacoes")).toArray()) {
        const QJsonObject n = v.toObject();
        m_inutilizacoes.append({texto(n, "cnpj"), texto(n, "modelo"), n.value(QLatin1String("serie")).toInt(),
                                n.value(QLatin1String("inicial")).toInteger(),
                                n.value(QLatin1String("final")).toInteger(), texto(n, "nProt")});
    }
}

// Rewrites the whole state each time. The names used here have to match those in leEstado, or the
// value would be lost at the next start. The protocol counter is saved as well, so that numbering
// carries on from there.
void MonitorNfe::gravaEstado() const
{
    QJsonObject notas;
    for (auto i = m_notas.cbegin(); i != m_notas.cend(); ++i)
        notas.insert(i.key(), QJsonObject {{"cStat", i->cStat}, {"xMotivo", i->xMotivo}, {"nProt", i->nProt}});
    QJsonArray inutilizacoes;
    for (const Inutilizacao& n : m_inutilizacoes)
        inutilizacoes.append(QJsonObject {{"cnpj", n.cnpj}, {"modelo", n.modelo}, {"serie", n.serie},
                                          {"inicial", n.inicial}, {"final", n.final}, {"nProt", n.nProt}});
    const QJsonObject o {{"protocolo", m_protocolo}, {"notas", notas}, {"inutilizacoes", inutilizacoes}};
    escreveArquivo(kEstado, QJsonDocument(o).toJson());
}

// The note of a key as the authority holds it: a voided number, else what was
// done to the note; nothing for a note never met.
std::optional<MonitorNfe::Situacao> MonitorNfe::situacao(const QString& chave) const
{
    // Only a complete key can be taken apart. The offsets follow the order in chaveAcesso: CNPJ at
    // 6, model at 20, series at 22 and number at 25.
    if (chave.size() == 44) {
        const QString cnpj = chave.mid(6, 14), modelo = chave.mid(20, 2);
        const int serie = chave.mid(22, 3).toInt();
        const qlonglong numero = chave.mid(25, 9).toLongLong();
        // Voided ranges are searched before the notes, so they win over anything stored for the
        // same key. Both ends belong to the range, and series and number are compared as numbers,
        // without their leading zeros.
        for (const Inutilizacao& n : m_inutilizacoes)
            if (n.cnpj == cnpj && n.modelo == modelo && n.serie == serie && numero >= n.inicial && numero <= n.final)
                return Situacao {QStringLiteral("102"), QStringLiteral("Inutilização de número homologado"), n.nProt};
    }
    const auto n = m_notas.constFind(chave);
    if (n == m_notas.cend())
        return std::nullopt;
    return *n;
}

// Returns nothing on failure and explains why in erro, which may be null. An empty object is a
// valid scenario: no rule applies and the defaults are used.
std::optional<QJsonObject> MonitorNfe::leCenario(const QString& arquivo, QString* erro)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        if (erro)
            *erro = QStringLiteral("cannot read ") + arquivo;
        return std::nullopt;
    }
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &e);
    // The rules are looked up by name in an object, so a well-formed JSON file that holds an array
    // or nothing at all is refused too.
    if (e.error != QJsonParseError::NoError || !d.isObject()) {
        if (erro)
            *erro = arquivo + QStringLiteral(": ") + e.errorString();
        return std::nullopt;
    }
    return d.object();
}

QString MonitorNfe::local(const QString& windows) const { return platform::caminhoSobRaiz(windows, m_raiz); }

void MonitorNfe::criaPastas() const
{
    for (const QString& p : {kEnt, kSai, kPdf, kArqs})
        QDir().mkpath(local(p));
}

bool MonitorNfe::mista() const
{
    QString v;
    for (QChar c : texto(m_cenario, "versao"))
        if (c.isLetterOrNumber() || QStringLiteral("\\-.:").contains(c))
            v += c;
    return v == QLatin1String("OK:1.2.0.16");
}

// The first rule that fits wins, so in the scenario a narrow rule has to stand before a general
// one. A rule without comando or contem places no limit on that side. comando ignores case, contem
// does not. With no match the empty object makes the callers fall back to their defaults.
QJsonObject MonitorNfe::regraPara(const QString& comando, const QString& linha) const
{
    const QJsonArray regras = m_cenario.value(QLatin1String("regras")).toArray();
    for (const QJsonValue& v : regras) {
        const QJsonObject r = v.toObject();
        const QString c = texto(r, "comando");
        if (!c.isEmpty() && c.compare(comando, Qt::CaseInsensitive) != 0)
            continue;
        const QString contem = texto(r, "contem");
        if (!contem.isEmpty() && !linha.contains(contem))
            continue;
        return r;
    }
    return {};
}

// One round of work, called repeatedly by a timer. It first takes in the requests found in the
// folder and then writes the answers that are due, so a request without a delay is answered in the
// round that reads it.
void MonitorNfe::passo()
{
    const QDir ent(local(kEnt));
    // Sorted by name, so requests found together are served in a predictable order.
    const QStringList arquivos = ent.exists() ? ent.entryList(QDir::Files, QDir::Name) : QStringList();
    for (const QString& nome : arquivos) {
        // m_deixados holds the requests that were dealt with but left in the folder; without this
        // test they would be served again in each round.
        if (!nome.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) || m_deixados.contains(nome))
            continue;
        const QString caminho = ent.filePath(nome);
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = f.readAll();
        f.close();
        // The closing line end is the sign that the system has finished writing. The file is left
        // in place and read again in the next round.
        if (!bytes.endsWith("\r\n"))
            continue;   // still being written
        // The whole request: a CT-e correction letter or data text spans lines.
        const QString linha = core::deCp1252(bytes).chopped(2);
        QString comando;
        QStringList args;
        separa(linha, comando, args);
        const QJsonObject regra = regraPara(comando, linha);
        // Plays a monitor that ignores the request: the file stays, nothing is answered and no
        // state changes.
        if (regra.value(QLatin1String("naoRetira")).toBool()) {
            m_deixados.insert(nome);
            m_registro << comando + QStringLiteral(": left in the input folder");
            continue;
        }
        if (regra.value(QLatin1String("deixaPedido")).toBool())
            m_deixados.insert(nome);   // answered, but the request stays where it was
        else
            QFile::remove(caminho);
        m_recebidos.append({nome, bytes});
        // Runs even when the rule withholds the answer, so the note is still recorded and a later
        // query finds it, as when a reply is lost after the work was done.
        const QString resposta = responde(comando, args, regra);
        if (regra.value(QLatin1String("naoResponde")).toBool()) {
            m_registro << comando + QStringLiteral(": taken, no answer");
            continue;
        }
        const bool cp1252 =
            texto(m_cenario, "codificacao").compare(QLatin1String("windows-1252"), Qt::CaseInsensitive) == 0;
        // A missing atrasoMs counts as 0, which makes the answer due at once.
        const QDateTime quando = platform::agora().addMSecs(regra.value(QLatin1String("atrasoMs")).toInteger());
        // The answer goes out in UTF-8 unless the scenario asks for windows-1252.
        const auto codifica = [cp1252](const QString& t) { return cp1252 ? core::paraCp1252(t) : t.toUtf8(); };
        Pendente pendente {local(kSai + nomeResposta(nome)), codifica(resposta), quando};
        if (regra.contains(QLatin1String("parcialAte")) || regra.contains(QLatin1String("restoMs"))) {
            // Half an answer first, in place; the rest later.
            const QByteArray corte = codifica(texto(regra, "parcialAte"));
            const qsizetype em = corte.isEmpty() ? -1 : pendente.conteudo.indexOf(corte);
            // Cuts just after the given text, or in the middle when there is none or it is not
            // found. "OK: Ativo" with its line end has 11 bytes, so 5 go first, "OK: A", and the
            // other 6 later.
            const qsizetype n = em < 0 ? pendente.conteudo.size() / 2 : em + corte.size();
            // The rest must be copied before the truncate below throws it away.
            pendente.resto = pendente.conteudo.mid(n);
            pendente.conteudo.truncate(n);
            pendente.noLugar = true;
            pendente.restoMs = regra.value(QLatin1String("restoMs")).toInteger();
        }
        m_pendentes.append(pendente);
    }
    const QDateTime agora = platform::agora();
    // The index moves on only when an entry stays. Removing one shifts the next into its place, so
    // i is then left as it is.
    for (qsizetype i = 0; i < m_pendentes.size();) {
        const Pendente& p = m_pendentes[i];
        if (p.quando > agora) {
            ++i;
            continue;
        }
        // Written straight into the final file, so that the system can meet an unfinished answer
        // there.
        if (p.noLugar) {
            QFile f(p.arquivo);
            if (f.open(QIODevice::WriteOnly | (p.acrescenta ? QIODevice::Append : QIODevice::Truncate)))
                f.write(p.conteudo);
            // The rest goes to the end of the queue as an entry that appends to the same file.
            // With restoMs at 0 this loop still reaches it in the same round. p refers into the
            // list, so it must not be used after the append.
            if (!p.resto.isEmpty())
                m_pendentes.append({p.arquivo, p.resto, agora.addMSecs(p.restoMs), true, true});
            m_pendentes.removeAt(i);
            continue;
        }
        // Written aside and renamed, so the system never reads half an answer.
        const QString temporario = p.arquivo + QStringLiteral(".parcial");
        QFile f(temporario);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(p.conteudo);
            f.close();
            // QFile::rename does not replace an existing file, so an old answer of the same name
            // has to go first.
            QFile::remove(p.arquivo);
            QFile::rename(temporario, p.arquivo);
        }
        m_pendentes.removeAt(i);
    }
}

// Creates the folder if needed and returns the path in the Windows form it was given, ready to be
// quoted in an answer.
QString MonitorNfe::escreveArquivo(const QString& windows, const QByteArray& conteudo) const
{
    const QString caminho = local(windows);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(conteudo);
    return windows;
}

// Computes the check digit by modulo 11. The digits are weighted from the right with 2 to 9, then
// 2 again. For the short text "35": 5 × 2 + 3 × 3 = 19, the remainder by 11 is 8, and the digit is
// 11 - 8 = 3.
QString MonitorNfe::digitoVerificador(const QString& chave43)
{
    int soma = 0, peso = 2;
    for (qsizetype i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which are not single digits, so both become 0.
    return QString::number(resto < 2 ? 0 : 11 - resto);
}

// Joins fields of fixed width: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits, plus the check digit
// makes 44. Each field is forced to its width, so one that is too long or too short cannot shift
// those after it, whose places situacao relies on.
QString MonitorNfe::chaveAcesso(const QString& cUF, const QString& aamm, const QString& cnpj, const QString& modelo,
                                const QString& serie, const QString& numero, const QString& tpEmis,
                                const QString& cNF)
{
    const QString k = preenche(cUF, 2) + preenche(aamm, 4) + preenche(cnpj, 14) + preenche(modelo, 2)
        + preenche(serie, 3) + preenche(numero, 9) + preenche(tpEmis, 1) + preenche(cNF, 8);
    return k + digitoVerificador(k);
}

// Builds a minimal note file from the INI data. An empty result means that the INI could not be
// opened, and chave is then left untouched; the callers turn this into an error answer.
QString MonitorNfe::criaXml(const QString& ini, QString* chave)
{
    QFile f(local(ini));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString t = core::deCp1252(f.readAll());
    const QString emissao = valorIni(t, "Identificacao", "dhEmi");
    // Only the first ten characters hold the date; a time may follow. Without a readable date the
    // current day is used.
    const QDate data = QDate::fromString(emissao.left(10), QStringLiteral("dd/MM/yyyy"));
    const QDate d = data.isValid() ? data : platform::hoje();
    QString cnpj = digitos(valorIni(t, "Emitente", "CNPJCPF"));
    if (cnpj.isEmpty())
        cnpj = QStringLiteral("11222333000181");
    const QString numero = valorIni(t, "Identificacao", "nNF");
    QString cNF = digitos(valorIni(t, "Identificacao", "cNF"));
    // With no code given, one is derived from the number and the CNPJ, so that creating the same
    // note again gives the same code and thus the same key. The modulo keeps it within eight
    // digits.
    if (cNF.isEmpty())
        cNF = preenche(QString::number(qHash(numero + cnpj) % 100000000u), 8);
    auto ou = [](const QString& v, const char* padrao) { return v.isEmpty() ? QString::fromLatin1(padrao) : v; };
    *chave = chaveAcesso(ou(valorIni(t, "Emitente", "cUF"), "35"), d.toString(QStringLiteral("yyMM")), cnpj,
                         ou(valorIni(t, "Identificacao", "mod"), "55"), ou(valorIni(t, "Identificacao", "serie"), "1"),
                         ou(numero, "1"), ou(valorIni(t, "Identificacao", "tpEmis"), "1"), cNF);
    // The number comes from the INI as free text, so it is escaped to keep the XML well formed.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                       "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe%1\" "
                                       "versao=\"4.00\"><ide><nNF>%2</nNF></ide><emit><CNPJ>%3</CNPJ></emit>"
                                       "</infNFe></NFe>\r\n")
                            .arg(*chave, numero.toHtmlEscaped(), cnpj);
    // The folder is named after the current month, while the key carries the month of issue.
    const QString pasta = kArqs + cnpj + QStringLiteral("\\NFe\\") + platform::hoje().toString(QStringLiteral("yyyyMM"))
        + QStringLiteral("\\NFe\\");
    return escreveArquivo(pasta + *chave + QStringLiteral("-nfe.xml"), xml.toUtf8());
}

// Finds the first run of 44 digits. The file's first 4096 bytes come before its path in the
// searched text, so a key inside the file wins over one in its name. If the file cannot be opened,
// the argument alone is searched, so a bare key works too. Without a match the result is 44 zeros.
QString MonitorNfe::chaveDoXml(const QString& xml) const
{
    static const QRegularExpression padrao(QStringLiteral("(\\d{44})"));
    QFile f(local(xml));
    QString t = xml;
    if (f.open(QIODevice::ReadOnly))
        t = QString::fromUtf8(f.read(4096)) + u' ' + xml;
    const QRegularExpressionMatch m = padrao.match(t);
    return m.hasMatch() ? m.captured(1) : QString(44, u'0');
}

// Logs the command and builds its answer. A rule with a fixed resposta or erro ends the matter
// before any state changes. Otherwise a protocol number is drawn and the command's own branch
// runs, with the rule's cStat and xMotivo in place of the usual ones where given.
QString MonitorNfe::responde(const QString& comando, const QStringList& args, const QJsonObject& regra)
{
    const QString c = comando.toUpper();
    // The arguments of this command include a password, so just its name is put in the log.
    const bool senhaNaLinha = c == QLatin1String("NFE.SETCERTIFICADO");
    QString registrado = senhaNaLinha || args.isEmpty() ? comando : comando + u'(' + args.join(QStringLiteral(", ")) + u')';
    // Requests may span lines; joining them keeps each log entry on one line.
    registrado.replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    m_registro << registrado;
    if (regra.contains(QLatin1String("resposta"))) {
        QString r = texto(regra, "resposta");
        // An empty resposta is kept empty, which lets a scenario produce an empty answer file. Any
        // other text gets its final line end if it lacks one.
        if (!r.isEmpty() && !r.endsWith(u'\n'))
            r += QStringLiteral("\r\n");
        return r;
    }
    if (regra.contains(QLatin1String("erro")))
        return juntaLinhas({texto(regra, "erro")});
    const bool mx = mista();
    const QString arg0 = args.value(0);
    const QString agora = platform::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    // Ten fixed digits and the counter padded to five, so the first number is 135260000000001. The
    // counter moves for every command that gets here, whether or not its answer shows a protocol.
    const QString protocolo = QStringLiteral("1352600000") + QString::number(++m_protocolo).rightJustified(5, u'0');

    if (c == QLatin1String("NFE.ATIVO"))
        return juntaLinhas({QStringLiteral("OK: Ativo")});
    if (c == QLatin1String("NFE.VERSAO"))
        return juntaLinhas({texto(m_cenario, "versao", QStringLiteral("OK: 1.4.0.0"))});
    if (c == QLatin1String("NFE.STATUSSERVICO"))
        return juntaLinhas({QStringLiteral("OK: Serviço em Operação"), QStringLiteral("[Status]"),
                            QStringLiteral("CStat=107"), QStringLiteral("XMotivo=Serviço em Operação")});
    if (senhaNaLinha)
        return juntaLinhas({QStringLiteral("OK: Certificado selecionado")});
    if (c == QLatin1String("NFE.ASSINARNFE"))
        return juntaLinhas({QStringLiteral("OK: ") + arg0});
    if (c == QLatin1String("NFE.VALIDARNFEREGRANEGOCIOS"))
        return juntaLinhas({QStringLiteral("OK: Validado com sucesso")});
    if (c == QLatin1String("NFE.CRIARNFE")) {
        QString chave;
        const QString xml = criaXml(arg0, &chave);
        if (xml.isEmpty())
            return juntaLinhas({QStringLiteral("ERRO: Arquivo ") + arg0 + QStringLiteral(" não encontrado.")});
        return juntaLinhas({QStringLiteral("OK: ") + xml});
    }
    if (c == QLatin1String("NFE.CRIARENVIARNFE")) {
        QString chave;
        // Given an INI, the note is created first, as by NFE.CRIARNFE; any other argument is taken
        // as an existing note, and its key is looked up.
        if (arg0.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive)) {
            if (criaXml(arg0, &chave).isEmpty())
                return juntaLinhas({QStringLiteral("ERRO: Arquivo ") + arg0 + QStringLiteral(" não encontrado.")});
        } else {
            chave = chaveDoXml(arg0);
        }
        // Lets a rule answer for another note than the one sent. The nine digits at offset 25 are
        // replaced, and the check digit is worked out again because it depends on them.
        if (regra.contains(QLatin1String("paraNumero")) && chave.size() == 44) {
            QString k = chave.left(43);
            k.replace(25, 9, preenche(texto(regra, "paraNumero"), 9));
            chave = k + digitoVerificador(k);
        }
        // A note the authority holds already: refused as a duplicate, no protocol.
        const std::optional<Situacao> antes = situacao(chave);
        // Applies only when the scenario asks for duplicidade, the rule sets no code of its own,
        // and the note stands as authorised. A cancelled note, held as 101, is not treated as a
        // duplicate.
        const bool duplicada = m_cenario.value(QLatin1String("duplicidade")).toBool()
            && !regra.contains(QLatin1String("cStat")) && antes && antes->cStat == QLatin1String("100");
        const QString cStat = texto(regra, "cStat", duplicada ? QStringLiteral("204") : QStringLiteral("100"));
        const QString motivo = texto(regra, "xMotivo", cStat == QLatin1String("100")
                                                            ? QStringLiteral("Autorizado o uso da NF-e")
                                                            : duplicada ? QStringLiteral("Rejeição: Duplicidade de NF-e")
                                                                        : QStringLiteral("Rejeição"));
        // Only an authorised note is remembered. After a rejection the key can be sent again as if
        // it were new.
        if (cStat == QLatin1String("100")) {
            m_notas.insert(chave, {cStat, motivo, protocolo});
            gravaEstado();
        }
        const QString nProt = duplicada ? QString() : protocolo;
        QStringList l {QStringLiteral("OK: Lote processado"), QStringLiteral("[ENVIO]"), QStringLiteral("CStat=103"),
                       QStringLiteral("XMotivo=Lote recebido com sucesso")};
        // The two layouts differ in section names, in the case of the keys, in their order and in
        // which keys appear, so neither can be derived from the other.
        if (mx)
            l << QStringLiteral("[Retorno]") << QStringLiteral("versao=4.00") << "CStat=" + cStat
              << "XMotivo=" + motivo << QStringLiteral("nRec=351000000000001") << "chNFe=" + chave
              << QStringLiteral("digVal=q1w2e3r4t5y6u7i8o9p0=") << "nProt=" + nProt
              << QStringLiteral("tpAmb=2");
        else
            l << QStringLiteral("[RETORNO]") << QStringLiteral("Versao=4.00") << QStringLiteral("TpAmb=2")
              << QStringLiteral("VerAplic=SP_NFE_PL009") << "CStat=" + cStat << "XMotivo=" + motivo
              << QStringLiteral("CUF=35") << "ChNFe=" + chave << "DhRecbto=" + agora << "NProt=" + nProt
              << QStringLiteral("DigVal=q1w2e3r4t5y6u7i8o9p0=");
        return juntaLinhas(l);
    }
    if (c == QLatin1String("NFE.CONSULTARNFE")) {
        const QString chave = chaveDoXml(arg0);
        // A rule's code wins; otherwise the note's own state.
        const std::optional<Situacao> s =
            regra.contains(QLatin1String("cStat")) ? std::nullopt : situacao(chave);
        // A note that is not remembered is reported as authorised, with the protocol drawn for
        // this request.
        const QString cStat = texto(regra, "cStat", s ? s->cStat : QStringLiteral("100"));
        const QString motivo = texto(regra, "xMotivo", s ? s->xMotivo : QStringLiteral("Autorizado o uso da NF-e"));
        const QString nProt = s && !s->nProt.isEmpty() ? s->nProt : protocolo;
        QStringList l {QStringLiteral("OK: Consulta realizada")};
        if (mx)
            l << QStringLiteral("[Consulta]") << "CStat=" + cStat << "XMotivo=" + motivo << QStringLiteral("tpAmb=2")
              << "chNFe=" + chave << "NProt=" + nProt << QStringLiteral("VerAplic=SP_NFE_PL009");
        else
            l << QStringLiteral("[CONSULTA]") << QStringLiteral("Versao=4.00") << QStringLiteral("TpAmb=2")
              << "CStat=" + cStat << "XMotivo=" + motivo << QStringLiteral("CUF=35") << "ChNFe=" + chave
              << "DhRecbto=" + agora << "NProt=" + nProt << QStringLiteral("DigVal=q1w2e3r4t5y6u7i8o9p0=");
        return juntaLinhas(l);
    }
    if (c == QLatin1String("NFE.CANCELARNFE")) {
        const QString chave = preenche(arg0, 44);
        // A note cancelled before is refused, with no event file, unless a rule says otherwise.
        const std::optional<Situacao> s = situacao(chave);
        const bool jaCancelada =
            !regra.contains(QLatin1String("cStat")) && s && s->cStat == QLatin1String("101");
        const QString cStat = texto(regra, "cStat", jaCancelada ? QStringLiteral("573") : QStringLiteral("135"));
        const QString motivo = texto(regra, "xMotivo", jaCancelada ? QStringLiteral("Rejeicao: Duplicidade de Evento")
                                                                   : QStringLiteral("Evento registrado e vinculado a NF-e"));
        // A cancellation refused through the rule's code still gets its event file; only the
        // repeated one gets an empty path.
        const QString evento = jaCancelada
            ? QString()
            : escreveArquivo(kArqs + QStringLiteral("Eventos\\110111") + chave + QStringLiteral("01-procEventoNFe.xml"),
                             QStringLiteral("<procEventoNFe><chNFe>%1</chNFe><tpEvento>110111"
                                            "</tpEvento></procEventoNFe>\r\n")
                                 .arg(chave)
                                 .toUtf8());
        // With either code the note becomes 101 in the state. A later query then reports it as
        // cancelled, and a second cancellation is answered with 573.
        if (cStat == QLatin1String("135") || cStat == QLatin1String("155")) {
            m_notas.insert(chave, {QStringLiteral("101"), QStringLiteral("Cancelamento de NF-e homologado"), protocolo});
            gravaEstado();
        }
        // A refused event is given no protocol.
        const QString nProt = jaCancelada ? QString() : protocolo;
        QStringList l {QStringLiteral("OK: Evento processado")};
        if (mx)
            l << QStringLiteral("[Cancelamento]") << "CStat=" + cStat << "XMotivo=" + motivo << "chNFe=" + chave
              << "nProt=" + nProt << "Arquivo=" + evento << QStringLiteral("XML=");
        else
            l << QStringLiteral("[CANCELAMENTO]") << QStringLiteral("Versao=1.00") << QStringLiteral("TpAmb=2")
              << "CStat=" + cStat << "XMotivo=" + motivo << QStringLiteral("CUF=35") << "ChNFe=" + chave
              << "DhRecbto=" + agora << "NProt=" + nProt << "Arquivo=" + evento << QStringLiteral("XML=");
        return juntaLinhas(l);
    }
    if (c == QLatin1String("NFE.ENVIAREVENTO")) {
        QString ini;
        QFile f(local(arg0));
        if (f.open(QIODevice::ReadOnly))
            ini = core::deCp1252(f.readAll());
        // If the file could not be opened, ini is empty and preenche gives zeros for key and
        // sequence, so an event is still written and answered.
        const QString chave = preenche(valorIni(ini, "EVENTO001", "chNFe"), 44);
        const QString seq = preenche(valorIni(ini, "EVENTO001", "nSeqEvento"), 2);
        const QString evento = escreveArquivo(kArqs + QStringLiteral("Eventos\\110110") + chave + seq
                                                  + QStringLiteral("-procEventoNFe.xml"),
                                              QStringLiteral("<procEventoNFe><chNFe>%1</chNFe><tpEvento>110110"
                                                             "</tpEvento></procEventoNFe>\r\n")
                                                  .arg(chave)
                                                  .toUtf8());
        const QString cStat = texto(regra, "cStat", QStringLiteral("135"));
        return juntaLinhas({QStringLiteral("OK: Evento processado"), QStringLiteral("[EVENTO]"),
                            QStringLiteral("CStat=128"), QStringLiteral("XMotivo=Lote de Evento Processado"),
                            QStringLiteral("[Evento001]"), "CStat=" + cStat,
                            "XMotivo=" + texto(regra, "xMotivo", QStringLiteral("Evento registrado e vinculado a NF-e")),
                            "arquivo=" + evento, QStringLiteral("cOrgao=35"), "chNFe=" + chave});
    }
    if (c == QLatin1String("NFE.IMPRIMIRDANFEPDF") || c == QLatin1String("NFE.IMPRIMIREVENTOPDF")) {
        // Backslashes are turned round so that QFileInfo finds the folders on any platform. Only
        // the last extension is cut: C:\a\123-nfe.xml gives 123-nfe.
        const QString base = QFileInfo(QString(arg0).replace(u'\\', u'/')).completeBaseName();
        const QString nome = (base.isEmpty() ? QStringLiteral("documento") : base) + QStringLiteral(".pdf");
        const bool danfe = c == QLatin1String("NFE.IMPRIMIRDANFEPDF");
        const QString chave = chaveDoXml(arg0);
        // A DANFE is filed by the issuer's CNPJ and the month of issue, both read from the key.
        QString pasta = kPdf;
        // Digits 3 to 6 of the key are year and month. With "20" in front and day 01 behind, 2301
        // becomes 20230101.
        const QDate mes = QDate::fromString(QStringLiteral("20") + chave.mid(2, 4) + QStringLiteral("01"),
                                            QStringLiteral("yyyyMMdd"));
        // An event, a month that is not valid or a CNPJ of zeros leaves the PDF in the top folder.
        if (danfe && mes.isValid() && chave.mid(6, 14) != QString(14, u'0'))
            pasta += chave.mid(6, 14) + QStringLiteral("\\NFe\\") + mes.toString(QStringLiteral("yyyyMM"))
                + QStringLiteral("\\NFe\\");
        const QString pdf = escreveArquivo(pasta + platform::nomeBaseSeguro(nome),
                                           pdfSimples({danfe ? QStringLiteral("DANFE") : QStringLiteral("EVENTO"), chave}));
        return juntaLinhas({kPrefixoPdf + pdf});
    }
    if (c == QLatin1String("NFE.INUTILIZARNFE")) {
        // CNPJ, reason, year, model, series, first and last number.
        const QString cStat = texto(regra, "cStat", QStringLiteral("102"));
        // The range is kept only if it was accepted and all seven arguments came, since the last
        // two are its limits. From then on situacao answers 102 for the numbers within it.
        if (cStat == QLatin1String("102") && args.size() >= 7) {
            m_inutilizacoes.append({preenche(args[0], 14), preenche(args[3], 2), digitos(args[4]).toInt(),
                                    digitos(args[5]).toLongLong(), digitos(args[6]).toLongLong(), protocolo});
            gravaEstado();
        }
        return juntaLinhas({QStringLiteral("OK: Inutilização processada"), QStringLiteral("[Inutilizacao]"),
                            QStringLiteral("Versao=4.00"), QStringLiteral("TpAmb=2"), "CStat=" + cStat,
                            "XMotivo=" + texto(regra, "xMotivo", QStringLiteral("Inutilização de número homologado")),
                            QStringLiteral("CUF=35"), "NProt=" + protocolo});
    }
    if (c == QLatin1String("NFE.ENVIAREMAIL"))
        return juntaLinhas({QStringLiteral("OK: Email enviado com sucesso")});
    // Passes the upper-case name, since respondeCTe compares it as it stands, and the protocol
    // already drawn.
    if (c.startsWith(QLatin1String("CTE.")))
        return respondeCTe(c, args, regra, protocolo);
    return juntaLinhas({QStringLiteral("ERRO: Comando não reconhecido: ") + comando});
}

// The CT-e commands, answered as the NF-e ones.
QString MonitorNfe::respondeCTe(const QString& c, const QStringList& args, const QJsonObject& regra,
                                const QString& protocolo)
{
    const QString arg0 = args.value(0);
    // The code each command reports when no rule sets one; the order of the tests below does not
    // matter, as the names exclude each other.
    const QString cStatPadrao = c == QLatin1String("CTE.CANCELARCTE")       ? QStringLiteral("135")
                              : c == QLatin1String("CTE.INUTILIZARCTE")     ? QStringLiteral("102")
                              : c == QLatin1String("CTE.CARTADECORRECAO")   ? QStringLiteral("135")
                                                                            : QStringLiteral("100");
    const QString cStat = texto(regra, "cStat", cStatPadrao);
    if (c == QLatin1String("CTE.ATIVO"))
        return juntaLinhas({QStringLiteral("OK: Ativo")});
    if (c == QLatin1String("CTE.STATUSSERVICO"))
        return juntaLinhas({QStringLiteral("OK: Serviço em Operação"), QStringLiteral("[Status]"),
                            QStringLiteral("CStat=107"), QStringLiteral("XMotivo=Serviço em Operação")});
    if (c == QLatin1String("CTE.VALIDARCTE"))
        return juntaLinhas({QStringLiteral("OK: CT-e validado")});
    if (c == QLatin1String("CTE.ASSINARCTE"))
        return juntaLinhas({QStringLiteral("OK: ") + arg0});
    if (c == QLatin1String("CTE.CRIARCTE")) {
        // The argument is the INI text itself, not the path of a file as in criaXml, so it goes
        // straight to valorIni.
        const QString dados = arg0;
        QString cnpj = digitos(valorIni(dados, "emit", "CNPJ"));
        if (cnpj.isEmpty())
            cnpj = QStringLiteral("11222333000181");
        auto ou = [](const QString& v, const char* padrao) { return v.isEmpty() ? QString::fromLatin1(padrao) : v; };
        // The key is built as for a note, but with model 57, always the current month, and eight
        // zeros when no code is given.
        const QString chave = chaveAcesso(ou(valorIni(dados, "ide", "cUF"), "35"),
                                          platform::hoje().toString(QStringLiteral("yyMM")), cnpj, QStringLiteral("57"),
                                          ou(valorIni(dados, "ide", "serie"), "1"), ou(valorIni(dados, "ide", "nCT"), "1"),
                                          ou(valorIni(dados, "ide", "tpEmis"), "1"), ou(valorIni(dados, "ide", "cCT"), "0"));
        const QString xml = escreveArquivo(kArqs + cnpj + QStringLiteral("\\CTe\\") + chave + QStringLiteral("-cte.xml"),
                                           QStringLiteral("<CTe><infCte Id=\"CTe%1\"/></CTe>\r\n").arg(chave).toUtf8());
        return juntaLinhas({QStringLiteral("OK: ") + xml});
    }
    // Sending and querying share one branch and differ only in the first line. No state is kept
    // for these documents, so a query reports 100 unless a rule says otherwise.
    if (c == QLatin1String("CTE.ENVIARCTE") || c == QLatin1String("CTE.CONSULTARCTE")) {
        const QString chave = chaveDoXml(arg0);
        const QString motivo = texto(regra, "xMotivo", cStat == QLatin1String("100")
                                                            ? QStringLiteral("Autorizado o uso do CT-e")
                                                            : QStringLiteral("Rejeição"));
        return juntaLinhas({c == QLatin1String("CTE.ENVIARCTE") ? QStringLiteral("OK: Lote processado")
                                                                 : QStringLiteral("OK: Consulta realizada"),
                            QStringLiteral("[RETORNO]"), "CStat=" + cStat, "XMotivo=" + motivo, "ChCTe=" + chave,
                            "NProt=" + protocolo});
    }
    if (c == QLatin1String("CTE.IMPRIMIRDACTE"))
        return juntaLinhas({QStringLiteral("OK: DACTE impresso")});
    if (c == QLatin1String("CTE.IMPRIMIRDACTEPDF")) {
        const QString base = QFileInfo(QString(arg0).replace(u'\\', u'/')).completeBaseName();
        const QString nome = (base.isEmpty() ? QStringLiteral("dacte") : base) + QStringLiteral(".pdf");
        const QString pdf = escreveArquivo(kPdf + platform::nomeBaseSeguro(nome),
                                           pdfSimples({QStringLiteral("DACTE"), chaveDoXml(arg0)}));
        return juntaLinhas({kPrefixoPdf + pdf});
    }
    if (c == QLatin1String("CTE.CANCELARCTE"))
        return juntaLinhas({QStringLiteral("OK: Evento processado"), QStringLiteral("[CANCELAMENTO]"),
                            "CStat=" + cStat,
                            "XMotivo=" + texto(regra, "xMotivo", QStringLiteral("Evento registrado e vinculado ao CT-e")),
                            "ChCTe=" + preenche(arg0, 44), "NProt=" + protocolo});
    if (c == QLatin1String("CTE.INUTILIZARCTE"))
        return juntaLinhas({QStringLiteral("OK: Inutilização processada"), QStringLiteral("[Inutilizacao]"),
                            "CStat=" + cStat,
                            "XMotivo=" + texto(regra, "xMotivo", QStringLiteral("Inutilização de número homologado")),
                            "NProt=" + protocolo});
    if (c == QLatin1String("CTE.CARTADECORRECAO")) {
        // Removes the eight characters of a leading [EVENTO]. If [EVENTO001] follows on the same
        // line, valorIni would otherwise not recognise that section and the key would come out as
        // zeros.
        const QString evento = arg0.startsWith(QStringLiteral("[EVENTO]")) ? arg0.mid(8) : arg0;
        return juntaLinhas({QStringLiteral("OK: Evento processado"), QStringLiteral("[EVENTO001]"), "CStat=" + cStat,
                            "XMotivo=" + texto(regra, "xMotivo", QStringLiteral("Evento registrado e vinculado ao CT-e")),
                            "chCTe=" + preenche(valorIni(evento, "EVENTO001", "chCTe"), 44)});
    }
    if (c == QLatin1String("CTE.ENVIAREMAIL") || c == QLatin1String("CTE.ENVIAREMAILEVENTO"))
        return juntaLinhas({QStringLiteral("OK: Enviado")});
    return juntaLinhas({QStringLiteral("ERRO: Comando não reconhecido: ") + c});
}

// Builds a one-page PDF by hand, with one row of text for each entry. It grows as a byte array
// because the file has to state exact byte positions and lengths.
QByteArray MonitorNfe::pdfSimples(const QStringList& linhas)
{
    // Starts near the top left of the page. 18 TL sets the line spacing that each T* below uses to
    // move down.
    QByteArray conteudo = "BT /F1 14 Tf 72 770 Td 18 TL\n";
    for (const QString& l : linhas) {
        // The font is declared with WinAnsiEncoding, so accented letters must be in this encoding
        // to show correctly.
        QByteArray t = core::paraCp1252(l);
        // Parentheses delimit a PDF string and must be escaped. The backslash goes first, or those
        // added for the parentheses would be doubled.
        t.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        conteudo += "(" + t + ") Tj T*\n";
    }
    conteudo += "ET\n";
    // An object's number is its position in this list plus one. References such as 4 0 R depend on
    // it, so a new object belongs at the end.
    const QList<QByteArray> objetos {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(conteudo.size()) + " >>\nstream\n" + conteudo + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i < objetos.size(); ++i) {
        // Noted before the object is added, so it is the offset of the object's first byte.
        posicoes << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objetos[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count includes entry 0, the head of the free list, which each table needs.
    pdf += "xref\n0 " + QByteArray::number(objetos.size() + 1) + "\n0000000000 65535 f \n";
    // Readers find an entry by its position, so each must be exactly 20 bytes: ten digits and the
    // ten characters after them, including the space before the line break.
    for (qsizetype p : posicoes)
        pdf += QByteArray::number(p).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objetos.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

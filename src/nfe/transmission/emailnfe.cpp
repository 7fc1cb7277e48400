/*
 * Sends issued notes by e-mail through the monitor, either one message for each marked row or a
 * single message with all notes of a period. Both ways settle the issuer, the office choice and
 * the recipient, find the signed XML files, and mark notes as sent only after an answer that
 * RespostaOk accepts. Typed addresses pass through LimpaEmailDigitado before use. In the
 * selected-notes run, a note with a correction order also carries the letter found by
 * CartaCorrecaoDaNota. The public functions wrap each run and show a core::Erro to the operator.
 */
#include "emailnfe.h"

#include "listasnfe.h"
#include "pastasnfe.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "widgets/datas.h"
#include "core/erros.h"
#include "widgets/grade.h"
#include "core/insertupdate.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QObject>

#include <optional>

namespace nfe::transmission {

namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_EMAILNFE = QStringLiteral("Atenção");
const QString EmailInvalidoEmailnfe = QStringLiteral("E-mail inválido, verifique!");
const QString TituloEmail = QStringLiteral("Email");
const QString ColunaEscritorio = QStringLiteral("CONF_EMAIL_ESCRITORIO_NFE");

// The queries and the transaction of this file all use this one connection.
core::Conexao& cxEmailnfe() { return core::CONEXAO_GERAL(); }

QString digitaEmail(QWidget* pai, const QString& titulo, const QString& pergunta, const QString& padrao)
{
    const std::optional<QString> r = platform::interaction().input(pai, {titulo, pergunta, padrao});
    // A cancelled prompt and a blank entry both come back as empty text, so callers have one case
    // to test.
    return LimpaEmailDigitado(r.value_or(QString()));
}

// The office question: whether every message of the run goes to the office,
// and its address, confirmed and kept in the settings.
struct Escritorio {
    bool encerra = false;   // the address was refused (the message was shown)
    QString endereco;       // empty: not the office
};
Escritorio perguntaEscritorio(QWidget* pai)
{
    // "No" returns the default Escritorio: the run goes on, with an empty address telling the
    // caller to find another recipient.
    if (!platform::perguntaSimNao(pai, QStringLiteral("Deseja enviar os email somente para o escritorio ?"), ATENCAO_EMAILNFE))
        return {};
    const QString endereco = digitaEmail(pai, QStringLiteral("Email Escritório"),
                                         QStringLiteral("Digite o e-mail do escritório abaixo:"),
                                         core::LeConfigura(ColunaEscritorio));
    if (!EmailEscritorioAceito(endereco)) {
        platform::aviso(pai, EmailInvalidoEmailnfe, Icon::Information);
        // Differs from the "no" answer only by encerra = true; both leave the address empty, so
        // callers must test encerra first.
        return {true, {}};
    }
    // Saved before anything is sent, so the confirmed address is offered next time even if the
    // sending fails.
    core::AdicionaCampoValor(ColunaEscritorio, endereco, QStringLiteral("E-mail do escritório"));
    core::ExecutaUpdate(QStringLiteral("CONFIGURA"), QString());
    return {false, endereco};
}

// The first field of the statement's row; empty when there is no row.
QString primeiroValor(const QString& sql, const QVariantList& valores)
{
    const core::Registros r = cxEmailnfe().consulta(sql, valores);
    return r.eof() ? QString() : r.texto(0);
}

QString emailDoEmitente(const QString& emitente)
{
    return primeiroValor(QStringLiteral("SELECT EMP_MAIL FROM EMPRESAS WHERE EMP_COD = ?"), {emitente});
}

QString emailDoDestinatario(const QString& tipo, const QString& codigo)
{
    // Only "C" means a client; any other type, an empty one included, is looked up among the
    // suppliers. Client and supplier codes live in separate tables, so the type must come from the
    // same note as the code.
    const QString sql = tipo == QLatin1String("C")
        ? QStringLiteral("SELECT CLIEMAIL FROM CLIENTES WHERE CLICOD = ?")
        : QStringLiteral("SELECT FORMAIL FROM FORNECEDORES WHERE FORCOD = ?");
    return primeiroValor(sql, {codigo});
}

void mostraResposta(QWidget* pai, const QString& resposta)
{
    // An empty answer: the channel refused the message and said why.
    if (!resposta.isEmpty())
        platform::aviso(pai, resposta, Icon::Information);
}

// Marks one note as sent. Call it only after the monitor has accepted the message. The values
// follow the placeholders: series, number, issuer.
void marcaEnviada(const QString& emitente, int serie, qint64 numero)
{
    core::AdicionaCampoValor(QStringLiteral("NFE_ENVIO_EMAIL"), QStringLiteral("S"));
    core::ExecutaUpdate(QStringLiteral("NOTA_FISCAL_ELETRONICA"),
                        QStringLiteral("NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                        {serie, numero, emitente});
}

// Asks the office question once and then sends note by note. A note that is not in the database,
// has no recipient or has no XML ends the run there, while a refused message does not. Notes sent
// earlier keep their mark, because each is marked right after its own answer.
void enviaSelecionadas(const NotasEmitidas& t)
{
    core::Grade* g = t.grade;
    if (!g || g->Rows() <= 2)
        return;
    QWidget* pai = t.pai;
    const QString emitente = CodigoEmpresaEmitente(t.cnpj, t.nome);
    const QString c = CnpjDaPasta(t.cnpj);
    const Escritorio escritorio = perguntaEscritorio(pai);
    if (escritorio.encerra)
        return;
    // Starts as the issuer's own address and grows during the run, so it is declared outside the
    // loop.
    QString copias = emailDoEmitente(emitente);
    // Kept as text because empty means that the list has no such column; turned into a number too
    // early, that case would look like column 0.
    const QString colunaEnviada = core::ColunaPorTitulo(g, QStringLiteral("ENVIADA"));

    for (int l : LinhasMarcadas(*g)) {
        const QString codigo = core::CelulaPorTitulo(g, l, QStringLiteral("CÓDIGO"));
        // A cell "001-000000123" gives 1 and 123: the conversion drops the leading zeros, and
        // these plain numbers serve the queries, the XML search and the mark. The untouched cell
        // text is still needed for the correction letter.
        const int serie = codigo.left(3).toInt();
        const qint64 numero = codigo.right(9).toLongLong();
        const QString chave = ChaveSemNFe(core::CelulaPorTitulo(g, l, QStringLiteral("CHAVE ACESSO")));
        const core::Registros nota = cxEmailnfe().consulta(
            QStringLiteral("SELECT NFE_ORDEM_CCE, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_DTEMISS"
                           " FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? AND NFE_NUMERO = ?"),
            {emitente, serie, numero});
        if (nota.eof())
            return;

        // With an office address nobody is asked for a recipient. Otherwise the address on record
        // is only the suggestion, and the operator confirms or changes it for each note.
        QString destinatario = escritorio.endereco;
        if (destinatario.isEmpty())
            destinatario = digitaEmail(pai, TituloEmail, QStringLiteral("Digite/Confirme o Email: "),
                                       emailDoDestinatario(nota.texto(QStringLiteral("NFE_DESTTIPO")),
                                                           nota.texto(QStringLiteral("NFE_DESTINATARIO"))));
        if (destinatario.isEmpty()) {
            platform::aviso(pai, EmailInvalidoEmailnfe, Icon::Information);
            return;
        }
        if (platform::perguntaSimNao(pai, QStringLiteral("Deseja enviar para mais algum email?"), ATENCAO_EMAILNFE)) {
            // Kept for the later notes of the run too.
            const QString extra = digitaEmail(pai, TituloEmail, QStringLiteral("Digite/Confirme o Email: "), {});
            // Addresses are joined by ";": "a" and then "b" become "a;b". The empty case is
            // separate so that the list does not begin with a separator.
            if (!extra.isEmpty())
                copias = copias.isEmpty() ? extra : copias + u';' + extra;
        }
        const QString xml = LocalizaXmlAssinado(t.cnpj, emitente, QString::number(serie), QString::number(numero));
        if (xml.isEmpty()) {
            platform::aviso(pai, QStringLiteral("Diretório não encontrado!"), Icon::Information);
            return;
        }
        // An empty order means the note has no correction letter, and the folders are not searched
        // for one.
        const QString ordem = nota.texto(QStringLiteral("NFE_ORDEM_CCE")).trimmed();
        const QString carta = ordem.isEmpty()
            ? QString()
            : CartaCorrecaoDaNota(c, emitente, codigo, chave, DataDoCampo(nota.campo(QStringLiteral("NFE_DTEMISS"))),
                                  ordem);
        const QString resposta =
            monitor::AcbrEnviarEmailNFe(destinatario, xml, AssuntoNotasSelecionadas(t.nome), carta, copias);
        mostraResposta(pai, resposta);
        // The database comes first and the cell second, so the list does not show a mark that
        // failed to be stored.
        if (monitor::RespostaOk(resposta)) {
            marcaEnviada(emitente, serie, numero);
            if (!colunaEnviada.isEmpty())
                g->setTextMatrix(l, colunaEnviada.toInt(), QStringLiteral("S"));
        }
    }
}

// Asks for the dates, the office and the recipient, then gathers the period's files into one
// message. Only notes with status 'S' are taken. Notes without an XML are left out of the message,
// stay unmarked and are named at the end.
void enviaPeriodo(const NotasEmitidas& t)
{
    QWidget* pai = t.pai;
    const QString emitente = CodigoEmpresaEmitente(t.cnpj, t.nome);
    const QString c = CnpjDaPasta(t.cnpj);
    if (!t.grade || t.grade->Rows() <= 2)
        return;
    const QDate hoje = platform::hoje();
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // Suggests the first day of the current month; the end is then suggested one month after the
    // start entered, so 01/03/2024 offers 01/04/2024. An entry that LeData cannot read as a date
    // ends the run silently.
    const QString textoInicio =
        core::PedeDataMensagem(QDate(hoje.year(), hoje.month(), 1).toString(formato), QStringLiteral("Data Inicial"));
    const auto inicio = core::LeData(textoInicio);
    if (!inicio)
        return;
    const auto fim = core::LeData(
        core::PedeDataMensagem(inicio->addMonths(1).toString(formato), QStringLiteral("Data Final")));
    if (!fim)
        return;
    const QString copias = emailDoEmitente(emitente);
    const Escritorio escritorio = perguntaEscritorio(pai);
    if (escritorio.encerra)
        return;
    QString destinatario = escritorio.endereco;
    if (destinatario.isEmpty()) {
        destinatario = digitaEmail(pai, TituloEmail, QStringLiteral("Digite o Email: "), {});
        if (destinatario.isEmpty()) {
            platform::aviso(pai, EmailInvalidoEmailnfe, Icon::Information);
            return;
        }
    }

    // The zeros are literal text in the pattern, because a QDate has no time of its own.
    const QString iso = QStringLiteral("yyyy-MM-dd 00:00:00");
    core::Registros notas = cxEmailnfe().consulta(
        QStringLiteral("SELECT NFE_CHAVEACESSO, NFE_NUMERO, NFE_SERIE, NFE_DTEMISS FROM NOTA_FISCAL_ELETRONICA"
                       " WHERE NFE_STATUS = 'S' AND NFE_EMITENTE = ? AND NFE_DTEMISS >= ? AND NFE_DTEMISS < ?"
                       " ORDER BY NFE_SERIE, NFE_NUMERO"),
        {emitente, inicio->toString(iso), fim->addDays(1).toString(iso)});
    if (notas.eof()) {
        platform::aviso(pai, QStringLiteral("Nenhuma NF-e emitida no período digitado, verifique!"),
                        Icon::Information);
        return;
    }

    // The first XML found is the message's main file; the later ones follow
    // as attachments, each with its DANFE PDF.
    PdfsDanfe pdfs;
    QString principal;
    QStringList anexos;
    QStringList naoEncontrados;
    // The notes whose XML goes with the message, and so the ones to mark once it is accepted.
    QList<std::pair<int, qint64>> levadas;
    for (; !notas.eof(); notas.proximo()) {
        const int serie = notas.campo(QStringLiteral("NFE_SERIE")).toInt();
        const qint64 numero = notas.campo(QStringLiteral("NFE_NUMERO")).toLongLong();
        const QString xml = LocalizaXmlAssinado(t.cnpj, emitente, QString::number(serie), QString::number(numero));
        if (xml.isEmpty()) {
            naoEncontrados << QString::number(numero);
            continue;
        }
        // Recorded before the main file and the attachments part ways, so the first note is marked
        // as well. A PDF missing later does not take the note out again, since its XML still goes.
        levadas.append({serie, numero});
        if (principal.isEmpty()) {
            principal = xml;
            continue;
        }
        anexos << xml;
        const QString pdf = pdfs.pdf(c, notas.texto(QStringLiteral("NFE_CHAVEACESSO")),
                                     DataDoCampo(notas.campo(QStringLiteral("NFE_DTEMISS"))), xml);
        if (pdf.isEmpty())
            naoEncontrados << QString::number(numero) + QStringLiteral(" (PDF)");
        else
            anexos << pdf;
    }

    if (!principal.isEmpty()) {
        const QString resposta = monitor::AcbrEnviarEmailNFe(destinatario, principal, AssuntoNotasPeriodo(t.nome),
                                                             u'"' + anexos.join(u';') + u'"', copias);
        mostraResposta(pai, resposta);
        if (monitor::RespostaOk(resposta)) {
            // The message carries all these notes together, so their marks are committed together,
            // after the last one.
            core::Transacao transacao(cxEmailnfe());
            for (const auto& [serie, numero] : levadas)
                marcaEnviada(emitente, serie, numero);
            transacao.commit();
        }
    }
    // Also reached when no XML was found at all and nothing was sent. A plain number means a
    // missing XML, while "123 (PDF)" means that only the PDF of note 123 is missing.
    if (!naoEncontrados.isEmpty())
        platform::aviso(pai, QStringLiteral("Arquivos não encontrados: ") + naoEncontrados.join(QStringLiteral(", ")),
                        Icon::None);
}

void mostraErroEmailnfe(QWidget* pai, const std::exception& e)
{
    platform::aviso(pai, core::MensagemParaOperador(e), Icon::Critical);
}

} // namespace

QString LimpaEmailDigitado(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar ch : texto) {
        const char16_t u = ch.unicode();
        // Stricter than a test for line breaks, since tab goes too. The double quote is dropped
        // because these texts end up in a monitor command. Blanks inside and ";" remain, and the
        // shape of the address is not checked.
        if (u < 0x20 || u == 0x7F || u == 0x85 || u == 0x2028 || u == 0x2029 || u == u'"')
            continue;
        r += ch;
    }
    return r.trimmed();
}

bool EmailEscritorioAceito(const QString& endereco)
{
    // Not a test of the address's shape, only of whether the settings can hold it: not empty, not
    // too long, and each character present in Windows-1252. A cancelled prompt arrives here as
    // empty text and is refused too.
    if (endereco.isEmpty() || endereco.size() > TamanhoEmailEscritorio)
        return false;
    for (QChar ch : endereco)
        if (!core::cabeEmCp1252(ch))
            return false;
    return true;
}

// Finds the file of a note's correction letter in two steps: the exact name in the month the
// letter was written, then any letter with the same key in the month the note was issued. Empty
// when neither gives a file, and also when the key, the CNPJ or the root folder is unusable, since
// all three become part of the path.
QString CartaCorrecaoDaNota(const QString& cnpjSemMarcas, const QString& emitente, const QString& codigo,
                            const QString& chave, const QDate& emissao, const QString& ordem)
{
    const QString k = ChaveSemNFe(chave);
    const QString raiz = RaizNFe();
    if (!ChaveUtilizavel(k) || !CnpjDaPastaValido(cnpjSemMarcas) || !RaizNFeValida(raiz))
        return {};
    // The letter's copy stays in the folder of the month it was written in.
    bool numerica = false;
    // The flag tells text that is no number from a real 0. Both skip the exact search and leave
    // the one by issue month.
    const int sequencia = ordem.trimmed().toInt(&numerica);
    if (numerica && sequencia > 0) {
        const core::Registros carta = cxEmailnfe().consulta(
            QStringLiteral("SELECT NFECCE_DATA FROM NOTA_FISCAL_CCE WHERE NFECCE_COD = ? AND NFECCE_EMI = ?"
                           " AND NFECCE_SEQUENCIA = ?"),
            {codigo, emitente, ordem.trimmed()});
        const QDate data = carta.eof() ? QDate() : DataDoCampo(carta.campo(0));
        if (data.isValid()) {
            // The sequence is padded to two digits, so 3 ends the name with "03" after the key. A
            // letter written in April for a March note is found only here, because its folder
            // follows the letter's date.
            const QString arquivo = PastaAssinadosDoMes(raiz, cnpjSemMarcas, data)
                + QStringLiteral("\\Eventos\\CCe\\110110") + k
                + QStringLiteral("%1").arg(sequencia, 2, 10, QLatin1Char('0'))
                + QStringLiteral("-procEventoNFe.xml");
            if (!core::ArquivoExiste(arquivo).isEmpty())
                return arquivo;
        }
    }
    // The second search needs the issue date for its folder. DataDoCampo's result may be invalid,
    // and no path can be built from that.
    if (!emissao.isValid())
        return {};
    const QString pasta = PastaAssinadosDoMes(raiz, cnpjSemMarcas, emissao) + QStringLiteral("\\Eventos\\CCe\\");
    QStringList nomes;
    int quantidade = 0;
    // The sequence is left open by the "*", so several letters may match; the last one in the
    // order ListaArquivos delivers is taken.
    core::ListaArquivos(pasta + QStringLiteral("110110") + k + QStringLiteral("*.xml"), nomes, quantidade);
    return quantidade > 0 ? pasta + nomes[quantidade - 1] : QString();
}

QString AssuntoNotasSelecionadas(const QString& nomeEmitente)
{
    return QStringLiteral("Nota Fiscal Eletronica enviada por: ") + nomeEmitente;
}

QString AssuntoNotasPeriodo(const QString& nomeEmitente)
{
    return QStringLiteral("Nota Fiscal Eletrônica enviada por: ") + nomeEmitente;
}

// Catches only core::Erro; other exceptions pass on to the caller. An error midway leaves the
// notes already sent marked, and the rest of the selection is not tried.
void EnviaEmailNotasSelecionadas(const NotasEmitidas& tela)
{
    try {
        enviaSelecionadas(tela);
    } catch (const core::Erro& e) {
        mostraErroEmailnfe(tela.pai, e);
    }
}

// An error while marking comes after the message has gone out, so the operator may see it although
// the e-mail was accepted.
void EnviaEmailNotasPeriodo(const NotasEmitidas& tela)
{
    try {
        enviaPeriodo(tela);
    } catch (const core::Erro& e) {
        mostraErroEmailnfe(tela.pai, e);
    }
}

} // namespace nfe::transmission

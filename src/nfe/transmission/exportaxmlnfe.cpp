/*
 * Copies the signed XML and the PDF of authorised notes into export folders under C:\XML, either
 * for a period or for the notes marked in the grid. The two public entry points run a worker
 * inside a try block and show a core::Erro to the operator. Each worker asks its questions, finds
 * a note's XML, obtains the PDF through PdfsDanfe, which asks the monitor to print one when none
 * is on disk, and gathers what was missing for one closing message. An export folder left by an
 * earlier run is deleted before being filled again, so old files do not mix with new ones; that
 * deletion is confined to the issuer's own folder.
 */
#include "exportaxmlnfe.h"

#include "listasnfe.h"
#include "pastasnfe.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "widgets/datas.h"
#include "core/erros.h"
#include "widgets/espera.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/registros.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include <optional>

namespace nfe::transmission {

namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_EXPORTAXMLNFE = QStringLiteral("Atenção");
const QString PastaPdfMonitorExportaxmlnfe = QStringLiteral("C:\\ACBrMonitorPLUS\\PDF\\");
// Base of the export folders, and the boundary ApagaPastaExportacao deletes within. Paths are
// written in Windows form and go through platform::caminho before they are handed to Qt's file
// classes.
const QString PastaXml = QStringLiteral("C:\\XML\\");
// The kinds of event files of a month, in the order they are copied.
const char* const TiposEvento[] = {"Cancelamento", "CCe", "Inutilizacao"};

core::Conexao& cxExportaxmlnfe() { return core::CONEXAO_GERAL(); }

// C:\XML\<CNPJ> exists, with the issuer's tree, before an export folder is made in it.
bool pastaDoEmitente(const QString& cnpj)
{
    // PastaExiste answers with text, empty when the folder is not there.
    if (!core::PastaExiste(PastaXml + CnpjDaPasta(cnpj)).isEmpty())
        return true;
    return CriaPastasNFe(cnpj);
}

bool apagaOuAvisa(const QString& pasta, const QString& cnpjSemMarcas)
{
    // A folder that does not exist counts as deleted, so callers can go straight on to creating
    // it.
    if (ApagaPastaExportacao(pasta, cnpjSemMarcas))
        return true;
    platform::aviso(nullptr, QObject::tr("Não foi possível apagar a pasta %1, verifique !").arg(pasta),
                    Icon::Critical);
    return false;
}

// The wait window: shown with a message, closed however the export ends.
class Espera {
public:
    // Closes the window on every early return and when an exception unwinds the export.
    ~Espera() { fecha(); }
    void mostra(QString mensagem)
    {
        // Set before the call, so that an exception thrown while showing still ends in
        // FechaEspera.
        m_mostrada = true;
        core::MostraEspera(mensagem);
    }
    void fecha()
    {
        // The flag lets an explicit fecha() be followed by the destructor without closing twice.
        if (m_mostrada)
            core::FechaEspera();
        m_mostrada = false;
    }
private:
    bool m_mostrada = false;
};

// A period date: asked again while the answer is no date and the operator
// wants to correct it; nothing when he gives up.
std::optional<QDate> pedeDataDoPeriodo(QWidget* pai, const QDate& padrao, const QString& mensagem)
{
    for (;;) {
        // Each new try offers the original default date again, not the text that was refused.
        const auto data = core::LeData(core::PedeDataMensagem(padrao.toString(QStringLiteral("dd/MM/yyyy")), mensagem));
        if (data)
            return *data;
        if (!platform::perguntaSimNao(pai, QStringLiteral("Data invalida, deseja verificar ?"), ATENCAO_EXPORTAXMLNFE,
                                      Button::Yes)) {
            platform::aviso(pai, QStringLiteral("Processo cancelado."), Icon::Critical, ATENCAO_EXPORTAXMLNFE);
            return std::nullopt;
        }
    }
}

// The notes a period export takes: authorised notes of the issuer emitted from
// the first day's start to the last day's end.
const QString CondicaoPeriodo = QStringLiteral(
    " FROM NOTA_FISCAL_ELETRONICA WHERE NFE_STATUS = 'S' AND NFE_SITUACAO = 'AUTORIZADO' AND NFE_EMITENTE = ?"
    " AND NFE_DTEMISS >= ? AND NFE_DTEMISS < ?");
QVariantList valoresPeriodo(const QString& emitente, const QDate& inicio, const QDate& fim)
{
    // The end is midnight of the day after the last one and is compared with "<": for a period
    // ending on the 31st, a note issued at 23:59:59 that day still counts. The values must keep
    // the order of the placeholders in CondicaoPeriodo.
    const QString iso = QStringLiteral("yyyy-MM-dd 00:00:00");
    return {emitente, inicio.toString(iso), fim.addDays(1).toString(iso)};
}

// The leading blank lets the names be appended one after another: series 1 with numbers 123 and
// 124 builds " NFE 1123 NFE 1124".
QString nomeDaNota(const QString& serie, const QString& numero) { return QStringLiteral(" NFE ") + serie + numero; }
QString semPdf(const QString& serie, const QString& numero) { return nomeDaNota(serie, numero) + QStringLiteral(" (PDF)"); }

void mensagemFinal(QWidget* pai, const QString& faltando)
{
    if (faltando.isEmpty())
        platform::aviso(pai, QStringLiteral("Processo concluído"), Icon::Information);
    else
        platform::aviso(pai, QStringLiteral("Alguns arquivos não foram localizados: ") + faltando, Icon::Critical);
}

void mostraErroExportaxmlnfe(QWidget* pai, const std::exception& e)
{
    platform::aviso(pai, core::MensagemParaOperador(e), Icon::Critical);
}

void exportaPeriodo(const NotasEmitidas& t)
{
    // Dates, validity, count and confirmation all come before the export folder is touched, so
    // giving up at any question leaves an earlier export as it was.
    QWidget* pai = t.pai;
    const QDate hoje = platform::hoje();
    const auto inicio = pedeDataDoPeriodo(pai, QDate(hoje.year(), hoje.month(), 1),
                                          QStringLiteral("Digite a data inicial"));
    if (!inicio)
        return;
    // The end offered is the last day of the month just chosen as start, not of the current month.
    const QDate ultimoDia(inicio->year(), inicio->month(), inicio->daysInMonth());
    const auto fim = pedeDataDoPeriodo(pai, ultimoDia, QStringLiteral("Digite a data final"));
    if (!fim)
        return;

    const QString emitente = CodigoEmpresaEmitente(t.cnpj, t.nome);
    const QString raiz = RaizNFe();
    const QString c = CnpjDaPasta(t.cnpj);
    // Both values become parts of the paths read and written below, so they are checked before the
    // database is queried.
    if (!CnpjDaPastaValido(c) || !RaizNFeValida(raiz)) {
        CriaPastasNFe(t.cnpj);   // says which of the two is wrong
        return;
    }

    const QVariantList valores = valoresPeriodo(emitente, *inicio, *fim);
    // Count and list share the same condition and values, so the number the operator confirms
    // describes the notes then exported. An end date before the start matches nothing and stops at
    // the message below.
    const qint64 quantidade = cxExportaxmlnfe().consulta(QStringLiteral("SELECT COUNT(*)") + CondicaoPeriodo, valores)
                                  .campo(0).toLongLong();
    if (quantidade <= 0) {
        platform::aviso(pai, QStringLiteral("Não há notas emitidas nesse período !"), Icon::Critical, ATENCAO_EXPORTAXMLNFE);
        return;
    }
    if (!platform::perguntaSimNao(pai,
                                  QStringLiteral("Notas encontradas: %1\nDeseja exportar os XML(S) da(s) nota(s) ?")
                                      .arg(quantidade),
                                  ATENCAO_EXPORTAXMLNFE)) {
        platform::aviso(pai, QStringLiteral("Operação Cancelada"), Icon::Critical, ATENCAO_EXPORTAXMLNFE);
        return;
    }
    core::Registros notas = cxExportaxmlnfe().consulta(QStringLiteral("SELECT NFE_SERIE, NFE_NUMERO, NFE_DTEMISS, NFE_CHAVEACESSO")
                                              + CondicaoPeriodo + QStringLiteral(" ORDER BY NFE_SERIE, NFE_NUMERO"),
                                          valores);

    const QString destino = PastaExportacaoPeriodo(c, *inicio, *fim);
    // An existing folder for the same period is only deleted here, not made again; the loop does
    // that before its first copy.
    if (!core::PastaExiste(destino).isEmpty()) {
        if (!apagaOuAvisa(destino, c))
            return;
    } else if (!CriaPastasNFe(t.cnpj) || !CriaPastaOuAvisa(destino)) {
        return;
    }

    Espera espera;
    // One object for the whole run, because it remembers that the monitor stopped answering and
    // spares the remaining notes the same wait.
    PdfsDanfe pdfs;
    QString faltando;
    for (; !notas.eof(); notas.proximo()) {
        const QString serie = notas.texto(QStringLiteral("NFE_SERIE"));
        const QString numero = notas.texto(QStringLiteral("NFE_NUMERO"));
        espera.mostra(QStringLiteral("Gerando XML"));
        const QString xml = LocalizaXmlAssinado(t.cnpj, emitente, serie, numero);
        // Recreates the folder deleted above, and ends the export if that cannot be done.
        if (!CriaPastaOuAvisa(destino))
            return;
        if (xml.isEmpty())
            faltando += nomeDaNota(serie, numero);
        else
            core::CopiaArquivo(xml, destino);
        espera.mostra(QStringLiteral("Gerando PDF ") + QStringLiteral(" NFE ") + numero);
        // The PDF is printed from the XML, so without one there is nothing to ask for. The note is
        // then listed once as missing, not a second time for its PDF.
        if (xml.isEmpty())
            continue;
        const QString pdf = pdfs.pdf(c, notas.texto(QStringLiteral("NFE_CHAVEACESSO")),
                                     DataDoCampo(notas.campo(QStringLiteral("NFE_DTEMISS"))), xml);
        if (pdf.isEmpty())
            faltando += semPdf(serie, numero);
        else
            core::CopiaArquivo(pdf, destino);
    }

    // The month's event files, only for a period within one month.
    if (inicio->year() == fim->year() && inicio->month() == fim->month()) {
        // The whole month's event files are taken, whatever days were chosen: a period from the
        // 10th to the 15th also copies events of the 20th. They are not matched against the notes
        // exported.
        for (const char* tipo : TiposEvento) {
            const QString nomeTipo = QLatin1String(tipo);
            const QString origem = PastaAssinadosDoMes(raiz, c, *inicio) + QStringLiteral("\\Eventos\\") + nomeTipo;
            // A month without events of this kind is normal and is not reported as missing.
            if (core::PastaExiste(origem).isEmpty())
                continue;
            QStringList nomes;
            int n = 0;
            core::ListaArquivos(origem + QStringLiteral("\\*.xml"), nomes, n);
            const QString pastaTipo = destino + nomeTipo + u'\\';
            for (int i = 0; i < n; ++i) {
                // The subfolder is made only once there is a file for it, so a kind without files
                // leaves no empty folder.
                if (!CriaPastaOuAvisa(destino) || !CriaPastaOuAvisa(pastaTipo))
                    return;
                core::CopiaArquivo(origem + u'\\' + nomes[i], pastaTipo);
            }
        }
    }
    // Closed before the final message, so that the wait window is not left showing behind it.
    espera.fecha();
    mensagemFinal(pai, faltando);
}

void exportaNotas(const NotasEmitidas& t)
{
    core::Grade* g = t.grade;
    if (!g || g->Rows() <= 2)
        return;
    QWidget* pai = t.pai;
    const QString c = CnpjDaPasta(t.cnpj);
    PdfsDanfe pdfs;
    QString faltando;
    for (int l : LinhasMarcadas(*g)) {
        // Marked rows in any other situation are passed over and not listed as missing.
        if (core::CelulaPorTitulo(g, l, QStringLiteral("SITUAÇÃO")) != QLatin1String("AUTORIZADO"))
            continue;
        const QString emitente = CodigoEmpresaEmitente(t.cnpj, t.nome);
        const QString codigo = core::CelulaPorTitulo(g, l, QStringLiteral("CÓDIGO"));
        // The code is three characters of series followed by nine of number: "001000000123" gives
        // series 1 and number 123.
        const int serie = codigo.left(3).toInt();
        const qint64 numero = codigo.right(9).toLongLong();
        const core::Registros nota = cxExportaxmlnfe().consulta(
            QStringLiteral("SELECT NFE_DTEMISS, NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA"
                           " WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? AND NFE_NUMERO = ?"),
            {emitente, serie, numero});
        // Without a database row the date stays invalid; LocalizaPdfDanfe then finds nothing and
        // the PDF ends up among the missing.
        const QDate emissao = nota.eof() ? QDate() : DataDoCampo(nota.campo(QStringLiteral("NFE_DTEMISS")));
        QString chave = ChaveSemNFe(core::CelulaPorTitulo(g, l, QStringLiteral("CHAVE ACESSO")));
        // The grid's key is preferred, the stored one only fills in when the cell is empty.
        if (chave.isEmpty() && !nota.eof())
            chave = ChaveSemNFe(nota.texto(QStringLiteral("NFE_CHAVEACESSO")));

        // Asked once for each note. A refusal ends the whole run, and the notes already copied
        // keep their folders.
        if (!platform::perguntaSimNao(pai, QStringLiteral("Deseja exportar os XML da nota selecionada ?"), ATENCAO_EXPORTAXMLNFE)) {
            platform::aviso(pai, QStringLiteral("Operação Cancelada"), Icon::Critical, ATENCAO_EXPORTAXMLNFE);
            return;
        }
        const QString xml =
            LocalizaXmlAssinado(t.cnpj, emitente, QString::number(serie), QString::number(numero));
        // Unlike the period export, a missing XML stops the run here. It does so before the folder
        // is deleted, so an earlier export of this note survives.
        if (xml.isEmpty()) {
            platform::aviso(pai, QStringLiteral("XML não encontrado, verifique !"), Icon::Critical, ATENCAO_EXPORTAXMLNFE);
            return;
        }
        const QString destino = PastaExportacaoNota(c, serie, numero);
        // The order counts: the issuer's folder must exist first, then the old export goes, then
        // an empty folder takes its place. A failure in one step skips the rest.
        if (!pastaDoEmitente(t.cnpj) || !apagaOuAvisa(destino, c) || !CriaPastaOuAvisa(destino))
            return;
        core::CopiaArquivo(xml, destino);
        const QString pdf = pdfs.pdf(c, chave, emissao, xml);
        if (pdf.isEmpty())
            faltando += semPdf(QString::number(serie), QString::number(numero));
        else
            core::CopiaArquivo(pdf, destino);
    }
    mensagemFinal(pai, faltando);
}

} // namespace

QString ChaveSemNFe(const QString& chave)
{
    QString k = chave;
    // Case-sensitive, and removes every occurrence: "NFe123" becomes "123", and a key without the
    // prefix is unchanged.
    k.remove(QStringLiteral("NFe"));
    return k;
}

bool ChaveUtilizavel(const QString& chaveSemNFe)
{
    if (chaveSemNFe.isEmpty())
        return false;
    // The key goes into a file pattern, where "*" or a path separator would make the search match
    // other files. The limit of 128 is needed because isLetterOrNumber also accepts letters of
    // other alphabets. The length is not checked.
    for (QChar c : chaveSemNFe)
        if (c.unicode() >= 128 || !c.isLetterOrNumber())
            return false;
    return true;
}

QDate DataDoCampo(const QVariant& valor)
{
    QDate d = valor.toDate();
    // A value that does not convert as a plain date is tried once more as date and time. A null
    // field gives an invalid date, which callers have to expect.
    if (!d.isValid())
        d = valor.toDateTime().date();
    return d;
}

QString PastaPdfDanfe(const QString& cnpjSemMarcas, const QDate& emissao)
{
    // Ends in a backslash so that a file name can be appended directly. An invalid date would
    // leave the month part empty, so LocalizaPdfDanfe rejects it beforehand.
    return PastaPdfMonitorExportaxmlnfe + cnpjSemMarcas + QStringLiteral("\\NFe\\") + emissao.toString(QStringLiteral("yyyyMM"))
        + QStringLiteral("\\NFe\\");
}

QString LocalizaPdfDanfe(const QString& cnpjSemMarcas, const QString& chave, const QDate& emissao)
{
    const QString k = ChaveSemNFe(chave);
    if (!ChaveUtilizavel(k) || !CnpjDaPastaValido(cnpjSemMarcas) || !emissao.isValid())
        return {};
    const QString pasta = PastaPdfDanfe(cnpjSemMarcas, emissao);
    QStringList nomes;
    int quantidade = 0;
    core::ListaArquivos(pasta + k + QStringLiteral("*.pdf"), nomes, quantidade);
    // The pattern fixes only the start of the name, so several files may match; the last one
    // listed is taken.
    return quantidade > 0 ? pasta + nomes[quantidade - 1] : QString();
}

QString PdfsDanfe::pdf(const QString& cnpjSemMarcas, const QString& chave, const QDate& emissao, const QString& xml)
{
    QString achado = LocalizaPdfDanfe(cnpjSemMarcas, chave, emissao);
    if (achado.isEmpty() && !ChaveUtilizavel(ChaveSemNFe(chave)))
        return {};   // no key to look for: asking the monitor would never help
    // What counts is the file on disk, not the wording of the reply, so the folder is searched
    // after every request, even one that timed out. An empty or TIMEOUT reply clears
    // m_monitorResponde, which ends this loop and keeps later calls on the same object from asking
    // at all.
    for (int i = 0; achado.isEmpty() && m_monitorResponde && i < TentativasPdfDanfe; ++i) {
        const QString resposta = monitor::AcbrImprimirDanfePdf(xml);
        if (resposta.isEmpty() || resposta.startsWith(QLatin1String("TIMEOUT")))
            m_monitorResponde = false;
        achado = LocalizaPdfDanfe(cnpjSemMarcas, chave, emissao);
    }
    return achado;
}

QString PastaExportacaoPeriodo(const QString& cnpjSemMarcas, const QDate& inicio, const QDate& fim)
{
    const QString f = QStringLiteral("ddMMyyyy");
    // The same issuer and dates always give the same folder, which is how a repeated export finds
    // its predecessor.
    return PastaXml + cnpjSemMarcas + QStringLiteral("\\XML de ") + inicio.toString(f) + QStringLiteral(" a ")
        + fim.toString(f) + u'\\';
}

QString PastaExportacaoNota(const QString& cnpjSemMarcas, int serie, qint64 numero)
{
    // Series 1 and number 123 give "XML da nota 001000000123". The widths are minimums, so a
    // longer number is not cut.
    return PastaXml + cnpjSemMarcas + QStringLiteral("\\XML da nota ")
        + QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + u'\\';
}

bool ApagaPastaExportacao(const QString& pasta, const QString& cnpjSemMarcas)
{
    // The CNPJ forms the base that the target is compared with below; an empty one would widen
    // that base to the whole of C:\XML.
    if (!CnpjDaPastaValido(cnpjSemMarcas))
        return false;
    QString local = platform::caminho(pasta);
    // A trailing slash can make the system look through a link to the folder behind it, which
    // would hide the link from the test below. A lone "/" is kept.
    while (local.size() > 1 && local.endsWith(u'/'))
        local.chop(1);
    const QFileInfo alvo(local);
    // exists() follows links and is false for one whose target is gone; the second test sends such
    // a link on to the refusal instead of reporting it deleted.
    if (!alvo.exists() && !alvo.isSymLink())
        return true;
    // Only a real folder is deleted; a link in its place could lead anywhere.
    if (alvo.isSymLink() || alvo.isJunction() || !alvo.isDir())
        return false;
    // Canonical paths have links and ".." resolved, and are empty when the path does not exist.
    // The added slash matters: without it base ".../12" would also accept its neighbour ".../123",
    // and the base folder itself would pass.
    const QString base = QFileInfo(platform::caminho(PastaXml + cnpjSemMarcas)).canonicalFilePath();
    const QString dentro = alvo.canonicalFilePath();
    if (base.isEmpty() || dentro.isEmpty() || !dentro.startsWith(base + u'/'))
        return false;
    // removeRecursively deletes links found inside without following them.
    return QDir(dentro).removeRecursively();
}

void ExportaXmlPeriodo(const NotasEmitidas& tela)
{
    // By the time the handler runs, unwinding has already closed the wait window, so the error
    // message does not appear together with it.
    try {
        exportaPeriodo(tela);
    } catch (const core::Erro& e) {
        mostraErroExportaxmlnfe(tela.pai, e);
    }
}

void ExportaXmlNota(const NotasEmitidas& tela)
{
    try {
        exportaNotas(tela);
    } catch (const core::Erro& e) {
        mostraErroExportaxmlnfe(tela.pai, e);
    }
}

} // namespace nfe::transmission

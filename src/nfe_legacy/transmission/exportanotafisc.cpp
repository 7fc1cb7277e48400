/*
 * Copies the authorised XML and the DANFE PDF of issued notes to an export folder, either for a
 * period or for the rows marked in the transmitted list. The entry point asks which one and passes
 * a single NF-e control to the chosen route. Both routes look for the XML in the procNFe folder
 * and then in its month subfolder, and have the PDF made from the month's XML when it is not there
 * yet. They share the copy-interrupted flag, which must be cleared before a note's copies and read
 * after each one. The period route collects the notes without XML; the marked route reports as it
 * goes.
 */
#include "exportanotafisc.h"

#include "impressaonotafisc.h"
#include "ocxnfe.h"
#include "registronfe.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/globais_arquivos.h"
#include "platform/caminhos.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/datas.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>

#include <optional>

namespace nfe_legacy::transmission {
namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_EXPORTA_NOTAFISC = QStringLiteral("Atenção");
const QString SUCESSO_EXPORTA_NOTAFISC = QStringLiteral("Processo efetuado com sucesso");

bool perguntaExportaNotaFisc(QWidget* pai, const QString& texto)
{
    return platform::perguntaSimNao(pai, texto, ATENCAO_EXPORTA_NOTAFISC);
}

void avisoExportaNotaFisc(QWidget* pai, const QString& texto, Icon icone)
{
    platform::aviso(pai, texto, icone, ATENCAO_EXPORTA_NOTAFISC);
}

// ArquivoExiste answers with a text that is empty when nothing is found, not with a bool.
bool existeExportaNotaFisc(const QString& windows) { return !core::ArquivoExiste(windows).isEmpty(); }

// The files of one note under PathPrincipal.
struct ArquivosExportaNotaFisc {
    // plano and doMes are the same file name in two places: directly in procNFe, or in the
    // subfolder of the month of emission. Callers try plano first.
    QString plano, doMes, pdf;
};
ArquivosExportaNotaFisc arquivosExportaNotaFisc(const QString& raiz, const QString& k, const QDate& emissao,
                                                const QString& codigo)
{
    // k is the access key without its three-letter prefix. The PDF is named by codigo instead, the
    // twelve digits of series and number, so callers must build codigo with its leading zeros.
    const QString proc = raiz + QStringLiteral("\\nfe\\arquivos\\procNFe\\");
    return {proc + k + QStringLiteral("-procNFe.xml"),
            proc + emissao.toString(QStringLiteral("yyyyMM")) + QStringLiteral("\\") + k + QStringLiteral("-procNFe.xml"),
            raiz + QStringLiteral("\\nfe\\arquivos\\PDF\\") + codigo + QStringLiteral(".pdf")};
}

// The PDF path the DANFE of P is written to.
QString pdfDoXmlExportaNotaFisc(const QString& p, const QString& codigo)
{
    // Cuts the path at the procNFe folder and goes to its sibling PDF. The file name also contains
    // "procNFe" but no backslash after it, so it does not match. Callers pass only the month's
    // path, which does hold that folder, and the result is where the next export looks for the
    // PDF.
    return p.left(p.indexOf(QStringLiteral("procNFe\\"))) + QStringLiteral("PDF\\") + codigo + QStringLiteral(".pdf");
}

// After a copy: true when the operator stops the walk.
bool paraDepoisDaCopiaNotaFisc(QWidget* pai)
{
    // An interrupted copy does not end the walk by itself; the operator decides. The flag is
    // cleared either way, so that an old interruption is not taken for one of the next copy.
    if (!core::COPIA_INTERROMPIDA())
        return false;
    const bool para = perguntaExportaNotaFisc(pai, QStringLiteral("Deseja parar o processo de copia ?"));
    core::COPIA_INTERROMPIDA() = false;
    return para;
}

// A date asked until it is one; empty when the operator gives up.
std::optional<QString> pedeDataExportaNotaFisc(QWidget* pai, const QString& padrao, const QString& mensagem)
{
    // An empty answer leads to the question whether to try again: Yes asks for the date once more
    // with the same default, anything else gives up and returns nothing.
    for (;;) {
        const QString d = core::PedeDataMensagem(padrao, mensagem);
        if (!d.isEmpty())
            return d;
        if (platform::interaction().show(pai, {ATENCAO_EXPORTA_NOTAFISC, QStringLiteral("Data invalida, deseja verificar ?"),
                                               Icon::Question, {Button::Yes, Button::No}, Button::Yes})
            != Button::Yes) {
            avisoExportaNotaFisc(pai, QStringLiteral("Processo cancelado."), Icon::Critical);
            return std::nullopt;
        }
    }
}

QDate dataExportaNotaFisc(const QString& ddmmyyyy) { return QDate::fromString(ddmmyyyy, QStringLiteral("dd/MM/yyyy")); }

// The wait frame shown and the window disabled while the walk runs.
class AguardeExportaNotaFisc {
public:
    // The guard works by scope: the destructor undoes both changes on every way out of the caller,
    // exceptions included. Without it an early return would leave the window disabled.
    explicit AguardeExportaNotaFisc(entry::FrmNotaFisc& form)
        : m_form(form)
        , m_quadro(form.findChild<QGroupBox*>(QStringLiteral("FRAMEAGUARDE")))
    {
        // The frame is searched by name and may not be there; the window is disabled all the same.
        if (m_quadro)
            m_quadro->setVisible(true);
        m_form.setEnabled(false);
    }
    ~AguardeExportaNotaFisc()
    {
        if (m_quadro)
            m_quadro->setVisible(false);
        m_form.setEnabled(true);
    }
    // A copy would enable the window again when it was destroyed, while the walk was still
    // running.
    AguardeExportaNotaFisc(const AguardeExportaNotaFisc&) = delete;
    AguardeExportaNotaFisc& operator=(const AguardeExportaNotaFisc&) = delete;

private:
    entry::FrmNotaFisc& m_form;
    QGroupBox* m_quadro;
};

// One condition serves both the count shown to the operator and the list of notes exported, so the
// two cannot drift apart. Its three marks take the values of valoresPeriodoNotaFisc, in that
// order. Only the first ten characters of the emission are compared, so a time of day does not
// push notes out of the last day.
const QString& condicaoPeriodoNotaFisc()
{
    static const QString c = QStringLiteral(
        " FROM NOTA_FISCAL_ELETRONICA WHERE NFE_STATUS = 'S' AND NFE_SITUACAO = 'AUTORIZADO' AND "
        "LEFT(NFE_DTEMISS, 10) BETWEEN ? AND ? AND NFE_EMITENTE = ?");
    return c;
}

QVariantList valoresPeriodoNotaFisc(const QDate& di, const QDate& df, const QString& emitente)
{
    // ISO dates have year, month and day in fixed widths, so comparing them as text gives the
    // order of the calendar.
    return {di.toString(Qt::ISODate), df.toString(Qt::ISODate), emitente};
}

// Asks for the two dates, counts the notes and asks for confirmation before anything on disk is
// touched; the copying itself is left to ExportaArquivosPeriodoNotaFisc, whose result is turned
// into messages here.
void exportaPeriodoNotaFisc(entry::FrmNotaFisc& form, OCXNFe& controle, const QString& base)
{
    // The last eight characters are "/MM/yyyy", so putting "01" before them proposes the first day
    // of the current month.
    const QString hoje = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    const auto inicio = pedeDataExportaNotaFisc(&form, QStringLiteral("01") + hoje.right(8),
                                                QStringLiteral("Digite a data inicial"));
    if (!inicio)
        return;
    const QDate di = dataExportaNotaFisc(*inicio);
    // The proposed end follows the start date typed, not today: a start on day 10 of a 30-day
    // month proposes day 30 of that month.
    const QDate ultimo(di.year(), di.month(), di.daysInMonth());
    const auto fim = pedeDataExportaNotaFisc(&form, ultimo.toString(QStringLiteral("dd/MM/yyyy")),
                                             QStringLiteral("Digite a data final"));
    if (!fim)
        return;
    const QDate df = dataExportaNotaFisc(*fim);
    const QString emitente = form.codigoEmitente();
    const qlonglong contagem = core::CONEXAO_GERAL()
                                   .consulta(QStringLiteral("SELECT COUNT(*) AS contagem") + condicaoPeriodoNotaFisc(),
                                             valoresPeriodoNotaFisc(di, df, emitente))
                                   .campo(0)
                                   .toLongLong();
    if (contagem < 1) {
        avisoExportaNotaFisc(&form, QStringLiteral("Nenhuma nota para exportar desse periodo"), Icon::Information);
        return;
    }
    if (!perguntaExportaNotaFisc(&form, QStringLiteral("Notas encontradas: %1\nDeseja exportar os XML(S) da(s) nota(s) ?")
                                            .arg(contagem)))
        return;

    // Created only after the last question, and kept until the function returns.
    AguardeExportaNotaFisc aguarde(form);
    // The folder's name comes from the two dates as validated, nothing typed.
    const QString pasta = base + QStringLiteral("\\XML de ") + QString(*inicio).remove(u'/') + QStringLiteral(" a ")
                        + QString(*fim).remove(u'/');
    const ExportacaoPeriodoNotaFisc r = ExportaArquivosPeriodoNotaFisc(&form, controle, di, df, emitente, pasta);
    if (!r.pastaFeita) {
        avisoExportaNotaFisc(&form, QStringLiteral("A pasta %1 não pôde ser criada.").arg(pasta), Icon::Critical);
        return;
    }
    // The operator chose to stop, so neither the missing notes nor a success is announced.
    if (r.parada)
        return;
    const QStringList& faltando = r.faltando;
    if (!faltando.isEmpty()) {
        avisoExportaNotaFisc(&form,
                             QStringLiteral("Alguma XML não foi encontrada.\nIsso pode acontecer porque o XML só é gerado "
                                            "apos clicar no botão 'IMPRIMIR DANFE'\nCaso não tenha feito isso para "
                                            "alguma das notas, por favor faça e tente exportar novamente."),
                             Icon::Critical);
        avisoExportaNotaFisc(&form,
                             QStringLiteral("Notas que não tiveram o XML localizado: (") + faltando.join(u',')
                                 + QStringLiteral(")"),
                             Icon::Information);
    } else {
        avisoExportaNotaFisc(&form, SUCESSO_EXPORTA_NOTAFISC, Icon::Information);
    }
}

// Walks the marked rows, confirming each note and giving it a folder of its own. Unlike the period
// route it also takes cancelled notes.
void exportaMarcadasNotaFisc(entry::FrmNotaFisc& form, OCXNFe& controle, const QString& base)
{
    core::Grade* g = form.gridtransmitidas;
    const QString raiz = LeRegistroNfe(registronfe::PathPrincipal);
    const QString emitente = form.codigoEmitente();
    core::Conexao& cx = core::CONEXAO_GERAL();
    bool encontrada = false;
    // Row 0 is the header and the last row is not a note, so both stay out.
    for (int l = 1; l <= g->Rows() - 2; ++l) {
        if (core::CelulaPorTitulo(g, l, QStringLiteral("SELEC")) != u"X")
            continue;
        const QString situacao = core::CelulaPorTitulo(g, l, QStringLiteral("SITUAÇÃO"));
        const bool cancelada = situacao == u"CANCELADO";
        // A marked note in any other situation ends the walk; those above it in the list have been
        // handled by then.
        if (!cancelada && situacao != u"AUTORIZADO") {
            avisoExportaNotaFisc(&form, QStringLiteral("Nota selecionada não esta autorizada, verifique"), Icon::Critical);
            return;
        }
        // Set before the confirmation, so the closing message about no selection appears only when
        // no row was marked, not when the operator declined them.
        encontrada = true;
        const QString codigoCelula = core::CelulaPorTitulo(g, l, QStringLiteral("CÓDIGO"));
        const QString serie = codigoCelula.left(3);
        const QString numero = codigoCelula.right(9);
        const core::Registros nota = cx.consulta(
            QStringLiteral("SELECT NFE_CHAVEACESSO, NFE_DTEMISS FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? AND "
                           "NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
            {serie.toLongLong(), numero.toLongLong(), emitente});
        const QString chave = nota.eof() ? QString() : nota.texto(0);
        // The stored key begins with three letters that the file names do not carry. A note not
        // found leaves k empty and is skipped below.
        const QString k = chave.mid(3);
        if (serie.isEmpty() || numero.isEmpty() || k.isEmpty())
            continue;
        if (!perguntaExportaNotaFisc(&form, QStringLiteral("Deseja copiar o XML da nota ") + codigoCelula
                                                + QStringLiteral(" para a pasta ") + base + QStringLiteral(" ?")))
            continue;
        // Rebuilt from the numbers to get fixed widths: series 1 and number 123 become
        // "001000000123", the name of the PDF.
        const QString codigo = QStringLiteral("%1%2").arg(serie.toLongLong(), 3, 10, QChar(u'0'))
                                   .arg(numero.toLongLong(), 9, 10, QChar(u'0'));
        const ArquivosExportaNotaFisc a = arquivosExportaNotaFisc(raiz, k, nota.campo(1).toDate(), codigo);
        // Only a key of 44 digits names files.
        const bool plano = ChaveNomeiaArquivo(k) && existeExportaNotaFisc(a.plano);
        if (!plano && !(ChaveNomeiaArquivo(k) && existeExportaNotaFisc(a.doMes))) {
            avisoExportaNotaFisc(&form, QStringLiteral("XML não encontrado na pasta"), Icon::Critical);
            avisoExportaNotaFisc(&form, SUCESSO_EXPORTA_NOTAFISC, Icon::Information);
            return;
        }
        // A cancelled note gets a folder name of its own, so its XML is not mistaken for a valid
        // one.
        const QString pasta = base + QStringLiteral("\\XML da nota ") + codigo
                            + (cancelada ? QStringLiteral(" CANCELADA\\") : QStringLiteral("\\"));
        QDir().mkpath(platform::caminho(pasta));
        // Clears what an earlier copy may have left, or the check after this copy would ask about
        // an interruption that did not happen here.
        core::COPIA_INTERROMPIDA() = false;
        core::CopiaArquivo(plano ? a.plano : a.doMes, pasta);
        if (paraDepoisDaCopiaNotaFisc(&form))
            return;
        if (existeExportaNotaFisc(a.pdf)) {
            core::CopiaArquivo(a.pdf, pasta);
            if (paraDepoisDaCopiaNotaFisc(&form))
                return;
        } else if (!cancelada) {
            // The PDF is missing, so it is made from the authorised XML, and only when the
            // control's path is exactly the month's file. A cancelled note never gets here: it
            // goes with its XML and whatever PDF already exists.
            const QString p = XmlAutorizadoNotaFisc(controle, k);
            if (!p.isEmpty() && p == a.doMes) {
                bool ok = false;
                const QString pdf = pdfDoXmlExportaNotaFisc(p, codigo);
                const QString resposta = ImprimeDanfeNotaFisc(controle, p, pdf, 2, ok);
                if (ok) {
                    core::CopiaArquivo(pdf, pasta);
                    if (paraDepoisDaCopiaNotaFisc(&form))
                        return;
                } else {
                    // The XML has been copied by now; only the PDF is lacking, so the walk goes on
                    // to the next row.
                    avisoExportaNotaFisc(&form, QStringLiteral("O PDF da nota %1 não foi gerado: %2").arg(codigo, resposta),
                                         Icon::Critical);
                }
            }
        }
    }
    if (encontrada)
        avisoExportaNotaFisc(&form, SUCESSO_EXPORTA_NOTAFISC, Icon::Information);
    else
        avisoExportaNotaFisc(&form, QStringLiteral("Nenhuma nota selecionada"), Icon::Information);
}

} // namespace

QString PastaExportacaoNotaFisc()
{
    // The installation setting decides the folder; the second argument is the one used when it is
    // not set.
    return platform::Instalacao::valor(QString::fromLatin1(ChavePastaExportacaoNotaFisc), QStringLiteral("c:\\XML"));
}

// Empties and recreates the period's folder, so that files of an earlier export do not mix with
// the new ones. True means that the folder exists at the end.
bool RefazPastaPeriodoNotaFisc(const QString& pastaLocal)
{
    const QFileInfo info(pastaLocal);
    // Links are tested before folders because isDir follows a link. Removing the link itself
    // leaves the files of the folder it points to alone.
    if (info.isSymLink()) {
        if (!QFile::remove(pastaLocal))
            return false;
    } else if (info.isDir()) {
        // Only plain files directly in the folder are deleted, hidden ones included; links and
        // subfolders stay.
        const QDir d(pastaLocal);
        for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!f.isSymLink() && f.isFile())
                QFile::remove(f.filePath());
        // rmdir removes only an empty folder. If something was left inside, the folder remains and
        // mkpath below still succeeds, since it accepts an existing one.
        QDir().rmdir(pastaLocal);
    }
    return QDir().mkpath(pastaLocal);
}

// Copies the period's files into pasta and returns what happened, leaving the summary to the
// caller: pastaFeita false when the folder failed, parada when the operator stopped, faltando with
// the numbers of notes without XML.
ExportacaoPeriodoNotaFisc ExportaArquivosPeriodoNotaFisc(QWidget* pai, OCXNFe& controle, const QDate& inicio,
                                                         const QDate& fim, const QString& emitente, const QString& pasta)
{
    ExportacaoPeriodoNotaFisc r;
    const core::Registros notas =
        core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT NFE_NUMERO, NFE_CHAVEACESSO, NFE_DTEMISS")
                                           + condicaoPeriodoNotaFisc(),
                                       valoresPeriodoNotaFisc(inicio, fim, emitente));
    // With no notes the folder is not touched, so an earlier export of the same period survives.
    if (!notas.vazio() && !RefazPastaPeriodoNotaFisc(platform::caminho(pasta))) {
        r.pastaFeita = false;
        return r;
    }
    const QString raiz = LeRegistroNfe(registronfe::PathPrincipal);
    for (const QVector<QVariant>& linha : notas.linhas()) {
        core::COPIA_INTERROMPIDA() = false;
        const QString chave = core::NuloParaVazio(linha[1]);
        // A note without a key is passed over and is not listed among the missing ones.
        if (chave.isEmpty())
            continue;
        const QString numero = QString::number(linha[0].toLongLong());
        const QString k = chave.mid(3);
        // Only a key of 44 digits names files: any other is a note whose XML is not found.
        if (!ChaveNomeiaArquivo(k)) {
            r.faltando << numero;
            continue;
        }
        // In the 44-digit key the series and number take twelve digits from position 22, zeros
        // included, which gives the same PDF name that the marked route builds from the grid.
        const QString codigo = k.mid(22, 12);
        const ArquivosExportaNotaFisc a = arquivosExportaNotaFisc(raiz, k, linha[2].toDate(), codigo);
        const bool plano = existeExportaNotaFisc(a.plano);
        if (plano || existeExportaNotaFisc(a.doMes)) {
            core::CopiaArquivo(plano ? a.plano : a.doMes, pasta);
        } else {
            // Neither place has the XML, so the control is asked for it. Only the month's file is
            // accepted as an answer; with anything else the note counts as missing.
            const QString p = XmlAutorizadoNotaFisc(controle, k);
            if (p.isEmpty() || p != a.doMes) {
                r.faltando << numero;
                continue;
            }
            core::CopiaArquivo(p, pasta);
        }
        // Checked after the XML and again after the PDF, so a stop takes effect between files and
        // keeps those already copied.
        if (paraDepoisDaCopiaNotaFisc(pai)) {
            r.parada = true;
            return r;
        }
        if (existeExportaNotaFisc(a.pdf)) {
            core::CopiaArquivo(a.pdf, pasta);
        } else {
            const QString p = XmlAutorizadoNotaFisc(controle, QString(chave).remove(QStringLiteral("NFe")));
            // The XML is already in the folder, so the note is not added to the missing ones; it
            // just goes without a PDF.
            if (p.isEmpty() || p != a.doMes)
                continue;
            bool ok = false;
            const QString pdf = pdfDoXmlExportaNotaFisc(p, codigo);
            const QString resposta = ImprimeDanfeNotaFisc(controle, p, pdf, 2, ok);
            if (!ok) {
                // A PDF that cannot be made is reported at once and does not stop the export of
                // the remaining notes.
                avisoExportaNotaFisc(pai, QStringLiteral("O PDF da nota %1 não foi gerado: %2").arg(numero, resposta),
                                     Icon::Critical);
                continue;
            }
            core::CopiaArquivo(pdf, pasta);
        }
        if (paraDepoisDaCopiaNotaFisc(pai)) {
            r.parada = true;
            return r;
        }
    }
    return r;
}

void ExportaXmlPdfNotaFisc(entry::FrmNotaFisc& form)
{
    QApplication::processEvents();
    form.GravaRegistroNFe();
    // One control serves the whole export; both routes borrow it by reference.
    OCXNFe controle;
    const QString base = PastaExportacaoNotaFisc();
    QDir().mkpath(platform::caminho(base));
    try {
        if (perguntaExportaNotaFisc(&form, QStringLiteral("Deseja gerar os xml de um periodo ?")))
            exportaPeriodoNotaFisc(form, controle, base);
        else
            exportaMarcadasNotaFisc(form, controle, base);
    } catch (const core::Erro& e) {
        // An error from either route ends the export here. The wait guard has been destroyed by
        // then, so the window is already enabled when the message appears.
        avisoExportaNotaFisc(&form, e.texto(), Icon::Critical);
    }
}

} // namespace nfe_legacy::transmission

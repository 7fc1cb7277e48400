/*
 * Registers correction letters (CC-e) for issued notes and draws them from the XML of the
 * registered event. cmdCCE_Click asks for the text, sends the event and stores its sequence, then
 * joins the path that VisualizaCCeNotaFisc uses for an existing letter: the XML is read into a
 * DadosCCe, the layout is filled, shown and saved as a PDF, and the XML is copied to the same
 * folder. Drawing errors travel as a text, empty on success, until a caller shows them. The
 * issuing firm's logo goes into the shared NF-e settings before a letter is sent or drawn.
 */
#include "cartacorrecaonotafisc.h"

#include "listasnotafisc.h"
#include "ocxnfe.h"
#include "registronfe.h"
#include "vetoresnotafisc.h"

#include "nfe_legacy/entry/frmnotafisc.h"
#include "nfe_legacy/entry/ladotransmissaonotafisc.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "platform/instalacao.h"
#include "platform/relogio.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/arquivos.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace nfe_legacy::transmission {

using nfe::transmission::DadosCCe;
using platform::Button;
using platform::Icon;

namespace {

const QString ATENCAO_CCE_NOTAFISC = QStringLiteral("Atenção");

// The correction the layout takes: 15 to 1,000 characters.
constexpr int MINIMO_CORRECAO_NOTAFISC = 15;
constexpr int MAXIMO_CORRECAO_NOTAFISC = 1000;

// The registered event of a note's letter: P\nfe\arquivos\procNFe\YYYYMM\110110-K-procEventoNfe.xml,
// the month of the row's emission date.
QString eventoCCeNotaFisc(const QString& emissao, const QString& chave)
{
    // The first ten characters leave out a time of day, and the day-first form is tried before the
    // year-first one: "05/03/2024 10:20" and "2024-03-05" both lead to folder 202403. A text that
    // fits neither leaves the month part empty.
    QDate d = QDate::fromString(emissao.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(emissao.left(10), QStringLiteral("yyyy-MM-dd"));
    return LeRegistroNfe(registronfe::PathPrincipal) + QStringLiteral("\\nfe\\arquivos\\procNFe\\")
        + d.toString(QStringLiteral("yyyyMM")) + QStringLiteral("\\110110-") + chave
        + QStringLiteral("-procEventoNfe.xml");
}

// Trimmed so that a field of blanks counts as no logo, which the callers test with isEmpty.
QString logoDoEmitenteCCe(const QString& emitente)
{
    return core::CONEXAO_GERAL()
        .consulta(QStringLiteral("SELECT EMP_LOGO FROM EMPRESAS WHERE EMP_COD = ?"), {emitente})
        .texto(0)
        .trimmed();
}

// The folder of the copies and its parent made when missing.
QString criaPastaCCeNotaFisc()
{
    // The folder is created under its platform path, but the configured form is returned, because
    // callers append file names to it with backslashes and translation comes later.
    const QString pasta = PastaCCeNotaFisc();
    QDir().mkpath(platform::caminho(pasta));
    return pasta;
}

// The event file's copy replaces an older one.
void copiaEventoCCeNotaFisc(const QString& evento, const QString& pasta, const QString& chave)
{
    // The copy keeps the name the event file has under procNFe.
    core::CopiaArquivo(evento, pasta + QStringLiteral("\\110110-") + chave + QStringLiteral("-procEventoNfe.xml"),
                       core::Substituicao::Substitui);
}

bool chaveDeCaminhoCCe(const QString& chave)
{
    // The key becomes part of file names, so 44 plain digits are required: no separator, dot or
    // blank can then alter the path. Comparing with '0' and '9' also turns away digits of other
    // scripts, which QChar::isDigit would accept.
    if (chave.size() != 44)
        return false;
    for (QChar c : chave)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

reports::Relatorio MontaCartaCorrecao(const DadosCCe& d)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("nfe_legacy"), QStringLiteral("ActvCCe"));
    const auto poe = [&r](const char* elemento, const QString& valor) {
        r.elemento(QString::fromLatin1(elemento)).texto = valor;
    };
    // Title and value share one element, split by a line break: series 1 is printed as "Série:"
    // with "1" under it.
    const auto comTitulo = [&poe](const char* elemento, const QString& titulo, const QString& valor) {
        poe(elemento, titulo + u'\n' + valor);
    };
    comTitulo("Field1", QStringLiteral("Modelo:"), d.CCE_MODELO);
    comTitulo("Field2", QStringLiteral("Série:"), d.CCE_SERIE_NFE);
    comTitulo("Field3", QStringLiteral("Número da NF-e:"), d.CCE_NUMERO_NFE);
    poe("Field4", d.CCE_CONDICAO_USO);
    comTitulo("Field5", QStringLiteral("Sequencial:"), d.CCE_SEQUENCIA);
    comTitulo("Field6", QStringLiteral("Status Resposta:"), d.CCE_RESPOSTA);
    comTitulo("Field7", QStringLiteral("Data/Hora Evento:"), d.CCE_DATA);
    comTitulo("Field8", QStringLiteral("Protocolo:"), d.CCE_PROTOCOLO);
    poe("Field9", d.CCE_STATUS);
    poe("Field10", d.CCE_CORRECAO);
    poe("Field11", d.CCE_OBSERVACAO);
    // Without a key the bar code is hidden, so that the layout's own sample or an empty code is
    // not drawn.
    reports::Elemento& barras = r.elemento(QStringLiteral("Barcode1"));
    barras.texto = d.CCE_CHAVE_NFE.trimmed();
    barras.visivel = !barras.texto.isEmpty();
    const QString logo = LeRegistroNfe(registronfe::CCeLogo).trimmed();
    // The image is replaced when the CCeLogo setting names an existing file; otherwise the element
    // stays as the layout defines it.
    if (!logo.isEmpty() && QFileInfo(platform::caminho(logo)).isFile())
        r.elemento(QStringLiteral("Image1")).imagem = QImage(platform::caminho(logo));
    return r;
}

QString GeraCartaCorrecao(const DadosCCe& d, QWidget* pai)
{
    // A core::Erro from filling, showing or saving comes back as its text; other exceptions pass
    // through to the caller.
    try {
        reports::Relatorio r = MontaCartaCorrecao(d);
        // The letter is shown before the PDF is made, so an error while showing it means no PDF is
        // written.
        if (!d.SOMENTE_PDF)
            r.visualiza(pai);
        // Despite its name the field holds the full path of the PDF file; its folder is worked out
        // below. Left empty, it means no PDF.
        const QString pdf = d.DIRETORIO_PDF.trimmed();
        if (!pdf.isEmpty()) {
            const QString arquivo = platform::caminho(pdf);
            // mkpath also succeeds when the folder is already there, so a false result means it
            // could not be made.
            if (!QDir().mkpath(QFileInfo(arquivo).absolutePath()))
                return QStringLiteral("A pasta do PDF %1 não pôde ser criada.").arg(pdf);
            r.geraPdf(arquivo, pai);
        }
    } catch (const core::Erro& e) {
        return e.texto();
    }
    return {};
}

void LeEventoCCeNotaFisc(QWidget* pai, const QString& caminhoXml, const QString& caminhoPdf, bool somentePdf)
{
    // A missing event file ends the call without a message, unlike one that exists but cannot be
    // read.
    if (core::ArquivoExiste(caminhoXml).isEmpty())
        return;
    DadosCCe d;
    if (!nfe::transmission::LeDadosEventoCCe(caminhoXml, d)) {
        platform::aviso(pai,
                        QStringLiteral("O arquivo %1 não é uma carta de correção legível; a carta não pode ser "
                                       "mostrada.")
                            .arg(caminhoXml),
                        platform::Icon::Critical, QStringLiteral("Atenção"));
        return;
    }
    // Set after the reading, so that nothing taken from the event file can replace the destination
    // chosen by the caller.
    d.DIRETORIO_PDF = caminhoPdf;
    d.SOMENTE_PDF = somentePdf;
    const QString erro = GeraCartaCorrecao(d, pai);
    if (!erro.isEmpty())
        platform::aviso(pai, erro, platform::Icon::Critical, QStringLiteral("Atenção"));
}

QString PastaCCeNotaFisc()
{
    const QString p = platform::Instalacao::valor(QString::fromLatin1(ChavePastaCCeNotaFisc),
                                                  QString::fromLatin1(PastaCCeNotaFiscPadrao))
                          .trimmed();
    // The default passed above serves a setting that is absent; this one serves a setting that is
    // present but blank.
    return p.isEmpty() ? QString::fromLatin1(PastaCCeNotaFiscPadrao) : p;
}

void cmdCCE_Click(entry::FrmNotaFisc& form)
{
    form.GravaRegistroNFe();
    OCXNFe ocx;
    core::Grade* g = form.gridtransmitidas;
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString emitente = form.codigoEmitente();
    for (int l = 1; l <= g->Rows() - 2; ++l) {
        if (!MarcadaAutorizadaNotaFisc(g, l))
            continue;
        const QString codigo = core::CelulaPorTitulo(g, l, QStringLiteral("CÓDIGO"));
        QString correcao;
        // The outer loop runs again when the operator gives no text and then chooses to check; the
        // logo step and the replacement question are repeated with it.
        bool verifica = true;
        while (verifica) {
            verifica = false;
            const QString logo = logoDoEmitenteCCe(emitente);
            if (!logo.isEmpty())
                GravaRegistroNfe(registronfe::DanfeLogo, logo);
            // A filled CCe cell means the note already has a letter. Declining here ends the whole
            // click, not just this note; letters registered for earlier rows stand.
            if (!core::CelulaPorTitulo(g, l, QStringLiteral("CCe")).isEmpty()
                && !platform::perguntaSimNao(&form,
                                             QStringLiteral("A CCe mais recente substitui as anteriores, deseja "
                                                            "continuar ?"),
                                             ATENCAO_CCE_NOTAFISC, Button::No))
                return;
            for (;;) {
                correcao = platform::interaction()
                               .input(&form, {QStringLiteral("CC-e"), QStringLiteral("Digite a correção da NFe ") + codigo,
                                              QString()})
                               .value_or(QString());
                // Length is measured without outer blanks, while emptiness is tested on the raw
                // text: blanks alone count 0 and are asked again, but a closed dialog or an empty
                // field leaves this loop.
                const qsizetype tamanho = correcao.trimmed().size();
                // The layout takes 15 to 1,000 characters: another text is asked for.
                if (correcao.isEmpty() || (tamanho >= MINIMO_CORRECAO_NOTAFISC && tamanho <= MAXIMO_CORRECAO_NOTAFISC))
                    break;
                platform::aviso(&form,
                                QStringLiteral("A correção deve ter de %1 a %2 caracteres; a digitada tem %3.")
                                    .arg(MINIMO_CORRECAO_NOTAFISC)
                                    .arg(MAXIMO_CORRECAO_NOTAFISC)
                                    .arg(tamanho),
                                Icon::Warning, ATENCAO_CCE_NOTAFISC);
            }
            if (correcao.isEmpty()) {
                if (platform::perguntaSimNao(&form, QStringLiteral("Correção não digitada, deseja verificar ?"),
                                             ATENCAO_CCE_NOTAFISC, Button::Yes))
                    verifica = true;
                else
                    platform::aviso(&form, QStringLiteral("CC-e da NF-e ") + codigo + QStringLiteral(" cancelada"),
                                    Icon::Information, ATENCAO_CCE_NOTAFISC);
            }
        }
        // The operator gave up this note's letter, so the next marked one is taken.
        if (correcao.isEmpty())
            continue;

        const QString serie = codigo.left(3);
        const QString numero = codigo.right(9);
        core::Registros nota = cx.consulta(
            QStringLiteral("SELECT NFE_CHAVEACESSO, NFE_ORDEM_CCE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? "
                           "AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
            {serie.toLongLong(), numero.toLongLong(), emitente});
        const QString chave = nota.texto(0).remove(QStringLiteral("NFe")).trimmed();
        bool numerica = false;
        // A stored sequence of "2" makes this letter "3". An empty, non-numeric, zero or negative
        // value makes it "1".
        const int ultima = nota.texto(1).trimmed().toInt(&numerica);
        const QString sequencia = QString::number(numerica && ultima > 0 ? ultima + 1 : 1);
        // The clock is read once, so that the time and its zone offset describe the same instant.
        const QDateTime agora = platform::agora();
        const QString momento = agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + FusoHorario(agora);
        const QString resposta = ocx.RegistrarEvento(chave, sequencia, QStringLiteral("110110"), momento, correcao);

        // Success is recognised by the words of the answer, compared in capitals so that its
        // letter case does not matter. Without them nothing is stored, and the sequence stays free
        // for another try.
        if (!resposta.toUpper().contains(QStringLiteral("EVENTO REGISTRADO"))) {
            platform::aviso(&form,
                            resposta.toUpper().contains(QStringLiteral("REJEIÇÃO"))
                                ? QStringLiteral("CC-e Rejeitada\n\n") + resposta
                                : resposta,
                            Icon::Critical, ATENCAO_CCE_NOTAFISC);
            continue;
        }
        platform::aviso(&form, QStringLiteral("CC-e Registrada\n\n") + resposta, Icon::Information,
                        ATENCAO_CCE_NOTAFISC);
        const QString pasta = criaPastaCCeNotaFisc();
        try {
            // The note's last sequence and the letter's own row belong together: an exception
            // before commit() leaves neither committed.
            core::Transacao t(cx);
            cx.executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_ORDEM_CCE = ? WHERE NFE_SERIE = ? AND "
                                      "NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                       {sequencia, serie.toLongLong(), numero.toLongLong(), emitente});
            cx.executa(QStringLiteral("INSERT INTO NOTA_FISCAL_CCE (NFECCE_COD, NFECCE_EMI, NFECCE_SEQUENCIA, "
                                      "NFECCE_MOTIVO, NFECCE_RETORNO) VALUES (?, ?, ?, ?, ?)"),
                       {codigo, emitente, sequencia, correcao, resposta});
            t.commit();
            // Written after the commit, so the grid shows a sequence that is really stored; a
            // second letter for this row would then meet the replacement question.
            core::PoeCelulaPorTitulo(g, l, QStringLiteral("CCe"), sequencia);
        } catch (const core::ErroConexaoInterrompida&) {
            throw;
        } catch (const core::Erro& e) {
            // The letter is registered at the authority whatever the database did, so after this
            // message it is still drawn and copied. A broken connection, rethrown above, skips
            // both.
            platform::aviso(&form,
                            QStringLiteral("A CC-e %1 da NF-e %2 foi registrada na SEFAZ, mas não pôde ser gravada: %3")
                                .arg(sequencia, codigo, e.texto()),
                            Icon::Critical, ATENCAO_CCE_NOTAFISC);
        }
        const QString evento = eventoCCeNotaFisc(core::CelulaPorTitulo(g, l, QStringLiteral("DT. EMISS")), chave);
        LeEventoCCeNotaFisc(&form, evento, pasta + QStringLiteral("\\CCE-") + chave + QStringLiteral(".pdf"), false);
        copiaEventoCCeNotaFisc(evento, pasta, chave);
    }
    // Done once after the loop, because rebuilding the list inside it would change the rows being
    // walked.
    entry::ladoTransmissaoNotaFisc().ListaNotasTransmitidas(form, form.cnpjEmitente());
}

void VisualizaCCeNotaFisc(entry::FrmNotaFisc& form, int linha)
{
    core::Grade* g = form.gridtransmitidas;
    // The same bounds as in cmdCCE_Click: the first and last rows hold no note. An empty CCe cell
    // means there is no letter to show, and the call ends silently.
    if (linha < 1 || linha > g->Rows() - 2 || core::CelulaPorTitulo(g, linha, QStringLiteral("CCe")).isEmpty())
        return;
    const QString codigo = core::CelulaPorTitulo(g, linha, QStringLiteral("CÓDIGO"));
    if (!platform::perguntaSimNao(&form, QStringLiteral("Deseja visualizar a CCe da nota ") + codigo + QStringLiteral(" ?"),
                                  ATENCAO_CCE_NOTAFISC, Button::No))
        return;
    form.GravaRegistroNFe();
    const QString emitente = form.codigoEmitente();
    // Taking the last 44 characters drops a leading "NFe": 47 characters become the 44 of the key.
    // A shorter value is kept whole and fails the test below.
    const QString chave = core::CONEXAO_GERAL()
                              .consulta(QStringLiteral("SELECT NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA WHERE "
                                                       "NFE_NUMERO = ? AND NFE_SERIE = ? AND NFE_EMITENTE = ?"),
                                        {codigo.right(9).toLongLong(), codigo.left(3).toLongLong(), emitente})
                              .texto(0)
                              .right(44);
    // Only a key of 44 digits names the files.
    if (!chaveDeCaminhoCCe(chave)) {
        platform::aviso(&form, QStringLiteral("A NF-e ") + codigo + QStringLiteral(" não tem chave de acesso válida."),
                        Icon::Warning, ATENCAO_CCE_NOTAFISC);
        return;
    }
    const QString pasta = criaPastaCCeNotaFisc();
    const QString logo = logoDoEmitenteCCe(emitente);
    // Without a logo of its own the firm leaves the DanfeLogo setting as it was.
    if (!logo.isEmpty())
        GravaRegistroNfe(registronfe::DanfeLogo, logo);
    const QString evento = eventoCCeNotaFisc(core::CelulaPorTitulo(g, linha, QStringLiteral("DT. EMISS")), chave);
    // The false asks for the letter on screen besides the PDF, which is written anew each time the
    // letter is viewed.
    LeEventoCCeNotaFisc(&form, evento, pasta + QStringLiteral("\\CCE-") + chave + QStringLiteral(".pdf"), false);
    copiaEventoCCeNotaFisc(evento, pasta, chave);
}

} // namespace nfe_legacy::transmission

/*
 * Sends correction letters for the marked, authorised notes of a list, and shows or reads them
 * again later. EmiteCartaCorrecao passes each note to cartaDaNota, which asks for the text, writes
 * an INI file, has the monitor send it and, on acceptance, records the letter before printing and
 * copying its XML. VisualizaCartaCorrecao rebuilds the path of that XML from the recorded date,
 * the key and the sequence, so records and file names have to stay in step. LeEventoCCe parses an
 * event XML and hands its values to a replaceable display function or to the ActvCCe layout.
 */
#include "cartacorrecao.h"

#include "arquivonfe.h"
#include "emitentenfe.h"
#include "listasnfe.h"
#include "pastasnfe.h"
#include "transmissaonfe.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "widgets/perguntas.h"
#include "core/registro.h"
#include "core/registros.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"
#include "reports/engine/relatorio.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace nfe::transmission {

namespace {

using platform::Icon;
namespace monitor = nfe::monitor;

const QString ATENCAO_CARTACORRECAO = QStringLiteral("Atenção");
// Compared whole with the monitor's reason after that went through CARACTERES_RESPOSTA, so it has
// to be written with characters of that list: no accents, for instance.
const QString ACEITO = QStringLiteral("Evento registrado e vinculado a NF-e");
const QString CARACTERES_RESPOSTA =
    QStringLiteral("0123456789QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm\\-.: ");
// Without the blank that CARACTERES_RESPOSTA has, so blanks and line ends around a path drop out.
// The doubled backslash is a single character in the string, the path separator.
const QString CARACTERES_CAMINHO =
    QStringLiteral("0123456789QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm\\-.:");
constexpr int MaximoCorrecao = 1000;
// The column VisualizaCartaCorrecao reacts to. The cell itself is read by the title "CCe", so
// index and title have to point at the same column when the grid changes.
constexpr int ColunaCCe = 7;

const QString CRLF = QStringLiteral("\r\n");

// The characters of the list, in order (letters compared as the list holds them).
QString soCaracteres(const QString& lista, const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (lista.contains(c))
            r += c;
    return r;
}

// Turns the CNPJ as the screen shows it into the bare form used in folder names and in the event;
// 11.222.333/0001-81 becomes 11222333000181.
QString semMarcasCnpj(QString cnpj)
{
    cnpj.remove(u'/');
    cnpj.remove(u'-');
    cnpj.remove(u'.');
    return cnpj;
}

// The first character of the text that Windows-1252 cannot hold; null when none.
QChar foraDoCp1252(const QString& texto)
{
    for (QChar c : texto)
        if (!core::cabeEmCp1252(c) || c.unicode() == 0)
            return c;
    return QChar();
}

// The PDF named by a printing answer, when it lies in the monitor's folders and exists.
QString pdfDaResposta(const QString& resposta)
{
    // The path comes out of the monitor's answer text, so it is opened or copied further on just
    // when it passes all three tests. An empty result means "no PDF", which abrePdf and
    // imprimeECopia accept.
    const QString pdf = monitor::CaminhoPdfDaResposta(resposta).trimmed();
    if (pdf.isEmpty() || !CaminhoDoMonitor(pdf, QStringLiteral(".pdf")) || core::ArquivoExiste(pdf).isEmpty())
        return {};
    return pdf;
}

void abrePdf(const QString& pdf)
{
    if (!pdf.isEmpty())
        platform::abreComProgramaPadrao(platform::caminho(pdf), platform::caminho(QStringLiteral("c:\\")));
}

struct NotaDaLinhaCartacorrecao {
    QString codigo, serie, numero, chave, cce;
};

// Takes the highest sequence stored on the note plus one: a stored 2 gives 3. An empty or
// non-numeric value, or no row at all, leaves the maximum at 0 and gives 1.
int sequenciaSeguinte(const QString& emitente, const NotaDaLinhaCartacorrecao& n)
{
    // Series and number are compared as numbers, so the leading zeros cut out of the note's code
    // do not matter: "001" becomes 1.
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT NFE_ORDEM_CCE FROM NOTA_FISCAL_ELETRONICA "
                       "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
        {n.serie.toInt(), n.numero.toLongLong(), emitente});
    qint64 maior = 0;
    for (; !r.eof(); r.proximo()) {
        bool ok = false;
        const qint64 v = r.texto(0).trimmed().toLongLong(&ok);
        if (ok && v > maior)
            maior = v;
    }
    return int(maior + 1);
}

// The sequence on the note and the letter's row, together or not at all.
bool registraCarta(const QString& emitente, const NotaDaLinhaCartacorrecao& n, int sequencia, const QString& correcao,
                   const QString& motivo, QWidget* pai)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    try {
        core::Transacao t(cx);
        cx.executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_ORDEM_CCE = ? "
                                  "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                   {QString::number(sequencia), n.serie.toInt(), n.numero.toLongLong(), emitente});
        // NFECCE_MOTIVO takes the operator's correction and NFECCE_RETORNO the monitor's reason.
        // The date stored here later tells VisualizaCartaCorrecao which month's folder holds the
        // event XML.
        cx.executa(QStringLiteral("INSERT INTO NOTA_FISCAL_CCE (NFECCE_COD, NFECCE_EMI, NFECCE_SEQUENCIA, "
                                  "NFECCE_MOTIVO, NFECCE_RETORNO, NFECCE_DATA) VALUES (?, ?, ?, ?, ?, ?)"),
                   {n.codigo, emitente, QString::number(sequencia), correcao, motivo, platform::hoje()});
        t.commit();
        return true;
    } catch (const core::ErroConexaoInterrompida&) {
        // Goes on to the caller instead of ending in the warning below, so a broken connection
        // also stops the loop over the remaining notes.
        throw;
    } catch (const core::Erro& e) {
        // The letter has already been accepted by now and the rollback does not undo that, so the
        // message names both sequence and note for the operator.
        platform::aviso(pai,
                        QObject::tr("A carta de correção %1 da nota %2 foi aceita pelo monitor, mas não pôde ser "
                                    "gravada: %3")
                            .arg(sequencia)
                            .arg(n.codigo, core::MensagemParaOperador(e)),
                        Icon::Critical, ATENCAO_CARTACORRECAO);
        return false;
    }
}

// After acceptance: the event's PDF, opened, and the copies of the event.
void imprimeECopia(const QString& eventoXml, const QString& cnpjLabel, const QString& cnpj, QWidget* pai)
{
    // The path was read from the monitor's answer; one outside its folders is neither printed nor
    // copied. The message can say the letter was recorded because cartaDaNota calls this after
    // registraCarta succeeded.
    if (!CaminhoDoMonitor(eventoXml, QStringLiteral(".xml"))) {
        platform::aviso(pai,
                        QObject::tr("O monitor ACBr informou um arquivo de evento fora das suas pastas; a carta "
                                    "foi gravada, mas não foi impressa nem copiada:\n%1")
                            .arg(eventoXml),
                        Icon::Critical, ATENCAO_CARTACORRECAO);
        return;
    }
    const QString impressa = monitor::AcbrImprimirEventoPdf(eventoXml);
    const QString raiz = RaizNFe();
    // The folder tree is built from the bare CNPJ, while CriaPastasNFe is given the CNPJ as the
    // screen holds it; the two parameters are not interchangeable.
    const QString pastaCCe = PastaAssinadosDoMes(raiz, cnpj, platform::hoje()) + QStringLiteral("\\Eventos\\CCe");
    if (core::PastaExiste(pastaCCe).isEmpty())
        CriaPastasNFe(cnpjLabel);
    const QString pdf = pdfDaResposta(impressa);
    abrePdf(pdf);
    // Tested again because the creation above may have failed. In that case this copy is left out
    // and the export copy below is still tried.
    if (!core::PastaExiste(pastaCCe).isEmpty())
        core::CopiaArquivo(eventoXml, pastaCCe + u'\\');
    const QString exportacao = QStringLiteral("C:\\XML\\") + cnpj + QStringLiteral("\\CCe");
    if (!CriaPastaOuAvisa(exportacao, pai))
        return;
    core::CopiaArquivo(eventoXml, exportacao + u'\\');
    if (!pdf.isEmpty())
        core::CopiaArquivo(pdf, exportacao + u'\\');
}

// One marked note: false when the operator ends the action.
bool cartaDaNota(const NotaDaLinhaCartacorrecao& n, const NotasEmitidas& tela, const QString& emitente)
{
    // The result steers the loop in EmiteCartaCorrecao. False ends the whole action: the operator
    // declined, or the folder or the event file could not be written, which would hit the next
    // note too. True goes on to the next note, even when this one was skipped, rejected or not
    // recorded.
    QWidget* pai = tela.pai;
    if (!n.cce.isEmpty()
        && !platform::perguntaSimNao(pai, QStringLiteral("A CCe mais recente substitui as anteriores, deseja "
                                                         "continuar ?"),
                                     ATENCAO_CARTACORRECAO))
        return false;
    // The limit is given to the dialog and applied once more to its result, so what is sent and
    // stored has at most MaximoCorrecao characters.
    QString correcao = core::SolicitaTexto(QStringLiteral("CC-e"), QStringLiteral("Digite a correção da NFe ") + n.codigo,
                                           12, false, MaximoCorrecao)
                           .left(MaximoCorrecao);
    if (correcao.isEmpty())
        return true;
    // Checked before anything is written or sent, so a character outside Windows-1252 costs the
    // operator just this note's typing and no sequence number.
    if (const QChar c = foraDoCp1252(correcao); !c.isNull()) {
        platform::aviso(pai,
                        QObject::tr("A correção contém o caractere \"%1\", que a NF-e não aceita; nada foi enviado, "
                                    "verifique.")
                            .arg(c),
                        Icon::Critical, ATENCAO_CARTACORRECAO);
        return true;
    }

    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString codigoEstado =
        cx.consulta(QStringLiteral("SELECT ES.ID_ESTADO FROM ESTADOS ES, EMPRESAS E "
                                   "WHERE ES.EST_SIGL = E.EMP_UF AND E.EMP_CNPJ = ?"),
                    {tela.cnpj})
            .texto(0);
    const QString cnpj = semMarcasCnpj(tela.cnpj);
    // Read now but stored by registraCarta after acceptance, so a rejected letter uses up no
    // number: with 1 stored, 2 is sent, and 2 again after a rejection.
    const int sequencia = sequenciaSeguinte(emitente, n);

    // The event file, in the issuer's ini folder of the month.
    const QString raiz = RaizNFe();
    const QString pastaMes = PastaIniDoMes(raiz, cnpj, platform::hoje());
    // The full folder tree is tried first when the month's folder is missing; CriaPastaOuAvisa
    // then makes sure of this one folder or tells the operator.
    if (core::PastaExiste(pastaMes).isEmpty() && !CriaPastasNFe(tela.cnpj))
        return false;
    if (!CriaPastaOuAvisa(pastaMes, pai))
        return false;
    const QString arquivo =
        pastaMes + u'\\' + monitor::troca::NomeRequisicao(QStringLiteral("CCE_"), QStringLiteral(".ini"));
    if (!GravaArquivoNFe(arquivo, EventoCCe(QStringLiteral("1"), n.chave, codigoEstado, cnpj, correcao,
                                        QString::number(sequencia)))) {
        platform::aviso(pai, QObject::tr("Não foi possível gravar o arquivo %1, verifique !").arg(arquivo),
                        Icon::Critical);
        return false;
    }

    const QString resposta = monitor::AcbrEnviarEvento(arquivo);
    const QString motivo =
        core::FiltraCaracteres(CARACTERES_RESPOSTA, monitor::LeValor(resposta, monitor::Valor::CartaMotivo), false);
    // Acceptance needs both an OK answer and the exact text of ACEITO. Any other outcome shows the
    // reason, or the raw answer when no reason could be read, and leaves the database as it was.
    if (!monitor::RespostaOk(resposta) || motivo != ACEITO) {
        const QString texto = motivo.isEmpty() ? resposta : motivo;
        if (!texto.isEmpty())
            platform::aviso(pai, texto, Icon::Critical);
        return true;
    }
    const QString eventoXml = soCaracteres(CARACTERES_CAMINHO, monitor::LeValor(resposta, monitor::Valor::CartaArquivo));
    platform::aviso(pai, motivo, Icon::Information);
    // Recording comes before printing and copying: without its row the letter could not be found
    // again from the list, so a failure here also leaves out the PDF and the copies.
    if (!registraCarta(emitente, n, sequencia, correcao, motivo, pai))
        return true;
    imprimeECopia(eventoXml, tela.cnpj, cnpj, pai);
    return true;
}

// ---------------------------------------------------------------- event XML

struct DocumentoXml {
    // Owned by the struct and freed at every way out of LeDadosEventoCCe. The node pointers found
    // in the tree are valid just as long as it lives; texts are copied out into QString.
    xmlDocPtr doc = nullptr;
    ~DocumentoXml()
    {
        if (doc)
            xmlFreeDoc(doc);
    }
};

// The element type is tested first because text and comment nodes also sit among the children.
// libxml2 keeps a namespace prefix apart from the name, so elements match with or without one.
bool nomeDe(const xmlNode* n, const char* nome)
{
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(nome)) == 0;
}

// The first element of that name at or below the node, in document order.
const xmlNode* procura(const xmlNode* n, const char* nome)
{
    // The loop also walks the node's following siblings. To search inside one element, callers
    // therefore pass its children, as textoDe does.
    for (; n; n = n->next) {
        if (nomeDe(n, nome))
            return n;
        if (const xmlNode* achado = procura(n->children, nome))
            return achado;
    }
    return nullptr;
}

// The first element of that name at any depth inside pai. A null pai or a missing element gives an
// empty text, which lets LeDadosEventoCCe read an event that has no answer without further tests.
QString textoDe(const xmlNode* pai, const char* nome)
{
    if (!pai)
        return {};
    const xmlNode* n = procura(pai->children, nome);
    if (!n)
        return {};
    // libxml2 allocates this buffer for the caller, who has to release it with xmlFree; fromUtf8
    // has made its own copy by then.
    xmlChar* conteudo = xmlNodeGetContent(n);
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(conteudo));
    xmlFree(conteudo);
    return t;
}

// The event block: the first infEvento that carries an Id, outside the answer.
const xmlNode* blocoDoEvento(const xmlNode* n)
{
    for (; n; n = n->next) {
        // The answer has an infEvento of its own that may carry an Id too. Skipping the whole
        // branch keeps it from being taken for the event, wherever it stands in the file.
        if (nomeDe(n, "retEvento"))
            continue;
        if (nomeDe(n, "infEvento") && xmlHasProp(n, reinterpret_cast<const xmlChar*>("Id")))
            return n;
        if (const xmlNode* achado = blocoDoEvento(n->children))
            return achado;
    }
    return nullptr;
}

// Created on first use and empty until defineExibeCartaCorrecao fills it. It is returned by
// reference so that the setter replaces the stored function itself.
ExibeCartaCorrecao& exibeCarta()
{
    static ExibeCartaCorrecao exibe;
    return exibe;
}

} // namespace

QString EventoCCe(const QString& lote, const QString& chave, const QString& codigoEstado, const QString& cnpj,
                  const QString& correcao, const QString& sequencia)
{
    // The INI format ends a value at the line break, so a break in the correction would cut it
    // off. CR LF goes first, so that a Windows line break becomes one blank and not two: "a\r\nb"
    // gives "a b".
    QString umaLinha = correcao;
    umaLinha.replace(CRLF, QStringLiteral(" "));
    umaLinha.replace(u'\r', u' ');
    umaLinha.replace(u'\n', u' ');
    const QStringList linhas {
        QStringLiteral("[EVENTO]"),
        QStringLiteral("idLote=") + lote,
        QStringLiteral("[EVENTO001]"),
        QStringLiteral("chNFe=") + chave,
        QStringLiteral("cOrgao=") + codigoEstado,
        QStringLiteral("CNPJ=") + cnpj,
        QStringLiteral("dhEvento=") + platform::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
        QStringLiteral("tpEvento=110110"),
        QStringLiteral("nSeqEvento=") + sequencia,
        QStringLiteral("versaoEvento= 3.1"),
        QStringLiteral("descEvento=Carta de Correcao"),
        QStringLiteral("xCorrecao=") + umaLinha,
    };
    return linhas.join(CRLF) + CRLF + CRLF;
}

QString NomeEventoCCe(const QString& chave, int sequencia)
{
    // The sequence is padded with zeros to two places: 3 gives "03" and 12 stays "12".
    // VisualizaCartaCorrecao finds the file by this exact name.
    return QStringLiteral("110110") + chave + QStringLiteral("%1").arg(sequencia, 2, 10, QLatin1Char('0'))
        + QStringLiteral("-procEventoNFe.xml");
}

void EmiteCartaCorrecao(const NotasEmitidas& tela)
{
    // A named local, so that its destructor runs at every return below, after the last note has
    // been dealt with.
    SenhaApagadaAoSair apagaSenha;
    // The issuer's certificate is set once, ahead of the loop, since the marked notes all go out
    // under the CNPJ of the same screen.
    DefineCertificadoACBr(tela.cnpj);
    const core::Grade* g = tela.grade;
    if (!g)
        return;
    const QString emitente = CodigoEmpresaEmitente(tela.cnpj, tela.nome);
    for (int l : LinhasMarcadas(*g)) {
        if (core::CelulaPorTitulo(g, l, QStringLiteral("SITUAÇÃO")) != QLatin1String("AUTORIZADO"))
            continue;
        NotaDaLinhaCartacorrecao n;
        // The code joins series and number: "001000000123" gives series "001" and number
        // "000000123".
        n.codigo = core::CelulaPorTitulo(g, l, QStringLiteral("CÓDIGO"));
        n.serie = n.codigo.left(3);
        n.numero = n.codigo.right(9);
        n.chave = core::CelulaPorTitulo(g, l, QStringLiteral("CHAVE ACESSO"));
        // Strips the "NFe" in front of the key letter by letter, leaving the digits that the
        // event's chNFe takes.
        n.chave.remove(u'N');
        n.chave.remove(u'F');
        n.chave.remove(u'e');
        n.cce = core::CelulaPorTitulo(g, l, QStringLiteral("CCe"));
        if (!cartaDaNota(n, tela, emitente))
            return;
    }
}

void VisualizaCartaCorrecao(const NotasEmitidas& tela)
{
    const core::Grade* g = tela.grade;
    if (!g || g->Rows() <= 2 || g->Col() != ColunaCCe)
        return;
    const int linha = g->Row();
    // Row 0 and the last row are left out: with 5 rows, 1 to 3 count. This is also why a grid of 2
    // rows or fewer returns above.
    if (linha < 1 || linha > g->Rows() - 2)
        return;
    const QString cce = core::CelulaPorTitulo(g, linha, QStringLiteral("CCe"));
    if (cce.isEmpty())
        return;
    const QString codigo = core::CelulaPorTitulo(g, linha, QStringLiteral("CÓDIGO"));
    if (!platform::perguntaSimNao(tela.pai, QStringLiteral("Deseja visualizar as CCe da nota ") + codigo
                                                + QStringLiteral(" ?"),
                                  ATENCAO_CARTACORRECAO))
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString emitente = CodigoEmpresaEmitente(tela.cnpj, tela.nome);
    // The last 44 characters are the key itself, without a prefix such as "NFe". A shorter stored
    // value is kept as it is and turned away by the length test below.
    const QString chave = cx.consulta(QStringLiteral("SELECT NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA "
                                                     "WHERE NFE_NUMERO = ? AND NFE_SERIE = ? AND NFE_EMITENTE = ?"),
                                      {codigo.right(9).toLongLong(), codigo.left(3).toInt(), emitente})
                              .texto(0)
                              .right(44);
    // The CCe cell holds the sequence of the note's last letter, so together with code and issuer
    // it picks that one row.
    core::Registros r = cx.consulta(QStringLiteral("SELECT NFECCE_DATA, NFECCE_SEQUENCIA FROM NOTA_FISCAL_CCE "
                                                   "WHERE NFECCE_COD = ? AND NFECCE_EMI = ? AND NFECCE_SEQUENCIA = ?"),
                                    {codigo, emitente, cce});
    if (r.eof()) {
        platform::aviso(tela.pai, QStringLiteral("CCE não encontrada!, verifique"), Icon::Information);
        return;
    }
    const QDate data = r.campo(0).toDate();
    bool numerica = false;
    const int sequencia = r.texto(1).trimmed().toInt(&numerica);
    // The path is built from stored values: only a 44-digit key and a number make one.
    if (!data.isValid() || !numerica || chave.size() != 44 || !core::SoDigitos(chave))
        return;
    // The month folder comes from the recorded date, not from today, so letters of earlier months
    // are found as well.
    const QString xml = PastaAssinadosDoMes(RaizNFe(), semMarcasCnpj(tela.cnpj), data)
        + QStringLiteral("\\Eventos\\CCe\\") + NomeEventoCCe(chave, sequencia);
    if (core::ArquivoExiste(xml).isEmpty())
        return;
    const QString resposta = monitor::AcbrImprimirEventoPdf(xml);
    // The monitor's answer is shown whether or not it names a PDF; abrePdf does nothing when
    // pdfDaResposta returns an empty path.
    platform::aviso(tela.pai, resposta, Icon::Information);
    abrePdf(pdfDaResposta(resposta));
}

bool LeDadosEventoCCe(const QString& caminhoXml, DadosCCe& dados)
{
    QFile f(platform::caminho(caminhoXml));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The bytes are read here and parsed from memory, so libxml2 gets no file name. Its own error
    // output is switched off; a failed parse shows up as a null document.
    const QByteArray bytes = f.readAll();
    DocumentoXml d;
    d.doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // A document type of its own (entities, outside references) is no event the monitor writes.
    if (!d.doc || d.doc->intSubset || d.doc->extSubset)
        return false;
    const xmlNode* raiz = xmlDocGetRootElement(d.doc);
    const xmlNode* evento = blocoDoEvento(raiz);
    if (!evento)
        return false;
    // An event without an answer is still accepted: resposta stays null and status, protocol and
    // reason come out empty.
    const xmlNode* retorno = procura(raiz, "retEvento");
    const xmlNode* resposta = retorno ? procura(retorno->children, "infEvento") : nullptr;

    dados.CCE_CHAVE_NFE = textoDe(evento, "chNFe");
    // Model, series and number are cut from fixed places of the 44-digit key, counted from 0:
    // 20-21, 22-24 and 25-33. Where these hold "55", "001" and "000000123", those are the three
    // values. A shorter key gives shorter or empty texts, not an error.
    dados.CCE_MODELO = dados.CCE_CHAVE_NFE.mid(20, 2);
    dados.CCE_SERIE_NFE = dados.CCE_CHAVE_NFE.mid(22, 3);
    dados.CCE_NUMERO_NFE = dados.CCE_CHAVE_NFE.mid(25, 9);
    dados.CCE_CONDICAO_USO = textoDe(evento, "xCondUso");
    dados.CCE_SEQUENCIA = textoDe(evento, "nSeqEvento");
    dados.CCE_DATA = textoDe(evento, "dhEvento");
    dados.CCE_CORRECAO = textoDe(evento, "xCorrecao");
    dados.CCE_RESPOSTA = textoDe(resposta, "cStat");
    dados.CCE_PROTOCOLO = textoDe(resposta, "nProt");
    dados.CCE_STATUS = textoDe(resposta, "xMotivo");
    dados.CCE_OBSERVACAO = QStringLiteral("A carta de correção mais recente substitui as anteriores.");
    return true;
}

ExibeCartaCorrecao defineExibeCartaCorrecao(ExibeCartaCorrecao exibe)
{
    // Returns the previous function while storing the new one, so a caller can put the old one
    // back afterwards. Storing an empty function brings MostraCartaCorrecao back.
    return std::exchange(exibeCarta(), std::move(exibe));
}

void LeEventoCCe(const QString& caminhoXml, const QString& caminhoPdf, bool somentePdf)
{
    if (core::ArquivoExiste(caminhoXml).isEmpty())
        return;
    DadosCCe dados;
    if (!LeDadosEventoCCe(caminhoXml, dados))
        return;
    // The PDF path and the flag are not part of the XML and LeDadosEventoCCe leaves them alone, so
    // they are filled in here before the values are handed on.
    dados.DIRETORIO_PDF = caminhoPdf;
    dados.SOMENTE_PDF = somentePdf;
    if (exibeCarta()) {
        exibeCarta()(dados);
        return;
    }
    MostraCartaCorrecao(dados);
}

void MostraCartaCorrecao(const DadosCCe& dados, QWidget* pai)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("nfe"), QStringLiteral("ActvCCe"));
    const auto texto = [&r](const char* elemento, const QString& valor) {
        r.elemento(QString::fromLatin1(elemento)).texto = valor;
    };
    // Title and value share one layout element, the value on the line below the title.
    const auto comTitulo = [&](const char* elemento, const QString& titulo, const QString& valor) {
        texto(elemento, titulo + u'\n' + valor);
    };
    comTitulo("Field1", QStringLiteral("Modelo:"), dados.CCE_MODELO);
    comTitulo("Field2", QStringLiteral("Série:"), dados.CCE_SERIE_NFE);
    comTitulo("Field3", QStringLiteral("Número da NF-e:"), dados.CCE_NUMERO_NFE);
    texto("Field4", dados.CCE_CONDICAO_USO);
    comTitulo("Field5", QStringLiteral("Sequencial:"), dados.CCE_SEQUENCIA);
    comTitulo("Field6", QStringLiteral("Status Resposta:"), dados.CCE_RESPOSTA);
    comTitulo("Field7", QStringLiteral("Data/Hora Evento:"), dados.CCE_DATA);
    comTitulo("Field8", QStringLiteral("Protocolo:"), dados.CCE_PROTOCOLO);
    texto("Field9", dados.CCE_STATUS);
    texto("Field10", dados.CCE_CORRECAO);
    texto("Field11", dados.CCE_OBSERVACAO);
    // The key as bars with its digits under them; nothing to draw without one.
    reports::Elemento& barras = r.elemento(QStringLiteral("Barcode1"));
    barras.texto = dados.CCE_CHAVE_NFE.trimmed();
    // Visibility follows the trimmed key, so one made of blanks counts as missing too.
    barras.visivel = !barras.texto.isEmpty();
    // The letter's logo: the picture the registry names, when the file is there.
    const QString logo = core::LeRegistro(core::RaizRegistro::UsuarioAtual, QStringLiteral("nfe"),
                                          QStringLiteral("CCeLogo"));
    if (!logo.trimmed().isEmpty() && QFileInfo::exists(platform::caminho(logo.trimmed())))
        r.elemento(QStringLiteral("Image1")).imagem = QImage(platform::caminho(logo.trimmed()));
    // The two outputs are independent: with SOMENTE_PDF set and no DIRETORIO_PDF, nothing is shown
    // or written.
    if (!dados.SOMENTE_PDF)
        r.visualiza(pai);
    if (!dados.DIRETORIO_PDF.trimmed().isEmpty())
        r.geraPdf(platform::caminho(dados.DIRETORIO_PDF.trimmed()), pai);
}

} // namespace nfe::transmission

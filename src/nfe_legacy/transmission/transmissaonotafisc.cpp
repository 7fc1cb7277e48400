/*
 * Takes one note through signing, validation, lot creation, sending and consultation with the tax
 * authority. The steps run in that order on one object, and the first to answer false ends the
 * run; the situation written to the note's row names the step that is due next. File path, receipt
 * and key travel through process-wide references (ArquivoNotaFisc, NumeroReciboNotaFisc,
 * ChaveNotaFisc), which ties the code to one transmission at a time. Lot numbers are claimed by
 * creating an empty file in the lot folder. An installed function can stand in for the whole run
 * or just for the lot generation.
 */
#include "transmissaonotafisc.h"

#include "aguardenotafisc.h"
#include "geracaonotafisc.h"
#include "ocxnfe.h"
#include "receberautorizadanotafisc.h"
#include "registronfe.h"

#include "nfe/entry/reparosnfe.h"
#include "nfe/transmission/pastasnfe.h"
#include "nfe/transmission/secoesnfe.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QProgressBar>
#include <QSet>


namespace nfe_legacy::transmission {
namespace {

using nfe::transmission::NotaNFe;
using platform::Icon;

// A function-local static is built on first use, whatever the order in which other statics start.
// It stays empty until something is installed, and empty means the built-in steps.
EtapasTransmissaoNotaFisc& etapasInstaladasTransmissaoNotaFisc()
{
    static EtapasTransmissaoNotaFisc e;
    return e;
}

GeracaoLoteNotaFisc& geracaoLoteInstaladaNotaFisc()
{
    static GeracaoLoteNotaFisc g;
    return g;
}

// Pads to twelve digits: 7 becomes "000000000007-env-lot.xml". The reservation, the clean-up and
// the search for the lot all depend on this one form.
QString nomeLoteNotaFisc(qint64 numero)
{
    return QStringLiteral("%1-env-lot.xml").arg(numero, 12, 10, QLatin1Char('0'));
}

bool quinzeDigitosNotaFisc(const QString& texto) { return texto.size() == 15 && core::SoDigitos(texto); }

// The situation steps of one note.
class PassosTransmissaoNotaFisc {
public:
    // Keeps references to n and to its note, so both must outlive the object and n.nota must not
    // be null; TransmiteNotaFisc tests that first.
    explicit PassosTransmissaoNotaFisc(const NotaEmTransmissaoNotaFisc& n) : m(n), m_nota(*n.nota) {}
    void roda();

private:
    // One update of the note row while its flag is the one the note is known to have.
    void grava(const QStringList& colunas, const QVariantList& valores)
    {
        QStringList sets;
        for (const QString& c : colunas)
            sets << c + QStringLiteral(" = ?");
        // The values follow the placeholders: first those of the SET list, then the three key
        // columns, and the known flag last. If the row's flag has changed meanwhile, the update
        // matches no row and changes nothing.
        QVariantList v = valores;
        v << m_nota[QStringLiteral("NFE_EMITENTE")] << m_nota[QStringLiteral("NFE_SERIE")]
          << m_nota[QStringLiteral("NFE_NUMERO")] << m_status;
        core::CONEXAO_GERAL().executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET %1 WHERE NFE_EMITENTE = ? AND "
                                                     "NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_STATUS = ?")
                                          .arg(sets.join(QStringLiteral(", "))),
                                      v);
    }
    // The situation and its flag in one update (with the receipt or protocol when given).
    void situacao(const QString& texto, const QString& status, const QString& recibo = QString())
    {
        QStringList colunas {QStringLiteral("NFE_SITUACAO"), QStringLiteral("NFE_STATUS")};
        QVariantList valores {texto, status};
        // Null and not empty is the test: the default argument leaves NFE_RECIBO alone, whereas an
        // empty but non-null text would overwrite it.
        if (!recibo.isNull()) {
            colunas << QStringLiteral("NFE_RECIBO");
            valores << recibo;
        }
        grava(colunas, valores);
        // Follows the update, whose condition still needed the old flag; from here on the next
        // update looks for the new one.
        m_status = status;
    }
    void legenda(const QString& texto, int brancos)
    {
        // Two digits at least: note 3 of 12 reads "03 DE 12".
        const auto duas = [](int x) { return QStringLiteral("%1").arg(x, 2, 10, QLatin1Char('0')); };
        if (m.aguarde) {
            m.aguarde->setTitle(texto + duas(m.i) + QStringLiteral(" DE ") + duas(m.n) + QString(brancos, u' '));
            m.aguarde->setVisible(true);
        }
        if (m.barra) {
            m.barra->setMaximum(100);
            m.barra->setValue(0);
            m.barra->setVisible(true);
        }
        // The steps run on this thread, so the caption would not be painted before the next long
        // call without this. Other pending events are handled here as well.
        QCoreApplication::processEvents();
    }
    void barraCheia()
    {
        if (m.barra)
            m.barra->setValue(m.barra->maximum());
        QCoreApplication::processEvents();
    }
    void aviso(const QString& texto, Icon icone, const QString& titulo)
    {
        platform::aviso(m.pai, texto, icone, titulo);
    }
    QString gerarLote(const QString& assinado, const QString& lote)
    {
        const auto& g = geracaoLoteInstaladaNotaFisc();
        return g ? g(m_controle, assinado, lote) : m_controle.GerarLote(assinado, lote);
    }

    bool assina();
    bool valida();
    bool geraLote();
    bool localizaLote();
    bool envia();
    void consulta();
    void autoriza(const QString& protocolo);

    const NotaEmTransmissaoNotaFisc& m;
    const NotaNFe& m_nota;
    // The run takes the note to be at "N"; a row with another flag is not touched by its updates.
    QString m_status = QStringLiteral("N");
    OCXNFe m_controle;
    QString m_assinado;   // the signed XML (Windows form)
    // 0 stands for no number claimed.
    qint64 m_lote = 0;
};

void PassosTransmissaoNotaFisc::roda()
{
    m_controle.ChaveNFe = m.chave;
    m_controle.UnidadeFederada = LeRegistroNfe(registronfe::UnidadeFederada);
    m_controle.UnidadeFederadaCodigo = LeRegistroNfe(registronfe::UnidadeFederadaCodigo);
    m_controle.Ambiente = LeRegistroNfe(registronfe::Ambiente);
    m_controle.CNPJ = LeRegistroNfe(registronfe::Cnpj);
    if (assina() && valida() && geraLote() && localizaLote() && envia())
        consulta();
}

// 1. Signing.
bool PassosTransmissaoNotaFisc::assina()
{
    legenda(QString(16, u' ') + QStringLiteral("ASSINANDO NOTA "), 20);
    // Signs the file whose path ArquivoNotaFisc() holds when the run starts; valida then points
    // the same reference at the signed file.
    const QString resposta = m_controle.AssinarXml(ArquivoNotaFisc(), QStringLiteral("infNFe"));
    barraCheia();
    if (resposta.startsWith(QLatin1String("Erro:"))) {
        aviso(resposta, Icon::Information, QStringLiteral("Retorno da assinatura"));
        situacao(QStringLiteral("À ASSINAR"), QStringLiteral("N"));
        return false;
    }
    situacao(QStringLiteral("À VALIDAR"), QStringLiteral("N"));
    return true;
}

// 2. Validation against the layout's schema.
bool PassosTransmissaoNotaFisc::valida()
{
    m_assinado = m.pasta + QStringLiteral("\\nfe\\arquivos\\assinado\\") + m.chave + QStringLiteral("-assinado.xml");
    ArquivoNotaFisc() = m_assinado;
    legenda(QString(16, u' ') + QStringLiteral("VALIDANDO NOTA "), 20);
    const QString resposta = m_controle.ValidarXml(m_assinado, QStringLiteral("nfe_v3.10.xsd"), true);
    barraCheia();
    // Anything but an exact "OK" counts as failure, and the control's own text is not shown.
    if (resposta != QLatin1String("OK")) {
        situacao(QStringLiteral("À VALIDAR"), QStringLiteral("N"));
        aviso(QStringLiteral("Erro: Arquivo não pode ser validado."), Icon::Critical,
              QStringLiteral("Retorno da validação"));
        return false;
    }
    situacao(QStringLiteral("À GERAR LOTE"), QStringLiteral("N"));
    return true;
}

// 3. The lot, under the smallest free number.
bool PassosTransmissaoNotaFisc::geraLote()
{
    m_lote = ReservaNumeroLoteNotaFisc(m.pasta);
    QString resposta;
    if (m_lote > 0) {
        // The number is put on the row before the lot is generated, so the row already names it if
        // generation fails.
        grava({QStringLiteral("NFE_LOTE")}, {QString::number(m_lote)});
        resposta = gerarLote(m_assinado, QString::number(m_lote));
    }
    // Covers both ways to fail: no number could be claimed, so the generator was not called, or it
    // answered with an empty text.
    if (resposta.isEmpty()) {
        // An unused claim gives its number back.
        if (m_lote > 0) {
            const QString reservado = platform::caminho(m.pasta + QStringLiteral("\\nfe\\lotes\\")) + u'/'
                                      + nomeLoteNotaFisc(m_lote);
            // Only an empty file is removed; one with content may hold a lot. A file that does not
            // exist also has size 0, and removing it has no effect.
            if (QFileInfo(reservado).size() == 0)
                QFile::remove(reservado);
        }
        situacao(QStringLiteral("À GERAR LOTE"), QStringLiteral("N"));
        aviso(QStringLiteral("Erro ao gerar o lote"), Icon::Critical, QStringLiteral("Geração de Lote"));
        return false;
    }
    situacao(QStringLiteral("À ENVIAR LOTE"), QStringLiteral("N"));
    return true;
}

// 4. The lot's file: the main folder's, else the second folder's. The
// empty file that claimed the number is no lot.
bool PassosTransmissaoNotaFisc::localizaLote()
{
    const QString nome = nomeLoteNotaFisc(m_lote);
    const auto achado = [](const QString& lote) {
        const QFileInfo f(platform::caminho(lote));
        if (!f.isFile() || f.size() == 0)
            return false;
        // Finding the lot also sets the path envia will send. It is kept in Windows form; only the
        // test on disk uses the converted path.
        ArquivoNotaFisc() = lote;
        return true;
    };
    if (achado(m.pasta + QStringLiteral("\\nfe\\lotes\\") + nome) || achado(PastaReservaLotesNotaFisc() + nome))
        return true;
    situacao(QStringLiteral("À ENVIAR LOTE"), QStringLiteral("N"));
    aviso(QStringLiteral("Lote não encontrado"), Icon::Critical, QStringLiteral("Atenção"));
    return false;
}

// 5. Sending: only a lot the authority took, with its 15-digit receipt,
// goes on to the consultation.
bool PassosTransmissaoNotaFisc::envia()
{
    legenda(QString(17, u' ') + QStringLiteral("ENVIANDO NOTA "), 20);
    const QString resposta = m_controle.EnviarLote(ArquivoNotaFisc());
    barraCheia();
    const RespostaAutoridade& r = m_controle.UltimaResposta();
    // The text alone does not prove success: the answer must be readable, carry status 103 (lot
    // received) and a receipt of 15 digits.
    if (resposta == QLatin1String("Erro 94") || !r.respondeu || r.cStat != 103 || !quinzeDigitosNotaFisc(r.recibo)) {
        situacao(QStringLiteral("À ENVIAR LOTE"), QStringLiteral("N"));
        aviso(QStringLiteral("Erro ao enviar o lote!"), Icon::Critical, QStringLiteral("Envio de lote"));
        if (resposta == QLatin1String("Erro 94"))
            aviso(QStringLiteral("O servidor da sefaz esta offline ou você esta desconectado da internet. Verifique"),
                  Icon::Critical, QStringLiteral("Atenção"));
        // Keeps a receipt of an earlier note from being consulted for this one.
        NumeroReciboNotaFisc().clear();
        return false;
    }
    const QString recibo = r.recibo;
    // The flag goes from N to S here, so the later updates of this run look for a row with S.
    situacao(QStringLiteral("À CONSULTAR LOTE"), QStringLiteral("S"), recibo);
    NumeroReciboNotaFisc() = recibo;
    // Drops the three leading characters: a layout Id of "NFe" plus 44 digits gives the bare key
    // that ConsultarChave is called with.
    ChaveNotaFisc() = m.chave.mid(3);
    return true;
}

// 6, 7. The consultation rounds and the answer, by the status the authority gave.
void PassosTransmissaoNotaFisc::consulta()
{
    const int rodadas = RodadasConsultaNotaFisc();
    QString resposta;
    int cStat = 0;
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        if (m.aguarde)
            m.aguarde->setVisible(false);
        // Waits before each round, the first included, to give the authority time to process the
        // lot.
        AguardaNotaFisc(m.pai, m.ufEmitente);
        legenda(QString(14, u' ') + QStringLiteral("CONSULTANDO NOTA "), 18);
        resposta.clear();
        cStat = 0;
        // Without a receipt nothing is asked and cStat stays 0, which ends as "À CONSULTAR LOTE"
        // below.
        if (!NumeroReciboNotaFisc().isEmpty()) {
            // Repaired and in capitals for the message box only; the decisions below go by cStat.
            resposta = nfe::entry::REPARA_ACENTUACAO(m_controle.ConsultarRecibo(NumeroReciboNotaFisc())).toUpper();
            const RespostaAutoridade& r = m_controle.UltimaResposta();
            cStat = r.respondeu ? r.cStat : 0;
        }
        barraCheia();
        // Only a lot still in processing is asked about again. With three rounds answering
        // processing, processing, 100, the loop ends in the third with 100; a missing answer (0)
        // ends it at once.
        if (cStat != StatusLoteEmProcessamento)
            break;
    }

    if (StatusNotaCancelada(cStat)) {
        situacao(QStringLiteral("CANCELADO"), QStringLiteral("S"));
        MoveContasReceberNotaFisc(m.pai, m_nota[QStringLiteral("NFE_EMITENTE")], m_nota.codigo());
        return;
    }
    if (cStat == 204) {
        // A duplicate of a note the authority already holds: authorised when its key says so.
        m_controle.ConsultarChave(ChaveNotaFisc());
        const RespostaAutoridade& k = m_controle.UltimaResposta();
        if (k.respondeu && StatusNotaAutorizada(k.cStat)) {
            // A protocol that is not 15 digits long is passed as null, so NFE_RECIBO keeps the
            // receipt.
            autoriza(quinzeDigitosNotaFisc(k.protocolo) ? k.protocolo : QString());
            return;
        }
        situacao(QStringLiteral("REJEITADO"), QStringLiteral("N"));
        aviso(resposta, Icon::Critical, QStringLiteral("Retorno"));
        return;
    }
    if (StatusNotaDenegada(cStat)) {
        situacao(QStringLiteral("DENEGADO"), QStringLiteral("S"));
        return;
    }
    if (StatusNotaAutorizada(cStat)) {
        // The authorisation is already certain; this query only fetches the protocol. If it fails,
        // the note is still recorded as authorised, with the receipt left in place.
        m_controle.ConsultarChave(ChaveNotaFisc());
        const RespostaAutoridade& k = m_controle.UltimaResposta();
        autoriza(k.respondeu && StatusNotaAutorizada(k.cStat) && quinzeDigitosNotaFisc(k.protocolo) ? k.protocolo
                                                                                                   : QString());
        return;
    }
    // No answer about the note (none, the lot still in processing when the
    // rounds ran out, a processed lot without the note's protocol): the
    // consultation button takes it up later.
    if (cStat == 0 || cStat == 104 || cStat == 105) {
        situacao(QStringLiteral("À CONSULTAR LOTE"), QStringLiteral("S"));
        return;
    }
    // With the flag back at N, the row is again one that the updates of a new run will match.
    situacao(QStringLiteral("REJEITADO"), QStringLiteral("N"));
    aviso(resposta, Icon::Critical, QStringLiteral("Retorno"));
}

// "AUTORIZADO", the protocol replacing the receipt when there is one; then
// the receivables.
void PassosTransmissaoNotaFisc::autoriza(const QString& protocolo)
{
    // Turns an empty but non-null text into a null one, which situacao needs to leave NFE_RECIBO
    // as it is.
    situacao(QStringLiteral("AUTORIZADO"), QStringLiteral("S"), protocolo.isEmpty() ? QString() : protocolo);
    // Without dados the note is authorised but no receivables are entered.
    if (m.dados)
        LancaContasReceberNotaFisc(m.pai, m_nota, *m.dados);
}

} // namespace

void TransmiteNotaFisc(const NotaEmTransmissaoNotaFisc& nota)
{
    if (!nota.nota)
        return;
    try {
        // A core::Erro from any step ends the run with a message naming the note; other exceptions
        // go on to the caller.
        PassosTransmissaoNotaFisc(nota).roda();
    } catch (const core::Erro& e) {
        platform::aviso(nota.pai, QStringLiteral("A NOTA %1 NÃO FOI TRANSMITIDA: %2").arg(nota.nota->codigo(), e.texto()),
                        Icon::Critical, QStringLiteral("Atenção"));
    }
}

void InstalaEtapasTransmissaoNotaFisc(EtapasTransmissaoNotaFisc etapas)
{
    etapasInstaladasTransmissaoNotaFisc() = std::move(etapas);
}

// Installed steps replace TransmiteNotaFisc entirely, including its null test and its handling of
// core::Erro. Installing an empty function brings the built-in run back.
void ExecutaEtapasTransmissaoNotaFisc(const NotaEmTransmissaoNotaFisc& nota)
{
    const auto& e = etapasInstaladasTransmissaoNotaFisc();
    if (e)
        e(nota);
    else
        TransmiteNotaFisc(nota);
}

void InstalaGeracaoLoteNotaFisc(GeracaoLoteNotaFisc gerarLote)
{
    geracaoLoteInstaladaNotaFisc() = std::move(gerarLote);
}

QString PastaReservaLotesNotaFisc()
{
    return nfe::transmission::RaizNFe() + QStringLiteral("nfe-app\\nfe\\lotes\\");
}

// Answers the smallest number without a lot file and leaves an empty file under its name as the
// claim: with 1, 2 and 4 present it answers 3. 0 means that no number could be claimed.
qint64 ReservaNumeroLoteNotaFisc(const QString& pasta)
{
    if (pasta.trimmed().isEmpty())
        return 0;
    const QString local = platform::caminho(pasta + QStringLiteral("\\nfe\\lotes"));
    QDir dir(local);
    if (!QDir().mkpath(local))
        return 0;
    // Hidden files are listed too, as they occupy their number just the same.
    const QStringList nomes = dir.entryList({QStringLiteral("*-env-lot.xml")}, QDir::Files | QDir::Hidden);
    const QSet<QString> existentes(nomes.begin(), nomes.end());
    // The limit keeps the number within the twelve digits of the file name, 999999999999 being the
    // last.
    for (qint64 numero = 1; numero < 1000000000000LL; ++numero) {
        const QString nome = nomeLoteNotaFisc(numero);
        if (existentes.contains(nome))
            continue;
        QFile f(dir.filePath(nome));
        // NewOnly creates the file or fails if it exists, in one operation, so two workstations
        // that saw the same free number cannot both get it.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return numero;
        // Taken meanwhile by another workstation: the next one.
        if (!f.exists())
            return 0;
    }
    return 0;
}

// Shared by the whole process and writable through the reference. envia sets or clears it, and
// empty means there is nothing to consult.
QString& NumeroReciboNotaFisc()
{
    static QString recibo;
    return recibo;
}

// Holds the key without its three leading characters, as envia stores it once the lot is accepted.
QString& ChaveNotaFisc()
{
    static QString chave;
    return chave;
}

} // namespace nfe_legacy::transmission

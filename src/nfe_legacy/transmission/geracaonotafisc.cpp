/*
 * Generates the NF-e XML of an issuer's notes that are still not transmitted and hands each one to
 * the transmission steps, or prints it as a preview. GeraTransmiteNFeOCX collects what the run
 * needs from the window, and the run object lists the candidate notes and takes them one by one.
 * For each it takes a database lock, reads the note again, fills the vectors, makes the key,
 * writes and adjusts the file and records the situation. The builders share data through m_dados
 * and through global emitter, recipient and message records, so their order matters. A refusal
 * travels as an exception that ends one note and lets the run go on to the next.
 */
#include "geracaonotafisc.h"

#include "ajustaxmlnotafisc.h"
#include "blocosnotafisc.h"
#include "icmsnotafisc.h"
#include "ocxnfe.h"
#include "registronfe.h"
#include "transmissaonotafisc.h"
#include "vetoresnotafisc.h"

#include "nfe_legacy/entry/frmnotafisc.h"
#include "nfe_legacy/entry/ladotransmissaonotafisc.h"

#include "nfe/entry/codigosnfe.h"
#include "nfe/transmission/execucaoitensnfe.h"
#include "nfe/transmission/secoesnfe.h"
#include "taxation/referencias.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/globais.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QProgressBar>
#include <QSaveFile>

#include <cmath>
#include <utility>

namespace nfe_legacy::transmission {
namespace {

using entry::FrmNotaFisc;
using platform::Icon;

const QString ATENCAO_GERACAO_NOTAFISC = QStringLiteral("Atenção");

// One set of replacements for the whole process. A function left empty in it makes the wrappers
// below call the real control or post-edit.
ControleGeracaoNotaFisc& controleInstaladoGeracaoNotaFisc()
{
    static ControleGeracaoNotaFisc c;
    return c;
}

QString gerarNFeGeracaoNotaFisc(OCXNFe& controle, DadosNFeControle& d)
{
    const auto& f = controleInstaladoGeracaoNotaFisc().gerarNFe;
    return f ? f(controle, d) : controle.GerarNFe(d);
}

QString ajustaXmlGeracaoNotaFisc(const QString& caminho, const QString& codigo, const QString& emitente,
                                  const DadosNFeControle& d)
{
    const auto& f = controleInstaladoGeracaoNotaFisc().ajustaXml;
    return f ? f(caminho, codigo, emitente, d) : AjustaXmlGeradoOCX(caminho, codigo, emitente, d);
}

// ok is set by whichever implementation runs, and the caller checks it together with the text.
QString imprimirDanfeGeracaoNotaFisc(OCXNFe& controle, const QString& xml, const QString& pdf, int modo, int copias,
                                     bool& ok)
{
    const auto& f = controleInstaladoGeracaoNotaFisc().imprimirDanfe;
    return f ? f(controle, xml, pdf, modo, copias, ok) : controle.ImprimirDanfe(xml, pdf, modo, copias, ok);
}

// A step of the note refused it: what the run does after the message.
enum class FimNotaFisc { ComLista, SemLista };

// Stops the note that is being generated, after its message.
struct ParadaNotaFisc {
    // ComLista still refreshes the list of transmitted notes after the stop; SemLista skips that
    // refresh.
    FimNotaFisc fim = FimNotaFisc::ComLista;
};

// The message of a step that stops the note, then the stop.
[[noreturn]] void paraNotaFisc(QWidget* pai, const QString& texto, Icon icone, FimNotaFisc fim = FimNotaFisc::ComLista)
{
    // The message must be shown here, because notaDaVez catches the stop without telling anything.
    platform::aviso(pai, texto, icone, ATENCAO_GERACAO_NOTAFISC);
    throw ParadaNotaFisc {fim};
}

// 7 becomes 07, while 100 stays 100: two is the least width, not a limit.
QString duasCasasGeracaoNotaFisc(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The answer of GerarChave, or the stop with its refusal.
QString chaveOuParaNotaFisc(QWidget* pai, const QString& resposta)
{
    // An answer is accepted when it does not begin with Erro and leaves exactly 44 digits.
    // Anything else stops the note with the answer itself as message, or with a fixed text when it
    // is empty.
    const QString chave = core::Digitos(resposta);
    if (resposta.startsWith(QLatin1String("Erro")) || chave.size() != 44)
        paraNotaFisc(pai, resposta.isEmpty() ? QStringLiteral("Erro: chave de acesso não gerada.") : resposta,
                     Icon::Critical);
    return chave;
}

// Writes columns of the note while it is still not transmitted.
void gravaNaNotaFisc(const NotaNFe& nota, const QStringList& colunas, QVariantList valores)
{
    // Two columns give "NFE_SITUACAO = ?, NFE_STATUS = ?", so valores must follow the order of
    // colunas. The three key values are appended after them to match the WHERE, whose status test
    // makes the update pass over a note that is no longer N.
    QStringList sets;
    for (const QString& c : colunas)
        sets << c + QStringLiteral(" = ?");
    valores << nota[QStringLiteral("NFE_EMITENTE")] << nota[QStringLiteral("NFE_SERIE")]
            << nota[QStringLiteral("NFE_NUMERO")];
    core::CONEXAO_GERAL().executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET %1 WHERE NFE_EMITENTE = ? AND "
                                                 "NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_STATUS = 'N'")
                                      .arg(sets.join(QStringLiteral(", "))),
                                  valores);
}

// The registry values the run reads, read once per run; the run's own
// writes keep them current.
class RegistroDaGeracaoNotaFisc {
public:
    QString valor(const char* nome)
    {
        // The first request reads the registry and later ones the map. A value written around this
        // class would not be seen by the run; the DANFE logo is written that way, and is not read
        // through here.
        const QString chave = QString::fromLatin1(nome);
        auto it = m_valores.constFind(chave);
        if (it == m_valores.constEnd())
            it = m_valores.insert(chave, LeRegistroNfe(nome));
        return *it;
    }
    // Rewritten only when the new value is not empty and differs.
    void alinha(const char* nome, const QString& novo)
    {
        // Notes of one run share the issuer, so after the first note these calls write nothing
        // unless the value changes, as the issue type may.
        if (novo.isEmpty() || novo == valor(nome))
            return;
        GravaRegistroNfe(nome, novo);
        m_valores.insert(QString::fromLatin1(nome), novo);
    }
private:
    QHash<QString, QString> m_valores;
};

// The name of a note's lock and the expressions that take and let go of it:
// one name per database and note, short enough for the server.
QString nomeTravaNotaFisc(const QString& emitente, const QString& serie, const QString& numero)
{
    // Series and number go through an integer, so 001 and 1 give the same name. The run and
    // TravaNotaFisc both build it here, and that is what makes them exclude each other.
    return emitente.trimmed() + u'/' + QString::number(serie.toLongLong()) + u'/' + QString::number(numero.toLongLong());
}
// The timeout of 0 makes GET_LOCK answer at once instead of waiting. The prefix of 7 characters
// and the MD5 of 32 make a name of 39, below MySQL's limit of 64. Lock names are shared by the
// whole server, hence the database name in the hash.
const char* const PEGA_TRAVA_NOTAFISC = "GET_LOCK(CONCAT('kv_nfl_', MD5(CONCAT(DATABASE(), '|', ?))), 0)";
const char* const SOLTA_TRAVA_NOTAFISC = "RELEASE_LOCK(CONCAT('kv_nfl_', MD5(CONCAT(DATABASE(), '|', ?))))";

// The lock of the note being generated. The previous note's lock is let go
// by the statement that takes the next one; the last one when the run ends.
class TravasGeracaoNotaFisc {
public:
    TravasGeracaoNotaFisc() = default;
    // A copy would release the same lock a second time, so copying is forbidden.
    TravasGeracaoNotaFisc(const TravasGeracaoNotaFisc&) = delete;
    TravasGeracaoNotaFisc& operator=(const TravasGeracaoNotaFisc&) = delete;
    ~TravasGeracaoNotaFisc() { solta(); }
    // False when another connection holds the note (its lock is not taken).
    bool pega(const QString& emitente, const QString& serie, const QString& numero)
    {
        // Both forms of the query put the new lock's answer in column 1: the first selects a plain
        // 0 where the second releases the old lock. If the query throws, m_presa keeps the old
        // name and a later call can still release it.
        const QString nome = nomeTravaNotaFisc(emitente, serie, numero);
        core::Conexao& cx = core::CONEXAO_GERAL();
        const core::Registros r =
            m_presa.isEmpty()
                ? cx.consulta(QStringLiteral("SELECT 0, %1").arg(QLatin1String(PEGA_TRAVA_NOTAFISC)), {nome})
                : cx.consulta(QStringLiteral("SELECT %1, %2")
                                  .arg(QLatin1String(SOLTA_TRAVA_NOTAFISC), QLatin1String(PEGA_TRAVA_NOTAFISC)),
                              {m_presa, nome});
        m_presa.clear();
        // GET_LOCK answers 1 when taken, 0 when another connection has it and NULL on an error;
        // the last two count as not obtained.
        const bool obtida = !r.eof() && !r.campo(1).isNull() && r.campo(1).toLongLong() == 1;
        if (obtida)
            m_presa = nome;
        return obtida;
    }
    void solta()
    {
        if (m_presa.isEmpty())
            return;
        // The name is emptied before the query, so roda can call this and the destructor then does
        // nothing. A core::Erro must not leave here, because the destructor calls it.
        const QString nome = std::exchange(m_presa, QString());
        try {
            core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT %1").arg(QLatin1String(SOLTA_TRAVA_NOTAFISC)), {nome});
        } catch (const core::Erro&) {
            // A lost connection let the lock go with it.
        }
    }
private:
    QString m_presa;   // the name of the lock held, empty when none
};

// What a run reads once of the registers: the emitter and recipient groups as
// their fills leave them (with the fill's answer and text), and the issuer's
// default CST.
class CadastrosDaGeracaoNotaFisc {
public:
    bool emitente(const QString& codigo)
    {
        // The fill leaves its result in global records that the vector builders read later. A
        // remembered emitter therefore has to put both the group and the message back, not just
        // return the answer. Refusals are remembered too, so the next note gets the same message
        // without another read.
        auto it = m_emitentes.constFind(codigo);
        if (it == m_emitentes.constEnd()) {
            const bool ok = PREENCHE_DADOS_EMITENTE(codigo);
            it = m_emitentes.insert(codigo, {ok, MENSAGEM_ERRO_NFE(), DADOS_EMITENTE_NFE()});
        }
        MENSAGEM_ERRO_NFE() = it->mensagem;
        DADOS_EMITENTE_NFE() = it->grupo;
        return it->ok;
    }
    bool destinatario(const QString& codigo)
    {
        // Works like emitente, for the recipient's record; between two notes another recipient may
        // have replaced the global group.
        auto it = m_destinatarios.constFind(codigo);
        if (it == m_destinatarios.constEnd()) {
            const bool ok = PREENCHE_DADOS_DESTINATARIO(codigo);
            it = m_destinatarios.insert(codigo, {ok, MENSAGEM_ERRO_NFE(), DADOS_DESTINATARIO_NFE()});
        }
        MENSAGEM_ERRO_NFE() = it->mensagem;
        DADOS_DESTINATARIO_NFE() = it->grupo;
        return it->ok;
    }
    // Of the emitter group filled last.
    QString cstPadrao()
    {
        // Must be called after emitente, because the key is taken from the global group. CNPJ and
        // IE together identify the entry.
        const auto& e = DADOS_EMITENTE_NFE();
        const QString chave = e.EMIT_CNPJ + u'|' + e.EMIT_IE;
        auto it = m_csts.constFind(chave);
        if (it == m_csts.constEnd())
            it = m_csts.insert(chave, CstPadraoDoEmitenteNotaFisc());
        return *it;
    }
private:
    template<class Grupo>
    struct Preenchido {
        bool ok = false;
        QString mensagem;
        Grupo grupo;
    };
    QHash<QString, Preenchido<nfe::transmission::DadosEmitenteNfe>> m_emitentes;
    QHash<QString, Preenchido<nfe::transmission::DadosDestinatarioNfe>> m_destinatarios;
    QHash<QString, QString> m_csts;
};

// The progress frame of the transmission tab.
struct AguardeNotaFisc {
    // Both pointers may be null when the window has no such widget; each method then leaves that
    // part out.
    QGroupBox* quadro = nullptr;
    QProgressBar* barra = nullptr;
    void legenda(const QString& texto)
    {
        if (quadro) {
            quadro->setTitle(texto);
            quadro->setVisible(true);
        }
    }
    void barraDe(int maximo, int valor = 0)
    {
        if (!barra)
            return;
        barra->setMaximum(maximo);
        barra->setValue(valor);
        barra->setVisible(true);
    }
    void soma(int passo)
    {
        // Stops at the maximum, since the rounded steps of the items can add up to more than
        // planned.
        if (barra)
            barra->setValue(std::min(barra->maximum(), barra->value() + passo));
    }
    void cheia()
    {
        if (barra)
            barra->setValue(barra->maximum());
    }
    void esconde()
    {
        if (quadro)
            quadro->setVisible(false);
        if (barra) {
            barra->setValue(0);
            barra->setMaximum(100);
        }
    }
};

// The candidates' condition (the issuer's notes not transmitted, the marked ones alone).
QString condicaoCandidatasNotaFisc(bool somenteSelecionadas)
{
    // The count and the list are both built from this text, so they choose by the same rule. Its
    // one placeholder is the issuer.
    return QStringLiteral(" WHERE NFE_STATUS = 'N' AND NFE_EMITENTE = ?")
        + (somenteSelecionadas ? QStringLiteral(" AND NFE_SELECAO = 'X'") : QString());
}

// The preview document of a generated note: its NFe element inside an
// nfeProc with a made-up authorisation. Empty when the file holds no whole NFe.
QByteArray documentoVisualizacaoNotaFisc(const QString& arquivo, const QString& chave44)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray xml = f.readAll();
    const QByteArray fimNFe = QByteArrayLiteral("</NFe>");
    // Both searches respect case and the whole tag: the closing infNFe tag does not match the NFe
    // one, nor does nfeProc match the opening.
    const qsizetype fim = xml.indexOf(fimNFe);
    qsizetype inicio = xml.indexOf("<NFe");
    if (fim < 0 || inicio < 0 || inicio > fim)
        return {};
    // The cut runs from the opening tag to the end of the closing one, whose own length is added
    // because indexOf gives its start. An XML declaration before the element is left out, as the
    // new document brings its own.
    const QByteArray nfe = xml.mid(inicio, fim + fimNFe.size() - inicio);
    const QByteArray ns = QByteArrayLiteral("http://www.portalfiscal.inf.br/nfe");
    QByteArray doc = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"") + ns
        + QByteArrayLiteral("\" versao=\"4.00\">") + nfe + QByteArrayLiteral("<protNFe xmlns=\"") + ns
        + QByteArrayLiteral("\" versao=\"4.00\"><infProt xmlns=\"") + ns
        + QByteArrayLiteral("\"><tpAmb>1</tpAmb><verAplic>SP_NFE_PL_008f</verAplic><chNFe>") + chave44.toLatin1()
        + QByteArrayLiteral("</chNFe><dhRecbto>")
        + platform::agora().date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
        + QByteArrayLiteral("T23:59:59</dhRecbto><nProt>999999999999999</nProt>"
                            "<digVal>U0VNIFZBTE9SIEZJU0NBTCBWSVNVQUw=</digVal><cStat>100</cStat>"
                            "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>");
    return doc;
}

// One run over the chosen notes.
class ExecucaoGeracaoNotaFisc {
public:
    ExecucaoGeracaoNotaFisc(const TelaGeracaoNotaFisc& tela, bool somenteSelecionadas, bool visualizacao)
        : m_tela(tela)
        , m_pai(tela.pai)
        , m_somenteSelecionadas(somenteSelecionadas)
        , m_visualizacao(visualizacao)
        , m_aguarde {tela.aguarde, tela.barra}
        , m_emitente(tela.emitente)
    {
    }

    void roda();

private:
    void notaDaVez(const QString& serie, const QString& numero);
    void geraNota(NotaNFe nota, const AnexosNotaFisc& anexos);
    void visualiza(const QString& arquivo, const QString& chave);
    void fimDaNota()
    {
        // Refreshes the caller's list when it gave a function for that.
        if (m_tela.fimDaNota)
            m_tela.fimDaNota();
    }
    // Lets the caption and the bar repaint during the run. roda has disabled the window by then,
    // so its controls take no clicks or keys from the operator meanwhile.
    static void deixaPassarEventos() { QCoreApplication::processEvents(); }
    void descartaGerado()
    {
        // Does nothing when no file is pending, so every failure path may call it.
        if (!m_gerado.isEmpty())
            QFile::remove(m_gerado);
        m_gerado.clear();
    }

    // Held by reference, so the caller's record must live as long as the run.
    const TelaGeracaoNotaFisc& m_tela;
    QWidget* m_pai;
    const bool m_somenteSelecionadas;
    const bool m_visualizacao;
    AguardeNotaFisc m_aguarde;
    QString m_emitente;
    int m_i = 0;
    int m_n = 0;
    OCXNFe m_controle;   // the key, the DANFE
    OCXNFe m_OCXNFe1;    // the properties and the generation
    nfe::transmission::ExecucaoItensNFe m_tabelas;
    RegistroDaGeracaoNotaFisc m_registro;
    CadastrosDaGeracaoNotaFisc m_cadastros;
    TravasGeracaoNotaFisc m_travas;
    // One record serves all notes of the run, so values of the previous note are still in it when
    // the next one starts.
    DadosNFeControle m_dados;
    // The XML generated for the note until its situation is written: a note
    // that stops after its generation leaves no file behind.
    QString m_gerado;
};

// Copies the keys of the candidates into a list before the first note, so the status changes made
// along the way do not disturb the walk. The closing part runs after the last note even if every
// note was refused, because notaDaVez turns the errors into messages.
void ExecucaoGeracaoNotaFisc::roda()
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    QList<QPair<QString, QString>> notas;
    try {
        const QString condicao = condicaoCandidatasNotaFisc(m_somenteSelecionadas);
        if (!m_emitente.isEmpty()) {
            m_n = int(cx.consulta(QStringLiteral("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA") + condicao, {m_emitente})
                          .campo(0)
                          .toLongLong());
        }
        // An empty issuer leaves the count at 0 and ends here as well.
        if (m_n == 0) {
            platform::aviso(m_pai, QStringLiteral("NENHUMA NOTA FISCAL SELECIONADA"), Icon::Information,
                            QStringLiteral("ATENÇÃO"));
            return;
        }
        for (core::Registros r = cx.consulta(
                 QStringLiteral("SELECT NFE_SERIE, NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA") + condicao, {m_emitente});
             !r.eof(); r.proximo())
            notas.append({r.texto(0), r.texto(1)});
    } catch (const core::Erro& e) {
        platform::aviso(m_pai, e.texto(), Icon::Critical, ATENCAO_GERACAO_NOTAFISC);
        return;
    }

    // Disabled after the early returns, so each path that disables the window also reaches the
    // line that enables it again.
    if (m_pai)
        m_pai->setEnabled(false);
    // visualiza replaces this setting for every preview, so the operator's own logo is read before
    // the first note and put back at the end.
    const QString logoAnterior = m_visualizacao ? LeRegistroNfe(registronfe::DanfeLogo) : QString();
    for (const auto& [serie, numero] : std::as_const(notas))
        notaDaVez(serie, numero);
    // Lets go of the last note's lock before the window is refreshed, without waiting for the
    // destructor.
    m_travas.solta();

    // The end of the run, whatever the notes gave.
    if (m_visualizacao)
        GravaRegistroNfe(registronfe::DanfeLogo, logoAnterior);
    if (m_pai)
        m_pai->setEnabled(true);
    m_aguarde.esconde();
    m_dados.totaisIcms = TotaisIcmsNotaFisc {};
    // The marks of the issuer are cleared for refused and skipped notes too. The lists are
    // refreshed afterwards, so that they show the cleared marks.
    try {
        LimpaSelecaoNotas(m_emitente);
        if (m_tela.fimDoRun)
            m_tela.fimDoRun();
    } catch (const core::Erro& e) {
        platform::aviso(m_pai, e.texto(), Icon::Critical, ATENCAO_GERACAO_NOTAFISC);
    }
}

// Handles one note so that its failure does not stop the run: errors become messages with the
// note's code and the generated file is removed. The lock stays held on return and is released by
// the next pega or by solta.
void ExecucaoGeracaoNotaFisc::notaDaVez(const QString& serie, const QString& numero)
{
    const QString codigo = nfe::transmission::CodigoNotaNFe(serie, numero);
    try {
        if (!m_travas.pega(m_emitente, serie, numero)) {
            platform::aviso(m_pai,
                            QStringLiteral("A NOTA %1 ESTÁ SENDO TRANSMITIDA EM OUTRA ESTAÇÃO E FICA PARA A PRÓXIMA "
                                           "TRANSMISSÃO.")
                                .arg(codigo),
                            Icon::Information, ATENCAO_GERACAO_NOTAFISC);
            return;
        }
        // Read again under the lock: another workstation may have taken it meanwhile.
        std::optional<NotaComAnexosNotaFisc> lida = LeNotaComAnexosNotaFisc(m_emitente, serie, numero);
        // A note that has vanished or is no longer N is passed over without a message.
        if (!lida || lida->nota[QStringLiteral("NFE_STATUS")] != QLatin1String("N"))
            return;
        // ParadaNotaFisc does not derive from std::exception, so the outer handlers would not
        // catch it. With ComLista the flow goes on to fimDaNota as if the note had ended normally.
        try {
            geraNota(std::move(lida->nota), lida->anexos);
        } catch (const ParadaNotaFisc& p) {
            descartaGerado();
            if (p.fim == FimNotaFisc::SemLista)
                return;
        }
        fimDaNota();
    } catch (const core::Erro& e) {
        descartaGerado();
        platform::aviso(m_pai, QStringLiteral("A NOTA %1 NÃO FOI GERADA: %2").arg(codigo, e.texto()), Icon::Critical,
                        ATENCAO_GERACAO_NOTAFISC);
    } catch (const std::exception& e) {
        descartaGerado();
        platform::aviso(m_pai, QStringLiteral("A NOTA %1 NÃO FOI GERADA: %2").arg(codigo, QString::fromUtf8(e.what())),
                        Icon::Critical, ATENCAO_GERACAO_NOTAFISC);
    }
}

// Runs the numbered steps for one note. It ends normally after the transmission steps, and by
// ParadaNotaFisc at a refusal or at the end of a preview.
void ExecucaoGeracaoNotaFisc::geraNota(NotaNFe nota, const AnexosNotaFisc& anexos)
{
    const QString codigo = nota.codigo();
    // Reads through a reference, so a value set later with define, such as the numeric code, is
    // seen by the following calls.
    const auto col = [&nota](const char* nome) { return nota[QString::fromLatin1(nome)]; };

    // 1. The caption and the bar.
    ++m_i;
    m_aguarde.legenda(QString(17, u' ') + QStringLiteral("GERANDO NOTA ") + duasCasasGeracaoNotaFisc(m_i)
                      + QStringLiteral(" DE ") + duasCasasGeracaoNotaFisc(m_n) + QString(21, u' '));
    // The seven fixed steps of 10 add 70 of the 200, and the items share roughly 100 more through
    // passo.
    m_aguarde.barraDe(200);
    deixaPassarEventos();

    // 2, 3. The emission date and the departure (a zero date counts as none).
    const std::optional<QDate> lida = core::LeData(col("NFE_DTEMISS").left(10));
    // Without a readable emission date the comparison with the departure is skipped.
    const QDate emissao = lida && lida->isValid() ? *lida : QDate();
    const SaidaNotaFisc saida = SaidaDaNotaFisc(nota);
    // The same day passes: emission on the 10th with departure on the 10th goes on, with departure
    // on the 9th it stops.
    if (saida.temData && emissao.isValid() && emissao > saida.data)
        paraNotaFisc(m_pai, QStringLiteral("Data de Saida menor que a Data de Emissão da nota, verifique."),
                     Icon::Critical);
    const QString tipoEmissao = col("NFE_FORMAEMISS").left(1);

    // 5. The emitter, and the registry aligned with it.
    if (!m_cadastros.emitente(col("NFE_EMITENTE")))
        paraNotaFisc(m_pai, MENSAGEM_ERRO_NFE(), Icon::Critical);
    // Read from the global group, which the call to emitente above has just filled.
    const QString uf = DADOS_EMITENTE_NFE().EMIT_UF;
    // Aligned before the control's properties are read from the same cache, so that the UF and its
    // code are those of this note's emitter.
    m_registro.alinha(registronfe::UnidadeFederada, uf);
    m_registro.alinha(registronfe::UnidadeFederadaCodigo, nfe::entry::CodigoUF(uf));
    m_registro.alinha(registronfe::TipoEmissao, tipoEmissao);

    // 6. The control's properties.
    m_OCXNFe1.UnidadeFederada = m_registro.valor(registronfe::UnidadeFederada);
    m_OCXNFe1.UnidadeFederadaCodigo = m_registro.valor(registronfe::UnidadeFederadaCodigo);
    m_OCXNFe1.Ambiente = m_registro.valor(registronfe::Ambiente);
    m_OCXNFe1.VerProc = VersaoProcessoNfe(m_registro.valor(registronfe::VerProc));
    m_OCXNFe1.CNPJ = m_registro.valor(registronfe::Cnpj);
    m_OCXNFe1.TipoDanfe = m_registro.valor(registronfe::TipoDanfe);

    // 7. The numeric code (never the note's number) and the first key.
    const auto chaveDaNota = [&] {
        // Made from the note's own columns, because the identification vector is not filled yet;
        // the final key is made from that vector.
        return chaveOuParaNotaFisc(
            m_pai, m_controle.GerarChave(m_OCXNFe1.UnidadeFederadaCodigo, emissao.toString(QStringLiteral("yyyy-MM-dd")),
                                          core::Digitos(DADOS_EMITENTE_NFE().EMIT_CNPJ), QStringLiteral("55"),
                                          col("NFE_SERIE"), col("NFE_NUMERO"), tipoEmissao, col("NFE_CODNUMERICO")));
    };
    // With no numeric code the code is drawn and stored, and the key is left for the final step.
    // With a code but no key, a first key is stored now and replaced by the final one later.
    if (col("NFE_CODNUMERICO").isEmpty()) {
        QString novo;
        // Compared as numbers, so for note 45 a drawn 045 is refused and another one drawn.
        do
            novo = core::DigitosAleatorios(3);
        while (novo.toLongLong() == col("NFE_NUMERO").toLongLong());
        gravaNaNotaFisc(nota, {QStringLiteral("NFE_CODNUMERICO")}, {novo});
        // The update changed the table alone; the copy in memory needs the code too, as
        // MontaVETOR_IDE reads from it.
        nota.define(QStringLiteral("NFE_CODNUMERICO"), novo);
    } else if (col("NFE_CHAVEACESSO").isEmpty()) {
        gravaNaNotaFisc(nota, {QStringLiteral("NFE_CHAVEACESSO")}, {QStringLiteral("NFe") + chaveDaNota()});
    }

    // 8. Identification, emitter, recipient.
    DadosNFeControle& d = m_dados;
    MontaVETOR_IDE(d, nota, anexos, m_registro.valor(registronfe::VerProc));
    m_aguarde.soma(10);
    MontaVETOR_EMIT(d);
    m_aguarde.soma(10);
    // The recipient's group must be filled before MontaVETOR_DEST, and a refusal leaves its text
    // in the global message.
    if (!m_cadastros.destinatario(col("NFE_DESTINATARIO")))
        paraNotaFisc(m_pai, MENSAGEM_ERRO_NFE(), Icon::Critical);
    MontaVETOR_DEST(d, nota, anexos);
    m_aguarde.soma(10);

    // 9. The items: their count and NCMs.
    const ItensComNcmNotaFisc lidos = LeItensComNcmNotaFisc(codigo, m_emitente);
    const QList<ItemNFe>& itens = lidos.itens;
    // Must come before the step of the bar is worked out, which divides by the number of items.
    if (itens.isEmpty())
        paraNotaFisc(m_pai, QStringLiteral("A NOTA %1 NÃO TEM ITENS, VERIFIQUE.").arg(codigo), Icon::Critical);
    // Limited before the narrowing to 16 bits: with 40000 items the index 39999 would turn into
    // -25537 and pass the test of the maximum below.
    m_OCXNFe1.IndiceUltimoItem = qint16(std::min<qsizetype>(itens.size() - 1, 32767));
    if (m_OCXNFe1.IndiceUltimoItem > DadosNFeControle::ItensMaximos - 1)
        paraNotaFisc(m_pai,
                     QStringLiteral("Mais itens que o permitido foram detectados, favor desmembrar a nota: ") + codigo,
                     Icon::Critical, FimNotaFisc::SemLista);
    // The second query runs when the item reading counted NCMs missing from the table. An empty
    // list from the check lets the note go on.
    if (lidos.semNcm > 0) {
        // Only the items whose NCM the table lacks go through the check.
        core::Registros semNcm = core::CONEXAO_GERAL().consulta(
            QStringLiteral("SELECT I.ITEMNFE_NCM, I.ITEMNFE_PRODCOD FROM ITEM_NFE I WHERE I.ITEMNFE_COD = ? AND "
                           "I.ITEMNFE_EMI = ? AND NOT EXISTS (SELECT 1 FROM NCM N WHERE N.NCM = I.ITEMNFE_NCM) "
                           "ORDER BY CAST(I.ITEMNFE_ITEM AS UNSIGNED)"),
            {codigo, m_emitente});
        const QString lista =
            taxation::VerificaNcmProdutos(semNcm, QStringLiteral("ITEMNFE_NCM"), QStringLiteral("ITEMNFE_PRODCOD"));
        if (!lista.isEmpty())
            paraNotaFisc(m_pai,
                         QStringLiteral("PRODUTOS COM NCM INEXISTENTE LOCALIZADOS, FAVOR VERIFICAR:\r\n\r\n") + lista,
                         Icon::Information, FimNotaFisc::SemLista);
    }

    // 10, 11. The item array, item by item.
    const int quantos = int(itens.size());
    // The array gets its columns for all items before the loop writes into them.
    DimensionaVETOR_DET(d, quantos);
    const NotaDosItensNotaFisc dosItens = NotaDosItensDe(nota, anexos);
    const QString cstPadrao = m_cadastros.cstPadrao();
    // With 8 items 12.5 rounds to 13, and the loop adds 104; soma keeps the bar within its
    // maximum.
    const int passo = int(std::lround(100.0 / quantos));
    for (int i = 0; i < quantos; ++i) {
        const ItemNFe& item = itens[i];
        PreencheItemNotaFisc(d, i, item, dosItens);
        // No value means that the item's CST could not be resolved, and the whole note stops, not
        // just the item.
        const std::optional<EntradasIcmsNotaFisc> e = EntradasIcmsDoItem(item, cstPadrao);
        if (!e)
            paraNotaFisc(m_pai, QStringLiteral("Problema com o CST"), Icon::Critical);
        // This call and the one for the destination UF number the item from 1, while det and the
        // other item calls count from 0. Keep the two apart when changing the loop.
        MontaIcmsItemOCX(d, e->codigo, e->modBC, e->modBCST, e->motivo, i + 1, item, e->origem);
        // Emptied just before the destination UF step, so that what these cells held earlier does
        // not stay in the item.
        for (int celula = 87; celula <= 90; ++celula)
            d.det(celula, i).clear();
        MontaIcmsUfDestItemOCX(d, i + 1, m_tabelas.aliquotas());
        PreencheCombustivelItemNotaFisc(d, i, item);
        MarcaCestItemNotaFisc(d, i, m_tabelas.cest());
        m_aguarde.soma(passo);
        deixaPassarEventos();
    }

    // 12, 13. Charges, totals, transport, additional information, duplicates.
    RateiaEncargosNotaFisc(d, itens, nota, dosItens.casas);
    // Comes after the charges have been shared among the items.
    MontaVETOR_TOTAL(d, nota);
    m_aguarde.soma(10);
    // MontaVETOR_TRANSP receives only d, so the note's transport data has to be prepared by this
    // call first.
    PREENCHE_DADOS_TRANSPORTE(nota);
    MontaVETOR_TRANSP(d);
    m_aguarde.soma(10);
    MontaVETOR_INFADIC(d, nota, anexos);
    m_aguarde.soma(10);
    if (!MontaVETOR_COBR(d, nota, anexos))
        paraNotaFisc(m_pai, MENSAGEM_ERRO_NFE(), Icon::Critical);
    m_aguarde.soma(10);
    MontaVETOR_EXTRA(d);

    // 14. The final key and the file.
    const QString chave44 = chaveOuParaNotaFisc(
        m_pai, m_controle.GerarChave(m_OCXNFe1.UnidadeFederadaCodigo, d.VETOR_IDE[7], m_OCXNFe1.CNPJ,
                                      d.VETOR_IDE[4], d.VETOR_IDE[5], d.VETOR_IDE[6], d.VETOR_IDE[11],
                                      QString::number(d.VETOR_IDE[1].toLongLong()).left(3)));
    // The prefixed form goes into the table, the control and the file name; the preview uses the
    // bare 44 digits.
    const QString chave = QStringLiteral("NFe") + chave44;
    gravaNaNotaFisc(nota, {QStringLiteral("NFE_CHAVEACESSO")}, {chave});
    m_OCXNFe1.ChaveNFe = chave;
    const QString pasta = m_registro.valor(registronfe::PathPrincipal);
    // The control and the post-edit are given the Windows path; the run's own file work uses its local form.
    const QString arquivoWindows = pasta + QStringLiteral("\\nfe\\arquivos\\") + chave + QStringLiteral(".xml");
    const QString arquivo = platform::caminho(arquivoWindows);
    m_OCXNFe1.ArquivoXml = arquivoWindows;
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // An older file with the same key is deleted first, so the existence test after the generation
    // proves that this run wrote it.
    QFile::remove(arquivo);

    // 15. The XML, its post-edit, the situation.
    m_gerado = arquivo;
    // m_gerado is set before this call, so a file left half done by a failure is removed as well.
    const QString resposta = gerarNFeGeracaoNotaFisc(m_OCXNFe1, d);
    // An answer without Erro is not enough: the file must also be there.
    if (resposta.startsWith(QLatin1String("Erro")) || !QFileInfo::exists(arquivo)) {
        paraNotaFisc(m_pai,
                     resposta.startsWith(QLatin1String("Erro"))
                         ? resposta
                         : QStringLiteral("O XML da nota %1 não foi gerado.").arg(codigo),
                     Icon::Critical);
    }
    // The path is left in the shared variable in its Windows form, the same form the post-edit
    // receives.
    ArquivoNotaFisc() = arquivoWindows;
    m_aguarde.legenda(QString(15, u' ') + QStringLiteral("VERIFICANDO NOTA ") + duasCasasGeracaoNotaFisc(m_i)
                      + QStringLiteral(" DE ") + duasCasasGeracaoNotaFisc(m_n) + QString(19, u' '));
    m_aguarde.barraDe(100);
    deixaPassarEventos();
    const QString ajuste = ajustaXmlGeracaoNotaFisc(arquivoWindows, codigo, col("NFE_EMITENTE"), d);
    // The post-edit answers with an empty text when it succeeded; any other text is the message
    // that stops the note.
    if (!ajuste.isEmpty())
        paraNotaFisc(m_pai, ajuste, Icon::Critical);
    gravaNaNotaFisc(nota, {QStringLiteral("NFE_SITUACAO"), QStringLiteral("NFE_STATUS")},
                    {QStringLiteral("À ASSINAR"), QStringLiteral("N")});
    // From here on the file is kept: a later failure no longer deletes it, because the table
    // already records the note as waiting for its signature.
    m_gerado.clear();
    m_aguarde.cheia();
    if (m_visualizacao) {
        visualiza(arquivo, chave44);
        // Ends the preview before signing and sending. Thrown without paraNotaFisc because there
        // is nothing to tell.
        throw ParadaNotaFisc {FimNotaFisc::SemLista};
    }

    // 16. Signing, validation, lot, sending and consultation.
    ExecutaEtapasTransmissaoNotaFisc({.pai = m_pai, .nota = &nota, .dados = &d, .i = m_i, .n = m_n, .chave = chave,
                                      .pasta = pasta, .ufEmitente = uf, .aguarde = m_aguarde.quadro,
                                      .barra = m_aguarde.barra});
}

void ExecucaoGeracaoNotaFisc::visualiza(const QString& arquivo, const QString& chave44)
{
    // Changes the stored logo for the print; roda restores the previous one after the last note.
    GravaRegistroNfe(registronfe::DanfeLogo,
                     QDir::toNativeSeparators(QDir(platform::pastaPrograma()).filePath(QStringLiteral("LOGO_SEM_VALOR_FISCAL.JPG"))));
    if (!QFileInfo::exists(arquivo))
        return;
    const QByteArray documento = documentoVisualizacaoNotaFisc(arquivo, chave44);
    if (documento.isEmpty())
        paraNotaFisc(m_pai, QStringLiteral("O XML gerado da nota não está completo: %1").arg(arquivo), Icon::Critical,
                     FimNotaFisc::SemLista);
    const QString pasta = m_registro.valor(registronfe::PathPrincipal);
    const QString caminhoWindows =
        pasta + QStringLiteral("\\nfe\\arquivos\\procNFe\\") + chave44 + QStringLiteral("-procNFe-visualizacao.xml");
    const QString caminho = platform::caminho(caminhoWindows);
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write does
    // not leave a partial document under this name.
    QSaveFile saida(caminho);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(documento) != documento.size() || !saida.commit())
        paraNotaFisc(m_pai, QStringLiteral("Não foi possível gravar o arquivo %1.").arg(caminho), Icon::Critical,
                     FimNotaFisc::SemLista);
    bool ok = false;
    const QString resposta = imprimirDanfeGeracaoNotaFisc(m_controle, caminhoWindows, QString(), 3, 0, ok);
    // Removed before the answer is tested, because the test may throw and the made-up document
    // must not stay in the folder.
    QFile::remove(caminho);
    if (!ok || resposta.startsWith(QLatin1String("Erro")))
        paraNotaFisc(m_pai, resposta.isEmpty() ? QStringLiteral("Erro: DANFE não impresso.") : resposta,
                     Icon::Critical, FimNotaFisc::SemLista);
}

} // namespace

void InstalaControleGeracaoNotaFisc(ControleGeracaoNotaFisc controle)
{
    // Replaces the whole set, so a function not given this time falls back to the real one even if
    // it was installed before.
    controleInstaladoGeracaoNotaFisc() = std::move(controle);
}

void GeraNotasNotaFisc(const TelaGeracaoNotaFisc& tela, bool somenteSelecionadas, bool visualizacao)
{
    // The run object is a temporary that lives until roda returns; its destructor then finds no
    // lock left, or releases the one still held.
    ExecucaoGeracaoNotaFisc(tela, somenteSelecionadas, visualizacao).roda();
}

void GeraTransmiteNFeOCX(FrmNotaFisc& form, bool somenteSelecionadas, bool visualizacao)
{
    // Comes first, so that the run's registry reads find what the window has just written.
    form.GravaRegistroNFe();
    TelaGeracaoNotaFisc tela;
    tela.pai = &form;
    tela.emitente = form.codigoEmitente();
    // findChild gives null when the window has no widget of that name, which the progress methods
    // accept.
    tela.aguarde = form.findChild<QGroupBox*>(QStringLiteral("FRAMEAGUARDE"));
    tela.barra = form.findChild<QProgressBar*>(QStringLiteral("pb1"));
    entry::LadoTransmissaoNotaFisc& lado = entry::ladoTransmissaoNotaFisc();
    // The functions hold references to locals and to the form, which works because tela is used
    // within this call alone.
    tela.fimDaNota = [&] { lado.ListaNotasTransmitidas(form, form.cnpjEmitente()); };
    tela.fimDoRun = [&] {
        lado.ListaNotasEmDigitacao(form, form.cnpjEmitente());
        lado.ListaNotasNaoTransmitidas(form, form.cnpjEmitente());
    };
    GeraNotasNotaFisc(tela, somenteSelecionadas, visualizacao);
}

// Takes the lock of one note for as long as the object lives, under the same name the run uses, so
// a run on another connection skips the note. It does not wait: the caller must check whether the
// lock was obtained. The connection is kept by reference and must outlive the object.
TravaNotaFisc::TravaNotaFisc(core::Conexao& cx, const QString& emitente, const QString& serie, const QString& numero)
    : m_cx(cx)
    , m_nome(nomeTravaNotaFisc(emitente, serie, numero))
{
    const core::Registros r =
        m_cx.consulta(QStringLiteral("SELECT %1").arg(QLatin1String(PEGA_TRAVA_NOTAFISC)), {m_nome});
    m_obtida = !r.eof() && !r.campo(0).isNull() && r.campo(0).toLongLong() == 1;
}

TravaNotaFisc::~TravaNotaFisc()
{
    // Without the lock there is nothing to release; otherwise the release goes through the
    // connection that took it, as MySQL ties a named lock to its session.
    if (!m_obtida)
        return;
    try {
        m_cx.consulta(QStringLiteral("SELECT %1").arg(QLatin1String(SOLTA_TRAVA_NOTAFISC)), {m_nome});
    } catch (const core::Erro&) {
        // A lost connection let the lock go with it.
    }
}

// Touches the marks of this issuer alone; those of other issuers stay.
void LimpaSelecaoNotas(const QString& emitente)
{
    core::CONEXAO_GERAL().executa(
        QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_SELECAO = '' WHERE NFE_SELECAO = 'X' AND NFE_EMITENTE = ?"),
        {emitente});
}

// Returns a reference, so callers both read and set it. It is empty until the first file of the
// process has been generated, and a later note overwrites it.
QString& ArquivoNotaFisc()
{
    static QString arquivo;
    return arquivo;
}

} // namespace nfe_legacy::transmission

/*
 * Runs the print of the transmitted list: for each marked authorised row it looks up the note's
 * key and emission date, obtains the path of the authorised XML, prints it, files the PDF and
 * writes the printed mark to the note table and then to the grid. The calls to the NF-e control
 * pass through one process-wide set of replaceable functions. The last row handled is kept, and
 * after the loop it may lead to the duplicatas, whose page is laid out by a function that touches
 * neither printer nor database. A core::Erro raised in the loop or in the duplicatas ends the run
 * with its message.
 */
#include "impressaonotafisc.h"

#include "acoesnotafisc.h"
#include "exportanotafisc.h"
#include "listasnotafisc.h"
#include "ocxnfe.h"
#include "registronfe.h"

#include "nfe_legacy/entry/frmnotafisc.h"

#include "core/arquivos.h"
#include "core/configini.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/extenso.h"
#include "core/globais_arquivos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "widgets/grade.h"
#include "widgets/impressaotexto.h"
#include "widgets/impressoras.h"
#include "widgets/modgrade.h"

#include <QPushButton>

#include <algorithm>
#include <memory>
#include <optional>

namespace nfe_legacy::transmission {
namespace {

using platform::Button;
using platform::Icon;

const QString ATENCAO_IMPRESSAO_NOTAFISC = QStringLiteral("Atenção");

// The one set shared by the wrappers below, built empty on first use. It is returned by reference
// so that an installation replaces it in place.
ControleAcoesNotaFisc& controleAcoesNotaFisc()
{
    static ControleAcoesNotaFisc c;
    return c;
}

bool perguntaImpressaoNotaFisc(QWidget* pai, const QString& texto)
{
    return platform::perguntaSimNao(pai, texto, ATENCAO_IMPRESSAO_NOTAFISC);
}

// Tells a filled document from one holding only mask punctuation: "../-" has no digit and counts
// as blank.
bool temDigitoNotaFisc(const QString& t)
{
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

QString brancosNotaFisc(int n) { return QString(n, u' '); }

// The note handled last: its duplicatas may follow.
struct NotaTratadaNotaFisc {
    QString serie, numero, emitente;
};

// One page per duplicata answered Yes, each its own job.
void imprimeDuplicatasNotaFisc(QWidget* pai, const NotaTratadaNotaFisc& nota)
{
    // Rebuilds the twelve-character code kept in DUP_NFE: series 1 and number 123 give
    // "001000000123", which the query splits again with LEFT 3 and RIGHT 9.
    const QString codigo = QStringLiteral("%1%2").arg(nota.serie.toLongLong(), 3, 10, QChar(u'0'))
                               .arg(nota.numero.toLongLong(), 9, 10, QChar(u'0'));
    // The columns are read by position below, so their order must not change. CLIENTES is an inner
    // join: a note whose recipient has no row there brings no duplicata.
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT DUP_NFE, DUP_NUMERO, DUP_VENC, DUP_VALOR, CLIRAZ, CLIEND, CLICID, CLICEP, CLIUF, "
                       "CLICNPJ, CLICPF, CLIIE FROM DUPLICATA_NFE, NOTA_FISCAL_ELETRONICA, CLIENTES "
                       "WHERE DUP_NFE = ? AND DUP_EMITENTE = ? AND NFE_SERIE = ABS(LEFT(DUP_NFE, 3)) AND "
                       "NFE_NUMERO = ABS(RIGHT(DUP_NFE, 9)) AND NFE_EMITENTE = DUP_EMITENTE AND "
                       "CLICOD = NFE_DESTINATARIO"),
        {codigo, nota.emitente});
    // The empty result is tested first, so a note without duplicatas asks nothing.
    if (r.eof() || !perguntaImpressaoNotaFisc(pai, QStringLiteral("Deseja imprimir as duplicatas dessa nota ?")))
        return;
    platform::aviso(pai, QStringLiteral("Escolha a impressora"), Icon::Critical, ATENCAO_IMPRESSAO_NOTAFISC);
    {
        // The choice comes back through core::IMPRESSORA_ESCOLHIDA, not through the dialog's
        // result; the block destroys the dialog before that is read.
        core::FrmEscolheImpressora escolha(pai);
        platform::interaction().runModal(&escolha);
    }
    if (!core::IMPRESSORA_ESCOLHIDA().isEmpty()) {
        core::SelecionaImpressora(core::IMPRESSORA_ESCOLHIDA());
    } else {
        // An empty choice does not cancel: the loop below still prints to core::impressoraAtual().
        platform::aviso(pai,
                        QStringLiteral("Impressora não escolhida. A impressão irá para a impressora padrão "
                                       "configurada no Windows."),
                        Icon::Critical, ATENCAO_IMPRESSAO_NOTAFISC);
    }
    for (const QVector<QVariant>& linha : r.linhas()) {
        const auto texto = [&](int i) { return core::NuloParaVazio(linha[i]); };
        // A No skips this duplicata alone; the next ones are still asked.
        if (!perguntaImpressaoNotaFisc(pai, QStringLiteral("Deseja imprimir a duplicata '") + texto(1)
                                                 + QStringLiteral("' ?")))
            continue;
        DadosDuplicataNotaFisc d;
        d.valor = linha[3].toDouble();
        d.numero = texto(1);
        d.vencimento = texto(2);
        d.razao = texto(4);
        d.endereco = texto(5);
        d.cidade = texto(6);
        d.cep = texto(7);
        d.uf = texto(8);
        d.cnpj = texto(9);
        d.cpf = texto(10);
        d.ie = texto(11);
        QString erro;
        std::unique_ptr<core::TrabalhoImpressao> trabalho =
            core::canalTexto().inicia(core::impressoraAtual(), QStringLiteral("Duplicata"), erro);
        // Stays false when the job could not start, so a failed start and a failed end reach the
        // same message, with the reason in erro.
        bool impressa = false;
        if (trabalho) {
            core::FonteImpressao fonte;
            fonte.tamanho = 11;
            trabalho->defineFonte(fonte);
            for (const TextoDuplicataNotaFisc& t : PaginaDuplicataNotaFisc(d, platform::hoje()))
                trabalho->texto(t.x, t.y, t.texto);
            impressa = trabalho->termina(erro);
        }
        if (!impressa)
            platform::aviso(pai, QStringLiteral("A duplicata '%1' não foi impressa: %2").arg(d.numero, erro),
                            Icon::Critical, ATENCAO_IMPRESSAO_NOTAFISC);
    }
}

} // namespace

// Replaces the three functions together; installing a default-constructed set brings back the
// control's own calls.
void InstalaControleAcoesNotaFisc(ControleAcoesNotaFisc controle) { controleAcoesNotaFisc() = std::move(controle); }

QString ConsultaChaveNotaFisc(OCXNFe& controle, const QString& chave)
{
    const auto& f = controleAcoesNotaFisc().consultarChave;
    return f ? f(controle, chave) : controle.ConsultarChave(chave);
}

QString XmlAutorizadoNotaFisc(OCXNFe& controle, const QString& chave)
{
    const auto& f = controleAcoesNotaFisc().xmlAutorizado;
    return f ? f(controle, chave) : controle.XmlAutorizado(chave);
}

QString ImprimeDanfeNotaFisc(OCXNFe& controle, const QString& xml, const QString& pdf, int modo, bool& ok)
{
    // The control's own call takes an extra fixed 1 that an installed function never receives.
    const auto& f = controleAcoesNotaFisc().imprimirDanfe;
    return f ? f(controle, xml, pdf, modo, ok) : controle.ImprimirDanfe(xml, pdf, modo, 1, ok);
}

bool ChaveNomeiaArquivo(const QString& chave44)
{
    // The range test admits ASCII digits only, where isDigit would also accept other scripts. A
    // key still carrying its "NFe" prefix has 47 characters and is refused.
    return chave44.size() == 44 && std::all_of(chave44.begin(), chave44.end(), [](QChar c) {
               return c >= u'0' && c <= u'9';
           });
}

QList<TextoDuplicataNotaFisc> PaginaDuplicataNotaFisc(const DadosDuplicataNotaFisc& d, const QDate& dia)
{
    // A value or number longer than its field prints whole: the fill is never negative.
    const QString valor = core::Decimal::formataDouble(d.valor, 2);
    // The CNPJ wins over the CPF; with no digit in either the field prints empty.
    QString documento;
    if (temDigitoNotaFisc(d.cnpj))
        documento = d.cnpj;
    else if (temDigitoNotaFisc(d.cpf))
        documento = d.cpf;
    // Brought to two decimals before being spelled, so 1234.567 is spelled from 1234.57, in line
    // with the figures.
    const core::Decimal extenso = core::Decimal::deDouble(d.valor).arredonda(2);
    // Texts that share a line are spaced by character counts, so changing one width moves what
    // follows. The value takes 11 characters and 19 blanks, the number 12 and 14, so the due date
    // starts after 56. The month is padded to nine, the length of "fevereiro", to keep the
    // two-digit year in place: 2024 prints "24".
    return {
        {7900, 2000,
         QStringLiteral("%1").arg(dia.day(), 2, 10, QChar(u'0')) + brancosNotaFisc(13)
             + core::NomeMes(dia.month()).leftJustified(9, u' ') + brancosNotaFisc(22)
             + QStringLiteral("%1").arg(dia.year() % 100, 2, 10, QChar(u'0'))},
        {4600, 2900,
         valor.leftJustified(11, u' ') + brancosNotaFisc(19) + d.numero.leftJustified(12, u' ') + brancosNotaFisc(14)
             + d.vencimento},
        {5250, 4450, d.razao},
        {4700, 4800, d.endereco},
        {4700, 5150, d.cidade},
        {7200, 5150, brancosNotaFisc(13) + d.cep},
        {9200, 5150, brancosNotaFisc(20) + d.uf},
        {5250, 5800, documento},
        {9200, 5800, brancosNotaFisc(8) + (temDigitoNotaFisc(d.ie) ? d.ie : QString())},
        {5000, 6300, QStringLiteral("### ") + core::ValorPorExtenso(extenso).toUpper() + QStringLiteral(" ###")},
    };
}

void ImprimeDanfeNotasMarcadas(entry::FrmNotaFisc& form)
{
    core::Grade* g = form.gridtransmitidas;
    if (g->Rows() <= 2)
        return;
    // Called before the control is built and PathPrincipal is read, so that both find what it
    // stores.
    form.GravaRegistroNFe();
    OCXNFe controle;
    const QString raiz = LeRegistroNfe(registronfe::PathPrincipal);
    std::optional<NotaTratadaNotaFisc> ultima;
    try {
        core::Conexao& cx = core::CONEXAO_GERAL();
        // Row 0 and the last row are not notes: with five rows, 1 to 3 are visited.
        for (int l = 1; l <= g->Rows() - 2; ++l) {
            if (!MarcadaAutorizadaNotaFisc(g, l))
                continue;
            // Three characters of series and nine of number: "001000000123" gives "001" and
            // "000000123". They are bound as integers in the queries, while the PDF name keeps the
            // zeros.
            const QString codigo = core::CelulaPorTitulo(g, l, QStringLiteral("CÓDIGO"));
            const QString serie = codigo.left(3);
            const QString numero = codigo.right(9);
            const QString emitente = form.codigoEmitente();
            const core::Registros nota = cx.consulta(
                QStringLiteral("SELECT NFE_CHAVEACESSO, NFE_DTEMISS FROM NOTA_FISCAL_ELETRONICA WHERE NFE_SERIE = ? "
                               "AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                {serie.toLongLong(), numero.toLongLong(), emitente});
            // A note not found gives an empty key and an invalid date, and the test before the
            // print then refuses it.
            const QString chave = nota.eof() ? QString() : nota.texto(0);
            const QDate emissao = nota.eof() ? QDate() : nota.campo(1).toDate();
            const core::Registros empresa = cx.consulta(
                QStringLiteral("SELECT EMP_LOGO FROM EMPRESAS WHERE EMP_COD = ?"), {emitente});
            if (!empresa.eof() && !empresa.texto(0).isEmpty())
                GravaRegistroNfe(registronfe::DanfeLogo, empresa.texto(0));
            // Works on a copy, since remove changes the string in place. The control and the file
            // name take the key without the prefix.
            const QString k = QString(chave).remove(QStringLiteral("NFe"));
            const int coluna = core::ColunaPorTitulo(g, QStringLiteral("IMPRESSA")).toInt();
            const bool jaImpressa = g->TextMatrix(l, coluna) == u"S";
            // A note already marked printed is reprinted without consulting its key again.
            if (!jaImpressa)
                ConsultaChaveNotaFisc(controle, k);
            const QString p = XmlAutorizadoNotaFisc(controle, k);
            // With root "C:\X" and an emission in March 2024 this is
            // "C:\X\nfe\arquivos\procNFe\202403\", the key and "-procNFe.xml".
            const QString esperado = raiz + QStringLiteral("\\nfe\\arquivos\\procNFe\\")
                                   + emissao.toString(QStringLiteral("yyyyMM")) + QStringLiteral("\\") + k
                                   + QStringLiteral("-procNFe.xml");
            QString marca = jaImpressa ? QStringLiteral("S") : QStringLiteral("N");
            // The returned text must equal the expected path exactly, case included. Otherwise
            // nothing is printed, no message appears and the mark keeps its value.
            if (!raiz.isEmpty() && emissao.isValid() && !p.isEmpty() && p == esperado) {
                bool ok = false;
                // The paper print comes first and the PDF only after it succeeds. The second call
                // reuses ok, so "S" needs both: a printed note whose PDF failed keeps its earlier
                // mark.
                QString resposta = ImprimeDanfeNotaFisc(controle, p, QString(), 3, ok);
                if (ok) {
                    // Swaps the part from "procNFe\" onwards: "...\arquivos\procNFe\202403\..."
                    // becomes "...\arquivos\PDF\001000000123.pdf".
                    const QString pdf = p.left(p.indexOf(QStringLiteral("procNFe\\"))) + QStringLiteral("PDF\\")
                                      + serie + numero + QStringLiteral(".pdf");
                    resposta = ImprimeDanfeNotaFisc(controle, p, pdf, 2, ok);
                }
                // A print or PDF that failed is told and leaves the mark as it was.
                if (ok)
                    marca = QStringLiteral("S");
                else
                    platform::aviso(&form, QStringLiteral("O DANFE da nota %1 não foi impresso: %2").arg(codigo, resposta),
                                    Icon::Critical, ATENCAO_IMPRESSAO_NOTAFISC);
            }
            // Runs for printed and unprinted rows alike; an unprinted one gets back the mark the
            // grid showed.
            cx.executa(QStringLiteral("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_NOTA_IMPRESSA = ?, NFE_SITUACAO = "
                                      "'AUTORIZADO' WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?"),
                       {marca, serie.toLongLong(), numero.toLongLong(), emitente});
            // The grid follows the database, so an update that throws leaves the cell untouched.
            g->setTextMatrix(l, coluna, marca);
            ultima = NotaTratadaNotaFisc {serie, numero, emitente};
        }
        // The notes just printed open the actions that need their PDF.
        AcoesNotaFisc::HabilitaAcoesPorSituacao(form);
        // The setting is read only if some row was handled, and must be a capital "S" once
        // trimmed.
        if (ultima
            && core::LeChaveConfig(core::caminhoLocal(core::ini().ARQUIVO_CONFIG), QStringLiteral("NFE_IMPRIME_DUPLICATAS:")).trimmed()
                   == u"S")
            imprimeDuplicatasNotaFisc(&form, *ultima);
    } catch (const core::Erro& e) {
        // Rows before the error may already carry a new mark, so the actions are refreshed here
        // too, ahead of the message.
        AcoesNotaFisc::HabilitaAcoesPorSituacao(form);
        platform::aviso(&form, e.texto(), Icon::Critical, ATENCAO_IMPRESSAO_NOTAFISC);
    }
}

void LigaImpressaoExportacaoNotaFisc(entry::FrmNotaFisc& form)
{
    // The form is also the context object, so the connections end with it and the captured
    // reference cannot outlive it. Call this once per form: a second call would make each click
    // run its action twice.
    QObject::connect(form.cmdimprimirdanfe, &QPushButton::clicked, &form, [&form] { ImprimeDanfeNotasMarcadas(form); });
    QObject::connect(form.CMDXML, &QPushButton::clicked, &form, [&form] { ExportaXmlPdfNotaFisc(form); });
}

} // namespace nfe_legacy::transmission

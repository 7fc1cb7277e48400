#include "transmissaonfe.h"

#include "arquivonfe.h"
#include "emitentenfe.h"
#include "execucaoitensnfe.h"
#include "itensnfearquivo.h"
#include "listasnfe.h"
#include "pastasnfe.h"
#include "secoesnfe.h"
#include "totaisnfe.h"

#include "core/arquivos.h"
#include "core/buscas.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/insertupdate.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>

namespace nfe::transmission {

namespace {

using platform::Icon;
namespace monitor = nfe::monitor;

const QString PastaMonitor = QStringLiteral("C:\\ACBrMonitorPLUS\\");
const QString MascaraVazia = QStringLiteral("__.___.___/____-__");
const QString ArquivoPermissao = QStringLiteral("CORRIGIR_PERMISSAO_PASTA.bat");
constexpr int PausaPermissaoMs = 500;

core::Decimal numero(const QString& texto)
{
    const auto n = core::LeNumeroTelaOuSql(texto.trimmed());
    return n ? *n : core::Decimal(0);
}

std::optional<core::Decimal> numeroSeHouver(const QString& texto)
{
    return core::LeNumeroTelaOuSql(texto.trimmed());
}

// Letters, digits and "\-.:" (the path and key reduction of the send answers).
QString soCaracteresDeCaminho(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
            || QStringLiteral("\\-.:").contains(c))
            r += c;
    return r;
}

// The text after the first ":" of an answer.
QString aposDoisPontos(const QString& resposta)
{
    const qsizetype p = resposta.indexOf(u':');
    return p < 0 ? QString() : resposta.mid(p + 1);
}

bool chaveDeAcesso(const QString& chave) { return chave.size() == 44 && core::SoDigitos(chave); }

// An answer as the operator sees it: the monitor's text verbatim, or a clear
// word when there was none at all (the wait ended at its limit).
QString textoDaResposta(const QString& resposta)
{
    if (!resposta.trimmed().isEmpty())
        return resposta;
    return QObject::tr("O monitor ACBr não respondeu dentro do limite de %1 segundos; a nota não foi alterada.")
        .arg(monitor::LimiteMonitorSegundos());
}

void informa(QWidget* pai, const QString& texto) { platform::aviso(pai, texto, Icon::Information); }

// A pending field whose value the tables cannot hold (an answer's value longer
// than its column) is left out; the note keeps what it had.
void pendente(const QString& coluna, const QString& valor)
{
    try {
        core::AdicionaCampoValor(coluna, valor);
    } catch (const core::ErroValorRecusado&) {
    }
}

struct NotaEscolhida {
    QString emitente, serie, numero;
};

// The notes of the issuer with status 'N', restricted to the codes when given.
QList<NotaEscolhida> notasEscolhidas(const QString& emitente, const QStringList* codigos)
{
    QString sql = QStringLiteral("SELECT NFE_EMITENTE, NFE_SERIE, NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA "
                                 "WHERE NFE_EMITENTE = ? AND NFE_STATUS = 'N'");
    QVariantList valores {emitente};
    if (codigos) {
        QStringList marcas;
        for (const QString& c : *codigos) {
            marcas << QStringLiteral("?");
            valores << c;
        }
        sql += QStringLiteral(" AND CONCAT(LPAD(ABS(NFE_SERIE), 3, '0'), LPAD(ABS(NFE_NUMERO), 9, '0')) IN (%1)")
                   .arg(marcas.join(QStringLiteral(", ")));
    }
    sql += QStringLiteral(" ORDER BY NFE_EMITENTE, NFE_SERIE, NFE_NUMERO");
    QList<NotaEscolhida> notas;
    for (core::Registros r = core::CONEXAO_GERAL().consulta(sql, valores); !r.eof(); r.proximo())
        notas.append({r.texto(0), r.texto(1), r.texto(2)});
    return notas;
}

// Running totals of the items (the tax builders add theirs while the item
// sections are written).
struct TotaisDosItens {
    core::Decimal baseIss;
    core::Decimal valorIss;
};

void somaItem(const ItemNFe& item, int casas, TotaisDosItens& iss)
{
    TotaisNfeAcbr& t = TOTAIS_NFE_ACBR();
    const bool servico = !item[QStringLiteral("ITEMNFE_MUNICIPIO_ISSQN")].isEmpty();
    const bool foraDoTotal = item[QStringLiteral("ITEMNFE_COMPOE")] == QLatin1String("S");
    const core::Decimal total = numero(item[QStringLiteral("ITEMNFE_PRODVALTOT")]);
    if (servico && foraDoTotal) {
        t.vServ += total;
        iss.baseIss = (iss.baseIss + numero(item[QStringLiteral("ITEMNFE_BASECALC_ISSQN")])).arredonda(2);
        iss.valorIss = (iss.valorIss + numero(item[QStringLiteral("ITEMNFE_TOTAL_ISSQN")])).arredonda(2);
    } else if (!servico && !foraDoTotal) {
        t.vProd = (t.vProd + total.arredonda(2)).arredonda(casas);
    }
}

// The note-level totals; returns the note's IPI total.
core::Decimal totaisDaNota(const NotaNFe& nota)
{
    TotaisNfeAcbr& t = TOTAIS_NFE_ACBR();
    const auto pis = numeroSeHouver(nota[QStringLiteral("NFE_TOTALPIS")]);
    if (pis && !(pis->ehZero() && t.vPIS > core::Decimal(0)))
        t.vPIS = *pis;
    const auto cofins = numeroSeHouver(nota[QStringLiteral("NFE_TOTALCOFINS")]);
    if (cofins && !(cofins->ehZero() && t.vCOFINS > core::Decimal(0)))
        t.vCOFINS = *cofins;
    const auto ipi = numeroSeHouver(nota[QStringLiteral("NFE_TOTALIPI")]);
    const core::Decimal vIPI = ipi ? ipi->arredonda(2) : core::Decimal(0);
    if (nota[QStringLiteral("NFE_CRED_CIAP")] == QLatin1String("S") && t.vICMS.ehZero())
        t.vICMS = numero(nota[QStringLiteral("NFE_VALORICMS")]);
    t.vNF = (t.vProd + t.vServ + numero(nota[QStringLiteral("NFE_OUTRASDESP")])
             - numero(nota[QStringLiteral("NFE_VALDESCONTO")]) + numero(nota[QStringLiteral("NFE_VALORFRETE")])
             + numero(nota[QStringLiteral("NFE_VALORSEGURO")]) + t.vST + vIPI)
                 .arredonda(2);
    const auto tributos = numeroSeHouver(nota[QStringLiteral("NFE_VAL_TRIBUTOS")]);
    t.vTotTrib = (nota[QStringLiteral("NFE_ZERA_TRIBUTOS")] == QLatin1String("S") || !tributos)
        ? core::Decimal(0)
        : tributos->arredonda(2);
    return vIPI;
}

// The certificate command, from the emitter values (blanks around each removed by the channel).
void enviaCertificado(const EmitenteAcbr& e)
{
    monitor::AcbrSetCertificado(e.NSERIECERTIFICADO, e.SENHACERTIFICADO);
}

// Preview: the XML from the data file, its DANFE as a PDF, opened.
void visualiza(const QString& arquivoIni, QWidget* pai)
{
    const QString criada = monitor::AcbrCriarNFe(arquivoIni);
    if (!monitor::RespostaOk(criada)) {
        informa(pai, textoDaResposta(criada));
        return;
    }
    const QString xml = monitor::ReduzCaminhoDanfe(aposDoisPontos(criada));
    if (!CaminhoDoMonitor(xml, QStringLiteral(".xml"))) {
        informa(pai, QObject::tr("O monitor ACBr informou um arquivo XML fora das suas pastas; o DANFE não foi "
                                 "gerado:\n%1")
                         .arg(xml));
        return;
    }
    const QString impressa = monitor::AcbrImprimirDanfePdf(xml);
    if (!monitor::RespostaOk(impressa))
        informa(pai, textoDaResposta(impressa));
    const QString pdf = monitor::CaminhoPdfDaResposta(impressa).trimmed();
    if (pdf.isEmpty() || !CaminhoDoMonitor(pdf, QStringLiteral(".pdf")))
        return;
    if (!core::ArquivoExiste(pdf).isEmpty())
        platform::abreComProgramaPadrao(platform::caminho(pdf), platform::caminho(QStringLiteral("c:\\")));
}

// Sending: the answer of the send command, or of the create command when it failed.
QString envia(const QString& arquivoIni, QWidget* pai, bool* enviada)
{
    *enviada = false;
    CorrigePermissaoPasta();
    if (EMITENTE_ACBR().UF == QLatin1String("SP")) {
        *enviada = true;
        return monitor::AcbrCriarEnviarNFeIni(arquivoIni);
    }
    const QString criada = monitor::AcbrCriarNFe(arquivoIni);
    if (!monitor::RespostaOk(criada)) {
        informa(pai, textoDaResposta(criada));
        return {};
    }
    const QString xml = soCaracteresDeCaminho(aposDoisPontos(criada));
    if (!CaminhoDoMonitor(xml, QStringLiteral(".xml"))) {
        informa(pai, QObject::tr("O monitor ACBr informou um arquivo XML fora das suas pastas; a nota não foi "
                                 "enviada:\n%1")
                         .arg(xml));
        return {};
    }
    *enviada = true;
    return monitor::AcbrCriarEnviarNFeXml(xml);
}

// The authorised XML from the monitor's archive into the assinados month folder.
void copiaAutorizada(const QString& cnpj, const QString& chave)
{
    if (!chaveDeAcesso(chave))
        return;
    const QDate hoje = platform::hoje();
    const QString mes = hoje.toString(QStringLiteral("yyyyMM"));
    const QString origem = PastaMonitor + QStringLiteral("Arqs\\") + cnpj + QStringLiteral("\\NFe\\") + mes
        + QStringLiteral("\\NFe\\") + chave + QStringLiteral("-nfe.xml");
    const QString destino = PastaAssinadosDoMes(RaizNFe(), cnpj, hoje);
    if (!CriaPastaOuAvisa(destino))
        return;
    core::CopiaArquivo(origem, destino + u'\\');
}

// The answer of a send that began with "OK": the note's situation.
void registraRetorno(const QString& resposta, const NotaEscolhida& n, const QString& cnpj, QWidget* pai)
{
    using monitor::Valor;
    const QString codigo = monitor::LeValor(resposta, Valor::RetornoStatus);
    const QString motivo = monitor::LeValor(resposta, Valor::RetornoMotivo);
    const QString chave = soCaracteresDeCaminho(monitor::LeValor(resposta, Valor::RetornoChave));
    const QString protocolo = monitor::LeValor(resposta, Valor::RetornoProtocolo).trimmed();
    const SituacaoNFe s = SituacaoDoCodigo(codigo);
    core::LimpaCamposValores();
    // An answer without protocol or key (a duplicate, for one) never erases the stored ones.
    if (!protocolo.isEmpty())
        pendente(QStringLiteral("NFE_RECIBO"), protocolo);
    if (!chave.isEmpty())
        pendente(QStringLiteral("NFE_CHAVEACESSO"), QStringLiteral("NFe") + chave);
    // Only a note still open takes the answer: a second workstation's run of
    // a note already settled (its duplicate rejection) leaves it as it is.
    AtualizaSituacaoNFe(s.situacao, s.status, n.serie, n.numero, n.emitente,
                        codigo + QLatin1Char('-') + motivo, QStringLiteral("RETORNO"), QStringLiteral("N"), pai);
    if (codigo == QLatin1String("100"))
        copiaAutorizada(cnpj, chave);
}

} // namespace

SituacaoNFe SituacaoDoCodigo(const QString& codigo)
{
    static const struct {
        const char* codigo;
        const char16_t* situacao;
    } tabela[] = {
        {"100", u"AUTORIZADO"}, {"101", u"CANCELADO"}, {"102", u"INUTILIZADO"},
        {"110", u"DENEGADO"},   {"656", u"À CONSULTAR LOTE"},
    };
    for (const auto& l : tabela)
        if (codigo == QLatin1String(l.codigo))
            return {QString::fromUtf16(l.situacao), QStringLiteral("S")};
    return {QStringLiteral("REJEITADO"), QStringLiteral("N")};
}

void AtualizaSituacaoNFe(const QString& situacao, const QString& status, const QString& serie, const QString& numero,
                         const QString& emitente, const QString& mensagem, const QString& titulo,
                         const std::optional<QString>& somenteComStatus, QWidget* pai)
{
    if (!situacao.isEmpty())
        core::AdicionaCampoValor(QStringLiteral("NFE_SITUACAO"), situacao);
    if (!status.isEmpty())
        core::AdicionaCampoValor(QStringLiteral("NFE_STATUS"), status);
    QString where = QStringLiteral("NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = ?");
    QVariantList valores {QStringLiteral("%1").arg(serie.trimmed().toLongLong(), 3, 10, QLatin1Char('0')),
                          QStringLiteral("%1").arg(numero.trimmed().toLongLong(), 9, 10, QLatin1Char('0')),
                          emitente};
    if (somenteComStatus) {
        where += QStringLiteral(" AND NFE_STATUS = ?");
        valores << *somenteComStatus;
    }
    core::ExecutaUpdate(QStringLiteral("NOTA_FISCAL_ELETRONICA"), where, valores);
    if (!mensagem.isEmpty())
        platform::aviso(pai, mensagem, Icon::Information, titulo);
}

void DefineCertificadoACBr(const QString& cnpjEmitente)
{
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT EMP_NSERIECERTIFICADO, EMP_SENHACERTIFICADO FROM EMPRESAS WHERE EMP_CNPJ = ?"),
        {cnpjEmitente});
    EmitenteAcbr& e = EMITENTE_ACBR();
    e.NSERIECERTIFICADO = r.eof() ? QString() : r.texto(0);
    QString senha = r.eof() ? QString() : r.texto(1);
    if (core::EhCifrado(senha)) {
        std::optional<QString> aberta = core::Decifra(senha);
        senha.fill(QChar(u'\0'));
        senha.clear();
        if (!aberta) {
            platform::aviso(nullptr,
                            QObject::tr("A senha do certificado digital do emitente não foi protegida com a chave "
                                        "desta instalação; informe-a de novo no cadastro da empresa e grave."),
                            Icon::Critical);
            return;
        }
        senha = *aberta;
        aberta->fill(QChar(u'\0'));
    }
    e.SENHACERTIFICADO = senha;
    senha.fill(QChar(u'\0'));
    enviaCertificado(e);
}

void LimpaSelecaoNFe()
{
    // Every marked row, of any issuer, in one statement.
    core::LimpaCamposValores();
    core::AdicionaCampoValor(QStringLiteral("NFE_SELECAO"), QString());
    core::ExecutaUpdate(QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_SELECAO = 'X'"));
}

bool CaminhoDoMonitor(const QString& caminhoWindows, const QString& extensao)
{
    const QString c = caminhoWindows.trimmed();
    if (c.isEmpty() || !c.endsWith(extensao, Qt::CaseInsensitive))
        return false;
    QString passos = c;
    passos.replace(u'/', u'\\');
    for (const QString& p : passos.split(u'\\'))
        if (p.trimmed() == QLatin1String(".."))
            return false;
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity caixa = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity caixa = Qt::CaseSensitive;
#endif
    const QString raiz = QDir::cleanPath(QFileInfo(platform::caminho(PastaMonitor)).absoluteFilePath());
    const QString alvo = QDir::cleanPath(QFileInfo(platform::caminho(c)).absoluteFilePath());
    if (!alvo.startsWith(raiz + u'/', caixa))
        return false;
    // A link inside the folders must not lead out of them.
    const QFileInfo real(alvo);
    if (real.exists()) {
        const QString raizReal = QFileInfo(raiz).canonicalFilePath();
        if (raizReal.isEmpty() || !real.canonicalFilePath().startsWith(raizReal + u'/', caixa))
            return false;
    }
    return true;
}

bool CorrigePermissaoPasta()
{
#ifdef Q_OS_WIN
    const QString bat = QDir(platform::pastaPrograma()).filePath(ArquivoPermissao);
    if (!QFileInfo(bat).isFile())
        return false;
    const bool iniciou = platform::lancador().inicia(QDir::toNativeSeparators(bat), {}, platform::pastaPrograma());
    platform::aguarda(PausaPermissaoMs);
    return iniciou;
#else
    // The batch file is a Windows installation's; elsewhere there is nothing to run it.
    return false;
#endif
}

bool EmitenteSelecionado(const QString& cnpjEmitente)
{
    return cnpjEmitente.size() >= 14 && cnpjEmitente.size() <= 18 && cnpjEmitente != MascaraVazia;
}

void GeraTransmiteNFeACBr(const PedidoTransmissao& pedido, const TelaTransmissao& tela)
{
    QWidget* pai = tela.pai;
    const auto aguarde = [&](bool v) {
        if (tela.aguarde)
            tela.aguarde(v);
    };
    const auto progresso = [&](int v) {
        if (tela.progresso)
            tela.progresso(v);
    };
    const bool porMarcas = !pedido.todas || pedido.visualizar;
    if (porMarcas && pedido.codigos.isEmpty()) {
        platform::aviso(pai, QStringLiteral("Nenhuma NF-e selecionado, verifique."), Icon::Critical,
                        QStringLiteral("Atenção"));
        return;
    }
    const QString emitente = CodigoEmpresaEmitente(pedido.cnpj, pedido.nome);
    const QList<NotaEscolhida> notas = notasEscolhidas(emitente, porMarcas ? &pedido.codigos : nullptr);
    const QString cnpj = CnpjDaPasta(pedido.cnpj);
    SenhaApagadaAoSair apagaSenha;
    ExecucaoItensNFe execucao;
    struct FimDaEspera {
        std::function<void(bool)> aguarde;
        ~FimDaEspera()
        {
            if (aguarde)
                aguarde(false);
        }
    } fim {tela.aguarde};

    for (const NotaEscolhida& n : notas) {
        const std::optional<NotaNFe> lida = NotaNFe::Le(n.emitente, n.serie, n.numero);
        if (!lida)
            continue;
        const NotaNFe& nota = *lida;
        ZeraTotaisNFe();
        TotaisDosItens iss;
        aguarde(true);
        progresso(0);

        const QString destTipo = nota[QStringLiteral("NFE_DESTTIPO")];
        const QString destinatario = nota[QStringLiteral("NFE_DESTINATARIO")];
        const QString ufDestinatario =
            destTipo == QLatin1String("F")
                ? core::BuscaCampo(QStringLiteral("FORCOD"), QStringLiteral("FORUF"), QStringLiteral("FORNECEDORES"),
                                   destinatario, true)
                : core::BuscaCampo(QStringLiteral("CLICOD"), QStringLiteral("CLIUF"), QStringLiteral("CLIENTES"),
                                   destinatario, true);
        progresso(20);
        progresso(30);
        if (!CarregaEmitenteNFe(nota[QStringLiteral("NFE_EMITENTE")])) {
            aguarde(false);
            return;
        }
        progresso(35);
        const bool comDestinatario = CarregaDestinatarioNFe(destinatario, destTipo);
        if (!comDestinatario)
            LimpaDestinatarioAcbr();
        progresso(40);
        QString texto = SecoesAberturaNFe(nota, EMITENTE_ACBR(), comDestinatario ? &DESTINATARIO_ACBR() : nullptr);

        const QList<ItemNFe> itens = LeItensNFe(nota.codigo(), nota[QStringLiteral("NFE_EMITENTE")]);
        if (itens.isEmpty()) {
            platform::aviso(pai, QStringLiteral("NFe não contém itens, verifique!"), Icon::Critical);
            aguarde(false);
            return;
        }
        progresso(45);
        const bool saida = nota[QStringLiteral("NFE_TIPODOC")].left(1) == QLatin1String("1");
        ParametrosItensNFe p;
        p.saida = saida;
        p.creditoCiap = nota[QStringLiteral("NFE_CRED_CIAP")] == QLatin1String("S");
        p.ipiForaBaseIcms = pedido.ipiForaBcIcms;
        p.partilha = saida && nota[QStringLiteral("NFE_FINALIDADEEMISS")].left(1) == QLatin1String("1")
            && comDestinatario && DESTINATARIO_ACBR().indIEDest == QLatin1String("9")
            && nota[QStringLiteral("NFE_UF")] != ufDestinatario
            && nota[QStringLiteral("NFE_TIPO_CONSUMIDOR")].left(1) == QLatin1String("1");
        p.ufEmitente = EMITENTE_ACBR().UF;
        p.ufDestinatario = comDestinatario ? DESTINATARIO_ACBR().UF : QString();
        p.casas = pedido.casas;
        for (const ItemNFe& item : itens)
            somaItem(item, pedido.casas, iss);
        texto += GeraItensNFe(execucao, nota, itens, p);

        FechamentoNFe fechamento;
        fechamento.vIPI = totaisDaNota(nota);
        fechamento.totais = TOTAIS_NFE_ACBR();
        fechamento.baseIss = iss.baseIss.textoExato(18, true);
        fechamento.valorIss = iss.valorIss.textoExato(18, true);
        fechamento.regime = core::BuscaCampo(QStringLiteral("EMP_COD"), QStringLiteral("EMP_REGIME"),
                                             QStringLiteral("EMPRESAS"), nota[QStringLiteral("NFE_EMITENTE")], true);
        progresso(180);
        texto += SecoesFechamentoNFe(nota, fechamento, pedido.casas);
        progresso(190);

        // The folders: the issuer's tree when its ini folder is missing, then the month.
        const QString raiz = RaizNFe();
        if (core::PastaExiste(PastaEmitenteNFe(raiz, cnpj) + QStringLiteral("ini")).isEmpty()
            && !CriaPastasNFe(pedido.cnpj)) {
            aguarde(false);
            return;
        }
        const QString pastaMes = PastaIniDoMes(raiz, cnpj, platform::hoje());
        if (!CriaPastaOuAvisa(pastaMes, pai)) {
            aguarde(false);
            return;
        }

        if (!EMITENTE_ACBR().NSERIECERTIFICADO.trimmed().isEmpty())
            enviaCertificado(EMITENTE_ACBR());

        const QString arquivo =
            pastaMes + u'\\' + monitor::troca::NomeRequisicao(QStringLiteral("CRIAR_NFE_"), QStringLiteral(".ini"));
        if (!GravaArquivoNFe(arquivo, texto)) {
            platform::aviso(pai, QObject::tr("Não foi possível gravar o arquivo %1, verifique !").arg(arquivo),
                            Icon::Critical);
            aguarde(false);
            return;
        }

        if (pedido.visualizar) {
            visualiza(arquivo, pai);
            aguarde(false);
        } else {
            bool enviada = false;
            const QString resposta = envia(arquivo, pai, &enviada);
            if (enviada) {
                if (!monitor::RespostaOk(resposta)) {
                    progresso(200);
                    informa(pai, textoDaResposta(resposta));
                } else {
                    registraRetorno(resposta, n, cnpj, pai);
                    progresso(200);
                }
            }
        }
        ZeraTotaisNFe();
    }
}

} // namespace nfe::transmission

/*
 * Gathers what the card of a call shows and turns it into plain text, and keeps the records made
 * from that card. The phone call is read from LIGACOES into a struct, which then serves to build
 * the path of its recording, to print its data and to log a playback. The text builder itself
 * queries nothing: its caller fills the struct first. Starting and clearing work write straight to
 * CHAMADOS, and the forecast history is read from its own table. The queries all go through the
 * general connection.
 */
#include "cartao.h"

#include "abertura.h"

#include "core/conexao.h"
#include "core/configura.h"
#include "core/conversoes.h"
#include "platform/caminhos.h"
#include "shell/mdicadastros.h"

#include <QDir>

namespace helpdesk {
namespace {

core::Conexao& cxCartao() { return core::CONEXAO_GERAL(); }

} // namespace

std::optional<LigacaoDoChamado> LeLigacaoDoChamado(const QString& codigoChamado)
{
    // Newest first with a limit of one, so a call code with several phone calls yields the latest.
    // The fields below are read by position, so the column order here must match them.
    const core::Registros r = cxCartao().consulta(
        QStringLiteral("SELECT LIG_CHAMADO, LIG_UNIQUEID, lig_calldate, lig_numero, lig_duration, lig_rec, "
                       "lig_resposta1, lig_resposta2, lig_resposta3 FROM LIGACOES WHERE LIG_CHAMADO = ? "
                       "ORDER BY lig_calldate DESC LIMIT 1"),
        {codigoChamado.trimmed()});
    if (r.eof())
        return std::nullopt;
    LigacaoDoChamado l;
    l.chamado = r.texto(0);
    l.uniqueId = core::NuloParaVazio(r.campo(1));
    // A missing date leaves this invalid; the path builder then gives no recording, since the
    // folders come from the date.
    l.quando = r.campo(2).toDateTime();
    l.numero = core::NuloParaVazio(r.campo(3));
    l.duracao = r.campo(4);
    l.gravacao = core::NuloParaVazio(r.campo(5));
    l.resposta1 = core::NuloParaVazio(r.campo(6));
    l.resposta2 = core::NuloParaVazio(r.campo(7));
    l.resposta3 = core::NuloParaVazio(r.campo(8));
    return l;
}

QString CaminhoDaGravacao(const QString& pasta, const LigacaoDoChamado& ligacao)
{
    // The name must come out of the base name check unchanged, so one carrying folders is refused
    // rather than shortened to its last part. Empty settings and an invalid date are refused too.
    const QString nome = ligacao.gravacao.trimmed();
    if (pasta.trimmed().isEmpty() || nome.isEmpty() || platform::nomeBaseSeguro(nome) != nome
        || !ligacao.quando.isValid())
        return {};
    const QDate d = ligacao.quando.date();
    // The folder is joined as it is, so it must already end with its separator. With D:\audios\, a
    // phone call of 5 March 2024 and a.wav, this gives D:\audios\2024\03\05\a.wav.
    const QString caminho = pasta + d.toString(QStringLiteral("yyyy")) + u'\\' + d.toString(QStringLiteral("MM"))
        + u'\\' + d.toString(QStringLiteral("dd")) + u'\\' + nome;
    // Second check, on the cleaned local form of both paths. The slash added to the root matters:
    // without it a root /srv/audios would also accept /srv/audios2/a.wav. The value returned is
    // still the backslash form, not the local one.
    const QString raiz = QDir::cleanPath(platform::caminho(pasta));
    const QString local = QDir::cleanPath(platform::caminho(caminho));
    if (raiz.isEmpty() || !local.startsWith(raiz + u'/'))
        return {};
    return caminho;
}

QString LocalizaGravacaoChamado(const QString& codigoChamado)
{
    const std::optional<LigacaoDoChamado> l = LeLigacaoDoChamado(codigoChamado);
    return l ? CaminhoDaGravacao(shell::DIRETORIO_AUDIOS(), *l) : QString();
}

QString DuracaoDaLigacao(const QVariant& segundos)
{
    // A value that is not a number counts as 0 and a negative one is raised to 0, so the division
    // below never sees a minus sign.
    const qlonglong s = qMax(0LL, qlonglong(core::NumeroOuPadrao(segundos, QStringLiteral("0")).toDouble()));
    const auto dois = [](qlonglong v) { return QString::number(v).rightJustified(2, u'0'); };
    // 3725 seconds give 01:02:05. The hours are not reduced to days, so 90000 seconds give
    // 25:00:00.
    return dois(s / 3600) + u':' + dois(s / 60 % 60) + u':' + dois(s % 60);
}

QString TextoCartaoChamado(const CartaoConsulta& c)
{
    const QString q = QStringLiteral("\n");
    QString t;
    t += QStringLiteral("CHAMADO NÚMERO: ") + c.codigo + q;
    t += QStringLiteral("ATENDENTE: ") + AjustaLargura(c.atendente, 33) + QStringLiteral(" ABERTURA: ") + c.abertura + q;
    t += q;
    t += QStringLiteral("CLIENTE: ") + c.clienteCodigo + QStringLiteral(" - ") + c.clienteNome
        + QStringLiteral("      CIDADE: ") + c.cidade + q;
    QString fones;
    // Only numbers that still have text after formatting get a label; with none of the three, the
    // line is left blank but keeps its place on the card.
    if (const QString f = TelefoneDoCartao(c.telefone); !f.isEmpty())
        fones += QStringLiteral("TELEFONE: ") + f + u' ';
    if (const QString f = TelefoneDoCartao(c.celular); !f.isEmpty())
        fones += QStringLiteral("CELULAR: ") + f + u' ';
    if (const QString f = TelefoneDoCartao(c.fax); !f.isEmpty())
        fones += QStringLiteral("FAX: ") + f + u' ';
    t += fones + q;
    t += QStringLiteral("VERSÃO DO SISTEMA: ") + c.sistemas.join(u'/') + q;
    t += q;
    t += QStringLiteral("LOCALIZAÇÃO: ") + AjustaLargura(c.localizacao, 31) + QStringLiteral(" PREVISÃO: ") + c.previsao + q;
    t += QStringLiteral("TIPO: ") + c.tipo + (c.subtipo.isEmpty() ? QString() : u'/' + c.subtipo) + q;
    if (!c.canal.isEmpty())
        t += QStringLiteral("CANAL DE ATENDIMENTO: ") + c.canal + q;
    if (!c.ligacao) {
        t += QStringLiteral("Dados da ligação indisponível") + q;
    } else {
        const LigacaoDoChamado& l = *c.ligacao;
        t += QStringLiteral("Data Ligação: ") + l.quando.date().toString(QStringLiteral("dd/MM/yyyy")) + u' '
            + l.quando.time().toString(QStringLiteral("hh:mm:ss")) + q;
        t += QStringLiteral("Nro Telefone: ") + l.numero + q;
        t += QStringLiteral("Tempo da ligação: ") + DuracaoDaLigacao(l.duracao) + q;
        // Three outcomes: Sim, Não, or nothing after the label when the optional is empty. The
        // outer test must come first, because an empty optional cannot be read.
        t += QStringLiteral("Gravação Disponível: ")
            + (c.gravacaoDisponivel ? (*c.gravacaoDisponivel ? QStringLiteral("Sim") : QStringLiteral("Não")) : QString())
            + q;
        t += QStringLiteral("Avaliação atendimento: Resp.1:'") + l.resposta1 + QStringLiteral("' Resp.2:'") + l.resposta2
            + QStringLiteral("' Resp.3:'") + l.resposta3 + QStringLiteral("'") + q;
    }
    t += q;
    t += QStringLiteral("RELATO: ") + c.relato + q;
    t += q;
    // The technician block needs both a closing date and a technical report; with one of them
    // missing, the card ends after the customer's report.
    if (!c.fechamento.isEmpty() && !c.laudo.isEmpty()) {
        t += QStringLiteral("TÉCNICO: ") + AjustaLargura(c.tecnico, 33) + QStringLiteral(" FECHAMENTO: ") + c.fechamento + q;
        t += QStringLiteral("LAUDO: ") + c.laudo + q;
    }
    return t;
}

core::Registros LeChamadoDoCartao(const QString& empresa, qlonglong codigo)
{
    return cxCartao().consulta(
        QStringLiteral("SELECT H.CH_TECNICO, H.CH_LOCALIZACAO, H.CH_ATENDENTE, H.CH_RELATOCLIENTE, H.CH_TIPOCHAMADA, "
                       "H.CH_TIPOSUBCHAMADA, H.CH_CODIGOCLIENTE, H.CH_CANAL_ATENDIMENTO, H.CH_LAUDOTECNICO, "
                       "C.CLICID, C.CLINOM, C.CLITEL, C.CLITELREF, C.CLITELTRAB "
                       "FROM CHAMADOS H INNER JOIN CLIENTES C ON C.CLICOD = H.CH_CODIGOCLIENTE "
                       "WHERE H.CH_EMP = ? AND H.CH_CODIGO = ?"),
        {empresa, codigo});
}

QString MarcaInicioTrabalho(const QDateTime& quando)
{
    // The leading line break puts the stamp on a line of its own below the existing report. For 5
    // March 2024 at 14:30 it reads "...INICIO DO TRABALHO  =>05-03-2024 14:30:00".
    return QStringLiteral("\n...INICIO DO TRABALHO  =>") + quando.date().toString(QStringLiteral("dd-MM-yyyy")) + u' '
        + quando.time().toString(QStringLiteral("hh:mm:ss"));
}

bool RegistraInicioTrabalho(const QString& empresa, qlonglong codigo, const QDateTime& quando)
{
    // One statement: the stamp goes after the report as it is stored now, so a
    // report another workstation just saved is kept.
    return cxCartao().executa(
               QStringLiteral("UPDATE CHAMADOS SET CH_DATINITRAB = ?, "
                              "CH_RELATOCLIENTE = CONCAT(COALESCE(CH_RELATOCLIENTE, ''), ?) "
                              "WHERE CH_CODIGO = ? AND CH_EMP = ?"),
               {quando.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), MarcaInicioTrabalho(quando), codigo, empresa})
        > 0;
}

bool LimpaInicioTrabalho(const QString& empresa, qlonglong codigo)
{
    // Only the column is reset, to the zero date that stands for no start of work. The stamp
    // already appended to the report stays there, so starting again adds a second one.
    return cxCartao().executa(QStringLiteral("UPDATE CHAMADOS SET CH_DATINITRAB = '0000-00-00 00:00:00' "
                                             "WHERE CH_CODIGO = ? AND CH_EMP = ?"),
                              {codigo, empresa})
        > 0;
}

HistoricoPrevisao LeHistoricoPrevisao(const QString& empresa, const QString& codigoChamado)
{
    HistoricoPrevisao h;
    // A code that is not a whole number returns here with zero changes and no text, without a
    // query.
    const auto codigo = core::InteiroDigitado(codigoChamado.trimmed());
    if (!codigo)
        return h;
    // A null or zero date prints as nothing, so a first forecast without an earlier date still
    // gives a readable line.
    const auto data = [](const QVariant& v) {
        const QDate d = v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    QString t = QStringLiteral("HISTORICO DE PREVISAO DO CHAMADO: ") + codigoChamado.trimmed() + QStringLiteral("\n\n");
    for (core::Registros r = cxCartao().consulta(
             QStringLiteral("SELECT CH_PREVISAOANTERIOR, CH_NOVAPREVISAO, CH_MOTIVO, CH_OPERADOR, CH_DATAALT "
                            "FROM CHAMADOS_PREVISOES WHERE CH_COD = ? AND CH_EMP = ?"),
             {*codigo, empresa});
         !r.eof(); r.proximo()) {
        ++h.vezes;
        const QDateTime quando = r.campo(4).toDateTime();
        t += QStringLiteral("PREVISAO ALTERADA DE: ") + data(r.campo(0)) + QStringLiteral("   PARA: ") + data(r.campo(1))
            + u'\n';
        t += QStringLiteral("MOTIVO: ") + core::NuloParaVazio(r.campo(2)) + u'\n';
        t += QStringLiteral("Por: ") + core::NuloParaVazio(r.campo(3)) + QStringLiteral(" em ")
            + quando.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" as ")
            + quando.time().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("\n\n\n");
    }
    // The heading is already in t before the loop, so the text is handed over only when at least
    // one change was found; otherwise it stays empty.
    if (h.vezes > 0)
        h.texto = t;
    return h;
}

bool OperadorOuveGravacoes(const QString& numeroOperador)
{
    // The installation setting comes first: unless it is S, in either case, no operator may listen
    // and the table is not queried.
    if (core::LeConfigura(QStringLiteral("CONF_HABILITA_AUDIOS")).trimmed().toUpper() != u"S")
        return false;
    return !cxCartao()
                .consulta(QStringLiteral("SELECT AUD_HAB FROM AUDIO_HABILITA WHERE AUD_OPER = ? AND AUD_HAB = 'S'"),
                          {numeroOperador.trimmed()})
                .eof();
}

void RegistraReproducao(const LigacaoDoChamado& ligacao, const QString& operador, const QDateTime& quando)
{
    cxCartao().executa(QStringLiteral("INSERT INTO AUDIO_REP (AUDREP_UNIQUEID, AUDREP_CHAM, AUDREP_OPER, AUDREP_DATA) "
                                      "VALUES (?, ?, ?, ?)"),
                       {ligacao.uniqueId, ligacao.chamado, operador, quando.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
}

} // namespace helpdesk

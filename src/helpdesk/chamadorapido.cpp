/*
 * Writes a call that was solved on the spot as one closed row, without passing through the open
 * state. The customer is read first, so that the caller can see whether it is inactive or blocked;
 * the insert does not check this again.
 */
#include "chamadorapido.h"

#include "fechamento.h"
#include "gravacaochamado.h"

#include "core/codigos.h"
#include "core/conexao.h"

namespace helpdesk {

std::optional<ClienteRapido> LeClienteRapido(qlonglong codigo)
{
    const core::Registros rs = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CLICOD, CLINOM, CLITEL, CLICID, CLISTATUS, CLIINAT, CLIBLQD FROM CLIENTES WHERE CLICOD = ?"),
        {codigo});
    if (rs.eof())
        return std::nullopt;
    ClienteRapido c;
    c.codigo = rs.campo(0).toLongLong();
    c.nome = rs.texto(1);
    c.telefone = rs.texto(2);
    c.cidade = rs.texto(3);
    // Two columns can mark a customer inactive, and either one is enough.
    c.inativo = rs.texto(4) == u"I" || rs.texto(5) == u"S";
    c.bloqueado = rs.texto(6) == u"S";
    return c;
}

qlonglong GravaChamadoRapido(const ChamadoRapido& c, const QDateTime& quando)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString dia = QStringLiteral("yyyy-MM-dd");
    const QString codigo = core::GravaComNovoCodigo(
        cx, QStringLiteral("CHAMADOS"), QStringLiteral("CH_CODIGO"),
        [&](const QString& novo) {
            // The row is born closed, with status F. The technician is bound twice, as location
            // and as technician, and the closing date twice, as forecast and as closing. The end
            // of work takes the full moment instead, the same one stamped on the technical report.
            cx.executa(
                QStringLiteral("INSERT INTO CHAMADOS (CH_CODIGO, CH_EMP, CH_CODIGOCLIENTE, CH_NOMECLIENTE, CH_CIDADECLIENTE, "
                               "CH_TELEFONECLIENTE, CH_ATENDENTE, CH_LOCALIZACAO, CH_TECNICO, CH_TIPOCHAMADA, "
                               "CH_TIPOSUBCHAMADA, CH_DATAABERTURA, CH_DATAPREVISAO, CH_DATAFECHAMENTO, CH_DATFIMTRAB, "
                               "CH_RELATOCLIENTE, CH_LAUDOTECNICO, CH_OBSERVACAO, CH_STATUS) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'CHAMADO RAPIDO', 'F')"),
                {novo.toLongLong(), c.empresa, c.cliente, c.nomeCliente, c.cidade, c.telefone, c.atendente, c.tecnico,
                 c.tecnico, c.tipo, c.subtipo, c.abertura.toString(dia), c.fechamento.toString(dia),
                 c.fechamento.toString(dia), quando.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                 RelatoGravado(c.relato), c.laudo + CarimboFinalDoTrabalho(quando)});
        },
        [&c](core::Conexao&, bool leituraAtual) { return ProximoCodigoDoChamado(c.empresa, leituraAtual); });
    return codigo.toLongLong();
}

} // namespace helpdesk

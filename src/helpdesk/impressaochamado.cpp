#include "impressaochamado.h"

#include "abertura.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/datas.h"
#include "reports/engine/relatorio.h"

namespace helpdesk {
namespace {

// The customer's columns the header boxes show, read from the customer's row.
const QString COLUNAS_CLIENTE_IMPRESSAO = QStringLiteral("C.CLIBAI, C.CLIEND, C.CLISEG, C.CLITEL2");

QString colunaTipo(bool tipoComSubtipo)
{
    return tipoComSubtipo ? QStringLiteral("CASE WHEN COALESCE(H.CH_TIPOSUBCHAMADA, '') = '' THEN H.CH_TIPOCHAMADA "
                                           "ELSE CONCAT(H.CH_TIPOCHAMADA, ' / ', H.CH_TIPOSUBCHAMADA) END AS CH_TIPOCHAMADA, ")
                          : QString();
}

} // namespace

QString SituacaoImpressa(const QString& situacao)
{
    const QString s = situacao.trimmed().toUpper();
    if (s == u"A")
        return QStringLiteral("ABERTA");
    if (s == u"F")
        return QStringLiteral("FECHADO");
    if (s == u"I")
        return QStringLiteral("CANCELADO");
    return {};
}

void ImprimeChamadoSemPerguntar(QWidget* pai, const QString& empresa, qlonglong codigo, bool tipoComSubtipo)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString chamado = QString::number(codigo);
    const core::Registros conta = cx.consulta(
        QStringLiteral("SELECT COUNT(*) FROM PRODUTOS_CHAMADO WHERE prodch_emp = ? AND prodch_chamado = ?"),
        {empresa, chamado});
    const bool comProdutos = !conta.eof() && conta.texto(0).toLongLong() > 0;
    // The first column is the occurrence the printout shows; the call's own
    // columns follow (a later column of the same name is not the one read).
    const QString inicio = QStringLiteral("SELECT ") + colunaTipo(tipoComSubtipo);
    core::Registros rs;
    if (comProdutos)
        rs = cx.consulta(inicio + QStringLiteral("H.*, ") + COLUNAS_CLIENTE_IMPRESSAO
                             + QStringLiteral(", P.prodch_item AS ITEM, P.prodch_prod AS CODIGO, P.prodch_dsc AS DESCRICAO, "
                                              "P.prodch_unit AS UNIT, P.prodch_qtd AS QTD, P.prodch_total AS TOTAL "
                                              "FROM CHAMADOS H INNER JOIN PRODUTOS_CHAMADO P "
                                              "ON P.prodch_chamado = H.CH_CODIGO AND P.prodch_emp = H.CH_EMP "
                                              "LEFT JOIN CLIENTES C ON C.CLICOD = H.CH_CODIGOCLIENTE "
                                              "WHERE H.CH_EMP = ? AND H.CH_CODIGO = ? ORDER BY ABS(P.prodch_item)"),
                         {empresa, codigo});
    else
        rs = cx.consulta(inicio + QStringLiteral("H.*, ") + COLUNAS_CLIENTE_IMPRESSAO
                             + QStringLiteral(" FROM CHAMADOS H LEFT JOIN CLIENTES C ON C.CLICOD = H.CH_CODIGOCLIENTE "
                                              "WHERE H.CH_EMP = ? AND H.CH_CODIGO = ?"),
                         {empresa, codigo});
    if (rs.eof())
        return;

    reports::Relatorio r = reports::Relatorio::daArea(
        QStringLiteral("helpdesk"), comProdutos ? QStringLiteral("ACTVCHAMADOCOMPRODUTO") : QStringLiteral("ACTVCHAMADO"));
    r.elemento(QStringLiteral("fldStatus")).texto = SituacaoImpressa(rs.texto(QStringLiteral("CH_STATUS")));
    const auto previsao = core::DataDoValor(rs.campo(QStringLiteral("CH_DATAPREVISAO")));
    r.elemento(QStringLiteral("fldPrevisao")).texto =
        previsao ? previsao->toString(QStringLiteral("dd/MM/yyyy")) : QString();
    const core::ConfiguracaoIni& ini = core::ini();
    r.elemento(QStringLiteral("fldEmpresa")).texto = ini.INI_EMPRESA.toUpper();
    if (!comProdutos) {
        r.elemento(QStringLiteral("fldCnpj")).texto = ini.INI_CNPJ;
        r.elemento(QStringLiteral("fldEndereco")).texto =
            (QStringLiteral("End:   ") + ini.INI_ENDERECO + QStringLiteral("   Telf:  ") + ini.INI_TELEFONE).toUpper();
        bool ok = false;
        const qlonglong cliente = rs.texto(QStringLiteral("CH_CODIGOCLIENTE")).toLongLong(&ok);
        r.elemento(QStringLiteral("fldSistema")).texto = ok ? LeSistemasDoCliente(cliente).chamado : QString();
    }
    rs.primeiro();
    r.defineRegistros(std::move(rs));
    r.visualiza(pai);
}

} // namespace helpdesk

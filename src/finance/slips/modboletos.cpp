/*
 * Has a slip server work on marked slips over HTTP and reads the outcome back from the slip table.
 * The reply text is dropped by RequisitaServidorBoletos; the two functions built on it judge
 * success by the columns they find filled afterwards. Slips are handed over through marks in the
 * table, so the marks must be set before a request goes out. SolicitaNossoNumero sets them itself,
 * while SolicitaLinhaDigitavel relies on marks made earlier.
 */
#include "modboletos.h"

#include "boletos.h"

#include "core/conexao.h"
#include "platform/http.h"
#include "platform/interaction.h"

#include <QStringList>

namespace finance::slips {
namespace {
const char* const ErroNossoNumero = "Erro ao gerar nosso número, entre em contato com o desenvolvedor! ";

void avisoBoleto(QWidget* parent, const QString& texto) { platform::aviso(parent, texto, platform::Icon::Information); }

// One placeholder per id for an IN list: three ids give "?,?,?". The list must not be empty, since
// "IN ()" is not valid MySQL; the caller returns before that.
QString listaDeIds(const QList<qlonglong>& ids)
{
    return QStringList(ids.size(), QStringLiteral("?")).join(u',');
}
} // namespace

QString EnviaRequisicaoPost(const QString& endereco)
{
    const platform::RespostaHttp r = platform::PostHttp(endereco);
    return r.respondeu ? QString::fromUtf8(r.corpo) : r.erro;
}

bool RequisitaServidorBoletos(const QString& codigoEmpresa, QWidget* parent)
{
    const QString tabela = TabelaBoletos(codigoEmpresa);
    // The join has no column in common with the slip, so each marked slip is paired with each
    // configuration row of the firm: 3 slips and 2 rows give 6 records. IFNULL keeps rows whose
    // status is NULL, which a bare <> 'E' would drop.
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT c.boleto_endereco FROM %1 b JOIN CONFIGURA_BOLETO c ON c.boleto_empresa = ? "
                       "AND IFNULL(c.boleto_conf_status, '') <> 'E' "
                       "WHERE b.selecao = 'X' AND b.selecao_terminal = ? ORDER BY b.id_pedido, c.id")
            .arg(tabela),
        {codigoEmpresa, core::NomeComputador()});
    QStringList pedidos;
    for (; !r.eof(); r.proximo()) {
        // Addresses are checked as they come up, so requests to earlier addresses have already
        // gone out when an empty one ends the run.
        const QString endereco = r.texto(0).trimmed();
        if (endereco.isEmpty()) {
            avisoBoleto(parent, QStringLiteral("Servidor Inválido, verifique as configurações do boleto !"));
            return false;
        }
        // The server works on every marked slip at each request: one request per address.
        if (pedidos.contains(endereco))
            continue;
        pedidos << endereco;
        EnviaRequisicaoPost(endereco);
    }
    return true;
}

bool SolicitaNossoNumero(const QString& codigoEmpresa, const std::function<void()>& pesquisa, QWidget* parent)
{
    const QString tabela = TabelaBoletos(codigoEmpresa);
    core::Conexao& cx = core::CONEXAO_GERAL();
    for (;;) {
        if (pesquisa)
            pesquisa();
        else
            LimpaSelecaoBoletos(tabela);
        // The ids are kept twice in the same order: as numbers for marking, as variants for
        // binding to the placeholders.
        QList<qlonglong> lote;
        QVariantList valores;
        for (core::Registros r = cx.consulta(QStringLiteral("SELECT id_pedido FROM %1 WHERE IFNULL(nossonum, '') = '' "
                                                            "ORDER BY id_pedido LIMIT 10")
                                                 .arg(tabela));
             !r.eof(); r.proximo()) {
            lote << r.campo(0).toLongLong();
            valores << lote.last();
        }
        if (lote.isEmpty())
            return true;
        // Marks add up within a pass, and each one is followed by a request before the next slip
        // is marked.
        for (qlonglong id : lote) {
            MarcaBoleto(tabela, id, true);
            if (!RequisitaServidorBoletos(codigoEmpresa, parent))
                return false;
        }
        // The pass is measured on its own ids only. If 3 of 10 slips got a number, the loop goes
        // on and the next pass takes the 7 left over along with later ones, as far as they are
        // among the lowest ids. With none numbered the same rows would be selected forever, so the
        // run stops here.
        const core::Registros numerados = cx.consulta(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IFNULL(nossonum, '') <> '' AND id_pedido IN (%2)")
                .arg(tabela, listaDeIds(lote)),
            valores);
        if (numerados.campo(0).toLongLong() == 0) {
            avisoBoleto(parent, QString::fromUtf8(ErroNossoNumero));
            return false;
        }
    }
}

bool SolicitaLinhaDigitavel(const QString& codigoEmpresa, QWidget* parent)
{
    if (!RequisitaServidorBoletos(codigoEmpresa, parent))
        return false;
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT linha, codbarra, nossonum FROM %1 WHERE IFNULL(selecao, '') <> '' "
                       "AND selecao_terminal = ? ORDER BY id_pedido LIMIT 1")
            .arg(TabelaBoletos(codigoEmpresa)),
        {core::NomeComputador()});
    // The request has succeeded by now, so an empty result just means this workstation has nothing
    // marked.
    if (r.vazio())
        return true;
    if (r.texto(0).isEmpty()) {
        avisoBoleto(parent, QStringLiteral("Erro ao gerar linha digitável, entre em contato com o desenvolvedor! "));
        return false;
    }
    if (r.texto(1).isEmpty()) {
        avisoBoleto(parent, QStringLiteral("Erro ao gerar código de barras, entre em contato com o desenvolvedor! "));
        return false;
    }
    if (r.texto(2).isEmpty()) {
        avisoBoleto(parent, QString::fromUtf8(ErroNossoNumero));
        return false;
    }
    return true;
}

} // namespace finance::slips

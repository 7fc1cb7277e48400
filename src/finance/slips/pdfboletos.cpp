/*
 * Turns the slips selected on this workstation into PDF files and records them as confirmed.
 * GeraPdfBoletos() takes one slip per call and marks it, so that the next call finds the next one;
 * ImprimeBoletosSelecionados() puts the whole processed selection into one report, saves it and
 * shows it. Both query the slips, check bar codes and folder, fill a report layout and update the
 * table last. The one-letter marks in the selecao column, compared with case, carry the progress
 * between calls.
 */
#include "pdfboletos.h"

#include "boletos.h"
#include "modboletos.h"

#include "core/arquivos.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/registros.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "reports/engine/relatorio.h"

#include <QDir>

#include <algorithm>

namespace finance::slips {
namespace {

// The configuration row the slips of a firm print with: not deleted,
// BRADESCO first (as the remittance takes it).
const char* const ConfiguracaoDoBoleto =
    "c.id = (SELECT k.id FROM CONFIGURA_BOLETO k WHERE k.boleto_empresa = ? AND IFNULL(k.boleto_conf_status, '') <> 'E' "
    "ORDER BY CASE WHEN k.boleto_banco = 'BRADESCO' THEN 0 ELSE 1 END, k.id LIMIT 1)";

// The configuration columns the layouts read (the slip's own id stays "id").
const char* const ColunasConfiguracaoBoleto =
    "c.boleto_banco, c.boleto_agencia, c.boleto_conta, c.boleto_dig, c.boleto_carteira, c.boleto_codbanco, "
    "c.boleto_especiedoc, c.boleto_aceite, c.boleto_usobanco, c.boleto_empresa, c.boleto_usacupom";

// Both kinds of slash go, since the result becomes part of a file name: "12/34" gives "1234".
QString semBarrasBoleto(QString texto)
{
    texto.remove(u'/');
    texto.remove(u'\\');
    return texto;
}

// A number column or a text one ("0.05" as the slips keep juros).
QString duasCasasBoleto(const QVariant& v)
{
    // A text goes to the parser that takes the screen or the SQL form, other types to
    // NumeroDoValor(). What neither can read as a number becomes zero through value_or().
    const std::optional<core::Decimal> d = v.typeId() == QMetaType::QString
        ? core::LeNumeroTelaOuSql(v.toString().trimmed())
        : core::NumeroDoValor(v);
    return d.value_or(core::Decimal()).arredonda(2).formata(2);
}

void avisaBoleto(QWidget* parent, const QString& texto) { platform::aviso(parent, texto, platform::Icon::Information); }

// Every slip of the set has a bar code of 44 digits; else the message.
bool codigosDeBarrasValidos(core::Registros& r, QWidget* parent)
{
    // The whole set is checked before a file is made, so one bad code stops the run. Both ways out
    // put the cursor back on the first row, which the callers rely on when they read r next.
    for (r.primeiro(); !r.eof(); r.proximo()) {
        if (!CodigoBarrasBoletoValido(r.texto(QStringLiteral("codbarra")))) {
            avisaBoleto(parent, QStringLiteral("O código de barras do boleto do documento %1 não tem os 44 dígitos do "
                                               "boleto bancário, nenhum boleto foi gerado.")
                                    .arg(r.texto(QStringLiteral("id_pedido"))));
            r.primeiro();
            return false;
        }
    }
    r.primeiro();
    return true;
}

// The slip folder, local; empty after the message when it is missing.
QString pastaPdf(QWidget* parent)
{
    const QString pasta = core::PastaExiste(QString::fromLatin1(PastaPdfBoletos));
    if (pasta.isEmpty()) {
        avisaBoleto(parent, QStringLiteral("A pasta %1 não existe, nenhum boleto foi gerado.")
                                .arg(QString::fromLatin1(PastaPdfBoletos)));
        return {};
    }
    return platform::caminho(pasta);
}

void mostraErroRelatorio(QWidget* parent, const core::Erro& e)
{
    platform::aviso(parent, e.texto(), platform::Icon::Critical, QObject::tr("Atenção"));
}

QString textoAgenciaConta(const reports::Formatacao& f)
{
    return f.texto(QStringLiteral("empresa_agencia")) + QStringLiteral(" / ") + f.texto(QStringLiteral("empresa_conta"))
         + QStringLiteral(" - ") + f.texto(QStringLiteral("empresa_dig"));
}

} // namespace

LocalPagamento LocalDePagamento(const QString& codigoBanco)
{
    // The code must match exactly after trimming. "001-9" returns no text, just the first flag, so
    // that the layout's own wording stays. Whatever matches no case, an empty code included, gets
    // the last text and the flag that adds the account to the agency.
    const QString b = codigoBanco.trimmed();
    if (b == u"237-2")
        return {QStringLiteral("Pagável Preferencialmente nas agências do Bradesco.")};
    if (b == u"104-0")
        return {QStringLiteral("Pagável Preferencialmente nas agências da Caixa.")};
    if (b == u"0109")
        return {QStringLiteral("Pagável em qualquer banco até o vencimento.")};
    if (b == u"001-9")
        return {QString(), true};
    return {QStringLiteral("Pagável Preferencialmente nas cooperativas de crédito do SICRED"), false, true};
}

QString NomePdfActvBoleto(const QString& id, const QString& sacado, const QString& cpfCnpj)
{
    // The name starts after the first hyphen, and the inserted text holds one, so a sacado without
    // a hyphen leaves just the document number. With id 77, sacado "12 - ANA" and number
    // 123.456.789-01, the name built is "77 - ANA  CPFCNPJ - 123.456.789-01.pdf".
    const QString sacado2 = semBarrasBoleto(sacado + QStringLiteral("  CPF/CNPJ - ") + cpfCnpj);
    const qsizetype traco = sacado2.indexOf(u'-');
    const QString nome = traco < 0 ? QString() : sacado2.mid(traco + 1).trimmed();
    // At most 120 characters before ".pdf": a name the file systems hold
    // (255 bytes) whatever the payer's name.
    return platform::nomeBaseSeguro((semBarrasBoleto(id) + QStringLiteral(" - ") + nome).left(120).trimmed()
                                    + QStringLiteral(".pdf"));
}

QString NomePdfActvBoletoTovin(const QString& ultimoSacado, const QStringList& idsPedido)
{
    // The cut to 80 characters comes before the extension is added, so a long list of orders loses
    // its tail and not the ".pdf". Payer "ANA" with orders 10 and 11 gives "ANA - 10, 11.pdf".
    const QString nome = (semBarrasBoleto(ultimoSacado) + QStringLiteral(" - ") + idsPedido.join(QStringLiteral(", ")))
                             .left(80);
    return platform::nomeBaseSeguro(nome + QStringLiteral(".pdf"));
}

bool CodigoBarrasBoletoValido(const QString& codbarra)
{
    // The digits must be "0" to "9" with nothing between them, so the 47-digit line meant for
    // typing, or a code with spaces or dots, is refused.
    return codbarra.size() == 44
        && std::all_of(codbarra.begin(), codbarra.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool GeraPdfBoletos(const QString& codigoEmpresa, bool usaCupom, const std::function<bool()>& passoLinha,
                    QWidget* parent)
{
    // The step runs before the query, so what it changes in the table is already seen there; false
    // from it ends the call before the slips are read. An empty function skips the step.
    if (passoLinha && !passoLinha())
        return false;
    const QString tabela = TabelaBoletos(codigoEmpresa);
    core::Conexao& cx = core::CONEXAO_GERAL();
    // Just the BOLETO table is asked for numero_cupom; for another table an empty literal keeps
    // the alias numero_cupom_boleto present, because the layout is pointed at it when usaCupom is
    // set.
    const QString cupom = tabela == u"BOLETO" ? QStringLiteral("b.numero_cupom") : QStringLiteral("''");
    // BINARY makes the marks case-sensitive, which keeps the "B" written below out of the
    // selection. The first placeholder lies in the join condition, ahead of selecao_terminal, so
    // the values follow that order. LEFT JOIN keeps a slip whose firm has no EMPRESAS row, and
    // LIMIT 1 takes the first by order and id.
    core::Registros r = cx.consulta(
        QStringLiteral("SELECT b.*, CONCAT(IFNULL(b.sacado, ''), '  CPF/CNPJ - ', IFNULL(b.cpf_cnpj, '')) AS sacado2, "
                       "%1 AS numero_cupom_boleto, e.EMP_NOM AS empresa_identificacao, e.EMP_END AS empresa_endereco, "
                       "e.EMP_UF AS empresa_estado, e.EMP_CNPJ AS empresa_cnpj_cpf, %2 "
                       "FROM %3 b JOIN CONFIGURA_BOLETO c ON %4 LEFT JOIN EMPRESAS e ON e.EMP_COD = c.boleto_empresa "
                       "WHERE BINARY b.selecao IN ('X', 'b') AND b.selecao_terminal = ? ORDER BY b.id_pedido, b.id LIMIT 1")
            .arg(cupom, QString::fromLatin1(ColunasConfiguracaoBoleto), tabela,
                 QString::fromLatin1(ConfiguracaoDoBoleto)),
        {codigoEmpresa.trimmed(), core::NomeComputador()});
    if (r.vazio())
        return false;
    if (!codigosDeBarrasValidos(r, parent))
        return false;
    const QString pasta = pastaPdf(parent);
    if (pasta.isEmpty())
        return false;
    const QString id = r.texto(QStringLiteral("id"));
    const QString arquivo =
        QDir(pasta).filePath(NomePdfActvBoleto(id, r.texto(QStringLiteral("sacado")), r.texto(QStringLiteral("cpf_cnpj"))));
    try {
        reports::Relatorio rel = reports::Relatorio::daArea(QStringLiteral("slips"), QStringLiteral("ActvBoleto"));
        // Firm 1 has its own setting; other codes share the second one.
        const QString agencia = core::LeConfigura(codigoEmpresa.trimmed() == u"1"
                                                      ? QStringLiteral("CONF_BOLETO_AGENCIA_CONTA_1")
                                                      : QStringLiteral("CONF_BOLETO_AGENCIA_CONTA_2"));
        const QString contato = core::LeConfigura(QStringLiteral("CONF_BOLETO_EMAIL_CONTATO"));
        rel.elemento(QStringLiteral("fldAgencia1")).texto = agencia;
        rel.elemento(QStringLiteral("fldAgencia2")).texto = agencia;
        rel.elemento(QStringLiteral("fldDataDoc")).campo = QStringLiteral("data_procesamento");
        rel.elemento(QStringLiteral("fldDataProc")).campo = QStringLiteral("data_procesamento");
        rel.elemento(QStringLiteral("fldCarteira")).texto = QStringLiteral("09");
        rel.elemento(QStringLiteral("lblDuvida")).texto += contato;
        rel.elemento(QStringLiteral("fldRodape")).texto =
            core::LeConfigura(QStringLiteral("CONF_BOLETO_EMAIL_EMPRESA")) + QStringLiteral(" - Boleto Bancário");
        const QString crlf = QStringLiteral("\r\n");
        // The amounts are read once from r, not per formatted row, which works because the query
        // returns a single slip and the cursor stands on it.
        rel.elemento(QStringLiteral("fldInstrucoes")).texto =
            QStringLiteral("- Sr. Caixa, cobrar multa de R$ ") + core::NuloParaVazio(r.campo(QStringLiteral("taxa")))
            + QStringLiteral(" após o vencimento e Juros de R$ ") + core::NuloParaVazio(r.campo(QStringLiteral("juros")))
            + crlf + QStringLiteral("- Protestar 05 dias após o vencimento") + crlf + crlf
            + QStringLiteral("- Em caso de dúvidas entre em contato conosco: ") + contato + crlf
            + QStringLiteral("- Você Também Pode Obter seu Boleto de Outras Formas:") + crlf
            + QStringLiteral("- Visualizar na Tela do Sistema(Caso Tenha Conexão de Internet):") + crlf
            + QStringLiteral("- Solicitar o Codigo de Barras via SMS:") + crlf + QStringLiteral("- Por E-mail:") + crlf
            + QStringLiteral("- No Site da Tovin: ") + core::LeConfigura(QStringLiteral("CONF_BOLETO_SITE"))
            + QStringLiteral(":") + crlf;
        const QString documento = usaCupom ? QStringLiteral("numero_cupom_boleto") : QStringLiteral("id_pedido");
        rel.elemento(QStringLiteral("fldNumDoc1")).campo = documento;
        rel.elemento(QStringLiteral("fldNumDoc2")).campo = documento;
        rel.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
            f.elemento(QStringLiteral("fldMulta")).visivel = f.texto(QStringLiteral("multa")).trimmed() != u"0";
            f.elemento(QStringLiteral("fldTaxa")).visivel = false;
            f.elemento(QStringLiteral("fldDesconto")).visivel = false;
            const LocalPagamento local = LocalDePagamento(f.texto(QStringLiteral("boleto_codbanco")));
            if (!local.mantemLayout)
                f.elemento(QStringLiteral("fldLocal")).texto = local.texto;
            // Appended to the agency set above: "1234", account 56789 and digit 0 give "1234 /
            // 56789 - 0". Since it adds to the text already there, it relies on the report having
            // a single row.
            if (local.agenciaComConta) {
                const QString conta = f.texto(QStringLiteral("boleto_conta"));
                const QString dig = f.texto(QStringLiteral("boleto_dig"));
                for (const char* n : {"fldAgencia1", "fldAgencia2"}) {
                    reports::Elemento& e = f.elemento(QString::fromLatin1(n));
                    e.texto = e.texto + QStringLiteral(" / ") + conta + QStringLiteral(" - ") + dig;
                }
            }
            const QString valor = duasCasasBoleto(f.campo(QStringLiteral("valor")));
            for (const char* n : {"fldValor1", "fldValor2", "fldValor3"})
                f.elemento(QString::fromLatin1(n)).texto = valor;
        });
        rel.defineRegistros(r);
        // Leaving here skips the update, so the slip keeps its mark and the next call can pick it
        // again.
        if (!rel.geraPdf(arquivo, parent))
            return false;
    } catch (const core::Erro& e) {
        mostraErroRelatorio(parent, e);
        return false;
    }
    // The mark and the workstation are tested again so that a slip changed in the meantime is not
    // confirmed. With selecao now "B" the slip no longer fits the query above, and the next call
    // moves to the following one.
    cx.executa(QStringLiteral("UPDATE %1 SET confirmado = 'C', selecao = 'B' WHERE id = ? AND BINARY selecao IN ('X', 'b') "
                              "AND selecao_terminal = ?")
                   .arg(tabela),
               {id, core::NomeComputador()});
    return true;
}

bool ImprimeBoletosSelecionados(const QString& codigoEmpresa, QWidget* parent)
{
    if (!SolicitaLinhaDigitavel(codigoEmpresa, parent))
        return false;
    const QString tabela = TabelaBoletos(codigoEmpresa);
    core::Conexao& cx = core::CONEXAO_GERAL();
    const QString terminal = core::NomeComputador();
    // Unlike GeraPdfBoletos(), this takes every slip marked "b" and leaves those still at "X". The
    // joins to EMPRESAS and CLIENTES are inner ones, so a slip without its firm or customer row is
    // left out. The aliases give the report its field names; clicnpj carries CLICPF for a customer
    // of type "F" and CLICNPJ otherwise.
    core::Registros r = cx.consulta(
        QStringLiteral(
            "SELECT b.*, %1, e.EMP_NOM AS empresa_identificacao, e.EMP_END AS empresa_endereco, "
            "e.EMP_UF AS empresa_estado, e.EMP_CNPJ AS empresa_cnpj_cpf, "
            "CONCAT(IFNULL(cl.CLICOD, ''), ' - ', IFNULL(cl.CLINOM, ''), ' - ', IFNULL(cl.CLICNPJ, '')) AS cliente, "
            "CONCAT(IFNULL(cl.CLIEND, ''), ' - ', IFNULL(cl.CLIBAI, '')) AS cliente_endereco, "
            "CONCAT(IFNULL(cl.CLICID, ''), ' - ', IFNULL(cl.CLIUF, ''), ' - ', IFNULL(cl.CLICEP, '')) AS cliente_uf_cep, "
            "c.boleto_agencia AS empresa_agencia, c.boleto_conta AS empresa_conta, c.boleto_dig AS empresa_dig, "
            "c.boleto_carteira AS carteira, b.data_procesamento AS data_processamento, "
            "b.data_procesamento AS data_emissao, cl.CLIRG AS clirg, cl.CLINOM AS clinom, "
            "CASE WHEN cl.CLITIPO = 'F' THEN cl.CLICPF ELSE cl.CLICNPJ END AS clicnpj "
            "FROM %2 b JOIN CONFIGURA_BOLETO c ON %3 JOIN EMPRESAS e ON e.EMP_COD = c.boleto_empresa "
            "JOIN CLIENTES cl ON cl.CLICOD = b.id_sacado "
            "WHERE BINARY b.selecao = 'b' AND b.selecao_terminal = ? ORDER BY b.id_pedido, b.id")
            .arg(QString::fromLatin1(ColunasConfiguracaoBoleto), tabela, QString::fromLatin1(ConfiguracaoDoBoleto)),
        {codigoEmpresa.trimmed(), terminal});
    if (r.vazio())
        return false;
    if (!codigosDeBarrasValidos(r, parent))
        return false;
    const QString pasta = pastaPdf(parent);
    if (pasta.isEmpty())
        return false;
    // Gathered in one pass before the report is built. ids keeps the raw values for the update at
    // the end; ultimoSacado ends as the payer of the last row, so the file is named after the last
    // slip in the query's order.
    QStringList idsPedido;
    QVariantList ids;
    QString ultimoSacado;
    for (r.primeiro(); !r.eof(); r.proximo()) {
        idsPedido << r.texto(QStringLiteral("id_pedido"));
        ids << r.campo(QStringLiteral("id"));
        ultimoSacado = r.texto(QStringLiteral("sacado"));
    }
    // The pass above leaves the cursor past the end, so it goes back to the start before the
    // report takes the set.
    r.primeiro();
    try {
        reports::Relatorio rel = reports::Relatorio::daArea(QStringLiteral("slips"), QStringLiteral("ActvBoletoTovin"));
        const QString contato = core::LeConfigura(QStringLiteral("CONF_BOLETO_EMAIL_CONTATO"));
        rel.elemento(QStringLiteral("lblDuvidas")).texto += contato;
        rel.elemento(QStringLiteral("lblContato2")).texto = contato;
        rel.elemento(QStringLiteral("lblSite")).texto +=
            core::LeConfigura(QStringLiteral("CONF_BOLETO_SITE")) + QStringLiteral(":");
        rel.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
            const QString agencia = textoAgenciaConta(f);
            f.elemento(QStringLiteral("fldAgencia1")).texto = agencia;
            f.elemento(QStringLiteral("fldAgencia2")).texto = agencia;
            const QString valor = duasCasasBoleto(f.campo(QStringLiteral("valor")));
            for (const char* n : {"fldValor1", "fldValor2", "fldValor3"})
                f.elemento(QString::fromLatin1(n)).texto = valor;
            f.elemento(QStringLiteral("fldInstrucoes")).texto =
                QStringLiteral("- Sr. Caixa, cobrar multa de R$ ") + duasCasasBoleto(f.campo(QStringLiteral("taxa")))
                + QStringLiteral(" após o vencimento e Juros de R$ ") + duasCasasBoleto(f.campo(QStringLiteral("juros")))
                + QStringLiteral(" ao Dia");
        });
        rel.defineRegistros(r);
        rel.geraPdf(QDir(pasta).filePath(NomePdfActvBoletoTovin(ultimoSacado, idsPedido)), parent);
        rel.visualiza(parent);
    } catch (const core::Erro& e) {
        mostraErroRelatorio(parent, e);
        // Returning here leaves selecao and confirmado as they were, so the same slips can be
        // printed again.
        return false;
    }
    // The window closed: this workstation's slips the server processed ("b",
    // exactly: "B" is a PDF waiting to be mailed) are marked again, and the
    // printed slips are confirmed in their own table.
    cx.executa(QStringLiteral("UPDATE BOLETO SET selecao = 'X' WHERE BINARY selecao = 'b' AND selecao_terminal = ?"),
               {terminal});
    // One placeholder is made per slip, three ids giving "?,?,?". The list cannot be empty,
    // because an empty set has already returned.
    cx.executa(QStringLiteral("UPDATE %1 SET confirmado = 'C' WHERE id IN (%2)")
                   .arg(tabela, QStringList(ids.size(), QStringLiteral("?")).join(u',')),
               ids);
    return true;
}

} // namespace finance::slips

/*
 * Creates or refreshes bank slips from receivables, either for one account, for the accounts of a
 * collection date, or as a monthly batch that also creates the receivables. Each path reads its
 * source rows, derives the amount, fine and interest through CalculaValoresBoleto, writes the slip
 * and then sets the document number of the receivable, all inside one transaction. A slip is tied
 * to its receivable by ID_PEDIDO holding COR_ID. Single writes collect their columns in a field
 * list shared through core, which must be cleared before each statement; the monthly batch uses
 * multi-row inserts instead.
 */
#include "geraboletos.h"

#include "boletos.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/inserevarios.h"
#include "core/insertupdate.h"
#include "platform/relogio.h"

#include <QHash>
#include <QSet>
#include <QUuid>

namespace finance::slips {
namespace {
// Both rates are exact decimals, so the cent rounding in CalculaValoresBoleto is not disturbed by
// binary fractions.
const core::Decimal TaxaMultaBoleto = core::Decimal::deMantissa(2, 2);       // 0.02
const core::Decimal TaxaJurosBoleto = core::Decimal::deMantissa(67, 5);      // 0.00067

// Text that cannot be read as a number falls back to a default Decimal, so one bad column does not
// interrupt a run.
core::Decimal decimalDoBanco(const QString& texto) { return core::Decimal::leSql(texto.trimmed()).value_or(core::Decimal()); }

QString sacadoDoCliente(const core::Registros& r)
{
    // Used by the monthly batch only; escreveBoletoDaConta builds the same text with a separator
    // chosen by its caller.
    return r.texto("CLICOD").trimmed() + QStringLiteral("  -  ") + r.texto("CLIRAZ");
}
QString enderecoDoCliente(const core::Registros& r)
{
    return r.texto("CLIEND") + QStringLiteral("   ") + r.texto("CLIBAI");
}
QString cidadeDoCliente(const core::Registros& r)
{
    return r.texto("CLICID") + QStringLiteral("  Estado-: ") + r.texto("CLIUF") + QStringLiteral(" CEP-  ")
         + r.texto("CLICEP");
}
// Goes into both customer queries as %1. The text helpers above read these columns by name, so a
// column dropped here breaks them and the slip's CNPJ field.
const char* const ColunasClienteBoleto = "CLICOD, CLIRAZ, CLIEND, CLIBAI, CLICID, CLIUF, CLICEP, CLICNPJ";

// Accepts one to nine digits, with no sign or inner space. The length limit keeps the later
// conversion far from overflow: the largest value is 999999999.
bool numeroInteiro(const QString& s)
{
    if (s.isEmpty() || s.size() > 9)
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}
} // namespace

ValoresBoleto CalculaValoresBoleto(const core::Decimal& valor)
{
    // Fine and interest come from the amount as received, not from its rounded form, and each is
    // rounded once to cents. For 1000.00 the result is 1000.00, 20.00 and 0.67. The values are in
    // the order valor, taxa, juros, which has to match the struct.
    return {valor.arredonda(2), (valor * TaxaMultaBoleto).arredonda(2), (valor * TaxaJurosBoleto).arredonda(2)};
}

namespace {
// The write shared by the control form and the issue windows.
EscritaBoleto escreveBoletoDaConta(const QString& codigoEmpresa, qlonglong numero, const QString& separador,
                                   const QString& instrucoes, bool terminaEmU)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    EscritaBoleto escrita = EscritaBoleto::NaoEncontrado;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // Set again at the start of the body, so that if the transaction body runs more than once
        // no outcome of an earlier pass survives.
        escrita = EscritaBoleto::NaoEncontrado;
        // The account has to belong to the given company and its customer has to be active,
        // otherwise nothing is found. FOR UPDATE locks the rows until the transaction ends, so a
        // concurrent run cannot change the same account between this read and the writes. The
        // amount is read as text to keep its exact decimals.
        const core::Registros r = cx.consulta(
            QStringLiteral("SELECT %1, COR_ID, COR_LOJA, CAST(COR_VARPAC AS CHAR) AS VALOR, COR_VENC "
                           "FROM CLIENTES, CONTAS_RECEBER WHERE CLISTATUS = 'A' AND COR_EMI = ? AND COR_ID = ? "
                           "AND COR_CLI = CLICOD FOR UPDATE")
                .arg(QLatin1String(ColunasClienteBoleto)),
            {codigoEmpresa.trimmed(), numero});
        // Leaves before any write, with the outcome still NaoEncontrado.
        if (r.vazio())
            return;
        const QString tabela = TabelaBoletos(codigoEmpresa);
        const qlonglong corId = r.campo("COR_ID").toLongLong();
        const ValoresBoleto v = CalculaValoresBoleto(decimalDoBanco(r.texto("VALOR")));
        const QString vencimento = r.campo("COR_VENC").toDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The fields added from here on go into whichever statement runs next, the update or the
        // insert. Without the clearing, columns left by earlier code would be written too.
        core::LimpaCamposValores();
        core::AdicionaCampoValor(QStringLiteral("TAXA"), v.taxa.paraSql(2));
        core::AdicionaCampoValor(QStringLiteral("JUROS"), v.juros.paraSql(2));
        core::AdicionaCampoValor(QStringLiteral("DATA_VENCIMENTO"), vencimento);
        core::AdicionaCampoValor(QStringLiteral("VALOR"), v.valor.paraSql(2));
        // With empty instructions the column is left out, so an update keeps the text already on
        // the slip.
        if (!instrucoes.isEmpty())
            core::AdicionaCampoValor(QStringLiteral("instrucoes2"), instrucoes, QStringLiteral("Mensagem Boleto"));
        // A receivable has one slip, looked up by ID_PEDIDO. An existing slip gets new amounts and
        // due date and goes back to CONFIRMADO "N", while its customer data and bank numbers stay
        // as they are.
        if (core::ExisteRegistro(tabela, QStringLiteral("ID_PEDIDO = ?"), {corId})) {
            core::AdicionaCampoValor(QStringLiteral("CONFIRMADO"), QStringLiteral("N"));
            core::ExecutaUpdate(tabela, QStringLiteral("ID_PEDIDO = ?"), {corId});
            escrita = EscritaBoleto::Atualizado;
        } else {
            const QString hoje = platform::hoje().toString(QStringLiteral("yyyy-MM-dd"));
            core::AdicionaCampoValor(QStringLiteral("sacado"), r.texto("CLICOD").trimmed() + separador + r.texto("CLIRAZ"),
                                     QStringLiteral("Sacado"));
            core::AdicionaCampoValor(QStringLiteral("endereco"), enderecoDoCliente(r), QStringLiteral("Endereço"));
            core::AdicionaCampoValor(QStringLiteral("cidade"), cidadeDoCliente(r), QStringLiteral("Cidade"));
            core::AdicionaCampoValor(QStringLiteral("cpf_cnpj"), r.texto("CLICNPJ"), QStringLiteral("CPF/CNPJ"));
            core::AdicionaCampoValor(QStringLiteral("data_procesamento"), hoje);
            core::AdicionaCampoValor(QStringLiteral("receber_ate"), hoje);
            core::AdicionaCampoValor(QStringLiteral("id_pedido"), QString::number(corId));
            core::AdicionaCampoValor(QStringLiteral("id_sacado"), r.texto("CLICOD").trimmed());
            core::AdicionaCampoValor(QStringLiteral("bank"), QStringLiteral("2"));
            // A new slip starts as "U", unlike a refreshed one, which was set to "N" above.
            core::AdicionaCampoValor(QStringLiteral("confirmado"), QStringLiteral("U"));
            // A new slip starts with its marks and numbers empty (not Null, which
            // the control form's filters would never list) and remessa "N".
            for (const char* c : {"selecao", "nossonum", "linha", "codbarra", "pago"})
                core::AdicionaCampoValor(QString::fromLatin1(c), QString());
            core::AdicionaCampoValor(QStringLiteral("remessa"), QStringLiteral("N"));
            core::ExecutaInsert(tabela);
            escrita = EscritaBoleto::Inserido;
        }
        // Starts a new statement on another table; the slip's columns must not reach
        // CONTAS_RECEBER.
        core::LimpaCamposValores();
        // The document number is the account's id padded with zeros to 13 places: 4521 becomes
        // 0000000004521.
        core::AdicionaCampoValor(QStringLiteral("COR_DOCUMENTO"), QString::number(corId).rightJustified(13, u'0'));
        core::ExecutaUpdate(QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_ID = ? AND COR_LOJA = ?"),
                            {corId, r.texto("COR_LOJA")});
        // Matters for a slip that already existed, since the update above left it at "N"; a new
        // one is "U" already.
        if (terminaEmU) {
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("CONFIRMADO"), QStringLiteral("U"));
            core::ExecutaUpdate(tabela, QStringLiteral("ID_PEDIDO = ?"), {corId});
        }
        // Slip and document number are committed together, so neither is stored without the other.
        t.commit();
    });
    return escrita;
}

QString tresCasasGerador(const core::Decimal& d) { return d.arredonda(3).formata(3); }
} // namespace

// True when a slip was inserted or updated; either way it ends as CONFIRMADO "U". Text that is not
// a plain number gives false without touching the database.
bool GeraBoletoDaConta(const QString& codigoEmpresa, const QString& numero)
{
    const QString n = numero.trimmed();
    if (!numeroInteiro(n))
        return false;
    return escreveBoletoDaConta(codigoEmpresa, n.toLongLong(), QStringLiteral("  -  "), QString(), true)
        != EscritaBoleto::NaoEncontrado;
}

EscritaBoleto EmiteBoletoDaConta(const EmissaoConta& e, qlonglong numero)
{
    // Passing false leaves a refreshed slip at CONFIRMADO "N", where GeraBoletoDaConta would end
    // at "U".
    return escreveBoletoDaConta(e.codigoEmpresa, numero, e.separadorSacado, e.instrucoes, false);
}

// Picks one of three texts by comparing the formatted quantities. With 120 collected and a limit
// of 100 the excess is 20, the texts differ and both are shown. With a limit of 0 the excess
// equals the quantity, so only the quantity appears if the weight is not zero. With equal texts
// and zero weight the monthly wording is used.
QString InstrucaoBoletoGerador(const core::Decimal& coletado, const core::Decimal& limite, const core::Decimal& peso,
                               const core::Decimal& valorConta)
{
    const core::Decimal excesso = coletado - limite;
    QString q = tresCasasGerador(coletado);
    QString e = tresCasasGerador(excesso);
    // Below the limit, for example 80 against 100, both texts become the same, which rules out the
    // form with an excess.
    if (excesso.negativo()) {
        q = QStringLiteral("0,00");
        e = QStringLiteral("0,00");
    }
    const QString valor = valorConta.arredonda(2).formata(2);
    // The rounded texts are compared, not the numbers, so a limit too small to show in three
    // decimals counts as none. Collecting exactly the limit still takes this form, with an excess
    // of zero.
    if (q != e)
        return QStringLiteral("Qtd. Coleta    ") + q + QStringLiteral("    Qtd. Exedida:") + e
             + QStringLiteral("    Valor R$:") + valor;
    if (!peso.ehZero())
        return QStringLiteral("Qtd. Coleta    ") + q + QStringLiteral("    Valor R$:") + valor;
    return QStringLiteral("Mensalista     Qtd. Exedida:0,000    Valor R$:") + valor;
}

// Returns how many accounts were handled, whether their slip was new or refreshed. Running it
// again for the same date updates the existing slips instead of adding second ones.
int GeraBoletosGerador(const QDate& dataColeta)
{
    core::Conexao& cx = core::CONEXAO_GERAL();
    int feitos = 0;
    const QString hoje = platform::hoje().toString(QStringLiteral("yyyy-MM-dd"));
    core::EmTransacao(cx, [&](core::Transacao& t) {
        feitos = 0;
        // The collection date is found inside COR_LOG, as the eight characters from position 21,
        // so the dd/MM/yy form must match that text exactly. Accounts with a remark in COR_OBS are
        // left out.
        core::Registros r = cx.consulta(
            QStringLiteral("SELECT GER_COD, GER_FANTASIA, GER_ENDERECO, GER_BAIRRO, GER_CIDADE, GER_ESTADO, GER_CEP, "
                           "GER_CNPJ, CAST(GER_ISS AS CHAR) AS ISS, CAST(GER_FRETE AS CHAR) AS FRETE, "
                           "CAST(GER_LIMITE AS CHAR) AS LIMITE, CAST(GER_PESO AS CHAR) AS PESO, COR_ID, COR_LOJA, "
                           "CAST(COR_VALOR AS CHAR) AS VALOR, CAST(COR_QTD_RES AS CHAR) AS QTD, COR_VENC "
                           "FROM GERADOR, CONTAS_RECEBER WHERE GER_COD = COR_CLI AND SUBSTRING(COR_LOG, 21, 8) = ? "
                           "AND (COR_OBS IS NULL OR COR_OBS = '') ORDER BY COR_ID FOR UPDATE"),
            {dataColeta.toString(QStringLiteral("dd/MM/yy"))});
        for (; !r.eof(); r.proximo()) {
            const core::Decimal valorConta = decimalDoBanco(r.texto("VALOR"));
            // The ISS percentage is taken off the account amount and the freight added afterwards,
            // so freight is not reduced by ISS. For 1000.00 with ISS 5 and freight 30.00 the slip
            // is 1000 - 50 + 30 = 980.00, with a fine of 19.60 and interest of 0.66.
            const core::Decimal valor = valorConta - valorConta * decimalDoBanco(r.texto("ISS")) / core::Decimal(100)
                                      + decimalDoBanco(r.texto("FRETE"));
            const ValoresBoleto v = CalculaValoresBoleto(valor);
            // The instruction text gets the account amount before ISS and freight, so it can
            // differ from the slip's own value.
            const QString instrucao = InstrucaoBoletoGerador(decimalDoBanco(r.texto("QTD")),
                                                             decimalDoBanco(r.texto("LIMITE")),
                                                             decimalDoBanco(r.texto("PESO")), valorConta);
            const qlonglong corId = r.campo("COR_ID").toLongLong();
            const QString vencimento = r.campo("COR_VENC").toDate().toString(QStringLiteral("yyyy-MM-dd"));
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("instrucoes2"), instrucao, QStringLiteral("Instruções"));
            core::AdicionaCampoValor(QStringLiteral("TAXA"), v.taxa.paraSql(2));
            core::AdicionaCampoValor(QStringLiteral("JUROS"), v.juros.paraSql(2));
            core::AdicionaCampoValor(QStringLiteral("DATA_VENCIMENTO"), vencimento);
            core::AdicionaCampoValor(QStringLiteral("VALOR"), v.valor.paraSql(2));
            // An existing slip only gets the five fields collected so far; payer data and bank
            // numbers are written on insert alone.
            if (core::ExisteRegistro(QStringLiteral("BOLETO"), QStringLiteral("ID_PEDIDO = ?"), {corId})) {
                core::ExecutaUpdate(QStringLiteral("BOLETO"), QStringLiteral("ID_PEDIDO = ?"), {corId});
            } else {
                const QString cod = r.texto("GER_COD").trimmed();
                core::AdicionaCampoValor(QStringLiteral("sacado"), cod + QStringLiteral("  ") + r.texto("GER_FANTASIA"),
                                         QStringLiteral("Sacado"));
                core::AdicionaCampoValor(QStringLiteral("endereco"),
                                         r.texto("GER_ENDERECO") + QStringLiteral("   ") + r.texto("GER_BAIRRO"),
                                         QStringLiteral("Endereço"));
                core::AdicionaCampoValor(QStringLiteral("cidade"),
                                         r.texto("GER_CIDADE") + QStringLiteral("  Estado-: ") + r.texto("GER_ESTADO")
                                             + QStringLiteral(" CEP-  ") + r.texto("GER_CEP"),
                                         QStringLiteral("Cidade"));
                core::AdicionaCampoValor(QStringLiteral("cpf_cnpj"), r.texto("GER_CNPJ"), QStringLiteral("CPF/CNPJ"));
                core::AdicionaCampoValor(QStringLiteral("data_procesamento"), hoje);
                core::AdicionaCampoValor(QStringLiteral("receber_ate"), hoje);
                core::AdicionaCampoValor(QStringLiteral("id_pedido"), QString::number(corId));
                core::AdicionaCampoValor(QStringLiteral("id_sacado"), cod);
                core::AdicionaCampoValor(QStringLiteral("bank"), QStringLiteral("2"));
                for (const char* c : {"selecao", "nossonum", "linha", "codbarra", "pago"})
                    core::AdicionaCampoValor(QString::fromLatin1(c), QString());
                core::AdicionaCampoValor(QStringLiteral("remessa"), QStringLiteral("N"));
                core::ExecutaInsert(QStringLiteral("BOLETO"));
            }
            // Clears the slip's fields before the receivable is updated; the next round of the
            // loop clears again for its own slip.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("COR_DOCUMENTO"), QString::number(corId).rightJustified(13, u'0'));
            core::ExecutaUpdate(QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_ID = ? AND COR_LOJA = ?"),
                                {corId, r.texto("COR_LOJA")});
            ++feitos;
        }
        // One commit covers the whole date, so a failure midway does not leave part of the slips
        // stored.
        t.commit();
    });
    return feitos;
}

bool ExistemBoletosNaFila()
{
    // Looks only at BOLETO2, the table the monthly batch fills, and not at BOLETO.
    return core::ExisteRegistro(QStringLiteral("BOLETO2"), QStringLiteral("CONFIRMADO = 'N'"));
}

// Bills each active slip customer once for the month of the given date. Receivables are inserted
// first under a mark unique to this run, their new ids are read back through it, and the slips are
// then inserted with those ids. Customers already billed are counted in jaFaturados and skipped,
// so a second run in the same month adds only those still lacking.
ResultadoMensal GeraBoletosMes(const QDate& data)
{
    ResultadoMensal resultado;
    core::Conexao& cx = core::CONEXAO_GERAL();
    // The day of the given date is ignored: 5 March 2025 gives a due date of 2025-03-20 and the
    // month text 03/25.
    const QDate vencimento(data.year(), data.month(), 20);
    const QString venc = vencimento.toString(QStringLiteral("yyyy-MM-dd"));
    // This text also serves as the key that recognizes customers already billed for the month.
    // Changing its wording or date form would make earlier receivables go unseen and bill them
    // twice.
    const QString obs = QStringLiteral("MENSALIDADE REF. ") + venc;
    const QString mes = vencimento.toString(QStringLiteral("MM/yy"));
    const QString hoje = platform::hoje().toString(QStringLiteral("yyyy-MM-dd"));
    // The receivables of this run carry this mark until their slips are made.
    const QString marca = QStringLiteral("MENSAL-") + QUuid::createUuid().toString(QUuid::Id128);

    core::EmTransacao(cx, [&](core::Transacao& t) {
        resultado = {};
        QSet<qlonglong> faturados;
        for (core::Registros r = cx.consulta(QStringLiteral("SELECT DISTINCT COR_CLI FROM CONTAS_RECEBER "
                                                            "WHERE COR_EMI = '1' AND COR_OBS = ?"),
                                             {obs});
             !r.eof(); r.proximo())
            faturados.insert(r.campo(0).toLongLong());
        // CLILIMITE holds the monthly amount here, and zero means no billing. The order by name
        // carries over to the inserted rows.
        core::Registros clientes = cx.consulta(
            QStringLiteral("SELECT %1, CAST(CLILIMITE AS CHAR) AS MENSAL FROM CLIENTES WHERE CLIBOLETO = 'S' "
                           "AND CLISTATUS = 'A' AND CLILIMITE <> '0.00' ORDER BY CLINOM")
                .arg(QLatin1String(ColunasClienteBoleto)));
        QList<QVariantList> contas;
        // Keeps each customer's slip values until the receivable's id is known. The 18 values
        // follow the column order of the BOLETO2 insert below, with id_pedido still missing at the
        // end.
        QHash<qlonglong, QVariantList> boletos;
        for (; !clientes.eof(); clientes.proximo()) {
            const qlonglong cod = clientes.texto("CLICOD").trimmed().toLongLong();
            if (faturados.contains(cod)) {
                ++resultado.jaFaturados;
                continue;
            }
            // A customer code that appears twice in the result is billed once; a second receivable
            // would share the same slip data.
            if (boletos.contains(cod))
                continue;
            const ValoresBoleto v = CalculaValoresBoleto(decimalDoBanco(clientes.texto("MENSAL")));
            // The order of these values must match the column list of the insert below.
            // COR_DOCUMENTO takes the run's mark for now.
            contas.append(QVariantList{v.valor.paraSql(2), QStringLiteral("0.00"), QStringLiteral("N"), hoje, hoje,
                                       marca, QStringLiteral("1"), QStringLiteral("1"), venc, cod, obs, mes});
            // Quote characters dropped, as the statement builder stores typed texts.
            boletos.insert(cod, QVariantList{core::semAspas(sacadoDoCliente(clientes)),
                                             core::semAspas(enderecoDoCliente(clientes)),
                                             core::semAspas(cidadeDoCliente(clientes)),
                                             core::semAspas(clientes.texto("CLICNPJ")), hoje, venc, venc,
                                             v.valor.paraSql(2), cod, QStringLiteral("2"), v.taxa.paraSql(2),
                                             v.juros.paraSql(2), QStringLiteral("N"), QString(), QString(),
                                             QString(), QString(), QString()});
        }
        // Nobody left to bill is a normal outcome: gerados stays 0 and jaFaturados is still
        // returned.
        if (contas.isEmpty()) {
            t.commit();
            return;
        }
        core::InsereVarios(cx, QStringLiteral("CONTAS_RECEBER"),
                           {"COR_VARPAC", "COR_TARIFA", "COR_STATUS", "COR_DATLANC", "COR_DATLANC_BOL",
                            "COR_DOCUMENTO", "COR_LOJA", "COR_EMI", "COR_VENC", "COR_CLI", "COR_OBS", "COR_MES"},
                           contas);
        QList<QVariantList> linhas;
        // The batch insert does not hand back the new ids here, so they are read through the mark,
        // which no other run shares.
        for (core::Registros r = cx.consulta(QStringLiteral("SELECT COR_ID, COR_CLI FROM CONTAS_RECEBER "
                                                            "WHERE COR_DOCUMENTO = ? ORDER BY COR_ID"),
                                             {marca});
             !r.eof(); r.proximo()) {
            // value returns a copy, and the id appended to it becomes id_pedido, the last of the
            // 19 columns.
            QVariantList b = boletos.value(r.campo(1).toLongLong());
            b << r.campo(0).toLongLong();
            linhas << b;
        }
        core::InsereVarios(cx, QStringLiteral("BOLETO2"),
                           {"sacado", "endereco", "cidade", "cpf_cnpj", "data_procesamento", "data_vencimento",
                            "receber_ate", "valor", "id_sacado", "bank", "TAXA", "JUROS", "remessa", "selecao",
                            "nossonum", "linha", "codbarra", "pago", "id_pedido"},
                           linhas);
        // Must come after the ids are read, because it removes the mark that finds them. The
        // document number becomes the plain id, without the zero padding used by the single-slip
        // writes.
        cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_DOCUMENTO = COR_ID WHERE COR_DOCUMENTO = ?"), {marca});
        resultado.gerados = static_cast<int>(linhas.size());
        t.commit();
    });
    return resultado;
}

} // namespace finance::slips

/*
 * Prepares service invoices for receivables: finds the pending ones of a month, reserves an RPS
 * number for one and fills the shared field set RPS() with its data. NfsePendentes gives rows
 * holding both receivable and customer columns, TomaNumeroRps writes the number into the
 * receivable, and PreencheRpsNfse needs that number and the same row. The small text functions
 * turn addresses, months and amounts into the forms those steps use.
 */
#include "emissaonfse.h"

#include "modnfse.h"
#include "telasboletos.h"

#include "core/codigos.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/filtros.h"
#include "core/sessao.h"
#include "platform/relogio.h"
#include "shell/frmconfgerais.h"

namespace finance::slips {
namespace {

// Accepts only 0 to 9; QChar::isDigit would also let digits of other scripts through.
bool digitoNfse(QChar c) { return c >= u'0' && c <= u'9'; }

QString finalSemBrancos(QString t)
{
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

// Keeps a registration only if it reads as a number: a word such as "ISENTO" gives an empty text,
// while a number comes back exactly as stored.
QString registroOuNumero(const QString& texto)
{
    return core::LeNumeroTelaOuSql(texto.trimmed()) ? texto : QString();
}

} // namespace

// Walks back from the end over the closing digits: "RUA A, 123 " gives "123". "RUA A" and "RUA 7
// FUNDOS" do not end in a digit and give "10". At most the last ten digits are taken.
QString NumeroDaCasaNfse(const QString& endereco)
{
    const QString t = finalSemBrancos(endereco);
    qsizetype inicio = t.size();
    while (inicio > 0 && digitoNfse(t.at(inicio - 1)) && t.size() - inicio < 10)
        --inicio;
    return inicio == t.size() ? QStringLiteral("10") : t.mid(inicio);
}

// "RUA A, 123" loses "123", then the comma, then the blanks left at the end, and gives "RUA A".
// Commas go wherever they stand in the address.
QString LogradouroNfse(const QString& endereco)
{
    QString t = finalSemBrancos(endereco);
    const QString numero = NumeroDaCasaNfse(t);
    // "10" stands for an address without a number of its own: nothing to take off then.
    if (!t.isEmpty() && digitoNfse(t.back()) && t.endsWith(numero))
        t.chop(numero.size());
    t.remove(u',');
    return core::LimpaCaracteresSemCedilha(finalSemBrancos(t).trimmed());
}

// Rewrites the caller's text in place; false tells that it was no number and has been replaced by
// zero.
bool FormataReceitaBruta(QString& texto)
{
    const std::optional<core::Decimal> v = core::LeNumeroTelaOuSql(texto.trimmed());
    if (!v) {
        texto = QStringLiteral("0,00");
        return false;
    }
    texto = v->paraSql(2);
    return true;
}

// Only the sign of passo counts, and the move is always one month: "12/24" forward gives "01/25",
// "01/24" back gives "12/23". A text without two digits at each end and a length of five gives the
// current month instead.
QString MesVizinhoNfse(const QString& mes, int passo)
{
    const QString m = mes.left(2), a = mes.right(2);
    const auto numero = [](const QString& t) { return t.size() == 2 && digitoNfse(t[0]) && digitoNfse(t[1]); };
    if (mes.size() != 5 || !numero(m) || !numero(a))
        return platform::hoje().toString(QStringLiteral("MM/yy"));
    int mm = m.toInt(), aa = a.toInt();
    if (passo > 0) {
        if (mm >= 12) {
            mm = 1;
            aa = (aa + 1) % 100;
        } else {
            ++mm;
        }
    } else if (mm <= 1) {
        mm = 12;
        // Adding 99 steps one year back without going negative: 00 becomes 99.
        aa = (aa + 99) % 100;
    } else {
        --mm;
    }
    return QStringLiteral("%1/%2").arg(mm, 2, 10, QChar(u'0')).arg(aa, 2, 10, QChar(u'0'));
}

// Pending means COR_RPS is zero, the condition TomaNumeroRps tests again before writing. mes is
// compared as text, so it must have the form stored in COR_MES.
core::Registros NfsePendentes(const QString& mes)
{
    return core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT CONTAS_RECEBER.*, CLIENTES.* FROM CONTAS_RECEBER, CLIENTES WHERE CLICOD = COR_CLI "
                       "AND COR_MES = ? AND CLINFSE = 'S' AND ABS(COR_RPS) = 0 AND COR_LOJA = '1' AND COR_EMI = '1' "
                       "ORDER BY COR_ID"),
        {mes});
}

// Begins with a blank because it is appended to the existing COR_OBS. The clock is read once, so
// date and time belong to the same moment.
QString HistoricoEmissaoNfse()
{
    const QDateTime agora = platform::agora();
    return QStringLiteral(" NOTA EMITIDA PELO KORVANTO NO DIA ") + agora.toString(QStringLiteral("dd/MM/yyyy"))
         + agora.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" OPERADOR ") + core::sessao().USUARIO_LOG;
}

// Returns no number when the receivable is gone or already has one; the flag escrito carries that
// answer out of the callback.
std::optional<qlonglong> TomaNumeroRps(core::Conexao& cx, qlonglong corId, const QString& historico)
{
    bool escrito = false;
    const QString numero = core::GravaComNovoCodigo(
        cx, QStringLiteral("CONTAS_RECEBER"), QStringLiteral("COR_RPS"),
        [&](const QString& codigo) {
            // Reset on entry, so if the callback runs again, an earlier attempt's result does not
            // count.
            escrito = false;
            // Still pending, read under the lock: another workstation may have
            // issued it since this one listed it.
            const core::Registros r = cx.consulta(QStringLiteral("SELECT ABS(COR_RPS) = 0 FROM CONTAS_RECEBER "
                                                                 "WHERE COR_ID = ? AND COR_LOJA = '1' FOR UPDATE"),
                                                  {corId});
            if (r.vazio() || r.campo(0).toLongLong() != 1)
                return;
            // The history goes at the end, so the cut at 1000 characters falls on the newest text.
            cx.executa(QStringLiteral("UPDATE CONTAS_RECEBER SET COR_RPS = ?, COR_OBS = LEFT(CONCAT(COR_OBS, ?), "
                                      "1000) WHERE COR_ID = ? AND COR_LOJA = '1'"),
                       {codigo, historico, corId});
            escrito = true;
        },
        [](core::Conexao& c, bool leituraAtual) {
            // A highest number of 41 gives 42; if all are zero, the result is 1. FOR UPDATE makes
            // the server read the latest committed rows rather than the transaction's snapshot.
            return QString::number(
                c.consulta(QStringLiteral("SELECT CAST(COALESCE(MAX(ABS(COR_RPS)), 1) + 1 AS SIGNED) FROM "
                                          "CONTAS_RECEBER")
                           + (leituraAtual ? QStringLiteral(" FOR UPDATE") : QString()))
                    .campo(0)
                    .toLongLong());
        });
    if (!escrito)
        return std::nullopt;
    return numero.toLongLong();
}

void PreencheRpsNfse(const core::Registros& r, qlonglong rps, const QString& receitaBruta, const QString& anexo,
                     const QString& inicioAtividade)
{
    CamposRps& c = RPS();
    // The field set is shared between invoices, so it is emptied first; otherwise a value of the
    // previous one could remain.
    c.limpa();
    const auto campo = [&r](const char* nome) { return r.texto(QString::fromLatin1(nome)); };
    c.define(QStringLiteral("usuario"), core::LeConfigura(QStringLiteral("CONF_NFSE_USUARIO")));
    c.define(QStringLiteral("pass"), shell::LeConfiguraSelada(QStringLiteral("CONF_NFSE_SENHA")));
    c.define(QStringLiteral("prf"), core::LeConfigura(QStringLiteral("CONF_NFSE_CNPJ_PREFEITURA")));
    c.define(QStringLiteral("usr"), core::LeConfigura(QStringLiteral("CONF_NFSE_CNPJ_PRESTADOR")));
    c.define(QStringLiteral("ctr"), QString::number(rps));
    c.define(QStringLiteral("cnpj"), campo("CLICNPJ"));
    c.define(QStringLiteral("cnpjn"), core::LimpaCaracteresSemCedilha(campo("CLIRAZ")));
    c.define(QStringLiteral("ie"), registroOuNumero(campo("CLIIE")));
    c.define(QStringLiteral("im"), registroOuNumero(campo("CLIIM")));
    c.define(QStringLiteral("num"), NumeroDaCasaNfse(campo("CLIEND")));
    c.define(QStringLiteral("lgr"), LogradouroNfse(campo("CLIEND")));
    c.define(QStringLiteral("cpl"), QString());
    c.define(QStringLiteral("bai"), campo("CLIBAI"));
    c.define(QStringLiteral("cid"), campo("CLICID"));
    c.define(QStringLiteral("est"), campo("CLIUF"));
    c.define(QStringLiteral("cep"), campo("CLICEP"));
    c.define(QStringLiteral("fon"), campo("CLITEL"));
    c.define(QStringLiteral("mail"), campo("CLIEMAIL"));
    c.define(QStringLiteral("dat"), platform::hoje().toString(QStringLiteral("dd/MM/yyyy")));
    // One text feeds all the amount fields, so they cannot differ from each other.
    const QString valor = core::ValorParaSqlCasas(r.campo(QStringLiteral("COR_VARPAC")), 2);
    c.define(QStringLiteral("f1n"), QStringLiteral("1"));
    c.define(QStringLiteral("f1d"), DataDaGradeBoletos(r.campo(QStringLiteral("COR_VENC"))));
    c.define(QStringLiteral("f1v"), valor);
    c.define(QStringLiteral("item1"), QStringLiteral("52.00"));
    c.define(QStringLiteral("aliq1"), QStringLiteral("2.00"));
    c.define(QStringLiteral("val1"), valor);
    c.define(QStringLiteral("loc"), QStringLiteral("3991"));
    c.define(QStringLiteral("ret"), QStringLiteral("NAO"));
    c.define(QStringLiteral("txt"), QStringLiteral("Suporte tecnico em informatica, inclusive instalacao, configuracao "
                                                   "e manutencao de programas de computacao e bancos de dados."));
    c.define(QStringLiteral("val"), valor);
    c.define(QStringLiteral("valtrib"), valor);
    const core::Decimal v = core::NumeroDoValor(r.campo(QStringLiteral("COR_VARPAC"))).value_or(core::Decimal());
    // Two percent, multiplied before dividing and rounded to cents: 150.00 gives 3.00. An amount
    // that cannot be read counts as zero.
    c.define(QStringLiteral("iss"), (v * core::Decimal(2) / core::Decimal(100)).arredonda(2).paraSql(2));
    for (const char* n : {"desci", "desco", "binss", "birrf", "bcsll", "bpis", "bcofins", "ainss", "airrf", "acsll",
                          "apis", "acofins", "inss", "irrf", "csll", "pis", "cofins"})
        c.define(QString::fromLatin1(n), QStringLiteral("0.00"));
    c.define(QStringLiteral("iteser1"), QStringLiteral("01.07"));
    c.define(QStringLiteral("alqser1"), QStringLiteral("5.00"));
    c.define(QStringLiteral("valser1"), valor);
    c.define(QStringLiteral("ssrecbr"), receitaBruta);
    c.define(QStringLiteral("ssanexo"), anexo);
    c.define(QStringLiteral("ssdtini"), inicioAtividade);
}

// An empty result means no objection. Points and hyphens are dropped before the test, so
// "12.345-678" passes; the message quotes the text as registered.
QString MotivoCepInvalidoNfse(const QString& cep)
{
    QString d = cep;
    d.remove(u'.');
    d.remove(u'-');
    for (QChar c : d)
        if (!digitoNfse(c))
            return QStringLiteral("o CEP \"%1\" do cadastro do cliente não é só de números").arg(cep);
    return {};
}

} // namespace finance::slips

/*
 * Reads a call, its products, attachments, customer and history through the general connection,
 * and turns such data into the texts and colours that show a call. The readers run parameterised
 * SELECTs and mostly hand the result set back for the caller to walk; an absent row shows as an
 * empty set or an empty optional. The colour, phone and card functions work on their arguments
 * alone, so a caller reads first and formats afterwards, in whatever order suits it.
 * TextoCartaoHistorico relies on TelefoneDoCartao and AjustaLargura for its columns.
 */
#include "abertura.h"

#include "core/conexao.h"
#include "core/datas.h"
#include "core/filtros.h"
#include "widgets/twips.h"

#include <QRegularExpression>

namespace helpdesk {
namespace {

core::Conexao& cxAbertura() { return core::CONEXAO_GERAL(); }

} // namespace

// Trimmed and upper-cased, so a caller can compare the result with a bare letter. A call whose
// state is blank gives an empty string, which is not the same as no call.
std::optional<QString> SituacaoDoChamado(const QString& empresa, qlonglong codigo)
{
    const core::Registros rs = cxAbertura().consulta(
        QStringLiteral("SELECT CH_STATUS FROM CHAMADOS WHERE CH_EMP = ? AND CH_CODIGO = ?"), {empresa, codigo});
    if (rs.eof())
        return std::nullopt;
    return rs.texto(0).trimmed().toUpper();
}

core::Registros LeChamado(const QString& empresa, qlonglong codigo)
{
    return cxAbertura().consulta(QStringLiteral("SELECT * FROM CHAMADOS WHERE CH_EMP = ? AND CH_CODIGO = ?"),
                                 {empresa, codigo});
}

core::Registros LinhasDoChamado(const QString& empresa, qlonglong codigo)
{
    // The call code is bound as text here, while CHAMADOS takes it as a number. The inner join
    // leaves out a line whose product code has no row in PRODUTOS.
    return cxAbertura().consulta(
        QStringLiteral("SELECT P.prodch_item AS ITEM, P.prodch_prod AS CODIGO, R.PROD_NOME AS DESCRICAO, "
                       "P.prodch_unit AS UNIT, P.prodch_qtd AS QTD, R.PROD_FORNECEDORES AS FORNECEDOR "
                       "FROM PRODUTOS_CHAMADO P INNER JOIN PRODUTOS R ON R.PROD_CODIGO = P.prodch_prod "
                       "WHERE P.prodch_emp = ? AND P.prodch_chamado = ?"),
        {empresa, QString::number(codigo)});
}

core::Registros AnexosDoChamado(const QString& empresa, qlonglong codigo)
{
    // ABS sorts by the size of the item number, so an item stored as -3 falls between 2 and 4.
    return cxAbertura().consulta(
        QStringLiteral("SELECT ACH_ITEM, ACH_INFO FROM ARQUIVOS_CHAMADO WHERE ACH_EMP = ? AND ACH_CODIGO = ? "
                       "ORDER BY ABS(ACH_ITEM)"),
        {empresa, QString::number(codigo)});
}

core::Registros LeClienteDoChamado(qlonglong codigo)
{
    return cxAbertura().consulta(
        QStringLiteral("SELECT CLINOM, CLITEL, CLICID, CLISTATUS, CLIINAT, CLISEG, CLIBLQD, CLICOD, CLITELTRAB, "
                       "CLITELREF, CLIBAI, CLIEND, CLITEL2 FROM CLIENTES WHERE CLICOD = ?"),
        {codigo});
}

core::Registros HistoricoDoCliente(const QString& empresa, qlonglong cliente)
{
    // Sorting by the state letter puts 'A' before 'F'. The limit applies after the sort, so what a
    // long history loses is the oldest calls of the last state. A row with a NULL state fails the
    // <> test and is not listed.
    return cxAbertura().consulta(
        QStringLiteral("SELECT CH_CODIGO, CH_CODIGOCLIENTE, CH_DATAABERTURA, CH_TIPOCHAMADA, CH_DATAPREVISAO, "
                       "CH_ATENDENTE, CH_TECNICO, CH_STATUS FROM CHAMADOS "
                       "WHERE CH_EMP = ? AND CH_CODIGOCLIENTE = ? AND CH_STATUS <> 'I' "
                       "ORDER BY CH_STATUS, CH_DATAABERTURA DESC LIMIT 100"),
        {empresa, cliente});
}

// Three outcomes: "0" gives semNome, a text of digits such as "12" is looked up as an employee
// code, and "ANA" comes back exactly as stored, blanks included. A code without an employee gives
// an empty string, not semNome.
QString NomeDoAtendente(const QString& gravado, const QString& semNome)
{
    const QString t = gravado.trimmed();
    if (t.isEmpty() || t == u"0")
        return semNome;
    if (core::SoDigitos(t)) {
        const core::Registros rs = cxAbertura().consulta(
            QStringLiteral("SELECT FUNOM FROM FUNCIONARIOS WHERE FUCOD = ?"), {t.toLongLong()});
        return rs.eof() ? QString() : rs.texto(0);
    }
    return gravado;
}

// An operator with no row may not edit: the permission needs a row that says so.
bool OperadorEditaUrgencia(const QString& numeroOperador)
{
    const core::Registros rs = cxAbertura().consulta(
        QStringLiteral("SELECT SHEDITA FROM SENHA_ABERTURA WHERE SHNROPER = ?"), {numeroOperador});
    return !rs.eof() && rs.texto(0).trimmed().toUpper() == u"S";
}

SistemasDoCliente LeSistemasDoCliente(qlonglong cliente)
{
    SistemasDoCliente s;
    s.consulta = QStringLiteral("Sistema: ");
    // The test on CODIGO_CLIENTE in the WHERE drops the rows the LEFT JOIN could not match, so
    // only active systems linked to this customer remain, in descending name order.
    for (core::Registros rs = cxAbertura().consulta(
             QStringLiteral("SELECT S.CODIGO, S.NOME, C.CODIGO_CLIENTE, C.CODIGO_SISTEMA FROM SISTEMAS S "
                            "LEFT JOIN SISTEMAS_CLIENTES C ON C.CODIGO_SISTEMA = S.CODIGO AND C.CODIGO_CLIENTE = ? "
                            "WHERE S.STATUS = 'A' AND C.CODIGO_CLIENTE <> '' ORDER BY S.NOME DESC"),
             {cliente});
         !rs.eof(); rs.proximo()) {
        const QString nome = rs.texto(1);
        s.nomes << nome;
        if (!s.chamado.isEmpty())
            s.chamado += QStringLiteral("\\ ");
        s.chamado += nome;
        s.consulta += QStringLiteral("\\ ") + nome;
        // One query per system, run inside the walk over the systems, so each module lands right
        // after its own system in both texts.
        for (core::Registros m = cxAbertura().consulta(
                 QStringLiteral("SELECT M.NOME FROM SISTEMAS_CLIENTES_MODULOS X "
                                "INNER JOIN MODULOS M ON X.CODIGO_MODULO = M.CODIGO "
                                "INNER JOIN SISTEMAS S ON X.CODIGO_SISTEMA = S.CODIGO "
                                "INNER JOIN CLIENTES C ON C.CLICOD = X.CODIGO_CLIENTE "
                                "WHERE S.NOME = ? AND C.CLICOD = ? ORDER BY C.CLINOM DESC"),
                 {nome, cliente});
             !m.eof(); m.proximo()) {
            const QString modulo = m.texto(0);
            if (modulo.isEmpty())
                continue;
            s.chamado += QStringLiteral(" * ") + modulo;
            s.consulta += QStringLiteral(" * ") + modulo;
        }
    }
    return s;
}

// The order of the tests matters: the state is settled before the forecast, so a call that is not
// open is green even without a date. With today the 10th, an open call due on the 9th is red, on
// the 10th to the 12th has no colour, and from the 13th is green.
std::optional<int> CorDoHistorico(const QString& situacao, const std::optional<QDate>& previsao, const QDate& hoje)
{
    const int vermelho = core::CorRGB(255, 0, 0);
    const int verde = core::CorRGB(0, 255, 0);
    if (situacao != u"A")
        return verde;
    if (!previsao)
        return std::nullopt;
    if (*previsao < hoje)
        return vermelho;
    if (*previsao >= hoje.addDays(3))
        return verde;
    return std::nullopt;
}

QString TelefoneDoCartao(const QString& telefone)
{
    const QString d = core::Digitos(telefone);
    if (d.isEmpty())
        return {};
    if (d.size() > 10)
        return d;
    // Zeros fill on the left: "12345678" becomes "0012345678" and is shown as (00)1234-5678.
    const QString p = d.rightJustified(10, u'0');
    return u'(' + p.left(2) + u')' + p.mid(2, 4) + u'-' + p.mid(6, 4);
}

// Always exactly largura characters: at width 5, "ANA" gains two blanks and "ROBERTO" becomes
// "ROBER".
QString AjustaLargura(const QString& texto, int largura) { return texto.left(largura).leftJustified(largura, u' '); }

QString TextoCartaoHistorico(const CartaoHistorico& c)
{
    const QString q = QStringLiteral("\n");
    QString t;
    t += QStringLiteral("CHAMADO NÚMERO: ") + c.codigo + q;
    // The widths line up the second column in a fixed-width font: "ATENDENTE: " has 11 characters
    // plus 33, "LOCALIZAÇÃO: " has 13 plus 31, so both second labels follow at the same place.
    t += QStringLiteral("ATENDENTE: ") + AjustaLargura(c.atendente, 33) + QStringLiteral(" ABERTURA: ") + c.abertura + q;
    t += q;
    t += QStringLiteral("CLIENTE: ") + c.clienteCodigo + QStringLiteral(" - ") + c.clienteNome + q;
    QString fones;
    if (const QString f = TelefoneDoCartao(c.telefone); !f.isEmpty())
        fones += QStringLiteral("TELEFONE: ") + f + u' ';
    if (const QString f = TelefoneDoCartao(c.celular); !f.isEmpty())
        fones += QStringLiteral("CELULAR: ") + f + u' ';
    if (const QString f = TelefoneDoCartao(c.fax); !f.isEmpty())
        fones += QStringLiteral("FAX: ") + f + u' ';
    // The line break is added even when no phone was found, so the card keeps its number of lines.
    t += fones + q;
    t += q;
    t += QStringLiteral("LOCALIZAÇÃO: ") + AjustaLargura(c.localizacao, 31) + QStringLiteral(" PREVISÃO: ") + c.previsao + q;
    t += QStringLiteral("TIPO: ") + c.tipo + q;
    t += QStringLiteral("RELATO: ") + c.relato + q;
    t += q;
    // The closing block needs both a closing date and a report with more than blanks; one alone
    // leaves the block out.
    if (!c.fechamento.isEmpty() && !c.laudo.trimmed().isEmpty()) {
        t += QStringLiteral("TECNICO: ") + AjustaLargura(c.tecnico, 33) + QStringLiteral(" FECHAMENTO: ") + c.fechamento + q;
        t += QStringLiteral("LAUDO: ") + c.laudo + q;
    }
    return t;
}

QString RelatoComFollow(const QString& relato, const QString& operador, const QDateTime& quando)
{
    return relato.trimmed() + QStringLiteral("\n\n") + operador + u' '
        + quando.date().toString(QStringLiteral("dd.MM.yy")) + u' ' + quando.time().toString(QStringLiteral("hh:mm"))
        + QStringLiteral(" -");
}

QString RelatoLimpo(const QString& relato)
{
    QString t = core::LimpaCaracteresMantemParenteses(relato);
    // Line ends are unified first, because a run of "\r\n" never contains three "\n" in a row and
    // the loop below would miss it.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // One pass is not enough: five line breaks become four, then three, then two.
    while (t.contains(QStringLiteral("\n\n\n")))
        t.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return t;
}

} // namespace helpdesk

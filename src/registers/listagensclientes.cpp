/*
 * Builds the customer reports: general list, list by city, payments, deliveries, customers by
 * system and the full sheet of one customer. Most of them ask the user some questions, collect the
 * answers and the screen's filters as SQL conditions with bound values, run the query under the
 * hourglass and hand the rows to a report layout. Handlers attached to the report then adjust
 * texts row by row and keep the counts that the footers print. The questions come before the query
 * because their answers shape it. A finished report can also be offered as a spreadsheet.
 */
#include "listagensclientes.h"

#include "core/celular.h"
#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/extenso.h"
#include "core/filtros.h"
#include "core/mascara.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "reports/engine/formato.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <memory>

namespace registers {
namespace {

core::Conexao& cxListagensclientes() { return core::CONEXAO_GERAL(); }

const QString AREA = QStringLiteral("registers");

// The conditions of a listing, joined with AND, and the values they bind.
struct Condicoes {
    // The two lists grow together: the values must stand in the order of the question marks in the
    // final statement, because binding goes by position.
    QStringList texto;
    QVariantList valores;

    void adiciona(const QString& condicao, const QVariantList& v = {})
    {
        texto << condicao;
        valores += v;
    }
    // Without conditions the text is empty and the statement runs without a WHERE. Call it after
    // the last adiciona, since it returns a snapshot.
    QString onde() const { return texto.isEmpty() ? QString() : QStringLiteral(" WHERE ") + texto.join(u" AND "); }
};

// The status of a customer and how it is billed. A column left Null counts as
// not 'S', and a limit left Null as zero.
const QString EXCLUIDO = QStringLiteral("CLISTATUS = 'I'");
// COALESCE keeps the customers whose status is Null: a plain comparison with Null is not true in
// SQL and would drop them.
const QString NAO_EXCLUIDO = QStringLiteral("COALESCE(CLISTATUS, '') <> 'I'");
// The exact opposite of COM_BOLETO_E_LIMITE: a customer with boleto 'S' and limit 50 belongs to
// the other one, and with limit 0 or Null to this one.
const QString SEM_BOLETO_OU_LIMITE =
    QStringLiteral("(COALESCE(CLIBOLETO, '') <> 'S' OR COALESCE(CLILIMITE, 0) = 0)");
const QString COM_BOLETO_E_LIMITE = QStringLiteral("(CLIBOLETO = 'S' AND COALESCE(CLILIMITE, 0) <> 0)");
// Any one of the three marks is enough here, while the general list looks only at the boleto and
// the limit.
const QString INATIVO_CIDADES =
    QStringLiteral("(COALESCE(CLIBOLETO, '') <> 'S' OR COALESCE(CLILIMITE, 0) = 0 OR CLIINAT = 'S')");
const QString ATIVO_CIDADES =
    QStringLiteral("((CLIBOLETO = 'S' AND COALESCE(CLILIMITE, 0) <> 0) OR COALESCE(CLIINAT, '') <> 'S')");
// As SEM_BOLETO_OU_LIMITE, but a card counts as much as a boleto: a customer without boleto, with
// card 'S' and limit 50, is not selected here but by COM_COBRANCA_E_LIMITE.
const QString SEM_COBRANCA_OU_LIMITE = QStringLiteral(
    "((COALESCE(CLIBOLETO, '') <> 'S' AND COALESCE(CLICARTAO, '') <> 'S') OR COALESCE(CLILIMITE, 0) = 0)");
const QString COM_COBRANCA_E_LIMITE =
    QStringLiteral("((CLIBOLETO = 'S' OR CLICARTAO = 'S') AND COALESCE(CLILIMITE, 0) <> 0)");
// The registration date as a date: the register writes it as dd/mm/yyyy, the
// maintenance tool's date correction as yyyy-mm-dd.
const QString DATA_CADASTRO =
    QStringLiteral("COALESCE(STR_TO_DATE(CLIDTCAD, '%d/%m/%Y'), STR_TO_DATE(CLIDTCAD, '%Y-%m-%d'))");
// Compared as a bound value with CH_TIPOCHAMADA, so it has to match the stored call type letter
// for letter.
const QString INSTALACAO = QStringLiteral("INSTALACAO INICIAL DO SISTEMA");

constexpr int CINZA = 0xE0E0E0;
constexpr int BRANCO = 0xFFFFFF;

bool pergunta(QWidget* pai, const QString& texto)
{
    return platform::perguntaSimNao(pai, texto, QStringLiteral("Atenção"));
}

// Decides whether the lists ask about inactive customers, which are judged by billing and limit.
// Anything but 'S' turns those questions off.
bool configuradoComLimite()
{
    return core::LeConfigura(QStringLiteral("CONF_PESQ_CLI_COM_BOLETO_LIMITE")).trimmed() == QStringLiteral("S");
}

QString hojeTextoListagensclientes() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

// A segment left blank adds no condition, so customers of all segments stay in.
void segmento(Condicoes& c, const FiltrosListagemClientes& f)
{
    if (!f.segmento.trimmed().isEmpty())
        c.adiciona(QStringLiteral("CLISEG = ?"), {f.segmento});
}

enum class Lista { Clientes, Cidades };

// The status questions of "Clientes" and "Cidades".
void perguntasDeStatus(QWidget* pai, Condicoes& c, Lista lista)
{
    // A yes to the excluded customers ends the status questions. A no leads on only when the
    // setting is on; with the setting off no status condition is added and the list holds
    // customers of any status.
    const bool comLimite = configuradoComLimite();
    if (pergunta(pai, QStringLiteral("Deseja visualizar somente os excluidos ?"))) {
        c.adiciona(EXCLUIDO);
    } else if (comLimite) {
        c.adiciona(NAO_EXCLUIDO);
        // A no means different things. In "Clientes" it selects the active customers at once; in
        // "Cidades" it leads to a second question, and a no there as well leaves all the customers
        // that are not excluded.
        if (pergunta(pai, QStringLiteral("Deseja visualizar somente os inativos ?")))
            c.adiciona(lista == Lista::Cidades ? INATIVO_CIDADES : SEM_BOLETO_OU_LIMITE);
        else if (lista == Lista::Clientes)
            c.adiciona(COM_BOLETO_E_LIMITE);
        else if (pergunta(pai, QStringLiteral("Deseja visualizar somente os ativos ?")))
            c.adiciona(ATIVO_CIDADES);
    }
    // Asked whatever the earlier answers were, and joined to them with AND.
    if (pergunta(pai, QStringLiteral("Deseja filtrar os clientes que utilizam NFe ?")))
        c.adiciona(QStringLiteral("CLINFE = 'S'"));
}

// The listing's query runs under the hourglass; the preview gets the normal pointer.
class AmpulhetaListagensclientes {
public:
    AmpulhetaListagensclientes()
    {
        // Override cursors belong to the application object, so without one there is nothing to
        // set.
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Qt stacks override cursors, so each one set needs one restore. Doing it in the destructor
    // covers an early return or an exception during the query.
    ~AmpulhetaListagensclientes()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
    // A copy would restore the pointer a second time and take away a cursor set by someone else.
    AmpulhetaListagensclientes(const AmpulhetaListagensclientes&) = delete;
    AmpulhetaListagensclientes& operator=(const AmpulhetaListagensclientes&) = delete;
};

// The customer list of "Clientes" and "Cidades": city upper-cased, the legal
// name where the trade name is empty, a phone that is no number printed empty,
// white and grey rows from the first after the captions.
reports::Relatorio listaActvClient(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA, QStringLiteral("ActvClient"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = hojeTextoListagensclientes();
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? BRANCO : CINZA;
        // The text is set for each row as it is formatted; the stored city is not changed.
        f.elemento(QStringLiteral("fldCidade")).texto = f.texto(QStringLiteral("CLICID")).toUpper();
        if (f.texto(QStringLiteral("CLINOM")).trimmed().isEmpty())
            f.elemento(QStringLiteral("fldNome")).texto = f.texto(QStringLiteral("CLIRAZ"));
        // The marks are stripped from a copy just for the test: (11)4000-1234 is checked as
        // 1140001234 and still printed with its marks.
        QString telefone = f.texto(QStringLiteral("CLITEL"));
        for (QChar c : {u'-', u'(', u')', u'_'})
            telefone.remove(c);
        if (!core::Decimal::ehNumero(telefone))
            f.elemento(QStringLiteral("fldTelefone")).texto.clear();
    });
    return r;
}

// Turns the chosen order into a column name. The result goes into the statement as text, not as a
// bound value, so only the fixed names below may come out. An unknown choice gives an empty
// string, and the callers then leave this sort key out.
QString ordemSimples(const QString& ordem)
{
    if (ordem.isEmpty() || ordem == QStringLiteral("Nome"))
        return QStringLiteral("CLINOM");
    if (ordem == QStringLiteral("Mensalidade"))
        return QStringLiteral("CLILIMITE");
    if (ordem == QStringLiteral("Cidade"))
        return QStringLiteral("CLICID");
    return {};
}

QString contagemComPercentual(int contagem, int total)
{
    QString t = QString::number(contagem);
    // 25 out of 200 prints the count 25 followed by 12.5 percent in parentheses, with two
    // decimals. With a total of 0 the count stands alone, as there is nothing to divide by.
    if (total > 0)
        t += u'(' + core::FormataNumero(core::PercentualDe(QString::number(total), QString::number(contagem)), 2)
           + QStringLiteral("%)");
    return t;
}

bool temDigitos(const QString& texto) { return !core::Digitos(texto).isEmpty(); }

// A stored date as dd/mm/yyyy; empty when it is not a date.
QString dataDaFicha(const QString& armazenada)
{
    // Ten characters hold the date; a time stored after it is cut off so that the exact formats
    // below can match.
    const QString t = armazenada.trimmed().left(10);
    for (const char* f : {"dd/MM/yyyy", "yyyy-MM-dd", "yyyy/MM/dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid())
            return d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

// Only an untouched prompt becomes empty; a partly filled box differs from it and is kept as
// stored.
QString semPrompt(const QString& texto, const QString& prompt) { return texto == prompt ? QString() : texto; }

QImage fotoDoCliente(const QString& armazenada)
{
    // The stored path has "()" in place of its separators: C:()fotos()a.jpg becomes
    // C:/fotos/a.jpg.
    QString caminho = QString(armazenada).replace(QStringLiteral("()"), QStringLiteral("/")).trimmed();
    if (caminho.isEmpty())
        return {};
    // Only a path that starts with a drive letter is passed through platform::caminho; others are
    // used as they are.
    if (caminho.size() > 1 && caminho[1] == u':' && caminho[0].isLetter())
        caminho = platform::caminho(caminho);
    // A path that names no file gives a null image, so the sheet is still built without the photo.
    if (!QFileInfo(caminho).isFile())
        return {};
    return QImage(caminho);
}

} // namespace

// The general list: the status questions and the segment narrow it, and the chosen order sorts it.
reports::Relatorio RelatorioListagemClientes(QWidget* pai, const FiltrosListagemClientes& filtros)
{
    Condicoes c;
    perguntasDeStatus(pai, c, Lista::Clientes);
    segmento(c, filtros);
    QString sql = QStringLiteral("SELECT * FROM CLIENTES") + c.onde();
    const QString ordem = ordemSimples(filtros.ordem);
    if (!ordem.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + ordem;
    // Created after the last question, so the dialogs keep the normal pointer. It lasts until the
    // return value is built.
    AmpulhetaListagensclientes a;
    return listaActvClient(cxListagensclientes().consulta(sql, c.valores));
}

// Lists the customers of one city, or of all cities when none is chosen. The screen's marks for
// online boleto, inactive and blocked are added to the answers of the status questions, so a
// customer has to meet all of them.
reports::Relatorio RelatorioClientesPorCidade(QWidget* pai, const FiltrosListagemClientes& filtros)
{
    Condicoes c;
    // The city is the first value bound and the segment the last, in step with their conditions.
    if (!filtros.cidade.isEmpty())
        c.adiciona(QStringLiteral("CLICID = ?"), {filtros.cidade});
    else
        c.adiciona(QStringLiteral("CLICOD IS NOT NULL"));
    perguntasDeStatus(pai, c, Lista::Cidades);
    if (filtros.boletoOnLine)
        c.adiciona(QStringLiteral("CLIBOLONLINE = 'S'"));
    if (filtros.inativo)
        c.adiciona(QStringLiteral("CLIINAT = 'S'"));
    if (filtros.bloqueado)
        c.adiciona(QStringLiteral("CLIBLQD = 'S'"));
    segmento(c, filtros);
    // The legal name too: the list prints it where the trade name is empty.
    const QString sql = QStringLiteral("SELECT CLICOD, CLINOM, CLIRAZ, CLICID, CLIEND, CLITEL, CLIDTCAD FROM CLIENTES")
                      + c.onde() + QStringLiteral(" ORDER BY CLINOM");
    AmpulhetaListagensclientes a;
    return listaActvClient(cxListagensclientes().consulta(sql, c.valores));
}

// Lists the customers that pay by boleto or by card, with counts and sums of their limits. One
// layout serves four variants: grouped by segment or not, and dated by registration or by
// installation. The answers to the two questions change both the statement and the layout.
reports::Relatorio RelatorioPagamentosClientes(QWidget* pai, const FiltrosListagemClientes& filtros)
{
    const bool agrupa = pergunta(pai, QStringLiteral("Deseja agrupar por segmento ?"));
    const bool instalacao = pergunta(pai, QStringLiteral("Deseja Filtrar Somente pelas datas de Instalação?"));

    Condicoes c;
    QString sql;
    // The inner join also narrows the list: customers without a closed installation call drop out.
    if (instalacao) {
        // One row per customer: the earliest closing of its installation calls.
        sql = QStringLiteral(
            "SELECT CLIENTES.*, INST.CH_DATAFECHAMENTO FROM CLIENTES INNER JOIN "
            "(SELECT CH_CODIGOCLIENTE, MIN(CH_DATAFECHAMENTO) AS CH_DATAFECHAMENTO FROM CHAMADOS "
            "WHERE CH_STATUS = 'F' AND CH_TIPOCHAMADA = ? GROUP BY CH_CODIGOCLIENTE) INST "
            "ON INST.CH_CODIGOCLIENTE = CLIENTES.CLICOD");
        // This question mark sits in the joined subquery, ahead of the WHERE, so its value must go
        // in before those of the conditions. It is put straight into the list because its text is
        // not part of onde().
        c.valores << INSTALACAO;
    } else {
        sql = QStringLiteral("SELECT * FROM CLIENTES");
    }
    // Card or boleto, one of the two in any case: the condition also guarantees that onde() is not
    // empty here.
    c.adiciona(filtros.cartao ? QStringLiteral("CLICARTAO = 'S'") : QStringLiteral("CLIBOLETO = 'S'"));
    if (filtros.boletoOnLine)
        c.adiciona(QStringLiteral("CLIBOLONLINE = 'S'"));
    if (filtros.inativo)
        c.adiciona(QStringLiteral("CLIINAT = 'S'"));
    if (filtros.bloqueado)
        c.adiciona(QStringLiteral("CLIBLQD = 'S'"));
    segmento(c, filtros);
    sql += c.onde();

    // With grouping the segment must be the first key: rows of one segment have to be adjacent, or
    // its footer would print several times with partial sums. Grouping with the order "Nome" gives
    // CLISEG, CLINOM.
    QStringList ordem;
    if (agrupa)
        ordem << QStringLiteral("CLISEG");
    // Sorted as a date because the stored text would sort by its day first. Within segments the
    // oldest registration comes first, without grouping the newest.
    if (filtros.ordem == QStringLiteral("Dt. Cadastro"))
        ordem << DATA_CADASTRO + (agrupa ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    else if (const QString o = ordemSimples(filtros.ordem); !o.isEmpty())
        ordem << o;
    if (!ordem.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + ordem.join(QStringLiteral(", "));

    core::Registros linhas;
    {
        // The inner block ends the hourglass as soon as the rows are there, before the layout is
        // adapted.
        AmpulhetaListagensclientes a;
        linhas = cxListagensclientes().consulta(sql, c.valores);
    }
    reports::Relatorio r = reports::Relatorio::daArea(AREA, QStringLiteral("ActvClient_bol"));
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = hojeTextoListagensclientes();
    reports::Layout& l = r.layout();
    // The layout's date column is reused for the installation date. Caption, source field and
    // spreadsheet title have to change together, or the sheet and the export would name the same
    // value differently.
    if (instalacao) {
        r.elemento(QStringLiteral("lblData")).texto = QStringLiteral("Dt. Inst.");
        reports::Elemento& data = r.elemento(QStringLiteral("fldData"));
        data.campo = QStringLiteral("CH_DATAFECHAMENTO");
        data.formato = reports::Formato(QStringLiteral("dd/mm/yyyy"));
        for (reports::ColunaPlanilha& p : l.planilha)
            if (p.elemento == QStringLiteral("fldData"))
                p.titulo = QStringLiteral("Dt. Inst.");
    }
    // Without grouping the layout's first group loses its field and both of its bands, so no
    // segment caption or subtotal is printed.
    if (!agrupa) {
        reports::Grupo& g = l.grupos[0];
        g.campo.clear();
        g.cabecalho.visivel = false;
        g.rodape.visivel = false;
    }

    // total and soma run through the whole report, while segmento and somaSegmento cover the rows
    // since the last segment footer.
    struct Contas {
        int total = 0;
        int segmento = 0;
        core::Decimal soma;
        core::Decimal somaSegmento;
    };
    // The handlers run after this function has returned, so the counters live on the heap and the
    // handlers own them jointly; a local variable captured by reference would be gone.
    auto contas = std::make_shared<Contas>();
    // Zeroed at each start, so a second output of the same report does not add to the totals of
    // the first.
    r.aoIniciar([contas](reports::Layout&) { *contas = {}; });
    r.aoFormatar(QStringLiteral("cabecalhoPagina"), [](reports::Formatacao& f) {
        // Title and issue date appear on the first page only.
        const bool primeira = f.pagina() <= 1;
        for (const char* nome : {"lblTitulo", "lblEmissao", "datEmiss"})
            f.elemento(QString::fromLatin1(nome)).visivel = primeira;
    });
    r.aoFormatar(QStringLiteral("detalhe"), [contas](reports::Formatacao& f) {
        // A limit that is Null or cannot be read as an amount counts as zero, yet the customer is
        // still counted.
        const core::Decimal limite = reports::quantiaDe(f.campo(QStringLiteral("CLILIMITE"))).value_or(core::Decimal());
        ++contas->total;
        ++contas->segmento;
        contas->soma += limite;
        contas->somaSegmento += limite;
    });
    r.aoFormatar(QStringLiteral("segmento.rodape"), [contas](reports::Formatacao& f) {
        f.elemento(QStringLiteral("lblContaSegmento")).texto = QString::number(contas->segmento);
        f.elemento(QStringLiteral("lblSomaSegmento")).texto =
            core::FormataNumero(contas->somaSegmento.texto(), 2);
        // Emptied after printing, ready for the next segment. Limits of 50 and 30 followed by a
        // segment with 20 give footers of 2 and 80, then 1 and 20, and a report total of 3 and
        // 100.
        contas->segmento = 0;
        contas->somaSegmento = core::Decimal();
    });
    r.aoFormatar(QStringLiteral("rodapeRelatorio"), [contas](reports::Formatacao& f) {
        f.elemento(QStringLiteral("lblTotal")).texto = QString::number(contas->total);
        f.elemento(QStringLiteral("lblSomaTotal")).texto = core::FormataNumero(contas->soma.texto(), 2);
    });
    return r;
}

// The delivery list of one city, its boleto customers sorted by district. Without a city there is
// no report: the user gets a notice and the caller an empty optional, which it must check before
// use.
std::optional<reports::Relatorio> RelatorioEntregasClientes(QWidget* pai, const FiltrosListagemClientes& filtros)
{
    if (filtros.cidade.isEmpty()) {
        platform::aviso(pai, QStringLiteral("Tem que escolher uma cidade."), platform::Icon::None);
        return std::nullopt;
    }
    core::Registros linhas;
    {
        AmpulhetaListagensclientes a;
        linhas = cxListagensclientes().consulta(QStringLiteral("SELECT * FROM CLIENTES WHERE CLIBOLETO = 'S' AND CLICID = ? "
                                              "ORDER BY CLIBAI"),
                               {filtros.cidade});
    }
    reports::Relatorio r = reports::Relatorio::daArea(AREA, QStringLiteral("ActvClient_bol2"));
    r.defineRegistros(std::move(linhas));
    // Shared by the three handlers, which outlive this function, and set back to 0 at each start
    // of the output.
    auto conta = std::make_shared<int>(0);
    r.aoIniciar([conta](reports::Layout&) { *conta = 0; });
    r.aoFormatar(QStringLiteral("detalhe"), [conta](reports::Formatacao&) { ++*conta; });
    r.aoFormatar(QStringLiteral("rodapeRelatorio"), [conta](reports::Formatacao& f) {
        f.elemento(QStringLiteral("lblTotal")).texto = QString::number(*conta);
    });
    return r;
}

// Lists customers under the systems they use, in full or as a summary of counts. A customer with
// two systems takes two rows, and one without any takes a single row at the end.
reports::Relatorio RelatorioClientesPorSistema(QWidget* pai, const FiltrosListagemClientes& filtros)
{
    Condicoes c;
    if (pergunta(pai, QStringLiteral("Deseja visualizar somente os excluidos ?"))) {
        c.adiciona(EXCLUIDO);
    } else {
        // Here excluded customers are left out even when the limit setting is off; the setting
        // only decides whether the question about inactive ones is asked.
        c.adiciona(NAO_EXCLUIDO);
        if (configuradoComLimite())
            c.adiciona(pergunta(pai, QStringLiteral("Deseja visualizar somente os inativos ?"))
                           ? SEM_COBRANCA_OU_LIMITE
                           : COM_COBRANCA_E_LIMITE);
    }
    // Card and boleto narrow the list only when exactly one is marked; both or neither leave the
    // form of billing open.
    if (filtros.cartao && !filtros.boleto)
        c.adiciona(QStringLiteral("CLICARTAO = 'S'"));
    else if (filtros.boleto && !filtros.cartao)
        c.adiciona(QStringLiteral("CLIBOLETO = 'S'"));
    segmento(c, filtros);

    // One row per customer and system, its modules joined; the customers
    // without a system come last.
    const QString sql =
        QStringLiteral("SELECT CLIENTES.CLICOD, CLIENTES.CLINOM, CLIENTES.CLIRAZ, CLIENTES.CLICID, "
                       "SISTEMAS.NOME AS NOMESISTEMA, "
                       "GROUP_CONCAT(MODULOS.NOME ORDER BY MODULOS.NOME SEPARATOR ', ') AS MODULOS "
                       "FROM CLIENTES "
                       "LEFT JOIN SISTEMAS_CLIENTES ON SISTEMAS_CLIENTES.CODIGO_CLIENTE = CLIENTES.CLICOD "
                       "LEFT JOIN SISTEMAS ON SISTEMAS.CODIGO = SISTEMAS_CLIENTES.CODIGO_SISTEMA "
                       "LEFT JOIN SISTEMAS_CLIENTES_MODULOS "
                       "ON SISTEMAS_CLIENTES_MODULOS.CODIGO_CLIENTE = CLIENTES.CLICOD "
                       "AND SISTEMAS_CLIENTES_MODULOS.CODIGO_SISTEMA = SISTEMAS_CLIENTES.CODIGO_SISTEMA "
                       "LEFT JOIN MODULOS ON MODULOS.CODIGO = SISTEMAS_CLIENTES_MODULOS.CODIGO_MODULO")
        + c.onde()
        + QStringLiteral(" GROUP BY CLIENTES.CLICOD, CLIENTES.CLINOM, CLIENTES.CLIRAZ, CLIENTES.CLICID, "
                         "SISTEMAS_CLIENTES.CODIGO_SISTEMA, SISTEMAS.NOME "
                         "ORDER BY SISTEMAS.NOME IS NULL, SISTEMAS.NOME, CLIENTES.CLICID, CLIENTES.CLINOM");
    core::Registros linhas;
    int totalCliente = 0;
    {
        AmpulhetaListagensclientes a;
        linhas = cxListagensclientes().consulta(sql, c.valores);
        if (!linhas.vazio()) {
            // Counts customers, not rows: one with three systems makes three rows above but adds 1
            // here. The same conditions and values serve both statements, so a condition added to
            // c must use only columns of CLIENTES and have one meaning in the joined query too.
            const auto n = core::InteiroDigitado(
                cxListagensclientes().consulta(QStringLiteral("SELECT COUNT(*) FROM CLIENTES") + c.onde(), c.valores).texto(0));
            // A count that cannot be read becomes 0, and contagemComPercentual then leaves the
            // percentage out.
            totalCliente = n ? int(*n) : 0;
        }
    }
    reports::Relatorio r = reports::Relatorio::daArea(AREA, QStringLiteral("ActvDadosAdicClientes"));
    // Noted before the move, since linhas must not be asked about its rows afterwards.
    const bool vazio = linhas.vazio();
    r.defineRegistros(std::move(linhas));
    // Returns before the question about the summary, which would be pointless without rows.
    if (vazio)
        return r;   // shows "Nenhuma informação encontrada." when output

    const bool resumido = pergunta(pai, QStringLiteral("Deseja visualizar o relatório resumido ?"));
    r.elemento(QStringLiteral("datEmiss")).texto = hojeTextoListagensclientes();
    reports::Layout& l = r.layout();
    // The summary hides the city heading, the column captions and the detail rows and swaps the
    // ruling lines; the city and system footers keep their visibility and carry the counts.
    l.procuraSecao(QStringLiteral("cidade.cabecalho"))->visivel = !resumido;
    l.procuraSecao(QStringLiteral("colunas.cabecalho"))->visivel = !resumido;
    l.detalhe.visivel = !resumido;
    r.elemento(QStringLiteral("linRodapeCidade")).visivel = !resumido;
    r.elemento(QStringLiteral("linSistema")).visivel = resumido;

    // Rows since the last footer of each level. The query gives one row per customer and system,
    // so counting rows within a system counts customers.
    struct Contas {
        int sistema = 0;
        int cidade = 0;
    };
    auto contas = std::make_shared<Contas>();
    r.aoIniciar([contas](reports::Layout&) { *contas = {}; });
    r.aoFormatar(QStringLiteral("detalhe"), [contas](reports::Formatacao&) {
        ++contas->sistema;
        ++contas->cidade;
    });
    // The percentage is taken from all the customers selected, not from those of the city: 50 of
    // 200 is 25 percent. Only the city's counter restarts here, while the system's goes on through
    // its cities.
    r.aoFormatar(QStringLiteral("cidade.rodape"), [contas, totalCliente](reports::Formatacao& f) {
        f.elemento(QStringLiteral("lblContaCidade")).texto =
            QStringLiteral("Nº de Clientes de '") + f.texto(QStringLiteral("CLICID")) + QStringLiteral("' que utilizam '")
            + f.texto(QStringLiteral("NOMESISTEMA")) + QStringLiteral("':")
            + contagemComPercentual(contas->cidade, totalCliente);
        contas->cidade = 0;
    });
    // A customer with two systems counts under both, so the percentages of the systems can add up
    // to more than 100.
    r.aoFormatar(QStringLiteral("sistema.rodape"), [contas, totalCliente](reports::Formatacao& f) {
        f.elemento(QStringLiteral("lblContaSistema")).texto =
            QStringLiteral("Nº de Clientes que utilizam '") + f.texto(QStringLiteral("NOMESISTEMA"))
            + QStringLiteral("':") + contagemComPercentual(contas->sistema, totalCliente);
        contas->sistema = 0;
    });
    return r;
}

// Returns the path of the spreadsheet written. An empty string means that the setting is off, the
// user declined or the export failed; the caller cannot tell these apart.
QString OfereceExportacaoPlanilha(QWidget* pai, reports::Relatorio& relatorio)
{
    if (core::ini().INI_GERA_EXCEL.trimmed() != QStringLiteral("S"))
        return {};
    if (!platform::perguntaSimNao(pai, QStringLiteral("Deseja exportar este relatório para o excel?"),
                                  QStringLiteral("Relatório")))
        return {};
    // The file goes to the program folder under the report's own name; nomePlanilha has the last
    // word on the final path.
    const QString arquivo = reports::Relatorio::nomePlanilha(
        QDir(platform::pastaPrograma()).filePath(relatorio.nome() + QStringLiteral(".xls")));
    return relatorio.exportaPlanilha(arquivo, pai) ? arquivo : QString();
}

// Walks back from the end over at most 10 digits and cuts there. "RUA A, 123" gives "RUA A, " and
// "123", with comma and blank left in the street. "RUA A 12B" ends in a letter, so the whole text
// is the street and the number is empty.
EnderecoSeparado SeparaEnderecoNumero(const QString& endereco)
{
    int inicio = int(endereco.size());
    while (inicio > 0 && int(endereco.size()) - inicio < 10 && endereco[inicio - 1] >= u'0'
           && endereco[inicio - 1] <= u'9')
        --inicio;
    return {endereco.left(inicio), endereco.mid(inicio)};
}

QString TelefoneDaFicha(const QString& armazenado)
{
    const QString d = core::Digitos(armazenado);
    if (d.isEmpty())
        return {};
    // Shorter numbers are filled with zeros on the left so the digits fall in their places of the
    // mask: 40001234 becomes 0040001234 and prints as (00)4000-1234.
    return core::FormataArroba(d.rightJustified(10, u'0'), QStringLiteral("(@@)@@@@-@@@@"));
}

// Fills the sheet of one customer from three places: the customer's record, up to eight contacts
// and the delivery address. Each part is read on its own, so one that is missing does not stop the
// others.
reports::Relatorio RelatorioClienteCompleto(const QString& codigo)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA, QStringLiteral("Activclientecompleto"));
    const auto poe = [&r](const QString& nome, const QString& texto) { r.elemento(nome).texto = texto; };
    // Takes plain literals for the fixed element names; poe serves the names built with a number.
    const auto p = [&poe](const char* nome, const QString& texto) { poe(QString::fromLatin1(nome), texto); };

    // A code that is not a whole number runs no query; the empty result takes the same path as a
    // customer not found.
    const auto numero = core::InteiroDigitado(codigo.trimmed());
    const core::Registros cli = numero ? cxListagensclientes().consulta(QStringLiteral("SELECT * FROM CLIENTES WHERE CLICOD = ?"),
                                                       {*numero})
                                       : core::Registros();
    if (cli.eof()) {
        // The labels are emptied explicitly, so that any text the layout gives them is not printed
        // as customer data.
        for (const char* nome : {"lblrazaonome", "lblfantasia", "lblcnpjcpf", "lblierg", "lbldtcad", "lbldtnascfunc",
                                 "lblcidade", "lblestado", "lblcep", "lbltelefone", "lblfax", "lblcelular", "lblemail",
                                 "lblobservacao"})
            p(nome, QString());
    } else {
        const auto t = [&cli](const char* coluna) { return cli.texto(QString::fromLatin1(coluna)); };
        p("lblrazaonome", t("CLIRAZ"));
        p("lblfantasia", t("CLINOM"));
        r.elemento(QStringLiteral("Image2")).imagem = fotoDoCliente(t("CLIFOTO"));

        // The digits decide which document counts: an unfilled mask has none and is treated as
        // absent.
        const QString cpf = core::Digitos(t("CLICPF"));
        const QString cnpj = core::Digitos(t("CLICNPJ"));
        const auto seTemDigitos = [](const QString& texto) { return temDigitos(texto) ? texto : QString(); };
        // The CPF comes before the CNPJ when both are filled, and brings the RG with it. Eleven
        // digits such as 12345678901 print as 123.456.789-01; another length prints nothing,
        // because the mask would misplace the digits.
        if (!cpf.isEmpty()) {
            p("lblcnpjcpf", cpf.size() == 11 ? core::FormataArroba(cpf, QStringLiteral("@@@.@@@.@@@-@@")) : QString());
            p("lblierg", seTemDigitos(t("CLIRG")));
        } else if (!cnpj.isEmpty()) {
            p("lblcnpjcpf",
              cnpj.size() == 14 ? core::FormataArroba(cnpj, QStringLiteral("@@.@@@.@@@/@@@@-@@")) : QString());
            p("lblierg", seTemDigitos(t("CLIIE")));
        } else {
            // With neither document the line for the registration number still prints: the RG if
            // it has digits, otherwise the CLIIE.
            p("lblcnpjcpf", QString());
            p("lblierg", temDigitos(t("CLIRG")) ? t("CLIRG") : seTemDigitos(t("CLIIE")));
        }
        p("lbldtcad", dataDaFicha(t("CLIDTCAD")));
        p("lbldtnascfunc", dataDaFicha(t("CLIDTNASC")));

        const EnderecoSeparado endereco = SeparaEnderecoNumero(t("CLIEND"));
        p("lblendereco", endereco.rua);
        p("lblnumero", endereco.numero);
        p("lblcidade", t("CLICID"));
        p("lblbairro", t("CLIBAI"));
        p("lblestado", t("CLIUF").toUpper());
        p("lblcep", t("CLICEP"));
        p("lbltelefone", TelefoneDaFicha(t("CLITEL")));
        p("lblfax", TelefoneDaFicha(t("CLITELREF")));
        QString celular;
        if (!t("CLITELTRAB").isEmpty()) {
            // The display form is compared with the empty mask, so an untouched box prints
            // nothing. The operator is added only to a real number and does not appear alone.
            celular = semPrompt(core::CelularParaExibir(t("CLITELTRAB")), QString::fromUtf16(u"(__)_________"));
            if (!celular.isEmpty())
                celular += u' ' + t("CLIOPERADORA");
        }
        p("lblcelular", celular);
        p("lblemail", t("CLIEMAIL"));
        // The 33 blanks move only the beginning of the notes to the right, so the first line
        // starts further in than the ones after it.
        p("lblobservacao", QString(33, u' ') + t("CLIOBS"));
    }

    core::Registros contatos =
        cxListagensclientes().consulta(QStringLiteral("SELECT * FROM CONTATOS_CLI WHERE cont_cli = ?"), {codigo.trimmed()});
    // The sheet has eight numbered places for contacts: the first goes to lblnome1, lbldepto1 and
    // so on. Further contacts are not printed, and unused places keep what the layout gives them.
    for (int i = 1; i <= 8 && !contatos.eof(); ++i, contatos.proximo()) {
        const auto t = [&contatos](const char* coluna) { return contatos.texto(QString::fromLatin1(coluna)); };
        const QString n = QString::number(i);
        poe(QStringLiteral("lblnome") + n, t("cont_nome"));
        poe(QStringLiteral("lbldepto") + n, t("cont_depto"));
        poe(QStringLiteral("lbltel") + n, temDigitos(t("cont_tel")) ? t("cont_tel") : QString());
        // A mobile number without digits counts as none, and its operator is then left out too.
        QString celular = temDigitos(t("cont_cel")) ? t("cont_cel") : QString();
        if (!celular.isEmpty() && !t("cont_operadora").isEmpty())
            celular += u'-' + t("cont_operadora");
        poe(QStringLiteral("lblcel") + n, celular);
        poe(QStringLiteral("lblemail") + n, t("cont_email"));
    }

    const core::Registros local =
        cxListagensclientes().consulta(QStringLiteral("SELECT * FROM LOCAL_ENTREGA_CLIENTE WHERE local_cli = ?"), {codigo.trimmed()});
    // Only the first delivery address found is used. Without one its labels are emptied, like
    // those of a customer not found.
    if (local.eof()) {
        for (const char* nome : {"lblrazaonome2", "lblcnpjcpf2", "lblierg2", "lblendereco2", "lblnumero2", "lblbairro2",
                                 "lblcidade2", "lblestado2", "lblcep2", "lbltelefone2", "lblfax2", "lblcelular2",
                                 "lbloperadora"})
            p(nome, QString());
    } else {
        const auto t = [&local](const char* coluna) { return local.texto(QString::fromLatin1(coluna)); };
        p("lblrazaonome2", t("local_nome"));
        p("lblcnpjcpf2", t("local_cnpj_cpf"));
        p("lblierg2", t("local_ie_rg"));
        // Split by the same rule as the main address, so both show street and number in separate
        // boxes.
        const EnderecoSeparado endereco = SeparaEnderecoNumero(t("local_endereco"));
        p("lblendereco2", endereco.rua);
        p("lblnumero2", endereco.numero);
        p("lblbairro2", t("local_bairro"));
        p("lblcidade2", t("local_cidade"));
        p("lblestado2", t("local_estado").toUpper());
        // An untouched masked box was stored as its prompt: nothing was typed.
        p("lblcep2", semPrompt(t("local_cep"), QStringLiteral("__.___.___")));
        p("lbltelefone2", semPrompt(t("local_telefone"), QStringLiteral("(__)____-____")));
        p("lblfax2", semPrompt(t("local_fax"), QStringLiteral("(__)____-____")));
        p("lblcelular2", semPrompt(t("local_celular"), QStringLiteral("(__)_________")));
        // The operator has a label of its own here, whereas the customer's own mobile number
        // carries it in the same text.
        p("lbloperadora", t("local_operadora"));
    }
    return r;
}

} // namespace registers

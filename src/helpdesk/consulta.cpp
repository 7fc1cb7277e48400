/*
 * Builds the SQL of the call search from the chosen filters, runs it and picks the text colour of
 * a result row. MontaConsultaChamados collects conditions and bound values in two lists, then
 * joins the conditions with AND. The placeholders are positional, so values must be appended in
 * the order their conditions are. ConsultaChamados runs the result on the general connection,
 * while CorDaConsulta works only from values the caller passes.
 */
#include "consulta.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/cp1252.h"
#include "widgets/twips.h"

#include <QStringList>

namespace helpdesk {
namespace {

QString dataSqlConsulta(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// One character outside code page 1252 is enough for false; an empty text gives true.
bool cabeNaTabelaConsulta(const QString& texto)
{
    for (QChar c : texto)
        if (!core::cabeEmCp1252(c))
            return false;
    return true;
}

} // namespace

// Appends to the caller's lists and clears nothing, so it extends a WHERE already begun. The
// conditions use the alias H, which the caller's FROM must give to CHAMADOS.
void AcrescentaCondicoesComuns(const FiltrosConsulta& f, QStringList& cond, QVariantList& v)
{
    const std::pair<const QString*, const char*> operadores[] = {
        {&f.atendente, "CH_ATENDENTE"}, {&f.tecnico, "CH_TECNICO"}, {&f.localizacao, "CH_LOCALIZACAO"},
        {&f.cidade, "CH_CIDADECLIENTE"}};
    for (const auto& [valor, coluna] : operadores)
        if (!valor->isEmpty()) {
            cond << QStringLiteral("H.%1 = ?").arg(QLatin1String(coluna));
            v << *valor;
        }
    if (f.cliente) {
        cond << QStringLiteral("H.CH_CODIGOCLIENTE = ?");
        v << *f.cliente;
    }
    // Being worked on means a start filled in and an end that is not; null and the zero date both
    // count as not filled in.
    if (f.trabalhando)
        cond << QStringLiteral("H.CH_DATINITRAB IS NOT NULL AND LEFT(H.CH_DATINITRAB, 10) <> '0000-00-00' "
                               "AND (H.CH_DATFIMTRAB IS NULL OR LEFT(H.CH_DATFIMTRAB, 10) = '0000-00-00')");
}

ConsultaMontada MontaConsultaChamados(const FiltrosConsulta& f)
{
    using S = FiltrosConsulta::Situacao;
    using D = FiltrosConsulta::DataDoPeriodo;
    QStringList cond;
    QVariantList v;
    cond << QStringLiteral("H.CH_EMP = ?");
    v << f.empresa;
    // A missing end, or one before the start, drops the date filter instead of emptying the
    // result; equal dates search a single day.
    const bool periodo = f.inicio && f.fim && *f.fim >= *f.inicio;
    const auto entre = [&](const char* coluna) {
        cond << QStringLiteral("H.%1 BETWEEN ? AND ?").arg(QLatin1String(coluna));
        v << dataSqlConsulta(*f.inicio) << dataSqlConsulta(*f.fim);
    };
    const auto colunaDoPeriodo = [&]() -> const char* {
        switch (f.dataDoPeriodo) {
        case D::Abertura: return "CH_DATAABERTURA";
        case D::Fechamento: return "CH_DATAFECHAMENTO";
        case D::Previsao: return "CH_DATAPREVISAO";
        default: return nullptr;
        }
    };
    switch (f.situacao) {
    case S::Abertos:
        cond << QStringLiteral("H.CH_STATUS = 'A'");
        // For open calls a period on the closing date adds no condition.
        if (periodo && f.dataDoPeriodo == D::Abertura)
            entre("CH_DATAABERTURA");
        else if (periodo && f.dataDoPeriodo == D::Previsao)
            entre("CH_DATAPREVISAO");
        break;
    case S::Fechados:
    case S::Excluidos:
        cond << (f.situacao == S::Fechados ? QStringLiteral("H.CH_STATUS = 'F'") : QStringLiteral("H.CH_STATUS = 'I'"));
        // With no date chosen the column is null, and the period is left out.
        if (periodo && colunaDoPeriodo())
            entre(colunaDoPeriodo());
        break;
    case S::Todos:
        if (periodo) {
            // Three BETWEEN pairs need six values, hence the loop that binds the same period three
            // times.
            cond << QStringLiteral("((H.CH_STATUS = 'A' AND H.CH_DATAABERTURA BETWEEN ? AND ?) OR (H.CH_STATUS = 'F' AND "
                                   "(H.CH_DATAABERTURA BETWEEN ? AND ? OR H.CH_DATAFECHAMENTO BETWEEN ? AND ?)))");
            for (int i = 0; i < 3; ++i)
                v << dataSqlConsulta(*f.inicio) << dataSqlConsulta(*f.fim);
        } else {
            cond << QStringLiteral("H.CH_STATUS IN ('A', 'F')");
        }
        break;
    case S::EmAtraso:
        cond << QStringLiteral("H.CH_STATUS = 'A'");
        if (f.dataDoPeriodo == D::Previsao) {
            cond << QStringLiteral("H.CH_DATAPREVISAO < ? AND H.CH_DATAPREVISAO <> '0000-00-00'");
            v << dataSqlConsulta(f.hoje);
        }
        break;
    }
    const QString texto = f.texto.trimmed();
    if (!texto.isEmpty()) {
        if (!cabeNaTabelaConsulta(texto)) {
            // Text that code page 1252 cannot hold makes the search return no row, without binding
            // a value.
            cond << QStringLiteral("1 = 0");
        } else {
            // Escaping comes before the wildcards are added; the other way round, the added %
            // signs would be escaped too. Typing "troca cabo" gives "%troca%cabo%", which finds
            // the words in that order with anything between them.
            QString padrao = core::escapaLike(texto);
            padrao.replace(u' ', u'%');
            padrao = u'%' + padrao + u'%';
            const QString like = QStringLiteral(" LIKE ?") + core::ClausulaEscape();
            cond << QStringLiteral("(H.CH_CODIGO") + like + QStringLiteral(" OR H.CH_RELATOCLIENTE") + like
                    + QStringLiteral(" OR H.CH_LAUDOTECNICO") + like + u')';
            v << padrao << padrao << padrao;
        }
    }
    if (!f.tipo.isEmpty()) {
        cond << QStringLiteral("H.CH_TIPOCHAMADA = ?");
        v << f.tipo;
        // The subtype counts only together with a type; alone it is ignored.
        if (!f.subtipo.isEmpty()) {
            cond << QStringLiteral("H.CH_TIPOSUBCHAMADA = ?");
            v << f.subtipo;
        }
    }
    if (f.urgente)
        cond << QStringLiteral("H.CH_URGENTE = 'S'");
    if (f.plantao)
        cond << QStringLiteral("H.CH_PLANTAO = 'S'");
    if (f.deslocamento)
        cond << QStringLiteral("H.CH_DESLOCAMENTO = 'S'");
    AcrescentaCondicoesComuns(f, cond, v);
    // EXISTS keeps a call with several linked LIGACOES rows from appearing several times, as a
    // join would.
    if (f.pabx)
        cond << QStringLiteral("EXISTS (SELECT 1 FROM LIGACOES L WHERE L.LIG_CHAMADO = H.CH_CODIGO)");

    QString ordem;
    switch (f.ordem) {
    case FiltrosConsulta::Ordem::Fechamento: ordem = QStringLiteral("H.CH_DATAFECHAMENTO"); break;
    case FiltrosConsulta::Ordem::Previsao: ordem = QStringLiteral("H.CH_DATAPREVISAO DESC"); break;
    default: ordem = QStringLiteral("H.CH_DATAABERTURA"); break;
    }
    ConsultaMontada c;
    // The LEFT JOIN keeps calls whose customer has no row. The first sort key is 0 or 1, so urgent
    // calls come last, and COALESCE makes a null urgency count as not urgent.
    c.sql = QStringLiteral("SELECT H.CH_CODIGO, H.CH_NOMECLIENTE, H.CH_DATAABERTURA, H.CH_DATAPREVISAO, "
                           "H.CH_DATAFECHAMENTO, H.CH_TIPOCHAMADA, H.CH_RELATOCLIENTE, H.CH_ATENDENTE, "
                           "H.CH_TECNICO, H.CH_LOCALIZACAO, H.CH_STATUS, H.CH_URGENTE, "
                           "C.CLISTATUS, C.CLIINAT, C.CLIBLQD FROM CHAMADOS H "
                           "LEFT JOIN CLIENTES C ON C.CLICOD = H.CH_CODIGOCLIENTE WHERE ")
        + cond.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY (COALESCE(H.CH_URGENTE, '') = 'S'), ") + ordem;
    c.valores = v;
    return c;
}

core::Registros ConsultaChamados(const FiltrosConsulta& f)
{
    const ConsultaMontada c = MontaConsultaChamados(f);
    return core::CONEXAO_GERAL().consulta(c.sql, c.valores);
}

// The order of the tests decides: closed beats a blocked customer, which beats the forecast. For
// an open call with today the 10th, a forecast on the 9th is red, the 10th to the 12th gives no
// colour, and the 13th or no forecast is green.
std::optional<int> CorDaConsulta(const QString& situacao, const QString& urgente, bool clienteImpedido,
                                 const std::optional<QDate>& previsao, const QDate& hoje)
{
    const int verde = core::CorRGB(0, 255, 0);
    if (situacao == u"F")
        return urgente == u"S" ? core::CorRGB(0, 0, 255) : verde;
    if (clienteImpedido)
        return core::CorRGB(255, 255, 0);
    if (previsao && *previsao < hoje)
        return core::CorRGB(255, 0, 0);
    if (previsao && *previsao <= hoje.addDays(2))
        return std::nullopt;
    return verde;
}

} // namespace helpdesk

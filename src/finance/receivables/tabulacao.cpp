/*
 * Looks up where a field is printed on a pre-printed document and seeds the default positions of
 * the duplicata. The line and column lookups share one query helper that differs by column name,
 * and their text becomes a number through PosicaoTabulacao. Seeding is a separate path: it takes a
 * lock, counts the stored rows and inserts the default list when there are none.
 */
#include "tabulacao.h"

#include "core/conexao.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "core/trava.h"
#include "platform/interaction.h"

namespace finance {
namespace {

QString valorTabulacao(const char* coluna, const QString& nota, const QString& campo)
{
    // The column name is joined into the text because a placeholder cannot stand for an
    // identifier; it comes from the two literals below, while the note and field are bound.
    const core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT ") + QLatin1String(coluna)
            + QStringLiteral(" FROM TABULACAO WHERE TABU_NOTA = ? AND TABU_CAMPO = ?"),
        {nota, campo});
    if (r.eof()) {
        platform::aviso(nullptr,
                        QStringLiteral("Nota ou Campo não encontrado no cadastro de tabulação, verifique !"),
                        platform::Icon::Critical);
        return {};
    }
    const QVariant v = r.campo(0);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

QString LinhaTabulacao(const QString& nota, const QString& campo)
{
    return valorTabulacao("TABU_LINHA", nota, campo);
}

QString ColunaTabulacao(const QString& nota, const QString& campo)
{
    return valorTabulacao("TABU_COLUNA", nota, campo);
}

int PosicaoTabulacao(const QString& texto)
{
    bool ok = false;
    // " 7900 " gives 7900; "79,5" is no whole number and gives 0.
    const int n = texto.trimmed().toInt(&ok);
    return ok ? n : 0;
}

const QList<CampoTabulacao>& CamposPadraoDuplicata()
{
    static const QList<CampoTabulacao> c {
        {"DIA", "7900", "2000"},       {"MES", "8200", "2000"},        {"ANO", "8500", "2000"},
        {"VALOR", "4600", "2900"},     {"DOCUMENTO", "5500", "2900"},  {"VENCIMENTO", "6000", "2900"},
        {"NOME", "5250", "4450"},      {"ENDERECO", "4700", "4800"},   {"CIDADE", "4700", "5150"},
        {"CEP", "7200", "5150"},       {"ESTADO", "9200", "5150"},     {"CNPJCPF", "5250", "5800"},
        {"IE", "9200", "5800"},        {"EXTENSO_LINHA1", "5000", "6300"}, {"EXTENSO_LINHA2", "5000", "6500"},
    };
    return c;
}

qint64 GaranteTabulacaoDuplicata(core::Conexao& cx)
{
    core::Transacao t(cx, core::Isolamento::LeituraConfirmada);
    // The lock comes before the count: a second workstation waits here and, reading committed
    // data, then counts the rows the first one inserted.
    core::TravaAteFimDaTransacao(cx, QStringLiteral("TABULACAO_DUPLICATA"));
    const core::Registros r =
        cx.consulta(QStringLiteral("SELECT COUNT(*) FROM TABULACAO WHERE TABU_NOTA = ?"), {NOTA_DUPLICATA});
    if (!r.eof() && r.campo(0).toLongLong() > 0)
        return 0;
    QList<QVariantList> linhas;
    for (const CampoTabulacao& c : CamposPadraoDuplicata())
        linhas.append({NOTA_DUPLICATA, c.campo, c.coluna, c.linha});
    const qint64 n = core::InsereVarios(cx, QStringLiteral("TABULACAO"),
                                        {"TABU_NOTA", "TABU_CAMPO", "TABU_COLUNA", "TABU_LINHA"}, linhas);
    t.commit();
    return n;
}

} // namespace finance

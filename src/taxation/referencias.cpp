/*
 * Serves reference rows from literals and embedded resources, computes the ICMS rates between
 * states, fills NATUREZA_RECEITA and reports products whose NCM is unknown. leRecurso parses a
 * resource on first use and the result is kept for later calls. The fill opens a transaction,
 * takes the table's lock with TravaCarga and then looks for rows; that order stops two
 * workstations from both filling the table.
 */
#include "referencias.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "core/inserevarios.h"
#include "core/registros.h"

#include <QFile>
#include <QObject>
#include <QSet>

namespace taxation {
namespace {

// Throws on a missing resource or a line with another field count, so callers may index the fields
// unchecked. Blank fields count, which lets a CEST row have no NCM; empty lines are skipped.
QList<QStringList> leRecurso(const QString& nome, int campos)
{
    QFile f(QStringLiteral(":/taxation/dados/") + nome);
    if (!f.open(QIODevice::ReadOnly))
        throw core::Erro(QObject::tr("Tabela embutida ausente: %1").arg(nome));
    const QString texto = QString::fromUtf8(f.readAll());
    QList<QStringList> linhas;
    for (const QString& l : texto.split(u'\n', Qt::SkipEmptyParts)) {
        QStringList c = l.split(u'\t');
        if (c.size() != campos)
            throw core::Erro(QObject::tr("Tabela embutida %1 com linha inválida: %2").arg(nome, l));
        linhas << c;
    }
    return linhas;
}

} // namespace

const QList<QStringList>& EstadosEmbutidos()
{
    static const QList<QStringList> estados = {
        {"12", "AC", "Acre"}, {"27", "AL", "Alagoas"}, {"16", "AP", QStringLiteral("Amapá")},
        {"13", "AM", "Amazonas"}, {"29", "BA", "Bahia"}, {"23", "CE", QStringLiteral("Ceará")},
        {"53", "DF", "Distrito Federal"}, {"32", "ES", QStringLiteral("Espírito Santo")},
        {"52", "GO", QStringLiteral("Goiás")}, {"21", "MA", QStringLiteral("Maranhão")},
        {"51", "MT", "Mato Grosso"}, {"50", "MS", "Mato Grosso do Sul"}, {"31", "MG", "Minas Gerais"},
        {"15", "PA", QStringLiteral("Pará")}, {"25", "PB", QStringLiteral("Paraíba")},
        {"41", "PR", QStringLiteral("Paraná")}, {"26", "PE", "Pernambuco"}, {"22", "PI", QStringLiteral("Piauí")},
        {"33", "RJ", "Rio de Janeiro"}, {"24", "RN", "Rio Grande do Norte"}, {"43", "RS", "Rio Grande do Sul"},
        {"11", "RO", QStringLiteral("Rondônia")}, {"14", "RR", "Roraima"}, {"42", "SC", "Santa Catarina"},
        {"35", "SP", QStringLiteral("São Paulo")}, {"28", "SE", "Sergipe"}, {"17", "TO", "Tocantis"},
    };
    return estados;
}

const QList<QStringList>& CidadesEmbutidas()
{
    // If the read throws, the static stays uninitialised and the next call tries again; the other
    // resource tables work the same way.
    static const QList<QStringList> l = leRecurso(QStringLiteral("cidades.tsv"), 3);
    return l;
}

const QList<QStringList>& CfopEmbutidos()
{
    static const QList<QStringList> l = leRecurso(QStringLiteral("cfop.tsv"), 2);
    return l;
}

const QList<QStringList>& CfopOficiais()
{
    static const QList<QStringList> l = leRecurso(QStringLiteral("cfop_oficial.tsv"), 2);
    return l;
}

const QList<QStringList>& CestEmbutidos()
{
    static const QList<QStringList> l = leRecurso(QStringLiteral("cest.tsv"), 3);
    return l;
}

const QList<QStringList>& NaturezasEmbutidas()
{
    static const QList<QStringList> l = leRecurso(QStringLiteral("natureza_receita.tsv"), 3);
    return l;
}

const QStringList& UfsDasAliquotas()
{
    // LinhasAliquotas uses this order for both rows and columns, so moving a state here shifts its
    // rates to another column. EstadosEmbutidos has a different order.
    static const QStringList ufs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                                    "PB", "PR", "PE", "PI", "RN", "RS", "RJ", "RO", "RR", "SC", "SP", "SE", "TO"};
    return ufs;
}

QString AliquotaInterestadual(const QString& origem, const QString& destino)
{
    static const QSet<QString> dezessete = {"AC", "AL", "CE", "ES", "GO", "MT", "MS", "PA", "PI", "RO", "RR", "SC"};
    static const QSet<QString> sulSudeste = {"MG", "PR", "RJ", "RS", "SC", "SP"};
    if (origem == destino) {
        if (origem == u"RJ")
            return QStringLiteral("19.000");
        return dezessete.contains(origem) ? QStringLiteral("17.000") : QStringLiteral("18.000");
    }
    // SP to BA gives "07.000", while BA to SP and SP to RJ give "12.000". ES isn't in the set, so
    // SP to ES also gives "07.000". An unknown code isn't rejected but falls through to a default
    // rate.
    if (sulSudeste.contains(origem) && !sulSudeste.contains(destino))
        return QStringLiteral("07.000");
    return QStringLiteral("12.000");
}

QList<QVariantList> LinhasAliquotas()
{
    QList<QVariantList> linhas;
    for (const QString& origem : UfsDasAliquotas()) {
        QVariantList l {origem};
        for (const QString& destino : UfsDasAliquotas())
            l << AliquotaInterestadual(origem, destino);
        linhas << l;
    }
    return linhas;
}

void TravaCarga(core::Conexao& cx, const QString& tabela)
{
    const QString chave = QStringLiteral("trava-carga:") + tabela.toLower();
    // A repeated call in one transaction stops here, so the lock is taken once and its release
    // queued once.
    if (cx.pendenteAoFimDaTransacao(chave))
        return;
    // Lock names are server-wide, so the database name goes into this one. Hashing fixes the
    // length at 9 + 40 = 49 characters whatever the table, under MySQL's limit of 64.
    static const QString nome = QStringLiteral("CONCAT('kv_carga_', SHA1(CONCAT(DATABASE(), '.', ?)))");
    const core::Registros r =
        cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, 30)").arg(nome), {tabela.toLower()});
    // GET_LOCK gives 1 when obtained, 0 when the 30 seconds run out and NULL on an error; the last
    // two end in the exception.
    if (r.eof() || r.campo(0).isNull() || r.campo(0).toLongLong() != 1)
        throw core::ErroBanco(QObject::tr("Outro terminal está carregando %1; tente de novo.").arg(tabela));
    // A commit doesn't free a named lock, so the release is queued for the transaction's end.
    // Freed earlier, it would let another connection look before the new rows are visible.
    cx.executaAoFimDaTransacao(chave, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(nome), {tabela.toLower()});
}

bool CarregaNaturezaReceita(core::Conexao& cx)
{
    core::Transacao tx(cx);
    // A second workstation waits until this fill is committed; it then finds
    // the rows and adds nothing.
    TravaCarga(cx, QStringLiteral("NATUREZA_RECEITA"));
    const core::Registros r = cx.consulta(QStringLiteral("SELECT NAT_COD FROM NATUREZA_RECEITA LIMIT 1"));
    if (!r.vazio())
        return false;
    QList<QVariantList> linhas;
    for (const QStringList& n : NaturezasEmbutidas())
        linhas << QVariantList {n[0], n[1], n[2]};
    core::InsereVarios(cx, QStringLiteral("NATUREZA_RECEITA"), {"NAT_COD", "NAT_CST", "NAT_DESC"}, linhas);
    tx.commit();
    return true;
}

bool CarregaNaturezaReceita() { return CarregaNaturezaReceita(core::CONEXAO_GERAL()); }

// Runs one lookup per record, so a long record set costs as many queries. An empty NCM is looked
// up like the rest, and the result is empty when no NCM is missing.
QString VerificaNcmProdutos(core::Registros& registros, const QString& colunaNcm, const QString& colunaProduto)
{
    QStringList linhas;
    core::Conexao& cx = core::CONEXAO_GERAL();
    for (; !registros.eof(); registros.proximo()) {
        const QString ncm = registros.texto(colunaNcm);
        if (cx.consulta(QStringLiteral("SELECT 1 FROM NCM WHERE NCM = ? LIMIT 1"), {ncm}).vazio())
            linhas << QStringLiteral("PRODUTO: ") + registros.texto(colunaProduto) + QStringLiteral(" NCM INEXISTENTE: ")
                    + ncm;
    }
    return linhas.join(QStringLiteral("\r\n"));
}

} // namespace taxation

/*
 * Saves a form's edit without overwriting what another workstation wrote meanwhile. ValoresDaLinha
 * records the columns at load time; GravaEdicao later reads them again under a lock, compares, and
 * only then runs the caller's write and commits. ExecutaGravacao is the outer layer that turns the
 * expected failures into a message box and a false result.
 */
#include "gravacao.h"

#include "conexao.h"
#include "construtor.h"
#include "conversoes.h"
#include "erros.h"

#include "platform/interaction.h"

#include <QDebug>
#include <QObject>

namespace core {
namespace {

bool mesmoValor(const QVariant& a, const QVariant& b)
{
    // The null test comes first because NuloParaVazio would make a null equal to an empty text; a
    // column that went from null to empty counts as changed.
    return a.isNull() == b.isNull() && NuloParaVazio(a) == NuloParaVazio(b);
}

} // namespace

LinhaCarregada ValoresDaLinha(const Registros& rs, const QStringList& colunas)
{
    LinhaCarregada l;
    l.colunas = colunas;
    for (const QString& c : colunas)
        l.valores << rs.campo(c);
    return l;
}

QString MensagemRegistroAlterado()
{
    return QObject::tr("Este registro foi alterado em outro terminal depois de carregado. Carregue-o novamente.");
}

void GravaEdicao(Conexao& cx, const QString& tabela, const LinhaCarregada& carregada, const QString& condicao,
                 const QVariantList& valoresCondicao, const std::function<void()>& grava)
{
    // Table and column names are joined into the SQL text and cannot be bound as values, so they
    // are checked before anything is sent.
    verificaIdentificador(tabela, QObject::tr("tabela"));
    for (const QString& c : carregada.colunas)
        verificaIdentificador(c, QObject::tr("coluna"));
    // A deadlock or lock wait reads, compares and writes again (see EmTransacao),
    // and so does a commit a Galera cluster refuses because another node wrote
    // the row first: the read then sees that node's commit and says so.
    try {
        EmTransacao(cx, [&](Transacao& t) {
            // With no loaded columns there is nothing to compare, and grava runs straight away.
            if (!carregada.vazia()) {
                QString sql = QStringLiteral("SELECT ") + carregada.colunas.join(QLatin1Char(','))
                    + QStringLiteral(" FROM ") + tabela;
                if (!condicao.isEmpty())
                    sql += QStringLiteral(" WHERE ") + condicao;
                // The lock lasts until the transaction ends, so no other workstation can change
                // the row between the comparison and the write.
                sql += QStringLiteral(" FOR UPDATE");
                const Registros atual = cx.consultaDecisiva(sql, valoresCondicao);
                if (atual.eof())
                    throw ErroRegistroAlterado(MensagemRegistroAlterado());
                for (int i = 0; i < carregada.colunas.size(); ++i)
                    if (!mesmoValor(atual.campo(i), carregada.valores.value(i)))
                        throw ErroRegistroAlterado(MensagemRegistroAlterado());
            }
            // May run more than once when the transaction is repeated, so grava should set its
            // results outside the database afresh and not add to them.
            grava();
            t.commit();
        });
    } catch (const ErroConfirmacao& e) {
        // Refused at every commit: another workstation keeps writing this row.
        if (!ErroDeImpasse(e))
            throw;
        qWarning().noquote() << "edição recusada na confirmação:" << e.detalhe();
        throw ErroRegistroAlterado(MensagemRegistroAlterado());
    }
}

bool ExecutaGravacao(QWidget* janela, const std::function<void()>& grava)
{
    try {
        grava();
        return true;
    } catch (const ErroBanco& e) {
        qWarning().noquote() << "erro do banco de dados:" << e.detalhe();
        platform::aviso(janela, MensagemParaOperador(e), platform::Icon::Critical, QObject::tr("Atenção"));
    } catch (const ErroValorRecusado& e) {
        platform::aviso(janela, e.texto(), platform::Icon::Critical, QObject::tr("Atenção"));
    } catch (const ErroRegistroAlterado& e) {
        platform::aviso(janela, e.texto(), platform::Icon::Warning, QObject::tr("Atenção"));
    }
    // Reached only after one of the three handled errors; any other exception passes through to
    // the caller.
    return false;
}

} // namespace core

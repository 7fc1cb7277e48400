/*
 * Writes helpdesk calls to the database: new ones, edits, and the changes of state between open
 * (A), closed (F) and excluded (I). A new call and an edit share one list of column values and one
 * routine for product lines, and differ in how they obtain the code and protect the row. A new
 * call takes its code inside a transaction, while an edit or an exclusion goes through
 * core::GravaEdicao with the row as it was loaded. Reopening and reactivating are single updates
 * that test the current state in their own WHERE clause.
 */
#include "gravacaochamado.h"


#include "core/codigos.h"
#include "core/conexao.h"
#include "core/decimal.h"
#include "core/inserevarios.h"

namespace helpdesk {
namespace {

core::Conexao& cxGravacaoChamado() { return core::CONEXAO_GERAL(); }

const QString DATA_ZERO = QStringLiteral("0000-00-00");

// An absent or invalid date becomes the zero date, and 5 March 2024 becomes "2024-03-05".
QString dataSql(const std::optional<QDate>& d) { return d && d->isValid() ? d->toString(Qt::ISODate) : DATA_ZERO; }

// The columns and values the save writes for both a new and an existing call.
QList<std::pair<QString, QVariant>> valoresDoChamado(const ChamadoGravado& c)
{
    // Columns and values travel as pairs so that both saves build their SQL and parameters in the
    // same order. The forecast is left out because a new call writes it in any case, while an edit
    // does so only along with a change record. The status is fixed at A, so a row saved through
    // here ends up open.
    QList<std::pair<QString, QVariant>> v {
        {QStringLiteral("CH_CODIGOCLIENTE"), c.codigoCliente.trimmed()},
        {QStringLiteral("CH_NOMECLIENTE"), c.nomeCliente},
        {QStringLiteral("CH_CIDADECLIENTE"), c.cidade},
        {QStringLiteral("CH_TELEFONECLIENTE"), c.telefone},
        {QStringLiteral("CH_RELATOCLIENTE"), RelatoGravado(c.relato)},
        {QStringLiteral("CH_TIPOCHAMADA"), c.tipo},
        {QStringLiteral("CH_TIPOSUBCHAMADA"), c.subtipo},
        {QStringLiteral("CH_LOCALIZACAO"), c.localizacao},
        {QStringLiteral("CH_ATENDENTE"), c.atendente},
        {QStringLiteral("CH_DATAABERTURA"), c.abertura.toString(Qt::ISODate)},
        {QStringLiteral("CH_CANAL_ATENDIMENTO"), c.canal.trimmed()},
        {QStringLiteral("CH_OSINTERNA"), c.osInterna},
        {QStringLiteral("CH_URGENTE"), c.urgente ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("CH_PLANTAO"), c.plantao ? QStringLiteral("S") : QStringLiteral("N")},
        {QStringLiteral("CH_STATUS"), QStringLiteral("A")},
    };
    // Without a report from the technician the column is not mentioned at all, so an edit keeps
    // the text already stored.
    if (c.laudo)
        v.append({QStringLiteral("CH_LAUDOTECNICO"), *c.laudo});
    return v;
}

// Writes the product lines of a call under the given code. An edit passes apagaAntes as true,
// which replaces the whole set: lines dropped from the grid disappear, and an empty grid leaves
// the call with none. It opens no transaction of its own, so it has to run inside the caller's.
void gravaLinhas(core::Conexao& cx, const ChamadoGravado& c, const QString& codigo, bool apagaAntes)
{
    if (apagaAntes)
        cx.executa(QStringLiteral("DELETE FROM PRODUTOS_CHAMADO WHERE prodch_emp = ? AND prodch_chamado = ?"),
                   {c.empresa, codigo});
    QList<QVariantList> linhas;
    // The order of these values must match the column list given to InsereVarios below.
    for (const LinhaProdutoChamado& l : c.linhas)
        linhas.append({codigo, l.codigo, c.empresa, l.descricao, l.item, NumeroDaLinha(l.valor),
                       NumeroDaLinha(l.quantidade), NumeroDaLinha(l.total)});
    if (!linhas.isEmpty())
        core::InsereVarios(cx, QStringLiteral("PRODUTOS_CHAMADO"),
                           {QStringLiteral("prodch_chamado"), QStringLiteral("prodch_prod"), QStringLiteral("prodch_emp"),
                            QStringLiteral("prodch_dsc"), QStringLiteral("prodch_item"), QStringLiteral("prodch_unit"),
                            QStringLiteral("prodch_qtd"), QStringLiteral("prodch_total")},
                           linhas);
}

} // namespace

// This list has to follow valoresDoChamado: a column written there but missing here would escape
// the comparison with the loaded row. It also holds the technician's report and the forecast,
// which are written only in some saves, and CH_OBSERVACAO, which InutilizaChamado fills.
QStringList ColunasGravadasDoChamado()
{
    return {QStringLiteral("CH_CODIGOCLIENTE"), QStringLiteral("CH_NOMECLIENTE"), QStringLiteral("CH_CIDADECLIENTE"),
            QStringLiteral("CH_TELEFONECLIENTE"), QStringLiteral("CH_RELATOCLIENTE"), QStringLiteral("CH_LAUDOTECNICO"),
            QStringLiteral("CH_TIPOCHAMADA"), QStringLiteral("CH_TIPOSUBCHAMADA"), QStringLiteral("CH_LOCALIZACAO"),
            QStringLiteral("CH_ATENDENTE"), QStringLiteral("CH_DATAABERTURA"), QStringLiteral("CH_CANAL_ATENDIMENTO"),
            QStringLiteral("CH_OSINTERNA"), QStringLiteral("CH_URGENTE"), QStringLiteral("CH_PLANTAO"),
            QStringLiteral("CH_STATUS"), QStringLiteral("CH_DATAPREVISAO"), QStringLiteral("CH_OBSERVACAO")};
}

QString RelatoGravado(const QString& relato)
{
    QString r = relato;
    // Works on a copy, so the caller's text stays as typed: "caixa d'agua *urgente*" is stored as
    // "caixa dagua urgente".
    return r.remove(u'*').remove(u'\'');
}

QString NumeroDaLinha(const QString& tela) { return core::Decimal::formataTela(tela.trimmed(), 3, true); }

// MAX gives one row with a null when the firm has no calls, and that null converts to 0, so the
// first code is 1; a highest code of 41 gives 42. With leituraAtual the query becomes a locking
// read, whose lock lasts only as long as the surrounding transaction.
QString ProximoCodigoDoChamado(const QString& empresa, bool leituraAtual)
{
    const core::Registros r = cxGravacaoChamado().consulta(
        QStringLiteral("SELECT MAX(CH_CODIGO) FROM CHAMADOS WHERE CH_EMP = ?")
            + (leituraAtual ? QStringLiteral(" FOR UPDATE") : QString()),
        {empresa});
    return QString::number((r.eof() ? 0 : r.campo(0).toLongLong()) + 1);
}

// The outer helper supplies the transaction and the inner one the code: the last lambda computes
// it, and the first receives it as novo and writes everything that depends on it. The commit comes
// after guardaResto, so an exception thrown there leaves before the call is committed.
qlonglong GravaNovoChamado(const ChamadoGravado& c, const std::function<void(qlonglong codigo)>& guardaResto)
{
    core::Conexao& cx = cxGravacaoChamado();
    qlonglong gravado = 0;
    core::EmTransacaoDeNovoCodigo(cx, [&](core::Transacao& t) {
        const QString codigo = core::GravaComNovoCodigo(
            cx, QStringLiteral("CHAMADOS"), QStringLiteral("CH_CODIGO"),
            [&](const QString& novo) {
                // Columns and values must grow together, since the placeholders are matched by
                // position. These three plus the 15 shared ones make 18 question marks, or 19 when
                // a technician's report is given.
                QStringList colunas {QStringLiteral("CH_EMP"), QStringLiteral("CH_CODIGO"),
                                     QStringLiteral("CH_DATAPREVISAO")};
                QVariantList valores {c.empresa, novo.toLongLong(), dataSql(c.previsao)};
                for (const auto& [coluna, valor] : valoresDoChamado(c)) {
                    colunas << coluna;
                    valores << valor;
                }
                QStringList marcas;
                for (qsizetype i = 0; i < colunas.size(); ++i)
                    marcas << QStringLiteral("?");
                cx.executa(QStringLiteral("INSERT INTO CHAMADOS (") + colunas.join(QStringLiteral(", "))
                               + QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + u')',
                           valores);
                gravaLinhas(cx, c, novo, false);
                if (guardaResto)
                    guardaResto(novo.toLongLong());
            },
            [&c](core::Conexao&, bool leituraAtual) { return ProximoCodigoDoChamado(c.empresa, leituraAtual); });
        gravado = codigo.toLongLong();
        t.commit();
    });
    return gravado;
}

void GravaChamadoExistente(const ChamadoGravado& c, qlonglong codigo, const core::LinhaCarregada& carregada,
                           const std::optional<AlteracaoPrevisao>& previsao,
                           const std::function<void(qlonglong codigo)>& guardaResto)
{
    core::Conexao& cx = cxGravacaoChamado();
    // The lambda holds all the writes of the edit, and GravaEdicao receives the loaded row and the
    // key to compare before they take effect. A new statement belonging to the save should go
    // inside the lambda, or it would escape that protection.
    core::GravaEdicao(cx, QStringLiteral("CHAMADOS"), carregada, QStringLiteral("CH_EMP = ? AND CH_CODIGO = ?"),
                      {c.empresa, codigo}, [&] {
                          QStringList sets;
                          QVariantList valores;
                          for (const auto& [coluna, valor] : valoresDoChamado(c)) {
                              sets << coluna + QStringLiteral(" = ?");
                              valores << valor;
                          }
                          // Without a change the stored forecast is left alone. A change whose new
                          // date is empty writes the zero date, which removes the forecast.
                          if (previsao) {
                              sets << QStringLiteral("CH_DATAPREVISAO = ?");
                              valores << dataSql(previsao->nova);
                          }
                          // The key values go in last because the WHERE placeholders come after
                          // those of the SET list.
                          valores << c.empresa << codigo;
                          cx.executa(QStringLiteral("UPDATE CHAMADOS SET ") + sets.join(QStringLiteral(", "))
                                         + QStringLiteral(" WHERE CH_EMP = ? AND CH_CODIGO = ?"),
                                     valores);
                          // Keeps the old and new forecast with the reason, operator and time, in
                          // the same unit of work as the update, so the history and the call
                          // agree.
                          if (previsao)
                              cx.executa(QStringLiteral("INSERT INTO CHAMADOS_PREVISOES (CH_COD, CH_DATAALT, CH_MOTIVO, "
                                                        "CH_PREVISAOANTERIOR, CH_NOVAPREVISAO, CH_OPERADOR, CH_EMP) "
                                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                         {codigo, previsao->quando.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                          previsao->motivo,
                                          previsao->anterior.isEmpty() ? DATA_ZERO : previsao->anterior,
                                          dataSql(previsao->nova), previsao->operador, c.empresa});
                          gravaLinhas(cx, c, QString::number(codigo), true);
                          if (guardaResto)
                              guardaResto(codigo);
                      });
}

// The type is looked up by its description. One that is not found counts as not asking for the
// message, and the stored flag may be in lower case or padded with spaces.
bool TipoEnviaSms(const QString& tipo)
{
    const core::Registros r = cxGravacaoChamado().consulta(
        QStringLiteral("SELECT OCSMS FROM CAD_OCORRENCIA WHERE OCDSC = ?"), {tipo});
    return !r.eof() && r.texto(0).trimmed().toUpper() == u"S";
}

bool InutilizaChamado(const QString& empresa, qlonglong codigo, const core::LinhaCarregada& carregada,
                      const QString& motivo)
{
    core::Conexao& cx = cxGravacaoChamado();
    qint64 alteradas = 0;
    core::GravaEdicao(cx, QStringLiteral("CHAMADOS"), carregada, QStringLiteral("CH_EMP = ? AND CH_CODIGO = ?"),
                      {empresa, codigo}, [&] {
                          // The condition on status A means a call that is no longer open is left
                          // untouched. The row count then stays at 0 and the function returns
                          // false. The reason is stored in CH_OBSERVACAO.
                          alteradas = cx.executa(QStringLiteral("UPDATE CHAMADOS SET CH_STATUS = 'I', CH_OBSERVACAO = ? "
                                                                "WHERE CH_EMP = ? AND CH_CODIGO = ? AND CH_STATUS = 'A'"),
                                                 {motivo, empresa, codigo});
                      });
    return alteradas > 0;
}

// The state is tested and changed in one statement, so of two attempts at the same closed call
// only the first finds status F and returns true.
bool ReabreChamado(const QString& empresa, qlonglong codigo)
{
    return cxGravacaoChamado().executa(
               QStringLiteral("UPDATE CHAMADOS SET CH_STATUS = 'A' WHERE CH_EMP = ? AND CH_CODIGO = ? AND CH_STATUS = 'F'"),
               {empresa, codigo})
        > 0;
}

// Works like ReabreChamado but starts from status I. The exclusion reason in CH_OBSERVACAO is not
// cleared.
bool ReativaChamado(const QString& empresa, qlonglong codigo)
{
    return cxGravacaoChamado().executa(
               QStringLiteral("UPDATE CHAMADOS SET CH_STATUS = 'A' WHERE CH_EMP = ? AND CH_CODIGO = ? AND CH_STATUS = 'I'"),
               {empresa, codigo})
        > 0;
}

} // namespace helpdesk

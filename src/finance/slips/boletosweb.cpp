/*
 * Copies slips and their payments from the shared database to the portal's own database. Both
 * public functions only supply the work on the slips; rodaExportacao surrounds it with the
 * settings check, the run lock, the portal connection and the closing message. Each database step
 * runs inside etapa, which turns a database error into a FalhaEtapa that stops the run. The portal
 * is written before the local mark for each slip, so a slip the portal did not take stays waiting
 * for the next run.
 */
#include "boletosweb.h"

#include "core/configura.h"
#include "core/conexao.h"
#include "core/erros.h"
#include "core/registros.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "shell/frmconfgerais.h"

#include <QDebug>
#include <QSet>

#include <optional>

namespace finance::slips {
namespace {

using platform::Icon;

QString atencaoWeb() { return QStringLiteral("Atenção"); }

void falhaWeb(QWidget* parent, const QString& texto) { platform::aviso(parent, texto, Icon::Critical, atencaoWeb()); }

// The lock of the shared database held for a run, one per installation's database.
const QString TravaWeb = QStringLiteral("CONCAT('kv_boleto_web_', SHA1(DATABASE()))");

// A step of a run that failed: what was being done, and for which receivable.
struct FalhaEtapa {
    // Starts with its article, because textoFalha sets it straight before " falhou" or " da conta
    // N falhou".
    QString etapa;
    // 0 when the step belongs to no single receivable; the message then leaves the account out.
    qlonglong conta = 0;
    QString motivo;
};

// With etapa "a gravação no portal", conta 57 and feitos 3, the text says that "a gravação no
// portal da conta 57 falhou", then the reason on its own line, then that 3 slips finished before
// it keep their marks.
QString textoFalha(const FalhaEtapa& f, int feitos)
{
    QString t = QStringLiteral("A exportação para o portal de boletos parou: ") + f.etapa;
    if (f.conta > 0)
        t += QStringLiteral(" da conta %1").arg(f.conta);
    t += QStringLiteral(" falhou.\n") + f.motivo;
    t += QStringLiteral("\n%1 boleto(s) concluído(s) antes da falha ficaram marcados.").arg(feitos);
    return t;
}

// The portal's connection values from the settings, or why they cannot be used.
struct ConfiguracaoPortal {
    core::ParametrosConexao p;
    QString local;   // server:port, for messages
    // Empty when the values can be used; otherwise the complete message for the operator, and the
    // connection must not be opened.
    QString recusa;
};

// The password is not read here: rodaExportacao fetches it just before connecting, so a refused
// configuration never touches it.
ConfiguracaoPortal configuracaoPortal()
{
    using platform::Instalacao;
    ConfiguracaoPortal c;
    c.p.driver = Instalacao::valor(platform::chaves::DriverOdbc, platform::chaves::DriverOdbcPadrao);
    c.p.servidor = core::LeConfigura(QStringLiteral("CONF_BOLETO_WEB_SERVIDOR")).trimmed();
    c.p.banco = core::LeConfigura(QStringLiteral("CONF_BOLETO_WEB_BANCO")).trimmed();
    c.p.usuario = core::LeConfigura(QStringLiteral("CONF_BOLETO_WEB_USUARIO")).trimmed();
    c.p.porta = Instalacao::valor(chavesBoletoWeb::Porta, chavesBoletoWeb::PortaPadrao).trimmed();
    // Tested after trimming, so a port setting made only of blanks also falls back to the default.
    if (c.p.porta.isEmpty())
        c.p.porta = QLatin1String(chavesBoletoWeb::PortaPadrao);
    bool numero = false;
    const int espera = Instalacao::valor(chavesBoletoWeb::Espera).trimmed().toInt(&numero);
    // "30" gives 30; an empty text, "abc", "0" or "-5" all give the default of 10.
    c.p.espera = numero && espera > 0 ? espera : chavesBoletoWeb::EsperaPadrao;
    // Only "N", in either case and with blanks around it, turns TLS off; an empty or unknown value
    // leaves it on.
    c.p.tls = Instalacao::valor(chavesBoletoWeb::Tls, chavesBoletoWeb::TlsPadrao).trimmed().toUpper()
        != QLatin1String("N");
    c.p.ca = Instalacao::valor(chavesBoletoWeb::Ca);
    c.local = c.p.servidor + u':' + c.p.porta;
    if (c.p.servidor.isEmpty() || c.p.banco.isEmpty() || c.p.usuario.isEmpty()) {
        c.recusa = QStringLiteral("O portal de boletos não está configurado: informe o servidor, o banco de dados e "
                                  "o usuário do banco remoto (BOLETO WEB) nas configurações gerais.");
        return c;
    }
    // Pairs each member with the name the operator knows it by, so a single loop can test the
    // values and say which one is refused.
    const struct {
        QString core::ParametrosConexao::*campo;
        const char16_t* nome;
    } campos[] = {
        {&core::ParametrosConexao::servidor, u"O servidor (BOLETO WEB: SERVIDOR DO BANCO REMOTO)"},
        {&core::ParametrosConexao::banco, u"O banco de dados (BOLETO WEB: BANCO DE DADOS REMOTO)"},
        {&core::ParametrosConexao::usuario, u"O usuário (BOLETO WEB: USUÁRIO DO BANCO REMOTO)"},
    };
    for (const auto& campo : campos) {
        // A fresh object carries just the one value under test; checking c.p as a whole would not
        // tell which field holds the forbidden character.
        core::ParametrosConexao so;
        so.*campo.campo = c.p.*campo.campo;
        if (!core::MotivoValorConexaoInvalido(so).isEmpty()) {
            c.recusa = QString::fromUtf16(campo.nome) + QStringLiteral(" do portal de boletos \"") + c.p.*campo.campo
                + QStringLiteral("\" não pode conter ; { } ou =, verifique.");
            return c;
        }
    }
    return c;
}

// The run lock of the shared database, released when it goes.
class TravaExportacao {
public:
    // The timeout of 0 makes GET_LOCK answer at once instead of waiting: 1 when the lock is taken,
    // 0 when another session holds it, NULL on an error. Only 1 counts as obtained.
    explicit TravaExportacao(core::Conexao& cx) : m_cx(cx)
    {
        const core::Registros r = m_cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(TravaWeb));
        m_tem = !r.eof() && !r.campo(0).isNull() && r.campo(0).toLongLong() == 1;
    }
    ~TravaExportacao()
    {
        // A run that was refused has nothing to give back. The release goes through the same
        // connection that took the lock, because the server ties a lock to its session.
        if (!m_tem)
            return;
        // An exception leaving a destructor would end the program, so a database error stops here.
        try {
            m_cx.consulta(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(TravaWeb));
        } catch (const core::Erro&) {
            // the session went: so did its lock
        }
    }
    bool obtida() const { return m_tem; }
    // A copy would release the lock in its own destructor while the run still depends on it.
    TravaExportacao(const TravaExportacao&) = delete;
    TravaExportacao& operator=(const TravaExportacao&) = delete;

private:
    // Held by reference, so the connection must outlive this object.
    core::Conexao& m_cx;
    bool m_tem = false;
};

// What both runs share: the checks, the lock, the portal connection opened
// and closed; corpo does the slips and returns the count done. Throws FalhaEtapa.
using CorpoExportacao = std::function<int(core::Conexao& portal, int& feitos)>;

// The checks go from cheap to costly: settings, payer password if asked for, lock, portal
// connection. Each refusal shows its message and returns before corpo runs. The lock is a local
// object, so every way out releases it, and it is still held while corpo and fim run. fim is
// called only when no step failed.
void rodaExportacao(QWidget* parent, bool exigeSenhaSacado, const CorpoExportacao& corpo,
                    const std::function<void(int)>& fim)
{
    ConfiguracaoPortal cfg = configuracaoPortal();
    if (!cfg.recusa.isEmpty())
        return falhaWeb(parent, cfg.recusa);
    // Tested before anything is written, since new payers are inserted with this password; the run
    // for paid slips creates no payers and passes false.
    if (exigeSenhaSacado && shell::LeConfiguraSelada(QStringLiteral("CONF_BOLETO_WEB_SENHA_SACADO")).isEmpty())
        return falhaWeb(parent, QStringLiteral("A senha inicial dos sacados no portal de boletos "
                                               "(CONF_BOLETO_WEB_SENHA_SACADO) não está configurada. Nenhum boleto "
                                               "foi exportado."));
    core::Conexao& local = core::CONEXAO_GERAL();
    std::optional<TravaExportacao> trava;
    try {
        trava.emplace(local);
    } catch (const core::Erro& e) {
        return falhaWeb(parent, textoFalha({QStringLiteral("a reserva da exportação"), 0, e.texto()}, 0));
    }
    if (!trava->obtida())
        return falhaWeb(parent, QStringLiteral("A exportação de boletos para o portal já está sendo feita em outra "
                                               "estação. Tente novamente quando ela terminar."));

    core::Conexao portal(QStringLiteral("korvanto_portal_boletos"));
    cfg.p.senha = shell::LeConfiguraSelada(QStringLiteral("CONF_BOLETO_WEB_SENHA"));
    QString erro;
    const bool aberta = portal.abre(core::TextoConexao(cfg.p), &erro);
    // Overwritten as soon as the connection attempt is over, whether it succeeded or not, so cfg
    // does not carry the password through the run.
    cfg.p.senha.fill(u'\0');
    if (!aberta) {
        // cfg.local holds just server and port, which keeps the user and password fields out of
        // this part of the log line.
        qWarning().noquote() << "conexão do portal de boletos com" << cfg.local << "falhou:" << erro;
        return falhaWeb(parent, QStringLiteral("Não foi possível conectar ao portal de boletos (banco %1 em %2).\n%3")
                                    .arg(cfg.p.banco, cfg.local, erro.trimmed()));
    }
    // Lives outside corpo and is passed by reference, so the count survives an exception and can
    // go into the failure message; the value corpo returns is not used.
    int feitos = 0;
    std::optional<FalhaEtapa> falha;
    try {
        corpo(portal, feitos);
    } catch (const FalhaEtapa& f) {
        // Kept instead of shown here, so the portal connection is closed before a message waits
        // for the operator.
        falha = f;
    } catch (const core::Erro& e) {
        // Catches database errors raised in the body outside any etapa call; they are reported
        // without an account.
        falha = FalhaEtapa {QStringLiteral("a exportação"), 0, e.texto()};
    }
    portal.fecha();
    if (falha)
        return falhaWeb(parent, textoFalha(*falha, feitos));
    fim(feitos);
}

// Runs one step; a database error becomes the step's failure.
template <class F>
auto etapa(const QString& nome, qlonglong conta, F&& f) -> decltype(f())
{
    // Returning f() directly works for steps that give a value and for those that give none. A
    // FalhaEtapa thrown by f passes through unchanged, since only core::Erro is caught.
    try {
        return f();
    } catch (const core::Erro& e) {
        throw FalhaEtapa {nome, conta, e.texto()};
    }
}

// For values that NumeroComoEstacao rewrites: NULL becomes an empty text, which that function
// hands back as empty.
QString textoOuNulo(const core::Registros& r, const char* nome)
{
    const QVariant v = r.campo(QLatin1String(nome));
    return v.isNull() ? QString() : v.toString();
}

// For values bound as they are: NULL stays a null value instead of turning into an empty text, and
// everything else travels as text.
QVariant valorOuNulo(const core::Registros& r, const char* nome)
{
    const QVariant v = r.campo(QLatin1String(nome));
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

} // namespace

// Expects a decimal point. Zeros are cut only when there is one, so "100" stays "100", while
// "0.00" loses its zeros and then the point and gives "0". "-0.00" shrinks to "-0", which is
// turned into "0".
QString NumeroComoEstacao(const QString& decimal)
{
    QString t = decimal.trimmed();
    if (t.isEmpty())
        return t;
    const qsizetype ponto = t.indexOf(u'.');
    if (ponto >= 0) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t.replace(u'.', u',');
}

// For each receivable the slip and, if needed, its payer are inserted in an open portal
// transaction, the transaction is committed, and only then are the local rows marked. The first
// failure ends the loop; slips already committed and marked are not undone.
void ExportaBoletosWeb(QWidget* parent, const ProgressoExportacao& progresso)
{
    const QString senhaSacado = QStringLiteral("CONF_BOLETO_WEB_SENHA_SACADO");
    rodaExportacao(
        parent, true,
        [&](core::Conexao& portal, int& feitos) {
            core::Conexao& local = core::CONEXAO_GERAL();
            // The server formats the dates and fixes the amounts at two decimals, so the loop
            // handles plain texts. receber_ate goes out as dd/mm/yyyy, the other two dates as
            // yyyy-mm-dd.
            core::Registros s = etapa(QStringLiteral("a leitura dos boletos a exportar (BOLETO)"), 0, [&] {
                return local.consulta(QStringLiteral(
                    "SELECT id_pedido, id_sacado, sacado, endereco, cidade, cpf_cnpj, "
                    "DATE_FORMAT(data_procesamento, '%Y-%m-%d') AS processamento, "
                    "DATE_FORMAT(data_vencimento, '%Y-%m-%d') AS vencimento, "
                    "DATE_FORMAT(receber_ate, '%d/%m/%Y') AS receber, CAST(valor AS DECIMAL(19,2)) AS v, "
                    "CAST(taxa AS DECIMAL(19,2)) AS t, juros, bank, instrucoes2 FROM BOLETO WHERE visivel = 'S' "
                    "ORDER BY id"));
            });
            const QString cliente = core::LeConfigura(QStringLiteral("CONF_BOLETO_WEB_CLIENTE"));
            const QString dominio = core::LeConfigura(QStringLiteral("CONF_BOLETO_WEB_DOMINIO_EMAIL")).trimmed();
            const QString hoje = platform::hoje().toString(QStringLiteral("yyyy-MM-dd"));
            QSet<qlonglong> feitas;
            for (; !s.eof(); s.proximo()) {
                const QVariant pedido = s.campo(QStringLiteral("id_pedido"));
                const qlonglong conta = pedido.toLongLong();
                // Another row of the same receivable: its mark came with the first.
                if (!pedido.isNull() && feitas.contains(conta))
                    continue;
                const QVariant sacado = s.campo(QStringLiteral("id_sacado"));
                // toLongLong turns NULL into 0, so NULL is tested apart and bound as a null value
                // rather than as number 0.
                const QVariant idPedido = pedido.isNull() ? QVariant() : QVariant(conta);
                const QVariant idSacado = sacado.isNull() ? QVariant() : QVariant(sacado.toLongLong());
                // Created inside the first step but declared here, because it must stay open
                // through the payer's insert. When a step throws, it is destroyed without a
                // commit.
                std::optional<core::Transacao> t;
                etapa(QStringLiteral("a gravação do boleto no portal (tab_boleto)"), conta, [&] {
                    t.emplace(portal);
                    // id and id_pedido both receive the receivable's number;
                    // ExportaBoletosPagosWeb later finds the row by that id. instrucoes2 is bound
                    // twice, once for referencia and once for its own column.
                    portal.executa(
                        QStringLiteral("INSERT INTO tab_boleto (id, sacado, endereco, cidade, cpf_cnpj, "
                                       "data_procesamento, data_vencimento, receber_ate, valor, taxa, juros, "
                                       "id_pedido, id_sacado, bank, confirmado, referencia, instrucoes2) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'N', ?, ?)"),
                        {idPedido, valorOuNulo(s, "sacado"), valorOuNulo(s, "endereco"), valorOuNulo(s, "cidade"),
                         valorOuNulo(s, "cpf_cnpj"), valorOuNulo(s, "processamento"), valorOuNulo(s, "vencimento"),
                         valorOuNulo(s, "receber"), NumeroComoEstacao(textoOuNulo(s, "v")),
                         NumeroComoEstacao(textoOuNulo(s, "t")), valorOuNulo(s, "juros"), idPedido, idSacado,
                         valorOuNulo(s, "bank"), valorOuNulo(s, "instrucoes2"), valorOuNulo(s, "instrucoes2")});
                });
                // Asked for every slip, so a payer with several slips in the run is inserted with
                // the first and found for the others.
                const bool conhecido = etapa(QStringLiteral("a consulta do sacado no portal (tab_sacados)"), conta, [&] {
                    return !portal.consulta(QStringLiteral("SELECT 1 FROM tab_sacados WHERE id = ?"), {idSacado})
                                .vazio();
                });
                if (!conhecido) {
                    etapa(QStringLiteral("a gravação do sacado no portal (tab_sacados)"), conta, [&] {
                        // The initial password goes as the portal compares it, opened
                        // from its seal for this statement only.
                        const QString codigo = idSacado.isNull() ? QString() : QString::number(idSacado.toLongLong());
                        // The order must follow the column list of the INSERT below. The e-mail is
                        // built from the payer's number, an at sign and the domain setting.
                        const QVariantList valores {idSacado,
                                              hoje,
                                              valorOuNulo(s, "sacado"),
                                              valorOuNulo(s, "endereco"),
                                              valorOuNulo(s, "cidade"),
                                              valorOuNulo(s, "cpf_cnpj"),
                                              QStringLiteral("39"),
                                              shell::LeConfiguraSelada(senhaSacado),
                                              cliente,
                                              codigo + u'@' + dominio};
                        portal.executa(QStringLiteral("INSERT INTO tab_sacados (id, dtcad, nome, endereco, cidade, "
                                                      "cpf, tipo, senha, cliente, email) "
                                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                       valores);
                    });
                }
                etapa(QStringLiteral("a gravação no portal"), conta, [&] { t->commit(); });
                t.reset();
                // Runs after the portal's commit, so a failure there leaves visivel at 'S'. The
                // update goes by id_pedido and covers all rows of the receivable, though the list
                // read earlier still holds them; feitas skips those.
                etapa(QStringLiteral("a marcação do boleto como exportado (BOLETO)"), conta, [&] {
                    local.executa(QStringLiteral("UPDATE BOLETO SET visivel = 'N' WHERE id_pedido = ?"), {idPedido});
                });
                feitas.insert(conta);
                // Counted once both databases are written, so the progress and the failure message
                // speak of finished slips only.
                ++feitos;
                if (progresso)
                    progresso(feitos);
            }
            return feitos;
        },
        [&](int feitos) {
            platform::aviso(parent, feitos > 0 ? QStringLiteral("Arquivos Exportados com sucesso.")
                                               : QStringLiteral("Não tem mais boletos para ser Exportados"),
                            Icon::Information);
        });
}

// Goes through the unpaid slips, looks each one up in CONTAS_RECEBER and writes the payment on
// both sides for those already received. There is no transaction across the two databases; the
// order of the two updates takes its place.
void ExportaBoletosPagosWeb(QWidget* parent, const ProgressoExportacao& progresso)
{
    rodaExportacao(
        parent, false,
        [&](core::Conexao& portal, int& feitos) {
            core::Conexao& local = core::CONEXAO_GERAL();
            const core::Registros r = etapa(QStringLiteral("a leitura dos boletos não pagos (BOLETO)"), 0, [&] {
                return local.consulta(
                    QStringLiteral("SELECT id_pedido FROM BOLETO WHERE pago = 'N' ORDER BY id"));
            });
            QSet<qlonglong> feitas;
            for (const auto& linha : r.linhas()) {
                // Without a receivable number there is nothing to look up, so the row is passed
                // over.
                if (linha[0].isNull())
                    continue;
                const qlonglong conta = linha[0].toLongLong();
                if (feitas.contains(conta))
                    continue;
                // cor_status 'S' restricts the lookup to received accounts. The date is cast to
                // text so that a zero date arrives as digits the test below can recognise.
                const core::Registros rec = etapa(QStringLiteral("a leitura da conta a receber"), conta, [&] {
                    return local.consulta(QStringLiteral("SELECT cor_id, CAST(cor_pag AS CHAR) "
                                                         "FROM CONTAS_RECEBER WHERE cor_id = ? AND cor_status = 'S'"),
                                          {conta});
                });
                // Not received yet: the slip keeps pago 'N' and a later run looks it up again.
                if (rec.vazio())
                    continue;
                // A received receivable without a date (Null, or the zero date of
                // a column declared with it as default) writes an empty date.
                QString pagamento = rec.texto(1).left(10);
                if (pagamento.startsWith(QLatin1String("0000")))
                    pagamento.clear();
                // The portal first: a failure there leaves the slip unpaid here,
                // so the next run sends it again.
                etapa(QStringLiteral("a baixa do boleto no portal (tab_boleto)"), conta, [&] {
                    portal.executa(QStringLiteral("UPDATE tab_boleto SET pago = 'S', data_pagto = ? WHERE id = ?"),
                                   {pagamento, conta});
                });
                // If this step fails, the portal already has the payment but the row here still
                // says 'N'; the next run repeats both updates with the values it then reads.
                etapa(QStringLiteral("a baixa do boleto (BOLETO)"), conta, [&] {
                    local.executa(QStringLiteral("UPDATE BOLETO SET pago = 'S', data_pagto = ? WHERE ID_PEDIDO = ?"),
                                  {pagamento, rec.campo(0)});
                });
                feitas.insert(conta);
                ++feitos;
                if (progresso)
                    progresso(feitos);
            }
            return feitos;
        },
        [&](int) { platform::aviso(parent, QStringLiteral("Arquivos Exportados com sucesso."), Icon::Information); });
}

} // namespace finance::slips

#include "conexao.h"

#include "configini.h"
#include "erros.h"
#include "odbc.h"

#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace core {
namespace {

QString valorOdbc(const QString& v)
{
    // Braced when the value could end the attribute or start a new one.
    static const QRegularExpression especial(QStringLiteral("[;{}=\\[\\]()*,?!@]|^\\s|\\s$"));
    if (!v.contains(especial))
        return v;
    QString dentro = v;
    dentro.replace('}', "}}");
    return '{' + dentro + '}';
}

} // namespace

QString TextoConexao(const ParametrosConexao& p, bool mascararSenha)
{
    QString s = "DRIVER={" + QString(p.driver).replace('}', "}}") + "};SERVER=" + valorOdbc(p.servidor)
        + ";DATABASE=" + valorOdbc(p.banco) + ";UID=" + valorOdbc(p.usuario)
        + ";PWD=" + (mascararSenha ? QStringLiteral("****") : valorOdbc(p.senha)) + ";OPTION=3";
    if (!p.porta.trimmed().isEmpty())
        s += ";PORT=" + valorOdbc(p.porta.trimmed());
    return s;
}

Conexao::Conexao(const QString& nome) : m_nome(nome), m_comandos(std::make_unique<odbc::Comandos>()) {}

Conexao::~Conexao()
{
    m_comandos->limpa();
    // Static connections outlive Qt SQL's own registry at exit: leave them to the process end.
    if (!QCoreApplication::instance())
        return;
    if (QSqlDatabase::contains(m_nome)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
}

QSqlDatabase Conexao::banco() const
{
    if (!QSqlDatabase::contains(m_nome))
        return QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_nome);
    return QSqlDatabase::database(m_nome, false);
}

bool Conexao::aberta() const { return QSqlDatabase::contains(m_nome) && banco().isOpen(); }

bool Conexao::abre(const QString& textoConexao, QString* erro)
{
    m_comandos->limpa();
    QSqlDatabase db = banco();
    db.setDatabaseName(textoConexao);
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=10"));
    if (!db.open()) {
        if (erro)
            *erro = db.lastError().text();
        return false;
    }
    QString modo = platform::Instalacao::valor(platform::chaves::SqlMode, QString());
    static const QRegularExpression so(QStringLiteral("^[A-Za-z_,]*$"));
    if (!modo.contains(so))
        modo.clear();
    QSqlQuery q(db);
    q.exec(QStringLiteral("SET SESSION sql_mode='%1'").arg(modo));
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
    m_transacoes = 0;
    return true;
}

void Conexao::fecha()
{
    m_comandos->limpa();
    if (QSqlDatabase::contains(m_nome))
        banco().close();
    m_transacoes = 0;
    m_pendentes.clear();   // the server drops a closed session's locks
}

bool Conexao::pendenteAoFimDaTransacao(const QString& chave) const
{
    for (const Pendente& p : m_pendentes)
        if (p.chave == chave)
            return true;
    return false;
}

void Conexao::executaAoFimDaTransacao(const QString& chave, const QString& sql, const QVariantList& valores)
{
    if (m_transacoes == 0)
        consulta(sql, valores);   // no transaction to wait for
    else if (!pendenteAoFimDaTransacao(chave))
        m_pendentes.append({chave, sql, valores});
}

void Conexao::executaPendentes()
{
    if (m_transacoes > 0)
        return;
    const QList<Pendente> pendentes = std::exchange(m_pendentes, {});
    for (const Pendente& p : pendentes) {
        try {
            consulta(p.sql, p.valores);
        } catch (const Erro&) {
            // a lost session has dropped its locks already
        }
    }
}

Registros Conexao::consulta(const QString& sql, const QVariantList& valores)
{
    return odbc::executa(banco(), sql, valores, m_comandos.get()).registros;
}

qint64 Conexao::executa(const QString& sql, const QVariantList& valores)
{
    return odbc::executa(banco(), sql, valores, m_comandos.get()).afetados;
}

int Conexao::comandosPreparados() const { return m_comandos->quantidade(); }

qint64 Conexao::ultimoIdInserido()
{
    const Registros r = consulta(QStringLiteral("SELECT LAST_INSERT_ID()"));
    return r.vazio() ? 0 : r.campo(0).toLongLong();
}

bool Conexao::iniciaTransacao()
{
    if (!banco().transaction())
        return false;
    ++m_transacoes;
    return true;
}

bool Conexao::confirmaTransacao()
{
    const bool ok = banco().commit();
    if (ok && m_transacoes > 0)
        --m_transacoes;
    if (ok)
        executaPendentes();
    return ok;
}

bool Conexao::desfazTransacao()
{
    const bool ok = banco().rollback();
    if (m_transacoes > 0)
        --m_transacoes;
    executaPendentes();
    return ok;
}

Transacao::Transacao(Conexao& cx) : m_cx(cx), m_externa(cx.emTransacao())
{
    if (!m_externa && !m_cx.iniciaTransacao())
        throw ErroBanco(m_cx.banco().lastError().text());
}

Transacao::~Transacao()
{
    if (m_aberta && !m_externa)
        m_cx.desfazTransacao();
}

void Transacao::commit()
{
    if (!m_externa && !m_cx.confirmaTransacao())
        throw ErroBanco(m_cx.banco().lastError().text());
    m_aberta = false;
}

Conexao& CONEXAO_GERAL()
{
    static Conexao cx(QStringLiteral("CONEXAO_GERAL"));
    return cx;
}

QString& FORMATO_DATA_CURTA()
{
    static QString formato = QStringLiteral("dd/MM/yyyy");
    return formato;
}

void DefineFormatoData(const QString& formato)
{
    if (formato.trimmed().isEmpty()) {
        platform::interaction().show(nullptr, {QString(), QObject::tr("Digite um separador válido"),
                                               platform::Icon::None, {platform::Button::Ok},
                                               platform::Button::Ok});
        return;
    }
    FORMATO_DATA_CURTA() = formato;
}

void VerificaFormatoData()
{
    const QString hoje = platform::hoje().toString(FORMATO_DATA_CURTA());
    if (hoje.size() < 10 || !hoje.contains('/'))
        DefineFormatoData(QStringLiteral("dd/MM/yyyy"));
}

QString NomeComputador() { return platform::nomeComputadorSistema().toLower(); }

void TrataErroConexao(const QString& numero)
{
    if (numero != QLatin1String(ErroFalhaConexao))
        return;
    const QString texto = QStringLiteral("Sistema não responde a conexão.\r\n"
                                         "Verifique  sua rede, ela não responde a conexão.\r\n"
                                         " Por esta razão o sistema será Suspenso.");
    platform::interaction().show(nullptr, {QStringLiteral("Atenção erro de conexão."), texto,
                                           platform::Icon::Critical, {platform::Button::Ok},
                                           platform::Button::Ok});
    platform::encerraPrograma();
}

void AbreConexao()
{
    VerificaFormatoData();
    Conexao& cx = CONEXAO_GERAL();
    if (cx.aberta())
        return;
    const QString pastaOdbc = platform::Instalacao::valor(platform::chaves::PastaOdbc);
    if (!pastaOdbc.isEmpty() && qEnvironmentVariableIsEmpty("ODBCSYSINI"))
        qputenv("ODBCSYSINI", pastaOdbc.toLocal8Bit());
    ParametrosConexao p;
    p.driver = platform::Instalacao::valor(platform::chaves::DriverOdbc, platform::chaves::DriverOdbcPadrao);
    p.servidor = ini().INI_IP;
    p.banco = ini().INI_BANCO;
    p.usuario = ini().INI_USUARIO;
    p.senha = platform::Instalacao::valor(platform::chaves::SenhaBanco, platform::chaves::SenhaBancoPadrao);
    p.porta = platform::Instalacao::valor(platform::chaves::PortaBanco);
    if (!cx.abre(TextoConexao(p)))
        TrataErroConexao(QLatin1String(ErroFalhaConexao));
}

} // namespace core

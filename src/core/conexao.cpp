#include "conexao.h"

#include "configini.h"
#include "erros.h"
#include "gravavel.h"
#include "odbc.h"

#include "platform/fim.h"
#include "platform/instalacao.h"
#include "platform/interaction.h"
#include "platform/relogio.h"
#include "platform/sistema.h"

#include <QCoreApplication>
#include <QDebug>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <thread>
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

// The server went away or stopped answering within the time-outs.
bool conexaoPerdida(const ErroBanco& e)
{
    static const QStringList numeros {QStringLiteral("2002"), QStringLiteral("2003"), QStringLiteral("2006"),
                                      QStringLiteral("2013"), QStringLiteral("2055"), QStringLiteral("1927"),
                                      QStringLiteral("4031")};
    return e.estado().startsWith(QLatin1String("08")) || e.estado().startsWith(QLatin1String("HYT0"))
        || numeros.contains(e.numero());
}

int segundos(const char* chave, int padrao)
{
    bool ok = false;
    const int n = platform::Instalacao::valor(chave, QString::number(padrao)).trimmed().toInt(&ok);
    return ok && n > 0 ? n : padrao;
}

// A statement after which what was learnt about the tables may be wrong.
bool mudaTabelas(const QString& sql)
{
    static const QRegularExpression muda(QStringLiteral("^\\s*(CREATE|ALTER|DROP|RENAME|USE)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return muda.match(sql).hasMatch();
}

QString mensagemInterrompida()
{
    return QObject::tr("A conexão com o banco de dados foi perdida e a operação não foi concluída; "
                       "o que ela gravava foi desfeito. Confira os dados e tente de novo.");
}

// A random while, longer after each try (up to 0.1 s): two workstations
// refused at once do not run into each other again at the same moment.
void pausaAntesDeRepetir(int tentativa)
{
    const int teto = 2000 << std::min(tentativa, 6);   // microseconds
    std::this_thread::sleep_for(std::chrono::microseconds(QRandomGenerator::global()->bounded(teto)));
}

} // namespace

bool ErroDeImpasse(const ErroBanco& e)
{
    return e.numero() == QLatin1String("1213") || e.numero() == QLatin1String("1205");
}

QString AtributosDaSessao()
{
    using namespace chavesConexao;
    return QStringLiteral(";CONN_TIMEOUT=%1;READ_TIMEOUT=%2;WRITE_TIMEOUT=%3;CHARSET=utf8mb4")
        .arg(segundos(TempoConexao, TempoConexaoPadrao))
        .arg(segundos(TempoLeitura, TempoLeituraPadrao))
        .arg(segundos(TempoEscrita, TempoEscritaPadrao));
}

QString MotivoValorConexaoInvalido(const ParametrosConexao& p)
{
    // Inside the connection string these would end the value or add an attribute the
    // configuration never asked for (a server of "127.0.0.2;X=1").
    static const QRegularExpression proibido(QStringLiteral("[;{}=]"));
    const struct { const QString& valor; const char* nome; } campos[] = {
        {p.servidor, "O endereço do servidor"}, {p.banco, "O nome da base de dados"}, {p.usuario, "O usuário"}};
    for (const auto& c : campos)
        if (c.valor.contains(proibido))
            return QString::fromUtf8(c.nome) + QStringLiteral(" \"") + c.valor
                + QStringLiteral("\" do arquivo de configuração não pode conter ; { } ou =, verifique.");
    return {};
}

QString TextoConexao(const ParametrosConexao& p, bool mascararSenha)
{
    QString s = "DRIVER={" + QString(p.driver).replace('}', "}}") + "};SERVER=" + valorOdbc(p.servidor)
        + ";DATABASE=" + valorOdbc(p.banco) + ";UID=" + valorOdbc(p.usuario)
        + ";PWD=" + (mascararSenha ? QStringLiteral("****") : valorOdbc(p.senha)) + ";OPTION=3";
    if (!p.porta.trimmed().isEmpty())
        s += ";PORT=" + valorOdbc(p.porta.trimmed());
    if (p.espera > 0)
        s += QStringLiteral(";CONN_TIMEOUT=%1;READ_TIMEOUT=%1;WRITE_TIMEOUT=%1").arg(p.espera);
    // FORCETLS alone still lets the driver talk to a server without TLS:
    // verifying the server's certificate is what refuses it.
    if (p.tls) {
        s += QStringLiteral(";SSLVERIFY=1;FORCETLS=1");
        if (!p.ca.trimmed().isEmpty())
            s += ";SSLCA=" + valorOdbc(p.ca.trimmed());
    }
    return s;
}

Conexao::Conexao(const QString& nome) : m_nome(nome), m_comandos(std::make_unique<odbc::Comandos>()) {}

Conexao::~Conexao()
{
    // Static connections outlive Qt SQL's own registry and its driver at exit:
    // their statements and connection are left to the process end.
    if (!QCoreApplication::instance()) {
        m_comandos->abandona();
        return;
    }
    m_comandos->limpa();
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
    m_lembrados.clear();
    QSqlDatabase db = banco();
    // A string that brings its own time-outs keeps them.
    static const QRegularExpression propria(QStringLiteral(";CONN_TIMEOUT=(\\d+)"));
    const QRegularExpressionMatch espera = propria.match(textoConexao);
    if (espera.hasMatch()) {
        db.setDatabaseName(textoConexao + QStringLiteral(";CHARSET=utf8mb4"));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(espera.captured(1)));
    } else {
        db.setDatabaseName(textoConexao + AtributosDaSessao());
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1")
                                 .arg(segundos(chavesConexao::TempoConexao, chavesConexao::TempoConexaoPadrao)));
    }
    if (!db.open()) {
        if (erro)
            *erro = db.lastError().text();
        return false;
    }
    m_transacoes = 0;
    m_pendentes.clear();
    // The modes as a list, blanks after the commas allowed ("A, B").
    QString modo = platform::Instalacao::valor(platform::chaves::SqlMode, QString()).remove(u' ');
    static const QRegularExpression so(QStringLiteral("^[A-Za-z_,]*$"));
    if (!modo.contains(so))
        modo.clear();
    // The session must speak UTF-8 both ways; a session that does not would
    // store every accent as "?", so it is refused here, loudly. The driver
    // refuses a SET NAMES statement: the character set is the connection
    // string's CHARSET. One statement sets the mode only when the server took
    // it (NULL is refused for sql_mode); when it fails, what the server took
    // is read back to say which of the two went wrong.
    QString falha;
    try {
        odbc::executa(db,
                      QStringLiteral("SET SESSION sql_mode = IF(@@character_set_client = 'utf8mb4' "
                                     "AND @@character_set_connection = 'utf8mb4' "
                                     "AND @@character_set_results = 'utf8mb4', '%1', NULL)")
                          .arg(modo),
                      {});
    } catch (const ErroBanco& e) {
        qWarning().noquote() << "preparo da sessão:" << e.detalhe();
        falha = QObject::tr("A sessão do banco de dados não pôde ser preparada: %1").arg(e.texto());
        try {
            const Registros r = odbc::executa(db, QStringLiteral("SELECT @@character_set_client, "
                                                                 "@@character_set_connection, @@character_set_results"),
                                              {})
                                    .registros;
            for (int i = 0; i < 3; ++i)
                if (r.eof() || r.campo(i).toString() != QLatin1String("utf8mb4"))
                    falha = QObject::tr("A sessão do banco de dados não aceitou o conjunto de caracteres utf8mb4.");
        } catch (const ErroBanco&) {
        }
    }
    if (!falha.isEmpty()) {
        db.close();
        qWarning().noquote() << falha;
        if (erro)
            *erro = falha;
        return false;
    }
    m_noDeCluster.reset();
    m_textoConexao = textoConexao;
    return true;
}

void Conexao::fecha()
{
    m_comandos->limpa();
    m_lembrados.clear();
    if (QSqlDatabase::contains(m_nome))
        banco().close();
    m_transacoes = 0;
    m_pendentes.clear();   // the server drops a closed session's locks
    m_textoConexao.clear();
}

void Conexao::perdeConexao()
{
    // The server dropped the session: its transaction was rolled back there
    // and its locks released, so nothing is left to end here.
    const QString texto = m_textoConexao;
    m_comandos->limpa();   // their handles belong to the dead session
    m_lembrados.clear();
    if (QSqlDatabase::contains(m_nome))
        banco().close();
    m_transacoes = 0;
    m_pendentes.clear();
    m_textoConexao = texto;
}

void Conexao::reabre()
{
    const QString texto = m_textoConexao;
    perdeConexao();
    QString erro;
    if (abre(texto, &erro))
        return;
    m_textoConexao = texto;   // tried again by the next statement
    qWarning().noquote() << "reabertura da conexão" << m_nome << "falhou:" << erro;
    if (m_encerraSemServidor)
        TrataErroConexao(QLatin1String(ErroFalhaConexao));
    throw ErroConexaoInterrompida(QObject::tr("Sistema não responde a conexão. Verifique sua rede e tente de novo."));
}

void Conexao::antesDoComando(const QString& sql)
{
    if (!m_lembrados.isEmpty() && mudaTabelas(sql))
        m_lembrados.clear();
    if (!aberta() && !m_textoConexao.isEmpty())
        reabre();   // lost by an earlier statement
}

Registros Conexao::roda(const QString& sql, const QVariantList& valores, qint64* afetados)
{
    const QVariantList v = ValoresParaServidor(sql, valores);
    for (int tentativa = 1;; ++tentativa) {
        antesDoComando(sql);
        try {
            odbc::Resultado r = odbc::executa(banco(), sql, v, m_comandos.get());
            if (afetados)
                *afetados = r.afetados;
            return std::move(r.registros);
        } catch (const ErroBanco& e) {
            // Outside a transaction the refused statement left nothing behind:
            // it runs again, unless its caller handles that refusal itself.
            if (m_transacoes == 0 && ErroDeImpasse(e) && e.numero() != m_erroEsperado
                && tentativa < TentativasImpasse) {
                qWarning().noquote() << "impasse no banco de dados (erro" << e.numero() << "), repetindo:"
                                     << sql.left(200);
                pausaAntesDeRepetir(tentativa);
                continue;
            }
            falhou(e, InstrucaoDeLeitura(sql));
        }
        break;
    }
    odbc::Resultado r = odbc::executa(banco(), sql, v, m_comandos.get());
    if (afetados)
        *afetados = r.afetados;
    return std::move(r.registros);
}

void Conexao::falhou(const ErroBanco& e, bool leitura)
{
    if (m_erroEsperado.isEmpty() || e.numero() != m_erroEsperado)
        qWarning().noquote() << "erro do banco de dados:" << e.detalhe();
    if (!conexaoPerdida(e) || m_textoConexao.isEmpty())
        throw;   // the error being handled, as it was thrown
    const bool repete = m_transacoes == 0 && leitura;
    if (!repete) {
        perdeConexao();
        throw ErroConexaoInterrompida(mensagemInterrompida(), e.numero(), e.estado(), e.detalhe());
    }
    reabre();
}

qint64 Conexao::executaLote(const QString& sql, std::span<const QVariantList> linhas)
{
    QList<QVariantList> v;
    v.reserve(qsizetype(linhas.size()));
    for (const QVariantList& l : linhas)
        v.append(ValoresParaServidor(sql, l));
    antesDoComando(sql);
    try {
        return odbc::executaLote(banco(), sql, std::span<const QVariantList>(v.constData(), size_t(v.size())),
                                 m_comandos.get());
    } catch (const ErroBanco& e) {
        falhou(e, false);   // a write is never repeated: this throws
        throw;
    }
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
    return roda(sql, valores, nullptr);
}

qint64 Conexao::executa(const QString& sql, const QVariantList& valores)
{
    qint64 afetados = -1;
    roda(sql, valores, &afetados);
    return afetados;
}

std::optional<QVariant> Conexao::lembrado(const QString& chave) const
{
    const auto it = m_lembrados.constFind(chave);
    return it == m_lembrados.constEnd() ? std::nullopt : std::optional<QVariant>(*it);
}

void Conexao::lembra(const QString& chave, const QVariant& valor) { m_lembrados.insert(chave, valor); }

int Conexao::comandosPreparados() const { return m_comandos->quantidade(); }

qint64 Conexao::ultimoIdInserido()
{
    const Registros r = consulta(QStringLiteral("SELECT LAST_INSERT_ID()"));
    return r.vazio() ? 0 : r.campo(0).toLongLong();
}

bool Conexao::iniciaTransacao()
{
    if (!aberta() && !m_textoConexao.isEmpty())
        reabre();   // lost by an earlier statement
    if (!banco().transaction())
        return false;
    ++m_transacoes;
    return true;
}

bool Conexao::confirmaTransacao()
{
    m_erroConfirmacao = nullptr;
    try {
        odbc::confirma(banco());
    } catch (const ErroBanco& e) {
        qWarning().noquote() << "confirmação recusada pelo banco de dados:" << e.detalhe();
        if (conexaoPerdida(e) && !m_textoConexao.isEmpty()) {
            perdeConexao();
            m_erroConfirmacao = std::make_exception_ptr(
                ErroConexaoInterrompida(mensagemInterrompida(), e.numero(), e.estado(), e.detalhe()));
        } else {
            m_erroConfirmacao = std::make_exception_ptr(ErroConfirmacao(e.texto(), e.numero(), e.estado(), e.detalhe()));
        }
        return false;
    }
    if (m_transacoes > 0)
        --m_transacoes;
    executaPendentes();
    return true;
}

bool Conexao::noDeCluster()
{
    if (!m_noDeCluster) {
        // A server built without the replication has no wsrep_on at all.
        bool no = false;
        try {
            const Registros r = consulta(QStringLiteral("SELECT @@wsrep_on"));
            no = !r.eof() && r.campo(0).toLongLong() == 1;
        } catch (const ErroBanco&) {
        }
        m_noDeCluster = no;
    }
    return *m_noDeCluster;
}

Registros Conexao::consultaDecisiva(const QString& sql, const QVariantList& valores)
{
    if (!noDeCluster())
        return consulta(sql, valores);
    // For this statement alone: every other read takes the node as it is.
    return consulta(QStringLiteral("SET STATEMENT wsrep_sync_wait = 1 FOR ") + sql, valores);
}

bool Conexao::desfazTransacao()
{
    // A lost session's transaction ended with it (and no transaction is counted).
    const bool ok = m_transacoes > 0 && aberta() && banco().rollback();
    if (m_transacoes > 0)
        --m_transacoes;
    executaPendentes();
    return ok;
}

Transacao::Transacao(Conexao& cx, Isolamento nivel) : m_cx(cx), m_externa(cx.emTransacao())
{
    if (m_externa)
        return;
    // The level of the next transaction only; the session keeps its own.
    if (nivel == Isolamento::LeituraConfirmada)
        m_cx.executa(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"));
    if (!m_cx.iniciaTransacao())
        throw ErroBanco(m_cx.banco().lastError().text());
}

Transacao::~Transacao()
{
    if (m_aberta && !m_externa)
        m_cx.desfazTransacao();
}

void Transacao::commit()
{
    if (!m_externa && !m_cx.confirmaTransacao()) {
        if (m_cx.m_erroConfirmacao)
            std::rethrow_exception(std::exchange(m_cx.m_erroConfirmacao, nullptr));
        throw ErroConfirmacao(m_cx.banco().lastError().text());
    }
    m_aberta = false;
}

void EmTransacao(Conexao& cx, const std::function<void(Transacao&)>& corpo, Isolamento nivel, Repeticao repete)
{
    for (int tentativa = 1;; ++tentativa) {
        try {
            Transacao t(cx, nivel);
            corpo(t);
            return;
        } catch (const ErroBanco& e) {
            // A nested call leaves the decision to the transaction it joined;
            // a lost connection is never repeated.
            const bool repetivel = ErroDeImpasse(e)
                || (repete == Repeticao::ImpasseOuCodigoTomado && e.numero() == QLatin1String("1062"));
            // a save whose code another workstation keeps taking first gets
            // more tries, the pauses growing between them
            const int tentativas =
                repete == Repeticao::ImpasseOuCodigoTomado ? TentativasNovoCodigo : TentativasImpasse;
            if (cx.emTransacao() || !repetivel || tentativa >= tentativas)
                throw;
            qWarning().noquote() << "transação desfeita pelo banco de dados (erro" << e.numero() << "), repetindo";
        }
        pausaAntesDeRepetir(tentativa);
    }
}

Conexao& CONEXAO_GERAL()
{
    static Conexao cx(QStringLiteral("CONEXAO_GERAL"));
    static const bool encerra = (cx.defineEncerraSemServidor(true), true);
    Q_UNUSED(encerra);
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
    if (const QString motivo = MotivoValorConexaoInvalido(p); !motivo.isEmpty()) {
        platform::interaction().show(nullptr, {QStringLiteral("Atenção erro de conexão."), motivo,
                                               platform::Icon::Critical, {platform::Button::Ok},
                                               platform::Button::Ok});
        platform::encerraPrograma();
    }
    QString erro;
    if (cx.abre(TextoConexao(p), &erro))
        return;
    // The server answered but has no such database: not a network fault.
    static const QRegularExpression semBanco(QStringLiteral("Unknown database|\\b1049\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (erro.contains(semBanco)) {
        platform::interaction().show(
            nullptr, {QStringLiteral("Atenção erro de conexão."),
                      QStringLiteral("O banco de dados \"%1\" não existe no servidor %2.\r\n"
                                     "Verifique o nome do banco no arquivo de configuração (BANCO) ou crie o banco "
                                     "de dados no servidor.\r\n Por esta razão o sistema será Suspenso.")
                          .arg(p.banco, p.servidor),
                      platform::Icon::Critical, {platform::Button::Ok}, platform::Button::Ok});
        platform::encerraPrograma();
    }
    TrataErroConexao(QLatin1String(ErroFalhaConexao));
}

} // namespace core

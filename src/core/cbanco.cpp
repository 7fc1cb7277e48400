/*
 * Gathers pieces of SQL in the object's own lists, then builds one statement from them and runs it
 * on the object's connection. GRAVAR, CAMPO, TABELA, CONDICAO and their like only add to the
 * lists; a later INSERT, UPDATE, SELECIONE or similar call consumes them and clears them for the
 * next statement. The display text of writes and of VER_EXIST stays in m_sqlExecucao, that of the
 * list-built selects in m_query2. The DLINK lookups use no lists and leave their text in the
 * module's TEXTO_SQL.
 */
#include "cbanco.h"

#include "buscas.h"
#include "conexao.h"
#include "conversoes.h"
#include "erros.h"
#include "insertupdate.h"

#include "platform/instalacao.h"
#include "platform/interaction.h"

namespace core {

// Only the address is kept: the object does not own the connection, which must outlive its use
// here.
cBANCO::cBANCO() : m_conexao(&CONEXAO_GERAL()) {}

// Built on the first call and shared by its callers, lists included, so pieces left by one caller
// go into the next one's statement.
cBANCO& BANCO_GERAL()
{
    static cBANCO banco;
    return banco;
}

// Joins only the SQL text of the used entries, for example "A" and "B" to "A,B"; values bound to a
// table entry are not carried along.
QString cBANCO::tabelasDoFrom() const
{
    QStringList nomes;
    for (int k = 0; k < m_listas.tabelas.usados(); ++k)
        nomes << m_listas.tabelas.itens[k].sql;
    return nomes.join(QLatin1Char(','));
}

qint64 cBANCO::executa(const Instrucao& i) { return m_conexao->executa(i.sql, i.valores); }

void cBANCO::INSERT(QString& tabela)
{
    // With nothing to write no statement runs, and the table list and the last kept text stay as
    // they were.
    if (m_listas.grava.usados() == 0)
        return;
    // This must come before LIMPA_INSERCAO, which empties the table list the name is made from.
    // The name also goes back to the caller through the reference.
    if (tabela.isEmpty())
        tabela = tabelasDoFrom();
    executaMarcando(m_listas, Construtor::Grava | Construtor::Tabelas, [&] {
        const Instrucao i = m_listas.montaInsert(tabela);
        m_sqlExecucao = i.exibicao;
        executa(i);
    });
    // Reached only when the statement did not throw.
    LIMPA_INSERCAO();
}

void cBANCO::INSERT(const QString& tabela)
{
    // The copy takes the name that may be filled in from the table list, so this caller does not
    // see it.
    QString t = tabela;
    INSERT(t);
}

// Builds the insert without running it. The lists are cleared all the same, so the returned
// statement is the only copy and the caller has to run it. An empty table name is passed on as it
// is, not replaced by the FROM list.
Instrucao cBANCO::INSERT_GERASQL(const QString& tabela)
{
    if (m_listas.grava.usados() == 0)
        return {};
    Instrucao i = executaMarcando(m_listas, Construtor::Grava | Construtor::Tabelas,
                                  [&] { return m_listas.montaInsert(tabela); });
    m_sqlExecucao = i.exibicao;
    LIMPA_INSERCAO();
    return i;
}

// VER_EXIST counts the rows matching the filter without touching the lists, so the GRAVAR values
// are still there for the write. The filter and its values serve the count and the update; the
// insert does not use them.
void cBANCO::INSERT_OU_UPDATE(const QString& tabela, const QString& filtro, const QVariantList& valores)
{
    const bool existe = executaMarcando(m_listas, Construtor::Grava | Construtor::Tabelas,
                                        [&] { return VER_EXIST(tabela, filtro, valores); });
    if (existe)
        UPDATE(tabela, filtro, valores);
    else
        INSERT(tabela);
}

void cBANCO::GRAVAR(const QString& coluna, const QString& valor) { m_listas.adicionaCampoValor(coluna, valor); }

void cBANCO::GRAVAR_EXPRESSAO(const QString& coluna, const QString& expressao, const QVariantList& valores)
{
    m_listas.adicionaCampoExpressao(coluna, expressao, valores);
}

void cBANCO::ORDER(const QString& texto, const QVariantList& valores) { m_listas.adicionaOrdem(texto, valores); }
void cBANCO::GROUP(const QString& texto, const QVariantList& valores) { m_listas.adicionaAgrupamento(texto, valores); }
void cBANCO::CAMPO(const QString& texto, const QVariantList& valores) { m_listas.adicionaCampo(texto, valores); }
void cBANCO::TABELA(const QString& texto, const QVariantList& valores) { m_listas.adicionaTabela(texto, valores); }
void cBANCO::CONDICAO(const QString& texto, const QVariantList& valores) { m_listas.adicionaCondicao(texto, valores); }

void cBANCO::UPDATE(const QString& tabela, const QString& filtro, const QVariantList& valores)
{
    if (m_listas.grava.usados() == 0)
        return;
    executaMarcando(m_listas, Construtor::Grava | Construtor::Tabelas, [&] {
        const Instrucao i = m_listas.montaUpdate(tabela, filtro, valores);
        m_sqlExecucao = i.exibicao;
        executa(i);
    });
    // The table list goes too, although the filter came as an argument and not from the lists.
    LIMPA_INSERCAO();
}

Instrucao cBANCO::UPDATE_GERASQL(const QString& tabela, const QString& filtro, const QVariantList& valores)
{
    if (m_listas.grava.usados() == 0)
        return {};
    Instrucao i = executaMarcando(m_listas, Construtor::Grava | Construtor::Tabelas,
                                  [&] { return m_listas.montaUpdate(tabela, filtro, valores); });
    m_sqlExecucao = i.exibicao;
    LIMPA_INSERCAO();
    return i;
}

// Unlike UPDATE, takes its conditions from the CONDICAO list, so both the select lists and the
// write lists are spent and cleared afterwards.
void cBANCO::UPDATE_CONDICAO(QString& tabela)
{
    if (m_listas.grava.usados() == 0)
        return;
    if (tabela.isEmpty())
        tabela = tabelasDoFrom();
    executaMarcando(m_listas, Construtor::Grava | Construtor::ListasSelect, [&] {
        const Instrucao i = m_listas.montaUpdateCondicoes(tabela);
        m_sqlExecucao = i.exibicao;
        executa(i);
    });
    LIMPA_SELECIONE();
    LIMPA_INSERCAO();
}

void cBANCO::UPDATE_CONDICAO(const QString& tabela)
{
    QString t = tabela;
    UPDATE_CONDICAO(t);
}

Instrucao cBANCO::UPDATE_CONDICAO_GERASQL(const QString& tabela)
{
    if (m_listas.grava.usados() == 0)
        return {};
    Instrucao i = executaMarcando(m_listas, Construtor::Grava | Construtor::ListasSelect,
                                  [&] { return m_listas.montaUpdateCondicoes(tabela); });
    m_sqlExecucao = i.exibicao;
    LIMPA_SELECIONE();
    LIMPA_INSERCAO();
    return i;
}

// Built from the arguments alone: pending lists are neither read nor cleared.
void cBANCO::DELETE(const QString& tabela, const QString& filtro, const QVariantList& valores)
{
    if (tabela.isEmpty())
        return;
    const Instrucao i = Construtor::montaDelete(tabela, filtro, valores);
    m_sqlExecucao = i.exibicao;
    executa(i);
}

void cBANCO::DELETE_CONDICAO(const QString& tabela)
{
    if (tabela.isEmpty())
        return;
    const Instrucao i = executaMarcando(m_listas, Construtor::ListasSelect,
                                        [&] { return m_listas.montaDeleteCondicoes(tabela); });
    // The statement already holds its text and values, so the select lists can go before it runs;
    // if the delete then fails, the conditions are gone. The write lists are cleared only after it
    // succeeds.
    LIMPA_SELECIONE();
    m_sqlExecucao = i.exibicao;
    executaMarcando(m_listas, Construtor::Grava | Construtor::Tabelas, [&] { return executa(i); });
    LIMPA_INSERCAO();
}

void cBANCO::RecebeRec() { m_rec = Registros(); }

void cBANCO::SELECIONE(Registros& rs)
{
    // Reset first, so that a failed query does not leave the previous row count standing. On such
    // a failure rs keeps its old rows, since it is assigned only once the query returns.
    m_registros = 0;
    executaMarcando(m_listas, Construtor::ListasSelect, [&] {
        const Instrucao i = m_listas.montaSelect();
        m_query2 = i.exibicao;
        rs = m_conexao->consulta(i.sql, i.valores);
    });
    m_registros = rs.quantidade();
    LIMPA_SELECIONE();
}

// 1 fills REC and 2 fills REC2; for another number nothing runs and the lists stay filled.
void cBANCO::SELECIONE2(int qual)
{
    if (qual == 1)
        SELECIONE(m_rec);
    else if (qual == 2)
        SELECIONE(m_rec2);
}

void cBANCO::SELEC() { SELECIONE(m_rec); }
void cBANCO::SELECIONE_REC() { SELECIONE(m_rec); }

Instrucao cBANCO::SELECIONE_GERASQL()
{
    Instrucao i = executaMarcando(m_listas, Construtor::ListasSelect, [&] { return m_listas.montaSelect(); });
    m_query2 = i.exibicao;
    m_registros = 0;
    LIMPA_SELECIONE();
    return i;
}

void cBANCO::SELECIONE_ADO(Registros& rs)
{
    // Emptied beforehand, so a query that fails leaves no earlier rows in rs, unlike plain
    // SELECIONE.
    rs = Registros();
    SELECIONE(rs);
}

void cBANCO::CRIAREC(Registros& rs) { rs = Registros(); }

bool cBANCO::VER_EXIST(const QString& tabela, const QString& condicao, const QVariantList& valores)
{
    const Instrucao i = Construtor::montaExistencia(tabela, condicao, valores);
    m_sqlExecucao = i.exibicao;
    const Registros rs = m_conexao->consulta(i.sql, i.valores);
    return !rs.eof() && rs.campo(0).toLongLong() > 0;
}

// Reads the first field of the first row as a number and tests it above zero. With manterListas
// the lists stay, so a SELECIONE can follow on the same conditions; REGISTROS is not changed.
bool cBANCO::VER_EXIST2(bool manterListas)
{
    const Instrucao i = executaMarcando(m_listas, Construtor::ListasSelect, [&] { return m_listas.montaSelect(true); });
    m_query2 = i.exibicao;
    const Registros rs = executaMarcando(m_listas, Construtor::ListasSelect,
                                         [&] { return m_conexao->consulta(i.sql, i.valores); });
    if (!manterListas)
        LIMPA_SELECIONE();
    return !rs.eof() && rs.campo(0).toLongLong() > 0;
}

void cBANCO::APAGA(const QString& tabela)
{
    executaMarcando(m_listas, Construtor::Condicoes, [&] {
        const Instrucao i = m_listas.montaDeleteCondicoes(tabela, true);
        // An empty statement is not run, and the last kept text stays.
        if (i.vazia())
            return;
        m_sqlExecucao = i.exibicao;
        executa(i);
    });
    // Only the conditions are cleared, even when nothing ran; fields, tables and values to write
    // remain.
    m_listas.condicoes.limpa();
}

QString cBANCO::RETORNA()
{
    // A local row set keeps REC and REC2 intact, but REGISTROS and Query2 do change, as after any
    // SELECIONE.
    Registros rs;
    SELECIONE(rs);
    return primeiroValor(rs);
}

QString cBANCO::TRAZ_SELECIONE() { return RETORNA(); }

void cBANCO::LIMPA_INSERCAO()
{
    m_listas.grava.limpa();
    m_listas.tabelas.limpa();
}

void cBANCO::LIMPA_SELECIONE() { m_listas.limpaSelect(); }

void cBANCO::PX(Registros& rs) { rs.proximo(); }

bool cBANCO::REC_EOF(const Registros& rs)
{
    // Tests the current position, not the row count: a set already walked to its end with PX also
    // brings up the warning.
    if (!rs.eof())
        return true;
    platform::aviso(nullptr, QStringLiteral("Atenção, nenhuma informação encontrada nessa consulta !"),
                    platform::Icon::Warning);
    return false;
}

namespace {
// Takes the driver from the installation settings and turns a failed opening into an ErroBanco
// carrying the ErroFalhaConexao number.
void abreCbanco(Conexao& cx, const QString& servidor, const QString& banco, const QString& usuario, const QString& senha,
          const QString& porta)
{
    ParametrosConexao p;
    p.driver = platform::Instalacao::valor(platform::chaves::DriverOdbc, platform::chaves::DriverOdbcPadrao);
    p.servidor = servidor;
    p.banco = banco;
    p.usuario = usuario;
    p.senha = senha;
    p.porta = porta;
    QString erro;
    if (!cx.abre(TextoConexao(p), &erro))
        throw ErroBanco(erro, QLatin1String(ErroFalhaConexao));
}
} // namespace

void cBANCO::ABRE_BANCO(Conexao& cx, const QString& servidor, const QString& banco, const QString& porta)
{
    // The administrator works on the installation's own server: with no port
    // given, the installation's port setting (empty: the driver's default).
    const platform::CredencialAdmin admin = platform::credencialAdministrador();
    abreCbanco(cx, servidor, banco, admin.usuario, admin.senha,
         porta.trimmed().isEmpty() ? platform::Instalacao::valor(platform::chaves::PortaBanco) : porta);
}

void cBANCO::ABRE_BANCO2(Conexao& cx, const QString& servidor, const QString& banco, const QString& usuario,
                         const QString& senha, const QString& porta)
{
    // The port goes as given; unlike ABRE_BANCO, an empty one is not replaced by the
    // installation's setting.
    abreCbanco(cx, servidor, banco, usuario, senha, porta);
}

void cBANCO::ABRE_BANCO2(Conexao& cx, const ParametrosConexao& parametros)
{
    // Filled in on a copy, since the caller's parameters are const; only an empty driver gets a
    // default.
    ParametrosConexao p = parametros;
    if (p.driver.isEmpty())
        p.driver = platform::Instalacao::valor(platform::chaves::DriverOdbc, platform::chaves::DriverOdbcPadrao);
    QString erro;
    if (!cx.abre(TextoConexao(p), &erro))
        throw ErroBanco(erro, QLatin1String(ErroFalhaConexao));
}

// Common path of DLINK and DLINK2. A null padrao means an empty string as the default.
QString cBANCO::busca(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                      bool aspas, bool sempreWhere, const QString* padrao)
{
    const Instrucao i = instrucaoBusca(chave, resultado, tabela, valor, aspas, sempreWhere);
    TEXTO_SQL() = i.exibicao;
    return primeiroValor(m_conexao->consulta(i.sql, i.valores), padrao ? *padrao : QString());
}

QString cBANCO::DLINK(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                      bool aspas)
{
    // With sempreWhere false an empty key drops the WHERE, so the value comes from the first row
    // of the whole table; DLINK2 passes true and keeps it.
    return busca(chave, resultado, tabela, valor, aspas, false, nullptr);
}

QString cBANCO::DLINK2(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                       bool aspas, const QString& padrao)
{
    return busca(chave, resultado, tabela, valor, aspas, true, &padrao);
}

QString cBANCO::DLINK3(const QString& resultado, const QString& tabela, const QString& condicao,
                       const QString& padrao, const QVariantList& valores)
{
    const Instrucao i = instrucaoCondicao(resultado, tabela, condicao, valores);
    TEXTO_SQL() = i.exibicao;
    return primeiroValor(m_conexao->consulta(i.sql, i.valores), padrao);
}

QString cBANCO::DLINK5(const QString& chave, const QString& resultado, const QString& tabela, const QString& valor,
                       bool aspas)
{
    return DLINK(chave, resultado, tabela, valor, aspas);
}

} // namespace core

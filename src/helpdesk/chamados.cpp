/*
 * Holds the lookups behind the call windows: firms, operators, occurrence types, customer cities
 * and call counters. They are short reads on the general connection that return plain strings,
 * lists or numbers and keep nothing between calls. Two helpers carry most of the work, one
 * collecting the first column of a result and the other reading a single count. Checking a firm is
 * separate from reading it: the row is loaded first and then tested without the database.
 */
#include "chamados.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/cp1252.h"
#include "core/registros.h"

namespace helpdesk {
namespace {

core::Conexao& cxChamados() { return core::CONEXAO_GERAL(); }

// Only column 0 is read, so a query passed here must select the wanted value first. The order is
// that of the query, and no rows give an empty list.
QStringList primeiraColuna(core::Registros rs)
{
    QStringList l;
    for (; !rs.eof(); rs.proximo())
        l << rs.texto(0);
    return l;
}

qint64 contagem(const QString& sql, const QVariantList& valores)
{
    const core::Registros rs = cxChamados().consulta(sql, valores);
    return rs.eof() ? 0 : rs.texto(0).toLongLong();
}

// The text a search box holds cannot be in a latin1 column: it finds nothing.
bool cabeNaTabela(const QString& texto)
{
    for (QChar c : texto)
        if (!core::cabeEmCp1252(c))
            return false;
    return true;
}

} // namespace

std::optional<EmpresaChamados> LeEmpresaChamados(const QString& codigo)
{
    if (codigo.trimmed().isEmpty())
        return std::nullopt;
    const core::Registros rs = cxChamados().consulta(
        QStringLiteral("SELECT EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID "
                       "FROM EMPRESAS WHERE EMP_COD = ?"),
        {codigo.trimmed()});
    if (rs.eof())
        return std::nullopt;
    // Filled by position: the select list above must keep the order of the struct's fields.
    return EmpresaChamados {rs.texto(0), rs.texto(1), rs.texto(2), rs.texto(3),
                            rs.texto(4), rs.texto(5), rs.texto(6), rs.texto(7)};
}

std::optional<FalhaEmpresa> ConfereEmpresa(const EmpresaChamados& e)
{
    // The checks stop at the first failure, so the operator is told of one problem at a time, in
    // the order name, CNPJ, state registration, address.
    const QString obrigatorio = QStringLiteral("CAMPO OBRIGATÓRIO");
    if (e.nome.trimmed().isEmpty())
        return FalhaEmpresa {QStringLiteral("A EMPRESA SELECIONADA NÃO TEM RAZÃO SOCIAL CADASTRADA, VERIFIQUE"),
                             obrigatorio};
    if (e.cnpj.trimmed().isEmpty())
        return FalhaEmpresa {QStringLiteral("A EMPRESA SELECIONADA NÃO TEM CNPJ CADASTRADA, VERIFIQUE"), obrigatorio};
    if (e.ie.trimmed().isEmpty())
        return FalhaEmpresa {QStringLiteral("A EMPRESA SELECIONADA NÃO TEM INSCRIÇÃO ESTADUAL CADASTRADA, VERIFIQUE"),
                             obrigatorio};
    const QString endereco = e.endereco.trimmed();
    // The address must end with its house number: "RUA A, 120" passes, while "RUA A, 120B" and
    // "RUA A, S/N" fail. The empty test comes first because back() needs at least one character.
    const bool numero = !endereco.isEmpty() && endereco.back() >= u'0' && endereco.back() <= u'9';
    if (!numero || e.bairro.trimmed().isEmpty() || e.uf.trimmed().isEmpty() || e.cidade.trimmed().isEmpty())
        return FalhaEmpresa {
            QStringLiteral("A EMPRESA SELECIONADA NÃO TEM TODOS OS DADOS PRINCIPAIS CADASTRADOS, VERIFIQUE"),
            QStringLiteral("CAMPOS OBRIGATÓRIO")};
    return std::nullopt;
}

QStringList EmpresasDoMaiorCodigo()
{
    return primeiraColuna(cxChamados().consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS ORDER BY EMP_COD DESC")));
}

bool EmpresaEmitiuNota(const QString& codigo)
{
    return !cxChamados()
                .consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? LIMIT 1"),
                          {codigo})
                .eof();
}

QString CodigoEmpresa(const QString& nome, const QString& cnpj, const QString& ie)
{
    // One filled value is enough to search, but all three must then match. The name is compared in
    // upper case, the two registrations as they are given.
    if (nome.isEmpty() && cnpj.isEmpty() && ie.isEmpty())
        return {};
    const core::Registros rs = cxChamados().consulta(
        QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? AND UPPER(EMP_NOM) = UPPER(?) AND EMP_IE = ?"),
        {cnpj, nome, ie});
    return rs.eof() ? QString() : rs.texto(0);
}

qint64 ContaChamadosAbertos()
{
    return contagem(QStringLiteral("SELECT COUNT(*) FROM CHAMADOS WHERE CH_STATUS = 'A'"), {});
}

QString TextoChamadosAbertos()
{
    return QStringLiteral("TEM UM TOTAL DE %1 ABERTOS!").arg(ContaChamadosAbertos());
}

QString TextoContadoresDoDia(const QString& empresa, const QDate& dia)
{
    const QString d = dia.toString(QStringLiteral("yyyy-MM-dd"));
    // The three counts use different date columns. A call opened and closed on the same day counts
    // only as closed, while one opened that day, still open and due that day counts under both
    // Abertos and Venc.
    const qint64 abertos = contagem(
        QStringLiteral("SELECT COUNT(*) FROM CHAMADOS WHERE CH_EMP = ? AND CH_DATAABERTURA = ? AND CH_STATUS = 'A'"),
        {empresa, d});
    const qint64 fechados = contagem(
        QStringLiteral("SELECT COUNT(*) FROM CHAMADOS WHERE CH_EMP = ? AND CH_DATAFECHAMENTO = ? AND CH_STATUS = 'F'"),
        {empresa, d});
    const qint64 vencendo = contagem(
        QStringLiteral("SELECT COUNT(*) FROM CHAMADOS WHERE CH_EMP = ? AND CH_DATAPREVISAO = ? AND CH_STATUS = 'A'"),
        {empresa, d});
    return QStringLiteral("Abertos: %1 Fechados: %2 Venc: %3").arg(abertos).arg(fechados).arg(vencendo);
}

QString NivelDoOperador(const QString& numeroOperador)
{
    const core::Registros rs =
        cxChamados().consulta(QStringLiteral("SELECT STATUS FROM SENHA_ABERTURA WHERE SHNROPER = ?"), {numeroOperador});
    return rs.eof() ? QString() : rs.texto(0);
}

QString NomeDoOperador(const QString& numeroOperador)
{
    const core::Registros rs =
        cxChamados().consulta(QStringLiteral("SELECT SHNOM FROM SENHA_ABERTURA WHERE SHNROPER = ?"), {numeroOperador});
    return rs.eof() ? QString() : rs.texto(0);
}

QStringList OperadoresAtivos()
{
    return primeiraColuna(cxChamados().consulta(
        QStringLiteral("SELECT SHNOM FROM SENHA_ABERTURA WHERE SHSTATUS = 'A' OR SHSTATUS = '' OR SHSTATUS IS NULL")));
}

QStringList OperadoresInativos()
{
    return primeiraColuna(
        cxChamados().consulta(QStringLiteral("SELECT SHNOM FROM SENHA_ABERTURA WHERE SHSTATUS = 'I'")));
}

QStringList NomesDosOperadores()
{
    QStringList nomes;
    for (const QString& n : primeiraColuna(cxChamados().consulta(QStringLiteral("SELECT SHNOM FROM SENHA_ABERTURA"))))
        if (!n.trimmed().isEmpty())
            nomes << n;
    return nomes;
}

QStringList SubTiposDaOcorrencia(const QString& descricao)
{
    // COALESCE keeps subtypes whose status is null; comparing null with 'E' directly would drop
    // them.
    return primeiraColuna(cxChamados().consulta(
        QStringLiteral("SELECT T.TIPO_OCDSC FROM CAD_OCORRENCIA_TIPO T "
                       "INNER JOIN CAD_OCORRENCIA O ON O.OCCOD = T.TIPO_OC "
                       "WHERE O.OCDSC = ? AND COALESCE(T.TIPO_OCSTATUS, '') <> 'E'"),
        {descricao}));
}

QStringList DescricoesDeOcorrencias(const QString& contendo)
{
    if (contendo.isEmpty())
        return primeiraColuna(
            cxChamados().consulta(QStringLiteral("SELECT OCDSC FROM CAD_OCORRENCIA ORDER BY OCDSC")));
    // Returns before the query, since such text cannot match a stored description.
    if (!cabeNaTabela(contendo))
        return {};
    // The typed text is escaped before the outer percent signs are added, so only those two act as
    // wildcards and the search matches anywhere in the description.
    return primeiraColuna(cxChamados().consulta(
        QStringLiteral("SELECT OCDSC FROM CAD_OCORRENCIA WHERE OCDSC LIKE ?") + core::ClausulaEscape()
            + QStringLiteral(" ORDER BY OCDSC"),
        {QStringLiteral("%") + core::escapaLike(contendo) + QStringLiteral("%")}));
}

QStringList CidadesDosClientes()
{
    return primeiraColuna(
        cxChamados().consulta(QStringLiteral("SELECT DISTINCT CLICID FROM CLIENTES ORDER BY CLICID")));
}

int LarguraDoMaiorCodigoDeChamado()
{
    // Measures the highest code, not the longest list: a maximum of 12345 gives 5. Text that is
    // not a number converts to 0.
    const core::Registros rs = cxChamados().consulta(QStringLiteral("SELECT LENGTH(MAX(CH_CODIGO)) FROM CHAMADOS"));
    return rs.eof() ? 0 : rs.texto(0).toInt();
}

} // namespace helpdesk

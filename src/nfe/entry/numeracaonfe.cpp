/*
 * Answers the NF-e window's questions to the database and prepares its start-up values, without
 * touching a widget. Most lookups start from a CNPJ, turn it into the firm's EMP_COD and then
 * search the notes by that code; two small helpers run the queries and reduce the result to one
 * number or one text. The results live in the database and in the shared values CASAS_DECIMAIS_NFE
 * and VERSAO_ACBR, which must be loaded before they are used for display. Proposing a number can
 * itself write to EMPRESAS, when a series is full.
 */
#include "numeracaonfe.h"

#include "estadonfe.h"

#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>

namespace nfe::entry {
namespace {

core::Conexao& cx() { return core::CONEXAO_GERAL(); }

// The first field of the first row; nullopt for no row or Null.
std::optional<qint64> inteiro(const QString& sql, const QVariantList& valores)
{
    core::Registros r = cx().consulta(sql, valores);
    if (r.eof() || r.campo(0).isNull())
        return std::nullopt;
    // A value that does not convert to an integer gives nullopt too, so callers treat it exactly
    // like a missing row.
    bool ok = false;
    const qint64 v = r.campo(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

QString texto(const QString& sql, const QVariantList& valores)
{
    core::Registros r = cx().consulta(sql, valores);
    return r.eof() ? QString() : r.texto(0);
}

} // namespace

// For example 4 stays 4, while 0, 1 and 7 all become 3.
int CasasDecimaisDoValor(int valor) { return valor >= 2 && valor <= 6 ? valor : 3; }

void CarregaCasasDecimaisNFe() { CASAS_DECIMAIS_NFE() = CasasDecimaisDoValor(core::ini().INI_NFE_CASAS_APOS_VIRGULA); }

QString FiltraVersaoAcbr(const QString& resposta)
{
    // The backslash is doubled only for the C++ literal; the set holds a single one. A blank is
    // not in the set, so "1.2 beta" becomes "1.2beta".
    static const QString permitidos =
        QStringLiteral("0123456789QWERTYUIOPASDFGHJKLZXCVBNMqwertyuiopasdfghjklzxcvbnm\\-.:");
    QString r;
    r.reserve(resposta.size());
    for (QChar c : resposta)
        if (permitidos.contains(c))
            r += c;
    return r;
}

void ConsultaVersaoMonitor()
{
    // The window's first request: a certificate request an ended program left
    // behind, password and all, goes before anything else is written there.
    nfe::monitor::RemovePedidoCertificadoDeixado();
    nfe::monitor::VERSAO_ACBR() = FiltraVersaoAcbr(nfe::monitor::AcbrVersao());
}

bool SerieValida(const QString& texto) { return texto.size() <= 3 && core::SoDigitos(texto); }

bool NumeroValido(const QString& texto) { return texto.size() <= 9 && core::SoDigitos(texto); }

// The width is a minimum: 7 gives "007", and a number with more than three digits would come out
// whole, not cut.
QString SerieComZeros(qint64 serie) { return QStringLiteral("%1").arg(serie, 3, 10, QLatin1Char('0')); }

QString NumeroComZeros(qint64 numero) { return QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')); }

QString CodigoEmitentePorCnpj(const QString& cnpj)
{
    if (cnpj.isEmpty())
        return {};
    return texto(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? LIMIT 1"), {cnpj});
}

QString CodigoEmitentePorCnpjENome(const QString& cnpj, const QString& nome)
{
    if (cnpj.isEmpty())
        return {};
    // The name tells apart firms registered under the same CNPJ, where the lookup by CNPJ alone
    // takes whichever row comes first.
    return texto(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? AND EMP_NOM = ? LIMIT 1"),
                 {cnpj, nome});
}

// With series 1 as the issuer's highest and 41 as its highest number, the proposal is "001" and
// "000000042". The cases are settled in order: no note in the series, a normal successor, an
// excepted highest number, and a full series.
Numeracao ProximaNumeracao(const QString& cnpj, const QString& nome, bool olhaExcecoes)
{
    const QString codigo = CodigoEmitentePorCnpj(cnpj);
    // The highest series and number as the first row in the key's order, read
    // backwards from the key's end (a maximum over the issuer's rows reads all
    // of them): no row gives nothing, as the maximum's Null did.
    const std::optional<qint64> maiorSerie =
        inteiro(QStringLiteral("SELECT NFE_SERIE FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                               "ORDER BY NFE_SERIE DESC LIMIT 1"),
                {codigo});
    // An issuer without notes keeps series 0, for which the next query finds nothing either, so
    // the proposal is "000" and "000000001".
    qint64 serie = maiorSerie.value_or(0);
    Numeracao n {SerieComZeros(serie), NumeroComZeros(1)};

    const std::optional<qint64> maior =
        inteiro(QStringLiteral("SELECT NFE_NUMERO FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? "
                               "ORDER BY NFE_NUMERO DESC LIMIT 1"),
                {codigo, serie});
    if (!maior)
        return n;
    if (*maior < MaiorNumeroNFe) {
        // The exception table is searched with the code found by CNPJ and name, while the notes
        // use the code found by CNPJ alone. An empty code here means no exception, and the query
        // is skipped.
        const QString codigoNome = CodigoEmitentePorCnpjENome(cnpj, nome);
        const bool excecao =
            olhaExcecoes && !codigoNome.isEmpty()
            && inteiro(QStringLiteral("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA_EXCECAO WHERE NFE_EX_EMITENTE = ? "
                                      "AND NFE_EX_SERIE = ? AND NFE_EX_NUMERO = ?"),
                       {codigoNome, qAbs(serie), qAbs(*maior)})
                       .value_or(0)
                   > 0;
        if (!excecao) {
            n.numero = NumeroComZeros(*maior + 1);
            return n;
        }
        // The excepted number stands far ahead of the sequence: the sequence
        // goes on from the highest other number; alone in its series, from 1.
        const std::optional<qint64> outro =
            inteiro(QStringLiteral("SELECT MAX(NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                                   "AND NFE_SERIE IN (?, ?) AND NFE_NUMERO <> ?"),
                    {codigo, qAbs(serie), -qAbs(serie), *maior});
        // With 10, 11 and an excepted 500 in the series, the highest other number is 11 and the
        // proposal is 12. MAX over no rows returns one row holding Null, which inteiro turns into
        // nullopt, hence the 1.
        n.numero = NumeroComZeros(outro ? *outro + 1 : 1);
        return n;
    }
    // Reached only when the highest number is not below 999999999: series 1 then becomes "002"
    // with number "000000001". The new series is stored at once, so merely asking for a proposal
    // changes EMPRESAS, in the rows that carry this CNPJ.
    ++serie;
    n.serie = SerieComZeros(serie);
    n.numero = NumeroComZeros(1);
    cx().executa(QStringLiteral("UPDATE EMPRESAS SET EMP_REG_SERIE_NFE = ? WHERE EMP_CNPJ = ?"),
                 {QString::number(serie), cnpj});
    return n;
}

bool ExisteNotaDoEmitente(const QString& cnpj, qint64 serie, qint64 numero)
{
    const QString codigo = CodigoEmitentePorCnpj(cnpj);
    // Negative arguments are refused because the query adds the negated values itself; callers
    // pass absolute ones. For zero both values in the IN list are the same, which does not count a
    // row twice.
    if (codigo.isEmpty() || serie < 0 || numero < 0)
        return false;
    // Either sign of each, through the key.
    return inteiro(QStringLiteral("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                                  "AND NFE_SERIE IN (?, ?) AND NFE_NUMERO IN (?, ?)"),
                   {codigo, serie, -serie, numero, -numero})
               .value_or(0)
        > 0;
}

void ApagaDuplicatasSemNota(const QString& cnpj, const QString& serie, const QString& numero)
{
    // The length limits also keep the later toLongLong calls far from overflow.
    if (!SerieValida(serie) || !NumeroValido(numero))
        return;
    const QString codigo = CodigoEmitentePorCnpj(cnpj);
    if (codigo.isEmpty())
        return;
    const qint64 gravadas =
        inteiro(QStringLiteral("SELECT COUNT(*) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                               "AND NFE_SERIE = ? AND NFE_NUMERO = ?"),
                {codigo, serie.toLongLong(), numero.toLongLong()})
            .value_or(0);
    if (gravadas > 0)
        return;
    // DUP_NFE is matched against the two texts joined as they were received, so "001" and
    // "000000042" address "001000000042". No zeros are added here: the caller must pass the texts
    // as wide as they were stored.
    cx().executa(QStringLiteral("DELETE FROM DUPLICATA_NFE WHERE DUP_NFE = ? AND DUP_EMITENTE = ?"),
                 {serie + numero, codigo});
}

QString NaturezaUltimaTransmitida(const QString& cnpj)
{
    const QString codigo = CodigoEmitentePorCnpj(cnpj);
    if (codigo.isEmpty())
        return {};
    // "Latest" goes by the emission date, not by the number, among the notes with status 'S'.
    return texto(QStringLiteral("SELECT NFE_NATUOPER FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                                "AND NFE_STATUS = 'S' ORDER BY NFE_DTEMISS DESC LIMIT 1"),
                 {codigo});
}

void CorrigeNomesEmpresas()
{
    // One backslash goes per call, so a name ending in two keeps one until the next call. The
    // character is bound as a value, which avoids escaping it inside the SQL text.
    cx().executa(QStringLiteral("UPDATE EMPRESAS SET EMP_NOM = LEFT(EMP_NOM, CHAR_LENGTH(EMP_NOM) - 1) "
                                "WHERE RIGHT(EMP_NOM, 1) = ?"),
                 {QStringLiteral("\\")});
}

void ApagaVisualizacoesProcNFe()
{
    QDir pasta(QDir(platform::pastaPrograma()).filePath(QStringLiteral("procNFe")));
    if (!pasta.exists())
        return;
    // QDir leaves hidden files out unless asked, so the filter names them explicitly. Subfolders
    // are not entered.
    const QFileInfoList arquivos =
        pasta.entryInfoList({QStringLiteral("*-procNFe-visualizacao.xml")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : arquivos)
        QFile::remove(f.absoluteFilePath());
}

QString NomeDestinatarioNota(const QString& tipo, const QString& codigo)
{
    // The comparison is exact: a lower-case "c" or an empty kind is looked up among the suppliers.
    if (tipo == QLatin1String("C"))
        return texto(QStringLiteral("SELECT CLINOM FROM CLIENTES WHERE CLICOD = ? LIMIT 1"), {codigo});
    return texto(QStringLiteral("SELECT FORNOM FROM FORNECEDORES WHERE FORCOD = ? LIMIT 1"), {codigo});
}

QVector<NotaEmDigitacao> NotasEmDigitacao(const QString& cnpj, const QString& nome)
{
    QVector<NotaEmDigitacao> notas;
    if (cnpj.isEmpty())
        return notas;
    const QString codigo = CodigoEmitentePorCnpjENome(cnpj, nome);
    core::Registros r = cx().consulta(
        QStringLiteral("SELECT NFE_SERIE, NFE_NUMERO, NFE_DESTTIPO, NFE_DESTINATARIO, NFE_NATUOPER, NFE_TOTALNOTA, "
                       "NFE_DTEMISS FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_STATUS = 'N' "
                       "ORDER BY NFE_EMITENTE DESC, NFE_SERIE DESC, NFE_NUMERO DESC, NFE_DTEMISS DESC"),
        {codigo});
    // Rows arrive in descending order and each is put in front of the earlier ones, which leaves
    // the list ascending: 8, 7, 6 read becomes 6, 7, 8. Changing either the ORDER BY or the
    // prepend alone would reverse the list. The recipient's name costs one more query per note.
    for (; !r.eof(); r.proximo()) {
        NotaEmDigitacao n;
        n.codigo = SerieComZeros(r.campo(QStringLiteral("NFE_SERIE")).toLongLong())
            + NumeroComZeros(r.campo(QStringLiteral("NFE_NUMERO")).toLongLong());
        n.destinatario = NomeDestinatarioNota(r.texto(QStringLiteral("NFE_DESTTIPO")),
                                              r.texto(QStringLiteral("NFE_DESTINATARIO")));
        n.descricao = r.texto(QStringLiteral("NFE_NATUOPER")).toUpper();
        n.total = core::FormataNumero(r.texto(QStringLiteral("NFE_TOTALNOTA")), CASAS_DECIMAIS_NFE());
        n.emissao = r.texto(QStringLiteral("NFE_DTEMISS")).left(10);
        notas.prepend(n);
    }
    return notas;
}

} // namespace nfe::entry

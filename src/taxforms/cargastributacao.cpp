/*
 * Fills the tax reference tables from built-in lists or from text files chosen by the operator.
 * Rows are gathered in memory as QVariantLists and then reach the database by one of two routes:
 * recriaTabela builds a new table and renames it into place, while substituiLinhas deletes and
 * inserts inside a transaction. The imports decode and check the whole file before that step, so a
 * refused file leaves the table untouched. Small guard objects restore the button, the wait window
 * and the database lock on every way out.
 */
#include "cargastributacao.h"

#include "migratributacao.h"

#include "taxation/referencias.h"

#include "core/arquivos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "widgets/espera.h"
#include "widgets/formularios.h"
#include "core/inserevarios.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "schema/criacao.h"
#include "schema/declaracoes.h"
#include "schema/larguras.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <optional>

namespace taxation {
namespace {

using platform::Icon;

void mensagem(QWidget* parent, const QString& titulo, const QString& texto, Icon icone)
{
    platform::interaction().show(parent, {titulo, texto, icone});
}

QString arquivoInexistente(const QString& arquivo)
{
    return QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não existente, verifique !");
}

const QString& foraDoPadrao()
{
    static const QString t = QStringLiteral("O arquivo selecionado não se encontra no padrão correto, verifique.");
    return t;
}

// A number as the file writes one: blanks around, an optional sign, digits
// with at most one decimal point or comma.
bool ehNumero(const QString& texto)
{
    // The indexes i and n close in on the text without its blanks, then the loop allows one
    // separator. So " -1,5 " and ",5" are numbers, but "1.234,5" is not, having two separators,
    // and neither is "-" or ",", having no digit.
    qsizetype i = 0, n = texto.size();
    while (i < n && texto[i].isSpace())
        ++i;
    while (n > i && texto[n - 1].isSpace())
        --n;
    if (i < n && (texto[i] == u'+' || texto[i] == u'-'))
        ++i;
    bool digito = false, separador = false;
    for (; i < n; ++i) {
        const QChar c = texto[i];
        if (c >= u'0' && c <= u'9')
            digito = true;
        else if ((c == u'.' || c == u',') && !separador)
            separador = true;
        else
            return false;
    }
    return digito;
}

// The button of the settings form, disabled while the import runs and given
// back its caption whatever happens.
class BotaoOcupado {
public:
    explicit BotaoOcupado(QPushButton* botao) : m_botao(botao)
    {
        if (m_botao) {
            // The caption is saved because progresso overwrites it. A null button is allowed and
            // leaves only the event processing of progresso; a real one must outlive this object.
            m_texto = m_botao->text();
            m_botao->setEnabled(false);
        }
    }
    ~BotaoOcupado()
    {
        if (m_botao) {
            m_botao->setEnabled(true);
            m_botao->setText(m_texto);
        }
    }
    void progresso(qsizetype i, qsizetype total)
    {
        if (m_botao) {
            m_botao->setText(QStringLiteral("Importando: %1 / %2").arg(i).arg(total));
            if (QWidget* janela = m_botao->window())
                janela->update();
        }
        // The import runs on the interface thread, so without this call the new caption would not
        // be painted until the loop ended. It delivers other pending events too, which is why the
        // button stays disabled meanwhile.
        QCoreApplication::processEvents();
    }
    BotaoOcupado(const BotaoOcupado&) = delete;
    BotaoOcupado& operator=(const BotaoOcupado&) = delete;
private:
    QPushButton* m_botao;
    QString m_texto;
};

// The wait window of the start-up import, closed whatever happens.
class Espera {
public:
    explicit Espera(bool mostra) : m_mostra(mostra)
    {
        if (m_mostra) {
            QString texto;
            core::MostraEspera(texto);
        }
    }
    ~Espera()
    {
        if (m_mostra)
            core::FechaEspera();
    }
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
private:
    bool m_mostra;
};

// The whole file, or nullopt after telling the operator why not. An empty
// file is told with semLinhas when one is given (a file whose layout asks for
// lines it does not have), else as empty.
std::optional<QStringList> leArquivo(const QString& arquivo, QWidget* parent, const QString& semLinhas = {})
{
    if (core::ArquivoExiste(arquivo).isEmpty()) {
        mensagem(parent, QString(), arquivoInexistente(arquivo), Icon::Critical);
        return std::nullopt;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        mensagem(parent, QString(),
                 QStringLiteral("Arquivo: ") + arquivo + QStringLiteral(" não pôde ser lido, verifique !"),
                 Icon::Critical);
        return std::nullopt;
    }
    bool binario = false;
    QStringList linhas = LinhasDoArquivo(f.readAll(), &binario);
    // LinhasDoArquivo returns an empty list both for a file with NUL bytes and for an empty one;
    // the flag tells them apart so that the right message is shown.
    if (binario || linhas.isEmpty()) {
        const QString vazio = semLinhas.isEmpty()
            ? QStringLiteral("O arquivo ") + arquivo + QStringLiteral(" está vazio, verifique.")
            : semLinhas;
        mensagem(parent, QStringLiteral("Atenção"), binario ? foraDoPadrao() : vazio, Icon::Critical);
        return std::nullopt;
    }
    return linhas;
}

// Names are matched without regard to case. An undeclared name throws, and recriaTabela calls this
// before it creates or drops anything.
const schema::Tabela& tabelaDeclarada(const QString& nome)
{
    for (const schema::Tabela& t : schema::tabelasDeclaradas())
        if (t.nome.compare(nome, Qt::CaseInsensitive) == 0)
            return t;
    throw core::Erro(QObject::tr("Tabela não declarada: %1").arg(nome));
}

// Builds the table under a scratch name of this connection from its
// declaration, fills it, and swaps it in with one RENAME TABLE: a failure at
// any point leaves the old table as it was.
void recriaTabela(core::Conexao& cx, const QString& nome, const QStringList& colunas,
                  const QList<QVariantList>& linhas)
{
    // The server's connection id keeps the scratch names of simultaneous connections apart: id 57
    // rebuilding CIDADES uses CIDADES_NOVA_57 and CIDADES_VELHA_57.
    const QString id = cx.consulta(QStringLiteral("SELECT CONNECTION_ID()")).texto(0);
    schema::Tabela nova = tabelaDeclarada(nome);
    const QString destino = nova.nome;
    nova.nome = destino + QStringLiteral("_NOVA_") + id;
    const QString velha = destino + QStringLiteral("_VELHA_") + id;
    // While this connection rebuilds, it holds a lock named after its scratch
    // table; a scratch table whose lock nobody holds was left by a connection
    // that dropped midway.
    static const QString trava = QStringLiteral("CONCAT('kv_recria_', SHA1(CONCAT(DATABASE(), '.', ?)))");
    // A timeout of 0 makes GET_LOCK answer at once, and only 1 means the lock was obtained. Lock
    // names are shared by the whole server, hence the database name inside the hash. Hashing also
    // bounds the length: 10 characters of prefix plus 40 of SHA1 make 50, within MySQL's limit of
    // 64.
    const core::Registros obtida =
        cx.consulta(QStringLiteral("SELECT GET_LOCK(%1, 0)").arg(trava), {nova.nome.toLower()});
    if (obtida.eof() || obtida.campo(0).toLongLong() != 1)
        throw core::ErroBanco(QObject::tr("Não foi possível preparar a tabela %1; tente de novo.").arg(destino));
    // Gives the lock back on return and on exception alike. Errors are swallowed because an
    // exception leaving a destructor would end the program.
    struct Libera {
        core::Conexao& cx;
        QString nome;
        ~Libera()
        {
            try {
                cx.consulta(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(trava), {nome});
            } catch (...) {
            }
        }
    } libera {cx, nova.nome.toLower()};
    // A server can hand out the same connection id again after a restart, so tables with these
    // very names may remain from an earlier run and would make the CREATE fail.
    cx.executa(QStringLiteral("DROP TABLE IF EXISTS `%1`, `%2`").arg(nova.nome, velha));
    // An underscore in a LIKE pattern matches any character, so those around "nova" and "velha"
    // are escaped to be taken literally.
    const core::Registros sobras = cx.consulta(
        QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                       "AND (TABLE_NAME LIKE ? OR TABLE_NAME LIKE ?)"),
        {destino.toLower() + QStringLiteral("\\_nova\\_%"), destino.toLower() + QStringLiteral("\\_velha\\_%")});
    for (const QVector<QVariant>& l : sobras.linhas()) {
        const QString sobra = l.value(0).toString().toLower();
        // The owner's connection id is the part after the last underscore: "cidades_velha_57"
        // gives "57". A name that does not end in digits is not one of these scratch tables and is
        // left alone.
        const QString dono = sobra.section(u'_', -1);
        static const QRegularExpression numero(QStringLiteral("^\\d+$"));
        if (!numero.match(dono).hasMatch())
            continue;
        // The lock is named after the _nova_ table only, so a leftover _velha_57 is also judged by
        // the lock of _nova_57. IS_USED_LOCK gives NULL when no connection holds it, and only then
        // is the table dropped.
        const QString suaNova = destino.toLower() + QStringLiteral("_nova_") + dono;
        if (cx.consulta(QStringLiteral("SELECT IS_USED_LOCK(%1)").arg(trava), {suaNova}).campo(0).isNull())
            cx.executa(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(sobra));
    }
    cx.executa(schema::ComandoCriaTabela(nova));
    try {
        core::InsereVarios(cx, nova.nome, colunas, linhas);
        // RENAME TABLE needs a table to move aside, so a database without one first gets an empty
        // copy of the new table. The rename then does both moves as one atomic operation, and
        // other connections find either the old table or the new one under the final name.
        cx.executa(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` LIKE `%2`").arg(destino, nova.nome));
        cx.executa(QStringLiteral("RENAME TABLE `%1` TO `%2`, `%3` TO `%1`").arg(destino, velha, nova.nome));
    } catch (...) {
        // MySQL commits at each CREATE or DROP, so no rollback would remove the scratch table. The
        // inner try keeps a failing DROP from hiding the first error, which the throw below passes
        // on.
        try {
            cx.executa(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(nova.nome));
        } catch (...) {
        }
        throw;
    }
    cx.executa(QStringLiteral("DROP TABLE IF EXISTS `%1`").arg(velha));
}

// Empties the table and inserts the rows in one transaction; a second
// workstation refilling the same table waits for this one to commit.
void substituiLinhas(core::Conexao& cx, const QString& tabela, const QStringList& colunas,
                     const QList<QVariantList>& linhas)
{
    core::Transacao tx(cx);
    // The lock must come before the DELETE, or two workstations could interleave their refills.
    // DELETE is used because TRUNCATE commits implicitly in MySQL and the old rows could not be
    // brought back. An exception in any step skips the commit.
    TravaCarga(cx, tabela);
    cx.executa(QStringLiteral("DELETE FROM ") + tabela);
    core::InsereVarios(cx, tabela, colunas, linhas);
    tx.commit();
}

// Each cell becomes a text QVariant, even an empty one; CarregaTabelaCest builds its own rows
// because it needs NULL for some cells.
QList<QVariantList> comoValores(const QList<QStringList>& linhas)
{
    QList<QVariantList> v;
    v.reserve(linhas.size());
    for (const QStringList& l : linhas) {
        QVariantList r;
        for (const QString& c : l)
            r << c;
        v << r;
    }
    return v;
}

// Why a field cannot be stored as it is (too long, or characters the table's
// character set does not hold), or empty.
QString motivoDoCampo(const QString& coluna, int largura, const QString& valor)
{
    // A width of 0 or less means no length check. The caller runs this before writing anything, so
    // the operator gets the column and the reason instead of a database error.
    if (largura > 0 && valor.size() > largura)
        return QStringLiteral("%1 aceita no máximo %2 caracteres").arg(coluna).arg(largura);
    for (QChar c : valor)
        if (!core::cabeEmCp1252(c))
            return QStringLiteral("%1 contém caracteres que não podem ser gravados").arg(coluna);
    return {};
}

} // namespace

QStringList LinhasDoArquivo(const QByteArray& bytes, bool* binario)
{
    if (binario)
        *binario = bytes.contains('\0');
    if (bytes.contains('\0'))
        return {};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding takes place when the result is converted to QString, so hasError has meaning
    // only after this assignment. UTF-8 is tried first because accented Windows-1252 text is
    // rarely valid UTF-8, whereas decoding as Windows-1252 would give no sign of a wrong guess.
    QString texto = utf8(bytes);
    if (utf8.hasError())
        texto = core::deCp1252(bytes);
    // A byte order mark left here would become part of the first field. A file holding nothing
    // else counts as empty.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    if (texto.isEmpty())
        return {};
    QStringList linhas = texto.split(u'\n');
    for (QString& l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // A final line break makes split add an empty last element. Without this removal "a\r\nb\r\n"
    // would give three lines instead of two.
    if (texto.endsWith(u'\n'))
        linhas.removeLast();
    return linhas;
}

QStringList CamposIbpt(const QString& linha)
{
    QStringList campos;
    QString atual;
    bool aspas = false;
    for (QChar c : linha) {
        if (c == u'"')
            aspas = !aspas;
        else if (c == u';' && !aspas) {
            campos << atual;
            atual.clear();
            continue;
        }
        if (c != u'"')
            atual += c;
    }
    // the text after the last separator is not a field
    return campos;
}

QString TaxaIbpt(const QString& campo)
{
    return ehNumero(campo) ? campo : QStringLiteral("0");
}

QString DataIbpt(const QString& campo)
{
    const QStringList partes = campo.trimmed().split(u'/');
    // The length tests refuse a two-digit year before any conversion. QDate then rejects days that
    // do not exist, such as 31/02.
    if (partes.size() == 3 && partes[0].size() <= 2 && partes[1].size() <= 2 && partes[2].size() == 4) {
        bool okD = false, okM = false, okA = false;
        const QDate d(partes[2].toInt(&okA), partes[1].toInt(&okM), partes[0].toInt(&okD));
        if (okD && okM && okA && d.isValid())
            return d.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return QStringLiteral("0000-00-00");
}

QString CodigoNcmDaLinha(const QString& linha)
{
    // Skips two characters and takes the next ten, the length of a dotted code: "0101.21.00"
    // becomes "01012100". A shorter heading such as "0101" does not leave eight digits and gives
    // an empty result.
    QString codigo = linha.mid(2, 10);
    codigo.remove(u'.');
    static const QRegularExpression oito(QStringLiteral("^\\d{8}$"));
    return oito.match(codigo).hasMatch() ? codigo : QString();
}

// The general connection is looked up at each use, not stored when the object is built.
core::Conexao& CargasTributacao::cx() const { return m_conexao ? *m_conexao : core::CONEXAO_GERAL(); }

bool CargasTributacao::CarregaTabelaCfop()
{
    substituiLinhas(cx(), QStringLiteral("CFOP"), {"CFOP", "DESCRICAO"}, comoValores(CfopEmbutidos()));
    return true;
}

bool CargasTributacao::CriaTabelaEstados()
{
    // The table is created anew from its declaration, so its column definitions are renewed along
    // with its rows. The name must be among schema::tabelasDeclaradas().
    recriaTabela(cx(), QStringLiteral("ESTADOS"), {"ID_ESTADO", "EST_SIGL", "EST_NOME"},
                 comoValores(EstadosEmbutidos()));
    return true;
}

bool CargasTributacao::CriaTabelaCidades()
{
    recriaTabela(cx(), QStringLiteral("CIDADES"), {"CID_COD", "CID_EST", "CID_NOM"}, comoValores(CidadesEmbutidas()));
    return true;
}

bool CargasTributacao::CarregaTabelaCest()
{
    core::Conexao& c = cx();
    // Items the published table lists without an NCM keep SQL NULL there, so
    // the NCM lookup never returns them: the column must admit it.
    const core::Registros col = c.consulta(
        QStringLiteral("SELECT IS_NULLABLE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                       "AND TABLE_NAME = 'tab_cest' AND COLUMN_NAME = 'NCM'"));
    // Must run before substituiLinhas: ALTER TABLE commits implicitly in MySQL and would break up
    // the transaction if issued inside it.
    if (!col.vazio() && col.texto(0) != u"YES")
        c.executa(QStringLiteral("ALTER TABLE TAB_CEST MODIFY NCM varchar(100) NULL DEFAULT NULL"));
    QList<QVariantList> linhas;
    // An empty second cell becomes a null QVariant, so the row carries NULL and not an empty text.
    for (const QStringList& l : CestEmbutidos())
        linhas << QVariantList {l[0], l[1].isEmpty() ? QVariant() : QVariant(l[1]), l[2]};
    substituiLinhas(c, QStringLiteral("TAB_CEST"), {"CEST", "NCM", "DESCRICAO"}, linhas);
    return true;
}

bool CargasTributacao::CriaAliquotasInterestaduais()
{
    core::Conexao& c = cx();
    const core::Registros flag =
        c.consulta(QStringLiteral("SELECT CONF_ALIQUOTAS_INTERESTADUAIS_CRIADAS FROM CONFIGURA"));
    // False here means that there was nothing to do, not that the fill failed. The flag is only
    // read in this method; without a CONFIGURA row the fill goes ahead.
    if (!flag.vazio() && flag.texto(0) == u"S")
        return false;
    // One statement of 27 rows; the column TO is a reserved word, so every name is quoted.
    QStringList colunas {QStringLiteral("`UF`")};
    for (const QString& uf : UfsDasAliquotas())
        colunas << u'`' + uf + u'`';
    // One "?" plus one ",?" for each further column: three columns would give "(?,?,?)".
    QString marcas = QStringLiteral("(?") + QStringLiteral(",?").repeated(colunas.size() - 1) + u')';
    QStringList grupos;
    QVariantList valores;
    for (const QVariantList& l : LinhasAliquotas()) {
        grupos << marcas;
        // Appends the elements of l one by one, because the markers of all rows are matched by
        // position against a single flat list. Each row must therefore hold one value per column,
        // in the order of colunas.
        valores << l;
    }
    core::Transacao tx(c);
    TravaCarga(c, QStringLiteral("ALIQUOTA_INTERNA_E_INTERESTADUAL"));
    c.executa(QStringLiteral("DELETE FROM ALIQUOTA_INTERNA_E_INTERESTADUAL"));
    c.executa(QStringLiteral("INSERT INTO ALIQUOTA_INTERNA_E_INTERESTADUAL (") + colunas.join(u',')
                  + QStringLiteral(") VALUES ") + grupos.join(u','),
              valores);
    tx.commit();
    return true;
}

bool CargasTributacao::ImportaIbpt(const QString& arquivo, bool inicial, QPushButton* botao, QWidget* parent)
{
    if (arquivo.isEmpty())
        return false;
    // Without a second line beginning with a digit the file is not an IBPT table.
    const std::optional<QStringList> lidas = leArquivo(arquivo, parent, foraDoPadrao());
    if (!lidas)
        return false;
    const QStringList& linhas = *lidas;
    if (linhas.size() < 2 || linhas[1].isEmpty() || !linhas[1].at(0).isDigit()) {
        mensagem(parent, QStringLiteral("Atenção"), foraDoPadrao(), Icon::Critical);
        return false;
    }
    core::Conexao& c = cx();
    // The version is the twelfth field of the second line, the first line being able to hold the
    // headings.
    const QString versaoArquivo = CamposIbpt(linhas[1]).value(11);
    const core::Registros atual =
        c.consulta(QStringLiteral("SELECT MIMP_VERSAO FROM MARGEM_IMPOSTO GROUP BY MIMP_VERSAO LIMIT 1"));
    // An empty table counts as having an empty version, which differs from any file that states
    // one, so the import proceeds. At start-up an equal version ends the import silently.
    if ((atual.vazio() ? QString() : atual.texto(0)) == versaoArquivo) {
        if (!inicial)
            mensagem(parent, QStringLiteral("Atenção"), QStringLiteral("Tabela do IBPT já esta nessa versão !"),
                     Icon::Information);
        return false;
    }

    static const QStringList colunas {"MIMP_NCM", "MIMP_EX", "MIMP_TIPO", "MIMP_DESCRICAO", "MIMP_NACIONALFEDERAL",
                                      "MIMP_IMPORTADOFEDERAL", "MIMP_ESTADUAL", "MIMP_MUNICIPAL",
                                      "MIMP_VIGENCIAINICIO", "MIMP_VIGENCIAFIM", "MIMP_CHAVE", "MIMP_VERSAO",
                                      "MIMP_FONTE"};
    // Kept in the order of colunas, because the check below uses the same index k for the name,
    // the width and the value.
    QList<int> larguras;
    for (const QString& coluna : colunas)
        larguras << schema::LarguraDeclarada(QStringLiteral("MARGEM_IMPOSTO"), coluna);
    QList<QVariantList> valores;
    valores.reserve(linhas.size());
    QHash<QString, qsizetype> posicao;   // a later line of the same code replaces the earlier one
    {
        // The braces end the lives of both guards before the closing message, so the wait window
        // is gone and the button usable when it appears.
        Espera espera(inicial);
        BotaoOcupado ocupado(inicial ? nullptr : botao);
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QString& linha = linhas[i];
            // Skips headings and other lines that do not begin with a number. Only the first eight
            // characters are tested, so a nine-digit code passes as well.
            if (ehNumero(linha.left(8))) {
                const QStringList f = CamposIbpt(linha);
                // The values must follow the order of colunas. Fields missing from a short line
                // read as empty, and a third field that does not convert counts as 0 and gives
                // "NCM".
                const QVariantList v {f.value(0),
                                      f.value(1),
                                      f.value(2).trimmed().toDouble() == 0 ? QStringLiteral("NCM")
                                                                           : QStringLiteral("NBS"),
                                      f.value(3),
                                      TaxaIbpt(f.value(4)),
                                      TaxaIbpt(f.value(5)),
                                      TaxaIbpt(f.value(6)),
                                      TaxaIbpt(f.value(7)),
                                      DataIbpt(f.value(8)),
                                      DataIbpt(f.value(9)),
                                      f.value(10),
                                      f.value(11),
                                      QStringLiteral("IBPT")};
                // Leaving from here is harmless to the stored data, since the table is replaced
                // only after the whole file has passed. The line number shown counts from 1.
                for (qsizetype k = 0; k < colunas.size(); ++k) {
                    const QString motivo = motivoDoCampo(colunas[k], larguras[k], v[k].toString());
                    if (!motivo.isEmpty()) {
                        mensagem(parent, QStringLiteral("Atenção"),
                                 QStringLiteral("Linha %1 do arquivo: %2, verifique.").arg(i + 1).arg(motivo),
                                 Icon::Critical);
                        return false;
                    }
                }
                // posicao maps a code to its index in valores. If a code stored at index 4 comes
                // again, valores[4] is overwritten and the list does not grow.
                const auto existente = posicao.constFind(f.value(0));
                if (existente != posicao.cend())
                    valores[*existente] = v;
                else {
                    posicao.insert(f.value(0), valores.size());
                    valores << v;
                }
            }
            if (botao && !inicial)
                ocupado.progresso(i + 1, linhas.size());
            else if ((i & 0xff) == 0)
                QCoreApplication::processEvents();
        }
        substituiLinhas(c, QStringLiteral("MARGEM_IMPOSTO"), colunas, valores);
    }
    const QString texto = inicial ? QStringLiteral("Tabela IBPT foi atualizada !")
                                  : QStringLiteral("Importação Concluída !");
    mensagem(parent, QString(),
             texto + QStringLiteral("\r\n") + core::FormataNumero(QString::number(linhas.size()), 0)
                 + QStringLiteral(" Registros Importados"),
             Icon::Information);
    return true;
}

bool CargasTributacao::ImportaNcm(const QString& arquivo, QPushButton* botao, QWidget* parent)
{
    if (arquivo.isEmpty())
        return false;
    const std::optional<QStringList> lidas = leArquivo(arquivo, parent);
    if (!lidas)
        return false;
    const QStringList& linhas = *lidas;
    core::Conexao& c = cx();
    QList<QVariantList> codigos;
    QSet<QString> vistos;   // a code the file repeats goes in once
    {
        BotaoOcupado ocupado(botao);
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QString codigo = CodigoNcmDaLinha(linhas[i]);
            // Lines without a code give an empty text and are passed over. vistos keeps a repeated
            // code out of the INSERT, while codigos keeps the order of the file.
            if (!codigo.isEmpty() && !vistos.contains(codigo)) {
                vistos.insert(codigo);
                codigos << QVariantList {codigo};
            }
            ocupado.progresso(i + 1, linhas.size());
        }
        substituiLinhas(c, QStringLiteral("NCM"), {"NCM"}, codigos);
    }
    // Counted in the table after the commit, so the message states the rows stored and not the
    // lines read.
    const QString qtd = c.consulta(QStringLiteral("select count(*) as qtd from ncm")).texto(0);
    mensagem(parent, QString(), QStringLiteral("Tabela NCM foi atualizada, ") + qtd + QStringLiteral(" registros inseridos !"),
             Icon::Information);
    return true;
}

void CargasTributacao::MigraTributacaoProdutos(QWidget* parent)
{
    // Any exception from the migration reaches the caller before a message is shown.
    const ResultadoMigracao r = MigraTributacao(cx());
    mensagem(parent, QString(), MensagemMigracao(r), Icon::None);
}

CargasTributacao& cargasTributacao()
{
    // Created on the first call without a connection of its own, so it works on CONEXAO_GERAL.
    static CargasTributacao cargas;
    return cargas;
}

} // namespace taxation

/*
 * Moves the customer, company and carrier registers between the database and pipe-separated
 * Windows-1252 text files. An export turns rows into checked lines held in memory and replaces the
 * file only after the last row has passed; an import turns the chosen file's records into pending
 * rows and opens its transaction only after the last record has passed. A value that does not fit
 * is thrown as a refusal carrying line, field and reason, and the export or import routine catches
 * it, tells the user and stops before writing. The three imports share one routine and differ only
 * in a table of texts and in the function that maps a record to columns. Keeping the checks ahead
 * of the writes is what makes the message "Nada foi gravado" true.
 */
#include "trocacadastros.h"

#include "camposarquivo.h"
#include "carregadoresnfe.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/documentos.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "nfe/entry/reparosnfe.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/lancador.h"
#include "platform/relogio.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>
#include <utility>
#include <vector>

namespace nfe::transmission {

namespace {

using nfe::entry::REPARA_ACENTUACAO;
using platform::Button;
using platform::Icon;

const QString ATENCAO = QStringLiteral("ATENÇÃO");

// A value refused by its line and field.
struct Recusa {
    // Line and field both count from 1, as the user would count them in the text file, and go into
    // the message unchanged.
    int linha;
    int campo;
    QString motivo;
};

// ---------------------------------------------------------------- exports

// One line of an export file; each field is checked as it is added.
class LinhaExportada {
public:
    explicit LinhaExportada(int linha) : m_linha(linha) {}

    // Refuses the separator and line breaks because the format has no escape for them: one "|"
    // inside a name would shift every field after it, and a line break would split the record in
    // two. The field number is taken before the value is appended, so with three fields already
    // stored the next one is reported as field 4.
    LinhaExportada& operator<<(const QString& valor)
    {
        const int campo = int(m_campos.size()) + 1;
        // The quoted value is cut to 40 characters and its breaks become spaces, so that the
        // message box stays readable.
        if (valor.contains(u'|') || valor.contains(u'\r') || valor.contains(u'\n'))
            throw Recusa {m_linha, campo, QStringLiteral("o valor \"%1\" tem \"|\" ou uma quebra de linha")
                                              .arg(QString(valor).replace(u'\r', u' ').replace(u'\n', u' ').left(40))};
        m_campos << valor;
        return *this;
    }
    QString texto() const { return m_campos.join(u'|'); }

private:
    int m_linha;
    QStringList m_campos;
};

// The digits of a value zero-padded and laid into the pattern; empty when it
// has no digit, unless sempre.
QString digitosNoPadrao(int linha, int campo, const QString& valor, int largura, const QString& formato,
                        bool sempre = false)
{
    // Only the digits count, so a value stored with or without its mask gives the same result.
    // With a width of 8, "1234-567" becomes "01234567" before it goes into the pattern. Padding
    // never shortens: a value with more digits than the width reaches NoPadrao whole. With
    // `sempre`, a value without digits becomes all zeros in the pattern instead of an empty field.
    const QString d = core::Digitos(valor);
    if (d.isEmpty() && !sempre)
        return {};
    try {
        // NoPadrao's refusal knows only the reason; the line and field are added here so that the
        // caller can show where the value stands.
        return NoPadrao(d.rightJustified(largura, u'0'), formato);
    } catch (const CampoRecusado& r) {
        throw Recusa {linha, campo, r.motivo};
    }
}

// The date is only tested: a readable one is passed on exactly as stored, and an unreadable or
// empty one leaves the field empty instead of stopping the export.
QString seData(const QString& valor) { return core::LeData(valor) ? valor : QString(); }
bool temDigito(const QString& valor) { return !core::Digitos(valor).isEmpty(); }

void avisaRecusa(QWidget* parent, const Recusa& r, const QString& caminho)
{
    // The reason is put in last because it may quote the refused value: a "%1" inside that value
    // would be taken for a placeholder by any later arg call.
    platform::aviso(parent,
                    QStringLiteral("Arquivo %1 não gerado: linha %2, campo %3: %4. Nada foi gravado.")
                        .arg(caminho)
                        .arg(r.linha)
                        .arg(r.campo)
                        .arg(r.motivo),
                    Icon::Critical, ATENCAO);
}

// Writes the lines in Windows-1252, each ending in CR LF, replacing the file
// only once it is written whole; the export folder is created when missing.
bool gravaArquivo(QWidget* parent, const QString& windowsPath, const QStringList& linhas)
{
    // The file is opened at the mapped path, while the message shows the Windows path the user
    // knows.
    const QString caminho = platform::caminho(windowsPath);
    QByteArray conteudo;
    for (const QString& l : linhas)
        conteudo += core::paraCp1252(l) + "\r\n";
    QSaveFile arquivo(caminho);
    // The order matters: the folder must exist before QSaveFile can open its temporary file beside
    // the target, and commit comes last because it is what puts the new content in place. When an
    // earlier step fails, commit is not reached and the previous export stays as it was.
    const bool gravou = QDir().mkpath(QFileInfo(caminho).absolutePath()) && arquivo.open(QIODevice::WriteOnly)
        && arquivo.write(conteudo) == conteudo.size() && arquivo.commit();
    if (!gravou)
        platform::aviso(parent, QStringLiteral("Não foi possível gravar o arquivo %1.").arg(windowsPath), Icon::Critical,
                        ATENCAO);
    return gravou;
}

} // namespace

// Writes one line of 18 fields for each customer that has a name and a CPF or CNPJ, and counts the
// others as not exported. A value that cannot be laid into its pattern is not skipped: it abandons
// the whole export.
void ExportaClientes(QWidget* parent, core::Conexao& cx)
{
    // The column order here fixes the indexes used below: 10 and 11 are CPF and RG, 12 and 13 CNPJ
    // and IE, 14 to 16 the telephones and 17 the e-mail. A column added in the middle shifts them
    // all.
    const core::Registros r = cx.consulta(QStringLiteral(
        "SELECT CLICOD, CLIRAZ, CLINOM, CLIDTNASC, CLIDTCAD, CLIUF, CLICID, CLIBAI, CLICEP, CLIEND, CLICPF, CLIRG, "
        "CLICNPJ, CLIIE, CLITEL, CLITELREF, CLITELTRAB, CLIEMAIL FROM CLIENTES"));
    QStringList linhas;
    int naoExportados = 0;
    try {
        for (int i = 0; i < r.quantidade(); ++i) {
            const auto& v = r.linha(i);
            auto campo = [&](int c) { return core::NuloParaVazio(v.at(c)); };
            const QString raz = campo(1);
            // CLINOM stands in when CLIRAZ is blank, and the name chosen goes into both fields 2
            // and 3.
            const QString nome = raz.trimmed().isEmpty() ? campo(2) : raz;
            if (nome.trimmed().isEmpty()) {
                ++naoExportados;
                continue;
            }
            const int n = int(linhas.size()) + 1;
            // A document column holding only its empty mask, or zeros, is no document.
            const QString cpf = core::SemDocumento(campo(10)) ? QString() : digitosNoPadrao(n, 11, campo(10), 11, PadraoCpf);
            // The RG goes out only beside a CPF, and then always filled: a customer with a CPF and
            // no RG gets nine zeros in the pattern.
            const QString rg = cpf.isEmpty() ? QString() : digitosNoPadrao(n, 12, campo(11), 9, PadraoRg, true);
            const QString cnpj = core::SemDocumento(campo(12)) ? QString() : campo(12);
            const QString ie = !cnpj.isEmpty() && temDigito(campo(13)) ? campo(13) : QString();
            // Since the RG depends on the CPF and the IE on the CNPJ, this amounts to asking
            // whether the customer has neither a CPF nor a CNPJ.
            if (cpf.isEmpty() && rg.isEmpty() && cnpj.isEmpty() && ie.isEmpty()) {
                ++naoExportados;
                continue;
            }
            LinhaExportada l(n);
            // The field numbers passed to digitosNoPadrao are written by hand and must follow the
            // position in this chain: the CEP is the ninth value, so it passes 9. Moving a field
            // means changing its number too.
            l << campo(0) << nome << nome << seData(campo(3)) << seData(campo(4)) << campo(5).toUpper() << campo(6)
              << campo(7) << digitosNoPadrao(n, 9, campo(8), 8, PadraoCep) << campo(9) << cpf << rg << cnpj << ie;
            // Column indexes start at 0 and field numbers at 1, so columns 14 to 16 are reported
            // as fields 15 to 17.
            for (int t = 14; t <= 16; ++t)
                l << digitosNoPadrao(n, t + 1, campo(t), 10, PadraoTelefone);
            l << campo(17);
            linhas << l.texto();
        }
    } catch (const Recusa& rec) {
        avisaRecusa(parent, rec, QString::fromLatin1(ArquivoExportacaoClientes));
        return;
    }
    // An empty table leaves the file on disk untouched and only shows the zero counts. If there
    // are rows but all were skipped, the file is replaced by an empty one.
    if (r.quantidade() > 0 && !gravaArquivo(parent, QString::fromLatin1(ArquivoExportacaoClientes), linhas))
        return;
    platform::aviso(parent,
                    QStringLiteral("Clientes exportados '%1'\nClientes não exportados '%2'")
                        .arg(linhas.size())
                        .arg(naoExportados),
                    Icon::Information, QStringLiteral("Atenção"));
}

// Writes a heading line with the number of active companies, then two lines for each: a fixed
// "A|1.02" and the "C" record with the data. Without an active company it ends silently and leaves
// the file alone.
void ExportaEmpresas(QWidget* parent, core::Conexao& cx)
{
    if (!platform::perguntaSimNao(parent, QStringLiteral("DESEJA EXPORTAR AS EMPRESAS CADASTRADAS ?"), ATENCAO))
        return;
    const core::Registros r = cx.consulta(QStringLiteral(
        "SELECT EMP_CNPJ, EMP_NOM, EMP_IE, EMP_END, EMP_BAI, EMP_CID, EMP_UF, EMP_CEP, EMP_TEL1 FROM EMPRESAS "
        "WHERE EMP_STATUS = 'A'"));
    if (r.vazio())
        return;
    QStringList linhas {QStringLiteral("EMITENTE|") + QString::number(r.quantidade())};
    try {
        for (int i = 0; i < r.quantidade(); ++i) {
            const auto& v = r.linha(i);
            auto campo = [&](int c) { return core::NuloParaVazio(v.at(c)); };
            const QString endereco = campo(3);
            const QString cidade = campo(5);
            // The code is looked up with the city name as stored, before LimpaCaracteres changes
            // it for the file. A city missing from CIDADES leaves the code field empty and does
            // not stop the export.
            const core::Registros c =
                cx.consulta(QStringLiteral("SELECT CID_COD FROM CIDADES WHERE CID_NOM = ? LIMIT 1"), {cidade});
            linhas << QStringLiteral("A|1.02");
            LinhaExportada l(int(linhas.size()) + 1);
            // Empty values keep the positions of fields this register does not fill; removing one
            // would shift the fields after it. The street and its number come from the same
            // column: the whole address goes into one field and the number split from it into the
            // next.
            l << QStringLiteral("C") << QStringLiteral("CNPJ") << core::LimpaCaracteres(campo(0)) << campo(1)
              << QString() << core::LimpaCaracteres(campo(2)) << QString() << QString() << QString()
              << REPARA_ACENTUACAO(core::LimpaCaracteres(endereco)) << SeparaNumeroEndereco(endereco).numero
              << QString() << campo(4) << (c.eof() ? QString() : c.texto(0)) << core::LimpaCaracteres(cidade)
              << campo(6) << core::LimpaCaracteres(campo(7)) << QStringLiteral("1058") << QStringLiteral("BRASIL")
              << core::LimpaCaracteres(campo(8));
            linhas << l.texto();
        }
    } catch (const Recusa& rec) {
        avisaRecusa(parent, rec, QString::fromLatin1(ArquivoExportacaoEmpresas));
        return;
    }
    if (!gravaArquivo(parent, QString::fromLatin1(ArquivoExportacaoEmpresas), linhas))
        return;
    if (platform::perguntaSimNao(parent, QStringLiteral("Arquivo Gerado com sucesso,Deseja abrir o local do arquivo ?"),
                                 QStringLiteral("Atenção")))
        platform::abreComProgramaPadrao(platform::caminho(QString::fromLatin1(PastaExportacaoEmpresas)));
}

// ---------------------------------------------------------------- imports

namespace {

// What tells the three import files apart.
struct LayoutImportacao {
    // The texts are UTF-16 literals turned into QString only when shown or compared. `cabecalho`
    // is the start the first line must have, `letra` the first character of the lines that carry a
    // record, and `sucesso` begins with a space because the count is put before it.
    const char16_t* naoEncontrado;
    const char16_t* pergunta;
    const char16_t* cabecalho;
    const char16_t* errado;
    const char16_t* zero;
    const char16_t* sucesso;
    const char16_t* titulo;
    QChar letra;
};

const LayoutImportacao Clientes {
    u"O ARQUIVO PARA IMPORTAÇÃO DE CLIENTES NÃO FOI ENCONTRADO,VERIFIQUE",
    u"DESEJA IMPORTAR OS CLIENTES ?",
    u"CLIENTE",
    u"O ARQUIVO SELECIONADO NÃO É UMA EXPORTAÇÃO DE CLIENTE",
    u"0 CLIENTES IMPORTADOS, VERIFIQUE SE O ARQUIVO SELECIONADO É UMA EXPORTAÇÃO DE CLIENTES",
    u" CLIENTE(S) IMPORTADO(S) COM SUCESSO",
    u"IMPORTAÇÃO DE CLIENTES",
    u'E'};
const LayoutImportacao Empresas {
    u"O ARQUIVO PARA IMPORTAÇÃO DE EMPRESAS NÃO FOI ENCONTRADA,VERIFIQUE",
    u"DESEJA IMPORTAR A(S) EMPRESA(S) ?",
    u"EMITENTE",
    u"O ARQUIVO SELECIONADO NÃO É UMA EXPORTAÇÃO DE EMPRESA",
    u"0 EMPRESAS IMPORTADAS, VERIFIQUE SE O ARQUIVO SELECIONADO É UMA EXPORTAÇÃO DE EMPRESA",
    u" EMPRESA(S) IMPORTADA(S) COM SUCESSO",
    u"IMPORTAÇÃO DE EMPRESA",
    u'C'};
const LayoutImportacao Transportadoras {
    u"O ARQUIVO PARA IMPORTAÇÃO DE TRANSPORTADORA NÃO FOI ENCONTRADO,VERIFIQUE",
    u"DESEJA IMPORTAR A(S) TRANSPORTADORA(S) ?",
    u"TRANSPORTADORA",
    u"O ARQUIVO SELECIONADO NÃO É UMA EXPORTAÇÃO DE TRANSPORTADORA",
    u"0 TRANSPORTADORAS IMPORTADAS, VERIFIQUE SE O ARQUIVO SELECIONADO É UMA EXPORTAÇÃO DE TRANSPORTADORA",
    u" TRANSPORTADORA(S) IMPORTADA(S) COM SUCESSO",
    u"IMPORTAÇÃO DE TRANSPORTADORA",
    u'X'};

// The text after the separator that follows the document type is read up to
// this many characters.
constexpr int LeituraRegistro = 200;

// One record of an import file: field 1 the record letter, 2 the document
// type, the others from the 200 characters read after it.
class Registro {
public:
    // Splits "E|CPF|123|ANA" into type "CPF" and the rest "123", "ANA", so that field 3 is "123"
    // and field 4 "ANA". A line with fewer than two separators leaves the rest empty, and the
    // import then refuses it for having no name. The cut to 200 characters comes before the split,
    // so a field crossing that limit is shortened and those beyond it read as empty.
    Registro(int linha, const QString& texto) : m_linha(linha)
    {
        const qsizetype fimTipo = texto.indexOf(u'|');
        if (fimTipo < 0)
            return;
        const qsizetype fimDocumento = texto.indexOf(u'|', fimTipo + 1);
        if (fimDocumento < 0) {
            m_tipo = texto.mid(fimTipo + 1);
            return;
        }
        m_tipo = texto.mid(fimTipo + 1, fimDocumento - fimTipo - 1);
        m_resto = texto.mid(fimDocumento + 1).left(LeituraRegistro).split(u'|');
    }

    int linha() const { return m_linha; }
    // The field's text, refused when it holds a control character (a line
    // break inside a value).
    QString campo(int n) const
    {
        // Field n sits at position n - 3 of the rest, because fields 1 and 2 are not in it; `n`
        // must be 2 or more. A field past the end of the line reads as empty, so short records are
        // accepted.
        const QString v = n == 2 ? m_tipo : (n - 3 < m_resto.size() ? m_resto.at(n - 3) : QString());
        for (QChar c : v)
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                throw Recusa {m_linha, n, QStringLiteral("o valor tem um caractere de controle")};
        return v;
    }
    // Being noreturn lets the value functions of Montagem end in a catch block without returning
    // anything.
    [[noreturn]] void recusa(int n, const QString& motivo) const { throw Recusa {m_linha, n, motivo}; }

private:
    int m_linha;
    QString m_tipo;
    QStringList m_resto;
};

// The row one record writes: the register's code column, how a row of the
// same name is found, and the columns with their values.
struct Gravacao {
    // `condicao` is SQL text with one "?" for each entry of `valoresCondicao`. `colunas` must not
    // hold the key column, because the insert adds it with the new code and the update uses it to
    // find the row.
    QString tabela;
    QString chave;
    QString condicao;
    QVariantList valoresCondicao;
    QList<std::pair<QString, QString>> colunas;
};

// Builds the checked values of one record's row.
class Montagem {
public:
    // Keeps a reference to the record, which must outlive this object.
    Montagem(const Registro& r, QString tabela) : m_r(r), m_tabela(std::move(tabela)) {}

    // The table and column are handed to ValorParaColuna with the text, so the check is made for
    // the column that will receive it; a refusal is raised again with the record's line and this
    // field number.
    QString valor(int campo, const QString& coluna, const QString& texto) const
    {
        try {
            return ValorParaColuna(m_tabela, coluna, texto);
        } catch (const CampoRecusado& e) {
            m_r.recusa(campo, e.motivo);
        }
    }
    // Laid into the pattern; the pattern's blank text when the value is empty.
    QString padrao(int campo, const QString& coluna, const QString& texto, const QString& formato) const
    {
        // A blank mask is stored instead of an empty text: a pattern "@@-@" would give "__-_". On
        // an update this also erases what the column held before.
        if (texto.isEmpty())
            return valor(campo, coluna, QString(formato).replace(u'@', u'_'));
        try {
            return PadraoParaColuna(m_tabela, coluna, texto, formato);
        } catch (const CampoRecusado& e) {
            m_r.recusa(campo, e.motivo);
        }
    }

private:
    const Registro& m_r;
    QString m_tabela;
};

// The name decides which existing row is overwritten, so a blank one refuses the import. The test
// comes after the clean-up, which catches a name that becomes blank through it.
QString nomeDoRegistro(const Registro& r)
{
    const QString nome = REPARA_ACENTUACAO(core::semAspas(r.campo(4)));
    if (nome.trimmed().isEmpty())
        r.recusa(4, QStringLiteral("o registro não tem nome"));
    return nome;
}

// Maps an "E" record to a customer row, matched by either name column. The columns listed are also
// written when the customer already exists, so a match receives today's date as CLIDTCAD, a blank
// RG, status "A" and "N" for CLIBOLETO.
Gravacao cliente(const Registro& r)
{
    const QString T = QStringLiteral("CLIENTES");
    const Montagem m(r, T);
    const QString tipo = r.campo(2);
    // The name is fitted to its column before it is used in the condition, so the search compares
    // the same text that would be stored.
    const QString nome = m.valor(4, QStringLiteral("CLINOM"), nomeDoRegistro(r));
    Gravacao g {T, QStringLiteral("CLICOD"), QStringLiteral("CLINOM = ? OR CLIRAZ = ?"), {nome, nome}, {}};
    auto& c = g.colunas;
    if (tipo == QLatin1String("CPF")) {
        c << std::pair {QStringLiteral("CLICPF"), m.padrao(3, QStringLiteral("CLICPF"), r.campo(3), PadraoCpf)};
        // The other document is written as its blank mask, so a customer that changes from CNPJ to
        // CPF, or back, does not keep the old number beside the new one.
        c << std::pair {QStringLiteral("CLICNPJ"), m.padrao(3, QStringLiteral("CLICNPJ"), QString(), PadraoCnpj)};
    } else if (tipo == QLatin1String("CNPJ")) {
        c << std::pair {QStringLiteral("CLICNPJ"), m.padrao(3, QStringLiteral("CLICNPJ"), r.campo(3), PadraoCnpj)};
        c << std::pair {QStringLiteral("CLICPF"), m.padrao(3, QStringLiteral("CLICPF"), QString(), PadraoCpf)};
    }
    if (tipo == QLatin1String("CPF") || tipo == QLatin1String("CNPJ")) {
        c << std::pair {QStringLiteral("CLINOM"), nome};
        c << std::pair {QStringLiteral("CLIRAZ"), m.valor(4, QStringLiteral("CLIRAZ"), nome)};
    }
    // Field 5 is used only for a CNPJ; otherwise the empty text makes padrao store the blank mask.
    const QString ie = tipo == QLatin1String("CNPJ") ? r.campo(5) : QString();
    c << std::pair {QStringLiteral("CLIIE"), m.padrao(5, QStringLiteral("CLIIE"), ie, PadraoIe)};
    // Street and number are separate fields in the file but share one column: "RUA A" and "10" are
    // checked together as "RUA A 10", and a refusal names field 7.
    c << std::pair {QStringLiteral("CLIEND"),
                    m.valor(7, QStringLiteral("CLIEND"), REPARA_ACENTUACAO(r.campo(7)) + u' ' + r.campo(8))};
    c << std::pair {QStringLiteral("CLIBAI"), m.valor(10, QStringLiteral("CLIBAI"), REPARA_ACENTUACAO(r.campo(10)))};
    c << std::pair {QStringLiteral("CLICID"), m.valor(12, QStringLiteral("CLICID"), REPARA_ACENTUACAO(r.campo(12)))};
    c << std::pair {QStringLiteral("CLIUF"), m.valor(13, QStringLiteral("CLIUF"), r.campo(13))};
    c << std::pair {QStringLiteral("CLICEP"), m.padrao(14, QStringLiteral("CLICEP"), r.campo(14), PadraoCep)};
    c << std::pair {QStringLiteral("CLITEL"), m.padrao(17, QStringLiteral("CLITEL"), r.campo(17), PadraoTelefone)};
    c << std::pair {QStringLiteral("CLIDTCAD"), platform::hoje().toString(QStringLiteral("dd/MM/yyyy"))};
    c << std::pair {QStringLiteral("CLIRG"), QStringLiteral("__.___.___-_")};
    c << std::pair {QStringLiteral("CLISTATUS"), QStringLiteral("A")};
    c << std::pair {QStringLiteral("CLIBOLETO"), QStringLiteral("N")};
    return g;
}

// Maps a "C" record to a company row matched by EMP_NOM. The CNPJ is written only when the type
// says "CNPJ", so an update from another type keeps the stored one.
Gravacao empresa(const Registro& r)
{
    const QString T = QStringLiteral("EMPRESAS");
    const Montagem m(r, T);
    const QString nome = m.valor(4, QStringLiteral("EMP_NOM"), nomeDoRegistro(r));
    Gravacao g {T, QStringLiteral("EMP_COD"), QStringLiteral("EMP_NOM = ?"), {nome}, {}};
    auto& c = g.colunas;
    if (r.campo(2) == QLatin1String("CNPJ"))
        c << std::pair {QStringLiteral("EMP_CNPJ"), m.padrao(3, QStringLiteral("EMP_CNPJ"), r.campo(3), PadraoCnpj)};
    c << std::pair {QStringLiteral("EMP_NOM"), nome};
    c << std::pair {QStringLiteral("EMP_IE"), m.padrao(6, QStringLiteral("EMP_IE"), r.campo(6), PadraoIe)};
    c << std::pair {QStringLiteral("EMP_END"),
                    m.valor(11, QStringLiteral("EMP_END"), REPARA_ACENTUACAO(r.campo(11)) + u' ' + r.campo(12))};
    c << std::pair {QStringLiteral("EMP_BAI"), m.valor(14, QStringLiteral("EMP_BAI"), REPARA_ACENTUACAO(r.campo(14)))};
    c << std::pair {QStringLiteral("EMP_CID"), m.valor(16, QStringLiteral("EMP_CID"), REPARA_ACENTUACAO(r.campo(16)))};
    c << std::pair {QStringLiteral("EMP_UF"), m.valor(17, QStringLiteral("EMP_UF"), r.campo(17))};
    c << std::pair {QStringLiteral("EMP_CEP"), m.padrao(18, QStringLiteral("EMP_CEP"), r.campo(18), PadraoCep)};
    // Unlike the other masked columns, an empty telephone is left out altogether, so an update
    // keeps the number already registered.
    if (!r.campo(21).isEmpty())
        c << std::pair {QStringLiteral("EMP_TEL1"),
                        m.padrao(21, QStringLiteral("EMP_TEL1"), r.campo(21), PadraoTelefone)};
    c << std::pair {QStringLiteral("EMP_STATUS"), QStringLiteral("A")};
    return g;
}

// Maps an "X" record to a carrier row matched by trans_razao. CPF and CNPJ share the column
// trans_numdoc, so the document type chooses the pattern; with any other type the column is left
// out and an update does not touch it.
Gravacao transportadora(const Registro& r)
{
    const QString T = QStringLiteral("TRANSPORTADORA");
    const Montagem m(r, T);
    const QString nome = m.valor(4, QStringLiteral("trans_razao"), nomeDoRegistro(r));
    Gravacao g {T, QStringLiteral("trans_cod"), QStringLiteral("trans_razao = ?"), {nome}, {}};
    auto& c = g.colunas;
    const QString tipo = r.campo(2);
    if (tipo == QLatin1String("CPF"))
        c << std::pair {QStringLiteral("trans_numdoc"),
                        m.padrao(3, QStringLiteral("trans_numdoc"), r.campo(3), PadraoCpf)};
    else if (tipo == QLatin1String("CNPJ"))
        c << std::pair {QStringLiteral("trans_numdoc"),
                        m.padrao(3, QStringLiteral("trans_numdoc"), r.campo(3), PadraoCnpj)};
    c << std::pair {QStringLiteral("trans_razao"), REPARA_ACENTUACAO(nome)};
    c << std::pair {QStringLiteral("trans_ie"), m.padrao(5, QStringLiteral("trans_ie"), r.campo(5), PadraoIe)};
    c << std::pair {QStringLiteral("trans_end"), m.valor(6, QStringLiteral("trans_end"), REPARA_ACENTUACAO(r.campo(6)))};
    c << std::pair {QStringLiteral("trans_cid"), m.valor(7, QStringLiteral("trans_cid"), REPARA_ACENTUACAO(r.campo(7)))};
    c << std::pair {QStringLiteral("trans_uf"), m.valor(8, QStringLiteral("trans_uf"), r.campo(8).toUpper())};
    c << std::pair {QStringLiteral("trans_status"), QStringLiteral("A")};
    return g;
}

// Updates the first row of the same name, or inserts one with a new code.
void grava(core::Conexao& cx, const Gravacao& g)
{
    // The new code is used only if the search inside finds no row; for an existing row it is
    // simply dropped.
    core::GravaComNovoCodigo(cx, g.tabela, g.chave, [&](const QString& novo) {
        // Ordering by the code makes the choice among rows of the same name repeatable: the lowest
        // code wins. FOR UPDATE keeps the row found locked until the transaction ends, so no other
        // session changes it between this read and the update.
        const core::Registros r = cx.consulta(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %1 LIMIT 1 FOR UPDATE")
                                                  .arg(g.chave, g.tabela, g.condicao),
                                              g.valoresCondicao);
        QStringList colunas;
        QVariantList valores;
        for (const auto& [coluna, valor] : g.colunas) {
            colunas << coluna;
            valores << valor;
        }
        if (!r.eof()) {
            // The code goes in last because its "?" is the last one in the statement. Joining with
            // " = ?, " leaves the last column bare and the text after %2 completes it: EMP_NOM and
            // EMP_UF give "EMP_NOM = ?, EMP_UF = ?". The list must not be empty, which holds
            // because each mapping function adds its status column.
            valores << r.campo(0);
            cx.executa(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                           .arg(g.tabela, colunas.join(QStringLiteral(" = ?, ")), g.chave),
                       valores);
            return;
        }
        // Column and value are put in front together so that the two lists stay aligned; the
        // placeholders are counted afterwards and include the code.
        colunas.prepend(g.chave);
        valores.prepend(novo);
        cx.executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(g.tabela, colunas.join(QStringLiteral(", ")),
                            QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   valores);
    });
}

using Monta = Gravacao (*)(const Registro&);

// Runs one import from the file dialog to the final count. `monta` must belong to the same
// register as `layout`, since the letter in the layout selects the lines and the function fixes
// what their fields mean.
void importa(QWidget* parent, core::Conexao& cx, const LayoutImportacao& layout, Monta monta)
{
    const QString titulo = QString::fromUtf16(layout.titulo);
    platform::FileRequest pedido;
    pedido.mode = platform::FileRequest::Mode::Open;
    pedido.directory = platform::caminho(QString::fromLatin1(PastaImportacaoCadastros));
    pedido.filter = QStringLiteral("txt (*.txt)");
    const std::optional<QString> escolhido = platform::interaction().chooseFile(parent, pedido);
    QFile arquivo(escolhido.value_or(QString()));
    // Cancelling the dialog ends in the same message as a missing file. The open call comes last,
    // so it is tried only on a path already known to be a file.
    if (!escolhido || escolhido->isEmpty() || !QFileInfo(*escolhido).isFile() || !arquivo.open(QIODevice::ReadOnly)) {
        platform::aviso(parent, QString::fromUtf16(layout.naoEncontrado), Icon::Critical, ATENCAO);
        return;
    }
    if (!platform::perguntaSimNao(parent, QString::fromUtf16(layout.pergunta), ATENCAO))
        return;
    QStringList linhas = core::deCp1252(arquivo.readAll()).split(u'\n');
    // Splitting at the line feed leaves the carriage return of a CR LF ending on the line; it is
    // removed here because Registro refuses control characters. One left inside a line is still
    // refused.
    for (QString& l : linhas)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // The split gives at least one line even for an empty file, so first() is valid. Only the
    // beginning is compared: "EMITENTE|3" passes for companies, and the count after the separator
    // is not checked.
    if (!linhas.first().startsWith(QString::fromUtf16(layout.cabecalho))) {
        platform::aviso(parent, QString::fromUtf16(layout.errado), Icon::Critical, ATENCAO);
        return;
    }

    std::vector<Gravacao> gravacoes;
    try {
        // Starts after the heading and passes over lines that begin with another letter, such as
        // "A|1.02". Index i is line i + 1 of the file, so refusals name the line a text editor
        // shows.
        for (int i = 1; i < linhas.size(); ++i)
            if (linhas.at(i).startsWith(layout.letra))
                gravacoes.push_back(monta(Registro(i + 1, linhas.at(i))));
    } catch (const Recusa& r) {
        platform::aviso(parent,
                        QStringLiteral("Importação não realizada: linha %1, campo %2: %3. Nada foi gravado.")
                            .arg(r.linha)
                            .arg(r.campo)
                            .arg(r.motivo),
                        Icon::Critical, ATENCAO);
        return;
    }
    try {
        // One transaction covers the whole file: commit is reached only when each row was written,
        // and an error on the last record takes the earlier ones with it.
        core::Transacao t(cx);
        for (const Gravacao& g : gravacoes)
            grava(cx, g);
        t.commit();
    } catch (const core::Erro& e) {
        platform::aviso(parent, QStringLiteral("Importação não realizada: %1. Nada foi gravado.").arg(e.texto()),
                        Icon::Critical, ATENCAO);
        return;
    }
    // The number shown is that of records read, not of rows created: updates count too, and a name
    // that appears twice in the file counts twice.
    if (gravacoes.empty())
        platform::aviso(parent, QString::fromUtf16(layout.zero), Icon::Information, titulo);
    else
        platform::aviso(parent, QString::number(gravacoes.size()) + QString::fromUtf16(layout.sucesso),
                        Icon::Information, titulo);
}

} // namespace

void ImportaClientes(QWidget* parent, core::Conexao& cx) { importa(parent, cx, Clientes, cliente); }
void ImportaEmpresas(QWidget* parent, core::Conexao& cx) { importa(parent, cx, Empresas, empresa); }
void ImportaTransportadoras(QWidget* parent, core::Conexao& cx)
{
    importa(parent, cx, Transportadoras, transportadora);
}

} // namespace nfe::transmission

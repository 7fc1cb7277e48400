/*
 * Reads a text file of one note, lines of fields split by "|", and writes the note with its
 * emitter, recipient, products, items and coupons to the database. The public entry points choose
 * the variant and the numbering, and share one routine that feeds the lines to a Leitura in file
 * order. Reading only collects values and asks the database or the user; the rows are written
 * afterwards in one transaction. The order of calls is linha for each line, termina to check that
 * the required parts came, then grava. A refusal travels as a thrown Refusa to the shared routine,
 * which shows its message.
 */
#include "importanfetexto.h"

#include "camposarquivo.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/gravavel.h"
#include "core/mascara.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>

#include <optional>
#include <vector>

namespace nfe::transmission {

namespace {

using platform::Button;
using platform::Icon;

// A line longer than this is not a line of a note.
constexpr qint64 MaximoLinha = 1 << 20;
// The most items and referenced documents one NF-e may carry.
constexpr int MaximoItens = 990;
// Both limits are tested as an entry is about to be added: 500 coupons pass and the 501st refuses
// the whole note, and likewise the 991st item.
constexpr int MaximoCupons = 500;

enum class Variante { Transmissao, JanelaImportacao };

// Ends the reading: the file is refused (with a message) or the import stopped.
struct Refusa {
    explicit Refusa(QString m = {}, Icon i = Icon::Critical, QString t = {})
        : mensagem(std::move(m)), icone(i), titulo(std::move(t))
    {
    }
    QString mensagem;   // empty: stopped without a message of its own
    Icon icone;
    QString titulo;
};

// One referenced document, its values already fitted to the columns of CUPOM_NFE.
struct Cupom {
    QString modelo;
    QString numeroEcf;
    QString codigo;
};

// One write kept for later, so that a refusal further down the file leaves the database untouched.
// The type tells which fields count: Cst uses only the product and the code, while Item carries
// the quantity and unit value as screen text.
struct Operacao {
    enum Tipo { Produto, Cst, Item };
    explicit Operacao(Tipo t) : tipo(t) {}
    Tipo tipo;
    QString produto;
    QString nome, ncm, unidade, cfop, ean;
    // Empty when the record had no price; a new product is then written with 0.
    std::optional<double> preco;
    QString cst;
    QString item, quantidade, valorUnitario;
};

// The emitter as read. The street is kept apart because the stored address joins it with the
// number, which comes in a later field.
struct Empresa {
    bool lida = false;
    QString rsoc, ie, cnpj, rua, end, bai, cid, uf, cep, tel;
    QString codigo;    // found at reading; empty: to register
};

// The recipient as read. Unless its address record reaches the telephone, `lido` stays false and
// grava writes the note with an empty recipient.
struct Cliente {
    bool lido = false;
    QString nome, ie, email, cpf, cnpj, documento, rua, end, bai, cid, uf, cep, tel;
};

// The header values. In the import window the number stays empty during the whole reading, which
// also makes notaExiste answer false there.
struct Nota {
    QString natureza, serie, numero, dtEmiss, dtSaida, horaSaida, municipio, uf;
    QString tipoDoc, destTipo;
    std::optional<double> total;
    QString infoAdd;
    bool cabecalho = false;    // the record that writes the header was read whole
};

// Pads on the left and never cuts: "7" at width 3 gives "007", while a text already longer than
// the width comes back unchanged.
QString zeros(const QString& valor, int largura) { return valor.rightJustified(largura, u'0'); }

// The code that ties coupons and items to their note: series 1 and number 1234 give
// "001000001234".
QString codigoDaNotaImportanfetexto(const QString& serie, const QString& numero)
{
    return zeros(serie, 3) + zeros(numero, 9);
}

// Holds one file's note in memory between the first line and the writing. An instance serves a
// single file, since its fields are not reset between notes.
class Leitura {
public:
    Leitura(QWidget* parent, core::Conexao& cx, Variante variante, bool numeracaoPropria,
            const AbaDaImportacao& aba)
        : m_parent(parent), m_cx(cx), m_variante(variante), m_propria(numeracaoPropria), m_aba(aba)
    {
    }

    // Reads the line; false when the import ends here without writing.
    void linha(int numero, const QString& texto);
    void termina();
    ResultadoImportacaoTexto grava();
    bool cabecalho() const { return m_nota.cabecalho; }

private:
    bool importacaoJanela() const { return m_variante == Variante::JanelaImportacao; }
    QString valor(const QString& tabela, const QString& coluna, const QString& texto, int campo) const;
    QString padrao(const QString& tabela, const QString& coluna, const QString& texto, const QString& formato,
                   int campo) const;
    double numeroDoArquivo(const QString& texto, int campo) const;
    QString textoDeTela(const QString& tabela, const QString& coluna, const QString& texto, int campo) const;
    QString inteiro(const QString& texto, int campo) const;
    QString data(const QString& texto, int campo) const;
    QString hora(const QString& texto, int campo) const;
    [[noreturn]] void recusa(int campo, const QString& motivo) const;
    QString codigoProvisorio() const;
    bool notaExiste(const QString& emitente) const;
    void cupom(const QStringList& f);
    void emitente(const QStringList& f);
    void destinatario(const QStringList& f);
    void produto(const QStringList& f);

    QWidget* m_parent;
    core::Conexao& m_cx;
    Variante m_variante;
    bool m_propria;
    AbaDaImportacao m_aba;
    // The line being read, kept only so that recusa can name it in the message.
    int m_linha = 0;

    Nota m_nota;
    Empresa m_emp;
    Cliente m_cli;
    std::vector<Cupom> m_cupons;
    std::vector<Operacao> m_ops;
    // The "H|" record sets the item number and the "I|" record after it uses it.
    QString m_itemAtual;
    // The product of the latest "I|" record, to which a following tax code record applies.
    QString m_produtoAtual;
    int m_itens = 0;
};

// Marked noreturn because it always throws; the helpers below count on that and have no return
// after calling it. It is called only while reading, before grava opens its transaction, so the
// message can say that nothing was written.
[[noreturn]] void Leitura::recusa(int campo, const QString& motivo) const
{
    throw Refusa(QStringLiteral("Nota não importada: linha %1, campo %2: %3. Nada foi gravado.")
                      .arg(m_linha)
                      .arg(campo)
                      .arg(motivo));
}

// A file text going into tabela.coluna: quotes removed as the statement
// builder does, refused when longer than the column.
QString Leitura::valor(const QString& tabela, const QString& coluna, const QString& texto, int campo) const
{
    // The column check knows the reason but not the place in the file, so its exception is turned
    // here into a Refusa with line and field.
    try {
        return ValorParaColuna(tabela, coluna, texto);
    } catch (const CampoRecusado& r) {
        recusa(campo, r.motivo);
    }
}

QString Leitura::padrao(const QString& tabela, const QString& coluna, const QString& texto,
                        const QString& formato, int campo) const
{
    try {
        return PadraoParaColuna(tabela, coluna, texto, formato);
    } catch (const CampoRecusado& r) {
        recusa(campo, r.motivo);
    }
}

double Leitura::numeroDoArquivo(const QString& texto, int campo) const
{
    // Decimal point only, up to 15 digits before it and 10 after: "1234.5000" passes, while
    // "1.234,50", "+5" and an empty field are refused.
    static const QRegularExpression numero(QStringLiteral("^-?\\d{1,15}(\\.\\d{1,10})?$"));
    if (!numero.match(texto).hasMatch())
        recusa(campo, QStringLiteral("\"%1\" não é um número").arg(texto.left(40)));
    return texto.toDouble();
}

// A file number (decimal point) as screen text with 2 decimals: 1234.5000 -> 1.234,50.
QString Leitura::textoDeTela(const QString& tabela, const QString& coluna, const QString& texto, int campo) const
{
    // Called only for its refusal; the number it returns is not needed because the text itself is
    // reformatted.
    numeroDoArquivo(texto, campo);
    QString tela = texto;
    tela.replace(u'.', u',');
    return valor(tabela, coluna, core::FormataNumero(tela, 2), campo);
}

QString Leitura::inteiro(const QString& texto, int campo) const
{
    // At most nine digits, which is also the width the note code reserves for the number.
    static const QRegularExpression digitos(QStringLiteral("^\\d{1,9}$"));
    if (!digitos.match(texto).hasMatch())
        recusa(campo, QStringLiteral("\"%1\" não é um número inteiro").arg(texto.left(40)));
    // Going through a number drops leading zeros, so a series "001" is stored as "1" and padded
    // again when the note code is built.
    return QString::number(texto.toLongLong());
}

QString Leitura::data(const QString& texto, int campo) const
{
    if (texto.isEmpty())
        return {};
    // The calendar is checked as well as the form, so "2023-02-30" is refused. An empty field is
    // accepted and later leaves its column out of the INSERT.
    if (!QDate::fromString(texto, QStringLiteral("yyyy-MM-dd")).isValid())
        recusa(campo, QStringLiteral("\"%1\" não é uma data (aaaa-mm-dd)").arg(texto.left(40)));
    return texto;
}

QString Leitura::hora(const QString& texto, int campo) const
{
    if (texto.isEmpty())
        return {};
    if (!QTime::fromString(texto, QStringLiteral("HH:mm:ss")).isValid())
        recusa(campo, QStringLiteral("\"%1\" não é uma hora (hh:mm:ss)").arg(texto.left(40)));
    return texto;
}

QString Leitura::codigoProvisorio() const
{
    // The code to search by while reading. The import window has no number yet, so it is the
    // padded series alone, "001" for series 1; grava builds the final code from the number it
    // obtains.
    return importacaoJanela() ? zeros(m_nota.serie, 3) : codigoDaNotaImportanfetexto(m_nota.serie, m_nota.numero);
}

bool Leitura::notaExiste(const QString& emitente) const
{
    if (emitente.isEmpty() || m_nota.numero.isEmpty())
        return false;
    return !m_cx
                .consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? "
                                         "AND NFE_SERIE = ? AND NFE_NUMERO = ? LIMIT 1"),
                          {emitente, m_nota.serie, m_nota.numero})
                .eof();
}

void Leitura::linha(int numero, const QString& texto)
{
    m_linha = numero;
    if (texto.isEmpty())
        throw Refusa();    // an empty line ends the import silently
    // A record ends in "|", so the split leaves an empty last piece: "H|1|" gives "H", "1" and "",
    // and the last is dropped. In a line without the closing bar, the text after the last bar is
    // ignored.
    QStringList f = texto.split(u'|');
    f.removeLast();   // text after the last "|" is not a field
    // Fields count from 1 and field 1 is the record's tag, so campo(2) is the first value. `tem`
    // tells a field that is absent from one that is present but empty: an absent field leaves the
    // earlier value as it was.
    auto campo = [&](int n) { return n <= f.size() ? f.at(n - 1) : QString(); };
    auto tem = [&](int n) { return n <= f.size(); };

    if (numero == 3) {
        if (tem(4)) {
            QString natureza = campo(4);
            if (!importacaoJanela())
                natureza.replace(QStringLiteral("VENDA CUPOM"), QStringLiteral("Lançamento efetuado em complemento ao ECF"));
            m_nota.natureza = valor(QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_NATUOPER"), natureza, 4);
        }
        if (tem(7))
            m_nota.serie = inteiro(campo(7), 7);
        if (tem(8) && !importacaoJanela()) {
            // With own numbering the file's number is ignored. This highest plus one only serves
            // the searches made while reading; grava takes the definitive number through
            // GravaComNovoCodigo, and the two may differ.
            if (m_propria) {
                const core::Registros r = m_cx.consulta(
                    QStringLiteral("SELECT COALESCE(MAX(NFE_NUMERO), 0) + 1 FROM NOTA_FISCAL_ELETRONICA"));
                m_nota.numero = QString::number(r.eof() ? 1 : r.campo(0).toLongLong());
            } else {
                m_nota.numero = inteiro(campo(8), 8);
            }
        }
        if (tem(9))
            m_nota.dtEmiss = data(campo(9), 9);
        if (tem(10))
            m_nota.dtSaida = data(campo(10), 10);
        if (tem(11))
            m_nota.horaSaida = hora(campo(11), 11);
        // Only the presence of field 12 counts; its content is not read.
        if (tem(12))
            m_nota.tipoDoc = QStringLiteral("1-Saida");
    }

    // The bar belongs to prefixes such as "C|" and "E|" so that they do not also catch "C02" or
    // "E05".
    if (texto.startsWith(QLatin1String("B20j"))) {
        cupom(f);
    } else if (texto.startsWith(QLatin1String("C|"))) {
        if (tem(2))
            m_emp.rsoc = valor(QStringLiteral("EMPRESAS"), QStringLiteral("EMP_RSOC"), core::CorrigeAcentosUtf8(campo(2)), 2);
        if (tem(4))
            m_emp.ie = padrao(QStringLiteral("EMPRESAS"), QStringLiteral("EMP_IE"),
                              zeros(core::semAspas(campo(4)).right(12), 12), QStringLiteral("@@@.@@@.@@@.@@@"), 4);
    } else if (texto.startsWith(QLatin1String("C02"))) {
        // The emitter is looked up by this formatted CNPJ when "C05" is read, so "C02" has to come
        // before it.
        if (tem(2))
            m_emp.cnpj = padrao(QStringLiteral("EMPRESAS"), QStringLiteral("EMP_CNPJ"), campo(2), PadraoCnpj, 2);
    } else if (texto.startsWith(QLatin1String("C05"))) {
        emitente(f);
    } else if (texto.startsWith(QLatin1String("E|"))) {
        // A new recipient starts from empty values, so nothing of an earlier one is mixed in. This
        // also clears `lido`, so the address record must come after this one.
        if (tem(2)) {
            m_cli = Cliente {};
            m_cli.nome = valor(QStringLiteral("CLIENTES"), QStringLiteral("CLINOM"), core::CorrigeAcentosUtf8(campo(2)), 2);
        }
        if (tem(3))
            m_cli.ie = padrao(QStringLiteral("CLIENTES"), QStringLiteral("CLIIE"), campo(3), PadraoIe, 3);
        if (tem(5))
            m_cli.email = valor(QStringLiteral("CLIENTES"), QStringLiteral("CLIEMAIL"), core::CorrigeAcentosUtf8(campo(5)), 5);
    } else if (texto.startsWith(QLatin1String("E02")) || texto.startsWith(QLatin1String("E03"))) {
        if (tem(2)) {
            // Measured without quotes: 14 characters make a CNPJ, any other length is taken as a
            // CPF. The other field is cleared so that only one of the two is stored.
            const QString doc = core::semAspas(campo(2));
            if (doc.size() == 14) {
                m_cli.cnpj = padrao(QStringLiteral("CLIENTES"), QStringLiteral("CLICNPJ"), doc, PadraoCnpj, 2);
                m_cli.cpf.clear();
                m_nota.destTipo = QStringLiteral("CNPJ");
            } else {
                m_cli.cpf = padrao(QStringLiteral("CLIENTES"), QStringLiteral("CLICPF"), doc, PadraoCpf, 2);
                m_cli.cnpj.clear();
                m_nota.destTipo = QStringLiteral("CPF");
            }
            // Kept without formatting because grava formats it both ways to search for the
            // recipient.
            m_cli.documento = doc;
        }
    } else if (texto.startsWith(QLatin1String("E05"))) {
        destinatario(f);
    } else if (texto.startsWith(QLatin1String("H|"))) {
        if (tem(2))
            m_itemAtual = valor(QStringLiteral("ITEM_NFE"), QStringLiteral("ITEMNFE_ITEM"), campo(2), 2);
    } else if (texto.startsWith(QLatin1String("I|"))) {
        produto(f);
    } else if (!importacaoJanela()
               && (texto.startsWith(QLatin1String("N06|")) || texto.startsWith(QLatin1String("N10d|")))) {
        // The code goes to the product read last. Queued after that product's own write, the
        // UPDATE finds the row even when the product is new.
        if (tem(3) && !m_produtoAtual.isEmpty()) {
            Operacao op {Operacao::Cst};
            op.produto = m_produtoAtual;
            op.cst = valor(QStringLiteral("PRODUTOS"), QStringLiteral("prodcst"), campo(3), 3);
            m_ops.push_back(op);
        }
    } else if (texto.startsWith(QLatin1String("W02|"))) {
        if (tem(6)) {
            // An optional, so that a note without this field leaves the total columns out instead
            // of storing 0. In the import window this record also completes the note, which
            // termina demands.
            m_nota.total = numeroDoArquivo(campo(6), 6);
            if (importacaoJanela())
                m_nota.cabecalho = true;
        }
    } else if (!importacaoJanela() && texto.startsWith(QLatin1String("Z|"))) {
        if (tem(2)) {
            QString info = campo(2);
            // The stored text carries neither sign: "5% A&B" becomes "5PORCENTO AB".
            info.replace(u'%', QStringLiteral("PORCENTO"));
            info.remove(u'&');
            m_nota.infoAdd = valor(QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_INFOADD"), info, 2);
            // Set after the text was accepted; in the transmission variant this is the only place
            // that completes the note.
            m_nota.cabecalho = true;
        }
    }
}

// Checks a coupon against those already read and those in the database, and queues it. What a
// repeat means depends on the numbering: a question to the user in one case, a notice and a
// skipped coupon in the other.
void Leitura::cupom(const QStringList& f)
{
    if (f.size() < 4)
        return;    // the row is only complete when its coupon number closes
    Cupom c;
    c.modelo = valor(QStringLiteral("CUPOM_NFE"), QStringLiteral("CUP_MODELO"), f.at(1), 2);
    // Padded to three places, "12" to "012", after the quotes are removed so that they do not take
    // up width.
    c.numeroEcf = valor(QStringLiteral("CUPOM_NFE"), QStringLiteral("CUP_NUMECF"), zeros(core::semAspas(f.at(2)), 3), 3);
    c.codigo = valor(QStringLiteral("CUPOM_NFE"), QStringLiteral("CUP_CODIGO"), f.at(3), 4);
    // Coupons of this same file are not in the database until grava runs, so the database search
    // alone would miss a repeat within the file.
    const auto lidoAntes = [&] {
        for (const Cupom& outro : m_cupons)
            if (outro.codigo == c.codigo)
                return true;
        return false;
    };
    // With own numbering the note's final code is not known yet, so the coupon is searched under
    // any note. The user may still accept it, and then it is queued even though it is a repeat.
    if (m_propria && !importacaoJanela()) {
        const bool usado = lidoAntes()
            || !m_cx.consulta(QStringLiteral("SELECT 1 FROM CUPOM_NFE WHERE CUP_CODIGO = ? LIMIT 1"), {c.codigo}).eof();
        if (usado) {
            // The callback is optional and has to be tested before the call.
            if (m_aba.mostraCupom)
                m_aba.mostraCupom(c.codigo);
            platform::Message m;
            m.title = QStringLiteral("ATENÇÃO");
            m.text = QStringLiteral("CUPOM JA LANÇADO, DESEJA CONTINUAR ?");
            m.icon = Icon::Question;
            m.buttons = {Button::Yes, Button::No};
            m.defaultButton = Button::No;
            // Any answer other than Yes ends the import with no further message, since the user
            // has just decided it.
            if (platform::interaction().show(m_parent, m) != Button::Yes)
                throw Refusa();
        }
    } else {
        // Here only a coupon already tied to this same note code counts as a repeat. It is left
        // out and the reading goes on.
        const bool lancado = lidoAntes()
            || !m_cx.consulta(QStringLiteral("SELECT 1 FROM CUPOM_NFE WHERE NFE_CODIGO = ? AND CUP_CODIGO = ? LIMIT 1"),
                              {codigoProvisorio(), c.codigo})
                    .eof();
        if (lancado) {
            platform::aviso(m_parent, QStringLiteral("CUPOM JA LANÇADO!"), Icon::None);
            return;
        }
    }
    // Refuses the whole note instead of dropping the extra coupons, which would leave it
    // incomplete.
    if (int(m_cupons.size()) >= MaximoCupons)
        recusa(4, QStringLiteral("a nota tem mais de %1 documentos referenciados").arg(MaximoCupons));
    m_cupons.push_back(c);
}

// Takes the emitter's address and, once the telephone field is there, looks the emitter up. It
// relies on the CNPJ and on the series and number having been read before.
void Leitura::emitente(const QStringList& f)
{
    auto tem = [&](int n) { return n <= f.size(); };
    auto campo = [&](int n) { return n <= f.size() ? f.at(n - 1) : QString(); };
    const QString E = QStringLiteral("EMPRESAS");
    // Not checked against a column by itself: only the joined address, "RUA A, 100", is stored and
    // measured, and a refusal then names field 3.
    if (tem(2))
        m_emp.rua = core::semAspas(core::CorrigeAcentosUtf8(campo(2)));
    if (tem(3))
        m_emp.end = valor(E, QStringLiteral("EMP_END"), m_emp.rua + QStringLiteral(", ") + campo(3), 3);
    if (tem(5))
        m_emp.bai = valor(E, QStringLiteral("EMP_BAI"), core::CorrigeAcentosUtf8(campo(5)), 5);
    // Field 6 belongs to the note's header, while the city of the emitter's own record comes from
    // field 7.
    if (tem(6))
        m_nota.municipio = valor(QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_MUNICIPIO"),
                                 core::CorrigeAcentosUtf8(campo(6)), 6);
    if (tem(7))
        m_emp.cid = valor(E, QStringLiteral("EMP_CID"), core::CorrigeAcentosUtf8(campo(7)), 7);
    // The same state goes to two tables, so it is checked against the column of each.
    if (tem(8)) {
        m_emp.uf = valor(E, QStringLiteral("EMP_UF"), campo(8), 8);
        m_nota.uf = valor(QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_UF"), campo(8), 8);
    }
    if (tem(9))
        m_emp.cep = padrao(E, QStringLiteral("EMP_CEP"), campo(9), PadraoCep, 9);
    // `lida` is set only past this point; an address record that stops before field 12 leads
    // termina to refuse the file.
    if (!tem(12))
        return;
    m_emp.tel = padrao(E, QStringLiteral("EMP_TEL1"), campo(12), PadraoTelefone, 12);
    m_emp.lida = true;
    // If several companies share the CNPJ, the lowest code is taken. grava uses the same order
    // when it searches again.
    const core::Registros r =
        m_cx.consulta(QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? ORDER BY EMP_COD LIMIT 1"),
                      {m_emp.cnpj});
    m_emp.codigo = r.eof() ? QString() : core::NuloParaVazio(r.campo(0));
    // Only when the number comes from the file can the note already be there under it. Stopping
    // here spares the user the questions and notices of the records still to come.
    if (!importacaoJanela() && !m_propria && notaExiste(m_emp.codigo))
        throw Refusa(QStringLiteral("Nota ja importada, verifique"), Icon::Critical, QStringLiteral("Atenção"));
}

// Mirrors emitente for the recipient, but leaves the search for an existing client to grava,
// because no check made during reading needs the client's code.
void Leitura::destinatario(const QStringList& f)
{
    auto tem = [&](int n) { return n <= f.size(); };
    auto campo = [&](int n) { return n <= f.size() ? f.at(n - 1) : QString(); };
    const QString C = QStringLiteral("CLIENTES");
    if (tem(2))
        m_cli.rua = core::semAspas(core::CorrigeAcentosUtf8(campo(2)));
    if (tem(3))
        m_cli.end = valor(C, QStringLiteral("CLIEND"), m_cli.rua + QStringLiteral(" , ") + campo(3), 3);
    if (tem(5))
        m_cli.bai = valor(C, QStringLiteral("CLIBAI"), core::CorrigeAcentosUtf8(campo(5)), 5);
    if (tem(7))
        m_cli.cid = valor(C, QStringLiteral("CLICID"), core::CorrigeAcentosUtf8(campo(7)), 7);
    if (tem(8))
        m_cli.uf = valor(C, QStringLiteral("CLIUF"), campo(8), 8);
    if (tem(9))
        m_cli.cep = padrao(C, QStringLiteral("CLICEP"), campo(9), PadraoCep, 9);
    // Without the telephone field the recipient is not counted as read, and the note is still
    // accepted.
    if (!tem(12))
        return;
    m_cli.tel = padrao(C, QStringLiteral("CLITEL"), campo(12), PadraoTelefone, 12);
    m_cli.lido = true;
}

// Turns a product record into up to two queued writes, the product and its item. The field
// positions differ between the variants: the unit comes from field 8 in the import window and from
// field 13 otherwise.
void Leitura::produto(const QStringList& f)
{
    auto tem = [&](int n) { return n <= f.size(); };
    auto campo = [&](int n) { return n <= f.size() ? f.at(n - 1) : QString(); };
    const QString P = QStringLiteral("PRODUTOS");
    const QString I = QStringLiteral("ITEM_NFE");
    const bool janela = importacaoJanela();
    if (!tem(2))
        return;
    Operacao prod {Operacao::Produto};
    prod.produto = valor(P, QStringLiteral("PROD_CODIGO"), campo(2), 2);
    // Set before the length check below, so a tax code record that follows applies to this product
    // even when its own record turns out too short to be queued.
    m_produtoAtual = prod.produto;
    if (janela && tem(3))
        prod.ean = valor(P, QStringLiteral("PROD_EAN"), campo(3), 3);
    if (tem(4)) {
        QString nome = campo(4);
        if (!janela)
            nome.remove(u'º');
        prod.nome = valor(P, QStringLiteral("PROD_NOME"), nome, 4);
    }
    // The NCM is written to both the product and the item, so it passes the check of both columns;
    // the CFOP below does the same.
    if (tem(5))
        prod.ncm = valor(I, QStringLiteral("ITEMNFE_NCM"), valor(P, QStringLiteral("PROD_NCM"), campo(5), 5), 5);
    if (tem(7))
        prod.cfop = valor(I, QStringLiteral("ITEMNFE_CFOP"), valor(P, QStringLiteral("PROD_CFOP"), campo(7), 7), 7);
    if (janela && tem(8))
        prod.unidade = valor(P, QStringLiteral("PROD_UNIDADE"), campo(8), 8);
    QString quantidade;
    QString unitario;
    // Kept as screen text with two decimals: 1234.5 in the file becomes "1.234,50", and the item
    // row receives that text.
    if (tem(9))
        quantidade = textoDeTela(I, QStringLiteral("ITEMNFE_QTD"), campo(9), 9);
    // The price is needed in two forms: screen text for the item and a number for the sale price
    // of a new product.
    if (tem(10)) {
        unitario = textoDeTela(I, QStringLiteral("ITEMNFE_PRODVALUNI"), campo(10), 10);
        prod.preco = numeroDoArquivo(campo(10), 10);
    }
    if (!janela && tem(13))
        prod.unidade = valor(P, QStringLiteral("PROD_UNIDADE"), campo(13), 13);
    // A record with fewer fields than its variant requires queues neither product nor item, and
    // the reading goes on without a message.
    if (!tem(janela ? 21 : 22))
        return;    // the product and its item are written when the record ends

    // Queued before the checks on the item, so the product is still written when its item is
    // skipped as a repeat.
    m_ops.push_back(prod);
    if (notaExiste(m_emp.codigo))
        throw Refusa(QStringLiteral("NOTA FISCAL JA IMPORTADA.    NUMERO NFE") + m_nota.numero, Icon::None, {});
    const QString codigo = codigoProvisorio();
    bool lancado = false;
    // Items of this file exist only in the queue so far, so the queue is searched before the
    // database.
    for (const Operacao& op : m_ops)
        if (op.tipo == Operacao::Item && op.item == m_itemAtual)
            lancado = true;
    // The database is asked only when it can hold the item: the emitter must be registered and the
    // number must not be one of our own still to be assigned.
    if (!lancado && !m_emp.codigo.isEmpty() && !m_propria)
        lancado = !m_cx
                       .consulta(QStringLiteral("SELECT 1 FROM ITEM_NFE WHERE ITEMNFE_COD = ? AND ITEMNFE_ITEM = ? "
                                                "AND ITEMNFE_EMI = ? LIMIT 1"),
                                 {codigo, m_itemAtual, m_emp.codigo})
                       .eof();
    if (lancado) {
        platform::aviso(m_parent, QStringLiteral("ITEM DA NFE JA LANÇADO, NFE NÃO PODE SER IMPORTADA NOVAMENTE"),
                        Icon::None);
        return;
    }
    // Counts only items that are really queued, because repeats have returned above.
    if (++m_itens > MaximoItens)
        recusa(2, QStringLiteral("a nota tem mais de %1 itens").arg(MaximoItens));
    Operacao item {Operacao::Item};
    item.produto = prod.produto;
    item.item = m_itemAtual;
    item.ncm = prod.ncm;
    item.cfop = prod.cfop;
    item.quantidade = quantidade;
    item.valorUnitario = unitario;
    m_ops.push_back(item);
}

// Runs after the last line and before grava, which counts on these checks: without an emitter
// there would be no code for the rows, and without a series no note code. The import window is
// excused from the number, which grava assigns.
void Leitura::termina()
{
    if (!m_nota.cabecalho)
        throw Refusa(QStringLiteral("Nota não importada: o arquivo não tem o registro de fechamento."),
                      Icon::Critical, {});
    if (!m_emp.lida)
        throw Refusa(QStringLiteral("Nota não importada: o arquivo não tem o endereço do emitente."),
                      Icon::Critical, {});
    if (m_nota.serie.isEmpty() || (!importacaoJanela() && m_nota.numero.isEmpty()))
        throw Refusa(QStringLiteral("Nota não importada: a linha 3 não tem a série e o número da nota."),
                      Icon::Critical, {});
}

// The code a locked register takes: the highest plus one, 1 when none.
core::EscolheCodigo maisUm(const QString& sql, const QVariantList& valores = {})
{
    // The values are captured by copy because the function runs after maisUm has returned. MAX
    // over an empty table still gives one row, holding Null, which counts as 0 and so yields "1".
    return [sql, valores](core::Conexao& cx, bool leituraAtual) {
        const core::Registros r = cx.consulta(sql + (leituraAtual ? QStringLiteral(" FOR UPDATE") : QString()), valores);
        return QString::number((r.eof() ? 0 : r.campo(0).toLongLong()) + 1);
    };
}

// An invalid QVariant is the signal by which insere leaves a column out.
QVariant nuloSeVazio(const QString& v) { return v.isEmpty() ? QVariant() : QVariant(v); }

// An INSERT of the pairs with a value; a column left without one keeps its default.
void insere(core::Conexao& cx, const QString& tabela, const QList<std::pair<QString, QVariant>>& pares)
{
    QStringList colunas;
    QVariantList valores;
    // Only a QVariant without a type is skipped; an empty text still gets its column. Columns and
    // values grow together, so each placeholder keeps its value.
    for (const auto& [coluna, v] : pares)
        if (v.isValid()) {
            colunas << coluna;
            valores << v;
        }
    // The table and column names become part of the SQL text, so callers must pass only names
    // fixed in the code. The values go through placeholders, "?,?,?" for three columns.
    cx.executa(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(tabela, colunas.join(QStringLiteral(", ")),
                        QStringList(colunas.size(), QStringLiteral("?")).join(QStringLiteral(","))),
               valores);
}

// Writes all that was read, in one transaction with its only commit at the end; an exception on
// the way leaves before it. The emitter comes first, because its code goes into the coupon, item
// and note rows and into the search for the next number.
ResultadoImportacaoTexto Leitura::grava()
{
    const bool janela = importacaoJanela();
    ResultadoImportacaoTexto res;
    core::Transacao t(m_cx);
    const QString hoje = platform::hoje().toString(QStringLiteral("yyyy-MM-dd"));

    // the emitter, looked up again under the register's lock
    QString emitente = m_emp.codigo;
    // Empty only when the search made while reading found no company with this CNPJ.
    if (emitente.isEmpty()) {
        core::GravaComNovoCodigo(m_cx, QStringLiteral("EMPRESAS"), QStringLiteral("EMP_COD"), [&](const QString& novo) {
            const core::Registros r = m_cx.consulta(
                QStringLiteral("SELECT EMP_COD FROM EMPRESAS WHERE EMP_CNPJ = ? ORDER BY EMP_COD LIMIT 1 FOR UPDATE"),
                {m_emp.cnpj});
            // Another workstation may have registered the company since the file was read. Its
            // code is then used and the new one is left aside, which avoids a second company with
            // the same CNPJ.
            if (!r.eof()) {
                emitente = core::NuloParaVazio(r.campo(0));
                return;
            }
            m_cx.executa(QStringLiteral("INSERT INTO EMPRESAS (EMP_COD, EMP_RSOC, EMP_NOM, EMP_IE, EMP_CNPJ, EMP_END, "
                                        "EMP_BAI, EMP_CID, EMP_UF, EMP_CEP, EMP_TEL1, EMP_DTCAD, EMP_REGIME) "
                                        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                         {novo, m_emp.rsoc, m_emp.rsoc, m_emp.ie, m_emp.cnpj, m_emp.end, m_emp.bai, m_emp.cid,
                          m_emp.uf, m_emp.cep, m_emp.tel, hoje, QStringLiteral("1")});
            emitente = novo;
        }, maisUm(QStringLiteral("SELECT MAX(EMP_COD) FROM EMPRESAS")));
    }

    // Writes every row that depends on the note's number. The number is a parameter because two of
    // the three branches below learn it only inside GravaComNovoCodigo.
    auto resto = [&](const QString& numero) {
        // Replaces the provisional code used while reading; coupons and items must carry this one
        // to belong to the note.
        const QString codigo = codigoDaNotaImportanfetexto(m_nota.serie, numero);
        // coupons, with the coupon rows of code "000" they replace
        for (const Cupom& c : m_cupons)
            m_cx.executa(QStringLiteral("INSERT INTO CUPOM_NFE (NFE_CODIGO, NFE_EMI, CUP_MODELO, CUP_NUMECF, CUP_CODIGO) "
                                        "VALUES (?,?,?,?,?)"),
                         {codigo, emitente, c.modelo, c.numeroEcf, c.codigo});
        // The code "000" cannot match the rows just inserted, whose note code has at least 12
        // characters.
        for (const Cupom& c : m_cupons)
            m_cx.executa(QStringLiteral("DELETE FROM CUPOM_NFE WHERE NFE_EMI = ? AND CUP_CODIGO = ? AND NFE_CODIGO = '000'"),
                         {emitente, c.codigo});

        // the recipient
        QString destinatario;
        if (m_cli.lido) {
            const QString doc = core::semAspas(m_cli.documento);
            // A document longer than the pattern's places is compared as it stands. The search
            // tries the CNPJ form first and the CPF form only when that finds no client.
            const QString comoCnpj = doc.size() <= 14 ? core::FormataArroba(doc, PadraoCnpj) : doc;
            const QString comoCpf = doc.size() <= 11 ? core::FormataArroba(doc, PadraoCpf) : doc;
            auto procura = [&](bool trava) {
                const QString fim = trava ? QStringLiteral(" FOR UPDATE") : QString();
                core::Registros r = m_cx.consulta(
                    QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICNPJ = ? ORDER BY CLICOD LIMIT 1") + fim, {comoCnpj});
                if (r.eof())
                    r = m_cx.consulta(
                        QStringLiteral("SELECT CLICOD FROM CLIENTES WHERE CLICPF = ? ORDER BY CLICOD LIMIT 1") + fim, {comoCpf});
                return r.eof() ? QString() : core::NuloParaVazio(r.campo(0));
            };
            // The first search takes no lock, which is enough for a known client. Only when it
            // fails is the search repeated with a lock, inside the register of a new code, in case
            // the client was added meanwhile.
            destinatario = procura(false);
            if (destinatario.isEmpty())
                core::GravaComNovoCodigo(m_cx, QStringLiteral("CLIENTES"), QStringLiteral("CLICOD"), [&](const QString& novo) {
                    destinatario = procura(true);
                    if (!destinatario.isEmpty())
                        return;
                    // The absent one of CPF and CNPJ is left out of the INSERT. The name is stored
                    // twice, the second column depending on the variant.
                    insere(m_cx, QStringLiteral("CLIENTES"),
                           {{QStringLiteral("CLICOD"), novo},
                            {QStringLiteral("CLINOM"), m_cli.nome},
                            {janela ? QStringLiteral("CLIRAZ") : QStringLiteral("CLINOMFANTASIA"), m_cli.nome},
                            {QStringLiteral("CLIIE"), m_cli.ie},
                            {QStringLiteral("CLIEMAIL"), m_cli.email},
                            {QStringLiteral("CLICPF"), nuloSeVazio(m_cli.cpf)},
                            {QStringLiteral("CLICNPJ"), nuloSeVazio(m_cli.cnpj)},
                            {QStringLiteral("CLIEND"), m_cli.end},
                            {QStringLiteral("CLIBAI"), m_cli.bai},
                            {QStringLiteral("CLICID"), m_cli.cid},
                            {QStringLiteral("CLIUF"), m_cli.uf},
                            {QStringLiteral("CLICEP"), m_cli.cep},
                            {QStringLiteral("CLITEL"), m_cli.tel},
                            {QStringLiteral("CLIDTCAD"), hoje},
                            {QStringLiteral("CLISTATUS"), QStringLiteral("A")}});
                    destinatario = novo;
                }, maisUm(QStringLiteral("SELECT MAX(CLICOD) FROM CLIENTES")));
        }

        // products and items in file order
        for (const Operacao& op : m_ops) {
            // The file's order matters: a product comes before its tax code and its item, so its
            // row exists when they are written.
            switch (op.tipo) {
            case Operacao::Produto: {
                const bool existe = !m_cx.consulta(QStringLiteral("SELECT 1 FROM PRODUTOS WHERE PROD_CODIGO = ? FOR UPDATE"),
                                                   {op.produto}).eof();
                // A known product gets its name, NCM and unit refreshed by the transmission
                // variant, while its CFOP and price stay. The import window leaves a known product
                // untouched and only inserts new ones. A product repeated in the file counts as
                // known from its second record on, because the first was written in this same
                // transaction.
                if (existe && !janela)
                    m_cx.executa(QStringLiteral("UPDATE PRODUTOS SET PROD_NOME = ?, PROD_NCM = ?, PROD_UNIDADE = ? "
                                                "WHERE PROD_CODIGO = ?"),
                                 {op.nome, op.ncm, op.unidade, op.produto});
                else if (!existe && !janela)
                    m_cx.executa(QStringLiteral("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_NCM, PROD_CFOP, "
                                                "PROD_UNIDADE, PROD_PRECOVENDA) VALUES (?,?,?,?,?,?)"),
                                 {op.produto, op.nome, op.ncm, op.cfop, op.unidade, op.preco.value_or(0.0)});
                else if (!existe)
                    m_cx.executa(QStringLiteral("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_EAN, PROD_NOME, PROD_NCM, PROD_CFOP, "
                                                "PROD_UNIDADE, PROD_PRECOVENDA, PROD_REGIME, PROD_CST, PROD_UTIL_NOTA, "
                                                "PROD_FORNECEDORES) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                                 {op.produto, op.ean, op.nome, op.ncm, op.cfop, op.unidade,
                                  op.preco.value_or(0.0), QStringLiteral("Simples Nacional"),
                                  QStringLiteral("102 - Tributada sem permissão de crédito"), QStringLiteral("S"),
                                  QStringLiteral("1")});
                break;
            }
            case Operacao::Cst:
                m_cx.executa(QStringLiteral("UPDATE PRODUTOS SET prodcst = ? WHERE PROD_CODIGO = ?"), {op.cst, op.produto});
                break;
            case Operacao::Item:
                m_cx.executa(QStringLiteral("INSERT INTO ITEM_NFE (ITEMNFE_COD, ITEMNFE_PRODCOD, ITEMNFE_ITEM, ITEMNFE_EMI, "
                                            "ITEMNFE_NCM, ITEMNFE_CFOP, ITEMNFE_QTD, ITEMNFE_PRODVALUNI, ITEMNFE_TIPO) "
                                            "VALUES (?,?,?,?,?,?,?,?,?)"),
                             {codigo, op.produto, op.item, emitente, op.ncm, op.cfop, op.quantidade, op.valorUnitario,
                              QStringLiteral("IMPORT")});
                break;
            }
        }

        // Without a total in the file both total columns keep their defaults; with one, the same
        // amount goes to the note's total and to the products' total.
        const QVariant total = m_nota.total ? QVariant(*m_nota.total) : QVariant();
        // The header row is written last, after the rows that refer to it by code. Empty dates and
        // times, and the additional information in the import window, are left out.
        insere(m_cx, QStringLiteral("NOTA_FISCAL_ELETRONICA"),
               {{QStringLiteral("NFE_NATUOPER"), m_nota.natureza},
                {QStringLiteral("NFE_SERIE"), m_nota.serie},
                {QStringLiteral("NFE_NUMERO"), numero},
                {QStringLiteral("NFE_DTEMISS"), nuloSeVazio(m_nota.dtEmiss)},
                {QStringLiteral("NFE_DTSAIDAENTRADA"), nuloSeVazio(m_nota.dtSaida)},
                {QStringLiteral("NFE_HORASAIDAENTRADA"), nuloSeVazio(m_nota.horaSaida)},
                {QStringLiteral("NFE_TIPODOC"), m_nota.tipoDoc},
                {QStringLiteral("NFE_MUNICIPIO"), m_nota.municipio},
                {QStringLiteral("NFE_UF"), m_nota.uf},
                {QStringLiteral("NFE_EMITENTE"), emitente},
                {QStringLiteral("NFE_DESTTIPODOC"), m_nota.destTipo},
                {QStringLiteral("NFE_DESTTIPO"), m_nota.destTipo.isEmpty() ? QString() : QStringLiteral("C")},
                {QStringLiteral("NFE_DESTINATARIO"), destinatario},
                {QStringLiteral("NFE_FORMAPAG"), QStringLiteral("0-À Vista")},
                {QStringLiteral("NFE_FINALIDADEEMISS"), QStringLiteral("1-NF-e Normal")},
                {QStringLiteral("NFE_FORMAEMISS"), QStringLiteral("1 - Normal")},
                {QStringLiteral("NFE_MODFRETE"), QStringLiteral("9 - Sem Frete")},
                {QStringLiteral("NFE_SITUACAO"), QStringLiteral("FALTA SALVAR")},
                {QStringLiteral("NFE_TOTALNOTA"), total},
                {QStringLiteral("NFE_TOTALPRODUTOS"), total},
                {QStringLiteral("NFE_STATUS"), QStringLiteral("N")},
                {QStringLiteral("NFE_INFOADD"), janela ? QVariant() : QVariant(m_nota.infoAdd)}});
        res.numero = numero;
        res.codigoNota = codigo;
    };

    if (janela) {
        // The import window numbers within the emitter and series, so two series of one company
        // each follow their own sequence.
        core::GravaComNovoCodigo(m_cx, QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_NUMERO"), resto,
                                 maisUm(QStringLiteral("SELECT MAX(NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA "
                                                       "WHERE NFE_EMITENTE = ? AND NFE_SERIE = ?"),
                                        {emitente, m_nota.serie}));
    } else if (m_propria) {
        // Own numbering runs over the whole table, whatever the emitter or series, the same rule
        // as the provisional number taken while reading.
        core::GravaComNovoCodigo(m_cx, QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_NUMERO"), resto,
                                 maisUm(QStringLiteral("SELECT MAX(NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA")));
    } else {
        // the file's number: checked again now that the rows are about to be written
        if (!m_cx.consulta(QStringLiteral("SELECT 1 FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ? AND NFE_SERIE = ? "
                                          "AND NFE_NUMERO = ? LIMIT 1 FOR UPDATE"),
                           {emitente, m_nota.serie, m_nota.numero}).eof())
            throw Refusa(QStringLiteral("Nota ja importada, verifique"), Icon::Critical, QStringLiteral("Atenção"));
        // Reached only when the locked search above found no such note. That search also covers an
        // emitter unknown at reading time, for which notaExiste had to answer false.
        resto(m_nota.numero);
    }
    t.commit();
    // Marked only after the commit, so a result with this flag stands for rows that are really
    // stored.
    res.gravada = true;
    res.emitente = emitente;
    res.cnpjEmitente = m_emp.cnpj;
    res.serie = m_nota.serie;
    return res;
}

// Compares the last three letters in either case, without the dot. An empty path fails as well.
bool nomeTxt(const QString& caminho) { return caminho.endsWith(QLatin1String("TXT"), Qt::CaseInsensitive); }

// Checks the file, runs the reading and the writing, and turns each failure into a message. Every
// path that writes no note returns an empty result, so the caller has to look at `gravada`.
ResultadoImportacaoTexto importaImportanfetexto(QWidget* parent, core::Conexao& cx, const QString& caminho, Variante variante,
                                 bool propria, const AbaDaImportacao& aba)
{
    if (!nomeTxt(caminho)) {
        platform::aviso(parent, QStringLiteral("ESCOLHA O ARQUIVO CORRETO!!"), Icon::None);
        return {};
    }
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        platform::aviso(parent, QStringLiteral("Não foi possível abrir o arquivo %1.").arg(QDir::toNativeSeparators(caminho)),
                        Icon::Critical);
        return {};
    }
    if (arquivo.size() == 0) {
        platform::aviso(parent, QStringLiteral("ARQUIVO ESTÁ VAZIO"), Icon::None);
        return {};
    }
    Leitura leitura(parent, cx, variante, propria, aba);
    try {
        int numero = 0;
        // readLine keeps one byte of the area for its closing zero, so the two extra bytes leave
        // room for a line of MaximoLinha bytes and its line feed.
        QByteArray area(MaximoLinha + 2, Qt::Uninitialized);
        while (!arquivo.atEnd()) {
            const qint64 lidos = arquivo.readLine(area.data(), area.size());
            if (lidos < 0)
                throw Refusa(QStringLiteral("Não foi possível ler o arquivo %1.").arg(QDir::toNativeSeparators(caminho)));
            QByteArray bytes(area.constData(), lidos);
            ++numero;
            // A piece without a line feed is accepted only at the end of the file, where the last
            // line may lack it. Anywhere else it is a line cut by the size of the area.
            const bool inteira = bytes.endsWith('\n') || arquivo.atEnd();
            if (!inteira)
                throw Refusa(QStringLiteral("Nota não importada: a linha %1 é longa demais. Nada foi gravado.").arg(numero));
            if (bytes.contains('\0'))
                throw Refusa(QStringLiteral("Nota não importada: o arquivo não é um arquivo de texto. Nada foi gravado."));
            // Removes both endings, so files with CR LF and with LF alone read the same. A line
            // holding only its ending becomes empty, which linha takes as the order to stop.
            while (bytes.endsWith('\n') || bytes.endsWith('\r'))
                bytes.chop(1);
            // Every line is first decoded as Windows-1252; the name and address fields then go
            // through CorrigeAcentosUtf8 in linha and the address methods.
            leitura.linha(numero, core::deCp1252(bytes));
        }
        // Must come before grava, which does not repeat these checks.
        leitura.termina();
        ResultadoImportacaoTexto res = leitura.grava();
        platform::aviso(parent, QStringLiteral("Processo Concluído !"), Icon::Information);
        if (!res.cnpjEmitente.isEmpty() && aba.atualizaListas)
            aba.atualizaListas();
        return res;
    } catch (const Refusa& r) {
        // An empty message stands for a stop the user chose or an empty line, and stays silent.
        if (!r.mensagem.isEmpty())
            platform::aviso(parent, r.mensagem, r.icone, r.titulo);
    } catch (const core::Erro& e) {
        platform::aviso(parent, QStringLiteral("Nota não importada: %1").arg(e.texto()), Icon::Critical);
    }
    return {};
}

// The mere presence of the marker file in the program folder turns own numbering on; its content
// is not read.
bool marcadorPresente()
{
    return QFileInfo::exists(QDir(platform::pastaPrograma()).filePath(QString::fromLatin1(MarcadorNumeracaoPropria)));
}

} // namespace

ResultadoImportacaoTexto ImportaNotaTexto(QWidget* parent, core::Conexao& cx, const AbaDaImportacao& aba)
{
    const bool propria = marcadorPresente();
    platform::FileRequest pedido;
    pedido.mode = platform::FileRequest::Mode::Open;
    pedido.directory = platform::caminho(QString::fromLatin1(PastaNotasTexto));
    pedido.filter = QStringLiteral("txt (*.txt)");
    const std::optional<QString> escolhido = platform::interaction().chooseFile(parent, pedido);
    // A cancelled choice arrives as an empty path, which fails the name check, so the user sees
    // the notice about choosing the correct file.
    return importaImportanfetexto(parent, cx, escolhido.value_or(QString()), Variante::Transmissao, propria, aba);
}

ResultadoImportacaoTexto ImportaNotaTextoDoArquivo(QWidget* parent, core::Conexao& cx, const QString& caminho,
                                                  const AbaDaImportacao& aba)
{
    return importaImportanfetexto(parent, cx, caminho, Variante::Transmissao, marcadorPresente(), aba);
}

ResultadoImportacaoTexto ImportaNotaTextoJanelaImportacao(QWidget* parent, core::Conexao& cx, const QString& caminho)
{
    // In this variant the `true` has one effect: it skips the database search for a repeated item
    // in produto. The other tests of own numbering also depend on the variant. The callbacks stay
    // unset, so no list is refreshed.
    return importaImportanfetexto(parent, cx, caminho, Variante::JanelaImportacao, true, {});
}

void ImportaNotaTextoDaJanelaImportacao(QWidget* parent, const QString& caminho)
{
    // Runs on the program's general connection and drops the result, because the outcome has
    // already been shown to the user in a message.
    ImportaNotaTextoJanelaImportacao(parent, core::CONEXAO_GERAL(), caminho);
}

} // namespace nfe::transmission

/*
 * Builds a fixed-width remittance file from slips still marked 'N' and records that they were
 * sent. GeraRemessaComAvisos runs GeraRemessa inside the write wrapper and turns its outcome into
 * a message; the two small entry points at the end differ only in the RemessaBoletos they pass.
 * GeraRemessa draws a number, reads slips and configuration, writes the bytes from ArquivoRemessa
 * to a temporary file, marks the slips, then places the file and commits, in that order. The
 * helpers at the top keep every field at its width, because a single short or long field would
 * shift all the columns after it.
 */
#include "remessa.h"

#include "arquivoboleto.h"

#include "core/arquivos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/globais.h"
#include "core/gravacao.h"
#include "core/registros.h"
#include "platform/caminhos.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QStringList>

#include <algorithm>

namespace finance::slips {
namespace {

// A field of the layout: text left-aligned and blank-filled, cut on the right.
QString textoRemessa(const QString& texto, int largura)
{
    return texto.left(largura).leftJustified(largura, u' ');
}

// A field of the layout: number right-aligned and zero-filled (its last
// digits when longer).
QString numeroRemessa(const QString& texto, int largura)
{
    const QString t = texto.trimmed();
    // "123" at width 5 gives "00123" and "1234567" gives "34567". An empty text becomes all zeros,
    // so a missing value still fills its columns.
    return t.size() >= largura ? t.right(largura) : t.rightJustified(largura, u'0');
}

// An invalid date must still take six characters: toString would return an empty text and shorten
// the record. 5 March 2025 gives "050325".
QString dataRemessa(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000");
}

// Every character the code page lacks (a code point outside it counts once),
// and every control character, becomes one blank: a record keeps its width
// and a CR or LF in a name never splits it.
QString cabeNaRemessa(const QString& texto)
{
    // Printable ASCII, the usual case, stays as it is.
    if (std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }))
        return texto;
    QString out;
    out.reserve(texto.size());
    for (char32_t u : texto.toUcs4()) {
        const QChar c = u <= 0xFFFF ? QChar(char16_t(u)) : QChar(u' ');
        // The range 0x80 to 0x9F holds control codes in Unicode. The printable characters
        // Windows-1252 keeps at those byte values have other code points, such as U+20AC for the
        // euro sign, so they don't fall under this test.
        if (u > 0xFFFF || c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)
            || !core::cabeEmCp1252(c))
            out += u' ';
        else
            out += c;
    }
    return out;
}

QString semCaracteresRemessa(QString texto, const QString& caracteres)
{
    for (QChar c : caracteres)
        texto.remove(c);
    return texto;
}

// The amount in cents without a separator: 150.5 is written with two decimals as "150.50" and
// becomes "15050". The minus sign goes too, so that only digits reach the zero-filled field.
QString centavosRemessa(const core::Decimal& valor)
{
    return semCaracteresRemessa(valor.arredonda(2).paraSql(2), QStringLiteral(".-"));
}

// The widths add up to 400: 394 characters up to the long blank run, then the six-digit sequence
// number. The header is the first record, so its sequence is the constant 000001. Whoever changes
// one width must take the difference from a neighbouring filler.
QString registroCabecalho(const CabecalhoRemessa& c, qlonglong numero, const QDate& hoje)
{
    QString r;
    r += u"01REMESSA01";
    r += textoRemessa(QStringLiteral("COBRANCA"), 15);
    r += textoRemessa(cabeNaRemessa(c.codigoEmpresaBanco), 20);
    r += textoRemessa(cabeNaRemessa(c.razaoSocial), 30);
    r += u"237";
    r += textoRemessa(QStringLiteral("BRADESCO"), 15);
    r += dataRemessa(hoje);
    r += QString(8, u' ');
    r += u"MX";
    r += numeroRemessa(QString::number(numero), 7);
    r += QString(277, u' ');
    r += u"000001";
    return r;
}

// Fields are appended strictly by position and total 400 characters, the last six being the
// sequence number. Values from the database pass through cabeNaRemessa before they are cut or
// padded, so widths are counted on characters that take one byte each in the file.
QString registroDetalhe(const CabecalhoRemessa& c, const BoletoRemessa& b, int sequencia)
{
    // Without the hyphen, "12345678901-P" becomes "12345678901P". The record carries it twice: the
    // last 12 characters here whole, and further on the last 10, "345678901P".
    const QString nosso = semCaracteresRemessa(cabeNaRemessa(b.nossonum), QStringLiteral("-"));
    const QString documento = semCaracteresRemessa(cabeNaRemessa(b.cpfCnpj), QStringLiteral("/.-")).trimmed();
    core::FiltraSomenteLetras(cabeNaRemessa(b.sacado));
    // FiltraSomenteLetras leaves its result in this shared global, so it has to be read before
    // another call can overwrite it. TEXTO_AUXILIAR below works the same way with
    // LimpaCaracteresBoleto.
    const QString nome = core::TEXTO_FILTRADO().trimmed();
    const QString cidade = cabeNaRemessa(b.cidade);
    // The postal code is taken from the end of the city text: "12.345-678" is exactly 10
    // characters. Cleaned to "12345678", it is split below into "12345" and "678".
    core::LimpaCaracteresBoleto(cidade.right(10));
    const QString cep = core::TEXTO_AUXILIAR().toString().trimmed();
    const QString juros = semCaracteresRemessa(b.juros.trimmed(), QStringLiteral("."));

    QString r;
    r += u"10000000000000000000";
    r += u'0';
    r += numeroRemessa(cabeNaRemessa(c.carteira), 3);
    r += numeroRemessa(cabeNaRemessa(c.agencia), 5);
    r += numeroRemessa(cabeNaRemessa(c.conta), 7);
    r += textoRemessa(cabeNaRemessa(c.digitoConta), 1);
    r += textoRemessa(QStringLiteral("USODAEMPRESA"), 25);
    r += u"000";
    r += u'2';
    r += u"0200";
    r += textoRemessa(nosso.right(12), 12);
    r += u"0000000000";
    r += u'2';
    r += u'N';
    r += QString(10, u' ');
    r += u' ';
    r += u'0';
    r += u"  ";
    r += u"01";
    r += textoRemessa(nosso.right(10), 10);
    r += dataRemessa(b.vencimento);
    r += numeroRemessa(centavosRemessa(b.valor), 13);
    r += u"000";
    r += u"00000";
    r += u"01";
    r += u'N';
    r += dataRemessa(b.processamento);
    r += u"00";
    r += u"00";
    // Interest is already text, so only its point is removed: "0.10" becomes "010" and then
    // "0000000000010", ten cents. An empty value gives 13 zeros.
    r += juros.isEmpty() ? QString(13, u'0') : numeroRemessa(cabeNaRemessa(juros), 13);
    r += u"000000";
    r += QString(13, u'0');
    r += QString(13, u'0');
    r += QString(13, u'0');
    // The length after removing punctuation tells the two documents apart: 14 digits are a CNPJ,
    // anything else is written as a CPF. An 11-digit CPF is then zero-filled to 14.
    r += documento.size() == 14 ? u"02" : u"01";
    r += numeroRemessa(documento, 14);
    r += textoRemessa(nome, 40);
    // Address and city share one 40-character field, so a long address pushes the city out.
    r += textoRemessa(cabeNaRemessa(b.endereco) + cidade, 40);
    r += QString(12, u' ');
    r += textoRemessa(cep.left(5), 5);
    r += textoRemessa(cep.right(3), 3);
    r += QString(60, u' ');
    r += numeroRemessa(QString::number(sequencia), 6);
    return r;
}

QString registroRodape(int sequencia)
{
    return u'9' + QString(393, u' ') + numeroRemessa(QString::number(sequencia), 6);
}

struct ConfiguracaoDaRemessa {
    bool achou = false;
    CabecalhoRemessa cabecalho;
};

ConfiguracaoDaRemessa configuracaoRemessa(core::Conexao& cx, const QString& codigoEmpresa)
{
    ConfiguracaoDaRemessa c;
    // A firm can have several configurations: one for BRADESCO comes first, then the lowest id.
    // IFNULL keeps rows whose status is NULL, which a plain comparison with 'E' would drop.
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT boleto_codempresa, boleto_carteira, boleto_agencia, boleto_conta, boleto_dig "
                       "FROM CONFIGURA_BOLETO WHERE boleto_empresa = ? AND IFNULL(boleto_conf_status, '') <> 'E' "
                       "ORDER BY CASE WHEN boleto_banco = 'BRADESCO' THEN 0 ELSE 1 END, id LIMIT 1"),
        {codigoEmpresa.trimmed()});
    if (r.vazio())
        return c;
    c.achou = true;
    c.cabecalho.codigoEmpresaBanco = r.texto(0);
    c.cabecalho.carteira = r.texto(1);
    c.cabecalho.agencia = r.texto(2);
    c.cabecalho.conta = r.texto(3);
    c.cabecalho.digitoConta = r.texto(4);
    // A firm code that is not a whole number, or has no row in EMPRESAS, only leaves the legal
    // name blank. The run goes on, since achou depends on the slip configuration alone.
    if (const auto emp = core::InteiroDigitado(codigoEmpresa)) {
        const core::Registros e = cx.consulta(QStringLiteral("SELECT EMP_RSOC FROM EMPRESAS WHERE EMP_COD = ?"), {*emp});
        if (!e.vazio())
            c.cabecalho.razaoSocial = e.texto(0);
    }
    return c;
}

// The slips to write, read with a locking read (held to the commit).
QList<BoletoRemessa> boletosDaRemessa(core::Conexao& cx, const RemessaBoletos& rb)
{
    QString sql = QStringLiteral("SELECT b.id, b.nossonum, b.data_vencimento, b.valor, b.data_procesamento, b.juros, "
                                 "b.cpf_cnpj, b.sacado, b.endereco, b.cidade FROM %1 b ")
                      .arg(rb.tabela);
    // The values must be added in the order of the question marks in the text: the firm in the
    // JOIN comes before confirmado in the WHERE.
    QVariantList valores;
    if (rb.soDaEmpresa)
        sql += QStringLiteral("JOIN CONTAS_RECEBER c ON c.COR_ID = b.id_pedido AND TRIM(c.COR_EMI) = ? ");
    if (rb.soDaEmpresa)
        valores << rb.codigoEmpresa.trimmed();
    sql += QStringLiteral("WHERE b.remessa = 'N' ");
    if (!rb.confirmado.isEmpty()) {
        sql += QStringLiteral("AND b.confirmado = ? ");
        valores << rb.confirmado;
    }
    sql += QStringLiteral("ORDER BY b.id FOR UPDATE");
    QList<BoletoRemessa> lista;
    for (core::Registros r = cx.consulta(sql, valores); !r.eof(); r.proximo()) {
        BoletoRemessa b;
        b.id = r.campo(0).toLongLong();
        b.nossonum = r.texto(1);
        b.vencimento = r.campo(2).toDate();
        // An amount that cannot be read as a number falls back to a default Decimal instead of
        // stopping the run.
        b.valor = core::NumeroDoValor(r.campo(3)).value_or(core::Decimal());
        b.processamento = r.campo(4).toDate();
        b.juros = r.texto(5);
        b.cpfCnpj = r.texto(6);
        b.sacado = r.texto(7);
        b.endereco = r.texto(8);
        b.cidade = r.texto(9);
        lista << b;
    }
    return lista;
}

// For 3 it gives "?,?,?". It needs at least one id, as an empty IN list is not valid SQL;
// GeraRemessa returns before this when there are no slips.
QString marcadoresRemessa(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(u','); }

} // namespace

QStringList RegistrosRemessa(const CabecalhoRemessa& cabecalho, qlonglong numeroRemessa, const QDate& hoje,
                             const QList<BoletoRemessa>& boletos)
{
    QStringList registros {registroCabecalho(cabecalho, numeroRemessa, hoje)};
    // The header has number 1, so the increment comes before each detail. Two slips get 2 and 3,
    // and the trailer gets 4.
    int sequencia = 1;
    for (const BoletoRemessa& b : boletos)
        registros << registroDetalhe(cabecalho, b, ++sequencia);
    registros << registroRodape(sequencia + 1);
    return registros;
}

QByteArray ArquivoRemessa(const CabecalhoRemessa& cabecalho, qlonglong numeroRemessa, const QDate& hoje,
                          const QList<BoletoRemessa>& boletos)
{
    QByteArray bytes;
    // Each record takes 402 bytes with its line end, so a file with two slips has four records and
    // 1608 bytes.
    for (const QString& r : RegistrosRemessa(cabecalho, numeroRemessa, hoje, boletos)) {
        bytes += core::paraCp1252(r);
        bytes += "\r\n";
    }
    return bytes;
}

QString NomeArquivoRemessa(qlonglong numeroRemessa, const QDate& hoje)
{
    // Number 107 on 5 March gives "CB050307.REM". Number 207 on the same day would give the same
    // name, and GeraRemessa then ends with ArquivoExiste.
    return QStringLiteral("CB") + hoje.toString(QStringLiteral("ddMM"))
         + QStringLiteral("%1").arg(numeroRemessa % 100, 2, 10, QLatin1Char('0')) + QStringLiteral(".REM");
}

RemessaBoletos RemessaBoleto(const QString& codigoEmpresa)
{
    RemessaBoletos r;
    r.codigoEmpresa = codigoEmpresa.trimmed();
    r.tabela = QStringLiteral("BOLETO");
    r.soDaEmpresa = true;
    r.pasta = QStringLiteral("C:\\REM_AUT\\");
    r.contador = QStringLiteral("REMESSA");
    r.semBoletos = QStringLiteral("Não Tem Mais Boletos Para Remessa.");
    r.mensagemFinal = QStringLiteral("Arquivo Gerado com sucesso no Dir C:\\REM_AUT\\");
    return r;
}

RemessaBoletos RemessaBoleto2()
{
    // soDaEmpresa stays false, so firm 1 only supplies the header data and the slips are not
    // filtered by issuing firm.
    RemessaBoletos r;
    r.codigoEmpresa = QStringLiteral("1");
    r.tabela = QStringLiteral("BOLETO2");
    r.confirmado = QStringLiteral("C");
    r.exigeNossoNumero = true;
    r.pasta = QStringLiteral("C:\\REM_MES\\");
    r.contador = QStringLiteral("REMESSA2");
    r.semBoletos = QStringLiteral("Não Tem Mais Boletos Para Remessa!");
    r.mensagemFinal = QStringLiteral("Arquivo Gerado com sucesso no Dir C:\\REM_MES\\");
    return r;
}

ResultadoRemessa GeraRemessa(core::Conexao& cx, const RemessaBoletos& rb)
{
    ResultadoRemessa res;
    core::Transacao t(cx);
    // The counter's lock first: a second run waits here for the first's
    // commit, then reads the slips the first left.
    std::unique_ptr<ArquivoBoleto> arquivo;
    core::GravaComNovoCodigo(cx, rb.contador, QStringLiteral("ID_REMESS"), [&](const QString& codigo) {
        // Each call starts from a clean state, so nothing from an earlier call, neither a
        // temporary file nor slip ids, survives if the callback runs again.
        arquivo.reset();
        res = ResultadoRemessa {};
        const QList<BoletoRemessa> boletos = boletosDaRemessa(cx, rb);
        if (boletos.isEmpty()) {
            res.desfecho = DesfechoRemessa::SemBoletos;
            return;
        }
        // This counts the whole table, not just the slips selected: one waiting slip without a
        // number stops the run even if its confirmado would have kept it out of the file.
        if (rb.exigeNossoNumero
            && cx.consulta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE remessa = 'N' AND IFNULL(nossonum, '') = ''")
                               .arg(rb.tabela))
                       .campo(0)
                       .toLongLong()
                   > 0) {
            res.desfecho = DesfechoRemessa::SemNossoNumero;
            return;
        }
        const ConfiguracaoDaRemessa conf = configuracaoRemessa(cx, rb.codigoEmpresa);
        if (!conf.achou) {
            res.desfecho = DesfechoRemessa::SemConfiguracao;
            return;
        }
        const QString pasta = core::PastaExiste(rb.pasta);
        if (pasta.isEmpty()) {
            res.desfecho = DesfechoRemessa::SemPasta;
            return;
        }
        // The code as the column gives it ("7" or "7.000"): a whole number.
        res.numero = qRound64(QString(codigo).replace(u',', u'.').toDouble());
        const QDate hoje = platform::hoje();
        res.arquivo = NomeArquivoRemessa(res.numero, hoje);
        arquivo = std::make_unique<ArquivoBoleto>(platform::caminho(pasta));
        arquivo->grava(ArquivoRemessa(conf.cabecalho, res.numero, hoje, boletos));
        for (const BoletoRemessa& b : boletos)
            res.ids << b.id;
        QVariantList ids;
        for (qlonglong id : res.ids)
            ids << id;
        // Exactly the ids written to the file are marked, rather than repeating the selection, so
        // file and marks cannot differ.
        cx.executa(QStringLiteral("UPDATE %1 SET remessa = 'S' WHERE id IN (%2)")
                       .arg(rb.tabela, marcadoresRemessa(ids.size())),
                   ids);
        cx.executa(QStringLiteral("INSERT INTO %1 (ID_REMESS) VALUES (?)").arg(rb.contador), {res.numero});
        res.desfecho = DesfechoRemessa::Gerada;
    });
    if (res.desfecho != DesfechoRemessa::Gerada)
        return res;   // rolled back: nothing marked or counted
    // The name is taken before the commit. If it already exists, returning here drops the
    // uncommitted transaction, and the slips stay 'N' for the next run.
    if (!arquivo->colocaSemSubstituir(res.arquivo)) {
        res.desfecho = DesfechoRemessa::ArquivoExiste;
        return res;
    }
    try {
        t.commit();
    } catch (...) {
        // The file already has its final name, but its slips were not marked. Left in the folder,
        // it would list slips that the next run writes again.
        arquivo->desfazColocacao();
        throw;
    }
    return res;
}

bool GeraRemessaComAvisos(const RemessaBoletos& rb, QWidget* parent, DesfechoRemessa* desfecho)
{
    ResultadoRemessa res;
    bool gravou = false;
    try {
        gravou = core::ExecutaGravacao(parent, [&] { res = GeraRemessa(core::CONEXAO_GERAL(), rb); });
    } catch (const core::ErroArquivo& e) {
        platform::aviso(parent, e.texto(), platform::Icon::Critical, QObject::tr("Atenção"));
        return false;
    }
    // A false result means the write did not complete, so res holds no outcome to report and
    // desfecho keeps the caller's value. Outcomes such as SemBoletos are normal returns and reach
    // the switch.
    if (!gravou)
        return false;
    if (desfecho)
        *desfecho = res.desfecho;
    switch (res.desfecho) {
    case DesfechoRemessa::Gerada:
        platform::aviso(parent, rb.mensagemFinal, platform::Icon::Information, QStringLiteral("Sistema informa."));
        return true;
    case DesfechoRemessa::SemBoletos:
        platform::aviso(parent, rb.semBoletos, platform::Icon::None);
        break;
    case DesfechoRemessa::SemNossoNumero:
        platform::aviso(parent, QStringLiteral("Boleto não Gerou o Nosso Numero, Aguarde..."), platform::Icon::None);
        break;
    case DesfechoRemessa::SemConfiguracao:
        platform::aviso(parent,
                        QStringLiteral("Não há configuração de boleto para a empresa %1, verifique as configurações "
                                       "do boleto ! Nenhum arquivo foi gerado.")
                            .arg(rb.codigoEmpresa),
                        platform::Icon::Information);
        break;
    case DesfechoRemessa::SemPasta:
        platform::aviso(parent,
                        QStringLiteral("A pasta %1 não existe, crie a pasta e gere a remessa novamente ! Nenhum "
                                       "arquivo foi gerado.")
                            .arg(rb.pasta),
                        platform::Icon::Information);
        break;
    case DesfechoRemessa::ArquivoExiste:
        platform::aviso(parent,
                        QStringLiteral("Já existe o arquivo %1%2, a remessa não foi gerada ! Nenhum boleto foi "
                                       "marcado.")
                            .arg(rb.pasta, res.arquivo),
                        platform::Icon::Information);
        break;
    }
    return false;
}

bool GeraRemessaBoleto(const QString& codigoEmpresa, QWidget* parent)
{
    return GeraRemessaComAvisos(RemessaBoleto(codigoEmpresa), parent);
}

bool GeraRemessaBoleto2(QWidget* parent) { return GeraRemessaComAvisos(RemessaBoleto2(), parent); }

} // namespace finance::slips

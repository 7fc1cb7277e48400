/*
 * Reads text files from the bank and applies them to the accounts. LeArquivoBanco turns a file
 * into lines, and the importers cut fields from them by fixed position through CampoDaLinha.
 * ImportaBoletosPagos settles receivables and marks their slips as paid; ImportaExtrato ticks off
 * matching rows of CONTAS_TMP or inserts new ones; SomaTarifasDoExtrato adds up charges without
 * touching the database. Both importers work in a single transaction committed after their loop,
 * and the two statement functions share the tests for a movement line and for the end of the
 * statement.
 */
#include "arquivosbanco.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "core/insertupdate.h"
#include "core/registros.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace finance::slips {
namespace {

// Accepts ASCII digits alone, unlike QChar::isDigit. An empty text fails, and so does a field from
// a short line, because CampoDaLinha pads it with blanks.
bool soDigitosBanco(const QString& t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The pattern fixes the shape and the calendar check follows: "31/02/2024" has the right shape but
// is no date.
std::optional<QDate> dataDoExtrato(const QString& t)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The first ten characters after the first "-" of the text (the whole text
// when it holds none), trimmed, as a screen number ("1.234,56"); also the SQL
// form ("1234.56").
std::optional<core::Decimal> valorAposTraco(const QString& texto)
{
    // The dash is cut off with whatever precedes it, so "-12,50" gives 12.50 without a sign.
    const qsizetype traco = texto.indexOf(u'-');
    const QString depois = traco < 0 ? texto : texto.mid(traco + 1);
    const QString v = depois.left(10).trimmed();
    if (v.isEmpty())
        return std::nullopt;
    return core::LeNumeroTelaOuSql(v);
}

} // namespace

// Failures are reported in the erro field, with no lines, instead of being thrown, so the caller
// looks at erro first.
ArquivoBanco LeArquivoBanco(const QString& caminho)
{
    ArquivoBanco a;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        a.erro = QStringLiteral("Não foi possível ler o arquivo %1 (%2).").arg(caminho, f.errorString());
        return a;
    }
    const QByteArray dados = f.readAll();
    // A zero byte marks binary content, and UTF-16 text with Latin letters as well, neither of
    // which could be cut by position.
    if (dados.contains('\0')) {
        a.erro = QStringLiteral("O arquivo %1 não é um arquivo de texto; nada foi importado.").arg(caminho);
        return a;
    }
    // The UTF-8 mark is dropped before decoding; left in, it would shift the positions of the
    // first line by one. Without the mark the bytes are read as Windows-1252.
    const QString texto = dados.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(dados.mid(3)) : core::deCp1252(dados);
    a.linhas = core::linhasDoTexto(texto);
    return a;
}

// Positions count from 1, as in file layouts. The result has the full width even past the end of
// the line: position 2, size 4 of "ABC" gives "BC" and two blanks, so comparisons with fixed words
// need no length check.
QString CampoDaLinha(const QString& linha, int posicao, int tamanho)
{
    return linha.mid(posicao - 1, tamanho).leftJustified(tamanho, u' ');
}

// A malformed line sets erro and leaves the body without t.commit(), which is what the message
// that no account was settled rests on. The counts then cover the lines before the bad one, so
// erro has to be checked before they are used.
ResultadoBoletosPagos ImportaBoletosPagos(core::Conexao& cx, const QStringList& linhas, const QString& nomeArquivo,
                                          const QDateTime& agora)
{
    ResultadoBoletosPagos res;
    const QString log = nomeArquivo.left(26);
    // The file gives a two-digit year; the first two digits of the current year complete it.
    const QString seculo = QString::number(agora.date().year()).left(2);
    const QString carimbo = agora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString hoje = agora.date().toString(QStringLiteral("yyyy-MM-dd"));
    core::EmTransacao(cx, [&](core::Transacao& t) {
        // Starts the result afresh, so a body run again would not add to the counts of an earlier
        // run.
        res = {};
        for (int i = 0; i < linhas.size(); ++i) {
            const QString& l = linhas[i];
            if (!l.startsWith(QStringLiteral("102")))
                continue;
            const QString controle = CampoDaLinha(l, 38, 12);
            const QString credito = CampoDaLinha(l, 296, 6);
            // Tested before the number and amount are checked, so such a line is passed over and
            // cannot stop the import with an error.
            if (controle == u"USODAEMPRESA" && credito.trimmed().isEmpty())
                continue;
            const QString numero = CampoDaLinha(l, 71, 11);
            const QString inteiros = CampoDaLinha(l, 254, 11);
            const QString centavos = CampoDaLinha(l, 265, 2);
            if (!soDigitosBanco(numero)) {
                res.erro = QStringLiteral("Linha %1 do arquivo: o número do boleto \"%2\" não é um número. Nenhuma "
                                          "conta foi baixada.")
                               .arg(i + 1)
                               .arg(numero);
                return;
            }
            if (!soDigitosBanco(inteiros) || !soDigitosBanco(centavos)) {
                res.erro = QStringLiteral("Linha %1 do arquivo: o valor pago \"%2,%3\" não é um número. Nenhuma "
                                          "conta foi baixada.")
                               .arg(i + 1)
                               .arg(inteiros, centavos);
                return;
            }
            const qlonglong n = numero.toLongLong();
            // Joins whole part and cents as an integer, without floating point: "00000001234" and
            // "56" give 123456 with two decimals, 1234.56.
            const core::Decimal pago = core::Decimal::deMantissa(inteiros.toLongLong() * 100 + centavos.toLongLong(), 2);
            // The receivables of the slip: a document of digits only, equal to the
            // number, read from the index of the document's number.
            const QString doSlip = QStringLiteral("COR_DOCUMENTO_NUM = ?");
            if (cx.consulta(QStringLiteral("SELECT COR_ID FROM CONTAS_RECEBER WHERE ") + doSlip + " LIMIT 1", {n})
                    .vazio()) {
                ++res.naoEncontrados;
                res.log << QString::number(res.naoEncontrados) + QStringLiteral("           =>") + QString::number(n)
                               + QStringLiteral("=>") + controle + QStringLiteral("=>") + credito;
                continue;
            }
            // Comes after the lookup, so a slip that is not found is logged even with a zero
            // amount, while a known slip with zero is passed over uncounted.
            if (pago.ehZero())
                continue;
            // Checked this late because the lines passed over above may carry no credit date.
            // "150324" read in 2024 becomes "15032024", 15 March 2024.
            const QDate dataCredito = QDate::fromString(credito.left(4) + seculo + credito.mid(4, 2),
                                                        QStringLiteral("ddMMyyyy"));
            if (!soDigitosBanco(credito) || !dataCredito.isValid()) {
                res.erro = QStringLiteral("Linha %1 do arquivo: a data do crédito \"%2\" não é uma data. Nenhuma "
                                          "conta foi baixada.")
                               .arg(i + 1)
                               .arg(credito);
                return;
            }
            // The field list is shared state that ExecutaUpdate and ExecutaInsert read; without
            // clearing it, fields of an earlier statement would join this one.
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("COR_PAG"), dataCredito.toString(QStringLiteral("yyyy-MM-dd")));
            core::AdicionaCampoValor(QStringLiteral("COR_DATDOC"), carimbo);
            core::AdicionaCampoValor(QStringLiteral("COR_STATUS"), QStringLiteral("S"));
            core::AdicionaCampoValor(QStringLiteral("COR_IMPORT"), QStringLiteral("S"));
            core::AdicionaCampoValor(QStringLiteral("COR_VARPAC"), pago.paraSql(2));
            core::AdicionaCampoValor(QStringLiteral("COR_ACRESC"), QStringLiteral("0.00"));
            core::AdicionaCampoValor(QStringLiteral("COR_FORMA_PAG"), QString());
            core::AdicionaCampoValor(QStringLiteral("COR_LOG"), log);
            core::AdicionaCampoValor(QStringLiteral("COR_VALLIQ"), pago.paraSql(2));
            core::AdicionaCampoValor(QStringLiteral("COR_DESCONTO"), QStringLiteral("0.00"));
            core::AdicionaCampoValor(QStringLiteral("COR_TARIFA"), QStringLiteral("0.00"));
            // The status condition leaves receivables that are already settled as they are, with
            // their first payment date and amounts.
            core::ExecutaUpdate(QStringLiteral("CONTAS_RECEBER"), doSlip + QStringLiteral(" AND COR_STATUS = 'N'"), {n});
            // The slip is paid in whichever table holds it.
            for (const char* tabela : {"BOLETO", "BOLETO2"})
                cx.executa(QStringLiteral("UPDATE %1 SET pago = 'S', data_pagto = ? WHERE ID_PEDIDO = ?")
                               .arg(QLatin1String(tabela)),
                           {hoje, n});
            ++res.baixados;
        }
        t.commit();
    });
    return res;
}

// A movement has a date in its first ten characters and a description from position 12; balance
// and "LIQUIDACAO" lines have that shape too and are left out by their opening word.
bool LinhaDeMovimento(const QString& linha)
{
    if (!dataDoExtrato(linha.left(10)))
        return false;
    return CampoDaLinha(linha, 12, 5) != u"SALDO" && CampoDaLinha(linha, 12, 10) != u"LIQUIDACAO";
}

// The importer and the charges sum both stop here, so nothing after the totals line is read.
bool FimDoExtrato(const QString& linha) { return linha.startsWith(QStringLiteral("Total")); }

ResultadoExtrato ImportaExtrato(core::Conexao& cx, const QStringList& linhas, const QString& terminal)
{
    ResultadoExtrato res;
    core::EmTransacao(cx, [&](core::Transacao& t) {
        res = {};
        for (const QString& l : linhas) {
            if (FimDoExtrato(l))
                break;
            if (!LinhaDeMovimento(l))
                continue;
            // Starting at position 49 keeps a dash in the description from being taken for the one
            // before the amount. When there is no dash from there on, the first ten characters of
            // this part are read as the amount.
            const auto valor = valorAposTraco(CampoDaLinha(l, 49, 100));
            if (!valor) {
                ++res.semValor;
                continue;
            }
            // One amount in two forms: "1234.56" is compared and stored as a value, "1234,56" is
            // the mark left in CNT_DOCT of a matched row.
            const QString comPonto = valor->arredonda(2).paraSql(2);
            QString comVirgula = comPonto;
            comVirgula.replace(u'.', u',');
            // Takes the highest id among the rows with the earliest payment date. Rows already
            // bearing this mark are left out, so a second line of the same amount cannot tick the
            // same row again; the Null test is needed because Null <> ? is not true in SQL.
            const core::Registros achado = cx.consulta(
                QStringLiteral("SELECT MAX(CNT_ID) AS IDMAIOR, CNT_PAG FROM CONTAS_TMP WHERE CNT_TERMINAL = ? AND "
                               "CNT_VARPAC = ? AND (CNT_DOCT IS NULL OR CNT_DOCT <> ?) GROUP BY CNT_PAG ORDER BY CNT_PAG"),
                {terminal, comPonto, comVirgula});
            if (!achado.vazio()) {
                cx.executa(QStringLiteral("UPDATE CONTAS_TMP SET CNT_DOCT = ? WHERE CNT_ID = ?"),
                           {comVirgula, achado.campo(0)});
                ++res.conferidos;
                continue;
            }
            // Stands after the lookup: a zero amount can still tick off a row but does not create
            // one.
            if (valor->ehZero())
                continue;
            const QString data = l.left(10);
            // The optional can be dereferenced because LinhaDeMovimento has already accepted the
            // same ten characters as a date.
            const QString dataSql = dataDoExtrato(data)->toString(QStringLiteral("yyyy-MM-dd"));
            // The note joins the first 35 characters, less the date that CNT_PAG already holds,
            // with the 15 characters from position 73.
            QString obs = CampoDaLinha(l, 1, 35);
            obs.remove(data);
            obs += CampoDaLinha(l, 73, 15);
            core::LimpaCamposValores();
            core::AdicionaCampoValor(QStringLiteral("CNT_CREDOR"), QStringLiteral("13"));
            core::AdicionaCampoValor(QStringLiteral("CNT_PAG"), dataSql);
            core::AdicionaCampoValor(QStringLiteral("CNT_VENC"), dataSql);
            core::AdicionaCampoValor(QStringLiteral("CNT_VARPAC"), comPonto);
            core::AdicionaCampoValor(QStringLiteral("CNT_STATUS"), QStringLiteral("S"));
            core::AdicionaCampoValor(QStringLiteral("CNT_DESC"), QStringLiteral("EXTRATO BRADESCO "));
            core::AdicionaCampoValor(QStringLiteral("CNT_OBS"), obs);
            core::AdicionaCampoValor(QStringLiteral("CNT_TERMINAL"), terminal);
            core::ExecutaInsert(QStringLiteral("CONTAS_TMP"));
            // The new row's code is the id the database gave it.
            cx.executa(QStringLiteral("UPDATE CONTAS_TMP SET CNT_COD = CNT_ID WHERE CNT_ID = LAST_INSERT_ID()"));
            ++res.inseridos;
        }
        t.commit();
    });
    return res;
}

// Applies the same line tests as ImportaExtrato and then keeps the descriptions that begin with
// "DESP" or "TAR".
SomaTarifas SomaTarifasDoExtrato(const QStringList& linhas)
{
    SomaTarifas s;
    for (const QString& l : linhas) {
        if (FimDoExtrato(l))
            break;
        if (!LinhaDeMovimento(l))
            continue;
        if (CampoDaLinha(l, 12, 4) != u"DESP" && CampoDaLinha(l, 12, 3) != u"TAR")
            continue;
        const auto tarifa = valorAposTraco(l);
        // Here the whole line is searched, so without a dash valorAposTraco would read the date at
        // its start; the second test counts such a line as having no amount.
        if (!tarifa || l.indexOf(u'-') < 0) {
            ++s.semValor;
            continue;
        }
        s.soma += *tarifa;
        ++s.somadas;
    }
    return s;
}

} // namespace finance::slips

/*
 * Writes the month's service notes in one run: for each customer picked by the query, one header
 * in NOTA_FISCAL_ELETRONICA and one item in ITEM_NFE. LeConfiguracaoNotasMes supplies the settings
 * that GravaNotasMes needs, and ReferenciaNotasMes and InformacaoNotasMes compose the additional
 * text shared by the notes. The whole run is a single transaction, so the notes are kept together
 * or not at all. SenhaNotasMesConfere stands apart: GravaNotasMes does not call it, so asking for
 * the password is up to the caller.
 */
#include "notasmesnotafisc.h"

#include "ocxnfe.h"

#include "nfe/entry/codigosnfe.h"
#include "nfe/entry/numeracaonfe.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "core/configini.h"
#include "core/conversoes.h"
#include "core/decimal.h"
#include "core/erros.h"
#include "core/extenso.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "core/segredos.h"
#include "platform/caminhos.h"

namespace nfe_legacy::transmission {

ConfiguracaoNotasMes LeConfiguracaoNotasMes()
{
    const QString arquivo = platform::caminho(core::ini().ARQUIVO_CONFIG);
    const auto chave = [&arquivo](const char* nome) {
        return core::LeChaveConfig(arquivo, QString::fromLatin1(nome)).trimmed();
    };
    // The values are matched to the fields of ConfiguracaoNotasMes by position, so their order
    // must follow that type. The emitter is the one value read without trimming, and keeps any
    // spaces it has in the settings.
    return {chave("NFE_NOTAS_MES_CNPJ:"), chave("NFE_NOTAS_MES_UF:"), chave("NFE_NOTAS_MES_MUNICIPIO:"),
            chave("NFE_NOTAS_MES_SENHA:"), chave("NFE_NOTAS_MES_REESCREVE_XML:"),
            core::LeChaveConfig(arquivo, QStringLiteral("NFE_NOTAS_MES_EMITENTE:")),
            chave("NFE_NOTAS_MES_SERVICO:")};
}

// An empty record or an empty entry fails, so nothing passes while no password is registered. The
// entry is put in capitals first, which means small letters typed by the user make no difference.
bool SenhaNotasMesConfere(const QString& digitada, const QString& registro)
{
    if (registro.isEmpty() || digitada.isEmpty())
        return false;
    return core::ConfereSenha(digitada.toUpper(), registro);
}

// Gives a text only for a month before that of hoje; the current or a later month gives an empty
// one, and the day plays no part. The year is compared first: December 2023 seen from January 2024
// counts as earlier, although 12 < 1 is false.
QString ReferenciaNotasMes(const QDate& referencia, const QDate& hoje)
{
    const bool anterior = referencia.year() < hoje.year()
        || (referencia.year() == hoje.year() && referencia.month() < hoje.month());
    return anterior ? QStringLiteral("REFERENTE AO MES DE ") + core::NomeMes2(referencia.month()).toUpper() : QString();
}

// The fixed text begins with a space to part it from the reference; with an empty reference that
// space opens the result.
QString InformacaoNotasMes(const QString& referencia)
{
    return referencia
        + QStringLiteral(" DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL, NÃO GERA DIREITO A CRÉDITO "
                         "FISCAL DE ICMS, DE ISS E DE IPI, PERMITE O APROVEITAMENTO DO CRÉDITO DE ICMS NO VALOR DE "
                         "R$...; CORRESPONDENTE A ALICOTA DE ...%, NOS TERMOS DO ART.23 DA LC 123/2006.");
}

// Returns how many notes were written, 0 when no customer qualifies. An exception on the way
// leaves before the commit.
int GravaNotasMes(core::Conexao& cx, const QString& emitente, const ConfiguracaoNotasMes& configuracao,
                  const QDate& referencia, const QDateTime& agora)
{
    // Composed once, outside the loop, since it depends on the dates and not on the customer.
    const QString informacao = InformacaoNotasMes(ReferenciaNotasMes(referencia, agora.date()));
    const QString cnpj = core::Digitos(configuracao.cnpj);
    const QString codigoUf = nfe::entry::CodigoUF(configuracao.uf);
    const QString zero = QStringLiteral("0.000");
    int gravadas = 0;
    core::EmTransacao(cx, [&](core::Transacao& tx) {
        // Set to zero inside the body as well, so that the count stays right should the body be
        // run more than once.
        gravadas = 0;
        core::Registros clientes = cx.consulta(QStringLiteral("SELECT * FROM CLIENTES WHERE %1 AND CLINOTA = 'S'")
                                                   .arg(QString::fromLatin1(CondicaoClientesNotasMes)));
        for (; !clientes.eof(); clientes.proximo()) {
            // The customer's CLILIMITE is the value of the note. A field that yields no number
            // falls back to a default Decimal, and the customer still gets a note.
            const core::Decimal valor =
                core::NumeroDoValor(clientes.campo(QStringLiteral("CLILIMITE"))).value_or(core::Decimal());
            const QString codigoCliente = clientes.texto(QStringLiteral("CLICOD"));
            // Compares states without regard to capitals: with "SP" configured, a customer in "sp"
            // gets 5933 and one in "RJ" 6933. An empty CLIUF also gets 6933, unless the configured
            // state is empty too.
            const QString cfop = clientes.texto(QStringLiteral("CLIUF")).toUpper() == configuracao.uf.toUpper()
                ? QStringLiteral("5933")
                : QStringLiteral("6933");
            // Drawn once per customer, outside the insert, so that another attempt with a new
            // number reuses it. The same digits go into the access key and into NFE_CODNUMERICO,
            // which must agree.
            const QString codigoNumerico = core::DigitosAleatorios(3);
            // The own firm's highest number in any series, plus one.
            const core::EscolheCodigo escolhe = [&emitente](core::Conexao& c, bool atual) {
                // With atual set, the locking read sees the latest committed numbers instead of
                // the transaction's own snapshot.
                const core::Registros r = c.consulta(
                    QStringLiteral("SELECT MAX(NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = ?")
                        + (atual ? QStringLiteral(" LOCK IN SHARE MODE") : QString()),
                    {emitente});
                // MAX over no rows still returns one row, holding NULL, hence the isNull test: the
                // first note gets 1, and a highest number of 41 gives 42.
                return QString::number(r.eof() || r.campo(0).isNull() ? 1 : r.campo(0).toLongLong() + 1);
            };
            // Whatever depends on the number (key, header and item) is built inside this callback,
            // because the number is known only when it is called.
            core::GravaComNovoCodigo(
                cx, QStringLiteral("NOTA_FISCAL_ELETRONICA"), QStringLiteral("NFE_NUMERO"),
                [&](const QString& numero) {
                    OCXNFe controle;
                    controle.UnidadeFederada = configuracao.uf;
                    controle.UnidadeFederadaCodigo = codigoUf;
                    controle.CNPJ = cnpj;
                    // Series 1 is written in three places that must stay equal: here, in NFE_SERIE
                    // and in the item's ITEMNFE_COD.
                    const QString chave =
                        controle.GerarChave(codigoUf, agora.date().toString(QStringLiteral("yyyy-MM-dd")), cnpj,
                                            QStringLiteral("55"), QStringLiteral("1"), numero, QStringLiteral("1"),
                                            codigoNumerico);
                    // Tested before the inserts, so a malformed key is not stored. The exception
                    // leaves the whole transaction, taking with it the notes already written for
                    // earlier customers.
                    if (chave.size() != 44 || !core::SoDigitos(chave))
                        throw core::ErroValorRecusado(
                            QStringLiteral("A chave de acesso da nota %1 não pôde ser calculada (%2); nenhuma nota "
                                           "foi gravada.")
                                .arg(numero, chave));
                    // One item makes up the whole note and the other amounts are zero, so the
                    // product total and the note total take this same text.
                    const QString total = valor.paraSql(3);
                    // Status 'N' makes the new note appear in the lists of notes not transmitted
                    // and being typed. The stored access key carries the prefix "NFe" before its
                    // 44 digits, 47 characters in all.
                    const QList<QPair<QString, QVariant>> cabecalho = {
                        {"NFE_DESTINATARIO", codigoCliente},
                        {"NFE_EMITENTE", emitente},
                        {"NFE_DTEMISS", agora.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"))},
                        {"NFE_NATUOPER", QStringLiteral("PRESTACAO DE SERVICO")},
                        {"NFE_TIPODOC", QStringLiteral("1 - Saida")},
                        {"NFE_DTSAIDAENTRADA", QStringLiteral("0000-00-00")},
                        {"NFE_HORASAIDAENTRADA", QStringLiteral("00:00:00")},
                        {"NFE_FORMAEMISS", QStringLiteral("1 - Normal")},
                        {"NFE_FORMAPAG", QStringLiteral("0-À Vista")},
                        {"NFE_FINALIDADEEMISS", QStringLiteral("1-NF-e Normal")},
                        {"NFE_UF", configuracao.uf},
                        {"NFE_DESTTIPODOC", QStringLiteral("CNPJ")},
                        {"NFE_MODFRETE", QStringLiteral("9 - Sem Frete")},
                        {"NFE_EMITIPO", QStringLiteral("E")},
                        {"NFE_DESTTIPO", QStringLiteral("C")},
                        {"NFE_MUNICIPIO", configuracao.municipio},
                        {"NFE_BCICMS", zero},
                        {"NFE_BCICMSST", zero},
                        {"NFE_VALORICMS", zero},
                        {"NFE_VALORICMSST", zero},
                        {"NFE_TOTALPRODUTOS", total},
                        {"NFE_VALORSEGURO", zero},
                        {"NFE_OUTRASDESP", zero},
                        {"NFE_TOTALIPI", zero},
                        {"NFE_VALORFRETE", zero},
                        {"NFE_TOTALNOTA", total},
                        {"NFE_VALDESCONTO", zero},
                        {"NFE_TRANS", QString()},
                        {"NFE_QTD", QString()},
                        {"NFE_ESPECIE", QString()},
                        {"NFE_MARCA", QString()},
                        {"NFE_NUMEROITENS", QString()},
                        {"NFE_PESOBRUTO", QString()},
                        {"NFE_PESOLIQUIDO", QString()},
                        {"NFE_INFOADD", informacao},
                        {"NFE_CHAVEACESSO", QStringLiteral("NFe") + chave},
                        {"NFE_CODNUMERICO", codigoNumerico},
                        {"NFE_STATUS", QStringLiteral("N")},
                        {"NFE_SERIE", QStringLiteral("1")},
                        {"NFE_NUMERO", numero}};
                    // Names, placeholders and values grow in the same loop, so their counts and
                    // order cannot drift apart; three pairs would give "?,?,?". The names go into
                    // the SQL text itself, so they must remain literals.
                    QStringList colunas, marcas;
                    QVariantList valores;
                    for (const auto& [coluna, v] : cabecalho) {
                        colunas << coluna;
                        marcas << QStringLiteral("?");
                        valores << v;
                    }
                    cx.executa(QStringLiteral("INSERT INTO NOTA_FISCAL_ELETRONICA (%1) VALUES (%2)")
                                   .arg(colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                               valores);
                    // The item's total and outside CFOP too: the generation sums the
                    // note from its items and takes that CFOP for another state.
                    cx.executa(QStringLiteral("INSERT INTO ITEM_NFE (ITEMNFE_COD, ITEMNFE_ITEM, ITEMNFE_EMI, "
                                              "ITEMNFE_PRODCOD, ITEMNFE_CFOP, ITEMNFE_CFOPFORA, ITEMNFE_QTD, "
                                              "ITEMNFE_NCM, ITEMNFE_PRODVALUNI, ITEMNFE_PRODVALTOT, ITEMNFE_TIPO) "
                                              "VALUES (?, '1', ?, '999999999', ?, ?, '1', '99999999', ?, ?, 'NORMAL')"),
                               {nfe::entry::SerieComZeros(1) + nfe::entry::NumeroComZeros(numero.toLongLong()), emitente,
                                cfop, cfop, valor.formata(3), valor.formata(3)});
                },
                escolhe);
            ++gravadas;
        }
        // Committed once, after the last customer; committing inside the loop would let a later
        // failure leave part of the month written.
        tx.commit();
    });
    return gravadas;
}

} // namespace nfe_legacy::transmission

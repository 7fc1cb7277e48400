/*
 * Keeps the phone book in step with a customer or supplier save, and turns grid texts back into
 * the form the phone-book boxes take. The save cleans the texts, checks them, then updates or
 * inserts by name; it opens no transaction, so the caller's covers it.
 */
#include "agenda.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/gravavel.h"
#include "core/mascara.h"
#include "core/filtros.h"

#include <QStringList>
#include <QVariantList>

namespace registers {
namespace {

const QString TABELA_AGENDA = QStringLiteral("TEL_AGENDA");

} // namespace

QString NomeAgendaCliente(const QString& nome)
{
    // Quotes go first, so a backslash that stood before a closing quote is last by now and is
    // dropped too.
    QString n = core::semAspas(nome);
    if (n.endsWith(u'\\'))
        n.chop(1);
    return n;
}

void RegistraAgenda(core::Conexao& cx, OrigemContato origem, const ContatoAgenda& contato)
{
    const bool cliente = origem == OrigemContato::Cliente;
    const auto valor = [cliente](const QString& v) { return cliente ? core::semAspas(v) : v; };
    const QString nome = cliente ? NomeAgendaCliente(contato.nome) : contato.nome;
    // Columns, values and the placeholders of both statements below share this one order; change
    // them together.
    const QStringList colunas {QStringLiteral("NOMECO"), QStringLiteral("TELCO"), QStringLiteral("FAXCO"),
                               QStringLiteral("CELCO"), QStringLiteral("CIDADE"), QStringLiteral("ENDERECO")};
    const QStringList valores {nome,
                               valor(contato.telefone),
                               valor(contato.fax),
                               valor(contato.celular),
                               valor(contato.cidade),
                               valor(contato.endereco)};
    // Checks the cleaned values, the ones really written, before the first statement runs.
    for (int i = 0; i < colunas.size(); ++i)
        core::VerificaValorGravavel(TABELA_AGENDA, colunas[i], valores[i]);
    QVariantList ligados;
    for (const QString& v : valores)
        ligados << v;
    const core::Registros existentes
        = cx.consulta(QStringLiteral("SELECT COUNT(*) FROM TEL_AGENDA WHERE NOMECO = ?"), {nome});
    if (!existentes.eof() && existentes.campo(0).toLongLong() > 0) {
        // Seventh value, for the WHERE: the same cleaned name that was counted.
        ligados << nome;
        cx.executa(QStringLiteral("UPDATE TEL_AGENDA SET NOMECO = ?, TELCO = ?, FAXCO = ?, CELCO = ?, CIDADE = ?, "
                                  "ENDERECO = ? WHERE NOMECO = ?"),
                   ligados);
    } else {
        cx.executa(QStringLiteral("INSERT INTO TEL_AGENDA (NOMECO, TELCO, FAXCO, CELCO, CIDADE, ENDERECO) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   ligados);
    }
}

QString TelefoneDaGrade(const QString& celula)
{
    QString d = core::Digitos(celula);
    if (d.isEmpty())
        return {};
    // Eight digits have no area code: "3333-4444" becomes "0033334444", shown as "(00)3333-4444".
    if (d.size() < 10)
        d = QString(10 - d.size(), u'0') + d;
    return core::FormataArroba(d, QStringLiteral("(@@)@@@@-@@@@"));
}

QString CelularDaGrade(const QString& celula)
{
    QString m = celula;
    m.remove(u' ');
    if (m.isEmpty())
        return {};
    if (m.size() == 13) {
        if (!m.contains(u'-'))
            return m;
        // "(11)2345-6789" gives "(11)" + "9" + "2345" + "6789", that is "(11)923456789". This
        // again has 13 characters but no dash, so a second pass returns it unchanged.
        return m.left(4) + u'9' + m.right(9).left(4) + m.right(4);
    }
    return core::FormataArroba(core::Digitos(m), QStringLiteral("(@@)@@@@@@@@@"));
}

} // namespace registers

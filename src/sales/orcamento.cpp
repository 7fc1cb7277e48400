#include "orcamento.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/inserevarios.h"
#include "core/registros.h"

namespace sales {

std::optional<core::Decimal> ValorDigitado(QStringView texto)
{
    const QStringView t = texto.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    const qsizetype virgula = t.indexOf(u',', i);
    const QStringView inteiro = t.mid(i, virgula < 0 ? -1 : virgula - i);
    const QStringView decimais = virgula < 0 ? QStringView() : t.mid(virgula + 1);
    const auto soDigitos = [](QStringView s) {
        return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (virgula >= 0 && !soDigitos(decimais))
        return std::nullopt;
    if (inteiro.contains(u'.')) {
        // Thousands dots: a first group of one to three digits, then groups of three.
        const QList<QStringView> grupos = inteiro.split(u'.');
        if (grupos.first().size() > 3)
            return std::nullopt;
        for (qsizetype g = 0; g < grupos.size(); ++g)
            if (!soDigitos(grupos[g]) || (g > 0 && grupos[g].size() != 3))
                return std::nullopt;
    } else if (!soDigitos(inteiro) && !(virgula >= 0 && inteiro.isEmpty())) {
        return std::nullopt;
    }
    return core::Decimal::le(t);
}

bool EhValorDigitado(QStringView texto) { return ValorDigitado(texto).has_value(); }

QString DuasCasas(const core::Decimal& valor) { return valor.formata(2); }

QString CodigoClienteOrcamento(const QString& digitado)
{
    QString t = digitado;
    t.remove(u',');
    t.remove(u'\'');
    t = t.trimmed();
    qsizetype fim = 0;
    while (fim < t.size() && t[fim] >= u'0' && t[fim] <= u'9')
        ++fim;
    QString digitos = t.left(fim);
    while (digitos.size() > 1 && digitos.startsWith(u'0'))
        digitos.remove(0, 1);
    return digitos.isEmpty() ? QStringLiteral("0") : digitos;
}

std::optional<ClienteOrcamento> LeClienteOrcamento(core::Conexao& cx, const QString& codigo)
{
    // CLICOD is a whole number: a code longer than any of its values names no customer.
    if (codigo.size() > 10)
        return std::nullopt;
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT CLINOM, CLITEL, CLICID FROM CLIENTES WHERE CLICOD = ?"), {codigo.toLongLong()});
    if (r.eof())
        return std::nullopt;
    return ClienteOrcamento {r.texto(0), r.texto(1), r.texto(2)};
}

std::optional<ProdutoOrcamento> LeProdutoOrcamento(core::Conexao& cx, const QString& codigo)
{
    const core::Registros r = cx.consulta(
        QStringLiteral("SELECT PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_FORNECEDORES FROM PRODUTOS "
                       "WHERE PROD_CODIGO = ?"),
        {codigo});
    if (r.eof())
        return std::nullopt;
    return ProdutoOrcamento {r.texto(0), r.texto(1), r.texto(2), r.texto(3)};
}

QStringList FornecedoresOrcamento(core::Conexao& cx)
{
    QStringList nomes;
    for (core::Registros r = cx.consulta(QStringLiteral("SELECT FORFAN FROM FORNECEDORES ORDER BY FORFAN"));
         !r.eof(); r.proximo())
        nomes << r.texto(0);
    return nomes;
}

QString PrecoCliente(const core::Decimal& precoEmpresa, const core::Decimal& margem)
{
    return DuasCasas(precoEmpresa + precoEmpresa * margem / 100);
}

QString MargemDoItem(const QString& totalEmpresa, const QString& precoCliente)
{
    const core::Decimal total = ValorDigitado(totalEmpresa).value_or(core::Decimal());
    const core::Decimal preco = ValorDigitado(precoCliente).value_or(core::Decimal());
    if (total.ehZero() || preco.ehZero())
        return QStringLiteral("0");
    return (preco * 100 / total).texto();
}

void SALVAITENS(core::Conexao& cx, const QString& numero, const QList<ItemOrcamento>& itens)
{
    static const QStringList colunas {
        QStringLiteral("ITORC_COD"),   QStringLiteral("ITORC_ITEM"),      QStringLiteral("ITORC_PROD"),
        QStringLiteral("ITORC_QTD"),   QStringLiteral("ITORC_UNIT"),      QStringLiteral("ITORC_UNIT_CLI"),
        QStringLiteral("ITORC_TOTAL"), QStringLiteral("ITORC_TOTAL_CLI"), QStringLiteral("ITORC_FORN"),
        QStringLiteral("ITORC_ESTOQUE")};
    QList<QVariantList> linhas;
    linhas.reserve(itens.size());
    int item = 0;
    for (const ItemOrcamento& i : itens) {
        linhas.append({core::semAspas(numero), QString::number(++item), core::semAspas(i.produto),
                       core::VirgulaParaPonto(i.quantidade), core::ValorParaSql(i.unitario),
                       core::ValorParaSql(i.unitarioCliente), core::ValorParaSql(i.total),
                       core::ValorParaSql(i.totalCliente), core::semAspas(i.fornecedor),
                       i.estoque.isEmpty() ? QStringLiteral("0") : core::semAspas(i.estoque)});
    }
    core::Transacao t(cx);
    cx.executa(QStringLiteral("DELETE FROM ITEM_ORCAMENTO WHERE ITORC_COD = ?"), {core::semAspas(numero)});
    if (!linhas.isEmpty())
        core::InsereVarios(cx, QStringLiteral("ITEM_ORCAMENTO"), colunas, linhas);
    t.commit();
}

} // namespace sales

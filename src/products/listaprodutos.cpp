#include "listaprodutos.h"

#include "core/conexao.h"
#include "core/construtor.h"
#include "core/conversoes.h"
#include "core/cp1252.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"

namespace products {
namespace {

using core::Decimal;

// The columns the list shows, in the grid's order after the mark column.
const QString& colunasDaLista()
{
    static const QString c = QStringLiteral(
        "PROD_CODIGO, PROD_NOME, PROD_PRECOCUSTO, PROD_MARGEM, PROD_PRECOVENDA, PROD_FORNECEDORES, PROD_UNIDADE, "
        "PROD_ESTOQUE, PROD_ESTOQUEMINIMO, PROD_OBSERVACAO");
    return c;
}

Decimal numero(const QVariant& v) { return core::NumeroDoValor(v).value_or(Decimal(0)); }

// Each row the original list inserted under the header went to the top, so the
// grid ends in the reverse of the reading order: reading in the shown order
// and adding each row above the empty last one gives the same grid without
// moving every row on each insertion.
void preenche(core::Grade* grade, core::Registros& r, int casas)
{
    const bool redesenhava = grade->Redraw();
    grade->setRedraw(false);
    QStringList celulas;
    for (; !r.eof(); r.proximo()) {
        celulas.clear();
        const auto texto = [&](int i) { return core::NuloParaVazio(r.campo(i)).remove(u'\t'); };
        celulas << QString() << texto(0) << texto(1) << CelulaDinheiro(r.campo(2), casas)
                << CelulaDinheiro(r.campo(3), 2) << CelulaDinheiro(r.campo(4), casas) << texto(5) << texto(6)
                << CelulaQuantidade(r.campo(7)) << CelulaQuantidade(r.campo(8)) << texto(9);
        grade->adicionaCelulas(celulas, grade->Rows() - 1);
    }
    grade->setRedraw(redesenhava);
}

QString ordem(bool crescente)
{
    // Shown A to Z when "Crescente" is checked.
    return crescente ? QStringLiteral(" ORDER BY PROD_NOME") : QStringLiteral(" ORDER BY PROD_NOME DESC");
}

} // namespace

void MontaGridProdutos(core::Grade* grade)
{
    const struct { const char16_t* titulo; int largura; } colunas[] = {
        {u"SELECT", 0},         {u"CÓDIGO.", 800},    {u"DESCRICAO", 3500},  {u"PRECO CUSTO", 1500},
        {u"LUCRO(%)", 1300},    {u"PRECO VENDA", 1500}, {u"FORNECEDOR", 2600}, {u"UNIDADE", 1000},
        {u"ESTOQUE", 900},      {u"ESTOQUE MIN.", 1500}, {u"OBS", 2600},
    };
    for (const auto& c : colunas)
        core::DefineColunaGrid(QString::fromUtf16(c.titulo), c.largura, QStringLiteral("E"));
    core::MontaCabecalhoGrid(grade, QStringLiteral("TAHOMA"), 10);
    for (const char* titulo : {"PRECO CUSTO", "LUCRO(%)", "PRECO VENDA"}) {
        const QString i = core::ColunaPorTitulo(grade, QString::fromLatin1(titulo));
        if (!i.isEmpty())
            grade->setColAlignment(i.toInt(), 7);
    }
}

void ListaProdutos(core::Grade* grade, bool crescente, int casas)
{
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT ") + colunasDaLista()
        + QStringLiteral(" FROM PRODUTOS WHERE (PROD_STATUS IS NULL OR PROD_STATUS <> 'E')") + ordem(crescente));
    preenche(grade, r, casas);
}

void BuscaProdutos(core::Grade* grade, const QString& texto, bool excluidos, bool crescente, int casas)
{
    // A character the tables cannot hold matches no name.
    for (QChar c : texto)
        if (!core::cabeEmCp1252(c) || c.isNull())
            return;
    const QString estado = excluidos ? QStringLiteral("PROD_STATUS = 'E'")
                                     : QStringLiteral("(PROD_STATUS IS NULL OR PROD_STATUS <> 'E')");
    core::Registros r = core::CONEXAO_GERAL().consulta(
        QStringLiteral("SELECT ") + colunasDaLista() + QStringLiteral(" FROM PRODUTOS WHERE ") + estado
            + QStringLiteral(" AND PROD_NOME LIKE ?") + core::ClausulaEscape() + ordem(crescente),
        {u'%' + core::escapaLike(texto) + u'%'});
    preenche(grade, r, casas);
}

namespace {
const QString& recusadosNaBusca()
{
    static const QString l = QStringLiteral("'\"][{}^~*\\|!@#$%\u00A8&(),;?\u00B4<>+-`");
    return l;
}
} // namespace

QString LimpaTextoBusca(const QString& texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto)
        if (!recusadosNaBusca().contains(c))
            r += c;
    return r;
}

bool CaractereRecusadoNaBusca(QChar c) { return recusadosNaBusca().contains(c); }

QString CelulaDinheiro(const QVariant& valor, int casas)
{
    return numero(valor).arredonda(2).formata(casas, true);
}

QString CelulaQuantidade(const QVariant& valor)
{
    const Decimal v = numero(valor);
    if (v == v.parteInteira())
        return v.formata(0, false);
    return v.arredonda(2).formata(2, false);
}

} // namespace products

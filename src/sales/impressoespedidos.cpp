/*
 * Turns query results into ready-to-print report objects. Each public function opens a named
 * layout, hands it the rows and stamps the emission date through abreRelatorio, then fills text
 * elements by name. The order printouts also get the firm's heading through poeEmpresa, while the
 * rental control gets only a title. The rows are moved into the report, so anything needed from
 * them for a heading has to be read beforehand.
 */
#include "impressoespedidos.h"

#include "platform/relogio.h"

namespace sales {
namespace {

const QString AREA_VENDAS = QStringLiteral("sales");

// The firm's lines of a head: name, documents, address.
struct CabecalhoEmpresa {
    QString nome;
    QString documentos;
    QString endereco;
};

// Trims the parts and drops blank ones before joining, so no separator is left dangling: {"Rua A",
// "", "Fone: 1"} with " - " gives "Rua A - Fone: 1".
QString juntaPreenchidos(const QStringList& partes, const QString& separador)
{
    QStringList cheias;
    for (const QString& p : partes)
        if (!p.trimmed().isEmpty())
            cheias << p.trimmed();
    return cheias.join(separador);
}

// An empty selection, or one already past its last row, yields blank heading lines. The caller
// chooses the name column because the layouts differ: EMP_NOM for the order printout, EMP_RSOC for
// the others.
CabecalhoEmpresa cabecalhoDe(const core::Registros& empresa, const QString& colunaNome)
{
    if (empresa.vazio() || empresa.eof())
        return {};
    // A column the selection lacks counts as empty text, so its part simply vanishes from the
    // heading.
    const auto campo = [&empresa](const char* coluna) {
        const int i = empresa.indiceColuna(QString::fromLatin1(coluna));
        return i < 0 ? QString() : empresa.texto(i);
    };
    CabecalhoEmpresa c;
    c.nome = empresa.texto(colunaNome);
    // The label is added only to a filled value; a bare "CNPJ: " would count as a filled part and
    // be printed.
    c.documentos = juntaPreenchidos({campo("EMP_CNPJ").isEmpty() ? QString() : QStringLiteral("CNPJ: ") + campo("EMP_CNPJ"),
                                     campo("EMP_IE").isEmpty() ? QString() : QStringLiteral("IE: ") + campo("EMP_IE")},
                                    QStringLiteral("   "));
    // City and state are joined first, giving for example "Santos/SP"; when both are blank the
    // inner result is empty and the outer join skips it.
    c.endereco = juntaPreenchidos({campo("EMP_END"),
                                   juntaPreenchidos({campo("EMP_CID"), campo("EMP_UF")}, QStringLiteral("/")),
                                   campo("EMP_TEL1").isEmpty() ? QString() : QStringLiteral("Fone: ") + campo("EMP_TEL1")},
                                  QStringLiteral(" - "));
    return c;
}

reports::Relatorio abreRelatorio(const QString& nome, core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(AREA_VENDAS, nome);
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = platform::hoje().toString(QStringLiteral("dd/MM/yyyy"));
    return r;
}

void poeEmpresa(reports::Relatorio& r, const core::Registros& empresa, const QString& colunaNome)
{
    const CabecalhoEmpresa c = cabecalhoDe(empresa, colunaNome);
    r.elemento(QStringLiteral("fldEmpresa")).texto = c.nome;
    r.elemento(QStringLiteral("fldDocumentos")).texto = c.documentos;
    r.elemento(QStringLiteral("fldEndereco")).texto = c.endereco;
}

} // namespace

reports::Relatorio RelatorioImpressaoPedidos(core::Registros pedidos, const core::Registros& empresa)
{
    reports::Relatorio r = abreRelatorio(QStringLiteral("ActvPedidoOnline"), std::move(pedidos));
    poeEmpresa(r, empresa, QStringLiteral("EMP_NOM"));
    return r;
}

reports::Relatorio RelatorioPedidosMarcados(core::Registros linhas, const core::Registros& empresa)
{
    reports::Relatorio r = abreRelatorio(QStringLiteral("ActvRelPedidosMarcados"), std::move(linhas));
    poeEmpresa(r, empresa, QStringLiteral("EMP_RSOC"));
    return r;
}

reports::Relatorio RelatorioAgrupadoCliente(core::Registros linhas, const core::Registros& empresa,
                                            const QString& aosCuidados, const QStringList& pedidos)
{
    QString cliente, fone, endereco;
    // This has to run before abreRelatorio takes the rows away. Only the first row is consulted,
    // so the heading names that row's customer whatever the later rows hold.
    if (!linhas.vazio()) {
        linhas.primeiro();
        cliente = linhas.texto(QStringLiteral("CLINOM"));
        fone = linhas.texto(QStringLiteral("CLITEL"));
        endereco = juntaPreenchidos({linhas.texto(QStringLiteral("CLIEND")), linhas.texto(QStringLiteral("CLICID"))},
                                    QStringLiteral(" - "));
    }
    reports::Relatorio r = abreRelatorio(QStringLiteral("ActvRelAgrupadoCliente"), std::move(linhas));
    poeEmpresa(r, empresa, QStringLiteral("EMP_RSOC"));
    r.elemento(QStringLiteral("fldCliente")).texto = QStringLiteral("Cliente: ") + cliente;
    r.elemento(QStringLiteral("fldFone")).texto = fone.isEmpty() ? QString() : QStringLiteral("Fone: ") + fone;
    r.elemento(QStringLiteral("fldEnderecoCliente")).texto = endereco;
    r.elemento(QStringLiteral("fldAosCuidados")).texto = QStringLiteral("Aos cuidados de: ") + aosCuidados;
    r.elemento(QStringLiteral("fldPedidos")).texto = QStringLiteral("Pedidos: ") + pedidos.join(QStringLiteral(", "));
    return r;
}

reports::Relatorio RelatorioControleLocacao(core::Registros linhas, TipoPedidos tipo)
{
    reports::Relatorio r = abreRelatorio(QStringLiteral("ActvControleLocacao"), std::move(linhas));
    // The type changes nothing but the title; every value other than Bonificacao prints the rental
    // one.
    r.elemento(QStringLiteral("fldTitulo")).texto = tipo == TipoPedidos::Bonificacao
        ? QStringLiteral("Controle de Produtos em Trânsito")
        : QStringLiteral("Controle de Produtos de Locação");
    return r;
}

} // namespace sales

/*
 * Reads the employees from the database and puts them on paper in three ways: a listing, a detail
 * sheet and time-card labels. For the two reports a query function returns the rows and a report
 * function takes them over, loads its layout and fills in the issue date. The labels bypass the
 * report engine: ImprimeCartoesPonto sends text at computed positions straight to the printer, in
 * jobs of one page each. The functions keep no state between calls.
 */
#include "funcionarios.h"

#include "core/conexao.h"
#include "core/extenso.h"
#include "widgets/impressaotexto.h"
#include "core/globais.h"
#include "platform/relogio.h"

#include <QObject>

#include <memory>

namespace registers {
namespace {

core::Conexao& cxFuncionarios() { return core::CONEXAO_GERAL(); }

QString dataEmissaoFuncionarios() { return platform::hoje().toString(QStringLiteral("dd/MM/yyyy")); }

// Detail lines alternate light grey and white, the first grey.
void alternaFundoFuncionarios(reports::Relatorio& r)
{
    r.aoFormatar(QStringLiteral("detalhe"), [](reports::Formatacao& f) {
        f.secao().corFundo = f.linha() % 2 == 0 ? 0xE0E0E0 : 0xFFFFFF;
    });
}

// One label: six lines from the top of its band, at the label's column.
void imprimeEtiqueta(core::TrabalhoImpressao& t, const core::Registros& r, int topo, bool direita,
                     const QString& linhaMes)
{
    // Picks the horizontal position for the label's side: the first number for the left column,
    // the second for the right one.
    const auto x = [direita](int esquerda, int daDireita) { return direita ? daDireita : esquerda; };
    const auto linha = [topo](int n) { return topo + n * 180; };
    // A font holds for the texts that follow it, so it has to be set again wherever size or weight
    // changes.
    const auto fonte = [&t](double tamanho, bool negrito = false) {
        t.defineFonte(core::FonteImpressao {QStringLiteral("Courier New"), tamanho, negrito});
    };
    fonte(10, true);
    t.texto(x(30, 6000), linha(1), QStringLiteral("Nº") + r.texto(QStringLiteral("FUNCART")));
    fonte(10);
    t.texto(x(900, 6900), linha(1), r.texto(QStringLiteral("EMP_NOM")));
    t.texto(x(30, 6000), linha(2), r.texto(QStringLiteral("EMP_CNPJ")));
    t.texto(x(3900, 9500), linha(2), r.texto(QStringLiteral("EMP_REGIME")));
    t.texto(x(30, 6000), linha(3), r.texto(QStringLiteral("FUNOM")));
    fonte(11);
    t.texto(x(30, 6000), linha(4), r.texto(QStringLiteral("FULIVRO")));
    fonte(10);
    t.texto(x(900, 6900), linha(4), r.texto(QStringLiteral("FURG")));
    t.texto(x(2600, 9500), linha(4), r.texto(QStringLiteral("FUFUNC")));
    fonte(11);
    t.texto(x(30, 6000), linha(5), r.texto(QStringLiteral("EMP_END")));
    fonte(10);
    t.texto(x(30, 6000), linha(6), linhaMes);
}

} // namespace

core::Registros ConsultaListaFuncionarios(bool excluidos)
{
    // An employee whose FUSTATUS is Null or some other letter appears in neither listing.
    return cxFuncionarios().consulta(QStringLiteral("SELECT FUCOD, FUNOM, FUEND, FUCID, FUTEL, FUDATCAD FROM FUNCIONARIOS "
                                        "WHERE FUSTATUS = ? ORDER BY FUNOM"),
                         {excluidos ? QStringLiteral("I") : QStringLiteral("A")});
}

reports::Relatorio RelatorioListaFuncionarios(core::Registros linhas)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActvFunc"));
    // The rows are moved into the report, which then owns them.
    r.defineRegistros(std::move(linhas));
    r.elemento(QStringLiteral("datEmiss")).texto = dataEmissaoFuncionarios();
    alternaFundoFuncionarios(r);
    return r;
}

core::Registros ConsultaFuncionario(const QString& codigo)
{
    return cxFuncionarios().consulta(QStringLiteral("SELECT FUCOD, FUNOM, FUEND, FUBAIR, FUCID, FUUF, FUCEP, FUTEL, FUDATNC, "
                                        "FUCIC, FURG, FUPAI, FUMAE, FUEMAIL, FUFUNC, FUDATCAD FROM FUNCIONARIOS "
                                        "WHERE FUCOD = ?"),
                         {codigo});
}

reports::Relatorio RelatorioFuncionarioDetalhado(core::Registros linha, const QString& empresa)
{
    reports::Relatorio r = reports::Relatorio::daArea(QStringLiteral("registers"), QStringLiteral("ActvFuncDet"));
    r.defineRegistros(std::move(linha));
    r.elemento(QStringLiteral("datEmiss")).texto = dataEmissaoFuncionarios();
    r.elemento(QStringLiteral("fldEmpresa")).texto = empresa;
    return r;
}

core::Registros ConsultaCartoesPonto()
{
    return cxFuncionarios().consulta(QStringLiteral(
        "SELECT F.FUNOM, F.FUNCART, F.FURG, F.FUFUNC, F.FULIVRO, E.EMP_NOM, E.EMP_END, E.EMP_CNPJ, E.EMP_REGIME "
        "FROM FUNCIONARIOS F INNER JOIN EMPRESAS E ON E.EMP_COD = F.FUEMP ORDER BY F.FUNOM"));
}

// Opens a job when the first label of a page comes up and ends it when the page is full or the
// rows run out. With 30 rows the first job carries 22 labels and the second 8. Without rows no job
// is opened and the result is true.
bool ImprimeCartoesPonto(const core::Registros& linhas, const QString& impressora, const QDate& dia,
                         QString& erro, int* impressas)
{
    const QString linhaMes = core::NomeMes(dia.month()) + QStringLiteral(".........") + QString::number(dia.year())
        + QStringLiteral("........") + QStringLiteral("1ªQuinzena");
    const QString documento = QStringLiteral("Etiquetas Cartão Ponto");
    int feitas = 0;
    // Set before any printing, so a refusal of the very first job reports 0.
    if (impressas)
        *impressas = 0;
    std::unique_ptr<core::TrabalhoImpressao> trabalho;
    int naPagina = 0;
    int inicio = 0;   // top of the page's first band: 0 on the first page, 10 after
    // posiciona moves the cursor, so the loop works on its own copy and leaves the caller's rows
    // alone.
    core::Registros r = linhas;
    for (int i = 0; i < r.quantidade(); ++i) {
        r.posiciona(i);
        if (!trabalho) {
            trabalho = core::canalTexto().inicia(impressora, documento, erro);
            if (!trabalho)
                return false;
            naPagina = 0;
        }
        // Labels fill the page left to right, then down. Label index 5 of the first page gives 5 /
        // 2 = 2, so its top is 3360, and 5 % 2 = 1 puts it on the right; on a later page the top
        // is 3370.
        const int topo = inicio + (naPagina / 2) * 1680;
        imprimeEtiqueta(*trabalho, r, topo, naPagina % 2 == 1, linhaMes);
        ++naPagina;
        // The second test ends a page that is only partly filled; without it the last labels would
        // stay in an open job.
        if (naPagina == EtiquetasPorTrabalho || i == r.quantidade() - 1) {
            const bool ok = trabalho->termina(erro);
            // The null pointer is what makes the next row open a new job.
            trabalho.reset();
            if (!ok)
                return false;
            // Counted only once the job has ended well: if the second job fails, the caller learns
            // that 22 labels were printed.
            feitas = i + 1;
            if (impressas)
                *impressas = feitas;
            inicio = 10;
        }
    }
    return true;
}

} // namespace registers

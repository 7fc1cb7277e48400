/*
 * Ties the tool window's maintenance actions to the routines that carry them out. Each lambda
 * receives the Painel when it is called, wraps it with paraManutencao and passes it on;
 * connections are also requested at that moment, so building the table touches no database.
 */
#include "acoesmanutencao.h"

#include "backup.h"
#include "datasclientes.h"
#include "ferramenta.h"
#include "reparo.h"
#include "semuso.h"

namespace schema {
namespace {

// The callbacks are matched to PainelManutencao by position and hold painel by reference, so the
// result must not outlive it.
PainelManutencao paraManutencao(Painel& painel)
{
    return {
        [&painel](const QString& texto) { painel.setStatus(texto); },
        [&painel](int n) { painel.setErros(n); },
        [&painel](int i, int n) { painel.progresso(i, n); },
        [&painel](const QString& linha) { painel.adicionaRelatorio(linha); },
    };
}

} // namespace

AcoesManutencao acoesManutencao()
{
    AcoesManutencao a;
    a.CmdRepara = [](Painel& p) { ReparaBaseDados(paraManutencao(p), p.janela()); };
    a.cmdRestaura = [](Painel& p) { RestauraBackup(paraManutencao(p), p.janela()); };
    a.cmdCamposSemUso = [](Painel& p) {
        // Held until the lambda returns, so it spans the whole call below.
        SessaoSchema sessao(p);
        VerificaSemUso(CONEXAO_SCHEMA(), esquemaComparado(), paraManutencao(p), p.janela());
    };
    a.cmdApagCampTabela = [](Painel& p) {
        SessaoSchema sessao(p);
        ApagaSemUso(CONEXAO_SCHEMA(), esquemaComparado(), paraManutencao(p), p.janela());
    };
    a.cmdCorrCadastro = [](Painel& p) { CorrigeDataCadastro(core::CONEXAO_GERAL(), paraManutencao(p)); };
    a.verificacao.VerificaTabelasSemUso = [](Painel& p) {
        VerificaTabelasSemUso(CONEXAO_SCHEMA(), esquemaComparado(), paraManutencao(p));
    };
    a.verificacao.VerificaCamposSemUso = [](Painel& p) {
        VerificaCamposSemUso(CONEXAO_SCHEMA(), esquemaComparado(), paraManutencao(p));
    };
    return a;
}

} // namespace schema

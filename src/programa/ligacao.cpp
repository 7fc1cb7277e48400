#include "ligacao.h"

#include "core/conexao.h"
#include "core/erros.h"
#include "finance/payables/cadastros.h"
#include "finance/receivables/cadastros.h"
#include "finance/slips/cadastros.h"
#include "helpdesk/cadastros.h"
#include "nfe_legacy/entry/cadastros.h"
#include "nfe_legacy/transmission/cadastros.h"
#include "widgets/faltaesquema.h"
#include "platform/fim.h"
#include "platform/interaction.h"
#include "products/cadastros.h"
#include "registers/cadastros.h"
#include "sales/cadastros.h"

#include "schema/acoesmanutencao.h"
#include "schema/larguras.h"
#include "schema/reparo.h"
#include "shell/direitos.h"
#include "shell/inicio.h"
#include "stock/cadastros.h"
#include "stock/xml_import/cadastros.h"
#include "taxforms/formularios.h"
#include "nfe/entry/cadastros.h"
#include "nfe/transmission/cadastros.h"
#include "nfe/transmission/monitor/canalacbr.h"

namespace programa {
namespace {

// An error that left an event handler and that the program survives: a missing
// column or table closes its window; a lost connection, a refused value or a
// record changed by another terminal is told to the operator, and the program
// goes on. Anything else is the application's to handle.
bool trataErroDeEvento(QObject* receptor, const std::exception& erro)
{
    if (core::TrataFaltaNoEsquema(receptor, erro))
        return true;
    platform::Icon icone = platform::Icon::Critical;
    const auto* banco = dynamic_cast<const core::ErroBanco*>(&erro);
    if (dynamic_cast<const core::ErroRegistroAlterado*>(&erro))
        icone = platform::Icon::Warning;
    // A deadlock or a lock wait that outlasted its retries ended its statement
    // or its whole transaction: nothing of it stays, so the operator is told
    // and may try again; the program goes on.
    else if (!dynamic_cast<const core::ErroConexaoInterrompida*>(&erro)
             && !dynamic_cast<const core::ErroValorRecusado*>(&erro) && !(banco && core::ErroDeImpasse(*banco)))
        return false;
    platform::aviso(nullptr, core::MensagemParaOperador(erro), icone);
    return true;
}

} // namespace

void LigaPrograma()
{
    schema::instalaLarguras();
    shell::registraFormularios();
    registers::registraFormularios();
    taxation::registraFormularios();
    products::registraFormularios();
    nfe::entry::registraFormularios();
    nfe::transmission::registraFormularios();
    stock::registraFormularios();
    stock::xml_import::registraFormularios();
    finance::receivables::registraFormularios();
    finance::payables::registraFormularios();
    finance::slips::registraFormularios();
    sales::registraFormularios();
    helpdesk::registraFormularios();
    nfe_legacy::entry::registraFormularios();
    nfe_legacy::transmission::registraFormularios();
    schema::registraRotinasManutencao();
    schema::registraFormularios(schema::acoesManutencao());
    shell::instalaPortaoDeAcesso();
    shell::ligaGanchosPrincipal();
    // Errors the program survives are told to the operator; the program goes on.
    platform::setTratadorErroEvento(trataErroDeEvento);
    // A certificate request a program that ended during the exchange left in
    // the monitor's input folder holds the password: it goes at the start.
    nfe::monitor::RemovePedidoCertificadoDeixado();
}

} // namespace programa

/*
 * Holds the one transmission side the NF-e window talks to, and supplies a default whose
 * operations do nothing beyond putting a notice on the transmission tab. instalaLadoTransmissao
 * replaces the held object and ladoTransmissao hands it out, creating the default at the first
 * call that finds none, so a caller gets a usable reference even when nothing was installed.
 */
#include "ladotransmissao.h"

#include "core/nomeado.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace nfe::entry {
namespace {

std::unique_ptr<LadoTransmissao>& instalado()
{
    static std::unique_ptr<LadoTransmissao> lado;
    return lado;
}

} // namespace

void LadoTransmissao::montaAbas(FrmNotaFiscalEletronica&, QWidget* abaTransmissao, QGroupBox*)
{
    auto* layout = new QVBoxLayout(abaTransmissao);
    auto* aviso = core::nomeado(new QLabel(QObject::tr("TRANSMISSÃO DE NOTAS\n\nEsta parte da tela ainda não está "
                                                       "disponível nesta versão.")),
                                "lblTransmissaoProvisoria");
    aviso->setAlignment(Qt::AlignCenter);
    abaTransmissao->setProperty("provisorio", true);
    layout->addWidget(aviso);
}

void LadoTransmissao::ListaNotasNaoTransmitidas(FrmNotaFiscalEletronica&, const QString&) {}
void LadoTransmissao::ListaNotasTransmitidas(FrmNotaFiscalEletronica&, const QString&, bool, bool) {}
void LadoTransmissao::ListaNotasExportadas(FrmNotaFiscalEletronica&, const QString&) {}
void LadoTransmissao::CriaPastasNFe(const QString&) {}
void LadoTransmissao::OrganizaArquivosNFe(const QString&) {}
void LadoTransmissao::MostraDestinatario(FrmNotaFiscalEletronica&, const QString&) {}
void LadoTransmissao::HabilitaCfopBaixaEstoque(FrmNotaFiscalEletronica&, bool) {}

// The side held before is destroyed by this assignment, so a reference taken earlier from
// ladoTransmissao() must not be used after it.
void instalaLadoTransmissao(std::unique_ptr<LadoTransmissao> lado) { instalado() = std::move(lado); }

LadoTransmissao& ladoTransmissao()
{
    if (!instalado())
        instalado() = std::make_unique<LadoTransmissao>();
    return *instalado();
}

} // namespace nfe::entry

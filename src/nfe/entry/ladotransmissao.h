#pragma once

#include <QString>

#include <memory>

class QGroupBox;
class QWidget;

namespace nfe::entry {

class FrmNotaFiscalEletronica;

// The transmission side of the NF-e window: its tab "TRANSMISSÃO DE NOTAS", the
// lists of transmitted and not transmitted notes, the issuer's folders, the
// recipient filter of the transmitted list and the stock write-down CFOP
// button. The window calls it at the moments it owns; the side installed by
// default does nothing and shows its tab as not available yet.
class LadoTransmissao {
public:
    virtual ~LadoTransmissao() = default;

    // Builds the contents of the transmission tab and of the frame "Outros :"
    // of the maintenance tab, once, while the window is built.
    virtual void montaAbas(FrmNotaFiscalEletronica& form, QWidget* abaTransmissao, QGroupBox* outros);

    virtual void ListaNotasNaoTransmitidas(FrmNotaFiscalEletronica& form, const QString& cnpj);
    virtual void ListaNotasTransmitidas(FrmNotaFiscalEletronica& form, const QString& cnpj, bool primeiraPagina,
                                        bool paraTras);
    // The maintenance tab's list of notes transmitted in the last days (gridexportados).
    virtual void ListaNotasExportadas(FrmNotaFiscalEletronica& form, const QString& cnpj);
    virtual void CriaPastasNFe(const QString& cnpj);
    virtual void OrganizaArquivosNFe(const QString& cnpj);
    // The recipient filter of the transmitted list (lblDestinatario), as F2 and F7 set it.
    virtual void MostraDestinatario(FrmNotaFiscalEletronica& form, const QString& texto);
    // Enables or disables the button "CFOP DE BAIXA DE ESTOQUE" (CMDCFOP).
    virtual void HabilitaCfopBaixaEstoque(FrmNotaFiscalEletronica& form, bool habilitado);
};

// The side the window uses; null puts the default back.
void instalaLadoTransmissao(std::unique_ptr<LadoTransmissao> lado);
LadoTransmissao& ladoTransmissao();

} // namespace nfe::entry

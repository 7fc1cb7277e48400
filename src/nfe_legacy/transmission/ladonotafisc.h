#pragma once

#include "nfe_legacy/entry/ladotransmissaonotafisc.h"
#include "nfe/transmission/listasnfe.h"

#include <QVector>

#include <QObject>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace core {
class Grade;
class MascaraEdit;
}

namespace nfe_legacy::transmission {

// The transmission side of the older NF-e window: the four note lists of
// tabs 1 and 2, their rebuilds and colours, the transmitted-list filter and
// the panel "Outros :" with its filter boxes and the coupon lookup.
class LadoTransmissaoLegado : public nfe_legacy::entry::LadoTransmissaoNotaFisc {
public:
    void montaAbas(nfe_legacy::entry::FrmNotaFisc& form) override;
    void ListaNotasNaoTransmitidas(nfe_legacy::entry::FrmNotaFisc& form, const QString& cnpj) override;
    void ListaNotasEmDigitacao(nfe_legacy::entry::FrmNotaFisc& form, const QString& cnpj) override;
    void ListaNotasTransmitidas(nfe_legacy::entry::FrmNotaFisc& form, const QString& cnpj) override;
    void PintaNotasTransmitidas(nfe_legacy::entry::FrmNotaFisc& form) override;
    void CMDLIMPARPESQ_Click(nfe_legacy::entry::FrmNotaFisc& form) override;
    void txtcodclipesq_Enter(nfe_legacy::entry::FrmNotaFisc& form) override;
    void MSKDTFINAL_Enter(nfe_legacy::entry::FrmNotaFisc& form) override;

    static void ConfiguraGradeNotasNaoTransmitidas(nfe_legacy::entry::FrmNotaFisc& form);
    static void ConfiguraGradeNotasTransmitidas(nfe_legacy::entry::FrmNotaFisc& form);
    static void ConfiguraGradeNotasEmDigitacao(nfe_legacy::entry::FrmNotaFisc& form);
    static void ConfiguraGradeNotasExportadas(nfe_legacy::entry::FrmNotaFisc& form);
    // The action buttons of the transmitted list by the marked rows.
    static void HabilitaAcoesPorSituacao(nfe_legacy::entry::FrmNotaFisc& form);
    // The transmitted notes (in the query's order) under the header of
    // gridtransmitidas, each as if inserted at row 1, with its building colour.
    static void PoeNotasTransmitidas(core::Grade* g, const QVector<nfe::transmission::NotaListada>& notas);
};

} // namespace nfe_legacy::transmission

#pragma once

#include "shell/formularioprotegido.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace core {
class Grade;
class MascaraEdit;
class Registros;
}

namespace sales {

// The quote list: the rows of ORCAMENTO by status or by date; a double click
// opens the quote in the quote form.
class FrmConsultaOrcamento : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmConsultaOrcamento(QWidget* parent = nullptr);

    void Config_Grade();
    void MontaLista();
    void FiltraPorData();

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mostra(core::Registros& r);
    void grid_DblClick();

    QGroupBox* fraCliente;
    QRadioButton* CHKORCAMENTOS;
    QRadioButton* CHKPEDIDOS;
    QRadioButton* CHKCANCELADOS;
    QRadioButton* CHKTODOS;
    QComboBox* CMBCIDADES;
    QGroupBox* fraData;
    core::MascaraEdit* MSKDATAINICIO;
    core::MascaraEdit* MSKDATAFINAL;
    core::Grade* grid;
    QGroupBox* FRAMEACOES;
    QPushButton* BTNSAIR;
};

} // namespace sales

#pragma once

#include "relatorionfe.h"

#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
class MascaraEdit;
} // namespace core

namespace nfe::transmission {

// "Relatório NFE": filters the transmitted notes of one issuing company and prints
// the five NF-e reports. It writes nothing.
class FrmRelatNFE : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmRelatNFE(QWidget* parent = nullptr);

    // The common part of the report buttons: the period check, the query and the
    // "nothing found" message; the report ready to be shown, or nothing.
    std::optional<reports::Relatorio> preparaRelatorio(TipoRelatorioNfe tipo);
    FiltrosRelatorioNfe filtros() const;

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void CarregaEmitenteRelatorio();
    void CarregaCidadesRelatorio();
    void CarregaNaturezasRelatorio();
    void CarregaCfopsRelatorio();
    void MontaGridNaturezas();
    void MontaGridCfops();
    void limpar();
    bool trataTecla(int tecla);
    bool trataEnter(QWidget* campo);
    void confirmaDestinatario();
    void confirmaProduto();
    void saiuDataInicio();
    void saiuDataFim();
    void adiciona(QComboBox* combo, core::Grade* grade, QWidget* seVazio);
    void removeLinha(core::Grade* grade, int linha);
    void marcaSituacao(QCheckBox* marcada);
    void relatorio(TipoRelatorioNfe tipo);
    void erro(const QString& texto);

    QLabel* lblEmitenteNome;
    QLabel* lblEmitenteCNPJ;
    QLabel* lblEmitenteIE;
    QLineEdit* txtcodclipesq;
    QLabel* lblrazaocli;
    QComboBox* cmbcidade;
    QLineEdit* txtCodProd;
    QLabel* lblDescprod;
    QComboBox* CMBNATUOPERPESQ;
    QPushButton* cmdAdd;
    core::Grade* grid;
    QComboBox* cmbCFOP;
    QPushButton* cmdAddCFOP;
    core::Grade* gridCfop;
    core::MascaraEdit* mskdtini;
    core::MascaraEdit* MSKDTFIM;
    QCheckBox* chkautorizado;
    QCheckBox* chkcancelado;
    QCheckBox* chktodos;
    QCheckBox* CHKVENCDUP;
    QPushButton* cmdrelnormal;
    QPushButton* CMDRELNOTAS;
    QPushButton* CMDRELDET;
    QPushButton* cmdRelDup;
    QPushButton* cmdRelCFOP;
    QPushButton* CMDLIMPARPESQ;
    bool m_fornecedor = false;   // the recipient code was chosen as a supplier (F5)
};

// Registers "FrmRelatNFE" in the form registry.
void registraFrmRelatNFE();

} // namespace nfe::transmission

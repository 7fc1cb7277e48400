#pragma once

#include "shell/formularioprotegido.h"

#include <QString>

#include <optional>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace core {
class Grade;
}

namespace helpdesk {

// "Ajuda": the helpdesk's frequently asked questions and their answers, under
// categories of three levels; added, edited, answered, reordered and deleted here.
class FrmAjuda : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmAjuda(QWidget* parent = nullptr);

    void CarregaNivel1();
    void CarregaNivel2();
    void CarregaNivel3();
    void CarregaPerguntas();
    void MontaGradePerguntas();

protected:
    void carrega() override;

private:
    struct Escolha {
        int numero;
        QString texto;
    };
    void btnsub_Click();
    void btnexclui_Click();
    void btnperg_Click();
    void btnexperg_Click();
    void GRIDHISTORICO_Click(int linha);
    void GRIDHISTORICO_DblClick(int linha);
    void responde(int numero);
    std::optional<int> numeroDaLinha(int linha) const;
    std::optional<int> categoria() const;

    QComboBox* CMBTIPOCHAMADA;
    QComboBox* CMBDSC2;
    QComboBox* CMBDSC3;
    QPushButton* btnsub;
    QPushButton* btnexclui;
    QPushButton* btnperg;
    QPushButton* btnexperg;
    QGroupBox* FRAMEHISTORICO;
    core::Grade* GRIDHISTORICO;

    std::optional<Escolha> m_escolha;   // the pending reorder pick
};

} // namespace helpdesk

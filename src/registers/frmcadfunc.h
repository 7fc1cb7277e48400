#pragma once

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"
#include "widgets/mascara.h"

#include <QHash>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeView;
class QFileSystemModel;

namespace core {
class EditMonetario;
class MascaraEdit;
}

namespace registers {

// The employee register: personal data, documents, bank, working hours,
// salary and INSS percentage, employer firm and photo of each employee.
class FrmCadFunc : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmCadFunc(QWidget* parent = nullptr);

    void MOSTRA_PROPRIETARIOS();
    void LISTAGEM_FUNCIONARIO();
    void etiquetas_CARTAOPONTO();

    void btnNovo_Click();
    void btnSalvar_Click();
    void btnExcluir_Click();
    void btnListagem_Click() { LISTAGEM_FUNCIONARIO(); }
    void cmddetalhado_Click();
    void btnCartao_Click() { etiquetas_CARTAOPONTO(); }
    void btnAdvert_Click();
    void btnFoto_Click();
    void btnConfirma_Click();
    void btnExit_Click();
    void txtCod_Enter();
    void pesquisaF5();
    // The photo picker: the folder shown in the file list, and a file of it picked.
    void DirCaminho_Change(const QString& pasta);
    void Arquivos_Click(const QString& arquivo);

    QString caminhoFoto() const { return m_caminhoFoto; }

protected:
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    QString ProximoCodigoFuncionario();
    void LimpaFuncionario();
    void LimpaCamposFuncionario();
    void MostraFuncionario();
    void GravaFuncionario();
    void camposDoFuncionario();
    void enter(QLineEdit* caixa);
    void mostraFoto(const QString& caminho);
    QLineEdit* caixa(const char* nome) const;

    QHash<QString, QLineEdit*> m_caixas;
    QList<QLineEdit*> m_ordem;
    QLineEdit* m_txtCod;
    QLineEdit* m_txtCodEmpr;
    QLineEdit* m_txtNEmpr;
    QLineEdit* m_TXTDATCADFU;
    QLineEdit* m_txtRG1;
    QLineEdit* m_TxtObs;
    core::MascaraEdit* m_TxtRGFU;
    QList<core::MascaraEdit*> m_mascaradas;
    core::EditMonetario* m_MskSalar;
    core::EditMonetario* m_MskINSS;
    QTreeView* m_DirCaminho;
    QFileSystemModel* m_pastas;
    QListWidget* m_Arquivos;
    QLabel* m_imgFoto;
    QPushButton* m_btnFoto;
    QPushButton* m_btnConfirma;
    QString m_pastaAtual;
    QString m_caminhoFoto;
    bool m_carregado = false;          // an employee was loaded by a typed code
    QString m_codigoCarregado;         // the code of the employee shown, for save and delete
    core::LinhaCarregada m_linhaCarregada;
};

} // namespace registers

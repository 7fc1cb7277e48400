#pragma once

#include "ferramenta.h"
#include "integridade.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace schema {

// The tool's steps that live in their own files, wired in when the form is
// registered; a button whose step is not wired does nothing.
struct AcoesManutencao {
    std::function<void(Painel&)> CmdRepara;           // "Reparar Base de Dados"
    std::function<void(Painel&)> cmdRestaura;         // "Restaurar Backup Base de Dados"
    std::function<void(Painel&)> cmdCamposSemUso;     // "Verif. Campos sem uso"
    std::function<void(Painel&)> cmdApagCampTabela;   // "Apaga Tabelas/Campos sem uso"
    std::function<void(Painel&)> cmdCorrCadastro;     // "Corrige Data Cadastro"
    AcoesVerificacao verificacao;                     // undeclared tables and columns within the check
};

// The maintenance tool window. One step runs at a time: the buttons are off
// while it runs. A failing step shows its message and leaves the window usable.
class FrmIntegridade : public QDialog {
    Q_OBJECT
public:
    // declaracoes: the program's when empty.
    explicit FrmIntegridade(AcoesManutencao acoes = {}, QWidget* parent = nullptr, QStringList declaracoes = {});

    Painel& painel() { return m_painel; }
    bool ocupado() const { return m_ocupado; }

    void CmdIncia_Click();                               // VerificaIntegridade
    void FrmIntegridade_CmdRepara_Click();
    void FrmIntegridade_cmdRestaura_Click();
    void FrmIntegridade_cmdCriaCampTabela_Click();
    void FrmIntegridade_cmdRecriaChaveIndice_Click();
    void FrmIntegridade_cmdCamposSemUso_Click();
    void FrmIntegridade_cmdApagCampTabela_Click();
    void FrmIntegridade_cmdCorrCadastro_Click();

private:
    void executa(const std::function<void()>& passo);
    void executaAcao(const std::function<void(Painel&)>& acao);

    AcoesManutencao m_acoes;
    QStringList m_declaracoes;
    Painel m_painel;
    QList<QPushButton*> m_botoes;
    QLabel* m_lblStatus;
    QLabel* m_lblErros;
    QLabel* m_lblPercorrido;
    QProgressBar* m_barra;
    QListWidget* m_lstRelatorio;
    bool m_ocupado = false;
};

// Registers FrmIntegridade with the form registry; the application calls it.
// acoes: the steps of the other files of this area.
void registraFormularios(AcoesManutencao acoes = {});

} // namespace schema

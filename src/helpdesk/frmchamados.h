#pragma once

#include "core/gravacao.h"
#include "shell/formularioprotegido.h"

#include <QDate>
#include <optional>

#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace core {
class Grade;
class MascaraEdit;
class Registros;
}

namespace helpdesk {

struct FiltrosConsulta;

// The helpdesk form: one issuing firm at a time and its calls in four tabs
// (opening and changing calls, closing, the search, and the reference data
// with the technicians' settings).
class FRMCHAMADOS : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FRMCHAMADOS(QWidget* parent = nullptr);
    ~FRMCHAMADOS() override;

    // Routines the other tabs and forms call.
    void MontaGradeConsulta();
    // The exact-match rule of a typed list text: the first item equal to it
    // (case counts) is selected; when none is, the list is left empty.
    static void ValidaItemCombo(QComboBox* combo, const QString& digitado);
    // The company code of the firm the labels show; "" when none.
    QString codigoEmpresa() const;
    // The operator's level read at load ("TEC" for a technician).
    const QString& nivelOperador() const { return m_nivel; }

    // Enter in the call code box: loads the typed call of the firm. The call
    // card and the history put a code in the box and run it.
    void txtCodigo_KeyPress();
    // The customer's systems and modules in the call tab's and the search
    // tab's systems lines.
    void MostraSistemasCliente(const QString& codigoCliente);
    // Opens the call card (twips); a width or height of 0 is refused.
    void MostraCartaoChamado(const QString& legenda, const QString& texto, bool centrado, int largura, int altura,
                             const QString& codigoChamado);
    // The call card's "Visualizar Chamado" and "Fechar Chamado": the call into
    // the first or the closing tab, the card closed, then the box's Enter.
    void VisualizaDoCartao(QDialog* cartao, const QString& codigo);
    void FechaDoCartao(QDialog* cartao, const QString& codigo);
    // A click on a row of the search list (grid row): the call's card, then
    // its code into the closing tab and its customer into the first tab.
    void GRIDCONSULTA_Click(int linha);
    // Asks, then prints the call of the first tab.
    void ImprimeChamado();
    // The search tab: the search, the option adjustment, the blink of the
    // urgent open calls (Timer2, every 1.5 s) and the caption clock (Timer1,
    // every 3 s).
    void PesquisaChamados();
    std::optional<FiltrosConsulta> FiltrosDaTela();
    void AjustaOpcoesPesquisa();
    void Timer2_Timer();
    void Timer1_Timer();
    // The logged-in operator's name kept when the search tab is first entered.
    const QString& operadorDaConsulta() const { return m_operadorConsulta; }
    // Prepares a related call on the first tab (empty code, today's dates,
    // the four texts) with the same customer, lines and files.
    void AbreChamadoRelacionado(const QString& tipo, const QString& subtipo, const QString& relato,
                                const QString& canal);
    // Set once a related call was prepared (read by the closing tab).
    bool chamadoRelacionado() const { return m_chamadoRelacionado; }
    // Enter in the closing tab's code box: loads the firm's open call (the
    // call card runs it after putting a code there).
    void TXTCODIGO2_KeyPress();
    // Storing the attachments list of the first tab for the call being saved
    // (inside the save's transaction).
    void GravaAnexos(const QString& empresa, qlonglong codigo);

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaCabecalho();
    QWidget* montaAbertura();
    QWidget* montaFechamento();
    QWidget* montaConsulta();
    QWidget* montaDados();
    void ligaCampos();

    bool trataTecla(int tecla);
    void escolheEmpresa();
    void carregaEmpresa(const QString& codigo);
    bool empresaMostrada() const;
    void focaPrimeiroCampo();
    void limpaChamado();
    void limpaFormulario();
    void limpaConsulta();
    void mostraContadores();
    void montaGradeHistorico();
    void montaGradeProdutos();
    void montaGradeImpressao();
    void montaGradeTecnicos();
    void carregaListas();
    void carregaOperadoresConsulta();
    void aoTrocarAba(int indice);
    void paraTimer();
    void retomaTimer();
    void txtcodigocliente3_Enter();
    void TXTDATA_GotFocus();

    // Opening and loading a call (the first tab).
    void novoChamado();
    void pesquisaClienteChamado();
    void carregaChamado(qlonglong codigo);
    void txtCodigoCliente_Enter();
    void txtCodigoCliente_LostFocus();
    bool MostraClienteChamado();
    void mostraHistorico();
    void CMDHISTORICO_Click();
    void GRIDHISTORICO_DblClick(int linha);
    void CMBTIPOCHAMADA_Click();
    void CMBTIPOCHAMADA_LostFocus();
    void CMBTIPOCHAMADA_Enter();
    void mostraSubTipo(bool mostra);
    bool TXTOBSERVACAO_KeyPress(QKeyEvent* k);
    void TXTOBSERVACAO_LostFocus();
    void limitaRelato();
    void btnfollow_Click();

    // Saving, excluding and bringing calls back.
    void CMDSALVAR_Click();
    void SalvaChamado();
    std::optional<QString> pedeMotivoPrevisao();
    void continuaCadeia(bool novo, const QString& tipo);
    void cmdexclui_Click();
    void InutilizaChamado(qlonglong codigo);
    bool ofereceReativacao(qlonglong codigo);
    void ofereceReabertura(const QString& codigoTexto);
    QStringList subTiposDe(const QString& tipo);

    // The closing tab.
    void TXTLAUDOTECNICO_GotFocus();
    void TXTDATAFECHAMENTO_LostFocus();
    void limitaLaudo();
    std::optional<qlonglong> confereFinalizacao(bool relacionado);
    bool fechaNoBanco(qlonglong codigo, bool tiraUrgencia);
    void CMDFINALIZAR_Click();
    void FinalizaChamado(qlonglong codigo);
    void preparaChamadoDeSeguimento(const QString& tipo, const QString& relato);
    void CmdFinComAbert_Click();
    void CMDSALVAR2_Click();
    void limpaFechamento();
    void Command2_Click();

    // Products and attachments of the call.
    void adicionaProdutos();
    void GRIDPRODUTOS_DblClick(int linha, int coluna);
    void recalculaTotal();
    bool lstFiles_Arrasto(QEvent* evento);
    void lstFiles_DblClick(QListWidgetItem* entrada);
    void abreAnexo(const QString& entrada);

    // The search tab.
    void entraNaConsulta();
    void cmdLimpa_Click();
    void LimpaFiltrosPesquisa();
    void poeOperadorNosFiltros();
    void cmbdescr_Click();
    void cmbdescr_LostFocus();
    void mostraSubDesc(bool mostra);
    void periodo_LostFocus(core::MascaraEdit* caixa);

    // Reference data (the fourth tab).
    void preparaReferencias();
    void CMDPESQUISAROCORRENCIAS_Click();
    void cmdnovoocorrencia_Click();
    void txtcodocorrencia_Enter();
    void gridocorrencia_DblClick(int linha);
    void cmdsalvarocorrencia_Click();
    void cmdExcluirOcorrencia_Click();
    void listaSubOcorrencias();
    void propoeSubOcorrencia();
    void gridsubocorrencia_DblClick(int linha);
    void cmdSalvarSubOcorrencias_Click();
    void cmdExcluirSubOcorrencias_Click();
    void listaCanais();
    void cmdNovoCanalAtend_Click();
    void GRIDATENDIMENTO_DblClick(int linha);
    void cmdSalvarCanalAtend_Click();
    void cmdExcluirCanalAtend_Click();
    void carregaCanaisDoChamado();
    // The technicians' e-mail settings and the advanced printing.
    void ligaImpressaoAvancada();
    void GRIDTECNICOS_Click(int linha, int coluna);
    void adicionaNumeroImpressao();
    void txtchamadoimp_LostFocus();
    void GRID_IMPRESSAO_DblClick(int linha);
    void cmdimprimirsequencia_Click();
    // "Imprimir" of the search tab: the list, the statistics or the calls per operator.
    void Command1_Click();
    void ListagemChamadosTexto();
    void ListaGrid();
    void ChamadasPorAtendente();

    // The firm.
    QGroupBox* Frame9;
    QLabel* lblEmitenteNome;
    QLabel* lblEmitenteCNPJ;
    QLabel* lblEmitenteIE;
    QTabWidget* TABCHAMADOS;

    // First tab.
    QGroupBox* Frame4;
    QLineEdit* TXTCODIGO;
    core::MascaraEdit* TXTDATA;
    QLineEdit* TXTCODIGOCLIENTE;
    QLineEdit* TXTNOMECLIENTE;
    QLineEdit* TXTCIDADE;
    QLineEdit* TXTTELEFONE;
    QLabel* lblSegmento;
    QLabel* lblsistema;
    QComboBox* CMBFUNCIONARIO;
    QComboBox* cmbTecnico;
    QComboBox* CMBTIPOCHAMADA;
    QComboBox* CMBSUBCHAMADA;
    QComboBox* cmbCanalAtendimento;
    QLineEdit* txtosinterna;
    QCheckBox* chkUrgente;
    QCheckBox* chkPlantao;
    QPlainTextEdit* TXTOBSERVACAO;
    core::MascaraEdit* TXTDTFECHAMENTO;
    core::Grade* GRIDPRODUTOS;
    QLabel* lbltotal;
    QListWidget* lstFiles;
    core::Grade* GRIDHISTORICO;
    QPushButton* btnfollow;
    QPushButton* cmdnovo;
    QPushButton* cmdexclui;
    QPushButton* CMBSAIR;
    QPushButton* CMDHISTORICO;
    QPushButton* CMDSALVAR;

    // Closing tab.
    QGroupBox* Frame5;
    QLineEdit* TXTCODIGO2;
    QLineEdit* TXTCODIGOCLIENTE2;
    QLineEdit* TXTNOMECLIENTE2;
    QLineEdit* TXTTEL1;
    QLineEdit* TXTDATAFECHAMENTO;
    QComboBox* CMBTECNICOFECHAMENTO;
    QPlainTextEdit* TXTLAUDOTECNICO;
    QLabel* LBLTOTAL1;
    QPushButton* CMDFINALIZAR;
    QPushButton* CmdFinComAbert;
    QPushButton* CMDSALVAR2;
    QPushButton* CMDSAIR3;
    QPushButton* Command2;

    // Search tab.
    QGroupBox* Frame2;
    QRadioButton* OPTABERTA;
    QRadioButton* OPTFECHADAS;
    QRadioButton* OPTTODAS;
    QRadioButton* OPTCANCELADAS;
    QRadioButton* optAtraso;
    QCheckBox* chkUrgentePesquisa;
    QCheckBox* chkPlantao2;
    QCheckBox* chkdeslocamento;
    QCheckBox* chktrab;
    QCheckBox* chkPabx;
    QCheckBox* chkdesativacolorir;
    QRadioButton* OPTABERTURA;
    QRadioButton* OPTFECHAMENTO;
    QRadioButton* optDataPrev;
    core::MascaraEdit* TXTPERIODO1;
    core::MascaraEdit* TXTPERIODOFINAL;
    QPushButton* cmdLimparDt;
    QRadioButton* OPTABERTURAORDEM;
    QRadioButton* OPTFECHAMENTOORDEM;
    QRadioButton* OPTPREVISAO;
    QComboBox* cmbdescr;
    QComboBox* cmbSubDesc;
    QComboBox* CMBCIDADES;
    QComboBox* cmbatendenteconsulta;
    QComboBox* cmbtecnicoconsulta;
    QComboBox* cmblocalizacaoconsulta;
    QCheckBox* chkInativos;
    QLineEdit* TXTCODIGOCLIENTE3;
    QLineEdit* TXTNOMECLIENTE3;
    QLineEdit* txtpesquisatexto;
    QPushButton* Command3;
    QPushButton* cmdLimpa;
    QPushButton* CMDSAIR;
    core::Grade* GRIDCONSULTA;
    QLabel* LBLCHAMADOABERTO;
    QLabel* lblSomaChamados;
    QLabel* lblsistema2;
    QPushButton* Command1;
    QCheckBox* CHKDETALHADO;
    QCheckBox* chklist;

    // Fourth tab.
    QGroupBox* Frame8;
    QLineEdit* txtcodocorrencia;
    QLineEdit* txtdescocorrencia;
    QCheckBox* CHKSMS;
    QLineEdit* TXTPESQOCORRENCIA;
    QPushButton* CMDPESQUISAROCORRENCIAS;
    core::Grade* gridocorrencia;
    QPushButton* cmdnovoocorrencia;
    QPushButton* cmdsalvarocorrencia;
    QPushButton* cmdExcluirOcorrencia;
    QLineEdit* txtCodSubOcorrencia;
    QLineEdit* txtSubOcorrencia;
    core::Grade* gridsubocorrencia;
    QPushButton* cmdNovoSubOcorrencias;
    QPushButton* cmdSalvarSubOcorrencias;
    QPushButton* cmdExcluirSubOcorrencias;
    QLineEdit* txtCodCanalAtend;
    QLineEdit* txtDescTipoCanalAtend;
    core::Grade* GRIDATENDIMENTO;
    QPushButton* cmdNovoCanalAtend;
    QPushButton* cmdSalvarCanalAtend;
    QPushButton* cmdExcluirCanalAtend;
    core::Grade* GRIDTECNICOS;
    QLineEdit* txtchamadoimp;
    QPushButton* cmdaddimp;
    core::Grade* GRID_IMPRESSAO;
    QPushButton* cmdimprimirsequencia;
    QPushButton* cmdcadatendente;
    QPushButton* cmdcadcli;

    // The search tab's blink timer and the caption clock.
    QTimer* Timer2;
    QTimer* Timer1;

    // Form state.
    QString m_nivel;
    QString m_localizacaoCarregada;   // operator holding the loaded call; "" for a new call
    bool m_chamadoRelacionado = false;
    core::LinhaCarregada m_chamadoCarregado;   // the loaded call's row, for its save
    qlonglong m_codigoCarregado = 0;
    std::optional<QDate> m_previsaoGravada;    // the loaded call's stored forecast
    qlonglong m_codigoFechamento = 0;            // the open call loaded into the closing tab
    bool m_cadeia = false;                      // the follow-up chain of an initial installation
    bool m_migracao = false;
    bool m_ocorrenciaNova = false;    // "Novo" proposed the code in the box: saving only inserts
    bool m_tratando = false;          // a message is being shown from a focus handler
    bool m_timerParado = false;
    QList<int> m_anexosRemovidos;     // stored attachments "REMOVER" took off the list
    bool m_fasePisca = false;         // the blink phase
    bool m_filtrosDaEmpresa = false;  // the firm's CNPJ is the one the trip and on-duty filters are for
    bool m_ajustando = false;         // the search options are being adjusted
    QString m_operadorConsulta;       // the operator's name, kept on first entering the search tab

public:
    QString foconotecnico;
};

} // namespace helpdesk

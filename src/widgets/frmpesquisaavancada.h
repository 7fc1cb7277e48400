#pragma once

#include "core/pesquisa.h"
#include "core/registros.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;

namespace core {

class Grade;

// The advanced search dialog: choose a column (F1), type, see the matching
// rows, pick one with Enter. F2 switches between "starts with" and "contains".
// The form sees keys before its controls. It reads the module's search
// definition when it is built and leaves the picked key in the module result.
class FrmPesquisaAvancada : public QDialog {
    Q_OBJECT
public:
    explicit FrmPesquisaAvancada(QWidget* parent = nullptr);

    // The first position (from 1 up to the number of declared columns) at
    // which the list holds the text; 0 when none.
    int PESQUISA_ARRAY(const QStringList& lista, const QString& texto) const;
    QString FORMAT_PESQUISA(const QString& expressao) const;

    // The search: todas true fills the grid whatever the count (Enter).
    void ExecutaPesquisaAvancada(bool todas);
    // The blinking of the found-rows notice (Timer1's work).
    void Timer1_Timer();
    bool buscaDinamica() const { return m_dinamica; }

protected:
    // FrmPesquisaAvancada2 puts the search controls inside Frame1.
    FrmPesquisaAvancada(bool comMoldura, QWidget* parent);
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void monta(bool comMoldura);
    void carrega();
    void montaCabecalho();
    void preencheGrade();
    void pesquisaNoEvento(bool todas);
    void alternaBuscaDinamica();
    void corDaSelecao(bool comFoco);
    void escondeAviso();

    const DefinicaoPesquisa& m_def;
    QComboBox* m_cmbCampos;
    QLineEdit* m_txtPesq;
    Grade* m_grid;
    QLabel* m_lbl1;
    QLabel* m_label2;
    QLabel* m_label1;
    QLabel* m_lblMsg;
    QLabel* m_imgSeta;
    QLabel* m_lblQtd = nullptr;
    QFrame* m_frame1 = nullptr;
    QTimer* m_timer1;
    Registros m_registros;
    bool m_dinamica = false;
    bool m_limpando = false;
};

// The same dialog with its search controls inside a frame and its designed size.
class FrmPesquisaAvancada2 : public FrmPesquisaAvancada {
    Q_OBJECT
public:
    explicit FrmPesquisaAvancada2(QWidget* parent = nullptr);
};

// The picked key of the last advanced search ("" when none was picked).
QString& RESULTADO_PESQUISA_AVANCADA();

// Open the dialog on the declared search and return the picked key, "" when
// the operator left without a choice; the declared columns and filters are
// emptied afterwards. Widths in twips.
QString AbrePesquisaAvancada(const QString& titulo, const QString& chave, const QString& tabela, int larguraGrade,
                             const QString& fonte, int tamanhoFonte, const QString& tituloInicial);
QString AbrePesquisaAvancada2(const QString& titulo, const QString& chave, const QString& tabela,
                              int larguraGrade, const QString& fonte, int tamanhoFonte,
                              const QString& tituloInicial);

} // namespace core

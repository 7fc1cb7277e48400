#pragma once

#include "core/construtor.h"

#include <QDialog>

#include <exception>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace core {

class Grade;

// The statements of the simple searches, with the typed text bound; the
// pattern follows the dynamic-search flag (on: anywhere, off: at the start).
Instrucao InstrucaoPesquisaSimples(const QString& campos, const QString& tabela, const QString& colunaPesquisa,
                                   const QString& colunaOrdem, const QString& texto, bool dinamica);
Instrucao InstrucaoPesquisaDetalhada(const QString& chave, const QString& tabela, const QString& nome,
                                     const QString& cidade, const QString& endereco, const QString& telefone,
                                     const QString& colunaPesquisa, const QString& condicaoExtra,
                                     const QString& texto, bool dinamica);
Instrucao InstrucaoPesquisaProduto(const QString& texto, bool dinamica);

// What the three simple search dialogs share: the search box TXTPESQ, the
// grid GRID, dynamic search switched by F2, a search on every change whose
// fill a newer keystroke interrupts, and Enter or a double-click on the grid
// picking column 0 of the current row.
class BuscaSimples : public QDialog {
    Q_OBJECT
public:
    const QString& resultado() const { return m_resultado; }
    bool buscaDinamica() const { return m_dinamica; }
    // Runs the search of the current text.
    void pesquisa();
    // Adds the dialog's firm name to the caption, as on activation.
    void ativa();
    void done(int r) override;

protected:
    explicit BuscaSimples(QWidget* parent);
    void montaBase(QLabel* rotuloDinamica, QWidget* acima);
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* e) override;

    void alternaBuscaDinamica();
    void mostraBuscaDinamica();
    // False when a newer search started or the dialog closed while events ran.
    bool continua(int geracao);
    void escolhe();

    virtual void reiniciaGrade() = 0;
    virtual bool limpaTexto() const { return true; }
    virtual void executa(const QString& texto, int geracao) = 0;
    virtual void enterNoTexto();
    virtual void esc();
    // A failed search: the message; the simple search ends with no result instead.
    virtual void falhou(const std::exception& e);

    QLineEdit* m_txtPesq;
    Grade* m_grid;
    QLabel* m_rotuloDinamica = nullptr;
    QString m_resultado;
    bool m_dinamica = false;
    bool m_ativado = false;
    bool m_fechado = false;
    bool m_limpando = false;
    int m_geracao = 0;
};

// One-column list of any table, searched on one column.
class FrmPesquisa : public BuscaSimples {
    Q_OBJECT
public:
    FrmPesquisa(const QString& campos, const QString& tabela, const QString& titulo, const QString& colunaPesquisa,
                const QString& colunaOrdem, QWidget* parent = nullptr);
protected:
    void reiniciaGrade() override;
    void executa(const QString& texto, int geracao) override;
    void falhou(const std::exception& e) override;
private:
    QString m_campos, m_tabela, m_colunaPesquisa, m_colunaOrdem;
};

// Code, name, city, address and phone of a party table; the options choose
// the column searched (F5 to F8 choose them too).
class FrmPesqDet : public BuscaSimples {
    Q_OBJECT
public:
    struct Colunas {
        QString chave, tabela, nome, cidade, endereco, telefone, condicaoExtra;
    };
    FrmPesqDet(const Colunas& colunas, const QString& titulo, QWidget* parent = nullptr);
    void ConfiguralblBtn() {}
protected:
    void reiniciaGrade() override;
    void executa(const QString& texto, int geracao) override;
    void enterNoTexto() override;
    void esc() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
private:
    void escolheColuna(const QString& coluna);
    Colunas m_c;
    QString m_colunaPesquisa;
    QRadioButton* m_optNome;
    QRadioButton* m_optCid;
    QRadioButton* m_optEnd;
    QRadioButton* m_optTel;
    QLabel* m_skinLabel1;
};

// Products with stock and sale price, of every status.
class FrmPesqProd : public BuscaSimples {
    Q_OBJECT
public:
    explicit FrmPesqProd(QWidget* parent = nullptr);
protected:
    void reiniciaGrade() override;
    bool limpaTexto() const override { return false; }
    void executa(const QString& texto, int geracao) override;
};

// The first field of the picked row; "" when nothing is picked or an error
// stopped the dialog.
QString PesquisaSimples(const QString& campos, const QString& tabela, const QString& titulo,
                        const QString& colunaPesquisa, const QString& colunaOrdem);
// The code of the picked row, else PESQUISA_INICIAL. The further column and
// the status hint are not used.
QString PesquisaDetalhada(const QString& chave, const QString& tabela, const QString& titulo, const QString& nome,
                          const QString& cidade, const QString& endereco, const QString& telefone,
                          const QString& colunaAdicional, const QString& condicaoExtra);
QString PesquisaDetalhada2(const QString& chave, const QString& tabela, const QString& titulo, const QString& nome,
                           const QString& cidade, const QString& endereco, const QString& telefone,
                           const QString& status);
// PROD_CODIGO of the picked product; "" when none.
QString PesquisaProduto();

} // namespace core

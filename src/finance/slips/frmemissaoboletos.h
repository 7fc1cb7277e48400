#pragma once

#include "shell/formularioprotegido.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace finance::slips {

class PaginaBoleto;

// Installation setting: seconds the monthly window's print queue waits for a
// page ready to print (holding "CEP") before the tick ends without printing.
inline constexpr const char* ChaveEsperaPaginaBoleto = "TEMPO_ESPERA_PAGINA_BOLETO";
inline constexpr int EsperaPaginaBoletoPadrao = 30;

// What the two slip issue windows share: the slip page of the slip server,
// the receivable number box whose Enter writes that receivable's slip, the
// number box pointing a slip out to the page, the slip message, printing the
// page, the print queue worked by a timer, the remittance and F3.
class EmissaoBoletosBase : public shell::FormularioProtegido {
    Q_OBJECT
public:
    // One tick of the print queue (the timer only calls it).
    virtual void Timer1_Timer() = 0;
    bool imprimindo() const;
    PaginaBoleto& pagina() const { return *m_pagina; }

protected:
    explicit EmissaoBoletosBase(QWidget* parent);

    virtual QString codigoEmpresa() const = 0;
    virtual QString nomePagina() const = 0;
    virtual QString separadorSacado() const = 0;
    // After the receivable was found (its number), and at the end of the Enter.
    virtual void contaEncontrada(qlonglong) {}
    virtual void fimEmissao() {}
    QString tabela() const;

    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void done(int r) override;

    // Enter in the account box.
    void EmiteBoletoConta();
    // The page address read from the settings, and the page loaded.
    QString enderecoPagina() const;
    void navegaPagina();
    // Refreshes the page (for the print queue: the next queued slip); false
    // after telling the operator it could not load.
    bool atualizaPagina(bool paraImprimir = false);
    // Prints the page shown; false after telling the operator why not.
    bool ImprimePaginaBoleto();
    // CONFIRMADO "S" on the slip whose receivable number the account box holds.
    void confirmaBoletoDaCaixa();
    // Switches the timer; the button's caption tells what it does next.
    void alternaFila(QPushButton* botao);
    void paraFila();
    void avisa(const QString& texto);

    QLineEdit* m_text3;
    QLineEdit* m_text2;
    QLineEdit* m_text1;
    QLineEdit* m_txtObs;
    QLabel* m_label1;
    QLabel* m_label4;
    PaginaBoleto* m_pagina;
    QTimer* m_timer1;
    QPushButton* m_command3;   // "Imprimir Boletos"
    QPushButton* m_command5;   // "Imprime Boletos"
    QPushButton* m_command10;  // "Gera Remessa"
    bool m_noTique = false;
};

// "Emissão Boletos": the counter window of firm 2's single slips (BOLETO).
class Boletos_php : public EmissaoBoletosBase {
    Q_OBJECT
public:
    explicit Boletos_php(QWidget* parent = nullptr);
    void Timer1_Timer() override;

protected:
    QString codigoEmpresa() const override { return QStringLiteral("2"); }
    QString nomePagina() const override { return QStringLiteral("boleto_bradesco.php"); }
    QString separadorSacado() const override { return QStringLiteral("  -   "); }
    void carrega() override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void GeraBoletosGerador();
    void Command5_Click();
    void Command10_Click();
    // "Exportar Boletos Web" and "Exportar Bol. Pago Web": the question, both
    // buttons hidden and Label5 showing the progress while the run lasts.
    void exportaWeb(bool pagos);

    QLabel* m_label5;
    QPushButton* m_exportrem;
    QPushButton* m_btnbolpg;
    bool m_gerador = false;
};

// "Emissão Boletos Mensal": firm 1's monthly fee slips (BOLETO2), the monthly
// run and its print queue.
class Boletos_php2 : public EmissaoBoletosBase {
    Q_OBJECT
public:
    explicit Boletos_php2(QWidget* parent = nullptr);
    void Timer1_Timer() override;
    bool modoLinha() const { return m_modoLinha; }
    int contagemImpressos() const { return m_impressos; }
    bool fimDaFila() const { return m_fimDaFila; }

protected:
    QString codigoEmpresa() const override { return QStringLiteral("1"); }
    QString nomePagina() const override { return QStringLiteral("boleto_bradesco2.php"); }
    QString separadorSacado() const override { return QStringLiteral("  -  "); }
    void carrega() override;
    void contaEncontrada(qlonglong numero) override { m_ultimaConta = numero; }
    void fimEmissao() override;

private:
    void GeraBoletosMes();
    void Command6_Click();
    void Command1_Click();
    void cmdGerarEmail_Click();
    void Command4_Click();
    void Command5_Click();
    void EmissaoMensalGeraRemessa();
    void paginaCompleta();

    QPushButton* m_command2;
    QPushButton* m_command6;
    QPushButton* m_command1;
    QPushButton* m_cmdGerarEmail;
    QPushButton* m_command4;
    bool m_modoLinha = false;
    int m_impressos = 0;
    bool m_fimDaFila = false;
    qlonglong m_ultimaConta = 0;
    bool m_passeEmail = false;
    QString m_dataOffline;
};

} // namespace finance::slips

#pragma once

#include "shell/formularioprotegido.h"

#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace finance::slips {

// The log of the paid-slip import, in the program's folder.
inline constexpr const char* LogBoletosNaoEncontrados = "LOG_BOLETOS_NAO_ENCONTRADOS.TXT";

// "Importar e Exportar": the bank's text files (the paid-slip return file,
// the account statement and its fee sum) and the NF-e text import, on one
// chosen file.
class Frmimport : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit Frmimport(QWidget* parent = nullptr);

    // The chosen file's full path; empty before a choice.
    QString CaminhoArquivoImportacao() const { return m_caminho; }
    void ImportaBoletosPagos();
    static QString caminhoDoLog();

protected:
    void carrega() override;
    void done(int r) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void escolheArquivo();
    // The log emptied, then the two checks with their messages; the lines.
    bool preparaArquivo(QStringList& linhas);
    void Impextrato_Click();
    void cmdsomatarifa_Click();
    void Command1_Click();

    QPushButton* m_cmdArquivo;
    QLineEdit* m_txtArquivo;
    QPushButton* m_btnbolpago;
    QPushButton* m_impextrato;
    QPushButton* m_cmdsomatarifa;
    QPushButton* m_cmdAplic;
    QPushButton* m_command1;
    QLineEdit* m_txtCart;
    QLineEdit* m_mskMes;
    QLabel* m_lblAguarde;
    QString m_caminho;
};

} // namespace finance::slips

#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {

// A question with two or three answer buttons, one under the other.
class FrmPergunta : public QDialog {
    Q_OBJECT
public:
    // Width and height in twips as text; a text that is no number keeps the
    // designed size and places.
    FrmPergunta(const QString& legenda1, const QString& legenda2, const QString& legenda3,
                const QString& mensagem, const QString& largura, const QString& altura, QWidget* parent = nullptr);
    // "1", "2" or "3" for the button clicked; "0" when closed otherwise.
    QString resposta() const { return m_resposta.isEmpty() ? QStringLiteral("0") : m_resposta; }
    void done(int r) override;
private:
    QPushButton* m_cmd[3];
    QLabel* m_lblMsg;
    QString m_resposta;
};

QString Pergunta2Opcoes(const QString& legenda1, const QString& legenda2, const QString& mensagem,
                        const QString& largura, const QString& altura);
QString Pergunta3Opcoes(const QString& legenda1, const QString& legenda2, const QString& legenda3,
                        const QString& mensagem, const QString& largura, const QString& altura);

// A one-line text prompt with a counter of typed characters.
class frmSolicitaTexto : public QDialog {
    Q_OBJECT
public:
    explicit frmSolicitaTexto(QWidget* parent = nullptr);
    // Typed characters become upper case (pasted text stays as it is).
    bool CAIXA_ALTA = false;
    void configura(const QString& titulo, const QString& descricao, int tamanhoFonte, int tamanhoMaximo,
                   const QString& proposto = {});
    const QString& resposta() const { return m_resposta; }
protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
private:
    void confirma();
    QLabel* m_lblDescricao;
    QLineEdit* m_txtConteudo;
    QLabel* m_lblRestante;
    QPushButton* m_cmdOk;
    int m_maximo = 0;
    QString m_resposta;
};

// The confirmed text; "" when left without confirming. tamanhoMaximo 0: no limit.
// The box starts with the proposed text, all of it selected.
QString SolicitaTexto(const QString& titulo, const QString& descricao, int tamanhoFonte, bool caixaAlta,
                      int tamanhoMaximo, const QString& proposto = {});

} // namespace core

#pragma once

#include "shell/formularioprotegido.h"

#include <QList>
#include <QString>

#include <optional>

class QGridLayout;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace core {
class Grade;
}

namespace helpdesk {

// What the systems and the modules registers share: a name, a note, the list
// of the active rows and the four buttons. Each register gives its table and
// its messages.
class FrmCadNomes : public shell::FormularioProtegido {
    Q_OBJECT
public:
    struct Textos {
        QString tabela;
        QString rotuloNome;        // "Nome do Sistema"
        QString rotuloLista;       // "Sistemas"
        QString nomeVazio;
        QString nomeUsado;
        QString alterado;
        QString salvo;
        QString perguntaExclusao;
        QString vinculado;
        QString excluido;
    };

protected:
    FrmCadNomes(const QString& nome, const QString& legenda, Textos textos, QWidget* parent);
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

    // The register's own parts: what a save writes with the row, what the
    // list of a chosen row shows, what the deletion leaves.
    virtual void aoLimpar() {}
    virtual void aoEscolher() {}
    virtual std::optional<QList<qlonglong>> modulosParaGravar() const { return std::nullopt; }
    virtual bool exclui(qlonglong codigo) = 0;   // false: linked

    void Novo();
    void Carrega();
    void Salva();
    void Exclui();
    void escolheLinha(int linha);

    const Textos m_textos;
    std::optional<qlonglong> m_codigo;
    QGridLayout* m_grade;
    QLineEdit* txtNome;
    QPlainTextEdit* txtObservacao;
    QPushButton* cmdSalvar;
    QPushButton* cmdExcluir;
    QPushButton* cmdNovo;
    QPushButton* cmdSair;
    core::Grade* GRID;
};

} // namespace helpdesk

#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QTimer;

namespace shell {

// Globals the load sets for the service calls: the audio player program of
// the call recordings and the root folder of those recordings.
QString& REPRODUTOR_AUDIO();
QString& DIRETORIO_AUDIOS();

// What the main window asks of other parts of the program. Each has a default
// until its part installs the real one.
struct GanchosPrincipal {
    // The administrator prompt (PedeSenhaAdm): true when an operator of level
    // "ADM" authorised; the prompt shows its own refusals. Default: refuses.
    std::function<bool()> PedeSenhaAdm;
    // The master-password box (frmsenhainvisivel) and the check of what was
    // typed, in upper case, against SENHA_MESTRA: true on a match. Default: refuses.
    std::function<bool(QWidget* parent)> ConfereSenhaMestra;
    // The technician reminder of the service calls, every 10 seconds. Default: nothing.
    std::function<void()> AvisaTecnicoOcioso;
};
GanchosPrincipal& ganchosPrincipal();
void reiniciaGanchosPrincipal();   // back to the defaults

// The certificate warning for one company, or nothing: expired, expiring today
// or within 30 days. The stored text is read as a dd/mm/yyyy date.
std::optional<QString> MensagemVencimentoCertificado(const QString& codigo, const QString& nome,
                                                     const QString& vencimento, const QDate& hoje);

// The main window's caption at this moment.
QString TituloPrincipal();

// One entry of the main window's menus.
struct EntradaMenu {
    enum class Acao {
        Portao,        // the form through the rights gate
        Livre,         // the form, without the gate
        Nenhuma,       // no action (hidden entries)
        Permissao,     // PedeSenhaAdm, then the rights editor
        Configuracoes, // PedeSenhaAdm, then the general settings
        AcertaNfe,     // the master password, then the note correction
        Sair,
    };
    QString menu;        // objectName of the menu that holds it (empty: the menu bar)
    QString controle;    // objectName of the entry
    QString legenda;
    QString formulario;
    QString titulo;      // the form's caption
    Acao acao = Acao::Nenhuma;
    bool modal = true;
    bool oculto = false;   // hidden in the design
};
const QList<EntradaMenu>& EntradasMenu();

// The main window: the menus that open every form, the reference fills and the
// certificate warning at load, the clock caption and the stop file (Timer1),
// the technician reminder (Timer2). Closing it ends the program.
class MDICadastros : public QDialog {
    Q_OBJECT
public:
    explicit MDICadastros(QWidget* parent = nullptr);

    // The window's load; the first show runs it from the event loop, so that an
    // error it raises reaches the program's error handler.
    void carrega();
    bool carregado() const { return m_carregado; }
    void Timer1_Timer();
    void Timer2_Timer();
    // Runs what the entry of this control does.
    void aciona(const QString& controle);
    QAction* acao(const QString& controle) const;
    QMenu* menu(const QString& nome) const;

protected:
    void showEvent(QShowEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    void montaMenus();
    void executa(const EntradaMenu& e);
    void abreFormulario(const EntradaMenu& e);
    void preencheReferencias();
    void AvisaVencimentoCertificado();

    QMenuBar* m_menus;
    QTimer* m_timer1;
    QTimer* m_timer2;
    bool m_carregado = false;
    bool m_mostrada = false;
};

} // namespace shell

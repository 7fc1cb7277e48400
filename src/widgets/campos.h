#pragma once

#include <QList>

#include <functional>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QFocusEvent;
class QKeyEvent;
class QPushButton;

class QLineEdit;

namespace core {

// A caption above its field, the caption the field's buddy (its accelerator
// gives the field the focus): one small column of the two, without margins.
QWidget* ComLegenda(const QString& legenda, QWidget* campo);

// A named button that never becomes the window's default, so Enter in a
// field stays the field's.
QPushButton* BotaoSemPadrao(const char* nome, const QString& legenda);
// A named list box the operator may also type in: a typed text is neither
// added to the list nor completed from it; twenty lines show when it opens.
QComboBox* CaixaDigitavel(const char* nome);
// Return or the keypad's Enter.
bool EhEnter(const QKeyEvent* tecla);

// A rectangle drawn around fields, painted with the focus colours.
class Forma : public QWidget {
    Q_OBJECT
public:
    explicit Forma(QWidget* parent = nullptr);
    int FillColor() const { return m_preenchimento; }
    void setFillColor(int cor);
    int BorderColor() const { return m_borda; }
    void setBorderColor(int cor);
protected:
    void paintEvent(QPaintEvent*) override;
private:
    int m_preenchimento = 0xFFFFFF;
    int m_borda = 0;
};

// The colours of one scheme, as colour numbers.
struct EsquemaCores {
    int fundoCampo = 0;
    int textoCampo = 0;
    int forma = 0;
};
struct CoresDosCampos {
    EsquemaCores comFoco;          // green field, black text
    EsquemaCores semFoco;          // black field, green text
    EsquemaCores comFocoAzul;      // blue field, white text
    EsquemaCores semFocoBranco;    // white field, black text
};
// The four schemes; set by IniciaCores (already set when the program starts).
CoresDosCampos& CORES_CAMPOS();
void IniciaCores();

// The field takes the scheme's background and text; each shape given takes
// the scheme's shape colour as its fill and border.
void CorComFoco(QWidget* campo, Forma* forma1 = nullptr, Forma* forma2 = nullptr, Forma* forma3 = nullptr);
void CorSemFoco(QWidget* campo, Forma* forma1 = nullptr, Forma* forma2 = nullptr, Forma* forma3 = nullptr);
void CorComFocoAzul(QWidget* campo, Forma* forma1 = nullptr, Forma* forma2 = nullptr, Forma* forma3 = nullptr);
void CorSemFocoBranco(QWidget* campo, Forma* forma1 = nullptr, Forma* forma2 = nullptr, Forma* forma3 = nullptr);
// Text and background colours given as the decimal text of colour numbers.
void DefineCores(QWidget* controle, const QString& corTexto, const QString& corFundo);
// Background and text colours of a field, as colour numbers.
void pintaCampo(QWidget* campo, int corFundo, int corTexto);
int corFundoDoCampo(const QWidget* campo);
int corTextoDoCampo(const QWidget* campo);

// Selects the whole text of a text, masked or editable combo box; a box that
// has no selectable text is left alone.
void SelecionaTexto(QWidget* controle);

// Letters typed into the box become capitals as they are typed; the caret stays.
void MaiusculasAoDigitar(QLineEdit* caixa);
// Post the key to the program's focused widget (never to other programs); the
// key acts after the current event returns.
void EnviaTab();
void EnviaEnd();
// Moves the focus now to the next control of de's window that Tab would reach
// (enabled, visible, taking Tab focus); nothing when there is none.
void FocaProximoCampo(QWidget* de);
void AbreListaCombo(QComboBox* combo);
// The control's type name in upper case: "TEXTBOX", "MASKEDBOX", "COMBOBOX", ...
QString TipoObjeto(const QObject* controle);

// The character code of a key the way key-press handlers see it: the
// character, Backspace 8, Enter 13, Esc 27; 0 for keys that type nothing
// (arrows, function keys, Ctrl combinations).
int codigoDaTecla(const QKeyEvent* e);
// A focus change towards a drop-down list or a context menu: the field is not being left.
bool paraUmaLista(const QFocusEvent* e);

// The key code of a key press for a control of the form's own window while
// the form is enabled; 0 for every other event (keys of a dialog or message
// shown over the form among them).
int TeclaDaJanela(const QWidget* form, const QObject* objeto, const QEvent* evento);

// A form's key preview: the form's handler sees every key pressed in the form
// before the control that has the focus. Called from the form's event filter
// on the application; trata gets the key code and answers whether it acted on
// the key, setting the code to 0 to take it. A key taken stops there; a key
// acted on but not taken goes on to the control once (and to its parents when
// the control ignores it) without reaching the handler again; any other key
// goes its usual way. True when the event is to stop at the filter.
class PreviaDeTeclas {
public:
    bool filtra(const QWidget* form, QObject* objeto, QEvent* evento, const std::function<bool(int& tecla)>& trata);

private:
    bool m_reentregando = false;
};

// Key strokes for the program's own focused widget.
class cSendKeys {
public:
    // The virtual-key code of the first character (its key on a US layout,
    // without the shift state); 0xFF when no key types it.
    quint8 KeyCode(const QString& caractere) const;
    void KeyDown(quint8 teclaVirtual) const;
    void KeyUp(quint8 teclaVirtual) const;
};

// The field conventions in one object: the focused field selects its text and
// takes the focus colours, loses them on leaving, and Enter moves to the next
// field without typing anything. Owned by the field.
class ComportamentoCampo : public QObject {
    Q_OBJECT
public:
    enum class Cores { Nenhuma, VerdePreto, AzulBranco };
    struct Opcoes {
        Cores cores = Cores::VerdePreto;
        bool selecionaTexto = true;
        bool enterAvanca = true;
        bool abreLista = false;        // combo boxes: drop the list open on entry
        QList<Forma*> formas;          // up to three shapes around the field
        // A field a mode paints red (RGB 255,0,0) keeps its red: no colour
        // change while the background of vermelho (the field itself when
        // null) is red.
        bool mantemVermelho = false;
        QWidget* vermelho = nullptr;
    };
    static ComportamentoCampo* aplica(QWidget* campo, const Opcoes& opcoes);
    static ComportamentoCampo* aplica(QWidget* campo) { return aplica(campo, Opcoes {}); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    ComportamentoCampo(QWidget* campo, const Opcoes& opcoes);
    void pinta(bool comFoco);
    QWidget* m_campo;
    Opcoes m_opcoes;
    QList<QPointer<Forma>> m_formas;
};

} // namespace core

#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPushButton;

namespace core {

// The installed printers, in the platform's order; tests install their own.
class CatalogoImpressoras {
public:
    virtual ~CatalogoImpressoras() = default;
    virtual QStringList nomes() const = 0;
    virtual QString padrao() const = 0;   // the platform's default printer, empty when none
};
CatalogoImpressoras& catalogoImpressoras();
void instalaCatalogoImpressoras(CatalogoImpressoras* substituto);   // nullptr restores the real one

// Raw bytes to an installed printer through the print spooler: on Windows the spooler's
// RAW data type, elsewhere "lp -d <printer> -o raw" run with an argument list.
// Tests install one that captures the bytes.
class CanalImpressao {
public:
    virtual ~CanalImpressao() = default;
    // False with the reason in erro when the spooler refused the job.
    virtual bool enviaBruto(const QString& impressora, const QByteArray& dados, QString& erro) = 0;
};
CanalImpressao& canalImpressao();
void instalaCanalImpressao(CanalImpressao* substituto);   // nullptr restores the real one

// The printer the program's own printing uses; the platform's default until one is selected.
QString impressoraAtual();
void reiniciaImpressoraAtual();   // tests: back to the default

void ListaImpressoras(QComboBox* lista);
void ListaImpressoras(QListWidget* lista);

// The first installed printer whose name equals this one, both without backslashes
// ("\\SERVIDOR\HP" and "SERVIDORHP"), exactly; empty when none.
QString impressoraInstalada(const QString& nome);
// Makes that printer the current one; with no match the current printer stays.
void SelecionaImpressora(const QString& nome);

// Empties IMPRESSORA_ESCOLHIDA, shows FrmEscolheImpressora and selects the printer picked;
// without a pick it says the default printer will be used. True when one was picked.
bool EscolheImpressora(QWidget* parent);

class FrmEscolheImpressora : public QDialog {
    Q_OBJECT
public:
    explicit FrmEscolheImpressora(QWidget* parent = nullptr);
protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
private:
    void cmdImprimir_Click();
    QComboBox* m_cmbImpr;
    QPushButton* m_cmdImprimir;
};

// Control sequences of Epson ESC/P printers, written to the shared output file number 1.
// Nothing follows a sequence but its text; the caller ends lines itself.
// Amounts are one byte (0 to 255); another amount throws ErroConversao.
class CLASSE_EPSON {
public:
    void COMPRIMIDO(const QString& texto);
    void DESCOMPRIMIDO();
    void SUPER_COMPRIMIDO();
    void ESPACAMENTO_1_8();
    void ESPACAMENTO_7_72();
    void ESPACAMENTO_1_6();
    void ESPACAMENTO_216_MANUAL(int quantidade);
    void ESPACAMENTO_72_MANUAL(int quantidade);
    void TAMANHO_CARAC_10CPI(const QString& texto);
    void TAMANHO_CARAC_12CPI(const QString& texto);
    void CONDENSADO_ATIVA(const QString& texto);
    void CONDENSADO_DESATIVA();
    void TAMANHO_DUPLO_1_LINHA_ATIVA(const QString& texto);
    void TAMANHO_DUPLO_1_LINHA_DESATIVA();
    void TAMANHO_DUPLO_ATIVA(const QString& texto);
    void TAMANHO_DUPLO_DESATIVA(const QString& texto);
    void NEGRITO_ATIVA(const QString& texto);
    void NEGRITO_DESATIVA();
    void NEGRITO_DESATIVA_PARAMETRO(const QString& texto);
    void PASSADA_DUPLA_ATIVA(const QString& texto);
    void PASSADA_DUPLA_DESATIVA();
    void SOBREESCRITO_ATIVA(const QString& texto);
    void SUBESCRITO_ATIVA(const QString& texto);
    void SUBESCRITO_SOBRE_DESATIVA();
    void ITALICO_ATIVA(const QString& texto);
    void ITALICO_DESATIVA();
    void SUBLINHADO_ATIVA(const QString& texto);
    void SUBLINHADO_DESATIVA();
    void DRAFT_RAPIDA();
    void NLQ_TRABALHADA();
    void ROMAN();
    void SANSSERIF();
    void COMBO(const QString& texto);
private:
    static void escreve(const QByteArray& sequencia, const QString& texto = {});
    static void escreveQuantidade(const QByteArray& sequencia, int quantidade);
};

// Text prints for dot-matrix printers: a spool file IMPRESSOES\IMP<ddMMyyHHmmss>.TXT
// under the program's folder, opened as file number 1; its path is the result.
QString AbreArquivoImpressao();
// Ends the spool file and sends it raw: to the printer named by ENDEREÇO_IMPRE: of
// C:\CONFIG.INI, or to this workstation's own printer (the current one) when its
// SERVIDOR: is "SIM". False, with a message, when nothing was sent.
bool EnviaArquivoImpressao();
// Reopens file number 1 straight to this workstation's own printer; what is written
// is sent when it is closed.
void AbrePortaImpressora();

// A printer address must be a plain share name ("\\SERVIDOR\EPSON") or a printer name.
bool enderecoImpressoraValido(const QString& endereco);
// Sends the bytes raw to an installed printer; a message and false otherwise.
bool ImprimeBruto(const QString& impressora, const QByteArray& dados);
// The same without a message: false with the reason in motivo (the printer is
// not installed, or the spooler refused the job), for callers that tell the
// operator themselves.
bool ImprimeBruto(const QString& impressora, const QByteArray& dados, QString& motivo);

} // namespace core

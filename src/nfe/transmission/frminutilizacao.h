#pragma once

#include "shell/formularioprotegido.h"

#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace core {
class Grade;
}

// Voiding of NF-e numbers that will never be issued: the window
// "INUTILIZAÇÃO DE NFE", its rules and the record of voided ranges.
namespace nfe::transmission {

// The year and series steppers: "<" turns the lowest value into the highest
// and otherwise subtracts 1; ">" the reverse; written with `digitos` digits
// (2 for the year, 3 for the series).
QString VoltaValorCiclico(const QString& valor, int digitos);
QString AvancaValorCiclico(const QString& valor, int digitos);

// One entry of the company list: its text and the values the command and the
// table take from it.
struct EmpresaInutilizacao {
    QString texto;    // <EMP_COD> - <EMP_NOM in upper case> - CNPJ: <EMP_CNPJ>
    QString codigo;   // EMP_COD
    QString cnpj;     // the text after the entry's ":" without "-", "/" and ".", its leading blank kept
};
EmpresaInutilizacao EntradaEmpresaInutilizacao(const QString& codigo, const QString& nome, const QString& cnpj);

// A voiding answer succeeded: the whole answer is "102-Inutilização de número
// homologado", or the status under "[Inutilizacao]" is 102.
bool InutilizacaoHomologada(const QString& resposta);

// A range of numbers in groups of 1000 (first to first + 999, the last one
// ending at the range's end).
struct GrupoInutilizacao {
    qint64 inicio = 0;
    qint64 fim = 0;
};
QList<GrupoInutilizacao> GruposInutilizacao(qint64 inicio, qint64 fim);
// Ranges longer than this difference go in groups.
inline constexpr qint64 MaiorDiferencaUmComando = 1000;

class FrmInutilizacao : public shell::FormularioProtegido {
    Q_OBJECT
public:
    explicit FrmInutilizacao(QWidget* parent = nullptr);

    void MontaGradeInutilizacao();
    void ListaInutilizacoes();
    void InutilizaNumeracao();
    void LimpaCamposInutilizacao();

protected:
    void carrega() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CarregaEmpresasInutilizacao();
    void passo(QLineEdit* campo, bool avanca);
    void saiuDoPasso(QLineEdit* campo);
    // The voiding command for the chosen company; its answer.
    QString envia(const QString& inicio, const QString& fim);
    void grava(const QString& inicio, const QString& fim, const QString& retorno);
    QString codigoEmpresa() const;
    QString serie3() const;

    QComboBox* cmbEmpresas;
    QLineEdit* txtAno;
    QPushButton* cmdVoltaAno;
    QPushButton* cmdAvancaAno;
    QLineEdit* txtSerie;
    QPushButton* cmdVoltaSerie;
    QPushButton* cmdAvancaSerie;
    QLineEdit* txtInicio;
    QLineEdit* txtFim;
    QLineEdit* txtMotivo;
    QPushButton* cmdInutilizar;
    QPushButton* cmdSair;
    core::Grade* grid;
    QLineEdit* m_campoSetas = nullptr;   // the stepper field that has the focus
};

// Registers "frmInutilizacao" in the form registry.
void registraFrmInutilizacao();

} // namespace nfe::transmission

#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace core {
class Grade;
class MascaraEdit;
}

namespace stock::xml_import {

// What the browser hands back when it closes (empty when it opens): the note
// to take into stock (its number and supplier code), or the key and file of
// a note to import again.
QString& NUMERO_NFE_IMPORTAR();
QString& FORNECEDOR_NFE_IMPORTAR();
QString& ID_NFE_IMPORTACAO();
QString& XML_NFE_IMPORTAR();

// "Relação de XML importados": the supplier notes imported for a firm,
// filtered by emission date, supplier and whether they were entered into
// stock; a note's detail with its linked items and packages; F8 takes a note
// into stock, F9 imports its file again.
class FrmPesqXml : public QDialog {
    Q_OBJECT
public:
    explicit FrmPesqXml(QWidget* parent = nullptr);

    void MontaGridNotasXml();
    void MontaGridItensPesqXml();
    void CarregaEmpresaPesqXml();
    void PesquisaXmlImportados();
    void LimpaDetalheXml();
    void CarregaDetalheXml();

    QLabel *lblEmitenteNome, *lblEmitenteCnpj, *lblEmitenteIE, *LblPRazao;
    core::MascaraEdit *mskdtini, *mskdtfim;
    QLineEdit *TxtPCodForn, *TxtImpCodForn;
    QCheckBox *ChkSim, *Chknao;
    core::Grade *gridNotas, *GridImportaItens;
    QGroupBox *FraPesq, *FraProduto;
    QLabel *LblImpNumNota, *lblNfeXml, *LBLnfeRazao, *LBLnfeCNPJ, *LblNfeNumNota, *LblLancada;
    QLabel *LblMCodS, *LblMCodF, *LblMEanS, *LblMEanF, *LblMDescS, *LblMDescF, *LblMEmbalagem, *LblMPacotes,
        *LblMCodPct, *LblMQtd, *LblMQtdPct;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void reject() override;

private:
    void teclaPesqXml(int tecla);
    void fornecedorDigitado();
    void saiuDaDataFinal();
    void GridImportaItens_DblClick();
    bool detalhe() const;
    QString m_fornecedorDetalhe;
    bool m_aberta = false;
    bool m_fechando = false;
};

} // namespace stock::xml_import

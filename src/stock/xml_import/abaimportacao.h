#pragma once

#include "stock/ladoimportacao.h"

#include <QHash>
#include <QObject>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace stock {
class FrmAcertoEstoque;
}

namespace stock::xml_import {

// The state and controls of tab 2 of one stock entry window: a child of the
// window, found by AbaImportacao::de().
class AbaImportacao : public QObject {
    Q_OBJECT
public:
    AbaImportacao(FrmAcertoEstoque& form, QWidget* aba);
    static AbaImportacao* de(FrmAcertoEstoque& form);

    FrmAcertoEstoque& form;

    // The import's variables.
    QString ArquivoImportacao;      // the chosen file's full path
    QString ID_NFE_IMPORTACAO;
    QString NUMERO_NFE_IMPORTAR;
    QString XML_NFE_IMPORTAR;
    QHash<QString, QString> VARIAVEIS_IMPORTACAO_NFE;
    QString CaminhoXmlImportado;
    QString NomeXmlImportado;
    bool ParaImportacao = false;

    QLineEdit *TxtImpNumNota, *TxtImpCodForn;
    QLabel *LBLnfeCNPJ, *LBLnfeRazao, *LBLnfeNomeFan, *LblNfeNumNota, *lblNfeXml, *lblEmitenteIE;
    QGroupBox *FraStatus, *FRAalteraprod, *FraProduto, *FraEmitente;
    QProgressBar* PBRimporta;
    QLabel *LblStatus, *lblmod, *Lblaguarde;
    QList<QLabel*> ValoresQuadroProduto;
    QPushButton *BtnImportaXML, *BTNsalva, *BtnCancelarnota, *CMDSALVASAI;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
};

// The real import side of the stock entry window. The routines of the later
// steps (supplier, items, crash copy, item rows) are virtual: they do nothing
// here until their parts are built.
class LadoImportacaoXml : public LadoImportacao {
public:
    void montaAba(FrmAcertoEstoque& form, QWidget* aba) override;
    void CarregaEmpresaPadraoNFe(FrmAcertoEstoque& form) override;
    void MontaGridImportaItens(FrmAcertoEstoque& form) override;

    void BtnImportaXML_Click(AbaImportacao& a);
    void TxtImpNumNota_Enter(AbaImportacao& a);
    void ProcuraXmlPasta(AbaImportacao& a);
    void ImportaXmlNFe(AbaImportacao& a);
    void LimpaVariaveisImportacaoNFe(AbaImportacao& a);
    void VerificaDestinatarioXml(AbaImportacao& a);
    void LeNumeroNotaXml(AbaImportacao& a);
    void HabilitaBotoesImportacao(AbaImportacao& a);
    void NumeraItensImportacao(AbaImportacao& a);
    void AvancaProgressoImportacao(AbaImportacao& a, int total, int atual, const QString& passo = {});
    void OcultaStatusImportacao(AbaImportacao& a);
    void OcultaQuadroProduto(AbaImportacao& a);

    // Later steps of the driver.
    virtual bool LocalizaFornecedorXml(AbaImportacao& a);
    virtual void CarregaItensXml(AbaImportacao& a);
    virtual void GravaImportaProdutos(AbaImportacao& a);
    virtual void GravaImportacaoTemp(AbaImportacao& a);

    // The text of the note's node row whose path ends so (and of this name,
    // when given); empty when none.
    static QString TextoDoNo(const QString& chave, const QStringList& finsDoCaminho, const QString& nome = {});
};

// The folder the import looks for notes in.
QString PastaXmlNFe();

} // namespace stock::xml_import

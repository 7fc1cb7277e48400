#pragma once

#include "stock/ladoimportacao.h"

#include <QHash>
#include <QObject>
#include <QString>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QRadioButton;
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

    // The item link frame (FRAalteraprod) and its unit or package choice.
    QLineEdit *TXTnfeCodTovin, *TxtNfeQtd;
    QLabel *LBLnfeCodEAN, *LBLnfeDescTovin, *LBLnfeCodProdFor, *LblNfeCodEanFor, *LBLnfeDescFor, *lblX;
    QGroupBox *FraImpEmb, *FraEmbalagem;
    QRadioButton *OptUnidade, *OptEmbalgem;
    QLineEdit *TxtImpCodPct, *TxtImpPct, *TxtImpQtdPct;
    QPushButton *BtnConfirmar, *BtnCancelar;
    // The comparison frame's value labels by name.
    QLabel* quadroProduto(const char* nome) const;

    int LinhaVinculo = 0;     // the line being linked (0: none yet)
    int LinhaClicada = 0;     // the line last clicked

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montaQuadroVinculo();
    bool teclaNoQuadro(QObject* objeto, QKeyEvent* tecla);
    void saiuDoQuadro(QObject* objeto);
};

// The real import side of the stock entry window. The routines of the later
// steps (supplier, items, crash copy, item rows) are virtual: they do nothing
// here until their parts are built.
class LadoImportacaoXml : public LadoImportacao {
public:
    void montaAba(FrmAcertoEstoque& form, QWidget* aba) override;
    void CarregaEmpresaPadraoNFe(FrmAcertoEstoque& form) override;
    // cmbNFE: the imported notes not yet entered, by note number, with their supplier.
    void CarregaNFesPendentes(FrmAcertoEstoque& form) override;
    void MontaGridImportaItens(FrmAcertoEstoque& form) override;
    // The crash copy of the import tab restored at load.
    void RecuperaImportacaoTemp(FrmAcertoEstoque& form) override;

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

    // The supplier of the note (the emitter), found by CNPJ or registered.
    virtual bool LocalizaFornecedorXml(AbaImportacao& a);
    // True when the note was refused because its emitter is the firm itself.
    bool CadastraFornecedorXml(AbaImportacao& a);

    // The import grid and the item link frame.
    virtual void CarregaItensXml(AbaImportacao& a);
    static void NormalizaQuantidadeXml(QString& quantidade);
    void AtualizaLinhaImportacao(AbaImportacao& a, int linha);
    void LimpaQuadroVinculo(AbaImportacao& a);
    // Enter in the own code box: true when the register confirmed the code.
    bool TXTnfeCodTovin_Enter(AbaImportacao& a);
    void BtnConfirmar_Click(AbaImportacao& a);
    void BtnCancelar_Click(AbaImportacao& a);
    void GridImportaItens_Click(AbaImportacao& a);
    void GridImportaItens_DblClick(AbaImportacao& a);
    void TxtImpCodForn_Enter(AbaImportacao& a);

    // Unit or package of the item in the link frame.
    void OpcaoEmbalagem_Click(AbaImportacao& a);
    void AtualizaEmbalagemImportacao(AbaImportacao& a, const QString& alterado);
    // PCT_QtdPacote of this supplier's package of the frame's code and product;
    // empty when there is none.
    QString TamanhoPacote(AbaImportacao& a);

    // The item rows of the note, then its package links, in one transaction.
    virtual void GravaImportaProdutos(AbaImportacao& a);
    void GravaImportaPacote(AbaImportacao& a);
    // The crash copy of the import tab, replaced in one transaction.
    virtual void GravaImportacaoTemp(AbaImportacao& a);

    // The imported note tables, from the note's node rows.
    void GravaImportaNFe(AbaImportacao& a);
    void GravaImportaEmitente(AbaImportacao& a);
    void GravaImportaDestinatario(AbaImportacao& a);
    void GravaImportaTransportadora(AbaImportacao& a);
    void GravaImportaDuplicatas(AbaImportacao& a);

    // "Salvar", "Cancelar Nota" and "Salvar e sair".
    void BTNsalva_Click(AbaImportacao& a);
    void BtnCancelarnota_Click(AbaImportacao& a);
    void CMDSALVASAI_Click(AbaImportacao& a);
    // The load of the saved note into the entry tab (after the entry question
    // of "Salvar").
    virtual void EntraNotaImportada(FrmAcertoEstoque& form);
    // cmbNFE given the note as its list writes it: number, supplier code and
    // the supplier's name joined by " - ".
    void PoeNotaNoCombo(FrmAcertoEstoque& form, const QString& numero, const QString& fornecedor);

    // The keys of the window that belong to the import: Esc's frames and the
    // import question, F12's browser, the keys of tab 2.
    Esc EscImportacao(FrmAcertoEstoque& form) override;
    void ConsultaXmlImportados(FrmAcertoEstoque& form) override;
    bool TeclaImportacao(FrmAcertoEstoque& form, int& tecla) override;
    // F8 on tab 2: the product register, pre-filled from the item of the link
    // frame when it is open.
    void CadastroProdutoDaNota(AbaImportacao& a);

    // The text of the note's node row whose path ends so (and of this name,
    // when given); empty when none.
    static QString TextoDoNo(const QString& chave, const QStringList& finsDoCaminho, const QString& nome = {});
};

// The folder the import looks for notes in.
QString PastaXmlNFe();

} // namespace stock::xml_import

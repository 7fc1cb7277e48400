#pragma once

// The older NF-e window with a firm, a customer, four products and their
// taxation rows for the firm, and the operator's steps of the item entry:
// F2 and F3 answered, boxes typed and left, ADICIONAR with the taxation
// dialog answered, the cells by caption.
#include "cenarionotafisc.h"

#include "products/produtostributacao.h"
#include "taxforms/frmconferetributacao.h"
#include "widgets/campos.h"
#include "widgets/frmpesquisaavancada.h"
#include "widgets/modgrade.h"

#include <QAbstractButton>
#include <QCheckBox>

namespace cenarionotafisc {

using taxation::FrmConfereTributacao;


inline const QString CNPJ_CLIENTE = "11.444.777/0001-61";
inline const QString OUTRO = "Deseja adicionar outro produto?";

struct Dialogo {
    QString produto;
    QString empresa;
    QString base;
    QString cst;
};

struct ItensNotaFisc : NotaFisc {
    ItensNotaFisc()
    {
        cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO");
        cx().executa("DELETE FROM FORNECEDORES");
        firma({1, "padaria estrela", "11.222.333/0001-81", "123456", "S"});
        cx().executa("INSERT INTO CLIENTES (CLICOD, CLICPF, CLICNPJ, CLIRAZ, CLINOM, CLIEND, CLIBAI, CLIUF, CLICID) "
                     "VALUES (7, '', ?, 'mercado bom', '', 'RUA A, 1', 'CENTRO', 'SP', 'SAO PAULO')",
                     {CNPJ_CLIENTE});
        produto("P1", "PARAFUSO", "10.5", "01234567", "MECANICA");
        produto("P2", "PORCA", "2", "87654321");
        produto("P3", "ARRUELA", "1", "11112222");
        produto("P4", "PREGO", "3", "33334444");
        for (const char* p : {"P1", "P2", "P3", "P4"})
            tributacao(p, "1");
    }
    static void produto(const QString& codigo, const QString& nome, const QString& preco, const QString& ncm,
                        const QString& setor = "")
    {
        cx().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_NCM, PROD_SETOR, "
                     "PROD_STATUS) VALUES (?, ?, ?, ?, ?, 'A')",
                     {codigo, nome, preco, ncm, setor});
    }
    static void tributacao(const QString& produto, const QString& empresa,
                           const QString& cst = "00 - Tributada integralmente", const QString& cfop = "5.102")
    {
        products::TributacaoEmpresa t;
        t.COD_PROD = produto;
        t.COD_EMP = empresa;
        t.PROD_CFOP = cfop;
        t.PROD_CFOPFORA = "6.102";
        t.PROD_CST = cst;
        t.PROD_MODALIDADE_ICMS = "3 - Valor da operação";
        t.PROD_ALIQUOTA_ICMS = 18;
        t.PROD_REDUCAO_BC_ICMS = *core::Decimal::le(u"12,345");
        t.PROD_BC_ICMS = 1234;
        products::GravaTributacaoEmpresa(cx(), t);
    }
    using NotaFisc::escolhe;
    static std::function<int(QDialog*)> escolhe(const QString& codigo)
    {
        return [codigo](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(QDialog::Accepted);
        };
    }
    // The taxation dialog, answered with resultado; what the window handed it is kept in visto.
    static std::function<int(QDialog*)> confere(int resultado, Dialogo* visto = nullptr,
                                                std::function<void()> antes = {})
    {
        return [=](QDialog* d) {
            auto* t = dynamic_cast<FrmConfereTributacao*>(d);
            EXPECT_NE(t, nullptr) << "the real taxation dialog";
            if (t && visto)
                *visto = {t->PRODUTO_EXIBE_TRIBUTACAO, t->EMPRESA_EXIBE_TRIBUTACAO, t->BASE_CALCULO_DICA,
                          t->NOTA_FISC.NFE_CST};
            if (antes)
                antes();
            return resultado;
        };
    }
    // F2 on the typing tab: customer 7.
    void destinatario(ScriptedInteraction& roteiro, FrmNotaFisc& form)
    {
        aba(0);
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("7"));
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F2);
        ASSERT_EQ(form.lblNumeroDucumento->text(), CNPJ_CLIENTE);
    }
    // F3 with the product chosen in the search.
    void f3(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QString& codigo)
    {
        roteiro.expectModal("FrmPesquisaAvancada", escolhe(codigo));
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F3);
    }
    void digita(QLineEdit* caixa, const QString& t)
    {
        caixa->setFocus();
        caixa->selectAll();
        QTest::keyClicks(caixa, t);
        QTest::keyClick(caixa, Qt::Key_Tab);
    }
    void clica(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    // A product chosen by F3, its quantity typed, then ADICIONAR with the
    // dialog confirmed and no other product.
    void adiciona(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QString& codigo, const QString& qtd = "2")
    {
        f3(roteiro, form, codigo);
        digita(form.TXTPRODQTD, qtd);
        roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado));
        roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        clica(form.cmdAdicionar);
    }
    // An item row put straight into the grid above its empty row, cells by
    // caption (the rest empty); its row.
    int poeItem(FrmNotaFisc& form, const QList<QPair<QString, QString>>& celulas)
    {
        const int linha = form.griditens->Rows() - 1;
        QStringList vazias;
        for (int c = 0; c < form.griditens->Cols(); ++c)
            vazias << QString();
        form.griditens->adicionaCelulas(vazias, linha);
        for (const auto& [titulo, texto] : celulas) {
            const QString c = core::ColunaPorTitulo(form.griditens, titulo);
            EXPECT_FALSE(c.isEmpty()) << titulo.toStdString();
            if (!c.isEmpty())
                form.griditens->setTextMatrix(linha, c.toInt(), texto);
        }
        return linha;
    }
    QString celula(FrmNotaFisc& form, int linha, const char* titulo)
    {
        return core::CelulaPorTitulo(form.griditens, linha, QString::fromUtf8(titulo));
    }
    // ITEM:CÓDIGO of every item row.
    QString itens(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.griditens->Rows() - 1; ++i)
            l << celula(form, i, "ITEM") + ":" + celula(form, i, "CÓDIGO.");
        return l.join(' ');
    }
    QString linhaItem(FrmNotaFisc& form)
    {
        QStringList l;
        for (QLineEdit* c : {form.TXTPRODCOD, form.TXTPRODDESCRICAO, form.TXTNCMPROD, form.TXTPRODVALUNI,
                             form.TXTPRODQTD, form.TXTVALTOT})
            l << c->text();
        return l.join('|');
    }
    // A double click on a cell of the item grid, as the operator makes it.
    void duploCliqueItem(FrmNotaFisc& form, int linha, const char* titulo)
    {
        const QString c = core::ColunaPorTitulo(form.griditens, QString::fromUtf8(titulo));
        ASSERT_FALSE(c.isEmpty()) << titulo;
        const QModelIndex i = form.griditens->model()->index(linha - form.griditens->FixedRows(), c.toInt());
        form.griditens->scrollTo(i);
        QTest::mouseDClick(form.griditens->viewport(), Qt::LeftButton, {}, form.griditens->visualRect(i).center());
    }
    // The item taken back into the entry line by a double click on its description.
    void retira(FrmNotaFisc& form, int linha) { duploCliqueItem(form, linha, "DESCRICAO"); }
    void poeDeVolta(ScriptedInteraction& roteiro, FrmNotaFisc& form)
    {
        roteiro.expectModal("FRMCONFERETRIBUTACAO", confere(FrmConfereTributacao::Confirmado));
        roteiro.expect(Icon::Question, "Atenção", OUTRO, Button::No, Button::No);
        clica(form.cmdAdicionar);
    }
    void clicaNaLinha(FrmNotaFisc& form, int linha, int coluna = 2)
    {
        const QModelIndex i = form.griditens->model()->index(linha - 1, coluna);
        form.griditens->scrollTo(i);
        QTest::mouseClick(form.griditens->viewport(), Qt::LeftButton, {}, form.griditens->visualRect(i).center());
    }
    bool destacada(FrmNotaFisc& form, int linha)
    {
        QTableWidgetItem* item = form.griditens->item(linha - 1, 5);
        return item && item->data(Qt::BackgroundRole).isValid();
    }
};

} // namespace cenarionotafisc

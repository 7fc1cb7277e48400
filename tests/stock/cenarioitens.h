#pragma once

// What the suites of adding and editing entry lines share: products, a
// supplier with a used note, CFOP conversion and CST rules, and the operator's
// ways of filling the item line, choosing from a chooser and working a picker
// the window opens.
#include "cenarioacerto.h"

#include "stock/frmselecionaalicota.h"
#include "stock/frmselecionacfop.h"
#include "support/impressao.h"

#include <QAbstractItemView>
#include <QListView>

namespace cenarioitens {

using namespace cenarioacerto;

inline const QString CST00 = QStringLiteral("00 - Tributada integralmente");
inline const QString CST60 = QStringLiteral("60 - Cobrado anteriormente por ST");
inline const QString CST10 = QStringLiteral("10 - Tributada com cobrança do ICMS por ST");

struct Itens : cenarioacerto::Acerto {
    Itens()
    {
        for (const char* t : {"PRODUTOS", "PACOTE", "REQUISICAO", "ITEM_REQUISICAO", "REGRAS_CST", "TABELA_CONV_CFOP"})
            banco().executa(QString("DELETE FROM ") + t);
        const struct {
            const char* codigo;
            const char* nome;
            int venda, custo, estoque;
        } produtos[] = {{"P1", "PARAFUSO", 15, 10, 20}, {"P2", "PORCA", 3, 2, 50}, {"P3", "ARRUELA", 1, 1, 5}};
        for (const auto& p : produtos)
            banco().executa("INSERT INTO PRODUTOS (PROD_CODIGO, PROD_NOME, PROD_PRECOVENDA, PROD_PRECOCUSTO, "
                            "PROD_ESTOQUE, PROD_NCM, PROD_UNIDADE, PROD_STATUS) VALUES (?, ?, ?, ?, ?, '73181500', "
                            "'UN', 'A')",
                            {p.codigo, p.nome, p.venda, p.custo, p.estoque});
        banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM) VALUES (5, 'DISTRIBUIDORA SUL')");
        // Note 100 of supplier 5 entered; note 200 entered and deleted.
        banco().executa("INSERT INTO ITEM_REQUISICAO (ITR_COD, ITR_PROD, ITR_FORN, ITR_NOTA, ITR_STATUS) VALUES "
                        "(1, 'P3', 5, '100', 'S'), (2, 'P3', 5, '200', 'E')");
        // CFOP 5102: one rule for CST 00, two for any CST; 5405: one for any CST.
        regraCfop("1", "00", "5102", "1102", "5102");
        regraCfop("1", "", "5102", "1102", "5405");
        regraCfop("1", "", "5102", "1403", "5405");
        regraCfop("1", "", "5405", "1403", "5405");
        for (const auto& [cst, saida, aliquota] : {std::tuple {"60", "60", "18"}, std::tuple {"60", "60", "12"},
                                                   std::tuple {"60", "10", "18"}, std::tuple {"00", "00", "18"}})
            banco().executa("INSERT INTO REGRAS_CST (CST, CSTNEW, ALIQUOTA, EMPRESA) VALUES (?, ?, ?, '1')",
                            {cst, saida, aliquota});
    }
    static void regraCfop(const char* empresa, const char* cst, const char* origem, const char* entrada,
                          const char* venda)
    {
        banco().executa("INSERT INTO TABELA_CONV_CFOP (TABCONV_EMPRESA, TABCONV_CSTORIG, TABCONV_CFOPORIG, "
                        "TABCONV_CFOPENTRADA, TABCONV_CFOPVENDA) VALUES (?, ?, ?, ?, ?)",
                        {empresa, cst, origem, entrada, venda});
    }

    // Each opening starts without this terminal's entry copy: a window of the
    // same test left it, and it would be restored as after a forced close.
    void naTela(const std::function<void()>& acoes)
    {
        banco().executa("DELETE FROM ACERTO_ESTOQUE_TEMP WHERE TERMINAL_TEMP = ?", {TERMINAL});
        cenarioacerto::Acerto::naTela(acoes);
    }

    QComboBox* combo(const char* nome) const { return w<QComboBox>(nome); }
    void enter(const char* campo) { QTest::keyClick(w<QWidget>(campo), Qt::Key_Return); }
    // The operator types the code and presses Enter.
    void carrega(const QString& codigo)
    {
        digita("txtCod", codigo);
        enter("txtCod");
    }
    // Types into an editable chooser, over its text.
    void digitaCombo(const char* nome, const QString& t)
    {
        QComboBox* c = combo(nome);
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClick(c, Qt::Key_Delete);
        QTest::keyClicks(c, t);
    }
    // Picks an item of a chooser's list as the operator does: the list opened,
    // the item reached and Enter.
    static void escolhe(QComboBox* c, const QString& item)
    {
        const int i = c->findText(item);
        ASSERT_GE(i, 0) << item.toStdString() << " not in the list";
        c->setFocus();
        c->showPopup();
        QAbstractItemView* lista = c->view();
        QTRY_VERIFY(lista->isVisible());
        lista->setCurrentIndex(lista->model()->index(i, c->modelColumn(), lista->rootIndex()));
        QTest::keyClick(lista, Qt::Key_Return);
        QTRY_VERIFY(!lista->isVisible());
    }
    void escolhe(const char* nome, const QString& item) { escolhe(combo(nome), item); }
    static QStringList lista(const QComboBox* c)
    {
        QStringList itens;
        for (int i = 0; i < c->count(); ++i)
            itens << c->itemText(i);
        return itens;
    }
    QStringList lista(const char* nome) const { return lista(combo(nome)); }

    // An entry item typed into the item line: the product loaded, batch value
    // and quantity typed and left (the cost follows), CST and CFOP typed.
    void linhaDeEntrada(const QString& codigo, const QString& lote, const QString& quantidade,
                        const QString& cst = QStringLiteral("00"), const QString& cfop = QStringLiteral("5102"))
    {
        if (!w<QRadioButton>("optSoma")->isChecked())
            marca("optSoma");
        // Enter in the code ends on the entry CST: it is typed first.
        carrega(codigo);
        if (cst.isEmpty())
            saiDoCstVazio();
        else
            digitaCombo("txtcst", cst);
        digita("txtTotal", lote);
        digita("txtQtd", quantidade);
        digitaCombo("CMBCFOP", cfop);
        foca("txtCod");
    }
    // The entry CST left empty: in an entry that is no loss, no production and
    // not allowed by the setting, its message.
    void saiDoCstVazio()
    {
        const bool isento = !w<QRadioButton>("optSoma")->isChecked() || w<QCheckBox>("chkPerda")->isChecked()
            || w<QCheckBox>("CHKPRODUCAO")->isChecked()
            || core::LeConfigura("CONF_PERMITE_ACERTO_ESTOQUE_SEM_TRIB") == "S";
        testsupport::ScriptedInteraction roteiro;
        if (!isento)
            roteiro.expect(Icon::Critical, "Atenção",
                           "Na entrada de um produto no estoque deve ser informado o CST de entrada, verifique.",
                           Button::Ok);
        foca("txtTotal");
        roteiro.verifyDone();
    }
    QString celula(int linha, const QString& titulo) const { return frm->Celula(linha, titulo); }
    int itens() const { return grade()->Rows() - 2; }

    // The window's picker, shown modally and worked while it is open.
    template <class F>
    static void noSeletor(testsupport::ScriptedInteraction& roteiro, const QString& nome,
                          const std::function<void(F&)>& acoes)
    {
        roteiro.expectModal(nome, [acoes](QDialog* d) { return testsupport::trabalhaNoFormulario<F>(d, acoes); });
    }
};

} // namespace cenarioitens

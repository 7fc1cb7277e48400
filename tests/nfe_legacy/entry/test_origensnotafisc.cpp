// A new note of the older NF-e window filled from a stored quote or a firm's
// service call: through the hand-offs of the quote form and of a closed call,
// and by F6; the recipient, the item rows read back from griditens by
// caption, the additional text, the messages whole.
#include "cenarioitensnotafisc.h"

#include "nfe_legacy/entry/entradasnotafisc.h"

using namespace cenarionotafisc;

namespace {

const QString NADA = "OS NÃO ENCONTRADA OU HÁ APENAS SERVICOS NA OS";
const QString CONFIRA = "Confira a tributação dos produtos e os demais dados da nota antes de transmitir";

struct OrigensNotaFisc : ItensNotaFisc {
    OrigensNotaFisc()
    {
        for (const char* t : {"ORCAMENTO", "ITEM_ORCAMENTO", "CHAMADOS", "PRODUTOS_CHAMADO", "QUEDA_NFE", "ITEM_NFE", "ITEM_NFE_DI", "ITEM_NFE_DI_AD", "CUPOM_NFE", "DUPLICATA_NFE", "TRANSPORTADORA", "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS", "NOTA_FISCAL_NF_VINCULADAS", "NOTA_FISCAL_NFP_VINCULADAS"})
            cx().executa(QString("DELETE FROM ") + t);
        // The quote's firm by default: code 2, another CNPJ and name.
        firma({2, "loja dois", "22.333.444/0001-05", "654321"});
        cx().executa("UPDATE PRODUTOS SET PROD_UTIL_NOTA = 'S', PROD_CFOP = '5102'");
        platform::Instalacao::remove(nfe_legacy::entry::CHAVE_EMPRESA_ORCAMENTO_NOTAFISC);
    }
    ~OrigensNotaFisc() override { platform::Instalacao::remove(nfe_legacy::entry::CHAVE_EMPRESA_ORCAMENTO_NOTAFISC); }

    static void orcamento(const QString& codigo, int cliente, const QList<QStringList>& itens)
    {
        cx().executa("INSERT INTO ORCAMENTO (ORC_COD, ORC_CLI, ORC_STATUS, ORC_DATA) VALUES (?, ?, 'P', '2026-03-01')",
                     {codigo, cliente});
        // item, product, quantity, unit, total
        for (const QStringList& i : itens)
            cx().executa("INSERT INTO ITEM_ORCAMENTO (ITORC_COD, ITORC_ITEM, ITORC_PROD, ITORC_QTD, ITORC_UNIT, "
                         "ITORC_TOTAL, ITORC_UNIT_CLI, ITORC_TOTAL_CLI) VALUES (?, ?, ?, ?, ?, ?, 999, 999)",
                         {codigo, i[0], i[1], i[2], i[3], i[4]});
    }
    static void chamado(int empresa, int codigo, int cliente, const QList<QStringList>& produtos)
    {
        cx().executa("INSERT INTO CHAMADOS (CH_EMP, CH_CODIGO, CH_CODIGOCLIENTE, CH_STATUS, CH_DATAABERTURA, "
                     "CH_DATAPREVISAO, CH_DATAFECHAMENTO) VALUES (?, ?, ?, 'F', '2026-03-01', '0000-00-00', "
                     "'2026-03-02')",
                     {QString::number(empresa), codigo, cliente});
        // item, product, description, quantity, unit, total
        for (const QStringList& p : produtos)
            cx().executa("INSERT INTO PRODUTOS_CHAMADO (prodch_chamado, prodch_emp, prodch_item, prodch_prod, "
                         "prodch_dsc, prodch_qtd, prodch_unit, prodch_total) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {QString::number(codigo), QString::number(empresa), p[0], p[1], p[2], p[3], p[4], p[5]});
    }
    // The window as the quote form's "Concluir" opens it; the caller scripts
    // what the hand-off shows before the window itself.
    bool abreOrcamento(ScriptedInteraction& roteiro, const QString& codigo, const std::function<void(FrmNotaFisc&)>& acoes)
    {
        if (!mantemCopia)
            apagaCopiaDoTerminal();
        bool aberta = false;
        roteiro.expectModal("FrmNotaFisc", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmNotaFisc>(d, [&](FrmNotaFisc& form) {
                f = &form;
                acoes(form);
            });
        });
        EXPECT_TRUE(nfe_legacy::entry::AbreNotaDoOrcamento(nullptr, codigo));
        f = nullptr;
        return aberta;
    }
    bool abreChamado(ScriptedInteraction& roteiro, const QString& empresa, const QString& codigo,
                     const std::function<void(FrmNotaFisc&)>& acoes)
    {
        if (!mantemCopia)
            apagaCopiaDoTerminal();
        bool aberta = false;
        roteiro.expectModal("FrmNotaFisc", [&](QDialog* d) {
            aberta = true;
            return testsupport::trabalhaNoFormulario<FrmNotaFisc>(d, [&](FrmNotaFisc& form) {
                f = &form;
                acoes(form);
            });
        });
        EXPECT_TRUE(nfe_legacy::entry::AbreNotaDoChamado(nullptr, empresa, codigo));
        f = nullptr;
        return aberta;
    }
    static void confira(ScriptedInteraction& roteiro) { roteiro.expect(Icon::Information, "Atenção", CONFIRA, Button::Ok); }
    static void nada(ScriptedInteraction& roteiro) { roteiro.expect(Icon::Critical, "Atenção", NADA, Button::Ok); }
    // The brought cells of every item row, from the top.
    QStringList linhas(FrmNotaFisc& form)
    {
        QStringList l;
        for (int i = 1; i < form.griditens->Rows() - 1; ++i) {
            QStringList c;
            for (const char* t : {"ITEM", "CÓDIGO.", "DESCRICAO", "VAL.UNIT.", "QTD", "VAL.TOTAL", "NÃO COMPÕE TOTAL",
                                  "CFOP DENTRO", "CFOP FORA", "NCM", "TIPO"})
                c << celula(form, i, t);
            l << c.join('|');
        }
        return l;
    }
    // Every cell of a row but the brought ones and the ICMS fill is empty.
    QStringList outrasCelulas(FrmNotaFisc& form, int linha)
    {
        const QSet<QString> trazidas = {"ITEM", "CÓDIGO.", "DESCRICAO", "VAL.UNIT.", "QTD", "VAL.TOTAL", "CFOP DENTRO",
                                        "CFOP FORA", "NCM", "TIPO"};
        QStringList l;
        for (int c = 0; c < form.griditens->Cols(); ++c) {
            const QString titulo = form.griditens->TextMatrix(0, c);
            if (!trazidas.contains(titulo) && !form.griditens->TextMatrix(linha, c).isEmpty())
                l << titulo + "=" + form.griditens->TextMatrix(linha, c);
        }
        return l;
    }
    QString info(FrmNotaFisc& form) { return form.TXTINFOADICIONAL->toPlainText(); }
    void poeNaModalidade(FrmNotaFisc& form) { escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete"); }
    QString notas() { return valor("SELECT CONCAT(COUNT(*)) FROM NOTA_FISCAL_ELETRONICA"); }
    // "SALVAR" refused with its message; nothing written.
    void recusa(ScriptedInteraction& roteiro, FrmNotaFisc& form, const QString& titulo, const QString& texto)
    {
        const QString antes = notas();
        roteiro.expect(Icon::Critical, titulo, texto, Button::Ok);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
        EXPECT_EQ(notas(), antes);
        EXPECT_EQ(valor("SELECT CONCAT(COUNT(*)) FROM ITEM_NFE"), "0");
    }
};

// A quote of items 1, 2, 3 (stored out of order, one of an unregistered
// product) comes as rows 3, 2, 1 of the quote's firm "2", with its customer,
// the firm-level values in the note's decimals, the products' names and NCM,
// the CFOPs of the issuer's taxation row and the quote number after the text.
TEST_F(OrigensNotaFisc, OrcamentoTrazItensDeBaixoParaCimaComOsDadosDoProduto)
{
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 3;
    cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO");
    tributacao("P1", "2", "00 - Tributada integralmente", "5.405");
    tributacao("P2", "", "00 - Tributada integralmente", "5.101");
    orcamento("31", 7, {{"2", "P2", "3", "2.5", "7.5"}, {"3", "P3", "1", "4", "4"}, {"1", "P1", "2", "10.5", "21"},
                        {"4", "X9", "1", "1", "1"}});
    ScriptedInteraction roteiro;
    confira(roteiro);
    ASSERT_TRUE(abreOrcamento(roteiro, "31", [&](FrmNotaFisc& form) {
        EXPECT_EQ(emitente(), "LOJA DOIS|22.333.444/0001-05|654321");
        EXPECT_EQ(form.lblRazaoNome->text(), "MERCADO BOM");
        EXPECT_EQ(form.LBLCLICOD->text(), "7");
        EXPECT_EQ(linhas(form),
                  QStringList({"3|P3|ARRUELA|4,000|1,000|4,000||||11112222|ORDEM DE SERVICO",
                               "2|P2|PORCA|2,500|3,000|7,500||5.101|6.102|87654321|ORDEM DE SERVICO",
                               "1|P1|PARAFUSO|10,500|2,000|21,000||5.405|6.102|01234567|ORDEM DE SERVICO"}));
        EXPECT_EQ(outrasCelulas(form, 1), QStringList()) << "no regime: no ICMS cells";
        EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "32,500");
        EXPECT_EQ(info(form), "OBRIGADO     Cod.Ped.  31");
        EXPECT_EQ(form.SSTab2->currentIndex(), 0);
    }));
    roteiro.verifyDone();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM ITEM_NFE"), "0") << "nothing written";
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(ITORC_ITEM ORDER BY ITORC_ITEM) FROM ITEM_ORCAMENTO"), "1,2,3,4");
}

// A product with taxation rows for two issuers gives each issuer's note its
// own CFOPs; the issuer's regime fills the ICMS cells.
TEST_F(OrigensNotaFisc, CadaEmitenteTemSeusCfops)
{
    cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO");
    tributacao("P1", "1", "00 - Tributada integralmente", "5.405");
    tributacao("P1", "2", "00 - Tributada integralmente", "5.949");
    cx().executa("UPDATE EMPRESAS SET EMP_REGIME = '3'");
    orcamento("8", 7, {{"1", "P1", "1", "10", "10"}});
    for (const auto& [empresa, cfop] : {std::pair<QString, QString>("1", "5.405"), {"2", "5.949"}}) {
        SCOPED_TRACE(empresa.toStdString());
        ASSERT_TRUE(platform::Instalacao::setValor(nfe_legacy::entry::CHAVE_EMPRESA_ORCAMENTO_NOTAFISC, empresa));
        ScriptedInteraction roteiro;
        confira(roteiro);
        ASSERT_TRUE(abreOrcamento(roteiro, "8", [&](FrmNotaFisc& form) {
            EXPECT_EQ(form.codigoEmitente(), empresa);
            EXPECT_EQ(celula(form, 1, "CFOP DENTRO") + "/" + celula(form, 1, "CFOP FORA"), cfop + "/6.102");
            EXPECT_EQ(celula(form, 1, "CST"), "00 - Tributada integralmente");
            EXPECT_EQ(celula(form, 1, "ALIQ. ICMS"), "18,00");
            EXPECT_EQ(celula(form, 1, "MÃO-DE-OBRA R$"), "0,00");
        }));
        roteiro.verifyDone();
    }
}

// Nothing to bring: a quote never saved, a quote of unregistered products, a
// firm setting naming no firm. The note stays empty, without the number.
TEST_F(OrigensNotaFisc, OrcamentoSemNadaATrazerDeixaANotaVazia)
{
    orcamento("5", 7, {{"1", "X1", "1", "1", "1"}, {"2", "X2", "1", "1", "1"}});
    for (const char* codigo : {"5", "77", "5' OR '1'='1"}) {
        SCOPED_TRACE(codigo);
        ScriptedInteraction roteiro;
        nada(roteiro);
        ASSERT_TRUE(abreOrcamento(roteiro, codigo, [&](FrmNotaFisc& form) {
            EXPECT_EQ(emitente(), "LOJA DOIS|22.333.444/0001-05|654321");
            EXPECT_EQ(form.griditens->Rows(), 2) << "no item row";
            EXPECT_EQ(form.lblRazaoNome->text(), "");
            EXPECT_EQ(info(form), "OBRIGADO");
        }));
        roteiro.verifyDone();
    }
    // The setting names a firm that does not exist: no issuer, the form says so.
    orcamento("6", 7, {{"1", "P1", "1", "1", "1"}});
    ASSERT_TRUE(platform::Instalacao::setValor(nfe_legacy::entry::CHAVE_EMPRESA_ORCAMENTO_NOTAFISC, "9"));
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O EMITENTE PRIMEIRO", Button::Ok);
    ASSERT_TRUE(abreOrcamento(roteiro, "6", [&](FrmNotaFisc& form) {
        EXPECT_EQ(emitente(), "||");
        EXPECT_EQ(form.griditens->Rows(), 2);
        EXPECT_EQ(info(form), "");
        EXPECT_FALSE(form.frameProdutos->isEnabled());
        EXPECT_FALSE(form.frameDadosNota->isEnabled());
    }));
    roteiro.verifyDone();
}

// A customer the recipient checks refuse: the message, no recipient, the items kept.
TEST_F(OrigensNotaFisc, ClienteSemDocumentoDeixaOsItensSemDestinatario)
{
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLICPF, CLICNPJ, CLIRAZ, CLIEND, CLIBAI, CLIUF, CLICID) "
                 "VALUES (8, '___.___.___-__', '', 'SEM DOC', 'RUA B, 2', 'CENTRO', 'SP', 'SAO PAULO')");
    orcamento("9", 8, {{"1", "P1", "1", "10", "10"}});
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO", "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE", Button::Ok);
    confira(roteiro);
    ASSERT_TRUE(abreOrcamento(roteiro, "9", [&](FrmNotaFisc& form) {
        EXPECT_EQ(form.lblRazaoNome->text(), "");
        EXPECT_EQ(itens(form), "1:P1");
        EXPECT_EQ(info(form), "OBRIGADO     Cod.Ped.  9");
    }));
    roteiro.verifyDone();
}

// A call of its firm: only the products marked for invoices, their CFOPs from
// the product's own, "9 - Sem Frete", the call number before the issuer's text.
TEST_F(OrigensNotaFisc, ChamadoTrazSoOsProdutosDeNota)
{
    cx().executa("UPDATE PRODUTOS SET PROD_CFOP = '5405' WHERE PROD_CODIGO = 'P2'");
    cx().executa("UPDATE PRODUTOS SET PROD_UTIL_NOTA = 'N' WHERE PROD_CODIGO = 'P3'");
    cx().executa("UPDATE EMPRESAS SET EMP_INFONFE = '' WHERE EMP_COD = 1");
    chamado(1, 120, 7, {{"2", "P2", "PORCA ESPECIAL", "3", "2.5", "7.5"}, {"1", "P1", "PARAFUSO 10", "2", "10.5", "21"},
                        {"3", "P3", "ARRUELA", "1", "4", "4"}, {"4", "S1", "VISITA", "1", "50", "50"}});
    // The same code in the other firm: never brought into firm 1's note.
    chamado(2, 120, 7, {{"1", "P4", "PREGO", "1", "3", "3"}});
    ScriptedInteraction roteiro;
    confira(roteiro);
    ASSERT_TRUE(abreChamado(roteiro, "1", "120", [&](FrmNotaFisc& form) {
        EXPECT_EQ(form.SSTab2->currentIndex(), 0);
        EXPECT_EQ(emitente(), "PADARIA ESTRELA|11.222.333/0001-81|123456");
        EXPECT_EQ(form.lblRazaoNome->text(), "MERCADO BOM");
        EXPECT_EQ(linhas(form), QStringList({"2|P2|PORCA ESPECIAL|2,50|3,00|7,50||5405|6405|87654321|ORDEM DE SERVICO",
                                             "1|P1|PARAFUSO 10|10,50|2,00|21,00||5102|6102|01234567|ORDEM DE SERVICO"}));
        EXPECT_EQ(info(form), "OS RELACIONADA 120 ");
        EXPECT_EQ(form.CMBMODALIDADEFRETE->currentText(), "9 - Sem Frete");
        EXPECT_FALSE(form.frmVolumes->isEnabled());
        EXPECT_EQ(form.TXTTOTALPRODUTOS->text(), "28,50");
        EXPECT_EQ(form.lblos->text(), "") << "only F6 relates the call";
    }));
    roteiro.verifyDone();

    // The other firm's call 120 is its own; with the firm's text after the number.
    ScriptedInteraction outro;
    confira(outro);
    ASSERT_TRUE(abreChamado(outro, "2", "120", [&](FrmNotaFisc& form) {
        EXPECT_EQ(emitente(), "LOJA DOIS|22.333.444/0001-05|654321");
        EXPECT_EQ(itens(form), "1:P4");
        EXPECT_EQ(info(form), "OS RELACIONADA 120 OBRIGADO");
    }));
    outro.verifyDone();
}

// Codes that name no call of the firm bring nothing and run no failing statement.
TEST_F(OrigensNotaFisc, ChamadoInexistenteOuCodigoRuim)
{
    chamado(1, 12, 7, {{"1", "P1", "PARAFUSO", "1", "10", "10"}});
    chamado(1, 13, 7, {{"1", "S1", "SERVICO", "1", "10", "10"}});
    for (const char* codigo : {"12a", "1234567890123456789012345678901234567890", "13", "99", "12 OR 1=1"}) {
        SCOPED_TRACE(codigo);
        ScriptedInteraction roteiro;
        nada(roteiro);
        ASSERT_TRUE(abreChamado(roteiro, "1", codigo, [&](FrmNotaFisc& form) {
            EXPECT_EQ(form.griditens->Rows(), 2);
            EXPECT_EQ(form.lblRazaoNome->text(), "");
            EXPECT_EQ(info(form), "OBRIGADO");
        }));
        roteiro.verifyDone();
    }
    // The call's firm code that names no firm: no issuer, nothing brought.
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "ATENÇÃO", "PESQUISE O EMITENTE PRIMEIRO", Button::Ok);
    ASSERT_TRUE(abreChamado(roteiro, "5", "12", [&](FrmNotaFisc& form) {
        EXPECT_EQ(emitente(), "||");
        EXPECT_EQ(form.griditens->Rows(), 2);
    }));
    roteiro.verifyDone();
}

// F6 brings a call of the issuer's firm into a new note and relates it; a
// number that brings nothing relates nothing.
TEST_F(OrigensNotaFisc, F6TrazOChamadoDoEmitente)
{
    chamado(1, 120, 7, {{"1", "P1", "PARAFUSO", "1", "10", "10"}});
    chamado(2, 121, 7, {{"1", "P2", "PORCA", "1", "2", "2"}});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(1);
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P4"}});
        roteiro.expectInput("Digite o número da ordem de servico", QString("120"));
        confira(roteiro);
        QTest::keyClick(form.txtcodclipesq, Qt::Key_F6);
        roteiro.verifyDone();
        EXPECT_EQ(form.SSTab2->currentIndex(), 0);
        EXPECT_EQ(itens(form), "1:P1") << "NOVO emptied the grid first";
        EXPECT_EQ(form.lblos->text(), "120");
        EXPECT_EQ(info(form), "OS RELACIONADA 120 OBRIGADO");
        EXPECT_EQ(form.focusWidget(), form.txtNumeroNFe);

        // Call 121 is firm 2's: nothing for firm 1's note.
        roteiro.expectInput("Digite o número da ordem de servico", QString("121"));
        nada(roteiro);
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F6);
        roteiro.verifyDone();
        EXPECT_EQ(form.griditens->Rows(), 2);
        EXPECT_EQ(form.lblos->text(), "");
    }));
    roteiro.verifyDone();
}

// F6 then "SALVAR": the note keeps the call number and its items the type of
// the brought rows.
TEST_F(OrigensNotaFisc, F6ESalvarGuardaAOsEOTipoDosItens)
{
    chamado(1, 120, 7, {{"2", "P2", "PORCA", "3", "2", "6"}, {"1", "P1", "PARAFUSO", "1", "10", "10"}});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        roteiro.expectInput("Digite o número da ordem de servico", QString("120"));
        confira(roteiro);
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F6);
        roteiro.verifyDone();
        const QString numero = form.txtNumeroNFe->text();
        roteiro.expect(Icon::Critical, "ATENÇÃO", "DESEJA SALVAR ESSA NOTA ?", Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "ATENÇÃO", "DADOS SALVOS COM SUCESSO", Button::Ok);
        roteiro.expect(Icon::Question, "Atenção", "Deseja criar outra nota?", Button::No, Button::No);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
        EXPECT_EQ(valor("SELECT CONCAT(NFE_OSRELACIONADA, '|', NFE_DESTINATARIO, '|', NFE_MODFRETE) FROM "
                        "NOTA_FISCAL_ELETRONICA WHERE NFE_EMITENTE = 1 AND NFE_NUMERO = ?",
                        {numero.toLongLong()}),
                  "120|7|9 - Sem Frete");
        EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(ITEMNFE_ITEM, ':', ITEMNFE_PRODCOD, ':', ITEMNFE_TIPO) "
                        "ORDER BY ITEMNFE_PRODCOD SEPARATOR ' ') FROM ITEM_NFE WHERE ITEMNFE_EMI = 1"),
                  "1:P1:ORDEM DE SERVICO 2:P2:ORDEM DE SERVICO");
    }));
    roteiro.verifyDone();
}

// A quote item without a taxation row keeps its CFOP cells empty: "SALVAR"
// names it; a customer the recipient checks refused leaves the note without
// recipient, which "SALVAR" refuses.
TEST_F(OrigensNotaFisc, SalvarRecusaOItemSemCfopEONotaSemDestinatario)
{
    cx().executa("DELETE FROM PRODUTOS_TRIBUTACAO WHERE COD_PROD = 'P3'");
    cx().executa("INSERT INTO CLIENTES (CLICOD, CLICPF, CLICNPJ, CLIRAZ, CLIEND, CLIBAI, CLIUF, CLICID) "
                 "VALUES (8, '___.___.___-__', '', 'SEM DOC', 'RUA B, 2', 'CENTRO', 'SP', 'SAO PAULO')");
    ASSERT_TRUE(platform::Instalacao::setValor(nfe_legacy::entry::CHAVE_EMPRESA_ORCAMENTO_NOTAFISC, "1"));
    orcamento("40", 7, {{"1", "P1", "1", "10", "10"}, {"2", "P3", "1", "4", "4"}});
    orcamento("41", 8, {{"1", "P1", "1", "10", "10"}});
    ScriptedInteraction roteiro;
    confira(roteiro);
    ASSERT_TRUE(abreOrcamento(roteiro, "40", [&](FrmNotaFisc& form) {
        poeNaModalidade(form);
        EXPECT_EQ(celula(form, 1, "CFOP DENTRO") + "/" + celula(form, 1, "CFOP FORA"), "/");
        recusa(roteiro, form, "ATENÇÃO", "O CFOP DO ITEM NÚMERO2 NÃO CONFERE COM O TIPO DE DOCUMENTO, VERIFIQUE");
    }));
    roteiro.verifyDone();
    ScriptedInteraction outro;
    outro.expect(Icon::Critical, "CAMPO OBRIGATÓRIO", "ESTE CLIENTE NÃO TEM CPF/CNPJ, VERIFIQUE", Button::Ok);
    confira(outro);
    ASSERT_TRUE(abreOrcamento(outro, "41", [&](FrmNotaFisc& form) {
        poeNaModalidade(form);
        EXPECT_EQ(itens(form), "1:P1");
        recusa(outro, form, "CAMPOS OBRIGATÓRIOS", "DESTINATARIO NÃO SELECIONADO, VERIFIQUE");
    }));
    outro.verifyDone();
}

// A crash copy left on the terminal is restored first; the quote's issuer and
// items are then loaded over it, its items above the restored one.
TEST_F(OrigensNotaFisc, CopiaDeQuedaRestauradaAntesDoOrcamento)
{
    orcamento("50", 7, {{"1", "P1", "1", "10", "10"}});
    ScriptedInteraction primeira;
    ASSERT_TRUE(abre(primeira, [&](FrmNotaFisc& form) {
        poeItem(form, {{"ITEM", "1"}, {"CÓDIGO.", "P4"}, {"DESCRICAO", "PREGO"}, {"VAL.TOTAL", "3,00"}});
        form.GravaNotaQueda();
    }));
    primeira.verifyDone();
    mantemCopia = true;
    ScriptedInteraction roteiro;
    roteiro.expect(Icon::Information, "Atenção",
                   "Ocorreu um fechamento forçado do sistema. Os dados que estavam sendo preenchidos serão carregados da "
                   "maneira que estavam no ultimo ponto de salvamento de segurança.",
                   Button::Ok);
    confira(roteiro);
    ASSERT_TRUE(abreOrcamento(roteiro, "50", [&](FrmNotaFisc& form) {
        EXPECT_EQ(emitente(), "LOJA DOIS|22.333.444/0001-05|654321");
        EXPECT_EQ(itens(form), "1:P1 1:P4");
        EXPECT_EQ(form.lblRazaoNome->text(), "MERCADO BOM");
    }));
    roteiro.verifyDone();
}

} // namespace

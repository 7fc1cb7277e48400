// Saving and deleting a note of the older NF-e window on the test server: the
// checks in order, the header with its access key, references, items and a new
// note's held installments and coupons in one transaction, "EXCLUIR", and the
// load's removal of rows without a header.
#include "cenarioitensnotafisc.h"

#include "nfe_legacy/entry/chavenotafisc.h"

#include "nfe/entry/estadonfe.h"
#include "nfe/entry/numeracaonfe.h"

using namespace cenarionotafisc;

namespace {

const QString SALVAR = "DESEJA SALVAR ESSA NOTA ?";
const QString SALVOS = "DADOS SALVOS COM SUCESSO";
const QString OUTRA = "Deseja criar outra nota?";

// The modulus-11 digit of the published layout, worked here apart from the program.
int digitoChave(const QString& s)
{
    int soma = 0, peso = 2;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        soma += s.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

struct GravacaoNotaFisc : ItensNotaFisc {
    GravacaoNotaFisc()
    {
        for (const char* t : {"ITEM_NFE", "ITEM_NFE_DI", "ITEM_NFE_DI_AD", "CUPOM_NFE", "NOTA_FISCAL_CHAVES_NFE_VINCULADAS",
                              "NOTA_FISCAL_CHAVES_CTE_VINCULADAS", "NOTA_FISCAL_NF_VINCULADAS",
                              "NOTA_FISCAL_NFP_VINCULADAS", "TRANSPORTADORA", "QUEDA_NFE", "QUEDA_NFE_PRODUTOS"})
            cx().executa(QString("DELETE FROM ") + t);
        cx().executa("DROP TRIGGER IF EXISTS falha_item_notafisc");
        nfe::entry::VET_NOTAS_REFERENCIADAS().esvazia();
        nfe::entry::VET_NOTAS_PRODUTOR().esvazia();
    }
    ~GravacaoNotaFisc() override { cx().executa("DROP TRIGGER IF EXISTS falha_item_notafisc"); }
    // A note every check passes: customer 7, item P1, no freight.
    void pronta(ScriptedInteraction& roteiro, FrmNotaFisc& form)
    {
        // NOVO: the issuer's proposal for a new note.
        clica(form.cmdNovaNota);
        destinatario(roteiro, form);
        adiciona(roteiro, form, "P1");
        escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete");
        roteiro.verifyDone();
    }
    void salva(ScriptedInteraction& roteiro, FrmNotaFisc& form)
    {
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Information, "ATENÇÃO", SALVOS, Button::Ok);
        roteiro.expect(Icon::Question, "Atenção", OUTRA, Button::No, Button::No);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
    }
    QString notas() { return valor("SELECT CONCAT(COUNT(*)) FROM NOTA_FISCAL_ELETRONICA"); }
    QString contagem(const char* tabela) { return valor(QString("SELECT CONCAT(COUNT(*)) FROM ") + tabela); }
    // The stored note as the load of a saved note would leave the window: its
    // series, number and identity (the stamp read).
    void emEdicao(FrmNotaFisc& form, qint64 serie, qint64 numero)
    {
        form.txtSerie->setText(nfe::entry::SerieComZeros(serie));
        form.txtNumeroNFe->setText(nfe::entry::NumeroComZeros(numero));
        form.setIdentidade({true, serie, numero, "1",
                            valor("SELECT DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') FROM NOTA_FISCAL_ELETRONICA "
                                  "WHERE NFE_SERIE = ? AND NFE_NUMERO = ? AND NFE_EMITENTE = 1",
                                  {serie, numero})});
    }
};

// The key: state, AAMM, CNPJ, model, series, number, emission type, numeric
// code and the check digit; remainders 0 and 1 give 0.
TEST_F(GravacaoNotaFisc, ChaveDeAcesso)
{
    using nfe_legacy::entry::GerarChave;
    EXPECT_EQ(GerarChave("35", "2603", "11222333000181", 55, 1, 42, 1, 123),
              "35260311222333000181550010000000421000001239");
    // Worked by hand: code 7 leaves remainder 0, code 2 remainder 1.
    EXPECT_EQ(GerarChave("35", "2603", "11222333000181", 55, 1, 42, 1, 7).right(1), "0");
    EXPECT_EQ(GerarChave("35", "2603", "11222333000181", 55, 1, 42, 1, 2).right(1), "0");
    for (const QString& chave : {GerarChave("", "2603", "11222333000181", 55, 1, 42, 1, 7),
                                 GerarChave("3x", "2603", "11222333000181", 55, 1, 42, 1, 7),
                                 GerarChave("35", "2603", "1122233300018", 55, 1, 42, 1, 7),
                                 GerarChave("35", "2603", "11222333000181", 55, 1000, 42, 1, 7)})
        EXPECT_EQ(chave, "");
}

// The refusals in the Part's order, each with its message and nothing written.
TEST_F(GravacaoNotaFisc, RecusasEmOrdem)
{
    struct Caso {
        const char* nome;
        std::function<void(GravacaoNotaFisc&, FrmNotaFisc&)> estraga;
        QString titulo, texto;
    };
    const auto limpaCaixa = [](QComboBox* c) { c->setCurrentIndex(-1); c->setEditText(QString()); };
    const Caso casos[] = {
        {"emitente", [](auto&, FrmNotaFisc& f) { f.lblEmitenteNome->clear(); }, "CAMPOS OBRIGATÓRIOS",
         "EMITENTE NÃO SELECIONADO, VERIFIQUE"},
        {"cnpj do emitente", [](auto&, FrmNotaFisc& f) { f.lblEmitenteCNPJ->clear(); }, "CAMPOS OBRIGATÓRIOS",
         "CNPJ DO EMITENTE É INVALIDO, VERIFIQUE"},
        {"ie do emitente", [](auto&, FrmNotaFisc& f) { f.lblEmitenteIE->clear(); }, "CAMPOS OBRIGATÓRIOS",
         "IE DO EMITENTE É INVALIDO, VERIFIQUE"},
        {"destinatario", [](auto&, FrmNotaFisc& f) { f.lblRazaoNome->clear(); }, "CAMPOS OBRIGATÓRIOS",
         "DESTINATARIO NÃO SELECIONADO, VERIFIQUE"},
        {"tipo de documento", [](auto&, FrmNotaFisc& f) { f.lblTipoDocumento->setText("RG"); }, "CAMPOS OBRIGATÓRIOS",
         "ESTÃO FALTANDO DADOS DO DESTINATÁRIO, VERIFIQUE"},
        {"documento", [](auto&, FrmNotaFisc& f) { f.lblNumeroDucumento->clear(); }, "CAMPO OBRIGATÓRIO",
         "ESTÁ FALTANDO CNPJ DO DESTINATÁRIO, VERIFIQUE"},
        {"serie", [](auto&, FrmNotaFisc& f) { f.txtSerie->setText("a"); }, "CAMPOS OBRIGATÓRIOS",
         "ESTÁ FALTANDO O NÚMERO DE SÉRIE DA NOTA, VERIFIQUE"},
        {"numero", [](auto&, FrmNotaFisc& f) { f.txtNumeroNFe->clear(); }, "CAMPOS OBRIGATÓRIOS",
         "ESTÁ FALTANDO O NÚMERO DA NOTA, VERIFIQUE"},
        {"transmitida", [](auto&, FrmNotaFisc& f) { nota(1, 1, f.txtNumeroNFe->text().toLongLong(), "S"); }, "Atenção",
         "Essa nota já foi transmitida, impossivel editar."},
        {"natureza", [](auto&, FrmNotaFisc& f) { f.txtNaturezaOperacao->clear(); }, "CAMPOS OBRIGATÓRIOS",
         "ESTÁ FALTANDO A NATUREZA DA OPERAÇÃO, VERIFIQUE"},
        {"municipio", [&](auto&, FrmNotaFisc& f) { limpaCaixa(f.CMBCIDADES); }, "CAMPOS OBRIGATÓRIOS",
         "ESTÁ FALTANDO O MUNICIPIO DA OCORRENCIA, VERIFIQUE"},
        {"modalidade", [&](auto&, FrmNotaFisc& f) { limpaCaixa(f.CMBMODALIDADEFRETE); }, "CAMPOS OBRIGATÓRIOS",
         "ESTÁ FALTANDO A MODALIDADE DO FRETE, VERIFIQUE"},
        {"sem itens", [](auto&, FrmNotaFisc& f) { f.Config_Grade(); }, "DADOS OBRIGATÓRIOS",
         "NENHUM PRODUTO OU SERVIÇO FOI SELECIONADO, VERIFIQUE"},
        {"cfop de entrada", [](auto& t, FrmNotaFisc& f) { t.escolhe(f.cmbTipoDucumento, "0-Entrada"); }, "ATENÇÃO",
         "O CFOP DO ITEM NÚMERO1 NÃO CONFERE COM O TIPO DE DOCUMENTO, VERIFIQUE"},
        {"duplicatas um centavo fora",
         [](auto&, FrmNotaFisc& f) {
             f.GRIDDUPLICATAS->AddItem("1/3\t10/04/2026\t7,00", 1);
             f.txttotduplic->setText("20,99");
         },
         "ATENÇÃO", "O VALOR DAS DUPLICATAS NÃO BATEM COM O TOTAL DA NOTA, FAVOR GERAR AS DUPLICATAS NOVAMENTE"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            pronta(roteiro, form);
            c.estraga(*this, form);
            const QString antes = notas();
            roteiro.expect(Icon::Critical, c.titulo, c.texto, Button::Ok);
            clica(form.cmdConfirmar);
            roteiro.verifyDone();
            EXPECT_EQ(notas(), antes);
            if (QString(c.nome).contains("emitente"))
                EXPECT_EQ(emitente(), "||");
        }));
    }
    // Steps 2 and 8 both fail: step 2 speaks.
    cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        roteiro.expect(Icon::Critical, "CAMPOS OBRIGATÓRIOS", "DESTINATARIO NÃO SELECIONADO, VERIFIQUE", Button::Ok);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
    }));
    EXPECT_EQ(notas(), "0");
}

// A modality without freight and freight on the box: the freight zeroed over
// the items, the totals 10,00 lower, nothing saved.
TEST_F(GravacaoNotaFisc, FreteSemModalidade)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        pronta(roteiro, form);
        const QString total = form.TXTTOTALNOTA->text();
        digita(form.TXTVALORFRETE, "10");
        ASSERT_EQ(celula(form, 1, "FRETE"), "10");
        ASSERT_NE(form.TXTTOTALNOTA->text(), total);
        roteiro.expect(Icon::Critical, "ATENÇÃO", "ESSA MODALIDADE DE FRETE NÃO PERMITE O FRETE PREENCHIDO, VERIFIQUE.",
                       Button::Ok);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
        EXPECT_EQ(form.TXTVALORFRETE->text(), "0,00");
        EXPECT_EQ(celula(form, 1, "FRETE"), "0");
        EXPECT_EQ(form.TXTTOTALNOTA->text(), total);
    }));
    EXPECT_EQ(notas(), "0");
}

// A new note saved: the header's columns, the key from its parts, the items,
// the held coupon and installment, the copy gone; the screen cleared; the
// registry written after the commit.
TEST_F(GravacaoNotaFisc, NotaNovaGravada)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        pronta(roteiro, form);
        form.TXTINFOADICIONAL->setPlainText("PEDIDO 'A' \"B\" Nº 5 AÇÃO");
        form.GRIDDUPLICATAS->AddItem("1/1\t10/04/2026\t" + form.LBLTOTALNOTA->text(), 1);
        form.txttotduplic->setText(form.LBLTOTALNOTA->text());
        salva(roteiro, form);
        EXPECT_EQ(form.griditens->Rows(), 2);
        EXPECT_EQ(form.lblRazaoNome->text(), "");
        EXPECT_EQ(form.SSTab2->currentIndex(), 1);
    }));
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', NFE_DESTINATARIO, NFE_EMITENTE, NFE_SERIE, NFE_NUMERO, NFE_STATUS, "
                    "NFE_SITUACAO, NFE_DESTTIPO, NFE_EMITIPO, NFE_DESTTIPODOC, NFE_MODFRETE, NFE_MUNICIPIO, "
                    "DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s'), NFE_INFOADD) FROM NOTA_FISCAL_ELETRONICA"),
              "7|1|1|1|N|SALVO|C|E|CNPJ|9 - Sem Frete|3550308|2026-03-02 09:30:00|PEDIDO  A  B N 5 ACAO");
    const QString codigo = valor("SELECT NFE_CODNUMERICO FROM NOTA_FISCAL_ELETRONICA");
    ASSERT_EQ(codigo.size(), 3);
    const QString semDigito = "35" "2603" "11222333000181" "55" "001" "000000001" "1" "00000" + codigo;
    EXPECT_EQ(valor("SELECT NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA"),
              "NFe" + semDigito + QString::number(digitoChave(semDigito)));
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', ITEMNFE_ITEM, ITEMNFE_PRODCOD, ITEMNFE_COD) FROM ITEM_NFE"),
              "1|P1|001000000001");
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', DUP_NFE, DUP_EMITENTE, DUP_NUMERO) FROM DUPLICATA_NFE"),
              "001000000001|1|1/1");
    EXPECT_EQ(contagem("QUEDA_NFE"), "0");
    EXPECT_EQ(core::LeRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "CNPJ"), "11222333000181");
}

// Saved twice as the note in edit: one header, a later moment; the key follows
// the new numeric code. A note changed elsewhere since it was loaded is refused.
TEST_F(GravacaoNotaFisc, NotaEmEdicaoGravadaDeNovo)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        pronta(roteiro, form);
        salva(roteiro, form);
        platform::fixaAgora(AGORA.addSecs(60));
        pronta(roteiro, form);
        emEdicao(form, 1, 1);
        salva(roteiro, form);
        EXPECT_EQ(notas(), "1");
        EXPECT_EQ(valor("SELECT DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s') FROM NOTA_FISCAL_ELETRONICA"),
                  "2026-03-02 09:31:00");
        const QString codigo = valor("SELECT NFE_CODNUMERICO FROM NOTA_FISCAL_ELETRONICA");
        EXPECT_TRUE(valor("SELECT NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA").mid(3, 43).endsWith("00000" + codigo));
        // Saved elsewhere after this window loaded it.
        pronta(roteiro, form);
        emEdicao(form, 1, 1);
        cx().executa("UPDATE NOTA_FISCAL_ELETRONICA SET NFE_DTEMISS = '2026-03-02 09:45:00'");
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, "Atenção", "Essa nota foi alterada em outra estação, carregue-a novamente.",
                       Button::Ok);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
        EXPECT_EQ(contagem("ITEM_NFE"), "1");
    }));
}

// A new note on the number of another untransmitted note: refused, the next
// number proposed, that note untouched; a failure in the item write leaves
// nothing of the save.
TEST_F(GravacaoNotaFisc, NumeroOcupadoEFalhaNoMeio)
{
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        pronta(roteiro, form);
        nota(1, 1, 1, "N", "OUTRA");
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Warning, "Atenção",
                       "A nota de série 001 e número 000000001 já foi gravada por outra estação. O próximo número "
                       "livre, 000000002, foi posto na nota: confira e salve novamente.",
                       Button::Ok);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
        EXPECT_EQ(form.txtNumeroNFe->text(), "000000002");
        EXPECT_EQ(valor("SELECT CONCAT_WS('|', NFE_NATUOPER, DATE_FORMAT(NFE_DTEMISS, '%Y-%m-%d %H:%i:%s')) FROM "
                        "NOTA_FISCAL_ELETRONICA"),
                  "OUTRA|2026-03-01 10:00:00");
        EXPECT_EQ(contagem("ITEM_NFE"), "0");

        // The item write fails: no header, references or installments stay.
        cx().executa("CREATE TRIGGER falha_item_notafisc BEFORE INSERT ON ITEM_NFE FOR EACH ROW "
                     "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'");
        nfe::entry::VET_NOTAS_REFERENCIADAS().setCelula(0, 1, "NF-e");
        nfe::entry::VET_NOTAS_REFERENCIADAS().setCelula(1, 1, QString(44, '3'));
        form.GRIDDUPLICATAS->AddItem("2/1\t10/04/2026\t" + form.LBLTOTALNOTA->text(), 1);
        form.txttotduplic->setText(form.LBLTOTALNOTA->text());
        roteiro.expect(Icon::Critical, "ATENÇÃO", SALVAR, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", "O banco de dados recusou a operação, que não foi concluída (erro 1644).",
                       Button::Ok);
        clica(form.cmdConfirmar);
        roteiro.verifyDone();
    }));
    EXPECT_EQ(notas(), "1");
    EXPECT_EQ(contagem("NOTA_FISCAL_CHAVES_NFE_VINCULADAS") + contagem("DUPLICATA_NFE") + contagem("ITEM_NFE"), "000");
}

// A supplier recipient (F5) is stored as "F".
TEST_F(GravacaoNotaFisc, FornecedorGravaF)
{
    cx().executa("INSERT INTO FORNECEDORES (FORCOD, FORCPF, FORCNPJ, FORNOM, FORFAN, FOREND, FORBAI, FORUF, FORCID) "
                 "VALUES (4, '', ?, 'moinho sul', '', 'RUA 9', 'C', 'SP', 'SAO PAULO')",
                 {CNPJ_CLIENTE});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        roteiro.expectModal("FrmPesquisaAvancada", escolhe("4"));
        form.txtPedidoNfe->setFocus();
        QTest::keyClick(form.txtPedidoNfe, Qt::Key_F5);
        ASSERT_EQ(form.LBLREGIME->text(), "FORNECEDOR");
        adiciona(roteiro, form, "P1");
        escolhe(form.CMBMODALIDADEFRETE, "9 - Sem Frete");
        salva(roteiro, form);
    }));
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', NFE_DESTINATARIO, NFE_DESTTIPO) FROM NOTA_FISCAL_ELETRONICA"), "4|F");
}

// The references of the arrays: NF-e keys and a producer note, a paper note of
// SP stored as 35, the note by its plain series and number; the arrays emptied;
// a save without references drops the old rows.
TEST_F(GravacaoNotaFisc, DocumentosReferenciados)
{
    auto& ref = nfe::entry::VET_NOTAS_REFERENCIADAS();
    auto& prod = nfe::entry::VET_NOTAS_PRODUTOR();
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        roteiro.expectModal("frmReferenciaNFe");
        clica(form.cmdConhecimentoReferenciado);
        roteiro.expectModal("frmReferenciaNFeProdutor");
        clica(form.cmdReferenciaProdutor);
        roteiro.verifyDone();
        pronta(roteiro, form);
        form.txtNumeroNFe->setText("000000045");
        const QStringList linhas[] = {{"NF-e", QString(44, '1')}, {"NF-e", QString(44, '2')},
                                      {"Nota Fiscal", "", "SP", "2601", "11222333000181", "01", "001", "000000009"}};
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < linhas[i].size(); ++c)
                ref.setCelula(c, i + 1, linhas[i][c]);
        const QStringList produtor = {"RJ", "2602", "12345678909", "ISENTO", "04", "000000123", "002"};
        for (int c = 0; c < produtor.size(); ++c)
            prod.setCelula(c, 1, produtor[c]);
        salva(roteiro, form);
        EXPECT_TRUE(ref.vazia());
        EXPECT_TRUE(prod.vazia());
    }));
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT_WS('|', VINC_NFE_SERIE, VINC_NFE_NUMERO, VINC_NFE_EMITENTE, "
                    "LEFT(VINC_NFE_CHAVE, 1)) ORDER BY VINC_NFE_CHAVE) FROM NOTA_FISCAL_CHAVES_NFE_VINCULADAS"),
              "1|45|1|1,1|45|1|2");
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', VINC_NF_SERIE, VINC_NF_NUMERO, VINC_NF_CODIGO_UF, VINC_NF_AAMM, "
                    "VINC_NF_NUMERO_NF) FROM NOTA_FISCAL_NF_VINCULADAS"),
              "1|45|35|2601|000000009");
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', VINC_NFP_SERIE, VINC_NFP_NUMERO, VINC_NFP_CODIGO_UF, VINC_NFP_IE) FROM "
                    "NOTA_FISCAL_NFP_VINCULADAS"),
              "1|45|33|ISENTO");
    // Saved again as the note in edit with no references: the old rows go.
    ScriptedInteraction outro;
    ASSERT_TRUE(abre(outro, [&](FrmNotaFisc& form) {
        pronta(outro, form);
        emEdicao(form, 1, 45);
        salva(outro, form);
    }));
    EXPECT_EQ(contagem("NOTA_FISCAL_CHAVES_NFE_VINCULADAS") + contagem("NOTA_FISCAL_NF_VINCULADAS")
                  + contagem("NOTA_FISCAL_NFP_VINCULADAS"),
              "000");
}

// EXCLUIR: a transmitted note refused; the note in edit loses its header and
// child rows and keeps its references; a new note's only clears.
TEST_F(GravacaoNotaFisc, Exclusao)
{
    const QString pergunta = "DESEJA EXCLUIR ESSES DADOS ?";
    nota(1, 1, 5);
    nota(1, 1, 6, "S");
    const QString codigo = "001000000005";
    cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_COD) VALUES ('1', '1', ?)", {codigo});
    cx().executa("INSERT INTO ITEM_NFE_DI (ITEMNFEDI_EMI, ITEMNFEDI_ITEM, ITEMNFEDI_COD, ITEMNFEDI_ITEMDI, "
                 "ITEMNFEDI_DATRDI, ITEMNFEDI_DATDDI) VALUES ('1', '1', ?, '1', '2026-01-01', '2026-01-01')",
                 {codigo});
    cx().executa("INSERT INTO ITEM_NFE_DI_AD (ITEMNFEDIAD_EMI, ITEMNFEDIAD_ITEM, ITEMNFEDIAD_COD, ITEMNFEDIAD_ITEMDI, "
                 "ITEMNFEDIAD_ITEMAD) VALUES ('1', '1', ?, '1', '1')",
                 {codigo});
    duplicata(codigo, 1, "5/1");
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, NFE_EMI, CUP_NUMECF, CUP_CODIGO) VALUES (?, 1, '001', '000123')",
                 {codigo});
    cx().executa("INSERT INTO NOTA_FISCAL_CHAVES_NFE_VINCULADAS (VINC_NFE_SERIE, VINC_NFE_NUMERO, VINC_NFE_EMITENTE, "
                 "VINC_NFE_CHAVE) VALUES (1, 5, 1, ?)",
                 {QString(44, '1')});
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
        aba(0);
        // A new note on the stored note's number: only cleared.
        form.txtNumeroNFe->setText("000000005");
        roteiro.expect(Icon::Question, "ATENÇÃO", pergunta, Button::Yes, Button::No);
        clica(form.cmdExcluir);
        roteiro.verifyDone();
        EXPECT_EQ(notas(), "2");
        EXPECT_EQ(form.txtNumeroNFe->text(), "");
        // The transmitted one.
        emEdicao(form, 1, 6);
        roteiro.expect(Icon::Question, "ATENÇÃO", pergunta, Button::Yes, Button::No);
        roteiro.expect(Icon::Critical, "Atenção", "Essa nota já foi transmitida, impossivel excluir.", Button::Ok);
        clica(form.cmdExcluir);
        roteiro.verifyDone();
        EXPECT_EQ(notas(), "2");
        // No keeps everything; Yes deletes the note in edit.
        emEdicao(form, 1, 5);
        roteiro.expect(Icon::Question, "ATENÇÃO", pergunta, Button::No, Button::No);
        clica(form.cmdExcluir);
        roteiro.verifyDone();
        EXPECT_EQ(notas(), "2");
        roteiro.expect(Icon::Question, "ATENÇÃO", pergunta, Button::Yes, Button::No);
        clica(form.cmdExcluir);
        roteiro.verifyDone();
    }));
    EXPECT_EQ(valor("SELECT CONCAT(NFE_NUMERO) FROM NOTA_FISCAL_ELETRONICA"), "6");
    EXPECT_EQ(contagem("ITEM_NFE") + contagem("ITEM_NFE_DI") + contagem("ITEM_NFE_DI_AD") + contagem("DUPLICATA_NFE")
                  + contagem("CUPOM_NFE"),
              "00000");
    EXPECT_EQ(contagem("NOTA_FISCAL_CHAVES_NFE_VINCULADAS"), "1");
}

// The load removes rows whose header is missing, every series of the firm
// (also one without any header), and never another firm's.
TEST_F(GravacaoNotaFisc, LinhasSemCabecalhoNaCarga)
{
    firma({2, "moinho", "22.333.444/0001-05"});
    nota(2, 1, 10);
    nota(1, 1, 45);
    const auto item = [](const char* emi, const char* cod) {
        cx().executa("INSERT INTO ITEM_NFE (ITEMNFE_EMI, ITEMNFE_ITEM, ITEMNFE_COD) VALUES (?, '1', ?)", {emi, cod});
    };
    item("2", "001000000045");   // firm 2 has 1/10 only: goes
    item("2", "001000000010");   // has its header: stays
    item("2", "007000000003");   // a series without headers: goes
    item("1", "001000000045");   // firm 1's 1/45: stays
    duplicata("001000000046", 1, "46/1");   // no header 1/46: goes
    duplicata("1000000045", 1, "45/1");     // "100"/"000000045"? series 100: goes
    cx().executa("INSERT INTO CUPOM_NFE (NFE_CODIGO, NFE_EMI, CUP_NUMECF, CUP_CODIGO) VALUES ('001000000010', 2, "
                 "'001', '000001'), ('001000000010', 1, '001', '000002')");
    ScriptedInteraction roteiro;
    ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc&) {}));
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(ITEMNFE_EMI, ':', ITEMNFE_COD) ORDER BY ITEMNFE_EMI, ITEMNFE_COD) "
                    "FROM ITEM_NFE"),
              "1:001000000045,2:001000000010");
    EXPECT_EQ(contagem("DUPLICATA_NFE"), "0");
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(NFE_EMI)) FROM CUPOM_NFE"), "2");
}

// The key's state: the registry value when it is a state's code, else the
// issuer's state (a stored "XX" or "9x" would make a key of other widths).
TEST_F(GravacaoNotaFisc, EstadoDaChave)
{
    struct Caso {
        const char* registro;
        QString prefixo;
    };
    const Caso casos[] = {{"41", "NFe41"}, {"XX", "NFe35"}, {"9x", "NFe35"}, {"", "NFe35"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.registro);
        cx().executa("DELETE FROM NOTA_FISCAL_ELETRONICA");
        core::GravaRegistro(core::RaizRegistro::UsuarioAtual, "nfe", "UnidadeFederadaCodigo", c.registro);
        ScriptedInteraction roteiro;
        ASSERT_TRUE(abre(roteiro, [&](FrmNotaFisc& form) {
            pronta(roteiro, form);
            salva(roteiro, form);
        }));
        const QString chave = valor("SELECT NFE_CHAVEACESSO FROM NOTA_FISCAL_ELETRONICA");
        EXPECT_EQ(chave.left(5), c.prefixo);
        EXPECT_EQ(chave.size(), 47);
    }
}

} // namespace

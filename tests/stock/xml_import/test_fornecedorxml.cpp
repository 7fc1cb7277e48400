// The supplier step of the import: found by CNPJ, registered from the note
// (CADASTRAR), picked with its CNPJ corrected (PESQUISAR), cancelled; the
// emitter with a CPF, the firm's own note, two terminals registering at once.
#include "cenarioxml.h"

#include "registers/frmcadforn.h"
#include "support/outroterminal.h"
#include "widgets/frmpesquisaavancada.h"

#include <QPushButton>

using namespace cenarioxml;

namespace {

const QString NAO_LOCALIZADO = "Fornecedor não localizado, o que deseja fazer ?";
const QString RAZAO = "UMA RAZAO SOCIAL DE TESTE QUALQUER";
const QString NOVO_NOME = "TESTE FANTASIA(UMA RAZAO SOCIAL DE TESTE QUALQUER)";

struct Fornecedor : Importacao {
    Fornecedor() { banco().executa("DELETE FROM FORNECEDORES"); }

    // The three-button question, answered with button 1, 2 or 3 (0: closed).
    static void responde3(testsupport::ScriptedInteraction& r, int botao)
    {
        r.expectModal("FrmPergunta", [botao](QDialog* d) {
            EXPECT_EQ(d->findChild<QLabel*>("lblMsg")->text(), NAO_LOCALIZADO);
            const QStringList legendas {d->findChild<QPushButton*>("cmd1")->text(),
                                        d->findChild<QPushButton*>("cmd2")->text(),
                                        d->findChild<QPushButton*>("cmd3")->text()};
            EXPECT_EQ(legendas, QStringList({"CADASTRAR", "PESQUISAR", "CANCELAR"}));
            if (botao == 0)
                return int(QDialog::Rejected);
            d->findChild<QPushButton*>(QString("cmd%1").arg(botao))->click();
            return d->result();
        });
    }
    // The supplier register shown on this code.
    static void cadastroNo(testsupport::ScriptedInteraction& r, const QString& codigo)
    {
        r.expectModal("FrmCadForn", [codigo](QDialog* d) {
            auto* f = qobject_cast<registers::FrmCadForn*>(d);
            EXPECT_NE(f, nullptr);
            if (f)
                EXPECT_EQ(f->carrega_cadastro, codigo);
            return int(QDialog::Rejected);
        });
    }
    static void pesquisaEscolhe(testsupport::ScriptedInteraction& r, const QString& codigo)
    {
        r.expectModal("FrmPesquisaAvancada", [codigo](QDialog*) {
            core::RESULTADO_PESQUISA_AVANCADA() = codigo;
            return int(codigo.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        });
    }
    // The note with a trade name for its emitter (and other changes).
    QString notaFantasia(QList<std::pair<QString, QString>> trocas = {})
    {
        trocas.prepend({"<xNome>UMA RAZAO", "<xFant>TESTE FANTASIA</xFant><xNome>UMA RAZAO"});
        return notaCom(trocas);
    }
    QStringList fornecedor(const QString& codigo)
    {
        core::Registros r = banco().consulta(
            "SELECT FORNOM, FOREND, FORBAI, FORCID, FORUF, FORCEP, FORCNPJ, FORIE, DATE_FORMAT(FORDTCAD, '%Y-%m-%d'), "
            "FORSTATUS, FOROBS, FORTEL1, FORCONT, FORFAX, FORMAIL, FORTEL2 FROM FORNECEDORES WHERE FORCOD = ?",
            {codigo});
        QStringList l;
        for (int c = 0; !r.eof() && c < r.colunas(); ++c)
            l << r.texto(c);
        return l;
    }
    QString hoje() const { return platform::hoje().toString("yyyy-MM-dd"); }
    // The tab with the note's supplier settled.
    void encontrado(const QString& codigo, const QString& nome)
    {
        EXPECT_EQ(texto("TxtImpCodForn"), codigo);
        EXPECT_EQ(texto("LBLnfeCNPJ"), "06.929.383/0001-63");
        EXPECT_EQ(texto("LBLnfeRazao"), nome);
        EXPECT_EQ(texto("TxtImpNumNota"), CHAVE);
        EXPECT_FALSE(w<QPushButton>("BtnImportaXML")->isEnabled());
    }
};

TEST_F(Fornecedor, CnpjFormatadoComZeroEncontradoDeImediato)
{
    banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ) VALUES (3, 'OUTRO', '11.111.111/0001-11'), "
                    "(8, 'CERTO', '06.929.383/0001-63'), (9, 'DEPOIS', ' 6929383000163')");
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"));
        encontrado("8", "CERTO");
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FORNECEDORES"), 3);
}

// CADASTRAR: the Part's row, the register shown on it, then found by CNPJ.
// The phone: its digits, zeros on the left to ten, the last ten.
TEST_F(Fornecedor, CadastrarGravaOFornecedorDaNotaEAbreOCadastro)
{
    struct Caso {
        const char* fone;
        const char* gravado;
    };
    const Caso casos[] = {{"5190909090", "(51)9090-9090"}, {"51990901234", "(19)9090-1234"}, {"90901234", "(00)9090-1234"}};
    int codigo = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.fone);
        ++codigo;
        naTela([&] {
            abaImportacao();
            importa(notaFantasia({{"<fone>5190909090</fone>", QString("<fone>%1</fone>").arg(c.fone)}}),
                    [&](testsupport::ScriptedInteraction& r) {
                        responde3(r, 1);
                        cadastroNo(r, QString::number(codigo));
                    });
            encontrado(QString::number(codigo), NOVO_NOME);
            EXPECT_EQ(w<QProgressBar>("PBRimporta")->value(), 0);
        });
        EXPECT_EQ(fornecedor(QString::number(codigo)),
                  QStringList({NOVO_NOME, "Rua dos Testes,1020", "Centro", "SAPIRANGA", "RS", "93.800-000",
                               "06.929.383/0001-63", "0018000762", hoje(), "A",
                               "Fornecedor salvo pela importação de XML.", c.gravado, "", "", "", ""}));
        // The next note finds a supplier: its CNPJ is taken away for the next case.
        banco().executa("UPDATE FORNECEDORES SET FORCNPJ = '99.999.999/0001-99' WHERE FORCOD = ?", {codigo});
    }
}

// A supplier of the note's legal name: with another CNPJ it is another firm
// and stays untouched while a new supplier is registered; with an empty
// CNPJ it is brought up to date when the operator says so.
TEST_F(Fornecedor, MesmoNomeComOutroCnpjFicaESemCnpjEAtualizado)
{
    banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ, FOROBS, FORTEL1, FORCONT) VALUES "
                    "(5, ?, '11.111.111/0001-11', 'antiga', '(11)1111-1111', 'ANA')",
                    {RAZAO});
    const QStringList quinto = fornecedor("5");
    naTela([&] {
        abaImportacao();
        importa(notaFantasia(), [&](testsupport::ScriptedInteraction& r) {
            responde3(r, 1);
            cadastroNo(r, "6");
        });
        encontrado("6", NOVO_NOME);
    });
    EXPECT_EQ(fornecedor("5"), quinto);
    EXPECT_EQ(fornecedor("6").value(0), NOVO_NOME);

    // Without a CNPJ: the update question, No asks again, Yes rewrites it.
    banco().executa("DELETE FROM FORNECEDORES WHERE FORCOD = 6");
    banco().executa("UPDATE FORNECEDORES SET FORCNPJ = '  .   .   /    -  ' WHERE FORCOD = 5");
    const QString atualiza = "Deseja atualizar os dados do fornecedor 5 - " + RAZAO
                             + "?\r\nObs. Atualizando todos os dados, inclusive o nome, poderão ser alterados.";
    naTela([&] {
        abaImportacao();
        importa(notaFantasia(), [&](testsupport::ScriptedInteraction& r) {
            responde3(r, 1);
            r.expect(Icon::Question, "Atenção", atualiza, Button::No, Button::No);
            responde3(r, 1);
            r.expect(Icon::Question, "Atenção", atualiza, Button::Yes, Button::No);
        });
        encontrado("5", RAZAO + "| " + NOVO_NOME);
    });
    EXPECT_EQ(fornecedor("5"),
              QStringList({RAZAO + "| " + NOVO_NOME, "Rua dos Testes,1020", "Centro", "SAPIRANGA", "RS", "93.800-000",
                           "06.929.383/0001-63", "0018000762", hoje(), "A",
                           "antiga\r\n Fornecedor com nota fiscal eletrônica ", "(11)1111-1111", "ANA", "", "", ""}));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FORNECEDORES"), 1);
}

// A built name longer than the column is cut; an old observation gives way to
// the marker line, which is added once.
TEST_F(Fornecedor, NomeEObservacaoLongosCabemNasColunas)
{
    const QString longo = QString(90, 'N');
    banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ, FOROBS) VALUES (4, ?, '', ?)",
                    {RAZAO, QString(199, 'o')});
    naTela([&] {
        abaImportacao();
        importa(notaFantasia({{"TESTE FANTASIA", longo}}), [&](testsupport::ScriptedInteraction& r) {
            responde3(r, 1);
            r.expect(Icon::Question, "Atenção", testsupport::contendo("Deseja atualizar os dados do fornecedor 4 - "), Button::Yes,
                     Button::No);
        });
    });
    const QStringList f = fornecedor("4");
    EXPECT_EQ(f.value(0), (RAZAO + "| " + longo + "(" + RAZAO + ")").left(100));
    const QString marca = "\r\n Fornecedor com nota fiscal eletrônica ";
    EXPECT_EQ(f.value(10), QString(200 - marca.size(), 'o') + marca);
}

// PESQUISAR: a picked supplier with another CNPJ; Yes gives it the note's and
// shows the register; No cancels; a search left without a choice asks again.
TEST_F(Fornecedor, PesquisarCorrigeOCnpjDoEscolhido)
{
    banco().executa("INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ) VALUES (7, 'ESCOLHIDO', '22.222.222/0002-22')");
    const QString difere = "O fornecedor pesquisado tem em seu cadastro o CNPJ: 22.222.222/0002-22 que difere do CNPJ: "
                           "06.929.383/0001-63 do emitente da NFE, deseja aplicar esse CNPJ e verificar o cadastro "
                           "desse fornecedor ?";
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"), [&](testsupport::ScriptedInteraction& r) {
            responde3(r, 2);
            pesquisaEscolhe(r, "7");
            r.expect(Icon::Question, "Atenção", difere, Button::No, Button::No);
            r.expect(Icon::Critical, "Atenção", "Importação cancelada", Button::Ok);
        });
        EXPECT_EQ(texto("TxtImpNumNota"), "");
        EXPECT_TRUE(w<QPushButton>("BtnImportaXML")->isEnabled());
    });
    EXPECT_EQ(linhasDaTabela(), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FORNECEDORES WHERE FORCNPJ = '22.222.222/0002-22'"), 1);
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"), [&](testsupport::ScriptedInteraction& r) {
            responde3(r, 2);
            pesquisaEscolhe(r, "");
            r.expect(Icon::Question, "Atenção", "Fornecedor não selecionado, deseja pesquisar novamente ?",
                     Button::Yes, Button::Yes);
            pesquisaEscolhe(r, "7");
            r.expect(Icon::Question, "Atenção", difere, Button::Yes, Button::No);
            cadastroNo(r, "7");
        });
        encontrado("7", "ESCOLHIDO");
    });
    EXPECT_EQ(fornecedor("7").value(6), "06.929.383/0001-63");
    // A search closed twice: cancelled.
    banco().executa("UPDATE FORNECEDORES SET FORCNPJ = '' WHERE FORCOD = 7");
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"), [&](testsupport::ScriptedInteraction& r) {
            responde3(r, 2);
            pesquisaEscolhe(r, "");
            r.expect(Icon::Question, "Atenção", "Fornecedor não selecionado, deseja pesquisar novamente ?", Button::No,
                     Button::Yes);
            r.expect(Icon::Critical, "Atenção", "Importação cancelada", Button::Ok);
        });
        EXPECT_EQ(texto("TxtImpCodForn"), "");
    });
}

// Refusals of the step: the question closed or CANCELAR, a note without
// emitter, an emitter with a CPF, the firm's own note. Nothing registered,
// the node rows deleted, the tab reset.
TEST_F(Fornecedor, RecusasDoPassoDoFornecedor)
{
    struct Caso {
        const char* caso;
        QList<std::pair<QString, QString>> trocas;
        std::function<void(testsupport::ScriptedInteraction&)> roteiro;
    };
    const int ini = leNota("nfe_proc_tres_itens.xml").indexOf("<emit>");
    const int fim = leNota("nfe_proc_tres_itens.xml").indexOf("</emit>") + 7;
    const QString semEmit = QString::fromUtf8(leNota("nfe_proc_tres_itens.xml").mid(ini, fim - ini));
    const Caso casos[] = {
        {"fechada", {}, [](testsupport::ScriptedInteraction& r) { responde3(r, 0); }},
        {"CANCELAR", {}, [](testsupport::ScriptedInteraction& r) { responde3(r, 3); }},
        {"sem emit", {{semEmit, ""}},
         [](testsupport::ScriptedInteraction& r) {
             r.expect(Icon::Critical, "Atenção", "Erro ao carregar o emitente da nota", Button::Ok);
         }},
        {"CPF", {{"<CNPJ>06929383000163</CNPJ>", "<CPF>06929383000</CPF>"}},
         [](testsupport::ScriptedInteraction& r) {
             r.expect(Icon::Critical, "Atenção",
                      "Emitente da nota sem CNPJ: cadastre o fornecedor e importe novamente.", Button::Ok);
         }},
        {"a própria firma", {{"<CNPJ>06929383000163</CNPJ>", "<CNPJ>58716523000119</CNPJ>"}},
         [](testsupport::ScriptedInteraction& r) {
             responde3(r, 1);
             r.expect(Icon::Critical, "Erro!",
                      "Não é possível importar NF-e de entrada com o mesmo CNPJ da empresa.", Button::Ok);
         }},
    };
    poeCopias();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        naTela([&] {
            poeCopiaImportacao();
            abaImportacao();
            importa(notaCom(c.trocas), c.roteiro);
            EXPECT_EQ(estado(), (Estado {"", false, true, false, false, ""}));
            EXPECT_EQ(texto("LblNfeNumNota"), "");
            EXPECT_EQ(frm->GridImportaItens->Rows(), 1);
        });
        EXPECT_EQ(conta("SELECT COUNT(*) FROM FORNECEDORES"), 0);
        EXPECT_EQ(linhasDaTabela(), 0);
        EXPECT_EQ(copias(TERMINAL).second, 0);
        EXPECT_EQ(copias(OUTRO_TERMINAL).second, 1);
    }
}

// Another terminal registers a supplier at the same moment: the note's
// supplier takes the next code.
TEST_F(Fornecedor, DoisTerminaisCadastrandoTemCodigosDistintos)
{
    testsupport::AoMesmoTempoQueOutroTerminal(
        "INSERT INTO FORNECEDORES (FORCOD, FORNOM, FORCNPJ) VALUES (1, 'DO OUTRO', '33.333.333/0001-33')", {}, [&] {
            naTela([&] {
                abaImportacao();
                importa(notaFantasia(), [&](testsupport::ScriptedInteraction& r) {
                    responde3(r, 1);
                    r.expectModal("FrmCadForn");
                });
            });
        });
    EXPECT_EQ(fornecedor("1").value(0), "DO OUTRO");
    EXPECT_EQ(fornecedor("2").value(0), NOVO_NOME);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM FORNECEDORES"), 2);
}

} // namespace

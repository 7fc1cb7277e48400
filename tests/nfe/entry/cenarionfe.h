#pragma once

// What the NF-e window's suites share: the window's title, the issuer
// PADARIA ESTRELA and its customer 7 on file with São Paulo, what the window
// finds outside the database, a stored note of that issuer to that customer,
// and the window's save and edit questions.
#include "nfe/entry/estadonfe.h"
#include "nfe/entry/frmnotafiscaleletronica.h"
#include "nfe/entry/ladotransmissao.h"
#include "nfe/entry/rascunhonfe.h"

#include "core/configini.h"
#include "core/configura.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "core/registro.h"
#include "platform/relogio.h"
#include "platform/sistema.h"
#include "support/scriptedinteraction.h"

#include <QDateTime>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

namespace cenarionfe {

inline const QString TITULO = QStringLiteral("Nota Fiscal Eletrônica Versão - 4.0");
inline const QString CNPJ = QStringLiteral("11.222.333/0001-81");
inline const QString CNPJ_CLIENTE = QStringLiteral("11.444.777/0001-61");
inline const QString SAO_PAULO = QStringLiteral("SAO PAULO - 3550308");
inline const QString RESTAURA = QStringLiteral(
    "Ocorreu um fechamento forçado do sistema. Os dados que estavam sendo preenchidos serão carregados da maneira "
    "que estavam no ultimo ponto de salvamento de segurança.");
inline const QString EDITAR = QStringLiteral("VOCÊ DESEJA EDITAR ESSA NOTA ?");
inline const QString SALVAR = QStringLiteral("DESEJA SALVAR ESSA NOTA ?");
inline const QString SALVOS = QStringLiteral("DADOS SALVOS COM SUCESSO");
inline const QString OUTRA = QStringLiteral("Deseja criar outra nota?");
inline const QDateTime AGORA(QDate(2026, 3, 2), QTime(7, 5, 9));

// Columns a suite adds to a row: name and value.
using Colunas = QList<std::pair<QString, QString>>;

// Customer 7 with an address in São Paulo and the simple regime.
inline const Colunas CLIENTE_COM_ENDERECO {
    {"CLIEND", "RUA Z"}, {"CLIBAI", "CENTRO"}, {"CLICID", "SAO PAULO"}, {"CLIREGIME", "SIMPLES NACIONAL"}};

inline core::Conexao& banco() { return core::CONEXAO_GERAL(); }

// The crash copy, the notes and their parts, and the registers the window reads.
inline void esvaziaTabelas()
{
    for (const char* t :
         {"QUEDA_NFE", "QUEDA_NFE_CUPONS", "QUEDA_NFE_DUPLICATAS", "QUEDA_NFE_VEICULO", "QUEDA_NFE_PRODUTOS",
          "QUEDA_NFE_REFERENCIAS", "QUEDA_NFE_ENDERECOS", "EMPRESAS", "NOTA_FISCAL_ELETRONICA",
          "NOTA_FISCAL_ELETRONICA_EXCECAO", "ITEM_NFE", "CUPOM_NFE", "DUPLICATA_NFE", "NOTA_FISCAL_ELETRONICA_ARMAMENTO",
          "NOTA_FISCAL_ELETRONICA_RETIRADA", "NOTA_FISCAL_ELETRONICA_ENTREGA", "NOTA_FISCAL_NF_VINCULADAS",
          "NOTA_FISCAL_NFP_VINCULADAS", "NOTA_FISCAL_CHAVES_NFE_VINCULADAS", "NOTA_FISCAL_CHAVES_CTE_VINCULADAS",
          "CIDADES", "ESTADOS", "CONFIGURA", "CLIENTES", "FORNECEDORES", "TRIBUTACAO", "TRANSPORTADORA",
          "TRANSPORTADORA_VEICULOS", "PRODUTOS"})
        banco().executa(QString("DELETE FROM ") + t);
}

// INSERT INTO tabela (colunas, mais) VALUES (valores, ? for each of mais).
inline void insere(const QString& tabela, const QString& colunas, const QString& valores, QVariantList parametros,
                   const Colunas& mais)
{
    QString nomes = colunas;
    QString marcas = valores;
    for (const auto& [coluna, valor] : mais) {
        nomes += ", " + coluna;
        marcas += ", ?";
        parametros << valor;
    }
    banco().executa("INSERT INTO " + tabela + " (" + nomes + ") VALUES (" + marcas + ")", parametros);
}

// What a suite adds to the common rows.
struct Cadastros {
    Colunas configura = {};
    Colunas firma = {};
    Colunas cliente = {};
};

// The state of São Paulo and its capital.
inline void poeSaoPaulo()
{
    banco().executa("INSERT INTO ESTADOS (ID_ESTADO, EST_SIGL, EST_NOME) VALUES ('35', 'SP', 'SAO PAULO')");
    banco().executa("INSERT INTO CIDADES (CID_COD, CID_EST, CID_NOM) VALUES ('3550308', 'SP', 'SAO PAULO')");
}

// The issuer 1, PADARIA ESTRELA of São Paulo, default for the NF-e.
inline void poeFirma(const Colunas& mais = {})
{
    insere("EMPRESAS", "EMP_COD, EMP_NOM, EMP_CNPJ, EMP_IE, EMP_END, EMP_BAI, EMP_UF, EMP_CID, EMP_PADRAO_NFE",
           "1, 'PADARIA ESTRELA', ?, '123456', 'RUA A, 10', 'CENTRO', 'SP', 'SAO PAULO', 'S'", {CNPJ}, mais);
}

// The settings with the last nature, the last values and the item numbering
// off; São Paulo; the issuer; customer 7, MERCADO BOM, a company of São Paulo.
inline void poeCadastros(const Cadastros& mais = {})
{
    insere("CONFIGURA", "CONF_NFE_FIXA_ULTIMA_NATUREZA, CONF_NFE_RETORNA_ULTIMO_UTILIZADO, CONF_FORMATA_NUMERO_ITEM_NFE",
           "'N', 'N', 'N'", {}, mais.configura);
    core::reiniciaConfiguracaoGeral();
    poeSaoPaulo();
    poeFirma(mais.firma);
    insere("CLIENTES", "CLICOD, CLINOM, CLINOMFANTASIA, CLICPF, CLICNPJ, CLIUF", "7, 'MERCADO BOM', 'BOM', '', ?, 'SP'",
           {CNPJ_CLIENTE}, mais.cliente);
}

// What the window finds outside the database: amounts with two decimals,
// drive C:, the NF-e arrays empty, the transmission side given, the clock at
// AGORA; the registry file and the computer's name where given.
inline void preparaJanela(std::unique_ptr<nfe::entry::LadoTransmissao> lado, const QString& registro = {},
                          const QString& computador = {})
{
    core::ini().INI_NFE_CASAS_APOS_VIRGULA = 2;
    core::UNIDADE_CONEXAO() = "C:";
    nfe::entry::reiniciaEstadoNFe();
    nfe::entry::instalaLadoTransmissao(std::move(lado));
    if (!registro.isEmpty())
        core::setArquivoRegistro(registro);
    platform::fixaAgora(AGORA);
    if (!computador.isEmpty())
        platform::setNomeComputador(computador);
}

// After the window is gone: what preparaJanela set, back as it was.
inline void desfazJanela()
{
    core::setArquivoRegistro({});
    nfe::entry::instalaLadoTransmissao(nullptr);
    platform::fixaAgora(std::nullopt);
    platform::setNomeComputador({});
}

// Note 001/000000042 of 02/03/2026, an outgoing sale in São Paulo.
// The window opened through the form registry, as the menu opens it, and its
// controls found by name.
struct JanelaNFe {
    std::unique_ptr<QDialog> dialogo;
    nfe::entry::FrmNotaFiscalEletronica* frm = nullptr;

    // proprio: a form of a test's own kind, instead of the registered one
    nfe::entry::FrmNotaFiscalEletronica& abre(QDialog* proprio = nullptr)
    {
        dialogo.reset(proprio ? proprio : core::criaFormulario("FrmNotaFiscalEletronica", TITULO));
        frm = qobject_cast<nfe::entry::FrmNotaFiscalEletronica*>(dialogo.get());
        EXPECT_NE(frm, nullptr);
        frm->show();
        return *frm;
    }
    template <class W = QLineEdit>
    W* w(const char* nome) const
    {
        W* c = frm->findChild<W*>(nome);
        EXPECT_NE(c, nullptr) << nome;
        return c;
    }
    core::Grade* grade(const char* nome) const { return w<core::Grade>(nome); }
};

inline void poeVenda(nfe::entry::RascunhoNFe& r)
{
    r.serie = "001";
    r.numero = "000000042";
    r.dataEmissao = "02/03/2026";
    r.natureza = "VENDA DE MERCADORIA";
    r.tipoDocumentoNota = "1-Saida";
    r.ufNota = "SP";
}

// That note of the issuer on file to customer 7, as the NF-e window keeps it.
inline nfe::entry::RascunhoNFe notaAoCliente()
{
    nfe::entry::RascunhoNFe r;
    r.emitenteNome = "PADARIA ESTRELA";
    r.emitenteCnpj = CNPJ;
    r.emitenteIe = "123456";
    r.destinatarioCodigo = "7";
    r.tipoDocumento = "CNPJ";
    r.numeroDocumento = CNPJ_CLIENTE;
    r.razaoNome = "MERCADO BOM";
    r.uf = "SP";
    poeVenda(r);
    return r;
}

// A sale in person in São Paulo to the final consumer, paid by bank slip,
// leaving on 03/03/2026, the freight by the sender.
inline void poeVendaPresencial(nfe::entry::RascunhoNFe& r)
{
    r.dataSaidaEntrada = "03/03/2026";
    r.horaSaidaEntrada = "10:11:12";
    r.formaPagamento = "15=Boleto Bancário";
    r.formaEmissao = "1 - Normal";
    r.finalidade = "1-NF-e Normal";
    r.municipioNota = SAO_PAULO;
    r.tipoVenda = "1=Operação presencial;";
    r.tipoConsumidor = "1-É consumidor Final";
    r.modalidadeFrete = "0=Contratação do Frete por conta do Remetente (CIF);";
}

inline nfe::entry::RascunhoNFe notaDeVenda()
{
    nfe::entry::RascunhoNFe r = notaAoCliente();
    poeVendaPresencial(r);
    return r;
}

// An item of the note with CFOP 5102, 1,5 at 10,00 unless told; its index.
inline int poeItem(nfe::entry::RascunhoNFe& r, const QString& item, const QString& codigo, const QString& descricao,
                   const QString& unitario = "10,00", const QString& quantidade = "1,5",
                   const QString& total = "15,00")
{
    const int i = r.itens.adiciona();
    r.itens.setCelula(i, "ITEM", item);
    r.itens.setCelula(i, "CÓDIGO.", codigo);
    r.itens.setCelula(i, "DESCRICAO", descricao);
    r.itens.setCelula(i, "VAL.UNIT.", unitario);
    r.itens.setCelula(i, "QTD", quantidade);
    r.itens.setCelula(i, "VAL.TOTAL", total);
    r.itens.setCelula(i, "CFOP", "5102");
    return i;
}

// The same of NCM 19052090 (bread) and CSOSN 102.
inline int poeItemDoSimples(nfe::entry::RascunhoNFe& r, const QString& item, const QString& codigo,
                            const QString& descricao)
{
    const int i = poeItem(r, item, codigo, descricao);
    r.itens.setCelula(i, "NCM", "19052090");
    r.itens.setCelula(i, "CST", "102");
    return i;
}

// The answers to CONFIRMAR: save, the note saved, no other note.
inline void confirmaGravacao(testsupport::ScriptedInteraction& roteiro)
{
    roteiro.expect(platform::Icon::Critical, "ATENÇÃO", SALVAR, platform::Button::Yes, platform::Button::No);
    roteiro.expect(platform::Icon::Information, "ATENÇÃO", SALVOS, platform::Button::Ok);
    roteiro.expect(platform::Icon::Question, "Atenção", OUTRA, platform::Button::No, platform::Button::No);
}

// The operator's double click on a cell of a grid (row 0 holds the captions),
// as it comes: a click, then the double click.
inline void duploClique(core::Grade* g, int linha, int coluna)
{
    const QModelIndex indice = g->model()->index(linha - g->FixedRows(), coluna);
    g->scrollTo(indice);
    const QPoint ponto = g->visualRect(indice).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
}

// The operator's choice of an entry of a box's list: the list opened, the
// entry reached with the arrow keys and Enter pressed on it. The window that
// was active before the list opened is active again once it closes, as on a
// desktop.
inline void escolheNaLista(QComboBox* caixa, int indice)
{
    QWidget* ativa = QApplication::activeWindow();
    caixa->showPopup();
    QAbstractItemView* lista = caixa->view();
    QTest::keyClick(lista, Qt::Key_Home);
    for (int i = 0; i < indice; ++i)
        QTest::keyClick(lista, Qt::Key_Down);
    QTest::keyClick(lista, Qt::Key_Return);
    QApplication::processEvents();
    if (ativa && QApplication::activeWindow() != ativa)
        QApplication::setActiveWindow(ativa);
}

// The first note of the issuer's list of notes being typed opened for editing.
inline void editaPrimeiraNota(nfe::entry::FrmNotaFiscalEletronica& frm)
{
    frm.findChild<QTabWidget*>("SSTab2")->setCurrentIndex(1);
    frm.ListaNotasEmDigitacao(CNPJ);
    testsupport::ScriptedInteraction roteiro;
    roteiro.expect(platform::Icon::Question, "ATENÇÃO", EDITAR, platform::Button::Yes, platform::Button::No);
    duploClique(frm.findChild<core::Grade*>("GRIDNOTAMANUTENCAO"), 1, 0);
}

} // namespace cenarionfe

// Tab 2 of the stock entry window: "Importar Nota" and Enter in the key box
// storing the note's nodes, the driver's refusals in their order, the recipient
// check, the firm frame and the tab's state.
#include "cenarioxml.h"

#include <QDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace cenarioxml;

namespace {

// A listening socket on the loopback address: whether anyone connected.
struct EscutaLocal {
    int fd = -1;
    // Stays 0 unless both bind and listen succeed, so a non-zero value means a connection to this
    // port would really be noticed.
    quint16 porta = 0;
    // Binds to port 0 so that the system picks a free port, then reads the chosen one back with
    // getsockname. The address holds it in network byte order, hence ntohs before it goes into a
    // URL as a decimal number.
    EscutaLocal()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0) {
            socklen_t n = sizeof a;
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
            porta = ntohs(a.sin_port);
        }
    }
    ~EscutaLocal() { ::close(fd); }
    // A connection waiting in the backlog makes the listening socket readable, so poll reports it
    // without an accept, even if it came long before this call. After 50 ms of silence poll
    // returns 0 and the answer is false.
    bool procurado() const
    {
        pollfd p {fd, POLLIN, 0};
        return ::poll(&p, 1, 50) > 0;
    }
};

using Importacao = cenarioxml::Importacao;

// The tab with no note in it, both when just opened and after a reset. A stored note turns this
// into the key, true, false, true, false and the file's path, so the second, third and fourth
// flags tell the two states apart.
const Importacao::Estado ABERTA_VAZIA {"", false, true, false, false, ""};

TEST_F(Importacao, AbaDoisMostraAFirmaPadraoEAGradeDeTrezeColunas)
{
    naTela([&] {
        abaImportacao();
        EXPECT_EQ(texto("lblEmitenteNome"), FIRMA);
        EXPECT_EQ(texto("lblEmitenteCnpj"), CNPJ_FIRMA);
        EXPECT_EQ(w<QLabel>("lblEmitenteIE")->text(), "0620012345");
        core::Grade* g = frm->GridImportaItens;
        const QStringList titulos {"", "CÓD. EAN TOVIN", "CÓD. EAN FORN.", "CÓD. PROD. TOVIN", "CÓD. PROD. FORN.",
                                   "DESC. PRODUTO TOVIN", "DESC. PRODUTO FORN.", "QTD.", "EMBALAGEM", "TOTAL",
                                   "CODIGO PACOTE", "QTD PCT", "Nº ITEM"};
        // Twips at 15 to the pixel: 1800 is 120 pixels, and the tolerance of 15 allows one pixel
        // of rounding. Entry 0 is not compared, the first column only having to be narrower than
        // the last.
        const int larguras[] = {300, 1800, 1800, 1800, 1800, 5000, 5000, 1500, 3000, 1500, 2200, 1500, 1000};
        ASSERT_EQ(g->Cols(), 13);
        EXPECT_EQ(g->Rows(), 1);
        // Widths in twips, as whole pixels (15 twips); the narrow first one
        // as wide as a header section can be.
        for (int c = 0; c < 13; ++c) {
            EXPECT_EQ(g->TextMatrix(0, c), titulos[c]) << c;
            if (c > 0)
                EXPECT_NEAR(g->ColWidth(c), larguras[c], 15) << c;
        }
        EXPECT_LT(g->ColWidth(0), g->ColWidth(13 - 1));
        EXPECT_EQ(estado(), ABERTA_VAZIA);
        EXPECT_EQ(w<QPushButton>("BtnImportaXML")->text(), "Importar Nota");
    });
}

TEST_F(Importacao, SemFirmaPadraoAAbaMostraADeMenorCodigo)
{
    // Without a WHERE the flag is taken from every firm, so the tab can't find a default and has
    // to fall back on the lowest code.
    banco().executa("UPDATE EMPRESAS SET EMP_PADRAO_NFE = 'N'");
    naTela([&] {
        abaImportacao();
        EXPECT_EQ(texto("lblEmitenteNome"), "MERCADO PRIMEIRO");
        EXPECT_EQ(texto("lblEmitenteCnpj"), "11.222.333/0001-81");
    });
}

TEST_F(Importacao, NotaAutorizadaGuardaSeusNosAteOSetimoNivel)
{
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        EXPECT_EQ(estado(), (Estado {CHAVE, true, false, true, false, notaTeste("nfe_proc_tres_itens.xml")}));
        EXPECT_EQ(texto("LblNfeNumNota"), "26");
        EXPECT_EQ(texto("LBLnfeCNPJ"), "06.929.383/0001-63");
        EXPECT_EQ(texto("TxtImpCodForn"), CODIGO_FORNECEDOR);
        EXPECT_EQ(texto("LBLnfeRazao"), NOME_FORNECEDOR);
        EXPECT_TRUE(w<QPushButton>("BtnCancelarnota")->isEnabled());
        EXPECT_TRUE(w<QPushButton>("CMDSALVASAI")->isEnabled());
    });
    const QList<Linha> l = linhasDaNota(TERMINAL);
    // Stops the test here when nothing was stored, because the lines below index the list
    // directly.
    ASSERT_GT(l.size(), 100);
    // The document element has no row; its children are level 1.
    EXPECT_EQ(l[0].nome, "NFe");
    // A path is built from the element names from level 1 down, each closed by "}". In this file
    // NFe sits inside another document element, so it is the first name in the path.
    EXPECT_EQ(l[0].arvore, "NFe}");
    // The row's own text is put into the expected value, so the name, path and attributes are
    // compared while the text is left open.
    EXPECT_EQ(l[1], (Linha {"infNFe", "NFe}infNFe}", "Id", CHAVE, "versao", "4.00", l[1].texto}));
    EXPECT_EQ(peloCaminho(l, "NFe}infNFe}ide}nNF}").texto, "26");
    EXPECT_EQ(peloCaminho(l, "NFe}infNFe}dest}CNPJ}").texto, "58716523000119");
    // Items: det1 to det3, the paths below each carrying its number.
    for (int n = 1; n <= 3; ++n) {
        // The number is part of both the name and the path: the second item is "det2" and its
        // product code is found under "NFe}infNFe}det2}prod}cProd}" as 11002. Without it the three
        // items would share the same paths.
        const Linha det = peloCaminho(l, QString("NFe}infNFe}det%1}").arg(n));
        EXPECT_EQ(det.nome, QString("det%1").arg(n));
        EXPECT_EQ(det.a0n, "nItem");
        EXPECT_EQ(det.a0t, QString::number(n));
        // The item has a single attribute, so the second attribute slot is stored empty.
        EXPECT_EQ(det.a1n, "");
        EXPECT_EQ(peloCaminho(l, QString("NFe}infNFe}det%1}prod}cProd}").arg(n)).texto, QString("1100%1").arg(n));
    }
    // Level 7 is stored: det, imposto, ICMS group, its CST group and its fields.
    EXPECT_EQ(peloCaminho(l, "NFe}infNFe}det2}imposto}PIS}PISOutr}CST}").nome, "CST");
    // Cleaning: "'" as "´", "*" and "\" removed.
    EXPECT_EQ(peloCaminho(l, "NFe}infNFe}det2}prod}xProd}").texto, "CAIXA D´AGUA 500L AB");
    // Duplicatas: dup1 to dup12, their children in the numbered path.
    for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(peloCaminho(l, QString("NFe}infNFe}cobr}dup%1}").arg(n)).nome, QString("dup%1").arg(n));
        EXPECT_EQ(peloCaminho(l, QString("NFe}infNFe}cobr}dup%1}vDup}").arg(n)).texto, QString("%1.00").arg(n));
    }
    // The number in the path is a running count and not the document's own number: the tenth
    // duplicata is dup10 while its nDup text keeps the leading zero, "010".
    EXPECT_EQ(peloCaminho(l, "NFe}infNFe}cobr}dup10}nDup}").texto, "010");
    // Payment details after three items.
    EXPECT_EQ(peloCaminho(l, "NFe}infNFe}pag}det4Pag}").nome, "detPag");
    // For detPag the number goes inside the name, after "det", and only in the path, the stored
    // name staying "detPag". The element is looked up under number 4 and a tPag child under number
    // 3.
    EXPECT_EQ(peloCaminho(l, "NFe}infNFe}pag}det3Pag}tPag}").texto, "01");
    // The signature, its namespace declaration as attribute 0, and the
    // authorisation.
    const Linha assinatura = peloCaminho(l, "NFe}Signature}");
    EXPECT_EQ(assinatura.a0n, "xmlns");
    EXPECT_EQ(assinatura.a0t, "http://www.w3.org/2000/09/xmldsig#");
    EXPECT_EQ(peloCaminho(l, "NFe}Signature}SignedInfo}Reference}Transforms}Transform}").nome, "Transform");
    EXPECT_EQ(peloCaminho(l, "protNFe}infProt}cStat}").texto, "100");
    EXPECT_EQ(peloCaminho(l, "protNFe}").a0n, "versao");
    // Leaves carry their own text; no row of another terminal.
    EXPECT_EQ(linhasDaTabela(), l.size());
}

TEST_F(Importacao, NotaNuaTemCaminhosQueComecamEmInfNFe)
{
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_tres_itens.xml"));
        EXPECT_EQ(texto("LblNfeNumNota"), "26");
    });
    const QList<Linha> l = linhasDaNota(TERMINAL);
    ASSERT_FALSE(l.isEmpty());
    // Here NFe is itself the document element and so gets no row, which makes infNFe the first
    // one. The same node has the path "NFe}infNFe}" when the note comes wrapped with its
    // authorisation.
    EXPECT_EQ(l[0], (Linha {"infNFe", "infNFe}", "Id", CHAVE, "versao", "4.00", l[0].texto}));
    EXPECT_EQ(peloCaminho(l, "infNFe}ide}nNF}").texto, "26");
    EXPECT_EQ(peloCaminho(l, "infNFe}det2}prod}cProd}").texto, "11002");
    EXPECT_EQ(peloCaminho(l, "infNFe}cobr}dup10}vDup}").texto, "10.00");
    for (const Linha& x : l)
        EXPECT_FALSE(x.arvore.startsWith("NFe}")) << x;
}

// Three attributes (namespace declarations first), a level deeper than seven,
// and two equal siblings sharing one row.
TEST_F(Importacao, DoisPrimeirosAtributosSeteNiveisEIrmaosIguais)
{
    // Counting from infNFe as level 1, a to f are levels 2 to 7 and g is level 8, one too deep for
    // a row of its own. The nNF element has three attributes for the two slots.
    const QByteArray nota = "<?xml version=\"1.0\"?><NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                            "<infNFe xmlns:x=\"urn:x\" Id=\"" + CHAVE.toUtf8() + "\" versao=\"4.00\">"
                            "<ide><nNF q=\"1\" r=\"2\" s=\"3\">9</nNF></ide>"
                            "<emit><CNPJ>06929383000163</CNPJ></emit><dest><CNPJ>58716523000119</CNPJ></dest>"
                            "<a><b><c><d><e><f><g>fundo</g></f></e></d></c></b></a>"
                            "<obsCont><xTexto>igual</xTexto></obsCont><obsCont><xTexto>igual</xTexto></obsCont>"
                            "</infNFe></NFe>";
    naTela([&] {
        abaImportacao();
        importa(arquivo("atributos.xml", nota), [](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Critical, "Atenção", "ERRO!", Button::Ok);   // a note without items
        });
        // The number is shown although the import ended in an error for want of items; the node
        // rows were stored as well, and the checks below read them.
        EXPECT_EQ(texto("LblNfeNumNota"), "9");
    });
    const QList<Linha> l = linhasDaNota(TERMINAL);
    // The namespace declaration takes the first slot under its prefix "x" and Id the second, so
    // versao, the third, is dropped.
    EXPECT_EQ(l[0], (Linha {"infNFe", "infNFe}", "x", "urn:x", "Id", CHAVE, l[0].texto}));
    EXPECT_EQ(peloCaminho(l, "infNFe}ide}nNF}"), (Linha {"nNF", "infNFe}ide}nNF}", "q", "1", "r", "2", "9"}));
    // The text of g is not lost with its row: the level 7 ancestor f carries it.
    EXPECT_EQ(peloCaminho(l, "infNFe}a}b}c}d}e}f}").texto, "fundo");
    for (const Linha& x : l)
        EXPECT_NE(x.nome, "g");
    EXPECT_EQ(peloCaminho(l, "infNFe}obsCont}").texto, "igual");
    EXPECT_EQ(peloCaminho(l, "infNFe}obsCont}xTexto}").texto, "igual");
}

TEST_F(Importacao, NovaImportacaoNumeraDeUmEDoisTerminaisGuardamSuasLinhas)
{
    // The computer name is set before the window is opened, so that the whole import runs under
    // that terminal. It stays set afterwards, which is why each call names its terminal anew.
    const auto importaNoTerminal = [&](const QString& terminal) {
        platform::setNomeComputador(terminal.toUpper());
        naTela([&] {
            abaImportacao();
            importaBem(notaTeste("nfe_proc_tres_itens.xml"));
        });
    };
    importaNoTerminal(TERMINAL);
    importaNoTerminal(OUTRO_TERMINAL);
    const QList<Linha> primeiras = linhasDaNota(TERMINAL);
    const QList<Linha> doOutro = linhasDaNota(OUTRO_TERMINAL);
    EXPECT_EQ(doOutro, primeiras);
    importaNoTerminal(TERMINAL);
    const QList<Linha> denovo = linhasDaNota(TERMINAL);
    // The numbers start again at 1 because the counting belongs to one import; a count carried
    // over from the first run would give det4 here and make the lists differ.
    EXPECT_EQ(denovo, primeiras);   // det1 to det3 and dup1 to dup12 again
    peloCaminho(denovo, "NFe}infNFe}det1}");
    peloCaminho(denovo, "NFe}infNFe}cobr}dup1}");
    EXPECT_EQ(linhasDaNota(OUTRO_TERMINAL), doOutro);
    // Three imports leave two sets of rows: the third replaced the first terminal's set instead of
    // adding to it.
    EXPECT_EQ(linhasDaTabela(), 2 * primeiras.size());
}

// The driver's refusals: the message, and the tab as it is left.
struct Recusa {
    const char* caso;
    QByteArray conteudo;        // empty: no file chosen
    const char* nome;
    Icon icone;
    const char* mensagem;       // empty: none
    // When false, the state is compared with an untouched tab whose fourth flag is true, and
    // statusVisivel also decides whether the file's path is expected in it.
    bool reseta;                // tab reset (else: unchanged, status as the step leaves it)
    bool statusVisivel;
    bool guardaNos = false;     // refused after the storing walk: the rows stay until the note's next import
};

// Gives the three-item note with every occurrence of one piece of text replaced; an empty
// replacement removes it. The text must match the file byte for byte, since a piece that isn't
// found leaves the note unchanged and valid.
QByteArray variante(const char* de, const char* para)
{
    QByteArray n = leNota("nfe_proc_tres_itens.xml");
    n.replace(de, para);
    return n;
}

TEST_F(Importacao, RecusasDoImportadorComOEstadoDaAba)
{
    const char* NAO_CARREGA = "Verifique se o arquivo selecionado é uma nota fiscal eletronica";
    const char* NAO_NFE = "O arquivo selecionado não é uma NF-e";
    QByteArray truncada = leNota("nfe_proc_tres_itens.xml");
    // Half of the file leaves elements unclosed, so the XML is not well formed and must fail on
    // loading, before any check of its contents.
    truncada.truncate(truncada.size() / 2);
    QByteArray binario;
    // Since 37 is odd, the low byte runs through all 256 values twice in 512 steps: 0, 37, 74 and
    // so on, with i = 7 giving 259 & 255 = 3. The data starts with a zero byte, so it can't be
    // read as XML.
    for (int i = 0; i < 512; ++i)
        binario.append(char((i * 37) & 0xff));
    // The cases follow the import from the file choice through the extension, loading and the NF-e
    // check to the recipient. The binary file's upper-case extension gets the loading message and
    // not the one about the file type, so the extension test ignores letter case.
    const Recusa casos[] = {
        {"sem arquivo", {}, "", Icon::None, "", false, false},
        {"outra extensão", "<NFe/>", "nota.txt", Icon::Critical, "Selecione um arquivo do tipo XML", false, false},
        {"truncado", truncada, "truncada.xml", Icon::Information, NAO_CARREGA, true, false},
        {"binário", binario, "BINARIO.XML", Icon::Information, NAO_CARREGA, true, false},
        {"DOCTYPE", "<?xml version=\"1.0\"?><!DOCTYPE NFe><NFe><infNFe Id=\"NFe1\" versao=\"4.00\"/></NFe>",
         "doctype.xml", Icon::Information, NAO_CARREGA, true, false},
        {"sem Id", variante(" Id=\"NFe43180906929383000163550010000000261000010301\"", ""), "semid.xml",
         Icon::Critical, NAO_NFE, false, true},
        {"outra raiz", "<?xml version=\"1.0\"?><nota><infNFe Id=\"NFe1\" versao=\"4.00\"/></nota>", "raiz.xml",
         Icon::Critical, NAO_NFE, false, true},
        {"versão 2.00", variante("<infNFe Id=\"NFe43180906929383000163550010000000261000010301\" versao=\"4.00\">",
                                 "<infNFe Id=\"NFe43180906929383000163550010000000261000010301\" versao=\"2.00\">"),
         "v200.xml", Icon::Critical, NAO_NFE, false, true},
        {"sem destinatário", variante("<CNPJ>58716523000119</CNPJ>", ""), "semdest.xml", Icon::Critical,
         "ERRO Verifica_dest", true, false, true},
        {"CPF", variante("<CNPJ>58716523000119</CNPJ>", "<CPF>58716523000</CPF>"), "cpf.xml", Icon::Information,
         "Essa NF-e não é uma nota de entrada da empresa PADARIA ESTRELA.", true, false, true},
        {"outra firma", variante("<CNPJ>58716523000119</CNPJ>", "<CNPJ>11222333000181</CNPJ>"), "outra.xml",
         Icon::Information, "Essa NF-e não é uma nota de entrada da empresa PADARIA ESTRELA.", true, false, true},
    };
    for (const Recusa& c : casos) {
        SCOPED_TRACE(c.caso);
        // The recipient cases leave their node rows behind, so the table is emptied before each
        // case for the row count at the end to speak of that case alone.
        banco().executa("DELETE FROM IMPORTA_NFE_TEMP");
        naTela([&] {
            abaImportacao();
            // Empty content stands for a file dialog closed without a choice; no file is written
            // and the import is given no path.
            const std::optional<QString> caminho =
                c.conteudo.isEmpty() ? std::nullopt : std::optional<QString>(arquivo(c.nome, c.conteudo));
            importa(caminho, [&](testsupport::ScriptedInteraction& r) {
                if (*c.mensagem)
                    r.expect(c.icone, "Atenção", c.mensagem, Button::Ok);
            });
            if (c.reseta) {
                EXPECT_EQ(estado(), ABERTA_VAZIA);
            } else {
                // Unchanged: the click enabled the save buttons before the dialog.
                const bool lido = c.statusVisivel;
                // The path is expected only where the status is visible, that is when the file was
                // loaded and then found not to be an NF-e. With no file or a wrong extension it
                // stays empty.
                EXPECT_EQ(estado(), (Estado {"", false, true, true, c.statusVisivel,
                                             lido ? caminho.value_or("") : QString()}));
            }
        });
        EXPECT_EQ(linhasDaTabela() > 0, c.guardaNos);
    }
}

// Entities naming a local file or a loopback address, and the billion
// laughs: refused before anything is read; nothing is asked of the network.
TEST_F(Importacao, EntidadesNaoSaoLidasNemBuscadas)
{
    EscutaLocal servidor;
    // Without a listener the final check would pass whatever the import did, so the test stops
    // here if the port is missing.
    ASSERT_NE(servidor.porta, 0);
    const QString segredo = arquivo("segredo.txt", "SEGREDO-DO-DISCO");
    // The shared body uses the entity e as the note's number. Three of the prologues define e in
    // the document, while the external DTD one leaves its definition to the file it points to.
    const QByteArray corpo = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"" + CHAVE.toUtf8()
        + "\" versao=\"4.00\"><ide><nNF>&e;</nNF></ide><dest><CNPJ>58716523000119</CNPJ></dest></infNFe></NFe>";
    // Each entity from r1 to r9 is ten of the one before, so r9 would expand to 10^9 copies of
    // "ha", about two billion characters, from a file of a few hundred bytes. A parser that
    // expanded it would exhaust memory or time.
    QByteArray risos = "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY r0 \"ha\">";
    for (int i = 1; i <= 9; ++i)
        risos += QString("<!ENTITY r%1 \"&r%2;&r%2;&r%2;&r%2;&r%2;&r%2;&r%2;&r%2;&r%2;&r%2;\">").arg(i).arg(i - 1).toUtf8();
    risos += "<!ENTITY e \"&r9;\">]>" + corpo;
    const QByteArray notas[] = {
        "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY e SYSTEM \"file://" + segredo.toUtf8() + "\">]>" + corpo,
        "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY e SYSTEM \"http://127.0.0.1:"
            + QByteArray::number(servidor.porta) + "/x\">]>" + corpo,
        "<?xml version=\"1.0\"?><!DOCTYPE NFe SYSTEM \"http://127.0.0.1:"
            + QByteArray::number(servidor.porta) + "/nfe.dtd\">" + corpo,
        risos,
    };
    int n = 0;
    for (const QByteArray& nota : notas) {
        SCOPED_TRACE(n);
        // The counter goes up only after the trace has taken it, so the number in a failure
        // message is also the one in the file's name.
        const QString caminho = arquivo(QString("entidade%1.xml").arg(n++), nota);
        naTela([&] {
            abaImportacao();
            importa(caminho, [&](testsupport::ScriptedInteraction& r) {
                r.expect(Icon::Information, "Atenção",
                               "Verifique se o arquivo selecionado é uma nota fiscal eletronica", Button::Ok);
            });
            EXPECT_EQ(estado(), ABERTA_VAZIA);
            EXPECT_EQ(texto("LblNfeNumNota"), "");
        });
        EXPECT_EQ(linhasDaTabela(), 0);
    }
    // One check after the loop is enough, because a connection made during any of the imports
    // would still be waiting in the listener's backlog.
    EXPECT_FALSE(servidor.procurado());
}

TEST_F(Importacao, NotaJaImportadaPerguntaENaoDeixaAAbaVazia)
{
    // The key alone in IMPORTA_NFE, with the import flag at 'N', is enough to bring up the
    // question.
    banco().executa("INSERT INTO IMPORTA_NFE (INFE_IDNOTA, INFE_import) VALUES (?, 'N')", {CHAVE});
    // Node rows left by an earlier import on this terminal are deleted once the
    // key is found; another terminal's stay.
    for (const QString& t : {TERMINAL, OUTRO_TERMINAL})
        banco().executa("INSERT INTO IMPORTA_NFE_TEMP (INFET_IdNota, INFET_NomeNo, INFET_TERMINAL) VALUES (?, 'x', ?)",
                        {CHAVE, t.toUpper()});
    const QString pergunta = "Nota fiscal já vinculada ao sistema.\r\nDeseja lançá-la novamente?\r\nLembrando que os "
                             "dados da nota lançados anteriormente serão alterados";
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"), [&](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção", pergunta, Button::No, Button::No);
        });
        EXPECT_EQ(estado(), ABERTA_VAZIA);
    });
    EXPECT_EQ(linhasDaNota(TERMINAL).size(), 0);
    EXPECT_EQ(linhasDaNota(OUTRO_TERMINAL).size(), 1);
    // Answering No clears the temporary nodes but leaves the record of the note in place, so the
    // second import below meets the same question.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM IMPORTA_NFE WHERE INFE_IDNOTA = ?", {CHAVE}), 1);
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"), [&](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Question, "Atenção", pergunta, Button::Yes, Button::No);
        });
        EXPECT_EQ(texto("TxtImpNumNota"), CHAVE);
    });
    EXPECT_GT(linhasDaNota(TERMINAL).size(), 100);
}

TEST_F(Importacao, SemNumeroDaNotaAImportacaoSegue)
{
    const QString caminho = arquivo("semnumero.xml", variante("<nNF>26</nNF>", ""));
    naTela([&] {
        abaImportacao();
        importa(caminho, [&](testsupport::ScriptedInteraction& r) {
            r.expect(Icon::Critical, "Atenção", "ERRO Verifica_NumNota", Button::Ok);
        });
        EXPECT_EQ(texto("LblNfeNumNota"), "");
        // The same state as after a good import: a missing number is reported, but it neither
        // resets the tab nor stops the steps that follow.
        EXPECT_EQ(estado(), (Estado {CHAVE, true, false, true, false, caminho}));
    });
}

// Enter in the key box: the folder C:\NOT_FISCAL\XML\ searched by the typed
// digits, the last match in name order taken, any letter case of ".xml".
TEST_F(Importacao, EnterNaChaveProcuraNaPasta)
{
    // Both names contain the full key, so both match the search. The contents differ on purpose: A
    // holds the bare note and B the wrapped one, which lets the stored paths show which file was
    // read.
    amb.escreve("C:\\NOT_FISCAL\\XML\\A-43180906929383000163550010000000261000010301-nfe.xml",
                leNota("nfe_tres_itens.xml"));
    amb.escreve("C:\\NOT_FISCAL\\XML\\B-43180906929383000163550010000000261000010301-procNFe.xml",
                leNota("nfe_proc_tres_itens.xml"));
    naTela([&] {
        abaImportacao();
        // Text that is not numeric only moves the focus.
        digita("TxtImpNumNota", "NFe4318");
        QTest::keyClick(w("TxtImpNumNota"), Qt::Key_Return);
        EXPECT_NE(focado(), w("TxtImpNumNota"));
        EXPECT_EQ(texto("TxtImpNumNota"), "NFe4318");
        EXPECT_EQ(linhasDaTabela(), 0);

        // A run of digits from the middle of the key, seven zeros and 261, so the search must
        // match anywhere in the file name and not just at its start.
        digita("TxtImpNumNota", "0000000261");
        // Left empty because a search that finds its file brings up no dialog.
        testsupport::ScriptedInteraction roteiro;
        QTest::keyClick(w("TxtImpNumNota"), Qt::Key_Return);
        roteiro.verifyDone();
        EXPECT_EQ(texto("lblNfeXml"),
                  amb.drives() + "/c/NOT_FISCAL/XML/B-43180906929383000163550010000000261000010301-procNFe.xml");
        EXPECT_EQ(texto("TxtImpNumNota"), CHAVE);
    });
    // The path begins with NFe, as only the wrapped note's does; the bare note in A would have
    // given "infNFe}".
    EXPECT_EQ(linhasDaNota(TERMINAL).value(0).arvore, "NFe}");
    naTela([&] {
        abaImportacao();
        digita("TxtImpNumNota", "999");
        testsupport::ScriptedInteraction roteiro;
        roteiro.expect(Icon::Information, "Atenção", "Arquivo não encontrado na pasta C:\\NOT_FISCAL\\XML\\",
                       Button::Ok);
        QTest::keyClick(w("TxtImpNumNota"), Qt::Key_Return);
        roteiro.verifyDone();
        EXPECT_EQ(estado(), ABERTA_VAZIA);
    });
}

TEST_F(Importacao, PastaQueFaltaECriadaSeOOperadorQuiser)
{
    const QString pasta = amb.drives() + "/c/NOT_FISCAL/XML";
    const QString pergunta = "O Diretorio C:\\NOT_FISCAL\\XML\\ não existe, deseja criar ?";
    naTela([&] {
        abaImportacao();
        digita("TxtImpNumNota", "261");
        testsupport::ScriptedInteraction roteiro;
        // Refusing the folder brings a second message that ends the search, after which the folder
        // is still missing and the key box is empty.
        roteiro.expect(Icon::Question, "Atenção", pergunta, Button::No, Button::Yes)
            .expect(Icon::Critical, "Atenção", "Pesquisa não pode ser efetuada.", Button::Ok);
        QTest::keyClick(w("TxtImpNumNota"), Qt::Key_Return);
        roteiro.verifyDone();
        EXPECT_FALSE(QDir(pasta).exists());
        EXPECT_EQ(texto("TxtImpNumNota"), "");

        digita("TxtImpNumNota", "261");
        // The question comes again because the first answer created nothing. After Yes the search
        // is not run, the new folder being empty, and the key box is cleared all the same.
        roteiro.expect(Icon::Question, "Atenção", pergunta, Button::Yes, Button::Yes)
            .expect(Icon::Information, "Atenção",
                    "Diretorio criado com sucesso. Cole seus XML nessa pasta para que suas pesquisas futuras sejam "
                    "efetuadas.",
                    Button::Ok);
        QTest::keyClick(w("TxtImpNumNota"), Qt::Key_Return);
        roteiro.verifyDone();
        EXPECT_TRUE(QDir(pasta).exists());
        EXPECT_EQ(texto("TxtImpNumNota"), "");
    });
}

// The later steps as their parts will fill them: items at the top of the grid,
// the progress of a step, a supplier not settled.
struct LadoComItens : stock::xml_import::LadoImportacaoXml {
    // What the supplier step answers; false makes the import give up after the nodes have been
    // stored.
    bool fornecedor = true;
    QString progressoTexto;
    int progressoBarra = -1;
    // Fills in only the supplier's code and leaves the CNPJ label alone, so an empty label
    // afterwards shows that this step ran in place of the usual one.
    bool LocalizaFornecedorXml(stock::xml_import::AbaImportacao& a) override
    {
        if (fornecedor)
            a.TxtImpCodForn->setText("15");
        return fornecedor;
    }
    // The lines are no items of the note: the item rows would drop them.
    void GravaImportaProdutos(stock::xml_import::AbaImportacao&) override {}
    void CarregaItensXml(stock::xml_import::AbaImportacao& a) override
    {
        // One step of nine is 11.1 per cent, shown as "11%" and 11 on the bar. Both are copied at
        // once, as the rest of the import may change them.
        AvancaProgressoImportacao(a, 9, 1, "itens");
        progressoTexto = a.LblStatus->text();
        progressoBarra = a.PBRimporta->value();
        // Each line goes in at row 1 and pushes the earlier ones down, so item 10 ends on row 1
        // and item 1 on row 10. The tabs put the number in column 4, the supplier's product code,
        // and leave the item number column for the import to fill.
        for (int i = 1; i <= 10; ++i)
            a.form.GridImportaItens->AddItem(QString("\tEAN\t\t\t%1").arg(i), 1);
    }
};

TEST_F(Importacao, DezItensNumeradosDeDezAUmEProgressoDeNovePassos)
{
    auto lado = std::make_unique<LadoComItens>();
    // The plain pointer is taken before the move, which empties lado. It is used again after the
    // window is closed, so the installed object must still be alive by then.
    LadoComItens* l = lado.get();
    stock::instalaLadoImportacao(std::move(lado));
    naTela([&] {
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"));
        core::Grade* g = frm->GridImportaItens;
        ASSERT_EQ(g->Rows(), 11);
        for (int i = 1; i <= 10; ++i) {
            // The item number counts down with the rows, 11 - i giving 10 on row 1 and 1 on row
            // 10, so it agrees with the product code written for the same line.
            EXPECT_EQ(core::CelulaPorTitulo(g, i, "Nº ITEM"), QString::number(11 - i)) << i;
            EXPECT_EQ(core::CelulaPorTitulo(g, i, "CÓD. PROD. FORN."), QString::number(11 - i)) << i;
        }
        EXPECT_EQ(texto("TxtImpCodForn"), "15");
        EXPECT_EQ(texto("LBLnfeCNPJ"), "");
    });
    EXPECT_EQ(l->progressoTexto, "11%");
    EXPECT_EQ(l->progressoBarra, 11);
}

TEST_F(Importacao, FornecedorNaoResolvidoApagaOsNosEACopia)
{
    auto lado = std::make_unique<LadoComItens>();
    // Has to be set before the object is handed over, since lado is empty after the move.
    lado->fornecedor = false;
    stock::instalaLadoImportacao(std::move(lado));
    poeCopias();
    naTela([&] {
        poeCopiaImportacao();
        abaImportacao();
        importa(notaTeste("nfe_proc_tres_itens.xml"));
        EXPECT_EQ(estado(), ABERTA_VAZIA);
        EXPECT_EQ(texto("LblNfeNumNota"), "");
    });
    EXPECT_EQ(linhasDaTabela(), 0);
    // Only the copy of the terminal that ran the import goes; the other terminal's copy must
    // survive.
    EXPECT_EQ(copias(TERMINAL).second, 0);
    EXPECT_EQ(copias(OUTRO_TERMINAL).second, 1);
}

// Item rows without a product are dropped when an import starts, except those
// of a note another terminal has open.
TEST_F(Importacao, ItensSemProdutoDeOutroTerminalFicam)
{
    // This node row is what marks the note NFeABERTA as open on the other terminal; NFeVELHA gets
    // none and so counts as abandoned.
    banco().executa("INSERT INTO IMPORTA_NFE_TEMP (INFET_IdNota, INFET_NomeNo, INFET_TERMINAL) VALUES "
                    "('NFeABERTA', 'x', ?)",
                    {OUTRO_TERMINAL.toUpper()});
    for (const char* nota : {"NFeABERTA", "NFeVELHA"})
        banco().executa("INSERT INTO IMPORTA_PRODUTOS_NFE (INFPROD_PROD_CODIGO, INFPROD_IDNOTA, INFPROD_cPROD, "
                        "INFPROD_FORCNPJ, INFPROD_ATUAL) VALUES ('', ?, '1', '1', '2026-12-01 10:00:00')",
                        {QString(nota)});
    // The old note also gets a line that has a product, to show that the cleaning goes by the
    // empty product code and not by the note.
    banco().executa("INSERT INTO IMPORTA_PRODUTOS_NFE (INFPROD_PROD_CODIGO, INFPROD_IDNOTA, INFPROD_cPROD, "
                    "INFPROD_FORCNPJ, INFPROD_ATUAL) VALUES ('77', 'NFeVELHA', '2', '1', '2026-12-01 10:00:00')");
    naTela([&] {
        abaImportacao();
        importaBem(notaTeste("nfe_proc_tres_itens.xml"));
    });
    // The imported note is left out because the import writes item rows of its own. Note and
    // product are joined by "/", so a line without a product ends in the slash.
    core::Registros r = banco().consulta(
        "SELECT CONCAT(INFPROD_IDNOTA, '/', INFPROD_PROD_CODIGO) FROM IMPORTA_PRODUTOS_NFE WHERE INFPROD_IDNOTA <> ? "
        "ORDER BY 1",
        {CHAVE});
    QStringList ficaram;
    for (; !r.eof(); r.proximo())
        ficaram << r.texto(0);
    // Of the three lines put in, only "NFeVELHA/" is gone: it had no product and no terminal had
    // its note open.
    EXPECT_EQ(ficaram, QStringList({"NFeABERTA/", "NFeVELHA/77"}));
}

} // namespace

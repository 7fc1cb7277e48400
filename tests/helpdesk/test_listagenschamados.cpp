// "Imprimir" of the search tab: the statistics listing ("DETALHADO") printed
// on the chosen printer, compared line by line with the expected listing; its
// period refusals.
#include "cenariochamados.h"

#include "support/documentosgerados.h"
#include "support/textoimpresso.h"
#include "widgets/impressoras.h"
#include "widgets/mascara.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <map>

using cenario::Chamado;
using cenario::cx;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Registers itself as the printer catalogue when constructed and clears the registration when
// destroyed, so no pointer to it outlives the test. The default is PADRAO while the tests choose
// LASER, so a listing that ignored the choice would show up under the other name.
struct CatalogoListagem final : core::CatalogoImpressoras {
    CatalogoListagem() { core::instalaCatalogoImpressoras(this); }
    ~CatalogoListagem() override { core::instalaCatalogoImpressoras(nullptr); }
    QStringList nomes() const override { return {"LASER", "PADRAO"}; }
    QString padrao() const override { return "PADRAO"; }
};

// Shared ground for the printing tests: they open the search tab, set the period, queue the
// expected dialogs in roteiro, click Command1 and read the result from impresso. Members are built
// in the order declared and before the constructor body, so the catalogue is in force from the
// start.
struct Listagens : cenario::Chamados {
    CatalogoListagem catalogo;
    testsupport::TextoImpresso impresso;
    ScriptedInteraction roteiro;

    Listagens()
    {
        core::reiniciaImpressoraAtual();
        cenario::empresa({1});
        cenario::empresa({2, "Outra", "22.222.222/0001-22", "222"});
        cx().executa("INSERT INTO FUNCIONARIOS (FUCOD, FUNOM) VALUES (1, 'MARIA SILVA'), (2, 'JOSE')");
        cx().executa("INSERT INTO CAD_OCORRENCIA (OCCOD, OCDSC, OCSMS) VALUES (1, 'SUPORTE', 'N'), "
                     "(2, 'INSTALACAO', 'N'), (3, 'VISITA', 'N')");
        // The week of 13 to 19 May 2024, and a call on each side of it.
        const auto ch = [](Chamado c) { cenario::chamado(c); };
        // The calls touch the week from different sides: 1 is opened in it, 2 opened and closed in
        // it, 4 opened on 1 May but closed on the 17th, and 5 opened on the 20th, a day after it.
        // Designated initialisers must follow the order in which Chamado declares its fields.
        ch({.codigo = 1, .abertura = "2024-05-13", .atendente = "MARIA SILVA", .localizacao = "JOSE"});
        ch({.codigo = 2, .situacao = "F", .abertura = "2024-05-14", .atendente = "MARIA SILVA", .localizacao = "JOSE",
            .tecnico = "JOSE", .fechamento = "2024-05-15"});
        ch({.empresa = 2, .codigo = 1, .situacao = "F", .abertura = "2024-05-15", .atendente = "JOSE",
            .localizacao = "MARIA SILVA", .tecnico = "MARIA SILVA", .tipo = "INSTALACAO", .fechamento = "2024-05-16"});
        ch({.codigo = 3, .situacao = "I", .abertura = "2024-05-16", .atendente = "JOSE", .localizacao = "JOSE"});
        ch({.codigo = 4, .situacao = "F", .abertura = "2024-05-01", .atendente = "MARIA SILVA", .localizacao = "JOSE",
            .tecnico = "ANA", .fechamento = "2024-05-17"});
        ch({.codigo = 5, .abertura = "2024-05-20", .atendente = "JOSE", .localizacao = "JOSE"});
    }
    // The first entry searches the operator's open calls: by default it finds none.
    void abreNaConsulta(const std::function<void()>& entrada = {})
    {
        // What the tab shows on entry must be queued before aba(2), since the message comes up
        // during the switch. A caller that passes a function replaces the default message with its
        // own expectations. An ASSERT that fails here returns from this helper, not from the test.
        ASSERT_NE(abre(), nullptr);
        if (entrada)
            entrada();
        else
            roteiro.expect(Icon::Critical, "ATENÇÃO", "NÃO FOI ENCONTRADO NENHUM REGISTRO PARA ESTA PESQUISA",
                           Button::Ok);
        aba(2);
        roteiro.verifyDone();
    }
    void periodo(const QString& inicio, const QString& fim)
    {
        w<core::MascaraEdit>("TXTPERIODO1")->setText(inicio);
        w<core::MascaraEdit>("TXTPERIODOFINAL")->setText(fim);
    }
    void detalhado()
    {
        // A click on a ticked box would clear it, so the state is looked at first. The click lands
        // near the left edge, on the box itself, because a check box reacts only within the area
        // its style gives it, not across the whole widget.
        auto* c = w<QCheckBox>("CHKDETALHADO");
        if (!c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
        ASSERT_TRUE(c->isChecked());
    }
    void escolheImpressora(const QString& nome)
    {
        // This only queues the answer, so it must be called before the click that prints. The
        // function runs later, while the dialog is open, and therefore holds its own copy of nome.
        roteiro.expectModal("FrmEscolheImpressora", [this, nome](QDialog* d) {
            EXPECT_FALSE(m_form->isEnabled()) << "the form is disabled while it prints";
            EXPECT_EQ(w<QPushButton>("Command1")->text(), "AGUARDE");
            d->findChild<QComboBox*>("cmbImpr")->setCurrentText(nome);
            d->findChild<QPushButton*>("cmdImprimir")->click();
            return d->result();
        });
    }
    // The printed pages as lines of text: each text at its column (the
    // period line stands at column 18), each line at its row.
    QStringList paginas()
    {
        // Works in two passes: the first collects the texts and measures one character cell, the
        // second turns positions into rows and columns by integer division. The listing needs the
        // period line and two rows at different heights, because the cell is measured from them.
        const QList<testsupport::TextoImpresso::Texto> textos = impresso.textos();
        int largura = 0;
        std::map<int, std::map<int, std::vector<std::pair<int, QString>>>> porPagina;   // page, y, (x, text)
        QList<int> ys;
        for (const auto& t : textos) {
            // Column 18 is index 17 counted from 0, so this x divided by 17 is the width of one
            // character. An x of 1700 gives 100, and a text at 300 then stands at index 3.
            if (t.texto.startsWith("Periodo de "))
                largura = t.x / 17;
            porPagina[t.pagina][t.y].push_back({t.x, t.texto});
            ys << t.y;
            EXPECT_EQ(t.fonte, "Courier New");
            EXPECT_EQ(t.tamanho, 9);
        }
        std::sort(ys.begin(), ys.end());
        int altura = 0;
        // The row height is the smallest gap between two different heights; equal ones, from texts
        // on one row, are skipped. Heights 0, 200, 200 and 600 give gaps of 200 and 400, so altura
        // is 200 and the last text is on row 3.
        for (int i = 1; i < ys.size(); ++i)
            if (ys[i] > ys[i - 1] && (altura == 0 || ys[i] - ys[i - 1] < altura))
                altura = ys[i] - ys[i - 1];
        EXPECT_GT(largura, 0);
        EXPECT_GT(altura, 0);
        QStringList l;
        for (const auto& [pagina, linhas] : porPagina) {
            l << QString("# página %1").arg(pagina);
            int proxima = 0;
            for (const auto& [y, pedacos] : linhas) {
                // proxima is the next row to write. Rows without text become empty strings, so
                // list positions keep step with the paper: after row 1, a text on row 3 first adds
                // one empty line.
                for (; proxima < y / altura; ++proxima)
                    l << QString();
                QString linha;
                for (const auto& [x, texto] : pedacos) {
                    const int coluna = x / largura;
                    if (linha.size() < coluna)
                        linha = linha.leftJustified(coluna, u' ');
                    // Lays the text over what stands there instead of pushing it aside: xy at
                    // column 2 over ABCDEF gives ABxyEF.
                    linha = linha.left(coluna) + texto + linha.mid(coluna + texto.size());
                }
                l << linha;
                proxima = y / altura + 1;
            }
        }
        return l;
    }
    static QStringList esperado(const char* arquivo)
    {
        QFile f(QString(KORVANTO_ESPERADO_HELPDESK "/") + arquivo);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo;
        QStringList l = QString::fromUtf8(f.readAll()).split('\n');
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
};

TEST_F(Listagens, EstatisticasDaSemanaLinhaALinha)
{
    abreNaConsulta();
    periodo("13/05/2024", "19/05/2024");
    detalhado();
    escolheImpressora("LASER");
    clica("Command1");
    roteiro.verifyDone();
    EXPECT_EQ(impresso.trabalhosIniciados(), 1);
    EXPECT_EQ(impresso.paginasPaisagem(1), QList<int> {2}) << "the cross-tables on a landscape page";
    for (const auto& t : impresso.textos())
        EXPECT_EQ(t.impressora, "LASER");
    const QStringList vistas = paginas();
    const QStringList esperadas = esperado("estatisticas_semana.txt");
    // Runs to the longer list, and value() gives <nada> past the end of the shorter, so a missing
    // or surplus line is reported with its number.
    for (int i = 0; i < qMax(vistas.size(), esperadas.size()); ++i)
        EXPECT_EQ(vistas.value(i, "<nada>"), esperadas.value(i, "<nada>")) << "linha " << i + 1;
    EXPECT_TRUE(m_form->isEnabled());
    EXPECT_EQ(w<QPushButton>("Command1")->text(), "Imprimir");
}

TEST_F(Listagens, SecaoSemLinhasFicaDeForaEFimVazioEHoje)
{
    abreNaConsulta();
    // Only the open call of the 13th; no end date: the end is today (20/05/2024), and the
    // call opened today counts too. Nothing closed: the third section and the
    // technicians' cross-table are left out.
    periodo("13/05/2024", "");
    // Leaves calls 1 and 5, opened on the 13th and the 20th. The rows go after the tab is open, so
    // the listing has to read the table at the click.
    cx().executa("DELETE FROM CHAMADOS WHERE CH_STATUS <> 'A'");
    detalhado();
    escolheImpressora("LASER");
    clica("Command1");
    roteiro.verifyDone();
    const QStringList l = paginas();
    EXPECT_EQ(l.value(1), QString(17, ' ') + "Periodo de 13/05/2024 a 20/05/2024           Emitido 20/05/2024");
    EXPECT_EQ(l.filter("CHAMADOS ABERTOS PELO TÉCNICO").size(), 1);
    EXPECT_EQ(l.filter("CHAMADOS ABERTOS PARA O TÉCNICO").size(), 1);
    EXPECT_EQ(l.filter("FECHADOS PELO TÉCNICO").size(), 0);
    EXPECT_EQ(l.filter("O.S. FECHADOS").size(), 0);
    EXPECT_EQ(l.filter("O.S. ABERTOS").size(), 2) << "the type section and the attendants' cross-table";
    EXPECT_TRUE(l.contains(QString(17, ' ') + "| JOSE                                 |1            |0.04         |"))
        << l.join('\n').toStdString();
}

TEST_F(Listagens, PeriodoInvalidoNaoImprime)
{
    abreNaConsulta();
    detalhado();
    struct Caso {
        const char* inicio;
        const char* fim;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"", "19/05/2024", "Data Inicio Invalida, Verifique"},
        {"20/05/2024", "19/05/2024", "Periodo Invalido, Verifique"},
    };
    // No printer choice is queued, so each refusal has to come before that dialog opens. The first
    // case lacks the start date, the second starts one day after its end.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.inicio);
        periodo(c.inicio, c.fim);
        roteiro.expect(Icon::Critical, "Atenção", c.mensagem, Button::Ok);
        clica("Command1");
        roteiro.verifyDone();
        EXPECT_EQ(QApplication::focusWidget(), w("TXTPERIODO1"));
    }
    EXPECT_EQ(impresso.trabalhosIniciados(), 0);
}

// ---- "LISTA GRID" and the calls per operator -------------------------------------

struct ListaGrid : Listagens {
    // The base constructor has already stored its own calls; they are deleted so that the expected
    // rows come from the calls below alone.
    ListaGrid()
    {
        cx().executa("DELETE FROM CHAMADOS");
        cenario::cliente(1, "CLIENTE UM");
        cenario::cliente(3, "CLIENTE TRES");
        const auto ch = [](Chamado c) { cenario::chamado(c); };
        ch({.codigo = 1, .abertura = "2024-05-13", .previsao = "2024-05-25", .nomeCliente = "PADARIA ABERTA"});
        ch({.codigo = 2, .situacao = "F", .abertura = "2024-05-14", .fechamento = "2024-05-15",
            .nomeCliente = "PADARIA FECHADA"});
        // Forecast for the 14th with today at the 20th, this is the one overdue call that
        // abreComAtraso() expects; call 1 is due on the 25th.
        ch({.codigo = 4, .cliente = 3, .abertura = "2024-05-16", .previsao = "2024-05-14", .urgente = "S",
            .nomeCliente = "MERCADO URGENTE"});
        ch({.codigo = 6, .situacao = "I", .abertura = "2024-05-14", .nomeCliente = "EXCLUIDO"});
        // Customer 1's follow-ups, the latest of another firm held by JOSE with no technician.
        ch({.empresa = 2, .codigo = 9, .situacao = "F", .localizacao = "ANA", .tecnico = "ANA",
            .tipo = "ACOMPANHAMENTO AO CLIENTE", .nomeCliente = "OUTRA FIRMA"});
        ch({.empresa = 2, .codigo = 10, .localizacao = "JOSE", .tipo = "ACOMPANHAMENTO AO CLIENTE",
            .nomeCliente = "OUTRA FIRMA"});
    }
    void abreComAtraso()
    {
        abreNaConsulta([this] {
            roteiro.expect(Icon::Critical, "Atenção",
                           "Atenção, foram encontrados 1 chamados com previsão em atraso, Verifique!", Button::Ok);
        });
    }
    void opcao(const char* nome)
    {
        auto* b = w<QRadioButton>(nome);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
        ASSERT_TRUE(b->isChecked()) << nome;
    }
    void marca(const char* nome)
    {
        auto* c = w<QCheckBox>(nome);
        if (!c->isChecked())
            QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, c->height() / 2));
    }
    QString previa(const char* layout)
    {
        // The click on Command1 comes back after the modal preview has closed, so texto is filled
        // before the return and the function can hold it by reference.
        QString texto;
        roteiro.expectModal(layout, [&](QDialog* d) {
            texto = testsupport::textoDaPrevia(d, amb.raiz() + "/" + layout + ".pdf");
            return int(QDialog::Accepted);
        });
        clica("Command1");
        roteiro.verifyDone();
        return texto;
    }
};

TEST_F(ListaGrid, DataDoFechamentoOuDaAberturaAcompanhamentoEUrgentesPorUltimo)
{
    abreComAtraso();
    marca("chklist");
    opcao("OPTTODAS");
    periodo("", "");
    const QString t = previa("ActvClient2");
    const QStringList linhas = t.split('\n');
    const auto linhaDe = [&](const char* nome) {
        for (const QString& l : linhas)
            if (l.contains(nome))
                return l.simplified();
        return QString("<sem linha>");
    };
    EXPECT_TRUE(t.contains("Listagem")) << t.toStdString();
    EXPECT_FALSE(t.contains("Listagem de Clientes"));
    EXPECT_TRUE(t.contains("20/05/2024")) << "the issue date";
    EXPECT_EQ(linhaDe("PADARIA ABERTA"), "1 PADARIA ABERTA SAO PAULO 13/05/2024 TECNICO = JOSE = A");
    // The closed call shows its closing date, the 15th, not its opening on the 14th. The
    // technician text comes from customer 1's follow-up 10 in firm 2, held by JOSE, not from call
    // 9, held by ANA.
    EXPECT_EQ(linhaDe("PADARIA FECHADA"), "1 PADARIA FECHADA SAO PAULO 15/05/2024 TECNICO = JOSE = A");
    EXPECT_EQ(linhaDe("MERCADO URGENTE"), "3 MERCADO URGENTE SAO PAULO 16/05/2024 ***********************");
    EXPECT_FALSE(t.contains("EXCLUIDO"));
    EXPECT_FALSE(t.contains("OUTRA FIRMA"));
    EXPECT_TRUE(t.simplified().contains("Clientes: 3"));
    // Newest opening first, the urgent call last.
    EXPECT_LT(t.indexOf("PADARIA FECHADA"), t.indexOf("PADARIA ABERTA"));
    EXPECT_LT(t.indexOf("PADARIA ABERTA"), t.indexOf("MERCADO URGENTE"));
}

TEST_F(ListaGrid, AbertosComPrevisaoFiltramPelaAberturaENadaEncontradoAvisa)
{
    abreComAtraso();
    marca("chklist");
    opcao("OPTABERTA");
    opcao("optDataPrev");
    // The two dates pull apart here: call 1 is opened on the 13th and forecast for the 25th, call
    // 4 opened on the 16th and forecast for the 14th. The first is listed and the second is not,
    // so the period is compared with the opening even with optDataPrev chosen.
    periodo("13/05/2024", "14/05/2024");
    const QString t = previa("ActvClient2");
    EXPECT_TRUE(t.contains("PADARIA ABERTA")) << t.toStdString();
    EXPECT_FALSE(t.contains("MERCADO URGENTE")) << "forecast on the 14th, opened on the 16th";
    periodo("01/01/2023", "02/01/2023");
    roteiro.expect(Icon::Information, "Atenção", "Nenhuma informação encontrada.", Button::Ok);
    clica("Command1");
    roteiro.verifyDone();
}

TEST_F(ListaGrid, ChamadasPorFuncionarioComZerosTotaisEBarras)
{
    cenario::operador(8, "ANTONIO CARLOS");
    cenario::operador(9, "PEDRO");
    cenario::operador(10, "INATIVO", "USU", "I");
    cx().executa("UPDATE SENHA_ABERTURA SET SHSTATUS = NULL WHERE SHCOD = 9");   // empty status: active
    cx().executa("DELETE FROM CHAMADOS");
    const auto ch = [](Chamado c) { cenario::chamado(c); };
    // From 13 to 19 May MARIA has two calls opened, one closed, one of those opened still open,
    // and one open call at any date: 2 1 1 1. ANTONIO CARLOS has call 3, opened before the period
    // and closed in it, and call 4, open since April: 0 1 0 1. Added by column the totals are 2,
    // 2, 1 and 2.
    ch({.codigo = 1, .abertura = "2024-05-13", .localizacao = "MARIA"});
    ch({.codigo = 2, .situacao = "F", .abertura = "2024-05-14", .localizacao = "MARIA", .fechamento = "2024-05-15"});
    ch({.empresa = 2, .codigo = 3, .situacao = "F", .abertura = "2024-05-01", .localizacao = "ANTONIO CARLOS",
        .fechamento = "2024-05-16"});
    ch({.codigo = 4, .abertura = "2024-04-01", .localizacao = "ANTONIO CARLOS"});
    ch({.codigo = 5, .situacao = "I", .abertura = "2024-05-14", .localizacao = "INATIVO"});
    // The empty function takes the place of the default expectation: call 1 is open and held by
    // MARIA, so no message is expected on entry.
    abreNaConsulta([] {});
    periodo("13/05/2024", "19/05/2024");
    const QString t = previa("ActivChamadasAtendente").simplified();
    EXPECT_TRUE(t.contains("Listagem de Chamadas por Funcionário Atendente")) << t.toStdString();
    EXPECT_TRUE(t.contains("13/05/2024 19/05/2024"));
    EXPECT_TRUE(t.contains("20/05/2024 09:30:00")) << "the issue date and time";
    EXPECT_TRUE(t.contains("MARIA 2 1 1 1"));
    EXPECT_TRUE(t.contains("ANTONIO CARLOS 0 1 0 1"));
    EXPECT_TRUE(t.contains("PEDRO 0 0 0 0")) << "listed with zeros";
    EXPECT_FALSE(t.contains("INATIVO"));
    EXPECT_TRUE(t.contains("TOTAL 2 TOTAL 2 TOTAL 1 TOTAL 2"));
    for (const char* grafico : {"GRÁFICO ABERTAS", "GRÁFICO FECHADAS", "REMANESCENTE", "GERAL ABERTAS"})
        EXPECT_TRUE(t.contains(grafico)) << grafico;
    // The bars: a label of 10 characters, one bar per value other than 0.
    const auto vezes = [&t](const QString& padrao) { return int(t.count(QRegularExpression(padrao))); };
    // The table row holds the full ANTONIO CARLOS, where CA runs on into another letter and the
    // word boundary fails, so this counts the bars alone. MARIA fits in 10 characters and is
    // counted once in the table and once in each of the four charts.
    EXPECT_EQ(vezes("\\bANTONIO CA\\b"), 2) << "FECHADAS and GERAL";
    EXPECT_EQ(vezes("\\bMARIA\\b"), 1 + 4);
    EXPECT_EQ(vezes("\\bPEDRO\\b"), 1) << "no bar for an operator without calls";

    // Period boxes without dates become today.
    periodo("", "31/02/2024");
    const QString hoje = previa("ActivChamadasAtendente").simplified();
    EXPECT_EQ(w<core::MascaraEdit>("TXTPERIODO1")->text(), "20/05/2024");
    EXPECT_EQ(w<core::MascaraEdit>("TXTPERIODOFINAL")->text(), "20/05/2024");
    EXPECT_TRUE(hoje.contains("20/05/2024 20/05/2024")) << hoje.toStdString();
    EXPECT_TRUE(hoje.contains("MARIA 0 0 0 1"));
}

} // namespace

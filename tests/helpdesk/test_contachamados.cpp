// The two open-call counters the login's service words open in place of the
// program (a technician's, with its log, blink and sound; the total, with its
// tune), and the evaluation form of the closing tab's "Em Breve".
#include "cenariochamados.h"

#include "helpdesk/contachamados.h"
#include "helpdesk/frmavaliacao.h"

#include "platform/fim.h"
#include "shell/frmlogin.h"
#include "widgets/sons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

using cenario::cx;
using platform::Button;
using platform::Icon;
using testsupport::ScriptedInteraction;

namespace {

// Stands in for the real bell: it installs itself when built and takes itself out when destroyed,
// so nothing sounds after the test. Each call of toca becomes one entry in tocadas with its whole
// list of notes, so a tune played three times gives three entries, not one long one.
struct Campainha final : core::Campainha {
    Campainha() { core::instalaCampainha(this); }
    ~Campainha() override { core::instalaCampainha(nullptr); }
    void toca(const QList<core::Nota>& notas) override { tocadas.append(notas); }
    QList<QList<core::Nota>> tocadas;
};

// Base of these tests. The bell is a member, so it is already installed when the constructor body
// runs and is gone before the base is torn down.
struct Contadores : cenario::Chamados {
    Campainha campainha;
    Contadores()
    {
        // MARIA stands before JOSE here and ANA gets no call in the technician tests, so the name
        // list can show both its order and whom it leaves out.
        cx().executa("INSERT INTO FUNCIONARIOS (FUCOD, FUNOM) VALUES (1, 'MARIA'), (2, 'JOSE'), (3, 'ANA')");
        core::sessao().NRO_OPERADOR.clear();   // nobody is logged in at the login
    }
    // The number runs on through all tests of the process and is never set back, so two calls
    // never share a code, not even across firms. No test may count on a particular value.
    static int proximo()
    {
        static int codigo = 0;
        return ++codigo;
    }
    // Adds calls held by quem, one row each with a fresh code. The status is left to
    // cenario::chamado; fecha and the expected counts rely on it being 'A'.
    static void abertos(const QString& quem, int quantos, int empresa = 1)
    {
        for (int i = 0; i < quantos; ++i)
            cenario::chamado({.empresa = empresa, .codigo = proximo(), .localizacao = quem});
    }
    // Closes at most quantos open calls of the holder, whatever their firm. There is no ORDER BY,
    // so the server picks the rows; tests may check how many were closed, not which.
    static void fecha(const QString& quem, int quantos)
    {
        cx().executa("UPDATE CHAMADOS SET CH_STATUS = 'F' WHERE CH_STATUS = 'A' AND CH_LOCALIZACAO = ? LIMIT " +
                         QString::number(quantos),
                     {quem});
    }
    // The service word typed in both boxes of the login; the counter worked
    // while it runs; the program then ends.
    template <class F>
    void pelaPalavra(const QString& palavra, const char* formulario, const std::function<void(F&)>& acoes)
    {
        // The form must be scripted before the click: it opens inside the click, acoes runs nested
        // in it, and the click gives control back only once the form has been left.
        ScriptedInteraction roteiro;
        // Set only when the form really came up. The exception below shows that the program ended,
        // but not that the counter was opened before that.
        bool aberto = false;
        roteiro.expectModal(formulario, [&](QDialog* d) {
            aberto = true;
            return testsupport::trabalhaNoFormulario<F>(d, acoes);
        });
        shell::FrmLogin login;
        login.findChild<QLineEdit*>("txtShOp")->setText(palavra);
        login.findChild<QLineEdit*>("txtPass")->setText(palavra);
        // The end of the program reaches the test as an exception thrown out of the click, so the
        // test process itself goes on and can check the script.
        EXPECT_THROW(QTest::mouseClick(login.findChild<QPushButton*>("btnChave"), Qt::LeftButton),
                     platform::ProgramaEncerrado);
        roteiro.verifyDone();
        EXPECT_TRUE(aberto);
    }
    // The moment of a tick.
    static void segundo(int s) { platform::fixaAgora(QDateTime(QDate(2024, 5, 20), QTime(9, 30, s))); }
};

// The counter's own second timer runs; the test then ticks it itself.
void paraORelogio(QDialog& f)
{
    auto* relogio = f.findChild<QTimer*>("Timer1");
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(relogio, nullptr);
    EXPECT_TRUE(relogio->isActive());
    EXPECT_EQ(relogio->interval(), 1000);
    // Stopped so that no real tick can fall between two made by hand. A stray one would log a
    // change early, with the wrong time, or move the blink on by a step.
    relogio->stop();
}

// The operator chooses a name in the list's pop-up (also the one already chosen).
void escolheTecnico(QComboBox* c, const QString& nome)
{
    // Goes through the pop-up as a user does, because setting the index from code emits no
    // activated signal, and setting the index already chosen emits no change signal either.
    c->showPopup();
    QAbstractItemView* v = c->view();
    const QModelIndex i = v->model()->index(c->findText(nome), 0);
    ASSERT_TRUE(i.isValid()) << nome.toStdString();
    // A long list may have the row outside the visible part, where the click on its centre would
    // miss.
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(c->currentText(), nome);
}

TEST_F(Contadores, TecnicoRegistraAbertosEFechadosETrocaDeTecnicoLimpaOAviso)
{
    // JOSE ends up with 9 + 1 - 1 = 9 open calls over both firms, MARIA with 2.
    abertos("JOSE", 9);
    abertos("JOSE", 1, 2);     // another firm's call counts as well
    abertos("MARIA", 2);
    abertos("SEM CADASTRO", 3); // held by no employee
    fecha("JOSE", 1);
    pelaPalavra<helpdesk::frmContaChamados>("GLASTEV", "frmContaChamados", [&](helpdesk::frmContaChamados& f) {
        auto* lista = f.findChild<QComboBox*>("CmbFunc");
        auto* qtd = f.findChild<QLabel*>("lblqtdchamados");
        auto* aviso = f.findChild<QLabel*>("LBLAVISO");
        QStringList nomes;
        for (int i = 0; i < lista->count(); ++i)
            nomes << lista->itemText(i);
        // The names come sorted, not in the order of their codes. ANA, who holds no call, and SEM
        // CADASTRO, who is not in FUNCIONARIOS, are left out.
        EXPECT_EQ(nomes, (QStringList {"JOSE", "MARIA"}));
        EXPECT_EQ(lista->currentText(), "");
        EXPECT_EQ(qtd->text(), "0");
        EXPECT_EQ(aviso->text(), "");
        paraORelogio(f);
        f.Timer1_Timer();
        EXPECT_EQ(qtd->text(), "0") << "no technician chosen: nothing counted";

        escolheTecnico(lista, "JOSE");
        EXPECT_EQ(qtd->text(), "9");
        // The choice itself set the count to 9, so the first tick after it finds no difference and
        // logs nothing. Without that starting point the nine calls would appear as newly opened.
        segundo(1);
        f.Timer1_Timer();
        EXPECT_EQ(aviso->text(), "");
        // From 9 to 10 is a rise of one, logged as one opened call with the time of the tick that
        // noticed it.
        abertos("JOSE", 1);
        segundo(2);
        f.Timer1_Timer();
        EXPECT_EQ(qtd->text(), "10");
        EXPECT_EQ(aviso->text(), "1 CHAMADO(S) ABERTO(S) (20/05/2024 09:30:02)\n");
        // A fall is logged as closed calls, and the new line goes above the older ones.
        fecha("JOSE", 1);
        segundo(3);
        f.Timer1_Timer();
        EXPECT_EQ(qtd->text(), "9");
        EXPECT_EQ(aviso->text(), "1 CHAMADO(S) FECHADO(S) (20/05/2024 09:30:03)\n"
                                 "1 CHAMADO(S) ABERTO(S) (20/05/2024 09:30:02)\n");
        // From 9 to 12 in one tick gives a single line for three calls, not three lines.
        abertos("JOSE", 3);
        segundo(4);
        f.Timer1_Timer();
        EXPECT_TRUE(aviso->text().startsWith("3 CHAMADO(S) ABERTO(S) (20/05/2024 09:30:04)\n"));

        // The same technician again keeps the log; another empties it.
        escolheTecnico(lista, "JOSE");
        // Three lines so far: one opened, one closed, three opened.
        EXPECT_EQ(aviso->text().count('\n'), 3);
        escolheTecnico(lista, "MARIA");
        EXPECT_EQ(qtd->text(), "2");
        EXPECT_EQ(aviso->text(), "");
        testsupport::clica(f, "Command1");
    });
}

TEST_F(Contadores, OAvisoPiscaQuatroVezesComSomSoComSomMarcado)
{
    abertos("JOSE", 2);
    // The word is typed in small letters here and in capitals in the test before; both open the
    // counter.
    pelaPalavra<helpdesk::frmContaChamados>("glastev", "frmContaChamados", [&](helpdesk::frmContaChamados& f) {
        auto* aviso = f.findChild<QLabel*>("LBLAVISO");
        auto* som = f.findChild<QCheckBox*>("chkbarulho");
        // Names the two colour pairs of the notice so that a failed comparison reads plainly. Any
        // other pair gives "outras", so a half-changed palette matches neither.
        const auto cores = [aviso] {
            const QPalette p = aviso->palette();
            return p.color(QPalette::WindowText) == QColor(0, 255, 0) && p.color(QPalette::Window) == QColor(0, 0, 0)
                ? QString("verde no preto")
                : p.color(QPalette::WindowText) == QColor(0, 0, 0) && p.color(QPalette::Window) == QColor(0, 255, 0)
                ? QString("preto no verde")
                : QString("outras");
        };
        EXPECT_EQ(cores(), "verde no preto");
        paraORelogio(f);
        escolheTecnico(f.findChild<QComboBox*>("CmbFunc"), "JOSE");
        // One beep is two notes, 500 and then 1000 Hz, each of 100 ms.
        const QList<core::Nota> bipe {{500, 100}, {1000, 100}};
        struct Rodada {
            bool comSom;
        };
        for (const Rodada rodada : {Rodada {false}, Rodada {true}}) {
            SCOPED_TRACE(rodada.comSom ? "Som" : "sem som");
            // A click toggles the box, so it is sent only when the state is not yet the wanted
            // one. The point near the left edge is meant for the check mark, as the middle of a
            // wide box can lie beyond its clickable part.
            if (som->isChecked() != rodada.comSom)
                QTest::mouseClick(som, Qt::LeftButton, {}, QPoint(5, som->height() / 2));
            ASSERT_EQ(som->isChecked(), rodada.comSom);
            // Drops the sounds of the round before, so that each round counts only its own.
            campainha.tocadas.clear();
            abertos("JOSE", 1);
            f.Timer1_Timer();   // the change: the blink starts at the next tick
            EXPECT_EQ(cores(), "verde no preto");
            QStringList vistas;
            // Four ticks blink and two more show that it has stopped. The colours are swapped on
            // the first and third, so the blink ends in the resting green on black.
            for (int i = 0; i < 6; ++i) {
                f.Timer1_Timer();
                vistas << cores();
            }
            EXPECT_EQ(vistas, (QStringList {"preto no verde", "verde no preto", "preto no verde", "verde no preto",
                                            "verde no preto", "verde no preto"}));
            // With the sound on, the seven ticks of the round give four beeps, one for each step
            // of the blink; with it off, none.
            const QList<QList<core::Nota>> esperadas =
                rodada.comSom ? QList<QList<core::Nota>> {bipe, bipe, bipe, bipe} : QList<QList<core::Nota>> {};
            EXPECT_EQ(campainha.tocadas, esperadas);
        }
        testsupport::clica(f, "Command1");
    });
}

TEST_F(Contadores, TotalDeAbertosTocaOBipeTresVezesACadaMudanca)
{
    // The total counts 2 + 1 - 1 + 1 = 3: the call of the second firm and the one held by a name
    // without a record are both in it.
    abertos("JOSE", 2);
    abertos("SEM CADASTRO", 1, 2);   // every firm, every holder
    fecha("JOSE", 1);
    abertos("JOSE", 1);
    pelaPalavra<helpdesk::FRMVERIFICACHAMADOS>("PLONDUKE", "FRMVERIFICACHAMADOS", [&](helpdesk::FRMVERIFICACHAMADOS& f) {
        auto* rotulo = f.findChild<QLabel*>("LBLCHAMADOSABERTOS");
        EXPECT_EQ(rotulo->text(), "CHAMADOS ABERTOS: 3");
        paraORelogio(f);
        // Four times a 1000 Hz beep of 120 ms and a 700 Hz beep of 120 ms.
        QList<core::Nota> tune;
        for (int i = 0; i < 4; ++i)
            tune << core::Nota {1000, 120} << core::Nota {700, 120};
        // The tune of eight notes is expected as three separate calls of the bell.
        const QList<QList<core::Nota>> tresVezes {tune, tune, tune};
        struct Caso {
            std::function<void()> muda;
            const char* rotulo;
            bool toca;
        };
        // The cases build on each other in one database: 3 stays 3 in silence, ANA's call makes 4,
        // closing both of JOSE's makes 2, and 2 stays 2 in silence. A fall plays the tune just as
        // a rise does.
        const Caso casos[] = {
            {[] {}, "CHAMADOS ABERTOS: 3", false},
            {[] { abertos("ANA", 1); }, "CHAMADOS ABERTOS: 4", true},
            {[] { fecha("JOSE", 2); }, "CHAMADOS ABERTOS: 2", true},
            {[] {}, "CHAMADOS ABERTOS: 2", false},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.rotulo);
            campainha.tocadas.clear();
            c.muda();
            f.Timer1_Timer();
            EXPECT_EQ(rotulo->text(), c.rotulo);
            const QList<QList<core::Nota>> esperadas = c.toca ? tresVezes : QList<QList<core::Nota>> {};
            EXPECT_EQ(campainha.tocadas, esperadas);
        }
        f.close();
    });
}

// ---- The evaluation ---------------------------------------------------------------

// A click where the operator sees the control: on whatever stands on top there.
void clicaSobre(QWidget& f, const char* nome)
{
    auto* w = f.findChild<QWidget*>(nome);
    ASSERT_NE(w, nullptr) << nome;
    const QPoint ponto = w->mapTo(&f, w->rect().center());
    // childAt passes over hidden widgets and gives the topmost visible one, which may be another
    // than the one named. The click goes to that one, in its own coordinates.
    QWidget* alvo = f.childAt(ponto);
    ASSERT_NE(alvo, nullptr) << nome;
    QTest::mouseClick(alvo, Qt::LeftButton, {}, alvo->mapFrom(&f, ponto));
}

TEST_F(Contadores, AvaliacaoPeloEmBreveEstrelasERespostas)
{
    cenario::empresa({1});
    // Puts back an operator, whom the fixture had cleared for the login, since this test works in
    // the calls form itself.
    core::sessao().NRO_OPERADOR = "7";
    ScriptedInteraction roteiro;
    ASSERT_NE(abre(), nullptr);
    aba(1);
    bool aberta = false;
    roteiro.expectModal("FrmAvaliacao", [&](QDialog* d) {
        aberta = true;
        return testsupport::trabalhaNoFormulario<helpdesk::FrmAvaliacao>(d, [&](helpdesk::FrmAvaliacao& f) {
            EXPECT_EQ(f.windowTitle(), "Avaliação");
            // Draws the five lit stars as text, Image6 to Image10 from left to right. The clicks
            // below aim at Image1 to Image5, which mark the places.
            const auto estrelas = [&f] {
                QString s;
                for (int i = 6; i <= 10; ++i)
                    s += f.findChild<QLabel*>(QString("Image%1").arg(i))->isVisible() ? '*' : '.';
                return s;
            };
            EXPECT_EQ(estrelas(), ".....");
            struct Clique {
                int estrela;
                const char* depois;
            };
            // Each click starts from the row the one before left. Clicking a dark star n lights
            // stars 1 to n; clicking a lit one leaves n - 1. So 3 on an empty row gives three
            // stars, and 2 on those three gives one.
            const Clique cliques[] = {{3, "***.."}, {2, "*...."}, {5, "*****"}, {1, "....."}, {1, "*...."},
                                      {2, "**..."}, {4, "****."}, {4, "***.."}, {3, "**..."}};
            for (const Clique& c : cliques) {
                SCOPED_TRACE(c.estrela);
                clicaSobre(f, QString("Image%1").arg(c.estrela).toLatin1().constData());
                EXPECT_EQ(estrelas(), c.depois);
            }

            // Draws the six answer marks as text, in the order of the list, so that neighbours
            // form a pair: Label6 with Label7, Label10 with Label12, Label14 with Label16.
            const auto marcas = [&f] {
                QString s;
                for (const char* m : {"Label6", "Label7", "Label10", "Label12", "Label14", "Label16"})
                    s += f.findChild<QLabel*>(m)->isVisible() ? 'X' : '.';
                return s;
            };
            EXPECT_EQ(marcas(), "......");
            EXPECT_EQ(f.findChild<QLabel*>("Label6")->text(), " X");
            struct Resposta {
                const char* area;
                const char* depois;
            };
            // In each pair one answer rules out the other, and the other pairs stay as they are:
            // Label19 sets the first mark, Label18 moves it to the second. A click on a mark
            // already set, as on Label7, leaves it set.
            const Resposta respostas[] = {{"Label19", "X....."}, {"Label18", ".X...."}, {"Label7", ".X...."},
                                          {"Label20", ".XX..."}, {"Label21", ".X.X.."}, {"Label22", ".X.XX."},
                                          {"Label23", ".X.X.X"}, {"Label19", "X..X.X"}};
            for (const Resposta& r : respostas) {
                SCOPED_TRACE(r.area);
                clicaSobre(f, r.area);
                EXPECT_EQ(marcas(), r.depois);
            }
            // "OK" does nothing.
            testsupport::clica(f, "Command1");
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(estrelas(), "**...");
            EXPECT_EQ(marcas(), "X..X.X");
        });
    });
    // The evaluation opens from this button of the calls form and is worked inside the click, so
    // the script above has to be complete before it.
    testsupport::clica(form(), "Command2");
    roteiro.verifyDone();
    EXPECT_TRUE(aberta);
}

} // namespace

/*
 * Asks the monitor to void a range of note numbers for a company, year and series, and records
 * each homologated range in the database. InutilizaNumeracao checks the fields, sends the range
 * whole or in groups of 1000 through envia, judges each answer with InutilizacaoHomologada and
 * stores it with grava before going on. The selected combo entry carries the company's code and
 * CNPJ, which listing, sending and recording read from there. Year and series change by cyclic
 * steps, from the buttons or from the arrow keys caught in eventFilter. carrega has to run after
 * construction to fill in the companies, the series and the current year.
 */
#include "frminutilizacao.h"

#include "widgets/campos.h"
#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/formularios.h"
#include "widgets/grade.h"
#include "widgets/modgrade.h"
#include "core/nomeado.h"
#include "core/registros.h"
#include "nfe/transmission/monitor/canalacbr.h"
#include "platform/interaction.h"
#include "platform/relogio.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace nfe::transmission {

namespace {

using core::nomeado;
using platform::Icon;

const QString ATENCAO_INUTILIZACAO = QStringLiteral("Atenção");
const QString HOMOLOGADO = QStringLiteral("102-Inutilização de número homologado");
constexpr int TamanhoRetorno = 1000;        // NFEI_RETORNO
constexpr int TamanhoRetornoGrupo = 100;    // what a group's row keeps of its answer

// The largest number of that many digits: 2 gives 10 * 10 - 1 = 99, and 3 gives 999. The int holds
// up to 9 digits; 10 would overflow it.
int maximoCom(int digitos)
{
    int m = 1;
    for (int i = 0; i < digitos; ++i)
        m *= 10;
    return m - 1;
}

// Pads with zeros on the left, so 7 in 3 digits gives 007. The width is a minimum: a longer value
// comes out whole, not cut.
QString comDigitos(qint64 valor, int digitos) { return QStringLiteral("%1").arg(valor, digitos, 10, QLatin1Char('0')); }

// With foco false the button never takes the focus, so clicking a stepper leaves it where it was
// and Tab passes the button by. Auto-default is off so that Enter in a field does not click a
// button.
QPushButton* botaoInutilizacao(const char* nome, const QString& legenda, bool foco = true)
{
    auto* b = nomeado(new QPushButton(legenda), nome);
    b->setAutoDefault(false);
    if (!foco)
        b->setFocusPolicy(Qt::NoFocus);
    return b;
}

bool ehEnterInutilizacao(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

QString anoDeHoje() { return platform::hoje().toString(QStringLiteral("yy")); }

} // namespace

// Steps down and wraps at zero: with 2 digits, 15 gives 14 and 00 gives 99. Text that is not a
// number reads as 0 and so also gives the top value.
QString VoltaValorCiclico(const QString& valor, int digitos)
{
    const int n = valor.trimmed().toInt();
    return comDigitos(n <= 0 ? maximoCom(digitos) : n - 1, digitos);
}

// Steps up and wraps at the top: with 2 digits, 98 gives 99 and 99 gives 00. Text that is not a
// number reads as 0 and gives 01.
QString AvancaValorCiclico(const QString& valor, int digitos)
{
    const int n = valor.trimmed().toInt();
    return comDigitos(n >= maximoCom(digitos) || n < 0 ? 0 : n + 1, digitos);
}

// Builds one combo entry: texto is what the operator sees, while codigo and cnpj travel with it as
// item data. The CNPJ loses only its hyphens, slashes and points, so the leading blank goes along
// to the monitor.
EmpresaInutilizacao EntradaEmpresaInutilizacao(const QString& codigo, const QString& nome, const QString& cnpj)
{
    EmpresaInutilizacao e;
    e.codigo = codigo.trimmed();
    e.texto = e.codigo + QStringLiteral(" - ") + nome.toUpper() + QStringLiteral(" - CNPJ: ") + cnpj;
    // As the entry's text gives it after "CNPJ:", blank included, but from the
    // register's own CNPJ, so a name holding ":" or "-" changes nothing.
    QString c = QStringLiteral(" ") + cnpj;
    c.remove(u'-');
    c.remove(u'/');
    c.remove(u'.');
    e.cnpj = c;
    return e;
}

// Accepts an answer in either of two forms: the fixed text, matched whole, or an answer whose
// status value holds exactly the digits 102. Callers record a range only when this is true.
bool InutilizacaoHomologada(const QString& resposta)
{
    if (resposta == HOMOLOGADO)
        return true;
    const QString status = core::Digitos(nfe::monitor::LeValor(resposta, nfe::monitor::Valor::InutilizacaoStatus));
    return status == QLatin1String("102");
}

// Splits the range into consecutive groups, inclusive at both ends and without overlap: 1 to 2500
// gives 1-1000, 1001-2000 and 2001-2500. The last group is cut at fim, and a start above the end
// gives an empty list.
QList<GrupoInutilizacao> GruposInutilizacao(qint64 inicio, qint64 fim)
{
    QList<GrupoInutilizacao> grupos;
    for (qint64 i = inicio; i <= fim; i += 1000)
        grupos.append({i, qMin(i + 999, fim)});
    return grupos;
}

// ---------------------------------------------------------------- the window

FrmInutilizacao::FrmInutilizacao(QWidget* parent)
    : shell::FormularioProtegido(parent)
    , cmbEmpresas(nomeado(new QComboBox, "cmbEmpresas"))
    , txtAno(nomeado(new QLineEdit(QStringLiteral("15")), "txtAno"))
    , cmdVoltaAno(botaoInutilizacao("cmdVoltaAno", QStringLiteral("<"), false))
    , cmdAvancaAno(botaoInutilizacao("cmdAvancaAno", QStringLiteral(">"), false))
    , txtSerie(nomeado(new QLineEdit(QStringLiteral("001")), "txtSerie"))
    , cmdVoltaSerie(botaoInutilizacao("cmdVoltaSerie", QStringLiteral("<"), false))
    , cmdAvancaSerie(botaoInutilizacao("cmdAvancaSerie", QStringLiteral(">"), false))
    , txtInicio(nomeado(new QLineEdit, "txtInicio"))
    , txtFim(nomeado(new QLineEdit, "txtFim"))
    , txtMotivo(nomeado(new QLineEdit, "txtMotivo"))
    , cmdInutilizar(botaoInutilizacao("cmdInutilizar", QStringLiteral("INUTILIZAR")))
    , cmdSair(botaoInutilizacao("cmdSair", QStringLiteral("SAIR")))
    , grid(nomeado(new core::Grade, "grid"))
{
    setObjectName(QStringLiteral("frmInutilizacao"));
    setWindowTitle(QStringLiteral("INUTILIZAÇÃO DE NFE"));

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Empresa:")), 0, 0);
    campos->addWidget(cmbEmpresas, 0, 1, 1, 3);
    campos->addWidget(new QLabel(QStringLiteral("Informe o Ano:")), 1, 0);
    auto* ano = new QHBoxLayout;
    ano->addWidget(cmdVoltaAno);
    ano->addWidget(txtAno);
    ano->addWidget(cmdAvancaAno);
    campos->addLayout(ano, 1, 1);
    campos->addWidget(new QLabel(QStringLiteral("Informe a série:")), 1, 2);
    auto* serie = new QHBoxLayout;
    serie->addWidget(cmdVoltaSerie);
    serie->addWidget(txtSerie);
    serie->addWidget(cmdAvancaSerie);
    campos->addLayout(serie, 1, 3);
    campos->addWidget(new QLabel(QStringLiteral("Nº Inicial:")), 2, 0);
    campos->addWidget(txtInicio, 2, 1);
    campos->addWidget(new QLabel(QStringLiteral("Nº Final:")), 2, 2);
    campos->addWidget(txtFim, 2, 3);
    campos->addWidget(new QLabel(QStringLiteral("Motivo:")), 3, 0);
    campos->addWidget(txtMotivo, 3, 1, 1, 3);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(cmdInutilizar);
    botoes->addWidget(cmdSair);

    auto* raiz = new QVBoxLayout(this);
    raiz->addLayout(campos);
    raiz->addLayout(botoes);
    raiz->addWidget(grid, 1);

    setTabOrder(cmbEmpresas, txtAno);
    setTabOrder(txtAno, txtSerie);
    setTabOrder(txtSerie, txtInicio);
    setTabOrder(txtInicio, txtFim);
    setTabOrder(txtFim, txtMotivo);
    setTabOrder(txtMotivo, cmdInutilizar);
    setTabOrder(cmdInutilizar, cmdSair);

    // Enter moves on from every field; the number fields select their text on entry.
    core::ComportamentoCampo::Opcoes avanca;
    avanca.cores = core::ComportamentoCampo::Cores::Nenhuma;
    avanca.selecionaTexto = false;
    for (QWidget* w : {static_cast<QWidget*>(cmbEmpresas), static_cast<QWidget*>(txtMotivo)})
        core::ComportamentoCampo::aplica(w, avanca);
    core::ComportamentoCampo::Opcoes numero = avanca;
    numero.selecionaTexto = true;
    for (QLineEdit* w : {txtInicio, txtFim}) {
        core::ComportamentoCampo::aplica(w, numero);
        // Only digits reach the numbers, typed or pasted.
        w->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), w));
        // Nine digits is the width grava pads to, and it keeps the later conversion to qint64 far
        // from overflow.
        w->setMaxLength(9);
    }
    core::MaiusculasAoDigitar(txtMotivo);
    for (QLineEdit* w : {txtAno, txtSerie}) {
        w->setReadOnly(true);   // the steppers alone change them
        w->setContextMenuPolicy(Qt::NoContextMenu);
        // The filter gives these read-only fields their arrow keys, their Enter and the check made
        // on leaving them.
        w->installEventFilter(this);
    }

    connect(cmdVoltaAno, &QPushButton::clicked, this, [this] { passo(txtAno, false); });
    connect(cmdAvancaAno, &QPushButton::clicked, this, [this] { passo(txtAno, true); });
    connect(cmdVoltaSerie, &QPushButton::clicked, this, [this] { passo(txtSerie, false); });
    connect(cmdAvancaSerie, &QPushButton::clicked, this, [this] { passo(txtSerie, true); });
    // Fires on each change of selection, including a return to no company, which
    // ListaInutilizacoes answers with an empty list.
    connect(cmbEmpresas, &QComboBox::currentIndexChanged, this, [this] { ListaInutilizacoes(); });
    connect(cmdInutilizar, &QPushButton::clicked, this, &FrmInutilizacao::InutilizaNumeracao);
    connect(cmdSair, &QPushButton::clicked, this, &QDialog::reject);

    MontaGradeInutilizacao();
}

// Puts the form in its starting state from the database. Loading the companies sends no selection
// signal, so the listing does not run and the grid heading is rebuilt here directly.
void FrmInutilizacao::carrega()
{
    MontaGradeInutilizacao();
    CarregaEmpresasInutilizacao();
    const QVariant serie =
        core::CONEXAO_GERAL().consulta(QStringLiteral("SELECT MAX(NFE_SERIE) FROM NOTA_FISCAL_ELETRONICA")).campo(0);
    const QString maior = core::NumeroOuPadrao(serie, QStringLiteral("001"));
    bool numerica = false;
    const qint64 n = maior.trimmed().toLongLong(&numerica);
    // Only a whole number from 0 to 999 is taken from the query, so 12 becomes 012; any other
    // value falls back to 001 and the field stays at three digits.
    txtSerie->setText(numerica && n >= 0 && n <= 999 ? comDigitos(n, 3) : QStringLiteral("001"));
    txtAno->setText(anoDeHoje());
}

// The columns are declared without naming a grid, and only the last call says which one receives
// them, so keep these calls together and in this order. The order must also match the column order
// of the SELECT in ListaInutilizacoes, which fills the cells by position.
void FrmInutilizacao::MontaGradeInutilizacao()
{
    core::DefineColunaGrid(QStringLiteral("SÉRIE"), 900, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Nº INICIAL"), 1300, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("Nº FINAL"), 1300, QStringLiteral("E"));
    core::DefineColunaGrid(QStringLiteral("RETORNO"), 2655, QStringLiteral("E"));
    core::MontaCabecalhoGrid(grid, QStringLiteral("TAHOMA"), 10);
}

void FrmInutilizacao::CarregaEmpresasInutilizacao()
{
    // Clearing the combo and adding its first item both change the current index, and each change
    // would start a listing. The signals stay blocked until the function returns, which also
    // covers the final reset to no selection.
    const QSignalBlocker bloqueio(cmbEmpresas);
    cmbEmpresas->clear();
    for (core::Registros r = core::CONEXAO_GERAL().consulta(
             QStringLiteral("SELECT EMP_COD, EMP_NOM, EMP_CNPJ FROM EMPRESAS ORDER BY EMP_NOM"));
         !r.eof(); r.proximo()) {
        const EmpresaInutilizacao e = EntradaEmpresaInutilizacao(r.texto(0), r.texto(1), r.texto(2));
        // The positions matter: codigoEmpresa reads item 0 and envia reads item 1.
        cmbEmpresas->addItem(e.texto, QStringList {e.codigo, e.cnpj});
    }
    // Adding to an empty combo selects the first entry by itself. This undoes that, so the
    // operator has to choose the company.
    cmbEmpresas->setCurrentIndex(-1);
}

// With no company selected there is no item data, and the result is an empty string.
QString FrmInutilizacao::codigoEmpresa() const { return cmbEmpresas->currentData().toStringList().value(0); }

// The series in the three-digit form in which grava stores it, so 1 becomes 001.
QString FrmInutilizacao::serie3() const { return comDigitos(txtSerie->text().trimmed().toLongLong(), 3); }

void FrmInutilizacao::ListaInutilizacoes()
{
    // Drawing is held while the heading and rows are rebuilt, so the list appears in one go when
    // it is turned on again. With no company selected only the heading is set up.
    grid->setRedraw(false);
    MontaGradeInutilizacao();
    if (cmbEmpresas->currentIndex() >= 0) {
        for (core::Registros r = core::CONEXAO_GERAL().consulta(
                 QStringLiteral("SELECT NFEI_SERIE, NFEI_NUMERO_INI, NFEI_NUMERO_FIM, NFEI_RETORNO "
                                "FROM NOTA_FISCAL_ELETRONICA_INUTILIZACAO WHERE NFEI_EMPRESA = ? "
                                "ORDER BY NFEI_SERIE, NFEI_NUMERO_INI, NFEI_NUMERO_FIM"),
                 {codigoEmpresa()});
             !r.eof(); r.proximo()) {
            // The cells are queued from left to right without naming the grid; the call after the
            // loop turns the four of them into a row.
            for (int i = 0; i < 4; ++i)
                core::AdicionaCelulaGrid(r.texto(i));
            core::AdicionaLinhaGrid(grid, 1);
        }
    }
    grid->setRedraw(true);
}

void FrmInutilizacao::LimpaCamposInutilizacao()
{
    txtInicio->clear();
    txtFim->clear();
    txtMotivo->clear();
    txtInicio->setFocus();
}

// Sends one command and returns the monitor's answer unjudged. Only the range comes as arguments;
// company, reason, year and series are read from the form at each call.
QString FrmInutilizacao::envia(const QString& inicio, const QString& fim)
{
    return nfe::monitor::AcbrInutilizarNFe(cmbEmpresas->currentData().toStringList().value(1), txtMotivo->text(),
                                           txtAno->text(), QStringLiteral("55"), txtSerie->text(), inicio, fim);
}

// To be called only for a homologated range. Both numbers are brought to nine digits here, so 42
// and 00042 are recorded alike as 000000042, whether they were typed or computed. The update on a
// duplicate key sets a column to itself, which avoids an error and leaves the earlier answer in
// place.
void FrmInutilizacao::grava(const QString& inicio, const QString& fim, const QString& retorno)
{
    // A range already recorded keeps its row.
    core::CONEXAO_GERAL().executa(
        QStringLiteral("INSERT INTO NOTA_FISCAL_ELETRONICA_INUTILIZACAO (NFEI_EMPRESA, NFEI_SERIE, "
                       "NFEI_NUMERO_INI, NFEI_NUMERO_FIM, NFEI_RETORNO) VALUES (?, ?, ?, ?, ?) "
                       "ON DUPLICATE KEY UPDATE NFEI_EMPRESA = NFEI_EMPRESA"),
        {codigoEmpresa(), serie3(), comDigitos(inicio.toLongLong(), 9), comDigitos(fim.toLongLong(), 9), retorno});
}

void FrmInutilizacao::InutilizaNumeracao()
{
    // Shows the message first and then moves the focus to the field to correct. It returns
    // nothing, so the checks below can report and leave in one statement.
    const auto erro = [this](const QString& texto, QWidget* foco) {
        platform::aviso(this, texto, Icon::Critical, ATENCAO_INUTILIZACAO);
        foco->setFocus();
    };
    if (cmbEmpresas->currentIndex() < 0) {
        platform::aviso(this, QStringLiteral("Empresa Inválida!"), Icon::Information);
        cmbEmpresas->setFocus();
        return;
    }
    const QString inicio = txtInicio->text();
    const QString fim = txtFim->text();
    if (!core::SoDigitos(inicio) || !core::SoDigitos(fim))
        return erro(QStringLiteral("Número inicial ou final invalido, verifique."), txtInicio);
    const qint64 primeiro = inicio.toLongLong();
    const qint64 ultimo = fim.toLongLong();
    // Equal numbers pass, which is how a single number is voided.
    if (primeiro > ultimo)
        return erro(QStringLiteral("Número inicial maior que número final, verifique."), txtInicio);
    // Counts the text as typed, blanks included: 14 characters are refused and 15 accepted.
    if (txtMotivo->text().size() <= 14)
        return erro(QStringLiteral("Motivo tem menos de 15 caracteres, verifique."), txtMotivo);

    try {
        // Compares the difference and not the count, which is one higher: 1 to 1000 differs by 999
        // but holds 1000 numbers.
        if (ultimo - primeiro <= MaiorDiferencaUmComando) {
            const QString resposta = envia(inicio, fim);
            if (!InutilizacaoHomologada(resposta)) {
                // An empty answer is not shown, as there would be no text to read. In both cases
                // nothing is recorded and the fields keep their values.
                if (!resposta.isEmpty())
                    platform::aviso(this, resposta, Icon::Critical, ATENCAO_INUTILIZACAO);
                return;
            }
            // The record is written before the message, so it does not wait for the operator to
            // close a dialog. The answer is cut to the length kept for it.
            grava(inicio, fim, resposta.left(TamanhoRetorno));
            platform::aviso(this, resposta, Icon::Information, ATENCAO_INUTILIZACAO);
            ListaInutilizacoes();
            LimpaCamposInutilizacao();
            return;
        }
        // Answering no sends nothing and leaves the fields as typed.
        if (!platform::perguntaSimNao(this,
                                      QStringLiteral("Sequencia de mais de 1000 números detectada, deseja que varios "
                                                     "comandos de inutilização sejam executados inutilizando grupos "
                                                     "de 1000 números ?"),
                                      ATENCAO_INUTILIZACAO))
            return;
        // Each group is sent, judged and recorded before the next one goes out, so the groups
        // already done keep their rows when a later one stops the run.
        for (const GrupoInutilizacao& g : GruposInutilizacao(primeiro, ultimo)) {
            const QString de = QString::number(g.inicio);
            const QString ate = QString::number(g.fim);
            const QString resposta = envia(de, ate);
            if (!InutilizacaoHomologada(resposta)) {
                // The fields are left on the group that stopped the run. With 1 to 2500 and the
                // second group refused they show 1001 and 2000: 1-1000 is already recorded and
                // 2001-2500 has not been sent.
                txtInicio->setText(de);
                txtFim->setText(ate);
                if (!resposta.isEmpty())
                    platform::aviso(this, resposta, Icon::Critical, ATENCAO_INUTILIZACAO);
                return;
            }
            grava(de, ate, resposta.left(TamanhoRetornoGrupo));
        }
        ListaInutilizacoes();
        LimpaCamposInutilizacao();
        platform::aviso(this, QStringLiteral("Processo efetuado com sucesso."), Icon::Information, ATENCAO_INUTILIZACAO);
    } catch (const core::ErroConexaoInterrompida&) {
        // A broken connection is passed on to the caller and not reported here as a failed record.
        throw;
    } catch (const core::Erro& e) {
        // The numbers were voided at the authority; only their record failed.
        platform::aviso(this,
                        QObject::tr("A inutilização foi homologada, mas não pôde ser gravada: %1")
                            .arg(core::MensagemParaOperador(e)),
                        Icon::Critical, ATENCAO_INUTILIZACAO);
        // Shows the rows that were written before the failure, such as the earlier groups of a
        // long range. The fields are not cleared.
        ListaInutilizacoes();
    }
}

// Shared by the buttons and the arrow keys. The field decides the cycle: the year runs through 00
// to 99, the series through 000 to 999.
void FrmInutilizacao::passo(QLineEdit* campo, bool avanca)
{
    const int digitos = campo == txtAno ? 2 : 3;
    campo->setText(avanca ? AvancaValorCiclico(campo->text(), digitos) : VoltaValorCiclico(campo->text(), digitos));
}

// Called when the focus leaves the field. Text that is not made of digits is replaced by the
// current year or by series 001, so the steps and the command start from a number.
void FrmInutilizacao::saiuDoPasso(QLineEdit* campo)
{
    if (!core::SoDigitos(campo->text().trimmed()))
        campo->setText(campo == txtAno ? anoDeHoje() : QStringLiteral("001"));
}

// Handles only the year and series fields; events of other objects go straight to the base class.
// Returning true ends an event here, while a break lets it go on to the base filter and then to
// the field.
bool FrmInutilizacao::eventFilter(QObject* objeto, QEvent* evento)
{
    auto* campo = qobject_cast<QLineEdit*>(objeto);
    if (campo != txtAno && campo != txtSerie)
        return shell::FormularioProtegido::eventFilter(objeto, evento);
    switch (evento->type()) {
    case QEvent::FocusIn:
        m_campoSetas = campo;
        break;
    case QEvent::FocusOut:
        // Cleared only while it still points to this field, so a value already set by the other
        // field survives.
        if (m_campoSetas == campo)
            m_campoSetas = nullptr;
        saiuDoPasso(campo);
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (ehEnterInutilizacao(k)) {
            core::FocaProximoCampo(campo);
            return true;
        }
        // Right steps up and Left steps down, but only in the field that holds the focus. The
        // event ends here, so the text cursor does not move as well.
        if ((k->key() == Qt::Key_Right || k->key() == Qt::Key_Left) && m_campoSetas == campo) {
            passo(campo, k->key() == Qt::Key_Right);
            return true;
        }
        // These keys must pass, or the operator could neither leave the field by keyboard nor use
        // Esc.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Escape)
            break;
        return true;   // nothing is typed here
    }
    default:
        break;
    }
    return shell::FormularioProtegido::eventFilter(objeto, evento);
}

void registraFrmInutilizacao()
{
    // The factory only constructs the form, which then shows an empty company list and the
    // constructor's fixed year and series until carrega is called.
    core::registraFormulario(QStringLiteral("frmInutilizacao"),
                             [](QWidget* parent) { return new FrmInutilizacao(parent); });
}

} // namespace nfe::transmission

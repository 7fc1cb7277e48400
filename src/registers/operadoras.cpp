/*
 * Keeps a combo of carriers in step with its table and offers to register a carrier typed by hand.
 * An event filter on the combo starts the check when the focus leaves; the check queries the
 * table, asks, inserts and then refills the list. The text in the edit field is the working value
 * throughout, so each refill has to put it back.
 */
#include "operadoras.h"

#include "core/buscas.h"
#include "widgets/campos.h"
#include "core/codigos.h"
#include "core/conexao.h"
#include "core/gravacao.h"
#include "core/gravavel.h"
#include "core/cp1252.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace registers {
namespace {

core::Conexao& cxOperadoras() { return core::CONEXAO_GERAL(); }

const QString TABELA_OPERADORAS = QStringLiteral("OPERADORA_CELULAR");

} // namespace

ComboOperadora* ComboOperadora::aplica(QComboBox* combo)
{
    return new ComboOperadora(combo);
}

ComboOperadora::ComboOperadora(QComboBox* combo)
    : QObject(combo)
    , m_combo(combo)
{
    m_combo->setEditable(true);
    m_combo->installEventFilter(this);
}

bool ComboOperadora::eventFilter(QObject* objeto, QEvent* evento)
{
    // The event is passed on in either case, so the combo still handles its own loss of focus.
    if (objeto == m_combo && evento->type() == QEvent::FocusOut
        && !core::paraUmaLista(static_cast<QFocusEvent*>(evento)))
        confere();
    return QObject::eventFilter(objeto, evento);
}

void ComboOperadora::preenche()
{
    // Kept first, because clear() also empties the edit field and the first item added becomes the
    // current one.
    const QString texto = m_combo->currentText();
    core::Registros r
        = cxOperadoras().consulta(QStringLiteral("SELECT OPER_DESC FROM OPERADORA_CELULAR WHERE OPER_STATUS = 'A'"));
    m_combo->clear();
    for (; !r.eof(); r.proximo())
        m_combo->addItem(r.texto(0));
    m_combo->setEditText(texto);
}

void ComboOperadora::confere()
{
    const QString texto = m_combo->currentText();
    // An empty combo is a valid answer: no question is asked.
    if (texto.trimmed().isEmpty())
        return;
    // No filter on OPER_STATUS here, so a carrier that preenche() does not list still counts as
    // known.
    if (!cxOperadoras().consulta(QStringLiteral("SELECT OPER_COD FROM OPERADORA_CELULAR WHERE OPER_DESC = ?"), {texto}).eof())
        return;
    const platform::Message pergunta {QStringLiteral("Atenção"),
                                      QStringLiteral("Operadora não localizada, deseja cadastrar ?"),
                                      platform::Icon::Question,
                                      {platform::Button::Yes, platform::Button::No},
                                      platform::Button::No};
    if (platform::interaction().show(m_combo->window(), pergunta) != platform::Button::Yes) {
        m_combo->setEditText(QString());
        return;
    }
    const QString descricao = core::maiusculas(texto);
    const bool gravou = core::ExecutaGravacao(m_combo->window(), [&] {
        core::VerificaValorGravavel(TABELA_OPERADORAS, QStringLiteral("OPER_DESC"), descricao, QStringLiteral("Operadora"));
        // Chosen and inserted under the table's code lock, so two workstations
        // registering carriers at once never take the same code.
        core::GravaComNovoCodigo(
            cxOperadoras(), TABELA_OPERADORAS, QStringLiteral("OPER_COD"),
            [&](const QString& codigo) {
                cxOperadoras().executa(QStringLiteral("INSERT INTO OPERADORA_CELULAR (OPER_COD, OPER_DESC, OPER_STATUS) "
                                            "VALUES (?, ?, 'A')"),
                             {codigo, descricao});
            },
            [](core::Conexao&, bool) { return core::ProximoCodigoLivre(TABELA_OPERADORAS, QStringLiteral("OPER_COD")); });
    });
    // After a failed save the typed text stays in the combo and the list is not reloaded.
    if (!gravou)
        return;
    preenche();
    // The row holds the upper-case text, the combo the typed one: "abc" stays "abc" while "ABC" is
    // stored.
    m_combo->setEditText(texto);
}

} // namespace registers

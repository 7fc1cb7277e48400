/*
 * Decides whether the current operator may open a form and use its controls, from rows in
 * FRM_AUTORIZADOS and IT_AUTORIZADOS. PortaoDeAcesso is the entry point: a FormularioProtegido
 * runs its own check, while for other forms VerificaAcessoModulo leaves its answer in the shared
 * ACESSO_MODULO flag and a refused form is registered as denied. Control rows hang on the form's
 * MOD_ID, so RegistraControlesModulo creates the form row first when it is missing.
 * AplicaPermissaoControle later turns a control's row into its enabled state.
 */
#include "direitos.h"

#include "formularioprotegido.h"

#include "core/codigos.h"
#include "core/conexao.h"
#include "widgets/formularios.h"
#include "core/sessao.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

namespace shell {
namespace {

constexpr int LarguraTexto = 100;   // the varchar(100) columns of the rights tables

core::Conexao& cxDireitos() { return core::CONEXAO_GERAL(); }
QString operador() { return core::sessao().NRO_OPERADOR; }
// Rows are written and looked up under this upper-case objectName, so renaming a form leaves its
// existing rights behind.
QString nomeDoFormulario(const QWidget* form) { return form->objectName().toUpper(); }
QString nomeDoControle(const QObject* controle) { return controle->objectName().toUpper(); }

void erroDireitos(const QString& texto)
{
    platform::interaction().show(nullptr, {QStringLiteral("Atenção"), texto, platform::Icon::Critical});
}

// MOD_ID of the operator's row for the form; Null when there is none.
QVariant idDoFormulario(const QString& modulo)
{
    const core::Registros r = cxDireitos().consulta(
        QStringLiteral("SELECT MOD_ID FROM FRM_AUTORIZADOS WHERE MOD_OPER = ? AND MODULO = ? ORDER BY MOD_ID"),
        {operador(), modulo});
    return r.eof() ? QVariant() : r.campo(0);
}

// The operator's row for the form, denied, with a new MOD_ID; the check is made
// again under the code lock, so two workstations never add the same form twice.
void insereFormulario(const QString& caption, const QString& modulo, const QString& flag)
{
    core::GravaComNovoCodigo(cxDireitos(), QStringLiteral("FRM_AUTORIZADOS"), QStringLiteral("MOD_ID"),
                             [&](const QString& codigo) {
                                 if (!idDoFormulario(modulo).isNull())
                                     return;
                                 cxDireitos().executa(QStringLiteral("INSERT INTO FRM_AUTORIZADOS "
                                                             "(MOD_CAPTION, MOD_OPER, MOD_ID, MODULO, MOD_FLAG) "
                                                             "VALUES (?, ?, ?, ?, ?)"),
                                              {caption.left(LarguraTexto), operador(), codigo.toLongLong(),
                                               modulo.left(LarguraTexto), flag});
                             });
}

QVariant propriedade(const QObject* o, const char* nome) { return o->property(nome); }

} // namespace

// One flag for the whole program, false until a check grants access. Each VerificaAcessoModulo
// overwrites it, so read it before another form is checked.
bool& ACESSO_MODULO()
{
    static bool acesso = false;
    return acesso;
}

// The tooltip is settled first, whatever the class. Combos, text editors and group boxes need
// their own calls because they have no "text" property; other controls use "text" when they have
// it and windowTitle otherwise. "TEXT" and "CAPTION" therefore give the same result.
QString TextoDoControle(const QObject* controle, const QString& prop)
{
    const QString tipo = prop.toUpper();
    if (tipo == QLatin1String("TOOLTIPTEXT"))
        return propriedade(controle, "toolTip").toString();
    if (const auto* combo = qobject_cast<const QComboBox*>(controle))
        return combo->currentText();
    if (const auto* texto = qobject_cast<const QTextEdit*>(controle))
        return texto->toPlainText();
    if (const auto* texto = qobject_cast<const QPlainTextEdit*>(controle))
        return texto->toPlainText();
    if (const auto* grupo = qobject_cast<const QGroupBox*>(controle))
        return grupo->title();
    const QVariant v = propriedade(controle, "text");
    if (v.isValid())
        return v.toString();
    return propriedade(controle, "windowTitle").toString();
}

void DefineTextoDoControle(QObject* controle, const QString& prop, const QString& texto)
{
    const QString tipo = prop.toUpper();
    if (tipo == QLatin1String("TOOLTIPTEXT")) {
        controle->setProperty("toolTip", texto);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(controle)) {
        // A fixed list shows the selected item's text, so that item itself is rewritten.
        if (combo->isEditable())
            combo->setEditText(texto);
        else
            combo->setItemText(combo->currentIndex(), texto);
        return;
    }
    if (auto* t = qobject_cast<QTextEdit*>(controle))
        return t->setPlainText(texto);
    if (auto* t = qobject_cast<QPlainTextEdit*>(controle))
        return t->setPlainText(texto);
    if (auto* grupo = qobject_cast<QGroupBox*>(controle))
        return grupo->setTitle(texto);
    if (propriedade(controle, "text").isValid())
        controle->setProperty("text", texto);
    else
        controle->setProperty("windowTitle", texto);
}

// Starts from denied, and just the first row found counts. A row with another flag and a missing
// row give different messages; silencioso suppresses both but does not change the answer.
void VerificaAcessoModulo(const QWidget* form, bool silencioso)
{
    ACESSO_MODULO() = false;
    const core::Registros r = cxDireitos().consulta(
        QStringLiteral("SELECT MOD_OPER, MOD_ID, MODULO, MOD_FLAG FROM FRM_AUTORIZADOS "
                       "WHERE MOD_OPER = ? AND MODULO = ? ORDER BY MODULO, MOD_ID"),
        {operador(), nomeDoFormulario(form)});
    if (!r.eof()) {
        if (r.texto(QStringLiteral("MOD_FLAG")).toUpper() == QLatin1String("S"))
            ACESSO_MODULO() = true;
        else if (!silencioso)
            erroDireitos(QStringLiteral("Operador não tem autonomia para trabalhar neste módulo"));
        return;
    }
    if (!silencioso)
        erroDireitos(QStringLiteral("Seu nível de operador não da autonomia para trabalhar neste módulo"));
}

// An existing row is left alone, so a right already granted survives.
void RegistraModulo(const QWidget* form)
{
    const QString modulo = nomeDoFormulario(form);
    if (!idDoFormulario(modulo).isNull())
        return;
    insereFormulario(form->windowTitle().toUpper(), modulo, QStringLiteral("N"));
}

void RegistraControlesModulo(QObject* controle, const QWidget* form, const QString& prop)
{
    const QString texto = TextoDoControle(controle, prop);
    const QString modulo = nomeDoFormulario(form);
    QVariant id = idDoFormulario(modulo);
    if (id.isNull()) {
        // The lower-case "n" denies too, since VerificaAcessoModulo compares the flag in upper
        // case. The id is read again afterwards because insereFormulario returns none and may have
        // found a row added by another workstation.
        insereFormulario(form->windowTitle(), modulo, QStringLiteral("n"));
        id = idDoFormulario(modulo);
    }
    const QString autoriza = nomeDoControle(controle);
    const core::Registros r = cxDireitos().consulta(
        QStringLiteral("SELECT AUTORIZA FROM IT_AUTORIZADOS WHERE MOD_OPER = ? AND ID_MOD = ? AND AUTORIZA = ?"),
        {operador(), id, autoriza});
    if (r.eof()) {
        // Another workstation may have added the row in between: then it is the later registration.
        cxDireitos().executa(QStringLiteral("INSERT INTO IT_AUTORIZADOS (MOD_OPER, ID_MOD, AUTORIZA, MOD_FLAG, CAPTION, TIPO_PROP) "
                                    "VALUES (?, ?, ?, ?, ?, ?) ON DUPLICATE KEY UPDATE TIPO_PROP = ?"),
                     {operador(), id, autoriza.left(LarguraTexto), QStringLiteral("N"), texto.left(LarguraTexto),
                      prop.toUpper().left(LarguraTexto), prop.left(LarguraTexto)});
        return;
    }
    // Only TIPO_PROP is refreshed; MOD_FLAG and CAPTION keep their values, so registering again
    // does not undo a granted right. The case may differ from the inserted form, which
    // AplicaPermissaoControle evens out.
    cxDireitos().executa(QStringLiteral("UPDATE IT_AUTORIZADOS SET TIPO_PROP = ? WHERE MOD_OPER = ? AND ID_MOD = ? AND AUTORIZA = ?"),
                 {prop.left(LarguraTexto), operador(), id, autoriza});
}

void AplicaPermissaoControle(QObject* controle, const QWidget* form)
{
    const QString autoriza = nomeDoControle(controle);
    const core::Registros r = cxDireitos().consulta(
        QStringLiteral("SELECT I.AUTORIZA, I.MOD_FLAG, I.TIPO_PROP FROM IT_AUTORIZADOS I "
                       "JOIN FRM_AUTORIZADOS F ON I.ID_MOD = F.MOD_ID "
                       "WHERE F.MODULO = ? AND I.AUTORIZA = ? AND I.MOD_OPER = ?"),
        {nomeDoFormulario(form), autoriza, operador()});
    for (const QVector<QVariant>& linha : r.linhas()) {
        // Depending on its collation the database may match names more loosely, so the name is
        // compared exactly here.
        if (linha[0].toString() != autoriza)
            continue;
        const QString flag = linha[1].toString().toUpper();
        if (flag == QLatin1String("S")) {
            controle->setProperty("enabled", true);
            return;
        }
        if (flag == QLatin1String("N")) {
            controle->setProperty("enabled", false);
            const QString tipo = linha[2].toString().toUpper();
            // A denied "Salvar" becomes "#Salvar#"; with any other TIPO_PROP the control is just
            // disabled. Each call wraps the current text again, so apply this once per control
            // created.
            if (tipo == QLatin1String("TEXT") || tipo == QLatin1String("CAPTION"))
                DefineTextoDoControle(controle, tipo,
                                      QLatin1Char('#') + TextoDoControle(controle, tipo) + QLatin1Char('#'));
            return;
        }
    }
}

bool PortaoDeAcesso(QWidget* form, bool silencioso)
{
    if (auto* protegido = qobject_cast<FormularioProtegido*>(form))
        return protegido->abrePeloPortao(silencioso);
    VerificaAcessoModulo(form, silencioso);
    // Registration follows the check: done earlier, the new denied row would change which refusal
    // message a first opening shows. RegistraModulo does not touch ACESSO_MODULO, so the value
    // returned is still the check's answer.
    if (!ACESSO_MODULO())
        RegistraModulo(form);
    return ACESSO_MODULO();
}

// The lambda captures nothing, so it can stay installed for as long as the program runs.
void instalaPortaoDeAcesso()
{
    core::instalaPortao([](QDialog* form, bool silencioso) { return PortaoDeAcesso(form, silencioso); });
}

} // namespace shell

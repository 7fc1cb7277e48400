/*
 * Runs a protected form's opening sequence. Both ways in register the declared controls, apply the
 * control rights, set m_carregado, call carrega() and then run the queued actions; the gated one
 * checks access after the registration and stops there when it is refused. showEvent falls back to
 * the ungated way, so a form is loaded before it first appears.
 */
#include "formularioprotegido.h"

#include "direitos.h"

#include <utility>

namespace shell {

FormularioProtegido::FormularioProtegido(QWidget* parent)
    : QDialog(parent)
{
}

void FormularioProtegido::protege(QObject* controle, const QString& propriedade)
{
    m_protegidos.append({controle, propriedade});
}

void FormularioProtegido::registraControles()
{
    for (const Protegido& p : std::as_const(m_protegidos))
        if (p.controle)
            RegistraControlesModulo(p.controle, this, p.propriedade);
}

void FormularioProtegido::aplicaPermissoes()
{
    for (const Protegido& p : std::as_const(m_protegidos))
        if (p.controle)
            AplicaPermissaoControle(p.controle, this);
}

bool FormularioProtegido::abrePeloPortao(bool silencioso)
{
    if (m_carregado)
        return true;
    registraControles();
    VerificaAcessoModulo(this, silencioso);
    if (!ACESSO_MODULO()) {
        RegistraModulo(this);
        return false;
    }
    aplicaPermissoes();
    // Set before carrega(), so a show or second opening started from inside the load returns early
    // instead of loading twice.
    m_carregado = true;
    carrega();
    terminaCarga();
    return true;
}

void FormularioProtegido::abreSemPortao()
{
    if (m_carregado)
        return;
    registraControles();
    aplicaPermissoes();
    m_carregado = true;
    carrega();
    terminaCarga();
}

void FormularioProtegido::depoisDeCarregar(std::function<void()> acao)
{
    if (m_carregado) {
        acao();
        return;
    }
    m_depoisDeCarregar.append(std::move(acao));
}

void FormularioProtegido::terminaCarga()
{
    // The queue is emptied before its actions run, so an action that calls depoisDeCarregar cannot
    // change the list being walked.
    const QList<std::function<void()>> acoes = std::exchange(m_depoisDeCarregar, {});
    for (const std::function<void()>& acao : acoes)
        acao();
}

void FormularioProtegido::showEvent(QShowEvent* ev)
{
    // Shown without passing the gate (opened from another form): load now.
    if (!m_carregado)
        abreSemPortao();
    QDialog::showEvent(ev);
}

} // namespace shell

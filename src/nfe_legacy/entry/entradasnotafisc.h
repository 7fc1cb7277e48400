#pragma once

#include <QString>

class QWidget;

// The ways other forms bring a note into the older NF-e window: a concluded
// quote and a closed service call.
namespace nfe_legacy::entry {

// The installation setting naming the firm (EMP_COD) that issues the notes of
// concluded quotes; "2" when never set.
inline constexpr const char* CHAVE_EMPRESA_ORCAMENTO_NOTAFISC = "EMPRESA_NOTA_ORCAMENTO";
inline constexpr const char* EMPRESA_ORCAMENTO_NOTAFISC_PADRAO = "2";
QString EmpresaDoOrcamentoNotaFisc();

// The window opened modally on a new note of the quote's firm filled from the
// stored quote, its number after the additional text; false when the window
// could not be made.
bool AbreNotaDoOrcamento(QWidget* parent, const QString& codigo);
// The same from the firm's call (its firm code is the issuer).
bool AbreNotaDoChamado(QWidget* parent, const QString& empresa, const QString& codigo);

// The offer after a call is closed: when its products total is above zero and
// it has products for an invoice, "Deseja gerar uma NFE agora ?"; Yes opens
// the window on the call.
void OfereceNotaDoChamadoFechado(QWidget* janela, const QString& empresa, const QString& codigo);

// The quote form's "Concluir" and the helpdesk's offer lead here.
void instalaEntradasNotaFisc();

} // namespace nfe_legacy::entry

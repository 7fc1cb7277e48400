#pragma once

#include "tributacao.h"

#include <QList>
#include <QString>
#include <QStringList>

// The lists of the tax category register and of the SAT taxation register, and
// the refresh of the category register's rule boxes (also used by the product
// form for its own boxes).
namespace taxation {

// Kinds of a category's rule list: "", then "ICMS SAIDA", "PIS SAIDA", "PIS ENTRADA",
// "COFINS SAIDA", "COFINS ENTRADA".
const QStringList& ListaTiposRegraCategoria();
// ICMS CST and CSOSN list of the category register: 23 entries with two empty ones.
const QStringList& ListaCstIcmsCategoria();
// PIS and COFINS output list: 10 entries; the product form adds "99 - Outras Operações".
QStringList ListaCstPisCofinsSaidaCategoria(bool comOutrasOperacoes = false);
// PIS and COFINS input list: 23 entries.
const QStringList& ListaCstPisCofinsEntradaCategoria();
// Origin of the goods: the category register's nine entries (ending with ";"),
// and the SAT register's nine (the last with an en dash after the 8).
const QStringList& ListaOrigemCategoria();
const QStringList& ListaOrigemSat();

// Whether a PIS or COFINS CST text fits a rule whose rate kind (its TRIB_CST) is
// tipoAliquota; the code is the text before the first " - ".
bool CstCompativelTributacao(const QString& tipoAliquota, const QString& cst);
// "PIS '01' não compativel com a tributação 'NOME', verifique." (imposto "PIS" or "COFINS").
QString MensagemCstIncompativel(const QString& imposto, const QString& cst, const QString& regra);

// The six boxes of the refresh, as texts shown.
struct TextosListasCategoria {
    QString cstAdd;     // cmbcstadd
    QString tribAdd;    // cmdtribadd
    QString ipi;        // cmbIPI
    QString issqn;      // cmbISSQN
    QString cst;        // cmbcst
    QString tribIcms;   // CMBTRIBICMS
};

struct ListasCategoria {
    QStringList cstAdd, tribAdd, ipi, issqn, cst, tribIcms;
    TextosListasCategoria textos;   // the texts the boxes show afterwards
    QString tipoLembrado;           // the kind remembered for the next refresh
};

// The refresh of the lists from the rows of TRIBUTACAO (in the order read), the
// kind shown in the kind box, the kind remembered at the last refresh and the
// texts the boxes show. The add boxes keep their texts only when the kind shown
// is the one remembered. comOutrasOperacoes: the product form's output list.
ListasCategoria AtualizaListasCategoria(const QList<Tributacao>& regras, const QString& tipoMostrado,
                                        const QString& tipoLembrado, const TextosListasCategoria& mostrados,
                                        bool comOutrasOperacoes = false);

} // namespace taxation

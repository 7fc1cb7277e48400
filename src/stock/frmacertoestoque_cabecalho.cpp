// The note header against the lines: leaving the supplier, the note number or
// the issue date compares them with the lines' cells and asks whether the
// lines follow or the header goes back; the older payables follow the answer;
// the supplier's and the note number's own checks.
#include "frmacertoestoque.h"

#include "core/conexao.h"
#include "core/conversoes.h"
#include "core/datas.h"
#include "core/filtros.h"
#include "core/registros.h"
#include "platform/interaction.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"

#include <QLabel>
#include <QLineEdit>

namespace stock {
namespace {

using platform::Button;
using platform::Icon;

// The last field is Button::Yes here, while the questions for alteration and line editing pass
// Button::No. Only a returned Yes is consent.
bool perguntaCabecalho(QWidget* pai, const QString& titulo, const QString& texto)
{
    return platform::interaction().show(pai, {titulo, texto, Icon::Question, {Button::Yes, Button::No}, Button::Yes})
        == Button::Yes;
}

void avisoCabecalho(QWidget* pai, const QString& texto, Icon icone = Icon::Critical)
{
    platform::interaction().show(pai, {QStringLiteral("Atenção"), texto, icone});
}

// One payables update with its bound values, in the order of the question marks in sql. It is held
// in a list so that no transaction stays open while a question waits for the operator.
struct AtualizacaoApagar {
    QString sql;
    QVariantList valores;
};

} // namespace

// Runs the leave handler of one of the three header fields. False means the field is not one of
// them and nothing was run.
bool FrmAcertoEstoque::saiuDoCabecalho(QWidget* campo)
{
    if (campo == txtForn)
        txtForn_LostFocus();
    else if (campo == txtNota)
        txtNota_LostFocus();
    else if (campo == mskdtemiss)
        mskdtemiss_LostFocus();
    else
        return false;
    return true;
}

// Checks note number, issue date and supplier in that order, whichever field was left. A Yes
// copies the header value into all lines and into its remembered value; a No puts the remembered
// value back in the header. The parameter decides only how far the payables and the supplier
// checks go: leaving the issue date never touches the payables.
void FrmAcertoEstoque::ConsistenciaCabecalho(CampoCabecalho campo)
{
    // With no lines there is nothing to compare, and with an empty note number none of the three
    // comparisons is made.
    if (grid->Rows() <= 2 || txtNota->text().isEmpty())
        return;
    core::Conexao& cx = core::CONEXAO_GERAL();
    // The heading row and the empty last row are not lines: a grid of 5 rows has 3 lines, in rows
    // 1 to 3.
    const int itens = grid->Rows() - 2;
    // One differing line is enough, so lines that disagree among themselves also raise the
    // question. The comparison is on exact text: "0125" and "125" differ.
    const auto difere = [&](const QString& titulo, const QString& valor) {
        for (int r = 1; r <= itens; ++r)
            if (Celula(r, titulo) != valor)
                return true;
        return false;
    };
    const auto todos = [&](const QString& titulo, const QString& valor) {
        for (int r = 1; r <= itens; ++r)
            PoeCelula(r, titulo, valor);
    };
    // The older payables' updates of this leave, written together at the end.
    QList<AtualizacaoApagar> atualizacoes;

    // 1. Note number.
    if (difere(QStringLiteral("N° Nota"), txtNota->text())) {
        if (perguntaCabecalho(this, QStringLiteral("Número da nota"),
                              QStringLiteral("Número da nota é diferente do número digitado anteriormente !\r\n"
                                             "Deseja alterar o número dessa nota ?"))) {
            todos(QStringLiteral("N° Nota"), txtNota->text());
            // The old number in NotaDigitada selects the payables, so the update must be queued
            // before that value is overwritten below. With supplier 7 and a change from 120 to
            // 125, the rows of note 120 and supplier 7 get number 125 and the description "Entrada
            // de Nota - 125".
            if (campo != CampoCabecalho::Emissao)
                atualizacoes.append({QStringLiteral("UPDATE CONTAS_APAGAR SET CPAG_NOTA = ?, CPAG_DESC = ? WHERE "
                                                    "CPAG_NOTA = ? AND CPAG_IDFORN = ?"),
                                     {txtNota->text(), QStringLiteral("Entrada de Nota - ") + txtNota->text(),
                                      NotaDigitada, txtForn->text()}});
            NotaDigitada = txtNota->text();
        } else {
            txtNota->setText(NotaDigitada);
        }
    }
    // 2. Issue date.
    const QString emissao = mskdtemiss->text();
    // A date that LeData cannot read is compared as empty, so lines without a date raise no
    // question while the header date is blank or incomplete.
    if (difere(QStringLiteral("Dt Emissão"), core::LeData(emissao) ? emissao : QString())) {
        if (perguntaCabecalho(this, QStringLiteral("Data de emissão da nota"),
                              QStringLiteral("Data de emissão da nota é diferente da data digitada anteriormente !\r\n"
                                             "Deseja alterar a data de emissão dessa nota ?"))) {
            todos(QStringLiteral("Dt Emissão"), emissao);
            EmissaoDigitada = emissao;
        } else {
            mskdtemiss->setText(EmissaoDigitada);
        }
    }
    // 3. Supplier.
    if (difere(QStringLiteral("Forn."), txtForn->text())) {
        // A refusal restores the code and then its name through NomeFornecedor. On acceptance
        // there are four cases: leaving the date field changes only the lines; an existing
        // supplier takes the payables along; an empty or unknown one is refused if the old
        // supplier has payables for this note; without such payables it is accepted in the lines.
        if (!perguntaCabecalho(this, QStringLiteral("Fornecedor da nota"),
                               QStringLiteral("Fornecedor da nota é diferente do fornecedor digitado anteriormente !\r\n"
                                              "Deseja alterar o fornecedor dessa nota ?"))) {
            txtForn->setText(FornecedorDigitado);
            NomeFornecedor();
        } else if (campo == CampoCabecalho::Emissao) {
            todos(QStringLiteral("Forn."), txtForn->text());
            FornecedorDigitado = txtForn->text();
        } else if (!txtForn->text().isEmpty() && FornecedorExiste(txtForn->text())) {
            todos(QStringLiteral("Forn."), txtForn->text());
            // The number comes from txtNota, already settled by the first step, and the old
            // supplier from FornecedorDigitado. With note 125 and a change from 7 to 9, the
            // payables of 125 and 7 move to 9.
            atualizacoes.append({QStringLiteral("UPDATE CONTAS_APAGAR SET CPAG_IDFORN = ? WHERE CPAG_NOTA = ? AND "
                                                "CPAG_IDFORN = ?"),
                                 {txtForn->text(), txtNota->text(), FornecedorDigitado}});
            FornecedorDigitado = txtForn->text();
        } else if (!cx.consulta(QStringLiteral("SELECT 1 FROM CONTAS_APAGAR WHERE CPAG_NOTA = ? AND CPAG_IDFORN = ? "
                                               "LIMIT 1"),
                                {txtNota->text(), FornecedorDigitado})
                        .eof()) {
            avisoCabecalho(this, QStringLiteral("Impossivel remover o fornecedor ou selecionar um invalido."),
                           Icon::Information);
            txtForn->setText(FornecedorDigitado);
        } else {
            todos(QStringLiteral("Forn."), txtForn->text());
            FornecedorDigitado = txtForn->text();
        }
    }
    // Most leaves change no payables, and those open no transaction.
    if (atualizacoes.isEmpty())
        return;
    core::Transacao t(cx);
    for (const AtualizacaoApagar& a : atualizacoes)
        cx.executa(a.sql, a.valores);
    // Reached only when every queued update has run, so a number change and a supplier change from
    // the same leave are committed together.
    t.commit();
}

// Only warns: the number stays in the field and nothing is blocked. Callers run it only when the
// number differs from NotaDigitada, so a loaded note is not reported as a repeat of itself.
void FrmAcertoEstoque::verificaNotaUsada()
{
    if (NotaJaUsada(txtForn->text(), txtNota->text()))
        avisoCabecalho(this, QStringLiteral("Esse número de nota já foi usado, verifique"));
}

// The consistency check goes first because it may put the former supplier back; the checks after
// it then judge the code that really stays in the field.
void FrmAcertoEstoque::txtForn_LostFocus()
{
    // 2.
    ConsistenciaCabecalho(CampoCabecalho::Fornecedor);
    // 3.
    if (txtForn->text().isEmpty())
        return;
    // 4.
    if (!FornecedorExiste(txtForn->text())) {
        avisoCabecalho(this, QStringLiteral("Fornecedor selecionado não encontrado, verifique"));
        return;
    }
    // 5.
    if (!txtNota->text().isEmpty() && txtNota->text() != NotaDigitada)
        verificaNotaUsada();
}

// The number is filtered before the comparison, since the filtered text is what gets compared with
// the cells and copied into them. The reuse check comes last, on the number that survived the
// question.
void FrmAcertoEstoque::txtNota_LostFocus()
{
    // 1.
    txtNota->setText(core::FiltraCaracteres(QStringLiteral("1234567890"), txtNota->text(), false));
    // 2.
    ConsistenciaCabecalho(CampoCabecalho::Nota);
    // 3.
    if (txtNota->text().isEmpty())
        return;
    if (!core::Decimal::ehNumero(txtNota->text())) {
        avisoCabecalho(this, QStringLiteral("Valor inválido para o número de nota !"));
        txtNota->clear();
        return;
    }
    // 4.
    if (txtNota->text() != NotaDigitada)
        verificaNotaUsada();
}

// The mask is cleaned first so that the comparison sees the cleaned date. The final check judges
// the date left after the question, and only if there is a note number; it warns without changing
// the field.
void FrmAcertoEstoque::mskdtemiss_LostFocus()
{
    // 1.
    const QString limpa = core::LimpaMascaraData(mskdtemiss->text());
    if (limpa != mskdtemiss->text())
        mskdtemiss->setText(limpa);
    // 2.
    ConsistenciaCabecalho(CampoCabecalho::Emissao);
    // 3.
    if (!txtNota->text().isEmpty() && !core::LeData(mskdtemiss->text()))
        avisoCabecalho(this, QStringLiteral("Data digitada invalida, verifique"));
}

} // namespace stock

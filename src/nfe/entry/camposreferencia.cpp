/*
 * Gives the side dialogs their shared input rules and moves rows between a grid and a MatrizTexto.
 * Row 0 is left out in both directions, so the entries of the array begin at row 1. The functions
 * keep no state of their own; each works on the widget, event or array it is given.
 */
#include "camposreferencia.h"

#include "estadonfe.h"

#include "widgets/campos.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "widgets/grade.h"
#include "widgets/mascara.h"
#include "widgets/modgrade.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace nfe::entry {

void AvisoDialogoNFe(QWidget* pai, const QString& texto)
{
    platform::interaction().show(pai, {QStringLiteral("Atenção"), texto, platform::Icon::Critical,
                                       {platform::Button::Ok}, platform::Button::Ok});
}

QString CompletaComZeros(const QString& texto, int largura)
{
    // Nothing is cut: "1234" at width 3 stays "1234".
    return core::SoDigitos(texto) ? texto.rightJustified(largura, QLatin1Char('0')) : QString();
}

bool TeclaAceita(const QKeyEvent* tecla, const QString& extras)
{
    const int codigo = core::codigoDaTecla(tecla);
    if (codigo == 0 || codigo == 8 || codigo == 13 || codigo == 27)
        return true;
    const QChar c(codigo);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || extras.contains(c);
}

bool DeixaOCampo(const QFocusEvent* saida)
{
    return saida->reason() != Qt::ActiveWindowFocusReason && !core::paraUmaLista(saida);
}

void PoeNaMascara(core::MascaraEdit* caixa, const QString& texto)
{
    try {
        caixa->setText(texto);
    } catch (const core::Erro&) {
        caixa->setText(QString());
    }
}

void PreencheGradeDoVetor(core::Grade* grade, const MatrizTexto& vetor)
{
    for (int linha = 1; linha < vetor.linhas(); ++linha) {
        if (vetor.celula(0, linha).isEmpty())
            break;
        for (int c = 0; c < vetor.colunas(); ++c)
            core::AdicionaCelulaGrid(vetor.celula(c, linha));
        core::AdicionaLinhaGrid(grade, grade->Rows() - 1);
    }
}

void GuardaGradeNoVetor(const core::Grade* grade, MatrizTexto& vetor, int colunas)
{
    // Emptied first so that rows deleted in the grid do not linger; with Rows() at 4, rows 1 and 2
    // are stored.
    vetor.esvazia();
    for (int i = 1; i < grade->Rows() - 1; ++i)
        for (int c = 0; c < colunas; ++c)
            vetor.setCelula(c, i, grade->TextMatrix(i, c));
}

void SoALista(QComboBox* combo, int largura)
{
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null on a combo that is not editable, so the combo must be made editable
    // before this call.
    combo->lineEdit()->setMaxLength(largura);
}

} // namespace nfe::entry

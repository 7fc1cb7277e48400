/*
 * Recognises a charge column by its caption in row 0, asks for the new amount and writes it into
 * the cell, leaving the recalculation to the caller through the returned value.
 */
#include "cargaitemnfe.h"

#include "core/decimal.h"
#include "platform/interaction.h"
#include "widgets/grade.h"

#include <optional>

namespace nfe::entry {

EdicaoCargaItem EditaCargaItem(QWidget* pai, core::Grade& itens, int linha, int coluna)
{
    static const struct {
        const char* titulo;
        const char* pergunta;
        const char* caixa;
    } cargas[] = {{"SEGURO", "Novo seguro:", "Seguro"},
                  {"FRETE", "Novo frete:", "Frete"},
                  {"DESCONTO", "Novo desconto:", "Desconto"},
                  {"OUTRAS DESPESAS", "Nova despesa:", "Despesas"}};
    const QString titulo = itens.TextMatrix(0, coluna);
    for (const auto& c : cargas) {
        if (titulo.compare(QLatin1String(c.titulo), Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<QString> valor = platform::interaction().input(
            pai, {QString::fromUtf8(c.caixa), QString::fromUtf8(c.pergunta), itens.TextMatrix(linha, coluna)});
        // Cancelling gives no value and clearing the box gives an empty one; both end here, so a
        // charge is brought to zero by typing 0, not by emptying the box.
        if (!valor || valor->isEmpty())
            return EdicaoCargaItem::Nada;
        if (const auto n = core::Decimal::le(*valor))
            itens.setTextMatrix(linha, coluna, n->formata(2));
        return EdicaoCargaItem::Recalcula;
    }
    return EdicaoCargaItem::NaoECarga;
}

} // namespace nfe::entry

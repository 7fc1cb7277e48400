#include "camposreferencia.h"

#include "core/campos.h"
#include "core/erros.h"
#include "core/filtros.h"
#include "core/mascara.h"
#include "platform/interaction.h"

#include <QComboBox>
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

void PoeNaMascara(core::MascaraEdit* caixa, const QString& texto)
{
    try {
        caixa->setText(texto);
    } catch (const core::Erro&) {
        caixa->setText(QString());
    }
}

void SoALista(QComboBox* combo, int largura)
{
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->lineEdit()->setMaxLength(largura);
}

} // namespace nfe::entry

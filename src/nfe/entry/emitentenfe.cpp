/*
 * Tests an issuing firm's row column by column and returns the message for the first gap, or an
 * empty optional when there is none. The order of the tests decides which message appears when
 * several columns are empty, so a firm without name and CNPJ hears only of the name.
 */
#include "emitentenfe.h"

#include "core/registros.h"

namespace nfe::entry {

std::optional<platform::Message> RecusaDoEmitente(const core::Registros& empresa)
{
    const auto recusa = [](const QString& titulo, const QString& texto) {
        return platform::Message {titulo, texto, platform::Icon::Critical};
    };
    const QString obrigatorio = QStringLiteral("CAMPO OBRIGATÓRIO");
    if (empresa.texto(QStringLiteral("EMP_NOM")).isEmpty())
        return recusa(obrigatorio, QStringLiteral("A EMPRESA SELECIONADA NÃO TEM RAZÃO SOCIAL CADASTRADA, VERIFIQUE"));
    if (empresa.texto(QStringLiteral("EMP_CNPJ")).isEmpty())
        return recusa(obrigatorio, QStringLiteral("A EMPRESA SELECIONADA NÃO TEM CNPJ CADASTRADA, VERIFIQUE"));
    if (empresa.texto(QStringLiteral("EMP_IE")).isEmpty())
        return recusa(obrigatorio,
                      QStringLiteral("A EMPRESA SELECIONADA NÃO TEM INSCRIÇÃO ESTADUAL CADASTRADA, VERIFIQUE"));
    // The four columns share one message, which does not say which of them is empty. They are
    // trimmed, so a text of blanks counts as missing.
    for (const char* coluna : {"EMP_END", "EMP_BAI", "EMP_UF", "EMP_CID"})
        if (empresa.texto(QString::fromLatin1(coluna)).trimmed().isEmpty())
            return recusa(QStringLiteral("CAMPOS OBRIGATÓRIO"),
                          QStringLiteral("A EMPRESA SELECIONADA NÃO TEM TODOS OS DADOS PRINCIPAIS CADASTRADOS, VERIFIQUE"));
    return std::nullopt;
}

} // namespace nfe::entry

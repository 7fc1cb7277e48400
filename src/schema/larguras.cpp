#include "larguras.h"

#include "declaracoes.h"

#include "core/gravavel.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>

namespace schema {
namespace {

int larguraDoTipo(const QString& tipo)
{
    static const QRegularExpression comTamanho(QStringLiteral("^\\s*(?:var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto m = comTamanho.match(tipo);
    if (m.hasMatch())
        return m.captured(1).toInt();
    const QString t = tipo.trimmed().toLower();
    if (t == QLatin1String("tinytext"))
        return 255;
    if (t == QLatin1String("text"))
        return 65535;
    if (t == QLatin1String("mediumtext"))
        return 16777215;
    return 0;
}

const QHash<QString, int>& larguras()
{
    static const QHash<QString, int> mapa = [] {
        QHash<QString, int> m;
        for (const Tabela& t : tabelasDeclaradas())
            for (const Coluna& c : t.colunas)
                if (const int n = larguraDoTipo(c.tipo); n > 0)
                    m.insert(t.nome.toUpper() + QLatin1Char('.') + c.nome.toUpper(), n);
        return m;
    }();
    return mapa;
}

} // namespace

int LarguraDeclarada(const QString& tabela, const QString& coluna)
{
    return larguras().value(tabela.toUpper() + QLatin1Char('.') + coluna.toUpper(), 0);
}

void LimitaLargura(QLineEdit* caixa, const QString& tabela, const QString& coluna)
{
    if (const int n = LarguraDeclarada(tabela, coluna); n > 0 && caixa)
        caixa->setMaxLength(n);
}

void LimitaLargura(QComboBox* caixa, const QString& tabela, const QString& coluna)
{
    if (caixa && caixa->lineEdit())
        LimitaLargura(caixa->lineEdit(), tabela, coluna);
}

void instalaLarguras() { core::defineConsultaLargura(&LarguraDeclarada); }

} // namespace schema

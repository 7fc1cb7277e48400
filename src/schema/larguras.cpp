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

// The widths by table and then by column, both by upper-case names: built
// once, never changed, so every thread reads them as they are.
using LargurasDaTabela = QHash<QString, int>;
const QHash<QString, LargurasDaTabela>& larguras()
{
    static const QHash<QString, LargurasDaTabela> mapa = [] {
        QHash<QString, LargurasDaTabela> m;
        for (const Tabela& t : tabelasDeclaradas())
            for (const Coluna& c : t.colunas)
                if (const int n = larguraDoTipo(c.tipo); n > 0)
                    m[t.nome.toUpper()].insert(c.nome.toUpper(), n);
        return m;
    }();
    return mapa;
}

// Whether a name is already as the maps keep it, ASCII without lower-case
// letters (as the program spells its tables and columns): then it is looked
// up itself, and no text is built.
bool emMaiusculas(const QString& nome)
{
    for (const QChar c : nome)
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return false;
    return true;
}

template <class Mapa>
auto procura(const Mapa& mapa, const QString& nome)
{
    return emMaiusculas(nome) ? mapa.constFind(nome) : mapa.constFind(nome.toUpper());
}

} // namespace

int LarguraDeclarada(const QString& tabela, const QString& coluna)
{
    const auto& m = larguras();
    const auto t = procura(m, tabela);
    if (t == m.constEnd())
        return 0;
    const auto c = procura(*t, coluna);
    return c == t->constEnd() ? 0 : *c;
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

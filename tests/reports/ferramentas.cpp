/*
 * Helpers that let the report tests check a finished PDF from outside: they run command-line tools
 * on it and turn the output into lists and counts. The tools must be installed where rodaPrograma
 * can start them.
 */
#include "ferramentas.h"

#include <QDir>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

QByteArray roda(const QString& programa, const QStringList& argumentos, bool aceitaFalha = false)
{
    return rodaPrograma(programa, argumentos, aceitaFalha);
}

} // namespace

QString amostra(const QString& arquivo)
{
    return QStringLiteral(KORVANTO_AMOSTRAS) + u'/' + arquivo;
}

QString pastaPaginas()
{
    const QString pasta = QStringLiteral(KORVANTO_PAGINAS);
    QDir().mkpath(pasta);
    return pasta;
}

QStringList pngsDoPdf(const QString& pdf, const QString& nome, int dpi)
{
    const QDir pasta(pastaPaginas());
    // Pictures left by an earlier run with more pages would otherwise be listed below as pages of
    // this PDF.
    for (const QString& velho : pasta.entryList({nome + QStringLiteral("-*.png")}))
        QFile::remove(pasta.filePath(velho));
    roda(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf,
                                      pasta.filePath(nome)});
    QStringList arquivos;
    for (const QString& f : pasta.entryList({nome + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
        arquivos << pasta.filePath(f);
    return arquivos;
}

QStringList codigosLidos(const QString& png)
{
    // zbarimg exits with an error when it finds no symbol, so failure is accepted here and gives
    // an empty list.
    return QString::fromUtf8(roda(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), png}, true))
        .split(u'\n', Qt::SkipEmptyParts);
}

int imagensDoPdf(const QString& pdf)
{
    const QStringList linhas = QString::fromUtf8(roda(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}))
                                   .split(u'\n', Qt::SkipEmptyParts);
    // Seven lines mean five pictures; empty output gives 0, not -2.
    return std::max(0, int(linhas.size()) - 2);   // two heading lines
}

core::Registros registros(const QStringList& colunas, const QVector<QVector<QVariant>>& linhas)
{
    return core::Registros(colunas, linhas);
}

} // namespace testsupport

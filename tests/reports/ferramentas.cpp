#include "ferramentas.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

QByteArray roda(const QString& programa, const QStringList& argumentos, bool aceitaFalha = false)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << programa.toStdString() << " did not finish";
        return {};
    }
    if (!aceitaFalha && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
        ADD_FAILURE() << programa.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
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

QStringList paginasPdf(const QString& pdf)
{
    QStringList paginas = QString::fromUtf8(roda(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf,
                                                                               QStringLiteral("-")}))
                              .split(u'\f');
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

QStringList pngsDoPdf(const QString& pdf, const QString& nome, int dpi)
{
    const QDir pasta(pastaPaginas());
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
    return QString::fromUtf8(roda(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), png}, true))
        .split(u'\n', Qt::SkipEmptyParts);
}

int imagensDoPdf(const QString& pdf)
{
    const QStringList linhas = QString::fromUtf8(roda(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}))
                                   .split(u'\n', Qt::SkipEmptyParts);
    return std::max(0, int(linhas.size()) - 2);   // two heading lines
}

QString parteDoXlsx(const QString& xlsx, const QString& parte)
{
    const QString leitor = QStringLiteral("import sys, zipfile; "
                                          "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))");
    return QString::fromUtf8(roda(QStringLiteral("python3"), {QStringLiteral("-c"), leitor, xlsx, parte}));
}

core::Registros registros(const QStringList& colunas, const QVector<QVector<QVariant>>& linhas)
{
    return core::Registros(colunas, linhas);
}

} // namespace testsupport

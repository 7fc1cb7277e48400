/*
 * Reads generated documents back as text, so that tests can compare what they contain. The readers
 * go through rodaPrograma(), which runs pdftotext or python3 and turns a failed run into a test
 * failure. A print preview takes one step more: it is printed to a PDF first and then read like
 * any other.
 */
#include "documentosgerados.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport {

QByteArray rodaPrograma(const QString& programa, const QStringList& argumentos, bool aceitaFalha)
{
    QProcess p;
    p.start(programa, argumentos);
    // False after 120 seconds, and also when the program could not be started.
    if (!p.waitForFinished(120000)) {
        ADD_FAILURE() << programa.toStdString() << " did not finish";
        return {};
    }
    if (!aceitaFalha && (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0))
        ADD_FAILURE() << programa.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

QStringList paginasPdf(const QString& pdf)
{
    QStringList paginas = QString::fromUtf8(rodaPrograma(QStringLiteral("pdftotext"),
                                                         {QStringLiteral("-layout"), pdf, QStringLiteral("-")}))
                              .split(u'\f');
    // pdftotext ends each page with a form feed, so two pages "A\fB\f" split into three parts and
    // the empty last one is dropped.
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

QString textoDaPrevia(QDialog* janela, const QString& arquivo)
{
    auto* previa = qobject_cast<QPrintPreviewDialog*>(janela);
    EXPECT_NE(previa, nullptr);
    // EXPECT_NE records the failure but doesn't leave the function.
    if (!previa)
        return {};
    previa->printer()->setOutputFormat(QPrinter::PdfFormat);
    previa->printer()->setOutputFileName(arquivo);
    previa->findChild<QPrintPreviewWidget*>()->print();
    return paginasPdf(arquivo).join(u'\n');
}

QString parteDoXlsx(const QString& xlsx, const QString& parte)
{
    const QString leitor = QStringLiteral("import sys, zipfile; "
                                          "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))");
    return QString::fromUtf8(rodaPrograma(QStringLiteral("python3"), {QStringLiteral("-c"), leitor, xlsx, parte}));
}

} // namespace testsupport

#pragma once

#include "core/registros.h"
#include "support/documentosgerados.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// Where the sample layouts of the report tests live.
QString amostra(const QString& arquivo);
// The build-tree folder where the tests leave PNG pictures of the pages they
// rendered, for a person to look at.
QString pastaPaginas();

// Renders every page of a PDF to <pastaPaginas()>/<nome>-<n>.png; the files, in page order.
QStringList pngsDoPdf(const QString& pdf, const QString& nome, int dpi = 100);
// What zbarimg reads in a picture, one "SYMBOLOGY:data" per line.
QStringList codigosLidos(const QString& png);
// Number of pictures pdfimages lists in a PDF.
int imagensDoPdf(const QString& pdf);

core::Registros registros(const QStringList& colunas, const QVector<QVector<QVariant>>& linhas);

} // namespace testsupport

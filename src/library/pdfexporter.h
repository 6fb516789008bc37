#pragma once
// Writes a title and a body as an A4 PDF (595 x 842 points, 48-point margins,
// the text laid out 499 points wide and continued on further pages): the title
// in the bold system font at 16 points, the body in the regular system font at
// 11.5 points, both black; no header, footer or page number. Needs a
// QGuiApplication; any thread (each call lays out a document of its own).

#include "fileops.h"

#include <QByteArray>
#include <QString>

namespace PDFExporter {

// The PDF's bytes; empty when it could not be rendered.
QByteArray render(const QString& title, const QString& body);

// Replaces the file at path atomically; on failure (with its reason) an
// existing file stays as it was and no partial file is left.
FileOps::Result write(const QString& title, const QString& body, const QString& path);

} // namespace PDFExporter

#pragma once
// Writes a title and a body as an A4 PDF (595 x 842 points, 48-point margins,
// the text laid out 499 points wide and continued on further pages): the title
// in the bold system font at 16 points, the body in the regular system font at
// 11.5 points, both black; no header, footer or page number. Needs a
// QGuiApplication; GUI thread.

#include <QString>

namespace PDFExporter {

// Replaces the file at path atomically; false when it could not be written
// (an existing file then stays as it was).
bool write(const QString& title, const QString& body, const QString& path);

} // namespace PDFExporter

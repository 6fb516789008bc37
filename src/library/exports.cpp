#include "exports.h"

#include "docxexporter.h"
#include "pdfexporter.h"

#include <QSaveFile>

namespace Exports {

bool exportPDF(SaveDestinationChooser& chooser, const QString& defaultName, const QString& title,
               const QString& body)
{
    const std::optional<QString> path = chooser.chooseSaveFile(defaultName, SaveDestinationChooser::FileKind::Pdf);
    return path && !path->isEmpty() && PDFExporter::write(title, body, *path);
}

bool exportDocx(SaveDestinationChooser& chooser, const QString& defaultName, const QString& title,
                const QString& body)
{
    const std::optional<QString> path = chooser.chooseSaveFile(defaultName, SaveDestinationChooser::FileKind::Docx);
    return path && !path->isEmpty() && DocxExporter::write(title, body, *path);
}

bool exportText(SaveDestinationChooser& chooser, const QString& defaultName, const QString& text)
{
    const std::optional<QString> path = chooser.chooseSaveFile(defaultName, SaveDestinationChooser::FileKind::Any);
    if (!path || path->isEmpty())
        return false;
    const QByteArray bytes = text.toUtf8();
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace Exports

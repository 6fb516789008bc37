#include "exports.h"

#include "docxexporter.h"
#include "pdfexporter.h"

#include <functional>

namespace {

ExportOutcome outcomeOf(const QString& path, const FileOps::Result& result)
{
    if (!result.ok())
        return {ExportOutcome::Status::Failed, path, result.error};
    return {ExportOutcome::Status::Written, path, {}};
}

ExportOutcome exportTo(SaveDestinationChooser& chooser, const QString& defaultName,
                       SaveDestinationChooser::FileKind kind,
                       const std::function<FileOps::Result(const QString&)>& write)
{
    const std::optional<QString> path = chooser.chooseSaveFile(defaultName, kind);
    if (!path || path->isEmpty())
        return {};
    return outcomeOf(*path, write(*path));
}

} // namespace

namespace Exports {

ExportOutcome exportPDF(SaveDestinationChooser& chooser, const QString& defaultName, const QString& title,
                        const QString& body)
{
    return exportTo(chooser, defaultName, SaveDestinationChooser::FileKind::Pdf,
                    [&](const QString& path) { return PDFExporter::write(title, body, path); });
}

ExportOutcome writePDF(const QString& path, const QString& title, const QString& body)
{
    return outcomeOf(path, PDFExporter::write(title, body, path));
}

ExportOutcome exportDocx(SaveDestinationChooser& chooser, const QString& defaultName, const QString& title,
                         const QString& body)
{
    return exportTo(chooser, defaultName, SaveDestinationChooser::FileKind::Docx,
                    [&](const QString& path) { return DocxExporter::write(title, body, path); });
}

ExportOutcome exportText(SaveDestinationChooser& chooser, const QString& defaultName, const QString& text)
{
    return exportTo(chooser, defaultName, SaveDestinationChooser::FileKind::Any, [&](const QString& path) {
        return FileOps::writeAtomically(path, text.toUtf8(), FileOps::LinkAtPath::WriteItsTarget);
    });
}

} // namespace Exports

#pragma once
// The export operations: ask where to save through a destination chooser,
// then write the file atomically. The chooser is an interface so that tests
// can replace the modal save dialog. GUI thread.

#include "fileops.h"

#include <QString>

#include <optional>

class SaveDestinationChooser {
public:
    enum class FileKind {
        Pdf, // only PDF files
        Docx, // files with the extension "docx"
        Any, // no restriction (plain text, subtitles)
    };

    virtual ~SaveDestinationChooser() = default;

    // Shows a modal save dialog whose name field holds defaultName; the chosen
    // path, or none when the user cancelled.
    virtual std::optional<QString> chooseSaveFile(const QString& defaultName, FileKind kind) = 0;
};

// How an export ended: the user cancelled (nothing written), the file was
// written, or writing it failed (nothing left at the path; an existing file
// there is unchanged).
struct ExportOutcome {
    enum class Status { Cancelled, Written, Failed };
    Status status = Status::Cancelled;
    QString path; // the chosen destination, when one was chosen
    QString error; // the system's reason when Failed

    bool written() const { return status == Status::Written; }
    bool failed() const { return status == Status::Failed; }
};

namespace Exports {

// A4 PDF of the title and the body (PDFExporter); needs a QGuiApplication.
ExportOutcome exportPDF(SaveDestinationChooser& chooser, const QString& defaultName, const QString& title,
                        const QString& body);

// The PDF written to a destination already chosen (Written or Failed); any
// thread, once a QGuiApplication exists.
ExportOutcome writePDF(const QString& path, const QString& title, const QString& body);

// Word document of the title and the body (DocxExporter).
ExportOutcome exportDocx(SaveDestinationChooser& chooser, const QString& defaultName, const QString& title,
                         const QString& body);

// The text as UTF-8 without a byte-order mark, replacing the chosen file
// (plain text and subtitle exports; no type restriction).
ExportOutcome exportText(SaveDestinationChooser& chooser, const QString& defaultName, const QString& text);

} // namespace Exports

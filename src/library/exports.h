#pragma once
// The export operations: ask where to save through a destination chooser,
// then write the file. The chooser is an interface so that tests can replace
// the modal save dialog. Failures are not reported to the user: the results
// only tell tests whether a file was written. GUI thread.

#include <QString>

#include <optional>

class SaveDestinationChooser {
public:
    enum class FileKind {
        Pdf,  // only PDF files
        Docx, // files with the extension "docx"
        Any,  // no restriction (plain text, subtitles)
    };

    virtual ~SaveDestinationChooser() = default;

    // Shows a modal save dialog whose name field holds defaultName; the chosen
    // path, or none when the user cancelled.
    virtual std::optional<QString> chooseSaveFile(const QString& defaultName, FileKind kind) = 0;
};

namespace Exports {

// A4 PDF of the title and the body (PDFExporter); needs a QGuiApplication.
bool exportPDF(SaveDestinationChooser& chooser, const QString& defaultName, const QString& title,
               const QString& body);

// Word document of the title and the body (DocxExporter).
bool exportDocx(SaveDestinationChooser& chooser, const QString& defaultName, const QString& title,
                const QString& body);

// The text as UTF-8 without a byte-order mark, replacing the chosen file
// (plain text and subtitle exports; no type restriction).
bool exportText(SaveDestinationChooser& chooser, const QString& defaultName, const QString& text);

} // namespace Exports

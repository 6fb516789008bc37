#include "filedialogs.h"

#include "localized.h"

#include <QDir>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

namespace {

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

QString FileDialogOpenChooser::nameFilter(const QStringList& extensions)
{
    QStringList patterns;
    QSet<QString> seen;
    const auto add = [&](const QString& pattern) {
        if (!seen.contains(pattern)) {
            seen.insert(pattern);
            patterns << pattern;
        }
    };
    for (const QString& extension : extensions) {
        add(QStringLiteral("*.") + extension);
        add(QStringLiteral("*.") + extension.toUpper());
    }
    // Besides these, every file the system knows as audio or video.
    const QList<QMimeType> types = QMimeDatabase().allMimeTypes();
    for (const QMimeType& type : types) {
        if (!type.name().startsWith(QLatin1String("audio/")) && !type.name().startsWith(QLatin1String("video/")))
            continue;
        for (const QString& pattern : type.globPatterns()) {
            if (pattern.startsWith(QLatin1String("*.")))
                add(pattern);
        }
    }
    return loc::tr("Audio- und Videodateien") + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

std::optional<QString> FileDialogOpenChooser::chooseMediaFile(const QStringList& extensions)
{
    QFileDialog dialog(parent_, QString(), startFolder(), nameFilter(extensions));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> FileDialogSaveChooser::chooseSaveFile(const QString& defaultName, FileKind kind)
{
    QFileDialog dialog(parent_, QString(), QDir(startFolder()).filePath(defaultName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    switch (kind) {
    case FileKind::Pdf:
        dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        break;
    case FileKind::Docx:
        dialog.setNameFilter(QStringLiteral("Word (*.docx)"));
        dialog.setDefaultSuffix(QStringLiteral("docx"));
        break;
    case FileKind::Any:
        break;
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

#pragma once
// The real open and save panels behind the choosers the application model
// uses: modal QFileDialogs over the main window. GUI thread only.

#include "exports.h"
#include "filechooser.h"

#include <QPointer>
#include <QWidget>

// Lets the user pick one audio or video file by its extension.
class FileDialogOpenChooser : public OpenFileChooser {
public:
    explicit FileDialogOpenChooser(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }
    void setParent(QWidget* parent) { parent_ = parent; }

    std::optional<QString> chooseMediaFile(const QStringList& extensions) override;

    // The name filter for the extensions ("*.m4a *.mp3 ..."), upper-case
    // forms included for case-sensitive file systems.
    static QString nameFilter(const QStringList& extensions);

private:
    QPointer<QWidget> parent_;
};

// Asks where an export goes; PDF and DOCX get their extension added.
class FileDialogSaveChooser : public SaveDestinationChooser {
public:
    explicit FileDialogSaveChooser(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }
    void setParent(QWidget* parent) { parent_ = parent; }

    std::optional<QString> chooseSaveFile(const QString& defaultName, FileKind kind) override;

private:
    QPointer<QWidget> parent_;
};

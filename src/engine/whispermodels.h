#pragma once
// The catalog of the four whisper.cpp speech models the user can download, in
// display order, each with its optional Core ML encoder package. Every list of
// models and every piece of model state (installed set, progress, selection) is
// keyed by a row's `id`.
//
// All download addresses are built from one repository base address, the
// setting "modelRepositoryBase" of the program's settings (read by the model
// store when a download starts); without it the public whisper.cpp model
// repository is used. Tests point the setting at a local server.
//
// Plain values; all() and the lookups may be called from any thread.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class QSettings;

struct WhisperModel {
    QString id; // stored as the selected model; key of every model map
    QString name; // display name, not looked up
    QString fileName; // GGML model file in the models folder: "ggml-<id>.bin"
    int approxSizeMB = 0; // shown to the user; installed when the file exceeds approxSizeMB * 900000 bytes
    QString note; // German one-line description; also its localization key
    QString coreMLName; // encoder package folder next to the model file
    int coreMLSizeMB = 0; // approximate download size of the encoder archive

    bool operator==(const WhisperModel&) const = default;

    // The minimum size in bytes a model file must exceed to count as installed.
    qint64 installedThresholdBytes() const { return qint64(approxSizeMB) * 900000; }

    // The note in the app language.
    QString localizedNote() const;

    // Where the model file and the encoder archive are downloaded from:
    // repositoryBase + fileName, repositoryBase + coreMLName + ".zip".
    QUrl url(const QUrl& repositoryBase) const;
    QUrl coreMLURL(const QUrl& repositoryBase) const;

    // The four rows in display order: base, small, medium, large v3 turbo.
    static QList<WhisperModel> all();

    // The row with this id, or none.
    static std::optional<WhisperModel> byId(const QString& id);

    // The settings key of the repository base address.
    static QString repositoryBaseKey();
    // The public whisper.cpp model repository; ends with a slash.
    static QUrl defaultRepositoryBaseURL();
    // The setting when it is an absolute http or https address (a missing final
    // slash is added), else the default; an unusable value is reported once as
    // a warning on the log.
    static QUrl repositoryBaseURL(const QSettings& settings);
};

size_t qHash(const WhisperModel& model, size_t seed = 0) noexcept;

#pragma once
// Which whisper models of the catalog, and which of their Core ML encoder
// packages, lie in the models folder; downloads, unpacks and deletes them and
// publishes its state through the properties below. Lives on the GUI thread:
// every operation is called there and every change is published there.
//
// The installed state is always derived from the folder: a model is installed
// when its file is larger than approxSizeMB * 900000 bytes; an encoder is
// installed when something exists under its package name.
//
// Downloads go through the one HTTP client (HttpClient, see download.h) and
// stream into a hidden temporary file inside the models folder
// (".download-<uuid>.part"), so a finished file is renamed into place on the
// same file system. A download that is not 2xx, breaks off, delivers less than
// its Content-Length, stalls, arrives slower than 64 KiB in any 60 s, grows
// past kMaximumDownloadBytes, or (for a model) does not reach the installed
// size fails: its temporary file is deleted and an existing file stays
// untouched. Redirects are followed only to http and https with a host. The
// model returns to "not installed", and the store keeps why its last download
// failed until the next one starts.
//
// A download's temporary file and an unpacking folder are held (FileOps'
// createHeld) for as long as the work runs, so another running copy of the
// program, which clears leftovers of crashed downloads at its start, leaves
// them alone.
//
// An encoder archive is installed by the one archive installer
// (ArchiveInstaller): listed and checked before it is unpacked (no absolute
// paths, no "..", no links or special files, everything inside the one
// expected package folder, each member and all of them within
// kMaximumDownloadBytes, also while it is unpacked), unpacked with libzip
// into a fresh staging folder inside the models folder on a worker thread,
// checked again on disk, and only then moved into place. The entry in
// coreMLDownloading stays until that has ended. A store that goes while it
// unpacks stops the unpacking and waits for the worker.

#include "backgroundtask.h"
#include "download.h"
#include "fileops.h"
#include "httpclient.h"
#include "whispermodels.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class QSettings;

class ModelStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QSet<QString> installed READ installed NOTIFY installedChanged)
    Q_PROPERTY(QMap<QString, double> downloading READ downloading NOTIFY downloadingChanged)
    Q_PROPERTY(QSet<QString> coreMLInstalled READ coreMLInstalled NOTIFY coreMLInstalledChanged)
    Q_PROPERTY(QMap<QString, double> coreMLDownloading READ coreMLDownloading NOTIFY coreMLDownloadingChanged)
    Q_PROPERTY(QString modelsDir READ modelsDir CONSTANT)

public:
    // The cap of one model file or encoder archive, and of what an archive
    // unpacks to: well above the largest model of the catalog.
    static constexpr qint64 kMaximumDownloadBytes = 16LL * 1024 * 1024 * 1024;

    // The real models folder and development copy source. The settings (the
    // program's, which outlive the store) give the repository base of the
    // downloads (WhisperModel::repositoryBaseURL), read when one starts.
    explicit ModelStore(const QSettings& settings, QObject* parent = nullptr);
    // Another models folder and development copy source (tests). An empty
    // source makes no development copy.
    ModelStore(const QSettings& settings, const QString& modelsDir, const QString& devModelSource,
               QObject* parent = nullptr);
    ~ModelStore() override;

    // "<AppPaths::appDataDir()>/models".
    static QString defaultModelsDir();
    // Where a developer keeps a copy of the small model that start-up copies
    // into an empty models folder: "~/Developer/Parlenta/models/ggml-small-q5_1.bin"
    // (on macOS "~/Developer/ParlentaMac/models/...").
    static QString defaultDevModelSource();

    QSet<QString> installed() const { return installed_; }
    QMap<QString, double> downloading() const { return downloading_; } // model id -> fraction 0..1
    QSet<QString> coreMLInstalled() const { return coreMLInstalled_; }
    QMap<QString, double> coreMLDownloading() const { return coreMLDownloading_; }
    QString modelsDir() const { return modelsDir_; }
    // Why the model's last download, or its encoder's, failed; none once the
    // next one starts, and none after success.
    std::optional<DownloadFailure> downloadFailure(const QString& id) const;
    std::optional<DownloadFailure> coreMLDownloadFailure(const QString& id) const;

    // The installed rows in catalog order, and the first of them.
    QList<WhisperModel> installedModels() const;
    std::optional<WhisperModel> firstInstalled() const;

    // modelsDir joined with the model's file name.
    QString modelPath(const WhisperModel& model) const;
    // modelsDir joined with the model's encoder package name.
    QString coreMLPath(const WhisperModel& model) const;

    // Recomputes installed and coreMLInstalled from the folder.
    void refresh();
    // The installed test of one model file (file attributes only).
    bool isInstalled(const WhisperModel& model) const;

    // Starts the download of the model file; nothing when it already runs.
    void download(const WhisperModel& model);
    // Starts the download of the encoder archive, then unpacks it; nothing when
    // it already runs.
    void downloadCoreML(const WhisperModel& model);
    // Removes the model file; its encoder package stays.
    void deleteModel(const WhisperModel& model);
    // Removes the encoder package (a link in its place is removed, never followed).
    void deleteCoreML(const WhisperModel& model);

signals:
    void installedChanged();
    void downloadingChanged();
    void coreMLInstalledChanged();
    void coreMLDownloadingChanged();
    void downloadFailuresChanged(); // either kind

private:
    void importBundledOrDevModel();
    void removeLeftovers();
    void setProgress(QMap<QString, double>& map, const QString& id, double fraction, bool coreML);
    void endProgress(QMap<QString, double>& map, const QString& id, bool coreML);
    QString newPartialPath(const QString& extension) const;
    void setFailure(QMap<QString, DownloadFailure>& map, const QString& id,
                    const std::optional<DownloadFailure>& failure);
    // Starts a download whose progress goes to the model's entry of
    // downloading (or coreMLDownloading).
    void startDownload(const QUrl& url, const QString& path, const Download::Options& options, const QString& id,
                       bool coreML, HttpClient::Done done);
    std::optional<DownloadFailure> finishModelDownload(const WhisperModel& model, const QString& partialPath);
    void finishCoreMLDownload(const WhisperModel& model, const QString& archivePath, FileOps::UniqueFd held);

    const QSettings& settings_;
    QString modelsDir_;
    QString devModelSource_;
    QSet<QString> installed_;
    QMap<QString, double> downloading_;
    QSet<QString> coreMLInstalled_;
    QMap<QString, double> coreMLDownloading_;
    QMap<QString, DownloadFailure> downloadFailures_;
    QMap<QString, DownloadFailure> coreMLDownloadFailures_;
    HttpClient http_;
    TaskRunner unpacking_{2}; // last: it goes first, ending its jobs
};

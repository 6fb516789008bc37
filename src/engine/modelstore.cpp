#include "modelstore.h"

#include "apppaths.h"
#include "archiveinstaller.h"
#include "fileops.h"
#include "localized.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>

namespace {

// Runs on a worker thread; a cancellation ends the unpacking. The archive
// stays; the caller removes it.
bool unpackEncoder(const QString& archivePath, const QString& modelsDir, const QString& packageName,
                   TaskContext<double>& task)
{
    ArchiveInstaller::Request request;
    request.archive = archivePath;
    request.format = ArchiveInstaller::Format::Zip;
    request.folder = modelsDir;
    request.root = packageName;
    request.maxMemberBytes = ModelStore::kMaximumDownloadBytes;
    request.maxTotalBytes = ModelStore::kMaximumDownloadBytes;
    return !ArchiveInstaller::install(request, task.control());
}

} // namespace

ModelStore::ModelStore(const QSettings& settings, QObject* parent)
    : ModelStore(settings, defaultModelsDir(), defaultDevModelSource(), parent)
{
}

ModelStore::ModelStore(const QSettings& settings, const QString& modelsDir, const QString& devModelSource,
                       QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , modelsDir_(QDir::cleanPath(modelsDir))
    , devModelSource_(devModelSource)
{
    QDir().mkpath(modelsDir_);
    removeLeftovers();
    refresh();
    importBundledOrDevModel();
}

// Running downloads end with the client; each one removes its temporary file.
ModelStore::~ModelStore() = default;

QString ModelStore::defaultModelsDir()
{
    if (QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).isEmpty()) {
        // No data folder for this user: keep models for this session only.
        qWarning("No data folder for this user; models are kept in the temporary folder.");
        return AppPaths::privateTempDir() + QStringLiteral("/models");
    }
    return AppPaths::appDataDir() + QStringLiteral("/models");
}

QString ModelStore::defaultDevModelSource()
{
#ifdef Q_OS_MACOS
    return QDir::homePath() + QStringLiteral("/Developer/ParlentaMac/models/ggml-small-q5_1.bin");
#else
    return QDir::homePath() + QStringLiteral("/Developer/Parlenta/models/ggml-small-q5_1.bin");
#endif
}

QString ModelStore::modelPath(const WhisperModel& model) const
{
    return modelsDir_ + u'/' + model.fileName;
}

QString ModelStore::coreMLPath(const WhisperModel& model) const
{
    return modelsDir_ + u'/' + model.coreMLName;
}

void ModelStore::refresh()
{
    QSet<QString> installed;
    QSet<QString> coreMLInstalled;
    for (const WhisperModel& model : WhisperModel::all()) {
        if (isInstalled(model))
            installed.insert(model.id);
        if (QFileInfo::exists(coreMLPath(model)))
            coreMLInstalled.insert(model.id);
    }
    if (installed != installed_) {
        installed_ = installed;
        emit installedChanged();
    }
    if (coreMLInstalled != coreMLInstalled_) {
        coreMLInstalled_ = coreMLInstalled;
        emit coreMLInstalledChanged();
    }
}

bool ModelStore::isInstalled(const WhisperModel& model) const
{
    const QFileInfo info(modelPath(model));
    return info.isFile() && info.size() > model.installedThresholdBytes();
}

void ModelStore::download(const WhisperModel& model)
{
    if (downloading_.contains(model.id))
        return;
    setFailure(downloadFailures_, model.id, std::nullopt);
    setProgress(downloading_, model.id, 0.0, false);
    QDir().mkpath(modelsDir_);
    const QString partial = newPartialPath(QStringLiteral("part"));
    Download::Options options;
    options.minimumBytes = model.installedThresholdBytes();
    options.maximumBytes = kMaximumDownloadBytes;
    const QUrl url = model.url(WhisperModel::repositoryBaseURL(settings_));
    startDownload(url, partial, options, model.id, false, [this, model, partial, options](HttpOutcome outcome) {
        std::optional<DownloadFailure> failure = Download::failureOf(outcome, options);
        if (!failure)
            failure = finishModelDownload(model, partial);
        setFailure(downloadFailures_, model.id, failure);
        endProgress(downloading_, model.id, false);
    });
}

void ModelStore::startDownload(const QUrl& url, const QString& path, const Download::Options& options,
                               const QString& id, bool coreML, HttpClient::Done done)
{
    http_.start(
        Download::request(url, path, options),
        [this, id, coreML](qint64 received, qint64 total) {
            if (const std::optional<double> fraction = Download::fractionDone(received, total))
                setProgress(coreML ? coreMLDownloading_ : downloading_, id, *fraction, coreML);
        },
        std::move(done));
}

std::optional<DownloadFailure> ModelStore::finishModelDownload(const WhisperModel& model, const QString& partialPath)
{
    // One rename replaces an older file only by the complete new one. The
    // partial file is still held, so no clean-up takes it meanwhile.
    if (const FileOps::Result moved = FileOps::renameEntry(partialPath, modelPath(model)); !moved.ok()) {
        QFile::remove(partialPath);
        return DownloadFailure{DownloadFailure::Reason::Disk, 0, moved.error};
    }
    refresh();
    return std::nullopt;
}

void ModelStore::downloadCoreML(const WhisperModel& model)
{
    if (coreMLDownloading_.contains(model.id))
        return;
    setFailure(coreMLDownloadFailures_, model.id, std::nullopt);
    setProgress(coreMLDownloading_, model.id, 0.0, true);
    QDir().mkpath(modelsDir_);
    const QString archive = newPartialPath(QStringLiteral("zip"));
    Download::Options options;
    options.maximumBytes = kMaximumDownloadBytes;
    const QUrl url = model.coreMLURL(WhisperModel::repositoryBaseURL(settings_));
    startDownload(url, archive, options, model.id, true, [this, model, archive, options](HttpOutcome outcome) {
        if (const std::optional<DownloadFailure> failure = Download::failureOf(outcome, options)) {
            setFailure(coreMLDownloadFailures_, model.id, failure);
            endProgress(coreMLDownloading_, model.id, true);
            return;
        }
        finishCoreMLDownload(model, archive, std::move(outcome.held));
    });
}

void ModelStore::finishCoreMLDownload(const WhisperModel& model, const QString& archivePath, FileOps::UniqueFd held)
{
    // Unpacking a large archive takes a while; it runs on a worker, which
    // holds the archive until it has removed it.
    auto archive = std::make_shared<FileOps::UniqueFd>(std::move(held));
    unpacking_.start(
        [archive, archivePath, folder = modelsDir_, package = model.coreMLName](TaskContext<double>& task) {
            const bool ok = unpackEncoder(archivePath, folder, package, task);
            QFile::remove(archivePath);
            archive->reset();
            return ok;
        },
        [this, id = model.id](bool ok) {
            if (ok)
                refresh();
            else
                setFailure(coreMLDownloadFailures_, id, DownloadFailure{DownloadFailure::Reason::Unpack, 0, {}});
            endProgress(coreMLDownloading_, id, true);
        });
}

void ModelStore::deleteModel(const WhisperModel& model)
{
    QFile::remove(modelPath(model));
    refresh();
}

void ModelStore::deleteCoreML(const WhisperModel& model)
{
    FileOps::removeTree(coreMLPath(model));
    refresh();
}

void ModelStore::importBundledOrDevModel()
{
    const std::optional<WhisperModel> small = WhisperModel::byId(QStringLiteral("small-q5_1"));
    if (devModelSource_.isEmpty() || !small)
        return;
    const QString target = modelPath(*small);
    if (FileOps::entryExists(target) || !QFileInfo(devModelSource_).isFile())
        return;
    QFile::copy(devModelSource_, target);
    refresh();
}

void ModelStore::removeLeftovers()
{
    // Temporary files and staging folders of downloads cut off by a crash.
    // Those another running copy is working on are held and stay.
    const QStringList names
        = QDir(modelsDir_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name.startsWith(Download::partialPrefix()) || name.startsWith(Download::stagingPrefix()))
            FileOps::removeUnheld(modelsDir_ + u'/' + name);
    }
}

QString ModelStore::newPartialPath(const QString& extension) const
{
    return Download::newPartialPath(modelsDir_, extension);
}

void ModelStore::setProgress(QMap<QString, double>& map, const QString& id, double fraction, bool coreML)
{
    const auto found = map.constFind(id);
    if (found != map.constEnd() && *found == fraction)
        return;
    map.insert(id, fraction);
    if (coreML)
        emit coreMLDownloadingChanged();
    else
        emit downloadingChanged();
}

void ModelStore::endProgress(QMap<QString, double>& map, const QString& id, bool coreML)
{
    if (map.remove(id) == 0)
        return;
    if (coreML)
        emit coreMLDownloadingChanged();
    else
        emit downloadingChanged();
}

void ModelStore::setFailure(QMap<QString, DownloadFailure>& map, const QString& id,
                            const std::optional<DownloadFailure>& failure)
{
    const auto found = map.constFind(id);
    const bool had = found != map.constEnd();
    if (failure ? had && *found == *failure : !had)
        return;
    if (failure)
        map.insert(id, *failure);
    else
        map.remove(id);
    emit downloadFailuresChanged();
}

namespace {

std::optional<DownloadFailure> failureOf(const QMap<QString, DownloadFailure>& map, const QString& id)
{
    const auto found = map.constFind(id);
    return found == map.constEnd() ? std::nullopt : std::optional(*found);
}

} // namespace

std::optional<DownloadFailure> ModelStore::downloadFailure(const QString& id) const
{
    return failureOf(downloadFailures_, id);
}

std::optional<DownloadFailure> ModelStore::coreMLDownloadFailure(const QString& id) const
{
    return failureOf(coreMLDownloadFailures_, id);
}

QList<WhisperModel> ModelStore::installedModels() const
{
    QList<WhisperModel> models;
    for (const WhisperModel& model : WhisperModel::all()) {
        if (installed_.contains(model.id))
            models.append(model);
    }
    return models;
}

std::optional<WhisperModel> ModelStore::firstInstalled() const
{
    const QList<WhisperModel> models = installedModels();
    return models.isEmpty() ? std::nullopt : std::optional(models.first());
}

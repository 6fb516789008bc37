#include "modelstore.h"

#include "apppaths.h"
#include "processrunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

#include <zip.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A download that delivers no data for this long fails.
constexpr int kStallTimeoutMs = 60000;
constexpr int kMaxRedirects = 10;

const QString kPartialPrefix = QStringLiteral(".download-");
const QString kStagingPrefix = QStringLiteral(".unpack-");

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https");
}

bool isSuccess(const QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

bool pathExists(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Removes a file, a link (never its target) or a folder with its contents.
void removeEntry(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// One streaming download into a file that this download created. The file is
// removed unless the download ended complete and handed it over.
class Download {
public:
    using Progress = std::function<void(double)>;
    using Finish = std::function<void(bool ok)>;

    Download(const QString& path, qint64 minimumBytes, Progress progress, Finish finish)
        : minimumBytes_(minimumBytes), progress_(std::move(progress)), finish_(std::move(finish))
    {
        file_.setFileName(path);
    }
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;
    ~Download() { discard(); }

    static void start(QNetworkAccessManager& network, const QUrl& url, const QString& path, qint64 minimumBytes,
                      Progress progress, Finish finish)
    {
        auto download = std::make_shared<Download>(path, minimumBytes, std::move(progress), std::move(finish));
        if (!isWebScheme(url) || !download->file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Reported on the next turn of the event loop, like every other end.
            QTimer::singleShot(0, &network, [download] { download->end(false); });
            return;
        }
        download->created_ = true;

        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(kMaxRedirects);
        // The body as sent, so that Content-Length counts the bytes written.
        request.setRawHeader("Accept-Encoding", "identity");
        request.setTransferTimeout(kStallTimeoutMs);
        // No read buffer limit: every readyRead is written to disk at once, and
        // a limited buffer makes Qt 6.4 lose a close at the end of the body.
        QNetworkReply* reply = network.get(request);

        // Redirects stay on http and https and never go from https to http.
        QObject::connect(reply, &QNetworkReply::redirected, reply, [download, reply](const QUrl& target) {
            const bool downgrade = reply->url().scheme().compare(u"https", Qt::CaseInsensitive) == 0
                && target.scheme().compare(u"https", Qt::CaseInsensitive) != 0;
            if (isWebScheme(target) && !downgrade)
                emit reply->redirectAllowed();
            else
                download->fail(reply);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [download, reply] { download->receive(reply); });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [download, reply](qint64 received, qint64 total) {
                             // Only a size the server announced counts; at its end the
                             // network layer reports a total also for a body without one.
                             if (total >= 1 && !download->failed_ && isSuccess(reply)
                                 && reply->header(QNetworkRequest::ContentLengthHeader).isValid())
                                 download->progress_(qBound(0.0, double(received) / double(total), 1.0));
                         });
        QObject::connect(reply, &QNetworkReply::finished, reply, [download, reply] {
            download->complete(reply);
            reply->deleteLater();
        });
    }

private:
    void receive(QNetworkReply* reply)
    {
        if (ended_)
            return;
        if (failed_) {
            reply->readAll(); // dropped until the abort below takes effect
            return;
        }
        if (!isSuccess(reply) || !writeAvailable(reply))
            fail(reply);
    }

    void fail(QNetworkReply* reply)
    {
        failed_ = true;
        // Aborting from inside the network layer's own signal confuses it; the
        // transfer stops on the next turn of the event loop.
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    }

    bool writeAvailable(QNetworkReply* reply)
    {
        const QByteArray data = reply->readAll();
        return file_.write(data) == data.size();
    }

    void complete(QNetworkReply* reply)
    {
        if (ended_)
            return;
        bool ok = !failed_ && reply->error() == QNetworkReply::NoError && isSuccess(reply) && writeAvailable(reply)
            && file_.flush() && ::fsync(file_.handle()) == 0;
        const qint64 size = file_.size();
        file_.close();
        if (ok) {
            // A body cut short by a closed connection must not pass as whole.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() != size)
                ok = false;
        }
        end(ok && size > minimumBytes_);
    }

    void end(bool ok)
    {
        ended_ = true;
        if (ok)
            handedOver_ = true;
        else
            discard();
        if (finish_) {
            const Finish finish = std::move(finish_);
            finish_ = {};
            finish(ok);
        }
    }

    void discard()
    {
        if (!created_ || handedOver_)
            return;
        file_.close();
        QFile::remove(file_.fileName());
        created_ = false;
    }

    QFile file_;
    qint64 minimumBytes_;
    Progress progress_;
    Finish finish_;
    bool created_ = false;
    bool failed_ = false;
    bool ended_ = false;
    bool handedOver_ = false;
};

// A member name that unpacks inside the package folder: relative, no "..",
// "." or empty component, no backslash, first component the package name.
bool memberNameIsSafe(const QByteArray& name, const QByteArray& packageName)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains('\0'))
        return false;
    QList<QByteArray> parts = name.split('/');
    if (name.endsWith('/'))
        parts.removeLast();
    if (parts.isEmpty() || parts.first() != packageName)
        return false;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

// Reads the archive's directory before anything is unpacked: every entry a
// plain file or folder inside the package folder, none encrypted.
bool archiveIsSafe(const QString& archivePath, const QString& packageName)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return false;
    const auto closeArchive = qScopeGuard([archive] { zip_discard(archive); });
    const QByteArray package = packageName.toUtf8();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= 0)
        return false;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        // The stored name and the one a Unicode path field gives; unzip may use either.
        for (const zip_flags_t flags : {zip_flags_t(ZIP_FL_ENC_RAW), zip_flags_t(ZIP_FL_ENC_GUESS)}) {
            const char* name = zip_get_name(archive, index, flags);
            if (!name || !memberNameIsSafe(QByteArray(name), package))
                return false;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
            return false;
        const mode_t type = mode_t(attributes >> 16) & S_IFMT;
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            return false; // a link, device or pipe
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0)
            return false;
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return false; // unzip would ask for a password
    }
    return true;
}

// Only plain folders and files below path, no links.
bool treeIsPlain(const QString& path)
{
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            return false;
        if (entry.isDir()) {
            if (!treeIsPlain(entry.filePath()))
                return false;
        } else if (!entry.isFile()) {
            return false;
        }
    }
    return true;
}

// What unzip left in the staging folder is exactly the package folder.
bool stagingIsSafe(const QString& staging, const QString& packageName)
{
    const QFileInfoList entries =
        QDir(staging).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.size() != 1 || entries.first().fileName() != packageName)
        return false;
    const QFileInfo& package = entries.first();
    return package.isDir() && !package.isSymLink() && treeIsPlain(package.filePath());
}

bool renamePath(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Replaces modelsDir/package by the unpacked one; an existing package moves
// into the staging folder and goes with it.
bool moveIntoPlace(const QString& staging, const QString& modelsDir, const QString& packageName)
{
    const QString target = modelsDir + u'/' + packageName;
    const QString fresh = staging + u'/' + packageName;
    const QString previous = staging + QStringLiteral("/.previous");
    const bool hadPrevious = pathExists(target);
    if (hadPrevious && !renamePath(target, previous))
        return false;
    if (!renamePath(fresh, target)) {
        if (hadPrevious)
            renamePath(previous, target);
        return false;
    }
    return true;
}

// Runs on a worker thread. The archive stays; the caller removes it.
bool unpackEncoder(const QString& archivePath, const QString& modelsDir, const QString& packageName)
{
    if (!archiveIsSafe(archivePath, packageName))
        return false;
    const QString staging =
        modelsDir + u'/' + kStagingPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (::mkdir(QFile::encodeName(staging).constData(), 0700) != 0)
        return false;
    const auto removeStaging = qScopeGuard([&staging] { QDir(staging).removeRecursively(); });
    try {
        Engine::runProcess(QStringLiteral("/usr/bin/unzip"),
                           {QStringLiteral("-o"), QStringLiteral("-q"), archivePath, QStringLiteral("-d"), staging},
                           nullptr, &EngineError::convertFailed);
    } catch (const EngineError&) {
        return false;
    }
    return stagingIsSafe(staging, packageName) && moveIntoPlace(staging, modelsDir, packageName);
}

} // namespace

ModelStore::ModelStore(QObject* parent) : ModelStore(defaultModelsDir(), defaultDevModelSource(), parent) {}

ModelStore::ModelStore(const QString& modelsDir, const QString& devModelSource, QObject* parent)
    : QObject(parent), modelsDir_(QDir::cleanPath(modelsDir)), devModelSource_(devModelSource)
{
    QDir().mkpath(modelsDir_);
    removeLeftovers();
    refresh();
    importBundledOrDevModel();
}

ModelStore::~ModelStore()
{
    // Running downloads end here; each one removes its temporary file.
    const QList<QNetworkReply*> replies = network_.findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies) {
        reply->disconnect();
        delete reply;
    }
}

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
    setProgress(downloading_, model.id, 0.0, false);
    QDir().mkpath(modelsDir_);
    const QString partial = newPartialPath(QStringLiteral("part"));
    Download::start(
        network_, model.url, partial, model.installedThresholdBytes(),
        [this, id = model.id](double fraction) { setProgress(downloading_, id, fraction, false); },
        [this, model, partial](bool ok) {
            if (ok)
                finishModelDownload(model, partial);
            endProgress(downloading_, model.id, false);
        });
}

void ModelStore::finishModelDownload(const WhisperModel& model, const QString& partialPath)
{
    // One rename replaces an older file only by the complete new one.
    if (!renamePath(partialPath, modelPath(model))) {
        QFile::remove(partialPath);
        return;
    }
    refresh();
}

void ModelStore::downloadCoreML(const WhisperModel& model)
{
    if (coreMLDownloading_.contains(model.id))
        return;
    setProgress(coreMLDownloading_, model.id, 0.0, true);
    QDir().mkpath(modelsDir_);
    const QString archive = newPartialPath(QStringLiteral("zip"));
    Download::start(
        network_, model.coreMLURL, archive, 0,
        [this, id = model.id](double fraction) { setProgress(coreMLDownloading_, id, fraction, true); },
        [this, model, archive](bool ok) {
            if (ok)
                finishCoreMLDownload(model, archive);
            else
                endProgress(coreMLDownloading_, model.id, true);
        });
}

void ModelStore::finishCoreMLDownload(const WhisperModel& model, const QString& archivePath)
{
    // Unpacking a large archive takes a while; it runs on a worker and reports
    // back here. Should the store be gone by then, the result is dropped.
    auto promise = std::make_shared<QPromise<bool>>();
    QFuture<bool> unpacked = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, archivePath, folder = modelsDir_, package = model.coreMLName] {
            const bool ok = unpackEncoder(archivePath, folder, package);
            QFile::remove(archivePath);
            promise->addResult(ok);
            promise->finish();
        });
    unpacked.then(this, [this, id = model.id](bool ok) {
        if (ok)
            refresh();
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
    removeEntry(coreMLPath(model));
    refresh();
}

void ModelStore::importBundledOrDevModel()
{
    const std::optional<WhisperModel> small = WhisperModel::byId(QStringLiteral("small-q5_1"));
    if (devModelSource_.isEmpty() || !small)
        return;
    const QString target = modelPath(*small);
    if (pathExists(target) || !QFileInfo(devModelSource_).isFile())
        return;
    QFile::copy(devModelSource_, target);
    refresh();
}

void ModelStore::removeLeftovers()
{
    // Temporary files and staging folders of downloads cut off by a crash.
    const QFileInfoList entries =
        QDir(modelsDir_).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(kPartialPrefix) || entry.fileName().startsWith(kStagingPrefix))
            removeEntry(entry.filePath());
    }
}

QString ModelStore::newPartialPath(const QString& extension) const
{
    return modelsDir_ + u'/' + kPartialPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'.'
        + extension;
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

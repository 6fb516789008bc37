#include "diarizationmodels.h"

#include "engineerror.h"
#include "fileops.h"
#include "httpclient.h"
#include "localized.h"
#include "modelstore.h"
#include "processrunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

namespace DiarizationModels {
namespace {

const QString kSegFolder = QStringLiteral("sherpa-onnx-pyannote-segmentation-3-0");
const QString kSegFile = QStringLiteral("model.onnx");
const QString kEmbFile = QStringLiteral("3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx");
const QString kTar = QStringLiteral("/usr/bin/tar");

// How often a blocked step looks at the control.
constexpr std::chrono::milliseconds kCancelPoll{50};

// One ensure() at a time in the process.
std::mutex gateLock;
std::condition_variable gateFree;
bool gateBusy = false; // guarded by gateLock

Failure cancelled()
{
    return {Failure::Kind::Cancelled, {}, {}};
}

bool isCancelled(const TranscribeControlPtr& control)
{
    return control && control->isCancelled();
}

// Holds the gate for as long as it lives; none when the control was
// cancelled while waiting for it.
class Gate {
public:
    static std::optional<Gate> enter(const TranscribeControlPtr& control)
    {
        std::unique_lock lock(gateLock);
        while (gateBusy) {
            if (isCancelled(control))
                return std::nullopt;
            gateFree.wait_for(lock, kCancelPoll);
        }
        gateBusy = true;
        return Gate();
    }
    Gate(Gate&& other) noexcept
        : owner_(std::exchange(other.owner_, false))
    {
    }
    Gate& operator=(Gate&&) = delete;
    ~Gate()
    {
        if (!owner_)
            return;
        {
            std::lock_guard lock(gateLock);
            gateBusy = false;
        }
        gateFree.notify_all();
    }

private:
    Gate() = default;
    bool owner_ = true;
};

// Downloads url into a new held file in folder and returns it still held, or
// the failure. Runs its own event loop; a cancelled control aborts the call,
// which removes the file.
std::optional<Failure> fetch(const QUrl& url, const QString& path, const Config& config,
                             const TranscribeControlPtr& control, FileOps::UniqueFd& held)
{
    HttpClient http;
    Download::Options options;
    options.minimumBytes = config.minimumBytes;
    options.maximumBytes = config.maximumBytes;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&http, &watch, &control] {
        if (!isCancelled(control))
            return;
        watch.stop();
        http.abortAll();
    });
    if (control)
        watch.start(kCancelPoll);
    HttpOutcome outcome = http.run(Download::request(url, path, options));
    watch.stop();
    const std::optional<DownloadFailure> failure = Download::failureOf(outcome, options);
    if (isCancelled(control)) {
        if (!failure)
            QFile::remove(path); // complete, but no longer wanted
        return cancelled();
    }
    if (failure)
        return Failure{Failure::Kind::Download, *failure, {}};
    held = std::move(outcome.held);
    return std::nullopt;
}

Failure diskFailure(int errorNumber)
{
    return {Failure::Kind::Download, {DownloadFailure::Reason::Disk, 0, FileOps::systemReason(errorNumber)}, {}};
}

// Runs tar with arguments; its standard output goes to /dev/null. None on
// success, else why it failed.
std::optional<Failure> runTar(const QStringList& arguments, const TranscribeControlPtr& control)
{
    QString message;
    try {
        Engine::runProcess(kTar, arguments, control, [&message](const QString& text) {
            message = text;
            return EngineError::convertFailed(text);
        });
    } catch (const EngineError& error) {
        if (error.isCancelled() || isCancelled(control))
            return cancelled();
        return Failure{Failure::Kind::Unpack, {}, message};
    }
    return std::nullopt;
}

// A listed member name that unpacks inside the segmentation folder: relative,
// no "..", "." or empty part, no backslash (tar escapes unusual characters
// with one), first part the folder.
bool memberNameIsSafe(const QByteArray& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\'))
        return false;
    QList<QByteArray> parts = name.split('/');
    if (name.endsWith('/'))
        parts.removeLast();
    if (parts.isEmpty() || parts.first() != kSegFolder.toUtf8())
        return false;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

QList<QByteArray> listedLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Lists the archive twice (names, then the long form whose first character is
// the member's type) and checks every member.
std::optional<Failure> checkListing(const QString& archive, const QString& staging, const TranscribeControlPtr& control)
{
    const QString names = staging + QStringLiteral("/names");
    const QString types = staging + QStringLiteral("/types");
    const QStringList common{QStringLiteral("-j"), QStringLiteral("-f"), archive,
                             QStringLiteral("--quoting-style=escape")};
    if (const auto failed = runTar(
            QStringList{QStringLiteral("-t")} + common + QStringList{QStringLiteral("--index-file=") + names}, control))
        return failed;
    if (const auto failed = runTar(QStringList{QStringLiteral("-t"), QStringLiteral("-v")} + common
                                       + QStringList{QStringLiteral("--index-file=") + types},
                                   control))
        return failed;
    const QList<QByteArray> nameLines = listedLines(names);
    const QList<QByteArray> typeLines = listedLines(types);
    const Failure refused{Failure::Kind::Archive, {}, {}};
    if (nameLines.isEmpty() || nameLines.size() != typeLines.size())
        return refused;
    for (const QByteArray& name : nameLines) {
        if (!memberNameIsSafe(name))
            return refused;
    }
    for (const QByteArray& line : typeLines) {
        if (!line.startsWith('-') && !line.startsWith('d'))
            return refused; // a link, device or pipe
    }
    return std::nullopt;
}

// Only plain folders and regular files with one link below path; links are
// never followed.
bool treeIsPlain(const QString& path)
{
    const QStringList names
        = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString entry = path + u'/' + name;
        struct stat info {};
        if (::lstat(QFile::encodeName(entry).constData(), &info) != 0)
            return false;
        if (S_ISDIR(info.st_mode)) {
            if (!treeIsPlain(entry))
                return false;
        } else if (!S_ISREG(info.st_mode) || info.st_nlink != 1) {
            return false;
        }
    }
    return true;
}

// What tar left in tree is exactly the segmentation folder, a plain tree
// holding a regular model file larger than the minimum.
bool unpackedIsSafe(const QString& tree, qint64 minimumBytes)
{
    const QStringList entries
        = QDir(tree).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries != QStringList{kSegFolder})
        return false;
    const QString folder = tree + u'/' + kSegFolder;
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || !folderInfo.isDir() || !treeIsPlain(folder))
        return false;
    const QFileInfo model(folder + u'/' + kSegFile);
    return !model.isSymLink() && model.isFile() && model.size() > minimumBytes;
}

// Downloads, checks and unpacks the archive; moves only the model file into
// place. The archive and the staging folder always go.
std::optional<Failure> installSegmentation(const Config& config, const TranscribeControlPtr& control)
{
    const QString archive = Download::newPartialPath(config.dir, QStringLiteral("tar.bz2"));
    FileOps::UniqueFd heldArchive;
    if (const auto failed = fetch(segArchiveURL(config.host), archive, config, control, heldArchive))
        return failed;
    const auto removeArchive = qScopeGuard([&archive, &heldArchive] {
        QFile::remove(archive);
        heldArchive.reset();
    });

    const QString staging = Download::newStagingPath(config.dir);
    FileOps::UniqueFd heldStaging;
    if (const FileOps::Result created = FileOps::createHeld(staging, true, heldStaging); !created.ok())
        return Failure{Failure::Kind::Download, {DownloadFailure::Reason::Disk, 0, created.error}, {}};
    const auto removeStaging = qScopeGuard([&staging] { FileOps::removeTree(staging); });

    if (const auto failed = checkListing(archive, staging, control))
        return failed;
    const QString tree = staging + QStringLiteral("/tree");
    if (!QDir().mkdir(tree))
        return diskFailure(errno);
    if (const auto failed
        = runTar({QStringLiteral("-x"), QStringLiteral("-j"), QStringLiteral("-f"), archive, QStringLiteral("-C"), tree,
                  QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions")},
                 control))
        return failed;
    if (!unpackedIsSafe(tree, config.minimumBytes))
        return Failure{Failure::Kind::Archive, {}, {}};
    if (isCancelled(control))
        return cancelled();

    const Files target = files(config.dir);
    const QString targetFolder = config.dir + u'/' + kSegFolder;
    // A folder left by hand or an earlier run is reused; anything else there is
    // not ours to replace.
    if (!QFileInfo(targetFolder).isDir() && !QDir().mkdir(targetFolder))
        return diskFailure(errno);
    if (const FileOps::Result moved = FileOps::renameEntry(tree + u'/' + kSegFolder + u'/' + kSegFile, target.seg);
        !moved.ok())
        return diskFailure(moved.errorNumber);
    FileOps::syncFolder(targetFolder);
    return std::nullopt;
}

std::optional<Failure> installEmbedding(const Config& config, const TranscribeControlPtr& control)
{
    const QString partial = Download::newPartialPath(config.dir, QStringLiteral("onnx"));
    FileOps::UniqueFd held;
    if (const auto failed = fetch(embURL(config.host), partial, config, control, held))
        return failed;
    // The partial file is still held while it is renamed, so no clean-up takes it.
    if (const FileOps::Result moved = FileOps::renameEntry(partial, files(config.dir).emb); !moved.ok()) {
        QFile::remove(partial);
        return diskFailure(moved.errorNumber);
    }
    FileOps::syncFolder(config.dir);
    return std::nullopt;
}

QUrl joined(const QUrl& host, const QString& path)
{
    QString base = host.toString(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + path, QUrl::StrictMode);
}

} // namespace

QString Failure::text() const
{
    switch (kind) {
    case Kind::Cancelled:
        return {};
    case Kind::Download:
        return download.text();
    case Kind::Archive:
        return loc::tr("Das Archiv der Sprecher-Modelle wurde abgelehnt.");
    case Kind::Unpack:
        return detail;
    case Kind::Missing:
        break;
    }
    return loc::tr("Sprecher-Modelle konnten nicht geladen werden.");
}

QString Config::hostKey()
{
    return QStringLiteral("diarizationModelHost");
}

QString Config::minimumBytesKey()
{
    return QStringLiteral("diarizationModelMinimumBytes");
}

QString Config::maximumBytesKey()
{
    return QStringLiteral("diarizationModelMaxBytes");
}

QUrl Config::defaultHost()
{
    return QUrl(QStringLiteral("https://github.com"));
}

Config Config::fromSettings()
{
    const QSettings settings(QStringLiteral("Quendel"), QStringLiteral("Parlenta"));
    Config config;
    config.dir = DiarizationModels::dir();
    const QString host = settings.value(hostKey()).toString();
    config.host = host.isEmpty() ? defaultHost() : QUrl(host, QUrl::StrictMode);
    bool ok = false;
    const qint64 minimum = settings.value(minimumBytesKey()).toLongLong(&ok);
    config.minimumBytes = ok && minimum >= 0 ? minimum : kDefaultMinimumBytes;
    const qint64 maximum = settings.value(maximumBytesKey()).toLongLong(&ok);
    config.maximumBytes = ok && maximum > 0 ? maximum : kDefaultMaximumBytes;
    return config;
}

QString segArchivePath()
{
    return QStringLiteral("/k2-fsa/sherpa-onnx/releases/download/speaker-segmentation-models/"
                          "sherpa-onnx-pyannote-segmentation-3-0.tar.bz2");
}

QString embPath()
{
    return QStringLiteral("/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/"
                          "3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx");
}

QUrl segArchiveURL(const QUrl& host)
{
    return joined(host, segArchivePath());
}

QUrl embURL(const QUrl& host)
{
    return joined(host, embPath());
}

QString dir()
{
    const QString folder = ModelStore::defaultModelsDir();
    QDir().mkpath(folder);
    return folder;
}

Files files(const QString& folder)
{
    return {folder + u'/' + kSegFolder + u'/' + kSegFile, folder + u'/' + kEmbFile};
}

bool installed(const QString& folder)
{
    const Files located = files(folder);
    return QFileInfo::exists(located.seg) && QFileInfo::exists(located.emb);
}

Outcome ensure(const std::function<void(const QString&)>& status, const TranscribeControlPtr& control,
               const Config& config)
{
    if (installed(config.dir))
        return {files(config.dir), std::nullopt};
    std::optional<Gate> gate = Gate::enter(control);
    if (!gate)
        return {std::nullopt, cancelled()};
    // Looked at again: a call that ran meanwhile may have brought both.
    if (installed(config.dir))
        return {files(config.dir), std::nullopt};
    if (isCancelled(control))
        return {std::nullopt, cancelled()};
    if (status)
        status(loc::tr("Lade Sprecher-Modelle (einmalig)…"));
    QDir().mkpath(config.dir);

    const Files located = files(config.dir);
    if (!QFileInfo::exists(located.seg)) {
        if (const auto failed = installSegmentation(config, control))
            return {std::nullopt, failed};
    }
    if (isCancelled(control))
        return {std::nullopt, cancelled()};
    if (!QFileInfo::exists(located.emb)) {
        if (const auto failed = installEmbedding(config, control))
            return {std::nullopt, failed};
    }
    if (!installed(config.dir))
        return {std::nullopt, Failure{Failure::Kind::Missing, {}, {}}};
    return {located, std::nullopt};
}

} // namespace DiarizationModels

/*
 * Makes sure the two speaker model files are on disk, downloading whichever is absent. ensure() is
 * the entry point: it returns at once when both exist, else passes a process-wide gate, looks
 * again, and fetches the segmentation archive and then the embedding file. Both go through
 * fetch(), which hands back a held partial file that is then unpacked or renamed into place.
 * Cancellation is looked at between the steps and wakes a caller still waiting at the gate.
 * Failures travel up as a value whose text() gives the words to show.
 */
#include "diarizationmodels.h"

#include "archiveinstaller.h"
#include "fileops.h"
#include "httpclient.h"
#include "localized.h"
#include "modelstore.h"
#include "settingsreader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <condition_variable>
#include <mutex>

namespace DiarizationModels {
namespace {

// These names serve twice: as root and member asked of the archive installer, and in files(),
// where the result is looked for. The two uses must stay the same, or an installed model would not
// be found.
const QString kSegFolder = QStringLiteral("sherpa-onnx-pyannote-segmentation-3-0");
const QString kSegFile = QStringLiteral("model.onnx");
const QString kEmbFile = QStringLiteral("3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx");

// One ensure() at a time in the process.
std::mutex gateLock;
// Notified both when the holder leaves and when a waiting call is cancelled.
std::condition_variable gateFree;
bool gateBusy = false; // guarded by gateLock

Failure cancelled()
{
    return {Failure::Kind::Cancelled, {}, {}};
}

// A null control means that the call cannot be cancelled.
bool isCancelled(const TaskControlPtr& control)
{
    return control && control->isCancelled();
}

// Holds the gate for as long as it lives; none when the control was
// cancelled while waiting for it.
class Gate {
public:
    static std::optional<Gate> enter(const TaskControlPtr& control)
    {
        // A cancellation wakes the waiters; taking the gate's lock first means
        // no waiter is between its look at the control and its wait.
        std::optional<TaskControl::Hook> wake;
        // Registered before this thread takes gateLock, because the callback locks the same
        // non-recursive mutex.
        if (control) {
            wake.emplace(control->onCancel([] {
                { const std::lock_guard lock(gateLock); }
                // Wakes all waiters, since waking one might pick a call whose own control was not
                // cancelled, and that one would just go back to sleep.
                gateFree.notify_all();
            }));
        }
        std::unique_lock lock(gateLock);
        gateFree.wait(lock, [&control] { return !gateBusy || isCancelled(control); });
        // The wait ended with the gate still taken, so the cancellation ended it. With a free gate
        // even a cancelled call enters, which is why ensure() looks at the control again
        // afterwards.
        if (gateBusy)
            return std::nullopt;
        gateBusy = true;
        return Gate();
    }
    // Wrapping the new Gate in the optional moves it. The emptied source must not free the gate
    // when it is destroyed, so ownership passes on and its owner_ becomes false.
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
// the failure. Runs its own event loop; a cancellation of the control ends
// the call, which removes the file.
std::optional<Failure> fetch(const QUrl& url, const QString& path, const Config& config, const TaskControlPtr& control,
                             FileOps::UniqueFd& held)
{
    HttpClient http;
    Download::Options options;
    options.minimumBytes = config.minimumBytes;
    options.maximumBytes = config.maximumBytes;
    HttpOutcome outcome = http.run(Download::request(url, path, options), {}, control.get());
    const std::optional<DownloadFailure> failure = Download::failureOf(outcome, options);
    // Comes before the failure check, so that a cancelled transfer is reported as cancelled and
    // not as a download error.
    if (isCancelled(control)) {
        if (!failure)
            QFile::remove(path); // complete, but no longer wanted
        return cancelled();
    }
    if (failure)
        return Failure{Failure::Kind::Download, *failure, {}};
    // Reached only on success; on every other path the caller's held stays as it was.
    held = std::move(outcome.held);
    return std::nullopt;
}

// Disk errors are expressed as a download failure with the reason Disk, so Failure::text() gets
// their wording from download.text().
Failure diskFailure(int errorNumber)
{
    return {Failure::Kind::Download, {DownloadFailure::Reason::Disk, 0, FileOps::errorText(errorNumber)}, {}};
}

// Downloads the archive and installs only its model file through the one
// archive installer; the archive always goes.
std::optional<Failure> installSegmentation(const Config& config, const TaskControlPtr& control)
{
    const QString archive = Download::newPartialPath(config.dir, QStringLiteral("tar.bz2"));
    FileOps::UniqueFd heldArchive;
    if (const auto failed = fetch(segArchiveURL(config.host), archive, config, control, heldArchive))
        return failed;
    // Set up only once fetch() has succeeded, and runs on every return below. The file is removed
    // before its hold is released, so nobody finds it unheld under this name.
    const auto removeArchive = qScopeGuard([&archive, &heldArchive] {
        QFile::remove(archive);
        heldArchive.reset();
    });

    ArchiveInstaller::Request request;
    request.archive = archive;
    request.format = ArchiveInstaller::Format::TarBzip2;
    request.folder = config.dir;
    request.root = kSegFolder;
    request.member = kSegFile;
    request.memberMinimumBytes = config.minimumBytes;
    request.maxMemberBytes = config.maximumBytes;
    // The same limit bounds the download, the single member and everything unpacked together.
    request.maxTotalBytes = config.maximumBytes;
    const std::optional<ArchiveInstaller::Failure> failed = ArchiveInstaller::install(request, control);
    if (!failed)
        return std::nullopt;
    switch (failed->kind) {
    case ArchiveInstaller::Failure::Kind::Cancelled:
        return cancelled();
    case ArchiveInstaller::Failure::Kind::Refused:
        return Failure{Failure::Kind::Archive, {}, {}};
    case ArchiveInstaller::Failure::Kind::Unpack:
        return Failure{Failure::Kind::Unpack, {}, failed->detail};
    case ArchiveInstaller::Failure::Kind::Disk:
        break;
    }
    return Failure{Failure::Kind::Download, {DownloadFailure::Reason::Disk, 0, failed->detail}, {}};
}

std::optional<Failure> installEmbedding(const Config& config, const TaskControlPtr& control)
{
    const QString partial = Download::newPartialPath(config.dir, QStringLiteral("onnx"));
    FileOps::UniqueFd held;
    if (const auto failed = fetch(embURL(config.host), partial, config, control, held))
        return failed;
    // The partial file is still held while it is renamed, so no clean-up takes it.
    if (const FileOps::Result moved = FileOps::renameEntry(partial, files(config.dir).emb); !moved.ok()) {
        // After a failed rename the partial file still has its own name and has to be removed
        // here.
        QFile::remove(partial);
        return diskFailure(moved.errorNumber);
    }
    FileOps::syncFolder(config.dir);
    return std::nullopt;
}

// Trailing slashes of the host are cut because path brings its own: a host ending in "//" plus
// "/k2-fsa" gives a single slash between them. A path prefix in the host is kept.
QUrl joined(const QUrl& host, const QString& path)
{
    QString base = host.toString(QUrl::FullyEncoded);
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + path, QUrl::StrictMode);
}

} // namespace

// Empty for a cancellation, which leaves nothing to show. Missing leaves the switch and gets the
// general sentence at the end.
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

Config Config::fromSettings(const QSettings& settings)
{
    const SettingsReader reader(settings);
    Config config;
    config.dir = DiarizationModels::dir();
    const QString host = reader.anyText(hostKey(), QString());
    // Only an empty setting selects the default host; text that fails strict parsing gives an
    // invalid QUrl instead.
    config.host = host.isEmpty() ? defaultHost() : QUrl(host, QUrl::StrictMode);
    config.minimumBytes = reader.wholeNumber(minimumBytesKey(), kDefaultMinimumBytes, 0);
    config.maximumBytes = reader.wholeNumber(maximumBytesKey(), kDefaultMaximumBytes, 1);
    return config;
}

QString segArchivePath()
{
    return QStringLiteral("/k2-fsa/sherpa-onnx/releases/download/speaker-segmentation-models/"
                          "sherpa-onnx-pyannote-segmentation-3-0.tar.bz2");
}

// Requested letter for letter, so the spelling of the release folder must stay as it is.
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

// Creates the folder as a side effect, so Config::fromSettings() does too.
QString dir()
{
    const QString folder = ModelStore::defaultModelsDir();
    QDir().mkpath(folder);
    return folder;
}

// Only composes paths and touches no disk. The segmentation model lies in a subfolder named after
// the archive's root, the embedding model directly in folder.
Files files(const QString& folder)
{
    return {folder + u'/' + kSegFolder + u'/' + kSegFile, folder + u'/' + kEmbFile};
}

// Existence is the whole test. For the embedding model it suffices because the file gets this name
// only by a rename after its download has succeeded.
bool installed(const QString& folder)
{
    const Files located = files(folder);
    return QFileInfo::exists(located.seg) && QFileInfo::exists(located.emb);
}

// With one file gone installed() turns false, and the next ensure() fetches just that file again.
void discard(const QString& modelFile)
{
    QFile::remove(modelFile);
}

// Blocks the caller, first at the gate and then during the downloads. The outcome carries either
// the files or a failure. When both files are already there, neither the gate nor the control is
// consulted and status is not called.
Outcome ensure(const std::function<void(const QString&)>& status, const TaskControlPtr& control, const Config& config)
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
    // Each file is checked on its own, so a call that failed or was cancelled after the first
    // model leaves only the second to fetch.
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
    // Success is claimed only after both files are seen on disk, whatever the installers reported.
    if (!installed(config.dir))
        return {std::nullopt, Failure{Failure::Kind::Missing, {}, {}}};
    return {located, std::nullopt};
}

} // namespace DiarizationModels

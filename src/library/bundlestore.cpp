#include "bundlestore.h"

#include "apppaths.h"
#include "bundlefolder.h"
#include "fileops.h"
#include "localized.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- reading and writing the document ------------------------------------

using FileOps::UniqueFd;

const QString stagingPrefix = QStringLiteral(".staging-");

// The document of a bundle folder, read without following a symbolic link
// (neither the folder nor the document may be one), and the identity of the
// file it was read from.
std::optional<QByteArray> readDocument(const QString& folder, FileOps::FileIdentity* identity = nullptr)
{
    const UniqueFd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return std::nullopt;
    const UniqueFd file(::openat(dir.get(), QFile::encodeName(BundleDocument::fileName()).constData(),
                                 O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid())
        return std::nullopt;
    // Taken before reading: a change while the bytes are read gives the file
    // another identity than this one.
    const std::optional<FileOps::FileIdentity> version = FileOps::regularFileIdentity(file.get());
    if (!version)
        return std::nullopt;
    if (identity)
        *identity = *version;
    return FileOps::readAll(file.get(), version->size);
}

// Replaces the document atomically: the old one stays whole until the new one
// is complete on disk.
FileOps::Result writeDocument(const QString& folder, const QByteArray& bytes)
{
    return FileOps::writeAtomically(folder + u'/' + BundleDocument::fileName(), bytes);
}

FileOps::Result updateDocument(const QString& bundle, const std::function<void(BundleData&)>& change,
                               BundleData* written = nullptr)
{
    // Held from the reading to the writing, so that another running copy of
    // the program updating the same document waits and then starts from this
    // update's result. Where the file system has no locks the update runs
    // without; a folder that is missing or a link fails the reading below.
    FileOps::UniqueFd held;
    FileOps::holdExisting(bundle, held);
    const std::optional<QByteArray> bytes = readDocument(bundle);
    if (!bytes)
        return FileOps::Result::failure(loc::tr("Das Dokument des Transkripts konnte nicht gelesen werden."));
    std::optional<BundleData> data = BundleDocument::decode(*bytes);
    if (!data)
        return FileOps::Result::failure(loc::tr("Das Dokument des Transkripts ist beschädigt."));
    change(*data);
    bool encoded = false;
    const QByteArray document = BundleDocument::encode(*data, &encoded);
    if (!encoded)
        return FileOps::Result::failure(loc::tr("Das Dokument des Transkripts konnte nicht kodiert werden."));
    const FileOps::Result result = writeDocument(bundle, document);
    if (result.ok() && written)
        *written = std::move(*data);
    return result;
}

// ---- creating ----------------------------------------------------------------

// A hidden folder inside the root in which a new bundle is put together. It is
// held open and locked while it exists, so that the start-up clean-up (of this
// or of another running copy of the program) removes only staging folders that
// nobody is building. Removed with its contents unless it was kept.
class StagingFolder {
public:
    explicit StagingFolder(const QString& root)
    {
        // Held from its creation on, so that a start-up clean-up (of this or
        // another running copy of the program) leaves it alone.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QString candidate = root + u'/' + stagingPrefix + QUuid::createUuid().toString(QUuid::Id128);
            const FileOps::Result made = FileOps::createHeld(candidate, true, fd_);
            if (made.ok()) {
                ::fchmod(fd_.get(), 0755); // a bundle folder as any other folder of the user's
                path_ = candidate;
                return;
            }
            if (made.errorNumber != EEXIST)
                throw BundleStoreError(
                    loc::format("Der Ordner des Transkripts konnte nicht angelegt werden. %@", {made.error}));
        }
        throw BundleStoreError(
            loc::format("Der Ordner des Transkripts konnte nicht angelegt werden. %@", {FileOps::errorText(EEXIST)}));
    }
    ~StagingFolder()
    {
        if (!path_.isEmpty())
            FileOps::removeTree(path_);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const QString& path() const { return path_; }
    // The folder has its final name now and stays.
    void keep() { path_.clear(); }

private:
    QString path_;
    UniqueFd fd_;
};

// Renames from to to, unless something already has the name to (then false
// with EEXIST).
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef __linux__
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
        // A file system without RENAME_NOREPLACE: check, then rename.
#endif
    if (FileOps::entryExists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

} // namespace

namespace BundleStore {

QString root()
{
    const QString path = AppPaths::appDataDir() + QStringLiteral("/Aufnahmen");
    QDir().mkpath(path);
    return path;
}

QList<LoadedBundle> list()
{
    return list(root());
}

QStringList folders(const QString& rootPath)
{
    QStringList found;
    // In the folder listing's order (by name), which equal creation times keep.
    const QStringList names
        = QDir(rootPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names) {
        if (name.startsWith(stagingPrefix))
            continue; // a bundle being put together, or a crash's leftover
        const QString folder = rootPath + u'/' + name;
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue; // also every symbolic link, and the files beside the bundles (the library index)
        found.append(folder);
    }
    return found;
}

QList<LoadedBundle> list(const QString& rootPath)
{
    QList<LoadedBundle> bundles;
    for (const QString& folder : folders(rootPath)) {
        if (std::optional<LoadedBundle> bundle = read(folder))
            bundles.append(std::move(*bundle));
    }
    std::stable_sort(bundles.begin(), bundles.end(),
                     [](const LoadedBundle& a, const LoadedBundle& b) { return a.data.createdAt > b.data.createdAt; });
    return bundles;
}

std::optional<LoadedBundle> read(const QString& folder, FileOps::FileIdentity* identity)
{
    const std::optional<QByteArray> bytes = readDocument(folder, identity);
    if (!bytes)
        return std::nullopt;
    std::optional<BundleData> data = BundleDocument::decode(*bytes);
    if (!data)
        return std::nullopt;
    return LoadedBundle{folder, std::move(*data)};
}

LoadedBundle create(const QString& displayName, const QDateTime& createdAt, const QString& audioSource,
                    const TranscriptionResult& result)
{
    return create(root(), displayName, createdAt, audioSource, result);
}

LoadedBundle create(const QString& rootPath, const QString& displayName, const QDateTime& createdAt,
                    const QString& audioSource, const TranscriptionResult& result)
{
    if (!createdAt.isValid())
        throw BundleStoreError(loc::tr("Der Zeitpunkt des Transkripts ist ungültig."));
    QDir().mkpath(rootPath);

    // Everything is put together in a hidden staging folder and renamed into
    // place only when complete, so the library never shows a half bundle, also
    // after a crash or on a full disk.
    StagingFolder staging(rootPath);

    const QString audioFileName = BundleFolder::audioFileName(audioSource);
    const FileOps::Result copied = FileOps::copyFile(audioSource, staging.path() + u'/' + audioFileName);
    // A source that no longer exists gives a bundle without audio; any other
    // failure (a full disk above all) fails the creation.
    if (!copied.ok() && copied.errorNumber != ENOENT)
        throw BundleStoreError(loc::format("Die Audiodatei konnte nicht kopiert werden. %@", {copied.error}));

    const BundleData data = BundleDocument::ofResult(displayName, createdAt, audioFileName, result);
    bool encoded = false;
    const QByteArray document = BundleDocument::encode(data, &encoded);
    if (!encoded)
        throw BundleStoreError(loc::tr("Das Dokument des Transkripts konnte nicht kodiert werden."));
    const FileOps::Result written = writeDocument(staging.path(), document);
    if (!written.ok())
        throw BundleStoreError(
            loc::format("Das Dokument des Transkripts konnte nicht geschrieben werden. %@", {written.error}));

    // The first free name: the wanted one, then "-2", "-3", ... A name taken
    // between the check and the rename moves on to the next candidate.
    const QString wanted = rootPath + u'/' + BundleFolder::fittingName(displayName, createdAt);
    QString folder;
    for (int number = 1;; ++number) {
        const QString candidate = BundleFolder::numberedName(wanted, number);
        if (FileOps::entryExists(candidate))
            continue;
        if (renameNoReplace(staging.path(), candidate)) {
            folder = candidate;
            break;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            throw BundleStoreError(loc::format("Der Ordner des Transkripts konnte nicht angelegt werden. %@",
                                               {FileOps::errorText(errno)}));
    }
    staging.keep();
    FileOps::syncFolder(rootPath); // the bundle is complete under its name; syncing only hastens it
    return {folder, data};
}

FileOps::Result update(const QString& bundle, const std::function<void(BundleData&)>& change, BundleData* written)
{
    return updateDocument(bundle, change, written);
}

FileOps::Result saveSmoothed(const QString& bundle, int level, const QString& text)
{
    return updateDocument(bundle, [&](BundleData& data) { data.smoothed.insert(QString::number(level), text); });
}

FileOps::Result saveCorrections(const QString& bundle, const QList<Correction>& corrections)
{
    return updateDocument(bundle, [&](BundleData& data) {
        if (corrections.isEmpty())
            data.corrections.reset();
        else
            data.corrections = corrections;
    });
}

FileOps::Result saveSpeakerText(const QString& bundle, const QString& text)
{
    return updateDocument(bundle, [&](BundleData& data) { data.speakerText = text; });
}

bool holdsAudioOf(const LoadedBundle& bundle, const QString& source)
{
    const std::optional<FileOps::FileIdentity> copy
        = FileOps::regularFileIdentity(bundle.folder + u'/' + bundle.data.audioFileName);
    const std::optional<FileOps::FileIdentity> original = FileOps::regularFileIdentity(source);
    return copy && original && copy->size == original->size && copy->inode != original->inode;
}

FileOps::Result remove(const QString& bundle)
{
    return FileOps::removeTree(QDir::cleanPath(bundle));
}

void removeStaleStaging(const QString& rootPath)
{
    const QStringList names = QDir(rootPath).entryList(
        {stagingPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names)
        FileOps::removeUnheld(rootPath + u'/' + name); // one a running program builds is held and stays
}

void removeStaleTemporaries(const QString& rootPath)
{
    FileOps::removeStaleTemporaries(rootPath);
    for (const QString& folder : folders(rootPath))
        FileOps::removeStaleTemporaries(folder);
}

} // namespace BundleStore

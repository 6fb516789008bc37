#include "fileops.h"

#include "localized.h"

#include <QFile>
#include <QList>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

// The folder and the last component of a path ("/a/b" -> "/a", "b").
void splitPath(const QString& path, QString& parent, QString& name)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    parent = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    name = path.mid(slash + 1);
}

// Writes all of bytes, retrying short writes and interruptions.
bool writeBytes(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t count = ::write(fd, data, static_cast<size_t>(size));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0) {
            errno = EIO;
            return false;
        }
        data += count;
        size -= count;
    }
    return true;
}

std::optional<FileOps::FileIdentity> identityOf(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return std::nullopt;
#ifdef __APPLE__
    const timespec& modified = info.st_mtimespec;
    const timespec& changed = info.st_ctimespec;
#else
    const timespec& modified = info.st_mtim;
    const timespec& changed = info.st_ctim;
#endif
    return FileOps::FileIdentity{qint64(info.st_size),     quint64(info.st_ino),   qint64(modified.tv_sec),
                                 qint64(modified.tv_nsec), qint64(changed.tv_sec), qint64(changed.tv_nsec)};
}

// fsync, where a folder or device that cannot be synced (EINVAL) counts as done.
// On macOS fsync leaves the data in the drive's cache; F_FULLFSYNC flushes it.
bool syncFd(int fd)
{
#ifdef __APPLE__
    if (::fcntl(fd, F_FULLFSYNC) == 0)
        return true;
#endif
    while (::fsync(fd) != 0) {
        if (errno == EINTR)
            continue;
        return errno == EINVAL || errno == ENOTSUP;
    }
    return true;
}

// Copies the rest of in to out: in-kernel where the system can, else by reading
// and writing.
bool copyContents(int in, int out)
{
#ifdef __linux__
    for (;;) {
        const ssize_t count = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (count > 0)
            continue;
        if (count == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
            return false;
        break; // not supported between these files: copy by hand
    }
#endif
    static constexpr size_t kBufferSize = 1 << 20;
    QByteArray buffer(kBufferSize, Qt::Uninitialized);
    for (;;) {
        const ssize_t count = ::read(in, buffer.data(), kBufferSize);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (count == 0)
            return true;
        if (!writeBytes(out, buffer.constData(), count))
            return false;
    }
}

// Where a chain of symbolic links at path ends (path itself when it is none);
// the end need not exist yet.
QString finalTarget(const QString& path)
{
    QString current = path;
    for (int depth = 0; depth < 40; ++depth) {
        const QByteArray name = encoded(current);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        QByteArray target(static_cast<qsizetype>(info.st_size > 0 ? info.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(name.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length <= 0 || length >= target.size())
            return current;
        const QString next = QFile::decodeName(target.left(length));
        if (next.startsWith(u'/')) {
            current = next;
        } else {
            QString parent;
            QString ignored;
            splitPath(current, parent, ignored);
            current = parent + u'/' + next;
        }
    }
    return current;
}

// Takes the exclusive lock of fd, waiting for it (wait) or not.
bool lockFd(int fd, bool wait)
{
    while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

constexpr char kTemporaryPrefix[] = ".parlenta-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr int kTemporaryHexDigits = 16;

// Whether name is one of writeAtomically's temporary files: ".parlenta-",
// 16 hexadecimal digits, ".tmp".
bool isTemporaryName(const char* name)
{
    const size_t prefix = sizeof kTemporaryPrefix - 1;
    const size_t suffix = sizeof kTemporarySuffix - 1;
    if (std::strlen(name) != prefix + kTemporaryHexDigits + suffix || std::strncmp(name, kTemporaryPrefix, prefix) != 0
        || std::strcmp(name + prefix + kTemporaryHexDigits, kTemporarySuffix) != 0)
        return false;
    return std::all_of(name + prefix, name + prefix + kTemporaryHexDigits,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Creates a new temporary file in the open folder dir and holds it: open,
// with the exclusive lock taken. A clean-up may remove the new file between
// its creation and the lock; then another one is made.
FileOps::Result createTemporary(int dir, QByteArray& name, FileOps::UniqueFd& held)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A fixed short name, so that a target name of any length leaves room.
        name = kTemporaryPrefix + QUuid::createUuid().toByteArray(QUuid::Id128).left(kTemporaryHexDigits)
            + kTemporarySuffix;
        FileOps::UniqueFd fd(
            ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!fd.valid()) {
            if (errno == EEXIST)
                continue;
            return FileOps::Result::failure(errno);
        }
        if (!lockFd(fd.get(), true)) {
            // A file system without locks (ENOLCK and the like) still takes
            // the write, unheld; a clean-up there may remove it, which the
            // rename then reports.
            const int number = errno;
            if (number != ENOLCK && number != EOPNOTSUPP && number != ENOSYS && number != EINVAL) {
                fd.reset();
                ::unlinkat(dir, name.constData(), 0);
                return FileOps::Result::failure(number);
            }
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0) {
            const int number = errno;
            fd.reset();
            ::unlinkat(dir, name.constData(), 0);
            return FileOps::Result::failure(number);
        }
        if (info.st_nlink == 0)
            continue; // removed before the lock was ours
        held = std::move(fd);
        return FileOps::Result::success();
    }
    return FileOps::Result::failure(EAGAIN);
}

} // namespace

namespace FileOps {

Result Result::failure(int number)
{
    return {errorText(number), number};
}

Result Result::failure(const QString& reason)
{
    return {reason.isEmpty() ? loc::tr("Unbekannter Fehler.") : reason, 0};
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int UniqueFd::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

QString systemReason(int errorNumber)
{
    // std::error_code reads the text without the shared buffer of strerror.
    return QString::fromStdString(std::error_code(errorNumber, std::generic_category()).message());
}

QString errorText(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return loc::tr("Auf dem Datenträger ist kein Platz mehr frei.");
    case EROFS:
        return loc::tr("Der Datenträger ist schreibgeschützt.");
    case EACCES:
    case EPERM:
        return loc::tr("Dafür fehlt die Berechtigung.");
#ifdef EDQUOT
    case EDQUOT:
        return loc::tr("Das Speicherkontingent ist aufgebraucht.");
#endif
    case EIO:
        return loc::tr("Beim Lesen oder Schreiben des Datenträgers ist ein Fehler aufgetreten.");
    case ENOENT:
        return loc::tr("Die Datei oder der Ordner ist nicht vorhanden.");
    default:
        return systemReason(errorNumber);
    }
}

Result writeAll(int fd, const QByteArray& bytes)
{
    return writeBytes(fd, bytes.constData(), bytes.size()) ? Result::success() : Result::failure(errno);
}

std::optional<QByteArray> readAll(int fd, qint64 sizeHint, qint64 maxBytes)
{
    constexpr qint64 kReservedAtMost = 256 * 1024 * 1024; // the size is a hint
    QByteArray bytes;
    bytes.reserve(qsizetype(std::clamp<qint64>(sizeHint, 0, kReservedAtMost)) + 1);
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (count == 0)
            return bytes;
        if (maxBytes >= 0 && bytes.size() + count > maxBytes)
            return std::nullopt;
        bytes.append(buffer, count);
    }
}

Result syncFile(int fd)
{
    return syncFd(fd) ? Result::success() : Result::failure(errno);
}

bool entryExists(const QString& path)
{
    struct stat info {};
    return ::lstat(encoded(path).constData(), &info) == 0;
}

std::optional<FileIdentity> regularFileIdentity(const QString& path)
{
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

std::optional<FileIdentity> regularFileIdentity(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

Result writeAtomically(const QString& requested, const QByteArray& bytes, LinkAtPath link)
{
    const QString path = link == LinkAtPath::WriteItsTarget ? finalTarget(requested) : requested;
    QString parent;
    QString name;
    splitPath(path, parent, name);
    if (name.isEmpty())
        return Result::failure(EISDIR);
    const UniqueFd dir(::open(encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return Result::failure(errno);

    // Held (locked) from its creation until it has its final name, so that a
    // start-up clean-up (of this or another running copy) removes only the
    // temporary files that a crash or a kill left behind.
    QByteArray temporary;
    UniqueFd file;
    if (const Result made = createTemporary(dir.get(), temporary, file); !made.ok())
        return made;
    const auto fail = [&](int number) {
        file.reset();
        ::unlinkat(dir.get(), temporary.constData(), 0);
        return Result::failure(number);
    };

    struct stat existing {};
    const QByteArray target = encoded(name);
    const int follow = link == LinkAtPath::Replace ? AT_SYMLINK_NOFOLLOW : 0; // a replaced link keeps no target's mode
    if (::fstatat(dir.get(), target.constData(), &existing, follow) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(file.get(), existing.st_mode & 07777);

    if (!writeBytes(file.get(), bytes.constData(), bytes.size()))
        return fail(errno);
    if (!syncFd(file.get()))
        return fail(errno);
    // The written descriptor is closed (and its close checked) while a
    // duplicate of it keeps the lock until the rename.
    UniqueFd held(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    if (!held.valid())
        return fail(errno);
    if (::close(file.release()) != 0) {
        const int number = errno;
        ::unlinkat(dir.get(), temporary.constData(), 0);
        return Result::failure(number);
    }
    if (::renameat(dir.get(), temporary.constData(), dir.get(), target.constData()) != 0) {
        const int number = errno;
        ::unlinkat(dir.get(), temporary.constData(), 0);
        return Result::failure(number);
    }
    held.reset();
    syncFd(dir.get()); // the new file is in place; a folder that cannot be synced is not a failure
    return Result::success();
}

Result copyFile(const QString& source, const QString& destination)
{
    const UniqueFd in(::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid())
        return Result::failure(errno); // ENOENT here, and only here, means the source is missing
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        return Result::failure(errno);
    if (!S_ISREG(info.st_mode))
        return Result::failure(EINVAL);
    const QByteArray target = encoded(destination);
    UniqueFd out(::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.valid())
        return Result::failure(errno == ENOENT ? EIO : errno); // the destination's folder is gone
    if (!copyContents(in.get(), out.get()) || !syncFd(out.get())) {
        const int number = errno;
        out.reset();
        ::unlink(target.constData());
        return Result::failure(number);
    }
    if (::close(out.release()) != 0) {
        const int number = errno;
        ::unlink(target.constData());
        return Result::failure(number);
    }
    return Result::success();
}

Result syncFolder(const QString& folder)
{
    const UniqueFd dir(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid() || !syncFd(dir.get()))
        return Result::failure(errno);
    return Result::success();
}

Result renameEntry(const QString& from, const QString& to)
{
    if (::rename(encoded(from).constData(), encoded(to).constData()) != 0)
        return Result::failure(errno);
    return Result::success();
}

int openFolderForOwner(int dirFd, const char* name)
{
    struct stat info {};
    if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return -1;
    }
    if ((info.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmodat(dirFd, name, (info.st_mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW); // the open tells
    return ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int removeEntry(int dirFd, const char* name)
{
    struct stat info {};
    if (::fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(dirFd, name, 0) == 0 || errno == ENOENT ? 0 : errno;
    // A folder without owner rights (kept from an archive) could be neither
    // listed nor emptied.
    const int fd = openFolderForOwner(dirFd, name);
    if (fd < 0)
        return errno;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int number = errno;
        ::close(fd);
        return number;
    }
    QList<QByteArray> children;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            children.append(QByteArray(entry->d_name));
    }
    int first = 0;
    for (const QByteArray& child : children) {
        const int number = removeEntry(::dirfd(dir), child.constData());
        if (!first)
            first = number;
    }
    ::closedir(dir);
    if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT && !first)
        first = errno;
    return first;
}

namespace {

// The open folder that holds path, and the entry's name in it; invalid for a
// path whose last component is empty, "." or "..".
UniqueFd openFolderOf(const QString& path, QByteArray& entry)
{
    QString parent;
    QString name;
    splitPath(path, parent, name);
    entry = encoded(name);
    if (entry.isEmpty() || entry == "." || entry == "..") {
        errno = EINVAL;
        return {};
    }
    return UniqueFd(::open(encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

Result removeTree(const QString& path)
{
    QByteArray entry;
    const UniqueFd dir = openFolderOf(path, entry);
    if (!dir.valid())
        return errno == ENOENT ? Result::success() : Result::failure(errno);
    const int number = removeEntry(dir.get(), entry.constData());
    return number == 0 ? Result::success() : Result::failure(number);
}

Result createHeld(const QString& path, bool folder, UniqueFd& held)
{
    const QByteArray name = encoded(path);
    // A clean-up may remove the new entry between its creation and the lock;
    // then the name is free again and the entry is made anew.
    for (int attempt = 0; attempt < 5; ++attempt) {
        UniqueFd fd;
        if (folder) {
            if (::mkdir(name.constData(), 0700) != 0)
                return Result::failure(errno);
            fd.reset(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!fd.valid()) {
                if (errno == ENOENT)
                    continue;
                return Result::failure(errno);
            }
        } else {
            fd.reset(::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!fd.valid())
                return Result::failure(errno);
        }
        if (!lockFd(fd.get(), true))
            return Result::failure(errno);
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0)
            return Result::failure(errno);
        if (info.st_nlink == 0)
            continue; // removed before the lock was ours
        held = std::move(fd);
        return Result::success();
    }
    return Result::failure(EAGAIN);
}

Result holdExisting(const QString& path, UniqueFd& held)
{
    UniqueFd fd(::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || !lockFd(fd.get(), true))
        return Result::failure(errno);
    held = std::move(fd);
    return Result::success();
}

namespace {

// removeUnheld for the entry name of the open folder dir.
bool removeUnheldAt(int dir, const char* entry)
{
    struct stat before {};
    if (::fstatat(dir, entry, &before, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode)) {
        removeEntry(dir, entry);
        return true;
    }
    const UniqueFd fd(::openat(dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid() || !lockFd(fd.get(), false))
        return false; // held, or its lock cannot be checked: it stays
    // Still the entry that was locked, not one made since under that name.
    struct stat locked {};
    struct stat now {};
    if (::fstat(fd.get(), &locked) != 0 || ::fstatat(dir, entry, &now, AT_SYMLINK_NOFOLLOW) != 0
        || locked.st_dev != now.st_dev || locked.st_ino != now.st_ino)
        return false;
    removeEntry(dir, entry);
    return true;
}

} // namespace

bool removeUnheld(const QString& path)
{
    QByteArray entry;
    const UniqueFd dir = openFolderOf(path, entry);
    return dir.valid() && removeUnheldAt(dir.get(), entry.constData());
}

int removeStaleTemporaries(const QString& folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryName(entry->d_name))
            names.append(QByteArray(entry->d_name));
    }
    int removed = 0;
    for (const QByteArray& name : names) {
        if (removeUnheldAt(::dirfd(dir), name.constData()))
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace FileOps

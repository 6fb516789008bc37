#include "archiveinstaller.h"

#include "download.h"
#include "fileops.h"
#include "processrunner.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ArchiveInstaller {
namespace {

const QString kTar = QStringLiteral("/usr/bin/tar");

Failure refused()
{
    return {Failure::Kind::Refused, {}};
}

Failure diskFailure(int errorNumber)
{
    return {Failure::Kind::Disk, FileOps::errorText(errorNumber)};
}

bool isCancelled(const TaskControlPtr& control)
{
    return control && control->isCancelled();
}

// A member name that unpacks inside the root folder: relative, no "..", "."
// or empty part, no backslash (tar escapes unusual characters with one), no
// NUL, first part the root.
bool memberNameIsSafe(const QByteArray& name, const QByteArray& root)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains('\0'))
        return false;
    QList<QByteArray> parts = name.split('/');
    if (name.endsWith('/'))
        parts.removeLast();
    if (parts.isEmpty() || parts.first() != root)
        return false;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

// Adds one member's size to the total within the caps.
bool withinCaps(qint64 size, qint64& total, const Request& request)
{
    if (size < 0 || (request.maxMemberBytes >= 0 && size > request.maxMemberBytes))
        return false;
    total += size;
    return request.maxTotalBytes < 0 || total <= request.maxTotalBytes;
}

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

// The mode the entry's external attributes give (0 when they give none).
std::optional<mode_t> zipEntryType(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return std::nullopt;
    return mode_t(attributes >> 16) & S_IFMT;
}

// Reads the zip directory: every entry a plain file or folder with a safe
// name, none encrypted, within the caps.
std::optional<Failure> checkZip(zip_t* archive, const Request& request)
{
    const QByteArray root = request.root.toUtf8();
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count <= 0)
        return refused();
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        // The stored name and the one a Unicode path field gives.
        for (const zip_flags_t flags : {zip_flags_t(ZIP_FL_ENC_RAW), zip_flags_t(ZIP_FL_ENC_GUESS)}) {
            const char* name = zip_get_name(archive, index, flags);
            if (!name || !memberNameIsSafe(QByteArray(name), root))
                return refused();
        }
        const std::optional<mode_t> type = zipEntryType(archive, index);
        if (!type || (*type != 0 && *type != S_IFREG && *type != S_IFDIR))
            return refused(); // a link, device or pipe
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0)
            return refused();
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return refused();
        if (!(stat.valid & ZIP_STAT_SIZE) || !withinCaps(qint64(stat.size), total, request))
            return refused();
    }
    return std::nullopt;
}

// The folder name in parentFd, made when an earlier member did not make it;
// anything else there (a file, a link) fails the open.
int openOrMakeFolder(int parentFd, const char* name)
{
    if (::mkdirat(parentFd, name, 0755) != 0 && errno != EEXIST)
        return -1;
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A name taken twice or by another kind of entry: the archive's fault.
Failure createFailure(int errorNumber)
{
    return errorNumber == EEXIST || errorNumber == ENOTDIR || errorNumber == ELOOP || errorNumber == EISDIR
        ? refused()
        : diskFailure(errorNumber);
}

// Unpacks one file member into the open folder parentFd, reading no more
// than its declared size, its cap and what is left of the total cap allow
// (the sizes in the directory may lie; the data decides). total grows by it.
std::optional<Failure> unpackZipFile(zip_t* archive, zip_uint64_t index, int parentFd, const char* name, qint64& total,
                                     const Request& request, const TaskControlPtr& control)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return refused();
    const qint64 declared = qint64(stat.size);
    qint64 limit = declared;
    if (request.maxMemberBytes >= 0)
        limit = qMin(limit, request.maxMemberBytes);
    if (request.maxTotalBytes >= 0)
        limit = qMin(limit, request.maxTotalBytes - total);
    if (limit < 0)
        return refused();
    FileOps::UniqueFd out(::openat(parentFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.valid())
        return createFailure(errno);
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file)
        return Failure{Failure::Kind::Unpack, oneLine(QString::fromUtf8(zip_strerror(archive)))};
    const auto closeFile = qScopeGuard([file] { zip_fclose(file); });
    constexpr qint64 kBufferBytes = 256 * 1024;
    QByteArray buffer(qsizetype(kBufferBytes), Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        if (isCancelled(control))
            return Failure{Failure::Kind::Cancelled, {}};
        // One byte past the limit is asked for, so that a longer member shows.
        const qint64 wanted = qMin(kBufferBytes, limit - written + 1);
        const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(wanted));
        if (got < 0) // a damaged member, its checksum wrong
            return Failure{Failure::Kind::Unpack, oneLine(QString::fromUtf8(zip_file_strerror(file)))};
        if (got == 0)
            break;
        if (written + got > limit)
            return refused();
        if (const FileOps::Result wrote
            = FileOps::writeAll(out.get(), QByteArray::fromRawData(buffer.constData(), qsizetype(got)));
            !wrote.ok())
            return diskFailure(wrote.errorNumber);
        written += got;
    }
    if (written != declared)
        return refused();
    total += written;
    if (::close(out.release()) != 0)
        return diskFailure(errno);
    return std::nullopt;
}

// Unpacks the checked archive into tree, member by member: folders made with
// mkdirat, files created anew (never over something there, never through a
// link).
std::optional<Failure> unpackZip(zip_t* archive, const Request& request, const QString& tree,
                                 const TaskControlPtr& control)
{
    const FileOps::UniqueFd treeFd(
        ::open(QFile::encodeName(tree).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!treeFd.valid())
        return diskFailure(errno);
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char* named = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        const std::optional<mode_t> type = zipEntryType(archive, index);
        if (!named || !type)
            return refused();
        const QByteArray name(named);
        const bool folder = name.endsWith('/') || *type == S_IFDIR;
        QList<QByteArray> parts = name.split('/');
        if (name.endsWith('/'))
            parts.removeLast();
        const qsizetype folders = folder ? parts.size() : parts.size() - 1;
        FileOps::UniqueFd current;
        int at = treeFd.get();
        for (qsizetype k = 0; k < folders; ++k) {
            FileOps::UniqueFd next(openOrMakeFolder(at, parts.at(k).constData()));
            if (!next.valid())
                return createFailure(errno);
            current = std::move(next);
            at = current.get();
        }
        if (folder)
            continue;
        if (const auto failed = unpackZipFile(archive, index, at, parts.last().constData(), total, request, control))
            return failed;
    }
    return std::nullopt;
}

// Runs the program; its standard output goes to /dev/null. None on success,
// else why it failed (its text folded to one line). The engine error that the
// process runner wants from its failure function only carries the program's
// text to the catch below; it never leaves here, the text becomes an unpack
// failure.
std::optional<Failure> runProgram(const QString& program, const QStringList& arguments, const TaskControlPtr& control)
{
    QString message;
    try {
        Engine::runProcess(program, arguments, control, [&message](const QString& text) {
            message = text;
            return EngineError::convertFailed(text);
        });
    } catch (const EngineError& error) {
        if (error.isCancelled() || isCancelled(control))
            return Failure{Failure::Kind::Cancelled, {}};
        return Failure{Failure::Kind::Unpack, oneLine(message)};
    }
    return std::nullopt;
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

// Lists the tar archive twice (names, then the long form whose first
// character is the member's type and whose third field is its size) and
// checks every member.
std::optional<Failure> checkTar(const Request& request, const QString& staging, const TaskControlPtr& control)
{
    const QString names = staging + QStringLiteral("/names");
    const QString types = staging + QStringLiteral("/types");
    const QStringList common{QStringLiteral("-j"), QStringLiteral("-f"), request.archive,
                             QStringLiteral("--quoting-style=escape"), QStringLiteral("--numeric-owner")};
    const QString tar = request.program.isEmpty() ? kTar : request.program;
    if (const auto failed = runProgram(
            tar, QStringList{QStringLiteral("-t")} + common + QStringList{QStringLiteral("--index-file=") + names},
            control))
        return failed;
    if (const auto failed = runProgram(tar,
                                       QStringList{QStringLiteral("-t"), QStringLiteral("-v")} + common
                                           + QStringList{QStringLiteral("--index-file=") + types},
                                       control))
        return failed;
    const QList<QByteArray> nameLines = listedLines(names);
    const QList<QByteArray> typeLines = listedLines(types);
    if (nameLines.isEmpty() || nameLines.size() != typeLines.size())
        return refused();
    const QByteArray root = request.root.toUtf8();
    for (const QByteArray& name : nameLines) {
        if (!memberNameIsSafe(name, root))
            return refused();
    }
    qint64 total = 0;
    for (const QByteArray& line : typeLines) {
        if (!line.startsWith('-') && !line.startsWith('d'))
            return refused(); // a symbolic or hard link, device or pipe
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const qint64 size = fields.value(2).toLongLong(&ok);
        if (!ok || !withinCaps(size, total, request))
            return refused();
    }
    return std::nullopt;
}

// The folder name of the open folder parentFd holds only folders and
// regular files with one link, within the caps; links are never followed.
// Every folder gets the owner's rights first (an archive may keep a folder
// that could not be listed, emptied or moved out of); a folder that cannot
// be opened or read through is not plain.
bool treeIsPlain(int parentFd, const char* name, qint64& total, const Request& request)
{
    const int fd = FileOps::openFolderForOwner(parentFd, name);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    const auto closeDir = qScopeGuard([dir] { ::closedir(dir); });
    struct stat self {};
    if (::fstat(fd, &self) != 0 || (self.st_mode & S_IRWXU) != S_IRWXU)
        return false;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            return errno == 0;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        if (S_ISDIR(info.st_mode)) {
            if (!treeIsPlain(fd, entry->d_name, total, request))
                return false;
        } else if (!S_ISREG(info.st_mode) || info.st_nlink != 1 || !withinCaps(qint64(info.st_size), total, request)) {
            return false;
        }
    }
}

// What was unpacked into tree is exactly the root folder, a plain tree.
bool unpackedIsSafe(const QString& tree, const Request& request)
{
    const QStringList entries
        = QDir(tree).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries != QStringList{request.root})
        return false;
    const FileOps::UniqueFd treeFd(
        ::open(QFile::encodeName(tree).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    qint64 total = 0;
    if (!treeFd.valid() || !treeIsPlain(treeFd.get(), request.root.toUtf8().constData(), total, request))
        return false;
    if (request.member.isEmpty())
        return true;
    const QString folder = tree + u'/' + request.root;
    struct stat member {};
    return ::lstat(QFile::encodeName(folder + u'/' + request.member).constData(), &member) == 0
        && S_ISREG(member.st_mode) && qint64(member.st_size) > request.memberMinimumBytes;
}

// Replaces folder/root by the unpacked one; an existing one moves into the
// staging folder and goes with it.
std::optional<Failure> moveFolderIntoPlace(const QString& tree, const QString& staging, const Request& request)
{
    const QString target = request.folder + u'/' + request.root;
    const QString fresh = tree + u'/' + request.root;
    const QString previous = staging + QStringLiteral("/.previous");
    const bool hadPrevious = FileOps::entryExists(target);
    if (hadPrevious) {
        if (const FileOps::Result moved = FileOps::renameEntry(target, previous); !moved.ok())
            return diskFailure(moved.errorNumber);
    }
    if (const FileOps::Result moved = FileOps::renameEntry(fresh, target); !moved.ok()) {
        if (hadPrevious)
            FileOps::renameEntry(previous, target);
        return diskFailure(moved.errorNumber);
    }
    FileOps::syncFolder(request.folder);
    return std::nullopt;
}

// Moves the one member into folder/root, which is made when missing; a folder
// there (left by hand or an earlier run) is reused, anything else is not ours
// to replace.
std::optional<Failure> moveMemberIntoPlace(const QString& tree, const Request& request)
{
    const QString targetFolder = request.folder + u'/' + request.root;
    struct stat info {};
    if (::lstat(QFile::encodeName(targetFolder).constData(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return diskFailure(EEXIST);
    } else if (!QDir().mkdir(targetFolder)) {
        return diskFailure(errno);
    }
    const QString target = targetFolder + u'/' + request.member;
    if (const FileOps::Result moved = FileOps::renameEntry(tree + u'/' + request.root + u'/' + request.member, target);
        !moved.ok())
        return diskFailure(moved.errorNumber);
    FileOps::syncFolder(targetFolder);
    return std::nullopt;
}

} // namespace

std::optional<Failure> install(const Request& request, const TaskControlPtr& control)
{
    const bool zip = request.format == Format::Zip;
    ZipArchive archive;
    if (zip) {
        int error = 0;
        archive.reset(zip_open(QFile::encodeName(request.archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
        if (!archive)
            return refused();
        if (const auto failed = checkZip(archive.get(), request))
            return failed;
    }
    const QString staging = Download::newStagingPath(request.folder);
    FileOps::UniqueFd held;
    if (const FileOps::Result created = FileOps::createHeld(staging, true, held); !created.ok())
        return Failure{Failure::Kind::Disk, created.error};
    const auto removeStaging = qScopeGuard([&staging] { FileOps::removeTree(staging); });

    if (request.format == Format::TarBzip2) {
        if (const auto failed = checkTar(request, staging, control))
            return failed;
    }
    const QString tree = staging + QStringLiteral("/tree");
    if (!QDir().mkdir(tree))
        return diskFailure(errno);
    const auto unpacked = zip ? unpackZip(archive.get(), request, tree, control)
                              : runProgram(request.program.isEmpty() ? kTar : request.program,
                                           {QStringLiteral("-x"), QStringLiteral("-j"), QStringLiteral("-f"),
                                            request.archive, QStringLiteral("-C"), tree,
                                            QStringLiteral("--no-same-owner"), QStringLiteral("--no-same-permissions")},
                                           control);
    if (unpacked)
        return unpacked;
    if (!unpackedIsSafe(tree, request))
        return refused();
    if (isCancelled(control))
        return Failure{Failure::Kind::Cancelled, {}};
    return request.member.isEmpty() ? moveFolderIntoPlace(tree, staging, request)
                                    : moveMemberIntoPlace(tree, request);
}

QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    line = line.simplified();
    if (line.size() <= kMaxTextChars)
        return line;
    qsizetype cut = kMaxTextChars - 1;
    if (line.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return line.left(cut) + QStringLiteral("…");
}

} // namespace ArchiveInstaller

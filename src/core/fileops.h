#pragma once
// Small file operations that the stores share: an owned file descriptor, the
// checked atomic write of a whole file, a checked copy, removing a tree
// without following symbolic links, and entries held while a running program
// works on them. POSIX (Linux and macOS); any thread.
//
// Every write here is checked at each step (write, sync, close, rename), so a
// full disk or a failing device is reported with the system's reason instead
// of leaving a short file behind under the real name.

#include <QByteArray>
#include <QString>

#include <optional>

namespace FileOps {

// The outcome of a file operation: success, or the reason.
struct Result {
    QString error; // empty on success; otherwise never empty: errorText of the errno, or our own text
    int errorNumber = 0; // the errno behind the error, 0 when there is none

    bool ok() const { return error.isEmpty(); }
    static Result success() { return {}; }
    static Result failure(int errorNumber);
    static Result failure(const QString& reason);
};

// One open file descriptor, closed when the holder goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : fd_(fd)
    {
    }
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept
        : fd_(other.release())
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// The system's text for an errno value ("No space left on device").
QString systemReason(int errorNumber);

// The text shown to the user for an errno value, looked up in the app
// language for the common failures of files (no space left, a read-only
// disk, no permission, the quota used up, an input/output error, a missing
// file or folder); every other value keeps the system's text. The one such
// mapping: every failure that crosses into a message goes through it (the
// failures of Result carry it).
QString errorText(int errorNumber);

// Writes all of bytes to fd, retrying short writes and interruptions.
Result writeAll(int fd, const QByteArray& bytes);
// Reads fd from where it stands to its end, retrying interruptions; reserves
// sizeHint bytes (at most 256 MiB; a larger file just grows). None when a read
// fails or the bytes would pass maxBytes (negative: no limit).
std::optional<QByteArray> readAll(int fd, qint64 sizeHint, qint64 maxBytes = -1);
// Syncs an open file to disk.
Result syncFile(int fd);

// Whether anything, a dangling symbolic link included, has this path.
bool entryExists(const QString& path);

// What tells one version of a file from another without reading it. A file
// replaced by another (a new inode), written to, or touched in its status
// (modes, links, a rename of it) gets another identity; the times are kept to
// the nanosecond.
struct FileIdentity {
    qint64 size = 0;
    quint64 inode = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedSeconds = 0; // the status change time (ctime), which no program can set back
    qint64 changedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the regular file at path, without following a symbolic link
// there; none for anything else or nothing.
std::optional<FileIdentity> regularFileIdentity(const QString& path);
// The identity of an open regular file; none for anything else.
std::optional<FileIdentity> regularFileIdentity(int fd);

// What writeAtomically does with a symbolic link at the path.
enum class LinkAtPath {
    Replace, // the link itself is replaced by the new file (stores' own files)
    WriteItsTarget, // the file the link leads to is replaced (a user's export destination)
};

// Replaces the file at path with bytes, or creates it: the bytes go to a
// hidden temporary file (".parlenta-<hex>.tmp") in the same folder, which is
// written, synced to disk, closed and then renamed over path; the folder is
// synced after the rename. On any failure the file at path is as it was and
// the temporary file is gone. A replaced file keeps its permissions. The
// temporary file is held (see held entries below) from its creation until it
// has its final name, so that removeStaleTemporaries leaves it alone (on a
// file system without locks it is written unheld).
Result writeAtomically(const QString& path, const QByteArray& bytes, LinkAtPath link = LinkAtPath::Replace);

// Copies the regular file source to the new file destination (which must not
// exist) and syncs it. On failure no part of destination remains. A missing
// source gives ENOENT in errorNumber.
Result copyFile(const QString& source, const QString& destination);

// Syncs a folder's entries (after files were renamed or created in it).
Result syncFolder(const QString& folder);

// Renames from to to in one step, replacing what is at to as rename(2) does.
Result renameEntry(const QString& from, const QString& to);

// Opens the folder name of the open folder dirFd for reading, first giving it
// the owner's read, write and search rights when it lacks one (its other
// bits stay). Never follows a link; -1 with errno on failure (ENOTDIR for
// anything but a folder).
int openFolderForOwner(int dirFd, const char* name);

// Removes one entry of the open folder dirFd: a folder with its contents, any
// other entry (a symbolic link included) by unlinking it. Never follows a
// link; a folder lacking the owner's rights gets them first. Goes on past
// failures (what cannot be removed stays) and returns the first one's errno,
// 0 when all is gone.
int removeEntry(int dirFd, const char* name);

// Removes path (a folder with its contents, or any other entry) without
// following a symbolic link at path or inside it. Fails with the first
// reason when something could not be removed; nothing at path counts as done.
Result removeTree(const QString& path);

// Held entries. Work in progress that lies in a shared folder (a download's
// partial file, an unpacking folder) is held by the program doing it: its
// open descriptor carries an exclusive flock for as long as the work runs,
// and the lock ends with the descriptor (closed, or the program gone). A
// clean-up at start-up removes such entries with removeUnheld(), which takes
// the lock first, so another running copy's work is never removed, only what
// a crash left behind.

// Creates path as a new empty file (mode 0600), or with folder a new folder
// (mode 0700), opens it and holds it in held. Fails when anything is at path.
Result createHeld(const QString& path, bool folder, UniqueFd& held);

// Opens the file or folder at path (never a symbolic link) and holds it,
// waiting while another holder, in this or another program, has it. Work that
// must not run at the same time as the same work elsewhere (the update of one
// document) runs while it is held.
Result holdExisting(const QString& path, UniqueFd& held);

// Removes path (as removeTree does) unless a running program holds it; an
// entry that is neither a file nor a folder is never held and simply goes.
// Returns whether it was removed.
bool removeUnheld(const QString& path);

// Removes the temporary files of writeAtomically directly inside folder that
// no write holds any more (a crash or a kill cut the write short); the
// temporary file of a write under way, in this or another running program,
// stays. The folder itself must not be a symbolic link, and nothing inside it
// is followed: a link under such a name is removed as a link. Returns how many
// were removed.
int removeStaleTemporaries(const QString& folder);

} // namespace FileOps

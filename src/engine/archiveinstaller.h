#pragma once
// The one way a downloaded archive is unpacked into the models folder: the
// whisper models' Core ML encoder packages (zip, unpacked with libzip) and
// the diarization segmentation model (bzip2-compressed tar, "/usr/bin/tar").
//
// Steps, each of which must pass:
// 1. the archive is listed before anything is unpacked (libzip for zip, "tar
//    -t" for tar): every member has a safe name (relative, no "..", "." or
//    empty part, no backslash, first part the expected root folder), is a
//    plain file or folder (no symbolic or hard link, device or pipe, nothing
//    encrypted) and is no larger than maxMemberBytes; together they hold at
//    most maxTotalBytes;
// 2. it is unpacked into a fresh staging folder inside the target folder,
//    created and held (FileOps::createHeld) so that another running copy's
//    clean-up leaves it alone; a zip member by member, each file created anew
//    and never through a link, refused as soon as its data passes its
//    declared size or its cap or all together pass the total cap (the
//    directory's sizes may lie), a damaged member (wrong checksum) failing;
// 3. the unpacked tree is walked without following links: exactly the root
//    folder, holding only folders and regular files with a single link, each
//    within maxMemberBytes and all within maxTotalBytes; every folder gets
//    the owner's rights first, so that none kept from the archive hides its
//    contents or blocks the move and the clean-up;
// 4. only then is it moved into place: the whole root folder (an existing one
//    is replaced and goes with the staging folder), or one member file of it.
// The staging folder goes on every path; the archive stays (the caller owns it).
//
// Blocks its thread (a worker); a cancelled control terminates the unpacking
// program or stops the zip between reads. Any thread.

#include "backgroundtask.h"

#include <QString>

#include <optional>

namespace ArchiveInstaller {

enum class Format { Zip, TarBzip2 };

struct Request {
    QString archive; // the archive file
    Format format = Format::Zip;
    QString folder; // where staging happens and the result goes
    QString root; // the one top folder of every member
    QString member; // empty: the whole root folder goes into place; else this file inside it (a relative path)
    qint64 memberMinimumBytes = 0; // with a member: it must be larger
    qint64 maxMemberBytes = -1; // negative: no cap
    qint64 maxTotalBytes = -1; // negative: no cap
    QString program; // tar only; empty: "/usr/bin/tar"; tests put a stand-in here
};

struct Failure {
    enum class Kind {
        Cancelled, // the control was cancelled
        Refused, // the archive is not a plain tree of the root folder, or too large
        Unpack, // the unpacking program failed or could not start, or a zip member is damaged: detail is the text
        Disk, // a folder could not be made or moved: detail is the system's reason
    };
    Kind kind = Kind::Refused;
    QString detail;
    bool operator==(const Failure&) const = default;
};

// Unpacks and moves into place as described above; none on success.
std::optional<Failure> install(const Request& request, const TaskControlPtr& control);

// A program's text as one line of at most kMaxTextChars characters: control
// characters and line breaks become blanks, runs of blanks one, and a longer
// text is cut and ends with "…".
constexpr qsizetype kMaxTextChars = 500;
QString oneLine(const QString& text);

} // namespace ArchiveInstaller

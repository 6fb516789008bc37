/*
 * Turns the interview recordings left in a folder into entries ready for storing. collect() takes
 * them oldest first through open, lock, check, measuring and header repair; a file that fails a
 * step is skipped where it lies, and only one that is too short is deleted. The descriptor that
 * carries the lock moves into the entry, so the lock lasts while a copy of hold is alive.
 */
#include "recordingrecovery.h"

#include "interviewsession.h"
#include "wavfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMinDurationMs = 1000;

} // namespace

namespace RecordingRecovery {

QList<Recovered> collect(const QString& folder)
{
    QList<Recovered> found;
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("interview-*.wav")}, QDir::Files,
                                                             QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString path = entry.absoluteFilePath();
        auto fd = std::make_shared<FileOps::UniqueFd>(
            ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (!fd->valid())
            continue;
        // Held: a running interview records into it.
        if (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Looked at only under the lock: the file may have been unlinked between open and flock,
        // which leaves a descriptor with a link count of 0.
        struct stat info {};
        if (::fstat(fd->get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink == 0)
            continue;
        const qint64 size = qint64(info.st_size);
        const qint64 durationMs = WavFile::durationMsOfBytes(size, InterviewSession::kSampleRate);
        if (durationMs < kMinDurationMs) {
            QFile::remove(path);
            continue;
        }
        // Comes from the stat made before the header is patched, since that write would move the
        // modification time to now.
        const QDateTime recordedAt = QDateTime::fromSecsSinceEpoch(qint64(info.st_mtim.tv_sec));
        // A header that cannot be written leaves the recording where it is.
        qint64 dataBytes = size - WavFile::kHeaderBytes;
        if (!WavFile::patchSizes(fd->get(), dataBytes, InterviewSession::kSampleRate).ok())
            continue;
        Recovered recovered;
        recovered.path = path;
        recovered.recordedAt = recordedAt;
        recovered.durationMs = durationMs;
        recovered.hold = std::move(fd);
        found.append(std::move(recovered));
    }
    return found;
}

} // namespace RecordingRecovery

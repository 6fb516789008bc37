#pragma once
// What a crash (or a killed program) left of live interviews: their
// recordings in the private temporary folder, "interview-<uuid>.wav". A
// recording that a running interview holds (its flock) is never touched. One
// with at least a second of audio gets its header repaired (the sizes of the
// whole samples the file holds) and is handed out, held, for storing; a
// shorter one is removed. Any thread (the storage queue).

#include "fileops.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

namespace RecordingRecovery {

struct Recovered {
    QString path;
    QDateTime recordedAt; // when the recording last grew
    qint64 durationMs = 0;
    std::shared_ptr<FileOps::UniqueFd> hold; // keeps the file held until it is stored
};

// The recordings left in folder, oldest first.
QList<Recovered> collect(const QString& folder);

} // namespace RecordingRecovery

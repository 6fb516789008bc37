#pragma once
// The two model files of the diarization program in the models folder (the
// folder of the whisper models): the pyannote segmentation model, which comes
// as a bzip2-compressed tar archive, and the 3D-Speaker CAM++ embedding model,
// which comes as one file. ensure() downloads what is missing from the release
// downloads of the sherpa-onnx project and returns both locations; once both
// files exist it returns them without touching the network.
//
// Settings (the program's settings, handed to Config::fromSettings):
// "diarizationModelHost" is the host the fixed release paths are appended to
// (default "https://github.com"); "diarizationModelMinimumBytes" is the size a
// download, and the unpacked segmentation model, must exceed (tests lower it);
// "diarizationModelMaxBytes" (default 1 GiB, far above the real models of
// about 6 and 28 MB) is the most a download, one unpacked member and all of
// them together may hold.
//
// Downloads follow the model store's rules (Download): 2xx only, complete,
// streamed into the models folder under a unique held name, then renamed into
// place, so an existing file is only ever replaced by a complete new one;
// redirects only to http and https, never from https to http.
//
// The archive is installed by the one archive installer (ArchiveInstaller):
// listed by "/usr/bin/tar" and checked (plain files and folders inside
// "sherpa-onnx-pyannote-segmentation-3-0" only, hard links refused, each and
// all members within the maximum size), unpacked into a fresh held staging
// folder inside the models folder, the tree walked again, and only
// "sherpa-onnx-pyannote-segmentation-3-0/model.onnx" moved into place; the
// staging folder and the archive always go. Tar's text of a failure is folded
// to one line of at most 500 characters.
//
// Threads: ensure() blocks its calling thread, a worker that may run an event
// loop (a TaskRunner job; never the GUI thread). One ensure() runs at a time
// in the process: a second caller waits for the first to end and then looks
// at the folder again, so it downloads only what is still missing (a first
// caller's cancellation or failure is not its own). Cancelling the control
// ends a waiting caller, aborts a running download (its file is deleted) or
// terminates tar. The status callback runs on the calling thread.

#include "backgroundtask.h"
#include "download.h"
#include "failure.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QSettings;

namespace DiarizationModels {

// Where the two files lie.
struct Files {
    QString seg; // <dir>/sherpa-onnx-pyannote-segmentation-3-0/model.onnx
    QString emb; // <dir>/3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx
};

// Why ensure() gave no files.
struct Failure {
    enum class Kind {
        Cancelled, // the control was cancelled
        Download, // a download failed: see download
        Archive, // the archive is not a plain tree of the expected folder
        Unpack, // tar failed or could not start: detail is its trimmed error text (or "Exit <status>" when that is not UTF-8)
        Missing, // a model file is still missing after the steps
    };
    Kind kind = Kind::Missing;
    DownloadFailure download; // Download only
    QString detail; // Unpack only

    // The user-facing reason in the app language ("Download fehlgeschlagen: …",
    // tar's text, …); empty for Cancelled.
    QString text() const;
    // Its shape outside the speaker room: Cancelled, or Failed with text().
    ::Failure failure() const { return kind == Kind::Cancelled ? ::Failure::cancelled() : ::Failure::failed(text()); }
    bool operator==(const Failure&) const = default;
};

// Either files (success) or a failure.
struct Outcome {
    std::optional<Files> files;
    std::optional<Failure> failure;
};

// What ensure() works with; fromSettings() reads it from the settings.
struct Config {
    static constexpr qint64 kDefaultMinimumBytes = 1000000;
    static constexpr qint64 kDefaultMaximumBytes = 1LL << 30;

    QString dir; // the models folder
    QUrl host; // scheme and host (and an optional path) the fixed paths are appended to
    qint64 minimumBytes = kDefaultMinimumBytes;
    qint64 maximumBytes = kDefaultMaximumBytes;

    static QString hostKey(); // "diarizationModelHost"
    static QString minimumBytesKey(); // "diarizationModelMinimumBytes"
    static QString maximumBytesKey(); // "diarizationModelMaxBytes"
    static QUrl defaultHost(); // "https://github.com"
    // dir(), the host setting (or the default) and the minimum size setting
    // (or the default, also for a value that is not a whole number ≥ 0), the
    // maximum size setting (or the default, also for one that is not > 0).
    static Config fromSettings(const QSettings& settings);
};

// The fixed paths on the host.
QString segArchivePath(); // "/k2-fsa/sherpa-onnx/releases/download/speaker-segmentation-models/…tar.bz2"
QString embPath(); // "/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/…onnx"
// host joined with a fixed path (a final slash of the host is dropped).
QUrl segArchiveURL(const QUrl& host);
QUrl embURL(const QUrl& host);

// The models folder ("<app data>/models"), created with its parents on each
// call; a failure to create it is ignored.
QString dir();
// The two locations inside folder.
Files files(const QString& folder);
// Both files exist in folder (existence only).
bool installed(const QString& folder);

// Removes a model file that the diarization program could not load, so that
// the next ensure() downloads it again; a failure to remove it is ignored.
void discard(const QString& modelFile);

// Makes sure both files are in config.dir (see above). status is called with
// "Lade Sprecher-Modelle (einmalig)…" at most once, and only by a call that
// has something to download. control may be null (nothing can then cancel it).
Outcome ensure(const std::function<void(const QString&)>& status, const TaskControlPtr& control, const Config& config);

} // namespace DiarizationModels

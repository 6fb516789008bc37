#pragma once
// The acoustic speaker separation of one 16 kHz mono WAV file: runs our
// sherpa-diarize program with its fixed command line, passes its progress on
// and reads its result lines into spans sorted by start time. Stateless;
// diarize() blocks the calling worker thread (never the GUI thread) until the
// program has ended, and several calls may run at once.
//
// The program's contract:
//   arguments  --clustering.cluster-threshold=<t> or --clustering.num-clusters=<n>,
//              --segmentation.pyannote-model=<path>, --embedding.model=<path>,
//              --embedding.provider=cpu, --segmentation.provider=cpu,
//              --embedding.num-threads=<k>, --segmentation.num-threads=<k>,
//              --min-duration-on=0.3, --min-duration-off=0.5, <wav path>
//   stdout     result lines "0.318 -- 6.865 speaker_00" (C-locale numbers)
//   stderr     progress lines "progress 42.50%"; everything else is ignored
//   status     0 on success; 3 when the segmentation model and 4 when the
//              embedding model cannot be loaded; it ends promptly on SIGTERM

#include "backgroundtask.h"
#include "diarizererror.h"
#include "speakerspan.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace Diarizer {

// The share done, as a fraction 0...1 and as the whole percent read from the
// line's digits ("progress 29.00%" gives 29, never 28 through rounding);
// called on the thread that runs diarize(), only when the whole percent
// changes.
using Progress = std::function<void(double fraction, int wholePercent)>;

// Bounds of one run. The time limit grows with the audio: base plus
// perAudioSecond for every second of the WAV file. Past it, or once standard
// output passes maxOutputBytes, the program gets SIGTERM, then SIGKILL after
// killGrace, and the run fails. A cancelled run escalates the same way.
struct RunLimits {
    std::chrono::milliseconds base{std::chrono::minutes(5)};
    double perAudioSecond = 2.0;
    std::chrono::milliseconds killGrace{std::chrono::seconds(5)};
    qsizetype maxOutputBytes = qsizetype(16) << 20;
};

// The executable: "sherpa-diarize" in the resources folder, else the
// development copy "Developer/Parlenta/vendor/sherpa-diarize" below the home
// folder; each only when it is an executable file.
std::optional<QString> cliPath();

// The threads handed to the program: performance cores clamped to 2...8,
// without them the active processors clamped to 2...8.
int performanceCoreCount();
int performanceCoreCountFor(std::optional<int> performanceCores, int activeProcessors);

// Separates the speakers of wav. numClusters >= 1 fixes the count, below 1 the
// threshold decides. Returns the spans sorted by start (stable), possibly
// none. Throws DiarizerError: cliNotFound (nothing started), cancelled (the
// control was cancelled and the program did not succeed), failed with the
// launch error, "Exit <status>" (the signal number when killed),
// "Zeitlimit überschritten", "Ausgabe zu groß" or, when the program says a
// model does not load (status 3 or 4), "Ein Sprecher-Modell ließ sich nicht
// laden; …": that model file is then removed (DiarizationModels::discard), so
// that the next DiarizationModels::ensure() downloads it again. The
// program's standard error is never part of an error.
QList<SpeakerSpan> diarize(const QString& wav, const QString& segModel, const QString& embModel, double threshold,
                           int numClusters, const TaskControlPtr& control, const Progress& progress = {},
                           const RunLimits& limits = {});

} // namespace Diarizer

#pragma once
// The acoustic speaker detection: the diarization models (fetched when
// missing), a 16 kHz mono WAV copy of the audio, the diarization program run
// with a fixed speaker count or the clustering threshold, and the transcript's
// segments put under numbered speaker labels. Both the detection of a stored
// entry and the live interview's separations go through it.
//
// Made once by the program and handed to its users. Its operations block the
// calling worker thread (never the GUI thread); any number may run at once,
// since the object does not change after its construction. Failures leave it
// as a Failure, never as an exception.

#include "backgroundtask.h"
#include "diarizationmodels.h"
#include "diarizer.h"
#include "failure.h"
#include "speakerspan.h"
#include "speakertext.h"
#include "transcript.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class SpeakerDetection {
public:
    // Passed to every run that does not fix the number of speakers.
    static constexpr double kClusterThreshold = 0.9;

    // Where a run is; reported on the thread that runs it.
    struct Stage {
        enum class Kind {
            Models, // the models are being downloaded (only when something is missing)
            Audio, // the WAV copy of the audio is being made
            Separating, // the program runs: percent is its whole percent done
        };
        Kind kind = Kind::Models;
        int percent = 0;
        bool operator==(const Stage&) const = default;
    };
    using Progress = std::function<void(const Stage&)>;

    // What a separation found.
    struct Speakers {
        SpeakerText text; // the segments under speaker labels, or the plain transcript below two speakers
        int clusterCount = 0; // the distinct clusters of the program's spans, whether they won a segment or not
    };
    struct Outcome {
        std::optional<Speakers> speakers;
        Failure failure; // without speakers: why there are none
    };
    struct ModelsOutcome {
        std::optional<DiarizationModels::Files> files;
        Failure failure; // without files: why there are none
    };

    // The replaceable parts; each empty one takes the real one.
    struct Dependencies {
        // The models' folder, host and sizes, as the program's settings say
        // now; none: the defaults and the models folder DiarizationModels::dir().
        std::function<DiarizationModels::Config()> config;
        // none: DiarizationModels::ensure.
        std::function<DiarizationModels::Outcome(const std::function<void(const QString&)>& status,
                                                 const TaskControlPtr& control,
                                                 const DiarizationModels::Config& config)>
            ensureModels;
        // none: Diarizer::diarize with the default limits.
        std::function<QList<SpeakerSpan>(const QString& wav, const DiarizationModels::Files& models, double threshold,
                                         int numClusters, const TaskControlPtr& control,
                                         const Diarizer::Progress& progress)>
            diarize;
    };

    explicit SpeakerDetection(Dependencies dependencies = {});

    // The models' configuration as it is now. Reads the settings: call it on
    // the thread that starts a run, and hand the value to the run.
    DiarizationModels::Config config() const;

    // The model files, downloaded when missing (Stage::Models before a
    // download). Fails with "Sprechertrennung fehlgeschlagen: <reason>", or
    // as cancelled.
    ModelsOutcome models(const DiarizationModels::Config& config, const TaskControlPtr& control,
                         const Progress& progress = {}) const;

    // Separates the speakers of wav, a 16 kHz mono WAV file, with models:
    // numClusters >= 1 fixes their number, below 1 kClusterThreshold decides.
    // The segments are then labelled with the speakers found. Fails with the
    // diarizer's text, or as cancelled when control is cancelled by the end.
    Outcome separate(const QString& wav, const DiarizationModels::Files& models,
                     const QList<TranscriptSegment>& segments, int numClusters, const TaskControlPtr& control,
                     const Progress& progress = {}) const;

    // The whole detection of any audio file the decoder reads: the models,
    // then (Stage::Audio) the WAV copy, which goes whatever happens, then the
    // separation. Fails with the first failing step's text, or as cancelled.
    Outcome detect(const QString& audio, const DiarizationModels::Config& config,
                   const QList<TranscriptSegment>& segments, int numClusters, const TaskControlPtr& control,
                   const Progress& progress = {}) const;

private:
    Dependencies dependencies_;
};

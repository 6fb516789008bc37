/*
 * Chains the steps of speaker detection and turns the exceptions of each into a Failure value.
 * detect() runs models(), then makes the WAV copy, then calls separate(); the latter two methods
 * also work alone for callers that already have a WAV file. The real work goes through the three
 * functions in dependencies_, which the constructor fills in and nothing changes afterwards.
 * Cancellation is checked again after each step, because a step may succeed although the control
 * was cancelled meanwhile.
 */
#include "speakerdetection.h"

#include "decoder.h"
#include "diarizererror.h"

#include <QFile>
#include <QScopeGuard>
#include <QSet>

namespace {

// A null control means that the run cannot be cancelled.
bool cancelled(const TaskControlPtr& control)
{
    return control && control->isCancelled();
}

// Counts ids, not spans: clusters 0, 1, 0 give 2.
int distinctClusters(const QList<SpeakerSpan>& spans)
{
    QSet<qint64> clusters;
    for (const SpeakerSpan& span : spans)
        clusters.insert(span.speaker);
    return int(clusters.size());
}

} // namespace

SpeakerDetection::SpeakerDetection(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
    // Filling each gap here lets the methods call the functions without testing them. The folder
    // is looked up, and created if needed, on each config() call, not at construction.
    if (!dependencies_.config)
        dependencies_.config = [] {
            DiarizationModels::Config config;
            config.dir = DiarizationModels::dir();
            config.host = DiarizationModels::Config::defaultHost();
            return config;
        };
    if (!dependencies_.ensureModels)
        dependencies_.ensureModels = &DiarizationModels::ensure;
    if (!dependencies_.diarize) {
        dependencies_.diarize = [](const QString& wav, const DiarizationModels::Files& models, double threshold,
                            int numClusters, const TaskControlPtr& control, const Diarizer::Progress& progress) {
            return Diarizer::diarize(wav, models.seg, models.emb, threshold, numClusters, control, progress);
        };
    }
}

DiarizationModels::Config SpeakerDetection::config() const
{
    return dependencies_.config();
}

SpeakerDetection::ModelsOutcome SpeakerDetection::models(const DiarizationModels::Config& config,
                                                         const TaskControlPtr& control, const Progress& progress) const
{
    ModelsOutcome outcome;
    try {
        // The status text is dropped; the call itself is the signal that a download is about to
        // start.
        const DiarizationModels::Outcome ensured = dependencies_.ensureModels(
            [&progress](const QString&) {
                if (progress)
                    progress({Stage::Kind::Models, 0});
            },
            control, config);
        if (!ensured.files) {
            // An outcome with neither files nor failure falls back to a default Failure, whose
            // kind is Missing, so the caller still gets a reason.
            const Failure failure = ensured.failure.value_or(DiarizationModels::Failure{}).failure();
            if (failure.isCancelled())
                throw DiarizerError::cancelled();
            throw DiarizerError::failed(failure.text);
        }
        // Files that already exist are returned even under a cancelled control, so the
        // cancellation is caught here.
        if (cancelled(control))
            throw DiarizerError::cancelled();
        outcome.files = ensured.files;
    } catch (const std::exception& error) {
        outcome.failure = failureOf(error);
    }
    return outcome;
}

SpeakerDetection::Outcome SpeakerDetection::separate(const QString& wav, const DiarizationModels::Files& models,
                                                     const QList<TranscriptSegment>& segments, int numClusters,
                                                     const TaskControlPtr& control, const Progress& progress) const
{
    Outcome outcome;
    try {
        // Only the whole percent is passed on; the fraction is not used.
        const QList<SpeakerSpan> spans
            = dependencies_.diarize(wav, models, kClusterThreshold, numClusters, control, [&progress](double, int percent) {
                  if (progress)
                      progress({Stage::Kind::Separating, percent});
              });
        // Diarizer::diarize() returns the spans of a successful run even after a cancel; this
        // check discards them before any labelling.
        if (cancelled(control))
            throw DiarizerError::cancelled();
        outcome.speakers = Speakers{Diarizer::speakerLabeledText(segments, spans), distinctClusters(spans)};
    } catch (const std::exception& error) {
        outcome.failure = failureOf(error);
    }
    return outcome;
}

SpeakerDetection::Outcome SpeakerDetection::detect(const QString& audio, const DiarizationModels::Config& config,
                                                   const QList<TranscriptSegment>& segments, int numClusters,
                                                   const TaskControlPtr& control, const Progress& progress) const
{
    // The models come first, so a failed download costs no audio decoding.
    const ModelsOutcome prepared = models(config, control, progress);
    if (!prepared.files)
        return {std::nullopt, prepared.failure};
    // Declared outside the try block so that the handler can delete the file. It is still empty
    // when the extraction itself threw, and set when the cancellation check did.
    QString wav;
    try {
        if (progress)
            progress({Stage::Kind::Audio, 0});
        wav = Engine::extractWav(audio, control);
        if (cancelled(control))
            throw DiarizerError::cancelled();
    } catch (const std::exception& error) {
        if (!wav.isEmpty())
            QFile::remove(wav);
        return {std::nullopt, failureOf(error)};
    }
    // The copy goes whatever the separation does.
    const auto removeWav = qScopeGuard([&wav] { QFile::remove(wav); });
    // The guard runs only after the result has been built, so the WAV file exists for the whole
    // separation.
    return separate(wav, *prepared.files, segments, numClusters, control, progress);
}

// The speaker detection service: the whole run with the real sherpa-diarize
// on the synthetic models and two espeak-ng voices (through the real FFmpeg
// copy of the audio), and, on scripted models and separations, how each
// failing step ends the run and what the labels make of the spans.
#include "apppaths.h"
#include "diarizationmodels.h"
#include "diarizererror.h"
#include "privatetempfolder.h"
#include "speakerdetection.h"
#include "voices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>

namespace {

// What the private temporary folder, where the WAV copy goes, holds.
QStringList privateTempFiles()
{
    // Hidden entries are listed too, or a leftover whose name starts with a dot would go unseen.
    // With "." and ".." left out, a clean folder gives an empty list.
    return QDir(AppPaths::privateTempDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

TranscriptSegment segment(int startMs, int endMs, const QString& text)
{
    return TranscriptSegment{QUuid::createUuid(), startMs, endMs, text, {}};
}

using Stage = SpeakerDetection::Stage;

// A detection whose models and separation the test scripts.
struct Scripted {
    // By default both model files are given and there is no failure, so a case that scripts
    // nothing gets past the models step. The paths need not exist: the scripted separation ignores
    // them.
    DiarizationModels::Outcome models{
        DiarizationModels::Files{QStringLiteral("/m/seg.onnx"), QStringLiteral("/m/emb.onnx")}, std::nullopt};
    bool downloads = false; // the models call their status, as a download does
    QList<SpeakerSpan> spans;
    std::optional<DiarizerError> separationError;
    bool cancelWhileSeparating = false;
    // Atomic, so the count holds even if the separation is called on another thread than the one
    // that reads it.
    std::atomic<int> separations{0};

    // Both callbacks hold a pointer to this object, so it must outlive the detection. They read
    // the fields when called, so a field changed after this call still counts.
    SpeakerDetection detection()
    {
        SpeakerDetection::Dependencies parts;
        parts.ensureModels = [this](const std::function<void(const QString&)>& status, const TaskControlPtr&,
                                    const DiarizationModels::Config&) {
            if (downloads)
                status(QStringLiteral("Lade Sprecher-Modelle (einmalig)…"));
            return models;
        };
        parts.diarize = [this](const QString&, const DiarizationModels::Files&, double, int,
                               const TaskControlPtr& control, const Diarizer::Progress& progress) {
            ++separations;
            // The 50 comes back as the number in the Separating stage, which
            // LabelsAndClusterCountOfTheSpans checks.
            progress(0.5, 50);
            // The cancel does not stop this callback: without a scripted error it still returns
            // its spans. The detection therefore has to notice the cancel on the control and not
            // by a thrown error.
            if (cancelWhileSeparating)
                control->cancel();
            if (separationError)
                throw *separationError;
            return spans;
        };
        return SpeakerDetection(std::move(parts));
    }
};

QString toneWav(const QString& folder)
{
    const QString path = folder + QStringLiteral("/tone.wav");
    // "-n" means no input file: sox makes four seconds of a 440 Hz sine itself and writes them as
    // 16 kHz mono with 16 bits.
    runTool(QStringLiteral("sox"),
            {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"),
             QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("synth"),
             QStringLiteral("4"), QStringLiteral("sine"), QStringLiteral("440")});
    return path;
}

} // namespace

TEST(SpeakerDetectionRun, TwoVoicesBecomeTwoNumberedSpeakersWithTheRealProgram)
{
    // Stands before everything that may write a temporary file and lives past the leftover check
    // on the last line.
    PrivateTempFolder temp; // this case's own
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DiarizationModels::Config config;
    config.dir = dir.filePath(QStringLiteral("models"));
    // The host is never asked: both models are in place.
    config.host = QUrl(QStringLiteral("http://127.0.0.1:9"));
    const DiarizationModels::Files models = DiarizationModels::files(config.dir);
    // QFile::copy makes no folders, so the one for the segmentation model has to exist before the
    // copies.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(models.seg).path()));
    const QString synthetic = QStringLiteral(PARLENTA_DIARIZATION_TEST_MODELS);
    ASSERT_TRUE(QFile::copy(synthetic + QStringLiteral("/segmentation.onnx"), models.seg));
    ASSERT_TRUE(QFile::copy(synthetic + QStringLiteral("/embedding.onnx"), models.emb));

    // 22.05 kHz voices: the copy resamples them.
    const auto [english, german] = writeTwoVoices(dir.path());
    const QString joined = dir.filePath(QStringLiteral("joined.wav"));
    // With several inputs sox writes them one after the other, so the German voice starts exactly
    // where the English one ends.
    runTool(QStringLiteral("sox"), {english, german, joined});
    // "soxi -D" prints the length in seconds. The cast cuts the fraction of a millisecond: 1.2345
    // s becomes 1234.
    const int jointMs
        = int(runTool(QStringLiteral("soxi"), {QStringLiteral("-D"), english}).trimmed().toDouble() * 1000);
    const int endMs = int(runTool(QStringLiteral("soxi"), {QStringLiteral("-D"), joined}).trimmed().toDouble() * 1000);
    // The segments meet at the joint of the two recordings, so each holds one voice and the
    // expected label of each is certain.
    const QList<TranscriptSegment> segments
        = {segment(0, jointMs, QStringLiteral("Hello there.")), segment(jointMs, endMs, QStringLiteral("Guten Tag."))};

    QList<Stage> stages;
    const SpeakerDetection detection;
    const SpeakerDetection::Outcome outcome
        = detection.detect(joined, config, segments, 2, std::make_shared<TaskControl>(),
                           [&stages](const Stage& stage) { stages << stage; });
    // An assertion and not an expectation, because the lines below read through the optional.
    ASSERT_TRUE(outcome.speakers) << outcome.failure.text.toStdString();
    EXPECT_EQ(outcome.speakers->clusterCount, 2);
    EXPECT_TRUE(outcome.speakers->text.labelled);
    EXPECT_EQ(outcome.speakers->text.text, QStringLiteral("Sprecher 1: Hello there.\nSprecher 2: Guten Tag."));
    ASSERT_FALSE(stages.isEmpty());
    // The first stage being Audio also shows that the copied files were accepted as installed: a
    // download would have put a Models stage before it.
    EXPECT_EQ(stages.first(), (Stage{Stage::Kind::Audio, 0})) << "nothing to download";
    // How often the real program reports its progress is left open, so only the kind of the later
    // stages is checked, not their number or values.
    for (qsizetype i = 1; i < stages.size(); ++i)
        EXPECT_EQ(stages[i].kind, Stage::Kind::Separating);
    EXPECT_TRUE(privateTempFiles().isEmpty()) << privateTempFiles().join(u' ').toStdString();
}

// Each step that fails ends the run with its own text (or as cancelled), the
// later steps do not run, and no WAV copy stays behind.
TEST(SpeakerDetectionRun, AFailingStepEndsTheRunWithItsText)
{
    PrivateTempFolder temp; // this case's own
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tone = toneWav(dir.path());
    // Named like a WAV file but filled with plain text: the file opens, and it is the decoding
    // that fails.
    const QString notAudio = dir.filePath(QStringLiteral("notes.wav"));
    {
        // The block closes the file, so its bytes are written out before a case reads it.
        QFile file(notAudio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no audio in here");
    }
    DiarizationModels::Failure downloadFailed;
    downloadFailed.kind = DiarizationModels::Failure::Kind::Download;
    downloadFailed.download.reason = DownloadFailure::Reason::Status;
    downloadFailed.download.status = 404;
    DiarizationModels::Failure cancelledDownload;
    cancelledDownload.kind = DiarizationModels::Failure::Kind::Cancelled;

    struct Case {
        const char* name;
        // Changes the script in place: the atomic member makes Scripted impossible to copy or
        // return from a variable.
        std::function<void(Scripted&)> script;
        QString audio;
        // The case with undecodable audio has none either, though it is not a cancel. The check
        // below picks it out by its path first.
        std::optional<QString> text; // none: cancelled
        // How often the separation must have been called: 0 when an earlier step ends the run, 1
        // when the separation itself fails or is cancelled.
        int separations;
    };
    // The cases follow the order of the run: models, audio, separation. An empty models outcome
    // has neither files nor a failure, and must still end with the text of a default Failure
    // instead of going on without models.
    const Case cases[] = {
        {"the models do not download",
         [&](Scripted& s) {
             s.models = {std::nullopt, downloadFailed};
         },
         tone, DiarizerError::failed(downloadFailed.text()).description(), 0},
        {"the download is cancelled",
         [&](Scripted& s) {
             s.models = {std::nullopt, cancelledDownload};
         },
         tone, std::nullopt, 0},
        {"the models are missing without a reason", [](Scripted& s) { s.models = {}; }, tone,
         DiarizerError::failed(DiarizationModels::Failure{}.text()).description(), 0},
        {"the audio cannot be decoded", [](Scripted&) {}, notAudio, std::nullopt, 0},
        {"the program fails", [](Scripted& s) { s.separationError = DiarizerError::failed(QStringLiteral("Exit 2")); },
         tone, DiarizerError::failed(QStringLiteral("Exit 2")).description(), 1},
        {"the run is cancelled while the program runs",
         [](Scripted& s) {
             // These spans would be usable, so nothing but the cancel can end this run.
             s.spans = {{0.0, 2.0, 0}, {2.0, 4.0, 1}};
             s.cancelWhileSeparating = true;
         },
         tone, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for each case, so the count of separations starts at 0 and no error carries
        // over.
        Scripted scripted;
        c.script(scripted);
        const SpeakerDetection detection = scripted.detection();
        QList<Stage> stages;
        const SpeakerDetection::Outcome outcome
            = detection.detect(c.audio, {}, {segment(0, 2000, QStringLiteral("Hallo."))}, 0,
                               std::make_shared<TaskControl>(), [&stages](const Stage& stage) { stages << stage; });
        EXPECT_FALSE(outcome.speakers);
        // Has to come before the look at the text: this case has none and would otherwise be
        // expected to be cancelled.
        if (c.audio == notAudio) {
            // The decoder's own text.
            EXPECT_FALSE(outcome.failure.isCancelled());
            EXPECT_FALSE(outcome.failure.text.isEmpty());
        } else if (c.text) {
            EXPECT_EQ(outcome.failure, Failure::failed(*c.text));
        } else {
            EXPECT_TRUE(outcome.failure.isCancelled());
        }
        EXPECT_EQ(scripted.separations.load(), c.separations);
        // The Audio stage must show exactly when the models step succeeded. A failed download
        // expects false (0 separations, the tone), the undecodable file true although its
        // separation count is 0 too.
        EXPECT_EQ(stages.contains(Stage{Stage::Kind::Audio, 0}), c.separations > 0 || c.audio == notAudio);
        EXPECT_TRUE(privateTempFiles().isEmpty()) << privateTempFiles().join(u' ').toStdString();
    }
}

// What the separation hands back for the spans it got: the labelled text only
// from two speakers that win a segment, and the program's own count of
// clusters beside it, which the workflow asks before it has the AI name them.
TEST(SpeakerDetectionRun, LabelsAndClusterCountOfTheSpans)
{
    const QList<TranscriptSegment> segments
        = {segment(0, 2000, QStringLiteral("Um 10:30 Uhr")), segment(2000, 4000, QStringLiteral("geht es los."))};
    struct Case {
        const char* name;
        // Start and end in seconds, then the cluster. The segments above count in milliseconds, so
        // the span 0.0 to 2.0 covers the first one whole.
        QList<SpeakerSpan> spans;
        QString text;
        bool labelled;
        int clusters;
    };
    // Speaker numbers do not come from the cluster ids: cluster 7 covers the first segment and
    // becomes "Sprecher 1", cluster 3 the second and becomes "Sprecher 2". Without two winning
    // speakers the segments are joined by spaces, with no labels.
    const Case cases[] = {
        {"two speakers",
         {{0.0, 2.0, 7}, {2.0, 4.0, 3}},
         QStringLiteral("Sprecher 1: Um 10:30 Uhr\nSprecher 2: geht es los."),
         true,
         2},
        // The plain transcript holds a colon, and is no labelled text.
        {"one speaker", {{0.0, 4.0, 0}}, QStringLiteral("Um 10:30 Uhr geht es los."), false, 1},
        {"a second cluster that wins no segment",
         {{0.0, 4.0, 0}, {3.9, 3.95, 1}},
         QStringLiteral("Um 10:30 Uhr geht es los."),
         false,
         2},
        {"no spans", {}, QStringLiteral("Um 10:30 Uhr geht es los."), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scripted scripted;
        scripted.spans = c.spans;
        QList<Stage> stages;
        // Calls the separation step alone, without models or audio steps, so the WAV path needs no
        // file behind it. The detection is a temporary, while the script it points to lives on to
        // the end of the loop body.
        const SpeakerDetection::Outcome outcome = scripted.detection().separate(
            QStringLiteral("/any.wav"), *scripted.models.files, segments, 0, std::make_shared<TaskControl>(),
            [&stages](const Stage& stage) { stages << stage; });
        ASSERT_TRUE(outcome.speakers);
        EXPECT_EQ(outcome.speakers->text.text, c.text);
        EXPECT_EQ(outcome.speakers->text.labelled, c.labelled);
        // Differs from the number of labels in the third case: cluster 1 has 0.05 s of the second
        // segment against 2 s for cluster 0, so it wins nothing but still counts, which gives 2.
        EXPECT_EQ(outcome.speakers->clusterCount, c.clusters);
        // Compares the whole list, so a stray Models or Audio stage would fail here as well.
        EXPECT_EQ(stages, (QList<Stage>{{Stage::Kind::Separating, 50}}));
    }
}

// The models stage shows only while something is downloaded.
TEST(SpeakerDetectionRun, TheModelsStageOnlyWhenTheyDownload)
{
    // Both values are needed: the files are the same either way, and only the call of the status
    // callback differs.
    for (const bool downloads : {false, true}) {
        SCOPED_TRACE(downloads);
        Scripted scripted;
        scripted.downloads = downloads;
        QList<Stage> stages;
        const SpeakerDetection::ModelsOutcome outcome = scripted.detection().models(
            {}, std::make_shared<TaskControl>(), [&stages](const Stage& stage) { stages << stage; });
        ASSERT_TRUE(outcome.files);
        EXPECT_EQ(outcome.files->seg, QStringLiteral("/m/seg.onnx"));
        // Comparing with the flag checks both directions: the stage must be there after a status
        // call and absent without one.
        EXPECT_EQ(stages.contains(Stage{Stage::Kind::Models, 0}), downloads);
    }
}

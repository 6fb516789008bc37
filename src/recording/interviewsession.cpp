#include "interviewsession.h"

#include "apppaths.h"
#include "backgroundtask.h"
#include "decoder.h"
#include "engine.h"
#include "engineerror.h"
#include "format.h"
#include "localized.h"
#include "wavfile.h"
#include "whisperengine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace {

constexpr qint64 kMinChunkMs = 1000;
constexpr qint64 kMinTailMs = 500;

QList<TranscriptSegment> shifted(const QList<TranscriptSegment>& segments, qint64 offsetMs)
{
    const int offset = int(offsetMs);
    QList<TranscriptSegment> moved;
    moved.reserve(segments.size());
    for (const TranscriptSegment& segment : segments) {
        TranscriptSegment shiftedSegment;
        shiftedSegment.startMs = segment.startMs + offset;
        shiftedSegment.endMs = segment.endMs + offset;
        shiftedSegment.text = segment.text;
        shiftedSegment.words.reserve(segment.words.size());
        for (const TranscriptWord& word : segment.words)
            shiftedSegment.words.push_back({word.text, word.startMs + offset, word.endMs + offset});
        moved.push_back(std::move(shiftedSegment));
    }
    return moved;
}

// What one chunk's recognition gave: its segments on the recording's time
// line, or why there are none.
struct ChunkOutcome {
    std::optional<QList<TranscriptSegment>> segments;
    std::optional<EngineError> error;
};

ChunkOutcome recognizeRange(const InterviewSession::Recognize& recognize, const QString& wav, const QString& model,
                            const QString& language, qint64 fromMs, qint64 toMs, const TaskControlPtr& control)
{
    ChunkOutcome outcome;
    QString cutError;
    const QString chunk = WavFile::extractRange(wav, fromMs, toMs, InterviewSession::kSampleRate, &cutError);
    if (chunk.isEmpty()) {
        // Cutting the chunk is writing a 16 kHz WAV file, the conversion stage:
        // the reason is the file system's text of the read or the write.
        outcome.error = EngineError::convertFailed(cutError);
        return outcome;
    }
    try {
        outcome.segments = shifted(recognize(chunk, model, language, control).segments, fromMs);
    } catch (const EngineError& error) {
        outcome.error = error;
    } catch (const std::exception& error) {
        outcome.error = EngineError::transcribeFailed(failureOf(error).text);
    }
    QFile::remove(chunk);
    return outcome;
}

using SeparationOutcome = InterviewSession::SpeakerSeparation;

// Separates the speakers of the recording's first toMs.
SeparationOutcome separateRange(const InterviewSession::SeparateSpeakers& separation, const QString& wav, qint64 toMs,
                                const QList<TranscriptSegment>& segments, const TaskControlPtr& control)
{
    SeparationOutcome outcome;
    const QString chunk = WavFile::extractRange(wav, 0, toMs, InterviewSession::kSampleRate);
    if (chunk.isEmpty())
        return outcome;
    try {
        outcome = separation(chunk, segments, control);
    } catch (const std::exception&) {
        // A failed separation leaves the speaker text as it was.
        outcome = {};
    }
    QFile::remove(chunk);
    return outcome;
}

} // namespace

struct InterviewSession::Private {
    enum class Status { None, Text, StartFailed, Finishing };
    using Done = std::function<void(std::optional<InterviewResult>)>;

    explicit Private(InterviewSession& session)
        : q(session)
    {
    }

    void beginRecording(const QString& modelPath, const QString& language, bool liveSpeakers);
    // Recognizes [fromMs, toMs) of the recording on a worker; once its
    // segments are applied, next runs (while the session lives).
    void recognizeChunk(qint64 fromMs, qint64 toMs, std::function<void(Private&)> next);
    // Separates the speakers of the recording's first toMs on a worker and
    // hands what it gave to then (while the session lives).
    void separate(qint64 toMs, std::function<void(Private&, SeparationOutcome)> then);
    void transcribeNext(qint64 endMs);
    void applyChunk(const ChunkOutcome& outcome, qint64 fromMs, qint64 endMs);
    void diarizeAll(qint64 endMs);
    void endRecording();
    void finishTail();
    void finishSeparation();
    void finishStop(std::optional<QString> speakerText);
    void interrupted(const QString& reason);

    InterviewSession& q;
    std::unique_ptr<PcmCapture> capture;
    std::unique_ptr<QTimer> timer;
    QString wavPath;
    QString modelPath;
    QString language = QStringLiteral("de");
    bool liveSpeakers = false;
    bool started = false;
    bool ended = false; // stop() or cancel() was called: a later access answer starts nothing
    qint64 lastMs = 0;
    qint64 lastDiarMs = 0;
    bool transcribing = false;
    bool diarizing = false;
    SeparateSpeakers separation; // the live speakers' readied separation; none before or without it
    std::shared_ptr<FileOps::UniqueFd> hold; // the recording's lock, from its creation until handed over
    FileOps::Result fileEnd; // how the recording's sizes were written at its end
    qint64 tailAtMs = 0; // the stop's next piece starts here (past a piece that failed)
    Status status = Status::None;
    QString statusText; // Status::Text: shown as it is
    // Some stretch of the recording stayed without text because its
    // recognition failed; a later success over the same stretch clears it.
    bool recognitionFailed = false;
    qint64 failedFromMs = 0; // where the stretch without text begins
    QString recognitionError;
    // A stop waiting for the running chunk, then for the tail and the last
    // separation.
    std::optional<Done> stopping;
    qint64 stopTotalMs = 0;
    // Last: it goes first, waiting for the jobs, while the rest still exists.
    // Its tasks are cancelled only when the session goes.
    TaskRunner workers{4};
};

InterviewSession::InterviewSession(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , d_(std::make_unique<Private>(*this))
{
    Q_ASSERT(dependencies_.capture);
    Q_ASSERT(dependencies_.recognize || dependencies_.loadModel);
    if (!dependencies_.recognize) {
        // One recognizer for the whole interview, loaded with the first chunk
        // (again only after a load that failed); one chunk at a time.
        struct Loaded {
            std::mutex lock;
            LoadModel load;
            std::shared_ptr<WhisperEngine::Recognizer> recognizer;
            QString model;
        };
        auto loaded = std::make_shared<Loaded>();
        loaded->load = dependencies_.loadModel;
        dependencies_.recognize = [loaded](const QString& chunk, const QString& model, const QString& language,
                                           const TaskControlPtr& control) {
            std::lock_guard guard(loaded->lock);
            if (!loaded->recognizer || loaded->model != model) {
                loaded->recognizer.reset();
                loaded->recognizer = loaded->load(model);
                loaded->model = model;
            }
            const std::vector<float> samples = Engine::decodeTo16kMonoFloats(chunk, control);
            return loaded->recognizer->transcribe(samples, language, control);
        };
    }
}

InterviewSession::~InterviewSession()
{
    // Work under way is of no use any more: let it end early. The runner then
    // waits for it and delivers nothing.
    d_->workers.cancelAll();
    d_->timer.reset();
    if (d_->capture)
        d_->capture->stop();
}

QString InterviewSession::status() const
{
    switch (d_->status) {
    case Private::Status::None:
        return {};
    case Private::Status::Text:
        return d_->statusText;
    case Private::Status::StartFailed:
        return loc::tr("Aufnahme konnte nicht gestartet werden.");
    case Private::Status::Finishing: {
        const qint64 leftMs = std::max<qint64>(0, d_->stopTotalMs - std::max(d_->lastMs, d_->tailAtMs));
        if (leftMs < 1000)
            return loc::tr("Aufnahme wird abgeschlossen…");
        return loc::format("Aufnahme wird abgeschlossen… noch %@", {Format::minutesSeconds(leftMs)});
    }
    }
    return {};
}

QString InterviewSession::interruptionNotice() const
{
    if (!interruption_)
        return {};
    return loc::format("Die Aufnahme wurde unterbrochen: %@", {*interruption_});
}

bool InterviewSession::holdsRecording() const
{
    return !d_->wavPath.isEmpty();
}

QString InterviewSession::fullText() const
{
    QStringList texts;
    for (const auto& segment : segments_)
        texts << segment.text;
    return texts.join(QLatin1Char(' '));
}

void InterviewSession::start(const QString& modelPath, const QString& language, bool liveSpeakers)
{
    if (d_->started)
        return;
    d_->started = true;
    Q_ASSERT(dependencies_.microphone);

    askMicrophone(*dependencies_.microphone, this, [this, modelPath, language, liveSpeakers](bool granted) {
        if (d_->ended)
            return;
        if (granted) {
            d_->beginRecording(modelPath, language, liveSpeakers);
            return;
        }
        permissionDenied_ = true;
        emit changed();
    });
}

void InterviewSession::Private::beginRecording(const QString& model, const QString& languageCode, bool speakers)
{
    modelPath = model;
    language = languageCode;
    liveSpeakers = speakers;
    q.segments_.clear();
    q.speakerText_.reset();
    lastMs = 0;
    lastDiarMs = 0;
    q.elapsed_ = 0;
    status = Status::None;

    const QString path = AppPaths::newTempFile(QStringLiteral("interview-"), QStringLiteral("wav"));
    QString error;
    std::unique_ptr<PcmCapture> made = q.dependencies_.capture(path, error);
    if (!made) {
        status = Status::Text;
        statusText = error;
        emit q.changed();
        return;
    }
    if (!made->record()) {
        made.reset();
        QFile::remove(path);
        status = Status::StartFailed;
        emit q.changed();
        return;
    }
    capture = std::move(made);
    hold = capture->hold();
    QPointer<InterviewSession> self(&q);
    capture->setInterruptedHandler([self](const QString& reason) {
        if (self)
            self->d_->interrupted(reason);
    });
    wavPath = path;
    q.isRecording_ = true;
    emit q.segmentsChanged();
    emit q.changed();

    if (liveSpeakers && q.dependencies_.prepareSpeakers) {
        workers.start(
            [prepare = q.dependencies_.prepareSpeakers](TaskContext<double>& task) -> SeparateSpeakers {
                // A separation that cannot be readied leaves the speakers out.
                try {
                    return prepare(task.control());
                } catch (const std::exception&) {
                    return {};
                }
            },
            [self](SeparateSpeakers prepared) {
                if (self)
                    self->d_->separation = std::move(prepared);
            });
    }
    if (q.dependencies_.timer) {
        timer = std::make_unique<QTimer>();
        timer->setInterval(1000);
        QObject::connect(timer.get(), &QTimer::timeout, &q, &InterviewSession::tick);
        timer->start();
    }
}

void InterviewSession::Private::interrupted(const QString& reason)
{
    if (!q.isRecording_ || wavPath.isEmpty())
        return;
    // The capture has ended its file (it goes with the session's end, never
    // from inside its own report): the time stands at what it holds.
    timer.reset();
    q.interruption_ = reason;
    q.elapsed_ = double(WavFile::durationMs(wavPath, kSampleRate)) / 1000.0;
    q.isRecording_ = false;
    emit q.changed();
}

void InterviewSession::tick()
{
    if (!isRecording_ || d_->wavPath.isEmpty())
        return;
    const qint64 ms = WavFile::durationMs(d_->wavPath, kSampleRate);
    const double seconds = double(ms) / 1000.0;
    if (seconds != elapsed_) {
        elapsed_ = seconds;
        emit changed();
    }
    if (!d_->transcribing && ms - d_->lastMs >= kTranscribeIntervalMs)
        d_->transcribeNext(ms);
    if (d_->liveSpeakers && !d_->diarizing && d_->separation && !segments_.isEmpty()
        && ms - d_->lastDiarMs >= kDiarIntervalMs)
        d_->diarizeAll(ms);
}

void InterviewSession::Private::transcribeNext(qint64 endMs)
{
    if (wavPath.isEmpty() || modelPath.isEmpty())
        return;
    const qint64 startMs = lastMs;
    if (endMs - startMs < kMinChunkMs)
        return;
    // A backlog goes in pieces; the next tick takes the next one.
    recognizeChunk(startMs, std::min(endMs, startMs + kMaxChunkMs), [](Private& d) {
        if (d.stopping)
            d.finishTail();
    });
}

void InterviewSession::Private::recognizeChunk(qint64 fromMs, qint64 toMs, std::function<void(Private&)> next)
{
    transcribing = true;
    QPointer<InterviewSession> self(&q);
    QElapsedTimer clock;
    clock.start();
    workers.start(
        [recognize = q.dependencies_.recognize, wav = wavPath, model = modelPath, code = language, fromMs,
         toMs](TaskContext<double>& task) {
            return recognizeRange(recognize, wav, model, code, fromMs, toMs, task.control());
        },
        [self, fromMs, toMs, clock, next = std::move(next)](ChunkOutcome outcome) {
            if (!self)
                return;
            Private& d = *self->d_;
            d.applyChunk(outcome, fromMs, toMs);
            d.transcribing = false;
            emit self->chunkRecognized(fromMs, toMs, double(clock.elapsed()) / 1000.0);
            if (self)
                next(*self->d_);
        });
}

void InterviewSession::Private::separate(qint64 toMs, std::function<void(Private&, SeparationOutcome)> then)
{
    QPointer<InterviewSession> self(&q);
    workers.start(
        [separation = separation, wav = wavPath, toMs, segments = q.segments_](TaskContext<double>& task) {
            return separateRange(separation, wav, toMs, segments, task.control());
        },
        [self, then = std::move(then)](SeparationOutcome outcome) {
            if (self)
                then(*self->d_, std::move(outcome));
        });
}

void InterviewSession::Private::applyChunk(const ChunkOutcome& outcome, qint64 fromMs, qint64 endMs)
{
    if (!outcome.segments) {
        failedFromMs = recognitionFailed ? std::min(failedFromMs, fromMs) : fromMs;
        recognitionFailed = true;
        recognitionError = outcome.error ? outcome.error->description() : QString();
        return;
    }
    // Only a success over the failed stretch gives it its text; a piece of
    // the tail that went on behind it leaves the stretch without.
    if (recognitionFailed && fromMs <= failedFromMs) {
        recognitionFailed = false;
        recognitionError.clear();
    }
    lastMs = std::max(lastMs, endMs);
    if (outcome.segments->isEmpty())
        return;
    q.segments_.append(*outcome.segments);
    emit q.segmentsChanged();
    emit q.changed();
}

void InterviewSession::Private::diarizeAll(qint64 endMs)
{
    if (wavPath.isEmpty() || !separation)
        return;
    diarizing = true;
    separate(endMs, [endMs](Private& d, SeparationOutcome outcome) {
        d.diarizing = false;
        // A failed separation is tried again by the next tick.
        if (!outcome.succeeded)
            return;
        d.lastDiarMs = endMs;
        if (outcome.text) {
            d.q.speakerText_ = std::move(outcome.text);
            emit d.q.changed();
        }
    });
}

void InterviewSession::Private::endRecording()
{
    timer.reset();
    if (capture) {
        capture->stop();
        fileEnd = endCapturedFile(*capture);
        capture.reset();
    }
    if (q.isRecording_) {
        q.isRecording_ = false;
        emit q.changed();
    }
}

void InterviewSession::stop(std::function<void(std::optional<InterviewResult>)> done)
{
    d_->ended = true;
    d_->endRecording();
    d_->stopTotalMs = d_->wavPath.isEmpty() ? 0 : WavFile::durationMs(d_->wavPath, kSampleRate);
    d_->tailAtMs = d_->lastMs;
    // A recording without a model file to recognise with is handed over all
    // the same: its chunks fail, and the audio is kept.
    if (d_->stopping || d_->wavPath.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    isFinalizing_ = true;
    d_->status = Private::Status::Finishing;
    d_->stopping = std::move(done);
    emit changed();
    // A chunk under way comes first: its segments are applied and lastMs
    // moved before the tail is measured, so no stretch is transcribed twice.
    if (!d_->transcribing)
        QMetaObject::invokeMethod(
            this, [this] { d_->finishTail(); }, Qt::QueuedConnection);
}

void InterviewSession::Private::finishTail()
{
    if (wavPath.isEmpty()) {
        finishStop(std::nullopt);
        return;
    }
    const qint64 totalMs = WavFile::durationMs(wavPath, kSampleRate);
    // Past the transcribed audio, and past a piece of the tail that failed
    // (it stays without text; the next piece goes on behind it).
    const qint64 startMs = std::max(lastMs, tailAtMs);
    stopTotalMs = totalMs;
    if (totalMs - startMs < kMinTailMs) {
        finishSeparation();
        return;
    }
    const qint64 endMs = std::min(totalMs, startMs + kMaxChunkMs);
    tailAtMs = endMs;
    emit q.changed(); // how much is left
    recognizeChunk(startMs, endMs, [](Private& d) { d.finishTail(); });
}

void InterviewSession::Private::finishSeparation()
{
    if (wavPath.isEmpty()) {
        finishStop(std::nullopt);
        return;
    }
    const std::optional<QString> live = q.speakerText_;
    if (!liveSpeakers || !separation || q.segments_.isEmpty()) {
        finishStop(live);
        return;
    }
    // A live separation still under way runs on; what it finds later does
    // not reach the result.
    separate(stopTotalMs,
             [live](Private& d, SeparationOutcome outcome) { d.finishStop(outcome.text ? outcome.text : live); });
}

void InterviewSession::Private::finishStop(std::optional<QString> speakerText)
{
    if (!stopping)
        return;
    const Done done = std::move(*stopping);
    stopping.reset();
    q.isFinalizing_ = false;
    emit q.changed();
    if (wavPath.isEmpty()) {
        // Cancelled while it finished: nothing is handed over.
        done(std::nullopt);
        return;
    }
    if (!fileEnd.ok()) {
        // A file whose sizes say nothing is not handed over as complete: it
        // stays, let go, for the repair at the next start.
        q.unfinished_ = fileEnd.error;
        status = Status::Text;
        statusText = loc::format("Die Aufnahme wurde unterbrochen: %@", {fileEnd.error});
        wavPath.clear();
        hold.reset();
        emit q.changed();
        done(std::nullopt);
        return;
    }
    InterviewResult result;
    result.audio = wavPath;
    result.result.segments = q.segments_;
    result.result.fullText = q.fullText();
    result.result.language = language;
    result.result.processingSeconds = 0;
    result.speakerText = std::move(speakerText);
    result.recognitionFailed = recognitionFailed;
    result.recognitionError = recognitionError;
    result.hold = std::move(hold);
    // From here on the recording is the caller's.
    wavPath.clear();
    done(std::move(result));
}

void InterviewSession::cancel()
{
    d_->ended = true;
    d_->endRecording();
    if (d_->wavPath.isEmpty())
        return;
    QFile::remove(d_->wavPath);
    d_->wavPath.clear();
    d_->hold.reset();
    emit changed();
}

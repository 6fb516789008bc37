// parlenta-bench-interview: a live interview of recorded speech, for bench/run.
//
//   parlenta-bench-interview MODEL WAV [SPEED]
//
// The speech (16 kHz mono 16-bit WAV) goes through the interview's real
// capture into its growing recording, a tenth of a second at a time, SPEED
// times as fast as it was spoken (default 1), and the session's one-second
// step follows the same clock. The session recognises its chunks with its
// default recognizer (the model loaded through a counting loader); at the end
// it is stopped and the tail recognised. Prints
//
//   interview: chunk latency median X s, max Y s, N chunks, model loads L
//
// where a chunk's latency is the wall time from its start to its segments on
// the session (the tail's pieces included).

#include "apppaths.h"
#include "interviewsession.h"
#include "microphoneaccess.h"
#include "pcmcapture.h"
#include "whisperengine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kStepBytes = InterviewSession::kSampleRate * 2 / 10; // a tenth of a second

// The speech as a microphone would deliver it.
class SpeechSource final : public PcmSource {
public:
    SpeechSource(QByteArray pcm, double speed)
        : pcm_(std::move(pcm))
    {
        timer_.setInterval(std::max(1, int(100.0 / speed)));
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (at_ >= pcm_.size()) {
                timer_.stop();
                return;
            }
            const QByteArray step = pcm_.mid(at_, kStepBytes);
            at_ += step.size();
            deliver_(step);
        });
    }
    bool start(Deliver deliver, Fail) override
    {
        deliver_ = std::move(deliver);
        timer_.start();
        return true;
    }
    void stop() override { timer_.stop(); }
    bool done() const { return at_ >= pcm_.size(); }

private:
    QByteArray pcm_;
    qsizetype at_ = 0;
    Deliver deliver_;
    QTimer timer_;
};

class Granted final : public MicrophoneAccess {
public:
    Status status() const override { return Status::Authorized; }
    void request(std::function<void(bool)> answer) override { answer(true); }
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: parlenta-bench-interview MODEL WAV [SPEED]\n");
        return 2;
    }
    const double speed = args.size() > 3 ? std::max(0.1, args[3].toDouble()) : 1.0;
    QFile wav(args[2]);
    if (!wav.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[2]));
        return 1;
    }
    const QByteArray pcm = wav.readAll().mid(44);
    // The recording and its chunks in a folder of their own.
    QTemporaryDir temp;
    qputenv("TMPDIR", QFile::encodeName(temp.path()));

    Granted microphone;
    SpeechSource* source = nullptr;
    auto loads = std::make_shared<std::atomic<int>>(0);
    InterviewSession::Dependencies dependencies;
    dependencies.microphone = &microphone;
    dependencies.capture = [&](const QString& path, QString& error) {
        auto made = std::make_unique<SpeechSource>(pcm, speed);
        source = made.get();
        return createPcmCapture(path, std::move(made), error);
    };
    dependencies.loadModel = [loads](const QString& model) {
        ++*loads;
        return std::make_shared<WhisperEngine::Recognizer>(model);
    };
    dependencies.timer = false;
    InterviewSession session(std::move(dependencies));
    std::vector<double> latencies;
    QObject::connect(&session, &InterviewSession::chunkRecognized,
                     [&](qint64 fromMs, qint64 toMs, double seconds) {
                         latencies.push_back(seconds);
                         if (qEnvironmentVariableIsSet("PARLENTA_BENCH_VERBOSE"))
                             std::fprintf(stderr, "chunk %lld-%lld ms: %.2f s\n", (long long)fromMs, (long long)toMs,
                                          seconds);
                     });

    session.start(args[1], QStringLiteral("auto"), false);
    if (!session.isRecording()) {
        std::fprintf(stderr, "the interview did not start: %s\n", qPrintable(session.status()));
        return 1;
    }
    QTimer tick;
    tick.setInterval(std::max(1, int(1000.0 / speed)));
    QObject::connect(&tick, &QTimer::timeout, &session, [&] {
        session.tick();
        if (source && source->done()) {
            tick.stop();
            session.stop([&](std::optional<InterviewResult> result) {
                if (result)
                    QFile::remove(result->audio);
                app.quit();
            });
        }
    });
    tick.start();
    app.exec();

    const double longest = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    std::printf("interview: chunk latency median %.2f s, max %.2f s, %zu chunks, model loads %d\n", median(latencies),
                longest, latencies.size(), loads->load());
    return 0;
}

#include "fakepcmcapture.h"

#include "interviewsession.h"
#include "wavfile.h"

#include <QFile>
#include <QTimer>
#include <QtEndian>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

struct FakePcmCapture::State {
    QString failure;
    bool refuse = false;
    int created = 0;
    QString path;
    bool recording = false;
    bool stopped = false;
    qint64 dataBytes = 0;
    std::function<void(const QString&)> interrupted; // the latest capture's handler
    // The latest capture's file, held as the system capture holds it: while
    // the capture or a user of its hold() lives.
    std::weak_ptr<FileOps::UniqueFd> hold;
    std::optional<bool> failEnding; // the next ends fail; true: the held descriptor takes no writes after
    FileOps::Result ended; // the latest capture's end
};

namespace {

// Ends the latest capture's file as the system capture does: its sizes
// patched, or the scripted failure with the header left as it was.
void endFile(FakePcmCapture::State& state)
{
    state.recording = false;
    state.stopped = true;
    if (state.failEnding) {
        state.ended = FileOps::Result::failure(EIO);
        const std::shared_ptr<FileOps::UniqueFd> hold = state.hold.lock();
        if (*state.failEnding && hold) {
            // Reopened for reading only, and held again.
            const int readOnly = ::open(QFile::encodeName(state.path).constData(), O_RDONLY | O_CLOEXEC);
            hold->reset();
            if (readOnly >= 0)
                ::flock(readOnly, LOCK_EX | LOCK_NB);
            hold->reset(readOnly);
        }
        return;
    }
    QFile file(state.path);
    if (!file.open(QIODevice::ReadWrite)) {
        state.ended = FileOps::Result::failure(file.errorString());
        return;
    }
    file.write(WavFile::header(state.dataBytes, InterviewSession::kSampleRate));
    state.ended = FileOps::Result::success();
}

constexpr qint64 kSamplesPerMs = InterviewSession::kSampleRate / 1000;

class Capture final : public PcmCapture {
public:
    explicit Capture(std::shared_ptr<FakePcmCapture::State> state)
        : state_(std::move(state))
        , hold_(state_->hold.lock())
    {
    }

    void setInterruptedHandler(std::function<void(const QString&)> handler) override
    {
        state_->interrupted = std::move(handler);
    }
    void setListener(std::function<void(const QByteArray&)>) override {}
    std::shared_ptr<FileOps::UniqueFd> hold() const override { return hold_; }
    FileOps::Result ended() const override { return state_->ended; }
    ~Capture() override { stop(); }

    bool record() override
    {
        if (state_->refuse)
            return false;
        state_->recording = true;
        return true;
    }

    void stop() override
    {
        if (state_->stopped)
            return;
        endFile(*state_);
    }

private:
    std::shared_ptr<FakePcmCapture::State> state_;
    std::shared_ptr<FileOps::UniqueFd> hold_;
};

} // namespace

FakePcmCapture::FakePcmCapture()
    : state_(std::make_shared<State>())
{
}

FakePcmCapture::~FakePcmCapture() = default;

PcmCaptureFactory FakePcmCapture::factory()
{
    return [state = state_](const QString& wavPath, QString& error) -> std::unique_ptr<PcmCapture> {
        if (!state->failure.isEmpty()) {
            error = state->failure;
            return {};
        }
        auto hold = std::make_shared<FileOps::UniqueFd>();
        const FileOps::Result made = FileOps::createHeld(wavPath, false, *hold);
        if (!made.ok()) {
            error = made.error;
            return {};
        }
        FileOps::writeAll(hold->get(), WavFile::header(0, InterviewSession::kSampleRate));
        state->hold = hold;
        state->interrupted = {};
        ++state->created;
        state->path = wavPath;
        state->recording = false;
        state->stopped = false;
        state->dataBytes = 0;
        state->ended = FileOps::Result::success();
        return std::make_unique<Capture>(state);
    };
}

void FakePcmCapture::failCreation(const QString& error)
{
    state_->failure = error;
}

void FakePcmCapture::failEnding(bool lasting)
{
    state_->failEnding = lasting;
}

void FakePcmCapture::refuseRecording()
{
    state_->refuse = true;
}

int FakePcmCapture::createdCount() const
{
    return state_->created;
}

QString FakePcmCapture::path() const
{
    return state_->path;
}

bool FakePcmCapture::isRecording() const
{
    return state_->recording;
}

bool FakePcmCapture::isStopped() const
{
    return state_->stopped;
}

void FakePcmCapture::appendSilence(qint64 ms)
{
    appendBytes(QByteArray(ms * kSamplesPerMs * 2, '\0'));
}

qint16 FakePcmCapture::sampleAt(qint64 index)
{
    return qint16((index * 7919) % 65536 - 32768);
}

void FakePcmCapture::appendPattern(qint64 ms)
{
    const qint64 first = state_->dataBytes / 2;
    QByteArray bytes(ms * kSamplesPerMs * 2, Qt::Uninitialized);
    for (qint64 i = 0; i < ms * kSamplesPerMs; ++i)
        qToLittleEndian<qint16>(sampleAt(first + i), bytes.data() + 2 * i);
    appendBytes(bytes);
}

void FakePcmCapture::appendBytes(const QByteArray& bytes)
{
    ASSERT_TRUE(state_->recording) << "append to a capture that does not record";
    QFile file(state_->path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append)) << file.errorString().toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    state_->dataBytes += bytes.size();
}

void FakePcmCapture::appendWav(const QString& wavPath)
{
    QFile file(wavPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << wavPath.toStdString();
    appendBytes(file.readAll().mid(WavFile::kHeaderBytes));
}

void FakePcmCapture::interrupt(const QString& reason)
{
    ASSERT_TRUE(state_->recording) << "interrupt a capture that does not record";
    // As the system capture does: the file is ended first, the handler runs
    // on a later turn of the event loop.
    const std::function<void(const QString&)> handler = state_->interrupted;
    endFile(*state_);
    if (handler)
        QTimer::singleShot(0, [handler, reason] { handler(reason); });
}

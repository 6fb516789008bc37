/*
 * Copies the default microphone's samples into a WAV file that grows as they arrive. The source
 * hands bytes to the capture, which writes and counts them and passes them to its listener. A stop
 * goes from the capture down to the source, whose last bytes come back up during that call; a
 * device failure goes from the source up and ends the capture. The header starts with size 0 and
 * gets the counted size at the end, and endCapturedFile() can repeat that step. The objects work
 * by callbacks on one event loop, so flags, not locks, keep re-entrant calls apart.
 */
#include "pcmcapture.h"

#include "interviewsession.h"
#include "localized.h"
#include "wavfile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A tenth of a second: the device hands its samples over promptly, so the
// file follows the recording closely.
constexpr qsizetype kBufferBytes = InterviewSession::kSampleRate * 2 / 10;
// How often the device list is looked at. The sound server may move the
// stream of a source that goes to another one (PulseAudio does, to the
// monitor of an output), so the samples alone do not tell.
constexpr int kDeviceCheckMs = 500;

// The default input device through QAudioSource, watched for its end: the
// device leaving the system's list, or the source stopping with an error.
class SystemPcmSource final : public PcmSource {
public:
    SystemPcmSource(const QAudioDevice& device, const QAudioFormat& format)
        : device_(device)
        , source_(std::make_unique<QAudioSource>(device, format))
    {
    }

    // stop() may still deliver bytes here, so the receiver behind the callbacks has to be alive or
    // to have stopped the source before. WavCapture does the latter in its own destructor.
    ~SystemPcmSource() override { stop(); }

    // A source runs at most once: a running or stopped one refuses. A start the device refused
    // leaves input_ null and may be tried again.
    bool start(Deliver deliver, Fail failed) override
    {
        if (input_ || stopped_)
            return false;
        deliver_ = std::move(deliver);
        failed_ = std::move(failed);
        source_->setBufferSize(kBufferBytes);
        QIODevice* input = source_->start();
        if (!input || source_->error() != QAudio::NoError) {
            source_->stop();
            return false;
        }
        // Set only after a successful start, so a non-null input_ also means "running" to drain()
        // and stop().
        input_ = input;
        QObject::connect(input_, &QIODevice::readyRead, &context_, [this] { drain(); });
        // A stopped state without an error is an ordinary end and is not reported.
        QObject::connect(source_.get(), &QAudioSource::stateChanged, &context_, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && source_->error() != QAudio::NoError)
                fail();
        });
        QObject::connect(&devices_, &QMediaDevices::audioInputsChanged, &context_, [this] {
            if (!deviceListed())
                fail();
        });
        deviceCheck_.setInterval(kDeviceCheckMs);
        QObject::connect(&deviceCheck_, &QTimer::timeout, &context_, [this] {
            if (!deviceListed())
                fail();
        });
        deviceCheck_.start();
        return true;
    }

    void stop() override
    {
        if (stopped_)
            return;
        // Set before draining: if writing the drained bytes fails, the capture calls stop() again
        // from inside deliver_, and that nested call must return at once.
        stopped_ = true;
        // Read before source_->stop(), since input_ belongs to the source and what it still
        // buffers is wanted in the file.
        if (input_)
            drain();
        if (input_)
            QObject::disconnect(input_, nullptr, &context_, nullptr);
        QObject::disconnect(source_.get(), nullptr, &context_, nullptr);
        QObject::disconnect(&devices_, nullptr, &context_, nullptr);
        deviceCheck_.stop();
        source_->stop();
        input_ = nullptr;
    }

private:
    // Compares with the device chosen at creation. A new default device does not end the recording
    // while the old one is still listed.
    bool deviceListed() const
    {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        return std::any_of(inputs.begin(), inputs.end(),
                           [this](const QAudioDevice& input) { return input.id() == device_.id(); });
    }

    // deliver_ runs synchronously and may re-enter stop(), which clears input_; so nothing here
    // touches input_ after the call.
    void drain()
    {
        if (!input_)
            return;
        const QByteArray bytes = input_->readAll();
        if (!bytes.isEmpty() && deliver_)
            deliver_(bytes);
    }

    void fail()
    {
        if (stopped_)
            return;
        // What arrived before the end is kept.
        drain();
        const Fail failed = failed_;
        // Both kinds of failure arrive here; the device list tells them apart. A device still
        // listed had an error, a missing one was disconnected.
        const QString reason = deviceListed() ? loc::tr("Das Mikrofon meldet einen Fehler.") : PcmReasons::deviceGone();
        // Stopped before the report, so that no bytes follow it.
        stop();
        if (failed)
            failed(reason);
    }

    QAudioDevice device_;
    std::unique_ptr<QAudioSource> source_;
    QMediaDevices devices_;
    QTimer deviceCheck_;
    QObject context_; // the connections end with the source
    QIODevice* input_ = nullptr; // owned by source_
    Deliver deliver_;
    Fail failed_;
    bool stopped_ = false;
};

// Writes what its source delivers into the held WAV file.
class WavCapture final : public PcmCapture {
public:
    // Expects fd to stand just behind the header, because append() writes at the current position.
    WavCapture(std::shared_ptr<FileOps::UniqueFd> fd, std::unique_ptr<PcmSource> source)
        : fd_(std::move(fd))
        , source_(std::move(source))
    {
    }

    ~WavCapture() override { stop(); }

    // A refused start sets neither flag, so record() may be called again; after an end it stays
    // refused.
    bool record() override
    {
        if (recording_ || ended_)
            return false;
        const bool began = source_->start([this](const QByteArray& pcm) { append(pcm); },
                                          [this](const QString& reason) { interrupt(reason); });
        recording_ = began;
        return began;
    }

    void stop() override
    {
        if (ended_)
            return;
        // Every buffer the source still holds is written before the end.
        if (recording_)
            source_->stop();
        // Also reached when nothing was ever recorded; the header is then patched for 0 bytes.
        end();
    }

    void setInterruptedHandler(std::function<void(const QString&)> handler) override
    {
        interrupted_ = std::move(handler);
    }

    void setListener(std::function<void(const QByteArray&)> listener) override { listener_ = std::move(listener); }

    std::shared_ptr<FileOps::UniqueFd> hold() const override { return fd_; }

    FileOps::Result ended() const override { return endResult_; }

private:
    // Appends pcm with unbuffered, checked writes; counts only the bytes that
    // reached the file. A write that fails ends the recording.
    void append(const QByteArray& pcm)
    {
        if (ended_ || pcm.isEmpty())
            return;
        const char* data = pcm.constData();
        qsizetype left = pcm.size();
        while (left > 0) {
            // A write may take only part of the buffer. Of 3200 bytes it may take 2000: these are
            // counted and the loop goes on with 1200. If the next write fails, the 2000 stay in
            // the file and in the count.
            const ssize_t written = ::write(fd_->get(), data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                // A write that returns 0 sets no errno, so it is treated as a full disk.
                const int failure = written < 0 ? errno : ENOSPC;
                interrupt(PcmReasons::writeFailed(failure));
                return;
            }
            dataBytes_ += written;
            data += written;
            left -= written;
        }
        // Reached only when the whole buffer was written; a buffer cut short by a failure is not
        // passed on.
        if (listener_)
            listener_(pcm);
    }

    void interrupt(const QString& reason)
    {
        if (ended_)
            return;
        // Comes before end(), because the source's last bytes pass through append() during this
        // call and must be counted before the sizes are patched.
        if (recording_)
            source_->stop();
        end();
        if (!interrupted_)
            return;
        // Posted, so the handler may destroy the capture without pulling it from under the source
        // or append() still on the stack. The handler is checked again when the post runs, as it
        // may have been cleared meanwhile.
        QTimer::singleShot(0, &context_, [this, reason] {
            if (interrupted_)
                interrupted_(reason);
        });
    }

    // The sizes of what reached the file. When even that fails the header
    // stays as last written, and ended() says so.
    void end()
    {
        ended_ = true;
        recording_ = false;
        endResult_ = WavFile::patchSizes(fd_->get(), dataBytes_, InterviewSession::kSampleRate);
    }

    std::shared_ptr<FileOps::UniqueFd> fd_;
    std::unique_ptr<PcmSource> source_;
    std::function<void(const QString&)> interrupted_;
    std::function<void(const QByteArray&)> listener_;
    QObject context_; // the posted interruption ends with the capture
    // Sample bytes only, without the header: ten seconds are 320000.
    qint64 dataBytes_ = 0;
    bool recording_ = false;
    bool ended_ = false;
    FileOps::Result endResult_;
};

} // namespace

// Call it after the capture has ended: while recording, ended() reports success and nothing is
// patched. The capture keeps its own failure, so another call patches again.
FileOps::Result endCapturedFile(const PcmCapture& capture)
{
    const FileOps::Result first = capture.ended();
    const std::shared_ptr<FileOps::UniqueFd> fd = capture.hold();
    if (first.ok() || !fd || !fd->valid())
        return first;
    struct stat status {};
    if (::fstat(fd->get(), &status) != 0)
        return FileOps::Result::failure(errno);
    // Taken from the file itself: 32044 bytes less the 44 of the header give 32000, one second. A
    // file shorter than its header counts as 0.
    qint64 dataBytes = std::max<qint64>(0, qint64(status.st_size) - WavFile::kHeaderBytes);
    return WavFile::patchSizes(fd->get(), dataBytes, InterviewSession::kSampleRate);
}

namespace PcmReasons {

QString deviceGone()
{
    return loc::tr("Mikrofon getrennt");
}

QString writeFailed(int errorNumber)
{
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return loc::tr("Kein freier Speicherplatz");
    return FileOps::systemReason(errorNumber);
}

} // namespace PcmReasons

std::unique_ptr<PcmSource> createSystemPcmSource(QString& error)
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        error = loc::tr("Kein Mikrofon gefunden.");
        return {};
    }
    QAudioFormat format;
    format.setSampleRate(InterviewSession::kSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    // There is no resampling: a device that cannot give exactly this format is turned down.
    if (!device.isFormatSupported(format)) {
        error = loc::tr("Das Mikrofon nimmt nicht mit 16 kHz auf.");
        return {};
    }
    return std::make_unique<SystemPcmSource>(device, format);
}

std::unique_ptr<PcmCapture> createPcmCapture(const QString& wavPath, std::unique_ptr<PcmSource> source,
                                             QString& error)
{
    auto fd = std::make_shared<FileOps::UniqueFd>();
    const FileOps::Result made = FileOps::createHeld(wavPath, false, *fd);
    if (!made.ok()) {
        error = made.error;
        return {};
    }
    const FileOps::Result header = FileOps::writeAll(fd->get(), WavFile::header(0, InterviewSession::kSampleRate));
    if (!header.ok()) {
        error = PcmReasons::writeFailed(header.errorNumber);
        // error has been filled by now; the descriptor is released and the headerless file
        // removed, so a failure here leaves no file behind.
        fd->reset();
        QFile::remove(wavPath);
        return {};
    }
    return std::make_unique<WavCapture>(std::move(fd), std::move(source));
}

std::unique_ptr<PcmCapture> createSystemPcmCapture(const QString& wavPath, QString& error)
{
    // The source comes first, so that without a usable microphone no file is created.
    std::unique_ptr<PcmSource> source = createSystemPcmSource(error);
    if (!source)
        return {};
    return createPcmCapture(wavPath, std::move(source), error);
}

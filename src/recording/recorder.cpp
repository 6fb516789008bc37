#include "recorder.h"

#include "apppaths.h"
#include "interviewsession.h"
#include "localized.h"
#include "pcmcapture.h"
#include "wavfile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioSource>
#include <QCoreApplication>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <list>
#include <vector>

namespace {

constexpr int kMeterIntervalMs = 100;
constexpr int kSampleRate = 44100;
// How long a stopping recorder may take to finish its file before what is
// there is handed over all the same, so that nobody waits forever.
constexpr int kFinishTimeoutMs = 15000;
// How much shorter than its PCM copy a finished memo may be and still be
// kept: the encoder starts a little later than the copy.
constexpr qint64 kMemoSlackMs = 1500;

// The boxes of an MP4 file (or of one box's body) between from and to:
// type and body position, or none when they do not run whole to the end.
struct Box {
    QByteArray type;
    qint64 body = 0;
    qint64 end = 0;
};

std::optional<QList<Box>> boxes(QFile& file, qint64 from, qint64 to)
{
    QList<Box> found;
    qint64 at = from;
    while (at + 8 <= to) {
        if (!file.seek(at))
            return std::nullopt;
        const QByteArray head = file.read(16);
        if (head.size() < 8)
            return std::nullopt;
        const auto byte = [&](int i) { return quint64(quint8(head[i])); };
        quint64 size = (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        qint64 headBytes = 8;
        if (size == 1) {
            if (head.size() < 16)
                return std::nullopt;
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | byte(i);
            headBytes = 16;
        } else if (size == 0) {
            size = quint64(to - at); // to the end
        }
        if (size < quint64(headBytes) || size > quint64(to - at))
            return std::nullopt;
        found.append({head.mid(4, 4), at + headBytes, at + qint64(size)});
        at += qint64(size);
    }
    if (at != to)
        return std::nullopt;
    return found;
}

// The length an MP4 file's index gives, in milliseconds; none when the file
// was not finished: its top-level boxes do not run whole to the end, or it
// has no index ("moov" with its "mvhd") or an index without a time scale,
// which nothing can decode.
std::optional<qint64> finishedMp4Ms(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QList<Box>> top = boxes(file, 0, file.size());
    if (!top)
        return std::nullopt;
    for (const Box& moov : *top) {
        if (moov.type != "moov")
            continue;
        const std::optional<QList<Box>> inner = boxes(file, moov.body, moov.end);
        if (!inner)
            return std::nullopt;
        for (const Box& mvhd : *inner) {
            if (mvhd.type != "mvhd" || !file.seek(mvhd.body))
                continue;
            const QByteArray body = file.read(32);
            if (body.isEmpty())
                return std::nullopt;
            const bool wide = body[0] == 1; // version 1: 64-bit times
            const int scaleAt = wide ? 20 : 12;
            const int lengthBytes = wide ? 8 : 4;
            if (body.size() < scaleAt + 4 + lengthBytes)
                return std::nullopt;
            quint64 scale = 0;
            for (int i = 0; i < 4; ++i)
                scale = (scale << 8) | quint8(body[scaleAt + i]);
            quint64 length = 0;
            for (int i = 0; i < lengthBytes; ++i)
                length = (length << 8) | quint8(body[scaleAt + 4 + i]);
            if (scale == 0 || length > (quint64(1) << 40))
                return std::nullopt;
            return qint64(length * 1000 / scale);
        }
    }
    return std::nullopt;
}

// One recording: the capture session, its recorder, and the meter's own
// source on the same device. A stopped take lives on until Qt has finished
// its file.
struct Take {
    QString path;
    std::unique_ptr<QMediaCaptureSession> session;
    std::unique_ptr<QAudioInput> input;
    std::unique_ptr<QMediaRecorder> recorder;
    // The same microphone as 16 kHz PCM beside the memo: it drives the meter,
    // notices a device that goes, and is what remains when the encoder
    // cannot finish its file.
    std::unique_ptr<PcmCapture> capture;
    QString pcmPath;
    double sumOfSquares = 0; // of the samples since the last tick, full scale 1
    qint64 sampleCount = 0;
    bool finished = false;
    bool discard = false; // cancelled: the file goes once finished
    std::vector<std::function<void(const QString&)>> waiting;
    std::unique_ptr<QTimer> finishTimeout;

    QString file() const
    {
        const QUrl actual = recorder->actualLocation();
        return actual.isLocalFile() ? actual.toLocalFile() : path;
    }

    void stopCapture()
    {
        if (capture)
            capture->stop();
    }

    // The file to hand over once the encoder is done: the memo when it was
    // finished, else the PCM copy when it holds audio and its sizes are
    // right, else none. The other
    // one goes.
    QString keptFile() const
    {
        const QString memo = file();
        const qint64 pcmMs = pcmPath.isEmpty() ? 0 : WavFile::durationMs(pcmPath, InterviewSession::kSampleRate);
        // The memo, when it was finished and holds about what the copy holds
        // (an encoder that failed early finishes an index over nothing).
        const std::optional<qint64> memoMs = finishedMp4Ms(memo);
        if (memoMs && *memoMs > 0 && *memoMs + kMemoSlackMs >= pcmMs) {
            if (!pcmPath.isEmpty())
                QFile::remove(pcmPath);
            return memo;
        }
        QFile::remove(memo);
        // A copy whose sizes could not be written would not decode as the
        // recording: it is not handed over.
        if (pcmMs > 0 && (!capture || endCapturedFile(*capture).ok()))
            return pcmPath;
        if (!pcmPath.isEmpty())
            QFile::remove(pcmPath);
        return {};
    }

    void removeFiles() const
    {
        QFile::remove(file());
        if (!pcmPath.isEmpty())
            QFile::remove(pcmPath);
    }

    void listen(const QByteArray& bytes)
    {
        const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
        const qsizetype count = bytes.size() / 2;
        for (qsizetype i = 0; i < count; ++i) {
            const double value = samples[i] / 32768.0;
            sumOfSquares += value * value;
        }
        sampleCount += count;
    }
};

} // namespace

struct Recorder::Private {
    explicit Private(Recorder& recorder)
        : q(recorder)
    {
    }

    void begin();
    void tick();
    void endTake(bool discard, std::function<void(const QString&)> done);
    void takeFinished(Take* take);
    void takeFailed(Take* take, const QString& reason);

    Recorder& q;
    PcmCaptureFactory captureFactory;
    std::unique_ptr<Take> current;
    std::list<std::unique_ptr<Take>> finishing;
    QString fileURL; // the file of the last successful start; cleared by cancel()
    bool asking = false; // an access question is open; stop() and cancel() drop its answer
    QTimer meterTimer;
};

Recorder::Recorder(MicrophoneAccess& microphone, PcmCaptureFactory capture, QObject* parent)
    : QObject(parent)
    , microphone_(microphone)
    , d_(std::make_unique<Private>(*this))
{
    d_->captureFactory = capture ? std::move(capture) : createSystemPcmCapture;
    d_->meterTimer.setInterval(kMeterIntervalMs);
    connect(&d_->meterTimer, &QTimer::timeout, this, [this] { d_->tick(); });
}

// A take still recording or finishing is stopped by its recorder as it goes;
// its file stays in the temporary folder. The recorder reports that last stop
// while the takes are being destroyed: nobody listens any more by then.
Recorder::~Recorder()
{
    const auto unhook = [this](const Take& take) {
        QObject::disconnect(take.recorder.get(), nullptr, this, nullptr);
        if (take.capture) {
            take.capture->setInterruptedHandler({});
            take.capture->setListener({});
        }
    };
    if (d_->current)
        unhook(*d_->current);
    QStringList discarded;
    for (const auto& take : d_->finishing) {
        unhook(*take);
        if (take->discard)
            discarded << take->file() << take->pcmPath;
    }
    // Tearing down Qt's recorders may run a nested event loop: nothing
    // queued for this recorder may reach its parts while they go.
    d_->meterTimer.stop();
    QCoreApplication::removePostedEvents(this);
    // A cancelled recording still being finished goes with its recorder.
    d_.reset();
    for (const QString& file : discarded)
        QFile::remove(file);
}

void Recorder::start()
{
    // A second start while recording leaves the running recording alone, as
    // it does an interrupted one still to be handed over or deleted.
    if (d_->current || holdsRecording())
        return;
    if (interruption_ || lost_) {
        interruption_.reset();
        lost_ = false;
        emit changed();
    }
    // One question at a time; stop() and cancel() drop an answer still due.
    if (d_->asking)
        return;
    d_->asking = true;
    askMicrophone(microphone_, this, [this](bool granted) {
        if (!d_->asking)
            return;
        d_->asking = false;
        if (granted) {
            d_->begin();
            return;
        }
        permissionDenied_ = true;
        emit changed();
    });
}

void Recorder::Private::begin()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
        // No microphone: the recorder cannot be made. Nothing is shown.
        q.permissionDenied_ = false;
        emit q.changed();
        return;
    }

    auto take = std::make_unique<Take>();
    take->path = AppPaths::newTempFile(QStringLiteral("aufnahme-"), QStringLiteral("m4a"));
    q.interruption_.reset();
    q.lost_ = false;
    take->session = std::make_unique<QMediaCaptureSession>();
    take->input = std::make_unique<QAudioInput>(device);
    take->recorder = std::make_unique<QMediaRecorder>();
    take->session->setAudioInput(take->input.get());
    take->session->setRecorder(take->recorder.get());

    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    take->recorder->setMediaFormat(format);
    take->recorder->setAudioSampleRate(kSampleRate);
    take->recorder->setAudioChannelCount(1);
    take->recorder->setQuality(QMediaRecorder::HighQuality);
    take->recorder->setEncodingMode(QMediaRecorder::ConstantQualityEncoding);
    take->recorder->setOutputLocation(QUrl::fromLocalFile(take->path));

    Take* raw = take.get();
    QObject::connect(take->recorder.get(), &QMediaRecorder::recorderStateChanged, &q,
                     [this, raw](QMediaRecorder::RecorderState state) {
                         if (state == QMediaRecorder::StoppedState)
                             takeFinished(raw);
                     });
    QObject::connect(take->recorder.get(), &QMediaRecorder::errorOccurred, &q,
                     [this, raw](QMediaRecorder::Error, const QString& text) {
                         takeFailed(raw, text.isEmpty() ? loc::tr("Die Aufnahme konnte nicht kodiert werden.") : text);
                     });

    take->recorder->record();
    if (take->recorder->error() != QMediaRecorder::NoError) {
        // Recording did not begin: nothing changes, no file is remembered.
        QFile::remove(take->path);
        return;
    }

    // Without the PCM copy (a device that cannot give 16 kHz) the memo
    // records all the same, with no meter and no safety net.
    QString error;
    const QString pcmPath = AppPaths::newTempFile(QStringLiteral("aufnahme-"), QStringLiteral("wav"));
    std::unique_ptr<PcmCapture> capture = captureFactory(pcmPath, error);
    if (capture) {
        capture->setListener([raw](const QByteArray& bytes) { raw->listen(bytes); });
        capture->setInterruptedHandler([this, raw](const QString& reason) { takeFailed(raw, reason); });
        if (capture->record()) {
            take->capture = std::move(capture);
            take->pcmPath = pcmPath;
        } else {
            capture.reset();
            QFile::remove(pcmPath);
        }
    }

    current = std::move(take);
    fileURL = current->path;
    q.isRecording_ = true;
    q.elapsed_ = 0;
    meterTimer.start();
    emit q.changed();
}

void Recorder::Private::tick()
{
    if (!current)
        return;
    Take& take = *current;
    q.elapsed_ = double(take.recorder->duration()) / 1000.0;
    if (take.sampleCount > 0) {
        const double meanSquare = take.sumOfSquares / double(take.sampleCount);
        q.level_ = levelForPower(meanSquare > 0 ? float(10.0 * std::log10(meanSquare)) : -INFINITY);
        take.sumOfSquares = 0;
        take.sampleCount = 0;
    }
    emit q.changed();
}

void Recorder::stop(std::function<void(const QString& file)> done)
{
    d_->asking = false;
    // An interruption is dealt with by this stop: what was kept is handed over.
    if (interruption_ && !d_->current) {
        interruption_.reset();
        emit changed();
    }
    if (d_->current) {
        d_->endTake(false, std::move(done));
        return;
    }
    // A stop already under way: this caller waits for the same file.
    if (!d_->finishing.empty() && !d_->finishing.back()->finished && !d_->finishing.back()->discard) {
        d_->finishing.back()->waiting.push_back(std::move(done));
        return;
    }
    QMetaObject::invokeMethod(
        this, [done = std::move(done), file = d_->fileURL] { done(file); }, Qt::QueuedConnection);
}

void Recorder::cancel()
{
    d_->asking = false;
    if (d_->current) {
        d_->endTake(true, {});
    } else {
        // A take still finishing hands over nothing; its files go once
        // finished. A finished recording's file goes now.
        for (const auto& take : d_->finishing)
            take->discard = true;
        if (!d_->fileURL.isEmpty())
            QFile::remove(d_->fileURL);
    }
    d_->fileURL.clear();
    elapsed_ = 0;
    interruption_.reset();
    lost_ = false;
    emit changed();
}

void Recorder::Private::endTake(bool discard, std::function<void(const QString&)> done)
{
    meterTimer.stop();
    std::unique_ptr<Take> take = std::move(current);
    take->stopCapture();
    take->discard = discard;
    if (done)
        take->waiting.push_back(std::move(done));
    Take* raw = take.get();
    take->finishTimeout = std::make_unique<QTimer>();
    take->finishTimeout->setSingleShot(true);
    QObject::connect(take->finishTimeout.get(), &QTimer::timeout, &q, [this, raw] { takeFinished(raw); });
    take->finishTimeout->start(kFinishTimeoutMs);
    finishing.push_back(std::move(take));

    q.isRecording_ = false;
    q.level_ = 0;
    emit q.changed();
    // Qt finishes the file a moment later and then reports the stopped state;
    // a recorder that has stopped by itself has nothing more to report.
    raw->recorder->stop();
    if (raw->recorder->recorderState() == QMediaRecorder::StoppedState)
        QMetaObject::invokeMethod(
            &q, [this, raw] { takeFinished(raw); }, Qt::QueuedConnection);
}

void Recorder::Private::takeFinished(Take* take)
{
    if (take == current.get()) {
        // Stopped by itself while recording (the device went away): the
        // recording ends; what it wrote stays for stop() or cancel().
        const QString text = take->recorder->errorString();
        takeFailed(take, text.isEmpty() ? PcmReasons::deviceGone() : text);
        return;
    }
    const auto it
        = std::find_if(finishing.begin(), finishing.end(), [take](const auto& held) { return held.get() == take; });
    if (it == finishing.end() || take->finished)
        return;
    take->finished = true;
    QString file;
    if (take->discard)
        take->removeFiles();
    else
        file = take->keptFile();
    // A recording of which nothing could be finished is gone: the sheet says so.
    if (!take->discard && file.isEmpty() && take == finishing.back().get()) {
        q.lost_ = true;
        fileURL.clear();
        emit q.changed();
    } else if (!take->discard && take == finishing.back().get()) {
        fileURL = file;
    }
    // Handed over on a later turn of the event loop: the take goes then,
    // outside its recorder's own signal.
    QMetaObject::invokeMethod(
        &q,
        [this, take, file] {
            const auto held = std::find_if(finishing.begin(), finishing.end(),
                                           [take](const auto& entry) { return entry.get() == take; });
            if (held == finishing.end())
                return;
            const std::unique_ptr<Take> gone = std::move(*held);
            finishing.erase(held);
            for (const auto& done : gone->waiting)
                done(gone->discard ? QString() : file);
        },
        Qt::QueuedConnection);
}

void Recorder::Private::takeFailed(Take* take, const QString& reason)
{
    if (take != current.get()) {
        // A stopping take that fails is finished with what it wrote.
        if (take->recorder->recorderState() != QMediaRecorder::StoppedState)
            return; // the recorder still finishes its file and says so
        takeFinished(take);
        return;
    }
    // The recording ends at once: the encoder is asked to finish its file,
    // and what can be decoded of it (or of the PCM copy) is kept for stop().
    q.interruption_ = reason;
    endTake(false, {});
}

float Recorder::levelForPower(float decibels)
{
    if (std::isnan(decibels))
        return 0;
    const float level = std::pow(10.0f, decibels / 20.0f) * 1.6f;
    return std::clamp(level, 0.0f, 1.0f);
}

#include "recorder.h"

#include "apppaths.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioSource>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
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
constexpr int kMeterRate = 16000;

// One recording: the capture session, its recorder, and the meter's own
// source on the same device. A stopped take lives on until Qt has finished
// its file.
struct Take {
    QString path;
    std::unique_ptr<QMediaCaptureSession> session;
    std::unique_ptr<QAudioInput> input;
    std::unique_ptr<QMediaRecorder> recorder;
    std::unique_ptr<QAudioSource> meter;
    QIODevice* meterInput = nullptr; // owned by meter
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

    void stopMeter()
    {
        if (meter) {
            meter->stop();
            meterInput = nullptr;
        }
    }

    void readMeter()
    {
        if (!meterInput)
            return;
        const QByteArray bytes = meterInput->readAll();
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
    void takeFailed(Take* take);

    Recorder& q;
    std::unique_ptr<Take> current;
    std::list<std::unique_ptr<Take>> finishing;
    QString fileURL; // the file of the last successful start; cleared by cancel()
    bool asking = false; // an access question is open; stop() and cancel() drop its answer
    QTimer meterTimer;
};

Recorder::Recorder(MicrophoneAccess& microphone, QObject* parent)
    : QObject(parent)
    , microphone_(microphone)
    , d_(std::make_unique<Private>(*this))
{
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
        if (take.meterInput)
            QObject::disconnect(take.meterInput, nullptr, this, nullptr);
    };
    if (d_->current)
        unhook(*d_->current);
    QStringList discarded;
    for (const auto& take : d_->finishing) {
        unhook(*take);
        if (take->discard)
            discarded << take->file();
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
    // A second start while recording leaves the running recording alone.
    if (d_->current)
        return;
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
                     [this, raw](QMediaRecorder::Error, const QString&) { takeFailed(raw); });

    take->recorder->record();
    if (take->recorder->error() != QMediaRecorder::NoError) {
        // Recording did not begin: nothing changes, no file is remembered.
        QFile::remove(take->path);
        return;
    }

    QAudioFormat meterFormat;
    meterFormat.setSampleRate(kMeterRate);
    meterFormat.setChannelCount(1);
    meterFormat.setSampleFormat(QAudioFormat::Int16);
    if (device.isFormatSupported(meterFormat)) {
        take->meter = std::make_unique<QAudioSource>(device, meterFormat);
        take->meter->setBufferSize(kMeterRate * 2 / 10);
        take->meterInput = take->meter->start();
        if (take->meterInput)
            QObject::connect(take->meterInput, &QIODevice::readyRead, &q, [raw] { raw->readMeter(); });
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
    take.readMeter();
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
        // A take still finishing hands over nothing; its file goes once
        // finished. A finished recording's file goes now.
        for (const auto& take : d_->finishing)
            take->discard = true;
        if (!d_->fileURL.isEmpty())
            QFile::remove(d_->fileURL);
    }
    d_->fileURL.clear();
    elapsed_ = 0;
    emit changed();
}

void Recorder::Private::endTake(bool discard, std::function<void(const QString&)> done)
{
    meterTimer.stop();
    std::unique_ptr<Take> take = std::move(current);
    take->stopMeter();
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
    // Qt finishes the file a moment later and then reports the stopped state.
    raw->recorder->stop();
}

void Recorder::Private::takeFinished(Take* take)
{
    if (take == current.get()) {
        // Stopped by itself while recording (the device went away): the
        // recording ends; what it wrote stays for stop() or cancel().
        takeFailed(take);
        return;
    }
    const auto it
        = std::find_if(finishing.begin(), finishing.end(), [take](const auto& held) { return held.get() == take; });
    if (it == finishing.end() || take->finished)
        return;
    take->finished = true;
    const QString file = take->file();
    const bool complete = !take->discard && QFileInfo(file).size() > 0;
    if (take->discard)
        QFile::remove(file);
    // Handed over on a later turn of the event loop: the take goes then,
    // outside its recorder's own signal.
    QMetaObject::invokeMethod(
        &q,
        [this, take, file = complete ? file : QString()] {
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

void Recorder::Private::takeFailed(Take* take)
{
    if (take != current.get()) {
        // A stopping take that fails is finished with what it wrote.
        takeFinished(take);
        return;
    }
    meterTimer.stop();
    current->stopMeter();
    const QString path = current->path;
    // The take goes on a later turn, outside its recorder's own signal.
    Take* released = current.release();
    QMetaObject::invokeMethod(
        &q, [released] { delete released; }, Qt::QueuedConnection);
    // Never deleted here: only cancel() throws a recording away.
    fileURL = QFileInfo(path).size() > 0 ? path : QString();
    if (fileURL.isEmpty())
        QFile::remove(path);
    q.isRecording_ = false;
    q.level_ = 0;
    emit q.changed();
}

float Recorder::levelForPower(float decibels)
{
    if (std::isnan(decibels))
        return 0;
    const float level = std::pow(10.0f, decibels / 20.0f) * 1.6f;
    return std::clamp(level, 0.0f, 1.0f);
}

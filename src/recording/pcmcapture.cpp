#include "pcmcapture.h"

#include "interviewsession.h"
#include "localized.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QFile>
#include <QMediaDevices>

namespace {

// A tenth of a second: the device hands its samples over promptly, so the
// file follows the recording closely.
constexpr qsizetype kBufferBytes = InterviewSession::kSampleRate * 2 / 10;

class SystemPcmCapture final : public PcmCapture {
public:
    SystemPcmCapture(const QAudioDevice& device, const QAudioFormat& format, std::unique_ptr<QFile> file)
        : source_(std::make_unique<QAudioSource>(device, format))
        , file_(std::move(file))
    {
    }

    ~SystemPcmCapture() override { stop(); }

    bool record() override
    {
        if (input_ || stopped_)
            return false;
        source_->setBufferSize(kBufferBytes);
        QIODevice* input = source_->start();
        if (!input || source_->error() != QAudio::NoError) {
            source_->stop();
            return false;
        }
        input_ = input;
        QObject::connect(input_, &QIODevice::readyRead, source_.get(), [this] { drain(); });
        return true;
    }

    void stop() override
    {
        if (stopped_)
            return;
        stopped_ = true;
        if (input_) {
            drain();
            QObject::disconnect(input_, nullptr, source_.get(), nullptr);
        }
        source_->stop();
        input_ = nullptr;
        // The sizes, now that they are known.
        if (file_->seek(0))
            file_->write(InterviewSession::wavHeader(dataBytes_, InterviewSession::kSampleRate));
        file_->flush();
        file_->close();
    }

private:
    // Appends what the device has delivered and puts it on disk at once: the
    // interview measures and reads the growing file.
    void drain()
    {
        if (!input_)
            return;
        const QByteArray bytes = input_->readAll();
        if (bytes.isEmpty() || writeFailed_)
            return;
        if (file_->write(bytes) != bytes.size() || !file_->flush()) {
            // A full disk: the recording ends where it could still be written.
            writeFailed_ = true;
            return;
        }
        dataBytes_ += bytes.size();
    }

    std::unique_ptr<QAudioSource> source_;
    std::unique_ptr<QFile> file_;
    QIODevice* input_ = nullptr; // owned by source_
    qint64 dataBytes_ = 0;
    bool stopped_ = false;
    bool writeFailed_ = false;
};

} // namespace

std::unique_ptr<PcmCapture> createSystemPcmCapture(const QString& wavPath, QString& error)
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
    if (!device.isFormatSupported(format)) {
        error = loc::tr("Das Mikrofon nimmt nicht mit 16 kHz auf.");
        return {};
    }
    auto file = std::make_unique<QFile>(wavPath);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        error = file->errorString();
        return {};
    }
    if (file->write(InterviewSession::wavHeader(0, InterviewSession::kSampleRate)) != 44 || !file->flush()) {
        error = file->errorString();
        file->close();
        QFile::remove(wavPath);
        return {};
    }
    return std::make_unique<SystemPcmCapture>(device, format, std::move(file));
}

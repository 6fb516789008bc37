#include "interviewsession.h"

#include <QTimer>

struct InterviewSession::Private {};

InterviewSession::InterviewSession(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , d_(std::make_unique<Private>())
{
}

InterviewSession::~InterviewSession() = default;

QString InterviewSession::status() const
{
    return {};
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
    Q_UNUSED(modelPath);
    Q_UNUSED(language);
    Q_UNUSED(liveSpeakers);
}

void InterviewSession::stop(std::function<void(std::optional<InterviewResult>)> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { done(std::nullopt); });
}

void InterviewSession::cancel()
{
}

void InterviewSession::tick()
{
}

qint64 InterviewSession::durationMs(const QString& path, int sampleRate)
{
    Q_UNUSED(path);
    Q_UNUSED(sampleRate);
    return 0;
}

QByteArray InterviewSession::wavHeader(qint64 dataSize, int sampleRate)
{
    Q_UNUSED(dataSize);
    Q_UNUSED(sampleRate);
    return {};
}

QString InterviewSession::extractRange(const QString& wav, qint64 fromMs, qint64 toMs, int sampleRate, QString* error)
{
    Q_UNUSED(wav);
    Q_UNUSED(fromMs);
    Q_UNUSED(toMs);
    Q_UNUSED(sampleRate);
    Q_UNUSED(error);
    return {};
}

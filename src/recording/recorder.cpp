#include "recorder.h"

#include <QTimer>

struct Recorder::Private {};

Recorder::Recorder(MicrophoneAccess& microphone, QObject* parent)
    : QObject(parent)
    , microphone_(microphone)
    , d_(std::make_unique<Private>())
{
}

Recorder::~Recorder() = default;

void Recorder::start()
{
}

void Recorder::stop(std::function<void(const QString& file)> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { done({}); });
}

void Recorder::cancel()
{
}

float Recorder::levelForPower(float decibels)
{
    Q_UNUSED(decibels);
    return 0;
}

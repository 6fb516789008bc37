#include "audioplayer.h"

#include "mediaplaybackdevice.h"

#include <algorithm>
#include <cmath>

AudioPlayer::AudioPlayer(QObject* parent)
    : AudioPlayer(std::make_unique<MediaPlaybackDevice>(), parent)
{
}

AudioPlayer::AudioPlayer(std::unique_ptr<PlaybackDevice> device, QObject* parent)
    : QObject(parent)
    , device_(std::move(device))
    , positionTimer_(this)
{
    positionTimer_.setInterval(kPositionIntervalMs);
    positionTimer_.setTimerType(Qt::PreciseTimer);
    connect(&positionTimer_, &QTimer::timeout, this, &AudioPlayer::readPosition);
    connect(device_.get(), &PlaybackDevice::durationKnown, this, &AudioPlayer::onDurationKnown);
    connect(device_.get(), &PlaybackDevice::reachedEnd, this, &AudioPlayer::onReachedEnd);
}

AudioPlayer::~AudioPlayer()
{
    // The device's reports end with it; nothing is paused here.
    device_->disconnect(this);
}

void AudioPlayer::load(const QUrl& file)
{
    if (loaded_ && file == loadedUrl_)
        return;
    teardown();
    loadedUrl_ = file;
    loaded_ = true;
    device_->open(file);
}

void AudioPlayer::unload()
{
    teardown();
}

void AudioPlayer::teardown()
{
    positionTimer_.stop();
    seekTarget_.reset();
    if (loaded_)
        device_->close();
    loaded_ = false;
    loadedUrl_ = QUrl();
    setPlaying(false);
    setCurrentTime(0.0);
    setDuration(0.0);
}

void AudioPlayer::seek(double seconds)
{
    if (!loaded_ || std::isnan(seconds))
        return;
    double t = seconds;
    if (duration_ > 0.0)
        t = std::min(t, duration_);
    t = std::max(t, 0.0);
    if (!std::isfinite(t))
        return;
    device_->setPosition(t);
    seekTarget_ = t;
    setCurrentTime(t);
}

void AudioPlayer::togglePlay()
{
    if (!loaded_)
        return;
    if (isPlaying_) {
        device_->pause();
        positionTimer_.stop();
        setPlaying(false);
        return;
    }
    if (duration_ > 0.0 && currentTime_ >= duration_ - 0.05)
        seek(0.0);
    device_->play();
    setPlaying(true);
    positionTimer_.start();
}

void AudioPlayer::pause()
{
    positionTimer_.stop();
    if (loaded_)
        device_->pause();
    setPlaying(false);
}

void AudioPlayer::readPosition()
{
    const double position = device_->position();
    if (!std::isfinite(position))
        return;
    if (seekTarget_) {
        // Landed just before the place asked for: it plays into it shortly.
        if (position < *seekTarget_ && *seekTarget_ - position <= kEarlyLandingSeconds)
            return;
        seekTarget_.reset();
    }
    setCurrentTime(position);
}

void AudioPlayer::onDurationKnown(double seconds)
{
    if (loaded_ && std::isfinite(seconds) && seconds > 0.0)
        setDuration(seconds);
}

void AudioPlayer::onReachedEnd()
{
    if (!loaded_)
        return;
    positionTimer_.stop();
    setPlaying(false);
    seek(0.0);
}

void AudioPlayer::setCurrentTime(double seconds)
{
    if (seconds == currentTime_)
        return;
    currentTime_ = seconds;
    emit currentTimeChanged(seconds);
}

void AudioPlayer::setDuration(double seconds)
{
    if (seconds == duration_)
        return;
    duration_ = seconds;
    emit durationChanged(seconds);
}

void AudioPlayer::setPlaying(bool playing)
{
    if (playing == isPlaying_)
        return;
    isPlaying_ = playing;
    emit isPlayingChanged(playing);
}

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
    , m_device(std::move(device))
    , m_positionTimer(this)
{
    m_positionTimer.setInterval(kPositionIntervalMs);
    m_positionTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_positionTimer, &QTimer::timeout, this, &AudioPlayer::readPosition);
    connect(m_device.get(), &PlaybackDevice::durationKnown, this, &AudioPlayer::onDurationKnown);
    connect(m_device.get(), &PlaybackDevice::reachedEnd, this, &AudioPlayer::onReachedEnd);
}

AudioPlayer::~AudioPlayer()
{
    // The device's reports end with it; nothing is paused here.
    m_device->disconnect(this);
}

void AudioPlayer::load(const QUrl& file)
{
    if (m_loaded && file == m_loadedUrl)
        return;
    teardown();
    m_loadedUrl = file;
    m_loaded = true;
    m_device->open(file);
}

void AudioPlayer::unload()
{
    teardown();
}

void AudioPlayer::teardown()
{
    m_positionTimer.stop();
    m_seekTarget.reset();
    if (m_loaded)
        m_device->close();
    m_loaded = false;
    m_loadedUrl = QUrl();
    setPlaying(false);
    setCurrentTime(0.0);
    setDuration(0.0);
}

void AudioPlayer::seek(double seconds)
{
    if (!m_loaded || std::isnan(seconds))
        return;
    double t = seconds;
    if (m_duration > 0.0)
        t = std::min(t, m_duration);
    t = std::max(t, 0.0);
    if (!std::isfinite(t))
        return;
    m_device->setPosition(t);
    m_seekTarget = t;
    setCurrentTime(t);
}

void AudioPlayer::togglePlay()
{
    if (!m_loaded)
        return;
    if (m_isPlaying) {
        m_device->pause();
        m_positionTimer.stop();
        setPlaying(false);
        return;
    }
    if (m_duration > 0.0 && m_currentTime >= m_duration - 0.05)
        seek(0.0);
    m_device->play();
    setPlaying(true);
    m_positionTimer.start();
}

void AudioPlayer::pause()
{
    m_positionTimer.stop();
    if (m_loaded)
        m_device->pause();
    setPlaying(false);
}

void AudioPlayer::readPosition()
{
    const double position = m_device->position();
    if (!std::isfinite(position))
        return;
    if (m_seekTarget) {
        // Landed just before the place asked for: it plays into it shortly.
        if (position < *m_seekTarget && *m_seekTarget - position <= kEarlyLandingSeconds)
            return;
        m_seekTarget.reset();
    }
    setCurrentTime(position);
}

void AudioPlayer::onDurationKnown(double seconds)
{
    if (m_loaded && std::isfinite(seconds) && seconds > 0.0)
        setDuration(seconds);
}

void AudioPlayer::onReachedEnd()
{
    if (!m_loaded)
        return;
    m_positionTimer.stop();
    setPlaying(false);
    seek(0.0);
}

void AudioPlayer::setCurrentTime(double seconds)
{
    if (seconds == m_currentTime)
        return;
    m_currentTime = seconds;
    emit currentTimeChanged(seconds);
}

void AudioPlayer::setDuration(double seconds)
{
    if (seconds == m_duration)
        return;
    m_duration = seconds;
    emit durationChanged(seconds);
}

void AudioPlayer::setPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged(playing);
}

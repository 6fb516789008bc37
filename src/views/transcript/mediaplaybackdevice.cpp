#include "mediaplaybackdevice.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include <algorithm>
#include <cmath>
#include <limits>

MediaPlaybackDevice::MediaPlaybackDevice(QObject* parent)
    : PlaybackDevice(parent)
{
}

MediaPlaybackDevice::~MediaPlaybackDevice()
{
    close();
}

void MediaPlaybackDevice::open(const QUrl& file)
{
    close();
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(m_player);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0)
            emit durationKnown(double(ms) / 1000.0);
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit reachedEnd();
    });
    m_player->setSource(file);
}

void MediaPlaybackDevice::close()
{
    if (!m_player)
        return;
    m_player->disconnect(this);
    m_player->stop();
    // Deleted later: close() may run inside a report of this player.
    m_player->deleteLater();
    m_player = nullptr;
    m_output = nullptr;
}

void MediaPlaybackDevice::play()
{
    if (m_player)
        m_player->play();
}

void MediaPlaybackDevice::pause()
{
    if (m_player)
        m_player->pause();
}

void MediaPlaybackDevice::setPosition(double seconds)
{
    if (!m_player || !std::isfinite(seconds))
        return;
    const double ms = std::round(seconds * 1000.0);
    const double limit = double(std::numeric_limits<qint64>::max() / 2);
    m_player->setPosition(qint64(std::clamp(ms, 0.0, limit)));
}

double MediaPlaybackDevice::position() const
{
    return m_player ? double(m_player->position()) / 1000.0 : 0.0;
}

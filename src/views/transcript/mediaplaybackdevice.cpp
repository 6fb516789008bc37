#include "mediaplaybackdevice.h"

#include "mediabackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include <algorithm>
#include <cmath>
#include <limits>

MediaPlaybackDevice::MediaPlaybackDevice(QObject* parent)
    : PlaybackDevice(parent)
{
    MediaBackend::prepare();
}

MediaPlaybackDevice::~MediaPlaybackDevice()
{
    close();
}

void MediaPlaybackDevice::open(const QUrl& file)
{
    close();
    file_ = file;
    MediaBackend::whenReady(this, [this] { makePlayer(); });
}

void MediaPlaybackDevice::makePlayer()
{
    // A close or another open since this was asked for: nothing, or the
    // player already made for the file now open.
    if (file_.isEmpty() || player_)
        return;
    player_ = new QMediaPlayer(this);
    output_ = new QAudioOutput(player_);
    player_->setAudioOutput(output_);
    connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms > 0)
            emit durationKnown(double(ms) / 1000.0);
    });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            emit reachedEnd();
    });
    player_->setSource(file_);
    if (position_ > 0.0)
        setPosition(position_);
    if (playing_)
        player_->play();
}

void MediaPlaybackDevice::close()
{
    file_ = QUrl();
    position_ = 0.0;
    playing_ = false;
    if (!player_)
        return;
    player_->disconnect(this);
    player_->stop();
    // Deleted later: close() may run inside a report of this player.
    player_->deleteLater();
    player_ = nullptr;
    output_ = nullptr;
}

void MediaPlaybackDevice::play()
{
    playing_ = !file_.isEmpty();
    if (player_)
        player_->play();
}

void MediaPlaybackDevice::pause()
{
    playing_ = false;
    if (player_)
        player_->pause();
}

void MediaPlaybackDevice::setPosition(double seconds)
{
    if (file_.isEmpty() || !std::isfinite(seconds))
        return;
    if (!player_) {
        position_ = std::max(seconds, 0.0);
        return;
    }
    const double ms = std::round(seconds * 1000.0);
    const double limit = double(std::numeric_limits<qint64>::max() / 2);
    player_->setPosition(qint64(std::clamp(ms, 0.0, limit)));
}

double MediaPlaybackDevice::position() const
{
    return player_ ? double(player_->position()) / 1000.0 : position_;
}

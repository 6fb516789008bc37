#include "levelmeter.h"

#include "style.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

LevelMeter::LevelMeter(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    setMaximumWidth(kMaximumWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LevelMeter::setLevel(float level, bool recording)
{
    const float clamped = std::isfinite(level) ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    if (clamped == level_ && recording == recording_)
        return;
    level_ = clamped;
    recording_ = recording;
    update();
}

qreal LevelMeter::barWidth(qreal meterWidth, float level)
{
    if (!std::isfinite(level) || meterWidth <= 0)
        return 0;
    return meterWidth * qreal(std::clamp(level, 0.0f, 1.0f));
}

QSize LevelMeter::sizeHint() const
{
    return {kMaximumWidth, kHeight};
}

void LevelMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    QColor track = Style::colour(Style::Tone::Secondary, palette());
    track.setAlphaF(0.15f);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);

    const qreal bar = barWidth(width(), level_);
    if (bar <= 0)
        return;
    // The bar keeps the track's rounded ends, cut at its own width.
    QPainterPath whole;
    whole.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    QPainterPath shown;
    shown.addRect(QRectF(0, 0, bar, height()));
    painter.setBrush(Style::colour(recording_ ? Style::Tone::Red : Style::Tone::Accent, palette()));
    painter.drawPath(whole.intersected(shown));
}

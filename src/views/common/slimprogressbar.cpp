#include "slimprogressbar.h"

#include "style.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

SlimProgressBar::SlimProgressBar(int thickness, QWidget* parent)
    : QProgressBar(parent)
    , thickness_(thickness)
{
    setRange(0, 1000);
    setValue(0);
    setTextVisible(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SlimProgressBar::setFraction(double fraction)
{
    const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    setValue(int(std::lround(f * 1000)));
}

QSize SlimProgressBar::sizeHint() const
{
    return {120, thickness_ + 4};
}
QSize SlimProgressBar::minimumSizeHint() const
{
    return {24, thickness_ + 4};
}

void SlimProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, (height() - thickness_) / 2.0, width(), thickness_);
    const double r = thickness_ / 2.0;
    QColor back = Style::colour(Style::Tone::Secondary, palette());
    back.setAlphaF(0.22f);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(track, r, r);
    const double f = double(value() - minimum()) / std::max(1, maximum() - minimum());
    if (f > 0) {
        QRectF done = track;
        done.setWidth(std::max(track.height(), track.width() * f));
        p.setBrush(Style::colour(Style::Tone::Accent, palette()));
        p.drawRoundedRect(done, r, r);
    }
}

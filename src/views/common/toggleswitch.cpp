#include "toggleswitch.h"

#include "style.h"

#include <QPainter>

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return {40, 24};
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double r = track.height() / 2;
    QColor on = Style::colour(Style::Tone::Accent, palette());
    QColor off = Style::colour(Style::Tone::Secondary, palette());
    off.setAlphaF(0.35f);
    if (!isEnabled()) {
        on.setAlphaF(0.4f);
        off.setAlphaF(0.18f);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, r, r);
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    QColor shadow(0, 0, 0, 40);
    p.setBrush(shadow);
    p.drawEllipse(QRectF(x, track.top() + 2.6, knob, knob));
    p.setBrush(QColor(Qt::white));
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (hasFocus()) {
        QColor ring = Style::colour(Style::Tone::Accent, palette());
        ring.setAlphaF(0.5f);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), r + 1, r + 1);
    }
}

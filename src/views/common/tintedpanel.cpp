#include "tintedpanel.h"

#include "style.h"

#include <QPainter>

TintedPanel::TintedPanel(double radius, QWidget* parent, float opacity)
    : QWidget(parent)
    , radius_(radius)
    , opacity_(opacity)
{
}

void TintedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Style::colour(Style::Tone::Secondary, palette());
    fill.setAlphaF(opacity_);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

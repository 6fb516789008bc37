#include "tintedpanel.h"

#include "style.h"

#include <QPainter>

TintedPanel::TintedPanel(double radius, QWidget* parent)
    : QWidget(parent)
    , radius_(radius)
{
}

void TintedPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Style::colour(Style::Tone::Secondary, palette());
    fill.setAlphaF(0.08f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

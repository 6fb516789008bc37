#include "activityspinner.h"

#include "style.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSpokeCount = 12;
constexpr double kTurnsPerSecond = 1.0;

} // namespace

ActivitySpinner::ActivitySpinner(int diameter, QWidget* parent)
    : AnimatedWidget(parent)
    , diameter_(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize ActivitySpinner::sizeHint() const
{
    return {diameter_, diameter_};
}

int ActivitySpinner::leadingSpoke(double phase)
{
    const double step = std::floor(phase * kTurnsPerSecond * kSpokeCount);
    if (!std::isfinite(step))
        return 0;
    return int(std::fmod(std::fmod(step, kSpokeCount) + kSpokeCount, kSpokeCount));
}

void ActivitySpinner::paint(QPainter& painter, const QRectF& box, double phase, const QColor& colour)
{
    const double side = std::min(box.width(), box.height());
    const double outer = side / 2.0 - 0.5;
    const double inner = outer * 0.45;
    const int lead = leadingSpoke(phase);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.center());
    QColor spoke = colour;
    QPen pen(spoke, std::max(1.5, side / 9.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokeCount; ++i) {
        // The leading spoke is the strongest; the ones behind it fade.
        const int age = (lead - i + kSpokeCount) % kSpokeCount;
        spoke.setAlphaF(float(colour.alphaF() * (1.0 - 0.8 * age / double(kSpokeCount - 1))));
        pen.setColor(spoke);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / kSpokeCount);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.restore();
    }
    painter.restore();
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), phase(), Style::colour(Style::Tone::Secondary, palette()));
}

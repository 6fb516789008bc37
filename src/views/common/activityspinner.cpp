#include "activityspinner.h"

#include <QPainter>

namespace {
constexpr int spokeCount = 12;
}

ActivitySpinner::ActivitySpinner(int diameter, QWidget* parent)
    : QWidget(parent), diameter_(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokeCount;
        update();
    });
}

QSize ActivitySpinner::sizeHint() const
{
    return {diameter_, diameter_};
}

void ActivitySpinner::showEvent(QShowEvent* event)
{
    timer_.start();
    QWidget::showEvent(event);
}

void ActivitySpinner::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

void ActivitySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0 - 0.5;
    const qreal inner = outer * 0.45;
    QColor color = palette().color(QPalette::WindowText);
    QPen pen(color, qMax<qreal>(1.5, side / 10.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < spokeCount; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade.
        const int age = (step_ - i + spokeCount) % spokeCount;
        color.setAlphaF(1.0 - 0.8 * age / qreal(spokeCount - 1));
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(360.0 * i / spokeCount);
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.restore();
    }
}

#include "workflowicons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace WorkflowIcons {
namespace {

constexpr double kStroke = 1.6;

QPen linePen(const QColor& colour, double width = kStroke)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Draws a shape in the colour, then clears the cut-out drawn by `cut`, so
// filled symbols show their inner marks as holes like the platform's do.
template <typename Cut>
void filledCircleWithCut(QPainter& p, const QColor& colour, Cut cut)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(12, 12), 11, 11);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    cut(p);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void waveBars(QPainter& p, const QPen& pen, double centreY, const double (&heights)[5], double left, double step)
{
    p.setPen(pen);
    for (int i = 0; i < 5; ++i) {
        const double x = left + i * step;
        p.drawLine(QPointF(x, centreY - heights[i] / 2), QPointF(x, centreY + heights[i] / 2));
    }
}

void micShape(QPainter& p, const QColor& colour, double scale, QPointF centre, bool filled)
{
    // Capsule, cradle and stand around `centre` (the capsule's middle).
    p.save();
    p.translate(centre);
    p.scale(scale, scale);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(-3.5, -7, 7, 12), 3.5, 3.5);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(capsule);
    } else {
        p.setPen(linePen(colour));
        p.setBrush(Qt::NoBrush);
        p.drawPath(capsule);
    }
    p.setPen(linePen(colour, kStroke));
    p.setBrush(Qt::NoBrush);
    QPainterPath cradle;
    cradle.moveTo(-6.5, -1);
    cradle.cubicTo(-6.5, 9, 6.5, 9, 6.5, -1);
    p.drawPath(cradle);
    p.drawLine(QPointF(0, 6.5), QPointF(0, 10));
    p.drawLine(QPointF(-3.5, 10), QPointF(3.5, 10));
    p.restore();
}

// An outlined circle around the middle of the grid.
void ring(QPainter& p, const QPen& pen, double radius)
{
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(12, 12), radius, radius);
}

// A filled disc without outline.
void dot(QPainter& p, const QColor& colour, QPointF centre, double radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
}

QPainterPath checkmark(double scale = 1.0)
{
    QPainterPath path;
    path.moveTo(12 - 4.5 * scale, 12 + 0.2 * scale);
    path.lineTo(12 - 1.2 * scale, 12 + 3.5 * scale);
    path.lineTo(12 + 4.8 * scale, 12 - 3.6 * scale);
    return path;
}

void sparkle(QPainter& p, QPointF c, double r)
{
    QPainterPath star;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c, QPointF(c.x() + r, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() + r));
    star.quadTo(c, QPointF(c.x() - r, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() - r));
    p.drawPath(star);
}

void draw(QPainter& p, Icon icon, const QColor& c)
{
    const QPen pen = linePen(c);
    switch (icon) {
    case Icon::WaveformCircleFill:
        filledCircleWithCut(p, c, [](QPainter& q) {
            static const double heights[5] = {4, 9, 13, 8, 4.5};
            waveBars(q, linePen(Qt::black, 2.0), 12, heights, 6.8, 2.6);
        });
        break;
    case Icon::MicCircleFill:
        filledCircleWithCut(p, c, [](QPainter& q) { micShape(q, Qt::black, 0.62, QPointF(12, 10.6), true); });
        break;
    case Icon::PersonsWave: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(9.6, 8.6), 2.1, 2.1);
        p.drawEllipse(QPointF(14.4, 8.6), 2.1, 2.1);
        QPainterPath left;
        left.moveTo(6.4, 17);
        left.cubicTo(6.6, 14.5, 7.9, 13, 9.6, 13);
        left.cubicTo(11.3, 13, 12.6, 14.5, 12.8, 17);
        p.drawPath(left);
        QPainterPath right;
        right.moveTo(13.1, 13.4);
        right.cubicTo(13.5, 13.1, 13.9, 13, 14.4, 13);
        right.cubicTo(16.1, 13, 17.4, 14.5, 17.6, 17);
        p.drawPath(right);
        // Sound waves on both sides.
        p.drawArc(QRectF(3.8, 9.7, 2.4, 4.0), 100 * 16, 160 * 16);
        p.drawArc(QRectF(1.5, 8.2, 4.6, 7.0), 100 * 16, 160 * 16);
        p.drawArc(QRectF(17.8, 9.7, 2.4, 4.0), -80 * 16, 160 * 16);
        p.drawArc(QRectF(17.9, 8.2, 4.6, 7.0), -80 * 16, 160 * 16);
        break;
    }
    case Icon::Cpu: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(6, 6, 12, 12), 2.2, 2.2);
        p.drawRoundedRect(QRectF(9.5, 9.5, 5, 5), 0.8, 0.8);
        for (const double t : {9.0, 12.0, 15.0}) {
            p.drawLine(QPointF(t, 2.5), QPointF(t, 6));
            p.drawLine(QPointF(t, 18), QPointF(t, 21.5));
            p.drawLine(QPointF(2.5, t), QPointF(6, t));
            p.drawLine(QPointF(18, t), QPointF(21.5, t));
        }
        break;
    }
    case Icon::Globe:
        ring(p, pen, 9.5);
        p.drawEllipse(QPointF(12, 12), 4.2, 9.5);
        p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
        p.drawLine(QPointF(4.2, 7), QPointF(19.8, 7));
        p.drawLine(QPointF(4.2, 17), QPointF(19.8, 17));
        break;
    case Icon::Number:
        p.setPen(pen);
        p.drawLine(QPointF(10, 3.5), QPointF(8, 20.5));
        p.drawLine(QPointF(16, 3.5), QPointF(14, 20.5));
        p.drawLine(QPointF(4.5, 9), QPointF(20, 9));
        p.drawLine(QPointF(4, 15), QPointF(19.5, 15));
        break;
    case Icon::ExclamationCircle:
        ring(p, pen, 9.5);
        p.drawLine(QPointF(12, 6.8), QPointF(12, 13));
        dot(p, c, QPointF(12, 16.8), 1.3);
        break;
    case Icon::PlayFill: {
        QPainterPath triangle;
        triangle.moveTo(7, 4.5);
        triangle.lineTo(19.5, 12);
        triangle.lineTo(7, 19.5);
        triangle.closeSubpath();
        p.setPen(linePen(c, 1.6));
        p.setBrush(c);
        p.drawPath(triangle);
        break;
    }
    case Icon::RecordCircle:
        ring(p, pen, 9.5);
        dot(p, c, QPointF(12, 12), 5);
        break;
    case Icon::XmarkCircle:
        ring(p, pen, 9.5);
        p.drawLine(QPointF(8.6, 8.6), QPointF(15.4, 15.4));
        p.drawLine(QPointF(15.4, 8.6), QPointF(8.6, 15.4));
        break;
    case Icon::CheckmarkSeal: {
        QPainterPath seal;
        constexpr int bumps = 12;
        for (int i = 0; i <= bumps * 8; ++i) {
            const double a = 2 * M_PI * i / (bumps * 8);
            const double r = 9.2 + 0.9 * std::cos(bumps * a);
            const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
            if (i == 0)
                seal.moveTo(pt);
            else
                seal.lineTo(pt);
        }
        p.setPen(linePen(c, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(seal);
        p.setPen(linePen(c, 1.8));
        p.drawPath(checkmark(0.85));
        break;
    }
    case Icon::Circle:
        ring(p, pen, 9);
        break;
    case Icon::LargeCircleFillCircle:
        ring(p, pen, 9);
        dot(p, c, QPointF(12, 12), 5.2);
        break;
    case Icon::Trash: {
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        QPainterPath handle;
        handle.moveTo(9, 6.5);
        handle.lineTo(9.5, 3.8);
        handle.lineTo(14.5, 3.8);
        handle.lineTo(15, 6.5);
        p.drawPath(handle);
        QPainterPath can;
        can.moveTo(6, 6.5);
        can.lineTo(7.2, 19.2);
        can.quadTo(7.4, 20.5, 8.7, 20.5);
        can.lineTo(15.3, 20.5);
        can.quadTo(16.6, 20.5, 16.8, 19.2);
        can.lineTo(18, 6.5);
        p.drawPath(can);
        p.drawLine(QPointF(10.2, 10), QPointF(10.5, 17));
        p.drawLine(QPointF(13.8, 10), QPointF(13.5, 17));
        break;
    }
    case Icon::MicFill:
        micShape(p, c, 1.0, QPointF(12, 9), true);
        break;
    case Icon::WandAndStars:
        p.setPen(linePen(c, 2.0));
        p.drawLine(QPointF(4, 20), QPointF(15, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        sparkle(p, QPointF(17.5, 4.8), 3.2);
        sparkle(p, QPointF(8.5, 5.5), 2.2);
        sparkle(p, QPointF(19.5, 13.5), 2.4);
        break;
    case Icon::CheckmarkCircleFill:
        filledCircleWithCut(p, c, [](QPainter& q) {
            q.setPen(linePen(Qt::black, 2.2));
            q.setBrush(Qt::NoBrush);
            q.drawPath(checkmark());
        });
        break;
    case Icon::ArrowDownCircle:
        ring(p, pen, 9.5);
        p.drawLine(QPointF(12, 7), QPointF(12, 16.5));
        p.drawLine(QPointF(8, 12.8), QPointF(12, 16.8));
        p.drawLine(QPointF(16, 12.8), QPointF(12, 16.8));
        break;
    }
}

} // namespace

QPixmap pixmap(Icon icon, int size, const QColor& colour, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int pixels = qMax(1, qRound(size * ratio));
    QPixmap result(pixels, pixels);
    result.fill(Qt::transparent);
    {
        QPainter p(&result);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixels / 24.0, pixels / 24.0);
        draw(p, icon, colour);
    }
    result.setDevicePixelRatio(ratio);
    return result;
}

QIcon icon(Icon which, const QColor& colour, int size, qreal devicePixelRatio)
{
    QIcon result;
    result.addPixmap(pixmap(which, size, colour, devicePixelRatio), QIcon::Normal);
    QColor dim = colour;
    dim.setAlphaF(colour.alphaF() * 0.4);
    result.addPixmap(pixmap(which, size, dim, devicePixelRatio), QIcon::Disabled);
    return result;
}

} // namespace WorkflowIcons

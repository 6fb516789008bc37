#include "resulticons.h"

#include <QPainter>
#include <QPainterPath>

namespace ResultIcons {

namespace {

constexpr qreal kStroke = 1.7;

QPainterPath documentOutline()
{
    QPainterPath path;
    path.moveTo(14, 3);
    path.lineTo(7.5, 3);
    path.quadTo(5.5, 3, 5.5, 5);
    path.lineTo(5.5, 19);
    path.quadTo(5.5, 21, 7.5, 21);
    path.lineTo(16.5, 21);
    path.quadTo(18.5, 21, 18.5, 19);
    path.lineTo(18.5, 7.5);
    path.closeSubpath();
    path.moveTo(14, 3);
    path.lineTo(14, 6.5);
    path.quadTo(14, 7.5, 15, 7.5);
    path.lineTo(18.5, 7.5);
    return path;
}

void line(QPainterPath& path, qreal x1, qreal y1, qreal x2, qreal y2)
{
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
}

// Everything stroked with the pen; XmarkCircleFill is drawn filled.
QPainterPath strokedPath(Symbol symbol)
{
    QPainterPath p;
    switch (symbol) {
    case Symbol::DocOnDoc:
        p.addRoundedRect(QRectF(4.5, 7.5, 11, 13.5), 2, 2);
        p.moveTo(8.5, 7.5);
        p.lineTo(8.5, 5.5);
        p.quadTo(8.5, 3.5, 10.5, 3.5);
        p.lineTo(17.5, 3.5);
        p.quadTo(19.5, 3.5, 19.5, 5.5);
        p.lineTo(19.5, 15);
        p.quadTo(19.5, 17, 17.5, 17);
        p.lineTo(15.5, 17);
        break;
    case Symbol::Checkmark:
        p.moveTo(5, 12.5);
        p.lineTo(10, 17.5);
        p.lineTo(19, 6.5);
        break;
    case Symbol::SquareAndArrowUp:
        line(p, 12, 3, 12, 15);
        p.moveTo(8, 7);
        p.lineTo(12, 3);
        p.lineTo(16, 7);
        p.moveTo(9, 10);
        p.lineTo(7, 10);
        p.quadTo(5, 10, 5, 12);
        p.lineTo(5, 19);
        p.quadTo(5, 21, 7, 21);
        p.lineTo(17, 21);
        p.quadTo(19, 21, 19, 19);
        p.lineTo(19, 12);
        p.quadTo(19, 10, 17, 10);
        p.lineTo(15, 10);
        break;
    case Symbol::ArrowClockwise: {
        const QRectF circle(4.5, 5.5, 15, 15);
        p.arcMoveTo(circle, 95);
        p.arcTo(circle, 95, 290);
        p.moveTo(9.8, 2.8);
        p.lineTo(12.6, 5.5);
        p.lineTo(9.8, 8.2);
        break;
    }
    case Symbol::PencilAndOutline:
        p.moveTo(15.5, 4);
        p.lineTo(20, 8.5);
        p.lineTo(9.5, 19);
        p.lineTo(5, 19);
        p.lineTo(5, 14.5);
        p.closeSubpath();
        line(p, 13, 6.5, 17.5, 11);
        line(p, 3.5, 21.5, 20.5, 21.5);
        break;
    case Symbol::ArrowForward:
        line(p, 4, 12, 19.5, 12);
        p.moveTo(13.5, 6);
        p.lineTo(19.5, 12);
        p.lineTo(13.5, 18);
        break;
    case Symbol::TextMagnifyingGlass:
        line(p, 3, 5.5, 15, 5.5);
        line(p, 3, 10, 9, 10);
        line(p, 3, 14.5, 7, 14.5);
        p.addEllipse(QPointF(14.5, 14), 4.5, 4.5);
        line(p, 17.8, 17.3, 21, 20.5);
        break;
    case Symbol::DocText:
        p = documentOutline();
        line(p, 9, 12, 15, 12);
        line(p, 9, 15, 15, 15);
        line(p, 9, 18, 12.5, 18);
        break;
    case Symbol::DocRichtext:
        p = documentOutline();
        p.moveTo(8.5, 18);
        p.lineTo(11.3, 14);
        p.lineTo(13.2, 16.5);
        p.lineTo(14.2, 15.3);
        p.lineTo(15.6, 18);
        p.addEllipse(QPointF(10.2, 10.8), 1.1, 1.1);
        break;
    case Symbol::Doc:
        p = documentOutline();
        break;
    case Symbol::CaptionsBubble:
        p.moveTo(6, 4.5);
        p.lineTo(18, 4.5);
        p.quadTo(21, 4.5, 21, 7.5);
        p.lineTo(21, 14.5);
        p.quadTo(21, 17.5, 18, 17.5);
        p.lineTo(11, 17.5);
        p.lineTo(6.5, 21);
        p.lineTo(7, 17.5);
        p.lineTo(6, 17.5);
        p.quadTo(3, 17.5, 3, 14.5);
        p.lineTo(3, 7.5);
        p.quadTo(3, 4.5, 6, 4.5);
        p.closeSubpath();
        line(p, 7, 9.5, 10.5, 9.5);
        line(p, 13, 9.5, 17, 9.5);
        line(p, 7, 13, 14, 13);
        break;
    case Symbol::Folder:
        p.moveTo(3, 17.5);
        p.lineTo(3, 7);
        p.quadTo(3, 5, 5, 5);
        p.lineTo(9.2, 5);
        p.lineTo(11.2, 7.2);
        p.lineTo(19, 7.2);
        p.quadTo(21, 7.2, 21, 9.2);
        p.lineTo(21, 17.5);
        p.quadTo(21, 19.5, 19, 19.5);
        p.lineTo(5, 19.5);
        p.quadTo(3, 19.5, 3, 17.5);
        p.closeSubpath();
        line(p, 3, 10.2, 21, 10.2);
        break;
    case Symbol::XmarkCircleFill:
        break;
    }
    return p;
}

void paint(QPainter& painter, Symbol symbol, const QColor& colour)
{
    painter.setRenderHint(QPainter::Antialiasing);
    if (symbol == Symbol::XmarkCircleFill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        // The cross is cut out, so it shows whatever lies beneath.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        QPen cut(Qt::black, 2.0, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(cut);
        painter.drawLine(QPointF(8.6, 8.6), QPointF(15.4, 15.4));
        painter.drawLine(QPointF(15.4, 8.6), QPointF(8.6, 15.4));
        return;
    }
    QPen pen(colour, kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(strokedPath(symbol));
}

} // namespace

QPixmap pixmap(Symbol symbol, int size, const QColor& colour, qreal devicePixelRatio)
{
    const int side = qMax(1, qRound(size * devicePixelRatio));
    QPixmap result(side, side);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.scale(side / 24.0, side / 24.0);
        paint(painter, symbol, colour);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

QIcon icon(Symbol symbol, const QColor& colour, int size)
{
    QColor dimmed = colour;
    dimmed.setAlphaF(colour.alphaF() * 0.35f);
    QIcon result;
    for (const qreal ratio : {1.0, 2.0}) {
        result.addPixmap(pixmap(symbol, size, colour, ratio), QIcon::Normal);
        result.addPixmap(pixmap(symbol, size, dimmed, ratio), QIcon::Disabled);
    }
    return result;
}

} // namespace ResultIcons

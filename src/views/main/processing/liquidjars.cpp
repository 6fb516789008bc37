#include "liquidjars.h"

#include "localized.h"
#include "visualeffects.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace LiquidJar {

double clampedFill(double fill)
{
    if (!(fill > 0.0))
        return 0.0; // also NaN
    return std::min(fill, 1.0);
}

double waveAmplitude(double fill)
{
    const double f = clampedFill(fill);
    return (f > 0.02 && f < 0.98) ? 4.0 : 0.0;
}

QPolygonF liquidOutline(double fill, double phase, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double surface = (1.0 - clampedFill(fill)) * h;
    const double amplitude = waveAmplitude(fill);

    QPolygonF outline;
    outline.reserve(kSurfacePointCount + 3);
    outline << QPointF(0, h) << QPointF(0, surface);
    for (int i = 0; i < kSurfacePointCount; ++i) {
        const double t = double(i) / double(kSurfacePointCount - 1);
        outline << QPointF(w * t, surface + amplitude * std::sin(2.2 * phase + 4.0 * std::numbers::pi * t));
    }
    outline << QPointF(w, h);
    return outline;
}

QList<QLineF> textLines(double fill, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    const double top = (1.0 - clampedFill(fill)) * h;
    QList<QLineF> lines;
    double y = h - 12.0;
    for (size_t k = 0; top + 10.0 < y; ++k, y -= 11.0) {
        const double length = kTextLineLengths[k % kTextLineLengths.size()];
        lines.append(QLineF(12.0, y, 12.0 + length * (w - 24.0), y));
    }
    return lines;
}

namespace {

// The outline of a rounded rectangle as a convex polygon, each corner in 16 steps.
QPolygonF roundedRectPolygon(const QRectF& rect, double radius)
{
    constexpr int steps = 16;
    radius = std::min({radius, rect.width() / 2, rect.height() / 2});
    const QPointF centres[] = {{rect.right() - radius, rect.top() + radius},
                               {rect.right() - radius, rect.bottom() - radius},
                               {rect.left() + radius, rect.bottom() - radius},
                               {rect.left() + radius, rect.top() + radius}};
    QPolygonF polygon;
    polygon.reserve(4 * (steps + 1));
    for (int corner = 0; corner < 4; ++corner) {
        const double start = -std::numbers::pi / 2 + corner * std::numbers::pi / 2;
        for (int i = 0; i <= steps; ++i) {
            const double angle = start + (std::numbers::pi / 2) * i / steps;
            polygon << centres[corner] + QPointF(radius * std::cos(angle), radius * std::sin(angle));
        }
    }
    return polygon;
}

// Sutherland-Hodgman: the part of `subject` inside the convex polygon `clip`.
QPolygonF clipToConvex(const QPolygonF& subject, const QPolygonF& clip)
{
    const qsizetype n = clip.size();
    double area = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF a = clip[i];
        const QPointF b = clip[(i + 1) % n];
        area += a.x() * b.y() - b.x() * a.y();
    }
    const double orientation = area < 0 ? -1.0 : 1.0;

    std::vector<QPointF> input(subject.cbegin(), subject.cend());
    std::vector<QPointF> output;
    output.reserve(input.size() * 2);
    std::vector<double> side;
    for (qsizetype i = 0; i < n && !input.empty(); ++i) {
        const QPointF a = clip[i];
        const QPointF edge = clip[(i + 1) % n] - a;
        side.resize(input.size());
        bool allInside = true;
        for (size_t j = 0; j < input.size(); ++j) {
            side[j] = orientation * (edge.x() * (input[j].y() - a.y()) - edge.y() * (input[j].x() - a.x()));
            allInside = allInside && side[j] >= 0;
        }
        if (allInside)
            continue;
        output.clear();
        for (size_t j = 0; j < input.size(); ++j) {
            const size_t k = (j + 1) % input.size();
            if (side[j] >= 0)
                output.push_back(input[j]);
            if ((side[j] >= 0) != (side[k] >= 0))
                output.push_back(input[j] + (input[k] - input[j]) * (side[j] / (side[j] - side[k])));
        }
        std::swap(input, output);
    }
    return QPolygonF(QList<QPointF>(input.cbegin(), input.cend()));
}

} // namespace

void paint(QPainter& painter, const QRectF& rect, double fill, double phase, bool showText, const Colours& colours)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // The coloured glow around the glass; inside, the glass stays clear.
    const double pad = 2.0 * kGlowRadius;
    PaintCache::paint(painter, QStringLiteral("jar-glow#%1").arg(colours.tint.rgba(), 0, 16),
                      rect.adjusted(-pad, -pad, pad, pad), [&](QPainter& g) {
                          Glow::paint(g, QStringLiteral("jar"), rect, kGlowRadius, colours.tint, kGlowOpacity,
                                      [&](QPainter& s) {
                                          s.setPen(Qt::NoPen);
                                          s.setBrush(Qt::black);
                                          s.drawRoundedRect(rect, kCornerRadius, kCornerRadius);
                                      });
                          g.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                          g.setPen(Qt::NoPen);
                          g.setBrush(Qt::black);
                          g.drawRoundedRect(rect, kCornerRadius, kCornerRadius);
                      });

    // The liquid, cut to the glass; its gradient spans the whole jar.
    const QPolygonF liquid = clipToConvex(liquidOutline(fill, phase, rect.size()).translated(rect.topLeft()),
                                          roundedRectPolygon(rect, kCornerRadius));
    if (!liquid.isEmpty()) {
        QColor top = colours.tint;
        top.setAlphaF(0.9f);
        QColor bottom = colours.tint;
        bottom.setAlphaF(0.55f);
        QLinearGradient body(rect.topLeft(), rect.bottomLeft());
        body.setColorAt(0, top);
        body.setColorAt(1, bottom);
        painter.setPen(Qt::NoPen);
        painter.setBrush(body);
        painter.drawPolygon(liquid);
    }

    // The strokes start 12 points in and more than 10 below the top, so they
    // always lie inside the glass.
    if (showText) {
        painter.setPen(QPen(QColor(255, 255, 255, 153), 2.0, Qt::SolidLine, Qt::FlatCap));
        for (const QLineF& line : textLines(fill, rect.size()))
            painter.drawLine(line.translated(rect.topLeft()));
    }

    // The glass: a sheen from the top-leading corner to the middle of the
    // bottom edge, and the rim stroked inside the edge. It never changes.
    PaintCache::paint(painter, QStringLiteral("jar-glass#%1").arg(colours.rim.rgb(), 0, 16), rect, [&](QPainter& g) {
        QLinearGradient sheen(rect.topLeft(), QPointF(rect.center().x(), rect.bottom()));
        sheen.setColorAt(0, QColor(255, 255, 255, 31));
        sheen.setColorAt(1, QColor(255, 255, 255, 0));
        g.setPen(Qt::NoPen);
        g.setBrush(sheen);
        g.drawRoundedRect(rect, kCornerRadius, kCornerRadius);
        QColor rimColour = colours.rim;
        rimColour.setAlphaF(0.28f);
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(rimColour, 2.0));
        g.drawRoundedRect(rect.adjusted(1, 1, -1, -1), kCornerRadius - 1.0, kCornerRadius - 1.0);
    });
    painter.restore();
}

} // namespace LiquidJar

namespace FlowDots {

std::array<Dot, kDotCount> dots(double phase, double intensity, QSizeF size)
{
    if (std::isnan(intensity))
        intensity = 0.0;
    const double i = std::clamp(intensity, 0.0, 1.0);
    const double m = std::min(intensity, 1.0);
    const double radius = 2.5 + 3.0 * i;
    const double speed = 0.4 + 0.8 * i; // strip widths per second
    const double opacity = std::clamp(0.35 + 0.55 * m, 0.0, 1.0);

    std::array<Dot, kDotCount> out;
    for (int k = 0; k < kDotCount; ++k) {
        const double t = phase * speed + k * 0.25;
        const double p = t - std::trunc(t);
        out[size_t(k)] = {QPointF(size.width() * p, size.height() / 2.0 + 4.0 * std::sin(2.0 * std::numbers::pi * p)),
                          radius, opacity};
    }
    return out;
}

void paint(QPainter& painter, const QRectF& rect, double phase, double intensity, const QColor& accent)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Dot& dot : dots(phase, intensity, rect.size())) {
        QColor c = accent;
        c.setAlphaF(float(dot.opacity));
        painter.setBrush(c);
        painter.drawEllipse(dot.centre + rect.topLeft(), dot.radius, dot.radius);
    }
    painter.restore();
}

} // namespace FlowDots

namespace {

// Room around a jar for its glow (about three blur sigmas).
constexpr int kJarMargin = 12;

// The largest rectangle of `size`'s aspect that fits centred into `area`,
// never larger than `size` itself.
QRectF fitted(QSizeF size, const QRectF& area)
{
    const double scale = std::min({1.0, area.width() / size.width(), area.height() / size.height()});
    const QSizeF s = size * std::max(scale, 0.0);
    return QRectF(area.center().x() - s.width() / 2.0, area.center().y() - s.height() / 2.0, s.width(), s.height());
}

} // namespace

LiquidJarWidget::LiquidJarWidget(QWidget* parent)
    : AnimatedWidget(parent)
    , tint_(10, 132, 255)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setDefaultAccessibleName([] { return loc::tr("Füllstand"); });
}

QSize LiquidJarWidget::sizeHint() const
{
    return QSize(int(LiquidJar::kStandardSize.width()) + 2 * kJarMargin,
                 int(LiquidJar::kStandardSize.height()) + 2 * kJarMargin);
}

QSize LiquidJarWidget::minimumSizeHint() const
{
    return QSize(48 + 2 * kJarMargin, 75 + 2 * kJarMargin);
}

void LiquidJarWidget::setFill(double fill)
{
    fill_ = fill;
    update();
}

void LiquidJarWidget::setTint(const QColor& tint)
{
    tint_ = tint;
    update();
}

void LiquidJarWidget::setShowText(bool showText)
{
    showText_ = showText;
    update();
}

void LiquidJarWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = QRectF(rect()).adjusted(kJarMargin, kJarMargin, -kJarMargin, -kJarMargin);
    const QRectF jar = fitted(LiquidJar::kStandardSize, area);
    if (jar.isEmpty())
        return;
    // The geometry is in points of the standard jar; a smaller widget scales it.
    painter.translate(jar.topLeft());
    painter.scale(jar.width() / LiquidJar::kStandardSize.width(), jar.height() / LiquidJar::kStandardSize.height());
    LiquidJar::paint(painter, QRectF(QPointF(0, 0), LiquidJar::kStandardSize), fill_, phase(), showText_,
                     {tint_, palette().color(QPalette::WindowText)});
}

FlowDotsWidget::FlowDotsWidget(QWidget* parent)
    : AnimatedWidget(parent)
{
    setDefaultAccessibleName([] { return loc::tr("Datenfluss"); });
}

QSize FlowDotsWidget::sizeHint() const
{
    return QSize(int(FlowDots::kStandardWidth), 150);
}

QSize FlowDotsWidget::minimumSizeHint() const
{
    return QSize(int(FlowDots::kStandardWidth), 24);
}

void FlowDotsWidget::setIntensity(double intensity)
{
    intensity_ = intensity;
    update();
}

void FlowDotsWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FlowDots::paint(painter, QRectF(rect()), phase(), intensity_, palette().color(QPalette::Highlight));
}

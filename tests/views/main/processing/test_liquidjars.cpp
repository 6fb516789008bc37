#include "liquidjars.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

constexpr QSizeF jar{96, 150};

QList<QPointF> surface(const QPolygonF& outline)
{
    return QList<QPointF>(outline.begin() + 2, outline.end() - 1);
}

} // namespace

TEST(LiquidJar, OutlineRunsFromBottomLeftAlongTheSurfaceToBottomRight)
{
    const QPolygonF outline = LiquidJar::liquidOutline(0.5, 0.0, jar);
    ASSERT_EQ(outline.size(), 48);
    EXPECT_EQ(outline.first(), QPointF(0, 150));
    EXPECT_EQ(outline.last(), QPointF(96, 150));
    EXPECT_DOUBLE_EQ(outline[1].x(), 0.0);
    EXPECT_DOUBLE_EQ(outline[1].y(), 75.0);
    const QList<QPointF> points = surface(outline);
    ASSERT_EQ(points.size(), 45);
    for (int i = 0; i < points.size(); ++i)
        EXPECT_DOUBLE_EQ(points[i].x(), 96.0 * i / 44.0);
}

TEST(LiquidJar, SurfaceHeightAndWave)
{
    // 2.2 x phase = pi / 2: the wave starts on a trough (y grows downwards).
    const double phase = std::numbers::pi / 4.4;
    struct Case {
        double fill;
        double surface; // resting height from the top
        double amplitude;
    } cases[] = {
        {0.0, 150, 0}, {0.02, 147, 0}, {0.03, 145.5, 4}, {0.5, 75, 4}, {0.97, 4.5, 4},
        {0.98, 3, 0},  {1.0, 0, 0},    {-0.3, 150, 0},   {1.5, 0, 0},  {std::nan(""), 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill);
        EXPECT_DOUBLE_EQ(LiquidJar::waveAmplitude(c.fill), c.amplitude);
        const QList<QPointF> points = surface(LiquidJar::liquidOutline(c.fill, phase, jar));
        // Two periods across the width: t = 0, 0.25, 0.5, 0.75, 1 sit at indices 0, 11, 22, 33, 44.
        EXPECT_NEAR(points[0].y(), c.surface + c.amplitude, 1e-9);
        EXPECT_NEAR(points[11].y(), c.surface - c.amplitude, 1e-9);
        EXPECT_NEAR(points[22].y(), c.surface + c.amplitude, 1e-9);
        EXPECT_NEAR(points[33].y(), c.surface - c.amplitude, 1e-9);
        EXPECT_NEAR(points[44].y(), c.surface + c.amplitude, 1e-9);
    }
}

TEST(LiquidJar, WaveTravelsLeft)
{
    // Advancing the time by dt moves the whole surface left by one sample point.
    const double dt = (4.0 * std::numbers::pi / 44.0) / 2.2; // moves exactly one sample point
    const QList<QPointF> before = surface(LiquidJar::liquidOutline(0.5, 10.0, jar));
    const QList<QPointF> after = surface(LiquidJar::liquidOutline(0.5, 10.0 + dt, jar));
    for (int i = 0; i + 1 < before.size(); ++i)
        EXPECT_NEAR(after[i].y(), before[i + 1].y(), 1e-9);
}

TEST(LiquidJar, TextLines)
{
    struct Case {
        double fill;
        int count;
        double lastY;
    } cases[] = {
        {1.0, 12, 17}, {1.5, 12, 17}, {0.5, 5, 94}, {0.0, 0, 0}, {-1.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fill " << c.fill);
        const QList<QLineF> lines = LiquidJar::textLines(c.fill, jar);
        ASSERT_EQ(lines.size(), c.count);
        if (lines.isEmpty())
            continue;
        EXPECT_DOUBLE_EQ(lines.first().y1(), 138.0);
        EXPECT_DOUBLE_EQ(lines.last().y1(), c.lastY);
        for (int k = 0; k < lines.size(); ++k) {
            const QLineF& line = lines[k];
            EXPECT_DOUBLE_EQ(line.y1(), line.y2());
            EXPECT_DOUBLE_EQ(line.y1(), 138.0 - 11.0 * k);
            EXPECT_DOUBLE_EQ(line.x1(), 12.0);
            EXPECT_DOUBLE_EQ(line.x2(), 12.0 + LiquidJar::kTextLineLengths[size_t(k) % 4] * 72.0);
        }
    }
    // The lengths repeat after four lines: 0.55, 0.75, 0.4, 0.65 of the inner width.
    const QList<QLineF> full = LiquidJar::textLines(1.0, jar);
    EXPECT_DOUBLE_EQ(full[0].length(), 0.55 * 72.0);
    EXPECT_DOUBLE_EQ(full[2].length(), 0.4 * 72.0);
    EXPECT_DOUBLE_EQ(full[5].length(), 0.75 * 72.0);
}

TEST(FlowDots, PositionsSizesAndOpacity)
{
    struct Case {
        double phase;
        double intensity;
        double xs[4];
        double radius;
        double opacity;
    } cases[] = {
        {0.0, 0.0, {0, 14, 28, 42}, 2.5, 0.35},
        // Speed 1.2 strips per second: t = 0.6 + k / 4, wrapping at the right edge.
        {0.5, 1.0, {0.6 * 56, 0.85 * 56, 0.1 * 56, 0.35 * 56}, 5.5, 0.9},
        {0.5, 2.0, {0.6 * 56, 0.85 * 56, 0.1 * 56, 0.35 * 56}, 5.5, 0.9},
        // Speed 0.8 at half intensity: 2.5 s give t = 2 + k / 4.
        {2.5, 0.5, {0, 14, 28, 42}, 4.0, 0.625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " intensity " << c.intensity);
        const auto dots = FlowDots::dots(c.phase, c.intensity, QSizeF(56, 40));
        for (int k = 0; k < 4; ++k) {
            const double p = c.xs[k] / 56.0;
            EXPECT_NEAR(dots[size_t(k)].centre.x(), c.xs[k], 1e-9) << "dot " << k;
            EXPECT_NEAR(dots[size_t(k)].centre.y(), 20.0 + 4.0 * std::sin(2.0 * std::numbers::pi * p), 1e-9);
            EXPECT_DOUBLE_EQ(dots[size_t(k)].radius, c.radius);
            EXPECT_DOUBLE_EQ(dots[size_t(k)].opacity, c.opacity);
        }
    }
    // At phase 0 the heights follow one sine period: h/2, h/2 + 4, h/2, h/2 - 4.
    const auto rest = FlowDots::dots(0.0, 0.0, QSizeF(56, 40));
    EXPECT_NEAR(rest[0].centre.y(), 20, 1e-9);
    EXPECT_NEAR(rest[1].centre.y(), 24, 1e-9);
    EXPECT_NEAR(rest[2].centre.y(), 20, 1e-9);
    EXPECT_NEAR(rest[3].centre.y(), 16, 1e-9);
}

class LiquidJarWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget.setAnimated(false);
        widget.setPhase(0.0);
        widget.resize(widget.sizeHint());
        jar = QRectF(QPointF(0, 0), LiquidJar::kStandardSize);
        jar.moveCenter(QRectF(widget.rect()).center());
    }

    QColor at(const QImage& image, QPointF point) const { return image.pixelColor(point.toPoint()); }

    LiquidJarWidget widget;
    QRectF jar; // where the jar sits in the widget at its size hint
};

TEST_F(LiquidJarWidgetTest, PaintsTheLiquidUpToItsLevel)
{
    widget.setTint(QColor(0, 200, 0));
    widget.setFill(0.5);
    EXPECT_FALSE(widget.accessibleName().isEmpty());
    const QImage image = widget.grab().toImage();
    const QColor background = image.pixelColor(1, 1);
    const QColor liquid = at(image, jar.center() + QPointF(0, 40));
    const QColor glass = at(image, jar.center() - QPointF(0, 40));
    EXPECT_GT(liquid.green(), liquid.red() + 80);
    EXPECT_LT(std::abs(glass.green() - background.green()), 30);
}

TEST_F(LiquidJarWidgetTest, LiquidStaysInsideTheRoundedGlass)
{
    widget.setTint(QColor(0, 200, 0));
    widget.setFill(1.0);
    const QImage image = widget.grab().toImage();
    const QColor middle = at(image, jar.center());
    EXPECT_GT(middle.green(), middle.red() + 80);
    // The corners of the jar's square lie outside its 18-point rounding.
    for (const QPointF corner : {jar.topLeft() + QPointF(2, 2), jar.topRight() + QPointF(-3, 2),
                                 jar.bottomLeft() + QPointF(2, -3), jar.bottomRight() + QPointF(-3, -3)}) {
        const QColor c = at(image, corner);
        EXPECT_LT(c.green() - c.red(), 60) << corner.x() << "," << corner.y();
    }
}

TEST_F(LiquidJarWidgetTest, GlowFollowsTheTint)
{
    widget.setFill(1.0);
    const QPointF outside = QPointF(jar.left() - 3, jar.center().y());
    widget.setTint(QColor(0, 200, 0));
    QColor glow = at(widget.grab().toImage(), outside);
    EXPECT_GT(glow.green(), glow.red() + 5);
    widget.setTint(QColor(220, 0, 0));
    glow = at(widget.grab().toImage(), outside);
    EXPECT_GT(glow.red(), glow.green() + 5);
}

TEST(FlowDotsWidget, PaintsFourDotsAcrossTheStrip)
{
    FlowDotsWidget widget;
    widget.setAnimated(false);
    widget.setIntensity(0.0);
    widget.setPhase(0.0);
    widget.resize(56, 40);
    EXPECT_FALSE(widget.accessibleName().isEmpty());
    const QImage image = widget.grab().toImage();
    const QColor background = image.pixelColor(7, 2);
    const QColor accent = widget.palette().color(QPalette::Highlight);
    auto differs = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return std::abs(c.red() - background.red()) + std::abs(c.blue() - background.blue()) > 20;
    };
    EXPECT_TRUE(differs(14, 24));
    EXPECT_TRUE(differs(28, 20));
    EXPECT_TRUE(differs(42, 16));
    EXPECT_FALSE(differs(7, 20));
    EXPECT_FALSE(differs(35, 30));
    EXPECT_NE(accent, background);
}

TEST(FlowDotsWidget, FollowsTheClockOnlyWhileShown)
{
    FlowDotsWidget widget;
    widget.resize(56, 40);
    widget.setPhase(1.0);
    widget.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget.phase() != 1.0; }, 30000));
    EXPECT_GT(widget.phase(), 1.0);
    widget.hide();
    const double stopped = widget.phase();
    QTest::qWait(100);
    EXPECT_EQ(widget.phase(), stopped);
}

// The one spinner: which spoke leads at an animation time, that the leading
// spoke is drawn strongest, and that the widget turns only while it is shown.
#include "activityspinner.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The strongest alpha along the spoke that points `degrees` clockwise from
// the top, in a spinner drawn into `side` x `side`.
int spokeAlpha(const QImage& image, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double outer = image.width() / 2.0;
    int strongest = 0;
    for (double r = outer * 0.55; r < outer * 0.9; r += 0.5) {
        const QPoint at = (centre + QPointF(std::sin(radians), -std::cos(radians)) * r).toPoint();
        strongest = std::max(strongest, image.pixelColor(at).alpha());
    }
    return strongest;
}

QImage drawn(double phase)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ActivitySpinner::paint(painter, QRectF(0, 0, 64, 64), phase, Qt::black);
    return image;
}

} // namespace

TEST(ActivitySpinner, GoesRoundOnceASecondSpokeBySpoke)
{
    struct Row {
        double phase;
        int spoke;
    };
    const Row rows[] = {
        {0.0, 0},
        {1.0 / 12, 1},
        {0.5, 6},
        {11.5 / 12, 11},
        {1.0, 0},
        {7.25, 3},
        {-1.0 / 24, 11},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.phase);
        EXPECT_EQ(ActivitySpinner::leadingSpoke(row.phase), row.spoke);
    }
}

TEST(ActivitySpinner, DrawsTheLeadingSpokeStrongestAndTheOnesBehindItFading)
{
    const QImage atStart = drawn(0.0); // spoke 0 at the top leads
    EXPECT_GT(spokeAlpha(atStart, 0), 240);
    EXPECT_GT(spokeAlpha(atStart, 0), spokeAlpha(atStart, -30)); // one step behind
    EXPECT_GT(spokeAlpha(atStart, -30), spokeAlpha(atStart, 180));
    EXPECT_GT(spokeAlpha(atStart, 30), 0); // the one after the lead is the faintest, still drawn
    EXPECT_LT(spokeAlpha(atStart, 30), spokeAlpha(atStart, 180));

    const QImage halfWay = drawn(0.5); // spoke 6 at the bottom leads
    EXPECT_GT(spokeAlpha(halfWay, 180), spokeAlpha(halfWay, 0));
}

TEST(ActivitySpinner, TurnsOnlyWhileShown)
{
    ActivitySpinner spinner(14);
    EXPECT_EQ(spinner.sizeHint(), QSize(14, 14));
    EXPECT_FALSE(spinner.isClockRunning());
    spinner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinner));
    EXPECT_TRUE(spinner.isClockRunning());
    spinner.hide();
    EXPECT_FALSE(spinner.isClockRunning());
}

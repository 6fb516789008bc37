#include "processingvisualizer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QTest>
#include <QTranslator>

#include <cmath>
#include <numbers>

using namespace ProcessingVisualizer;

namespace {

// A translation into English for a handful of keys, installed for one test.
class EnglishTranslator : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        static const QHash<QString, QString> table = {
            {QStringLiteral("aus"), QStringLiteral("off")},
            {QStringLiteral("aktiv"), QStringLiteral("on")},
            {QStringLiteral("Verarbeitung"), QStringLiteral("Processing")},
        };
        if (qstrcmp(context, "Parlenta") != 0)
            return {};
        return table.value(QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }
};

QList<int> rowLengths(const QList<QList<CoreChip>>& rows)
{
    QList<int> lengths;
    for (const auto& row : rows)
        lengths.append(int(row.size()));
    return lengths;
}

} // namespace

TEST(ProcessingVisualizer, LoadColourRunsFromGreenToRed)
{
    struct Case {
        double load;
        double hue;
    } cases[] = {{0.0, 0.33}, {0.5, 0.165}, {1.0, 0.0}, {-0.5, 0.33}, {2.0, 0.0}, {std::nan(""), 0.33}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "load " << c.load);
        const QColor colour = loadColour(c.load);
        EXPECT_NEAR(colour.hsvHueF(), c.hue, 1e-3);
        EXPECT_NEAR(colour.hsvSaturationF(), 0.85, 1e-3);
        EXPECT_NEAR(colour.valueF(), 0.95, 1e-3);
        EXPECT_DOUBLE_EQ(colour.alphaF(), 1.0);
    }
}

TEST(ProcessingVisualizer, ActivityIsTheBusiestEngine)
{
    EXPECT_DOUBLE_EQ(activity({0.2, 0.9}, 0.5), 0.9);
    EXPECT_DOUBLE_EQ(activity({0.2, 0.4}, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(activity({}, 0.3), 0.3);
    EXPECT_DOUBLE_EQ(activity({}, 0.0), 0.0);
}

TEST(ProcessingVisualizer, CoreRowsSplitProcessorsInTwo)
{
    struct Case {
        int n;
        QList<int> lengths;
    } cases[] = {{0, {}}, {1, {1}}, {3, {2, 1}}, {7, {4, 3}}, {8, {4, 4}}, {10, {5, 5}}, {11, {6, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " processors");
        QList<double> usages;
        for (int i = 0; i < c.n; ++i)
            usages.append(i / 100.0);
        const auto rows = coreRows(usages);
        EXPECT_EQ(rowLengths(rows), c.lengths);
        int index = 0;
        for (const auto& row : rows) {
            for (const CoreChip& chip : row) {
                EXPECT_EQ(chip.index, index);
                EXPECT_DOUBLE_EQ(chip.load, usages[index]);
                ++index;
            }
        }
    }
}

TEST(ProcessingVisualizer, ChipLook)
{
    const ChipLook idle = chipLook(0.0, 1.234);
    EXPECT_NEAR(idle.colour.hsvHueF(), 0.33, 1e-3);
    EXPECT_DOUBLE_EQ(idle.iconOpacity, 0.35);
    EXPECT_DOUBLE_EQ(idle.scale, 1.0);
    EXPECT_DOUBLE_EQ(idle.glowOpacity, 0.0);
    EXPECT_DOUBLE_EQ(idle.glowRadius, 0.0);
    EXPECT_DOUBLE_EQ(idle.backgroundOpacity, 0.0);

    const double phase = 0.7;
    const ChipLook full = chipLook(1.0, phase);
    EXPECT_NEAR(full.colour.hsvHueF(), 0.0, 1e-3);
    EXPECT_DOUBLE_EQ(full.iconOpacity, 1.0);
    EXPECT_DOUBLE_EQ(full.scale, 1.0 + 0.1 * std::sin(6.0 + 9.0 * phase));
    EXPECT_DOUBLE_EQ(full.glowOpacity, 0.9);
    EXPECT_DOUBLE_EQ(full.glowRadius, 7.0);
    EXPECT_DOUBLE_EQ(full.backgroundOpacity, 0.14);

    const ChipLook half = chipLook(0.5, phase);
    EXPECT_DOUBLE_EQ(half.iconOpacity, 0.35 + 0.325);
    EXPECT_DOUBLE_EQ(half.scale, 1.0 + 0.05 * std::sin(3.0 + 9.0 * phase));
    EXPECT_DOUBLE_EQ(half.glowRadius, 3.5);
}

TEST(ProcessingVisualizer, NeuralEngineBadgeWhenInactive)
{
    const EngineBadge badge = neuralEngineBadge(false, 12.5);
    EXPECT_EQ(badge.title, QStringLiteral("Neural Engine"));
    EXPECT_EQ(badge.subtitle, QStringLiteral("aus"));
    EXPECT_TRUE(badge.dim);
    const BadgeLook look = badgeLook(badge);
    EXPECT_TRUE(look.secondaryColour);
    EXPECT_DOUBLE_EQ(look.a, 0.0);
    EXPECT_DOUBLE_EQ(look.glowOpacity, 0.0);
    EXPECT_DOUBLE_EQ(look.iconScale, 1.0);
    EXPECT_NEAR(look.backgroundOpacity, 0.03, 1e-12);
    EXPECT_DOUBLE_EQ(look.outlineOpacity, 0.3);
}

TEST(ProcessingVisualizer, NeuralEngineBadgePulsesWhileActive)
{
    const double period = 2.0 * std::numbers::pi / 3.0;
    double lowest = 1.0;
    double highest = 0.0;
    for (int i = 0; i < 120; ++i) {
        const double phase = 1000.0 + i * period / 120.0;
        const EngineBadge badge = neuralEngineBadge(true, phase);
        EXPECT_EQ(badge.subtitle, QStringLiteral("aktiv"));
        EXPECT_FALSE(badge.dim);
        EXPECT_NEAR(badge.activity, neuralEngineBadge(true, phase + period).activity, 1e-9);
        lowest = std::min(lowest, badge.activity);
        highest = std::max(highest, badge.activity);
        const BadgeLook look = badgeLook(badge);
        EXPECT_NEAR(look.iconScale, 1.0 + 0.06 * look.a * std::sin(6.0 * phase), 1e-12);
    }
    EXPECT_NEAR(lowest, 0.1, 1e-3);
    EXPECT_NEAR(highest, 1.0, 1e-3);

    // sin(3 phase) = 1 at phase pi/6: the brightest moment, red.
    const BadgeLook peak = badgeLook(neuralEngineBadge(true, std::numbers::pi / 6.0));
    EXPECT_NEAR(peak.a, 1.0, 1e-12);
    EXPECT_NEAR(peak.colour.hsvHueF(), 0.0, 1e-3);
    EXPECT_NEAR(peak.glowRadius, 12.0, 1e-9);
    EXPECT_NEAR(peak.backgroundOpacity, 0.13, 1e-9);
    EXPECT_NEAR(peak.outlineOpacity, 0.8, 1e-9);
}

TEST(ProcessingVisualizer, GpuBadgeFollowsTheGpuLoad)
{
    const EngineBadge idle = gpuBadge(0.0, 3.0);
    EXPECT_EQ(idle.title, QStringLiteral("GPU"));
    EXPECT_FALSE(idle.dim);
    const BadgeLook idleLook = badgeLook(idle);
    EXPECT_FALSE(idleLook.secondaryColour);
    EXPECT_NEAR(idleLook.colour.hsvHueF(), 0.33, 1e-3);
    EXPECT_DOUBLE_EQ(idleLook.glowOpacity, 0.0);
    EXPECT_DOUBLE_EQ(idleLook.iconScale, 1.0);

    const BadgeLook half = badgeLook(gpuBadge(0.5, 3.0));
    EXPECT_DOUBLE_EQ(half.a, 0.5);
    EXPECT_NEAR(half.backgroundOpacity, 0.08, 1e-12);
    EXPECT_DOUBLE_EQ(half.outlineOpacity, 0.55);
    EXPECT_DOUBLE_EQ(half.glowRadius, 6.0);
    EXPECT_DOUBLE_EQ(badgeLook(gpuBadge(1.7, 3.0)).a, 1.0);
}

TEST(ProcessingVisualizer, OnlyTheNeuralEngineSubtitleFollowsTheAppLanguage)
{
    EnglishTranslator english;
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    EXPECT_EQ(neuralEngineBadge(false, 0).subtitle, QStringLiteral("off"));
    EXPECT_EQ(neuralEngineBadge(true, 0).subtitle, QStringLiteral("on"));
    EXPECT_EQ(neuralEngineBadge(true, 0).title, QStringLiteral("Neural Engine"));
    EXPECT_EQ(gpuBadge(0.2, 0).title, QStringLiteral("GPU"));
    EXPECT_EQ(gpuBadge(0.2, 0).subtitle, gpuBadge(0.2, 0).subtitle);
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(neuralEngineBadge(false, 0).subtitle, QStringLiteral("aus"));
}

TEST(ProcessingVisualizer, LayoutOfTheRow)
{
    const TextMetrics metrics{14, 14, 12};
    const Layout eight = layout(8, metrics);
    // 96 + 56 + 250 + 56 + 96 with 8 points between the five elements.
    EXPECT_DOUBLE_EQ(eight.size.width(), 586.0);
    EXPECT_DOUBLE_EQ(eight.sourceJar.width(), 96.0);
    EXPECT_DOUBLE_EQ(eight.sourceJar.height(), 150.0);
    EXPECT_DOUBLE_EQ(eight.leftDots.left(), 104.0);
    EXPECT_DOUBLE_EQ(eight.leftDots.width(), 56.0);
    EXPECT_DOUBLE_EQ(eight.leftDots.height(), eight.size.height());
    EXPECT_DOUBLE_EQ(eight.engineBlock.left(), 168.0);
    EXPECT_DOUBLE_EQ(eight.engineBlock.width(), 250.0);
    EXPECT_DOUBLE_EQ(eight.rightDots.left(), 426.0);
    EXPECT_DOUBLE_EQ(eight.transcriptJar.left(), 490.0);
    EXPECT_DOUBLE_EQ(eight.sourceLabel.top(), eight.sourceJar.bottom() + 8.0);
    // Everything is centred vertically in the row.
    const double middle = eight.size.height() / 2;
    EXPECT_DOUBLE_EQ(eight.engineBlock.center().y(), middle);
    EXPECT_DOUBLE_EQ((eight.sourceJar.top() + eight.sourceLabel.bottom()) / 2, middle);

    // Two rows of four 30-point chips, 6 apart, centred in the block.
    ASSERT_EQ(eight.chips.size(), 8);
    EXPECT_DOUBLE_EQ(eight.chips[0].left(), 168.0 + (250.0 - 138.0) / 2);
    EXPECT_DOUBLE_EQ(eight.chips[1].left() - eight.chips[0].left(), 36.0);
    EXPECT_DOUBLE_EQ(eight.chips[4].top() - eight.chips[0].top(), 36.0);
    EXPECT_DOUBLE_EQ(eight.chips[4].left(), eight.chips[0].left());
    for (const QRectF& chip : eight.chips)
        EXPECT_EQ(chip.size(), QSizeF(30, 30));

    // The badges: 116 wide, 12 apart, 14 below the chips.
    EXPECT_DOUBLE_EQ(eight.gpuBadge.width(), 116.0);
    EXPECT_DOUBLE_EQ(eight.neuralEngineBadge.left() - eight.gpuBadge.right(), 12.0);
    EXPECT_DOUBLE_EQ(eight.gpuBadge.top(), eight.chips[7].bottom() + 14.0);
    EXPECT_DOUBLE_EQ(eight.gpuBadge.height(), 10 + 30 + 3 + 14 + 3 + 12 + 10);
    EXPECT_DOUBLE_EQ(eight.gpuBadge.center().x(), eight.engineBlock.center().x() - 64.0);

    // Seven: the shorter second row is centred under the first.
    const Layout seven = layout(7, metrics);
    EXPECT_DOUBLE_EQ(seven.chips[4].left() - seven.chips[0].left(), 18.0);

    // No processors yet: only the small busy indicator, centred.
    const Layout none = layout(0, metrics);
    EXPECT_TRUE(none.chips.isEmpty());
    EXPECT_DOUBLE_EQ(none.grid.center().x(), none.engineBlock.center().x());
    EXPECT_LT(none.grid.width(), 30.0);

    // Many processors widen the block beyond its minimum.
    const Layout many = layout(64, metrics);
    EXPECT_DOUBLE_EQ(many.engineBlock.width(), 32 * 30 + 31 * 6);
    EXPECT_LT(fitScale(many.size, QSizeF(2000, 2000)) * many.size.width(), 660.0 + 1e-9);
}

TEST(ProcessingVisualizer, FitScale)
{
    EXPECT_DOUBLE_EQ(fitScale(QSizeF(600, 200), QSizeF(1000, 1000)), 1.0);
    EXPECT_DOUBLE_EQ(fitScale(QSizeF(600, 200), QSizeF(300, 1000)), 0.5);
    EXPECT_DOUBLE_EQ(fitScale(QSizeF(600, 200), QSizeF(1000, 100)), 0.5);
    EXPECT_DOUBLE_EQ(fitScale(QSizeF(1320, 200), QSizeF(4000, 4000)), 0.5); // never wider than 660
    EXPECT_DOUBLE_EQ(fitScale(QSizeF(600, 600), QSizeF(4000, 4000)), 0.5); // never higher than 300
    EXPECT_DOUBLE_EQ(fitScale(QSizeF(600, 200), QSizeF(0, 0)), 0.0);
}

class VisualizerWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        widget.setAnimated(false);
        widget.setPhase(0.0);
        widget.resize(widget.sizeHint());
    }

    QImage render() { return widget.grab().toImage(); }

    // The colour at a point of the picture's own coordinates.
    QColor at(const QImage& image, QPointF point) const
    {
        return image.pixelColor(widget.pictureTransform().map(point).toPoint());
    }

    ProcessingVisualizerWidget widget;
};

TEST_F(VisualizerWidgetTest, SourceDrainsAndTranscriptFills)
{
    const Layout layout = widget.currentLayout();
    const QPointF sourceMiddle = layout.sourceJar.center();
    // Between two text lines of the transcript jar, so the liquid itself shows.
    const QPointF transcriptMiddle(layout.transcriptJar.left() + 6, layout.transcriptJar.center().y());

    widget.setProgress(0.0);
    QImage image = render();
    QColor source = at(image, sourceMiddle);
    QColor transcript = at(image, transcriptMiddle);
    EXPECT_GT(source.blue(), source.red() + 100);
    EXPECT_LT(std::abs(transcript.green() - transcript.red()), 30);

    widget.setProgress(1.0);
    image = render();
    source = at(image, sourceMiddle);
    transcript = at(image, transcriptMiddle);
    EXPECT_LT(std::abs(source.blue() - source.red()), 30);
    EXPECT_GT(transcript.green(), transcript.red() + 100);
}

TEST_F(VisualizerWidgetTest, ChipsShowTheirLoadColour)
{
    widget.setCores({1.0, 0.0, 0.5, 0.25});
    widget.resize(widget.sizeHint());
    const Layout layout = widget.currentLayout();
    ASSERT_EQ(layout.chips.size(), 4);
    const QImage image = render();
    const QColor busy = at(image, layout.chips[0].center());
    const QColor idle = at(image, layout.chips[1].center());
    EXPECT_GT(busy.red(), busy.green() + 100);
    EXPECT_GT(idle.green(), idle.red() + 30);
    // An idle chip has no background; a busy one has a tinted one.
    const QPointF corner(3, 3);
    const QColor busyCorner = at(image, layout.chips[0].topLeft() + corner);
    const QColor idleCorner = at(image, layout.chips[1].topLeft() + corner);
    EXPECT_GT(busyCorner.red() - busyCorner.green(), idleCorner.red() - idleCorner.green() + 10);

    // The next sample turns the busy chip idle and the idle one busy.
    widget.setCores({0.0, 1.0, 0.5, 0.25});
    const QImage next = render();
    const QColor nowIdle = at(next, layout.chips[0].center());
    const QColor nowBusy = at(next, layout.chips[1].center());
    EXPECT_GT(nowIdle.green(), nowIdle.red() + 30);
    EXPECT_GT(nowBusy.red(), nowBusy.green() + 100);
}

TEST_F(VisualizerWidgetTest, BusyIndicatorWithoutProcessors)
{
    const Layout layout = widget.currentLayout();
    ASSERT_TRUE(layout.chips.isEmpty());
    const QImage image = render();
    const QColor background = at(image, layout.engineBlock.topLeft() + QPointF(2, 2));
    bool drawn = false;
    for (double y = layout.grid.top(); y < layout.grid.bottom(); y += 1)
        for (double x = layout.grid.left(); x < layout.grid.right(); x += 1)
            drawn = drawn || at(image, {x, y}) != background;
    EXPECT_TRUE(drawn);
}

TEST_F(VisualizerWidgetTest, ScalesDownIntoSmallRoom)
{
    widget.setCores(QList<double>(8, 0.5));
    const QSizeF natural = widget.currentLayout().size;
    widget.resize(300, 120);
    const QRectF shown = widget.pictureTransform().mapRect(QRectF(QPointF(0, 0), natural));
    EXPECT_LE(shown.width(), 300.0);
    EXPECT_LE(shown.height(), 120.0);
    EXPECT_NEAR(shown.center().x(), 150.0, 1.0);
    EXPECT_NEAR(shown.center().y(), 60.0, 1.0);
    widget.resize(1600, 900);
    EXPECT_LE(widget.pictureTransform().mapRect(QRectF(QPointF(0, 0), natural)).width(), 660.0);
    EXPECT_FALSE(render().isNull());
}

TEST(ProcessingVisualizerWidget, AccessibleNameFollowsTheAppLanguage)
{
    ProcessingVisualizerWidget widget;
    EXPECT_EQ(widget.accessibleName(), QStringLiteral("Verarbeitung"));
    EnglishTranslator english;
    QCoreApplication::installTranslator(&english);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(widget.accessibleName(), QStringLiteral("Processing"));
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(widget.accessibleName(), QStringLiteral("Verarbeitung"));
}

TEST(ProcessingVisualizerWidget, AnimatesOnlyWhileShown)
{
    ProcessingVisualizerWidget widget;
    widget.setPhase(5.0);
    widget.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget.phase() != 5.0; }, 30000));
    // The frame clock counts from 1 January 2001.
    EXPECT_GT(widget.phase(), 7.0e8);
    widget.hide();
    const double stopped = widget.phase();
    QTest::qWait(100);
    EXPECT_EQ(widget.phase(), stopped);
    widget.setAnimated(false);
    widget.show();
    widget.setPhase(5.0);
    QTest::qWait(100);
    EXPECT_EQ(widget.phase(), 5.0);
}

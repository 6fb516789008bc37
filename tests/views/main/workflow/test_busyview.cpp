// The processing screen: the status line's format and rounding, the screen
// following a real run, its own load monitor, and cancelling from it.
#include "workflowfixture.h"

#include "busyview.h"
#include "languagemanager.h"
#include "processingvisualizer.h"
#include "systemmonitor.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <cmath>
#include <memory>

namespace {

struct StatusCase {
    double progress;
    double seconds;
    const char* expected;
};

TEST(BusyViewStatus, PercentRoundsHalvesAwayFromZeroAndSecondsKeepAPoint)
{
    const StatusCase cases[] = {
        {0.424, 12.34, "Transkribiere… 42 %  ·  12.3 s"},
        {0.005, 0.0, "Transkribiere… 1 %  ·  0.0 s"},
        {1.0, 61.0, "Transkribiere… 100 %  ·  61.0 s"},
        {0.0, 0.1, "Transkribiere… 0 %  ·  0.1 s"},
        {0.0, 0.25, "Transkribiere… 0 %  ·  0.2 s"}, // like printf's "%.1f"
        {std::nan(""), std::nan(""), "Transkribiere… 0 %  ·  0.0 s"},
    };
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // a comma language
    for (const StatusCase& c : cases)
        EXPECT_EQ(BusyView::statusText(c.progress, c.seconds).toStdString(), c.expected)
            << c.progress << " " << c.seconds;
    QLocale::setDefault(before);
}

class BusyViewTest : public WorkflowTest {};

TEST_F(BusyViewTest, FollowsTheRunAndCancelsItWithoutABundle)
{
    harness.installTestModel();
    AppModel& model = harness.start();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    model.transcribe(harness.writeToneWav(QStringLiteral("lang.wav"), 120.0));
    ASSERT_TRUE(model.isBusy()) << model.errorMessage().value_or(QString()).toStdString();

    auto view = std::make_unique<BusyView>(model);
    view->resize(900, 640);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    auto* status = child<QLabel>(view.get(), QStringLiteral("busyStatus"));
    EXPECT_EQ(status->text(), BusyView::statusText(model.busyProgress(), model.busyElapsed()));
    EXPECT_TRUE(view->monitor().isRunning()) << "the screen samples the load while shown";
    expectNamedControls(view.get());

    // The line follows the busy clock.
    ASSERT_TRUE(waitUntil([&] { return model.busyElapsed() >= 0.25 || !model.isBusy(); }));
    ASSERT_TRUE(model.isBusy()) << "the run ended before it could be watched";
    EXPECT_EQ(status->text(), BusyView::statusText(model.busyProgress(), model.busyElapsed()));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Transkribiere… "))) << status->text().toStdString();

    // The picture reads as the run's progress, whatever it has reached.
    auto* picture = child<ProcessingVisualizerWidget>(view.get(), QStringLiteral("processingPicture"));
    const std::string percent = std::to_string(std::lround(model.busyProgress() * 100)) + " %";
    EXPECT_EQ(announced(picture, QAccessible::Value).toStdString(), percent);

    auto* cancel = named<QPushButton>(view.get(), QStringLiteral("Abbrechen"));
    click(cancel);
    click(cancel); // a second press changes nothing more
    ASSERT_TRUE(waitUntil([&] { return !model.isBusy(); }, 60000));
    model.waitForWorkers();
    EXPECT_TRUE(model.history().isEmpty());
    EXPECT_FALSE(model.errorMessage()) << "a cancelled run ends silently";
    EXPECT_TRUE(QDir(harness.bundleRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    view->hide();
    EXPECT_FALSE(view->monitor().isRunning()) << "hidden, the screen stops sampling";
}

TEST_F(BusyViewTest, ThePictureReadsAsAProgressBar)
{
    AppModel& model = harness.start();
    BusyView view(model);
    auto* picture = child<ProcessingVisualizerWidget>(&view, QStringLiteral("processingPicture"));
    ASSERT_NE(picture, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(picture);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ProgressBar);
    EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), "Verarbeitung");
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);

    // Whole percent as in the status line.
    const struct {
        double progress;
        int percent;
        const char* text;
    } cases[] = {{0.0, 0, "0 %"}, {0.424, 42, "42 %"}, {0.005, 1, "1 %"}, {1.0, 100, "100 %"}};
    for (const auto& c : cases) {
        picture->setProgress(c.progress);
        EXPECT_EQ(value->currentValue().toInt(), c.percent) << c.progress;
        EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), c.text) << c.progress;
    }
}

TEST_F(BusyViewTest, ANewScreenHasANewMonitor)
{
    AppModel& model = harness.start();
    auto first = std::make_unique<BusyView>(model);
    first->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first.get()));
    ASSERT_TRUE(waitUntil([&] { return !first->monitor().coreUsage().isEmpty(); }));
    first.reset();

    BusyView second(model);
    EXPECT_TRUE(second.monitor().coreUsage().isEmpty());
    EXPECT_FALSE(second.monitor().isRunning()) << "it starts sampling when it comes on screen";
}

} // namespace

// The road of one AI refinement through the main window: a stored
// transcript, an API key in the keychain (the private Secret Service that
// scripts/with-test-services starts), the loopback stand-in of the service,
// and level 2 chosen from the result view's AI menu, down to the view picker
// and the bundle document.
#include "windowfixture.h"

#include "fakeaiservice.h"
#include "keychainstore.h"
#include "refinementcontrol.h"
#include "resultview.h"
#include "segmentedpicker.h"
#include "sidebarrows.h"
#include "testfiles.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QUuid>

namespace {

using ResultContent::ViewChoice;

constexpr int kWaitMs = 30000;

const QString kKey = QStringLiteral("sk-ant-road-7f3a");
const QString kRevised = QStringLiteral("Ein älteres, überarbeitetes Transkript.");

// What the model needs beside the window's fixture, made before it and gone
// after it: a keychain of its own service name and the stand-in service.
struct RefinementServices {
    KeychainStore keychain{KeychainStore::defaultService() + QStringLiteral(".test-")
                           + QUuid::createUuid().toString(QUuid::WithoutBraces)};
    FakeAIService service;
    QObject context;

    bool storeKey(const QString& key)
    {
        bool done = false;
        bool ok = false;
        keychain.save(key, KeychainStore::anthropicAccount(), &context, [&](const KeychainStore::Result& result) {
            ok = result.ok;
            done = true;
        });
        return QTest::qWaitFor([&] { return done; }, kWaitMs) && ok;
    }

    ~RefinementServices()
    {
        bool done = false;
        keychain.remove(KeychainStore::anthropicAccount(), &context,
                        [&](const KeychainStore::Result&) { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs)) << "the test key was not removed";
    }
};

QStringList segmentLabels(const SegmentedPicker& picker)
{
    QStringList labels;
    for (const SegmentedPicker::Segment& segment : picker.segments())
        labels << segment.label;
    return labels;
}

class RefinementRoad : public RefinementServices, public WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            << "needs a Secret Service: run through scripts/with-test-services";
    }
};

} // namespace

TEST_F(RefinementRoad, LevelTwoChosenFromTheMenuIsShownAndStored)
{
    ASSERT_TRUE(storeKey(kKey));
    harness.setKeychain(&keychain);
    service.configure(harness.settings());
    // Sent in pieces, so the running look stays a moment.
    service.answer([](const SeenRequest& request, int) {
        FakeHttpResponse response
            = FakeAIService::json(FakeAIService::reply(FakeAIService::apiOf(request.raw), kRevised));
        response.inPieces(16, 20);
        return response;
    });
    const QString folder = storeTranscript(QStringLiteral("Älteres Gespräch"), QDateTime::currentDateTime());
    open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().anthropicKey() == kKey; }, kWaitMs)) << "key never loaded";
    clickRow(*window->sidebar(), 0);
    settle();
    auto* result = qobject_cast<ResultView*>(pane().shownView());
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->picker()->isVisible());
    auto* menuButton = control<QPushButton>(result, QStringLiteral("KI-Überarbeitung"));
    ASSERT_NE(menuButton, nullptr);
    ASSERT_TRUE(menuButton->isEnabled());

    // The menu opens under the button; its second entry is clicked.
    QStringList entries;
    bool clicked = false;
    QTimer::singleShot(0, result, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            entries << action->text();
            if (action->text() == QStringLiteral("Stufe 2 – überarbeitet") && !clicked) {
                clicked = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            }
        }
        if (!clicked)
            menu->close();
    });
    QTest::mouseClick(menuButton, Qt::LeftButton);
    ASSERT_TRUE(clicked) << entries.join(u'|').toStdString();
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("Stufe 1 – leicht geglättet"), QStringLiteral("Stufe 2 – überarbeitet"),
                           QStringLiteral("Stufe 3 – komplett neu")}));

    // "Stufe 2…" in place of the menu while it runs.
    RefinementControl* ai = result->refinementControl();
    auto* running = control<QLabel>(result, QStringLiteral("Stufe 2…"));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->text(), QStringLiteral("Stufe 2…"));
    EXPECT_FALSE(menuButton->isVisible());

    // Then the version: chosen in the picker, shown as stored, kept in the bundle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result->picker()->isVisible(); }, kWaitMs));
    settle();
    EXPECT_FALSE(window->errorAlert());
    EXPECT_EQ(segmentLabels(*result->picker()), (QStringList{QStringLiteral("Original"), QStringLiteral("Stufe 2")}));
    EXPECT_EQ(result->selectedView(), ViewChoice::aiLevel(2));
    EXPECT_TRUE(result->levelView()->isVisible());
    EXPECT_EQ(result->levelView()->toPlainText(), kRevised);
    EXPECT_FALSE(ai->runningRow()->isVisible());
    EXPECT_TRUE(menuButton->isVisible());
    EXPECT_EQ(ai->levelActions().at(1)->icon().name(), QStringLiteral("checkmark"));

    model().waitForWorkers();
    const std::optional<BundleData> stored = BundleStore::decode(readAll(folder + QStringLiteral("/parlenta.json")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->smoothed, (QMap<QString, QString>{{QStringLiteral("2"), kRevised}}));

    // The key from the keychain went to the service, once.
    const QList<SeenRequest> seen = service.requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0).raw.header("x-api-key"), kKey.toUtf8());
    EXPECT_EQ(seen.at(0).user(), QStringLiteral("Ein älteres Transkript."));
}

#pragma once
// A main window over an AppModel with private services, on screen (offscreen
// platform), with helpers to find its controls the way a user sees them: by
// their accessible names.

#include "appharness.h"
#include "bundlestore.h"
#include "detailpane.h"
#include "mainwindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <memory>

class WindowFixture : public ::testing::Test {
protected:
    // Settings and files set up before this call are read by the model.
    void open()
    {
        if (!harness.settings().contains(QLatin1String(AppModel::kAppLanguage)))
            harness.settings().setValue(QLatin1String(AppModel::kAppLanguage), QStringLiteral("de"));
        // The first-run wizard only where a test asks for it.
        if (!harness.settings().contains(QLatin1String(AppModel::kOnboardingDone)))
            harness.settings().setValue(QLatin1String(AppModel::kOnboardingDone), true);
        harness.start();
        window = std::make_unique<MainWindow>(harness.model());
        window->resize(1100, 720);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }

    void TearDown() override
    {
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A stored transcript of one segment, made straight through the bundle
    // store before open(); returns its folder.
    QString storeTranscript(const QString& name, const QDateTime& at)
    {
        TranscriptionResult result;
        result.fullText = QStringLiteral("Ein älteres Transkript.");
        result.language = QStringLiteral("de");
        TranscriptSegment segment;
        segment.startMs = 0;
        segment.endMs = 1500;
        segment.text = result.fullText;
        result.segments = {segment};
        const QString audio = harness.writeToneWav(name + QStringLiteral(".wav"), 0.5);
        return BundleStore::create(harness.bundleRoot(), name, at, audio, result).folder;
    }

    AppModel& model() { return harness.model(); }
    DetailPane& pane() { return *window->detailPane(); }

    // Runs what the model's changes queued (the detail column's choice, the
    // sheets) and deletes what was closed.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::sendPostedEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The visible control of type T under `root` whose accessible name is `name`.
    template <class T = QAbstractButton> static T* control(QWidget* root, const QString& name)
    {
        const QList<T*> found = root->findChildren<T*>();
        for (T* widget : found) {
            if (widget->accessibleName() == name && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    AppHarness harness;
    std::unique_ptr<MainWindow> window;
};

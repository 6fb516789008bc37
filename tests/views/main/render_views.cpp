// Renders the workflow views offscreen to PNG files, for looking at them:
//   views_workflow_render <folder>
// Not a test; it checks nothing.
#include "appharness.h"
#include "busyview.h"
#include "fakehttpserver.h"
#include "keychainstore.h"
#include "modelrow.h"
#include "onboardingwizard.h"
#include "settingssheet.h"
#include "transcribesetupview.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

void save(QWidget& widget, const QString& folder, const QString& name)
{
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget))
        qWarning("not exposed");
    QTest::qWait(120);
    widget.grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quendel"));
    QApplication::setApplicationName(QStringLiteral("Parlenta"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(folder);

    {
        AppHarness harness;
        harness.installFakeModel(QStringLiteral("small-q5_1"));
        harness.installFakeModel(QStringLiteral("base-q5_1"));
        harness.keychain.items.insert(KeychainStore::anthropicAccount(), QStringLiteral("sk-ant-render"));
        FakeHttpServer server;
        const QByteArray body(100 * 1000 * 1000, '\0');
        server.route("/repo/ggml-medium-q5_0.bin", FakeHttpResponse::ok(body).inPieces(38 * 1000 * 1000, 60000));
        harness.settings().setValue(WhisperModel::repositoryBaseKey(), server.url(QStringLiteral("/repo/")).toString());
        AppModel& model = harness.start();
        QTest::qWait(50);
        model.setSpeakerDetection(true);
        model.stage(QStringLiteral("/tmp/Interview mit Dr. Anna Bergström über Stadtplanung – Teil 2.m4a"));
        TranscribeSetupView setup(model, *model.pending());
        setup.resize(860, 620);
        save(setup, folder, QStringLiteral("setup-file"));

        PendingItem interview;
        interview.kind = PendingItem::Kind::Interview;
        TranscribeSetupView setupInterview(model, interview);
        setupInterview.resize(860, 620);
        save(setupInterview, folder, QStringLiteral("setup-interview"));

        QDir(harness.modelsDir()).mkpath(WhisperModel::byId(QStringLiteral("small-q5_1"))->coreMLName);
        harness.modelStore().refresh();
        model.setSelectedModelId(QStringLiteral("small-q5_1"));
        harness.modelStore().download(*WhisperModel::byId(QStringLiteral("medium-q5_0")));
        QTest::qWait(300);
        SettingsSheet sheet(model);
        save(sheet, folder, QStringLiteral("settings"));

        OnboardingWizard wizard(model);
        for (int step = 0; step < 4; ++step) {
            save(wizard, folder, QStringLiteral("wizard-%1").arg(step));
            if (auto* next = wizard.findChild<QPushButton*>(QStringLiteral("nextButton")))
                next->click();
        }
    }
    {
        AppHarness harness;
        AppModel& model = harness.start();
        PendingItem recording;
        recording.kind = PendingItem::Kind::Recording;
        TranscribeSetupView empty(model, recording);
        empty.resize(860, 620);
        save(empty, folder, QStringLiteral("setup-nomodel"));
    }
    {
        AppHarness harness;
        harness.installTestModel();
        AppModel& model = harness.start();
        model.setSelectedModelId(QStringLiteral("base-q5_1"));
        model.transcribe(harness.writeToneWav(QStringLiteral("tone.wav"), 60.0));
        BusyView busy(model);
        busy.resize(900, 640);
        busy.show();
        if (!QTest::qWaitForWindowExposed(&busy))
            qWarning("not exposed");
        QTest::qWait(1500);
        busy.grab().save(folder + QStringLiteral("/busy.png"));
        model.cancelTranscription();
        model.waitForWorkers();
    }
    return 0;
}

// A program killed while it stores a transcript: whenever the kill lands, the
// library afterwards holds every earlier transcript, the new one complete or
// not at all, and after the next start's clean-up nothing half-made. Another
// program's start-up clean-up running meanwhile never disturbs the storing.
#include "bundlestore.h"
#include "librarytestsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <atomic>
#include <csignal>
#include <random>
#include <thread>

namespace {

// Waits until the child has reported `count` stored bundles; false when it
// ended or took too long.
bool waitForReports(QProcess& child, int count, QByteArray& output)
{
    QElapsedTimer clock;
    clock.start();
    while (output.count("stored ") < count) {
        if (child.state() != QProcess::Running || clock.elapsed() > 60000)
            return false;
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    return true;
}

} // namespace

TEST(BundleStoreCrash, AKillAtAnyMomentLeavesCompleteBundlesOrNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("Aufnahmen"));
    const QString audio = dir.filePath(QStringLiteral("quelle.wav"));
    const QByteArray audioBytes(2 << 20, 'a');
    writeAll(audio, audioBytes);

    // How long the child takes to store one bundle on this disk: the kills are
    // spread over that span.
    qint64 bundleUs = 0;
    {
        QProcess child;
        child.start(QStringLiteral(PARLENTA_STORE_LOOP), {dir.filePath(QStringLiteral("probe")), audio});
        ASSERT_TRUE(child.waitForStarted());
        QByteArray output;
        ASSERT_TRUE(waitForReports(child, 1, output));
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(waitForReports(child, 3, output));
        bundleUs = clock.nsecsElapsed() / 1000 / 2;
        child.kill();
        child.waitForFinished();
    }

    // Another running program's start-up clean-up, over and over.
    std::atomic<bool> cleaning{true};
    std::thread cleaner([&] {
        while (cleaning)
            BundleStore::removeStaleStaging(root);
    });

    std::mt19937 random(20261219); // fixed, so a failure can be repeated
    std::uniform_int_distribution<qint64> delayUs(0, bundleUs);
    qsizetype known = 0; // bundles that exist for sure: reported or listed before
    for (int run = 0; run < 40; ++run) {
        QProcess child;
        child.start(QStringLiteral(PARLENTA_STORE_LOOP), {root, audio});
        ASSERT_TRUE(child.waitForStarted());
        // Every third kill lands while the child starts, the others while it
        // stores the bundle after its first or second report, however busy
        // this machine is at the moment.
        QByteArray output;
        const bool reached = waitForReports(child, run % 3, output);
        if (reached)
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        // A creation that failed (the clean-up took its folder) ends the child
        // by an exception before the kill.
        EXPECT_TRUE(reached && child.state() == QProcess::Running)
            << "run " << run << ": " << child.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished());
        output += child.readAllStandardOutput();
        const qsizetype reported = output.count("stored ");

        // At most one bundle was between its last step and the report.
        const QList<LoadedBundle> bundles = BundleStore::list(root);
        EXPECT_GE(bundles.size(), known + reported) << "run " << run;
        EXPECT_LE(bundles.size(), known + reported + 1) << "run " << run;
        QSet<QString> listed;
        for (const LoadedBundle& bundle : bundles) {
            listed.insert(QFileInfo(bundle.folder).fileName());
            EXPECT_EQ(QFileInfo(bundle.folder + QStringLiteral("/audio.wav")).size(), audioBytes.size())
                << "run " << run;
            EXPECT_EQ(bundle.data.segments.size(), 200) << "run " << run;
        }
        // Every visible folder is a complete bundle.
        const QStringList visible = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(QSet<QString>(visible.begin(), visible.end()), listed) << "run " << run;
        known = bundles.size();
    }
    cleaning = false;
    cleaner.join();

    // What the next start does: nothing hidden is left either.
    BundleStore::removeStaleStaging(root);
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), known);
    EXPECT_GT(known, 0); // some kills landed after a bundle was stored
}

// A program killed while it stores a transcript: whenever the kill lands, the
// library afterwards holds every earlier transcript, the new one complete or
// not at all, and after the next start's clean-up nothing half-made.
#include "bundlestore.h"
#include "librarytestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

TEST(BundleStoreCrash, AKillAtAnyMomentLeavesCompleteBundlesOrNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("Aufnahmen"));
    const QString audio = dir.filePath(QStringLiteral("quelle.wav"));
    const QByteArray audioBytes(2 << 20, 'a');
    writeAll(audio, audioBytes);

    std::mt19937 random(20261219); // fixed, so a failure can be repeated
    std::uniform_int_distribution<int> delayUs(0, 60000);
    qsizetype known = 0; // bundles that exist for sure: reported or listed before
    for (int run = 0; run < 40; ++run) {
        QProcess child;
        child.start(QStringLiteral(PARLENTA_STORE_LOOP), {root, audio});
        ASSERT_TRUE(child.waitForStarted());
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished());
        const qsizetype reported = child.readAllStandardOutput().count("stored ");

        // At most one bundle was between its last step and the report.
        const QList<LoadedBundle> bundles = BundleStore::list(root);
        EXPECT_GE(bundles.size(), known + reported) << "run " << run;
        EXPECT_LE(bundles.size(), known + reported + 1) << "run " << run;
        QSet<QString> listed;
        for (const LoadedBundle& bundle : bundles) {
            listed.insert(QFileInfo(bundle.folder).fileName());
            EXPECT_EQ(QFileInfo(bundle.folder + QStringLiteral("/audio.wav")).size(), audioBytes.size()) << "run " << run;
            EXPECT_EQ(bundle.data.segments.size(), 200) << "run " << run;
        }
        // Every visible folder is a complete bundle.
        const QStringList visible = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        EXPECT_EQ(QSet<QString>(visible.begin(), visible.end()), listed) << "run " << run;

        BundleStore::removeStaleStaging(root); // what the next start does
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), visible.size())
            << "run " << run;
        known = bundles.size();
    }
    EXPECT_GT(known, 0); // some kills landed after a bundle was stored
}

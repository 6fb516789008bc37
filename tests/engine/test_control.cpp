/*
 * Checks that cancelling a run ends its child process, and tests segment equality, error texts and
 * placeholder filling. The cancellation tests share runsCancelled(), which blocks its thread until
 * the run ends. One test therefore calls it on a worker and cancels from the test thread, while
 * the other cancels first and calls it directly.
 */
#include "backgroundtask.h"
#include "engineerror.h"
#include "localized.h"
#include "processrunner.h"
#include "transcript.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

// Runs "started > marker; sleep 30" through the runner; returns whether it
// ended as cancelled, and how long it took.
bool runsCancelled(const TaskControlPtr& control, const QString& marker, qint64* elapsedMs)
{
    QElapsedTimer clock;
    clock.start();
    bool cancelled = false;
    try {
        // The sh after the script becomes $0 and marker becomes $1, so the path needs no quoting
        // inside the script. exec puts sleep in the shell's place, so terminating the child ends
        // the sleep itself.
        Engine::runProcess(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("echo started > \"$1\"; exec sleep 30"),
                            QStringLiteral("sh"), marker},
                           control, &EngineError::convertFailed);
    } catch (const EngineError& error) {
        // Another kind of EngineError leaves this false, as does a run that ends without throwing.
        cancelled = error.isCancelled();
    }
    *elapsedMs = clock.elapsed();
    return cancelled;
}

} // namespace

TEST(ChildCancellation, ACancellationTerminatesTheRunningChildAndStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("started"));
    const auto control = std::make_shared<TaskControl>();
    std::atomic<bool> cancelled{false};
    qint64 elapsed = 0;
    std::thread worker([&] { cancelled = runsCancelled(control, marker, &elapsed); });
    // The marker proves that the child is running; cancelling earlier could exercise the start on
    // a cancelled token instead.
    ASSERT_TRUE(QTest::qWaitFor([&marker] { return QFileInfo::exists(marker); }, 30000));
    control->cancel();
    // elapsed is a plain integer written by the worker, so it may be read only after join().
    worker.join();
    EXPECT_TRUE(cancelled);
    EXPECT_LT(elapsed, 30000); // terminated, not slept out
    control->cancel(); // again: only the flag
    EXPECT_TRUE(control->isCancelled());
}

TEST(ChildCancellation, AChildStartedOnACancelledTokenIsTerminatedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto control = std::make_shared<TaskControl>();
    control->cancel();
    qint64 elapsed = 0;
    EXPECT_TRUE(runsCancelled(control, dir.filePath(QStringLiteral("started")), &elapsed));
    EXPECT_LT(elapsed, 30000);
}

TEST(TranscriptRecords, SegmentsMadeApartDifferByIdCopiesAreEqual)
{
    TranscriptSegment a{QUuid::createUuid(), 0, 100, QStringLiteral("Hallo"), {{QStringLiteral("Hallo"), 0, 100}}};
    TranscriptSegment b = a;
    // Only the id changes, so it alone must make a and b unequal.
    b.id = QUuid::createUuid();
    const TranscriptSegment copy = a;
    EXPECT_NE(a, b);
    EXPECT_EQ(a, copy);
    // Equal segments must hash alike to work as keys in hash containers; nothing is asked of the
    // hashes of unequal ones.
    EXPECT_EQ(qHash(a), qHash(copy));
}

TEST(EngineErrorText, ReasonCasesKeepGermanPrefix)
{
    EXPECT_EQ(EngineError::convertFailed(QStringLiteral("keine Tonspur")).description(),
              QStringLiteral("Audio konnte nicht nach 16 kHz konvertiert werden: keine Tonspur"));
    EXPECT_EQ(EngineError::transcribeFailed(QStringLiteral("whisper_full rc=-3")).description(),
              QStringLiteral("Transkription fehlgeschlagen: whisper_full rc=-3"));
    EXPECT_EQ(EngineError::cancelled().description(), QStringLiteral("Abgebrochen."));
    EXPECT_TRUE(EngineError::cancelled().isCancelled());
}

TEST(LocalizedFormat, FillsPlaceholdersWithoutPrintf)
{
    struct Case {
        const char* format;
        QVariantList values;
        const char* expected;
    };
    // Values are used up in order and %% takes none: 42 fills %d, then 7 fills %s. Placeholders
    // without a value become empty, so {1} leaves "1" and two spaces, while %n and a lone % stay
    // as they are.
    const Case cases[] = {
        {"Transkribiere… %d %%  ·  %d s", {42, 7}, "Transkribiere… 42 %  ·  7 s"},
        {"Modell %@ fehlt", {QStringLiteral("Base")}, "Modell Base fehlt"},
        {"%2$@ vor %1$@", {QStringLiteral("a"), QStringLiteral("b")}, "b vor a"},
        {"zu viele %d %d %s", {1}, "zu viele 1  "},
        {"%n und %", {}, "%n und %"},
        {"%lld Wörter", {30000}, "30000 Wörter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loc::fill(QString::fromUtf8(c.format), c.values), QString::fromUtf8(c.expected)) << c.format;
}

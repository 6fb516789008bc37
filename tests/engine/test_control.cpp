#include "engineerror.h"
#include "localized.h"
#include "transcribecontrol.h"
#include "transcript.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that sleeps until it is signalled; returns its pid.
pid_t spawnSleeper()
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int waitForSignal(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

} // namespace

TEST(TranscribeControl, CancelTerminatesAttachedChildAndStaysCancelled)
{
    TranscribeControl control;
    EXPECT_FALSE(control.isCancelled());
    const pid_t child = spawnSleeper();
    control.attach(child);
    control.cancel();
    EXPECT_EQ(waitForSignal(child), SIGTERM);
    control.attach(std::nullopt);
    control.cancel(); // no process registered: only the flag, again
    EXPECT_TRUE(control.isCancelled());
}

TEST(TranscribeControl, AttachAfterCancelTerminatesAtOnce)
{
    TranscribeControl control;
    control.cancel();
    control.attach(std::nullopt); // nothing to terminate
    const pid_t child = spawnSleeper();
    control.attach(child);
    EXPECT_EQ(waitForSignal(child), SIGTERM);
}

TEST(TranscriptRecords, SegmentsMadeApartDifferByIdCopiesAreEqual)
{
    TranscriptSegment a{QUuid::createUuid(), 0, 100, QStringLiteral("Hallo"), {{QStringLiteral("Hallo"), 0, 100}}};
    TranscriptSegment b = a;
    b.id = QUuid::createUuid();
    const TranscriptSegment copy = a;
    EXPECT_NE(a, b);
    EXPECT_EQ(a, copy);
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

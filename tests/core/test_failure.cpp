// The one failure shape: what an exception at a room's edge becomes.

#include "failure.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

enum class SampleKind { Broken, Cancelled };

// A room's exception as the rooms make theirs.
class SampleError : public KindedError<SampleError, SampleKind> {
public:
    static SampleError broken(const QString& reason) { return {Kind::Broken, reason}; }
    static SampleError cancelled() { return {Kind::Cancelled, {}}; }
    static QString describe(Kind kind, const QString& reason)
    {
        return kind == Kind::Broken ? QStringLiteral("Kaputt: ") + reason : QStringLiteral("Abgebrochen.");
    }

private:
    SampleError(Kind kind, const QString& reason)
        : KindedError(kind, reason)
    {
    }
};

} // namespace

TEST(Failure, AnExceptionAtARoomsEdgeBecomesItsKindAndUtf8Text)
{
    const SampleError broken = SampleError::broken(QStringLiteral("Größe „falsch“ ✓"));
    const SampleError cancelled = SampleError::cancelled();
    const std::runtime_error plain(QStringLiteral("Schreibfehler: Größe ✓").toStdString());
    const struct {
        const char* name;
        const std::exception& error;
        Failure expected;
    } cases[] = {
        {"room error", broken, Failure::failed(QStringLiteral("Kaputt: Größe „falsch“ ✓"))},
        {"cancelled", cancelled, Failure::cancelled()},
        {"exception of no room", plain, Failure::failed(QStringLiteral("Schreibfehler: Größe ✓"))},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(failureOf(each.error), each.expected);
    }
    // what() is the text in UTF-8; kind and reason stay readable in the room.
    EXPECT_EQ(QString::fromUtf8(broken.what()), broken.description());
    EXPECT_EQ(broken.kind(), SampleKind::Broken);
    EXPECT_EQ(broken.reason(), QStringLiteral("Größe „falsch“ ✓"));
    EXPECT_TRUE(cancelled.isCancelled());
    EXPECT_TRUE(failureOf(cancelled).text.isEmpty());
}

// The one rule for what an API key may hold, read by the keychain and by the
// AI clients.
#include "apikey.h"

#include <gtest/gtest.h>

TEST(ApiKey, RefusesWhatCouldBreakOrHideInAHeader)
{
    struct Case {
        const char* name;
        QString key;
        bool sendable;
    };
    const Case cases[] = {
        {"empty", QString(), true},
        {"plain", QStringLiteral("sk-ant-api03-AbC_123"), true},
        {"letters beyond ASCII", QStringLiteral("sk-äöü-ß"), true},
        {"a blank and a no-break space", QStringLiteral("sk abc\u00A0def"), true},
        {"a character outside the basic plane", QStringLiteral("sk-\U0001F511"), true},
        {"CR LF", QStringLiteral("sk\r\nX-Injected: 1"), false},
        {"tab", QStringLiteral("sk\tabc"), false},
        {"NUL", QStringLiteral("sk") + QChar(u'\0') + QStringLiteral("abc"), false},
        {"DEL", QStringLiteral("sk\u007Fabc"), false},
        {"a C1 control", QStringLiteral("sk\u0085abc"), false},
        {"zero-width space", QStringLiteral("sk\u200Babc"), false},
        {"byte-order mark", QStringLiteral("\uFEFFsk-abc"), false},
        {"right-to-left mark", QStringLiteral("sk\u200Fabc"), false},
        {"line separator", QStringLiteral("sk\u2028abc"), false},
        {"paragraph separator", QStringLiteral("sk\u2029abc"), false},
        {"a high half alone", QStringLiteral("sk-") + QChar(char16_t(0xD83D)) + QStringLiteral("abc"), false},
        {"a high half at the end", QStringLiteral("sk-") + QChar(char16_t(0xD83D)), false},
        {"a low half alone", QStringLiteral("sk-") + QChar(char16_t(0xDD11)) + QStringLiteral("abc"), false},
        {"halves the wrong way round", QStringLiteral("sk-") + QChar(char16_t(0xDD11)) + QChar(char16_t(0xD83D)),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApiKey::isSendable(c.key), c.sendable) << c.name;
}

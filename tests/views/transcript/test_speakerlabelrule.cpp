// The speaker-label rule has two readers: the speaker view, which shows a
// line's label as a heading, and the carry-over of the AI speaker passes,
// which tells later chunks the labels earlier answers used. Both must agree
// on every line whether it starts with a label.
#include "aitext.h"
#include "speakerturn.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>

namespace {

QString repeated(const QString& piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(SpeakerLabelRule, TheSpeakerViewAndTheCarryOverAgreeOnEveryLine)
{
    const QString letters38 = repeated(QStringLiteral("a"), 38);
    const QString letters40 = repeated(QStringLiteral("a"), 40);
    // A programmer emoji (a ZWJ sequence with a skin tone) beside a Devanagari
    // word: four characters, ten of them make 40.
    const QString mixed40 = repeated(QStringLiteral("\U0001F469\U0001F3FD\u200D\U0001F4BBनमस्ते"), 10);
    struct Case {
        const char* what;
        QString line;
        std::optional<QString> name; // the label's name before its colon; none for no label
    };
    const std::optional<QString> none;
    const Case cases[] = {
        {"a numbered speaker", QStringLiteral("Sprecher 1: Hallo"), QStringLiteral("Sprecher 1")},
        {"38 letters, three blanks and a colon: the blanks are no part of the name",
         letters38 + QStringLiteral("   : x"), letters38},
        {"blanks, tabs and other space separators around the name",
         QStringLiteral("\t  Interviewer\u00A0\u3000 : Frage?"), QStringLiteral("Interviewer")},
        {"40 characters", letters40 + QStringLiteral(": x"), letters40},
        {"41 characters", letters40 + QStringLiteral("b: x"), none},
        {"40 characters of emoji and Devanagari", mixed40 + QStringLiteral(": x"), mixed40},
        {"five words", QStringLiteral("Frau Dr. Anna Maria Müller: x"), QStringLiteral("Frau Dr. Anna Maria Müller")},
        {"six words", QStringLiteral("Frau Prof. Dr. Anna Maria Müller: x"), none},
        {"several blanks make no empty word", QStringLiteral("Herr   von   der   Heide   Senior: x"),
         QStringLiteral("Herr   von   der   Heide   Senior")},
        {"the first colon decides", QStringLiteral("Dr. Müller: Es ist 10:30 Uhr."), QStringLiteral("Dr. Müller")},
        {"a colon carrying a combining mark is another character", QStringLiteral("Anna:\u0301 ja"), none},
        {"a line that starts with a colon: a label without a name", QStringLiteral(": abc"), QString()},
        {"no colon", QStringLiteral("Nur Text"), none},
        {"empty", QString(), none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The speaker view: a heading exactly when the rule finds a label.
        EXPECT_EQ(SpeakerTurns::splitLabel(c.line).label.has_value(), c.name.has_value());
        // The carry-over: the name, when the rule finds one that is not empty
        // (an empty name would tell the next chunk nothing).
        const QStringList carried
            = c.name && !c.name->isEmpty() ? QStringList{*c.name} : QStringList{};
        EXPECT_EQ(AIText::speakerLabels(c.line), carried);
    }
}

// The one settings reader: what each typed read makes of a value as an INI
// file holds it (text) and as a value of its own type, and of a key not set.
#include "settingsreader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

namespace {

constexpr int kIntFallback = 4242;
constexpr qint64 kNumberFallback = -4242;
const QString kKey = QStringLiteral("key");

// What each read gives; none: the fallback.
struct Expected {
    std::optional<QString> text;
    std::optional<QString> anyText;
    std::optional<bool> boolean;
    std::optional<int> integer; // the whole range of int
    std::optional<qint64> wholeNumber; // the whole range of qint64
};

void expectReads(const QSettings& settings, const Expected& expected)
{
    const SettingsReader reader(settings);
    const QString fallback = QStringLiteral("fallback");
    EXPECT_EQ(reader.text(kKey, fallback), expected.text.value_or(fallback));
    EXPECT_EQ(reader.anyText(kKey, fallback), expected.anyText.value_or(fallback));
    EXPECT_EQ(reader.boolean(kKey, false), expected.boolean.value_or(false));
    EXPECT_EQ(reader.boolean(kKey, true), expected.boolean.value_or(true));
    EXPECT_EQ(reader.integer(kKey, kIntFallback), expected.integer.value_or(kIntFallback));
    EXPECT_EQ(reader.wholeNumber(kKey, kNumberFallback), expected.wholeNumber.value_or(kNumberFallback));
}

} // namespace

TEST(SettingsReader, ValuesAsAnIniFileHoldsThem)
{
    struct Case {
        const char* line; // the line of the file; null: the key is not set
        Expected expected;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"key=hello", {QStringLiteral("hello"), QStringLiteral("hello"), {}, {}, {}}},
        {"key=", {QString(), QString(), {}, {}, {}}},
        {"key=true", {QStringLiteral("true"), QStringLiteral("true"), true, {}, {}}},
        {"key=false", {QStringLiteral("false"), QStringLiteral("false"), false, {}, {}}},
        {"key=True", {QStringLiteral("True"), QStringLiteral("True"), {}, {}, {}}},
        {"key=1", {QStringLiteral("1"), QStringLiteral("1"), {}, 1, 1}},
        {"key=-3", {QStringLiteral("-3"), QStringLiteral("-3"), {}, -3, -3}},
        {"key=\" 12 \"", {QStringLiteral(" 12 "), QStringLiteral(" 12 "), {}, 12, 12}},
        {"key=12abc", {QStringLiteral("12abc"), QStringLiteral("12abc"), {}, {}, {}}},
        {"key=2.5", {QStringLiteral("2.5"), QStringLiteral("2.5"), {}, {}, {}}},
        {"key=0x10", {QStringLiteral("0x10"), QStringLiteral("0x10"), {}, {}, {}}},
        {"key=99999999999", {QStringLiteral("99999999999"), QStringLiteral("99999999999"), {}, {}, 99999999999LL}},
        {"key=99999999999999999999",
         {QStringLiteral("99999999999999999999"), QStringLiteral("99999999999999999999"), {}, {}, {}}},
        // An unquoted comma makes a list: no text, and its text form is empty.
        {"key=a, b", {{}, QString(), {}, {}, {}}},
        {"key=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)", {{}, QStringLiteral("7"), {}, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "not set");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nother=1\n");
        if (c.line)
            file.write(QByteArray(c.line) + '\n');
        file.close();
        const QSettings settings(path, QSettings::IniFormat);
        ASSERT_EQ(settings.status(), QSettings::NoError);
        EXPECT_EQ(SettingsReader(settings).contains(kKey), c.line != nullptr);
        expectReads(settings, c.expected);
    }
}

TEST(SettingsReader, ValuesOfTheirOwnType)
{
    struct Case {
        const char* name;
        QVariant value;
        Expected expected;
    };
    const Case cases[] = {
        {"int", 7, {{}, QStringLiteral("7"), {}, 7, 7}},
        {"unsigned int", 7U, {{}, QStringLiteral("7"), {}, 7, 7}},
        {"long long within int", qlonglong(-7), {{}, QStringLiteral("-7"), {}, -7, -7}},
        // Never cut down to int: 2^40 would read as 0.
        {"long long beyond int", qlonglong(1) << 40, {{}, QStringLiteral("1099511627776"), {}, {}, qlonglong(1) << 40}},
        {"bool", true, {{}, QStringLiteral("true"), true, {}, {}}},
        {"fraction", 2.5, {{}, QStringLiteral("2.5"), {}, {}, {}}},
        {"list of one", QStringList{QStringLiteral("x")}, {{}, QStringLiteral("x"), {}, {}, {}}},
        {"text", QStringLiteral("42"), {QStringLiteral("42"), QStringLiteral("42"), {}, 42, 42}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.setValue(kKey, c.value);
        expectReads(settings, c.expected);
    }
}

TEST(SettingsReader, WholeNumbersWithinTheirBounds)
{
    struct Case {
        const char* text;
        qint64 expected;
    };
    // From 1 to 100, else the fallback 50.
    const Case cases[] = {
        {"0", 50}, {"1", 1}, {"100", 100}, {"101", 50}, {"-1", 50},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QSettings settings(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const SettingsReader reader(settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        settings.setValue(kKey, QString::fromLatin1(c.text));
        EXPECT_EQ(reader.wholeNumber(kKey, 50, 1, 100), c.expected);
        EXPECT_EQ(reader.integer(kKey, 50, 1, 100), int(c.expected));
    }
}

// Typed JSON reading: values of the wrong type, numbers that are no whole
// integer, and the rule for missing, null and wrong members.
#include "jsonread.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The member "v" of a one-member document written as JSON text, so that the
// number forms are the parser's own (integers and doubles).
QJsonValue valueOf(const char* json)
{
    const std::optional<QJsonObject> object
        = JsonRead::parseObject(QByteArray(R"({ "v" : )") + json + QByteArray(" }"));
    EXPECT_TRUE(object) << json;
    return object ? object->value(u"v") : QJsonValue();
}

} // namespace

TEST(JsonRead, ParsesOnlyAnObject)
{
    EXPECT_TRUE(JsonRead::parseObject(R"({ "a" : 1 })"));
    for (const char* bytes : {"", "[]", "1", "\"a\"", "{ \"a\" : ", "{} x", "null"})
        EXPECT_FALSE(JsonRead::parseObject(bytes)) << bytes;
}

// Integers are read exactly, never through a double: beyond 2^53 a double
// would round the last digits, and a fraction or a number out of range would
// be cut to some other integer.
TEST(JsonRead, NumbersBecomeIntegersOnlyWhenWholeAndInRange)
{
    constexpr qint64 kNone = -424242; // stands for "none" in the table
    const struct {
        const char* json;
        qint64 int64;
        qint64 integer; // as an int
    } cases[] = {
        {"0", 0, 0},
        {"-0", 0, 0},
        {"1000.0", 1000, 1000},
        {"1e3", 1000, 1000},
        {"2147483647", 2147483647, 2147483647},
        {"-2147483648", -2147483648LL, std::numeric_limits<int>::min()},
        {"2147483648", 2147483648LL, kNone},
        {"9007199254740993", 9007199254740993LL, kNone}, // 2^53 + 1: no double holds it
        {"9223372036854775807", std::numeric_limits<qint64>::max(), kNone},
        {"-9223372036854775808", std::numeric_limits<qint64>::min(), kNone},
        {"9223372036854775808", kNone, kNone},
        {"1.5", kNone, kNone},
        {"1e300", kNone, kNone},
        {"\"5\"", kNone, kNone},
        {"true", kNone, kNone},
        {"null", kNone, kNone},
        {"[1]", kNone, kNone},
    };
    for (const auto& c : cases) {
        const QJsonValue value = valueOf(c.json);
        EXPECT_EQ(JsonRead::int64(value).value_or(kNone), c.int64) << c.json;
        EXPECT_EQ(JsonRead::integer(value).value_or(int(kNone)), c.integer) << c.json;
    }
}

TEST(JsonRead, ValuesOfAnotherTypeAreNone)
{
    EXPECT_EQ(JsonRead::string(valueOf("\"a\"")), QStringLiteral("a"));
    EXPECT_EQ(JsonRead::boolean(valueOf("false")), false);
    EXPECT_EQ(JsonRead::number(valueOf("2.5")), 2.5);
    EXPECT_EQ(JsonRead::number(valueOf("3")), 3.0);
    EXPECT_EQ(JsonRead::strings(valueOf(R"(["a", "b"])")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(JsonRead::strings(valueOf("[]")), QStringList());
    EXPECT_TRUE(JsonRead::array(valueOf("[1]")));
    EXPECT_TRUE(JsonRead::object(valueOf("{}")));

    for (const char* json : {"1", "null", "true", "[\"a\"]", "{}"})
        EXPECT_FALSE(JsonRead::string(valueOf(json))) << json;
    for (const char* json : {"0", "1", "\"true\"", "null"})
        EXPECT_FALSE(JsonRead::boolean(valueOf(json))) << json;
    for (const char* json : {"\"2.5\"", "null", "false"})
        EXPECT_FALSE(JsonRead::number(valueOf(json))) << json;
    EXPECT_FALSE(JsonRead::number(QJsonValue(std::numeric_limits<double>::infinity())));
    for (const char* json : {R"(["a", 1])", R"(["a", null])", "\"a\"", "{}"})
        EXPECT_FALSE(JsonRead::strings(valueOf(json))) << json;
    EXPECT_FALSE(JsonRead::array(valueOf("{}")));
    EXPECT_FALSE(JsonRead::object(valueOf("[]")));
}

// A required member must be there with its type; an optional one may be
// missing or null, and is wrong of any other type. The first wrong member
// fails the reader, and every read after it gives the empty value.
TEST(JsonReadMembers, RequiredAndOptionalMembers)
{
    const QJsonObject object = *JsonRead::parseObject(
        R"({ "text" : "a", "number" : 7, "none" : null, "flag" : true, "list" : [], "words" : ["x"] })");
    {
        JsonRead::Members read(object);
        EXPECT_EQ(read.string(u"text"), QStringLiteral("a"));
        EXPECT_EQ(read.integer(u"number"), 7);
        EXPECT_EQ(read.int64(u"number"), 7);
        EXPECT_EQ(read.number(u"number"), 7.0);
        EXPECT_TRUE(read.boolean(u"flag"));
        EXPECT_EQ(read.array(u"list"), QJsonArray());
        EXPECT_EQ(read.strings(u"words"), QStringList({QStringLiteral("x")}));
        EXPECT_EQ(read.optionalString(u"text"), QStringLiteral("a"));
        EXPECT_EQ(read.optionalString(u"missing"), std::nullopt);
        EXPECT_EQ(read.optionalString(u"none"), std::nullopt);
        EXPECT_EQ(read.optionalInt64(u"number"), 7);
        EXPECT_EQ(read.optionalArray(u"none"), std::nullopt);
        EXPECT_TRUE(read.ok());
    }
    const struct {
        const char* name;
        bool (*read)(JsonRead::Members&);
    } wrong[] = {
        {"a required member missing", [](JsonRead::Members& r) { return !r.string(u"missing").isNull(); }},
        {"a required member null", [](JsonRead::Members& r) { return !r.string(u"none").isNull(); }},
        {"a number as a string", [](JsonRead::Members& r) { return !r.string(u"number").isNull(); }},
        {"a string as a number", [](JsonRead::Members& r) { return r.int64(u"text") != 0; }},
        {"an optional member of another type",
         [](JsonRead::Members& r) { return r.optionalString(u"number").has_value(); }},
        {"an optional integer of another type",
         [](JsonRead::Members& r) { return r.optionalInt64(u"flag").has_value(); }},
        {"an array for an object", [](JsonRead::Members& r) { return !r.object(u"list").isEmpty(); }},
    };
    for (const auto& w : wrong) {
        JsonRead::Members read(object);
        EXPECT_FALSE(w.read(read)) << w.name;
        EXPECT_FALSE(read.ok()) << w.name;
        // Later reads of good members give nothing once the reader failed.
        EXPECT_EQ(read.string(u"text"), QString()) << w.name;
        EXPECT_EQ(read.optionalString(u"text"), std::nullopt) << w.name;
        EXPECT_FALSE(read.ok()) << w.name;
    }

    // A value that is no object fails the reader at once.
    for (const char* json : {"[]", "\"a\"", "null", "1"}) {
        JsonRead::Members read(valueOf(json));
        EXPECT_FALSE(read.ok()) << json;
        EXPECT_EQ(read.optionalString(u"text"), std::nullopt);
    }
    EXPECT_TRUE(JsonRead::Members(valueOf("{}")).ok());
}

#include "aimodels.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(AIModel, CatalogRowsInPickerOrder)
{
    const QList<AIModel> expected = {
        {QStringLiteral("claude-opus-5"), QStringLiteral("Claude Opus 5 (genau)"), AIProvider::anthropic},
        {QStringLiteral("claude-sonnet-5"), QStringLiteral("Claude Sonnet 5 (schneller)"), AIProvider::anthropic},
        {QStringLiteral("claude-haiku-4-5"), QStringLiteral("Claude Haiku 4.5 (am schnellsten)"),
         AIProvider::anthropic},
        {QStringLiteral("gpt-4o"), QStringLiteral("OpenAI GPT-4o (genau)"), AIProvider::openai},
        {QStringLiteral("gpt-4o-mini"), QStringLiteral("OpenAI GPT-4o mini (schneller)"), AIProvider::openai},
    };
    EXPECT_EQ(AIModel::all(), expected);
    EXPECT_EQ(QSet<AIModel>(expected.begin(), expected.end()).size(), expected.size());
}

TEST(AIModel, ByIdMatchesWholeTextExactlyElseFirstRow)
{
    struct Case {
        const char* id;
        int row;
    };
    const Case cases[] = {
        {"gpt-4o", 3}, // not the longer "gpt-4o-mini"
        {"gpt-4o-mini", 4}, // not the prefix "gpt-4o"
        {"claude-haiku-4-5", 2}, {"", 0},
        {"GPT-4o", 0}, // case-sensitive
        {"gpt-4o ", 0},          {"claude-opus-4", 0}, // an id from another catalog
    };
    for (const Case& c : cases) {
        const AIModel model = AIModel::by(QString::fromUtf8(c.id));
        EXPECT_EQ(model, AIModel::all().at(c.row)) << c.id;
    }
    EXPECT_EQ(AIModel::by(QStringLiteral("gpt-4o")).provider, AIProvider::openai);
}

TEST(AIProvider, TextFormRoundTripsAndIsCaseSensitive)
{
    for (const AIProvider provider : {AIProvider::anthropic, AIProvider::openai})
        EXPECT_EQ(aiProviderFrom(toString(provider)), provider);
    EXPECT_EQ(toString(AIProvider::anthropic), QStringLiteral("anthropic"));
    EXPECT_EQ(toString(AIProvider::openai), QStringLiteral("openai"));
    EXPECT_EQ(aiProviderFrom(QStringLiteral("OpenAI")), std::nullopt);
    EXPECT_EQ(aiProviderFrom(QStringLiteral("Anthropic")), std::nullopt);
    EXPECT_EQ(aiProviderFrom(QString()), std::nullopt);
}

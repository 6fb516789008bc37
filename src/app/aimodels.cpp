#include "aimodels.h"

QString toString(AIProvider provider)
{
    switch (provider) {
    case AIProvider::anthropic:
        return QStringLiteral("anthropic");
    case AIProvider::openai:
        return QStringLiteral("openai");
    }
    return {};
}

std::optional<AIProvider> aiProviderFrom(const QString& text)
{
    for (const AIProvider provider : {AIProvider::anthropic, AIProvider::openai}) {
        if (text == toString(provider))
            return provider;
    }
    return std::nullopt;
}

const QList<AIModel>& AIModel::all()
{
    static const QList<AIModel> catalog = {
        {QStringLiteral("claude-opus-5"), QStringLiteral("Claude Opus 5 (genau)"), AIProvider::anthropic},
        {QStringLiteral("claude-sonnet-5"), QStringLiteral("Claude Sonnet 5 (schneller)"), AIProvider::anthropic},
        {QStringLiteral("claude-haiku-4-5"), QStringLiteral("Claude Haiku 4.5 (am schnellsten)"),
         AIProvider::anthropic},
        {QStringLiteral("gpt-4o"), QStringLiteral("OpenAI GPT-4o (genau)"), AIProvider::openai},
        {QStringLiteral("gpt-4o-mini"), QStringLiteral("OpenAI GPT-4o mini (schneller)"), AIProvider::openai},
    };
    return catalog;
}

AIModel AIModel::by(const QString& id)
{
    const QList<AIModel>& catalog = all();
    for (const AIModel& model : catalog) {
        if (model.id == id)
            return model;
    }
    return catalog.first();
}

size_t qHash(const AIModel& model, size_t seed) noexcept
{
    return qHashMulti(seed, model.id, model.name, toString(model.provider));
}

#pragma once
// The fixed catalog of AI models the user can pick for refinement and speaker
// naming. A model's provider decides which service is called and which of the
// two stored API keys is used. Plain constant data; usable from any thread.

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

enum class AIProvider {
    anthropic,
    openai,
};

// The provider's text form ("anthropic", "openai"), also its stored form.
QString toString(AIProvider provider);
// The provider with exactly this text form (case-sensitive), or none.
std::optional<AIProvider> aiProviderFrom(const QString& text);

struct AIModel {
    QString id; // sent to the service as the model and stored in "activeModelId"
    QString name; // shown in the pickers as written (not looked up)
    AIProvider provider = AIProvider::anthropic;

    // The catalog, in the order the pickers list it. The first row is the default.
    static const QList<AIModel>& all();
    // The row whose id equals `id` exactly; the first row when none does.
    static AIModel by(const QString& id);

    friend bool operator==(const AIModel&, const AIModel&) = default;
};

size_t qHash(const AIModel& model, size_t seed = 0) noexcept;

#pragma once
// The request clients' reference to a model of the AI catalog: its id and the
// API its provider speaks. For the app's own workflows (refinement, speaker
// names); the views never see it.

#include "aimodels.h"
#include "airequest.h"

inline AIModelRef aiModelRef(const AIModel& model)
{
    return {model.id, model.provider == AIProvider::openai ? AIApi::openaiChatCompletions : AIApi::anthropicMessages};
}

#pragma once
// One speech recognition with whisper.cpp over 16 kHz mono Float samples, with
// fixed settings and token timing. transcribe() loads the model into a
// fresh context and frees it before it returns. The only place that includes
// whisper.h (in the .cpp). Runs on the calling worker thread; the progress and
// abort callbacks run on the recognizer's threads.

#include "engine.h"

#include <memory>
#include <optional>
#include <vector>

namespace WhisperEngine {

// One kept token: its text exactly as the recognizer gives it (leading blank
// included) and its times in milliseconds.
struct TokenTriple {
    QString text;
    int fromMs = 0;
    int toMs = 0;
};

// One loaded model for many recognitions (the live interview's chunks): the
// file is checked and loaded once, each transcribe() runs on that context.
// One call at a time; any worker thread.
class Recognizer {
public:
    // Throws EngineError (noModel, transcribeFailed).
    explicit Recognizer(const QString& model);
    ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    // Throws EngineError (transcribeFailed, cancelled).
    TranscriptionResult transcribe(const std::vector<float>& samples, const QString& language,
                                   const TaskControlPtr& control, const Engine::Progress& progress = {});

private:
    struct Loaded;
    std::unique_ptr<Loaded> loaded_;
};

// A Recognizer of model for this one call. Throws EngineError (noModel,
// transcribeFailed, cancelled). No samples give an empty result in the given
// language ("auto" when it is empty) without loading the model or running
// the recognizer.
TranscriptionResult transcribe(const std::vector<float>& samples, const QString& model, const QString& language,
                               const TaskControlPtr& control, const Engine::Progress& progress = {});

// Physical performance cores from the kernel's cpu topology (on a hybrid
// processor only the big ones); none when the topology is unreadable.
std::optional<int> performanceCores();

// Performance cores clamped to 2..8; without them the active processors minus 2, clamped.
int threadCount();
int threadCountFor(std::optional<int> performanceCores, int activeProcessors);

QList<TranscriptWord> groupWords(const QList<TokenTriple>& triples);

} // namespace WhisperEngine

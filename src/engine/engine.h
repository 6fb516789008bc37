#pragma once
// The composed transcription: the model check, decoding to 16 kHz mono
// (decoder.h) and one recognition run (whisperengine.h). Synchronous and meant
// for a worker thread, never the GUI thread.

#include "backgroundtask.h"
#include "engineerror.h"
#include "transcript.h"

#include <QString>

#include <functional>

namespace Engine {

using Progress = std::function<void(double)>;

// The model check, decoding and recognition in one call, on the calling thread.
// language "" or "auto" lets the recognizer detect it. Throws EngineError.
TranscriptionResult transcribe(const QString& input, const QString& model, const QString& language,
                               const TaskControlPtr& control, const Progress& progress = {});

} // namespace Engine

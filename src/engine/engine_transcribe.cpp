// The composed transcription: model check, decoding, recognition.

#include "decoder.h"
#include "engine.h"

#include "whisperengine.h"

#include <QFileInfo>

namespace Engine {

TranscriptionResult transcribe(const QString& input, const QString& model, const QString& language,
                               const TaskControlPtr& control, const Progress& progress)
{
    if (!QFileInfo::exists(model))
        throw EngineError::noModel();
    if (control && control->isCancelled())
        throw EngineError::cancelled();
    const std::vector<float> samples = decodeTo16kMonoFloats(input, control);
    if (control && control->isCancelled())
        throw EngineError::cancelled();
    return WhisperEngine::transcribe(samples, model, language, control, progress);
}

} // namespace Engine

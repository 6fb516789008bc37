#include "scriptedrecognizer.h"

#include <QFile>

ScriptedRecognizer::~ScriptedRecognizer()
{
    release();
}

InterviewSession::Recognize ScriptedRecognizer::function()
{
    return [this](const QString& chunk, const QString& model, const QString& language, const TaskControlPtr&) {
        return recognize(chunk, model, language);
    };
}

void ScriptedRecognizer::setAnswer(Answer answer)
{
    std::lock_guard guard(lock_);
    answer_ = std::move(answer);
}

void ScriptedRecognizer::setFailure(std::optional<EngineError> error)
{
    std::lock_guard guard(lock_);
    failure_ = std::move(error);
}

void ScriptedRecognizer::hold()
{
    std::lock_guard guard(lock_);
    held_ = true;
}

void ScriptedRecognizer::release()
{
    {
        std::lock_guard guard(lock_);
        held_ = false;
    }
    released_.notify_all();
}

int ScriptedRecognizer::callCount() const
{
    std::lock_guard guard(lock_);
    return int(calls_.size());
}

int ScriptedRecognizer::finishedCount() const
{
    std::lock_guard guard(lock_);
    return finished_;
}

QList<ScriptedRecognizer::Call> ScriptedRecognizer::calls() const
{
    std::lock_guard guard(lock_);
    return calls_;
}

TranscriptionResult ScriptedRecognizer::defaultAnswer(const Call& call, int index)
{
    const int endMs = int(call.durationMs());
    TranscriptSegment segment;
    segment.startMs = 0;
    segment.endMs = endMs;
    segment.text = QStringLiteral("chunk %1").arg(index);
    segment.words = {{segment.text, 0, endMs}};
    TranscriptionResult result;
    result.segments = {segment};
    result.fullText = segment.text;
    result.language = call.language;
    return result;
}

TranscriptionResult ScriptedRecognizer::recognize(const QString& chunk, const QString& model, const QString& language)
{
    Call call{chunk, model, language, {}};
    QFile file(chunk);
    if (file.open(QIODevice::ReadOnly))
        call.chunk = file.readAll();

    std::unique_lock guard(lock_);
    const int index = int(calls_.size());
    calls_.push_back(call);
    released_.wait(guard, [this] { return !held_; });
    ++finished_;
    if (failure_)
        throw *failure_;
    return answer_ ? answer_(call, index) : defaultAnswer(call, index);
}

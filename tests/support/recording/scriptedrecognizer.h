#pragma once
// A recognizer for the interview whose answers a test decides. Each call
// records what it was given (the chunk's bytes are read at once, since the
// session deletes the chunk afterwards) and, unless the test holds the calls,
// answers at once: by default one segment "chunk <n>" over the chunk's whole
// length with one word, or the scripted error. Called on worker threads;
// every member is safe from any thread.

#include "engineerror.h"
#include "interviewsession.h"
#include "transcript.h"
#include "wavfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

class ScriptedRecognizer {
public:
    struct Call {
        QString chunkPath;
        QString model;
        QString language;
        QByteArray chunk; // the whole chunk file, header included
        qint64 dataBytes() const { return chunk.size() - WavFile::kHeaderBytes; }
        qint64 durationMs() const { return WavFile::durationMsOfBytes(chunk.size(), InterviewSession::kSampleRate); }
    };
    using Answer = std::function<TranscriptionResult(const Call& call, int index)>;

    ScriptedRecognizer() = default;
    ~ScriptedRecognizer(); // releases held calls

    // For InterviewSession::Dependencies::recognize. The recognizer must
    // outlive every call.
    InterviewSession::Recognize function();

    void setAnswer(Answer answer);
    // Later calls throw error (none: they answer again).
    void setFailure(std::optional<EngineError> error);
    // Later calls wait after recording their input until release().
    void hold();
    void release();

    int callCount() const;
    int finishedCount() const;
    QList<Call> calls() const;

    // The default answer's segment for a call.
    static TranscriptionResult defaultAnswer(const Call& call, int index);

private:
    TranscriptionResult recognize(const QString& chunk, const QString& model, const QString& language);

    mutable std::mutex lock_;
    std::condition_variable released_;
    bool held_ = false;
    Answer answer_;
    std::optional<EngineError> failure_;
    QList<Call> calls_;
    int finished_ = 0;
};

#pragma once
// The AI passes over a transcript text: the refinement at three levels and the
// two speaker passes (renaming the numbered speakers of an acoustic speaker
// text, and splitting a plain text into speakers). Each pass sends one request
// or, for a long text, one request per chunk, strictly one after another, and
// hands back one result.
//
// - smooth: levels 1 and 2 send a text of at most 9000 characters (trimmed)
//   as it is, a longer one in chunks (AIText::chunk) whose answers are joined
//   by a blank line; level 3 (and any higher level) sends the whole text in
//   one request with the larger answer budget. Every request carries the
//   level's system prompt. A cut-off answer fails the pass (Truncated).
// - refineSpeakers: the renaming prompt; from the second chunk on, the labels
//   of the earlier answers go in front (AIText::renamingPrefix); answers are
//   joined by one line feed. The result is the input unchanged when an answer
//   was cut off, when a chunk's answer fails the word-count test against its
//   chunk (the rest is then not sent), or when the joined answer fails it
//   against the whole input.
// - detectSpeakers: the same with the detection prompt and prefix, taken
//   without any word-count test; a cut-off answer fails the pass.
// An empty key, or one holding a control or format character, fails a pass
// with NoKey before anything is sent. The first failing request ends the pass
// with its error; earlier answers are dropped.
//
// Lives on one thread (the GUI thread in the program) and runs its requests
// through its own network manager there, so nothing blocks that thread. Every
// callback runs on that thread, exactly once per pass, on a turn of the event
// loop of its own (never from inside the starting call or a network signal, so
// it may start another pass or destroy the Smoother). A pass still running, or
// a callback not yet delivered, when the Smoother is destroyed or dropAll() is
// called is dropped: its request is aborted and it never calls back.

#include "airequest.h"
#include "httpclient.h"
#include "smoothingerror.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>

class Smoother;

// The caller's handle on one started pass; empty when default-made.
class SmoothingHandle {
public:
    SmoothingHandle() = default;
    // Ends the running pass with Network ("Operation canceled"), reported
    // later like any other end; nothing once the pass has ended.
    void abort() const;
    bool isActive() const;

private:
    friend class Smoother;
    enum class PassKind { Smooth, Rename, Detect };
    struct Pass;
    explicit SmoothingHandle(std::weak_ptr<Pass> pass)
        : pass_(std::move(pass))
    {
    }
    std::weak_ptr<Pass> pass_;
};

class Smoother : public QObject {
    Q_OBJECT

public:
    using Done = std::function<void(const SmoothingResult& result)>;

    explicit Smoother(const AIEndpoints& endpoints = {}, QObject* parent = nullptr);
    ~Smoother() override;

    AIEndpoints endpoints() const { return endpoints_; }
    // For passes started afterwards.
    void setEndpoints(const AIEndpoints& endpoints) { endpoints_ = endpoints; }

    SmoothingHandle smooth(const QString& text, const QString& apiKey, const AIModelRef& model, int level,
                           bool speakerAware, Done done);
    SmoothingHandle refineSpeakers(const QString& text, const QString& apiKey, const AIModelRef& model, Done done);
    SmoothingHandle detectSpeakers(const QString& text, const QString& apiKey, const AIModelRef& model, Done done);

    // Passes started and not yet ended.
    int activeCount() const { return int(passes_.size()); }

    // Drops every pass started so far, as the destructor does: running
    // requests are aborted, and no such pass calls back any more, also one
    // whose result is already on its way. For a user that goes before the
    // Smoother.
    void dropAll();

private:
    using Pass = SmoothingHandle::Pass;
    using PassKind = SmoothingHandle::PassKind;
    friend class SmoothingHandle;

    // A text of more than one chunk goes out chunk by chunk when `chunked`;
    // otherwise, and for a text of one chunk, as it was given.
    SmoothingHandle start(PassKind kind, const QString& text, const QString& apiKey, const AIModelRef& model,
                          const QString& system, int maxTokens, bool chunked, Done done);
    void sendNext(const std::shared_ptr<Pass>& pass);
    void answered(const std::shared_ptr<Pass>& pass, const SmoothingResult& result);
    void finish(const std::shared_ptr<Pass>& pass, const SmoothingResult& result);

    AIEndpoints endpoints_;
    quint64 generation_ = 0; // counts dropAll(); a result of an earlier generation is not delivered
    HttpClient http_;
    std::list<std::shared_ptr<Pass>> passes_; // after http_: they go first, with their requests
};

#include "smoother.h"

#include "aitext.h"
#include "apikey.h"

#include <QPointer>
#include <QTimer>

struct SmoothingHandle::Pass {
    PassKind kind = PassKind::Smooth;
    QString apiKey;
    AIModelRef model;
    QString system;
    int maxTokens = AIText::kRefineTokens;
    QString input; // the text as passed in
    QStringList chunks; // empty: one request with the input as it is
    qsizetype next = 0; // the chunk the next request sends
    QStringList knownLabels; // speaker passes: labels of the answers so far
    QStringList answers;
    Smoother::Done done;
    QPointer<AIRequest> request; // the request in flight
    bool ended = false;
};

void SmoothingHandle::abort() const
{
    if (const std::shared_ptr<Pass> pass = pass_.lock(); pass && !pass->ended && pass->request)
        pass->request->abort();
}

bool SmoothingHandle::isActive() const
{
    const std::shared_ptr<Pass> pass = pass_.lock();
    return pass && !pass->ended;
}

Smoother::Smoother(const AIEndpoints& endpoints, QObject* parent)
    : QObject(parent)
    , endpoints_(endpoints)
{
}

Smoother::~Smoother()
{
    dropAll();
}

void Smoother::dropAll()
{
    // Running requests end here without calling back; results on their way
    // belong to the generation that ends.
    ++generation_;
    for (const std::shared_ptr<Pass>& pass : passes_) {
        pass->ended = true;
        delete pass->request;
    }
    passes_.clear();
}

SmoothingHandle Smoother::smooth(const QString& text, const QString& apiKey, const AIModelRef& model, int level,
                                 bool speakerAware, Done done)
{
    // Level 3 and above rewrite the whole text at once.
    const bool rewrite = level >= 3;
    return start(PassKind::Smooth, text, apiKey, model, AIText::systemPrompt(level, speakerAware),
                 rewrite ? AIText::kRewriteTokens : AIText::kRefineTokens, !rewrite, std::move(done));
}

SmoothingHandle Smoother::refineSpeakers(const QString& text, const QString& apiKey, const AIModelRef& model, Done done)
{
    return start(PassKind::Rename, text, apiKey, model, AIText::renamingPrompt(), AIText::kRefineTokens, true,
                 std::move(done));
}

SmoothingHandle Smoother::detectSpeakers(const QString& text, const QString& apiKey, const AIModelRef& model, Done done)
{
    return start(PassKind::Detect, text, apiKey, model, AIText::detectionPrompt(), AIText::kRefineTokens, true,
                 std::move(done));
}

SmoothingHandle Smoother::start(PassKind kind, const QString& text, const QString& apiKey, const AIModelRef& model,
                                const QString& system, int maxTokens, bool chunked, Done done)
{
    auto pass = std::make_shared<Pass>();
    pass->kind = kind;
    pass->apiKey = apiKey;
    pass->model = model;
    pass->system = system;
    pass->maxTokens = maxTokens;
    pass->input = text;
    pass->done = std::move(done);
    if (chunked) {
        if (QStringList chunks = AIText::chunk(text, AIText::kChunkChars); chunks.size() > 1)
            pass->chunks = std::move(chunks);
    }
    passes_.push_back(pass);
    if (pass->apiKey.isEmpty() || !ApiKey::isSendable(pass->apiKey)) {
        // Reported on the next turn of the event loop, like every other end.
        QTimer::singleShot(0, this, [this, pass] { finish(pass, SmoothingResult::failure(SmoothingError::noKey())); });
    } else {
        sendNext(pass);
    }
    return SmoothingHandle(pass);
}

void Smoother::sendNext(const std::shared_ptr<Pass>& pass)
{
    AIRequest::Call call;
    call.api = pass->model.api;
    call.system = pass->system;
    call.apiKey = pass->apiKey;
    call.modelId = pass->model.id;
    call.maxTokens = pass->maxTokens;
    if (pass->chunks.isEmpty()) {
        call.user = pass->input;
    } else {
        const QString& chunk = pass->chunks.at(pass->next);
        switch (pass->kind) {
        case PassKind::Smooth:
            call.user = chunk;
            break;
        case PassKind::Rename:
            call.user = AIText::renamingPrefix(pass->knownLabels) + chunk;
            break;
        case PassKind::Detect:
            call.user = AIText::detectionPrefix(pass->knownLabels) + chunk;
            break;
        }
    }
    std::weak_ptr<Pass> weak = pass;
    pass->request = new AIRequest(
        http_, endpoints_, call,
        [this, weak](const SmoothingResult& result) {
            if (const std::shared_ptr<Pass> alive = weak.lock())
                answered(alive, result);
        },
        this);
}

void Smoother::answered(const std::shared_ptr<Pass>& pass, const SmoothingResult& result)
{
    if (pass->ended)
        return;
    if (pass->request)
        pass->request->deleteLater(); // it is still reporting
    pass->request = nullptr;

    const bool renaming = pass->kind == PassKind::Rename;
    if (!result.ok()) {
        // A cut-off renaming answer is no failure: the acoustic labels stay.
        if (renaming && result.error->kind() == SmoothingError::Kind::Truncated)
            finish(pass, SmoothingResult::success(pass->input));
        else
            finish(pass, result);
        return;
    }
    if (pass->chunks.isEmpty()) {
        if (renaming && !AIText::plausibleRefinement(pass->input, result.text))
            finish(pass, SmoothingResult::success(pass->input));
        else
            finish(pass, result);
        return;
    }

    // One answer of several: each renaming answer must fit its own chunk, so
    // that one short answer cannot drop a part of the text.
    if (renaming && !AIText::plausibleRefinement(pass->chunks.at(pass->next), result.text)) {
        finish(pass, SmoothingResult::success(pass->input));
        return;
    }
    pass->answers.append(result.text);
    if (pass->kind != PassKind::Smooth) {
        for (const QString& label : AIText::speakerLabels(result.text)) {
            if (!pass->knownLabels.contains(label))
                pass->knownLabels.append(label);
        }
    }
    ++pass->next;
    if (pass->next < pass->chunks.size()) {
        sendNext(pass);
        return;
    }
    if (pass->kind == PassKind::Smooth) {
        finish(pass, SmoothingResult::success(pass->answers.join(QStringLiteral("\n\n"))));
        return;
    }
    const QString joined = pass->answers.join(u'\n');
    if (renaming && !AIText::plausibleRefinement(pass->input, joined))
        finish(pass, SmoothingResult::success(pass->input));
    else
        finish(pass, SmoothingResult::success(joined));
}

void Smoother::finish(const std::shared_ptr<Pass>& pass, const SmoothingResult& result)
{
    if (pass->ended)
        return;
    pass->ended = true;
    passes_.remove(pass);
    Done done = std::move(pass->done);
    pass->done = {};
    // Delivered on a turn of its own, outside the network layer's signals, so
    // the callback may start another pass or destroy this Smoother.
    if (done)
        QMetaObject::invokeMethod(
            this,
            [this, generation = generation_, done = std::move(done), result] {
                if (generation == generation_)
                    done(result);
            },
            Qt::QueuedConnection);
}

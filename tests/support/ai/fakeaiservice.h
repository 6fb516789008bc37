#pragma once
// A loopback stand-in for both AI services: one FakeHttpServer that serves
// "/v1/messages" (Anthropic) and "/v1/chat/completions" (OpenAI) from a
// handler, records every request, and builds the replies the services send.

#include "airequest.h"
#include "fakehttpserver.h"
#include "smoother.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QString>

#include <functional>
#include <optional>

// The request as the service saw it: its headers and its JSON body.
struct SeenRequest {
    FakeHttpRequest raw;
    QJsonObject body;

    QString system() const; // Anthropic "system", or the OpenAI system message's content
    QString user() const; // the user message's content
    int maxTokens() const;
};

class FakeAIService {
public:
    // Answers every request of both paths with handler(request, index), index
    // counting the requests from 0.
    using Handler = std::function<FakeHttpResponse(const SeenRequest& request, int index)>;

    FakeAIService();

    void answer(Handler handler);
    // Every request gets the reply of the API it was sent to, with this text.
    void answerText(const QString& text);

    QList<SeenRequest> requests() const;
    // Hosts that point both services here, with a short idle time-out.
    AIEndpoints endpoints(int idleTimeoutMs = 60000) const;
    // Points the two host settings ("anthropicHost", "openaiHost") here.
    void configure(QSettings& settings) const;
    FakeHttpServer& server() { return server_; }

    static QByteArray path(AIApi api);
    // {"content": [{"type": "text", "text": text}], "stop_reason": stopReason}
    static QByteArray anthropicReply(const QString& text, const QString& stopReason = QStringLiteral("end_turn"));
    // {"choices": [{"message": {"role": "assistant", "content": text}, "finish_reason": finishReason}]}
    static QByteArray openaiReply(const QString& text, const QString& finishReason = QStringLiteral("stop"));
    static QByteArray reply(AIApi api, const QString& text);
    static FakeHttpResponse json(const QByteArray& body, int status = 200);
    static FakeHttpResponse json(const QJsonObject& body, int status = 200);
    static AIApi apiOf(const FakeHttpRequest& request);

private:
    FakeHttpServer server_;
    Handler handler_;
};

// Waits for the pass or request to report and returns what it reported.
// Fails the test when nothing comes within the wait.
class ResultCatcher {
public:
    Smoother::Done callback();
    // Waits until the one result arrived; none after a failed wait.
    std::optional<SmoothingResult> wait(int timeoutMs = 60000);
    int calls() const { return *calls_; }

private:
    std::shared_ptr<std::optional<SmoothingResult>> result_ = std::make_shared<std::optional<SmoothingResult>>();
    std::shared_ptr<int> calls_ = std::make_shared<int>(0);
};

// One AIRequest of `call` against endpoints, waited for.
SmoothingResult runRequest(const AIEndpoints& endpoints, const AIRequest::Call& call);

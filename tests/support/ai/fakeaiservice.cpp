/*
 * Answers AI requests over loopback HTTP from a handler the test sets, and waits for what the
 * client makes of the answers. Both API paths share one handler and one request counter, and each
 * body is parsed to JSON before the handler sees it. Until a handler is set, requests get status
 * 500. Results come back through a callback that writes to shared state, which the waiting side
 * watches while the Qt event loop runs.
 */
#include "fakeaiservice.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include "httpclient.h"
#include <QTest>

#include <memory>

namespace {

// The first message of the role wins. With none the object is empty, so the callers read an empty
// string from it.
QJsonObject messageWithRole(const QJsonObject& body, const QString& role)
{
    for (const QJsonValue& message : body.value(QStringLiteral("messages")).toArray()) {
        if (message.toObject().value(QStringLiteral("role")).toString() == role)
            return message.toObject();
    }
    return {};
}

} // namespace

QString SeenRequest::system() const
{
    // A top-level "system" field decides the form; without it the text is looked up among the
    // messages.
    if (body.contains(QStringLiteral("system")))
        return body.value(QStringLiteral("system")).toString();
    return messageWithRole(body, QStringLiteral("system")).value(QStringLiteral("content")).toString();
}

QString SeenRequest::user() const
{
    return messageWithRole(body, QStringLiteral("user")).value(QStringLiteral("content")).toString();
}

int SeenRequest::maxTokens() const
{
    // -1 tells a missing or non-integer limit from a real 0.
    return body.value(QStringLiteral("max_tokens")).toInt(-1);
}

FakeAIService::FakeAIService()
{
    // Shared, because each route keeps its own copy of the handler. The index thus runs on across
    // both paths: a first request to one gets 0, the next to the other gets 1.
    auto count = std::make_shared<int>(0);
    const FakeHttpServer::Handler serve = [this, count](const FakeHttpRequest& request) {
        SeenRequest seen{request, QJsonDocument::fromJson(request.body).object()};
        const int index = (*count)++;
        return handler_ ? handler_(seen, index) : FakeHttpResponse::withStatus(500, "no handler");
    };
    server_.route(path(AIApi::anthropicMessages), serve);
    server_.route(path(AIApi::openaiChatCompletions), serve);
}

void FakeAIService::answer(Handler handler)
{
    // The request counter is not reset: a handler set after three requests sees index 3 first.
    handler_ = std::move(handler);
}

void FakeAIService::answerText(const QString& text)
{
    // The text is captured by value, since the handler outlives this call.
    answer([text](const SeenRequest& request, int) { return json(reply(apiOf(request.raw), text)); });
}

QList<SeenRequest> FakeAIService::requests() const
{
    QList<SeenRequest> seen;
    // Parsed again from the recorded bytes; a body that is no JSON object gives an empty one.
    for (const FakeHttpRequest& request : server_.requests())
        seen.append({request, QJsonDocument::fromJson(request.body).object()});
    return seen;
}

AIEndpoints FakeAIService::endpoints(int idleTimeoutMs) const
{
    AIEndpoints endpoints;
    endpoints.anthropicHost = server_.url(QString()).toString();
    endpoints.openaiHost = server_.url(QString()).toString();
    endpoints.idleTimeoutMs = idleTimeoutMs;
    return endpoints;
}

void FakeAIService::configure(QSettings& settings) const
{
    const QString host = server_.url(QString()).toString();
    settings.setValue(AIEndpoints::anthropicHostKey(), host);
    settings.setValue(AIEndpoints::openaiHostKey(), host);
    // Writes the values out now, so that another QSettings on the same file can read them.
    settings.sync();
}

QByteArray FakeAIService::path(AIApi api)
{
    return api == AIApi::openaiChatCompletions ? QByteArrayLiteral("/v1/chat/completions")
                                               : QByteArrayLiteral("/v1/messages");
}

QByteArray FakeAIService::anthropicReply(const QString& text, const QString& stopReason)
{
    const QJsonObject block{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    const QJsonObject body{{QStringLiteral("id"), QStringLiteral("msg_1")},
                           {QStringLiteral("type"), QStringLiteral("message")},
                           {QStringLiteral("role"), QStringLiteral("assistant")},
                           {QStringLiteral("content"), QJsonArray{block}},
                           {QStringLiteral("stop_reason"), stopReason}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray FakeAIService::openaiReply(const QString& text, const QString& finishReason)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), text}};
    const QJsonObject choice{{QStringLiteral("index"), 0},
                             {QStringLiteral("message"), message},
                             {QStringLiteral("finish_reason"), finishReason}};
    const QJsonObject body{{QStringLiteral("id"), QStringLiteral("chatcmpl-1")},
                           {QStringLiteral("choices"), QJsonArray{choice}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QByteArray FakeAIService::reply(AIApi api, const QString& text)
{
    return api == AIApi::openaiChatCompletions ? openaiReply(text) : anthropicReply(text);
}

FakeHttpResponse FakeAIService::json(const QByteArray& body, int status)
{
    // The status is replaced afterwards, so error replies carry a JSON body and content type too.
    FakeHttpResponse response = FakeHttpResponse::ok(body, "application/json");
    response.status = status;
    return response;
}

FakeHttpResponse FakeAIService::json(const QJsonObject& body, int status)
{
    return json(QJsonDocument(body).toJson(QJsonDocument::Compact), status);
}

AIApi FakeAIService::apiOf(const FakeHttpRequest& request)
{
    // Must match path(). Whatever is not the chat path counts as Anthropic.
    return request.path == "/v1/chat/completions" ? AIApi::openaiChatCompletions : AIApi::anthropicMessages;
}

Smoother::Done ResultCatcher::callback()
{
    // Captures the shared pointers and not the catcher, so a callback that comes after the catcher
    // is gone still writes to live memory.
    return [result = result_, calls = calls_](const SmoothingResult& value) {
        // A second report overwrites the first result, and only this count gives it away.
        ++*calls;
        *result = value;
    };
}

std::optional<SmoothingResult> ResultCatcher::wait(int timeoutMs)
{
    // Keeps the event loop running while it waits, so callbacks due on this thread can arrive.
    const bool arrived = QTest::qWaitFor([this] { return result_->has_value(); }, timeoutMs);
    EXPECT_TRUE(arrived) << "no result within " << timeoutMs << " ms";
    return *result_;
}

SmoothingResult runRequest(const AIEndpoints& endpoints, const AIRequest::Call& call)
{
    // Declared before the request and so destroyed after it: the request never outlives the client
    // it was given.
    HttpClient http;
    ResultCatcher catcher;
    AIRequest request(http, endpoints, call, catcher.callback());
    const std::optional<SmoothingResult> result = catcher.wait();
    EXPECT_EQ(catcher.calls(), 1);
    return result.value_or(SmoothingResult::failure(SmoothingError::network(QStringLiteral("no result"))));
}

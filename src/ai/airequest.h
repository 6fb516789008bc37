#pragma once
// One request to one of the two AI services and its one reply: a system
// prompt and a user text go out, the answer text (trimmed) or a SmoothingError
// comes back. No streaming, no retry.
//
// Anthropic Messages API: POST <anthropicHost>/v1/messages with the headers
// "x-api-key", "anthropic-version: 2023-06-01" and "content-type:
// application/json", body {"model", "max_tokens", "system", "messages":
// [{"role": "user", "content"}]}. OpenAI Chat Completions API: POST
// <openaiHost>/v1/chat/completions with "Authorization: Bearer <key>" and
// "content-type: application/json", body {"model", "max_tokens", "messages":
// [{"role": "system", ...}, {"role": "user", ...}]}. Beside Qt's own transport
// headers (Host, Content-Length, Connection, Accept-Encoding, Accept-Language,
// User-Agent) nothing else is sent: no cookies, no cache.
//
// The key goes only to its own service's host:
// - a host that is not https, or http to a loopback address, is refused
//   before anything is sent (BadResponse), and so is one with user info, a
//   query or a fragment;
// - no redirect is followed (Qt would send the key along): a 3xx reply is an
//   Http error like any status outside 200 to 299;
// - a key that ApiKey::isSendable refuses (a control or format character
//   could break the header apart) is refused before anything is sent (NoKey).
// A reply body is capped at kMaxReplyBytes decoded bytes: an announced or
// received body past it, a compressed one too, ends the request while it is
// read (BadResponse). The request fails (Network) when the service sends
// nothing for idleTimeoutMs. It goes through the one HTTP client (HttpClient). A service
// message shown in an Http error has the key removed, is folded to one line
// and is at most kMaxMessageChars characters long.
//
// Lives on the thread of the HTTP client it is given and reports there;
// the callback runs exactly once, always later than the constructor returns,
// unless the request is destroyed first (then it never runs).

#include "httpclient.h"
#include "smoothingerror.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QSettings;

// Which web API serves a model.
enum class AIApi {
    anthropicMessages,
    openaiChatCompletions,
};

// The model a pass asks for: the id the service expects and the API that serves it.
struct AIModelRef {
    QString id;
    AIApi api = AIApi::anthropicMessages;
};

// Where the two services are reached and how long a silent service is waited for.
struct AIEndpoints {
    static constexpr int kIdleTimeoutMs = 180000;

    QString anthropicHost = defaultAnthropicHost();
    QString openaiHost = defaultOpenaiHost();
    int idleTimeoutMs = kIdleTimeoutMs; // tests shorten it

    static QString defaultAnthropicHost(); // "https://api.anthropic.com"
    static QString defaultOpenaiHost(); // "https://api.openai.com"
    // The settings keys of the two hosts: "anthropicHost", "openaiHost".
    static QString anthropicHostKey();
    static QString openaiHostKey();
    // The two hosts from the settings, the defaults where a key is not set.
    static AIEndpoints fromSettings(const QSettings& settings);

    // <host>/v1/messages or <host>/v1/chat/completions (any path of the host
    // kept in front), or none when the host is refused (see above).
    std::optional<QUrl> endpoint(AIApi api) const;
};

class AIRequest : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaxReplyBytes = 32 * 1024 * 1024;
    static constexpr int kMaxMessageChars = 500;

    struct Call {
        AIApi api = AIApi::anthropicMessages;
        QString system;
        QString user;
        QString apiKey; // sent as given; refused when it holds a control or format character
        QString modelId;
        int maxTokens = 0;
    };
    using Done = std::function<void(const SmoothingResult& result)>;

    // Sends the call at once (or, when refused, reports that on the next turn
    // of the event loop).
    AIRequest(HttpClient& http, const AIEndpoints& endpoints, const Call& call, Done done,
              QObject* parent = nullptr);
    // A request still running is aborted without a report.
    ~AIRequest() override;

    // Ends a running request with Network ("Operation canceled"); nothing once it ended.
    void abort();

    // The string "message" of the object "error" of the body's top-level
    // object, or none for any other shape and for a body that is not JSON.
    static std::optional<QString> extractErrorMessage(const QByteArray& body);

private:
    SmoothingResult evaluate(const HttpOutcome& outcome) const;
    SmoothingResult answerOf(const QByteArray& body) const;
    void end(const SmoothingResult& result);

    Call call_;
    Done done_;
    HttpClient::Handle running_;
    bool ended_ = false;
};

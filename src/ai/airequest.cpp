#include "airequest.h"

#include "apikey.h"
#include "graphemes.h"
#include "jsonread.h"
#include "localized.h"
#include "settingsreader.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

namespace {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// The service's message as one line of plain text without the key, cut to a
// length an alert can show.
QString shownMessage(QString message, const QString& apiKey)
{
    if (!apiKey.isEmpty())
        message.replace(apiKey, QStringLiteral("…"));
    for (QChar& c : message) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            c = u' ';
    }
    message = message.simplified();
    const QString shortened = Graphemes::left(message, AIRequest::kMaxMessageChars);
    return shortened.size() < message.size() ? shortened + QStringLiteral("…") : message;
}

QByteArray requestBody(const AIRequest::Call& call)
{
    QJsonObject body;
    body.insert(QStringLiteral("model"), call.modelId);
    body.insert(QStringLiteral("max_tokens"), call.maxTokens);
    QJsonArray messages;
    if (call.api == AIApi::openaiChatCompletions) {
        messages.append(
            QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), call.system}});
    } else {
        body.insert(QStringLiteral("system"), call.system);
    }
    messages.append(
        QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), call.user}});
    body.insert(QStringLiteral("messages"), messages);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Every element an object; false for anything that is not an array.
bool isArrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue& element) { return element.isObject(); });
}

} // namespace

// ---------------------------------------------------------------- endpoints

QString AIEndpoints::defaultAnthropicHost()
{
    return QStringLiteral("https://api.anthropic.com");
}

QString AIEndpoints::defaultOpenaiHost()
{
    return QStringLiteral("https://api.openai.com");
}

QString AIEndpoints::anthropicHostKey()
{
    return QStringLiteral("anthropicHost");
}

QString AIEndpoints::openaiHostKey()
{
    return QStringLiteral("openaiHost");
}

AIEndpoints AIEndpoints::fromSettings(const QSettings& settings)
{
    // A host that is not text is taken in its text form, which endpoint() checks like any other.
    const SettingsReader reader(settings);
    AIEndpoints endpoints;
    endpoints.anthropicHost = reader.anyText(anthropicHostKey(), defaultAnthropicHost());
    endpoints.openaiHost = reader.anyText(openaiHostKey(), defaultOpenaiHost());
    return endpoints;
}

std::optional<QUrl> AIEndpoints::endpoint(AIApi api) const
{
    const bool openai = api == AIApi::openaiChatCompletions;
    QUrl url(openai ? openaiHost : anthropicHost, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"https" && !(scheme == u"http" && isLoopbackHost(url.host())))
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + (openai ? QStringLiteral("/v1/chat/completions") : QStringLiteral("/v1/messages")));
    return url;
}

// ---------------------------------------------------------------- request

AIRequest::AIRequest(HttpClient& http, const AIEndpoints& endpoints, const Call& call, Done done, QObject* parent)
    : QObject(parent)
    , call_(call)
    , done_(std::move(done))
{
    const std::optional<QUrl> url = endpoints.endpoint(call.api);
    std::optional<SmoothingError> refused;
    if (!url)
        refused = SmoothingError::badResponse();
    else if (!ApiKey::isSendable(call.apiKey))
        refused = SmoothingError::noKey();
    if (refused) {
        QTimer::singleShot(0, this, [this, refused] { end(SmoothingResult::failure(*refused)); });
        return;
    }

    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = *url;
    // A redirect would carry the key to another host: a 3xx is a status.
    request.redirects = HttpRequest::Redirects::None;
    request.idleTimeoutMs = endpoints.idleTimeoutMs;
    request.maxBytes = kMaxReplyBytes;
    if (call.api == AIApi::openaiChatCompletions) {
        request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + call.apiKey.toUtf8()});
    } else {
        request.headers.append({QByteArrayLiteral("x-api-key"), call.apiKey.toUtf8()});
        request.headers.append({QByteArrayLiteral("anthropic-version"), QByteArrayLiteral("2023-06-01")});
    }
    request.headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")});
    request.body = requestBody(call);

    QPointer<AIRequest> self(this);
    running_ = http.start(request, {}, [self](HttpOutcome outcome) {
        if (self)
            self->end(self->evaluate(outcome));
    });
}

AIRequest::~AIRequest()
{
    HttpClient::discard(running_);
}

void AIRequest::abort()
{
    if (ended_)
        return;
    // The report follows from the call's end, on a later turn of the event loop.
    HttpClient::abort(running_);
}

std::optional<QString> AIRequest::extractErrorMessage(const QByteArray& body)
{
    const std::optional<QJsonObject> document = JsonRead::parseObject(body);
    if (!document)
        return std::nullopt;
    const QJsonValue error = document->value(QStringLiteral("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value(QStringLiteral("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

SmoothingResult AIRequest::evaluate(const HttpOutcome& outcome) const
{
    using Transport = HttpOutcome::Failure;
    switch (outcome.failure) {
    case Transport::None:
        break;
    case Transport::TooLarge:
    case Transport::Refused:
    case Transport::RefusedRedirect:
    case Transport::Status:
    case Transport::Disk:
        return SmoothingResult::failure(SmoothingError::badResponse());
    case Transport::IdleTimeout:
    case Transport::Deadline:
    case Transport::TooSlow:
        return SmoothingResult::failure(
            SmoothingError::network(loc::tr("Der Dienst hat zu lange nichts gesendet (Zeitüberschreitung).")));
    case Transport::Cancelled:
        return SmoothingResult::failure(SmoothingError::network(QStringLiteral("Operation canceled")));
    case Transport::NoConnection:
    case Transport::BrokenOff:
        return SmoothingResult::failure(SmoothingError::network(shownMessage(outcome.detail, call_.apiKey)));
    }
    // A status outside 2xx decides, whatever error Qt derived from it.
    if (outcome.status >= 200 && outcome.status <= 299)
        return answerOf(outcome.body);
    const QString message = extractErrorMessage(outcome.body).value_or(QStringLiteral("unbekannt"));
    return SmoothingResult::failure(SmoothingError::http(outcome.status, shownMessage(message, call_.apiKey)));
}

SmoothingResult AIRequest::answerOf(const QByteArray& body) const
{
    const std::optional<QJsonObject> document = JsonRead::parseObject(body);
    if (!document)
        return SmoothingResult::failure(SmoothingError::badResponse());
    const QJsonObject& reply = *document;

    QString answer;
    if (call_.api == AIApi::openaiChatCompletions) {
        const QJsonValue choices = reply.value(QStringLiteral("choices"));
        if (!isArrayOfObjects(choices) || choices.toArray().isEmpty())
            return SmoothingResult::failure(SmoothingError::badResponse());
        const QJsonObject first = choices.toArray().first().toObject();
        const QJsonValue finish = first.value(QStringLiteral("finish_reason"));
        if (finish == QJsonValue(QStringLiteral("content_filter")))
            return SmoothingResult::failure(SmoothingError::refusal());
        if (finish == QJsonValue(QStringLiteral("length")))
            return SmoothingResult::failure(SmoothingError::truncated());
        const QJsonValue message = first.value(QStringLiteral("message"));
        const QJsonValue content = message.toObject().value(QStringLiteral("content"));
        if (!message.isObject() || !content.isString())
            return SmoothingResult::failure(SmoothingError::badResponse());
        answer = content.toString();
    } else {
        const QJsonValue stop = reply.value(QStringLiteral("stop_reason"));
        if (stop == QJsonValue(QStringLiteral("refusal")))
            return SmoothingResult::failure(SmoothingError::refusal());
        if (stop == QJsonValue(QStringLiteral("max_tokens")))
            return SmoothingResult::failure(SmoothingError::truncated());
        const QJsonValue content = reply.value(QStringLiteral("content"));
        if (!isArrayOfObjects(content))
            return SmoothingResult::failure(SmoothingError::badResponse());
        for (const QJsonValue& block : content.toArray()) {
            const QJsonObject object = block.toObject();
            const QJsonValue text = object.value(QStringLiteral("text"));
            if (object.value(QStringLiteral("type")) == QJsonValue(QStringLiteral("text")) && text.isString())
                answer += text.toString();
        }
    }
    answer = answer.trimmed();
    if (answer.isEmpty())
        return SmoothingResult::failure(SmoothingError::badResponse());
    return SmoothingResult::success(answer);
}

void AIRequest::end(const SmoothingResult& result)
{
    if (ended_)
        return;
    ended_ = true;
    if (done_) {
        const Done done = std::move(done_);
        done_ = {};
        done(result); // may destroy this request
    }
}

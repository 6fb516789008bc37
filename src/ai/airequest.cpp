#include "airequest.h"

#include "apikey.h"
#include "graphemes.h"
#include "localized.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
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
    AIEndpoints endpoints;
    endpoints.anthropicHost = settings.value(anthropicHostKey(), defaultAnthropicHost()).toString();
    endpoints.openaiHost = settings.value(openaiHostKey(), defaultOpenaiHost()).toString();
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

AIRequest::AIRequest(QNetworkAccessManager& network, const AIEndpoints& endpoints, const Call& call, Done done,
                     QObject* parent)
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

    QNetworkRequest request(*url);
    // A redirect would carry the key to another host; it ends the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(endpoints.idleTimeoutMs);
    if (call.api == AIApi::openaiChatCompletions) {
        request.setRawHeader("Authorization", "Bearer " + call.apiKey.toUtf8());
    } else {
        request.setRawHeader("x-api-key", call.apiKey.toUtf8());
        request.setRawHeader("anthropic-version", "2023-06-01");
    }
    request.setRawHeader("content-type", "application/json");

    reply_ = network.post(request, requestBody(call));
    connect(reply_, &QNetworkReply::metaDataChanged, this, &AIRequest::checkAnnouncedLength);
    connect(reply_, &QNetworkReply::readyRead, this, &AIRequest::receive);
    connect(reply_, &QNetworkReply::finished, this, &AIRequest::complete);
}

AIRequest::~AIRequest()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
}

void AIRequest::abort()
{
    if (ended_ || !reply_ || abortedByCaller_)
        return;
    abortedByCaller_ = true;
    // The report follows from the reply's end, on a later turn of the event loop.
    QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
}

std::optional<QString> AIRequest::extractErrorMessage(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue error = document.object().value(QStringLiteral("error"));
    if (!error.isObject())
        return std::nullopt;
    const QJsonValue message = error.toObject().value(QStringLiteral("message"));
    if (!message.isString())
        return std::nullopt;
    return message.toString();
}

void AIRequest::checkAnnouncedLength()
{
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > kMaxReplyBytes)
        fail(SmoothingError::badResponse());
}

void AIRequest::receive()
{
    if (!reply_->isOpen())
        return;
    const QByteArray data = reply_->readAll();
    if (failure_)
        return; // dropped until the abort takes effect
    body_ += data;
    if (body_.size() > kMaxReplyBytes) {
        body_.clear();
        fail(SmoothingError::badResponse());
    }
}

void AIRequest::fail(const SmoothingError& error)
{
    if (failure_)
        return;
    failure_ = error;
    // Aborting from inside the network layer's own signal confuses it; the
    // transfer stops on the next turn of the event loop.
    QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
}

void AIRequest::complete()
{
    if (!failure_ && reply_->isOpen())
        receive();
    const SmoothingResult result = evaluate();
    reply_->deleteLater();
    reply_ = nullptr;
    end(result);
}

SmoothingResult AIRequest::evaluate() const
{
    if (failure_)
        return SmoothingResult::failure(*failure_);
    const QVariant statusValue = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusValue.toInt();
    // A status outside 2xx decides, whatever error Qt derived from it; a 2xx
    // reply that then failed, or no reply at all, is a transport failure.
    if (!statusValue.isValid() || (status >= 200 && status <= 299)) {
        if (reply_->error() == QNetworkReply::OperationCanceledError && !abortedByCaller_)
            return SmoothingResult::failure(
                SmoothingError::network(loc::tr("Der Dienst hat zu lange nichts gesendet (Zeitüberschreitung).")));
        if (reply_->error() != QNetworkReply::NoError)
            return SmoothingResult::failure(SmoothingError::network(shownMessage(reply_->errorString(), call_.apiKey)));
        if (!statusValue.isValid())
            return SmoothingResult::failure(SmoothingError::badResponse());
        return answerOf(body_);
    }
    const QString message = extractErrorMessage(body_).value_or(QStringLiteral("unbekannt"));
    return SmoothingResult::failure(SmoothingError::http(status, shownMessage(message, call_.apiKey)));
}

SmoothingResult AIRequest::answerOf(const QByteArray& body) const
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return SmoothingResult::failure(SmoothingError::badResponse());
    const QJsonObject reply = document.object();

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

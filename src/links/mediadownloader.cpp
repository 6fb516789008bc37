#include "mediadownloader.h"

#include "apppaths.h"
#include "decoder.h"
#include "fileops.h"
#include "linktext.h"
#include "localized.h"
#include "podcasterror.h"
#include "textcodec.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

// The lowercased extension of a name when the decoder reads files of it, else empty.
QString extensionOfName(const QString& name)
{
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(u"..")
        || name.contains(u"%2f", Qt::CaseInsensitive))
        return {};
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString extension = name.mid(dot + 1).toLower();
    return Engine::mediaFileExtensions().contains(extension) ? extension : QString();
}

QString extensionOfType(const QString& contentType)
{
    const QString type = contentType.section(u';', 0, 0).trimmed().toLower();
    if (type == u"audio/mpeg" || type == u"audio/mp3" || type == u"audio/x-mpeg" || type == u"audio/mpeg3")
        return QStringLiteral("mp3");
    if (type == u"audio/mp4" || type == u"audio/x-m4a" || type == u"audio/m4a")
        return QStringLiteral("m4a");
    if (type == u"audio/aac" || type == u"audio/x-aac")
        return QStringLiteral("aac");
    if (type == u"audio/ogg" || type == u"audio/opus")
        return QStringLiteral("ogg");
    if (type == u"audio/wav" || type == u"audio/x-wav" || type == u"audio/wave")
        return QStringLiteral("wav");
    if (type == u"audio/flac" || type == u"audio/x-flac")
        return QStringLiteral("flac");
    if (type == u"video/mp4")
        return QStringLiteral("mp4");
    if (type == u"video/quicktime")
        return QStringLiteral("mov");
    if (type == u"video/webm" || type == u"audio/webm")
        return QStringLiteral("webm");
    return {};
}

// One parameter value of a header: a quoted string (backslash escapes) or a
// token up to the next ";".
QByteArray parameterValue(const QByteArray& header, qsizetype start)
{
    if (start < header.size() && header.at(start) == '"') {
        QByteArray value;
        for (qsizetype i = start + 1; i < header.size(); ++i) {
            const char c = header.at(i);
            if (c == '\\' && i + 1 < header.size()) {
                value += header.at(++i);
            } else if (c == '"') {
                break;
            } else {
                value += c;
            }
        }
        return value;
    }
    const qsizetype end = header.indexOf(';', start);
    return header.mid(start, end < 0 ? -1 : end - start).trimmed();
}

// Where the value of parameter `name` starts (after "name="), or -1.
qsizetype parameterStart(const QByteArray& header, const QByteArray& name)
{
    const QByteArray lower = header.toLower();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lower.indexOf(name, from);
        if (at < 0)
            return -1;
        // A whole parameter name: at the start or after ";" and blanks.
        qsizetype before = at - 1;
        while (before >= 0 && (lower.at(before) == ' ' || lower.at(before) == '\t'))
            --before;
        qsizetype after = at + name.size();
        while (after < lower.size() && (lower.at(after) == ' ' || lower.at(after) == '\t'))
            ++after;
        if ((before < 0 || lower.at(before) == ';') && after < lower.size() && lower.at(after) == '=') {
            ++after;
            while (after < lower.size() && (lower.at(after) == ' ' || lower.at(after) == '\t'))
                ++after;
            return after;
        }
        from = at + 1;
    }
}

PodcastError failureOf(const DownloadFailure& failure)
{
    switch (failure.reason) {
    case DownloadFailure::Reason::Status:
        return PodcastError::httpStatus(failure.status);
    case DownloadFailure::Reason::NoConnection:
    case DownloadFailure::Reason::BrokenOff:
        return PodcastError::network(failure.detail.isEmpty() ? failure.reasonText() : failure.detail);
    case DownloadFailure::Reason::RefusedAddress:
        return PodcastError::refusedRedirect();
    case DownloadFailure::Reason::TooLarge:
        return PodcastError::tooLarge();
    case DownloadFailure::Reason::Cancelled:
        return PodcastError::network(QStringLiteral("Operation canceled"));
    case DownloadFailure::Reason::TooSmall:
    case DownloadFailure::Reason::TimedOut:
    case DownloadFailure::Reason::TooSlow:
        return PodcastError::network(failure.reasonText());
    case DownloadFailure::Reason::Disk:
    case DownloadFailure::Reason::Unpack:
        break;
    }
    return PodcastError::file(failure.text());
}

// Removes the partial downloads a crashed run left in the folder.
void removeLeftovers(const QString& folder)
{
    const QStringList names
        = QDir(folder).entryList({Download::partialPrefix() + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        FileOps::removeUnheld(folder + u'/' + name);
}

} // namespace

MediaDownloader::MediaDownloader(Progress onProgress)
    : onProgress_(std::move(onProgress))
{
}

QString MediaDownloader::download(const QUrl& url, LinkSession& session)
{
    const QString folder = AppPaths::privateTempDir();
    removeLeftovers(folder);

    const QString partial = Download::newPartialPath(folder, QStringLiteral("part"));
    HttpOutcome outcome = session.download(url, partial, onProgress_);
    if (const std::optional<DownloadFailure> failure = Download::failureOf(outcome, session.downloadOptions()))
        throw failureOf(*failure);

    const QString extension = fileExtension(outcome.contentDisposition, outcome.url, outcome.contentType);
    const QString destination = folder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + (extension.isEmpty() ? QString() : u'.' + extension);
    if (const FileOps::Result moved = FileOps::renameEntry(partial, destination); !moved.ok()) {
        QFile::remove(partial);
        throw PodcastError::file(DownloadFailure{DownloadFailure::Reason::Disk, 0, moved.error}.text());
    }
    FileOps::syncFolder(folder);
    return destination;
}

QString MediaDownloader::dispositionName(const QByteArray& contentDisposition)
{
    // filename*=UTF-8''<percent-encoded>
    const qsizetype extended = parameterStart(contentDisposition, "filename*");
    if (extended >= 0) {
        const QByteArray value = parameterValue(contentDisposition, extended);
        const qsizetype quotes = value.indexOf("''");
        if (quotes > 0 && value.left(quotes).compare("utf-8", Qt::CaseInsensitive) == 0) {
            if (const std::optional<QString> name
                = LinkText::percentDecoded(QString::fromLatin1(value.mid(quotes + 2))))
                return *name;
        }
    }
    const qsizetype plain = parameterStart(contentDisposition, "filename");
    if (plain >= 0) {
        const QByteArray value = parameterValue(contentDisposition, plain);
        return TextCodec::strictUtf8(value).value_or(QString::fromLatin1(value));
    }
    return {};
}

QString MediaDownloader::fileExtension(const QByteArray& contentDisposition, const QUrl& replyUrl,
                                       const QString& contentType)
{
    QString name = dispositionName(contentDisposition);
    if (name.isEmpty()) {
        const QStringList components = replyUrl.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
        if (!components.isEmpty())
            name = components.last();
    }
    const QString extension = extensionOfName(name);
    return extension.isEmpty() ? extensionOfType(contentType) : extension;
}

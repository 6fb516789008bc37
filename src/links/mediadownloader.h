#pragma once
// The media download of the link import: streams the file into the private
// temporary folder (AppPaths::privateTempDir, mode 0700) with progress, and
// names it by a fresh UUID and, when the reply names a format the decoder
// reads, its extension; otherwise the file has none and the decoder finds
// the format from the content.
//
// A reply whose final status is not 2xx, that breaks off, stalls for the
// download time-out, arrives slower than the minimum pace ("Übertragung zu
// langsam") or grows past the size cap fails with a network error,
// and its partial file (".download-<uuid>.part", held while it is written) is
// deleted; only a complete file is moved to "<uuid>.<extension>". Partial
// files that a crash left behind (unheld) are removed when a download starts.
// The file stays after it was handed over; the import never deletes it.
//
// Blocks its thread (a worker) through the LinkSession; the progress callback
// runs there, with the fraction done while the server announced a length.

#include "linksession.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class MediaDownloader {
public:
    using Progress = std::function<void(double)>;

    explicit MediaDownloader(Progress onProgress);

    // The path of the downloaded file. Throws PodcastError: Network for a
    // failed transfer ("HTTP 404", the network layer's text, "Zeitüberschreitung",
    // "Weiterleitung abgelehnt", "Datei zu groß", "Datei unvollständig" for an
    // empty body, "Übertragung zu langsam"), File when it could not be stored.
    QString download(const QUrl& url, LinkSession& session);

    // The stored file's extension, without dot: the suggested name's (from
    // Content-Disposition, else the reply URL's last path component) when the
    // decoder reads files of it (Engine::mediaFileExtensions), lowercased; else
    // the one of the media type of contentType (mp3, m4a, aac, ogg, wav, flac,
    // mp4, mov, webm); else empty (no extension). A suggested name holding "/",
    // "\", ".." or "%2F" is not used.
    static QString fileExtension(const QByteArray& contentDisposition, const QUrl& replyUrl,
                                 const QString& contentType);
    // The file name a Content-Disposition header suggests ("filename*" in
    // UTF-8 before "filename"), or empty.
    static QString dispositionName(const QByteArray& contentDisposition);

private:
    Progress onProgress_;
};

// The media download: streamed into the private temporary folder with
// progress, named by a UUID and an extension no reply can turn into a path;
// every failed transfer (status, cut, stall, endless body, refused redirect)
// leaves nothing behind.
#include "linkfixture.h"

#include "apppaths.h"
#include "mediadownloader.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using Cut = FakeHttpResponse::Cut;

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

class MediaDownload : public LinkTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp_.isValid());
        oldTmpdir_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
        folder_ = AppPaths::privateTempDir();
    }
    void TearDown() override { qputenv("TMPDIR", oldTmpdir_); }

    // Downloads and returns the file, or the error; progress lands in progress_.
    std::optional<QString> download(const QUrl& source, std::optional<PodcastError>* error = nullptr)
    {
        LinkSession session(config);
        MediaDownloader downloader([this](double fraction) { progress_.append(fraction); });
        std::optional<QString> path;
        const std::optional<PodcastError> failure = errorOf([&] { path = downloader.download(source, session); });
        if (error)
            *error = failure;
        return path;
    }

    QStringList files() const { return folderEntries(folder_); }

    QTemporaryDir tmp_;
    QByteArray oldTmpdir_;
    QString folder_;
    QList<double> progress_;
};

} // namespace

TEST_F(MediaDownload, AFileWithAndWithoutLengthArrivesWholeInThePrivateFolder)
{
    const QByteArray body = pattern(600 * 1024);
    server.route("/folge.mp3", FakeHttpResponse::ok(body, "audio/mpeg").inPieces(64 * 1024, 30));
    server.route("/chunked", FakeHttpResponse::ok(body, "audio/mp4").framed(FakeHttpResponse::Framing::Chunked));

    const std::optional<QString> withLength = download(url("/folge.mp3"));
    ASSERT_TRUE(withLength);
    EXPECT_EQ(QFileInfo(*withLength).path(), folder_);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f-]{36}\\.mp3$")).match(QFileInfo(*withLength).fileName()).hasMatch())
        << withLength->toStdString();
    EXPECT_EQ(readAll(*withLength), body);
    ASSERT_GE(progress_.size(), 2);
    EXPECT_TRUE(std::is_sorted(progress_.cbegin(), progress_.cend()));
    EXPECT_GT(progress_.first(), 0.0);
    EXPECT_EQ(progress_.last(), 1.0);
    EXPECT_EQ(QFileInfo(folder_).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    progress_.clear();
    const std::optional<QString> withoutLength = download(url("/chunked"));
    ASSERT_TRUE(withoutLength);
    EXPECT_TRUE(withoutLength->endsWith(u".m4a")); // from the type: the name has no extension
    EXPECT_EQ(readAll(*withoutLength), body);
    EXPECT_TRUE(progress_.isEmpty()); // no length, no fraction
    EXPECT_NE(*withLength, *withoutLength);
    EXPECT_EQ(files().size(), 2); // no partial file stays
    EXPECT_EQ(server.requests().at(0).header("User-Agent"), "Parlenta/1.0 (Linux)");
}

TEST_F(MediaDownload, FailedTransfersLeaveNothingBehind)
{
    config.downloadTimeoutMs = 300;
    config.downloadMaxBytes = 1024 * 1024;
    const QByteArray body = pattern(256 * 1024);
    server.route("/gone.mp3", FakeHttpResponse::withStatus(404, "<html>nicht hier</html>"));
    server.route("/cut.mp3", FakeHttpResponse::ok(body, "audio/mpeg").cutAfter(100 * 1024, Cut::Close));
    server.route("/reset.mp3", FakeHttpResponse::ok(body, "audio/mpeg").cutAfter(100 * 1024, Cut::Reset));
    server.route("/stall.mp3", FakeHttpResponse::ok(body, "audio/mpeg").cutAfter(100 * 1024, Cut::Stall));
    server.route("/endless.mp3", FakeHttpResponse::ok(body, "audio/mpeg").repeatedEndlessly());
    server.route("/too-big.mp3", FakeHttpResponse::ok(body, "audio/mpeg").announcing(5LL * 1024 * 1024 * 1024));
    server.route("/to-file", FakeHttpResponse::redirect("file:///etc/passwd"));
    server.route("/empty.mp3", FakeHttpResponse::ok({}, "audio/mpeg"));
    struct Case {
        const char* path;
        std::optional<QString> description; // none: any network error
    };
    const Case cases[] = {
        {"/gone.mp3", QStringLiteral("Netzwerkfehler: HTTP 404")},
        {"/cut.mp3", std::nullopt},
        {"/reset.mp3", std::nullopt},
        {"/stall.mp3", QStringLiteral("Netzwerkfehler: Zeitüberschreitung")},
        {"/endless.mp3", QStringLiteral("Netzwerkfehler: Datei zu groß")},
        {"/too-big.mp3", QStringLiteral("Netzwerkfehler: Datei zu groß")},
        {"/to-file", QStringLiteral("Netzwerkfehler: Weiterleitung abgelehnt")},
        {"/empty.mp3", QStringLiteral("Netzwerkfehler: Datei unvollständig")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<PodcastError> error;
        EXPECT_FALSE(download(url(c.path), &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), PodcastError::Kind::Network);
        if (c.description) {
            EXPECT_EQ(error->description(), *c.description);
        }
        EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
    }
}

TEST_F(MediaDownload, TheCapHoldsAtItsByteAndATrickleIsTooSlow)
{
    config.downloadMaxBytes = 300 * 1024;
    const QByteArray atCap = pattern(config.downloadMaxBytes);
    server.route("/at-cap.mp3", FakeHttpResponse::ok(atCap, "audio/mpeg").framed(FakeHttpResponse::Framing::Chunked));
    // Unannounced and past the cap, yet short of twice the cap.
    server.route("/past-cap.mp3", FakeHttpResponse::ok(pattern(config.downloadMaxBytes * 3 / 2), "audio/mpeg")
                                      .framed(FakeHttpResponse::Framing::Chunked));
    const std::optional<QString> whole = download(url("/at-cap.mp3"));
    ASSERT_TRUE(whole);
    EXPECT_EQ(readAll(*whole), atCap);
    QFile::remove(*whole);

    std::optional<PodcastError> error;
    EXPECT_FALSE(download(url("/past-cap.mp3"), &error));
    EXPECT_EQ(error, PodcastError::tooLarge());
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();

    // Less than the pace in a window, though never silent for the time-out.
    config.downloadPaceBytes = 64 * 1024;
    config.downloadPaceWindowMs = 400;
    server.route("/trickle.mp3", FakeHttpResponse::ok(pattern(200 * 1024), "audio/mpeg").inPieces(1024, 50));
    EXPECT_FALSE(download(url("/trickle.mp3"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), QStringLiteral("Netzwerkfehler: Übertragung zu langsam"));
    EXPECT_TRUE(files().isEmpty()) << files().join(u' ').toStdString();
}

TEST_F(MediaDownload, ARedirectToAnAddressWithoutHostIsRefusedBeforeItIsSent)
{
    server.route("/media", FakeHttpResponse::redirect("http:///etc/passwd"));
    std::optional<PodcastError> error;
    EXPECT_FALSE(download(url("/media"), &error));
    EXPECT_EQ(error, PodcastError::refusedRedirect());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(MediaDownload, TheServerNeverChoosesAnExtensionTheDecoderDoesNotRead)
{
    struct Case {
        const char* path;
        FakeHttpResponse response;
        const char* suffix; // of the stored file's name
    };
    const Case cases[] = {
        {"/x.mp3.sh", FakeHttpResponse::ok("#!/bin/sh", "application/x-sh"), ""},
        {"/named", FakeHttpResponse::ok("[Desktop Entry]", "application/x-desktop")
                       .header("Content-Disposition", "attachment; filename=\"x.desktop\""), ""},
        {"/folge.sh", FakeHttpResponse::ok("ID3", "audio/mpeg"), ".mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        server.route(c.path, c.response);
        std::optional<PodcastError> error;
        const std::optional<QString> path = download(url(c.path), &error);
        ASSERT_TRUE(path) << error->description().toStdString();
        const QString name = QFileInfo(*path).fileName();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f-]{36}") + QRegularExpression::escape(QString::fromUtf8(c.suffix)) + u'$')
                        .match(name)
                        .hasMatch())
            << name.toStdString();
        QFile::remove(*path);
    }
}

TEST_F(MediaDownload, RedirectsAreFollowedWithTheUserAgentAndNameTheFileByTheLastReply)
{
    server.route("/a", FakeHttpResponse::redirect(link("/b")));
    server.route("/b", FakeHttpResponse::redirect("/c/Folge.OGG", 308));
    server.route("/c/Folge.OGG", FakeHttpResponse::ok("OggS", "application/octet-stream"));
    const std::optional<QString> path = download(url("/a"));
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->endsWith(u".ogg")) << path->toStdString();
    const QList<FakeHttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    for (const FakeHttpRequest& request : requests)
        EXPECT_EQ(request.header("User-Agent"), "Parlenta/1.0 (Linux)") << request.path.toStdString();
}

TEST_F(MediaDownload, ANamedDownloadNeverChoosesItsPath)
{
    server.route("/evil",
                 FakeHttpResponse::ok("RIFF", "audio/wav")
                     .header("Content-Disposition", "attachment; filename=\"../../../../tmp/evil.sh\""));
    const std::optional<QString> path = download(url("/evil"));
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).path(), folder_);
    EXPECT_TRUE(path->endsWith(u".wav"));
    EXPECT_EQ(files().size(), 1);
    EXPECT_FALSE(QFile::exists(tmp_.path() + QStringLiteral("/evil.sh")));
}

TEST_F(MediaDownload, PartialFilesOfACrashedRunAreRemovedWhenADownloadStarts)
{
    const QString leftover = folder_ + QStringLiteral("/.download-0000.part");
    QFile file(leftover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    server.route("/x.mp3", FakeHttpResponse::ok("ID3", "audio/mpeg"));
    ASSERT_TRUE(download(url("/x.mp3")));
    EXPECT_FALSE(QFile::exists(leftover));
}

TEST(MediaExtension, FromASafeNameElseFromTheType)
{
    struct Case {
        const char* disposition;
        const char* url;
        const char* type;
        const char* extension;
    };
    const Case cases[] = {
        {"attachment; filename=\"Folge.MP3\"", "https://m.example/x", "audio/mp4", "mp3"},
        {"attachment; filename=Folge.opus", "https://m.example/x", "", "opus"},
        {"attachment; filename*=UTF-8''%C3%9Cbung.flac; filename=\"x.mp3\"", "https://m.example/x", "", "flac"},
        {"inline; FILENAME = \"a.wav\"", "https://m.example/x.mp3", "", "wav"},
        {"attachment; filename=\"../../etc/cron.d/x.sh\"", "https://m.example/x", "audio/aac", "aac"},
        {"attachment; filename=\"x.mp3/../y\"", "https://m.example/x", "audio/aac", "aac"},
        {"attachment; filename*=UTF-8''..%2F..%2Fx.sh", "https://m.example/x", "video/quicktime", "mov"},
        {"attachment; filename=\"a.mp3%2F..%2Fb\"", "https://m.example/x", "audio/ogg", "ogg"},
        {"attachment; filename=\"ohne\"", "https://m.example/x.m4a", "audio/x-wav", "wav"},
        {"", "https://m.example/Folge.M4A", "audio/mpeg", "m4a"},
        {"", "https://m.example/a%2F..%2Fb.sh", "audio/mpeg", "mp3"},
        {"", "https://m.example/x.abcdefghijk", "video/mp4", "mp4"},
        {"", "https://m.example/x.mp-3", "audio/opus", "ogg"},
        {"", "https://m.example/x.ünï", "audio/x-m4a", "m4a"},
        {"", "https://m.example/folge", "Audio/MPEG; charset=binary", "mp3"},
        {"", "https://m.example/folge", "audio/x-mpeg", "mp3"},
        // Only what the decoder reads keeps an extension; otherwise none.
        {"", "https://m.example/folge", "text/html", ""},
        {"", "https://m.example/folge", "", ""},
        {"attachment; filename=\"x.mp3.sh\"", "https://m.example/x", "application/x-sh", ""},
        {"attachment; filename=\"x.desktop\"", "https://m.example/x", "", ""},
        {"", "https://m.example/x.mp3.sh", "audio/mpeg", "mp3"},
        {"", "https://m.example/x.desktop", "application/octet-stream", ""},
        // Letters of other scripts, and look-alikes of the ASCII ones, are no extension.
        {"attachment; filename*=UTF-8''Folge.%C3%BCn%C3%AF", "https://m.example/x", "audio/x-m4a", "m4a"},
        {"attachment; filename*=UTF-8''Folge.%EF%BD%8D%EF%BD%90%EF%BC%93", "https://m.example/x", "", ""},
        {"attachment; filename*=UTF-8''Folge.%D0%BC%D1%803", "https://m.example/x", "audio/aac", "aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.disposition) + " " + c.url + " " + c.type);
        EXPECT_EQ(MediaDownloader::fileExtension(QByteArray(c.disposition), QUrl(QString::fromUtf8(c.url)),
                                                 QString::fromUtf8(c.type)),
                  QString::fromUtf8(c.extension));
    }
}

// The link workflow of the application model against the loopback server: a
// feed link is resolved, its episode downloaded with progress and staged
// under its title; the fields are at rest before the file is staged; guards,
// failures, an interview or a transcription running meanwhile (the download
// is staged when it ends), and the model going while a request hangs.
#include "appharness.h"
#include "bundlestore.h"
#include "fakehttpserver.h"
#include "linkconfig.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

struct LinkState {
    bool busy = false;
    std::optional<QString> status;
    double progress = 0.0;
    bool operator==(const LinkState&) const = default;
};

QByteArray feedFor(const QUrl& media)
{
    return "<rss><channel><title>Die Show</title><item><title>Folge &amp; Gespräch</title><enclosure url=\""
        + media.toString().toUtf8() + "\" type=\"audio/mpeg\"/></item></channel></rss>";
}

class AppModelLinks : public ::testing::Test {
protected:
    AppModelLinks()
        : server(FakeHttpServer::Threading::OwnThread)
    {
        harness.settings().setValue(LinkConfig::lookupHostKey(), server.url(QString()).toString());
        harness.settings().setValue(LinkConfig::requestTimeoutKey(), 60000);
        body = QByteArray(400 * 1024, 'a');
        server.route("/feed",
                     FakeHttpResponse::ok(feedFor(server.url(QStringLiteral("/folge.mp3"))), "application/rss+xml"));
        // Slow enough to be seen in flight.
        server.route("/folge.mp3", FakeHttpResponse::ok(body, "audio/mpeg").inPieces(32 * 1024, 25));
    }

    AppModel& start()
    {
        AppModel& model = harness.start();
        QObject::connect(&model, &AppModel::linkChanged, [&model, this] {
            states.append({model.linkBusy(), model.linkStatus(), model.linkProgress()});
        });
        return model;
    }

    QString link(const char* path) const { return server.url(QString::fromUtf8(path)).toString(); }
    static bool waitLinkIdle(AppModel& model)
    {
        return QTest::qWaitFor([&] { return !model.linkBusy(); }, 30000);
    }

    FakeHttpServer server; // outlives the model, whose requests it serves
    AppHarness harness;
    QByteArray body;
    QList<LinkState> states;
};

} // namespace

TEST_F(AppModelLinks, AFeedLinkIsDownloadedWithProgressAndStagedUnderItsTitle)
{
    AppModel& model = start();
    model.setErrorMessage(QStringLiteral("ein alter Fehler"));
    std::optional<LinkState> whenStaged;
    QObject::connect(&model, &AppModel::pendingChanged, [&] {
        whenStaged = LinkState{model.linkBusy(), model.linkStatus(), model.linkProgress()};
    });

    model.stageLink(QStringLiteral(" \n") + link("/feed") + QStringLiteral("\t"));
    EXPECT_FALSE(model.errorMessage());
    EXPECT_EQ(states.value(0), (LinkState{true, QStringLiteral("Link wird aufgelöst…"), 0.0}));
    model.stageLink(link("/feed")); // a second import is refused while one runs
    EXPECT_EQ(states.size(), 1);
    ASSERT_TRUE(waitLinkIdle(model));

    ASSERT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    ASSERT_GE(states.size(), 4);
    EXPECT_EQ(states.at(1), (LinkState{true, QStringLiteral("Episode wird geladen…"), 0.0}));
    const bool inFlight = std::any_of(states.cbegin(), states.cend(), [](const LinkState& s) {
        return s.busy && s.status == QStringLiteral("Episode wird geladen…") && s.progress > 0.0 && s.progress < 1.0;
    });
    EXPECT_TRUE(inFlight);
    EXPECT_EQ(states.last(), LinkState{});
    EXPECT_EQ(whenStaged, LinkState{}); // at rest before the setup card shows the file

    ASSERT_TRUE(model.pending());
    EXPECT_EQ(model.pending()->kind, PendingItem::Kind::File);
    EXPECT_EQ(model.pending()->name, QStringLiteral("Folge & Gespräch"));
    const QFileInfo file(model.pending()->url);
    EXPECT_EQ(file.absolutePath(),
              QFileInfo(harness.tempDir()).absoluteFilePath() + QStringLiteral("/parlenta-")
                  + QString::number(::getuid()));
    EXPECT_EQ(file.suffix(), QStringLiteral("mp3"));
    EXPECT_EQ(readAll(file.filePath()), body);
    EXPECT_EQ(server.requestCount("/feed"), 2); // the probe and the feed
    EXPECT_EQ(server.requestCount("/folge.mp3"), 1);
}

TEST_F(AppModelLinks, BlankTextsChangeNothingAndFailuresEndAtRestWithTheirText)
{
    AppModel& model = start();
    model.stageLink(QStringLiteral(" \n\t "));
    EXPECT_TRUE(states.isEmpty());
    EXPECT_FALSE(model.errorMessage());

    // A recording interview is not ended by a pasted link.
    model.stageInterview();
    model.startPending();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.interviewRecording(); }, 10000));
    model.stageLink(link("/gone.mp3"));
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(model.interviewActive());
    model.cancelInterview();

    server.route("/gone.mp3", FakeHttpResponse::withStatus(404));
    server.route("/empty-feed",
                 FakeHttpResponse::ok("<rss><item><title>x</title></item></rss>", "application/rss+xml"));
    struct Case {
        QString link;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("https://open.spotify.com/episode/1"),
         QStringLiteral(
             "Spotify-Links lassen sich nicht laden – Spotify gibt kein herunterladbares Audio heraus. Nutze den Apple-Podcasts-, RSS- oder direkten Audio-Link.")},
        {QStringLiteral("file:///etc/passwd"), QStringLiteral("Das sieht nicht nach einem gültigen Link aus.")},
        {link("/gone.mp3"), QStringLiteral("Netzwerkfehler: HTTP 404")},
        {link("/empty-feed"), QStringLiteral("Im Feed wurde keine Audiodatei gefunden.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        states.clear();
        model.stageLink(c.link);
        ASSERT_TRUE(waitLinkIdle(model));
        EXPECT_EQ(model.errorMessage(), c.message);
        EXPECT_EQ(states.last(), LinkState{});
        EXPECT_FALSE(model.pending());
    }
    EXPECT_EQ(server.requestCount("/gone.mp3"), 2); // the probe, then the download
    EXPECT_TRUE(harness.tempLeftovers().isEmpty()) << harness.tempLeftovers().join(u' ').toStdString();
}

TEST_F(AppModelLinks, ADownloadThatEndsDuringAnInterviewIsStagedWhenItEnds)
{
    AppModel& model = start();
    model.stageLink(link("/feed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.linkStatus() == QStringLiteral("Episode wird geladen…"); }, 30000));
    // A file staged meanwhile is pending at once; the interview starts from it.
    const QString dropped = harness.writeToneWav(QStringLiteral("dazwischen.wav"), 0.2);
    model.stage(dropped);
    model.setInterviewActive(true);
    ASSERT_TRUE(waitLinkIdle(model));
    EXPECT_TRUE(model.interviewActive());
    ASSERT_TRUE(model.pending());
    EXPECT_EQ(model.pending()->url, dropped);

    model.setInterviewActive(false);
    ASSERT_TRUE(model.pending());
    EXPECT_EQ(model.pending()->name, QStringLiteral("Folge & Gespräch"));
    model.setInterviewActive(false); // staged once only
    EXPECT_EQ(model.pending()->name, QStringLiteral("Folge & Gespräch"));
}

TEST_F(AppModelLinks, ADownloadThatEndsWhileATranscriptionRunsIsStagedWhenItEnds)
{
    // The transcription stays busy until the test lets its bundle be stored.
    std::atomic<bool> release{false};
    harness.createBundle = [&release](const QString& root, const QString& name, const QDateTime& at,
                                      const QString& audio, const TranscriptionResult& result) {
        while (!release.load())
            QThread::msleep(5);
        return BundleStore::create(root, name, at, audio, result);
    };
    AppModel& model = start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    model.stageLink(link("/feed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.linkStatus() == QStringLiteral("Episode wird geladen…"); }, 30000));
    model.transcribe(harness.writeToneWav(QStringLiteral("kurz.wav"), 1.0));
    ASSERT_TRUE(model.isBusy());
    ASSERT_TRUE(waitLinkIdle(model));
    EXPECT_TRUE(model.isBusy());
    EXPECT_FALSE(model.pending());
    EXPECT_FALSE(model.errorMessage());
    release = true;
    ASSERT_TRUE(waitIdle(model));
    ASSERT_TRUE(model.pending());
    EXPECT_EQ(model.pending()->name, QStringLiteral("Folge & Gespräch"));
    EXPECT_TRUE(QFileInfo::exists(model.pending()->url));
}

TEST_F(AppModelLinks, TheModelGoesAtOnceWhileARequestHangs)
{
    server.route("/hangs", FakeHttpResponse::noAnswer());
    AppModel& model = start();
    model.stageLink(link("/hangs"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount("/hangs") == 1; }, 30000));
    EXPECT_TRUE(model.linkBusy());
    // The harness ends the model here; its link request is ended with it.
}

// A downloaded episode is transcribed and stored; then its download leaves
// the private temporary folder, and the feed's title reaches the folder name
// without its line breaks, tabs or direction overrides.
TEST_F(AppModelLinks, ADownloadGoesOnceItsBundleHoldsTheEpisode)
{
    const QByteArray tone = readAll(harness.writeToneWav(QStringLiteral("folge.wav"), 0.5));
    server.route("/feed-wav",
                 FakeHttpResponse::ok("<rss><channel><title>Die Show</title><item><title>Folge\n1\t\u202Eneu</title>"
                                      "<enclosure url=\""
                                          + server.url(QStringLiteral("/folge.wav")).toString().toUtf8()
                                          + "\" type=\"audio/wav\"/></item></channel></rss>",
                                      "application/rss+xml"));
    server.route("/folge.wav", FakeHttpResponse::ok(tone, "audio/wav"));
    AppModel& model = start();
    harness.installTestModel();
    model.setSelectedModelId(QStringLiteral("base-q5_1"));
    model.stageLink(link("/feed-wav"));
    ASSERT_TRUE(waitLinkIdle(model));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    ASSERT_TRUE(model.pending());
    const QString downloaded = model.pending()->url;
    EXPECT_EQ(readAll(downloaded), tone);

    model.startPending();
    ASSERT_TRUE(waitIdle(model));
    ASSERT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    const HistoryItem& stored = model.history().first();
    ASSERT_TRUE(stored.bundlePath && stored.audioPath);
    EXPECT_EQ(readAll(*stored.audioPath), tone);
    EXPECT_FALSE(QFileInfo::exists(downloaded));
    EXPECT_TRUE(QFileInfo(*stored.bundlePath).fileName().endsWith(QStringLiteral("_Folge-1--neu")))
        << stored.bundlePath->toStdString();
}

// The diarization models against a fake release host on 127.0.0.1: downloads,
// redirects, broken replies and tar archives written here member by member
// (so that absolute names, "..", links and other folders can be served), each
// unpacked by the real /usr/bin/tar.

#include "backgroundtask.h"
#include "diarizationmodels.h"
#include "fakehttpserver.h"
#include "fileops.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

using DiarizationModels::Failure;
using DiarizationModels::Outcome;
using Reason = DownloadFailure::Reason;

const QByteArray kFolder = "sherpa-onnx-pyannote-segmentation-3-0";
const QString kEmbName = QStringLiteral("3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx");
// The models are 219 and 216 bytes long, above the minimum, and differ in content, so a mix-up of
// the two files would show.
const QByteArray kSegModel = QByteArray("segmentation model ") + QByteArray(200, 's');
const QByteArray kEmbModel = QByteArray("embedding model ") + QByteArray(200, 'e');
// Small enough for short test bodies. A download of exactly this size is still refused as too
// small.
constexpr qint64 kMinimumBytes = 64;

// kind comes last and defaults to File, so an ordinary file needs just a name and its content.
struct Member {
    enum Kind { File, Folder, SymLink, HardLink };
    QByteArray name;
    QByteArray content; // a link's target
    Kind kind = File;
};

// One ustar header block of 512 bytes.
QByteArray tarHeader(const Member& member)
{
    // Zero-filled, so fields that are not written stay empty and short names end in a NUL.
    QByteArray header(512, '\0');
    // Overwrites as many bytes as value has, so the block keeps its 512 bytes as long as the value
    // fits behind offset.
    const auto put
        = [&header](int offset, const QByteArray& value) { header.replace(offset, int(value.size()), value); };
    // Numeric fields are octal text with leading zeros and a closing NUL: mode 0644 in a field of
    // 8 becomes "0000644" and the NUL.
    const auto octal
        = [](qint64 value, int width) { return QByteArray::number(value, 8).rightJustified(width - 1, '0') + '\0'; };
    put(0, member.name.left(100));
    put(100, octal(member.kind == Member::Folder ? 0755 : 0644, 8));
    put(108, octal(0, 8));
    put(116, octal(0, 8));
    // Only a regular file has data behind its header. A folder or link must say 0, or tar would
    // take the next header for content.
    put(124, octal(member.kind == Member::File ? member.content.size() : 0, 12));
    put(136, octal(1700000000, 12));
    // The checksum is defined over the header with its own field read as spaces, so they must be
    // in place before the sum is taken.
    put(148, QByteArray(8, ' '));
    const char type = member.kind == Member::File ? '0'
        : member.kind == Member::Folder           ? '5'
        : member.kind == Member::SymLink          ? '2'
                                                  : '1';
    header[156] = type;
    if (member.kind == Member::SymLink || member.kind == Member::HardLink)
        put(157, member.content.left(100));
    // The length is given because the field includes the NUL, at which a plain conversion from the
    // literal would stop.
    put(257, QByteArray("ustar\0", 6));
    put(263, "00");
    unsigned sum = 0;
    // The cast makes each byte count as 0 to 255. With a signed char, bytes above 127, as in a
    // non-ASCII name, would lower the sum.
    for (const char byte : header)
        sum += unsigned(static_cast<unsigned char>(byte));
    // Written last, as six octal digits, a NUL and a space. A later change to the header would
    // make the checksum wrong.
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
    return header;
}

// The members as a bzip2-compressed tar archive.
QByteArray makeArchive(const QList<Member>& members)
{
    QByteArray tar;
    for (const Member& member : members) {
        tar += tarHeader(member);
        if (member.kind == Member::File) {
            tar += member.content;
            // Pads the content to whole blocks: 219 bytes get 293 zeros. The outer remainder turns
            // 512 into 0 when the content already fills its last block.
            tar += QByteArray((512 - member.content.size() % 512) % 512, '\0');
        }
    }
    // Two blocks of zeros mark the end of a tar archive.
    tar += QByteArray(1024, '\0');
    QProcess bzip2;
    bzip2.start(QStringLiteral("/usr/bin/bzip2"), {QStringLiteral("-c")});
    if (!bzip2.waitForStarted())
        return {};
    bzip2.write(tar);
    // bzip2 finishes only at the end of its input, so the wait below would time out without this.
    bzip2.closeWriteChannel();
    // A failure of bzip2 comes back as an empty array, not as a test failure of its own.
    if (!bzip2.waitForFinished() || bzip2.exitCode() != 0)
        return {};
    return bzip2.readAllStandardOutput();
}

// An archive that must install. README.md and LICENSE are far below the minimum size, which shows
// that the minimum is not applied to them; they also let a test check that nothing but the model
// is kept.
QList<Member> goodArchive()
{
    return {
        {kFolder + '/', {}, Member::Folder},
        {kFolder + "/model.onnx", kSegModel},
        {kFolder + "/LICENSE", "MIT\n"},
        {kFolder + "/README.md", "segmentation\n"},
    };
}

class DiarizationModelsTest : public ::testing::Test {
protected:
    // Points ensure() at a temporary folder and the local server through config_. Tests may still
    // change config_ before they call ensure().
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(server_.isListening());
        config_.dir = root_.filePath(QStringLiteral("models"));
        ASSERT_TRUE(QDir().mkpath(config_.dir));
        config_.host = server_.url(QStringLiteral("/"));
        config_.minimumBytes = kMinimumBytes;
    }

    // Taken from the code under test, so the routes match what ensure() asks for.
    // AddressesAreTheFixedPathsOnTheHost checks the addresses themselves.
    static QByteArray segPath() { return DiarizationModels::segArchivePath().toUtf8(); }
    static QByteArray embPath() { return DiarizationModels::embPath().toUtf8(); }
    DiarizationModels::Files files() const { return DiarizationModels::files(config_.dir); }

    void serveBoth()
    {
        server_.route(segPath(), FakeHttpResponse::ok(makeArchive(goodArchive())));
        server_.route(embPath(), FakeHttpResponse::ok(kEmbModel));
    }

    // Creates the parent folders too, which the segmentation model needs because it lies in a
    // folder of its own. A failed assertion leaves only this helper, and the calling test goes on.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Starts ensure() on a worker of runner; the outcome lands in *result.
    void start(TaskRunner& runner, std::shared_ptr<std::optional<Outcome>> result, const TaskControlPtr& control = {})
    {
        // ensure() blocks until it is done, so it runs on a worker while the test's thread keeps
        // its event loop going in qWaitFor().
        runner.start(
            [this, control](TaskContext<double>&) {
                return DiarizationModels::ensure(
                    [this](const QString& text) {
                        // The status callback runs while the test's thread may be reading, and
                        // with two workers two calls may report at once.
                        QMutexLocker guard(&statusLock_);
                        statuses_ << text;
                    },
                    control, config_);
            },
            [result](const Outcome& outcome) { *result = outcome; });
    }

    // The blocking form for tests with a single caller: it starts the worker and waits up to a
    // minute for the outcome.
    Outcome ensure(const TaskControlPtr& control = {})
    {
        TaskRunner runner;
        // Shared with the result callback, so an outcome that comes after the wait has given up
        // still has a valid place to go.
        auto result = std::make_shared<std::optional<Outcome>>();
        start(runner, result, control);
        EXPECT_TRUE(QTest::qWaitFor([&result] { return result->has_value(); }, 60000));
        // After a timeout this gives a default Outcome; reading the empty optional would be
        // undefined.
        return result->value_or(Outcome{});
    }

    QStringList statuses()
    {
        QMutexLocker guard(&statusLock_);
        return statuses_;
    }

    // The models folder holds nothing but what is listed (no partial file,
    // archive or staging folder left behind).
    void expectFolderHolds(const QStringList& names) const
    {
        // The order counts as well: names must be listed as folderEntries() returns them.
        EXPECT_EQ(folderEntries(config_.dir), names) << folderEntries(config_.dir).join(u' ').toStdString();
    }

    QTemporaryDir root_;
    FakeHttpServer server_;
    DiarizationModels::Config config_;
    QMutex statusLock_;
    QStringList statuses_;
};

// The two files hold three bytes each, below the minimum of 64. Models already in place are
// accepted as they are, since the size limits are for what is fetched.
TEST_F(DiarizationModelsTest, BothPresentComeBackWithoutStatusOrNetwork)
{
    writeFile(files().seg, "seg");
    writeFile(files().emb, "emb");
    const Outcome outcome = ensure();
    ASSERT_TRUE(outcome.files);
    EXPECT_EQ(outcome.files->seg, files().seg);
    EXPECT_EQ(outcome.files->emb, files().emb);
    EXPECT_TRUE(statuses().isEmpty());
    EXPECT_TRUE(server_.requests().isEmpty());
    EXPECT_TRUE(DiarizationModels::installed(config_.dir));
}

TEST_F(DiarizationModelsTest, OnlyTheEmbeddingMissingFetchesOnlyIt)
{
    serveBoth();
    writeFile(files().seg, "seg kept");
    const Outcome outcome = ensure();
    // The message is built only when the assertion fails, so failure is not read when files is
    // set.
    ASSERT_TRUE(outcome.files) << outcome.failure->text().toStdString();
    EXPECT_EQ(statuses(), QStringList{QStringLiteral("Lade Sprecher-Modelle (einmalig)…")});
    EXPECT_EQ(server_.requestCount(segPath()), 0);
    EXPECT_EQ(server_.requestCount(embPath()), 1);
    EXPECT_EQ(readAll(files().emb), kEmbModel);
    // The different content would reveal a model that was fetched again and overwritten.
    EXPECT_EQ(readAll(files().seg), "seg kept");
    expectFolderHolds({kEmbName, QString::fromUtf8(kFolder)});
}

TEST_F(DiarizationModelsTest, OnlyTheSegmentationMissingUnpacksOnlyItsModel)
{
    serveBoth();
    writeFile(files().emb, "emb kept");
    const Outcome outcome = ensure();
    ASSERT_TRUE(outcome.files) << outcome.failure->text().toStdString();
    EXPECT_EQ(statuses().size(), 1);
    EXPECT_EQ(server_.requestCount(segPath()), 1);
    EXPECT_EQ(server_.requestCount(embPath()), 0);
    EXPECT_EQ(readAll(files().seg), kSegModel);
    EXPECT_EQ(readAll(files().emb), "emb kept");
    // Only the model file is moved into place; the archive and staging folder are gone.
    EXPECT_EQ(folderEntries(config_.dir + u'/' + QString::fromUtf8(kFolder)),
              QStringList{QStringLiteral("model.onnx")});
    expectFolderHolds({kEmbName, QString::fromUtf8(kFolder)});
}

// The second call finds what the first one installed, so the counts stay at one. Fetching two
// models still sends a single status.
TEST_F(DiarizationModelsTest, BothMissingFetchesBothThenNeverAgain)
{
    serveBoth();
    ASSERT_TRUE(ensure().files);
    ASSERT_TRUE(ensure().files);
    EXPECT_EQ(server_.requestCount(segPath()), 1);
    EXPECT_EQ(server_.requestCount(embPath()), 1);
    EXPECT_EQ(statuses().size(), 1);
}

// The fixed path is appended to the host's own path, so a mirror below /gh/ keeps that prefix. The
// addresses are compared letter by letter, so the folder names must stay exactly as spelled here.
TEST_F(DiarizationModelsTest, AddressesAreTheFixedPathsOnTheHost)
{
    const QUrl host(QStringLiteral("https://github.com"));
    EXPECT_EQ(DiarizationModels::segArchiveURL(host).toString(),
              QStringLiteral("https://github.com/k2-fsa/sherpa-onnx/releases/download/speaker-segmentation-models/"
                             "sherpa-onnx-pyannote-segmentation-3-0.tar.bz2"));
    EXPECT_EQ(DiarizationModels::embURL(QUrl(QStringLiteral("https://mirror.example/gh/"))).toString(),
              QStringLiteral("https://mirror.example/gh/k2-fsa/sherpa-onnx/releases/download/"
                             "speaker-recongition-models/3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx"));
    EXPECT_EQ(DiarizationModels::Config::defaultHost(), host);
}

// Replies for the embedding model that must fail, each with its reason and no
// file left behind; an earlier good segmentation model stays.
TEST_F(DiarizationModelsTest, FailingDownloadsLeaveNothingBehind)
{
    struct Case {
        const char* name;
        FakeHttpResponse response;
        Reason reason;
        // Stays 0 for every failure that is not about the HTTP status.
        int status = 0;
    };
    // The cut bodies stop at 100 bytes, above the minimum of 64, so they fail for being incomplete
    // and not for being small. The last case is complete but exactly 64 bytes long, which is not
    // enough.
    const QList<Case> cases{
        {"404", FakeHttpResponse::withStatus(404, "not here"), Reason::Status, 404},
        {"redirect to file:", FakeHttpResponse::redirect("file:///etc/passwd"), Reason::RefusedAddress},
        {"redirect to ftp", FakeHttpResponse::redirect("ftp://127.0.0.1/model.onnx"), Reason::RefusedAddress},
        {"cut body", FakeHttpResponse::ok(kEmbModel).cutAfter(100, FakeHttpResponse::Cut::Close), Reason::BrokenOff},
        {"reset body", FakeHttpResponse::ok(kEmbModel).cutAfter(100, FakeHttpResponse::Cut::Reset), Reason::BrokenOff},
        {"below the minimum size", FakeHttpResponse::ok(kEmbModel.left(kMinimumBytes)), Reason::TooSmall},
    };
    // With the segmentation model in place, each case asks for the embedding model alone.
    writeFile(files().seg, "seg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.route(embPath(), c.response);
        const Outcome outcome = ensure();
        ASSERT_FALSE(outcome.files);
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->kind, Failure::Kind::Download);
        EXPECT_EQ(outcome.failure->download.reason, c.reason);
        EXPECT_EQ(outcome.failure->download.status, c.status);
        EXPECT_TRUE(outcome.failure->text().startsWith(QStringLiteral("Download fehlgeschlagen: ")));
        // An exact listing, so a partial download left by any case fails here.
        expectFolderHolds({QString::fromUtf8(kFolder)});
    }
}

// Covers both forms of a target: the archive's redirect gives a path on the same host, the
// embedding model's a full address. The comparison of the contents shows that the redirect's own
// body was not stored as the model.
TEST_F(DiarizationModelsTest, RedirectsAreFollowed)
{
    // The release host redirects to its file host, with a short body as it does.
    const auto redirect = [](const QByteArray& location, int status) {
        FakeHttpResponse response = FakeHttpResponse::redirect(location, status);
        response.body = "Redirecting to " + location;
        return response;
    };
    server_.route(segPath(), redirect("/cdn/seg", 302));
    server_.route("/cdn/seg", FakeHttpResponse::ok(makeArchive(goodArchive())));
    server_.route(embPath(), redirect(server_.url(QStringLiteral("/cdn/emb")).toEncoded(), 301));
    server_.route("/cdn/emb", FakeHttpResponse::ok(kEmbModel));
    const Outcome outcome = ensure();
    ASSERT_TRUE(outcome.files) << outcome.failure->text().toStdString();
    EXPECT_EQ(readAll(files().seg), kSegModel);
    EXPECT_EQ(readAll(files().emb), kEmbModel);
}

// Archives that must be refused: nothing of them reaches the models folder or
// anything outside it, and the staging folder and archive are gone.
TEST_F(DiarizationModelsTest, ArchivesThatAreNotAPlainTreeAreRefused)
{
    // Beside the models folder, not in it. Several members aim at this path, and it must not exist
    // after any case.
    const QString outside = root_.filePath(QStringLiteral("outside"));
    // Another model that shares the folder. One archive carries a member of the same name, so its
    // content is checked after each case.
    const QString whisperModel = config_.dir + QStringLiteral("/ggml-small-q5_1.bin");
    writeFile(whisperModel, "whisper model");
    writeFile(files().emb, "emb");
    const QByteArray model = kFolder + "/model.onnx";
    struct Case {
        const char* name;
        QList<Member> members;
        // Most cases unpack or list properly and are refused for what they contain. Unpack is
        // expected only where tar cannot read the data.
        Failure::Kind kind = Failure::Kind::Archive;
    };
    // Many cases also carry a good model, so a single bad member must condemn the whole archive.
    // In the last but one, README.md is 300 bytes long, so the refusal is about the missing model
    // and not about size.
    const QList<Case> cases{
        {"absolute member", {{"/" + model, kSegModel}}},
        {"absolute member outside", {{QFile::encodeName(outside) + "/model.onnx", kSegModel}, {model, kSegModel}}},
        {"dot-dot member", {{model, kSegModel}, {kFolder + "/../../outside/x", "escaped"}}},
        {"symbolic link", {{kFolder + "/", {}, Member::Folder}, {model, QFile::encodeName(outside), Member::SymLink}}},
        {"symbolic link to a folder",
         {{kFolder + "/", {}, Member::Folder}, {kFolder + "/up", "../..", Member::SymLink}, {model, kSegModel}}},
        {"hard link", {{kFolder + "/other", kSegModel}, {model, kFolder + "/other", Member::HardLink}}},
        {"hard link outside", {{model, "/etc/passwd", Member::HardLink}}},
        {"wrong folder", {{"sherpa-onnx-pyannote-segmentation-3-1/model.onnx", kSegModel}}},
        {"second folder", {{model, kSegModel}, {"extra/notes.txt", "x"}}},
        {"ggml model member", {{model, kSegModel}, {"ggml-small-q5_1.bin", QByteArray(300, 'g')}}},
        {"model too small", {{model, "tiny"}}},
        {"model missing", {{kFolder + "/README.md", QByteArray(300, 'r')}}},
        {"not an archive", {}, Failure::Kind::Unpack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No members stands for plain bytes that are no archive at all, not for a valid but empty
        // archive.
        const QByteArray archive = c.members.isEmpty() ? QByteArray(400, 'x') : makeArchive(c.members);
        // An empty array would mean that bzip2 failed here, and the case would then test the wrong
        // thing.
        ASSERT_FALSE(archive.isEmpty());
        server_.route(segPath(), FakeHttpResponse::ok(archive));
        const Outcome outcome = ensure();
        ASSERT_FALSE(outcome.files);
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->kind, c.kind) << outcome.failure->text().toStdString();
        EXPECT_FALSE(outcome.failure->text().isEmpty());
        // Checked after every case, since a model left by one case would make the next call skip
        // the download and appear to succeed.
        EXPECT_FALSE(FileOps::entryExists(files().seg));
        EXPECT_FALSE(FileOps::entryExists(outside));
        EXPECT_EQ(readAll(whisperModel), "whisper model");
        expectFolderHolds({kEmbName, QStringLiteral("ggml-small-q5_1.bin")});
    }
}

// The reply is complete as far as HTTP is concerned and only the archive in it is cut in half. The
// download therefore succeeds and the failure has to come from tar.
TEST_F(DiarizationModelsTest, ATruncatedArchiveFailsInTar)
{
    writeFile(files().emb, "emb");
    const QByteArray archive = makeArchive(goodArchive());
    server_.route(segPath(), FakeHttpResponse::ok(archive.left(archive.size() / 2)));
    const Outcome outcome = ensure();
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind, Failure::Kind::Unpack);
    EXPECT_FALSE(outcome.failure->text().isEmpty()); // tar's own words
    // Folded to one line an alert can show.
    EXPECT_FALSE(outcome.failure->text().contains(u'\n')) << outcome.failure->text().toStdString();
    EXPECT_LE(outcome.failure->text().size(), 500);
    expectFolderHolds({kEmbName});
}

// A small archive may unpack to a huge member, and a server may send a huge
// body: both stop at the maximum size.
TEST_F(DiarizationModelsTest, DownloadsAndUnpackedMembersHaveAnUpperSize)
{
    config_.maximumBytes = 1000;
    const QByteArray model = kFolder + "/model.onnx";
    struct Case {
        const char* name;
        QList<Member> members;
        QByteArray emb;
        std::optional<Failure::Kind> kind; // none: installed
    };
    // The limit is inclusive and holds for the archive's members together: 600 + 401 = 1001 is
    // refused, 1000 is not. It is not shared between the two models, as the last case installs
    // 1000 bytes of each.
    const QList<Case> cases{
        {"a member past the maximum", {{model, QByteArray(1001, 's')}}, kEmbModel, Failure::Kind::Archive},
        {"members together past it",
         {{model, QByteArray(600, 's')}, {kFolder + "/LICENSE", QByteArray(401, 'l')}},
         kEmbModel,
         Failure::Kind::Archive},
        {"an embedding body past it", {{model, QByteArray(1000, 's')}}, QByteArray(1001, 'e'), Failure::Kind::Download},
        {"everything at the maximum", {{model, QByteArray(1000, 's')}}, QByteArray(1000, 'e'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty folder. A segmentation model installed by an earlier case
        // would otherwise be kept, and the next archive never fetched.
        QDir(config_.dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(config_.dir));
        server_.route(segPath(), FakeHttpResponse::ok(makeArchive(c.members)));
        // A chunked reply does not announce its length, so the limit has to be noticed while the
        // body arrives.
        server_.route(embPath(), FakeHttpResponse::ok(c.emb).framed(FakeHttpResponse::Framing::Chunked));
        const Outcome outcome = ensure();
        if (!c.kind) {
            ASSERT_TRUE(outcome.files) << outcome.failure->text().toStdString();
            continue;
        }
        ASSERT_TRUE(outcome.failure);
        EXPECT_EQ(outcome.failure->kind, *c.kind) << outcome.failure->text().toStdString();
        // The download reason has a meaning only for this kind of failure.
        if (*c.kind == Failure::Kind::Download) {
            EXPECT_EQ(outcome.failure->download.reason, Reason::TooLarge);
        }
        EXPECT_FALSE(outcome.files);
    }
}

// A folder without the model in it does not count as installed, and it must not block moving the
// model into place either.
TEST_F(DiarizationModelsTest, AnEmptyFolderInPlaceIsFilled)
{
    serveBoth();
    ASSERT_TRUE(QDir().mkpath(config_.dir + u'/' + QString::fromUtf8(kFolder)));
    ASSERT_TRUE(ensure().files);
    EXPECT_EQ(readAll(files().seg), kSegModel);
}

// Two callers at once: the second waits for the first and then finds both
// files, so each is fetched once and the status is sent once.
TEST_F(DiarizationModelsTest, OverlappingCallsFetchOnce)
{
    server_.route(segPath(), FakeHttpResponse::ok(makeArchive(goodArchive())));
    // Sent in pieces, so the first call is still busy when the second one starts.
    server_.route(embPath(), FakeHttpResponse::ok(kEmbModel).inPieces(16, 10));
    // Two workers are needed: with one, the second call would only begin after the first had
    // ended, and nothing would overlap.
    TaskRunner runner(2);
    auto first = std::make_shared<std::optional<Outcome>>();
    auto second = std::make_shared<std::optional<Outcome>>();
    start(runner, first);
    // Once the server has a request, the first caller is known to be the one that downloads, so
    // the second has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server_.requests().isEmpty(); }, 30000));
    start(runner, second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->has_value() && second->has_value(); }, 60000));
    ASSERT_TRUE((*first)->files);
    ASSERT_TRUE((*second)->files);
    EXPECT_EQ(server_.requestCount(segPath()), 1);
    EXPECT_EQ(server_.requestCount(embPath()), 1);
    // The waiting caller sends no status of its own, because it finds nothing left to fetch.
    EXPECT_EQ(statuses().size(), 1);
    expectFolderHolds({kEmbName, QString::fromUtf8(kFolder)});
}

// Cancelling the first caller aborts its download and deletes its file; the
// waiting second caller is not cancelled with it and fetches the model itself.
TEST_F(DiarizationModelsTest, CancellingAbortsTheDownloadAndNotTheWaitingCaller)
{
    writeFile(files().seg, "seg");
    int served = 0;
    server_.route(embPath(), [&served](const FakeHttpRequest&) {
        ++served;
        FakeHttpResponse response = FakeHttpResponse::ok(kEmbModel);
        // The first reply stalls after 50 bytes, so that download cannot complete and cancelling
        // has to end it. Later requests get the whole model.
        return served == 1 ? response.cutAfter(50, FakeHttpResponse::Cut::Stall) : response;
    });
    TaskRunner runner(2);
    auto control = std::make_shared<TaskControl>();
    auto first = std::make_shared<std::optional<Outcome>>();
    auto second = std::make_shared<std::optional<Outcome>>();
    start(runner, first, control);
    // The first download has begun: the server has its request (so it is the
    // one that stalls) and its partial file is in the folder.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return server_.requestCount(embPath()) == 1 && folderEntries(config_.dir).size() == 2; }, 30000));
    // Started without the control, so the cancel below reaches the first caller alone.
    start(runner, second);
    control->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->has_value() && second->has_value(); }, 60000));
    ASSERT_TRUE((*first)->failure);
    EXPECT_EQ((*first)->failure->kind, Failure::Kind::Cancelled);
    ASSERT_TRUE((*second)->files) << (*second)->failure->text().toStdString();
    EXPECT_EQ(readAll(files().emb), kEmbModel);
    // One request for the stalled download and one for the second caller's own.
    EXPECT_EQ(served, 2);
    expectFolderHolds({kEmbName, QString::fromUtf8(kFolder)});
}

// A caller waiting for another one's download ends as soon as it is
// cancelled, and the running download goes on untouched.
TEST_F(DiarizationModelsTest, ACallerCancelledWhileWaitingEndsAtOnce)
{
    writeFile(files().seg, "seg");
    server_.route(embPath(), FakeHttpResponse::ok(kEmbModel).inPieces(8, 20));
    TaskRunner runner(2);
    auto waiting = std::make_shared<TaskControl>();
    auto first = std::make_shared<std::optional<Outcome>>();
    auto second = std::make_shared<std::optional<Outcome>>();
    start(runner, first);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server_.requests().isEmpty(); }, 30000));
    start(runner, second, waiting);
    waiting->cancel();
    // The second outcome is awaited before the first, as a cancelled caller must not depend on the
    // other download's end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second->has_value(); }, 30000));
    ASSERT_TRUE((*second)->failure);
    EXPECT_EQ((*second)->failure->kind, Failure::Kind::Cancelled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->has_value(); }, 60000));
    ASSERT_TRUE((*first)->files);
    EXPECT_EQ(readAll(files().emb), kEmbModel);
    // Still one request: the cancelled caller fetched nothing, and the first did not have to start
    // over.
    EXPECT_EQ(server_.requestCount(embPath()), 1);
}

// The control is cancelled before ensure() begins. Both models are missing and could be served, so
// only the check for cancelling keeps the server and the folder untouched.
TEST_F(DiarizationModelsTest, ACancelledCallerFetchesNothing)
{
    serveBoth();
    auto control = std::make_shared<TaskControl>();
    control->cancel();
    const Outcome outcome = ensure(control);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind, Failure::Kind::Cancelled);
    EXPECT_TRUE(server_.requests().isEmpty());
    expectFolderHolds({});
}

TEST_F(DiarizationModelsTest, TheSettingsGiveHostMinimumAndMaximum)
{
    // An INI file in the temporary folder, so the user's own settings are neither read nor
    // changed.
    QSettings settings(root_.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    {
        // With no keys set, the defaults apply. The maximum is 1 << 30 = 1073741824 bytes, and the
        // folder exists once fromSettings() has returned.
        const DiarizationModels::Config config = DiarizationModels::Config::fromSettings(settings);
        EXPECT_EQ(config.host, DiarizationModels::Config::defaultHost());
        EXPECT_EQ(config.minimumBytes, DiarizationModels::Config::kDefaultMinimumBytes);
        EXPECT_EQ(config.maximumBytes, 1LL << 30);
        EXPECT_TRUE(QFileInfo(config.dir).isDir());
    }
    // The next call to fromSettings() must pick these up, as each call builds a new Config from
    // the current values.
    settings.setValue(DiarizationModels::Config::hostKey(), server_.url(QStringLiteral("/gh")).toString());
    settings.setValue(DiarizationModels::Config::minimumBytesKey(), 10);
    settings.setValue(DiarizationModels::Config::maximumBytesKey(), 5000);
    {
        const DiarizationModels::Config config = DiarizationModels::Config::fromSettings(settings);
        EXPECT_EQ(config.host, server_.url(QStringLiteral("/gh")));
        EXPECT_EQ(config.minimumBytes, 10);
        EXPECT_EQ(config.maximumBytes, 5000);
    }
    // A minimum of 0 is allowed, a maximum of 0 is not; neither may be negative.
    settings.setValue(DiarizationModels::Config::minimumBytesKey(), QStringLiteral("0"));
    settings.setValue(DiarizationModels::Config::maximumBytesKey(), QStringLiteral("0"));
    EXPECT_EQ(DiarizationModels::Config::fromSettings(settings).minimumBytes, 0);
    // A maximum of 0 falls back to the default, while the minimum of 0 just above is taken as
    // given.
    EXPECT_EQ(DiarizationModels::Config::fromSettings(settings).maximumBytes, 1LL << 30);
    // A negative minimum is replaced by the default, not raised to 0.
    settings.setValue(DiarizationModels::Config::minimumBytesKey(), QStringLiteral("-1"));
    EXPECT_EQ(DiarizationModels::Config::fromSettings(settings).minimumBytes,
              DiarizationModels::Config::kDefaultMinimumBytes);
}

} // namespace

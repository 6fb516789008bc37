// The model store against a real HTTP server on 127.0.0.1: downloads with and
// without a known length, refused and broken replies, the installed test,
// deleting, and what start-up does with the folder.

#include "test_models_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>

#include <sys/stat.h>

namespace {

using Cut = FakeHttpResponse::Cut;
using Framing = FakeHttpResponse::Framing;

const QString kBase = QStringLiteral("base-q5_1");
const QString kSmall = QStringLiteral("small-q5_1");

// Just large enough to count as the base model.
const QByteArray& baseModelBody()
{
    static const QByteArray body = [] {
        QByteArray bytes(WhisperModel::byId(QStringLiteral("base-q5_1"))->installedThresholdBytes() + 4096, '\0');
        for (qsizetype i = 0; i < bytes.size(); i += 4096)
            bytes[i] = char(i / 4096);
        return bytes;
    }();
    return body;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// Enough to tell that a file was neither replaced nor written to.
struct FileIdentity {
    ino_t inode = 0;
    qint64 size = -1;
    timespec modified{};
    QByteArray head;

    static FileIdentity of(const QString& path)
    {
        FileIdentity identity;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0)
            return identity;
        identity.inode = info.st_ino;
        identity.size = info.st_size;
        identity.modified = info.st_mtim;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            identity.head = file.read(4096);
        return identity;
    }
    bool operator==(const FileIdentity& other) const
    {
        return inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec
            && modified.tv_nsec == other.modified.tv_nsec && head == other.head;
    }
};

// The fractions the store published for one model id while it downloaded.
class ProgressLog {
public:
    ProgressLog(const ModelStore& store, const QString& id)
    {
        QObject::connect(&store, &ModelStore::downloadingChanged, &context_, [this, &store, id] {
            if (store.downloading().contains(id))
                fractions_ << store.downloading().value(id);
        });
    }
    const QList<double>& fractions() const { return fractions_; }

private:
    QObject context_;
    QList<double> fractions_;
};

class ModelStoreTest : public ModelsFixture {
protected:
    static WhisperModel base() { return model("base-q5_1"); }
    static WhisperModel small() { return model("small-q5_1"); }
};

} // namespace

TEST_F(ModelStoreTest, DownloadWithKnownLengthReportsRisingFractionsAndReplacesTheFile)
{
    writeFile(modelsDir() + QStringLiteral("/ggml-base-q5_1.bin"), 3, "old");
    // The repository redirects to its file host, as the public one does, with
    // a short text body beside the Location header.
    FakeHttpResponse redirect = FakeHttpResponse::redirect("/files/base.bin");
    redirect.body = "Found. Redirecting to /files/base.bin";
    server_.route(repoPath(base().fileName), redirect);
    // Pieces further apart than the 100 ms in which Qt reports progress once.
    server_.route("/files/base.bin",
                  FakeHttpResponse::ok(baseModelBody()).inPieces(baseModelBody().size() / 6 + 1, 150));
    ModelStore& store = makeStore();
    EXPECT_TRUE(store.installed().isEmpty());
    const ProgressLog log(store, kBase);

    store.download(base());
    EXPECT_EQ(store.downloading().value(kBase, -1), 0.0);
    ASSERT_TRUE(waitUntilIdle(store));

    const QList<double>& fractions = log.fractions();
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_EQ(fractions.first(), 0.0);
    EXPECT_TRUE(std::is_sorted(fractions.cbegin(), fractions.cend()));
    EXPECT_GE(std::count_if(fractions.cbegin(), fractions.cend(), [](double f) { return f > 0 && f < 1; }), 2);
    EXPECT_LE(fractions.last(), 1.0);

    EXPECT_EQ(ids(store.installed()), ids({kBase}));
    EXPECT_EQ(fileHash(store.modelPath(base())), QCryptographicHash::hash(baseModelBody(), QCryptographicHash::Sha256));
    EXPECT_EQ(text(tree(modelsDir())), text({QStringLiteral("ggml-base-q5_1.bin %1").arg(baseModelBody().size())}));
    EXPECT_EQ(text(tree(path(QStringLiteral("tmp")))), "");
    const FakeHttpRequest request = server_.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Accept-Encoding"), "identity");
}

TEST_F(ModelStoreTest, DownloadWithoutLengthStaysAtZeroAndInstalls)
{
    ModelStore& store = makeStore();
    for (const Framing framing : {Framing::CloseDelimited, Framing::Chunked}) {
        SCOPED_TRACE(int(framing));
        store.deleteModel(base());
        server_.route(repoPath(base().fileName),
                      FakeHttpResponse::ok(baseModelBody()).framed(framing).inPieces(4 * 1024 * 1024, 5));
        const ProgressLog log(store, kBase);

        store.download(base());
        ASSERT_TRUE(waitUntilIdle(store));

        EXPECT_EQ(log.fractions(), QList<double>({0.0}));
        EXPECT_TRUE(store.installed().contains(kBase));
        EXPECT_EQ(QFileInfo(store.modelPath(base())).size(), baseModelBody().size());
        EXPECT_EQ(tree(modelsDir()).size(), 1);
    }
}

TEST_F(ModelStoreTest, SecondRequestForARunningDownloadStartsNothing)
{
    server_.route(repoPath(base().fileName),
                  FakeHttpResponse::ok(baseModelBody()).inPieces(baseModelBody().size() / 4 + 1, 20));
    server_.route(repoPath(small().fileName), FakeHttpResponse::withStatus(404));
    ModelStore& store = makeStore();
    QSignalSpy changes(&store, &ModelStore::downloadingChanged);

    store.download(base());
    store.download(base());
    store.download(small()); // another model runs alongside
    EXPECT_EQ(text(store.downloading().keys()), text({kBase, kSmall}));
    EXPECT_EQ(changes.count(), 2);
    ASSERT_TRUE(waitUntilIdle(store));

    EXPECT_EQ(server_.requestCount(repoPath(base().fileName)), 1);
    EXPECT_EQ(server_.requestCount(repoPath(small().fileName)), 1);
    EXPECT_EQ(ids(store.installed()), ids({kBase}));
}

TEST_F(ModelStoreTest, StoreEndingMidDownloadLeavesNoFile)
{
    server_.route(repoPath(base().fileName),
                  FakeHttpResponse::ok(baseModelBody()).inPieces(baseModelBody().size() / 10 + 1, 200));
    ModelStore& store = makeStore();
    store.download(base());
    ASSERT_TRUE(QTest::qWaitFor([&store] { return store.downloading().value(kBase) > 0; }, 60000));
    ASSERT_EQ(tree(modelsDir()).size(), 1); // the partial file

    store_.reset();
    EXPECT_EQ(text(tree(modelsDir())), "");
}

// Each broken reply is served for the base model (not installed) and for the
// small model (installed, with a good file that must survive); both say why
// they failed.
TEST_F(ModelStoreTest, FailedDownloadsLeaveNoFileKeepTheInstalledOneAndSayWhy)
{
    const QByteArray& body = baseModelBody();
    using Reason = DownloadFailure::Reason;
    struct Case {
        const char* name;
        FakeHttpResponse response;
        DownloadFailure failure;
        bool noServer = false;
    };
    const Case cases[] = {
        {"404 with a model-sized body", FakeHttpResponse::withStatus(404, body), {Reason::Status, 404, {}}},
        {"500", FakeHttpResponse::withStatus(500, "Internal error"), {Reason::Status, 500, {}}},
        {"reset mid-body", FakeHttpResponse::ok(body).cutAfter(1024 * 1024, Cut::Reset), {Reason::BrokenOff, 0, {}}},
        {"whole body then reset",
         FakeHttpResponse::ok(body).cutAfter(body.size() - 1, Cut::Reset),
         {Reason::BrokenOff, 0, {}}},
        {"closed short of Content-Length",
         FakeHttpResponse::ok(body).announcing(body.size() + 1000).cutAfter(body.size(), Cut::Close),
         {Reason::BrokenOff, 0, {}}},
        {"chunked body closed before its end",
         FakeHttpResponse::ok(body).framed(Framing::Chunked).cutAfter(body.size(), Cut::Close),
         {Reason::BrokenOff, 0, {}}},
        {"complete 200 below the installed size",
         FakeHttpResponse::ok("<html>Too many requests</html>", "text/html"),
         {Reason::TooSmall, 0, {}}},
        {"redirect to ftp",
         FakeHttpResponse::redirect("ftp://127.0.0.1/ggml-base-q5_1.bin"),
         {Reason::RefusedAddress, 0, {}}},
        {"redirect to file", FakeHttpResponse::redirect("file:///etc/passwd"), {Reason::RefusedAddress, 0, {}}},
        {"nothing listening", FakeHttpResponse(), {Reason::NoConnection, 0, {}}, true},
    };

    const QString smallPath = modelsDir() + QStringLiteral("/ggml-small-q5_1.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(modelsDir()).removeRecursively();
        writeFile(smallPath, small().installedThresholdBytes() + 1, "GOOD small model");
        const FileIdentity good = FileIdentity::of(smallPath);
        ModelStore& store = makeStore();
        ASSERT_EQ(ids(store.installed()), ids({kSmall}));
        const QStringList before = tree(modelsDir());
        if (c.noServer) {
            QTcpServer closed;
            ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
            const quint16 port = closed.serverPort();
            closed.close();
            setRepositoryBase(QStringLiteral("http://127.0.0.1:%1/repo/").arg(port));
        }
        server_.route(repoPath(base().fileName), c.response);
        server_.route(repoPath(small().fileName), c.response);

        store.download(base());
        store.download(small());
        ASSERT_TRUE(waitUntilIdle(store));

        EXPECT_EQ(ids(store.installed()), ids({kSmall}));
        EXPECT_EQ(FileIdentity::of(smallPath), good);
        EXPECT_EQ(text(tree(modelsDir())), text(before));
        EXPECT_EQ(text(tree(path(QStringLiteral("tmp")))), "");
        for (const QString& id : {kBase, kSmall}) {
            const std::optional<DownloadFailure> failure = store.downloadFailure(id);
            ASSERT_TRUE(failure.has_value()) << id.toStdString();
            EXPECT_EQ(failure->text().toStdString(), c.failure.text().toStdString());
            EXPECT_EQ(failure->status, c.failure.status);
        }
    }
}

TEST_F(ModelStoreTest, AFailureIsClearedWhenTheNextDownloadStartsAndItsTextNamesTheReason)
{
    server_.route(repoPath(base().fileName), FakeHttpResponse::withStatus(503));
    ModelStore& store = makeStore();
    QSignalSpy failures(&store, &ModelStore::downloadFailuresChanged);
    store.download(base());
    ASSERT_TRUE(waitUntilIdle(store));
    ASSERT_TRUE(store.downloadFailure(kBase).has_value());
    EXPECT_EQ(store.downloadFailure(kBase)->text(),
              QStringLiteral("Download fehlgeschlagen: der Server antwortet mit Status 503"));
    EXPECT_FALSE(store.downloadFailure(kSmall).has_value());
    EXPECT_EQ(failures.count(), 1);

    server_.route(repoPath(base().fileName), FakeHttpResponse::ok(baseModelBody()).inPieces(1024 * 1024, 20));
    store.download(base());
    EXPECT_FALSE(store.downloadFailure(kBase).has_value()) << "cleared as the new download starts";
    EXPECT_EQ(failures.count(), 2);
    ASSERT_TRUE(waitUntilIdle(store));
    EXPECT_TRUE(store.installed().contains(kBase));
    EXPECT_FALSE(store.downloadFailure(kBase).has_value());
    EXPECT_EQ(failures.count(), 2);

    // Each reason in the looked-up words the row shows.
    using Reason = DownloadFailure::Reason;
    const std::pair<DownloadFailure, const char*> texts[] = {
        {{Reason::NoConnection, 0, {}}, "Download fehlgeschlagen: keine Verbindung zum Server"},
        {{Reason::BrokenOff, 0, {}}, "Download fehlgeschlagen: Übertragung abgebrochen"},
        {{Reason::TooSmall, 0, {}}, "Download fehlgeschlagen: Datei unvollständig"},
        {{Reason::RefusedAddress, 0, {}}, "Download fehlgeschlagen: Adresse abgelehnt"},
        {{Reason::Disk, 0, QStringLiteral("No space left on device")},
         "Download fehlgeschlagen: Speichern fehlgeschlagen (No space left on device)"},
        {{Reason::Unpack, 0, {}}, "Download fehlgeschlagen: Archiv konnte nicht entpackt werden"},
    };
    for (const auto& [failure, expected] : texts)
        EXPECT_EQ(failure.text().toStdString(), expected);
}

// Another copy of the program starting on the same models folder clears only
// what crashed downloads left, never the running work of this one.
TEST_F(ModelStoreTest, AnotherRunningCopyLeavesRunningDownloadsAndUnpackingAlone)
{
    server_.route(repoPath(base().fileName),
                  FakeHttpResponse::ok(baseModelBody()).inPieces(baseModelBody().size() / 8 + 1, 100));
    ModelStore& first = makeStore();
    first.download(base());
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.downloading().value(kBase) > 0; }, 60000));
    // An unpacking of the first copy, and what a crash left behind.
    FileOps::UniqueFd unpacking;
    ASSERT_TRUE(FileOps::createHeld(modelsDir() + QStringLiteral("/.unpack-running"), true, unpacking).ok());
    writeFile(modelsDir() + QStringLiteral("/.unpack-running/ggml-base-encoder.mlmodelc/x"), 10);
    writeFile(modelsDir() + QStringLiteral("/.download-crashed.part"), 1000);
    writeFile(modelsDir() + QStringLiteral("/.unpack-crashed/ggml-base-encoder.mlmodelc/x"), 10);
    const QStringList running
        = tree(modelsDir()).filter(QRegularExpression(QStringLiteral("^\\.download-(?!crashed)")));
    ASSERT_EQ(running.size(), 1);

    const ModelStore second(*settings_, modelsDir(), QString());
    const QStringList after = tree(modelsDir());
    EXPECT_TRUE(after.filter(QStringLiteral("crashed")).isEmpty()) << text(after);
    EXPECT_EQ(after.filter(QRegularExpression(QStringLiteral("^\\.download-"))).size(), 1) << text(after);
    EXPECT_TRUE(after.contains(QStringLiteral(".unpack-running/ggml-base-encoder.mlmodelc/x 10"))) << text(after);

    ASSERT_TRUE(waitUntilIdle(first));
    EXPECT_FALSE(first.downloadFailure(kBase).has_value());
    EXPECT_EQ(ids(first.installed()), ids({kBase}));
    EXPECT_EQ(QFileInfo(first.modelPath(base())).size(), baseModelBody().size());

    // Once the work ends, its leftovers are no longer held.
    unpacking.reset();
    const ModelStore third(*settings_, modelsDir(), QString());
    EXPECT_EQ(text(tree(modelsDir())), text({QStringLiteral("ggml-base-q5_1.bin %1").arg(baseModelBody().size())}));
}

TEST_F(ModelStoreTest, InstalledTestIsTheFileSizeAloneAndEncodersAnyEntry)
{
    const qint64 baseThreshold = base().installedThresholdBytes();
    // Exactly the threshold: no; one byte more with any content: yes; a folder: no.
    writeFile(modelsDir() + QStringLiteral("/ggml-base-q5_1.bin"), baseThreshold);
    writeFile(modelsDir() + QStringLiteral("/ggml-small-q5_1.bin"), small().installedThresholdBytes() + 1,
              "any content at all");
    QDir().mkpath(modelsDir() + QStringLiteral("/ggml-medium-q5_0.bin"));
    // An empty folder and a plain file under an encoder's name: both count.
    QDir().mkpath(modelsDir() + QStringLiteral("/ggml-base-encoder.mlmodelc"));
    writeFile(modelsDir() + QStringLiteral("/ggml-large-v3-turbo-encoder.mlmodelc"), 0);
    ModelStore& store = makeStore();

    EXPECT_EQ(ids(store.installed()), ids({kSmall}));
    EXPECT_EQ(store.firstInstalled().value_or(WhisperModel()).id, kSmall);
    // Encoders count whatever the model files are.
    EXPECT_EQ(ids(store.coreMLInstalled()), ids({kBase, QStringLiteral("large-v3-turbo-q5_0")}));
    EXPECT_FALSE(store.isInstalled(model("large-v3-turbo-q5_0")));

    QSignalSpy installedChanges(&store, &ModelStore::installedChanged);
    ASSERT_TRUE(QFile::resize(store.modelPath(base()), baseThreshold + 1));
    store.refresh();
    EXPECT_EQ(ids(store.installed()), ids({kBase, kSmall}));
    store.refresh();
    EXPECT_EQ(installedChanges.count(), 1);

    // The installed rows in catalog order, whatever order the set keeps.
    writeFile(store.modelPath(model("large-v3-turbo-q5_0")),
              model("large-v3-turbo-q5_0").installedThresholdBytes() + 1);
    store.deleteModel(base());
    QStringList order;
    for (const WhisperModel& installed : store.installedModels())
        order << installed.id;
    EXPECT_EQ(text(order), text({kSmall, QStringLiteral("large-v3-turbo-q5_0")}));
    EXPECT_EQ(store.firstInstalled().value_or(WhisperModel()).id, kSmall);
    store.deleteModel(small());
    store.deleteModel(model("large-v3-turbo-q5_0"));
    EXPECT_FALSE(store.firstInstalled().has_value());
}

TEST_F(ModelStoreTest, DeletingRemovesExactlyThatModelsFiles)
{
    writeFile(modelsDir() + QStringLiteral("/ggml-base-q5_1.bin"), base().installedThresholdBytes() + 1);
    writeFile(modelsDir() + QStringLiteral("/ggml-base-encoder.mlmodelc/coremldata.bin"), 10);
    writeFile(modelsDir() + QStringLiteral("/ggml-small-q5_1.bin"), small().installedThresholdBytes() + 1);
    writeFile(modelsDir() + QStringLiteral("/ggml-base-q5_1.bin.notes"), 5);
    writeFile(modelsDir() + QStringLiteral("/speakers/segmentation.onnx"), 20);
    writeFile(path(QStringLiteral("outside/keep.txt")), 4, "keep");
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("outside")), modelsDir() + QStringLiteral("/ggml-small-encoder.mlmodelc")));
    ModelStore& store = makeStore();
    ASSERT_EQ(ids(store.installed()), ids({kBase, kSmall}));
    ASSERT_EQ(ids(store.coreMLInstalled()), ids({kBase, kSmall}));
    QStringList expected = tree(modelsDir());

    store.deleteModel(base());
    expected.removeAll(QStringLiteral("ggml-base-q5_1.bin %1").arg(base().installedThresholdBytes() + 1));
    EXPECT_EQ(text(tree(modelsDir())), text(expected));
    EXPECT_EQ(ids(store.installed()), ids({kSmall}));
    EXPECT_EQ(ids(store.coreMLInstalled()), ids({kBase, kSmall})); // the encoder stays

    store.deleteCoreML(base());
    expected = expected.filter(QRegularExpression(QStringLiteral("^(?!ggml-base-encoder\\.mlmodelc)")));
    EXPECT_EQ(text(tree(modelsDir())), text(expected));

    // An encoder that is a link goes as a link; what it points at stays.
    store.deleteCoreML(small());
    expected = expected.filter(QRegularExpression(QStringLiteral("^(?!ggml-small-encoder\\.mlmodelc)")));
    EXPECT_EQ(text(tree(modelsDir())), text(expected));
    EXPECT_EQ(readHead(path(QStringLiteral("outside/keep.txt")), 4), "keep");
    EXPECT_TRUE(store.coreMLInstalled().isEmpty());
    EXPECT_EQ(ids(store.installed()), ids({kSmall}));
}

TEST_F(ModelStoreTest, StartUpCopiesTheDevelopmentModelOnlyIntoAnEmptySlotAndClearsLeftovers)
{
    writeFile(devSource(), small().installedThresholdBytes() + 1, "developer copy");
    writeFile(modelsDir() + QStringLiteral("/.download-0c6f.part"), 1000);
    writeFile(modelsDir() + QStringLiteral("/.unpack-9a1e/ggml-base-encoder.mlmodelc/x"), 10);
    writeFile(modelsDir() + QStringLiteral("/.config"), 1); // not ours: stays

    {
        ModelStore& store = makeStore();
        EXPECT_EQ(ids(store.installed()), ids({kSmall}));
        EXPECT_EQ(readHead(store.modelPath(small()), 14), "developer copy");
        EXPECT_EQ(text(tree(modelsDir())),
                  text({QStringLiteral(".config 1"),
                        QStringLiteral("ggml-small-q5_1.bin %1").arg(small().installedThresholdBytes() + 1)}));
    }

    // A file already there is never replaced, even one too small to count.
    writeFile(modelsDir() + QStringLiteral("/ggml-small-q5_1.bin"), 7, "partial");
    ModelStore& store = makeStore();
    EXPECT_TRUE(store.installed().isEmpty());
    EXPECT_EQ(readHead(store.modelPath(small()), 100), "partial");
}

TEST_F(ModelStoreTest, DefaultFoldersAreTheApplicationDataFolderAndTheHomeFolder)
{
    EXPECT_EQ(ModelStore::defaultModelsDir(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                  + QStringLiteral("/Parlenta/models"));
    EXPECT_EQ(ModelStore::defaultDevModelSource(),
              QDir::homePath() + QStringLiteral("/Developer/Parlenta/models/ggml-small-q5_1.bin"));
}

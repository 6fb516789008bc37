// The bundle folder layout and the document "parlenta.json" on real files.
#include "bundlestore.h"
#include "librarytestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>

#include <sys/resource.h>
#include <unistd.h>

namespace {

QDateTime localTime(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 1, 5), QTime(hour, minute, second, ms), Qt::LocalTime);
}

class BundleStoreTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        root = path(QStringLiteral("Aufnahmen"));
        audio = path(QStringLiteral("x.WAV"));
        writeAll(audio, QByteArray("RIFF-not-really-audio"));
    }

    LoadedBundle createAt(const QDateTime& time, const QString& name = QStringLiteral("Vortrag.mp3"))
    {
        return BundleStore::create(root, name, time, audio,
                                   resultOf({segment(0, 1000, QStringLiteral("a"))}, QStringLiteral("a")));
    }

    // Writes a bundle folder by hand with the given document text.
    QString handMade(const QString& name, const QByteArray& document)
    {
        const QString folder = root + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(folder));
        writeAll(folder + QStringLiteral("/parlenta.json"), document);
        return folder;
    }

    QString root;
    QString audio;
};

QStringList listedNames(const QList<LoadedBundle>& bundles)
{
    QStringList names;
    for (const LoadedBundle& bundle : bundles)
        names.append(QFileInfo(bundle.folder).fileName());
    return names;
}

} // namespace

TEST_F(BundleStoreTest, CreateWritesTheFolderAudioCopyAndDocument)
{
    const QList<TranscriptWord> words = {{QStringLiteral("Hallo"), 0, 900}, {QStringLiteral("\"Welt\""), 1000, 2500}};
    TranscriptionResult result = resultOf({segment(0, 2500, QStringLiteral("Hallo \"Welt\""), words),
                                           segment(2500, 4000, QStringLiteral("a/b\\c\ttab\u0001"))},
                                          QStringLiteral("Hallo \"Welt\" a/b\\c\ttab\u0001"));
    const QDateTime createdAt = localTime(9, 26, 53, 789);

    const LoadedBundle bundle
        = BundleStore::create(root, QStringLiteral("Gespräch: Teil 1/2.m4a"), createdAt, audio, result);

    const QString folder = root + QStringLiteral("/2026-01-05_09-26-53_Gespräch- Teil 1-2");
    EXPECT_EQ(bundle.id(), folder);
    EXPECT_EQ(bundle.folder, folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({QStringLiteral("audio.WAV"), QStringLiteral("parlenta.json")}));
    EXPECT_EQ(readAll(folder + QStringLiteral("/audio.WAV")), readAll(audio));

    const QByteArray expected = R"({
  "displayName" : "Gespräch: Teil 1\/2.m4a",
  "createdAt" : "2026-01-05T08:26:53Z",
  "language" : "de",
  "processingSeconds" : 1.25,
  "audioFileName" : "audio.WAV",
  "segments" : [
    {
      "startMs" : 0,
      "endMs" : 2500,
      "text" : "Hallo \"Welt\"",
      "words" : [
        {
          "text" : "Hallo",
          "startMs" : 0,
          "endMs" : 900
        },
        {
          "text" : "\"Welt\"",
          "startMs" : 1000,
          "endMs" : 2500
        }
      ]
    },
    {
      "startMs" : 2500,
      "endMs" : 4000,
      "text" : "a\/b\\c\ttab\u0001",
      "words" : []
    }
  ],
  "fullText" : "Hallo \"Welt\" a\/b\\c\ttab\u0001",
  "smoothed" : {}
})";
    EXPECT_EQ(readAll(folder + QStringLiteral("/parlenta.json")), expected);

    // In memory the time keeps its fraction; read back it is the stored second.
    EXPECT_EQ(bundle.data.createdAt, createdAt);
    const QList<LoadedBundle> listed = BundleStore::list(root);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().data.createdAt, localTime(9, 26, 53));
    BundleData withoutFraction = bundle.data;
    withoutFraction.createdAt = localTime(9, 26, 53);
    EXPECT_EQ(listed.first().data, withoutFraction);
}

TEST_F(BundleStoreTest, CreateMakesTheFolderUnique)
{
    const QDateTime time = localTime(9, 26, 53);
    EXPECT_TRUE(createAt(time).folder.endsWith(QStringLiteral("_Vortrag")));
    EXPECT_TRUE(createAt(time).folder.endsWith(QStringLiteral("_Vortrag-2")));
    // A dangling symbolic link takes its name too; a suffix is never stacked.
    ASSERT_EQ(::symlink("/nonexistent",
                        QFile::encodeName(root + QStringLiteral("/2026-01-05_09-26-53_Vortrag-3")).constData()),
              0);
    EXPECT_TRUE(createAt(time).folder.endsWith(QStringLiteral("_Vortrag-4")));
    EXPECT_TRUE(createAt(time).folder.endsWith(QStringLiteral("_Vortrag-5")));
    EXPECT_EQ(BundleStore::list(root).size(), 4);
}

// Sixty characters of a script with several bytes each can pass the 255 bytes
// a file name may hold; the name is then cut further at a character boundary,
// so the bundle is still made, a taken name still gets its "-2", and both list.
TEST_F(BundleStoreTest, NamesBeyondTheFileSystemLimitAreCutAtACharacter)
{
    const QString time = QStringLiteral("2026-01-05_09-26-53_");
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // 8 bytes
    const QString heavy = QStringLiteral("a") + QStringLiteral("\u0301").repeated(150); // one character, 301 bytes
    const QString hindi
        = QStringLiteral("\u0939\u093F\u0902\u0926\u0940 \u092A\u0949\u0921\u0915\u093E\u0938\u094D\u091F ");
    const struct {
        QString displayName;
        QString name; // empty: only the limits are checked
    } cases[] = {
        {flag.repeated(61), flag.repeated(28)}, // 224 bytes are left beside the time
        {heavy + QStringLiteral(".mp3"), QStringLiteral("Parlenta")},
        {hindi.repeated(10), QString()},
    };
    int offset = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayName.toStdString());
        const QDateTime at = localTime(9, 26, 53 + offset++);
        const LoadedBundle first = BundleStore::create(root, c.displayName, at, audio, resultOf({}));
        const LoadedBundle second = BundleStore::create(root, c.displayName, at, audio, resultOf({}));
        const QString name = QFileInfo(first.folder).fileName();
        EXPECT_LE(QFile::encodeName(name).size() + 2, 255);
        EXPECT_EQ(QFileInfo(second.folder).fileName(), name + QStringLiteral("-2"));
        if (!c.name.isEmpty()) {
            EXPECT_EQ(name.mid(time.size()), c.name);
        } else {
            const QString full = BundleStore::folderName(c.displayName, at);
            EXPECT_TRUE(full.startsWith(name));
            EXPECT_LT(name.size(), full.size());
        }
        EXPECT_EQ(first.data.displayName, c.displayName);
    }
    EXPECT_EQ(BundleStore::list(root).size(), 6);
}

TEST_F(BundleStoreTest, AudioCopyIsNamedByTheSourceExtension)
{
    const QString noExtension = path(QStringLiteral("aufnahme"));
    writeAll(noExtension, QByteArray("data"));
    const struct {
        QString source;
        QString audioName;
        bool copied;
    } cases[] = {
        {audio, QStringLiteral("audio.WAV"), true},
        {noExtension, QStringLiteral("audio.m4a"), true},
        {path(QStringLiteral("fehlt.mp3")), QStringLiteral("audio.mp3"), false},
    };
    int second = 0;
    for (const auto& c : cases) {
        const LoadedBundle bundle
            = BundleStore::create(root, QStringLiteral("n"), localTime(10, 0, second++), c.source, resultOf({}));
        EXPECT_EQ(bundle.data.audioFileName, c.audioName);
        EXPECT_EQ(QFileInfo::exists(bundle.folder + u'/' + c.audioName), c.copied) << c.audioName.toStdString();
        EXPECT_TRUE(QFileInfo::exists(bundle.folder + QStringLiteral("/parlenta.json")));
    }
}

TEST_F(BundleStoreTest, CreateThrowsWhenTheFolderCannotBeMade)
{
    writeAll(path(QStringLiteral("file")), QByteArray("x"));
    EXPECT_THROW(BundleStore::create(path(QStringLiteral("file/Aufnahmen")), QStringLiteral("a"), localTime(9, 0, 0),
                                     audio, resultOf({})),
                 BundleStoreError);
}

TEST_F(BundleStoreTest, CreateThrowsWhenTheDocumentCannotBeEncoded)
{
    TranscriptionResult result = resultOf({});
    result.processingSeconds = std::numeric_limits<double>::infinity();
    EXPECT_THROW(BundleStore::create(root, QStringLiteral("a"), localTime(9, 0, 0), audio, result), BundleStoreError);
    // Nothing is left, not even the hidden staging folder with the audio copy.
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(BundleStore::list(root).isEmpty());
}

TEST_F(BundleStoreTest, ListsNewestFirstAndSkipsWhatCannotBeRead)
{
    handMade(QStringLiteral("old"), documentWith({}, {}, "2026-01-05T08:00:00Z"));
    handMade(QStringLiteral("new"), documentWith({}, {}, "2026-01-05T10:00:00+01:00"));
    handMade(QStringLiteral(".hidden"), documentWith({}, {}, "2026-01-05T08:30:00Z"));
    // Listed although segments lack "words" and an unknown key is present.
    handMade(QStringLiteral("nowords"),
             documentWith(R"(, "words" : [ { "text" : "a", "startMs" : 0, "endMs" : 900 } ])", R"(, "extra" : 1)",
                          "2026-01-05T07:00:00Z"));
    handMade(QStringLiteral("nullable"),
             documentWith(R"("fullText" : "a")", R"("fullText" : "a", "speakerText" : null, "corrections" : null)",
                          "2026-01-05T06:00:00.250Z"));

    // Not listed: a folder without a document, and documents that do not
    // decode (every such document is in the codec's table).
    QDir().mkpath(root + QStringLiteral("/empty"));
    const QByteArray valid = documentWith();
    handMade(QStringLiteral("truncated"), valid.left(valid.size() / 2));
    handMade(QStringLiteral("secondsastext"),
             documentWith(R"("processingSeconds" : 2.5)", R"("processingSeconds" : "2.5")"));
    handMade(QStringLiteral("nodatezone"), documentWith({}, {}, "2026-01-05T08:26:53"));
    handMade(QStringLiteral("array"), QByteArray("[]"));

    // Links and plain files are never followed.
    const QString outside = path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    writeAll(outside + QStringLiteral("/parlenta.json"), documentWith({}, {}, "2026-01-05T12:00:00Z"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(root + QStringLiteral("/link")).constData()),
              0);
    QDir().mkpath(root + QStringLiteral("/doclink"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside + QStringLiteral("/parlenta.json")).constData(),
                        QFile::encodeName(root + QStringLiteral("/doclink/parlenta.json")).constData()),
              0);
    writeAll(root + QStringLiteral("/file.json"), documentWith());

    const QList<LoadedBundle> bundles = BundleStore::list(root);
    EXPECT_EQ(listedNames(bundles),
              QStringList({QStringLiteral("new"), QStringLiteral(".hidden"), QStringLiteral("old"),
                           QStringLiteral("nowords"), QStringLiteral("nullable")}));
    ASSERT_EQ(bundles.size(), 5);
    EXPECT_EQ(bundles[0].data.createdAt, QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(bundles[0].data.segments.first().words, QList<StoredWord>({{QStringLiteral("a"), 0, 900}}));
    EXPECT_EQ(bundles[3].data.segments.first().words, std::nullopt);
    EXPECT_EQ(bundles[4].data.speakerText, std::nullopt);
    EXPECT_EQ(bundles[4].data.corrections, std::nullopt);
    EXPECT_EQ(bundles[4].data.createdAt, QDateTime(QDate(2026, 1, 5), QTime(6, 0, 0, 250), Qt::UTC));
}

TEST_F(BundleStoreTest, EqualTimesKeepTheDirectoryOrder)
{
    for (const char* name : {"b", "a", "d", "c"})
        handMade(QString::fromLatin1(name), documentWith());
    const QStringList directoryOrder = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    EXPECT_EQ(listedNames(BundleStore::list(root)), directoryOrder);
}

TEST_F(BundleStoreTest, UpdatesKeepEveryOtherField)
{
    const QString folder
        = handMade(QStringLiteral("b"), documentWith(R"("fullText" : "a")", R"("fullText" : "a", "unknown" : true)"));
    const BundleData before = *BundleStore::decode(readAll(folder + QStringLiteral("/parlenta.json")));

    BundleStore::saveSmoothed(folder, 2, QStringLiteral("zwei/2"));
    Correction correction{QUuid::createUuid(), QStringLiteral("ab"), QStringLiteral("x"), true, false};
    BundleStore::saveCorrections(folder, {correction});
    BundleStore::saveSpeakerText(folder, QString());

    const QByteArray bytes = readAll(folder + QStringLiteral("/parlenta.json"));
    const std::optional<BundleData> after = BundleStore::decode(bytes);
    ASSERT_TRUE(after);
    BundleData expected = before;
    expected.smoothed.insert(QStringLiteral("2"), QStringLiteral("zwei/2"));
    expected.corrections = QList<Correction>{correction};
    expected.speakerText = QString();
    EXPECT_EQ(*after, expected);
    EXPECT_FALSE(bytes.contains("unknown")); // unknown keys go at the first update
    EXPECT_TRUE(bytes.contains(R"("speakerText" : "")"));
    EXPECT_TRUE(bytes.contains(R"("2" : "zwei\/2")"));
    EXPECT_TRUE(bytes.contains("\"id\" : \"" + correction.id.toString(QUuid::WithoutBraces).toUpper().toUtf8() + '"'));

    // An empty list removes the key.
    BundleStore::saveCorrections(folder, {});
    const QByteArray cleared = readAll(folder + QStringLiteral("/parlenta.json"));
    EXPECT_FALSE(cleared.contains("corrections"));
    expected.corrections.reset();
    EXPECT_EQ(*BundleStore::decode(cleared), expected);
}

TEST_F(BundleStoreTest, UpdatesOfUnreadableDocumentsWriteNothing)
{
    const QByteArray broken = documentWith(R"("language" : "de")", R"("language" : 7)");
    const QString folder = handMade(QStringLiteral("broken"), broken);
    const QString missing = root + QStringLiteral("/missing");
    QDir().mkpath(missing);
    for (const QString& bundle : {folder, missing, root + QStringLiteral("/nonexistent")}) {
        EXPECT_FALSE(BundleStore::saveSmoothed(bundle, 1, QStringLiteral("x")).ok());
        EXPECT_FALSE(BundleStore::saveCorrections(bundle, {}).ok());
        EXPECT_FALSE(BundleStore::saveSpeakerText(bundle, QStringLiteral("x")).ok());
    }
    EXPECT_EQ(readAll(folder + QStringLiteral("/parlenta.json")), broken);
    EXPECT_FALSE(QFileInfo::exists(missing + QStringLiteral("/parlenta.json")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/nonexistent")));
}

// A write that breaks off (the file-size limit stands in for a full disk)
// leaves the previous document whole: the new one is written beside it and
// only replaces it when complete.
TEST_F(BundleStoreTest, FailedWriteLeavesThePreviousDocument)
{
    const QString folder = createAt(localTime(9, 0, 0)).folder;
    const QString document = folder + QStringLiteral("/parlenta.json");
    const QByteArray previous = readAll(document);

    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = static_cast<rlim_t>(previous.size() + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const FileOps::Result speaker = BundleStore::saveSpeakerText(folder, QString(100000, u's'));
    const FileOps::Result smoothed = BundleStore::saveSmoothed(folder, 1, QString(100000, u's'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(speaker.errorNumber, EFBIG) << speaker.error.toStdString();
    EXPECT_EQ(smoothed.errorNumber, EFBIG);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(readAll(document), previous);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("audio.WAV"), QStringLiteral("parlenta.json")}));
    EXPECT_EQ(BundleStore::list(root).size(), 1);

    // A temporary file left behind by an earlier crash changes nothing.
    writeAll(folder + QStringLiteral("/.parlenta-0123456789abcdef.tmp"), previous.left(20));
    EXPECT_TRUE(BundleStore::saveSpeakerText(folder, QStringLiteral("Sprecher 1: Hallo")).ok());
    EXPECT_EQ(BundleStore::list(root).value(0).data.speakerText, QStringLiteral("Sprecher 1: Hallo"));
}

TEST_F(BundleStoreTest, RemoveNeverFollowsALink)
{
    const QString outside = path(QStringLiteral("outside"));
    QDir().mkpath(outside + QStringLiteral("/inner"));
    writeAll(outside + QStringLiteral("/keep.txt"), QByteArray("keep"));

    const QString folder = createAt(localTime(9, 0, 0)).folder;
    QDir().mkpath(folder + QStringLiteral("/.sub/deeper"));
    writeAll(folder + QStringLiteral("/.sub/deeper/f"), QByteArray("x"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(folder + QStringLiteral("/.sub/link")).constData()),
              0);
    BundleStore::remove(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));

    // A bundle path that is itself a link: the link goes, its target stays.
    const QString link = root + QStringLiteral("/link");
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(link).constData()), 0);
    BundleStore::remove(link);
    EXPECT_FALSE(QFileInfo(link).isSymLink());

    BundleStore::remove(root + QStringLiteral("/nonexistent"));
    EXPECT_EQ(readAll(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
    EXPECT_TRUE(QFileInfo(outside + QStringLiteral("/inner")).isDir());
    EXPECT_TRUE(QFileInfo(root).isDir());
}

TEST(BundleStoreRoot, IsTheRecordingsFolderOfTheAppDataAndExists)
{
    // Under test mode this is the test location, never the user's own data.
    const QString root = BundleStore::root();
    EXPECT_TRUE(root.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    EXPECT_TRUE(root.contains(QStringLiteral("/.qttest/")));
    EXPECT_TRUE(root.endsWith(QStringLiteral("/Parlenta/Aufnahmen")));
    EXPECT_TRUE(QFileInfo(root).isDir());
}

// A staging folder is left only by a crash, or belongs to a bundle another
// running program is putting together right now (it holds it locked).
TEST_F(BundleStoreTest, StartUpCleanUpRemovesOnlyUnheldStagingFolders)
{
    const QString leftover = root + QStringLiteral("/.staging-0123456789abcdef0123456789abcdef");
    const QString held = root + QStringLiteral("/.staging-fedcba9876543210fedcba9876543210");
    for (const QString& folder : {leftover, held}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        writeAll(folder + QStringLiteral("/parlenta.json"), documentWith());
        writeAll(folder + QStringLiteral("/audio.wav"), QByteArray("a"));
    }
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    createAt(localTime(9, 0, 0));

    // A complete document in a staging folder is still not a bundle.
    EXPECT_EQ(BundleStore::list(root).size(), 1);
    BundleStore::removeStaleStaging(root);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(held + QStringLiteral("/parlenta.json")));
    ::close(fd);
    BundleStore::removeStaleStaging(root);
    EXPECT_FALSE(QFileInfo::exists(held));
    EXPECT_EQ(BundleStore::list(root).size(), 1);
}

TEST_F(BundleStoreTest, AHugeDisplayNameIsCutWhenReadAndWhenStored)
{
    const QString huge = QStringLiteral("Folge ") + QString(8 << 20, u'x');
    const QString cut = QStringLiteral("Folge ") + QString(993, u'x') + u'…';
    const QString folder = handMade(QStringLiteral("hand"), documentWith("\"Hand.wav\"", '"' + huge.toUtf8() + '"'));
    const std::optional<LoadedBundle> read = BundleStore::read(folder);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->data.displayName, cut);
    EXPECT_EQ(BundleStore::list(root).value(0).data.displayName, cut);

    const LoadedBundle created = createAt(localTime(9, 0, 0), huge);
    EXPECT_EQ(created.data.displayName, cut);
    EXPECT_EQ(BundleStore::read(created.folder)->data.displayName, cut);
    EXPECT_LT(QFileInfo(created.folder + QStringLiteral("/parlenta.json")).size(), 10000);
}

// What a write cut short (a crash, a kill) leaves beside a document or the
// library index goes at the next start; a write under way keeps its file.
TEST_F(BundleStoreTest, StartUpCleanUpRemovesTheTemporaryFilesOfWritesCutShort)
{
    const QString folder = createAt(localTime(9, 0, 0)).folder;
    const QString inBundle = folder + QStringLiteral("/.parlenta-0123456789abcdef.tmp");
    const QString inRoot = root + QStringLiteral("/.parlenta-abcdef0123456789.tmp");
    writeAll(inBundle, QByteArray("{\"displayName\""));
    writeAll(inRoot, QByteArray("{\"format\""));
    FileOps::UniqueFd held;
    const QString writing = folder + QStringLiteral("/.parlenta-00000000000000ff.tmp");
    ASSERT_TRUE(FileOps::createHeld(writing, false, held).ok());
    // A link among the bundles is never entered.
    const QString outside = path(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    writeAll(outside + QStringLiteral("/.parlenta-1111111111111111.tmp"), QByteArray("not ours"));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/link")));

    BundleStore::removeStaleTemporaries(root);
    EXPECT_FALSE(FileOps::entryExists(inBundle));
    EXPECT_FALSE(FileOps::entryExists(inRoot));
    EXPECT_TRUE(FileOps::entryExists(writing));
    EXPECT_TRUE(FileOps::entryExists(outside + QStringLiteral("/.parlenta-1111111111111111.tmp")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({QStringLiteral("audio.WAV"), QStringLiteral("parlenta.json")}));
    EXPECT_EQ(BundleStore::list(root).size(), 1);
}

// Updates of one document that run at the same time (as from two running
// copies of the program) each start from the other's result: none is lost.
TEST_F(BundleStoreTest, UpdatesAtTheSameTimeLoseNoChange)
{
    const QString folder = createAt(localTime(9, 0, 0)).folder;
    constexpr int kWriters = 4;
    constexpr int kRules = 25;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int writer = 0; writer < kWriters; ++writer) {
        writers.emplace_back([&, writer] {
            for (int index = 0; index < kRules; ++index) {
                const Correction added{QUuid::createUuid(), QStringLiteral("%1-%2").arg(writer).arg(index),
                                       QStringLiteral("x"), false, false};
                const FileOps::Result result = BundleStore::update(folder, [&](BundleData& data) {
                    QList<Correction> rules = data.corrections.value_or(QList<Correction>());
                    rules.append(added);
                    data.corrections = rules;
                });
                if (!result.ok())
                    ++failures;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(failures, 0);
    const std::optional<LoadedBundle> read = BundleStore::read(folder);
    ASSERT_TRUE(read && read->data.corrections);
    EXPECT_EQ(read->data.corrections->size(), kWriters * kRules);
}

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

// A valid document in which one fragment can be swapped for another.
QByteArray documentWith(const QByteArray& from = {}, const QByteArray& to = {},
                        const QByteArray& createdAt = "2026-01-05T08:26:53Z")
{
    QByteArray document = R"({
  "displayName" : "Hand.wav",
  "createdAt" : ")"
        + createdAt + R"(",
  "language" : "de",
  "processingSeconds" : 2.5,
  "audioFileName" : "audio.wav",
  "segments" : [ { "startMs" : 0, "endMs" : 1000, "text" : "a", "words" : [ { "text" : "a", "startMs" : 0, "endMs" : 900 } ] } ],
  "fullText" : "a",
  "smoothed" : { "1" : "eins" }
})";
    if (!from.isEmpty()) {
        EXPECT_TRUE(document.contains(from)) << from.toStdString();
        document.replace(from, to);
    }
    return document;
}

QStringList listedNames(const QList<LoadedBundle>& bundles)
{
    QStringList names;
    for (const LoadedBundle& bundle : bundles)
        names.append(QFileInfo(bundle.folder).fileName());
    return names;
}

} // namespace

TEST(BundleFolderName, CleansTheDisplayName)
{
    const QDateTime time = localTime(9, 26, 53);
    const QString seventy(70, u'x');
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const struct {
        QString displayName;
        QString name;
    } cases[] = {
        {QStringLiteral("Gespräch: Teil 1/2.m4a"), QStringLiteral("Gespräch- Teil 1-2")},
        {QStringLiteral("a?b*c.wav"), QStringLiteral("a-b-c")},
        {QStringLiteral("???.mp3"), QStringLiteral("---")},
        {QString(), QStringLiteral("Parlenta")},
        {QStringLiteral(".wav"), QStringLiteral(".wav")}, // a leading period opens a name, not an extension
        {QStringLiteral(" \u00A0.wav"), QStringLiteral("Parlenta")},
        {QStringLiteral(" \t\u00A0.wav"), QStringLiteral("-")}, // a tab is a control character
        {QStringLiteral("   "), QStringLiteral("Parlenta")},
        {QStringLiteral("a/b\\c:d?e%f*g|h\"i<j>k"), QStringLiteral("a-b-c-d-e-f-g-h-i-j-k")},
        {QStringLiteral("x.tar.gz"), QStringLiteral("x.tar")},
        {QStringLiteral("ordner.v2/datei"),
         QStringLiteral("ordner.v2-datei")}, // the period is not in the last component
        // Control and format characters and line and paragraph separators
        // are replaced: none reaches a folder name to break a line, hide
        // itself or turn the name around.
        {QStringLiteral("\nZeile\r\n.wav"), QStringLiteral("-Zeile--")},
        {QStringLiteral("Teil\t1\u2028Anfang\u2029.mp3"), QStringLiteral("Teil-1-Anfang-")},
        {QStringLiteral("evil\u202Evaw.exe"), QStringLiteral("evil-vaw")},
        {QStringLiteral("a\u200Bb\uFEFFc\u00ADd\u2066e\u0085f\u007Fg"), QStringLiteral("a-b-c-d-e-f-g")},
        {QStringLiteral("tag\U000E0041.wav"), QStringLiteral("tag-")}, // one character beyond the BMP, one "-"
        // The joiners stay: they shape words and join emoji.
        {QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
         QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")},
        {QStringLiteral("\U0001F469\u200D\U0001F4BB"), QStringLiteral("\U0001F469\u200D\U0001F4BB")},
        {QStringLiteral("\u2003Name\u00A0.wav"), QStringLiteral("Name")}, // Unicode blanks are
        {QStringLiteral("nul\u0000byte"), QStringLiteral("nul-byte")},
        {seventy + QStringLiteral(".wav"), QString(60, u'x')},
        {QStringLiteral("   ") + seventy, QString(57, u'x')}, // cut before trimming
        {QString(59, u'a') + QStringLiteral("e\u0301zz"), QString(59, u'a') + QStringLiteral("e\u0301")},
        {flag.repeated(61), flag.repeated(60)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BundleStore::folderName(c.displayName, time), QStringLiteral("2026-01-05_09-26-53_") + c.name)
            << c.displayName.toStdString();
    }
    // The time is the local time, whatever zone the date was given in.
    EXPECT_EQ(BundleStore::folderName(QStringLiteral("a"), time.toUTC()), QStringLiteral("2026-01-05_09-26-53_a"));
}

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
    EXPECT_EQ(bundle.id, folder);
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

    // Not listed.
    QDir().mkpath(root + QStringLiteral("/empty"));
    const QByteArray valid = documentWith();
    handMade(QStringLiteral("truncated"), valid.left(valid.size() / 2));
    const struct {
        const char* name;
        QByteArray document;
    } broken[] = {
        {"nosmoothed",
         documentWith(R"(,
  "smoothed" : { "1" : "eins" })",
                      "")},
        {"secondsastext", documentWith(R"("processingSeconds" : 2.5)", R"("processingSeconds" : "2.5")")},
        {"fraction", documentWith(R"("endMs" : 1000)", R"("endMs" : 1000.5)")},
        {"toolarge", documentWith(R"("endMs" : 1000)", R"("endMs" : 3000000000)")},
        {"overflow", documentWith(R"("endMs" : 1000)", R"("endMs" : 1e999)")},
        {"wordsnotarray", documentWith(R"("words" : [)", R"("words" : 1, "x" : [)")},
        {"smoothednumber", documentWith(R"("eins")", "1")},
        {"speakernumber", documentWith(R"("fullText" : "a")", R"("fullText" : "a", "speakerText" : 3)")},
        {"badcorrection",
         documentWith(
             R"("fullText" : "a")",
             R"("fullText" : "a", "corrections" : [ { "id" : "nope", "from" : "a", "to" : "b", "caseSensitive" : true, "wholeWord" : false } ])")},
        {"nodatezone", documentWith({}, {}, "2026-01-05T08:26:53")},
        {"dateonly", documentWith({}, {}, "2026-01-05")},
        {"baddate", documentWith({}, {}, "2026-02-30T08:26:53Z")},
        {"array", QByteArray("[]")},
    };
    for (const auto& b : broken)
        handMade(QString::fromLatin1(b.name), b.document);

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

// A display name from outside (a feed title, a document written by hand) is
// kept to 1000 characters, cut between two characters with "…".
TEST(DisplayNames, AreCutToAThousandCharactersAtACharacterBoundary)
{
    const QString accented = QStringLiteral("e\u0301"); // one character of two code units
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    const struct {
        const char* what;
        QString name;
        QString kept;
    } cases[] = {
        {"short", QStringLiteral("Vortrag.mp3"), QStringLiteral("Vortrag.mp3")},
        {"empty", QString(), QString()},
        {"exactly the limit", QString(1000, u'a'), QString(1000, u'a')},
        {"one more", QString(1001, u'a'), QString(999, u'a') + u'…'},
        {"characters, not code units", accented.repeated(1000), accented.repeated(1000)},
        {"cut between characters", accented.repeated(1001), accented.repeated(999) + u'…'},
        {"pairs stay pairs", flag.repeated(1500), flag.repeated(999) + u'…'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BundleStore::boundedName(c.name), c.kept) << c.what;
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

// The library index on real files: a listing through it gives what reading
// every document gives, what the index holds is served only while a document
// is as it was, and an index that cannot be used is ignored and written anew.
#include "fileops.h"
#include "libraryindex.h"
#include "librarytestsupport.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class LibraryIndexTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        root = path(QStringLiteral("Aufnahmen"));
        audio = path(QStringLiteral("x.wav"));
        writeAll(audio, QByteArray("RIFF-not-really-audio"));
        makeLibrary();
    }

    // Three bundles, two of them made at the same time, the newest with an AI
    // version and speaker text; and what every listing leaves out: a document
    // that does not decode, a link to a bundle and a staging folder.
    void makeLibrary()
    {
        ASSERT_TRUE(QDir(root).removeRecursively() || !QFile::exists(root));
        older = create(QStringLiteral("Vortrag.mp3"), 9);
        create(QStringLiteral("Anhang.mp3"), 9);
        newer = create(QStringLiteral("Sitzung.m4a"), 10);
        ASSERT_TRUE(BundleStore::saveSmoothed(newer, 2, QStringLiteral("zwei")).ok());
        ASSERT_TRUE(BundleStore::saveSpeakerText(newer, QStringLiteral("Sprecher 1: a")).ok());
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/kaputt")));
        writeAll(root + QStringLiteral("/kaputt/parlenta.json"), QByteArray("{ \"displayName\" : "));
        ASSERT_TRUE(QFile::link(newer, root + QStringLiteral("/verweis")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/.staging-1234")));
    }

    QString create(const QString& name, int hour) const
    {
        const QDateTime at(QDate(2026, 1, 5), QTime(hour, 0), Qt::UTC);
        const TranscriptionResult result
            = resultOf({segment(0, 1000, QStringLiteral("a"), {{QStringLiteral("a"), 0, 900}})}, QStringLiteral("a"));
        return BundleStore::create(root, name, at, audio, result).folder;
    }

    // What reading every document gives.
    QList<BundleSummary> everyDocument() const
    {
        QList<BundleSummary> summaries;
        for (const LoadedBundle& bundle : BundleStore::list(root))
            summaries.append(BundleSummary::of(bundle));
        return summaries;
    }

    // A listing through the index, whose new index (if any) is then written.
    LibraryIndex::Listing listAndWrite() const
    {
        LibraryIndex::Listing listing = LibraryIndex::list(root);
        if (listing.index) {
            EXPECT_TRUE(LibraryIndex::write(root, *listing.index).ok());
        }
        return listing;
    }

    QString indexPath() const { return root + u'/' + LibraryIndex::fileName(); }
    QString documentOf(const QString& folder) const { return folder + QStringLiteral("/parlenta.json"); }

    QString root;
    QString audio;
    QString older;
    QString newer;
};

// Sets the document's modification time, its content left as it is.
void touch(const QString& file, qint64 seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
}

} // namespace

TEST_F(LibraryIndexTest, ListsWhatEveryDocumentGivesAndReadsOnlyWhatTheIndexDoesNotHold)
{
    const QList<BundleSummary> expected = everyDocument();
    ASSERT_EQ(expected.size(), 3);

    // The first listing reads every document and makes the index.
    const LibraryIndex::Listing first = listAndWrite();
    EXPECT_EQ(first.bundles, expected); // equal times in the folder listing's order
    EXPECT_EQ(first.documentsRead, 4); // the bundles and the one that does not decode
    ASSERT_TRUE(first.index);
    EXPECT_TRUE(QFile::exists(indexPath()));
    EXPECT_FALSE(BundleStore::folders(root).contains(indexPath())); // never taken for a bundle

    // The next one reads only the document that never decoded, and the index
    // stays as it is.
    const LibraryIndex::Listing second = listAndWrite();
    EXPECT_EQ(second.bundles, expected);
    EXPECT_EQ(second.documentsRead, 1);
    EXPECT_FALSE(second.index);
    ASSERT_EQ(second.bundles.size(), 3);
    EXPECT_EQ(second.bundles.at(0).levelKeys, QStringList{QStringLiteral("2")});
    EXPECT_TRUE(second.bundles.at(0).hasSpeakerText);
    EXPECT_TRUE(second.bundles.at(2).levelKeys.isEmpty());
    EXPECT_FALSE(second.bundles.at(2).hasSpeakerText);
}

TEST_F(LibraryIndexTest, ServesWhatItHoldsOnlyWhileTheDocumentIsAsItWas)
{
    listAndWrite();
    // What the index says is what the listing gives, as long as the document
    // file is the one it was taken from.
    QByteArray index = readAll(indexPath());
    ASSERT_TRUE(index.contains("Vortrag.mp3"));
    index.replace("Vortrag.mp3", "Aus dem Index");
    writeAll(indexPath(), index);
    LibraryIndex::Listing listing = LibraryIndex::list(root);
    ASSERT_EQ(listing.bundles.size(), 3);
    EXPECT_EQ(listing.bundles.at(2).displayName, QStringLiteral("Aus dem Index"));
    EXPECT_EQ(listing.documentsRead, 1);

    // The same bytes with another modification time: read anew.
    touch(documentOf(older), 1700000000);
    listing = LibraryIndex::list(root);
    EXPECT_EQ(listing.bundles, everyDocument());
    EXPECT_EQ(listing.documentsRead, 2);
    EXPECT_TRUE(listing.index);
}

TEST_F(LibraryIndexTest, AChangedReplacedOrRemovedDocumentIsReadAnew)
{
    // A valid document of the older bundle with another name and date.
    const auto renamed = [this](const QString& name) {
        std::optional<BundleData> data = BundleStore::decode(readAll(documentOf(older)));
        EXPECT_TRUE(data);
        data->displayName = name;
        data->createdAt = QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);
        return BundleStore::encode(*data);
    };
    const struct {
        const char* name;
        std::function<void()> change;
        int read; // documents read by the listing after the change
        std::optional<QString> olderName; // none: left out
    } cases[] = {
        {"rewritten in place with another name and date",
         [&] { writeAll(documentOf(older), renamed(QStringLiteral("Umbenannter Vortrag"))); }, 2,
         QStringLiteral("Umbenannter Vortrag")},
        {"replaced by a document of the same size",
         [&] { ASSERT_TRUE(FileOps::writeAtomically(documentOf(older), renamed(QStringLiteral("Vortrag.wav"))).ok()); },
         2, QStringLiteral("Vortrag.wav")},
        {"touched", [&] { touch(documentOf(older), 1700000000); }, 2, QStringLiteral("Vortrag.mp3")},
        {"no longer decodes", [&] { writeAll(documentOf(older), QByteArray("[]")); }, 2, std::nullopt},
        {"removed with its folder", [&] { ASSERT_TRUE(BundleStore::remove(older).ok()); }, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        makeLibrary();
        listAndWrite();
        c.change();
        const LibraryIndex::Listing listing = listAndWrite();
        EXPECT_EQ(listing.bundles, everyDocument()) << c.name;
        EXPECT_EQ(listing.documentsRead, c.read) << c.name;
        EXPECT_TRUE(listing.index) << c.name; // what it held of the older bundle is out of date
        const auto shown = std::find_if(listing.bundles.cbegin(), listing.bundles.cend(),
                                        [&](const BundleSummary& bundle) { return bundle.folder == older; });
        ASSERT_EQ(shown != listing.bundles.cend(), c.olderName.has_value()) << c.name;
        if (c.olderName) {
            EXPECT_EQ(shown->displayName, *c.olderName) << c.name;
            EXPECT_EQ(shown->createdAt, BundleStore::decode(readAll(documentOf(older)))->createdAt) << c.name;
        }
        // The index written now holds every bundle as it is.
        EXPECT_EQ(LibraryIndex::list(root).documentsRead, c.olderName ? 1 : c.read) << c.name;
    }
}

TEST_F(LibraryIndexTest, AnIndexThatCannotBeUsedIsIgnoredAndWrittenAnew)
{
    listAndWrite();
    QByteArray valid = readAll(indexPath());
    // Each is also made to claim another name for the older bundle, which the
    // listing must not show.
    valid.replace("Vortrag.mp3", "Aus dem Index");
    ASSERT_TRUE(valid.contains("\"version\":1"));
    ASSERT_TRUE(valid.contains("\"speakerText\":false"));
    ASSERT_TRUE(valid.contains("\"createdAt\":1767603600000,"));
    ASSERT_TRUE(valid.contains("\"levels\":[\"2\"]"));
    ASSERT_TRUE(valid.contains("\"folder\":\"2026-01-05_10-00-00_Vortrag\""));
    const auto with = [&](const char* from, const char* to) { return QByteArray(valid).replace(from, to); };
    const struct {
        const char* name;
        QByteArray index;
        bool link = false;
    } cases[] = {
        {"not JSON", QByteArray("{\"format\":\"parlenta-library-index\",")},
        {"empty", QByteArray()},
        {"another program's", with("parlenta-library-index", "other-index")},
        {"another version", with("\"version\":1", "\"version\":2")},
        {"an entry of another shape", with("\"speakerText\":false", "\"speakerText\":\"nein\"")},
        {"a time with a fraction", with("1767603600000,", "1767603600000.5,")},
        {"a time as text", with("1767603600000,", "\"1767603600000\",")},
        {"a level that is no text", with("\"levels\":[\"2\"]", "\"levels\":[2]")},
        {"an entry without its folder's name", with("\"folder\":\"2026-01-05_10-00-00_Vortrag\"", "\"folder\":\"\"")},
        {"a symbolic link to a valid index", valid, true},
    };
    for (const auto& c : cases) {
        QFile::remove(indexPath());
        if (c.link) {
            writeAll(path(QStringLiteral("elsewhere.json")), c.index);
            ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere.json")), indexPath()));
        } else {
            writeAll(indexPath(), c.index);
        }
        const LibraryIndex::Listing ignored = listAndWrite();
        EXPECT_EQ(ignored.bundles, everyDocument()) << c.name;
        EXPECT_EQ(ignored.documentsRead, 4) << c.name;
        EXPECT_TRUE(ignored.index) << c.name;
        const LibraryIndex::Listing rebuilt = LibraryIndex::list(root);
        EXPECT_EQ(rebuilt.bundles, everyDocument()) << c.name;
        EXPECT_EQ(rebuilt.documentsRead, 1) << c.name;
    }
}

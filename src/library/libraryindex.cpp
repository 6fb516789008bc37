#include "libraryindex.h"

#include "jsonread.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kFormat = QStringLiteral("parlenta-library-index");
constexpr int kVersion = 1;
// An index larger than this is not ours to read (a million bundles hold less).
constexpr qint64 kMaxIndexBytes = 512LL * 1024 * 1024;
// Documents are decoded on at most this many threads at once.
constexpr int kMaxReaders = 8;

// One bundle as the index holds it.
struct Entry {
    QString identity; // of the document the summary was taken from
    BundleSummary summary; // its folder is the folder's name alone
};

// The identity of a document as the index writes it.
QString identityText(const FileOps::FileIdentity& identity)
{
    return QString::number(identity.size) + u' ' + QString::number(identity.inode) + u' '
        + QString::number(identity.modifiedSeconds) + u' ' + QString::number(identity.modifiedNanoseconds) + u' '
        + QString::number(identity.changedSeconds) + u' ' + QString::number(identity.changedNanoseconds);
}

// Whether a text comes back the same from its UTF-8 form: a lone surrogate
// does not, and a name that would change in the index is left out of it.
bool survivesUtf8(const QString& text)
{
    return QString::fromUtf8(text.toUtf8()) == text;
}

QString folderName(const QString& folder)
{
    return folder.mid(folder.lastIndexOf(u'/') + 1);
}

// ---- the index file --------------------------------------------------------

enum class Found { Nothing, Unusable, Usable };

struct StoredIndex {
    Found found = Found::Nothing;
    QHash<QString, Entry> entries; // by folder name; empty unless usable
};

// The bytes of the index file, read without following a symbolic link; none
// when there is no regular file of a sensible size to read.
std::optional<QByteArray> readIndexFile(const QString& path, bool& exists)
{
    exists = false;
    const FileOps::UniqueFd file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) {
        exists = errno != ENOENT;
        return std::nullopt;
    }
    exists = true;
    const std::optional<FileOps::FileIdentity> identity = FileOps::regularFileIdentity(file.get());
    if (!identity || identity->size > kMaxIndexBytes)
        return std::nullopt;
    return FileOps::readAll(file.get(), identity->size, kMaxIndexBytes);
}

std::optional<Entry> decodeEntry(const QJsonValue& value)
{
    JsonRead::Members read(value);
    Entry entry;
    entry.summary.folder = read.string(u"folder");
    entry.identity = read.string(u"document");
    const QString name = read.string(u"displayName");
    const qint64 ms = read.int64(u"createdAt");
    entry.summary.audioFileName = read.string(u"audioFileName");
    entry.summary.levelKeys = read.strings(u"levels");
    entry.summary.hasSpeakerText = read.boolean(u"speakerText");
    if (!read.ok() || entry.summary.folder.isEmpty())
        return std::nullopt;
    entry.summary.displayName = BundleStore::boundedName(name); // an index may be old or made by hand
    entry.summary.createdAt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    if (!entry.summary.createdAt.isValid())
        return std::nullopt;
    return entry;
}

// The index in the root: not there, there but of no use (broken, foreign, of
// another version), or its entries.
StoredIndex readIndex(const QString& root)
{
    StoredIndex index;
    bool exists = false;
    const std::optional<QByteArray> bytes = readIndexFile(root + u'/' + LibraryIndex::fileName(), exists);
    if (!exists)
        return index;
    index.found = Found::Unusable;
    if (!bytes)
        return index;
    const std::optional<QJsonObject> object = JsonRead::parseObject(*bytes);
    if (!object || object->value(u"format") != kFormat || object->value(u"version") != kVersion)
        return index;
    const std::optional<QJsonArray> bundles = JsonRead::array(object->value(u"bundles"));
    if (!bundles)
        return index;
    QHash<QString, Entry> entries;
    for (const QJsonValue& value : *bundles) {
        std::optional<Entry> entry = decodeEntry(value);
        if (!entry || entries.contains(entry->summary.folder))
            return index;
        const QString key = entry->summary.folder;
        entries.insert(key, std::move(*entry));
    }
    index.found = Found::Usable;
    index.entries = std::move(entries);
    return index;
}

// Whether the index can hold the summary as it is: a text that would come
// back otherwise stays out, and its bundle is read from its document at every
// start.
bool indexable(const BundleSummary& summary)
{
    return survivesUtf8(summary.folder) && survivesUtf8(summary.displayName) && survivesUtf8(summary.audioFileName)
        && std::all_of(summary.levelKeys.cbegin(), summary.levelKeys.cend(), survivesUtf8);
}

QByteArray encodeIndex(const QList<Entry>& entries)
{
    QJsonArray bundles;
    for (const Entry& entry : entries) {
        const BundleSummary& summary = entry.summary;
        if (!indexable(summary))
            continue;
        QJsonObject object;
        object.insert(QStringLiteral("folder"), summary.folder);
        object.insert(QStringLiteral("document"), entry.identity);
        object.insert(QStringLiteral("displayName"), summary.displayName);
        object.insert(QStringLiteral("createdAt"), summary.createdAt.toMSecsSinceEpoch());
        object.insert(QStringLiteral("audioFileName"), summary.audioFileName);
        object.insert(QStringLiteral("levels"), QJsonArray::fromStringList(summary.levelKeys));
        object.insert(QStringLiteral("speakerText"), summary.hasSpeakerText);
        bundles.append(object);
    }
    QJsonObject document;
    document.insert(QStringLiteral("format"), kFormat);
    document.insert(QStringLiteral("version"), kVersion);
    document.insert(QStringLiteral("bundles"), bundles);
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// Runs work(0) ... work(count - 1), on up to kMaxReaders threads at once;
// returns when every call has returned.
template <typename Work> void inParallel(qsizetype count, const Work& work)
{
    const int threads = int(std::min<qsizetype>(count, std::clamp(QThread::idealThreadCount(), 1, kMaxReaders)));
    if (threads <= 1) {
        for (qsizetype index = 0; index < count; ++index)
            work(index);
        return;
    }
    std::atomic<qsizetype> next{0};
    const auto loop = [&] {
        for (qsizetype index = next++; index < count; index = next++)
            work(index);
    };
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(loop);
    loop();
    for (std::thread& worker : workers)
        worker.join();
}

} // namespace

BundleSummary BundleSummary::of(const LoadedBundle& bundle)
{
    BundleSummary summary;
    summary.folder = bundle.folder;
    summary.displayName = bundle.data.displayName;
    summary.createdAt = bundle.data.createdAt;
    summary.audioFileName = bundle.data.audioFileName;
    summary.levelKeys = bundle.data.smoothed.keys();
    summary.hasSpeakerText = bundle.data.speakerText.has_value();
    return summary;
}

namespace LibraryIndex {

QString fileName()
{
    return QStringLiteral(".parlenta-index.json");
}

Listing list(const QString& root)
{
    const StoredIndex stored = readIndex(root);
    const QStringList folders = BundleStore::folders(root);

    // Each folder's entry: the index's while its document is as it was, else
    // read from the document below.
    std::vector<std::optional<Entry>> found(size_t(folders.size()));
    QList<qsizetype> toRead;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QString& folder = folders.at(i);
        const auto held = stored.entries.constFind(folderName(folder));
        if (held != stored.entries.cend()) {
            const std::optional<FileOps::FileIdentity> identity
                = FileOps::regularFileIdentity(folder + u'/' + BundleDocument::fileName());
            if (identity && identityText(*identity) == held->identity) {
                Entry entry = *held;
                entry.summary.folder = folder;
                found[size_t(i)] = std::move(entry);
                continue;
            }
        }
        toRead.append(i);
    }
    std::atomic<int> readIntoIndex{0};
    inParallel(toRead.size(), [&](qsizetype n) {
        const qsizetype i = toRead.at(n);
        FileOps::FileIdentity identity;
        const std::optional<LoadedBundle> bundle = BundleStore::read(folders.at(i), &identity);
        if (!bundle)
            return; // left out, as list() leaves it out; never in the index
        found[size_t(i)] = Entry{identityText(identity), BundleSummary::of(*bundle)};
        if (indexable(found[size_t(i)]->summary))
            ++readIntoIndex;
    });

    Listing listing;
    listing.documentsRead = int(toRead.size());
    QList<Entry> entries;
    for (std::optional<Entry>& entry : found) {
        if (entry)
            entries.append(std::move(*entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.summary.createdAt > b.summary.createdAt; });
    listing.bundles.reserve(entries.size());
    for (const Entry& entry : entries)
        listing.bundles.append(entry.summary);

    // Written anew when it is of no use, or holds other bundles than found:
    // one read into it now, or one gone since.
    const bool current = stored.found == Found::Usable
        ? readIntoIndex == 0 && stored.entries.size() == folders.size() - toRead.size()
        : stored.found == Found::Nothing && readIntoIndex == 0;
    if (!current) {
        for (Entry& entry : entries)
            entry.summary.folder = folderName(entry.summary.folder);
        listing.index = encodeIndex(entries);
    }
    return listing;
}

FileOps::Result write(const QString& root, const QByteArray& index)
{
    return FileOps::writeAtomically(root + u'/' + fileName(), index);
}

} // namespace LibraryIndex

#include "bundlestore.h"

#include "apppaths.h"
#include "fileops.h"
#include "graphemes.h"
#include "localized.h"
#include "prettyjson.h"
#include "text.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUuid>

#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString documentName = QStringLiteral("parlenta.json");

// ---- paths -------------------------------------------------------------

// The start of the extension in the last path component: its last period,
// unless that period opens the component (".wav" is a name, not an extension).
qsizetype extensionDot(const QString& path)
{
    const qsizetype componentStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= componentStart)
        return -1;
    return dot;
}

QString deletingPathExtension(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

QString pathExtension(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

// ---- reading and writing the document ------------------------------------

using FileOps::UniqueFd;

const QString stagingPrefix = QStringLiteral(".staging-");

// The document of a bundle folder, read without following a symbolic link
// (neither the folder nor the document may be one), and the identity of the
// file it was read from.
std::optional<QByteArray> readDocument(const QString& folder, FileOps::FileIdentity* identity = nullptr)
{
    const UniqueFd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid())
        return std::nullopt;
    const UniqueFd file(::openat(dir.get(), "parlenta.json", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid())
        return std::nullopt;
    // Taken before reading: a change while the bytes are read gives the file
    // another identity than this one.
    const std::optional<FileOps::FileIdentity> version = FileOps::regularFileIdentity(file.get());
    if (!version)
        return std::nullopt;
    if (identity)
        *identity = *version;
    return FileOps::readAll(file.get(), version->size);
}

// Replaces the document atomically: the old one stays whole until the new one
// is complete on disk.
FileOps::Result writeDocument(const QString& folder, const QByteArray& bytes)
{
    return FileOps::writeAtomically(folder + u'/' + documentName, bytes);
}

// ---- encoding -------------------------------------------------------------

QString formatDate(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// Date, "T", time to the second, an optional fraction, then "Z" or a numeric
// offset ("+01:00", also "+0100").
std::optional<QDateTime> parseDate(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\\.([0-9]+))?"
                       "(?:(Z)|([+-])([0-9]{2}):?([0-9]{2}))$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int milliseconds = match.hasCaptured(7) ? match.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    if (!match.hasCaptured(8)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (match.captured(9) == u"-" ? -1 : 1);
    }
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSeconds);
}

PrettyJson encodeCorrection(const Correction& correction)
{
    PrettyJson object = PrettyJson::object();
    object.insert(QStringLiteral("id"), PrettyJson::string(correction.id.toString(QUuid::WithoutBraces).toUpper()));
    object.insert(QStringLiteral("from"), PrettyJson::string(correction.from));
    object.insert(QStringLiteral("to"), PrettyJson::string(correction.to));
    object.insert(QStringLiteral("caseSensitive"), PrettyJson::boolean(correction.caseSensitive));
    object.insert(QStringLiteral("wholeWord"), PrettyJson::boolean(correction.wholeWord));
    return object;
}

PrettyJson encodeSegment(const StoredSegment& segment)
{
    PrettyJson object = PrettyJson::object();
    object.insert(QStringLiteral("startMs"), PrettyJson::integer(segment.startMs));
    object.insert(QStringLiteral("endMs"), PrettyJson::integer(segment.endMs));
    object.insert(QStringLiteral("text"), PrettyJson::string(segment.text));
    if (segment.words) {
        PrettyJson words = PrettyJson::array();
        for (const StoredWord& word : *segment.words) {
            PrettyJson entry = PrettyJson::object();
            entry.insert(QStringLiteral("text"), PrettyJson::string(word.text));
            entry.insert(QStringLiteral("startMs"), PrettyJson::integer(word.startMs));
            entry.insert(QStringLiteral("endMs"), PrettyJson::integer(word.endMs));
            words.append(std::move(entry));
        }
        object.insert(QStringLiteral("words"), std::move(words));
    }
    return object;
}

// ---- decoding -------------------------------------------------------------

// Each reader returns false when the key is missing or holds the wrong type.
bool readString(const QJsonObject& object, const char16_t* key, QString& out)
{
    const QJsonValue value = object.value(QStringView(key));
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readBool(const QJsonObject& object, const char16_t* key, bool& out)
{
    const QJsonValue value = object.value(QStringView(key));
    if (!value.isBool())
        return false;
    out = value.toBool();
    return true;
}

// A JSON number becomes an int only when it is finite, whole and in range.
bool readInt(const QJsonObject& object, const char16_t* key, int& out)
{
    const QJsonValue value = object.value(QStringView(key));
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number) || number < double(INT_MIN) || number > double(INT_MAX))
        return false;
    out = static_cast<int>(number);
    return true;
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<Correction> decodeCorrection(const QJsonValue& value)
{
    static const QRegularExpression uuidForm(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Correction correction;
    QString id;
    if (!readString(object, u"id", id) || !uuidForm.match(id).hasMatch()
        || !readString(object, u"from", correction.from) || !readString(object, u"to", correction.to)
        || !readBool(object, u"caseSensitive", correction.caseSensitive)
        || !readBool(object, u"wholeWord", correction.wholeWord))
        return std::nullopt;
    correction.id = QUuid::fromString(id);
    return correction;
}

std::optional<StoredSegment> decodeSegment(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    StoredSegment segment;
    if (!readInt(object, u"startMs", segment.startMs) || !readInt(object, u"endMs", segment.endMs)
        || !readString(object, u"text", segment.text))
        return std::nullopt;
    const QJsonValue words = object.value(u"words");
    if (!isAbsent(words)) {
        if (!words.isArray())
            return std::nullopt;
        QList<StoredWord> list;
        for (const QJsonValue& entry : words.toArray()) {
            if (!entry.isObject())
                return std::nullopt;
            const QJsonObject wordObject = entry.toObject();
            StoredWord word;
            if (!readString(wordObject, u"text", word.text) || !readInt(wordObject, u"startMs", word.startMs)
                || !readInt(wordObject, u"endMs", word.endMs))
                return std::nullopt;
            list.append(word);
        }
        segment.words = list;
    }
    return segment;
}

FileOps::Result updateDocument(const QString& bundle, const std::function<void(BundleData&)>& change,
                               BundleData* written = nullptr)
{
    // Held from the reading to the writing, so that another running copy of
    // the program updating the same document waits and then starts from this
    // update's result. Where the file system has no locks the update runs
    // without; a folder that is missing or a link fails the reading below.
    FileOps::UniqueFd held;
    FileOps::holdExisting(bundle, held);
    const std::optional<QByteArray> bytes = readDocument(bundle);
    if (!bytes)
        return FileOps::Result::failure(loc::tr("Das Dokument des Transkripts konnte nicht gelesen werden."));
    std::optional<BundleData> data = BundleStore::decode(*bytes);
    if (!data)
        return FileOps::Result::failure(loc::tr("Das Dokument des Transkripts ist beschädigt."));
    change(*data);
    bool encoded = false;
    const QByteArray document = BundleStore::encode(*data, &encoded);
    if (!encoded)
        return FileOps::Result::failure(loc::tr("Das Dokument des Transkripts konnte nicht kodiert werden."));
    const FileOps::Result result = writeDocument(bundle, document);
    if (result.ok() && written)
        *written = std::move(*data);
    return result;
}

// ---- creating ----------------------------------------------------------------

// A hidden folder inside the root in which a new bundle is put together. It is
// held open and locked while it exists, so that the start-up clean-up (of this
// or of another running copy of the program) removes only staging folders that
// nobody is building. Removed with its contents unless it was kept.
class StagingFolder {
public:
    explicit StagingFolder(const QString& root)
    {
        // Held from its creation on, so that a start-up clean-up (of this or
        // another running copy of the program) leaves it alone.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QString candidate = root + u'/' + stagingPrefix + QUuid::createUuid().toString(QUuid::Id128);
            const FileOps::Result made = FileOps::createHeld(candidate, true, fd_);
            if (made.ok()) {
                ::fchmod(fd_.get(), 0755); // a bundle folder as any other folder of the user's
                path_ = candidate;
                return;
            }
            if (made.errorNumber != EEXIST)
                throw BundleStoreError(
                    loc::format("Der Ordner des Transkripts konnte nicht angelegt werden. %@", {made.error}));
        }
        throw BundleStoreError(
            loc::format("Der Ordner des Transkripts konnte nicht angelegt werden. %@", {FileOps::errorText(EEXIST)}));
    }
    ~StagingFolder()
    {
        if (!path_.isEmpty())
            FileOps::removeTree(path_);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const QString& path() const { return path_; }
    // The folder has its final name now and stays.
    void keep() { path_.clear(); }

private:
    QString path_;
    UniqueFd fd_;
};

// Renames from to to, unless something already has the name to (then false
// with EEXIST).
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef __linux__
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
        // A file system without RENAME_NOREPLACE: check, then rename.
#endif
    if (FileOps::entryExists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

// ---- folder names ------------------------------------------------------------

QString folderTime(const QDateTime& createdAt)
{
    return createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

// Whether a character is kept out of folder names: the ten that are not
// allowed or not wise in a file name, and every control and format character
// and line or paragraph separator (a line feed, a tab, a right-to-left
// override that would show the name reversed, U+0000, which no path can
// hold). The zero-width joiner and non-joiner stay: they shape words of
// Persian and Indic scripts and join emoji, and neither move nor hide text.
bool isRefusedInFolderName(char32_t codePoint)
{
    static constexpr char16_t refused[] = u"/\\:?%*|\"<>";
    if (codePoint < 0x80 && std::char_traits<char16_t>::find(refused, 10, char16_t(codePoint)))
        return true;
    if (codePoint == 0x200C || codePoint == 0x200D)
        return false;
    switch (u_charType(static_cast<UChar32>(codePoint))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

// The display name without its extension, each refused character replaced
// by "-", cut to 60 characters and trimmed of blanks.
QString cleanedName(const QString& displayName)
{
    const QString withoutExtension = deletingPathExtension(displayName);
    QString name;
    name.reserve(withoutExtension.size());
    for (qsizetype index = 0; index < withoutExtension.size();) {
        const QChar unit = withoutExtension.at(index);
        const bool pair = unit.isHighSurrogate() && index + 1 < withoutExtension.size()
            && withoutExtension.at(index + 1).isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(unit, withoutExtension.at(index + 1)) : unit.unicode();
        if (isRefusedInFolderName(codePoint))
            name.append(u'-');
        else
            name.append(QStringView(withoutExtension).mid(index, width));
        index += width;
    }
    name = Text::trimBlanks(Graphemes::left(name, 60));
    if (name.isEmpty())
        name = QStringLiteral("Parlenta");
    return name;
}

// A file name holds at most 255 bytes (NAME_MAX on Linux and macOS). In a
// script of several bytes per character 60 characters can pass that, and the
// folder could not be made at all; such a name is cut further, at a character
// boundary, to at most `bytes` bytes.
QString nameWithin(const QString& name, qsizetype bytes)
{
    if (QFile::encodeName(name).size() <= bytes)
        return name;
    const QList<qsizetype> ends = Graphemes::boundaries(name);
    qsizetype count = ends.size() - 1;
    while (count > 0 && QFile::encodeName(name.left(ends.at(count))).size() > bytes)
        --count;
    const QString cut = Text::trimBlanks(name.left(ends.at(count)));
    return cut.isEmpty() ? QStringLiteral("Parlenta") : cut;
}

// The bytes of a bundle folder's name; room is left for the "-N" of a taken name.
constexpr qsizetype kMaxFolderNameBytes = 255 - 11;

} // namespace

namespace BundleStore {

QString root()
{
    const QString path = AppPaths::appDataDir() + QStringLiteral("/Aufnahmen");
    QDir().mkpath(path);
    return path;
}

QString boundedName(const QString& displayName)
{
    return Graphemes::shortened(displayName, kMaxDisplayNameCharacters);
}

QString folderName(const QString& displayName, const QDateTime& createdAt)
{
    return folderTime(createdAt) + u'_' + cleanedName(displayName);
}

QByteArray encode(const BundleData& data, bool* ok)
{
    PrettyJson document = PrettyJson::object();
    document.insert(QStringLiteral("displayName"), PrettyJson::string(data.displayName));
    document.insert(QStringLiteral("createdAt"), PrettyJson::string(formatDate(data.createdAt)));
    document.insert(QStringLiteral("language"), PrettyJson::string(data.language));
    document.insert(QStringLiteral("processingSeconds"), PrettyJson::number(data.processingSeconds));
    document.insert(QStringLiteral("audioFileName"), PrettyJson::string(data.audioFileName));
    PrettyJson segments = PrettyJson::array();
    for (const StoredSegment& segment : data.segments)
        segments.append(encodeSegment(segment));
    document.insert(QStringLiteral("segments"), std::move(segments));
    document.insert(QStringLiteral("fullText"), PrettyJson::string(data.fullText));
    PrettyJson smoothed = PrettyJson::object();
    for (auto it = data.smoothed.cbegin(); it != data.smoothed.cend(); ++it)
        smoothed.insert(it.key(), PrettyJson::string(it.value()));
    document.insert(QStringLiteral("smoothed"), std::move(smoothed));
    if (data.speakerText)
        document.insert(QStringLiteral("speakerText"), PrettyJson::string(*data.speakerText));
    if (data.corrections && !data.corrections->isEmpty()) {
        PrettyJson corrections = PrettyJson::array();
        for (const Correction& correction : *data.corrections)
            corrections.append(encodeCorrection(correction));
        document.insert(QStringLiteral("corrections"), std::move(corrections));
    }
    QByteArray bytes;
    const bool encoded = data.createdAt.isValid() && document.encode(bytes);
    if (ok)
        *ok = encoded;
    return encoded ? bytes : QByteArray();
}

std::optional<BundleData> decode(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    BundleData data;
    QString createdAt;
    if (!readString(object, u"displayName", data.displayName) || !readString(object, u"createdAt", createdAt)
        || !readString(object, u"language", data.language) || !readString(object, u"audioFileName", data.audioFileName)
        || !readString(object, u"fullText", data.fullText))
        return std::nullopt;
    const std::optional<QDateTime> date = parseDate(createdAt);
    if (!date)
        return std::nullopt;
    data.createdAt = *date;
    data.displayName = boundedName(data.displayName);

    const QJsonValue seconds = object.value(u"processingSeconds");
    if (!seconds.isDouble() || !std::isfinite(seconds.toDouble()))
        return std::nullopt;
    data.processingSeconds = seconds.toDouble();

    const QJsonValue segments = object.value(u"segments");
    if (!segments.isArray())
        return std::nullopt;
    for (const QJsonValue& entry : segments.toArray()) {
        std::optional<StoredSegment> segment = decodeSegment(entry);
        if (!segment)
            return std::nullopt;
        data.segments.append(std::move(*segment));
    }

    const QJsonValue smoothed = object.value(u"smoothed");
    if (!smoothed.isObject())
        return std::nullopt;
    const QJsonObject smoothedObject = smoothed.toObject();
    for (auto it = smoothedObject.constBegin(); it != smoothedObject.constEnd(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        data.smoothed.insert(it.key(), it.value().toString());
    }

    const QJsonValue speakerText = object.value(u"speakerText");
    if (!isAbsent(speakerText)) {
        if (!speakerText.isString())
            return std::nullopt;
        data.speakerText = speakerText.toString();
    }

    const QJsonValue corrections = object.value(u"corrections");
    if (!isAbsent(corrections)) {
        if (!corrections.isArray())
            return std::nullopt;
        QList<Correction> list;
        for (const QJsonValue& entry : corrections.toArray()) {
            std::optional<Correction> correction = decodeCorrection(entry);
            if (!correction)
                return std::nullopt;
            list.append(*correction);
        }
        data.corrections = list;
    }
    return data;
}

QList<LoadedBundle> list()
{
    return list(root());
}

QStringList folders(const QString& rootPath)
{
    QStringList found;
    // In the folder listing's order (by name), which equal creation times keep.
    const QStringList names
        = QDir(rootPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names) {
        if (name.startsWith(stagingPrefix))
            continue; // a bundle being put together, or a crash's leftover
        const QString folder = rootPath + u'/' + name;
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue; // also every symbolic link, and the files beside the bundles (the library index)
        found.append(folder);
    }
    return found;
}

QList<LoadedBundle> list(const QString& rootPath)
{
    QList<LoadedBundle> bundles;
    for (const QString& folder : folders(rootPath)) {
        if (std::optional<LoadedBundle> bundle = read(folder))
            bundles.append(std::move(*bundle));
    }
    std::stable_sort(bundles.begin(), bundles.end(),
                     [](const LoadedBundle& a, const LoadedBundle& b) { return a.data.createdAt > b.data.createdAt; });
    return bundles;
}

std::optional<LoadedBundle> read(const QString& folder, FileOps::FileIdentity* identity)
{
    const std::optional<QByteArray> bytes = readDocument(folder, identity);
    if (!bytes)
        return std::nullopt;
    std::optional<BundleData> data = decode(*bytes);
    if (!data)
        return std::nullopt;
    return LoadedBundle{folder, folder, std::move(*data)};
}

LoadedBundle create(const QString& displayName, const QDateTime& createdAt, const QString& audioSource,
                    const TranscriptionResult& result)
{
    return create(root(), displayName, createdAt, audioSource, result);
}

LoadedBundle create(const QString& rootPath, const QString& displayName, const QDateTime& createdAt,
                    const QString& audioSource, const TranscriptionResult& result)
{
    if (!createdAt.isValid())
        throw BundleStoreError(loc::tr("Der Zeitpunkt des Transkripts ist ungültig."));
    QDir().mkpath(rootPath);

    // Everything is put together in a hidden staging folder and renamed into
    // place only when complete, so the library never shows a half bundle, also
    // after a crash or on a full disk.
    StagingFolder staging(rootPath);

    const QString extension = pathExtension(audioSource);
    const QString audioFileName = QStringLiteral("audio.") + (extension.isEmpty() ? QStringLiteral("m4a") : extension);
    const FileOps::Result copied = FileOps::copyFile(audioSource, staging.path() + u'/' + audioFileName);
    // A source that no longer exists gives a bundle without audio; any other
    // failure (a full disk above all) fails the creation.
    if (!copied.ok() && copied.errorNumber != ENOENT)
        throw BundleStoreError(loc::format("Die Audiodatei konnte nicht kopiert werden. %@", {copied.error}));

    BundleData data;
    data.displayName = boundedName(displayName);
    data.createdAt = createdAt;
    data.language = result.language;
    data.processingSeconds = result.processingSeconds;
    data.audioFileName = audioFileName;
    for (const TranscriptSegment& segment : result.segments) {
        StoredSegment stored{segment.startMs, segment.endMs, segment.text, QList<StoredWord>()};
        for (const TranscriptWord& word : segment.words)
            stored.words->append({word.text, word.startMs, word.endMs});
        data.segments.append(std::move(stored));
    }
    data.fullText = result.fullText;

    bool encoded = false;
    const QByteArray document = encode(data, &encoded);
    if (!encoded)
        throw BundleStoreError(loc::tr("Das Dokument des Transkripts konnte nicht kodiert werden."));
    const FileOps::Result written = writeDocument(staging.path(), document);
    if (!written.ok())
        throw BundleStoreError(
            loc::format("Das Dokument des Transkripts konnte nicht geschrieben werden. %@", {written.error}));

    // The first free name: the wanted one, then "-2", "-3", ... A name taken
    // between the check and the rename moves on to the next candidate.
    const QString time = folderTime(createdAt);
    const QString wanted = rootPath + u'/' + time + u'_'
        + nameWithin(cleanedName(displayName), kMaxFolderNameBytes - QFile::encodeName(time).size() - 1);
    QString folder;
    for (int number = 1;; ++number) {
        const QString candidate = number == 1 ? wanted : wanted + u'-' + QString::number(number);
        if (FileOps::entryExists(candidate))
            continue;
        if (renameNoReplace(staging.path(), candidate)) {
            folder = candidate;
            break;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            throw BundleStoreError(loc::format("Der Ordner des Transkripts konnte nicht angelegt werden. %@",
                                               {FileOps::errorText(errno)}));
    }
    staging.keep();
    FileOps::syncFolder(rootPath); // the bundle is complete under its name; syncing only hastens it
    return {folder, folder, data};
}

FileOps::Result update(const QString& bundle, const std::function<void(BundleData&)>& change, BundleData* written)
{
    return updateDocument(bundle, change, written);
}

FileOps::Result saveSmoothed(const QString& bundle, int level, const QString& text)
{
    return updateDocument(bundle, [&](BundleData& data) { data.smoothed.insert(QString::number(level), text); });
}

FileOps::Result saveCorrections(const QString& bundle, const QList<Correction>& corrections)
{
    return updateDocument(bundle, [&](BundleData& data) {
        if (corrections.isEmpty())
            data.corrections.reset();
        else
            data.corrections = corrections;
    });
}

FileOps::Result saveSpeakerText(const QString& bundle, const QString& text)
{
    return updateDocument(bundle, [&](BundleData& data) { data.speakerText = text; });
}

bool holdsAudioOf(const LoadedBundle& bundle, const QString& source)
{
    const std::optional<FileOps::FileIdentity> copy
        = FileOps::regularFileIdentity(bundle.folder + u'/' + bundle.data.audioFileName);
    const std::optional<FileOps::FileIdentity> original = FileOps::regularFileIdentity(source);
    return copy && original && copy->size == original->size && copy->inode != original->inode;
}

FileOps::Result remove(const QString& bundle)
{
    return FileOps::removeTree(QDir::cleanPath(bundle));
}

void removeStaleStaging(const QString& rootPath)
{
    const QStringList names = QDir(rootPath).entryList(
        {stagingPrefix + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : names)
        FileOps::removeUnheld(rootPath + u'/' + name); // one a running program builds is held and stays
}

void removeStaleTemporaries(const QString& rootPath)
{
    FileOps::removeStaleTemporaries(rootPath);
    for (const QString& folder : folders(rootPath))
        FileOps::removeStaleTemporaries(folder);
}

} // namespace BundleStore

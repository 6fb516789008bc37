#include "whispermodels.h"

#include "localized.h"

#include <QHashFunctions>
#include <QMutex>
#include <QSettings>

#include <iterator>

namespace {

struct Row {
    const char* id;
    const char* name;
    int approxSizeMB;
    const char* note;
    const char* coreMLName;
    int coreMLSizeMB;
};

// The large model is quick on Apple silicon; on Linux it runs on the processor.
#ifdef Q_OS_MACOS
constexpr const char* kLargeNote = "Beste Qualität, auf Apple Silicon flott.";
#else
constexpr const char* kLargeNote = "Beste Qualität, braucht einen schnellen Prozessor.";
#endif

// File names follow from the id ("ggml-<id>.bin"); the encoder name is the id
// without its quantisation suffix. Both are spelled out, as whisper.cpp looks
// for exactly these names.
constexpr Row kRows[] = {
    {"base-q5_1", "Base", 57, "Schnell, für Deutsch grob.", "ggml-base-encoder.mlmodelc", 37},
    {"small-q5_1", "Small", 181, "Guter Standard.", "ggml-small-encoder.mlmodelc", 163},
    {"medium-q5_0", "Medium", 514, "Deutlich genauer.", "ggml-medium-encoder.mlmodelc", 567},
    {"large-v3-turbo-q5_0", "Large v3 Turbo", 547, kLargeNote, "ggml-large-v3-turbo-encoder.mlmodelc", 1173},
};

QMutex catalogLock;
QUrl cachedBase; // guarded by catalogLock
QList<WhisperModel> cachedRows; // guarded by catalogLock
QString reportedBadBase; // guarded by catalogLock

QList<WhisperModel> buildRows(const QUrl& base)
{
    QList<WhisperModel> rows;
    rows.reserve(std::size(kRows));
    const QString prefix = base.toString(QUrl::FullyEncoded);
    for (const Row& row : kRows) {
        WhisperModel model;
        model.id = QString::fromUtf8(row.id);
        model.name = QString::fromUtf8(row.name);
        model.fileName = QStringLiteral("ggml-") + model.id + QStringLiteral(".bin");
        model.approxSizeMB = row.approxSizeMB;
        model.url = QUrl(prefix + model.fileName, QUrl::StrictMode);
        model.note = QString::fromUtf8(row.note);
        model.coreMLName = QString::fromUtf8(row.coreMLName);
        model.coreMLSizeMB = row.coreMLSizeMB;
        model.coreMLURL = QUrl(prefix + model.coreMLName + QStringLiteral(".zip"), QUrl::StrictMode);
        rows.append(model);
    }
    return rows;
}

// The configured base, or none when the value cannot serve as one.
std::optional<QUrl> usableBase(const QString& text)
{
    QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return std::nullopt;
    if (!url.path().endsWith(u'/'))
        url.setPath(url.path() + u'/');
    return url;
}

} // namespace

QString WhisperModel::localizedNote() const
{
    // Each note once as a literal key, so that the key scan finds it.
    if (id == u"base-q5_1")
        return loc::tr("Schnell, für Deutsch grob.");
    if (id == u"small-q5_1")
        return loc::tr("Guter Standard.");
    if (id == u"medium-q5_0")
        return loc::tr("Deutlich genauer.");
    if (id == u"large-v3-turbo-q5_0") {
#ifdef Q_OS_MACOS
        return loc::tr("Beste Qualität, auf Apple Silicon flott.");
#else
        return loc::tr("Beste Qualität, braucht einen schnellen Prozessor.");
#endif
    }
    return note;
}

QString WhisperModel::repositoryBaseKey()
{
    return QStringLiteral("modelRepositoryBase");
}

QUrl WhisperModel::defaultRepositoryBaseURL()
{
    return QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/"));
}

QUrl WhisperModel::repositoryBaseURL()
{
    const QSettings settings(QStringLiteral("Quendel"), QStringLiteral("Parlenta"));
    const QVariant value = settings.value(repositoryBaseKey());
    if (!value.isValid())
        return defaultRepositoryBaseURL();
    const QString text = value.toString();
    if (const std::optional<QUrl> base = usableBase(text))
        return *base;
    QMutexLocker guard(&catalogLock);
    if (reportedBadBase != text) {
        reportedBadBase = text;
        qWarning("Model repository base \"%s\" is not an http or https address; using the public repository.",
                 qUtf8Printable(text));
    }
    return defaultRepositoryBaseURL();
}

QList<WhisperModel> WhisperModel::all()
{
    const QUrl base = repositoryBaseURL();
    QMutexLocker guard(&catalogLock);
    if (cachedRows.isEmpty() || cachedBase != base) {
        cachedRows = buildRows(base);
        cachedBase = base;
    }
    return cachedRows;
}

std::optional<WhisperModel> WhisperModel::byId(const QString& id)
{
    for (const WhisperModel& model : all()) {
        if (model.id == id)
            return model;
    }
    return std::nullopt;
}

size_t qHash(const WhisperModel& model, size_t seed) noexcept
{
    return qHashMulti(seed, model.id, model.name, model.fileName, model.approxSizeMB, model.url, model.note,
                      model.coreMLName, model.coreMLSizeMB, model.coreMLURL);
}

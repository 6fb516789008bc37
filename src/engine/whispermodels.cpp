#include "whispermodels.h"

#include "localized.h"
#include "settingsreader.h"

#include <QHashFunctions>
#include <QMutex>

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

QMutex reportLock;
QString reportedBadBase; // guarded by reportLock

QList<WhisperModel> buildRows()
{
    QList<WhisperModel> rows;
    rows.reserve(std::size(kRows));
    for (const Row& row : kRows) {
        WhisperModel model;
        model.id = QString::fromUtf8(row.id);
        model.name = QString::fromUtf8(row.name);
        model.fileName = QStringLiteral("ggml-") + model.id + QStringLiteral(".bin");
        model.approxSizeMB = row.approxSizeMB;
        model.note = QString::fromUtf8(row.note);
        model.coreMLName = QString::fromUtf8(row.coreMLName);
        model.coreMLSizeMB = row.coreMLSizeMB;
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

QUrl WhisperModel::url(const QUrl& repositoryBase) const
{
    return QUrl(repositoryBase.toString(QUrl::FullyEncoded) + fileName, QUrl::StrictMode);
}

QUrl WhisperModel::coreMLURL(const QUrl& repositoryBase) const
{
    return QUrl(repositoryBase.toString(QUrl::FullyEncoded) + coreMLName + QStringLiteral(".zip"), QUrl::StrictMode);
}

QUrl WhisperModel::repositoryBaseURL(const QSettings& settings)
{
    const SettingsReader reader(settings);
    if (!reader.contains(repositoryBaseKey()))
        return defaultRepositoryBaseURL();
    const QString text = reader.anyText(repositoryBaseKey(), QString());
    if (const std::optional<QUrl> base = usableBase(text))
        return *base;
    QMutexLocker guard(&reportLock);
    if (reportedBadBase != text) {
        reportedBadBase = text;
        qWarning("Model repository base \"%s\" is not an http or https address; using the public repository.",
                 qUtf8Printable(text));
    }
    return defaultRepositoryBaseURL();
}

QList<WhisperModel> WhisperModel::all()
{
    static const QList<WhisperModel> rows = buildRows();
    return rows;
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
    return qHashMulti(seed, model.id, model.name, model.fileName, model.approxSizeMB, model.note, model.coreMLName,
                      model.coreMLSizeMB);
}

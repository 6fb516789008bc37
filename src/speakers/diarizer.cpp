#include "diarizer.h"

#include "apppaths.h"
#include "diarizationmodels.h"
#include "localized.h"
#include "processrunner.h"
#include "text.h"
#include "textcodec.h"
#include "wavfile.h"
#include "whisperengine.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace {

// Longest standard-error line that is still read as a progress line; longer
// ones are dropped as they arrive, so nothing of standard error piles up.
constexpr qsizetype kMaxProgressLine = 4096;
// The rate of the 16 kHz mono 16-bit WAV file the program reads.
constexpr int kWavSampleRate = 16000;
// No run waits longer than this, however long the audio.
constexpr std::chrono::hours kLongestTimeLimit{24 * 7};
// The program's statuses for a model it cannot load.
constexpr int kSegmentationModelFailed = 3;
constexpr int kEmbeddingModelFailed = 4;

bool isExecutableFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

std::optional<double> finiteNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok); // always the C locale
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// One result line "<start> -- <end> speaker_<cluster> ...", or none.
std::optional<SpeakerSpan> parseResultLine(const QString& line)
{
    const QStringList pieces = line.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 4 || pieces[1] != QLatin1String("--"))
        return std::nullopt;
    const std::optional<double> start = finiteNumber(pieces[0]);
    const std::optional<double> end = finiteNumber(pieces[2]);
    const QLatin1String prefix("speaker_");
    if (!start || !end || !pieces[3].startsWith(prefix) || pieces[3].size() == prefix.size())
        return std::nullopt;
    bool ok = false;
    const qint64 cluster = pieces[3].mid(prefix.size()).toLongLong(&ok, 10); // fails outside 64 bits
    if (!ok)
        return std::nullopt;
    return SpeakerSpan{*start, *end, cluster};
}

QList<SpeakerSpan> parseResultLines(const QByteArray& output)
{
    QList<SpeakerSpan> spans;
    for (const QByteArray& bytes : output.split('\n')) {
        if (bytes.isEmpty())
            continue;
        const std::optional<QString> line = TextCodec::strictUtf8(bytes); // a bad line drops that line only
        if (!line)
            continue;
        if (const std::optional<SpeakerSpan> span = parseResultLine(*line))
            spans.append(*span);
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const SpeakerSpan& a, const SpeakerSpan& b) { return a.start < b.start; });
    return spans;
}

struct Percent {
    double fraction = 0; // 0...1
    int whole = 0; // 0...100
};

// A percentage in plain decimal form ("42.50", "+7", "-5", ".5"), clamped to
// 0...100; the whole percent comes from its digits before the point, so no
// rounding of the fraction can lower it.
std::optional<Percent> parsePercent(QStringView text)
{
    QStringView digits = text;
    const bool negative = digits.startsWith(u'-');
    if (negative || digits.startsWith(u'+'))
        digits = digits.sliced(1);
    const qsizetype point = digits.indexOf(u'.');
    const QStringView integerPart = point < 0 ? digits : digits.first(point);
    const QStringView fractionPart = point < 0 ? QStringView() : digits.sliced(point + 1);
    auto allDigits = [](QStringView part) {
        return std::all_of(part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (integerPart.isEmpty() && fractionPart.isEmpty())
        return std::nullopt;
    if (!allDigits(integerPart) || !allDigits(fractionPart))
        return std::nullopt;
    const std::optional<double> value = finiteNumber(text.toString());
    if (!value)
        return std::nullopt;
    Percent percent;
    percent.fraction = std::clamp(*value, 0.0, 100.0) / 100.0;
    if (negative) {
        percent.whole = 0;
    } else {
        QStringView significant = integerPart;
        while (significant.size() > 1 && significant.front() == u'0')
            significant = significant.sliced(1);
        percent.whole = significant.size() > 3 ? 100 : std::min(100, int(significant.toInt()));
    }
    return percent;
}

// Reads progress lines from standard error as it arrives: a line split across
// reads is joined, and progress is passed on only when its whole percentage
// changes.
class ProgressLines {
public:
    explicit ProgressLines(const Diarizer::Progress& progress)
        : progress_(progress)
    {
    }

    void feed(QByteArrayView chunk)
    {
        while (!chunk.isEmpty()) {
            const qsizetype newline = chunk.indexOf('\n');
            const QByteArrayView piece = newline < 0 ? chunk : chunk.first(newline);
            if (!overlong_) {
                if (partial_.size() + piece.size() > kMaxProgressLine) {
                    overlong_ = true;
                    partial_.clear();
                } else {
                    partial_.append(piece);
                }
            }
            if (newline < 0)
                return;
            endLine();
            chunk = chunk.sliced(newline + 1);
        }
    }

    // The last line may lack its line feed.
    void finish() { endLine(); }

private:
    void endLine()
    {
        if (!overlong_ && !partial_.isEmpty())
            readLine(partial_);
        partial_.clear();
        overlong_ = false;
    }

    void readLine(const QByteArray& bytes)
    {
        const std::optional<QString> line = TextCodec::strictUtf8(bytes);
        if (!line)
            return;
        const QLatin1String marker("progress ");
        const qsizetype at = line->indexOf(marker);
        if (at < 0)
            return;
        const QStringList pieces = line->mid(at + marker.size()).split(u'%', Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            return;
        const QStringView number = Text::trimBlanks(QStringView(pieces.first()));
        const std::optional<Percent> percent = parsePercent(number);
        if (!percent || percent->whole == lastWhole_)
            return;
        lastWhole_ = percent->whole;
        if (progress_)
            progress_(percent->fraction, percent->whole);
    }

    const Diarizer::Progress& progress_;
    QByteArray partial_;
    bool overlong_ = false; // the current line passed kMaxProgressLine and is skipped
    int lastWhole_ = -1;
};

std::chrono::milliseconds timeLimitFor(const QString& wav, const Diarizer::RunLimits& limits)
{
    const double audioSeconds = double(WavFile::durationMs(wav, kWavSampleRate)) / 1000.0;
    const double milliseconds = double(limits.base.count()) + limits.perAudioSecond * audioSeconds * 1000.0;
    const double longest = double(std::chrono::milliseconds(kLongestTimeLimit).count());
    if (!std::isfinite(milliseconds) || milliseconds >= longest)
        return kLongestTimeLimit;
    return std::chrono::milliseconds(std::max<qint64>(0, qint64(milliseconds)));
}

QStringList argumentsFor(const QString& wav, const QString& segModel, const QString& embModel, double threshold,
                         int numClusters)
{
    const QString threads = QString::number(Diarizer::performanceCoreCount());
    return {
        numClusters < 1 ? QStringLiteral("--clustering.cluster-threshold=")
                + QString::number(threshold, 'g', QLocale::FloatingPointShortest)
                        : QStringLiteral("--clustering.num-clusters=") + QString::number(numClusters),
        QStringLiteral("--segmentation.pyannote-model=") + QDir::toNativeSeparators(segModel),
        QStringLiteral("--embedding.model=") + QDir::toNativeSeparators(embModel),
        QStringLiteral("--embedding.provider=cpu"),
        QStringLiteral("--segmentation.provider=cpu"),
        QStringLiteral("--embedding.num-threads=") + threads,
        QStringLiteral("--segmentation.num-threads=") + threads,
        QStringLiteral("--min-duration-on=0.3"),
        QStringLiteral("--min-duration-off=0.5"),
        QDir::toNativeSeparators(wav),
    };
}

} // namespace

namespace Diarizer {

std::optional<QString> cliPath()
{
    const QString resources = AppPaths::resourcesDir();
    if (!resources.isEmpty()) {
        const QString bundled = resources + QStringLiteral("/sherpa-diarize");
        if (isExecutableFile(bundled))
            return bundled;
    }
#ifdef Q_OS_MACOS
    const QString development = QDir::homePath() + QStringLiteral("/Developer/ParlentaMac/vendor/sherpa-diarize");
#else
    const QString development = QDir::homePath() + QStringLiteral("/Developer/Parlenta/vendor/sherpa-diarize");
#endif
    if (isExecutableFile(development))
        return development;
    return std::nullopt;
}

int performanceCoreCountFor(std::optional<int> performanceCores, int activeProcessors)
{
    if (performanceCores && *performanceCores >= 1)
        return std::clamp(*performanceCores, 2, 8);
    return std::clamp(activeProcessors, 2, 8);
}

int performanceCoreCount()
{
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return performanceCoreCountFor(WhisperEngine::performanceCores(),
                                   online > 0 ? int(std::min<long>(online, 1 << 16)) : 1);
}

QList<SpeakerSpan> diarize(const QString& wav, const QString& segModel, const QString& embModel, double threshold,
                           int numClusters, const TaskControlPtr& control, const Progress& progress,
                           const RunLimits& limits)
{
    const std::optional<QString> program = cliPath();
    if (!program)
        throw DiarizerError::cliNotFound();

    Engine::CaptureLimits captureLimits;
    captureLimits.timeLimit = timeLimitFor(wav, limits);
    captureLimits.killGrace = limits.killGrace;
    captureLimits.maxOutputBytes = limits.maxOutputBytes;
    ProgressLines progressLines(progress);
    const Engine::CaptureOutcome outcome
        = Engine::runCapturing(*program, argumentsFor(wav, segModel, embModel, threshold, numClusters), control,
                               captureLimits, [&](QByteArrayView chunk) { progressLines.feed(chunk); });
    if (!outcome.launchError.isEmpty())
        throw DiarizerError::failed(outcome.launchError);
    progressLines.finish();

    if (outcome.succeeded())
        return parseResultLines(outcome.output);
    if (control && control->isCancelled())
        throw DiarizerError::cancelled();
    switch (outcome.end) {
    case Engine::CaptureOutcome::End::TimedOut:
        throw DiarizerError::failed(loc::tr("Zeitlimit überschritten"));
    case Engine::CaptureOutcome::End::OutputTooLarge:
        throw DiarizerError::failed(loc::tr("Ausgabe zu groß"));
    case Engine::CaptureOutcome::End::Exited:
        break;
    }
    if (!outcome.signalled && (outcome.status == kSegmentationModelFailed || outcome.status == kEmbeddingModelFailed)) {
        DiarizationModels::discard(outcome.status == kSegmentationModelFailed ? segModel : embModel);
        throw DiarizerError::failed(
            loc::tr("Ein Sprecher-Modell ließ sich nicht laden; es wird beim nächsten Versuch neu heruntergeladen."));
    }
    throw DiarizerError::failed(QStringLiteral("Exit ") + QString::number(outcome.status));
}

} // namespace Diarizer

// Fills a library root with bundles for timing the start of a large library:
//
//   parlenta-bench-library DIR COUNT MINUTES
//
// writes COUNT bundles into the library root DIR through BundleStore::create,
// each a MINUTES-long transcript shaped like a real one (segments of a few
// seconds, each with its words and their times; an hour is about 0.9 MB of
// document) with a small audio file copied in, one minute apart in creation
// time. Several bundles are written at once. Prints one line:
// "wrote COUNT bundles (X MB of documents) in S s".
#include "bundlestore.h"
#include "wavfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// A transcript of the given length: segments of 3 to 6 s, a word every 520 ms
// with its own times, the text and the full text joined from them.
TranscriptionResult transcriptOf(int minutes)
{
    static const QStringList vocabulary = {
        QStringLiteral("wir"),        QStringLiteral("haben"),     QStringLiteral("heute"),
        QStringLiteral("über"),       QStringLiteral("den"),       QStringLiteral("Haushalt"),
        QStringLiteral("gesprochen"), QStringLiteral("und"),       QStringLiteral("die"),
        QStringLiteral("Zahlen"),     QStringLiteral("für"),       QStringLiteral("das"),
        QStringLiteral("nächste"),    QStringLiteral("Jahr"),      QStringLiteral("geprüft"),
        QStringLiteral("Grüße"),      QStringLiteral("Straße"),    QStringLiteral("Ausschuss"),
        QStringLiteral("zwölf"),      QStringLiteral("Prozent"),   QStringLiteral("Verwaltung"),
        QStringLiteral("Gemeinde"),   QStringLiteral("Vorschlag"), QStringLiteral("ist"),
    };
    constexpr int kWordMs = 520;
    const int totalMs = minutes * 60 * 1000;
    TranscriptionResult result;
    result.language = QStringLiteral("de");
    result.processingSeconds = minutes * 6.0;
    QStringList texts;
    int ms = 0;
    for (int index = 0; ms < totalMs; ++index) {
        TranscriptSegment segment;
        segment.startMs = ms;
        const int words = 6 + index % 6;
        QString text;
        for (int k = 0; k < words && ms < totalMs; ++k) {
            QString word = vocabulary.at((index * 7 + k * 5) % vocabulary.size());
            if (k == 0)
                word[0] = word[0].toUpper();
            word.prepend(u' ');
            text += word;
            segment.words.append({word, ms, ms + kWordMs - 30});
            ms += kWordMs;
        }
        text += u'.';
        segment.endMs = ms;
        segment.text = text;
        texts.append(text.trimmed());
        result.segments.append(std::move(segment));
    }
    result.fullText = texts.join(u' ');
    return result;
}

// A tenth of a second of silence as a WAV file.
QByteArray smallWav()
{
    const QByteArray pcm(16000 / 10 * 2, '\0');
    return WavFile::header(pcm.size(), 16000, 1, 16) + pcm;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    bool countOk = false;
    bool minutesOk = false;
    const int count = arguments.size() == 4 ? arguments.at(2).toInt(&countOk) : 0;
    const int minutes = arguments.size() == 4 ? arguments.at(3).toInt(&minutesOk) : 0;
    if (!countOk || !minutesOk || count < 0 || minutes < 0) {
        std::fprintf(stderr, "usage: parlenta-bench-library DIR COUNT MINUTES\n");
        return 2;
    }
    const QString root = arguments.at(1);
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "parlenta-bench-library: cannot make %s\n", qPrintable(root));
        return 1;
    }
    QTemporaryDir scratch;
    const QString audio = scratch.filePath(QStringLiteral("Interview.wav"));
    {
        QFile file(audio);
        if (!scratch.isValid() || !file.open(QIODevice::WriteOnly) || file.write(smallWav()) < 0) {
            std::fprintf(stderr, "parlenta-bench-library: cannot write the audio file\n");
            return 1;
        }
    }

    QElapsedTimer clock;
    clock.start();
    const TranscriptionResult result = transcriptOf(minutes);
    const QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-60);
    std::atomic<int> next{0};
    std::atomic<qint64> documentBytes{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (int index = next++; index < count && !failed; index = next++) {
            const QString name = QStringLiteral("Interview %1.wav").arg(index + 1, 4, 10, QLatin1Char('0'));
            try {
                const LoadedBundle bundle
                    = BundleStore::create(root, name, newest.addSecs(-60LL * index), audio, result);
                documentBytes += QFile(bundle.folder + QStringLiteral("/parlenta.json")).size();
            } catch (const BundleStoreError& error) {
                std::fprintf(stderr, "parlenta-bench-library: %s\n", error.what());
                failed = true;
            }
        }
    };
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 8);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    if (failed)
        return 1;
    std::printf("wrote %d bundles (%.1f MB of documents) in %.2f s\n", count, double(documentBytes) / 1e6,
                double(clock.elapsed()) / 1000.0);
    return 0;
}

// Builds the transcript text view for a three-hour transcript (about 30 000
// words) offscreen and moves the highlight 1 000 times across it, then
// follows 1 000 position reports of running playback; also times
// the speaker-turn alignment for the same transcript.
#include "speakerturn.h"
#include "transcriptline.h"
#include "transcripttextview.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTextDocument>

#include <cstdio>

namespace {

QList<TranscriptSegment> threeHours()
{
    static const QStringList vocabulary = {
        QStringLiteral("wir"),     QStringLiteral("haben"),     QStringLiteral("heute"),      QStringLiteral("über"),
        QStringLiteral("den"),     QStringLiteral("Haushalt"),  QStringLiteral("gesprochen"), QStringLiteral("und"),
        QStringLiteral("die"),     QStringLiteral("Zahlen"),    QStringLiteral("für"),        QStringLiteral("das"),
        QStringLiteral("nächste"), QStringLiteral("Jahr"),      QStringLiteral("geprüft"),    QStringLiteral("Grüße"),
        QStringLiteral("Straße"),  QStringLiteral("Ausschuss"), QStringLiteral("zwölf"),      QStringLiteral("Prozent"),
    };
    const int wordCount = 30000;
    const int wordsPerSegment = 10;
    const int stepMs = 3 * 3600 * 1000 / wordCount; // 360 ms per word
    QList<TranscriptSegment> segments;
    int ms = 0;
    for (int w = 0; w < wordCount;) {
        TranscriptSegment segment;
        segment.startMs = ms;
        QStringList texts;
        for (int k = 0; k < wordsPerSegment && w < wordCount; ++k, ++w) {
            QString word = vocabulary.at((w * 7 + k) % vocabulary.size());
            if (k == 0)
                word[0] = word[0].toUpper();
            texts.append(word);
            segment.words.append({word, ms, ms + stepMs - 40});
            ms += stepMs;
        }
        segment.endMs = ms;
        segment.text = texts.join(u' ') + u'.';
        segments.append(std::move(segment));
    }
    return segments;
}

// Counts the paints of the text area.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QList<TranscriptSegment> segments = threeHours();
    const QList<TranscriptLine> lines = TranscriptLines::fromSegments(segments);
    qsizetype wordCount = 0;
    for (const TranscriptLine& line : lines)
        wordCount += line.words.size();

    TranscriptTextView view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    view.setContent(lines, true, {}, QStringLiteral("bench|1"));
    const double buildMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    view.viewport()->repaint();
    const double firstPaintMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const QSizeF size = view.document()->documentLayout()->documentSize();
    const double fullLayoutMs = timer.nsecsElapsed() / 1e6;

    // Playback position at 1 000 points spread over the whole transcript,
    // playing, so every update also scrolls its word into view.
    const int updates = 1000;
    const int lastMs = segments.last().endMs;
    timer.restart();
    for (int i = 0; i < updates; ++i)
        view.setPlayback(int(qint64(lastMs) * i / updates) + 5, true);
    const double highlightMs = timer.nsecsElapsed() / 1e6 / updates;

    // Playback as it runs: 1 000 position reports 30 ms apart from the middle
    // of the transcript, each painted as the event loop would paint it.
    const int startMs = lastMs / 2;
    int moved = 0;
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);
    timer.restart();
    for (int i = 0; i < updates; ++i) {
        const std::optional<TextRange> before = view.highlightedRange();
        view.setPlayback(startMs + i * 30, true);
        moved += view.highlightedRange() != before;
        QApplication::processEvents();
    }
    const double playbackMs = timer.nsecsElapsed() / 1e6 / updates;

    // Speaker turns: one labelled line per five segments.
    QString speakerText;
    for (qsizetype s = 0; s < segments.size(); s += 5)
        speakerText += QStringLiteral("Sprecher %1: ").arg(s % 3 + 1) + segments.at(s).text + u'\n';
    timer.restart();
    const QList<SpeakerTurn> turns = SpeakerTurns::build(speakerText, segments);
    const QList<TranscriptLine> speakerLines = SpeakerTurns::displayLines(turns);
    const double turnsMs = timer.nsecsElapsed() / 1e6;

    std::printf("transcript: %lld segments, %lld words, %lld UTF-16 units, document %.0f px high\n",
                (long long)segments.size(), (long long)wordCount, (long long)view.layoutData().text.size(),
                size.height());
    std::printf("transcript view build: %.1f ms\n", buildMs);
    std::printf("first paint: %.1f ms\n", firstPaintMs);
    std::printf("full layout: %.1f ms\n", fullLayoutMs);
    std::printf("highlight update: %.3f ms\n", highlightMs);
    std::printf(
        "highlight update during playback, painted: %.3f ms per report (%d of %d reports moved it, %d paints)\n",
        playbackMs, moved, updates, counter.paints);
    std::printf("speaker turns build (%lld turns, %lld lines): %.1f ms\n", (long long)turns.size(),
                (long long)speakerLines.size(), turnsMs);
    return 0;
}

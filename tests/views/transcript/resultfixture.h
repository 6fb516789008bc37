#pragma once
// A realistic transcript for the result view's tests: a short council session
// in German with timed words, its speaker text, and a bundle written by hand
// (as an older version or a user might have left it) that carries speaker
// text and AI versions; and where on a text view a range lies. GUI thread.

#include "bundlestore.h"
#include "transcript.h"
#include "transcripttextview.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QStringList>

namespace ResultFixture {

// A segment whose words are its blank-separated pieces without trailing
// punctuation, stepMs apart; each word ends gapMs before the next begins.
inline TranscriptSegment segment(int startMs, const QString& text, int stepMs = 380, int gapMs = 40)
{
    TranscriptSegment s;
    s.startMs = startMs;
    s.text = text;
    int ms = startMs;
    for (const QString& piece : text.split(u' ', Qt::SkipEmptyParts)) {
        QString word = piece;
        while (!word.isEmpty() && word.back().isPunct())
            word.chop(1);
        s.words.append({word, ms, ms + stepMs - gapMs});
        ms += stepMs;
    }
    s.endMs = ms;
    return s;
}

inline TranscriptionResult session()
{
    TranscriptionResult result;
    result.segments = {
        segment(0, QStringLiteral("Guten Morgen und herzlich willkommen zur Sitzung des Kulturausschusses.")),
        segment(4200, QStringLiteral("Heute sprechen wir über den Haushalt für das kommende Jahr.")),
        segment(8600, QStringLiteral("Frau Berger, Sie haben die Zahlen mitgebracht?")),
        segment(11800, QStringLiteral("Ja, danke. Die Einnahmen liegen leicht über dem Vorjahr.")),
        segment(16000, QStringLiteral("Bei den Ausgaben fällt vor allem die Sanierung der Stadthalle ins Gewicht.")),
        segment(21400, QStringLiteral("Wie hoch ist der Anteil der Stadthalle am Haushalt insgesamt?")),
        segment(25600, QStringLiteral("Etwa ein Drittel, wenn wir die Rücklagen mitrechnen.")),
        segment(29400, QStringLiteral("Das ist mehr, als wir im Frühjahr angenommen hatten.")),
        segment(33600, QStringLiteral("Richtig, die Baupreise sind seitdem deutlich gestiegen.")),
        segment(37800, QStringLiteral("Dann schlage ich vor, dass wir den Punkt in der nächsten Sitzung vertiefen.")),
        segment(43200, QStringLiteral("Gibt es Einwände? Das ist nicht der Fall.")),
        segment(46600, QStringLiteral("Vielen Dank, dann kommen wir zum nächsten Tagesordnungspunkt.")),
    };
    QStringList texts;
    for (const TranscriptSegment& s : std::as_const(result.segments))
        texts << s.text;
    result.fullText = texts.join(u' ');
    result.language = QStringLiteral("de");
    result.processingSeconds = 12.345;
    return result;
}

inline QString speakerText()
{
    return QStringLiteral(
        "Vorsitzender: Guten Morgen und herzlich willkommen zur Sitzung des Kulturausschusses. Heute sprechen wir "
        "über den Haushalt für das kommende Jahr. Frau Berger, Sie haben die Zahlen mitgebracht?\n"
        "Frau Berger: Ja, danke. Die Einnahmen liegen leicht über dem Vorjahr. Bei den Ausgaben fällt vor allem "
        "die Sanierung der Stadthalle ins Gewicht.\n"
        "Herr Aydin: Wie hoch ist der Anteil der Stadthalle am Haushalt insgesamt?\n"
        "Frau Berger: Etwa ein Drittel, wenn wir die Rücklagen mitrechnen.\n"
        "Herr Aydin: Das ist mehr, als wir im Frühjahr angenommen hatten.\n"
        "Frau Berger: Richtig, die Baupreise sind seitdem deutlich gestiegen.\n"
        "Vorsitzender: Dann schlage ich vor, dass wir den Punkt in der nächsten Sitzung vertiefen. Gibt es "
        "Einwände? Das ist nicht der Fall. Vielen Dank, dann kommen wir zum nächsten Tagesordnungspunkt.");
}

inline QString levelOne()
{
    return QStringLiteral("Guten Morgen und herzlich willkommen zur Sitzung des Kulturausschusses. Heute geht es "
                          "um den Haushalt des kommenden Jahres.");
}

inline QString levelThree()
{
    return QStringLiteral("Der Kulturausschuss beriet über den Haushalt. Die Sanierung der Stadthalle macht etwa "
                          "ein Drittel aus; der Punkt wird in der nächsten Sitzung vertieft.");
}

// A bundle folder written without BundleStore: the audio copy and a document
// with speaker text and AI levels 1 and 3. Returns the folder.
inline QString writeHandBundle(const QString& root, const QString& audioSource)
{
    const QString folder = root + QStringLiteral("/2025-03-14_10-00-00_Kulturausschuss");
    QDir().mkpath(folder);
    QFile::copy(audioSource, folder + QStringLiteral("/audio.wav"));
    QJsonArray segments;
    for (const TranscriptSegment& s : session().segments) {
        QJsonArray words;
        for (const TranscriptWord& w : s.words)
            words.append(QJsonObject{{QStringLiteral("text"), w.text},
                                     {QStringLiteral("startMs"), w.startMs},
                                     {QStringLiteral("endMs"), w.endMs}});
        segments.append(QJsonObject{{QStringLiteral("startMs"), s.startMs},
                                    {QStringLiteral("endMs"), s.endMs},
                                    {QStringLiteral("text"), s.text},
                                    {QStringLiteral("words"), words}});
    }
    const QJsonObject document{
        {QStringLiteral("displayName"), QStringLiteral("Kulturausschuss März.m4a")},
        {QStringLiteral("createdAt"), QStringLiteral("2025-03-14T09:00:00Z")},
        {QStringLiteral("language"), QStringLiteral("de")},
        {QStringLiteral("processingSeconds"), 8.04},
        {QStringLiteral("audioFileName"), QStringLiteral("audio.wav")},
        {QStringLiteral("segments"), segments},
        {QStringLiteral("fullText"), session().fullText},
        {QStringLiteral("smoothed"),
         QJsonObject{{QStringLiteral("3"), levelThree()}, {QStringLiteral("1"), levelOne()}}},
        {QStringLiteral("speakerText"), speakerText()},
    };
    QFile file(folder + QStringLiteral("/parlenta.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(document).toJson());
    return folder;
}

// The middle of a text range on the view's viewport, between its two edges.
inline QPoint middleOf(TranscriptTextView& view, const TextRange& range)
{
    QTextCursor start(view.document());
    start.setPosition(range.start);
    QTextCursor end(view.document());
    end.setPosition(range.end());
    const QRect a = view.cursorRect(start);
    const QRect b = view.cursorRect(end);
    return QPoint((a.left() + b.left()) / 2, a.center().y());
}

} // namespace ResultFixture

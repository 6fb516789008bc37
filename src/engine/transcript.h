#pragma once
// Plain value records produced by one transcription and read by every later
// stage. Copied freely across threads.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <QUuid>

struct TranscriptWord {
    QString text; // trimmed, never empty when made by recognition
    int startMs = 0; // milliseconds from the start of the audio
    int endMs = 0;

    friend bool operator==(const TranscriptWord&, const TranscriptWord&) = default;
};

struct TranscriptSegment {
    QUuid id = QUuid::createUuid(); // fresh for every segment made or loaded; never stored
    int startMs = 0;
    int endMs = 0;
    QString text; // trimmed of blanks and tabs at both ends; may be empty
    QList<TranscriptWord> words;

    friend bool operator==(const TranscriptSegment&, const TranscriptSegment&) = default;
};

size_t qHash(const TranscriptWord& word, size_t seed = 0) noexcept;
size_t qHash(const TranscriptSegment& segment, size_t seed = 0) noexcept;

struct TranscriptionResult {
    QString fullText; // segment texts joined by one blank
    QList<TranscriptSegment> segments; // in recognizer order, empty ones included
    QString language; // detected code, else the requested one
    double processingSeconds = 0.0; // the recognition call alone
};

#pragma once
// Speech of two distinct voices for the speaker tests: an English male and a
// German female espeak-ng voice, each a few seconds long. Needs espeak-ng.

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a tool to its end and returns its standard output; a failed start, a
// crash or a non-zero exit fails the current test.
QByteArray runTool(const QString& program, const QStringList& arguments);

struct TwoVoices {
    QString english;
    QString german;
};

// Writes "english.wav" and "german.wav" into folder.
TwoVoices writeTwoVoices(const QString& folder);

#pragma once
// Helpers for the library tests: a fresh temporary folder per test (each test
// runs in its own process under ctest, so nothing is shared), file reading and
// writing, and result builders. Every test process runs in a fixed time zone,
// Central European Time, so that local-time forms are known.

#include "testfiles.h"
#include "transcript.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

void writeAll(const QString& path, const QByteArray& bytes);

// A valid bundle document ("parlenta.json") in which one fragment can be
// swapped for another (it must be there), written with the given time.
QByteArray documentWith(const QByteArray& from = {}, const QByteArray& to = {},
                        const QByteArray& createdAt = "2026-01-05T08:26:53Z");

TranscriptSegment segment(int startMs, int endMs, const QString& text, QList<TranscriptWord> words = {});
TranscriptionResult resultOf(QList<TranscriptSegment> segments, const QString& fullText = {});

// Runs a program by its name on the search path and returns its standard
// output; fails the test when it cannot start or exits with an error.
QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr);

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    QString path(const QString& name) const { return temp.filePath(name); }
    QTemporaryDir temp;
};

// gtest's printers for Qt strings in failure messages.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);

#include "librarytestsupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>
#include <ctime>

namespace {
// Before main: the time zone is read when the first local time is formed.
// A POSIX rule string, so no time-zone database is needed.
[[maybe_unused]] const bool centralEuropeanTime = [] {
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    return true;
}();
} // namespace

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray documentWith(const QByteArray& from, const QByteArray& to, const QByteArray& createdAt)
{
    QByteArray document = R"({
  "displayName" : "Hand.wav",
  "createdAt" : ")"
        + createdAt + R"(",
  "language" : "de",
  "processingSeconds" : 2.5,
  "audioFileName" : "audio.wav",
  "segments" : [ { "startMs" : 0, "endMs" : 1000, "text" : "a", "words" : [ { "text" : "a", "startMs" : 0, "endMs" : 900 } ] } ],
  "fullText" : "a",
  "smoothed" : { "1" : "eins" }
})";
    if (!from.isEmpty()) {
        EXPECT_TRUE(document.contains(from)) << from.toStdString();
        document.replace(from, to);
    }
    return document;
}

TranscriptSegment segment(int startMs, int endMs, const QString& text, QList<TranscriptWord> words)
{
    TranscriptSegment result;
    result.startMs = startMs;
    result.endMs = endMs;
    result.text = text;
    result.words = std::move(words);
    return result;
}

TranscriptionResult resultOf(QList<TranscriptSegment> segments, const QString& fullText)
{
    TranscriptionResult result;
    result.segments = std::move(segments);
    result.fullText = fullText;
    result.language = QStringLiteral("de");
    result.processingSeconds = 1.25;
    return result;
}

QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode)
{
    const QString executable = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(executable.isEmpty()) << program.toStdString() << " is not installed (scripts/setup installs it)";
    if (executable.isEmpty())
        return {};
    QProcess process;
    process.start(executable, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = process.exitCode();
    else
        EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QByteArray& bytes, std::ostream* out)
{
    *out << '"' << bytes.toStdString() << '"';
}

#include "voices.h"

#include <QProcess>

#include <gtest/gtest.h>

QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

TwoVoices writeTwoVoices(const QString& folder)
{
    TwoVoices voices{folder + QStringLiteral("/english.wav"), folder + QStringLiteral("/german.wav")};
    runTool(QStringLiteral("espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"), voices.english,
             QStringLiteral("Good morning. This is the English speaker talking for a few seconds about the "
                            "weather and the news of the day.")});
    runTool(QStringLiteral("espeak-ng"),
            {QStringLiteral("-v"), QStringLiteral("de+f3"), QStringLiteral("-w"), voices.german,
             QStringLiteral("Guten Tag. Hier spricht die deutsche Sprecherin eine Weile über das Wetter und "
                            "die Nachrichten des Tages.")});
    return voices;
}

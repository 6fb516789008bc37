// The installed program: `cmake --install` into a fresh prefix puts the
// program, its resources (string tables, logo, the diarizer and its
// libraries), the app icon and a desktop entry that starts it in place, and
// the installed program starts from there, finds its resources beside itself
// and shows its window in the chosen language.
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>

namespace {

constexpr int kInstallTimeoutMs = 240000;
constexpr int kStartTimeoutMs = 60000;

// The keys of the "[Desktop Entry]" group.
QMap<QString, QString> desktopEntry(const QString& path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u'[')) {
            inGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0)
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

TEST(InstalledProgram, InstallsIntoAPrefixAndRunsFromThere)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.filePath(QStringLiteral("prefix with blank"));

    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(PARLENTA_CMAKE_COMMAND),
                  {QStringLiteral("--install"), TestPaths::binaryDir(), QStringLiteral("--prefix"), prefix});
    ASSERT_TRUE(install.waitForFinished(kInstallTimeoutMs));
    ASSERT_EQ(install.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString program = prefix + QStringLiteral("/bin/parlenta");
    const QString resources = prefix + QStringLiteral("/share/parlenta");
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    for (const char* language : {"en", "fr", "sv"})
        EXPECT_TRUE(QFileInfo::exists(resources + QStringLiteral("/translations/parlenta_") + QLatin1String(language)
                                      + QStringLiteral(".qm")))
            << language;
    EXPECT_FALSE(QImage(resources + QStringLiteral("/CorvelinLogo.png")).isNull());
    EXPECT_TRUE(QSvgRenderer(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/parlenta.svg")).isValid());

    // The diarizer loads its two libraries from beside itself: without
    // arguments it gets as far as its own usage message.
    QProcess diarizer;
    diarizer.start(resources + QStringLiteral("/sherpa-diarize"), {});
    ASSERT_TRUE(diarizer.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(diarizer.exitCode(), 2);
    EXPECT_TRUE(diarizer.readAllStandardError().contains("expected 10 arguments"));

    // The desktop entry starts the installed program and names the icon.
    const QMap<QString, QString> entry = desktopEntry(prefix + QStringLiteral("/share/applications/parlenta.desktop"));
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Parlenta"));
    EXPECT_EQ(unquoted(entry.value(QStringLiteral("Exec"))), program);
    EXPECT_EQ(entry.value(QStringLiteral("TryExec")), program);
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("parlenta"));
    EXPECT_FALSE(entry.value(QStringLiteral("Categories")).isEmpty());

    // The installed program starts, offscreen, with English chosen.
    const QString home = root.filePath(QStringLiteral("home"));
    QSettings settings(home + QStringLiteral("/config/Quendel/Parlenta.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    settings.setValue(QStringLiteral("onboardingDone"), true);
    settings.sync();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("PARLENTA_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(root.path());
    run.start(program, {});
    ASSERT_TRUE(run.waitForFinished(kStartTimeoutMs));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(out.trimmed(),
              QStringLiteral("shown: version %1, language en, resources %2")
                  .arg(QStringLiteral(PARLENTA_VERSION), resources));
}

// The installed program: `cmake --install` into a fresh prefix (whose name
// holds a blank, "$", '"', '`' and "%") puts the program, its resources
// (string tables, logo, icon, the diarizer and its libraries), the app icon
// and a desktop entry that starts it in place and that desktop-file-validate
// accepts, and the installed program starts from there, finds its resources
// and its icon beside itself and shows its window in the chosen language.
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

// The program an Exec value starts, read by the desktop entry specification's
// rules: the string escapes (\\s \\n \\t \\r \\\\) first, then the quoting of
// arguments (inside double quotes a backslash escapes '"', '`', '$' and '\\'),
// and "%%" as a literal "%". Empty when the value is not one quoted argument.
QString execProgram(const QString& value)
{
    const QMap<QChar, QChar> stringEscapes{
        {u's', u' '}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'\\', u'\\'}};
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == u'\\' && i + 1 < value.size() && stringEscapes.contains(value[i + 1]))
            unescaped += stringEscapes.value(value[++i]);
        else
            unescaped += value[i];
    }
    if (unescaped.size() < 2 || !unescaped.startsWith(u'"') || !unescaped.endsWith(u'"'))
        return {};
    QString program;
    const QString quoted = unescaped.mid(1, unescaped.size() - 2);
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        QChar c = quoted[i];
        if (c == u'"' || c == u'`' || c == u'$')
            return {}; // must have been escaped
        if (c == u'\\') {
            if (i + 1 >= quoted.size())
                return {};
            c = quoted[++i];
            if (c != u'"' && c != u'`' && c != u'$' && c != u'\\')
                return {};
        } else if (c == u'%') {
            if (i + 1 >= quoted.size() || quoted[i + 1] != u'%')
                return {}; // a field code
            ++i;
        }
        program += c;
    }
    return program;
}

} // namespace

TEST(InstalledProgram, InstallsIntoAPrefixAndRunsFromThere)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString prefix = root.filePath(QStringLiteral("prefix with blank, $HOME, \"quotes\", `ticks` and 100%"));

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
    EXPECT_TRUE(QSvgRenderer(resources + QStringLiteral("/parlenta.svg")).isValid());

    // The diarizer loads its two libraries from beside itself: without
    // arguments it gets as far as its own usage message.
    QProcess diarizer;
    diarizer.start(resources + QStringLiteral("/sherpa-diarize"), {});
    ASSERT_TRUE(diarizer.waitForFinished(kStartTimeoutMs));
    EXPECT_EQ(diarizer.exitCode(), 2);
    EXPECT_TRUE(diarizer.readAllStandardError().contains("expected 10 arguments"));

    // The desktop entry is valid, starts the installed program and names the icon.
    const QString entryFile = prefix + QStringLiteral("/share/applications/parlenta.desktop");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"), {entryFile});
    ASSERT_TRUE(validate.waitForFinished(kStartTimeoutMs)) << "desktop-file-validate (desktop-file-utils) is missing";
    const QByteArray verdict = validate.readAll();
    EXPECT_EQ(validate.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(validate.exitCode(), 0) << verdict.toStdString();
    EXPECT_FALSE(verdict.contains("error")) << verdict.toStdString();
    EXPECT_FALSE(verdict.contains("warning")) << verdict.toStdString();
    const QMap<QString, QString> entry = desktopEntry(entryFile);
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Version")), QStringLiteral("1.4"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Parlenta"));
    EXPECT_EQ(execProgram(entry.value(QStringLiteral("Exec"))), program) << entry.value(QStringLiteral("Exec")).toStdString();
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
              QStringLiteral("shown: version %1, language en, resources %2, icon %2/parlenta.svg")
                  .arg(QStringLiteral(PARLENTA_VERSION), resources));
}

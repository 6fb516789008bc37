// The link settings: defaults where a key is missing or holds nothing usable,
// and the values tests and users set.
#include "linkconfig.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

TEST(LinkConfig, SettingsOrTheirDefaults)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("links.ini")), QSettings::IniFormat);
    const LinkConfig defaults = LinkConfig::fromSettings(settings);
    EXPECT_EQ(defaults.lookupHost, QStringLiteral("https://itunes.apple.com"));
    EXPECT_EQ(defaults.spotifyDomain, QStringLiteral("spotify.com"));
    EXPECT_EQ(defaults.requestTimeoutMs, 30000);
    EXPECT_EQ(defaults.requestDeadlineMs, 60000);
    EXPECT_EQ(defaults.downloadTimeoutMs, 60000);
    EXPECT_EQ(defaults.downloadPaceBytes, 64 * 1024);
    EXPECT_EQ(defaults.downloadPaceWindowMs, 60000);
    EXPECT_EQ(defaults.bodyMaxBytes, 10LL * 1024 * 1024);
    EXPECT_EQ(defaults.downloadMaxBytes, 4LL * 1024 * 1024 * 1024);

    settings.setValue(LinkConfig::lookupHostKey(), QStringLiteral("http://127.0.0.1:8080"));
    settings.setValue(LinkConfig::applePodcastsHostKey(), QString());
    settings.setValue(LinkConfig::requestTimeoutKey(), 250);
    settings.setValue(LinkConfig::requestDeadlineKey(), QStringLiteral("1500"));
    settings.setValue(LinkConfig::downloadTimeoutKey(), -5);
    settings.setValue(LinkConfig::bodyMaxBytesKey(), QStringLiteral("viel"));
    settings.setValue(LinkConfig::downloadMaxBytesKey(), QStringLiteral("1048576"));
    settings.sync();
    QSettings reread(dir.filePath(QStringLiteral("links.ini")), QSettings::IniFormat);
    const LinkConfig set = LinkConfig::fromSettings(reread);
    EXPECT_EQ(set.lookupHost, QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(set.applePodcastsHost, QString()); // an empty host matches no link
    EXPECT_EQ(set.requestTimeoutMs, 250);
    EXPECT_EQ(set.requestDeadlineMs, 1500);
    EXPECT_EQ(set.downloadTimeoutMs, 60000);
    EXPECT_EQ(set.bodyMaxBytes, 10LL * 1024 * 1024);
    EXPECT_EQ(set.downloadMaxBytes, 1048576);
    EXPECT_EQ(LinkConfig::userAgent(), "Parlenta/1.0 (Linux)");
}

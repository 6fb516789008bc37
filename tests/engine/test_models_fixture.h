#pragma once
// Shared fixture of the model store suites: a private root folder per test
// (models folder, temporary folder, a stand-in home) and a settings file of
// its own, the repository base setting pointed at a fake HTTP server on
// 127.0.0.1, and folder snapshots.

#include "fakehttpserver.h"
#include "modelstore.h"
#include "whispermodels.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

class ModelsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(server_.isListening());
        // Settings and temporary files of this test only, so that parallel
        // test processes never see each other's values.
        ASSERT_TRUE(settingsDir_.isValid());
        settings_ = std::make_unique<QSettings>(settingsDir_.filePath(QStringLiteral("settings.ini")),
                                                QSettings::IniFormat);
        savedTmp_ = qgetenv("TMPDIR");
        QDir().mkpath(path(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(path(QStringLiteral("tmp"))));
        setRepositoryBase(server_.url(QStringLiteral("/repo/")).toString());
    }

    void TearDown() override
    {
        store_.reset();
        if (savedTmp_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp_);
    }

    void setRepositoryBase(const QString& base) { settings_->setValue(WhisperModel::repositoryBaseKey(), base); }

    QString path(const QString& relative) const { return root_.filePath(relative); }
    QString modelsDir() const { return path(QStringLiteral("models")); }
    QString devSource() const { return path(QStringLiteral("home/Developer/Parlenta/models/ggml-small-q5_1.bin")); }

    ModelStore& makeStore()
    {
        store_ = std::make_unique<ModelStore>(*settings_, modelsDir(), devSource());
        return *store_;
    }

    static WhisperModel model(const char* id) { return *WhisperModel::byId(QString::fromUtf8(id)); }
    static QByteArray repoPath(const QString& name) { return "/repo/" + name.toUtf8(); }

    // A file of that size that starts with head; the rest is a hole.
    static void writeFile(const QString& filePath, qint64 size, const QByteArray& head = {})
    {
        QDir().mkpath(QFileInfo(filePath).path());
        QFile file(filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(head.left(size));
        ASSERT_TRUE(file.resize(size));
    }

    static QByteArray readHead(const QString& filePath, qint64 bytes)
    {
        QFile file(filePath);
        return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
    }

    // Every entry below dir (hidden ones too, links not followed), sorted:
    // "name/" for a folder, "name -> target" for a link, "name size" for a file.
    static QStringList tree(const QString& dir)
    {
        QStringList entries;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            const QString name = QDir(dir).relativeFilePath(info.filePath());
            if (info.isSymLink())
                entries << name + QStringLiteral(" -> ") + info.symLinkTarget();
            else if (info.isDir())
                entries << name + u'/';
            else
                entries << name + u' ' + QString::number(info.size());
        }
        entries.sort();
        return entries;
    }

    // Readable failure messages: ids sorted and joined, tree lines one a line.
    static std::string ids(const QSet<QString>& values)
    {
        QStringList sorted(values.cbegin(), values.cend());
        sorted.sort();
        return sorted.join(u',').toStdString();
    }
    static std::string text(const QStringList& lines) { return lines.join(u'\n').toStdString(); }

    // Runs the event loop until the store has no download or unpack running.
    static bool waitUntilIdle(const ModelStore& store)
    {
        const auto idle = [&store] { return store.downloading().isEmpty() && store.coreMLDownloading().isEmpty(); };
        return QTest::qWaitFor(idle, 120000);
    }

    QTemporaryDir root_;
    FakeHttpServer server_;
    QTemporaryDir settingsDir_; // beside the root, so that folder snapshots never see the file
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<ModelStore> store_;
    QByteArray savedTmp_;
};

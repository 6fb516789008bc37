// The one archive installer on zip and tar archives written here: what goes
// into place, the caps per member and in total (also when a zip lies about
// its sizes), and the walk of the unpacked tree, shown with a stand-in for tar
// that leaves behind what the listing did not promise.

#include "archiveinstaller.h"
#include "fileops.h"
#include "testarchives.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Kind = ArchiveInstaller::Failure::Kind;

const QString kRoot = QStringLiteral("paket");

QByteArray member(const char* rest)
{
    return kRoot.toUtf8() + '/' + rest;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class ArchiveInstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        folder_ = root_.filePath(QStringLiteral("models"));
        ASSERT_TRUE(QDir().mkpath(folder_));
    }

    // Writes the archive outside the target folder and returns the request for it.
    ArchiveInstaller::Request request(const QList<ZipMember>& members)
    {
        const QString archive = root_.filePath(QStringLiteral("archiv.zip"));
        QFile file(archive);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(makeZip(members));
        file.close();
        return requestFor(archive, ArchiveInstaller::Format::Zip);
    }

    ArchiveInstaller::Request requestFor(const QString& archive, ArchiveInstaller::Format format) const
    {
        ArchiveInstaller::Request made;
        made.archive = archive;
        made.format = format;
        made.folder = folder_;
        made.root = kRoot;
        return made;
    }

    // A folder holding paket/model.mil and paket/<inner>/weight.bin.
    QString writeSource(const QString& inner) const
    {
        const QString source = root_.filePath(QStringLiteral("quelle"));
        EXPECT_TRUE(QDir().mkpath(source + QStringLiteral("/paket/") + inner));
        writeBytes(source + QStringLiteral("/paket/model.mil"), "program(1.0)\n");
        writeBytes(source + QStringLiteral("/paket/") + inner + QStringLiteral("/weight.bin"), QByteArray(4096, 'A'));
        return source;
    }

    // Packs the folder source/paket into a bzip2-compressed tar and returns
    // the request for it.
    ArchiveInstaller::Request tarRequest(const QString& source)
    {
        const QString archive = root_.filePath(QStringLiteral("archiv.tar.bz2"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/tar"),
                                    {QStringLiteral("-c"), QStringLiteral("-j"), QStringLiteral("-f"), archive,
                                     QStringLiteral("-C"), source, kRoot}),
                  0);
        return requestFor(archive, ArchiveInstaller::Format::TarBzip2);
    }

    // A stand-in for tar: the real one, then, when it unpacked (-C), `then`
    // in the shell with $dir the folder it unpacked into.
    QString tarThen(const QString& then) const
    {
        const QString path = root_.filePath(QStringLiteral("tar-then"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n/usr/bin/tar \"$@\" || exit $?\n"
                     "while [ $# -gt 0 ]; do if [ \"$1\" = -C ]; then dir=$2; fi; shift; done\n"
                     "[ -n \"$dir\" ] || exit 0\n"
                     + then.toUtf8() + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir root_;
    QString folder_;
};

QList<ZipMember> goodPackage()
{
    return {
        {member(""), {}, ZipMember::Folder},
        {member("model.mil"), "program(1.0)\n"},
        {member("weights/"), {}, ZipMember::Folder},
        {member("weights/weight.bin"), QByteArray(4096, 'A')},
    };
}

} // namespace

TEST_F(ArchiveInstallerTest, TheWholeFolderOrOneMemberGoesIntoPlaceAndStagingGoes)
{
    ASSERT_TRUE(QDir().mkpath(folder_ + u'/' + kRoot + QStringLiteral("/old")));
    ArchiveInstaller::Request whole = request(goodPackage());
    EXPECT_EQ(ArchiveInstaller::install(whole, {}), std::nullopt);
    EXPECT_EQ(readAll(folder_ + QStringLiteral("/paket/weights/weight.bin")), QByteArray(4096, 'A'));
    EXPECT_FALSE(FileOps::entryExists(folder_ + QStringLiteral("/paket/old"))); // the previous one went
    EXPECT_EQ(folderEntries(folder_), QStringList{kRoot});
    EXPECT_TRUE(QFileInfo::exists(whole.archive)); // the caller's

    QDir(folder_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder_));
    ArchiveInstaller::Request one = request(goodPackage());
    one.member = QStringLiteral("model.mil");
    one.memberMinimumBytes = 5;
    EXPECT_EQ(ArchiveInstaller::install(one, {}), std::nullopt);
    EXPECT_EQ(folderEntries(folder_ + u'/' + kRoot), QStringList{QStringLiteral("model.mil")});
    EXPECT_EQ(folderEntries(folder_), QStringList{kRoot});

    // A member missing or not above its minimum is refused.
    QDir(folder_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder_));
    one.memberMinimumBytes = 100;
    EXPECT_EQ(ArchiveInstaller::install(one, {}), (ArchiveInstaller::Failure{Kind::Refused, {}}));
    one.member = QStringLiteral("missing.mil");
    one.memberMinimumBytes = 0;
    EXPECT_EQ(ArchiveInstaller::install(one, {}), (ArchiveInstaller::Failure{Kind::Refused, {}}));
    EXPECT_TRUE(folderEntries(folder_).isEmpty());
}

TEST_F(ArchiveInstallerTest, MembersAreCappedEachAndTogether)
{
    const QList<ZipMember> members{
        {member("a.bin"), QByteArray(600, 'a')},
        {member("b.bin"), QByteArray(400, 'b')},
    };
    struct Case {
        const char* name;
        qint64 maxMember;
        qint64 maxTotal;
        bool installed;
    };
    const Case cases[] = {
        {"both at their caps", 600, 1000, true},
        {"no caps", -1, -1, true},
        {"one member past its cap", 599, 1000, false},
        {"all together past the cap", 600, 999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder_));
        ArchiveInstaller::Request capped = request(members);
        capped.maxMemberBytes = c.maxMember;
        capped.maxTotalBytes = c.maxTotal;
        const std::optional<ArchiveInstaller::Failure> failure = ArchiveInstaller::install(capped, {});
        if (c.installed) {
            EXPECT_EQ(failure, std::nullopt);
            EXPECT_EQ(folderEntries(folder_), QStringList{kRoot});
        } else {
            EXPECT_EQ(failure, (ArchiveInstaller::Failure{Kind::Refused, {}}));
            EXPECT_TRUE(folderEntries(folder_).isEmpty()) << folderEntries(folder_).join(u' ').toStdString();
        }
    }
}

// What the listing promised is checked again on disk: a program that leaves
// more behind (a link, a pipe, another folder, a grown file) installs nothing.
TEST_F(ArchiveInstallerTest, TheUnpackedTreeIsWalkedBeforeAnythingMoves)
{
    const QString source = writeSource(QStringLiteral("weights"));
    struct Case {
        const char* name;
        const char* then;
    };
    const Case cases[] = {
        {"hard link", "ln \"$dir/paket/model.mil\" \"$dir/paket/zweiter-name\""},
        {"symbolic link", "ln -s /etc \"$dir/paket/etc\""},
        {"pipe", "mkfifo \"$dir/paket/rohr\""},
        {"another folder", "mkdir \"$dir/anderes\""},
        {"a file past the cap", "head -c 10000 /dev/zero > \"$dir/paket/model.mil\""},
        {"a folder without rights holding a link",
         "mkdir \"$dir/paket/zu\" && ln -s /etc \"$dir/paket/zu/etc\" "
         "&& chmod 0 \"$dir/paket/zu\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveInstaller::Request walked = tarRequest(source);
        walked.maxMemberBytes = 8192;
        walked.program = tarThen(QString::fromUtf8(c.then));
        EXPECT_EQ(ArchiveInstaller::install(walked, {}), (ArchiveInstaller::Failure{Kind::Refused, {}}));
        EXPECT_TRUE(folderEntries(folder_).isEmpty()) << folderEntries(folder_).join(u' ').toStdString();
    }
    // The stand-in itself installs what it was given.
    ArchiveInstaller::Request plain = tarRequest(source);
    plain.program = tarThen(QStringLiteral("true"));
    EXPECT_EQ(ArchiveInstaller::install(plain, {}), std::nullopt);
    EXPECT_EQ(readAll(folder_ + QStringLiteral("/paket/weights/weight.bin")), QByteArray(4096, 'A'));
}

// A cancelled control stops the unpacking of a zip; nothing stays behind.
TEST_F(ArchiveInstallerTest, ACancelledZipLeavesNothing)
{
    const auto control = std::make_shared<TaskControl>();
    control->cancel();
    EXPECT_EQ(ArchiveInstaller::install(request(goodPackage()), control),
              (ArchiveInstaller::Failure{Kind::Cancelled, {}}));
    EXPECT_TRUE(folderEntries(folder_).isEmpty()) << folderEntries(folder_).join(u' ').toStdString();
}

// The sizes in a zip's directory may lie: unpacking stops at the declared
// size, never writing past it (the file size limit set here would stop a
// writer that went on), and nothing stays behind.
TEST_F(ArchiveInstallerTest, AZipLyingAboutItsSizesIsRefusedBeforeItFillsTheDisk)
{
    constexpr qint64 kLie = 1000;
    constexpr qint64 kReal = 8 * 1024 * 1024;
    QByteArray bytes = makeZip({{member(""), {}, ZipMember::Folder},
                                {member("gross.bin"), QByteArray(qsizetype(kReal), '\0'), ZipMember::File, true}});
    ASSERT_LT(bytes.size(), 100 * 1024); // the zeros deflate to almost nothing
    // The uncompressed size in the local header (at 22) and the central one (at 24).
    const auto patch = [&bytes](const QByteArray& signature, qsizetype at) {
        for (qsizetype found = bytes.indexOf(signature); found >= 0; found = bytes.indexOf(signature, found + 1)) {
            const qsizetype nameLength = qsizetype(quint8(bytes[found + (at == 22 ? 26 : 28)]));
            if (nameLength != qsizetype(qstrlen("paket/gross.bin")))
                continue;
            for (int k = 0; k < 4; ++k)
                bytes[found + at + k] = char((quint32(kLie) >> (8 * k)) & 0xff);
            return true;
        }
        return false;
    };
    ASSERT_TRUE(patch(QByteArrayLiteral("PK\x03\x04"), 22));
    ASSERT_TRUE(patch(QByteArrayLiteral("PK\x01\x02"), 24));
    ArchiveInstaller::Request lying = request({});
    writeBytes(lying.archive, bytes);

    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = previous;
    limited.rlim_cur = 1024 * 1024; // the cap and one buffer fit well below this
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const std::optional<ArchiveInstaller::Failure> failure = ArchiveInstaller::install(lying, {});
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, oldSignal);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->kind, Kind::Refused) << failure->detail.toStdString();
    EXPECT_TRUE(folderEntries(folder_).isEmpty()) << folderEntries(folder_).join(u' ').toStdString();
}

// An archive keeps its folders' modes: a root without write rights and a
// folder without any install all the same, with every folder open to its
// owner, and the staging folder goes.
TEST_F(ArchiveInstallerTest, FoldersWithoutOwnerRightsAreWalkedAndCleanedUp)
{
    const QString source = writeSource(QStringLiteral("zu"));
    ASSERT_EQ(::chmod(QFile::encodeName(source + QStringLiteral("/paket/zu")).constData(), 0000), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(source + QStringLiteral("/paket")).constData(), 0555), 0);
    ArchiveInstaller::Request tar = tarRequest(source);
    ::chmod(QFile::encodeName(source + QStringLiteral("/paket")).constData(), 0755);
    ::chmod(QFile::encodeName(source + QStringLiteral("/paket/zu")).constData(), 0755);
    EXPECT_EQ(ArchiveInstaller::install(tar, {}), std::nullopt);
    EXPECT_EQ(folderEntries(folder_), QStringList{kRoot}); // no staging left
    EXPECT_EQ(readAll(folder_ + QStringLiteral("/paket/zu/weight.bin")), QByteArray(4096, 'A'));
    for (const QString& folder : {folder_ + QStringLiteral("/paket"), folder_ + QStringLiteral("/paket/zu")}) {
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & S_IRWXU, mode_t(S_IRWXU)) << folder.toStdString();
    }
}

TEST(ArchiveInstallerText, AProgramsTextIsOneLineOfAtMost500Characters)
{
    EXPECT_EQ(ArchiveInstaller::oneLine(QStringLiteral("bzip2: Daten kaputt\ntar: Child returned status 2\r\n"
                                                       "tar: Error is not recoverable: exiting now\n")),
              QStringLiteral("bzip2: Daten kaputt tar: Child returned status 2 tar: Error is not recoverable: exiting now"));
    const QString exact(500, u'x');
    EXPECT_EQ(ArchiveInstaller::oneLine(exact), exact);
    const QString longer = ArchiveInstaller::oneLine(QString(499, u'x') + QStringLiteral("\n") + QString(100, u'y'));
    EXPECT_EQ(longer.size(), 500);
    EXPECT_TRUE(longer.endsWith(QStringLiteral("…")));
    // A character outside the basic plane is never cut in half.
    const QString emoji = ArchiveInstaller::oneLine(QString(498, u'x') + QStringLiteral("😀😀"));
    EXPECT_LE(emoji.size(), 500);
    EXPECT_FALSE(emoji.at(emoji.size() - 2).isHighSurrogate());
}

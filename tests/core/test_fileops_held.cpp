// Held entries: what a running program holds survives another program's
// clean-up, what nobody holds goes, a link is removed, never followed, and a
// folder without its owner's rights is removed all the same.

#include "fileops.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Runs work on a thread of its own that, on Linux, first gives up the
// rights to pass over permission bits (which root has), so that it meets
// the permission bits as an ordinary owner does.
template <typename Work> void asOwnerOnly(Work work)
{
    std::thread thread([&work] {
#ifdef __linux__
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) == 0) {
            data[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
            ::syscall(SYS_capset, &header, data); // per thread
        }
#endif
        work();
    });
    thread.join();
}

} // namespace

TEST(HeldEntries, CleanUpRemovesOnlyWhatNobodyHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("partial"));
    const QString folder = dir.filePath(QStringLiteral("staging"));
    FileOps::UniqueFd heldFile;
    FileOps::UniqueFd heldFolder;
    ASSERT_TRUE(FileOps::createHeld(file, false, heldFile).ok());
    ASSERT_TRUE(FileOps::createHeld(folder, true, heldFolder).ok());
    writeFile(folder + QStringLiteral("/inside"), "x");
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // Something is already there: nothing is made, nothing is held.
    FileOps::UniqueFd again;
    const FileOps::Result twice = FileOps::createHeld(file, false, again);
    EXPECT_FALSE(twice.ok());
    EXPECT_EQ(twice.errorNumber, EEXIST);
    EXPECT_FALSE(again.valid());

    EXPECT_FALSE(FileOps::removeUnheld(file));
    EXPECT_FALSE(FileOps::removeUnheld(folder));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/inside")));

    // Released (as when the program ends): now they are leftovers.
    heldFile.reset();
    heldFolder.reset();
    EXPECT_TRUE(FileOps::removeUnheld(file));
    EXPECT_TRUE(FileOps::removeUnheld(folder));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // A file nobody ever held goes; a link goes as a link, its target stays.
    const QString crashed = dir.filePath(QStringLiteral("crashed"));
    writeFile(crashed, "left");
    EXPECT_TRUE(FileOps::removeUnheld(crashed));
    EXPECT_FALSE(FileOps::entryExists(crashed));
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("keep")), "keep");
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(outside.path(), link));
    EXPECT_TRUE(FileOps::removeUnheld(link));
    EXPECT_FALSE(FileOps::entryExists(link));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep"))));
    EXPECT_FALSE(FileOps::removeUnheld(dir.filePath(QStringLiteral("missing"))));
}

// Folders without the owner's rights (as an archive may leave them) are
// opened up on the way and removed with everything in them.
TEST(RemoveTree, FoldersWithoutOwnerRightsGoToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = dir.filePath(QStringLiteral("tree"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/zu/tiefer")));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/lesen")));
    writeFile(tree + QStringLiteral("/zu/tiefer/datei"), "x");
    writeFile(tree + QStringLiteral("/lesen/datei"), "x");
    for (const auto& [path, mode] : {std::pair{QStringLiteral("/zu/tiefer"), 0000},
                                     {QStringLiteral("/zu"), 0000},
                                     {QStringLiteral("/lesen"), 0500},
                                     {QString(), 0555}})
        ASSERT_EQ(::chmod(QFile::encodeName(tree + path).constData(), mode_t(mode)), 0);
    FileOps::Result removed = FileOps::Result::failure(EINVAL);
    asOwnerOnly([&] { removed = FileOps::removeTree(tree); });
    EXPECT_TRUE(removed.ok()) << removed.error.toStdString();
    EXPECT_FALSE(FileOps::entryExists(tree));
    if (FileOps::entryExists(tree)) // so that the temporary folder can go
        QProcess::execute(QStringLiteral("/bin/chmod"), {QStringLiteral("-R"), QStringLiteral("u+rwx"), tree});
}

// A write holds its temporary file until the file has its name, so another
// running program's start-up clean-up never takes it away mid-write; what a
// killed write left behind goes, and nothing else does.
TEST(HeldEntries, CleanUpRemovesOnlyTheTemporaryFilesNoWriteHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString leftover = folder + QStringLiteral("/.parlenta-0123456789abcdef.tmp");
    writeFile(leftover, "cut short");
    const QStringList kept = {
        QStringLiteral(".parlenta-index.json"),           QStringLiteral("parlenta.json"),
        QStringLiteral(".parlenta-0123456789ABCDEF.tmp"), QStringLiteral(".parlenta-0123.tmp"),
        QStringLiteral("parlenta-0123456789abcdef.tmp"),
    };
    for (const QString& name : kept)
        writeFile(folder + u'/' + name, "keep");
    FileOps::UniqueFd held;
    const QString writing = folder + QStringLiteral("/.parlenta-00000000000000ff.tmp");
    ASSERT_TRUE(FileOps::createHeld(writing, false, held).ok());
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    writeFile(outside.filePath(QStringLiteral("target")), "target");
    const QString link = folder + QStringLiteral("/.parlenta-fedcba9876543210.tmp");
    ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("target")), link));

    // Through a link to the folder nothing is touched.
    const QString linkedFolder = outside.filePath(QStringLiteral("library"));
    ASSERT_TRUE(QFile::link(folder, linkedFolder));
    EXPECT_EQ(FileOps::removeStaleTemporaries(linkedFolder), 0);
    EXPECT_TRUE(FileOps::entryExists(leftover));

    EXPECT_EQ(FileOps::removeStaleTemporaries(folder), 2);
    EXPECT_FALSE(FileOps::entryExists(leftover));
    EXPECT_FALSE(FileOps::entryExists(link));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("target"))));
    EXPECT_TRUE(FileOps::entryExists(writing));
    for (const QString& name : kept)
        EXPECT_TRUE(FileOps::entryExists(folder + u'/' + name)) << name.toStdString();

    // Writes under way while another program cleans up over and over: each
    // write succeeds and leaves exactly its file. (A clean-up may still take a
    // temporary file between its creation and its lock; the write then makes
    // a fresh one, so only the outcome is checked, not what the cleaner took.)
    std::atomic<bool> cleaning{true};
    std::thread cleaner([&] {
        while (cleaning)
            FileOps::removeStaleTemporaries(folder);
    });
    const QByteArray bytes(4 << 20, 'x');
    const QString document = folder + QStringLiteral("/document");
    for (int round = 0; round < 40; ++round) {
        const FileOps::Result written = FileOps::writeAtomically(document, bytes);
        EXPECT_TRUE(written.ok()) << "round " << round << ": " << written.error.toStdString();
    }
    cleaning = false;
    cleaner.join();
    EXPECT_EQ(QFileInfo(document).size(), bytes.size());
    held.reset();
    EXPECT_EQ(FileOps::removeStaleTemporaries(folder), 1); // released: a leftover now
}

// Held entries: what a running program holds survives another program's
// clean-up, what nobody holds goes, and a link is removed, never followed.

#include "fileops.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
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

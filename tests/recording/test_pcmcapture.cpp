// The interview's capture over a source the test drives: the last buffer a
// device still holds at the stop, a device that goes, writes that fail on a
// full disk, and the lock that keeps the file from the start-up clean-up.
#include "apppaths.h"
#include "fulldisk.h"
#include "pcmcapture.h"
#include "testfiles.h"
#include "wavfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// What the test does with the source under the capture.
struct SourceState {
    // Both callbacks stay empty until start() stores them, so the tests call record() before they
    // deliver or fail anything.
    PcmSource::Deliver deliver;
    PcmSource::Fail fail;
    bool started = false;
    bool stopped = false;
    QByteArray held; // the device's last buffer: delivered only by stop()
};

// The capture takes ownership of the source, so the test cannot keep a pointer to it. Both sides
// share the SourceState instead, which stays readable after the source is destroyed.
class ScriptedSource final : public PcmSource {
public:
    explicit ScriptedSource(std::shared_ptr<SourceState> state)
        : state_(std::move(state))
    {
    }
    bool start(Deliver deliver, Fail failed) override
    {
        state_->deliver = std::move(deliver);
        state_->fail = std::move(failed);
        state_->started = true;
        return true;
    }
    void stop() override
    {
        if (state_->stopped)
            return;
        // Set before the delivery below, so a call that leads back into stop() returns at once and
        // the held buffer goes out only once.
        state_->stopped = true;
        const QByteArray last = std::exchange(state_->held, {});
        // The last buffer is delivered from inside stop(). A capture that closes its file before
        // it stops the source would lose these samples.
        if (!last.isEmpty() && state_->deliver)
            state_->deliver(last);
    }

private:
    std::shared_ptr<SourceState> state_;
};

// A sample is two bytes, both set to value: samples(1600, 1) is 3200 bytes of 1.
QByteArray samples(qint64 count, char value)
{
    return QByteArray(count * 2, value);
}

// A flock() lock belongs to the open file description, so a fresh open() conflicts with a lock
// held elsewhere in this same process. If the lock is free, it is taken here for a moment and
// dropped by close(). A file that cannot be opened counts as not held.
bool heldByAnother(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

class PcmCaptureTest : public ::testing::Test {
protected:
    // Returns null after a failed expectation, so each caller asserts the result before using it.
    // Interruptions are collected in reasons_, which must stay empty after an ordinary stop.
    std::unique_ptr<PcmCapture> make(const QString& path)
    {
        QString error;
        std::unique_ptr<PcmCapture> capture
            = createPcmCapture(path, std::make_unique<ScriptedSource>(source_), error);
        EXPECT_TRUE(capture) << error.toStdString();
        if (capture) {
            capture->setInterruptedHandler([this](const QString& reason) {
                reasons_.append(reason);
            });
        }
        return capture;
    }

    QTemporaryDir dir_;
    std::shared_ptr<SourceState> source_ = std::make_shared<SourceState>();
    QStringList reasons_;
};

} // namespace

// 1600 samples arrive while recording and 800 more only during stop(). The data grows from 3200 to
// 4800 bytes, and the header, written with size 0 at first, must end up saying 4800.
TEST_F(PcmCaptureTest, TheStopWritesTheLastBufferAndPatchesTheSizes)
{
    const QString path = dir_.filePath(QStringLiteral("interview-a.wav"));
    std::unique_ptr<PcmCapture> capture = make(path);
    ASSERT_TRUE(capture);
    EXPECT_EQ(readAll(path), WavFile::header(0, 16000)) << "the header comes first";
    QByteArray heard;
    capture->setListener([&](const QByteArray& pcm) { heard += pcm; });
    ASSERT_TRUE(capture->record());
    source_->deliver(samples(1600, 1));
    EXPECT_EQ(QFileInfo(path).size(), 44 + 3200) << "on disk as it arrives";
    // Set after the first delivery, so only stop() can bring these samples.
    source_->held = samples(800, 2);

    capture->stop();
    EXPECT_TRUE(source_->stopped);
    const QByteArray wav = readAll(path);
    ASSERT_EQ(wav.size(), 44 + 4800) << "the device's last buffer is lost";
    EXPECT_EQ(wav.left(44), WavFile::header(4800, 16000));
    EXPECT_EQ(wav.mid(44), samples(1600, 1) + samples(800, 2));
    // The listener hears the held buffer too, in the same order as the file.
    EXPECT_EQ(heard, wav.mid(44));
    EXPECT_TRUE(reasons_.isEmpty()) << "a stop is no interruption";
    capture->stop(); // a second stop does nothing
    EXPECT_EQ(readAll(path), wav);
}

TEST_F(PcmCaptureTest, ADeviceThatGoesEndsTheRecordingAtOnceWithWhatArrived)
{
    const QString path = dir_.filePath(QStringLiteral("interview-b.wav"));
    std::unique_ptr<PcmCapture> capture = make(path);
    ASSERT_TRUE(capture);
    ASSERT_TRUE(capture->record());
    source_->deliver(samples(1000, 3));
    source_->deliver(QByteArray(3, 4)); // half a sample at the end

    // The file must be finished by the time this call returns, while the reason comes later
    // through the event loop that qWaitFor() runs.
    source_->fail(PcmReasons::deviceGone());
    // Ended at once, reported on a later turn.
    const QByteArray wav = readAll(path);
    // 1000 samples and 3 bytes make 2003 bytes. The last byte is half a sample and is dropped,
    // which leaves 2002.
    ASSERT_EQ(wav.size(), 44 + 2002) << "whole samples only";
    EXPECT_EQ(wav.left(44), WavFile::header(2002, 16000));
    EXPECT_TRUE(reasons_.isEmpty()) << "reported from inside the source's call";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reasons_.isEmpty(); }, 5000));
    EXPECT_EQ(reasons_, QStringList{QStringLiteral("Mikrofon getrennt")});
    EXPECT_TRUE(source_->stopped);

    source_->deliver(samples(100, 5)); // nothing after the end
    capture->stop();
    EXPECT_EQ(readAll(path), wav);
}

// The sizes always describe the samples that reached the file, also when the
// disk fills up in the middle of a buffer.
TEST_F(PcmCaptureTest, AFullDiskEndsTheRecordingWithTheSizesOfWhatReachedTheFile)
{
    FullDisk disk;
    ASSERT_TRUE(disk.valid());
    const QString path = disk.path() + QStringLiteral("/interview-c.wav");
    std::unique_ptr<PcmCapture> capture = make(path);
    ASSERT_TRUE(capture);
    ASSERT_TRUE(capture->record());
    source_->deliver(samples(16000, 6));
    disk.fill();
    // The reason cannot arrive here because no event loop runs, so it is the stopped flag that
    // ends the loop. The bound of 64 buffers keeps a disk that never fills from looping forever.
    for (int i = 0; i < 64 && reasons_.isEmpty() && !source_->stopped; ++i)
        source_->deliver(samples(16001, 7)); // odd sizes: a write may stop inside a sample
    EXPECT_TRUE(source_->stopped) << "the writes never failed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reasons_.isEmpty(); }, 5000));
    // The exact words are expected only on a real file system; elsewhere any non-empty reason will
    // do.
    if (disk.isRealFileSystem())
        EXPECT_EQ(reasons_.first(), u"Kein freier Speicherplatz");
    else
        EXPECT_FALSE(reasons_.first().isEmpty());
    disk.free();

    const QByteArray wav = readAll(path);
    // A lower bound, since part of the later buffers may also have reached the file. The 32000
    // bytes delivered before the disk was filled must all be there.
    ASSERT_GE(wav.size(), 44 + 32000);
    EXPECT_EQ((wav.size() - 44) % 2, 0);
    EXPECT_EQ(wav.left(44), WavFile::header(wav.size() - 44, 16000))
        << "the header counts bytes that never reached the file";
    EXPECT_EQ(wav.mid(44, 32000), samples(16000, 6));
}

// The lock has shared owners. The handle from hold() keeps it through the stop and the end of the
// capture, so the file is never unlocked between the capture and whoever takes it over.
TEST_F(PcmCaptureTest, TheFileIsHeldUntilItsLastHolderLetsGo)
{
    const QString path = dir_.filePath(QStringLiteral("interview-d.wav"));
    std::unique_ptr<PcmCapture> capture = make(path);
    ASSERT_TRUE(capture);
    ASSERT_TRUE(capture->record());
    EXPECT_TRUE(heldByAnother(path));
    std::shared_ptr<FileOps::UniqueFd> hold = capture->hold();
    capture->stop();
    capture.reset();
    EXPECT_TRUE(heldByAnother(path)) << "released before it was handed over";
    hold.reset();
    EXPECT_FALSE(heldByAnother(path));
}

// A full disk and an exhausted quota get the same words, because both mean that no space is left
// to write to.
TEST(PcmCaptureReasons, AFullDiskIsSaidInWordsAndOtherFailuresKeepTheSystemsText)
{
    EXPECT_EQ(PcmReasons::writeFailed(ENOSPC), u"Kein freier Speicherplatz");
    EXPECT_EQ(PcmReasons::writeFailed(EDQUOT), u"Kein freier Speicherplatz");
    EXPECT_EQ(PcmReasons::writeFailed(EIO), FileOps::systemReason(EIO));
}

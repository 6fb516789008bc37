// The platform decoder: FFmpeg's libraries read the first audio stream of any
// media file and swresample turns it into 16 kHz mono signed 16-bit samples.
// Two threads share the work: one reads and decodes, the calling one resamples
// and hands the samples on, with a short queue of decoded frames between them.

#include "decoder.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int kOutputRate = 16000;

// Owners of the FFmpeg contexts of one decoding.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using ResamplerPtr = std::unique_ptr<SwrContext, ResamplerFreer>;

QString ffmpegError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void silenceFFmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Resamples and mixes down decoded frames and hands the samples to the sink.
// It is set up from the first frame and set up anew (after a flush) whenever
// the stream's sample format, rate or channel layout changes midway. Lives on
// the converting thread.
class Resampler {
public:
    explicit Resampler(Engine::Pcm16Sink& sink)
        : sink_(sink)
    {
    }
    ~Resampler()
    {
        av_channel_layout_uninit(&inLayout_);
        av_channel_layout_uninit(&frameLayout_);
    }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False when swresample cannot be configured for the frame.
    bool push(const AVFrame& frame)
    {
        // The usual frame is like the one before: three comparisons, nothing copied.
        const bool likeLast = swr_ && frame.format == inFormat_ && frame.sample_rate == inRate_
            && av_channel_layout_compare(&frame.ch_layout, &frameLayout_) == 0;
        if (!likeLast && !follow(frame))
            return false;
        return convert(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    }

    // Drains the samples swresample still holds.
    bool flush()
    {
        if (!swr_)
            return true;
        return convert(nullptr, 0);
    }

private:
    // Takes on the frame's format, rate and layout: flushes and sets up
    // swresample anew when they differ from what it was set up for (a layout
    // without channel order counts as the default one of its channel count).
    bool follow(const AVFrame& frame)
    {
        AVChannelLayout layout{};
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
            av_channel_layout_default(&layout, frame.ch_layout.nb_channels > 0 ? frame.ch_layout.nb_channels : 1);
        else if (av_channel_layout_copy(&layout, &frame.ch_layout) < 0)
            return false;
        const bool changed = !swr_ || frame.format != inFormat_ || frame.sample_rate != inRate_
            || av_channel_layout_compare(&layout, &inLayout_) != 0;
        const bool ok = !changed || (flush() && configure(layout, frame.format, frame.sample_rate));
        av_channel_layout_uninit(&layout);
        av_channel_layout_uninit(&frameLayout_);
        if (!ok || av_channel_layout_copy(&frameLayout_, &frame.ch_layout) < 0) {
            swr_.reset();
            return false;
        }
        return true;
    }

    bool configure(const AVChannelLayout& layout, int format, int rate)
    {
        swr_.reset();
        if (rate <= 0 || format < 0)
            return false;
        SwrContext* context = nullptr;
        // Older swresample takes the layouts as non-const pointers; it only reads them.
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, kOutputRate, const_cast<AVChannelLayout*>(&layout),
                                static_cast<AVSampleFormat>(format), rate, 0, nullptr)
            < 0)
            return false;
        ResamplerPtr owner(context);
        if (swr_init(context) < 0)
            return false;
        av_channel_layout_uninit(&inLayout_);
        if (av_channel_layout_copy(&inLayout_, &layout) < 0)
            return false;
        swr_ = std::move(owner);
        inFormat_ = format;
        inRate_ = rate;
        return true;
    }

    // Converts inSamples input samples (none to flush) and hands the output on.
    bool convert(const uint8_t** in, int inSamples)
    {
        for (;;) {
            const int capacity = swr_get_out_samples(swr_.get(), inSamples);
            if (capacity < 0)
                return false;
            if (capacity == 0 && in)
                return true;
            // The block only grows, so after the first frames it is never allocated again.
            const size_t wanted = size_t(capacity > 0 ? capacity : 256);
            if (scratch_.size() < wanted)
                scratch_.resize(wanted);
            uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(scratch_.data())};
            const int made = swr_convert(swr_.get(), outPlanes, int(wanted), in, inSamples);
            if (made < 0)
                return false;
            if (made > 0)
                sink_.write(scratch_.data(), made);
            if (in || made == 0)
                return true;
            // Flushing: keep draining until swresample has nothing left.
        }
    }

    Engine::Pcm16Sink& sink_;
    ResamplerPtr swr_;
    AVChannelLayout inLayout_{}; // what swresample is set up for
    AVChannelLayout frameLayout_{}; // the last frame's layout as it came
    int inFormat_ = -1;
    int inRate_ = 0;
    std::vector<int16_t> scratch_;
};

// The decoded frames on their way from the decoding thread to the converting
// one: a fixed ring of frames that the decoder fills in place and the
// converter hands back, so frames are neither allocated nor copied as they
// pass. Either side may end the hand-over: the decoder when the stream
// ends or fails (finish), the converter when it stops early (close). Each side
// wakes the other only when a batch of frames or of free slots is ready, so
// neither is woken per frame.
class FrameQueue {
public:
    explicit FrameQueue(size_t depth)
    {
        for (size_t i = 0; i < depth; ++i) {
            FramePtr frame(av_frame_alloc());
            if (!frame)
                throw EngineError::convertFailed(QStringLiteral("Lesefehler"));
            frames_.push_back(std::move(frame));
        }
        batch_ = std::max<size_t>(1, depth / 4);
    }

    // Decoding thread: the free frame to decode into next, waiting while all
    // are taken; nullptr once the converter has closed the queue.
    AVFrame* slot()
    {
        std::unique_lock guard(lock_);
        spaceReady_.wait(guard, [&] { return closed_ || count_ < frames_.size(); });
        if (closed_)
            return nullptr;
        return frames_[(head_ + count_) % frames_.size()].get();
    }

    // Decoding thread: the frame from slot() now holds a decoded frame.
    void filled()
    {
        std::lock_guard guard(lock_);
        ++count_;
        if (count_ == batch_)
            framesReady_.notify_one();
    }

    // Decoding thread: no more frames come; failure is why, or null at the end
    // of the stream.
    void finish(std::exception_ptr failure)
    {
        std::lock_guard guard(lock_);
        finished_ = true;
        failure_ = std::move(failure);
        framesReady_.notify_one();
    }

    // Converting thread: the oldest decoded frame, waiting for a batch of them
    // (or the end); nullptr when all are taken and the decoder has finished.
    AVFrame* front()
    {
        std::unique_lock guard(lock_);
        if (count_ == 0)
            framesReady_.wait(guard, [&] { return finished_ || count_ >= batch_; });
        return count_ > 0 ? frames_[head_].get() : nullptr;
    }

    // Converting thread: done with the frame from front(); its slot is free.
    // The frame keeps its buffers until the decoder fills the slot again
    // (avcodec_receive_frame releases them first): so every buffer is freed
    // on the thread that allocated it, and the allocator does not move memory
    // from one thread's cache to the other's with every frame.
    void pop()
    {
        std::lock_guard guard(lock_);
        head_ = (head_ + 1) % frames_.size();
        --count_;
        if (count_ == frames_.size() - batch_)
            spaceReady_.notify_one();
    }

    // Converting thread: no more frames are taken; the decoder stops at its
    // next slot().
    void close()
    {
        std::lock_guard guard(lock_);
        closed_ = true;
        spaceReady_.notify_one();
    }

    // Why the decoder finished early, or null.
    std::exception_ptr failure()
    {
        std::lock_guard guard(lock_);
        return failure_;
    }

private:
    std::vector<FramePtr> frames_; // the ring; the decoder fills behind the converter
    size_t batch_ = 1;
    std::mutex lock_;
    std::condition_variable framesReady_;
    std::condition_variable spaceReady_;
    size_t head_ = 0; // guarded by lock_: the oldest decoded frame
    size_t count_ = 0; // guarded by lock_: decoded frames waiting
    bool finished_ = false; // guarded by lock_
    bool closed_ = false; // guarded by lock_
    std::exception_ptr failure_; // guarded by lock_
};

// Frames in flight between the two threads: enough to ride out an uneven
// frame and to wake the converter seldom, half a megabyte at most for common
// audio (the handed-back frames keep their buffers too).
constexpr size_t kQueueDepth = 64;

// The decoding thread: started with the work it runs, which reports its end
// to the queue however it ends. Leaving the scope closes the queue and joins
// the thread, also when the converting side throws.
class DecodingThread {
public:
    template <typename Work>
    DecodingThread(FrameQueue& queue, Work work)
        : queue_(queue)
    {
        try {
            thread_ = std::thread([&queue, work = std::move(work)] {
                try {
                    work();
                    queue.finish(nullptr);
                } catch (...) {
                    queue.finish(std::current_exception());
                }
            });
        } catch (const std::system_error& error) {
            throw EngineError::convertFailed(QString::fromLocal8Bit(error.what()));
        }
    }
    ~DecodingThread()
    {
        queue_.close();
        thread_.join();
    }
    DecodingThread(const DecodingThread&) = delete;
    DecodingThread& operator=(const DecodingThread&) = delete;

private:
    FrameQueue& queue_;
    std::thread thread_;
};

EngineError decodingFailed(int rc)
{
    const QString text = rc < 0 ? ffmpegError(rc) : QString();
    return EngineError::convertFailed(text.isEmpty() ? QStringLiteral("Dekodierung fehlgeschlagen") : text);
}

// Reads the stream's packets and decodes them into the queue, the decoder
// flushed at the end. Returns early when the queue is closed. Runs on the
// decoding thread; throws EngineError.
void decodeStream(AVFormatContext& format, AVCodecContext& decoder, int streamIndex, FrameQueue& queue)
{
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        throw EngineError::convertFailed(QStringLiteral("Lesefehler"));

    // Takes every frame the decoder has ready; false once the queue is closed.
    auto drainFrames = [&]() {
        for (;;) {
            AVFrame* frame = queue.slot();
            if (!frame)
                return false;
            const int rc = avcodec_receive_frame(&decoder, frame);
            // A damaged frame is skipped, as the ffmpeg program does.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF || rc == AVERROR_INVALIDDATA)
                return true;
            if (rc < 0)
                throw decodingFailed(rc);
            queue.filled();
        }
    };

    for (;;) {
        const int rc = av_read_frame(&format, packet.get());
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0)
            throw decodingFailed(rc);
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        int sent = avcodec_send_packet(&decoder, packet.get());
        if (sent == AVERROR(EAGAIN)) {
            if (!drainFrames()) {
                av_packet_unref(packet.get());
                return;
            }
            sent = avcodec_send_packet(&decoder, packet.get());
        }
        av_packet_unref(packet.get());
        // A damaged packet is skipped, as the ffmpeg program does; the rest of
        // the stream still decodes.
        if (sent < 0 && sent != AVERROR_INVALIDDATA)
            throw decodingFailed(sent);
        if (!drainFrames())
            return;
    }
    if (const int rc = avcodec_send_packet(&decoder, nullptr); rc < 0 && rc != AVERROR_EOF)
        throw decodingFailed(rc);
    drainFrames();
}

// The lowest bit rate we reserve room for, in bytes per second (8 kbit/s, the
// low end of stored speech): a file holds at most its size over this many
// seconds by our reckoning. Rarer files below it still decode whole; their
// output grows as it goes.
constexpr double kLowestBytesPerSecond = 1000;

// About how many output samples the header promises, with a percent and a
// second to spare (a resampler's tail, a duration rounded down), so that a
// genuine file's samples fit without the output growing. Bounded by what the
// file's size could hold at the lowest bit rate, so that a bogus duration (a
// header that claims a hundred hours) reserves no gigabytes. 0 when the header
// does not say or the size is unknown.
qint64 expectedSamples(AVFormatContext& format, const AVStream& stream)
{
    double seconds = 0;
    if (stream.duration > 0 && stream.time_base.den > 0)
        seconds = double(stream.duration) * av_q2d(stream.time_base);
    else if (format.duration > 0)
        seconds = double(format.duration) / AV_TIME_BASE;
    const int64_t fileBytes = format.pb ? avio_size(format.pb) : -1;
    if (!(seconds > 0) || fileBytes <= 0)
        return 0;
    seconds = std::min(seconds * 1.01 + 1, double(fileBytes) / kLowestBytesPerSecond + 1);
    return qint64(seconds * kOutputRate);
}

// Lets decoders that can spread their work over threads (FLAC, ALAC, WavPack,
// ...) use as many as FFmpeg picks, as the ffmpeg program does; MP3, AAC and
// Opus decode on one thread whatever is set.
void allowDecoderThreads(AVCodecContext& decoder, const AVCodec& codec)
{
    if (codec.capabilities & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS | AV_CODEC_CAP_OTHER_THREADS)) {
        decoder.thread_count = 0;
        decoder.thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
}

// An opened input with its first audio stream chosen (every other stream
// discarded).
struct OpenedInput {
    FormatPtr format;
    AVStream* stream = nullptr;
};

OpenedInput openInput(const QString& input)
{
    silenceFFmpegLog();

    // Open the file and read its stream list.
    AVFormatContext* opened = nullptr;
    // Through the file protocol only: a name that looks like "http:" or "pipe:"
    // is still a local file.
    const QByteArray path = "file:" + QFile::encodeName(QFileInfo(input).absoluteFilePath());
    // A playlist inside the file (HLS, for example) may name further inputs:
    // only local files may be opened, never network addresses.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int openRc = avformat_open_input(&opened, path.constData(), nullptr, &options);
    av_dict_free(&options);
    if (openRc < 0)
        throw EngineError::convertFailed(ffmpegError(openRc));
    FormatPtr format(opened);
    if (const int rc = avformat_find_stream_info(format.get(), nullptr); rc < 0)
        throw EngineError::convertFailed(ffmpegError(rc));

    // The first audio stream, not the one FFmpeg would rank best.
    int streamIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            streamIndex = int(i);
            break;
        }
    }
    if (streamIndex < 0)
        throw EngineError::convertFailed(QStringLiteral("keine Tonspur"));
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVStream* stream = format->streams[streamIndex];
    return {std::move(format), stream};
}

// A decoder for the stream, opened. Thread-safe: each decoding thread opens
// its own.
CodecPtr openDecoder(const AVStream& stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        throw EngineError::convertFailed(QStringLiteral("Reader-Konfiguration"));
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0)
        throw EngineError::convertFailed(QStringLiteral("Reader-Konfiguration"));
    decoder->pkt_timebase = stream.time_base;
    allowDecoderThreads(*decoder, *codec);
    if (const int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) {
        const QString text = ffmpegError(rc);
        throw EngineError::convertFailed(text.isEmpty() ? QStringLiteral("Lesefehler") : text);
    }
    return decoder;
}

// Appends the blocks to a byte block, two bytes a sample.
class ByteSink final : public Engine::Pcm16Sink {
public:
    void expect(qint64 sampleCount) override
    {
        if (sampleCount <= 0 || sampleCount > std::numeric_limits<qsizetype>::max() / 4)
            return;
        try {
            bytes_.reserve(qsizetype(sampleCount) * 2);
        } catch (const std::bad_alloc&) {
            // No room for all of it up front: the block grows as it goes.
        }
    }
    void write(const int16_t* samples, qsizetype sampleCount) override
    {
        bytes_.append(reinterpret_cast<const char*>(samples), sampleCount * 2);
    }
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
};

// Moves float samples from the decoder's s16 blocks into a float vector,
// each sample divided by 32768.
void appendAsFloats(std::vector<float>& samples, const int16_t* block, qsizetype sampleCount)
{
    const size_t at = samples.size();
    samples.resize(at + size_t(sampleCount));
    float* out = samples.data() + at;
    for (qsizetype i = 0; i < sampleCount; ++i)
        out[i] = float(block[i]) / 32768.0f;
}

// Appends the blocks to a float vector, each sample divided by 32768.
class FloatSink final : public Engine::Pcm16Sink {
public:
    explicit FloatSink(std::vector<float>& samples)
        : samples_(samples)
    {
    }

    // Reserves what the header promises, so that the vector of a long file is
    // never regrown (which would hold the old and the new copy at once). The
    // decoder already bounds the promise by the file's size; should the room
    // still not be there, the vector grows as it goes.
    void expect(qint64 sampleCount) override { reserveQuietly(samples_, sampleCount); }

    void write(const int16_t* block, qsizetype sampleCount) override { appendAsFloats(samples_, block, sampleCount); }

    // Room for sampleCount samples, when it can be had.
    static void reserveQuietly(std::vector<float>& samples, qint64 sampleCount)
    {
        if (sampleCount <= 0 || quint64(sampleCount) <= samples.capacity())
            return;
        try {
            samples.reserve(size_t(sampleCount));
        } catch (const std::bad_alloc&) {
            // No room up front: the vector grows as the samples come.
        } catch (const std::length_error&) {
        }
    }

private:
    std::vector<float>& samples_;
};

// ---------------------------------------------------------------------------
// Decoding in chunks on several threads.
//
// A long MP3 file is cut into runs of packets (chunks); each chunk is
// decoded and resampled on a thread of its own, with its own decoder and
// resampler, and writes its samples straight into its part of the output.
// Nothing but the packets and the finished 16 kHz samples crosses threads
// (handing decoded frames from one core to another costs more than their
// resampling). The result is sample for sample what one decoder and one
// resampler make of the whole stream:
// - a chunk's decoder first decodes the last packets of the chunk before it
//   (warm-up): an MP3 decoder keeps only a few frames of state (overlap, bit
//   reservoir, synthesis history), so from the fourth such frame on its output
//   is that of a decoder that ran from the start;
// - its resampler starts on an input sample whose position in the whole stream
//   maps to a whole output sample (a multiple of 441 at 44.1 kHz), so it works
//   with the same filter phases, and it starts early enough that its first
//   outputs (the resampler's own start) are dropped;
// - a chunk also decodes the first packets of the next one, for the filter's
//   reach past its end.
// Where each chunk begins is worked out from the packets before it (their
// sample counts and the trimming their side data asks for). Every chunk checks
// that its packets gave exactly the samples that reckoning counted on, and
// computes the last outputs of the chunk before it a second time: the two must
// agree bit for bit. Anything else (another codec, a format change midway, a
// damaged packet, a duration the header understated) sets the chunked result
// aside, and the file is decoded again from the start on one thread.

constexpr int kChunkPackets = 512; // about 13 s at 44.1 kHz
constexpr int kWarmupPackets = 8; // decoded before a chunk's own packets
constexpr int kSettlingPackets = 4; // of those, decoded but never trusted
constexpr int kLookaheadPackets = 2; // of the next chunk, for the filter's reach
constexpr qint64 kCheckedOutputs = 256; // outputs both neighbours compute and compare
constexpr qint64 kResamplerStartOutputs = 64; // the resampler's first outputs, dropped
constexpr int64_t kEndOutputs = 1024; // room past the last input for the resampler's tail
constexpr int kMaxChunkThreads = 6; // each holds its own decoder, resampler and heap

std::atomic<int> chunkedDecodings{0}; // for the tests

// Codecs whose decoder state after a few frames depends on those frames only.
// (Not AAC: its noise substitution draws from one random sequence that runs
// through the whole stream, so a chunk's noise differs from the one-thread
// decoding's.)
bool decodesInChunks(const AVCodecParameters& parameters)
{
    return parameters.codec_id == AV_CODEC_ID_MP3;
}

// Tells the samples one packet gives after the decoder's trimming (the skip
// and discard counts of its side data), following the decoder's rules; -1 when
// the packet does not say how long it is.
class PacketLengths {
public:
    PacketLengths(const AVCodecParameters& parameters, AVRational timeBase)
        : parameters_(parameters)
        , timeBase_(timeBase)
    {
    }

    int64_t samplesOf(const AVPacket& packet)
    {
        int64_t count = av_get_audio_frame_duration2(const_cast<AVCodecParameters*>(&parameters_), packet.size);
        if (count <= 0 && packet.duration > 0)
            count = av_rescale_q(packet.duration, timeBase_, AVRational{1, parameters_.sample_rate});
        if (count <= 0)
            return -1;
        if (packet.flags & AV_PKT_FLAG_DISCARD)
            return 0;
        int64_t discardAtEnd = 0;
        size_t sideSize = 0;
        if (const uint8_t* side = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
            side && sideSize >= 10) {
            skip_ = std::max<int64_t>(0, int32_t(AV_RL32(side)));
            discardAtEnd = AV_RL32(side + 4);
        }
        if (skip_ > 0) {
            const int64_t skipped = std::min(skip_, count);
            skip_ -= skipped;
            count -= skipped;
            if (count == 0)
                return 0;
        }
        if (discardAtEnd > 0 && discardAtEnd <= count)
            count -= discardAtEnd;
        return count;
    }

private:
    const AVCodecParameters& parameters_;
    AVRational timeBase_;
    int64_t skip_ = 0; // still to skip from the next frames
};

int64_t ceilDivide(int64_t value, int64_t by)
{
    return value >= 0 ? (value + by - 1) / by : -((-value) / by);
}

// One chunk's work and its outcome.
struct Chunk {
    std::vector<PacketPtr> packets; // warm-up, own, look-ahead
    std::vector<int64_t> lengths; // the samples each packet is reckoned to give
    size_t warmup = 0; // packets before the own ones
    int64_t firstInput = 0; // position of the first packet's first sample in the stream
    int64_t outputBegin = 0; // the outputs this chunk writes: [outputBegin, outputEnd)
    int64_t outputEnd = 0; // the last chunk: the most it may write
    bool last = false;

    // The outcome, written by the chunk's thread.
    bool ok = false;
    int64_t written = 0; // the last chunk: outputs written up to outputBegin + written
    std::vector<float> checked; // outputs [outputBegin - kCheckedOutputs, outputBegin) as this chunk made them
};

// Decodes one chunk into out (room up to chunk.outputEnd). False when the
// chunk cannot be trusted to match the whole stream's decoding.
bool decodeChunk(const AVStream& stream, Chunk& chunk, float* out, const TaskControlPtr& control)
{
    const AVCodecParameters& parameters = *stream.codecpar;
    const int inRate = parameters.sample_rate;
    const int64_t common = std::gcd(int64_t(inRate), int64_t(kOutputRate));
    const int64_t inStep = inRate / common; // input samples ...
    const int64_t outStep = kOutputRate / common; // ... per so many output samples

    // Where the resampler starts, in input samples of the stream: on a whole
    // output sample, after the settling packets, early enough for the checked
    // outputs and its own start.
    int64_t resampleFrom = 0;
    const bool first = chunk.warmup == 0;
    if (!first) {
        int64_t settled = chunk.firstInput;
        for (size_t i = 0; i < size_t(kSettlingPackets) && i < chunk.warmup; ++i)
            settled += chunk.lengths[i];
        const int64_t wanted = chunk.outputBegin - kCheckedOutputs - kResamplerStartOutputs;
        if (wanted < 0)
            return false;
        resampleFrom = (wanted / outStep) * inStep;
        if (resampleFrom < settled)
            return false;
    }

    CodecPtr decoder = openDecoder(stream);
    FramePtr frame(av_frame_alloc());
    if (!frame)
        return false;
    SwrContext* swrContext = nullptr;
    ResamplerPtr swr;
    int format = -1;
    AVChannelLayout layout{};
    const auto releaseLayout = qScopeGuard([&] { av_channel_layout_uninit(&layout); });

    std::vector<int16_t> scratch;
    const int64_t checkedFrom = chunk.outputBegin - (first ? 0 : kCheckedOutputs);
    int64_t made = resampleFrom / inStep * outStep; // the position of swresample's next output
    if (!first)
        chunk.checked.reserve(size_t(kCheckedOutputs));
    bool complete = false; // every output this chunk owes is made

    // Takes swresample's output: dropped, checked or written by its position.
    auto take = [&](const int16_t* block, int count) {
        for (int i = 0; i < count; ++i, ++made) {
            if (made < checkedFrom)
                continue;
            if (made >= chunk.outputEnd) {
                if (chunk.last)
                    return false; // more than the room reckoned for the end
                complete = true;
                return true;
            }
            const float value = float(block[i]) / 32768.0f;
            if (made < chunk.outputBegin)
                chunk.checked.push_back(value);
            else
                out[made] = value;
        }
        return true;
    };
    // Converts count input samples (none to flush) and takes the output.
    auto resample = [&](const uint8_t** in, int count) {
        for (;;) {
            const int capacity = swr_get_out_samples(swr.get(), count);
            if (capacity < 0)
                return false;
            const size_t room = size_t(std::max(capacity, 256));
            if (scratch.size() < room)
                scratch.resize(room);
            uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(scratch.data())};
            const int converted = swr_convert(swr.get(), outPlanes, int(room), in, count);
            if (converted < 0 || !take(scratch.data(), converted))
                return false;
            if (in || converted == 0 || complete)
                return true;
        }
    };
    // Feeds the frame's samples from resampleFrom on, the frame starting at
    // position at of the stream.
    auto feed = [&](const AVFrame& decoded, int64_t at) {
        const int64_t skip = std::max<int64_t>(0, resampleFrom - at);
        if (skip >= decoded.nb_samples)
            return true;
        if (!swr) {
            if (decoded.sample_rate != inRate || av_channel_layout_copy(&layout, &decoded.ch_layout) < 0)
                return false;
            format = decoded.format;
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            AVChannelLayout inLayout{};
            if (layout.order == AV_CHANNEL_ORDER_UNSPEC || layout.nb_channels <= 0)
                av_channel_layout_default(&inLayout, layout.nb_channels > 0 ? layout.nb_channels : 1);
            else if (av_channel_layout_copy(&inLayout, &layout) < 0)
                return false;
            const int rc = swr_alloc_set_opts2(&swrContext, &mono, AV_SAMPLE_FMT_S16, kOutputRate, &inLayout,
                                               static_cast<AVSampleFormat>(format), inRate, 0, nullptr);
            av_channel_layout_uninit(&inLayout);
            swr.reset(swrContext);
            if (rc < 0 || swr_init(swr.get()) < 0)
                return false;
        } else if (decoded.format != format || decoded.sample_rate != inRate
                   || av_channel_layout_compare(&decoded.ch_layout, &layout) != 0) {
            return false; // a change midway: the one-thread decoding follows it
        }
        const auto sampleFormat = static_cast<AVSampleFormat>(format);
        const int bytes = av_get_bytes_per_sample(sampleFormat);
        const bool planar = av_sample_fmt_is_planar(sampleFormat);
        const int channels = decoded.ch_layout.nb_channels;
        const uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
        const int planeCount = planar ? channels : 1;
        if (planeCount > AV_NUM_DATA_POINTERS)
            return false;
        for (int p = 0; p < planeCount; ++p)
            planes[p] = decoded.extended_data[p] + skip * bytes * (planar ? 1 : channels);
        return resample(planes, int(decoded.nb_samples - skip));
    };

    int64_t at = chunk.firstInput;
    for (size_t i = 0; i < chunk.packets.size() && !complete; ++i) {
        if (control && control->isCancelled())
            return false;
        const bool trusted = first || i >= size_t(kSettlingPackets);
        int sent = avcodec_send_packet(decoder.get(), chunk.packets[i].get());
        if (sent < 0 && trusted)
            return false;
        int64_t given = 0;
        for (;;) {
            const int rc = avcodec_receive_frame(decoder.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                break;
            if (rc < 0) {
                if (trusted)
                    return false;
                break;
            }
            if (trusted && (!feed(*frame, at + given)))
                return false;
            given += frame->nb_samples;
            av_frame_unref(frame.get());
            if (complete)
                break;
        }
        if (trusted && !complete && given != chunk.lengths[i])
            return false;
        at += chunk.lengths[i];
    }
    if (chunk.last) {
        if (avcodec_send_packet(decoder.get(), nullptr) < 0)
            return false;
        if (avcodec_receive_frame(decoder.get(), frame.get()) != AVERROR_EOF)
            return false; // frames held back to the end: not reckoned with
        if (!swr || !resample(nullptr, 0))
            return false;
        chunk.written = std::max<int64_t>(0, made - chunk.outputBegin);
        return true;
    }
    return complete;
}

// The threads that decode the chunks, and the chunks in their care. Leaving
// the scope stops the threads (no new chunk is begun) and joins them.
class ChunkWorkers {
public:
    ChunkWorkers(const AVStream& stream, float* out, const TaskControlPtr& control)
        : stream_(stream)
        , out_(out)
        , control_(control)
    {
    }
    ~ChunkWorkers()
    {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        workReady_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    ChunkWorkers(const ChunkWorkers&) = delete;
    ChunkWorkers& operator=(const ChunkWorkers&) = delete;

    // Hands a chunk to a thread, waiting while enough chunks are in hand.
    // False when a chunk has failed (no more are taken then).
    bool add(std::unique_ptr<Chunk> chunk)
    {
        std::unique_lock guard(lock_);
        if (threads_.size() < threadCount()) {
            try {
                threads_.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                if (threads_.empty())
                    return false;
            }
        }
        slotFree_.wait(guard, [&] { return failed_ || pending_.size() + running_ < threads_.size() + 1; });
        if (failed_)
            return false;
        chunks_.push_back(std::move(chunk));
        pending_.push_back(chunks_.back().get());
        workReady_.notify_one();
        return true;
    }

    // Waits until every chunk handed over is done; true when all succeeded.
    bool finish()
    {
        std::unique_lock guard(lock_);
        slotFree_.wait(guard, [&] { return failed_ || (pending_.empty() && running_ == 0); });
        return !failed_;
    }

    // The chunks, once finish() returned true.
    const std::vector<std::unique_ptr<Chunk>>& chunks() const { return chunks_; }

    static size_t threadCount()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        return std::clamp<size_t>(cores, 1, kMaxChunkThreads);
    }

private:
    void work()
    {
        for (;;) {
            Chunk* chunk = nullptr;
            {
                std::unique_lock guard(lock_);
                workReady_.wait(guard, [&] { return stopping_ || failed_ || !pending_.empty(); });
                if (stopping_ || failed_)
                    return;
                chunk = pending_.front();
                pending_.pop_front();
                ++running_;
            }
            bool ok = false;
            try {
                ok = decodeChunk(stream_, *chunk, out_, control_);
            } catch (...) {
                ok = false;
            }
            chunk->ok = ok;
            // Only the outcome stays for the checks at the end.
            std::vector<PacketPtr>().swap(chunk->packets);
            std::vector<int64_t>().swap(chunk->lengths);
            {
                std::lock_guard guard(lock_);
                --running_;
                if (!ok)
                    failed_ = true;
            }
            slotFree_.notify_all();
            if (!ok)
                workReady_.notify_all();
        }
    }

    const AVStream& stream_;
    float* out_;
    TaskControlPtr control_;
    std::vector<std::thread> threads_;
    std::mutex lock_;
    std::condition_variable workReady_;
    std::condition_variable slotFree_;
    std::vector<std::unique_ptr<Chunk>> chunks_; // guarded by lock_ while threads run
    std::deque<Chunk*> pending_; // guarded by lock_
    size_t running_ = 0; // guarded by lock_
    bool failed_ = false; // guarded by lock_
    bool stopping_ = false; // guarded by lock_
};

// Whether the opened stream may be decoded in chunks at all (its codec, its
// rate, more than one core); nothing is read for the answer.
bool mayDecodeInChunks(const OpenedInput& opened)
{
    const AVCodecParameters& parameters = *opened.stream->codecpar;
    return ChunkWorkers::threadCount() >= 2 && decodesInChunks(parameters) && parameters.sample_rate > 0;
}

// The whole opened stream (mayDecodeInChunks) decoded in chunks into samples
// (cleared first); false when that was not possible or its result not trusted,
// and samples then holds nothing. Reads the input's packets either way. Throws
// EngineError (cancelled, or a file that cannot be read).
bool decodeFloatsInChunks(const OpenedInput& opened, const TaskControlPtr& control, std::vector<float>& samples)
{
    samples.clear();
    AVFormatContext& format = *opened.format;
    const AVStream& stream = *opened.stream;
    const AVCodecParameters& parameters = *stream.codecpar;
    // Each chunk writes into the vector's room: it must never move.
    FloatSink::reserveQuietly(samples, expectedSamples(format, stream));
    const int64_t room = int64_t(samples.capacity());
    if (room == 0)
        return false;
    float* const out = samples.data();

    PacketLengths lengths(parameters, stream.time_base);
    // Read but not yet handed on: the current chunk's warm-up and own packets,
    // and what was read of the next one.
    std::deque<PacketPtr> packets;
    std::deque<int64_t> packetLengths;
    int64_t firstInput = 0; // where packets.front() begins in the stream
    size_t warmup = 0; // how many of packets are warm-up
    int64_t outputBegin = 0;
    bool ok = true;
    bool cancelled = false;
    {
        ChunkWorkers workers(stream, out, control);
        // Hands the first own + look-ahead packets on as a chunk, keeping what
        // the next chunk needs.
        auto handOn = [&](size_t own, bool last) {
            auto chunk = std::make_unique<Chunk>();
            chunk->warmup = warmup;
            chunk->last = last;
            chunk->firstInput = firstInput;
            int64_t ownEnd = firstInput; // where the next chunk's own samples begin
            for (size_t i = 0; i < warmup + own; ++i)
                ownEnd += packetLengths[i];
            chunk->outputBegin = outputBegin;
            const int64_t nextOutput = ceilDivide(ownEnd * kOutputRate, parameters.sample_rate);
            chunk->outputEnd = last ? nextOutput + kEndOutputs : nextOutput;
            if (chunk->outputEnd > room)
                return false;
            // The vector's size covers what the chunk writes before it is
            // handed on; the room was reserved, so it stays where it is.
            if (int64_t(samples.size()) < chunk->outputEnd)
                samples.resize(size_t(chunk->outputEnd));
            const size_t taken = last ? packets.size() : std::min(packets.size(), warmup + own + kLookaheadPackets);
            // The next chunk's warm-up: the last packets of this one. What the
            // next chunk needs too is shared (the data is counted by
            // reference), the rest handed over.
            const size_t keepFrom = warmup + own - std::min<size_t>(kWarmupPackets, warmup + own);
            chunk->packets.reserve(taken);
            for (size_t i = 0; i < taken; ++i) {
                PacketPtr handed(i < keepFrom ? packets[i].release() : av_packet_clone(packets[i].get()));
                if (!handed)
                    return false;
                chunk->packets.push_back(std::move(handed));
            }
            chunk->lengths.assign(packetLengths.begin(), packetLengths.begin() + qsizetype(taken));
            for (size_t i = 0; i < keepFrom; ++i) {
                firstInput += packetLengths.front();
                packets.pop_front();
                packetLengths.pop_front();
            }
            warmup = warmup + own - keepFrom;
            outputBegin = nextOutput;
            return workers.add(std::move(chunk));
        };

        PacketPtr packet(av_packet_alloc());
        if (!packet)
            return false;
        for (;;) {
            if (control && control->isCancelled()) {
                cancelled = true;
                break;
            }
            const int rc = av_read_frame(&format, packet.get());
            if (rc == AVERROR_EOF)
                break;
            if (rc < 0) {
                ok = false;
                break;
            }
            if (packet->stream_index != stream.index) {
                av_packet_unref(packet.get());
                continue;
            }
            const int64_t length = lengths.samplesOf(*packet);
            if (length < 0) {
                ok = false;
                break;
            }
            PacketPtr kept(av_packet_alloc());
            if (!kept) {
                ok = false;
                break;
            }
            av_packet_move_ref(kept.get(), packet.get());
            packets.push_back(std::move(kept));
            packetLengths.push_back(length);
            if (packets.size() == warmup + kChunkPackets + kLookaheadPackets && !handOn(kChunkPackets, false)) {
                ok = false;
                break;
            }
        }
        if (ok && !cancelled && packets.size() > warmup)
            ok = handOn(packets.size() - warmup, true);
        ok = ok && !cancelled && workers.finish();
        if (ok) {
            // Neighbours agree where both computed the same outputs.
            const auto& chunks = workers.chunks();
            ok = !chunks.empty() && chunks.back()->last;
            for (size_t i = 0; ok && i < chunks.size(); ++i) {
                const Chunk& chunk = *chunks[i];
                ok = chunk.ok
                    && (chunk.warmup == 0
                        || (chunk.checked.size() == size_t(kCheckedOutputs)
                            && std::equal(chunk.checked.begin(), chunk.checked.end(),
                                          samples.begin() + (chunk.outputBegin - kCheckedOutputs),
                                          [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; })));
            }
            if (ok) {
                samples.resize(size_t(chunks.back()->outputBegin + chunks.back()->written));
                chunkedDecodings.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    if (cancelled || (control && control->isCancelled()))
        throw EngineError::cancelled();
    if (!ok)
        samples.clear();
    return ok;
}

} // namespace

namespace Engine {

namespace {

// The opened input decoded from its start into the sink, on two threads.
void decodePCM16(const OpenedInput& opened, const TaskControlPtr& control, Pcm16Sink& sink)
{
    AVFormatContext* format = opened.format.get();
    AVStream* stream = opened.stream;
    const int streamIndex = stream->index;
    CodecPtr decoder = openDecoder(*stream);

    FrameQueue queue(kQueueDepth);
    sink.expect(expectedSamples(*format, *stream));
    Resampler resampler(sink);
    {
        // Reads and decodes on its own thread from here on; the format and
        // decoder contexts are its alone until it is joined at the end of the
        // scope.
        const DecodingThread decoding(queue, [&] { decodeStream(*format, *decoder, streamIndex, queue); });
        while (AVFrame* frame = queue.front()) {
            if (control && control->isCancelled())
                throw EngineError::cancelled();
            const bool pushed = frame->nb_samples <= 0 || resampler.push(*frame);
            queue.pop();
            if (!pushed)
                throw decodingFailed(0);
        }
    }
    if (const std::exception_ptr failure = queue.failure())
        std::rethrow_exception(failure);
    if (!resampler.flush())
        throw decodingFailed(0);
}

} // namespace

void platformDecodePCM16(const QString& input, const TaskControlPtr& control, Pcm16Sink& sink)
{
    decodePCM16(openInput(input), control, sink);
}

std::vector<float> platformDecodeFloats(const QString& input, const TaskControlPtr& control)
{
    std::vector<float> samples;
    // Opened once; only a chunked attempt that read the stream and was set
    // aside opens it again.
    OpenedInput opened = openInput(input);
    if (mayDecodeInChunks(opened)) {
        if (decodeFloatsInChunks(opened, control, samples))
            return samples;
        // Decoded once more from the start, on one decoding thread; the room
        // reserved for the chunks stays.
        opened = openInput(input);
    }
    FloatSink sink(samples);
    decodePCM16(opened, control, sink);
    return samples;
}

int chunkedDecodingsForTesting()
{
    return chunkedDecodings.load(std::memory_order_relaxed);
}

QByteArray platformDecodePCM16(const QString& input, const TaskControlPtr& control)
{
    ByteSink sink;
    platformDecodePCM16(input, control, sink);
    return sink.take();
}

} // namespace Engine

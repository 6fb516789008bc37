// The platform decoder: FFmpeg's libraries read the first audio stream of any
// media file and swresample turns it into 16 kHz mono signed 16-bit samples.
// Two threads share the work: one reads and decodes, the calling one resamples
// and hands the samples on, with a short queue of decoded frames between them.

#include "decoder.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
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
// converter hands back empty, so frames are neither allocated nor copied as
// they pass. Either side may end the hand-over: the decoder when the stream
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
    void pop()
    {
        av_frame_unref(frames_[head_].get());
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
// frame, a few hundred kilobytes at most for common audio.
constexpr size_t kQueueDepth = 32;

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

} // namespace

namespace Engine {

void platformDecodePCM16(const QString& input, const TranscribeControlPtr& control, Pcm16Sink& sink)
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

    // The decoder for that stream.
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throw EngineError::convertFailed(QStringLiteral("Reader-Konfiguration"));
    CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        throw EngineError::convertFailed(QStringLiteral("Reader-Konfiguration"));
    decoder->pkt_timebase = stream->time_base;
    allowDecoderThreads(*decoder, *codec);
    if (const int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) {
        const QString text = ffmpegError(rc);
        throw EngineError::convertFailed(text.isEmpty() ? QStringLiteral("Lesefehler") : text);
    }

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

QByteArray platformDecodePCM16(const QString& input, const TranscribeControlPtr& control)
{
    ByteSink sink;
    platformDecodePCM16(input, control, sink);
    return sink.take();
}

} // namespace Engine

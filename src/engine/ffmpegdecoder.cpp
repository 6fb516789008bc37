// The platform decoder: FFmpeg's libraries read the first audio stream of any
// media file and swresample turns it into 16 kHz mono signed 16-bit samples.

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

#include <limits>
#include <memory>
#include <mutex>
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

bool sameLayout(const AVChannelLayout& a, const AVChannelLayout& b)
{
    return av_channel_layout_compare(&a, &b) == 0;
}

// Resamples and mixes down decoded frames into the growing byte block. It is set
// up from the first frame and set up anew (after a flush) whenever the stream's
// sample format, rate or channel layout changes midway.
class Resampler {
public:
    explicit Resampler(QByteArray& out)
        : out_(out)
    {
        av_channel_layout_default(&inLayout_, 1);
    }
    ~Resampler() { av_channel_layout_uninit(&inLayout_); }
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False when swresample cannot be configured for the frame.
    bool push(const AVFrame& frame)
    {
        AVChannelLayout layout{};
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
            av_channel_layout_default(&layout, frame.ch_layout.nb_channels > 0 ? frame.ch_layout.nb_channels : 1);
        else if (av_channel_layout_copy(&layout, &frame.ch_layout) < 0)
            return false;
        const bool changed
            = !swr_ || frame.format != inFormat_ || frame.sample_rate != inRate_ || !sameLayout(layout, inLayout_);
        if (changed) {
            if (swr_ && !flush()) {
                av_channel_layout_uninit(&layout);
                return false;
            }
            const bool configured = configure(layout, frame.format, frame.sample_rate);
            av_channel_layout_uninit(&layout);
            if (!configured)
                return false;
        } else {
            av_channel_layout_uninit(&layout);
        }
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
        swr_ = std::move(owner);
        av_channel_layout_uninit(&inLayout_);
        if (av_channel_layout_copy(&inLayout_, &layout) < 0)
            return false;
        inFormat_ = format;
        inRate_ = rate;
        return true;
    }

    // Converts inSamples input samples (none to flush) and appends the output.
    bool convert(const uint8_t** in, int inSamples)
    {
        for (;;) {
            const int capacity = swr_get_out_samples(swr_.get(), inSamples);
            if (capacity < 0)
                return false;
            if (capacity == 0 && in)
                return true;
            scratch_.resize(static_cast<size_t>(capacity > 0 ? capacity : 256));
            uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(scratch_.data())};
            const int made = swr_convert(swr_.get(), outPlanes, static_cast<int>(scratch_.size()), in, inSamples);
            if (made < 0)
                return false;
            out_.append(reinterpret_cast<const char*>(scratch_.data()), qsizetype(made) * 2);
            if (in || made == 0)
                return true;
            // Flushing: keep draining until swresample has nothing left.
        }
    }

    QByteArray& out_;
    ResamplerPtr swr_;
    AVChannelLayout inLayout_{};
    int inFormat_ = -1;
    int inRate_ = 0;
    std::vector<int16_t> scratch_;
};

// A rough size of the output for reserving the byte block, capped at ten minutes
// so that a bogus duration cannot reserve gigabytes up front.
qsizetype expectedBytes(const AVFormatContext& format, const AVStream& stream)
{
    double seconds = 0;
    if (stream.duration > 0 && stream.time_base.den > 0)
        seconds = double(stream.duration) * av_q2d(stream.time_base);
    else if (format.duration > 0)
        seconds = double(format.duration) / AV_TIME_BASE;
    if (!(seconds > 0))
        return 0;
    if (seconds > 600)
        seconds = 600;
    return qsizetype(seconds * kOutputRate * 2) + 4096;
}

} // namespace

namespace Engine {

QByteArray platformDecodePCM16(const QString& input, const TranscribeControlPtr& control)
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
    if (const int rc = avcodec_open2(decoder.get(), codec, nullptr); rc < 0) {
        const QString text = ffmpegError(rc);
        throw EngineError::convertFailed(text.isEmpty() ? QStringLiteral("Lesefehler") : text);
    }

    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        throw EngineError::convertFailed(QStringLiteral("Lesefehler"));

    QByteArray pcm;
    pcm.reserve(expectedBytes(*format, *stream));
    Resampler resampler(pcm);

    auto failed = [](int rc) {
        const QString text = rc < 0 ? ffmpegError(rc) : QString();
        return EngineError::convertFailed(text.isEmpty() ? QStringLiteral("Dekodierung fehlgeschlagen") : text);
    };

    // Takes every frame the decoder has ready; polls the control once per frame.
    auto drainFrames = [&]() {
        for (;;) {
            const int rc = avcodec_receive_frame(decoder.get(), frame.get());
            // A damaged frame is skipped, as the ffmpeg program does.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF || rc == AVERROR_INVALIDDATA)
                return;
            if (rc < 0)
                throw failed(rc);
            if (control && control->isCancelled())
                throw EngineError::cancelled();
            const bool pushed = frame->nb_samples <= 0 || resampler.push(*frame);
            av_frame_unref(frame.get());
            if (!pushed)
                throw failed(0);
        }
    };

    for (;;) {
        const int rc = av_read_frame(format.get(), packet.get());
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0)
            throw failed(rc);
        if (packet->stream_index != streamIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        int sent = avcodec_send_packet(decoder.get(), packet.get());
        if (sent == AVERROR(EAGAIN)) {
            drainFrames();
            sent = avcodec_send_packet(decoder.get(), packet.get());
        }
        av_packet_unref(packet.get());
        // A damaged packet is skipped, as the ffmpeg program does; the rest of
        // the stream still decodes.
        if (sent < 0 && sent != AVERROR_INVALIDDATA)
            throw failed(sent);
        drainFrames();
    }
    if (const int rc = avcodec_send_packet(decoder.get(), nullptr); rc < 0 && rc != AVERROR_EOF)
        throw failed(rc);
    drainFrames();
    if (!resampler.flush())
        throw failed(0);
    return pcm;
}

} // namespace Engine

/*
 * Turns BGRA capture frames into encoded packets. create() picks the codec, opens its context, and
 * allocates the reusable YUV frame and a scaler that converts into it. Every failure returns the
 * code with *error set, and the destructor frees whatever part was already built. encode()
 * converts into that one frame, stamps it in the context's time base and passes it through send(),
 * which fills in missing packet durations before the sink sees them. flush() drains the encoder.
 */
#include "video_encoder.h"

#include "av_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace avoro {
namespace {

constexpr const char* kPreferredEncoder = "libx264";
constexpr const char* kX264Preset = "veryfast";
constexpr int kKeyframeSeconds = 2;
// Constant quantiser for the MPEG-4 fallback; its default bit rate is far too low for capture.
constexpr int kFallbackQuantiser = 4;
constexpr AVRational kMillisecond{1, 1000};

// x264 wins whenever it is installed, whatever the container. Only without it does the output kind
// choose between Sorenson H.263 and MPEG-4 Part 2. Returns null when neither encoder is built in.
const AVCodec* chooseCodec(bool flvOutput)
{
    if (const AVCodec* codec = avcodec_find_encoder_by_name(kPreferredEncoder))
        return codec;
    return avcodec_find_encoder(flvOutput ? AV_CODEC_ID_FLV1 : AV_CODEC_ID_MPEG4);
}

// Conversion runs in slices on every core; on large frames it costs as much as encoding.
SwsContext* createScaler(int width, int height, AVPixelFormat target)
{
    SwsContext* scaler = sws_alloc_context();
    if (!scaler)
        return nullptr;
    av_opt_set_int(scaler, "srcw", width, 0);
    av_opt_set_int(scaler, "srch", height, 0);
    av_opt_set_pixel_fmt(scaler, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(scaler, "dstw", width, 0);
    av_opt_set_int(scaler, "dsth", height, 0);
    av_opt_set_pixel_fmt(scaler, "dst_format", target, 0);
    av_opt_set_int(scaler, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(scaler, "threads", 0, 0);
    if (sws_init_context(scaler, nullptr, nullptr) < 0) {
        sws_freeContext(scaler);
        return nullptr;
    }
    return scaler;
}

}  // namespace

int VideoEncoder::create(const Settings& settings, std::unique_ptr<VideoEncoder>* encoder,
                         std::string* error)
{
    const AVCodec* codec = chooseCodec(settings.flvOutput);
    if (!codec) {
        *error = "no video encoder available";
        return AVERROR_ENCODER_NOT_FOUND;
    }
    std::unique_ptr<VideoEncoder> self(new VideoEncoder);
    self->settings_ = settings;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    self->context_ = c;
    if (!c) {
        *error = errorText(AVERROR(ENOMEM));
        return AVERROR(ENOMEM);
    }
    c->width = settings.width;
    c->height = settings.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->framerate = AVRational{settings.frameRate, 1};
    // With frame time at 30 fps, each tick is 1/30 s, so 500 ms becomes pts 15. Otherwise ticks
    // are milliseconds and pts equals movieMs.
    c->time_base = settings.frameTime ? AVRational{1, settings.frameRate} : kMillisecond;
    // One key frame every kKeyframeSeconds: at 30 fps that is one every 60 frames.
    c->gop_size = settings.frameRate * kKeyframeSeconds;
    c->thread_count = 0;   // as many encoder threads as the machine has cores (default is one)
    if (settings.globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    AVDictionary* options = nullptr;
    if (codec->id == AV_CODEC_ID_H264) {
        av_dict_set(&options, "preset", kX264Preset, 0);
    } else {
        // Fixed quality instead of a bit rate. global_quality counts in lambda units, so the
        // quantiser is scaled by FF_QP2LAMBDA.
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * kFallbackQuantiser;
    }
    int rc = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (rc < 0) {
        *error = "video encoder: " + errorText(rc);
        return rc;
    }

    self->frame_ = av_frame_alloc();
    if (!self->frame_) {
        *error = errorText(AVERROR(ENOMEM));
        return AVERROR(ENOMEM);
    }
    self->frame_->format = c->pix_fmt;
    self->frame_->width = c->width;
    self->frame_->height = c->height;
    rc = av_frame_get_buffer(self->frame_, 0);
    if (rc < 0) {
        *error = errorText(rc);
        return rc;
    }
    self->scaler_ = createScaler(c->width, c->height, c->pix_fmt);
    self->source_ = av_frame_alloc();
    if (!self->scaler_ || !self->source_) {
        *error = "cannot convert BGRA to the encoder's format";
        return AVERROR(EINVAL);
    }
    *encoder = std::move(self);
    return 0;
}

VideoEncoder::~VideoEncoder()
{
    sws_freeContext(scaler_);
    av_frame_free(&source_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

int VideoEncoder::encode(const uint8_t* bgra, int stride, int64_t movieMs,
                         const PacketSink& sink)
{
    const int64_t pts = av_rescale_q_rnd(movieMs, kMillisecond, context_->time_base,
                                         AV_ROUND_NEAR_INF);
    // Rounding can put two frames on one tick, and pts must rise strictly. At 30 fps, frames at 40
    // ms and 45 ms both round to pts 1, so the second is dropped and reported as success. lastPts_
    // starts at INT64_MIN, so the first frame always passes.
    if (pts <= lastPts_)
        return 0;
    // The encoder may still hold a reference to the previous frame's buffers. This gives frame_
    // buffers of its own before they are overwritten.
    int rc = av_frame_make_writable(frame_);
    if (rc < 0)
        return rc;
    // The caller's buffer is only borrowed for this call.
    source_->format = AV_PIX_FMT_BGRA;
    source_->width = context_->width;
    source_->height = context_->height;
    source_->data[0] = const_cast<uint8_t*>(bgra);
    source_->linesize[0] = stride;
    rc = sws_scale_frame(scaler_, frame_, source_);
    // Cleared so that no pointer into the caller's buffer outlives the call.
    source_->data[0] = nullptr;
    if (rc < 0)
        return rc;
    frame_->pts = pts;
    lastPts_ = pts;
    // Integer division: at 30 fps each frame adds 33 ms.
    endMs_ = movieMs + 1000 / settings_.frameRate;
    return send(frame_, sink);
}

int VideoEncoder::flush(const PacketSink& sink)
{
    // A null frame asks the encoder for the packets it still holds.
    return send(nullptr, sink);
}

int VideoEncoder::send(AVFrame* frame, const PacketSink& sink)
{
    // Containers need each frame's length to give the last frame its time on screen.
    const int64_t frameLength =
        av_rescale_q(1, av_inv_q(context_->framerate), context_->time_base);
    return encodeInto(context_, frame, [&](AVPacket* packet) {
        // Only packets the encoder left without a duration get one; a duration the encoder set is
        // kept.
        if (packet->duration == 0)
            packet->duration = frameLength;
        return sink(packet);
    });
}

}  // namespace avoro

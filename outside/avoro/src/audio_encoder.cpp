/*
 * Turns interleaved PCM into AAC packets. create opens the encoder at the caller's rate and
 * channel count, along with a resampler that changes only the sample format and a FIFO. write
 * converts each block into the FIFO and encodes every whole encoder frame it then holds, handing
 * the packets to the sink. Presentation time is fixed once from the first block's movie time and
 * then advances by sample count. flush encodes the tail and drains the encoder.
 */
#include "audio_encoder.h"

#include <algorithm>

#include "av_error.h"
#include "avoro/avoro.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace avoro {
namespace {

constexpr int64_t kBitRatePerChannel = 64000;

AVSampleFormat inputFormat(int sampleFormat)
{
    // Any value other than KX_SAMPLE_S16 is read as float; Session's validate admits only the two
    // defined values.
    return sampleFormat == KX_SAMPLE_S16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLT;
}

}  // namespace

int AudioEncoder::create(const Settings& settings, std::unique_ptr<AudioEncoder>* encoder,
                         std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) {
        *error = "no AAC encoder available";
        return AVERROR_ENCODER_NOT_FOUND;
    }
    // self owns the context from here on, so each early return frees everything through the
    // destructor.
    std::unique_ptr<AudioEncoder> self(new AudioEncoder);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    self->context_ = c;
    if (!c) {
        *error = errorText(AVERROR(ENOMEM));
        return AVERROR(ENOMEM);
    }
    c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    c->sample_rate = settings.sampleRate;
    av_channel_layout_default(&c->ch_layout, settings.channels);
    c->bit_rate = kBitRatePerChannel * settings.channels;
    // The time base is one sample, so pts counts samples: at 48000 Hz a pts of 48000 is one
    // second.
    c->time_base = AVRational{1, settings.sampleRate};
    if (settings.globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0) {
        *error = "audio encoder: " + errorText(rc);
        return rc;
    }

    const AVSampleFormat in = inputFormat(settings.sampleFormat);
    // Bytes per interleaved sample frame: 16-bit stereo gives 2 x 2 = 4, and float with six
    // channels gives 4 x 6 = 24.
    self->bytesPerSampleFrame_ = av_get_bytes_per_sample(in) * settings.channels;
    // Input and output share the encoder's rate and layout, so only the sample format and
    // interleaving change.
    rc = swr_alloc_set_opts2(&self->resampler_, &c->ch_layout, c->sample_fmt, c->sample_rate,
                             &c->ch_layout, in, c->sample_rate, 0, nullptr);
    if (rc >= 0)
        rc = swr_init(self->resampler_);
    if (rc < 0) {
        *error = "audio conversion: " + errorText(rc);
        return rc;
    }
    self->fifo_ = av_audio_fifo_alloc(c->sample_fmt, settings.channels, c->frame_size * 2);
    self->frame_ = av_frame_alloc();
    if (!self->fifo_ || !self->frame_) {
        *error = errorText(AVERROR(ENOMEM));
        return AVERROR(ENOMEM);
    }
    *encoder = std::move(self);
    return 0;
}

AudioEncoder::~AudioEncoder()
{
    if (converted_)
        av_freep(&converted_[0]);
    av_freep(&converted_);
    av_frame_free(&frame_);
    av_audio_fifo_free(fifo_);
    swr_free(&resampler_);
    avcodec_free_context(&context_);
}

int AudioEncoder::write(const uint8_t* data, int size, int64_t movieMs, const PacketSink& sink)
{
    // Integer division drops a partial trailing frame: 4098 bytes of 16-bit stereo give 1024
    // samples, and 2 bytes are ignored.
    const int samples = size / bytesPerSampleFrame_;
    if (samples <= 0)
        return 0;
    if (!started_) {
        started_ = true;
        // Only the first block sets the start: 1500 ms at 48000 Hz gives a pts of 72000, and later
        // movie times are not consulted.
        nextPts_ = av_rescale(movieMs, context_->sample_rate, 1000);
    }
    int rc = convert(data, samples);
    if (rc < 0)
        return rc;
    // With frame_size 1024 and 2500 samples queued, two frames are encoded and 452 samples wait
    // for the next block or for flush.
    while (av_audio_fifo_size(fifo_) >= context_->frame_size) {
        rc = encodeFrame(context_->frame_size, sink);
        if (rc < 0)
            return rc;
    }
    return 0;
}

int AudioEncoder::convert(const uint8_t* data, int samples)
{
    // The planar buffer only grows. After a failed allocation the capacity stays 0, so the next
    // call tries again.
    if (samples > convertedCapacity_) {
        if (converted_)
            av_freep(&converted_[0]);
        av_freep(&converted_);
        convertedCapacity_ = 0;
        int rc = av_samples_alloc_array_and_samples(&converted_, nullptr,
                                                    context_->ch_layout.nb_channels, samples,
                                                    context_->sample_fmt, 0);
        if (rc < 0)
            return rc;
        convertedCapacity_ = samples;
    }
    const uint8_t* in[1] = {data};
    const int done = swr_convert(resampler_, converted_, samples, in, samples);
    if (done < 0)
        return done;
    const int written = av_audio_fifo_write(fifo_, reinterpret_cast<void**>(converted_), done);
    return written < 0 ? written : 0;
}

int AudioEncoder::encodeFrame(int samples, const PacketSink& sink)
{
    // The previous buffer is released and a new one is allocated for `samples`, which flush may
    // set below frame_size.
    av_frame_unref(frame_);
    frame_->nb_samples = samples;
    frame_->format = context_->sample_fmt;
    frame_->sample_rate = context_->sample_rate;
    int rc = av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
    if (rc >= 0)
        rc = av_frame_get_buffer(frame_, 0);
    if (rc < 0)
        return rc;
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), samples) < samples)
        return AVERROR_BUG;
    frame_->pts = nextPts_;
    nextPts_ += samples;
    return encodeInto(context_, frame_, sink);
}

int AudioEncoder::flush(const PacketSink& sink)
{
    const int left = av_audio_fifo_size(fifo_);
    if (left > 0) {
        int rc = 0;
        const bool shortLast = context_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
        // Encoders that cannot take a short last frame get silence up to a full frame: with 452 of
        // 1024 left, 572 samples are added.
        if (!shortLast)
            rc = padWithSilence(context_->frame_size - left);
        if (rc >= 0)
            rc = encodeFrame(av_audio_fifo_size(fifo_), sink);
        if (rc < 0)
            return rc;
    }
    // A null frame drains the encoder; with an empty FIFO only this drain runs.
    return encodeInto(context_, nullptr, sink);
}

// For encoders that only take whole frames, the tail is completed with silence.
int AudioEncoder::padWithSilence(int samples)
{
    uint8_t** silence = nullptr;
    const int channels = context_->ch_layout.nb_channels;
    int rc = av_samples_alloc_array_and_samples(&silence, nullptr, channels, samples,
                                                context_->sample_fmt, 0);
    if (rc < 0)
        return rc;
    av_samples_set_silence(silence, 0, samples, channels, context_->sample_fmt);
    rc = av_audio_fifo_write(fifo_, reinterpret_cast<void**>(silence), samples);
    av_freep(&silence[0]);
    av_freep(&silence);
    return rc < 0 ? rc : 0;
}

int64_t AudioEncoder::endMs() const
{
    // Samples still queued in the FIFO are counted: pts 72000 plus 452 queued at 48000 Hz rounds
    // to 1509 ms.
    const int64_t samples = nextPts_ + av_audio_fifo_size(fifo_);
    return av_rescale(samples, 1000, context_->sample_rate);
}

}  // namespace avoro

/*
 * Ties one record to its outputs and encoders. open validates the record and creates an Output per
 * target, primary first. It builds the video and audio encoders with flags merged across all
 * outputs, then opens every output with the same stream list. Writes place caller timestamps
 * through timeline_, encode under the stream's mutex and fan packets out in deliver under
 * outputMutex_, so the lock order is stream mutex, then output mutex. finish flushes both encoders
 * and finishes all outputs, keeping the first error.
 */
#include "session.h"

#include <cstring>

#include "av_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace avoro {
namespace {

constexpr int kBytesPerPixel = 4;
constexpr int kMaxDimension = 16384;
constexpr int kMaxFrameRate = 1000;
constexpr int kMaxChannels = 8;

int invalid(std::string* error, const std::string& why)
{
    *error = why;
    return AVERROR(EINVAL);
}

int validate(const MovieInfo& info, std::string* error)
{
    // The NUL must lie inside the 512 bytes before the path is used as a string.
    if (!std::memchr(info.path, '\0', sizeof info.path))
        return invalid(error, "output path is not terminated");
    if (info.path[0] == '\0')
        return invalid(error, "no output path");
    if (info.videoOff && info.audioOff)
        return invalid(error, "neither video nor audio enabled");
    if (!info.videoOff) {
        // Both sides must be even and between 2 and 16384; 1920x1080 passes, 1921x1080 does not.
        if (info.width <= 0 || info.height <= 0 || info.width > kMaxDimension ||
            info.height > kMaxDimension || info.width % 2 || info.height % 2)
            return invalid(error, "video size must be even and positive");
        if (info.frameRate <= 0 || info.frameRate > kMaxFrameRate)
            return invalid(error, "video frame rate out of range");
    }
    if (!info.audioOff) {
        if (info.sampleRate <= 0)
            return invalid(error, "audio sample rate out of range");
        if (info.channels <= 0 || info.channels > kMaxChannels)
            return invalid(error, "audio channel count out of range");
        if (info.sampleFormat != KX_SAMPLE_S16 && info.sampleFormat != KX_SAMPLE_FLT)
            return invalid(error, "audio sample format not supported");
    }
    return 0;
}

}  // namespace

int Session::open(const MovieInfo& info, std::unique_ptr<Session>* session, std::string* error)
{
    int rc = validate(info, error);
    if (rc < 0)
        return rc;
    std::unique_ptr<Session> self(new Session);
    rc = self->openOutputs(info, error);
    if (rc < 0)
        return rc;
    *session = std::move(self);
    return 0;
}

int Session::openOutputs(const MovieInfo& info, std::string* error)
{
    // The primary always sits at index 0, which deliver relies on. Null extras are skipped
    // wherever they sit in the array.
    std::vector<std::string> targets{info.path};
    for (const char* extra : info.extraOutputs) {
        if (extra)
            targets.emplace_back(extra);
    }
    bool globalHeader = false, flv = false, avi = false;
    for (const std::string& target : targets) {
        std::unique_ptr<Output> output;
        const int rc = Output::create(target, &output, error);
        if (rc < 0)
            return rc;
        // All outputs share the encoders, so one target that needs global headers, FLV or AVI sets
        // that option for every output.
        globalHeader |= output->wantsGlobalHeader();
        flv |= output->isFlv();
        avi |= output->isAvi();
        outputs_.push_back(std::move(output));
    }
    failed_.assign(outputs_.size(), false);

    std::vector<const AVCodecContext*> encoders;
    if (!info.videoOff) {
        VideoEncoder::Settings settings;
        settings.width = info.width;
        settings.height = info.height;
        settings.frameRate = info.frameRate;
        settings.globalHeader = globalHeader;
        settings.flvOutput = flv;
        settings.frameTime = avi;
        const int rc = VideoEncoder::create(settings, &video_, error);
        if (rc < 0)
            return rc;
        // Stream indices follow push order: with both streams, video is 0 and audio 1, and audio
        // alone is 0. Output::open adds streams in the same order.
        videoIndex_ = static_cast<int>(encoders.size());
        encoders.push_back(video_->context());
    }
    if (!info.audioOff) {
        AudioEncoder::Settings settings;
        settings.sampleRate = info.sampleRate;
        settings.channels = info.channels;
        settings.sampleFormat = info.sampleFormat;
        settings.globalHeader = globalHeader;
        const int rc = AudioEncoder::create(settings, &audio_, error);
        if (rc < 0)
            return rc;
        audioIndex_ = static_cast<int>(encoders.size());
        encoders.push_back(audio_->context());
    }
    // Null metadata becomes an empty string, which sets no tags.
    const std::string metadata = info.metadata ? info.metadata : "";
    for (auto& output : outputs_) {
        // An output that fails to open ends the start; Session::open then discards the session,
        // freeing the outputs already created.
        const int rc = output->open(encoders, metadata, error);
        if (rc < 0)
            return rc;
    }
    return 0;
}

// The caller may hand frames one pixel wider or taller than the encoded size (an odd size
// rounded down to even); those rows and columns are cropped away.
int Session::sourceStride(int32_t size) const
{
    const AVCodecContext* c = video_->context();
    for (int extraHeight = 0; extraHeight <= 1; ++extraHeight) {
        for (int extraWidth = 0; extraWidth <= 1; ++extraWidth) {
            // For 640x480, a size of 1228800 gives stride 2560 and 641x481 (1233284) gives 2564.
            // The exact size is tried first, and any other size returns 0.
            const int64_t stride = int64_t(c->width + extraWidth) * kBytesPerPixel;
            if (stride * (c->height + extraHeight) == size)
                return static_cast<int>(stride);
        }
    }
    return 0;
}

int Session::writeVideo(const uint8_t* data, int32_t size, int64_t timestamp)
{
    if (!video_ || !data)
        return AVERROR(EINVAL);
    const int stride = sourceStride(size);
    if (stride == 0)
        return AVERROR(EINVAL);
    int64_t movieMs = 0;
    // A timestamp that timeline_ declines drops the frame and still returns 0.
    if (!timeline_.place(timestamp, &movieMs))
        return 0;
    std::lock_guard<std::mutex> lock(videoMutex_);
    return video_->encode(data, stride, movieMs,
                          [this](AVPacket* packet) { return deliver(packet, videoIndex_); });
}

int Session::writeAudio(const uint8_t* data, int32_t size, int64_t timestamp)
{
    // A size of 0 passes and produces no samples.
    if (!audio_ || !data || size < 0)
        return AVERROR(EINVAL);
    int64_t movieMs = 0;
    if (!timeline_.place(timestamp, &movieMs))
        return 0;
    std::lock_guard<std::mutex> lock(audioMutex_);
    return audio_->write(data, size, movieMs,
                         [this](AVPacket* packet) { return deliver(packet, audioIndex_); });
}

// The primary's failure is the writer's failure, now and for every later packet; an extra
// output that fails is dropped so the others carry on.
int Session::deliver(AVPacket* packet, int index)
{
    std::lock_guard<std::mutex> lock(outputMutex_);
    for (size_t i = 0; i < outputs_.size(); ++i) {
        if (failed_[i])
            continue;
        const int rc = outputs_[i]->write(packet, index);
        if (rc < 0) {
            failed_[i] = true;
            if (i == 0)
                primaryError_ = rc;
        }
    }
    // Once the primary fails, every later packet returns its error even when extras still take it;
    // failures of extras are never reported.
    return primaryError_;
}

int64_t Session::movieTime()
{
    int64_t ms = 0;
    if (video_) {
        std::lock_guard<std::mutex> lock(videoMutex_);
        // The longer of the two streams, counting audio still queued for encoding.
        ms = std::max(ms, video_->endMs());
    }
    if (audio_) {
        std::lock_guard<std::mutex> lock(audioMutex_);
        ms = std::max(ms, audio_->endMs());
    }
    return ms;
}

int Session::finish()
{
    int result = 0;
    auto keepFirst = [&result](int rc) {
        if (rc < 0 && result == 0)
            result = rc;
    };
    // Encoders flush before any trailer is written so their last packets reach the outputs.
    if (video_) {
        std::lock_guard<std::mutex> lock(videoMutex_);
        keepFirst(video_->flush([this](AVPacket* packet) { return deliver(packet, videoIndex_); }));
    }
    if (audio_) {
        std::lock_guard<std::mutex> lock(audioMutex_);
        keepFirst(audio_->flush([this](AVPacket* packet) { return deliver(packet, audioIndex_); }));
    }
    std::lock_guard<std::mutex> lock(outputMutex_);
    keepFirst(primaryError_);
    for (size_t i = 0; i < outputs_.size(); ++i) {
        // Every output is finished to release it, but errors from outputs already marked failed
        // are ignored.
        const int rc = outputs_[i]->finish();
        if (!failed_[i])
            keepFirst(rc);
    }
    return result;
}

}  // namespace avoro

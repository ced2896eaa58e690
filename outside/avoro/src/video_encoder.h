#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "packet_sink.h"

struct AVCodecContext;
struct AVFrame;
struct SwsContext;

namespace avoro {

/// Converts BGRA frames to YUV 4:2:0 and encodes them: H.264 when the x264 encoder is
/// present, otherwise MPEG-4 Part 2 (or Sorenson H.263 for FLV, which cannot carry MPEG-4).
class VideoEncoder {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        int frameRate = 0;
        bool globalHeader = false;
        bool flvOutput = false;
        // Constant-frame-rate containers (AVI) count time in frames, not milliseconds.
        bool frameTime = false;
    };

    /// Returns 0 and sets *encoder, or an error code and *error.
    static int create(const Settings& settings, std::unique_ptr<VideoEncoder>* encoder,
                      std::string* error);
    ~VideoEncoder();

    const AVCodecContext* context() const { return context_; }

    /// Encodes one frame shown at movieMs; a frame that does not move time forward is dropped.
    int encode(const uint8_t* bgra, int stride, int64_t movieMs, const PacketSink& sink);
    int flush(const PacketSink& sink);
    /// End of the last frame taken, in milliseconds.
    int64_t endMs() const { return endMs_; }

private:
    VideoEncoder() = default;
    int send(AVFrame* frame, const PacketSink& sink);

    Settings settings_;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVFrame* source_ = nullptr;   // wraps the caller's buffer during encode()
    SwsContext* scaler_ = nullptr;
    int64_t lastPts_ = INT64_MIN;
    int64_t endMs_ = 0;
};

}  // namespace avoro

#pragma once

// Mixta: turns raw BGRA video and PCM audio frames with millisecond timestamps into a movie
// file or a live stream through one Avoro writing session.

#include <cstddef>
#include <cstdint>

#if defined(MIXTA_BUILDING)
#define MIXTA_API __attribute__((visibility("default")))
#else
#define MIXTA_API
#endif

namespace bg {
class Interface;
}

namespace muxer {

struct VideoParams {
    bool enabled;
    std::int32_t width;
    std::int32_t height;
    std::int32_t frameRate;
    std::int32_t videoValueA;
    std::int32_t videoValueB;
    bool videoFlagC;
    std::int32_t videoValueD;
    std::int32_t bgraInput;     // non-zero: frames are BGRA
    const char* metadata;       // "title:…;comment:…", may be null
};

struct AudioParams {
    bool enabled;
    std::int32_t sample_rate;   // Hz
    std::int32_t channels;
    std::int32_t sample_size;   // bits per sample; 16 is integer, anything else float
    std::int32_t audioValueE;
};

/// Reports the start outcome: code 0 and "start Success", or the writer's code and text.
using StartCallback = void (*)(std::int32_t code, const char* message, void* user);

struct MuxerParams {
    const char** outputs;       // outputs[0] is the primary target
    std::int32_t outputCount;   // at least 1
    VideoParams video;
    AudioParams audio;
    StartCallback onStarted;    // may be null
    void* user;
};

// Field widths as the writer expects them; the pointers make the 64-bit records larger
// (VideoParams 48, MuxerParams 104 bytes) than the 32-bit ones (40 and 76 bytes).
static_assert(offsetof(VideoParams, width) == 4 && offsetof(VideoParams, videoFlagC) == 24 &&
              offsetof(VideoParams, videoValueD) == 28, "VideoParams layout");
static_assert(sizeof(void*) != 8 || sizeof(VideoParams) == 48, "VideoParams 64-bit size");
static_assert(sizeof(void*) != 4 || sizeof(VideoParams) == 40, "VideoParams 32-bit size");
static_assert(sizeof(AudioParams) == 20, "AudioParams layout");
static_assert(sizeof(void*) != 8 || sizeof(MuxerParams) == 104, "MuxerParams 64-bit size");
static_assert(sizeof(void*) != 4 || sizeof(MuxerParams) == 76, "MuxerParams 32-bit size");

/// A frame writer: call `write(data, size, timestamp, context)`; the result is the writer's.
struct Writer {
    std::int32_t (*write)(const std::uint8_t* data, std::int32_t size, std::int64_t timestamp,
                          void* context);
    void* context;
};

/// One muxer: a single writing session at a time, restartable after stop().
class MIXTA_API Muxer_Base {
public:
    virtual ~Muxer_Base();
    /// Fills each non-null out-pair with the matching frame writer.
    virtual void getWriters(Writer* videoWriter, Writer* audioWriter) = 0;
    /// Starts a session; ignored while one runs or when no output is given.
    virtual void start(MuxerParams params) = 0;
    virtual bool isStarted() = 0;
    /// 1 while paused, else 0.
    virtual std::int32_t isPaused() = 0;
    /// Ends the session and finishes every output.
    virtual void stop() = 0;
    virtual std::int32_t pause() = 0;
    virtual std::int32_t resume() = 0;
    /// Written duration in milliseconds.
    virtual std::int64_t movieTime() = 0;
    virtual void lastTimestamps(std::int64_t* audio, std::int64_t* video) = 0;
};

/// Creates a muxer; `central` is the bridge's central object (may be null without a bridge).
/// The caller owns the result and releases it with destroy_muxer.
MIXTA_API Muxer_Base* create_muxer(bg::Interface* central);
/// Destroys *slot (stopping its session) and sets it to null; null slots are ignored.
MIXTA_API void destroy_muxer(Muxer_Base** slot);

}  // namespace muxer

#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio_encoder.h"
#include "avoro/avoro.h"
#include "output.h"
#include "timeline.h"
#include "video_encoder.h"

namespace avoro {

/// One writing session: the encoders, every output, and the time line they share. Writers
/// for audio and video may run on different threads.
class Session {
public:
    /// Validates `info`, opens the encoders and every output. Returns 0 and sets *session, or
    /// an error code and *error.
    static int open(const MovieInfo& info, std::unique_ptr<Session>* session,
                    std::string* error);

    int writeVideo(const uint8_t* data, int32_t size, int64_t timestamp);
    int writeAudio(const uint8_t* data, int32_t size, int64_t timestamp);
    void pause() { timeline_.pause(); }
    void resume() { timeline_.resume(); }
    bool paused() const { return timeline_.paused(); }
    int64_t movieTime();
    /// Flushes the encoders and finishes every output; returns the first error.
    int finish();

private:
    Session() = default;
    int openOutputs(const MovieInfo& info, std::string* error);
    int deliver(AVPacket* packet, int index);
    int sourceStride(int32_t size) const;

    Timeline timeline_;
    std::mutex videoMutex_;
    std::unique_ptr<VideoEncoder> video_;
    int videoIndex_ = -1;
    std::mutex audioMutex_;
    std::unique_ptr<AudioEncoder> audio_;
    int audioIndex_ = -1;
    std::mutex outputMutex_;
    std::vector<std::unique_ptr<Output>> outputs_;   // [0] is the primary
    std::vector<bool> failed_;
    int primaryError_ = 0;
};

}  // namespace avoro

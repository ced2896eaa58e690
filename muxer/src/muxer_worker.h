#pragma once

#include <atomic>
#include <cstdint>

#include "avoro/avoro.h"
#include "mixta/muxer.h"

namespace muxer {

/// The muxer: maps the caller's parameters onto one Avoro session and hands frames through.
/// It takes no locks; start and stop must not run while frames are written.
class MuxerWorker : public Muxer_Base {
public:
    MuxerWorker() = default;
    ~MuxerWorker() override;
    MuxerWorker(const MuxerWorker&) = delete;
    MuxerWorker& operator=(const MuxerWorker&) = delete;

    void getWriters(Writer* videoWriter, Writer* audioWriter) override;
    void start(MuxerParams params) override;
    bool isStarted() override;
    std::int32_t isPaused() override;
    void stop() override;
    std::int32_t pause() override;
    std::int32_t resume() override;
    std::int64_t movieTime() override;
    void lastTimestamps(std::int64_t* audio, std::int64_t* video) override;

    /// How long stop() keeps the record alive after ending the session.
    static constexpr int kStopGraceMs = 300;
    /// Code reported through onStarted when the parameters cannot be carried out.
    static constexpr std::int32_t kRefused = -22;

private:
    static void start_call_back(std::int32_t code, const char* message, void* user);
    static std::int32_t writeVideo(const std::uint8_t* data, std::int32_t size,
                                   std::int64_t timestamp, void* context);
    static std::int32_t writeAudio(const std::uint8_t* data, std::int32_t size,
                                   std::int64_t timestamp, void* context);
    bool refuse(const MuxerParams& params);
    void releaseMovieInfo();

    MovieInfo* movieInfo_ = nullptr;
    KX_Session* handle_ = nullptr;
    StartCallback onStarted_ = nullptr;
    void* user_ = nullptr;
    // Written by producer threads while the controlling thread may read them.
    std::atomic<std::int64_t> lastAudio_{0};
    std::atomic<std::int64_t> lastVideo_{0};
};

}  // namespace muxer

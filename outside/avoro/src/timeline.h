#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace avoro {

/// Maps the caller's millisecond timestamps onto the movie's time line: the first frame is
/// time zero, frames arriving while paused are dropped, and each paused span is cut out.
class Timeline {
public:
    /// Sets *movieMs and returns true when the frame belongs in the movie.
    bool place(int64_t timestamp, int64_t* movieMs);
    void pause();
    void resume();
    bool paused() const;

private:
    int64_t cutAfterResume(int64_t timestamp) const;

    mutable std::mutex mutex_;
    bool started_ = false;
    int64_t origin_ = 0;
    int64_t cut_ = 0;
    int64_t lastPlaced_ = 0;
    bool paused_ = false;
    bool resumePending_ = false;
    bool droppedWhilePaused_ = false;
    int64_t firstDropped_ = 0;
    std::chrono::steady_clock::time_point pausedAt_;
    std::chrono::steady_clock::duration pausedFor_{};
};

}  // namespace avoro

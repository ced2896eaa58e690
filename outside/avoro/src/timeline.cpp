#include "timeline.h"

#include <algorithm>

namespace avoro {

bool Timeline::place(int64_t timestamp, int64_t* movieMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused_) {
        if (!droppedWhilePaused_) {
            droppedWhilePaused_ = true;
            firstDropped_ = timestamp;
        }
        return false;
    }
    if (!started_) {
        started_ = true;
        origin_ = timestamp;
        lastPlaced_ = timestamp;
    }
    if (resumePending_) {
        resumePending_ = false;
        cut_ += cutAfterResume(timestamp);
    }
    const int64_t ms = timestamp - origin_ - cut_;
    if (ms < 0)
        return false;
    lastPlaced_ = std::max(lastPlaced_, timestamp);
    *movieMs = ms;
    return true;
}

// The caller's clock says best how long the pause lasted: from the first frame it sent while
// paused to the first one after. A producer that stopped sending while paused leaves only the
// wall clock, bounded so the next frame still lands after the last one placed.
int64_t Timeline::cutAfterResume(int64_t timestamp) const
{
    if (!started_)
        return 0;
    if (droppedWhilePaused_)
        return std::max<int64_t>(0, timestamp - std::max(firstDropped_, lastPlaced_));
    const int64_t wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(pausedFor_).count();
    return std::clamp<int64_t>(timestamp - lastPlaced_ - 1, 0, wallMs);
}

void Timeline::pause()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (paused_)
        return;
    paused_ = true;
    droppedWhilePaused_ = false;
    pausedAt_ = std::chrono::steady_clock::now();
}

void Timeline::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!paused_)
        return;
    paused_ = false;
    pausedFor_ = std::chrono::steady_clock::now() - pausedAt_;
    resumePending_ = true;
}

bool Timeline::paused() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return paused_;
}

}  // namespace avoro

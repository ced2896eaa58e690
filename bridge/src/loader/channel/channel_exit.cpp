/*
 * Holds the process-wide exit flag, using release stores and acquire loads across threads.
 */
#include "loader/channel/channel_exit.h"

#include <atomic>

namespace bg {

namespace {
std::atomic<bool> exitFlag{false};
}

bool channelsExiting()
{
    return exitFlag.load(std::memory_order_acquire);
}

void setChannelsExiting(bool exiting)
{
    exitFlag.store(exiting, std::memory_order_release);
}

}  // namespace bg

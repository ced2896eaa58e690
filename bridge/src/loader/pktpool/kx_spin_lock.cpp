#include "tessel/pktpool.h"

#include <thread>

namespace pp {

namespace {

// Spins before yielding: long enough for a holder on another core to finish a few
// instructions, short enough not to starve a holder that was preempted on this one.
constexpr int kSpinsBeforeYield = 64;

inline void relaxCpu()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void KxSpinLock::waitWhileLocked()
{
    for (int spins = 0; locked_.load(std::memory_order_relaxed); ++spins) {
        if (spins < kSpinsBeforeYield)
            relaxCpu();
        else
            std::this_thread::yield();
    }
}

}  // namespace pp

/*
 * Stamps an info line with the local time, source line and function name, and hands it to the
 * central object's logger. Without a central object or logger nothing happens.
 */
#include "bridge_log.h"

#include <ctime>

#include "tessel/bridge.h"
#include "tessel/logger.h"

namespace muxer {
namespace {

constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

}  // namespace

void logInfo(bg::Interface* central, int line, const char* function, const char* message)
{
    if (!central || !central->logger)
        return;
    char now[64] = {};
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local struct instead of a shared static one.
    localtime_r(&seconds, &local);
    std::strftime(now, sizeof now, kTimeFormat, &local);
    central->logger->log(bg::LOG_INFO, "[INFO ] %s | %-4d %-20s:  \"%s\"\n", now, line,
                         function, message);
}

}  // namespace muxer

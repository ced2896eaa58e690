/*
 * Passes printf-style log lines to the bridge's logger and drops them silently while no bridge
 * exists.
 */
#include "bridge/BridgeLog.h"

#include <cstdarg>

#include "tessel/bridge.h"

namespace viewer {

void logLine(int level, int line, const char* function, const char* fmt, ...)
{
    if (!CD) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    bg::logLineV(CD->logger, level, line, function, fmt, args);
    va_end(args);
}

}  // namespace viewer

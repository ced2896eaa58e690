/*
 * Logs at debug level through CD one line per registry key, in key order, between two banner
 * lines; does nothing before the bridge exists.
 */
#include <cstdio>

#include "log_line.h"
#include "tessel/bridge.h"
#include "tessel/instance.h"
#include "tessel/logger.h"

namespace bg {

void showAllInstance()
{
    if (CD == nullptr) {
        return;
    }
    logLine(CD, LOG_DEBUG, 88, "showAllInstance", "=========== allInstance ==========");
    travellInstance([](const char* name, void*, void*) { logLine(CD, LOG_DEBUG, 85, "show", "Instance: %s", name); },
                    nullptr);
    logLine(CD, LOG_DEBUG, 90, "showAllInstance", "==================================");
    std::fflush(stderr);
}

}  // namespace bg

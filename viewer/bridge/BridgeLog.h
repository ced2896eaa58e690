#pragma once

#include "tessel/logger.h"

namespace viewer {

/// Writes one line in the bridge's log layout ("[ERROR] <time> | <line> <function>:  "...")
/// through the bridge's own logger; nothing without a started bridge.
void logLine(int level, int line, const char* function, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace viewer

#define VIEWER_LOG_ERROR(...) ::viewer::logLine(::bg::LOG_ERROR, __LINE__, __func__, __VA_ARGS__)
#define VIEWER_LOG_DEBUG(...) ::viewer::logLine(::bg::LOG_DEBUG, __LINE__, __func__, __VA_ARGS__)

#pragma once

#include "tessel/logger.h"

namespace vellum {

/// Writes one line in the bridge's log layout through the module's logger; nothing when the
/// module is not loaded or its logger is gone (after teardown).
void logLine(int level, int line, const char* function, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace vellum

#define VELLUM_LOG_ERROR(...) ::vellum::logLine(::bg::LOG_ERROR, __LINE__, __func__, __VA_ARGS__)
#define VELLUM_LOG_DEBUG(...) ::vellum::logLine(::bg::LOG_DEBUG, __LINE__, __func__, __VA_ARGS__)

/*
 * Writes one log line through CD's logger: a level tag, the local time, the source line and
 * function, then the caller's printf-style message, formatted into a string first.
 */
#include "model/BridgeLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "tessel/bridge.h"

namespace viewer {

namespace {

const char* const kTimeFormat = "%Y-%m-%d %H:%M:%S";

const char* levelTag(int level)
{
    switch (level) {
    case bg::LOG_ERROR:
        return "[ERROR]";
    case bg::LOG_INFO:
        return "[INFO ]";
    // Any other level is tagged DEBUG.
    default:
        return "[DEBUG]";
    }
}

std::string formatted(const char* fmt, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    // The first pass on a copy only measures, since the list cannot be read twice without va_copy.
    // A zero size or a negative one (a format error) gives an empty message.
    const int size = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (size <= 0) {
        return std::string();
    }
    // One extra byte holds the terminator that vsnprintf writes; the resize then trims it off.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), fmt, args);
    text.resize(static_cast<size_t>(size));
    return text;
}

}  // namespace

void logLine(int level, int line, const char* function, const char* fmt, ...)
{
    if (!CD || !CD->logger) {
        return;
    }
    // Formatted here rather than by the utilities' shared time buffer, which another
    // thread's line could overwrite.
    char now[64] = {};
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::strftime(now, sizeof now, kTimeFormat, &local);

    va_list args;
    va_start(args, fmt);
    const std::string message = formatted(fmt, args);
    va_end(args);
    CD->logger->log(level, "%s %s | %-4d %-20s:  \"%s\"\n", levelTag(level), now, line, function,
                    message.c_str());
}

}  // namespace viewer

/*
 * Formats one log line with a level tag, the local time, the source line and the function, and
 * hands it to an instance's logger. Lines whose level is above the logger's own are dropped before
 * any formatting happens.
 */
#include "log_line.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "tessel/bridge.h"
#include "tessel/logger.h"

namespace bg {
namespace {

constexpr int kTimeSize = 64;

const char* tagOf(int level)
{
    // Any level other than error or info is tagged as debug.
    switch (level) {
    case LOG_ERROR:
        return "[ERROR]";
    case LOG_INFO:
        return "[INFO ]";
    default:
        return "[DEBUG]";
    }
}

std::string formatted(const char* fmt, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    // Measures on a copy, so args is still unread for the writing pass.
    const int size = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (size <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), fmt, args);
    text.resize(static_cast<size_t>(size));
    return text;
}

}  // namespace

void logLineV(Abstract_Logger* logger, int level, int line, const char* function, const char* fmt,
              va_list args)
{
    if (logger == nullptr || level > logger->getLevel()) {
        return;
    }
    const std::string message = formatted(fmt, args);
    // Formatted here rather than through the utilities' shared buffer, so concurrent callers
    // never read each other's time text.
    char now[kTimeSize];
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);

    // The message goes in as a %s argument, so '%' characters inside it are not read as format
    // directives a second time.
    logger->log(level, "%s %s | %-4d %-20s:  \"%s\"\n", tagOf(level), now, line, function,
                message.c_str());
}

void logLine(Interface* inst, int level, int line, const char* function, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    logLineV(inst ? inst->logger : nullptr, level, line, function, fmt, args);
    va_end(args);
}

}  // namespace bg

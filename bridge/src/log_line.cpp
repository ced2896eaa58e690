#include "log_line.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "tessel/bridge.h"
#include "tessel/logger.h"

namespace bg {
namespace {

constexpr int kMessageSize = 1024;
constexpr int kTimeSize = 64;

const char* tagOf(int level)
{
    switch (level) {
    case LOG_ERROR:
        return "[ERROR]";
    case LOG_INFO:
        return "[INFO ]";
    default:
        return "[DEBUG]";
    }
}

}  // namespace

void logLine(Interface* inst, int level, int line, const char* function, const char* fmt, ...)
{
    if (inst == nullptr || inst->logger == nullptr || level > inst->logger->getLevel()) {
        return;
    }
    char message[kMessageSize];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);

    // Formatted here rather than through the utilities' shared buffer, so concurrent callers
    // never read each other's time text.
    char now[kTimeSize];
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(now, sizeof now, "%Y-%m-%d %H:%M:%S", &local);

    inst->logger->log(level, "%s %s | %-4d %-20s:  \"%s\"\n", tagOf(level), now, line, function,
                      message);
}

}  // namespace bg

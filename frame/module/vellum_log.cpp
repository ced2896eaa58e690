#include "module/vellum_log.h"

#include <cstdarg>
#include <ctime>
#include <string>

#include "module/module_vellum.h"

namespace vellum {
namespace {

constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M:%S";

const char* levelTag(int level)
{
    switch (level) {
    case bg::LOG_ERROR:
        return "[ERROR]";
    case bg::LOG_INFO:
        return "[INFO ]";
    default:
        return "[DEBUG]";
    }
}

std::string formatMessage(const char* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (size <= 0)
        return std::string();
    std::string text(static_cast<size_t>(size) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), fmt, args);
    text.resize(static_cast<size_t>(size));
    return text;
}

}  // namespace

void logLine(int level, int line, const char* function, const char* fmt, ...)
{
    if (Mod == nullptr || Mod->logger == nullptr)
        return;
    char now[64] = {};
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::strftime(now, sizeof now, kTimeFormat, &local);

    va_list args;
    va_start(args, fmt);
    const std::string message = formatMessage(fmt, args);
    va_end(args);
    Mod->logger->log(level, "%s %s | %-4d %-20s:  \"%s\"\n", levelTag(level), now, line, function,
                     message.c_str());
}

}  // namespace vellum

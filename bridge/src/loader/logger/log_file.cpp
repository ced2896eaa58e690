/*
 * Helpers shared by the logger and the tracer: local time as text, opening a log file with a dated
 * header, and the directory part of a path.
 */
#include "log_file.h"

#include <ctime>

namespace bg {

namespace {
constexpr size_t kTimeTextSize = 64;
constexpr const char* kHeaderTimeFormat = "%Y-%m-%d %H:%M:%S";
}  // namespace

std::string localTimeText(const char* fmt)
{
    char text[kTimeTextSize] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // If the result does not fit, strftime leaves text zeroed and the returned string is empty.
    std::strftime(text, sizeof text, fmt, &local);
    return text;
}

FILE* openLogFile(const std::string& path, const char* mark, bool& borrowed)
{
    FILE* f = std::fopen(path.c_str(), "a+");
    borrowed = (f == nullptr);
    if (!f)
        f = stderr;
    std::fprintf(f, "%s %s\n", mark, localTimeText(kHeaderTimeFormat).c_str());
    std::fflush(f);
    return f;
}

std::string dirOfPath(const std::string& path)
{
    const size_t cut = path.find_last_of("/\\");
    // "logs/app.log" gives "logs/". The slash is kept so a file name can be appended directly.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace bg

/*
 * Prints a level, function and line prefix, then the caller's printf-style message, and flushes
 * standard output.
 */
#include "console_line.h"

#include <cstdarg>
#include <cstdio>

namespace muxer {

void consoleLine(const char* level, const char* function, int line, const char* format, ...)
{
    std::printf("[%s|%30s,%3d] ~~  ", level, function, line);
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

}  // namespace muxer

#pragma once

namespace muxer {

/// Prints "[level|function,line] ~~  message" to standard output and flushes it.
void consoleLine(const char* level, const char* function, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace muxer

#define MUXER_CONSOLE(level, ...) ::muxer::consoleLine(level, __func__, __LINE__, __VA_ARGS__)

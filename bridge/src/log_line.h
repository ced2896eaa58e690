#pragma once

namespace bg {

class Interface;

/// Writes one line in the bridge's log layout through `inst`'s logger:
/// "<tag> <time> | <line> <function>:  \"<message>\"". Nothing when the instance has no logger.
void logLine(Interface* inst, int level, int line, const char* function, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));

}  // namespace bg

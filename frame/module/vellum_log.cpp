/*
 * Forwards printf-style log lines to the module's logger and drops them silently until
 * get_component has set Mod.
 */
#include "module/vellum_log.h"

#include <cstdarg>

#include "module/module_vellum.h"

namespace vellum {

void logLine(int level, int line, const char* function, const char* fmt, ...)
{
    if (Mod == nullptr) {
        return;
    }
    va_list args;
    va_start(args, fmt);
    bg::logLineV(Mod->logger, level, line, function, fmt, args);
    va_end(args);
}

}  // namespace vellum

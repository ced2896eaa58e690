/*
 * Reads the log settings from the configuration, storing the defaults when they are absent, and
 * applies them to a logger and a tracer.
 */
#include "log_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tessel/config.h"
#include "tessel/logger.h"

namespace bg {

namespace {
constexpr const char* kLevelKey = "LogLevel";
constexpr const char* kDefaultLevel = "2";
constexpr const char* kStdoutKey = "LogStdout";
constexpr const char* kDefaultStdout = "false";
constexpr const char* kConsoleWord = "true";
constexpr int kTracerMinLevel = 4;
}  // namespace

void applyLogSettings(Abstract_Config& config, Abstract_Logger& logger, Abstract_Func_Tracer& tracer)
{
    // atoi yields 0 for text that is not a number.
    const int level = std::atoi(config.getOrInit(kLevelKey, kDefaultLevel));
    const char* toStdout = config.getOrInit(kStdoutKey, kDefaultStdout);
    // Only the prefix is compared, so "trueish" also selects standard output.
    const bool console = toStdout && std::strncmp(toStdout, kConsoleWord, std::strlen(kConsoleWord)) == 0;

    logger.setLevel(level);
    tracer.setEnabled(level >= kTracerMinLevel);
    // With a null stream, the logger opens its own file at the next line it writes.
    logger.setStream(console ? stdout : nullptr);
}

}  // namespace bg

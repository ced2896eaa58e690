#pragma once

#include "tessel/export.h"

namespace bg {

class Abstract_Config;
class Abstract_Logger;
class Abstract_Func_Tracer;

/// Applies an instance's stored log settings: "LogLevel" (stored as "2" when absent)
/// becomes the logger's threshold and turns the tracer on above 3; "LogStdout" (stored as
/// "false" when absent) sends the lines to standard output when it begins with "true",
/// otherwise to the dated log file, opened at the first line.
TESSEL_API void applyLogSettings(Abstract_Config& config, Abstract_Logger& logger, Abstract_Func_Tracer& tracer);

}  // namespace bg

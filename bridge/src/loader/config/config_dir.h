#pragma once

#include "tessel/export.h"

#include <string>

namespace bg {

/// The configuration-and-log directory of this process: chosen at the first call (see
/// chooseConfigLogDir) and returned unchanged by every later call.
TESSEL_API std::string configLogDir(const std::string& appName);

/// Searches for the directory: the one asked for with SetConfigLogDir first, then the
/// platform's candidates for `appName`; the first that exists or can be created and passes
/// the write test wins. The choice is stored as the process's configuration-and-log
/// directory; "" when nothing works. Prints its progress and failures to standard error.
TESSEL_API std::string chooseConfigLogDir(const std::string& appName);

/// Each run of '/' or '\' becomes one native separator.
TESSEL_API std::string normalizeDirSeparators(const std::string& path);

/// Whether a file can be created (and is then removed) in `dir`.
TESSEL_API bool dirIsWritable(const std::string& dir);

/// Creates one directory level; an existing directory counts as created.
TESSEL_API bool makeDirOneLevel(const std::string& dir);

}  // namespace bg

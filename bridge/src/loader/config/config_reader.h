#pragma once

#include "tessel/export.h"

#include <cstdio>
#include <map>
#include <string>

namespace bg {

/// The first line of every configuration file.
extern TESSEL_API const char* const kConfigHeader;

/// Loads "key : value" lines from `in` into `entries`; comments ('#' first), blank lines and
/// lines without ':' are skipped, key and value are trimmed (so "  : value" stores the key ""),
/// the first occurrence of a key wins, and lines longer than the read buffer are taken in
/// pieces. False when the read buffer cannot be allocated.
TESSEL_API bool readConfigStream(FILE* in, std::map<std::string, std::string>& entries);

/// Applies the reading rules to one zero-terminated line (changed in place).
TESSEL_API void parseConfigLine(char* line, std::map<std::string, std::string>& entries);

/// The file contents for `entries`: the header line, then one "%s : %s" line per entry.
TESSEL_API std::string formatConfig(const std::map<std::string, std::string>& entries);

}  // namespace bg

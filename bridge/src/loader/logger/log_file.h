#pragma once

#include <cstdio>
#include <string>

namespace bg {

/// The local time formatted with strftime rules (at most 63 characters).
std::string localTimeText(const char* fmt);

/// Opens `path` for appending and writes the header line "<mark> <time>". When the file
/// cannot be opened the header and every later line go to standard error instead, so no
/// line is lost; `borrowed` tells the caller whether it may close the result.
FILE* openLogFile(const std::string& path, const char* mark, bool& borrowed);

/// The part of `path` up to and including its last '/' or '\' ("" when it has none).
std::string dirOfPath(const std::string& path);

}  // namespace bg

#pragma once

#include "tessel/export.h"

#include <string>

namespace bg {

/// Replaces the file at `path` with `bytes` so that a crash or a full disk at any moment
/// leaves either the old file or the new one, never a mix: the bytes go to a fresh file in
/// the same folder, are flushed to disk and the file is renamed over `path`. On failure the
/// old file is untouched and the fresh file removed.
TESSEL_API bool replaceFileContents(const std::string& path, const std::string& bytes);

/// Removes the fresh files that writers of `path` left behind when they were killed in the
/// middle of a replacement (those of processes that still run are left alone).
TESSEL_API void removeStaleTemporaries(const std::string& path);

}  // namespace bg

#pragma once

#include <string>

// Loading shared libraries at run time and resolving their symbols.
namespace platform {

/// Loads the library at `path` (all symbols bound at once); nullptr on failure.
void* loadLibrary(const std::string& path);

/// Address of `name` in a loaded library; nullptr when absent.
void* findSymbol(void* library, const char* name);

/// Text of this thread's last loadLibrary/findSymbol failure ("" if none).
std::string lastLibraryError();

}  // namespace platform

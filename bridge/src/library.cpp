#include "library.h"

#include <dlfcn.h>

#include "platform/dynlib.h"
#include "platform/paths.h"

namespace tz {

std::string normalizePath(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    const char separator = platform::nativeSeparator();
    for (const char c : path) {
        const bool isSeparator = c == '/' || c == '\\';
        if (!isSeparator) {
            out += c;
        } else if (out.empty() || out.back() != separator) {
            out += separator;
        }
    }
    return out;
}

Library::Library(const std::string& path) : path(normalizePath(path))
{
}

Library::~Library() = default;

bool Library::load()
{
    // A bare file name would be searched in the system's library folders; the loader means
    // the file of that name in the current folder.
    const bool bareName = path.find(platform::nativeSeparator()) == std::string::npos;
    handle = platform::loadLibrary(bareName ? std::string(".") + platform::nativeSeparator() + path : path);
    return handle != nullptr;
}

void Library::unload()
{
    if (handle != nullptr) {
        dlclose(handle);
        handle = nullptr;
    }
}

void* Library::resolve(const char* name) const
{
    return handle == nullptr || name == nullptr ? nullptr : platform::findSymbol(handle, name);
}

std::string Library::lastError() const
{
    return "libray err: " + platform::lastLibraryError();
}

}  // namespace tz

#include "platform/dynlib.h"

#include <dlfcn.h>

namespace platform {

namespace {
// dlerror() is cleared by the next call, so keep the text for callers that ask later.
thread_local std::string tLastError;

void rememberDlError(const char* fallback)
{
    const char* text = dlerror();
    tLastError = text ? text : fallback;
}
}  // namespace

void* loadLibrary(const std::string& path)
{
    if (path.empty()) {
        // dlopen("") would hand back the main program, which is never what a caller means.
        tLastError = "empty library path";
        return nullptr;
    }
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        rememberDlError("cannot load library");
    else
        tLastError.clear();
    return handle;
}

void* findSymbol(void* library, const char* name)
{
    if (!library || !name) {
        tLastError = "no library or no symbol name";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(library, name);
    const char* text = dlerror();
    if (text) {
        tLastError = text;
        return nullptr;
    }
    if (!address) {
        tLastError = std::string("symbol resolves to null: ") + name;
        return nullptr;
    }
    tLastError.clear();
    return address;
}

std::string lastLibraryError()
{
    return tLastError;
}

}  // namespace platform

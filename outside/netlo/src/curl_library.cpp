/*
 * Loads the HTTP library at run time and resolves its entry points into a CurlLibrary.
 * curlLibrary() runs load() once per process behind call_once and keeps the result, failure
 * included. A library that failed is therefore never retried, and each later call returns null
 * with the same reason. ok is set only after the library opened, every symbol resolved and
 * curl_global_init succeeded.
 */
#include "curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace TZ_Client {

namespace {

struct Loaded {
    CurlLibrary library{};
    bool ok = false;
    std::string why;
};

template <typename Function>
bool resolve(void* handle, const char* name, Function* slot, std::string* why)
{
    *slot = reinterpret_cast<Function>(dlsym(handle, name));
    // Only the first missing name is kept as the reason.
    if (*slot == nullptr && why->empty()) {
        *why = std::string("the HTTP library lacks ") + name;
    }
    return *slot != nullptr;
}

Loaded load()
{
    Loaded loaded;
    // RTLD_NOW binds every symbol now, so a broken library fails here rather than mid-transfer.
    // RTLD_LOCAL keeps its symbols out of the global namespace seen by libraries loaded later.
    void* handle = dlopen(NETLO_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        loaded.why = std::string("cannot load the HTTP library: ") + (error ? error : NETLO_CURL_LIBRARY);
        return loaded;
    }
    CurlLibrary& l = loaded.library;
    std::string& why = loaded.why;
    // Bitwise & instead of && so every entry point is still looked up after one is missing.
    const bool all = resolve(handle, "curl_global_init", &l.global_init, &why)
                     & resolve(handle, "curl_easy_init", &l.easy_init, &why)
                     & resolve(handle, "curl_easy_setopt", &l.easy_setopt, &why)
                     & resolve(handle, "curl_easy_getinfo", &l.easy_getinfo, &why)
                     & resolve(handle, "curl_easy_cleanup", &l.easy_cleanup, &why)
                     & resolve(handle, "curl_easy_strerror", &l.easy_strerror, &why)
                     & resolve(handle, "curl_slist_append", &l.slist_append, &why)
                     & resolve(handle, "curl_slist_free_all", &l.slist_free_all, &why)
                     & resolve(handle, "curl_multi_init", &l.multi_init, &why)
                     & resolve(handle, "curl_multi_add_handle", &l.multi_add_handle, &why)
                     & resolve(handle, "curl_multi_perform", &l.multi_perform, &why)
                     & resolve(handle, "curl_multi_poll", &l.multi_poll, &why)
                     & resolve(handle, "curl_multi_info_read", &l.multi_info_read, &why)
                     & resolve(handle, "curl_multi_remove_handle", &l.multi_remove_handle, &why)
                     & resolve(handle, "curl_multi_cleanup", &l.multi_cleanup, &why);
    // The handle stays open: the library's threads and TLS state may outlive any one caller.
    if (!all) {
        return loaded;
    }
    if (l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        why = "the HTTP library failed to start";
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

}  // namespace

const CurlLibrary* curlLibrary(std::string* why)
{
    static std::once_flag once;
    static Loaded* loaded = nullptr;  // never freed: nothing of it runs at process exit
    // Concurrent first callers wait here until load() has returned.
    std::call_once(once, [] { loaded = new Loaded(load()); });
    if (!loaded->ok && why) {
        *why = loaded->why;
    }
    return loaded->ok ? &loaded->library : nullptr;
}

}  // namespace TZ_Client

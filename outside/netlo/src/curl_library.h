#pragma once

#include <curl/curl.h>

#include <string>

namespace TZ_Client {

/// The HTTP library's entry points, loaded with the first transfer rather than with Netlo:
/// it brings TLS, name lookup and a dozen protocol libraries with it, which a process that
/// never sends a request should not pay for at start-up.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_cleanup) multi_cleanup;
};

/// The library, loaded and initialised once for the process (thread-safe); null when it could
/// not be loaded, with the reason in `why`. It stays loaded until the process ends.
const CurlLibrary* curlLibrary(std::string* why);

}  // namespace TZ_Client

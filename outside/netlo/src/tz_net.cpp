/*
 * Runs each TZNet post as one curl transfer built from scratch. post() loads the library, builds
 * the headers and URL, and sets the limits, verification and callbacks. It then drives the
 * transfer on a private multi handle through performTransfer(), so the cancel flag is looked at
 * every kCancelCheckMs. Afterwards post() maps the outcome to an HTTP status, or to 0 with the
 * reason in error.
 */
#include "netlo/tz_net.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "curl_library.h"

namespace TZ_Client {

namespace {

struct AnswerSink {
    std::string* body;
    std::size_t limit;
    bool overflowed = false;
};

// Write callback. With a 1000-byte limit, 900 bytes held and 200 arriving, nothing is appended,
// and overflowed records why the transfer failed.
size_t collectAnswer(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<AnswerSink*>(user);
    const size_t bytes = size * count;
    if (sink->body->size() + bytes > sink->limit) {
        sink->overflowed = true;
        return 0;  // makes curl stop the transfer with a write error
    }
    sink->body->append(data, bytes);
    return bytes;
}

// Adds the extra CA file to the store OpenSSL already filled from the system's bundle, so
// naming one file trusts more without trusting less.
CURLcode addExtraCaFile(CURL*, void* sslCtx, void* user)
{
    const auto* path = static_cast<const std::string*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    // A missing or unreadable file fails the TLS handshake instead of quietly leaving only the
    // system store.
    if (!store || X509_STORE_load_file(store, path->c_str()) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

// Progress callback: a non-zero return makes curl end the transfer.
int stopWhenCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* flag = static_cast<const std::atomic<bool>*>(user);
    // Without a flag the transfer is never cancelled this way.
    return flag != nullptr && flag->load() ? 1 : 0;
}

// curl_easy_perform calls the progress callback only about once a second while a server is
// silent; driving the transfer on a multi handle of its own wakes it every kCancelCheckMs.
CURLcode performTransfer(const CurlLibrary& lib, CURL* curl)
{
    CURLM* multi = lib.multi_init();
    if (multi == nullptr)
        return CURLE_OUT_OF_MEMORY;
    if (lib.multi_add_handle(multi, curl) != CURLM_OK) {
        lib.multi_cleanup(multi);
        return CURLE_FAILED_INIT;
    }
    int running = 1;
    CURLMcode status = CURLM_OK;
    // multi_poll waits at most kCancelCheckMs for socket activity. The next multi_perform then
    // lets curl call the progress callback, which reads the cancel flag.
    while (status == CURLM_OK) {
        status = lib.multi_perform(multi, &running);
        if (status != CURLM_OK || running == 0)
            break;
        status = lib.multi_poll(multi, nullptr, 0, TZNet::kCancelCheckMs, nullptr);
    }
    // Stays CURLE_FAILED_INIT when the multi handle stopped before reporting this transfer as
    // done.
    CURLcode result = CURLE_FAILED_INIT;
    int queued = 0;
    while (CURLMsg* message = lib.multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    }
    // The easy handle must leave the multi handle before that handle is cleaned up; post() still
    // reads the easy handle afterwards.
    lib.multi_remove_handle(multi, curl);
    lib.multi_cleanup(multi);
    return result;
}

std::string transferError(const CurlLibrary& lib, CURLcode code, const char* detail)
{
    std::string text = lib.easy_strerror(code);
    if (detail && *detail)
        text += std::string(": ") + detail;
    return text;
}

}  // namespace

TZNet::TZNet(const std::string& host) : baseAddress(host) {}

TZNet::~TZNet() = default;

void TZNet::appendHeader(const std::string& name, const std::string& value)
{
    headers.emplace_back(name, value);
}

void TZNet::setVerifyPeer(bool on) { verifyPeer = on; }
void TZNet::setVerifyHost(bool on) { verifyHost = on; }
void TZNet::setCaFile(const std::string& path) { caFile = path; }
void TZNet::setConnectTimeout(long ms) { connectTimeoutMs = ms; }
void TZNet::setTimeout(long ms) { totalTimeoutMs = ms; }
void TZNet::setMaxAnswerSize(std::size_t bytes) { maxAnswerBytes = bytes; }
void TZNet::setCancelFlag(const std::atomic<bool>* flag) { cancelFlag = flag; }

std::string TZNet::urlFor(const std::string& path) const
{
    std::string url = baseAddress;
    const bool pathHasSlash = !path.empty() && path.front() == '/';
    if (pathHasSlash) {
        while (!url.empty() && url.back() == '/')
            url.pop_back();
    } else if (!path.empty() && (url.empty() || url.back() != '/')) {
        url += '/';
    }
    return url + path;
}

int TZNet::post(const std::string& path, const std::string& body, std::string& response)
{
    // Cleared first so that a failed post never leaves an earlier answer or reason behind.
    response.clear();
    error.clear();
    // On failure curlLibrary writes the reason straight into error.
    const CurlLibrary* loaded = curlLibrary(&error);
    if (loaded == nullptr) {
        return 0;
    }
    const CurlLibrary& lib = *loaded;
    CURL* curl = lib.easy_init();
    if (!curl) {
        error = "cannot create a transfer";
        return 0;
    }

    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : headers)
        headerList = lib.slist_append(headerList, (name + ": " + value).c_str());
    // Without this curl waits for a "100 Continue" before sending larger bodies.
    headerList = lib.slist_append(headerList, "Expect:");

    const std::string url = urlFor(path);
    // Zeroed so that transferError can tell when curl left no detail.
    char detail[CURL_ERROR_SIZE] = {0};
    AnswerSink sink{&response, maxAnswerBytes};

    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_POST, 1L);
    // curl does not copy the body. It is read during performTransfer, while body is still alive.
    lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectAnswer);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    // Keeps curl's timeouts free of signals, which matters when transfers run on several threads.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalTimeoutMs);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, verifyPeer ? 1L : 0L);
    // 2 makes curl check that the certificate names the host; 0 skips the check.
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, verifyHost ? 2L : 0L);
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, cancelFlag);
    if (!caFile.empty()) {
        lib.easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, addExtraCaFile);
        lib.easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &caFile);
    }

    const CURLcode code = performTransfer(lib, curl);
    long status = 0;
    // The status is read only for a completed transfer; any other outcome returns 0. A non-200
    // answer still returns its status and keeps its body.
    if (code == CURLE_OK) {
        lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200)
            error = "HTTP " + std::to_string(status);
    } else {
        response.clear();
        // Checked first because the write callback's refusal surfaces as a generic write error,
        // and the flag names the real cause.
        if (sink.overflowed)
            error = "answer larger than " + std::to_string(maxAnswerBytes) + " bytes";
        else if (code == CURLE_ABORTED_BY_CALLBACK)
            error = "cancelled";
        else
            error = transferError(lib, code, detail);
    }

    lib.slist_free_all(headerList);
    lib.easy_cleanup(curl);
    return static_cast<int>(status);
}

}  // namespace TZ_Client

#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include <json/json.h>

#include <QObject>

namespace TZ_Client {
class TZNet;
}

/// What a request needs from the bridge, copied on the GUI thread when the request is made,
/// so that the request itself reads nothing of the bridge and may run on any thread.
struct RequestContext {
    /// The service's base address (the configured override, else the data-bus "host").
    std::string host;
    /// A further CA file to trust; empty: none.
    std::string caFile;
    std::string appName;
    std::string appVersion;
    /// The request's time in whole seconds.
    int64_t requestTime = 0;
    /// Ends the transfer once true; null: never. Must outlive the request.
    const std::atomic<bool>* cancel = nullptr;

    /// The running bridge's values (empty texts and the system clock without one). GUI thread.
    static RequestContext fromBridge();
};

/// One signed request to the maker's web service: builds and signs the request object,
/// encrypts it into the request envelope when asked, posts it and unpacks the answer
/// envelope. Base of every request class; after a request errcode is 0 on success, otherwise
/// errcode and errmsg say why.
class NetBase : public QObject {
    Q_OBJECT

public:
    /// The key version the request envelope is encrypted with.
    static constexpr int kKeyVersion = 100;
    /// errcode of an answer that is no JSON object, or an encrypted answer that cannot be
    /// decrypted.
    static constexpr int32_t kErrParse = -10;
    /// errmsg of kErrParse.
    static constexpr const char* kParseErrorText = "json解析错误";
    /// errcode when no HTTP answer arrived at all.
    static constexpr int32_t kErrTransfer = -1;
    /// Longest answer accepted. The service's answers are a few short fields and a release
    /// note; 64 KiB holds a note of some 15,000 Chinese characters after encryption's
    /// Base64, and bounds what one answer can cost in memory and parsing.
    static constexpr std::size_t kMaxAnswerBytes = 64u << 10;
    /// Longest part of an answer printed to standard output.
    static constexpr std::size_t kPrintedAnswerBytes = 1024;

    explicit NetBase(const RequestContext& context, QObject* parent = nullptr);

    /// Prepares a client for `host`: JSON content type, the context's extra CA file and
    /// cancel flag, the answer cap and this object's transfer limits. Certificates stay
    /// verified.
    void initTzNet(TZ_Client::TZNet& net, const std::string& host);
    /// Adds the signature fields to the JSON object `json` and returns it as styled JSON
    /// text; empty when `json` is no JSON object.
    std::string signJson(const std::string& json);
    /// Posts `body` to `host` + `path`. On success the answer's payload is in `result` (null
    /// when the answer has none; an encrypted payload decrypted and read as JSON, or kept as
    /// a string when it is no JSON) and its text in `response` (compact JSON, or the
    /// decrypted text; empty without a payload). Otherwise errcode and errmsg say why.
    bool do_post(const std::string& path, const std::string& body, std::string& response,
                 const std::string& host, bool encrypt, const std::string& token);

    /// Limits of the transfers this object makes (milliseconds); by default those of the
    /// client, 10 s to connect and 30 s in all.
    void setTransferTimeouts(long connectMs, long totalMs);

    /// The integer under `key`, -1 when missing or not an integer (or `v` is no object). A
    /// number with a fraction part or exponent (1.0) and a text ("1") are no integers.
    static int32_t jsonInt(const Json::Value& v, const char* key);
    static int64_t jsonInt64(const Json::Value& v, const char* key);
    /// The text under `key`, empty when missing or not a string.
    static std::string jsonString(const Json::Value& v, const char* key);
    /// The value under `key`, null when missing.
    static Json::Value jsonValue(const Json::Value& v, const char* key);

    /// The text a request object is signed over: its members in byte order as
    /// "name=value&", then "&" and the salt.
    static std::string signingText(const Json::Value& object);
    /// The encryption key of a key version for a service address; empty when the version
    /// has no key.
    static std::string keyForVersion(int version, const std::string& host);

    int32_t errcode = 0;
    std::string errmsg;
    /// The last successful answer's payload (see do_post).
    Json::Value result;

protected:
    const RequestContext& context() const { return context_; }
    /// Sets errcode and errmsg; returns false.
    bool fail(int32_t code, const std::string& text);

private:
    bool readAnswer(const std::string& body, const std::string& host, std::string& response);
    bool readPayload(Json::Value& answer, const std::string& host, std::string& response);

    RequestContext context_;

    long connectTimeoutMs;
    long totalTimeoutMs;
};

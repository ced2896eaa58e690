#pragma once

#include <cstdint>
#include <string>

#include <json/json.h>

#include <QObject>

namespace TZ_Client {
class TZNet;
}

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
    /// errcode when no HTTP answer arrived at all.
    static constexpr int32_t kErrTransfer = -1;

    explicit NetBase(QObject* parent = nullptr);

    /// Prepares a client for `host`: JSON content type, the configured extra CA file and
    /// this object's transfer limits. Certificates stay verified.
    void initTzNet(TZ_Client::TZNet& net, const std::string& host);
    /// Adds the signature fields to the JSON object `json` and returns it as styled JSON
    /// text; empty when `json` is no JSON object.
    std::string signJson(const std::string& json);
    /// Posts `body` to `host` + `path` and leaves the answer's payload in `response` (empty
    /// when the answer has none). True on success; otherwise errcode and errmsg are set.
    bool do_post(const std::string& path, const std::string& body, std::string& response,
                 const std::string& host, bool encrypt, const std::string& token);

    /// Limits of the transfers this object makes (milliseconds); by default those of the
    /// client, 10 s to connect and 30 s in all.
    void setTransferTimeouts(long connectMs, long totalMs);

    /// The integer under `key`, -1 when missing or not an integer (or `v` is no object).
    static int32_t jsonInt(Json::Value& v, const char* key);
    static int64_t jsonInt64(Json::Value& v, const char* key);
    /// The text under `key`, empty when missing or not a string.
    static std::string jsonString(Json::Value& v, const char* key);
    /// The value under `key`, null when missing.
    static Json::Value jsonValue(Json::Value& v, const char* key);

    /// The text a request object is signed over: its members in byte order as
    /// "name=value&", then "&" and the salt.
    static std::string signingText(const Json::Value& object);
    /// The encryption key of a key version for a service address; empty when the version
    /// has no key.
    static std::string keyForVersion(int version, const std::string& host);

    int32_t errcode = 0;
    std::string errmsg;

private:
    bool fail(int32_t code, const std::string& text);
    bool readAnswer(const std::string& body, const std::string& host, std::string& response);

    long connectTimeoutMs;
    long totalTimeoutMs;
};

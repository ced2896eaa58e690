#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "netlo/export.h"

namespace TZ_Client {

/// An HTTP(S) client bound to one base address. Each post is one bounded transfer: a
/// connect timeout, a total timeout and a cap on the answer's size, so a silent or hostile
/// server can never hold the caller, and a flag the caller owns can end it early. TLS
/// certificates are verified against the system's CA store unless a caller switches
/// verification off. Only http and https are spoken; redirects are not followed. One object
/// per thread; objects on different threads are independent.
class NETLO_API TZNet {
public:
    static constexpr long kDefaultConnectTimeoutMs = 10000;
    static constexpr long kDefaultTotalTimeoutMs = 30000;
    static constexpr std::size_t kDefaultMaxAnswerBytes = 8u << 20;

    /// `host` is the base address ("https://name[:port][/path]") that post's paths extend.
    explicit TZNet(const std::string& host);
    ~TZNet();
    TZNet(const TZNet&) = delete;
    TZNet& operator=(const TZNet&) = delete;

    /// Adds a request header sent with every post.
    void appendHeader(const std::string& name, const std::string& value);
    /// Whether the server's certificate chain must be trusted (default on).
    void setVerifyPeer(bool on);
    /// Whether the certificate must name the host of the address (default on).
    void setVerifyHost(bool on);
    /// A PEM file of further trusted certificates, added to the system's store; empty: none.
    void setCaFile(const std::string& path);
    /// Limit for reaching the server (name lookup and connection), in milliseconds.
    void setConnectTimeout(long ms);
    /// Limit for the whole transfer, in milliseconds.
    void setTimeout(long ms);
    /// Answers longer than this fail the transfer.
    void setMaxAnswerSize(std::size_t bytes);
    /// A flag, owned by the caller and alive while a post runs, that ends the transfer within
    /// kCancelCheckMs once it turns true (post then returns 0, "cancelled"). Null: none.
    void setCancelFlag(const std::atomic<bool>* flag);

    /// How often a waiting transfer looks at the cancel flag.
    static constexpr long kCancelCheckMs = 50;

    /// POSTs `body` to the base address followed by `path` and returns the HTTP status with
    /// the answer's body in `response`. Returns 0 when no HTTP answer arrived (refused,
    /// timed out, certificate refused, answer too large, cancelled …); errorText() then says
    /// why.
    int post(const std::string& path, const std::string& body, std::string& response);

    /// Why the last post failed: the transfer's error for status 0, "HTTP <status>" for
    /// an answer other than 200; empty after a 200.
    const std::string& errorText() const { return error; }
    const std::string& host() const { return baseAddress; }
    /// The full address a post to `path` goes to.
    std::string urlFor(const std::string& path) const;

private:
    std::string baseAddress;
    std::vector<std::pair<std::string, std::string>> headers;
    bool verifyPeer = true;
    bool verifyHost = true;
    std::string caFile;
    long connectTimeoutMs = kDefaultConnectTimeoutMs;
    long totalTimeoutMs = kDefaultTotalTimeoutMs;
    std::size_t maxAnswerBytes = kDefaultMaxAnswerBytes;
    const std::atomic<bool>* cancelFlag = nullptr;
    std::string error;
};

}  // namespace TZ_Client

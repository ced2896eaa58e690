#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace netlo_test {

/// One answer of the test web service.
struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

/// The test web service (web_service.py) in a child process on 127.0.0.1: plain HTTP, or
/// HTTPS with a certificate for 127.0.0.1 made by the openssl command. Stopped by the
/// destructor; it also ends by itself when this process ends.
class TestWebService {
public:
    /// Files (routes, log, certificate) go into a fresh folder below the temp directory.
    explicit TestWebService(bool https = false);
    ~TestWebService();
    TestWebService(const TestWebService&) = delete;
    TestWebService& operator=(const TestWebService&) = delete;

    /// Starts the service and waits (bounded) for its port; false with a reason in error().
    bool start();
    void stop();

    /// Sets the answer for requests whose first path segment is `name`.
    void setRoute(const std::string& name, const Route& route);
    /// "http://127.0.0.1:<port>" (or https).
    std::string baseUrl() const;
    int port() const { return listenPort; }
    /// The PEM certificate an HTTPS service presents, to be trusted by a client.
    std::string caFile() const { return folder + "/cert.pem"; }
    /// Request bodies received so far, in order (the log's "body" fields).
    std::vector<std::string> requestBodies() const;
    /// Every logged request as its JSON line.
    std::vector<std::string> requestLines() const;
    const std::string& error() const { return errorText; }

private:
    bool makeCertificate();
    void writeRoutes() const;

    bool https;
    std::string folder;
    std::vector<std::pair<std::string, Route>> routes;
    pid_t child = -1;
    int listenPort = 0;
    std::string errorText;
};

/// An address where nothing listens: a port just released by this process.
std::string unusedLocalAddress();

/// A TCP listener on 127.0.0.1 that accepts connections and never reads or answers.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    std::string baseUrl() const;
    /// Waits (bounded) until a client has connected; the connection is left waiting.
    bool waitForConnection(int timeoutMs) const;

private:
    int fd = -1;
    int listenPort = 0;
};

}  // namespace netlo_test

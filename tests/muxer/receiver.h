#pragma once

#include <string>

#include <sys/types.h>

namespace muxer_test {

/// A local stream receiver (`ffmpeg -listen 1`) that records one rtmp:// publication into an
/// FLV file. It lives at most a bounded time and is stopped when the object goes away.
class Receiver {
public:
    explicit Receiver(const std::string& outputPath);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& url() const { return url_; }
    /// Ends the receiver at once (as a peer that goes away would).
    void kill();
    /// Waits up to `seconds` for the receiver to finish on its own; true when it did.
    bool waitForExit(int seconds);

private:
    std::string url_;
    pid_t pid_ = -1;
};

}  // namespace muxer_test

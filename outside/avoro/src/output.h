#pragma once

#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;

namespace avoro {

/// One target of a session (a file or an rtmp:// stream) with its container.
class Output {
public:
    /// Picks the container for `target` (FLV for rtmp://, else by extension). Returns 0 and
    /// sets *output, or an error code and *error.
    static int create(const std::string& target, std::unique_ptr<Output>* output,
                      std::string* error);
    ~Output();

    const std::string& target() const { return target_; }
    bool wantsGlobalHeader() const;
    bool isFlv() const;
    /// AVI counts time in frames; it cannot take millisecond time stamps without padding.
    bool isAvi() const;

    /// Adds a stream for each encoder in order, applies "key:value;…" metadata, opens the
    /// target and writes the container header.
    int open(const std::vector<const AVCodecContext*>& encoders, const std::string& metadata,
             std::string* error);
    /// Writes a copy of `packet` (in `encoder`'s time base) to stream `index`.
    int write(const AVPacket* packet, int index);
    /// Writes the trailer and closes the target.
    int finish();

private:
    Output() = default;
    void close();

    std::string target_;
    AVFormatContext* context_ = nullptr;
    std::vector<const AVCodecContext*> encoders_;
    bool headerWritten_ = false;
};

}  // namespace avoro

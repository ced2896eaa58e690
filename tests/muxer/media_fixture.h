#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mixta/muxer.h"

namespace muxer_test {

/// Synthetic capture: a moving BGRA gradient and a stereo 16-bit sine tone.
struct Capture {
    int width = 640;
    int height = 480;
    int frameRate = 25;
    int sampleRate = 48000;
    int channels = 2;
};

/// Parameters for `outputs` with both streams on, as a host would pass them.
muxer::MuxerParams captureParams(const Capture& capture, std::vector<const char*>& outputs);

/// Feeds frames and audio chunks with timestamps in [fromMs, toMs) through the writers, in
/// time order. Returns false when a writer reports an error.
bool feed(const Capture& capture, const muxer::Writer& video, const muxer::Writer& audio,
          int64_t fromMs, int64_t toMs);

/// Feeds only video frames, or only audio chunks, with timestamps in [fromMs, toMs).
bool feedVideo(const Capture& capture, const muxer::Writer& video, int64_t fromMs, int64_t toMs);
bool feedAudio(const Capture& capture, const muxer::Writer& audio, int64_t fromMs, int64_t toMs);

struct ProbedStream {
    std::string type;    // "video" or "audio"
    std::string codec;
    int width = 0;
    int height = 0;
};

struct Probe {
    bool ok = false;
    double duration = 0;
    std::vector<ProbedStream> streams;
    const ProbedStream* find(const std::string& type) const;
};

/// Runs ffprobe (bounded in time) on `path`.
Probe probe(const std::string& path);

/// The video codec a session writes on this machine.
std::string expectedVideoCodec();

/// A fresh, empty folder below the test's temporary folder.
std::string freshFolder(const std::string& name);

}  // namespace muxer_test

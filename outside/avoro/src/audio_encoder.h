#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "packet_sink.h"

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct SwrContext;

namespace avoro {

/// Encodes interleaved PCM (16-bit or float) as AAC. Samples are gathered into whole encoder
/// frames; time runs on the sample count from the first block on.
class AudioEncoder {
public:
    struct Settings {
        int sampleRate = 0;
        int channels = 0;
        int sampleFormat = 0;   // KX_SAMPLE_S16 or KX_SAMPLE_FLT
        bool globalHeader = false;
    };

    /// Returns 0 and sets *encoder, or an error code and *error.
    static int create(const Settings& settings, std::unique_ptr<AudioEncoder>* encoder,
                      std::string* error);
    ~AudioEncoder();

    const AVCodecContext* context() const { return context_; }

    /// Takes whole sample frames from `data`; a trailing partial frame is ignored.
    int write(const uint8_t* data, int size, int64_t movieMs, const PacketSink& sink);
    int flush(const PacketSink& sink);
    /// End of the samples taken, in milliseconds.
    int64_t endMs() const;

private:
    AudioEncoder() = default;
    int convert(const uint8_t* data, int samples);
    int encodeFrame(int samples, const PacketSink& sink);
    int padWithSilence(int samples);

    AVCodecContext* context_ = nullptr;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    uint8_t** converted_ = nullptr;
    int convertedCapacity_ = 0;
    int bytesPerSampleFrame_ = 0;
    bool started_ = false;
    int64_t nextPts_ = 0;
};

}  // namespace avoro

/*
 * Produces deterministic synthetic capture data for the muxer tests and inspects the files they
 * write. videoFrame and audioChunk derive a BGRA frame and a stereo sine chunk purely from a
 * millisecond timestamp, so any time range can be regenerated identically. The feed functions push
 * that data through the caller's Writer callbacks in increasing time order and stop at the first
 * negative return. probe runs ffprobe under a time limit and turns its JSON into a Probe, and
 * freshFolder gives each test an empty output folder.
 */
#include "media_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>

#include <json/json.h>

#include "tessel/json_read.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace muxer_test {
namespace {

// One chunk covers 10 ms: at 48000 Hz that is 480 samples per channel, which is 1920 bytes for
// stereo 16-bit audio.
constexpr int kAudioChunkMs = 10;
constexpr double kToneHz = 440.0;
constexpr double kToneAmplitude = 8000.0;
// The number of seconds passed to the timeout command in front of ffprobe.
constexpr const char* kProbeTimeout = "20";

std::vector<uint8_t> videoFrame(const Capture& capture, int64_t ms)
{
    std::vector<uint8_t> frame(size_t(capture.width) * capture.height * 4);
    // The gradient shifts by one for every 10 ms, so 25 fps frames 40 ms apart differ by 4; each
    // byte wraps modulo 256.
    const int shift = static_cast<int>(ms / 10);
    size_t i = 0;
    for (int y = 0; y < capture.height; ++y) {
        for (int x = 0; x < capture.width; ++x) {
            frame[i++] = uint8_t(x + shift);        // B
            frame[i++] = uint8_t(y + shift);        // G
            frame[i++] = uint8_t((x ^ y) + shift);  // R
            frame[i++] = 255;                       // A
        }
    }
    return frame;
}

std::vector<uint8_t> audioChunk(const Capture& capture, int64_t ms)
{
    const int samples = capture.sampleRate * kAudioChunkMs / 1000;
    std::vector<int16_t> pcm(size_t(samples) * capture.channels);
    // The first sample index comes from the timestamp, so consecutive chunks continue the sine
    // without a phase jump; the chunk at 10 ms starts at sample 480.
    const int64_t first = ms * capture.sampleRate / 1000;
    for (int s = 0; s < samples; ++s) {
        const double t = double(first + s) / capture.sampleRate;
        const auto value = int16_t(kToneAmplitude * std::sin(2 * M_PI * kToneHz * t));
        for (int c = 0; c < capture.channels; ++c)
            pcm[size_t(s) * capture.channels + c] = value;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
    return std::vector<uint8_t>(bytes, bytes + pcm.size() * sizeof(int16_t));
}

}  // namespace

muxer::MuxerParams captureParams(const Capture& capture, std::vector<const char*>& outputs)
{
    muxer::MuxerParams params{};
    // params keeps only a pointer into outputs, so that vector must outlive the parameters and
    // must not be resized while they are in use.
    params.outputs = outputs.data();
    params.outputCount = static_cast<int32_t>(outputs.size());
    params.video.enabled = true;
    params.video.width = capture.width;
    params.video.height = capture.height;
    params.video.frameRate = capture.frameRate;
    // bgraInput matches the B, G, R, A byte order that videoFrame writes.
    params.video.bgraInput = 1;
    params.audio.enabled = true;
    params.audio.sample_rate = capture.sampleRate;
    params.audio.channels = capture.channels;
    // 16 bits per sample matches the int16_t samples that audioChunk produces.
    params.audio.sample_size = 16;
    return params;
}

bool feed(const Capture& capture, const muxer::Writer& video, const muxer::Writer& audio,
          int64_t fromMs, int64_t toMs)
{
    // Integer division gives 40 ms at 25 fps; a rate that does not divide 1000 rounds down, so 30
    // fps gives 33 ms steps.
    const int64_t frameMs = 1000 / capture.frameRate;
    int64_t nextAudio = fromMs;
    for (int64_t t = fromMs; t < toMs; t += frameMs) {
        std::vector<uint8_t> frame = videoFrame(capture, t);
        if (video.write(frame.data(), int32_t(frame.size()), t, video.context) < 0)
            return false;
        // After each frame, this loop writes the audio chunks that fall before the next frame and
        // before toMs: frame 0, chunks 0, 10, 20 and 30, then frame 40.
        for (; nextAudio < std::min(t + frameMs, toMs); nextAudio += kAudioChunkMs) {
            std::vector<uint8_t> chunk = audioChunk(capture, nextAudio);
            if (audio.write(chunk.data(), int32_t(chunk.size()), nextAudio, audio.context) < 0)
                return false;
        }
    }
    return true;
}

bool feedVideo(const Capture& capture, const muxer::Writer& video, int64_t fromMs, int64_t toMs)
{
    for (int64_t t = fromMs; t < toMs; t += 1000 / capture.frameRate) {
        std::vector<uint8_t> frame = videoFrame(capture, t);
        if (video.write(frame.data(), int32_t(frame.size()), t, video.context) < 0)
            return false;
    }
    return true;
}

bool feedAudio(const Capture& capture, const muxer::Writer& audio, int64_t fromMs, int64_t toMs)
{
    for (int64_t t = fromMs; t < toMs; t += kAudioChunkMs) {
        std::vector<uint8_t> chunk = audioChunk(capture, t);
        if (audio.write(chunk.data(), int32_t(chunk.size()), t, audio.context) < 0)
            return false;
    }
    return true;
}

const ProbedStream* Probe::find(const std::string& type) const
{
    for (const ProbedStream& stream : streams) {
        if (stream.type == type)
            return &stream;
    }
    return nullptr;
}

Probe probe(const std::string& path)
{
    Probe result;
    // The timeout command bounds how long ffprobe may run, and the path is wrapped in single
    // quotes for the shell.
    const std::string command = std::string("timeout ") + kProbeTimeout +
        " ffprobe -v error -show_entries format=duration:stream=codec_type,codec_name,width,"
        "height -of json '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::string text;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    // Any non-zero exit status, including the one timeout reports, leaves ok false.
    if (pclose(pipe) != 0)
        return result;
    Json::Value root;
    if (!bg::readJson(text, &root))
        return result;
    // ffprobe reports the duration as a JSON string; when it is missing, atof returns 0.
    result.duration = std::atof(root["format"]["duration"].asString().c_str());
    for (const Json::Value& s : root["streams"]) {
        ProbedStream stream;
        stream.type = s["codec_type"].asString();
        stream.codec = s["codec_name"].asString();
        // Audio streams have no width or height, so both default to 0.
        stream.width = s.get("width", 0).asInt();
        stream.height = s.get("height", 0).asInt();
        result.streams.push_back(stream);
    }
    result.ok = true;
    return result;
}

std::string expectedVideoCodec()
{
    // "h264" when the linked libavcodec has the libx264 encoder, otherwise "mpeg4".
    return avcodec_find_encoder_by_name("libx264") ? "h264" : "mpeg4";
}

std::string freshFolder(const std::string& name)
{
    // Uses TMPDIR, or /tmp when it is unset, and removes any earlier contents so each run starts
    // with an empty folder.
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(tmp ? tmp : "/tmp") / ("muxer-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

}  // namespace muxer_test

/*
 * Translates the muxer's start parameters into the writer's MovieInfo record. fill_movie_info
 * zeroes the record and sets defaults, then copies the primary path. It overlays the video and
 * audio settings; a disabled stream only sets its off flag. Last it attaches a heap copy of the
 * metadata and, for live streams and .mp4 paths, the extra output targets.
 */
#include "fill_movie_info.h"

#include <cstring>
#include <strings.h>

#include "console_line.h"

namespace muxer {

const char* const kDefaultMetadata = "title:Screen recording;comment:recorded with Mixta";
const char* const kDefaultPath = "recording.mp4";

namespace {

constexpr const char* kStreamPrefix = "rtmp://";
constexpr const char* kMp4Suffix = ".mp4";
constexpr int kIntegerSampleBits = 16;
constexpr int kFormatBgra = 28;
constexpr int kFormatOther = 30;

char* heapCopy(const char* text)
{
    const size_t length = std::strlen(text);
    // The copy is allocated with new[], and the record keeps only this pointer, so releasing it
    // takes delete[].
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

int32_t even(int32_t value)
{
    // For example, 353 becomes 352 and -5 becomes -4, while 288 stays 288.
    return value / 2 * 2;   // integer division rounds toward zero for negatives too
}

void fillDefaults(MovieInfo* info)
{
    // Zeroing first leaves every field not set below at zero, extraOutputs included. Because
    // strncpy copies at most size-1 bytes, the path also stays NUL-terminated.
    std::memset(info, 0, sizeof *info);
    std::strncpy(info->path, kDefaultPath, sizeof info->path - 1);
    info->videoValueB = 2;
    info->videoFlagC = 1;
    info->fixedOne = 1;
    info->audioOff = 0;
    info->audioValueE = 64;
    info->sampleRate = 44100;
    info->sampleRate2 = 44100;
    info->channels = 2;
    info->sampleFormat = KX_SAMPLE_S16;
    info->videoOff = 0;
    info->videoValueA = 300;
    info->width = info->width2 = 352;
    info->height = info->height2 = 288;
    info->frameRate = 25;
    info->videoValueD = 25;
    info->videoFormatCode = 0;
    info->fixedZero = 0;
    info->fixedMinusOneA = -1;
    info->fixedMinusOneB = -1;
}

void fillVideo(const VideoParams& video, MovieInfo* info)
{
    // A disabled video keeps the default size and format values; only videoOff changes.
    if (!video.enabled) {
        info->videoOff = 1;
        return;
    }
    info->videoValueB = video.videoValueB;
    info->videoFlagC = video.videoFlagC ? 1 : 0;
    info->videoValueA = video.videoValueA;
    info->width = info->width2 = even(video.width);
    info->height = info->height2 = even(video.height);
    info->frameRate = video.frameRate;
    info->videoValueD = video.videoValueD;
    info->videoFormatCode = video.bgraInput ? kFormatBgra : kFormatOther;
}

void fillAudio(const AudioParams& audio, MovieInfo* info)
{
    if (!audio.enabled) {
        info->audioOff = 1;
        return;
    }
    info->audioValueE = audio.audioValueE;
    info->sampleRate = info->sampleRate2 = audio.sample_rate;
    info->channels = audio.channels;
    // Any sample size other than 16 bits, for example 32, selects float samples.
    info->sampleFormat = audio.sample_size == kIntegerSampleBits ? KX_SAMPLE_S16 : KX_SAMPLE_FLT;
}

bool endsWithMp4(const char* path)
{
    const size_t length = std::strlen(path);
    const size_t suffix = std::strlen(kMp4Suffix);
    // strcasecmp lets "MOVIE.MP4" match. The length test runs first, so a path shorter than the
    // suffix never indexes before its start.
    return length >= suffix && strcasecmp(path + length - suffix, kMp4Suffix) == 0;
}

void fillOutputs(const MuxerParams& params, MovieInfo* info)
{
    // The test reads the copied primary path, which may have been truncated to fit.
    const bool stream = std::strncmp(info->path, kStreamPrefix, std::strlen(kStreamPrefix)) == 0;
    if (stream)
        info->videoFlagC = 1;   // a live stream always needs it
    if (!stream && !endsWithMp4(info->path))
        return;                 // other containers take no extra outputs
    // Extra outputs start at outputs[1] and fill extraOutputs from index 0. An outputCount of 1
    // adds none, and outputs past KX_MAX_EXTRA_OUTPUTS are dropped.
    for (int32_t i = 1; i < params.outputCount && i <= KX_MAX_EXTRA_OUTPUTS; ++i)
        info->extraOutputs[i - 1] = params.outputs[i];
}

}  // namespace

void fill_movieInfo(const MuxerParams& params, MovieInfo* info)
{
    fillDefaults(info);
    // outputs[0] must not be null; a longer path is cut to fit the record.
    std::strncpy(info->path, params.outputs[0], sizeof info->path - 1);
    fillVideo(params.video, info);
    fillAudio(params.audio, info);
    // Caller metadata is used only when video is enabled; otherwise the default text is copied.
    info->metadata =
        heapCopy(params.video.enabled && params.video.metadata ? params.video.metadata
                                                                : kDefaultMetadata);
    MUXER_CONSOLE("TRACE", "Audio Format: sample_rate=%d; channels=%d; sample_size=%d;\n\n",
                  params.audio.sample_rate, params.audio.channels, params.audio.sample_size);
    // This runs last because it reads the final path and may override the videoFlagC that
    // fillVideo set.
    fillOutputs(params, info);
}

}  // namespace muxer

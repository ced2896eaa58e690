/*
 * Implements the Mixta muxer on top of one Avoro session. start checks the caller's parameters,
 * fills a heap MovieInfo, opens the session through KX_start and keeps the handle that every other
 * call forwards to. The Writer pairs from getWriters send frames through static trampolines that
 * also record the last timestamps. stop and the destructor end the session and free the record,
 * including its new[] metadata.
 */
#include "muxer_worker.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "console_line.h"
#include "fill_movie_info.h"

namespace muxer {
namespace {

constexpr const char* kStartSuccess = "start Success";

}  // namespace

Muxer_Base::~Muxer_Base() = default;

MuxerWorker::~MuxerWorker()
{
    stop();
    releaseMovieInfo();
}

// Each Writer pairs a static trampoline with this worker as its context; a null pointer leaves
// that writer unset.
void MuxerWorker::getWriters(Writer* videoWriter, Writer* audioWriter)
{
    if (videoWriter)
        *videoWriter = Writer{&MuxerWorker::writeVideo, this};
    if (audioWriter)
        *audioWriter = Writer{&MuxerWorker::writeAudio, this};
}

// A path that does not fit the record, or more outputs than it holds, would otherwise be
// cut silently and the movie written somewhere the caller never asked for.
bool MuxerWorker::refuse(const MuxerParams& params)
{
    const char* why = nullptr;
    // A path of 511 characters still fits with its NUL, but 512 is refused. outputCount includes
    // the primary, so 9 outputs (8 extras) pass and 10 are refused.
    if (std::strlen(params.outputs[0]) >= KX_PATH_SIZE)
        why = "output path too long";
    else if (params.outputCount - 1 > KX_MAX_EXTRA_OUTPUTS)
        why = "too many outputs";
    if (!why)
        return false;
    MUXER_CONSOLE("ERROR", "--- start refused : %s\n\n", why);
    if (params.onStarted)
        params.onStarted(kRefused, why, params.user);
    return true;
}

void MuxerWorker::start(MuxerParams params)
{
    // A missing primary or a session that is already running ends the call silently, with no
    // onStarted report.
    if (params.outputCount < 1 || !params.outputs || !params.outputs[0] || handle_)
        return;
    if (refuse(params))
        return;
    lastAudio_ = 0;
    lastVideo_ = 0;
    // These are stored before KX_start because report is passed as true, so start_call_back runs
    // inside KX_start and reads them.
    onStarted_ = params.onStarted;
    user_ = params.user;

    movieInfo_ = new MovieInfo;
    fill_movieInfo(params, movieInfo_);
    handle_ = KX_start(*movieInfo_, &MuxerWorker::start_call_back, this, nullptr, true);
    if (!handle_)
        releaseMovieInfo();   // no session will read it
}

void MuxerWorker::start_call_back(std::int32_t code, const char* message, void* user)
{
    auto* self = static_cast<MuxerWorker*>(user);
    if (code != 0) {
        MUXER_CONSOLE("ERROR", "--- start failed : %s\n\n", message ? message : "");
        if (self->onStarted_)
            self->onStarted_(code, message, self->user_);
        return;
    }
    // On success the caller gets kStartSuccess rather than the session's own text.
    if (self->onStarted_)
        self->onStarted_(0, kStartSuccess, self->user_);
}

bool MuxerWorker::isStarted()
{
    return handle_ != nullptr;
}

std::int32_t MuxerWorker::isPaused()
{
    return KX_is_paused(handle_);
}

void MuxerWorker::stop()
{
    if (!handle_)
        return;
    // The record is detached first, so the destructor's later releaseMovieInfo finds nothing and
    // does not free it again.
    MovieInfo* info = movieInfo_;
    movieInfo_ = nullptr;
    KX_stop(&handle_);
    // The writer may still look at the record for a moment after the session ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(kStopGraceMs));
    if (info)
        delete[] info->metadata;
    delete info;
}

std::int32_t MuxerWorker::pause()
{
    if (!handle_)
        return 0;
    MUXER_CONSOLE("ERROR", "Pause\n");
    return KX_pause(handle_);
}

std::int32_t MuxerWorker::resume()
{
    if (!handle_)
        return 0;
    MUXER_CONSOLE("ERROR", "Resume\n");
    return KX_resume(handle_);
}

std::int64_t MuxerWorker::movieTime()
{
    return KX_movie_time(handle_);
}

void MuxerWorker::lastTimestamps(std::int64_t* audio, std::int64_t* video)
{
    if (audio)
        *audio = lastAudio_;
    if (video)
        *video = lastVideo_;
}

std::int32_t MuxerWorker::writeVideo(const std::uint8_t* data, std::int32_t size,
                                     std::int64_t timestamp, void* context)
{
    auto* self = static_cast<MuxerWorker*>(context);
    // Frames that arrive with no session are dropped and reported as taken (0).
    if (!self->handle_)
        return 0;
    // The caller's timestamp is kept even when the session itself drops the frame.
    self->lastVideo_ = timestamp;
    return KX_write_video_bgra(self->handle_, data, size, timestamp);
}

std::int32_t MuxerWorker::writeAudio(const std::uint8_t* data, std::int32_t size,
                                     std::int64_t timestamp, void* context)
{
    auto* self = static_cast<MuxerWorker*>(context);
    if (!self->handle_)
        return 0;
    self->lastAudio_ = timestamp;
    return KX_write_audio_pcm(self->handle_, data, size, timestamp);
}

void MuxerWorker::releaseMovieInfo()
{
    if (!movieInfo_)
        return;
    // metadata comes from fill_movieInfo as new[], hence delete[].
    delete[] movieInfo_->metadata;
    delete movieInfo_;
    movieInfo_ = nullptr;
}

}  // namespace muxer

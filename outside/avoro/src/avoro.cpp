/*
 * Exposes the Session through C entry points. KX_start builds a session from the record and wraps
 * it in the opaque KX_Session. Every other call forwards to it and answers a null session with
 * AVERROR(EINVAL) or a neutral 0.
 */
#include "avoro/avoro.h"

#include <memory>
#include <new>
#include <string>

#include "av_error.h"
#include "session.h"

extern "C" {
#include <libavutil/log.h>
}

struct KX_Session {
    std::unique_ptr<avoro::Session> session;
};

namespace {

constexpr const char* kStarted = "started";

}  // namespace

void KX_Log_Off(void)
{
    av_log_set_level(AV_LOG_QUIET);
}

KX_Session* KX_start(MovieInfo info, KX_StartCallback callback, void* user, MovieInfo* used,
                     bool report)
{
    std::unique_ptr<avoro::Session> session;
    std::string error;
    int rc = avoro::Session::open(info, &session, &error);
    KX_Session* handle = nullptr;
    if (rc >= 0) {
        // If this allocation fails, the session stays in `session` and is freed on return, and the
        // caller sees ENOMEM.
        handle = new (std::nothrow) KX_Session{std::move(session)};
        if (!handle) {
            rc = AVERROR(ENOMEM);
            error = avoro::errorText(rc);
        }
    }
    // `used` gets the record exactly as passed, whether or not the open succeeded.
    if (used)
        *used = info;
    // The failure text lives in a local string, so the message pointer is valid only during the
    // callback.
    if (report && callback)
        callback(rc < 0 ? rc : 0, rc < 0 ? error.c_str() : kStarted, user);
    return handle;
}

int32_t KX_write_audio_pcm(KX_Session* session, const uint8_t* data, int32_t size,
                           int64_t timestamp)
{
    return session ? session->session->writeAudio(data, size, timestamp) : AVERROR(EINVAL);
}

int32_t KX_write_video_bgra(KX_Session* session, const uint8_t* data, int32_t size,
                            int64_t timestamp)
{
    return session ? session->session->writeVideo(data, size, timestamp) : AVERROR(EINVAL);
}

int32_t KX_pause(KX_Session* session)
{
    if (!session)
        return AVERROR(EINVAL);
    session->session->pause();
    return 0;
}

int32_t KX_resume(KX_Session* session)
{
    if (!session)
        return AVERROR(EINVAL);
    session->session->resume();
    return 0;
}

int32_t KX_is_paused(KX_Session* session)
{
    return session && session->session->paused() ? 1 : 0;
}

int64_t KX_movie_time(KX_Session* session)
{
    return session ? session->session->movieTime() : 0;
}

int32_t KX_stop(KX_Session** session)
{
    if (!session || !*session)
        return 0;
    // finish flushes and closes every output before the wrapper is deleted, and its result is the
    // return value.
    const int rc = (*session)->session->finish();
    delete *session;
    *session = nullptr;
    return rc;
}

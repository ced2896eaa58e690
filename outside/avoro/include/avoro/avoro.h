#pragma once

/*
 * Avoro: the media writer behind Mixta. One session encodes raw BGRA video and interleaved PCM
 * audio (H.264 and AAC) into an MP4 or AVI file, or an FLV stream on rtmp://, plus up to eight
 * extra outputs that receive the same packets. All calls are C linkage; nothing throws.
 */

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(AVORO_BUILDING)
#define KX_API __attribute__((visibility("default")))
#else
#define KX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define KX_PATH_SIZE 512
#define KX_MAX_EXTRA_OUTPUTS 8

/* Values of MovieInfo.sampleFormat. */
#define KX_SAMPLE_S16 1 /* 16-bit signed, interleaved */
#define KX_SAMPLE_FLT 3 /* 32-bit float, interleaved */

/*
 * The session's parameter record, passed by value to KX_start. The field order and widths
 * are fixed; on a 64-bit build the two pointer members take 8 bytes, so everything from
 * extraOutputs on sits later than on a 32-bit build (offsets asserted below).
 */
typedef struct MovieInfo {
    char path[KX_PATH_SIZE];                           /* primary target, NUL-terminated */
    const char* extraOutputs[KX_MAX_EXTRA_OUTPUTS];    /* null entries are unused */
    int32_t videoValueB;
    uint8_t videoFlagC;
    uint8_t fixedOne;                                  /* always 1 */
    uint8_t audioOff;                                  /* 1: no audio stream */
    uint8_t padding0;
    int32_t audioValueE;
    int32_t sampleRate;
    int32_t sampleRate2;
    int32_t channels;
    int32_t sampleFormat;                              /* KX_SAMPLE_S16 or KX_SAMPLE_FLT */
    uint8_t videoOff;                                  /* 1: no video stream */
    uint8_t padding1[3];
    int32_t videoValueA;
    int32_t width;                                     /* encoded size, even */
    int32_t height;
    int32_t width2;
    int32_t height2;
    int32_t frameRate;
    int32_t videoValueD;
    int32_t videoFormatCode;
    int32_t fixedZero;                                 /* always 0 */
    char* metadata;                                    /* "key:value;key:value", may be null */
    int32_t fixedMinusOneA;                            /* always -1 */
    int32_t fixedMinusOneB;                            /* always -1 */
} MovieInfo;

typedef struct KX_Session KX_Session;

/* Reports the outcome of KX_start: code 0 when the session runs, else an error code and text. */
typedef void (*KX_StartCallback)(int32_t code, const char* message, void* user);

/* Silences the media libraries' own log output for the whole process. */
KX_API void KX_Log_Off(void);

/*
 * Opens every output and the encoders. Returns the session, or null on failure. When `report`
 * is true the callback (if any) learns the outcome before KX_start returns; when `used` is not
 * null it receives the record as the session applies it. The record and its strings are
 * copied; the caller may free them once KX_start returns.
 */
KX_API KX_Session* KX_start(MovieInfo info, KX_StartCallback callback, void* user,
                            MovieInfo* used, bool report);

/*
 * Timestamps are milliseconds on the caller's clock; the first frame of the session marks
 * time zero. Both return 0 when the frame was taken (or dropped because the session is paused
 * or the time went backwards) and a negative error code otherwise. Video frames hold
 * width x height BGRA pixels; a frame one pixel wider or taller (an odd caller size that the
 * record rounded down) is accepted and cropped.
 */
KX_API int32_t KX_write_audio_pcm(KX_Session* session, const uint8_t* data, int32_t size,
                                  int64_t timestamp);
KX_API int32_t KX_write_video_bgra(KX_Session* session, const uint8_t* data, int32_t size,
                                   int64_t timestamp);

/* Pause drops frames until resume; the paused span is cut out of the movie. 0 on success. */
KX_API int32_t KX_pause(KX_Session* session);
KX_API int32_t KX_resume(KX_Session* session);
/* 1 while paused, else 0 (also for a null session). */
KX_API int32_t KX_is_paused(KX_Session* session);
/* Written duration in milliseconds (0 for a null session). */
KX_API int64_t KX_movie_time(KX_Session* session);

/*
 * Flushes the encoders, finishes every output and frees the session; *session becomes null.
 * Returns 0, or the first error met while finishing.
 */
KX_API int32_t KX_stop(KX_Session** session);

#ifdef __cplusplus
}  // extern "C"

static_assert(offsetof(MovieInfo, extraOutputs) == 512, "path takes 512 bytes");
static_assert(sizeof(void*) != 8 || offsetof(MovieInfo, videoValueB) == 576, "64-bit layout");
static_assert(sizeof(void*) != 8 || offsetof(MovieInfo, audioValueE) == 584, "64-bit layout");
static_assert(sizeof(void*) != 8 || offsetof(MovieInfo, videoOff) == 604, "64-bit layout");
static_assert(sizeof(void*) != 8 || offsetof(MovieInfo, videoValueA) == 608, "64-bit layout");
static_assert(sizeof(void*) != 8 || offsetof(MovieInfo, videoFormatCode) == 636, "64-bit layout");
static_assert(sizeof(void*) != 8 || offsetof(MovieInfo, metadata) == 648, "64-bit layout");
static_assert(sizeof(void*) != 8 || sizeof(MovieInfo) == 664, "64-bit layout");
static_assert(sizeof(void*) != 4 || offsetof(MovieInfo, metadata) == 612, "32-bit layout");
static_assert(sizeof(void*) != 4 || sizeof(MovieInfo) == 624, "32-bit layout");
#endif

/*
 * Wraps one muxing context per target. create chooses the container. open adds a stream for each
 * encoder in the given order, applies metadata, opens the target and writes the header. write
 * sends rescaled packet copies, and finish writes the trailer and closes. close makes repeated
 * shutdown harmless.
 */
#include "output.h"

#include <cstring>

#include "av_error.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace avoro {
namespace {

constexpr const char* kStreamPrefix = "rtmp://";
constexpr const char* kStreamContainer = "flv";
// A stalled network peer must not block a writer forever (microseconds).
constexpr const char* kNetworkTimeout = "5000000";

bool isStream(const std::string& target)
{
    // The prefix test is case-sensitive; a target shorter than the prefix simply does not match.
    return target.compare(0, std::strlen(kStreamPrefix), kStreamPrefix) == 0;
}

void applyMetadata(AVDictionary** dictionary, const std::string& metadata)
{
    // "title:Demo;artist:Me" sets two tags and "a:b:c" sets a to "b:c". Entries with no colon or
    // an empty key, such as ":x" or the empty piece after a trailing ';', are skipped.
    size_t begin = 0;
    while (begin < metadata.size()) {
        size_t end = metadata.find(';', begin);
        if (end == std::string::npos)
            end = metadata.size();
        const std::string entry = metadata.substr(begin, end - begin);
        const size_t colon = entry.find(':');
        if (colon != std::string::npos && colon > 0)
            av_dict_set(dictionary, entry.substr(0, colon).c_str(),
                        entry.substr(colon + 1).c_str(), 0);
        begin = end + 1;
    }
}

}  // namespace

int Output::create(const std::string& target, std::unique_ptr<Output>* output,
                   std::string* error)
{
    std::unique_ptr<Output> self(new Output);
    self->target_ = target;
    // A null container name lets the library pick one from the target's extension.
    const char* container = isStream(target) ? kStreamContainer : nullptr;
    const int rc = avformat_alloc_output_context2(&self->context_, nullptr, container,
                                                  target.c_str());
    if (rc < 0 || !self->context_) {
        *error = target + ": no container for this target (" + errorText(rc) + ")";
        // A call that reports success but leaves no context still fails, with
        // AVERROR_MUXER_NOT_FOUND.
        return rc < 0 ? rc : AVERROR_MUXER_NOT_FOUND;
    }
    *output = std::move(self);
    return 0;
}

Output::~Output()
{
    close();
}

bool Output::wantsGlobalHeader() const
{
    return context_->oformat->flags & AVFMT_GLOBALHEADER;
}

bool Output::isFlv() const
{
    return std::strcmp(context_->oformat->name, "flv") == 0;
}

bool Output::isAvi() const
{
    return std::strcmp(context_->oformat->name, "avi") == 0;
}

int Output::open(const std::vector<const AVCodecContext*>& encoders, const std::string& metadata,
                 std::string* error)
{
    // Kept so write can rescale from each encoder's time base; stream i belongs to encoders[i].
    encoders_ = encoders;
    for (const AVCodecContext* encoder : encoders) {
        AVStream* stream = avformat_new_stream(context_, nullptr);
        if (!stream) {
            *error = target_ + ": " + errorText(AVERROR(ENOMEM));
            return AVERROR(ENOMEM);
        }
        const int rc = avcodec_parameters_from_context(stream->codecpar, encoder);
        if (rc < 0) {
            *error = target_ + ": " + errorText(rc);
            return rc;
        }
        stream->time_base = encoder->time_base;
        if (encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            stream->avg_frame_rate = encoder->framerate;
    }
    applyMetadata(&context_->metadata, metadata);

    int rc = 0;
    // Containers flagged AVFMT_NOFILE do their own I/O and get no avio handle.
    if (!(context_->oformat->flags & AVFMT_NOFILE)) {
        AVDictionary* options = nullptr;
        if (target_.find("://") != std::string::npos)
            av_dict_set(&options, "rw_timeout", kNetworkTimeout, 0);
        rc = avio_open2(&context_->pb, target_.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
        av_dict_free(&options);
        if (rc < 0) {
            *error = target_ + ": " + errorText(rc);
            return rc;
        }
    }
    rc = avformat_write_header(context_, nullptr);
    if (rc < 0) {
        *error = target_ + ": " + errorText(rc);
        return rc;
    }
    headerWritten_ = true;
    return 0;
}

int Output::write(const AVPacket* packet, int index)
{
    if (!headerWritten_)
        return AVERROR(EINVAL);
    // av_interleaved_write_frame takes over the packet it is given, so a clone keeps the original
    // intact for the other outputs.
    AVPacket* copy = av_packet_clone(packet);
    if (!copy)
        return AVERROR(ENOMEM);
    AVStream* stream = context_->streams[index];
    // Writing the header may change the stream's time base from the one set in open, hence the
    // rescale.
    av_packet_rescale_ts(copy, encoders_[index]->time_base, stream->time_base);
    copy->stream_index = index;
    const int rc = av_interleaved_write_frame(context_, copy);
    av_packet_free(&copy);
    return rc;
}

int Output::finish()
{
    int rc = 0;
    if (headerWritten_)
        rc = av_write_trailer(context_);
    // Cleared before closing, so any later write is refused and a second finish returns 0.
    headerWritten_ = false;
    close();
    return rc;
}

void Output::close()
{
    if (!context_)
        return;
    if (!(context_->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context_->pb);
    avformat_free_context(context_);
    context_ = nullptr;
}

}  // namespace avoro

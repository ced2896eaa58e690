/*
 * Runs the send/receive cycle of a codec encoder and hands every ready packet to the caller's
 * sink.
 */
#include "packet_sink.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace avoro {

int encodeInto(AVCodecContext* encoder, const AVFrame* frame, const PacketSink& sink)
{
    int rc = avcodec_send_frame(encoder, frame);
    if (rc < 0)
        return rc == AVERROR_EOF ? 0 : rc;   // already flushed
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return AVERROR(ENOMEM);
    int result = 0;
    // Draining continues after a sink error so no packet is left queued; EAGAIN and EOF end the
    // loop normally.
    while ((rc = avcodec_receive_packet(encoder, packet)) >= 0) {
        const int delivered = sink(packet);
        av_packet_unref(packet);
        if (delivered < 0 && result == 0)
            result = delivered;
    }
    av_packet_free(&packet);
    if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && result == 0)
        result = rc;
    return result;
}

}  // namespace avoro

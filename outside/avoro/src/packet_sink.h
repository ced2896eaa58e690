#pragma once

#include <functional>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace avoro {

/// Receives each packet an encoder produces; returns 0 or an error code.
using PacketSink = std::function<int(AVPacket* packet)>;

/// Sends `frame` (null: end of stream) to the encoder and hands every packet it has ready to
/// `sink`. Returns 0 or the first error.
int encodeInto(AVCodecContext* encoder, const AVFrame* frame, const PacketSink& sink);

}  // namespace avoro

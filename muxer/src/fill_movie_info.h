#pragma once

#include "avoro/avoro.h"
#include "mixta/muxer.h"

namespace muxer {

/// The text the record's metadata holds when the caller gives none.
extern const char* const kDefaultMetadata;
/// The primary target when the caller's is missing from the record.
extern const char* const kDefaultPath;

/// Fills `info` for `params`: defaults, the primary path, the fields of each enabled stream
/// and the extra outputs the primary's kind accepts. `params` must name at most
/// KX_MAX_EXTRA_OUTPUTS extra outputs and a primary shorter than KX_PATH_SIZE.
/// info->metadata becomes a heap copy (new[]) that the caller frees.
void fill_movieInfo(const MuxerParams& params, MovieInfo* info);

}  // namespace muxer

#pragma once

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace avoro {

/// The media libraries' text for an error code.
inline std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace avoro

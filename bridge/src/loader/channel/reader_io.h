#pragma once

#include "loader/channel/blocking_io.h"

namespace bg {

/// The pipe a new channel's creator end reads.
class Reader_IO : public Blocking_IO {
public:
    Reader_IO() : Blocking_IO(kReader) {}
};

}  // namespace bg

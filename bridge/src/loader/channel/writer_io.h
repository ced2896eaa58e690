#pragma once

#include "loader/channel/blocking_io.h"

namespace bg {

/// The pipe a new channel's creator end writes.
class Writer_IO : public Blocking_IO {
public:
    Writer_IO() : Blocking_IO(kWriter) {}
};

}  // namespace bg

#pragma once

namespace bg {
class Interface;
}

namespace muxer {

/// Writes an info line in the bridge's line layout through the central object's logger, when
/// it has one.
void logInfo(bg::Interface* central, int line, const char* function, const char* message);

}  // namespace muxer

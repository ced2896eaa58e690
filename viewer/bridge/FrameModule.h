#pragma once

namespace viewer {

/// The frame module's file: the debug build's name when the bridge is a debug build, since
/// the bridge refuses a module whose build kind differs from its own.
const char* frameModuleFile(bool debugBridge);

}  // namespace viewer

/*
 * Picks the frame module's file name from the bridge's build kind.
 */
#include "bridge/FrameModule.h"

namespace viewer {

const char* frameModuleFile(bool debugBridge)
{
    return debugBridge ? "Vellumd.dll" : "Vellum.dll";
}

}  // namespace viewer

#include "mixta/muxer.h"

#include "avoro/avoro.h"
#include "bridge_log.h"
#include "muxer_worker.h"
#include "tessel/bridge.h"

namespace muxer {

Muxer_Base* create_muxer(bg::Interface* central)
{
    // The host hands over the bridge's own central object; a null one must not wipe out the
    // process's bridge when it has one.
    if (central)
        CD = central;
    auto* worker = new MuxerWorker;
    KX_Log_Off();
    if (CD)
        logInfo(CD, __LINE__, __func__, "-- muxer ok --");
    return worker;
}

void destroy_muxer(Muxer_Base** slot)
{
    if (!slot || !*slot)
        return;
    delete *slot;
    *slot = nullptr;
}

}  // namespace muxer

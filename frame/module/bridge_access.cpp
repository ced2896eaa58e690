/*
 * Finds bridge-owned objects, preferring the module's own pointers and falling back to the
 * bridge's CD record; the configuration comes from CD alone.
 */
#include "module/bridge_access.h"

#include "module/module_vellum.h"
#include "tessel/bridge.h"

namespace vellum {

bg::Abstract_Datas* sharedBus()
{
    if (Mod != nullptr)
        return Mod->datas;
    return CD != nullptr ? CD->datas : nullptr;
}

bg::Abstract_Config* mainConfig()
{
    return CD != nullptr ? CD->config : nullptr;
}

bg::Abstract_App* appInfo()
{
    if (Mod != nullptr)
        return Mod->app;
    return CD != nullptr ? CD->app : nullptr;
}

}  // namespace vellum

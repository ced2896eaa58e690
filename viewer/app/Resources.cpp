#include "app/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initViewerResources()
{
    Q_INIT_RESOURCE(viewer);
}

namespace viewer {

void initResources()
{
    initViewerResources();
}

}  // namespace viewer

#include "app/SessionPlatform.h"

#include <QtGlobal>

namespace viewer {
namespace {

const char* const kPlatformVariable = "QT_QPA_PLATFORM";
// Qt tries the platforms in order: a missing plug-in or a compositor that cannot be reached
// falls back to X11.
const char* const kWaylandFirst = "wayland;xcb";

}  // namespace

QByteArray sessionPlatform(const QByteArray& chosen, const QByteArray& sessionType, const QByteArray& waylandDisplay)
{
    if (!chosen.isEmpty() || sessionType != "wayland" || waylandDisplay.isEmpty()) {
        return QByteArray();
    }
    return kWaylandFirst;
}

bool chooseSessionPlatform()
{
    const QByteArray platform = sessionPlatform(qgetenv(kPlatformVariable), qgetenv("XDG_SESSION_TYPE"),
                                                qgetenv("WAYLAND_DISPLAY"));
    if (platform.isEmpty()) {
        return false;
    }
    qputenv(kPlatformVariable, platform);
    return true;
}

void forgetSessionPlatform()
{
    qunsetenv(kPlatformVariable);
}

}  // namespace viewer

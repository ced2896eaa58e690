#pragma once

#include <QByteArray>

namespace viewer {

/// The Qt platform the viewer asks for, from the person's choice (QT_QPA_PLATFORM), the kind
/// of desktop session (XDG_SESSION_TYPE) and the compositor's socket (WAYLAND_DISPLAY): in a
/// Wayland session the native client ("wayland", with X11 through the compositor's X server
/// as the fallback); empty when the person chose a platform or the session is not Wayland,
/// which leaves Qt's own choice.
QByteArray sessionPlatform(const QByteArray& chosen, const QByteArray& sessionType, const QByteArray& waylandDisplay);

/// Applies sessionPlatform to this process's environment; true when it set the platform.
/// Must run before the application object is made: Qt reads the platform once, while
/// constructing it.
bool chooseSessionPlatform();

/// Takes the chosen platform out of the environment again once the application object is
/// made, so the programs the viewer starts see the person's own environment.
void forgetSessionPlatform();

}  // namespace viewer

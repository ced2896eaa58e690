#pragma once

class QWidget;

namespace viewer {

/// Shows a top-level `window` and brings it to the front. The first time it appears it is
/// centred over `anchor`'s window: a frameless window is otherwise placed at the screen's
/// corner. A window already on screen stays where the person put it.
void showCentredOver(QWidget* window, const QWidget* anchor);

/// Shows a top-level `window` above the others and asks for the keyboard. On Wayland the
/// compositor alone hands out the keyboard (a new window gets it); there the request is left
/// out, since Qt only warns that it cannot make it.
void bringToFront(QWidget* window);

/// Whether the windows live on a Wayland compositor (rather than an X server).
bool onWayland();

}  // namespace viewer

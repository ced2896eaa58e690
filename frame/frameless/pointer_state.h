#pragma once

namespace vellum {

/// What the display server says about the left mouse button right now.
enum class ButtonState { Held, Released, Unknown };

/// Asks the display server itself: after a window manager ran a move or resize, Qt's own
/// button state still shows the press, because the release went to the window manager.
/// Unknown where the display cannot be asked (platforms other than X11).
ButtonState leftButtonState();

}  // namespace vellum

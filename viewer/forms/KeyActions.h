#pragma once

#include <Qt>

namespace img {
class ImgBrowserMgr;
}

namespace viewer {

/// What a key press asks of the main window.
enum class KeyAction {
    None,
    Save,
    SaveAs,
    OpenLocation,
    ZoomIn,
    ZoomOut,
    FittedSize,
    Remove,
    Settings,
    FullScreen,
    LeaveFullScreen,
    Previous,
    Next,
    TurnLeft,
    TurnRight,
    ToggleFullScreen,
    First,
    Last,
};

/// The first row of the main window's key table that `key` with `modifiers` matches, using
/// the manager's shortcut keys. "Ctrl" rows need exactly Ctrl held, "Shift" rows exactly
/// Shift; removing, settings and full screen take any modifiers. After the configurable rows
/// (which win on a clash) come the keys people expect of any viewer: Ctrl++ and the keypad's
/// + and − zoom, Ctrl+R / Ctrl+L turn, F11 switches full screen, Home / End go to the first /
/// last picture. Whether an action applies (full screen needs a picture, Escape needs full
/// screen) is the window's to decide.
KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, const img::ImgBrowserMgr& manager);

}  // namespace viewer

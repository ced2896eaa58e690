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
};

/// The first row of the main window's key table that `key` with `modifiers` matches, using
/// the manager's shortcut keys. "Ctrl" rows need exactly Ctrl held, "Shift" rows exactly
/// Shift; removing, settings and full screen take any modifiers. Whether an action applies
/// (full screen needs a picture, Escape needs full screen) is the window's to decide.
KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, const img::ImgBrowserMgr& manager);

}  // namespace viewer

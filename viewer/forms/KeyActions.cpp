#include "forms/KeyActions.h"

#include "model/ImgBrowserMgr.h"
#include "model/Shortcuts.h"

namespace viewer {

namespace {

struct ModifiedRow {
    int shortcut;
    Qt::KeyboardModifier modifier;
    KeyAction action;
};

// In the order they are tried: with two shortcuts on one key, the earlier row wins.
const ModifiedRow kModifiedRows[] = {
    {img::kShortcutSave, Qt::ControlModifier, KeyAction::Save},
    {img::kShortcutSaveAs, Qt::ShiftModifier, KeyAction::SaveAs},
    {img::kShortcutOpen, Qt::ControlModifier, KeyAction::OpenLocation},
    {img::kShortcutAmplification, Qt::ControlModifier, KeyAction::ZoomIn},
    {img::kShortcutShrink, Qt::ControlModifier, KeyAction::ZoomOut},
    {img::kShortcutSrc, Qt::ControlModifier, KeyAction::FittedSize},
};

const struct {
    int shortcut;
    KeyAction action;
} kAnyModifierRows[] = {
    {img::kShortcutDelete, KeyAction::Remove},
    {img::kShortcutSetting, KeyAction::Settings},
    {img::kShortcutFull, KeyAction::FullScreen},
};

// The common keys, tried after the configurable ones.
KeyAction commonKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool ctrl = held == Qt::ControlModifier;
    // "+" is Shift with "=" on most keyboards, so Ctrl++ arrives with Shift held as well.
    const bool ctrlMaybeShift = ctrl || held == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool plain = held == Qt::NoModifier;
    if ((key == Qt::Key_Plus && (ctrlMaybeShift || (keypad && plain)))
        || (key == Qt::Key_Equal && held == (Qt::ControlModifier | Qt::ShiftModifier))) {
        return KeyAction::ZoomIn;
    }
    if (key == Qt::Key_Minus && keypad && plain) {
        return KeyAction::ZoomOut;
    }
    if (ctrl && key == Qt::Key_R) {
        return KeyAction::TurnRight;
    }
    if (ctrl && key == Qt::Key_L) {
        return KeyAction::TurnLeft;
    }
    if (!plain) {
        return KeyAction::None;
    }
    switch (key) {
    case Qt::Key_F11:
        return KeyAction::ToggleFullScreen;
    case Qt::Key_Home:
        return KeyAction::First;
    case Qt::Key_End:
        return KeyAction::Last;
    default:
        return KeyAction::None;
    }
}

}  // namespace

KeyAction keyAction(int key, Qt::KeyboardModifiers modifiers, const img::ImgBrowserMgr& manager)
{
    // The keypad flag says where a key is, not what is held: Ctrl with the keypad's minus
    // still zooms out.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    for (const ModifiedRow& row : kModifiedRows) {
        if (key == manager.shortcut(row.shortcut) && held == row.modifier) {
            return row.action;
        }
    }
    for (const auto& row : kAnyModifierRows) {
        if (key == manager.shortcut(row.shortcut)) {
            return row.action;
        }
    }
    const KeyAction common = commonKeyAction(key, modifiers);
    if (common != KeyAction::None) {
        return common;
    }
    switch (key) {
    case Qt::Key_Escape:
        return KeyAction::LeaveFullScreen;
    case Qt::Key_Left:
    case Qt::Key_Up:
        return KeyAction::Previous;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return KeyAction::Next;
    default:
        return KeyAction::None;
    }
}

}  // namespace viewer
